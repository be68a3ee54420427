// The presence codec: show words and codes, the writer (null members left out, empty ones kept)
// and the reader (each path looked up from the root).
#include "client/api/PresenceData.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

std::string Flat(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

std::string Written(const PresenceInfo& info)
{
    return Flat(PresenceInfoToXml(info)->GetDoc());
}

std::unique_ptr<PresenceInfo> Read(const char* text)
{
    CXML document(text);
    return PresenceInfoFromXml(&document);
}

TEST(PresenceShow, WordsAndCodes)
{
    const char* words[] = {"away",      "chat",   "dnd",     "busy",     "xa",
                           "invisible", "online", "offline", "hibernate"};
    for (int code = 1; code <= 9; ++code) {
        EXPECT_EQ(PresenceShowToString(code), words[code - 1]);
        EXPECT_EQ(PresenceShowFromString(words[code - 1]), code);
    }
    EXPECT_EQ(PresenceShowToString(10), "SMS_online");
    EXPECT_EQ(PresenceShowFromString("SMS_online"), 0);
    for (int code : {0, 11, -1})
        EXPECT_TRUE(PresenceShowToString(code).isEmpty()) << code;
    EXPECT_EQ(PresenceShowFromString(""), 0);
    EXPECT_EQ(PresenceShowFromString("Online"), 0);
}

TEST(PresenceInfoToXml, WritesWhatIsNotNull)
{
    PresenceInfo none;
    EXPECT_EQ(Written(none), "<ps><presence/></ps>");
    none.m_subscriptionType = 0;
    EXPECT_EQ(Written(none), "<ps><presence type=\"unsubscribed\"/></ps>");
    none.m_subscriptionType = 1;
    EXPECT_EQ(Written(none), "<ps><presence type=\"subscribed\"/></ps>");

    PresenceInfo full;
    full.m_strFrom = "a@x";
    full.m_strTo = "b@x";
    full.m_strShow = "away";
    full.m_strStatus = QStringLiteral("在开会");
    full.m_strPriority = "5";
    full.m_strNick = QStringLiteral("小明");
    full.m_strLogo = "l";
    full.m_strSign = "s";
    full.m_strReason = QStringLiteral("加我");
    full.m_strDeviceType = "pc";
    full.m_strDeviceAudio = "true";
    full.m_strDeviceVideo = "false";
    full.m_strVoipAudio = "true";
    EXPECT_EQ(
        Written(full),
        "<ps><from>a@x</from><to>b@x</to><presence><show>away</show><status>在开会</status>"
        "<priority>5</priority><person nick=\"小明\" logo=\"l\" sign=\"s\"/><reason>加我</reason>"
        "<device type=\"pc\" audio=\"true\" video=\"false\"><voip audio=\"true\"/></device></presence></ps>");

    // Empty (not null) members are written empty; a VoIP value without any device value is not.
    PresenceInfo empty;
    empty.m_strShow = QLatin1String("");
    empty.m_strSign = QLatin1String("");
    empty.m_strVoipAudio = "true";
    EXPECT_EQ(Written(empty), "<ps><presence><show/><person sign=\"\"/></presence></ps>");
}

TEST(PresenceInfoFromXml, ReadsEachPathFromTheRoot)
{
    auto info = Read(
        "<ps><from>a@x/pc</from><presence><device type=\"pc\" audio=\"true\"/><status>忙</status>"
        "<show>dnd</show><priority>1</priority><reason>r</reason>"
        "<person nick=\"n\" logo=\"l\" sign=\"s\"/></presence></ps>");
    EXPECT_EQ(info->m_strFrom, "a@x/pc");
    EXPECT_TRUE(info->m_strTo.isNull());
    EXPECT_EQ(info->m_strShow, "dnd");
    EXPECT_EQ(info->m_strStatus, QStringLiteral("忙"));
    EXPECT_EQ(info->m_strPriority, "1");
    EXPECT_EQ(info->m_strReason, "r");
    EXPECT_EQ(info->m_strNick + info->m_strLogo + info->m_strSign, "nls");
    EXPECT_EQ(info->m_strDeviceType, "pc");
    EXPECT_EQ(info->m_strDeviceAudio, "true");
    EXPECT_FALSE(info->m_strDeviceVideo.isNull());
    EXPECT_TRUE(info->m_strDeviceVideo.isEmpty());
    EXPECT_EQ(info->m_subscriptionType, -1);
    EXPECT_TRUE(info->m_strVoipAudio.isNull());

    EXPECT_EQ(Read("<ps><presence type=\"unavailable\"/></ps>")->m_strShow, "offline");
    EXPECT_EQ(Read("<ps><presence type=\"unavailable\"><show>away</show></presence></ps>")->m_strShow,
              "away");
    // A card without "sign" empties the signature read from the presence's own "sign".
    auto card = Read("<ps><presence><sign>old</sign><person nick=\"n\"/></presence></ps>");
    EXPECT_FALSE(card->m_strSign.isNull());
    EXPECT_TRUE(card->m_strSign.isEmpty());
    EXPECT_EQ(Read("<ps><presence><sign>own</sign></presence></ps>")->m_strSign, "own");

    auto nothing = Read("<other/>");
    EXPECT_TRUE(nothing->m_strFrom.isNull());
    EXPECT_TRUE(nothing->m_strShow.isNull());
    EXPECT_TRUE(PresenceInfoFromXml(nullptr)->m_strFrom.isNull());
}

TEST(PresenceInfoFromXml, CutsAPeersLongTextsWithoutSplittingACharacter)
{
    const std::string huge(1 << 20, 'w');
    // 255 letters and then a character outside the basic plane: the cut keeps the 255 letters.
    const std::string wide = std::string(255, 'a') + "\xF0\x9F\x98\x80" + "tail";
    const auto info = Read(("<ps><presence><status>" + huge + "</status><person nick=\"" + wide +
                            "\" sign=\"" + huge + "\"/></presence></ps>")
                               .c_str());
    EXPECT_EQ(info->m_strStatus, QString(256, 'w'));
    EXPECT_EQ(info->m_strSign, QString(256, 'w'));
    EXPECT_EQ(info->m_strNick, QString(255, 'a'));
    // Short texts and absent ones are as they came.
    const auto plain = Read("<ps><presence><person nick=\"Bob\"/></presence></ps>");
    EXPECT_EQ(plain->m_strNick, "Bob");
    EXPECT_TRUE(plain->m_strSign.isEmpty());
}

}  // namespace
