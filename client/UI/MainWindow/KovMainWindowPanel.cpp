// The main panel of the main window once the user is logged in: the five list tabs and their
// slide, the title (head picture, presence menu, name, custom status, signature), the presence
// display, the bottom bar with the main menu and the companion windows they open; the application
// box with its tiles, the new-mail popups and the web links; the network status, the two global
// hot keys and sharing a chat message.
//
// Companion windows live in pointer members that are null while they are closed; each one's
// destroyed() resets its member, so the next request makes a new window. The managers' answers
// reach the slots through PanelServices; the windows of other parts through PanelWindows.
#include "client/UI/MainWindow/KovMainWindow.h"

#include "client/UI/Base/BDialog.h"
#include "client/UI/Base/GreyPicture.h"
#include "client/UI/Base/ScreenInfo.h"
#include "client/UI/Base/TipDlg.h"
#include "client/UI/Base/XMessageBox.h"
#include "client/UI/Dialog/AboutMirelDlg.h"
#include "client/UI/Dialog/AddAppDlg.h"
#include "client/UI/Dialog/ApplicationToolButton.h"
#include "client/UI/Dialog/NewEmailTipsDlg.h"
#include "client/UI/Friend/MyProfileDlg.h"
#include "client/UI/MainWindow/MainPanelLists.h"
#include "client/UI/MainWindow/MainWindowServices.h"
#include "client/UI/MainWindow/PanelWebLinks.h"
#include "client/UI/MainWindow/PanelWindows.h"
#include "client/UI/Settings/SystemSettingsDlg.h"
#include "client/UI/Widget/ClickLabel.h"
#include "client/UI/Widget/FlowLayout.h"
#include "client/api/MessageXmlObj.h"
#include "client/api/PresenceData.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovDesktopFunctions.h"
#include "client/core/KovMiniWindow.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/desktop/KovHotKey.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Panel/HotKeyCombination.h"
#include "client/logic/Panel/PanelServices.h"
#include "client/logic/Panel/PresenceDisplay.h"
#include "client/logic/Panel/ShareReference.h"

#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QCursor>
#include <QtGui/QDesktopServices>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolTip>

namespace KOVXU {

// Static, so it is shared by all instances and lives as long as the process. It is cleared the
// first time the address-book tab shows its loading state and is not set again here.
bool KovMainWindow::firstAddrBookLoading = true;

namespace {

// Dereferences the instance unchecked, so the window services must exist before any slot that
// calls this runs. PanelSession() has the same precondition for PanelServices.
MainWindowServices& PanelWindowServices()
{
    return *MainWindowServices::instance();
}

PanelServices& PanelSession()
{
    return *PanelServices::instance();
}

// Breaks every line of text so that no line is wider than width in metrics.
QString PanelWrapText(const QString& text, int width, const QFontMetrics& metrics)
{
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QString current;
        for (const QChar c : line) {
            // The isEmpty test lets a line take its first character whatever its width. Without
            // it, a character wider than the limit would put an empty line into the result.
            if (!current.isEmpty() && metrics.horizontalAdvance(current + c) > width) {
                out << current;
                current.clear();
            }
            current += c;
        }
        // Appended even when empty, so blank lines in the text survive and an empty text gives one
        // empty line.
        out << current;
    }
    return out.join(QLatin1Char('\n'));
}

// The text of an edit as it is sent: trimmed, without line breaks.
QString PanelEditedText(const WLineEdit* edit)
{
    // Breaks inside the text are removed without putting a space in their place: " a\nb " is sent
    // as "ab".
    return edit->realText().trimmed().remove(QLatin1Char('\n'));
}

// One tab button: the page it opens in mianStackedWidget and the resource paths of its two icons.
struct TabPage
{
    int page;
    const char* normal;
    const char* selected;
};

// Indexed by button id, while page is the index in the stacked widget. The two differ: button 0
// opens page 4 and button 1 opens page 0. The order must match the buttons array in
// on_switchButtonGroup_clicked, or a button would get another tab's icon and page.
const TabPage kTabs[] = {
    {4, ":/MainWindow/Skins_1/Icon/Main_RecentContact.png",
     ":/Icon/Skins_1/Icon/Main_RecentContact_hover.png"},
    {0, ":/MainWindow/Skins_1/Icon/Main_MyFriends_Normal.png",
     ":/MainWindow/Skins_1/Icon/Main_MyFriends.png"},
    {2, ":/MainWindow/Skins_1/Icon/Contacts.png", ":/MainWindow/Skins_1/Icon/Contacts_hover.png"},
    {1, ":/MainWindow/Skins_1/Icon/Main_FGroup.png", ":/MainWindow/Skins_1/Icon/Main_FGroup_hover.png"},
    {3, ":/MainWindow/Skins_1/Icon/Main_FindFriend.png",
     ":/MainWindow/Skins_1/Icon/Main_FindFriend_hover.png"},
};

const char* const kOfflineTipStart = "您已经处于离线状态，";
// The mini portal button's message when the companion program cannot be started.
const char* const kMiniPortalMissing =
    "无法打开微门户：没有找到 Mirel 的微门户程序，请重新安装 Mirel 后再试！";
// The update item's tip when the program's own version check got no answer.
const char* const kUpgradeCheckFailed = "检测升级失败，请检查您的网络连接后再试！";

}  // namespace

// Wires the panel's signals to their slots. These are plain connections, so this must run once per
// window: a second call would make each slot run twice per signal. The child widgets, menus and
// actions used here must already exist.
void KovMainWindow::initPanel()
{
    PanelServices* session = PanelServices::instance();
    connect(session, &PanelServices::SigSetShowStatus, this, &KovMainWindow::SlotSetShowStatus);
    connect(session, &PanelServices::SigSetCustomStatus, this, &KovMainWindow::SlotSetCustomStatus);
    connect(session, &PanelServices::SigGetMyAvatarResult, this, &KovMainWindow::onGetMyHeadPictureOnceAgain);
    connect(session, &PanelServices::SigGetMyDetailInfoResult, this,
            &KovMainWindow::slot_setMyNickNameAndSignatureOnFirstLogoin);
    // A saved profile change shows the signature at once, whether the panel's signature edit or
    // the profile dialog (which also reports its own saves) made it.
    connect(session, &PanelServices::SigUpdateMyInfoResult, this, [this](bool ok) {
        if (ok)
            onSucceedChangeSignature(PanelSession().GetShowName(), PanelSession().GetSignature());
    });
    connect(session, &PanelServices::SigGetSysAppInfoResult, this, &KovMainWindow::applicationLaunchBox);
    connect(session, &PanelServices::SigGetMyAppInfoResult, this, &KovMainWindow::onGetMyApplicationResult);
    connect(session, &PanelServices::SignalAppIcon, this, &KovMainWindow::SlotAppIcon);
    connect(session, &PanelServices::SigDeleteAppResult, this, &KovMainWindow::onDeleteMyApplicationResult);
    connect(session, &PanelServices::SigAddAppResult, this, &KovMainWindow::onAddMyApplicationResult);
    connect(session, &PanelServices::signalEmailNotify, this, &KovMainWindow::slotEmailNotify);
    connect(session, &PanelServices::siganlGetEmailNum, this, &KovMainWindow::slotEmailNum);
    connect(session, &PanelServices::SigNetworkStatus, this, &KovMainWindow::slot_NetworkStatus);

    // The address-book tab shows the address book the friend manager assembled.
    connect(CFriendMgr::GetInstance(), &CFriendMgr::signalAddrbookInfo, addressBookWidget,
            &AddressBookWidget::slotShowAddressBook);
    connect(CFriendMgr::GetInstance(), &CFriendMgr::signalEndLoading, addressBookWidget,
            &AddressBookWidget::IsShowLoading);
    // updateRecommendFriendCount has two overloads, one taking a count and one taking a message,
    // so qOverload has to pick the one that fits the signal.
    connect(maybeFriendsWidget, &MaybeFriendsListWidget::signalUpdateRecommendCount, this,
            qOverload<int>(&KovMainWindow::updateRecommendFriendCount));
    connect(statusToolButton, &QToolButton::clicked, this, &KovMainWindow::slot_OpenStateChangedMenu);
    connect(statusMenu, &QMenu::triggered, this, &KovMainWindow::slot_stateChangedTriggered);
    connect(bottomMenu, &QMenu::triggered, this, &KovMainWindow::onMBottomSysMenuTriggered);
    titleStatusToolButton->setPopupMode(QToolButton::InstantPopup);
    // The three lists and the system settings share one slot for opening the user's own profile.
    // That slot looks at sender() to place the window differently when the friends list asked.
    connect(friendsListWidget, &FriendsListWidget::signalLookSelfDetailsFriendListWidget, this,
            &KovMainWindow::on_labelTitleHead_clicked);
    connect(fixedGroupList, &GroupListWidget::signalLookSelfDetails, this,
            &KovMainWindow::on_labelTitleHead_clicked);
    connect(tempGroupList, &SessionListWidget::signalLookSelfDetails, this,
            &KovMainWindow::on_labelTitleHead_clicked);
    // A mobile number the find dialog did not find goes to the main menu's invitation window.
    connect(friendsListWidget, &FriendsListWidget::sig_toInviteRegister, this,
            &KovMainWindow::Slot_toInviteRegisterByPhone);
    // Shares from the friends list and from the group sessions meet in the same two slots, one for
    // friends and one for the broadcast composer.
    connect(friendsListWidget, &FriendsListWidget::signalShareFriendListWidget, this,
            &KovMainWindow::onShareMsgContent);
    connect(GrpSenWidget, &GroupSessionWidget::signalShareToFriendGrpListWt_2, this,
            &KovMainWindow::onShareMsgContent);
    connect(friendsListWidget, &FriendsListWidget::signalShareBroadcastListWidget, this,
            &KovMainWindow::onShareMsgContentToBroadcast);
    connect(GrpSenWidget, &GroupSessionWidget::signalShareToBroadcastGrpListWt_2, this,
            &KovMainWindow::onShareMsgContentToBroadcast);
    connect(pushButtonMyApp, &QAbstractButton::clicked, this, &KovMainWindow::Slot_HideOrShowMyApp);
    connect(toolButtonMiniGate, &QAbstractButton::clicked, this, &KovMainWindow::onMiniGateClicked);
    connect(netSetButton, &QAbstractButton::clicked, this, &KovMainWindow::onNetSettingPushButtonClicked);
    // currentChanged comes only when the page really changes, so the stored hot keys are
    // registered on the switch to the main panel and not on a repeated request for the page
    // already shown.
    connect(outStackedWidget, &QStackedWidget::currentChanged, this, &KovMainWindow::onPanelPageChanged);
    lineEditAutograph->setPlaceholderText(QStringLiteral("编辑个性签名"));
}

// ---- tabs

QString KovMainWindow::TabIcon(int buttonId, bool selected, int selectedTab)
{
    if (buttonId < 0 || buttonId > 4)
        return QString();
    // The friends button takes its normal icon from another resource path while the first tab is
    // selected. This test comes before the table lookup so that it wins.
    if (buttonId == 1 && selectedTab == 0)
        return QStringLiteral(":/Icon/Skins_1/Icon/Main_MyFriends_Normal.png");
    return QString::fromLatin1(selected ? kTabs[buttonId].selected : kTabs[buttonId].normal);
}

// Switches the tab in a fixed order: icons, data request, page change, then the slide. A press on
// the tab already shown ends early, so it neither repeats the request nor restarts the slide.
void KovMainWindow::on_switchButtonGroup_clicked(int id)
{
    if (id < 0 || id > 4)
        return;
    const int page = kTabs[id].page;
    if (mianStackedWidget->currentIndex() == page)
        return;
    // Position in this array is the button id, in the same order as kTabs.
    QAbstractButton* buttons[] = {toolButtonHuihua, toolButtonHaoyou, toolButton_AddressBook, toolButtonQunzu,
                                  toolButtonPengyou};
    // All five icons are set again, since the previously selected button has to return to its
    // normal icon as well.
    for (int b = 0; b < 5; ++b)
        buttons[b]->setIcon(QIcon(TabIcon(b, b == id, id)));

    bool refused = false;
    // The address book is requested from here only while the pending flag is set, and the flag is
    // cleared whatever the answer. A result other than 0 counts as refused and keeps the loading
    // display from starting below.
    if (id == 2 && addrBookRequestPending) {
        refused = PanelSession().ReqToGetAddrBookInfo() != 0;
        addrBookRequestPending = false;
    } else if (id == 4) {
        PanelSession().ReqToGetMaybeFriend();
    }
    mianStackedWidget->setCurrentIndex(page);
    // The loading display starts once per process and only when the request was not refused. The
    // friend manager's signalEndLoading is connected to the same IsShowLoading slot in initPanel.
    if (id == 2 && !refused && firstAddrBookLoading) {
        addressBookWidget->IsShowLoading(true);
        firstAddrBookLoading = false;
    }
    if (!animationIdle)
        return;
    // The geometry is read after setCurrentIndex, as the slide ends at the place the page has once
    // it is current.
    QWidget* pageWidget = mianStackedWidget->widget(page);
    const QRect end = pageWidget->frameGeometry();
    // The page starts one full width to the right and slides to its own place: a page at x 0 that
    // is 280 wide starts at x 280.
    startGeometryAnimation(pageWidget, QRect(end.x() + end.width(), end.y(), end.width(), end.height()), end);
    // The dynamic property works as a run-once mark. It is reset after the first load, and a
    // property that was never set also reads as false, so later visits do not load the records
    // again.
    if (id == 0 && recentRecordWidget->property("first_init_").toBool()) {
        recentRecordWidget->loadRecentRecords();
        recentRecordWidget->setProperty("first_init_", 0);
    }
}

// The count is ignored: whatever the number, the button's text is emptied.
void KovMainWindow::updateRecommendFriendCount(int)
{
    toolButtonPengyou->setText(QString());
}

void KovMainWindow::updateRecommendFriendCount(const CMessage& msg)
{
    // A recommendation goes straight into the list only while the list is visible. Pressing that
    // tab asks for the recommendations anyway through ReqToGetMaybeFriend.
    if (maybeFriendsWidget->isVisible())
        maybeFriendsWidget->pushRecommendedFriend(msg);
    updateRecommendFriendCount(0);
}

// ---- presence

void KovMainWindow::slot_OpenStateChangedMenu()
{
    // geometry() is relative to the button's parent, so the corner is mapped from the parent and
    // not from the button. For a button at (20, 30) sized 24 by 16, bottomLeft() is (20, 45), as
    // QRect's bottom is y plus height minus 1. The menu then opens at (30, 61) in the parent's
    // coordinates.
    const QRect g = statusToolButton->geometry();
    const QPoint corner = statusToolButton->parentWidget()->mapTo(this, g.bottomLeft());
    statusMenu->popup(mapToGlobal(corner) + QPoint(10, statusToolButton->height()));
}

// The choice made on the login form. It sends no request and only keeps the code in presence and
// shows it on the button: 6 for hiding, 7 for online. Other actions leave everything as it was.
void KovMainWindow::slot_stateChangedTriggered(QAction* a)
{
    const PresenceDisplay d = PresenceDisplayOf(a == actionHiding ? 6 : 7);
    if (a != actionOnline && a != actionHiding)
        return;
    statusToolButton->setText(d.text);
    statusToolButton->setIcon(QIcon(d.statusIcon));
    presence = d.keptCode;
}

// Handles the title's menu, which mixes the sound switch with the presence choices. The sound
// switch returns before the presence part, so toggling it sends no status.
void KovMainWindow::on_titleStatusToolButton_triggered(QAction* a)
{
    if (loginStackedWidget->currentIndex() == 0 && outStackedWidget->currentIndex() == kLoginPage)
        return;  // the login form shows
    if (a == action_CloseVoice) {
        MainWindowServices& services = PanelWindowServices();
        const QString key = QStringLiteral("CloseAllSounds");
        // The user's own value wins, with the configuration value as its default and 0 if neither
        // is set. A value other than 0 is shown by the tick icon, and each press turns it over
        // between 0 and 1.
        const int v = services.GetIntValue(key, services.GetConfigInt(key, 0), kUserScope);
        if (v != 0) {
            action_CloseVoice->setIcon(QIcon(QString()));
            services.SetIntValue(key, 0, kUserScope);
        } else {
            action_CloseVoice->setIcon(QIcon(QStringLiteral(":/Icon/Skins_1/Icon/icon_RightMenuHook.png")));
            services.SetIntValue(key, 1, kUserScope);
        }
        // Written at once, after either branch has changed the value in the settings.
        services.WriteAllSetting2DB();
        return;
    }
    if (a == actionOnline)
        presence = 7;
    else if (a == actionHiding)
        presence = 6;
    else if (a == actionOffline)
        presence = 8;
    else
        return;
    // Only the request leaves here. The title and tray icons change in onChangePsStatus, which
    // SlotSetShowStatus calls when the answer is a success.
    PanelWindowServices().SetShowStatus(presence, true);
}

void KovMainWindow::SlotSetShowStatus(bool ok, int show)
{
    RCS_LOG(2, "KOVXU::KovMainWindow::SlotSetShowStatus", "iSuccess:%d, showStatus:%s", ok ? 1 : 0,
            PresenceShowToString(show).toUtf8().constData());
    // A refused change leaves the icons and the head picture showing the status they had before.
    if (ok)
        onChangePsStatus(show);
}

// Applies a status code to everything that displays it. PresenceDisplayOf turns the code into
// icons, an offline mark and the code to keep, so presence may end up different from the code
// passed in.
void KovMainWindow::onChangePsStatus(int code)
{
    RCS_LOG(2, "KOVXU::KovMainWindow::onChangePsStatus", "onChangePsStatus, psVal:%d", code);
    const PresenceDisplay d = PresenceDisplayOf(code);
    presence = d.keptCode;
    titleStatusToolButton->setIcon(QIcon(d.statusIcon));
    trayIcon->setIcon(QIcon(d.trayIcon));
    // The head picture is loaded again from its file each time, because greying replaces the
    // pixels shown. Coming back online could not restore the colours from the label.
    setTitleHead(PanelWindowServices().GetFacePath(), d.offline);
}

// Tries the given picture first, then the default head from the skin folder. If neither loads, the
// label is left empty.
void KovMainWindow::setTitleHead(const QString& path, bool greyed)
{
    QPixmap head;
    LoadHeadPixmap(path, head, kHeadFriend);
    if (head.isNull())
        head.load(GetClientPath(kPathSkinBackground) + QStringLiteral("Friend_DefaultHead_0.png"));
    // Scaled before greying, so the grey conversion works on 40 by 40 pixels however large the
    // file is. The aspect ratio is ignored, so a picture that is not square is stretched.
    if (greyed && !head.isNull())
        head = KOVXU::GreyPicture(head.scaled(40, 40, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // Cleared first so that an old picture does not stay when no new one could be loaded.
    labelTitleHead->clear();
    if (!head.isNull())
        labelTitleHead->setPixmap(head.scaled(40, 40, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// The path in the signal is not used. The picture comes from the services' current face path, and
// a failure or an empty path keeps the picture already shown.
void KovMainWindow::onGetMyHeadPictureOnceAgain(bool ok, const QString&)
{
    const QString path = PanelWindowServices().GetFacePath();
    if (!ok || path.isEmpty())
        return;
    setTitleHead(path, false);
}

// ---- custom status and signature

void KovMainWindow::on_labelZhuangtai_clicked()
{
    labelZhuangtai->hide();
    lineEditZhuangtai->setText(customStatus, false);
    lineEditZhuangtai->show();
    lineEditZhuangtai->setFocus();
}

// Qt emits editingFinished on Return and also when the focus is lost, so leaving the edit
// untouched ends here too. The comparison keeps such a visit from sending a request.
void KovMainWindow::on_lineEditZhuangtai_editingFinished()
{
    lineEditZhuangtai->deselect();
    const QString t = PanelEditedText(lineEditZhuangtai);
    // customStatus is not changed here, so the stored value stays as it was while the request is
    // under way.
    if (t != customStatus)
        PanelSession().SetCustomStatus(t);
    lineEditZhuangtai->hide();
    displayNameLabel->show();
    labelZhuangtai->show();
    lineEditZhuangtai->clearFocus();
}

void KovMainWindow::on_lineEditAutograph_editingFinished()
{
    lineEditAutograph->deselect();
    const QString t = PanelEditedText(lineEditAutograph);
    if (t != signature) {
        // The edit shows the old signature until the profile dialog reports the saved one.
        lineEditAutograph->setText(signature, false);
        PanelSession().RequestUpdateSelfInfo(t, -1, -1, -1);
    }
    // Giving up the focus ends the editing, and moving the cursor to 0 makes a long signature show
    // its beginning rather than its end.
    lineEditAutograph->clearFocus();
    lineEditAutograph->setCursorPosition(0);
}

// Puts a saved name and signature into the title, the tooltips and the tray. It is reached from
// the update result, from the profile dialog and from the first load after login, so it must stay
// harmless when run twice with the same values.
void KovMainWindow::onSucceedChangeSignature(const QString& nickname, const QString& sign)
{
    // Stored before the edit is filled, since on_lineEditAutograph_editingFinished compares the
    // edit's text with it to decide whether something changed.
    signature = sign;
    lineEditAutograph->setText(sign, false);
    lineEditAutograph->setCursorPosition(0);
    QString tip = PanelWrapText(sign, lineEditAutograph->width(), lineEditAutograph->fontMetrics());
    // The body tags make Qt treat the tip as rich text, so the signature is escaped to show
    // characters such as < literally. A blank signature gets no tags and so ends as an empty
    // tooltip, which Qt does not show.
    if (!tip.trimmed().isEmpty())
        tip = QStringLiteral("<body>") + tip.toHtmlEscaped() + QStringLiteral("</body>");
    lineEditAutograph->setToolTip(tip.trimmed());

    showDisplayName(nickname);
    QString nameTip = nickname;
    // Breaks the name after each 40 characters. The step is 41 because the inserted line break
    // takes one position itself: breaks go in at 40, 81 and 122, leaving 40 characters between
    // them.
    for (int i = 40; i < nameTip.size(); i += 41)
        nameTip.insert(i, QLatin1Char('\n'));
    displayNameLabel->setToolTip(nameTip);
    trayIcon->setToolTip(QStringLiteral("\n") + nickname + QStringLiteral("(") +
                         PanelWindowServices().GetUserID() + QStringLiteral(")"));
}

// Fills the title when the user's details arrive, reusing onSucceedChangeSignature. That method
// also overwrites the name's tooltip and the tray text, so the first is saved before the call and
// put back, and the second is set again with GetDisplayName().
void KovMainWindow::slot_setMyNickNameAndSignatureOnFirstLogoin(bool ok, QString)
{
    if (!ok)
        return;
    const QString nameTip = displayNameLabel->toolTip();
    onSucceedChangeSignature(PanelSession().GetShowName(), PanelSession().GetSignature());
    displayNameLabel->setToolTip(nameTip);
    trayIcon->setToolTip(QStringLiteral("\n") + PanelSession().GetDisplayName() + QStringLiteral("(") +
                         PanelWindowServices().GetUserID() + QStringLiteral(")"));
}

// ---- profile

void KovMainWindow::on_labelTitleHead_clicked()
{
    // Read before the profile dialog is fetched, so the dialog itself cannot be taken for the
    // window the user came from.
    QWidget* active = QApplication::activeWindow();
    // sender() is that of the slot now running. When the main menu's handler calls this method
    // directly, sender() is the menu, so the window is not treated as opened from the friends
    // list.
    const bool fromFriends = sender() == friendsListWidget;
    QWidget* d = PanelWindows::instance()->ProfileDialog();
    // Fresh details are requested only while online. Offline, the dialog opens with what it has.
    if (!PanelSession().IsOffline())
        PanelSession().RequestGetSelfInfo();
    if (!d)
        return;
    // This runs on each request and may meet the same dialog again. Qt::UniqueConnection keeps the
    // signals connected once, or one save would be reported several times. It works only with
    // member function pointers, not with lambdas.
    if (auto* profile = qobject_cast<MyProfileDlg*>(d)) {
        connect(profile, &MyProfileDlg::signalSucceedChangeSignature, this,
                &KovMainWindow::onSucceedChangeSignature, Qt::UniqueConnection);
        connect(profile, &MyProfileDlg::signalToSysSettings, this, &KovMainWindow::onOpenSysSetInPersonalSet,
                Qt::UniqueConnection);
    }
    // With no active window there is nothing to stand beside, so the dialog is centred in the
    // available screen area, as it also is for the friends list. For an area centred at (960, 520)
    // and a dialog of 400 by 600, the corner goes to (760, 220).
    if (!active || fromFriends) {
        const QRect area = ScreenInfo::availableGeometry();
        d->move(area.center() - QPoint(d->width() / 2, d->height() / 2));
    } else if (auto* dialog = qobject_cast<BDialog*>(d)) {
        dialog->moveBesideRect(active->geometry());
    }
    if (d->isHidden())
        d->show();
    const QString face = PanelWindowServices().GetFacePath();
    // The head picture is handed to the dialog once. An empty path leaves the flag set, so a later
    // opening tries again.
    if (profileHeadPending && !face.isEmpty()) {
        PanelWindows::instance()->SetProfileHeadPicture(d, face);
        profileHeadPending = false;
    }
    raiseWindow(d);
}

// showNormal() is needed for a hidden or minimized window, as activating alone does not bring it
// back. A visible window skips it, so a maximized one keeps its size.
void KovMainWindow::raiseWindow(QWidget* window)
{
    if (!window->isVisible() || window->isMinimized())
        window->showNormal();
    window->activateWindow();
}

// ---- bottom bar and main menu

void KovMainWindow::showOfflineTip(const QString& text)
{
    TipDlg::showTip(this, QStringLiteral("提示"), QString(), text, 2, false);
}

// Besides the buttons, the broadcast hot key and the settings entries call this with a button's
// id, so they go through the same offline check and the same opening steps.
void KovMainWindow::on_bottomButtonGroup_clicked(int id)
{
    switch (id) {
        case 0: {
            // The popup has to end 5 pixels above the bottom bar, so its top is worked out from
            // its height. With a window 600 high, a menu of 200 and a bar of 40, y is 355 and the
            // menu ends at 555. sizeHint() is used since the menu may not have been laid out yet.
            const int y = height() - bottomMenu->sizeHint().height() - bottomWidget->height() - 5;
            bottomMenu->popup(mapToGlobal(QPoint(6, y)));
            break;
        }
        case 1:
            if (PanelSession().IsOffline())
                showOfflineTip(QString::fromUtf8(kOfflineTipStart) +
                               QStringLiteral("暂时无法发送广播，请上线后再次尝试！"));
            else
                showBroadcastWindow();
            break;
        case 2:
            if (PanelSession().IsOffline())
                showOfflineTip(QString::fromUtf8(kOfflineTipStart) +
                               QStringLiteral("暂时无法发送短信息，请上线后再次尝试！"));
            else
                onShowSelectMemberDialog();
            break;
        case 3:
            // Page 5 is the application box, which makes this button a toggle: a second press goes
            // back through the friends button instead of asking for the applications again.
            if (mianStackedWidget->currentIndex() == 5) {
                toolButtonHaoyou->click();
                return;
            }
            toolButtonForHidingchecked->setChecked(true);
            mianStackedWidget->setCurrentIndex(5);
            PanelSession().RequestGetMyAppInfo();
            // The 4 has to match the type test in applicationLaunchBox, which drops answers of any
            // other type.
            PanelSession().RequestGetSysAppInfo(4);
            break;
        case 4: {
            QWidget* s = PanelWindows::instance()->SystemSettingsDialog(true);
            if (!s)
                return;
            // Connected before the dialog shows, so no choice made in it is missed. The call is
            // repeated each time the dialog is requested, which its unique connections allow.
            connectSystemSettings(s);
            if (s->isHidden()) {
                s->show();
                // Beside the panel, which may stay on top of it; placed once it is mapped.
                if (auto* frame = qobject_cast<BDialog*>(s))
                    BDialog::placeOnScreen(frame, [this, frame] { frame->moveBesideRect(frameGeometry()); });
            }
            raiseWindow(s);
            break;
        }
        default:
            break;
    }
}

void KovMainWindow::showBroadcastWindow()
{
    QWidget* composer = PanelWindows::instance()->BroadcastWindow();
    if (!composer)
        return;
    // Has to be read before showNormal(), after which it would be false each time. Only a window
    // that was hidden is placed, so one the user has moved stays where it is.
    const bool hidden = composer->isHidden();
    composer->showNormal();
    composer->activateWindow();
    // A window of its own, which the panel staying on top would cover: it opens beside the panel.
    if (hidden)
        BDialog::placeBeside(composer, this);
}

// One short-message window at a time: while the member is set, the open window is restored and
// activated. onFSendDlgDestoryed clears the member, without which this branch would use a deleted
// window.
void KovMainWindow::onShowSelectMemberDialog()
{
    if (fSendDlg) {
        fSendDlg->showNormal();
        fSendDlg->activateWindow();
        return;
    }
    fSendDlg = PanelWindows::instance()->CreateShortMessageDlg();
    if (!fSendDlg)
        return;
    connect(fSendDlg, &QObject::destroyed, this, &KovMainWindow::onFSendDlgDestoryed);
    fSendDlg->show();
    BDialog::placeBeside(fSendDlg, this);
}

// Also called directly by Slot_toInviteRegisterByPhone with the invitation action, so the offline
// test and the creation of that window are kept in one place.
void KovMainWindow::onMBottomSysMenuTriggered(QAction* a)
{
    if (a == actionInviteRegister) {
        if (PanelSession().IsOffline()) {
            showOfflineTip(QString::fromUtf8(kOfflineTipStart) +
                           QStringLiteral("暂时无法邀请注册，请上线后再次尝试！"));
            return;
        }
        // The member is set only when creation succeeds, and the connection is made only for a new
        // window, so reopening an existing one does not add further connections.
        if (!inviteRegisterDlg) {
            inviteRegisterDlg = PanelWindows::instance()->CreateInviteRegisterDlg();
            if (!inviteRegisterDlg)
                return;
            connect(inviteRegisterDlg, &QObject::destroyed, this, &KovMainWindow::onInviteRegisterDlgDeatory);
        }
        if (!inviteRegisterDlg->isVisible() || inviteRegisterDlg->isMinimized())
            raiseWindow(inviteRegisterDlg);
    } else if (a == actionPersonalSetting) {
        on_labelTitleHead_clicked();
    } else if (a == actionSysSetting) {
        on_bottomButtonGroup_clicked(4);
    } else if (a == actionOnlineUpdate) {
        bool checkFailed = false;
        // A check that got no answer found out nothing: it is told as a failure, never as the
        // latest version.
        if (PanelSession().StartUpgradeProgram(0, &checkFailed))
            TipDlg::showTip(this, QStringLiteral("在线升级"), QString(),
                            checkFailed ? QString::fromUtf8(kUpgradeCheckFailed)
                                        : QStringLiteral("您的 Mirel 已经是最新版本，感谢您的支持！"),
                            checkFailed ? 2 : 0, false);
    } else if (a == actionAboutMirel) {
        if (!aboutMirelDlg) {
            // Created without a parent, so this window does not own it and it is a top-level
            // window of its own. The destroyed() connection is what keeps the member valid.
            aboutMirelDlg = new AboutMirelDlg(nullptr);
            connect(aboutMirelDlg, &QObject::destroyed, this, &KovMainWindow::onAboutMirelDlgDestoryed);
        }
        if (!aboutMirelDlg->isVisible() || aboutMirelDlg->isMinimized())
            raiseWindow(aboutMirelDlg);
    } else if (a == actionLogout) {
        // The question is asked only while there are file transfers. Any answer other than 1
        // returns before cancelAllFtSession(), so those transfers keep running.
        if (friendsListWidget->ftSessionCount() != 0 &&
            XMessageBox::showQuestion(this, QStringLiteral("提示"),
                                      QStringLiteral("您还有未完成的文件传输，是否关闭？"), false, 1) != 1)
            return;
        friendsListWidget->cancelAllFtSession();
        if (XMessageBox::showWarningQuestion(this, QStringLiteral("提示"),
                                             QStringLiteral("您确定要退出，更换其它帐号登录吗？"),
                                             false) == 1) {
            PanelWindowServices().RestartExe();
            close();
        }
    } else if (a == actionExitProgress) {
        close();
    } else if (a == actionLinkToMirelHomePage) {
        // An address that is refused is only logged, and the user sees no message.
        if (!OpenPanelWebPage(this, GetMirelHomepage()))
            RCS_LOG(1, "KOVXU::KovMainWindow::onMBottomSysMenuTriggered", "%s",
                    "home page is no web address");
    } else if (a == actionShowNewFeature) {
        showNewCharacteristics();
    }
}

void KovMainWindow::onOpenSysSetInPersonalSet()
{
    on_bottomButtonGroup_clicked(4);
}

void KovMainWindow::onSysSetInTrayClicked()
{
    on_bottomButtonGroup_clicked(4);
}

// Offline, the menu handler shows its tip and may leave the member null, so it is tested before
// use. The number is appended to the first text edit in the window, keeping numbers already
// entered there.
void KovMainWindow::Slot_toInviteRegisterByPhone(const QString& number)
{
    onMBottomSysMenuTriggered(actionInviteRegister);
    if (!inviteRegisterDlg)
        return;
    if (QTextEdit* box = inviteRegisterDlg->findChild<QTextEdit*>())
        box->append(number);
}

// Clears the member when the window goes, as the slots after it do for theirs. The object is
// already in its destructor at this point, so only the pointer is reset and nothing is called on
// it.
void KovMainWindow::onKovNetWorkSetDlgDestory(QObject*)
{
    netWorkSetDlg = nullptr;
}

void KovMainWindow::onInviteRegisterDlgDeatory(QObject*)
{
    inviteRegisterDlg = nullptr;
}

void KovMainWindow::onAboutMirelDlgDestoryed(QObject*)
{
    aboutMirelDlg = nullptr;
}

void KovMainWindow::onFSendSelectDlgDestoryed(QObject*)
{
    fSendSelectDlg = nullptr;
}

void KovMainWindow::onFSendDlgDestoryed(QObject*)
{
    fSendDlg = nullptr;
}

void KovMainWindow::onNewEmailTipsDlgDeatory(QObject* dialog)
{
    // Only the newest popup is held; an older one closing leaves the member alone.
    if (dialog == newEmailTipsDlg)
        newEmailTipsDlg = nullptr;
}

void KovMainWindow::onAddApplicationDlgDestoryed(QObject*)
{
    addApplicationDlg = nullptr;
}

// ---- application box

void KovMainWindow::replaceTiles(QWidget* container, QList<ApplicationToolButton*>& tiles)
{
    tiles.clear();
    if (QLayout* old = container->layout()) {
        // Deleting a layout does not delete its widgets, so the direct children are deleted one by
        // one. This also removes the add button, which is in no tile list. Only direct children
        // are taken, as each one deletes its own.
        for (QWidget* child : container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        // The old layout has to be gone before the caller sets a new one, because
        // QWidget::setLayout does not replace an existing layout.
        delete old;
    }
}

// Rebuilds the system applications' box. A failed answer or one of another type returns before
// replaceTiles, so the tiles shown stay.
void KovMainWindow::applicationLaunchBox(bool ok, const QString&, const AppInfoMap& apps, int type)
{
    if (!ok || type != 4)
        return;
    replaceTiles(scrollAreaWidgetContentsHotApp, hotAppButtons);
    for (const AppInfo& info : apps) {
        // Skips an application whose id already has a tile: ids A, B, A give two tiles, and the
        // first A wins. SlotAppIcon finds tiles by this id.
        bool seen = false;
        for (ApplicationToolButton* tile : hotAppButtons)
            seen = seen || tile->appId() == info.appID;
        if (seen)
            continue;
        auto* tile = new ApplicationToolButton(this);
        tile->setAppInfo(info, 0);
        hotAppButtons.append(tile);
    }
    auto* layout = new FlowLayout(nullptr, 4, 4, 4);
    for (ApplicationToolButton* tile : hotAppButtons)
        layout->addWidget(tile);
    // setLayout moves the tiles from this window to the container, and so makes them the direct
    // children that replaceTiles deletes next time.
    scrollAreaWidgetContentsHotApp->setLayout(layout);
}

// Rebuilds the user's own box, with a delete connection on each tile and the add button at the
// end. It runs after login requests and after each successful addition or finished deletion, so
// the box follows the server's list and not local edits.
void KovMainWindow::onGetMyApplicationResult(bool ok, const QString&, const AppInfoMap& apps)
{
    if (!ok)
        return;
    replaceTiles(scrollAreaWidgetContentsMyApp, myAppButtons);
    for (const AppInfo& info : apps) {
        bool seen = false;
        for (ApplicationToolButton* tile : myAppButtons)
            seen = seen || tile->appId() == info.appID;
        if (seen)
            continue;
        auto* tile = new ApplicationToolButton(this);
        // Own tiles get 1 here and the system ones get 0 in applicationLaunchBox.
        tile->setAppInfo(info, 1);
        myAppButtons.append(tile);
    }
    auto* layout = new FlowLayout(nullptr, 4, 4, 4);
    QStringList ids;
    for (ApplicationToolButton* tile : myAppButtons) {
        layout->addWidget(tile);
        ids << tile->appId();
        connect(tile, &ApplicationToolButton::TopRightButtonClicked, this,
                &KovMainWindow::onDeleteMyApplicationClicked);
    }
    // An open add dialog is told the new ids, so that it agrees with the box after an application
    // was added or deleted.
    if (addApplicationDlg)
        addApplicationDlg->setMyAppIds(ids);
    auto* add = new ClickLabel(this);
    add->setFixedSize(60, 60);
    add->setObjectName(QStringLiteral("addApp"));
    add->setStyleSheet(QStringLiteral(
        "#addApp{image:url(:/Login/Skins_1/Icon/Login_Register.png);border-radius:8px;"
        "border:1px solid #e2f0fc;background:transparent;}#addApp:hover{background:#e2f0fc;}"));
    connect(add, &ClickLabel::clicked, this, &KovMainWindow::Slot_OpenAllApplication);
    layout->addWidget(add);
    scrollAreaWidgetContentsMyApp->setLayout(layout);
    // The list is current again, so deletion is allowed. The flag is also set when a delete
    // request is answered.
    myAppsReady = true;
}

void KovMainWindow::SlotAppIcon(const QString& appId, bool ok, const QString& path)
{
    if (!ok)
        return;
    // Goes through both boxes without stopping at a match, since one application can have a tile
    // in each of them.
    for (ApplicationToolButton* tile : hotAppButtons + myAppButtons)
        if (tile->appId() == appId)
            tile->setAppIcon(path);
}

void KovMainWindow::onDeleteMyApplicationClicked(QString appId, int mode)
{
    // Drops clicks while a deletion is under way, so a second click during the delay sends no
    // second request. The flag goes false below and returns to true with the answer or a new list.
    if (!myAppsReady || mode != 1)
        return;
    myAppsReady = false;
    // The pause before the request runs on a timer, so the window keeps painting meanwhile.
    QTimer::singleShot(deleteAppDelayMs, this,
                       [appId] { PanelSession().RequestDeleteApp(QStringList{appId}); });
}

// The list is requested again after a failure too, so the box shows what the server still holds.
// The flag is released first, or a failed deletion would block later ones.
void KovMainWindow::onDeleteMyApplicationResult(bool ok, const QString&)
{
    myAppsReady = true;
    if (!ok)
        XMessageBox::showMessage(this, QStringLiteral("提示"), QStringLiteral("删除应用失败,请稍后再试！"),
                                 2);
    PanelSession().RequestGetMyAppInfo();
}

void KovMainWindow::onAddMyApplicationResult(bool ok, const QString&)
{
    if (ok)
        PanelSession().RequestGetMyAppInfo();
}

void KovMainWindow::Slot_HideOrShowMyApp()
{
    // isHidden() tells whether the box itself was hidden, while isVisible() would also be false
    // when only a parent is hidden. Using it makes the toggle right in both cases, and the arrow
    // is then chosen from the new state.
    scrollAreaWidgetContentsMyApp->setVisible(scrollAreaWidgetContentsMyApp->isHidden());
    pushButtonMyApp->setIcon(QIcon(scrollAreaWidgetContentsMyApp->isHidden()
                                       ? QStringLiteral(":/QTreeView/Skins_1/Icon/ArrowRight_2.png")
                                       : QStringLiteral(":/QTreeView/Skins_1/Icon/ArrowDown_2.png")));
}

void KovMainWindow::Slot_OpenAllApplication()
{
    if (addApplicationDlg) {
        addApplicationDlg->showNormal();
        addApplicationDlg->activateWindow();
        return;
    }
    addApplicationDlg = new AddAppDlg(nullptr);
    // The dialog starts with the ids of the tiles now shown. Later changes reach it through
    // onGetMyApplicationResult while it stays open.
    QStringList ids;
    for (ApplicationToolButton* tile : myAppButtons)
        ids << tile->appId();
    addApplicationDlg->setMyAppIds(ids);
    connect(addApplicationDlg, &QObject::destroyed, this, &KovMainWindow::onAddApplicationDlgDestoryed);
    addApplicationDlg->show();
    BDialog::placeBeside(addApplicationDlg, this);
}

// ---- e-mail and web links

void KovMainWindow::slotEmailNotify(const MessageNtfEMail& notice)
{
    MailNoticeInfo fields;
    // A body that cannot be parsed does not stop the popup. The fields are reset so that nothing
    // half-filled is shown, and the popup appears with empty texts.
    if (!ParseMailNoticeBody(fields, notice.m_strBody))
        fields = MailNoticeInfo();
    MainWindowServices& services = PanelWindowServices();
    const QString key = QStringLiteral("MailTipSwitch");
    // The switch counts as on unless it is stored as 0, because the configuration default is 1.
    if (services.GetIntValue(key, services.GetConfigInt(key, 1), kUserScope) == 0)
        return;
    // Each notice gets its own popup, and the member moves on to the newest while older ones stay
    // open. That is why onNewEmailTipsDlgDeatory compares before it clears the member.
    newEmailTipsDlg = new NewEmailTipsDlg(nullptr);
    connect(newEmailTipsDlg, &QObject::destroyed, this, &KovMainWindow::onNewEmailTipsDlgDeatory);
    connect(newEmailTipsDlg, &NewEmailTipsDlg::signalToGetNewEmail, this,
            &KovMainWindow::onnewMailTipDlgclicked);
    newEmailTipsDlg->setEmailInfo(fields.m_fields[3], fields.m_fields[1], fields.m_fields[6]);
    newEmailTipsDlg->show();
}

void KovMainWindow::onnewMailTipDlgclicked(const QString&)
{
    QString portal = UrlConfigMap::GetEmailPcWebUrl();
    // Trailing slashes are removed so that the path joins with exactly one: "host/" and "host//"
    // both give "host/mail/login.action".
    while (portal.endsWith(QLatin1Char('/')))
        portal.chop(1);
    if (!OpenPanelWebPage(this, portal + QStringLiteral("/mail/login.action")))
        RCS_LOG(1, "KOVXU::KovMainWindow::onnewMailTipDlgclicked", "%s", "web mail is no web address");
}

void KovMainWindow::slotEmailNum(QString&) {}

void KovMainWindow::slotOpenMiniWeb()
{
    // Called directly, so sender() inside it is still the object that triggered this slot.
    // Stopping the timer afterwards makes the automatic opening happen once.
    onMiniGateClicked();
    miniWebTimer->stop();
}

void KovMainWindow::onMiniGateClicked()
{
    // PanelWebUrl gives an empty URL when there is no usable address. That case is only logged,
    // and the companion program is not started.
    const QUrl portal = PanelWebUrl(GetMirelMiniHomepage());
    if (portal.isEmpty()) {
        RCS_LOG(1, "KOVXU::KovMainWindow::onMiniGateClicked", "%s", "no mini portal address");
        return;
    }
    if (OpenMiniWindow(portal.toString()))
        return;
    RCS_LOG(1, "KOVXU::KovMainWindow::onMiniGateClicked", "%s", "mini portal not opened");
    // The companion program is missing or not this installation's own: a user who pressed the
    // button learns that nothing will open; the portal opened after a login (the timer's) stays
    // silent.
    if (!qobject_cast<QTimer*>(sender()))
        XMessageBox::showMessage(this, QStringLiteral("提示"), QString::fromUtf8(kMiniPortalMissing), 2);
}

void KovMainWindow::on_regNewIdButton_clicked()
{
    OpenPanelWebPage(this, UrlConfigMap::GetRegisterUrl());
}

void KovMainWindow::on_forgetPWButton_clicked()
{
    OpenPanelWebPage(this, UrlConfigMap::GetForgetPasswordUrl());
}

void KovMainWindow::onNetSettingPushButtonClicked()
{
    // exec() below runs its own event loop, so this slot can be entered again while the dialog is
    // open. The member is set before exec(), which makes this test stop a second dialog.
    if (netWorkSetDlg)
        return;
    QDialog* dialog = PanelWindows::instance()->CreateNetWorkSetDlg();
    if (!dialog)
        return;
    netWorkSetDlg = dialog;
    connect(dialog, &QObject::destroyed, this, &KovMainWindow::onKovNetWorkSetDlgDestory);
    // Beside the login window, which stays on top and would cover it; placed once it is mapped.
    if (auto* frame = qobject_cast<BDialog*>(dialog)) {
        // exec() does not return until the dialog closes, so the placement is queued before it and
        // runs inside its event loop. The dialog is the context object, so the call is dropped if
        // the dialog is gone by then.
        QTimer::singleShot(0, frame, [this, frame] {
            BDialog::placeOnScreen(frame, [this, frame] { frame->moveBesideRect(frameGeometry()); });
        });
    }
    dialog->exec();
}

// ---- network status

void KovMainWindow::slot_NetworkStatus(int status)
{
    RCS_LOG(2, "KOVXU::KovMainWindow::slot_NetworkStatus", "NetStatus:%d", status);
    if (outStackedWidget->currentIndex() == kLoginPage)
        return;
    netStatus = status;
    friendsListWidget->slot_NetworkStatus(status);
    GrpSenWidget->slot_NetworkStatus(status);
    maybeFriendsWidget->slot_NetworkStatus(status);
    recentRecordWidget->slot_NetworkStatus(status);
    // Status 1 enables all the menu's actions again. Any other status disables only the
    // invitation, so settings, logout and exit stay usable without a connection.
    if (status == 1) {
        for (QAction* action : bottomMenu->actions())
            action->setEnabled(true);
        trayIconImage = QIcon(QStringLiteral(":/Other/Skins_1/Icon/Logo.png"));
    } else {
        actionInviteRegister->setEnabled(false);
        trayIconImage = QIcon(QStringLiteral(":/MainWindow/Skins_1/Icon/logoOffLine.png"));
    }
    trayIcon->setIcon(trayIconImage);
    if (status == 3 || status == -1 || status == 2)
        freshLogin = true;
}

// ---- hot keys

void KovMainWindow::slot_HotKeytoggle(int id, uint, uint)
{
    if (id == HotKeyIds::kGetMessage) {
        ShowNormal();
        emit signalSetHotKeyBackToSys(HotKeyIds::kGetMessage);
    } else if (id == HotKeyIds::kFeeds) {
        on_bottomButtonGroup_clicked(1);
        emit signalSetHotKeyBackToSys(HotKeyIds::kFeeds);
    }
}

// Replaces the combination of one hot key, both for the settings dialog and for the stored keys
// after login. m_registeredHotKeys lists just the ids whose registration succeeded, which
// releaseHotKeys relies on.
void KovMainWindow::slot_setHotKey(int id, const QString& keys)
{
    if (keys == tr("无")) {
        UnregisterGlobalHotKey(this, id);
        m_registeredHotKeys.removeAll(id);
        return;
    }
    const HotKeyCombination k = ParseHotKeyCombination(keys);
    // The old combination is released before the new one is registered, and its id leaves the list
    // first. Calling this repeatedly for one id therefore never lists it twice, and after a failed
    // registration the id is not listed.
    UnregisterGlobalHotKey(this, id);
    m_registeredHotKeys.removeAll(id);
    // A combination another program holds stays unregistered, without a message.
    if (RegisterGlobalHotKey(this, id, k.modifiers, k.virtualKey))
        m_registeredHotKeys.append(id);
    else
        RCS_LOG(1, "KOVXU::KovMainWindow::slot_setHotKey", "hot key %d (%s) not registered", id,
                keys.toUtf8().constData());
}

// Safe to repeat for the same dialog, as each connection is unique. A widget of another class is
// ignored.
void KovMainWindow::connectSystemSettings(QWidget* settings)
{
    auto* dialog = qobject_cast<SystemSettingsDlg*>(settings);
    if (!dialog)
        return;
    connect(dialog, &SystemSettingsDlg::signalToPersonalSettings, this,
            &KovMainWindow::on_labelTitleHead_clicked, Qt::UniqueConnection);
    connect(dialog, &SystemSettingsDlg::signalToMainPainSet, this, &KovMainWindow::onMainPainSetResult,
            Qt::UniqueConnection);
    connect(dialog, &SystemSettingsDlg::signalHotKeyTomainWindow, this, &KovMainWindow::slot_setHotKey,
            Qt::UniqueConnection);
    // Runs the other way from the rest: this window tells the dialog which hot key was used.
    connect(this, &KovMainWindow::signalSetHotKeyBackToSys, dialog,
            &SystemSettingsDlg::slot_setHotKeyBackToSys, Qt::UniqueConnection);
}

void KovMainWindow::registerStoredHotKeys()
{
    struct Stored
    {
        int id;
        const char* key;
        const char* fallback;
    };
    // Each entry pairs a hot key id with its setting and a default for users who have stored
    // nothing: CTRL+ALT+Z brings up the window and CTRL+ALT+T opens the broadcast window.
    for (const Stored s : {Stored{HotKeyIds::kGetMessage, "ShortCutKeyForGetMsg", "CTRL+ALT+Z"},
                           Stored{HotKeyIds::kFeeds, "ShortCutKeyForFeeds", "CTRL+ALT+T"}}) {
        const QString keys =
            PanelSession().GetUserString(QString::fromLatin1(s.key), QString::fromLatin1(s.fallback));
        // A key the user has switched off is skipped. The others go through slot_setHotKey, which
        // releases the id first, so returning to the main panel does not register a key twice.
        if (keys != NoHotKeyText())
            slot_setHotKey(s.id, keys);
    }
}

void KovMainWindow::releaseHotKeys()
{
    // Only ids that were really registered are released. The list is cleared afterwards, so a
    // second call does nothing.
    for (int id : m_registeredHotKeys)
        UnregisterGlobalHotKey(this, id);
    m_registeredHotKeys.clear();
}

void KovMainWindow::onPanelPageChanged(int page)
{
    // The main panel shows after a login: the stored hot keys take effect.
    if (page == kMainPanel)
        registerStoredHotKeys();
}

// ---- sharing

void KovMainWindow::showShareToolTip(const QString& text)
{
    QToolTip::showText(QCursor::pos() + QPoint(0, 60), text, this, geometry());
}

void KovMainWindow::onShareMsgContent(const QString& ref, const QString& origin)
{
    shareFriend(ref, origin);
}

void KovMainWindow::onShareMsgContentToBroadcast(const QString& ref, const QString& origin)
{
    shareBroadcast(ref, origin);
}

// Checks in order that the user is online, that the message can be found and that its media file
// is on disk, and only then opens the picker. Each failed check tells the user why and returns.
void KovMainWindow::shareFriend(const QString& ref, const QString& origin)
{
    const ShareTarget target = ParseShareReference(ref, origin, false);
    PanelServices& session = PanelSession();
    if (session.IsOffline()) {
        showOfflineTip(QString::fromUtf8(kOfflineTipStart) +
                       QStringLiteral("暂时无法分享给好友，请上线后再次尝试！"));
        return;
    }
    CMessage message;
    // The index is used only when the reference was understood, since the || skips the lookup
    // otherwise. A lookup result other than 0 counts as a failure.
    if (!target.known || session.GetMessageByIndex(target.index, message) != 0) {
        showOfflineTip(QStringLiteral("获取分享内容失败，暂时无法分享给好友，请稍后再次尝试！"));
        return;
    }
    // A reference into the local message, valid until this method returns. The path comes from the
    // session and not from the message's own field.
    const CMultiMediaInfo& media = message.m_multiMediaInfo;
    const QString path = session.GetMsgMultiMediaFilePath(media);
    const int type = media.m_eType;
    // Only types 1, 2 and 3 need a local file, so other messages go on without this test. The tips
    // name 1 as a picture and 2 as audio, and a missing type 3 is downloaded as a video.
    if ((type == 1 || type == 2 || type == 3) && !IsFileExist(path)) {
        if (type == 3) {
            // A download already running for this address and path is not started again. Either
            // way the user is asked to wait, and sharing does not resume by itself when the file
            // arrives.
            if (!session.IsUrlDownloading(media.m_strUrl, path))
                session.RequestDownloadVideo(target.index);
            showShareToolTip(QStringLiteral("正在下载多媒体文件，\n请稍后再试！"));
        } else if (type == 1) {
            showShareToolTip(QStringLiteral("找不到相应的图片资源！"));
        } else {
            showShareToolTip(QStringLiteral("找不到相应的音频资源！"));
        }
        return;
    }
    if (fSendSelectDlg) {
        if (fSendSelectDlg->isMinimized())
            fSendSelectDlg->showNormal();
        fSendSelectDlg->show();
        fSendSelectDlg->activateWindow();
        return;
    }
    // A copy, because the source path is changed for the picker while the message itself has to
    // stay as it was found.
    CMultiMediaInfo content = media;
    content.m_strSrcFile = path;
    fSendSelectDlg = PanelWindows::instance()->CreateSharePicker(message, content);
    if (!fSendSelectDlg)
        return;
    // Resets the member when the picker closes. Without it the branch above would use a deleted
    // window at the next share.
    connect(fSendSelectDlg, &QObject::destroyed, this, &KovMainWindow::onFSendSelectDlgDestoryed);
    fSendSelectDlg->show();
    // Beside the panel, which may stay on top of it.
    BDialog::placeBeside(fSendSelectDlg, this);
}

void KovMainWindow::shareBroadcast(const QString& ref, const QString& origin)
{
    // The broadcast window looks the message up and puts it into its composer.
    if (QWidget* composer = PanelWindows::instance()->BroadcastWindow())
        QMetaObject::invokeMethod(composer, "slotShareMessage2Broadcast", Q_ARG(QString, ref),
                                  Q_ARG(QString, origin));
}

}  // namespace KOVXU
