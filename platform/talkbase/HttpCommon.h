// HTTP request and response records: verb, version, path or status, headers in their order, and
// the body as a memory document.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace talk_base {

enum HttpVerb { HV_GET, HV_POST, HV_PUT, HV_DELETE, HV_CONNECT, HV_HEAD };
enum HttpVersion { HVER_1_0, HVER_1_1 };

// Completion codes of an HTTP request.
enum HttpError {
    HE_NONE = 0,
    HE_PROTOCOL = 1,      // the answer is not HTTP
    HE_DISCONNECTED = 2,  // the peer closed the connection before the answer was complete
    HE_OVERFLOW = 3,      // the answer's header block or body is too large
    HE_CONNECT_FAILED = 4,
    HE_SOCKET_ERROR = 5,
    HE_SHUTDOWN = 6,
    HE_OPERATION_CANCELLED = 7,  // the request's time-out passed
    HE_AUTH = 8,                 // the proxy demands authentication
    HE_CERTIFICATE_EXPIRED = 9,
    HE_STREAM = 10,
    HE_CACHE = 11,
    HE_DEFAULT = 12,
};

const char* ToString(HttpVerb verb);

class HttpData
{
public:
    HttpVersion version = HVER_1_1;
    std::string document;  // the body

    // Replaces every header of that name (names compare without case) by one with the value.
    void setHeader(const std::string& name, const std::string& value);
    // Adds a header after the others, keeping any of the same name.
    void addHeader(const std::string& name, const std::string& value);
    // The first header of that name; false when there is none.
    bool hasHeader(const std::string& name, std::string* value = nullptr) const;
    void clearHeader(const std::string& name);
    void clearHeaders() { m_headers.clear(); }
    const std::vector<std::pair<std::string, std::string>>& headers() const { return m_headers; }

private:
    std::vector<std::pair<std::string, std::string>> m_headers;
};

class HttpRequestData : public HttpData
{
public:
    HttpVerb verb = HV_GET;
    std::string path;
    void clear(bool releaseDocument);
};

class HttpResponseData : public HttpData
{
public:
    uint32_t scode = 0;
    std::string message;
    // Status 500, no headers (and no body when releaseDocument).
    void clear(bool releaseDocument);
};

bool HttpHeaderNameEquals(const std::string& a, const std::string& b);

}  // namespace talk_base
