/*
 * Turns RTP, RTCP and telephone-event bytes into structs and back, in network byte order
 * throughout. The parsers check each length before they read the bytes it covers and answer false
 * on bad input; the two packet writers clear the output vector and build the whole datagram.
 * Nothing is kept between calls, so sequence numbers, timestamps and report counters come from the
 * caller.
 */
#include "platform/voxcore/RtpPacket.h"

namespace voxcore {
namespace {

uint16_t be16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
uint32_t be32(const uint8_t* p)
{
    // Each byte is widened before its shift: 0x80 or more moved up 24 bits would not fit the int
    // it is promoted to.
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v >> 16);
    put16(out, v);
}

}  // namespace

bool parseRtp(const uint8_t* data, size_t length, RtpHeader& h)
{
    if (length < 12 || (data[0] >> 6) != 2)
        return false;
    // The low four bits count CSRC entries of four bytes: a first byte of 0x82 puts the payload at
    // 12 + 8 = 20.
    size_t at = 12 + 4 * static_cast<size_t>(data[0] & 0x0F);
    if (at > length)
        return false;
    if (data[0] & 0x10) {
        if (at + 4 > length)
            return false;
        // The extension's length counts the words behind its own four-byte header, so a value of 2
        // skips 12 bytes.
        at += 4 + 4 * static_cast<size_t>(be16(data + at + 2));
        if (at > length)
            return false;
    }
    size_t end = length;
    if (data[0] & 0x20) {
        // The last byte counts the padding, itself included, so 0 is invalid. A count equal to all
        // that is left gives an empty payload, which is accepted.
        const uint8_t pad = data[length - 1];
        if (pad == 0 || pad > end - at)
            return false;
        end -= pad;
    }
    // Filled only after every check has passed, so on false the caller's header is unchanged. The
    // payload points into the datagram and must not outlive it.
    h.marker = (data[1] & 0x80) != 0;
    h.payloadType = data[1] & 0x7F;
    h.sequence = be16(data + 2);
    h.timestamp = be32(data + 4);
    h.ssrc = be32(data + 8);
    h.payload = data + at;
    h.payloadLength = end - at;
    return true;
}

// The payload comes from the arguments, not from the header's own pointer and length. It must not
// lie in `out`, which is cleared first.
void writeRtp(std::vector<uint8_t>& out, const RtpHeader& h, const uint8_t* payload, size_t length)
{
    out.clear();
    out.push_back(0x80);
    out.push_back(static_cast<uint8_t>((h.marker ? 0x80 : 0) | (h.payloadType & 0x7F)));
    put16(out, h.sequence);
    put32(out, h.timestamp);
    put32(out, h.ssrc);
    out.insert(out.end(), payload, payload + length);
}

// On false `reports` may still hold the packets read before the bad one.
bool parseRtcp(const uint8_t* data, size_t length, std::vector<RtcpReport>& reports)
{
    reports.clear();
    size_t at = 0;
    bool first = true;
    while (at + 4 <= length) {
        const uint8_t* p = data + at;
        if ((p[0] >> 6) != 2)
            return false;
        // The field holds the words minus one: 12 gives 52 bytes, an SR with one block. The size
        // is at least 4, so the loop advances.
        const size_t size = 4 * (static_cast<size_t>(be16(p + 2)) + 1);
        if (size > length - at)
            return false;
        const uint8_t type = p[1];
        if (first && type != 200 && type != 201)
            return false;
        first = false;
        if (type == 200 || type == 201) {
            const bool sender = type == 200;
            const size_t fixed = sender ? 28 : 8;
            const size_t count = p[0] & 0x1F;
            if (fixed + 24 * count > size)
                return false;
            RtcpReport r;
            r.senderSsrc = be32(p + 4);
            r.isSender = sender;
            if (sender) {
                r.ntp = (static_cast<uint64_t>(be32(p + 8)) << 32) | be32(p + 12);
                r.rtpTimestamp = be32(p + 16);
                r.packets = be32(p + 20);
                r.octets = be32(p + 24);
            }
            for (size_t i = 0; i < count; ++i) {
                const uint8_t* b = p + fixed + 24 * i;
                ReportBlock block;
                block.ssrc = be32(b);
                block.fractionLost = b[4];
                // A 24-bit two's complement number: 0xFFFFFF becomes 16777215 - 16777216 = -1.
                int32_t lost = static_cast<int32_t>((b[5] << 16) | (b[6] << 8) | b[7]);
                if (lost & 0x800000)
                    lost -= 0x1000000;
                block.cumulativeLost = lost;
                block.highestSequence = be32(b + 8);
                block.jitter = be32(b + 12);
                block.lastSr = be32(b + 16);
                block.delaySinceLastSr = be32(b + 20);
                r.blocks.push_back(block);
            }
            reports.push_back(std::move(r));
        }
        at += size;
    }
    // An empty datagram fails through `first`, one with a remainder of one to three bytes through
    // the length.
    return !first && at == length;
}

void writeRtcp(std::vector<uint8_t>& out, const RtcpReport& r, const char* cname)
{
    out.clear();
    // The count field has five bits; blocks after the 31st are left out.
    const size_t count = r.blocks.size() > 31 ? 31 : r.blocks.size();
    const size_t words = (r.isSender ? 6 : 1) + 6 * count;
    out.push_back(static_cast<uint8_t>(0x80 | count));
    out.push_back(r.isSender ? 200 : 201);
    put16(out, static_cast<uint32_t>(words));
    put32(out, r.senderSsrc);
    if (r.isSender) {
        put32(out, static_cast<uint32_t>(r.ntp >> 32));
        put32(out, static_cast<uint32_t>(r.ntp));
        put32(out, r.rtpTimestamp);
        put32(out, r.packets);
        put32(out, r.octets);
    }
    for (size_t i = 0; i < count; ++i) {
        const ReportBlock& b = r.blocks[i];
        put32(out, b.ssrc);
        const uint32_t lost = static_cast<uint32_t>(b.cumulativeLost) & 0xFFFFFF;
        put32(out, (static_cast<uint32_t>(b.fractionLost) << 24) | lost);
        put32(out, b.highestSequence);
        put32(out, b.jitter);
        put32(out, b.lastSr);
        put32(out, b.delaySinceLastSr);
    }
    // SDES: one chunk with the CNAME, ended by a null item and padded to a word.
    std::vector<uint8_t> chunk;
    put32(chunk, r.senderSsrc);
    size_t n = 0;
    while (cname[n] && n < 255)
        ++n;
    chunk.push_back(1);
    chunk.push_back(static_cast<uint8_t>(n));
    chunk.insert(chunk.end(), cname, cname + n);
    // At least one zero is added, the null item, even when the chunk already ends on a word: "abc"
    // makes 4 + 2 + 3 = 9 bytes, padded to 12.
    do
        chunk.push_back(0);
    while (chunk.size() % 4);
    out.push_back(0x81);
    out.push_back(202);
    put16(out, static_cast<uint32_t>(chunk.size() / 4));
    out.insert(out.end(), chunk.begin(), chunk.end());
}

void writeTelephoneEvent(uint8_t out[4], const TelephoneEvent& e)
{
    out[0] = e.event;
    out[1] = static_cast<uint8_t>((e.end ? 0x80 : 0) | (e.volume & 0x3F));
    out[2] = static_cast<uint8_t>(e.duration >> 8);
    out[3] = static_cast<uint8_t>(e.duration);
}

// Bytes after the fourth are ignored, and `e` is unchanged on false.
bool parseTelephoneEvent(const uint8_t* data, size_t length, TelephoneEvent& e)
{
    if (length < 4)
        return false;
    e.event = data[0];
    e.end = (data[1] & 0x80) != 0;
    e.volume = data[1] & 0x3F;
    e.duration = be16(data + 2);
    return true;
}

}  // namespace voxcore
