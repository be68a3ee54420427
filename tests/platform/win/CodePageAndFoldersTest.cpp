// Text conversion, shell folders and the running process's identity.
#include "platform/win/CodePage.h"
#include "platform/win/CurrentProcess.h"
#include "platform/win/ShellFolders.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

TEST(CodePage, RoundTripsAndReplacesBrokenInput)
{
    // One character of each UTF-8 length, from one byte to four.
    const std::string utf8 = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
    const std::wstring wide = win::MultiByteToWide(utf8);
    // The last character is a single wchar_t, which relies on the 32-bit wchar_t of Linux.
    EXPECT_EQ(wide, std::wstring(L"a\u00E9\u4E2D") + static_cast<wchar_t>(0x1F600));
    EXPECT_EQ(win::WideToMultiByte(wide), utf8);
    // A UTF-16 surrogate pair in wide text is one character.
    EXPECT_EQ(win::WideToMultiByte(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}), "\xF0\x9F\x98\x80");
    // A broken byte costs one replacement character, and the text after it is kept. The two-byte
    // cases below also give one replacement, not one for each byte.
    EXPECT_EQ(win::MultiByteToWide("x\xFFy"), L"x\uFFFDy");
    EXPECT_EQ(win::MultiByteToWide("\xE4\xB8z"), L"\uFFFDz");          // cut sequence
    EXPECT_EQ(win::MultiByteToWide("\xC0\x80"), L"\uFFFD");            // overlong form
    EXPECT_EQ(win::MultiByteToWide(std::string("ab\0cd", 5)), L"ab");  // stops at the first NUL

    std::string cut = "ab\xE4\xB8\xAD";
    // The text is 2 + 3 = 5 bytes long. A limit of 4 falls inside the last character, so the cut
    // goes back to 2; a limit of 5 keeps everything.
    win::CutUtf8(cut, 4);
    EXPECT_EQ(cut, "ab");
    cut = "ab\xE4\xB8\xAD";
    win::CutUtf8(cut, 5);
    EXPECT_EQ(cut, "ab\xE4\xB8\xAD");
}

TEST(ShellFolders, FollowXdgSettings)
{
    mireltest::TempFolder folder;
    const std::string dir = folder.PathString();
    // Copied, because the pointer from getenv may not outlast the setenv that follows.
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", dir.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir + "/cfg").c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    // There is no user-dirs.dirs yet, so this is the built-in default.
    EXPECT_EQ(win::GetShellFolderPath(win::ShellFolder::Personal), dir + "/Documents");
    EXPECT_EQ(win::GetShellFolderPath(win::ShellFolder::AppData), dir + "/cfg");
    EXPECT_EQ(win::GetShellFolderPath(win::ShellFolder::Startup), dir + "/cfg/autostart");
    EXPECT_EQ(win::GetShellFolderPath(win::ShellFolder::LocalAppData), dir + "/.local/share");
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/cfg'").c_str()), 0);
    // Written between lookups, so the next call must notice the new file. It also covers the
    // expansion of $HOME, the dropped slash at the end, and Desktop, which has no entry and keeps
    // its default.
    std::ofstream(dir + "/cfg/user-dirs.dirs") << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                                  "XDG_PUBLICSHARE_DIR=\"/srv/public/\"\n";
    EXPECT_EQ(win::GetShellFolderPath(win::ShellFolder::Personal), dir + "/Dokumente");
    EXPECT_EQ(win::GetShellFolderPath(win::ShellFolder::CommonDocuments), "/srv/public");
    EXPECT_EQ(win::GetShellFolderPath(win::ShellFolder::Desktop), dir + "/Desktop");
    ::setenv("HOME", oldHome.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST(CurrentProcess, IdsAndProgramPath)
{
    EXPECT_EQ(win::CurrentProcessId(), static_cast<uint64_t>(::getpid()));
    uint64_t other = 0;
    // The join comes first, so that the value is written before it is read.
    std::thread([&] { other = win::CurrentThreadId(); }).join();
    EXPECT_NE(other, win::CurrentThreadId());
    EXPECT_EQ(win::CurrentThreadId(), win::CurrentThreadId());
    const std::string exe = win::ModuleFileName();
    // Must match the name of the test program in the build.
    EXPECT_EQ(exe.substr(exe.rfind('/') + 1), "platform_win_tests");
    EXPECT_EQ(win::ModuleDirectory(), exe.substr(0, exe.rfind('/')));
}

}  // namespace
