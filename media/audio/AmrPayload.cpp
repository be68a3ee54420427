/*
 * Converts whole AMR RTP packets between the octet-aligned form and the form the peer uses, one
 * function per direction, with a small parser that picks the form from an SDP fmtp. Octet-aligned
 * packets are copied after length checks. For the other forms each direction first walks the frame
 * headers, requires their sizes to fill the payload and tests the capacity, and only then writes,
 * so a refused packet leaves the output untouched. BitWriter packs the bandwidth-efficient bit
 * stream and readBits takes it apart. Input and output must not overlap, because the bytes move
 * with memcpy.
 */
#include "media/audio/AmrPayload.h"

#include <cstring>

namespace audio {

namespace {

// Speech bits and frame bytes (header byte included) by frame type. No-data frames (15) carry no
// speech bits; frame types 12 to 14 have no defined size and are refused.
constexpr int kSpeechBits[16] = {95, 103, 118, 134, 148, 159, 204, 244, 39, 0, 0, 0, 0, 0, 0, 0};
// For types 0 to 8 this is the speech bits rounded up to bytes plus the header: type 7 has 244
// bits, so 31 + 1 = 32. Zero marks a refused type.
constexpr int kFrameSize[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 6, 6, 6, 0, 0, 0, 1};

// The type sits in bits 3 to 6, below the follow bit 0x80: header 0x3C gives 7.
int frameType(uint8_t header)
{
    return (header >> 3) & 0x0F;
}

// Appends bits to a buffer that need not be cleared: each method leaves the unwritten low bits of
// the last byte zero, which putBit relies on and which pads the end of the stream. It knows no
// capacity, so the caller must check the size first.
class BitWriter
{
public:
    BitWriter(uint8_t* out) : m_out(out) {}
    // Up to 8 bits of `value`, most significant first.
    void put(uint32_t value, int bits)
    {
        const int shift = m_bit & 7;
        uint8_t* out = m_out + (m_bit >> 3);
        // Aligns the value in a 16-bit window whose high byte is out[0]: 6 bits at shift 4 move
        // left by 6, and the last 2 land in out[1].
        const uint32_t v = (value & ((1u << bits) - 1)) << (16 - shift - bits);
        // The mask keeps the bits already written, 0xF0 at shift 4, and none at shift 0, where the
        // old byte is stale.
        out[0] = static_cast<uint8_t>((out[0] & (0xFF00 >> shift)) | (v >> 8));
        if (shift + bits > 8)
            out[1] = static_cast<uint8_t>(v);
        m_bit += bits;
    }
    void putBit(int bit)
    {
        const int byte = m_bit >> 3;
        if ((m_bit & 7) == 0)
            m_out[byte] = 0;
        if (bit)
            m_out[byte] |= static_cast<uint8_t>(0x80 >> (m_bit & 7));
        ++m_bit;
    }
    // Copies `bits` bits from the start of `source`, most significant first; whole bytes at a
    // time, touching no byte past the last bit written.
    void copy(const uint8_t* source, int bits)
    {
        const int whole = bits >> 3;
        const int shift = m_bit & 7;
        uint8_t* out = m_out + (m_bit >> 3);
        if (shift == 0) {
            std::memcpy(out, source, static_cast<size_t>(whole));
        } else if (whole > 0) {
            // The carry is the unfinished output byte: first the bits written earlier, then the
            // low bits of each source byte.
            uint8_t carry = static_cast<uint8_t>(out[0] & (0xFF00 >> shift));
            for (int i = 0; i < whole; ++i) {
                out[i] = static_cast<uint8_t>(carry | (source[i] >> shift));
                carry = static_cast<uint8_t>(source[i] << (8 - shift));
            }
            out[whole] = carry;
        }
        m_bit += whole * 8;
        for (int i = whole * 8; i < bits; ++i)
            putBit((source[i >> 3] >> (7 - (i & 7))) & 1);
    }
    int bytes() const { return (m_bit + 7) >> 3; }

private:
    uint8_t* m_out;
    int m_bit = 0;
};

// Up to 8 bits from `position`, most significant first; reads no byte past the last bit.
uint32_t readBits(const uint8_t* data, int position, int bits)
{
    const int shift = position & 7;
    const uint8_t* in = data + (position >> 3);
    uint32_t window = static_cast<uint32_t>(in[0]) << 8;
    if (shift + bits > 8)
        window |= in[1];
    return (window >> (16 - shift - bits)) & ((1u << bits) - 1);
}

}  // namespace

int32_t amrFormFromFmtp(const char* fmtp)
{
    if (!fmtp)
        return 0;
    const char* name = std::strstr(fmtp, "octet-align");
    if (!name)
        return 0;
    const char* eq = std::strchr(name + 11, '=');
    if (!eq)
        return 0;
    ++eq;
    while (*eq == ' ' || *eq == '\t')
        ++eq;
    // "octet-align=1" gives 1. The converters treat every value other than 0 and 1 as the frame
    // list.
    return *eq - '0';
}

int amrToWire(int32_t form, const uint8_t* in, int length, uint8_t* out, int capacity)
{
    if (length < kRtpHeader + 2)
        return -1;
    if (form == kAmrOctetAligned) {
        if (length > capacity)
            return -1;
        std::memcpy(out, in, static_cast<size_t>(length));
        // The CMR becomes 15 in the upper four bits, which asks the peer for no particular mode.
        out[kRtpHeader] = 0xF0;
        return length;
    }
    const int payload = length - kRtpHeader - 1;  // table of contents and speech bytes
    const uint8_t* toc = in + kRtpHeader + 1;
    int count = 0;
    int total = 0;
    for (;;) {
        // Testing the count against the payload keeps the next table read inside the packet.
        if (count >= payload || count >= kAmrMaxFrames)
            return -1;
        const uint8_t entry = toc[count++];
        const int size = kFrameSize[frameType(entry)];
        if (size == 0)
            return -1;
        total += size;
        // A follow bit still set on the last entry is tolerated once the sizes fill the payload.
        if (!(entry & 0x80) || total >= payload)
            break;
    }
    // Equality guarantees that the speech copies stay inside the input. A 45-byte packet with the
    // single entry 0x3C has payload 32 and total 32.
    if (total != payload)
        return -1;
    const uint8_t* speech = toc + count;
    if (form == kAmrBandwidthEfficient) {
        // One type 7 frame needs 4 + 6 + 244 = 254 bits, so 32 bytes and a 44-byte packet.
        int bits = 4 + 6 * count;
        for (int i = 0; i < count; ++i)
            bits += kSpeechBits[frameType(toc[i])];
        if (kRtpHeader + (bits + 7) / 8 > capacity)
            return -1;
        std::memcpy(out, in, kRtpHeader);
        BitWriter w(out + kRtpHeader);
        w.put(15, 4);
        for (int i = 0; i < count; ++i)
            w.put(toc[i] >> 2, 6);
        for (int i = 0; i < count; ++i) {
            const int type = frameType(toc[i]);
            w.copy(speech, kSpeechBits[type]);
            // Source frames start on byte boundaries, so the step is whole bytes even when fewer
            // bits were copied: 95 bits occupy 12 bytes.
            speech += kFrameSize[type] - 1;
        }
        return kRtpHeader + w.bytes();
    }
    // Frame list: the same bytes without the CMR, each header before its speech bytes.
    if (kRtpHeader + total > capacity)
        return -1;
    std::memcpy(out, in, kRtpHeader);
    uint8_t* p = out + kRtpHeader;
    for (int i = 0; i < count; ++i) {
        const int speechBytes = kFrameSize[frameType(toc[i])] - 1;
        *p++ = toc[i] & 0x7C;
        std::memcpy(p, speech, static_cast<size_t>(speechBytes));
        p += speechBytes;
        speech += speechBytes;
    }
    return static_cast<int>(p - out);
}

int amrFromWire(int32_t form, const uint8_t* in, int length, uint8_t* out, int capacity)
{
    if (length <= kRtpHeader)
        return -1;
    if (form == kAmrOctetAligned) {
        if (length > capacity)
            return -1;
        std::memcpy(out, in, static_cast<size_t>(length));
        return length;
    }
    const uint8_t* payload = in + kRtpHeader;
    const int payloadLength = length - kRtpHeader;
    uint8_t headers[kAmrMaxFrames];
    int count = 0;
    if (form != kAmrBandwidthEfficient) {
        int position = 0;
        const uint8_t* frames[kAmrMaxFrames];
        while (position < payloadLength) {
            if (count >= kAmrMaxFrames)
                return -1;
            const int size = kFrameSize[frameType(payload[position])];
            if (size == 0)
                return -1;
            frames[count] = payload + position;
            headers[count++] = payload[position];
            position += size;
        }
        // A cut-off last frame pushes the position past the end and is refused here, before its
        // speech bytes are read.
        if (position != payloadLength)
            return -1;
        if (kRtpHeader + 1 + payloadLength > capacity)
            return -1;
        std::memcpy(out, in, kRtpHeader);
        out[kRtpHeader] = 0xF0;
        uint8_t* tocOut = out + kRtpHeader + 1;
        uint8_t* speechOut = tocOut + count;
        for (int i = 0; i < count; ++i) {
            // The follow bits are rebuilt from the frame's place in the list: set on all but the
            // last.
            tocOut[i] = i + 1 == count ? (headers[i] & 0x7C) : (headers[i] | 0x80);
            const int speechBytes = kFrameSize[frameType(headers[i])] - 1;
            std::memcpy(speechOut, frames[i] + 1, static_cast<size_t>(speechBytes));
            speechOut += speechBytes;
        }
        return static_cast<int>(speechOut - out);
    }
    // Bandwidth-efficient: 4 CMR bits, 6-bit entries, then each frame's speech bits.
    const int availableBits = payloadLength * 8;
    // Counts the CMR, the entries and their speech together, so the test for 6 more bits also
    // proves that the next entry lies inside the payload.
    int bits = 4;
    for (;;) {
        if (count >= kAmrMaxFrames || bits + 6 > availableBits)
            return -1;
        const uint32_t entry = readBits(payload, 4 + 6 * count, 6);
        // Moves the six bits back to their place in a header byte: 0x0F becomes 0x3C.
        const uint8_t header = static_cast<uint8_t>(entry << 2);
        if (kFrameSize[frameType(header)] == 0)
            return -1;
        headers[count++] = header;
        bits += 6 + kSpeechBits[frameType(header)];
        if (!(header & 0x80) || (bits + 7) / 8 >= payloadLength)
            break;
    }
    // Leaves room for at most 7 padding bits after the last frame.
    if ((bits + 7) / 8 != payloadLength)
        return -1;
    int needed = kRtpHeader + 1 + count;
    for (int i = 0; i < count; ++i)
        needed += kFrameSize[frameType(headers[i])] - 1;
    if (needed > capacity)
        return -1;
    std::memcpy(out, in, kRtpHeader);
    out[kRtpHeader] = 0xF0;
    std::memcpy(out + kRtpHeader + 1, headers, static_cast<size_t>(count));
    uint8_t* speechOut = out + kRtpHeader + 1 + count;
    int position = 4 + 6 * count;
    for (int i = 0; i < count; ++i) {
        const int type = frameType(headers[i]);
        const int speechBytes = kFrameSize[type] - 1;
        // Types 9 to 11 have five bytes here but no speech bits, so nothing below would fill them.
        std::memset(speechOut, 0, static_cast<size_t>(speechBytes));
        const int bitCount = kSpeechBits[type];
        const int whole = bitCount >> 3;
        // With one frame the speech starts at bit 10, so shift is 2. At shift 0 the copy must not
        // touch the following byte, which may lie past the packet.
        const int shift = position & 7;
        const uint8_t* in = payload + (position >> 3);
        // Every bit read lies inside the payload (checked above), so the byte after a shifted
        // whole byte is there too.
        for (int b = 0; b < whole; ++b)
            speechOut[b] =
                shift == 0 ? in[b] : static_cast<uint8_t>((in[b] << shift) | (in[b + 1] >> (8 - shift)));
        // The leftover bits go to the top of the last byte: 95 bits leave 7, shifted left by 1.
        if (bitCount > whole * 8)
            speechOut[whole] =
                static_cast<uint8_t>(readBits(payload, position + whole * 8, bitCount - whole * 8)
                                     << (8 - (bitCount - whole * 8)));
        // Frames follow each other without padding, so the next one may start inside a byte.
        position += bitCount;
        speechOut += speechBytes;
    }
    return static_cast<int>(speechOut - out);
}

}  // namespace audio
