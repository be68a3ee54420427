/*
 * Splits a buffered FLV byte stream into tags and passes whole frames to a callback. FlvParse
 * appends a block, reads the file header once and then runs TagLoop, which sends each complete tag
 * to AudioTag, VideoTag or ScriptTag. Unread input lies between read and write in one fixed
 * buffer, and read moves past a tag only after it was handled, so an incomplete tag waits for more
 * bytes. After a bad tag or a restart, resync makes the loop search for a plausible tag instead of
 * trusting its position.
 */
#include "media/vidora/Demuxer/Flv/TmxFlvParse.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Demuxer/Common/TmxEsFrames.h"

#include <cmath>
#include <cstring>

namespace {

// Reads n bytes, at most 4, as a big-endian number: 00 01 02 gives 258.
uint32_t Be(const uint8_t* p, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Makes room for needed bytes by doubling: from 51200, a need of 130000 gives 204800. On failure
// the buffer and its capacity are left unchanged.
bool Grow(uint8_t** buffer, int32_t* capacity, int64_t needed)
{
    if (needed <= *capacity)
        return true;
    // The limit applies to the need, not to the capacity: a need of 4000000 doubles 51200 up to
    // 6553600, which still fits int32_t.
    if (needed > kFlvMaxFrame)
        return false;
    int64_t size = *capacity > 0 ? *capacity : kFlvFrameInitial;
    while (size < needed)
        size *= 2;
    void* grown = TmxRealloc(*buffer, static_cast<size_t>(size));
    if (!grown)
        return false;
    *buffer = static_cast<uint8_t*>(grown);
    *capacity = static_cast<int32_t>(size);
    return true;
}

// Reads the header and steps over it. On kFlvMoreData read has not moved, so the header is parsed
// again from its first byte when more has arrived.
int32_t ParseHead(TmxFlvContext* c)
{
    const int32_t n = c->write - c->read;
    if (n <= 8)
        return kFlvMoreData;
    const uint8_t* p = c->buffer + c->read;
    if (p[0] != 'F' || p[1] != 'L' || p[2] != 'V') {
        TMX_LOG_ERROR("parse flv head faild, not begin with FLV");
        return kFlvFormat;
    }
    c->info.version = p[3];
    // Bit 2 announces audio and bit 0 video, so 0x05 means both.
    c->info.hasAudio = (p[4] >> 2) & 1;
    c->info.hasVideo = p[4] & 1;
    const uint32_t offset = Be(p + 5, 4);
    // An offset below 9 would point into the header itself. The upper bound, 102400, keeps the
    // wait for the whole header within what the buffer can hold.
    if (offset < 9 || offset > uint32_t(kFlvStreamBufSize) / 2) {
        TMX_LOG_ERROR("parse flv head faild, data offset %u", offset);
        return kFlvFormat;
    }
    c->info.dataOffset = static_cast<int32_t>(offset);
    if (n < c->info.dataOffset)
        return kFlvMoreData;
    c->read += c->info.dataOffset;
    return kFlvNone;
}

int32_t AudioTag(TmxFlvContext* c, const uint8_t* body, int32_t size, int32_t timestamp)
{
    TmxFlvInfo& info = c->info;
    if (size < 1)
        return kFlvNone;
    // The format is taken from the first audio tag alone. A first byte of 0xAF gives format 10 <<
    // 4 = 160 (AAC), rate index 3 = 44100 Hz, 16 bits and two channels.
    if (info.soundFormat == 0) {
        static const int32_t kRates[4] = {8000, 11025, 22050, 44100};
        info.soundFormat = (body[0] >> 4) << 4;
        info.sampleRate = kRates[(body[0] >> 2) & 3];
        info.bitsPerSample = body[0] & 2 ? 16 : 8;
        info.channels = body[0] & 1 ? 2 : 1;
        // A stored 0 would read as "no audio tag yet", so PCM needs a value of its own.
        if (info.soundFormat == 0)
            info.soundFormat = -1;  // linear PCM: known, not played
        info.hasAudio = 1;
    }
    if (info.soundFormat != kFlvCodecAac) {
        TMX_LOG_ERROR("the codec is not aac,return");
        return kFlvNone;
    }
    if (size < 2)
        return kFlvNone;
    const uint8_t* data = body + 2;
    const int32_t length = size - 2;
    // For AAC the second byte tells the decoder configuration (0) from a raw frame (1). The
    // configuration is stored and not passed to the callback.
    if (body[1] == 0) {
        TmxFreeSafe(&info.audioConfig);
        info.audioConfigLength = 0;
        if (length <= 0)
            return kFlvNone;
        info.audioConfig = static_cast<uint8_t*>(TmxMalloc(length));
        if (!info.audioConfig) {
            TMX_LOG_ERROR("TmxMalloc faild for pAdts");
            // Any result other than kFlvNone and kFlvStop ends TagLoop before read moves, so this
            // tag is tried again at the next call.
            return kFlvBadArgument;
        }
        std::memcpy(info.audioConfig, data, length);
        info.audioConfigLength = length;
        info.sbr = AacConfigSbr(data, length);
        if (info.sbr == 1)
            info.sampleRate /= 2;
        return kFlvNone;
    }
    if (body[1] != 1 || length <= 0)
        return kFlvNone;
    if (!Grow(&info.rawFrame, &info.rawCapacity, length)) {
        TMX_LOG_ERROR("raw data address relloc faild");
        return kFlvNone;
    }
    // The callback gets this copy, which the next AAC frame overwrites.
    std::memcpy(info.rawFrame, data, length);
    return c->callback(c->user, info.rawFrame, length, timestamp, kFlvCodecAac, 0);
}

int32_t VideoTag(TmxFlvContext* c, const uint8_t* body, int32_t size, int32_t timestamp)
{
    TmxFlvInfo& info = c->info;
    if (size < 1)
        return kFlvNone;
    // The high nibble is the frame type and the low one the codec: 0x17 is a key frame (1) in AVC
    // (7).
    const int32_t frameType = body[0] >> 4;
    if (info.videoCodec < 0) {
        info.videoCodec = body[0] & 0x0F;
        info.hasVideo = 1;
    }
    if (info.videoCodec != kFlvCodecAvc) {
        TMX_LOG_ERROR("the video is not h264 ");
        return kFlvNone;
    }
    if (size < 5)
        return kFlvNone;
    const uint8_t type = body[1];
    // Skips the flags byte, the packet type and three bytes of composition time; frames carry the
    // tag's own timestamp.
    const uint8_t* p = body + 5;
    const uint8_t* end = body + size;
    if (type == 0) {
        // The decoder configuration record: each parameter set behind its own start code.
        if (end - p < 6)
            return kFlvNone;
        // Two bits hold the size of the NAL length fields less one: 3 means 4 bytes. Later frame
        // tags are split with this value.
        info.nalLengthSize = (p[4] & 3) + 1;
        int count = p[5] & 0x1F;
        p += 6;
        int32_t out = 0;
        uint8_t* sets = info.parameterSets;
        // The first pass takes the sequence parameter sets, the second the picture parameter sets,
        // which have a count byte of their own.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                if (end - p < 1)
                    break;
                count = *p++;
            }
            for (int i = 0; i < count; ++i) {
                if (end - p < 2)
                    break;
                const int32_t n = static_cast<int32_t>(Be(p, 2));
                p += 2;
                if (n > end - p || out + 3 + n > kFlvParameterSetSize)
                    break;
                sets[out] = 0, sets[out + 1] = 0, sets[out + 2] = 1;
                std::memcpy(sets + out + 3, p, n);
                out += 3 + n;
                p += n;
            }
        }
        info.parameterSetsLength = out;
        if (out == 0)
            return kFlvNone;
        // The sets go out as a frame of their own, with the tag's time and frame type, and stay in
        // info for the receiver to read.
        return c->callback(c->user, sets, out, timestamp, kFlvCodecAvc, frameType);
    }
    if (type != 1)
        return kFlvNone;
    info.frameLength = 0;
    // Without a configuration record so far, 4-byte length fields are assumed.
    const int lengthSize = info.nalLengthSize > 0 ? info.nalLengthSize : 4;
    while (end - p >= lengthSize) {
        // Kept in 64 bits, so a 4-byte length with its top bit set stays positive and fails the
        // check against the tag's end.
        const int64_t n = Be(p, lengthSize);
        p += lengthSize;
        if (n <= 0)
            continue;
        if (n > end - p)
            break;  // a NAL unit longer than its tag: the rest of the tag is not read
        // Each length field becomes a 3-byte start code: units of 10 and 20 bytes make a frame of
        // 36.
        if (!Grow(&info.frame, &info.frameCapacity, int64_t(info.frameLength) + 3 + n)) {
            TMX_LOG_ERROR("relloc faild");
            info.frameLength = 0;
            // The frame is given up as a whole, and kFlvNone lets the loop move past its tag.
            return kFlvNone;
        }
        uint8_t* w = info.frame + info.frameLength;
        w[0] = 0, w[1] = 0, w[2] = 1;
        std::memcpy(w + 3, p, static_cast<size_t>(n));
        info.frameLength += 3 + static_cast<int32_t>(n);
        p += n;
    }
    if (info.frameLength == 0)
        return kFlvNone;
    return c->callback(c->user, info.frame, info.frameLength, timestamp, kFlvCodecAvc, frameType);
}

// Reads an AMF value at its type byte: 0 is a big-endian double, 1 a boolean. Other types, cut-off
// values and NaN give -1.
int32_t AmfValue(const uint8_t* p, const uint8_t* end)
{
    if (p >= end)
        return -1;
    if (p[0] == 0 && end - p >= 9) {
        uint64_t bits = 0;
        for (int i = 1; i <= 8; ++i)
            bits = (bits << 8) | p[i];
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (!(value == value))
            return -1;
        // Converting a double outside the range of int32_t is undefined, so both ends are clamped
        // first. Within the range the fraction is lost: 12.7 gives 12.
        if (value >= 2147483647.0)
            return 2147483647;
        if (value <= -2147483648.0)
            return -2147483647 - 1;
        return static_cast<int32_t>(value);  // toward zero
    }
    if (p[0] == 1 && end - p >= 2)
        return p[1] ? 1 : 0;
    return -1;
}

// Searches the bytes for the known key names instead of walking the AMF structure. In AMF the
// value follows its name directly, so it is read from the byte behind the match.
void ScriptTag(TmxFlvContext* c, const uint8_t* body, int32_t size)
{
    struct Key
    {
        const char* name;
        int32_t TmxFlvInfo::*field;
    };
    static const Key kKeys[] = {
        {"duration", &TmxFlvInfo::duration},
        {"width", &TmxFlvInfo::width},
        {"height", &TmxFlvInfo::height},
        {"framerate", &TmxFlvInfo::frameRate},
        {"filesize", &TmxFlvInfo::fileSize},
        {"videodatarate", &TmxFlvInfo::videoDataRate},
        {"audiodatarate", &TmxFlvInfo::audioDataRate},
    };
    const uint8_t* end = body + size;
    for (const Key& key : kKeys) {
        const auto n = static_cast<int32_t>(std::strlen(key.name));
        for (const uint8_t* p = body; end - p >= n; ++p) {
            if (std::memcmp(p, key.name, n) == 0) {
                c->info.*key.field = AmfValue(p + n, end);
                // The first match decides. A key that is not found leaves its field as it was.
                break;
            }
        }
    }
}

// A plausible tag start at p (11 bytes and the two first body bytes are there).
bool TagStart(const uint8_t* p)
{
    // Script tags are not searched for, so a resync passes over them and the metadata read earlier
    // stays.
    if (p[0] != 8 && p[0] != 9)
        return false;
    // These three bytes are the stream ID, which is 0 in FLV files.
    if (p[8] != 0 || p[9] != 0 || p[10] != 0)
        return false;
    if (p[0] == 8 && (p[11] >> 4) != 10)
        return false;
    if (p[0] == 9 && (p[11] & 0x0F) != kFlvCodecAvc)
        return false;
    // For AAC and AVC alike the second body byte is the packet type: 0 for a configuration, 1 for
    // data.
    return p[12] == 0 || p[12] == 1;
}

int32_t TagLoop(TmxFlvContext* c)
{
    // At least 16 bytes are needed: the 4-byte size of the previous tag, the 11-byte tag header
    // and one byte of body.
    while (c->write - c->read > 15) {
        if (c->resync) {
            // TagStart reads up to p[12], so the search ends 12 bytes before write. These bytes
            // are kept, as a tag may begin among them.
            const int32_t last = c->write - 12;
            int32_t p = c->read;
            while (p < last && !TagStart(c->buffer + p))
                ++p;
            c->read = p;
            if (p >= last)
                return kFlvMoreData;
        }
        // In sequence, the previous tag's size comes before the header. After a search, read
        // already stands on the header.
        const int32_t skip = c->resync ? 0 : 4;
        const uint8_t* h = c->buffer + c->read + skip;
        const int32_t type = h[0] & 0x1F;
        const auto size = static_cast<int32_t>(Be(h + 1, 3));
        // The fourth byte holds the upper 8 bits: 00 00 10 followed by 01 gives 0x01000010.
        const auto timestamp = static_cast<int32_t>(Be(h + 4, 3) | (uint32_t(h[7]) << 24));
        bool bad = false;
        if (h[0] & 0x20) {
            TMX_LOG_ERROR("filter is not 0, maybe decryption");
            bad = true;
        } else if (type != 8 && type != 9 && type != 18) {
            TMX_LOG_ERROR("the tag is error,tagType= %d", type);
            bad = true;
        } else if (size > kFlvStreamBufSize - 15 - skip) {
            TMX_LOG_ERROR("the tag is error, size %d", size);
            bad = true;
        }
        if (bad) {
            // The stream would stall on this tag for good: the next plausible tag is looked for.
            c->read += 1;
            c->resync = true;
            continue;
        }
        if (c->write - c->read < size + 11 + skip)
            return kFlvMoreData;
        const uint8_t* body = h + 11;
        int32_t result = kFlvNone;
        if (type == 8)
            result = AudioTag(c, body, size, timestamp);
        else if (type == 9)
            result = VideoTag(c, body, size, timestamp);
        else
            ScriptTag(c, body, size);
        // Here read still points at the tag, so the next call parses it again.
        if (result != kFlvNone && result != kFlvStop)
            return result;
        // A frame that is held counts as delivered: the tag is not parsed again.
        c->read += 11 + skip + size;
        // The position is certain again: the next header lies behind this tag's 4-byte size.
        c->resync = false;
        if (result == kFlvStop)
            return kFlvStop;
    }
    return kFlvMoreData;
}

}  // namespace

// The context must not own buffers yet, because they would be lost when it is cleared.
int32_t FlvContextInit(TmxFlvContext* c, TmxFlvFrameCallback callback, void* user)
{
    std::memset(c, 0, sizeof *c);
    c->callback = callback;
    c->user = user;
    c->info.sbr = -1;
    // 0 is not below zero, so the cleared value would keep VideoTag from ever taking the codec of
    // the first tag.
    c->info.videoCodec = -1;
    c->buffer = static_cast<uint8_t*>(TmxMalloc(kFlvStreamBufSize));
    c->info.rawFrame = static_cast<uint8_t*>(TmxMalloc(kFlvFrameInitial));
    c->info.rawCapacity = kFlvFrameInitial;
    c->info.parameterSets = static_cast<uint8_t*>(TmxMalloc(kFlvParameterSetSize));
    c->info.frame = static_cast<uint8_t*>(TmxMalloc(kFlvFrameInitial));
    c->info.frameCapacity = kFlvFrameInitial;
    if (!c->buffer || !c->info.rawFrame || !c->info.parameterSets || !c->info.frame) {
        FlvContextRelease(c);
        return kFlvNotReady;
    }
    return kFlvNone;
}

void FlvContextRelease(TmxFlvContext* c)
{
    TmxFreeSafe(&c->buffer);
    TmxFreeSafe(&c->info.audioConfig);
    TmxFreeSafe(&c->info.rawFrame);
    TmxFreeSafe(&c->info.parameterSets);
    TmxFreeSafe(&c->info.frame);
    c->info.rawCapacity = c->info.frameCapacity = 0;
    c->read = c->write = 0;
}

int32_t FlvInputAppend(TmxFlvContext* c, const uint8_t* data, int32_t length)
{
    if (c->read > 0) {
        // The ranges may overlap, hence memmove. Pointers into the buffer are not valid after
        // this.
        std::memmove(c->buffer, c->buffer + c->read, c->write - c->read);
        c->write -= c->read;
        c->read = 0;
    }
    if (length > kFlvStreamBufSize - c->write)
        return kFlvNoRoom;
    std::memcpy(c->buffer + c->write, data, length);
    c->write += length;
    return kFlvNone;
}

// headerParsed and info are kept, so after a seek no file header is expected and the codec
// settings still apply.
void FlvRestart(TmxFlvContext* c)
{
    c->read = c->write = 0;
    c->resync = true;
}

// With length 0 nothing is appended and the tags already buffered are parsed, which is how a
// stopped loop is resumed.
int32_t FlvParse(TmxFlvContext* c, const uint8_t* data, int32_t length)
{
    if (!c || (!data && length > 0) || length > kFlvStreamBufSize || length < 0) {
        TMX_LOG_ERROR(
            "flvDemuxer == NULL || flvStream == NULL || flvStreamLen > FLV_STREAM_BUF_SIZE || "
            "flvStreamLen < 0");
        return kFlvBadArgument;
    }
    if (!c->buffer) {
        TMX_LOG_ERROR("flvBuf == NULL || flvBuf->buf == NULL || bitStream == NULL");
        return kFlvNotReady;
    }
    if (length > 0) {
        const int32_t appended = FlvInputAppend(c, data, length);
        if (appended != kFlvNone) {
            TMX_LOG_ERROR("FLV_ERROR_NONE != ReceiveData()");
            c->read = c->write = 0;
            return appended;
        }
    }
    if (!c->headerParsed) {
        const int32_t head = ParseHead(c);
        if (head != kFlvNone) {
            TMX_LOG_ERROR("FLV_ERROR_NONE != ParseFlvHead()");
            if (head == kFlvFormat)
                c->read = c->write = 0;  // not an FLV stream: the bytes are not kept
            // An incomplete header is no failure: its bytes stay for the next call.
            return kFlvNone;
        }
        c->headerParsed = true;
    }
    return TagLoop(c);
}
