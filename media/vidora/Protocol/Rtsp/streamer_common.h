// The RTSP streaming client's shared part: the session record with its streams, the hook through
// which received RTP leaves the session, and the small text helpers of the client (bounded
// appends, line and token skips, number readers, a small scanner, hex and Base64 decoding).
//
// A session is one flat, zero-initialised record from the engine allocator; every buffer it owns
// comes from TmxMalloc and goes back through AmrClose, the engine's general release.
#pragma once

#include <cstddef>
#include <cstdint>

class TmxAsyncSocket;
struct RtspMessage;
struct RtspEntity;
struct RtpReceiver;
struct RtcpSession;
struct StreamerFrame;

// Where received RTP packets go: the jitter buffers of the engine's RTP layer (or a test's
// counter). Streams are numbered 0 video, 1 audio. Every entry may be null.
struct StreamerRtpSink
{
    void* context;
    // One whole RTP packet: 0 stored, -8 the stream's buffer is full (the session keeps a copy and
    // offers it again before newer packets), any other value dropped.
    int (*intake)(void* context, int stream, const uint8_t* data, int length);
    // The stream's byte fill in percent (0..100) and whether every slot is in use.
    int (*fill)(void* context, int stream);
    int (*full)(void* context, int stream);
    // A PLAY answer's RTP-Info for the stream: create (or reset) its receiver there.
    void (*start)(void* context, int stream, uint16_t sequence, uint32_t rtpTime, uint32_t jitterMs);
    // A seek: drop what the stream's buffer holds.
    void (*reset)(void* context, int stream);
    // TEARDOWN: the stream's receiver goes.
    void (*stop)(void* context, int stream);
};

enum StreamerStreamIndex { kStreamerVideo = 0, kStreamerAudio = 1 };

// One medium of the session.
struct RtpStream
{
    char* controlUrl;     // owned, from the media's a=control:
    int32_t channel;      // interleaved RTP channel from the SETUP answer (-1 none)
    TmxAsyncSocket* rtp;  // UDP transport only
    TmxAsyncSocket* rtcp;
    uint32_t serverAddress;  // the control connection's peer
    uint16_t serverRtpPort;  // the server_port pair of the SETUP answer
    uint16_t serverRtcpPort;
    uint16_t clientRtpPort;  // the pair this client bound
    uint16_t clientRtcpPort;
    uint32_t ssrc;
    uint32_t rtpInfoTimestamp;
    uint32_t rtpInfoSequence;
    uint32_t frameCounter;
    int32_t codecKind;   // the SDP encoding kind (streamer_sdp.h)
    int32_t streamType;  // the type code of that kind
    int32_t payloadType;
    uint32_t clockRate;
    uint32_t clockRateCopy;
    uint32_t channels;
    uint8_t channelsByte;
    uint32_t firstPacketSeen;
    uint32_t rangeStart;
    uint32_t rangeEnd;
    uint32_t bandwidth;  // kbit/s
    int32_t receiving;   // a receiver exists (PLAY answered)
    // mpeg4-generic parameters.
    int32_t interleaving;
    int32_t sizeLength;
    int32_t indexLength;
    int32_t indexDeltaLength;
    int32_t constantDuration;
    int32_t maxDisplacement;
    int32_t deinterleaveBufferSize;
    // From an MPEG-4 audio configuration.
    int32_t aacFlag;  // codec 514 when set
    uint32_t coreSampleRate;
    uint32_t coreChannels;
    uint32_t outSampleRate;
    uint32_t outChannels;
    // The RTP layer: the receiver with its jitter buffer (from the first PLAY answer naming the
    // stream), the RTCP endpoint over UDP, and the frame being assembled for the caller.
    RtpReceiver* receiver;
    RtcpSession* rtcpSession;
    StreamerFrame* assembly;
    uint32_t lastTimestamp;  // RTP timestamp of the last piece collected
};

struct StreamerOpenParams
{
    int32_t sessionTimeoutMs;
    int32_t jitterMs;
    int32_t bitrate;  // 1024 bit/s units; kept, not used here
    int32_t startMs;
    int32_t audioWanted;
    int32_t videoWanted;
};

struct OutstandingRequest
{
    uint16_t cseq;  // 0 = free
    int32_t method;
    int32_t direction;
};

// A copy of an RTP packet that found its jitter buffer full.
struct StreamerPendingPacket
{
    int32_t length;
    int32_t stream;
    uint8_t* data;
    StreamerPendingPacket* next;
};

constexpr int kStreamerReceiveBytes = 307200;
constexpr int kStreamerReadBytes = 64000;
constexpr int kStreamerTextBytes = 64000;
constexpr int kStreamerDatagramBytes = 64000;
constexpr int kStreamerMaxUrl = 1024;
constexpr int kStreamerOutstanding = 5;
// The largest RTSP message (headers and body) the client takes; larger ones are dropped.
constexpr int kStreamerMaxMessage = 72000;
// Server redirects followed in a row before the session gives up.
constexpr int kStreamerMaxRedirects = 8;

struct StreamerSession
{
    RtspMessage* message;
    char* sessionControl;
    char* url;
    char* contentBase;
    char* contentLocation;
    char* redirectUrl;
    char* accept;
    TmxAsyncSocket* control;
    RtpStream streams[2];  // video, audio
    uint8_t* parameterSets;
    int32_t parameterSetsLength;
    int32_t parameterSetsDelivered;
    uint8_t* audioConfig;
    int32_t audioConfigLength;
    int16_t videoPresent;
    int16_t audioPresent;
    int16_t videoRefused;
    int16_t audioRefused;
    int16_t aggregate;
    uint32_t rangeStart;
    uint32_t rangeEnd;
    uint32_t duration;
    uint32_t lastTimestamp;
    int32_t sessionTimeoutMs;
    int32_t keepAliveTicks;
    int32_t jitterMs;
    int32_t bitrate;
    int32_t startMs;
    int32_t seekPending;
    uint32_t ticks;
    int32_t transport;  // 1 interleaved, 2 UDP
    int32_t fill;
    int32_t position;
    int32_t adaptation;
    uint32_t rateBytes;
    uint32_t rateTicks;
    int32_t timerArmed;
    uint32_t deadline;
    int32_t status;
    RtspEntity* entity;
    int32_t state;
    uint32_t clock;
    // The system clock (ms) when the packets being taken in now were read: read once per batch of
    // datagrams or per chunk of the control connection, which all arrived before it.
    uint32_t arrivalMs;
    char host[256];
    uint16_t port;
    int32_t keepReceivers;
    int32_t userPause;
    char* audioUrl;
    char* videoUrl;
    char* aggregateUrl;
    int32_t live;
    int32_t audioResync;
    int32_t videoResync;
    int32_t audioOffset;
    int32_t videoOffset;
    int32_t redirects;  // redirects followed in a row (kept by the caller across reopens)
    OutstandingRequest outstanding[kStreamerOutstanding];
    StreamerPendingPacket* pending;
    StreamerRtpSink sink;
    char range[36];
    // SDP fmtp values of AAC kept with the session.
    int32_t sbr;
    // The stream a SETUP being built is for (-1: chosen by its URL), and the last buffer event
    // of the packet pump (for the rate report).
    int32_t setupStream;
    int32_t lastBufferEvent;
    // The receive buffer of the control connection, with one byte for a terminator behind it,
    // the rate report text and the datagram buffer.
    uint8_t receive[kStreamerReceiveBytes + 1];
    char text[kStreamerTextBytes];
    uint8_t datagram[kStreamerDatagramBytes];
    // The message being handled, as a terminated copy.
    char messageCopy[kStreamerMaxMessage + 1];
};

// --- Text helpers (all null-safe) ---

// Appends `text` at *cursor while more than one byte of room is left before `end`, keeping the
// result terminated; true when the room ran out.
bool StrAppendBounded(char** cursor, char* end, const char* text);
// Moves to the end of the line (CR, LF or NUL); writes NUL there when `cut`; then skips CR and LF.
char* StrSkipLine(char* p, bool cut);
// Moves to the first character of `delimiters` (or a line end); writes NUL there when `cut`; then
// skips delimiter characters.
char* StrSkipToken(char* p, const char* delimiters, bool cut);
// The first n characters compared with ASCII letters folded; 0 when equal.
int StrNCaseCmp(const char* a, const char* b, size_t n);
int StrCmp(const char* a, const char* b);
int StrNCmp(const char* a, const char* b, size_t n);
// True when `text` starts with `prefix` (exact).
bool StrStarts(const char* text, const char* prefix);
bool StrStartsCase(const char* text, const char* prefix);
const char* StrFind(const char* text, const char* needle);
const char* StrFindChar(const char* text, char c);
size_t StrLength(const char* text);
// A TmxMalloc copy (n bytes at most when n >= 0), or null.
char* StrDup(const char* text);
char* StrDupN(const char* text, size_t n);
// Replaces *target with a copy of text (freeing the old); false when memory ran out.
bool StrReplace(char** target, const char* text);
// Seconds with a fraction ("12.5") in thousandths, at most three fractional digits, saturating at
// the largest 32-bit value; *end (when given) gets the first character not read.
uint32_t StrReadMs(const char* p, const char** end);
int32_t StrReadSigned(const char* p, const char** end);
// All ones on overflow.
uint32_t StrReadUnsigned(const char* p, const char** end);
uint32_t StrReadHex(const char* p, const char** end);
// A small scanner over literal characters and %d %u %x %hd %hu %hx %f (thousandths): the number
// of conversions made; it stops at the first mismatch or a conversion that read nothing.
int StrScan(const char* text, const char* format, ...);
// The system's millisecond tick count.
uint32_t StreamerClockMs();

// --- Configuration decoding ---

// Pairs of hex digits into a new TmxMalloc block sized from the text; *length gets the bytes.
// A non-hex digit counts as 0; an odd last digit is paired with 0. Null for an empty text or no
// memory.
uint8_t* StreamerHexDecode(const char* text, size_t textLength, int32_t* length);
// Base64 (RFC 4648 alphabet; other characters skipped) into `out` (at most `capacity` bytes);
// the bytes written.
size_t StreamerBase64Decode(const char* text, size_t textLength, uint8_t* out, size_t capacity);
// The bytes the Base64 text can decode to at most.
size_t StreamerBase64Bound(size_t textLength);

// The engine's general release of the client's allocations.
void StreamerRelease(void* block);
template <typename T>
void StreamerReleaseField(T** field)
{
    StreamerRelease(*field);
    *field = nullptr;
}
