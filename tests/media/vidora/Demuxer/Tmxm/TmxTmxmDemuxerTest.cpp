/*
 * Builds TMXM streams in memory, or has the tmxm_mux tool write them from an MP4, and checks what
 * the demuxer delivers from them. MakeMedia encodes real H.264 and AMR, MakeStream lays it out as
 * header, index and packets, and tmxdemux::Feed passes the bytes on in pieces that need not match
 * packet borders. The delivered packets are collected by TmxDemuxNotify and compared with the
 * source units byte for byte or by total size. The tests need ffmpeg, and the MP4 one also ffprobe
 * and the muxer.
 */
#include "media/vidora/Demuxer/Common/TmxEsFrames.h"
#include "media/vidora/Demuxer/Tmxm/TmxTmxmDemuxer.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/Decoder/TmxAmrMedia.h"
#include "tests/media/vidora/Demuxer/TmxDemuxFeed.h"
#include "tests/media/vidora/Demuxer/TmxDemuxNotify.h"
#include "tests/media/vidora/TmxLogCapture.h"
#include "tests/media/vidora/TmxTestMedia.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <string>
#include <vector>

namespace {

// Gives the low n bytes of v, highest first: Be(258, 4) is 00 00 01 02. Higher bits are dropped
// silently, so v must fit in n bytes.
std::string Be(uint32_t v, int n)
{
    std::string s;
    for (int i = n - 1; i >= 0; --i)
        s += char((v >> (8 * i)) & 0xFF);
    return s;
}

// Writes TMXM streams: the header with its descriptors, the index, and `$` packets.
struct TmxmWriter
{
    // Descriptor words: id, codec, -, rate or width, height, channels, duration.
    static std::string Descriptor(uint32_t id, uint32_t codec, uint32_t a, uint32_t b, uint32_t c,
                                  uint32_t ms)
    {
        // Seven words make 28 bytes, so a head with two descriptors is 4 + 2 * 28 = 60 bytes long.
        return Be(id, 4) + Be(codec, 4) + Be(0, 4) + Be(a, 4) + Be(b, 4) + Be(c, 4) + Be(ms, 4);
    }
    static std::string Packet(uint32_t track, uint32_t ms, const std::string& payload)
    {
        // The track sits in the top 3 bits and the time in the low 29: track 1 at 1000 ms is
        // 0x200003E8. The length counts the 7 header bytes (marker 1, word 4, length 2), so a
        // payload may have at most 65528 bytes. Masking the time lets callers run past 29 bits to
        // produce a wrap.
        return "$" + Be((track << 29) | (ms & 0x1FFFFFFF), 4) + Be(uint32_t(payload.size() + 7), 2) + payload;
    }
};

struct Media
{
    std::vector<std::string> units;  // H.264 access units, 25 per second, the first with parameter sets
    std::vector<std::string> amr;    // AMR-NB frames of 20 ms, header byte first
};

Media MakeMedia(const mireltest::TempFolder& folder)
{
    Media media;
    std::string error;
    const QString h264 = folder.FilePath("v.264");
    // Four seconds at 25 pictures give 100 units. Without B-frames, stream order is display order,
    // so unit i belongs at i * 40 ms; the key frame interval of 25 is what MakeStream's index
    // relies on.
    tmxmedia::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=176x144:rate=25", "-t", "4", "-c:v", "libx264",
                      "-g", "25", "-bf", "0", "-f", "h264", h264},
                     &error);
    EXPECT_TRUE(error.empty()) << error;
    QFile v(h264);
    v.open(QIODevice::ReadOnly);
    for (const QByteArray& u : tmxmedia::H264AccessUnits(v.readAll()))
        media.units.emplace_back(u.constData(), u.size());
    const std::vector<uint8_t> amr = tmxmedia::AmrFile(200);
    // Skips the 6-byte magic at the start of an AMR file. The loop ends at a header byte without a
    // usable size or at a cut-off frame, so the list holds only whole frames.
    for (size_t i = 6; i < amr.size();) {
        const int32_t n = AmrFrameSize(amr[i]);
        if (n <= 0 || i + n > amr.size())
            break;
        media.amr.emplace_back(reinterpret_cast<const char*>(amr.data()) + i, n);
        i += n;
    }
    return media;
}

// A stream of video (track 1) and AMR (track 0) from `start` ms on, with an index entry at every
// key frame (every 25th unit). `garbage` goes between packets after every tenth video unit.
std::string MakeStream(const Media& media, uint32_t durationMs, uint32_t start, const std::string& garbage,
                       std::vector<std::pair<uint32_t, uint32_t>>* index = nullptr)
{
    std::string head = Be(2, 4) + TmxmWriter::Descriptor(1, 258, 176, 144, 0, durationMs) +
                       TmxmWriter::Descriptor(0, 516, 8000, 0, 1, durationMs);
    std::string packets;
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    size_t a = 0;
    for (size_t v = 0; v < media.units.size(); ++v) {
        const uint32_t ms = start + uint32_t(v * 40);
        // Index times leave out `start`, unlike the packet times. The position is still relative
        // to the first packet here, because the size of the table in front is not known until all
        // entries are counted.
        if (v % 25 == 0)
            entries.push_back({uint32_t(v * 40), uint32_t(packets.size())});
        packets += TmxmWriter::Packet(1, ms, media.units[v]);
        // Adds the sound that begins before this picture ends: after unit 0 the frames at 0 and 20
        // ms, then two more for each unit while they last.
        while (a < media.amr.size() && a * 20 < (v + 1) * 40)
            packets += TmxmWriter::Packet(0, start + uint32_t(a * 20), media.amr[a]), ++a;
        if (v % 10 == 9)
            packets += garbage;
    }
    std::string table;
    if (durationMs != 0) {
        // Positions count from the start of the stream, so the table must include its own size.
        // With 100 units there are 4 entries, and the first packet lies at 60 + 4 + 32 = 96. With
        // duration 0 even the entry count is left out.
        const uint32_t base = uint32_t(head.size() + 4 + 8 * entries.size());
        table = Be(uint32_t(entries.size()), 4);
        for (auto& e : entries)
            table += Be(e.first, 4) + Be(e.second + base, 4), e.second += base;
    }
    // Must follow the table loop, which turns the entries into absolute positions;
    // SeekLandsOnTheNearerIndexEntry compares them with the requested source position.
    if (index)
        *index = entries;
    return head + table + packets;
}

// Returns copies, so a result stays valid when more is fed to the demuxer.
std::vector<TmxTakenPacket> OfTrack(const TmxDemuxNotify& notify, uint32_t track)
{
    std::vector<TmxTakenPacket> out;
    for (const auto& p : notify.packets)
        if (p.header.trackId == track)
            out.push_back(p);
    return out;
}

}  // namespace

TEST(TmxTmxmDemuxer, PacketsComeOutWholeOverGarbageAndAcrossTheWrap)
{
    mireltest::TempFolder folder;
    const Media media = MakeMedia(folder);
    ASSERT_GT(media.units.size(), 90u);
    ASSERT_GT(media.amr.size(), 150u);
    // A packet of an unknown track, garbage with a marker and an implausible audio length, a packet
    // of length 3 and one of length 0.
    const std::string garbage =
        TmxmWriter::Packet(3, 0, "xyz") + std::string("\x11\x22$\x00\x00\x00\x00\x7F\xFF\x33", 10) +
        std::string("$\x20\x00\x00\x00\x00\x03", 7) + std::string("$\x00\x00\x00\x00\x00\x00", 7);
    const struct
    {
        const char* name;
        // In the second case unit 25, at 1000 ms, gets the highest 29-bit value, and unit 26 wraps
        // round to 39.
        uint32_t start;
    } cases[] = {{"from 1000 ms", 1000}, {"across the 29-bit wrap", 0x1FFFFFFF - 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TmxLogCapture log;
        TmxDemuxNotify notify;
        TmxTmxmDemuxer demuxer(nullptr, &notify);
        ASSERT_TRUE(demuxer.Ready());
        tmxdemux::Feed(demuxer, MakeStream(media, 4000, c.start, garbage), 3000);
        // The two spaces belong to the logged text; the track 3 packet in the garbage triggers it.
        EXPECT_TRUE(log.Has("unknown  TrackID!"));
        const auto units = OfTrack(notify, 1);
        ASSERT_EQ(units.size(), media.units.size());
        for (size_t i = 0; i < units.size(); ++i) {
            EXPECT_EQ(units[i].data, media.units[i]) << "unit " << i;
            // Times are checked only without a wrap: after one the demuxer adds 47721000 rather
            // than 2^29 (536870912), so later units do not come out at i * 40.
            if (c.start == 1000) {
                EXPECT_EQ(units[i].header.timestamp, int32_t(i * 40)) << "unit " << i;
            }
        }
        // This unit brings its own parameter sets and is expected with key 2.
        EXPECT_EQ(units[0].header.key, 2u);
        ASSERT_FALSE(notify.infos.empty());
        EXPECT_EQ(notify.infos[0].width, 176);
        EXPECT_EQ(notify.infos[0].durationMs, 4000);
        const auto sound = OfTrack(notify, 0);
        std::string joined, frames;
        for (const auto& s : sound) {
            joined += s.data;
            EXPECT_EQ(s.header.type, uint32_t(kTmxAudioAmrNb));
        }
        for (const auto& f : media.amr)
            frames += f;
        // Compares joined bytes because one packet gathers several frames; a lost, repeated or
        // damaged frame would still show.
        EXPECT_TRUE(joined == frames) << "every AMR frame once, in order";
        // 300 ms aggregates; in the last block of the stream every frame goes at once.
        ASSERT_GT(sound.size(), 10u);
        // Ten aggregates of 15 frames use up the first 150 frames, 3 seconds of sound, which is
        // why more than 150 are required above.
        for (size_t i = 0; c.start == 1000 && i < 10; ++i) {
            EXPECT_EQ(sound[i].header.duration, 300) << "aggregate " << i;
            EXPECT_EQ(sound[i].header.timestamp, int32_t(i * 300));
        }
    }
}

TEST(TmxTmxmDemuxer, TheVideoWrapAdds47721000Ms)
{
    mireltest::TempFolder folder;
    const Media media = MakeMedia(folder);
    std::string stream = Be(1, 4) + TmxmWriter::Descriptor(1, 258, 176, 144, 0, 0);
    stream += TmxmWriter::Packet(1, 5000, media.units[0]) + TmxmWriter::Packet(1, 5040, media.units[1]) +
              TmxmWriter::Packet(1, 10, media.units[2]) + TmxmWriter::Packet(1, 50, media.units[3]);
    TmxDemuxNotify notify;
    TmxTmxmDemuxer demuxer(nullptr, &notify);
    tmxdemux::Feed(demuxer, stream + std::string(8, '\0'), 100);
    ASSERT_GE(notify.packets.size(), 4u);
    EXPECT_EQ(notify.packets[1].header.timestamp, 40);
    // The time falls from 5040 to 10, which counts as a wrap. The first time, 5000, stays the
    // base, so the result is 47716010.
    EXPECT_EQ(notify.packets[2].header.timestamp, 10 + 47721000 - 5000);
}

TEST(TmxTmxmDemuxer, LiveStreamsWaitForParameterSets)
{
    mireltest::TempFolder folder;
    const Media media = MakeMedia(folder);
    // Starts at the second unit (no parameter sets) and carries the first again later.
    std::string stream = Be(2, 4) + TmxmWriter::Descriptor(0, 516, 8000, 0, 1, 0) +
                         TmxmWriter::Descriptor(1, 258, 176, 144, 0, 0);
    // Units 1 to 4 and the sound beside them must all be dropped. Their times still matter: 40
    // becomes the base, which puts the later key frame at 200 - 40 = 160.
    for (int i = 1; i < 5; ++i)
        stream += TmxmWriter::Packet(1, uint32_t(i * 40), media.units[i]) +
                  TmxmWriter::Packet(0, uint32_t(i * 40), media.amr[i]);
    stream += TmxmWriter::Packet(1, 200, media.units[0]) + TmxmWriter::Packet(0, 200, media.amr[10]);
    TmxDemuxNotify notify;
    TmxTmxmDemuxer demuxer(nullptr, &notify);
    tmxdemux::Feed(demuxer, stream, 64);
    const auto units = OfTrack(notify, 1);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].data, media.units[0]);
    EXPECT_EQ(units[0].header.timestamp, 160);  // from the first video timestamp seen
    // The only sound came after the parameter sets (the stream ended on it).
    const auto sound = OfTrack(notify, 0);
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ(sound[0].data, media.amr[10]);
}

TEST(TmxTmxmDemuxer, SeekLandsOnTheNearerIndexEntry)
{
    mireltest::TempFolder folder;
    const Media media = MakeMedia(folder);
    std::vector<std::pair<uint32_t, uint32_t>> index;
    const std::string stream = MakeStream(media, 4000, 0, "", &index);
    ASSERT_GE(index.size(), 3u);  // 0, 1000, 2000 ... ms
    // Entries lie 1000 ms apart. At 500 both neighbours are equally near and the earlier wins,
    // while 501 goes to the later. 3999 has no entry after it and takes the last, and 4001 exceeds
    // the duration of 4000, so no source seek is requested.
    const struct
    {
        int32_t ms;
        size_t entry;
        bool seeks;
    } cases[] = {{0, 0, true},    {400, 0, true},  {500, 0, true},  {501, 1, true},
                 {1000, 1, true}, {3999, 3, true}, {4001, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        TmxDemuxNotify notify;
        TmxTmxmDemuxer demuxer(nullptr, &notify);
        tmxdemux::Feed(demuxer, stream.substr(0, 20000), 20000);
        // Feed gave the length of the cut piece as the total, so the demuxer saw the end of the
        // stream. This empty block sets the position to 20000 within the real size before the
        // seek.
        demuxer.Input(nullptr, 0, 20000, int64_t(stream.size()));
        EXPECT_EQ(demuxer.Seek(c.ms), c.seeks);
        if (!c.seeks) {
            EXPECT_TRUE(notify.seeks.empty());
            continue;
        }
        ASSERT_EQ(notify.seeks.size(), 1u);
        EXPECT_EQ(notify.seeks[0], int64_t(index[c.entry].second));
        // Delivery from there gives the key frame of that entry first.
        const size_t before = notify.packets.size();
        tmxdemux::Feed(demuxer, stream, 4096, notify.seeks[0]);
        ASSERT_GT(notify.packets.size(), before);
        EXPECT_EQ(OfTrack(notify, 1).size() > 0, true);
    }
}

TEST(TmxTmxmDemuxer, StreamsWrittenFromAnMp4KeepEveryFrame)
{
    mireltest::TempFolder folder;
    const QString mp4 = folder.FilePath("clip.mp4");
    std::string error;
    // Baseline profile has no B-frames, so the decoding times that the muxer writes rise by 40 ms
    // per picture. Three seconds give the 75 units expected below.
    tmxmedia::Ffmpeg({"-f",         "lavfi",    "-i",   "testsrc2=size=176x144:rate=25",
                      "-f",         "lavfi",    "-i",   "sine=f=440:sample_rate=8000",
                      "-t",         "3",        "-c:v", "libx264",
                      "-profile:v", "baseline", "-g",   "25",
                      "-c:a",       "aac",      "-ac",  "1",
                      "-b:a",       "16k",      mp4},
                     &error);
    ASSERT_TRUE(error.empty()) << error;
    // ffprobe's AAC frame sizes: the stream carries them unchanged.
    int64_t audioBytes = 0;
    {
        QProcess probe;
        probe.start("ffprobe", {"-v", "error", "-select_streams", "a", "-show_entries", "packet=size", "-of",
                                "csv=p=0", mp4});
        probe.waitForFinished(60000);
        for (const QByteArray& line : probe.readAllStandardOutput().split('\n'))
            audioBytes += line.trimmed().split(',').value(0).toLongLong();
    }
    // If ffprobe failed, the sum would be 0 and say nothing about the frames.
    ASSERT_GT(audioBytes, 1000);
    const struct
    {
        const char* name;
        QStringList switches;
        // With --track3 both the audio descriptor and its packets name track 3, so the sound must
        // vanish while the video stays complete.
        bool sound;
    } cases[] = {{"plain", {}, true},
                 {"garbage and short packets", {"--garbage", "--short"}, true},
                 {"audio on track 3", {"--track3"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reuses this path; the muxer opens it for writing from scratch, so nothing of a
        // previous case remains.
        const QString out = folder.FilePath("clip.tmxm");
        QProcess mux;
        mux.start(TMXM_MUX, QStringList{mp4, out} + c.switches);
        ASSERT_TRUE(mux.waitForFinished(60000));
        ASSERT_EQ(mux.exitCode(), 0) << mux.readAllStandardError().toStdString();
        TmxLogCapture log;
        TmxDemuxNotify notify;
        TmxTmxmDemuxer demuxer(nullptr, &notify);
        tmxdemux::Feed(demuxer, tmxdemux::ReadAll(out), 10240);
        const auto units = OfTrack(notify, 1);
        const auto sound = OfTrack(notify, 0);
        ASSERT_EQ(units.size(), 75u);
        EXPECT_EQ(units[0].header.key, 2u);
        // Checks gaps rather than absolute times, so an offset at the start of the MP4 does not
        // matter.
        for (size_t i = 1; i < units.size(); ++i)
            EXPECT_EQ(units[i].header.timestamp - units[i - 1].header.timestamp, 40) << "unit " << i;
        int64_t gathered = 0;
        for (const auto& p : sound)
            gathered += int64_t(p.data.size());
        if (c.sound) {
            ASSERT_FALSE(sound.empty());
            EXPECT_EQ(sound[0].header.type, uint32_t(kTmxAudioAac));
            // Totals match only if the frames stay raw; an ADTS header would add at least 7 bytes
            // to each.
            EXPECT_EQ(gathered, audioBytes) << "every AAC frame once";
        } else {
            EXPECT_TRUE(sound.empty());
            EXPECT_TRUE(log.Has("unknown  TrackID!"));
        }
    }
}
