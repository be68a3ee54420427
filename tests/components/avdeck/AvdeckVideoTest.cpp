// The video side of avdeck without outside programs: the colour conversion and the row flip, the
// frame-rate cap, the capture loop and the shared cameras on the synthetic camera, the BMP
// snapshot, the camera preview drawn into a memory window, and the H.264 encoder's signals.
#include "components/avdeck/MediaProcess.h"
#include "components/avdeck/VideoCapture.h"
#include "components/avdeck/VideoEncoder.h"
#include "components/avdeck/VideoPreview.h"
#include "components/avdeck/WriteBmp.h"
#include "platform/capture/CaptureSource.h"
#include "platform/capture/VideoInput.h"
#include "tests/components/avdeck/AvdeckTestSupport.h"
#include "tests/platform/videowindow/OffscreenVideoWindow.h"

#include <gtest/gtest.h>

#include <x264.h>

#include <cstring>
#include <mutex>
#include <numeric>
#include <set>
#include <vector>

namespace {

using avdecktest::ReadBytes;
using avdecktest::TempDir;

using avdecktest::CameraPicture;

TEST(AvdeckVideo, ColourConversionAndPlaneOrder)
{
    // A 4 x 2 picture of two 2 x 2 blocks of one colour each: Y per pixel, then V, then U per block.
    const struct
    {
        uint8_t left[3], right[3];  // R, G, B
        uint8_t y[2], v[2], u[2];
    } cases[] = {
        {{255, 255, 255}, {0, 0, 0}, {255, 0}, {127, 127}, {127, 127}},    // white, black
        {{255, 0, 0}, {0, 0, 255}, {76, 29}, {254, 106}, {84, 253}},       // red, blue
        {{0, 255, 0}, {128, 128, 128}, {149, 128}, {21, 127}, {43, 127}},  // green, grey
    };
    for (const auto& c : cases) {
        uint8_t rgb[2][4][3];
        for (int row = 0; row < 2; ++row)
            for (int x = 0; x < 4; ++x)
                std::memcpy(rgb[row][x], x < 2 ? c.left : c.right, 3);
        uint8_t yv12[12];
        AVDECK::ConvertRgbToYv12(&rgb[0][0][0], 4, 2, yv12);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(yv12[i], c.y[(i % 4) / 2]) << i;
        EXPECT_EQ(yv12[8], c.v[0]);
        EXPECT_EQ(yv12[9], c.v[1]);
        EXPECT_EQ(yv12[10], c.u[0]);
        EXPECT_EQ(yv12[11], c.u[1]);
    }

    // Bottom-up BGR rows become top-down RGB rows.
    const uint8_t bgr[2][2][3] = {{{1, 2, 3}, {4, 5, 6}}, {{7, 8, 9}, {10, 11, 12}}};
    uint8_t flipped[12];
    AVDECK::FlipBgrToRgb(&bgr[0][0][0], 2, 2, flipped);
    const uint8_t expected[12] = {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4};
    EXPECT_EQ(0, std::memcmp(flipped, expected, 12));

    // The capture's direct way from the raw frame gives the same bytes as flipping first, also
    // for widths beyond one pass of columns.
    for (int width : {16, 320, 642}) {
        const int height = 24;
        std::vector<uint8_t> bgr(static_cast<size_t>(width) * height * 3), direct(bgr.size() / 2);
        capture::drawSyntheticFrame(77, width, height, bgr.data());
        AVDECK::ConvertRawToYv12(bgr.data(), width, height, direct.data());
        EXPECT_EQ(direct, CameraPicture(77, width, height)) << width;
    }
}

TEST(AvdeckVideo, FrameRateCap)
{
    // A camera at 30 frames a second (33 and 34 ms apart) capped to 15: the first five frames pass,
    // from the sixth on every other one is dropped and the others last about 66 ms.
    AVDECK::CFrameRateCap cap;
    cap.SetInterval(1000 / 15);
    std::vector<int> durations;
    std::vector<bool> passed;
    int64_t now = 1000;
    for (int i = 0; i < 30; ++i) {
        int duration = 0;
        const bool pass = cap.Admit(now, &duration);
        passed.push_back(pass);
        if (pass)
            durations.push_back(duration);
        now += i % 3 == 2 ? 34 : 33;
    }
    EXPECT_EQ(durations.front(), 1);  // the first frame lasts 1 ms
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(passed[i]) << i;
    EXPECT_EQ(std::count(passed.begin() + 5, passed.end(), true), 13);
    for (size_t i = 6; i < durations.size(); ++i)
        EXPECT_NEAR(durations[i], 66, 1) << i;

    // A cap at the camera's own rate drops nothing; a new run starts counting again, with the slack
    // of the last one.
    AVDECK::CFrameRateCap same;
    same.SetInterval(33);
    int dropped = 0;
    for (int i = 0; i < 40; ++i) {
        int duration = 0;
        dropped += same.Admit(i * 33, &duration) ? 0 : 1;
    }
    EXPECT_EQ(dropped, 0);
    same.Restart();
    int duration = 0;
    EXPECT_TRUE(same.Admit(5000, &duration));
    EXPECT_EQ(duration, 1);
}

TEST(AvdeckVideo, SnapshotFiles)
{
    TempDir dir;
    const struct
    {
        int width, height;
        int64_t bytes;
        int padding;
    } cases[] = {{320, 240, 230454, 0}, {174, 144, 54 + 75456, 2}, {2, 2, 54 + 16, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        std::vector<uint8_t> frame(static_cast<size_t>(c.width) * c.height * 3);
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<uint8_t>(i * 7 + 1);
        const std::string path = dir.File("snap.bmp");
        avdecktest::WriteBytes(path, std::vector<uint8_t>(300000, 0xAB));  // an older, longer file
        ASSERT_EQ(AVDECK::WriteBmp(frame.data(), c.width, c.height, path), 0);
        const std::vector<uint8_t> file = ReadBytes(path);
        ASSERT_EQ(static_cast<int64_t>(file.size()), c.bytes);
        EXPECT_EQ(AVDECK::BmpFileSize(c.width, c.height), c.bytes);
        auto le32 = [&](size_t at) {
            return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 |
                   uint32_t(file[at + 3]) << 24;
        };
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(le32(2), c.bytes);
        EXPECT_EQ(le32(6), 0u);
        EXPECT_EQ(le32(10), 54u);
        EXPECT_EQ(le32(14), 40u);
        EXPECT_EQ(le32(18), uint32_t(c.width));
        EXPECT_EQ(le32(22), uint32_t(c.height));
        EXPECT_EQ(le32(26), 1u | 24u << 16);  // planes, bits per pixel
        EXPECT_EQ(le32(30), 0u);
        EXPECT_EQ(le32(34), c.bytes - 54);
        for (size_t at = 38; at < 54; at += 4)
            EXPECT_EQ(le32(at), 0u);
        // The frame's rows in their own order, each padded with zero bytes.
        const size_t row = static_cast<size_t>(c.width) * 3;
        for (int y = 0; y < c.height; ++y) {
            const size_t at = 54 + y * (row + c.padding);
            ASSERT_EQ(0, std::memcmp(&file[at], &frame[y * row], row)) << y;
            for (int p = 0; p < c.padding; ++p)
                ASSERT_EQ(file[at + row + p], 0);
        }
    }
    const uint8_t pixel[12] = {};
    EXPECT_EQ(AVDECK::WriteBmp(pixel, 2, 2, dir.File("no/such/folder/snap.bmp")), AVDECK::kMediaFileOpen);
}

// The capture's signals, gathered on the capture thread.
struct FrameLog : sigslot::has_slots
{
    ~FrameLog() override { disconnect_all(); }
    void OnRaw(AVDECK::CMediaFrame* frame)
    {
        std::lock_guard<std::mutex> guard(lock);
        rawSizes.insert(frame->size);
        rawNumbers.push_back(FrameNumberOf(*frame));
    }
    void OnFrame(AVDECK::CMediaFrame* frame)
    {
        std::lock_guard<std::mutex> guard(lock);
        sizes.insert(frame->size);
        durations.push_back(frame->duration);
        widths.insert(frame->width);
    }
    static int FrameNumberOf(const AVDECK::CMediaFrame& frame)
    {
        // The green bytes of the top rows (the last rows of the bottom-up buffer).
        std::vector<uint8_t> luma(static_cast<size_t>(frame.width) * 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < frame.width; ++x)
                luma[y * frame.width + x] = frame.data[((frame.height - 1 - y) * frame.width + x) * 3 + 1];
        return capture::readTestPatternIndex(luma.data(), frame.width, 8, frame.width);
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return durations.size();
    }
    std::mutex lock;
    std::set<int> rawSizes, sizes, widths;
    std::vector<int> rawNumbers, durations;
};

class AvdeckCameraTest : public ::testing::Test
{
protected:
    void SetUp() override { setenv("MIREL_VIDEO_DEVICE", "synthetic:fps=30", 1); }
    void TearDown() override { unsetenv("MIREL_VIDEO_DEVICE"); }
};

TEST_F(AvdeckCameraTest, ThirtyFramesASecondCappedToFifteen)
{
    AVDECK::CVideoCapture* capture = AVDECK::CCameraManager::GetInstance(0, 320, 240);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->GetState(), AVDECK::CVideoCapture::kPrepared);
    capture->SetMaxFrameRate(15);
    FrameLog log;
    capture->SignalRawFrame.connect(&log, &FrameLog::OnRaw);
    capture->SignalFrame.connect(&log, &FrameLog::OnFrame);
    capture->Start();
    const auto start = std::chrono::steady_clock::now();
    while (log.Count() < 30 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    capture->Stop();
    EXPECT_EQ(capture->GetState(), AVDECK::CVideoCapture::kStopped);
    AVDECK::CCameraManager::Destory(0);

    std::lock_guard<std::mutex> guard(log.lock);
    ASSERT_GE(log.durations.size(), 30u);
    EXPECT_EQ(log.rawSizes, std::set<int>{320 * 240 * 3});
    EXPECT_EQ(log.sizes, std::set<int>{320 * 240 * 3 / 2});  // YV12 for the encoder
    EXPECT_EQ(log.widths, std::set<int>{320});
    EXPECT_EQ(log.durations.front(), 1);
    // From the seventh frame on about 66 ms each: every other camera frame is dropped.
    const double mean = std::accumulate(log.durations.begin() + 6, log.durations.end(), 0.0) /
                        double(log.durations.size() - 6);
    EXPECT_NEAR(mean, 66.7, 12.0);
    // Between delivered frames one camera frame is dropped on average.
    const int span = log.rawNumbers.back() - log.rawNumbers[5];
    EXPECT_NEAR(double(span) / double(log.rawNumbers.size() - 6), 2.0, 0.5);
}

TEST_F(AvdeckCameraTest, NoFrameAfterStopEvenRightAfterStart)
{
    AVDECK::CVideoCapture* capture = AVDECK::CCameraManager::GetInstance(0, 160, 120);
    ASSERT_NE(capture, nullptr);
    FrameLog log;
    capture->SignalFrame.connect(&log, &FrameLog::OnFrame);
    for (int round = 0; round < 3; ++round) {
        capture->Start();
        capture->Stop();
        const size_t stopped = log.Count();
        // A few of the camera's frame times: none may come now.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(log.Count(), stopped) << round;
    }
    AVDECK::CCameraManager::Destory(0);
}

TEST_F(AvdeckCameraTest, SharedCamerasKeepTheFirstSizeAndAreCounted)
{
    AVDECK::CVideoCapture* first = AVDECK::CCameraManager::GetInstance(0, 176, 144);
    ASSERT_NE(first, nullptr);
    AVDECK::CVideoCapture* second = AVDECK::CCameraManager::GetInstance(0, 640, 480);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->Width(), 176);
    EXPECT_EQ(second->Height(), 144);
    AVDECK::CCameraManager::Destory(0);
    AVDECK::CCameraManager::Destory(5);  // not open: ignored
    AVDECK::CVideoCapture* third = AVDECK::CCameraManager::GetInstance(0, 320, 240);
    EXPECT_EQ(third, first);  // one user was left
    AVDECK::CCameraManager::Destory(0);
    AVDECK::CCameraManager::Destory(0);
    AVDECK::CVideoCapture* fresh = AVDECK::CCameraManager::GetInstance(0, 320, 240);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Width(), 320);  // a new capture at the new size
    AVDECK::CCameraManager::Destory(0);

    // A camera that cannot be set up, and one beyond the cameras there are.
    setenv("MIREL_VIDEO_DEVICE", "synthetic:broken", 1);
    EXPECT_EQ(AVDECK::CCameraManager::GetInstance(0, 320, 240), nullptr);
    EXPECT_EQ(AVDECK::CCameraManager::GetCreateError(), AVDECK::kMediaCameraSetup);
    setenv("MIREL_VIDEO_DEVICE", "synthetic", 1);
    EXPECT_EQ(AVDECK::CCameraManager::GetInstance(1, 320, 240), nullptr);
    EXPECT_EQ(AVDECK::CCameraManager::GetInstance(0, 321, 240), nullptr);
    EXPECT_EQ(AVDECK::CCameraManager::GetCreateError(), AVDECK::kMediaCameraSetup);
}

TEST_F(AvdeckCameraTest, AFailingOrVanishingCameraSkipsFramesAndStops)
{
    for (const char* spec :
         {"synthetic:fps=60,fail=2", "synthetic:fps=60,short=3", "synthetic:fps=60,vanish=5"}) {
        SCOPED_TRACE(spec);
        setenv("MIREL_VIDEO_DEVICE", spec, 1);
        AVDECK::CVideoCapture* capture = AVDECK::CCameraManager::GetInstance(0, 160, 120);
        ASSERT_NE(capture, nullptr);
        capture->SetMaxFrameRate(30);
        FrameLog log;
        capture->SignalRawFrame.connect(&log, &FrameLog::OnRaw);
        capture->SignalFrame.connect(&log, &FrameLog::OnFrame);
        capture->Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the capture runs a while
        const auto stopping = std::chrono::steady_clock::now();
        capture->Stop();
        AVDECK::CCameraManager::Destory(0);
        EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::milliseconds(1500));
        std::lock_guard<std::mutex> guard(log.lock);
        EXPECT_GT(log.durations.size(), 0u);
        for (int n : log.rawNumbers)
            EXPECT_GE(n, 0);  // only whole frames
        if (std::string(spec).find("vanish") != std::string::npos) {
            EXPECT_LE(log.durations.size(), 5u);
        }
    }
}

// ---- preview -------------------------------------------------------------------------------------

struct PreviewLog : sigslot::has_slots
{
    ~PreviewLog() override { disconnect_all(); }
    void OnStatus(int status) { statuses.push_back(status); }
    void OnSnapshot(int result, const std::string& path) { snapshots.push_back({result, path}); }
    std::vector<int> statuses;
    std::vector<std::pair<int, std::string>> snapshots;
};

// Raw frames sent on a capture's SignalRawFrame from the test's thread, as the capture thread would.
class FrameFeeder
{
public:
    FrameFeeder(int width, int height) : m_bgr(static_cast<size_t>(width) * height * 3)
    {
        m_frame.width = width;
        m_frame.height = height;
        m_frame.size = static_cast<int>(m_bgr.size());
        m_frame.data = m_bgr.data();
    }
    void Send(AVDECK::CVideoCapture& capture, uint64_t index)
    {
        capture::drawSyntheticFrame(index, m_frame.width, m_frame.height, m_bgr.data());
        capture.SignalRawFrame(&m_frame);
    }
    const std::vector<uint8_t>& Bgr() const { return m_bgr; }
    AVDECK::CMediaFrame m_frame;

private:
    std::vector<uint8_t> m_bgr;
};

TEST(AvdeckPreview, StartCodes)
{
    AVDECK::CVideoCapture capture;
    videowindow::OffscreenWindow window(32, 32);
    AVDECK::CVideoPreview preview;
    EXPECT_EQ(preview.Start(nullptr, window.handle(), 320, 240), AVDECK::kMediaNoInput);
    EXPECT_EQ(preview.Start(&capture, 0, 320, 240), AVDECK::kMediaPreviewNoWindow);
    EXPECT_EQ(preview.Start(&capture, 0x7123, 320, 240), AVDECK::kMediaPreviewWindow);
    // A preview that did not start draws nothing.
    FrameFeeder feeder(32, 32);
    feeder.Send(capture, 1);
    EXPECT_EQ(window.Count(), 0);
}

TEST(AvdeckPreview, DrawsEachFrameAtItsOwnSizeAndReportsTheFirstOnce)
{
    AVDECK::CVideoCapture capture;
    videowindow::OffscreenWindow window(320, 240);
    AVDECK::CVideoPreview preview;
    PreviewLog log;
    preview.SignalStatus.connect(&log, &PreviewLog::OnStatus);
    // The preview was asked for 320 x 240; the shared camera gives 176 x 144.
    ASSERT_EQ(preview.Start(&capture, window.handle(), 320, 240), 0);
    EXPECT_EQ(preview.GetWidth(), 320);
    FrameFeeder feeder(176, 144);
    for (int i = 0; i < 5; ++i)
        feeder.Send(capture, i);
    EXPECT_EQ(log.statuses, std::vector<int>{AVDECK::CVideoPreview::kStatusFirstFrame});
    ASSERT_EQ(window.Count(), 5);
    int width = 0, height = 0;
    const std::vector<uint8_t> drawn = window.LastFrame(&width, &height);
    EXPECT_EQ(width, 176);
    EXPECT_EQ(height, 144);
    // Top-down rows of blue, green, red and a spare byte.
    const std::vector<uint8_t>& bgr = feeder.Bgr();
    for (int y = 0; y < 144; y += 13)
        for (int x = 0; x < 176; x += 7)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(drawn[(y * 176 + x) * 4 + c], bgr[((143 - y) * 176 + x) * 3 + c]) << x << "," << y;
    // A frame shorter than its size says is not drawn.
    feeder.m_frame.size -= 1;
    feeder.Send(capture, 6);
    EXPECT_EQ(window.Count(), 5);
    feeder.m_frame.size += 1;

    preview.Stop();
    feeder.Send(capture, 7);
    EXPECT_EQ(window.Count(), 5);
    EXPECT_EQ(log.statuses.size(), 1u);
}

TEST(AvdeckPreview, ArmedSnapshots)
{
    TempDir dir;
    AVDECK::CVideoCapture capture;
    videowindow::OffscreenWindow window(64, 48);
    AVDECK::CVideoPreview preview;
    PreviewLog log;
    preview.SignalSnapShoot.connect(&log, &PreviewLog::OnSnapshot);
    FrameFeeder feeder(64, 48);
    EXPECT_EQ(preview.SnapShoot(1, dir.File("a.jpg")), AVDECK::kMediaSnapshotType);
    EXPECT_EQ(preview.SnapShoot(1, dir.File("bmp")), AVDECK::kMediaSnapshotType);
    // Armed before the first frame: the first frame is taken, whatever the count.
    ASSERT_EQ(preview.SnapShoot(5, dir.File("first.BMP")), 0);
    ASSERT_EQ(preview.Start(&capture, window.handle(), 64, 48), 0);
    feeder.Send(capture, 0);
    ASSERT_EQ(log.snapshots.size(), 1u);
    EXPECT_EQ(log.snapshots[0], std::make_pair(0, dir.File("first.BMP")));
    std::vector<uint8_t> first = ReadBytes(dir.File("first.BMP"));
    ASSERT_EQ(first.size(), 54u + 64 * 48 * 3);
    EXPECT_TRUE(std::equal(feeder.Bgr().begin(), feeder.Bgr().end(), first.begin() + 54));

    for (int i = 1; i <= 100; ++i)
        feeder.Send(capture, i);
    // Count 1 after 101 frames: frame 102 (number 101); a second arming replaces the first.
    ASSERT_EQ(preview.SnapShoot(3, dir.File("replaced.bmp")), 0);
    ASSERT_EQ(preview.SnapShoot(1, dir.File("next.bmp")), 0);
    feeder.Send(capture, 101);
    feeder.Send(capture, 102);
    feeder.Send(capture, 103);
    ASSERT_EQ(log.snapshots.size(), 2u);
    EXPECT_EQ(log.snapshots[1], std::make_pair(0, dir.File("next.bmp")));
    std::vector<uint8_t> next = ReadBytes(dir.File("next.bmp"));
    std::vector<uint8_t> expected(64 * 48 * 3);
    capture::drawSyntheticFrame(101, 64, 48, expected.data());
    ASSERT_EQ(next.size(), 54u + expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), next.begin() + 54));
    EXPECT_TRUE(ReadBytes(dir.File("replaced.bmp")).empty());

    // A file that cannot be written is reported with the writer's code; drawing goes on.
    ASSERT_EQ(preview.SnapShoot(1, dir.File("missing/x.bmp")), 0);
    feeder.Send(capture, 104);
    ASSERT_EQ(log.snapshots.size(), 3u);
    EXPECT_EQ(log.snapshots[2].first, AVDECK::kMediaFileOpen);
    EXPECT_EQ(window.Count(), 105);
    preview.Stop();
}

// ---- encoder -------------------------------------------------------------------------------------

struct EncoderLog : sigslot::has_slots
{
    ~EncoderLog() override { disconnect_all(); }
    void OnParams(const x264_param_t* p)
    {
        width = p->i_width;
        height = p->i_height;
        timebase = {p->i_timebase_num, p->i_timebase_den};
        annexb = p->b_annexb;
        bframes = p->i_bframe;
    }
    void OnHeader(const x264_nal_t* nals)
    {
        for (int i = 0; i < 3; ++i)
            headerTypes.push_back(nals[i].i_type);
        // Each unit carries its 4-byte big-endian length in front.
        const uint8_t* sps = nals[0].p_payload;
        spsLength = (sps[0] << 24 | sps[1] << 16 | sps[2] << 8 | sps[3]) + 4;
        spsPayload = nals[0].i_payload;
    }
    void OnFrame(AVDECK::CMediaFrame* frame)
    {
        pts.push_back(frame->picture->i_pts);
        keys.push_back(frame->picture->b_keyframe != 0);
        durations.push_back(frame->duration);
        bytes += frame->encodedSize;
    }
    void OnClose(int64_t largest, int64_t second) { closes.push_back({largest, second}); }
    void Connect(AVDECK::CVideoEncoderH264& encoder)
    {
        encoder.SignalOpenParams.connect(this, &EncoderLog::OnParams);
        encoder.SignalFileHeader.connect(this, &EncoderLog::OnHeader);
        encoder.SignalMediaFrame.connect(this, &EncoderLog::OnFrame);
        encoder.SignalCloseDts.connect(this, &EncoderLog::OnClose);
    }
    int width = 0, height = 0, annexb = -1, bframes = -1;
    std::pair<uint32_t, uint32_t> timebase;
    std::vector<int> headerTypes;
    int spsLength = 0, spsPayload = 0;
    std::vector<int64_t> pts;
    std::vector<bool> keys;
    std::vector<int> durations;
    int64_t bytes = 0;
    std::vector<std::pair<int64_t, int64_t>> closes;
};

TEST(AvdeckEncoder, HeadersFramesAndCloseTimes)
{
    AVDECK::CVideoEncoderH264 encoder(176, 144, 31, 15);
    EncoderLog log;
    log.Connect(encoder);
    ASSERT_EQ(encoder.Open(), 0);
    EXPECT_EQ(log.width, 176);
    EXPECT_EQ(log.height, 144);
    EXPECT_EQ(log.timebase, std::make_pair(1u, 15u));
    EXPECT_EQ(log.annexb, 0);
    EXPECT_EQ(log.bframes, 0);
    EXPECT_EQ(log.headerTypes, (std::vector<int>{NAL_SPS, NAL_PPS, NAL_SEI}));
    EXPECT_EQ(log.spsLength, log.spsPayload);
    EXPECT_EQ(encoder.PtsIncrement(), 1);

    AVDECK::CMediaFrame frame;
    frame.width = 176;
    frame.height = 144;
    for (int i = 0; i < 20; ++i) {
        std::vector<uint8_t> picture = CameraPicture(i, 176, 144);
        // Frames a little longer and a little shorter than the picture are taken as far as they go.
        if (i == 3)
            picture.resize(picture.size() + 5000, 0x55);
        if (i == 4)
            picture.resize(picture.size() / 2);
        frame.data = picture.data();
        frame.size = static_cast<int>(picture.size());
        frame.duration = 66 + i;
        EXPECT_EQ(encoder.Encode(&frame), 0);
    }
    EXPECT_EQ(encoder.Close(), 0);
    ASSERT_EQ(log.pts.size(), 20u);  // what the library held back came out in Close
    EXPECT_TRUE(log.keys.front());
    std::vector<int64_t> sorted = log.pts;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(sorted[i], i + 1);  // 1, 2, 3 ... in a time base of 1/15 s
    EXPECT_EQ(log.closes, (std::vector<std::pair<int64_t, int64_t>>{{20, 19}}));
    // Frames flushed at the close carry the last frame's duration.
    EXPECT_EQ(log.durations.back(), 66 + 19);

    // Encode after Close changes nothing.
    std::vector<uint8_t> picture = CameraPicture(0, 176, 144);
    frame.data = picture.data();
    EXPECT_EQ(encoder.Encode(&frame), 0);
    EXPECT_EQ(log.pts.size(), 20u);
    EXPECT_EQ(encoder.Encode(nullptr), AVDECK::kMediaNoInput);
}

TEST(AvdeckEncoder, ClosedWithoutFrames)
{
    AVDECK::CVideoEncoderH264 encoder(320, 240, 31, 15);
    EncoderLog log;
    log.Connect(encoder);
    ASSERT_EQ(encoder.Open(), 0);
    EXPECT_EQ(encoder.Close(), 0);
    EXPECT_EQ(log.closes, (std::vector<std::pair<int64_t, int64_t>>{{0, 0}}));
    EXPECT_TRUE(log.pts.empty());
    // A size the library refuses.
    AVDECK::CVideoEncoderH264 odd(0, 0, 31, 15);
    EXPECT_EQ(odd.Open(), AVDECK::kMediaVideoOpen);
}

}  // namespace
