// Snapshots and recordings of the video library over the scripted fake engine: the pictures the
// render callbacks get go into BMP files (with the 2 s hold of the window) and AVI files, the
// sound of the bound voice channel through its two audio hooks.
#include "platform/voxcore/FakeEngine.h"
#include "platform/x11/VideoSurface.h"
#include "tests/media/video/AviProbe.h"
#include "tests/media/video/VideoTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using videotest::LibraryCopy;

namespace {

constexpr int W = 176, H = 144;

using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point t)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// A picture (top row first, as the engine hands them) whose pixel (x, y) is (x + seed, y, seed).
std::vector<uint8_t> Picture(uint8_t seed)
{
    std::vector<uint8_t> p(static_cast<size_t>(W) * H * 3);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t* px = &p[(static_cast<size_t>(y) * W + x) * 3];
            px[0] = uint8_t(x + seed), px[1] = uint8_t(y), px[2] = seed;
        }
    return p;
}

// A channel over the fake engine drawing both sides into memory surfaces, started both ways.
class Channel
{
public:
    Channel() : lib("libvideo_fake.so", "[REGISTER]\nLogSwitch=1\n")
    {
        voxfake::reset();
        localWindow = x11video::createMemorySurface(W, H);
        remoteWindow = x11video::createMemorySurface(W, H);
    }
    ~Channel()
    {
        if (handle)
            lib.api.Close(handle);
        x11video::destroyMemorySurface(localWindow);
        x11video::destroyMemorySurface(remoteWindow);
    }
    bool open()
    {
        if (!lib.loaded || lib.init() != MMV_OK)
            return false;
        MMVOpenParams params;
        mmv_loopback_params(&params, 34, "H263", "QCIF=2", 0, 9);
        params.local.window = localWindow;
        params.local.rect = MMVRect{0, 0, W, H};
        params.remote.window = remoteWindow;
        params.remote.rect = MMVRect{0, 0, W, H};
        if (videotest::OpenOnFreePorts(lib.api, params, &handle) != MMV_OK)
            return false;
        engineId = voxfake::kFakeVideoChannelBase +
                   static_cast<int32_t>(voxfake::calls("TSVideo_CreateChannel").size());
        if (lib.api.Start(handle, 3) != MMV_OK)
            return false;
        std::vector<uint8_t> probe(static_cast<size_t>(W) * H * 3);
        return mireltest::WaitFor(
            [&] { return voxfake::captureRunning() && voxfake::callVideoRender(engineId, W, H, probe); },
            10000);
    }
    bool remote(uint8_t seed)
    {
        std::vector<uint8_t> p = Picture(seed);
        return voxfake::callVideoRender(engineId, W, H, p);
    }
    bool local(uint8_t seed)
    {
        std::vector<uint8_t> p = Picture(seed);
        return voxfake::callCaptureRender(W, H, p);
    }
    // The seed of the picture the window shows (its blue-green-red at the top left corner).
    int shown(x11video::WindowId window)
    {
        std::vector<uint8_t> bgr;
        if (!x11video::readWindow(window, 0, 0, W, H, bgr))
            return -1;
        return bgr[2];
    }
    std::string path(const char* name) const { return lib.folder + name; }

    LibraryCopy lib;
    x11video::WindowId localWindow = 0, remoteWindow = 0;
    MMVHandle handle = nullptr;
    int32_t engineId = 0;
};

int32_t Snap(Channel& c, const std::string& path, int32_t side, MMVRect crop = {})
{
    MMVSnapParams p{};
    p.path = path.c_str();
    p.side = side;
    p.crop = crop;
    return c.lib.api.Snap(c.handle, &p);
}

TEST(VideoSnapshot, RequestsAreCheckedBeforeAFileIsOpened)
{
    Channel c;
    ASSERT_TRUE(c.open());
    MMVSnapParams p{};
    EXPECT_EQ(c.lib.api.Snap(nullptr, &p), MMV_BAD_HANDLE);
    EXPECT_EQ(c.lib.api.Snap(c.handle, nullptr), MMV_BAD_PARAM);
    EXPECT_EQ(c.lib.api.Snap(c.handle, &p), MMV_BAD_PARAM);  // no path
    const std::string file = c.path("s.bmp");
    struct Case
    {
        int32_t side;
        MMVRect crop;
        int32_t result;
    } cases[] = {
        {3, {}, MMV_BAD_PARAM},
        {0, {}, MMV_BAD_PARAM},
        {2, {77, 0, 100, 10}, MMV_BAD_PARAM},  // x + width = frame width + 1
        {1, {0, 100, 10, 45}, MMV_BAD_PARAM},
        {2, {-1, 0, 2, 2}, MMV_BAD_PARAM},  // 0xFFFFFFFF + 2 wraps to 1
        {2, {0, INT32_MIN, 1, INT32_MIN}, MMV_BAD_PARAM},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Snap(c, file, k.side, k.crop), k.result) << k.side << " " << k.crop.x;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
    // A file that cannot be made: 1, and the next request may run.
    EXPECT_EQ(Snap(c, c.path("missing/s.bmp"), 2), MMV_FAILED);
    EXPECT_EQ(Snap(c, file, 2), MMV_OK);
    EXPECT_EQ(Snap(c, file, 1), MMV_FAILED);  // pending
}

TEST(VideoSnapshot, RemotePictureSavedAndHeldInTheWindowForTwoSeconds)
{
    Channel c;
    ASSERT_TRUE(c.open());
    const std::string file = c.path("remote.bmp");
    ASSERT_EQ(Snap(c, file, 2), MMV_OK);
    ASSERT_TRUE(c.local(9));  // the other side's pictures leave it pending
    EXPECT_EQ(videotest::ReadBytes(file).size(), 0u);
    ASSERT_TRUE(c.remote(40));
    const Clock::time_point saved = Clock::now();
    const std::vector<uint8_t> b = videotest::ReadBytes(file);
    ASSERT_EQ(b.size(), 76086u);
    // Rows bottom-up: file row r is picture row H - 1 - r.
    const std::vector<uint8_t> picture = Picture(40);
    for (int r = 0; r < H; ++r)
        ASSERT_EQ(std::memcmp(&b[54 + size_t(r) * W * 3], &picture[size_t(H - 1 - r) * W * 3], W * 3), 0)
            << r;
    EXPECT_EQ(Snap(c, file, 2), MMV_FAILED);  // held

    // Live pictures are replaced by the saved one for 2 s, then shown again.
    ASSERT_TRUE(c.remote(41));
    EXPECT_EQ(c.shown(c.remoteWindow), 40);
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            c.remote(42);
            return c.shown(c.remoteWindow) == 42;
        },
        10000));
    EXPECT_GE(MsSince(saved), 1950);
    // Idle again: a cropped local snapshot, 101 pixels wide, rows filled up to 304 bytes.
    const std::string cropped = c.path("local.bmp");
    ASSERT_EQ(Snap(c, cropped, 1, MMVRect{10, 20, 101, 50}), MMV_OK);
    ASSERT_TRUE(c.local(7));
    const std::vector<uint8_t> l = videotest::ReadBytes(cropped);
    ASSERT_EQ(l.size(), 54u + 15200u);
    // The first file row is the crop's bottom row: picture row 69, from column 10.
    EXPECT_EQ(l[54], uint8_t(10 + 7));
    EXPECT_EQ(l[55], 69);
    EXPECT_EQ(l[54 + 303], 0);
    EXPECT_EQ(c.shown(c.localWindow), 7);
}

// Calls the fake voice channel's hook `point` with `n` samples of value v.
bool Hook(int32_t voice, int32_t point, int n, int16_t v)
{
    std::vector<int16_t> s(static_cast<size_t>(n), v);
    return voxfake::callAudioHook(voice, point, s);
}

std::vector<voxfake::Call> HookCalls(const char* name)
{
    return voxfake::calls(name);
}

MMVRecordParams RecordRequest(const std::string& path, int32_t audio)
{
    MMVRecordParams r{};
    r.path = path.c_str();
    r.audio = audio;
    return r;
}

TEST(VideoRecord, RemotePicturesByTimeWithTheBoundVoiceChannelsMix)
{
    Channel c;
    ASSERT_TRUE(c.open());
    int32_t voice = 0;
    ASSERT_EQ(TSVoice_CreateChannel(&voice), TS_OK);
    EXPECT_EQ(c.lib.api.BindAudio(nullptr, &voice), MMV_BAD_HANDLE);
    EXPECT_EQ(c.lib.api.BindAudio(c.handle, nullptr), MMV_BAD_PARAM);
    ASSERT_EQ(c.lib.api.BindAudio(c.handle, &voice), MMV_OK);

    EXPECT_EQ(c.lib.api.Record(c.handle, nullptr), MMV_FAILED);  // nothing to stop
    MMVRecordParams none = RecordRequest("", 1);
    none.path = nullptr;
    EXPECT_EQ(c.lib.api.Record(c.handle, &none), MMV_FAILED);
    const std::string missing = c.path("missing/r.avi");
    MMVRecordParams bad = RecordRequest(missing, 1);
    EXPECT_EQ(c.lib.api.Record(c.handle, &bad), MMV_FAILED);
    EXPECT_TRUE(HookCalls("TSVoice_AudioDataHook_Register").empty());

    const std::string file = c.path("r.avi");
    const MMVRecordParams start = RecordRequest(file, 1);
    const Clock::time_point beforeStart = Clock::now();
    ASSERT_EQ(c.lib.api.Record(c.handle, &start), MMV_OK);
    EXPECT_EQ(c.lib.api.Record(c.handle, &start), MMV_FAILED);  // one recording a channel
    const auto registered = HookCalls("TSVoice_AudioDataHook_Register");
    ASSERT_EQ(registered.size(), 2u);
    EXPECT_EQ(registered[0].args[1], "6");
    EXPECT_EQ(registered[1].args[1], "7");

    // 30 turns of 20 ms sound: microphone 1000, decoded 5; then one delivery of 400 decoded samples.
    for (int turn = 0; turn < 30; ++turn) {
        ASSERT_TRUE(Hook(voice, 6, 160, 1000));
        ASSERT_TRUE(Hook(voice, 7, 160, 5));
    }
    ASSERT_TRUE(Hook(voice, 7, 400, 5));
    // Pictures for about a second.
    const Clock::time_point first = Clock::now();
    int pictures = 0;
    while (MsSince(first) < 1000) {
        ASSERT_TRUE(c.remote(uint8_t(pictures++)));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Positions count from the start, one each 67 ms, up to the last picture's.
    const long fewest = MsSince(first) / 67, most = MsSince(beforeStart) / 67 + 1;
    ASSERT_EQ(c.lib.api.Record(c.handle, nullptr), MMV_OK);
    const auto unregistered = HookCalls("TSVoice_AudioDataHook_Unregister");
    ASSERT_EQ(unregistered.size(), 2u);
    EXPECT_FALSE(Hook(voice, 7, 160, 5));
    EXPECT_NE(c.lib.logText().find("MMVRecord("), std::string::npos);
    EXPECT_NE(c.lib.logText().find(",5200,4800)"), std::string::npos) << c.lib.logText();

    std::string probe;
    const auto streams = videotest::ProbeAvi(file, &probe);
    ASSERT_EQ(streams.size(), 2u) << probe;
    EXPECT_EQ(streams[0].codec, "msvideo1");
    EXPECT_EQ(streams[0].width, W);
    EXPECT_EQ(streams[0].height, H);
    EXPECT_GE(streams[0].frames, fewest - 1);
    EXPECT_LE(streams[0].frames, most);
    EXPECT_EQ(streams[1].codec, "pcm_s16le");
    EXPECT_EQ(streams[1].sampleRate, 8000);
    EXPECT_EQ(streams[1].channels, 1);
    const auto sound = videotest::DecodeSound(file);
    ASSERT_EQ(sound.size(), 5200u);
    // The microphone joins once 3200 of its samples arrived (the 20th turn), until the ring ran
    // dry; the long delivery finds no microphone samples left.
    EXPECT_EQ(sound[0], 5);
    EXPECT_EQ(sound[19 * 160 - 1], 5);
    EXPECT_EQ(sound[19 * 160], 1005);
    EXPECT_EQ(sound[30 * 160 - 1], 1005);
    EXPECT_EQ(sound[30 * 160], 5);
    EXPECT_EQ(sound[5199], 5);
}

TEST(VideoRecord, StopWaitsForTheRemoteSideAlsoWhenEveryPictureFellOnPositionZero)
{
    Channel c;
    ASSERT_TRUE(c.open());
    const std::string file = c.path("zero.avi");
    const MMVRecordParams start = RecordRequest(file, 0);
    ASSERT_EQ(c.lib.api.Record(c.handle, &start), MMV_OK);
    ASSERT_TRUE(c.remote(1));
    EXPECT_NE(c.lib.logText().find(",0)!"), std::string::npos) << c.lib.logText();
    // No picture during the stop: it waits its 1000 ms for the remote side.
    const Clock::time_point t = Clock::now();
    ASSERT_EQ(c.lib.api.Record(c.handle, nullptr), MMV_OK);
    EXPECT_GE(MsSince(t), 950);

    // With pictures coming, the stop goes on once the remote side saw it, and no picture is
    // written into the closing file.
    ASSERT_EQ(c.lib.api.Record(c.handle, &start), MMV_OK);
    ASSERT_TRUE(c.remote(2));
    std::atomic<bool> stopped{false};
    std::atomic<long> took{0};
    std::thread stopper([&] {
        const Clock::time_point s = Clock::now();
        c.lib.api.Record(c.handle, nullptr);
        took = MsSince(s);
        stopped = true;
    });
    while (!stopped)
        c.remote(3);
    stopper.join();
    EXPECT_LT(took.load(), 900);
    const auto streams = videotest::ProbeAvi(file);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].codec, "msvideo1");
}

TEST(VideoRecord, ClosingTheChannelCompletesARecordingWithoutVoiceChannel)
{
    const std::string file = QDir::temp().filePath("mirel-close-%1.avi").arg(::getpid()).toStdString();
    {
        Channel c;
        ASSERT_TRUE(c.open());
        const MMVRecordParams start = RecordRequest(file, 1);
        ASSERT_EQ(c.lib.api.Record(c.handle, &start), MMV_OK);
        EXPECT_TRUE(HookCalls("TSVoice_AudioDataHook_Register").empty());
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(c.remote(uint8_t(i)));
            std::this_thread::sleep_for(std::chrono::milliseconds(70));
        }
        ASSERT_EQ(c.lib.api.Close(c.handle), MMV_OK);
        c.handle = nullptr;
    }
    const auto streams = videotest::ProbeAvi(file);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_GE(streams[0].frames, 4);
    EXPECT_EQ(streams[1].codec, "pcm_s16le");
    EXPECT_TRUE(videotest::DecodeSound(file).empty());  // an empty sound track
    QFile::remove(QString::fromStdString(file));
}

}  // namespace
