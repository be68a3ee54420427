// URL map: defaults before login, answer values over the file, file fallbacks for empty values,
// names found whatever their case, whole replacement, and readers racing a replacement.
#include "client/core/UrlConfigMap.h"

#include "ConfigFixture.h"

#include <atomic>
#include <thread>

class UrlConfigMapTest : public ConfigFixture
{
protected:
    void TearDown() override
    {
        // The map is a singleton that outlives each test, so its entries are cleared before the
        // base fixture cleans up.
        UrlConfigMap::GetInstance().Replace({});
        ConfigFixture::TearDown();
    }
};

TEST_F(UrlConfigMapTest, DefaultsBeforeAnyLogin)
{
    UrlConfigMap::GetInstance().Replace({});
    EXPECT_TRUE(UrlConfigMap::GetEmailUrl().endsWith(":8806"));
    EXPECT_EQ(UrlConfigMap::GetEmailPcWebUrl(), UrlConfigMap::GetEmailUrl());
    EXPECT_EQ(UrlConfigMap::GetVoipAddr(), "");
    EXPECT_EQ(UrlConfigMap::GetImsPwd(), "");
    EXPECT_EQ(UrlConfigMap::GetRegisterUrl(), "");
    EXPECT_TRUE(UrlConfigMap::GetAASUrl().endsWith(":44010"));
    EXPECT_TRUE(UrlConfigMap::GetOUSUrl().endsWith(":8080/OUS/webService/checkVersion.action"));
    EXPECT_TRUE(UrlConfigMap::GetMapUrl().endsWith("/maps?q=loc:"));
}

TEST_F(UrlConfigMapTest, AnswerValuesWinAndEmptyOnesFallBackToTheFile)
{
    WriteConfig(
        "[PortalURL]\nPortalURL=http://file-portal\n[AASUrl]\nAASUrl=http://file-aas\n"
        "[MapUrl]\nMapUrl=http://file-map/q=\n");
    UrlConfigMap& map = UrlConfigMap::GetInstance();
    // Three sources in one step: the portal address comes from the answer, the authentication
    // address from the file although the answer has one, and the map address from the file because
    // the answer has none.
    map.Replace({{"portalurl", "http://answer-portal"}, {"aasurl", "http://answer-aas"}});
    EXPECT_EQ(UrlConfigMap::GetPortalURL(), "http://answer-portal");
    EXPECT_EQ(UrlConfigMap::GetAASUrl(), "http://file-aas") << "the authentication address is the file's";
    EXPECT_EQ(UrlConfigMap::GetMapUrl(), "http://file-map/q=");

    // An entry that is present but empty counts like a missing one.
    map.Replace({{"portalurl", ""}});
    EXPECT_EQ(UrlConfigMap::GetPortalURL(), "http://file-portal");
}

TEST_F(UrlConfigMapTest, MixedCaseNamesAreFound)
{
    UrlConfigMap& map = UrlConfigMap::GetInstance();
    map.Replace({{"MapUrl", "http://answer-map/"}, {"VoipAddr", "10.0.0.1"}, {"AccusationEmail", "a@b"}});
    EXPECT_EQ(UrlConfigMap::GetMapUrl(), "http://answer-map/");
    EXPECT_EQ(UrlConfigMap::GetVoipAddr(), "10.0.0.1");
    EXPECT_EQ(UrlConfigMap::GetAccusationEmail(), "a@b");
    EXPECT_EQ(map.GetValue("MAPURL", "d"), "http://answer-map/");
    // Names are stored in lower case, so code that walks GetAll has to look for mapurl and not
    // MapUrl.
    EXPECT_TRUE(map.GetAll().contains("mapurl"));
    // Only A-Z are folded.
    map.Replace({{"Ärger", "x"}});
    // The capital umlaut stays as it is, so the two spellings are different names and the default
    // is returned.
    EXPECT_EQ(map.GetValue("ärger", "none"), "none");
    EXPECT_EQ(map.GetValue("Ärger", "none"), "x");
}

TEST_F(UrlConfigMapTest, SecondLoginReplacesAllEntries)
{
    UrlConfigMap& map = UrlConfigMap::GetInstance();
    map.Replace({{"voipaddr", "v1"}, {"imspwd", "p1"}});
    map.Replace({{"voipaddr", "v2"}});
    EXPECT_EQ(UrlConfigMap::GetVoipAddr(), "v2");
    // The second answer has no imspwd, and p1 from the first must not remain.
    EXPECT_EQ(UrlConfigMap::GetImsPwd(), "");
}

TEST_F(UrlConfigMapTest, ReadersSeeOneWholeAnswer)
{
    UrlConfigMap& map = UrlConfigMap::GetInstance();
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done.load()) {
            // Both values come from one GetAll call. Two separate reads could fall on either side
            // of a replacement and differ without any fault in the map.
            const auto all = map.GetAll();
            if (!all.isEmpty() && all.value("emailurl") != all.value("voipaddr"))
                ++torn;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        const QString v = QString::number(i);
        // Both entries get the same number, so a reader that finds them different has seen parts
        // of two answers.
        map.Replace({{"emailurl", v}, {"voipaddr", v}});
    }
    // The reader loops until this flag is set, so setting it after the join would hang the test.
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

// A shared location's link takes only the degrees a peer gives: text that would add parameters or
// another address to the map's link gives no link.
TEST_F(UrlConfigMapTest, AMapLinkTakesOnlyDegreesWithinRange)
{
    UrlConfigMap::GetInstance().Replace({});
    const QString map = UrlConfigMap::GetMapUrl();
    // The comma between the two values is written in its escaped form, %2c.
    EXPECT_EQ(UrlConfigMap::MapLink("39.9042", "-116.4074"), map + "39.9042%2c-116.4074");
    // The limits themselves, 90 for latitude and 180 for longitude, are accepted.
    EXPECT_EQ(UrlConfigMap::MapLink("90", "180"), map + "90%2c180");
    // Each row has at least one bad value, which is enough to lose the whole link: added
    // parameters or a fragment, degrees just past a limit such as 90.0001, an empty value, 1e2,
    // and a trailing space, which is not trimmed.
    const struct
    {
        const char *latitude, *longitude;
    } refused[] = {
        {"39.9&output=embed", "116.4"},
        {"39.9", "116.4#x"},
        {"39.9", "116.4&key=1"},
        {"90.0001", "0"},
        {"0", "180.5"},
        {"", "1"},
        {"1e2", "1"},
        {"39.9 ", "116.4"},
    };
    for (const auto& r : refused)
        EXPECT_EQ(UrlConfigMap::MapLink(r.latitude, r.longitude), QString())
            << r.latitude << " " << r.longitude;
}
