/*
 * Checks the RTP and RTCP byte formats by round trip and by refusal: a header or report is written
 * to bytes, parsed back and compared, while packets that are cut short or claim too much must make
 * the parser return false. Two raw header bytes are also pinned, since a mistake made alike in
 * writer and parser would pass the round trip.
 */
#include "platform/voxcore/RtpPacket.h"

#include <gtest/gtest.h>

using namespace voxcore;

namespace {

TEST(RtpPacket, WriteThenParse)
{
    RtpHeader h;
    h.payloadType = 8;
    h.marker = true;
    h.sequence = 0xFFFE;
    h.timestamp = 0x01020304;
    h.ssrc = 0xCAFEBABE;
    const uint8_t payload[3] = {1, 2, 3};
    std::vector<uint8_t> bytes;
    writeRtp(bytes, h, payload, 3);
    // Twelve bytes of fixed header, with no CSRC list or extension, and three of payload.
    ASSERT_EQ(bytes.size(), 15u);
    EXPECT_EQ(bytes[0], 0x80);
    // The marker is the top bit above the seven-bit payload type: 0x80 | 8.
    EXPECT_EQ(bytes[1], 0x88);
    RtpHeader back;
    ASSERT_TRUE(parseRtp(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.sequence, 0xFFFE);
    EXPECT_EQ(back.timestamp, 0x01020304u);
    EXPECT_EQ(back.ssrc, 0xCAFEBABEu);
    EXPECT_TRUE(back.marker);
    ASSERT_EQ(back.payloadLength, 3u);
    EXPECT_EQ(back.payload[2], 3);
}

// Headers whose lists, extension or padding claim more than the datagram holds.
TEST(RtpPacket, RefusesWhatDoesNotFit)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        size_t payload;
    };
    const std::vector<uint8_t> base = {0x80, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1};
    auto with = [&](uint8_t first, std::vector<uint8_t> tail) {
        std::vector<uint8_t> b = base;
        b[0] = first;
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    // The low four bits of the first byte count CSRCs, 0x10 flags an extension and 0x20 padding.
    // In the last row the final byte, 2, counts itself as padding, so 7, 0, 2 leaves one payload
    // byte.
    const Case cases[] = {
        {"short", {0x80, 0, 0}, false, 0},
        {"version 1", with(0x40, {1}), false, 0},
        {"empty payload", base, true, 0},
        {"csrc past end", with(0x82, {0, 0, 0, 1}), false, 0},
        {"one csrc", with(0x81, {0, 0, 0, 1, 9}), true, 1},
        {"extension cut", with(0x90, {0, 0}), false, 0},
        {"extension longer than packet", with(0x90, {0, 0, 0, 2, 1, 2, 3, 4}), false, 0},
        {"extension", with(0x90, {0, 0, 0, 1, 1, 2, 3, 4, 7}), true, 1},
        {"padding zero", with(0xA0, {1, 0}), false, 0},
        {"padding past header", with(0xA0, {5}), false, 0},
        {"padding", with(0xA0, {7, 0, 2}), true, 1},
    };
    for (const Case& c : cases) {
        RtpHeader h;
        EXPECT_EQ(parseRtp(c.bytes.data(), c.bytes.size(), h), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(h.payloadLength, c.payload) << c.what;
        }
    }
}

TEST(RtpPacket, ReportsRoundTripAndNegativeLoss)
{
    RtcpReport r;
    r.senderSsrc = 7;
    r.isSender = true;
    r.ntp = 0x1122334455667788ULL;
    r.packets = 50;
    r.octets = 8000;
    ReportBlock b;
    b.ssrc = 9;
    b.fractionLost = 25;
    b.cumulativeLost = -2;  // duplicates make it negative
    // More than 16 bits: one wrap of 65536 plus sequence 4464, so the wrap count must survive too.
    b.highestSequence = 70000;
    b.jitter = 12;
    // The middle 32 bits of the NTP time above.
    b.lastSr = 0x33445566;
    b.delaySinceLastSr = 65536;
    r.blocks.push_back(b);
    std::vector<uint8_t> bytes;
    writeRtcp(bytes, r, "me@host");
    std::vector<RtcpReport> back;
    ASSERT_TRUE(parseRtcp(bytes.data(), bytes.size(), back));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(back[0].isSender);
    EXPECT_EQ(back[0].ntp, r.ntp);
    ASSERT_EQ(back[0].blocks.size(), 1u);
    EXPECT_EQ(back[0].blocks[0].cumulativeLost, -2);
    EXPECT_EQ(back[0].blocks[0].fractionLost, 25);
    EXPECT_EQ(back[0].blocks[0].highestSequence, 70000u);
    // Cut anywhere: refused.
    for (size_t n = 0; n < bytes.size(); n += 3)
        EXPECT_FALSE(parseRtcp(bytes.data(), n, back)) << n;
    // A block count larger than the packet.
    bytes[0] = 0x85;
    // 0x85 is version 2 with five blocks, which need 120 bytes where the report holds 24.
    EXPECT_FALSE(parseRtcp(bytes.data(), bytes.size(), back));
}

}  // namespace
