// The Layer III frame: side information, the bit reservoir, scale factors, Huffman decoding,
// requantisation, joint stereo and the hybrid filter bank into the decoder's subband samples.
#include "media/vidora/codecs/mpegaudio/MpaLayer3.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Serves both as the saturation limit and as the mask that strips the sign bit from a decoded
// Huffman value.
constexpr int32_t kMax = 0x7FFFFFFF;

int32_t Saturate(int64_t v)
{
    // The range is symmetric, so -2^31 never comes out and the result can be negated without
    // overflow.
    return v > kMax ? kMax : v < -kMax ? -kMax : static_cast<int32_t>(v);
}

// Q28 product, rounded towards minus infinity.
inline int64_t MulQ28(int64_t a, int64_t b)
{
    return (a * b) >> 28;
}

// --- requantisation and transform tables, computed once ---

constexpr int kSmallLow = -400;
// Exponents count quarter powers of two. Clamping to this range changes no result: at -400 the
// factor is 2^-100 and even the largest value rounds to 0, at 52 it is 2^13 and even the value 1
// saturates.
constexpr int kSmallHigh = 52;

// Built once by BuildConstants and shared read-only by all decoders. The value-initialising `new`
// matters: entries the builder skips, such as those for x = 0 in `small` and the two padding rows
// of each IMDCT column, have to be 0.
struct Layer3Constants
{
    int32_t small[(kSmallHigh - kSmallLow + 1) * 5];  // x = 0..4 at exponent a
    uint32_t middle[4][16];                           // x^(4/3) * 2^(f/4), packed
    uint32_t large[8207];                             // x^(4/3), packed
    int32_t imdctLong[18][18];                        // rows: outputs 0..8 and 18..26
    // Padded from 18 to 20 rows so that a column is exactly five 32-byte registers, which also
    // keeps the start of each column aligned for the aligned loads.
    alignas(32) int64_t imdctColumns[18][20];         // imdctLong by column, rows padded to 20
    alignas(32) int64_t window64[4][36];              // window as 64-bit lanes
    int32_t imdctShort[6][6];                         // outputs 0..2 and 6..8 of the 12-point transform
    int32_t window[4][36];                            // by block type (2: the short window in 0..11)
    int32_t cs[8];
    int32_t ca[8];  // |ca|
    int32_t isRatio[7];
    int32_t lsfIs[2][15];
    // The four values of quadruple index i (v w x y in bits 3 to 0) with the four bits s after
    // its codeword, at [i x 16 + s]: the sign bits of its values that are not 0, in order,
    // lead s.
    alignas(16) int32_t quadValues[256][4];
};

Layer3Constants* gConstants;
std::once_flag gConstantsOnce;
std::atomic<const Layer3Constants*> gConstantsReady{nullptr};

// 2^(f/4) in Q28 for the remainder f of an exponent divided by 4.
constexpr int32_t kFraction[4] = {0x10000000, 0x1306FE0A, 0x16A09E66, 0x1AE89F99};
constexpr int64_t kInvSqrt2 = 189812531;
const double kPi = 3.14159265358979323846;

// m * 2^e with a 27-bit mantissa, m in bits 0-26 and e in bits 27-31.
uint32_t Pack(long double v)
{
    // Values below 2^27 keep e = 0. For x = 16 the input is about 40.3 * 2^28, or 2^33.3, and
    // takes 7 halvings to a mantissa near 2^26.3. The largest, x = 8206, needs 19, which fits the
    // five bits of e.
    int e = 0;
    while (v >= 134217728.0L) {
        v /= 2;
        ++e;
    }
    return uint32_t(e) << 27 | static_cast<uint32_t>(v);
}

int32_t Q28(long double v)
{
    // Rounds down and saturates, which the small table relies on: its upper exponents are far
    // beyond 32 bits.
    const long double s = std::floor(v * 268435456.0L);
    return s >= 2147483647.0L ? kMax : s <= -2147483647.0L ? -kMax : static_cast<int32_t>(s);
}

void BuildConstants()
{
    // On a failed allocation gConstants stays null. MpaDecodeLayer3 tests K() before any decoding
    // step, so the helpers use the pointer without a test of their own.
    auto* c = new (std::nothrow) Layer3Constants();
    if (!c)
        return;
    for (int a = kSmallLow; a <= kSmallHigh; ++a)
        for (int x = 1; x <= 4; ++x)
            c->small[(a - kSmallLow) * 5 + x] =
                Q28(std::pow((long double)x, 4.0L / 3) * std::pow(2.0L, a / 4.0L));
    // The fraction is folded in for values 5 to 15, since 4 x 16 entries are cheap; the large
    // table has no such dimension, and RequantiseLarge multiplies by kFraction instead.
    for (int f = 0; f < 4; ++f)
        for (int x = 5; x < 16; ++x)
            c->middle[f][x] =
                Pack(std::pow((long double)x, 4.0L / 3) * std::pow(2.0L, f / 4.0L) * 268435456.0L);
    for (int x = 16; x < 8207; ++x)
        c->large[x] = Pack(std::pow((long double)x, 4.0L / 3) * 268435456.0L);
    for (int r = 0; r < 18; ++r) {
        // The 36 outputs have two symmetries, so only 0 to 8 and 18 to 26 are computed; the
        // kernels mirror the other 18 from them.
        const int i = r < 9 ? r : r + 9;
        for (int k = 0; k < 18; ++k)
            c->imdctLong[r][k] = Q28(std::cos(kPi / 72 * (2 * i + 19) * (2 * k + 1)));
    }
    for (int k = 0; k < 18; ++k)
        for (int r = 0; r < 18; ++r)
            c->imdctColumns[k][r] = c->imdctLong[r][k];
    for (int r = 0; r < 6; ++r) {
        const int i = r < 3 ? r : r + 3;
        for (int k = 0; k < 6; ++k)
            c->imdctShort[r][k] = Q28(std::cos(kPi / 24 * (2 * i + 7) * (2 * k + 1)));
    }
    for (int i = 0; i < 36; ++i) {
        const double longWindow = std::sin(kPi / 36 * (i + 0.5));
        c->window[0][i] = Q28(longWindow);
        // Type 1 goes from a long block to short ones: the long rise, six values of 1, the fall of
        // a short window in 24 to 29, then zeros. Type 3 below is its mirror image.
        c->window[1][i] = Q28(i < 18   ? longWindow
                              : i < 24 ? 1.0
                              : i < 30 ? std::sin(kPi / 12 * (i - 18 + 0.5))
                                       : 0.0);
        c->window[3][i] = Q28(i < 6    ? 0.0
                              : i < 12 ? std::sin(kPi / 12 * (i - 6 + 0.5))
                              : i < 18 ? 1.0
                                       : longWindow);
        c->window[2][i] = i < 12 ? Q28(std::sin(kPi / 12 * (i + 0.5))) : 0;
    }
    // A widened copy of the windows for the AVX2 kernel, so it has to come after all four are
    // filled.
    for (int b = 0; b < 4; ++b)
        for (int i = 0; i < 36; ++i)
            c->window64[b][i] = c->window[b][i];
    const double ci[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    for (int i = 0; i < 8; ++i) {
        const double root = std::sqrt(1.0 + ci[i] * ci[i]);
        c->cs[i] = Q28(1.0 / root);
        // The coefficients ci are negative, so the minus sign stores a magnitude; the butterflies
        // place the signs themselves.
        c->ca[i] = Q28(-ci[i] / root);
    }
    for (int p = 0; p < 7; ++p) {
        const double t = std::tan(p * kPi / 12);
        // The share t / (1 + t) that the left channel gets: position 3 has t = 1 and gives one
        // half. Position 6 would be the tangent of 90 degrees, so its limit, 1.0, is set directly.
        c->isRatio[p] = p == 6 ? 0x10000000 : Q28(t / (1 + t));
    }
    for (int k = 0; k < 15; ++k) {
        c->lsfIs[0][k] = Q28(std::pow(2.0, -(k + 1) / 4.0));
        c->lsfIs[1][k] = Q28(std::pow(2.0, -(k + 1) / 2.0));
    }
    for (int index = 0; index < 16; ++index) {
        for (int bits = 0; bits < 16; ++bits) {
            // A value of 0 has no sign bit in the stream, so `next` moves only on values that are
            // not 0. For index 5 (0 1 0 1) and bits 1000 the second value takes the leading 1 and
            // becomes -1, and the fourth takes the 0 after it and stays +1.
            int next = 3;  // the sign bit the next value that is not 0 takes
            for (int k = 0; k < 4; ++k) {
                const int32_t value = (index >> (3 - k)) & 1;
                int32_t& out = c->quadValues[index * 16 + bits][k];
                out = value;
                if (value && (bits >> next--) & 1)
                    out |= int32_t(0x80000000u);
            }
        }
    }
    gConstants = c;
}

const Layer3Constants* K()
{
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees the finished tables and skips call_once.
    if (const Layer3Constants* c = gConstantsReady.load(std::memory_order_acquire))
        return c;
    std::call_once(gConstantsOnce, &BuildConstants);
    gConstantsReady.store(gConstants, std::memory_order_release);
    return gConstants;
}

// --- scale factor tables ---

const uint8_t kSlen[2][16] = {{0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
                              {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3}};
// Extra scale factor steps for the upper long bands, added in MpaRequantise when preflag is set.
const uint8_t kPretab[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};
// Partition counts of the LSF scale factors: set, block kind (long, short, mixed), partition.
const uint8_t kPartitions[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},       {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}}, {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},     {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}}};

// The four slen values of an LSF scalefac_compress, two per byte, and the partition set.
struct LsfSlen
{
    uint8_t slen[4];
    int set;
    int preflag;
};

// Unpacks a number with mixed bases. For sfc = 437 the middle range applies: s = 37, s >> 2 = 9,
// which gives widths 9 / 5 = 1 and 9 % 5 = 4, then 37 & 3 = 1 and 0, with partition set 1.
LsfSlen LsfDecompose(uint32_t sfc, bool intensityRight)
{
    LsfSlen r{};
    if (intensityRight) {
        // For the right channel of intensity stereo the lowest bit is no part of the widths;
        // MpaStereo uses it to choose between the two rows of lsfIs.
        uint32_t s = sfc >> 1;
        if (s < 180) {
            r = {{uint8_t(s / 36), uint8_t((s % 36) / 6), uint8_t(s % 6), 0}, 3, 0};
        } else if (s < 244) {
            s -= 180;
            r = {{uint8_t((s % 64) >> 4), uint8_t((s % 16) >> 2), uint8_t(s % 4), 0}, 4, 0};
        } else {
            s -= 244;
            r = {{uint8_t(s / 3), uint8_t(s % 3), 0, 0}, 5, 0};
        }
    } else if (sfc < 400) {
        r = {{uint8_t((sfc >> 4) / 5), uint8_t((sfc >> 4) % 5), uint8_t((sfc & 15) >> 2), uint8_t(sfc & 3)},
             0,
             0};
    } else if (sfc < 500) {
        const uint32_t s = sfc - 400;
        r = {{uint8_t((s >> 2) / 5), uint8_t((s >> 2) % 5), uint8_t(s & 3), 0}, 1, 0};
    } else {
        const uint32_t s = sfc - 500;
        // The only range that turns preflag on, as LSF side information has no such bit.
        r = {{uint8_t(s / 3), uint8_t(s % 3), 0, 0}, 2, 1};
    }
    return r;
}

// Band entries of a block: the long entries before the short ones, and the whole count.
int LongEntries(const MpaGranuleChannel* gc, bool lsf)
{
    if (gc->blockType != 2)
        return 22;
    // The long part of a mixed block has 8 bands in MPEG-1 and 6 at the lower sampling
    // frequencies. Entries after it come in threes, one per window of a short band.
    return gc->mixedBlockFlag ? (lsf ? 6 : 8) : 0;
}

const uint16_t* EntryEnds(const uint16_t* ends, const MpaGranuleChannel* gc)
{
    if (gc->blockType != 2)
        return ends;
    // One row of ends holds three lists: long blocks from 0, short blocks from 24 with 13 x 3
    // entries, and mixed blocks from 63.
    return gc->mixedBlockFlag ? ends + 63 : ends + 24;
}

int EntryCount(const MpaGranuleChannel* gc, bool lsf)
{
    if (gc->blockType != 2)
        return 22;
    // Mixed blocks start their short part at band 3, which leaves 10 bands of three windows; pure
    // short blocks have all 13.
    return LongEntries(gc, lsf) + (gc->mixedBlockFlag ? 30 : 39);
}

}  // namespace

// --- side information ---

void MpaReadSideInfo(MpaBits* bits, const MpaStreamInfo* info, MpaSideInfo* side)
{
    const bool lsf = info->lsf != 0;
    const int channels = info->channels;
    // Clearing first gives the fields that a layout does not send, such as preflag for LSF or
    // scfsi, the value 0.
    std::memset(side, 0, sizeof(*side));
    side->granules = lsf ? 1 : 2;
    if (lsf) {
        side->mainDataBegin = bits->Read(8);
        // Private bits, read only to step over them. With them the fields add up to the sizes
        // MpaDecodeLayer3 requires, for example 9 + 3 + 8 + 4 x 59 = 256 bits, or 32 bytes, for
        // MPEG-1 stereo.
        bits->Read(channels == 1 ? 1 : 2);
    } else {
        side->mainDataBegin = bits->Read(9);
        bits->Read(channels == 1 ? 5 : 3);
        for (int ch = 0; ch < channels; ++ch)
            side->scfsi[ch] = bits->Read(4);
    }
    uint32_t sum = 0;
    for (int gr = 0; gr < side->granules; ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            MpaGranuleChannel& g = side->gr[gr][ch];
            g.part23Length = bits->Read(12);
            sum += g.part23Length;
            const uint32_t bg = bits->Read(17);
            // The field can say up to 511 pairs, but 576 lines hold only 288; the cap keeps the
            // Huffman output within the array.
            g.bigValues = bg >> 8 > 288 ? 288 : bg >> 8;
            g.globalGain = bg & 255;
            // The lowest bit is the window switching flag, which decides how the 22 bits read next
            // are split.
            const uint32_t cw = bits->Read(lsf ? 10 : 5);
            g.scalefacCompress = cw >> 1;
            const uint32_t v = bits->Read(22);
            if (cw & 1) {
                g.blockType = v >> 20;
                g.mixedBlockFlag = (v >> 19) & 1;
                g.tableSelect[0] = (v >> 14) & 31;
                g.tableSelect[1] = (v >> 9) & 31;
                g.tableSelect[2] = 4;
                g.subblockGain[0] = (v >> 6) & 7;
                g.subblockGain[1] = (v >> 3) & 7;
                g.subblockGain[2] = v & 7;
                // With window switching the region bounds are implied rather than sent. 36 cannot
                // come from the 3-bit field of the other branch, so MpaHuffmanDecode takes it to
                // mean that region 1 runs to the end of the pairs.
                g.region0Count = g.blockType == 2 && !g.mixedBlockFlag ? 8 : 7;
                g.region1Count = 36;
                if (!lsf && g.blockType == 2)
                    side->scfsi[ch] = 0;
            } else {
                g.tableSelect[0] = v >> 17;
                g.tableSelect[1] = (v >> 12) & 31;
                g.tableSelect[2] = (v >> 7) & 31;
                g.region0Count = (v >> 3) & 15;
                g.region1Count = v & 7;
            }
            if (!lsf)
                g.preflag = bits->Read(1);
            g.scalefacScale = bits->Read(1);
            g.count1TableSelect = bits->Read(1);
        }
    }
    // The granules follow each other without alignment; only the sum is rounded up to whole bytes.
    side->mainDataLength = (sum + 7) / 8;
}

// --- scale factors ---

int MpaReadScalefactorsMpeg1(MpaMainBits* bits, const MpaGranuleChannel* gc, const uint8_t* granule0,
                             uint32_t scfsi, uint8_t* sf)
{
    const int64_t start = bits->position;
    const int slen1 = kSlen[0][gc->scalefacCompress & 15];
    const int slen2 = kSlen[1][gc->scalefacCompress & 15];
    // Bands without a scale factor in the stream, such as the last long band, must read as 0. As
    // this wipes the previous granule's values, `granule0` has to be a separate copy.
    std::memset(sf, 0, 39);
    if (gc->blockType == 2) {
        int k = 0;
        // A mixed block has 8 long bands and 3 short bands of 3 windows with the first width, 17
        // in all; a short block has 6 x 3 = 18. The second width covers 6 x 3 more in both.
        const int first = gc->mixedBlockFlag ? 17 : 18;
        for (int i = 0; i < first; ++i)
            sf[k++] = static_cast<uint8_t>(bits->Read(slen1));
        for (int i = 0; i < 18; ++i)
            sf[k++] = static_cast<uint8_t>(bits->Read(slen2));
    } else {
        static const int groups[5] = {0, 6, 11, 16, 21};
        for (int g = 0; g < 4; ++g) {
            const int slen = g < 2 ? slen1 : slen2;
            // The highest of the four scfsi bits belongs to the first group. A copied group takes
            // no bits, which the returned count reflects. The caller passes 0 for the first
            // granule, as it has nothing to copy from.
            const bool copy = (scfsi >> (3 - g)) & 1;
            for (int b = groups[g]; b < groups[g + 1]; ++b)
                sf[b] = copy ? granule0[b] : static_cast<uint8_t>(bits->Read(slen));
        }
    }
    return static_cast<int>(bits->position - start);
}

int MpaReadScalefactorsLsf(MpaMainBits* bits, MpaGranuleChannel* gc, int channel, int modeExtension,
                           uint8_t* sf, uint8_t* illegal)
{
    const int64_t start = bits->position;
    const int kind = gc->blockType != 2 ? 0 : gc->mixedBlockFlag ? 2 : 1;
    const bool intensityRight = channel == 1 && (modeExtension & 1);
    const LsfSlen d = LsfDecompose(gc->scalefacCompress, intensityRight);
    // Derived here from scalefacCompress, so this has to run before MpaRequantise reads the flag.
    gc->preflag = static_cast<uint32_t>(d.preflag);
    std::memset(sf, 0, 39);
    if (illegal)
        std::memset(illegal, 0, 39);
    int k = 0;
    for (int p = 0; p < 4; ++p) {
        const int slen = d.slen[p];
        for (int i = 0; i < kPartitions[d.set][kind][p]; ++i, ++k) {
            const uint32_t v = bits->Read(slen);
            sf[k] = static_cast<uint8_t>(v);
            if (illegal && channel == 1)
                illegal[k] = v == (1u << slen) - 1 ? 1 : 0;
        }
    }
    return static_cast<int>(bits->position - start);
}

// --- Huffman decoding ---

namespace {

// The 64 bits from the reader's position, or false where a Peek32 within them could meet the
// end of the readable bytes (there each read goes through Peek32, which answers 0 past it).
// Inside, any read of up to 32 bits in the first 57 bits equals what Peek32 and Read give.
inline bool Window64(const MpaMainBits* bits, int64_t position, uint64_t* window)
{
    const int64_t byte = position >> 3;
    // Asks for 16 bytes although 8 are loaded, so that the reader's own 32-bit look-ahead would
    // also stay inside from any position the window covers.
    if (byte + 16 > bits->limitBytes)
        return false;
    uint64_t word;
    std::memcpy(&word, bits->data + byte, 8);
    *window = __builtin_bswap64(word) << (position & 7);
    return true;
}

// The top n bits of `window` after `used` bits (n from 1 to 32).
inline uint32_t Take(uint64_t window, int used, int n)
{
    // n = 0 would shift by 64, which C++ leaves undefined, so callers must not ask for an empty
    // field.
    return static_cast<uint32_t>((window << used) >> (64 - n));
}

// One pair through the reader's own reads: the bits it took.
int DecodePairSlow(const MpaPairTable& t, MpaMainBits* bits, int32_t* xy)
{
    const int64_t before = bits->position;
    const uint32_t peek = bits->Peek32();
    // A lookup in up to two steps: an entry with bit 31 set is final, with x, y and the codeword
    // length in its three lower bytes; any other holds the start of a second table above bit 8 and
    // its index width below.
    uint32_t e = t.lookup[peek >> (32 - t.firstWidth)];
    if (!(e & 0x80000000u)) {
        const int width = e & 255;
        e = t.lookup[(e >> 8) + ((peek << t.firstWidth) >> (32 - width))];
    }
    bits->position += e & 255;
    int32_t x = (e >> 16) & 255;
    int32_t y = (e >> 8) & 255;
    // The order is fixed by the stream: extra bits of x, sign of x, extra bits of y, sign of y.
    // With linbits, 15 is an escape to which the extra bits are added; without them it is the
    // plain value 15.
    if (x == 15 && t.linbits)
        x += static_cast<int32_t>(bits->Read(t.linbits));
    if (x && bits->Read(1))
        x |= int32_t(0x80000000u);
    if (y == 15 && t.linbits)
        y += static_cast<int32_t>(bits->Read(t.linbits));
    if (y && bits->Read(1))
        y |= int32_t(0x80000000u);
    xy[0] = x;
    xy[1] = y;
    return static_cast<int>(bits->position - before);
}

// A value of a pair from `window` after `used` bits: the escape (tables with linbits) and the
// sign bit of a value that is not 0.
template <bool kEscapes>
inline int32_t PairValue(int32_t v, uint64_t window, int* used, int linbits)
{
    // The template flag removes this test from tables without linbits, and it also keeps Take from
    // being called with a length of 0.
    if (kEscapes && v == 15) {
        v += static_cast<int32_t>(Take(window, *used, linbits));
        *used += linbits;
    }
    // Sign without a branch: the next bit is taken as the sign only if the value is not 0, and the
    // position moves by 1 or 0 to match.
    const int nonZero = v != 0;
    v |= static_cast<int32_t>(static_cast<uint32_t>(Take(window, *used, 1) & nonZero) << 31);
    *used += nonZero;
    return v;
}

// The pairs of one region. A pair takes at most 19 + 2 x (13 + 1) = 47 bits, so one load of 64
// bits serves the whole pair.
template <bool kEscapes>
int64_t DecodePairsWith(const MpaPairTable& t, MpaMainBits* bits, int32_t* out, int pairs, int64_t bitsLeft)
{
    const uint32_t* lookup = t.lookup;
    const int first = t.firstWidth;
    const int linbits = t.linbits;
    // The position lives in a local variable during the loop, so it must be written back before
    // the slow path reads and on every way out.
    int64_t position = bits->position;
    for (int i = 0; i < pairs; ++i) {
        uint64_t window;
        int used;
        if (Window64(bits, position, &window)) {
            uint32_t e = lookup[window >> (64 - first)];
            if (!(e & 0x80000000u))
                e = lookup[(e >> 8) + Take(window, first, static_cast<int>(e & 255))];
            used = static_cast<int>(e & 255);
            out[2 * i] = PairValue<kEscapes>((e >> 16) & 255, window, &used, linbits);
            out[2 * i + 1] = PairValue<kEscapes>((e >> 8) & 255, window, &used, linbits);
        } else {
            bits->position = position;
            int32_t xy[2];
            used = DecodePairSlow(t, bits, xy);
            out[2 * i] = xy[0];
            out[2 * i + 1] = xy[1];
        }
        position += used;
        bitsLeft -= used;
        // The budget is tested after each pair. A region that needs more bits than its granule has
        // left ends with -1, which MpaHuffmanDecode reports as a Huffman error.
        if (bitsLeft < 0) {
            bits->position = position;
            return -1;
        }
    }
    bits->position = position;
    return bitsLeft;
}

}  // namespace

int64_t MpaDecodePairs(int table, MpaMainBits* bits, int32_t* out, int pairs, int64_t bitsLeft)
{
    const MpaPairTable& t = MpaPairTables()[table];
    // Table 0 stands for a region of zeros that takes no bits from the stream.
    if (table == 0) {
        std::memset(out, 0, sizeof(int32_t) * 2 * size_t(pairs));
        return bitsLeft;
    }
    // A table number without a codebook is an error of the stream and gets the same answer as an
    // overdrawn budget.
    if (!t.lookup)
        return -1;
    return t.linbits ? DecodePairsWith<true>(t, bits, out, pairs, bitsLeft)
                     : DecodePairsWith<false>(t, bits, out, pairs, bitsLeft);
}
int32_t MpaHuffmanDecode(MpaMainBits* bits, int64_t part3Bits, MpaGranuleChannel* gc, const uint16_t* ends,
                         int32_t* values)
{
    const uint16_t* list = EntryEnds(ends, gc);
    const int bigValues = static_cast<int>(gc->bigValues);
    int regions[3] = {0, 0, 0};
    // Region counts are in bands, bigValues is in pairs; the end line of a band divided by 2
    // brings both to the same unit.
    const int r0end = list[gc->region0Count] / 2;
    // A region ends at its band limit or at bigValues, whichever comes first. With limits of 18
    // and 40 pairs, 50 pairs split into 18, 22 and 10, while 30 pairs give 18 and 12 and leave
    // region 2 empty.
    if (bigValues < r0end) {
        regions[0] = bigValues;
    } else if (gc->region1Count == 36) {
        regions[0] = r0end;
        regions[1] = bigValues - r0end;
    } else {
        const uint32_t r1index = gc->region0Count + gc->region1Count + 1;
        // The sum of the two counts and 1 can be at most 15 + 7 + 1 = 23, the last index allowed
        // here.
        const int r1end = list[r1index < 23 ? r1index : 23] / 2;
        if (bigValues < r1end) {
            regions[0] = r0end;
            regions[1] = bigValues - r0end;
        } else {
            regions[0] = r0end;
            regions[1] = r1end - r0end;
            regions[2] = bigValues - r1end;
        }
    }
    int64_t left = part3Bits;
    int line = 0;
    for (int r = 0; r < 3; ++r) {
        if (regions[r] <= 0)
            continue;
        left = MpaDecodePairs(static_cast<int>(gc->tableSelect[r]), bits, values + line, regions[r], left);
        if (left < 0)
            return MPA_RESULT_HUFFMAN;
        line += 2 * regions[r];
    }
    if (left > 0 && line < 573) {
        const int most = (576 - line) / 4;
        const uint8_t* quad = MpaQuadLookup();
        const bool tableB = gc->count1TableSelect != 0;
        const int32_t(*quadValues)[4] = K()->quadValues;
        int64_t position = bits->position;
        for (int q = 0; q < most && left > 0; ++q) {
            // A quadruple takes at most 6 + 4 bits.
            uint64_t window;
            int used;
            int32_t v[4];
            if (Window64(bits, position, &window)) {
                int index;
                if (tableB) {
                    // Codebook B is simply the four values inverted: codeword 1111 means all zeros
                    // and 0000 means all ones.
                    index = 15 - static_cast<int>(Take(window, 0, 4));
                    used = 4;
                } else {
                    // Codebook A is looked up by six bits at once; the low half of the entry is
                    // the codeword length, the high half the four values.
                    const uint8_t e = quad[window >> 58];
                    used = e & 15;
                    index = e >> 4;
                }
                // The values with their signs from the four bits after the codeword at once.
                std::memcpy(v, quadValues[index * 16 + static_cast<int>(Take(window, used, 4))], sizeof(v));
                // One sign bit per value that is not 0. The four bits used as index above may
                // include bits of the next quadruple; this count leaves them unread.
                used += __builtin_popcount(static_cast<unsigned>(index));
            } else {
                bits->position = position;
                int index;
                if (tableB) {
                    index = 15 - static_cast<int>(bits->Read(4));
                } else {
                    const uint8_t e = quad[bits->Peek32() >> 26];
                    bits->position += e & 15;
                    index = e >> 4;
                }
                for (int k = 0; k < 4; ++k) {
                    v[k] = (index >> (3 - k)) & 1;
                    if (v[k] && bits->Read(1))
                        v[k] |= int32_t(0x80000000u);
                }
                used = static_cast<int>(bits->position - position);
            }
            position += used;
            left -= used;
            // A quadruple that crosses the end of the budget is dropped rather than treated as an
            // error. The position it leaves behind does no harm, since MpaDecodeLayer3 sets the
            // reader to the granule's stated end.
            if (left < 0)
                break;
            std::memcpy(values + line, v, sizeof(v));
            line += 4;
        }
        bits->position = position;
    }
    std::memset(values + line, 0, sizeof(int32_t) * size_t(576 - line));
    // An upper limit rather than an exact count: lines from here on are 0, lines before it may be.
    // The later steps round it up or down to whole bands and subbands.
    gc->nonZeroCount = static_cast<uint32_t>(line);
    gc->bandCount = 0;
    return 0;
}

// --- requantisation ---

namespace {

// The magnitude of value m >= 5 at exponent a (already clamped into the table range).
int32_t RequantiseLarge(const Layer3Constants* c, int32_t a, int32_t m0)
{
    // Splits the exponent into whole and quarter powers, rounding down: a = -3 gives q = -1 and f
    // = 1, because -4 + 1 = -3.
    const int32_t q = a >> 2;
    const int32_t f = a & 3;
    int64_t value;
    if (m0 < 16) {
        const uint32_t packed = c->middle[f][m0];
        const int64_t m = packed & 0x7FFFFFF;
        // For m0 = 5 and a = -4 the packed exponent is 5 and q is -1, so cexp = 4 and the mantissa
        // shifted up by 4 is about 4.27 in Q28, which is 5^(4/3) / 2.
        const int32_t cexp = q + int32_t(packed >> 27);
        if (cexp < 0) {
            // The shift is capped at 31, where a 27-bit mantissa already rounds to 0; a larger one
            // could pass the width of the type.
            const int s = -cexp < 31 ? -cexp : 31;
            value = (m + (int64_t(1) << (s - 1))) >> s;
        } else if (cexp > 4) {
            value = kMax;
        } else {
            value = m << cexp;
        }
    } else {
        // The table ends at 8206 = 15 + 8191, the escape value with 13 extra bits.
        const uint32_t packed = c->large[m0 < 8207 ? m0 : 8206];
        int64_t m = packed & 0x7FFFFFF;
        const int32_t cexp = q + int32_t(packed >> 27);
        if (cexp < 0) {
            if (-cexp >= 32) {
                value = 0;
            } else {
                if (f > 0)
                    m = int64_t((uint64_t(m) * uint64_t(kFraction[f])) >> 28);
                value = (m + (int64_t(1) << (-cexp - 1))) >> -cexp;
            }
        } else if (cexp > 4) {
            value = kMax;
        } else {
            m <<= cexp;
            if (f > 0)
                m = int64_t((uint64_t(m) * uint64_t(kFraction[f])) >> 28);
            value = m > kMax ? kMax : m;
        }
    }
    return static_cast<int32_t>(value > kMax ? kMax : value);
}

inline int32_t ClampExponent(int32_t a)
{
    return a < kSmallLow ? kSmallLow : a > kSmallHigh ? kSmallHigh : a;
}

// One value at a clamped exponent, from the exponent's row of the small table for magnitudes
// 0 to 4 (nearly all of them), the sign put back without a branch.
inline int32_t RequantiseOne(const Layer3Constants* c, const int32_t* small, int32_t a, int32_t x)
{
    const int32_t m = x & kMax;
    const int32_t r = m <= 4 ? small[m] : RequantiseLarge(c, a, m);
    const int32_t sign = x < 0 ? -1 : 0;
    // With sign = -1 this is ~r + 1, the negated magnitude; with 0 it leaves r as it is. It works
    // because magnitudes never exceed 0x7FFFFFFF.
    return (r ^ sign) - sign;
}

using RequantiseKernel = void (*)(int32_t a, int32_t* v, uint32_t count);

}  // namespace

void MpaRequantiseRunPlain(int32_t a, int32_t* v, uint32_t count)
{
    const Layer3Constants* c = K();
    a = ClampExponent(a);
    // The run shares one exponent, so its row of five values is found once.
    const int32_t* small = c->small + (a - kSmallLow) * 5;
    for (uint32_t i = 0; i < count; ++i)
        v[i] = RequantiseOne(c, small, a, v[i]);
}

#if defined(__x86_64__)
// Eight values at a time where all their magnitudes are 4 or less: the exponent's five small
// values sit in one register and each lane picks its own by its magnitude; other groups of eight
// and the tail go one by one.
__attribute__((target("avx2"))) void MpaRequantiseRunAvx2(int32_t a, int32_t* v, uint32_t count)
{
    const Layer3Constants* c = K();
    a = ClampExponent(a);
    const int32_t* small = c->small + (a - kSmallLow) * 5;
    const __m256i row = _mm256_setr_epi32(small[0], small[1], small[2], small[3], small[4], 0, 0, 0);
    const __m256i magnitude = _mm256_set1_epi32(kMax);
    const __m256i four = _mm256_set1_epi32(4);
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + i));
        const __m256i m = _mm256_and_si256(x, magnitude);
        // True if at least one of the eight magnitudes is above 4. The permutation below could not
        // serve it, as it picks by the low three bits and would turn 9 into 1.
        if (!_mm256_testz_si256(_mm256_cmpgt_epi32(m, four), _mm256_cmpgt_epi32(m, four))) {
            for (uint32_t k = i; k < i + 8; ++k)
                v[k] = RequantiseOne(c, small, a, v[k]);
            continue;
        }
        const __m256i sign = _mm256_srai_epi32(x, 31);
        const __m256i r = _mm256_permutevar8x32_epi32(row, m);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(v + i),
                            _mm256_sub_epi32(_mm256_xor_si256(r, sign), sign));
    }
    for (; i < count; ++i)
        v[i] = RequantiseOne(c, small, a, v[i]);
}
#else
void MpaRequantiseRunAvx2(int32_t a, int32_t* v, uint32_t count)
{
    MpaRequantiseRunPlain(a, v, count);
}
#endif

namespace {

// Chosen once during static initialisation. Both kernels have to give identical values, otherwise
// the decoded sound would depend on the processor.
const RequantiseKernel gRequantiseRun = MpaHasAvx2() ? &MpaRequantiseRunAvx2 : &MpaRequantiseRunPlain;

}  // namespace

int32_t MpaRequantiseValue(int32_t a, int32_t x)
{
    // Takes the same sign-and-magnitude form as the runs and returns a signed Q28 value.
    MpaRequantiseRunPlain(a, &x, 1);
    return x;
}

void MpaRequantise(int32_t* values, MpaGranuleChannel* gc, int row, const uint8_t* sf, bool lsf, bool msOnly)
{
    // With mid/side as the only stereo mode, 2 quarter steps less are a factor of 2^(-1/2). The
    // division by the square root of 2 is thus done here, and MpaStereo only has to add and
    // subtract for mode 2.
    const int32_t e = int32_t(gc->globalGain) - 210 - (msOnly ? 2 : 0);
    // One scale factor step is 2 or 4 quarter powers. For globalGain 190, a scale factor of 3 and
    // scalefacScale 0 the exponent is 190 - 210 - (3 << 1) = -26.
    const int shift = int(gc->scalefacScale) + 1;
    const uint32_t n = gc->nonZeroCount;
    const uint8_t* longW = MpaLongWidths(row);
    const uint8_t* shortW = MpaShortWidths(row);
    const int longBands = gc->blockType != 2 ? 22 : gc->mixedBlockFlag ? (lsf ? 6 : 8) : 0;
    uint32_t line = 0;
    int band = 0;
    // Works in whole bands, so the last one may reach past n; the lines there are 0 and stay 0.
    for (; band < longBands && line < n; ++band) {
        const int pre = gc->preflag ? kPretab[band] : 0;
        const int32_t a = e - ((int32_t(sf[band]) + pre) << shift);
        const uint32_t end = line + longW[band];
        gRequantiseRun(a, values + line, end - line);
        line = end;
    }
    if (line >= n || gc->blockType != 2) {
        // Both counts now end on a band limit, which MpaStereo needs to treat the channels band by
        // band.
        gc->bandCount = static_cast<uint32_t>(band);
        gc->nonZeroCount = line;
        return;
    }
    int shortBand = gc->mixedBlockFlag ? 3 : 0;
    int touched = 0;
    for (; shortBand < 13 && line < n; ++shortBand, ++touched) {
        const uint32_t width = shortW[shortBand];
        for (int w = 0; w < 3; ++w) {
            if (w > 0 && line >= n)
                break;
            // Each step of subblockGain takes 8 quarter powers, a factor of 1/4, from one window.
            // The scale factors follow those of the long part, three per short band.
            const int32_t a =
                e - 8 * int32_t(gc->subblockGain[w]) - (int32_t(sf[longBands + 3 * touched + w]) << shift);
            gRequantiseRun(a, values + line, width);
            line += width;
        }
    }
    // The end line of the last short band touched, counting all three of its windows.
    uint32_t end = 0;
    for (int b = 0; b < longBands; ++b)
        end += longW[b];
    for (int b = gc->mixedBlockFlag ? 3 : 0; b < (gc->mixedBlockFlag ? 3 : 0) + touched; ++b)
        end += 3u * shortW[b];
    // All three windows count even if the loop stopped after the first: Reorder interleaves whole
    // bands, and so `line` cannot be used as the end here.
    gc->bandCount = static_cast<uint32_t>(longBands + 3 * touched);
    gc->nonZeroCount = end;
}

// --- stereo ---

namespace {

void MidSide(int32_t* l, int32_t* r, int begin, int end, bool scale)
{
    for (int i = begin; i < end; ++i) {
        const int64_t a = l[i];
        const int64_t b = r[i];
        if (scale) {
            // Sum and difference in 64 bits, as two values near full scale do not fit 32; the
            // result saturates afterwards.
            l[i] = Saturate(MulQ28(a + b, kInvSqrt2));
            r[i] = Saturate(MulQ28(a - b, kInvSqrt2));
        } else {
            l[i] = Saturate(a + b);
            r[i] = Saturate(a - b);
        }
    }
}

void Intensity(int32_t* l, int32_t* r, int begin, int end, int isPos, bool lsf, int scale)
{
    const Layer3Constants* c = K();
    for (int i = begin; i < end; ++i) {
        const int64_t x = l[i];
        if (!lsf) {
            if (isPos == 0) {
                r[i] = l[i];
                l[i] = 0;
            } else if (isPos == 6) {
                r[i] = 0;
            } else {
                const int64_t left = MulQ28(x, c->isRatio[isPos]);
                l[i] = static_cast<int32_t>(left);
                // The right channel gets the remainder rather than a second product, so that the
                // two parts add up to the sent value unless saturation steps in.
                r[i] = Saturate(x - left);
            }
        } else if (isPos == 0) {
            r[i] = l[i];
        } else if (isPos & 1) {
            // In LSF streams one channel keeps its level and the other is lowered: odd positions
            // lower the left, even ones the right. Positions 1 and 2 both use entry 0, which is
            // 2^(-1/4) or 2^(-1/2) depending on `scale`.
            l[i] =
                static_cast<int32_t>(MulQ28(x, c->lsfIs[scale][(isPos - 1) / 2 < 15 ? (isPos - 1) / 2 : 14]));
            r[i] = static_cast<int32_t>(x);
        } else {
            r[i] = static_cast<int32_t>(MulQ28(x, c->lsfIs[scale][isPos / 2 - 1 < 15 ? isPos / 2 - 1 : 14]));
        }
    }
}

bool AnyNonZero(const int32_t* v, int begin, int end)
{
    for (int i = begin; i < end; ++i)
        if (v[i])
            return true;
    return false;
}

}  // namespace

int32_t MpaStereo(int32_t* left, int32_t* right, MpaGranuleChannel* gl, MpaGranuleChannel* gr,
                  int modeExtension, int row, const uint8_t* sfRight, const uint8_t* illegalRight, bool lsf)
{
    // The channels are combined line by line, which makes sense only if both have the same band
    // layout.
    if (gl->blockType != gr->blockType || gl->mixedBlockFlag != gr->mixedBlockFlag)
        return MPA_RESULT_STEREO;
    if (modeExtension == 2) {
        // After sums and differences either channel can have values wherever one of them had some,
        // so both take the larger counts.
        const uint32_t n = gl->nonZeroCount > gr->nonZeroCount ? gl->nonZeroCount : gr->nonZeroCount;
        const uint32_t b = gl->bandCount > gr->bandCount ? gl->bandCount : gr->bandCount;
        MidSide(left, right, 0, static_cast<int>(n), false);
        gl->nonZeroCount = gr->nonZeroCount = n;
        gl->bandCount = gr->bandCount = b;
        return 0;
    }
    const bool ms = modeExtension == 3;
    const uint16_t* ends = EntryEnds(MpaBandEnds(row), gr);
    const int longEntries = LongEntries(gr, lsf);
    const int entries = EntryCount(gr, lsf);
    auto begin = [&](int entry) { return entry == 0 ? 0 : int(ends[entry - 1]); };
    // For each window, the first entry that is intensity coded: the one after the last band in
    // which the right channel still has values. -1 means not found yet.
    int bound[3] = {-1, -1, -1};
    const int rCount =
        static_cast<int>(gr->bandCount < uint32_t(entries) ? gr->bandCount : uint32_t(entries));
    if (gr->blockType == 2) {
        // Walk the right channel's short band triples backwards, each window on its own. A window
        // with lines in the last triple has no band after it: its bound is the end of the table
        // (nothing of it is intensity coded), never an entry past it.
        int firstTriple = longEntries;
        // Start of the last triple that rCount touches: for firstTriple 0 and rCount 9 it is (11 /
        // 3 - 1) * 3 = 6. With no short entries in use it falls below firstTriple and the loop
        // does not run.
        int lastTriple = firstTriple + ((rCount - firstTriple + 2) / 3 - 1) * 3;
        for (int t = lastTriple; t >= firstTriple; t -= 3) {
            for (int w = 0; w < 3; ++w)
                if (bound[w] < 0 && AnyNonZero(right, begin(t + w), ends[t + w]))
                    bound[w] = t + w + 3 < entries ? t + w + 3 : entries;
            if (bound[0] >= 0 && bound[1] >= 0 && bound[2] >= 0)
                break;
        }
        if (bound[0] >= 0 || bound[1] >= 0 || bound[2] >= 0) {
            // A window with nothing left of the short part starts at the first short entry.
            for (int w = 0; w < 3; ++w)
                if (bound[w] < 0)
                    bound[w] = firstTriple + w;
        }
    }
    // Reached by long blocks, and by short or mixed ones whose short part is empty on the right.
    // One bound then serves all windows; for a mixed block it may lie inside the long part.
    if (bound[0] < 0 && bound[1] < 0 && bound[2] < 0) {
        int b = 0;
        const int from = gr->blockType != 2 ? rCount : longEntries;
        for (int e = from - 1; e >= 0; --e)
            if (AnyNonZero(right, begin(e), ends[e])) {
                b = e + 1;
                break;
            }
        bound[0] = bound[1] = bound[2] = b;
    }
    int lowest = bound[0] < bound[1] ? bound[0] : bound[1];
    lowest = lowest < bound[2] ? lowest : bound[2];
    int highest = bound[0] > bound[1] ? bound[0] : bound[1];
    highest = highest > bound[2] ? highest : bound[2];
    // Below the lowest bound no window is intensity coded, so the whole stretch is done in one go.
    // This time the factor 1 / sqrt(2) is applied here, since MpaRequantise leaves it out only for
    // mode 2.
    if (ms && lowest > 0)
        MidSide(left, right, 0, begin(lowest), true);
    const int scale = static_cast<int>(gr->scalefacCompress & 1);
    // An illegal position marks a band as not intensity coded; `process` then falls back to
    // mid/side where that is on and leaves the band alone otherwise.
    auto illegal = [&](int e) {
        if (lsf)
            return illegalRight[e] != 0;
        return sfRight[e] == 7;
    };
    auto process = [&](int e, bool intensity) {
        if (intensity && !illegal(e))
            Intensity(left, right, begin(e), ends[e], sfRight[e], lsf, scale);
        else if (ms)
            MidSide(left, right, begin(e), ends[e], true);
    };
    // Between the lowest and the highest bound the windows disagree, so each entry is compared
    // with the bound of its own window.
    for (int e = lowest; e < highest && e < entries; ++e) {
        const int window = e >= longEntries ? (e - longEntries) % 3 : 0;
        process(e, gr->blockType == 2 && e >= longEntries ? e >= bound[window] : e >= bound[0]);
    }
    const int lCount =
        static_cast<int>(gl->bandCount < uint32_t(entries) ? gl->bandCount : uint32_t(entries));
    // Past all bounds the right channel is empty and every entry is an intensity candidate, as far
    // as the left channel has bands.
    for (int e = highest; e < lCount; ++e)
        process(e, true);
    const int count = highest > lCount ? highest : lCount;
    // Intensity writes into the right channel past its old end, so both channels leave with the
    // common count.
    gl->bandCount = gr->bandCount = static_cast<uint32_t>(count);
    gl->nonZeroCount = gr->nonZeroCount = count == 0 ? 0 : ends[count - 1];
    return 0;
}

// --- reorder, alias reduction, IMDCT ---

namespace {

// Turns each short band from three windows one after another into lines that alternate between
// them: line k of window `win` moves to 3k + win, the place ShortImdct reads it from.
void Reorder(int32_t* v, MpaGranuleChannel* gc, int row, bool lsf, uint32_t n)
{
    const int longBands = gc->mixedBlockFlag ? (lsf ? 6 : 8) : 0;
    // With values only in the long part there is nothing to interleave.
    if (gc->mixedBlockFlag && gc->bandCount <= uint32_t(longBands))
        return;
    const uint8_t* longW = MpaLongWidths(row);
    const uint8_t* shortW = MpaShortWidths(row);
    int line = 0;
    for (int b = 0; b < longBands; ++b)
        line += longW[b];
    int32_t scratch[576];
    for (int b = gc->mixedBlockFlag ? 3 : 0; b < 13 && uint32_t(line) < n; ++b) {
        const int w = shortW[b];
        for (int k = 0; k < w; ++k)
            for (int win = 0; win < 3; ++win)
                scratch[3 * k + win] = v[line + win * w + k];
        std::memcpy(v + line, scratch, sizeof(int32_t) * size_t(3 * w));
        line += 3 * w;
    }
}

uint32_t AliasReduce(int32_t* v, uint32_t n, uint32_t limit)
{
    const Layer3Constants* c = K();
    // Rounds up to whole subbands and adds one, because the butterflies carry values over the next
    // boundary: n = 18 gives 36 and n = 19 gives 54.
    uint32_t bound = ((n + 35) / 18) * 18;
    if (bound > 576)
        bound = 576;
    uint32_t end;
    if (bound <= limit) {
        n = bound;
        end = bound;
    } else {
        end = limit;
        // Here the values end within the long part, and as no butterfly is done at the limit
        // itself, none cross it. With values beyond the limit n stays as it is.
        if (bound == limit + 18)
            n = limit;
    }
    static const auto butterflies = MpaHasAvx2() ? &MpaAliasButterfliesAvx2 : &MpaAliasButterfliesPlain;
    (void)c;
    butterflies(v, end);
    return n;
}

uint32_t Recount(const int32_t* v, uint32_t n)
{
    // Finds the last subband that has a value and returns its end, so that the subbands above take
    // the cheap path through EmptySubband.
    for (int block = int((n + 17) / 18) - 1; block >= 0; --block)
        if (AnyNonZero(v, 18 * block, 18 * block + 18))
            return uint32_t(18 * (block + 1));
    return 0;
}

// Writes one subband's 18 outputs (frequency inversion applied) from the 36 windowed values,
// the first half added to the overlap, the second half becoming the overlap.
void Emit(const int64_t* z, int32_t* overlap, int sb, int32_t (*timeSlots)[32])
{
    for (int t = 0; t < 18; ++t) {
        // The old overlap is read before the new one replaces it two lines further down. Negating
        // odd slots of odd subbands undoes the frequency inversion of the polyphase filter bank.
        int64_t o = z[t] + overlap[t];
        if ((sb & 1) && (t & 1))
            o = -o;
        timeSlots[t][sb] = Saturate(o);
        overlap[t] = Saturate(z[18 + t]);
    }
}

using LongImdctKernel = void (*)(const int32_t* x, int32_t* overlap, int sb, int blockType,
                                 int32_t (*timeSlots)[32]);

const LongImdctKernel gLongImdct = MpaHasAvx2() ? &MpaLongImdctAvx2 : &MpaLongImdctPlain;

void LongImdct(const int32_t* x, int32_t* overlap, int sb, int blockType, int32_t (*timeSlots)[32])
{
    gLongImdct(x, overlap, sb, blockType, timeSlots);
}

void ShortImdct(const int32_t* x, int32_t* overlap, int sb, int32_t (*timeSlots)[32])
{
    const Layer3Constants* c = K();
    int64_t z[36] = {};
    const int32_t* w = c->window[2];
    for (int win = 0; win < 3; ++win) {
        int64_t y[12];
        for (int r = 0; r < 6; ++r) {
            int64_t sum = 0;
            for (int k = 0; k < 6; ++k)
                sum += int64_t(x[3 * k + win]) * c->imdctShort[r][k];
            // The sum is scaled once after all products, so only one rounding occurs per output.
            sum >>= 28;
            if (r < 3) {
                y[r] = sum;
                // The first half of a 12-point output is odd about its middle and the second half
                // even, so six sums give all twelve values.
                y[5 - r] = -sum;
            } else {
                y[r + 3] = sum;
                y[14 - r] = sum;
            }
        }
        for (int i = 0; i < 12; ++i)
            z[6 + 6 * win + i] += (y[i] * w[i]) >> 28;
    }
    Emit(z, overlap, sb, timeSlots);
}

void EmptySubband(int32_t* overlap, int sb, int32_t (*timeSlots)[32])
{
    // Zero input still has to go through Emit: it plays out the overlap of the granule before and
    // then clears it.
    static const int64_t zero[36] = {};
    Emit(zero, overlap, sb, timeSlots);
}

}  // namespace

void MpaAliasButterfliesPlain(int32_t* v, uint32_t end)
{
    const Layer3Constants* c = K();
    for (uint32_t b = 18; b < end; b += 18) {
        for (int i = 0; i < 8; ++i) {
            const int64_t u = v[b - 1 - i];
            const int64_t d = v[b + i];
            // A shortcut for empty pairs, whose results would be 0 anyway.
            if (!u && !d)
                continue;
            // Both results need the old values of both lines, hence the copies u and d. The 64-bit
            // copies also keep the products from overflowing.
            v[b - 1 - i] = Saturate((u * c->cs[i] + d * c->ca[i]) >> 28);
            v[b + i] = Saturate((d * c->cs[i] - u * c->ca[i]) >> 28);
        }
    }
}

void MpaLongImdctPlain(const int32_t* x, int32_t* overlap, int sb, int blockType, int32_t (*timeSlots)[32])
{
    const Layer3Constants* c = K();
    // Rows 0..8 give outputs r and 17 - r (negated), rows 9..17 outputs r + 9 and 44 - r.
    int64_t y[36];
    for (int r = 0; r < 18; ++r) {
        int64_t sum = 0;
        for (int k = 0; k < 18; ++k)
            sum += int64_t(x[k]) * c->imdctLong[r][k];
        sum >>= 28;
        if (r < 9) {
            y[r] = sum;
            y[17 - r] = -sum;
        } else {
            y[r + 9] = sum;
            y[44 - r] = sum;
        }
    }
    // The window depends on the block type, and since types 0, 1 and 3 differ only in it, one
    // transform serves all of them. Short blocks go through ShortImdct.
    const int32_t* w = c->window[blockType];
    int64_t z[36];
    for (int i = 0; i < 36; ++i)
        z[i] = (y[i] * w[i]) >> 28;
    Emit(z, overlap, sb, timeSlots);
}

#if defined(__x86_64__)
namespace {

// x >> 28 of signed 64-bit lanes (rounding towards minus infinity), as a logical shift of the
// sign-flipped value.
__attribute__((target("avx2"))) inline __m256i Shift28(__m256i v)
{
    // AVX2 has no arithmetic shift for 64-bit lanes. Flipping the sign bit adds 2^63, which after
    // the shift is 2^35 too much: for v = -1 the shifted value is 2^35 - 1, and the subtraction
    // gives -1.
    return _mm256_sub_epi64(_mm256_srli_epi64(_mm256_xor_si256(v, _mm256_set1_epi64x(INT64_MIN)), 28),
                            _mm256_set1_epi64x(int64_t(1) << 35));
}

// Signed 64-bit lanes clamped to +-0x7FFFFFFF.
__attribute__((target("avx2"))) inline __m256i Clamp31(__m256i v)
{
    const __m256i high = _mm256_set1_epi64x(kMax);
    const __m256i low = _mm256_set1_epi64x(-kMax);
    // The limits match Saturate, which keeps these kernels equal to the plain ones and makes the
    // low 32 bits of each lane the whole result.
    v = _mm256_blendv_epi8(v, high, _mm256_cmpgt_epi64(v, high));
    return _mm256_blendv_epi8(v, low, _mm256_cmpgt_epi64(low, v));
}

}  // namespace

// The same butterflies eight at a time: the eight lines below a boundary (reversed) and the
// eight above it, the products of the even and the odd lanes apart (AVX2's signed 32 x 32 -> 64
// products read the low half of each 64-bit lane). Lines that are both 0 stay 0 either way.
__attribute__((target("avx2"))) void MpaAliasButterfliesAvx2(int32_t* v, uint32_t end)
{
    const Layer3Constants* c = K();
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i cs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c->cs));
    const __m256i ca = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c->ca));
    const __m256i csOdd = _mm256_srli_epi64(cs, 32);
    const __m256i caOdd = _mm256_srli_epi64(ca, 32);
    for (uint32_t b = 18; b < end; b += 18) {
        // Reversing puts line b - 1 in lane 0 beside line b, the pair that coefficient 0 belongs
        // to; the result is reversed back before it is stored.
        const __m256i u = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + b - 8)), reverse);
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + b));
        const __m256i uOdd = _mm256_srli_epi64(u, 32);
        const __m256i dOdd = _mm256_srli_epi64(d, 32);
        const __m256i upEven =
            Clamp31(Shift28(_mm256_add_epi64(_mm256_mul_epi32(u, cs), _mm256_mul_epi32(d, ca))));
        const __m256i upOdd =
            Clamp31(Shift28(_mm256_add_epi64(_mm256_mul_epi32(uOdd, csOdd), _mm256_mul_epi32(dOdd, caOdd))));
        const __m256i downEven =
            Clamp31(Shift28(_mm256_sub_epi64(_mm256_mul_epi32(d, cs), _mm256_mul_epi32(u, ca))));
        const __m256i downOdd =
            Clamp31(Shift28(_mm256_sub_epi64(_mm256_mul_epi32(dOdd, csOdd), _mm256_mul_epi32(uOdd, caOdd))));
        // Even results sit in the low halves already; the odd ones are moved up, and the mask 0xAA
        // takes them from there into the odd 32-bit lanes.
        const __m256i up = _mm256_blend_epi32(upEven, _mm256_slli_epi64(upOdd, 32), 0xAA);
        const __m256i down = _mm256_blend_epi32(downEven, _mm256_slli_epi64(downOdd, 32), 0xAA);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(v + b - 8), _mm256_permutevar8x32_epi32(up, reverse));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(v + b), down);
    }
}

// The same transform: the 18 sums four rows at a time (value k times the coefficients of rows
// 4g to 4g + 3, AVX2's signed 32 x 32 -> 64 products), the window as a 64 x 32 product from two
// 32 x 32 ones (the windows are not negative), then the overlap and the clamps four lanes at a time.
__attribute__((target("avx2"))) void MpaLongImdctAvx2(const int32_t* x, int32_t* overlap, int sb,
                                                      int blockType, int32_t (*timeSlots)[32])
{
    const Layer3Constants* c = K();
    __m256i a0 = _mm256_setzero_si256();
    __m256i a1 = a0;
    __m256i a2 = a0;
    __m256i a3 = a0;
    __m256i a4 = a0;
#pragma GCC unroll 18
    for (int k = 0; k < 18; ++k) {
        const __m256i v = _mm256_set1_epi32(x[k]);
        const auto* col = reinterpret_cast<const __m256i*>(c->imdctColumns[k]);
        // Each accumulator holds four rows, so five cover the 18 rows and the two of padding. All
        // use the same input value, which is what the storage by column is for.
        a0 = _mm256_add_epi64(a0, _mm256_mul_epi32(v, _mm256_load_si256(col)));
        a1 = _mm256_add_epi64(a1, _mm256_mul_epi32(v, _mm256_load_si256(col + 1)));
        a2 = _mm256_add_epi64(a2, _mm256_mul_epi32(v, _mm256_load_si256(col + 2)));
        a3 = _mm256_add_epi64(a3, _mm256_mul_epi32(v, _mm256_load_si256(col + 3)));
        a4 = _mm256_add_epi64(a4, _mm256_mul_epi32(v, _mm256_load_si256(col + 4)));
    }
    alignas(32) int64_t s[20];
    _mm256_store_si256(reinterpret_cast<__m256i*>(s), Shift28(a0));
    _mm256_store_si256(reinterpret_cast<__m256i*>(s + 4), Shift28(a1));
    _mm256_store_si256(reinterpret_cast<__m256i*>(s + 8), Shift28(a2));
    _mm256_store_si256(reinterpret_cast<__m256i*>(s + 12), Shift28(a3));
    _mm256_store_si256(reinterpret_cast<__m256i*>(s + 16), Shift28(a4));
    alignas(32) int64_t y[36];
    // Unfolds the 18 sums with the same symmetries as the plain version: outputs 0 to 17 are odd
    // about their middle, 18 to 35 even.
    for (int r = 0; r < 9; ++r) {
        y[r] = s[r];
        y[17 - r] = -s[r];
        y[r + 18] = s[r + 9];
        y[35 - r] = s[r + 9];
    }
    const int64_t* w = c->window64[blockType];
    alignas(32) int64_t z[36];
    for (int i = 0; i < 36; i += 4) {
        const __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(y + i));
        const __m256i f = _mm256_load_si256(reinterpret_cast<const __m256i*>(w + i));
        // The low half is multiplied as unsigned and the high half as signed, moved up by 32. For
        // v = -1 the first part is 2^32 f - f and the second -2^32 f, which add up to -f.
        const __m256i product = _mm256_add_epi64(
            _mm256_mul_epu32(v, f), _mm256_slli_epi64(_mm256_mul_epi32(_mm256_srli_epi64(v, 32), f), 32));
        _mm256_store_si256(reinterpret_cast<__m256i*>(z + i), Shift28(product));
    }
    // Outputs: z[t] + overlap[t], odd slots negated in odd subbands; the new overlap: z[18 + t].
    const __m256i invert = (sb & 1) ? _mm256_set_epi64x(-1, 0, -1, 0) : _mm256_setzero_si256();
    alignas(32) int32_t out[20];
    alignas(32) int32_t next[20];
    const __m256i pick = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    for (int t = 0; t < 20; t += 4) {
        __m128i old;
        if (t < 16)
            old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(overlap + t));
        else
            old = _mm_set_epi32(0, 0, overlap[17], overlap[16]);
        __m256i o = _mm256_add_epi64(_mm256_load_si256(reinterpret_cast<const __m256i*>(z + t)),
                                     _mm256_cvtepi32_epi64(old));
        o = _mm256_sub_epi64(_mm256_xor_si256(o, invert), invert);
        // The second half starts at index 18, which is not a multiple of 4, so this load is
        // unaligned; the last two values are set one by one to stay within z.
        const __m256i n = t < 16 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(z + 18 + t))
                                 : _mm256_set_epi64x(0, 0, z[35], z[34]);
        _mm_store_si128(reinterpret_cast<__m128i*>(out + t),
                        _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(Clamp31(o), pick)));
        _mm_store_si128(reinterpret_cast<__m128i*>(next + t),
                        _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(Clamp31(n), pick)));
    }
    for (int t = 0; t < 18; ++t)
        timeSlots[t][sb] = out[t];
    // Copies 18 of the 20 values, as the last two lanes are padding.
    std::memcpy(overlap, next, sizeof(int32_t) * 18);
}
#else
void MpaAliasButterfliesAvx2(int32_t* v, uint32_t end)
{
    MpaAliasButterfliesPlain(v, end);
}

void MpaLongImdctAvx2(const int32_t* x, int32_t* overlap, int sb, int blockType, int32_t (*timeSlots)[32])
{
    MpaLongImdctPlain(x, overlap, sb, blockType, timeSlots);
}
#endif

void MpaHybrid(int32_t* values, MpaGranuleChannel* gc, int row, int sampleRate, int32_t* overlap,
               int32_t (*timeSlots)[32])
{
    const bool lsf = row < 6;
    uint32_t n = gc->nonZeroCount;
    int sb = 0;
    // A channel without values skips all transforms; the loop at the end then plays out the
    // overlap of every subband.
    if (n > 0) {
        if (gc->blockType == 2) {
            const uint32_t rounded = (n + 17) / 18 * 18;
            // Interleaving has to come first: alias reduction and the transforms work on lines in
            // frequency order, not on separate windows.
            Reorder(values, gc, row, lsf, rounded);
            n = rounded < 576 ? rounded : 576;
            if (gc->mixedBlockFlag) {
                // The long part of a mixed block covers 2 subbands, or 4 at the lowest sampling
                // rates. Alias reduction stays within it, as short blocks get none.
                const uint32_t limit = sampleRate <= 8192 ? 72 : 36;
                n = AliasReduce(values, n, limit);
                n = Recount(values, n);
                const uint32_t longEnd = (limit < n ? limit : n) / 18;
                for (; uint32_t(sb) < longEnd; ++sb)
                    LongImdct(values + 18 * sb, overlap + 18 * sb, sb, 0, timeSlots);
            } else {
                n = Recount(values, n);
            }
            for (; uint32_t(sb) < n / 18; ++sb)
                ShortImdct(values + 18 * sb, overlap + 18 * sb, sb, timeSlots);
        } else {
            // Done before the transforms and before Recount, because the butterflies can put
            // values into a subband that had none.
            n = AliasReduce(values, n, 576);
            n = Recount(values, n);
            for (; uint32_t(sb) < n / 18; ++sb)
                LongImdct(values + 18 * sb, overlap + 18 * sb, sb, static_cast<int>(gc->blockType),
                          timeSlots);
        }
        gc->nonZeroCount = n;
    }
    for (; sb < 32; ++sb)
        EmptySubband(overlap + 18 * sb, sb, timeSlots);
}

// --- the frame ---

namespace {

// Appends `count` bytes at the end of the kept bytes, first moving them to the buffer's start;
// false when they do not fit.
bool Append(MpaDecoder* d, const uint8_t* bytes, int64_t count)
{
    // Memory is moved only when the kept bytes do not already start the buffer; memmove is needed
    // as old and new place may overlap. This happens even when nothing is appended, which the
    // frame decoder uses to compact the buffer.
    if (d->mainDataStart != d->mainData && d->mainDataCount > 0)
        std::memmove(d->mainData, d->mainDataStart, d->mainDataCount);
    d->mainDataStart = d->mainData;
    if (count <= 0)
        return true;
    // Nothing is copied and the count stays the same if the bytes do not fit, though the kept ones
    // have been moved by then.
    if (int64_t(d->mainDataCount) + count > MPA_MAIN_DATA_BYTES)
        return false;
    std::memcpy(d->mainData + d->mainDataCount, bytes, static_cast<size_t>(count));
    d->mainDataCount += static_cast<uint32_t>(count);
    return true;
}

}  // namespace

int32_t MpaDecodeLayer3(MpaDecoder* decoder, MpaBits* bits, const uint8_t* frame, MpaCodec* codec,
                        const MpaStreamInfo* info)
{
    const bool lsf = info->lsf != 0;
    const int channels = info->channels;
    const int sideSize = lsf ? (channels == 1 ? 9 : 17) : (channels == 1 ? 17 : 32);
    MpaFrameHeader& header = decoder->header;
    // Checked before any field is read, so MpaReadSideInfo never meets the end of the frame.
    if (bits->BitsLeft() < int64_t(sideSize) * 8) {
        header.frameError = 1;
        return MPA_RESULT_SIDE_INFO;
    }
    if (codec->strict && header.protection == 0 && !MpaCrcMatches(header, frame, int64_t(sideSize) * 8))
        header.frameError = 1;
    MpaSideInfo side;
    MpaReadSideInfo(bits, info, &side);
    // The buffers are created with the first Layer III frame and kept in the decoder, since both
    // the reservoir and the overlap carry over from frame to frame. The overlap has to start as
    // zeros.
    if (!decoder->mainData) {
        decoder->mainData = static_cast<uint8_t*>(TmxMallocz(MPA_MAIN_DATA_BYTES + MPA_MAIN_DATA_PADDING));
        if (!decoder->mainData)
            return MPA_RESULT_NO_MEMORY;
        decoder->mainDataStart = decoder->mainData;
        decoder->mainDataCount = 0;
    }
    if (!decoder->overlap) {
        decoder->overlap = static_cast<int32_t*>(TmxMallocz(sizeof(int32_t) * MPA_OVERLAP_WORDS));
        if (!decoder->overlap)
            return MPA_RESULT_NO_MEMORY;
    }
    // Builds the shared tables if need be. All steps below use them without a test, so this has to
    // stay ahead of them.
    if (!K() || !MpaPairTables())
        return MPA_RESULT_NO_MEMORY;

    // The bit reservoir: this frame's granules start `mainDataBegin` bytes before its own main data.
    const int64_t headerBytes = 4 + (header.protection == 0 ? 2 : 0);
    const int64_t carried = int64_t(header.frameLength) - headerBytes - sideSize;
    const uint8_t* own = frame + headerBytes + sideSize;
    const int64_t begin = side.mainDataBegin;
    const int64_t length = side.mainDataLength;
    // The granules claim more bytes than the frame and its look-back can supply. The reservoir is
    // emptied, as its contents no longer line up with the stream.
    if (carried < 0 || length > carried + begin) {
        decoder->mainDataStart = decoder->mainData;
        decoder->mainDataCount = 0;
        header.frameError = 1;
        return MPA_RESULT_MAIN_DATA;
    }
    int64_t used = 0;
    if (begin > 0) {
        int64_t kept = decoder->mainDataCount;
        // More is kept than this frame refers to, so the oldest bytes are skipped: with 500 kept
        // and a look-back of 200 the start moves on by 300.
        if (begin < kept) {
            decoder->mainDataStart += kept - begin;
            kept = begin;
            decoder->mainDataCount = static_cast<uint32_t>(kept);
        }
        // Appending nothing moves the kept bytes to the start of the buffer, which the filling
        // below takes for granted.
        Append(decoder, nullptr, 0);
        if (begin > kept) {
            // Bytes from before anything kept: decoded as 0xFF, and the frame is flagged.
            std::memmove(decoder->mainData + (begin - kept), decoder->mainData, static_cast<size_t>(kept));
            std::memset(decoder->mainData, 0xFF, static_cast<size_t>(begin - kept));
            decoder->mainDataCount = static_cast<uint32_t>(begin);
            header.frameError = 1;
        }
        // Only the bytes the granules still lack are taken from this frame. If the look-back
        // covers them all, `used` stays 0 and the frame's own data is kept for later.
        if (length > int64_t(decoder->mainDataCount)) {
            used = length - decoder->mainDataCount;
            Append(decoder, own, used);
        }
    } else {
        decoder->mainDataStart = decoder->mainData;
        decoder->mainDataCount = 0;
        Append(decoder, own, length);
        used = length;
    }
    // Reads past the granules' bytes see what is kept behind them or the zero padding, never
    // anything outside the buffer.
    MpaMainBits main{
        decoder->mainDataStart, 0,
        decoder->mainData + MPA_MAIN_DATA_BYTES + MPA_MAIN_DATA_PADDING - decoder->mainDataStart};

    const int row = MpaBandRow(header.version, header.sampleRateIndex);
    const uint16_t* ends = MpaBandEnds(row);
    const int modeExtension = info->mode == 1 ? header.modeExtension : 0;
    const bool msOnly = modeExtension == 2;
    int32_t code = 0;
    int32_t values[2][576];
    // Kept outside the granule loop because the second granule may reuse scale factors of the
    // first.
    uint8_t sf[2][39] = {};
    uint8_t illegal[39] = {};
    for (int gr = 0; gr < side.granules && code == 0; ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            MpaGranuleChannel* gc = &side.gr[gr][ch];
            const int64_t start = main.position;
            int sfBits;
            if (lsf) {
                sfBits =
                    MpaReadScalefactorsLsf(&main, gc, ch, modeExtension, sf[ch], ch == 1 ? illegal : nullptr);
            } else {
                uint8_t granule0[39];
                // The reader clears its output before it copies shared groups, so it needs the
                // first granule's values in a place of their own.
                std::memcpy(granule0, sf[ch], sizeof(granule0));
                sfBits = MpaReadScalefactorsMpeg1(&main, gc, granule0, gr == 0 ? 0 : side.scfsi[ch], sf[ch]);
            }
            // part23Length counts scale factors and Huffman data together; what the former used is
            // taken off, and a negative rest means the side information contradicts itself.
            const int64_t part3 = int64_t(gc->part23Length) - sfBits;
            if (part3 < 0) {
                code = MPA_RESULT_MAIN_DATA;
                break;
            }
            if (MpaHuffmanDecode(&main, part3, gc, ends, values[ch]) != 0) {
                code = MPA_RESULT_HUFFMAN;
                break;
            }
            // The next channel starts where the side information says, not where decoding stopped,
            // so stuffing bits or a dropped quadruple do not shift it.
            main.position = start + gc->part23Length;
            if (gc->nonZeroCount > 0)
                MpaRequantise(values[ch], gc, row, sf[ch], lsf, msOnly);
        }
        if (code != 0)
            break;
        if (channels == 2 && modeExtension != 0) {
            // Stereo needs both channels requantised and has to run before MpaHybrid, as it works
            // on spectral lines and sets the counts that the filter bank goes by.
            code = MpaStereo(values[0], values[1], &side.gr[gr][0], &side.gr[gr][1], modeExtension, row,
                             sf[1], illegal, lsf);
            if (code != 0)
                break;
        }
        for (int ch = 0; ch < channels; ++ch)
            MpaHybrid(values[ch], &side.gr[gr][ch], row, info->sampleRate, decoder->overlap + ch * 32 * 18,
                      &decoder->subband[ch][18 * gr]);
    }

    // What this frame carries beyond its own granules is kept for the frames after it.
    decoder->mainDataCount -=
        static_cast<uint32_t>(length < int64_t(decoder->mainDataCount) ? length : decoder->mainDataCount);
    decoder->mainDataStart =
        decoder->mainDataCount == 0 ? decoder->mainData : decoder->mainDataStart + length;
    const int64_t rest = carried - used;
    if (rest > 0) {
        // Keeps the end of the frame's data, because later frames count back from there. With 400
        // bytes carried, a look-back of 100 fully kept and 350 needed, 250 are used and the last
        // 150 are stored.
        const int64_t keep = rest < MPA_MAIN_DATA_BYTES / 2 ? rest : MPA_MAIN_DATA_BYTES / 2;
        Append(decoder, own + carried - keep, keep);
    }
    return code;
}
