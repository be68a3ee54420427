// Base64, protected strings, random texts, paths, file streams, file-system queries and proxy
// settings from the environment.
#include "platform/talkbase/Base64.h"
#include "platform/talkbase/CryptString.h"
#include "platform/talkbase/FileStream.h"
#include "platform/talkbase/Filesystem.h"
#include "platform/talkbase/Helpers.h"
#include "platform/talkbase/Pathname.h"
#include "platform/talkbase/ProxyInfo.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <sys/stat.h>
#include <utime.h>
#include <cstdlib>
#include <set>

using namespace talk_base;

TEST(Base64Test, EncodesStrictlyAndRoundTripsEveryLength)
{
    EXPECT_EQ(Base64::Encode(std::string("")), "");
    EXPECT_EQ(Base64::Encode(std::string("f")), "Zg==");
    EXPECT_EQ(Base64::Encode(std::string("fo")), "Zm8=");
    EXPECT_EQ(Base64::Encode(std::string("foo")), "Zm9v");
    EXPECT_EQ(Base64::Encode(std::string("\xfb\xff", 2)), "+/8=");
    std::string data;
    for (int i = 0; i < 300; ++i) {
        std::string decoded;
        ASSERT_TRUE(Base64::Decode(Base64::Encode(data), Base64::DO_STRICT, &decoded));
        ASSERT_EQ(decoded, data);
        data += static_cast<char>(i * 37);
    }
}

TEST(Base64Test, StrictRefusesWhatLenientSkips)
{
    struct Case
    {
        const char* text;
        bool strictOk;
        std::string lenient;
    } cases[] = {
        {"Zm9v", true, "foo"},
        {"Zm9vYg==", true, "foob"},
        {"Zm9v\r\nYg==", false, "foob"},  // line break inside
        {"Zm9vYg", false, "foob"},        // padding left out
        {" Z m 9 v ", false, "foo"},      // blanks
        {"Zm9v!*Yg==", false, "foob"},    // stray symbols
        {"Zm9v=Yg", false, "foob"},       // data after padding
        {"Z", false, ""},                 // a lone character carries no byte
        {"AAE=", true, std::string("\0\x01", 2)},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(Base64::Decode(c.text, Base64::DO_STRICT, &out), c.strictOk) << c.text;
        EXPECT_EQ(Base64::DecodeLenient(c.text), c.lenient) << c.text;
    }
}

TEST(CryptStringTest, CopiesCloneAndClearEmpties)
{
    CryptString secret(InsecureCryptStringImpl("p@ss w"));
    CryptString copy = secret;
    secret.Clear();
    EXPECT_EQ(secret.GetLength(), 0u);
    ASSERT_EQ(copy.GetLength(), 6u);
    char buf[8];
    copy.CopyTo(buf, true);
    EXPECT_STREQ(buf, "p@ss w");
    EXPECT_EQ(copy.UrlEncode(), "p%40ss%20w");
    std::vector<unsigned char> raw;
    copy.CopyRawTo(&raw);
    EXPECT_EQ(std::string(raw.begin(), raw.end()), "p@ss w");
}

TEST(HelpersTest, RandomStringsUseTheBase64AlphabetAndDiffer)
{
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        std::string text;
        ASSERT_TRUE(CreateRandomString(6, &text));
        ASSERT_EQ(text.size(), 6u);
        for (char ch : text)
            EXPECT_TRUE(Base64::IsBase64Char(ch)) << text;
        seen.insert(text);
    }
    EXPECT_GT(seen.size(), 15u);
    std::string digits;
    ASSERT_TRUE(CreateRandomString(32, "0123456789", &digits));
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
}

TEST(PathnameTest, SplitsFolderBaseAndExtension)
{
    struct Case
    {
        const char* path;
        const char* folder;
        const char* basename;
        const char* extension;
    } cases[] = {
        {"/home/u/recv/photo.tar.gz", "/home/u/recv/", "photo.tar", ".gz"},
        {"noext", "", "noext", ""},
        {"/dir/.profile", "/dir/", ".profile", ""},
        {"/dir/", "/dir/", "", ""},
    };
    for (const Case& c : cases) {
        Pathname p(c.path);
        EXPECT_EQ(p.folder(), c.folder) << c.path;
        EXPECT_EQ(p.basename(), c.basename) << c.path;
        EXPECT_EQ(p.extension(), c.extension) << c.path;
        EXPECT_EQ(p.pathname(), c.path);
    }
    Pathname p("/a/b", "c.txt");
    EXPECT_EQ(p.pathname(), "/a/b/c.txt");
    EXPECT_EQ(p.folder_name(), "b");
    p.SetExtension("amr");
    EXPECT_EQ(p.filename(), "c.amr");
}

TEST(FileStreamTest, WritesReadsSeeksAndReportsTheEnd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString() + "/sub/deeper/f.bin";
    ASSERT_TRUE(Filesystem::CreateFolder(Pathname(path).folder()));

    FileStream out;
    int error = 0;
    ASSERT_TRUE(out.Open(path, "wb", &error));
    size_t written = 0;
    ASSERT_EQ(out.WriteAll("0123456789", 10, &written, &error), SR_SUCCESS);
    out.Close();

    FileStream in;
    ASSERT_TRUE(in.Open(path, "rb+", &error));
    size_t size = 0;
    ASSERT_TRUE(in.GetSize(&size));
    EXPECT_EQ(size, 10u);
    ASSERT_TRUE(in.SetPosition(6));
    char buf[16];
    size_t read = 0;
    ASSERT_EQ(in.Read(buf, sizeof(buf), &read, &error), SR_SUCCESS);
    EXPECT_EQ(std::string(buf, read), "6789");
    EXPECT_EQ(in.Read(buf, sizeof(buf), &read, &error), SR_EOS);
    in.Close();

    FileStream missing;
    EXPECT_FALSE(missing.Open(dir.path().toStdString() + "/none", "rb", &error));
    EXPECT_NE(error, 0);
}

TEST(FilesystemTest, SizeTimeAndFreeSpace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString() + "/f.txt";
    FileStream out;
    ASSERT_TRUE(out.Open(path, "wb"));
    out.WriteAll("abc", 3, nullptr, nullptr);
    out.Close();
    utimbuf times{1000000000, 1300000000};
    ASSERT_EQ(utime(path.c_str(), &times), 0);

    size_t size = 0;
    ASSERT_TRUE(Filesystem::GetFileSize(path, &size));
    EXPECT_EQ(size, 3u);
    time_t modified = 0;
    ASSERT_TRUE(Filesystem::GetFileTime(path, FTT_MODIFIED, &modified));
    EXPECT_EQ(modified, 1300000000);
    EXPECT_FALSE(Filesystem::GetFileSize(dir.path().toStdString(), &size));  // a folder has none

    int64_t freeBytes = -1;
    ASSERT_TRUE(Filesystem::GetDiskFreeSpace(path, &freeBytes));
    EXPECT_GT(freeBytes, 0);
    int64_t freeForNew = -1;  // a file yet to be written, in a folder yet to be made
    ASSERT_TRUE(Filesystem::GetDiskFreeSpace(dir.path().toStdString() + "/new/x.bin", &freeForNew));
    EXPECT_GT(freeForNew, 0);
    EXPECT_TRUE(Filesystem::DeleteFile(path));
    EXPECT_TRUE(Filesystem::IsAbsent(path));
}

TEST(ProxyInfoTest, ParsesProxyTexts)
{
    struct Case
    {
        const char* text;
        bool ok;
        ProxyType type;
        const char* host;
        int port;
        const char* user;
        const char* pass;
    } cases[] = {
        {"http://user:p%40ss@proxy.example:3128", true, PROXY_HTTPS, "proxy.example", 3128, "user", "p@ss"},
        {"proxy.example:8080", true, PROXY_HTTPS, "proxy.example", 8080, "", ""},
        {"http://10.1.2.3/", true, PROXY_HTTPS, "10.1.2.3", 80, "", ""},
        {"socks5://s.example", true, PROXY_SOCKS5, "s.example", 1080, "", ""},
        {"ftp://x.example:21", false, PROXY_NONE, "", 0, "", ""},
        {"http://host:99999", false, PROXY_NONE, "", 0, "", ""},
        {"http://:8080", false, PROXY_NONE, "", 0, "", ""},
    };
    for (const Case& c : cases) {
        ProxyInfo info;
        ASSERT_EQ(ParseProxy(c.text, &info), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(info.type, c.type) << c.text;
        EXPECT_EQ(info.address.hostname(), c.host) << c.text;
        EXPECT_EQ(info.address.port(), c.port) << c.text;
        EXPECT_EQ(info.username, c.user) << c.text;
        std::vector<unsigned char> raw;
        info.password.CopyRawTo(&raw);
        EXPECT_EQ(std::string(raw.begin(), raw.end()), c.pass) << c.text;
    }
}

TEST(ProxyInfoTest, DetectsFromTheEnvironmentAndHonoursTheBypassList)
{
    setenv("http_proxy", "http://u:p@127.0.0.1:3128", 1);
    setenv("https_proxy", "http://127.0.0.1:3129", 1);
    setenv("no_proxy", "localhost, .internal.example", 1);
    ProxyInfo info;
    ASSERT_TRUE(GetProxySettingsForUrl("agent", "http://im.example/bosh", &info));
    EXPECT_EQ(info.address.port(), 3128);
    EXPECT_EQ(info.username, "u");
    ASSERT_TRUE(GetProxySettingsForUrl("agent", "https://im.example/", &info));
    EXPECT_EQ(info.address.port(), 3129);
    EXPECT_FALSE(GetProxySettingsForUrl("agent", "http://localhost:8080/x", &info));
    EXPECT_FALSE(GetProxySettingsForUrl("agent", "http://a.internal.example/", &info));
    EXPECT_TRUE(GetProxySettingsForUrl("agent", "http://notinternal.example/", &info));
    unsetenv("http_proxy");
    unsetenv("https_proxy");
    unsetenv("no_proxy");
    EXPECT_FALSE(GetProxySettingsForUrl("agent", "http://im.example/", &info));
    EXPECT_EQ(info.type, PROXY_NONE);
}
