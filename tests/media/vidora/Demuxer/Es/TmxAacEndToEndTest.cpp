// ffmpeg's ADTS files through the AAC demuxer into TmxAacDecoder over the engine's AAC table: the
// decode calls consume exactly ffprobe's frames, at their positions, and the probe reports
// ffprobe's sample rate.
#include "media/vidora/Decoder/TmxDecoder.h"
#include "media/vidora/Demuxer/Es/TmxAacDemuxer.h"
#include "media/vidora/codecs/aac/AacCodec.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/Demuxer/TmxDemuxFeed.h"
#include "tests/media/vidora/Demuxer/TmxDemuxNotify.h"
#include "tests/media/vidora/TmxTestMedia.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

// Every Decode call of the engine's AAC table: where its input started and what it consumed.
struct DecodeCall
{
    // Points into the buffer the caller passed to Decode, so it is only meaningful while that
    // packet or file is still in memory.
    const uint8_t* input;
    int32_t consumed;
    int32_t result;
};
// Shared by all decoders opened through SpyInit; the test clears it before each wrapper call so
// that it holds the calls of one packet.
std::vector<DecodeCall> g_calls;
CodecDecodeFn g_realDecode = nullptr;

// Has the signature of the table's Decode slot. It passes everything on unchanged and records the
// call afterwards, when the consumed count is known.
int32_t SpyDecode(void* codec, const uint8_t* data, int32_t length, uint8_t** pcm, int32_t* pcmLength)
{
    const int32_t consumed = g_realDecode(codec, data, length, pcm, pcmLength);
    g_calls.push_back({data, consumed, 0});
    return consumed;
}

// Init function handed to TmxAacDecoder in place of TAAC_Init. It saves the table's own Decode
// before overwriting the slot; with the two steps swapped, SpyDecode would call itself without
// end. A null table is passed through untouched.
CodecTable* SpyInit()
{
    CodecTable* table = TAAC_Init();
    if (table) {
        g_realDecode = table->Decode;
        table->Decode = &SpyDecode;
    }
    return table;
}

int32_t FfprobeRate(const QString& path)
{
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries", "stream=sample_rate",
                            "-of", "csv=p=0", path});
    probe.waitForFinished(60000);
    // If ffprobe fails or prints no number, toInt gives 0 and the comparison in the test fails.
    return probe.readAllStandardOutput().trimmed().toInt();
}

}  // namespace

TEST(TmxAacEndToEnd, DemuxedPacketsDecodeFrameByFrameAtFfprobesPositions)
{
    mireltest::TempFolder folder;
    const std::string junk(3072, '\x5A');
    const struct
    {
        const char* name;
        int rate;
        int channels;
        bool junk;
    } cases[] = {{"44.1 kHz stereo", 44100, 2, false},
                 {"22.05 kHz mono", 22050, 1, false},
                 {"48 kHz stereo behind 3 KB of junk", 48000, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.FilePath(QString("tone%1.aac").arg(c.rate));
        std::string error;
        tmxmedia::Ffmpeg(
            {"-f", "lavfi", "-i", QString("sine=frequency=440:sample_rate=%1:duration=3").arg(c.rate), "-ac",
             QString::number(c.channels), "-c:a", "aac", "-b:a", "64k", "-f", "adts", path},
            &error);
        ASSERT_TRUE(error.empty()) << error;
        const tmxdemux::ProbedPackets probed = tmxdemux::Probe(path);
        // The 22.05 kHz case has the fewest frames: 3 s * 22050 / 1024 is about 64.
        ASSERT_GT(probed.positions.size(), 50u);
        const std::string file = (c.junk ? junk : std::string()) + tmxdemux::ReadAll(path);
        // ffprobe saw the file without the junk, so its positions move by the junk's length: a
        // frame at 0 is expected at 3072.
        const int64_t shift = c.junk ? int64_t(junk.size()) : 0;
        // Being sorted, the set gives both the first frame as its first element and the number of
        // frames between two offsets as an iterator distance.
        std::set<int64_t> frameStarts;
        for (int64_t p : probed.positions)
            frameStarts.insert(p + shift);
        frameStarts.insert(int64_t(file.size()));  // the end of the last frame

        TmxDemuxNotify notify;
        TmxAacDemuxer demuxer(nullptr, &notify);
        tmxdemux::Feed(demuxer, file, 10240);
        ASSERT_FALSE(notify.infos.empty());
        EXPECT_EQ(notify.infos.back().sampleRate, FfprobeRate(path));
        EXPECT_EQ(notify.infos.back().channels, c.channels);
        EXPECT_EQ(demuxer.HeaderBytes(), *frameStarts.begin()) << "the junk is skipped";

        // Each packet through the wrapper, as a decode engine hands it over.
        TmxAacDecoder decoder(&SpyInit);
        ASSERT_TRUE(decoder.Open());
        // packetAt is the file offset of the current packet, expectedAt the offset where the next
        // decode call must begin. They are kept apart so that a gap between calls shows up, also
        // across a packet boundary.
        int64_t packetAt = demuxer.HeaderBytes();
        int64_t expectedAt = packetAt;
        size_t frames = 0;
        for (const TmxTakenPacket& p : notify.packets) {
            g_calls.clear();
            std::vector<uint8_t> out(1 << 20);
            // Goes in as the capacity of the output buffer and is passed by pointer, so it is set
            // afresh for each packet.
            int outLength = static_cast<int>(out.size());
            const auto* data = reinterpret_cast<const uint8_t*>(p.data.data());
            ASSERT_TRUE(decoder.Decode(data, static_cast<int>(p.data.size()), out.data(), &outLength));
            for (const DecodeCall& call : g_calls) {
                // Turns the recorded pointer into a file offset: a call 400 bytes into a packet
                // that starts at 3072 is at 3472.
                const int64_t at = packetAt + (call.input - data);
                EXPECT_EQ(at, expectedAt) << "each call goes on where the last one stopped";
                ASSERT_TRUE(frameStarts.count(at)) << at;
                ASSERT_TRUE(frameStarts.count(at + call.consumed)) << at + call.consumed;
                const auto first = frameStarts.find(at);
                const auto last = frameStarts.find(at + call.consumed);
                // Both lookups succeed because of the two assertions above. A call that consumed
                // nothing would give a distance of 0 and fail the lower bound.
                const auto n = static_cast<size_t>(std::distance(first, last));
                EXPECT_GE(n, 1u);
                EXPECT_LE(n, 4u) << "the wrapper's frame limit";
                frames += n;
                expectedAt = at + call.consumed;
            }
            packetAt += static_cast<int64_t>(p.data.size());
        }
        // The calls were contiguous, so a matching total means the decoder saw every frame of the
        // file once.
        EXPECT_EQ(frames, probed.positions.size());
        decoder.Close();

        // The codec alone over the whole file finds its first frame past the junk.
        TmxAacDecoder whole(&SpyInit);
        ASSERT_TRUE(whole.Open());
        g_calls.clear();
        std::vector<uint8_t> out(1 << 20);
        int outLength = static_cast<int>(out.size());
        const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
        // Here the junk is not cut off by a demuxer, so in the last case the first call has to
        // cross 3072 bytes of it by itself.
        ASSERT_TRUE(whole.Decode(bytes, static_cast<int>(file.size()), out.data(), &outLength));
        ASSERT_FALSE(g_calls.empty());
        EXPECT_TRUE(frameStarts.count(g_calls[0].consumed)) << "the first call ends at a frame";
        // Ending beyond the first frame's start means that the call took at least one frame and
        // did not merely skip to it.
        EXPECT_GT(g_calls[0].consumed, *frameStarts.begin());
        EXPECT_EQ(g_calls.back().input - bytes + g_calls.back().consumed, int64_t(file.size()));
    }
}

TEST(TmxAacEndToEnd, RandomBytesGiveAFailedProbe)
{
    // The generator's output for a fixed seed is defined by the C++ standard, so each run tests
    // the same bytes.
    std::mt19937 random(104);
    std::string bytes(20000, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random());
    // Starting at -1 shows that the failed probe really writes 0 to the rate.
    int32_t rate = -1;
    int32_t channels = -1;
    EXPECT_EQ(
        TmxAacProbe(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()), &rate, &channels),
        TmxAacProbeResult::kFailed);
    EXPECT_EQ(rate, 0);
    TmxDemuxNotify notify;
    TmxAacDemuxer demuxer(nullptr, &notify);
    // The demuxer has to reach the same verdict on its own when the bytes arrive in small blocks.
    tmxdemux::Feed(demuxer, bytes, 4096);
    EXPECT_TRUE(notify.packets.empty());
    ASSERT_FALSE(notify.infos.empty());
    EXPECT_EQ(notify.infos.back().audioCodec, int32_t(kTmxAudioUnsupported));
}
