/*
 * Checks TmxFlvDemuxer in two ways: on clips that ffmpeg encodes, against ffprobe's packet list
 * and an ADTS copy of the sound, and on tags put together by hand for cases ffmpeg would not
 * write. Tags splits a clip so that single tags can be reordered or replaced, while Be, MakeTag
 * and AmfNumber build new ones. H.264 output is compared by counting start codes, AAC output by
 * stripping the ADTS headers and joining the raw frames.
 */
#include "media/vidora/Demuxer/Flv/TmxFlvDemuxer.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/Demuxer/TmxDemuxFeed.h"
#include "tests/media/vidora/Demuxer/TmxDemuxNotify.h"
#include "tests/media/vidora/TmxLogCapture.h"
#include "tests/media/vidora/TmxTestMedia.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Parallel lists: ms[i] and sizes[i] belong to the same packet.
struct Probed
{
    std::vector<int32_t> ms;
    std::vector<int> sizes;
};

Probed ProbeStream(const QString& path, const char* stream)
{
    Probed probed;
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries", "packet=dts_time,size",
                            "-of", "csv=p=0", path});
    probe.waitForFinished(60000);
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> cells = line.trimmed().split(',');
        // Skips the empty piece after the last newline and lines without a size, which keeps the
        // two lists equally long.
        if (cells.size() < 2 || cells[1].isEmpty())
            continue;
        // FLV times are whole milliseconds, but decimal seconds times 1000 can come out just below
        // one; adding 0.5 before the cast prevents an error of 1 ms.
        probed.ms.push_back(int32_t(cells[0].toDouble() * 1000 + 0.5));
        probed.sizes.push_back(cells[1].toInt());
    }
    return probed;
}

// Three seconds at 25 frames per second with a key frame each second. B-frames are off, so
// decoding and display order agree and the dts values from ffprobe can be compared with the packet
// timestamps.
std::string MakeFlv(const mireltest::TempFolder& folder, const QString& name, const QStringList& audio)
{
    const QString path = folder.FilePath(name);
    std::string error;
    tmxmedia::Ffmpeg(
        QStringList{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-f", "lavfi", "-i",
                    "sine=f=440:sample_rate=44100", "-t", "3", "-c:v", "libx264", "-g", "25", "-bf", "0"} +
            audio + QStringList{"-f", "flv", path},
        &error);
    EXPECT_TRUE(error.empty()) << error;
    return tmxdemux::ReadAll(path);
}

// The tags of an FLV file: each with its 11-byte header, body and trailing previous-tag size.
struct Tag
{
    int type;
    std::string bytes;
    // Points into bytes, so it is valid only as long as this Tag exists and is not changed.
    const uint8_t* Body() const { return reinterpret_cast<const uint8_t*>(bytes.data()) + 11; }
};

std::vector<Tag> Tags(const std::string& file, std::string* head)
{
    std::vector<Tag> tags;
    const auto* b = reinterpret_cast<const uint8_t*>(file.data());
    // Bytes 5 to 8 hold the length of the file header, most significant first. The four bytes
    // added to it are the size field that precedes the first tag.
    const size_t offset = (size_t(b[5]) << 24) | (b[6] << 16) | (b[7] << 8) | b[8];
    *head = file.substr(0, offset + 4);
    for (size_t at = offset + 4; at + 11 <= file.size();) {
        // The body size is a 24-bit field, and each tag takes 11 bytes before the body and 4 after
        // it: a body of 100 bytes moves the position by 115.
        const size_t size = (size_t(b[at + 1]) << 16) | (b[at + 2] << 8) | b[at + 3];
        tags.push_back({b[at] & 0x1F, file.substr(at, 11 + size + 4)});
        at += 11 + size + 4;
    }
    return tags;
}

// The low n bytes of v, most significant first: Be(0x0102, 3) gives 00 01 02.
std::string Be(uint32_t v, int n)
{
    std::string s;
    for (int i = n - 1; i >= 0; --i)
        s += char((v >> (8 * i)) & 0xFF);
    return s;
}

std::string MakeTag(int type, const std::string& body, uint32_t ms)
{
    // The timestamp is stored as its low 24 bits followed by its top 8 bits, so 0x01020304 is
    // written 02 03 04 01. Three zero bytes of stream ID follow, and the closing size counts the
    // 11-byte header with the body.
    return char(type) + Be(uint32_t(body.size()), 3) + Be(ms & 0xFFFFFF, 3) + char(ms >> 24) + Be(0, 3) +
           body + Be(uint32_t(body.size() + 11), 4);
}

// One AMF property: a two-byte name length, the name, the type byte 0 for a number, then the
// double in big-endian order. Be takes 32 bits, so the value is written in two halves, the high
// one first.
std::string AmfNumber(const char* name, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return Be(uint32_t(std::strlen(name)), 2) + name + char(0) + Be(uint32_t(bits >> 32), 4) +
           Be(uint32_t(bits), 4);
}

// The explicit length matters: without it the string would end at the first zero byte of the
// header.
const std::string kHead = std::string("FLV\x01\x05\x00\x00\x00\x09", 9) + Be(0, 4);

// Relies on H.264 escaping, which keeps 00 00 01 out of the units' contents, so each match is a
// real start code. After a match the index moves past all three bytes.
int StartCodes(const std::string& d)
{
    int n = 0;
    for (size_t i = 0; i + 2 < d.size(); ++i)
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1)
            ++n, i += 2;
    return n;
}

// The raw AAC frames of an ADTS stream, headers taken off.
std::string AdtsPayloads(const std::string& a)
{
    std::string raw;
    for (size_t i = 0; i + 7 <= a.size();) {
        // The ADTS frame length is 13 bits spread over three bytes and includes the header. For
        // bytes 00 2E 60 it is (0x2E << 3) + 3 = 371, which leaves 364 bytes of payload behind a
        // 7-byte header.
        const size_t n =
            ((uint8_t(a[i + 3]) & 3) << 11) | (uint8_t(a[i + 4]) << 3) | (uint8_t(a[i + 5]) >> 5);
        // The low bit of the second byte is set when there is no checksum; otherwise two more
        // bytes follow the header.
        const size_t header = (a[i + 1] & 1) ? 7 : 9;
        // A length shorter than the header would make the loop stall or run backwards through the
        // payload size, and one past the end marks a cut frame; both end the walk.
        if (n < header || i + n > a.size())
            break;
        raw += a.substr(i + header, n - header);
        i += n;
    }
    return raw;
}

}  // namespace

TEST(TmxFlvDemuxer, PacketsMatchFfprobesAndTheMetadataIsRead)
{
    mireltest::TempFolder folder;
    const std::string file = MakeFlv(folder, "clip.flv", {"-c:a", "aac", "-b:a", "64k"});
    const QString path = folder.FilePath("clip.flv");
    const Probed video = ProbeStream(path, "v");
    std::string error;
    // Copies the same AAC frames into ADTS without encoding them again. Only payloads are compared
    // later, so ffmpeg's headers and the demuxer's need not agree.
    tmxmedia::Ffmpeg({"-i", path, "-map", "0:a", "-c", "copy", "-f", "adts", folder.FilePath("a.aac")},
                     &error);
    ASSERT_TRUE(error.empty()) << error;
    const std::string raw = AdtsPayloads(tmxdemux::ReadAll(folder.FilePath("a.aac")));
    ASSERT_GT(video.sizes.size(), 50u);
    ASSERT_GT(raw.size(), 1000u);
    // Delivered whole and with refusals: a refused packet is neither lost nor sent twice.
    for (const bool refusing : {false, true}) {
        SCOPED_TRACE(refusing ? "refusing every third offer" : "taking every offer");
        TmxDemuxNotify notify;
        if (refusing)
            notify.refuse = [](int offer) { return offer % 3 == 0; };
        TmxFlvDemuxer demuxer(nullptr, &notify);
        ASSERT_TRUE(demuxer.Ready());
        tmxdemux::Feed(demuxer, file, 10240);
        const TmxFlvInfo& info = demuxer.Info();
        EXPECT_EQ(info.duration, 3);
        EXPECT_EQ(info.width, 320);
        EXPECT_EQ(info.height, 240);
        EXPECT_EQ(info.frameRate, 25);
        EXPECT_EQ(info.fileSize, int32_t(file.size()));
        ASSERT_FALSE(notify.infos.empty());
        EXPECT_EQ(notify.infos.back().durationMs, 3000);
        EXPECT_EQ(notify.infos.back().width, 320);
        EXPECT_EQ(notify.infos.back().sampleRate, 44100);
        EXPECT_EQ(notify.infos.back().audioCodec, int32_t(kTmxAudioAac));

        std::vector<TmxTakenPacket> units, sound;
        // Track 1 is video here; everything else counts as sound.
        for (const auto& p : notify.packets)
            (p.header.trackId == 1 ? units : sound).push_back(p);
        // The parameter sets come first, then one packet per frame.
        ASSERT_EQ(units.size(), video.sizes.size() + 1);
        EXPECT_EQ(units[0].header.key, 1u);
        EXPECT_EQ(StartCodes(units[0].data), 2);
        for (size_t i = 1; i < units.size(); ++i) {
            // A frame of two units that ffprobe lists with 5000 bytes comes out with 4998, and
            // adding its two start codes gives 5000 again.
            const auto& u = units[i];
            // Length prefixes of four bytes became three-byte start codes.
            ASSERT_EQ(int(u.data.size()) + StartCodes(u.data), video.sizes[i - 1]) << "unit " << i;
            EXPECT_EQ(u.header.timestamp, video.ms[i - 1]) << "unit " << i;
            // The parameter sets took sequence number 0, so the first frame has 1.
            EXPECT_EQ(u.header.seq, int32_t(i));
        }
        std::string joined;
        for (size_t i = 0; i < sound.size(); ++i) {
            // About 300 ms: an aggregate that would pass 300 ms goes without its last frame.
            if (i + 1 < sound.size()) {
                EXPECT_LE(sound[i].header.duration, 300) << "aggregate " << i;
                EXPECT_GT(sound[i].header.duration, 250) << "aggregate " << i;
            }
            // A frame's duration is the step to it from the frame before: 23 or 24 ms here.
            if (i > 0) {
                EXPECT_NEAR(sound[i].header.timestamp,
                            sound[i - 1].header.timestamp + sound[i - 1].header.duration, 1);
            }
            EXPECT_EQ(sound[i].header.seq, int32_t(i));
            joined += sound[i].data;
        }
        EXPECT_TRUE(AdtsPayloads(joined) == raw) << "every AAC frame once, in order";
    }
}

TEST(TmxFlvDemuxer, Mp3IsIgnoredAndAFirstInterFrameWaitsForTheKeyFrame)
{
    mireltest::TempFolder folder;
    const std::string file = MakeFlv(folder, "mp3.flv", {"-c:a", "libmp3lame", "-b:a", "64k"});
    std::string head;
    const std::vector<Tag> tags = Tags(file, &head);
    // An inter frame of the file goes before all its tags.
    const Tag* inter = nullptr;
    for (const auto& t : tags)
        if (t.type == 9 && (t.Body()[0] >> 4) == 2 && t.Body()[1] == 1) {
            // The high four bits of the first body byte are the frame type, 2 for an inter frame,
            // and the second byte is 1 for NAL units as opposed to a configuration record. The
            // pointer stays good because tags is not changed afterwards.
            inter = &t;
            break;
        }
    ASSERT_NE(inter, nullptr);
    // The inter frame is put ahead of the metadata and the parameter sets as well, and it appears
    // a second time at its normal place.
    std::string cut = head + inter->bytes;
    for (const auto& t : tags)
        cut += t.bytes;
    TmxLogCapture log;
    TmxDemuxNotify notify;
    TmxFlvDemuxer demuxer(nullptr, &notify);
    tmxdemux::Feed(demuxer, cut, 4096);
    EXPECT_TRUE(log.Has("the codec is not aac,return"));
    ASSERT_GT(notify.packets.size(), 10u);
    for (const auto& p : notify.packets)
        EXPECT_EQ(p.header.trackId, 1u) << "no sound";
    // The inter frame came out first, timed by the key frame that released it.
    EXPECT_EQ(notify.packets[0].header.key, 2u);
    EXPECT_EQ(notify.packets[0].header.timestamp, notify.packets[1].header.timestamp);
    EXPECT_EQ(notify.packets[1].header.key, 1u);
}

// The position is target * file size / duration: 30000 * 6291456 / 60000 = 3145728. The duration
// is first cut to whole seconds, so 12.7 s counts as 12000 ms and a seek to 12000 lands at 1200,
// the very end. A target past the duration or a missing file size makes Seek return false.
TEST(TmxFlvDemuxer, SeekIsProportionalToTheFileSize)
{
    const struct
    {
        const char* name;
        std::string meta;
        int32_t target;
        bool seeks;
        int64_t position;
    } cases[] = {
        {"30 s of 60", AmfNumber("duration", 60.0) + AmfNumber("filesize", 6291456.0), 30000, true, 3145728},
        {"beyond the duration", AmfNumber("duration", 60.0) + AmfNumber("filesize", 6291456.0), 61000, false,
         -1},
        {"no file size", AmfNumber("duration", 60.0), 30000, false, -1},
        {"12.7 s is 12000 ms", AmfNumber("duration", 12.7) + AmfNumber("filesize", 1200.0), 12000, true,
         1200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A metadata body is the string onMetaData, an array marker with a four-byte count, the
        // properties, and the end marker 00 00 09. The length of 14 keeps the zero byte inside the
        // literal.
        const std::string body = std::string("\x02\x00\x0AonMetaData\x08", 14) + Be(2, 4) + c.meta + Be(9, 3);
        const std::string file = kHead + MakeTag(18, body, 0) + std::string(64, '\0');
        TmxDemuxNotify notify;
        TmxFlvDemuxer demuxer(nullptr, &notify);
        tmxdemux::Feed(demuxer, file, 4096);
        EXPECT_EQ(demuxer.Seek(c.target), c.seeks);
        if (c.seeks) {
            ASSERT_EQ(notify.seeks.size(), 1u);
            EXPECT_EQ(notify.seeks[0], c.position);
        } else {
            // A refused seek must not send the source anywhere.
            EXPECT_TRUE(notify.seeks.empty());
        }
    }
}

TEST(TmxFlvDemuxer, EachParameterSetGetsItsStartCodeAndBadTagsAreSkipped)
{
    const std::string sps1("\x67\x42\x00\x1E\xAA", 5), sps2("\x67\x42\x00\x1E\xBB\xCC", 6),
        pps("\x68\xCE\x38\x80", 4);
    // The low five bits of the last byte, 0xE2, announce two sequence parameter sets. Each set is
    // then preceded by a two-byte length, and the single picture parameter set by its own count of
    // 1.
    std::string record = std::string("\x17\x00\x00\x00\x00\x01\x42\x00\x1E\xFF\xE2", 11);
    record += Be(uint32_t(sps1.size()), 2) + sps1 + Be(uint32_t(sps2.size()), 2) + sps2;
    record += char(1) + Be(uint32_t(pps.size()), 2) + pps;
    // A NAL unit whose length runs past its tag, and a tag of an unknown type, between good tags.
    const std::string frame =
        std::string("\x17\x01\x00\x00\x00", 5) + Be(5, 4) + std::string("\x65\x88\x84\x00\x10", 5);
    // Announces a unit of 1000 bytes when just two follow inside the tag.
    const std::string overlong = std::string("\x27\x01\x00\x00\x00", 5) + Be(1000, 4) + "\x41\x9A";
    const std::string file = kHead + MakeTag(9, record, 0) + MakeTag(9, overlong, 20) +
                             MakeTag(7, std::string(30, 'x'), 30) + MakeTag(9, frame, 40) +
                             MakeTag(9, frame, 80) + std::string(32, '\0');
    TmxDemuxNotify notify;
    TmxFlvDemuxer demuxer(nullptr, &notify);
    // Blocks of 7 bytes are shorter than the 11-byte tag header, so each header has to be put
    // together from more than one delivery.
    tmxdemux::Feed(demuxer, file, 7);
    ASSERT_GE(notify.packets.size(), 3u);
    const std::string sc("\x00\x00\x01", 3);
    EXPECT_EQ(notify.packets[0].data, sc + sps1 + sc + sps2 + sc + pps);
    // The first nine bytes of the body, five of tag fields and four of length prefix, give way to
    // one start code.
    EXPECT_EQ(notify.packets[1].data, sc + frame.substr(9));
    // Nothing may come out for the tags at 20 and 30 ms, so the packet after the parameter sets is
    // the one at 40.
    EXPECT_EQ(notify.packets[1].header.timestamp, 40);
    EXPECT_EQ(notify.packets[2].header.timestamp, 80);
}

TEST(TmxFlvDemuxer, SbrSignalledBySyncExtensionHalvesTheTagRate)
{
    // ffmpeg's clip with its AudioSpecificConfig replaced: LC at 24 kHz with the SBR sync
    // extension (0x2B7, object type 5, output at 48 kHz; the common HE-AAC form that older
    // decoders play as LC), or the LC config alone. The demuxer halves the tag's 44.1 kHz for the
    // first and leaves the other.
    mireltest::TempFolder folder;
    const std::string file = MakeFlv(folder, "clip.flv", {"-c:a", "aac", "-b:a", "64k"});
    std::string head;
    const std::vector<Tag> tags = Tags(file, &head);
    const struct
    {
        // In the longer config, 0x56 0xE5 splits into the eleven bits 0x2B7 and the five bits
        // 00101, object type 5. The shorter one stops after the LC part, so there is no extension
        // to find.
        std::string config;
        const char* name;
        int32_t sbr;
        int32_t rate;
    } cases[] = {
        {std::string("\x13\x10\x56\xE5\x98", 5), "sync extension", 1, 22050},
        {std::string("\x13\x10", 2), "LC", -1, 44100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string patched = head;
        for (const Tag& t : tags) {
            // Type 8 is sound, and a second body byte of 0 marks the tag that carries the AAC
            // configuration; the size test makes sure that this byte exists. The replacement keeps
            // the first two body bytes and swaps the rest, while all other tags are copied as they
            // are.
            if (t.type == 8 && t.bytes.size() > 13 && t.Body()[1] == 0)
                patched += MakeTag(8, std::string(reinterpret_cast<const char*>(t.Body()), 2) + c.config, 0);
            else
                patched += t.bytes;
        }
        TmxDemuxNotify notify;
        TmxFlvDemuxer demuxer(nullptr, &notify);
        tmxdemux::Feed(demuxer, patched, 10240);
        EXPECT_EQ(demuxer.Info().sbr, c.sbr);
        ASSERT_FALSE(notify.infos.empty());
        // The tag's 44100 halved is 22050, regardless of the 24 and 48 kHz named in the config
        // itself.
        EXPECT_EQ(notify.infos.back().sampleRate, c.rate);
    }
}
