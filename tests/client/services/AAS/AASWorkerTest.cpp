// The authentication service end to end: the API queues, the worker talks to the operator's
// authentication server and mail service (plain and over TLS with a private CA), to scripted
// servers and through a real proxy, and posts its events to the bus.
#include "client/services/AAS/AASApi.h"
#include "client/services/AAS/AASLoginInfo.h"
#include "client/services/AAS/AASLogoutInfo.h"
#include "client/services/AAS/AASRefreshInfo.h"
#include "client/services/AAS/AASWorker.h"
#include "client/services/AAS/AASWorkerInterface.h"
#include "client/services/AAS/GraphicVerifyCode.h"
#include "client/services/AAS/Msg_AAS2APP_Login.h"
#include "client/services/AAS/ProxyTestInfo.h"
#include "client/services/AAS/struGetUnReadEmail.h"

#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/MsgHeader.h"
#include "client/core/RcsLogHolder.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/log/LogOne.h"
#include "operator/auth/AuthServer.h"
#include "operator/auth/HttpPeerServer.h"
#include "operator/auth/MailSoapService.h"
#include "operator/common/LocalCertificate.h"
#include "tests/client/core/ConfigFixture.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"
#include "tests/peers/ProxyPeer.h"

#include <QtCore/QFile>
#include <QtCore/QObject>
#include <QtCore/QTemporaryDir>

using mirelpeers::AuthServer;
using mirelpeers::HttpPeerAnswer;
using mirelpeers::HttpPeerRequest;
using mirelpeers::HttpPeerServer;

namespace {

struct SeenEvent
{
    qint32 msgId;
    qint32 seqId;
    QByteArray body;
    bool result;
};

class EventSink : public QObject
{
public:
    EventSink() { KovEventMgr::GetInstance()->Attach(this); }
    ~EventSink() override { KovEventMgr::GetInstance()->Detach(this); }
    QList<SeenEvent> events;

    // Waits until an event of the id has arrived.
    bool WaitFor(qint32 msgId, int timeoutMs = 20000)
    {
        return mireltest::WaitFor([&] { return Has(msgId); }, timeoutMs);
    }
    bool Has(qint32 msgId) const
    {
        for (const SeenEvent& e : events)
            if (e.msgId == msgId)
                return true;
        return false;
    }
    SeenEvent First(qint32 msgId) const
    {
        for (const SeenEvent& e : events)
            if (e.msgId == msgId)
                return e;
        return SeenEvent{0, 0, QByteArray(), false};
    }

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() != static_cast<QEvent::Type>(eLum::KovEvent::kBaseEventType))
            return;
        const KovBaseEvent* e = static_cast<const KovBaseEvent*>(event);
        events.append(SeenEvent{e->GetMsgId(), e->GetSeqId(), e->GetBody(), e->GetResult()});
    }
};

// The answer part of a login event's payload.
QByteArray AnswerOf(const QByteArray& payload)
{
    const int start = payload.indexOf("<AASRespones>") + 13;
    return payload.mid(start, payload.lastIndexOf("</AASRespones>") - start);
}

class AASWorkerTest : public ConfigFixture
{
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        auth.AddAccount(QStringLiteral("alice"), QStringLiteral("secret"), 3);
        auth.AddAccount(QStringLiteral("bob"), QStringLiteral("pw"), 0, true);
        ASSERT_TRUE(mail.Start([this](const HttpPeerRequest& r) { return mailService.Handle(r); }));
        auth.SetServerInfo({{QStringLiteral("emailurl"), mail.BaseUrl()},
                            {QStringLiteral("xmppaddr"), QStringLiteral("127.0.0.1:5222")}});
        UrlConfigMap::GetInstance().Replace({{QStringLiteral("emailurl"), mail.BaseUrl()}});
    }
    void TearDown() override
    {
        AAS_Uninit();
        UrlConfigMap::GetInstance().Replace({});
        server.Stop();
        mail.Stop();
        ConfigFixture::TearDown();
    }

    // Serves the authentication server (or `handler`) and starts the service pointed at it.
    void StartService(HttpPeerServer::Handler handler = nullptr, const QString& cert = QString(),
                      const QString& key = QString(), const QByteArray& extraConfig = QByteArray(),
                      const QString& suffix = QString())
    {
        if (!handler)
            handler = [this](const HttpPeerRequest& r) { return auth.Handle(r); };
        ASSERT_TRUE(server.Start(handler, cert, key));
        WriteConfig("[AASUrl]\nAASUrl=" + (server.BaseUrl() + suffix).toUtf8() + "\n" + extraConfig);
        AAS_Init();
    }

    static AASLoginInfo LoginOf(const QString& user, const QString& password)
    {
        AASLoginInfo info;
        info.user = user;
        info.random = QStringLiteral("r4nd0mText");
        info.password = password;
        info.version = QStringLiteral("0.1.0");
        info.vcStr = QStringLiteral("");
        return info;
    }

    // Logs alice in and returns the parsed answer.
    Msg_AAS2APP_Login LogAliceIn()
    {
        const AASLoginInfo info = LoginOf(QStringLiteral("alice"), QStringLiteral("secret"));
        EXPECT_EQ(AAS_Login(4242, &info), 0);
        EXPECT_TRUE(sink.WaitFor(kMsgAASLogin));
        Msg_AAS2APP_Login answer;
        answer.parser(AnswerOf(sink.First(kMsgAASLogin).body).constData());
        sink.events.clear();
        return answer;
    }

    // A request known to produce an event: everything queued before it has been handled once
    // its event is in.
    void Drain()
    {
        AASLogoutInfo marker;
        ASSERT_EQ(AAS_Logout(77, &marker), 0);
        ASSERT_TRUE(sink.WaitFor(kMsgAASLogout));
    }

    AuthServer auth;
    mirelpeers::MailSoapService mailService{&auth};
    HttpPeerServer server;
    HttpPeerServer mail;
    EventSink sink;
};

TEST_F(AASWorkerTest, LoginRefreshAndLogoutAgainstTheOperator)
{
    StartService();
    const Msg_AAS2APP_Login login = LogAliceIn();
    EXPECT_EQ(login.ret, 0);
    EXPECT_TRUE(auth.IsTokenValid(QStringLiteral("alice"), login.token));
    EXPECT_EQ(login.serverinfo.value(QStringLiteral("emailurl")), mail.BaseUrl());
    EXPECT_EQ(login.serverinfo.value(QStringLiteral("xmppaddr")), QStringLiteral("127.0.0.1:5222"));

    // The login payload joins request and answer as they stand.
    const AASLoginInfo info = LoginOf(QStringLiteral("alice"), QStringLiteral("wrong"));
    ASSERT_EQ(AAS_Login(17, &info), 0);
    ASSERT_TRUE(sink.WaitFor(kMsgAASLogin));
    const SeenEvent refused = sink.First(kMsgAASLogin);
    EXPECT_EQ(refused.seqId, 17);
    EXPECT_TRUE(refused.result);
    AASLoginInfo copy = info;
    EXPECT_EQ(refused.body, "<AASRequest>\r\n" + copy.coder().toUtf8() + "</AASRequest>\r\n<AASRespones>" +
                                mirelpeers::PlainAuthAnswer(AuthServer::kWrongPassword, "wrong password") +
                                "</AASRespones>");
    Msg_AAS2APP_Login wrong;
    EXPECT_FALSE(wrong.parser(AnswerOf(refused.body).constData()));
    EXPECT_EQ(wrong.ret, AuthServer::kWrongPassword);

    // The refresh is a GET with its document as body; the old token ends.
    AASRefreshInfo refresh;
    refresh.userid = login.userid;
    refresh.token = login.token;
    ASSERT_EQ(AAS_Refresh(1002, &refresh), 0);
    ASSERT_TRUE(sink.WaitFor(kMsgAASRefresh));
    const SeenEvent refreshed = sink.First(kMsgAASRefresh);
    EXPECT_EQ(refreshed.seqId, 1002);
    EXPECT_TRUE(refreshed.result);
    Msg_AAS2APP_Refresh fresh;
    fresh.parser(refreshed.body.constData());
    EXPECT_EQ(fresh.ret, 0);
    EXPECT_FALSE(fresh.token.isEmpty());
    EXPECT_FALSE(auth.IsTokenValid(login.userid, login.token));
    EXPECT_TRUE(auth.IsTokenValid(login.userid, fresh.token));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].method, "GET");
    EXPECT_EQ(requests[2].path, "/quelor/authTokenRefresh.do");
    EXPECT_EQ(requests[2].body, refresh.coder().toUtf8());
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/quelor/login.do");

    AASLogoutInfo logout;
    logout.msisdn = QStringLiteral("alice");
    logout.userid = login.userid;
    logout.token = fresh.token;
    ASSERT_EQ(AAS_Logout(5, &logout), 0);
    ASSERT_TRUE(sink.WaitFor(kMsgAASLogout));
    EXPECT_TRUE(sink.First(kMsgAASLogout).result);
    EXPECT_EQ(auth.TokenCount(), 0);
}

TEST_F(AASWorkerTest, ErrorStatusWithBodyIsAnAnswerAndNoAnswerIsFalse)
{
    StartService([](const HttpPeerRequest& r) {
        HttpPeerAnswer answer;
        answer.status = r.path.endsWith("login.do") ? 500 : 200;
        if (r.path.endsWith("login.do"))
            answer.body = "<root><return>200049999</return></root>";
        return answer;  // the refresh gets an empty 200
    });
    const AASLoginInfo info = LoginOf(QStringLiteral("alice"), QStringLiteral("secret"));
    ASSERT_EQ(AAS_Login(1, &info), 0);
    AASRefreshInfo refresh;
    ASSERT_EQ(AAS_Refresh(1002, &refresh), 0);
    ASSERT_TRUE(sink.WaitFor(kMsgAASRefresh));
    const SeenEvent login = sink.First(kMsgAASLogin);
    EXPECT_TRUE(login.result);
    EXPECT_EQ(AnswerOf(login.body), "<root><return>200049999</return></root>");
    const SeenEvent refreshed = sink.First(kMsgAASRefresh);
    EXPECT_FALSE(refreshed.result);
    EXPECT_TRUE(refreshed.body.isEmpty());

    // A server that cannot be reached: the login event is false and carries the request body.
    server.Stop();
    sink.events.clear();
    ASSERT_EQ(AAS_Login(2, &info), 0);
    ASSERT_TRUE(sink.WaitFor(kMsgAASLogin));
    EXPECT_FALSE(sink.First(kMsgAASLogin).result);
    AASLoginInfo copy = info;
    EXPECT_EQ(sink.First(kMsgAASLogin).body, copy.coder().toUtf8());
}

TEST_F(AASWorkerTest, PictureEventsOnlyFor200)
{
    StartService([this](const HttpPeerRequest& r) {
        HttpPeerAnswer answer = auth.Handle(r);
        if (r.body.contains("<account>created</account>")) {
            answer.status = 201;
            answer.body = "picture";
        }
        return answer;  // unknown accounts get 404 from the server
    });
    for (const char* account : {"created", "nobody", "bob"}) {
        GraphicVerifyCode picture;
        picture.account = QString::fromLatin1(account);
        ASSERT_EQ(GetGraphicVerifyCode(1000, &picture), 0);
    }
    Drain();
    ASSERT_EQ(sink.events.size(), 2);
    EXPECT_EQ(sink.events[0].msgId, kMsgAASVerifyCode);
    EXPECT_EQ(sink.events[0].seqId, 1000);
    EXPECT_TRUE(sink.events[0].result);
    EXPECT_TRUE(sink.events[0].body.startsWith("\x89PNG"));
    EXPECT_FALSE(auth.PendingVerifyCode(QStringLiteral("bob")).isEmpty());
}

TEST_F(AASWorkerTest, RequestsAreHandledStrictlyInOrder)
{
    StartService([this](const HttpPeerRequest& r) {
        HttpPeerAnswer answer = auth.Handle(r);
        answer.hold = r.path.endsWith("login.do");
        return answer;
    });
    const AASLoginInfo info = LoginOf(QStringLiteral("alice"), QStringLiteral("secret"));
    testing::internal::CaptureStdout();
    ASSERT_EQ(AAS_Login(1, &info), 0);
    ASSERT_TRUE(mireltest::WaitFor([this] { return server.HeldCount() == 1; }));
    AASRefreshInfo refresh;
    ASSERT_EQ(AAS_Refresh(1002, &refresh), 0);
    // The refresh waits behind the login still in flight.
    EXPECT_EQ(AASWorkerInterface::GetWorker()->GetQueuedCount(), 1);
    EXPECT_EQ(server.Requests().size(), 1u);
    server.ReleaseHeld();
    ASSERT_TRUE(sink.WaitFor(kMsgAASRefresh));
    ASSERT_EQ(sink.events.size(), 2);
    EXPECT_EQ(sink.events[0].msgId, kMsgAASLogin);
    EXPECT_EQ(sink.events[1].msgId, kMsgAASRefresh);
    ASSERT_EQ(server.Requests().size(), 2u);
    // Each request's dispatch line is on standard output, in the order they were handled.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("AASWorker::OnMessage, MsgID = 4097, SeqId = 1\nAASWorker::OnMessage, MsgID = 4098, "
                       "SeqId = 1002\n"),
              std::string::npos)
        << out;
}

TEST_F(AASWorkerTest, AFullQueueIsRefusedAndUnknownIdsPostNothing)
{
    StartService([this](const HttpPeerRequest& r) {
        HttpPeerAnswer answer = auth.Handle(r);
        answer.hold = r.path.endsWith("login.do");
        return answer;
    });
    const AASLoginInfo info = LoginOf(QStringLiteral("alice"), QStringLiteral("secret"));
    ASSERT_EQ(AAS_Login(1, &info), 0);
    ASSERT_TRUE(mireltest::WaitFor([this] { return server.HeldCount() == 1; }));
    // Fill the queue with an id that has no handler.
    int queued = 0;
    while (PostRequestToWorker(0x1003, queued, "x", 1))
        ++queued;
    EXPECT_EQ(queued, AASWorker::kCapacity);
    EXPECT_EQ(AAS_Login(2, &info), -1);
    AASRefreshInfo refresh;
    EXPECT_EQ(AAS_Refresh(1002, &refresh), -1);
    EXPECT_FALSE(PostRequestToWorker(kMsgAASLogin, 3, nullptr, 0));
    server.ReleaseHeld();
    ASSERT_TRUE(
        mireltest::WaitFor([] { return AASWorkerInterface::GetWorker()->GetQueuedCount() == 0; }, 30000));
    Drain();
    ASSERT_EQ(sink.events.size(), 2);  // the login and the marker, nothing for the refused or unknown
    EXPECT_EQ(sink.events[0].seqId, 1);
}

TEST_F(AASWorkerTest, BaseUrlIsUsedAsStored)
{
    StartService(nullptr, QString(), QString(), QByteArray(), QStringLiteral("/"));
    EXPECT_EQ(AASWorkerInterface::GetWorker()->GetLoginUrl(),
              server.BaseUrl() + QStringLiteral("//quelor/login.do"));
    LogAliceIn();
    ASSERT_FALSE(server.Requests().empty());
    EXPECT_EQ(server.Requests()[0].path, "//quelor/login.do");
}

TEST_F(AASWorkerTest, UnreadMailCountWithTheIssuedToken)
{
    StartService();
    const Msg_AAS2APP_Login login = LogAliceIn();
    struGetUnReadEmail request;
    request.zorvId = login.user;
    request.token = login.token;
    request.soapAction = struGetUnReadEmail::DefaultSoapAction();
    ASSERT_EQ(GetUnReadEmailNumFunc(1001, &request), 0);
    ASSERT_TRUE(sink.WaitFor(kMsgAASUnreadMail));
    const SeenEvent counted = sink.First(kMsgAASUnreadMail);
    EXPECT_EQ(counted.seqId, 1001);
    EXPECT_TRUE(counted.result);
    struGetUnReadEmailRes result;
    ObjectFromByteStream(counted.body.constData(), counted.body.size(), &result);
    EXPECT_EQ(result.code, QStringLiteral("0"));
    EXPECT_EQ(result.parameter, QStringLiteral("3"));
    const auto mailRequests = mail.Requests();
    ASSERT_EQ(mailRequests.size(), 1u);
    EXPECT_EQ(mailRequests[0].path, "/NorvaneZorvContactsAPI.asmx");
    EXPECT_EQ(mailRequests[0].headers.value("soapaction"), request.soapAction.toUtf8());

    // A token the service does not know: no event at all.
    sink.events.clear();
    request.token = QStringLiteral("stale");
    ASSERT_EQ(GetUnReadEmailNumFunc(1001, &request), 0);
    Drain();
    EXPECT_FALSE(sink.Has(kMsgAASUnreadMail));
}

TEST_F(AASWorkerTest, ProxyTestIsTrueOnlyFor200ThroughTheRealProxy)
{
    HttpPeerServer portal;
    ASSERT_TRUE(portal.Start([](const HttpPeerRequest& r) {
        HttpPeerAnswer answer;
        answer.status = r.path == "/missing" ? 404 : 200;
        return answer;
    }));
    mirelpeers::ProxyPeer proxy;
    ASSERT_TRUE(proxy.Start("proxyuser", "proxypass"));
    StartService(nullptr, QString(), QString(),
                 "[PortalURL]\nPortalURL=" + portal.BaseUrl().toUtf8() + "/portal\n");
    struct Case
    {
        const char* password;
        const char* portalPath;
        bool result;
    } cases[] = {
        {"proxypass", "/portal", true}, {"wrong", "/portal", false}, {"proxypass", "/missing", false}};
    for (const Case& c : cases) {
        UrlConfigMap::GetInstance().Replace({{QStringLiteral("PortalURL"), portal.BaseUrl() + c.portalPath}});
        sink.events.clear();
        portal.ClearRequests();
        ProxyTestInfo test;
        test.server = QStringLiteral("127.0.0.1");
        test.port = static_cast<quint32>(proxy.Port());
        test.user = QStringLiteral("proxyuser");
        test.password = QString::fromLatin1(c.password);
        ASSERT_EQ(TestProxyConnection(0, &test), 0);
        ASSERT_TRUE(sink.WaitFor(kMsgAASProxyTest));
        EXPECT_EQ(sink.First(kMsgAASProxyTest).result, c.result) << c.password << c.portalPath;
        EXPECT_TRUE(sink.First(kMsgAASProxyTest).body.isEmpty());
        // Only through the proxy: the portal sees a request only when the proxy let it pass.
        EXPECT_EQ(portal.Requests().size(), std::strcmp(c.password, "wrong") == 0 ? 0u : 1u);
    }
}

TEST_F(AASWorkerTest, TlsIsVerifiedAgainstTheConfiguredCaAndNeverFallsBackToPlain)
{
    QTemporaryDir certificateDir;
    mirelpeers::LocalCertificate certificates;
    ASSERT_TRUE(certificates.Make(certificateDir.path(), {QStringLiteral("localhost")}));
    StartService(nullptr, certificates.CertFile(), certificates.KeyFile());
    ASSERT_TRUE(server.BaseUrl().startsWith(QStringLiteral("https://")));

    // Without the private CA the server is not trusted: no answer.
    const AASLoginInfo info = LoginOf(QStringLiteral("alice"), QStringLiteral("secret"));
    ASSERT_EQ(AAS_Login(1, &info), 0);
    ASSERT_TRUE(sink.WaitFor(kMsgAASLogin));
    EXPECT_FALSE(sink.First(kMsgAASLogin).result);
    EXPECT_TRUE(server.Requests().empty());

    // With it the login goes through.
    AAS_Uninit();
    sink.events.clear();
    WriteConfig("[AASUrl]\nAASUrl=" + server.BaseUrl().toUtf8() +
                "\n[Tls]\nCaFile=" + certificates.CaFile().toUtf8() + "\n");
    AAS_Init();
    const Msg_AAS2APP_Login login = LogAliceIn();
    EXPECT_EQ(login.ret, 0);
    EXPECT_TRUE(auth.IsTokenValid(QStringLiteral("alice"), login.token));
}

TEST_F(AASWorkerTest, NoSecretInAnyLogLine)
{
    const std::string path = (tmp.path() + "/message.log").toStdString();
    LogOne* saved = *RcsMessageLogHandle();
    LogOne* log = CreateLog(path.c_str());
    log->SetLevel(3);
    *RcsMessageLogHandle() = log;
    StartService();
    const Msg_AAS2APP_Login login = LogAliceIn();
    AASRefreshInfo refresh;
    refresh.userid = login.userid;
    refresh.token = login.token;
    ASSERT_EQ(AAS_Refresh(1002, &refresh), 0);
    ASSERT_TRUE(sink.WaitFor(kMsgAASRefresh));
    Msg_AAS2APP_Refresh fresh;
    fresh.parser(sink.First(kMsgAASRefresh).body.constData());
    // A protected answer opened with the wrong password logs its failure.
    SetLastLoginPassword(QStringLiteral("other"));
    const QByteArray protectedAnswer = AuthServer::Protect("<root><token>T</token></root>", "secret");
    Msg_AAS2APP_Login wrong;
    EXPECT_FALSE(wrong.parser(protectedAnswer.constData()));
    AAS_Uninit();
    *RcsMessageLogHandle() = saved;

    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("XMLHttpTransport::requestAAS, ret:200")) << text.constData();
    EXPECT_TRUE(text.contains("CXML SetDoc error")) << text.constData();
    AASLoginInfo info = LoginOf(QStringLiteral("alice"), QStringLiteral("secret"));
    for (const QByteArray& secret :
         {QByteArray("secret"), login.token.toUtf8(), fresh.token.toUtf8(),
          MakeAASSecInfo("alice", "secret", info.random).toUtf8(), protectedAnswer}) {
        ASSERT_FALSE(secret.isEmpty());
        EXPECT_FALSE(text.contains(secret)) << secret.constData();
    }
}

}  // namespace

namespace {

// The operator program as users run it: its printed addresses and CA, a login over https whose
// answer names its XMPP server and mail service, and the unread count from there.
TEST_F(AASWorkerTest, OperatorProgramServesLoginAndMail)
{
    QFile accounts(tmp.path() + "/accounts.json");
    ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
    accounts.write(R"({"domain": "mirel.test", "accounts": [
        {"jid": "carol@mirel.test", "password": "c4r0l", "token": "carol-token", "unread": 5}]})");
    accounts.close();
    mireltest::OperatorProgram op(tmp.path());
    ASSERT_TRUE(op.Start());
    ASSERT_TRUE(op.Printed({"auth", "ca"})) << op.Output().constData();
    WriteConfig(op.AuthConfig());
    AAS_Init();
    const AASLoginInfo info = LoginOf(QStringLiteral("carol"), QStringLiteral("c4r0l"));
    ASSERT_EQ(AAS_Login(9, &info), 0);
    ASSERT_TRUE(sink.WaitFor(kMsgAASLogin));
    Msg_AAS2APP_Login login;
    ASSERT_TRUE(login.parser(AnswerOf(sink.First(kMsgAASLogin).body).constData()));
    EXPECT_EQ(login.token, QStringLiteral("carol-token"));  // the token the XMPP server accepts
    EXPECT_EQ(login.serverinfo.value("xmppaddr"), op.Printed("xmpp"));
    EXPECT_EQ(login.serverinfo.value("emailurl"), "https://" + op.Printed("mail"));

    UrlConfigMap::GetInstance().Replace(login.serverinfo);
    struGetUnReadEmail request;
    request.zorvId = login.user;
    request.token = login.token;
    request.soapAction = struGetUnReadEmail::DefaultSoapAction();
    ASSERT_EQ(GetUnReadEmailNumFunc(1001, &request), 0);
    ASSERT_TRUE(sink.WaitFor(kMsgAASUnreadMail));
    struGetUnReadEmailRes result;
    const QByteArray body = sink.First(kMsgAASUnreadMail).body;
    ObjectFromByteStream(body.constData(), body.size(), &result);
    EXPECT_EQ(result.parameter, QStringLiteral("5"));
    EXPECT_TRUE(op.Stop());
}

}  // namespace
