/*
 * Wraps codec operation tables in decoder classes with one Open, Decode and Close interface, and
 * picks the class for a codec number. Open gets a table from an init function, binds its seven
 * operations into a TmxTableBinding and creates an instance; Close undoes this in reverse. The
 * AAC, MPEG audio and AMR decoders share TmxDecodeAudioLoop, which calls the codec until a packet
 * is used up, while H.264 makes one call per packet and PCM is copied without a table. Parameters
 * can be set only between Open and Close, because the bound pointers are null outside that span.
 */
#include "media/vidora/Decoder/TmxDecoder.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/codecs/aac/AacCodec.h"
#include "media/vidora/codecs/mpegaudio/MpaCodec.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

template <typename T>
T As(void* entry)
{
    return reinterpret_cast<T>(entry);
}

using TmxCodecLookup = void* (*)(const CodecTable*, uint32_t);
using TmxCodecClose = void* (*)(CodecTable*);

// The instance is destroyed before the table is closed, as its destroy function comes from that
// table. Calling this again does nothing, since Release and the last line leave only nulls.
void CloseById(TmxTableBinding& codec, TmxCodecClose close)
{
    auto* table = static_cast<CodecTable*>(codec.table);
    codec.Release();
    if (table)
        close(table);
    codec.table = nullptr;
}

// Binds `codec` from the table `init` makes, then creates the instance. False without a table,
// when an operation is missing, or when the codec cannot make an instance.
bool OpenById(TmxTableBinding& codec, TmxCodecInit init, TmxCodecLookup lookup, TmxCodecClose close)
{
    // Opening an open codec first closes it, so a reopen starts with a new instance and leaks
    // neither table nor instance.
    CloseById(codec, close);
    CodecTable* table = init ? init() : nullptr;
    if (!table)
        return false;
    // BindById stores the table before it looks up the entries, so after a partial bind CloseById
    // still finds the table to close.
    if (!codec.BindById(table, lookup)) {
        CloseById(codec, close);
        return false;
    }
    codec.instance = codec.create();
    if (!codec.instance) {
        CloseById(codec, close);
        return false;
    }
    return true;
}

}  // namespace

TmxDecoder::~TmxDecoder() = default;

bool TmxTableBinding::BindById(CodecTable* t, void* (*lookup)(const CodecTable*, uint32_t))
{
    table = t;
    info = As<TmxCodecInfo>(lookup(t, CODEC_ENTRY_VERSION));
    create = As<TmxCodecCreate>(lookup(t, CODEC_ENTRY_CREATE));
    destroy = As<TmxCodecDestroy>(lookup(t, CODEC_ENTRY_DESTROY));
    decode = As<TmxCodecDecode>(lookup(t, CODEC_ENTRY_DECODE));
    status = As<TmxCodecStatus>(lookup(t, CODEC_ENTRY_LASTERROR));
    setParam = As<TmxCodecSetParam>(lookup(t, CODEC_ENTRY_SETPARAM));
    getParam = As<TmxCodecGetParam>(lookup(t, CODEC_ENTRY_GETPARAM));
    // All seven are required, so code that runs after a successful Open may call an operation
    // without testing it.
    return info && create && destroy && decode && status && setParam && getParam;
}

// The AMR table has status last, at 6, after set-param and get-param, so the indexes here have to
// follow AmrInit's order.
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

// Leaves `table` alone: closing it is up to the caller, which knows the matching close function.
// The cleared pointers are what SetParam, Decode and SampleRate test to recognise a closed codec.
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

// *outLength is the room in `output` on entry and the bytes written on success; when this returns
// false it is left unchanged. Example: an AMR packet of five 32-byte frames, at 4 frames a call,
// takes one call for 128 bytes (1280 bytes of PCM) and one for 32 (320), giving 1600.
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
        // A codec that claims more than it was given must not move `input` past the end of the
        // packet.
        if (n > remaining)
            n = remaining;
        input += n > 0 ? n : 0;
        const int e = codec.status(codec.instance);
        // Tested before the PCM is looked at, so output that comes with an error is not copied.
        if (e > 32) {
            TmxLog(__FILE__, " Eror ", "%s Decode Last error %d", name, e);
            // The PCM of the earlier calls over this packet stays; only the failing part is lost.
            if (produced == 0)
                return false;
            break;
        }
        if (pcm && pcmLength > 0) {
            // With room for 1000 bytes and 640 written, another 640 do not fit: the loop ends and
            // *outLength is 640. A block is never split.
            if (produced + pcmLength > capacity)
                break;  // the rest of the packet does not fit: dropped
            std::memcpy(at, pcm, pcmLength);
            produced += pcmLength;
            at += pcmLength & ~1;
        }
        // A codec that consumes nothing, as AmrDecode does on a cut-off frame, returns 0 and ends
        // the loop; without the n > 0 test it would spin.
        remaining -= n;
    } while (remaining > 0 && n > 0);
    *outLength = produced;
    return true;
}

// A registered init function wins; TAAC_Init is used only while the slot is empty.
TmxCodecInit TmxAacCodecInit()
{
    const TmxCodecInit registered = TmxRegisteredCodecInit(0x202);
    return registered ? registered : &TAAC_Init;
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
    // Has to come after OpenById, since the parameters belong to the instance, and is repeated on
    // every Open because each one makes a new instance.
    m_codec.setParam(m_codec.instance, TAAC_PARAM_STREAM_FORMAT, TAAC_FORMAT_ADTS);
    m_codec.setParam(m_codec.instance, CODEC_PARAM_MAX_FRAMES, 4);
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

// Makes one decode call in scan mode to learn the stream's format. The scan and one-frame settings
// stay on the instance, so it needs a new Open before it is used for normal decoding.
bool TmxAacDecoder::ProbeDecode(const uint8_t* input, int length, uint8_t* output, int* outLength)
{
    if (!input || length <= 0 || !output || !outLength || !m_codec.decode || !m_codec.status ||
        !m_codec.setParam)
        return false;
    const int capacity = *outLength;
    *outLength = 0;
    m_codec.setParam(m_codec.instance, CODEC_PARAM_SCAN, 1);
    m_codec.setParam(m_codec.instance, CODEC_PARAM_MAX_FRAMES, 1);
    uint8_t* pcm = nullptr;
    int pcmLength = 0;
    m_codec.decode(m_codec.instance, input, length, &pcm, &pcmLength);
    const int e = m_codec.status(m_codec.instance);
    if (e >= 33) {
        TMX_LOG_ERROR("TmxAacDecoder Decode Last error %d", e);
        return false;
    }
    // A scan gives no PCM; whatever a registered table hands out is copied as far as it fits.
    if (pcm && pcmLength > 0) {
        const int n = pcmLength < capacity ? pcmLength : capacity;
        std::memcpy(output, pcm, n);
        *outLength = n;
    }
    return true;
}

// kNoDecoder means that no codec could be opened; kFailed covers both a decode error and a scan
// that found no sample rate. A temporary decoder is used, so the scan settings touch no playing
// one.
TmxAacProbeResult TmxAacProbe(const uint8_t* data, int length, int32_t* rate, int32_t* channels)
{
    *rate = 0;
    *channels = 0;
    TmxAacDecoder decoder;
    if (!decoder.Open())
        return TmxAacProbeResult::kNoDecoder;
    std::vector<uint8_t> pcm(100000);
    int out = 50000;
    const bool probed = decoder.ProbeDecode(data, length, pcm.data(), &out);
    *rate = decoder.SampleRate();
    *channels = decoder.Channels();
    // The rate and channels are read before this, because closing clears getParam and both getters
    // would then return 0.
    decoder.Close();
    return probed && *rate > 0 ? TmxAacProbeResult::kDescribed : TmxAacProbeResult::kFailed;
}

int32_t TmxAacDecoder::SampleRate() const
{
    return m_codec.getParam ? m_codec.getParam(m_codec.instance, CODEC_INFO_SAMPLE_RATE) : 0;
}

int32_t TmxAacDecoder::Channels() const
{
    return m_codec.getParam ? m_codec.getParam(m_codec.instance, CODEC_INFO_CHANNELS) : 0;
}

TmxCodecInit TmxMp123CodecInit()
{
    const TmxCodecInit registered = TmxRegisteredCodecInit(0x203);
    return registered ? registered : &TBMA_Init;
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
    // One frame per call; TmxDecodeAudioLoop gathers the frames of a longer packet.
    m_codec.setParam(m_codec.instance, CODEC_PARAM_MAX_FRAMES, 1);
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

// True means that no error came before the first PCM; a later error in the data does not change
// the answer.
bool TmxMp123Decodes(const uint8_t* data, int length)
{
    TmxMp123Decoder decoder;
    if (!decoder.Open())
        return false;
    // Room for the PCM of every frame a packet of this length can hold (a frame has 48 bytes or
    // more and gives at most 1152 stereo samples).
    std::vector<uint8_t> pcm((static_cast<size_t>(length) / 48 + 1) * 1152 * 4);
    // A length of 480 gives (480 / 48 + 1) * 1152 * 4 = 50688 bytes of room.
    int produced = static_cast<int>(pcm.size());
    const bool decoded = decoder.Decode(data, length, pcm.data(), &produced);
    decoder.Close();
    return decoded;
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
    // AmrDecode's own default is one frame per call; this raises it to 4. The next call keeps it
    // decoding rather than just counting.
    m_codec.setParam(m_codec.instance, 0, 4);
    m_codec.setParam(m_codec.instance, 1, 0);
    return true;
}

bool TmxAmrDecoder::Close()
{
    void* table = m_codec.table;
    m_codec.Release();
    // AmrClose gets the pointer by value and accepts null, so a second Close is harmless, but the
    // member has to be cleared by hand.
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
    // Input beyond the room in `output` is cut off and the call still succeeds; a negative room
    // copies nothing.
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
    // Unlike the audio loop, a failure here also sets *outLength to 0.
    if (!input || length <= 0 || !m_codec.decode || !output || !outLength) {
        if (outLength)
            *outLength = 0;
        return false;
    }
    uint8_t* picture = nullptr;
    int size = 0;
    const int r = m_codec.decode(m_codec.instance, input, length, &picture, &size);
    const auto* planes = reinterpret_cast<const TmxPlanes*>(picture);
    // The codec can take input without finishing a picture, so a result counts only with a
    // positive return, a size and a luma pointer.
    if (r > 0 && size != 0 && planes && planes->y) {
        // Copies the record of plane pointers, not the pixels they point to, so `output` needs
        // sizeof(TmxPlanes) bytes whatever the picture size.
        std::memcpy(output, planes, sizeof(TmxPlanes));
        *outLength = size;
        return true;
    }
    *outLength = 0;
    return false;
}

// The caller owns the result and has to open it. Null stands for an unknown codec, a refused
// selector or failed allocation alike, so callers must test for it.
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
            // The selector matters for this codec alone; the other cases ignore it.
            if (videoSelector == 4 || videoSelector == 9)
                return nullptr;
            return new (std::nothrow) TmxH264Decoder;
        case 0x103:
            return new (std::nothrow) TmxMpeg4H263Decoder(1);
        case 0x104:
            return new (std::nothrow) TmxMpeg4H263Decoder(0);
        default:
            return nullptr;
    }
}
