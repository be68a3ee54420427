/*
 * Holds the constant band layouts and per-rate limits and installs one set into a stream's info. A
 * single index from 0 to 11 selects the sample rate, the row of band tables and the prediction and
 * TNS limits, so these arrays must keep the same order. AacInstallBandTables copies the numbers
 * but stores only pointers to the tables. The dequantisation and stereo code then finds its bands
 * through that info.
 */
#include "media/vidora/codecs/aac/AacTables.h"

#include "media/vidora/codecs/aac/AacCodec.h"
#include "media/vidora/codecs/aac/AacFilterBank.h"

namespace {

// Scalefactor band offsets of ISO/IEC 14496-3 for 1024-sample frames, long windows (one more than
// the bands), and their widths.
constexpr uint16_t kLong96[42] = {
    0,   4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  44,  48,  52,  56,  64,  72,  80,  88,  96,  108,
    120, 132, 144, 156, 172, 188, 212, 240, 276, 320, 384, 448, 512, 576, 640, 704, 768, 832, 896, 960, 1024,
};
// Each width is the difference of two neighbouring offsets, so a change to one table needs the
// same change in the other: offsets 56 and 64 give the width 8 at index 14.
constexpr uint8_t kLongWidths96[41] = {
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  8,  8,  8,  8,  8,  12, 12,
    12, 12, 12, 16, 16, 24, 28, 36, 44, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64,
};
constexpr uint16_t kLong64[48] = {
    0,   4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  44,  48,  52,  56,  64,
    72,  80,  88,  100, 112, 124, 140, 156, 172, 192, 216, 240, 268, 304, 344, 384,
    424, 464, 504, 544, 584, 624, 664, 704, 744, 784, 824, 864, 904, 944, 984, 1024,
};
constexpr uint8_t kLongWidths64[47] = {
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  8,  8,  8,  8,  12, 12, 12, 16, 16, 16,
    20, 24, 24, 28, 36, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40,
};
constexpr uint16_t kLong48[50] = {
    0,   4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  48,  56,  64,  72,  80,   88,
    96,  108, 120, 132, 144, 160, 176, 196, 216, 240, 264, 292, 320, 352, 384, 416,  448,
    480, 512, 544, 576, 608, 640, 672, 704, 736, 768, 800, 832, 864, 896, 928, 1024,
};
// The last band is 96 lines wide, from 928 to 1024.
constexpr uint8_t kLongWidths48[49] = {
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  8,  8,  8,  8,  8,  8,  8,  12, 12, 12, 12, 16, 16, 20, 20,
    24, 24, 28, 28, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 96,
};
constexpr uint16_t kLong32[52] = {
    0,   4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  48,  56,  64,  72,  80,   88,  96,
    108, 120, 132, 144, 160, 176, 196, 216, 240, 264, 292, 320, 352, 384, 416, 448,  480, 512,
    544, 576, 608, 640, 672, 704, 736, 768, 800, 832, 864, 896, 928, 960, 992, 1024,
};
constexpr uint8_t kLongWidths32[51] = {
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  8,  8,  8,  8,  8,  8,  8,  12, 12, 12, 12, 16, 16, 20, 20, 24,
    24, 28, 28, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32,
};
constexpr uint16_t kLong24[48] = {
    0,   4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  44,  52,  60,  68,  76,
    84,  92,  100, 108, 116, 124, 136, 148, 160, 172, 188, 204, 220, 240, 260, 284,
    308, 336, 364, 396, 432, 468, 508, 552, 600, 652, 704, 768, 832, 896, 960, 1024,
};
constexpr uint8_t kLongWidths24[47] = {
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  12, 12, 12,
    12, 16, 16, 16, 20, 20, 24, 24, 28, 28, 32, 36, 36, 40, 44, 48, 52, 52, 64, 64, 64, 64, 64,
};
constexpr uint16_t kLong16[44] = {
    0,   8,   16,  24,  32,  40,  48,  56,  64,  72,  80,  88,  100, 112,  124,
    136, 148, 160, 172, 184, 196, 212, 228, 244, 260, 280, 300, 320, 344,  368,
    396, 424, 456, 492, 532, 572, 616, 664, 716, 772, 832, 896, 960, 1024,
};
constexpr uint8_t kLongWidths16[43] = {
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  12, 12, 12, 12, 12, 12, 12, 12, 12, 16, 16,
    16, 16, 20, 20, 20, 24, 24, 28, 28, 32, 36, 40, 40, 44, 48, 52, 56, 60, 64, 64, 64,
};
constexpr uint16_t kLong8[41] = {
    0,   12,  24,  36,  48,  60,  72,  84,  96,  108, 120, 132, 144, 156, 172, 188, 204, 220, 236, 252,  268,
    288, 308, 328, 348, 372, 396, 420, 448, 476, 508, 544, 580, 620, 664, 712, 764, 820, 880, 944, 1024,
};
constexpr uint8_t kLongWidths8[40] = {
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 16, 16, 16, 16, 16, 16, 16,
    20, 20, 20, 20, 24, 24, 24, 28, 28, 32, 36, 36, 40, 44, 48, 52, 56, 60, 64, 80,
};
// The same for short windows (128 lines).
constexpr uint8_t kShort96[13] = {
    0, 4, 8, 12, 16, 20, 24, 32, 40, 48, 64, 92, 128,
};
constexpr uint8_t kShortWidths96[12] = {
    4, 4, 4, 4, 4, 4, 8, 8, 8, 16, 28, 36,
};
// Short offsets end at 128 and fit a byte, while the long ones reach 1024 and need 16 bits.
constexpr uint8_t kShort48[15] = {
    0, 4, 8, 12, 16, 20, 28, 36, 44, 56, 68, 80, 96, 112, 128,
};
constexpr uint8_t kShortWidths48[14] = {
    4, 4, 4, 4, 4, 8, 8, 8, 12, 12, 12, 16, 16, 16,
};
constexpr uint8_t kShort24[16] = {
    0, 4, 8, 12, 16, 20, 24, 28, 36, 44, 52, 64, 76, 92, 108, 128,
};
constexpr uint8_t kShortWidths24[15] = {
    4, 4, 4, 4, 4, 4, 4, 8, 8, 8, 12, 12, 16, 16, 20,
};
constexpr uint8_t kShort16[16] = {
    0, 4, 8, 12, 16, 20, 24, 28, 32, 40, 48, 60, 72, 88, 108, 128,
};
constexpr uint8_t kShortWidths16[15] = {
    4, 4, 4, 4, 4, 4, 4, 4, 8, 8, 12, 12, 16, 20, 20,
};
constexpr uint8_t kShort8[16] = {
    0, 4, 8, 12, 16, 20, 24, 28, 36, 44, 52, 60, 72, 88, 108, 128,
};
constexpr uint8_t kShortWidths8[15] = {
    4, 4, 4, 4, 4, 4, 4, 8, 8, 8, 8, 12, 16, 20, 20,
};

// Layout of one sample rate. The offset arrays have one entry more than the band count, so the
// entry at the count is the end of the last band; the width arrays have exactly the count.
struct BandTables
{
    const uint16_t* longOffsets;
    const uint8_t* longWidths;
    int longBands;
    const uint8_t* shortOffsets;
    const uint8_t* shortWidths;
    int shortBands;
};

// One row per sample rate index. Neighbouring rates share tables: 48000 and 44100 have identical
// rows, and 32000 has its own long bands but the same 14 short ones.
constexpr BandTables kBands[12] = {
    {kLong96, kLongWidths96, 41, kShort96, kShortWidths96, 12},
    {kLong96, kLongWidths96, 41, kShort96, kShortWidths96, 12},
    {kLong64, kLongWidths64, 47, kShort96, kShortWidths96, 12},
    {kLong48, kLongWidths48, 49, kShort48, kShortWidths48, 14},
    {kLong48, kLongWidths48, 49, kShort48, kShortWidths48, 14},
    {kLong32, kLongWidths32, 51, kShort48, kShortWidths48, 14},
    {kLong24, kLongWidths24, 47, kShort24, kShortWidths24, 15},
    {kLong24, kLongWidths24, 47, kShort24, kShortWidths24, 15},
    {kLong16, kLongWidths16, 43, kShort16, kShortWidths16, 15},
    {kLong16, kLongWidths16, 43, kShort16, kShortWidths16, 15},
    {kLong16, kLongWidths16, 43, kShort16, kShortWidths16, 15},
    {kLong8, kLongWidths8, 40, kShort8, kShortWidths8, 15},
};

// Main-profile prediction reaches this many long bands.
constexpr int kPredictedBands[12] = {33, 33, 38, 40, 40, 40, 41, 41, 37, 37, 37, 34};
// TNS_MAX_BANDS for 1024-sample frames: Main and LC, then SSR; long, then short windows.
constexpr int kTnsLong[12] = {31, 31, 34, 40, 42, 51, 46, 46, 42, 42, 42, 39};
// For short windows the limit can lie above the band count of the other tables' rows only if both
// change; here 9 of 12 bands are covered at 96 kHz and 14 of 15 at 8 kHz.
constexpr int kTnsShort[12] = {9, 9, 10, 14, 14, 14, 14, 14, 14, 14, 14, 14};
// The SSR limits are lower than those above at each rate, for long and short windows alike.
constexpr int kTnsLongSsr[12] = {28, 28, 27, 26, 26, 26, 29, 29, 23, 23, 23, 19};
constexpr int kTnsShortSsr[12] = {7, 7, 7, 6, 6, 6, 7, 7, 8, 8, 8, 7};

}  // namespace

// The position in this list is the index that the other tables here use, from the highest rate to
// the lowest; 44100 is index 4.
const int32_t kAacSampleRates[12] = {96000, 88200, 64000, 48000, 44100, 32000,
                                     24000, 22050, 16000, 12000, 11025, 8000};

// Fills the band, prediction and TNS fields for one rate and object type. frameLength has to be
// set beforehand, since the window lengths are derived from it.
void AacInstallBandTables(AacStreamInfo* info, int index, int objectType)
{
    // An index out of range changes nothing. If no tables were installed before, the offset
    // pointers stay as they were, and AacDequantise clears the spectrum when it finds them null.
    if (index < 0 || index >= 12)
        return;
    const BandTables& bands = kBands[index];
    info->windowLength = info->frameLength;
    // Eight short windows share a frame: 1024 gives 128, the end of the short offset tables.
    info->shortWindowLength = info->frameLength / 8;
    info->predictedBands = kPredictedBands[index];
    info->predictedLines = bands.longOffsets[kPredictedBands[index]];
    // Object type 3 takes the SSR limits; each other type takes the Main and LC ones.
    const bool ssr = objectType == 3;
    info->tnsMaxBandsShort = ssr ? kTnsShortSsr[index] : kTnsShort[index];
    info->tnsMaxBandsLong = ssr ? kTnsLongSsr[index] : kTnsLong[index];
    // Object type 1 allows filters up to order 20, the rest up to 12.
    info->tnsMaxOrder = objectType == 1 ? 20 : 12;
    info->numShortBands = bands.shortBands;
    info->numLongBands = bands.longBands;
    // These point into constant tables that live as long as the program, so copies of the info may
    // share them and nobody frees them.
    info->shortBandWidths = bands.shortWidths;
    info->shortBandOffsets = bands.shortOffsets;
    info->longBandWidths = bands.longWidths;
    info->longBandOffsets = bands.longOffsets;
    AacInstallFilterBankTables(info->windows);
}
