// The operator program starts, prints its servers' ports, answers the XMPP stream header on the
// printed port with the accounts' domain, and creates a session on its HTTP binding; its demo
// accounts, friends in the address book, see each other's presence, and its secretary contact
// answers.
#include "tests/common/OperatorXmppLink.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpSocket>

#include <memory>

namespace {

const char kHeader[] =
    "<?xml version='1.0'?><stream:stream to=\"mirel.test\" version=\"1.0\" "
    "xmlns:stream=\"http://etherx.jabber.org/streams\" xmlns=\"jabber:client:simplified\">\r\n";

// The operator program on a fresh data folder, until it has printed "ready". With `settings`, a
// first start makes the folder and the program runs again with them added to its accounts.json.
class Operator
{
public:
    explicit Operator(const QJsonObject& settings = QJsonObject())
    {
        if (!m_dir.isValid())
            return;
        Run();
        if (settings.isEmpty() || !Ready())
            return;
        End();
        QFile file(m_dir.path() + "/accounts.json");
        if (!file.open(QIODevice::ReadWrite))
            return;
        QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = settings.begin(); it != settings.end(); ++it)
            config.insert(it.key(), it.value());
        file.resize(0);
        file.write(QJsonDocument(config).toJson());
        file.close();
        m_out.clear();
        Run();
    }
    ~Operator() { End(); }
    bool Ready() const { return m_out.contains("ready\n"); }
    quint16 Port(const char* server) const
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QString::fromLatin1(server) + " 127\\.0\\.0\\.1:(\\d+)")
                .match(QString::fromUtf8(m_out));
        return m.hasMatch() ? static_cast<quint16>(m.captured(1).toUInt()) : 0;
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_out;

private:
    void Run()
    {
        m_process.start(mireltest::BinaryPath("bin/mirel-operator"), {"--data", m_dir.path()});
        if (!m_process.waitForStarted())
            return;
        while (!m_out.contains("ready\n") && m_process.state() == QProcess::Running &&
               m_process.waitForReadyRead(60000))
            m_out += m_process.readAllStandardOutput();
    }
    void End()
    {
        if (m_process.state() == QProcess::Running) {
            m_process.terminate();
            m_process.waitForFinished(10000);
        }
    }
};

// An XMPP link logged in with PLAIN over TLS.
using Link = mireltest::OperatorXmppLink;

}  // namespace

TEST(MirelOperator, DemoAccountsSeeEachOthersPresenceAndTheSecretaryAnswers)
{
    Operator op;
    ASSERT_TRUE(op.Ready()) << op.m_out.constData();
    Link alice(op.Port("xmpp"), "alice", "alice-password");
    ASSERT_TRUE(alice.LoggedIn());
    alice.Send("<presence><show>online</show></presence>");
    Link bob(op.Port("xmpp"), "bob", "bob-password");
    ASSERT_TRUE(bob.LoggedIn());
    bob.Send("<presence><show>busy</show></presence>");
    EXPECT_TRUE(
        alice.ReadUntil("</presence>").contains("<presence from=\"bob@mirel.test\"><show>busy</show>"));
    EXPECT_TRUE(
        bob.ReadUntil("</presence>").contains("<presence from=\"alice@mirel.test\"><show>online</show>"));

    // alice, with her two unread mails, has had the mail service's new-mail notice at her login.
    EXPECT_TRUE(
        alice.ReadUntil("</presence>").contains("<message type=\"im-em\" from=\"mailservice@mirel.test\""));

    alice.Send("<message type='chat' id='s1' to='10000@mirel.test'><body>hi</body></message>");
    const QByteArray answer = alice.ReadUntil("from=\"10000@mirel.test\" to=\"alice@mirel.test\"><body>");
    EXPECT_TRUE(answer.contains("<a xmlns=\"urn:xmpp:sm:2\" id=\"s1\" from=\"10000@mirel.test\""))
        << answer.constData();
    EXPECT_TRUE(answer.contains("from=\"10000@mirel.test\" to=\"alice@mirel.test\"><body>"))
        << answer.constData();
}

TEST(MirelOperator, StartsAndAnswersOnItsPrintedPort)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess op;
    op.start(mireltest::BinaryPath("bin/mirel-operator"), {"--data", dir.path()});
    ASSERT_TRUE(op.waitForStarted());
    QByteArray out;
    while (!out.contains("ready\n") && op.state() == QProcess::Running && op.waitForReadyRead(60000))
        out += op.readAllStandardOutput();
    ASSERT_TRUE(out.contains("ready\n")) << out.constData() << op.readAllStandardError().constData();
    const QRegularExpressionMatch m =
        QRegularExpression("xmpp 127\\.0\\.0\\.1:(\\d+)").match(QString::fromUtf8(out));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_TRUE(QFile::exists(dir.path() + "/accounts.json"));
    EXPECT_TRUE(QFile::exists(dir.path() + "/tls/ca.pem"));

    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", static_cast<quint16>(m.captured(1).toUInt()));
    ASSERT_TRUE(socket.waitForConnected(10000));
    socket.write(
        "<?xml version='1.0'?><stream:stream to=\"mirel.test\" version=\"1.0\" "
        "xmlns:stream=\"http://etherx.jabber.org/streams\" xmlns=\"jabber:client:simplified\">\r\n");
    QByteArray answer;
    while (!answer.contains("starttls=\"supported\"") && socket.waitForReadyRead(10000))
        answer += socket.readAll();
    EXPECT_TRUE(answer.contains("from=\"mirel.test\"")) << answer.constData();
    EXPECT_TRUE(answer.contains("starttls=\"supported\"")) << answer.constData();

    const QRegularExpressionMatch b =
        QRegularExpression("bosh 127\\.0\\.0\\.1:(\\d+)").match(QString::fromUtf8(out));
    ASSERT_TRUE(b.hasMatch()) << out.constData();
    // The binding speaks HTTPS with the operator's certificate.
    QSslSocket http;
    QSslConfiguration tls = http.sslConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(dir.path() + "/tls/ca.pem"));
    http.setSslConfiguration(tls);
    http.connectToHostEncrypted("127.0.0.1", static_cast<quint16>(b.captured(1).toUInt()));
    ASSERT_TRUE(http.waitForEncrypted(10000)) << http.errorString().toStdString();
    const QByteArray create =
        "<body content='text/xml;charset=utf-8' from='alice@mirel.test/pc' hold='1' rid='5' "
        "to='mirel.test' wait='10' xmlns='http://jabber.org/protocol/httpbind'/>";
    http.write("POST /bosh HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
               QByteArray::number(create.size()) + "\r\n\r\n" + create);
    QByteArray created;
    while (!created.contains("/>") && http.waitForReadyRead(10000))
        created += http.readAll();
    EXPECT_TRUE(created.startsWith("HTTP/1.1 200")) << created.constData();
    EXPECT_TRUE(created.contains("authid='")) << created.constData();

    // The microblog gateway, whose requests carry the account's token, speaks HTTPS too.
    const QRegularExpressionMatch mb =
        QRegularExpression("microblog 127\\.0\\.0\\.1:(\\d+)").match(QString::fromUtf8(out));
    ASSERT_TRUE(mb.hasMatch()) << out.constData();
    QSslSocket gateway;
    gateway.setSslConfiguration(tls);
    gateway.connectToHostEncrypted("127.0.0.1", static_cast<quint16>(mb.captured(1).toUInt()));
    ASSERT_TRUE(gateway.waitForEncrypted(10000)) << gateway.errorString().toStdString();

    // The upload listener (feed-and-settings requests too) speaks HTTPS as well.
    const QRegularExpressionMatch u =
        QRegularExpression("upload 127\\.0\\.0\\.1:(\\d+)").match(QString::fromUtf8(out));
    ASSERT_TRUE(u.hasMatch()) << out.constData();
    QSslSocket upload;
    upload.setSslConfiguration(tls);
    upload.connectToHostEncrypted("127.0.0.1", static_cast<quint16>(u.captured(1).toUInt()));
    ASSERT_TRUE(upload.waitForEncrypted(10000)) << upload.errorString().toStdString();

    // The mini portal page the companion shows after a login, on the start-picture server's plain
    // HTTP.
    const QRegularExpressionMatch sp =
        QRegularExpression("startpics 127\\.0\\.0\\.1:(\\d+)").match(QString::fromUtf8(out));
    ASSERT_TRUE(sp.hasMatch()) << out.constData();
    QTcpSocket mini;
    mini.connectToHost("127.0.0.1", static_cast<quint16>(sp.captured(1).toUInt()));
    ASSERT_TRUE(mini.waitForConnected(10000));
    mini.write("GET /pweb/pweb4/index.do?uid=someone HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray page;
    while (!page.contains("</html>") && mini.waitForReadyRead(10000))
        page += mini.readAll();
    EXPECT_TRUE(page.startsWith("HTTP/1.1 200")) << page.constData();
    EXPECT_TRUE(page.contains(QString::fromUtf8("Mirel微门户").toUtf8())) << page.constData();

    op.terminate();
    EXPECT_TRUE(op.waitForFinished(10000));
    EXPECT_EQ(op.exitCode(), 0);
}

// The SIP registrar: printed with its port, each account given a SIP password at the first start,
// and both kept across a restart on the same folder, as every server keeps its port.
TEST(MirelOperator, SipPasswordsMadeOnceAndEveryServerKeepsItsPort)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto run = [&](QByteArray* out) {
        QProcess op;
        op.start(mireltest::BinaryPath("bin/mirel-operator"), {"--data", dir.path()});
        if (!op.waitForStarted())
            return;
        while (!out->contains("ready\n") && op.state() == QProcess::Running && op.waitForReadyRead(60000))
            *out += op.readAllStandardOutput();
        op.terminate();
        op.waitForFinished(10000);
    };
    auto passwords = [&] {
        QFile file(dir.path() + "/accounts.json");
        QStringList found;
        if (file.open(QIODevice::ReadOnly))
            for (const QJsonValue& entry :
                 QJsonDocument::fromJson(file.readAll()).object().value("accounts").toArray())
                found << entry.toObject().value("sipPassword").toString();
        return found;
    };
    const QRegularExpression sip("sip 127\\.0\\.0\\.1:(\\d+)");
    QByteArray first;
    run(&first);
    const QRegularExpressionMatch m1 = sip.match(QString::fromUtf8(first));
    ASSERT_TRUE(m1.hasMatch()) << first.constData();
    const QStringList made = passwords();
    ASSERT_GE(made.size(), 2);
    for (const QString& password : made)
        EXPECT_GE(password.size(), 16) << password.toStdString();
    EXPECT_NE(made[0], made[1]);

    QByteArray second;
    run(&second);
    const QRegularExpressionMatch m2 = sip.match(QString::fromUtf8(second));
    ASSERT_TRUE(m2.hasMatch()) << second.constData();
    EXPECT_EQ(m2.captured(1), m1.captured(1));
    EXPECT_EQ(passwords(), made);
    const auto ports = [](const QByteArray& out) {
        QMap<QString, QString> found;
        auto it = QRegularExpression("(?m)^(\\w+) (?:https://)?127\\.0\\.0\\.1:(\\d+)$")
                      .globalMatch(QString::fromUtf8(out));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            found.insert(m.captured(1), m.captured(2));
        }
        return found;
    };
    EXPECT_TRUE(ports(first).contains("startpics")) << first.constData();
    EXPECT_TRUE(ports(first).contains("bosh")) << first.constData();
    EXPECT_EQ(ports(second), ports(first)) << first.constData() << second.constData();
}

namespace {

// The resident memory of a process in bytes (0 when it cannot be read).
qint64 ResidentBytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpressionMatch m =
        QRegularExpression("VmRSS:\\s+(\\d+) kB").match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() * 1024 : 0;
}

// A TLS connection to one of the operator's servers, trusting its CA.
std::unique_ptr<QSslSocket> Secure(const Operator& op, const char* server)
{
    auto socket = std::make_unique<QSslSocket>();
    QSslConfiguration tls = socket->sslConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(op.m_dir.path() + "/tls/ca.pem"));
    socket->setSslConfiguration(tls);
    socket->connectToHostEncrypted("127.0.0.1", op.Port(server));
    socket->waitForEncrypted(10000);
    return socket;
}

// Writes the bytes a piece at a time while the server takes them, then reads until it closes; the
// time the answer's head took in *headMs.
QByteArray SendAndRead(QTcpSocket* socket, const QByteArray& bytes, int timeoutMs = 10000,
                       qint64* headMs = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray in;
    for (int at = 0;
         at < bytes.size() && socket->state() == QAbstractSocket::ConnectedState && !in.contains("\r\n\r\n");
         at += 256 * 1024) {
        socket->write(bytes.mid(at, 256 * 1024));
        while (socket->bytesToWrite() > 0 && socket->state() == QAbstractSocket::ConnectedState &&
               timer.elapsed() < timeoutMs)
            socket->waitForBytesWritten(50);
        in += socket->readAll();
    }
    while (socket->state() == QAbstractSocket::ConnectedState && timer.elapsed() < timeoutMs &&
           !in.contains("\r\n\r\n")) {
        socket->waitForReadyRead(50);
        in += socket->readAll();
    }
    if (headMs)
        *headMs = timer.elapsed();
    while (socket->state() == QAbstractSocket::ConnectedState && timer.elapsed() < timeoutMs) {
        socket->waitForReadyRead(50);
        in += socket->readAll();
    }
    return in + socket->readAll();
}

}  // namespace

// The servers keep nothing of the requests they answered: ten thousand requests to the version
// server and three 50 MB bodies sent to the authentication server (refused: too long) leave the
// operator's memory where it was.
TEST(MirelOperator, MemoryStaysFlatAcrossManyRequestsAndLargeBodies)
{
    Operator op;
    ASSERT_TRUE(op.Ready()) << op.m_out.constData();
    const QByteArray request =
        "POST /OUS/webService/checkVersion.action HTTP/1.1\r\nHost: x\r\nContent-Length: 4096\r\n\r\n" +
        QByteArray(4096, 'v');
    const auto send = [&](int count) {
        for (int i = 0; i < count; ++i) {
            QTcpSocket socket;
            socket.connectToHost("127.0.0.1", op.Port("version"));
            if (!socket.waitForConnected(5000))
                return false;
            if (!SendAndRead(&socket, request).startsWith("HTTP/1.1 "))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(send(500));
    const qint64 before = ResidentBytes(op.m_process.processId());
    ASSERT_GT(before, 0);
    ASSERT_TRUE(send(10000));
    const qint64 afterRequests = ResidentBytes(op.m_process.processId());
    EXPECT_LT(afterRequests - before, 12 * 1024 * 1024) << before << " -> " << afterRequests;

    const QByteArray big = "POST /quelor/login.do HTTP/1.1\r\nHost: x\r\nContent-Length: 52428800\r\n\r\n" +
                           QByteArray(50 * 1024 * 1024, 'x');
    for (int i = 0; i < 3; ++i) {
        const auto auth = Secure(op, "auth");
        ASSERT_TRUE(auth->isEncrypted()) << auth->errorString().toStdString();
        const QByteArray answer = SendAndRead(auth.get(), big);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 413 ")) << answer.left(60).constData();
    }
    const qint64 afterBodies = ResidentBytes(op.m_process.processId());
    EXPECT_LT(afterBodies - afterRequests, 24 * 1024 * 1024) << afterRequests << " -> " << afterBodies;
}

// A 20 MB head without end over TLS is refused at once, and the listener goes on answering.
TEST(MirelOperator, AHugeHeadIsRefusedAtOnceAndTheListenerGoesOn)
{
    Operator op;
    ASSERT_TRUE(op.Ready()) << op.m_out.constData();
    const auto flood = Secure(op, "auth");
    ASSERT_TRUE(flood->isEncrypted()) << flood->errorString().toStdString();
    qint64 headMs = 0;
    const QByteArray answer =
        SendAndRead(flood.get(), "GET /quelor/login.do HTTP/1.1\r\nX: " + QByteArray(20 * 1024 * 1024, 'h'),
                    10000, &headMs);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 431 ")) << answer.left(60).constData();
    EXPECT_LT(headMs, 1000);

    const auto next = Secure(op, "auth");
    ASSERT_TRUE(next->isEncrypted());
    EXPECT_TRUE(
        SendAndRead(next.get(), "GET /nothing HTTP/1.1\r\n\r\n", 10000, &headMs).startsWith("HTTP/1.1 404 "));
    EXPECT_LT(headMs, 1000);
}

// Every HTTP server ends a connection that brings no whole request within the idle time of the
// operator's settings: one that sends nothing (a TLS server's handshake never begun among them),
// and one whose head stops half way, which gets 408 first. One peer holds at most the connections
// the settings allow: a further one is closed at once.
TEST(MirelOperator, EveryHttpServerEndsIdleConnectionsAndBoundsThoseOfAPeer)
{
    Operator op(QJsonObject{{"http", QJsonObject{{"idleSeconds", 2}, {"connectionsPerPeer", 3}}}});
    ASSERT_TRUE(op.Ready()) << op.m_out.constData();
    const auto open = [&](const char* server) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost("127.0.0.1", op.Port(server));
        socket->waitForConnected(5000);
        return socket;
    };
    const auto connected = [](const std::unique_ptr<QTcpSocket>& socket) {
        socket->waitForReadyRead(0);
        return socket->state() == QAbstractSocket::ConnectedState;
    };

    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(open("version"));
        ASSERT_TRUE(connected(held.back()));
    }
    const auto further = open("version");
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(mireltest::WaitFor([&] { return !connected(further); }, 5000));
    EXPECT_LT(timer.elapsed(), 1500);  // well before the idle time
    for (const auto& socket : held)
        EXPECT_TRUE(connected(socket));

    const char* servers[] = {"auth", "mail", "cab", "portal", "upload", "bosh", "microblog", "startpics"};
    std::vector<std::pair<const char*, std::unique_ptr<QTcpSocket>>> silent;
    for (const char* server : servers) {
        silent.emplace_back(server, open(server));
        EXPECT_TRUE(connected(silent.back().second)) << server;
    }
    std::vector<std::pair<const char*, std::unique_ptr<QTcpSocket>>> halfHeads;
    halfHeads.emplace_back("startpics", open("startpics"));
    halfHeads.emplace_back("auth", Secure(op, "auth"));
    for (auto& half : halfHeads) {
        half.second->write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Half: ");
        half.second->flush();
    }
    QByteArray answers[2];
    EXPECT_TRUE(mireltest::WaitFor(
        [&] {
            bool any = false;
            for (auto& entry : silent)
                any = connected(entry.second) || any;
            for (auto& socket : held)
                any = connected(socket) || any;
            for (size_t i = 0; i < halfHeads.size(); ++i) {
                any = connected(halfHeads[i].second) || any;
                answers[i] += halfHeads[i].second->readAll();
            }
            return !any;
        },
        10000));
    for (const auto& entry : silent)
        EXPECT_FALSE(connected(entry.second)) << entry.first;
    for (size_t i = 0; i < halfHeads.size(); ++i)
        EXPECT_TRUE(answers[i].startsWith("HTTP/1.1 408 "))
            << halfHeads[i].first << ": " << answers[i].constData();
}
