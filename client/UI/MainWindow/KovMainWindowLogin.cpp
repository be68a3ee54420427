// The login side of the main window: the account form with the saved accounts, the check boxes
// and the verification code; starting, cancelling and repeating a login; and the login result,
// which switches to the main panel and fills it for the user, or says why the login failed.
#include "client/UI/Base/XMessageBox.h"
#include "client/UI/Dialog/OnlineTipsDlg.h"
#include "client/UI/MainWindow/KovLoginInPutLineEdit.h"
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/UI/MainWindow/LoginPageServices.h"
#include "client/UI/MainWindow/MainPanelLists.h"
#include "client/UI/MainWindow/MainWindowNotices.h"
#include "client/UI/MainWindow/MainWindowServices.h"
#include "client/UI/MainWindow/PanelWindows.h"
#include "client/UI/Widget/SecretFieldAccessibility.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/desktop/KovDesktopScreen.h"
#include "client/core/desktop/KovWindowLayer.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Panel/HotKeyCombination.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegExp>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QRegExpValidator>
#include <QtGui/QTextLayout>
#include <QtWidgets/QMenu>

namespace KOVXU {

namespace {

const char* const kLoginBackground =
    "#outLoginPage_0{border-radius:4px;border-image:url(\"%1\");margin:1px 1px 1px 1px;}";
const char* const kPasswordStyle = "font-family:\"Arial\"; font-size:9pt";
const char* const kDefaultHead = "Friend_DefaultHead_0.png";
const char* const kEnterAccountTip = "请输入帐号和密码";

enum { kRememberRole = Qt::UserRole, kAutoLoginRole = Qt::UserRole + 1 };

LoginPageServices& Login()
{
    return *LoginPageServices::instance();
}

// The remembered password of a saved account, asked for when the page shows it: the page's list
// holds none.
QString SavedPassword(const QString& account)
{
    for (const LoginAccountRecord& record : Login().GetAccountList())
        if (record.account == account)
            return record.password;
    return QString();
}

// The user's integer setting over the configuration file's value.
int UserInt(const char* key, int configDefault)
{
    MainWindowServices* services = MainWindowServices::instance();
    const QString name = QString::fromLatin1(key);
    return services->GetIntValue(name, services->GetConfigInt(name, configDefault), kUserScope);
}

// A head picture from path, or the default head of the skin when it gives none.
QPixmap HeadPicture(const QString& path)
{
    QPixmap picture;
    LoadHeadPixmap(path, picture, kHeadFriend);
    if (picture.isNull())
        picture.load(GetClientPath(kPathSkinBackground) + QString::fromLatin1(kDefaultHead));
    return picture;
}

// The text broken into lines no wider than width, as the font lays it out.
QString WrapToWidth(const QString& text, int width, const QFont& font)
{
    if (text.isEmpty() || width <= 0)
        return text;
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines << QString();
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// ---- the form

void KovMainWindow::initLoginForm()
{
    // The account box's editor takes plain characters only, up to 128.
    accountEditor = new KovLoginInPutLineEdit(accountCombobox);
    accountEditor->setPlaceholderText(QStringLiteral("Mirel帐号/手机号码/邮箱"));
    accountEditor->setMaxLength(128);
    accountCombobox->setLineEdit(accountEditor);
    accountCombobox->setAttribute(Qt::WA_InputMethodEnabled, false);
    // A single digit, a mobile number (13x, 15x, 18x with "+", "86" or "+86" before it) or an
    // e-mail address; text that can still grow into one may be typed.
    const QRegExp accountForm(QStringLiteral("(^\\d$)|(^(\\+?(86)?)?(13[0-9]|15[0-9]|18[0-9])\\d{8}$)|"
                                             "(^\\w+([-+.']\\w+)*@\\w+([-.]\\w+)*\\.\\w+([-.]\\w+)*$)"),
                              Qt::CaseSensitive);
    accountEditor->setValidator(new QRegExpValidator(accountForm, this));

    if (QLineEdit* password = PasswordlineEdit->lineEdit()) {
        password->setPlaceholderText(QStringLiteral("请输入密码"));
        password->setFont(QFont(QStringLiteral("Arial"), 9));
        password->setEchoMode(QLineEdit::Password);
        password->setDragEnabled(false);
    }
    PasswordlineEdit->clear();
    PasswordlineEdit->addItem(QIcon(QStringLiteral(":/Icon/Skins_1/Icon/keyboard-full.png")), QString(),
                              QVariant());
    PasswordlineEdit->setEditText(QString());
    // The remembered password is the box's edit text: it is never told to the accessibility bus.
    ProtectSecretField(PasswordlineEdit, QStringLiteral("密码"));

    connect(accountCombobox, &QComboBox::editTextChanged, this,
            &KovMainWindow::onaAccountComboboxCurrentTextChanged);
    connect(accountCombobox, &XComboBox::signalClickedButtonX, this,
            &KovMainWindow::onClickedButtonXRemoveItem);
    connect(getVerifylabel, &ClickLabel::clicked, this, &KovMainWindow::onReloadVerifylabelClicked);
    LoginManager* manager = LoginManager::GetInstance();
    connect(manager, &LoginManager::SigLoginResult, this, &KovMainWindow::onLoginResult);
    connect(manager, &LoginManager::signalNeedAuthCode, this, &KovMainWindow::onNeedAuthCode);
    connect(manager, &LoginManager::signalGetAuthCode, this, &KovMainWindow::onGetAuthCode);
}

bool KovMainWindow::AutoLoginAllowed(bool accountMarkedAutomatic)
{
    return accountMarkedAutomatic && !LoginManager::IsAutoLoginSuppressed();
}

bool KovMainWindow::intializeAccountManager()
{
    accountCombobox->clear();
    const QList<LoginAccountRecord> accounts = Login().GetAccountList();
    if (accounts.isEmpty()) {
        accountCombobox->addItem(
            QIcon(QStringLiteral("../Resources/Skins_1/Background/Friend_DefaultHead_0.png")), QString(),
            QVariant());
        pwCheckBox->setChecked(true);
    }
    for (const LoginAccountRecord& record : accounts) {
        if (record.account.trimmed().isEmpty())
            continue;
        accountCombobox->addItem(QIcon(HeadPicture(record.portraitPath)), record.account);
        const int row = accountCombobox->count() - 1;
        accountCombobox->setItemData(row, record.rememberPassword == 1, kRememberRole);
        accountCombobox->setItemData(row, record.autoLogin == 1, kAutoLoginRole);
    }
    RCS_LOG(2, "KOVXU::KovMainWindow::intializeAccountManager", "%s", "init current account begin...");
    RCS_LOG(3, "KOVXU::KovMainWindow::intializeAccountManager", "automatic login %s",
            LoginManager::IsAutoLoginSuppressed() ? "off" : "on");

    if (accountCombobox->currentText().isEmpty() || accountCombobox->count() == 0)
        return false;
    const bool remember = accountCombobox->itemData(0, kRememberRole).toBool();
    const bool automatic = accountCombobox->itemData(0, kAutoLoginRole).toBool();
    const QString password = accounts.isEmpty() ? QString() : SavedPassword(accountCombobox->itemText(0));
    pwCheckBox->setChecked(remember);
    autoLoginCheckBox->setChecked(automatic);
    if (remember && !password.isEmpty())
        PasswordlineEdit->setEditText(password);
    if (!AutoLoginAllowed(automatic))
        return false;
    autoLoginAttempt = true;
    on_buttonGroupLogin_clicked(0);
    return true;
}

void KovMainWindow::saveAccountManager()
{
    LoginAccountRecord record;
    record.rememberPassword = pwCheckBox->isChecked() ? 1 : 0;
    record.autoLogin = autoLoginCheckBox->isChecked() ? 1 : 0;
    record.status = presence;
    record.account = accountCombobox->currentText().trimmed();
    record.password = PasswordlineEdit->currentText();
    // A later success of the same session (a login again after the network came back) finds the
    // box emptied by the first: the saved password stays.
    if (record.password.isEmpty())
        record.password = SavedPassword(record.account);
    record.sysId = Login().GetSysID();
    record.userId = Login().GetUserID();
    if (!Login().SaveAccount(record))
        RCS_LOG(1, "KOVXU::KovMainWindow::saveAccountManager", "%s", "the account was not saved");
    // The login is done: the page keeps no clear password (the login side fills it again from
    // the saved accounts when it shows).
    PasswordlineEdit->setEditText(QString());
}

void KovMainWindow::on_accountCombobox_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    const bool remember = accountCombobox->itemData(index, kRememberRole).toBool();
    const QString password = remember ? SavedPassword(accountCombobox->itemText(index)) : QString();
    pwCheckBox->setChecked(remember);
    autoLoginCheckBox->setChecked(accountCombobox->itemData(index, kAutoLoginRole).toBool());
    PasswordlineEdit->setEditText(remember && !password.isEmpty() ? password : QString());

    const QString account = accountCombobox->itemText(index).trimmed();
    VerifylineEdit->clear();
    if (verifyAccounts.contains(account)) {
        Verifywidget->show();
        Login().RequestVerifyCode(account);
    } else {
        Verifywidget->hide();
        Login().ResetNeedVerifyCode();
    }
}

void KovMainWindow::onaAccountComboboxCurrentTextChanged(const QString& text)
{
    for (const LoginAccountRecord& record : Login().GetAccountList()) {
        if (record.account != text)
            continue;
        if (record.rememberPassword == 1 && !record.password.isEmpty())
            PasswordlineEdit->setEditText(record.password);
        pwCheckBox->setChecked(record.rememberPassword == 1);
        autoLoginCheckBox->setChecked(record.autoLogin == 1);
        return;
    }
    PasswordlineEdit->setEditText(QString());
    pwCheckBox->setChecked(true);
    autoLoginCheckBox->setChecked(false);
}

void KovMainWindow::on_pwCheckBox_clicked(bool checked)
{
    if (!checked && autoLoginCheckBox->isChecked())
        autoLoginCheckBox->setChecked(false);
}

void KovMainWindow::on_autoLoginCheckBox_clicked(bool checked)
{
    if (checked && !pwCheckBox->isChecked())
        pwCheckBox->setChecked(true);
}

void KovMainWindow::onClickedButtonXRemoveItem(const QString& account)
{
    if (!account.isEmpty())
        Login().DeleteAccount(account);
}

// ---- starting and cancelling

void KovMainWindow::setLoginBackground(const QString& picture)
{
    // A picture that is not there leaves the page without a background picture.
    setStyleSheet(picture.isEmpty() || !QFileInfo::exists(picture)
                      ? QString()
                      : QString::fromLatin1(kLoginBackground).arg(picture));
    PasswordlineEdit->setStyleSheet(QString::fromLatin1(kPasswordStyle));
}

void KovMainWindow::showLoginForm()
{
    loginStackedWidget->setCurrentIndex(0);
    setLoginBackground(Login().GetStartBackground0());
}

void KovMainWindow::showLoggingIn()
{
    loginStackedWidget->setCurrentIndex(1);
    setLoginBackground(Login().GetStartBackground1());
}

void KovMainWindow::on_buttonGroupLogin_clicked(int id)
{
    if (id != 0)
        return;
    QLineEdit* passwordEditor = PasswordlineEdit->lineEdit();
    const QString account = accountCombobox->currentText().trimmed();
    if (account.isEmpty()) {
        accountCombobox->setEditText(QString());
        PasswordlineEdit->setEditText(QString());
        VerifylineEdit->clear();
        pwdErrTipLabel->setText(QString::fromUtf8(kEnterAccountTip));
        widgetPwdTip->show();
        if (accountEditor)
            accountEditor->setFocus();
        return;
    }
    const QString password = PasswordlineEdit->currentText();
    if (password.isEmpty()) {
        if (passwordEditor)
            passwordEditor->setFocus();
        VerifylineEdit->clear();
        pwdErrTipLabel->setText(QString::fromUtf8(kEnterAccountTip));
        widgetPwdTip->show();
        return;
    }
    const QString code = VerifylineEdit->text().trimmed();
    const int result = Login().Login(account, password, &presence, code);
    showLoggingIn();

    QString refusal;
    if (result == LoginManager::kLoginAccountLocked)
        refusal = QStringLiteral("该帐号已登录，请不要重复登录！");
    else if (result == LoginManager::kLoginWorkOffline)
        refusal = QStringLiteral("您的IE处于脱机状态，无法连接到服务器！");
    else
        return;  // the login runs; its result comes later
    showLoginForm();
    if (!autoLoginAttempt)
        XMessageBox::showMessage(this, QStringLiteral("提示"), refusal, 2);
    autoLoginAttempt = false;
}

void KovMainWindow::on_buttonCancelLogin_clicked()
{
    // The login manager releases the per-account guard of a cancelled login itself.
    Login().CancleLogin();
    showLoginForm();
}

void KovMainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    const int state = Login().GetLoginState();
    if (loginStackedWidget->currentIndex() == 0)
        on_buttonGroupLogin_clicked(0);
    else if (state != LoginManager::kLogined && state != LoginManager::kOffline)
        on_buttonCancelLogin_clicked();
}

// ---- verification code

void KovMainWindow::onNeedAuthCode()
{
    Verifywidget->show();
    const QString account = accountCombobox->currentText();
    if (!verifyAccounts.contains(account))
        verifyAccounts.append(account);
}

void KovMainWindow::onGetAuthCode(const QByteArray& picture)
{
    QPixmap shown;
    if (picture.isEmpty() || !shown.loadFromData(picture))
        shown.load(QStringLiteral("../Resources/Image/DefaultAuthCode.png"));
    getVerifylabel->setPixmap(shown);
    VerifylineEdit->clear();
}

void KovMainWindow::onReloadVerifylabelClicked()
{
    Login().RequestVerifyCode(accountCombobox->currentText().trimmed());
}

// ---- the login result

void KovMainWindow::ensureOnlineTips()
{
    if (onlineTipsDlg)
        return;
    onlineTipsDlg = new OnlineTipsDlg(nullptr);
    connect(onlineTipsDlg, &OnlineTipsDlg::sig_openFriendProInfo, friendsListWidget,
            &FriendsListWidget::onLookFeiendsDetails);
}

void KovMainWindow::rebuildTrayMenu()
{
    trayMenu->clear();
    QAction* open = new QAction(QStringLiteral("打开主面板"), this);
    QAction* personal = new QAction(QStringLiteral("个人设置"), this);
    QAction* system = new QAction(QStringLiteral("系统设置"), this);
    QAction* quit = new QAction(QStringLiteral("退出"), this);
    connect(open, &QAction::triggered, this, &KovMainWindow::ShowNormal);
    connect(personal, &QAction::triggered, this, &KovMainWindow::on_labelTitleHead_clicked);
    connect(system, &QAction::triggered, this, &KovMainWindow::onSysSetInTrayClicked);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    for (QAction* action : {open, personal, system, quit})
        trayMenu->addAction(action);
    trayIcon->setToolTip(tr("") + QLatin1Char('\n') + Login().GetDisplayName() + QLatin1Char('(') +
                         Login().GetUserID() + QLatin1Char(')'));
}

void KovMainWindow::showDisplayName(const QString& name)
{
    displayNameLabel->setText(name);
    // Measured in the font the style sheets give the label (it is polished first), with two
    // pixels for the fraction that the whole-pixel advance drops: a short name is shown whole,
    // not elided to its first letter.
    displayNameLabel->ensurePolished();
    const int width = displayNameLabel->fontMetrics().horizontalAdvance(name) + 2;
    displayNameLabel->setMinimumWidth(qMin(width, 50));
    displayNameLabel->setMaximumWidth(width);
}

void KovMainWindow::showNameAndSignature()
{
    const QString name = Login().GetShowName();
    showDisplayName(name);

    signature = Login().GetSignature();
    lineEditAutograph->setText(signature, false);
    lineEditAutograph->setCursorPosition(0);
    QString tip = WrapToWidth(signature, lineEditAutograph->width(), lineEditAutograph->font());
    if (!tip.trimmed().isEmpty())
        tip = QStringLiteral("<body>") + tip.toHtmlEscaped() + QStringLiteral("</body>");
    lineEditAutograph->setToolTip(tip.trimmed());
}

void KovMainWindow::showLoginFailure(const QString& text)
{
    QLineEdit* passwordEditor = PasswordlineEdit->lineEdit();
    if (text == QStringLiteral("您输入的密码错误！") || text == QStringLiteral("验证码错误！")) {
        pwdErrTipLabel->setText(text == QStringLiteral("验证码错误！")
                                    ? QStringLiteral("验证码错误，请重新输入")
                                    : QStringLiteral("帐号或密码错误，请重新输入。"));
        widgetPwdTip->show();
        PasswordlineEdit->setEditText(QString());
        VerifylineEdit->clear();
        if (passwordEditor)
            passwordEditor->setFocus();
    } else if (text == QStringLiteral("请输入验证码！")) {
        widgetPwdTip->hide();
        PasswordlineEdit->setEditText(QString());
        if (passwordEditor)
            passwordEditor->setFocus();
    } else {
        XMessageBox::showMessage(this, QStringLiteral("提示"), text, 2);
    }
}

void KovMainWindow::onLoginResult(E_Login_Result type, const QString& text)
{
    RCS_LOG(2, "KOVXU::KovMainWindow::onLoginResult", "login result %d", static_cast<int>(type));
    if (Login().TakeFirstLoginResult())
        updateRecommendFriendCount(Login().NewRecommendedContactCount());
    // Friends coming online are announced again only once the list's notices are switched on
    // after this login.
    friendsListWidget->closeFriendStatusNotify();

    switch (type) {
        case E_LOGIN_SUCCESS: {
            trayReady = true;
            ensureOnlineTips();
            // The message box is made once and the tray follows the events; the next notice sound
            // opens the quiet window after a login.
            if (m_notices)
                m_notices->onLoginSucceeded();
            if (isHidden() && freshLogin)
                show();
            outStackedWidget->setCurrentIndex(kMainPanel);
            labelTitleHead->setPixmap(HeadPicture(Login().GetFacePath())
                                          .scaled(40, 40, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            Login().RequestGetSelfInfo();
            showNameAndSignature();
            SlotSetShowStatus(true, presence);
            if (trayIcon)
                rebuildTrayMenu();
            Login().ReadUserSetting2DB();
            saveAccountManager();
            if (freshLogin)
                friendsListWidget->onKovLoginSuccess(1);
            action_CloseVoice->setIcon(
                UserInt("CloseAllSounds", 0) != 0
                    ? QIcon(QStringLiteral(":/Icon/Skins_1/Icon/icon_RightMenuHook.png"))
                    : QIcon());
            if (UserInt("PopMiniWebPortalOnLoginSuccess", 1) != 0 && !Login().IsReLogin())
                miniWebTimer->start(10000);
            if (freshLogin) {
                SetWindowTopmost(this, UserInt("AlwaysOnFront", 1) != 0);
                show();
            }
            Login().RequestUnReadEmailNum();
            netStatus = 1;
            slot_NetworkStatus(1);
            RegisterAppBar(this);
            const struct
            {
                int id;
                const char* key;
                const char* fallback;
            } keys[] = {{HotKeyIds::kGetMessage, "ShortCutKeyForGetMsg", "CTRL+ALT+Z"},
                        {HotKeyIds::kFeeds, "ShortCutKeyForFeeds", "CTRL+ALT+T"}};
            for (const auto& key : keys) {
                const QString value =
                    Login().GetUserString(QString::fromLatin1(key.key), QString::fromLatin1(key.fallback));
                if (value != QStringLiteral("无"))
                    slot_setHotKey(key.id, value);
            }
            connectSystemSettings(PanelWindows::instance()->SystemSettingsDialog(false));
            // A failed attempt leaves freshLogin as it is, so the first success still shows the window,
            // refreshes the friends and applies the stay-on-top setting.
            freshLogin = false;
            break;
        }
        case E_LOGIN_FAILED:
            showLoginForm();
            outStackedWidget->setCurrentIndex(kLoginPage);
            showLoginFailure(text);
            break;
        case E_LOGIN_FORCED_OFFLINE:
            // The notice comes while the person works elsewhere, often in the program that took
            // the account over: the window comes forward first, so that its box shows above the
            // other windows instead of blocking a panel hidden under them.
            ShowNormal();
            XMessageBox::showMessage(this, QStringLiteral("提示"),
                                     QStringLiteral("对不起，您的帐号已在别处登录，\n您被迫下线"), 2);
            break;
        case E_LOGIN_RETRYING:
            if (text.isEmpty())
                break;
            ensureOnlineTips();
            onlineTipsDlg->setTipInfo(QString(), QString(), text,
                                      QStringLiteral(":/Other/Skins_1/Icon/icon_Failure.png"));
            onlineTipsDlg->setTitle(QStringLiteral("提示"));
            onlineTipsDlg->show();
            break;
        case E_LOGIN_BACK_TO_PAGE:
            showLoginForm();
            outStackedWidget->setCurrentIndex(kLoginPage);
            initTray();
            intializeAccountManager();
            break;
    }
}

}  // namespace KOVXU
