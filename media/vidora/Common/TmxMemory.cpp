/*
 * Wraps the runtime's allocator so that a block can be traced back to its start through the one
 * byte in front of it. Freeing and resizing read that byte, so they accept only pointers these
 * functions returned, and nothing may write to it. The work buffer and the compacting append build
 * on this.
 */
#include "media/vidora/Common/TmxMemory.h"

#include <cstdlib>
#include <cstring>

namespace {

uint8_t* AlignInto(uint8_t* system)
{
    // The distance is never 0, so the byte in front always lies inside the runtime's block. An
    // address ending in 8 gives d = 8, and an already aligned one gives 16, hence the 16 extra
    // bytes requested.
    const unsigned d = 16u - static_cast<unsigned>(reinterpret_cast<uintptr_t>(system) % 16u);
    uint8_t* block = system + d;
    block[-1] = static_cast<uint8_t>(d);
    return block;
}

uint8_t* SystemBlockOf(void* block)
{
    uint8_t* p = static_cast<uint8_t*>(block);
    return p - p[-1];
}

}  // namespace

void* TmxMalloc(size_t n)
{
    if (n > kTmxMaxAlloc)
        return nullptr;
    auto* system = static_cast<uint8_t*>(std::malloc(n + 16));
    return system ? AlignInto(system) : nullptr;
}

void* TmxMallocz(size_t n)
{
    void* block = TmxMalloc(n);
    if (block)
        std::memset(block, 0, n);
    return block;
}

void* TmxMallocPadded(size_t n)
{
    if (n > kTmxMaxAlloc - kTmxReadPadding)
        return nullptr;
    auto* block = static_cast<uint8_t*>(TmxMalloc(n + kTmxReadPadding));
    if (block)
        std::memset(block + n, 0, kTmxReadPadding);
    return block;
}

void* TmxResize(void* p, size_t n)
{
    if (!p)
        return TmxMalloc(n);
    if (n > kTmxMaxAlloc)
        return nullptr;
    // Read before realloc, which may free the old block. Adding the same distance afterwards keeps
    // the contents in place for the caller.
    const unsigned d = static_cast<uint8_t*>(p)[-1];
    auto* system = static_cast<uint8_t*>(std::realloc(SystemBlockOf(p), n + d));
    return system ? system + d : nullptr;
}

void* TmxRealloc(void* p, size_t n)
{
    if (n > kTmxMaxAlloc)
        return nullptr;
    // The new block may get another distance than the old one, which would shift the old bytes
    // against the returned pointer; callers must not rely on them.
    auto* system = static_cast<uint8_t*>(std::realloc(p ? SystemBlockOf(p) : nullptr, n + 16));
    return system ? AlignInto(system) : nullptr;
}

void TmxFree(void** block)
{
    if (*block) {
        std::free(SystemBlockOf(*block));
        *block = nullptr;
    }
}

void TmxFreeSafe(void** block)
{
    if (block)
        TmxFree(block);
}

int TmxBufferReserve(TmxWorkBuffer* buffer, uint32_t elemSize, int32_t count, int32_t multiplier)
{
    const int64_t elements = static_cast<int64_t>(count) * multiplier;
    buffer->count = static_cast<int32_t>(elements);
    if (elements < 0)
        return -1;
    const uint64_t needed = static_cast<uint64_t>(elements) * elemSize;
    if (needed > 0xFFFFFFFFu)
        return -1;
    // A request for 0 bytes succeeds here even when data is still null.
    if (buffer->capacity >= needed)
        return 0;
    void* grown = TmxRealloc(buffer->data, needed * 2);
    if (!grown) {
        // The old block stays with the caller, as TmxRealloc leaves it valid on failure.
        buffer->capacity = 0;
        buffer->fill = 0;
        buffer->cursor = buffer->data;
        return -1;
    }
    buffer->data = static_cast<uint8_t*>(grown);
    buffer->fill = 0;
    buffer->cursor = buffer->data;
    // For 100 x 2 elements of 4 bytes, 1600 bytes are allocated but capacity is 800, so a later
    // request for more than 800 allocates again.
    buffer->capacity = static_cast<uint32_t>(needed);
    return 0;
}

void TmxBufferFree(TmxWorkBuffer* buffer)
{
    if (buffer->data) {
        TmxFree(&buffer->data);
        std::memset(buffer, 0, sizeof(*buffer));
    }
}

bool TmxAppendCompacting(uint8_t* buffer, int32_t capacity, uint8_t** read, uint8_t** write,
                         const uint8_t* data, int32_t n, bool mayCompact)
{
    if (n > buffer + capacity - *write) {
        if (!mayCompact)
            return false;
        const int32_t unread = static_cast<int32_t>(*write - *read);
        // With capacity 10, unread bytes at offsets 4 to 7 and n = 5, only 2 bytes are free at the
        // end; after the move 6 are, and the append fits. If it still fails, the unread bytes are
        // intact but both pointers have moved.
        std::memmove(buffer, *read, unread);
        *read = buffer;
        *write = buffer + unread;
        std::memset(*write, 0, capacity - unread);
        if (n > buffer + capacity - *write)
            return false;
    }
    if (n > 0)
        std::memcpy(*write, data, n);
    *write += n;
    return true;
}
