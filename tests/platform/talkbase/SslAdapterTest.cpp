// TLS against `openssl s_server` on loopback with a CA and a server certificate made for the test:
// a verified handshake (also started before the TCP connect), a wrong host name and an unknown CA
// refused; an HTTPS request in a tunnel through tinyproxy, whose bytes hold nothing of the request.
#include "platform/talkbase/AsyncHttpRequest.h"
#include "platform/talkbase/SocketServer.h"
#include "platform/talkbase/SslAdapter.h"
#include "tests/peers/ByteRelay.h"
#include "tests/peers/ProxyPeer.h"
#include "tests/platform/talkbase/KitTestSupport.h"

#include <gtest/gtest.h>

#include <openssl/x509_vfy.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <memory>
#include <string>
#include <vector>

using namespace talk_base;
using kittest::PumpUntil;

namespace {

bool RunOpenssl(const QStringList& args, const QString& dir)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start("openssl", args);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The CA, the server certificate for "mirel.test" and the running s_server.
class TlsServer
{
public:
    bool Start()
    {
        if (!m_dir.isValid())
            return false;
        const QString d = m_dir.path();
        const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        QFile ext(d + "/ext.cnf");
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        ext.write("subjectAltName=DNS:mirel.test,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
        ext.close();
        if (!RunOpenssl(QStringList{"req", "-x509"} + ec +
                            QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                                        "/CN=Mirel Test CA"},
                        d) ||
            !RunOpenssl(
                QStringList{"req"} + ec +
                    QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=mirel.test"},
                d) ||
            !RunOpenssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                         "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "ext.cnf"},
                        d))
            return false;
        return StartServer(d);
    }
    ~TlsServer() { StopServer(); }
    std::string CaFile() const { return (m_dir.path() + "/ca.pem").toStdString(); }
    int port = 0;

private:
    // The server binds an ephemeral port itself and reports it as "ACCEPT 127.0.0.1:<port>", so no
    // other process can take the port between choosing and binding it.
    bool StartServer(const QString& d)
    {
        const QString log = d + "/server.log";
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.setStandardOutputFile(log);
        m_server.start("openssl", {"s_server", "-accept", "127.0.0.1:0", "-cert", d + "/server.pem", "-key",
                                   d + "/server.key", "-www"});
        if (!m_server.waitForStarted(30000))
            return false;
        const QRegularExpression accept(QStringLiteral("^ACCEPT 127\\.0\\.0\\.1:(\\d+)\\s*$"),
                                        QRegularExpression::MultilineOption);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000 && m_server.state() == QProcess::Running) {
            QFile file(log);
            if (file.open(QIODevice::ReadOnly)) {
                const QRegularExpressionMatch match = accept.match(QString::fromLocal8Bit(file.readAll()));
                if (match.hasMatch()) {
                    port = match.captured(1).toInt();
                    return port > 0;
                }
            }
            QThread::msleep(10);
        }
        StopServer();
        return false;
    }
    void StopServer()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

    QTemporaryDir m_dir;
    QProcess m_server;
};

// Records the adapter's events and what it reads.
class Probe : public sigslot::has_slots
{
public:
    explicit Probe(SSLAdapter* adapter) : socket(adapter)
    {
        adapter->SignalConnectEvent.connect(this, &Probe::OnConnect);
        adapter->SignalReadEvent.connect(this, &Probe::OnRead);
        adapter->SignalCloseEvent.connect(this, &Probe::OnClose);
    }
    void OnConnect(AsyncSocket*) { ++connects; }
    void OnRead(AsyncSocket* s)
    {
        char buf[4096];
        int n;
        while ((n = s->Recv(buf, sizeof(buf))) > 0)
            received.append(buf, n);
    }
    void OnClose(AsyncSocket*, int err)
    {
        closed = true;
        closeError = err;
    }
    std::unique_ptr<SSLAdapter> socket;
    int connects = 0;
    bool closed = false;
    int closeError = 0;
    std::string received;
};

SSLAdapter* NewAdapter()
{
    return SSLAdapter::Create(Thread::Current()->socketserver()->CreateAsyncSocket(SOCK_STREAM));
}

class SslAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()) << "openssl s_server could not be started"; }
    TlsServer server;
};

}  // namespace

TEST_F(SslAdapterTest, VerifiedHandshakeAfterPlainConnectCarriesData)
{
    Probe probe(NewAdapter());
    probe.socket->set_ca_file(server.CaFile());
    probe.socket->Connect(SocketAddress("127.0.0.1", server.port));
    ASSERT_TRUE(PumpUntil([&] { return probe.connects == 1 || probe.closed; }));
    ASSERT_EQ(probe.socket->GetState(), Socket::CS_CONNECTED);  // plain so far

    ASSERT_EQ(probe.socket->StartSSL("mirel.test", false), 0);
    EXPECT_EQ(probe.socket->StartSSL("mirel.test", false), -1);  // not restartable
    // While the handshake runs nothing can be sent.
    EXPECT_EQ(probe.socket->Send("x", 1), -1);
    EXPECT_EQ(probe.socket->GetError(), SOCKET_EWOULDBLOCK);
    ASSERT_TRUE(PumpUntil([&] { return probe.connects == 2 || probe.closed; }));
    ASSERT_FALSE(probe.closed) << probe.socket->GetVerifyResult();
    EXPECT_EQ(probe.socket->GetVerifyResult(), X509_V_OK);

    const std::string request = "GET / HTTP/1.0\r\n\r\n";
    ASSERT_EQ(probe.socket->Send(request.data(), request.size()), static_cast<int>(request.size()));
    ASSERT_TRUE(PumpUntil([&] { return probe.closed; }))
        << probe.received.size() << " " << probe.received.substr(0, 100);
    EXPECT_EQ(probe.received.rfind("HTTP/1.0 200 ok", 0), 0u) << probe.received.substr(0, 40);
}

TEST_F(SslAdapterTest, HandshakeStartedBeforeTheConnectRunsAfterIt)
{
    SSLAdapter::SetDefaultCAFile(server.CaFile());
    Probe probe(NewAdapter());
    SSLAdapter::SetDefaultCAFile("");
    ASSERT_EQ(probe.socket->StartSSL("mirel.test", false), 0);
    probe.socket->Connect(SocketAddress("127.0.0.1", server.port));
    ASSERT_TRUE(PumpUntil([&] { return probe.connects == 1 || probe.closed; }));
    ASSERT_FALSE(probe.closed);
    EXPECT_EQ(probe.socket->GetVerifyResult(), X509_V_OK);
}

TEST_F(SslAdapterTest, WrongHostNameOrUnknownCaIsRefused)
{
    struct Case
    {
        const char* host;
        bool withCa;
        long verify;
    } cases[] = {
        {"other.test", true, X509_V_ERR_HOSTNAME_MISMATCH},
        {"127.0.0.2", true, X509_V_ERR_IP_ADDRESS_MISMATCH},
        {"mirel.test", false, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY},
    };
    for (const Case& c : cases) {
        Probe probe(NewAdapter());
        if (c.withCa)
            probe.socket->set_ca_file(server.CaFile());
        ASSERT_EQ(probe.socket->StartSSL(c.host, false), 0);
        probe.socket->Connect(SocketAddress("127.0.0.1", server.port));
        ASSERT_TRUE(PumpUntil([&] { return probe.connects > 0 || probe.closed; })) << c.host;
        EXPECT_EQ(probe.connects, 0) << c.host;
        EXPECT_TRUE(probe.closed) << c.host;
        EXPECT_EQ(probe.closeError, SOCKET_ECONNABORTED) << c.host;
        EXPECT_EQ(probe.socket->GetVerifyResult(), c.verify) << c.host;
        EXPECT_EQ(probe.socket->GetState(), Socket::CS_CLOSED);
        EXPECT_EQ(probe.socket->Send("x", 1), -1);
    }
}

TEST_F(SslAdapterTest, HttpsRequestVerifiesTheServer)
{
    kittest::RequestOutcome outcome;
    for (bool trusted : {true, false}) {
        SSLAdapter::SetDefaultCAFile(trusted ? server.CaFile() : std::string());
        AsyncHttpRequest* request = new AsyncHttpRequest("zorvclient");
        request->set_host("127.0.0.1");
        request->set_port(server.port);
        request->set_secure(true);
        request->request().version = HVER_1_0;
        request->SignalComplete.connect(&outcome, &kittest::RequestOutcome::OnComplete);
        const size_t before = outcome.errors.size();
        request->Start();
        ASSERT_TRUE(PumpUntil([&] { return outcome.errors.size() > before; }));
        if (trusted) {
            EXPECT_EQ(outcome.errors.back(), HE_NONE);
            EXPECT_EQ(request->response().scode, 200u);
        } else {
            EXPECT_EQ(outcome.errors.back(), HE_CONNECT_FAILED);
        }
        request->Release();
    }
    SSLAdapter::SetDefaultCAFile(std::string());
}

TEST_F(SslAdapterTest, HttpsRequestThroughAProxyGoesInATunnelThatCarriesNothingInClear)
{
    mirelpeers::ProxyPeer proxy;
    ASSERT_TRUE(proxy.Start("mireluser", "s3cret"));
    // The client speaks to the proxy through a relay that keeps every byte of the path.
    mirelpeers::ByteRelay path;
    ASSERT_TRUE(path.Start(proxy.Port()));
    kittest::RequestOutcome outcome;
    const std::string secret = "token-6f1c9a";
    AsyncHttpRequest* request = new AsyncHttpRequest("zorvclient");
    request->set_host("127.0.0.1");
    request->set_port(server.port);
    request->set_secure(true);
    request->request().version = HVER_1_0;
    request->request().path = "/?t=" + secret;
    request->request().setHeader("X-Token", secret);
    ProxyInfo info;
    info.type = PROXY_HTTPS;
    info.address = SocketAddress("127.0.0.1", path.Port());
    info.username = "mireluser";
    info.password = CryptString(InsecureCryptStringImpl("s3cret"));
    request->set_proxy(info);
    request->SignalComplete.connect(&outcome, &kittest::RequestOutcome::OnComplete);

    // Without credentials the proxy refuses the tunnel: its 407 is the answer, and the request
    // itself never went out.
    SSLAdapter::SetDefaultCAFile(server.CaFile());
    request->Start();
    ASSERT_TRUE(PumpUntil([&] { return outcome.errors.size() == 1; }));
    EXPECT_EQ(outcome.errors[0], HE_AUTH);
    EXPECT_EQ(request->response().scode, 407u);
    EXPECT_EQ(outcome.texts[0], "Basic bWlyZWx1c2VyOnMzY3JldA==");

    request->request().setHeader("Proxy-Authorization", outcome.texts[0]);
    request->Start();
    ASSERT_TRUE(PumpUntil([&] { return outcome.errors.size() == 2; }));
    EXPECT_EQ(outcome.errors[1], HE_NONE);
    EXPECT_EQ(request->response().scode, 200u);
    const std::string established = path.Sent().toStdString();
    EXPECT_NE(established.find("CONNECT 127.0.0.1:" + std::to_string(server.port) + " HTTP/1.1\r\n"),
              std::string::npos)
        << established.substr(0, 200);
    EXPECT_NE(established.find("Proxy-Authorization: Basic bWlyZWx1c2VyOnMzY3JldA=="), std::string::npos);

    // A server the configured CA does not vouch for gets nothing: the handshake fails in the tunnel.
    SSLAdapter::SetDefaultCAFile(std::string());
    request->Start();
    ASSERT_TRUE(PumpUntil([&] { return outcome.errors.size() == 3; }));
    EXPECT_EQ(outcome.errors[2], HE_CONNECT_FAILED);
    request->Release();

    const QByteArray sent = path.Sent();
    EXPECT_FALSE(sent.contains(QByteArray::fromStdString(secret)));
    EXPECT_FALSE(sent.contains("X-Token"));
    EXPECT_FALSE(path.Received().contains("HTTP/1.0 200 ok"));  // the server's answer was encrypted too
    EXPECT_GE(path.Connections(), 2);
}
