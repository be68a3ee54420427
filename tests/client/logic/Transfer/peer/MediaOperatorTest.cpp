// Two accounts of the local operator, each in a client process of its own with the program's login
// road, message manager, upload and download services and chat file transfer manager: a picture
// message is uploaded to the operator's upload server, sent, downloaded by the other client and
// stored there; a file offered over the stream host's SOCKS5 bytestreams arrives byte-identical.
#include "tests/common/ClientProcess.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>

namespace {

// The accounts of one run. Their names carry the process id: an account's login lock and its user
// folder are machine-wide, and other runs of the client may be signed in meanwhile.
QByteArray Accounts(const QString& alice, const QString& bob)
{
    return QStringLiteral(R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "%1@mirel.test", "password": "%1-password", "token": "%1-token", "displayName": "A", "friends": []},
    {"jid": "%2@mirel.test", "password": "%2-password", "token": "%2-token", "displayName": "B", "friends": []}
  ]
}
)")
        .arg(alice, bob)
        .toUtf8();
}

QByteArray Sha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

bool MakeFile(const QString& path, int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator random(42);
    for (char& c : bytes)
        c = static_cast<char>(random.generate());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == size;
}

// One client process (mirel_media_client) and what it has printed.
class Client : public mireltest::ClientProcess
{
public:
    bool Start(const QString& root, const QString& auth, const QString& ca, const QString& account)
    {
        return ClientProcess::Start(QStringLiteral("bin/mirel_media_client"),
                                    {root, auth, ca, account, account + "-password"}, account, "MEDIA_DEBUG");
    }
};

class MediaOperatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(tmp.Path() + "/operator"));
        QFile accounts(tmp.Path() + "/operator/accounts.json");
        ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
        static int tests = 0;
        const QString run =
            QString::number(QCoreApplication::applicationPid()) + "x" + QString::number(++tests);
        aliceName = "mediaa" + run;
        bobName = "mediab" + run;
        accounts.write(Accounts(aliceName, bobName));
        accounts.close();
        ASSERT_TRUE(op.Start()) << op.Output().constData();
        ASSERT_TRUE(op.Printed(QStringList{"auth", "ca"})) << op.Output().constData();
        Login(alice, aliceName);
        Login(bob, bobName);
    }
    void TearDown() override
    {
        alice.Stop();
        bob.Stop();
        op.Stop();
    }

    void Login(Client& client, const QString& account)
    {
        ASSERT_TRUE(client.Start(tmp.Path() + "/" + account, op.Printed("auth"), op.Printed("ca"), account));
        const QString result = client.Next("login ");
        ASSERT_EQ(result, QStringLiteral("login OK ")) << client.Seen().toStdString();
    }

    mireltest::TempFolder tmp;
    QString aliceName, bobName;
    mireltest::OperatorProgram op{tmp.Path() + "/operator"};
    Client alice;
    Client bob;
};

}  // namespace

TEST_F(MediaOperatorTest, PictureIsUploadedSentDownloadedAndStoredByThePeer)
{
    // Larger than what travels inside the upload-address request: the bytes take the second step.
    const QString picture = tmp.Path() + "/holiday.jpg";
    ASSERT_TRUE(MakeFile(picture, 150 * 1024));
    alice.Send("picture " + bobName + " " + picture + " pic-1");
    EXPECT_EQ(alice.Next("upload pic-1"), QStringLiteral("upload pic-1 0")) << alice.Seen().toStdString();
    EXPECT_EQ(alice.Next("status pic-1"), QStringLiteral("status pic-1 2")) << alice.Seen().toStdString();

    // Bob's client shows the message from its document, fetches the picture and shows it again.
    const QStringList first = bob.Next("shown ").split(' ');
    ASSERT_EQ(first.size(), 5) << bob.Seen().toStdString();
    EXPECT_EQ(first[2], QStringLiteral("1"));  // new arrival
    const QString msgId = first[1];
    const QStringList second = bob.Next("shown " + msgId).split(' ');
    ASSERT_EQ(second.size(), 5) << bob.Seen().toStdString();
    EXPECT_EQ(second[2], QStringLiteral("0"));
    EXPECT_EQ(second[3], QStringLiteral("1")) << "the download failed";
    EXPECT_EQ(Sha256(second[4]), Sha256(picture));

    // Both stores hold the message: Bob's with the address, size and downloaded file.
    bob.Send("row " + aliceName + " " + msgId);
    const QStringList row = bob.Next("row ").split(' ');
    ASSERT_EQ(row.size(), 6) << bob.Seen().toStdString();
    // The operator's upload server speaks TLS, so the stored address is its https one.
    EXPECT_TRUE(row[3].startsWith("https://127.0.0.1:")) << row[3].toStdString();
    EXPECT_EQ(row[4], QString::number(150 * 1024));
    EXPECT_EQ(row[5], second[4]);
    alice.Send("row " + bobName + " pic-1");
    const QStringList own = alice.Next("row ").split(' ');
    ASSERT_EQ(own.size(), 6) << alice.Seen().toStdString();
    EXPECT_GE(own[2].toInt(), 2);  // sent, or delivered once Bob's receipt is in
    EXPECT_EQ(own[3], row[3]);
}

TEST_F(MediaOperatorTest, OfferedFileArrivesByteIdenticalOverSocksBytestreams)
{
    const QString source = tmp.Path() + "/report.bin";
    const QString target = tmp.Path() + "/received.bin.tmp";
    ASSERT_TRUE(MakeFile(source, 3 * 1024 * 1024 + 17));

    // File transfer is on once the client knows the stream host (1209 until then).
    QStringList offer;
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            alice.Send("offer " + bobName + " " + source);
            offer = alice.Next("offer ").split(' ');
            return offer.size() == 3 && offer[1] != QLatin1String("1209");
        },
        30000))
        << alice.Seen().toStdString();
    ASSERT_EQ(offer[1], QStringLiteral("0")) << alice.Seen().toStdString();
    const QString session = offer[2];

    const QStringList invite = bob.Next("invite ").split(' ');
    ASSERT_EQ(invite.size(), 4) << bob.Seen().toStdString();
    EXPECT_EQ(invite[2], QString::number(3 * 1024 * 1024 + 17));
    EXPECT_EQ(invite[3], QStringLiteral("report.bin"));
    bob.Send("accept " + invite[1] + " " + target);

    EXPECT_EQ(alice.Next("accepted "), "accepted " + session + " 0") << alice.Seen().toStdString();
    const QStringList aliceEnd = alice.Next("closed ").split(' ');
    const QStringList bobEnd = bob.Next("closed ").split(' ');
    ASSERT_GE(aliceEnd.size(), 3) << alice.Seen().toStdString();
    ASSERT_GE(bobEnd.size(), 3) << bob.Seen().toStdString();
    EXPECT_EQ(aliceEnd[1], session);
    EXPECT_EQ(aliceEnd[2], QStringLiteral("0"));
    EXPECT_EQ(bobEnd[1], invite[1]);
    EXPECT_EQ(bobEnd[2], QStringLiteral("0"));
    EXPECT_EQ(Sha256(target), Sha256(source));
}
