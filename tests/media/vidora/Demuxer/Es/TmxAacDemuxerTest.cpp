/*
 * Encodes ten seconds of tone with ffmpeg, pushes the bytes through TmxAacDemuxer and holds the
 * packets against ffprobe's frame times and positions. MakeAdts supplies the file, tmxdemux::Feed
 * delivers it in blocks, TmxDemuxNotify collects what comes out, and Frames turns packets back
 * into frame counts so that a running index can walk ffprobe's list. The registered AAC codec is
 * global state, so Registered puts a test double there for one scope and clears it again.
 */
#include "media/vidora/Decoder/TmxCodecTable.h"
#include "media/vidora/Demuxer/Es/TmxAacDemuxer.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/Decoder/TmxCodecDoubles.h"
#include "tests/media/vidora/Demuxer/TmxDemuxFeed.h"
#include "tests/media/vidora/Demuxer/TmxDemuxNotify.h"
#include "tests/media/vidora/TmxLogCapture.h"
#include "tests/media/vidora/TmxTestMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Adts
{
    std::string file;
    std::vector<int32_t> frameMs;  // ffprobe's packet times, truncated to ms
    // Byte offset of ffprobe's first packet, which lies after the ID3 tag that MakeAdts asks for;
    // -1 if ffprobe listed no packet.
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
    // Recorded without stopping, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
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
        // Steps by each header's frameSize, so the count holds only for packets that start on a
        // frame and contain whole frames. The loop ends when the parser refuses what is left,
        // normally the zero bytes after the last frame.
        for (size_t at = 0; AdtsParseHeader(reinterpret_cast<const uint8_t*>(p.data.data()) + at,
                                            int32_t(p.data.size() - at), &h);
             at += h.frameSize)
            ++frames;
        counts.push_back(frames);
    }
    return counts;
}

// Scope guard around the codec entry: the double reports the given sample rate until the guard
// goes, and the null entry left behind keeps it out of later tests.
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
    // An ADTS sync word starts with 0xFF, so a run of 0x33 can never be taken for a frame.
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
        // Declared before the demuxer and so destroyed after it. With rate 0 the pointer is null
        // and the codec entry is left alone; otherwise the double is gone before the next case
        // starts.
        std::unique_ptr<Registered> decoder(c.registeredRate ? new Registered(c.registeredRate) : nullptr);
        TmxDemuxNotify notify;
        // Every fourth offer is turned down, so the byte comparison below also shows that a
        // refused packet comes again, once.
        notify.refuse = [](int offer) { return offer % 4 == 0; };
        TmxAacDemuxer demuxer(nullptr, &notify);
        tmxdemux::Feed(demuxer, c.file, 10240);
        EXPECT_EQ(demuxer.HeaderBytes(), c.audioAt);
        EXPECT_TRUE(notify.Joined() == c.file.substr(c.audioAt));
        const std::vector<int> frames = Frames(notify);
        size_t frame = 0;
        for (size_t i = 0; i < notify.packets.size(); ++i) {
            const TmxPacketHeader& h = notify.packets[i].header;
            // One frame lasts 1024 / 44100 s = 23.2 ms: twelve make 278.6 ms and a thirteenth
            // would reach 301.9 ms. The last packet holds whatever remains and is exempt.
            if (i + 1 < notify.packets.size()) {
                EXPECT_EQ(frames[i], 12) << "300 ms of 1024-sample frames at 44.1 kHz, packet " << i;
            }
            EXPECT_EQ(h.type, uint32_t(kTmxAudioAac));
            EXPECT_EQ(h.seq, int32_t(i));
            ASSERT_LT(frame, adts.frameMs.size());
            // Times follow the 44.1 kHz of the ADTS headers, even where the decoder reports 88.2
            // kHz.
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
    // Has to exist before Feed runs, since the message is logged during delivery.
    TmxLogCapture capture;
    TmxDemuxNotify notify;
    TmxAacDemuxer demuxer(nullptr, &notify);
    tmxdemux::Feed(demuxer, adts.file, 10240);
    EXPECT_TRUE(capture.Has("AAC Demuxer Fix SBR Error"));
    EXPECT_TRUE(notify.packets.empty());
    ASSERT_FALSE(notify.infos.empty());
    EXPECT_EQ(notify.infos.back().audioCodec, int32_t(kTmxAudioUnsupported));
}

TEST(TmxAacDemuxer, ALocalFileIsScannedWholeThenPlayedFromItsStart)
{
    // The file source hands a local file over twice: whole and unpaced (blocks of 50000 bytes,
    // answers ignored), then paced from its start. The first delivery gives no packet and the exact
    // duration; the second gives every frame once, from sequence 0 and time 0, refusals and all.
    mireltest::TempFolder folder;
    const Adts adts = MakeAdts(folder);
    const std::string file = std::string(3072, '\x33') + adts.file;
    const int64_t audioAt = 3072 + adts.firstFrame;
    TmxDemuxNotify notify;
    notify.refuse = [](int offer) { return offer % 3 == 0; };
    TmxAacDemuxer demuxer(nullptr, &notify, true);
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    const auto total = static_cast<int64_t>(file.size());
    for (int64_t at = 0; at < total; at += 50000) {
        demuxer.Input(bytes + at, int32_t(std::min<int64_t>(50000, total - at)), at, total);
        if (at + 50000 < total)
            EXPECT_FALSE(demuxer.Seek(1000)) << "no seek before the file has been scanned";
    }
    EXPECT_TRUE(notify.packets.empty());
    ASSERT_FALSE(notify.infos.empty());
    const int64_t frames = int64_t(adts.frameMs.size());
    // Rounded up to the next millisecond: 432 frames, for example, are 442368000 / 44100 =
    // 10031.02, which gives 10032.
    EXPECT_EQ(notify.infos.back().durationMs, int32_t((frames * 1024 * 1000 + 44099) / 44100));
    EXPECT_EQ(notify.infos.back().sampleRate, 44100);

    // The same demuxer goes through the file again, so nothing of the scan may leak into sequence
    // numbers, times or the header size.
    tmxdemux::Feed(demuxer, file, 10240);
    EXPECT_EQ(demuxer.HeaderBytes(), audioAt);
    EXPECT_TRUE(notify.Joined() == file.substr(size_t(audioAt)));
    const std::vector<int> counts = Frames(notify);
    size_t frame = 0;
    for (size_t i = 0; i < notify.packets.size(); ++i) {
        EXPECT_EQ(notify.packets[i].header.seq, int32_t(i));
        ASSERT_LT(frame, adts.frameMs.size());
        EXPECT_EQ(notify.packets[i].header.timestamp, adts.frameMs[frame]) << "packet " << i;
        frame += size_t(counts[i]);
    }
    EXPECT_EQ(frame, adts.frameMs.size());
}
