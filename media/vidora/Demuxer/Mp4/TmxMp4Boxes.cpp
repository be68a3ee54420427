/*
 * Parses the moov tree of an MP4 or 3GP file and answers questions about its samples.
 * BoxMOOV::Read starts a recursive descent over one shared reader: ReadChildren walks a container,
 * a lambda picks the wanted child types, and ReadInto builds and reads them. A result of -1
 * travels up and fails the whole tree. The handler found in hdlr is passed down through minf and
 * stbl to stsd, which chooses its sample entry layout by it. Once read, BoxMDIA turns sample
 * numbers into offsets, times and sync points, and some of those lookups keep a cursor between
 * calls.
 */
#include "media/vidora/Demuxer/Mp4/TmxMp4Boxes.h"

#include "media/vidora/Common/TmxLog.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Indexed by the 4-bit frequency index of AAC headers: 4 is 44100, 11 is 8000. Slots 13 to 15 hold
// no rate, but they keep any 4-bit index taken from a file inside the array.
constexpr uint32_t kAacRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                    16000, 12000, 11025, 8000,  7350,  0,     0,     0};

// The reader's position, as the bytes it has consumed since `mark`.
class Counted
{
public:
    explicit Counted(TmxMp4Reader& r) : m_r(r) {}
    uint8_t U8()
    {
        // The count moves on even when the read fails and answers 0, so Used() alone does not show
        // a failure; the reader's Error() has to be checked too.
        ++m_n;
        return m_r.ReadU8();
    }
    uint16_t U16()
    {
        m_n += 2;
        return m_r.ReadU16();
    }
    uint32_t U32()
    {
        m_n += 4;
        return m_r.ReadU32();
    }
    // Keeps the low 32 bits of a 64-bit field; the high word is read first and dropped.
    uint32_t U64Low()
    {
        U32();
        return U32();
    }
    bool Bytes(uint8_t* out, int32_t n)
    {
        m_n += n;
        return m_r.ReadBytes(out, n);
    }
    void Skip(int64_t n)
    {
        m_n += n;
        m_r.Skip(n);
    }
    int64_t Used() const { return m_n; }
    // Only counts: for bytes that other code has already taken from the same reader, such as a
    // nested box.
    void Add(int64_t n) { m_n += n; }
    // Skips to the end of a body of `body` bytes; false when more than that was read.
    bool Finish(int64_t body)
    {
        if (m_n > body)
            return false;
        Skip(body - m_n);
        return true;
    }

private:
    TmxMp4Reader& m_r;
    int64_t m_n = 0;
};

// Differs from -1, the failure answer, and from byte counts, which are never negative.
constexpr int64_t kNotMine = -2;

// Reads the children of a container body: each child at least 8 bytes and inside the body. The
// handler answers the bytes it consumed of the child's body, kNotMine to have it skipped, or -1.
template <typename Child>
int64_t ReadChildren(TmxMp4Reader& r, uint32_t size, Child&& child)
{
    if (r.Error() || size < 8)
        return -1;
    const int64_t body = int64_t(size) - 8;
    int64_t used = 0;
    while (body - used >= 8) {
        const uint32_t childSize = r.ReadU32();
        const uint32_t childType = r.ReadU32();
        if (r.Error())
            return -1;
        // Sizes 0 and 1, which the format uses for "to the end" and "64-bit size", are refused
        // here as well. Since a child takes at least 8 bytes, the loop always advances and ends.
        if (childSize < 8 || childSize > body - used) {
            r.SetError();
            return -1;
        }
        const int64_t childBody = int64_t(childSize) - 8;
        int64_t got = child(childSize, childType);
        if (got == kNotMine) {
            r.Skip(childBody);
            got = childBody;
        }
        if (got < 0 || got > childBody)
            return -1;
        // A handler may stop early. With a child of size 24 and 10 bytes consumed, the remaining 6
        // of its 16 body bytes are skipped, so the next header is read from the right place.
        r.Skip(childBody - got);
        used += childSize;
    }
    // Fewer than 8 bytes can be left here, too few for another header.
    r.Skip(body - used);
    return r.Error() ? -1 : body;
}

template <typename T>
int64_t ReadInto(std::unique_ptr<T>& slot, TmxMp4Reader& r, uint32_t size, uint32_t type)
{
    // A repeated box replaces the earlier one, which is destroyed, so no raw pointer to a slot's
    // box may be taken before its container is fully read.
    slot.reset(new T(size, type));
    return slot->Read(r);
}

template <typename T>
int64_t ReadInto(std::unique_ptr<T>& slot, TmxMp4Reader& r, uint32_t size, uint32_t type, int32_t handler)
{
    slot.reset(new T(size, type));
    // The handler must be set before Read, because stsd interprets its entries by it while
    // reading.
    slot->SetHandler(handler);
    return slot->Read(r);
}

uint32_t ClampToU32(unsigned __int128 v)
{
    // The cap is INT32_MAX, not UINT32_MAX, because the callers cast the result to int32_t and a
    // larger value would turn negative.
    return v > INT32_MAX ? INT32_MAX : uint32_t(v);
}

}  // namespace

int TmxAacRateIndex(uint32_t rate)
{
    // Stops before the three zero slots, so a rate of 0 falls through to index 4 instead of
    // matching slot 13.
    for (int i = 0; i < 13; ++i) {
        if (kAacRates[i] == rate)
            return i;
    }
    return 4;
}

uint8_t TmxMp4BufferReader::ReadU8()
{
    // The error is sticky: after one failed read all later ones answer 0 too. That lets callers
    // read a run of fields and test Error() once at the end.
    if (m_error || m_at + 1 > m_length) {
        m_error = true;
        return 0;
    }
    return m_data[m_at++];
}

uint16_t TmxMp4BufferReader::ReadU16()
{
    // The high byte is read in its own statement because C++ does not fix the order in which the
    // operands of | are evaluated; two reads in one expression could swap the bytes.
    const uint16_t hi = ReadU8();
    return uint16_t(hi << 8 | ReadU8());
}

uint32_t TmxMp4BufferReader::ReadU32()
{
    const uint32_t hi = ReadU16();
    return hi << 16 | ReadU16();
}

bool TmxMp4BufferReader::ReadBytes(uint8_t* out, int32_t n)
{
    if (m_error || n < 0 || m_at + n > m_length) {
        m_error = true;
        return false;
    }
    // With n of 0 the output may be the null data() of an empty vector, which memcpy must not be
    // given.
    if (n > 0)
        std::memcpy(out, m_data + m_at, size_t(n));
    m_at += n;
    return true;
}

void TmxMp4BufferReader::Skip(int64_t n)
{
    if (m_at + n >= 0 && m_at + n <= m_length)
        m_at += n;
}

int64_t BoxMDHD::ReadTimes(TmxMp4Reader& r)
{
    if (r.Error())
        return -1;
    Counted c(r);
    m_versionFlags = c.U32();
    // Version 1 has 64-bit times and takes 32 bytes with the version word; other versions take 20.
    // The timescale is 32 bits in both.
    if (Version() == 1) {
        creation = c.U64Low();
        modification = c.U64Low();
        timescale = c.U32();
        duration = c.U64Low();
    } else {
        creation = c.U32();
        modification = c.U32();
        timescale = c.U32();
        duration = c.U32();
    }
    // A zero duration becomes a large non-zero marker, so the rate calculations that divide by the
    // duration get a result near zero.
    if (duration == 0)
        duration = kTmxMp4NoDuration;
    return r.Error() ? -1 : c.Used();
}

int64_t BoxMDHD::Read(TmxMp4Reader& r)
{
    const int64_t body = int64_t(m_size) - 8;
    const int64_t used = ReadTimes(r);
    if (used < 0 || used > body)
        return -1;
    r.Skip(body - used);
    // Times are divided by the timescale: a track without one cannot be played.
    return timescale == 0 ? -1 : body;
}

int64_t BoxMVHD::Read(TmxMp4Reader& r)
{
    // Nothing of the movie header is used further: a short or odd one is passed over.
    const int64_t body = int64_t(m_size) - 8;
    const int64_t used = ReadTimes(r);
    if (used < 0)
        return -1;
    // A negative count moves the reader back. A body of 12 bytes from which 20 were read gives -8,
    // which puts the reader at the end of the box again.
    r.Skip(body - used);
    return body;
}

int64_t BoxHDLR::Read(TmxMp4Reader& r)
{
    if (r.Error())
        return -1;
    Counted c(r);
    m_versionFlags = c.U32();
    c.U32();
    const uint32_t type = c.U32();
    // Finish also counts what it skips, so Used() equals the whole body in the return below.
    if (r.Error() || !c.Finish(int64_t(m_size) - 8))
        return -1;
    switch (type) {
        case TmxFourCc("vide"):
            m_handler = kTmxHandlerVideo;
            break;
        case TmxFourCc("soun"):
            m_handler = kTmxHandlerSound;
            break;
        case TmxFourCc("hint"):
            m_handler = kTmxHandlerHint;
            break;
        case TmxFourCc("meta"):
            m_handler = kTmxHandlerMeta;
            break;
        default:
            m_handler = kTmxHandlerOther;
            break;
    }
    return c.Used();
}

int64_t BoxAVCC::Read(TmxMp4Reader& r)
{
    if (r.Error())
        return -1;
    const int64_t body = int64_t(m_size) - 8;
    // Five fixed bytes and the SPS count; the loops below check the space for everything after
    // them.
    if (body < 6)
        return -1;
    Counted c(r);
    version = c.U8();
    profile = c.U8();
    compatibility = c.U8();
    level = c.U8();
    nalLengthSize = c.U8() & 3;
    // Each set: a 16-bit length and the bytes, inside the box; the first one is kept.
    auto readSets = [&](int32_t count, std::vector<uint8_t>& keep) {
        for (int32_t i = 0; i < count; ++i) {
            if (body - c.Used() < 2)
                return false;
            const uint16_t length = c.U16();
            // The length is compared with what is left of the box before the vector is resized, so
            // a false length cannot run into the following box.
            if (length > body - c.Used()) {
                TMX_LOG_ERROR("BoxAVCC size error, need relocation :%d", int(body - c.Used() - length));
                return false;
            }
            if (i == 0) {
                keep.resize(length);
                if (!c.Bytes(keep.data(), length))
                    return false;
            } else {
                TMX_LOG_ERROR("BoxAVCC box does not support more than one seqPS(%d)", int(count));
                c.Skip(length);
            }
        }
        return true;
    };
    // The top 3 bits of this byte are reserved; the low 5 hold the count. With a count of 0 the
    // loop does nothing and sps stays empty.
    spsCount = c.U8() & 0x1F;
    // The last test makes sure that the PPS count byte itself is still inside the box.
    if (!readSets(spsCount, sps) || body - c.Used() < 1)
        return -1;
    ppsCount = c.U8();
    if (!readSets(ppsCount, pps) || r.Error() || !c.Finish(body))
        return -1;
    return body;
}

int32_t BoxAVCC::WriteParameterSets(uint8_t* out, int32_t room, bool sent) const
{
    static const uint8_t kStart[3] = {0, 0, 1};
    if (sent) {
        if (room < 3)
            return -1;
        std::memcpy(out, kStart, 3);
        return 3;
    }
    // The 9 is three start codes of 3 bytes. An SPS of 20 bytes and a PPS of 4 need 33. The size
    // is checked before anything is written, so out is untouched on -1.
    const int64_t need = int64_t(sps.size()) + int64_t(pps.size()) + 9;
    if (need > room)
        return -1;
    uint8_t* p = out;
    std::memcpy(p, kStart, 3);
    p += 3;
    if (!sps.empty())
        std::memcpy(p, sps.data(), sps.size());
    p += sps.size();
    std::memcpy(p, kStart, 3);
    p += 3;
    if (!pps.empty())
        std::memcpy(p, pps.data(), pps.size());
    p += pps.size();
    std::memcpy(p, kStart, 3);
    return int32_t(need);
}

int64_t BoxSTSD::Read(TmxMp4Reader& r)
{
    if (r.Error() || m_size < 16)
        return -1;
    const int64_t body = int64_t(m_size) - 8;
    Counted c(r);
    m_versionFlags = c.U32();
    entryCount = c.U32();
    if (r.Error())
        return -1;
    // entries has two slots, so the count is checked before it is used as an index.
    if (entryCount != 1 && entryCount != 2) {
        r.SetError();
        return -1;
    }
    // codec is a member that reading entry 1 overwrites, so the value from entry 0 is saved here
    // and put back after the loop.
    uint32_t firstCodec = 0;
    for (uint32_t i = 0; i < entryCount; ++i) {
        TmxMp4SampleEntry& e = entries[i];
        if (body - c.Used() < 8)
            return -1;
        const uint32_t entrySize = c.U32();
        e.format = c.U32();
        const int64_t entryBody = int64_t(entrySize) - 8;
        if (entrySize < 8 || entryBody > body - c.Used())
            return -1;
        // The entry readers take bytes straight from r, so this counter is told their fixed sizes:
        // 42 bytes for video, 28 for audio.
        Counted entry(r);
        entry.Add(0);
        bool ok = true;
        if (m_handler == kTmxHandlerVideo) {
            ok = entryBody >= 42 && ReadVideoEntry(r, e);
            entry.Add(42);
        } else if (m_handler == kTmxHandlerSound) {
            ok = entryBody >= 28 && ReadAudioEntry(r, e);
            entry.Add(28);
        }
        if (!ok || r.Error())
            return -1;
        // The sample entry's children (avcC, esds) for the first entry only.
        const int64_t left = entryBody - entry.Used();
        if (i == 0) {
            const int64_t got = ReadEsds(r, left, e);
            if (got < 0)
                return -1;
            entry.Add(got);
        }
        if (!entry.Finish(entryBody))
            return -1;
        // c has counted only the 8-byte entry header so far; the body went through the other
        // counter.
        c.Add(entryBody);
        if (i == 0)
            firstCodec = codec;
    }
    if (r.Error() || !c.Finish(body))
        return -1;
    // The track's codec is that of entry 0.
    codec = firstCodec;
    if (codec == 514) {
        // Uses the rate and channels of entry 0 after ReadEsds, which may have replaced them with
        // those of the decoder configuration.
        const int index = TmxAacRateIndex(entries[0].sampleRate);
        const uint16_t ch = entries[0].channels;
        // An ADTS header without a CRC and with the frame length left at 0 for AdtsHeader to fill
        // in. For 44100 Hz stereo, index 4 and 2 channels make the third and fourth bytes 0x50 and
        // 0x80.
        const uint8_t t[7] = {
            0xFF, 0xF1, uint8_t(0x40 | index << 2 | ((ch >> 2) & 1)), uint8_t(ch << 6), 0x00, 0x1F, 0xFC};
        std::memcpy(adts, t, 7);
    }
    return body;
}

bool BoxSTSD::ReadVideoEntry(TmxMp4Reader& r, TmxMp4SampleEntry& e)
{
    // The reads and skips here must add up to the 42 bytes that Read counts: 24 + 4 + 8 + 4 + 2.
    r.Skip(24);
    e.width = r.ReadU16();
    e.height = r.ReadU16();
    e.hResolution = r.ReadU32();
    e.vResolution = r.ReadU32();
    r.Skip(4);
    e.frameCount = r.ReadU16();
    switch (e.format) {
        case TmxFourCc("mp4v"):
            codec = 259;
            break;
        case TmxFourCc("s263"):
            codec = 260;
            break;
        case TmxFourCc("avc1"):
            codec = 258;
            break;
        default:
            codec = 511;
            break;
    }
    return !r.Error();
}

bool BoxSTSD::ReadAudioEntry(TmxMp4Reader& r, TmxMp4SampleEntry& e)
{
    // These must add up to the 28 bytes that Read counts: 16 + 4 + 4 + 4.
    r.Skip(16);
    e.channels = r.ReadU16();
    e.sampleSize = r.ReadU16();
    r.Skip(4);
    // The field is 16.16 fixed point; the shift keeps the whole hertz.
    e.sampleRate = r.ReadU32() >> 16;
    switch (e.format) {
        case TmxFourCc("samr"):
            codec = 516;
            break;
        case TmxFourCc("sawb"):
            codec = 517;
            break;
        case TmxFourCc("mp4a"):
            codec = 514;
            break;
        default:
            codec = 767;
            break;
    }
    return !r.Error();
}

// The children of sample entry 0: avcC of avc1 (with 36 bytes of compressor name and depth before
// them), esds of mp4v (after the same 36 bytes) and of mp4a. The bytes consumed of `left`, or -1.
int64_t BoxSTSD::ReadEsds(TmxMp4Reader& r, int64_t left, TmxMp4SampleEntry& e)
{
    const bool avc = m_handler == kTmxHandlerVideo && e.format == TmxFourCc("avc1");
    const bool mp4v = m_handler == kTmxHandlerVideo && e.format == TmxFourCc("mp4v");
    const bool mp4a = m_handler == kTmxHandlerSound && e.format == TmxFourCc("mp4a");
    if (!avc && !mp4v && !mp4a)
        return 0;
    Counted c(r);
    if (avc || mp4v) {
        if (left <= 42)
            return mp4v ? -1 : 0;
        c.Skip(36);
    }
    const uint32_t wanted = avc ? TmxFourCc("avcC") : TmxFourCc("esds");
    while (left - c.Used() >= 8) {
        const uint32_t size = c.U32();
        const uint32_t type = c.U32();
        // c already includes the child's header, so only its body is compared with what is left.
        if (r.Error() || size < 8 || int64_t(size) - 8 > left - c.Used())
            return -1;
        if (type != wanted) {
            c.Skip(int64_t(size) - 8);
            continue;
        }
        if (avc) {
            avcc.reset(new BoxAVCC(size, type));
            if (avcc->Read(r) < 0)
                return -1;
            // avcc->Read counts on its own and answers the whole body on success, so that body is
            // added here by hand.
            c.Add(int64_t(size) - 8);
            return c.Used();
        }
        // The ES descriptor, read whole into a bounded buffer.
        if (size < 16 || size > 256)
            return -1;
        uint8_t d[256];
        // At most 248, so the box body fits the 256-byte buffer.
        const int32_t n = int32_t(size) - 8;
        if (!c.Bytes(d, n))
            return -1;
        int32_t p = 4;  // version/flags
        auto skipLength = [&] {
            // Skips a descriptor length: bytes with the top bit set, then the final one. p may end
            // beyond n, which is why each later access to d tests it first.
            while (p < n && (d[p] & 0x80))
                ++p;
            ++p;
        };
        // Joins 7 bits per byte, from at most 4 bytes. The bytes 0x81 0x02 give 1 << 7 | 2, which
        // is 130.
        auto readLength = [&] {
            uint32_t v = 0;
            for (int k = 0; k < 4 && p < n; ++k) {
                const uint8_t b = d[p++];
                v = v << 7 | (b & 0x7F);
                if (!(b & 0x80))
                    break;
            }
            return v;
        };
        // Tag 3 is the ES descriptor: a 2-byte id, then flags that announce optional fields,
        // namely a 2-byte dependency, a URL with a length byte, and a 2-byte clock reference.
        if (p < n && d[p] == 3) {
            ++p;
            skipLength();
            p += 2;
            const uint8_t flags = p < n ? d[p] : 0;
            ++p;
            if (flags & 0x80)
                p += 2;
            if (flags & 0x40)
                p += 1 + (p < n ? d[p] : 0);
            if (flags & 0x20)
                p += 2;
        }
        // Without a decoder config descriptor, tag 4, the codec chosen from the entry's format
        // stays in place.
        if (p >= n || d[p] != 4)
            return c.Used();
        ++p;
        skipLength();
        if (p >= n)
            return -1;
        // The object type overrides the codec guessed from the format; an unlisted value fails the
        // box.
        const uint8_t object = d[p];
        if (mp4v) {
            codec = object == 0x20 ? 259 : object == 0x21 ? 258 : 511;
            if (codec == 511)
                return -1;
        } else {
            if (object == 0x40 || object == 0x66 || object == 0x67 || object == 0x68)
                codec = 514;
            else if (object == 0x69 || object == 0x6B)
                codec = 515;
            else {
                codec = 767;
                return -1;
            }
        }
        // Steps over the fixed fields of the decoder config, counting the object type, and then
        // looks for tag 5, the decoder-specific data.
        p += 13;
        while (p < n && d[p] != 5)
            ++p;
        if (p >= n)
            return c.Used();
        ++p;
        const uint32_t length = readLength();
        const int32_t room = p < n ? n - p : 0;
        // The stated length is cut to the bytes really held in d.
        const int32_t take = int32_t(std::min<uint32_t>(length, uint32_t(room)));
        if (codec == 259) {
            decoderConfigLength = std::min<int32_t>(take, int32_t(sizeof decoderConfig));
            std::memcpy(decoderConfig, d + p, size_t(decoderConfigLength));
        } else if (take >= 2) {
            // The configuration starts with 5 bits of object type, then 4 bits of rate index and 4
            // of channels. The bytes 0x12 0x10 give index 4, which is 44100 Hz, and 2 channels.
            const int index = ((d[p] & 7) << 1) | (d[p + 1] >> 7);
            e.sampleRate = kAacRates[index];
            e.channels = (d[p + 1] >> 3) & 0xF;
        }
        return c.Used();
    }
    return mp4v ? -1 : c.Used();
}

void BoxSTSD::AdtsHeader(int32_t n, uint8_t* out) const
{
    std::memcpy(out, adts, 7);
    // The length includes the header and is a 13-bit field spread over three bytes, so n may be at
    // most 8184. For n of 100 it is 107: out[4] becomes 0x0D and out[5] 0x7F.
    const uint32_t length = uint32_t(n) + 7;
    out[3] = uint8_t(out[3] | ((length >> 11) & 3));
    out[4] = uint8_t(length >> 3);
    out[5] = uint8_t((length << 5) | 0x1F);
}

int64_t BoxTable::Read(TmxMp4Reader& r)
{
    // 16 bytes are the box header, the version word and the count.
    if (r.Error() || m_size < 16)
        return -1;
    const int64_t body = int64_t(m_size) - 8;
    Counted c(r);
    m_versionFlags = c.U32();
    count = c.U32();
    // The entries must be inside the box before anything is allocated for them.
    if (r.Error() || uint64_t(count) * uint64_t(m_columns) * 4 > uint64_t(body - c.Used()))
        return -1;
    for (int k = 0; k < m_columns; ++k)
        column[k].resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        for (int k = 0; k < m_columns; ++k)
            column[k][i] = c.U32();
    }
    if (r.Error() || !c.Finish(body))
        return -1;
    return body;
}

int64_t BoxSTTS::Read(TmxMp4Reader& r)
{
    const int64_t got = BoxTable::Read(r);
    if (got < 0)
        return -1;
    // A zero delta passes only in a run of zero samples, which covers nothing.
    for (uint32_t i = 0; i < count; ++i) {
        if (column[1][i] == 0 && column[0][i] != 0)
            return -1;
    }
    return got;
}

int64_t BoxSTSC::Read(TmxMp4Reader& r)
{
    const int64_t got = BoxTable::Read(r);
    if (got < 0)
        return -1;
    // First chunks are 1-based and must strictly rise. Locate subtracts neighbouring ones,
    // subtracts 1 from them and divides by the samples per chunk.
    for (uint32_t i = 0; i < count; ++i) {
        if (column[1][i] == 0 || column[0][i] == 0 || (i > 0 && column[0][i] <= column[0][i - 1]))
            return -1;
    }
    return got;
}

int64_t BoxSTSZ::Read(TmxMp4Reader& r)
{
    if (r.Error() || m_size < 20)
        return -1;
    const int64_t body = int64_t(m_size) - 8;
    Counted c(r);
    m_versionFlags = c.U32();
    uniform = c.U32();
    count = c.U32();
    if (r.Error())
        return -1;
    if (uniform == 0) {
        if (uint64_t(count) * 4 > uint64_t(body - c.Used()))
            return -1;
        sizes.resize(count);
        // The extra last slot holds the total. Sizes 100, 200, 300 give 0, 100, 300, 600, so the
        // bytes between two samples are one subtraction.
        before.resize(size_t(count) + 1);
        sum = 0;
        for (uint32_t i = 0; i < count; ++i) {
            before[i] = sum;
            sizes[i] = c.U32();
            sum += sizes[i];
        }
        before[count] = sum;
    } else {
        sum = uint64_t(count) * uniform;
    }
    if (r.Error() || !c.Finish(body))
        return -1;
    return body;
}

int64_t BoxSTBL::Read(TmxMp4Reader& r)
{
    return ReadChildren(r, m_size, [&](uint32_t size, uint32_t type) -> int64_t {
        switch (type) {
            case TmxFourCc("stsd"):
                return ReadInto(stsd, r, size, type, m_handler);
            case TmxFourCc("stsc"):
                return ReadInto(stsc, r, size, type);
            case TmxFourCc("stco"):
                return ReadInto(stco, r, size, type);
            case TmxFourCc("stss"):
                return ReadInto(stss, r, size, type);
            case TmxFourCc("stsz"):
                return ReadInto(stsz, r, size, type);
            case TmxFourCc("stts"):
                return ReadInto(stts, r, size, type);
            default:
                return kNotMine;
        }
    });
}

int64_t BoxMINF::Read(TmxMp4Reader& r)
{
    return ReadChildren(r, m_size, [&](uint32_t size, uint32_t type) -> int64_t {
        if (type != TmxFourCc("stbl"))
            return kNotMine;
        return ReadInto(stbl, r, size, type, m_handler);
    });
}

int64_t BoxMDIA::Read(TmxMp4Reader& r)
{
    const int64_t got = ReadChildren(r, m_size, [&](uint32_t size, uint32_t type) -> int64_t {
        switch (type) {
            case TmxFourCc("mdhd"):
                return ReadInto(mdhd, r, size, type);
            case TmxFourCc("hdlr"): {
                const int64_t n = ReadInto(hdlr, r, size, type);
                // The children are read in file order, so hdlr must come before minf for its
                // handler to reach stsd; until then the handler is kTmxHandlerOther.
                m_handler = hdlr->Handler();
                return n;
            }
            case TmxFourCc("minf"):
                return ReadInto(minf, r, size, type, m_handler);
            default:
                return kNotMine;
        }
    });
    // The shortcuts are set only after all children are read, since a second minf would have
    // destroyed the boxes of the first. minf keeps ownership.
    if (got >= 0 && minf && minf->stbl) {
        BoxSTBL& t = *minf->stbl;
        stsd = t.stsd.get();
        stsc = t.stsc.get();
        stco = t.stco.get();
        stss = t.stss.get();
        stsz = t.stsz.get();
        stts = t.stts.get();
    }
    return got;
}

bool BoxMDIA::Locate(uint32_t s, TmxMp4Location* out)
{
    // stts is not needed to locate a sample. The test for an empty stsc keeps runs - 1 below from
    // wrapping around.
    if (!stsz || !stsc || !stco || s >= stsz->count || stsc->count == 0)
        return false;
    const std::vector<uint32_t>& first = stsc->column[0];
    const std::vector<uint32_t>& per = stsc->column[1];
    const uint32_t runs = stsc->count;
    uint32_t run = 0;
    uint64_t chunk = 0;
    uint32_t index = 0;
    // The cursor is changed by this call, so concurrent calls on one object need outside locking.
    if (m_cursor.valid && s == m_cursor.sample) {
        run = m_cursor.run;
        chunk = m_cursor.chunk;
        index = m_cursor.index;
    } else if (m_cursor.valid && s == m_cursor.sample + 1) {
        run = m_cursor.run;
        chunk = m_cursor.chunk;
        index = m_cursor.index + 1;
        if (index >= per[run]) {
            index = 0;
            ++chunk;
            // chunk is 0-based and the table 1-based, hence the + 1. The next run starts as soon
            // as its first chunk is reached.
            if (run + 1 < runs && chunk + 1 >= first[run + 1])
                ++run;
        }
    } else {
        // c counts the samples before run i. With first chunks 1 and 3 and 4 and 2 samples per
        // chunk, the first run ends at 8, so sample 9 gets chunk (9 - 8) / 2 + 3 - 1 = 2, index 1.
        uint64_t c = 0;
        bool found = false;
        for (uint32_t i = 0; i + 1 < runs; ++i) {
            const uint64_t end = uint64_t(first[i + 1] - first[i]) * per[i] + c;
            if (s < end) {
                chunk = (s - c) / per[i] + first[i] - 1;
                index = uint32_t((s - c) % per[i]);
                run = i;
                found = true;
                break;
            }
            c = end;
        }
        // The last run has no end in the table and extends over all remaining chunks; the check
        // against stco below limits it.
        if (!found) {
            run = runs - 1;
            chunk = (s - c) / per[run] + first[run] - 1;
            index = uint32_t((s - c) % per[run]);
        }
    }
    // Also guards the narrowing of chunk to 32 bits and the subtraction s - index below. A failed
    // call leaves the cursor as it was.
    if (chunk >= stco->count || index > s)
        return false;
    m_cursor = {true, s, run, uint32_t(chunk), index};
    // The bytes of the samples that precede s in its chunk. A uniform size has no prefix sums, so
    // it is multiplied instead.
    const uint64_t inChunk =
        stsz->uniform ? uint64_t(stsz->uniform) * index : stsz->before[s] - stsz->before[s - index];
    out->offset = int64_t(stco->column[0][chunk]) + int64_t(inChunk);
    out->size = stsz->SizeOf(s);
    return true;
}

void BoxMDIA::DecodeTime(uint32_t s, uint64_t* time, uint32_t* delta)
{
    *time = 0;
    *delta = 0;
    if (!stts)
        return;
    uint32_t entry = 0;
    uint64_t first = 0;
    uint64_t start = 0;
    // The saved entry helps only for samples at or after its first one; an earlier sample restarts
    // the walk at entry 0.
    if (m_time.valid && s >= m_time.first) {
        entry = m_time.entry;
        first = m_time.first;
        start = m_time.start;
    }
    // first never exceeds s, so s - first cannot wrap. With runs of 3 samples at 100 and 5 at 50,
    // sample 4 skips the first run and gets 300 + 1 * 50 = 350, delta 50.
    for (; entry < stts->count; ++entry) {
        const uint32_t k = stts->column[0][entry];
        const uint32_t d = stts->column[1][entry];
        if (s - first < k) {
            *time = start + (s - first) * d;
            *delta = d;
            if (first <= UINT32_MAX)
                m_time = {true, s, entry, uint32_t(first), start};
            return;
        }
        start += uint64_t(k) * d;
        first += k;
    }
    *time = start;
    *delta = stts->count ? stts->column[1][stts->count - 1] : 0;
}

int64_t BoxMDIA::SampleAt(uint64_t t) const
{
    if (!stts)
        return -1;
    uint64_t base = 0;
    for (uint32_t i = 0; i < stts->count; ++i) {
        const uint64_t k = stts->column[0][i];
        const uint64_t d = stts->column[1][i];
        if (d == 0) {
            base += k;
            continue;
        }
        // Rounds to the nearest sample start: with a delta of 10, t of 14 gives 1 and t of 15
        // gives 2.
        const uint64_t rounded = (t + d / 2) / d;
        if (rounded <= k)
            return int64_t(base + rounded);
        // Reached only when the rounded number is above k, which means t is at least k * d, so the
        // subtraction cannot wrap.
        t -= k * d;
        base += k;
    }
    return -1;
}

int64_t BoxMDIA::SyncNear(uint32_t s) const
{
    if (!stss || stss->count == 0)
        return -1;
    const std::vector<uint32_t>& e = stss->column[0];
    auto zeroBased = [](uint32_t n) { return int64_t(n == 0 ? 0 : n - 1); };
    if (stss->count == 1)
        return zeroBased(e[0]);
    // The table holds 1-based sample numbers. The sum is 64-bit so that the largest s does not
    // wrap to 0.
    const uint64_t target = uint64_t(s) + 1;
    uint32_t lo = 0;
    uint32_t hi = stss->count - 1;
    // Narrows to two neighbouring entries and relies on the table being in rising order; the step
    // limit bounds the loop in any case.
    for (uint32_t step = 0; step < stss->count && hi - lo > 1; ++step) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (e[mid] == target)
            return zeroBased(e[mid]);
        if (e[mid] < target)
            lo = mid;
        else
            hi = mid;
    }
    if (e[lo] == target || e[hi] == target)
        return int64_t(target - 1);
    // A tie goes to the earlier entry. With entries 1, 31, 61 and s of 40, the target is 41, the
    // midpoint of 31 and 61 is 46, and the answer is 30.
    const uint64_t midpoint = (uint64_t(e[lo]) + e[hi]) / 2;
    return zeroBased(target <= midpoint ? e[lo] : e[hi]);
}

bool BoxMDIA::IsSync(uint32_t s)
{
    if (!stss)
        return false;
    const std::vector<uint32_t>& e = stss->column[0];
    const uint64_t target = uint64_t(s) + 1;
    // Samples come in order: walk on from the entry of the last question.
    if (m_syncAt >= e.size() || e[m_syncAt] > target)
        m_syncAt = uint32_t(std::lower_bound(e.begin(), e.end(), target) - e.begin());
    // Moves forward linearly, which costs little for consecutive samples. Going back makes the
    // search above start over.
    while (m_syncAt < e.size() && e[m_syncAt] < target)
        ++m_syncAt;
    return m_syncAt < e.size() && e[m_syncAt] == target;
}

int64_t BoxMDIA::DurationMs() const
{
    if (!mdhd || mdhd->timescale == 0)
        return 0;
    return int64_t(uint64_t(mdhd->duration) * 1000 / mdhd->timescale);
}

int32_t BoxMDIA::FrameRate() const
{
    if (!stsz || !mdhd || mdhd->duration == 0)
        return 0;
    // Samples per second: 300 samples at a timescale of 90000 over a duration of 900000 give 30.
    return int32_t(ClampToU32((unsigned __int128)stsz->count * mdhd->timescale / mdhd->duration));
}

int32_t BoxMDIA::BitRate() const
{
    if (!stsz || !mdhd || mdhd->duration == 0)
        return 0;
    // Bits per second. The 128-bit product is needed because sum alone can use most of 64 bits
    // before it is multiplied by the timescale and 8.
    return int32_t(ClampToU32((unsigned __int128)mdhd->timescale * stsz->sum * 8 / mdhd->duration));
}

int64_t BoxTRAK::Read(TmxMp4Reader& r)
{
    const int64_t got = ReadChildren(r, m_size, [&](uint32_t size, uint32_t type) -> int64_t {
        if (type != TmxFourCc("mdia"))
            return kNotMine;
        const int64_t n = ReadInto(mdia, r, size, type);
        // Copied up from mdia so that BoxMOOV can sort tracks by the handler of the trak itself.
        m_handler = mdia->Handler();
        return n;
    });
    return got;
}

int64_t BoxMOOV::Read(TmxMp4Reader& r)
{
    return ReadChildren(r, m_size, [&](uint32_t size, uint32_t type) -> int64_t {
        if (type == TmxFourCc("mvhd"))
            return ReadInto(mvhd, r, size, type);
        if (type != TmxFourCc("trak"))
            return kNotMine;
        std::unique_ptr<BoxTRAK> trak(new BoxTRAK(size, type));
        // A malformed track fails the whole moov, even one of a kind that would not be kept.
        const int64_t n = trak->Read(r);
        if (n < 0)
            return -1;
        // A track is kept only with what its samples are timed and described by.
        const bool usable = trak->mdia && trak->mdia->mdhd && trak->mdia->stsd;
        // The first usable track of each kind wins; the others are destroyed with the local
        // pointer. The bytes consumed are answered either way, so the walk goes on.
        if (usable && trak->Handler() == kTmxHandlerVideo && !video)
            video = std::move(trak);
        else if (usable && trak->Handler() == kTmxHandlerSound && !audio)
            audio = std::move(trak);
        return n;
    });
}
