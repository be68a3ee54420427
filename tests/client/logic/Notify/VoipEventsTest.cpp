// Call events with the caller's chat window closed: the pending call, the missed call, taking up
// and rejecting, strangers, and the call note that replaces its placeholder.
#include "tests/client/logic/Notify/NotifyTestSupport.h"

namespace {

using notifytest::NotifyFixture;
using notifytest::OneToOne;

VoIPMessage Voip(const char* type, const QString& peer, int session)
{
    VoIPMessage v;
    v.m_strEventType = QLatin1String(type);
    v.m_strRemoteId = peer;
    v.m_sessionId = session;
    return v;
}

class VoipTest : public NotifyFixture
{
protected:
    VoipTest()
    {
        env.addFriend(QStringLiteral("200"), QStringLiteral("Ann"), QStringLiteral("a.jpg"));
        fake.friends.currentSession = 7;
    }
    QString extra() const { return events.m_msgBoxList.value(0).m_strExtra; }
};

TEST_F(VoipTest, RingingThenMissedCall)
{
    events.onRecvVoipEvent(Voip("alerting", QStringLiteral("200"), 7));
    EXPECT_TRUE(fake.friends.calls.contains(QStringLiteral("onRecvedVoipCall(200)")));
    EXPECT_EQ(eventIds(), QStringList{QStringLiteral("0:200")});
    EXPECT_EQ(extra(), QStringLiteral("fromIVoipInvite"));
    EXPECT_EQ(fake.box.find(QStringLiteral("200"), 0)->count, QStringLiteral("1"));
    EXPECT_EQ(fake.tray.shown, QStringLiteral("a.jpg"));
    EXPECT_TRUE(events.flashTimer->isActive());
    // A close of another session is not this call.
    events.onRecvVoipEvent(Voip("closing", QStringLiteral("200"), 8));
    EXPECT_EQ(extra(), QStringLiteral("fromIVoipInvite"));
    events.onRecvVoipEvent(Voip("closing", QStringLiteral("200"), 7));
    EXPECT_TRUE(fake.friends.calls.contains(QStringLiteral("onReceiveVoipGone(200)")));
    EXPECT_EQ(extra(), QStringLiteral("fromIVoipLost"));
    EXPECT_EQ(events.m_msgBoxList.size(), 1);
    // The call note takes the place of a placeholder; opening shows the missed-call note.
    CMessage note;
    note.m_strMsgID = QStringLiteral("note");
    note.m_eType = MessageKind_CallNote;
    note.m_strPeerUserID = QStringLiteral("200");
    note.m_strBody = QStringLiteral("未接来电");
    events.slot_AppendOneVoipMsg(note);
    QStringList ids;
    for (const CMessage& m : events.m_mapIMBlockedMsg.value(QStringLiteral("200")))
        ids << m.m_strMsgID;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("uuid-2"), QStringLiteral("note")}));
    events.ShowNormal();
    EXPECT_TRUE(fake.friends.calls.contains(QStringLiteral("onShowLostVoipMsg()")));
    QList<CMessage> handed;
    events.onGetIMBlockedMsg(QStringLiteral("200"), handed);
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed.first().m_strMsgID, QStringLiteral("note"));
}

TEST_F(VoipTest, OpeningTheRingingCallTakesItUp)
{
    events.onRecvVoipEvent(Voip("alerting", QStringLiteral("200"), 7));
    events.ShowNormal();
    EXPECT_TRUE(fake.friends.calls.contains(QStringLiteral("acceptVoipByMainWindow()")));
}

TEST_F(VoipTest, TakenUpOrRejectedInTheRingDialog)
{
    events.onRecvVoipEvent(Voip("alerting", QStringLiteral("200"), 7));
    events.slot_VoipAcceptedOrRecjetd(false, QStringLiteral("200"));
    EXPECT_EQ(extra(), QStringLiteral("fromIVoipLost"));
    events.slot_VoipAcceptedOrRecjetd(true, QStringLiteral("200"));
    EXPECT_TRUE(events.m_msgBoxList.isEmpty());
    EXPECT_EQ(fake.box.find(QStringLiteral("200"), 0), nullptr);
    EXPECT_FALSE(events.m_mapIMBlockedMsg.contains(QStringLiteral("200")));
    EXPECT_TRUE(fake.friends.calls.contains(QStringLiteral("removeSplashItem(200)")));
    EXPECT_FALSE(events.flashTimer->isActive());
}

TEST_F(VoipTest, CallFromAFriendWithAMessageEventUsesThatEvent)
{
    events.onRecvIMMessage(OneToOne(QStringLiteral("m"), QStringLiteral("200")));
    events.onRecvVoipEvent(Voip("alerting", QStringLiteral("200"), 7));
    EXPECT_EQ(events.m_msgBoxList.size(), 1);
    EXPECT_EQ(extra(), QStringLiteral("fromIVoipInvite"));
    EXPECT_EQ(fake.box.find(QStringLiteral("200"), 0)->count, QStringLiteral("2"));
}

TEST_F(VoipTest, StrangersOpenChatsAndOtherTypes)
{
    // A stranger: the ring dialog only.
    events.onRecvVoipEvent(Voip("alerting", QStringLiteral("999"), 7));
    EXPECT_TRUE(fake.friends.calls.contains(QStringLiteral("onRecvedVoipCall(999)")));
    EXPECT_TRUE(events.m_msgBoxList.isEmpty());
    EXPECT_TRUE(fake.box.entries.isEmpty());
    EXPECT_FALSE(events.m_mapIMBlockedMsg.contains(QStringLiteral("999")));
    EXPECT_FALSE(events.flashTimer->isActive());
    // The caller's chat window is open: its call panel handles the call.
    fake.friends.openChat(QStringLiteral("200"));
    events.onRecvVoipEvent(Voip("alerting", QStringLiteral("200"), 7));
    EXPECT_TRUE(events.m_msgBoxList.isEmpty());
    // Other event types change nothing.
    fake.friends.chats.clear();
    fake.friends.calls.clear();
    events.onRecvVoipEvent(Voip("connected", QStringLiteral("200"), 7));
    EXPECT_TRUE(fake.friends.calls.isEmpty());
    EXPECT_TRUE(events.m_msgBoxList.isEmpty());
}

// A friend who rings again and again while his chat is closed leaves at most as many notes as a
// held list keeps.
TEST_F(VoipTest, RingsAgainAndAgainKeepABoundedList)
{
    for (int i = 0; i < 3 * PendingEvents::kMaxHeldMessages; ++i)
        events.onRecvVoipEvent(Voip("alerting", QStringLiteral("200"), 7));
    EXPECT_EQ(events.m_mapIMBlockedMsg.value(QStringLiteral("200")).size(), PendingEvents::kMaxHeldMessages);
    EXPECT_EQ(events.m_msgBoxList.size(), 1);
}

}  // namespace
