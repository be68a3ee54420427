/*
 * Runs MP3 and MP2 files made by ffmpeg through TmxMp123Demuxer and compares packets with
 * ffprobe's frame list. Make encodes and probes, Feed delivers, and FramesPerPacket recounts the
 * frames so that each packet's time can be looked up by the index of its first frame. Seeking
 * takes three steps here: Seek reports a byte position, Reset prepares the demuxer, and delivery
 * resumes from that position. Input without an early frame has to end in the failed state.
 */
#include "media/vidora/Demuxer/Es/TmxMp123Demuxer.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/Demuxer/TmxDemuxFeed.h"
#include "tests/media/vidora/Demuxer/TmxDemuxNotify.h"
#include "tests/media/vidora/TmxTestMedia.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Probed
{
    std::string file;
    std::vector<int32_t> frameMs;  // ffprobe's packet times, truncated to ms
    int64_t firstAudio = -1;       // byte position of ffprobe's first packet
};

// The sine source is mono and no channel count is asked for, which is why the tests expect one
// channel. The encode arguments go between input and output path, where ffmpeg applies them to the
// output.
Probed Make(const mireltest::TempFolder& folder, const QString& name, const QStringList& encode)
{
    const QString path = folder.FilePath(name);
    std::string error;
    tmxmedia::Ffmpeg(QStringList{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=10"} +
                         encode + QStringList{path},
                     &error);
    EXPECT_TRUE(error.empty()) << error;
    const tmxdemux::ProbedPackets packets = tmxdemux::Probe(path);
    // With no packets listed the position stays -1; the tests check the frame count before they
    // rely on it.
    Probed probed{tmxdemux::ReadAll(path), packets.ms, packets.positions.empty() ? -1 : packets.positions[0]};
    return probed;
}

// The frames of `packets` in order: a frame count per packet from the frame headers.
std::vector<int> FramesPerPacket(const TmxDemuxNotify& notify)
{
    std::vector<int> counts;
    for (const auto& p : notify.packets) {
        int frames = 0;
        // Four bytes are a complete MPEG audio header, so a shorter rest is not parsed. Anything
        // that is not a header ends the count early and shows up as a wrong frame total.
        for (size_t at = 0; at + 4 <= p.data.size();) {
            TmxMpegAudioHeader h;
            if (!MpegAudioParseHeader(reinterpret_cast<const uint8_t*>(p.data.data()) + at, 4, &h))
                break;
            at += h.frameSize;
            ++frames;
        }
        counts.push_back(frames);
    }
    return counts;
}

// Slots are 256 bytes apart and start with one encoding byte: slot 2 begins at 512 and its text at
// 513. The text is read up to its terminating zero.
std::string Text(const TmxContentInfo& info, int slot)
{
    return std::string(reinterpret_cast<const char*>(info.bytes) + slot * 256 +
                       1);  // after the encoding byte
}

}  // namespace

TEST(TmxMp123Demuxer, PacketsOfWholeFramesAtFfprobesTimesAfterTagsAndJunk)
{
    mireltest::TempFolder folder;
    const Probed mp3 = Make(folder, "tone.mp3",
                            {"-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version", "3", "-metadata",
                             "title=Tone", "-metadata", "artist=Maker", "-metadata", "album=Set", "-metadata",
                             "genre=Test", "-metadata", "copyright=Nobody", "-metadata", "date=2024"});
    const Probed mp2 = Make(folder, "tone.mp2", {"-c:a", "mp2", "-b:a", "192k"});
    ASSERT_GT(mp3.frameMs.size(), 300u);
    ASSERT_GT(mp2.frameMs.size(), 300u);
    const std::string junk(3072, '\x11');
    const struct
    {
        const char* name;
        std::string file;
        const Probed* probed;
        // ffprobe's first packet lies behind both the ID3 tag and the Info frame, so the demuxer
        // must leave out the two of them.
        int64_t audioAt;  // where the first audio frame is in `file`
        bool tagged;
    } cases[] = {
        {"MP3 with an ID3v2.3 tag and an Info frame", mp3.file, &mp3, mp3.firstAudio, true},
        {"MP2 after 3 KB of junk", junk + mp2.file, &mp2, int64_t(junk.size()) + mp2.firstAudio, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TmxDemuxNotify notify;
        // Every third offer is refused; the byte comparison then fails if a refused packet is lost
        // or sent twice.
        notify.refuse = [](int offer) { return offer % 3 == 0; };
        TmxMp123Demuxer demuxer(nullptr, &notify);
        tmxdemux::Feed(demuxer, c.file, 10240);
        EXPECT_EQ(demuxer.HeaderBytes(), c.audioAt);
        EXPECT_TRUE(notify.Joined() == c.file.substr(c.audioAt)) << "every frame once, in order";
        const std::vector<int> frames = FramesPerPacket(notify);
        size_t frame = 0;
        for (size_t i = 0; i < notify.packets.size(); ++i) {
            const TmxPacketHeader& h = notify.packets[i].header;
            EXPECT_EQ(h.seq, int32_t(i));
            EXPECT_EQ(h.type, uint32_t(kTmxAudioMpeg));
            // A frame lasts 26.12 ms: eleven are 287.3 ms, twelve would be 313.5 ms.
            EXPECT_LE(frames[i], 11) << "at most 300 ms of 1152-sample frames";
            ASSERT_LT(frame, c.probed->frameMs.size());
            EXPECT_EQ(h.timestamp, c.probed->frameMs[frame]) << "packet " << i;
            // The duration is the difference of two truncated running times, so rounding does not
            // build up. With packets of eleven frames the ends fall at 287, 574 and 862 ms, which
            // gives durations of 287, 287 and 288.
            EXPECT_EQ(h.duration, int32_t((int64_t(frame + frames[i]) * 1152000 / 44100) -
                                          (int64_t(frame) * 1152000 / 44100)));
            frame += frames[i];
        }
        EXPECT_EQ(frame, c.probed->frameMs.size());
        ASSERT_FALSE(notify.infos.empty());
        EXPECT_EQ(notify.infos.back().sampleRate, 44100);
        EXPECT_EQ(notify.infos.back().channels, 1);
        EXPECT_NEAR(notify.infos.back().durationMs, 10000, 100);
        if (c.tagged) {
            ASSERT_EQ(notify.contents.size(), 1u);
            EXPECT_EQ(notify.packetsBeforeContent, 0u) << "the texts come before any packet";
            const char* texts[6] = {"Tone", "Maker", "Set", "Test", "Nobody", "2024"};
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(Text(notify.contents[0], k), texts[k]) << k;
        }
    }
}

TEST(TmxMp123Demuxer, SeekByBytesInProportionAndResynchronise)
{
    mireltest::TempFolder folder;
    const Probed mp3 = Make(folder, "tone.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"});
    TmxDemuxNotify notify;
    TmxMp123Demuxer demuxer(nullptr, &notify);
    tmxdemux::Feed(demuxer, mp3.file, 10240);
    const int32_t duration = notify.infos.back().durationMs;
    const int64_t audio = int64_t(mp3.file.size()) - demuxer.HeaderBytes();
    notify.packets.clear();
    EXPECT_FALSE(demuxer.Seek(-5));
    ASSERT_TRUE(demuxer.Seek(5000));
    // Proportional to the audio bytes only: with 160000 bytes lasting 10000 ms, 5000 ms is 80000
    // bytes past the header.
    const int64_t at = demuxer.HeaderBytes() + int64_t(5000) * audio / duration;
    ASSERT_EQ(notify.seeks.back(), at);
    // Called between the seek and the new delivery, so that the blocks from the new position start
    // afresh.
    ASSERT_TRUE(demuxer.Reset());
    tmxdemux::Feed(demuxer, mp3.file, 10240, at);
    ASSERT_FALSE(notify.packets.empty());
    const TmxPacketHeader& first = notify.packets[0].header;
    EXPECT_GE(first.timestamp, 5000);
    // The position usually falls inside a frame, and the next header is less than one frame of
    // 26.1 ms away; 30 ms leaves room for that.
    EXPECT_LT(first.timestamp, 5030) << "the first frame after the byte position";
    EXPECT_EQ(first.seq, 0);
    TmxMpegAudioHeader h;
    EXPECT_TRUE(MpegAudioParseHeader(reinterpret_cast<const uint8_t*>(notify.packets[0].data.data()), 4, &h));
    const std::string joined = notify.Joined();
    // The exact frame where output resumed is not known here, so the packets are compared with the
    // same number of bytes at the end of the file.
    EXPECT_TRUE(joined == mp3.file.substr(mp3.file.size() - joined.size()));
}

// In the first case a valid frame header does follow, but at offset 1048577, just past 1 MiB, and
// it must not be accepted any more. In the second case the data ends after 5000 bytes without a
// header. Both have to report unsupported audio and give no packet.
TEST(TmxMp123Demuxer, StreamsWithoutAFrameSoonEnough)
{
    const struct
    {
        const char* name;
        std::string file;
    } cases[] = {
        {"1 MiB and a byte of junk",
         std::string(0x100001, '\x11') + std::string("\xFF\xFB\x90\x64", 4) + std::string(4000, '\0')},
        {"no frame at all", std::string(5000, '\x22')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TmxDemuxNotify notify;
        TmxMp123Demuxer demuxer(nullptr, &notify);
        tmxdemux::Feed(demuxer, c.file, 10240);
        EXPECT_EQ(demuxer.State(), TmxMp123Demuxer::kFailed);
        ASSERT_FALSE(notify.infos.empty());
        EXPECT_EQ(notify.infos.back().audioCodec, int32_t(kTmxAudioUnsupported));
        EXPECT_TRUE(notify.packets.empty());
    }
}
