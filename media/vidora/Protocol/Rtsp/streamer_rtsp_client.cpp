/*
 * Carries the client side of an RTSP connection: it builds and sends requests, reads what the
 * server returns and passes interleaved media on. RtspPump fills one receive buffer and decides at
 * its read position between a '$' frame, whose payload goes to the session's RTP sink, and a
 * message, which is copied, parsed in place and applied to the session. Requests set a pending
 * protocol state that a 2xx answer makes current, and a table of CSeq numbers ties answers to
 * requests. Parsed header values point into the message copy, so the next message overwrites them.
 */
#include "media/vidora/Protocol/Rtsp/streamer_rtsp_client.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Protocol/Rtsp/TmxAsyncSocket.h"

#include <cstdio>
#include <cstring>

const char kRtspUserAgent[] = "Tesmo Engine/1.0";

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The value of a header line: after the run of ':' and blanks behind the name.
const char* HeaderValue(const char* line, size_t nameLength)
{
    const char* p = line + nameLength;
    while (*p == ':' || IsBlank(*p))
        ++p;
    return p;
}

// Finds `needle` in [from, to) without relying on a terminator.
const uint8_t* FindBytes(const uint8_t* from, const uint8_t* to, const char* needle)
{
    const size_t n = std::strlen(needle);
    if (to - from < static_cast<ptrdiff_t>(n))
        return nullptr;
    const void* at = memmem(from, static_cast<size_t>(to - from), needle, n);
    return static_cast<const uint8_t*>(at);
}

// strchr also finds the terminator of `set`, so '\0' is excluded first; otherwise NextToken would
// run past the end of the text.
bool IsSeparator(char c, const char* set)
{
    return c != '\0' && std::strchr(set, c) != nullptr;
}

// Splits `text` destructively into tokens at any character of `set`; the next token or null.
char* NextToken(char** cursor, const char* set)
{
    char* p = *cursor;
    while (IsSeparator(*p, set))
        ++p;
    if (*p == '\0') {
        *cursor = p;
        return nullptr;
    }
    char* token = p;
    while (*p && !IsSeparator(*p, set))
        ++p;
    // The separator is overwritten and stepped over. At the end of the text the cursor stays on
    // the terminator, so the next call returns null.
    if (*p)
        *p++ = '\0';
    *cursor = p;
    return token;
}

// Cuts the value into tokens in place and takes the fields it knows, skipping the rest. `source`
// keeps a pointer into the message text rather than a copy.
void ParseTransport(char* value, RtspHeaders* h)
{
    char* cursor = value;
    for (char* token; (token = NextToken(&cursor, ";, \t"));) {
        if (StrStarts(token, "RTP/AVP")) {
            if (StrFind(token, "/TCP"))
                h->transportFlags |= kTransportTcp;
        } else if (StrNCaseCmp(token, "multicast", 9) == 0) {
            h->transportFlags |= kTransportMulticast;
        } else if (StrStarts(token, "client_port")) {
            StrScan(token, "client_port=%hu-%hu", &h->clientPort[0], &h->clientPort[1]);
        } else if (StrStarts(token, "server_port")) {
            StrScan(token, "server_port=%hu-%hu", &h->serverPort[0], &h->serverPort[1]);
        } else if (StrStarts(token, "ttl")) {
            StrScan(token, "ttl=%u", &h->ttl);
        } else if (StrStarts(token, "source")) {
            const char* eq = StrFindChar(token, '=');
            if (eq)
                h->source = eq + 1;
        } else if (StrStarts(token, "interleaved")) {
            const char* eq = StrFindChar(token, '=');
            // For a pair such as 0-1 the first channel is the one stored. A header without this
            // field leaves the -1 set by RtspParseMessage, as 0 is a valid channel.
            if (eq)
                h->interleaved = StrReadSigned(eq + 1, nullptr);
        } else if (StrStarts(token, "mode")) {
            const char* eq = StrFindChar(token, '=');
            // The mode is accepted with or without an opening quote.
            if (eq && (StrStartsCase(eq + 1, "RECORD") || StrStartsCase(eq + 1, "\"RECORD")))
                h->transportFlags |= kTransportRecord;
        } else if (StrStarts(token, "ssrc")) {
            StrScan(token, "ssrc=%x", &h->ssrc);
        }
    }
}

// Each `url=` opens a new entry, and the sequence and time that follow belong to it. Values ahead
// of the first url are ignored, and a third url fails with -92 because there is room for two.
int ParseRtpInfo(char* value, RtspHeaders* h)
{
    char* cursor = value;
    RtpInfoEntry* entry = nullptr;
    for (char* token; (token = NextToken(&cursor, ";, \t"));) {
        if (StrStarts(token, "url=")) {
            if (h->rtpInfoCount >= 2)
                return -92;
            entry = &h->rtpInfo[h->rtpInfoCount++];
            entry->url = token + 4;
        } else if (entry && StrStarts(token, "seq")) {
            const char* eq = StrFindChar(token, '=');
            if (eq)
                entry->sequence = static_cast<uint16_t>(StrReadUnsigned(eq + 1, nullptr));
        } else if (entry && StrStarts(token, "rtptime")) {
            const char* eq = StrFindChar(token, '=');
            if (eq)
                entry->rtpTime = StrReadUnsigned(eq + 1, nullptr);
        }
    }
    return 0;
}

// A request line: an upper-case method, a blank, a URL, a blank and "RTSP/".
bool IsRequestLine(const char* line)
{
    const char* p = line;
    // The underscore admits names such as SET_PARAMETER.
    while ((*p >= 'A' && *p <= 'Z') || *p == '_')
        ++p;
    if (p == line || *p != ' ')
        return false;
    // The search runs to the terminator and not to the line end, so a caller with several lines in
    // its text must check the line itself, as RtspExtractMessage does.
    const char* version = StrFind(p, " RTSP/");
    return version != nullptr;
}

// Reads one terminated line into `h`, storing pointers into the line. Unknown headers return 0 and
// are ignored, and -92 means a value beyond what the client can hold.
int ParseLine(char* line, RtspHeaders* h)
{
    struct Named
    {
        const char* name;
        const char** field;
    };
    // Tested before the request form. For "RTSP/1.0 200 OK" the status becomes 200 and the reason
    // points at "OK".
    if (StrStarts(line, "RTSP")) {
        h->kind = 2;
        h->start = line;
        char* p = StrSkipToken(line, " ", false);
        h->status = static_cast<uint16_t>(StrReadUnsigned(p, nullptr));
        h->reason = StrSkipToken(p, " ", false);
        return 0;
    }
    if (IsRequestLine(line)) {
        h->kind = 1;
        h->start = line;
        h->method = line;
        char* url = StrSkipToken(line, " ", true);
        h->url = url;
        StrSkipToken(url, " ", true);
        return 0;
    }
    if (StrStartsCase(line, "CSeq:")) {
        // Request numbers are kept in 16 bits, so the answer's number is cut to the same width
        // before it is compared.
        h->cseq = StrReadUnsigned(HeaderValue(line, 4), nullptr) & 0xFFFF;
        return 0;
    }
    if (StrStartsCase(line, "Session:")) {
        const char* value = HeaderValue(line, 7);
        h->session = value;
        // The id still carries its parameters here, and RtspHandleMessage cuts them off later. In
        // "12345678;timeout=60" the ';' is found at index 8 and the number after the next '='
        // gives 60 seconds. A ';' beyond the first 32 characters is not looked for.
        for (int i = 0; i < 32 && value[i]; ++i) {
            if (value[i] == ';') {
                const char* eq = StrFindChar(value + i, '=');
                if (eq) {
                    const uint32_t seconds = StrReadUnsigned(eq + 1, nullptr);
                    h->sessionTimeout = seconds > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(seconds);
                }
                break;
            }
        }
        return 0;
    }
    if (StrStartsCase(line, "Transport:")) {
        ParseTransport(const_cast<char*>(HeaderValue(line, 9)), h);
        return 0;
    }
    if (StrStartsCase(line, "RTP-Info:"))
        return ParseRtpInfo(const_cast<char*>(HeaderValue(line, 8)), h);
    if (StrStartsCase(line, "Content-Length:")) {
        const uint32_t length = StrReadUnsigned(HeaderValue(line, 14), nullptr);
        // The length is stored in 16 bits. Cutting a larger one down would put the end of the body
        // in the wrong place.
        if (length > 0xFFFF)
            return -92;
        h->entity.contentLength = static_cast<uint16_t>(length);
        return 0;
    }
    // Headers whose value is simply pointed at. The values stay in the message text, so they live
    // as long as it does.
    const Named named[] = {
        {"Server", &h->server},
        {"Range", &h->range},
        {"Content-Base", &h->entity.contentBase},
        {"Location", &h->location},
        {"Content-Location", &h->entity.contentLocation},
        {"Connection", &h->connection},
        {"Supported", &h->supported},
        {"Public", &h->publicMethods},
        {"Content-Type", &h->entity.contentType},
        {"Content-Encoding", &h->entity.contentEncoding},
        {"Content-Language", &h->entity.contentLanguage},
        {"3GPP-QoE-Metrics", &h->qoe},
        {"Event-Type", &h->eventType},
        {"Require", &h->require},
        {"Accept", &h->accept},
        {"User-Agent", &h->userAgent},
    };
    for (const Named& n : named) {
        const size_t length = std::strlen(n.name);
        // The colon must follow the name directly, which keeps "Accept" from matching
        // "Accept-Language:".
        if (StrNCaseCmp(line, n.name, length) == 0 && line[length] == ':') {
            *n.field = HeaderValue(line, length);
            return 0;
        }
    }
    return 0;
}

// Requests without an event of their own, such as OPTIONS and SET_PARAMETER, give 0.
int EventOfRequest(int code)
{
    switch (code) {
        case kRequestDescribe:
            return 4;
        case kRequestSetup:
            return 5;
        case kRequestPlay:
            return 6;
        case kRequestPause:
            return 7;
        case kRequestTeardown:
            return 9;
        default:
            return 0;
    }
}

// Translates between two numberings: the outstanding table holds request codes, while lastMethod
// and the answer handling use method codes. The 0 for an unknown code makes RtspHandleMessage fall
// back to the last method sent.
int MethodOfRequest(int code)
{
    switch (code) {
        case kRequestDescribe:
            return kRtspDescribe;
        case kRequestSetup:
            return kRtspSetup;
        case kRequestPlay:
            return kRtspPlay;
        case kRequestPause:
            return kRtspPause;
        case kRequestOptions:
            return kRtspOptions;
        case kRequestSetParameter:
            return kRtspSetParameter;
        case kRequestTeardown:
            return kRtspTeardown;
        default:
            return 0;
    }
}

// Returns the request code recorded for a CSeq and leaves the entry in place, in contrast to
// StreamerTakeOutstanding. A CSeq of 0 marks a free entry and so never matches.
int PeekOutstanding(const StreamerSession* session, uint32_t cseq)
{
    for (const OutstandingRequest& r : session->outstanding) {
        if (r.cseq != 0 && r.cseq == cseq)
            return r.method;
    }
    return 0;
}

// Notes which request a CSeq belongs to. A number already present or a full table is logged and
// nothing is stored, and SendRequest goes on to send either way.
void RecordOutstanding(StreamerSession* session, uint16_t cseq, int method)
{
    for (const OutstandingRequest& r : session->outstanding) {
        if (r.cseq == cseq) {
            TMX_LOG_ERROR("nCeq already exists");
            return;
        }
    }
    for (OutstandingRequest& r : session->outstanding) {
        if (r.cseq == 0) {
            r.cseq = cseq;
            r.method = method;
            r.direction = 0;
            return;
        }
    }
    TMX_LOG_ERROR("Msg List is full");
}

// Moves the unread bytes to the start of the buffer. With position 300 and fill 1000, 700 bytes
// move and the fill becomes 700. The ranges may overlap, hence memmove.
void Compact(StreamerSession* session)
{
    const int rest = session->fill - session->position;
    if (rest > 0 && session->position > 0)
        std::memmove(session->receive, session->receive + session->position, static_cast<size_t>(rest));
    session->fill = rest > 0 ? rest : 0;
    session->position = 0;
}

// Counts the room behind the fill. Bytes already read ahead of the position are not included until
// Compact has run.
int FreeBytes(const StreamerSession* session)
{
    return kStreamerReceiveBytes - session->fill;
}

// Accepts null, so that optional headers can be passed without a test.
void CutAtLineEnd(const char* value)
{
    if (value)
        StrSkipLine(const_cast<char*>(value), true);
}

// Writes a header "Name: value\r\n"; true when the room ran out.
bool AppendHeader(char** cursor, char* end, const char* name, const char* value)
{
    bool out = StrAppendBounded(cursor, end, name);
    out |= StrAppendBounded(cursor, end, " ");
    out |= StrAppendBounded(cursor, end, value);
    out |= StrAppendBounded(cursor, end, "\r\n");
    return out;
}

}  // namespace

int StreamerMaxPacket(const RtpStream* stream)
{
    const int kind = stream ? stream->codecKind : 0;
    // AMR, its 3GPP variant and MPEG audio take 1500 bytes, the others 2000.
    return kind == 1 || kind == 51 || kind == 11 ? 1500 : 2000;
}

// Null for other codes, which makes RtspBuildMessage fail unless the caller supplies a reason.
const char* RtspReasonPhrase(int status)
{
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad request";
        case 404:
            return "Not Found";
        case 406:
            return "Not Acceptable";
        case 454:
            return "Session Not Found";
        case 455:
            return "Method Not Valid In This State";
        case 461:
            return "Unsupported transport";
        case 501:
            return "Not Implemented";
        case 551:
            return "Option Not Supported";
        default:
            return nullptr;
    }
}

// The result is the table index plus one, so the order of the names has to agree with the method
// codes it is compared with. 0 stands for an unknown name, which RtspHandleMessage answers with
// 501.
int RtspMethodCode(const char* name)
{
    static const char* const kNames[] = {"OPTIONS",  "DESCRIBE", "SETUP",    "PLAY",          "RECORD",
                                         "TEARDOWN", "PAUSE",    "REDIRECT", "SET_PARAMETER", "ANNOUNCE"};
    for (int i = 0; i < 10; ++i) {
        if (StrStarts(name, kNames[i]))
            return i + 1;
    }
    return 0;
}

// Writes a request (kind 1) or an answer (kind 2) and returns its length. Headers whose field is
// null, empty or zero are left out. The overflow flag is gathered over the appends and tested once
// at the end, so after -92 the buffer may hold part of a message and must not be sent.
int RtspBuildMessage(const RtspHeaders* h, char* buffer, int capacity)
{
    if (!h || !buffer || capacity <= 0)
        return -93;
    if (h->kind != 1 && h->kind != 2)
        return -99;
    char* p = buffer;
    char* const end = buffer + capacity;
    *p = '\0';
    bool out = false;
    char number[64];
    if (h->kind == 1) {
        size_t urlLength = 0;
        // The URL is measured up to the first blank, and one that reaches kStreamerMaxUrl is
        // refused.
        while (h->url && h->url[urlLength] && !IsBlank(h->url[urlLength]))
            ++urlLength;
        if (!h->url || urlLength >= kStreamerMaxUrl)
            return -92;
        out |= StrAppendBounded(&p, end, h->method);
        out |= StrAppendBounded(&p, end, " ");
        out |= StrAppendBounded(&p, end, h->url);
        out |= StrAppendBounded(&p, end, " RTSP/1.0\r\n");
    } else {
        const char* phrase = h->reason ? h->reason : RtspReasonPhrase(h->status);
        if (!phrase)
            return -94;
        std::snprintf(number, sizeof(number), "RTSP/1.0 %u ", h->status);
        out |= StrAppendBounded(&p, end, number);
        out |= StrAppendBounded(&p, end, phrase);
        out |= StrAppendBounded(&p, end, "\r\n");
    }
    // Just one of the two is written, and the user agent wins when both are set.
    if (h->userAgent)
        out |= AppendHeader(&p, end, "User-agent:", h->userAgent);
    else if (h->server)
        out |= AppendHeader(&p, end, "Server:", h->server);
    // 0 means no number. SendRequest avoids it when its counter wraps.
    if (h->cseq != 0) {
        std::snprintf(number, sizeof(number), "%u", h->cseq);
        out |= AppendHeader(&p, end, "CSeq:", number);
    }
    if (h->session)
        out |= AppendHeader(&p, end, "Session:", h->session);
    if (h->accept)
        out |= AppendHeader(&p, end, "Accept:", h->accept);
    if (h->location)
        out |= AppendHeader(&p, end, "Location:", h->location);
    // Unlike the other fields, this one holds a complete header line with its name, so nothing is
    // put in front of it.
    if (h->qoe) {
        out |= StrAppendBounded(&p, end, h->qoe);
        out |= StrAppendBounded(&p, end, "\r\n");
    }
    if (h->range)
        out |= AppendHeader(&p, end, "Range:", h->range);
    if (h->connection)
        out |= AppendHeader(&p, end, "Connection:", h->connection);
    if (h->publicMethods)
        out |= AppendHeader(&p, end, "Public:", h->publicMethods);
    if (h->supported)
        out |= AppendHeader(&p, end, "Supported:", h->supported);
    if (h->require)
        out |= AppendHeader(&p, end, "Require:", h->require);
    // The header is written once a port is known or TCP is chosen. A TCP transport needs no ports,
    // since the media shares this connection.
    if (h->clientPort[0] || h->serverPort[0] || (h->transportFlags & kTransportTcp)) {
        out |= StrAppendBounded(&p, end, "Transport: RTP/AVP");
        if (h->transportFlags & kTransportTcp)
            out |= StrAppendBounded(&p, end, "/TCP");
        if (h->transportFlags & kTransportMulticast) {
            out |= StrAppendBounded(&p, end, ";multicast");
            if (h->ttl) {
                std::snprintf(number, sizeof(number), ";ttl=%u", h->ttl);
                out |= StrAppendBounded(&p, end, number);
            }
        } else {
            out |= StrAppendBounded(&p, end, ";unicast");
        }
        if (h->clientPort[0]) {
            std::snprintf(number, sizeof(number), ";client_port=%hu-%hu", h->clientPort[0], h->clientPort[1]);
            out |= StrAppendBounded(&p, end, number);
        }
        if (h->source) {
            out |= StrAppendBounded(&p, end, ";source=");
            out |= StrAppendBounded(&p, end, h->source);
        }
        if (h->serverPort[0]) {
            std::snprintf(number, sizeof(number), ";server_port=%hu-%hu", h->serverPort[0], h->serverPort[1]);
            out |= StrAppendBounded(&p, end, number);
        }
        if (h->transportFlags & kTransportRecord)
            out |= StrAppendBounded(&p, end, ";mode=\"RECORD\"");
        out |= StrAppendBounded(&p, end, "\r\n");
    }
    if (h->rtpInfoCount > 0) {
        out |= StrAppendBounded(&p, end, "RTP-Info: ");
        for (int i = 0; i < h->rtpInfoCount && i < 2; ++i) {
            char entry[kStreamerMaxUrl + 64];
            // Entries are separated by a comma, which the last one does not get. A missing url is
            // written as an empty value.
            std::snprintf(entry, sizeof(entry),
                          i + 1 < h->rtpInfoCount ? "url=%s;seq=%u;rtptime=%u," : "url=%s;seq=%u;rtptime=%u",
                          h->rtpInfo[i].url ? h->rtpInfo[i].url : "", h->rtpInfo[i].sequence,
                          h->rtpInfo[i].rtpTime);
            out |= StrAppendBounded(&p, end, entry);
        }
        out |= StrAppendBounded(&p, end, "\r\n");
    }
    // Entity headers go out only together with a body. Its length comes from strlen, so the body
    // must be terminated text without zero bytes.
    if (h->entity.body) {
        if (h->entity.contentType)
            out |= AppendHeader(&p, end, "Content-Type:", h->entity.contentType);
        if (h->entity.contentEncoding)
            out |= AppendHeader(&p, end, "Content-Encoding:", h->entity.contentEncoding);
        if (h->entity.contentLanguage)
            out |= AppendHeader(&p, end, "Content-Language:", h->entity.contentLanguage);
        if (h->entity.contentBase)
            out |= AppendHeader(&p, end, "Content-Base:", h->entity.contentBase);
        if (h->entity.contentLocation)
            out |= AppendHeader(&p, end, "Content-Location:", h->entity.contentLocation);
        std::snprintf(number, sizeof(number), "%i", static_cast<int>(std::strlen(h->entity.body)));
        out |= AppendHeader(&p, end, "Content-Length:", number);
        out |= StrAppendBounded(&p, end, "\r\n");
        out |= StrAppendBounded(&p, end, h->entity.body);
    }
    out |= StrAppendBounded(&p, end, "\r\n");
    if (out)
        return -92;
    return static_cast<int>(p - buffer);
}

// Splits the text in place by writing terminators over line ends. text[length] must be writable
// too, because a body that ends exactly there is terminated at that byte. -100 means that more
// bytes are needed, and the caller must then start again from an unmodified copy. On success
// `consumed` tells where the next message begins.
int RtspParseMessage(char* text, int length, RtspHeaders* h)
{
    if (!text || !h || length <= 0)
        return -93;
    std::memset(h, 0, sizeof(*h));
    h->interleaved = -1;
    char* const end = text + length;
    char* p = text;
    char* body = nullptr;
    while (p < end) {
        char* e = p;
        for (;;) {
            while (e < end && *e != '\r' && *e != '\n' && *e != '\0')
                ++e;
            // A '\r' as the last byte is not yet a complete line end, as its '\n' may still be on
            // the way.
            if (e >= end || (*e == '\r' && e + 1 >= end))
                return -100;  // the line (or its line end) has not fully arrived
            // "\r\n" counts as two bytes, while a lone '\r', '\n' or zero byte counts as one.
            char* next = e + (*e == '\r' && e[1] == '\n' ? 2 : 1);
            if (e > p && next < end && (*next == ' ' || *next == '\t' || *next == ',' || *next == ';')) {
                // A header continued on the next line: joined into one.
                for (char* q = e; q < next; ++q)
                    *q = ' ';
                e = next;
                continue;
            }
            // Whether a line is continued depends on the first byte of the next one, so that byte
            // must have arrived.
            if (e > p && next >= end)
                return -100;  // a continuation may still follow
            break;
        }
        char* next = e + (*e == '\r' && e[1] == '\n' ? 2 : 1);
        // An empty line ends the headers, and the body starts right behind it.
        if (e == p) {
            body = next;
            break;
        }
        *e = '\0';
        const int rc = ParseLine(p, h);
        if (rc != 0)
            return rc;
        p = next;
    }
    if (!body)
        return -100;
    // By the status rules of the protocol, 1xx, 204 and 304 answers have no body, so a
    // Content-Length on them is ignored.
    const bool noBody = (h->kind == 2 && (h->status / 100 == 1 || h->status == 204 || h->status == 304)) ||
                        h->entity.contentLength == 0;
    if (noBody) {
        h->consumed = static_cast<int32_t>(body - text);
        return 0;
    }
    if (end - body < h->entity.contentLength)
        return -100;
    // This may overwrite the first byte of a following message. RtspHandleMessage therefore parses
    // a copy, and the receive buffer still has that byte.
    body[h->entity.contentLength] = '\0';
    h->entity.body = body;
    h->consumed = static_cast<int32_t>(body - text) + h->entity.contentLength;
    // A zero byte inside the body makes it shorter as text than announced. `consumed` is already
    // set, so the caller can still step over the whole message.
    if (std::strlen(body) < h->entity.contentLength)
        return -99;
    return 0;
}

// Reads an "npt=" range into ms. On entry `endMs` holds the end to use when the value gives none:
// "npt=10-" with 60000 there yields 10000 to 60000. It returns 1 with both times 0 for "npt=now-",
// and -1 with both times 0 for a value it can't use.
int ParseRange(const char* value, uint32_t* startMs, uint32_t* endMs)
{
    // Saved first, because `fail` clears the caller's value.
    uint32_t fallbackEnd = endMs ? *endMs : 0;
    auto fail = [&](int result) {
        if (startMs)
            *startMs = 0;
        if (endMs)
            *endMs = 0;
        return result;
    };
    if (!value || !StrStarts(value, "npt="))
        return fail(-1);
    const char* p = value + 4;
    if (StrStarts(p, "now-"))
        return fail(1);
    uint32_t times[2] = {0, 0};
    int part = 0;
    uint64_t fields[3] = {0, 0, 0};  // hours, minutes, seconds in ms, filled from the right
    int count = 0;
    bool colon = false;
    // Turns the collected fields into ms. "1:02:03.5" arrives as 1000, 2000 and 3500; the first
    // two become 1 hour and 2 minutes, and the total is 3600000 + 120000 + 3500 = 3723500.
    auto finish = [&](uint32_t* out) -> bool {
        uint64_t h = 0, m = 0, s = 0;
        // Fields before the last are whole hours or minutes; they were read as thousandths.
        for (int i = 0; i + 1 < count; ++i)
            fields[i] /= 1000;
        if (count == 1) {
            s = fields[0];
        } else if (count == 2) {
            m = fields[0];
            s = fields[1];
        } else if (count >= 3) {
            h = fields[0];
            m = fields[1];
            s = fields[2];
        }
        // Seconds are limited to below 60 only when a colon was seen, so a plain "90" is accepted
        // as 90000 ms.
        if (h >= 24 || m >= 60 || (colon && s >= 60000))
            return false;
        const uint64_t total = h * 3600000 + m * 60000 + s;
        *out = total > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
        return true;
    };
    while (*p && *p != '\r' && *p != '\n') {
        if (*p == ' ' || *p == '\t') {
            ++p;
            continue;
        }
        if (*p == '-') {
            // A second '-' is treated like "now-": success with both times 0.
            if (part == 1)
                return fail(1);
            // The start has to be worked out before the fields are cleared for the end.
            if (!finish(&times[0]))
                return fail(-1);
            part = 1;
            count = 0;
            colon = false;
            fields[0] = fields[1] = fields[2] = 0;
            ++p;
            continue;
        }
        if (*p == ':') {
            colon = true;
            ++p;
            continue;
        }
        if ((*p >= '0' && *p <= '9') || *p == '.') {
            const char* after = p;
            const uint32_t ms = StrReadMs(p, &after);
            // A fourth field is read past but not stored, which keeps the array within its three
            // entries.
            if (count < 3)
                fields[count++] = ms;
            p = after;
            continue;
        }
        // Whatever follows the two times, such as further parameters, ends the scan without an
        // error.
        break;
    }
    if (part == 0) {
        if (!finish(&times[0]))
            return fail(-1);
    }
    if (part == 1 && count > 0) {
        if (!finish(&times[1]))
            return fail(-1);
    }
    // A missing end and an end of 0 are treated alike.
    if (times[1] == 0)
        times[1] = fallbackEnd;
    // An open range without a known end fails here: "npt=0-" with a fallback of 0 compares 0 with
    // 0. RtspHandleMessage then keeps the range it had.
    if (times[0] >= times[1])
        return fail(-1);
    if (startMs)
        *startMs = times[0];
    if (endMs)
        *endMs = times[1];
    return 1;
}

// Returns the request code recorded for a CSeq and frees the entry for a later request. 0 means
// that no request with this number was waiting.
int StreamerTakeOutstanding(StreamerSession* session, uint32_t cseq)
{
    if (!session)
        return 0;
    for (OutstandingRequest& r : session->outstanding) {
        if (r.cseq != 0 && r.cseq == cseq) {
            const int method = r.method;
            r = OutstandingRequest{};
            return method;
        }
    }
    TMX_LOG_ERROR("Can't find corresponding Msg");
    return 0;
}

// Parses the message at `offset` and applies it. Server requests are answered or followed, and
// answers update the session id, time-out, range and protocol state. A return of 0 says that the
// message was handled, not that the server agreed; for that the caller reads headers.status. The
// result is also left in message->result.
int RtspHandleMessage(StreamerSession* session, RtspMessage* message, TmxAsyncSocket* socket,
                      uint8_t* receive, int offset, int length)
{
    auto done = [&](int result) {
        if (message)
            message->result = static_cast<int16_t>(result);
        return result;
    };
    if (!session || !message || !socket || !receive || offset < 0 || length <= 0)
        return done(-93);
    // The counter is 0 until the first request has gone out, so nothing can be expected from the
    // server yet.
    if (message->cseq == 0)
        return done(-90);
    // The parser writes into its text, while an incomplete message has to be parsed again from the
    // start on a later call. So a copy is parsed and the receive buffer is left alone. The copy
    // needs one byte beyond kStreamerMaxMessage for the terminator.
    const int taken = length < kStreamerMaxMessage ? length : kStreamerMaxMessage;
    char* text = session->messageCopy;
    std::memcpy(text, receive + offset, static_cast<size_t>(taken));
    text[taken] = '\0';
    RtspHeaders* h = &message->headers;
    const int parsed = RtspParseMessage(text, taken, h);
    // If the text was cut at the size limit, more input can't complete it, so "incomplete" becomes
    // an error instead of a reason to wait.
    if (parsed != 0)
        return done(parsed == -100 && taken < length ? -92 : parsed);
    if (h->kind == 0)
        return done(h->consumed >= 13 ? -99 : -92);
    CutAtLineEnd(h->publicMethods);
    CutAtLineEnd(h->location);

    if (h->kind == 1) {
        if (StrStarts(h->method, "REDIRECT")) {
            // Past the limit the status is set to -11 and the new address is not taken, yet the
            // state goes to 1 in both cases.
            if (session->redirects >= kStreamerMaxRedirects) {
                TMX_LOG_ERROR("Too many redirects");
                session->status = -11;
            } else if (h->location && *h->location) {
                StrReplace(&session->redirectUrl, h->location);
            }
            session->state = 1;
            h->status = 0;
            return done(0);
        }
        RtspHeaders reply{};
        reply.kind = 2;
        const int code = RtspMethodCode(h->method);
        // OPTIONS and ANNOUNCE are acknowledged, and other methods get 501. The reply repeats the
        // server's CSeq, so that the server can match it.
        reply.status = code == kRtspOptions || code == kRtspAnnounce ? 200 : 501;
        reply.userAgent = message->userAgent;
        reply.cseq = h->cseq;
        reply.session = message->sessionId[0] ? message->sessionId : nullptr;
        const int n = RtspBuildMessage(&reply, message->text, kRtspTextBytes);
        // The request's values stay readable; its status is none.
        h->status = 0;
        if (n < 0)
            return done(-92);
        // A partial send counts as a failure, since the rest would not be sent later.
        if (socket->Send(reinterpret_cast<const uint8_t*>(message->text), n) != n)
            return done(-96);
        return done(0);
    }

    if (h->session) {
        size_t n = 0;
        while (h->session[n] && h->session[n] != ';' && h->session[n] != ' ' && h->session[n] != '\r' &&
               h->session[n] != '\n')
            ++n;
        // An id that leaves no room for the terminator is refused rather than cut, because a
        // shortened id would name no session. The stored id goes out with the requests that
        // follow.
        if (n >= sizeof(message->sessionId))
            return done(-92);
        std::memcpy(message->sessionId, h->session, n);
        message->sessionId[n] = '\0';
    }
    if (h->sessionTimeout > 0 && static_cast<uint32_t>(h->sessionTimeout) < 4294968u) {
        // A time-out of 60 s gives (60000 - 25000) / 50 = 700 ticks. One of 20 s makes the first
        // result negative, so half of it is used: 20000 / 2 / 50 = 200 ticks.
        session->sessionTimeoutMs = h->sessionTimeout * 1000;
        // A keep-alive 25 s before the time-out; a time-out too short for that margin gets one
        // at half of it (at least every tick).
        int32_t ticks = (session->sessionTimeoutMs - 25000) / 50;
        if (ticks <= 0)
            ticks = session->sessionTimeoutMs / 2 / 50;
        session->keepAliveTicks = ticks > 0 ? ticks : 1;
    }
    if (h->qoe) {
        CutAtLineEnd(h->qoe);
        if (StrFind(h->qoe, "off")) {
            session->adaptation = 0;
        } else if (const char* rate = StrFind(h->qoe, "rate")) {
            const char* eq = StrFindChar(rate, '=');
            if (eq)
                session->streams[kStreamerVideo].bandwidth = StrReadUnsigned(eq + 1, nullptr);
        }
    }
    // The method of the request this answers: the one recorded for its CSeq (a keep-alive may
    // have been sent after it), else the last one sent.
    int method = MethodOfRequest(PeekOutstanding(session, h->cseq));
    if (method == 0)
        method = message->lastMethod;
    if (h->status >= 200 && h->status < 300) {
        // The state that SendRequest noted as pending takes effect here, on a 2xx answer. After an
        // error answer the old state stays.
        message->protocolState = message->pendingState;
        if (h->range) {
            CutAtLineEnd(h->range);
            // The present end is passed in as the fallback, so an answer with an open range keeps
            // it.
            uint32_t start = 0, end = session->rangeEnd;
            if (ParseRange(h->range, &start, &end) == 1) {
                session->rangeStart = start;
                session->rangeEnd = end;
                session->duration = end - start;
            }
        }
        // Comes after the range has been stored, so the session's times are current when the
        // stream code runs. If that code fails, the error also goes into the session's status.
        if (method == kRtspSetup && !StreamerSetupAnswered(session, h)) {
            TMX_LOG_ERROR("create RTP stream in SETUP failed.");
            session->status = -97;
            return done(-97);
        }
        if (method == kRtspPlay && !StreamerPlayAnswered(session, h)) {
            TMX_LOG_ERROR("process RTP stream in PLAY failed.");
            session->status = -97;
            return done(-97);
        }
    } else if (h->status >= 300 && h->status < 400) {
        if (h->location && *h->location) {
            if (session->redirects >= kStreamerMaxRedirects) {
                TMX_LOG_ERROR("Too many redirects");
            } else {
                StrReplace(&session->redirectUrl, h->location);
            }
            session->state = 1;
        } else {
            // A 3xx answer without a new address drops the session id and puts the protocol back
            // to state 1, from which SETUP is allowed.
            message->sessionId[0] = '\0';
            message->protocolState = 1;
        }
    }
    CutAtLineEnd(h->entity.contentType);
    CutAtLineEnd(h->entity.contentLanguage);
    CutAtLineEnd(h->entity.contentEncoding);
    CutAtLineEnd(h->entity.contentBase);
    CutAtLineEnd(h->entity.contentLocation);
    // Points into the message's headers, which the next parse clears, so it has to be used before
    // then.
    session->entity = &h->entity;
    return done(0);
}

// Finds the next message at or behind the read position, hands it on and moves the position past
// it. 0 means handled, -1 that the message is incomplete, -2 that the position now stands on a
// media frame, -3 that the bytes were dropped, -4 that a tail was kept, and -5 that there were
// fewer than five bytes or the message failed.
int RtspExtractMessage(StreamerSession* session, RtspMessage* message, TmxAsyncSocket* socket)
{
    uint8_t* const buffer = session->receive;
    const int fill = session->fill;
    const int position = session->position;
    if (fill - position < 5)
        return -5;
    const uint8_t* from = buffer + position;
    const uint8_t* to = buffer + fill;
    int start = -1;
    // A request from the server starts with its method; its request line holds "RTSP/" too.
    {
        // Ends the text for the string functions below. The fill can reach the full receive size,
        // so the buffer needs one byte more than that.
        buffer[fill] = '\0';
        const uint8_t* lineEnd = from;
        while (lineEnd < to && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        // Both tests are needed. IsRequestLine may find its version text in a later line, while
        // FindBytes looks at the first line alone.
        if (lineEnd < to && IsRequestLine(reinterpret_cast<const char*>(from)) &&
            FindBytes(from, lineEnd, " RTSP/"))
            start = position;
    }
    if (start < 0) {
        // Bytes ahead of a status line are skipped, because the read position moves to the match.
        const uint8_t* found = FindBytes(from, to, "RTSP/");
        if (found)
            start = static_cast<int>(found - buffer);
    }
    if (start < 0) {
        // No message: skip to a frame of a stream that receives, or keep a tail that may grow
        // into a status line, or drop the bytes.
        for (const uint8_t* p = from; p + 1 < to; ++p) {
            if (*p != '$')
                continue;
            for (const RtpStream& s : session->streams) {
                // A '$' may be an ordinary byte, so it counts as a frame only when a receiving
                // stream's channel number follows.
                if (s.receiving && s.channel >= 0 && p[1] == s.channel) {
                    session->position = static_cast<int>(p - buffer);
                    return -2;
                }
            }
        }
        const int rest = fill - position;
        for (const char* tail : {"RTS", "RT", "R"}) {
            const int n = static_cast<int>(std::strlen(tail));
            if (rest >= n && std::memcmp(to - n, tail, static_cast<size_t>(n)) == 0)
                return -4;
        }
        session->position = fill;
        return -3;
    }
    session->position = start;
    const int length = fill - start;
    const int rc = RtspHandleMessage(session, message, socket, buffer, start, length);
    if (rc == -100) {
        if (length >= kStreamerMaxMessage) {
            // It can never be taken whole: skipped, so that what follows is read.
            session->position = start + 5;
            return -5;
        }
        return -1;
    }
    if (rc != 0) {
        // A message that failed is passed over instead of being tried again on every tick.
        const int consumed = message->headers.consumed;
        // `consumed` is known if the parser reached the end of the message before it failed.
        // Otherwise just the first five bytes are passed over and the search goes on from there.
        session->position = consumed > 0 && start + consumed <= fill ? start + consumed : start + 5;
        return -5;
    }
    session->position = start + message->headers.consumed;
    return 0;
}

// Gives a packet to the sink, or queues a copy when the sink answers -8 for full. Other results
// end the matter, so a refused packet is not tried again. Without a sink the packet is dropped.
void StreamerIntake(StreamerSession* session, int stream, const uint8_t* data, int length)
{
    if (length <= 0 || length > StreamerMaxPacket(&session->streams[stream]))
        return;  // no RTP packet, or larger than the stream's buffer slot: dropped
    const StreamerRtpSink& sink = session->sink;
    // Older packets waiting go first, so that the order holds.
    int rc = -8;
    // With packets already queued, the result stays -8 and the new one joins the end of the queue
    // without being offered.
    if (!session->pending && sink.intake)
        rc = sink.intake(sink.context, stream, data, length);
    else if (!sink.intake)
        rc = 0;
    if (rc != -8)
        return;
    auto* node = static_cast<StreamerPendingPacket*>(TmxMallocZero(sizeof(StreamerPendingPacket)));
    if (!node) {
        TMX_LOG_ERROR("malloc memory for saving RTP packet failed.");
        return;
    }
    node->data = static_cast<uint8_t*>(TmxMalloc(static_cast<size_t>(length)));
    if (!node->data) {
        TMX_LOG_ERROR("malloc memory for saving RTP Data failed.");
        StreamerRelease(node);
        return;
    }
    std::memcpy(node->data, data, static_cast<size_t>(length));
    node->length = length;
    node->stream = stream;
    // Walks the links themselves rather than the nodes, so an empty queue needs no special case.
    // The node was zeroed and so already ends the list.
    StreamerPendingPacket** tail = &session->pending;
    while (*tail)
        tail = &(*tail)->next;
    *tail = node;
}

// Offers the queued packets from the oldest on and stops at the first one that finds the sink
// full. That packet stays at the head for the next call. Accepted and refused packets are both
// freed.
void StreamerOfferPending(StreamerSession* session)
{
    const StreamerRtpSink& sink = session->sink;
    while (session->pending) {
        StreamerPendingPacket* node = session->pending;
        const int rc = sink.intake ? sink.intake(sink.context, node->stream, node->data, node->length) : 0;
        if (rc == -8)
            return;
        session->pending = node->next;
        StreamerRelease(node->data);
        StreamerRelease(node);
    }
}

// Consumes the complete frames from `position` on and returns where it stopped. An unchanged
// position means that a frame has not fully arrived. A header of 24 00 05 DC in hex is channel 0
// with 1500 bytes, so the next frame starts 1504 bytes on.
int InterleavedFrames(int position, uint8_t* buffer, int fill, StreamerSession* session)
{
    while (position + 4 <= fill && buffer[position] == '$') {
        const int channel = buffer[position + 1];
        // The client uses channels 0 to 3. With another number the '$' was no frame start, so one
        // byte is skipped and the search resumes behind it.
        if (channel > 3)
            return position + 1;
        const int length = buffer[position + 2] << 8 | buffer[position + 3];
        const int payload = position + 4;
        // The part of the payload that has arrived, so that the search below stays within the
        // fill.
        const int available = fill - payload < length ? fill - payload : length;
        // An answer that begins inside what claims to be a frame is read as an answer.
        if (const uint8_t* text = FindBytes(buffer + payload, buffer + payload + available, "RTSP/")) {
            // From the start of its line, so that a server request is found by its method.
            while (text > buffer + payload && text[-1] != '\n')
                --text;
            return static_cast<int>(text - buffer);
        }
        if (payload + length > fill)
            return position;
        // Odd channels are skipped without being read. While a seek is pending, media is skipped
        // as well but still consumed, so that the answer behind it is reached.
        if ((channel & 1) == 0 && !session->seekPending) {
            // The audio stream is looked at first.
            for (int s : {int(kStreamerAudio), int(kStreamerVideo)}) {
                if (session->streams[s].receiving && session->streams[s].channel == channel) {
                    StreamerIntake(session, s, buffer + payload, length);
                    break;
                }
            }
        }
        position = payload + length;
    }
    return position;
}

// One step of the connection: reads once, passes on media frames and handles at most one message.
// Returns 0 when a message was handled, 1 when the connection has closed and 4 otherwise. Later
// messages in the buffer wait for the next call.
int RtspPump(StreamerSession* session, RtspMessage* message, TmxAsyncSocket* socket)
{
    if (!session || !message || !socket)
        return 4;
    // Set before packets are offered, because the receiver sink stamps them with this time.
    session->arrivalMs = StreamerClockMs();
    StreamerOfferPending(session);
    // Never more than the free space: the buffer's end is never passed.
    const int room = FreeBytes(session) < kStreamerReadBytes ? FreeBytes(session) : kStreamerReadBytes;
    if (room > 0) {
        const int n = socket->Receive(session->receive + session->fill, room);
        // A read of 0 bytes is taken as a closed connection. A negative result just means that
        // nothing was added, and the bytes already buffered are still looked at.
        if (n == 0) {
            session->status = -22;
            return 1;
        }
        if (n > 0) {
            session->fill += n;
            session->rateBytes += static_cast<uint32_t>(n);
        }
    }
    if (session->fill - session->position <= 0) {
        session->fill = session->position = 0;
        return 4;
    }
    const int before = session->position;
    // Four bytes is the size of an interleaved frame header, the least that can be judged.
    while (session->fill - session->position >= 4) {
        if (session->receive[session->position] == '$') {
            const int next = InterleavedFrames(session->position, session->receive, session->fill, session);
            if (next == session->position)
                break;  // an incomplete frame
            session->position = next;
            continue;
        }
        const int at = session->position;
        const int rc = RtspExtractMessage(session, message, socket);
        if (rc == 0) {
            // Makes room for a full read next time. The parsed headers point into the message
            // copy, so moving the receive buffer does not disturb them.
            if (FreeBytes(session) < kStreamerReadBytes)
                Compact(session);
            return 0;
        }
        // The position now stands on a '$', so the next round reads it as a frame.
        if (rc == -2)
            continue;
        // After a failed or incomplete message the pump stops until the next call. An emptied
        // buffer starts again at 0, and one that did not advance is compacted if it is nearly
        // full.
        if (session->fill - session->position <= 0)
            session->fill = session->position = 0;
        else if (session->position == at && FreeBytes(session) < kStreamerReadBytes)
            Compact(session);
        return 4;
    }
    // Reached when the loop ends on an incomplete frame or on fewer than four bytes. The rest is
    // kept, and moved to the start when a full read would no longer fit.
    if (session->position >= session->fill) {
        session->fill = session->position = 0;
    } else if (session->position == before && FreeBytes(session) < kStreamerReadBytes) {
        Compact(session);
    } else if (FreeBytes(session) < kStreamerReadBytes) {
        Compact(session);
    }
    return 4;
}

namespace {

struct RequestKind
{
    const char* name;
    int code;     // RtspRequestCode
    int method;   // RtspMethod
    int pending;  // pending protocol state after it, 0 unchanged
};

// Says whether a request may go out now. OPTIONS and DESCRIBE wait until no state change is
// pending. After a SETUP sent from state 1, a second SETUP is allowed while PLAY is refused until
// the first answer has brought state 2. TEARDOWN and SET_PARAMETER pass in any state.
bool StateAllows(const RtspMessage* message, int code)
{
    const int state = message->protocolState;
    const bool same = state == message->pendingState;
    switch (code) {
        case kRequestOptions:
        case kRequestDescribe:
            return same;
        case kRequestSetup:
            return same || state == 1 || state == 2;
        case kRequestPlay:
        case kRequestPause:
            return same || state == 2 || state == 3;
        default:
            return true;
    }
}

// Fills the headers, builds the text, updates the state and sends. A refused state, transport or
// text returns an error before the protocol state or the outstanding table is touched. -1 means
// that the text did not go out whole.
int SendRequest(StreamerSession* session, RtspMessage* message, TmxAsyncSocket* socket, const char* url,
                const RequestKind& kind, const char* qoeLine)
{
    if (!session || !message || !url)
        return -93;
    if (!StateAllows(message, kind.code))
        return -90;
    RtspHeaders h{};
    h.kind = 1;
    h.method = kind.name;
    h.url = url;
    h.userAgent = message->userAgent;
    ++message->cseq;
    // 0 is skipped when the counter wraps, because it marks free table entries and would leave the
    // CSeq header out.
    if (message->cseq == 0)
        message->cseq = 1;
    h.cseq = message->cseq;
    h.session = message->sessionId[0] ? message->sessionId : nullptr;
    if (kind.code == kRequestDescribe)
        h.accept = message->accept;
    if (kind.code == kRequestPlay && session->range[0])
        h.range = session->range;
    if (kind.code == kRequestSetParameter)
        h.qoe = qoeLine;
    if (kind.code == kRequestSetup) {
        // The stream code completes the transport fields of `h`, so it must run before the text is
        // built.
        const int rc = StreamerSetupTransport(session, url, &h);
        if (rc != 0)
            return rc;
    }
    const int n = RtspBuildMessage(&h, message->text, kRtspTextBytes);
    if (n < 0)
        return n;
    // A teardown takes effect at once, without waiting for the answer. The id may be cleared only
    // after the text was built, because `h.session` points at it.
    if (kind.code == kRequestTeardown) {
        message->protocolState = message->pendingState = 1;
        message->sessionId[0] = '\0';
    } else if (kind.pending) {
        message->pendingState = static_cast<uint8_t>(kind.pending);
    }
    message->lastMethod = static_cast<uint8_t>(kind.method);
    // Keeps the caller's pointer and not a copy, so the URL must stay valid as long as requestUrl
    // is used.
    message->requestUrl = url;
    // Stores the request code rather than the method, which is why RtspHandleMessage translates
    // it. Recording comes before sending, so the entry exists when the answer is read.
    RecordOutstanding(session, message->cseq, kind.code);
    if (!socket || socket->Send(reinterpret_cast<const uint8_t*>(message->text), n) != n)
        return -1;
    return 0;
}

}  // namespace

int RtspSendOptions(StreamerSession* session, RtspMessage* message, TmxAsyncSocket* socket, const char* url)
{
    // The last 0 leaves the pending state alone, so OPTIONS can be sent between other requests
    // without disturbing them.
    return SendRequest(session, message, socket, url, {"OPTIONS", kRequestOptions, kRtspOptions, 0}, nullptr);
}

int RtspSendDescribe(StreamerSession* session, RtspMessage* message, TmxAsyncSocket* socket, const char* url)
{
    return SendRequest(session, message, socket, url, {"DESCRIBE", kRequestDescribe, kRtspDescribe, 0},
                       nullptr);
}

int RtspSendSetup(StreamerSession* session, RtspMessage* message, TmxAsyncSocket* socket, const char* url)
{
    // State 2 becomes pending and turns current with a 2xx answer, which then opens the way for
    // PLAY and PAUSE.
    return SendRequest(session, message, socket, url, {"SETUP", kRequestSetup, kRtspSetup, 2}, nullptr);
}

int RtspSendPlay(StreamerSession* session, RtspMessage* message, TmxAsyncSocket* socket, const char* url)
{
    // The session's range is sent along when it is not empty, and a 2xx answer leads to state 3.
    return SendRequest(session, message, socket, url, {"PLAY", kRequestPlay, kRtspPlay, 3}, nullptr);
}

int RtspSendPause(StreamerSession* session, RtspMessage* message, TmxAsyncSocket* socket, const char* url)
{
    // Leads back to state 2, from which PLAY is allowed again.
    return SendRequest(session, message, socket, url, {"PAUSE", kRequestPause, kRtspPause, 2}, nullptr);
}

int RtspSendTeardown(StreamerSession* session, RtspMessage* message, TmxAsyncSocket* socket, const char* url)
{
    return SendRequest(session, message, socket, url, {"TEARDOWN", kRequestTeardown, kRtspTeardown, 1},
                       nullptr);
}

// `line` must be a whole header line with its name, without the line end, which RtspBuildMessage
// adds.
int RtspSendSetParameter(StreamerSession* session, RtspMessage* message, TmxAsyncSocket* socket,
                         const char* url, const char* line)
{
    return SendRequest(session, message, socket, url,
                       {"SET_PARAMETER", kRequestSetParameter, kRtspSetParameter, 0}, line);
}

int StreamerEventOfRequest(int code)
{
    return EventOfRequest(code);
}

// Reads the session part of an SDP text, up to the first line that starts with 'm', and leaves the
// cursor there for the media part. The stored values point into the text, so it must outlive
// `lines`. If the text does not start with "v=0", the result is null and the cursor stays where it
// was.
SdpSessionLines* ParseSdpSession(char** cursor, SdpSessionLines* lines)
{
    if (!cursor || !*cursor || !lines || !StrStarts(*cursor, "v=0"))
        return nullptr;
    std::memset(lines, 0, sizeof(*lines));
    char* p = StrSkipLine(*cursor, false);
    struct Text
    {
        const char* prefix;
        char** field;
    };
    const Text texts[] = {
        {"s=", &lines->name},        {"b=AS:", &lines->bandwidth}, {"a=control:", &lines->control},
        {"a=range:", &lines->range}, {"p=", &lines->phone},        {"k=", &lines->key},
        {"e=", &lines->email},       {"o=", &lines->origin},       {"r=", &lines->repeat},
        {"z=", &lines->zone},
    };
    while (*p && *p != 'm') {
        char* line = p;
        bool taken = false;
        // The first matching prefix takes the line. When a line type occurs again, the later value
        // replaces the earlier one.
        for (const Text& t : texts) {
            if (StrStarts(line, t.prefix)) {
                *t.field = line + std::strlen(t.prefix);
                taken = true;
                break;
            }
        }
        if (!taken) {
            if (StrStarts(line, "c=")) {
                char* q = StrSkipToken(line + 2, " ", false);
                lines->address = StrSkipToken(q, " ", false);
            } else if (StrStarts(line, "t=")) {
                StrScan(line + 2, "%u %u", &lines->timeStart, &lines->timeStop);
            } else if (StrStarts(line, "a=wmf_allowrecord") || StrStarts(line, "a=allowrecord") ||
                       StrStarts(line, "a=X-allowrecord")) {
                lines->allowRecord = 1;
            } else if (StrStarts(line, "a=3GPP-Adaptation-Support:")) {
                // 26 is the length of the prefix matched just above, so the number is read from
                // right behind its colon.
                lines->adaptation = static_cast<uint8_t>(StrReadUnsigned(line + 26, nullptr));
            }
        }
        p = StrSkipLine(line, true);
    }
    *cursor = p;
    return lines;
}
