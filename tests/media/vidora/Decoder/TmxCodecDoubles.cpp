/*
 * Builds a codec table whose decoder turns fixed-size frames into repeated bytes, so a wrapper's
 * calls can be checked by counting output. The settings are copied when Create runs, so
 * SetAudioCodec has to come before the wrapper opens. SetParam and Decode publish the instance's
 * parameters to a global copy, which the tests read back; one mutex guards that copy and the
 * settings.
 */
#include "tests/media/vidora/Decoder/TmxCodecDoubles.h"

#include "media/vidora/Common/TmxMemory.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace tmxdoubles {
namespace {

std::mutex g_lock;
AudioCodecSettings g_settings;
AudioCodecParams g_last;

struct Instance
{
    AudioCodecSettings settings;
    AudioCodecParams params;
    int status = 0;
    std::vector<uint8_t> pcm;
};

uint32_t Info()
{
    return 0x01000000;
}
void* Create()
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto* instance = new Instance;
    instance->settings = g_settings;
    g_last = {};
    return instance;
}
void Destroy(void* instance)
{
    delete static_cast<Instance*>(instance);
}
int Decode(void* handle, const uint8_t* input, int length, uint8_t** output, int* outputLength)
{
    auto* instance = static_cast<Instance*>(handle);
    *output = nullptr;
    *outputLength = 0;
    instance->status = 0;
    // Without either parameter the limit is 0, and Decode then consumes nothing.
    const int frameLimit = instance->params.allFrames ? 1 << 30 : instance->params.framesPerCall;
    int used = 0;
    int frames = 0;
    instance->pcm.clear();
    while (used + instance->settings.frameBytes <= length && frames < frameLimit) {
        if (input[used] == 0xEE) {
            // Returns before the output is set, so PCM of good frames earlier in the same call is
            // lost too. The bad frame counts as consumed, and the call is not added to
            // decodeCalls.
            instance->status = 33;
            return used + instance->settings.frameBytes;
        }
        instance->pcm.insert(instance->pcm.end(), instance->settings.pcmBytes, input[used]);
        used += instance->settings.frameBytes;
        ++frames;
    }
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_last = instance->params;
        g_last.decodeCalls = ++instance->params.decodeCalls;
    }
    // The output points into the instance: it holds until the next Decode or Destroy.
    if (!instance->pcm.empty()) {
        *output = instance->pcm.data();
        *outputLength = static_cast<int>(instance->pcm.size());
    }
    // For example, 50 bytes of a 100-byte frame give status 32 and 0 bytes used.
    if (used == 0 && length > 0 && length < instance->settings.frameBytes)
        instance->status = 32;  // needs more input: not an error
    return used;
}
int Status(void* handle)
{
    return static_cast<Instance*>(handle)->status;
}
void SetParam(void* handle, uint32_t id, int32_t value)
{
    auto* instance = static_cast<Instance*>(handle);
    if (id == 0x1A2E379A)
        instance->params.variant = value;
    else if (id == 0x1A357619)
        instance->params.framesPerCall = value;
    else if (id == 0x1A2DC74F)
        instance->params.allFrames = value;
    std::lock_guard<std::mutex> guard(g_lock);
    g_last = instance->params;
}
int32_t GetParam(void* handle, uint32_t id)
{
    const auto* instance = static_cast<Instance*>(handle);
    if (id == 0x1D41C3DB)
        return instance->settings.sampleRate;
    if (id == 0x0D4987D7)
        return instance->settings.channels;
    return -1;
}

}  // namespace

void SetAudioCodec(const AudioCodecSettings& settings)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_settings = settings;
}

CodecTable* AudioCodecInit()
{
    auto* table = static_cast<CodecTable*>(TmxMallocz(sizeof(CodecTable)));
    *table = {&Info, &Create, &Destroy, &Decode, &Status, &SetParam, &GetParam};
    return table;
}

AudioCodecParams LastAudioCodecParams()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_last;
}

}  // namespace tmxdoubles
