// Two accounts of the local operator chat with each other, each in a client process of its own
// with the program's login road, managers and a real chat window (mirel_chat_client), under a
// private X server: text is typed into the input box and sent with the send button, is marked
// sent when the server answers, and shows in the other's window; the answer comes back the same
// way; a text that carries markup and script arrives as text and runs nothing; a file offered
// through one window and accepted in the other arrives byte for byte under one plain name in the
// receive folder. A video message recorded on alice's video page (the camera's recording an .mp4
// made by ffmpeg, its snapshot a picture) goes out with its upload overlay and arrives with its
// frame picture; bob's click downloads it byte for byte and hands it to the media manager; when
// bob loses the operator during a later download the overlay says he is offline, and getting the
// operator back changes nothing on it. Both windows are saved as pictures (into the folder
// MIREL_CHAT_SHOTS names, else into the test's temporary folder).
#include "tests/common/ClientProcess.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

#include <sys/types.h>
#include <csignal>

namespace {

// One client process (mirel_chat_client) and what it has printed.
class Client : public mireltest::ClientProcess
{
public:
    bool Start(const QString& root, const QString& auth, const QString& ca, const QString& account,
               const QString& peer)
    {
        return ClientProcess::Start(QStringLiteral("bin/mirel_chat_client"),
                                    {root, auth, ca, account, account + "-password", peer}, account,
                                    "CHAT_DEBUG");
    }
    void Stop() { ClientProcess::Stop(15000); }
};

// A short clip and a picture of the size, made by ffmpeg from its test pattern.
bool MakeClip(const QString& video, const QString& picture, const QString& pattern, int seconds)
{
    const QStringList common{"-nostdin", "-loglevel", "error", "-f", "lavfi"};
    const QStringList clip = common + QStringList{"-i",       pattern + "=size=320x240:rate=15",
                                                  "-t",       QString::number(seconds),
                                                  "-c:v",     "mpeg4",
                                                  "-pix_fmt", "yuv420p",
                                                  "-y",       video};
    const QStringList frame =
        common + QStringList{"-i", pattern + "=size=200x150", "-frames:v", "1", "-y", picture};
    for (const QStringList& arguments : {clip, frame})
        if (QProcess::execute(QStringLiteral("ffmpeg"), arguments) != 0)
            return false;
    return QFileInfo(video).size() > 0 && QFileInfo(picture).size() > 0;
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ChatEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(tmp.Path() + "/operator"));
        // The operator's demo accounts: alice and bob, friends of each other.
        ASSERT_TRUE(op.Start()) << op.Output().constData();
        ASSERT_TRUE(op.Printed(QStringList{"auth", "ca"})) << op.Output().constData();
        shots = qEnvironmentVariableIsSet("MIREL_CHAT_SHOTS") ? qEnvironmentVariable("MIREL_CHAT_SHOTS")
                                                              : tmp.Path() + "/shots";
        ASSERT_TRUE(QDir().mkpath(shots));
    }
    void TearDown() override
    {
        alice.Stop();
        bob.Stop();
        op.Stop();
    }
    void Open(Client& client, const QString& account, const QString& peer)
    {
        ASSERT_TRUE(
            client.Start(tmp.Path() + "/" + account, op.Printed("auth"), op.Printed("ca"), account, peer));
        ASSERT_EQ(client.Next("login ", 90000), QStringLiteral("login OK ")) << client.Seen().toStdString();
        ASSERT_EQ(client.Next("ready"), QStringLiteral("ready")) << client.Seen().toStdString();
    }
    // alice records the clip on her video page and sends it; bob receives it. The message id.
    QString SendVideo(const QString& clip, const QString& picture)
    {
        alice.Send("record " + clip + " " + picture);
        const QString recorded = alice.Next("recorded ", 30000);
        EXPECT_FALSE(recorded.isNull()) << alice.Seen().toStdString();
        const QString id = recorded.mid(QStringLiteral("recorded ").size());
        EXPECT_EQ(alice.Ask("sendvideo", "sending"), "sending " + id);
        // The overlay's simulated start, then the message manager's real progress, then sent.
        EXPECT_FALSE(alice.Next("overlay 1%", 30000).isNull()) << alice.Seen().toStdString();
        EXPECT_FALSE(alice.Next("realprogress", 60000).isNull()) << alice.Seen().toStdString();
        EXPECT_FALSE(alice.Next("status 2 bob " + id, 60000).isNull()) << alice.Seen().toStdString();
        EXPECT_FALSE(bob.Next("recv ", 60000).isNull()) << bob.Seen().toStdString();
        return id;
    }

    // Types the text into the sender's input box and clicks send; the receiver shows it.
    void Say(Client& from, Client& to, const QString& text)
    {
        from.Send("type " + text);
        ASSERT_FALSE(from.Next("typed").isNull()) << from.Seen().toStdString();
        from.Send("send");
        ASSERT_FALSE(from.Next("sent").isNull()) << from.Seen().toStdString();
        // The server's answer marks the stored message sent (status 2).
        EXPECT_FALSE(from.Next("status 2 ", 30000).isNull()) << from.Seen().toStdString();
        ASSERT_EQ(to.Next("recv "), "recv " + text) << to.Seen().toStdString();
        EXPECT_EQ(to.Ask("has " + text, "has"), QStringLiteral("has 1")) << to.Seen().toStdString();
        EXPECT_EQ(from.Ask("has " + text, "has"), QStringLiteral("has 1")) << from.Seen().toStdString();
    }

    mireltest::TempFolder tmp;
    mireltest::OperatorProgram op{tmp.Path() + "/operator"};
    QString shots;
    Client alice;
    Client bob;
};

}  // namespace

TEST_F(ChatEndToEndTest, TypedTextGoesBothWaysAndPeerMarkupStaysText)
{
    Open(alice, "alice", "bob");
    Open(bob, "bob", "alice");

    Say(alice, bob, QString::fromUtf8("Hello Bob, 晚上七点见？"));
    Say(bob, alice, QString::fromUtf8("好的 Alice, see you at seven"));

    // Markup and script from a peer arrive as the characters that were typed.
    const QString attack =
        QStringLiteral("<img src=x onerror=window.pwned=1><script>window.pwned=2</script><b>b</b>");
    Say(alice, bob, attack);
    EXPECT_EQ(bob.Ask("scripted", "scripted"), QStringLiteral("scripted 0")) << bob.Seen().toStdString();
    EXPECT_EQ(alice.Ask("scripted", "scripted"), QStringLiteral("scripted 0")) << alice.Seen().toStdString();

    for (Client* client : {&alice, &bob}) {
        const QString file = shots + (client == &alice ? "/chat-alice.png" : "/chat-bob.png");
        EXPECT_EQ(client->Ask("shot " + file, "shot"), QStringLiteral("shot OK"));
        EXPECT_GT(QFileInfo(file).size(), 10000) << file.toStdString();
    }
}

TEST_F(ChatEndToEndTest, AFileOfferedInOneWindowArrivesByteForByteInTheOther)
{
    Open(alice, "alice", "bob");
    Open(bob, "bob", "alice");

    // 300 KiB of every byte value, so nothing is lost or changed on the way.
    QByteArray bytes;
    for (int i = 0; i < 300 * 1024; ++i)
        bytes.append(static_cast<char>((i * 7 + i / 251) & 0xFF));
    const QString path = tmp.Path() + "/report 1.doc";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Files go only to a peer the friend manager shows online.
    EXPECT_TRUE(
        mireltest::WaitFor([&] { return alice.Ask("peerstatus", "peerstatus") == "peerstatus 7"; }, 30000))
        << alice.Seen().toStdString();
    EXPECT_EQ(alice.Ask("offer " + path, "offered"), QStringLiteral("offered 1"))
        << alice.Seen().toStdString();
    ASSERT_EQ(bob.Next("invite "), QStringLiteral("invite report 1.doc")) << bob.Seen().toStdString();
    const QString accepting = bob.Ask("accept", "accepting");
    ASSERT_TRUE(accepting.endsWith("/report 1.doc.tmp")) << accepting.toStdString();
    const QString receiving = accepting.mid(QStringLiteral("accepting ").size());
    ASSERT_FALSE(alice.Next("ftaccepted ").isNull()) << alice.Seen().toStdString();
    const QString bobClosed = bob.Next("ftclosed ", 120000);
    EXPECT_TRUE(bobClosed.endsWith(" 0")) << bob.Seen().toStdString();
    const QString aliceClosed = alice.Next("ftclosed ", 60000);
    EXPECT_TRUE(aliceClosed.endsWith(" 0")) << alice.Seen().toStdString();

    EXPECT_EQ(bob.Ask("files", "files"), QStringLiteral("files report 1.doc")) << bob.Seen().toStdString();
    QFile received(receiving.left(receiving.size() - 4));
    ASSERT_TRUE(received.open(QIODevice::ReadOnly)) << received.fileName().toStdString();
    EXPECT_TRUE(received.readAll() == bytes);
    EXPECT_EQ(bob.Ask(QString::fromUtf8("has 成功接收文件"), "has"), QStringLiteral("has 1"));
    // The sender's notice waits for its window's next show when that window is not the active one.

    const QString file = shots + "/chat-files-bob.png";
    EXPECT_EQ(bob.Ask("shot " + file, "shot"), QStringLiteral("shot OK"));
}

TEST_F(ChatEndToEndTest, AVideoMessageGoesOutArrivesAndIsDownloadedUntilTheOperatorIsLost)
{
    const QString clipA = tmp.Path() + "/a.mp4", frameA = tmp.Path() + "/a.jpg";
    const QString clipB = tmp.Path() + "/b.mp4", frameB = tmp.Path() + "/b.jpg";
    ASSERT_TRUE(MakeClip(clipA, frameA, "testsrc", 3));
    ASSERT_TRUE(MakeClip(clipB, frameB, "testsrc2", 2));
    Open(alice, "alice", "bob");
    Open(bob, "bob", "alice");

    const QString first = SendVideo(clipA, frameA);
    ASSERT_FALSE(first.isEmpty());
    // bob's view shows the video's own frame picture, not the camera background.
    const QString frames = bob.Ask("frames", "frames");
    EXPECT_TRUE(frames.contains("/Users/bob/Image/" + first + ".jpg")) << frames.toStdString();
    EXPECT_FALSE(frames.contains("Camera_Bg")) << frames.toStdString();
    // A click downloads it (the overlay's percentage from the registry) and hands it to the media
    // manager for the video area; the file is alice's, byte for byte.
    EXPECT_EQ(bob.Ask("clickvideo 1", "clicked"), QStringLiteral("clicked 1"));
    const QString play = bob.Next("play ", 60000);
    ASSERT_FALSE(play.isNull()) << bob.Seen().toStdString();
    const QString played = play.section(QLatin1Char(' '), 1, 1);
    EXPECT_TRUE(played.endsWith("/Users/bob/Video/" + first + ".mp4")) << play.toStdString();
    EXPECT_TRUE(Bytes(played) == Bytes(clipA)) << played.toStdString();
    EXPECT_TRUE(bob.Seen().contains(QStringLiteral("overlay 0%"))) << bob.Seen().toStdString();

    // The second video's download cannot end while the operator is frozen; then it is gone.
    const QString second = SendVideo(clipB, frameB);
    ASSERT_FALSE(second.isEmpty());
    ASSERT_GT(op.ProcessId(), 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(op.ProcessId()), SIGSTOP), 0);
    EXPECT_EQ(bob.Ask("clickvideo 2", "clicked"), QStringLiteral("clicked 2"));
    EXPECT_FALSE(bob.Next("overlay 0%", 30000).isNull()) << bob.Seen().toStdString();
    ::kill(static_cast<pid_t>(op.ProcessId()), SIGKILL);
    const QString offline = QString::fromUtf8("overlay 下载视频失败,您目前处于离线状态");
    EXPECT_FALSE(bob.Next(offline, 60000).isNull()) << bob.Seen().toStdString();
    EXPECT_TRUE(bob.Ask("videofile", "videofile").endsWith("/Users/bob/Video/" + second + ".mp4"));

    // The operator back on the same addresses: bob reconnects, and that alone shows nothing new.
    mireltest::OperatorProgram again{tmp.Path() + "/operator"};
    ASSERT_TRUE(again.Start()) << again.Output().constData();
    EXPECT_FALSE(bob.Next("net 1", 180000).isNull()) << bob.Seen().toStdString();
    EXPECT_TRUE(bob.Next("overlay ", 3000).isNull()) << bob.Seen().toStdString();
    EXPECT_EQ(bob.Ask("shot " + shots + "/chat-video-bob.png", "shot"), QStringLiteral("shot OK"));
    bob.Stop();
    alice.Stop();
    again.Stop();
}
