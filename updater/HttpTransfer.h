// The updater's HTTP exchanges over libcurl: http and https (peers verified, no redirect from
// https to http), the system's proxy configuration, answers bounded in size. One object per
// exchange sequence; not shared between threads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class HttpTransfer
{
public:
    explicit HttpTransfer(std::string caFile = std::string());

    // POSTs body to url and reads the whole answer into *answer, at most maxBytes (a longer answer
    // fails). The status, or a value of 0 or less when the exchange failed.
    int Post(const std::string& url, const std::string& body, int timeoutSeconds, size_t maxBytes,
             std::string* answer);

    // HEAD: the status (0 or less on failure); *length gets the Content-Length, -1 without one.
    int Head(const std::string& url, int64_t* length);

    // GET: every block of the body goes to sink, which returns false to stop the transfer. The
    // status (0 or less on failure, also when the sink stopped it or the body was cut short).
    int Get(const std::string& url, const std::function<bool(const char*, size_t)>& sink);

    // The last failure in words.
    const std::string& Error() const { return m_error; }

    // Size of a read: the block size the sink receives at most.
    static constexpr long kBlockBytes = 10240;
    // What one receive from the socket takes at most, cut into blocks for the sink.
    static constexpr long kReceiveBytes = 10 * kBlockBytes;

    // Time limit of a HEAD or GET without progress, and of making a connection.
    void SetStallSeconds(int seconds) { m_stallSeconds = seconds; }

private:
    std::string m_caFile;
    std::string m_error;
    int m_stallSeconds = 60;
};
