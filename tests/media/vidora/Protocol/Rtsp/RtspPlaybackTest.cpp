// The engine plays rtsp:// URLs end to end: GStreamer's RTSP server (mirel-rtsp-peer) serves an
// ffmpeg-made H.264 + AAC MP4 and a 3GP with H.264 and AMR-NB sound; the player object interface
// opens rtsp://127.0.0.1:<port>/clip over interleaved transport and over UDP, and every picture
// the engine's video renderer is given must be one of ffmpeg's decoded frames, in order, up to
// the last one. The AAC track is depacketised and dropped (no AAC decoder runs yet). The AMR
// track's sound must equal opencore's decode of it.
//
// The engine's clock is the manual test clock, moved in step with real time so that the
// network's pace and the engine's timers agree.
#include "media/vidora/Interface/Engine/TmxEngineApi.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/Interface/Engine/TmxEngineRig.h"
#include "tests/media/vidora/Protocol/Rtsp/StreamerTestSupport.h"
#include "tests/peers/rtsp/RtspServerPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using tmxengine::Recorder;
using tmxengine::Rig;

namespace {

class RtspPlayback : public ::testing::TestWithParam<bool>
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new mireltest::TempFolder();
        s_clip = s_folder->FilePath("clip.mp4");
        s_error = rtsptest::MakeClip(s_clip, 4);
        if (s_error.empty())
            s_frames = tmxmedia::FrameMd5s(tmxmedia::Ffmpeg(
                {"-i", s_clip, "-map", "0:v", "-f", "framemd5", "-pix_fmt", "yuv420p", "-"}, &s_error));
        s_amr = s_folder->FilePath("tone.amr");
        tmxengine::MakeAmr(s_amr, 150, &s_amrPcm);  // 3 s
        s_amrClip = s_folder->FilePath("clip.3gp");
        if (s_error.empty())
            tmxengine::Make3gp(s_amrClip, s_amr, "libx264", 3, &s_error);
        if (s_error.empty())
            s_amrFrames = tmxmedia::FrameMd5s(tmxmedia::Ffmpeg(
                {"-i", s_amrClip, "-map", "0:v", "-f", "framemd5", "-pix_fmt", "yuv420p", "-"}, &s_error));
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_error.empty()) << s_error;
        ASSERT_TRUE(peer.Start(s_clip, s_amr, GetParam(), s_amrClip)) << peer.Output().toStdString();
        player = TmxMediaPlayerCreateWith(&Recorder::Take, &codes, &rig.setup);
        ASSERT_NE(player, nullptr);
        TmxConfig config = tmxengine::PlayConfig();
        ASSERT_EQ(TmxMediaPlayer_SetConfig(player, &config), 0);
        tmxengine::Md5VideoRenderer::Drawn().clear();
        TmxSetVideoRendererFactory(&tmxengine::Md5VideoRenderer::Make);
    }
    void TearDown() override
    {
        TmxSetVideoRendererFactory(nullptr);
        if (player) {
            if (TmxMediaPlayer_Stop(player) == 0)
                RunInRealTime([&] { return codes.Has(kTmxUserClosed); }, 30000);
            EXPECT_EQ(TmxMediaPlayer_Release(&player), 0);
        }
        peer.Stop();
    }

    // Moves the engine's clock 5 ms per 5 ms of real time until `done` or the time-out.
    bool RunInRealTime(const std::function<bool()>& done, int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (done())
                return true;
            rig.server->AdvanceMs(5);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    void Play(const char* path)
    {
        ASSERT_EQ(TmxMediaPlayer_SetUrl(player, peer.Url(path).toUtf8().constData()), 0);
        ASSERT_EQ(TmxMediaPlayer_SetBuffTime(player, 500), 0);
        ASSERT_EQ(TmxMediaPlayer_Start(player, -1), 0);
        ASSERT_TRUE(RunInRealTime(
            [&] {
                return codes.Has(kTmxUserComplete) || codes.Has(kTmxUserError) ||
                       codes.Has(kTmxUserOpenFailed);
            },
            mireltest::kLongestWaitMs))
            << "the play of " << path << " did not end; codes " << ::testing::PrintToString(codes.Codes());
    }

    // Every picture drawn is a reference frame, in order (late ones may be skipped), up to the
    // last.
    static void ExpectReferencePictures(const std::vector<std::string>& frames)
    {
        const std::vector<std::string>& drawn = tmxengine::Md5VideoRenderer::Drawn();
        ASSERT_GE(drawn.size(), frames.size() * 3 / 4);
        size_t at = 0;
        for (const std::string& md5 : drawn) {
            while (at < frames.size() && frames[at] != md5)
                ++at;
            ASSERT_LT(at, frames.size()) << "a picture that ffmpeg did not decode";
            ++at;
        }
        EXPECT_EQ(drawn.back(), frames.back());
    }

    static mireltest::TempFolder* s_folder;
    static QString s_clip;
    static QString s_amr;
    static QString s_amrClip;
    static QByteArray s_amrPcm;
    static std::vector<std::string> s_amrFrames;
    static std::vector<std::string> s_frames;
    static std::string s_error;
    mirelpeers::RtspServerPeer peer;
    Rig rig;
    Recorder codes;
    TmxMediaPlayer* player = nullptr;
};

mireltest::TempFolder* RtspPlayback::s_folder = nullptr;
QString RtspPlayback::s_clip;
QString RtspPlayback::s_amr;
QString RtspPlayback::s_amrClip;
QByteArray RtspPlayback::s_amrPcm;
std::vector<std::string> RtspPlayback::s_amrFrames;
std::vector<std::string> RtspPlayback::s_frames;
std::string RtspPlayback::s_error;

TEST_P(RtspPlayback, PicturesOfAnH264AndAacClipAreTheReferenceDecodes)
{
    ASSERT_EQ(s_frames.size(), 60u);
    Play("/clip");
    EXPECT_TRUE(codes.Has(kTmxUserComplete)) << "codes " << ::testing::PrintToString(codes.Codes());
    TmxMediaInfo media{};
    ASSERT_EQ(TmxMediaPlayer_GetMediaInfo(player, &media), 0);
    EXPECT_EQ(media.videoCodec, static_cast<int32_t>(kTmxVideoH264));
    EXPECT_EQ(media.width, 320);
    EXPECT_EQ(media.height, 240);

    ExpectReferencePictures(s_frames);
}

TEST_P(RtspPlayback, AClipWithAmrSoundPlaysItsPicturesAndSound)
{
    ASSERT_EQ(s_amrFrames.size(), 45u);
    Play("/amrclip");
    TmxMediaInfo media{};
    ASSERT_EQ(TmxMediaPlayer_GetMediaInfo(player, &media), 0);
    EXPECT_TRUE(codes.Has(kTmxUserComplete))
        << "codes " << ::testing::PrintToString(codes.Codes()) << " duration " << media.durationMs << " at "
        << TmxMediaPlayer_GetPlayTime(player);
    EXPECT_EQ(media.audioCodec, static_cast<int32_t>(kTmxAudioAmrNb));
    EXPECT_EQ(media.videoCodec, static_cast<int32_t>(kTmxVideoH264));
    ExpectReferencePictures(s_amrFrames);
    ASSERT_EQ(TmxMediaPlayer_Stop(player), 0);
    ASSERT_TRUE(RunInRealTime([&] { return codes.Has(kTmxUserClosed); }, 30000));
    const QByteArray played = rig.Played();
    ASSERT_GE(played.size(), s_amrPcm.size() * 3 / 4);
    EXPECT_TRUE(played == s_amrPcm.left(played.size()));
}

INSTANTIATE_TEST_SUITE_P(Transport, RtspPlayback, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Udp" : "Interleaved";
                         });

}  // namespace
