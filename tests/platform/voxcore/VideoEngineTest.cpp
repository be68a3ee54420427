// The video side of the engine end to end: two channels send the test pattern to each other
// through their send hooks, for each codec; the receiver's pictures are compared with what was
// sent; SRTP, key frames and the rule that no callback runs after its stop. Also the payload
// formats on their own.
#include "platform/capture/CaptureSource.h"
#include "platform/voxcore/EngineControl.h"
#include "platform/voxcore/VideoCodec.h"
#include "platform/voxcore/VideoPayload.h"
#include "platform/voxcore/voxcore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace {

constexpr int kWidth = 352, kHeight = 288;
#if defined(__SANITIZE_THREAD__)
// Under ThreadSanitizer coding runs several times slower than the pictures come: fewer of them.
constexpr double kShare = 0.4;
#else
constexpr double kShare = 1.0;
#endif
int Least(int count)
{
    return static_cast<int>(count * kShare);
}

struct Link
{
    int32_t to = 0;
};
int32_t forward(void* user, int32_t kind, const uint8_t* data, int32_t length, int32_t)
{
    return TSVoice_PushMediaPacket(static_cast<Link*>(user)->to, kind, data, length);
}

// What a render callback saw: the number of pictures, their size, and the PSNR of each picture
// whose number could be read against the pattern picture of that number.
struct Receiver
{
    std::mutex lock;
    int pictures = 0;
    int width = 0, height = 0;
    std::vector<double> psnr;
    std::vector<int32_t> numbers;
    std::atomic<bool> closed{false};
    std::atomic<int> late{0};
    voxcore::PictureScaler scaler;
};

double Psnr(const uint8_t* a, const uint8_t* b, size_t n)
{
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    const double mse = sum / double(n);
    return mse <= 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

void onPicture(void* user, const TS_VideoFrame* frame, int32_t, int32_t)
{
    auto* r = static_cast<Receiver*>(user);
    if (r->closed)
        ++r->late;
    std::lock_guard<std::mutex> l(r->lock);
    ++r->pictures;
    r->width = frame->width;
    r->height = frame->height;
    // The number blocks are grey: the green channel stands for luma.
    std::vector<uint8_t> green(static_cast<size_t>(frame->width) * frame->height);
    for (int y = 0; y < frame->height; ++y)
        for (int x = 0; x < frame->width; ++x)
            green[static_cast<size_t>(y) * frame->width + x] = frame->pixels[y * frame->stride + x * 3 + 1];
    const int32_t index =
        capture::readTestPatternIndex(green.data(), frame->width, frame->height, frame->width);
    r->numbers.push_back(index);
    if (index < 0)
        return;
    std::vector<uint8_t> sent(static_cast<size_t>(frame->width) * frame->height * 3 / 2), bgr;
    capture::drawTestPattern(static_cast<uint64_t>(index), frame->width, frame->height, sent.data());
    r->scaler.toBgr(sent.data(), frame->width, frame->height, frame->width, frame->height, bgr);
    r->psnr.push_back(Psnr(bgr.data(), frame->pixels, bgr.size()));
}

void WaitMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Waits until `done` holds, at most `seconds`: how soon pictures come depends on the machine's
// load (and on ThreadSanitizer), so counts are waited for, not assumed after a fixed time.
template <typename Done>
bool WaitFor(Done done, double seconds = 30)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        WaitMs(20);
    }
    return true;
}
[[maybe_unused]] int PicturesOf(Receiver& r)
{
    std::lock_guard<std::mutex> l(r.lock);
    return r.pictures;
}

class VideoEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(TSVideo_SetCaptureDevice(capture::kTestPatternName), TS_OK);
        ASSERT_EQ(TSVideo_SetCaptureFrameSize(kWidth, kHeight), TS_OK);
        ASSERT_EQ(TSVideo_SetCaptureFrameRate(15.0f), TS_OK);
    }
    void TearDown() override
    {
        TSVideo_SetCaptureState(0);
        for (int32_t ch : m_channels)
            TSVideo_DeleteChannel(ch);
    }
    // A channel sending `codec` to `link` (or receiving only) and rendering into `receiver`.
    int32_t Channel(const char* codec, int pt, Link* link, Receiver* receiver, bool sending = true,
                    int32_t security = TS_VIDEO_SECURITY_NONE)
    {
        int32_t ch = 0;
        EXPECT_EQ(TSVideo_CreateChannel(&ch), TS_OK);
        m_channels.push_back(ch);
        TS_VideoEncoderParams enc{codec, pt, 512000, 15.0f, 0, kWidth, kHeight, 0, 255};
        EXPECT_EQ(TSVideo_SetEncoderParams(ch, &enc), TS_OK);
        EXPECT_EQ(TSVideo_SetDecoderPayload(ch, codec, pt), TS_OK);
        if (receiver) {
            TS_VideoRenderParams render{1, receiver, onPicture, 0, kWidth, kHeight, 0, 0};
            EXPECT_EQ(TSVideo_SetRenderParams(ch, 0, &render), TS_OK);
        }
        TS_VideoStartParams start{0, forward, link, 1, static_cast<uint8_t>(sending ? 0 : 1), security};
        EXPECT_EQ(TSVideo_StartChannel(ch, &start), TS_OK);
        return ch;
    }
    std::vector<int32_t> m_channels;
};

// The suite voxcore_camera_tests (label camera) builds this file with MIREL_CAMERA_SUITE and runs
// only the camera case; voxcore_video_tests runs the rest.
#if !defined(MIREL_CAMERA_SUITE)
TEST_F(VideoEngine, EachCodecCarriesThePatternAtTheSetSizeAndRate)
{
    struct Case
    {
        const char* codec;
        int pt;
    };
    for (const Case c : {Case{"SPIRIT H.263", 34}, Case{"SPIRIT H.264", 98}, Case{"SPIRIT MPEG-4", 99}}) {
        SCOPED_TRACE(c.codec);
        Receiver atA, atB;
        Link toB, toA;
        const int32_t a = Channel(c.codec, c.pt, &toB, &atA);
        const int32_t b = Channel(c.codec, c.pt, &toA, &atB);
        toB.to = b;
        toA.to = a;
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(TSVideo_SetCaptureState(1), TS_OK);
        // 15 pictures a second: two seconds' worth, less the start, on a machine that keeps up.
        const auto enough = [](Receiver& r) {
            std::lock_guard<std::mutex> l(r.lock);
            return r.pictures >= Least(24) && static_cast<int>(r.psnr.size()) >= Least(20);
        };
        EXPECT_TRUE(WaitFor([&] { return enough(atA) && enough(atB); }));
        WaitMs(std::max(0, 2000 - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                       std::chrono::steady_clock::now() - started)
                                                       .count())));
        ASSERT_EQ(TSVideo_SetCaptureState(0), TS_OK);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        WaitMs(100);
        for (Receiver* r : {&atA, &atB}) {
            std::lock_guard<std::mutex> l(r->lock);
            EXPECT_GE(r->pictures, Least(24));
            // Never more than the set rate gives.
            EXPECT_LE(r->pictures, static_cast<int>(15 * seconds) + 2);
            EXPECT_EQ(r->width, kWidth);
            EXPECT_EQ(r->height, kHeight);
            ASSERT_GE(static_cast<int>(r->psnr.size()), Least(20));
            double sum = 0, worst = 99;
            for (double p : r->psnr) {
                sum += p;
                worst = std::min(worst, p);
            }
            EXPECT_GE(sum / r->psnr.size(), 30.0);
            EXPECT_GE(worst, 27.0);
        }
        voxcore::VideoCounters counters;
        ASSERT_TRUE(voxcore::videoChannelCounters(b, counters));
        EXPECT_EQ(counters.picturesBroken, 0u);
        EXPECT_EQ(counters.dropped, 0u);
        EXPECT_GE(counters.keyPicturesSent, 1u);
        TSVideo_DeleteChannel(a);
        TSVideo_DeleteChannel(b);
        m_channels.clear();
    }
}

TEST_F(VideoEngine, SrtpStreamDecodesOnlyWithTheRightKey)
{
    TS_SRTPParams key{16, 16, 0, 0, 80, {}}, wrong{16, 16, 0, 0, 80, {}};
    for (int i = 0; i < 30; ++i) {
        key.key[i] = static_cast<uint8_t>(i * 7 + 1);
        wrong.key[i] = static_cast<uint8_t>(i * 7 + 2);
    }
    Receiver right, bad, plain;
    Link toRight, toBad, toPlain;
    // The sender's packets go to three receivers through one hook each: a sender per receiver,
    // all protected with the same key.
    const int32_t rightIn = Channel("SPIRIT H.264", 98, &toRight, &right, false, TS_VIDEO_SECURITY_SRTP);
    const int32_t badIn = Channel("SPIRIT H.264", 98, &toBad, &bad, false, TS_VIDEO_SECURITY_SRTP);
    const int32_t plainIn = Channel("SPIRIT H.264", 98, &toPlain, &plain, false);
    ASSERT_EQ(TSVideo_SetSRTPParams(rightIn, nullptr, &key), TS_OK);
    ASSERT_EQ(TSVideo_SetSRTPParams(badIn, nullptr, &wrong), TS_OK);
    Link l1{rightIn}, l2{badIn}, l3{plainIn};
    for (Link* l : {&l1, &l2, &l3}) {
        const int32_t out = Channel("SPIRIT H.264", 98, l, nullptr, true, TS_VIDEO_SECURITY_SRTP);
        ASSERT_EQ(TSVideo_SetSRTPParams(out, &key, nullptr), TS_OK);
    }
    ASSERT_EQ(TSVideo_SetCaptureState(1), TS_OK);
    WaitMs(1500);
    EXPECT_TRUE(WaitFor([&] {
        voxcore::VideoCounters c;
        return PicturesOf(right) >= Least(15) && voxcore::videoChannelCounters(badIn, c) &&
               static_cast<int>(c.srtpRejected) > Least(20);
    }));
    ASSERT_EQ(TSVideo_SetCaptureState(0), TS_OK);
    WaitMs(100);
    voxcore::VideoCounters rc, bc, pc;
    ASSERT_TRUE(voxcore::videoChannelCounters(rightIn, rc));
    ASSERT_TRUE(voxcore::videoChannelCounters(badIn, bc));
    ASSERT_TRUE(voxcore::videoChannelCounters(plainIn, pc));
    EXPECT_GE(right.pictures, Least(15));
    EXPECT_EQ(rc.srtpRejected, 0u);
    EXPECT_EQ(bad.pictures, 0);
    EXPECT_GT(static_cast<int>(bc.srtpRejected), Least(20));
    EXPECT_EQ(bc.rtpReceived, 0u);
    // A receiver that takes plain RTP cannot decode the protected stream either.
    EXPECT_EQ(plain.pictures, 0);
    EXPECT_EQ(pc.picturesDecoded, 0u);
}

TEST_F(VideoEngine, KeyFrameOnRequestAndNoCallbackAfterStop)
{
    Receiver atB;
    Link toB, none;
    const int32_t a = Channel("SPIRIT MPEG-4", 99, &toB, nullptr);
    const int32_t b = Channel("SPIRIT MPEG-4", 99, &none, &atB, false);
    toB.to = b;
    ASSERT_EQ(TSVideo_SetCaptureState(1), TS_OK);
    EXPECT_EQ(TSVideo_SetCaptureState(1), TS_VIDEO_NO_CHANGE);
    voxcore::VideoCounters before, after;
    EXPECT_TRUE(WaitFor([&] {
        return voxcore::videoChannelCounters(a, before) && before.picturesSent >= 5 && PicturesOf(atB) > 5;
    }));
    EXPECT_EQ(before.keyPicturesSent, 1u);  // the first picture only
    ASSERT_EQ(TSVideo_SendKeyFrame(a), TS_OK);
    EXPECT_TRUE(WaitFor([&] {
        return voxcore::videoChannelCounters(a, after) && after.picturesSent > before.picturesSent + 2;
    }));
    EXPECT_EQ(after.keyPicturesSent, 2u);

    // Stopped while pictures arrive: no call from the moment the stop has returned.
    ASSERT_EQ(TSVideo_StopChannel(b), TS_OK);
    atB.closed = true;
    WaitMs(300);
    EXPECT_EQ(atB.late, 0);
    EXPECT_GT(atB.pictures, 5);
    EXPECT_EQ(TSVideo_StopChannel(b), TS_ERR_STATE);
}

std::atomic<int> g_hookCalls{0};
std::atomic<bool> g_hookClosed{false};
std::atomic<int> g_hookLate{0};
void blackenCorner(TS_VideoHookData* d)
{
    if (g_hookClosed)
        ++g_hookLate;
    ++g_hookCalls;
    EXPECT_EQ(d->length, d->width * d->height * 3 / 2);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8 * 16; ++x)
            d->i420[y * d->width + x] = 235;  // every number bit set
}

TEST_F(VideoEngine, CapturedFrameHookChangesWhatIsSentUntilUnregistered)
{
    Receiver atB;
    Link toB, none;
    const int32_t a = Channel("SPIRIT H.263", 34, &toB, nullptr);
    const int32_t b = Channel("SPIRIT H.263", 34, &none, &atB, false);
    toB.to = b;
    ASSERT_EQ(TSVideo_VideoDataHook_Register(a, TS_VIDEO_HOOK_CAPTURED, blackenCorner, nullptr), TS_OK);
    EXPECT_EQ(TSVideo_VideoDataHook_Register(a, TS_VIDEO_HOOK_CAPTURED, blackenCorner, nullptr), TS_ERR_BUSY);
    ASSERT_EQ(TSVideo_SetCaptureState(1), TS_OK);
    const auto hooked = [&] {
        std::lock_guard<std::mutex> l(atB.lock);
        return std::count(atB.numbers.begin(), atB.numbers.end(), 0xFFFF);
    };
    EXPECT_TRUE(WaitFor([&] { return g_hookCalls >= Least(8) && hooked() >= Least(6); }));
    ASSERT_EQ(TSVideo_VideoDataHook_Unregister(a, TS_VIDEO_HOOK_CAPTURED), TS_OK);
    g_hookClosed = true;
    // Pictures sent after the hook carry their own numbers again.
    const int before = PicturesOf(atB);
    EXPECT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> l(atB.lock);
        return atB.pictures >= before + 3 && atB.numbers.back() >= 0 && atB.numbers.back() != 0xFFFF;
    }));
    EXPECT_EQ(g_hookLate, 0);
    EXPECT_GE(g_hookCalls, Least(8));
    std::lock_guard<std::mutex> l(atB.lock);
    EXPECT_GT(atB.pictures, Least(8));
    // Pictures sent under the hook read as number 0xFFFF; the last ones, sent after, as their own.
    // Coding noise can leave a picture's number unreadable (-1): the last readable one counts.
    EXPECT_GE(std::count(atB.numbers.begin(), atB.numbers.end(), 0xFFFF), Least(6));
    const auto lastRead =
        std::find_if(atB.numbers.rbegin(), atB.numbers.rend(), [](int n) { return n >= 0; });
    ASSERT_NE(lastRead, atB.numbers.rend());
    EXPECT_NE(*lastRead, 0xFFFF);
}

#else
TEST_F(VideoEngine, CameraPicturesReachTheOtherChannel)
{
    const auto names = capture::deviceNames();
    if (names.size() < 2)
        GTEST_SKIP() << "no V4L2 capture device on this machine";
    ASSERT_EQ(TSVideo_SetCaptureDevice(names[1].c_str()), TS_OK);
    Receiver atB;
    Link toB, none;
    Channel("SPIRIT H.264", 98, &toB, nullptr);
    const int32_t b = Channel("SPIRIT H.264", 98, &none, &atB, false);
    toB.to = b;
    ASSERT_EQ(TSVideo_SetCaptureState(1), TS_OK);
    WaitMs(2000);
    ASSERT_EQ(TSVideo_SetCaptureState(0), TS_OK);
    WaitMs(100);
    std::lock_guard<std::mutex> l(atB.lock);
    EXPECT_GE(atB.pictures, Least(10));
    EXPECT_EQ(atB.width, kWidth);
    EXPECT_EQ(atB.height, kHeight);
}

#endif

#if !defined(MIREL_CAMERA_SUITE)
TEST(VideoEngineSettings, RefusesUnknownCodecsAndBadSizes)
{
    int32_t ch = 0;
    ASSERT_EQ(TSVideo_CreateChannel(&ch), TS_OK);
    TS_VideoEncoderParams enc{"H.265", 96, 256000, 15.0f, 0, 352, 288, 0, 255};
    EXPECT_EQ(TSVideo_SetEncoderParams(ch, &enc), TS_ERR_UNSUPPORTED);
    enc.name = "SPIRIT H.264";
    enc.width = 351;
    EXPECT_EQ(TSVideo_SetEncoderParams(ch, &enc), TS_ERR_ARGUMENT);
    enc.width = 176;
    enc.height = 144;
    ASSERT_EQ(TSVideo_SetEncoderParams(ch, &enc), TS_OK);
    TS_VideoEncoderParams got{};
    ASSERT_EQ(TSVideo_GetEncoderParams(ch, &got), TS_OK);
    EXPECT_STREQ(got.name, "SPIRIT H.264");
    EXPECT_EQ(got.width, 176);
    TS_VideoArsParams ars{1, 2, 64000, 384000, 5, 15, {}}, arsGot{};
    ASSERT_EQ(TSVideo_SetArsParams(ch, &ars), TS_OK);
    ASSERT_EQ(TSVideo_GetArsParams(ch, &arsGot), TS_OK);
    EXPECT_EQ(arsGot.max_bitrate, 384000);
    TS_SRTPParams odd{32, 16, 0, 0, 80, {}};
    EXPECT_EQ(TSVideo_SetSRTPParams(ch, &odd, nullptr), TS_ERR_UNSUPPORTED);
    EXPECT_EQ(TSVideo_SetDecoderPayload(ch, "SPIRIT H.263", 200), TS_ERR_ARGUMENT);
    EXPECT_EQ(TSVideo_SetCaptureDevice("No camera"), TS_ERR_NOT_FOUND);
    EXPECT_EQ(TSVideo_SetCaptureFrameSize(175, 144), TS_ERR_ARGUMENT);
    const uint8_t junk[3] = {1, 2, 3};
    EXPECT_EQ(TSVoice_PushMediaPacket(ch, TS_PACKET_RTP, junk, 3), TS_OK);
    EXPECT_EQ(TSVideo_DeleteChannel(ch), TS_OK);
    EXPECT_EQ(TSVoice_PushMediaPacket(ch, TS_PACKET_RTP, junk, 3), TS_ERR_NOT_FOUND);
}

TEST(VideoPayload, PacketisersAndDepacketisersGiveThePictureBack)
{
    std::vector<uint8_t> h263(5000);
    for (size_t i = 0; i < h263.size(); ++i)
        h263[i] = static_cast<uint8_t>(i * 31 + 7);
    h263[0] = h263[1] = 0;  // picture start code
    std::vector<uint8_t> h264 = {0, 0, 0, 1, 0x67, 1, 2, 3, 0, 0, 0, 1, 0x68, 4, 5, 0, 0, 0, 1, 0x65};
    for (int i = 0; i < 3000; ++i)
        h264.push_back(static_cast<uint8_t>(i % 250 + 2));
    std::vector<uint8_t> mpeg4(h263.begin() + 2, h263.end());
    struct Case
    {
        voxcore::VideoCodecKind kind;
        const std::vector<uint8_t>* picture;
        size_t packets;
    };
    const Case cases[] = {{voxcore::VideoCodecKind::H263, &h263, 5},
                          {voxcore::VideoCodecKind::H264, &h264, 5},  // SPS, PPS and three FU-A parts
                          {voxcore::VideoCodecKind::Mpeg4, &mpeg4, 5}};
    for (const Case& c : cases) {
        const auto payloads = voxcore::packetiseVideo(c.kind, c.picture->data(), c.picture->size(), 1200);
        EXPECT_EQ(payloads.size(), c.packets);
        voxcore::VideoDepacketiser d(c.kind);
        for (const auto& p : payloads) {
            EXPECT_LE(p.size(), 1200u);
            ASSERT_TRUE(d.add(p.data(), p.size()));
        }
        EXPECT_EQ(d.picture(), *c.picture);
    }
    // H.263+: the first packet stands for the start code with its P bit.
    const auto first = voxcore::packetiseVideo(voxcore::VideoCodecKind::H263, h263.data(), h263.size(), 1200);
    EXPECT_EQ(first[0][0], 0x04);
    EXPECT_EQ(first[1][0], 0x00);
    // FU-A indicator keeps the NAL's NRI bits; start and end bits on the first and last parts.
    const auto fu = voxcore::packetiseVideo(voxcore::VideoCodecKind::H264, h264.data(), h264.size(), 1200);
    EXPECT_EQ(fu[2][0], 0x7C);
    EXPECT_EQ(fu[2][1], 0x85);
    EXPECT_EQ(fu[3][1], 0x05);
    EXPECT_EQ(fu[4][1], 0x45);
}

TEST(VideoPayload, MalformedPayloadsAreRefused)
{
    using K = voxcore::VideoCodecKind;
    voxcore::VideoDepacketiser h263(K::H263), h264(K::H264);
    const uint8_t extraPastEnd[] = {0x01, 0xF8, 1, 2};  // 63 bytes of extra header in a 4-byte payload
    EXPECT_FALSE(h263.add(extraPastEnd, sizeof extraPastEnd));
    const uint8_t shortStap[] = {24, 0, 9, 0x67};  // a unit of 9 bytes in 1
    EXPECT_FALSE(h264.add(shortStap, sizeof shortStap));
    const uint8_t middleFragment[] = {0x7C, 0x05, 1, 2};  // its start was lost
    EXPECT_FALSE(h264.add(middleFragment, sizeof middleFragment));
    const uint8_t reserved[] = {30, 1};
    EXPECT_FALSE(h264.add(reserved, sizeof reserved));
    EXPECT_TRUE(h264.picture().empty());
}

#endif

}  // namespace
