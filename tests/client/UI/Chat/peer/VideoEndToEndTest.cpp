// A video message between alice's and bob's chat windows, each in a client process of its own
// (mirel_chat_client) against the local operator, under a private X server. alice's video page
// records it (the camera's recording is an .mp4 made by ffmpeg, its snapshot a picture) and sends
// it with its upload overlay: the simulated steps while the operator holds the upload back, then
// the message manager's real progress, then sent. bob's view shows its frame picture; his click
// downloads it byte for byte (the overlay's percentage from the download registry) and hands it to
// the media manager. When bob loses the operator during a download the overlay says he is offline,
// and getting the operator back changes nothing on it.
#include "tests/client/UI/Chat/peer/ChatPeers.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtGui/QImage>

#include <sys/types.h>
#include <csignal>

namespace {

// A short clip and a picture of the size, made by ffmpeg from its test pattern.
bool MakeClip(const QString& video, const QString& picture, const QString& pattern, int seconds)
{
    // One filter and one encoder thread: the clip is the same on every machine.
    const QStringList common{"-nostdin", "-loglevel", "error", "-filter_threads", "1", "-f", "lavfi"};
    // Noise keeps the clip from shrinking: above 100 KiB it goes up in a request of its own, with
    // progress reports.
    const QStringList clip = common + QStringList{"-i",       pattern + "=size=320x240:rate=15",
                                                  "-t",       QString::number(seconds),
                                                  "-vf",      "noise=alls=60:allf=t",
                                                  "-c:v",     "mpeg4",
                                                  "-q:v",     "2",
                                                  "-pix_fmt", "yuv420p",
                                                  "-threads", "1",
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

class VideoEndToEndTest : public ChatEndToEndTest
{
protected:
    // Holds the operator back (or lets it go on).
    void Freeze(bool frozen)
    {
        ASSERT_GT(op.ProcessId(), 0);
        ASSERT_EQ(::kill(static_cast<pid_t>(op.ProcessId()), frozen ? SIGSTOP : SIGCONT), 0);
    }

    // alice records the clip on her video page and sends it; bob receives it. The message id.
    QString SendVideo(const QString& clip, const QString& picture)
    {
        alice.Send("record " + clip + " " + picture);
        const QString recorded = alice.Next("recorded ", 30000);
        EXPECT_FALSE(recorded.isNull()) << alice.Seen().toStdString();
        const QString id = recorded.mid(QStringLiteral("recorded ").size());
        // While the operator holds the upload back, the overlay climbs by its simulated steps.
        Freeze(true);
        EXPECT_EQ(alice.Ask("sendvideo", "sending"), "sending " + id);
        for (const char* step : {"overlay 1%", "overlay 2%", "overlay 3%"})
            EXPECT_FALSE(alice.Next(step, 30000).isNull()) << step << " " << alice.Seen().toStdString();
        Freeze(false);
        // Then it follows the message manager's real progress until the message is sent.
        EXPECT_FALSE(alice.Next("realprogress", 60000).isNull()) << alice.Seen().toStdString();
        EXPECT_FALSE(alice.Next("status 2 bob " + id, 60000).isNull()) << alice.Seen().toStdString();
        EXPECT_FALSE(bob.Next("recv ", 60000).isNull()) << bob.Seen().toStdString();
        return id;
    }
};

}  // namespace

TEST_F(VideoEndToEndTest, AVideoMessageRecordedByAliceIsDownloadedByBobByteForByte)
{
    const QString clip = tmp.Path() + "/a.mp4", frame = tmp.Path() + "/a.jpg";
    ASSERT_TRUE(MakeClip(clip, frame, "testsrc", 3));
    Open(alice, "alice", "bob");
    Open(bob, "bob", "alice");

    ASSERT_FALSE(SendVideo(clip, frame).isEmpty());
    // bob's view shows the video's own frame picture, not the camera background.
    const QString frames = bob.Ask("frames", "frames");
    EXPECT_TRUE(frames.contains("/Users/bob/Image/")) << frames.toStdString();
    EXPECT_FALSE(frames.contains("Camera_Bg")) << frames.toStdString();
    // A click downloads it, the overlay's percentage from the registry (the operator held back a
    // moment so that it shows), and hands it to the media manager for the video area; the file is
    // alice's, byte for byte.
    Freeze(true);
    EXPECT_EQ(bob.Ask("clickvideo 1", "clicked"), QStringLiteral("clicked 1"));
    EXPECT_FALSE(bob.Next("overlay 0%", 30000).isNull()) << bob.Seen().toStdString();
    Freeze(false);
    const QString play = bob.Next("play ", 60000);
    ASSERT_FALSE(play.isNull()) << bob.Seen().toStdString();
    const QString played = play.section(QLatin1Char(' '), 1, 1);
    EXPECT_TRUE(played.contains("/Users/bob/Video/")) << play.toStdString();
    EXPECT_TRUE(Bytes(played) == Bytes(clip)) << played.toStdString();
    EXPECT_EQ(bob.Ask("shot " + shots + "/chat-video-bob.png", "shot"), QStringLiteral("shot OK"));
}

TEST_F(VideoEndToEndTest, BobLosingTheOperatorDuringAVideoDownloadIsToldHeIsOffline)
{
    const QString clip = tmp.Path() + "/b.mp4", frame = tmp.Path() + "/b.jpg";
    ASSERT_TRUE(MakeClip(clip, frame, "testsrc2", 2));
    Open(alice, "alice", "bob");
    Open(bob, "bob", "alice");
    const QString id = SendVideo(clip, frame);
    ASSERT_FALSE(id.isEmpty());

    // The download cannot end while the operator is frozen; then the operator is gone.
    Freeze(true);
    EXPECT_EQ(bob.Ask("clickvideo 1", "clicked"), QStringLiteral("clicked 1"));
    EXPECT_FALSE(bob.Next("overlay 0%", 30000).isNull()) << bob.Seen().toStdString();
    ::kill(static_cast<pid_t>(op.ProcessId()), SIGKILL);
    const QString offline = QString::fromUtf8("overlay 下载视频失败,您目前处于离线状态");
    EXPECT_FALSE(bob.Next(offline, 60000).isNull()) << bob.Seen().toStdString();
    EXPECT_TRUE(bob.Ask("videofile", "videofile").contains("/Users/bob/Video/")) << bob.Seen().toStdString();

    // The operator back on the same addresses: bob reconnects, and that alone shows nothing new.
    mireltest::OperatorProgram again{tmp.Path() + "/operator"};
    ASSERT_TRUE(again.Start()) << again.Output().constData();
    EXPECT_FALSE(bob.Next("net 1", 90000).isNull()) << bob.Seen().toStdString();
    EXPECT_TRUE(bob.Next("overlay ", 3000).isNull()) << bob.Seen().toStdString();
    bob.Stop();
    alice.Stop();
    again.Stop();
}

// An H.264 clip plays in bob's video page through the media component: the play is accepted,
// progress reaches the page up to a last report of played = total, and the page's video area shows
// the clip's pictures (testsrc2's many colours, not the page's plain background).
// The clip is of a recorded message's kind: every picture well inside the demuxer's 100 KB
// sample limit.
TEST_F(VideoEndToEndTest, AnH264VideoMessagePlaysInBobsVideoPage)
{
    const QString clip = tmp.Path() + "/h.mp4", frame = tmp.Path() + "/h.jpg";
    // One filter and one encoder thread: the clip is the same on every machine.
    const QStringList common{"-nostdin", "-loglevel", "error", "-filter_threads", "1", "-f", "lavfi"};
    ASSERT_EQ(QProcess::execute(
                  QStringLiteral("ffmpeg"),
                  common + QStringList{"-i", "testsrc2=size=320x240:rate=15", "-t", "3", "-vf",
                                       "noise=alls=20:allf=t", "-c:v", "libx264", "-profile:v", "baseline",
                                       "-qp", "26", "-pix_fmt", "yuv420p", "-threads", "1", "-y", clip}),
              0);
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("ffmpeg"),
                          common + QStringList{"-i", "testsrc2=size=200x150", "-frames:v", "1", "-y", frame}),
        0);
    Open(alice, "alice", "bob");
    Open(bob, "bob", "alice");
    ASSERT_FALSE(SendVideo(clip, frame).isEmpty());
    EXPECT_EQ(bob.Ask("clickvideo 1", "clicked"), QStringLiteral("clicked 1"));
    const QString play = bob.Next("play ", 60000);
    ASSERT_FALSE(play.isNull()) << bob.Seen().toStdString();
    EXPECT_EQ(play.section(QLatin1Char(' '), 2, 2), QStringLiteral("0")) << play.toStdString();
    ASSERT_FALSE(bob.Next("playprogress ", 30000).isNull()) << bob.Seen().toStdString();
    const QString shot = tmp.Path() + "/area.png";
    EXPECT_EQ(bob.Ask("videoshot " + shot, "videoshot"), QStringLiteral("videoshot OK"));
    EXPECT_EQ(bob.Ask("shot " + shots + "/chat-video-playing-bob.png", "shot"), QStringLiteral("shot OK"));
    const QImage area(shot);
    QSet<QRgb> colours;
    for (int y = 0; y < area.height(); y += 2)
        for (int x = 0; x < area.width(); x += 2)
            colours.insert(area.pixel(x, y));
    EXPECT_GT(colours.size(), 200) << shot.toStdString();
    // The pictures move: a later look at the area differs (a still overlay would not).
    QThread::msleep(600);
    const QString later = tmp.Path() + "/area2.png";
    EXPECT_EQ(bob.Ask("videoshot " + later, "videoshot"), QStringLiteral("videoshot OK"));
    EXPECT_NE(QImage(later), area);
    // The last report says the whole clip was played.
    bool whole = false;
    for (QString line = bob.Next("playprogress ", 30000); !line.isNull() && !whole;
         line = bob.Next("playprogress ", 10000)) {
        const int played = line.section(QLatin1Char(' '), 1, 1).toInt();
        whole = played > 2500 && played == line.section(QLatin1Char(' '), 2, 2).toInt();
    }
    EXPECT_TRUE(whole) << bob.Seen().toStdString();
}
