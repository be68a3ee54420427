// AMR payload forms in both directions and the link judgement, on their own.
#include "media/audio/AmrPayload.h"
#include "media/audio/LinkQuality.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// An engine packet: RTP header, CMR 0xF0, the TOC entries, then each frame's speech bytes
// (frame size minus 1), filled with a pattern whose bits past the speech bit count are zero.
Bytes enginePacket(const std::vector<uint8_t>& toc)
{
    // Both tables are indexed by frame type: speech bits, then whole frame bytes including the TOC
    // byte. Type 7 has 244 bits in 1 + 31 bytes. Undefined types have size 0, so their byte count
    // is -1 and the fill loop does not run.
    static const int kBits[16] = {95, 103, 118, 134, 148, 159, 204, 244, 39, 0, 0, 0, 0, 0, 0, 0};
    static const int kSize[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 6, 6, 6, 0, 0, 0, 1};
    Bytes p(12, 0);
    p[0] = 0x80;
    p[1] = 96;
    p.push_back(0xF0);
    p.insert(p.end(), toc.begin(), toc.end());
    uint8_t seed = 1;
    for (uint8_t t : toc) {
        const int ft = (t >> 3) & 15;
        const int bytes = kSize[ft] - 1;
        for (int i = 0; i < bytes; ++i) {
            // For type 7 the last byte (i = 30) has 244 - 240 = 4 bits left, so the mask is 0xF0.
            // The bandwidth-efficient form carries just the speech bits, so stray padding bits
            // would be lost and break the round-trip comparisons.
            uint8_t b = static_cast<uint8_t>(seed * 37 + i * 11);
            const int bitsLeft = kBits[ft] - i * 8;
            if (bitsLeft <= 0)
                b = 0;
            else if (bitsLeft < 8)
                b &= static_cast<uint8_t>(0xFF << (8 - bitsLeft));
            p.push_back(b);
        }
        // A new seed gives the next frame a different pattern, so swapped frames do not compare
        // equal.
        ++seed;
    }
    return p;
}

// Runs one conversion into a buffer of the given capacity and trims it to the returned length. A
// negative result becomes an empty vector, which the tests read as a dropped packet.
Bytes convert(bool toWire, int form, const Bytes& in, int capacity = 1280)
{
    Bytes out(static_cast<size_t>(capacity));
    const int n =
        toWire ? audio::amrToWire(form, in.data(), static_cast<int>(in.size()), out.data(), capacity)
               : audio::amrFromWire(form, in.data(), static_cast<int>(in.size()), out.data(), capacity);
    if (n < 0)
        return {};
    out.resize(static_cast<size_t>(n));
    return out;
}

TEST(AmrPayload, BandwidthEfficientSingleFrame)
{
    const Bytes engine = enginePacket({0x3C});  // FT 7, Q 1
    const Bytes wire = convert(true, audio::kAmrBandwidthEfficient, engine);
    // 4 request bits + 6 TOC bits + 244 speech bits = 254 bits, padded to 32 bytes after the RTP
    // header.
    ASSERT_EQ(wire.size(), 12u + 32u);
    // The request 1111 is followed by the continuation bit 0 and the upper three bits of type
    // 0111.
    EXPECT_EQ(wire[12], 0xF3);
    EXPECT_EQ(wire[13] >> 6, 3);  // last FT bit and Q
    EXPECT_EQ(convert(false, audio::kAmrBandwidthEfficient, wire), engine);
}

TEST(AmrPayload, FrameListBothWays)
{
    const Bytes engine = enginePacket({0xBC, 0x3C});
    const Bytes wire = convert(true, audio::kAmrFrameList, engine);
    ASSERT_EQ(wire.size(), 12u + 64u);
    // The list has no request byte; each frame is its TOC byte, with the continuation bit cleared
    // (0xBC becomes 0x3C), directly followed by its 31 speech bytes. The way back must set that
    // bit again on all but the last frame.
    EXPECT_EQ(wire[12], 0x3C);
    EXPECT_EQ(wire[12 + 32], 0x3C);
    EXPECT_TRUE(std::equal(wire.begin() + 13, wire.begin() + 44, engine.begin() + 15));
    const Bytes back = convert(false, audio::kAmrFrameList, wire);
    ASSERT_EQ(back.size(), 12u + 1 + 2 + 62);
    EXPECT_EQ(back[12], 0xF0);
    EXPECT_EQ(back[13], 0xBC);
    EXPECT_EQ(back[14], 0x3C);
    EXPECT_EQ(back, engine);
}

TEST(AmrPayload, MixedFramesRoundTripInEveryForm)
{
    // 12.2, 4.75, SID and no-data frames in one packet.
    const Bytes engine = enginePacket({0xBC, 0x84, 0xC4, 0x7C});
    for (int form : {0, 1, 3}) {
        const Bytes wire = convert(true, form, engine);
        ASSERT_FALSE(wire.empty()) << form;
        EXPECT_EQ(convert(false, form, wire), engine) << form;
    }
    // 4 + 4 * 6 + 244 + 95 + 39 + 0 bits.
    EXPECT_EQ(convert(true, 0, engine).size(), 12u + (4 + 24 + 244 + 95 + 39 + 7) / 8);
}

TEST(AmrPayload, OctetAlignedRewritesTheRequestOnly)
{
    Bytes engine = enginePacket({0x3C});
    // The helper writes 0xF0 here, so the rewrite would not be visible without a different
    // request.
    engine[12] = 0x70;
    const Bytes wire = convert(true, audio::kAmrOctetAligned, engine);
    ASSERT_EQ(wire.size(), engine.size());
    EXPECT_EQ(wire[12], 0xF0);
}

TEST(AmrPayload, MalformedPacketsAreDropped)
{
    // Ten entries with the continuation bit set and a last one without it form a consistent chain,
    // leaving the frame count as the reason to refuse.
    std::vector<uint8_t> eleven(10, 0xBC);
    eleven.push_back(0x3C);
    Bytes shortened = enginePacket({0xBC, 0x3C});
    shortened.pop_back();
    Bytes longer = enginePacket({0x3C});
    longer.push_back(0);
    Bytes undefinedType = enginePacket({0x3C});
    undefinedType[13] = 0x64;  // FT 12
    struct Case
    {
        const char* what;
        bool toWire;
        int form;
        Bytes packet;
    } cases[] = {
        {"11 frames out", true, 0, enginePacket(eleven)},
        {"11 frames list out", true, 3, enginePacket(eleven)},
        {"short out", true, 0, shortened},
        {"long out", true, 3, longer},
        {"undefined type out", true, 0, undefinedType},
        {"header only in", false, 0, Bytes(12, 0)},
        {"short list in", false, 3, Bytes(12 + 31, 0x3C)},
        {"11 frames list in", false, 3, Bytes(12 + 11, 0x7C)},
        {"efficient truncated", false, 0, Bytes{0x80, 96, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF3, 0xC0}},
    };
    // In the truncated case, 0xF3 0xC0 announces a type 7 frame but leaves 6 bits for its 244. In
    // the 11-frame list, 0x7C is a no-data frame of a single byte, so 11 bytes are 11 complete
    // frames.
    for (const Case& c : cases)
        EXPECT_TRUE(convert(c.toWire, c.form, c.packet).empty()) << c.what;
}

TEST(AmrPayload, OutputNeverPassesTheCapacity)
{
    const Bytes engine = enginePacket({0xBC, 0x3C});
    const Bytes wire = convert(true, audio::kAmrFrameList, engine);
    // The engine form is one byte longer than the frame list.
    EXPECT_TRUE(convert(false, audio::kAmrFrameList, wire, static_cast<int>(wire.size())).empty());
    // 12 + 1 + 2 + 62 = 77 bytes fit a capacity of exactly 77, while the 76 above is refused.
    EXPECT_FALSE(convert(false, audio::kAmrFrameList, wire, static_cast<int>(wire.size()) + 1).empty());
    const Bytes efficient = convert(true, audio::kAmrBandwidthEfficient, engine);
    EXPECT_TRUE(convert(false, audio::kAmrBandwidthEfficient, efficient, static_cast<int>(engine.size()) - 1)
                    .empty());
    // The output needs 12 + 63 bytes: 4 + 2 * 6 + 2 * 244 = 504 bits.
    EXPECT_TRUE(convert(true, audio::kAmrBandwidthEfficient, engine, 20).empty());
}

TEST(AmrPayload, FormFromFmtp)
{
    struct Case
    {
        const char* fmtp;
        int form;
    } cases[] = {
        {nullptr, 0},
        {"", 0},
        {"mode-set=7", 0},
        {"octet-align=1", 1},
        {"mode-set=7; octet-align = 1", 1},
        {"octet-align=0", 0},
        {"octet-align", 0},
        {"octet-align=3", 3},
    };
    // A missing parameter or one without a value gives form 0. Null is replaced before printing,
    // since a null C string must not be streamed.
    for (const Case& c : cases)
        EXPECT_EQ(audio::amrFormFromFmtp(c.fmtp), c.form) << (c.fmtp ? c.fmtp : "(null)");
}

TS_RTCPReport report(uint8_t lost, double delayMs = 0, uint32_t jitter = 0)
{
    TS_RTCPReport r{};
    r.fraction_lost = lost;
    // Round trip is counted in 1/65536 s, so a millisecond is 65.536 units; adding 0.5 rounds to
    // the nearest unit. The lost fraction is in 1/256.
    r.round_trip = static_cast<uint32_t>(delayMs * 65.536 + 0.5);
    r.jitter = jitter;
    return r;
}

TEST(LinkQuality, LevelsFromLossAndDelay)
{
    struct Case
    {
        float loss, delay;
        int level;
    } cases[] = {
        {0, 0, 5},     {2, 0, 5},    {7.8125f, 0, 4}, {7.8125f, 900, 3}, {15, 0, 3},
        {25, 0, 2},    {50, 0, 1},   {96, 0, 1},      {100, 0, 1},       {0, 1500, 3},
        {10, 1500, 1}, {0, 2500, 2}, {20, 2500, 1},   {26, 900, 1},
    };
    // Without loss, 1500 ms lowers level 5 to 3 and 2500 ms to 2. Loss and delay add up, but the
    // level stops at 1, as with 20 % and 2500 ms.
    for (const Case& c : cases)
        EXPECT_EQ(audio::linkLevel(c.loss, c.delay), c.level) << c.loss << " " << c.delay;
}

TEST(LinkQuality, TurnsUseTheWorstOfTheLastThree)
{
    audio::LinkJudge judge;
    // The worst loss, delay and jitter sit in different reports, so the turn must take each
    // maximum separately. 900.1 rather than 900 keeps the rounded units from truncating to 899 ms.
    TS_RTCPReport r[3] = {report(13, 0, 80), report(0, 900.1), report(20)};
    audio::LinkTurn t = judge.turn(r);
    EXPECT_FLOAT_EQ(t.loss, 7.8125f);
    EXPECT_EQ(t.level, 3);  // loss level 4, one less for 900 ms
    // 20 / 256 is 7.8125 %, cut to 7 in the statistics; jitter 80 is reported as 10.
    EXPECT_EQ(t.stats[0], 7);
    EXPECT_EQ(t.stats[1], 900);
    EXPECT_EQ(t.stats[2], 10);
    // Turns two and three warm up with their own values; the fourth takes the worst of 2..4.
    TS_RTCPReport heavy[3] = {report(64), report(0), report(0)};
    TS_RTCPReport light[3] = {report(0), report(0), report(0)};
    // The judge remembers earlier turns, so the order of these calls matters: 64 / 256 is 25 %
    // loss, level 2.
    EXPECT_EQ(judge.turn(heavy).level, 2);
    EXPECT_EQ(judge.turn(light).level, 5);
    t = judge.turn(light);
    EXPECT_FLOAT_EQ(t.loss, 0.0f);
    // The turn's own loss is 0, but the heavy turn is still among the last three and sets the
    // judged loss and level.
    EXPECT_FLOAT_EQ(t.judgedLoss, 25.0f);
    EXPECT_EQ(t.level, 2);
}

}  // namespace
