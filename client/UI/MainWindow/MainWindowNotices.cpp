#include "client/UI/MainWindow/MainWindowNotices.h"

#include "client/UI/Base/ScreenInfo.h"
#include "client/UI/Base/TipDlg.h"
#include "client/UI/Dialog/OnlineTipsDlg.h"
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/UI/MainWindow/MainPanelLists.h"
#include "client/UI/MainWindow/NoticeListWidget.h"
#include "client/UI/MainWindow/NoticeSoundPlayer.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Notify/MessageBoxPlacement.h"
#include "client/logic/Notify/PendingEvents.h"

#include <QtGui/QCursor>
#include <QtGui/QPixmap>
#include <QtWidgets/QToolButton>

namespace KOVXU {

// The stand-in lists of the main panel as the model sees them: no chat window is open and their
// rows do not blink yet.
class PanelListViews : public FriendsTabView, public GroupTabView, public RecentTabView
{
public:
    class Groups : public GroupListView
    {
    public:
        GroupChatWindowView* isCatDlgContains(const QString&) override { return nullptr; }
        void onShowReceivedGroupMsg(const QString&) override {}
        void onReceiveFGroupMsg(const CMessage&) override {}
        void currentCatDlgShow(const QString&) override {}
        void appendOneFlicker(const QString&) override {}
        void removeOneFlicker(const QString&) override {}
        void setGroupUnreadCount(const QString&) override {}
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

    ChatWindowView* isCatDlgContains(const QString&) override { return nullptr; }
    void addStrangerItem(const QString&) override {}
    void addSplashItem(const QString&) override {}
    void removeSplashItem(const QString&) override {}
    void addFtSessiontoUserItem(const QString&, const QString&) override {}
    void onRecvFileInvite(const MessageFileInvite&) override {}
    void onRecvIMMessage(const CMessage&) override {}
    void openChatDlgByAccount(const QString&) override {}
    void currentCatDlgShow(const QString&) override {}
    void openFriendStatusNotify() override {}
    void onRecvedVoipCall(const VoIPMessage&) override {}
    bool isCurrentVoipSession(int) override { return false; }
    void onReceiveVoipGone(const QString&) override {}
    void acceptVoipByMainWindow() override {}
    void onShowLostVoipMsg() override {}
    void onSucceedRevMyAddedBeFriendResult(const PSAddFriendRequest&) override {}
    void onSucceedAddfriendResult(const AddConfirmResult&) override {}
    void onFGroupManagerReceiveAskedForEnter(const CGroupDetail&, const CGroupMemberDetail&,
                                             const QString&) override
    {
    }
    void onFGroupManagerRejectAskedForEnter(const CGroupDetail&, const QString&) override {}
    void addFlickerItem(const QString&) override {}
    void removeFlickerItem(const QString&) override {}
    void setTmpOrGroupUnreadCount(const QString&) override {}

    Groups fixedGroups;
    Groups tempGroups;
};

MainWindowNotices::MainWindowNotices(KovMainWindow* window)
    : QObject(window),
      m_window(window),
      m_player(new NoticeSoundPlayer(this)),
      m_events(new PendingEvents(m_player, this)),
      m_lists(std::make_unique<PanelListViews>())
{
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
    return nullptr;
}

void MainWindowNotices::openOwnAccountWindow(const QString& account, const QList<CMessage>& pending)
{
    // The own-account short-message window comes with the short-message windows.
    RCS_LOG(2, "KOVXU::MainWindowNotices::openOwnAccountWindow", "own-account window for %s with %d messages",
            account.toUtf8().constData(), pending.size());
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
    if (!LoadPixmapByFormat(path, picture))
        picture.load(path);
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
    if (!LoadPixmapByFormat(picture.path, pixmap))
        pixmap.load(picture.path);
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
