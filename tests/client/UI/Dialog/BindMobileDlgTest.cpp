// The bind dialog against a recording stand-in of the services it asks: the form of each mode,
// the checks before a request, the requests sent, the portal's answers, the offline refusal, the
// network status and the microblog requests.
#include "client/UI/Base/TipDlg.h"
#include "client/UI/Base/XMessageBox.h"
#include "client/UI/Dialog/BindMobileDlg.h"
#include "client/UI/Dialog/BindServices.h"

#include <gtest/gtest.h>

#include "tests/client/UI/common/UiTestSupport.h"

#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <functional>

namespace {

using KOVXU::BindMobileDlg;

class FakeBindServices : public KOVXU::BindServices
{
public:
    // The fields are the answers the dialog gets; tests change them before the step that asks. By
    // default the user is online and logs in by a name that differs from the bound number, so
    // unbinding the mobile raises no question.
    bool offline = false;
    QString mobile = "13800001111";
    QString email = "me@mail.example.org";
    QString account = "lina";
    bool microblogService = true;
    bool microblogPlatform = true;
    // Requests are kept as text in the order they arrive, so one comparison checks which were
    // sent, with what arguments and in which order.
    QStringList calls;
    // Kept apart from calls because the tests do not fix the numbers, only that there is one per
    // request and that it is positive.
    QList<int> sequences;

    bool IsOffline() override { return offline; }
    QString GetPrimaryMobile() override { return mobile; }
    QString GetEmail() override { return email; }
    QString GetLoginAccount() override { return account; }
    bool ApplyBindIdentity(const QString& identity, int type) override
    {
        // True means only that the request was taken. The outcome comes later as a signal, which a
        // test sends through Answer.
        calls << QString("apply %1 %2").arg(identity).arg(type);
        return true;
    }
    bool BindPhoneorMail(const QString& identity, const QString& code) override
    {
        calls << QString("bind %1 [%2]").arg(identity, code);
        return true;
    }
    bool CancelBindPhoneorMail(const QString& code, int type) override
    {
        calls << QString("cancel [%1] %2").arg(code).arg(type);
        return true;
    }
    bool HasMicroblogService() override { return microblogService; }
    bool HasMicroblogPlatform(const QString& platform) override
    {
        // A request for another platform name is answered with false, so a wrong name in the
        // dialog shows up as a missing platform.
        return microblogPlatform && platform == "SINA_WEIBO";
    }
    void SetMicroblogBindState(const QString& platform, int state) override
    {
        calls << QString("state %1 %2").arg(platform).arg(state);
    }
    void BindThridPlatform(int sequenceId, const QString& platform, const QString& user,
                           const QString& password) override
    {
        sequences << sequenceId;
        calls << QString("microblog bind %1 %2 %3").arg(platform, user, password);
    }
    void UnBindThridPlatform(int sequenceId, const QString& platform, const QString& user,
                             const QString& password) override
    {
        sequences << sequenceId;
        calls << QString("microblog unbind %1 %2 %3").arg(platform, user, password);
    }

    // Sends one of the portal's answers by emitting the signal passed in. The signals take a
    // QString by non-const reference, so a local copy is passed and the caller's text stays
    // unchanged.
    void Answer(void (BindServices::*signal)(bool, QString&), bool ok, const QString& text)
    {
        QString copy = text;
        (this->*signal)(ok, copy);
    }
};

class BindDlgTest : public ::testing::Test
{
protected:
    void SetUp() override { KOVXU::BindServices::setInstance(&m_services); }
    void TearDown() override { KOVXU::BindServices::setInstance(nullptr); }

    // The text of the message or tip box that act opens (empty when none opens), answering it
    // with result. The watch ends with act, so it never reaches a later box.
    static QString BoxOf(const std::function<void()>& act, int result = 0)
    {
        return uitest::BoxOf(act, result);
    }

    static void TypeInto(QLineEdit* edit, const QString& text)
    {
        // Keys go through the field's validator one at a time, whereas setText bypasses it. Tests
        // use this to check what can be typed and setText to bring a bad value to the later
        // checks.
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

    FakeBindServices m_services;
};

TEST_F(BindDlgTest, EachModeArrangesTheForm)
{
    struct Case
    {
        int mode;
        const char* title;
        const char* label;
        const char* label2;
        const char* ok;
        bool codeButton;
        bool codeField;
        // False for the unbinding modes 2, 3 and 5: what is to be unbound is already known, so it
        // is shown but cannot be changed.
        bool firstEditable;
        QString firstText;
        // The form is 188 high with the code field and 159 in the two mail modes, which have none.
        QSize size;
    };
    const Case cases[] = {
        {0,
         "手机绑定",
         "输入要绑定的手机号码:",
         "输入收到的验证码:",
         "绑定此手机",
         true,
         true,
         true,
         "",
         {280, 188}},
        {1,
         "邮箱绑定",
         "输入要绑定的邮箱地址:",
         "请到您的邮箱点击确认邮件.",
         "发送验证邮件",
         false,
         false,
         true,
         "",
         {280, 159}},
        {2,
         "解绑手机",
         "已绑定的手机号码:",
         "输入收到的验证码:",
         "解绑此手机",
         true,
         true,
         false,
         "13800001111",
         {280, 188}},
        {3,
         "解绑邮箱",
         "已绑定的邮箱地址:",
         "请到您的邮箱点击确认邮件",
         "解绑此邮箱",
         false,
         false,
         false,
         "me@mail.example.org",
         {280, 159}},
        {4, "绑定微博", "用户名:", "密  码:", "绑定微博", false, true, true, "", {280, 188}},
        {5, "解绑微博", "用户名:", "密  码:", "解绑微博", false, true, false, "weibo-user", {280, 188}},
    };
    for (const Case& c : cases) {
        BindMobileDlg d(nullptr);
        // The same name is passed in every mode, but only mode 5 shows it. Modes 2 and 3 show the
        // number or address from the service, and 0, 1 and 4 start empty.
        d.setBindType(c.mode, "weibo-user");
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.title)) << c.mode;
        EXPECT_EQ(d.label->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(d.label_2->text(), QString::fromUtf8(c.label2));
        EXPECT_EQ(d.pushButtonOk->text(), QString::fromUtf8(c.ok));
        // The dialog is never shown here, so isVisible() would be false for all its children.
        // isVisibleTo asks whether the child would appear if the dialog did.
        EXPECT_EQ(d.pushButtonAuthCode->isVisibleTo(&d), c.codeButton);
        EXPECT_EQ(d.lineEditAuthCode->isVisibleTo(&d), c.codeField);
        EXPECT_EQ(d.lineEditMobile->isEnabled(), c.firstEditable);
        EXPECT_EQ(d.lineEditMobile->text(), c.firstText);
        EXPECT_EQ(d.size(), c.size);
        // Modes 4 and 5 use the code field for the microblog password, so its text is hidden
        // there.
        EXPECT_EQ(d.lineEditAuthCode->echoMode(), c.mode >= 4 ? QLineEdit::Password : QLineEdit::Normal);
        EXPECT_EQ(d.lineEditMobile->validator() != nullptr, c.mode == 0);
    }
}

TEST_F(BindDlgTest, MobileNumberIsCheckedBeforeACodeIsAsked)
{
    BindMobileDlg d(nullptr);
    d.setBindType(0, QString());
    // Letters and a twelfth digit are refused as they are typed.
    TypeInto(d.lineEditMobile, "138a0000111122");
    // The "a" is dropped, the next digits fill the field up to eleven, and the two last keys "22"
    // are refused.
    EXPECT_EQ(d.lineEditMobile->text(), "13800001111");

    // Ten digits set past the validator reach the check behind the button, which must stop the
    // request by itself.
    d.lineEditMobile->setText("1380000111");
    EXPECT_EQ(BoxOf([&] { d.pushButtonAuthCode->click(); }), QString::fromUtf8("请输入正确格式的手机号码！"));
    EXPECT_TRUE(m_services.calls.isEmpty());
    d.lineEditMobile->setText(" 13800001111 ");
    EXPECT_TRUE(BoxOf([&] { d.pushButtonAuthCode->click(); }).isEmpty());
    // The spaces around the number are trimmed. The 0 at the end marks a code for binding; a code
    // for unbinding is asked for with 1.
    EXPECT_EQ(m_services.calls, QStringList{"apply 13800001111 0"});
    // The button stays usable after a request, so another code can be asked for.
    EXPECT_TRUE(d.pushButtonAuthCode->isEnabled());

    // The number is filled in but the code is still empty, which is enough to hold the request
    // back.
    EXPECT_EQ(BoxOf([&] { d.pushButtonOk->click(); }), QString::fromUtf8("请输入手机号码和验证码!"));
    d.lineEditAuthCode->setText(" 4321 ");
    d.pushButtonOk->click();
    EXPECT_EQ(m_services.calls.last(), "bind 13800001111 [4321]");
}

TEST_F(BindDlgTest, MailAddressIsChecked)
{
    struct Case
    {
        const char* address;
        const char* box;
        QString sent;
    };
    // Spaces around the address are trimmed, and what is left of "   " is empty, which has a
    // message of its own. The domain needs a dot with something before it: "localhost" has no dot,
    // and ".org" has nothing in front.
    const Case cases[] = {
        {"  user.name@mail.example.org ", "", "bind user.name@mail.example.org []"},
        {"a-b@c-d.example", "", "bind a-b@c-d.example []"},
        {"user@localhost", "邮箱格式不正确!", ""},
        {"user@.org", "邮箱格式不正确!", ""},
        {"   ", "邮箱地址不能为空!", ""},
    };
    for (const Case& c : cases) {
        m_services.calls.clear();
        BindMobileDlg d(nullptr);
        d.setBindType(1, QString());
        d.lineEditMobile->setText(c.address);
        EXPECT_EQ(BoxOf([&] { d.pushButtonOk->click(); }), QString::fromUtf8(c.box)) << c.address;
        // A refused address must send nothing; a good one sends one bind request with an empty
        // code.
        EXPECT_EQ(m_services.calls, c.sent.isEmpty() ? QStringList() : QStringList{c.sent});
    }
}

TEST_F(BindDlgTest, UnbindingTheLoginNumberAsksFirst)
{
    struct Case
    {
        const char* account;
        bool asks;
        int answer;
        bool sent;
    };
    // The question comes only when the login account equals the bound number 13800001111. Answer 0
    // drops the request and 1 sends it. For "lina" no box opens, so the 0 is not used and the
    // request goes out.
    const Case cases[] = {
        {"13800001111", true, 0, false}, {"13800001111", true, 1, true}, {"lina", false, 0, true}};
    for (const Case& c : cases) {
        m_services.calls.clear();
        m_services.account = c.account;
        BindMobileDlg d(nullptr);
        d.setBindType(2, QString());
        // The missing code is reported before the question about the login, even when the account
        // is the bound number.
        EXPECT_EQ(BoxOf([&] { d.pushButtonOk->click(); }), QString::fromUtf8("请输入收到的验证码!"));
        d.lineEditAuthCode->setText("9876");
        const QString asked = BoxOf([&] { d.pushButtonOk->click(); }, c.answer);
        EXPECT_EQ(asked.isEmpty(), !c.asks) << c.account;
        if (c.asks) {
            EXPECT_EQ(asked, QString::fromUtf8(
                                 "由于当前使用手机账号登录，解绑手机将导致返回登录界面，您确定解绑吗？"));
        }
        // The last number of a cancel request tells the kind: 0 for the mobile, 1 for mail. In an
        // apply request the last number means binding or unbinding instead.
        EXPECT_EQ(m_services.calls, c.sent ? QStringList{"cancel [9876] 0"} : QStringList());
    }
    // The code for an unbinding is asked for the bound number.
    m_services.calls.clear();
    BindMobileDlg d(nullptr);
    d.setBindType(2, QString());
    d.pushButtonAuthCode->click();
    EXPECT_EQ(m_services.calls, QStringList{"apply 13800001111 1"});

    BindMobileDlg mail(nullptr);
    mail.setBindType(3, QString());
    // Unbinding mail needs no code, so the click sends the request at once with empty brackets.
    mail.pushButtonOk->click();
    EXPECT_EQ(m_services.calls.last(), "cancel [] 1");
}

TEST_F(BindDlgTest, OfflineClosesTheDialog)
{
    m_services.offline = true;
    for (const char* button : {"pushButtonAuthCode", "pushButtonOk"}) {
        BindMobileDlg d(nullptr);
        d.setBindType(0, QString());
        d.setWindowModality(Qt::WindowModal);
        QString tip;
        // Has to be set up before exec(), which blocks until the dialog closes. Once the dialog is
        // up, the outer handler clicks the button and the inner BoxOf catches the tip that the
        // click opens.
        uitest::WhenModalShows(
            [&](QDialog*) { tip = BoxOf([&] { d.findChild<QPushButton*>(button)->click(); }); });
        EXPECT_EQ(d.exec(), 0);
        // The number field is empty here, yet the offline text appears and not the one about the
        // number, so the connection is checked before the input.
        EXPECT_EQ(tip, QString::fromUtf8("您已经处于离线状态，请上线后再次尝试！"));
        EXPECT_TRUE(m_services.calls.isEmpty());
    }
}

TEST_F(BindDlgTest, BindAnswers)
{
    struct Case
    {
        int mode;
        bool ok;
        bool closes;
        bool mobileSignal;
        bool mailSignal;
    };
    // The mode decides which signal a good answer sends: mobile for 0, mail for 1. A failed answer
    // sends neither and leaves the dialog open for another try.
    const Case cases[] = {
        {0, true, true, true, false}, {1, true, true, false, true}, {0, false, false, false, false}};
    for (const Case& c : cases) {
        BindMobileDlg d(nullptr);
        d.setBindType(c.mode, QString());
        d.show();
        QSignalSpy mobile(&d, &BindMobileDlg::signalBindMobileOk);
        QSignalSpy mail(&d, &BindMobileDlg::signalBindEmailOk);
        const QString box =
            BoxOf([&] { m_services.Answer(&KOVXU::BindServices::SigBind, c.ok, "<b>reply</b>"); });
        EXPECT_EQ(d.isVisible(), !c.closes);
        EXPECT_EQ(mobile.count(), c.mobileSignal ? 1 : 0);
        EXPECT_EQ(mail.count(), c.mailSignal ? 1 : 0);
        if (c.mobileSignal) {
            // The mobile signal passes on the text of the answer.
            EXPECT_EQ(mobile.at(0).at(0).toString(), "<b>reply</b>");
        }
        // A failure shows the server's text as it stands.
        EXPECT_EQ(box, c.ok ? QString() : QString("<b>reply</b>"));
    }
    // An answer about the code request never closes the dialog: success is silent and a refusal
    // shows its text.
    BindMobileDlg d(nullptr);
    d.show();
    EXPECT_TRUE(
        BoxOf([&] { m_services.Answer(&KOVXU::BindServices::SigGetBindIdentity, true, "x"); }).isEmpty());
    EXPECT_EQ(BoxOf([&] { m_services.Answer(&KOVXU::BindServices::SigGetBindIdentity, false, "too often"); }),
              "too often");
    EXPECT_TRUE(d.isVisible());
}

TEST_F(BindDlgTest, ServerTextsAreShownAsPlainText)
{
    BindMobileDlg d(nullptr);
    d.show();
    // Starts as the wrong value, so the test fails if no box opens and the handler never runs.
    Qt::TextFormat format = Qt::RichText;
    uitest::WhenModalShows([&](QDialog* box) {
        format = qobject_cast<KOVXU::XMessageBox*>(box)->label->textFormat();
        box->reject();
    });
    // The text looks like markup. A label left to guess the format could render it, so the box
    // must set plain text and show the characters as they came.
    m_services.Answer(&KOVXU::BindServices::SigCancelBind, false, "<img src='file:///x'>");
    EXPECT_EQ(format, Qt::PlainText);
}

TEST_F(BindDlgTest, UnbindAnswers)
{
    struct Case
    {
        int mode;
        bool ok;
        const char* reason;
        bool closes;
        bool mobileSignal;
        bool mailSignal;
    };
    // The reason 209012010 on a failed answer closes the dialog without a box and sends the mail
    // signal, in mode 2 as well as in mode 3. Any other failure, such as "busy", shows its text
    // and keeps the dialog open. Success in mode 3 closes without sending either signal.
    const Case cases[] = {
        {2, true, "", true, true, false},           {3, true, "", true, false, false},
        {3, false, "209012010", true, false, true}, {2, false, "209012010", true, false, true},
        {3, false, "busy", false, false, false},
    };
    for (const Case& c : cases) {
        BindMobileDlg d(nullptr);
        d.setBindType(c.mode, QString());
        d.show();
        QSignalSpy mobile(&d, &BindMobileDlg::signalUnBindMobileOk);
        QSignalSpy mail(&d, &BindMobileDlg::signalUnBindEmailOk);
        const QString box =
            BoxOf([&] { m_services.Answer(&KOVXU::BindServices::SigCancelBind, c.ok, c.reason); });
        EXPECT_EQ(d.isVisible(), !c.closes) << c.mode << c.reason;
        EXPECT_EQ(mobile.count(), c.mobileSignal ? 1 : 0);
        EXPECT_EQ(mail.count(), c.mailSignal ? 1 : 0);
        EXPECT_EQ(box, c.closes ? QString() : QString(c.reason));
    }
}

TEST_F(BindDlgTest, NetworkStatusEnablesTheButtons)
{
    BindMobileDlg d(nullptr);
    d.setBindType(0, QString());
    // Only status 1 enables the buttons. The second 1 comes after a 3, which shows that they are
    // enabled again and not just left on from the start.
    for (const int status : {-1, 1, 3, 1, 2}) {
        emit m_services.SigNetworkStatus(status);
        EXPECT_EQ(d.pushButtonAuthCode->isEnabled(), status == 1) << status;
        EXPECT_EQ(d.pushButtonOk->isEnabled(), status == 1);
    }
}

TEST_F(BindDlgTest, MicroblogRequestsGoToTheService)
{
    struct Case
    {
        int mode;
        const char* user;
        const char* password;
        bool service;
        bool platform;
        const char* box;
        QStringList calls;
        int result;  // -1 still open
    };
    // Names and passwords are trimmed before the check, so " " counts as empty. When the platform
    // is missing, mode 4 closes with result 0 and no message, while mode 5 says so and stays open.
    // A good request first records the state, 2 for binding and 4 for unbinding, and then goes to
    // the service.
    const Case cases[] = {
        {4, "", "pw", true, true, "请输入用户名和密码!", {}, -1},
        {4, "u", " ", true, true, "请输入用户名和密码!", {}, -1},
        {4, "u", "pw", false, true, "暂不可用!", {}, -1},
        {4, "u", "pw", true, false, "", {}, 0},
        {4, " u ", " pw ", true, true, "", {"state SINA_WEIBO 2", "microblog bind SINA_WEIBO u pw"}, 1},
        {5, "bound", "", true, true, "请输入密码!", {}, -1},
        {5, "bound", "pw", true, false, "暂不可用!", {}, -1},
        {5, "bound", "pw", false, true, "暂不可用!", {}, -1},
        {5, "bound", "pw", true, true, "", {"state SINA_WEIBO 4", "microblog unbind SINA_WEIBO bound pw"}, 1},
    };
    for (const Case& c : cases) {
        m_services.calls.clear();
        m_services.sequences.clear();
        m_services.microblogService = c.service;
        m_services.microblogPlatform = c.platform;
        BindMobileDlg d(nullptr);
        // In mode 5 the name field is locked, so the name comes in through setBindType. In mode 4
        // the user fills it in, which the next step stands for.
        d.setBindType(c.mode, c.mode == 5 ? c.user : QString());
        if (c.mode == 4)
            d.lineEditMobile->setText(c.user);
        d.lineEditAuthCode->setText(c.password);
        d.show();
        EXPECT_EQ(BoxOf([&] { d.pushButtonOk->click(); }), QString::fromUtf8(c.box))
            << c.mode << c.user << c.password;
        EXPECT_EQ(m_services.calls, c.calls);
        // -1 in the table is no dialog result; it marks the rows where the dialog must still be
        // open, and result() is not looked at for them.
        EXPECT_EQ(d.isVisible(), c.result == -1);
        if (c.result >= 0) {
            EXPECT_EQ(d.result(), c.result);
        }
        if (!c.calls.isEmpty()) {
            // The size is asserted first, since reading the first element of an empty list is not
            // allowed. The number itself is not fixed, only that it is above zero.
            ASSERT_EQ(m_services.sequences.size(), 1);
            EXPECT_GT(m_services.sequences.at(0), 0);
        }
    }
}

}  // namespace
