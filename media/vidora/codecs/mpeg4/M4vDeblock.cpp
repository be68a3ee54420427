#include "media/vidora/codecs/mpeg4/M4vDeblock.h"

const uint8_t kM4vChromaQuantiser[32] = {0,  1,  2,  3,  4,  5,  6,  6,  7,  8,  9,  9,  10, 10, 11, 11,
                                         12, 12, 12, 13, 13, 13, 14, 14, 14, 14, 14, 15, 15, 15, 15, 15};

namespace {

// STRENGTH of quantiser 1 to 31 (H.263 table J.2).
const uint8_t kStrength[32] = {0, 1, 1, 2, 2, 3, 3, 4,  4,  4,  5,  5,  6,  6,  7,  7,
                               7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12};

int32_t ClipSample(int32_t v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

constexpr uint8_t kNotCoded = 16;

}  // namespace

void M4vDeblockEdge(uint8_t* a, uint8_t* b, uint8_t* c, uint8_t* d, int32_t s)
{
    const int32_t delta = (*a - 4 * *b + 4 * *c - *d) / 8;
    const int32_t magnitude = delta < 0 ? -delta : delta;
    int32_t d1 = delta;
    if (magnitude > 2 * s)
        d1 = 0;
    else if (magnitude > s)
        d1 = (delta < 0 ? -1 : 1) * (2 * s - magnitude);
    const int32_t limit = (d1 < 0 ? -d1 : d1) / 2;
    int32_t d2 = (*a - *d) / 4;
    d2 = d2 < -limit ? -limit : d2 > limit ? limit : d2;
    *b = uint8_t(ClipSample(*b + d1));
    *c = uint8_t(ClipSample(*c - d1));
    *a = uint8_t(*a - d2);
    *d = uint8_t(*d + d2);
}

void M4vH263Deblock(uint8_t* plane, int32_t width, int32_t height, const int16_t* quantMap,
                    const uint8_t* modeMap, int32_t chroma, int32_t modifiedQuant)
{
    const int32_t size = chroma ? 8 : 16;
    const int32_t columns = width / size, rows = height / size;
    auto strength = [&](int32_t mb) {
        int32_t q = quantMap[mb] & 31;
        if (chroma && modifiedQuant)
            q = kM4vChromaQuantiser[q];
        return int32_t(kStrength[q]);
    };
    // The strength of the edge between macroblocks `first` (above or left) and `second`; 0 when
    // both are not coded.
    auto between = [&](int32_t first, int32_t second) {
        if (modeMap[second] != kNotCoded)
            return strength(second);
        return modeMap[first] != kNotCoded ? strength(first) : 0;
    };
    auto horizontal = [&](int32_t y, int32_t x0, int32_t s) {
        for (int32_t x = x0; x < x0 + size; ++x) {
            uint8_t* p = plane + y * width + x;
            M4vDeblockEdge(p - 2 * width, p - width, p, p + width, s);
        }
    };
    auto vertical = [&](int32_t x, int32_t y0, int32_t s) {
        for (int32_t y = y0; y < y0 + size; ++y) {
            uint8_t* p = plane + y * width + x;
            M4vDeblockEdge(p - 2, p - 1, p, p + 1, s);
        }
    };
    if (!chroma) {
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = 0; c < columns; ++c) {
                if (modeMap[r * columns + c] != kNotCoded)
                    horizontal(16 * r + 8, 16 * c, strength(r * columns + c));
            }
        }
    }
    for (int32_t r = 1; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            if (const int32_t s = between((r - 1) * columns + c, r * columns + c))
                horizontal(size * r, size * c, s);
        }
    }
    if (!chroma) {
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = 0; c < columns; ++c) {
                if (modeMap[r * columns + c] != kNotCoded)
                    vertical(16 * c + 8, 16 * r, strength(r * columns + c));
            }
        }
    }
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 1; c < columns; ++c) {
            if (const int32_t s = between(r * columns + c - 1, r * columns + c))
                vertical(size * c, size * r, s);
        }
    }
}
