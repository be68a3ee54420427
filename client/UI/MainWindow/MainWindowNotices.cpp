#include "client/UI/MainWindow/MainWindowNotices.h"

#include "client/UI/Base/BDialog.h"
#include "client/UI/Base/MsgListWidget/MediaProgressRegistry.h"
#include "client/UI/Base/ScreenInfo.h"
#include "client/UI/Base/TipDlg.h"
#include "client/UI/Chat/KovChatDlg.h"
#include "client/UI/ContactList/FriendsListWidget.h"
#include "client/UI/Dialog/FSendIToIDlg/FSendIToIDlg.h"
#include "client/UI/Dialog/OnlineTipsDlg.h"
#include "client/UI/Group/KovChatGroupDlg.h"
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/UI/MainWindow/MainPanelLists.h"
#include "client/UI/MainWindow/MainWindowServices.h"
#include "client/UI/MainWindow/NoticeListWidget.h"
#include "client/UI/MainWindow/NoticeSoundPlayer.h"
#include "client/UI/MainWindow/PanelWindows.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBMessage.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Notify/MessageBoxPlacement.h"
#include "client/logic/Notify/PendingEvents.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QCursor>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolButton>

#include <memory>

namespace KOVXU {

// A chat window's state and raising as the pending events ask for them.
bool IsMinimizedWindow(const QWidget* window)
{
    return window && (window->isMinimized() || window->windowState() == Qt::WindowMinimized);
}

void ShowNormalAndActivate(QWidget* window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

// The state and raising of a window the pending events hand messages to; it may close (and go)
// at any time, and then counts as closed.
template <typename Window>
class WindowViewOf : public ChatWindowView
{
public:
    bool isActiveWindow() const override { return m_window && m_window->isActiveWindow(); }
    bool isMinimized() const override { return IsMinimizedWindow(m_window); }
    void alert() override
    {
        if (m_window)
            QApplication::alert(m_window);
    }
    void showNormalAndActivate() override { ShowNormalAndActivate(m_window); }

protected:
    QPointer<Window> m_window;
};

// A one-to-one chat window as the pending events see it.
class ChatWindowAdapter : public WindowViewOf<KovChatDlg>
{
public:
    explicit ChatWindowAdapter(KovChatDlg* window) { m_window = window; }
    void appendRecvMessage(const CMessage& message, const QString& senderName) override
    {
        if (m_window)
            m_window->appendRecvMessage(message, senderName);
    }
    void appendFileTSWidget(const MessageFileInvite& invite) override
    {
        if (m_window)
            m_window->appendFileTSWidget(invite);
    }
};

// The own-account short-message window as the pending events see it: opened with the messages the
// user's own account (his phone) sent while it was closed, and handed each further one while it is
// open. The window deletes itself when it closes; it then counts as closed.
class OwnAccountWindow : public WindowViewOf<FSendIToIDlg>
{
public:
    ~OwnAccountWindow() override { delete m_window; }
    ChatWindowView* view() { return m_window ? this : nullptr; }
    void open(const QString& account, const QList<CMessage>& pending)
    {
        if (!m_window) {
            m_window = new FSendIToIDlg(nullptr);
            m_window->setSMSMode();
            m_window->setTargetAccount(account);
            m_window->setPendingMessages(pending);
        }
        ShowNormalAndActivate(m_window);
    }
    void appendRecvMessage(const CMessage& message, const QString& senderName) override
    {
        if (m_window)
            m_window->appendRecvTelMessage(message, senderName);
    }
    void appendFileTSWidget(const MessageFileInvite&) override {}  // short messages carry no files
};

// A group chat window as the pending events see it: the main window hands it each message of
// its group and each notice of a pre-assigned group.
class GroupChatWindowAdapter : public GroupChatWindowView
{
public:
    explicit GroupChatWindowAdapter(KovChatGroupDlg* window) : m_window(window) {}
    bool alive() const { return !m_window.isNull(); }
    KovChatGroupDlg* window() const { return m_window; }
    void appendMessage(const CMessage& message) override
    {
        if (m_window)
            m_window->appendMessage(message);
    }
    void setHasNotice(bool hasNotice) override
    {
        if (m_window)
            m_window->setHasNotice(hasNotice);
    }
    void showGroupNotice(const QString& text) override
    {
        if (m_window)
            m_window->showGroupNotice(text);
    }
    bool isActiveWindow() const override { return m_window && m_window->isActiveWindow(); }
    bool isMinimized() const override { return IsMinimizedWindow(m_window); }
    void alert() override
    {
        if (m_window)
            QApplication::alert(m_window);
    }
    void showNormalIfMinimizedAndActivate() override
    {
        if (!m_window)
            return;
        if (IsMinimizedWindow(m_window))
            m_window->showNormal();
        m_window->activateWindow();
    }
    void showNormalAndActivate() override { ShowNormalAndActivate(m_window); }

private:
    QPointer<KovChatGroupDlg> m_window;
};

// The group windows of one list as the model sees them, each found by its group while it lives.
class GroupWindowViews
{
public:
    // The view of a window, made on first use and kept while the window lives.
    GroupChatWindowView* viewOf(KovChatGroupDlg* window)
    {
        if (!window)
            return nullptr;
        std::shared_ptr<GroupChatWindowAdapter>& view = m_windows[window->groupId()];
        if (!view || !view->alive() || view->window() != window)
            view = std::make_shared<GroupChatWindowAdapter>(window);
        return view.get();
    }

private:
    QHash<QString, std::shared_ptr<GroupChatWindowAdapter>> m_windows;
};

// The lists of the main panel as the model sees them: the friends tab and its chat windows, the
// recent list, the group tab's list of fixed and pre-assigned groups and its list of chat bars.
class PanelListViews : public FriendsTabView, public GroupTabView, public RecentTabView
{
public:
    // What the group list and the chat-bar list answer alike: their windows, messages and blinking.
    template <typename List>
    class ListViews : public GroupListView, public GroupWindowViews
    {
    public:
        // The list that keeps the group windows and rows.
        void setList(List* list) { m_list = list; }
        GroupChatWindowView* isCatDlgContains(const QString& groupId) override
        {
            return m_list ? viewOf(m_list->isCatDlgContains(groupId)) : nullptr;
        }
        void onReceiveFGroupMsg(const CMessage& message) override
        {
            if (m_list)
                m_list->onReceiveFGroupMsg(message);
        }
        void currentCatDlgShow(const QString& groupId) override
        {
            if (m_list)
                m_list->currentCatDlgShow(groupId);
        }
        void appendOneFlicker(const QString& groupId) override
        {
            if (m_list)
                m_list->appendOneFlicker(groupId);
        }
        void removeOneFlicker(const QString& groupId) override
        {
            if (m_list)
                m_list->removeOneFlicker(groupId);
        }

    protected:
        QPointer<List> m_list;
    };

    class Groups : public ListViews<GroupListWidget>
    {
    public:
        void onShowReceivedGroupMsg(const QString& groupId) override
        {
            if (m_list)
                m_list->onShowReceivedGroupMsg(groupId);
        }
        void setGroupUnreadCount(const QString& groupId) override
        {
            if (m_list)
                m_list->setGroupUnreadCount(groupId);
        }
        void onReceiveFGroupAdmInviteEnterFGroup(const CGroupDetail& group, const CGroupMemberDetail& member,
                                                 const QString& text) override
        {
            if (m_list)
                m_list->onReceiveFGroupAdmInviteEnterFGroup(group, member, text);
        }
        void onFGroupAdmReceiveAcceptEnterFGroup(const CGroupDetail& group, const CGroupMemberDetail& member,
                                                 const QString& text) override
        {
            if (m_list)
                m_list->onFGroupAdmReceiveAcceptEnterFGroup(group, member, text);
        }
        void onFGroupAdmReceiveRejectEnterFGroup(const CGroupDetail& group, const CGroupMemberDetail& member,
                                                 const QString& text) override
        {
            if (m_list)
                m_list->onFGroupAdmReceiveRejectEnterFGroup(group, member, text);
        }
    };

    // The chat bars: their windows, rows, unread marks and blinking. Chat bars have no invitations
    // or applications to answer.
    class ChatBars : public ListViews<SessionListWidget>
    {
    public:
        void onShowReceivedGroupMsg(const QString& groupId) override
        {
            if (m_list)
                m_list->onShowReceivedSessionMsg(groupId);
        }
        void setGroupUnreadCount(const QString& groupId) override
        {
            if (m_list)
                m_list->setTmpGroupUnreadCount(groupId);
        }
        void onReceiveFGroupAdmInviteEnterFGroup(const CGroupDetail&, const CGroupMemberDetail&,
                                                 const QString&) override
        {
        }
        void onFGroupAdmReceiveAcceptEnterFGroup(const CGroupDetail&, const CGroupMemberDetail&,
                                                 const QString&) override
        {
        }
        void onFGroupAdmReceiveRejectEnterFGroup(const CGroupDetail&, const CGroupMemberDetail&,
                                                 const QString&) override
        {
        }
    };

    // owner: the object whose life bounds this one (the forget-on-destroy connections end with it).
    PanelListViews(FriendsListWidget* friends, RecentRecordListWidget* recent, QObject* owner)
        : m_friends(friends), m_recent(recent), m_owner(owner)
    {
    }

    // The view of a chat window of the friends tab, made on first use and kept while it lives.
    ChatWindowView* viewOf(KovChatDlg* window)
    {
        if (!window)
            return nullptr;
        auto it = m_chats.find(window);
        if (it == m_chats.end()) {
            it = m_chats.insert(window, std::make_shared<ChatWindowAdapter>(window));
            QObject::connect(window, &QObject::destroyed, m_owner,
                             [this, window] { m_chats.remove(window); });
        }
        return it.value().get();
    }

    ChatWindowView* isCatDlgContains(const QString& id) override
    {
        return m_friends ? viewOf(m_friends->isCatDlgContains(id)) : nullptr;
    }
    void addStrangerItem(const QString& id) override
    {
        if (m_friends)
            m_friends->onInsertStrangerItem(id);
    }
    void addSplashItem(const QString& id) override
    {
        if (m_friends)
            m_friends->addSplashItem(id);
    }
    void removeSplashItem(const QString& id) override
    {
        if (m_friends)
            m_friends->removeSplashItem(id);
    }
    void addFtSessiontoUserItem(const QString& sessionId, const QString& bareId) override
    {
        if (m_friends)
            m_friends->addFtSessiontoUserItem(sessionId, bareId);
    }
    void onRecvFileInvite(const MessageFileInvite& invite) override
    {
        if (m_friends)
            m_friends->onRecvFileInvite(invite);
    }
    void onRecvIMMessage(const CMessage& message) override
    {
        if (m_friends)
            m_friends->onRecvIMMessage(message);
    }
    void openChatDlgByAccount(const QString& id) override
    {
        if (m_friends)
            m_friends->openChatDlgByAccount(id);
    }
    void currentCatDlgShow(const QString& id) override
    {
        if (m_friends)
            m_friends->currentCatDlgShow(id);
    }
    void openFriendStatusNotify() override
    {
        if (m_friends)
            m_friends->openFriendStatusNotify();
    }
    void onRecvedVoipCall(const VoIPMessage& event) override
    {
        if (m_friends)
            m_friends->onRecvedVoipCall(event);
    }
    bool isCurrentVoipSession(int sessionId) override
    {
        return m_friends && m_friends->isCurrentVoipSession(sessionId);
    }
    void onReceiveVoipGone(const QString& peerId) override
    {
        if (m_friends)
            m_friends->onReceiveVoipGone(peerId);
    }
    void acceptVoipByMainWindow() override
    {
        if (m_friends)
            m_friends->acceptVoipByMainWindow();
    }
    void onShowLostVoipMsg() override
    {
        if (m_friends)
            m_friends->onShowLostVoipMsg();
    }
    void onSucceedRevMyAddedBeFriendResult(const PSAddFriendRequest& request) override
    {
        if (m_friends)
            m_friends->onSucceedRevMyAddedBeFriendResult(request);
    }
    void onSucceedAddfriendResult(const AddConfirmResult& result) override
    {
        if (m_friends)
            m_friends->onSucceedAddfriendResult(result);
    }
    // The group tab opens the answer window of a request to join, and tells of a rejected one.
    void setTab(GroupSessionWidget* tab) { m_tab = tab; }
    void onFGroupManagerReceiveAskedForEnter(const CGroupDetail& group, const CGroupMemberDetail& member,
                                             const QString& text) override
    {
        if (m_tab)
            m_tab->onFGroupManagerReceiveAskedForEnter(group, member, text);
    }
    void onFGroupManagerRejectAskedForEnter(const CGroupDetail& group, const QString& text) override
    {
        if (m_tab)
            m_tab->onFGroupManagerRejectAskedForEnter(group, text);
    }
    void addFlickerItem(const QString& id) override
    {
        if (m_recent)
            m_recent->addFlickerItem(id);
    }
    void removeFlickerItem(const QString& id) override
    {
        if (m_recent)
            m_recent->removeFlickerItem(id);
    }
    void setTmpOrGroupUnreadCount(const QString& groupId) override
    {
        if (m_recent)
            m_recent->setTmpOrGroupUnreadCount(groupId);
    }

    Groups fixedGroups;
    ChatBars tempGroups;

private:
    QPointer<GroupSessionWidget> m_tab;
    QPointer<FriendsListWidget> m_friends;
    QPointer<RecentRecordListWidget> m_recent;
    QObject* m_owner = nullptr;
    QHash<KovChatDlg*, std::shared_ptr<ChatWindowAdapter>> m_chats;
};

MainWindowNotices::MainWindowNotices(KovMainWindow* window)
    : QObject(window),
      m_window(window),
      m_player(new NoticeSoundPlayer(this)),
      m_events(new PendingEvents(m_player, this)),
      m_lists(std::make_unique<PanelListViews>(window->friendsListWidget, window->recentRecordWidget, this)),
      m_progressSink(
          [](const DownloadProgressData& data) { MediaProgressRegistry::GetInstance()->Update(data); }),
      m_ownAccount(std::make_unique<OwnAccountWindow>())
{
    // The friends tab names the chat window to show (with the messages held for its peer) and
    // asks for what was held back; its call answers and notes go to the pending events.
    if (FriendsListWidget* friends = window->friendsListWidget) {
        connect(friends, &FriendsListWidget::signal_onDoubleClickedFriendViewItem, this,
                [this](const QString& id, KovChatDlg* chat) {
                    m_events->slot_onDoubleClickedFriendViewItem(id, m_lists->viewOf(chat));
                });
        connect(friends, &FriendsListWidget::signalIMGetBlockedMsg, m_events,
                &PendingEvents::onGetIMBlockedMsg);
        connect(friends, &FriendsListWidget::signal_VoipAcceptedOrRecjetd, m_events,
                &PendingEvents::slot_VoipAcceptedOrRecjetd);
        connect(friends, &FriendsListWidget::signal_AppendOneVoipMsg, m_events,
                &PendingEvents::slot_AppendOneVoipMsg);
        connect(friends, &FriendsListWidget::sig_FriendOnlineNotify, m_events,
                &PendingEvents::slot_friendOnlineNotify);
    }
    // The group tab drives the fixed groups' windows, rows and notices; a double click on a group
    // shows its window with what waits for it.
    if (GroupListWidget* groups = window->fixedGroupList) {
        m_lists->fixedGroups.setList(groups);
        connect(groups, &GroupListWidget::signal_onDoubleClickedGroupiewItem, this,
                [this](const QString& id, KovChatGroupDlg* chat) {
                    m_events->slot_onDoubleClickedGroupViewItem(id, m_lists->fixedGroups.viewOf(chat));
                });
    }
    // The chat bars' list likewise; the tab answers join requests opened from the notices.
    if (SessionListWidget* chatBars = window->tempGroupList) {
        m_lists->tempGroups.setList(chatBars);
        connect(chatBars, &SessionListWidget::onDoubleClickedSessionViewItem, this,
                [this](const QString& id, KovChatGroupDlg* chat) {
                    m_events->slot_onDoubleClickedSessionViewItem(id, m_lists->tempGroups.viewOf(chat));
                });
    }
    m_lists->setTab(window->GrpSenWidget);
    // Requests to join a group the user manages, and the owner's rejection of the user's own
    // request, wait as notices; opening one opens its answer window or the rejection box.
    // Without a system tray nobody could open them: they open at once.
    CGroupMgr* groups = CGroupMgr::GetInstance();
    connect(groups, &CGroupMgr::Signal_Applyed, m_events,
            &PendingEvents::onFGroupManagerReceiveAskedForEnter);
    connect(groups, &CGroupMgr::Signal_Applyed_Reject, m_events,
            &PendingEvents::onFGroupManagerRejectAskedForEnter);
    connect(groups, &CGroupMgr::Signal_Applyed, this,
            [this](const CGroupDetail& group, const CGroupMemberDetail& member, const QString&) {
                if (!MainWindowServices::instance()->HasSystemTray())
                    openEventAtOnce(group.m_strGroupID + QLatin1Char('&') + member.m_strUserID, 6);
            });
    connect(groups, &CGroupMgr::Signal_Applyed_Reject, this,
            [this](const CGroupDetail& group, const QString&) {
                if (!MainWindowServices::instance()->HasSystemTray())
                    openEventAtOnce(group.m_strGroupID, 7);
            });
    // A double click in the recent list opens the conversation with what waits for it.
    if (RecentRecordListWidget* recent = window->recentRecordWidget) {
        connect(recent, &RecentRecordListWidget::signal_onDoubleClickedRecentItem, m_events,
                &PendingEvents::slot_onDoubleClickedRecentItem);
        // An earlier send to many opens again, to the same friends, in the send-to-many window.
        connect(recent, &RecentRecordListWidget::signal_onDoubleClickedRecentItem, this,
                [this](const QString& id, int type, bool) {
                    if (type != kSessionOneToMany)
                        return;
                    QWidget* dialog = PanelWindows::instance()->CreateSendToManyDlg(
                        RecentRecordListWidget::sendToManyFriends(id));
                    if (!dialog)
                        return;
                    dialog->show();
                    BDialog::placeBeside(dialog, m_window);
                    dialog->activateWindow();
                });
    }
    m_trayGeometry = [this] { return m_window->trayIcon ? m_window->trayIcon->geometry() : QRect(); };
    m_cursor = [] { return QCursor::pos(); };
    updateViews();
}

MainWindowNotices::~MainWindowNotices()
{
    delete m_box;
}

void MainWindowNotices::updateViews()
{
    PendingEventViews views;
    views.window = this;
    views.tray = this;
    views.messageBox = m_box;
    views.friends = m_lists.get();
    views.groupTab = m_lists.get();
    views.fixedGroups = &m_lists->fixedGroups;
    views.tempGroups = &m_lists->tempGroups;
    views.recent = m_lists.get();
    m_events->setViews(views);
}

void MainWindowNotices::onLoginSucceeded()
{
    if (!m_box) {
        m_box = new NoticeListWidget(nullptr);
        connect(m_box, &NoticeListWidget::signalMsgBoxPopUp, m_events, &PendingEvents::slotOpenMessageBox);
        connect(m_box, &NoticeListWidget::signalOpenAll, m_events, &PendingEvents::OpenAllMsgBox);
        connect(m_box, &NoticeListWidget::signalCancelFlicker, m_events, &PendingEvents::CancleFlicerInTask);
        updateViews();
    }
    m_events->onLoginSucceeded();
}

void MainWindowNotices::Slot_ShowMessageBox()
{
    if (!m_box)
        return;
    const MessageBoxPlacement placement =
        MessageBoxPlacement::Decide(m_trayGeometry(), m_cursor(), ScreenInfo::availableGeometry(),
                                    m_box->isVisible(), m_box->geometry(), m_box->itemCount());
    if (placement.action == MessageBoxPlacement::Hide) {
        m_box->hide();
    } else if (placement.action == MessageBoxPlacement::Show) {
        m_box->show();
        m_box->move(placement.position);
    }
}

void MainWindowNotices::openEventAtOnce(const QString& id, int type)
{
    m_events->OpenAtOnce(id, type);
}

void MainWindowNotices::showMainWindow()
{
    KovMainWindow* w = m_window;
    if (w->isHidden())
        w->show();
    if (w->isMinimized() || w->windowState() == Qt::WindowMinimized)
        w->showNormal();
    // Hidden at the top edge: the window slides back down.
    const QRect frame = w->frameGeometry();
    if (w->animationIdle && frame.top() < 0) {
        const QRect to = w->geometry().translated(0, -frame.top());
        w->startGeometryAnimation(w, w->geometry(), to);
    }
    w->raise();
}

void MainWindowNotices::activateMainWindow()
{
    m_window->activateWindow();
}

int MainWindowNotices::presence() const
{
    return m_window->presence;
}

ChatWindowView* MainWindowNotices::ownAccountWindow()
{
    return m_ownAccount->view();
}

void MainWindowNotices::openOwnAccountWindow(const QString& account, const QList<CMessage>& pending)
{
    m_ownAccount->open(account, pending);
}

void MainWindowNotices::showGroupTip(const QString& text, int iconType, bool linkGroupDetails)
{
    auto* tip = new TipDlg(m_window);
    tip->setCancelButtonHidden(true);
    if (linkGroupDetails) {
        GroupListWidget* groups = m_window->fixedGroupList;
        connect(tip, &TipDlg::lookupGrpDetails, m_window, [groups](LOOK_TYPE, const QString& groupId) {
            if (groups)
                groups->lookFGroupDetails(groupId);
        });
        tip->setLookType(LOOK_NO_MANAGE);
    }
    tip->setTipInfo(QStringLiteral("提示"), QString(), text, iconType);
    tip->exec();
    delete tip;
}

void MainWindowNotices::showOnlineToast(const QString& systemId, const QString& userId, const QString& text,
                                        const QString& picturePath)
{
    if (!m_window->onlineTipsDlg)
        m_window->onlineTipsDlg = new OnlineTipsDlg(nullptr);
    OnlineTipsDlg* toast = m_window->onlineTipsDlg;
    toast->setTipInfo(systemId, userId, text, picturePath);
    const QRect area = ScreenInfo::availableGeometry();
    toast->move(area.right() - toast->width(), area.bottom() - toast->height());
    toast->setTitle(QStringLiteral("上线提醒"));
    toast->show();
}

void MainWindowNotices::setFeedButtonPicture(const QString& path)
{
    QPixmap picture;
    LoadPixmapByFormat(path, picture);
    m_window->toolButtonGuangbo->setIcon(QIcon(picture));
}

void MainWindowNotices::updateDownloadProgress(const DownloadProgressData& data)
{
    if (m_progressSink)
        m_progressSink(data);
}

void MainWindowNotices::setTrayPicture(const TrayPicture& picture)
{
    QPixmap pixmap;
    LoadPixmapByFormat(picture.path, pixmap);
    // A head or logo that does not load shows its kind's default picture; the file is left alone.
    if (pixmap.isNull() && picture.fallbackKind >= 0)
        LoadHeadPixmap(QString(), pixmap, picture.fallbackKind);
    m_window->trayIconImage = QIcon(pixmap);
    if (m_window->trayIcon)
        m_window->trayIcon->setIcon(m_window->trayIconImage);
}

void MainWindowNotices::setTrayBlank()
{
    QPixmap blank(32, 32);
    blank.fill(Qt::transparent);
    if (m_window->trayIcon)
        m_window->trayIcon->setIcon(QIcon(blank));
}

}  // namespace KOVXU
