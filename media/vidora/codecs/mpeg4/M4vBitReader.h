// The bit reader of the MPEG-4 part 2 / H.263 video decoder: a two-word window over one access
// unit, read most significant bit first, with the byte-alignment and stuffing rules of both
// syntaxes, absolute repositioning, start-code location and the marker searches the picture
// decoders resynchronise with. It never reads a byte at or past the data end: bits past the end
// read as 0 and the callers test for the end with M4vBitsAtEnd.
#pragma once

#include <cstdint>

struct M4vBitReader
{
    uint32_t word = 0;  // the next stream bits, left-aligned; bits beyond the valid ones are 0
    uint32_t next = 0;  // the bits that follow the current word, left-aligned
    const uint8_t* data = nullptr;
    int32_t readPoint = 0;    // byte index of the next bytes to load
    int32_t valid = 0;        // valid bits of the current word (negative after reading past the end)
    int32_t nextValid = 0;    // valid bits of the next word
    int32_t bitCount = 0;     // bits consumed since the start of the data (keeps counting past the end)
    int32_t dataEnd = 0;      // length of the data in bytes; a marker search may lower it once
    int32_t endSearched = 0;  // 1 once a marker search has lowered the data end
};

void M4vBitsInit(M4vBitReader* r, const uint8_t* data, int32_t length);
void M4vBitsReset(M4vBitReader* r);
int M4vBitsFill(M4vBitReader* r);
int M4vBitsAtEnd(const M4vBitReader* r);
int M4vBitsShowAfterStuffing(M4vBitReader* r, int n, uint32_t* value);
int M4vBitsShowAligned(M4vBitReader* r, int n, uint32_t* value);
int M4vBitsSkipStuffing(M4vBitReader* r);
void M4vBitsAlign(M4vBitReader* r);
int M4vBitsCheckStuffing(M4vBitReader* r);
int M4vBitsCheckZeroStuffing(M4vBitReader* r);
int M4vBitsSeek(M4vBitReader* r, int32_t bitPosition);
int M4vBitsNextStartCode(M4vBitReader* r);
int M4vBitsNextShortStartCode(M4vBitReader* r);
int M4vFindResyncMarker(M4vBitReader* r, int markerLength);
int M4vFindSliceStartCode(M4vBitReader* r);
int M4vFindGobStartCode(M4vBitReader* r);
int M4vFindMotionMarker(M4vBitReader* r);
int M4vFindDCMarker(M4vBitReader* r);

// The reads of the hot path, inline: the next n bits (1 to 32) shown or consumed; the window is
// refilled only when it holds fewer than n bits.
inline int M4vBitsShow(M4vBitReader* r, int n, uint32_t* value)
{
    if (r->valid < n)
        M4vBitsFill(r);
    *value = n >= 32 ? r->word : r->word >> (32 - n);
    return 0;
}

inline int M4vBitsShow32(M4vBitReader* r, uint32_t* value)
{
    return M4vBitsShow(r, 32, value);
}

inline int M4vBitsShow15(M4vBitReader* r, uint32_t* value)
{
    return M4vBitsShow(r, 15, value);
}

inline int M4vBitsShow13(M4vBitReader* r, uint32_t* value)
{
    return M4vBitsShow(r, 13, value);
}

inline uint32_t M4vBitsRead(M4vBitReader* r, int n)
{
    if (n <= 0)
        return 0;
    uint32_t value = 0;
    M4vBitsShow(r, n, &value);
    r->word = n >= 32 ? 0 : r->word << n;
    r->valid -= n;
    r->bitCount += n;
    return value;
}

// Consumes n (1 to 31) bits just shown: the window already holds them, or all there are.
inline void M4vBitsSkipShown(M4vBitReader* r, int n)
{
    r->word <<= n;
    r->valid -= n;
    r->bitCount += n;
}

inline uint32_t M4vBitsRead1(M4vBitReader* r)
{
    return M4vBitsRead(r, 1);
}

inline uint32_t M4vBitsRead32(M4vBitReader* r)
{
    return M4vBitsRead(r, 32);
}

// The next n bits (1 to 32), not consumed.
inline uint32_t M4vBitsPeek(M4vBitReader* r, int n)
{
    uint32_t value = 0;
    M4vBitsShow(r, n, &value);
    return value;
}
