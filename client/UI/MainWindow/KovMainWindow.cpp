#include "client/UI/MainWindow/KovMainWindow.h"

#include "client/UI/Base/BDialog.h"
#include "client/UI/Base/ScreenInfo.h"
#include "client/UI/Base/XMessageBox.h"
#include "client/UI/Dialog/InstructionForWin7.h"
#include "client/UI/Dialog/NewCharacteristicsDlg.h"
#include "client/UI/Dialog/OnlineTipsDlg.h"
#include "client/UI/Dialog/QuitOrMinDlg.h"
#include "client/UI/Group/FGrpTipsWidget.h"
#include "client/UI/MainWindow/LoginPageServices.h"
#include "client/UI/MainWindow/MainPanelLists.h"
#include "client/UI/MainWindow/MainWindowNotices.h"
#include "client/UI/MainWindow/MainWindowServices.h"
#include "client/UI/MainWindow/PanelWebLinks.h"
#include "client/UI/Settings/SystemSettingsDlg.h"
#include "client/UI/Widget/IndexTipsWidget.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/desktop/KovWindowLayer.h"
#include "client/core/log/LogOne.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Notify/PendingEvents.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QCursor>
#include <QtGui/QDesktopServices>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QMovie>
#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDesktopWidget>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStatusBar>

namespace KOVXU {

namespace {

const char* const kOnlineIcon = ":/Status/Skins_1/Icon/FriendStatus_Online.png";
const char* const kOfflineTrayIcon = ":/MainWindow/Skins_1/Icon/logoOffLine.png";

MainWindowServices& Services()
{
    return *MainWindowServices::instance();
}

}  // namespace

KovMainWindow::KovMainWindow(QWidget* parent) : QMainWindow(parent)
{
    // 1: the form, then the members' start values (set in the class).
    setupUi(this);
    trayIconImage = QIcon(QString::fromLatin1(kOfflineTrayIcon));

    // 3-6: empty titles, the main menu and the status menu, the login key.
    mainTitleTextLabel_0->setText(tr(""));
    mainTitleTextLabel_1->setText(tr(""));
    bottomMenu = new QMenu(this);
    LoginPushButton->setShortcut(QKeySequence(QStringLiteral("Enter")));
    statusMenu = new QMenu(this);

    intializeUI();
    BDialog::setMainPanel(this);

    // 8: the tray menu belongs to the desktop so that it is no child of the frameless window.
    trayMenu = new QMenu(QApplication::desktop());
    trayIcon = new QSystemTrayIcon(this);
    trayIcon->setContextMenu(trayMenu);
    trayIcon->setIcon(trayIconImage);
    trayIcon->setToolTip(tr(""));
    trayIcon->show();

    initTray();
    onInstallEventFilter();

    // The login page drives the session object from here on.
    LoginManager::GetInstance();
    intializeAccountManager();

    // 11: the login background, when the installation names one that exists.
    const QString background = LoginPageServices::instance()->GetStartBackground0();
    if (!background.isEmpty() && QFileInfo::exists(background))
        setStyleSheet(
            QStringLiteral(
                "#outLoginPage_0{border-radius:4px;border-image:url(\"%1\");margin:1px 1px 1px 1px;}")
                .arg(background));
    PasswordlineEdit->setStyleSheet(QStringLiteral("font-family:\"Arial\"; font-size:9pt"));

    toolButton_AddressBook->show();
    Services().ReadSysSetting2DB();

    // 14: timers of the tray, the mini portal and the friend-status notes.
    flashTimer = new QTimer(this);
    miniWebTimer = new QTimer(this);
    friendStatusTimer = new QTimer(this);
    connect(miniWebTimer, &QTimer::timeout, this, &KovMainWindow::slotOpenMiniWeb);
    connect(friendStatusTimer, &QTimer::timeout, this, &KovMainWindow::slotOpenFriendStatus);

    connect(friendsListWidget, &FriendsListWidget::signalStopFriendStatusNote, this,
            &KovMainWindow::OnReStartFriendStatusNote);
    connect(outStackedWidget, &QStackedWidget::currentChanged, this,
            &KovMainWindow::onOutStackedWidgetCurrentChanged);

    initWindowPosition();

    // 18: the work area the window is fitted to.
    workArea = ScreenInfo::availableGeometry();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { onDesktopWorkAreaResized(0); });

    // 19-20: the message-box poll and the sound timer.
    messageBoxTimer = new QTimer(this);
    messageBoxTimer->start(500);
    soundTimer = new QTimer(this);
    m_notices = new MainWindowNotices(this);
    connect(messageBoxTimer, &QTimer::timeout, m_notices, &MainWindowNotices::Slot_ShowMessageBox);
    // 16: the managers' signals; the pending events they reach exist from here on.
    initConnections();

    // Full-screen applications announce themselves through the window manager's state of the
    // active window; the window looks every two seconds.
    m_fullScreenPoll = new QTimer(this);
    connect(m_fullScreenPoll, &QTimer::timeout, this, &KovMainWindow::pollFullScreen);
    m_fullScreenPoll->start(2000);

    // 22: the login side's fixed size.
    setMaximumSize(293, 600);
    setMinimumSize(293, 600);

    initPanel();
}

KovMainWindow::~KovMainWindow()
{
    releaseHotKeys();
    // The settings dialog lives as long as the main window.
    if (SystemSettingsDlg::HasInstance())
        delete SystemSettingsDlg::GetInstance();
    delete trayIcon;
    delete onlineTipsDlg.data();
    delete flashTimer;
    delete miniWebTimer;
    delete friendStatusTimer;
    delete messageBoxTimer;
    delete soundTimer;
    // The tray menu hangs on the desktop widget, which outlives the window.
    delete trayMenu;
    // The group card of the lists has no parent and ends with the window.
    FGrpTipsWidget::destroyInstance();
    if (newCharacteristicsDlg)
        newCharacteristicsDlg->disconnect(this);
    if (win7AssistantDlg)
        win7AssistantDlg->disconnect(this);
}

void KovMainWindow::intializeUI()
{
    // 2: frameless, with the minimise hint. (The other platform's splash type kept the window off
    // the task bar; on X11 it would make a splash screen that window managers place and stack on
    // their own, so the window stays a normal top-level window.)
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowTitle(tr(""));

    // 3: the window never maximises.
    pushButtonMax->hide();
    pushButtonMax_2->hide();

    // 5
    lineEditZhuangtai->hide();
    lineEditAutograph->setElideText(true);
    setMinimumWidth(293);
    widgetPwdTip->hide();
    LoginPushButton->setDefault(true);

    // 6: alignments.
    hWorkTitleLayout->setAlignment(labelTitleHead, Qt::AlignLeft | Qt::AlignTop);
    vWorkTitleLayout->setAlignment(titleStatusHLayout, Qt::AlignLeft | Qt::AlignTop);
    loginingVLayout->setAlignment(labelLoginingGIF, Qt::AlignCenter);
    hLayoutGif->setAlignment(loginingVLayout, Qt::AlignCenter);

    outStackedWidget->setCurrentIndex(kLoginPage);

    // 8: the logging-in animation runs for the life of the window.
    auto* movie =
        new QMovie(QStringLiteral("../Resources/Skins_1/Background/MirelLogining.gif"), QByteArray(), this);
    labelLoginingGIF->setMovie(movie);
    movie->start();

    // The marks of the login form and of the logging-in page.
    const QPixmap mark(QStringLiteral("../Resources/Skins_1/Background/MirelMark_3.png"));
    if (!mark.isNull()) {
        const QPixmap scaled = mark.scaled(200, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        for (QLabel* label : {mirelMarkLabel_1, mirelMarkLabel_2}) {
            label->setAlignment(Qt::AlignCenter);
            label->setPixmap(scaled);
        }
    }

    // 10: presence online.
    statusToolButton->setText(QStringLiteral("在线"));
    statusToolButton->setIcon(QIcon(QString::fromLatin1(kOnlineIcon)));
    titleStatusToolButton->setIcon(QIcon(QString::fromLatin1(kOnlineIcon)));
    presence = 7;

    // 11: the menus built in code.
    statusMenu->addAction(actionOnline);
    statusMenu->addAction(actionHiding);
    titleStatusToolButton->addAction(actionOnline);
    titleStatusToolButton->addAction(actionHiding);
    titleStatusToolButton->addAction(actionOffline);
    titleStatusToolButton->addAction(action_CloseVoice);
    bottomMenu->addAction(actionLinkToMirelHomePage);
    bottomMenu->addAction(actionSysSetting);
    bottomMenu->addAction(actionPersonalSetting);
    bottomMenu->addSeparator();
    helpMenu = new QMenu(QStringLiteral("帮助"), this);
    helpMenu->setIcon(QIcon(QStringLiteral(":/Icon/Skins_1/Icon/help.png")));
    helpMenu->addAction(actionShowNewFeature);
    helpMenu->addAction(actionAboutMirel);
    bottomMenu->addMenu(helpMenu);
    bottomMenu->addAction(actionOnlineUpdate);
    bottomMenu->addSeparator();
    bottomMenu->addAction(actionInviteRegister);
    bottomMenu->addAction(actionLogout);
    bottomMenu->addAction(actionExitProgress);
    accountCombobox->setFocus();
    Verifywidget->hide();

    // 4: the account and password editors of the login form.
    initLoginForm();

    // 12: the lists of the group tab and the recent tab, and their connections among themselves.
    fixedGroupList = GrpSenWidget->groupListWidget();
    tempGroupList = GrpSenWidget->sessionListWidget();
    recentList = recentRecordWidget;
    connect(fixedGroupList, &GroupListWidget::sig_chatWithGMebmber, friendsListWidget,
            &FriendsListWidget::slot_chatWithGMebmber);
    connect(tempGroupList, &SessionListWidget::sig_chatWithGMebmber, friendsListWidget,
            &FriendsListWidget::slot_chatWithGMebmber);
    GroupListWidget* groups = fixedGroupList;
    connect(recentList, &RecentRecordListWidget::signal_groupMemberManager, fixedGroupList,
            [groups](const QString& id, int page) { groups->lookFGroupDetails(id, page, false); });
    connect(recentList, &RecentRecordListWidget::signal_sessionMemberManager, tempGroupList,
            &SessionListWidget::selectFriendAsTmpGroupMember);
    connect(recentList, &RecentRecordListWidget::signal_lookGroupInfo, fixedGroupList,
            [groups](const QString& id) { groups->lookFGroupDetails(id); });
    connect(recentList, &RecentRecordListWidget::signal_lookFriendInfo, friendsListWidget,
            &FriendsListWidget::onLookFeiendsDetails);
    connect(recentList, &RecentRecordListWidget::signal_sendShortMessageOrEmail, friendsListWidget,
            &FriendsListWidget::slot_SendShortMessageOrEmailFromRecentRecord);
    connect(recentList, &RecentRecordListWidget::signal_tmpOrGrpMsgReaded, fixedGroupList,
            &GroupListWidget::onRecentGrpMsgAlreadyReaded);
    connect(recentList, &RecentRecordListWidget::signal_tmpOrGrpMsgReaded, tempGroupList,
            &SessionListWidget::onRecentTmpGrpMsgAlreadyReaded);
    connect(fixedGroupList, &GroupListWidget::signal_GrpMsgReaded2RecectGrp, recentList,
            &RecentRecordListWidget::slot_clearUnReadMsgNum);
    connect(tempGroupList, &SessionListWidget::signalSessionMsgReaded2RecentSession, recentList,
            &RecentRecordListWidget::slot_clearUnReadMsgNum);
    connect(recentList, &RecentRecordListWidget::signal_sessionQuitGrp2GrpList, fixedGroupList,
            &GroupListWidget::onSessionQuitGrp2GrpList);
    connect(recentList, &RecentRecordListWidget::signal_lookFGroupDetails, fixedGroupList,
            [groups](const QString& id) { groups->lookFGroupDetails(id); });
    connect(fixedGroupList, &GroupListWidget::sig_openFriendProInfo, friendsListWidget,
            &FriendsListWidget::onLookFeiendsDetails);
    connect(tempGroupList, &SessionListWidget::sig_openFriendProInfo, friendsListWidget,
            &FriendsListWidget::onLookFeiendsDetails);
    connect(GrpSenWidget, &GroupSessionWidget::sig_openFriendProInfo, friendsListWidget,
            &FriendsListWidget::onLookFeiendsDetails);
}

void KovMainWindow::initTray()
{
    trayMenu->clear();
    QAction* open = new QAction(QStringLiteral("打开主面板"), this);
    connect(open, &QAction::triggered, this, &QWidget::showNormal);
    QAction* quit = new QAction(QStringLiteral("退出"), this);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    trayMenu->addAction(open);
    trayMenu->addAction(quit);
    connect(trayIcon, &QSystemTrayIcon::activated, this, &KovMainWindow::iconIsActived, Qt::UniqueConnection);
}

void KovMainWindow::iconIsActived(QSystemTrayIcon::ActivationReason reason)
{
    // A double click on the tray icon (a click where the tray host reports only clicks) opens the
    // first pending event or brings the window back.
    if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
        ShowNormal();
}

void KovMainWindow::onInstallEventFilter()
{
    QList<QObject*> watched{workAreaTitleWidget, mainTitleTextLabel_1, workAreaButtonGroup,   labelTitleHead,
                            friendsListWidget,   bottomWidget,         bottomButtonGroup,     workTitleWidget,
                            urlLinkButtonGroup,  switchButtonGroup,    titleStatusToolButton, accountCombobox,
                            PasswordlineEdit};
    for (QObject* parent :
         {static_cast<QObject*>(workAreaButtonGroup), static_cast<QObject*>(bottomButtonGroup),
          static_cast<QObject*>(workTitleWidget), static_cast<QObject*>(urlLinkButtonGroup),
          static_cast<QObject*>(switchButtonGroup), static_cast<QObject*>(friendsListWidget)})
        for (QObject* child : parent->findChildren<QWidget*>())
            watched << child;
    for (QObject* object : watched)
        object->installEventFilter(this);
}

bool KovMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == accountCombobox &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
        LoginPageServices::instance()->AccountCount() < 1)
        return true;  // no empty popup
    if ((watched == accountCombobox || watched == PasswordlineEdit) && type == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    // The head picture sits in a frame without mouse tracking, through which the pointer's moves
    // never reach the window: the picture itself tells when the pointer is over it.
    if (watched == labelTitleHead && outStackedWidget->currentIndex() == kMainPanel) {
        if (type == QEvent::Enter || type == QEvent::MouseMove)
            showOwnCard();
        else if (type == QEvent::Leave)
            hideCards();
    }
    if (type == QEvent::MouseButtonPress) {
        hideCards();
        if (watched == titleStatusToolButton)
            action_CloseVoice->setIcon(
                userSetting("CloseAllSounds", 0) != 0
                    ? QIcon(QStringLiteral(":/Icon/Skins_1/Icon/icon_RightMenuHook.png"))
                    : QIcon());
    }
    return QMainWindow::eventFilter(watched, event);
}

int KovMainWindow::userSetting(const char* key, int configDefault)
{
    const QString name = QString::fromLatin1(key);
    return Services().GetIntValue(name, Services().GetConfigInt(name, configDefault), kUserScope);
}

int KovMainWindow::CurrentPage() const
{
    return outStackedWidget->currentIndex();
}

void KovMainWindow::ShowNormal()
{
    if (m_notices) {
        m_notices->events()->ShowNormal();
        return;
    }
    showNormal();
    raise();
    activateWindow();
}

// ---- title buttons, close policy, links

void KovMainWindow::minimiseAway()
{
    // Hidden, the window comes back from its tray icon; with no tray to show that icon it goes to
    // the task bar instead, where it can be found again.
    if (Services().HasSystemTray())
        hide();
    else
        showMinimized();
}

void KovMainWindow::on_loginTitleButtonGroup_clicked(int id)
{
    if (id == 0)
        minimiseAway();
    else if (id == 2)
        close();
}

void KovMainWindow::on_workAreaButtonGroup_clicked(int id)
{
    if (id == 0) {
        minimiseAway();
        return;
    }
    if (id != 2)
        return;
    MainWindowServices& services = Services();
    if (userSetting("CloseMainWindowTipsOption", 1) == 0) {
        if (userSetting("MirelExitPolicyOnCloseMainGui", 0) == 0)
            minimiseAway();
        else
            close();
        return;
    }
    auto* dialog = new QuitOrMinDlg(this);
    if (!services.HasSystemTray())
        dialog->offerTaskBarInsteadOfTray();
    if (userSetting("MirelExitPolicyOnCloseMainGui", 0) == 0)
        dialog->radioButtonMin->setChecked(true);
    else
        dialog->radioButtonQuit->setChecked(true);
    if (dialog->exec() != QDialog::Accepted) {
        delete dialog;
        return;
    }
    const QList<bool> states = dialog->getCheckedStates();
    delete dialog;
    const bool minimise = states.value(0);
    if (states.value(1))
        services.SetIntValue(QStringLiteral("CloseMainWindowTipsOption"), 0, kUserScope);
    services.SetIntValue(QStringLiteral("MirelExitPolicyOnCloseMainGui"), minimise ? 0 : 1, kUserScope);
    services.WriteAllSetting2DB();
    if (minimise)
        minimiseAway();
    else
        close();
}

void KovMainWindow::on_urlLinkButtonGroup_clicked(int id)
{
    if (id == 0) {
        QString portal = UrlConfigMap::GetEmailPcWebUrl();
        while (portal.endsWith(QLatin1Char('/')))
            portal.chop(1);
        if (!OpenPanelWebPage(this, portal + QStringLiteral("/mail/login.action")))
            RCS_LOG(1, "KOVXU::KovMainWindow::on_urlLinkButtonGroup_clicked", "%s",
                    "mail portal is no web address");
    } else if (id == 1) {
        if (!OpenPanelWebPage(this, GetZorvHomepage()))
            RCS_LOG(1, "KOVXU::KovMainWindow::on_urlLinkButtonGroup_clicked", "%s",
                    "portal is no web address");
    }
}

void KovMainWindow::closeEvent(QCloseEvent* event)
{
    MainWindowServices& services = Services();
    if (positionRestored) {
        services.SaveWindowGeometry(startX - 10, startY - 10, 0, 0);
        services.WriteAllSetting2DB();
    }
    if (friendsListWidget->hasOpenChatDlg()) {
        if (!endingOnTermination &&
            XMessageBox::showQuestion(this, QStringLiteral("提示"),
                                      QStringLiteral("您还有会话窗口未关闭，确认要退出Mirel？"), false,
                                      1) != 1) {
            event->ignore();
            return;
        }
        friendsListWidget->ForceCloseDlg();
    }
    services.TrimStrangerRecords();
    services.Logout();
    services.CloseAllWindows();
    services.CloseMiniWindows();
    services.Quit();
    event->accept();
}

// ---- first login and small slots

void KovMainWindow::onFirstLogin()
{
    showNewCharacteristics();
    if (!Services().IsWindows7())
        return;
    if (!win7AssistantDlg) {
        win7AssistantDlg = new eLum::InstructionForWin7(nullptr);
        connect(win7AssistantDlg, &QObject::destroyed, this, [this] { win7AssistantDlg = nullptr; });
        win7AssistantDlg->show();
    }
    if (!win7AssistantDlg->isVisible() || win7AssistantDlg->isMinimized()) {
        win7AssistantDlg->showNormal();
        win7AssistantDlg->activateWindow();
    }
}

void KovMainWindow::showNewCharacteristics()
{
    if (!newCharacteristicsDlg) {
        newCharacteristicsDlg = new NewCharacteristicsDlg(nullptr);
        connect(newCharacteristicsDlg, &QObject::destroyed, this,
                &KovMainWindow::onNewCharacteristicsDlgDeatory);
        newCharacteristicsDlg->show();
        // Beside the panel rather than over its controls, which stay in reach while it is open.
        BDialog::placeBeside(newCharacteristicsDlg, this);
    }
    if (!newCharacteristicsDlg->isVisible() || newCharacteristicsDlg->isMinimized()) {
        newCharacteristicsDlg->showNormal();
        newCharacteristicsDlg->activateWindow();
    }
}

void KovMainWindow::onNewCharacteristicsDlgDeatory(QObject* dialog)
{
    if (dialog == newCharacteristicsDlg)
        newCharacteristicsDlg = nullptr;
}

void KovMainWindow::EndOnTermination()
{
    endingOnTermination = true;
    // A close that is under way already (its question still open) cannot start again: the event
    // loops then end at once.
    if (!close())
        Services().Quit();
}

void KovMainWindow::OnUnBindPhoneOk()
{
    Services().RestartExe();
    close();
}

void KovMainWindow::OnReStartFriendStatusNote()
{
    friendStatusTimer->stop();
    friendStatusTimer->start(30000);
}

void KovMainWindow::slotOpenFriendStatus()
{
    m_notices->events()->slotOpenFriendStatus();
    friendStatusTimer->stop();
}

QString KovMainWindow::CustomStatusText(const QString& text)
{
    return QStringLiteral("[%1]").arg(text.size() <= 8 ? text : text.left(6) + QStringLiteral("..."));
}

void KovMainWindow::SlotSetCustomStatus(bool ok, const QString& text)
{
    if (!ok)
        return;
    customStatus = text;
    labelZhuangtai->setText(CustomStatusText(text));
    labelZhuangtai->setToolTip(text);
}

// ---- geometry

void KovMainWindow::initWindowPosition()
{
    const QRect available = ScreenInfo::availableGeometry();
    int x = -1, y = -1;
    const bool stored = Services().GetWindowGeometry(&x, &y, nullptr, nullptr);
    const MainWindowGeometry::StartPlacement placement =
        MainWindowGeometry::StartPosition(available, stored, QPoint(x, y));
    resize(placement.size);
    startX = placement.position.x();
    startY = placement.position.y();
    positionRestored = placement.restored;
    move(startX, startY);
    Services().SaveWindowGeometry(startX, startY, 0, 0);
    Services().WriteAllSetting2DB();
}

void KovMainWindow::onOutStackedWidgetCurrentChanged(int page)
{
    if (page == kLoginPage) {
        setMaximumSize(293, 600);
        setMinimumSize(293, 600);
        if (m_gripRow) {
            m_gripRow->hide();
            m_gripCorner->hide();
        }
    } else if (page == kMainPanel) {
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setMinimumSize(0, 0);
        createResizeGrip();
    }
}

void KovMainWindow::createResizeGrip()
{
    // Made once: every later switch to the main panel shows the same grips again instead of adding
    // another strip below the panel.
    if (m_gripRow) {
        m_gripRow->show();
        m_gripCorner->show();
        return;
    }
    m_gripRow = new QWidget(this);
    m_gripRow->setObjectName(QStringLiteral("resizeGripRow"));
    m_gripBar = new QStatusBar(m_gripRow);
    m_gripBar->setStyleSheet(QStringLiteral("border-bottom-left-radius:5px;border-bottom-right-radius:5px;"));
    m_gripBar->setFixedHeight(20);
    auto* spacer = new QLabel(m_gripRow);
    spacer->setFixedSize(4, 20);
    auto* row = new QHBoxLayout(m_gripRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_gripBar);
    row->addWidget(spacer);
    xWerticalLayout_2->addWidget(m_gripRow);
    m_gripCorner = new QStatusBar(this);
    m_gripCorner->setObjectName(QStringLiteral("resizeGripCorner"));
    m_gripCorner->setFixedWidth(20);
    xWerticalLayout_2->addWidget(m_gripCorner);
    xWerticalLayout_2->removeWidget(m_gripCorner);
    hBottomWidgetLayout_0->addWidget(m_gripCorner);
}

void KovMainWindow::onDesktopWorkAreaResized(int)
{
    const QRect now = ScreenInfo::availableGeometry();
    const QRect g = MainWindowGeometry::FollowWorkArea(workArea, now, geometry(), minimumHeight());
    if (g != geometry())
        setGeometry(g);
    workArea = now;
}

void KovMainWindow::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    QPainter painter(this);
    drawShadow(painter);
}

void KovMainWindow::drawShadow(QPainter& painter)
{
    const QRect r = outWidget->frameGeometry();
    painter.setPen(Qt::transparent);
    auto linear = [](QPointF from, QPointF to) {
        QLinearGradient g(from, to);
        g.setColorAt(0, Qt::gray);
        g.setColorAt(1, Qt::transparent);
        return g;
    };
    const QRect left(r.left(), 8, 5, r.height() - 16);
    painter.setBrush(linear(QPointF(5, 0), QPointF(0, 0)));
    painter.drawRect(left);
    const QRect top(8, r.top(), r.width() - 16, 5);
    painter.setBrush(linear(QPointF(0, 5), QPointF(0, 0)));
    painter.drawRect(top);
    const QRect right(r.width() - 5, 8, 5, r.height() - 16);
    painter.setBrush(
        linear(QPointF(r.width() - 5, right.height() / 2.0), QPointF(r.width(), right.height() / 2.0)));
    painter.drawRect(right);
    const QRect bottom(8, r.height() - 5, r.width() - 16, 5);
    painter.setBrush(
        linear(QPointF(bottom.width() / 2.0, r.height() - 5), QPointF(bottom.width() / 2.0, r.height())));
    painter.drawRect(bottom);

    auto corner = [&painter](QPoint topLeft, int startAngle) {
        const QPointF centre(topLeft.x() + 8, topLeft.y() + 8);
        QRadialGradient g(centre, 8, centre);
        g.setColorAt(0.375, Qt::gray);
        g.setColorAt(1, Qt::transparent);
        painter.setBrush(g);
        painter.drawPie(QRect(topLeft, QSize(16, 16)), startAngle * 16, 90 * 16);
    };
    corner(QPoint(0, 0), 90);
    corner(QPoint(r.width() - 16, 0), 0);
    corner(QPoint(r.width() - 16, r.height() - 16), 270);
    corner(QPoint(0, r.height() - 16), 180);
}

void KovMainWindow::mousePressEvent(QMouseEvent* event)
{
    QMainWindow::mousePressEvent(event);
    const QPoint p = event->pos();
    if (outStackedWidget->currentIndex() == kMainPanel && mianStackedWidget->currentIndex() == 2 &&
        p.x() > 3 && p.x() < width() - 3 && p.y() > 150 && p.y() < height() - 2)
        return;  // the address book keeps its own mouse handling
    if (event->button() != Qt::LeftButton)
        return;
    using MainWindowGeometry::Zone;
    const Zone zone = MainWindowGeometry::HitZone(size(), p);
    if (zone == Zone::Inner) {
        m_movePending = true;
        m_pressGlobal = event->globalPos();
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    } else if (zone != Zone::None) {
        StartWindowResize(this, MainWindowGeometry::ZoneEdges(zone));
    }
}

void KovMainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    m_movePending = false;
    QMainWindow::mouseReleaseEvent(event);
}

void KovMainWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The window never maximises: a double click on the title changes nothing.
    QMainWindow::mouseDoubleClickEvent(event);
}

void KovMainWindow::mouseMoveEvent(QMouseEvent* event)
{
    QMainWindow::mouseMoveEvent(event);
    if (m_movePending) {
        if (!(event->buttons() & Qt::LeftButton)) {
            m_movePending = false;
        } else if ((event->globalPos() - m_pressGlobal).manhattanLength() >=
                   QApplication::startDragDistance()) {
            // The window manager moves the window from here on (a move it started at the press
            // itself would follow the pointer after a click until the next one).
            m_movePending = false;
            m_dragging = !StartWindowMove(this);
        }
    }
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPos() - m_dragOffset);
        return;
    }
    const QPoint p = event->pos();
    if (MainWindowGeometry::kHeadHoverSpot.contains(p) && outStackedWidget->currentIndex() == kMainPanel)
        showOwnCard();
    else
        hideCards();
    if (outStackedWidget->currentIndex() == kLoginPage)
        return;
    using MainWindowGeometry::Zone;
    const Zone zone = MainWindowGeometry::HitZone(size(), p);
    Qt::CursorShape shape = Qt::ArrowCursor;
    bool border = true;
    if (zone == Zone::Top || zone == Zone::Bottom)
        shape = Qt::SizeVerCursor;
    else if (zone == Zone::Left || zone == Zone::Right)
        shape = Qt::SizeHorCursor;
    else
        border = false;
    if (!border)
        unsetCursor();
    else if (cursor().shape() != shape)
        setCursor(shape);
}

void KovMainWindow::showOwnCard()
{
    IndexTipsWidget* card = IndexTipsWidget::instance();
    card->move(MainWindowGeometry::SelfCardPosition(frameGeometry(), card->width()));
    QString face = Services().GetFacePath();
    if (face.isEmpty())
        face = GetClientPath(kPathSkinBackground) + QStringLiteral("Friend_DefaultHead_0.png");
    card->setTipData({face, displayNameLabel->text(), lineEditAutograph->realText(), Services().GetUserID()});
    card->show();
}

void KovMainWindow::hideCards()
{
    IndexTipsWidget* card = IndexTipsWidget::instance();
    if (card->isVisible())
        card->hide();
    FGrpTipsWidget::hideShown();
}

bool KovMainWindow::anyMenuVisible() const
{
    for (QMenu* menu : findChildren<QMenu*>())
        if (menu->isVisible())
            return true;
    return false;
}

void KovMainWindow::applyDockAction(const MainWindowGeometry::DockAction& action)
{
    if (action.slide)
        startGeometryAnimation(this, geometry(),
                               action.slideTo.translated(geometry().topLeft() - frameGeometry().topLeft()));
    if (action.topmostWhileDocked >= 0)
        topmostWhileDocked = action.topmostWhileDocked == 1;
    if (action.topmost >= 0)
        SetWindowTopmost(this, action.topmost == 1);
    if (action.show)
        show();
    if (action.activate)
        activateWindow();
}

void KovMainWindow::leaveEvent(QEvent* event)
{
    QMainWindow::leaveEvent(event);
    hideCards();
    const bool autoHide = userSetting("AutoHideOnDockSide", GetAutoHideOnDockSide()) != 0;
    const bool alwaysOnFront = userSetting("AlwaysOnFront", 1) != 0;
    const QRect frame = frameGeometry();
    applyDockAction(MainWindowGeometry::OnLeave(frame, frame.contains(QCursor::pos()), autoHide,
                                                alwaysOnFront, anyMenuVisible(), topmostWhileDocked));
}

void KovMainWindow::enterEvent(QEvent* event)
{
    QMainWindow::enterEvent(event);
    const bool autoHide = userSetting("AutoHideOnDockSide", GetAutoHideOnDockSide()) != 0;
    const QRect frame = frameGeometry();
    applyDockAction(
        MainWindowGeometry::OnEnter(frame, frame.contains(QCursor::pos()), autoHide, animationIdle));
}

void KovMainWindow::onMainPainSetResult()
{
    const bool autoHide = userSetting("AutoHideOnDockSide", GetAutoHideOnDockSide()) != 0;
    const bool alwaysOnFront = userSetting("AlwaysOnFront", 1) != 0;
    const QRect frame = frameGeometry();
    applyDockAction(MainWindowGeometry::OnSettingsChanged(frame, frame.contains(QCursor::pos()), autoHide,
                                                          alwaysOnFront));
}

void KovMainWindow::startGeometryAnimation(QWidget* target, const QRect& from, const QRect& to)
{
    auto* animation = new QPropertyAnimation(target, "geometry", this);
    animation->setEasingCurve(QEasingCurve::OutQuart);
    animation->setDuration(200);
    animation->setStartValue(from);
    animation->setEndValue(to);
    connect(animation, &QAbstractAnimation::finished, animation, &QObject::deleteLater);
    connect(animation, &QAbstractAnimation::finished, this, &KovMainWindow::onShowAnimationFinished);
    animation->start();
    animationIdle = false;
}

void KovMainWindow::onShowAnimationFinished()
{
    animationIdle = true;
}

void KovMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
}

void KovMainWindow::pollFullScreen()
{
    const bool now = Services().IsActiveWindowFullScreen();
    if (now != m_fullScreenSeen) {
        m_fullScreenSeen = now;
        fullScreenAppEvent(now);
    }
}

void KovMainWindow::fullScreenAppEvent(bool started)
{
    MainWindowServices& services = Services();
    if (started) {
        RCS_LOG(2, "KOVXU::KovMainWindow::fullScreenAppEvent", "%s", "full screen app");
        if (services.GetMyStatus() == 7 && userSetting("BusyOnRunOtherFullScreenApp", 1) != 0 &&
            services.IsFullScreenApp()) {
            busyForFullScreen = true;
            services.SetShowStatus(4, false);
        }
    } else if (services.GetMyStatus() != 7 && busyForFullScreen) {
        busyForFullScreen = false;
        services.SetShowStatus(7, false);
    }
}

}  // namespace KOVXU
