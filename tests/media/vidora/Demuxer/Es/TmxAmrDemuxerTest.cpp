/*
 * Feeds a generated narrowband AMR file to TmxAmrDemuxer and checks packets, seeking and refusal
 * of other formats. The fixed layout, a six-byte magic and then 32-byte frames of 20 ms, lets the
 * tests work out every offset and time by arithmetic. After a seek the test itself plays the
 * source and delivers from the position collected in notify.seeks.
 */
#include "media/vidora/Demuxer/Es/TmxAmrDemuxer.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/Decoder/TmxAmrMedia.h"
#include "tests/media/vidora/Demuxer/TmxDemuxFeed.h"
#include "tests/media/vidora/Demuxer/TmxDemuxNotify.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <string>
#include <vector>

namespace {

// 10 s of AMR-NB 12.2 kbit/s (500 frames of 32 bytes after "#!AMR\n").
const std::string& AmrFile()
{
    // Built on first use and kept for the whole run, so the returned reference stays valid: 6 +
    // 500 * 32 = 16006 bytes.
    static const std::string file = [] {
        const std::vector<uint8_t> bytes = tmxmedia::AmrFile(500);
        return std::string(bytes.begin(), bytes.end());
    }();
    return file;
}

}  // namespace

TEST(TmxAmrDemuxer, PacketsOfFifteenFramesAtFfprobesTimes)
{
    mireltest::TempFolder folder;
    const QString path = folder.FilePath("tone.amr");
    {
        // The inner scope closes the file, which writes out buffered data before ffprobe opens it.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(AmrFile().data(), qint64(AmrFile().size()));
    }
    const std::vector<int32_t> frameMs = tmxdemux::Probe(path).ms;  // ffprobe's frame times
    ASSERT_EQ(frameMs.size(), 500u);

    TmxDemuxNotify notify;
    notify.refuse = [](int offer) { return offer % 3 == 0; };
    TmxAmrDemuxer demuxer(nullptr, &notify);
    tmxdemux::Feed(demuxer, AmrFile(), 10240);
    EXPECT_TRUE(notify.errors.empty());
    EXPECT_TRUE(notify.Joined() == AmrFile().substr(6)) << "every frame once, in order";
    size_t frames = 0;
    for (size_t i = 0; i < notify.packets.size(); ++i) {
        const TmxPacketHeader& h = notify.packets[i].header;
        ASSERT_GE(h.valid, 1u);
        ASSERT_LE(h.valid, 15u) << "at most 300 ms";
        EXPECT_EQ(h.type, uint32_t(kTmxAudioAmrNb));
        EXPECT_EQ(h.seq, int32_t(i));
        // The valid field carries the frame count: a full packet has 15 frames, 480 bytes and 300
        // ms.
        EXPECT_EQ(h.length, int32_t(h.valid * 32));
        EXPECT_EQ(h.duration, int32_t(h.valid * 20));
        EXPECT_EQ(h.timestamp, frameMs[frames]) << "packet " << i;
        frames += h.valid;
    }
    EXPECT_EQ(frames, 500u);
    ASSERT_EQ(notify.infos.size(), 1u);
    EXPECT_EQ(notify.infos[0].sampleRate, 8000);
    EXPECT_EQ(notify.infos[0].channels, 1);
    // Counts whole stored frames, 32 * 8 bits every 20 ms, hence 12800 and not the nominal 12200.
    EXPECT_EQ(notify.infos[0].audioBitrate, 12800);
    // The magic is counted as if it were audio: 16006 * 10000 / 16000 = 10003 ms, not 10000.
    EXPECT_EQ(notify.infos[0].durationMs, int32_t(int64_t(AmrFile().size()) * 500 * 20 / 16000));
    EXPECT_EQ(notify.infos[0].container, kTmxDemuxAmr);
}

TEST(TmxAmrDemuxer, SeeksLandOnAFrameHeader)
{
    TmxDemuxNotify notify;
    TmxAmrDemuxer demuxer(nullptr, &notify);
    tmxdemux::Feed(demuxer, AmrFile(), 10240);
    // Drops the packets of the first pass so that index 0 is the first one after the seek.
    notify.packets.clear();
    EXPECT_FALSE(demuxer.Seek(-1));
    ASSERT_TRUE(demuxer.Seek(5000));
    ASSERT_EQ(notify.seeks.size(), 1u);
    const int64_t at = notify.seeks[0];
    EXPECT_EQ((at - 6) % 32, 0) << "on the frame grid after the magic";
    // 5000 ms are 250 frames, so the target is 6 + 8000 = 8006, give or take one frame.
    EXPECT_NEAR(double(at), 6 + 250 * 32, 32);
    tmxdemux::Feed(demuxer, AmrFile(), 10240, at);
    ASSERT_FALSE(notify.packets.empty());
    EXPECT_EQ(notify.packets[0].header.timestamp, 5000);
    EXPECT_EQ(notify.packets[0].header.seq, 0);
    EXPECT_TRUE(notify.Joined() == AmrFile().substr(at));

    // A source that lands inside a frame: the next delivery skips to the next header.
    notify.packets.clear();
    ASSERT_TRUE(demuxer.Seek(5000));
    // Thirteen bytes into a frame, the remaining 19 bytes are dropped and output starts one whole
    // frame after the seek position.
    tmxdemux::Feed(demuxer, AmrFile(), 10240, notify.seeks.back() + 13);
    ASSERT_FALSE(notify.packets.empty());
    EXPECT_TRUE(notify.Joined() == AmrFile().substr(notify.seeks.back() + 32));
}

TEST(TmxAmrDemuxer, FilesWithoutTheNarrowbandMagicAreRefusedOnce)
{
    // Shares its first five characters with the narrowband magic and differs at the sixth, so a
    // shorter comparison would let it in.
    const std::string wideband = "#!AMR-WB\n" + std::string(2000, '\x24');
    const std::string none = AmrFile().substr(6);
    for (const std::string* file : {&wideband, &none}) {
        TmxDemuxNotify notify;
        TmxAmrDemuxer demuxer(nullptr, &notify);
        tmxdemux::Feed(demuxer, *file, 1000);
        // Both files arrive in several blocks of 1000 bytes, yet the error may be reported only
        // once.
        EXPECT_EQ(notify.errors, std::vector<int>{4095});
        EXPECT_TRUE(notify.packets.empty());
    }
}
