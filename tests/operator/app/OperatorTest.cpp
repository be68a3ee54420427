// The operator program starts, prints its servers' ports, answers the XMPP stream header on the
// printed port with the accounts' domain, and creates a session on its HTTP binding; its demo
// accounts, friends in the address book, see each other's presence, an approval nobody asked for
// makes no friends, and its secretary contact answers.
#include "tests/common/OperatorXmppLink.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpSocket>

#include <sys/resource.h>

#include <memory>

namespace {

const char kHeader[] =
    "<?xml version='1.0'?><stream:stream to=\"mirel.test\" version=\"1.0\" "
    "xmlns:stream=\"http://etherx.jabber.org/streams\" xmlns=\"jabber:client:simplified\">\r\n";

// The operator's process, started with the descriptor limits a case gives it (none: those of
// the suite).
class OperatorProcess : public QProcess
{
public:
    rlim_t softDescriptors = 0;
    rlim_t hardDescriptors = 0;

protected:
    void setupChildProcess() override
    {
        if (hardDescriptors == 0)
            return;
        const struct rlimit limit = {softDescriptors, hardDescriptors};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
};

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
    // For the cases that measure the operator's resident memory. Under AddressSanitizer the blocks
    // it frees stay in the sanitizer's quarantine (up to 256 MB) and its free pages stay mapped, so
    // the figure would be the sanitizer's holding, not the operator's: that operator runs with
    // neither. Elsewhere it runs as any other.
    struct MeasuredMemory
    {
    };
    explicit Operator(MeasuredMemory) : m_measured(true)
    {
        if (m_dir.isValid())
            Run();
    }
    // Started with a desktop's small descriptor limits.
    struct DescriptorLimits
    {
        rlim_t soft;
        rlim_t hard;
    };
    explicit Operator(DescriptorLimits limits)
    {
        m_process.softDescriptors = limits.soft;
        m_process.hardDescriptors = limits.hard;
        if (m_dir.isValid())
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
    OperatorProcess m_process;
    QByteArray m_out;

private:
    void Run()
    {
#if defined(__SANITIZE_ADDRESS__)
        if (m_measured) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            QString options = environment.value("ASAN_OPTIONS");
            options += (options.isEmpty() ? "" : ":") +
                       QStringLiteral("quarantine_size_mb=0:allocator_release_to_os_interval_ms=0");
            environment.insert("ASAN_OPTIONS", options);
            m_process.setProcessEnvironment(environment);
        }
#endif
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

    bool m_measured = false;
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

// Bob and carol are not friends. An approval bob sends without carol's request makes no friends:
// bob is refused, carol hears nothing of it and her presence stays hers. A request and carol's
// approval of it still make them friends.
TEST(MirelOperator, AnApprovalCountsOnlyAsTheAnswerToARequest)
{
    Operator op;
    ASSERT_TRUE(op.Ready()) << op.m_out.constData();
    Link carol(op.Port("xmpp"), "carol", "carol-password");
    ASSERT_TRUE(carol.LoggedIn());
    carol.Send("<presence><show>online</show><status>at the dentist</status></presence>");
    Link bob(op.Port("xmpp"), "bob", "bob-password");
    ASSERT_TRUE(bob.LoggedIn());
    bob.Send("<presence><show>online</show></presence>");

    bob.Send("<presence type='subscribed' id='u1' to='carol@mirel.test'/>");
    const QByteArray refused = bob.ReadUntil("id=\"u1\"");
    EXPECT_TRUE(refused.contains("<presence type=\"error\" id=\"u1\"")) << refused.constData();
    EXPECT_TRUE(refused.contains("not-allowed")) << refused.constData();
    carol.Send("<presence><show>busy</show><status>still there</status></presence>");
    bob.Send("<iq type='get' id='p1'><ping xmlns='urn:xmpp:ping'/></iq>");
    carol.Send("<iq type='get' id='p2'><ping xmlns='urn:xmpp:ping'/></iq>");
    const QByteArray bobSaw = bob.ReadUntil("id=\"p1\"");
    EXPECT_FALSE(bobSaw.contains("dentist")) << bobSaw.constData();
    EXPECT_FALSE(bobSaw.contains("still there")) << bobSaw.constData();
    EXPECT_FALSE(carol.ReadUntil("id=\"p2\"").contains("subscribed")) << carol.In().constData();

    bob.Send("<presence type='subscribe' id='r1' to='carol@mirel.test'/>");
    EXPECT_TRUE(carol.ReadUntil("type=\"subscribe\"").contains("from=\"bob@mirel.test\""))
        << carol.In().constData();
    carol.Send("<presence type='subscribed' id='r2' to='bob@mirel.test'/>");
    EXPECT_TRUE(carol.ReadUntil("id=\"r2\"").contains("<presence type=\"result\" id=\"r2\""))
        << carol.In().constData();
    EXPECT_TRUE(bob.ReadUntil("still there").contains("still there")) << bob.In().constData();
    // Friends now: carol's next presence reaches bob.
    carol.Send("<presence><show>away</show><status>back soon</status></presence>");
    EXPECT_TRUE(bob.ReadUntil("back soon").contains("back soon")) << bob.In().constData();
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

// Under ThreadSanitizer a process's resident memory is mostly the sanitizer's shadow of all the
// memory it has ever touched (several times as much), which freeing never gives back: after requests
// that make the operator build and free much (a large document's tree, a thousand connections'
// buffers) the figure tells nothing of what it still holds; those bounds hold in the other builds.
#if defined(__SANITIZE_THREAD__)
constexpr bool kResidentMemoryIsTheProgramsOwn = false;
#else
constexpr bool kResidentMemoryIsTheProgramsOwn = true;
#endif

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

// Whether `in` holds a whole answer: its head and as many body bytes as its Content-Length names
// (an answer without one ends only with its connection).
bool WholeAnswer(const QByteArray& in)
{
    const int end = in.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    for (const QByteArray& line : in.left(end).split('\n')) {
        const QByteArray field = line.trimmed();
        if (field.toLower().startsWith("content-length:"))
            return in.size() - (end + 4) >= field.mid(15).trimmed().toLongLong();
    }
    return false;
}

// Writes the bytes a piece at a time while the server takes them, then reads until it closes or
// `timeoutMs` has passed, or, with `untilAnswered`, until a whole answer is in (a server that refuses
// a request early may keep the connection open while the rest of the request still arrives); the
// time the answer's head took in *headMs.
QByteArray SendAndRead(QTcpSocket* socket, const QByteArray& bytes, int timeoutMs = 10000,
                       qint64* headMs = nullptr, bool untilAnswered = false)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray in;
    for (int at = 0;
         at < bytes.size() && socket->state() == QAbstractSocket::ConnectedState && !in.contains("\r\n\r\n");
         at += 256 * 1024) {
        socket->write(bytes.mid(at, 256 * 1024));
        while (socket->bytesToWrite() > 0 && socket->state() == QAbstractSocket::ConnectedState &&
               timer.elapsed() < timeoutMs) {
            socket->waitForBytesWritten(50);
            // A refusal may come while the server reads no more of the request.
            if (untilAnswered && (in += socket->readAll()).contains("\r\n\r\n"))
                break;
        }
        in += socket->readAll();
    }
    while (socket->state() == QAbstractSocket::ConnectedState && timer.elapsed() < timeoutMs &&
           !in.contains("\r\n\r\n")) {
        socket->waitForReadyRead(50);
        in += socket->readAll();
    }
    if (headMs)
        *headMs = timer.elapsed();
    while (socket->state() == QAbstractSocket::ConnectedState && timer.elapsed() < timeoutMs &&
           !(untilAnswered && WholeAnswer(in))) {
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
    Operator op(Operator::MeasuredMemory{});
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
// the settings allow: a further one takes the place of the one quiet the longest, closed at once.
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
    held[1]->write("GET / HTTP/1.1\r\n");  // the second is the quietest no more
    held[1]->flush();
    QThread::msleep(100);
    const auto further = open("version");
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(mireltest::WaitFor([&] { return !connected(held[0]); }, 5000));
    EXPECT_LT(timer.elapsed(), 1500);  // well before the idle time
    EXPECT_TRUE(connected(further));
    EXPECT_TRUE(connected(held[1]));
    EXPECT_TRUE(connected(held[2]));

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

namespace {

// One request on a fresh TLS connection to the server; its answer (empty when none came).
QByteArray SecureRequest(const Operator& op, const char* server, const QByteArray& head,
                         const QByteArray& body)
{
    const auto socket = Secure(op, server);
    if (!socket->isEncrypted())
        return QByteArray();
    return SendAndRead(socket.get(),
                       head + "Host: 127.0.0.1\r\nConnection: close\r\nContent-Length: " +
                           QByteArray::number(body.size()) + "\r\n\r\n" + body,
                       20000, nullptr, true);
}

// The Basic credentials of the first demo account (its system id and token).
const QByteArray kAliceCredentials =
    "Authorization: Basic " + QByteArray("8000000001:alice-token").toBase64() + "\r\n";

}  // namespace

// Request documents nested 300,000 deep (900 KB), 100,000 deep, and 800,000 elements wide (within the
// servers' body limits) go to every server that reads one, with credentials and without: each is answered
// (refused in its server's manner), the operator lives on and answers a real login after them, and its memory
// stays where it was.
TEST(MirelOperator, DeepAndWideRequestDocumentsAreRefusedAndTheOperatorGoesOn)
{
    Operator op(Operator::MeasuredMemory{});
    ASSERT_TRUE(op.Ready()) << op.m_out.constData();
    struct Target
    {
        const char* server;
        QByteArray head;
        bool json;
    };
    const Target targets[] = {
        {"auth", "POST /quelor/login.do HTTP/1.1\r\n", false},
        {"mail",
         "POST /NorvaneZorvContactsAPI.asmx HTTP/1.1\r\nSOAPAction: "
         "http://mail.mirel.invalid/CheckUserUnreadMailNum\r\n",
         false},
        {"upload", "POST /lumeriaApp/openIntf/ISubExt/getBlackList HTTP/1.1\r\n" + kAliceCredentials, false},
        {"upload", "POST /lumeriaApp/extIntf/IUploadAndDownload HTTP/1.1\r\n" + kAliceCredentials, false},
        {"upload", "POST /lumeriaApp/devapp/IUploadAndDownload HTTP/1.1\r\n" + kAliceCredentials, false},
        {"portal", "POST /Portal/servlet/getGroupTreeServlet HTTP/1.1\r\n" + kAliceCredentials, false},
        {"microblog", "POST /servlet/BindMBlogAccount HTTP/1.1\r\n", false},
        {"cab", "POST /v1/profiles/get/multi HTTP/1.1\r\n" + kAliceCredentials, true},
    };
    const auto nested = [](int depth, bool json) {
        return json ? QByteArray("[").repeated(depth) + QByteArray("]").repeated(depth)
                    : QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
    };
    const auto wide = [](bool json) {
        return json ? "[" + QByteArray("0,").repeated(800000) + "0]"
                    : "<root>" + QByteArray("<a/>").repeated(800000) + "</root>";
    };
    // A login request the server refuses as malformed: answered at once, never counted as a guess.
    const QByteArray login = "<root><user>alice</user><random>r1</random><secinfo>x</secinfo></root>";
    const auto alive = [&] {
        const QByteArray answer = SecureRequest(op, "auth", "GET /quelor/login.do HTTP/1.1\r\n", login);
        return op.m_process.state() == QProcess::Running && answer.startsWith("HTTP/1.1 200 ");
    };
    ASSERT_TRUE(alive());

    for (const Target& target : targets) {
        const QByteArray answer = SecureRequest(op, target.server, target.head, nested(300000, target.json));
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 ")) << target.head.constData() << answer.left(80).constData();
        ASSERT_TRUE(alive()) << "after 300,000 deep to " << target.head.constData();
    }
    // The login's refusal names the fault, as for any bad document.
    EXPECT_TRUE(SecureRequest(op, "auth", targets[0].head, nested(300000, false)).contains("bad request"));

    const qint64 before = ResidentBytes(op.m_process.processId());
    ASSERT_GT(before, 0);
    for (int round = 0; round < 3; ++round) {
        for (const Target& target : targets) {
            EXPECT_TRUE(SecureRequest(op, target.server, target.head, nested(100000, target.json))
                            .startsWith("HTTP/1.1 "));
            EXPECT_TRUE(
                SecureRequest(op, target.server, target.head, wide(target.json)).startsWith("HTTP/1.1 "));
        }
    }
    const qint64 after = ResidentBytes(op.m_process.processId());
    if (kResidentMemoryIsTheProgramsOwn)
        EXPECT_LT(after - before, 24 * 1024 * 1024) << before << " -> " << after;
    EXPECT_TRUE(alive());
}

// One program's connections that never bring a request or a login shut no user out: with 300 idle
// connections to the authentication server, 300 to the upload server and 520 XMPP links that never
// log in (more than one address may hold), a real login on each server still gets through within
// a few seconds, as the connection quiet the longest makes room; the operator's memory stays
// bounded.
TEST(MirelOperator, IdleConnectionsOfOneProgramShutNobodyOut)
{
    Operator op(Operator::MeasuredMemory{});
    ASSERT_TRUE(op.Ready()) << op.m_out.constData();
    const qint64 before = ResidentBytes(op.m_process.processId());
    ASSERT_GT(before, 0);
    std::vector<std::unique_ptr<QTcpSocket>> held;
    const auto hold = [&](const char* server, int count) {
        for (int i = 0; i < count; ++i) {
            held.push_back(std::make_unique<QTcpSocket>());
            held.back()->connectToHost("127.0.0.1", op.Port(server));
            held.back()->waitForConnected(5000);
        }
    };
    hold("auth", 300);
    hold("upload", 300);
    hold("xmpp", 520);
    // The connections are the operator's before the logins come.
    QThread::msleep(500);

    const QByteArray secinfo =
        QCryptographicHash::hash(
            "alice" +
                QCryptographicHash::hash("alice-password", QCryptographicHash::Sha256).toHex().toUpper() +
                "r1",
            QCryptographicHash::Sha256)
            .toHex()
            .toUpper();
    QElapsedTimer timer;
    timer.start();
    const QByteArray login =
        SecureRequest(op, "auth", "POST /quelor/login.do HTTP/1.1\r\n",
                      "<root><user>alice</user><random>r1</random><secinfo>" + secinfo + "</secinfo></root>");
    EXPECT_TRUE(login.startsWith("HTTP/1.1 200 ")) << login.constData();
    // A plain answer ("<root><return>...") is a refusal.
    EXPECT_TRUE(login.contains("\r\n\r\n") && !login.contains("\r\n\r\n<root>")) << login.constData();
    EXPECT_LT(timer.elapsed(), 5000);

    timer.restart();
    const QByteArray blackList = SecureRequest(
        op, "upload", "POST /lumeriaApp/openIntf/ISubExt/getBlackList HTTP/1.1\r\n" + kAliceCredentials,
        "<root/>");
    EXPECT_TRUE(blackList.startsWith("HTTP/1.1 200 ")) << blackList.constData();
    EXPECT_LT(timer.elapsed(), 5000);

    timer.restart();
    Link alice(op.Port("xmpp"), "alice", "alice-password");
    EXPECT_TRUE(alice.LoggedIn());
    EXPECT_LT(timer.elapsed(), 5000);

    const qint64 after = ResidentBytes(op.m_process.processId());
    if (kResidentMemoryIsTheProgramsOwn)
        EXPECT_LT(after - before, 80 * 1024 * 1024) << before << " -> " << after;
}

// What a large request body took goes back once it is answered: a 3 MB document read whole by each
// of four servers leaves the operator's memory where it was, not some 10 MB higher for each server
// thread that read one.
TEST(MirelOperator, WhatALargeBodyTookGoesBackOnceItIsAnswered)
{
    Operator op(Operator::MeasuredMemory{});
    ASSERT_TRUE(op.Ready()) << op.m_out.constData();
    const QByteArray text(3 * 1024 * 1024, 'x');
    struct Target
    {
        const char* server;
        QByteArray head;
        QByteArray body;
    };
    const Target targets[] = {
        {"auth", "POST /quelor/login.do HTTP/1.1\r\n", "<root><user>" + text + "</user></root>"},
        {"portal", "POST /Portal/servlet/getGroupTreeServlet HTTP/1.1\r\n" + kAliceCredentials,
         "<root><a>" + text + "</a></root>"},
        {"microblog", "POST /servlet/BindMBlogAccount HTTP/1.1\r\n", "<root><a>" + text + "</a></root>"},
        {"cab", "POST /v1/profiles/get/multi HTTP/1.1\r\n" + kAliceCredentials, "[\"" + text + "\"]"},
    };
    // Each server has answered once before.
    for (const Target& target : targets)
        ASSERT_TRUE(SecureRequest(op, target.server, target.head, "<root/>").startsWith("HTTP/1.1 "));
    const qint64 before = ResidentBytes(op.m_process.processId());
    ASSERT_GT(before, 0);
    for (const Target& target : targets) {
        const QByteArray answer = SecureRequest(op, target.server, target.head, target.body);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 ")) << target.server << answer.left(80).constData();
    }
    QThread::msleep(200);
    const qint64 after = ResidentBytes(op.m_process.processId());
    if (kResidentMemoryIsTheProgramsOwn)
        EXPECT_LT(after - before, 8 * 1024 * 1024) << before << " -> " << after;
}

// At a desktop's descriptor limits the operator takes the hard limit, and the connections without
// a login of one program from eight loopback addresses (XMPP links and HTTP connections, more
// than the limit together) shut no user out: a client quiet in the middle of its login finishes
// it, and a fresh login on the authentication and XMPP servers gets through at once, as the
// oldest of the others make room.
TEST(MirelOperator, ConnectionsWithoutALoginFromManyAddressesLeaveRoomForARealLogin)
{
    // The suite holds more than the operator's limit.
    struct rlimit own;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    own.rlim_cur = own.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &own);
    ASSERT_GE(own.rlim_cur, rlim_t(1000));

    Operator op(Operator::DescriptorLimits{256, 512});
    ASSERT_TRUE(op.Ready()) << op.m_out.constData();
    QFile limits(QStringLiteral("/proc/%1/limits").arg(op.m_process.processId()));
    ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QRegularExpression("Max open files +512 +512 ")
                    .match(QString::fromLatin1(limits.readAll()))
                    .hasMatch());

    // A real client has its TLS up and is quiet before it logs in.
    QSslSocket real;
    real.connectToHost("127.0.0.1", op.Port("xmpp"));
    ASSERT_TRUE(real.waitForConnected(5000));
    QByteArray in;
    const auto readUntil = [&](const QByteArray& part) {
        while (!in.contains(part) && real.waitForReadyRead(5000))
            in += real.readAll();
        return in.contains(part);
    };
    real.write(kHeader);
    ASSERT_TRUE(readUntil("starttls="));
    real.write("<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>");
    ASSERT_TRUE(readUntil("<proceed"));
    in.clear();
    QSslConfiguration tls = real.sslConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    real.setSslConfiguration(tls);
    real.startClientEncryption();
    ASSERT_TRUE(real.waitForEncrypted(5000));
    real.write(kHeader);
    ASSERT_TRUE(readUntil("version=\"1.0\""));

    const qint64 before = ResidentBytes(op.m_process.processId());
    std::vector<std::unique_ptr<QTcpSocket>> held;
    bool refused = false;  // once the operator takes no more, the others are not waited for
    for (int address = 1; address <= 8; ++address) {
        const auto hold = [&](const char* server, int count) {
            for (int i = 0; i < count; ++i) {
                held.push_back(std::make_unique<QTcpSocket>());
                held.back()->bind(QHostAddress(QStringLiteral("127.0.7.%1").arg(address)));
                held.back()->connectToHost("127.0.0.1", op.Port(server));
                refused = !held.back()->waitForConnected(refused ? 0 : 1000) || refused;
            }
        };
        hold("xmpp", 65);
        hold("auth", 20);
        hold("upload", 20);
    }
    QThread::msleep(1500);
    ASSERT_EQ(op.m_process.state(), QProcess::Running);

    QElapsedTimer timer;
    timer.start();
    real.write("<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>" +
               (QByteArray(1, '\0') + "alice" + QByteArray(1, '\0') + "alice-password").toBase64() +
               "</auth>");
    EXPECT_TRUE(readUntil("<success")) << in.constData();

    const QByteArray login =
        SecureRequest(op, "auth", "POST /quelor/login.do HTTP/1.1\r\n",
                      "<root><user>alice</user><random>r1</random><secinfo>x</secinfo></root>");
    EXPECT_TRUE(login.startsWith("HTTP/1.1 200 ")) << login.constData();
    Link bob(op.Port("xmpp"), "bob", "bob-password");
    EXPECT_TRUE(bob.LoggedIn());
    EXPECT_LT(timer.elapsed(), 5000);

    int open = 0;
    for (const auto& socket : held) {
        socket->waitForReadyRead(0);
        open += socket->state() == QAbstractSocket::ConnectedState;
    }
    EXPECT_LE(open, 256) << "of " << held.size() << " held";
    const qint64 after = ResidentBytes(op.m_process.processId());
    std::printf("operator %lld -> %lld bytes, %d of %d held connections open\n",
                static_cast<long long>(before), static_cast<long long>(after), open,
                static_cast<int>(held.size()));
}
