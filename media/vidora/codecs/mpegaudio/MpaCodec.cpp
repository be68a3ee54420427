// The MPEG audio codec object, its seven table entries and the decode loop that cuts the input
// into frames.
#include "media/vidora/codecs/mpegaudio/MpaCodec.h"

#include "media/vidora/codecs/mpegaudio/MpaInternal.h"

#include <cstring>

namespace {

uint32_t MpaGetVersion()
{
    return MPA_VERSION;
}

// Accepts null. The decoder's own buffers go first because the pointers to them live inside the
// decoder block, then the decoder, then the codec that points to it.
void MpaDestroy(void* object)
{
    auto* codec = static_cast<MpaCodec*>(object);
    if (!codec)
        return;
    if (MpaDecoder* decoder = codec->decoder) {
        TmxBufferFree(&decoder->pcm);
        TmxFreeSafe(&decoder->mainData);
        TmxFreeSafe(&decoder->overlap);
        TmxFree(&codec->decoder);
    }
    TmxFree(&codec);
}

// Either both blocks exist or null is returned, so a codec handed out has its decoder and the
// other entry points check only the codec pointer.
void* MpaCreate()
{
    auto* codec = static_cast<MpaCodec*>(TmxMallocz(sizeof(MpaCodec)));
    if (!codec)
        return nullptr;
    codec->decoder = static_cast<MpaDecoder*>(TmxMallocz(sizeof(MpaDecoder)));
    if (!codec->decoder) {
        TmxFree(&codec);
        return nullptr;
    }
    codec->matrix = &MpaMatrix32;
    // Null here leaves the synthesis with the single-slot `matrix`.
    codec->matrix4 = MpaHasAvx2() ? &MpaMatrix32x4Avx2 : nullptr;
    codec->window = MpaHasAvx2() ? &MpaWindow32Avx2 : &MpaWindow32;
    codec->kernelSet = AAC_KERNEL_SET_PLAIN;
    // One attempt per Decode call until CODEC_PARAM_MAX_FRAMES changes it.
    codec->frameLimit = 1;
    codec->info.samplesPerFrame = 1152;
    codec->info.version = 1;
    // Version 1 and sample rate index 3 are both reserved values, so the initial state equals no
    // valid header.
    MpaFrameHeader& header = codec->decoder->header;
    header.version = 1;
    header.sampleRateIndex = 3;
    header.frameError = 1;
    return codec;
}

int32_t MpaGetLastError(void* object)
{
    auto* codec = static_cast<MpaCodec*>(object);
    return codec ? codec->decoder->lastResult : -1;
}

void MpaSetParam(void* object, uint32_t id, int32_t value)
{
    auto* codec = static_cast<MpaCodec*>(object);
    if (!codec)
        return;
    switch (id) {
        case CODEC_PARAM_MAX_FRAMES:
            // With a limit of 0 or less and scan off, Decode stops before its first frame with
            // MPA_RESULT_LIMIT.
            codec->frameLimit = value;
            break;
        case CODEC_PARAM_STRICT:
            codec->strict = value;
            break;
        case CODEC_PARAM_SCAN:
            codec->scan = value;
            break;
        default:
            break;  // CODEC_PARAM_IGNORED and unknown ids
    }
}

int32_t MpaGetParam(void* object, uint32_t id)
{
    const auto* codec = static_cast<const MpaCodec*>(object);
    if (!codec)
        return -1;
    const MpaStreamInfo& info = codec->info;
    switch (id) {
        case CODEC_INFO_OBJECT_TYPE:
            return info.layerCode;
        case TBMA_INFO_LSF:
            return info.lsf;
        case TBMA_INFO_FREE_FORMAT:
            return info.freeFormat;
        case CODEC_INFO_FRAME_LENGTH:
            return info.samplesPerFrame;
        // The version bits of the stream's header, not MPA_VERSION; 1 until a header has been
        // accepted.
        case CODEC_ENTRY_VERSION:
            return info.version;
        case TBMA_INFO_CHANNEL_MODE:
            return info.mode;
        case CODEC_INFO_SAMPLE_RATE:
            return info.sampleRate;
        case CODEC_INFO_CHANNELS:
            return info.channels;
        case CODEC_INFO_BITRATE:
            return info.bitRate;
        default:
            return -1;
    }
}

// Room for this frame's PCM behind what the call has produced. The first reservation of a call
// is sized for the frame limit; a growth keeps the PCM already produced.
bool ReservePcm(MpaCodec* codec, TmxWorkBuffer* pcm, int64_t frameBytes)
{
    // The cursor marks the end of the finished frames, so this is the number of bytes a growth has
    // to carry over; 0 before the first allocation.
    const int64_t used = pcm->cursor && pcm->data ? pcm->cursor - pcm->data : 0;
    if (used + frameBytes <= int64_t(pcm->capacity))
        return true;
    // A stereo frame of 1152 samples takes 1152 x 2 x 2 = 4608 bytes, so a limit of 10 reserves
    // 46080 at once.
    int64_t want = frameBytes * (codec->frameLimit > 1 ? codec->frameLimit : 1);
    if (want > (int64_t(1) << 24))
        want = int64_t(1) << 24;  // a huge limit is met by growing, not by one huge block
    if (want < used + frameBytes)
        want = used + frameBytes;
    if (want > int64_t(kTmxMaxAlloc))
        return false;
    auto* grown = static_cast<uint8_t*>(TmxMalloc(static_cast<size_t>(want)));
    if (!grown)
        return false;
    if (used > 0)
        std::memcpy(grown, pcm->data, static_cast<size_t>(used));
    TmxFreeSafe(&pcm->data);
    // The cursor must move to the same offset in the new block, as the old one is gone; the frame
    // about to be decoded is written there.
    pcm->data = grown;
    pcm->capacity = static_cast<uint32_t>(want);
    pcm->cursor = grown + used;
    return true;
}

// Decodes the frame at `frame` (its header already parsed) and writes its PCM at the cursor.
int32_t DecodeFrame(MpaCodec* codec, MpaDecoder* decoder, const uint8_t* frame)
{
    // The cursor stays at the start of this frame's PCM; the caller advances it by `count` samples
    // once the result is known.
    const MpaStreamInfo& info = codec->info;
    const int64_t frameBytes = int64_t(info.samplesPerFrame) * info.channels * 2;
    if (!ReservePcm(codec, &decoder->pcm, frameBytes))
        return MPA_RESULT_NO_MEMORY;
    decoder->pcm.count = info.samplesPerFrame * info.channels;
    MpaBits bits;
    bits.Init(frame, decoder->header.frameLength);
    // Steps over the header, and below over the CRC word, both already taken from the bytes by the
    // caller, so the layer decoder starts at its own data.
    bits.Read(32);
    if (decoder->header.protection == 0)
        bits.Read(16);
    int32_t code;
    switch (info.layerCode) {
        case 32:
            code = MpaDecodeLayer1(decoder, &bits, frame, codec, &info);
            break;
        case 33:
            code = MpaDecodeLayer2(decoder, &bits, frame, codec, &info);
            break;
        default:
            code = MpaDecodeLayer3(decoder, &bits, frame, codec, &info);
            break;
    }
    // Codes up to 32 mark a damaged frame, which is still synthesised and so still yields its full
    // PCM length. The slot count is 36 for 1152 samples and 12 for 384.
    if (code <= 32) {
        MpaSynthesize(codec, decoder, info.samplesPerFrame / 32, info.channels,
                      reinterpret_cast<int16_t*>(decoder->pcm.cursor));
    }
    return code;
}

// The first sync word (0xFF, then a byte with its top three bits set) in [p, end); end - 1 when
// only the last byte is 0xFF, end when there is none.
const uint8_t* FindSync(const uint8_t* p, const uint8_t* end)
{
    for (; p + 1 < end; ++p) {
        // The search leaves out the last byte, so p[1] below is always inside the input. Needs at
        // least one byte before `end`.
        p = static_cast<const uint8_t*>(std::memchr(p, 0xFF, static_cast<size_t>(end - p - 1)));
        if (!p)
            break;
        if ((p[1] & 0xE0) == 0xE0)
            return p;
    }
    return end[-1] == 0xFF ? end - 1 : end;
}

// Returns the bytes consumed, which may be fewer than `length`; the caller presents the rest
// again. The PCM handed out lies in the decoder's own buffer, and the next call writes over it.
int32_t MpaDecode(void* object, const uint8_t* data, int32_t length, uint8_t** pcmOut, int32_t* pcmLength)
{
    if (!pcmOut || !pcmLength)
        return 0;
    *pcmOut = nullptr;
    *pcmLength = 0;
    auto* codec = static_cast<MpaCodec*>(object);
    if (!codec || !data || length <= 0)
        return 0;
    MpaDecoder* decoder = codec->decoder;
    TmxWorkBuffer& pcm = decoder->pcm;
    pcm.cursor = pcm.data;
    pcm.fill = 0;
    const uint8_t* position = data;
    const uint8_t* const end = data + length;
    int32_t attempts = 0;
    int32_t result = 0;
    while (end - position > 4) {
        // A refused header uses up an attempt just as a decoded frame does.
        ++attempts;
        if (attempts > codec->frameLimit) {
            if (codec->scan) {
                // Scanning raises the limit instead of stopping, and the raised value stays in the
                // codec: three frames found under a limit of 1 leave it at 3 or more, which also
                // sizes a later PCM reservation.
                codec->frameLimit = attempts;
            } else {
                // The code of a refused last attempt is kept: it tells more than the limit.
                if (result == 0)
                    result = MPA_RESULT_LIMIT;
                break;
            }
        }
        position = FindSync(position, end);
        // Bytes before the sync count as consumed, while a sync word or lone 0xFF too near the end
        // is left for the next call.
        if (end - position <= 4)
            break;
        const int32_t code = MpaHeaderStep(&decoder->header, position, end - position, codec, &codec->info);
        // The position stays on the sync word, so the whole frame can be given again with more
        // input.
        if (code == MPA_RESULT_CUT) {
            result = code;
            break;
        }
        // A false sync: the search resumes one byte further on. The code lasts only until a later
        // frame is decoded or refused.
        if (code != 0) {
            result = code;
            ++position;
            continue;
        }
        MpaFrameHeader& header = decoder->header;
        if (header.protection == 0) {
            if (end - position < 6)
                break;
            header.crcWord = uint32_t(position[4]) << 8 | position[5];
        }
        // A scan only walks from header to header, so it returns no PCM.
        if (!codec->scan) {
            result = DecodeFrame(codec, decoder, position);
            // A failed call leaves this frame unconsumed, but the PCM of the frames before it is
            // still returned.
            if (result > 32)
                break;
            if (pcm.cursor) {
                // `count` covers all channels at two bytes a sample: 2304 samples move the cursor
                // 4608 bytes.
                pcm.cursor += int64_t(pcm.count) * 2;
                pcm.fill = static_cast<uint32_t>(pcm.cursor - pcm.data);
            }
            if (result != 0)
                header.frameError = 1;
        }
        position += header.frameLength;
    }
    decoder->lastResult = result;
    *pcmOut = pcm.fill > 0 ? pcm.data : nullptr;
    *pcmLength = static_cast<int32_t>(pcm.fill);
    return static_cast<int32_t>(position - data);
}

}  // namespace

// The table holds only function pointers; all decoding state is in the objects Create makes, so
// one table serves several decoders.
extern "C" CodecTable* TBMA_Init()
{
    auto* table = static_cast<CodecTable*>(TmxMallocz(sizeof(CodecTable)));
    if (!table)
        return nullptr;
    table->GetVersion = &MpaGetVersion;
    table->Create = &MpaCreate;
    table->Destroy = &MpaDestroy;
    table->Decode = &MpaDecode;
    table->GetLastError = &MpaGetLastError;
    table->SetParam = &MpaSetParam;
    table->GetParam = &MpaGetParam;
    return table;
}
