// Notification record: a fresh id per record, copied field by field.
#include "client/core/ELumObject.h"

#include <gtest/gtest.h>

// Pins the defaults of a new record (code 0, result false, empty text, null sender) and the id
// rule: each construction draws a new id, while a copy keeps the id of its source.
TEST(ELumNotifyInfo, NewRecordsHaveDistinctIdsAndCopiesKeepThem)
{
    eLum::ELumNotifyInfo a;
    eLum::ELumNotifyInfo b;
    EXPECT_FALSE(a.Id.isNull());
    EXPECT_NE(a.Id, b.Id);
    EXPECT_EQ(a.Code, 0);
    EXPECT_FALSE(a.GetResult());
    EXPECT_TRUE(a.Text.isEmpty());
    EXPECT_EQ(a.GetSender(), nullptr);
    a.Code = 0x2004;
    a.Result = true;
    a.Text = "t";
    eLum::ELumNotifyInfo c = a;
    EXPECT_EQ(c.Id, a.Id);
    EXPECT_EQ(c.Code, 0x2004);
    EXPECT_TRUE(c.GetResult());
    EXPECT_EQ(c.Text, "t");
}
