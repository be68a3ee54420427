#include "media/vidora/Demuxer/Wav/TmxWavParse.h"

#include "media/vidora/Common/TmxMemory.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr uint32_t kDataUnknown = 0xFFFFFFFFu;
constexpr uint32_t kMaxFmtSize = 4096;

uint32_t Le32(const uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

int32_t Buffered(const TmxWavContext* c)
{
    return c->write - c->read;
}

// Appends, moving the unread bytes to the front and doubling the buffer as often as needed.
int Append(TmxWavContext* c, const uint8_t* data, int32_t length)
{
    if (length > c->capacity - c->write && c->read > 0) {
        const int32_t unread = Buffered(c);
        std::memmove(c->buffer, c->buffer + c->read, unread);
        c->read = 0;
        c->write = unread;
    }
    if (length > c->capacity - c->write) {
        const int64_t needed = static_cast<int64_t>(c->write) + length;
        int64_t size = c->capacity;
        while (size < needed)
            size *= 2;
        if (size > kTmxWavMaxBuffer)
            return kTmxWavNoRoom;
        void* grown = TmxRealloc(c->buffer, static_cast<size_t>(size));
        if (!grown)
            return kTmxWavNoRoom;
        c->buffer = static_cast<uint8_t*>(grown);
        c->capacity = static_cast<int32_t>(size);
    }
    std::memcpy(c->buffer + c->write, data, length);
    c->write += length;
    return kTmxWavNone;
}

// Moves the walk to the chunk at file offset `next`, dropping what lies before it; when `next` is
// beyond the buffered bytes they all go and the rest is dropped as it arrives.
void WalkTo(TmxWavContext* c, int64_t next)
{
    c->walk = next;
    const int64_t ahead = next - c->readOffset;
    if (ahead <= Buffered(c)) {
        c->read += static_cast<int32_t>(ahead);
        c->readOffset = next;
        return;
    }
    c->skip = ahead - Buffered(c);
    c->readOffset += Buffered(c);
    c->read = c->write = 0;
}

bool UsableFormat(TmxWavContext* c)
{
    const TmxWavHeader& h = c->header;
    if (!c->fmtSeen || h.formatTag != 1 || h.channels == 0 || h.sampleRate == 0 || h.byteRate == 0 ||
        h.bitsPerSample == 0)
        return false;
    const int64_t frame = (static_cast<int64_t>(h.bitsPerSample) + 7) / 8 * h.channels;
    const int64_t align = h.blockAlign ? h.blockAlign : frame;
    // At most 2^64 - 1 for any header; chunks above kTmxWavMaxChunk are refused before they are
    // computed, so the product below cannot overflow.
    const uint64_t bitsPerSecond = uint64_t(h.bitsPerSample) * h.channels * h.sampleRate;
    if (bitsPerSecond > uint64_t(kTmxWavMaxChunk) * 8000 / c->chunkMs)
        return false;
    int64_t size = static_cast<int64_t>(uint64_t(c->chunkMs) * bitsPerSecond / 8000);
    size -= size % align;  // whole sample frames only
    if (size <= 0 || size > kTmxWavMaxChunk)
        return false;
    c->chunkSize = static_cast<int32_t>(size);
    if (h.dataSize != 0 && h.dataSize != kDataUnknown) {
        // A header may state more samples than the source holds (10 hours for 2 seconds): the
        // clip ends where its samples end, so the stated size is bounded by the source's.
        if (c->sourceSize > 0)
            c->header.dataSize = static_cast<uint32_t>(
                std::min<int64_t>(h.dataSize, std::max<int64_t>(0, c->sourceSize - h.dataOffset)));
        // In ms, not whole seconds: a duration cut to the second would end playback up to a
        // second early (the engine stops its clock at the duration).
        c->durationMs =
            static_cast<int32_t>(std::min<int64_t>(int64_t(h.dataSize) * 1000 / h.byteRate, INT32_MAX));
        c->dataLeft = h.dataSize;
    } else {
        c->durationMs = 0;
        c->dataLeft = -1;
    }
    return true;
}

// Reads chunk headers while they are buffered: kTmxWavNone to wait for more (or when the header is
// done), kTmxWavBadHeader when the file is not usable.
int ReadHeader(TmxWavContext* c)
{
    if (!c->riffSeen) {
        if (Buffered(c) < 12)
            return kTmxWavNone;
        const uint8_t* p = c->buffer + c->read;
        if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
            return kTmxWavBadHeader;
        c->header.riffSize = Le32(p + 4);
        c->riffSeen = true;
        WalkTo(c, c->readOffset + 12);
    }
    while (c->skip == 0) {
        if (Buffered(c) < 8)
            return kTmxWavNone;
        const uint8_t* p = c->buffer + c->read;
        const uint32_t size = Le32(p + 4);
        if (std::memcmp(p, "data", 4) == 0) {
            c->header.dataSize = size;
            c->header.dataOffset = c->walk + 8;
            if (!UsableFormat(c))
                return kTmxWavBadHeader;
            WalkTo(c, c->walk + 8);
            c->headerParsed = true;
            return kTmxWavNone;
        }
        if (std::memcmp(p, "fmt ", 4) == 0) {
            if (size < 16 || size > kMaxFmtSize)
                return kTmxWavBadHeader;
            if (Buffered(c) < 8 + 16)
                return kTmxWavNone;
            TmxWavHeader& h = c->header;
            h.fmtSize = size;
            h.formatTag = Le16(p + 8);
            h.channels = Le16(p + 10);
            h.sampleRate = Le32(p + 12);
            h.byteRate = Le32(p + 16);
            h.blockAlign = Le16(p + 20);
            h.bitsPerSample = Le16(p + 22);
            c->fmtSeen = true;
        }
        // "fmt ", "fact", "LIST" and whatever else: on to the next chunk (chunks are word aligned).
        WalkTo(c, c->walk + 8 + size + (size & 1));
    }
    return kTmxWavNone;
}

bool Deliver(TmxWavContext* c, int32_t length, int32_t durationMs)
{
    return c->onChunk(c->buffer + c->read, length, durationMs, c->user);
}

void Cut(TmxWavContext* c, bool atEnd)
{
    for (;;) {
        int64_t limit = Buffered(c);
        if (c->dataLeft >= 0)
            limit = std::min(limit, c->dataLeft);
        if (limit >= c->chunkSize) {
            const bool more = Deliver(c, c->chunkSize, c->chunkMs);
            c->read += c->chunkSize;
            c->readOffset += c->chunkSize;
            if (c->dataLeft >= 0)
                c->dataLeft -= c->chunkSize;
            if (!more)
                return;
            continue;
        }
        // The samples short of a whole chunk at the end of the data.
        if (limit > 0 && (atEnd || limit == c->dataLeft)) {
            const int32_t align = c->header.blockAlign ? c->header.blockAlign : 1;
            const int32_t length = static_cast<int32_t>(limit - limit % align);
            if (length > 0)
                Deliver(c, length,
                        static_cast<int32_t>(static_cast<int64_t>(length) * 1000 / c->header.byteRate));
            c->read += static_cast<int32_t>(limit);
            c->readOffset += limit;
            if (c->dataLeft >= 0)
                c->dataLeft -= limit;
        }
        return;
    }
}

}  // namespace

int TmxWavInit(TmxWavContext* context, TmxWavChunkFn onChunk, void* user, int32_t chunkMs)
{
    if (!context)
        return kTmxWavBadArgument;
    std::memset(context, 0, sizeof(*context));
    if (!onChunk || chunkMs < 1)
        return kTmxWavBadArgument;
    context->buffer = static_cast<uint8_t*>(TmxMalloc(kTmxWavInitialBuffer));
    if (!context->buffer)
        return kTmxWavNoRoom;
    context->capacity = kTmxWavInitialBuffer;
    context->chunkMs = chunkMs;
    context->dataLeft = -1;
    context->onChunk = onChunk;
    context->user = user;
    return kTmxWavNone;
}

void TmxWavRelease(TmxWavContext* context)
{
    if (!context)
        return;
    TmxFreeSafe(&context->buffer);
    context->capacity = context->read = context->write = 0;
}

int TmxWavInput(TmxWavContext* context, const uint8_t* data, int32_t length, bool atEnd)
{
    if (!context || !context->buffer || !data || length <= 0)
        return kTmxWavBadArgument;
    TmxWavContext* c = context;
    if (c->failed)
        return kTmxWavNone;
    if (c->dataLeft == 0) {
        // Past the data chunk: whatever follows it is no sample.
        c->read = c->write = 0;
        return kTmxWavNone;
    }
    if (c->skip > 0) {
        const int32_t dropped = static_cast<int32_t>(std::min<int64_t>(c->skip, length));
        c->skip -= dropped;
        c->readOffset += dropped;
        data += dropped;
        length -= dropped;
        if (length == 0)
            return kTmxWavNone;
    }
    const int appended = Append(c, data, length);
    if (appended != kTmxWavNone)
        return appended;
    if (!c->headerParsed) {
        if (ReadHeader(c) == kTmxWavBadHeader) {
            c->failed = true;
            c->read = c->write = 0;
            return kTmxWavBadHeader;
        }
        if (!c->headerParsed)
            return kTmxWavNone;
    }
    Cut(c, atEnd);
    return kTmxWavNone;
}

void TmxWavDrain(TmxWavContext* context, bool atEnd)
{
    if (context && context->buffer && context->headerParsed && !context->failed)
        Cut(context, atEnd);
}

void TmxWavEmpty(TmxWavContext* context)
{
    if (!context)
        return;
    context->read = context->write = 0;
    if (!context->headerParsed) {
        // The walk starts over with the bytes that come next.
        context->riffSeen = context->fmtSeen = false;
        context->readOffset = context->walk = context->skip = 0;
    }
}

int64_t TmxWavChunkPosition(const TmxWavContext* context, int32_t ms)
{
    if (!context || !context->headerParsed || ms <= 0)
        return context && context->headerParsed ? context->header.dataOffset : 0;
    return context->header.dataOffset + static_cast<int64_t>(ms / context->chunkMs) * context->chunkSize;
}

void TmxWavRestartAt(TmxWavContext* context, int64_t position)
{
    if (!context)
        return;
    TmxWavEmpty(context);
    if (!context->headerParsed)
        return;
    context->readOffset = position;
    const uint32_t size = context->header.dataSize;
    if (size != 0 && size != kDataUnknown)
        context->dataLeft = std::max<int64_t>(0, context->header.dataOffset + size - position);
}
