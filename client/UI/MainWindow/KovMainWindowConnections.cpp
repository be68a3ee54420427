// The window's connections to the managers: received messages, calls, file offers and transfer
// notices, download progress, recommendations and suggested friends, group notices, group
// invitations, the friend events and the first login. What concerns a window that may be
// closed goes to the pending events (MainWindowNotices::events), which hold it until the user opens it; file
// notices of an open chat go to the friends tab, which keeps the chat windows.
//
// The current user's results and the mail notices reach the window through PanelServices
// (initPanel); the login manager's results through the login side (initLoginForm).
#include "client/UI/Friend/FindFriendDlg.h"
#include "client/UI/Friend/MyProfileDlg.h"
#include "client/UI/MainWindow/KovMainWindow.h"

#include "client/UI/ContactList/FriendListWindows.h"
#include "client/UI/MainWindow/MainPanelLists.h"
#include "client/UI/MainWindow/MainWindowNotices.h"
#include "client/UI/MainWindow/MainWindowServices.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Friend/SummaryThrottle.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Message/ChatFileTransferManager.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Notify/PendingEvents.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <memory>
#include <utility>

namespace KOVXU {

namespace {

// How often a flood of stored conversations reloads the recent list at most.
constexpr int kRecentReloadPeriodMs = 250;

}  // namespace

void KovMainWindow::initConnections()
{
    PendingEvents* events = m_notices->events();
    CMessageMgr* messages = CMessageMgr::GetInstance();
    MessageManager* files = MessageManager::GetInstance();
    CFriendMgr* friends = CFriendMgr::GetInstance();

    // Messages: one-to-one (and own-account) messages, group messages and notices, calls.
    connect(messages, &CMessageMgr::Signal_RecvMessage, events, &PendingEvents::onRecvIMMessage);
    connect(messages, &CMessageMgr::Signal_RecvMessage, events, &PendingEvents::onReceiveFGroupMsg);
    connect(messages, &CMessageMgr::Signal_IToIMessage, events, &PendingEvents::Slot_IToIMessage);
    connect(messages, &CMessageMgr::Signal_GroupNoticeCome, events, &PendingEvents::onReceiveFGroupNotice);
    connect(messages, &CMessageMgr::Signal_GroupNoticeCome, fixedGroupList,
            &GroupListWidget::onReceiveTreeGroupNotice);
    // Group invitations and the refusals of the user's own invitations wait in the message box
    // like messages (join requests: MainWindowNotices); without a system tray nobody could open
    // them, so they open at once.
    CGroupMgr* groups = CGroupMgr::GetInstance();
    connect(groups, &CGroupMgr::Signal_Invited, events, &PendingEvents::onReceiveFGroupAdmInviteEnterFGroup);
    connect(groups, &CGroupMgr::Signal_Invited_Reject, events,
            &PendingEvents::onFGroupAdmReceiveRejectEnterFGroup);
    // A chat bar's notice of who joined it is filed like a group message of the bar.
    connect(groups, &CGroupMgr::Signal_TmpGroupNewMemberNotify, events, &PendingEvents::onReceiveFGroupMsg);
    MainWindowNotices* groupNotices = m_notices;
    const auto openAtOnce = [groupNotices](const CGroupDetail& group, const CGroupMemberDetail& member,
                                           int type) {
        if (!MainWindowServices::instance()->HasSystemTray())
            groupNotices->openEventAtOnce(group.m_strGroupID + QLatin1Char('&') + member.m_strUserID, type);
    };
    connect(groups, &CGroupMgr::Signal_Invited, groupNotices,
            [openAtOnce](const CGroupDetail& group, const CGroupMemberDetail& member, const QString&) {
                openAtOnce(group, member, 9);
            });
    connect(groups, &CGroupMgr::Signal_Invited_Reject, groupNotices,
            [openAtOnce](const CGroupDetail& group, const CGroupMemberDetail& member, const QString&) {
                openAtOnce(group, member, 11);
            });
    // A group the user is no longer in takes its waiting messages along; that the owner dissolved
    // it or removed the user waits as a notice (a chat bar's removal tells nothing), opened at once
    // without a system tray. Its tip is modal, so it opens on the next turn of the event loop: every
    // other receiver of the signal has its turn first, and a chat window a list closed for the group
    // is deleted instead of lingering hidden until the tip is dismissed.
    connect(groups, &CGroupMgr::Signal_Deled_Group, events, &PendingEvents::onFGroupDeletedResult);
    connect(groups, &CGroupMgr::Signal_MemberKicked, events, &PendingEvents::onMyDragedOutFromGroup);
    connect(groups, &CGroupMgr::Response_DeleteGroup, events, &PendingEvents::onFGroupDeleteResult);
    connect(groups, &CGroupMgr::Response_QuitGroup, events, &PendingEvents::onFGroupQuitResult);
    const auto openNoticeAtOnce = [groupNotices](const QString& groupId, int type) {
        if (!MainWindowServices::instance()->HasSystemTray())
            QTimer::singleShot(0, groupNotices, [groupNotices, groupId, type] {
                groupNotices->openEventAtOnce(groupId, type);
            });
    };
    connect(groups, &CGroupMgr::Signal_Deled_Group, groupNotices,
            [openNoticeAtOnce](const CGroupSummary& group, const QString&, const QString&) {
                openNoticeAtOnce(group.m_strGroupID, 8);
            });
    connect(groups, &CGroupMgr::Signal_MemberKicked, groupNotices,
            [openNoticeAtOnce](const QString& groupId, const QString&, const QString&) {
                openNoticeAtOnce(groupId, 12);
            });
    connect(messages, &CMessageMgr::Signal_VoipMessage, events, &PendingEvents::onRecvVoipEvent);
    connect(messages, qOverload<DownloadProgressData>(&CMessageMgr::Signal_MultiMediaMessageDownloadingEvent),
            events, &PendingEvents::onMultidiaMessageDownloading);
    // A friend's new broadcast lights the broadcast button, a fetched page of broadcasts puts it
    // out; the feed manager is made here, so that it hears the notices from the first login on.
    connect(CFeedMgr::GetInstance(), &CFeedMgr::signalRecvFeed, events, &PendingEvents::slot_RecvFeed);
    // A conversation stored anew (a message sent or received) moves up in the recent list. The
    // list reloads every conversation from the store: under a flood of messages it reloads at
    // once for the first, then at most once a period for all that came meanwhile.
    auto* recentQuiet = new QTimer(recentRecordWidget);
    recentQuiet->setSingleShot(true);
    recentQuiet->setInterval(kRecentReloadPeriodMs);
    auto recentDirty = std::make_shared<QString>();
    RecentRecordListWidget* recentList = recentRecordWidget;
    connect(recentQuiet, &QTimer::timeout, recentList, [recentList, recentQuiet, recentDirty] {
        if (recentDirty->isNull())
            return;
        const QString id = std::exchange(*recentDirty, QString());
        recentList->refreshSession(id);
        recentQuiet->start();
    });
    const auto refreshRecent = [recentList, recentQuiet, recentDirty](const QString& id) {
        if (recentQuiet->isActive()) {
            *recentDirty = id.isNull() ? QStringLiteral("") : id;
            return;
        }
        recentList->refreshSession(id);
        recentQuiet->start();
    };
    connect(messages, &CMessageMgr::signalToRefreshRecentSessionList, recentList, refreshRecent);
    connect(friends, &CFriendMgr::signalToRefreshRecentSessionList, recentList, refreshRecent);
    // A group the user is no longer in leaves the recent list with its session; its rows follow
    // the people and groups they show (a reloaded friend list, a remark, a presence, a group list).
    RecentRecordListWidget* recent = recentRecordWidget;
    connect(friends, &CFriendMgr::signalFriendListChanged, recent, &RecentRecordListWidget::refreshNames);
    // A presence changes a name at most as often as the friend list redraws one.
    auto* names =
        new SummaryThrottle([recent](const QString&, const CFriendSummary&) { recent->refreshNames(); },
                            SummaryThrottle::kViewPeriodMs, recent);
    connect(friends, &CFriendMgr::signalFriendSummaryChanged, names, &SummaryThrottle::Change);
    connect(groups, &CGroupMgr::Response_GetGroupList, recent, &RecentRecordListWidget::refreshNames);
    connect(groups, &CGroupMgr::Response_QuitGroup, recent,
            [recent](const CGroupSummary&, const QString& error, const QString& groupId) {
                if (error.isEmpty())
                    recent->removeSession(groupId);
            });
    connect(
        groups, &CGroupMgr::Signal_MemberKicked, recent,
        [recent](const QString& groupId, const QString&, const QString&) { recent->removeSession(groupId); });
    connect(groups, &CGroupMgr::Signal_Deled_Group, recent,
            [recent](const CGroupSummary& group, const QString&, const QString&) {
                recent->removeSession(group.m_strGroupID);
            });
    connect(groups, &CGroupMgr::Response_DeleteGroup, recent,
            [recent](const QString& error, const CGroupSummary& group) {
                if (error.isNull())
                    recent->removeSession(group.m_strGroupID);
            });
    connect(messages, &CMessageMgr::signalRecomendcome, this,
            qOverload<const CMessage&>(&KovMainWindow::updateRecommendFriendCount));

    // Person-to-person files: the offer waits like a message; the rest goes to the open chat.
    connect(files, &MessageManager::signalRecvFileTransInvite, events, &PendingEvents::onRecvFileInvite);
    connect(files, &MessageManager::signalRecvFileAccepted, friendsListWidget,
            &FriendsListWidget::onRecvFileAccepted);
    connect(files, &MessageManager::signalRecvCloseFileTrans, friendsListWidget,
            &FriendsListWidget::onRecvCloseFileTrans);
    connect(files, &MessageManager::signalRecvFileState, friendsListWidget,
            &FriendsListWidget::onRecvFileState);

    // Friends: requests, confirmations and removals, and the suggested friends.
    connect(friends, &CFriendMgr::signalAddFriendRst, events,
            &PendingEvents::onSucceedRevMyAddedBeFriendResult);
    connect(friends, &CFriendMgr::signalConfirmRequest, events, &PendingEvents::onSucceedAddfriendResult);
    // Without a system tray neither the tray icon nor the message box ever shows, so a friend
    // request, or the answer to the user's own request, would wait where nobody can open it: it
    // opens at once in its add-friend dialog (connected after the pending events, which take it
    // first).
    MainWindowNotices* notices = m_notices;
    connect(friends, &CFriendMgr::signalAddFriendRst, notices, [notices](const PSAddFriendRequest& request) {
        if (!MainWindowServices::instance()->HasSystemTray())
            notices->openEventAtOnce(request.m_strFrom, 4);
    });
    connect(friends, &CFriendMgr::signalConfirmRequest, notices, [notices](const AddConfirmResult& result) {
        if (!MainWindowServices::instance()->HasSystemTray())
            notices->openEventAtOnce(result.m_strUserID, 5);
    });
    connect(friends, &CFriendMgr::signalDeleteFriendRsp, events, &PendingEvents::onSucceedDeleteFriend);
    connect(friends, &CFriendMgr::signalDeleteFriend, events, &PendingEvents::onSucceedWasDeletedFromOther);
    connect(friends, &CFriendMgr::signalGetSuggestFriend, maybeFriendsWidget,
            &MaybeFriendsListWidget::onKovMaybeFriendsList);

    // The first login of a new client version shows the what's-new slides; every login shows the
    // account's recent conversations.
    LoginManager* login = LoginManager::GetInstance();
    connect(login, &LoginManager::signalFirstLogin, this, &KovMainWindow::onFirstLogin);
    connect(login, &LoginManager::SigLoginResult, recentRecordWidget, [this](E_Login_Result result) {
        if (result == 1)
            recentRecordWidget->loadRecentRecords();
    });
    // A group found in the find dialog opens its details in the group tab, and a found person's
    // profile opens: for every find dialog, which deletes itself when closed and is made anew.
    FriendListWindows::ConnectFindDialogs();
    // The own profile, opened from the panel or from the feed list, reports its signature change
    // and its way to the settings to this window.
    const QPointer<KovMainWindow> self = this;
    MyProfileDlg::ConnectEveryInstance([self](MyProfileDlg* profile) {
        if (!self)
            return;
        connect(profile, &MyProfileDlg::signalSucceedChangeSignature, self,
                &KovMainWindow::onSucceedChangeSignature, Qt::UniqueConnection);
        connect(profile, &MyProfileDlg::signalToSysSettings, self, &KovMainWindow::onOpenSysSetInPersonalSet,
                Qt::UniqueConnection);
    });
    if (fixedGroupList) {
        QPointer<GroupListWidget> groups = fixedGroupList;
        FindFriendDlg::ConnectEveryInstance([groups](FindFriendDlg* find) {
            if (!groups)
                return;
            connect(find, &FindFriendDlg::sig_openGroupDetailInfo, groups,
                    [groups](const QString& groupId) { groups->lookFGroupDetails(groupId); });
        });
    }

    // The group lists ask for what was held for a group; their friend actions go to the friends
    // tab, and a chat bar made from a chat window goes to the group tab.
    connect(fixedGroupList, &GroupListWidget::signalGroupGetBlockedMsg, events,
            &PendingEvents::onGetGroupBlockedMsg);
    connect(tempGroupList, &SessionListWidget::signalGroupGetBlockedMsg, events,
            &PendingEvents::onGetGroupBlockedMsg);
    connect(friendsListWidget, &FriendsListWidget::signalCreateRide8FromKovChatDlg_2, GrpSenWidget,
            &GroupSessionWidget::onCreateRide8FromFGrpChatDlg);
    connect(fixedGroupList, &GroupListWidget::signalOpenFriendDlg, friendsListWidget,
            &FriendsListWidget::OpenFriendDlg);
    connect(fixedGroupList, &GroupListWidget::signalAddFriendDlg, friendsListWidget,
            &FriendsListWidget::AddFriendRequest);
    connect(fixedGroupList, &GroupListWidget::sig_LookFriendInfo, friendsListWidget,
            &FriendsListWidget::onLookFeiendsDetails_2);
    // A friend put on the black list takes his waiting events with him.
    connect(friendsListWidget, &FriendsListWidget::signal_SetBlackList, this,
            &KovMainWindow::OnRemoveMsgByUserID);
}

void KovMainWindow::OnRemoveMsgByUserID(const QString& userId)
{
    m_notices->events()->RemoveEventsOf(userId);
}

}  // namespace KOVXU
