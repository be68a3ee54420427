// The play engine's small asynchronous HTTP/1.1 client: one handle performs one request over one
// TCP connection of the engine's sockets and reports its progress through an event callback. The
// caller builds the request through HttpSetRequest and HttpAddHeader, starts it with HttpSend and
// reads the answer through the events (16 carries the body block by block) and HttpGetHeader /
// HttpGetStatus. Redirects are not followed (the caller reads "Location"), host names are not
// resolved (dotted IPv4 only), and there are no time-outs.
//
// Life of a handle: created -> request set -> headers added -> sent (connecting) -> connected
// (request text out) -> receiving -> complete (19) or failed (5, 18); after 18 or 19 no further
// event comes. Events arrive on the socket layer's threads, never on the caller's; HttpDestroy may
// be called in any state but not from inside the handle's own event callback.
//
// The answer's head may come in several blocks (it must fit kHttpMaxHead bytes); header names
// compare without regard to case; a body without Content-Length and without chunked coding runs
// until the server closes the connection; chunk sizes above 2^60 fail the request.
#pragma once

#include <cstdint>

class TmxSocket;
class TmxSocketNotify;

extern "C" {

struct HttpHandle;

// Event callback: (event code, a, b, user pointer). For event 16, a is the address of the data
// pointer and b the address of the 32-bit byte count; for every other event both are null. The
// answer is ignored.
typedef int (*HttpEventFunc)(int code, void* a, void* b, void* user);

enum HttpMethod : int32_t { kHttpPost = 0, kHttpGet = 1, kHttpHead = 2 };

// The request options (zeroed by the caller); only `method` is read.
struct HttpRequest
{
    int32_t method;
    const char* text[3];
    int32_t value[5];
};

enum HttpResult : int {
    kHttpOk = 0,
    kHttpNullHandle = 1,
    kHttpNoSocket = 2,
    kHttpNoUrl = 3,
    kHttpBadArgument = 4,
    kHttpBadPort = 5,
    kHttpHeaderNotStored = 9,
    kHttpBadMethod = 10,
    kHttpNotStarted = 12,
};

enum HttpEvent : int {
    kHttpEvConnectFailed = 5,
    kHttpEvClosed = 6,  // raised by the core, dropped by the dispatcher
    kHttpEvSendFailed = 8,
    kHttpEvSent = 9,
    kHttpEvHead = 15,
    kHttpEvData = 16,
    kHttpEvFailed = 18,
    kHttpEvComplete = 19,
};

HttpHandle* HttpCreate(void* unused, HttpEventFunc callback, int32_t value, void* user);
// 1 for a null address or handle, else 0; the handle is freed and *handle set to null.
int HttpDestroy(HttpHandle** handle);
int HttpSetRequest(HttpHandle* handle, const HttpRequest* request);
// Appends copies of both texts to the request headers (sent in the order added).
int HttpAddHeader(HttpHandle* handle, const char* name, const char* value);
// Builds the request text and starts the connection; the text goes out once connected.
int HttpSend(HttpHandle* handle, const char* url, const uint8_t* body, uint32_t length);
// The value of the first received header of that name (any case), or null. Owned by the handle.
const char* HttpGetHeader(HttpHandle* handle, const char* name);
// The answer's status code, 0 before the status line was read.
int HttpGetStatus(HttpHandle* handle);

}  // extern "C"

constexpr int kHttpMaxHead = 8192;
constexpr int kHttpReceiveSize = 4096;

// HttpCreate over a socket made by `makeSocket` (for tests: an in-memory socket).
using HttpSocketMaker = TmxSocket* (*)(TmxSocketNotify* listener, void* context);
HttpHandle* HttpCreateOn(HttpSocketMaker makeSocket, void* context, HttpEventFunc callback, int32_t value,
                         void* user);

// The parts of an "http://" URL: the first seven characters are skipped unread; the host runs to
// the last ':' before the first '/' (or to that '/', or the end); the path from the first '/' to
// the end ("/" when none); a port text must be 1..5 digits without a leading zero and at most 65535,
// else port 80 and kHttpBadPort. kHttpBadArgument for a URL of 7 or fewer characters.
struct sHTTPUrl
{
    char* host = nullptr;  // null for an empty host
    int32_t port = 80;
    char* path = nullptr;
};
int HttpSplitUrl(const char* url, sHTTPUrl* out);
void HttpFreeUrl(sHTTPUrl* url);

// The decoder of chunked transfer coding across the blocks of one answer.
class sHTTPChunkDecoder
{
public:
    enum Result { kMore = 0, kLast = 1, kBad = -1 };
    // Decodes `n` bytes in place: the data bytes they carry are moved to the front of `bytes` and
    // counted in *out. kLast once the last chunk (size 0) was read, kBad for a size line that is not
    // hexadecimal, or too long, or a size above 2^60, or a chunk not followed by CR LF.
    Result Decode(uint8_t* bytes, int n, int* out);
    void Reset();

private:
    enum State { kSize, kExtension, kSizeLf, kData, kDataCr, kDataLf, kTrailer, kDone };
    State m_state = kSize;
    uint64_t m_size = 0;
    int m_digits = 0;
    int m_trailerLine = 0;  // bytes of the trailer line being read
};
