// The message payload codecs: what the send-message writer puts into command 312 and how the
// incoming-message reader gets every kind of message back out (each child looked up from the start
// of the message, so the writer's own order loses nothing), the readers of the send result, the
// receipt, the notice, the group result and the VoIP event.
#include "client/api/MessageData.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Runs the request through its coder and returns the document text. A failed coder is reported
// without stopping the test, which goes on with whatever text was written.
std::string Written(const MessageSendMsgRequest& request)
{
    CXML document;
    EXPECT_TRUE(request.coder(&document));
    return document.GetDoc();
}

// Parses the text as a received document would be.
MessageRecvdMessage Read(const std::string& text)
{
    // EXPECT is used because the fatal ASSERT macros work only in functions that return void.
    // After a failed parse the caller still gets the message, in whatever state the parser left
    // it.
    CXML document(text.c_str());
    MessageRecvdMessage message;
    EXPECT_TRUE(message.parser(&document)) << text;
    return message;
}

// The smallest request the tests build on. Its body mixes accented and Chinese characters with
// markup characters, so each round trip also checks encoding and escaping.
MessageSendMsgRequest Chat(const QString& type = QStringLiteral("chat"))
{
    MessageSendMsgRequest r;
    r.m_strFrom = QStringLiteral("alice@mirel.test");
    r.m_strTo = QStringLiteral("bob@mirel.test");
    r.m_strType = type;
    r.m_strBody = QStringLiteral("héllo 你好 <&>");
    return r;
}

TEST(MessageSendMsgRequest, WritesTheEnvelopeAndTheMessageInOrder)
{
    MessageSendMsgRequest r = Chat();
    r.m_strReport = QStringLiteral("all");
    r.m_strImage = QStringLiteral("http://f.example/p.png");
    r.m_strSize = QStringLiteral("1234");
    r.m_strPerson = QStringLiteral("person");
    r.m_strNick = QStringLiteral("Ali");
    r.m_addresses = {{QStringLiteral("c@mirel.test"), QStringLiteral("Cee")}};
    CXML document(Written(r).c_str());
    document.ResetPos();
    ASSERT_TRUE(document.FindElem("im"));
    document.IntoElem();
    std::string order;
    // Steps through the siblings and collects their names. An element's text starts with "<", so
    // the name runs from index 1 to the first space, ">" or "/". For "<from>alice" the ">" is at
    // index 5, and substr(1, 4) gives "from".
    while (document.FindElem())
        order += document.GetSubDoc().substr(1, document.GetSubDoc().find_first_of(" >/") - 1) + ",";
    EXPECT_EQ(order, "from,to,report,message,");
    ASSERT_TRUE(document.FindByPath("/im/message"));
    EXPECT_EQ(document.GetAttrib("type"), "chat");
    // FindByPath stops on the message element itself, so its type is read first and the walk over
    // its children starts after stepping in.
    document.IntoElem();
    order.clear();
    while (document.FindElem())
        order += document.GetSubDoc().substr(1, document.GetSubDoc().find_first_of(" >/") - 1) + ",";
    // An html element is written along with the image, while the plain chat at the end of this
    // test has none. The person stands between the addresses and the media.
    EXPECT_EQ(order, "body,addresses,person,html,image,");
    ASSERT_TRUE(document.FindByPath("/im/message/addresses/address"));
    EXPECT_EQ(document.GetAttrib("type"), "to");
    EXPECT_EQ(document.GetAttrib("jid"), "c@mirel.test");
    EXPECT_EQ(document.GetAttrib("desc"), "Cee");
    ASSERT_TRUE(document.FindByPath("/im/message/person"));
    EXPECT_EQ(document.GetAttrib("nick"), "Ali");
    // m_strLogo was never set, and an unset card field leaves its attribute out instead of writing
    // an empty one.
    EXPECT_EQ(document.FindAttrib("logo"), 0);
    // No report element for an empty request; no location outside a location share.
    const std::string plain = Written(Chat());
    EXPECT_EQ(plain.find("<report"), std::string::npos);
    EXPECT_EQ(plain.find("<location"), std::string::npos);
    EXPECT_EQ(plain.find("<html"), std::string::npos);
}

// Each case goes through the writer and back through the reader. All fields are compared for every
// kind, including those the request left empty, so a value that lands in the wrong field shows up
// too.
TEST(MessageRecvdMessage, EveryKindComesBackFromTheWrittenMessage)
{
    struct Case
    {
        // Used just to label a failed check.
        const char* kind;
        MessageSendMsgRequest request;
    };
    Case text{"text", Chat()};
    // The location case needs its own message type as well as the three location fields; with type
    // "chat" the writer test above finds no location element.
    Case location{"location", Chat(QStringLiteral("im-locshare"))};
    location.request.m_strLocationDesc = QStringLiteral("广场");
    location.request.m_strLatitude = QStringLiteral("39.9");
    location.request.m_strLongitude = QStringLiteral("116.4");
    Case emoji{"emoji", Chat()};
    emoji.request.m_strEmojiAlt = QStringLiteral("[笑]");
    emoji.request.m_strEmojiTtid = QStringLiteral("e12");
    // Image, audio and video share m_strSize, and audio and video share m_strPlayTime, so each
    // case sets a single medium.
    Case image{"image", Chat()};
    image.request.m_strImage = QStringLiteral("http://f.example/p.png");
    image.request.m_strSize = QStringLiteral("1234");
    Case audio{"audio", Chat()};
    audio.request.m_strAudio = QStringLiteral("http://f.example/a.amr");
    audio.request.m_strSize = QStringLiteral("99");
    audio.request.m_strPlayTime = QStringLiteral("7");
    Case video{"video with card", Chat()};
    video.request.m_strVideo = QStringLiteral("http://f.example/v.3gp");
    video.request.m_strThumbnail = QStringLiteral("http://f.example/v.jpg");
    video.request.m_strSize = QStringLiteral("5000");
    video.request.m_strPlayTime = QStringLiteral("12");
    // The contact card travels next to a media element, which shows that the two do not displace
    // each other.
    video.request.m_strPerson = QStringLiteral("person");
    video.request.m_strNick = QStringLiteral("小明");
    video.request.m_strLogo = QStringLiteral("http://f.example/l.png");
    video.request.m_strSign = QStringLiteral("签名");

    for (const Case& c : {text, location, emoji, image, audio, video}) {
        const MessageSendMsgRequest& r = c.request;
        const MessageRecvdMessage m = Read(Written(r));
        EXPECT_EQ(m.m_strBody, r.m_strBody) << c.kind;
        EXPECT_EQ(m.m_strType, r.m_strType) << c.kind;
        EXPECT_EQ(m.m_strLocationDesc, r.m_strLocationDesc) << c.kind;
        EXPECT_EQ(m.m_strLatitude, r.m_strLatitude) << c.kind;
        EXPECT_EQ(m.m_strLongitude, r.m_strLongitude) << c.kind;
        EXPECT_EQ(m.m_strEmojiAlt, r.m_strEmojiAlt) << c.kind;
        EXPECT_EQ(m.m_strEmojiTtid, r.m_strEmojiTtid) << c.kind;
        EXPECT_EQ(m.m_strImage, r.m_strImage) << c.kind;
        EXPECT_EQ(m.m_strAudio, r.m_strAudio) << c.kind;
        EXPECT_EQ(m.m_strVideo, r.m_strVideo) << c.kind;
        EXPECT_EQ(m.m_strThumbnail, r.m_strThumbnail) << c.kind;
        EXPECT_EQ(m.m_strSize, r.m_strSize) << c.kind;
        EXPECT_EQ(m.m_strPlayTime, r.m_strPlayTime) << c.kind;
        EXPECT_EQ(m.m_strPerson, r.m_strPerson) << c.kind;
        EXPECT_EQ(m.m_strNick, r.m_strNick) << c.kind;
        EXPECT_EQ(m.m_strLogo, r.m_strLogo) << c.kind;
        EXPECT_EQ(m.m_strSign, r.m_strSign) << c.kind;
        // The requests carry no reason code, and -1 marks its absence. A reasoncode element that
        // is present but not a number gives 0 instead, as the next test shows.
        EXPECT_EQ(m.m_reasonCode, -1) << c.kind;
    }
}

TEST(MessageRecvdMessage, ReadsTheNotificationEnvelopeAndTheStanzaAttributes)
{
    // The video stands before the body here, so the reader cannot depend on the order in which the
    // writer puts them.
    const MessageRecvdMessage m = Read(
        "<im><from>alice@mirel.test/pc</from><id>m1</id><report>delivery</report>"
        "<message type=\"chat\" id=\"m1\" from=\"alice@mirel.test/pc\" to=\"bob@mirel.test\">"
        "<video src=\"v\" size=\"1\" playtime=\"2\" thumbnail=\"t\"/><body>hi</body>"
        "<delay xmlns=\"urn:xmpp:delay\" stamp=\"2026-12-17T08:01:02Z\"/><reasoncode>x7</reasoncode>"
        "<person nick=\"n\" mobile=\"139\" email=\"a@b.c\"/></message></im>");
    EXPECT_EQ(m.m_strMsgId, "m1");
    EXPECT_EQ(m.m_strFrom, "alice@mirel.test/pc");
    // The message element has a "to" attribute, but the envelope has no to element. The field
    // stays empty, so the attribute does not stand in for the element.
    EXPECT_TRUE(m.m_strTo.isEmpty());
    EXPECT_EQ(m.m_strReport, "delivery");
    EXPECT_EQ(m.m_strBody, "hi");
    EXPECT_EQ(m.m_strVideo, "v");
    // The T becomes a space and the Z is dropped: "T08:01:02Z" turns into " 08:01:02". The digits
    // stay the same, with no shift to local time.
    EXPECT_EQ(m.m_strDelayStamp, "2026-12-17 08:01:02");
    // "x7" has no leading digits and reads as 0, which differs from the -1 of a message without
    // the element.
    EXPECT_EQ(m.m_reasonCode, 0);
    EXPECT_EQ(m.m_strMobile, "139");
    EXPECT_EQ(m.m_strEmail, "a@b.c");
    EXPECT_EQ(m.m_strSign, "");

    // A bare message: no report; a stamp without T and Z passes as it stands.
    const MessageRecvdMessage bare = Read(
        "<message type=\"im-sys\"><body>b</body><delay stamp=\"20261217 080102\"/>"
        "<reasoncode>-12</reasoncode></message>");
    // The reader accepts a message element as the root, with no im envelope around it, and still
    // takes the type from its attribute.
    EXPECT_EQ(bare.m_strType, "im-sys");
    EXPECT_TRUE(bare.m_strReport.isEmpty());
    EXPECT_EQ(bare.m_strDelayStamp, "20261217 080102");
    // A sign in front of the digits is kept.
    EXPECT_EQ(bare.m_reasonCode, -12);

    // Parsing fails for a null document and for an envelope that holds no message element.
    MessageRecvdMessage none;
    EXPECT_FALSE(none.parser(static_cast<CXML*>(nullptr)));
    CXML empty("<im><from>a</from></im>");
    EXPECT_FALSE(none.parser(&empty));
}

TEST(MessagePayloadReaders, SendResultReceiptNoticeGroupAndVoip)
{
    CXML ack(
        "<im><from>bob@mirel.test</from><id>m1</id><error-code>0</error-code>"
        "<utc xmlns=\"urn:xmpp:time\">x</utc></im>");
    // One record takes both replies in turn, the acknowledgement and then the error. The error
    // code is kept as text, so success is the string "0" and not a number.
    MessageSendMessageResponse result;
    ASSERT_TRUE(result.parser(&ack));
    EXPECT_EQ(result.m_strFrom, "bob@mirel.test");
    EXPECT_TRUE(result.m_strTo.isEmpty());
    EXPECT_EQ(result.m_strId, "m1");
    EXPECT_EQ(result.m_strErrorCode, "0");
    CXML error(
        "<im><from>b</from><id>m2</id><error-code>503</error-code>"
        "<error-reason>service-unavailable</error-reason></im>");
    ASSERT_TRUE(result.parser(&error));
    EXPECT_EQ(result.m_strErrorCode, "503");
    EXPECT_EQ(result.m_strErrorReason, "service-unavailable");
    // A group root is refused here, although the group result further down is read from exactly
    // such a root.
    CXML wrongRoot("<group><id>1</id></group>");
    EXPECT_FALSE(result.parser(&wrongRoot));
    EXPECT_FALSE(result.parser(static_cast<CXML*>(nullptr)));

    // The delay element is an extra child that the receipt reader passes over without failing.
    CXML receipt("<im><from>bob@mirel.test</from><id>m1</id><report>read</report><delay stamp=\"s\"/></im>");
    MessageRecvReadReport report;
    ASSERT_TRUE(report.parser(&receipt));
    EXPECT_EQ(report.m_strFrom, "bob@mirel.test");
    EXPECT_EQ(report.m_strId, "m1");
    EXPECT_EQ(report.m_strReport, "read");

    // Three media elements compete for one set of fields. The audio has an empty src and is not
    // chosen, and the image is taken over the video, so the kind is MEDIA_PICTURE and src, alt and
    // size all come from the image.
    CXML notice(
        "<im><from>f</from><to>t</to><id>n1</id><message><request type=\"r\"/><body>b</body>"
        "<audio src=\"\"/><image src=\"p\" alt=\"图\" size=\"3\"/><video src=\"v\"/></message></im>");
    NoticeRecvdNotice n;
    ASSERT_TRUE(n.parser(&notice));
    EXPECT_EQ(n.m_strFrom, "f");
    EXPECT_EQ(n.m_strTo, "t");
    EXPECT_EQ(n.m_strMsgId, "n1");
    EXPECT_EQ(n.m_strBody, "b");
    EXPECT_EQ(n.m_strRequestType, "r");
    EXPECT_EQ(n.m_mediaKind, NoticeRecvdNotice::MEDIA_PICTURE);
    EXPECT_EQ(n.m_strSrc, "p");
    EXPECT_EQ(n.m_strAlt, QStringLiteral("图"));
    EXPECT_EQ(n.m_strSize, "3");

    CXML group("<group><from>g@group.mirel.test</from><id>g1</id><error-code>1003</error-code></group>");
    GroupMessageSendMessageResponse g;
    g.parser(&group);
    EXPECT_EQ(g.m_strFrom, "g@group.mirel.test");
    EXPECT_EQ(g.m_strId, "g1");
    EXPECT_EQ(g.m_strErrorCode, "1003");

    VoIPMessage voip;
    // Numeric fields start at -1, which stands for "not given"; the event below has no error code,
    // and m_errorCode still reads -1 after parsing.
    EXPECT_EQ(voip.m_sessionId, -1);
    // The numbers are read leniently: leading space and a plus sign are accepted, and reading
    // stops at the first character that is not a digit. " 42" gives 42 and "+3x" gives 3.
    CXML event(
        "<rcs-voip><event type=\"netquality\"><session-id> 42</session-id><remote-id>r@x</remote-id>"
        "<role>1</role><net-quality>+3x</net-quality></event></rcs-voip>");
    EXPECT_TRUE(voip.parser(&event));
    EXPECT_EQ(voip.m_strEventType, "netquality");
    EXPECT_EQ(voip.m_sessionId, 42);
    EXPECT_EQ(voip.m_strRemoteId, "r@x");
    EXPECT_EQ(voip.m_role, 1);
    EXPECT_EQ(voip.m_netQuality, 3);
    EXPECT_EQ(voip.m_errorCode, -1);
    // Puts the record back to its unset state, with empty text and -1 for numbers, so nothing of
    // the last event remains.
    voip.reset();
    EXPECT_TRUE(voip.m_strEventType.isEmpty());
    EXPECT_EQ(voip.m_netQuality, -1);
    // The root must be rcs-voip. An event under another root is refused, and so is a null
    // document.
    CXML other("<voip><event type=\"error\"/></voip>");
    EXPECT_FALSE(voip.parser(&other));
    EXPECT_FALSE(voip.parser(nullptr));
}

TEST(MessageCommandWriters, ReceiptAndAnswer)
{
    MessageSendReadReport report;
    report.m_strFrom = QStringLiteral("alice@mirel.test");
    report.m_strId = QStringLiteral("m1");
    report.m_strTo = QStringLiteral("bob@mirel.test");
    // With a value set, the report element carries it as text.
    report.m_strReport = QStringLiteral("read");
    CXML document;
    ASSERT_TRUE(report.coder(&document));
    std::string flat = document.GetDoc();
    // Takes out the line breaks in the written text so that it can be compared as one line.
    // remove_if moves the kept characters to the front and returns the new end; erase then cuts
    // off what is left behind it.
    flat.erase(std::remove_if(flat.begin(), flat.end(), [](char c) { return c == '\r' || c == '\n'; }),
               flat.end());
    EXPECT_EQ(
        flat,
        "<im><from>alice@mirel.test</from><id>m1</id><to>bob@mirel.test</to><report>read</report></im>");

    // The answer gets a recipient and an id, and the document must hold those two elements and
    // nothing else, with the recipient first. In the receipt above the id comes before the
    // recipient.
    MessageSendReadResponse answer;
    answer.m_strTo = QStringLiteral("bob@mirel.test");
    answer.m_strId = QStringLiteral("m9");
    CXML second;
    ASSERT_TRUE(answer.coder(&second));
    flat = second.GetDoc();
    flat.erase(std::remove_if(flat.begin(), flat.end(), [](char c) { return c == '\r' || c == '\n'; }),
               flat.end());
    EXPECT_EQ(flat, "<im><to>bob@mirel.test</to><id>m9</id></im>");
}

}  // namespace
