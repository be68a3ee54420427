// Logging in and out through the register service: the 101 document for each proxy setting, the
// stops that never reach the service, the rotation over the server list, logout and the network
// check, the result notifications and the readers of their documents.
#include "client/api/RegisterCallback.h"
#include "client/api/XQServer.h"
#include "client/api/XQServerManager.h"
#include "client/api/XQXmppConnection.h"
#include "client/api/XmppApi.h"
#include "client/core/RcsLogHolder.h"
#include "client/core/log/LogOne.h"
#include "client/db/KovSetting.h"
#include "client/db/KovSettingRecords.h"
#include "client/db/ServerAddressMap.h"

#include "ApiTestSupport.h"
#include "tests/client/db/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <thread>

using apitest::EventSink;
using apitest::FakeHost;
using apitest::OneLine;

namespace {

const char kConfig[] =
    "[Domain]\nZorvclientXmppDomain=@mirel.test/pc\n[XmppClientType]\nXmppClientType=PC\n"
    "[XmppUseTls]\nXmppUseTls=0\n[XmppUseZlib]\nXmppUseZlib=1\n"
    "[XmppMaxHeartbeatCount]\nXmppMaxHeartbeatCount=5\n";

class RegisterApi : public settingstest::SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        WriteConfig(kConfig);
        settings().SetProxyType(0);
        XQServerManager::DestroyInstance();
        XQXmppConnection::DestroyInstance();
    }
    void TearDown() override
    {
        XQXmppConnection::DestroyInstance();
        XQServerManager::DestroyInstance();
        settings().SetProxyType(0);
        SettingsFixture::TearDown();
    }

    static KovSetting& settings() { return *KovSetting::GetInstance(); }

    // The connection bound to lists made from these texts.
    static XQXmppConnection* Connect(const QString& xmpp, const QString& bosh)
    {
        QMap<QString, QString> servers;
        servers.insert(QStringLiteral("xmppaddr"), xmpp);
        servers.insert(QStringLiteral("boshurl"), bosh);
        XQServerManager::GetInstance()->CreateServers(servers);
        XQXmppConnection* connection = XQXmppConnection::GetInstance();
        connection->SetServerManager(XQServerManager::GetInstance());
        return connection;
    }

    static ProxyInfo Proxy()
    {
        ProxyInfo info;
        ProxyInfoSetText(info.server, QStringLiteral("proxy.test"));
        info.port = 3128;
        ProxyInfoSetText(info.userName, QStringLiteral("ann"));
        ProxyInfoSetText(info.password, QStringLiteral("s3cret-pw"));
        return info;
    }
};

const char kHead[] =
    "<reg><jid>13800000001@mirel.test/pc</jid><auth-token>tok-123</auth-token><client-type>PC</client-type>"
    "<use-tls>0</use-tls><use-zlib>1</use-zlib><max-heartbeat-count>5</max-heartbeat-count>";

}  // namespace

TEST_F(RegisterApi, LoginDocumentForEachProxySetting)
{
    settings().SetProxyInfo(Proxy());
    const std::string proxy =
        "<proxy><type>http</type><host>proxy.test</host><port>3128</port><user>ann</user><pwd>s3cret-pw</"
        "pwd></proxy>";
    struct Case
    {
        int type;
        bool systemProxy;
        std::string servers;  // what follows "max-heartbeat-count"; empty: nothing is sent
        int stopCode;
        QString bosh = QStringLiteral("b1.test:8080");
    } cases[] = {
        {0, false, "<server-ip>x1.test</server-ip><server-port>5222</server-port>", 0},
        {1, false, "<server-ip>b1.test</server-ip><server-port>8080</server-port>" + proxy, 0},
        // An https binding: the session is told to speak TLS to it.
        {1, false,
         "<server-ip>b1.test</server-ip><server-port>8443</server-port><server-https>1</server-https>" +
             proxy,
         0, QStringLiteral("https://b1.test:8443/")},
        {4, false, "<server-ip>x1.test</server-ip><server-port>5222</server-port>", 0},
        {2, false, "", -3},
        {3, false, "", -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        XQXmppConnection::DestroyInstance();
        XQServerManager::DestroyInstance();
        settings().SetProxyType(c.type);
        XQXmppConnection* connection = Connect(QStringLiteral("x1.test:5222,x2.test:5223"), c.bosh);
        FakeHost host;
        host.Answer(101, "<reg><ret>0</ret></reg>");
        EventSink sink;
        const int result = connection->Register(QStringLiteral("13800000001"), QStringLiteral("tok-123"));
        sink.Drain();
        if (c.stopCode) {
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(host.commands.empty());
            ASSERT_EQ(sink.events.size(), 1u);
            EXPECT_EQ(sink.events[0].msgId, 0x6001);
            EXPECT_EQ(sink.events[0].seqId, 7000);
            EXPECT_EQ(sink.events[0].body, QByteArray("<reg><error-code>-3</error-code></reg>"));
            EXPECT_FALSE(connection->NextServer());
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(sink.events.empty());
        ASSERT_EQ(host.commands.size(), 1u);
        EXPECT_EQ(host.commands[0].component, XMPP_REGISTER_ID);
        EXPECT_EQ(host.commands[0].id, 101);
        EXPECT_EQ(OneLine(host.commands[0].input), kHead + c.servers + "</reg>");
    }
}

TEST_F(RegisterApi, SystemProxyTakesTheBoshListAndTheSystemRecord)
{
    const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\";
    ASSERT_TRUE(win::Registry::CreateKey(win::RootKey::CurrentUser, key));
    ASSERT_TRUE(win::Registry::WriteString(win::RootKey::CurrentUser, key, "ProxyServer", "sys.test:8888"));
    ASSERT_TRUE(win::Registry::WriteString(win::RootKey::CurrentUser, key, "ProxyEnable", "1"));
    ASSERT_TRUE(settings().IsIEProxyEnabled());
    settings().SetProxyType(4);
    XQXmppConnection* connection =
        Connect(QStringLiteral("x1.test:5222"), QStringLiteral("b1.test:8080,b2.test:8081"));
    FakeHost host;
    host.Answer(101, "<reg><ret>0</ret></reg>");
    connection->Register(QStringLiteral("13800000001"), QStringLiteral("tok-123"));
    ASSERT_EQ(host.commands.size(), 1u);
    const std::string sent = OneLine(host.commands[0].input);
    EXPECT_NE(
        sent.find("<server-ip>b1.test</server-ip><server-port>8080</server-port><proxy><type>http</type>"
                  "<host>sys.test</host><port>8888</port>"),
        std::string::npos)
        << sent;
    // The index moves along the BOSH list, then on along the XMPP list's length (one entry here).
    EXPECT_TRUE(connection->NextServer());
    EXPECT_FALSE(connection->NextServer());
}

TEST_F(RegisterApi, StopsAndFailuresBecomeLoginResultEvents)
{
    struct Case
    {
        int type;
        QString bosh;
        bool bindHolder;
        std::string answer;
        int hostResult;
        int eventCode;  // 1: no event
        int returned;
    } cases[] = {
        {0, QStringLiteral("b:1"), false, "", 0, -4, -1},                            // no holder
        {1, QStringLiteral(",,"), true, "", 0, -4, -1},                              // empty BOSH list
        {0, QStringLiteral("b:1"), true, "<reg><ret>1104</ret></reg>", 0, 1104, 0},  // the service refuses
        {0, QStringLiteral("b:1"), true, "<reg><other/></reg>", 0, -1, 0},           // no "ret"
        {0, QStringLiteral("b:1"), true, "", -108, -1, -108},                        // the host fails
        {0, QStringLiteral("b:1"), true, "<reg><ret>0</ret></reg>", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eventCode);
        XQXmppConnection::DestroyInstance();
        XQServerManager::DestroyInstance();
        settings().SetProxyType(c.type);
        XQXmppConnection* connection = XQXmppConnection::GetInstance();
        if (c.bindHolder)
            connection = Connect(QStringLiteral("x1.test:5222"), c.bosh);
        FakeHost host;
        host.Answer(101, c.answer, c.hostResult);
        EventSink sink;
        EXPECT_EQ(connection->Register(QStringLiteral("a"), QStringLiteral("t")), c.returned);
        sink.Drain();
        if (c.eventCode == 1) {
            EXPECT_TRUE(sink.events.empty());
            continue;
        }
        ASSERT_EQ(sink.events.size(), 1u);
        EXPECT_EQ(sink.events[0].msgId, 0x6001);
        EXPECT_EQ(sink.events[0].body,
                  QStringLiteral("<reg><error-code>%1</error-code></reg>").arg(c.eventCode).toUtf8());
    }
}

TEST_F(RegisterApi, RotationOverTheXmppList)
{
    XQXmppConnection* connection =
        Connect(QStringLiteral("x1.test:1,x2.test:2,x3.test:3"), QStringLiteral("b:1"));
    FakeHost host;
    host.Answer(101, "<reg><ret>0</ret></reg>");
    for (int i = 0; i < 3; ++i) {
        connection->Register(QStringLiteral("a"), QStringLiteral("t"));
        if (i < 2) {
            EXPECT_TRUE(connection->NextServer());
        }
    }
    EXPECT_FALSE(connection->NextServer());
    ASSERT_EQ(host.commands.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(host.commands[i].input.find("<server-ip>x" + std::to_string(i + 1) + ".test</server-ip>"),
                  std::string::npos);
    // A list of one address ends the rotation at the first failure.
    XQXmppConnection::DestroyInstance();
    XQServerManager::DestroyInstance();
    EXPECT_FALSE(Connect(QStringLiteral("only.test:5222"), QStringLiteral("b:1"))->NextServer());
}

TEST_F(RegisterApi, MissingConfigurationSendsTheDefaults)
{
    RemoveConfig();
    XQXmppConnection* connection = Connect(QStringLiteral("x1.test:5222"), QStringLiteral("b:1"));
    FakeHost host;
    connection->Register(QStringLiteral("a"), QStringLiteral("t"));
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_NE(OneLine(host.commands[0].input)
                  .find("<client-type>PC</client-type><use-tls>1</use-tls><use-zlib>0</use-zlib>"
                        "<max-heartbeat-count>5</max-heartbeat-count>"),
              std::string::npos)
        << host.commands[0].input;
}

TEST_F(RegisterApi, TheLogNeverHoldsTheTokenOrTheProxyPassword)
{
    LogOne*& log = *RcsMessageLogHandle();
    LogOne* saved = log;
    const QString path = tmp.path() + "/api.log";
    log = CreateLog(path.toUtf8().constData());
    ASSERT_NE(log, nullptr);
    log->SetLevel(3);
    settings().SetProxyType(1);
    settings().SetProxyInfo(Proxy());
    XQXmppConnection* connection = Connect(QStringLiteral("x1.test:5222"), QStringLiteral("b1.test:8080"));
    {
        FakeHost host;
        host.Answer(101, "<reg><ret>0</ret></reg>");
        connection->Register(QStringLiteral("13800000001"), QStringLiteral("tok-SECRET-9"));
        ASSERT_EQ(host.commands.size(), 1u);
        EXPECT_NE(host.commands[0].input.find("tok-SECRET-9"), std::string::npos);  // sent, not logged
    }
    PauseLog(&log);
    log = saved;
    const QByteArray written = ReadFile(path);
    EXPECT_NE(written.indexOf("<auth-token></auth-token>"), -1) << written.constData();
    EXPECT_EQ(written.indexOf("tok-SECRET-9"), -1);
    EXPECT_EQ(written.indexOf("s3cret-pw"), -1);
    EXPECT_NE(written.indexOf("RegisterToChatlink"), -1);
}

TEST_F(RegisterApi, LogoutAndNetworkCheck)
{
    struct Case
    {
        std::string answer;
        int hostResult;
        int eventCode;  // 0: no event
    } cases[] = {{"<reg><ret>0</ret></reg>", 0, 0},
                 {"<reg><ret>5</ret></reg>", 0, 5},
                 {"", -108, -1},
                 {"<reg/>", 0, -1}};
    for (const Case& c : cases) {
        FakeHost host;
        host.Answer(102, c.answer, c.hostResult);
        EventSink sink;
        EXPECT_EQ(XQXmppConnection::GetInstance()->UnRegister(), 0);
        EXPECT_EQ(DeregisterToChatlink(), c.hostResult);
        sink.Drain();
        ASSERT_EQ(host.commands.size(), 2u);
        EXPECT_EQ(OneLine(host.commands[0].input), "<reg/>");
        ASSERT_EQ(sink.events.size(), c.eventCode ? 2u : 0u);
        for (const apitest::SeenEvent& event : sink.events) {
            EXPECT_EQ(event.msgId, 0x6002);
            EXPECT_EQ(event.body,
                      QStringLiteral("<reg><error-code>%1</error-code></reg>").arg(c.eventCode).toUtf8());
        }
    }

    struct Check
    {
        std::string answer;
        int hostResult;
        int expected;
    } checks[] = {{"<reg><ret>0</ret></reg>", 0, 0},
                  {"<reg><ret>3</ret></reg>", 0, -1},
                  {"<reg/>", 0, -1},
                  {"<reg><ret>0</ret></reg>", -108, -1}};
    for (const Check& c : checks) {
        FakeHost host;
        host.Answer(106, c.answer, c.hostResult);
        EventSink sink;
        EXPECT_EQ(XQXmppConnection::MonitorNetState(QStringLiteral("start")), c.expected);
        EXPECT_EQ(XMPP_Monitor_NetState(QStringLiteral("start")), c.expected);
        sink.Drain();
        EXPECT_TRUE(sink.events.empty());
        ASSERT_EQ(host.commands.size(), 2u);
        EXPECT_EQ(OneLine(host.commands[0].input), "<reg><net-check>start</net-check></reg>");
    }
}

TEST_F(RegisterApi, RegisterToChatlinkTakesTheServerAddressMap)
{
    QMap<QString, QString> answer;
    answer.insert(QStringLiteral("xmppaddr"), QStringLiteral("map.test:5999,other:1"));
    answer.insert(QStringLiteral("boshurl"), QStringLiteral("bosh.test"));
    FillServerAddressMap(answer);
    {
        FakeHost host;
        EXPECT_EQ(RegisterToChatlink(QStringLiteral("a"), QStringLiteral("t")), 0);
        ASSERT_EQ(host.commands.size(), 1u);
        EXPECT_NE(OneLine(host.commands[0].input)
                      .find("<server-ip>map.test</server-ip><server-port>5999</server-port>"),
                  std::string::npos);
    }
    settings().SetProxyType(1);
    {
        // A BOSH text without ":" gives an empty host and port, which are sent.
        FakeHost host;
        EXPECT_EQ(RegisterToChatlink(QStringLiteral("a"), QStringLiteral("t")), 0);
        ASSERT_EQ(host.commands.size(), 1u);
        EXPECT_NE(OneLine(host.commands[0].input).find("<server-ip/><server-port/><proxy>"),
                  std::string::npos);
    }
    settings().SetProxyType(7);
    {
        FakeHost host;
        EventSink sink;
        EXPECT_EQ(RegisterToChatlink(QStringLiteral("a"), QStringLiteral("t")), 1);
        sink.Drain();
        EXPECT_TRUE(host.commands.empty());
        ASSERT_EQ(sink.events.size(), 1u);
        EXPECT_EQ(sink.events[0].body, QByteArray("<reg><error-code>-3</error-code></reg>"));
    }
    ResetServerAddressMap();
}

TEST(RegisterNotifications, ReadersOfTheResultDocuments)
{
    struct JidCase
    {
        const char* jid;
        const char* user;
    } jids[] = {{"+8613800000001@mirel.test/pc", "13800000001"},
                {"alice", "alice"},
                {"+86@x", ""},
                {"bob@x/+86", ""}};
    for (const JidCase& c : jids)
        EXPECT_EQ(GetUserIdFromJid(QString::fromUtf8(c.jid)), QString::fromUtf8(c.user)) << c.jid;

    CXML result(
        "<reg><jid>+8613800000001@x</jid><error-code>0</error-code><error-reason>ok</error-reason>"
        "<time-stamp>2026-12-17</time-stamp></reg>");
    RegResultInfo info;
    EXPECT_TRUE(ExtractResultInfo(&result, &info));
    EXPECT_EQ(info.m_strUserId, QStringLiteral("13800000001"));
    EXPECT_EQ(info.m_iErrorCode, 0);
    EXPECT_EQ(info.m_strErrorReason, QStringLiteral("ok"));
    XMPPLoginResultNtf login;
    EXPECT_TRUE(login.parser(&result));
    EXPECT_EQ(login.m_strJid, QStringLiteral("+8613800000001@x"));
    EXPECT_EQ(login.m_strTimeStamp, QStringLiteral("2026-12-17"));
    EXPECT_EQ(login.m_iErrorCode, 0);
    EXPECT_FALSE(login.parser(static_cast<CXML*>(nullptr)));
    CXML bare("<reg><jid>a@b</jid></reg>");
    XMPPLogoutResultNtf logout;
    EXPECT_TRUE(logout.parser(&bare));
    EXPECT_EQ(logout.m_iErrorCode, -1);  // a missing code counts as failure

    CXML net(
        "<reg><net-state>3</net-state><nic-lists count=\"2\"><nic><state>up</state><ip>10.0.0.2</ip>"
        "<gate-way>10.0.0.1</gate-way></nic><nic><state>down</state><gate-way>g</gate-way></nic>"
        "<nic/></nic-lists></reg>");
    XMPPNetStateChangeNtf state;
    ASSERT_TRUE(state.parser(&net));
    EXPECT_EQ(state.m_iNetState, 3);
    EXPECT_EQ(state.m_iNicCount, 2);
    ASSERT_EQ(state.m_nics.size(), 3);
    EXPECT_EQ(state.m_nics[0].m_strIP, QStringLiteral("10.0.0.2"));
    EXPECT_EQ(state.m_nics[0].m_strGateway, QStringLiteral("10.0.0.1"));
    EXPECT_TRUE(state.m_nics[1].m_strIP.isEmpty());
    EXPECT_EQ(state.m_nics[1].m_strGateway, QStringLiteral("g"));
    for (const char* bad : {"<other/>", "<reg><nic-lists/></reg>"}) {
        CXML document(bad);
        XMPPNetStateChangeNtf rejected;
        EXPECT_FALSE(rejected.parser(&document)) << bad;
    }
}

TEST(RegisterNotifications, LogoutResultReleasesTheWaitingLogoutOnSuccessOnly)
{
    EventSink sink;
    {
        // No logout waiting: nothing to signal, the event is posted all the same.
        CXML ok("<reg><error-code>0</error-code></reg>");
        EXPECT_EQ(REGISTERCALLBACK::DeregStatus_Ntf(XMPP_REGISTER_ID, 4097, &ok), 0);
    }
    AutoResetEvent wait;
    SetDeregisterWaitEvent(&wait);
    {
        CXML failed("<reg><error-code>7</error-code></reg>");
        REGISTERCALLBACK::DeregStatus_Ntf(XMPP_REGISTER_ID, 4097, &failed);
        EXPECT_FALSE(wait.Wait(0));
    }
    std::thread chatlink([] {
        CXML ok("<reg><jid>a@b</jid><error-code>0</error-code></reg>");
        REGISTERCALLBACK::DeregStatus_Ntf(XMPP_REGISTER_ID, 4097, &ok);
    });
    EXPECT_TRUE(wait.Wait(3000));
    chatlink.join();
    SetDeregisterWaitEvent(nullptr);
    sink.Drain();
    ASSERT_EQ(sink.events.size(), 3u);
    for (const apitest::SeenEvent& event : sink.events) {
        EXPECT_EQ(event.msgId, 0x6002);
        EXPECT_EQ(event.seqId, 7000);
    }
}
