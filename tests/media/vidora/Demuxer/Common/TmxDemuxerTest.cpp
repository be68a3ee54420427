/*
 * Checks how URLs are sorted into demuxer kinds, how a demuxer is created from one, and how the
 * base class hands packets over. The last part runs on a small demuxer that turns each parsed
 * block into one numbered packet, while the notify object decides by offer number which packets
 * are refused. Sequence numbers, the offer count and the parse count together show whether a block
 * was parsed, retried or dropped. The order of the Input calls matters, since each one depends on
 * the packet left by the call before.
 */
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Demuxer/Common/TmxDemuxer.h"
#include "media/vidora/Demuxer/TmxCreateDemuxer.h"
#include "tests/media/vidora/Demuxer/TmxDemuxNotify.h"
#include "tests/media/vidora/TmxLogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

TEST(TmxDemuxerKind, UrlsChooseTheirKindBySuffixThenBySubstring)
{
    const struct
    {
        const char* url;
        int32_t kind;
    } cases[] = {
        {"file:///music/song.mp3", kTmxDemuxMpegAudio},
        {"http://host/a.mp2", kTmxDemuxMpegAudio},
        {"http://host/a.aac", kTmxDemuxAac},
        {"http://host/a.amr", kTmxDemuxAmr},
        {"http://host/a.awb", kTmxDemuxAmrWb},
        {"http://host/a.3gp", kTmxDemuxMp4},
        {"http://host/a.f4v", kTmxDemuxFlv},
        {"http://host/a.tmxms?x=1", kTmxDemuxTmxm},
        {"http://host/a.m4a?x=1", kTmxDemuxMp4},
        {"http://host/a.mp3?x=1", kTmxDemuxMpegAudio},
        {"http://host/a.aac?x=1", kTmxDemuxAac},
        {"http://host/a.awb?x=1", kTmxDemuxAmrWb},
        {"http://host/live/index.m3u8?t=1", kTmxDemuxMpegTs},
        {"http://host/seg1.ts", kTmxDemuxMpegTs},
        // The suffix rows come first: "m3u8" in the path does not outrank ".mp3" at the end.
        {"http://host/m3u8/a.mp3", kTmxDemuxMpegAudio},
        {"http://host/a.wav?x=1", kTmxDemuxWav},
        {"http://host/a.flv?x=1", kTmxDemuxFlv},
        {"http://host/clip.264", kTmxDemuxH264},
        {"rtsp://host/stream", kTmxDemuxRtp},
        {"frtsp:/host/stream", kTmxDemuxRtp},
        {"http://host/a.bin", kTmxDemuxUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TmxDemuxerKindOf(c.url), c.kind) << c.url;
}

// Two failures are told apart: a URL of unusable length gives null and no error callback, while a
// usable URL whose kind has no demuxer gives null and error 4095.
TEST(TmxCreateDemuxer, RefusesUnusableUrlsAndReportsKindsWithoutADemuxer)
{
    TmxLogCapture capture;
    TmxDemuxNotify notify;
    EXPECT_EQ(CreateDemuxer(nullptr, "http://a.w", &notify), nullptr);  // 10 characters, no kind
    EXPECT_EQ(notify.errors, std::vector<int>{4095});

    // Cleared so that the checks below see only errors raised from here on.
    notify.errors.clear();
    EXPECT_EQ(CreateDemuxer(nullptr, "a.wav?k=1", &notify), nullptr) << "9 characters";
    EXPECT_EQ(CreateDemuxer(nullptr, nullptr, &notify), nullptr);
    const std::string tooLong = "http://host/" + std::string(1004, 'x') + ".wav?token=secret";
    // 12 + 1004 + 17 characters. The query sits at the very end, so the log can show the start of
    // the URL without its token.
    ASSERT_EQ(tooLong.size(), 1033u);
    EXPECT_EQ(CreateDemuxer(nullptr, tooLong.c_str(), &notify), nullptr);
    EXPECT_TRUE(notify.errors.empty()) << "an unusable URL is only logged";
    EXPECT_TRUE(capture.Has("Demuxer Url length error http://host/xxx"));
    EXPECT_FALSE(capture.Has("secret"));

    // The kind table knows this suffix, yet no demuxer is built for it, so it ends like an unknown
    // kind.
    EXPECT_EQ(CreateDemuxer(nullptr, "http://host/voice.awb", &notify), nullptr);
    EXPECT_EQ(notify.errors, std::vector<int>{4095});

    // The URL is lower-cased before the table; the kinds built here come with their demuxer.
    for (const auto& [url, kind] :
         {std::pair{"FILE:///TMP/SONG.MP3", kTmxDemuxMpegAudio},
          std::pair{"file:///tmp/tone.wav", kTmxDemuxWav}, std::pair{"http://host/voice.amr", kTmxDemuxAmr},
          std::pair{"http://host/clip.264", kTmxDemuxH264}, std::pair{"file:///tmp/clip.3gp", kTmxDemuxMp4},
          std::pair{"http://host/clip.mp4?t=1", kTmxDemuxMp4}}) {
        std::unique_ptr<TmxDemuxer> demuxer(CreateDemuxer(nullptr, url, &notify));
        ASSERT_NE(demuxer, nullptr) << url;
        EXPECT_EQ(demuxer->MediaInfo().container, kind) << url;
    }
    // Still the one error from the .awb URL: no creation in the loop reported another.
    EXPECT_EQ(notify.errors.size(), 1u);
}

namespace {

// Hands over one packet per parsed block, numbered by the blocks parsed.
class TmxOnePacketDemuxer : public TmxDemuxer
{
public:
    explicit TmxOnePacketDemuxer(TmxNotify* notify) : TmxDemuxer(nullptr, notify, kTmxDemuxWav) {}
    bool Seek(int32_t) override { return Reset(); }
    bool Parse(const uint8_t* data, int32_t length, int64_t, int64_t) override
    {
        // The block count doubles as the sequence number and advances even if the packet is
        // refused later, so a gap in the received numbers means a dropped packet.
        auto* packet = new TmxPacket(nullptr, kTmxAudioPcm, 1, 0, 0, parsed++, length, 200, 0, data, nullptr);
        lastSubmit = SubmitPacket(packet);
        // Ownership passes only when SubmitPacket returns true; otherwise the packet must be freed
        // here.
        if (!lastSubmit)
            delete packet;
        return true;
    }
    int parsed = 0;
    bool lastSubmit = false;
};

}  // namespace

TEST(TmxDemuxer, ARefusedPacketIsKeptAndOfferedAgainBeforeAnyNewBlock)
{
    TmxLogCapture capture;
    TmxDemuxNotify notify;
    TmxOnePacketDemuxer demuxer(&notify);
    const uint8_t block[4] = {1, 2, 3, 4};

    // Offers 1 and 2 are refused, offer 3 delivers packet 0, and offers 4 and 5 deliver packets 1
    // and 2, which makes the five offers counted at the end.
    notify.refuse = [](int offer) { return offer <= 2; };  // the first packet is refused twice
    EXPECT_TRUE(demuxer.Input(block, 4, 0, 12));
    EXPECT_TRUE(demuxer.lastSubmit) << "a refused packet is still handed over";
    EXPECT_EQ(demuxer.IsAccepting(), 0);

    EXPECT_FALSE(demuxer.Input(block, 4, 4, 12));  // offered again, refused again
    // False means the block was not consumed, so the caller has to pass the same block at offset 4
    // again.
    EXPECT_FALSE(demuxer.Input(block, 4, 4, 12));  // accepted now, but this block is not parsed
    EXPECT_EQ(demuxer.parsed, 1);
    EXPECT_EQ(demuxer.IsAccepting(), 1);
    ASSERT_EQ(notify.packets.size(), 1u);
    EXPECT_EQ(notify.packets[0].header.seq, 0);
    EXPECT_FALSE(demuxer.EndReached());

    EXPECT_TRUE(demuxer.Input(block, 4, 4, 12));
    EXPECT_TRUE(demuxer.Input(block, 4, 8, 12));
    // The last block ends at 8 + 4 = 12, the total length given to Input.
    EXPECT_TRUE(demuxer.EndReached());
    ASSERT_EQ(notify.packets.size(), 3u);
    EXPECT_EQ(notify.packets[2].header.seq, 2);
    EXPECT_EQ(notify.offers, 5);
    EXPECT_FALSE(capture.Has("Last Packet == NULL"));
}

TEST(TmxDemuxer, ResetDropsTheKeptPacketAndTakesPacketsAgain)
{
    TmxDemuxNotify notify;
    TmxOnePacketDemuxer demuxer(&notify);
    const uint8_t block[4] = {1, 2, 3, 4};
    notify.refuse = [](int offer) { return offer == 1; };
    EXPECT_TRUE(demuxer.Input(block, 4, 0, 100));
    EXPECT_TRUE(demuxer.Seek(0));
    EXPECT_EQ(demuxer.IsAccepting(), 1);
    EXPECT_TRUE(demuxer.Input(block, 4, 0, 100));
    ASSERT_EQ(notify.packets.size(), 1u);
    // Seek does not reset the block count, so the second block carries number 1. Had packet 0 been
    // kept, it would have been offered first and this Input would have returned false.
    EXPECT_EQ(notify.packets[0].header.seq, 1) << "the refused packet is gone";

    // Seek asks the engine to move the source.
    TmxOnePacketDemuxer other(&notify);
    // The refusal comes back as false, but the requested position is still recorded.
    notify.allowSeek = false;
    EXPECT_FALSE(other.SeekToByte(4096));
    EXPECT_EQ(notify.seeks, std::vector<int64_t>{4096});
}
