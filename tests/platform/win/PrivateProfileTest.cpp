// Private-profile files and the registry store over them.
#include "platform/win/PrivateProfile.h"
#include "platform/win/Registry.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace {

class ProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = m_folder.PathString();
        m_file = m_dir + "/config.ini";
    }
    // Binary mode keeps the line ends exactly as given. The temporary stream closes at the end of
    // the statement, so the text is on disk when the next call reads it.
    void Write(const std::string& text) { std::ofstream(m_file, std::ios::binary) << text; }
    std::string Read() const
    {
        std::ifstream in(m_file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    mireltest::TempFolder m_folder;
    std::string m_dir, m_file;
};

TEST_F(ProfileTest, LookupRules)
{
    // Starts with a UTF-8 byte order mark, which must not hide the first section. It also has a
    // repeated key, a padded section name and a second LogConfig section in other case.
    Write(
        "\xEF\xBB\xBF[LogConfig]\r\n"
        "  LogLevel = 3 \r\n"
        "Quoted=\"a b\"\r\n"
        "Single='x'\r\n"
        "Empty=\r\n"
        "loglevel=9\r\n"
        "[ Other ]\r\n"
        "Key=other\r\n"
        "[logconfig]\r\n"
        "Late=never\r\n");
    struct Case
    {
        const char* section;
        const char* key;
        bool found;
        const char* value;
    };
    const Case cases[] = {
        {"LogConfig", "LogLevel", true, "3"},
        {"LOGCONFIG", "loglevel", true, "3"},  // names ignore case; the first key wins
        {"LogConfig", "Quoted", true, "a b"},
        {"LogConfig", "Single", true, "x"},
        {"LogConfig", "Empty", true, ""},
        {"Other", "key", true, "other"},
        {"LogConfig", "Late", false, ""},  // only the first section of a name is read
        {"LogConfig", "Missing", false, ""},
        {"Nope", "LogLevel", false, ""},
    };
    for (const Case& c : cases) {
        std::string value;
        EXPECT_EQ(win::ProfileLookup(m_file, c.section, c.key, &value), c.found) << c.section << "/" << c.key;
        // The value is compared only for a found key; nothing is expected of it otherwise.
        if (c.found) {
            EXPECT_EQ(value, c.value) << c.key;
        }
    }
    // With a null value pointer the call only asks whether the key exists.
    EXPECT_FALSE(win::ProfileLookup(m_dir + "/missing.ini", "LogConfig", "LogLevel", nullptr));
}

TEST_F(ProfileTest, StringsAreCutAndDefaultsCoverMissingFilesAndKeys)
{
    // Both values exceed the limit of 259 bytes used below: Long has 300, and Wide has 258 + 3 =
    // 261.
    Write("[S]\nLong=" + std::string(300, 'v') + "\nWide=" + std::string(258, 'a') + "\xE4\xB8\xAD\n");
    EXPECT_EQ(win::ProfileGetString(m_file, "s", "long", "d", 259), std::string(259, 'v'));
    // A cut never splits a character: the three-byte character at 258 does not fit in 259.
    EXPECT_EQ(win::ProfileGetString(m_file, "S", "Wide", "d", 259), std::string(258, 'a'));
    EXPECT_EQ(win::ProfileGetString(m_file, "S", "None", "dflt", 259), "dflt");
    EXPECT_EQ(win::ProfileGetString(m_dir + "/missing.ini", "S", "Long", "dflt", 259), "dflt");
    // The default is cut to the same limit as a stored value.
    EXPECT_EQ(win::ProfileGetString(m_file, "S", "None", std::string(300, 'd'), 259), std::string(259, 'd'));
}

TEST_F(ProfileTest, IntegerRules)
{
    Write("[N]\na=42\nb= -7x\nc=abc\nd=\ne=+3\nf=4294967295\n");
    struct Case
    {
        const char* key;
        int expected;
    };
    // Number reading skips leading blanks and stops at the first other character, so " -7x" is -7.
    // Text without digits is 0, but an empty value counts as missing and gives the default, 99.
    // 4294967295 is 2^32 - 1, which wraps to -1 in a 32-bit int.
    const Case cases[] = {{"a", 42}, {"b", -7}, {"c", 0}, {"d", 99}, {"e", 3}, {"f", -1}, {"missing", 99}};
    for (const Case& c : cases)
        EXPECT_EQ(win::ProfileGetInt(m_file, "N", c.key, 99), c.expected) << c.key;
    EXPECT_EQ(win::ProfileGetInt(m_dir + "/missing.ini", "N", "a", 5), 5);
}

TEST_F(ProfileTest, WritesCreateReplaceAndKeepOtherLines)
{
    // The file does not exist yet, so the write has to create both it and the section.
    EXPECT_TRUE(win::ProfileWriteString(m_file, "First", "Key", "1"));
    EXPECT_EQ(Read(), "[First]\nKey=1\n");
    Write("; comment\r\n[First]\r\nKey=1\r\nOther = keep\r\n\r\n[Second]\r\nX=y\r\n");
    // The section and key are found despite the other case, and the line keeps its old spelling:
    // "Key=2", not "KEY=2".
    EXPECT_TRUE(win::ProfileWriteString(m_file, "first", "KEY", "2"));
    EXPECT_TRUE(win::ProfileWriteString(m_file, "FIRST", "New", "n"));
    EXPECT_TRUE(win::ProfileWriteString(m_file, "Third", "Z", "z"));
    // A new key goes after the last entry of its section, before the blank line, and a new section
    // goes at the end. Added lines take over the file's CR LF line ends.
    EXPECT_EQ(Read(),
              "; comment\r\n[First]\r\nKey=2\r\nOther = keep\r\nNew=n\r\n\r\n[Second]\r\nX=y\r\n"
              "[Third]\r\nZ=z\r\n");
    // Line breaks or "=" would forge other entries: refused, and the file stays as it was.
    const std::string before = Read();
    EXPECT_FALSE(win::ProfileWriteString(m_file, "First", "Key", "v\r\n[Evil]\r\nX=1"));
    EXPECT_FALSE(win::ProfileWriteString(m_file, "First", "K=ey", "v"));
    EXPECT_FALSE(win::ProfileWriteString(m_file, "Fi]rst", "Key", "v"));
    EXPECT_FALSE(win::ProfileWriteString(m_file, "", "Key", "v"));
    EXPECT_EQ(Read(), before);
    // Missing parent folders are not created; the write fails.
    EXPECT_FALSE(win::ProfileWriteString(m_dir + "/no/such/folder.ini", "S", "K", "v"));
}

// Readers keep a parsed copy of a file once it has stood unchanged for 100 ms; every kind of
// change to the file is still seen at the next read, including an in-place rewrite of the same
// size whose modification time is put back.
TEST_F(ProfileTest, ReadsSeeEveryChangeOfAFileTheyReadBefore)
{
    // Puts the modification time back to a fixed old value, then waits until the file's change
    // time is old enough for the readers to keep their copy.
    const auto ageAndSettle = [this] {
        struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        // Setting the times also renews the file's change time, so the wait below counts from
        // here.
        ASSERT_EQ(::utimensat(AT_FDCWD, m_file.c_str(), old, 0), 0);
        ASSERT_TRUE(mireltest::WaitFor(
            [this] {
                struct stat st;
                struct timespec now;
                ::clock_gettime(CLOCK_REALTIME, &now);
                // Whole seconds and nanoseconds are subtracted apart and then added. From 4.85 s
                // to 5.05 s that is 1000000000 - 800000000 = 200000000 ns, which is above the 150
                // ms limit; that limit leaves a margin over the readers' 100 ms.
                return ::stat(m_file.c_str(), &st) == 0 &&
                       (now.tv_sec - st.st_ctim.tv_sec) * 1000000000LL + (now.tv_nsec - st.st_ctim.tv_nsec) >
                           150000000LL;
            },
            5000));
    };
    const auto value = [this] {
        std::string v;
        // The marker tells a missing key from one with an empty value.
        return win::ProfileLookup(m_file, "S", "K", &v) ? v : std::string("(none)");
    };
    Write("[S]\nK=a\n");
    ageAndSettle();
    EXPECT_EQ(value(), "a");
    // The second read may come from the kept copy and must give the same value.
    EXPECT_EQ(value(), "a");
    // Same length as before and, after ageAndSettle, the same modification time. The stream
    // rewrites the file in place, so the change time is what gives the new content away.
    Write("[S]\nK=b\n");
    ageAndSettle();
    EXPECT_EQ(value(), "b");
    // No settling from here on: each change must be seen by a read that follows directly.
    EXPECT_TRUE(win::ProfileWriteString(m_file, "S", "K", "c"));
    EXPECT_EQ(value(), "c");
    // The key is missing at first and gives the default. The rewrite below adds it, so an outdated
    // copy would show up as 7 again.
    EXPECT_EQ(win::ProfileGetInt(m_file, "S", "N", 7), 7);
    Write("[S]\nK=c\nN=42\n");
    EXPECT_EQ(win::ProfileGetInt(m_file, "S", "N", 7), 42);
    ::unlink(m_file.c_str());
    EXPECT_EQ(value(), "(none)");
    EXPECT_FALSE(win::ProfileHasSection(m_file, "S"));
}

TEST_F(ProfileTest, RegistryKeysMustExistBeforeValuesAreWritten)
{
    // Nothing in the test makes the "reg" folder, so the successful CreateKey below also covers
    // creating it.
    win::Registry::SetStorePath(m_dir + "/reg/registry.ini");
    const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    std::string value;
    EXPECT_FALSE(win::Registry::WriteString(win::RootKey::CurrentUser, key, "ProxyServer", "h:1"));
    // The refused write must not leave the key behind.
    EXPECT_FALSE(win::Registry::KeyExists(win::RootKey::CurrentUser, key));
    EXPECT_TRUE(win::Registry::CreateKey(win::RootKey::CurrentUser, key));
    EXPECT_TRUE(win::Registry::WriteString(win::RootKey::CurrentUser, key, "ProxyServer", "h:1"));
    // Value names ignore case as well: written as "ProxyServer", read as "proxyserver".
    EXPECT_TRUE(win::Registry::ReadString(win::RootKey::CurrentUser, key, "proxyserver", &value));
    EXPECT_EQ(value, "h:1");
    // Key paths ignore case; roots are separate.
    EXPECT_TRUE(win::Registry::KeyExists(win::RootKey::CurrentUser,
                                         "software\\microsoft\\windows\\currentversion"
                                         "\\internet settings"));
    EXPECT_FALSE(win::Registry::ReadString(win::RootKey::LocalMachine, key, "ProxyServer", &value));
    EXPECT_FALSE(win::Registry::ReadString(win::RootKey::CurrentUser, key, "Missing", &value));
    // The store path is a static setting, so it is reset to keep later tests off this test's
    // folder.
    win::Registry::SetStorePath("");
}

}  // namespace
