// Files, paths, INI, registry and date-time helpers of the RCS layer.
#include "client/core/log/LogOneImpl.h"
#include "client/core/rcs/RDateTime.h"
#include "client/core/rcs/RFile.h"
#include "client/core/rcs/RcsIni.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/core/rcs/RcsPath.h"
#include "client/core/rcs/RcsRegistry.h"
#include "client/core/rcs/RcsString.h"
#include "platform/win/Registry.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps sizes and CR LF pairs exact. A missing file also reads as empty, so a caller
// that must tell the two apart asks FileExists first.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RcsFiles : public ::testing::Test
{
protected:
    // The trace log points at locals of a test body, so it must not stay set for the next test.
    void TearDown() override { Rcs::SetTraceLog(nullptr); }
    std::string P(const std::string& name) const { return m_dir + "/" + name; }
    // Members are initialised in declaration order: the folder has to come before the path taken
    // from it.
    mireltest::TempFolder m_folder;
    const std::string m_dir = m_folder.PathString();
};

TEST_F(RcsFiles, OpenCodesAndMissingHandleLog)
{
    LogOneImpl log(P("rcs.log").c_str());
    // The trace log is handed over as the address of a pointer. Both log and pointer are declared
    // before the file objects, so they outlive any call those objects make on destruction.
    LogOne* slot = &log;
    Rcs::SetTraceLog(&slot);

    Rcs::RFile f;
    char buffer[16];
    EXPECT_FALSE(f.Open(P("missing"), 2, 2, 2));  // open existing on a missing file
    EXPECT_FALSE(f.IsOpen());
    // With no open file, calls that return a count answer -1 and calls that return a flag answer
    // false.
    EXPECT_EQ(f.Read(buffer, sizeof buffer), -1);
    EXPECT_EQ(f.Write("x", 1), -1);
    EXPECT_EQ(f.GetSize(), -1);
    EXPECT_FALSE(f.Seek(0, 0));
    EXPECT_FALSE(f.Close());

    ASSERT_TRUE(f.Create(P("a.bin"), 3));
    EXPECT_EQ(f.Write("hello world", 11), 11);
    EXPECT_EQ(f.GetSize(), 11);
    // Origin 2 counts from the end: 11 - 5 = 6, where "world" begins. The 16-byte read then
    // returns just the 5 bytes left.
    EXPECT_TRUE(f.Seek(-5, 2));
    EXPECT_EQ(f.Read(buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "world");
    EXPECT_TRUE(f.Seek(0, 0));
    // Origin 1 counts from the current position, which the line before put at 0.
    EXPECT_TRUE(f.Seek(6, 1));
    EXPECT_FALSE(f.Seek(0, 3));  // no such origin
    EXPECT_TRUE(f.Close());

    struct Case
    {
        // As the checks here show, access 1 reads, 3 reads and writes, and 0 does neither. The
        // disposition chooses between creating, opening and emptying the file.
        int access, share, disposition;
        bool exists;  // the file exists before the open
        bool opens;
        long sizeAfter;  // -1: file missing afterwards
    };
    const Case cases[] = {
        {0, 0, 0, false, true, 0},    // create new
        {0, 0, 0, true, false, 11},   // create new on an existing file fails
        {1, 1, 1, true, true, 0},     // create always empties
        {2, 2, 2, true, true, 11},    // open existing keeps the content
        {3, 3, 3, false, true, 0},    // open always creates
        {2, 2, 4, true, true, 0},     // truncate existing
        {4, 4, 4, true, false, 11},   // truncating needs write access
        {2, 2, 4, false, false, -1},  // truncate on a missing file
        {2, 2, 9, true, false, 11},   // unknown disposition
    };
    int n = 0;
    for (const Case& c : cases) {
        // The counter moves on here, so failure messages number the cases from 1 while the file
        // names start at case0.
        const std::string path = P("case" + std::to_string(n++));
        if (c.exists)
            std::ofstream(path) << "hello world";
        Rcs::RFile g;
        EXPECT_EQ(g.Open(path, c.access, c.share, c.disposition), c.opens) << n;
        EXPECT_EQ(g.IsOpen(), c.opens) << n;
        // The result is ignored because half-way cases such as a refused open leave nothing to
        // close. An opened file is closed before its size is read back.
        g.Close();
        // The -1 keeps a missing file apart from an emptied one, whose size is 0.
        EXPECT_EQ(Rcs::FileExists(path) ? static_cast<long>(ReadAll(path).size()) : -1L, c.sizeAfter) << n;
    }

    // Access rules: a read-only file refuses writes; a file with no access refuses both.
    Rcs::RFile r;
    ASSERT_TRUE(r.Open(P("a.bin"), 1, 0, 2));
    EXPECT_EQ(r.Write("x", 1), -1);
    EXPECT_EQ(r.Read(buffer, 5), 5);
    // The object still holds the file from the previous open, so this also covers opening again
    // without a Close. Size queries work even with no access.
    ASSERT_TRUE(r.Open(P("a.bin"), 0, 0, 2));
    EXPECT_EQ(r.Read(buffer, 5), -1);
    EXPECT_EQ(r.GetSize(), 11);
    r.Close();

    // Every call on the closed file above logged the missing-handle text at level 0.
    const std::string text = ReadAll(P("rcs.log"));
    // Read, Write, GetSize, Seek and Close on the unopened file make five entries. This is a lower
    // bound, since one entry spans several lines.
    EXPECT_GE(std::count(text.begin(), text.end(), '\n'), 5);
    EXPECT_NE(text.find("[Err]\r\nContent:\r\nThe File handle doesn't exit.\r\n"), std::string::npos);
    EXPECT_NE(text.find(" Rcs::RFile::Close()][Err]"), std::string::npos);
}

TEST_F(RcsFiles, PathQueries)
{
    std::ofstream(P("b1.dat")) << "12345";
    std::ofstream(P("b2.dat")) << "123";
    std::ofstream(P("odd[1].txt")) << "1234567";
    EXPECT_TRUE(Rcs::FileExists(P("b1.dat")));
    EXPECT_TRUE(Rcs::FileExists(Rcs::StrToWStr(m_dir)));
    EXPECT_FALSE(Rcs::FileExists(P("none")));
    EXPECT_EQ(Rcs::GetFileSizeByPath(P("b1.dat")), 5);
    // Both b1.dat (5 bytes) and b2.dat (3 bytes) match; the answer is the size of one file, not a
    // sum.
    EXPECT_EQ(Rcs::GetFileSizeByPath(P("b*.dat")), 5);  // first match by name
    EXPECT_EQ(Rcs::GetFileSizeByPath(P("b2.d?t")), 3);
    EXPECT_EQ(Rcs::GetFileSizeByPath(P("odd[1].*")), 7);  // brackets are plain characters
    // No match gives 0, the same answer as an empty file, so the size alone does not prove that a
    // file exists.
    EXPECT_EQ(Rcs::GetFileSizeByPath(P("z*")), 0);
    EXPECT_EQ(Rcs::GetFileSizeByPath(Rcs::StrToWStr(P("b1.dat"))), 5);

    // The four parts joined give the path back unchanged: the directory keeps its last separator
    // and the extension its dot. Only the last dot of the file name splits, so "archive.tar.gz"
    // gives "archive.tar" and ".gz", and a dot in a folder name is ignored.
    struct Split
    {
        const char* path;
        const char* drive;
        const char* dir;
        const char* name;
        const char* ext;
    };
    const Split splits[] = {
        {"C:\\x\\a.txt", "C:", "\\x\\", "a", ".txt"},
        {"/home/u/archive.tar.gz", "", "/home/u/", "archive.tar", ".gz"},
        {"/home/u.d/noext", "", "/home/u.d/", "noext", ""},
        {"a.txt", "", "", "a", ".txt"},
        {"", "", "", "", ""},
    };
    for (const Split& s : splits) {
        std::string drive, dir, name, ext;
        Rcs::SplitPath(s.path, drive, dir, name, ext);
        EXPECT_EQ(drive, s.drive) << s.path;
        EXPECT_EQ(dir, s.dir) << s.path;
        EXPECT_EQ(name, s.name) << s.path;
        EXPECT_EQ(ext, s.ext) << s.path;
    }
    EXPECT_EQ(Rcs::GetFileName(std::string("C:\\x\\a.txt")), "a.txt");
    EXPECT_EQ(Rcs::GetFileName(std::string("")), "");
    // Unlike SplitPath, this returns the extension without its dot.
    EXPECT_EQ(Rcs::GetFileExt(std::string("archive.tar.gz")), "gz");
    EXPECT_EQ(Rcs::GetFileExt(std::wstring(L"/a.b/noext")), L"");
    EXPECT_EQ(Rcs::GetFileDir(std::string("C:\\x\\a.txt")), "C:\\x\\");
    EXPECT_EQ(Rcs::GetFileDir(std::wstring(L"/x/a.txt")), L"/x/");

    char buffer[Rcs::kMaxPath];
    // The full text has 300 + 1 + 1 = 302 characters. The result is the length after the cut, not
    // the length that was asked for.
    EXPECT_EQ(Rcs::FormatPath(buffer, "%s/%s", std::string(300, 'd').c_str(), "f"), 259);
    EXPECT_EQ(Rcs::ReplaceAllCopy(std::string("a\\b\\c"), "\\", "/"), "a/b/c");

    const std::string module = Rcs::GetModulePath();
    // Tied to the name of the test executable; renaming that target means changing this text.
    EXPECT_EQ(module.substr(module.rfind('/') + 1), "mirel_rcs_tests");
    EXPECT_EQ(Rcs::WStrToStr(Rcs::GetModulePathW()), module);
}

TEST_F(RcsFiles, DocumentsFolderEndsInASlash)
{
    // Copied into a string because a pointer from getenv may become invalid once setenv changes
    // the variable.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", m_dir.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", P("cfg").c_str(), 1);
    // The test never creates this folder, so the path is returned without needing it to exist.
    EXPECT_EQ(Rcs::GetMyDocumentsPath(), m_dir + "/Documents/");
    EXPECT_EQ(Rcs::GetMyDocumentsPathW(), Rcs::StrToWStr(m_dir + "/Documents/"));
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(RcsFiles, IniDefaultsCaseAndCut)
{
    const std::string ini = P("conf/config.ini");
    EXPECT_EQ(Rcs::IniReadString(ini, "LogConfig", "LogLevel", "3"), "3");  // missing file
    EXPECT_EQ(Rcs::IniReadInt(ini, "LogConfig", "LogLevel", 7), 7);
    // Writing creates a missing file but not a missing folder; after the mkdir below the same call
    // succeeds.
    EXPECT_FALSE(Rcs::IniWriteString(ini, "LogConfig", "LogLevel", "0"));  // folder missing
    ASSERT_EQ(::mkdir(P("conf").c_str(), 0700), 0);
    EXPECT_TRUE(Rcs::IniWriteString(ini, "LogConfig", "LogLevel", "0"));
    EXPECT_TRUE(Rcs::IniWriteString(ini, "UserDataSet", "UserDataPath", std::string(300, 'p')));
    // Section and key are found whatever their case. The stored 0 also differs from the default 7,
    // so the value must come from the file.
    EXPECT_EQ(Rcs::IniReadInt(ini, "logconfig", "LOGLEVEL", 7), 0);
    // 300 characters were written and 259 come back; the wide variant below has the same limit.
    EXPECT_EQ(Rcs::IniReadString(ini, "USERDATASET", "userdatapath", ""), std::string(259, 'p'));
    EXPECT_EQ(Rcs::IniReadString(ini, "UserDataSet", "Missing", "dflt"), "dflt");
    EXPECT_EQ(Rcs::IniReadString(Rcs::StrToWStr(ini), L"userdataset", L"UserDataPath", L""),
              std::wstring(259, L'p'));
    // A character outside ASCII has to survive the way to the file and back.
    EXPECT_TRUE(Rcs::IniWriteString(Rcs::StrToWStr(ini), L"Wide", L"Key", L"\u4E2D"));
    EXPECT_EQ(Rcs::IniReadString(Rcs::StrToWStr(ini), L"wide", L"key", L""), L"\u4E2D");
    EXPECT_EQ(Rcs::IniReadInt(Rcs::StrToWStr(ini), L"Wide", L"Missing", -3), -3);
}

TEST_F(RcsFiles, RegistryRootsAndMissingKeys)
{
    // Keeps the test's keys in a file of its own temporary folder.
    win::Registry::SetStorePath(P("registry.ini"));
    const std::string sub = "Software\\Mirel\\Net";
    // Writing a value does not create its key, and the failed attempt leaves no key behind.
    // CreateKey has to come first.
    EXPECT_FALSE(Rcs::RegWriteString("HKEY_CURRENT_USER\\" + sub, "Proxy", "h:8080"));  // key missing
    EXPECT_FALSE(win::Registry::KeyExists(win::RootKey::CurrentUser, sub));
    ASSERT_TRUE(win::Registry::CreateKey(win::RootKey::CurrentUser, sub));
    EXPECT_TRUE(Rcs::RegWriteString("HKEY_CURRENT_USER\\" + sub, "Proxy", "h:8080"));
    EXPECT_EQ(Rcs::RegReadString("hkey_current_user\\" + sub, "Proxy"), "h:8080");
    // An unknown root name is not an error: it reads from the current user, where the value was
    // just written. The known but different root on the next line finds nothing.
    EXPECT_EQ(Rcs::RegReadString("HKEY_NOWHERE\\" + sub, "Proxy"), "h:8080");  // unknown root: current user
    EXPECT_EQ(Rcs::RegReadString("HKEY_LOCAL_MACHINE\\" + sub, "Proxy"), "");
    EXPECT_EQ(Rcs::RegReadString("HKEY_CURRENT_USER", "Proxy"), "");  // no backslash
    EXPECT_EQ(Rcs::RegReadString("HKEY_CURRENT_USER\\" + sub, "Missing"), "");
    EXPECT_EQ(Rcs::GetRootKey(std::wstring(L"hKeY_UsErS")), win::RootKey::Users);
    EXPECT_EQ(Rcs::GetRootKey(std::string("HKEY_CLASSES_ROOT")), win::RootKey::ClassesRoot);

    EXPECT_TRUE(
        Rcs::RegWriteString(L"HKEY_CURRENT_USER\\" + Rcs::StrToWStr(sub), L"Long", std::wstring(300, L'w')));
    // The wide read stops at 129 characters and the narrow one at 259. The stored value is
    // therefore longer than the wide result, and the cut at 129 belongs to the reading side.
    EXPECT_EQ(Rcs::RegReadString(L"HKEY_CURRENT_USER\\" + Rcs::StrToWStr(sub), L"Long"),
              std::wstring(129, L'w'));
    EXPECT_EQ(Rcs::RegReadString("HKEY_CURRENT_USER\\" + sub, "Long"), std::string(259, 'w'));
    win::Registry::SetStorePath("");
}

TEST(RcsDateTime, FormatTokens)
{
    Rcs::RDateTime t;
    EXPECT_EQ(t.year + t.month + t.dayOfWeek + t.day + t.hour + t.minute + t.second + t.millisecond, 0);
    t.year = 2012, t.month = 3, t.day = 5, t.hour = 9, t.minute = 7, t.second = 1, t.millisecond = 42;
    // The cases vary only hour and millisecond; the rest stays at 2012-03-05, minute 7, second 1.
    struct Case
    {
        int hour;
        int millisecond;
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {9, 42, "yyyy-MM-dd hh:mm:ss", "2012-03-05 09:07:01"},
        {9, 42, "MMM", "033"},
        {9, 42, "YY/M/d H:m:s", "12/3/5 9:7:1"},
        {9, 7, "ZZ|Z", "007|7"},
        {12, 42, "AP ap", "PM pm"},
        {11, 42, "AP ap", "AM am"},
        {0, 42, "HH:mm AP", "00:07 AM"},
        {9, 42, "Today is d", "To5ay i1 5"},  // "d" and "s" are tokens even inside words
        {9, 42, "yy", "yy"},
    };
    // Longer tokens are taken first: "MMM" is "MM" then "M", giving "03" and "3". "ZZ" pads
    // milliseconds to three digits, so 7 becomes "007". Hour 12 is already PM and hour 0 is AM.
    // Lower-case "yy" is no token and stays as it is.
    for (const Case& c : cases) {
        t.hour = static_cast<int16_t>(c.hour);
        t.millisecond = static_cast<int16_t>(c.millisecond);
        EXPECT_EQ(t.Format(std::string(c.pattern)), c.text) << c.pattern;
        EXPECT_EQ(t.Format(Rcs::StrToWStr(c.pattern)), Rcs::StrToWStr(c.text)) << c.pattern;
    }
    t.year = 2005;
    // "YY" is the year within the century without padding: 2005 gives "5", where 2012 gave "12".
    EXPECT_EQ(t.Format(std::string("YY")), "5");
    EXPECT_EQ(t.Format(std::wstring(L"yyyy\u5E74")), L"2005\u5E74");

    Rcs::RDateTime now;
    now.Now();
    EXPECT_GE(now.year, 2024);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
    // The day of the week counts from 0 to 6, unlike the month, which starts at 1.
    EXPECT_TRUE(now.dayOfWeek >= 0 && now.dayOfWeek <= 6);
    EXPECT_TRUE(now.millisecond >= 0 && now.millisecond <= 999);
}

}  // namespace
