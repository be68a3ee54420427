// The AMR-NB codec table over opencore-amrnb's decoder. Input is AMR storage-format frames (a
// header byte whose bits 3-6 give the frame type, then the frame's bytes), optionally after the
// "#!AMR\n" or "#!AMR_MC1.0\n" magic; output is 16-bit PCM, 160 samples a frame at 8000 Hz mono.
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Decoder/TmxCodecTable.h"

#include <opencore-amrnb/interf_dec.h>

#include <cstring>
#include <initializer_list>

namespace {

// kMaxFrames both sizes AmrContext::pcm (64 * 160 = 10240 samples) and caps the frames of one
// AmrDecode call, which keeps the writes into that buffer in range.
constexpr int kSamplesPerFrame = 160;
constexpr int kMaxFrames = 64;
// Storage-format frame sizes with their header byte, by frame type; 0: no such frame.
constexpr int kFrameBytes[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 0, 0, 0, 0, 0, 0, 1};

// One decoder instance. AmrDecode hands out a pointer into pcm, so the caller has to copy the
// samples before the next decode on this instance or its destruction.
struct AmrContext
{
    void* decoder;
    int samplesPerFrame;
    int sampleRate;
    int channels;
    int maxFrames;
    int countOnly;
    int status;
    int16_t pcm[kMaxFrames * kSamplesPerFrame];
};

uint32_t AmrInfo()
{
    return 0x01000000;
}

void* AmrCreate()
{
    // The zero fill also sets countOnly and status to 0, so a new instance decodes for real and
    // reports no error.
    auto* context = static_cast<AmrContext*>(TmxMallocZero(sizeof(AmrContext)));
    if (!context)
        return nullptr;
    context->decoder = Decoder_Interface_init();
    if (!context->decoder) {
        TmxFree(&context);
        return nullptr;
    }
    context->samplesPerFrame = kSamplesPerFrame;
    context->sampleRate = 8000;
    context->channels = 1;
    context->maxFrames = 1;
    return context;
}

void AmrDestroy(void* instance)
{
    auto* context = static_cast<AmrContext*>(instance);
    if (!context)
        return;
    Decoder_Interface_exit(context->decoder);
    TmxFree(&context);
}

int AmrDecode(void* instance, const uint8_t* input, int length, uint8_t** output, int* outputLength)
{
    auto* context = static_cast<AmrContext*>(instance);
    if (output)
        *output = nullptr;
    if (outputLength)
        *outputLength = 0;
    if (!context || !input || length <= 0 || !output || !outputLength)
        return 0;
    context->status = 0;
    int used = 0;
    // The magic is looked for at the start of every call's input, not just the first, and its 6 or
    // 12 bytes count as consumed.
    for (const char* magic : {"#!AMR\n", "#!AMR_MC1.0\n"}) {
        const int n = static_cast<int>(std::strlen(magic));
        if (length >= n && std::memcmp(input, magic, n) == 0) {
            used = n;
            break;
        }
    }
    int frames = 0;
    // AmrSetParam stores the frame limit unchecked, so it is brought into 1..64 here.
    const int limit =
        context->maxFrames < 1 ? 1 : (context->maxFrames > kMaxFrames ? kMaxFrames : context->maxFrames);
    while (used < length && frames < limit) {
        // A header byte of 0x3C gives 0x3C >> 3 = 7, and kFrameBytes[7] makes the whole frame 32
        // bytes long.
        const int type = (input[used] >> 3) & 0x0F;
        const int size = kFrameBytes[type];
        // Status 33 is above 32, the bound from which TmxDecodeAudioLoop takes a status as an
        // error. Without this test a size of 0 would keep `used` where it is.
        if (size == 0) {
            // Not a frame this decoder knows: the packet is corrupt.
            context->status = 33;
            return used + 1;
        }
        if (used + size > length)
            break;  // a cut-off frame waits for more input
        // In counting mode the loop still steps over whole frames, so the return value is the same
        // but no PCM is handed out.
        if (!context->countOnly)
            Decoder_Interface_Decode(context->decoder, input + used, context->pcm + frames * kSamplesPerFrame,
                                     0);
        used += size;
        ++frames;
    }
    // The length is in bytes: 4 frames give 4 * 160 * 2 = 1280.
    if (!context->countOnly && frames > 0) {
        *output = reinterpret_cast<uint8_t*>(context->pcm);
        *outputLength = frames * kSamplesPerFrame * 2;
    }
    return used;
}

// These ids are not those of AmrGetParam: the frame limit is written as id 0 and read back as id
// 3.
void AmrSetParam(void* instance, uint32_t id, int32_t value)
{
    auto* context = static_cast<AmrContext*>(instance);
    if (!context)
        return;
    if (id == 0)
        context->maxFrames = value;
    else if (id == 1)
        context->countOnly = value;
}

int32_t AmrGetParam(void* instance, uint32_t id)
{
    const auto* context = static_cast<AmrContext*>(instance);
    if (!context)
        return -1;
    switch (id) {
        case 0:
            return context->samplesPerFrame;
        case 1:
            return context->sampleRate;
        case 2:
            return context->channels;
        case 3:
            return context->maxFrames;
        default:
            return -1;
    }
}

int AmrStatus(void* instance)
{
    const auto* context = static_cast<AmrContext*>(instance);
    return context ? context->status : -1;
}

}  // namespace

extern "C" void** AmrInit()
{
    auto** table = static_cast<void**>(TmxMallocZero(7 * sizeof(void*)));
    if (!table)
        return nullptr;
    // The order has to match the indexes that TmxTableBinding::BindByIndex reads, since the
    // entries are untyped and a swap would compile.
    table[0] = reinterpret_cast<void*>(&AmrInfo);
    table[1] = reinterpret_cast<void*>(&AmrCreate);
    table[2] = reinterpret_cast<void*>(&AmrDestroy);
    table[3] = reinterpret_cast<void*>(&AmrDecode);
    table[4] = reinterpret_cast<void*>(&AmrSetParam);
    table[5] = reinterpret_cast<void*>(&AmrGetParam);
    table[6] = reinterpret_cast<void*>(&AmrStatus);
    return table;
}
