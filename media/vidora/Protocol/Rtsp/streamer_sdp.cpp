/*
 * Turns the SDP text of a DESCRIBE reply into the audio and video stream records of a
 * StreamerSession. Session-level lines are read first, which moves the cursor to the first "m="
 * line; the media blocks are then parsed into temporary records whose text values point into the
 * reply body. Two passes pick the first acceptable audio block and the first acceptable video
 * block, copy them into the session and decode their codec configuration from hex or Base64. The
 * body therefore has to stay in place until the passes are done, while what the session keeps is
 * its own copy.
 */
#include "media/vidora/Protocol/Rtsp/streamer_sdp.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Common/TmxUtil.h"
#include "media/vidora/Protocol/Rtsp/streamer_rtsp_client.h"

#include <cstring>

namespace {

// Blocks after the fifth are not parsed, so a usable stream listed sixth is not found.
constexpr int kMaxMediaBlocks = 5;

// Ties an encoding name to the internal kind and to the values a stream takes from it. The clock
// rate here is a fallback for an rtpmap line that gives none.
struct KindRow
{
    const char* name;
    int kind;
    // The two selection passes test for exactly 1 and 0, so a row with -1 is recognised by name
    // but picked by neither.
    int audio;  // 1 audio, 0 video, -1 not used
    int typeCode;
    uint32_t clockRate;
};

// Names are matched as prefixes and the first hit wins, so a longer name must stand before a
// shorter one it begins with: "X-RN-MP4-RAWAU" before "X-RN-MP4" and "AMR-WB" before "AMR". With
// the last two swapped, "AMR-WB/16000" would be taken for AMR.
const KindRow kKinds[] = {
    {"MP4V-ES", kSdpMp4v, 0, 2, 90000},
    {"MP4A-LATM", kSdpLatm, 1, 11, 48000},
    {"X-RN-MP4-RAWAU", kSdpLatm, 1, 11, 48000},
    {"X-RN-MP4", kSdpMp4v, 0, 2, 90000},
    {"X-RN-3GPP-H263", kSdpRnH263, 0, 21, 90000},
    {"X-RN-3GPP-AMR", kSdpRnAmr, 1, 22, 8000},
    {"mpeg4-generic", kSdpAacGeneric, 1, 10, 48000},
    {"QCELP", kSdpQcelp, 1, 12, 8000},
    {"AMR-WB", kSdpAmrWb, -1, 0, 0},
    {"AMR", kSdpAmr, 1, 1, 8000},
    {"H263-2000", kSdpH263v2000, 0, 4, 90000},
    {"H263-1998", kSdpH263v1998, 0, 4, 90000},
    {"H264", kSdpH264, 0, 13, 90000},
    {"mpa-robust", kSdpMpaRobust, 1, 14, 90000},
};

// Returns the first row of a kind. Two names may share a kind, as MP4A-LATM and X-RN-MP4-RAWAU do,
// so their other columns have to agree. Null for kSdpUnknown, which has no row.
const KindRow* RowOf(int kind)
{
    for (const KindRow& row : kKinds) {
        if (row.kind == kind)
            return &row;
    }
    return nullptr;
}

// A text value inside the description: start and length (not terminated).
struct Span
{
    const char* text;
    size_t length;
};

// One "m=" block.
struct MediaDescription
{
    // -1 when the "m=" line has no number in that place; rtpmap and fmtp lines are then compared
    // against 4294967295, which no ordinary payload number equals.
    int payloadType;
    // Points into the description text, as do control and the Span members; nothing here is owned,
    // so a block can be dropped without freeing its members.
    const char* bandwidth;
    const char* control;
    uint32_t rangeStart;
    uint32_t rangeEnd;
    uint32_t clockRate;
    uint8_t channels;
    int kind;
    // fmtp values
    Span mode;
    // The -1 fields need a value of their own for absent, because the selection lets an absent
    // parameter pass but checks one that is present, including 0.
    int profileLevel;  // -1 absent
    int streamType;    // -1 absent
    int object;        // -1 absent
    int cpresent;      // -1 absent
    int sbr;
    int sizeLength;
    int indexLength;
    int indexDeltaLength;
    int constantDuration;
    int maxDisplacement;
    int deinterleaveBufferSize;
    Span config;
    Span sprop;
    uint16_t width;
    uint16_t height;
    uint32_t ptime;
    uint32_t maxptime;
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The value of "name=" inside an fmtp parameter list, up to the next ';' (or line end).
Span FmtpValue(const char* list, const char* name)
{
    // In "mode=AAC-hbr; SizeLength=13", asking for "sizelength" skips the first entry up to ';',
    // then the separators, and returns "13" with length 2. Names are compared without regard to
    // case.
    const size_t n = std::strlen(name);
    const char* p = list;
    while (p && *p) {
        while (*p == ' ' || *p == ';')
            ++p;
        // The '=' directly behind the name makes this a whole-name match, so a parameter that
        // merely begins with the name is passed over.
        if (StrNCaseCmp(p, name, n) == 0 && p[n] == '=') {
            const char* value = p + n + 1;
            size_t length = 0;
            while (value[length] && value[length] != ';' && value[length] != '\r' && value[length] != '\n')
                ++length;
            while (length > 0 && value[length - 1] == ' ')
                --length;
            // The result may be empty but not null for "name=", while a missing name gives a null
            // text; callers check both.
            return {value, length};
        }
        while (*p && *p != ';')
            ++p;
    }
    return {nullptr, 0};
}

// Gives `absent` for a missing, empty or non-numeric value, so "-5" counts as absent too. Results
// read from the text are never negative, which lets callers use -1 as a marker.
int FmtpNumber(const char* list, const char* name, int absent)
{
    const Span v = FmtpValue(list, name);
    if (!v.text || v.length == 0 || !IsDigit(v.text[0]))
        return absent;
    const uint32_t n = StrReadUnsigned(v.text, nullptr);
    // Values above the int range are held at 2147483647 instead of turning negative in the cast.
    return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n);
}

// The text behind "a=xxx:<payload type> ", or null when the line names another payload type.
const char* ForPayload(const char* value, int payloadType)
{
    // With payload type 96, "96 H264/90000" returns "H264/90000"; with 97 it returns null. An
    // unmoved `after` means there were no digits, which would otherwise pass for payload type 0.
    const char* after = value;
    const uint32_t pt = StrReadUnsigned(value, &after);
    if (after == value || pt != static_cast<uint32_t>(payloadType))
        return nullptr;
    while (*after == ' ')
        ++after;
    return after;
}

// The kind decides which parameters are looked up, so the rtpmap line has to be handled before the
// fmtp line. While the kind is still unknown the default case stores nothing.
void ReadFmtp(MediaDescription* m, const char* list)
{
    switch (m->kind) {
        case kSdpAacGeneric:
            m->mode = FmtpValue(list, "mode");
            m->profileLevel = FmtpNumber(list, "profile-level-id", -1);
            m->streamType = FmtpNumber(list, "streamtype", -1);
            m->sizeLength = FmtpNumber(list, "SizeLength", 0);
            m->indexLength = FmtpNumber(list, "IndexLength", 0);
            m->indexDeltaLength = FmtpNumber(list, "IndexDeltaLength", 0);
            m->constantDuration = FmtpNumber(list, "constantDuration", 0);
            m->maxDisplacement = FmtpNumber(list, "maxDisplacement", 0);
            m->deinterleaveBufferSize = FmtpNumber(list, "de-interleaveBufferSize", 0);
            m->config = FmtpValue(list, "config");
            m->cpresent = FmtpNumber(list, "cpresent", -1);
            m->sbr = FmtpNumber(list, "SBR-enabled", 0);
            break;
        case kSdpLatm:
            m->profileLevel = FmtpNumber(list, "profile-level-id", -1);
            m->object = FmtpNumber(list, "object", -1);
            m->cpresent = FmtpNumber(list, "cpresent", -1);
            m->sbr = FmtpNumber(list, "SBR-enabled", 0);
            m->config = FmtpValue(list, "config");
            break;
        case kSdpMp4v:
            m->profileLevel = FmtpNumber(list, "profile-level-id", -1);
            m->config = FmtpValue(list, "config");
            break;
        case kSdpH264:
            m->profileLevel = 0;
            m->sprop = FmtpValue(list, "sprop-parameter-sets");
            break;
        default:
            // AMR, H.263 and the other kinds: read and not used.
            break;
    }
}

// One "m=" block at *cursor; false when no block starts there. *cursor moves to the next block.
bool ParseMediaBlock(char** cursor, MediaDescription* m)
{
    // On false the cursor and the record are untouched, which is how the caller's loop ends.
    char* p = *cursor;
    if (!p || !StrStarts(p, "m="))
        return false;
    std::memset(m, 0, sizeof(*m));
    m->kind = kSdpUnknown;
    // The memset made these 0, which is a legal value for them, so absent has to be set
    // separately.
    m->profileLevel = m->streamType = m->object = m->cpresent = -1;
    // m=<media> <port> RTP/AVP <payload type> ...
    char* q = p + 2;
    if (*q == ' ')
        ++q;
    q = StrSkipToken(q, " ", false);  // media type
    q = StrSkipToken(q, " ", false);  // port
    // The protocol field, normally "RTP/AVP " (8 characters), without reading past the line.
    for (int i = 0; i < 8 && *q && *q != '\r' && *q != '\n'; ++i)
        ++q;
    // RTP payload types have seven bits, hence the mask.
    m->payloadType = IsDigit(*q) ? static_cast<int>(StrReadUnsigned(q, nullptr) & 0x7F) : -1;
    p = StrSkipLine(p, true);
    // A block runs to the next line that starts with 'm' or to the end of the text. `p` is moved
    // on before the line is examined, so the `continue` below cannot loop on the same line.
    while (*p && *p != 'm') {
        char* line = p;
        p = StrSkipLine(line, true);
        if (StrStarts(line, "a=rtpmap:")) {
            // An "m=" line may list several payload types, but the block follows the first one;
            // mappings for the others are skipped here.
            const char* name = ForPayload(line + 9, m->payloadType);
            if (!name)
                continue;
            m->kind = kSdpUnknown;
            // Encoding names are case-insensitive (servers write "MPEG4-GENERIC" as well).
            for (const KindRow& row : kKinds) {
                if (StrStartsCase(name, row.name)) {
                    m->kind = row.kind;
                    break;
                }
            }
            const char* slash = StrFindChar(name, '/');
            if (slash) {
                const char* after = slash + 1;
                // "mpeg4-generic/44100/2" gives clock rate 44100 and 2 channels; "H264/90000" has
                // no second slash and gets 1 channel below.
                m->clockRate = StrReadUnsigned(after, &after);
                if (*after == '/') {
                    const uint32_t channels = StrReadUnsigned(after + 1, nullptr);
                    // Clamped before narrowing to eight bits: 256 would otherwise become 0.
                    m->channels = static_cast<uint8_t>(channels == 0 ? 1 : (channels > 255 ? 255 : channels));
                }
            }
            if (m->channels == 0)
                m->channels = 1;
        } else if (StrStarts(line, "a=fmtp:")) {
            // Like the rtpmap line, an fmtp line counts only when it names the block's payload
            // type.
            const char* list = ForPayload(line + 7, m->payloadType);
            if (list)
                ReadFmtp(m, list);
        } else if ((m->kind == kSdpH263v2000 || m->kind == kSdpH263v1998 || m->kind == kSdpRnH263) &&
                   StrStarts(line, "a=framesize:")) {
            const char* value = ForPayload(line + 12, m->payloadType);
            if (value)
                StrScan(value, "%hu-%hu", &m->width, &m->height);
        } else if ((m->kind == kSdpLatm || m->kind == kSdpQcelp) && StrStarts(line, "a=ptime:")) {
            m->ptime = StrReadUnsigned(line + 8, nullptr);
        } else if (m->kind == kSdpQcelp && StrStarts(line, "a=maxptime:")) {
            m->maxptime = StrReadUnsigned(line + 11, nullptr);
        } else if (StrStarts(line, "b=AS:")) {
            m->bandwidth = line + 5;
        } else if (StrStarts(line, "a=control:")) {
            m->control = line + 10;
        } else if (StrStarts(line, "t=")) {
            // "t=" and "a=range:" fill the same two fields, so the later line in the block
            // decides.
            StrScan(line + 2, "%u %u", &m->rangeStart, &m->rangeEnd);
        } else if (StrStarts(line, "a=range:")) {
            ParseRange(line + 8, &m->rangeStart, &m->rangeEnd);
        }
    }
    *cursor = p;
    return true;
}

// Both ends of each range are included: with {1, 8} and {14, 18}, 8 and 14 match and 9 does not.
bool InRanges(int value, const int (*ranges)[2], int count)
{
    for (int i = 0; i < count; ++i) {
        if (value >= ranges[i][0] && value <= ranges[i][1])
            return true;
    }
    return false;
}

// Copies a description into a stream record; false when memory ran out.
bool SetUpStream(RtpStream* s, const MediaDescription& m)
{
    const KindRow* row = RowOf(m.kind);
    if (!row)
        return false;
    // The copy is made before the old URL is released, so running out of memory leaves the stream
    // record as it was.
    char* control = m.control ? StrDup(m.control) : nullptr;
    if (m.control && !control)
        return false;
    StreamerRelease(s->controlUrl);
    s->controlUrl = control;
    s->streamType = row->typeCode;
    s->codecKind = m.kind;
    s->payloadType = m.payloadType;
    // "b=AS:" is in kilobits per second. A missing or zero value becomes 64 and anything above
    // 10240 is cut to that, so 20000 is stored as 10240.
    uint32_t bandwidth = m.bandwidth ? StrReadUnsigned(m.bandwidth, nullptr) : 0;
    if (bandwidth == 0)
        bandwidth = 64;
    if (bandwidth > 10240)
        bandwidth = 10240;
    s->bandwidth = bandwidth;
    // The rate in the description wins over the table; the table fills in when the rtpmap line had
    // no rate or a zero one.
    s->clockRate = m.clockRate ? m.clockRate : row->clockRate;
    s->clockRateCopy = s->clockRate;
    s->rangeStart = m.rangeStart;
    s->rangeEnd = m.rangeEnd;
    s->channels = m.channels ? m.channels : 1;
    s->channelsByte = static_cast<uint8_t>(s->channels);
    return true;
}

// A bit reader over bytes that never reads past them.
struct Bits
{
    // Borrowed bytes; the reader frees nothing.
    const uint8_t* data;
    int length;
    int position;  // in bits
    // Stays set once a read ran past the end. Callers can make several reads in a row and test it
    // once afterwards, since a failed read just returns 0.
    bool overrun;
    uint32_t Read(int n)
    {
        uint32_t value = 0;
        for (int i = 0; i < n; ++i) {
            if (position >= length * 8) {
                overrun = true;
                return 0;
            }
            // Takes the highest bit of a byte first: with 0x12 (00010010), Read(5) gives 00010,
            // which is 2, and leaves the position at 5.
            value = value << 1 | ((data[position >> 3] >> (7 - (position & 7))) & 1);
            ++position;
        }
        return value;
    }
};

const uint32_t kSampleRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                   16000, 12000, 11025, 8000,  7350,  0,     0,     0};

// Index 15 means the rate itself follows in 24 bits. The reserved indexes 13 and 14 give 0, which
// the caller refuses as a core rate.
uint32_t ReadSampleRate(Bits* bits)
{
    const uint32_t index = bits->Read(4);
    return index == 15 ? bits->Read(24) : kSampleRates[index];
}

// Five bits, with 31 as an escape to six more: object type 39 is written as 31 followed by 7.
uint32_t ReadObjectType(Bits* bits)
{
    const uint32_t type = bits->Read(5);
    return type == 31 ? 32 + bits->Read(6) : type;
}

bool DecodeConfigInto(uint8_t** target, int32_t* targetLength, const Span& config)
{
    int32_t length = 0;
    // Decoding comes before the release, so a bad hex string keeps the previous configuration. On
    // success the target owns the new bytes.
    uint8_t* bytes = StreamerHexDecode(config.text, config.length, &length);
    if (!bytes)
        return false;
    StreamerRelease(*target);
    *target = bytes;
    *targetLength = length;
    return true;
}

// Checks the multiplex header and hands the same bytes on with a start bit, because the audio part
// does not begin on a byte boundary.
bool ReadLatmConfig(StreamerSession* session, const uint8_t* bytes, int length)
{
    if (length < 0) {
        TMX_LOG_ERROR("audioConfigStreamLength is not available.");
        return false;
    }
    // The header takes 1 + 1 + 6 + 4 + 3 = 15 bits, so 16 is the least that leaves anything behind
    // it.
    if (length * 8 < 16) {
        TMX_LOG_ERROR("audioConfigStreamLength is small.");
        return false;
    }
    // StreamMuxConfig: audioMuxVersion (1 bit, must be 0), allStreamsSameTimeFraming (1),
    // numSubFrames (6), numProgram (4), numLayer (3); with one program of one layer the
    // AudioSpecificConfig follows at bit 15.
    Bits bits{bytes, length, 0, false};
    if (bits.Read(1) != 0)
        return false;
    // This read and the next discard their values but must stay, as they move the position to
    // numProgram.
    bits.Read(1);
    bits.Read(6);
    const uint32_t program = bits.Read(4);
    const uint32_t layer = bits.Read(3);
    // Both fields hold the count minus one, so 0 and 0 mean one program with one layer.
    if (program != 0 || layer != 0)
        return false;
    return StreamerReadAudioConfig(session, bytes, length, 15);
}

}  // namespace

// Reads an AudioSpecificConfig from a given bit and stores its rates and channels in the session's
// audio stream. The bytes 0x12 0x10 from bit 0 give object 2, rate index 4 (44100) and 2 channels.
// StreamerParseSdp passes 0 for a generic AAC config; the LATM path passes 15.
bool StreamerReadAudioConfig(StreamerSession* session, const uint8_t* bytes, int length, int startBit)
{
    if (!session || !bytes || startBit < 0 || length * 8 - startBit < 1) {
        TMX_LOG_ERROR("audioConfigStreamLength is not available.");
        return false;
    }
    Bits bits{bytes, length, startBit, false};
    uint32_t object = ReadObjectType(&bits);
    const uint32_t rate = ReadSampleRate(&bits);
    const uint32_t channels = bits.Read(4);
    uint32_t outRate = rate;
    if (object == 5 || object == 29) {
        // SBR (and parametric stereo): the output rate, then the core object.
        outRate = ReadSampleRate(&bits);
        object = ReadObjectType(&bits);
    }
    // AAC objects only: Main, LC, SSR, LTP, scalable, and the low-delay ones.
    const bool aac = object == 1 || object == 2 || object == 3 || object == 4 || object == 6 ||
                     object == 17 || object == 23 || object == 39;
    // All checks come before the first store, so a refused config changes nothing in the stream.
    if (bits.overrun || !aac || rate == 0)
        return false;
    RtpStream& audio = session->streams[kStreamerAudio];
    audio.aacFlag = 514;
    audio.coreSampleRate = rate;
    audio.coreChannels = channels;
    audio.outSampleRate = outRate;
    audio.outChannels = channels;
    return true;
}

// Returns 0, 105 for a missing session or failed allocation, 106 for a missing body or one that
// does not start as a description, and 107 when a chosen block could not be set up.
int StreamerParseSdp(StreamerSession* session)
{
    if (!session)
        return 105;
    RtspEntity* entity = session->entity;
    if (!entity || !entity->body)
        return 106;
    // An absent or empty header leaves the session's earlier value in place.
    if (entity->contentBase && *entity->contentBase)
        StrReplace(&session->contentBase, entity->contentBase);
    if (entity->contentLocation && *entity->contentLocation)
        StrReplace(&session->contentLocation, entity->contentLocation);
    char* cursor = const_cast<char*>(entity->body);
    SdpSessionLines lines{};
    if (!ParseSdpSession(&cursor, &lines))
        return 106;
    if (lines.name) {
        char name[8] = {};
        TmxStrLowerCopy(name, lines.name, sizeof(name));
        // Matches the whole session name in any case: "LIVE" sets the flag, "live news" clears it.
        // Without a name line the flag is not touched.
        session->live = std::strcmp(name, "live") == 0 && std::strlen(lines.name) == 4;
    }
    if (lines.control) {
        // A session-level control line means the streams can be controlled together. "*" stands
        // for the base URL itself, so no separate control URL is stored for it.
        session->aggregate = 1;
        if (lines.control[0] != '*' && !StrReplace(&session->sessionControl, lines.control))
            return 105;
    }
    if (lines.range) {
        uint32_t start = 0, end = 0;
        // A result of 1 guarantees start < end, so the unsigned subtraction cannot wrap: 5000 to
        // 65000 gives a duration of 60000.
        if (ParseRange(lines.range, &start, &end) == 1) {
            session->rangeStart = start;
            session->rangeEnd = end;
            session->duration = end - start;
        }
    }
    session->adaptation = lines.adaptation;

    // Freed at the end of the method. From here on failures go into `result` instead of returning
    // early, which would leak the blocks.
    auto* blocks = static_cast<MediaDescription*>(TmxMallocZero(sizeof(MediaDescription) * kMaxMediaBlocks));
    if (!blocks)
        return 105;
    int count = 0;
    while (count < kMaxMediaBlocks && ParseMediaBlock(&cursor, &blocks[count]))
        ++count;

    int result = 0;
    bool used[kMaxMediaBlocks] = {};
    static const int kGenericLevels[][2] = {{1, 8}, {14, 18}, {30, 33}, {40, 47}};
    static const int kLatmLevels[][2] = {{1, 8}, {14, 18}, {30, 33}};
    RtpStream& audio = session->streams[kStreamerAudio];
    // The first block that passes is taken and ends the loop. If audioPresent is already set on
    // entry, the existing audio stream is kept.
    for (int i = 0; i < count && !session->audioPresent; ++i) {
        const MediaDescription& m = blocks[i];
        const KindRow* row = RowOf(m.kind);
        if (!row || row->audio != 1)
            continue;
        if (m.kind == kSdpAacGeneric) {
            // The span is not terminated, so its length is compared as well. A generic AAC block
            // without a mode, or with another one, is skipped.
            if (!(m.mode.text && m.mode.length == 7 && StrNCaseCmp(m.mode.text, "AAC-hbr", 7) == 0))
                continue;
            // 5 is the MPEG-4 stream type for audio; an absent value is accepted.
            if (m.streamType != -1 && m.streamType != 5)
                continue;
            if (m.profileLevel != -1 && !InRanges(m.profileLevel, kGenericLevels, 4))
                continue;
            if (m.cpresent != -1 && m.cpresent != 0)
                continue;
        } else if (m.kind == kSdpLatm) {
            if (m.object != -1 && m.object != 2 && m.object != 5)
                continue;
            if (m.profileLevel != -1 && !InRanges(m.profileLevel, kLatmLevels, 3))
                continue;
            // A cpresent of 1 announces configuration carried inside the stream, and such blocks
            // are skipped; 0 or absent passes.
            if (m.cpresent != -1 && m.cpresent != 0)
                continue;
        }
        if (!SetUpStream(&audio, m)) {
            // The search goes on with the next block, so 107 can be returned even though a later
            // block was accepted.
            result = 107;
            continue;
        }
        if (m.kind == kSdpAacGeneric || m.kind == kSdpLatm) {
            if (m.kind == kSdpAacGeneric) {
                // Field widths outside 1 to 16 bits fall back to 13, 3 and 3. With those, an
                // access unit's size and index share one 16-bit header.
                audio.sizeLength = m.sizeLength == 0 || m.sizeLength > 16 ? 13 : m.sizeLength;
                audio.indexLength = m.indexLength == 0 || m.indexLength > 16 ? 3 : m.indexLength;
                audio.indexDeltaLength =
                    m.indexDeltaLength == 0 || m.indexDeltaLength > 16 ? 3 : m.indexDeltaLength;
                audio.constantDuration = m.constantDuration;
                audio.maxDisplacement = m.maxDisplacement;
                // Needs both values: a displacement alone gives no duration to convert it with.
                audio.interleaving = m.constantDuration != 0 && m.maxDisplacement != 0;
                audio.deinterleaveBufferSize = m.deinterleaveBufferSize;
            }
            session->sbr = m.sbr == 1;
            if (m.config.text && m.config.length > 0) {
                if (!DecodeConfigInto(&session->audioConfig, &session->audioConfigLength, m.config)) {
                    result = 107;
                    // audioPresent is still unset here, so a later block can be tried, and
                    // SetUpStream then overwrites what this one stored.
                    continue;
                }
                if (m.kind == kSdpAacGeneric)
                    StreamerReadAudioConfig(session, session->audioConfig, session->audioConfigLength, 0);
                else
                    ReadLatmConfig(session, session->audioConfig, session->audioConfigLength);
            }
        }
        session->audioPresent = 1;
        used[i] = true;
    }

    RtpStream& video = session->streams[kStreamerVideo];
    for (int i = 0; i < count && !session->videoPresent; ++i) {
        const MediaDescription& m = blocks[i];
        const KindRow* row = RowOf(m.kind);
        if (used[i] || !row || row->audio != 0)
            continue;
        if (!SetUpStream(&video, m)) {
            result = 107;
            continue;
        }
        if (m.kind == kSdpMp4v && m.config.text && m.config.length > 0) {
            // For MPEG-4 video the decoded config takes the place that H.264 parameter sets have,
            // in the same session buffer.
            if (!DecodeConfigInto(&session->parameterSets, &session->parameterSetsLength, m.config)) {
                result = 107;
                continue;
            }
            session->parameterSetsDelivered = 0;
        } else if (m.kind == kSdpH264 && m.sprop.text && m.sprop.length > 0) {
            // Each comma-separated set behind a start code: an Annex B byte stream. Sized from the
            // text: every entry costs at most its Base64 bound plus the start code.
            size_t entries = 1;
            for (size_t k = 0; k < m.sprop.length; ++k)
                entries += m.sprop.text[k] == ',';
            const size_t capacity = StreamerBase64Bound(m.sprop.length) + entries * 6;
            auto* sets = static_cast<uint8_t*>(TmxMallocPadded(capacity));
            if (!sets) {
                result = 107;
                continue;
            }
            size_t written = 0;
            size_t from = 0;
            // For "Z0IA,aM4=" (9 characters) the entries are 0 to 4 and 5 to 9, then `from`
            // becomes 10 and the loop ends. They decode to 3 and 2 bytes, so `written` is 6 + 5 =
            // 11. Empty entries, as between two commas, are skipped.
            while (from <= m.sprop.length) {
                size_t to = from;
                while (to < m.sprop.length && m.sprop.text[to] != ',')
                    ++to;
                if (to > from && written + 3 <= capacity) {
                    uint8_t* at = sets + written;
                    at[0] = 0;
                    at[1] = 0;
                    at[2] = 1;
                    const size_t n =
                        StreamerBase64Decode(m.sprop.text + from, to - from, at + 3, capacity - written - 3);
                    // An entry that decodes to nothing does not advance `written`, so the next one
                    // overwrites its start code.
                    if (n > 0)
                        written += 3 + n;
                }
                from = to + 1;
            }
            // The session takes over `sets`; the earlier buffer is given up only now that the new
            // one is complete.
            StreamerRelease(session->parameterSets);
            session->parameterSets = sets;
            session->parameterSetsLength = static_cast<int32_t>(written);
            if (written > 0)
                session->parameterSetsDelivered = 0;
        }
        session->videoPresent = 1;
        used[i] = true;
    }

    // Without a session-level control line, a relative stream URL such as "trackID=1" also turns
    // aggregate control on, since it resolves against a common base. Streams with absolute URLs
    // leave the flag alone.
    if (!session->sessionControl && !lines.control) {
        for (const RtpStream* s : {&audio, &video}) {
            const bool present = s == &audio ? session->audioPresent : session->videoPresent;
            if (present && s->controlUrl && !StrStarts(s->controlUrl, "rtsp://"))
                session->aggregate = 1;
        }
    }
    StreamerRelease(blocks);
    return result;
}
