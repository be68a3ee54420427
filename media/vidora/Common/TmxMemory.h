// The play engine's allocator and growable work buffer. Every block handed between engine layers
// comes from these functions and goes back through TmxFree or TmxFreeSafe, never the runtime's
// free. Blocks are 16-byte aligned: the byte in front of a block holds its distance d (1..16) from
// the start of the runtime's block.
#pragma once

#include <cstddef>
#include <cstdint>

// Requests above this many bytes (2^31 - 17) are refused with null by every allocation function.
constexpr size_t kTmxMaxAlloc = 0x7FFFFFEF;
// Zeroed bytes that every buffer handed to a bit reader carries behind its last data byte: the
// reader loads whole aligned words, so it may touch up to a word past the end.
constexpr size_t kTmxReadPadding = 8;

// A new block of n bytes (contents undefined), or null.
void* TmxMalloc(size_t n);
// A new block of n zeroed bytes, or null. The codecs take every object and buffer from it.
void* TmxMallocz(size_t n);
// The same function under the name the engine's folders use.
inline constexpr auto& TmxMallocZero = TmxMallocz;
// A new block of n bytes followed by kTmxReadPadding zeroed bytes, for data that bit readers read.
void* TmxMallocPadded(size_t n);
// Resizes p (null: as TmxMalloc) keeping its offset byte and the contents up to the smaller size;
// the result is aligned only as far as the runtime keeps alignment. Null (p stays valid) on failure.
void* TmxResize(void* p, size_t n);
// Resizes p (null: allocates) and aligns afresh; the contents are unspecified. Null on failure.
void* TmxRealloc(void* p, size_t n);
// Releases the block *block points to, if any, and clears *block. `block` must not be null.
void TmxFree(void** block);
// As TmxFree; a null `block` is ignored.
void TmxFreeSafe(void** block);

template <typename T>
void TmxFree(T** block)
{
    void* p = *block;
    TmxFree(&p);
    *block = nullptr;
}
template <typename T>
void TmxFreeSafe(T** block)
{
    if (block)
        TmxFree(block);
}

// Appends n bytes to the unread bytes [*read, *write) of a buffer of `capacity` bytes. When they
// do not fit behind *write and `mayCompact` allows, the unread bytes first move to the start of the
// buffer and the rest is zeroed. False when they still do not fit.
bool TmxAppendCompacting(uint8_t* buffer, int32_t capacity, uint8_t** read, uint8_t** write,
                         const uint8_t* data, int32_t n, bool mayCompact);

// A caller-owned growable buffer.
struct TmxWorkBuffer
{
    uint8_t* data;      // an aligned block or null
    uint32_t capacity;  // bytes usable
    uint32_t fill;      // bytes used so far
    uint8_t* cursor;    // write pointer into data
    int32_t count;      // number of elements the buffer was last sized for
};

// Makes room for count x multiplier elements of elemSize bytes. Sets `count` first in every case;
// -1 when the size does not fit 32 bits (a negative count x multiplier never fits) or memory runs
// out (then capacity is 0). When capacity suffices: 0 and nothing else changes. Otherwise the
// contents are dropped, twice the size is allocated, fill = 0, cursor = data, capacity = the size.
int TmxBufferReserve(TmxWorkBuffer* buffer, uint32_t elemSize, int32_t count, int32_t multiplier);
// Releases the buffer's block and zeroes all fields.
void TmxBufferFree(TmxWorkBuffer* buffer);
