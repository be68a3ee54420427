// The MP4 container's video track, fed by x264 as the H.264 encoder feeds it: time scale = frame
// rate, one tick per sample, the last sample's duration from the close times, one SPS and one PPS in
// the decoder configuration, the SEI at the start of the first sample, and audio kept from the first
// video frame on.
#include "components/avdeck/MediaFileContainer.h"
#include "tests/components/avdeck/AvdeckTestSupport.h"

#include <gtest/gtest.h>

#include <x264.h>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

using avdecktest::Output;
using avdecktest::TempDir;

class Mp4VideoTest : public ::testing::Test
{
protected:
    // Encodes `frames` flat pictures into the container as the video recorder would, with an AAC-sized
    // audio sample before every frame when `withAudio`.
    void Record(AVDECK::CMediaFileContainerMP4& container, int frames, bool withAudio)
    {
        x264_param_t param;
        ASSERT_EQ(x264_param_default_preset(&param, "veryfast", "zerolatency"), 0);
        param.i_width = 176;
        param.i_height = 144;
        param.i_csp = X264_CSP_I420;
        param.i_fps_num = 15;
        param.i_fps_den = 1;
        param.i_timebase_num = 1;
        param.i_timebase_den = 15;
        param.b_annexb = 0;
        param.b_repeat_headers = 0;
        param.i_threads = 1;
        param.rc.i_rc_method = X264_RC_CQP;
        param.rc.i_qp_constant = 31;
        ASSERT_EQ(x264_param_apply_profile(&param, "baseline"), 0);
        x264_t* encoder = x264_encoder_open(&param);
        ASSERT_NE(encoder, nullptr);
        x264_param_t actual;
        x264_encoder_parameters(encoder, &actual);
        ASSERT_EQ(container.SetVideoOpenParams(&actual), 0);
        x264_nal_t* nals = nullptr;
        int count = 0;
        ASSERT_GT(x264_encoder_headers(encoder, &nals, &count), 0);
        ASSERT_EQ(count, 3);
        ASSERT_EQ(container.WriteVideoHeader(nals), 0);

        x264_picture_t picture, out;
        x264_picture_alloc(&picture, X264_CSP_I420, 176, 144);
        int64_t largest = 0, second = 0;
        const uint8_t audio[40] = {0x21};
        auto store = [&](int size, x264_nal_t* units) {
            if (size <= 0)
                return;
            EXPECT_EQ(container.WriteVideoFrame(units[0].p_payload, size, &out, 66), 0);
            second = largest;
            largest = out.i_pts;
        };
        for (int i = 0; i < frames; ++i) {
            std::memset(picture.img.plane[0], 16 + i * 8, 176 * 144);
            std::memset(picture.img.plane[1], 128, 88 * 72);
            std::memset(picture.img.plane[2], 128, 88 * 72);
            picture.i_pts = i;
            if (withAudio)
                container.WriteAudioSample(audio, sizeof audio);
            store(x264_encoder_encode(encoder, &nals, &count, &picture, &out), nals);
        }
        while (x264_encoder_delayed_frames(encoder) > 0)
            store(x264_encoder_encode(encoder, &nals, &count, nullptr, &out), nals);
        container.SetCloseDts(largest, second);
        x264_picture_clean(&picture);
        x264_encoder_close(encoder);
    }

    TempDir dir;
};

TEST_F(Mp4VideoTest, TrackTimingAndConfiguration)
{
    const std::string path = dir.File("clip.3gp");
    AVDECK::CMediaFileContainerMP4 container;
    container.SetTrackType(2);
    ASSERT_EQ(container.Open(path), 0);
    Record(container, 20, false);
    EXPECT_EQ(container.Close(), 0);
    EXPECT_EQ(container.GetDuration(), 20 * 66);

    const std::string quoted = " '" + path + "'";
    EXPECT_EQ(
        Output("ffprobe -v error -show_entries stream=codec_name,profile,width,height,time_base,nb_frames "
               "-of default=nw=1" +
               quoted),
        "codec_name=h264\nprofile=Constrained "
        "Baseline\nwidth=176\nheight=144\ntime_base=1/15\nnb_frames=20\n");
    // Every sample one tick, the last one too: 2 x 19 - 18 = 20 ticks in all.
    const std::string packets =
        Output("ffprobe -v error -show_entries packet=dts,duration -of csv=p=0" + quoted);
    std::string expected;
    for (int i = 0; i < 20; ++i)
        expected += std::to_string(i) + ",1\n";
    EXPECT_EQ(packets, expected);
    avdecktest::ExpectAvcConfigurationAndSei(path);
}

TEST_F(Mp4VideoTest, AudioBeforeTheFirstFrameIsDropped)
{
    const std::string path = dir.File("both.mp4");
    AVDECK::CMediaFileContainerMP4 container;
    container.SetTrackType(1);
    container.SetTrackType(2);
    ASSERT_EQ(container.Open(path), 0);
    Record(container, 10, true);
    EXPECT_EQ(container.Close(), 0);
    const std::string audio =
        Output("ffprobe -v error -select_streams a -show_entries packet=pts -of csv=p=0 '" + path + "'");
    // The first sample came before any video frame; the rest from time 0 on, 1024 apart (x264 holds
    // back no frame with zero latency).
    EXPECT_EQ(audio.substr(0, 10), "0\n1024\n204");
    EXPECT_EQ(std::count(audio.begin(), audio.end(), '\n'), 9);
}

}  // namespace
