// rtsp://127.0.0.1:<port>/clip from GStreamer's RTSP server (mirel-rtsp-peer serving an
// ffmpeg-made H.264 + AAC MP4) plays through the player interface into a real window under a
// private X server, over interleaved transport and over UDP: every picture that reaches the
// window is one of ffmpeg's decode of the file as libswscale converts it, in order, up to the
// last, which the X window then shows; the AAC track is taken and dropped. Releasing the player
// leaves no thread behind.
//
// The engine's clock is the manual test clock, moved in step with real time so that the
// network's pace and the engine's timers agree.
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/Interface/Engine/TmxWindowRig.h"
#include "tests/media/vidora/Protocol/Rtsp/StreamerTestSupport.h"
#include "tests/peers/rtsp/RtspServerPeer.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using tmxengine::Rig;
using tmxwindow::ShowsTheReferenceInOrder;

namespace {

class RtspWindow : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        const QString clip = rig.folder.FilePath("clip.mp4");
        error = rtsptest::MakeClip(clip, 4);
        ASSERT_TRUE(error.empty()) << error;
        reference = tmxmedia::ConvertedFrames(clip, 320, 240, &error);
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_TRUE(peer.Start(clip, QString(), GetParam())) << peer.Output().toStdString();
        ASSERT_TRUE(window.Open(&rig.setup));
    }
    void TearDown() override
    {
        window.Close([&](const std::function<bool()>& done) { return RunInRealTime(done, 30000); }, 1);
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

    std::string error;
    tmxmedia::ReferenceFrames reference;
    mirelpeers::RtspServerPeer peer;
    Rig rig;
    tmxwindow::WindowRig window;
};

}  // namespace

TEST_P(RtspWindow, TheClipPlaysIntoTheWindowShowingFfmpegsPictures)
{
    ASSERT_EQ(reference.crcs.size(), 60u);
    ASSERT_TRUE(window.Start(peer.Url("/clip").toStdString()));
    ASSERT_TRUE(RunInRealTime(
        [&] {
            return window.codes.Has(kTmxUserComplete) || window.codes.Has(kTmxUserError) ||
                   window.codes.Has(kTmxUserOpenFailed);
        },
        mireltest::kLongestWaitMs))
        << "the play did not end; codes " << ::testing::PrintToString(window.codes.Codes());
    EXPECT_TRUE(window.codes.Has(kTmxUserComplete))
        << "codes " << ::testing::PrintToString(window.codes.Codes());
    TmxMediaInfo media{};
    ASSERT_EQ(TmxMediaPlayer_GetMediaInfo(window.player, &media), 0);
    EXPECT_EQ(media.videoCodec, static_cast<int32_t>(kTmxVideoH264));
    EXPECT_EQ(media.audioCodec, static_cast<int32_t>(kTmxAudioAac));
    // Pictures late on the network's pace may be skipped, a quarter at most.
    EXPECT_TRUE(ShowsTheReferenceInOrder(window.tee->Crcs(), reference.crcs, reference.crcs.size() / 4));
    window.ExpectTheWindowShows(reference.last, 320, 240);
}

INSTANTIATE_TEST_SUITE_P(Transport, RtspWindow, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Udp" : "Interleaved";
                         });
