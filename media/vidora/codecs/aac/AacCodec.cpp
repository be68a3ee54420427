/*
 * Builds the function table through which a caller creates, configures, feeds and destroys an AAC
 * decoder. Create returns a codec object with default settings; the first Decode with usable input
 * builds an instance for the configured stream format and hands the data to the decode function
 * stored in it. Settings stay in the codec and stream information in its info record, while the
 * last result comes from the instance once there is one. The stream format therefore has to be set
 * before that first Decode. AacPcmMakeRoom serves the decoding side by growing the PCM buffer.
 */
#include "media/vidora/codecs/aac/AacCodec.h"

#include "media/vidora/Common/TmxUtil.h"
#include "media/vidora/codecs/aac/AacElements.h"
#include "media/vidora/codecs/aac/AacFraming.h"

#include <cstring>

namespace {

uint32_t AacGetVersion()
{
    return kAacVersion;
}

void* AacCreate()
{
    // Decode and Destroy test codec->instance although nothing here sets it, so the object has to
    // start zeroed. The same holds for pendingResult and the settings not listed below.
    auto* codec = static_cast<AacCodec*>(TmxMallocz(sizeof(AacCodec)));
    if (!codec)
        return nullptr;
    codec->kernelSetId =
        AacInstallKernelsFor(&codec->kernels, AacPlainKernelsForced() ? 0u : TmxCpuFeatures());
    codec->streamFormat = TAAC_FORMAT_ADTS;
    codec->level = 108;
    codec->sbrFlag = 1;
    codec->flagC = 1;
    codec->frameLimit = 1;
    codec->strict = 1;
    codec->info.reservedA = 255;
    codec->info.frameLength = 1024;
    codec->blockDecoder = &AacDecodeRawDataBlock;
    return codec;
}

}  // namespace

// Also reached with a half-built instance when one of its allocations failed, so members may still
// be null. The instance itself goes last because the other pointers are read from it.
void AacReleaseInstance(AacDecoder* instance)
{
    AacReleaseElementStore(instance->elements);
    instance->elements = nullptr;
    TmxFreeSafe(&instance->header);
    TmxFreeSafe(&instance->frameBuffer);
    TmxBufferFree(&instance->pcm);
    TmxFree(&instance);
}

namespace {

void RawDestroy(AacDecoder* instance)
{
    AacReleaseInstance(instance);
}

int32_t RawDecode(AacDecoder*, AacCodec*, AacStreamInfo*, const uint8_t*, int32_t, uint8_t**, int32_t*)
{
    return 0;
}

// The instance for the codec's stream format; null for another format or when memory runs out.
AacDecoder* CreateInstance(AacCodec* codec)
{
    size_t headerSize = 0;
    AacFormatDecode decode = nullptr;
    AacFormatDestroy destroy = nullptr;
    // Header size, decode and destroy must be chosen together: the header is stored as a void
    // pointer and the format's own functions decide what it points to.
    switch (codec->streamFormat) {
        case TAAC_FORMAT_ADIF:
            headerSize = sizeof(AacAdifHeader);
            decode = &AacAdifDecode;
            destroy = &AacAdifDestroy;
            break;
        case TAAC_FORMAT_ADTS:
            headerSize = sizeof(AacAdtsHeader);
            decode = &AacAdtsDecode;
            destroy = &AacAdtsDestroy;
            break;
        case TAAC_FORMAT_RAW:
            headerSize = 1;
            decode = &RawDecode;
            destroy = &RawDestroy;
            break;
        default:
            return nullptr;
    }
    auto* instance = static_cast<AacDecoder*>(TmxMallocz(sizeof(AacDecoder)));
    if (!instance) {
        codec->pendingResult = AAC_NO_MEMORY;
        return nullptr;
    }
    // All three allocations are tried before one common check, so a single release path covers
    // whichever of them failed.
    instance->frameBuffer = static_cast<uint8_t*>(TmxMallocz(kAacFrameBufferSize));
    instance->elements = static_cast<AacElementStore*>(TmxMallocz(sizeof(AacElementStore)));
    instance->header = TmxMallocz(headerSize);
    if (!instance->frameBuffer || !instance->elements || !instance->header) {
        AacReleaseInstance(instance);
        codec->pendingResult = AAC_NO_MEMORY;
        return nullptr;
    }
    // 7 is AAC_ID_END, so the store starts as if a block had just ended.
    instance->elements->lastElementType = 7;
    instance->decode = decode;
    instance->destroy = destroy;
    // The cast is valid for this format only, since the other formats allocate a different record.
    if (codec->streamFormat == TAAC_FORMAT_ADTS)
        static_cast<AacAdtsHeader*>(instance->header)->resync = 1;
    codec->pendingResult = 0;
    return instance;
}

void AacDestroy(void* handle)
{
    auto* codec = static_cast<AacCodec*>(handle);
    if (!codec)
        return;
    // The instance is released through its format's own function, and before the codec that holds
    // the pointer to it. It is null when no Decode got as far as creating one.
    if (codec->instance)
        codec->instance->destroy(codec->instance);
    TmxFreeSafe(&codec);
}

int32_t AacDecode(void* handle, const uint8_t* data, int32_t length, uint8_t** pcm, int32_t* pcmLength)
{
    // The outputs are cleared before any other check, so an early return further down leaves a
    // null pointer and length 0 rather than stale values.
    if (!pcm || !pcmLength)
        return 0;
    *pcm = nullptr;
    *pcmLength = 0;
    auto* codec = static_cast<AacCodec*>(handle);
    if (!codec || !data || length <= 0)
        return 0;
    // A failed creation leaves the pointer null, so the next Decode tries again. The reason for
    // running out of memory is kept in pendingResult, where GetLastError finds it.
    if (!codec->instance) {
        codec->instance = CreateInstance(codec);
        if (!codec->instance)
            return 0;
    }
    return codec->instance->decode(codec->instance, codec, &codec->info, data, length, pcm, pcmLength);
}

int32_t AacGetLastError(void* handle)
{
    const auto* codec = static_cast<const AacCodec*>(handle);
    if (!codec)
        return -1;
    return codec->instance ? codec->instance->lastResult : codec->pendingResult;
}

// Maps a 2.30 fixed-point setting to 0.0..1.0 with clamping at both ends: 1 << 29 gives 0.5,
// anything above 1 << 30 gives 1.0 and negative values give 0.0.
double Fraction(int32_t value)
{
    if (value < 0)
        return 0.0;
    const int32_t limited = value < (1 << 30) ? value : (1 << 30);
    return limited / double(1 << 30);
}

void AacSetParam(void* handle, uint32_t id, int32_t value)
{
    auto* codec = static_cast<AacCodec*>(handle);
    if (!codec)
        return;
    switch (id) {
        case TAAC_PARAM_STREAM_FORMAT:
            codec->streamFormat = value;
            break;
        case CODEC_PARAM_MAX_FRAMES:
            // The cast turns a negative value into a very high limit: -1 becomes 4294967295.
            codec->frameLimit = static_cast<uint32_t>(value);
            break;
        case CODEC_PARAM_SCAN:
            codec->scan = value != 0;
            break;
        case CODEC_PARAM_STRICT:
            codec->strict = value != 0;
            break;
        case TAAC_PARAM_SBR:
            codec->sbrFlag = value != 0;
            break;
        case TAAC_PARAM_FLAG_C:
            codec->flagC = value != 0;
            break;
        case TAAC_PARAM_FLAG_A:
            codec->flagA = value != 0;
            break;
        case TAAC_PARAM_FLAG_B:
            codec->flagB = value != 0;
            break;
        case TAAC_PARAM_LEVEL:
            codec->level = value < 0 ? 0 : value > 127 ? 127 : value;
            break;
        case TAAC_PARAM_FRACTION_A:
            codec->fractionA = Fraction(value);
            break;
        case TAAC_PARAM_FRACTION_B:
            codec->fractionB = Fraction(value);
            break;
        default:  // CODEC_PARAM_IGNORED and unknown ids
            break;
    }
}

// Reads the stream description, not the settings. The SBR and flag C ids are shared with SetParam,
// but here they return what info holds, so a value just set is not read back. A null handle and an
// unknown id both give -1.
int32_t AacGetParam(void* handle, uint32_t id)
{
    const auto* codec = static_cast<const AacCodec*>(handle);
    if (!codec)
        return -1;
    const AacStreamInfo& info = codec->info;
    switch (id) {
        case CODEC_INFO_OBJECT_TYPE:
            return info.objectType;
        case CODEC_INFO_BITRATE:
            return info.bitRate;
        case TAAC_INFO_CHANNEL_CONFIG:
            return info.channelConfig;
        case CODEC_INFO_CHANNELS:
            return info.channels;
        case TAAC_INFO_RESERVED_B:
            return info.reservedB;
        case CODEC_INFO_FRAME_LENGTH:
            return info.frameLength;
        case TAAC_INFO_RESERVED_A:
            return info.reservedA;
        case TAAC_PARAM_FLAG_C:
            return info.reservedC;
        case TAAC_PARAM_SBR:
            return info.sbrPresent;
        case CODEC_INFO_SAMPLE_RATE:
            return info.sampleRate;
        default:
            return -1;
    }
}

}  // namespace

extern "C" CodecTable* TAAC_Init()
{
    auto* table = static_cast<CodecTable*>(TmxMallocz(sizeof(CodecTable)));
    if (!table)
        return nullptr;
    table->GetVersion = &AacGetVersion;
    table->Create = &AacCreate;
    table->Destroy = &AacDestroy;
    table->Decode = &AacDecode;
    table->GetLastError = &AacGetLastError;
    table->SetParam = &AacSetParam;
    table->GetParam = &AacGetParam;
    return table;
}

void AacSetBlockDecoder(void* handle, AacBlockDecoder decoder)
{
    auto* codec = static_cast<AacCodec*>(handle);
    if (codec)
        codec->blockDecoder = decoder ? decoder : &AacDecodeRawDataBlock;
}

int AacPcmMakeRoom(TmxWorkBuffer* pcm, int64_t samples)
{
    // The cursor, not fill, tells how many bytes are in use; without storage that is 0.
    const int64_t used = pcm->data ? pcm->cursor - pcm->data : 0;
    const int64_t needed = used + samples * 2;
    if (samples < 0 || needed > int64_t(kTmxMaxAlloc))
        return AAC_NO_MEMORY;
    if (needed <= int64_t(pcm->capacity))
        return 0;
    // Doubling keeps repeated calls from copying each time. With capacity and used both 4096, 1024
    // more samples need 6144 bytes and the buffer grows to 8192. The exact need is taken instead
    // when doubling falls short of it or would pass the allocation limit.
    int64_t capacity = int64_t(pcm->capacity) * 2;
    if (capacity < needed)
        capacity = needed;
    if (capacity > int64_t(kTmxMaxAlloc))
        capacity = needed;
    auto* grown = static_cast<uint8_t*>(TmxMalloc(static_cast<size_t>(capacity)));
    // The old buffer is still untouched here, so a failure loses no samples.
    if (!grown)
        return AAC_NO_MEMORY;
    if (used > 0)
        std::memcpy(grown, pcm->data, static_cast<size_t>(used));
    // Growing moves the storage, so pointers taken into the old buffer are invalid after this
    // call. The cursor is rebased to the same offset in the new one.
    TmxFreeSafe(&pcm->data);
    pcm->data = grown;
    pcm->cursor = grown + used;
    pcm->capacity = static_cast<uint32_t>(capacity);
    pcm->fill = static_cast<uint32_t>(used);
    return 0;
}
