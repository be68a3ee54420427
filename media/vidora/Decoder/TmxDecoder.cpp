#include "media/vidora/Decoder/TmxDecoder.h"

#include "media/vidora/Common/TmxLog.h"

#include <cstring>
#include <new>

namespace {

// Parameters of the AAC and MPEG audio tables.
constexpr uint32_t kParamVariant = 0x1A2E379A;
constexpr int32_t kVariantEngine = 0x0B39E740;
constexpr uint32_t kParamFramesPerCall = 0x1A357619;
constexpr uint32_t kParamAllFrames = 0x1A2DC74F;
constexpr uint32_t kParamSampleRate = 0x1D41C3DB;
constexpr uint32_t kParamChannels = 0x0D4987D7;

template <typename T>
T As(void* entry)
{
    return reinterpret_cast<T>(entry);
}

// Binds `codec` from the table `init` makes, then creates the instance. False without a table or
// when an operation is missing.
bool OpenById(TmxTableBinding& codec, TmxCodecInit init, void* (*lookup)(void**, uint32_t),
              void (*close)(void**))
{
    codec.Release();
    if (codec.table) {
        close(codec.table);
        codec.table = nullptr;
    }
    void** table = init ? init() : nullptr;
    if (!table)
        return false;
    if (!codec.BindById(table, lookup)) {
        close(table);
        codec.table = nullptr;
        return false;
    }
    codec.instance = codec.create();
    return true;
}

void CloseById(TmxTableBinding& codec, void (*close)(void**))
{
    void** table = codec.table;
    codec.Release();
    if (table)
        close(table);
    codec.table = nullptr;
}

}  // namespace

TmxDecoder::~TmxDecoder() = default;

bool TmxTableBinding::BindById(void** t, void* (*lookup)(void**, uint32_t))
{
    table = t;
    info = As<TmxCodecInfo>(lookup(t, kTmxOpInfo));
    create = As<TmxCodecCreate>(lookup(t, kTmxOpCreate));
    destroy = As<TmxCodecDestroy>(lookup(t, kTmxOpDestroy));
    decode = As<TmxCodecDecode>(lookup(t, kTmxOpDecode));
    status = As<TmxCodecStatus>(lookup(t, kTmxOpStatus));
    setParam = As<TmxCodecSetParam>(lookup(t, kTmxOpSetParam));
    getParam = As<TmxCodecGetParam>(lookup(t, kTmxOpGetParam));
    return info && create && destroy && decode && status && setParam && getParam;
}

bool TmxTableBinding::BindByIndex(void** t)
{
    table = t;
    info = As<TmxCodecInfo>(AmrGetInstance(t, 0));
    create = As<TmxCodecCreate>(AmrGetInstance(t, 1));
    destroy = As<TmxCodecDestroy>(AmrGetInstance(t, 2));
    decode = As<TmxCodecDecode>(AmrGetInstance(t, 3));
    setParam = As<TmxCodecSetParam>(AmrGetInstance(t, 4));
    getParam = As<TmxCodecGetParam>(AmrGetInstance(t, 5));
    status = As<TmxCodecStatus>(AmrGetInstance(t, 6));
    return info && create && destroy && decode && status && setParam && getParam;
}

void TmxTableBinding::Release()
{
    if (destroy && instance)
        destroy(instance);
    instance = nullptr;
    info = nullptr;
    create = nullptr;
    destroy = nullptr;
    decode = nullptr;
    status = nullptr;
    setParam = nullptr;
    getParam = nullptr;
}

bool TmxDecodeAudioLoop(const TmxTableBinding& codec, const char* name, const uint8_t* input, int length,
                        uint8_t* output, int* outLength)
{
    if (!input || length <= 0 || !output || !outLength || !codec.decode || !codec.status)
        return false;
    const int capacity = *outLength;
    int produced = 0;
    uint8_t* at = output;
    int remaining = length;
    int n;
    do {
        uint8_t* pcm = nullptr;
        int pcmLength = 0;
        n = codec.decode(codec.instance, input, remaining, &pcm, &pcmLength);
        if (n > remaining)
            n = remaining;
        input += n > 0 ? n : 0;
        const int e = codec.status(codec.instance);
        if (e > 32) {
            TmxLog(__FILE__, " Eror ", "%s Decode Last error %d", name, e);
            return false;
        }
        if (pcm && pcmLength > 0) {
            if (produced + pcmLength > capacity)
                break;  // the rest of the packet does not fit: dropped
            std::memcpy(at, pcm, pcmLength);
            produced += pcmLength;
            at += pcmLength & ~1;
        }
        remaining -= n;
    } while (remaining > 0 && n > 0);
    *outLength = produced;
    return true;
}

TmxAacDecoder::TmxAacDecoder(TmxCodecInit init) : m_init(init) {}

TmxAacDecoder::~TmxAacDecoder()
{
    Close();
}

bool TmxAacDecoder::Open()
{
    if (!OpenById(m_codec, m_init, &TAAC_GetInstance, &TAAC_Close))
        return false;
    m_codec.setParam(m_codec.instance, kParamVariant, kVariantEngine);
    m_codec.setParam(m_codec.instance, kParamFramesPerCall, 4);
    return true;
}

bool TmxAacDecoder::Close()
{
    CloseById(m_codec, &TAAC_Close);
    return true;
}

void TmxAacDecoder::SetParam(uint32_t id, int32_t value)
{
    if (m_codec.setParam)
        m_codec.setParam(m_codec.instance, id, value);
}

bool TmxAacDecoder::Decode(const uint8_t* input, int length, uint8_t* output, int* outLength)
{
    return TmxDecodeAudioLoop(m_codec, "TmxAacDecoder", input, length, output, outLength);
}

bool TmxAacDecoder::ProbeDecode(const uint8_t* input, int length, uint8_t* output, int* outLength)
{
    if (!input || length <= 0 || !output || !outLength || !m_codec.decode || !m_codec.status ||
        !m_codec.setParam)
        return false;
    const int capacity = *outLength;
    *outLength = 0;
    m_codec.setParam(m_codec.instance, kParamAllFrames, 1);
    m_codec.setParam(m_codec.instance, kParamFramesPerCall, 1);
    uint8_t* pcm = nullptr;
    int pcmLength = 0;
    m_codec.decode(m_codec.instance, input, length, &pcm, &pcmLength);
    const int e = m_codec.status(m_codec.instance);
    if (e >= 33) {
        TMX_LOG_ERROR("TmxAacDecoder Decode Last error %d", e);
        return false;
    }
    // The whole output is copied, as far as the caller's buffer holds it.
    if (pcm && pcmLength > 0) {
        const int n = pcmLength < capacity ? pcmLength : capacity;
        std::memcpy(output, pcm, n);
        *outLength = n;
    }
    return true;
}

int32_t TmxAacDecoder::SampleRate() const
{
    return m_codec.getParam ? m_codec.getParam(m_codec.instance, kParamSampleRate) : 0;
}

int32_t TmxAacDecoder::Channels() const
{
    return m_codec.getParam ? m_codec.getParam(m_codec.instance, kParamChannels) : 0;
}

TmxMp123Decoder::TmxMp123Decoder(TmxCodecInit init) : m_init(init) {}

TmxMp123Decoder::~TmxMp123Decoder()
{
    Close();
}

bool TmxMp123Decoder::Open()
{
    if (!OpenById(m_codec, m_init, &TBMA_GetInstance, &TBMA_Close))
        return false;
    m_codec.setParam(m_codec.instance, kParamFramesPerCall, 1);
    return true;
}

bool TmxMp123Decoder::Close()
{
    CloseById(m_codec, &TBMA_Close);
    return true;
}

void TmxMp123Decoder::SetParam(uint32_t id, int32_t value)
{
    if (m_codec.setParam)
        m_codec.setParam(m_codec.instance, id, value);
}

bool TmxMp123Decoder::Decode(const uint8_t* input, int length, uint8_t* output, int* outLength)
{
    return TmxDecodeAudioLoop(m_codec, "TmxMp123Decoder", input, length, output, outLength);
}

TmxAmrDecoder::~TmxAmrDecoder()
{
    Close();
}

bool TmxAmrDecoder::Open()
{
    Close();
    void** table = AmrInit();
    if (!table)
        return false;
    if (!m_codec.BindByIndex(table)) {
        AmrClose(table);
        m_codec.table = nullptr;
        return false;
    }
    m_codec.instance = m_codec.create();
    m_codec.setParam(m_codec.instance, 0, 4);
    m_codec.setParam(m_codec.instance, 1, 0);
    return true;
}

bool TmxAmrDecoder::Close()
{
    void** table = m_codec.table;
    m_codec.Release();
    AmrClose(table);
    m_codec.table = nullptr;
    return true;
}

bool TmxAmrDecoder::Decode(const uint8_t* input, int length, uint8_t* output, int* outLength)
{
    return TmxDecodeAudioLoop(m_codec, "TmxAmrDecoder", input, length, output, outLength);
}

bool TmxPcmDecoder::Decode(const uint8_t* input, int length, uint8_t* output, int* outLength)
{
    if (!input || length <= 0 || !output || !outLength)
        return false;
    const int n = length < *outLength ? length : *outLength;
    std::memcpy(output, input, n > 0 ? n : 0);
    *outLength = n > 0 ? n : 0;
    return true;
}

TmxH264Decoder::~TmxH264Decoder()
{
    Close();
}

bool TmxH264Decoder::Open()
{
    return OpenById(m_codec, &FAVC_Init, &FAVC_GetInstance, &FAVC_Close);
}

bool TmxH264Decoder::Close()
{
    CloseById(m_codec, &FAVC_Close);
    return true;
}

void TmxH264Decoder::SetParam(uint32_t id, int32_t value)
{
    if (m_codec.setParam)
        m_codec.setParam(m_codec.instance, id, value);
}

bool TmxH264Decoder::Decode(const uint8_t* input, int length, uint8_t* output, int* outLength)
{
    if (!input || length <= 0 || !m_codec.decode || !output || !outLength) {
        if (outLength)
            *outLength = 0;
        return false;
    }
    uint8_t* picture = nullptr;
    int size = 0;
    const int r = m_codec.decode(m_codec.instance, input, length, &picture, &size);
    const auto* planes = reinterpret_cast<const TmxPlanes*>(picture);
    if (r > 0 && size != 0 && planes && planes->y) {
        std::memcpy(output, planes, sizeof(TmxPlanes));
        *outLength = size;
        return true;
    }
    *outLength = 0;
    return false;
}

TmxDecoder* TmxCreateDecoder(uint32_t codec, int32_t videoSelector)
{
    switch (codec) {
        case 0x202:
            return new (std::nothrow) TmxAacDecoder;
        case 0x203:
            return new (std::nothrow) TmxMp123Decoder;
        case 0x204:
            return new (std::nothrow) TmxAmrDecoder;
        case 0x206:
            return new (std::nothrow) TmxPcmDecoder;
        case 0x102:
            if (videoSelector == 4 || videoSelector == 9)
                return nullptr;
            return new (std::nothrow) TmxH264Decoder;
        default:
            return nullptr;
    }
}
