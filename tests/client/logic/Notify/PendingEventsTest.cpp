// Received one-to-one events while the chat window is open or closed, the tray picture and its
// flashing, opening pending events (tray, message box, open-all, friend double-click) and the
// hand-over of held-back messages.
#include "tests/client/logic/Notify/NotifyTestSupport.h"

namespace {

using notifytest::NotifyFixture;
using notifytest::OneToOne;

// Tray picture expected when a friend has an empty face path. The file-invitation test reaches it
// by adding Ann with QString() as her face.
const QString kDefaultHead = QStringLiteral("../Resources/Skins_1/Background/Friend_DefaultHead_0.png");

// Adds nothing to the fixture and only gives these cases a suite of their own. gtest builds a new
// fixture object for each test, so the pending events, the held messages, the fakes' call records
// and the played sounds start afresh and no test depends on another.
class OneToOneTest : public NotifyFixture
{
};

// The held list drops its oldest message once it is full, while the sounds still follow the
// arrivals. The two numbers therefore differ at the end: 110 held, 111 sounds.
TEST_F(OneToOneTest, ClosedWindowHoldsAtMost110AndCountsThem)
{
    env.addFriend(QStringLiteral("200"), QStringLiteral("Ann"), QStringLiteral("faces/200.jpg"));
    // One message more than the list keeps. Ids "0" to "110" arrive, the last one pushes out "0",
    // and "1" to "110" remain, which the checks on first() and last() pin down.
    for (int i = 0; i < 111; ++i)
        events.onRecvIMMessage(OneToOne(QString::number(i), QStringLiteral("200")));
    const QList<CMessage> held = events.m_mapIMBlockedMsg.value(QStringLiteral("200"));
    ASSERT_EQ(held.size(), 110);
    EXPECT_EQ(held.first().m_strMsgID, QStringLiteral("1"));
    EXPECT_EQ(held.last().m_strMsgID, QStringLiteral("110"));
    // One event, one entry with the friend's name and face, its count the list's size.
    EXPECT_EQ(eventIds(), QStringList{QStringLiteral("0:200")});
    ASSERT_EQ(fake.box.entries.size(), 1);
    EXPECT_EQ(fake.box.entries.first().item.name, QStringLiteral("Ann"));
    EXPECT_EQ(fake.box.entries.first().item.iconPath, QStringLiteral("faces/200.jpg"));
    EXPECT_EQ(fake.box.entries.first().count, QStringLiteral("110"));
    // The tray shows the sender once, flashes, and the rows blink.
    EXPECT_EQ(fake.tray.pictures, QStringList{QStringLiteral("faces/200.jpg")});
    EXPECT_TRUE(events.flashTimer->isActive());
    // The interval is in milliseconds, so the tray changes twice a second.
    EXPECT_EQ(events.flashTimer->interval(), 500);
    EXPECT_TRUE(fake.friends.calls.contains(QStringLiteral("addSplashItem(200)")));
    EXPECT_TRUE(fake.recent.calls.contains(QStringLiteral("addFlickerItem(200)")));
    // One sound for each arrival, including the one that pushed out the oldest message. This needs
    // the quiet window disarmed in the fixture's constructor.
    EXPECT_EQ(friendSounds(), 111);
    EXPECT_TRUE(env.calls.contains(QStringLiteral("hermit(200)")));
}

// A picture comes twice, before and after its download: one held message (the downloaded copy in
// the arrival's place), one count, one blink, one sound; for a friend and for a group.
TEST_F(OneToOneTest, ADownloadedPictureReplacesItsArrivalAmongTheHeldMessages)
{
    env.addFriend(QStringLiteral("200"), QStringLiteral("Ann"), QStringLiteral("faces/200.jpg"));
    // Takes the message by value, so the caller's message stays as it was and both copies keep the
    // same id. They differ in m_bNewArrival and in the source file, which is empty until the
    // download is done.
    const auto picture = [](CMessage m, bool arrival) {
        m.m_multiMediaInfo.m_eType = MultiMedia_Image;
        m.m_bNewArrival = arrival;
        m.m_multiMediaInfo.m_strSrcFile = arrival ? QString() : QStringLiteral("Image/p.jpg");
        return m;
    };
    events.onRecvIMMessage(OneToOne(QStringLiteral("t1"), QStringLiteral("200")));
    events.onRecvIMMessage(picture(OneToOne(QStringLiteral("p"), QStringLiteral("200")), true));
    // t2 comes between the two copies of "p" on purpose. Replacing in place gives t1, p, t2 with
    // "p" at index 1, whereas removing and appending would give t1, t2, p.
    events.onRecvIMMessage(OneToOne(QStringLiteral("t2"), QStringLiteral("200")));
    events.onRecvIMMessage(picture(OneToOne(QStringLiteral("p"), QStringLiteral("200")), false));
    const QList<CMessage> held = events.m_mapIMBlockedMsg.value(QStringLiteral("200"));
    // Four calls leave three messages, and the entry's count, the blinks and the sounds below are
    // three as well. The downloaded copy adds to none of them.
    ASSERT_EQ(held.size(), 3);
    EXPECT_EQ(held.at(1).m_strMsgID, QStringLiteral("p"));
    EXPECT_EQ(held.at(1).m_multiMediaInfo.m_strSrcFile, QStringLiteral("Image/p.jpg"));
    EXPECT_EQ(fake.box.find(QStringLiteral("200"), 0)->count, QStringLiteral("3"));
    EXPECT_EQ(fake.recent.calls.count(QStringLiteral("addFlickerItem(200)")), 3);
    EXPECT_EQ(friendSounds(), 3);
    // A downloaded copy whose arrival is no longer held (its window took it) is a message of its own.
    events.m_mapIMBlockedMsg.remove(QStringLiteral("200"));
    // Only the held list was emptied; the pending event is still there. With no "p" left to
    // replace, the copy is appended and the list holds one message.
    events.onRecvIMMessage(picture(OneToOne(QStringLiteral("p"), QStringLiteral("200")), false));
    EXPECT_EQ(events.m_mapIMBlockedMsg.value(QStringLiteral("200")).size(), 1);

    // Built before g0 is sent but delivered after it, so the held order is g0, gp. The same object
    // is reused for the downloaded copy, which keeps the id "gp" that the replacement depends on.
    CMessage first = picture(notifytest::Group(QStringLiteral("gp"), QStringLiteral("g1"), 2), true);
    events.onReceiveFGroupMsg(notifytest::Group(QStringLiteral("g0"), QStringLiteral("g1"), 2));
    events.onReceiveFGroupMsg(first);
    events.onReceiveFGroupMsg(picture(first, false));
    const QList<CMessage> group = events.m_mapGroupBlockedMsg.value(QStringLiteral("g1"));
    ASSERT_EQ(group.size(), 2);
    EXPECT_EQ(group.last().m_multiMediaInfo.m_strSrcFile, QStringLiteral("Image/p.jpg"));
    // One blink for g0 and one for the arrival of gp. The downloaded copy adds none.
    EXPECT_EQ(fake.recent.calls.count(QStringLiteral("addFlickerItem(g1)")), 2);
}

TEST_F(OneToOneTest, StrangerGetsARowAndAFaceFromTheContactFolder)
{
    env.faces.insert(QStringLiteral("300"), QStringLiteral("ContactFace/300.png"));
    // Kind 6 is accepted as a one-to-one message like the default kind 1, whereas kinds 3 and 11
    // further down are ignored.
    CMessage m = OneToOne(QStringLiteral("a"), QStringLiteral("300@example.org"), QString(), 6);
    m.m_bNoticeFlag = true;
    events.onRecvIMMessage(m);
    EXPECT_TRUE(fake.friends.calls.contains(QStringLiteral("addStrangerItem(300@example.org)")));
    // The first test expects this call for an ordinary message from a friend; here, with
    // m_bNoticeFlag set and a stranger as sender, it must not happen.
    EXPECT_FALSE(env.calls.contains(QStringLiteral("hermit(300@example.org)")));
    EXPECT_EQ(fake.tray.shown, QStringLiteral("ContactFace/300.png"));
    ASSERT_EQ(fake.box.entries.size(), 1);
    EXPECT_EQ(fake.box.entries.first().item.id, QStringLiteral("300"));  // the bare id
    // Kinds that are no one-to-one message change nothing.
    events.onRecvIMMessage(OneToOne(QStringLiteral("b"), QStringLiteral("301"), QString(), 3));
    events.onRecvIMMessage(OneToOne(QStringLiteral("c"), QStringLiteral("301"), QString(), 11));
    // The one event is still that of "300". Had either message from "301" been accepted, there
    // would be two.
    EXPECT_EQ(events.m_msgBoxList.size(), 1);
}

TEST_F(OneToOneTest, OpenWindowTakesTheMessageAndSoundsOnlyWhenNotInFront)
{
    env.addFriend(QStringLiteral("200"), QStringLiteral("Ann"), QString());
    fakes::FakeChatWindow* chat = fake.friends.openChat(QStringLiteral("200"));
    struct Case
    {
        bool active;
        bool minimized;
        bool sounds;
    };
    // Being active is not enough to stay silent: an active but minimized window still alerts and
    // sounds, as an inactive one does. Only active and not minimized is quiet.
    for (const Case c : {Case{true, false, false}, Case{true, true, true}, Case{false, false, true}}) {
        // Both records are cleared for each case, so that first() is this case's message and the
        // sound count is 0 or 1 rather than a running total.
        chat->calls.clear();
        player.played.clear();
        chat->active = c.active;
        chat->minimized = c.minimized;
        events.onRecvIMMessage(OneToOne(QStringLiteral("m"), QStringLiteral("200")));
        EXPECT_EQ(chat->calls.first(), QStringLiteral("appendRecvMessage(m, Ann)"));
        EXPECT_EQ(chat->calls.contains(QStringLiteral("alert()")), c.sounds);
        EXPECT_EQ(friendSounds(), c.sounds ? 1 : 0);
    }
    // Checked once after all three cases: a message that goes to an open window leaves no event,
    // no tray picture and no flashing, even when it sounds.
    EXPECT_TRUE(events.m_msgBoxList.isEmpty());
    EXPECT_TRUE(fake.tray.pictures.isEmpty());
    EXPECT_FALSE(events.flashTimer->isActive());
}

// Messages of the own account come in through a slot of their own but share the event list and
// type 0 with friends' messages. They are told apart by the id, here env.ownId, which is "10000".
TEST_F(OneToOneTest, OwnAccountMessages)
{
    // The own-account window closed: held, tray shows the own-account picture, no blinking.
    const CMessage m = OneToOne(QStringLiteral("t1"), env.ownId);
    events.Slot_IToIMessage(m);
    EXPECT_EQ(eventIds(), QStringList{QStringLiteral("0:10000")});
    EXPECT_EQ(fake.tray.shown, QStringLiteral("../Resources/Skins_1/Icon/IToITelMsg.png"));
    ASSERT_EQ(fake.box.entries.size(), 1);
    EXPECT_EQ(fake.box.entries.first().item.name, env.mobile);
    // The whole record must be empty: the friend view gets no call of any kind for the own
    // account, neither a row nor a blink.
    EXPECT_TRUE(fake.friends.calls.isEmpty());
    // Opening it makes the own-account window with the held message.
    events.ShowNormal();
    // The window is opened with the account's id and the id of the held message, so t1 is passed
    // along with the opening and not lost with the event.
    EXPECT_TRUE(fake.window.calls.contains(QStringLiteral("openOwnAccountWindow(10000, t1)")));
    // With the window open the message goes there, with the mobile number as the name.
    fake.window.ownOpen = true;
    // An active window keeps the exact comparison below to one call; an additional alert() in the
    // record would make it fail.
    fake.window.own.active = true;
    events.Slot_IToIMessage(OneToOne(QStringLiteral("t2"), env.ownId));
    EXPECT_EQ(fake.window.own.calls, QStringList{QStringLiteral("appendRecvMessage(t2, 13800000000)")});
    // Opening took away the event of t1, and t2 went straight to the window without making a new
    // one.
    EXPECT_TRUE(events.m_msgBoxList.isEmpty());
}

// A file invitation makes a pending event, sets the tray picture and reaches the friend view, but
// it adds no message box entry and plays no sound. The event's m_strExtra tells the later opening
// what it stands for.
TEST_F(OneToOneTest, FileInvitationMarksTheEventWithoutAnEntry)
{
    // The empty face path is what makes the tray fall back to kDefaultHead below.
    env.addFriend(QStringLiteral("200"), QStringLiteral("Ann"), QString());
    MessageFileInvite invite;
    invite.m_strFrom = QStringLiteral("200");
    invite.m_strSessionId = QStringLiteral("s1");
    events.onRecvFileInvite(invite);
    ASSERT_EQ(events.m_msgBoxList.size(), 1);
    EXPECT_EQ(events.m_msgBoxList.first().m_strExtra, QStringLiteral("FileInvite"));
    EXPECT_TRUE(fake.box.entries.isEmpty());
    EXPECT_EQ(fake.tray.shown, kDefaultHead);
    EXPECT_TRUE(fake.friends.calls.contains(QStringLiteral("onRecvFileInvite(s1)")));
    EXPECT_TRUE(fake.friends.calls.contains(QStringLiteral("addFtSessiontoUserItem(s1, 200)")));
    EXPECT_TRUE(player.played.isEmpty());
    // A pending missed call keeps its meaning.
    events.m_msgBoxList.first().m_strExtra = QStringLiteral("fromIVoipLost");
    // The same sender's event is found again and its mark is left alone. Overwriting it with
    // "FileInvite" would lose the missed call, because the mark is what tells the two apart.
    events.onRecvFileInvite(invite);
    EXPECT_EQ(events.m_msgBoxList.first().m_strExtra, QStringLiteral("fromIVoipLost"));
    // Opening a file invitation without held messages shows the chat window.
    events.m_msgBoxList.first().m_strExtra = QStringLiteral("FileInvite");
    // Nothing is held for "200", so the window is brought up by the mark alone.
    events.ShowNormal();
    EXPECT_TRUE(fake.friends.calls.contains(QStringLiteral("currentCatDlgShow(200)")));
}

TEST_F(OneToOneTest, FriendOnlineToast)
{
    // The name carries markup characters on purpose. The toast text is rich text, so "A<b>&c" has
    // to arrive as "A&lt;b&gt;&amp;c"; unescaped, the <b> would be read as a tag and vanish from
    // the name.
    events.slot_friendOnlineNotify(QStringLiteral("s9"), QStringLiteral("200"), QStringLiteral("A<b>&c"),
                                   QStringLiteral("f.png"));
    ASSERT_EQ(fake.window.calls.size(), 1);
    EXPECT_EQ(fake.window.calls.first(),
              QStringLiteral("showOnlineToast(s9, 200, <a "
                             "style='color:#508ecd;'>A&lt;b&gt;&amp;c(200)</a><br>上线了, f.png)"));
    EXPECT_EQ(player.played, QStringList{QStringLiteral("../Resources/Audio/friendonline.wav")});
    // "UserFriendOnlineTip" 1: neither toast nor sound.
    env.ints.insert(QStringLiteral("UserFriendOnlineTip"), 1);
    events.slot_friendOnlineNotify(QStringLiteral("s9"), QStringLiteral("200"), QStringLiteral("A"),
                                   QString());
    // Still 1 from the first call, as is the sound count, so the second notice added nothing to
    // either record.
    EXPECT_EQ(fake.window.calls.size(), 1);
    EXPECT_EQ(player.played.size(), 1);
}

TEST_F(OneToOneTest, FeedButtonAndDownloadProgress)
{
    events.slot_RecvFeed(true);
    events.slot_RecvFeed(false);
    // With feeds switched off in the environment, the next slot_RecvFeed(true) must leave the
    // button alone.
    env.feeds = false;
    events.slot_RecvFeed(true);
    DownloadProgressData progress;
    events.onMultidiaMessageDownloading(progress);  // no file: dropped
    progress.m_strTransferId = QStringLiteral("f1");
    events.onMultidiaMessageDownloading(progress);
    // Comparing the whole list also proves the silent calls. Five calls were made and three are
    // recorded: the feed notice with feeds off and the progress without a transfer id left no
    // trace.
    EXPECT_EQ(fake.window.calls,
              (QStringList{
                  QStringLiteral("setFeedButtonPicture(:/MainWindow/Skins_1/Icon/Main_broadcast_hover.png)"),
                  QStringLiteral("setFeedButtonPicture(:/MainWindow/Skins_1/Icon/Main_broadcast.png)"),
                  QStringLiteral("updateDownloadProgress(f1)")}));
}

class TrayTest : public NotifyFixture
{
protected:
    // Leaves three pending events, newest first: 3, 2, 1. The tray shows c.jpg, the face of the
    // event in front, and the flash timer runs. The tests below count on this order.
    void threeEvents()
    {
        env.addFriend(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("a.jpg"));
        env.addFriend(QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("b.jpg"));
        env.addFriend(QStringLiteral("3"), QStringLiteral("C"), QStringLiteral("c.jpg"));
        for (const char* id : {"1", "2", "3"})
            events.onRecvIMMessage(OneToOne(QStringLiteral("m") + QLatin1String(id), QLatin1String(id)));
    }
};

TEST_F(TrayTest, DoubleClicksOpenNewestFirstThenShowTheWindow)
{
    threeEvents();
    EXPECT_EQ(eventIds(), (QStringList{QStringLiteral("0:3"), QStringLiteral("0:2"), QStringLiteral("0:1")}));
    // Opens the event in front and removes it together with its message box entry. The next event,
    // that of "2", moves up and gives the tray b.jpg.
    events.ShowNormal();
    EXPECT_EQ(fake.friends.calls.filter(QStringLiteral("openChatDlgByAccount")),
              QStringList{QStringLiteral("openChatDlgByAccount(3)")});
    EXPECT_FALSE(fake.window.calls.contains(QStringLiteral("showMainWindow()")));
    EXPECT_EQ(fake.tray.shown, QStringLiteral("b.jpg"));
    EXPECT_EQ(fake.box.find(QStringLiteral("3"), 0), nullptr);
    events.ShowNormal();
    events.ShowNormal();
    EXPECT_EQ(fake.friends.calls.filter(QStringLiteral("openChatDlgByAccount")).size(), 3);
    EXPECT_FALSE(events.flashTimer->isActive());
    // With the last event gone the tray returns to the presence picture instead of keeping the
    // last face.
    EXPECT_EQ(fake.tray.shown, QStringLiteral(":/Other/Skins_1/Icon/Logo.png"));
    // A fourth double-click: the main window shows and is activated; the tray follows presence.
    fake.window.presenceCode = 6;
    events.ShowNormal();
    // The exact list fixes the order, showing before activating, and proves that the first three
    // double-clicks did not touch the main window.
    EXPECT_EQ(fake.window.calls,
              (QStringList{QStringLiteral("showMainWindow()"), QStringLiteral("activateMainWindow()")}));
    EXPECT_EQ(fake.tray.shown, QStringLiteral(":/MainWindow/Skins_1/Icon/Main_RecentContact_5.png"));
}

TEST_F(TrayTest, FlashingAlternatesPictureAndBlank)
{
    threeEvents();
    // Each arrival may set a picture too, so the number is taken after the set-up and only the
    // change made by the flashing is measured.
    const int pictures = fake.tray.pictures.size();
    // The slot is called directly instead of waiting for the timer. The first step blanks the
    // tray, the second puts back c.jpg, the picture of the event in front.
    events.sl_trayScintillate();
    EXPECT_EQ(fake.tray.blanks, 1);
    events.sl_trayScintillate();
    EXPECT_EQ(fake.tray.shown, QStringLiteral("c.jpg"));
    EXPECT_EQ(fake.tray.pictures.size(), pictures + 1);
}

TEST_F(TrayTest, CancelStopsTheFlashingUntilTheNextEvent)
{
    threeEvents();
    events.CancleFlicerInTask();
    EXPECT_FALSE(events.flashTimer->isActive());
    EXPECT_EQ(fake.tray.shown, QStringLiteral(":/Other/Skins_1/Icon/Logo.png"));
    // While flashing is cancelled a double-click shows the main window instead of opening an
    // event, so all three events and their entries are kept.
    events.ShowNormal();
    EXPECT_TRUE(fake.window.calls.contains(QStringLiteral("showMainWindow()")));
    EXPECT_EQ(events.m_msgBoxList.size(), 3);
    EXPECT_EQ(fake.box.entries.size(), 3);
    env.addFriend(QStringLiteral("4"), QStringLiteral("D"), QStringLiteral("d.jpg"));
    // A new arrival clears m_bCancelFlicker and starts the timer again; otherwise one cancel would
    // silence the tray for later messages as well.
    events.onRecvIMMessage(OneToOne(QStringLiteral("m4"), QStringLiteral("4")));
    EXPECT_TRUE(events.flashTimer->isActive());
    EXPECT_FALSE(events.m_bCancelFlicker);
}

TEST_F(TrayTest, NothingMovesTheTrayBeforeTheFirstLogin)
{
    // A second object that never gets onLoginSucceeded(), unlike the fixture's own, which has
    // already logged in.
    PendingEvents fresh(&player);
    fakes::FakeViews views;
    fresh.setViews(views.views());
    fresh.UpdateTrayIcon();
    EXPECT_TRUE(views.tray.pictures.isEmpty());
}

TEST_F(TrayTest, OpenAllAndTheMessageBoxEntries)
{
    threeEvents();
    // Unlike the tray's double-click, opening all must work while flashing is cancelled.
    events.CancleFlicerInTask();
    events.OpenAllMsgBox(3);
    EXPECT_EQ(
        fake.friends.calls.filter(QStringLiteral("openChatDlgByAccount")),
        (QStringList{QStringLiteral("openChatDlgByAccount(3)"), QStringLiteral("openChatDlgByAccount(2)"),
                     QStringLiteral("openChatDlgByAccount(1)")}));
    EXPECT_TRUE(events.m_msgBoxList.isEmpty());
    // An entry whose event is gone opens nothing.
    events.slotOpenMessageBox(QStringLiteral("2"), 0);
    EXPECT_EQ(fake.friends.calls.filter(QStringLiteral("openChatDlgByAccount")).size(), 3);
}

TEST_F(TrayTest, MessageBoxOpensTheChosenEvent)
{
    threeEvents();
    events.slotOpenMessageBox(QStringLiteral("2"), 0);
    EXPECT_EQ(eventIds(), (QStringList{QStringLiteral("0:3"), QStringLiteral("0:1")}));
    EXPECT_TRUE(fake.friends.calls.contains(QStringLiteral("openChatDlgByAccount(2)")));
    EXPECT_TRUE(fake.recent.calls.contains(QStringLiteral("removeFlickerItem(2)")));
    // The tray follows the event in front. Taking "2" out of 3, 2, 1 leaves "3" in front, so c.jpg
    // stays.
    EXPECT_EQ(fake.tray.shown, QStringLiteral("c.jpg"));  // a later event: no refresh
}

TEST_F(TrayTest, FriendDoubleClickOnTheSecondEvent)
{
    threeEvents();
    // Joins the existing event of "2" without moving it to the front, so "2" is still second and
    // its held list is m2, m2b.
    events.onRecvIMMessage(OneToOne(QStringLiteral("m2b"), QStringLiteral("2")));
    // For an event that is not in front, the held messages are passed to the friend view one by
    // one in arrival order. The held list, the event and its entry then have to go, or the
    // messages would be delivered again later. nullptr means that no chat window is open.
    events.slot_onDoubleClickedFriendViewItem(QStringLiteral("2"), nullptr);
    EXPECT_EQ(eventIds(), (QStringList{QStringLiteral("0:3"), QStringLiteral("0:1")}));
    EXPECT_EQ(fake.friends.calls.filter(QStringLiteral("onRecvIMMessage")),
              (QStringList{QStringLiteral("onRecvIMMessage(m2)"), QStringLiteral("onRecvIMMessage(m2b)")}));
    EXPECT_EQ(fake.box.find(QStringLiteral("2"), 0), nullptr);
    EXPECT_FALSE(events.m_mapIMBlockedMsg.contains(QStringLiteral("2")));
    EXPECT_TRUE(fake.friends.calls.contains(QStringLiteral("currentCatDlgShow(2)")));
    // The first event is opened through the tray's way.
    events.slot_onDoubleClickedFriendViewItem(QStringLiteral("3"), nullptr);
    EXPECT_TRUE(fake.friends.calls.contains(QStringLiteral("openChatDlgByAccount(3)")));
    // Without an event an open chat window comes to the front.
    fakes::FakeChatWindow chat;
    events.slot_onDoubleClickedFriendViewItem(QStringLiteral("9"), &chat);
    EXPECT_EQ(chat.calls, QStringList{QStringLiteral("showNormalAndActivate()")});
}

TEST_F(TrayTest, HeldMessagesAreHandedOverInTimeOrderWithoutTheCallPlaceholder)
{
    // Message ids are random: the times decide the order, equal times keep arrival order.
    events.onRecvIMMessage(
        OneToOne(QStringLiteral("f"), QStringLiteral("2"), QStringLiteral("2026-01-01 10:00:02:000")));
    // Arrives second but is the earliest: f at second 2, a at second 1 and z at second 2 come out
    // as a, f, z. f and z are equal and keep their arrival order, so the sort has to be stable.
    events.onRecvIMMessage(
        OneToOne(QStringLiteral("a"), QStringLiteral("2"), QStringLiteral("2026-01-01 10:00:01:000")));
    events.onRecvIMMessage(
        OneToOne(QStringLiteral("z"), QStringLiteral("2"), QStringLiteral("2026-01-01 10:00:02:000")));
    CMessage placeholder;
    placeholder.m_strMsgID = QStringLiteral("p");
    placeholder.m_eType = MessageKind_CallNote;
    // Put straight into the map, past the receiving methods, to show that the hand-over itself
    // leaves it out. Its kind alone does not decide that: VoipTest gets a call note of the same
    // kind, with a body, handed over.
    events.m_mapIMBlockedMsg[QStringLiteral("2")].append(placeholder);
    QList<CMessage> handed;
    events.onGetIMBlockedMsg(QStringLiteral("2"), handed);
    QStringList ids;
    for (const CMessage& m : handed)
        ids << m.m_strMsgID;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("a"), QStringLiteral("f"), QStringLiteral("z")}));
    EXPECT_FALSE(events.m_mapIMBlockedMsg.contains(QStringLiteral("2")));
    // Nothing held: the list stays as it was.
    QList<CMessage> untouched{OneToOne(QStringLiteral("x"), QStringLiteral("2"))};
    // The first call removed the entry from the map, so a repeated call finds nothing and must not
    // clear the caller's list.
    events.onGetIMBlockedMsg(QStringLiteral("2"), untouched);
    EXPECT_EQ(untouched.size(), 1);
}

TEST_F(TrayTest, OpenWindowTakesTheHeldMessagesOfTheFirstEvent)
{
    env.addFriend(QStringLiteral("2"), QStringLiteral("B"), QString());
    events.onRecvIMMessage(OneToOne(QStringLiteral("h1"), QStringLiteral("2")));
    events.onRecvIMMessage(OneToOne(QStringLiteral("h2"), QStringLiteral("2")));
    // The window opens while h1 and h2 are still held and their event is pending. The next message
    // has to bring them along.
    fakes::FakeChatWindow* chat = fake.friends.openChat(QStringLiteral("2"));
    chat->active = true;
    events.onRecvIMMessage(OneToOne(QStringLiteral("n"), QStringLiteral("2")));
    // The held messages go in before the new one, which keeps the conversation in order.
    EXPECT_EQ(chat->received, (QStringList{QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("n")}));
    EXPECT_TRUE(events.m_msgBoxList.isEmpty());
    EXPECT_TRUE(fake.box.entries.isEmpty());
    // It was the only event, so removing it also ends the flashing.
    EXPECT_FALSE(events.flashTimer->isActive());
}

}  // namespace
