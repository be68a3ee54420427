// The main window as the program makes it: every manager signal of its connection table reaches
// the window, its pending events or its lists, and a message that arrives while no chat window is
// open is held, blinks the friend's row and the recent row and gets a message-box entry; the recent
// tab lists the stored sessions newest first with their last text as typed; the end of a group
// reaches the message box, and without a tray its tip opens once every list heard of it; a
// message from the own phone opens the own-account window and download progress reaches the
// progress registry.
#include "client/UI/Base/MsgListWidget/MediaProgressRegistry.h"
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Base/ScreenInfo.h"
#include "client/UI/Base/TipDlg.h"
#include "client/UI/Chat/ChatWindowServices.h"
#include "client/UI/Chat/FileTsWidget.h"
#include "client/UI/Chat/KovChatDlg.h"
#include "client/UI/ContactList/FriendsListWidget.h"
#include "client/UI/Dialog/FSendIToIDlg/FSendIToIDlg.h"
#include "client/UI/Friend/AddFriendDlg.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/UI/MainWindow/MainPanelLists.h"
#include "client/UI/MainWindow/MainWindowNotices.h"
#include "client/UI/MainWindow/NoticeListWidget.h"
#include "client/db/DBMessage.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Message/CMessage.h"
#include "client/logic/Message/ChatFileTransferManager.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Notify/PendingEvents.h"
#include "client/logic/Panel/PanelServices.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "tests/client/UI/MainWindow/FakeMainWindowServices.h"
#include "tests/client/db/DbTestSupport.h"
#include "tests/client/logic/Notify/NotifyTestSupport.h"
#include "tests/client/logic/fakes/FakeNoticeEnvironment.h"
#include "tests/client/logic/fakes/FakeSoundPlayer.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>

#include <functional>
#include <memory>

namespace {

using KOVXU::KovMainWindow;

class ConnectionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KOVXU::ScreenInfo::setProvider([] { return QRect(0, 0, 1280, 984); });
        window = std::make_unique<KovMainWindow>();
        window->notices()->events()->sound.setPlayer(&player);
    }
    void TearDown() override
    {
        window.reset();
        KOVXU::ScreenInfo::setProvider({});
    }

    mwtest::FakeServices services;
    mwtest::QuietLoginPage loginPage;
    fakes::FakeNoticeEnvironment env;
    fakes::FakeSoundPlayer player;
    std::unique_ptr<KovMainWindow> window;
};

// The group tab's own boxes about the group manager's answers are told, not shown, while it lives.
class QuietGroupBoxes : public KOVXU::GroupUiServices
{
public:
    QuietGroupBoxes() : m_program(&KOVXU::GroupUiServices::Get()) { KOVXU::GroupUiServices::Install(this); }
    ~QuietGroupBoxes() override { KOVXU::GroupUiServices::Install(m_program); }
    int ShowTip(QWidget*, const QString&, const QString&, int) override { return 1; }
    void ShowMessage(QWidget*, const QString&, const QString&, int) override {}

private:
    KOVXU::GroupUiServices* m_program;
};

struct Row
{
    const char* name;
    QObject* sender;
    QMetaMethod signal;
    QObject* receiver;
};

TEST_F(ConnectionsTest, EveryManagerSignalOfTheTableIsConnected)
{
    CMessageMgr* messages = CMessageMgr::GetInstance();
    MessageManager* files = MessageManager::GetInstance();
    CFriendMgr* friends = CFriendMgr::GetInstance();
    QObject* events = window->notices()->events();
    QObject* friendsTab = window->friendsListWidget;
    const Row rows[] = {
        {"received message", messages, QMetaMethod::fromSignal(&CMessageMgr::Signal_RecvMessage), events},
        {"own-account message", messages, QMetaMethod::fromSignal(&CMessageMgr::Signal_IToIMessage), events},
        {"group notice", messages, QMetaMethod::fromSignal(&CMessageMgr::Signal_GroupNoticeCome), events},
        {"call", messages, QMetaMethod::fromSignal(&CMessageMgr::Signal_VoipMessage), events},
        {"download progress", messages,
         QMetaMethod::fromSignal(
             qOverload<DownloadProgressData>(&CMessageMgr::Signal_MultiMediaMessageDownloadingEvent)),
         events},
        {"recommendation", messages, QMetaMethod::fromSignal(&CMessageMgr::signalRecomendcome), window.get()},
        {"file offer", files, QMetaMethod::fromSignal(&MessageManager::signalRecvFileTransInvite), events},
        {"file accepted", files, QMetaMethod::fromSignal(&MessageManager::signalRecvFileAccepted),
         friendsTab},
        {"file closed", files, QMetaMethod::fromSignal(&MessageManager::signalRecvCloseFileTrans),
         friendsTab},
        {"file state", files, QMetaMethod::fromSignal(&MessageManager::signalRecvFileState), friendsTab},
        {"friend request", friends, QMetaMethod::fromSignal(&CFriendMgr::signalAddFriendRst), events},
        {"friend confirmed", friends, QMetaMethod::fromSignal(&CFriendMgr::signalConfirmRequest), events},
        {"friend deleted", friends, QMetaMethod::fromSignal(&CFriendMgr::signalDeleteFriendRsp), events},
        {"deleted by friend", friends, QMetaMethod::fromSignal(&CFriendMgr::signalDeleteFriend), events},
        {"suggested friends", friends, QMetaMethod::fromSignal(&CFriendMgr::signalGetSuggestFriend),
         window->maybeFriendsWidget},
        {"address book", friends, QMetaMethod::fromSignal(&CFriendMgr::signalAddrbookInfo),
         window->addressBookWidget},
        {"address book loading", friends, QMetaMethod::fromSignal(&CFriendMgr::signalEndLoading),
         window->addressBookWidget},
        {"first login", LoginManager::GetInstance(), QMetaMethod::fromSignal(&LoginManager::signalFirstLogin),
         window.get()},
        {"login result", LoginManager::GetInstance(), QMetaMethod::fromSignal(&LoginManager::SigLoginResult),
         window.get()},
        {"recent double click", window->recentRecordWidget,
         QMetaMethod::fromSignal(&KOVXU::RecentRecordListWidget::signal_onDoubleClickedRecentItem), events},
        {"friend double click", friendsTab,
         QMetaMethod::fromSignal(&KOVXU::FriendsListWidget::signal_onDoubleClickedFriendViewItem),
         window->notices()},
        {"held messages", friendsTab,
         QMetaMethod::fromSignal(&KOVXU::FriendsListWidget::signalIMGetBlockedMsg), events},
        {"black list", friendsTab, QMetaMethod::fromSignal(&KOVXU::FriendsListWidget::signal_SetBlackList),
         window.get()},
        {"group notice on the tree", messages, QMetaMethod::fromSignal(&CMessageMgr::Signal_GroupNoticeCome),
         window->fixedGroupList},
        {"held group messages", window->fixedGroupList,
         QMetaMethod::fromSignal(&KOVXU::GroupListWidget::signalGroupGetBlockedMsg), events},
        {"held chat-bar messages", window->tempGroupList,
         QMetaMethod::fromSignal(&KOVXU::SessionListWidget::signalGroupGetBlockedMsg), events},
        {"chat bar from a chat", friendsTab,
         QMetaMethod::fromSignal(&KOVXU::FriendsListWidget::signalCreateRide8FromKovChatDlg_2),
         window->GrpSenWidget},
        {"recent session stored", messages,
         QMetaMethod::fromSignal(&CMessageMgr::signalToRefreshRecentSessionList), window->recentRecordWidget},
        {"profile saved", PanelServices::instance(),
         QMetaMethod::fromSignal(&PanelServices::SigUpdateMyInfoResult), window.get()},
    };
    // A disconnect succeeds only where the connection exists, so each row is looked at once.
    for (const Row& row : rows) {
        ASSERT_TRUE(row.signal.isValid()) << row.name;
        EXPECT_TRUE(QObject::disconnect(row.sender, row.signal, row.receiver, QMetaMethod())) << row.name;
    }
}

CMessage FromPeer(const QString& id, const QString& peer, const QString& body)
{
    CMessage m = notifytest::OneToOne(id, peer, QString(), MessageKind_OneToOne);
    m.m_strBody = body;
    return m;
}

TEST_F(ConnectionsTest, AMessageWithItsChatWindowClosedWaitsAndBlinks)
{
    env.addFriend("bob", "Bob", QString());
    window->notices()->onLoginSucceeded();
    // As the message manager tells it: no test code in between.
    emit CMessageMgr::GetInstance()->Signal_RecvMessage(FromPeer("m1", "bob", "hello"));
    emit CMessageMgr::GetInstance()->Signal_RecvMessage(FromPeer("m2", "bob", "again"));

    PendingEvents* events = window->notices()->events();
    ASSERT_EQ(events->m_msgBoxList.size(), 1);
    EXPECT_EQ(events->m_msgBoxList.first().m_strId, QStringLiteral("bob"));
    EXPECT_EQ(events->m_mapIMBlockedMsg.value("bob").size(), 2);
    EXPECT_TRUE(window->friendsListWidget->splashList().contains(QStringLiteral("bob")));
    EXPECT_EQ(window->recentRecordWidget->unreadCount(QStringLiteral("bob")), 2);
    EXPECT_TRUE(window->recentRecordWidget->isFlickering(QStringLiteral("bob")));
    EXPECT_FALSE(window->notices()->messageBox()->entryText("bob", 0).isEmpty());
    EXPECT_FALSE(player.played.isEmpty());

    // A double click on the recent row opens the conversation: its event is taken (the chat window
    // the friends tab opens takes the held messages).
    KOVXU::RecentRecordListWidget* recent = window->recentRecordWidget;
    ASSERT_EQ(recent->rowIds(), QStringList{QStringLiteral("bob")});
    EXPECT_TRUE(recent->list()->item(0)->text().startsWith(IsolatePeerText(QStringLiteral("Bob")) + " (2)"));
    emit recent->list()->itemDoubleClicked(recent->list()->item(0));
    EXPECT_TRUE(events->m_msgBoxList.isEmpty());
    EXPECT_FALSE(recent->isFlickering(QStringLiteral("bob")));
    EXPECT_FALSE(window->friendsListWidget->splashList().contains(QStringLiteral("bob")));
}

// The end of a group as the group manager tells it: a dissolved group and the user's removal wait
// in the message box as notices; the answer to his own quit (or dissolve) drops the messages that
// still waited for the group, error or not for a quit.
TEST_F(ConnectionsTest, ADissolvedGroupARemovalAndAnOwnQuitReachTheMessageBox)
{
    const QuietGroupBoxes quiet;
    env.addGroup("g1", "Team", GroupType_Open);
    env.addGroup("g2", "Hikers", GroupType_Open);
    env.addGroup("g3", "Readers", GroupType_Open);
    env.addGroup("g4", "Cooks", GroupType_Open);
    window->notices()->onLoginSucceeded();
    KOVXU::NoticeListWidget* box = window->notices()->messageBox();
    CGroupMgr* groups = CGroupMgr::GetInstance();

    CGroupSummary team;
    team.m_strGroupID = QStringLiteral("g1");
    team.m_nGroupType = GroupType_Open;
    emit groups->Signal_Deled_Group(team, QStringLiteral("owner"), QStringLiteral("closed"));
    EXPECT_EQ(box->entryText("g1", 8), IsolatePeerText(QStringLiteral("群解散通知")));
    emit groups->Signal_MemberKicked(QStringLiteral("g2"), QStringLiteral("owner"), QStringLiteral("out"));
    EXPECT_EQ(box->entryText("g2", 12), IsolatePeerText(QStringLiteral("群移出通知")));

    PendingEvents* events = window->notices()->events();
    emit CMessageMgr::GetInstance()->Signal_RecvMessage(notifytest::Group("m1", "g3", 2));
    emit CMessageMgr::GetInstance()->Signal_RecvMessage(notifytest::Group("m2", "g4", 2));
    ASSERT_FALSE(box->entryText("g3", 1).isEmpty());
    CGroupSummary readers;
    readers.m_strGroupID = QStringLiteral("g3");
    emit groups->Response_QuitGroup(readers, QStringLiteral("busy"), QStringLiteral("g3"));
    EXPECT_TRUE(box->entryText("g3", 1).isEmpty());
    EXPECT_FALSE(events->m_mapGroupBlockedMsg.contains(QStringLiteral("g3")));
    // A refused dissolve keeps them, a done one drops them.
    CGroupSummary cooks;
    cooks.m_strGroupID = QStringLiteral("g4");
    emit groups->Response_DeleteGroup(QStringLiteral("refused"), cooks);
    EXPECT_FALSE(box->entryText("g4", 1).isEmpty());
    emit groups->Response_DeleteGroup(QString(), cooks);
    EXPECT_TRUE(box->entryText("g4", 1).isEmpty());
    EXPECT_FALSE(events->m_mapGroupBlockedMsg.contains(QStringLiteral("g4")));
}

// A group the user left, was removed from, or that was dissolved leaves the recent list as the
// group manager tells it; a refused quit or dissolve keeps its row.
TEST_F(ConnectionsTest, ALeftRemovedOrDissolvedGroupLeavesTheRecentList)
{
    const QuietGroupBoxes quiet;
    const QStringList ids{"g1", "g2", "g3", "g4"};
    for (const QString& id : ids)
        env.addGroup(id, "Group " + id, GroupType_Open);
    window->notices()->onLoginSucceeded();
    for (const QString& id : ids)
        emit CMessageMgr::GetInstance()->Signal_RecvMessage(notifytest::Group("m-" + id, id, 2));
    KOVXU::RecentRecordListWidget* recent = window->recentRecordWidget;
    for (const QString& id : ids)
        ASSERT_TRUE(recent->rowIds().contains(id)) << recent->rowIds().join(',').toStdString();

    CGroupMgr* groups = CGroupMgr::GetInstance();
    const auto summary = [](const QString& id) {
        CGroupSummary group;
        group.m_strGroupID = id;
        group.m_nGroupType = GroupType_Open;
        return group;
    };
    const struct
    {
        const char* what;
        std::function<void()> tell;
        QString gone;  // empty: every row stays
    } cases[] = {
        {"refused quit", [&] { emit groups->Response_QuitGroup(summary("g1"), "busy", "g1"); }, QString()},
        {"refused dissolve", [&] { emit groups->Response_DeleteGroup("refused", summary("g4")); }, QString()},
        {"quit", [&] { emit groups->Response_QuitGroup(summary("g1"), QString(), "g1"); }, "g1"},
        {"removal", [&] { emit groups->Signal_MemberKicked("g2", "owner", "out"); }, "g2"},
        {"dissolved", [&] { emit groups->Signal_Deled_Group(summary("g3"), "owner", "closed"); }, "g3"},
        {"own dissolve", [&] { emit groups->Response_DeleteGroup(QString(), summary("g4")); }, "g4"},
    };
    QStringList left = ids;
    for (const auto& c : cases) {
        c.tell();
        left.removeAll(c.gone);
        QStringList shown = recent->rowIds();
        shown.sort();
        EXPECT_EQ(shown, left) << c.what;
    }
}

// Without a system tray the dissolution notice opens at once, in a modal tip; it waits until the
// signal has reached every list that hears it, so none of them is held up behind the tip.
TEST_F(ConnectionsTest, ADissolutionTipWithoutATrayOpensAfterEveryListHeardOfIt)
{
    services.tray = false;
    env.addGroup("bar", "Bar", GroupType_ChatBar);
    window->notices()->onLoginSucceeded();
    CGroupMgr* groups = CGroupMgr::GetInstance();
    QObject listener;
    bool heard = false;
    QObject::connect(groups, &CGroupMgr::Signal_Deled_Group, &listener, [&heard] { heard = true; });
    bool heardWhenShown = false;
    QString tipText;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* tip = qobject_cast<KOVXU::TipDlg*>(w);
            if (tip && tip->isVisible() && tipText.isEmpty()) {
                heardWhenShown = heard;
                tipText = tip->linklabel->text();
                tip->reject();
            }
        }
    });
    closer.start(10);
    CGroupSummary bar;
    bar.m_strGroupID = QStringLiteral("bar");
    bar.m_strGroupName = QStringLiteral("Bar");
    bar.m_nGroupType = GroupType_ChatBar;
    emit groups->Signal_Deled_Group(bar, QStringLiteral("owner"), QString());
    ASSERT_TRUE(mireltest::WaitFor([&] { return !tipText.isEmpty(); }));
    EXPECT_TRUE(heardWhenShown);
    EXPECT_TRUE(tipText.contains(QStringLiteral("已被吧主解散"))) << tipText.toStdString();
}

// The chat bar's line about who joined waits like one of its messages while its window is closed.
TEST_F(ConnectionsTest, ANewChatBarMemberLineWaitsLikeItsMessages)
{
    env.addGroup("bar", "Bar", GroupType_ChatBar);
    window->notices()->onLoginSucceeded();
    // As the group manager makes it: from the group, to the user.
    const QString before = CMessage::GetMyID();
    CMessage::SetMyID(QStringLiteral("me"));
    const std::shared_ptr<void> restore(nullptr, [before](void*) { CMessage::SetMyID(before); });
    CMessage joined = notifytest::Group("j1", "bar", 0, MessageKind_Group);
    joined.m_fromMessagePartner = CMessagePartner(QString(), Partner_Group, QStringLiteral("bar"));
    joined.m_toMessagePartner = CMessagePartner(QStringLiteral("me"), Partner_User);
    joined.m_strBody = QStringLiteral("Ann加入了聊吧");
    emit CGroupMgr::GetInstance()->Signal_TmpGroupNewMemberNotify(joined);
    PendingEvents* events = window->notices()->events();
    ASSERT_EQ(events->m_mapGroupBlockedMsg.value(QStringLiteral("bar")).size(), 1);
    EXPECT_FALSE(window->notices()->messageBox()->entryText("bar", 1).isEmpty());
}

// The feed manager's notice of new feeds lights the panel's broadcast button; its answer with the
// feeds (which the user has then seen) puts it out.
TEST_F(ConnectionsTest, NewFeedsLightTheBroadcastButtonAndTheirListPutsItOut)
{
    window->notices()->onLoginSucceeded();
    const QImage unlit = window->toolButtonGuangbo->icon().pixmap(32, 32).toImage();
    emit CFeedMgr::GetInstance()->signalRecvFeed(true);
    const QImage lit = window->toolButtonGuangbo->icon().pixmap(32, 32).toImage();
    EXPECT_FALSE(lit.isNull());
    EXPECT_NE(lit, unlit);
    emit CFeedMgr::GetInstance()->signalRecvFeed(false);
    EXPECT_EQ(window->toolButtonGuangbo->icon().pixmap(32, 32).toImage(), unlit);
}

// A message from the user's own phone waits in the message box; opening it opens the own-account
// window with it, which then takes the next one itself. A media download's progress notices move
// the placeholder's percentage, which the message views read from the progress registry.
TEST_F(ConnectionsTest, AnOwnAccountMessageOpensItsWindowAndADownloadMovesItsProgress)
{
    window->notices()->onLoginSucceeded();
    PendingEvents* events = window->notices()->events();
    const auto ownWindow = []() -> KOVXU::FSendIToIDlg* {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dlg = qobject_cast<KOVXU::FSendIToIDlg*>(w);
            if (dlg && dlg->isVisible())
                return dlg;
        }
        return nullptr;
    };
    emit CMessageMgr::GetInstance()->Signal_IToIMessage(FromPeer("own1", env.ownId, "from my phone"));
    ASSERT_EQ(events->m_msgBoxList.size(), 1);
    EXPECT_EQ(ownWindow(), nullptr);
    window->iconIsActived(QSystemTrayIcon::DoubleClick);
    EXPECT_NE(ownWindow(), nullptr);
    EXPECT_NE(window->notices()->ownAccountWindow(), nullptr);
    EXPECT_TRUE(events->m_msgBoxList.isEmpty());
    EXPECT_TRUE(events->m_mapIMBlockedMsg.value(env.ownId).isEmpty());
    // The next one goes to the open window: nothing is held for it.
    emit CMessageMgr::GetInstance()->Signal_IToIMessage(FromPeer("own2", env.ownId, "again"));
    EXPECT_TRUE(events->m_msgBoxList.isEmpty());
    EXPECT_TRUE(events->m_mapIMBlockedMsg.value(env.ownId).isEmpty());
    delete ownWindow();
    EXPECT_EQ(window->notices()->ownAccountWindow(), nullptr);

    MediaProgressRegistry* progress = MediaProgressRegistry::GetInstance();
    const auto notice = [](qint32 value, const char* step) {
        DownloadProgressData data;
        data.m_iValue = value;
        data.m_strStep = QString::fromLatin1(step);
        data.m_strTransferId = QStringLiteral("t-picture");
        data.m_iNumber = 1;
        return data;
    };
    CMessageMgr* messages = CMessageMgr::GetInstance();
    emit messages->Signal_MultiMediaMessageDownloadingEvent(notice(200, "4000"));
    emit messages->Signal_MultiMediaMessageDownloadingEvent(notice(1000, "SUCESS"));
    EXPECT_FLOAT_EQ(progress->GetPercent(QStringLiteral("t-picture")), 25.0f);
    emit messages->Signal_MultiMediaMessageDownloadingEvent(notice(3000, "SUCESS"));
    EXPECT_FLOAT_EQ(progress->GetPercent(QStringLiteral("t-picture")), 75.0f);
    emit messages->Signal_MultiMediaMessageDownloadingEvent(notice(1, "END"));
    for (const MediaProgressEntry& entry : progress->Entries())
        EXPECT_NE(entry.key, QStringLiteral("t-picture"));
}

// A friend request waits in the message box for the tray to open it; on a desktop without a
// system tray nothing could, so it opens at once in its add-friend dialog and does not wait.
TEST_F(ConnectionsTest, AFriendRequestWaitsForTheTrayAndOpensAtOnceWithoutOne)
{
    window->notices()->onLoginSucceeded();
    PendingEvents* events = window->notices()->events();
    const auto requestDialog = [](const QString& from) -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dlg = qobject_cast<KOVXU::AddFriendDlg*>(w);
            if (dlg && dlg->userID() == from && dlg->isVisible())
                return dlg;
        }
        return nullptr;
    };
    for (const bool tray : {true, false}) {
        SCOPED_TRACE(tray);
        services.tray = tray;
        PSAddFriendRequest request;
        request.m_strFrom = tray ? QStringLiteral("carol") : QStringLiteral("dave");
        request.m_strNick = QStringLiteral("Someone");
        request.m_strReason = QStringLiteral("hello");
        emit CFriendMgr::GetInstance()->signalAddFriendRst(request);
        EXPECT_EQ(events->m_mapAddFriendRequest.contains(request.m_strFrom), tray);
        EXPECT_EQ(window->notices()->messageBox()->entryText(request.m_strFrom, 4).isEmpty(), !tray);
        QWidget* dlg = requestDialog(request.m_strFrom);
        EXPECT_EQ(dlg != nullptr, !tray);
        delete dlg;
    }
}

// File offers as the file-transfer manager tells them: the first one opens bob's chat window on
// its file page; a second one, while that window is open, shows in the same file page.
TEST_F(ConnectionsTest, AFileOfferShowsInTheChatWindowOpenOrNot)
{
    env.addFriend("bob", "Bob", QString());
    window->notices()->onLoginSucceeded();
    const auto offer = [](const QString& session, const QString& name) {
        MessageFileInvite invite;
        invite.m_strFrom = QStringLiteral("bob@mirel.test/desktop");
        invite.m_strSessionId = session;
        invite.m_strFileName = name;
        invite.m_strFileSize = QStringLiteral("1048576");
        invite.m_strFileDate = QStringLiteral("2026-12-18 09:00:00");
        return invite;
    };
    emit MessageManager::GetInstance()->signalRecvFileTransInvite(offer("s1", "first.bin"));
    KOVXU::KovChatDlg* chat = window->friendsListWidget->isCatDlgContains(QStringLiteral("bob"));
    ASSERT_NE(chat, nullptr);
    ASSERT_EQ(chat->fileTsTab->itemCount(), 1);

    emit MessageManager::GetInstance()->signalRecvFileTransInvite(offer("s2", "second.bin"));
    EXPECT_EQ(window->friendsListWidget->isCatDlgContains(QStringLiteral("bob")), chat);
    EXPECT_EQ(chat->fileTsTab->itemCount(), 2);
    EXPECT_NE(chat->fileTsTab->item(QStringLiteral("s2")), nullptr);
    EXPECT_EQ(chat->ftNames().value(QStringLiteral("s2")), QStringLiteral("second.bin"));
    // A transfer the window starts itself is registered with the friends tab, so that the peer's
    // answers find the window.
    const int sessions = window->friendsListWidget->ftSessionCount();
    KOVXU::ChatWindowServices::instance()->AddFtSession(QStringLiteral("out1"), QStringLiteral("bob"));
    EXPECT_EQ(window->friendsListWidget->ftSessionCount(), sessions + 1);
    KOVXU::ChatWindowServices::instance()->DelFtSession(QStringLiteral("out1"));
    EXPECT_EQ(window->friendsListWidget->ftSessionCount(), sessions);
    // The offers end (as when the network goes), so that closing the window asks nothing.
    chat->NetChangeTocloseAllFt();
}

// The recent tab as stored: newest session first (a session is rewritten as the newest row, and
// rows without a time keep that order), and the last text as it was typed, markup-like or not.
class RecentFromStoreTest : public dbtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        ASSERT_EQ(DBAPI::init(QStringLiteral("me")), 1);
        CMessage::SetDBOwner(QStringLiteral("me"));
    }
    void TearDown() override
    {
        CMessage::SetDBOwner(QString());
        DbFixture::TearDown();
    }
    void Store(const QString& id, const QString& time, const QString& stored, int type = 0,
               int session = kSessionFriend)
    {
        MessageSessionRow row;
        row.msgID = QStringLiteral("m-") + id;
        row.sessionID = id;
        row.IDType = session;
        row.msgTime = time;
        row.msgType = type;
        row.msgContent = stored;
        ASSERT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(QStringLiteral("me"), row), 1);
    }
    fakes::FakeNoticeEnvironment env;
};

TEST_F(RecentFromStoreTest, NewestSessionFirstWithItsTextAsTyped)
{
    env.addFriend("bob", "Bob", QString());
    Store(QStringLiteral("ann"), QString(), QStringLiteral("first"));
    Store(QStringLiteral("bob"), QString(), QStringLiteral("a&nbsp;&lt;b&gt;<br/><b>bold</b>"));
    Store(QStringLiteral("cy"), QStringLiteral("2026-12-01 10:00:00:000"), QStringLiteral("dated"));
    Store(QStringLiteral("dee"), QString(), QStringLiteral("ignored"), 2);

    KOVXU::RecentRecordListWidget recent;
    recent.loadRecentRecords();
    ASSERT_EQ(recent.rowIds(), (QStringList{"cy", "dee", "bob", "ann"}));
    EXPECT_EQ(recent.list()->item(2)->text(), IsolatePeerText(QStringLiteral("Bob")) + "\n" +
                                                  IsolatePeerText(QStringLiteral("a &lt;b&gt; <b>bold</b>")));
    EXPECT_EQ(recent.list()->item(1)->text(), IsolatePeerText(QStringLiteral("dee")) + "\n" +
                                                  IsolatePeerText(QStringLiteral("[多媒体消息]")));
}

// A flood of stored conversations reloads the recent list of the program's window at once for the
// first, then once a period for all that came meanwhile: not once per message.
class RecentFloodTest : public RecentFromStoreTest
{
protected:
    mwtest::FakeServices services;
    mwtest::QuietLoginPage loginPage;
};

TEST_F(RecentFloodTest, AFloodOfStoredConversationsReloadsTheListAtOnceThenOnceAPeriod)
{
    KOVXU::ScreenInfo::setProvider([] { return QRect(0, 0, 1280, 984); });
    {
        KovMainWindow window;
        KOVXU::RecentRecordListWidget* recent = window.recentRecordWidget;
        CMessageMgr* messages = CMessageMgr::GetInstance();
        Store(QStringLiteral("ann"), QString(), QStringLiteral("first"));
        emit messages->signalToRefreshRecentSessionList(QStringLiteral("ann"));
        EXPECT_EQ(recent->rowIds(), QStringList{"ann"});
        for (int i = 0; i < 50; ++i) {
            Store(QStringLiteral("p%1").arg(i), QString(), QStringLiteral("flood"));
            emit messages->signalToRefreshRecentSessionList(QStringLiteral("p%1").arg(i));
        }
        EXPECT_EQ(recent->rowIds().size(), 1);
        QTest::qWait(600);
        EXPECT_EQ(recent->rowIds().size(), 51);
    }
    KOVXU::ScreenInfo::setProvider({});
}

// A send to many stands beside the one-to-one conversation of a receiver: it names its receivers
// and opens as a send to many, with the receivers' ids.
TEST_F(RecentFromStoreTest, ASendToManyNamesItsReceiversAndOpensAsOne)
{
    env.addFriend("bob", "Bob", QString());
    env.addFriend("cy", "Cy", QString());
    Store(QStringLiteral("bob"), QString(), QStringLiteral("to bob"));
    Store(QStringLiteral("bob"), QString(), QStringLiteral("shared"), 0, kSessionOneToMany);
    Store(QStringLiteral("bob,cy"), QString(), QStringLiteral("to both"), 0, kSessionOneToMany);
    KOVXU::RecentRecordListWidget recent;
    recent.loadRecentRecords();
    ASSERT_EQ(recent.list()->count(), 3);
    EXPECT_EQ(recent.list()->item(0)->text(),
              IsolatePeerText(QStringLiteral("Bob，Cy")) + "\n" + IsolatePeerText(QStringLiteral("to both")));
    EXPECT_EQ(recent.list()->item(1)->text(),
              IsolatePeerText(QStringLiteral("Bob")) + "\n" + IsolatePeerText(QStringLiteral("shared")));
    EXPECT_EQ(recent.list()->item(2)->text(),
              IsolatePeerText(QStringLiteral("Bob")) + "\n" + IsolatePeerText(QStringLiteral("to bob")));
    QSignalSpy opened(&recent, &KOVXU::RecentRecordListWidget::signal_onDoubleClickedRecentItem);
    emit recent.list()->itemDoubleClicked(recent.list()->item(0));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][1].toInt(), int(kSessionOneToMany));
    QStringList ids;
    for (const CFriendSummary& f : KOVXU::RecentRecordListWidget::sendToManyFriends(opened[0][0].toString()))
        ids << f.m_strUserID + QLatin1Char('/') + f.GetShowName();
    EXPECT_EQ(ids, (QStringList{"bob/Bob", "cy/Cy"}));
}

TEST_F(RecentFromStoreTest, UnreadCountsOutliveTheRunUntilTheRowIsOpened)
{
    Store(QStringLiteral("bob"), QString(), QStringLiteral("one"));
    Store(QStringLiteral("cy"), QString(), QStringLiteral("two"));
    {
        KOVXU::RecentRecordListWidget recent;
        recent.loadRecentRecords();
        recent.addFlickerItem(QStringLiteral("bob"));
        recent.addFlickerItem(QStringLiteral("bob"));
    }
    KOVXU::RecentRecordListWidget next;  // the next run
    next.loadRecentRecords();
    EXPECT_EQ(next.unreadCount(QStringLiteral("bob")), 2);
    EXPECT_TRUE(next.isFlickering(QStringLiteral("bob")));
    EXPECT_EQ(next.unreadCount(QStringLiteral("cy")), 0);
    ASSERT_EQ(next.rowIds().first(), QStringLiteral("cy"));
    emit next.list()->itemDoubleClicked(next.list()->item(1));
    EXPECT_FALSE(next.isFlickering(QStringLiteral("bob")));

    KOVXU::RecentRecordListWidget third;
    third.loadRecentRecords();
    EXPECT_EQ(third.unreadCount(QStringLiteral("bob")), 0);
}

TEST_F(RecentFromStoreTest, ABlinkingRowKeepsItsHeadsPlace)
{
    Store(QStringLiteral("bob"), QString(), QStringLiteral("one"));
    KOVXU::RecentRecordListWidget recent;
    recent.loadRecentRecords();
    recent.addFlickerItem(QStringLiteral("bob"));
    QListWidgetItem* row = recent.list()->item(0);
    const qint64 head = row->icon().cacheKey();
    // The blink's dark half: the head is gone from sight, its place is kept for the text.
    ASSERT_TRUE(mireltest::WaitFor([&] { return row->icon().cacheKey() != head; }, 5000));
    EXPECT_EQ(row->icon().actualSize(recent.list()->iconSize()), recent.list()->iconSize());
    EXPECT_EQ(row->icon().pixmap(recent.list()->iconSize()).toImage().pixelColor(16, 16).alpha(), 0);
    ASSERT_TRUE(mireltest::WaitFor([&] { return row->icon().cacheKey() == head; }, 5000));
}

}  // namespace
