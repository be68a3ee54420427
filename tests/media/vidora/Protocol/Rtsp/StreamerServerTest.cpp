// The RTSP client end to end against GStreamer's RTSP server (mirel-rtsp-peer) serving files that
// ffmpeg (and opencore's AMR-NB encoder) make at test time: DESCRIBE, SETUP of both streams and
// PLAY, RTP of both streams on the negotiated transport (interleaved, and over UDP after the
// fallback when the server offers UDP only), a seek that plays again from the asked position, and
// TEARDOWN with every socket of the session closed.
#include "tests/media/vidora/Decoder/TmxAmrMedia.h"
#include "tests/media/vidora/Protocol/Rtsp/StreamerTestSupport.h"
#include "tests/media/vidora/TmxTestMedia.h"
#include "tests/peers/rtsp/RtspServerPeer.h"

#include "media/vidora/Protocol/Rtsp/streamer_sdp.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <dirent.h>

using rtsptest::CountingSink;
using rtsptest::Seen;
using rtsptest::StepUntil;

namespace {

// Steps of 50 ms on the session's clock with 20 ms of real time between them: the server has
// real time to answer, and the session's time-outs still cover slow machines.
constexpr int kServerSteps = 3000;
constexpr int kServerSleepMs = 20;

int OpenDescriptors()
{
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir))
            ++count;
        ::closedir(dir);
    }
    return count;
}

class StreamerServerTest : public ::testing::TestWithParam<bool>
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir();
        s_clip = s_dir->filePath("clip.mp4");
        s_error = rtsptest::MakeClip(s_clip, 8);
        s_amr = s_dir->filePath("clip.amr");
        const std::vector<uint8_t> amr = tmxmedia::AmrFile(400);
        QFile file(s_amr);
        if (file.open(QIODevice::WriteOnly))
            file.write(reinterpret_cast<const char*>(amr.data()), static_cast<qint64>(amr.size()));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(s_clip)) << s_error;
        ASSERT_TRUE(peer.Start(s_clip, s_amr, GetParam())) << peer.Output().toStdString();
    }
    void TearDown() override
    {
        if (session)
            StreamerFree(session);
        peer.Stop();
    }

    void Open(const char* path)
    {
        StreamerOpenParams params{60000, 1000, 64, 0, 1, 1};
        int result = 1;
        session = StreamerOpen(peer.Url(path).toUtf8().constData(), &params, &result);
        ASSERT_NE(session, nullptr);
        const StreamerRtpSink s = sink.Sink();
        StreamerSetSink(session, &s);
    }

    // The session went back to idle after it started (it failed or ended).
    bool Ended() const { return session->ticks > 0 && session->state == kStreamerIdle; }

    static QTemporaryDir* s_dir;
    static QString s_clip;
    static QString s_amr;
    static std::string s_error;
    mirelpeers::RtspServerPeer peer;
    CountingSink sink;
    StreamerSession* session = nullptr;
};

QTemporaryDir* StreamerServerTest::s_dir = nullptr;
QString StreamerServerTest::s_clip;
QString StreamerServerTest::s_amr;
std::string StreamerServerTest::s_error;

TEST_P(StreamerServerTest, PlaysBothStreamsSeeksAndTearsDown)
{
    const int descriptors = OpenDescriptors();
    Open("/clip");
    std::vector<int> statuses;
    ASSERT_TRUE(StepUntil(
        session, [&] { return session->state == kStreamerPlaying || Ended(); }, kServerSteps, &statuses,
        kServerSleepMs));
    ASSERT_EQ(session->state, kStreamerPlaying) << (statuses.empty() ? 0 : statuses.back());
    EXPECT_TRUE(Seen(statuses, 1));
    EXPECT_EQ(session->transport, GetParam() ? 2 : 1);
    EXPECT_EQ(session->streams[kStreamerVideo].codecKind, kSdpH264);
    EXPECT_EQ(session->streams[kStreamerAudio].codecKind, kSdpAacGeneric);
    EXPECT_EQ(session->streams[kStreamerAudio].clockRate, 8000u);
    EXPECT_EQ(session->streams[kStreamerAudio].aacFlag, 514);
    EXPECT_GT(session->parameterSetsLength, 8);
    EXPECT_EQ(sink.starts[kStreamerVideo], 1);
    EXPECT_EQ(sink.starts[kStreamerAudio], 1);

    ASSERT_TRUE(StepUntil(
        session, [&] { return sink.packets[0] >= 20 && sink.packets[1] >= 5; }, kServerSteps, nullptr,
        kServerSleepMs));
    for (int stream : {0, 1}) {
        const std::vector<uint8_t>& first = sink.firstPackets[stream].front();
        EXPECT_EQ(first[0] >> 6, 2);
        EXPECT_EQ(first[1] & 0x7F, stream == 0 ? 96 : 97);
        // The first packets after PLAY carry the RTP-Info sequence number on.
        const int sequence = first[2] << 8 | first[3];
        EXPECT_GE(sequence, sink.startSequence[stream]);
        EXPECT_LE(sequence, sink.startSequence[stream] + 2);
    }

    // A seek plays again from the position: the server's Range answer starts there.
    ASSERT_EQ(StreamerSeek(session, 4000), 0);
    statuses.clear();
    ASSERT_TRUE(StepUntil(
        session, [&] { return Seen(statuses, 6) || Ended(); }, kServerSteps, &statuses, kServerSleepMs));
    ASSERT_TRUE(Seen(statuses, 6)) << "state " << session->state << " status "
                                   << (statuses.empty() ? 0 : statuses.back()) << " code "
                                   << session->message->headers.status;
    // The server starts at the key frame at or before the position (ffmpeg puts one every 1 s).
    EXPECT_GE(session->rangeStart, 3000u);
    EXPECT_LE(session->rangeStart, 4000u);
    EXPECT_EQ(sink.starts[kStreamerVideo], 2);
    const int video = sink.packets[0];
    ASSERT_TRUE(StepUntil(
        session, [&] { return sink.packets[0] >= video + 10; }, kServerSteps, nullptr, kServerSleepMs));

    EXPECT_EQ(StreamerClose(session, 60), 1);
    session = nullptr;
    EXPECT_TRUE(peer.WaitForLine("teardown", 1, 15000)) << peer.Output().toStdString();
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_P(StreamerServerTest, PlaysAnAmrFile)
{
    Open("/amr");
    ASSERT_TRUE(StepUntil(
        session, [&] { return sink.packets[kStreamerAudio] >= 10 || Ended(); }, kServerSteps, nullptr,
        kServerSleepMs));
    EXPECT_EQ(session->state, kStreamerPlaying);
    EXPECT_EQ(session->audioPresent, 1);
    EXPECT_EQ(session->videoPresent, 0);
    EXPECT_EQ(session->streams[kStreamerAudio].codecKind, kSdpAmr);
    EXPECT_GE(sink.packets[kStreamerAudio], 10);
}

INSTANTIATE_TEST_SUITE_P(Transport, StreamerServerTest, ::testing::Values(false, true));

}  // namespace
