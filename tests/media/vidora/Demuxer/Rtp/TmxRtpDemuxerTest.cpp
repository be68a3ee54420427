/*
 * Feeds hand-made frame records to an RTP demuxer and checks the packets, media info and seek
 * requests that reach a recording TmxDemuxNotify. Each test owns one Feeder: Give wraps a payload
 * in a StreamerFrame and passes it to Input with millisecond times as position and total, and Of
 * picks out the packets of one track. The demuxer keeps state from call to call, so the order of
 * the Give calls is part of what a test checks.
 */
#include "media/vidora/Demuxer/Rtp/TmxRtpDemuxer.h"
#include "media/vidora/Protocol/Rtsp/streamer_frame.h"
#include "tests/media/vidora/Demuxer/TmxDemuxNotify.h"
#include "tests/media/vidora/TmxLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Track ids follow the order in which the ssrcs first arrive: video fed first is track 0 and audio
// track 1, while audio fed alone is track 0.
constexpr uint32_t kVideo = 0xAAAA0001;
constexpr uint32_t kAudio = 0xAAAA0002;

// An SPS of 320x240 (baseline, 20 x 15 macroblocks, no cropping) and a PPS.
const std::vector<uint8_t> kSets = {0,    0,    1, 0x67, 0x42, 0xC0, 0x0D, 0xF4, 0x0A,
                                    0x0F, 0xC8, 0, 0,    1,    0x68, 0xCE, 0x3C, 0x80};
// The low five bits of the byte after the start code are the NAL type: 0x65 gives 5, an IDR
// picture, and 0x41 below gives 1, an ordinary one.
const std::vector<uint8_t> kIdr = {0, 0, 1, 0x65, 0x88, 0x84, 0x21};
const std::vector<uint8_t> kInter = {0, 0, 1, 0x41, 0x9A, 0x02};

struct Feeder
{
    // Must stay ahead of demuxer, which is given its address: members are built in this order and
    // destroyed in reverse.
    TmxDemuxNotify notify;
    TmxRtpDemuxer demuxer{nullptr, &notify};
    int32_t duration = 10000;

    // The size passed to Input counts the struct and the payload bytes, while the payload itself
    // is reached through data. Both live only until Give returns.
    bool Give(uint32_t ssrc, int codec, uint32_t ms, int frameNumber, std::vector<uint8_t> payload,
              int rate = 90000, int channels = 0, int rangeStart = 0)
    {
        StreamerFrame f{};
        f.ssrc = ssrc;
        f.codecId = codec;
        f.timestamp = ms;
        f.frameNumber = frameNumber;
        f.rate = rate;
        f.channels = channels;
        f.rangeStart = rangeStart;
        f.length = static_cast<int32_t>(payload.size());
        f.capacity = f.length;
        f.data = payload.data();
        return demuxer.Input(reinterpret_cast<const uint8_t*>(&f), static_cast<int32_t>(sizeof f) + f.length,
                             ms, duration);
    }
    // The pointers lead into notify.packets, so feeding more frames can invalidate them; call this
    // again afterwards.
    std::vector<const TmxTakenPacket*> Of(int trackId) const
    {
        std::vector<const TmxTakenPacket*> out;
        for (const auto& p : notify.packets)
            if (static_cast<int>(p.header.trackId) == trackId)
                out.push_back(&p);
        return out;
    }
};

}  // namespace

TEST(RtpDemuxer, ParameterSetsArriveJustBeforeTheFirstKeyFrameWithItsTime)
{
    Feeder f;
    ASSERT_TRUE(f.Give(kVideo, 258, 50000, 0, kSets));
    EXPECT_TRUE(f.notify.packets.empty());
    ASSERT_TRUE(f.Give(kVideo, 258, 50040, 1, kIdr));
    ASSERT_TRUE(f.Give(kVideo, 258, 50106, 2, kInter));
    ASSERT_EQ(f.notify.packets.size(), 3u);
    const auto& sets = f.notify.packets[0];
    EXPECT_EQ(sets.data, std::string(kSets.begin(), kSets.end()));
    // Times count from the first record, even though it was held back: 50040 - 50000 = 40. The
    // duration checked below is the gap to the previous picture, 50106 - 50040 = 66.
    EXPECT_EQ(sets.header.timestamp, 40);
    EXPECT_EQ(f.notify.packets[1].header.timestamp, 40);
    EXPECT_EQ(f.notify.packets[1].header.key, 1u);
    EXPECT_EQ(f.notify.packets[2].header.timestamp, 106);
    EXPECT_EQ(f.notify.packets[2].header.duration, 66);
    EXPECT_EQ(f.notify.packets[2].header.key, 0u);
    ASSERT_FALSE(f.notify.infos.empty());
    EXPECT_EQ(f.notify.infos.back().videoCodec, 258);
    EXPECT_EQ(f.notify.infos.back().width, 320);
    EXPECT_EQ(f.notify.infos.back().height, 240);
    EXPECT_EQ(f.demuxer.MediaInfo().container, 2);
}

TEST(RtpDemuxer, ALiveStreamDropsAudioAndPicturesUntilTheFirstKeyFrame)
{
    Feeder f;
    f.duration = 0;
    const std::vector<uint8_t> amr(32, 0x3C);
    ASSERT_TRUE(f.Give(kVideo, 258, 1000, 0, kSets));
    ASSERT_TRUE(f.Give(kAudio, 516, 2000, 0, amr, 8000, 1));
    ASSERT_TRUE(f.Give(kVideo, 258, 1066, 1, kInter));
    for (int i = 1; i <= 20; ++i)
        ASSERT_TRUE(f.Give(kAudio, 516, 2000 + 20 * i, i, amr, 8000, 1));
    EXPECT_TRUE(f.notify.packets.empty());
    ASSERT_TRUE(f.Give(kVideo, 258, 1133, 2, kIdr));
    for (int i = 21; i <= 40; ++i)
        ASSERT_TRUE(f.Give(kAudio, 516, 2000 + 20 * i, i, amr, 8000, 1));
    const auto video = f.Of(0);
    ASSERT_EQ(video.size(), 2u);  // the parameter sets and the key frame
    EXPECT_EQ(video[1]->header.key, 1u);
    // Audio from after the key frame, gathered into 300 ms packets of 32-byte AMR frames.
    const auto audio = f.Of(1);
    ASSERT_FALSE(audio.empty());
    // Frames 21 to 40 follow the key frame; the first 15 of them, at 20 ms each, fill this packet.
    EXPECT_EQ(audio[0]->header.duration, 300);
    EXPECT_EQ(audio[0]->data.size(), 15u * 32);
    EXPECT_EQ(audio[0]->header.type, 516u);
}

TEST(RtpDemuxer, AThirdStreamIsRefusedAndTheFirstTwoGoOn)
{
    Feeder f;
    TmxLogCapture log;
    ASSERT_TRUE(f.Give(kVideo, 258, 0, 0, kSets));
    ASSERT_TRUE(f.Give(kAudio, 516, 0, 0, std::vector<uint8_t>(32, 0x3C), 8000, 1));
    EXPECT_FALSE(f.Give(0xBEEF, 516, 0, 0, std::vector<uint8_t>(32, 0x3C), 8000, 1));
    EXPECT_TRUE(log.Has("Find and Create RTP Track Data Error"));
    ASSERT_TRUE(f.Give(kVideo, 258, 40, 1, kIdr));
    EXPECT_EQ(f.Of(0).size(), 2u);
    // A record too short to be one (the engine's end-of-data call) is taken and ignored.
    EXPECT_TRUE(f.demuxer.Input(kIdr.data(), 7, 10000, 10000));
    EXPECT_TRUE(f.demuxer.AtEnd());
}

TEST(RtpDemuxer, AacGetsAdtsHeadersAndSeekingIntoTheLastTenSecondsSendsFramesAtOnce)
{
    Feeder f;
    f.duration = 60000;
    // A raw data block of one silent SCE (max_sfb 0) and END, padded to 100 bytes.
    std::vector<uint8_t> au(100, 0);
    // The SCE takes 3 + 4 + 8 + 11 + 3 = 29 bits, all zero, so the three set bits of END fall on
    // the lowest bits of the fourth byte.
    au[3] = 0x07;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(f.Give(kAudio, 514, 3000 + 128 * i, i, au, 8000, 1));
    // 128 ms frames: two wait, the third passes 300 ms, and the two go out without it.
    auto audio = f.Of(0);
    ASSERT_EQ(audio.size(), 2u);
    // Each 100-byte block gains a 7-byte ADTS header; 0xF1 in its second byte marks MPEG-4 without
    // a CRC, which would add two bytes.
    EXPECT_EQ(audio[0]->data.size(), 2u * 107);
    EXPECT_EQ(static_cast<uint8_t>(audio[0]->data[0]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(audio[0]->data[1]), 0xF1);
    EXPECT_EQ(audio[0]->header.duration, 256);

    EXPECT_TRUE(f.demuxer.Seek(55000));
    ASSERT_EQ(f.notify.seeks.size(), 1u);
    EXPECT_EQ(f.notify.seeks[0], 55000);
    EXPECT_TRUE(f.demuxer.AtEnd());
    EXPECT_FALSE(f.demuxer.Seek(70000));
    EXPECT_FALSE(f.demuxer.Seek(-1));
    EXPECT_TRUE(f.demuxer.Seek(0));
    // A seek to 0 asks the source for 1, whereas 55000 went through unchanged.
    EXPECT_EQ(f.notify.seeks.back(), 1);
    const size_t before = f.notify.packets.size();
    f.demuxer.Reset();
    ASSERT_TRUE(f.Give(kAudio, 514, 58000, 5, au, 8000, 1, 55000));
    ASSERT_TRUE(f.Give(kAudio, 514, 58128, 6, au, 8000, 1, 55000));
    EXPECT_EQ(f.notify.packets.size(), before + 2);  // one packet per frame now
    // After Reset the first frame sets a new base that maps to rangeStart: 55000 + (58128 - 58000)
    // = 55128.
    EXPECT_EQ(f.notify.packets.back().header.timestamp, 55128);
}
