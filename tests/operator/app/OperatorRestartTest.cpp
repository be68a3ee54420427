// The operator program keeps what it answered: messages to an absent account that it acknowledged
// to their sender come after a SIGKILL in the middle of a burst, and a message sent to a client that
// did not acknowledge it comes again at that client's next login after a restart, and a friend
// request waits for its answer across restarts. What its database refused is answered as failed
// and is not there, before or after a restart. Its data folder is its own.
#include "tests/common/HugePicture.h"
#include "tests/common/OperatorXmppLink.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpSocket>

#include <signal.h>
#include <sqlite3.h>

namespace restarttest {

// mirel-operator on a data folder, restartable on the same folder.
class Program
{
public:
    explicit Program(const QString& dir) : m_dir(dir) {}
    ~Program() { Kill(); }

    bool Start()
    {
        m_out.clear();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(mireltest::BinaryPath("bin/mirel-operator"), {"--data", m_dir});
        if (!m_process.waitForStarted())
            return false;
        while (!m_out.contains("ready\n") && m_process.state() == QProcess::Running &&
               m_process.waitForReadyRead(60000))
            m_out += m_process.readAllStandardOutput();
        return m_out.contains("ready\n");
    }
    void Kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
        m_process.waitForFinished(10000);
    }
    bool Stop()
    {
        m_process.terminate();
        return m_process.waitForFinished(10000) && m_process.exitCode() == 0;
    }
    quint16 XmppPort() const { return Port("xmpp"); }
    quint16 Port(const QString& server) const
    {
        const QRegularExpressionMatch m =
            QRegularExpression(server + " 127\\.0\\.0\\.1:(\\d+)").match(QString::fromUtf8(m_out));
        return m.hasMatch() ? static_cast<quint16>(m.captured(1).toUInt()) : 0;
    }

private:
    QString m_dir;
    QProcess m_process;
    QByteArray m_out;
};

// An XMPP link logged in with PLAIN over TLS.
using Client = mireltest::OperatorXmppLink;

// Whether a TOKEN login of the account with the token succeeds on a fresh link.
bool TokenLogIn(quint16 port, const QByteArray& jid, const QByteArray& token)
{
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", port);
    socket.waitForConnected(10000);
    socket.write(
        "<?xml version='1.0'?><stream:stream to=\"mirel.test\" version=\"1.0\" "
        "xmlns:stream=\"http://etherx.jabber.org/streams\" xmlns=\"jabber:client:simplified\">\r\n"
        "<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='TOKEN'>" +
        ("pc:" + jid + ":" + token).toBase64() + "</auth>");
    QByteArray in;
    while (!in.contains("<success") && !in.contains("</failure>") && socket.waitForReadyRead(10000))
        in += socket.readAll();
    return in.contains("<success");
}

// One HTTPS request to a server of the operator, with further header lines; the whole answer.
QByteArray HttpsRequest(quint16 port, const QString& caFile, const QByteArray& method, const QByteArray& path,
                        const QByteArray& body, const QByteArray& headers = QByteArray())
{
    QSslSocket socket;
    QSslConfiguration tls = socket.sslConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(caFile));
    socket.setSslConfiguration(tls);
    socket.connectToHostEncrypted("127.0.0.1", port);
    if (!socket.waitForEncrypted(10000))
        return QByteArray();
    socket.write(method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers +
                 "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray in;
    while (socket.waitForReadyRead(20000))
        in += socket.readAll();
    return in;
}

// One HTTPS request to the authentication server; the answer's body.
QByteArray AuthRequest(quint16 port, const QString& caFile, const QByteArray& method, const QByteArray& path,
                       const QByteArray& body)
{
    const QByteArray in = HttpsRequest(port, caFile, method, path, body);
    return in.mid(in.indexOf("\r\n\r\n") + 4);
}

// Holds the write lock of the program's database while it lives: every change the program asks
// of it is refused (after the database's wait for a lock).
class DatabaseLock
{
public:
    explicit DatabaseLock(const QString& file)
    {
        if (sqlite3_open(QFile::encodeName(file).constData(), &m_db) == SQLITE_OK)
            m_held = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~DatabaseLock()
    {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    bool Held() const { return m_held; }

private:
    sqlite3* m_db = nullptr;
    bool m_held = false;
};

QByteArray Sha256Hex(const QByteArray& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().toUpper();
}

// The ids of the pattern's first group, in order of appearance.
QStringList Ids(const QByteArray& text, const char* pattern)
{
    QStringList ids;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(QString::fromUtf8(text));
    while (it.hasNext())
        ids << it.next().captured(1);
    return ids;
}

QByteArray Message(int n)
{
    return "<message type='chat' to='bob@mirel.test' id='m" + QByteArray::number(n) + "'><body>n" +
           QByteArray::number(n) + "</body></message>";
}

}  // namespace restarttest

using namespace restarttest;

TEST(MirelOperatorRestart, EveryAnsweredMessageOfABurstCutBySigkillIsThereAfterTheRestart)
{
    mireltest::TempFolder tmp;
    Program op(tmp.Path());
    ASSERT_TRUE(op.Start());
    QStringList answered;
    {
        Client alice(op.XmppPort(), "alice", "alice-password");
        ASSERT_TRUE(alice.LoggedIn());
        // Messages go out in groups of ten, up to fifty unanswered at a time; the operator is killed
        // once a third of them has been answered, with the next ones on their way.
        const char* ack = "<a xmlns=\"urn:xmpp:sm:2\" id=\"(m\\d+)\"";
        int sent = 0;
        while (sent < 1000 && Ids(alice.In(), ack).size() < 333) {
            if (sent - Ids(alice.In(), ack).size() >= 50) {
                alice.Poll(100);
                continue;
            }
            QByteArray group;
            for (int i = 0; i < 10; ++i)
                group += Message(++sent);
            alice.Send(group);
        }
        op.Kill();
        // What reached the socket before the end was answered.
        int size = -1;
        while (size != alice.In().size()) {
            size = alice.In().size();
            alice.Poll(300);
        }
        answered = Ids(alice.In(), ack);
    }
    ASSERT_GE(answered.size(), 333);
    ASSERT_LE(answered.size(), 1000);

    ASSERT_TRUE(op.Start());
    Client bob(op.XmppPort(), "bob", "bob-password");
    ASSERT_TRUE(bob.LoggedIn());
    const QByteArray last = "id=\"" + answered.last().toUtf8() + "\"";
    bob.ReadUntil(last, 20000);
    mireltest::WaitFor([&] { return bob.Poll(100).contains(last) && !bob.Poll(300).isEmpty(); }, 2000);
    const QStringList delivered = Ids(bob.In(), "<message [^>]*id=\"(m\\d+)\"");
    const QSet<QString> got(delivered.begin(), delivered.end());
    for (const QString& id : answered)
        EXPECT_TRUE(got.contains(id)) << id.toStdString() << " was answered and is lost";
    // Each came once, in the order sent.
    EXPECT_EQ(got.size(), delivered.size());
    for (int i = 1; i < delivered.size(); ++i)
        EXPECT_LT(delivered[i - 1].mid(1).toInt(), delivered[i].mid(1).toInt());
}

TEST(MirelOperatorRestart, AMessageTheClientDidNotAcknowledgeComesAgainAfterARestart)
{
    mireltest::TempFolder tmp;
    Program op(tmp.Path());
    ASSERT_TRUE(op.Start());
    {
        Client bob(op.XmppPort(), "bob", "bob-password");
        ASSERT_TRUE(bob.LoggedIn());
        Client alice(op.XmppPort(), "alice", "alice-password");
        ASSERT_TRUE(alice.LoggedIn());
        alice.Send(Message(1) + Message(2));
        ASSERT_TRUE(bob.ReadUntil("id=\"m2\"").contains("id=\"m2\""));
        // Bob acknowledges the first only.
        bob.Send("<a xmlns='urn:xmpp:sm:2' id='m1'/>");
        alice.Send(Message(3));
        ASSERT_TRUE(bob.ReadUntil("id=\"m3\"").contains("id=\"m3\""));
        ASSERT_TRUE(op.Stop());
    }
    ASSERT_TRUE(op.Start());
    Client bob(op.XmppPort(), "bob", "bob-password");
    ASSERT_TRUE(bob.LoggedIn());
    bob.ReadUntil("id=\"m3\"");
    const QStringList again = Ids(bob.In(), "<message [^>]*id=\"(m\\d+)\"");
    EXPECT_EQ(again, (QStringList{"m2", "m3"}));
}

// A friend request waits across a restart: carol, who was away, approves it after the restart
// and the two are friends, after the next restart too.
TEST(MirelOperatorRestart, AFriendRequestMadeBeforeARestartIsAnsweredAfterIt)
{
    mireltest::TempFolder tmp;
    Program op(tmp.Path());
    ASSERT_TRUE(op.Start());
    {
        Client bob(op.XmppPort(), "bob", "bob-password");
        ASSERT_TRUE(bob.LoggedIn());
        bob.Send("<presence type='subscribe' id='r1' to='carol@mirel.test'/>");
        ASSERT_TRUE(bob.ReadUntil("id=\"r1\"").contains("type=\"result\" id=\"r1\""));
        ASSERT_TRUE(op.Stop());
    }
    ASSERT_TRUE(op.Start());
    {
        Client carol(op.XmppPort(), "carol", "carol-password");
        ASSERT_TRUE(carol.LoggedIn());
        carol.Send("<presence type='subscribed' id='r2' to='bob@mirel.test'/>");
        EXPECT_TRUE(carol.ReadUntil("id=\"r2\"").contains("<presence type=\"result\" id=\"r2\""))
            << carol.In().constData();
        ASSERT_TRUE(op.Stop());
    }
    ASSERT_TRUE(op.Start());
    Client carol(op.XmppPort(), "carol", "carol-password");
    ASSERT_TRUE(carol.LoggedIn());
    carol.Send("<presence><show>online</show><status>here again</status></presence>");
    Client bob(op.XmppPort(), "bob", "bob-password");
    ASSERT_TRUE(bob.LoggedIn());
    bob.Send("<presence><show>online</show></presence>");
    EXPECT_TRUE(bob.ReadUntil("here again").contains("here again")) << bob.In().constData();
}

// The XMPP login takes the authentication server's live tokens: the one a login issued, then the
// one its refresh gave and no longer the one the refresh revoked, and the refreshed one still
// after a restart.
TEST(MirelOperatorRestart, TheXmppLoginTakesTheLiveTokensOfTheAuthenticationServer)
{
    mireltest::TempFolder tmp;
    Program op(tmp.Path());
    ASSERT_TRUE(op.Start());
    const QString ca = tmp.Path() + "/tls/ca.pem";
    const quint16 auth = op.Port("auth");
    const QByteArray login = "<root><user>alice</user><random>r1</random><secinfo>" +
                             Sha256Hex("alice" + Sha256Hex("alice-password") + "r1") + "</secinfo></root>";
    const QByteArray answer = AuthRequest(auth, ca, "POST", "/quelor/login.do", login);
    ASSERT_FALSE(answer.isEmpty());
    ASSERT_FALSE(answer.startsWith("<root>")) << "a plain answer is a refusal: " << answer.constData();
    // The demo account's token of accounts.json is the one its login issues.
    EXPECT_TRUE(TokenLogIn(op.XmppPort(), "alice@mirel.test", "alice-token"));

    // The first demo account's system id ("8" and its place, padded).
    const QByteArray userId = "8000000001";
    const QByteArray refreshed =
        AuthRequest(auth, ca, "GET", "/quelor/authTokenRefresh.do",
                    "<root><userid>" + userId + "</userid><token>alice-token</token></root>");
    const QRegularExpressionMatch m = QRegularExpression("<token>([^<]+)</token>").match(refreshed);
    ASSERT_TRUE(m.hasMatch()) << refreshed.constData();
    const QByteArray fresh = m.captured(1).toUtf8();
    EXPECT_TRUE(TokenLogIn(op.XmppPort(), "alice@mirel.test", fresh));
    EXPECT_FALSE(TokenLogIn(op.XmppPort(), "alice@mirel.test", "alice-token"));
    EXPECT_FALSE(TokenLogIn(op.XmppPort(), "bob@mirel.test", fresh)) << "issued to alice only";

    ASSERT_TRUE(op.Stop());
    ASSERT_TRUE(op.Start());
    EXPECT_TRUE(TokenLogIn(op.XmppPort(), "alice@mirel.test", fresh));
    EXPECT_FALSE(TokenLogIn(op.XmppPort(), "alice@mirel.test", "alice-token"));
    // The database (and its write-ahead log) holds no usable token.
    for (const char* file : {"/operator.db", "/operator.db-wal"}) {
        QFile db(tmp.Path() + file);
        if (db.open(QIODevice::ReadOnly))
            EXPECT_FALSE(db.readAll().contains(fresh)) << file;
    }
}

TEST(MirelOperatorRestart, WhatTheDatabaseRefusedIsAnsweredAsFailedAndIsNotThere)
{
    mireltest::TempFolder tmp;
    Program op(tmp.Path());
    ASSERT_TRUE(op.Start());
    const QString ca = tmp.Path() + "/tls/ca.pem";
    // Alice's token is live: her login issues the demo account's one.
    const QByteArray login = "<root><user>alice</user><random>r1</random><secinfo>" +
                             Sha256Hex("alice" + Sha256Hex("alice-password") + "r1") + "</secinfo></root>";
    ASSERT_FALSE(AuthRequest(op.Port("auth"), ca, "POST", "/quelor/login.do", login).startsWith("<root>"));
    const QByteArray aliceId = "8000000001";
    const QByteArray authorization =
        "Authorization: Basic " + QByteArray("alice:alice-token").toBase64() + "\r\n";
    const QByteArray cabAuthorization =
        "Authorization: Basic " + (aliceId + ":alice-token").toBase64() + "\r\n";
    // The friends in alice's lists at the address book ("" when it did not answer).
    const auto friendsOfAlice = [&] {
        const QByteArray answer =
            HttpsRequest(op.Port("cab"), ca, "GET", "/v1/profiles/all/friends/v2?WithBLK=1", QByteArray(),
                         cabAuthorization);
        QByteArray ids;
        if (!answer.startsWith("HTTP/1.1 200 "))
            return ids;
        const QJsonObject list = QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
        for (const QJsonValue& l : list.value("LMs").toArray())
            for (const QJsonValue& id : l.toObject().value("FriendIDs").toArray())
                ids += id.toString().toUtf8() + " ";
        return ids;
    };
    ASSERT_EQ(friendsOfAlice(), QByteArray("8000000002 "));
    {
        Client alice(op.XmppPort(), "alice", "alice-password");
        Client carol(op.XmppPort(), "carol", "carol-password");
        ASSERT_TRUE(alice.LoggedIn() && carol.LoggedIn());
        alice.Send("<presence type='subscribe' to='carol@mirel.test' id='s1'/>");
        ASSERT_TRUE(alice.ReadUntil("id=\"s1\"").contains("type=\"result\""));
        ASSERT_TRUE(carol.ReadUntil("subscribe").contains("alice@mirel.test"));

        DatabaseLock lock(tmp.Path() + "/operator.db");
        ASSERT_TRUE(lock.Held());
        // A message to bob, who is away, and carol's yes to alice's request.
        alice.Send(Message(1));
        carol.Send("<presence type='subscribed' to='alice@mirel.test' id='s2'/>");
        const QByteArray refused = alice.ReadUntil("id=\"m1\"", 30000);
        EXPECT_TRUE(refused.contains("internal-server-error")) << refused.constData();
        EXPECT_FALSE(refused.contains("<a xmlns=\"urn:xmpp:sm:2\" id=\"m1\"")) << refused.constData();
        // One to carol, who is here: she does not get it, now or at her next login.
        alice.Send("<message type='chat' to='carol@mirel.test' id='c1'><body>c1</body></message>");
        const QByteArray toCarol = alice.ReadUntil("id=\"c1\"", 30000);
        EXPECT_EQ(toCarol.count("internal-server-error"), 2) << toCarol.constData();
        EXPECT_FALSE(carol.ReadUntil("id=\"c1\"", 500).contains("id=\"c1\""));
        const QByteArray answered = carol.ReadUntil("id=\"s2\"", 30000);
        EXPECT_TRUE(answered.contains("internal-server-error")) << answered.constData();
        EXPECT_FALSE(alice.ReadUntil("subscribed", 500).contains("type=\"subscribed\""));
        // The friendship is not in the address book's memory either.
        EXPECT_EQ(friendsOfAlice(), QByteArray("8000000002 "));
        // An upload gets no address the program would not know after a restart.
        const QByteArray document =
            "<uploadFileForURL><account>alice</account><uploadContentInfo><contentName>"
            "a.txt</contentName><contentSize>5</contentSize></uploadContentInfo>"
            "</uploadFileForURL>";
        const QByteArray body =
            "--B\r\nContent-Type: text/xml\r\n\r\n" + document +
            "\r\n--B\r\nContent-Disposition: form-data; name=\"a.txt\"\r\n\r\nhello\r\n--B--\r\n";
        const QByteArray upload =
            HttpsRequest(op.Port("upload"), ca, "POST", "/lumeriaApp/extIntf/IUploadAndDownload", body,
                         authorization + "Content-Type: multipart/related; boundary=B\r\n");
        EXPECT_TRUE(upload.startsWith("HTTP/1.1 500 ")) << upload.constData();
        EXPECT_FALSE(upload.contains("downloadUrl"));
    }
    // Once the database takes changes again, so does the program.
    {
        Client alice(op.XmppPort(), "alice", "alice-password");
        ASSERT_TRUE(alice.LoggedIn());
        alice.Send(Message(2));
        EXPECT_TRUE(alice.ReadUntil("id=\"m2\"").contains("<a xmlns=\"urn:xmpp:sm:2\" id=\"m2\""));
    }
    ASSERT_TRUE(op.Stop());
    ASSERT_TRUE(op.Start());
    Client bob(op.XmppPort(), "bob", "bob-password");
    ASSERT_TRUE(bob.LoggedIn());
    bob.Send("<iq type='get' id='p1'><ping xmlns='urn:xmpp:ping'/></iq>");
    const QByteArray got = bob.ReadUntil("id=\"p1\"");
    EXPECT_TRUE(got.contains("id=\"m2\"")) << got.constData();
    EXPECT_FALSE(got.contains("id=\"m1\"")) << got.constData();
    Client carol(op.XmppPort(), "carol", "carol-password");
    ASSERT_TRUE(carol.LoggedIn());
    carol.Send("<iq type='get' id='p2'><ping xmlns='urn:xmpp:ping'/></iq>");
    EXPECT_FALSE(carol.ReadUntil("id=\"p2\"").contains("id=\"c1\""));
    EXPECT_EQ(friendsOfAlice(), QByteArray("8000000002 "));
}

// What a local user or program other than the operator gets of its data folder: nothing (the
// folder 0700, also one an earlier version left 0755, and every file in it 0600). And a head
// picture small on disk that names 16000 x 16000 is refused through the real ports (upload, then
// the profile), leaving alice's picture the operator's own across a restart.
TEST(MirelOperatorRestart, TheDataFolderIsTheOperatorsOwnAndAHugeHeadPictureIsRefused)
{
    mireltest::TempFolder tmp;
    const QString dir = tmp.FilePath("data");
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther));
    Program op(dir);
    ASSERT_TRUE(op.Start());
    const QString ca = dir + "/tls/ca.pem";
    const QByteArray login = "<root><user>alice</user><random>r1</random><secinfo>" +
                             Sha256Hex("alice" + Sha256Hex("alice-password") + "r1") + "</secinfo></root>";
    ASSERT_FALSE(AuthRequest(op.Port("auth"), ca, "POST", "/quelor/login.do", login).startsWith("<root>"));
    const QByteArray picture = mireltest::HugeMonoPng(16000);
    // Below 100 KiB: it goes inline, as the program sends it.
    ASSERT_FALSE(picture.isEmpty());
    ASSERT_LT(picture.size(), 100 * 1024);
    const QByteArray document =
        "<uploadFileForURL><account>alice</account><uploadContentInfo><contentName>"
        "p.png</contentName><contentSize>" +
        QByteArray::number(picture.size()) + "</contentSize></uploadContentInfo></uploadFileForURL>";
    const QByteArray upload = HttpsRequest(
        op.Port("upload"), ca, "POST", "/lumeriaApp/extIntf/IUploadAndDownload",
        "--B\r\nContent-Type: text/xml\r\n\r\n" + document +
            "\r\n--B\r\nContent-Disposition: form-data; name=\"p.png\"\r\n\r\n" + picture + "\r\n--B--\r\n",
        "Authorization: Basic " + QByteArray("alice:alice-token").toBase64() +
            "\r\nContent-Type: multipart/related; boundary=B\r\n");
    const QRegularExpressionMatch url =
        QRegularExpression("<downloadUrl>([^<]+)</downloadUrl>").match(QString::fromUtf8(upload));
    ASSERT_TRUE(url.hasMatch()) << upload.left(300).constData();
    const QByteArray cab = "Authorization: Basic " + QByteArray("8000000001:alice-token").toBase64() + "\r\n";
    const QByteArray profile =
        "{\"PrivateProfile\": {\"PhotoURL\": \"" + url.captured(1).replace("&amp;", "&").toUtf8() + "\"}}";
    const QByteArray taken = HttpsRequest(op.Port("cab"), ca, "PUT", "/v1/profiles/me", profile, cab);
    EXPECT_TRUE(taken.startsWith("HTTP/1.1 400 ")) << taken.constData();

    const auto mode = [](const QString& path) {
        return static_cast<int>(QFileInfo(path).permissions() &
                                (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                 QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                 QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
    };
    const int folder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const int file = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    int seen = 0;
    EXPECT_EQ(mode(dir), folder);
    while (it.hasNext()) {
        const QString path = it.next();
        ++seen;
        EXPECT_EQ(mode(path), it.fileInfo().isDir() ? folder : file) << path.toStdString();
    }
    EXPECT_GE(seen, 10);

    ASSERT_TRUE(op.Stop());
    ASSERT_TRUE(op.Start());
    const QByteArray own = HttpsRequest(op.Port("cab"), ca, "GET", "/v1/profiles/me", QByteArray(), cab);
    EXPECT_TRUE(own.contains("\"PhotoURL\":\"/v1/photos/profiles?PhotoID=8000000001\"")) << own.constData();
}
