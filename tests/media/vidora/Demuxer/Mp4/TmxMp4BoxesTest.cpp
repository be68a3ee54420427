/*
 * Builds small MP4 files in memory, box by box, and checks how the demuxer copes with tables that
 * contradict each other or their boxes. A test alters some members of Parts, BuildFile turns them
 * into ftyp, moov and mdat, and Demux feeds the result through and returns what was notified. The
 * last test skips files altogether and calls the sample lookups on hand-filled boxes.
 */
#include "media/vidora/Demuxer/Mp4/TmxMp4Demuxer.h"
#include "tests/media/vidora/Demuxer/TmxDemuxFeed.h"
#include "tests/media/vidora/Demuxer/TmxDemuxNotify.h"
#include "tests/media/vidora/TmxLogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Big-endian, as MP4 stores its numbers: 0x200 becomes 00 00 02 00.
std::string U32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
std::string U16(uint16_t v)
{
    return {char(v >> 8), char(v)};
}
// The size field counts its own four bytes and the type's, so a body of 100 bytes gives a box of
// 108.
std::string MakeBox(const char* type, const std::string& body)
{
    return U32(uint32_t(body.size() + 8)) + type + body;
}
// A full box starts its body with one version byte and three flag bytes, all zero here.
std::string Full(const char* type, const std::string& body)
{
    return MakeBox(type, U32(0) + body);
}
// The count is written as given and not taken from the values, so a case can announce more rows
// than the box holds.
std::string Table(const char* type, const std::vector<uint32_t>& values, uint32_t count)
{
    std::string body = U32(count);
    for (uint32_t v : values)
        body += U32(v);
    return Full(type, body);
}

// The parts of a one-track video file, each replaceable by a case.
struct Parts
{
    std::string format = "s263";
    // Boxes appended inside the sample entry, such as avcC or esds.
    std::string entryChildren;
    uint32_t timescale = 1000;
    std::vector<uint32_t> sizes = {100, 200};
    std::string stsc = Table("stsc", {1, 1, 1}, 1);
    std::string stts = Table("stts", {2, 40}, 1);
    std::string stss;
    std::string extraStbl;
    int stcoCount = -1;  // -1: one chunk per sample
};

std::string BuildFile(const Parts& p)
{
    const std::string ftyp = MakeBox("ftyp", std::string("isom") + U32(0x200) + "isomiso2");
    // The fixed part of a visual sample entry is 78 bytes; with size and type the entry starts at
    // 86. Width and height, 176 and 144, come after the first 24 bytes.
    std::string entry = std::string(6, '\0') + U16(1) + std::string(16, '\0') + U16(176) + U16(144) +
                        U32(0x480000) + U32(0x480000) + U32(0) + U16(1) + std::string(32, '\0') + U16(24) +
                        U16(0xFFFF) + p.entryChildren;
    const std::string stsd = Full("stsd", U32(1) + U32(uint32_t(entry.size() + 8)) + p.format + entry);
    std::string stsz = U32(0) + U32(uint32_t(p.sizes.size()));
    uint32_t total = 0;
    for (uint32_t s : p.sizes) {
        stsz += U32(s);
        total += s;
    }
    // The chunk offsets in moov depend on where mdat starts, which depends on the size of moov.
    // Offsets have a fixed width, so a first build with 0 already has the final size and the
    // second one fills in the real positions.
    auto build = [&](uint32_t mdatStart) {
        std::vector<uint32_t> offsets;
        // Sample data begins behind the 8 header bytes of mdat.
        uint32_t at = mdatStart + 8;
        for (uint32_t s : p.sizes) {
            offsets.push_back(at);
            at += s;
        }
        const uint32_t count = p.stcoCount < 0 ? uint32_t(offsets.size()) : uint32_t(p.stcoCount);
        // Only shortens the list. The offsets stay one per sample, whatever grouping stsc
        // describes.
        if (offsets.size() > count)
            offsets.resize(count);
        const std::string stbl = MakeBox("stbl", stsd + p.stsc + Table("stco", offsets, count) +
                                                     Full("stsz", stsz) + p.stts + p.stss + p.extraStbl);
        const std::string mdhd = Full("mdhd", U32(0) + U32(0) + U32(p.timescale) + U32(80) + U32(0));
        const std::string hdlr =
            Full("hdlr", U32(0) + "vide" + std::string(12, '\0') + std::string("v\0", 2));
        const std::string trak = MakeBox("trak", MakeBox("mdia", mdhd + hdlr + MakeBox("minf", stbl)));
        return MakeBox("moov", trak);
    };
    const std::string moov = build(0);
    const std::string head = ftyp + build(uint32_t(ftyp.size() + moov.size()));
    std::string mdat;
    // Each sample is filled with its own letter, so a packet's bytes tell which sample they were
    // read from.
    for (size_t i = 0; i < p.sizes.size(); ++i)
        mdat += std::string(p.sizes[i], char('a' + i));
    return head + MakeBox("mdat", mdat);
}

struct Outcome
{
    std::vector<TmxTakenPacket> packets;
    std::vector<TmxMediaInfo> infos;
    std::vector<int> errors;
};

Outcome Demux(const std::string& file)
{
    TmxDemuxNotify notify;
    TmxMp4Demuxer demuxer(nullptr, &notify);
    tmxdemux::Feed(demuxer, file, 3000);
    return {notify.packets, notify.infos, notify.errors};
}

// Refusal means no packets at all and a last media info that names both codecs unsupported.
bool Unsupported(const Outcome& o)
{
    return o.packets.empty() && !o.infos.empty() &&
           o.infos.back().audioCodec == int32_t(kTmxAudioUnsupported) &&
           o.infos.back().videoCodec == int32_t(kTmxVideoUnsupported);
}

}  // namespace

TEST(TmxMp4Boxes, HostileTablesAreRefusedNeverDividedByOrAllocated)
{
    // The unchanged file must play first; otherwise a refusal below would not prove that the
    // change caused it.
    const Outcome good = Demux(BuildFile(Parts{}));
    ASSERT_EQ(good.packets.size(), 2u);
    EXPECT_EQ(good.packets[1].header.timestamp, 40);
    EXPECT_EQ(good.packets[1].data, std::string(200, 'b'));
    EXPECT_EQ(good.infos.back().videoCodec, int32_t(kTmxVideoH263));
    EXPECT_EQ(good.infos.back().width, 176);

    const struct
    {
        const char* name;
        std::function<void(Parts&)> change;
    } cases[] = {
        {"samples per chunk 0",
         [](Parts& p) {
             p.stsc = Table("stsc", {1, 0, 1}, 1);
         }},
        {"stts delta 0",
         [](Parts& p) {
             p.stts = Table("stts", {2, 0}, 1);
         }},
        {"timescale 0", [](Parts& p) { p.timescale = 0; }},
        {"stts count beyond its box",
         [](Parts& p) {
             // Rows are 8 bytes, so this count asks for 0x200000000 bytes, which is 0 when cut to
             // 32 bits.
             p.stts = Table("stts", {2, 40}, 0x40000000);
         }},
        {"stsc count overflowing 32 bits",
         [](Parts& p) {
             // Rows are 12 bytes: 0x55555556 times 12 is 0x400000008, which wraps to 8 and would
             // pass a size check done in 32 bits.
             p.stsc = Table("stsc", {1, 1, 1}, 0x55555556);
         }},
        {"child box of 4 bytes", [](Parts& p) { p.extraStbl = U32(4) + "free"; }},
        {"child box past its parent", [](Parts& p) { p.extraStbl = U32(4000) + "free"; }},
        {"avcC set longer than the box",
         [](Parts& p) {
             p.format = "avc1";
             // The low five bits of the sixth byte, octal 341, announce one sequence parameter
             // set; its length says 500 but three bytes follow.
             p.entryChildren = MakeBox("avcC", std::string("\1\102\0\36\377\341", 6) + U16(500) + "abc");
         }},
        {"esds larger than 256 bytes",
         [](Parts& p) {
             p.format = "mp4v";
             p.entryChildren = Full("esds", std::string(300, '\3'));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parts parts;
        c.change(parts);
        EXPECT_TRUE(Unsupported(Demux(BuildFile(parts))));
    }
}

TEST(TmxMp4Boxes, SamplesTheTablesCannotPlaceOrTheWorkBufferCannotHoldAreSkipped)
{
    TmxLogCapture capture;
    // A chunk beyond stco ends the track without stalling the stream.
    Parts beyond;
    beyond.sizes = {10, 20, 30};
    beyond.stts = Table("stts", {3, 40}, 1);
    // With one sample per chunk, the third sample needs a third chunk that stco does not list.
    beyond.stcoCount = 2;
    EXPECT_EQ(Demux(BuildFile(beyond)).packets.size(), 2u);

    // A video sample of the work buffer's size is handed out, one byte more is not.
    Parts big;
    big.sizes = {102400, 102401, 50};
    big.stts = Table("stts", {3, 40}, 1);
    const Outcome o = Demux(BuildFile(big));
    ASSERT_EQ(o.packets.size(), 2u);
    EXPECT_EQ(o.packets[0].header.length, 102400);
    EXPECT_EQ(o.packets[1].header.length, 50);
    // The skipped sample still takes its 40 ms, so the third one stays at 80.
    EXPECT_EQ(o.packets[1].header.timestamp, 80);
    EXPECT_TRUE(capture.Has("The Video frame size(1, 102401) overflow!"));
    EXPECT_EQ(o.packets[0].header.key, 0u) << "no stss: no key frames";

    // stsc runs: 2 samples per chunk in chunk 1, then 1 per chunk.
    Parts runs;
    runs.sizes = {5, 6, 7, 8};
    runs.stts = Table("stts", {4, 40}, 1);
    // Rows are first chunk, samples per chunk and description. Chunk 1 holds samples 1 and 2,
    // chunk 2 holds sample 3 and chunk 3 holds sample 4.
    runs.stsc = Table("stsc", {1, 2, 1, 2, 1, 1}, 2);
    runs.stcoCount = 3;
    // Sync samples are numbered from 1, so packets 0 and 2 are the key frames.
    runs.stss = Table("stss", {1, 3}, 2);
    // stco as built holds one offset per sample, so the chunks start at samples 1, 2 and 3.
    const std::string file = BuildFile(runs);
    const Outcome r = Demux(file);
    ASSERT_EQ(r.packets.size(), 4u);
    EXPECT_EQ(r.packets[0].data + r.packets[1].data, std::string(5, 'a') + std::string(6, 'b'));
    // Sample 3 opens chunk 2, which starts where the file's sample 2 does.
    EXPECT_EQ(r.packets[2].data, std::string(6, 'b') + "c");
    EXPECT_EQ(r.packets[0].header.key, 1u);
    EXPECT_EQ(r.packets[1].header.key, 0u);
}

TEST(TmxMp4Boxes, SyncSampleSearchAndTimeWalks)
{
    BoxMDIA mdia(0, 0);
    BoxSTSS stss(0, 0);
    stss.count = 3;
    // The table counts from 1 and the results from 0, so the sync samples are 0, 15 and 30.
    stss.column[0] = {1, 16, 31};
    mdia.stss = &stss;
    // The nearer one wins: 7 is 7 away from 0 and 8 from 15, while 8 is closer to 15. Beyond the
    // last entry the last one is returned.
    for (const auto& [sample, sync] : {std::pair{0, 0}, std::pair{7, 0}, std::pair{8, 15}, std::pair{15, 15},
                                       std::pair{22, 15}, std::pair{23, 30}, std::pair{40, 30}}) {
        EXPECT_EQ(mdia.SyncNear(uint32_t(sample)), sync) << sample;
    }
    // The count decides, not the column, which still holds its three values.
    stss.count = 0;
    EXPECT_EQ(mdia.SyncNear(3), -1);

    BoxSTTS stts(0, 0);
    stts.count = 2;
    // Three samples of 10 and two of 20 start at 0, 10, 20, 30 and 50 and end at 70.
    stts.column[0] = {3, 2};
    stts.column[1] = {10, 20};
    mdia.stts = &stts;
    uint64_t time = 0;
    uint32_t delta = 0;
    // Sample 9 does not exist; the walk stops at the end of the table and gives 70, with the delta
    // of the last run.
    for (const auto& [sample, at] :
         {std::pair{0u, 0u}, std::pair{2u, 20u}, std::pair{4u, 50u}, std::pair{9u, 70u}}) {
        mdia.DecodeTime(sample, &time, &delta);
        EXPECT_EQ(time, at) << sample;
    }
    EXPECT_EQ(delta, 20u);
    // Times go to the nearest start: 24 is closer to 20 than to 30, and 41 is past the midpoint of
    // 30 and 50, so it gives sample 4.
    EXPECT_EQ(mdia.SampleAt(24), 2);
    EXPECT_EQ(mdia.SampleAt(41), 4);
    EXPECT_EQ(mdia.SampleAt(200), -1);
}
