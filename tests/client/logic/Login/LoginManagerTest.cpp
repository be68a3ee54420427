// The login manager against recording services and a stand-in host: the login road with its order
// of signals, the answers it drops, cancelling, the account lock, the failure texts and the
// verification picture, the XMPP address rotation, the token timers, lost sessions with the
// reconnection series, and logout.
#include "client/api/RegisterCallback.h"
#include "client/api/XmppApi.h"
#include "client/core/KovPathFunctions.h"
#include "client/db/DBAccount.h"
#include "client/db/KovSetting.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/LoginTexts.h"
#include "client/logic/Login/NetWorkOffTolerant.h"
#include "client/services/AAS/AASLoginInfo.h"
#include "client/services/AAS/AASRefreshInfo.h"
#include "client/services/CAB/PersonService.h"
#include "operator/auth/AuthServer.h"
#include "tests/client/api/ApiTestSupport.h"
#include "tests/client/db/SettingsTestSupport.h"

#include "LoginTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>

using apitest::FakeHost;
using logintest::Deliver;
using logintest::RecordingServices;

namespace {

// Used both for the logins and for protecting the success documents; the two must agree or the
// client could not read the answer.
const QString kPassword = QStringLiteral("pw-123");

// Plays the servers by hand: a test calls Login, delivers the login answer and then the register
// result, and reads the effects from the recording services, the host's commands and signals_.
class LoginManagerTest : public settingstest::SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        WriteConfig("[Domain]\nZorvclientXmppDomain=@mirel.test/pc\n");
        host.reset(new FakeHost);
        // The answers have to be in place before the manager is made, because its construction
        // already sends command 106. 101 registers, 102 deregisters, and a ret of 0 accepts.
        host->Answer(101, "<reg><ret>0</ret></reg>");
        host->Answer(102, "<reg><ret>0</ret></reg>");
        host->Answer(106, "<reg><ret>0</ret></reg>");
        host->Answer(202, "<ps><ret>0</ret></ps>");
        manager.reset(new LoginManager(&services));
        // Both signals go into one list, so a test can also check their order relative to each
        // other, such as "net 1" before "result 1 ".
        QObject::connect(manager.get(), &LoginManager::SigLoginResult,
                         [this](E_Login_Result r, const QString& text) {
                             signals_ << QStringLiteral("result %1 %2").arg(r).arg(text);
                         });
        QObject::connect(manager.get(), &LoginManager::SigNetworkStatus,
                         [this](NetStatus s) { signals_ << QStringLiteral("net %1").arg(s); });
    }
    void TearDown() override
    {
        // The manager goes first, while the host that takes its commands still exists. The
        // process-wide connection and server objects follow, so the next test starts without their
        // state.
        manager.reset();
        host.reset();
        XQServerManagerReset();
        SettingsFixture::TearDown();
    }
    // Only declared here: the definition needs the two headers that are included further down.
    static void XQServerManagerReset();

    // The answer event of the last login: the protected success document, or a plain failure.
    // `moreServers` adds elements to its server information.
    QByteArray Answer(int code, int lifetime = 3600,
                      const QString& servers = QStringLiteral("127.0.0.1:5222"),
                      const QByteArray& moreServers = QByteArray())
    {
        // The account is echoed in the form in which it was sent, with "+86" for a mobile number,
        // because the manager drops answers for another user.
        const QString user = services.lastLogin.user;
        QByteArray inner;
        if (code == 0) {
            // Success documents are protected with the password, so the reading side must be given
            // the same one before the answer is delivered.
            SetLastLoginPassword(kPassword);
            const QByteArray doc =
                "<root><return>0</return><desc>ok</desc><loginfirsttime>0</loginfirsttime><userid>"
                "800000001</userid><token>tok-1</token><expiretime>" +
                QByteArray::number(lifetime) + "</expiretime><user>" + user.toUtf8() +
                "</user><serverinfo><xmppaddr>" + servers.toUtf8() + "</xmppaddr>" + moreServers +
                "</serverinfo></root>";
            inner = mirelpeers::AuthServer::Protect(doc, kPassword);
        } else {
            // A failure is sent as plain XML and needs no password to read.
            inner = "<root><return>" + QByteArray::number(code) + "</return><desc>no</desc></root>";
        }
        // The echoed request comes first and names the user in clear; the answer proper, protected
        // or plain, follows in an element of its own.
        return "<AASRequest>\r\n<root><user>" + user.toUtf8() +
               "</user></root></AASRequest>\r\n<AASRespones>" + inner + "</AASRespones>";
    }
    // Answers the latest request under its own sequence number. A login must have been sent
    // before, as last() needs a non-empty list.
    void AnswerLogin(int code, int lifetime = 3600, const QString& servers = QStringLiteral("127.0.0.1:5222"))
    {
        Deliver(*manager, 0x1001, services.loginSeqs.last(), Answer(code, lifetime, servers));
    }
    // Plays the result of the XMPP registration. Code 0 completes the login; 1003 is used for an
    // address that cannot be reached.
    void RegisterResult(int code)
    {
        Deliver(*manager, XMPP_EVENT_LOGIN_RESULT, 7000,
                QStringLiteral("<reg><error-code>%1</error-code></reg>").arg(code).toUtf8());
    }
    // Brings the manager to the logged-in state and then forgets the signals and service calls on
    // the way. The list of logins and the host's commands are not cleared, so tests that count
    // those take a number beforehand.
    void LoginFully(const QString& account = QStringLiteral("alice"))
    {
        const qint32 show = 7;
        ASSERT_EQ(manager->Login(account, kPassword, &show), 0);
        AnswerLogin(0);
        RegisterResult(0);
        ASSERT_EQ(manager->GetLoginState(), LoginManager::kLogined);
        signals_.clear();
        services.calls.clear();
    }

    RecordingServices services;
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<LoginManager> manager;
    QStringList signals_;
};

}  // namespace

#include "client/api/XQServerManager.h"
#include "client/api/XQXmppConnection.h"

// The connection is destroyed before the server manager. Both are single instances for the
// process, so whatever one test left in them would otherwise be met by the next.
void LoginManagerTest::XQServerManagerReset()
{
    XQXmppConnection::DestroyInstance();
    XQServerManager::DestroyInstance();
}

TEST_F(LoginManagerTest, LoginRoadInOrder)
{
    EXPECT_EQ(host->Count(106), 1u);  // the network check starts with the manager
    // The wanted presence is handed in by pointer and comes back as the last field of the recorded
    // "user" call, here 4.
    const qint32 show = 4;
    ASSERT_EQ(manager->Login(QStringLiteral("13800000001"), kPassword, &show), 0);
    EXPECT_EQ(manager->GetLoginState(), LoginManager::kLogging);
    // A mobile number goes out in its "+86" form.
    ASSERT_EQ(services.logins, QStringList{QStringLiteral("+8613800000001")});
    EXPECT_EQ(services.lastLogin.usertype, 10);
    // The random text and the sequence number differ from run to run, so the checks are on their
    // ranges: 10 to 32 characters, and 0 to 9998.
    EXPECT_GE(services.lastLogin.random.size(), 10);
    EXPECT_LE(services.lastLogin.random.size(), 32);
    EXPECT_GE(services.loginSeqs.last(), 0);
    EXPECT_LE(services.loginSeqs.last(), 9998);
    // A second login while the first runs sends nothing.
    EXPECT_EQ(manager->Login(QStringLiteral("13800000001"), kPassword, &show), 0);
    EXPECT_EQ(services.logins.size(), 1);

    AnswerLogin(0);
    // The login answer triggers exactly one registration, and it is the host's latest command,
    // which is why the next checks look at the back of the list.
    ASSERT_EQ(host->Count(101), 1u);
    EXPECT_NE(host->commands.back().input.find("<jid>+8613800000001@mirel.test/pc</jid>"), std::string::npos);
    EXPECT_NE(host->commands.back().input.find("<server-ip>127.0.0.1</server-ip>"), std::string::npos);
    EXPECT_TRUE(services.calls.contains(QStringLiteral("user 800000001 +8613800000001 tok-1 4")));
    EXPECT_EQ(manager->Session().token, QStringLiteral("tok-1"));
    EXPECT_EQ(manager->GetLoginState(), LoginManager::kLogging);  // waits for the register result

    RegisterResult(0);
    EXPECT_EQ(manager->GetLoginState(), LoginManager::kLogined);
    // The network status is announced before the login result, so a receiver of the result already
    // finds the session online.
    EXPECT_EQ(signals_, (QStringList{QStringLiteral("net 1"), QStringLiteral("result 1 ")}));
    EXPECT_TRUE(services.calls.contains(QStringLiteral("friends")));
    EXPECT_TRUE(services.calls.contains(QStringLiteral("groups")));
    EXPECT_TRUE(services.calls.contains(QStringLiteral("queue up")));
    // The session services are started anew and the broken uploads resume, after the queue.
    EXPECT_TRUE(services.calls.contains(QStringLiteral("session start")));
    EXPECT_GT(services.calls.indexOf(QStringLiteral("resume transfers")),
              services.calls.indexOf(QStringLiteral("queue up")));
    ASSERT_NE(manager->TokenTimer(), nullptr);
    // Both intervals come from the lifetime of 3600 seconds in the answer: the token timer runs
    // the full time and the refresh timer 600 seconds less, giving 3000.
    EXPECT_EQ(manager->TokenTimer()->interval(), 3600 * 1000);
    EXPECT_EQ(manager->RefreshTokenTimer()->interval(), 3000 * 1000);
}

TEST_F(LoginManagerTest, TheFirstLoginOfAVersionIsToldOnceEvenWhenTheRunEndsUnsaved)
{
    // The machine's system settings live in the global database.
    DBAccount::init();
    // The application version belongs to the whole process, so it is remembered here and put back
    // at the end of the test.
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("3.1.4"));
    int firstLogins = 0;
    QObject::connect(manager.get(), &LoginManager::signalFirstLogin, [&] { ++firstLogins; });
    LoginFully();
    EXPECT_EQ(firstLogins, 1);
    // The next run reads the system settings from the database again: nothing was kept in memory.
    KovSetting::GetInstance()->SetStringValue(QStringLiteral("ClientVersion"), QString(),
                                              KovSetting::kSystemScope);
    // The value in memory was just blanked, so the version has to come back from the database. Had
    // the first login kept it in memory alone, the second would be reported as a first login
    // again.
    ASSERT_EQ(KovSetting::GetInstance()->ReadSysSetting2DB(), 1);
    manager->Logout();
    LoginFully();
    EXPECT_EQ(firstLogins, 1);
    QCoreApplication::setApplicationVersion(version);
    // This fixture's own TearDown does not close the databases, so the test that opened them does,
    // and resets the pointers so that nothing uses them afterwards.
    delete accountDBCon;
    accountDBCon = nullptr;
    delete sysDBCon;
    sysDBCon = nullptr;
}

TEST_F(LoginManagerTest, TheCallsSipPortIsTheInstallationsOwn)
{
    // The local SIP port the VoIP service is given: the configured one, and 5060 without one or
    // for a value that is no port.
    const struct
    {
        const char* config;
        int port;
    } cases[] = {{"", 5060},
                 {"[LocalSipPort]\nLocalSipPort=40122\n", 40122},
                 {"[LocalSipPort]\nLocalSipPort=0\n", 5060},
                 {"[LocalSipPort]\nLocalSipPort=70000\n", 5060},
                 {"[LocalSipPort]\nLocalSipPort=none\n", 5060}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        // Each round replaces the whole configuration before it builds a manager of its own, so a
        // port from the previous round cannot carry over.
        WriteConfig(QByteArray("[Domain]\nZorvclientXmppDomain=@mirel.test/pc\n") + c.config);
        LoginManager fresh(&services);
        services.lastVoip = VoipSetup();
        // A port that is never expected: if no setup were handed over, the check would fail
        // instead of passing on a leftover 5060.
        services.lastVoip.sipPort = -1;
        const qint32 show = 7;
        // Another account in each round (alice0, alice1 and so on), so no round depends on the
        // account lock of the one before.
        ASSERT_EQ(fresh.Login(QStringLiteral("alice%1").arg(round++), kPassword, &show), 0);
        // The extra element gives the answer a VoIP address. No register result follows: the VoIP
        // setup is already handed over when the login answer is processed.
        Deliver(fresh, 0x1001, services.loginSeqs.last(),
                Answer(0, 3600, QStringLiteral("127.0.0.1:5222"), "<voipaddr>127.0.0.1:5070</voipaddr>"));
        EXPECT_EQ(services.lastVoip.voipAddress, QStringLiteral("127.0.0.1:5070"));
        EXPECT_EQ(services.lastVoip.sipPort, c.port);
    }
}

TEST_F(LoginManagerTest, StaleAndForeignAnswersAreDropped)
{
    const qint32 show = 7;
    ASSERT_EQ(manager->Login(QStringLiteral("alice"), kPassword, &show), 0);
    Deliver(*manager, 0x1001, services.loginSeqs.last() + 1, Answer(0));  // an older request's answer
    EXPECT_EQ(host->Count(101), 0u);
    QByteArray foreign = Answer(0);
    // Only the echoed request is changed; the protected document inside still names alice. The
    // mismatch in the outer part must be enough to drop the answer.
    foreign.replace("<user>alice</user></root></AASRequest>", "<user>mallory</user></root></AASRequest>");
    Deliver(*manager, 0x1001, services.loginSeqs.last(), foreign);
    EXPECT_EQ(host->Count(101), 0u);
    // A dropped answer is not a failed login: the manager goes on waiting for the right one and
    // tells nobody.
    EXPECT_EQ(manager->GetLoginState(), LoginManager::kLogging);
    EXPECT_TRUE(signals_.isEmpty());
}

TEST_F(LoginManagerTest, CancelBeforeTheAnswerOrTheRegisterResult)
{
    const qint32 show = 7;
    ASSERT_EQ(manager->Login(QStringLiteral("alice"), kPassword, &show), 0);
    EXPECT_EQ(manager->CancleLogin(), 0);
    // This answer has the right user and sequence number, so the cancelled login is the one reason
    // left to ignore it.
    AnswerLogin(0);
    EXPECT_EQ(host->Count(101), 0u);  // never registered
    EXPECT_EQ(manager->GetLoginState(), LoginManager::kIdle);
    // 1 says that there was no login to cancel, against 0 for one that was stopped.
    EXPECT_EQ(manager->CancleLogin(), 1);

    ASSERT_EQ(manager->Login(QStringLiteral("alice"), kPassword, &show), 0);
    AnswerLogin(0);
    ASSERT_EQ(host->Count(101), 1u);
    // The registration is already on its way and cannot be called back, so the cancel takes effect
    // when its result arrives: the new session is deregistered with command 102.
    EXPECT_EQ(manager->CancleLogin(), 0);
    RegisterResult(0);
    EXPECT_EQ(host->Count(102), 1u);  // the fresh session is closed again
    EXPECT_EQ(manager->GetLoginState(), LoginManager::kIdle);
    EXPECT_TRUE(signals_.isEmpty());
}

TEST_F(LoginManagerTest, OneLoginPerAccountOnTheMachine)
{
    AccountLock other;  // another process's hold on the same account
    ASSERT_TRUE(other.Acquire(QStringLiteral("alice")));
    // The lock file's path must not give away the account name.
    EXPECT_FALSE(AccountLock::LockFilePath(QStringLiteral("alice")).contains(QStringLiteral("alice")));
    const qint32 show = 7;
    // A held account is refused with 1000 before any request is made, so the state stays idle and
    // no login is recorded.
    EXPECT_EQ(manager->Login(QStringLiteral("alice"), kPassword, &show), 1000);
    EXPECT_EQ(manager->GetLoginState(), LoginManager::kIdle);
    EXPECT_TRUE(services.logins.isEmpty());
    other.Release();
    EXPECT_EQ(manager->Login(QStringLiteral("alice"), kPassword, &show), 0);
    // A failed login gives the account free again.
    AnswerLogin(200049432);
    // A fresh lock object can take the account only if the manager let go of it when the login
    // failed.
    AccountLock after;
    EXPECT_TRUE(after.Acquire(QStringLiteral("alice")));
}

TEST_F(LoginManagerTest, FailureTextsAndTheVerificationPicture)
{
    // Different codes may share a text: 504 and a code from outside the known ranges, such as 123,
    // both read as the unknown error, and 500 and 505 both as the server's internal error.
    const struct
    {
        int code;
        const char* text;
    } texts[] = {{-1, "网络异常，请稍后重试！"},      {504, "未知错误！"},
                 {505, "服务器内部错误！"},           {500, "服务器内部错误！"},
                 {1102, "您的帐号在异地登录！"},      {200049432, "您输入的密码错误！"},
                 {200049999, "系统忙，请稍后重试！"}, {123, "未知错误！"}};
    for (const auto& c : texts)
        EXPECT_EQ(LoginErrorText(c.code), QString::fromUtf8(c.text)) << c.code;
    // A definitive error is one an automatic login gives up on; the missing network (-1) is not,
    // since trying again may help.
    EXPECT_TRUE(IsDefinitiveLoginError(200049430));
    EXPECT_FALSE(IsDefinitiveLoginError(-1));

    const qint32 show = 7;
    ASSERT_EQ(manager->Login(QStringLiteral("alice"), kPassword, &show), 0);
    // The first answer with this code asks for the picture's code, although LoginErrorText reads
    // "wrong code" for it: the user has not been shown a picture yet. The second answer below does
    // show the code's own text.
    AnswerLogin(200049441);
    ASSERT_EQ(signals_.size(), 1);
    EXPECT_EQ(signals_[0], QString::fromUtf8("result 0 请输入验证码！"));
    EXPECT_TRUE(services.calls.contains(QStringLiteral("picture 1000 alice")));
    // The typed code travels with the next request as vcStr. A new picture is still fetched when
    // the server turns it down.
    ASSERT_EQ(manager->Login(QStringLiteral("alice"), kPassword, &show, QStringLiteral("abcd")), 0);
    EXPECT_EQ(services.lastLogin.vcStr, QStringLiteral("abcd"));
    services.calls.clear();
    AnswerLogin(200049441);
    EXPECT_EQ(signals_.last(), QString::fromUtf8("result 0 验证码错误！"));
    EXPECT_TRUE(services.calls.contains(QStringLiteral("picture 1000 alice")));

    // An answer without an answer element keeps the initial 500.
    ASSERT_EQ(manager->Login(QStringLiteral("alice"), kPassword, &show), 0);
    Deliver(*manager, 0x1001, services.loginSeqs.last(),
            "<AASRequest><root><user>alice</user></root></AASRequest>");
    EXPECT_EQ(signals_.last(), QString::fromUtf8("result 0 服务器内部错误！"));
    // A success that lacks the token or the user id is the server's failure: no session starts.
    for (const QByteArray& missing :
         {QByteArray("<token>tok-1</token>"), QByteArray("<userid>800000001</userid>")}) {
        ASSERT_EQ(manager->Login(QStringLiteral("alice"), kPassword, &show), 0);
        // This document is put together here rather than by Answer, so the password for reading it
        // has to be set here too.
        SetLastLoginPassword(kPassword);
        const QByteArray doc = QByteArray(
                                   "<root><return>0</return><desc>ok</desc><userid>800000001</userid>"
                                   "<token>tok-1</token><expiretime>3600</expiretime><user>alice</user>"
                                   "<serverinfo><xmppaddr>127.0.0.1:5222</xmppaddr></serverinfo></root>")
                                   .replace(missing, QByteArray());
        // Taken just before the answer is delivered, so the check compares against the
        // registrations up to then and does not assume there were none.
        const size_t registers = host->Count(101);
        Deliver(*manager, 0x1001, services.loginSeqs.last(),
                "<AASRequest>\r\n<root><user>alice</user></root></AASRequest>\r\n<AASRespones>" +
                    mirelpeers::AuthServer::Protect(doc, kPassword) + "</AASRespones>");
        EXPECT_EQ(signals_.last(), QString::fromUtf8("result 0 服务器内部错误！")) << missing.constData();
        EXPECT_EQ(host->Count(101), registers);
        EXPECT_NE(manager->GetLoginState(), LoginManager::kLogined);
    }
    // The request that was never sent fails as -1.
    ASSERT_EQ(manager->Login(QStringLiteral("alice"), kPassword, &show), 0);
    // The false result marks a request that never reached the server. The content is not read as
    // an answer: the code becomes -1 and the network text is shown.
    Deliver(*manager, 0x1001, services.loginSeqs.last(), "<root><user>alice</user></root>", false);
    EXPECT_EQ(signals_.last(), QString::fromUtf8("result 0 网络异常，请稍后重试！"));
}

// Each end of the answer's code ranges, and the codes just outside them: the text, whether an
// automatic login gives up on it, and whether the answer asks for a verification picture (the
// first such answer shows the "enter the code" text, a later one the code's own).
TEST_F(LoginManagerTest, TheEndsOfTheAnswersCodeRanges)
{
    const QString client = QString::fromUtf8("亲，非常抱歉，您的客户端出现异常");
    const QString locked = QString::fromUtf8("登录操作太频繁，帐号被锁定，请联系客服！");
    const QString unknown = QString::fromUtf8("未知错误！");
    const QString enterCode = QString::fromUtf8("请输入验证码！");
    const QString expired = QString::fromUtf8("验证码过期！");
    // Rows stand in pairs around each border. For example 200049109 is still "locked" and
    // definitive, while 200049110 is unknown and may be tried again; a shifted range end makes one
    // of the two fail.
    const struct
    {
        int code;
        QString text;  // what LoginErrorText begins with
        bool definitive;
        // True where the answer must fetch a new picture and emit signalNeedAuthCode.
        bool picture;
    } cases[] = {
        {200049100, unknown, false, false},
        {200049101, client, true, false},
        {200049103, QString::fromUtf8("请输入正确的Mirel号"), true, false},
        {200049106, client, true, false},
        {200049107, locked, true, false},
        {200049109, locked, true, false},
        {200049110, unknown, false, false},
        {200049429, unknown, false, false},
        {200049430, QString::fromUtf8("帐号或密码错误，请重新输入。"), true, false},
        {200049433, locked, true, false},
        {200049434, client, true, false},
        {200049435, unknown, false, false},
        {200049440, QString::fromUtf8("密码过于简单，请重置密码！"), false, false},
        {200049441, QString::fromUtf8("验证码错误！"), true, true},
        {200049442, expired, true, true},
        {200049444, expired, true, true},
        {200049445, locked, true, false},
        {200049446, locked, true, false},
        {200049447, QString::fromUtf8("密码不能为空！"), false, false},
        {200049502, unknown, false, false},
        {200049503, locked, true, false},
        {200049504, unknown, false, false},
        {200059503, unknown, false, false},
        {200059504, enterCode, true, true},
        {200059505, locked, true, false},
        {200059506, unknown, false, false},
    };
    int asked = 0;
    QObject::connect(manager.get(), &LoginManager::signalNeedAuthCode, [&] { ++asked; });
    const qint32 show = 7;
    for (const auto& c : cases) {
        EXPECT_TRUE(LoginErrorText(c.code).startsWith(c.text))
            << c.code << " " << qPrintable(LoginErrorText(c.code));
        EXPECT_EQ(IsDefinitiveLoginError(c.code), c.definitive) << c.code;

        // The manager remembers that it has asked for a code. Without clearing that, the row for
        // 200049442 would follow 200049441 as a second request and show "expired" instead of the
        // "enter the code" text.
        manager->ClearVerifyCodeFlag();
        asked = 0;
        services.calls.clear();
        // The same account can log in again in each row because a failed login releases its lock
        // and leaves no login running.
        ASSERT_EQ(manager->Login(QStringLiteral("alice"), kPassword, &show), 0) << c.code;
        AnswerLogin(c.code);
        EXPECT_EQ(asked, c.picture ? 1 : 0) << c.code;
        EXPECT_EQ(services.calls.contains(QStringLiteral("picture 1000 alice")), c.picture) << c.code;
        const QString shown = signals_.isEmpty() ? QString() : signals_.last();
        // Compared by its beginning, as some of the expected texts are given only in part. For a
        // picture code the first answer shows the general request, whatever the code's own text
        // is.
        EXPECT_TRUE(shown.startsWith(QStringLiteral("result 0 ") + (c.picture ? enterCode : c.text)))
            << c.code << " " << qPrintable(shown);
        if (c.picture) {
            // Asked again, the code shows its own text.
            ASSERT_EQ(manager->Login(QStringLiteral("alice"), kPassword, &show), 0) << c.code;
            AnswerLogin(c.code);
            EXPECT_EQ(signals_.last(), QStringLiteral("result 0 ") + LoginErrorText(c.code)) << c.code;
            // The repeated answer emits the signal again: one from the first login and one from
            // this login make 2.
            EXPECT_EQ(asked, 2) << c.code;
        }
    }
}

TEST_F(LoginManagerTest, RegisterFailuresTryTheNextAddressSilently)
{
    const qint32 show = 7;
    ASSERT_EQ(manager->Login(QStringLiteral("alice"), kPassword, &show), 0);
    // Two addresses in one comma-separated list. The first registration goes to a.test, and its
    // failure must lead to b.test without a signal.
    AnswerLogin(0, 3600, QStringLiteral("a.test:1,b.test:2"));
    RegisterResult(1003);
    ASSERT_EQ(host->Count(101), 2u);
    EXPECT_NE(host->commands.back().input.find("<server-ip>b.test</server-ip>"), std::string::npos);
    EXPECT_TRUE(signals_.isEmpty());
    RegisterResult(1003);
    // With the list used up, the failure is reported once and the login ends.
    EXPECT_EQ(signals_, QStringList{QString::fromUtf8("result 0 无法连接到服务器！")});
    EXPECT_EQ(manager->GetLoginState(), LoginManager::kIdle);
}

TEST_F(LoginManagerTest, TokenTimers)
{
    LoginFully();
    // Above 600 seconds the refresh runs 600 seconds before expiry (700 gives 100, 601 gives 1);
    // from 600 down it runs at half the lifetime (600 gives 300). The largest case is cut to
    // 2147483 seconds, because the timer counts milliseconds in an int, and its refresh is again
    // 600 less.
    const struct
    {
        quint32 lifetime;
        int tokenS;
        int refreshS;
    } cases[] = {{3600, 3600, 3000},
                 {700, 700, 100},
                 {600, 600, 300},
                 {601, 601, 1},
                 {0, 60, 30},  // mended: 0 would expire at once and re-login in a loop
                 {4000000000u, 2147483, 2146883}};
    for (const auto& c : cases) {
        // Called directly with a lifetime in seconds, so the table needs no new login for each
        // row; a later call replaces the intervals set by the one before.
        manager->GetTokenSuccessed(c.lifetime);
        EXPECT_EQ(manager->TokenTimer()->interval(), c.tokenS * 1000) << c.lifetime;
        EXPECT_EQ(manager->RefreshTokenTimer()->interval(), c.refreshS * 1000) << c.lifetime;
        EXPECT_TRUE(manager->TokenTimer()->isActive());
    }

    // Stands for the timer firing. The refresh timer stops once the request is out, so no second
    // one is sent while the answer is open.
    manager->slotRefreshToken();
    EXPECT_TRUE(services.calls.contains(QStringLiteral("refresh 1002 800000001 tok-1")));
    EXPECT_FALSE(manager->RefreshTokenTimer()->isActive());
    // An answer without a token retries after the configured span.
    Deliver(*manager, 0x1002, 1002, "<root><return>0</return><desc>x</desc></root>");
    ASSERT_NE(manager->RetryTimer(), nullptr);
    EXPECT_TRUE(manager->RetryTimer()->isActive());
    EXPECT_EQ(manager->RetryTimer()->interval(), 60 * 1000);
    // The answer carries 1002, the number under which the refresh was recorded above. It replaces
    // the token, passes it to the services and restarts the timers with the new lifetime.
    Deliver(*manager, 0x1002, 1002,
            "<root><return>0</return><token>tok-2</token><expiretime>1200</expiretime></root>");
    EXPECT_EQ(manager->Session().token, QStringLiteral("tok-2"));
    EXPECT_TRUE(services.calls.contains(QStringLiteral("token tok-2")));
    EXPECT_EQ(manager->TokenTimer()->interval(), 1200 * 1000);

    // No refresh while the user is offline.
    services.show = 8;
    services.calls.clear();
    manager->slotRefreshToken();
    EXPECT_TRUE(services.calls.filter(QStringLiteral("refresh")).isEmpty());

    // Expiry drops the session with a deregistration and starts the automatic re-login.
    services.show = 7;
    // Counted beforehand, so the check isolates the one deregistration that the expiry sends.
    const size_t deregs = host->Count(102);
    manager->slotTokenTimeout();
    EXPECT_TRUE(manager->IsTokenExpired());
    EXPECT_EQ(manager->GetLoginState(), LoginManager::kOffline);
    EXPECT_EQ(host->Count(102), deregs + 1);
    EXPECT_FALSE(manager->TokenTimer()->isActive());
    EXPECT_TRUE(manager->Reconnection()->ReconnectTimer()->isActive());
    // The logout notification that answers the own deregistration is swallowed.
    Deliver(*manager, XMPP_EVENT_LOGOUT_RESULT, 7000, "<reg><error-code>0</error-code></reg>");
    // Automatic login must still be on after the notification. In the logout test the same code 0
    // ends the session for good; here it merely answers the manager's own deregistration.
    EXPECT_TRUE(manager->IsAutoLogin());
}

TEST_F(LoginManagerTest, NetworkLossAndTheReconnectionSeries)
{
    LoginFully();
    // The first network-state notification after start changes nothing.
    Deliver(*manager, XMPP_EVENT_NET_STATE, 1000, "<reg><net-state>2</net-state></reg>");
    EXPECT_EQ(manager->GetLoginState(), LoginManager::kLogined);

    // The same notification as before now takes effect, because the one that is skipped after the
    // start has been used up.
    Deliver(*manager, XMPP_EVENT_NET_STATE, 1000, "<reg><net-state>2</net-state></reg>");
    EXPECT_EQ(manager->GetLoginState(), LoginManager::kOffline);
    EXPECT_TRUE(services.calls.contains(QStringLiteral("queue down")));
    NetWorkOffTolerant* tolerant = manager->Reconnection();
    std::vector<int> delays;
    // Each round reads the waiting time before the attempt is started, lets the attempt fail, and
    // expects the timer to be running again for the next.
    for (int attempt = 0; attempt < 7; ++attempt) {
        ASSERT_TRUE(tolerant->ReconnectTimer()->isActive()) << attempt;
        delays.push_back(tolerant->ReconnectTimer()->interval());
        const int before = services.logins.size();
        // Called directly instead of waiting for the interval, so the whole series runs without
        // delay.
        tolerant->OnStartReConnect();  // the timer fires
        ASSERT_EQ(services.logins.size(), before + 1);
        EXPECT_EQ(manager->GetLoginState(), LoginManager::kAutoLogging);
        // Marked as failed, so the attempt ends like a request that was never sent; that is no
        // definitive error, and the series goes on.
        Deliver(*manager, 0x1001, services.loginSeqs.last(), "<root><user>alice</user></root>",
                false);  // still no network
    }
    // After the quick attempts and the notice, a session that had been online goes on trying at
    // the announced pause (told once), so a server back after the series is found within it.
    EXPECT_EQ(delays, (std::vector<int>{250, 500, 1000, 2000, 10000, 10000, 10000}));
    EXPECT_EQ(signals_.count(QStringLiteral("net -1")), 1);
    EXPECT_EQ(signals_.count(QString::fromUtf8("result 3 与服务器连接中断，在10秒后重试尝试建立连接")), 1);
    EXPECT_TRUE(tolerant->ReconnectTimer()->isActive());
    EXPECT_EQ(tolerant->ReconnectTimer()->interval(), 10000);
    EXPECT_EQ(manager->GetLoginState(), LoginManager::kOffline);
    // The check timer starts a new series while the session stays lost.
    tolerant->OnCheckLogined();
    EXPECT_TRUE(tolerant->ReconnectTimer()->isActive());
    // The new series begins with the shortest wait again instead of going on with the ten-second
    // pause.
    EXPECT_EQ(tolerant->ReconnectTimer()->interval(), 250);

    // The network is back: a login goes out at once.
    const int before = services.logins.size();
    Deliver(*manager, XMPP_EVENT_NET_STATE, 1000, "<reg><net-state>1</net-state></reg>");
    EXPECT_EQ(services.logins.size(), before + 1);
    AnswerLogin(0);
    RegisterResult(0);
    EXPECT_EQ(manager->GetLoginState(), LoginManager::kLogined);
    // A completed login clears the counter, so the next loss begins its series from the start.
    EXPECT_EQ(tolerant->AttemptCount(), 0);
}

TEST_F(LoginManagerTest, ForcedOfflineEndsWithoutAutomaticLogin)
{
    LoginFully();
    Deliver(*manager, XMPP_EVENT_LOGOUT_RESULT, 7000, "<reg><error-code>1102</error-code></reg>");
    EXPECT_EQ(manager->GetLoginState(), LoginManager::kOffline);
    EXPECT_EQ(signals_,
              (QStringList{QStringLiteral("net 3"), QString::fromUtf8("result 2 您的帐号在异地登录！")}));
    EXPECT_FALSE(manager->IsAutoLogin());
    Deliver(*manager, XMPP_EVENT_NET_STATE, 1000, "<reg><net-state>1</net-state></reg>");  // skipped first
    Deliver(*manager, XMPP_EVENT_NET_STATE, 1000, "<reg><net-state>1</net-state></reg>");
    // The one login counted is that of LoginFully. The first of the two notifications is skipped
    // anyway, so it takes the second to show that a network coming back does not log in after a
    // forced logout.
    EXPECT_EQ(services.logins.size(), 1);  // no automatic login

    // Heartbeat loss, on the other hand, re-logs in.
    LoginFully();
    // 1103 instead of 1102: the session was lost rather than taken over elsewhere, so the
    // reconnection timer is started.
    Deliver(*manager, XMPP_EVENT_LOGOUT_RESULT, 7000, "<reg><error-code>1103</error-code></reg>");
    EXPECT_TRUE(manager->IsAutoLogin());
    EXPECT_TRUE(manager->Reconnection()->ReconnectTimer()->isActive());
}

TEST_F(LoginManagerTest, LogoutClearsOnlyTheAccountsTempFolder)
{
    LoginFully();
    const QString temp = GetClientPath(kPathUserTemp, manager->Session().userId);
    // Checked before anything is created, since with an empty path the names below would point
    // outside the account's folder.
    ASSERT_FALSE(temp.isEmpty());
    ASSERT_TRUE(QDir().mkpath(temp + "sub"));
    const QString outside = tmp.path() + "/keep.txt";
    for (const QString& path : {temp + "a.txt", temp + "sub/b.txt", outside}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The link lies in the temporary folder and points to a file outside it. Clearing the folder
    // may remove the link but must leave its target.
    ASSERT_TRUE(QFile::link(outside, temp + "link.txt"));
    // The register component answers the deregistration at once.
    host->OnCommand(102, [] {
        CXML done("<reg><error-code>0</error-code></reg>");
        REGISTERCALLBACK::DeregStatus_Ntf(XMPP_REGISTER_ID, 4097, &done);
    });
    // False means that a session still had to be ended; the second call below, with nothing left
    // to end, returns true and sends no further deregistration.
    EXPECT_FALSE(manager->Logout());
    EXPECT_EQ(host->Count(202), 1u);
    EXPECT_EQ(host->Count(102), 1u);
    EXPECT_FALSE(QFile::exists(temp + "a.txt"));
    EXPECT_FALSE(QFile::exists(temp + "sub/b.txt"));
    EXPECT_TRUE(QDir(temp + "sub").exists());  // folders stay
    EXPECT_TRUE(QFile::exists(outside));       // a link is removed, never followed
    // The state changes with the logout notification, which ends the session normally.
    Deliver(*manager, XMPP_EVENT_LOGOUT_RESULT, 7000, "<reg><error-code>0</error-code></reg>");
    EXPECT_EQ(manager->GetLoginState(), LoginManager::kOffline);
    EXPECT_FALSE(manager->IsAutoLogin());
    EXPECT_TRUE(manager->Logout());  // nothing more to do
    EXPECT_EQ(host->Count(102), 1u);
}

TEST_F(LoginManagerTest, NetworkChangedDropsTheSessionAndTriesAgain)
{
    LoginFully();
    Deliver(*manager, XMPP_EVENT_NET_STATE, 1000, "<reg><net-state>3</net-state></reg>");  // skipped first
    // Counted after the skipped notification, so a deregistration found below belongs to the
    // second one.
    const size_t deregs = host->Count(102);
    Deliver(*manager, XMPP_EVENT_NET_STATE, 1000, "<reg><net-state>3</net-state></reg>");
    EXPECT_EQ(manager->GetLoginState(), LoginManager::kOffline);
    EXPECT_EQ(host->Count(102), deregs + 1);  // the old session is closed
    EXPECT_TRUE(manager->IsAutoLogin());
    // The timer is running at the first wait of the series: the changed network is treated as a
    // loss that is worth retrying at once.
    ASSERT_TRUE(manager->Reconnection()->ReconnectTimer()->isActive());
    EXPECT_EQ(manager->Reconnection()->ReconnectTimer()->interval(), 250);

    // Network disabled while idle changes nothing.
    LoginManager idle(&services);
    Deliver(idle, XMPP_EVENT_NET_STATE, 1000, "<reg><net-state>2</net-state></reg>");
    Deliver(idle, XMPP_EVENT_NET_STATE, 1000, "<reg><net-state>2</net-state></reg>");
    EXPECT_EQ(idle.GetLoginState(), LoginManager::kIdle);
    EXPECT_FALSE(idle.Reconnection()->ReconnectTimer()->isActive());
}

namespace {

// A global, because the resumer lambda captures nothing and needs a place to count in.
int g_resumed = 0;

TEST(ProgramLoginServices, SessionStepsReachThePersonServiceAndTheBrokenUploads)
{
    // The stranger manager lives from each login's start of the person service to its stop.
    DefaultLoginServices services;
    // Stopping comes first, without a start: it must do no harm, and it gives the process-wide
    // person service a known state whatever ran before.
    services.StopSessionServices();
    EXPECT_EQ(eLum::PersonService::GetInstance().GetStrangerManager(), nullptr);
    services.StartSessionServices();
    EXPECT_NE(eLum::PersonService::GetInstance().GetStrangerManager(), nullptr);
    services.StopSessionServices();
    EXPECT_EQ(eLum::PersonService::GetInstance().GetStrangerManager(), nullptr);

    // Resuming goes to what the program installed, and to nothing without it.
    DefaultLoginServices::SetTransferResumer([] { ++g_resumed; });
    services.ResumeTransfers();
    EXPECT_EQ(g_resumed, 1);
    // The resumer is static and shared by all DefaultLoginServices objects, so clearing it also
    // keeps this test's counter out of later ones. The next call must do nothing, and the count
    // stays 1.
    DefaultLoginServices::SetTransferResumer(nullptr);
    services.ResumeTransfers();
    EXPECT_EQ(g_resumed, 1);

    // The VoIP service refuses an initialisation without a user.
    EXPECT_FALSE(services.VoipInit(VoipSetup()));
}

}  // namespace
