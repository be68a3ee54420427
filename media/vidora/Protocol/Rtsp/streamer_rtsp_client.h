// The text layer of the RTSP client: requests and replies written into the message object's
// 4096-byte buffer, the control connection read into the session's receive buffer and split into
// interleaved RTP frames and RTSP messages, a message parsed into an RtspHeaders record and acted
// on (RtspHandleMessage); the request senders of each method; and two parsers the description
// side uses, the npt Range parser ParseRange and the session-level SDP reader ParseSdpSession.
#pragma once

#include "media/vidora/Protocol/Rtsp/streamer_common.h"

#include <cstdint>

// Method codes of RtspMethodCode.
enum RtspMethod {
    kRtspOptions = 1,
    kRtspDescribe = 2,
    kRtspSetup = 3,
    kRtspPlay = 4,
    kRtspRecord = 5,
    kRtspTeardown = 6,
    kRtspPause = 7,
    kRtspRedirect = 8,
    kRtspSetParameter = 9,
    kRtspAnnounce = 10,
};

// Codes kept in the outstanding table (and the request's event on a 200 answer).
enum RtspRequestCode {
    kRequestDescribe = 1,
    kRequestSetup = 2,
    kRequestPlay = 3,
    kRequestPause = 4,
    kRequestOptions = 5,
    kRequestSetParameter = 6,
    kRequestTeardown = 9,
};

enum RtspTransportFlag : uint8_t { kTransportMulticast = 1, kTransportRecord = 2, kTransportTcp = 4 };

struct RtpInfoEntry
{
    const char* url;
    uint16_t sequence;
    uint32_t rtpTime;
    int32_t used;
};

// The entity part of a message, which the description reader takes.
struct RtspEntity
{
    const char* contentType;
    const char* contentLanguage;
    const char* contentEncoding;
    uint16_t contentLength;
    const char* contentBase;
    const char* contentLocation;
    const char* body;
};

struct RtspHeaders
{
    uint8_t kind;  // 1 request, 2 response, 0 not recognised
    const char* start;
    uint16_t status;
    const char* method;
    const char* reason;
    const char* url;
    int32_t interleaved;
    uint32_t cseq;
    const char* session;
    int32_t sessionTimeout;  // seconds
    uint16_t clientPort[2];
    const char* source;
    uint16_t serverPort[2];
    uint32_t ttl;
    uint8_t transportFlags;
    uint32_t ssrc;
    uint8_t rtpInfoCount;
    RtpInfoEntry rtpInfo[2];
    const char* range;
    const char* accept;
    const char* connection;
    const char* publicMethods;
    const char* require;
    const char* supported;
    const char* location;
    const char* server;
    const char* userAgent;
    const char* qoe;  // when building: the whole rate report line
    const char* eventType;
    RtspEntity entity;
    // Parsing: the bytes the message took (start line to the end of the body).
    int32_t consumed;
};

constexpr int kRtspTextBytes = 4096;

struct RtspMessage
{
    const char* userAgent;
    const char* accept;
    char sessionId[32];
    uint8_t protocolState;  // 1 Init, 2 Ready, 3 Playing
    uint8_t pendingState;
    uint16_t cseq;
    uint8_t lastMethod;
    const char* requestUrl;
    RtspHeaders headers;
    int16_t result;
    char text[kRtspTextBytes];
};

extern const char kRtspUserAgent[];  // "Tesmo Engine/1.0"

// Writes a request (kind 1) or response (kind 2); the bytes written, or -93, -99, -92, -94.
int RtspBuildMessage(const RtspHeaders* headers, char* buffer, int capacity);
// Parses text[0, length) (text[length] must be writable: the body is terminated there): 0, -100
// incomplete, -99 body shorter than Content-Length, -92 a line that cannot be parsed.
int RtspParseMessage(char* text, int length, RtspHeaders* headers);
// Handles the message at receive + offset (length bytes); 0 or a negative code, also kept in the
// message object's result.
int RtspHandleMessage(StreamerSession* session, RtspMessage* message, TmxAsyncSocket* socket,
                      uint8_t* receive, int offset, int length);
int RtspExtractMessage(StreamerSession* session, RtspMessage* message, TmxAsyncSocket* socket);
// 0 a message was handled, 4 none, 1 the server closed the connection (status -22).
int RtspPump(StreamerSession* session, RtspMessage* message, TmxAsyncSocket* socket);
int InterleavedFrames(int position, uint8_t* buffer, int fill, StreamerSession* session);
const char* RtspReasonPhrase(int status);
int RtspMethodCode(const char* name);
// 1 and the range stored when start < end; -1 (start and end 0) otherwise.
int ParseRange(const char* value, uint32_t* startMs, uint32_t* endMs);

struct SdpSessionLines
{
    char* name;
    char* address;
    char* bandwidth;
    char* control;
    uint32_t timeStart;
    uint32_t timeStop;
    char* range;
    char* phone;
    char* key;
    char* email;
    char* origin;
    char* repeat;
    char* zone;
    uint8_t allowRecord;
    uint8_t adaptation;
};
// Reads the session-level lines of a description starting "v=0"; *cursor moves to the first media
// line. Null when the text does not start with "v=0".
SdpSessionLines* ParseSdpSession(char** cursor, SdpSessionLines* lines);

// Offers the pending packets again in order, freeing each accepted one, up to the first that
// still does not fit.
void StreamerOfferPending(StreamerSession* session);
// Hands one packet of a stream to the sink, keeping a copy when its buffer is full.
void StreamerIntake(StreamerSession* session, int stream, const uint8_t* data, int length);
// The largest RTP packet a stream's jitter buffer takes.
int StreamerMaxPacket(const RtpStream* stream);

// Request senders: 0 or -93, -90, a builder code, -1 (send failed), -97 (transport).
int RtspSendOptions(StreamerSession* session, RtspMessage* message, TmxAsyncSocket* socket, const char* url);
int RtspSendDescribe(StreamerSession* session, RtspMessage* message, TmxAsyncSocket* socket, const char* url);
int RtspSendSetup(StreamerSession* session, RtspMessage* message, TmxAsyncSocket* socket, const char* url);
int RtspSendPlay(StreamerSession* session, RtspMessage* message, TmxAsyncSocket* socket, const char* url);
int RtspSendPause(StreamerSession* session, RtspMessage* message, TmxAsyncSocket* socket, const char* url);
int RtspSendTeardown(StreamerSession* session, RtspMessage* message, TmxAsyncSocket* socket, const char* url);
int RtspSendSetParameter(StreamerSession* session, RtspMessage* message, TmxAsyncSocket* socket,
                         const char* url, const char* line);

// The method code (RtspRequestCode) recorded for a CSeq, 0 when none ("Can't find corresponding
// Msg"); the entry is freed.
int StreamerTakeOutstanding(StreamerSession* session, uint32_t cseq);

// Hooks of the session layer (streamer_play) that the text layer calls.
// SETUP 200: stores the Transport answer in the stream; false on failure.
bool StreamerSetupAnswered(StreamerSession* session, const RtspHeaders* headers);
// PLAY 200: starts the receivers from the RTP-Info entries; false when there is none.
bool StreamerPlayAnswered(StreamerSession* session, RtspHeaders* headers);
// SETUP being built for `url`: picks the stream and fills the Transport part of `headers` (and,
// over UDP, binds the stream's port pair); 0, or -97 when no stream fits or no ports were bound.
int StreamerSetupTransport(StreamerSession* session, const char* url, RtspHeaders* headers);
// The event (4 DESCRIBE, 5 SETUP, 6 PLAY, 7 PAUSE, 9 TEARDOWN) of a recorded request code; 0 for others.
int StreamerEventOfRequest(int code);
