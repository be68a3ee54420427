// Frame headers: the checks, the stream information, the frame length with the confirmation by
// the following header, the free-format rate measurement, and the CRC-16 of protected frames.
#include "media/vidora/codecs/mpegaudio/MpaInternal.h"

namespace {

// kbit/s by row (layer + 3 for MPEG-1, else version / 2 + layer - 1) and index; 0xFF00 marks
// indexes that are refused before any lookup.
constexpr uint16_t kBitRates[7][16] = {
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0xFF00},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0xFF00},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0xFF00},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0xFF00},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0xFF00},
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0xFF00},
};

// Hz by version and index.
constexpr int32_t kSampleRates[4][4] = {
    {11025, 12000, 8000, 0}, {0, 0, 0, 0}, {22050, 24000, 16000, 0}, {44100, 48000, 32000, 0}};

bool IsSync(const uint8_t* p)
{
    return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0;
}

uint32_t Be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Whether the header at `p` parses and belongs to the same stream as `header`.
bool Confirms(const uint8_t* p, const MpaFrameHeader& header, bool strict)
{
    if (!IsSync(p))
        return false;
    MpaFrameHeader next = header;
    MpaStreamInfo scratch{};
    return MpaParseHeader(Be32(p), &next, &scratch, strict) == 0 && next.version == header.version &&
           next.layer == header.layer && next.sampleRateIndex == header.sampleRateIndex;
}

// The largest free-format rate in kbit/s a stream may have.
int32_t FreeFormatLimit(const MpaFrameHeader& header)
{
    if (header.version == 0)
        return 64;
    if (header.version == 2)
        return header.layer == 3 ? 256 : 160;
    return header.layer == 3 ? 448 : header.layer == 2 ? 384 : 320;
}

// Measures the rate of a free-format frame from the distance to the next header of its stream.
int32_t MeasureFreeFormat(MpaFrameHeader* header, const uint8_t* frame, int64_t available, MpaCodec* codec,
                          MpaStreamInfo* info, int32_t* length)
{
    const int32_t slots = info->layerCode == 34 && info->lsf ? 72 : 144;
    // Candidates start 4 bytes after the reader's start, itself 4 bytes after the sync word.
    for (int64_t q = 8; q + 4 <= available; ++q) {
        // A sync pattern inside the audio data is no header of the stream: the search goes on
        // to the next one, so that such a frame is not lost.
        if (!IsSync(frame + q) || !Confirms(frame + q, *header, codec->strict != 0))
            continue;
        // The least rate in bit/s whose frame length is the distance measured, so that the
        // frames after this one, whose lengths come from the rate, keep their places.
        const int64_t n = q;
        const int64_t units = header->layer == 3 ? n / 4 - header->padding : n - header->padding;
        const int64_t perUnit = header->layer == 3 ? 12 : slots;
        const int64_t rate = (units * info->sampleRate + perUnit - 1) / perUnit;
        if (rate < 8000) {
            q += 3;  // the next search starts 4 bytes after this candidate
            continue;
        }
        if (rate > int64_t(FreeFormatLimit(*header)) * 1000)
            return MPA_RESULT_FREE_FORMAT;
        header->freeFormatRate = static_cast<int32_t>(rate);
        info->bitRate = header->freeFormatRate;
        info->freeFormat = 1;
        *length = static_cast<int32_t>(n);
        return 0;
    }
    return MPA_RESULT_CUT;
}

uint16_t g_crcTable[256];

bool MakeCrcTable()
{
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 8;
        for (int k = 0; k < 8; ++k)
            c = (c & 0x8000) ? (c << 1) ^ 0x8005 : c << 1;
        g_crcTable[i] = static_cast<uint16_t>(c);
    }
    return true;
}

const bool g_crcReady = MakeCrcTable();

}  // namespace

int32_t MpaParseHeader(uint32_t word, MpaFrameHeader* header, MpaStreamInfo* info, bool strict)
{
    const uint32_t version = word >> 19 & 3;
    const uint32_t layer = word >> 17 & 3;
    const uint32_t rateIndex = word >> 12 & 15;
    const uint32_t sampleIndex = word >> 10 & 3;
    const uint32_t padding = word >> 9 & 1;
    const uint32_t mode = word >> 6 & 3;
    int32_t code = 0;
    if (version == 1)
        code = MPA_RESULT_VERSION;
    else if (layer == 0 || (version == 0 && layer != 1))
        code = MPA_RESULT_LAYER;
    else if (rateIndex == 15 || (version == 0 && rateIndex > 8))
        code = MPA_RESULT_BITRATE;
    else if (sampleIndex == 3)
        code = MPA_RESULT_SAMPLE_RATE;
    else if (sampleIndex != 0 && padding && rateIndex != 0)
        code = MPA_RESULT_PADDING;
    // The bit rates MPEG-1 Layer II allows depend on the mode; the lower sampling frequencies
    // allow every rate with every mode.
    else if (layer == 2 && version == 3 &&
             (((rateIndex == 1 || rateIndex == 2 || rateIndex == 3 || rateIndex == 5) && mode != 3) ||
              (rateIndex >= 11 && mode == 3)))
        code = MPA_RESULT_MODE;
    else if (strict && (word & 3) == 2)
        code = MPA_RESULT_EMPHASIS;
    if (code != 0) {
        header->frameError = 1;
        return code;
    }
    header->version = static_cast<uint8_t>(version);
    header->layer = static_cast<uint8_t>(layer);
    header->protection = static_cast<uint8_t>(word >> 16 & 1);
    header->bitRateIndex = static_cast<uint8_t>(rateIndex);
    header->sampleRateIndex = static_cast<uint8_t>(sampleIndex);
    header->padding = static_cast<uint8_t>(padding);
    header->mode = static_cast<uint8_t>(mode);
    header->modeExtension = static_cast<uint8_t>(word >> 4 & 3);
    if (header->protection == 0) {
        // Third byte first in memory, as the CRC reads them.
        header->crcHeaderBytes = (word >> 8 & 0xFF) | (word & 0xFF) << 8;
    }
    const uint32_t row = version == 3 ? layer + 3 : version / 2 + layer - 1;
    info->sampleRate = kSampleRates[version][sampleIndex];
    info->version = static_cast<int32_t>(version);
    info->lsf = version < 3 ? 1 : 0;
    info->layerCode = 35 - static_cast<int32_t>(layer);
    info->samplesPerFrame = layer == 3 ? 384 : (layer == 1 && version < 3) ? 576 : 1152;
    info->bitRate = kBitRates[row][rateIndex] * 1000;
    info->mode = static_cast<int32_t>(mode);
    info->channels = mode == 3 ? 1 : 2;
    return 0;
}

int32_t MpaHeaderStep(MpaFrameHeader* header, const uint8_t* frame, int64_t available, MpaCodec* codec,
                      MpaStreamInfo* info)
{
    if (available < 4)
        return MPA_RESULT_CUT;
    const bool strict = codec->strict != 0;
    int32_t code = MpaParseHeader(Be32(frame), header, info, strict);
    if (code != 0)
        return code;
    if (info->bitRate > 0) {
        header->freeFormatRate = 0;
        info->freeFormat = 0;
    } else if (header->freeFormatRate > 0) {
        info->bitRate = header->freeFormatRate;
    }
    int32_t length = 0;
    if (info->bitRate > 0) {
        const int64_t rate = info->bitRate;
        const int64_t sampleRate = info->sampleRate;
        if (header->layer == 3)
            length = static_cast<int32_t>((12 * rate / sampleRate + header->padding) * 4);
        else if (header->layer == 1 && info->lsf)
            length = static_cast<int32_t>(72 * rate / sampleRate + header->padding);
        else
            length = static_cast<int32_t>(144 * rate / sampleRate + header->padding);
        if (int64_t(length) > available)
            code = MPA_RESULT_CUT;
        else if (header->frameError && int64_t(length) + 4 <= available &&
                 !Confirms(frame + length, *header, strict))
            code = MPA_RESULT_NEXT_HEADER;
    } else {
        code = MeasureFreeFormat(header, frame, available, codec, info, &length);
    }
    if (code == MPA_RESULT_CUT)
        return code;
    header->frameLength = length;
    header->frameError = code != 0 ? 1 : 0;
    return code;
}

uint32_t MpaCrc16(const uint8_t* bytes, int64_t bits, uint32_t crc)
{
    (void)g_crcReady;
    crc &= 0xFFFF;
    int64_t i = 0;
    for (; i + 8 <= bits; i += 8)
        crc = ((crc << 8) ^ g_crcTable[((crc >> 8) ^ bytes[i >> 3]) & 0xFF]) & 0xFFFF;
    if (i < bits) {
        const uint32_t last = bytes[i >> 3];
        for (int k = 0; i < bits; ++i, ++k) {
            const uint32_t bit = (last >> (7 - k)) & 1;
            const uint32_t top = (crc >> 15) & 1;
            crc = (crc << 1) & 0xFFFF;
            if (top ^ bit)
                crc ^= 0x8005;
        }
    }
    return crc;
}
