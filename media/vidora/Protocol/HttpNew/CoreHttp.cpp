/*
 * Runs one HTTP/1.1 request over one socket and reports its progress and body through an event
 * callback, behind a C interface of handles. A caller creates a handle, sets the method and
 * headers, and then calls HttpSend, which builds the whole request text and starts connecting.
 * From there the socket's completions drive it: connected leads to sending, sent to receiving, and
 * each receive parses the head or passes body bytes on and posts the next receive. The body ends
 * by its length, by its last chunk or by the server closing the connection. Redirect answers are
 * handed to the caller like other answers and are not followed here.
 */
#include "media/vidora/Protocol/HttpNew/CoreHttp.h"

#include "media/vidora/Common/TmxUtil.h"
#include "media/vidora/System/TmxSystem.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// The largest size accepted, 2^60, already takes 16 hex digits, so a further digit is refused by
// the digit count and a wrapped size is never used.
constexpr uint64_t kMaxChunkSize = uint64_t(1) << 60;
constexpr int kMaxHeaderCount = 100;

// `n` excludes the terminator. The copy comes from malloc because HttpFreeUrl releases it with
// free; null means out of memory.
char* CopyText(const char* text, size_t n)
{
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy) {
        std::memcpy(copy, text, n);
        copy[n] = '\0';
    }
    return copy;
}

// Folds ASCII letters only, so the result does not depend on the locale. It also compares the
// "chunked" header value.
bool SameName(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

TmxSocket* DefaultSocket(TmxSocketNotify* listener, void*)
{
    return TmxCreateSocket(listener);
}

}  // namespace

int HttpSplitUrl(const char* url, sHTTPUrl* out)
{
    if (!url || !out)
        return kHttpBadArgument;
    const size_t n = std::strlen(url);
    if (n <= 7)
        return kHttpBadArgument;
    const char* start = url + 7;
    const char* slash = std::strchr(start, '/');
    const char* end = slash ? slash : url + n;
    const char* colon = nullptr;
    // Stops at the first slash, so a colon in the path is not taken for the port separator.
    for (const char* p = start; p < end; ++p) {
        if (*p == ':')
            colon = p;
    }
    const char* hostEnd = colon ? colon : end;
    out->host = hostEnd > start ? CopyText(start, static_cast<size_t>(hostEnd - start)) : nullptr;
    out->path = slash ? CopyText(slash, std::strlen(slash)) : CopyText("/", 1);
    // Stays in force when the port is absent or rejected; only the result tells the two cases
    // apart.
    out->port = 80;
    int result = kHttpOk;
    if (colon) {
        const char* digits = colon + 1;
        const size_t count = static_cast<size_t>(end - digits);
        // Five digits at most keep `value` within 99999, so it cannot overflow, and refusing a
        // leading zero rules out port 0. "99999" passes here but fails the 65535 check below.
        bool good = count >= 1 && count <= 5 && digits[0] != '0';
        int32_t value = 0;
        for (size_t i = 0; good && i < count; ++i) {
            if (digits[i] < '0' || digits[i] > '9')
                good = false;
            else
                value = value * 10 + (digits[i] - '0');
        }
        if (good && value <= 65535)
            out->port = value;
        else
            result = kHttpBadPort;
    }
    return result;
}

void HttpFreeUrl(sHTTPUrl* url)
{
    if (!url)
        return;
    std::free(url->host);
    std::free(url->path);
    // Nulling the pointers makes a second call harmless, which matters because both Send and the
    // destructor call this.
    url->host = url->path = nullptr;
}

void sHTTPChunkDecoder::Reset()
{
    *this = sHTTPChunkDecoder();
}

// Decodes in place: payload is moved to the front of `bytes` and `*out` gets its length. The state
// survives between calls, so a chunk may be cut anywhere. "3\r\nab" gives 2 bytes and kMore; a
// following "c\r\n0\r\n\r\n" gives 1 byte and kLast. Bytes after the final empty line are ignored.
sHTTPChunkDecoder::Result sHTTPChunkDecoder::Decode(uint8_t* bytes, int n, int* out)
{
    int written = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t c = bytes[i];
        switch (m_state) {
            case kSize: {
                int digit = -1;
                if (c >= '0' && c <= '9')
                    digit = c - '0';
                else if (c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                else if (c >= 'A' && c <= 'F')
                    digit = c - 'A' + 10;
                if (digit >= 0) {
                    m_size = m_size * 16 + static_cast<uint64_t>(digit);
                    if (++m_digits > 16 || m_size > kMaxChunkSize) {
                        *out = written;
                        return kBad;
                    }
                } else if (m_digits > 0 && c == ';') {
                    // At least one digit must come first, so an empty size line is bad. What
                    // follows the size is skipped up to the carriage return.
                    m_state = kExtension;
                } else if (m_digits > 0 && c == '\r') {
                    m_state = kSizeLf;
                } else if (m_digits > 0 && (c == ' ' || c == '\t')) {
                    m_state = kExtension;
                } else {
                    *out = written;
                    return kBad;
                }
                break;
            }
            case kExtension:
                if (c == '\r')
                    m_state = kSizeLf;
                break;
            case kSizeLf:
                if (c != '\n') {
                    *out = written;
                    return kBad;
                }
                // A zero size marks the last chunk, which has no data but may be followed by
                // trailer lines.
                m_state = m_size == 0 ? kTrailer : kData;
                m_trailerLine = 0;
                break;
            case kData: {
                const uint64_t left = static_cast<uint64_t>(n - i);
                // Compared in 64 bits before narrowing, so a huge chunk size cannot truncate. At
                // least one byte is taken, since kData is entered and kept only while m_size is
                // above zero.
                const int take = static_cast<int>(left < m_size ? left : m_size);
                // Source and target can overlap, hence memmove; `written` never passes `i`, so
                // unread input is not overwritten.
                std::memmove(bytes + written, bytes + i, static_cast<size_t>(take));
                written += take;
                m_size -= static_cast<uint64_t>(take);
                // The loop adds the last step itself: with i = 3 and take = 4, i becomes 6 here
                // and 7 at the next round.
                i += take - 1;
                if (m_size == 0)
                    m_state = kDataCr;
                break;
            }
            case kDataCr:
                if (c != '\r') {
                    *out = written;
                    return kBad;
                }
                m_state = kDataLf;
                break;
            case kDataLf:
                if (c != '\n') {
                    *out = written;
                    return kBad;
                }
                // Size and digit count must both restart, or the next size line would continue the
                // previous number.
                m_state = kSize;
                m_size = 0;
                m_digits = 0;
                break;
            case kTrailer:
                // Trailer lines up to the empty one.
                if (c == '\n') {
                    if (m_trailerLine == 0) {
                        m_state = kDone;
                        *out = written;
                        return kLast;
                    }
                    m_trailerLine = 0;
                } else if (c != '\r') {
                    // Carriage returns are not counted, so a line holding only "\r\n" still has
                    // length 0 and ends the body.
                    ++m_trailerLine;
                }
                break;
            case kDone:
                *out = written;
                return kLast;
        }
    }
    *out = written;
    return m_state == kDone ? kLast : kMore;
}

// One request over one connection. The socket's completions come one after another (connect,
// send, receives), so the fields they touch need no lock; `closed` stops them once destruction
// has begun, and `finished` once 18 or 19 was raised.
class CCoreHttp : public TmxSocketNotify
{
public:
    using Dispatch = void (*)(HttpHandle* handle, int code, void* a, void* b);

    // A socket that cannot be made or created leaves m_socket null; the object still exists, and
    // Send then returns kHttpNotStarted.
    CCoreHttp(HttpSocketMaker makeSocket, void* context, Dispatch dispatch, HttpHandle* handle)
        : m_callback(dispatch), m_user(handle)
    {
        m_socket = makeSocket(this, context);
        if (m_socket && !m_socket->Create(TmxSocket::kStream, 0)) {
            delete m_socket;
            m_socket = nullptr;
        }
    }
    ~CCoreHttp() override
    {
        // Set before the socket is closed, so a completion arriving during the close returns
        // without raising an event.
        m_closed = true;
        if (m_socket) {
            m_socket->Close();
            delete m_socket;
        }
        HttpFreeUrl(&m_url);
    }

    void SetRequest(const HttpRequest& request) { m_request = request; }
    // Copies both strings. Headers go out in the order added, duplicates included. An allocation
    // failure becomes a result code, so it does not cross the C interface as an exception.
    int AddHeader(const char* name, const char* value)
    {
        try {
            m_sendHeaders.emplace_back(name, value);
        } catch (const std::bad_alloc&) {
            return kHttpHeaderNotStored;
        }
        return kHttpOk;
    }
    int Send(const char* url, const uint8_t* body, uint32_t length);
    // Returns the first header of that name, or null until the whole head is accepted. The list
    // does not change after that, so the pointer holds until the handle is destroyed.
    const char* Header(const char* name) const
    {
        if (m_headState.load() < 2)
            return nullptr;
        for (const auto& pair : m_received) {
            if (SameName(pair.first, name))
                return pair.second.c_str();
        }
        return nullptr;
    }
    // Readable from the parsed status line on. After a 404 the request has failed and Header gives
    // null, yet the status still reads 404.
    int Status() const { return m_headState.load() >= 1 ? m_status : 0; }

    void OnConnect(bool ok) override;
    void OnSend(bool ok, int bytes) override;
    void OnReceive(bool ok, int bytes) override;

private:
    // Lets at most one final event out: m_finished is set before the callback runs, and later
    // calls do nothing.
    void Raise(int code, void* a = nullptr, void* b = nullptr)
    {
        if (m_finished)
            return;
        if (code == kHttpEvFailed || code == kHttpEvComplete)
            m_finished = true;
        m_callback(m_user, code, a, b);
    }
    // Passes the addresses of two locals, a data pointer and a count, so the callback must use or
    // copy them before it returns. Empty pieces are not reported.
    void Data(uint8_t* bytes, int n)
    {
        if (n <= 0)
            return;
        uint8_t* data = bytes;
        int32_t count = n;
        Raise(kHttpEvData, &data, &count);
    }
    // The next receive reuses m_buffer, so it is posted only after the bytes in it have been
    // delivered. A receive refused at once ends the request as failed.
    void ReceiveAgain()
    {
        if (!m_finished && !m_closed && !m_socket->Receive(m_buffer, kHttpReceiveSize))
            Raise(kHttpEvFailed);
    }
    // Parses the accumulated head; -1 bad, 0 incomplete, else the head's length.
    int ParseHead();
    // Body bytes of a chunked answer; false once 18 or 19 was raised.
    bool Chunked(uint8_t* bytes, int n);

    TmxSocket* m_socket = nullptr;
    Dispatch m_callback;
    HttpHandle* m_user;
    HttpRequest m_request{};
    std::vector<std::pair<std::string, std::string>> m_sendHeaders;
    std::vector<std::pair<std::string, std::string>> m_received;
    sHTTPUrl m_url;
    std::string m_text;  // the request text
    size_t m_sentBytes = 0;
    bool m_started = false;
    std::atomic<int> m_headState{0};  // 0 nothing, 1 status line, 2 head parsed
    int m_status = 0;
    std::string m_head;
    sHTTPChunkDecoder m_decoder;
    // Means something only while m_hasLength is true; a length of 0 is a valid one.
    uint64_t m_contentLength = 0;
    bool m_hasLength = false;
    // Counts payload only: decoded bytes for a chunked answer, without size lines.
    uint64_t m_receivedBody = 0;
    uint8_t m_buffer[kHttpReceiveSize + 1] = {};
    bool m_chunked = false;
    std::atomic<bool> m_closed{false};
    bool m_finished = false;
};

// A kHttpOk result only says that connecting has begun; the outcome arrives as events. An object
// carries one request: m_started is cleared again only when Connect refuses at once.
int CCoreHttp::Send(const char* url, const uint8_t* body, uint32_t length)
{
    if (!url)
        return kHttpNoUrl;
    const char* method;
    switch (m_request.method) {
        case kHttpPost:
            method = "POST";
            break;
        case kHttpGet:
            method = "GET";
            break;
        case kHttpHead:
            method = "HEAD";
            break;
        default:
            return kHttpBadMethod;
    }
    if (m_started || !m_socket)
        return kHttpNotStarted;
    HttpFreeUrl(&m_url);
    // A bad port does not stop the request; it goes to port 80, which HttpSplitUrl left in place.
    if (HttpSplitUrl(url, &m_url) == kHttpBadArgument)
        return kHttpNotStarted;
    std::string text;
    text += method;
    text += " ";
    text += m_url.path;
    text += " HTTP/1.1\r\n";
    text += "Host: ";
    text += m_url.host ? m_url.host : "";
    text += ":" + std::to_string(static_cast<uint32_t>(m_url.port)) + "\r\n";
    if (m_request.method == kHttpPost)
        text += "Content-Length: " + std::to_string(length) + "\r\n";
    for (const auto& header : m_sendHeaders)
        text += header.first + ": " + header.second + "\r\n";
    text += "\r\n";
    // The body joins the head in one text, so OnSend can resume a partial send at any byte, and
    // the caller's buffer is not needed after Send returns.
    if (m_request.method == kHttpPost && body && length > 0)
        text.append(reinterpret_cast<const char*>(body), length);
    m_text = std::move(text);
    if (!m_url.host || m_url.port == 0)
        return kHttpNotStarted;
    m_started = true;
    if (!m_socket->Connect(m_url.host, static_cast<uint16_t>(m_url.port))) {
        m_started = false;
        return kHttpNotStarted;
    }
    return kHttpOk;
}

void CCoreHttp::OnConnect(bool ok)
{
    if (m_closed)
        return;
    if (!ok) {
        // This event does not pass through Raise, so the flag is set by hand to silence later
        // ones.
        m_finished = true;
        m_callback(m_user, kHttpEvConnectFailed, nullptr, nullptr);
        return;
    }
    m_sentBytes = 0;
    // A send refused at once takes the same path as one that fails later.
    if (!m_socket->Send(reinterpret_cast<const uint8_t*>(m_text.data()), static_cast<int>(m_text.size())))
        OnSend(false, 0);
}

// With a 300-byte request of which 200 went out, m_sentBytes becomes 200 and the other 100 are
// sent; the sent event follows once the total reaches 300.
void CCoreHttp::OnSend(bool ok, int bytes)
{
    if (m_closed)
        return;
    if (ok && bytes > 0 && m_sentBytes + static_cast<size_t>(bytes) < m_text.size()) {
        // The rest of a request the socket took only in part.
        m_sentBytes += static_cast<size_t>(bytes);
        if (m_socket->Send(reinterpret_cast<const uint8_t*>(m_text.data()) + m_sentBytes,
                           static_cast<int>(m_text.size() - m_sentBytes)))
            return;
        ok = false;
    }
    // Neither event is final. A receive is posted even after a failed send, and its outcome ends
    // the request.
    m_callback(m_user, ok ? kHttpEvSent : kHttpEvSendFailed, nullptr, nullptr);
    ReceiveAgain();
}

// Called again after each piece until the empty line is there. It returns 0 before storing
// anything, so no header is added twice. "HTTP/1.1 200 OK\r\nA: b\r\n\r\n" finds the end at 21 and
// returns 25.
int CCoreHttp::ParseHead()
{
    const size_t end = m_head.find("\r\n\r\n");
    if (end == std::string::npos)
        return 0;
    const size_t lineEnd = m_head.find("\r\n");
    const size_t blank = m_head.find(' ');
    // Ensures that three characters for the status code fit between the blank and the end of the
    // first line.
    if (blank == std::string::npos || blank > lineEnd || blank + 4 > lineEnd)
        return -1;
    char code[4] = {m_head[blank + 1], m_head[blank + 2], m_head[blank + 3], 0};
    for (char c : {code[0], code[1], code[2]}) {
        if (c < '0' || c > '9')
            return -1;
    }
    // Stored before m_headState, so a reader that sees state 1 also sees the code.
    m_status = TmxAtoi(code);
    m_headState = 1;
    size_t at = lineEnd + 2;
    // The bound is end + 2 because the last header's own line break starts at `end`. A head with
    // no headers skips the loop.
    while (at < end + 2) {
        const size_t next = m_head.find("\r\n", at);
        const std::string line = m_head.substr(at, next - at);
        const size_t split = line.find(": ");
        if (split == std::string::npos)
            return -1;
        if (m_received.size() >= kMaxHeaderCount)
            return -1;
        m_received.emplace_back(line.substr(0, split), line.substr(split + 2));
        at = next + 2;
    }
    return static_cast<int>(end + 4);
}

// On a bad chunk the bytes decoded in this call are dropped. On the last chunk the data event
// comes before the complete event.
bool CCoreHttp::Chunked(uint8_t* bytes, int n)
{
    int decoded = 0;
    const sHTTPChunkDecoder::Result result = m_decoder.Decode(bytes, n, &decoded);
    if (result == sHTTPChunkDecoder::kBad) {
        Raise(kHttpEvFailed);
        return false;
    }
    m_receivedBody += static_cast<uint64_t>(decoded);
    Data(bytes, decoded);
    if (result == sHTTPChunkDecoder::kLast) {
        Raise(kHttpEvComplete);
        return false;
    }
    return true;
}

// Accumulates and checks the head first, then treats body bytes, including those that came with
// the head. Each path either raises a final event or posts exactly one more receive.
void CCoreHttp::OnReceive(bool ok, int n)
{
    if (m_closed || m_finished)
        return;
    if (!ok || n < 0 || n > kHttpReceiveSize) {
        Raise(kHttpEvFailed);
        return;
    }
    if (m_headState.load() < 2) {
        if (n == 0) {
            Raise(kHttpEvFailed);  // closed before the head was complete
            return;
        }
        // The limit covers all that has been gathered, including body bytes that came in the same
        // piece as the end of the head.
        if (m_head.size() + static_cast<size_t>(n) > static_cast<size_t>(kHttpMaxHead)) {
            Raise(kHttpEvFailed);
            return;
        }
        m_head.append(reinterpret_cast<const char*>(m_buffer), static_cast<size_t>(n));
        const int headLength = ParseHead();
        if (headLength < 0) {
            Raise(kHttpEvFailed);
            return;
        }
        if (headLength == 0) {
            ReceiveAgain();
            return;
        }
        const int cls = m_status / 100;
        // Codes below 100 and the 4xx and 5xx classes fail here, before the head event, so their
        // bodies are not delivered. 3xx answers pass.
        if (cls == 0 || cls == 4 || cls == 5) {
            Raise(kHttpEvFailed);
            return;
        }
        for (const auto& pair : m_received) {
            if (SameName(pair.first, "Content-Length")) {
                m_contentLength = TmxAtou64(pair.second.c_str());
                m_hasLength = true;
                break;
            }
        }
        if (!m_hasLength) {
            for (const auto& pair : m_received) {
                if (SameName(pair.first, "Transfer-Encoding") && SameName(pair.second, "chunked")) {
                    m_chunked = true;
                    break;
                }
            }
        }
        // Must precede the head event, so that the callback can already read headers.
        m_headState = 2;
        Raise(kHttpEvHead);
        // A HEAD request and the answers that never carry a body end with their head.
        if (m_request.method == kHttpHead || m_status == 204 || m_status == 304 || cls == 1) {
            Raise(kHttpEvComplete);
            return;
        }
        // The body bytes behind the head go to the front of the receive buffer.
        const int rest = static_cast<int>(m_head.size()) - headLength;
        // Fits the buffer: the head was incomplete before this piece, so what lies behind it came
        // in this one receive.
        std::memcpy(m_buffer, m_head.data() + headLength, static_cast<size_t>(rest));
        m_head.clear();
        m_head.shrink_to_fit();
        // From here the leftover is handled like freshly received bytes. It may be 0, and with a
        // Content-Length of 0 the request then completes without another receive.
        n = rest;
        if (m_chunked) {
            if (n > 0 && !Chunked(m_buffer, n))
                return;
            ReceiveAgain();
            return;
        }
    } else if (n == 0) {
        // The server closed the connection: the end of a body of unknown length, a cut one else.
        if (m_chunked || (m_hasLength && m_receivedBody < m_contentLength))
            Raise(kHttpEvFailed);
        else
            Raise(kHttpEvComplete);
        return;
    } else if (m_chunked) {
        if (Chunked(m_buffer, n))
            ReceiveAgain();
        return;
    }
    // With a length of 100, 90 received and 25 arriving, n becomes 10. This clamp keeps
    // m_receivedBody from passing the length, so the subtraction cannot wrap.
    if (m_hasLength && m_receivedBody + static_cast<uint64_t>(n) > m_contentLength)
        n = static_cast<int>(m_contentLength - m_receivedBody);  // bytes past the body are not its
    m_receivedBody += static_cast<uint64_t>(n);
    Data(m_buffer, n);
    // Without a length the receives go on until the server closes the connection.
    if (m_hasLength && m_receivedBody >= m_contentLength)
        Raise(kHttpEvComplete);
    else
        ReceiveAgain();
}

struct HttpHandle
{
    CCoreHttp* core = nullptr;
    int32_t reserved[2] = {0, 0};
    HttpEventFunc callback = nullptr;
    int32_t value = 0;
    void* user = nullptr;
};

namespace {

// Connects the core to the caller's function; without a callback, events are dropped.
void Dispatch(HttpHandle* handle, int code, void* a, void* b)
{
    if (code == kHttpEvClosed || !handle->callback)
        return;
    handle->callback(code, a, b, handle->user);
}

}  // namespace

// A null `makeSocket` selects the engine's sockets. A handle is returned even if the socket could
// not be made; that shows only at HttpSend. The caller's fields are filled first because the core
// sends its events through this handle.
HttpHandle* HttpCreateOn(HttpSocketMaker makeSocket, void* context, HttpEventFunc callback, int32_t value,
                         void* user)
{
    auto* handle = new (std::nothrow) HttpHandle;
    if (!handle)
        return nullptr;
    handle->callback = callback;
    handle->value = value;
    handle->user = user;
    handle->core =
        new (std::nothrow) CCoreHttp(makeSocket ? makeSocket : DefaultSocket, context, &Dispatch, handle);
    if (!handle->core) {
        delete handle;
        return nullptr;
    }
    return handle;
}

extern "C" {

HttpHandle* HttpCreate(void*, HttpEventFunc callback, int32_t value, void* user)
{
    return HttpCreateOn(nullptr, nullptr, callback, value, user);
}

// Deletes the core before the handle, since the core's events go through the handle. Must not be
// called from the event callback: the core goes on using its own fields after the callback
// returns. The caller's pointer is nulled, so a repeated call gives kHttpNullHandle.
int HttpDestroy(HttpHandle** handle)
{
    if (!handle || !*handle)
        return kHttpNullHandle;
    delete (*handle)->core;
    delete *handle;
    *handle = nullptr;
    return kHttpOk;
}

// Belongs before HttpSend: the method shapes the request text and is read again when the head
// arrives, to tell whether a body follows. A null `request` keeps the current settings.
int HttpSetRequest(HttpHandle* handle, const HttpRequest* request)
{
    if (!handle)
        return kHttpNullHandle;
    if (request)
        handle->core->SetRequest(*request);
    return kHttpOk;
}

// Takes effect only before HttpSend, which writes the headers into the request text.
int HttpAddHeader(HttpHandle* handle, const char* name, const char* value)
{
    if (!handle)
        return kHttpNullHandle;
    if (!name || !*name || !value || !*value)
        return kHttpBadArgument;
    return handle->core->AddHeader(name, value);
}

int HttpSend(HttpHandle* handle, const char* url, const uint8_t* body, uint32_t length)
{
    if (!handle)
        return kHttpNullHandle;
    return handle->core->Send(url, body, length);
}

const char* HttpGetHeader(HttpHandle* handle, const char* name)
{
    if (!handle || !name)
        return nullptr;
    return handle->core->Header(name);
}

int HttpGetStatus(HttpHandle* handle)
{
    return handle ? handle->core->Status() : 0;
}

}  // extern "C"
