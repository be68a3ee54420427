// What the Layer III decoder shares between its steps: the per-granule side information, the
// tables built once (Huffman lookups, band boundaries, requantisation and transform constants) and
// the steps themselves, so that the tests can reach each one.
#pragma once

#include "media/vidora/codecs/mpegaudio/MpaInternal.h"

#include <cstdint>

constexpr int MPA_MAIN_DATA_BYTES = 4096;
// Zero bytes behind the main data: the Huffman reader loads 8 bytes at a time.
constexpr int MPA_MAIN_DATA_PADDING = 32;
constexpr int MPA_OVERLAP_WORDS = 2 * 32 * 18;

constexpr int32_t MPA_RESULT_SIDE_INFO = MPA_RESULT_L3_SIDE_INFO;
constexpr int32_t MPA_RESULT_MAIN_DATA = MPA_RESULT_L3_MAIN_DATA;
constexpr int32_t MPA_RESULT_HUFFMAN = MPA_RESULT_L3_HUFFMAN;
constexpr int32_t MPA_RESULT_STEREO = MPA_RESULT_L3_STEREO;

struct MpaGranuleChannel
{
    uint32_t part23Length;
    uint32_t bigValues;
    uint32_t globalGain;
    uint32_t scalefacCompress;
    uint32_t blockType;
    uint32_t mixedBlockFlag;
    uint32_t tableSelect[3];
    uint32_t subblockGain[3];
    uint32_t region0Count;
    uint32_t region1Count;
    uint32_t preflag;
    uint32_t scalefacScale;
    uint32_t count1TableSelect;
    uint32_t bandCount;     // band entries covered by the non-zero part
    uint32_t nonZeroCount;  // lines up to the end of the non-zero part
};

struct MpaSideInfo
{
    uint32_t mainDataBegin;
    uint32_t scfsi[2];
    MpaGranuleChannel gr[2][2];
    uint32_t mainDataLength;  // bytes
    int32_t granules;
};

// A bit position in the main-data buffer (which has MPA_MAIN_DATA_PADDING bytes behind it).
struct MpaMainBits
{
    const uint8_t* data;
    int64_t position;    // bits
    int64_t limitBytes;  // readable bytes from data, padding included

    uint32_t Peek32() const
    {
        const int64_t byte = position >> 3;
        if (byte + 8 > limitBytes)
            return 0;
        uint64_t word;
        std::memcpy(&word, data + byte, 8);
        word = __builtin_bswap64(word);
        return static_cast<uint32_t>((word << (position & 7)) >> 32);
    }
    uint32_t Read(int n)
    {
        if (n == 0)
            return 0;
        const uint32_t v = Peek32() >> (32 - n);
        position += n;
        return v;
    }
};

// The band boundary row of a stream: row = sample rate index + 3 * ((version + 1) / 2).
int MpaBandRow(int version, int sampleRateIndex);
// 101 end lines: long bands (0..23), short band windows (24..62), the mixed layout (63..100).
const uint16_t* MpaBandEnds(int row);
// The band widths of a row: 22 long, 13 short.
const uint8_t* MpaLongWidths(int row);
const uint8_t* MpaShortWidths(int row);

// Side information of a frame: never refuses.
void MpaReadSideInfo(MpaBits* bits, const MpaStreamInfo* info, MpaSideInfo* side);

// Scale factors of one granule channel into sf[39]; the bits read.
int MpaReadScalefactorsMpeg1(MpaMainBits* bits, const MpaGranuleChannel* gc, const uint8_t* granule0,
                             uint32_t scfsi, uint8_t* sf);
int MpaReadScalefactorsLsf(MpaMainBits* bits, MpaGranuleChannel* gc, int channel, int modeExtension,
                           uint8_t* sf, uint8_t* illegal);

// Huffman decoding of one granule channel: 576 sign-magnitude values; 0 or MPA_RESULT_HUFFMAN.
int32_t MpaHuffmanDecode(MpaMainBits* bits, int64_t part3Bits, MpaGranuleChannel* gc, const uint16_t* ends,
                         int32_t* values);
// A pair region with table `table` over `pairs` pairs: the bits left, or -1.
int64_t MpaDecodePairs(int table, MpaMainBits* bits, int32_t* out, int pairs, int64_t bitsLeft);

// Requantisation of one granule channel into Q28 (in place).
void MpaRequantise(int32_t* values, MpaGranuleChannel* gc, int row, const uint8_t* sf, bool lsf, bool msOnly);
// Q28 of sign-magnitude `x` at exponent `a` quarter steps.
int32_t MpaRequantiseValue(int32_t a, int32_t x);
// The same for `count` values in place at one exponent: plain C++, and with AVX2 (used where the
// processor has it), with the same result.
void MpaRequantiseRunPlain(int32_t a, int32_t* v, uint32_t count);
void MpaRequantiseRunAvx2(int32_t a, int32_t* v, uint32_t count);
// Joint stereo of a granule: 0 or MPA_RESULT_STEREO.
int32_t MpaStereo(int32_t* left, int32_t* right, MpaGranuleChannel* gl, MpaGranuleChannel* gr,
                  int modeExtension, int row, const uint8_t* sfRight, const uint8_t* illegalRight, bool lsf);

// Reorder, alias reduction and the hybrid filter bank of one channel's granule, into 18 timeSlots of
// the channel's subband samples from `timeSlots` (rows of 32).
void MpaHybrid(int32_t* values, MpaGranuleChannel* gc, int row, int sampleRate, int32_t* overlap,
               int32_t (*timeSlots)[32]);

// The alias butterflies at the subband boundaries 18, 36, ... below `end`, in plain C++ and with
// AVX2 (used where the processor has it), with the same result.
void MpaAliasButterfliesPlain(int32_t* values, uint32_t end);
void MpaAliasButterfliesAvx2(int32_t* values, uint32_t end);

// The long IMDCT of one subband's 18 values with the window of `blockType`, overlap-added into
// column `sb` of 18 time slots (frequency inversion applied), the second half becoming the
// overlap: plain C++, and with AVX2 (used where the processor has it), with the same result.
void MpaLongImdctPlain(const int32_t* x, int32_t* overlap, int sb, int blockType, int32_t (*timeSlots)[32]);
void MpaLongImdctAvx2(const int32_t* x, int32_t* overlap, int sb, int blockType, int32_t (*timeSlots)[32]);

// The Huffman tables, built once; false when the one-time build is not possible.
struct MpaPairTable
{
    const uint32_t* lookup;  // two-level lookup
    int firstWidth;
    int linbits;
    int size;  // values per axis
};
const MpaPairTable* MpaPairTables();  // 32 entries; lookup null for tables 0, 4, 14
void MpaLayer3Init();
// The code of pair (x, y) of table `table` (1..31 without 4, 14): codeword and length.
void MpaPairCode(int table, int x, int y, uint32_t* code, int* length);
// The quadruple code A: the codeword of values v w x y (index v * 8 + w * 4 + x * 2 + y), and the
// 64-entry lookup over the next 6 bits (length in bits 0-3, the index in bits 4-7).
uint8_t MpaQuadCode(int index, int* length);
const uint8_t* MpaQuadLookup();
