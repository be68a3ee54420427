// Text, number, identifier and time helpers.
#include "client/core/KovTextFunctions.h"
#include "client/core/UrlConfigMap.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTextCodec>

#include <json/json.h>

namespace {

// Checks stateless text, number and time helpers with fixed inputs, often as tables of input and
// expected result. Two cases touch state shared by the process: the server clock, which runs on a
// replaceable tick source, and the URL map that supplies the map link prefix. Both undo their
// replacement at the end. The clock case also needs to run before anything sets a server time,
// since it first checks the unset state.
TEST(KovTextFunctions, XmlEscapeAndSingleLine)
{
    // Each character is replaced once: the ampersand of an inserted &lt; is not escaped again.
    EXPECT_EQ(XmlEscape("a<b&c>d"), "a&lt;b&amp;c&gt;d");
    EXPECT_EQ(XmlEscape("say \"hi\" it's\r\n\xe4"), "say &quot;hi&quot; it&apos;s\r\n\xe4");
    // U+2028 is Unicode's line separator and becomes one space, just as the newline does.
    QString text = QString("one\ntwo") + QChar(0x2028) + "three";
    EXPECT_EQ(ToSingleLineText(text), "one two three");
    EXPECT_EQ(text, "one two three");  // changed in place
}

TEST(KovTextFunctions, GbkByteLengthAndCut)
{
    EXPECT_EQ(GbkByteLength(QString()), 0);
    EXPECT_EQ(GbkByteLength("abc"), 3);
    // Two Chinese characters at two bytes each plus two letters make 6.
    EXPECT_EQ(GbkByteLength(QString::fromUtf8("中文ab")), 6);
    const QString mixed = QString::fromUtf8("a中b文");
    EXPECT_EQ(CutToGbkBytes(mixed, 2), "a");  // the Chinese character would need bytes 2 and 3
    EXPECT_EQ(CutToGbkBytes(mixed, 3), QString::fromUtf8("a中"));
    EXPECT_EQ(CutToGbkBytes(mixed, 100), mixed);
    EXPECT_EQ(CutToGbkBytes(mixed, 0), "");
    // A character outside the BMP is one surrogate pair and four bytes; it is never split.
    const QString pair = QString::fromUtf8("x\xF0\x9F\x98\x80");
    EXPECT_EQ(GbkByteLength(pair), 5);
    // After x, three of the four bytes are left, too few for the pair, so it is dropped whole.
    EXPECT_EQ(CutToGbkBytes(pair, 4), "x");
    EXPECT_EQ(CutToGbkBytes(pair, 5), pair);
}

TEST(KovTextFunctions, AddressesAndUrls)
{
    EXPECT_EQ(GetAddressWithoutPort("http://host.example:8080/path"), "http://host.example");
    // A path after the port makes the port read as 0, although the address above is still cut
    // before it.
    EXPECT_EQ(GetAddressPort("http://host.example:8080/path"), 0);
    EXPECT_EQ(GetAddressPort("host.example:5222"), 5222);
    EXPECT_EQ(GetAddressWithoutPort("host.example:5222"), "host.example");
    // Text without a colon is taken as the port itself, while the address function returns such
    // text unchanged.
    EXPECT_EQ(GetAddressPort("5222"), 5222);
    EXPECT_EQ(GetAddressWithoutPort("host.example"), "host.example");
    // Ports are cut to 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(GetAddressPort("host:70000"), uint16_t(70000 & 0xffff));

    // Host and path are joined by exactly one slash, whichever side brings it, and the scheme is
    // added only where the host has none. An empty path adds no slash.
    EXPECT_EQ(BuildUrl("http://ab.example.com:81/", "v1/apps/me/get/all", "http"),
              "http://ab.example.com:81/v1/apps/me/get/all");
    EXPECT_EQ(BuildUrl("ab.example.com", "/v1/x", "http"), "http://ab.example.com/v1/x");
    EXPECT_EQ(BuildUrl("ab.example.com", "", "http"), "http://ab.example.com");
    EXPECT_EQ(BuildUrl("", "v1", "http"), "");
}

TEST(KovTextFunctions, AccountTypes)
{
    struct Case
    {
        const char* account;
        int type;
    };
    // An @ gives 11, a mobile number with or without a +86, 86 or + prefix gives 10, and the rest
    // gives 0. Eleven digits are not enough: numbers starting with 128 or 147 are refused.
    const Case cases[] = {
        {"a@b", 11},           {"someone.with.a.long.name@mail.example", 11},
        {"13812345678", 10},   {"+8613812345678", 10},
        {"8613812345678", 10}, {"+13812345678", 10},
        {"12812345678", 0},    {"138123456789012", 0},
        {"1381234567", 0},     {"alice_smith", 0},
        {"15912345678", 10},   {"18912345678", 10},
        {"14712345678", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetAccountType(c.account), c.type) << c.account;
}

TEST(KovTextFunctions, NumberRules)
{
    EXPECT_EQ(FormatMobileNumber("13812345678"), "+8613812345678");
    EXPECT_EQ(FormatMobileNumber("8613812345678"), "+8613812345678");
    EXPECT_EQ(FormatMobileNumber("+13812345678"), "+8613812345678");
    EXPECT_EQ(FormatMobileNumber("+8613812345678"), "+8613812345678");
    // Ten digits are no mobile number, so the text comes back unchanged.
    EXPECT_EQ(FormatMobileNumber("1381234567"), "1381234567");

    struct Case
    {
        const char* text;
        bool phone;
        bool numericId;
    };
    // Eleven digits count as a phone number, also after 86 or +86, and then not as a numeric id.
    // Other all-digit texts are ids unless they consist of zeros, so 0010 passes and 000 does not.
    const Case cases[] = {
        {"12345678901", true, false},   {"+8612345678901", true, false},
        {"8612345678901", true, false}, {"123456789012", false, true},
        {"10086", false, true},         {"0010", false, true},
        {"000", false, false},          {"", false, false},
        {"12a45", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPhoneNumber(c.text), c.phone) << c.text;
        EXPECT_EQ(IsNumericId(c.text), c.numericId) << c.text;
    }
    EXPECT_TRUE(IsMobileNumber("+8613812345678"));
    EXPECT_FALSE(IsMobileNumber("12812345678"));
    EXPECT_FALSE(IsNumberWithPrefix("+8613812345678"));
    EXPECT_FALSE(IsNumberWithPrefix("12"));
}

TEST(KovTextFunctions, PresenceCodes)
{
    for (int code = 0; code <= 12; ++code) {
        // Codes 0, 8 and 11 count as offline. Code 6 is online but not visible, the one point
        // where the two functions differ.
        EXPECT_EQ(IsOnlineStatus(code), code != 0 && code != 8 && code != 11) << code;
        EXPECT_EQ(IsVisibleOnlineStatus(code), code != 0 && code != 6 && code != 8 && code != 11) << code;
    }
}

TEST(KovTextFunctions, RandomTextsAndIdentifiers)
{
    const QRegularExpression alphabet("^[0-9a-zA-Z]{10,32}$");
    QSet<QString> seen;
    QSet<int> lengths;
    for (int i = 0; i < 200; ++i) {
        const QString text = CreateRandomString();
        EXPECT_TRUE(alphabet.match(text).hasMatch()) << text.toStdString();
        seen.insert(text);
        lengths.insert(text.size());
    }
    // Calls within one second differ: the texts do not come from a time-seeded generator.
    EXPECT_EQ(seen.size(), 200);
    // Lengths 10 to 32 give 23 possible values, so 200 evenly spread draws practically always show
    // more than five.
    EXPECT_GT(lengths.size(), 5);

    const QRegularExpression uuid("^[0-9a-f]{8}_[0-9a-f]{4}_[0-9a-f]{4}_[0-9a-f]{4}_[0-9a-f]{12}$");
    EXPECT_TRUE(uuid.match(CreateUuidString()).hasMatch());
    // The third group is matched in lower case and the others in upper case, so a text in one case
    // throughout passes only if that group has no letters.
    const QRegularExpression guid("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    const QString g = CreateGuidText();
    EXPECT_TRUE(guid.match(g).hasMatch()) << g.toStdString();
    EXPECT_NE(CreateGuidText(), g);
}

// The tick source is a plain function pointer, which cannot carry captured state, so the fake
// counter is a global.
uint32_t g_fakeTicks = 0;
uint32_t FakeTicks()
{
    return g_fakeTicks;
}

TEST(KovTextFunctions, ServerClock)
{
    // This case runs first in its process: no base yet.
    EXPECT_TRUE(GetServerDateTime().isNull());
    EXPECT_EQ(GetCurrentTimeString(), "");

    SetServerClockTickSource(&FakeTicks);
    g_fakeTicks = 0xFFFFFF00u;  // the counter wraps between set and read
    ASSERT_TRUE(SetServerDateTime("2012-03-05T09:07:01Z"));
    const QDateTime expected = QDateTime(QDate(2012, 3, 5), QTime(9, 7, 1), Qt::UTC).toLocalTime();
    EXPECT_EQ(GetServerDateTime(), expected);
    // The counter passes zero after 256 ticks and ends at 1244. The unsigned 32-bit difference
    // from the base is still 1500, so the clock moves on by 1.5 seconds.
    g_fakeTicks += 1500;
    EXPECT_EQ(GetServerDateTime(), expected.addMSecs(1500));
    EXPECT_EQ(GetCurrentTimeString(), expected.addMSecs(1500).toString("yyyy-MM-dd hh:mm:ss:zzz"));
    EXPECT_FALSE(SetServerDateTime("yesterday"));
    EXPECT_EQ(GetServerDateTime(), expected.addMSecs(1500));  // the old base stays
    // Takes the fake counter out again, so later reads do not depend on it.
    SetServerClockTickSource(nullptr);

    const QDateTime local(QDate(2020, 6, 1), QTime(12, 0), Qt::LocalTime);
    EXPECT_EQ(ToUtcDateTime(local), local);
    // QDateTime compares moments and not time zones, so the equality above would pass without a
    // conversion; this check shows the result really is in UTC.
    EXPECT_EQ(ToUtcDateTime(local).timeSpec(), Qt::UTC);
    // The input is marked as local time, yet its 12:00 is read as 12:00 UTC.
    EXPECT_EQ(UtcToLocalDateTime(QDateTime(QDate(2020, 6, 1), QTime(12, 0))),
              QDateTime(QDate(2020, 6, 1), QTime(12, 0), Qt::UTC));
}

TEST(KovTextFunctions, DayTimes)
{
    // The second text is the current time. The day before gets the word for yesterday, the same
    // day shows the time alone, and other days, later ones included, show month and day without
    // the year.
    EXPECT_EQ(FormatDayTime("2013-05-06 23:10:00", "2013-05-07 08:00:00"), QString::fromUtf8("昨天 23:10"));
    EXPECT_EQ(FormatDayTime("2013-05-07 07:05:09", "2013-05-07 08:00:00"), "07:05");
    EXPECT_EQ(FormatDayTime("2013-05-08 07:05:09", "2013-05-07 08:00:00"), "05-08 07:05");
    EXPECT_EQ(FormatDayTime("2012-05-01 07:05:09", "2013-05-07 08:00:00"), "05-01 07:05");
    EXPECT_EQ(FormatDayTime("bad", "2013-05-07 08:00:00"), "");
}

TEST(KovTextFunctions, JsonStringsInLocalCodePage)
{
    Json::Value root;
    ASSERT_TRUE(ParseJsonText(
        "{ // comment\n \"name\": \"张三\", \"list\": [\"李\", 5], \"n\": {\"x\": \"王\"} }", root));
    QTextCodec* gbk = QTextCodec::codecForName("GB18030");
    // Strings are converted from UTF-8 to GB18030 at each depth, in lists and nested objects too,
    // while numbers such as the 5 stay as they are.
    EXPECT_EQ(root["name"].asString(), gbk->fromUnicode(QString::fromUtf8("张三")).toStdString());
    EXPECT_EQ(root["list"][0].asString(), gbk->fromUnicode(QString::fromUtf8("李")).toStdString());
    EXPECT_EQ(root["list"][1].asInt(), 5);
    EXPECT_EQ(root["n"]["x"].asString(), gbk->fromUnicode(QString::fromUtf8("王")).toStdString());
    Json::Value broken;
    EXPECT_FALSE(ParseJsonText("{\"a\": ", broken));
}

TEST(KovTextFunctions, MapLinkCoordinates)
{
    QString first, second;
    SplitMapUrlCoordinates("http://map.example/?q=", "http://map.example/?q=39.9%2c116.3", first, second);
    EXPECT_EQ(first, "39.9");
    EXPECT_EQ(second, "116.3");
    // Without the %2c separator both outputs receive the whole text after the prefix.
    SplitMapUrlCoordinates("http://map.example/?q=", "http://map.example/?q=39.9", first, second);
    EXPECT_EQ(first, "39.9");
    EXPECT_EQ(second, "39.9");

    // ParseMapUrlCoordinates is given no prefix; it takes it from the mapurl entry of this shared
    // map.
    UrlConfigMap::GetInstance().Replace({{"mapurl", "http://maps.example.net/m?loc="}});
    ParseMapUrlCoordinates("http://maps.example.net/m?loc=31.23%2c121.47", first, second);
    EXPECT_EQ(first, "31.23");
    EXPECT_EQ(second, "121.47");
    // Empties the shared map so that the test address does not reach later cases.
    UrlConfigMap::GetInstance().Replace({});
}

}  // namespace
