/*
 * Finds, measures and describes frames in raw H.264, AMR, MPEG audio and AAC bytes, and reads
 * ID3v2 tags. Nothing is remembered here between calls: the one search that spans them, for the
 * end of an H.264 access unit, keeps its place in the caller's TmxH264Scan. Picture sizes come
 * from unescaping a parameter set and walking its fields bit by bit. The audio parsers take a
 * header apart with shifts and tables, and the sync and duration functions build on them. Results
 * come back as return values and through out pointers.
 */
#include "media/vidora/Demuxer/Common/TmxEsFrames.h"

#include "media/vidora/Common/TmxBits.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// Types 3 and 4, the later partitions of a slice, are left out, so in the access unit search they
// neither open nor end a picture.
bool IsSlice(int type)
{
    return type == 1 || type == 2 || type == 5;
}

// An unsigned Exp-Golomb code; all ones when it is longer than 32 bits.
uint32_t Ue(TmxCheckedBits& bits)
{
    // The count of leading zeros tells how many bits follow the first 1. For 00101 it is 2, and
    // the value is (4 - 1) + 1 = 4.
    int zeros = 0;
    while (bits.Read(1) == 0) {
        if (bits.Overrun() || ++zeros > 31)
            return 0xFFFFFFFFu;
    }
    return zeros ? (1u << zeros) - 1 + bits.Read(zeros) : 0;
}

int32_t Se(TmxCheckedBits& bits)
{
    // Odd codes are positive and even ones negative or zero: 1, 2, 3, 4 become 1, -1, 2, -2. The
    // all-ones failure value wraps to 0 in k + 1 and so gives 0.
    const uint32_t k = Ue(bits);
    return k & 1 ? static_cast<int32_t>((k + 1) / 2) : -static_cast<int32_t>(k / 2);
}

void SkipScalingList(TmxCheckedBits& bits, int size)
{
    int last = 8;
    int next = 8;
    for (int j = 0; j < size && !bits.Overrun(); ++j) {
        // A next of 0 ends the coded deltas: the remaining entries repeat `last` and take no bits.
        // Reading on would shift every field after the list.
        if (next != 0) {
            // A delta outside -128..127 is out of range for the stream but must not overflow here.
            const int64_t sum = int64_t(last) + Se(bits) + 256;
            // The second remainder brings negative sums into 0..255: last 8 with delta -300 gives
            // -36, which becomes 220.
            next = static_cast<int>((sum % 256 + 256) % 256);
        }
        last = next == 0 ? last : next;
    }
}

struct SpsSize
{
    uint32_t id;
    int32_t width;
    int32_t height;
};

// Reads the size from an SPS payload (emulation prevention bytes removed, after the NAL header).
bool ReadSps(const std::vector<uint8_t>& rbsp, SpsSize* out)
{
    // The fields have variable lengths and no index, so each one before the size must be read or
    // skipped exactly, even when its value is not used.
    TmxCheckedBits bits(rbsp.data(), static_cast<int64_t>(rbsp.size()));
    const uint32_t profile = bits.Read(8);
    bits.Skip(16);  // constraint flags, level
    out->id = Ue(bits);
    // This also catches the all-ones value Ue gives for an unreadable code.
    if (out->id > 31)
        return false;
    // These profiles carry the chroma format, bit depths and scaling lists at this point. For the
    // others the next field is already the frame number length.
    switch (profile) {
        case 100:
        case 110:
        case 122:
        case 244:
        case 44:
        case 83:
        case 86:
        case 118:
        case 128:
        case 138:
        case 139:
        case 134:
        case 135: {
            const uint32_t chroma = Ue(bits);
            if (chroma > 3)
                return false;
            if (chroma == 3)
                bits.Skip(1);
            Ue(bits);  // bit depths
            Ue(bits);
            bits.Skip(1);
            if (bits.Read(1)) {
                // There are 8 lists, or 12 for chroma format 3. The first six have 16 entries and
                // the rest 64, and each is present only if its own flag is set.
                for (int i = 0; i < (chroma == 3 ? 12 : 8); ++i)
                    if (bits.Read(1))
                        SkipScalingList(bits, i < 6 ? 16 : 64);
            }
            break;
        }
        default:
            break;
    }
    Ue(bits);  // log2 of the largest frame number
    const uint32_t pocType = Ue(bits);
    if (pocType == 0) {
        Ue(bits);
    } else if (pocType == 1) {
        bits.Skip(1);
        Se(bits);
        Se(bits);
        const uint32_t cycle = Ue(bits);
        // The limit bounds the loop below, which a damaged code could otherwise make run for
        // billions of rounds.
        if (cycle > 255)
            return false;
        for (uint32_t i = 0; i < cycle; ++i)
            Se(bits);
    } else if (pocType != 2) {
        return false;
    }
    Ue(bits);  // reference frames
    bits.Skip(1);
    const uint32_t columns = Ue(bits);
    const uint32_t mapRows = Ue(bits);
    const uint32_t frameOnly = bits.Read(1);
    if (!frameOnly)
        bits.Skip(1);
    bits.Skip(1);
    uint32_t right = 0;
    uint32_t bottom = 0;
    if (bits.Read(1)) {
        // The left and top crops are read to keep the place in the stream, but they do not enter
        // the size.
        Ue(bits);
        right = Ue(bits);
        Ue(bits);
        bottom = Ue(bits);
    }
    // Checked before the arithmetic: with both counts below 1024 the products below fit easily in
    // 32 bits.
    if (bits.Overrun() || columns >= 1024 || mapRows >= 1024)
        return false;
    // With frameOnly 0 a map row covers two macroblock rows. Example: columns 119, mapRows 67,
    // frameOnly 1 and bottom crop 4 give 16 * 120 = 1920 by 16 * 68 - 8 = 1080.
    const int64_t rows = (2 - static_cast<int64_t>(frameOnly)) * (mapRows + 1);
    out->width = static_cast<int32_t>(16 * (int64_t(columns) + 1) - 2 * (right < 7 ? right : 7));
    out->height = static_cast<int32_t>(16 * rows - 2 * (bottom < 7 ? bottom : 7));
    return out->width > 0 && out->height > 0;
}

constexpr int32_t kSampleRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                      16000, 12000, 11025, 8000,  7350,  0,     0,     0};

}  // namespace

int32_t H264AccessUnitEnd(const uint8_t* data, int32_t length, TmxH264Scan* scan)
{
    if (!data || !scan || length <= 0)
        return 0;
    // The scan resumes where the last call stopped, so bytes are not searched again as the buffer
    // grows. The caller must keep the unit's earlier bytes in place, since positions count from
    // its start.
    int32_t i = scan->position;
    int32_t zeros = scan->zeros;
    for (; i < length; ++i) {
        const uint8_t b = data[i];
        if (b == 0) {
            ++zeros;
            continue;
        }
        if (b != 1 || zeros < 2) {
            zeros = 0;
            continue;
        }
        // Up to three zeros belong to the start code, so the fourth byte of 00 00 00 01 at offset
        // 103 gives start 100. Any further zeros stay with the unit before.
        const int32_t start = i - (zeros < 3 ? zeros : 3);
        zeros = 0;
        // The NAL header, and for a slice its first byte, must be here to decide.
        if (i + 2 >= length) {
            // Going back to the start code with no zeros counted makes the next call recognise it
            // afresh, once the bytes behind it have arrived.
            scan->position = start;
            scan->zeros = 0;
            return 0;
        }
        const int type = data[i + 1] & 0x1F;
        bool ends = false;
        if (IsSlice(type)) {
            // The unit's first slice never ends it, whatever its first macroblock. Later slices of
            // the same picture have the top bit clear and pass too.
            if (!scan->slice)
                scan->slice = true;
            else
                ends = (data[i + 2] & 0x80) != 0;  // first_mb_in_slice 0: a new picture
        } else if ((type >= 6 && type <= 9) || (type >= 14 && type <= 18)) {
            // What precedes a picture's first slice (SEI, parameter sets, delimiter, prefix and
            // reserved units) begins the next unit when it follows a slice.
            ends = scan->slice;
        }
        // A start of 0 is this unit's own beginning and would give an empty unit. On a hit the
        // scan is cleared, so the caller must remove the returned bytes before searching again.
        if (ends && start > 0) {
            *scan = {};
            return start;
        }
    }
    // The zero count is kept as well, so a start code split between two calls is still found.
    scan->position = i;
    scan->zeros = zeros;
    return 0;
}

bool H264HasParameterSets(const uint8_t* data, int32_t length)
{
    if (!data)
        return false;
    // Testing the last three bytes of a start code covers the four-byte form too. The loop needs
    // one byte behind it for the NAL type.
    for (int32_t i = 2; i + 1 < length; ++i) {
        if (data[i] == 1 && data[i - 1] == 0 && data[i - 2] == 0) {
            const int type = data[i + 1] & 0x1F;
            if (type == 7 || type == 8)
                return true;
        }
    }
    return false;
}

int32_t H264PictureSize(const uint8_t* data, int32_t length, int32_t* width, int32_t* height)
{
    int32_t bestWidth = 0;
    int32_t bestHeight = 0;
    // Starting below every valid id lets the first readable set win.
    int64_t bestId = -1;
    for (int32_t i = 2; data && i + 1 < length; ++i) {
        if (data[i] != 1 || data[i - 1] != 0 || data[i - 2] != 0 || (data[i + 1] & 0x1F) != 7)
            continue;
        // The payload up to the next start code, without its emulation prevention bytes.
        std::vector<uint8_t> rbsp;
        int zeros = 0;
        for (int32_t k = i + 2; k < length; ++k) {
            const uint8_t b = data[k];
            // Two zeros followed by 0 or 1 cannot occur inside a payload, so the next start code
            // or zero padding begins here. The zeros already stored stay at the end of `rbsp`.
            if (zeros >= 2 && b <= 1)
                break;
            // 00 00 03 01 in the stream stands for 00 00 01. Dropping the 3 also restarts the zero
            // count, so the byte behind it is taken as payload.
            if (zeros >= 2 && b == 3) {
                zeros = 0;
                continue;
            }
            zeros = b == 0 ? zeros + 1 : 0;
            rbsp.push_back(b);
        }
        SpsSize size{};
        // On equal ids the later set replaces the earlier one. A set that can't be read leaves the
        // best so far untouched.
        if (ReadSps(rbsp, &size) && int64_t(size.id) >= bestId) {
            bestId = size.id;
            bestWidth = size.width;
            bestHeight = size.height;
        }
    }
    if (width)
        *width = bestWidth;
    if (height)
        *height = bestHeight;
    // ReadSps limits the sides to 16384 and 32768, so the product fits in 32 bits.
    return bestWidth * bestHeight;
}

int AacSampleRateIndex(int32_t rate)
{
    // The search stops before the three zero entries at the end of the table, so a rate of 0 gives
    // 15 and not a reserved index.
    for (int i = 0; i < 13; ++i)
        if (kSampleRates[i] == rate)
            return i;
    return 15;
}

namespace {

// An audio object type: 5 bits, 31 escaping to 32 + 6 bits.
uint32_t AudioObjectType(TmxCheckedBits& bits)
{
    const uint32_t type = bits.Read(5);
    return type == 31 ? 32 + bits.Read(6) : type;
}

void SkipSamplingFrequency(TmxCheckedBits& bits)
{
    // Index 15 means that the rate itself follows in 24 bits.
    if (bits.Read(4) == 15)
        bits.Skip(24);
}

// Skips a program config element inside an AudioSpecificConfig; its byte alignment counts from
// the start of the config.
void SkipProgramConfig(TmxCheckedBits& bits)
{
    bits.Skip(10);  // element instance tag, object type, sampling index
    // Separate initialisers run from left to right, which keeps the reads in stream order; as
    // operands of one expression they would have no fixed order.
    const int front = int(bits.Read(4)), side = int(bits.Read(4)), back = int(bits.Read(4));
    const int lfe = int(bits.Read(2)), data = int(bits.Read(3)), coupling = int(bits.Read(4));
    if (bits.Read(1))
        bits.Skip(4);  // mono mixdown element
    if (bits.Read(1))
        bits.Skip(4);  // stereo mixdown element
    if (bits.Read(1))
        bits.Skip(3);  // matrix mixdown index, pseudo surround
    // Front, side, back and coupling entries take 5 bits each, the low-frequency and data entries
    // 4. Two front, one back and one low-frequency element skip 5 * 3 + 4 = 19 bits.
    bits.Skip(int64_t(5) * (front + side + back) + int64_t(4) * (lfe + data) + int64_t(5) * coupling);
    bits.Align();
    bits.Skip(int64_t(8) * bits.Read(8));  // comment bytes
}

bool IsGeneralAudio(uint32_t type)
{
    // The object types whose config goes on with the general audio layout that AacConfigSbr walks.
    switch (type) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
        case 7:
        case 17:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
            return true;
        default:
            return false;
    }
}

}  // namespace

int32_t AacConfigSbr(const uint8_t* config, int32_t length)
{
    if (!config || length < 1)
        return -1;
    // Example: 12 10 is type 2, rate index 4, two channels and three clear flags, with no bits
    // left, so the answer is -1. With 56 E5 80 behind it the sync word, type 5 and a set bit
    // follow, and the answer is 1; with 56 E5 00 it is 0.
    TmxCheckedBits bits(config, length);
    const uint32_t type = AudioObjectType(bits);
    SkipSamplingFrequency(bits);
    const uint32_t channelConfiguration = bits.Read(4);
    if (bits.Overrun())
        return -1;
    if (type == 5 || type == 29)
        return 1;  // explicit SBR: nothing after it can say otherwise
    if (IsGeneralAudio(type)) {
        bits.Skip(1);  // frame length flag
        if (bits.Read(1))
            bits.Skip(14);  // core coder delay
        const uint32_t extension = bits.Read(1);
        // Channel configuration 0 means the layout is spelled out in a program config element,
        // which must be passed to reach the extension.
        if (channelConfiguration == 0)
            SkipProgramConfig(bits);
        if (type == 6 || type == 20)
            bits.Skip(3);  // layer number
        if (extension) {
            if (type == 22)
                bits.Skip(16);  // sub-frames, layer length
            if (type == 17 || type == 19 || type == 20 || type == 23)
                bits.Skip(3);  // resilience flags
            bits.Skip(1);      // extension flag 3
        }
    } else {
        return -1;  // a configuration this reader does not walk: nothing says
    }
    if (type == 17 || (type >= 19 && type <= 27) || type == 39) {
        const uint32_t ep = bits.Read(2);
        if (ep == 2 || ep == 3)
            return -1;  // an error protection configuration: not walked
    }
    // The sync word's 11 bits and the 5 of the object type make up the 16 required. A shorter rest
    // can't hold the extension and is not read.
    if (bits.Overrun() || bits.BitsLeft() < 16 || bits.Read(11) != 0x2B7)
        return -1;
    if (AudioObjectType(bits) != 5)
        return -1;
    const uint32_t present = bits.Read(1);
    if (bits.Overrun())
        return -1;
    if (present) {
        // The extension's sampling index, and the parametric stereo sync after it (read, not kept).
        SkipSamplingFrequency(bits);
        if (bits.BitsLeft() >= 12 && bits.Read(11) == 0x548)
            bits.Skip(1);
    }
    return static_cast<int32_t>(present);
}

int32_t AdtsBuildHeader(const uint8_t* payload, int32_t length, int32_t sampleRate, int32_t channels,
                        uint8_t* output, int32_t capacity)
{
    // The frame length field has 13 bits and counts the header, so the largest payload is 8184
    // bytes. An empty payload may be null and yields a header alone.
    if (!output || length < 0 || (length > 0 && !payload) || length > 0x1FFF - 7 || capacity < length + 7)
        return 0;
    const int32_t n = length + 7;
    const int index = AacSampleRateIndex(sampleRate);
    output[0] = 0xFF;
    output[1] = 0xF1;
    // The channel number is split over two bytes: its third bit goes here, the lower two to the
    // top of the next byte.
    output[2] = static_cast<uint8_t>(0x40 | index << 2 | (channels >> 2 & 1));
    output[3] = static_cast<uint8_t>((n >> 11 & 3) | (channels & 3) << 6);
    // The length runs over three bytes. For a 200-byte payload n is 207: the middle byte gets 25
    // and the top three bits of the next get 7, which reads back as 25 * 8 + 7.
    output[4] = static_cast<uint8_t>(n >> 3);
    output[5] = static_cast<uint8_t>(n << 5 | 0x1F);
    output[6] = 0xFC;
    // The regions must not overlap, as memcpy requires; the header has also been written by now.
    if (length > 0)
        std::memcpy(output + 7, payload, length);
    return n;
}

namespace {

// Payload bytes by frame type, header byte excluded. Types with 0 are a header alone.
constexpr int32_t kAmrPayload[16] = {12, 13, 15, 17, 19, 20, 26, 31, 5, 0, 0, 0, 0, 0, 0, 0};

int32_t AmrSkipMagic(const uint8_t* data, int32_t length)
{
    return AmrMagicLength(data, length);
}

}  // namespace

int AmrMagicLength(const uint8_t* data, int32_t length)
{
    if (!data)
        return 0;
    // The multichannel magic counts only when its 4-byte channel word is there too; until then the
    // answer is 0, as for no magic.
    if (length >= 16 && std::memcmp(data, "#!AMR_MC1.0\n", 12) == 0)
        return 16;
    if (length >= 6 && std::memcmp(data, "#!AMR\n", 6) == 0)
        return 6;
    return 0;
}

int32_t AmrFrameSize(uint8_t header)
{
    // Header 0x3C has type 7 and gives 1 + 31 = 32 bytes. The result is at least 1, so loops that
    // step by it always advance.
    return 1 + kAmrPayload[(header >> 3) & 15];
}

int32_t AmrEstimate(const uint8_t* data, int32_t length, int64_t bytes, int32_t* bitRate)
{
    if (bitRate)
        *bitRate = 0;
    if (!data || length <= 0)
        return 0;
    int64_t payload = 0;
    int64_t frames = 0;
    for (int32_t at = AmrSkipMagic(data, length); at < length;) {
        const int32_t size = AmrFrameSize(data[at]);
        // A frame cut off by the end of the data is left out, so it does not distort the average.
        if (at + size > length)
            break;
        payload += size - 1;
        ++frames;
        at += size;
    }
    if (frames == 0 || payload == 0)
        return 0;
    // 50 frames a second of 8-bit bytes give the factor 400: an average of 32 bytes a frame is
    // 12800 bit/s. The division by `frames` drops fractions of a byte first.
    if (bitRate)
        *bitRate = static_cast<int32_t>((payload + frames) / frames * 400);
    // `bytes` divided by the average frame size, times 20 ms. Multiplying first keeps the
    // precision, and a result too large for 32 bits is capped.
    const int64_t ms = bytes * frames * 20 / (payload + frames);
    return static_cast<int32_t>(ms < INT32_MAX ? ms : INT32_MAX);
}

int AmrStreamInfo(const uint8_t* data, int32_t length, int32_t* rate, int32_t* channels)
{
    const int magic = AmrMagicLength(data, length);
    if (!magic)
        return -1;
    if (rate)
        *rate = 8000;
    // Byte 15, the last of the channel word, can be read here because a magic other than 6 is 16,
    // which AmrMagicLength gives only for 16 bytes or more.
    if (channels)
        *channels = magic == 6 ? 1 : (data[15] & 3);
    return 0;
}

int32_t AmrSeek(int32_t ms, const uint8_t* data, int32_t length, int64_t* units, int32_t* position)
{
    int32_t frames = 0;
    int32_t at = data ? AmrSkipMagic(data, length) : 0;
    // Both sides are in 1/8000 ms, where a 20 ms frame is 160000. For 50 ms the limit is 400000:
    // two frames (320000) fit and a third (480000) does not.
    const int64_t limit = static_cast<int64_t>(ms) * 8000;
    while (data && at < length && limit >= (static_cast<int64_t>(frames) + 1) * 160000) {
        const int32_t size = AmrFrameSize(data[at]);
        if (at + size > length)
            break;
        at += size;
        ++frames;
    }
    if (units)
        *units = frames ? static_cast<int64_t>(frames) * 160000 : 0;
    if (position)
        *position = frames ? at : 0;
    return frames;
}

int32_t AmrFindSync(const uint8_t* data, int32_t length)
{
    if (!data || length <= 0)
        return 0;
    // A chain that reaches a header another chain already passed on its way to a bad header fails
    // there too, so every byte is walked once.
    std::vector<bool> failed(static_cast<size_t>(length), false);
    std::vector<int32_t> chain;
    for (int32_t start = 0; start < length; ++start) {
        chain.clear();
        int32_t at = start;
        // The chain steps from header to header. It succeeds by reaching or passing the end, so a
        // last frame that is cut off still counts.
        while (at < length && (data[at] & 0x83) == 0 && !failed[at]) {
            chain.push_back(at);
            at += AmrFrameSize(data[at]);
        }
        if (at >= length)
            return start;
        // The chain broke, so every header on it leads to the same bad one and no later start
        // needs to follow it.
        for (int32_t p : chain)
            failed[p] = true;
    }
    return 0;
}

namespace {

constexpr int16_t kMpegBitRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // MPEG-1 layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // MPEG-1 layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // MPEG-1 layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},     // MPEG-2/2.5 layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},          // MPEG-2/2.5 II, III
};
constexpr int32_t kMpegRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

bool SameStream(const TmxMpegAudioHeader& a, const TmxMpegAudioHeader& b)
{
    // Bit rate, padding and channels may change from frame to frame within one stream, so they are
    // not compared.
    return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

uint32_t Be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

bool MpegAudioParseHeader(const uint8_t* data, int32_t length, TmxMpegAudioHeader* header)
{
    if (!data || length < 4 || data[0] != 0xFF || (data[1] & 0xE0) != 0xE0)
        return false;
    const int versionBits = data[1] >> 3 & 3;
    const int layerBits = data[1] >> 1 & 3;
    const int rateIndex = data[2] >> 4;
    const int sampling = data[2] >> 2 & 3;
    const int padding = data[2] >> 1 & 1;
    // At sampling indexes 1 and 2 the frame sizes come out whole, for example 144 * 128000 / 48000
    // = 384, so a padding bit there speaks against a real header. Refusing the reserved values
    // also keeps the table lookups below in range and the rate non-zero.
    if (versionBits == 1 || layerBits == 0 || rateIndex == 15 || rateIndex == 0 || sampling == 3 ||
        (sampling != 0 && padding))
        return false;
    TmxMpegAudioHeader h{};
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h.layer = 4 - layerBits;
    // Layers II and III share the last row outside MPEG-1.
    const int table = h.version == 1 ? h.layer - 1 : (h.layer == 1 ? 3 : 4);
    h.bitRate = kMpegBitRates[table][rateIndex] * 1000;
    h.sampleRate = kMpegRates[h.version == 1 ? 0 : h.version == 2 ? 1 : 2][sampling];
    h.channels = (data[3] >> 6) == 3 ? 1 : 2;
    if (h.layer == 1) {
        h.samples = 384;
        h.frameSize = (12 * h.bitRate / h.sampleRate + padding) * 4;
    } else if (h.layer == 2 || h.version == 1) {
        h.samples = 1152;
        // FF FB 90 00 is MPEG-1 layer III at 128000 bit/s and 44100 Hz: 18432000 / 44100 gives 417
        // bytes, or 418 with padding.
        h.frameSize = 144 * h.bitRate / h.sampleRate + padding;
    } else {
        h.samples = 576;
        h.frameSize = 72 * h.bitRate / h.sampleRate + padding;
    }
    if (h.frameSize < 4)
        return false;
    if (header)
        *header = h;
    return true;
}

int32_t MpegAudioFindSync(const uint8_t* data, int32_t length, bool stopAtId3, bool checkNext,
                          const TmxMpegAudioHeader* match)
{
    if (!data || length < 4)
        return 0;
    for (int32_t i = 0; i + 4 <= length; ++i) {
        if (stopAtId3 && i + 3 <= length && std::memcmp(data + i, "ID3", 3) == 0)
            return i;
        TmxMpegAudioHeader h;
        if (!MpegAudioParseHeader(data + i, length - i, &h))
            continue;
        if (match && !SameStream(h, *match))
            continue;
        // When the next header lies beyond the data the candidate is accepted unconfirmed, so a
        // short buffer gives a weaker answer.
        if (checkNext && int64_t(i) + h.frameSize + 4 <= length) {
            TmxMpegAudioHeader next;
            if (!MpegAudioParseHeader(data + i + h.frameSize, length - i - h.frameSize, &next) ||
                !SameStream(h, next))
                continue;
        }
        return i;
    }
    // The last three bytes may begin a header that is still arriving, so a caller can drop what
    // precedes them. A hit is at most length - 4, so the two can be told apart.
    return length - 3;
}

int64_t MpegAudioDuration(const uint8_t* data, int32_t length, int64_t audioBytes, TmxMpegAudioHeader* header,
                          bool* infoFrame)
{
    if (infoFrame)
        *infoFrame = false;
    if (!data || length < 48)
        return 0;
    TmxMpegAudioHeader h;
    if (!MpegAudioParseHeader(data, length, &h))
        return -1;
    if (header)
        *header = h;
    // The tag lies behind the 4-byte header and the side information, which takes 32 or 17 bytes
    // in MPEG-1 and 17 or 9 otherwise, the smaller for mono.
    const int32_t at = h.version == 1 ? (h.channels == 2 ? 36 : 21) : (h.channels == 2 ? 21 : 13);
    if (at + 12 <= length && at + 12 <= h.frameSize &&
        (std::memcmp(data + at, "Xing", 4) == 0 || std::memcmp(data + at, "Info", 4) == 0)) {
        if (infoFrame)
            *infoFrame = true;
        // The lowest flag says that a frame count follows. 1000 frames of 1152 samples at 44100 Hz
        // last 26122 ms. Without the count the bit rate decides below, though `infoFrame` stays
        // true.
        if (Be32(data + at + 4) & 1)
            return int64_t(Be32(data + at + 8)) * h.samples * 1000 / h.sampleRate;
    }
    return h.bitRate > 0 ? audioBytes * 8000 / h.bitRate : 0;
}

int64_t Id3v2TagSize(const uint8_t* data, int32_t length)
{
    if (!data || length < 10 || std::memcmp(data, "ID3", 3) != 0)
        return 0;
    // Each size byte carries 7 bits, so a set top bit means this is no valid tag.
    if ((data[6] | data[7] | data[8] | data[9]) & 0x80)
        return 0;
    // 00 00 02 01 is 2 * 128 + 1 = 257, and with the tag header the result is 267.
    const int64_t size = int64_t(data[6]) << 21 | int64_t(data[7]) << 14 | int64_t(data[8]) << 7 | data[9];
    return size + 10 + ((data[5] & 0x10) ? 10 : 0);
}

void Id3v2ReadTexts(const uint8_t* data, int32_t length, uint8_t* out, int32_t outSize)
{
    static const char* const kKept[6] = {"TIT2", "TPE1", "TALB", "TCON", "TCOP", "TYER"};
    // Version 3 stores frame sizes as plain 32-bit numbers, as read below; version 4 uses 7 bits a
    // byte.
    if (!data || !out || length < 10 || data[3] != 3)
        return;
    // A TagSize of 0 makes the end 0, so the loop does not run.
    const int64_t end = std::min<int64_t>(length, Id3v2TagSize(data, length));
    for (int64_t at = 10; at + 10 <= end;) {
        if (data[at] == 0)
            break;  // padding
        const int64_t size = Be32(data + at + 4);
        const int64_t body = at + 10;
        if (size < 0 || body + size > end)
            break;
        for (int k = 0; k < 6; ++k) {
            // Under 256 bytes at least one zero remains behind the text. Slots without a matching
            // frame are not touched, so the caller must clear `out` first; a repeated frame
            // replaces the earlier text.
            if (std::memcmp(data + at, kKept[k], 4) == 0 && size < 256 && (k + 1) * 256 <= outSize) {
                std::memset(out + k * 256, 0, 256);
                std::memcpy(out + k * 256, data + body, static_cast<size_t>(size));
            }
        }
        at = body + size;
    }
}

bool AdtsParseHeader(const uint8_t* data, int32_t length, TmxAdtsHeader* header)
{
    // The mask skips the MPEG version bit and the no-CRC bit, so both values of each are accepted.
    if (!data || length < 7 || data[0] != 0xFF || (data[1] & 0xF6) != 0xF0)
        return false;
    const int index = data[2] >> 2 & 15;
    // The 13-bit length is joined from three bytes: 80 19 FF gives 25 * 8 + 7 = 207, the whole
    // frame with its header.
    const int32_t size = (data[3] & 3) << 11 | data[4] << 3 | data[5] >> 5;
    const int32_t headerSize = (data[1] & 1) ? 7 : 9;
    // With a CRC the header takes 9 bytes, so a length of 8 is refused there. Index 12 is the last
    // one with a rate in the table.
    if (index > 12 || size <= 7 || size < headerSize)
        return false;
    if (header)
        *header = {kSampleRates[index], (data[2] & 1) << 2 | data[3] >> 6, size, 1024 * ((data[6] & 3) + 1),
                   index};
    return true;
}
