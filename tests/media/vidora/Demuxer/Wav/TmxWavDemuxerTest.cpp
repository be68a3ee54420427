/*
 * Checks the WAV demuxer's output against ffmpeg's decode of the same file, sample for sample. The
 * fixture makes three files once, each kept in memory with its decoded samples, and the tests feed
 * them whole, in pieces, with inserted chunks, cut short or with damaged headers. TmxDemuxNotify
 * collects the packets, infos, errors and seek positions, and can refuse packets or seeks. After a
 * successful seek the test itself feeds on from the byte position that was asked for.
 */
#include "media/vidora/Demuxer/Wav/TmxWavDemuxer.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/Demuxer/TmxDemuxFeed.h"
#include "tests/media/vidora/Demuxer/TmxDemuxNotify.h"
#include "tests/media/vidora/TmxTestMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

struct WavMedia
{
    std::string file;  // the WAV file's bytes
    // The decode has 16 bits per sample whatever the file holds, so for an 8-bit file it is twice
    // as long as the data chunk.
    std::string pcm;   // ffmpeg's s16le decode of it
};

// Little-endian fields of a WAV header as bytes, for hand-made variants.
void Put32(std::string& s, size_t at, uint32_t v)
{
    // Overwrites four bytes in place, lowest first; the string must already reach that far. 300001
    // is stored as E1 93 04 00 in hex.
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
}

void Put16(std::string& s, size_t at, uint16_t v)
{
    s[at] = static_cast<char>(v);
    s[at + 1] = static_cast<char>(v >> 8);
}

// The media is shared by the tests and must stay as made, so a test that needs another header or
// length edits its own copy.
class TmxWavDemuxerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The folder has to exist before the first Make, which writes into it.
        s_folder = new mireltest::TempFolder;
        s_s16 = Make("s16.wav", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=10",
                                 "-ac", "2", "-c:a", "pcm_s16le", "-fflags", "+bitexact"});
        s_u8 = Make("u8.wav", {"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=8000:duration=1.3", "-ac",
                               "1", "-c:a", "pcm_u8", "-fflags", "+bitexact"});
        // Without bitexact ffmpeg writes a LIST chunk between "fmt " and "data".
        s_list = Make("list.wav", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3",
                                   "-ac", "2", "-c:a", "pcm_s16le", "-metadata", "title=Tone"});
    }
    static void TearDownTestSuite()
    {
        // The WavMedia strings hold the bytes themselves, so nothing reads the files once they
        // have been made.
        delete s_folder;
        s_folder = nullptr;
    }

    static WavMedia Make(const QString& name, QStringList arguments)
    {
        const QString path = s_folder->FilePath(name);
        std::string error;
        // The output path goes last, where ffmpeg expects it. The second run writes the samples to
        // its standard output ("-"), which Ffmpeg returns.
        tmxmedia::Ffmpeg(arguments << path, &error);
        const QByteArray pcm = tmxmedia::Ffmpeg({"-i", path, "-f", "s16le", "-"}, &error);
        EXPECT_TRUE(error.empty()) << error;
        return {tmxdemux::ReadAll(path), std::string(pcm.constData(), pcm.size())};
    }

    static mireltest::TempFolder* s_folder;
    static WavMedia s_s16, s_u8, s_list;
};

mireltest::TempFolder* TmxWavDemuxerTest::s_folder = nullptr;
WavMedia TmxWavDemuxerTest::s_s16, TmxWavDemuxerTest::s_u8, TmxWavDemuxerTest::s_list;

// Gives the offset of the first sample: the 4-byte id and the 4-byte size are skipped, and 0 means
// not found. It takes the first "data" anywhere, so chunks inserted before it must not contain
// that word.
size_t DataOffset(const std::string& file)
{
    const size_t at = file.find("data");
    return at == std::string::npos ? 0 : at + 8;
}

}  // namespace

TEST_F(TmxWavDemuxerTest, PcmEqualsFfmpegsDecodeWhateverTheDeliverySize)
{
    // A packet holds 200 ms of 16-bit samples: 44100 * 2 channels * 2 bytes / 5 = 35280, and 8000
    // * 2 / 5 = 3200 for the mono file, though that comes from only 1600 bytes of input.
    const struct
    {
        const char* name;
        const WavMedia* media;
        size_t piece;
        int32_t chunkBytes;  // of a packet
        int32_t durationMs;
        int32_t channels, sampleRate;
    } cases[] = {
        {"s16 stereo 44.1 kHz", &s_s16, 10240, 35280, 10000, 2, 44100},
        {"s16 stereo, one block", &s_s16, SIZE_MAX, 35280, 10000, 2, 44100},
        {"u8 mono 8 kHz", &s_u8, 10240, 3200, 1300, 1, 8000},
        {"u8, 1-byte pieces", &s_u8, 1, 3200, 1300, 1, 8000},
        {"u8, 40-byte pieces", &s_u8, 40, 3200, 1300, 1, 8000},
        {"with a LIST chunk", &s_list, 10240, 35280, 3000, 2, 44100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.media->file.empty());
        TmxDemuxNotify notify;
        TmxWavDemuxer demuxer(nullptr, &notify);
        ASSERT_TRUE(demuxer.Ready());
        // The header of this file is 44 bytes long, so 40 bytes stop right before the size of
        // "data". The rest is then fed from offset 40.
        if (c.piece == 40) {
            // The first 40 bytes give nothing yet.
            EXPECT_TRUE(demuxer.Input(reinterpret_cast<const uint8_t*>(c.media->file.data()), 40, 0,
                                      c.media->file.size()));
            EXPECT_TRUE(notify.infos.empty());
            tmxdemux::Feed(demuxer, c.media->file, c.piece, 40);
        } else {
            tmxdemux::Feed(demuxer, c.media->file, c.piece);
        }
        EXPECT_TRUE(notify.errors.empty());
        EXPECT_TRUE(notify.Joined() == c.media->pcm) << "PCM differs from ffmpeg's";
        // The 1.3 s file decodes to 20800 bytes: six packets of 3200 and a seventh of 1600, which
        // lasts 1600 * 1000 / 16000 = 100 ms.
        const size_t whole = c.media->pcm.size() / c.chunkBytes;
        ASSERT_EQ(notify.packets.size(), whole + (c.media->pcm.size() % c.chunkBytes ? 1 : 0));
        for (size_t i = 0; i < notify.packets.size(); ++i) {
            const TmxPacketHeader& h = notify.packets[i].header;
            EXPECT_EQ(h.type, uint32_t(kTmxAudioPcm));
            EXPECT_EQ(h.seq, int32_t(i));
            EXPECT_EQ(h.timestamp, int32_t(i * 200));
            EXPECT_EQ(h.key, 0u);
            EXPECT_EQ(h.mediaInfo.audioCodec, kTmxAudioPcm);
            if (i < whole) {
                EXPECT_EQ(h.length, c.chunkBytes);
                EXPECT_EQ(h.duration, 200);
            } else {  // the samples short of a chunk at the end
                EXPECT_EQ(h.duration, int32_t(int64_t(h.length) * 1000 / (c.sampleRate * c.channels * 2)));
            }
        }
        ASSERT_EQ(notify.infos.size(), 1u);
        const TmxMediaInfo& info = notify.infos[0];
        EXPECT_EQ(info.container, kTmxDemuxWav);
        EXPECT_EQ(info.durationMs, c.durationMs);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.sampleRate, c.sampleRate);
        // The bit depth is that of the samples sent, while the bit rate below is that of the file:
        // 8000 * 8 = 64000 for the 8-bit one.
        EXPECT_EQ(info.bitsPerSample, 16);
        EXPECT_EQ(info.audioBitrate, c.sampleRate * c.channels * (c.media == &s_u8 ? 8 : 16));
    }
}

TEST_F(TmxWavDemuxerTest, ChunksOfNoUseAreSkippedAndSeeksLandOnTheSampleGrid)
{
    // An odd-sized chunk (with its pad byte) and one larger than the input buffer before "data".
    std::string file = s_list.file;
    const size_t data = file.find("data");
    // Chunks in a RIFF file start at even offsets. The size field says 5 and leaves out the pad
    // byte, so a reader that skips only 5 bytes lands one byte before "junk".
    std::string extra = std::string("odd ") + std::string(4, '\0') + "12345" + '\0';
    Put32(extra, 4, 5);
    std::string big = std::string("junk") + std::string(4, '\0') + std::string(300001, 'j') + '\0';
    Put32(big, 4, 300001);
    file.insert(data, extra + big);
    // Taken after the insertion, which moved "data" back.
    const size_t offset = DataOffset(file);

    TmxDemuxNotify notify;
    TmxWavDemuxer demuxer(nullptr, &notify);
    tmxdemux::Feed(demuxer, file, 10240);
    EXPECT_TRUE(notify.errors.empty());
    EXPECT_TRUE(notify.Joined() == s_list.pcm);

    EXPECT_FALSE(demuxer.Seek(3001)) << "beyond the duration";
    EXPECT_FALSE(demuxer.Seek(-200));
    notify.allowSeek = false;
    EXPECT_FALSE(demuxer.Seek(1000)) << "the source refused";
    notify.allowSeek = true;
    // Cleared so that Joined covers only what follows the seek.
    notify.packets.clear();
    ASSERT_TRUE(demuxer.Seek(1234));
    // The chunk holding 1234 ms, counted from the first sample.
    EXPECT_EQ(notify.seeks.back(), int64_t(offset + 6 * 35280));
    tmxdemux::Feed(demuxer, file, 10240, notify.seeks.back());
    ASSERT_FALSE(notify.packets.empty());
    EXPECT_EQ(notify.packets[0].header.timestamp, 1234);
    // The 3 s played before gave 15 packets, numbered 0 to 14.
    EXPECT_EQ(notify.packets[0].header.seq, 15) << "the counter goes on";
    EXPECT_TRUE(notify.Joined() == s_list.pcm.substr(6 * 35280));
}

TEST_F(TmxWavDemuxerTest, RefusedPacketsAndATruncatedEndLoseNoSample)
{
    TmxDemuxNotify notify;
    // A refused packet must be offered again with the same number, so the 10 s still give 50
    // packets numbered 0 to 49.
    notify.refuse = [](int offer) { return offer % 3 == 0; };
    TmxWavDemuxer demuxer(nullptr, &notify);
    tmxdemux::Feed(demuxer, s_s16.file, 10240);
    EXPECT_TRUE(notify.Joined() == s_s16.pcm);
    ASSERT_EQ(notify.packets.size(), 50u);
    EXPECT_EQ(notify.packets.back().header.seq, 49);

    // Cut inside a sample frame: the whole frames short of a chunk come out at the end.
    const size_t offset = DataOffset(s_s16.file);
    // 1003 bytes are 250 stereo frames of 4 bytes and 3 bytes over. Those 3 are not sent, and 1000
    // bytes at 176400 bytes/s last 5.67 ms, reported as 5.
    const std::string truncated = s_s16.file.substr(0, offset + 2 * 35280 + 1003);
    TmxDemuxNotify cut;
    TmxWavDemuxer shorter(nullptr, &cut);
    tmxdemux::Feed(shorter, truncated, 10240);
    ASSERT_EQ(cut.packets.size(), 3u);
    EXPECT_EQ(cut.packets[2].header.length, 1000);
    EXPECT_EQ(cut.packets[2].header.duration, 5);
    EXPECT_TRUE(cut.Joined() == s_s16.pcm.substr(0, 2 * 35280 + 1000));
}

TEST_F(TmxWavDemuxerTest, UnusableHeadersAreReportedOnce)
{
    const std::string& good = s_u8.file;  // RIFF, "fmt " at 12 (size 16), "data" at 36
    ASSERT_EQ(good.substr(36, 4), "data");
    // Each case gets its own copy of the good file with one property changed, so the error can be
    // put down to that change.
    auto edited = [&](auto change) {
        std::string s = good;
        change(s);
        return s;
    };
    // A rate of 1 Hz leaves less than one sample in 200 ms, so there is no packet size to work
    // with.
    const struct
    {
        const char* name;
        std::string file;
    } cases[] = {
        {"junk before RIFF", "JUNK" + good},
        {"not WAVE", edited([](std::string& s) { s.replace(8, 4, "AVI "); })},
        {"float samples", edited([](std::string& s) { Put16(s, 20, 3); })},
        {"byte rate 0", edited([](std::string& s) { Put32(s, 28, 0); })},
        {"200 ms of no bytes", edited([](std::string& s) { Put32(s, 24, 1); })},
        {"fmt too short", edited([](std::string& s) { Put32(s, 16, 8); })},
        {"data without fmt", edited([](std::string& s) { s.replace(12, 4, "fmx "); })},
        {"no channels", edited([](std::string& s) { Put16(s, 22, 0); })},
        {"chunks beyond any buffer", edited([](std::string& s) {
             // Together these fields ask for nearly 2 to the power of 64 bits per second, more
             // than a signed 64-bit number can hold.
             Put16(s, 22, 0xFFFF);
             Put32(s, 24, 0xFFFFFFFF);
             Put16(s, 34, 0xFFFF);
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TmxDemuxNotify notify;
        TmxWavDemuxer demuxer(nullptr, &notify);
        tmxdemux::Feed(demuxer, c.file, 100);
        // The whole list is compared, so a second report while the remaining pieces arrive would
        // fail as well.
        EXPECT_EQ(notify.errors, std::vector<int>{4095});
        EXPECT_TRUE(notify.packets.empty());
    }
}
