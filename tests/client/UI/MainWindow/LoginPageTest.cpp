// The login side of the main window over a scripted session: the account box and its saved
// accounts, the check boxes, the account validator, starting, refusing and cancelling a login,
// the Return key, the verification code, and the login result's codes 0 to 4.
#include "client/UI/Base/XMessageBox.h"
#include "client/UI/Dialog/OnlineTipsDlg.h"
#include "client/UI/MainWindow/KovLoginInPutLineEdit.h"
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/UI/MainWindow/LoginPageServices.h"
#include "client/UI/MainWindow/MainWindowNotices.h"
#include "client/logic/Login/LoginManager.h"

#include <gtest/gtest.h>

#include "tests/client/UI/MainWindow/FakeMainWindowServices.h"
#include "tests/client/UI/common/UiTestSupport.h"

#include <QtGui/QAccessible>
#include <QtGui/QValidator>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <utility>

namespace {

using KOVXU::KovMainWindow;
using KOVXU::LoginAccountRecord;

// The session as the login side sees it, recording what it is asked to do.
class FakeLogin : public KOVXU::LoginPageServices
{
public:
    // The fake puts itself in place as the services' instance when it is built and takes itself
    // out when it dies. The window must therefore be built after this object and be gone before
    // it; the fixture holds the fake as a member while the windows are locals of the tests.
    FakeLogin() { setInstance(this); }
    ~FakeLogin() override { setInstance(nullptr); }

    // Nothing is sent: the call is written down as one line and the answer is whatever the test
    // has put in loginAnswer. The presence comes by pointer and is read without a check, so the
    // caller must pass a valid one.
    int Login(const QString& account, const QString& password, const int* presence,
              const QString& code) override
    {
        // The parts are joined by single spaces and nothing is trimmed, so the line shows exactly
        // what was passed. Account 13800000001, password pw-1, presence 7 and an empty code give
        // "login 13800000001 pw-1 7 " with a space at the end.
        calls << QStringLiteral("login %1 %2 %3 %4").arg(account, password).arg(*presence).arg(code);
        return loginAnswer;
    }
    void CancleLogin() override { calls << QStringLiteral("cancel"); }
    int GetLoginState() override { return state; }
    void RequestVerifyCode(const QString& account) override { calls << QStringLiteral("code ") + account; }
    void ResetNeedVerifyCode() override { calls << QStringLiteral("reset code"); }
    bool IsReLogin() override { return relogin; }
    QList<LoginAccountRecord> GetAccountList() override { return accounts; }
    int AccountCount() override { return accounts.size(); }
    // Records are appended, never replaced, so the size of the list is the number of saves and the
    // tests can compare the first save with the second.
    bool SaveAccount(const LoginAccountRecord& record) override
    {
        saved << record;
        return true;
    }
    bool DeleteAccount(const QString& account) override
    {
        calls << QStringLiteral("delete ") + account;
        return true;
    }
    QString GetSysID() override { return QStringLiteral("sys-1"); }
    QString GetUserID() override { return QStringLiteral("alice"); }
    QString GetFacePath() override { return QString(); }
    QString GetShowName() override { return showName; }
    QString GetDisplayName() override { return QStringLiteral("Alice"); }
    QString GetSignature() override { return signature; }
    void RequestGetSelfInfo() override { calls << QStringLiteral("self info"); }
    QString GetStartBackground0() override { return QString(); }
    QString GetStartBackground1() override { return QString(); }
    void ReadUserSetting2DB() override { calls << QStringLiteral("user settings"); }
    void RequestUnReadEmailNum() override { calls << QStringLiteral("mail count"); }
    // Hands out the flag and clears it in one step: the first call on a fake answers true, the
    // later ones false. The test of repeated successes leans on this to see that work tied to the
    // first result is not done again.
    bool TakeFirstLoginResult() override { return std::exchange(firstResult, false); }
    int NewRecommendedContactCount() override
    {
        calls << QStringLiteral("recommended");
        return 0;
    }
    // A key that is not in the table yields the caller's default. No test of this file fills the
    // table, so the window works with its defaults here.
    QString GetUserString(const QString& key, const QString& configDefault) override
    {
        return strings.value(key, configDefault);
    }

    bool firstResult = true;
    // 0 lets the login go on to the waiting page; the refusal test puts 1000 or 1001 here before
    // it clicks.
    int loginAnswer = 0;
    int state = LoginManager::kIdle;
    bool relogin = false;
    QString showName = QStringLiteral("Alice");
    QString signature;
    QList<LoginAccountRecord> accounts;
    QList<LoginAccountRecord> saved;
    QHash<QString, QString> strings;
    QStringList calls;
};

// Builds a saved row with the flags as the integers 1 and 0 that the record holds. The fields not
// named here keep the record's own initial values.
LoginAccountRecord Saved(const QString& account, bool remember, bool automatic, const QString& password)
{
    LoginAccountRecord r;
    r.account = account;
    r.rememberPassword = remember ? 1 : 0;
    r.autoLogin = automatic ? 1 : 0;
    r.password = password;
    return r;
}

// The message box a call shows: its title and text; the box is closed at once.
struct Box
{
    // Set for an XMessageBox alone. A modal dialog of another class is closed as well, but leaves
    // this false and the texts empty.
    bool shown = false;
    QString title, text;
};

// Runs act; a modal box that it shows is read and closed. The watch ends with act, so a call
// that shows nothing leaves nothing behind.
void ExpectBoxFrom(const std::function<void()>& act, Box* box)
{
    // The timer lives on this function's stack, so returning stops the polling. Nothing can then
    // write through the box pointer after the caller's Box is gone.
    QTimer watch;
    // A modal box blocks act in an event loop of its own, and that inner loop is what fires this
    // timer. If act never enters an event loop, the function does not run at all and the Box keeps
    // its initial values.
    QObject::connect(&watch, &QTimer::timeout, [box] {
        // No modal dialog yet means another try at the next tick, since the timer repeats until
        // the function returns.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (qobject_cast<KOVXU::XMessageBox*>(dialog)) {
            box->shown = true;
            box->title = dialog->windowTitle();
            // The text is taken from the child whose object name is "label". If a box has none,
            // its title is still recorded and the text stays empty.
            if (auto* label = dialog->findChild<QLabel*>("label"))
                box->text = label->text();
        }
        // Closing ends the box's inner loop and lets act return. It is done for dialogs of other
        // classes too, because an unexpected one would otherwise hang the test.
        dialog->close();
    });
    watch.start(5);
    act();
}

// The fakes are members, so they stand before a test builds its window and outlast it. A window
// kept beyond the test body would be left with services that no longer exist.
class LoginPage : public ::testing::Test
{
protected:
    // The switch is static and so outlives the test that set it. Without this reset the suppressed
    // pass of the automatic login test would leak into whichever test runs next.
    void TearDown() override { LoginManager::SetAutoLoginSuppressed(false); }
    // Construction already talks to the session, so the record is cleared afterwards and the tests
    // see just the calls that they cause. A test that cares about the calls of the construction
    // must build the window itself.
    std::unique_ptr<KovMainWindow> Make()
    {
        auto w = std::make_unique<KovMainWindow>();
        login.calls.clear();
        return w;
    }
    QString Password(KovMainWindow& w) { return w.PasswordlineEdit->currentText(); }

    mwtest::FakeServices services;
    FakeLogin login;
};

// With no saved account the box still has one item, whose text is empty but which carries an icon,
// and the remember box starts ticked. The window is shown and active before the click, so the
// missing popup is not merely the result of a hidden window.
TEST_F(LoginPage, NoSavedAccountGivesOneEmptyItemAndNeverOpensTheList)
{
    auto w = Make();
    ASSERT_EQ(w->accountCombobox->count(), 1);
    EXPECT_TRUE(w->accountCombobox->itemText(0).isEmpty());
    EXPECT_FALSE(w->accountCombobox->itemIcon(0).isNull());
    EXPECT_TRUE(w->pwCheckBox->isChecked());
    // The press is swallowed: the list does not open.
    ASSERT_TRUE(uitest::ShowActive(w.get()));
    QTest::mouseClick(w->accountCombobox, Qt::LeftButton);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The editor holds input methods off the account.
    ASSERT_NE(w->accountEditor, nullptr);
    EXPECT_EQ(w->accountCombobox->lineEdit(), w->accountEditor);
    EXPECT_TRUE(w->accountEditor->inputMethodHeld());
    EXPECT_EQ(w->accountEditor->maxLength(), 128);
}

TEST_F(LoginPage, SavedAccountsFillTheBoxAndTheFirstLogsInByItself)
{
    login.accounts = {Saved("13800000001", true, true, "pw-1"), Saved("bob@mirel.test", false, false, "")};
    // Both passes expect the same filled form, with password and ticked automatic box. They differ
    // in the login call alone, which shows that suppression stops the sending and not the filling.
    for (bool suppressed : {false, true}) {
        // This has to come before the window is built, because the automatic login goes out during
        // construction.
        LoginManager::SetAutoLoginSuppressed(suppressed);
        login.calls.clear();
        // Built directly and not through Make, which would clear the login call that this test
        // counts.
        KovMainWindow w;
        ASSERT_EQ(w.accountCombobox->count(), 2);
        EXPECT_EQ(w.accountCombobox->itemText(1), "bob@mirel.test");
        // The list keeps no copy of the password.
        for (int role = Qt::UserRole; role < Qt::UserRole + 8; ++role)
            EXPECT_NE(w.accountCombobox->itemData(0, role).toString(), "pw-1") << role;
        EXPECT_EQ(Password(w), "pw-1");
        EXPECT_TRUE(w.autoLoginCheckBox->isChecked());
        EXPECT_EQ(login.calls.filter("login").size(), suppressed ? 0 : 1) << suppressed;
        if (!suppressed) {
            // The single space at the end stands before an empty verification code; an automatic
            // login sends none.
            EXPECT_EQ(login.calls.filter("login").first(), "login 13800000001 pw-1 7 ");
            EXPECT_EQ(w.loginStackedWidget->currentIndex(), 1);
        }
    }
}

TEST_F(LoginPage, SelectingAndTypingAccountsSetsPasswordAndBoxes)
{
    login.accounts = {Saved("13800000001", true, false, "pw-1"), Saved("a@b.cn", false, false, "")};
    auto w = Make();
    // The second account was saved without its password, so choosing it must empty the password
    // box and untick remember, leaving nothing of the first account behind.
    w->accountCombobox->setCurrentIndex(1);
    EXPECT_TRUE(Password(*w).isEmpty());
    EXPECT_FALSE(w->pwCheckBox->isChecked());
    w->accountCombobox->setCurrentIndex(0);
    EXPECT_EQ(Password(*w), "pw-1");
    EXPECT_TRUE(w->pwCheckBox->isChecked());

    // An account that is not saved: no password, remember ticked, automatic off.
    w->autoLoginCheckBox->setChecked(true);
    // The automatic box was ticked just before this, so finding it off afterwards proves that the
    // unknown account cleared it. Remember was ticked already by the first account and has to stay
    // so.
    w->accountCombobox->setEditText("13900000000");
    EXPECT_TRUE(Password(*w).isEmpty());
    EXPECT_TRUE(w->pwCheckBox->isChecked());
    EXPECT_FALSE(w->autoLoginCheckBox->isChecked());
    // Typing a saved one again brings its password back.
    w->accountCombobox->setEditText("13800000001");
    EXPECT_EQ(Password(*w), "pw-1");
}

// Every text any accessible object under root tells, with its text and value interfaces.
void AccessibleTexts(QAccessibleInterface* node, QStringList& out, QList<QAccessibleInterface*>& nodes,
                     int depth = 0)
{
    // A child may be null, and the depth limit of 40 ends the walk should the tree of interfaces
    // ever lead back into itself.
    if (!node || depth > 40)
        return;
    // The parent is stored before its children, and the pointers are kept so that a test can ask
    // whether a certain object was reached by the walk.
    nodes << node;
    for (QAccessible::Text t : {QAccessible::Name, QAccessible::Description, QAccessible::Value,
                                QAccessible::Help, QAccessible::Accelerator})
        out << node->text(t);
    // Not every object offers a text interface, hence the test for null. Where there is one, its
    // whole content is read, since a password could be told there even if the name and value are
    // silent.
    if (QAccessibleTextInterface* text = node->textInterface())
        out << text->text(0, text->characterCount());
    if (QAccessibleValueInterface* value = node->valueInterface())
        out << value->currentValue().toString();
    for (int i = 0; i < node->childCount(); ++i)
        AccessibleTexts(node->child(i), out, nodes, depth + 1);
}

// A remembered password fills the password box, but no accessible object of the page tells it;
// the box is still there for assistive programs as a password text. After the login the page
// holds it no more.
TEST_F(LoginPage, NoAccessibleObjectOfTheLoginPageNamesThePassword)
{
    // An unusual text, so that a hit in the gathered texts can come from the password and not from
    // some label that happens to contain the same letters.
    const QString secret = QStringLiteral("pw-secret-77");
    login.accounts = {Saved("13800000001", true, false, secret)};
    auto w = Make();
    // The box must really hold the password first; with an empty box the search below would
    // succeed without proving anything.
    ASSERT_EQ(Password(*w), secret);
    ASSERT_TRUE(uitest::ShowActive(w.get()));
    w->PasswordlineEdit->lineEdit()->setFocus();
    QStringList texts;
    QList<QAccessibleInterface*> nodes;
    AccessibleTexts(QAccessible::queryAccessibleInterface(w.get()), texts, nodes);
    // Guards the loop that follows: a walk that found no objects would leave no texts to check and
    // the test would pass on an empty list.
    ASSERT_GT(nodes.size(), 10);
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(secret)) << text.toStdString();
    // Qt keeps one interface for an object and returns it again, so the pointer got here can be
    // looked up among the nodes of the walk. Being found there shows that the box is not simply
    // hidden from assistive programs.
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(w->PasswordlineEdit);
    ASSERT_TRUE(nodes.contains(box));
    EXPECT_EQ(box->role(), QAccessible::ComboBox);
    EXPECT_EQ(box->text(QAccessible::Name), QString::fromUtf8("密码"));
    QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(w->PasswordlineEdit->lineEdit());
    EXPECT_EQ(edit->role(), QAccessible::EditableText);
    EXPECT_TRUE(edit->state().passwordEdit);
    // Without a text interface there is no way to read the characters through it, while the state
    // above still marks the field as a password.
    EXPECT_EQ(edit->textInterface(), nullptr);

    w->on_buttonGroupLogin_clicked(0);
    EXPECT_EQ(login.calls.filter("login"), QStringList{"login 13800000001 pw-secret-77 7 "});
    w->onLoginResult(E_LOGIN_SUCCESS, QString());
    ASSERT_EQ(login.saved.size(), 1);
    EXPECT_EQ(login.saved[0].password, secret);
    // The combo box and its inner editor are checked one by one, since clearing the one need not
    // be taken as proof for the other.
    EXPECT_TRUE(Password(*w).isEmpty());
    EXPECT_TRUE(w->PasswordlineEdit->lineEdit()->text().isEmpty());
    // The session's next success (a login again after a lost connection) keeps the saved password.
    w->onLoginResult(E_LOGIN_SUCCESS, QString());
    // The form has been empty since the first success, so the password of this second record
    // cannot come from the box; the window must have kept it elsewhere.
    ASSERT_EQ(login.saved.size(), 2);
    EXPECT_EQ(login.saved[1].password, secret);
}

// Ticking automatic ticks remember, and unticking remember unticks automatic; the opposite
// directions leave the other box alone. That keeps out the state in which an automatic login is
// wanted but no password is kept.
TEST_F(LoginPage, CheckBoxesAreCoupledOneWayEach)
{
    auto w = Make();
    w->pwCheckBox->setChecked(false);
    w->autoLoginCheckBox->setChecked(false);
    // The point near the left edge lies on the box itself. A click without a position goes to the
    // middle of the widget, which in a wide check box can miss the part that reacts.
    QTest::mouseClick(w->autoLoginCheckBox, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(w->autoLoginCheckBox->isChecked());
    EXPECT_TRUE(w->pwCheckBox->isChecked());
    w->on_autoLoginCheckBox_clicked(false);  // unticking automatic leaves remember
    EXPECT_TRUE(w->pwCheckBox->isChecked());
    // setChecked does not emit clicked, so this sets up the state without going through a click
    // handler. Remember is still ticked from above, and the click that follows therefore unticks
    // it.
    w->autoLoginCheckBox->setChecked(true);
    QTest::mouseClick(w->pwCheckBox, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(w->pwCheckBox->isChecked());
    EXPECT_FALSE(w->autoLoginCheckBox->isChecked());
}

TEST_F(LoginPage, AccountValidator)
{
    auto w = Make();
    const QValidator* v = w->accountEditor->validator();
    ASSERT_NE(v, nullptr);
    const std::pair<const char*, bool> cases[] = {
        {"7", true},
        {"a1b2c3", true},
        {"1a2b", true},
        {"13800000001", true},
        {"+8613800000001", true},
        {"8615912345678", true},
        {"bob@mirel.test", true},
        {"o'neil@x.cn", true},
        {"a b", false},
        {" a", false},
        {"#", false},
        {"ab#", false},
    };
    // validate takes the text and the cursor position by reference and may change them, so each
    // case starts with fresh copies.
    for (const auto& [text, allowed] : cases) {
        QString s = QString::fromUtf8(text);
        int pos = 0;
        // Intermediate counts as allowed, because an editor lets such a text stand while the user
        // goes on typing. The texts with a space or a # must come out as Invalid, which keeps the
        // characters from being entered.
        EXPECT_EQ(v->validate(s, pos) != QValidator::Invalid, allowed) << text;
    }
}

TEST_F(LoginPage, EmptyAccountOrPasswordShowsTheTipAndSendsNothing)
{
    auto w = Make();
    // Spaces alone count as no account, because the account is trimmed before it is used.
    w->accountCombobox->setEditText("  ");
    w->on_buttonGroupLogin_clicked(0);
    EXPECT_EQ(w->pwdErrTipLabel->text(), QString::fromUtf8("请输入帐号和密码"));
    EXPECT_FALSE(w->widgetPwdTip->isHidden());
    // The tip is hidden by hand so that the second attempt, with an account but no password, has
    // to bring it up again by itself.
    w->widgetPwdTip->hide();
    w->accountCombobox->setEditText("13800000001");
    w->on_buttonGroupLogin_clicked(0);
    EXPECT_FALSE(w->widgetPwdTip->isHidden());
    w->on_buttonGroupLogin_clicked(1);  // other ids are not the login button
    // Covers all three clicks: the blank account, the empty password and the button with id 1.
    EXPECT_TRUE(login.calls.filter("login").isEmpty());
    EXPECT_EQ(w->loginStackedWidget->currentIndex(), 0);
}

// Account and code are trimmed, the password is not, because spaces may belong to it. The saved
// record has to carry the same forms that were sent.
TEST_F(LoginPage, LoginUsesTheTrimmedAccountAndTheSuccessSavesIt)
{
    auto w = Make();
    w->accountCombobox->setEditText("  13800000001  ");
    w->PasswordlineEdit->setEditText(" secret ");
    w->VerifylineEdit->setText(" ab12 ");
    w->on_buttonGroupLogin_clicked(0);
    // The doubled spaces are the password's own: "13800000001", a separator, " secret ", a
    // separator, "7", a separator and the trimmed "ab12".
    EXPECT_EQ(login.calls.filter("login"), QStringList{"login 13800000001  secret  7 ab12"});
    EXPECT_EQ(w->loginStackedWidget->currentIndex(), 1);
    w->onLoginResult(E_LOGIN_SUCCESS, QString());
    ASSERT_EQ(login.saved.size(), 1);
    EXPECT_EQ(login.saved[0].account, "13800000001");
    EXPECT_EQ(login.saved[0].password, " secret ");
    EXPECT_EQ(login.saved[0].sysId, "sys-1");
    EXPECT_EQ(login.saved[0].userId, "alice");
    // The remember box was never touched; it is ticked for an account that is not saved, so the
    // password is kept by default.
    EXPECT_EQ(login.saved[0].rememberPassword, 1);
    EXPECT_EQ(w->CurrentPage(), KovMainWindow::kMainPanel);
}

TEST_F(LoginPage, RefusalsShowABoxOnlyForAManualLogin)
{
    const std::pair<int, const char*> refusals[] = {{1000, "该帐号已登录，请不要重复登录！"},
                                                    {1001, "您的IE处于脱机状态，无法连接到服务器！"}};
    for (const auto& [answer, text] : refusals) {
        // The answer stays set for both clicks of the pass, so the manual and the automatic
        // attempt meet the same refusal and differ by the flag alone.
        login.loginAnswer = answer;
        auto w = Make();
        w->accountCombobox->setEditText("13800000001");
        w->PasswordlineEdit->setEditText("pw");
        Box box;
        ExpectBoxFrom([&] { w->on_buttonGroupLogin_clicked(0); }, &box);
        EXPECT_TRUE(box.shown) << answer;
        EXPECT_EQ(box.title, QString::fromUtf8("提示"));
        EXPECT_EQ(box.text, QString::fromUtf8(text));
        EXPECT_EQ(w->loginStackedWidget->currentIndex(), 0);
        EXPECT_EQ(w->accountCombobox->currentText(), "13800000001");  // the form keeps its contents

        // The same refusal of an automatic login: no box, and the flag is cleared.
        w->autoLoginAttempt = true;
        Box none;
        ExpectBoxFrom([&] { w->on_buttonGroupLogin_clicked(0); }, &none);
        QApplication::processEvents();
        EXPECT_FALSE(none.shown) << answer;
        // The flag must not survive the refusal, or the user's next click would count as automatic
        // and its refusal would go unseen.
        EXPECT_FALSE(w->autoLoginAttempt);
    }
}

// On the form Return starts a login. On the waiting page it cancels, but not in the states
// kLogined and kOffline, where the page stays as it is.
TEST_F(LoginPage, ReturnStartsOrCancelsByPageAndState)
{
    auto w = Make();
    w->accountCombobox->setEditText("13800000001");
    w->PasswordlineEdit->setEditText("pw");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w->PasswordlineEdit, &enter);
    EXPECT_EQ(login.calls.filter("login").size(), 1);
    ASSERT_EQ(w->loginStackedWidget->currentIndex(), 1);
    for (int state : {LoginManager::kLogined, LoginManager::kOffline}) {
        login.state = state;
        // Each press is a new event, because handling one changes its accepted flag and a used
        // event would carry that into the next delivery.
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &again);
        EXPECT_EQ(w->loginStackedWidget->currentIndex(), 1) << state;
    }
    login.state = LoginManager::kLogging;
    QKeyEvent cancel(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &cancel);
    EXPECT_EQ(w->loginStackedWidget->currentIndex(), 0);
    EXPECT_TRUE(login.calls.contains("cancel"));
}

// The window remembers which accounts were asked for a code. The code row is shown or hidden as
// the account changes, and coming back to a remembered account requests a new picture.
TEST_F(LoginPage, VerificationCodeFollowsTheAccount)
{
    login.accounts = {Saved("13800000001", false, false, ""), Saved("13800000002", false, false, "")};
    auto w = Make();
    w->accountCombobox->setCurrentIndex(0);
    w->onNeedAuthCode();
    EXPECT_FALSE(w->Verifywidget->isHidden());
    EXPECT_EQ(w->verifyAccounts, QStringList{"13800000001"});
    w->onNeedAuthCode();
    // The same demand twice for one account leaves a single entry in the list.
    EXPECT_EQ(w->verifyAccounts.size(), 1);
    w->VerifylineEdit->setText("x");
    w->onGetAuthCode(QByteArray());  // an empty picture: the default picture, code cleared
    EXPECT_TRUE(w->VerifylineEdit->text().isEmpty());

    login.calls.clear();
    // The second account was never asked for a code: the row disappears and the session is told to
    // drop its demand.
    w->accountCombobox->setCurrentIndex(1);
    EXPECT_TRUE(w->Verifywidget->isHidden());
    EXPECT_TRUE(login.calls.contains("reset code"));
    w->accountCombobox->setCurrentIndex(0);
    EXPECT_FALSE(w->Verifywidget->isHidden());
    EXPECT_TRUE(login.calls.contains("code 13800000001"));
    w->onReloadVerifylabelClicked();
    // One request came from switching back to the account and the second from the reload click;
    // the list was cleared before both.
    EXPECT_EQ(login.calls.filter("code 13800000001").size(), 2);
}

TEST_F(LoginPage, RemovingASavedAccountDeletesItsRow)
{
    auto w = Make();
    // An empty name must delete nothing. The comparison below takes in the whole record, so even a
    // line "delete " without an account would fail it.
    w->onClickedButtonXRemoveItem(QString());
    w->onClickedButtonXRemoveItem("13800000001");
    EXPECT_EQ(login.calls, QStringList{"delete 13800000001"});
}

// ---- the login result

class LoginResult : public LoginPage
{
};

TEST_F(LoginResult, KnownFailureTextsChangeOnlyTheForm)
{
    struct Case
    {
        const char* text;
        const char* tip;  // null: tip hidden
        // Whether the code field ends up empty. When the server merely asks for a code, the typed
        // one is left standing.
        bool codeCleared;
    };
    const Case cases[] = {{"您输入的密码错误！", "帐号或密码错误，请重新输入。", true},
                          {"请输入验证码！", nullptr, false},
                          {"验证码错误！", "验证码错误，请重新输入", true}};
    for (const Case& c : cases) {
        auto w = Make();
        ASSERT_TRUE(uitest::ShowActive(w.get()));
        // Puts the window on the waiting page, as during a login, so that the return to the form
        // can be seen.
        w->loginStackedWidget->setCurrentIndex(1);
        w->PasswordlineEdit->setEditText("pw");
        w->VerifylineEdit->setText("code");
        Box box;
        ExpectBoxFrom([&] { w->onLoginResult(E_LOGIN_FAILED, QString::fromUtf8(c.text)); }, &box);
        QApplication::processEvents();
        EXPECT_FALSE(box.shown) << c.text;
        EXPECT_EQ(w->loginStackedWidget->currentIndex(), 0);
        EXPECT_EQ(w->CurrentPage(), KovMainWindow::kLoginPage);
        EXPECT_TRUE(Password(*w).isEmpty());
        EXPECT_EQ(w->VerifylineEdit->text().isEmpty(), c.codeCleared) << c.text;
        EXPECT_EQ(w->widgetPwdTip->isHidden(), c.tip == nullptr) << c.text;
        if (c.tip) {
            EXPECT_EQ(w->pwdErrTipLabel->text(), QString::fromUtf8(c.tip));
        }
        // The combo box is its editor's focus proxy.
        EXPECT_EQ(QApplication::focusWidget(), w->PasswordlineEdit) << c.text;
    }
}

TEST_F(LoginResult, OtherFailureTextsAndTheForcedLogOffShowABox)
{
    auto w = Make();
    w->PasswordlineEdit->setEditText("pw");
    Box box;
    ExpectBoxFrom(
        [&] { w->onLoginResult(E_LOGIN_FAILED, QString::fromUtf8("网络连接失败，请检查网络设置")); }, &box);
    EXPECT_EQ(box.title, QString::fromUtf8("提示"));
    EXPECT_EQ(box.text, QString::fromUtf8("网络连接失败，请检查网络设置"));
    // The three known texts empty the password box; any other failure leaves it, as this one with
    // the network text shows.
    EXPECT_EQ(Password(*w), "pw");

    // A success comes first so that the forced log-off meets an open main panel. It shows its box,
    // but the window stays on that panel.
    w->onLoginResult(E_LOGIN_SUCCESS, QString());
    Box forced;
    ExpectBoxFrom([&] { w->onLoginResult(E_LOGIN_FORCED_OFFLINE, QString()); }, &forced);
    EXPECT_EQ(forced.text, QString::fromUtf8("对不起，您的帐号已在别处登录，\n您被迫下线"));
    EXPECT_EQ(w->CurrentPage(), KovMainWindow::kMainPanel);
}

TEST_F(LoginResult, RepeatedSuccessesKeepOneToastAndFourTrayEntries)
{
    auto w = Make();
    w->onLoginResult(E_LOGIN_SUCCESS, QString());
    EXPECT_EQ(login.calls.filter("recommended").size(), 1);
    QPointer<KOVXU::OnlineTipsDlg> toast = w->onlineTipsDlg;
    ASSERT_TRUE(toast);
    ASSERT_NE(w->notices()->messageBox(), nullptr);
    // Kept as a plain address to compare after the second success; the same address means that the
    // message box was not built anew.
    auto* box = w->notices()->messageBox();
    EXPECT_TRUE(w->miniWebTimer->isActive());
    EXPECT_EQ(w->miniWebTimer->interval(), 10000);
    EXPECT_FALSE(w->freshLogin);
    EXPECT_EQ(w->netStatus, 1);

    // Stopped by hand so that a restart by the second success would show up in isActive.
    w->miniWebTimer->stop();
    login.relogin = true;
    w->onLoginResult(E_LOGIN_SUCCESS, QString());
    EXPECT_EQ(w->onlineTipsDlg, toast);
    EXPECT_EQ(w->notices()->messageBox(), box);
    EXPECT_FALSE(w->miniWebTimer->isActive());  // a re-login opens no portal
    QStringList entries;
    for (QAction* a : w->trayMenu->actions())
        entries << a->text();
    // The whole list is compared, so a second login that added its entries once more, giving
    // eight, would fail.
    EXPECT_EQ(entries, (QStringList{"打开主面板", "个人设置", "系统设置", "退出"}));
    // The text begins with a line break, followed by the display name and the user id in brackets.
    EXPECT_EQ(w->trayIcon->toolTip(), "\nAlice(alice)");
    EXPECT_EQ(login.calls.filter("recommended").size(), 1);  // once per process
    EXPECT_EQ(login.calls.filter("user settings").size(), 2);
    EXPECT_EQ(login.saved.size(), 2);
}

TEST_F(LoginResult, NameWidthAndSignatureToolTip)
{
    login.signature = QStringLiteral("<b>bold</b> & more");
    for (const QString& name :
         {QStringLiteral("Al"), QStringLiteral("A much longer display name than fifty pixels")}) {
        login.showName = name;
        auto w = Make();
        w->onLoginResult(E_LOGIN_SUCCESS, QString());
        // As wide as the name (with two pixels to spare), at least 50 pixels when longer.
        const int width = w->displayNameLabel->fontMetrics().horizontalAdvance(name) + 2;
        EXPECT_EQ(w->displayNameLabel->maximumWidth(), width);
        // A name measuring 20 pixels gives 22 for both limits, so the label cannot shrink. One of
        // 250 pixels gives a maximum of 252 and a minimum of 50, so it may be squeezed.
        EXPECT_EQ(w->displayNameLabel->minimumWidth(), qMin(width, 50));
        for (const char* shortName : {"Bob", "Al", "li"}) {
            w->showDisplayName(QString::fromLatin1(shortName));
            // Gives the label the greatest width it may have. The two spare pixels must then be
            // enough for the name to appear whole and not shortened.
            w->displayNameLabel->resize(w->displayNameLabel->maximumWidth(), 20);
            EXPECT_EQ(w->displayNameLabel->shownText(), QString::fromLatin1(shortName));
        }
        w->showDisplayName(name);
        EXPECT_TRUE(w->lineEditAutograph->toolTip().startsWith("<body>"));
        // The signature is escaped before it goes into the rich-text tool tip, so <b> is seen as
        // typed and does not turn the text bold. The window itself keeps the unescaped signature,
        // as the check of the member shows.
        EXPECT_TRUE(w->lineEditAutograph->toolTip().contains("&lt;b&gt;bold&lt;/b&gt; &amp; more"));
        EXPECT_EQ(w->signature, login.signature);
    }
    // With no signature the tool tip must be truly empty, for an empty body element would still be
    // a text.
    login.signature.clear();
    auto w = Make();
    w->onLoginResult(E_LOGIN_SUCCESS, QString());
    EXPECT_TRUE(w->lineEditAutograph->toolTip().isEmpty());
}

TEST_F(LoginResult, EachResultSwitchesTheFriendOnlineNoticesOff)
{
    // Notices switched on during one session do not announce the friends of the next login.
    auto w = Make();
    for (const E_Login_Result result : {E_LOGIN_SUCCESS, E_LOGIN_BACK_TO_PAGE, E_LOGIN_SUCCESS}) {
        // Switched on again before each result, so every pass has something to switch off and none
        // passes on the work of the one before.
        w->friendsListWidget->openFriendStatusNotify();
        w->onLoginResult(result, QString());
        EXPECT_FALSE(w->friendsListWidget->friendStatusNotify()) << result;
    }
}

TEST_F(LoginResult, ConnectionLostShowsTheNoticeToast)
{
    auto w = Make();
    // A retry without a text has nothing to tell, so no toast is made for it.
    w->onLoginResult(E_LOGIN_RETRYING, QString());
    EXPECT_TRUE(w->onlineTipsDlg.isNull());
    w->onLoginResult(E_LOGIN_RETRYING, QString::fromUtf8("与服务器连接中断，在5秒后重试尝试建立连接"));
    ASSERT_FALSE(w->onlineTipsDlg.isNull());
    EXPECT_TRUE(w->onlineTipsDlg->isVisible());
    bool found = false;
    // One label with the text is enough. The part with the seconds is left out of the comparison.
    for (QLabel* label : w->onlineTipsDlg->findChildren<QLabel*>())
        found = found || label->text().contains(QString::fromUtf8("与服务器连接中断"));
    EXPECT_TRUE(found);
    EXPECT_EQ(w->CurrentPage(), KovMainWindow::kLoginPage);
}

TEST_F(LoginResult, BackToTheLoginSide)
{
    login.accounts = {Saved("13800000001", true, false, "pw-1")};
    auto w = Make();
    w->onLoginResult(E_LOGIN_SUCCESS, QString());
    // Added after the login, so a count of two shows that the account box is filled afresh on the
    // way back and does not keep its old items.
    login.accounts << Saved("13800000002", false, false, "");
    w->onLoginResult(E_LOGIN_BACK_TO_PAGE, QString());
    EXPECT_EQ(w->CurrentPage(), KovMainWindow::kLoginPage);
    EXPECT_EQ(w->loginStackedWidget->currentIndex(), 0);
    EXPECT_EQ(w->accountCombobox->count(), 2);
    // After a success the tray menu has four entries; back on the login side it has to shrink to
    // two.
    EXPECT_EQ(w->trayMenu->actions().size(), 2);
}

}  // namespace
