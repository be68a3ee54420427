// Group messages under the receive policies, group notices, invitations and join requests,
// dissolved groups and removals, and friend requests, answers and deletions.
#include "tests/client/logic/Notify/NotifyTestSupport.h"

#include <algorithm>

namespace {

using notifytest::Group;
using notifytest::NotifyFixture;
using notifytest::OneToOne;

// Feeds group messages, notices, invitations, join requests and friend answers into the
// pending-event model and checks what reaches the fakes. A test calls a handler on `events` and
// then compares the waiting events, the held messages and the calls the fake views recorded as
// text such as `removeOneFlicker(bar)`. An event is written as type and id, so `1:g1` is a waiting
// group message of g1, and the newest normally stands first. Settings, groups and stored messages
// come from `env`, and sounds are counted from `player`. These fakes keep their records through a
// test, so a later check also sees earlier calls unless the record is cleared in between.
const QString kNotice = QStringLiteral(":/MainWindow/Skins_1/Icon/system_notice01.png");

class GroupTest : public NotifyFixture
{
protected:
    // Registers one ordinary group and one chat bar before each test, because the handlers treat
    // the two kinds differently. Other ids such as g2 or g5 stay unregistered unless a test adds
    // them.
    GroupTest()
    {
        env.addGroup(QStringLiteral("g1"), QStringLiteral("Team"), GroupType_Open,
                     QStringLiteral("logo/g1.png"));
        env.addGroup(QStringLiteral("bar"), QStringLiteral("Bar"), GroupType_ChatBar,
                     QStringLiteral("logo/bar.png"));
    }
    // The affiliation is the user's own standing in the group. It defaults to owner because a join
    // request to a plain member makes no event, so a test of that case has to pass
    // Affiliation_Member itself.
    CGroupDetail detail(const QString& id, int affiliation = Affiliation_Owner)
    {
        CGroupDetail d;
        d.m_strGroupID = id;
        d.m_nAffiliation = affiliation;
        return d;
    }
    // Gives the place of an event in the waiting list, 0 being the front, or -1 if it is not
    // there. The whole text must match, so type 9 with `g99&bob` is looked up as `9:g99&bob`.
    int findEventIndex(int type, const QString& id) const
    {
        return eventIds().indexOf(QStringLiteral("%1:%2").arg(type).arg(id));
    }
    // Sets just the user id, which is enough because events about a member are keyed by group id,
    // an ampersand and user id, as in `g1&u1`.
    CGroupMemberDetail member(const QString& id)
    {
        CGroupMemberDetail m;
        m.m_strUserID = id;
        return m;
    }
};

TEST_F(GroupTest, PoliciesWithTheChatWindowClosed)
{
    // One row per policy and kind of message, with what a message to a closed chat window should
    // cause. Event and entry are separate columns because a picture under policy 1 makes a waiting
    // event but no row in the message box.
    struct Case
    {
        int policy;
        int media;
        bool event;
        bool entry;
        // The group's list is told to show the message at once, without the user opening anything.
        bool opens;
        // The unread number is set in both the group list and the recent list. Policy 4 does this
        // for text without making an event or a sound.
        bool counted;
        int sounds;
    };
    const Case cases[] = {
        {1, 0, true, false, true, false, 1},   // opens at once (ShowNormal of the new event)
        {1, 1, true, false, false, false, 0},  // a picture waits silently
        {2, 0, true, true, false, false, 1},
        {-1, 0, true, true, false, false, 1},  // no policy copied: announced
        {3, 0, false, false, false, false, 0},
        {4, 0, false, false, false, true, 0},
        {4, 2, false, false, false, false, 0},  // voice clips are not counted
        {5, 0, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        // Views and model are new for each row, so an event or call of one policy can't satisfy
        // the check of the next. `env` and `player` are shared by all rows, which is why the
        // played sounds are cleared below.
        fakes::FakeViews views;
        PendingEvents model(&player);
        model.setViews(views.views());
        model.onLoginSucceeded();
        // Disarmed after the login call, so that nothing the login sets can affect the sound
        // counts. With the window armed, the first sound would start a quiet time.
        model.sound.m_bQuietWindowArmed = false;
        player.played.clear();
        model.onReceiveFGroupMsg(Group(QStringLiteral("m"), QStringLiteral("g1"), c.policy, 3, c.media));
        const QString label = QStringLiteral("policy %1 media %2").arg(c.policy).arg(c.media);
        // Policy 1 opens the event it just made, so only the held list remains.
        EXPECT_EQ(!model.m_msgBoxList.isEmpty() || c.opens, c.event) << label.toStdString();
        EXPECT_EQ(views.box.find(QStringLiteral("g1"), 1) != nullptr, c.entry) << label.toStdString();
        EXPECT_EQ(views.fixedGroups.calls.contains(QStringLiteral("onShowReceivedGroupMsg(g1)")), c.opens)
            << label.toStdString();
        EXPECT_EQ(views.fixedGroups.calls.contains(QStringLiteral("setGroupUnreadCount(g1)")), c.counted)
            << label.toStdString();
        EXPECT_EQ(views.recent.calls.contains(QStringLiteral("setTmpOrGroupUnreadCount(g1)")), c.counted)
            << label.toStdString();
        EXPECT_EQ(groupSounds(), c.sounds) << label.toStdString();
        // A row in the message box goes together with three other signals: the group's logo in the
        // tray, a flickering row in the group list and the running flash timer.
        if (c.entry) {
            EXPECT_EQ(views.tray.shown, QStringLiteral("logo/g1.png"));
            EXPECT_TRUE(views.fixedGroups.calls.contains(QStringLiteral("appendOneFlicker(g1)")));
            EXPECT_TRUE(model.flashTimer->isActive());
        }
    }
}

TEST_F(GroupTest, OpenChatWindowSoundsOnlyWhenNotInFront)
{
    // With a chat window open the messages go straight into it, so the waiting list is still empty
    // at the end of this test, after four messages.
    fakes::FakeGroupChatWindow* chat = fake.fixedGroups.openChat(QStringLiteral("g1"));
    chat->active = true;
    events.onReceiveFGroupMsg(Group(QStringLiteral("a"), QStringLiteral("g1"), 2));
    EXPECT_EQ(chat->calls, QStringList{QStringLiteral("appendMessage(a)")});
    EXPECT_EQ(groupSounds(), 0);
    // `active` is still true here, so this shows that a minimized window counts as not in front
    // even when it is the active one. The user then gets both the window alert and the sound.
    chat->minimized = true;
    events.onReceiveFGroupMsg(Group(QStringLiteral("b"), QStringLiteral("g1"), 2));
    EXPECT_TRUE(chat->calls.contains(QStringLiteral("alert()")));
    EXPECT_EQ(groupSounds(), 1);
    // A notice never goes to the window through this way; stored policy 4 marks the group read.
    events.onReceiveFGroupMsg(Group(QStringLiteral("n"), QStringLiteral("g1"), 2, MessageKind_GroupNotice));
    EXPECT_FALSE(chat->calls.contains(QStringLiteral("appendMessage(n)")));
    // The stored policy is set to the same value as the one the message carries, so the two agree
    // when message c arrives.
    env.policies.insert(QStringLiteral("g1"), 4);
    events.onReceiveFGroupMsg(Group(QStringLiteral("c"), QStringLiteral("g1"), 4));
    EXPECT_TRUE(env.calls.contains(QStringLiteral("read(g1)")));
    EXPECT_TRUE(events.m_msgBoxList.isEmpty());
}

TEST_F(GroupTest, HeldListKeeps110AndNoNotice)
{
    // A notice only updates the group: it makes no event, no count and no blinking row.
    events.onReceiveFGroupMsg(Group(QStringLiteral("n1"), QStringLiteral("g1"), 2, MessageKind_GroupNotice));
    EXPECT_TRUE(events.m_msgBoxList.isEmpty());
    EXPECT_FALSE(events.m_mapGroupBlockedMsg.contains(QStringLiteral("g1")));
    EXPECT_FALSE(fake.recent.calls.contains(QStringLiteral("addFlickerItem(g1)")));
    // Sends ids 0 to 110, which is 111 messages for a limit of 110. Id 0 is dropped, so the held
    // list runs from 1 to 110.
    for (int i = 0; i < 111; ++i)
        events.onReceiveFGroupMsg(Group(QString::number(i), QStringLiteral("g1"), 2));
    QList<CMessage> held = events.m_mapGroupBlockedMsg.value(QStringLiteral("g1"));
    ASSERT_EQ(held.size(), 110);
    EXPECT_EQ(held.first().m_strMsgID, QStringLiteral("1"));  // the 111th dropped the oldest
    // Sent while the list is full: if a notice were held, it would become the last element and
    // push out message 1. The last id is still 110.
    events.onReceiveFGroupMsg(Group(QStringLiteral("n2"), QStringLiteral("g1"), 2, MessageKind_GroupNotice));
    held = events.m_mapGroupBlockedMsg.value(QStringLiteral("g1"));
    EXPECT_EQ(held.last().m_strMsgID, QStringLiteral("110"));
    // The 111 messages share one event and one row in the box. The row's count follows the held
    // list after the drop, so it reads 110 and not 111.
    EXPECT_EQ(eventIds(), QStringList{QStringLiteral("1:g1")});
    EXPECT_EQ(fake.box.find(QStringLiteral("g1"), 1)->count, QString::number(held.size()));
    // The hand-over adds the unread stored messages but not their notices, marking them read.
    CMessage stored = Group(QStringLiteral("s"), QStringLiteral("g1"), 2);
    CMessage storedNotice = Group(QStringLiteral("sn"), QStringLiteral("g1"), 2, MessageKind_GroupNotice);
    env.unread.insert(QStringLiteral("g1"), {stored, storedNotice});
    QList<CMessage> handed;
    // Fills the list passed by reference and gives up the model's own copy. The 110 held messages
    // plus one stored message make 111, as the stored notice is left out.
    events.onGetGroupBlockedMsg(QStringLiteral("g1"), handed);
    EXPECT_EQ(handed.size(), 111);
    for (const CMessage& m : handed)
        EXPECT_NE(m.m_eType, MessageKind_GroupNotice);
    EXPECT_TRUE(env.calls.contains(QStringLiteral("read(g1)")));
    EXPECT_FALSE(events.m_mapGroupBlockedMsg.contains(QStringLiteral("g1")));
}

TEST_F(GroupTest, ChatBarsUseTheirOwnList)
{
    events.onReceiveFGroupMsg(Group(QStringLiteral("a"), QStringLiteral("bar"), 2));
    EXPECT_TRUE(fake.tempGroups.calls.contains(QStringLiteral("appendOneFlicker(bar)")));
    // Opens the newest event, here the one of the chat bar. The flicker must end with it, and the
    // list of ordinary groups must not have been called at any point.
    events.ShowNormal();
    EXPECT_TRUE(fake.tempGroups.calls.contains(QStringLiteral("onShowReceivedGroupMsg(bar)")));
    EXPECT_TRUE(fake.tempGroups.calls.contains(QStringLiteral("removeOneFlicker(bar)")));
    EXPECT_TRUE(fake.fixedGroups.calls.isEmpty());
}

TEST_F(GroupTest, MessageBoxOpensHeldGroupMessagesThroughTheList)
{
    events.onReceiveFGroupMsg(Group(QStringLiteral("a"), QStringLiteral("g1"), 2));
    events.onReceiveFGroupMsg(Group(QStringLiteral("b"), QStringLiteral("g1"), 2));
    // The second argument is the event type, needed because one id can have events of several
    // types. Both held messages are replayed in arrival order, a before b, and the held list is
    // then gone.
    events.slotOpenMessageBox(QStringLiteral("g1"), 1);
    EXPECT_EQ(
        fake.fixedGroups.calls.filter(QStringLiteral("onReceiveFGroupMsg")),
        (QStringList{QStringLiteral("onReceiveFGroupMsg(a)"), QStringLiteral("onReceiveFGroupMsg(b)")}));
    EXPECT_TRUE(fake.fixedGroups.calls.contains(QStringLiteral("currentCatDlgShow(g1)")));
    EXPECT_FALSE(events.m_mapGroupBlockedMsg.contains(QStringLiteral("g1")));
}

TEST_F(GroupTest, PublicGroupIcons)
{
    // Public groups get a composed icon: the logo `logo/p1.png` of group p1 turns into
    // `logo/p1.png.p1.png`. Group p2 has the default head as its logo, and that path is used
    // unchanged in both box and tray.
    env.addGroup(QStringLiteral("p1"), QStringLiteral("Pub"), GroupType_Preassigned,
                 QStringLiteral("logo/p1.png"));
    env.addGroup(QStringLiteral("p2"), QStringLiteral("Pub2"), GroupType_PreassignedTree,
                 QStringLiteral("skin/PGroup_DefaultHead_0.png"));
    events.onReceiveFGroupMsg(Group(QStringLiteral("a"), QStringLiteral("p1"), 2));
    EXPECT_EQ(fake.box.find(QStringLiteral("p1"), 1)->item.iconPath, QStringLiteral("logo/p1.png.p1.png"));
    events.onReceiveFGroupMsg(Group(QStringLiteral("b"), QStringLiteral("p2"), 2));
    EXPECT_EQ(fake.box.find(QStringLiteral("p2"), 1)->item.iconPath,
              QStringLiteral("skin/PGroup_DefaultHead_0.png"));
    EXPECT_EQ(fake.tray.shown, QStringLiteral("skin/PGroup_DefaultHead_0.png"));
    // When composing gives no picture, the icon is the default head and not the group's own logo,
    // so p3 doesn't show `logo/p3.png`.
    env.composePublic = false;
    env.addGroup(QStringLiteral("p3"), QStringLiteral("Pub3"), GroupType_Preassigned,
                 QStringLiteral("logo/p3.png"));
    events.onReceiveFGroupMsg(Group(QStringLiteral("c"), QStringLiteral("p3"), 2));
    EXPECT_EQ(fake.box.find(QStringLiteral("p3"), 1)->item.iconPath,
              QStringLiteral("skin/PGroup_DefaultHead_0.png"));
}

TEST_F(GroupTest, NoticeIsCutFor100BytesOnlyForAnOpenWindow)
{
    // Chinese characters count as two bytes here, not the three they take in UTF-8. The text is 1
    // + 60 * 2 = 121 bytes long, and the leading letter puts the limit of 100 in the middle of a
    // character.
    const QString longNotice = QStringLiteral("a") + QString(60, QChar(0x4E2D));  // 1 + 120 bytes
    CMessage notice = Group(QStringLiteral("n"), QStringLiteral("g1"), 2, MessageKind_GroupNotice);
    notice.m_strBody = longNotice;
    // With no window open, the full text is stored as the group's bulletin.
    events.onReceiveFGroupNotice(notice);
    EXPECT_EQ(env.details.value(QStringLiteral("g1")).m_strBulletin, longNotice);
    fakes::FakeGroupChatWindow* chat = fake.fixedGroups.openChat(QStringLiteral("g1"));
    // The same notice again, now with a window open. The cut text is both shown and stored, so it
    // replaces the full bulletin saved by the first call. The window calls are compared in order:
    // mark the notice, show it, then bring the window up.
    events.onReceiveFGroupNotice(notice);
    // 100 bytes would split the 50th Chinese character: 99 bytes are kept.
    const QString cut = QStringLiteral("a") + QString(49, QChar(0x4E2D));
    EXPECT_EQ(chat->calls, (QStringList{QStringLiteral("setHasNotice(true)"),
                                        QStringLiteral("showGroupNotice(") + cut + ")",
                                        QStringLiteral("showNormalIfMinimizedAndActivate()")}));
    EXPECT_EQ(env.details.value(QStringLiteral("g1")).m_strBulletin, cut);
    EXPECT_TRUE(events.m_msgBoxList.isEmpty());
    EXPECT_TRUE(player.played.isEmpty());
    // Chat bars have no notices.
    CMessage barNotice = Group(QStringLiteral("n"), QStringLiteral("bar"), 2, MessageKind_GroupNotice);
    events.onReceiveFGroupNotice(barNotice);
    EXPECT_FALSE(env.calls.contains(QStringLiteral("save(bar)")));
}

TEST_F(GroupTest, JoinRequestsOfOneGroupWaitAndOpenTogether)
{
    // The messages of g2 and g3 surround the first request, so the list shows whether later
    // requests go to the front or join the first one of their group.
    events.onReceiveFGroupMsg(Group(QStringLiteral("a"), QStringLiteral("g2"), 2));
    events.onFGroupManagerReceiveAskedForEnter(detail(QStringLiteral("g1")), member(QStringLiteral("u1")),
                                               QStringLiteral("hi"));
    events.onReceiveFGroupMsg(Group(QStringLiteral("b"), QStringLiteral("g3"), 2));
    events.onFGroupManagerReceiveAskedForEnter(detail(QStringLiteral("g1")), member(QStringLiteral("u2")),
                                               QStringLiteral("me too"));
    // The same user asks again with another text. The repeat makes no event and doesn't replace
    // the first text, as the opening below still passes `me too`.
    events.onFGroupManagerReceiveAskedForEnter(detail(QStringLiteral("g1")), member(QStringLiteral("u2")),
                                               QStringLiteral("again"));
    events.onFGroupManagerReceiveAskedForEnter(detail(QStringLiteral("g1")), member(QStringLiteral("u3")),
                                               QStringLiteral("x"));
    // The later requests stand behind the first, in arrival order; the same request once.
    EXPECT_EQ(eventIds(),
              (QStringList{QStringLiteral("1:g3"), QStringLiteral("6:g1&u1"), QStringLiteral("1:g2"),
                           QStringLiteral("6:g1&u2"), QStringLiteral("6:g1&u3")}));
    // The numbers are those at arrival: u2 was the second request of the group and keeps 2 after
    // u3 has come in as the third.
    EXPECT_EQ(fake.box.find(QStringLiteral("g1&u2"), 6)->count, QStringLiteral("2"));
    EXPECT_EQ(fake.box.find(QStringLiteral("g1&u3"), 6)->item.text, QStringLiteral("3"));
    EXPECT_EQ(fake.box.find(QStringLiteral("g1&u1"), 6)->item.name, QStringLiteral("申请加入群通知"));
    // Three requests were accepted, but just the first one of the group sounds and puts the notice
    // picture in the tray. The others join it quietly.
    EXPECT_EQ(systemSounds(), 1);
    EXPECT_EQ(fake.tray.pictures.count(kNotice), 1);
    // Opening one opens all three, each with its own text, and all three leave list and box.
    events.slotOpenMessageBox(QStringLiteral("g1&u2"), 6);
    EXPECT_EQ(fake.groupTab.calls,
              (QStringList{QStringLiteral("onFGroupManagerReceiveAskedForEnter(g1, u2, me too)"),
                           QStringLiteral("onFGroupManagerReceiveAskedForEnter(g1, u1, hi)"),
                           QStringLiteral("onFGroupManagerReceiveAskedForEnter(g1, u3, x)")}));
    EXPECT_EQ(eventIds(), (QStringList{QStringLiteral("1:g3"), QStringLiteral("1:g2")}));
    EXPECT_EQ(fake.box.find(QStringLiteral("g1&u1"), 6), nullptr);
    EXPECT_EQ(fake.box.find(QStringLiteral("g1&u3"), 6), nullptr);
    // A plain member is not asked.
    events.onFGroupManagerReceiveAskedForEnter(detail(QStringLiteral("g4"), Affiliation_Member),
                                               member(QStringLiteral("u9")), QString());
    EXPECT_EQ(events.m_msgBoxList.size(), 2);
}

TEST_F(GroupTest, InvitationsAndRefusalsOpenInTheirLists)
{
    events.onReceiveFGroupAdmInviteEnterFGroup(detail(QStringLiteral("g1")), member(QStringLiteral("u1")),
                                               QStringLiteral("come"));
    events.onFGroupAdmReceiveRejectEnterFGroup(detail(QStringLiteral("g1")), member(QStringLiteral("u2")),
                                               QStringLiteral("no"));
    // A refusal by the group's owner is keyed by the group id alone, so the second identical call
    // finds `7:g5` waiting and adds neither an event nor a sound. That leaves three events and
    // three sounds from four calls.
    events.onFGroupManagerRejectAskedForEnter(detail(QStringLiteral("g5")), QStringLiteral("full"));
    events.onFGroupManagerRejectAskedForEnter(detail(QStringLiteral("g5")), QStringLiteral("full"));
    EXPECT_EQ(eventIds(),
              (QStringList{QStringLiteral("7:g5"), QStringLiteral("11:g1&u2"), QStringLiteral("9:g1&u1")}));
    EXPECT_EQ(fake.box.find(QStringLiteral("g5"), 7)->item.name, QStringLiteral("群主拒绝通知"));
    EXPECT_EQ(fake.box.find(QStringLiteral("g1&u1"), 9)->item.name, QStringLiteral("邀请加入群通知"));
    EXPECT_EQ(fake.box.find(QStringLiteral("g1&u2"), 11)->item.name, QStringLiteral("拒绝加入群通知"));
    EXPECT_EQ(systemSounds(), 3);
    // The owner's refusal goes to the group tab, the other two to the list of ordinary groups.
    // Events open from the front, so the later refusal of u2 comes before the invitation of u1.
    events.OpenAllMsgBox(3);
    EXPECT_EQ(fake.groupTab.calls,
              QStringList{QStringLiteral("onFGroupManagerRejectAskedForEnter(g5, full)")});
    EXPECT_EQ(fake.fixedGroups.calls,
              (QStringList{QStringLiteral("onFGroupAdmReceiveRejectEnterFGroup(g1, u2, no)"),
                           QStringLiteral("onReceiveFGroupAdmInviteEnterFGroup(g1, u1, come)")}));
}

// Without a tray invitations open at once, each in a modal box whose loop takes the next ones:
// the same invitation while its box shows is dropped, the others wait and open one after the other
// once it is answered, never one box over another, and one inviter keeps at most
// kMaxEventsPerPeer of them (the one showing counts) while another inviter still gets his.
TEST_F(GroupTest, InvitationsOpenedAtOnceShowOneBoxAtATimeAndAreBoundedPerInviter)
{
    // Receives an invitation and at once asks for it to be opened, using the key and type 9 that
    // the event was stored under. Called while a box is showing, the second step must leave the
    // new event waiting.
    const auto invite = [this](const QString& group, const QString& from) {
        events.onReceiveFGroupAdmInviteEnterFGroup(detail(group), member(from), QString());
        events.OpenAtOnce(group + QLatin1Char('&') + from, 9);
    };
    // `depth` counts the boxes being asked at this moment and `deepest` its highest value. A box
    // opened from inside another would raise `deepest` to 2.
    int depth = 0;
    int deepest = 0;
    bool flooded = false;
    // Stands in for the modal loop of the box: it runs while an invitation is being asked, and the
    // invitations it sends arrive before the first call has returned.
    fake.fixedGroups.whileAsking = [&] {
        deepest = std::max(deepest, ++depth);
        // Just the first box sends the flood. Without the flag, each box opened later would send
        // it again.
        if (!flooded) {
            flooded = true;
            for (int i = 0; i < 5; ++i)
                invite(QStringLiteral("g1"), QStringLiteral("bob"));
            for (int i = 2; i <= 1000; ++i)
                invite(QStringLiteral("g%1").arg(i), QStringLiteral("bob"));
            invite(QStringLiteral("g1"), QStringLiteral("carol"));
            // The invitation on show has left the list but still counts for bob, so he has one
            // fewer than the limit waiting. Carol's single invitation brings the total back to
            // exactly the limit.
            EXPECT_EQ(events.m_msgBoxList.size(), PendingEvents::kMaxEventsPerPeer);
        }
        --depth;
    };
    // By the time this returns, the waiting invitations have been opened too, one after another.
    // They come in arrival order: bob's from g1 up to the limit, then carol's.
    invite(QStringLiteral("g1"), QStringLiteral("bob"));
    EXPECT_EQ(deepest, 1);
    QStringList expected{QStringLiteral("onReceiveFGroupAdmInviteEnterFGroup(g1, bob, )")};
    for (int i = 2; i <= PendingEvents::kMaxEventsPerPeer; ++i)
        expected << QStringLiteral("onReceiveFGroupAdmInviteEnterFGroup(g%1, bob, )").arg(i);
    expected << QStringLiteral("onReceiveFGroupAdmInviteEnterFGroup(g1, carol, )");
    EXPECT_EQ(fake.fixedGroups.calls, expected);
    EXPECT_TRUE(events.m_msgBoxList.isEmpty());
    // Answered, the same invitation may come again.
    invite(QStringLiteral("g1"), QStringLiteral("bob"));
    // One more call proves that the key of an answered invitation is free again. The flood doesn't
    // repeat, since the flag is still set.
    EXPECT_EQ(fake.fixedGroups.calls.size(), expected.size() + 1);
}

// Waiting in the message box, too, one inviter's invitations are bounded; his requests to join
// count with them, another member's do not.
TEST_F(GroupTest, WaitingInvitationsAndRequestsAreBoundedPerMember)
{
    // Thirty different groups, so none is dropped as a repeat, and the number held is decided by
    // the limit alone. The earliest are kept and the later ones refused.
    for (int i = 1; i <= 30; ++i)
        events.onReceiveFGroupAdmInviteEnterFGroup(detail(QStringLiteral("g%1").arg(i)),
                                                   member(QStringLiteral("bob")), QString());
    EXPECT_EQ(events.m_msgBoxList.size(), PendingEvents::kMaxEventsPerPeer);
    events.onFGroupManagerReceiveAskedForEnter(detail(QStringLiteral("g1")), member(QStringLiteral("bob")),
                                               QString());
    EXPECT_EQ(events.m_msgBoxList.size(), PendingEvents::kMaxEventsPerPeer);
    events.onFGroupManagerReceiveAskedForEnter(detail(QStringLiteral("g1")), member(QStringLiteral("carol")),
                                               QString());
    EXPECT_EQ(events.m_msgBoxList.size(), PendingEvents::kMaxEventsPerPeer + 1);
    // One answered makes room for one more.
    events.slotOpenMessageBox(QStringLiteral("g1&bob"), 9);
    events.onReceiveFGroupAdmInviteEnterFGroup(detail(QStringLiteral("g99")), member(QStringLiteral("bob")),
                                               QString());
    EXPECT_EQ(findEventIndex(9, QStringLiteral("g99&bob")), 0);
}

TEST_F(GroupTest, DissolvedGroupReplacesItsWaitingMessages)
{
    events.onReceiveFGroupMsg(Group(QStringLiteral("a"), QStringLiteral("g1"), 2));
    // The name is changed to contain markup in a copy of the summary. The tip must show it
    // escaped, as `&lt;b&gt;`, or the name would be rendered as formatting.
    CGroupSummary summary = env.groups.value(QStringLiteral("g1"));
    summary.m_strGroupName = QStringLiteral("<b>Team</b>");
    events.onFGroupDeletedResult(summary, QStringLiteral("owner"), QStringLiteral("bye"));
    // The waiting message event gives way to a single event of type 8. The held messages and the
    // old row in the box go too, so nothing is left to open for a group that no longer exists.
    EXPECT_EQ(eventIds(), QStringList{QStringLiteral("8:g1")});
    EXPECT_FALSE(events.m_mapGroupBlockedMsg.contains(QStringLiteral("g1")));
    EXPECT_EQ(fake.box.find(QStringLiteral("g1"), 1), nullptr);
    EXPECT_EQ(fake.box.find(QStringLiteral("g1"), 8)->item.name, QStringLiteral("群解散通知"));
    EXPECT_EQ(fake.tray.shown, kNotice);
    // A second dissolve notice adds nothing.
    events.onFGroupDeletedResult(summary, QStringLiteral("owner"), QStringLiteral("bye"));
    EXPECT_EQ(events.m_msgBoxList.size(), 1);
    EXPECT_EQ(systemSounds(), 1);
    // Opened: a tip naming the group (as text) and its id, with the group link.
    events.ShowNormal();
    EXPECT_EQ(fake.window.calls,
              QStringList{QStringLiteral(
                  "showGroupTip(您加入的群<span style=\" "
                  "font-weight:600;\">&lt;b&gt;Team&lt;/b&gt;(g1)</span>已被群主解散！, 0, link)")});
    // A dissolved chat bar: its own wording, no link.
    fake.window.calls.clear();
    events.onFGroupDeletedResult(env.groups.value(QStringLiteral("bar")), QString(), QString());
    EXPECT_EQ(fake.box.find(QStringLiteral("bar"), 8)->item.name, QStringLiteral("聊吧解散通知"));
    events.ShowNormal();
    EXPECT_EQ(fake.window.calls,
              QStringList{QStringLiteral("showGroupTip(您加入的聊吧<span style=\" "
                                         "font-weight:600;\">Bar</span>已被吧主解散。, 0, nolink)")});
}

TEST_F(GroupTest, RemovalQuitAndOwnDissolve)
{
    // Removed from a group: its messages go, the removal notice comes.
    events.onReceiveFGroupMsg(Group(QStringLiteral("a"), QStringLiteral("g1"), 2));
    // The removal event has type 12 and replaces the waiting message. The repeated call further
    // down finds it waiting and adds nothing.
    events.onMyDragedOutFromGroup(QStringLiteral("g1"), QStringLiteral("owner"), QStringLiteral("r"));
    EXPECT_EQ(eventIds(), QStringList{QStringLiteral("12:g1")});
    EXPECT_EQ(fake.box.find(QStringLiteral("g1"), 12)->item.name, QStringLiteral("群移出通知"));
    events.onMyDragedOutFromGroup(QStringLiteral("g1"), QStringLiteral("owner"), QStringLiteral("r"));
    EXPECT_EQ(events.m_msgBoxList.size(), 1);
    events.ShowNormal();
    EXPECT_EQ(fake.window.calls,
              QStringList{QStringLiteral(
                  "showGroupTip(<a href=\"GID:g1\" "
                  "style=\"text-decoration:none\">Team(g1)</a>群主已将您移出该群。, 1, link)")});
    // Removed from a chat bar: its messages go, no notice.
    events.onReceiveFGroupMsg(Group(QStringLiteral("b"), QStringLiteral("bar"), 2));
    events.onMyDragedOutFromGroup(QStringLiteral("bar"), QString(), QString());
    EXPECT_TRUE(events.m_msgBoxList.isEmpty());
    EXPECT_FALSE(events.m_mapGroupBlockedMsg.contains(QStringLiteral("bar")));
    // A quit answer removes the waiting messages even when it failed; a failed dissolve does not.
    events.onReceiveFGroupMsg(Group(QStringLiteral("c"), QStringLiteral("g1"), 2));
    // The first argument is the error text. It is filled here, so the group still exists and its
    // message must stay. The later call with an empty text means success and clears the list.
    events.onFGroupDeleteResult(QStringLiteral("refused"), env.groups.value(QStringLiteral("g1")));
    EXPECT_EQ(events.m_msgBoxList.size(), 1);
    events.onFGroupQuitResult(env.groups.value(QStringLiteral("g1")), QStringLiteral("error"),
                              QStringLiteral("g1"));
    EXPECT_TRUE(events.m_msgBoxList.isEmpty());
    events.onReceiveFGroupMsg(Group(QStringLiteral("d"), QStringLiteral("g1"), 2));
    events.onFGroupDeleteResult(QString(), env.groups.value(QStringLiteral("g1")));
    EXPECT_TRUE(events.m_msgBoxList.isEmpty());
}

TEST_F(GroupTest, FriendRequestsAnswersAndDeletion)
{
    PSAddFriendRequest request;
    request.m_strFrom = QStringLiteral("200");
    events.onSucceedRevMyAddedBeFriendResult(request);
    // The same requester twice makes one event. With the answer from 300 that gives two events and
    // two sounds.
    events.onSucceedRevMyAddedBeFriendResult(request);
    AddConfirmResult answer;
    answer.m_strUserID = QStringLiteral("300");
    events.onSucceedAddfriendResult(answer);
    EXPECT_EQ(eventIds(), (QStringList{QStringLiteral("5:300"), QStringLiteral("4:200")}));
    EXPECT_EQ(fake.box.find(QStringLiteral("200"), 4)->item.name, QStringLiteral("加好友申请"));
    EXPECT_EQ(fake.box.find(QStringLiteral("300"), 5)->item.name, QStringLiteral("好友申请结果"));
    EXPECT_EQ(systemSounds(), 2);
    // Opens just the newest event, the answer from 300. The request of 200 stays waiting, and the
    // answer is removed from its map once it has been handed over.
    events.ShowNormal();
    EXPECT_EQ(fake.friends.calls.filter(QStringLiteral("onSucceed")),
              QStringList{QStringLiteral("onSucceedAddfriendResult(300)")});
    EXPECT_FALSE(events.m_mapAddFriendResult.contains(QStringLiteral("300")));
    // The requester also wrote: deleting the friend drops the request, the messages, their
    // entries and the flashing; the tray shows the logo.
    env.addFriend(QStringLiteral("200"), QStringLiteral("Ann"), QStringLiteral("a.jpg"));
    events.onRecvIMMessage(OneToOne(QStringLiteral("m"), QStringLiteral("200")));
    // The false flag reports a deletion that failed, so both the request and the message of 200
    // must survive it.
    events.onSucceedDeleteFriend(QStringLiteral("200"), false, QString());
    EXPECT_EQ(events.m_msgBoxList.size(), 2);
    PSDelFriendRequest deleted;
    deleted.m_strFrom = QStringLiteral("200");
    // Here the other side deleted the friendship, and this clears everything waiting from 200. As
    // nothing else is left, the flashing stops as well.
    events.onSucceedWasDeletedFromOther(deleted);
    EXPECT_TRUE(events.m_msgBoxList.isEmpty());
    EXPECT_TRUE(events.m_mapIMBlockedMsg.isEmpty());
    EXPECT_TRUE(events.m_mapAddFriendRequest.isEmpty());
    EXPECT_TRUE(fake.box.entries.isEmpty());
    EXPECT_FALSE(events.flashTimer->isActive());
    EXPECT_EQ(fake.tray.shown, QStringLiteral(":/Other/Skins_1/Icon/Logo.png"));
    EXPECT_TRUE(fake.friends.calls.contains(QStringLiteral("removeSplashItem(200)")));
}

TEST_F(GroupTest, DeletingOneOfSeveralWaitingFriendsShowsTheNextInTheTray)
{
    env.addFriend(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("a.jpg"));
    env.addFriend(QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("b.jpg"));
    events.onRecvIMMessage(OneToOne(QStringLiteral("m1"), QStringLiteral("1")));
    events.onRecvIMMessage(OneToOne(QStringLiteral("m2"), QStringLiteral("2")));
    // The deleted friend owns the newest event, whose picture the tray was showing. With friend 1
    // still waiting, the tray changes to his picture and the flashing goes on.
    events.onSucceedDeleteFriend(QStringLiteral("2"), true, QString());
    EXPECT_EQ(fake.tray.shown, QStringLiteral("a.jpg"));
    EXPECT_TRUE(events.flashTimer->isActive());
}

TEST_F(GroupTest, PresenceNotesComeBack)
{
    // The request is passed on to the friend list as one call and touches nothing else there.
    events.slotOpenFriendStatus();
    EXPECT_EQ(fake.friends.calls, QStringList{QStringLiteral("openFriendStatusNotify()")});
}

}  // namespace
