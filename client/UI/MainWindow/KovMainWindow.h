// The program's single top-level window: first the login side, after a login the main panel, both
// pages of the form's outer stack. This class is the window as a frame: construction and its order,
// the members the window's parts share, the title buttons and the close policy, closing and
// quitting, the tray icon and its first menu, the menus built in code, the timers, the first-login
// companions, and the geometry of the frameless window (shadow, dragging and resizing by the
// border, start position, the size rule of the two sides, following the work area, docking at the
// top edge with auto-hide, staying on top, busy while another application runs full screen).
//
// The login page already knows the automatic-login rule of the start-up option: a remembered
// account marked for automatic login is logged in by itself unless the program was started with
// the option that turns automatic login off.
#pragma once

#include "client/UI/MainWindow/MainWindowGeometry.h"
#include "client/UI/MainWindow/ui_KovMainWindow.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Message/CMessage.h"
#include "client/services/CAB/CABRecords.h"

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtGui/QIcon>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QSystemTrayIcon>

class ApplicationToolButton;
class MessageNtfEMail;
class QDialog;
class QMenu;
class QStatusBar;
class QTimer;

namespace eLum {
class InstructionForWin7;
}

namespace KOVXU {

class AboutMirelDlg;
class AddAppDlg;
class MainWindowNotices;
class NewCharacteristicsDlg;
class NewEmailTipsDlg;
class OnlineTipsDlg;
class GroupListWidget;
class SessionListWidget;
class RecentRecordListWidget;

class KovMainWindow : public QMainWindow, public Ui::KovMainWindow
{
    Q_OBJECT
public:
    explicit KovMainWindow(QWidget* parent = nullptr);
    ~KovMainWindow() override;

    // Page indexes of the outer stack.
    enum Page { kLoginPage = 0, kMainPanel = 1 };
    int CurrentPage() const;
    // The display name in the panel header, the label as wide as the name (at least 50 pixels when longer).
    void showDisplayName(const QString& name);

    // Whether a remembered account marked for automatic login is logged in by itself.
    static bool AutoLoginAllowed(bool accountMarkedAutomatic);

    // Opens the first pending event, or brings the window back to the front (normal size, shown
    // and active) when none waits.
    void ShowNormal();

    // The pending events with the tray, the message box and the notice sounds.
    MainWindowNotices* notices() const { return m_notices; }

    // Told when another application starts (true) or ends (false) full-screen mode.
    virtual void fullScreenAppEvent(bool started);

    // The text shown for a custom status: "[text]", or its first 6 characters and "..." in the
    // brackets when it is longer than 8 characters.
    static QString CustomStatusText(const QString& text);

    // Shared members of the window.
    int presence = 7;
    int startX = 0;
    int startY = 0;
    bool positionRestored = false;
    bool endingOnTermination = false;
    bool freshLogin = true;
    bool animationIdle = true;
    bool autoLoginAttempt = false;
    QStringList verifyAccounts;
    bool topmostWhileDocked = false;
    bool busyForFullScreen = false;
    QRect workArea;
    int netStatus = 1;
    QString signature;
    QString customStatus;
    QMenu* statusMenu = nullptr;
    QMenu* bottomMenu = nullptr;
    QMenu* helpMenu = nullptr;
    QMenu* trayMenu = nullptr;
    QSystemTrayIcon* trayIcon = nullptr;
    QIcon trayIconImage;
    QTimer* flashTimer = nullptr;
    QTimer* miniWebTimer = nullptr;
    QTimer* friendStatusTimer = nullptr;
    QTimer* messageBoxTimer = nullptr;
    QTimer* soundTimer = nullptr;
    GroupListWidget* fixedGroupList = nullptr;
    SessionListWidget* tempGroupList = nullptr;
    RecentRecordListWidget* recentList = nullptr;
    QPointer<OnlineTipsDlg> onlineTipsDlg;
    NewCharacteristicsDlg* newCharacteristicsDlg = nullptr;
    eLum::InstructionForWin7* win7AssistantDlg = nullptr;

    // The resize grips of the main panel (made at the first switch to it, then shown and hidden).
    QStatusBar* resizeGripBar() const { return m_gripBar; }
    QStatusBar* resizeGripCorner() const { return m_gripCorner; }

    // Slides the target's geometry from `from` to `to` (200 ms, decelerating).
    void startGeometryAnimation(QWidget* target, const QRect& from, const QRect& to);

    // ---- login side: the account form, the login and its result (KovMainWindowLogin.cpp)
public:
    // Set while the account box's editor is the login page's own.
    class KovLoginInPutLineEdit* accountEditor = nullptr;
    // Steps of a failed or automatic start that tests may check.
    bool trayReady = false;

public slots:
    // Fills the account box from the saved accounts; true when it started an automatic login.
    bool intializeAccountManager();
    void saveAccountManager();
    void on_accountCombobox_currentIndexChanged(int index);
    void onaAccountComboboxCurrentTextChanged(const QString& text);
    void on_pwCheckBox_clicked(bool checked);
    void on_autoLoginCheckBox_clicked(bool checked);
    void onClickedButtonXRemoveItem(const QString& account);
    void on_buttonGroupLogin_clicked(int id);
    void on_buttonCancelLogin_clicked();
    void onNeedAuthCode();
    void onGetAuthCode(const QByteArray& picture);
    void onReloadVerifylabelClicked();
    // The login manager's result: 0 failed, 1 logged in, 2 logged off elsewhere, 3 connection
    // lost (text: the notice), 4 back to the login side.
    void onLoginResult(E_Login_Result type, const QString& text);

private:
    void initLoginForm();
    void showLoginForm();
    void showLoggingIn();
    void setLoginBackground(const QString& picture);
    void showLoginFailure(const QString& text);
    void ensureOnlineTips();
    void rebuildTrayMenu();
    void showNameAndSignature();

public slots:
    // A global hot key was pressed: 2000 shows the window and reports the id back to the settings.
    void slot_HotKeytoggle(int id, uint modifiers, uint key);

    void on_loginTitleButtonGroup_clicked(int id);
    void on_workAreaButtonGroup_clicked(int id);
    void on_urlLinkButtonGroup_clicked(int id);
    void on_switchButtonGroup_clicked(int id);

    void iconIsActived(QSystemTrayIcon::ActivationReason reason);
    void onFirstLogin();
    void showNewCharacteristics();
    void onNewCharacteristicsDlgDeatory(QObject* dialog);
    void OnUnBindPhoneOk();
    // The session ends the program (SIGTERM, a log-out of the desktop): the window closes as a quit
    // from its menu does, without asking about open chat windows, so the user is logged out, every
    // window and companion program is closed and the position saved.
    void EndOnTermination();
    // A user put on the black list: his waiting events leave the list, the message box and the tray.
    void OnRemoveMsgByUserID(const QString& userId);
    void OnReStartFriendStatusNote();
    void SlotSetCustomStatus(bool ok, const QString& text);

    void onOutStackedWidgetCurrentChanged(int page);
    void onDesktopWorkAreaResized(int screen);
    void onShowAnimationFinished();
    void onMainPainSetResult();
    void onInstallEventFilter();

    // ---- main panel: tabs, title, presence, bottom bar and menus; application box, e-mail and
    // web links; network status, hot keys and sharing (KovMainWindowPanel.cpp)
public:
    QWidget* netWorkSetDlg = nullptr;
    QWidget* inviteRegisterDlg = nullptr;
    AboutMirelDlg* aboutMirelDlg = nullptr;
    QWidget* fSendDlg = nullptr;
    QWidget* fSendSelectDlg = nullptr;
    NewEmailTipsDlg* newEmailTipsDlg = nullptr;
    AddAppDlg* addApplicationDlg = nullptr;
    bool addrBookRequestPending = true;
    bool profileHeadPending = true;
    QList<ApplicationToolButton*> hotAppButtons;
    QList<ApplicationToolButton*> myAppButtons;
    bool myAppsReady = true;
    // The pause between a delete click and its request (the answer rebuilds the tiles).
    int deleteAppDelayMs = 1000;
    // Whether the address-book tab has shown its loading animation in this run of the program.
    static bool firstAddrBookLoading;

    // The icon path a tab button shows, selected or not (with the friends button's exception
    // while the recent tab is selected); empty for an id outside 0 to 4.
    static QString TabIcon(int buttonId, bool selected, int selectedTab);

public slots:
    void updateRecommendFriendCount(int n);
    void updateRecommendFriendCount(const CMessage& msg);
    void slot_OpenStateChangedMenu();
    void slot_stateChangedTriggered(QAction* a);
    void on_titleStatusToolButton_triggered(QAction* a);
    void SlotSetShowStatus(bool ok, int show);
    void onChangePsStatus(int code);
    void on_lineEditAutograph_editingFinished();
    void on_labelZhuangtai_clicked();
    void on_lineEditZhuangtai_editingFinished();
    void on_labelTitleHead_clicked();
    void onGetMyHeadPictureOnceAgain(bool ok, const QString& text);
    void onSucceedChangeSignature(const QString& nickname, const QString& sign);
    void slot_setMyNickNameAndSignatureOnFirstLogoin(bool ok, QString text);
    void on_bottomButtonGroup_clicked(int id);
    void showBroadcastWindow();
    void onShowSelectMemberDialog();
    void onMBottomSysMenuTriggered(QAction* a);
    void onOpenSysSetInPersonalSet();
    void onSysSetInTrayClicked();
    void Slot_toInviteRegisterByPhone(const QString& number);
    void onKovNetWorkSetDlgDestory(QObject* dialog);
    void onInviteRegisterDlgDeatory(QObject* dialog);
    void onAboutMirelDlgDestoryed(QObject* dialog);
    void onFSendSelectDlgDestoryed(QObject* dialog);
    void onFSendDlgDestoryed(QObject* dialog);
    void onNewEmailTipsDlgDeatory(QObject* dialog);
    void onAddApplicationDlgDestoryed(QObject* dialog);

    void applicationLaunchBox(bool ok, const QString& text, const AppInfoMap& apps, int type);
    void onGetMyApplicationResult(bool ok, const QString& text, const AppInfoMap& apps);
    void SlotAppIcon(const QString& appId, bool ok, const QString& path);
    void onDeleteMyApplicationClicked(QString appId, int mode);
    void onDeleteMyApplicationResult(bool ok, const QString& text);
    void onAddMyApplicationResult(bool ok, const QString& text);
    void Slot_HideOrShowMyApp();
    void Slot_OpenAllApplication();
    void slotEmailNotify(const MessageNtfEMail& notice);
    void onnewMailTipDlgclicked(const QString& reference);
    void slotEmailNum(QString& count);
    void onMiniGateClicked();
    void on_regNewIdButton_clicked();
    void on_forgetPWButton_clicked();
    void onNetSettingPushButtonClicked();

    void slot_NetworkStatus(int status);
    void slot_setHotKey(int id, const QString& keys);
    void onShareMsgContent(const QString& ref, const QString& origin);
    void onShareMsgContentToBroadcast(const QString& ref, const QString& origin);
    void shareFriend(const QString& ref, const QString& origin);
    void shareBroadcast(const QString& ref, const QString& origin);

private:
    void initPanel();
    // The managers' signals to the window, its pending events and its lists (the window's
    // connection table); made once, at construction.
    void initConnections();
    void onPanelPageChanged(int page);
    void registerStoredHotKeys();
    void releaseHotKeys();
    // The system settings dialog's signals to the window's slots, and its hot-key hand-back.
    void connectSystemSettings(QWidget* settings);
    void showOfflineTip(const QString& text);
    void showShareToolTip(const QString& text);
    void setTitleHead(const QString& path, bool greyed);
    void replaceTiles(QWidget* container, QList<ApplicationToolButton*>& tiles);
    static void raiseWindow(QWidget* window);
    QList<int> m_registeredHotKeys;

signals:
    void signalSetHotKeyBackToSys(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void slotOpenMiniWeb();
    void slotOpenFriendStatus();
    void pollFullScreen();

private:
    void intializeUI();
    void initTray();
    void initWindowPosition();
    void createResizeGrip();
    void drawShadow(QPainter& painter);
    void applyDockAction(const MainWindowGeometry::DockAction& action);
    bool anyMenuVisible() const;
    // Out of the way: hidden to the tray, or minimised to the task bar when there is no tray.
    void minimiseAway();
    void showOwnCard();
    void hideCards();
    int userSetting(const char* key, int configDefault);

    QStatusBar* m_gripBar = nullptr;
    QStatusBar* m_gripCorner = nullptr;
    QWidget* m_gripRow = nullptr;
    // Dragging by hand where no window manager moves the window.
    bool m_dragging = false;
    // A left press on the window's body: the move starts once the pointer has travelled the drag
    // distance with the button held, so that a plain click never moves the window.
    bool m_movePending = false;
    QPoint m_pressGlobal;
    QPoint m_dragOffset;
    QTimer* m_fullScreenPoll = nullptr;
    MainWindowNotices* m_notices = nullptr;
    bool m_fullScreenSeen = false;
};

}  // namespace KOVXU
