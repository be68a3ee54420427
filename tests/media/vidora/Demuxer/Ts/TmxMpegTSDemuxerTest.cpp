/*
 * Checks the transport stream demuxer against what ffmpeg and ffprobe say, and against streams
 * laid out packet by packet. Test bytes come either from an ffmpeg run whose units ffprobe lists,
 * or from TsWriter, which wraps coded frames in PES packets with chosen PIDs and timestamps. They
 * go through Input in pieces, and TmxDemuxNotify records the packets, infos and errors that come
 * out. OfTrack then separates video (track 1) from sound (track 0), so that lengths, times,
 * sequence numbers and bytes can be compared.
 */
#include "media/vidora/Demuxer/Ts/TSDemuxer.h"
#include "media/vidora/Demuxer/Ts/TmxMpegTSDemuxer.h"
#include "tests/common/TestSupport.h"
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

// The two vectors run in parallel: index i in both is the same packet, in the order ffprobe
// printed them.
struct Probed
{
    std::vector<int64_t> pts;  // 90 kHz
    std::vector<int> sizes;
};

// ffprobe's packets of one stream ("v" or "a") of a file.
Probed ProbeStream(const QString& path, const char* stream)
{
    Probed probed;
    QProcess probe;
    // With p=0 the csv writer leaves out the section name, so a line is just "pts,size", for
    // example "126000,5120".
    probe.start("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries", "packet=pts,size",
                            "-of", "csv=p=0", path});
    // A probe that does not start or finish leaves the vectors short or empty, so callers assert a
    // minimum count before they compare anything.
    probe.waitForFinished(60000);
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> cells = line.trimmed().split(',');
        if (cells.size() < 2 || cells[1].isEmpty())
            continue;
        probed.pts.push_back(cells[0].toLongLong());
        probed.sizes.push_back(cells[1].toInt());
    }
    return probed;
}

// Three seconds at 25 frames/s give about 75 video units. Without B-frames (-bf 0) decode order
// equals display order, so timestamps rise from unit to unit and a duration can be checked against
// the unit before. `extra` has to stand between the codec options and the path, because ffmpeg
// applies output options to the file that follows them.
std::string MakeTs(const mireltest::TempFolder& folder, const QString& name, const QStringList& extra)
{
    const QString path = folder.FilePath(name);
    std::string error;
    tmxmedia::Ffmpeg(QStringList{"-f",   "lavfi", "-i",   "testsrc2=size=320x240:rate=25",
                                 "-f",   "lavfi", "-i",   "sine=f=440:sample_rate=44100",
                                 "-t",   "3",     "-c:v", "libx264",
                                 "-g",   "25",    "-bf",  "0",
                                 "-c:a", "aac",   "-b:a", "64k"} +
                         extra + QStringList{path},
                     &error);
    // EXPECT rather than ASSERT, since a fatal gtest assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(error.empty()) << error;
    return tmxdemux::ReadAll(path);
}

// A 188-byte stream padded to 204-byte packets (16 bytes of parity in place after each packet).
std::string PadTo204(const std::string& ts)
{
    std::string out;
    // Only whole packets are copied; a tail shorter than 188 bytes is left out. Two packets, 376
    // bytes, become 408.
    for (size_t i = 0; i + 188 <= ts.size(); i += 188)
        out += ts.substr(i, 188) + std::string(16, '\xA5');
    return out;
}

// A 188-byte stream with a 4-byte time code before each packet.
std::string PrefixTo192(const std::string& ts)
{
    std::string out;
    // The sync bytes then stand at 4, 196, 388 and so on, so the first byte of the stream is not a
    // sync byte.
    for (size_t i = 0; i + 188 <= ts.size(); i += 188)
        out += std::string("\x12\x34\x56\x78", 4) + ts.substr(i, 188);
    return out;
}

// Hand-built transport streams: one program, PMT on PID 0x100, video 0x101 (type 27), audio
// 0x102 (the given type).
class TsWriter
{
public:
    // The tables are written first, so that a reader knows the PIDs before the first PES arrives.
    explicit TsWriter(int audioType = 15) { Tables(audioType); }

    void Tables(int audioType)
    {
        // The section length 0x0D counts the bytes after itself, CRC included: 3 + 13 = 16, the
        // size of the array. The PID sits in the low 13 bits of 0xE100, which gives 0x100. The
        // four CRC bytes stay zero, so the streams need a reader that does not reject a section
        // for its CRC.
        const uint8_t pat[] = {0x00, 0xB0, 0x0D, 0x00, 0x01, 0xC1, 0x00, 0x00,
                               0x00, 0x01, 0xE1, 0x00, 0,    0,    0,    0};
        Section(0, pat, sizeof pat);
        // Length 0x17 again matches the array, 3 + 23 = 26 bytes; a new stream entry must raise it
        // by the entry's size. The clock reference PID is the video's, 0x101, and no descriptors
        // follow the program or the streams.
        const uint8_t pmt[] = {0x02, 0xB0, 0x17, 0x00, 0x01, 0xC1, 0x00, 0x00, 0xE1,
                               0x01, 0xF0, 0x00, 27,   0xE1, 0x01, 0xF0, 0x00, uint8_t(audioType),
                               0xE1, 0x02, 0xF0, 0x00, 0,    0,    0,    0};
        Section(0x100, pmt, sizeof pmt);
    }
    // A PES on `pid`; `pts` < 0 writes none.
    void Pes(int pid, const std::string& payload, int64_t pts)
    {
        // The two length bytes stay 0, so the packet does not tell where its payload ends. A
        // reader learns that from the next unit start on the same PID, or from the end of the
        // input.
        std::string pes = {0, 0, 1, char(pid == 0x101 ? 0xE0 : 0xC0), 0, 0, char(0x80)};
        if (pts >= 0) {
            pes += char(0x80);
            pes += char(5);
            // The 33-bit PTS is spread over five bytes as 3, 8, 7, 8 and 7 bits, with a marker bit
            // of 1 closing the first, third and fifth. For 90000 the bytes are 21 00 05 BF 21 in
            // hex.
            pes += char(0x21 | ((pts >> 29) & 0x0E));
            pes += char(pts >> 22);
            pes += char(0x01 | ((pts >> 14) & 0xFE));
            pes += char(pts >> 7);
            pes += char(0x01 | ((pts << 1) & 0xFE));
        } else {
            pes += char(0);
            pes += char(0);
        }
        pes += payload;
        // Each transport packet is a 4-byte header and 184 bytes of content. Only the first one
        // carries the unit start flag 0x40, and the continuity counter in the low half of the
        // fourth byte stays 0 throughout.
        for (size_t at = 0; at < pes.size(); at += 184) {
            std::string chunk = pes.substr(at, 184);
            std::string packet = {0x47, char((at == 0 ? 0x40 : 0) | (pid >> 8)), char(pid & 0xFF), 0x10};
            if (chunk.size() < 184) {
                // Stuffing through the adaptation field.
                const size_t fill = 184 - chunk.size();
                // 0x30 announces an adaptation field ahead of the payload. With 100 bytes left,
                // fill is 84: a length byte of 83, a flags byte and 82 bytes of 0xFF, so 4 + 84 +
                // 100 = 188.
                packet[3] = 0x30;
                std::string af(fill, '\xFF');
                af[0] = char(fill - 1);
                // A field of one byte is only its length, 0, and has no flags byte to clear.
                if (fill > 1)
                    af[1] = 0;
                packet += af;
            }
            m_out += packet + chunk;
        }
    }
    const std::string& Bytes() const { return m_out; }

private:
    // Writes a table section as a single packet. The fifth byte is the pointer field, 0 because
    // the section starts right after it, which leaves room for 183 bytes; the resize would cut a
    // longer section.
    void Section(int pid, const uint8_t* s, size_t n)
    {
        std::string packet = {0x47, char(0x40 | (pid >> 8)), char(pid & 0xFF), 0x10, 0};
        packet.append(reinterpret_cast<const char*>(s), n);
        packet.resize(188, '\xFF');
        m_out += packet;
    }
    std::string m_out;
};

// Real coded frames for the hand-built streams.
struct Frames
{
    std::vector<QByteArray> video;   // access units, the first with parameter sets
    std::vector<std::string> audio;  // ADTS frames
};

// Two seconds at 25 frames/s make about 50 units, and the keyframe distance of 100 is longer than
// that, so the interval alone never calls for a second keyframe. Tests can therefore use any later
// unit as one without parameter sets.
Frames MakeFrames(const mireltest::TempFolder& folder)
{
    Frames frames;
    std::string error;
    const QString h264 = folder.FilePath("v.264"), aac = folder.FilePath("a.aac");
    tmxmedia::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-t", "2", "-c:v", "libx264",
                      "-g", "100", "-bf", "0", "-f", "h264", h264},
                     &error);
    EXPECT_TRUE(error.empty()) << error;
    tmxmedia::Ffmpeg(
        {"-f", "lavfi", "-i", "sine=f=440:sample_rate=44100", "-t", "2", "-c:a", "aac", "-f", "adts", aac},
        &error);
    EXPECT_TRUE(error.empty()) << error;
    QFile v(h264);
    v.open(QIODevice::ReadOnly);
    frames.video = tmxmedia::H264AccessUnits(v.readAll());
    const std::string a = tmxdemux::ReadAll(aac);
    for (size_t i = 0; i + 7 <= a.size();) {
        // The ADTS frame length has 13 bits: two in byte 3, eight in byte 4 and three at the top
        // of byte 5. It includes the header; bytes 80 2E 5F in hex give 0 + 368 + 2 = 370.
        const size_t n =
            ((uint8_t(a[i + 3]) & 3) << 11) | (uint8_t(a[i + 4]) << 3) | (uint8_t(a[i + 5]) >> 5);
        // A length below the 7-byte header ends the loop, since a length of 0 would keep `i` in
        // place forever. A frame that runs past the end of the file is left out.
        if (n < 7 || i + n > a.size())
            break;
        frames.audio.push_back(a.substr(i, n));
        i += n;
    }
    return frames;
}

// Returns copies in the order of delivery, so an index here is the place within the track and not
// within notify.packets.
std::vector<TmxTakenPacket> OfTrack(const TmxDemuxNotify& notify, uint32_t track)
{
    std::vector<TmxTakenPacket> out;
    for (const auto& p : notify.packets)
        if (p.header.trackId == track)
            out.push_back(p);
    return out;
}

}  // namespace

// Runs one elementary content through four packet layouts and expects the same video units from
// each. The reference sizes and times come from the plain file, which also serves the 192-byte
// file made in a separate ffmpeg run.
TEST(TmxMpegTSDemuxer, PacketSizesAreDetectedAndTheUnitsMatchFfprobes)
{
    mireltest::TempFolder folder;
    const std::string plain = MakeTs(folder, "plain.ts", {"-f", "mpegts"});
    const std::string m2ts = MakeTs(folder, "m2ts.ts", {"-f", "mpegts", "-mpegts_m2ts_mode", "1"});
    const Probed video = ProbeStream(folder.FilePath("plain.ts"), "v");
    const Probed audio = ProbeStream(folder.FilePath("plain.ts"), "a");
    // These floors stop the test if ffprobe returned nothing, as otherwise empty lists would be
    // compared with each other.
    ASSERT_GT(video.sizes.size(), 50u);
    ASSERT_GT(audio.sizes.size(), 50u);
    std::string adts;
    {
        std::string error;
        // Stream copy takes the AAC frames out without coding them again, so the demuxer's sound
        // can be compared with them byte for byte.
        tmxmedia::Ffmpeg({"-i", folder.FilePath("plain.ts"), "-map", "0:a", "-c", "copy", "-f", "adts",
                          folder.FilePath("a.aac")},
                         &error);
        ASSERT_TRUE(error.empty()) << error;
        adts = tmxdemux::ReadAll(folder.FilePath("a.aac"));
    }
    const struct
    {
        const char* name;
        std::string file;
        bool sound;  // ffmpeg's 192-byte mode declares AAC as private data (type 6), which is not played
    } cases[] = {{"188", plain, true},
                 {"192 from ffmpeg", m2ts, false},
                 {"192", PrefixTo192(plain), true},
                 {"204", PadTo204(plain), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TmxDemuxNotify notify;
        TmxMpegTSDemuxer demuxer(nullptr, &notify);
        ASSERT_TRUE(demuxer.Ready());
        // 32768 is no multiple of 188, 192 or 204 (174 * 188 = 32712 leaves 56 bytes), so packets
        // are split across two pieces in every layout.
        tmxdemux::Feed(demuxer, c.file, 32768);
        const auto units = OfTrack(notify, 1);
        // Every unit, the last ones too, which the end of the input completes.
        ASSERT_EQ(units.size(), video.sizes.size());
        for (size_t i = 0; i < units.size(); ++i) {
            const TmxPacketHeader& h = units[i].header;
            ASSERT_EQ(h.length, video.sizes[i]) << "unit " << i;
            // The timeline starts at the first PES delivered, of either stream.
            EXPECT_EQ(h.timestamp - units[0].header.timestamp, int32_t(video.pts[i] / 90 - video.pts[0] / 90))
                << "unit " << i;
            EXPECT_EQ(h.type, uint32_t(kTmxVideoH264));
            EXPECT_EQ(h.seq, int32_t(i));
            if (i > 0) {
                // A unit's duration is the distance back to the unit before it, so the first unit
                // has nothing to be checked against.
                EXPECT_EQ(h.duration, h.timestamp - units[i - 1].header.timestamp);
            }
        }
        ASSERT_FALSE(notify.infos.empty());
        EXPECT_EQ(notify.infos.back().width, 320);
        EXPECT_EQ(notify.infos.back().height, 240);
        EXPECT_EQ(notify.infos.back().videoCodec, int32_t(kTmxVideoH264));
        const auto sound = OfTrack(notify, 0);
        if (!c.sound) {
            EXPECT_TRUE(sound.empty());
            continue;
        }
        EXPECT_EQ(notify.infos.back().sampleRate, 44100);
        ASSERT_GT(sound.size(), 5u);
        std::string joined;
        for (size_t i = 0; i < sound.size(); ++i) {
            const TmxPacketHeader& h = sound[i].header;
            EXPECT_EQ(h.type, uint32_t(kTmxAudioAac));
            // The last packet holds what was gathered when the input ended.
            if (i + 1 < sound.size()) {
                // Sound is gathered before it is sent, so a packet other than the last spans at
                // least 300 ms and holds many ADTS frames.
                EXPECT_GE(h.duration, 300);
            }
            EXPECT_GT(h.duration, 0);
            EXPECT_LT(h.duration, 1000);
            if (i > 0) {
                // Sound packets must join without gap or overlap: each starts where the one before
                // it ended.
                EXPECT_EQ(h.timestamp, sound[i - 1].header.timestamp + sound[i - 1].header.duration);
            }
            joined += sound[i].data;
        }
        // Whole ADTS frames, in order, to the last one.
        ASSERT_GT(joined.size(), adts.size() / 2);
        EXPECT_TRUE(adts.substr(adts.size() - joined.size()) == joined)
            << joined.size() << " bytes of sound, found at " << adts.find(joined) << " of " << adts.size();
    }
}

// A playlist's segments as its source hands them over: pieces without a place (position -1) whose
// total is the duration in ms, OnNewSegment between the segments, then one empty block at position
// = total. Every unit of every segment comes out, also when offers are refused on the way and at
// the ends; the last segment's last units and sound only with the end block.
TEST(TmxMpegTSDemuxer, PlaylistSegmentsHandOutTheirLastUnitsAtEachSegmentEndAndAtTheEnd)
{
    mireltest::TempFolder folder;
    std::string error;
    const QStringList sources = {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25",
                                 "-f", "lavfi", "-i", "sine=f=440:sample_rate=44100"};
    // A keyframe every 25 frames falls on each full second, so the muxer can cut at 2 s and the 4
    // s split into the two segments read below.
    const QStringList codings = {"-t",  "4", "-c:v", "libx264", "-g",   "25",
                                 "-bf", "0", "-c:a", "aac",     "-b:a", "64k"};
    const QStringList hls = {"-f", "hls", "-hls_time", "2", "-hls_segment_filename"};
    tmxmedia::Ffmpeg(
        sources + codings + hls + QStringList{folder.FilePath("seg%d.ts"), folder.FilePath("list.m3u8")},
        &error);
    ASSERT_TRUE(error.empty()) << error;
    std::vector<int> sizes;
    size_t firstCount = 0;  // units of the first segment
    std::vector<std::string> segments;
    std::string adts;
    for (int k = 0; k < 2; ++k) {
        const QString path = folder.FilePath(QString("seg%1.ts").arg(k));
        segments.push_back(tmxdemux::ReadAll(path));
        ASSERT_FALSE(segments.back().empty());
        const Probed v = ProbeStream(path, "v");
        ASSERT_GT(v.sizes.size(), 20u);
        // Sizes of both segments go into one list, because the demuxer's output runs on across the
        // segment boundary.
        sizes.insert(sizes.end(), v.sizes.begin(), v.sizes.end());
        if (k == 0)
            firstCount = sizes.size();
        tmxmedia::Ffmpeg({"-i", path, "-map", "0:a", "-c", "copy", "-f", "adts",
                          folder.FilePath(QString("a%1.aac").arg(k))},
                         &error);
        ASSERT_TRUE(error.empty()) << error;
        adts += tmxdemux::ReadAll(folder.FilePath(QString("a%1.aac").arg(k)));
    }
    for (const bool refusing : {false, true}) {
        SCOPED_TRACE(refusing ? "every fifth offer refused" : "all offers taken");
        TmxDemuxNotify notify;
        // Refusal stands for a receiver that is full for a moment. The demuxer must offer the same
        // packet again later, without losing or repeating it.
        if (refusing)
            notify.refuse = [](int offer) { return offer % 5 == 0; };
        TmxMpegTSDemuxer demuxer(nullptr, &notify);
        constexpr int64_t kDurationMs = 4000;  // below the size of a piece, as with short presentations
        int tries = 0;
        for (size_t k = 0; k < segments.size(); ++k) {
            // Exact counts are checked only when nothing is refused, as a refusal can hold back
            // more units than the two named below.
            if (k > 0 && !refusing) {
                // The first segment's last two units wait for what follows them (the next unit's
                // start, the next PES's start), until the segment ends.
                EXPECT_EQ(OfTrack(notify, 1).size(), firstCount - 2);
                demuxer.OnNewSegment();
                EXPECT_EQ(OfTrack(notify, 1).size(), firstCount);
            } else if (k > 0) {
                demuxer.OnNewSegment();
            }
            const std::string& bytes = segments[k];
            // `at` moves only when Input takes the piece; otherwise the same bytes are offered
            // again. The limit on tries turns an input that is never taken into a failed test and
            // not a hang.
            for (size_t at = 0; at < bytes.size() && tries < 100000; ++tries) {
                const auto n = static_cast<int32_t>(std::min<size_t>(40960, bytes.size() - at));
                if (demuxer.Input(reinterpret_cast<const uint8_t*>(bytes.data()) + at, n, -1, kDurationMs))
                    at += static_cast<size_t>(n);
            }
        }
        // Without positions the demuxer cannot tell that the last piece was the last, so the end
        // is not reached and some units are still held.
        EXPECT_FALSE(demuxer.EndReached());
        const auto before = OfTrack(notify, 1).size();
        EXPECT_LT(before, sizes.size());
        bool ended = false;
        // The end block is repeated while it returns false, which lets refused packets go out on a
        // later call.
        for (int i = 0; i < 100 && !ended; ++i)
            ended = demuxer.Input(nullptr, 0, kDurationMs, kDurationMs);
        EXPECT_TRUE(ended);
        const auto units = OfTrack(notify, 1);
        ASSERT_EQ(units.size(), sizes.size());
        for (size_t i = 0; i < units.size(); ++i)
            ASSERT_EQ(units[i].header.length, sizes[i]) << "unit " << i;
        std::string joined;
        for (const auto& p : OfTrack(notify, 0))
            joined += p.data;
        ASSERT_GT(joined.size(), adts.size() / 2);
        EXPECT_TRUE(adts.substr(adts.size() - joined.size()) == joined)
            << joined.size() << " bytes of sound, found at " << adts.find(joined) << " of " << adts.size();
        // The total passed to Input is reported as the duration here, not as a byte count.
        EXPECT_EQ(notify.infos.back().durationMs, kDurationMs);
    }
}

TEST(TmxMpegTSDemuxer, DetectionChoosesTheMostFrequentDistance)
{
    TsWriter writer;
    // Each PES has 14 header bytes and 400 of payload, 414 in all, and takes three packets (184 +
    // 184 + 46). The payload bytes run from 0 to 19 and never equal the sync byte 0x47, so they
    // add no false distances.
    for (int i = 0; i < 20; ++i)
        writer.Pes(0x101, std::string(400, char(i)), 90000 + i * 3600);
    const struct
    {
        const char* name;
        std::string file;
        int32_t size;
    } cases[] = {{"188", writer.Bytes(), 188}, {"204", PadTo204(writer.Bytes()), 204}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The callback accepts whatever it is given, as only the detected packet size matters
        // here.
        TSDemuxer ts([](void*, const uint8_t*, int32_t, int64_t, int32_t, int32_t) { return true; }, nullptr);
        EXPECT_EQ(ts.Input(reinterpret_cast<const uint8_t*>(c.file.data()), int32_t(c.file.size())),
                  TSDemuxer::kOk);
        EXPECT_EQ(ts.PacketSize(), c.size);
    }
    // Bytes without sync give no size and are let go.
    TSDemuxer ts([](void*, const uint8_t*, int32_t, int64_t, int32_t, int32_t) { return true; }, nullptr);
    const std::string noise(3000, '\x11');
    ts.Input(reinterpret_cast<const uint8_t*>(noise.data()), int32_t(noise.size()));
    EXPECT_EQ(ts.PacketSize(), 0);
    // Data in which no sync is found must not pile up in the buffer.
    EXPECT_EQ(ts.Buffered(), 0);
}

// The stream opens with sound and video that cannot be played yet, then carries 30 usable units
// with sound between them.
TEST(TmxMpegTSDemuxer, AudioWaitsForParameterSetsAndPesWithoutPtsIsDropped)
{
    mireltest::TempFolder folder;
    const Frames frames = MakeFrames(folder);
    ASSERT_GT(frames.video.size(), 30u);
    ASSERT_GT(frames.audio.size(), 60u);
    const std::string first(frames.video[0].constData(), frames.video[0].size());
    TsWriter writer;
    // Audio, and a unit without parameter sets, before the first unit that has them.
    for (int i = 0; i < 20; ++i)
        writer.Pes(0x102, frames.audio[i], 90000 + i * 2090);
    writer.Pes(0x101, std::string(frames.video[1].constData(), frames.video[1].size()), 90000);
    // This unit does have parameter sets; were it accepted, it would come out ahead of the one at
    // 93600.
    writer.Pes(0x101, first, -1);  // no PTS: dropped
    int64_t pts = 90000 + 3600;
    size_t a = 20;
    for (size_t v = 0; v < 30; ++v, pts += 3600) {
        writer.Pes(0x101, std::string(frames.video[v].constData(), frames.video[v].size()), pts);
        // Writes the sound due before the next video unit. Frame 20 lies at 90000 + 20 * 2090 =
        // 131800 and so first goes in with v = 10, whose time is 129600.
        while (a < frames.audio.size() && 90000 + int64_t(a) * 2090 < pts + 3600)
            writer.Pes(0x102, frames.audio[a], 90000 + int64_t(a) * 2090), ++a;
    }
    TmxLogCapture log;
    TmxDemuxNotify notify;
    TmxMpegTSDemuxer demuxer(nullptr, &notify);
    tmxdemux::Feed(demuxer, writer.Bytes(), 4096);
    EXPECT_TRUE(log.Has("ptsDtsFlag is uncorrect!"));
    const auto units = OfTrack(notify, 1);
    ASSERT_GE(units.size(), 27u);
    EXPECT_EQ(units[0].data, first);
    // The timeline starts at the first PES, 90000, though nothing from it is played: (93600 -
    // 90000) / 90 = 40 ms.
    EXPECT_EQ(units[0].header.timestamp, 40);
    EXPECT_EQ(units[1].header.timestamp, 80);
    const auto sound = OfTrack(notify, 0);
    ASSERT_FALSE(sound.empty());
    // The first sound sent was gathered after the first unit with parameter sets.
    EXPECT_GE(sound[0].header.timestamp, 40);
    EXPECT_TRUE(notify.errors.empty());
}

TEST(TmxMpegTSDemuxer, LiveClockJumpContinuesTheTimeline)
{
    mireltest::TempFolder folder;
    const Frames frames = MakeFrames(folder);
    ASSERT_GT(frames.video.size(), 40u);
    TsWriter writer;
    for (int v = 0; v < 40; ++v) {
        // 60 s forward after the 20th unit.
        const int64_t pts = 90000 + v * 3600 + (v >= 20 ? 60 * 90000 : 0);
        writer.Pes(0x101, std::string(frames.video[v].constData(), frames.video[v].size()), pts);
    }
    TmxDemuxNotify notify;
    TmxMpegTSDemuxer demuxer(nullptr, &notify);
    const std::string& bytes = writer.Bytes();
    // Pieces of 1880 bytes are ten whole packets. The total is 0 and no end block follows, so the
    // last units may stay inside the demuxer, which is why 38 of the 40 are enough.
    for (size_t at = 0; at < bytes.size(); at += 1880)
        demuxer.Input(reinterpret_cast<const uint8_t*>(bytes.data()) + at,
                      int32_t(std::min<size_t>(1880, bytes.size() - at)), int64_t(at), 0);
    const auto units = OfTrack(notify, 1);
    ASSERT_GE(units.size(), 38u);
    for (size_t i = 1; i < units.size(); ++i) {
        const int32_t step = units[i].header.timestamp - units[i - 1].header.timestamp;
        // The jump itself may add no time at all, at unit 20 only; the steps after it are 40 ms
        // again.
        EXPECT_TRUE(step == 40 || (i == 20 && step == 0)) << "unit " << i << " step " << step;
    }
}

TEST(TmxMpegTSDemuxer, MpegAudioIsReportedUnsupportedAndOversizedPesIsDropped)
{
    mireltest::TempFolder folder;
    {
        std::string error;
        tmxmedia::Ffmpeg({"-f", "lavfi", "-i", "sine=f=440:sample_rate=44100", "-t", "1", "-c:a", "mp2", "-f",
                          "mpegts", folder.FilePath("mp2.ts")},
                         &error);
        ASSERT_TRUE(error.empty()) << error;
        TmxDemuxNotify notify;
        TmxMpegTSDemuxer demuxer(nullptr, &notify);
        tmxdemux::Feed(demuxer, tmxdemux::ReadAll(folder.FilePath("mp2.ts")), 8192);
        ASSERT_FALSE(notify.errors.empty());
        EXPECT_EQ(notify.errors[0], 4095);
        EXPECT_TRUE(notify.packets.empty());
    }
    // A unit larger than 4 MiB is dropped with a log; the stream goes on after it.
    const Frames frames = MakeFrames(folder);
    TsWriter writer;
    writer.Pes(0x101, std::string(frames.video[0].constData(), frames.video[0].size()), 90000);
    // 5 << 20 is 5242880 bytes, above the limit of 4194304 that the log line names.
    writer.Pes(0x101, std::string(5 << 20, '\x00'), 93600);
    for (int v = 1; v < 6; ++v)
        writer.Pes(0x101, std::string(frames.video[v].constData(), frames.video[v].size()), 93600 + v * 3600);
    TmxLogCapture log;
    TmxDemuxNotify notify;
    TmxMpegTSDemuxer demuxer(nullptr, &notify);
    tmxdemux::Feed(demuxer, writer.Bytes(), 65536);
    EXPECT_TRUE(log.Has("above 4194304 bytes dropped"));
    const auto units = OfTrack(notify, 1);
    ASSERT_GE(units.size(), 4u);
    // Sequence numbers have no gap, so the dropped unit did not use one up.
    EXPECT_EQ(units.back().header.seq, int32_t(units.size() - 1));
}
