/*
 * Finds the picture size in the headers at the start of an MPEG-4 or H.263 stream.
 * M4vGetConfigInfo looks at the first bits to choose between a sequence header, a VOL header and a
 * short header, and the chosen parser walks the fields before the size, refusing values it does
 * not accept. The parsers share one bit position: showing leaves it alone and pads with zeros,
 * while reading and skipping move it or fail without moving. The display size is read from the
 * stream and the coded size derived from it with M4vRound16.
 */
#include "media/vidora/codecs/mpeg4/M4vConfig.h"

namespace {

// Internal result for missing bits; M4vGetConfigInfo turns it into its own error values.
constexpr int kNoData = -2;

uint64_t ConfigTotalBits(const M4vConfigBits* b)
{
    // Widened first, since the bit count of a large buffer does not fit 32 bits.
    return uint64_t(b->length) * 8;
}

uint64_t ConfigBitsLeft(const M4vConfigBits* b)
{
    const uint64_t total = ConfigTotalBits(b);
    return b->bitPosition < total ? total - b->bitPosition : 0;
}

// Reads n bits into *v; false (and *v = 0) when they are not there.
bool ConfigGet(M4vConfigBits* b, int n, uint32_t* v)
{
    return M4vConfigRead(b, n, v) == 0;
}

bool ConfigMarker(M4vConfigBits* b)
{
    uint32_t m = 0;
    return ConfigGet(b, 1, &m) && m == 1;
}

bool ConfigSkipUserDataIfAny(M4vConfigBits* b)
{
    uint32_t code = 0;
    M4vConfigShow(b, 32, &code);
    return code != 0x000001B2 || M4vConfigSkipUserData(b) == 0;
}

// Moves to start codes until the first 28 bits of a VOL start code are read.
int32_t ConfigSearchVol(M4vConfigBits* b)
{
    for (;;) {
        if (M4vConfigNextStartCode(b) != 0)
            return -1;
        uint32_t v = 0;
        // The low four bits of the code are left unread, so codes 00 00 01 20 to 2F all match and
        // ConfigReadVol begins by skipping them. After a mismatch the next search starts behind
        // this code, so the loop moves on.
        if (!ConfigGet(b, 28, &v))
            return -1;
        if (v == 0x12)
            return 0;
    }
}

// The VOL header after the first 28 bits of its start code.
int32_t ConfigReadVol(M4vConfigBits* b, int32_t* cw, int32_t* ch, int32_t* dw, int32_t* dh)
{
    uint32_t v = 0;
    if (M4vConfigSkip(b, 4) || M4vConfigSkip(b, 1) || !ConfigGet(b, 8, &v) || v != 1)
        return -1;
    if (!ConfigGet(b, 1, &v))
        return -1;
    if (v && M4vConfigSkip(b, 7))
        return -1;
    if (!ConfigGet(b, 4, &v) || (v == 15 && M4vConfigSkip(b, 16)))
        return -1;
    if (!ConfigGet(b, 1, &v))
        return -1;
    if (v) {
        uint32_t chroma = 0, lowDelay = 0, vbv = 0;
        if (!ConfigGet(b, 2, &chroma) || chroma != 1 || !ConfigGet(b, 1, &lowDelay) || lowDelay != 1 ||
            !ConfigGet(b, 1, &vbv))
            return -1;
        if (vbv) {
            uint32_t sizes = 0;
            // The 19 bits read together hold 15 bits, a marker at bit 3 and 3 more bits, which is
            // why bit 3 is tested.
            if (M4vConfigSkip(b, 15) || !ConfigMarker(b) || M4vConfigSkip(b, 15) || !ConfigMarker(b) ||
                !ConfigGet(b, 19, &sizes) || !(sizes & 8) || M4vConfigSkip(b, 11) || !ConfigMarker(b) ||
                M4vConfigSkip(b, 15) || !ConfigMarker(b))
                return -1;
        }
    }
    uint32_t resolution = 0, fixedRate = 0, width = 0, height = 0;
    if (!ConfigGet(b, 2, &v) || v != 0 || !ConfigMarker(b) || !ConfigGet(b, 16, &resolution) ||
        !ConfigMarker(b) || !ConfigGet(b, 1, &fixedRate))
        return -1;
    // A resolution of 0 is no valid stream; one bit is skipped for it.
    if (fixedRate && M4vConfigSkip(b, M4vBitCount(resolution > 0 ? resolution - 1 : 0)))
        return -1;
    // The width is stored before the height is read, so the outputs count only when the result is
    // 0.
    if (!ConfigMarker(b) || !ConfigGet(b, 13, &width))
        return -1;
    *dw = int32_t(width);
    if (!ConfigMarker(b) || !ConfigGet(b, 13, &height))
        return -1;
    *dh = int32_t(height);
    *cw = M4vRound16(*dw);
    *ch = M4vRound16(*dh);
    return 0;
}

}  // namespace

int M4vBitCount(uint32_t value)
{
    // Gives at least 1, even for 0. A resolution of 30 passes 29 and gives 5 bits. The value comes
    // from a 16-bit field, which keeps the shift below 32.
    int n = 1;
    while (value >> n)
        ++n;
    return n;
}

int M4vConfigShow(M4vConfigBits* b, int n, uint32_t* value)
{
    uint64_t bits = 0;
    const uint32_t first = b->bitPosition / 8;
    for (uint32_t i = 0; i < 5; ++i) {
        const uint64_t at = uint64_t(first) + i;
        bits = (bits << 8) | (at < b->length ? b->data[at] : 0u);
    }
    *value = uint32_t((bits << (24 + b->bitPosition % 8)) >> (64 - n));
    return 0;
}

int M4vConfigRead(M4vConfigBits* b, int n, uint32_t* value)
{
    *value = 0;
    // A failed read leaves the position where it was and the value 0.
    if (uint64_t(n) > ConfigBitsLeft(b))
        return kNoData;
    M4vConfigShow(b, n, value);
    b->bitPosition += uint32_t(n);
    return 0;
}

int M4vConfigSkip(M4vConfigBits* b, int n)
{
    if (uint64_t(n) > ConfigBitsLeft(b))
        return kNoData;
    b->bitPosition += uint32_t(n);
    return 0;
}

int M4vConfigAlign(M4vConfigBits* b)
{
    // Skips 1 to 8 bits: position 45 goes to 48, but the aligned position 48 goes to 56.
    return M4vConfigSkip(b, 8 - int(b->bitPosition % 8));
}

int M4vConfigSeek(M4vConfigBits* b, int64_t position)
{
    if (position < 0)
        position = 0;
    uint64_t byte = uint64_t(position) / 8;
    if (byte > b->length)
        byte = b->length;
    b->bitPosition = uint32_t(byte * 8 + (uint64_t(position) & 7));
    return 0;
}

int M4vConfigNextStartCode(M4vConfigBits* b)
{
    for (uint64_t i = (uint64_t(b->bitPosition) + 7) / 8; i + 2 < b->length; ++i) {
        if (b->data[i] == 0 && b->data[i + 1] == 0 && b->data[i + 2] == 1) {
            M4vConfigSeek(b, int64_t(i) * 8);
            return 0;
        }
    }
    M4vConfigSeek(b, int64_t(b->length) * 8);
    return -1;
}

int M4vConfigSkipUserData(M4vConfigBits* b)
{
    if (M4vConfigSkip(b, 32))
        return kNoData;
    for (;;) {
        // Stops in front of the next start code prefix without consuming it. Data that ends before
        // a prefix counts as a failure.
        uint32_t v = 0;
        M4vConfigShow(b, 24, &v);
        if (v == 1)
            return 0;
        if (M4vConfigSkip(b, 8))
            return kNoData;
    }
}

bool M4vSourceFormatSize(uint32_t format, int32_t* width, int32_t* height)
{
    static const int32_t kSizes[6][2] = {{0, 0}, {128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};
    // Formats outside 1 to 5 have no fixed size and leave the outputs untouched.
    if (format < 1 || format > 5)
        return false;
    *width = kSizes[format][0];
    *height = kSizes[format][1];
    return true;
}

bool M4vConfigShortHeaderSize(M4vConfigBits* b, int32_t* cw, int32_t* ch, int32_t* dw, int32_t* dh)
{
    uint32_t v = 0, format = 0;
    if (M4vConfigSkip(b, 30) || !ConfigGet(b, 1, &v) || v != 1 || !ConfigGet(b, 4, &v) || v != 0 ||
        !ConfigGet(b, 3, &format))
        return false;
    int32_t w = 0, h = 0;
    // The fixed sizes are multiples of 16, so coded and display size are equal.
    if (M4vSourceFormatSize(format, &w, &h)) {
        *cw = *dw = w;
        *ch = *dh = h;
        return true;
    }
    if (format != 7)
        return false;
    uint32_t ufep = 0;
    if (!ConfigGet(b, 3, &ufep) || ufep > 1)
        return false;
    bool custom = false;
    if (ufep == 1) {
        if (!ConfigGet(b, 3, &format))
            return false;
        if (M4vSourceFormatSize(format, &w, &h)) {
            *cw = *dw = w;
            *ch = *dh = h;
            return true;
        }
        if (format != 6)
            return false;
        custom = true;
        // PCF, then UMV, SAC, AP (must be 0), AIC, DF, SS (any), RPS, ISD, AIV (must be 0), MQ, 1000.
        uint32_t opt = 0;
        // PCF is bit 14. The mask 0x3800 covers UMV, SAC and AP, 0x00E0 covers RPS, ISD and AIV,
        // and the low four bits must be 1000.
        if (!ConfigGet(b, 15, &opt) || (opt & 0x3800) || (opt & 0x00E0) || (opt & 0xF) != 8)
            return false;
    }
    uint32_t type = 0, mandatory = 0;
    // Of the seven bits only bit 4 is free, so 0x02 and 0x12 are accepted.
    if (!ConfigGet(b, 3, &type) || type > 1 || !ConfigGet(b, 7, &mandatory) || (mandatory & 0x60) ||
        ((mandatory >> 1) & 7) != 1 || (mandatory & 1))
        return false;
    // With ufep 0 the header carries no size, so there is nothing to return.
    if (!custom)
        return false;
    uint32_t aspect = 0, pwi = 0, phi = 0;
    // The width field counts from 0 and the height field from 1, both in units of 4: 43 gives 176
    // and 36 gives 144. An aspect of 15 has 16 more bits behind it.
    if (!ConfigGet(b, 4, &aspect) || aspect == 0 || (aspect == 15 && M4vConfigSkip(b, 16)) ||
        !ConfigGet(b, 9, &pwi))
        return false;
    *dw = int32_t(pwi + 1) * 4;
    *cw = M4vRound16(*dw);
    if (!ConfigMarker(b) || !ConfigGet(b, 9, &phi) || phi == 0)
        return false;
    *dh = int32_t(phi) * 4;
    *ch = M4vRound16(*dh);
    return true;
}

int32_t M4vGetConfigInfo(const uint8_t* data, int32_t length, int32_t* cw, int32_t* ch, int32_t* dw,
                         int32_t* dh)
{
    *cw = *ch = *dw = *dh = 0;
    if (!data || length <= 0)
        return -1;
    M4vConfigBits bits;
    bits.data = data;
    bits.length = uint32_t(length);
    M4vConfigBits* b = &bits;
    uint32_t v = 0;
    M4vConfigShow(b, 32, &v);
    if (v == 0x000001B0) {
        // Cannot fail: the last byte shown was nonzero, so all 32 bits are present.
        M4vConfigSkip(b, 32);
        if (M4vConfigSkip(b, 8))
            return -1;
        if (!ConfigSkipUserDataIfAny(b))
            return -1;
        if (!ConfigGet(b, 32, &v) || v != 0x000001B5 || !ConfigGet(b, 1, &v))
            return -1;
        if (v && M4vConfigSkip(b, 7))
            return -1;
        uint32_t type = 0;
        if (!ConfigGet(b, 4, &type))
            return -1;
        if (type != 1) {
            if (ConfigSearchVol(b) != 0)
                return -1;
            return ConfigReadVol(b, cw, ch, dw, dh);
        }
        if (!ConfigGet(b, 1, &v))
            return -1;
        if (v) {
            uint32_t colour = 0;
            if (M4vConfigSkip(b, 4) || !ConfigGet(b, 1, &colour) || (colour && M4vConfigSkip(b, 24)))
                return -1;
        }
        if (M4vConfigAlign(b) || !ConfigSkipUserDataIfAny(b))
            return -1;
    }
    M4vConfigShow(b, 27, &v);
    // The 27 bits match codes 00 00 01 00 to 1F, whose low five bits vary. A sequence header
    // parsed above also continues here.
    if (v == 8) {
        M4vConfigSkip(b, 32);
        if (ConfigGet(b, 28, &v) && v == 0x12)
            return ConfigReadVol(b, cw, ch, dw, dh);
        // Nothing follows the code, which gets its own result, -4.
        if (b->bitPosition >= ConfigTotalBits(b))
            return -4;
        if (ConfigSearchVol(b) != 0)
            return -1;
        return ConfigReadVol(b, cw, ch, dw, dh);
    }
    M4vConfigShow(b, 22, &v);
    if (v == 0x20) {
        // The result is 0 even when the header gives no size; the height outputs are then still 0,
        // which callers can test.
        M4vConfigShortHeaderSize(b, cw, ch, dw, dh);
        return 0;
    }
    if (ConfigSearchVol(b) != 0)
        return -1;
    return ConfigReadVol(b, cw, ch, dw, dh);
}

int32_t Mpeg4H263PictureSize(const uint8_t* data, int32_t length, int32_t* codedWidth, int32_t* codedHeight,
                             int32_t* width, int32_t* height)
{
    return M4vGetConfigInfo(data, length, codedWidth, codedHeight, width, height);
}
