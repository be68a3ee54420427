// The presence commands' documents, the marks the callbacks add before posting, and the readers of
// the events' payloads.
#include "client/api/PresenceApi.h"
#include "client/api/PresenceData.h"
#include "client/api/XmppApi.h"

#include "ApiTestSupport.h"

#include <gtest/gtest.h>

using apitest::EventSink;
using apitest::FakeHost;
using apitest::OneLine;

TEST(PresenceApi, CommandDocuments)
{
    PSPresenceInfo own;
    own.m_iShow = PRESENCE_SHOW_AWAY;
    own.m_strStatus = QStringLiteral("");  // set but empty: written
    own.m_strNick = QString::fromUtf8("Ann \xE5\xAE\x89");
    own.m_strDeviceType = QStringLiteral("pc");
    PSPresenceInfo bare;
    bare.m_iShow = PRESENCE_SHOW_ONLINE;
    PSAddFriendRequest add;
    add.m_strFrom = QStringLiteral("a@x");
    add.m_strTo = QStringLiteral("b@x");
    add.m_strNick = QStringLiteral("Ann");
    add.m_strReason = QStringLiteral("hi <b>");
    PSAuthFriendRequest unset;
    unset.m_strFrom = QStringLiteral("a@x");
    unset.m_strTo = QStringLiteral("b@x");
    unset.m_strOccasion = QStringLiteral("not sent");
    PSAuthFriendRequest accept = unset;
    accept.m_agree = 1;
    PSAuthFriendRequest refuse = unset;
    refuse.m_agree = 0;
    PSDelFriendRequest del;
    del.m_strFrom = QStringLiteral("a@x");
    del.m_strTo = QStringLiteral("b@x");

    FakeHost host;
    host.Answer(201, "<ps><ret>0</ret></ps>");
    host.Answer(202, "<ps><ret>0</ret></ps>");
    host.Answer(203, "<ps><ret>0</ret></ps>");
    host.Answer(204, "<ps><ret>1104</ret></ps>");
    EXPECT_EQ(PS_PublishPresence(1, own), 0);
    EXPECT_EQ(PS_PublishPresence(2, bare), 0);
    EXPECT_EQ(PS_Unavailable(), 0);
    EXPECT_EQ(PS_AddFriend(3, add), 0);
    EXPECT_EQ(PS_AuthToFriend(4, unset), -1);  // the service refuses
    EXPECT_EQ(PS_AuthToFriend(5, accept), -1);
    EXPECT_EQ(PS_AuthToFriend(6, refuse), -1);
    EXPECT_EQ(PS_DelFriend(7, del), -1);  // no answer: no "ret"

    const struct
    {
        int id;
        const char* document;
    } expected[] = {
        {201,
         "<ps><presence><show>away</show><status/><person nick=\"Ann \xE5\xAE\x89\"/>"
         "<device type=\"pc\"><voip audio=\"true\"/></device></presence></ps>"},
        {201, "<ps><presence><show>online</show></presence></ps>"},  // no device: no voip either
        {202, "<ps/>"},
        {203,
         "<ps><from>a@x</from><to>b@x</to><presence><person nick=\"Ann\"/><reason>hi &lt;b&gt;</reason>"
         "</presence></ps>"},
        {204, "<ps><from>a@x</from><to>b@x</to><presence/></ps>"},
        {204, "<ps><from>a@x</from><to>b@x</to><presence type=\"subscribed\"/></ps>"},
        {204, "<ps><from>a@x</from><to>b@x</to><presence type=\"unsubscribed\"/></ps>"},
        {205, "<ps><from>a@x</from><to>b@x</to><presence/></ps>"},
    };
    ASSERT_EQ(host.commands.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < host.commands.size(); ++i) {
        EXPECT_EQ(host.commands[i].component, XMPP_PRESENCE_ID);
        EXPECT_EQ(host.commands[i].id, expected[i].id);
        EXPECT_EQ(OneLine(host.commands[i].input), expected[i].document) << i;
    }
}

TEST(PresenceApi, CallbacksMarkUnavailableAndAnsweredRequests)
{
    EventSink sink;
    CXML gone("<ps><from>b@x</from></ps>");
    PSCALLBACK::Unavailable_Ntf(XMPP_PRESENCE_ID, 4097, &gone);
    CXML goneWithPresence("<ps><from>c@x</from><presence><status>bye</status></presence></ps>");
    PSCALLBACK::Unavailable_Ntf(XMPP_PRESENCE_ID, 4097, &goneWithPresence);
    CXML accepted("<ps><from>d@x</from><presence><occasion>web</occasion></presence></ps>");
    PSCALLBACK::AuthRequest_Ntf(XMPP_PRESENCE_ID, 4100, &accepted);
    CXML refused("<ps><from>e@x</from></ps>");
    PSCALLBACK::AuthRequest_Ntf(XMPP_PRESENCE_ID, 4101, &refused);
    sink.Drain();
    ASSERT_EQ(sink.events.size(), 4u);

    std::vector<std::string> bodies;
    for (const apitest::SeenEvent& event : sink.events)
        bodies.push_back(OneLine(event.body.toStdString()));
    EXPECT_EQ(bodies[0], "<ps><from>b@x</from><presence type=\"unavailable\"/></ps>");
    // The attribute goes onto the presence that is there, not onto a second one.
    EXPECT_EQ(bodies[1],
              "<ps><from>c@x</from><presence type=\"unavailable\"><status>bye</status></presence></ps>");
    EXPECT_EQ(sink.events[2].msgId, 0x3009);
    EXPECT_EQ(sink.events[3].msgId, 0x3009);

    // An unavailable friend reads as a presence of show "offline".
    CXML first(sink.events[0].body.constData());
    PSFriendStatus status;
    status.parser(&first);
    EXPECT_EQ(status.m_strFrom, QStringLiteral("b@x"));
    EXPECT_EQ(status.m_iShow, PRESENCE_SHOW_OFFLINE);

    CXML third(sink.events[2].body.constData());
    PSAuthFriendRequest yes;
    yes.parser(&third);
    EXPECT_EQ(yes.m_agree, 1);
    EXPECT_EQ(yes.m_strOccasion, QStringLiteral("web"));
    CXML fourth(sink.events[3].body.constData());
    PSAuthFriendRequest no;
    no.parser(&fourth);
    EXPECT_EQ(no.m_agree, 0);
    EXPECT_EQ(no.m_strFrom, QStringLiteral("e@x"));
}

TEST(PresenceApi, EventReaders)
{
    CXML presence(
        "<ps><from>f@x</from><presence><show>dnd</show><status>st</status><priority>5</priority>"
        "<person nick=\"N\" logo=\"L\" sign=\"S\"/><device type=\"pc\" audio=\"1\" video=\"0\"/>"
        "</presence></ps>");
    PSFriendStatus status;
    EXPECT_TRUE(status.parser(&presence));
    EXPECT_EQ(status.m_iShow, PRESENCE_SHOW_DND);
    EXPECT_EQ(status.m_strStatus, QStringLiteral("st"));
    EXPECT_EQ(status.m_strPriority, QStringLiteral("5"));
    EXPECT_EQ(status.m_strNick + status.m_strLogo + status.m_strSign, QStringLiteral("NLS"));
    EXPECT_EQ(status.m_strDeviceType + status.m_strDeviceAudio + status.m_strDeviceVideo,
              QStringLiteral("pc10"));

    CXML request(
        "<ps><from>g@x</from><to>me@x</to><presence><person nick=\"G\" logo=\"l\"/><reason>r</reason>"
        "</presence></ps>");
    PSAddFriendRequest add;
    EXPECT_TRUE(add.parser(&request));
    EXPECT_EQ(add.m_strFrom + add.m_strTo + add.m_strNick + add.m_strLogo + add.m_strReason,
              QStringLiteral("g@xme@xGlr"));

    struct Case
    {
        const char* document;
        int code;
        const char* reason;
    } results[] = {
        {"<ps><from>a</from><error-code>408</error-code><error-reason>late</error-reason></ps>", 408, "late"},
        {"<ps><from>a</from></ps>", 0, ""}};
    for (const Case& c : results) {
        CXML document(c.document);
        PSOperateResult result;
        EXPECT_TRUE(result.parser(&document));
        EXPECT_EQ(result.m_strFrom, QStringLiteral("a"));
        EXPECT_EQ(result.m_iErrorCode, c.code);
        EXPECT_EQ(result.m_strErrorReason, QString::fromUtf8(c.reason));
    }

    CXML other("<ps type=\"maybe\"><from>a</from></ps>");
    PSAuthFriendRequest unknown;
    unknown.parser(&other);
    EXPECT_EQ(unknown.m_agree, -1);

    CXML removed("<ps><from>h@x</from><to>me@x</to></ps>");
    PSDelFriendRequest del;
    EXPECT_TRUE(del.parser(&removed));
    EXPECT_EQ(del.m_strFrom + del.m_strTo, QStringLiteral("h@xme@x"));
}
