// The FLV parse context: a plain record driven by free functions. It takes source bytes, reads
// the file header and the tags (audio, video, script data) and hands whole frames to a callback:
// AVC frames and decoder configurations in Annex B form, raw AAC frames.
#pragma once

#include <cstdint>

enum TmxFlvResult : int32_t {
    kFlvNone = 0,
    kFlvBadArgument = 1,
    kFlvNotReady = 2,
    kFlvNoRoom = 3,
    kFlvMoreData = 4,
    kFlvFormat = 6,
    // The frame was taken, but the receiver takes no more for now: the tag is consumed and the
    // loop stops until the next delivery.
    kFlvStop = 7,
};

constexpr int32_t kFlvCodecAvc = 7;
constexpr int32_t kFlvCodecAac = 160;  // the sound format nibble (10) shifted left by 4

// A whole frame: answers kFlvNone when it was handed on, kFlvStop when it was held (the receiver
// is full), another result when it could not be handed on.
using TmxFlvFrameCallback = int32_t (*)(void* user, const uint8_t* data, int32_t length, int32_t timestamp,
                                        int32_t codec, int32_t frameType);

struct TmxFlvInfo
{
    int32_t version;
    int32_t hasVideo;
    int32_t hasAudio;
    int32_t dataOffset;
    // From the metadata script tag; -1 for a value of another type, 0 when absent.
    int32_t duration;  // s
    int32_t fileSize;
    int32_t audioDataRate;
    int32_t videoDataRate;
    int32_t width;
    int32_t height;
    int32_t frameRate;
    // Audio
    int32_t soundFormat;  // 0 before the first audio tag
    int32_t sampleRate;
    int32_t bitsPerSample;
    int32_t channels;
    uint8_t* audioConfig;
    int32_t audioConfigLength;
    int32_t sbr;  // -1 not signalled
    uint8_t* rawFrame;
    int32_t rawCapacity;
    // Video
    int32_t videoCodec;  // -1 before the first video tag
    int32_t nalLengthSize;
    uint8_t* parameterSets;
    int32_t parameterSetsLength;
    uint8_t* frame;
    int32_t frameLength;
    int32_t frameCapacity;
};

struct TmxFlvContext
{
    uint8_t* buffer;
    int32_t read;
    int32_t write;
    bool headerParsed;
    bool resync;
    TmxFlvFrameCallback callback;
    void* user;
    TmxFlvInfo info;
};

constexpr int32_t kFlvStreamBufSize = 204800;
constexpr int32_t kFlvFrameInitial = 51200;
constexpr int32_t kFlvParameterSetSize = 51200;
constexpr int32_t kFlvMaxFrame = 4 << 20;

// kFlvNone, or kFlvNotReady when a buffer could not be made (the context is then released).
int32_t FlvContextInit(TmxFlvContext* context, TmxFlvFrameCallback callback, void* user);
void FlvContextRelease(TmxFlvContext* context);
// Appends a block behind the unread bytes (moving them to the front first): kFlvNoRoom when it
// does not fit.
int32_t FlvInputAppend(TmxFlvContext* context, const uint8_t* data, int32_t length);
// Empties the input and looks for the next tag from the next bytes on.
void FlvRestart(TmxFlvContext* context);
// Takes a block and parses the header and every complete tag.
int32_t FlvParse(TmxFlvContext* context, const uint8_t* data, int32_t length);
