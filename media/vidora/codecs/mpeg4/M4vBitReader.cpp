/*
 * Moves a two-word bit window over one access unit and finds the codes decoding can resume at.
 * M4vBitsFill loads the window and the inline reads drain it, while bitCount keeps the absolute
 * position from which the aligned peeks and the prefix scans start without touching the window.
 * M4vBitsSeek rebuilds the window elsewhere. The marker searches lower the data end once, then
 * repeat end test, peek and advance; they return 0 with the marker still unread, or 3 at the end.
 */
#include "media/vidora/codecs/mpeg4/M4vBitReader.h"

namespace {

// The bits still to come: the window plus the bytes not loaded yet.
int32_t Remaining(const M4vBitReader* r)
{
    // NarrowOnce can lower dataEnd below readPoint when the window was loaded ahead, so a negative
    // difference counts as no bytes.
    const int32_t bytes = r->dataEnd > r->readPoint ? r->dataEnd - r->readPoint : 0;
    return (r->valid > 0 ? r->valid : 0) + r->nextValid + bytes * 8;
}

// Consumes n bits (any count), at most as many as remain before the data end.
void ConsumeBounded(M4vBitReader* r, int32_t n)
{
    const int32_t left = Remaining(r);
    if (n > left)
        n = left;
    while (n > 0) {
        const int step = n > 24 ? 24 : static_cast<int>(n);
        M4vBitsRead(r, step);
        n -= step;
    }
    if (r->valid < 0)
        r->valid = 0;
}

// Consumes n bits (any count), reading zero bits past the end.
void Consume(M4vBitReader* r, int32_t n)
{
    while (n > 0) {
        const int step = n > 24 ? 24 : static_cast<int>(n);
        M4vBitsRead(r, step);
        n -= step;
    }
}

// n bits (1 to 32) at an absolute bit position; bytes at or past the data end read as 0.
uint32_t PeekAt(const M4vBitReader* r, int32_t position, int n)
{
    uint64_t bits = 0;
    const int32_t first = position / 8;
    // Five bytes cover the worst case of 7 leading bits plus 32 wanted ones. For position 13 and n
    // = 8, loading starts at byte 1, the left shift by 29 drops everything before bit 13 and the
    // right shift by 56 leaves the 8 bits.
    for (int i = 0; i < 5; ++i) {
        const int32_t at = first + i;
        bits = (bits << 8) | (at >= 0 && at < r->dataEnd ? r->data[at] : 0u);
    }
    return static_cast<uint32_t>((bits << (24 + position % 8)) >> (64 - n));
}

bool ShortStartByte(uint8_t b)
{
    return (b & 0xFC) == 0x80;
}

// Byte index of the first 00 00 01 (or 00 00 80..83) at or after `from`, or -1.
int32_t FindPrefix(const M4vBitReader* r, int32_t from, bool shortCode)
{
    if (from < 0)
        from = 0;
    for (int32_t i = from; i + 2 < r->dataEnd; ++i) {
        if (r->data[i] != 0 || r->data[i + 1] != 0)
            continue;
        const uint8_t third = r->data[i + 2];
        if (shortCode ? ShortStartByte(third) : third == 1)
            return i;
    }
    return -1;
}

// Lowers the data end once per data to the next start code, so that no search runs into the next
// picture.
void NarrowOnce(M4vBitReader* r, bool shortCode)
{
    if (r->endSearched)
        return;
    // Set before the scan, so a scan that finds nothing is not repeated either.
    r->endSearched = 1;
    const int32_t at = FindPrefix(r, r->bitCount / 8, shortCode);
    if (at >= 0)
        r->dataEnd = at;
}

int MoveToPrefix(M4vBitReader* r, bool shortCode)
{
    const int32_t at = FindPrefix(r, (r->bitCount + 7) / 8, shortCode);
    if (at < 0) {
        M4vBitsSeek(r, r->dataEnd * 8);
        return 3;
    }
    M4vBitsSeek(r, at * 8);
    return 0;
}

const uint8_t kT1[16] = {0, 4, 3, 4, 2, 4, 3, 4, 1, 4, 3, 4, 2, 4, 3, 4};
const uint8_t kT2[16] = {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 4, 0};

// The advance of the motion and DC marker searches for a window w of `width` bits whose last bit
// is 0.
int ZeroEndAdvance(uint32_t w, int width)
{
    // The advance moves the lowest 1 bit up to bit 12, where both markers have their last 1 before
    // eleven zeros. For w = 2 that is bit 1: k1 is 1 and the advance 7 + 4 = 11. When bits 1 to 11
    // are all 0, no marker can begin in the window, so its whole width is skipped.
    const uint32_t k1 = (w >> 1) & 15;
    if (k1 != 0)
        return 7 + kT1[k1];
    const uint32_t k2 = (w >> 5) & 15;
    if (k2 != 0)
        return 3 + kT1[k2];
    const uint32_t k3 = (w >> 9) & 15;
    return kT1[k3] >= 2 ? kT1[k3] - 1 : width;
}

}  // namespace

void M4vBitsInit(M4vBitReader* r, const uint8_t* data, int32_t length)
{
    *r = M4vBitReader{};
    r->data = data;
    r->dataEnd = length > 0 ? length : 0;
}

void M4vBitsReset(M4vBitReader* r)
{
    r->word = r->next = 0;
    r->valid = r->nextValid = r->bitCount = 0;
    r->readPoint = r->dataEnd = 0;
}

int M4vBitsFill(M4vBitReader* r)
{
    int32_t v = r->valid > 0 ? r->valid : 0;
    // The next word must drain first, because the load below overwrites it. With 20 valid bits and
    // 32 loaded, 12 complete the word and 20 become the next word. The tests for 32 avoid an
    // undefined full-width shift.
    if (v < 32 && r->nextValid > 0) {
        const int32_t take = r->nextValid < 32 - v ? r->nextValid : 32 - v;
        r->word |= r->next >> v;
        r->next = take >= 32 ? 0 : r->next << take;
        r->nextValid -= take;
        v += take;
        r->valid = v;
    }
    if (v >= 32)
        return 0;
    const int32_t bytes = r->dataEnd - r->readPoint;
    if (bytes <= 0)
        return 0;
    uint32_t loaded = 0;
    int32_t bits = 0;
    if (bytes >= 4) {
        const uint8_t* p = r->data + r->readPoint;
        loaded = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        r->readPoint += 4;
        bits = 32;
    } else {
        for (int32_t i = 0; i < bytes; ++i)
            loaded |= uint32_t(r->data[r->readPoint + i]) << (24 - 8 * i);
        r->readPoint = r->dataEnd;
        bits = bytes * 8;
    }
    const int32_t take = bits < 32 - v ? bits : 32 - v;
    r->word |= loaded >> v;
    r->next = take >= 32 ? 0 : loaded << take;
    r->nextValid = bits - take;
    r->valid = v + take;
    return 0;
}

int M4vBitsAtEnd(const M4vBitReader* r)
{
    return r->readPoint >= r->dataEnd && r->valid <= 0 && r->nextValid <= 0 ? 3 : 0;
}

// An aligned reader looks a whole byte ahead, as stuffing takes 1 to 8 bits: bitCount 16 and 19
// both peek at 24, while M4vBitsShowAligned peeks at 16 for 16.
int M4vBitsShowAfterStuffing(M4vBitReader* r, int n, uint32_t* value)
{
    *value = PeekAt(r, r->bitCount + 8 - (r->bitCount & 7), n);
    return 0;
}

int M4vBitsShowAligned(M4vBitReader* r, int n, uint32_t* value)
{
    *value = PeekAt(r, r->bitCount + ((-r->bitCount) & 7), n);
    return 0;
}

int M4vBitsSkipStuffing(M4vBitReader* r)
{
    ConsumeBounded(r, 8 - (r->bitCount & 7));
    return 0;
}

void M4vBitsAlign(M4vBitReader* r)
{
    ConsumeBounded(r, (-r->bitCount) & 7);
}

int M4vBitsCheckStuffing(M4vBitReader* r)
{
    // Stuffing is a 0 and then 1 bits up to the byte boundary: at bitCount 19, k is 5 and the
    // expected value 01111, or 15.
    const int k = 8 - (r->bitCount & 7);
    uint32_t v = 0;
    M4vBitsShow(r, k, &v);
    return v == (1u << (k - 1)) - 1 ? 1 : 0;
}

int M4vBitsCheckZeroStuffing(M4vBitReader* r)
{
    const int k = (-r->bitCount) & 7;
    // An aligned reader has nothing to test, and showing 0 bits would shift by 32.
    if (k == 0)
        return 1;
    uint32_t v = 0;
    M4vBitsShow(r, k, &v);
    return v == 0 ? 1 : 0;
}

int M4vBitsSeek(M4vBitReader* r, int32_t p)
{
    if (p < 0)
        p = 0;
    int32_t b = p / 8;
    if (b > r->dataEnd)
        b = r->dataEnd;
    // Loading restarts at a multiple of four bytes and the rest is read off, which brings bitCount
    // to the target. For p = 77, loading starts at byte 8 with bitCount 64, and 13 bits are
    // consumed.
    r->readPoint = b & ~3;
    r->bitCount = r->readPoint * 8;
    r->word = r->next = 0;
    r->valid = r->nextValid = 0;
    M4vBitsFill(r);
    Consume(r, (b & 3) * 8 + (p & 7));
    return 0;
}

int M4vBitsNextStartCode(M4vBitReader* r)
{
    return MoveToPrefix(r, false);
}

int M4vBitsNextShortStartCode(M4vBitReader* r)
{
    return MoveToPrefix(r, true);
}

int M4vFindResyncMarker(M4vBitReader* r, int markerLength)
{
    NarrowOnce(r, false);
    for (;;) {
        if (M4vBitsAtEnd(r))
            return 3;
        uint32_t v = 0;
        M4vBitsShowAfterStuffing(r, markerLength, &v);
        if (v == 1)
            return 0;
        M4vBitsRead(r, 8);
    }
}

int M4vFindSliceStartCode(M4vBitReader* r)
{
    NarrowOnce(r, true);
    for (;;) {
        if (M4vBitsAtEnd(r))
            return 3;
        uint32_t v = 0;
        M4vBitsShowAligned(r, 17, &v);
        if (v == 1)
            return 0;
        M4vBitsRead(r, 8);
    }
}

int M4vFindGobStartCode(M4vBitReader* r)
{
    NarrowOnce(r, true);
    M4vBitsAlign(r);
    for (;;) {
        if (M4vBitsAtEnd(r))
            return 3;
        uint32_t w = 0;
        M4vBitsShow(r, 24, &w);
        const uint32_t b1 = w >> 16, b2 = (w >> 8) & 0xFF, b3 = w & 0xFF;
        if (b2 == 0 && b3 != 0) {
            // Finds the highest 1 of b3. For b3 = 0x10, k is 5; if the low 5 bits of b1 are 0,
            // then 5 + 8 + 3 = 16 zeros precede that 1, and skipping 3 bits puts the reader on the
            // first zero.
            int k = 8;
            while (!(b3 & (1u << (k - 1))))
                --k;
            if ((b1 & ((1u << k) - 1)) == 0) {
                M4vBitsRead(r, 8 - k);
                return 0;
            }
            M4vBitsRead(r, 16);
        } else {
            M4vBitsRead(r, 8);
        }
    }
}

int M4vFindMotionMarker(M4vBitReader* r)
{
    NarrowOnce(r, false);
    for (;;) {
        if (M4vBitsAtEnd(r))
            return 3;
        uint32_t w = 0;
        M4vBitsShow(r, 17, &w);
        if (w == 0)
            return 1;
        if (w == 0x1F001)
            return 0;
        // After a last bit of 1, the bits behind the highest 0 among bits 4 to 1 move to the top
        // of the window: an ending of 01111 advances by 12 + 1 = 13.
        M4vBitsRead(r, (w & 1) ? 12 + kT2[(w >> 1) & 15] : ZeroEndAdvance(w, 17));
    }
}

int M4vFindDCMarker(M4vBitReader* r)
{
    NarrowOnce(r, false);
    for (;;) {
        if (M4vBitsAtEnd(r))
            return 3;
        uint32_t w = 0;
        M4vBitsShow(r, 19, &w);
        if (w & 1) {
            if (w == 0x6B001)
                return 0;
            M4vBitsRead(r, 12);
        } else {
            M4vBitsRead(r, ZeroEndAdvance(w, 19));
        }
    }
}
