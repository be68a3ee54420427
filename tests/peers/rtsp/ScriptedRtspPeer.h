// A scripted RTSP server on 127.0.0.1 with an ephemeral port, for the answers GStreamer's server
// will not give: every request it reads (whole, with its body) is recorded and handed to the
// test's handler on the peer's thread, which answers with Write (whole, or in pieces) or not at
// all; the test may also write to the client, or close its connection, at any time. One client
// at a time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mirelpeers {

class ScriptedRtspPeer
{
public:
    struct Request
    {
        std::string method;
        std::string url;
        std::string text;  // the whole request
        int cseq = 0;
        // The value of a header (case-insensitive name), empty when absent.
        std::string Header(const std::string& name) const;
    };
    using Handler = std::function<void(ScriptedRtspPeer& peer, const Request& request)>;

    ScriptedRtspPeer();
    ~ScriptedRtspPeer();
    ScriptedRtspPeer(const ScriptedRtspPeer&) = delete;
    ScriptedRtspPeer& operator=(const ScriptedRtspPeer&) = delete;

    bool Start(Handler handler);
    int Port() const { return m_port; }
    std::string Url(const std::string& path) const;
    // Writes bytes to the connected client; false when none is connected.
    bool Write(const std::string& bytes);
    void CloseClient();
    std::vector<Request> Requests() const;
    // Waits until `count` requests have been read.
    bool WaitForRequests(size_t count, int timeoutMs) const;
    void Stop();

    // "RTSP/1.0 <code> <reason>" with CSeq, the extra header lines (each ending in CR LF) and a
    // body with its Content-Length.
    static std::string Answer(int code, const std::string& reason, int cseq, const std::string& headers = "",
                              const std::string& body = "");

private:
    void Run();
    void Serve(int client);

    Handler m_handler;
    int m_listen = -1;
    int m_wake = -1;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    int m_client = -1;
    std::vector<Request> m_requests;
};

}  // namespace mirelpeers
