// datetime fields and formatting; the recursive locker.
#include "runtime/tazmobase/datetime.h"
#include "runtime/tazmobase/locker.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

TEST(DateTime, FromSecondsGivesLocalTimeAndFormats)
{
    // Second 0 falls on a different local date and hour depending on the time zone, so the
    // expected fields come from localtime_r, not from constants.
    time_t zero = 0;
    struct tm t;
    ASSERT_TRUE(localtime_r(&zero, &t));
    datetime epoch(int64_t(0));
    EXPECT_EQ(epoch.year(), t.tm_year + 1900);
    EXPECT_EQ(epoch.month(), t.tm_mon + 1);
    EXPECT_EQ(epoch.day(), t.tm_mday);
    EXPECT_EQ(epoch.hour(), t.tm_hour);
    EXPECT_EQ(epoch.millisecond(), 0);

    struct tm when = {};
    when.tm_year = 2011 - 1900;
    when.tm_mon = 8;
    when.tm_mday = 26;
    when.tm_hour = 8;
    when.tm_min = 5;
    when.tm_sec = 3;
    // -1 lets mktime work out daylight saving time, so 08:05:03 stays 08:05:03 in the machine's
    // zone.
    when.tm_isdst = -1;
    datetime d(int64_t(mktime(&when)));
    EXPECT_EQ(d.week(), 1);  // a Monday
    EXPECT_STREQ(d.get_time_string(nullptr), "2011/09/26 08:05:03.000");
    EXPECT_STREQ(d.get_time_string("%04d-%02d-%02d"), "2011-09-26");

    // Formatting the copy must leave the original able to give its own text.
    datetime copy(d);
    EXPECT_STREQ(copy.get_time_string("%d:%d"), "2011:9");
    EXPECT_STREQ(d.get_time_string("%04d-%02d-%02d"), "2011-09-26");
}

TEST(DateTime, LongFormatIsCutToTheBuffer)
{
    datetime now;
    EXPECT_GE(now.year(), 2024);
    // 150 characters come back as 99, which leaves room for the terminator in 100 bytes.
    const std::string format(150, 'x');
    EXPECT_EQ(std::string(now.get_time_string(format.c_str())).size(), 99u);
}

TEST(Locker, HolderMayLockAgain)
{
    locker l;
    l.lock();
    // With a lock that is not recursive, this second call would hang, so reaching the end is the
    // check.
    l.lock();
    l.unlock();
    l.unlock();
    SUCCEED();
}
