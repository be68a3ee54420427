#include "media/vidora/Decoder/TmxCodecTable.h"
#include "media/vidora/Demuxer/Es/TmxAacDemuxer.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/Decoder/TmxCodecDoubles.h"
#include "tests/media/vidora/Demuxer/TmxDemuxFeed.h"
#include "tests/media/vidora/Demuxer/TmxDemuxNotify.h"
#include "tests/media/vidora/TmxLogCapture.h"
#include "tests/media/vidora/TmxTestMedia.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Adts
{
    std::string file;
    std::vector<int32_t> frameMs;  // ffprobe's packet times, truncated to ms
    int64_t firstFrame = -1;
};

Adts MakeAdts(const mireltest::TempFolder& folder)
{
    const QString path = folder.FilePath("tone.aac");
    std::string error;
    tmxmedia::Ffmpeg(
        {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=10", "-ac", "2", "-c:a", "aac",
         "-b:a", "128k", "-f", "adts", "-write_id3v2", "1", "-metadata", "title=Tone", path},
        &error);
    EXPECT_TRUE(error.empty()) << error;
    const tmxdemux::ProbedPackets packets = tmxdemux::Probe(path);
    Adts adts{tmxdemux::ReadAll(path), packets.ms, packets.positions.empty() ? -1 : packets.positions[0]};
    return adts;
}

// Frames per packet, from the ADTS headers.
std::vector<int> Frames(const TmxDemuxNotify& notify)
{
    std::vector<int> counts;
    for (const auto& p : notify.packets) {
        int frames = 0;
        TmxAdtsHeader h;
        for (size_t at = 0; AdtsParseHeader(reinterpret_cast<const uint8_t*>(p.data.data()) + at,
                                            int32_t(p.data.size() - at), &h);
             at += h.frameSize)
            ++frames;
        counts.push_back(frames);
    }
    return counts;
}

class Registered
{
public:
    explicit Registered(int sampleRate)
    {
        tmxdoubles::AudioCodecSettings settings;
        settings.sampleRate = sampleRate;
        tmxdoubles::SetAudioCodec(settings);
        TmxRegisterCodecInit(kTmxAudioAac, &tmxdoubles::AudioCodecInit);
    }
    ~Registered() { TmxRegisterCodecInit(kTmxAudioAac, nullptr); }
};

}  // namespace

TEST(TmxAacDemuxer, TwelveFramePacketsAtFfprobesTimesWithTheProbedRate)
{
    mireltest::TempFolder folder;
    const Adts adts = MakeAdts(folder);
    ASSERT_GT(adts.frameMs.size(), 400u);
    const std::string junk(3072, '\x33');
    const struct
    {
        const char* name;
        std::string file;
        int64_t audioAt;
        int registeredRate;  // 0: the engine's own AAC decoder
        int32_t reportedRate;
    } cases[] = {
        {"tagged, SBR-like decoder at 88.2 kHz", adts.file, adts.firstFrame, 88200, 88200},
        {"junk before the tag, the engine's decoder", junk + adts.file,
         int64_t(junk.size()) + adts.firstFrame, 0, 44100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Registered> decoder(c.registeredRate ? new Registered(c.registeredRate) : nullptr);
        TmxDemuxNotify notify;
        notify.refuse = [](int offer) { return offer % 4 == 0; };
        TmxAacDemuxer demuxer(nullptr, &notify);
        tmxdemux::Feed(demuxer, c.file, 10240);
        EXPECT_EQ(demuxer.HeaderBytes(), c.audioAt);
        EXPECT_TRUE(notify.Joined() == c.file.substr(c.audioAt));
        const std::vector<int> frames = Frames(notify);
        size_t frame = 0;
        for (size_t i = 0; i < notify.packets.size(); ++i) {
            const TmxPacketHeader& h = notify.packets[i].header;
            if (i + 1 < notify.packets.size()) {
                EXPECT_EQ(frames[i], 12) << "300 ms of 1024-sample frames at 44.1 kHz, packet " << i;
            }
            EXPECT_EQ(h.type, uint32_t(kTmxAudioAac));
            EXPECT_EQ(h.seq, int32_t(i));
            ASSERT_LT(frame, adts.frameMs.size());
            EXPECT_EQ(h.timestamp, adts.frameMs[frame]) << "packet " << i;
            frame += frames[i];
        }
        EXPECT_EQ(frame, adts.frameMs.size());
        ASSERT_FALSE(notify.infos.empty());
        EXPECT_EQ(notify.infos.back().sampleRate, c.reportedRate);
        EXPECT_EQ(notify.infos.back().channels, 2);
        EXPECT_EQ(notify.infos.back().audioCodec, int32_t(kTmxAudioAac));
        EXPECT_NEAR(notify.infos.back().durationMs, 10000, 300);
    }
}

TEST(TmxAacDemuxer, AFailedProbeAtTheEndGivesUp)
{
    mireltest::TempFolder folder;
    const Adts adts = MakeAdts(folder);
    // A decoder that finds no sample rate: the stream is given up once no data follows.
    Registered decoder(0);
    TmxLogCapture capture;
    TmxDemuxNotify notify;
    TmxAacDemuxer demuxer(nullptr, &notify);
    tmxdemux::Feed(demuxer, adts.file, 10240);
    EXPECT_TRUE(capture.Has("AAC Demuxer Fix SBR Error"));
    EXPECT_TRUE(notify.packets.empty());
    ASSERT_FALSE(notify.infos.empty());
    EXPECT_EQ(notify.infos.back().audioCodec, int32_t(kTmxAudioUnsupported));
}
