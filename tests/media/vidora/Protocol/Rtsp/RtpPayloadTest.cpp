// The payload formats on hand-built packets (also the forms no Debian payloader writes: STAP-B,
// MTAP16/24, FU-B, QCELP bundles and interleaving, RFC 3119 ADUs, interleaved AAC-hbr), their
// bounds on malformed payloads, and the frame reader that joins pieces into frames.
#include "tests/media/vidora/Protocol/Rtsp/RtpTestSupport.h"

#include "media/vidora/Common/TmxMemory.h"

#include <gtest/gtest.h>

#include <cstring>

using rtptest::Bytes;
using rtptest::Cat;
using rtptest::Fill;
using rtptest::kPt;
using rtptest::Rtp;
using rtptest::Session;

namespace {

const Bytes kSc = {0, 0, 1};

struct H264 : Session
{
    H264() : Session(kStreamerVideo, kSdpH264, 13, kPt, 90000, 1) {}
};

Bytes Be16(int v)
{
    return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// AU headers of 13-bit sizes and 3-bit index deltas behind their 16-bit bit count.
Bytes AuHeaders(const std::vector<std::pair<int, int>>& units)
{
    Bytes b = Be16(static_cast<int>(units.size()) * 16);
    for (const auto& u : units) {
        const int v = u.first << 3 | u.second;
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v));
    }
    return b;
}

struct Aac : Session
{
    explicit Aac(int maxDisplacement = 0) : Session(kStreamerAudio, kSdpAacGeneric, 10, 97, 8000, 1, 4000)
    {
        Stream().sizeLength = 13;
        Stream().indexDeltaLength = 3;
        Stream().constantDuration = maxDisplacement ? 1024 : 0;
        Stream().maxDisplacement = maxDisplacement;
    }
    // A packet of units (size, delta), each unit's bytes starting at `tag` + its position.
    Bytes Packet(uint16_t seq, uint32_t ts, const std::vector<std::pair<int, int>>& units, uint8_t tag,
                 bool marker = true)
    {
        Bytes payload = AuHeaders(units);
        for (size_t i = 0; i < units.size(); ++i) {
            const Bytes unit = Fill(static_cast<size_t>(units[i].first), static_cast<uint8_t>(tag + i));
            payload.insert(payload.end(), unit.begin(), unit.end());
        }
        return Rtp(97, seq, ts, marker, payload);
    }
};

}  // namespace

TEST(H264Payload, SingleUnitsAggregatesAndFragmentsComeOutBehindStartCodes)
{
    const Bytes a = {0x67, 1, 2, 3};
    const Bytes b = {0x68, 4, 5};
    const Bytes nal = Cat({Bytes{0x65}, Fill(20, 0x10)});  // IDR slice to fragment
    const struct
    {
        const char* name;
        std::vector<Bytes> payloads;  // one packet each, the last with the marker
        Bytes expected;
        std::vector<int> results;
    } cases[] = {
        {"single", {Bytes{0x41, 9, 9}}, Cat({kSc, Bytes{0x41, 9, 9}}), {1}},
        {"STAP-A", {Cat({Bytes{0x18}, Be16(4), a, Be16(3), b})}, Cat({kSc, a, kSc, b}), {1}},
        {"STAP-B", {Cat({Bytes{0x19, 0, 7}, Be16(4), a, Be16(3), b})}, Cat({kSc, a, kSc, b}), {1}},
        {"MTAP16",
         {Cat({Bytes{0x1A, 0, 7}, Be16(4), Bytes{1, 0, 0}, a, Be16(3), Bytes{2, 0, 9}, b})},
         Cat({kSc, a, kSc, b}),
         {1}},
        {"MTAP24",
         {Cat({Bytes{0x1B, 0, 7}, Be16(4), Bytes{1, 0, 0, 0}, a, Be16(3), Bytes{2, 0, 0, 9}, b})},
         Cat({kSc, a, kSc, b}),
         {1}},
        {"FU-A",
         {Cat({Bytes{0x7C, 0x85}, Bytes(nal.begin() + 1, nal.begin() + 8)}),
          Cat({Bytes{0x7C, 0x05}, Bytes(nal.begin() + 8, nal.begin() + 15)}),
          Cat({Bytes{0x7C, 0x45}, Bytes(nal.begin() + 15, nal.end())})},
         Cat({kSc, Bytes{0x65}, Bytes(nal.begin() + 1, nal.end())}),
         {0, 0, 1}},
        {"FU-B",
         {Cat({Bytes{0x7D, 0x85, 0, 1}, Bytes(nal.begin() + 1, nal.begin() + 10)}),
          Cat({Bytes{0x7C, 0x45}, Bytes(nal.begin() + 10, nal.end())})},
         Cat({kSc, Bytes{0x65}, Bytes(nal.begin() + 1, nal.end())}),
         {0, 1}},
    };
    for (const auto& c : cases) {
        H264 h;
        uint16_t seq = 1;
        for (size_t i = 0; i < c.payloads.size(); ++i)
            ASSERT_EQ(h.Feed(Rtp(kPt, seq++, 9000, i + 1 == c.payloads.size(), c.payloads[i])), 0) << c.name;
        Bytes joined;
        std::vector<int> results;
        for (const auto& p : h.Drain()) {
            joined.insert(joined.end(), p.data.begin(), p.data.end());
            results.push_back(p.result);
            EXPECT_EQ(p.timestamp, 9000u);
        }
        // The rebuilt FU header keeps the indicator's NRI bits (0x60) with the unit's type.
        Bytes expected = c.expected;
        if (c.name[0] == 'F')
            expected[3] = 0x65;
        EXPECT_EQ(joined, expected) << c.name;
        EXPECT_EQ(results, c.results) << c.name;
    }
}

TEST(H264Payload, MalformedAggregatesAreDroppedAndSmallAreasLeaveTheUnitBuffered)
{
    H264 h;
    // A STAP-A whose second size runs past the packet, then a short FU-A.
    ASSERT_EQ(h.Feed(Rtp(kPt, 1, 0, true, {0x18, 0, 2, 0x67, 1, 0, 40, 0x68})), 0);
    ASSERT_EQ(h.Feed(Rtp(kPt, 2, 0, true, {0x7C})), 0);
    ASSERT_EQ(h.Feed(Rtp(kPt, 3, 0, true, Cat({Bytes{0x41}, Fill(100, 0)}))), 0);
    EXPECT_EQ(h.Next().result, kPieceMalformed);
    EXPECT_EQ(h.Next().result, kPieceMalformed);
    EXPECT_EQ(h.Next(50).result, kPieceTooSmall);
    const auto piece = h.Next();
    EXPECT_EQ(piece.result, 1);
    EXPECT_EQ(piece.data.size(), 104u);
    EXPECT_EQ(h.Next().result, kPieceNothing);
}

TEST(H264Payload, PacketsOfAnotherSsrcAreDropped)
{
    H264 h;
    h.Stream().ssrc = rtptest::kSsrc;
    ASSERT_EQ(h.Feed(Rtp(kPt, 1, 0, true, {0x41, 1}, 0x99)), 0);
    ASSERT_EQ(h.Feed(Rtp(kPt, 2, 0, true, {0x41, 2})), 0);
    const auto pieces = h.Drain();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].data.back(), 2);
}

TEST(AmrPayload, OneFramePerCallAtTwentyMillisecondSteps)
{
    Session a(kStreamerAudio, kSdpAmr, 1, 97, 8000, 1);
    // CMR, three table entries (mode 7 twice with F set, SID), then the frames' data.
    const Bytes mode7a = Fill(31, 0x20), mode7b = Fill(31, 0x40), sid = Fill(5, 0x60);
    ASSERT_EQ(a.Feed(Rtp(97, 1, 8000, true, Cat({Bytes{0xF0, 0xBC, 0xBC, 0x44}, mode7a, mode7b, sid}))), 0);
    // A table that promises more than the packet holds: the packet ends with -10.
    ASSERT_EQ(a.Feed(Rtp(97, 2, 8480, true, Cat({Bytes{0xF0, 0x3C}, Fill(10, 0)}))), 0);
    std::vector<Session::Piece> pieces;
    for (int i = 0; i < 3; ++i)
        pieces.push_back(a.Next());
    EXPECT_EQ(pieces[0].timestamp, 8000u);
    EXPECT_EQ(pieces[1].timestamp, 8160u);
    EXPECT_EQ(pieces[2].timestamp, 8320u);
    EXPECT_EQ(pieces[0].data, Cat({Bytes{0x3C}, mode7a}));
    EXPECT_EQ(pieces[1].data, Cat({Bytes{0x3C}, mode7b}));
    EXPECT_EQ(pieces[2].data, Cat({Bytes{0x44}, sid}));
    EXPECT_EQ(a.Next().result, kPieceAmrOverrun);
    EXPECT_EQ(a.Next().result, kPieceNothing);
}

TEST(AacPayload, AuHeadersGiveOneUnitEachAtConstantDurationSteps)
{
    Aac a;
    ASSERT_EQ(a.Feed(a.Packet(1, 4096, {{200, 0}, {210, 0}, {190, 0}, {205, 0}}, 0x10)), 0);
    const auto pieces = a.Drain();
    ASSERT_EQ(pieces.size(), 4u);
    const int sizes[] = {200, 210, 190, 205};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pieces[i].timestamp, 4096u + 1024u * i);
        EXPECT_EQ(pieces[i].data, Fill(static_cast<size_t>(sizes[i]), static_cast<uint8_t>(0x10 + i)));
        EXPECT_EQ(pieces[i].result, 1);
    }
}

TEST(AacPayload, InterleavedUnitsComeOutInIndexOrder)
{
    Aac a(3 * 1024);
    // Indexes 0, 2, 4 then 1, 3, 5 (each later unit two indexes on: delta 1).
    ASSERT_EQ(a.Feed(a.Packet(1, 0, {{50, 0}, {50, 1}, {50, 1}}, 0x00)), 0);
    ASSERT_EQ(a.Feed(a.Packet(2, 1024, {{50, 0}, {50, 1}, {50, 1}}, 0x80)), 0);
    const auto pieces = a.Drain();
    ASSERT_EQ(pieces.size(), 6u);
    const uint8_t tags[] = {0x00, 0x80, 0x01, 0x81, 0x02, 0x82};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pieces[i].timestamp, 1024u * i) << i;
        EXPECT_EQ(pieces[i].data.front(), tags[i]) << i;
    }
}

TEST(AacPayload, FragmentsJoinAndBadHeadersAreRefused)
{
    Aac a;
    const Bytes unit = Fill(3000, 0);
    // One unit of 3000 bytes over three packets; the marker is on the last.
    for (int i = 0; i < 3; ++i) {
        const Bytes part(unit.begin() + 1000 * i, unit.begin() + 1000 * (i + 1));
        ASSERT_EQ(a.Feed(Rtp(97, uint16_t(1 + i), 2048, i == 2, Cat({AuHeaders({{3000, 0}}), part}))), 0);
    }
    // Sizes adding up to more than the packet, and headers longer than the packet.
    ASSERT_EQ(a.Feed(Rtp(97, 4, 4096, true, Cat({AuHeaders({{100, 0}, {100, 0}}), Fill(150, 0)}))), 0);
    ASSERT_EQ(a.Feed(Rtp(97, 5, 6144, true, Cat({Be16(0x7FF0), Fill(10, 0)}))), 0);
    ASSERT_EQ(a.Feed(a.Packet(6, 8192, {{30, 0}}, 0x33)), 0);
    std::vector<rtptest::Session::Piece> got;
    for (int i = 0; i < 10; ++i) {
        auto p = a.Next();
        if (p.result == kPieceNothing)
            break;
        got.push_back(p);
    }
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].data, unit);
    EXPECT_EQ(got[0].timestamp, 2048u);
    EXPECT_EQ(got[1].result, kPieceMalformed);
    EXPECT_EQ(got[2].result, kPieceMalformed);
    EXPECT_EQ(got[3].data, Fill(30, 0x33));
}

TEST(OtherPayloads, LatmH263AndMpeg4VideoPayloads)
{
    {
        Session l(kStreamerAudio, kSdpLatm, 11, 97, 8000, 1);
        // Two length-prefixed frames (300 = 255 + 45 bytes, then 3), then a length past the end.
        ASSERT_EQ(l.Feed(Rtp(97, 1, 0, true, Cat({Bytes{255, 45}, Fill(300, 1), Bytes{3}, Fill(3, 9)}))), 0);
        ASSERT_EQ(l.Feed(Rtp(97, 2, 0, true, {10, 1, 2})), 0);
        const auto p = l.Next();
        EXPECT_EQ(p.result, 1);
        EXPECT_EQ(p.data, Cat({Fill(300, 1), Fill(3, 9)}));
        EXPECT_EQ(l.Next().result, kPieceMalformed);
    }
    {
        Session h(kStreamerVideo, kSdpH263v1998, 4, kPt, 90000, 1);
        // P set: the two header bytes become the picture start code's leading zeros.
        ASSERT_EQ(h.Feed(Rtp(kPt, 1, 0, false, {0x04, 0x00, 0x80, 0x02, 0x1C})), 0);
        ASSERT_EQ(h.Feed(Rtp(kPt, 2, 0, true, {0x00, 0x00, 0x55, 0x66})), 0);
        ASSERT_EQ(h.Feed(Rtp(kPt, 3, 0, true, {0x04, 0xF8, 0x80})), 0);  // PLEN past the payload
        const auto first = h.Next();
        EXPECT_EQ(first.data, (Bytes{0, 0, 0x80, 0x02, 0x1C}));
        EXPECT_EQ(first.result, 0);
        const auto second = h.Next();
        EXPECT_EQ(second.data, (Bytes{0x55, 0x66}));
        EXPECT_EQ(second.result, 1);
        EXPECT_EQ(h.Next().result, kPieceMalformed);
    }
    {
        Session m(kStreamerVideo, kSdpMp4v, 2, kPt, 90000, 1);
        ASSERT_EQ(m.Feed(Rtp(kPt, 1, 0, true, {0, 0, 1, 0xB6, 0x10})), 0);
        const auto p = m.Next();
        EXPECT_EQ(p.data, (Bytes{0, 0, 1, 0xB6, 0x10}));
        EXPECT_EQ(p.result, 1);
    }
}

TEST(QcelpPayload, BundlesAndInterleavedGroupsComeOutInTimeOrder)
{
    {
        Session q(kStreamerAudio, kSdpQcelp, 12, 97, 8000, 1);
        Bytes payload = {0x00};  // L = 0, N = 0
        for (int i = 0; i < 5; ++i)
            payload = Cat({payload, Bytes{4}, Fill(34, static_cast<uint8_t>(0x10 * i))});
        ASSERT_EQ(q.Feed(Rtp(97, 1, 1600, true, payload)), 0);
        const auto pieces = q.Drain();
        ASSERT_EQ(pieces.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(pieces[i].timestamp, 1600u + 160u * i);
            EXPECT_EQ(pieces[i].data, Cat({Bytes{4}, Fill(34, static_cast<uint8_t>(0x10 * i))}));
        }
    }
    {
        Session q(kStreamerAudio, kSdpQcelp, 12, 97, 8000, 1);
        // L = 1: packet 0 holds frames 0 and 2, packet 1 frames 1 and 3 (rate 1, 4 bytes each).
        ASSERT_EQ(q.Feed(Rtp(97, 1, 0, true, {0x08, 1, 0xA0, 0xA0, 0xA0, 1, 0xA2, 0xA2, 0xA2})), 0);
        ASSERT_EQ(q.Feed(Rtp(97, 2, 160, true, {0x09, 1, 0xA1, 0xA1, 0xA1, 1, 0xA3, 0xA3, 0xA3})), 0);
        const auto pieces = q.Drain();
        ASSERT_EQ(pieces.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(pieces[i].timestamp, 160u * i);
            EXPECT_EQ(pieces[i].data, (Bytes{1, uint8_t(0xA0 + i), uint8_t(0xA0 + i), uint8_t(0xA0 + i)}));
        }
    }
    {
        Session q(kStreamerAudio, kSdpQcelp, 12, 97, 8000, 1);
        // L = 1 with packet 1 lost: its frames are erasures once the group is emitted.
        ASSERT_EQ(q.Feed(Rtp(97, 1, 0, true, {0x08, 1, 0xA0, 0xA0, 0xA0, 1, 0xA2, 0xA2, 0xA2})), 0);
        const auto pieces = q.Drain();
        ASSERT_EQ(pieces.size(), 4u);
        EXPECT_EQ(pieces[1].data, Bytes{14});
        EXPECT_EQ(pieces[3].data, Bytes{14});
        EXPECT_EQ(pieces[2].data.front(), 1);
    }
}

TEST(MpaRobustPayload, AdusBecomeMpegFramesWithTheirSync)
{
    Session m(kStreamerAudio, kSdpMpaRobust, 14, 97, 90000, 1);
    // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, joint stereo: 417-byte frames, 36 bytes of header
    // and side information.
    auto adu = [](uint8_t tag) {
        Bytes b = {0xFF, 0xFB, 0x90, 0x64};
        b.resize(36, 0);
        const Bytes main = Fill(381, tag);
        b.insert(b.end(), main.begin(), main.end());
        return b;
    };
    auto descriptor = [](size_t size) {
        return Bytes{static_cast<uint8_t>(0x40 | (size >> 8)), static_cast<uint8_t>(size)};
    };
    Bytes payload;
    for (uint8_t tag : {0x10, 0x20, 0x30})
        payload = Cat({payload, descriptor(417), adu(tag)});
    ASSERT_EQ(m.Feed(Rtp(97, 1, 0, true, payload)), 0);
    ASSERT_EQ(m.Feed(Rtp(97, 2, 3000, true, Cat({descriptor(417), adu(0x40), Bytes{0x05}, Bytes(5, 0)}))), 0);
    // An ADU of one byte (shorter than a header) is dropped, the next one still queued.
    ASSERT_EQ(m.Feed(Rtp(97, 3, 6000, true, Cat({Bytes{0x01, 0xFF}, descriptor(417), adu(0x50)}))), 0);
    ASSERT_EQ(m.Feed(Rtp(97, 4, 9000, true, Cat({descriptor(417), adu(0x60), descriptor(417), adu(0x70)}))),
              0);
    const auto pieces = m.Drain();
    ASSERT_GE(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].data, adu(0x10));
    EXPECT_EQ(pieces[1].data, adu(0x20));
    EXPECT_EQ(pieces[2].data, adu(0x30));
    EXPECT_EQ(pieces[3].data, adu(0x40));
}

namespace {

// Feeds one picture of `parts` FU-A fragments of `size` bytes at `ts`.
void FeedPicture(H264& h, uint16_t* seq, uint32_t ts, int parts, size_t size, uint8_t type = 1)
{
    for (int i = 0; i < parts; ++i) {
        const uint8_t fu = static_cast<uint8_t>((i == 0 ? 0x80 : 0) | (i + 1 == parts ? 0x40 : 0) | type);
        ASSERT_EQ(
            h.Feed(Rtp(kPt, (*seq)++, ts, i + 1 == parts, Cat({Bytes{0x7C, fu}, Fill(size, uint8_t(i))}))),
            0);
    }
}

}  // namespace

TEST(FrameReader, ParameterSetsFirstThenWholePictures)
{
    H264 h;
    StreamerSession* s = h.s;
    static const uint8_t sets[] = {0, 0, 1, 0x67, 1, 2, 0, 0, 1, 0x68, 3};
    s->parameterSets = static_cast<uint8_t*>(TmxMallocPadded(sizeof sets));
    std::memcpy(s->parameterSets, sets, sizeof sets);
    s->parameterSetsLength = sizeof sets;
    s->parameterSetsDelivered = 0;
    StreamerFrame* out = StreamerFrameCreate(kStreamerVideoFrameBytes);
    int32_t length = 0;
    EXPECT_EQ(StreamerReadFrame(s, kStreamerVideo, out, &length), -5);  // nothing received yet

    // Picture 1: two NAL units in FU-A fragments of one timestamp, the marker on the last.
    uint16_t seq = 1;
    h.Feed(Rtp(kPt, seq++, 90000, false, Cat({Bytes{0x7C, 0x85}, Fill(1000, 0)})));
    h.Feed(Rtp(kPt, seq++, 90000, false, Cat({Bytes{0x7C, 0x45}, Fill(1000, 1)})));
    h.Feed(Rtp(kPt, seq++, 90000, false, Cat({Bytes{0x7C, 0x85}, Fill(500, 2)})));
    h.Feed(Rtp(kPt, seq++, 90000, true, Cat({Bytes{0x7C, 0x45}, Fill(500, 3)})));
    FeedPicture(h, &seq, 93000, 1, 100);

    ASSERT_EQ(StreamerReadFrame(s, kStreamerVideo, out, &length), 0);
    EXPECT_EQ(Bytes(out->data, out->data + length), Bytes(sets, sets + sizeof sets));
    EXPECT_EQ(out->frameNumber, 0);
    EXPECT_EQ(out->ssrc, rtptest::kSsrc);
    // Not taken yet: the same frame again.
    ASSERT_EQ(StreamerReadFrame(s, kStreamerVideo, out, &length), 0);
    EXPECT_EQ(out->frameNumber, 0);
    out->length = 0;

    ASSERT_EQ(StreamerReadFrame(s, kStreamerVideo, out, &length), 0);
    const Bytes expected =
        Cat({kSc, Bytes{0x65}, Fill(1000, 0), Fill(1000, 1), kSc, Bytes{0x65}, Fill(500, 2), Fill(500, 3)});
    EXPECT_EQ(Bytes(out->data, out->data + length), expected);
    EXPECT_EQ(out->timestamp, 1000u);
    EXPECT_EQ(out->frameNumber, 1);
    EXPECT_EQ(out->codecId, 258);
    EXPECT_EQ(out->streamCount, 1);
    out->length = 0;
    // Picture 2 ended with the marker bit: complete at once.
    ASSERT_EQ(StreamerReadFrame(s, kStreamerVideo, out, &length), 0);
    EXPECT_EQ(out->timestamp, 1033u);
    EXPECT_EQ(length, 104);
    out->length = 0;
    // Without a marker a picture waits until a packet of another timestamp shows its end.
    ASSERT_EQ(h.Feed(Rtp(kPt, seq++, 99000, false, {0x41, 7, 7})), 0);
    EXPECT_EQ(StreamerReadFrame(s, kStreamerVideo, out, &length), -7);
    ASSERT_EQ(h.Feed(Rtp(kPt, seq++, 102000, false, {0x41, 8, 8})), 0);
    ASSERT_EQ(StreamerReadFrame(s, kStreamerVideo, out, &length), 0);
    EXPECT_EQ(out->timestamp, 1100u);
    EXPECT_EQ(Bytes(out->data, out->data + length), (Bytes{0, 0, 1, 0x41, 7, 7}));
    StreamerFrameFree(out);
}

TEST(FrameReader, AFrameLargerThanTheOutputIsReadWholeAfterTheBuffersGrow)
{
    H264 h;
    StreamerSession* s = h.s;
    StreamerFrame* out = StreamerFrameCreate(4000);
    uint16_t seq = 1;
    FeedPicture(h, &seq, 9000, 5, 1200);
    FeedPicture(h, &seq, 12000, 1, 10);
    int32_t length = 0;
    ASSERT_EQ(StreamerReadFrame(s, kStreamerVideo, out, &length), -23);
    ASSERT_TRUE(StreamerGrowFrames(s, kStreamerVideo, out));
    EXPECT_EQ(out->capacity, 6004 + 3000);
    ASSERT_EQ(StreamerReadFrame(s, kStreamerVideo, out, &length), 0);
    ASSERT_EQ(length, 6004);
    EXPECT_EQ(out->timestamp, 100u);
    EXPECT_EQ(Bytes(out->data, out->data + 4), (Bytes{0, 0, 1, 0x61}));
    // Growth stops at the frame cap: such a frame is dropped.
    out->length = kStreamerMaxFrameBytes;
    EXPECT_FALSE(StreamerGrowFrames(s, kStreamerVideo, out));
    EXPECT_EQ(out->length, 0);
    StreamerFrameFree(out);
}

TEST(FrameReader, AudioOnlyMediaInformation)
{
    Session a(kStreamerAudio, kSdpAmr, 1, 97, 8000, 1);
    a.Stream().rangeEnd = 5000;
    StreamerMediaInfo info{};
    ASSERT_EQ(StreamerGetMediaInfo(a.s, &info), 0);
    EXPECT_EQ(info.videoCodec, 0);
    EXPECT_EQ(info.audioCodec, 516);
    EXPECT_EQ(info.sampleRate, 8000);
    EXPECT_EQ(info.audioDuration, 5000);
    a.s->audioPresent = 0;
    EXPECT_EQ(StreamerGetMediaInfo(a.s, &info), -12);
}
