// Layers I and II: bit allocation, scale factors, requantisation of the samples and the sharing of
// allocations above the joint-stereo bound, into the decoder's subband samples (Q28).
#include "media/vidora/codecs/mpegaudio/MpaInternal.h"

#include <cmath>

namespace {

// A quantisation class: levels, bits per sample of a group (0: not grouped), bits per codeword,
// and the requantisation factors C and D in Q28.
struct QuantClass
{
    uint16_t levels;
    uint8_t groupBits;
    uint8_t codeBits;
    int32_t c;
    int32_t d;
    // Set only for the classes with groupBits, and it points into the group arrays of the same
    // Tables object, so a copied or moved object would still refer to the old one.
    const int32_t (*groups)[3];  // grouped classes: the three values of every codeword
};

// Computed on the first call of T() and only read after that. The group arrays have a row for
// every value codeBits can hold (2^5, 2^7 and 2^10), so a codeword straight from the bit reader
// stays within them whatever the stream contains.
struct Tables
{
    int32_t scale[64];   // 2^(1 - i/3) in Q28; entry 63 is 0
    int32_t layer1[16];  // 2^nb / (2^nb - 1) in Q28 by sample width nb
    QuantClass classes[17];
    int32_t groups3[32][3];
    int32_t groups5[128][3];
    int32_t groups9[1024][3];
};

// The signed value of a b-bit sample whose top bit is inverted.
inline int32_t Signed(uint32_t sample, int b)
{
    // Inverting the top bit gives two's complement, and the shift up with the arithmetic shift
    // down spreads its sign: for b = 3, sample 6 becomes 2, while sample 0 becomes 4, which reads
    // as -4.
    const uint32_t flipped = sample ^ (1u << (b - 1));
    return static_cast<int32_t>(flipped << (32 - b)) >> (32 - b);
}

// Computes C * (v / 2^(b - 1) + D). For 7 levels (b = 3, C = 8/7, D = 1/4) sample 6 gives (2/4 +
// 1/4) * 8/7 = 6/7, sample 3 gives 0 and sample 0 gives -6/7.
inline int32_t Requantise(uint32_t sample, int b, const QuantClass& q)
{
    const int32_t v = Signed(sample, b);
    // The factor 2^(29 - b) turns v into a Q28 fraction of its full scale. Both factors are Q28,
    // so the product needs 64 bits before the shift.
    return static_cast<int32_t>((int64_t(q.d + v * (int32_t(1) << (29 - b))) * q.c) >> 28);
}

// A grouped codeword splits by repeated division by the number of levels, remainder first.
void Ungroup(const QuantClass& q, int32_t (*out)[3])
{
    // With 3 levels, codeword 5 splits into the digits 2, 1, 0, that is 2/3, 0 and -2/3. Only 27
    // of the 32 codewords are made of three digits; the rows of the others are filled too, with
    // the rest after the third division dropped, so that no codeword meets an unset row.
    for (uint32_t code = 0; code < (1u << q.codeBits); ++code) {
        uint32_t rest = code;
        for (int k = 0; k < 3; ++k) {
            out[code][k] = Requantise(rest % q.levels, q.groupBits, q);
            rest /= q.levels;
        }
    }
}

int32_t Q28(double v)
{
    // Rounds to the nearest step. Q28 leaves room for magnitudes below 8 in 32 bits; the largest
    // value passed in is the scale factor 2.0.
    return static_cast<int32_t>(std::lround(v * 268435456.0));
}

// Leaves the group pointers null, because the result is returned by value; T() sets them once the
// tables are in their final place.
Tables MakeTables()
{
    Tables t{};
    for (int i = 0; i < 63; ++i)
        t.scale[i] = Q28(std::pow(2.0, 1.0 - i / 3.0));
    // The formula would give 2^-20 here, not silence. Strict decoding refuses index 63 before it
    // gets to this entry.
    t.scale[63] = 0;
    for (int nb = 2; nb < 16; ++nb)
        t.layer1[nb] = Q28(std::ldexp(1.0, nb) / (std::ldexp(1.0, nb) - 1.0));
    // 3, 5 and 9 levels come in groups of three samples per codeword; the others are 2^nb - 1
    // levels of nb bits each.
    const struct
    {
        uint16_t levels;
        uint8_t groupBits;
        uint8_t codeBits;
    } shapes[17] = {{3, 2, 5},      {5, 3, 7},     {7, 0, 3},     {9, 4, 10},    {15, 0, 4},
                    {31, 0, 5},     {63, 0, 6},    {127, 0, 7},   {255, 0, 8},   {511, 0, 9},
                    {1023, 0, 10},  {2047, 0, 11}, {4095, 0, 12}, {8191, 0, 13}, {16383, 0, 14},
                    {32767, 0, 15}, {65535, 0, 16}};
    // D moves the middle level to 0: it is 1/2 for the grouped classes and one step of the
    // fraction, 2^(1 - nb), for the others.
    for (int k = 0; k < 17; ++k) {
        // The width of one sample, which for grouped classes is that of a digit and not of the
        // codeword: 9 levels have 4-bit digits in a 10-bit codeword, hence C = 16/9.
        const int bits = shapes[k].groupBits ? shapes[k].groupBits : shapes[k].codeBits;
        t.classes[k] = {shapes[k].levels,
                        shapes[k].groupBits,
                        shapes[k].codeBits,
                        Q28(std::ldexp(1.0, bits) / shapes[k].levels),
                        Q28(shapes[k].groupBits ? 0.5 : std::ldexp(1.0, 1 - bits)),
                        nullptr};
    }
    // Has to follow the loop above, since Ungroup requantises with the C and D of these classes.
    Ungroup(t.classes[0], t.groups3);
    Ungroup(t.classes[1], t.groups5);
    Ungroup(t.classes[3], t.groups9);
    return t;
}

const Tables& T()
{
    static Tables tables;
    // C++ runs the initialiser of a local static once and makes other threads wait for it, so no
    // caller sees the tables before the group pointers are set.
    static const bool ready = [] {
        tables = MakeTables();
        tables.classes[0].groups = tables.groups3;
        tables.classes[1].groups = tables.groups5;
        tables.classes[3].groups = tables.groups9;
        return true;
    }();
    (void)ready;
    return tables;
}

// Allocation classes: the allocation bits of a subband, then the quantisation class of each
// allocation value 1 to 15.
constexpr uint8_t kAllocClasses[8][16] = {
    {4, 0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
    {4, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16},
    {4, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {4, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
    {3, 0, 1, 2, 3, 4, 5, 16},
    {3, 0, 1, 3, 4, 5, 6, 7},
    {2, 0, 1, 16},
    {2, 0, 1, 3},
};

// The allocation tables: the number of coded subbands, then each subband's allocation class.
// Tables a to d of MPEG-1 and the table of the lower sampling frequencies.
constexpr uint8_t kAllocTables[5][33] = {
    {27, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 6, 6, 6, 6},
    {30, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 6, 6, 6, 6, 6, 6, 6},
    {8, 2, 2, 5, 5, 5, 5, 5, 5},
    {12, 2, 2, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
    {30, 3, 3, 3, 3, 5, 5, 5, 5, 5, 5, 5, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
};

inline int32_t Mul28(int32_t a, int32_t b)
{
    // Samples reach at most 4/3 (the unused top code of 2 bits in Layer I) and scale factors at
    // most 2, so the product stays below the 8 that Q28 can hold.
    return static_cast<int32_t>((int64_t(a) * b) >> 28);
}

// Three consecutive samples of a quantisation class.
inline void ReadTriple(MpaBits* bits, const QuantClass& q, int32_t out[3])
{
    if (q.groupBits) {
        // A single codeword yields all three samples; an ungrouped class takes three reads of
        // codeBits each, so the two paths use up different amounts of the frame.
        const int32_t* values = q.groups[bits->Read(q.codeBits)];
        out[0] = values[0];
        out[1] = values[1];
        out[2] = values[2];
    } else {
        for (int k = 0; k < 3; ++k)
            out[k] = Requantise(bits->Read(q.codeBits), q.codeBits, q);
    }
}

}  // namespace

// The CRC of a protected frame: the header's third and fourth bytes, then `bits` bits of the audio
// data after the CRC word.
bool MpaCrcMatches(const MpaFrameHeader& header, const uint8_t* frame, int64_t bits)
{
    const uint8_t headerBytes[2] = {static_cast<uint8_t>(header.crcHeaderBytes),
                                    static_cast<uint8_t>(header.crcHeaderBytes >> 8)};
    // The sum over the two header bytes becomes the start value for the audio data. That data
    // begins at frame + 6, after 4 header bytes and the 2 bytes of the CRC word, which is not part
    // of its own sum.
    const uint32_t crc = MpaCrc16(frame + 6, bits, MpaCrc16(headerBytes, 16, 0xFFFF));
    return crc == (header.crcWord & 0xFFFF);
}

int MpaLayer2Sblimit(int table)
{
    return kAllocTables[table][0];
}

int MpaLayer2AllocBits(int table, int sb)
{
    return sb < kAllocTables[table][0] ? kAllocClasses[kAllocTables[table][1 + sb]][0] : 0;
}

MpaQuantShape MpaLayer2Quant(int table, int sb, int allocation)
{
    // `allocation` must be at least 1 and fit the subband's allocation bits, because entry 0 of a
    // class row is the bit count; `sb` must lie below the table's sblimit.
    const QuantClass& q = T().classes[kAllocClasses[kAllocTables[table][1 + sb]][allocation]];
    return {q.levels, q.groupBits, q.codeBits};
}

int MpaLayer2Table(const MpaStreamInfo* info)
{
    if (info->lsf)
        return 4;
    // The choice goes by the rate per channel: 192 kbit/s in stereo is 96000 and takes table 0 at
    // 48000 Hz, table 1 otherwise; 128 kbit/s is 64000 and takes table 0; 64 kbit/s is 32000 and
    // takes table 3 at 32000 Hz, else table 2. Free format goes with the high rates whatever its
    // measured rate.
    const int32_t perChannel = info->channels == 2 ? info->bitRate / 2 : info->bitRate;
    if (perChannel > 94208 || info->freeFormat)
        return info->sampleRate == 48000 ? 0 : 1;
    if (perChannel > 55808)
        return 0;
    return info->sampleRate == 32000 ? 3 : 2;
}

int32_t MpaDecodeLayer2(MpaDecoder* decoder, MpaBits* bits, const uint8_t* frame, MpaCodec* codec,
                        const MpaStreamInfo* info)
{
    const Tables& t = T();
    const uint8_t* table = kAllocTables[MpaLayer2Table(info)];
    const int sblimit = table[0];
    const int channels = info->channels;
    const MpaFrameHeader& header = decoder->header;
    // Subbands from the bound on share one allocation; the bound never lies past the coded
    // subbands, which have no allocation bits there.
    int bound = header.mode == 1 ? 4 * header.modeExtension + 4 : sblimit;
    // Table 2 codes 8 subbands, so a bound of 16 from the header becomes 8 and no subband is
    // shared.
    if (bound > sblimit)
        bound = sblimit;
    // The CRC covers the allocations and the scfsi fields, whose length is known only once they
    // are read.
    const int64_t protectedStart = bits->position;

    uint8_t alloc[2][32] = {};
    for (int sb = 0; sb < sblimit; ++sb) {
        const uint8_t* cls = kAllocClasses[table[1 + sb]];
        if (sb < bound) {
            for (int ch = 0; ch < channels; ++ch)
                alloc[ch][sb] = static_cast<uint8_t>(bits->Read(cls[0]));
        } else {
            alloc[0][sb] = alloc[1][sb] = static_cast<uint8_t>(bits->Read(cls[0]));
        }
    }
    uint8_t scfsi[2][32] = {};
    for (int sb = 0; sb < sblimit; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (alloc[ch][sb])
                scfsi[ch][sb] = static_cast<uint8_t>(bits->Read(2));
    // A mismatch only sets the error flag and decoding goes on. After an overrun the measured
    // length no longer describes the fields, so the comparison is left out.
    if (codec->strict && header.protection == 0 && !bits->overrun &&
        !MpaCrcMatches(header, frame, bits->position - protectedStart))
        decoder->header.frameError = 1;

    int32_t scale[2][32][3] = {};
    for (int sb = 0; sb < sblimit; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            if (!alloc[ch][sb])
                continue;
            uint32_t s[3];
            // Each scale factor serves 12 of the 36 samples. The scfsi value tells which are sent:
            // 0 all three, 1 one for the first two parts, 2 one for the whole frame, 3 one for the
            // last two parts.
            switch (scfsi[ch][sb]) {
                case 0:
                    s[0] = bits->Read(6);
                    s[1] = bits->Read(6);
                    s[2] = bits->Read(6);
                    break;
                case 1:
                    s[0] = s[1] = bits->Read(6);
                    s[2] = bits->Read(6);
                    break;
                case 2:
                    s[0] = s[1] = s[2] = bits->Read(6);
                    break;
                default:
                    s[0] = bits->Read(6);
                    s[1] = s[2] = bits->Read(6);
                    break;
            }
            if (codec->strict && (s[0] == 63 || s[1] == 63 || s[2] == 63))
                return MPA_RESULT_SCALEFACTOR;
            for (int k = 0; k < 3; ++k)
                scale[ch][sb][k] = t.scale[s[k]];
        }
    }
    // Nothing has been written to the decoder's subband samples yet, so an overrun up to here
    // leaves them as they were.
    if (bits->overrun)
        return MPA_RESULT_FRAME_OVERRUN;

    for (int gr = 0; gr < 12; ++gr) {
        // 12 groups of 3 samples fill 36 time slots; groups 0 to 3 use the first scale factor, 4
        // to 7 the second and 8 to 11 the third.
        const int part = gr >> 2;
        int32_t(*slot0)[32] = &decoder->subband[0][3 * gr];
        int32_t(*slot1)[32] = &decoder->subband[1][3 * gr];
        for (int sb = 0; sb < sblimit; ++sb) {
            const uint8_t* cls = kAllocClasses[table[1 + sb]];
            if (sb < bound) {
                for (int ch = 0; ch < channels; ++ch) {
                    int32_t(*slots)[32] = ch == 0 ? slot0 : slot1;
                    const int a = alloc[ch][sb];
                    if (!a) {
                        // Zeros have to be stored, since the buffer belongs to the decoder and
                        // would otherwise bring older samples into the synthesis.
                        slots[0][sb] = slots[1][sb] = slots[2][sb] = 0;
                        continue;
                    }
                    int32_t v[3];
                    ReadTriple(bits, t.classes[cls[a]], v);
                    const int32_t f = scale[ch][sb][part];
                    for (int k = 0; k < 3; ++k)
                        slots[k][sb] = Mul28(v[k], f);
                }
            } else {
                const int a = alloc[0][sb];
                if (!a) {
                    for (int k = 0; k < 3; ++k)
                        slot0[k][sb] = slot1[k][sb] = 0;
                    continue;
                }
                int32_t v[3];
                ReadTriple(bits, t.classes[cls[a]], v);
                for (int k = 0; k < 3; ++k) {
                    // Above the bound the samples are sent once; the channels differ only by their
                    // own scale factors.
                    slot0[k][sb] = Mul28(v[k], scale[0][sb][part]);
                    if (channels == 2)
                        slot1[k][sb] = Mul28(v[k], scale[1][sb][part]);
                }
            }
        }
        for (int ch = 0; ch < channels; ++ch) {
            int32_t(*slots)[32] = ch == 0 ? slot0 : slot1;
            for (int k = 0; k < 3; ++k)
                std::memset(&slots[k][sblimit], 0, sizeof(int32_t) * (32 - sblimit));
        }
    }
    return bits->overrun ? MPA_RESULT_FRAME_OVERRUN : 0;
}

int32_t MpaDecodeLayer1(MpaDecoder* decoder, MpaBits* bits, const uint8_t* frame, MpaCodec* codec,
                        const MpaStreamInfo* info)
{
    const Tables& t = T();
    const int channels = info->channels;
    const MpaFrameHeader& header = decoder->header;
    const int bound = header.mode == 1 ? 4 * header.modeExtension + 4 : 32;
    const int64_t protectedStart = bits->position;

    uint8_t alloc[2][32] = {};
    for (int sb = 0; sb < 32; ++sb) {
        if (sb < bound) {
            for (int ch = 0; ch < channels; ++ch)
                alloc[ch][sb] = static_cast<uint8_t>(bits->Read(4));
        } else {
            alloc[0][sb] = alloc[1][sb] = static_cast<uint8_t>(bits->Read(4));
        }
        // Value 15 is refused at once: sample widths are the value plus one, from 2 to 15 bits,
        // and the layer1 table ends at 15.
        if (alloc[0][sb] == 15 || alloc[1][sb] == 15)
            return MPA_RESULT_ALLOCATION;
    }
    if (codec->strict && header.protection == 0 && !bits->overrun &&
        !MpaCrcMatches(header, frame, bits->position - protectedStart))
        decoder->header.frameError = 1;

    int32_t scale[2][32] = {};
    for (int sb = 0; sb < 32; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            if (!alloc[ch][sb])
                continue;
            const uint32_t s = bits->Read(6);
            if (codec->strict && s == 63)
                return MPA_RESULT_SCALEFACTOR;
            scale[ch][sb] = t.scale[s];
        }
    }
    if (bits->overrun)
        return MPA_RESULT_FRAME_OVERRUN;

    for (int slot = 0; slot < 12; ++slot) {
        int32_t* out0 = decoder->subband[0][slot];
        int32_t* out1 = decoder->subband[1][slot];
        for (int sb = 0; sb < 32; ++sb) {
            if (sb < bound) {
                for (int ch = 0; ch < channels; ++ch) {
                    int32_t* out = ch == 0 ? out0 : out1;
                    const int a = alloc[ch][sb];
                    if (!a) {
                        out[sb] = 0;
                        continue;
                    }
                    const int nb = a + 1;
                    const int32_t v = Signed(bits->Read(nb), nb);
                    // For nb = 2 the samples 0, 1 and 2 have v = -2, -1 and 0, so (v + 1) / 2 is
                    // -1/2, 0 and 1/2, and the factor 4/3 makes them -2/3, 0 and 2/3. The added 1
                    // is what puts the middle level on 0.
                    out[sb] = Mul28(Mul28((v + 1) * (int32_t(1) << (29 - nb)), t.layer1[nb]), scale[ch][sb]);
                }
            } else {
                const int a = alloc[0][sb];
                if (!a) {
                    out0[sb] = out1[sb] = 0;
                    continue;
                }
                const int nb = a + 1;
                const int32_t v = Signed(bits->Read(nb), nb);
                const int32_t value = Mul28((v + 1) * (int32_t(1) << (29 - nb)), t.layer1[nb]);
                out0[sb] = Mul28(value, scale[0][sb]);
                if (channels == 2)
                    out1[sb] = Mul28(value, scale[1][sb]);
            }
        }
    }
    // An overrun within the samples shows only here: the reader gave 0 bits from that point on,
    // and the slots have been written all the same.
    return bits->overrun ? MPA_RESULT_FRAME_OVERRUN : 0;
}
