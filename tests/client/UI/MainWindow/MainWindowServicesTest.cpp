// The main window's settings through the program's settings store: damaged stored values of the
// close choice and of the start position count as missing, and the start position is a system
// setting that a second copy reads.
#include "client/UI/MainWindow/MainWindowServices.h"
#include "client/db/KovSetting.h"

#include <gtest/gtest.h>

namespace {

using KOVXU::DefaultMainWindowServices;
using KOVXU::kSystemScope;
using KOVXU::kUserScope;

TEST(MainWindowServices, DamagedSettingsFallBackToTheDefaults)
{
    KovSetting* store = KovSetting::GetInstance();
    DefaultMainWindowServices services;
    struct Case
    {
        const char* stored;
        int expected;  // with the default 1
    };
    for (const Case& c : {Case{"0", 0}, Case{" 2 ", 2}, Case{"-1", -1}, Case{"", 1}, Case{"abc", 1},
                          Case{"1x", 1}, Case{"99999999999", 1}}) {
        store->SetStringValue("CloseMainWindowTipsOption", c.stored, KovSetting::kUserScope);
        EXPECT_EQ(services.GetIntValue("CloseMainWindowTipsOption", 1, kUserScope), c.expected) << c.stored;
    }

    // The stored start position: saved, read back, and ignored when a part of it is damaged.
    services.SaveWindowGeometry(400, 100, 0, 0);
    int x = -1, y = -1;
    ASSERT_TRUE(services.GetWindowGeometry(&x, &y, nullptr, nullptr));
    EXPECT_EQ(QPoint(x, y), QPoint(400, 100));
    EXPECT_EQ(store->GetIntValue("LastWindowX", -1, KovSetting::kSystemScope), 400);
    store->SetStringValue("LastWindowY", "\x01garbage", KovSetting::kSystemScope);
    EXPECT_FALSE(services.GetWindowGeometry(&x, &y, nullptr, nullptr));
    store->RemoveUserValue("CloseMainWindowTipsOption");
    services.SetIntValue("LastWindowX", -1, kSystemScope);
    services.SetIntValue("LastWindowY", -1, kSystemScope);
}

}  // namespace
