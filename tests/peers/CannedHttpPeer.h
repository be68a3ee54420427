// A one-answer HTTP peer on 127.0.0.1 with an ephemeral port: every connection gets the same raw
// bytes back after its request head, then the connection is closed. It serves the answers a real
// server will not give on purpose (a body shorter than its Content-Length, unusual header
// spellings) and records the request heads it received.
//
// In its fault mode (Serve) it serves one resource the way a faulty or unusual server does: each
// connection is answered on its own thread, and the answer may come with its head split across
// writes, chunked, without Content-Length, with lower-case header names, cut after some body bytes,
// stalled, redirected, or ignoring the Range of a reopen.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mirelpeers {

struct HttpFaults
{
    std::string body;        // the resource
    bool ranges = true;      // a Range request gets 206 and the rest; false: 200 and the whole body
    int64_t dropAfter = -1;  // the first `drops` answers end after this many body bytes
    int drops = 1;
    bool splitHead = false;  // the head goes out in three writes: status line, fields, blank line halves
    bool chunked = false;    // the body in chunks of 1000 bytes, without Content-Length
    bool noLength = false;   // no Content-Length: the body ends with the connection
    bool lowerCase = false;  // header names in lower case
    int stallMs = 0;         // the first answer waits this long before its body
    std::string
        redirectTo;  // every request is answered 302 to this URL (a path: on this peer) and its number
    std::string extraHeaders;  // more header lines, each ending in CR LF
    int pauseEveryBytes = 0;   // a 20 ms pause after every so many body bytes (lets reads split)
};

class CannedHttpPeer
{
public:
    CannedHttpPeer() = default;
    ~CannedHttpPeer();
    CannedHttpPeer(const CannedHttpPeer&) = delete;
    CannedHttpPeer& operator=(const CannedHttpPeer&) = delete;

    // Starts answering every request with `answer` (status line, headers, blank line, body).
    bool Start(const std::string& answer);
    // Starts serving `faults.body` under any path in the fault mode.
    bool Serve(const HttpFaults& faults);
    int Port() const { return m_port; }
    std::string Url(const std::string& path) const;
    // Request heads received so far, oldest first.
    std::vector<std::string> Requests() const;
    void Stop();

private:
    bool Listen();
    void Accept();
    void Answer(int fd);
    void Faulty(int fd, const std::string& head, int number);

    int m_listener = -1;
    int m_port = 0;
    std::string m_answer;
    bool m_faulty = false;
    HttpFaults m_faults;
    int m_served = 0;
    std::vector<std::thread> m_connections;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

}  // namespace mirelpeers
