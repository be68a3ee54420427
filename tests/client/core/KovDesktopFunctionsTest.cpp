// Desktop helpers without widgets: documents folders, the data mutex across threads, the window
// position settings, the work-offline switch and the refusal of foreign URL schemes.
#include "client/core/KovDesktopFunctions.h"
#include "client/core/rcs/RcsNetAddress.h"

#include "platform/win/Registry.h"
#include "platform/win/ShellFolders.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Checks free helper functions that lean on the platform layer, without creating a window. Some
// cases touch state shared by the whole process, such as the settings access and the registry
// store path, so they set it up themselves before the first check. Output parameters are filled
// with a marker value beforehand, which tells "left alone" apart from "written".
TEST(KovDesktopFunctions, DocumentsFolders)
{
    const QString docs = QString::fromStdString(win::GetShellFolderPath(win::ShellFolder::Personal));
    const QString shared = QString::fromStdString(win::GetShellFolderPath(win::ShellFolder::CommonDocuments));
    ASSERT_FALSE(docs.isEmpty());
    ASSERT_NE(docs, shared);
    struct Case
    {
        int version;
        int choice;
        QString expected;
    };
    // The call returns true in each row, so only the path tells the outcome. Version 6 treats an
    // unknown choice such as 7 as the personal folder, version 5 leaves the path alone for choice
    // 2, and versions 0 and 7 leave it alone altogether.
    const Case cases[] = {
        {6, 0, docs},   {6, 1, shared},      {6, 7, docs},        {5, 0, docs},
        {5, 1, shared}, {5, 2, "unchanged"}, {0, 0, "unchanged"}, {7, 1, "unchanged"},
    };
    for (const Case& c : cases) {
        QString path = "unchanged";
        EXPECT_TRUE(GetDocumentsFolderPath(path, c.version, c.choice));
        EXPECT_EQ(path, c.expected) << c.version << "/" << c.choice;
    }
    EXPECT_EQ(GetWindowsMajorVersion(), 6);
}

TEST(KovDesktopFunctions, DataMutexExcludesOtherThreads)
{
    LockDataMutex();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        LockDataMutex();
        entered = true;
        UnlockDataMutex();
    });
    // Gives the other thread time to reach the lock. On a slow machine it may not have got there
    // yet, but the check below still holds, so the delay cannot cause a false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(entered.load());  // still waiting for this thread's hold
    // Must come before the join: the other thread cannot finish while this one holds the mutex.
    UnlockDataMutex();
    other.join();
    EXPECT_TRUE(entered.load());
    // Lock and unlock again on this thread: the handle is per thread and reusable.
    LockDataMutex();
    UnlockDataMutex();
}

TEST(KovDesktopFunctions, WindowGeometry)
{
    SetUserIntSettingAccess(nullptr, nullptr);
    // 7 marks outputs that a failed load must not touch.
    int32_t x = 7, y = 7, w = 7, h = 7;
    EXPECT_FALSE(LoadWindowGeometry(&x, &y, &w, &h));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(h, 7);

    EXPECT_TRUE(SaveWindowGeometry(100, 50, 0, 0));
    ASSERT_TRUE(LoadWindowGeometry(&x, &y, &w, &h));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    EXPECT_TRUE(SaveWindowGeometry(1, 2, 800, 0));  // one of the sizes is 0: neither is stored
    // Null outputs are skipped, so a caller can ask for part of the geometry. The width is still 0
    // because 800 came with a height of 0.
    ASSERT_TRUE(LoadWindowGeometry(nullptr, nullptr, &w, &h));
    EXPECT_EQ(w, 0);
    EXPECT_TRUE(SaveWindowGeometry(1, 2, 800, 600));
    ASSERT_TRUE(LoadWindowGeometry(&x, nullptr, &w, &h));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

TEST(KovDesktopFunctions, WorkOfflineSwitch)
{
    QTemporaryDir dir;
    // Points the registry at a file in the temporary folder, so the case starts without the value
    // and writes nothing outside it.
    win::Registry::SetStorePath((dir.path() + "/registry.ini").toStdString());
    const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\";
    EXPECT_FALSE(IsGlobalUserOffline());  // missing value reads 0
    ASSERT_TRUE(win::Registry::CreateKey(win::RootKey::CurrentUser, key));
    ASSERT_TRUE(win::Registry::WriteString(win::RootKey::CurrentUser, key, "GlobalUserOffline", "1"));
    EXPECT_TRUE(IsGlobalUserOffline());
    ASSERT_TRUE(win::Registry::WriteString(win::RootKey::CurrentUser, key, "GlobalUserOffline", "0"));
    EXPECT_FALSE(IsGlobalUserOffline());
    win::Registry::SetStorePath(std::string());
}

TEST(KovDesktopFunctions, ForeignSchemesAreNotOpenedAndLocalAddressIsDotted)
{
    EXPECT_FALSE(ShellOpen(""));
    EXPECT_FALSE(ShellOpen("javascript:alert(1)"));
    EXPECT_FALSE(ShellOpen("x-scheme-handler:run"));
    // An empty result is accepted, so the case also passes on a machine where no address is found.
    const QString ip = GetLocalIpAddress();
    EXPECT_TRUE(ip.isEmpty() || Rcs::IsValidIPv4(ip.toStdString())) << ip.toStdString();
}

}  // namespace
