#include "media/vidora/codecs/aac/AacFraming.h"

#include "media/vidora/codecs/aac/AacTables.h"

#include <cstring>

namespace {

constexpr int kAdtsHeaderBits = 56;

// Minimum aac_frame_length by protection_absent and number_of_raw_data_blocks_in_frame.
constexpr uint16_t kMinFrameLength[2][4] = {{10, 17, 22, 27}, {8, 9, 10, 11}};

// Each Decode call starts a new PCM output.
void StartPcm(AacDecoder* instance)
{
    instance->pcm.cursor = instance->pcm.data;
    instance->pcm.fill = 0;
}

void HandOutPcm(AacDecoder* instance, const AacCodec* codec, uint8_t** pcm, int32_t* pcmLength)
{
    TmxWorkBuffer& buffer = instance->pcm;
    buffer.fill = buffer.data ? static_cast<uint32_t>(buffer.cursor - buffer.data) : 0;
    // Scan mode only describes the stream.
    if (codec->scan || buffer.fill == 0)
        return;
    *pcm = buffer.data;
    *pcmLength = static_cast<int32_t>(buffer.fill);
}

// One raw data block through the codec's block decoder; a reader that ran past its data makes the
// block's result AAC_BITS_EXHAUSTED whatever the decoder said.
int DecodeBlock(AacDecoder* instance, TmxCheckedBits* bits, AacCodec* codec, AacStreamInfo* info)
{
    const int r = codec->blockDecoder(instance, bits, codec, info);
    if (r == AAC_NO_MEMORY)
        return r;
    return bits->Overrun() ? AAC_BITS_EXHAUSTED : r;
}

struct AdtsFields
{
    uint32_t id, layer, protectionAbsent, profile, rateIndex, channels, frameLength, blocks;
};

// Steps 1 to 5 of the header check over the 56 header bits in `bits`: 0, or the code.
int ReadAdtsFields(TmxCheckedBits* bits, bool strict, AdtsFields* f)
{
    bits->Skip(12);  // syncword, checked by the search
    f->id = bits->Read(1);
    f->layer = bits->Read(2);
    f->protectionAbsent = bits->Read(1);
    f->profile = bits->Read(2);
    f->rateIndex = bits->Read(4);
    bits->Skip(1);  // private_bit
    f->channels = bits->Read(3);
    bits->Skip(2);  // original_copy, home
    if (f->rateIndex >= 12)
        return AAC_ADTS_RATE_INDEX;
    if (strict && f->layer != 0)
        return AAC_ADTS_LAYER;
    if (strict && f->id == 1 && f->profile == 3)
        return AAC_ADTS_MPEG2_PROFILE;
    bits->Skip(2);  // copyright_identification_bit and _start
    f->frameLength = bits->Read(13);
    bits->Skip(11);  // adts_buffer_fullness
    f->blocks = bits->Read(2);
    if (f->frameLength < kMinFrameLength[f->protectionAbsent][f->blocks])
        return AAC_ADTS_BAD_LENGTH;
    return 0;
}

bool IsSync(const uint8_t* p)
{
    return p[0] == 0xFF && (p[1] & 0xF0) == 0xF0;
}

// The header check at q (input end e); 0 when the frame is accepted.
int CheckAdtsHeader(AacAdtsHeader* h, const AacCodec* codec, AacStreamInfo* info, const uint8_t* q,
                    const uint8_t* e)
{
    const int64_t available = int64_t(e - q) * 8;
    TmxCheckedBits bits(q, e - q);
    AdtsFields f{};
    int r = ReadAdtsFields(&bits, codec->strict != 0, &f);
    if (r) {
        h->resync = 1;
        return r;
    }
    h->protectionAbsent = static_cast<uint8_t>(f.protectionAbsent);
    h->profile = static_cast<uint8_t>(f.profile);
    h->samplingFrequencyIndex = static_cast<uint8_t>(f.rateIndex);
    h->channelConfiguration = static_cast<uint8_t>(f.channels);
    h->frameLength = static_cast<uint16_t>(f.frameLength);
    h->rawDataBlocks = static_cast<uint8_t>(f.blocks);
    if (int64_t(f.frameLength) * 8 > available)
        return AAC_ADTS_INCOMPLETE;
    if (h->resync && int64_t(f.frameLength) * 8 + kAdtsHeaderBits <= available) {
        const uint8_t* next = q + f.frameLength;
        AdtsFields n{};
        TmxCheckedBits nextBits(next, e - next);
        if (!IsSync(next) || ReadAdtsFields(&nextBits, codec->strict != 0, &n) != 0)
            r = AAC_ADTS_BAD_LENGTH;
        else if (n.profile != f.profile || n.rateIndex != f.rateIndex || n.channels != f.channels)
            r = AAC_ADTS_STREAM_CHANGED;
        if (r) {
            h->resync = 1;
            return r;
        }
    }
    h->resync = 0;
    info->objectType = static_cast<int32_t>(f.profile) + 1;
    info->channelConfig = static_cast<int32_t>(f.channels);
    info->sampleRate = kAacSampleRates[f.rateIndex];
    AacInstallBandTables(info, static_cast<int>(f.rateIndex), info->objectType);
    return 0;
}

bool IsFailure(int r)
{
    return r > 32;
}

// A condition of the input becomes the call's result unless a corrupt frame already failed it.
void Note(int* result, int code)
{
    if (!IsFailure(*result))
        *result = code;
}

}  // namespace

const uint8_t* AacAdtsSync(const uint8_t* p, const uint8_t* e)
{
    for (const uint8_t* q = p; q + 1 < e; ++q) {
        if (IsSync(q))
            return q;
    }
    return e > p && e[-1] == 0xFF ? e - 1 : e;
}

int32_t AacAdtsDecode(AacDecoder* instance, AacCodec* codec, AacStreamInfo* info, const uint8_t* data,
                      int32_t length, uint8_t** pcm, int32_t* pcmLength)
{
    auto* h = static_cast<AacAdtsHeader*>(instance->header);
    const uint8_t* const e = data + length;
    StartPcm(instance);
    uint32_t frames = 0;
    int framesTaken = 0;  // frames of this call handed to the block decoder
    int blocksPassed = 0;
    int result = 0;
    const uint8_t* q = data;
    while (q + 7 < e) {
        q = AacAdtsSync(q, e);
        if (!(q + 7 < e))
            break;
        const int r = CheckAdtsHeader(h, codec, info, q, e);
        if (r == AAC_ADTS_INCOMPLETE) {
            Note(&result, r);
            break;
        }
        if (r) {
            Note(&result, r);
            ++q;
            continue;
        }
        frames += h->rawDataBlocks + 1u;
        // The first frame of a call goes through whatever its blocks, so that frames of more blocks
        // than the limit still decode; a limit of 0 lets no frame through.
        if (frames > codec->frameLimit && (framesTaken > 0 || codec->frameLimit == 0)) {
            if (!codec->scan) {
                Note(&result, AAC_ADTS_FRAME_LIMIT);
                break;
            }
            codec->frameLimit = frames;
        }
        const int32_t payload = h->frameLength - 7;
        std::memcpy(instance->frameBuffer, q + 7, static_cast<size_t>(payload));
        instance->frameBytes = payload;
        TmxCheckedBits bits(instance->frameBuffer, payload);
        const bool crc = h->protectionAbsent == 0;
        int frameResult = 0;
        if (h->rawDataBlocks == 0) {
            if (crc && bits.BitsLeft() >= 16)
                h->crcCheck = static_cast<uint16_t>(bits.Read(16));
            frameResult = DecodeBlock(instance, &bits, codec, info);
            if (frameResult == 0)
                ++blocksPassed;
        } else {
            if (crc && bits.BitsLeft() >= 16 * (h->rawDataBlocks + 1)) {
                for (int i = 0; i < h->rawDataBlocks; ++i)
                    h->blockPositions[i] = static_cast<uint16_t>(bits.Read(16));
                h->crcCheck = static_cast<uint16_t>(bits.Read(16));
            }
            for (int i = 0; i <= h->rawDataBlocks; ++i) {
                const int b = DecodeBlock(instance, &bits, codec, info);
                if (b) {
                    // A block that failed leaves the reader at no known block boundary: the frame
                    // ends with it.
                    frameResult = b;
                    break;
                }
                if (crc) {
                    if (bits.BitsLeft() < 16) {
                        frameResult = AAC_ADTS_CRC_CUT;
                        break;
                    }
                    h->crcCheck = static_cast<uint16_t>(bits.Read(16));
                }
                ++blocksPassed;
            }
        }
        ++framesTaken;
        if (frameResult == AAC_NO_MEMORY) {
            result = frameResult;  // the frame stays for the next call
            break;
        }
        q += h->frameLength;
        if (IsFailure(frameResult) && blocksPassed > 0) {
            // A corrupt frame after good blocks: the call ends with what they produced, and the
            // corrupt frame counts as dropped.
            result = 0;
            break;
        }
        if (frameResult == 0 || blocksPassed > 0)
            result = frameResult;
        else
            Note(&result, frameResult);
    }
    instance->lastResult = result;
    HandOutPcm(instance, codec, pcm, pcmLength);
    return static_cast<int32_t>(q - data);
}

void AacAdtsDestroy(AacDecoder* instance)
{
    AacReleaseInstance(instance);
}

const uint8_t* AacAdifSearch(const uint8_t* p, const uint8_t* e)
{
    static const char kId[] = "ADIF";
    for (const uint8_t* q = p; q + 4 <= e; ++q) {
        if (std::memcmp(q, kId, 4) == 0)
            return q;
    }
    for (int partial = 3; partial >= 1; --partial) {
        if (e - p >= partial && std::memcmp(e - partial, kId, static_cast<size_t>(partial)) == 0)
            return e - partial;
    }
    return e;
}

namespace {

// Parses the ADIF header from `bits`: 0, or the code that ended the parse. *first is the first
// program config element read.
int ParseAdifHeader(AacAdifHeader* h, TmxCheckedBits* bits, const AacProgramConfig** first)
{
    bits->Skip(32);  // adif_id
    if (bits->Read(1))
        bits->Skip(72);  // copyright_id
    bits->Skip(2);       // original_copy, home
    h->bitstreamType = static_cast<uint8_t>(bits->Read(1));
    h->bitrate = bits->Read(23);
    const uint32_t count = bits->Read(4) + 1;
    for (AacProgramConfig* pce : h->programConfigs) {
        if (pce)
            pce->used = 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // adif_buffer_fullness precedes each program config element of a constant-rate stream.
        if (h->bitstreamType == 0)
            bits->Skip(20);
        AacProgramConfig* pce = nullptr;
        const int r = AacClaimProgramConfig(bits, h->programConfigs, &pce);
        if (r)
            return r;
        AacReadProgramConfig(bits, pce);
        if (bits->Overrun())
            return AAC_ADTS_INCOMPLETE;
        if (i == 0)
            *first = pce;
    }
    bits->Align();
    h->parsed = 1;
    return 0;
}

// Describes the stream from the first program config element of the header: object type, sample
// rate and band tables, as an ADTS header does.
void InstallFromProgramConfig(const AacProgramConfig* pce, AacStreamInfo* info)
{
    if (!pce || pce->samplingFrequencyIndex >= 12)
        return;
    info->objectType = pce->objectType + 1;
    info->sampleRate = kAacSampleRates[pce->samplingFrequencyIndex];
    AacInstallBandTables(info, pce->samplingFrequencyIndex, info->objectType);
}

}  // namespace

int32_t AacAdifDecode(AacDecoder* instance, AacCodec* codec, AacStreamInfo* info, const uint8_t* data,
                      int32_t length, uint8_t** pcm, int32_t* pcmLength)
{
    auto* h = static_cast<AacAdifHeader*>(instance->header);
    const uint8_t* const e = data + length;
    StartPcm(instance);
    int64_t start = 0;
    if (!h->parsed) {
        if (length < 14)
            return 0;
        const uint8_t* q = AacAdifSearch(data, e);
        if (e - q < 14)
            return static_cast<int32_t>(q - data);
        const int32_t copied =
            static_cast<int32_t>(e - q < kAacAdifHeaderBytes ? e - q : kAacAdifHeaderBytes);
        std::memcpy(instance->frameBuffer, q, static_cast<size_t>(copied));
        instance->frameBytes = copied;
        TmxCheckedBits bits(instance->frameBuffer, copied);
        const AacProgramConfig* first = nullptr;
        const int r = ParseAdifHeader(h, &bits, &first);
        if (r == AAC_ADTS_INCOMPLETE)
            return static_cast<int32_t>(q - data);
        if (r == 0)
            InstallFromProgramConfig(first, info);
        // After another code the raw data blocks follow all the same; the header is searched
        // again in the next call.
        start = (q - data) + (bits.Position() + 7) / 8;
    }
    if (start >= length)
        return static_cast<int32_t>(start);
    // The blocks are read in place: the checked reader stays inside the caller's input.
    TmxCheckedBits bits(data + start, length - start);
    int64_t consumed = start;  // up to the first block not decoded
    uint32_t frames = 0;
    while (bits.BitsLeft() > 8) {
        ++frames;
        if (frames > codec->frameLimit && frames > 1) {
            if (!codec->scan)
                break;
            codec->frameLimit = frames;
        }
        const int64_t before = bits.Position();
        const int r = DecodeBlock(instance, &bits, codec, info);
        // A block cut off by the end of the input is presented again with more data; one that
        // read nothing cannot be stepped over.
        if (r == AAC_BITS_EXHAUSTED || bits.Position() == before)
            break;
        bits.Align();
        consumed = start + bits.Position() / 8;
    }
    HandOutPcm(instance, codec, pcm, pcmLength);
    return static_cast<int32_t>(consumed);
}

void AacAdifDestroy(AacDecoder* instance)
{
    auto* h = static_cast<AacAdifHeader*>(instance->header);
    if (h) {
        for (AacProgramConfig*& pce : h->programConfigs)
            TmxFreeSafe(&pce);
    }
    AacReleaseInstance(instance);
}
