// Video recordings made as the session controller makes them, from the synthetic camera and the
// synthetic microphone, checked with ffprobe and ffmpeg: a preview running into a memory window is
// taken over by the recording, a snapshot is taken meanwhile, and the file holds baseline H.264 at
// one tick a frame beside 8 kHz AAC; every decoded frame matches the camera's picture. A camera
// shared at another size, and cameras that fail, record safely.
#include "components/avdeck/MediaProcess.h"
#include "components/avdeck/MediaRecorder.h"
#include "components/avdeck/VideoCapture.h"
#include "components/avdeck/VideoPreview.h"
#include "platform/capture/CaptureSource.h"
#include "platform/capture/VideoInput.h"
#include "tests/components/avdeck/AvdeckTestSupport.h"
#include "tests/platform/videowindow/OffscreenVideoWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using avdecktest::Output;
using avdecktest::ReadBytes;
using avdecktest::TempDir;

using avdecktest::CameraPicture;
using avdecktest::Reports;

double Psnr(const uint8_t* a, const uint8_t* b, size_t n)
{
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += double(a[i] - b[i]) * double(a[i] - b[i]);
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(n) / sum);
}

class AvdeckVideoRecordTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        setenv("MIREL_AUDIO_DEVICE", "sine:440:8000", 1);
        setenv("MIREL_VIDEO_DEVICE", "synthetic:fps=30", 1);
    }
    void TearDown() override
    {
        unsetenv("MIREL_AUDIO_DEVICE");
        unsetenv("MIREL_VIDEO_DEVICE");
    }

    // Checks the decoded frames of a recording of width x height against the camera's pictures;
    // the number of frames.
    int CheckDecodedFrames(const std::string& path, int width, int height)
    {
        const std::string raw = dir.File("decoded.yuv");
        Output("ffmpeg -v error -y -i '" + path +
               "' -map 0:v -fps_mode passthrough -f rawvideo -pix_fmt yuv420p '" + raw + "'");
        const std::vector<uint8_t> decoded = ReadBytes(raw);
        const size_t frameBytes = static_cast<size_t>(width) * height * 3 / 2;
        const size_t luma = static_cast<size_t>(width) * height;
        const size_t chroma = luma / 4;
        EXPECT_EQ(decoded.size() % frameBytes, 0u);
        int last = -1;
        double worst = 99.0;
        const int frames = static_cast<int>(decoded.size() / frameBytes);
        for (int f = 0; f < frames; ++f) {
            const uint8_t* picture = decoded.data() + f * frameBytes;
            const int number = capture::readTestPatternIndex(picture, width, height, width);
            EXPECT_GT(number, last) << "frame " << f;
            if (number < 0)
                continue;
            last = number;
            const std::vector<uint8_t> expected = CameraPicture(number, width, height);
            worst = std::min(worst, Psnr(picture, expected.data(), luma));
            // The decoder's U, V against the capture's V, U.
            worst = std::min(worst, Psnr(picture + luma, expected.data() + luma + chroma, chroma));
            worst = std::min(worst, Psnr(picture + luma + chroma, expected.data() + luma, chroma));
        }
        EXPECT_GT(worst, 35.0);
        RecordProperty("worst_psnr_db", std::to_string(worst));
        return frames;
    }

    TempDir dir;
    Reports reports;
};

TEST_P(AvdeckVideoRecordTest, FiveSecondsTakeOverThePreviewAndKeepASnapshot)
{
    const std::string path = dir.File(std::string("clip") + GetParam());
    const std::string snapshot = dir.File("snap.bmp");
    videowindow::OffscreenWindow window(320, 240);

    // The controller's preview: the camera, a preview in the window, the capture running.
    AVDECK::CVideoCapture* camera = AVDECK::CCameraManager::GetInstance(0, 320, 240);
    ASSERT_NE(camera, nullptr);
    auto* preview = new AVDECK::CVideoPreview;
    preview->SignalStatus.connect(&reports, &Reports::OnPreviewStatus);
    preview->SignalSnapShoot.connect(&reports, &Reports::OnSnapshot);
    ASSERT_EQ(preview->Start(camera, window.handle(), 320, 240), 0);
    camera->Start();
    ASSERT_TRUE(window.WaitForCount(1, 10000));

    // The recording takes the preview over.
    {
        AVDECK::CMediaRecorderImpl recorder;
        recorder.SignalRecordStatus.connect(&reports, &Reports::OnStatus);
        recorder.SignalRecordComplete.connect(&reports, &Reports::OnComplete);
        recorder.SetOutFilePath(path);
        recorder.SetQp(31);
        recorder.SetMaxFrameRate(15);
        recorder.SetAudioEncoder(AVDECK::kCodecAac);
        recorder.SetVideoEncoder(0);
        recorder.SetDeviceId(0);
        recorder.SetVideoPreview(preview);
        ASSERT_EQ(recorder.Prepare(), 0);
        ASSERT_EQ(recorder.SnapShoot(10, snapshot), 0);
        ASSERT_EQ(recorder.Start(), 0);
        // The length of the recording, not a wait for a result.
        std::this_thread::sleep_for(std::chrono::milliseconds(5000));
        EXPECT_EQ(recorder.Stop(), 0);
        EXPECT_EQ(recorder.Release(), 0);
    }
    AVDECK::CCameraManager::Destory(0);  // the controller's reference

    std::lock_guard<std::mutex> guard(reports.lock);
    EXPECT_EQ(reports.previewStatuses, std::vector<int>{4});
    EXPECT_EQ(std::count(reports.statuses.begin(), reports.statuses.end(), path + " 2 1 2"), 1);
    EXPECT_EQ(std::count(reports.statuses.begin(), reports.statuses.end(), path + " 1 0 2"), 1);
    ASSERT_EQ(reports.completes, std::vector<std::string>{path + " 2"});
    // The reported length is what was captured: a sanitizer build on a busy machine starts its
    // capture later and loses more of the five seconds.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    EXPECT_NEAR(reports.time, 5000, 1500);
#else
    EXPECT_NEAR(reports.time, 5000, 700);
#endif
    int width = 0, height = 0;
    window.LastFrame(&width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);

    // The snapshot is the camera's picture byte for byte.
    ASSERT_EQ(reports.snapshots, std::vector<std::string>{"0 " + snapshot});
    const std::vector<uint8_t> bmp = ReadBytes(snapshot);
    ASSERT_EQ(bmp.size(), 230454u);
    std::vector<uint8_t> topRows(320 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 320; ++x)
            topRows[y * 320 + x] = bmp[54 + ((239 - y) * 320 + x) * 3 + 1];
    const int number = capture::readTestPatternIndex(topRows.data(), 320, 8, 320);
    ASSERT_GE(number, 0);
    std::vector<uint8_t> picture(230400);
    capture::drawSyntheticFrame(number, 320, 240, picture.data());
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), bmp.begin() + 54));

    const std::string quoted = " '" + path + "'";
    EXPECT_EQ(Output("ffprobe -v error -show_entries format_tags=major_brand -of default=nw=1" + quoted),
              "TAG:major_brand=mp42\n");
    EXPECT_EQ(Output("ffprobe -v error -select_streams v -show_entries "
                     "stream=codec_name,profile,width,height,time_base -of default=nw=1" +
                     quoted),
              "codec_name=h264\nprofile=Constrained Baseline\nwidth=320\nheight=240\ntime_base=1/15\n");
    // Every sample one tick, the last one too.
    const std::string packets =
        Output("ffprobe -v error -select_streams v -show_entries packet=dts,duration -of csv=p=0" + quoted);
    int samples = 0;
    for (size_t at = 0; at < packets.size(); ++samples) {
        long dts = -1, duration = -1;
        ASSERT_EQ(sscanf(packets.c_str() + at, "%ld,%ld", &dts, &duration), 2) << packets;
        EXPECT_EQ(dts, samples);
        EXPECT_EQ(duration, 1);
        const size_t end = packets.find('\n', at);
        at = end == std::string::npos ? packets.size() : end + 1;
    }
    // At most 15 frames a second over about 5 s; a loaded machine encodes fewer.
    EXPECT_GE(samples, 30);
    EXPECT_LE(samples, 85);
    avdecktest::ExpectAvcConfigurationAndSei(path);
    // AAC-LC, 8 kHz mono, configuration 15 88.
    const std::string audio = Output(
        "ffprobe -v error -select_streams a -show_entries stream=codec_name,profile,sample_rate,channels "
        "-of default=nw=1" +
        quoted);
    EXPECT_EQ(audio, "codec_name=aac\nprofile=LC\nsample_rate=8000\nchannels=1\n");
    const std::string extradata = Output(
        "ffprobe -v error -select_streams a -show_entries stream=extradata -show_data -of default=nw=1" +
        quoted);
    EXPECT_NE(extradata.find("00000000: 1588"), std::string::npos) << extradata;

    EXPECT_EQ(CheckDecodedFrames(path, 320, 240), samples);
}

INSTANTIATE_TEST_SUITE_P(Containers, AvdeckVideoRecordTest, ::testing::Values(".mp4", ".3gp"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param + 1);
                         });

class AvdeckVideoCameraTest : public AvdeckVideoRecordTest
{
};

TEST_F(AvdeckVideoCameraTest, ACameraSharedAtAnotherSizeIsRecordedAtItsOwnSize)
{
    // A preview holds the camera at 176 x 144; the recording asks for 320 x 240 with a window of
    // its own.
    videowindow::OffscreenWindow held(320, 240), own(320, 240);
    AVDECK::CVideoCapture* camera = AVDECK::CCameraManager::GetInstance(0, 176, 144);
    ASSERT_NE(camera, nullptr);
    AVDECK::CVideoPreview preview;
    ASSERT_EQ(preview.Start(camera, held.handle(), 176, 144), 0);
    camera->Start();
    const std::string path = dir.File("shared.mp4");
    {
        AVDECK::CMediaRecorderImpl recorder;
        recorder.SignalRecordComplete.connect(&reports, &Reports::OnComplete);
        recorder.SetOutFilePath(path);
        recorder.SetVideoEncoder(0);
        recorder.SetVideoPreview(own.handle(), 320, 240);
        ASSERT_EQ(recorder.Prepare(), 0);
        ASSERT_EQ(recorder.Start(), 0);
        ASSERT_TRUE(own.WaitForCount(20, 20000));
        recorder.Stop();
        recorder.Release();
    }
    preview.Stop();
    AVDECK::CCameraManager::Destory(0);
    int width = 0, height = 0;
    own.LastFrame(&width, &height);
    EXPECT_EQ(width, 176);
    EXPECT_EQ(height, 144);
    const std::string stream =
        Output("ffprobe -v error -select_streams v -show_entries stream=width,height -of default=nw=1 '" +
               path + "'");
    EXPECT_EQ(stream, "width=176\nheight=144\n");
    EXPECT_GE(CheckDecodedFrames(path, 176, 144), 15);
}

TEST_F(AvdeckVideoCameraTest, CamerasThatFail)
{
    // A camera that cannot be set up fails the recording with the camera's code; one that vanishes
    // during the recording leaves a file with the frames it gave.
    setenv("MIREL_VIDEO_DEVICE", "synthetic:broken", 1);
    {
        Reports local;
        AVDECK::CMediaRecorderImpl recorder;
        recorder.SignalRecordComplete.connect(&local, &Reports::OnComplete);
        recorder.SetOutFilePath(dir.File("broken.mp4"));
        recorder.SetVideoEncoder(0);
        recorder.SetVideoPreview(0, 320, 240);
        EXPECT_EQ(recorder.Prepare(), AVDECK::kMediaCameraSetup);
        EXPECT_EQ(recorder.Stop(), 0);
        EXPECT_EQ(recorder.Release(), 0);
        EXPECT_TRUE(local.completes.empty());
    }
    // A window handle nobody knows fails the preview, and with it the recording.
    setenv("MIREL_VIDEO_DEVICE", "synthetic", 1);
    {
        AVDECK::CMediaRecorderImpl recorder;
        recorder.SetOutFilePath(dir.File("nowindow.mp4"));
        recorder.SetVideoEncoder(0);
        recorder.SetVideoPreview(0x7fff0001, 320, 240);
        EXPECT_EQ(recorder.Prepare(), AVDECK::kMediaPreviewWindow);
        recorder.Release();
    }
    setenv("MIREL_VIDEO_DEVICE", "synthetic:fps=30,vanish=12,short=5", 1);
    const std::string path = dir.File("vanished.mp4");
    {
        AVDECK::CMediaRecorderImpl recorder;
        recorder.SignalRecordComplete.connect(&reports, &Reports::OnComplete);
        recorder.SetOutFilePath(path);
        recorder.SetVideoEncoder(0);
        ASSERT_EQ(recorder.Prepare(), 0);
        ASSERT_EQ(recorder.Start(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        recorder.Stop();
        recorder.Release();
    }
    ASSERT_EQ(reports.completes.size(), 1u);
    const int frames = CheckDecodedFrames(path, 320, 240);
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, 12);
}

}  // namespace
