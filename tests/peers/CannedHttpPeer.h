// A one-answer HTTP peer on 127.0.0.1 with an ephemeral port: every connection gets the same raw
// bytes back after its request head, then the connection is closed. It serves the answers a real
// server will not give on purpose (a body shorter than its Content-Length, unusual header
// spellings) and records the request heads it received.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mirelpeers {

class CannedHttpPeer
{
public:
    CannedHttpPeer() = default;
    ~CannedHttpPeer();
    CannedHttpPeer(const CannedHttpPeer&) = delete;
    CannedHttpPeer& operator=(const CannedHttpPeer&) = delete;

    // Starts answering every request with `answer` (status line, headers, blank line, body).
    bool Start(const std::string& answer);
    int Port() const { return m_port; }
    std::string Url(const std::string& path) const;
    // Request heads received so far, oldest first.
    std::vector<std::string> Requests() const;
    void Stop();

private:
    void Serve();

    int m_listener = -1;
    int m_port = 0;
    std::string m_answer;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

}  // namespace mirelpeers
