// The WAV parse context: buffers the source bytes, reads the RIFF header once (skipping the chunks
// it has no use for) and cuts the samples of the data chunk into chunks of a fixed duration.
#pragma once

#include <cstdint>

enum TmxWavResult : int {
    kTmxWavNone = 0,
    kTmxWavBadHeader = 1,  // not a usable PCM WAVE header
    kTmxWavBadArgument = 2,
    kTmxWavNoRoom = 3,  // the bytes do not fit the input buffer
};

struct TmxWavHeader
{
    uint32_t riffSize;
    uint32_t fmtSize;
    uint16_t formatTag;
    uint16_t channels;
    uint32_t sampleRate;
    uint32_t byteRate;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint32_t dataSize;
    int64_t dataOffset;  // file offset of the first sample byte
};

// Called for every chunk of samples with its duration in ms; false when the receiver took no more,
// which ends the cutting for the current delivery.
using TmxWavChunkFn = bool (*)(const uint8_t* data, int32_t length, int32_t durationMs, void* user);

struct TmxWavContext
{
    TmxWavHeader header;
    uint8_t* buffer;
    int32_t capacity;
    int32_t read;
    int32_t write;
    int32_t chunkMs;
    int32_t chunkSize;   // bytes per chunk, a whole number of sample frames
    int32_t durationMs;  // ms of the data chunk, 0 when its size is not stated
    bool riffSeen;
    bool fmtSeen;
    bool headerParsed;
    bool failed;         // the header was refused; later bytes are dropped
    int64_t readOffset;  // file offset of buffer[read]
    int64_t walk;        // file offset of the next chunk header while the header is read
    int64_t skip;        // bytes still to drop of a chunk larger than what was buffered
    int64_t dataLeft;    // sample bytes still to come, -1 when the data size is not stated
    int64_t sourceSize;  // bytes of the whole source, 0 when not known; set by the caller
    TmxWavChunkFn onChunk;
    void* user;
};

constexpr int32_t kTmxWavInitialBuffer = 204800;
constexpr int32_t kTmxWavMaxBuffer = 64 << 20;
constexpr int32_t kTmxWavMaxChunk = 4 << 20;

// 0, 2 without a callback or with a duration below 1, 3 when the buffer can't be had.
int TmxWavInit(TmxWavContext* context, TmxWavChunkFn onChunk, void* user, int32_t chunkMs);
void TmxWavRelease(TmxWavContext* context);

// One delivery. `atEnd` tells that no byte follows, so that the samples short of a whole chunk are
// cut as well. A refused header answers 1 once; the bytes that follow it are dropped.
int TmxWavInput(TmxWavContext* context, const uint8_t* data, int32_t length, bool atEnd);

// Cuts what is buffered without new bytes: what a refused chunk left for later.
void TmxWavDrain(TmxWavContext* context, bool atEnd);
// Drops the buffered bytes. Before the header is read the walk starts over from the next byte.
void TmxWavEmpty(TmxWavContext* context);
// The file offset of the chunk that holds `ms`: after the header, on the chunk grid.
int64_t TmxWavChunkPosition(const TmxWavContext* context, int32_t ms);
// Continues at file offset `position` (on the chunk grid) with an empty buffer.
void TmxWavRestartAt(TmxWavContext* context, int64_t position);
