// The operator's proxy stream host: a SOCKS5 server on 127.0.0.1 (ephemeral port) that takes
// connections asking for a domain-name destination, keeps each one waiting with its destination
// and, once Activate names that destination with both of its ends connected, joins the two and
// relays bytes both ways (an end's close is passed on after what it sent, one way at a time).
// Chatlink's file transfer (components/chatlink/message) connects to it.
//
// Fault knobs for the tests: a small receive window (the host reads at most that many bytes at a
// time, with a socket receive buffer of that size), refusing every authentication method, and
// dropping a joined pair once a number of bytes went through.
//
// The host runs on a thread of its own (plain sockets and poll); every public operation may be
// called from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mirelpeers {

class StreamHost
{
public:
    StreamHost();
    ~StreamHost();
    StreamHost(const StreamHost&) = delete;
    StreamHost& operator=(const StreamHost&) = delete;

    bool Start();
    void Stop();
    int Port() const { return m_port; }

    // 0: the system's buffers and reads of 64 KiB.
    void SetReceiveWindow(int bytes) { m_window = bytes; }
    // Answers every greeting with "no acceptable method" (05 FF) and hangs up.
    void SetRefuseMethod(bool refuse) { m_refuse = refuse; }
    // Resets both ends of a joined pair once this many bytes went through it (-1: never).
    void SetDropAfter(int64_t bytes) { m_dropAfter = bytes; }

    // Joins the two connections waiting with this destination; false unless both are there.
    bool Activate(const std::string& destination);

    // What the host saw: every destination asked for (in order), bytes relayed, pairs joined.
    std::vector<std::string> Destinations() const;
    int64_t Relayed() const { return m_relayed.load(); }
    int Joined() const { return m_joined.load(); }

private:
    struct Conn;
    void Serve();
    void Accept();
    void OnReadable(Conn* c);
    void OnWritable(Conn* c);
    void Handshake(Conn* c);
    void Relay(Conn* from);
    void Flush(Conn* c);
    void CloseConn(Conn* c, bool reset);
    void CloseBoth(Conn* c, bool reset);
    void Reap();
    void Wake();

    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_window{0};
    std::atomic<bool> m_refuse{false};
    std::atomic<int64_t> m_dropAfter{-1};
    std::atomic<int64_t> m_relayed{0};
    std::atomic<int> m_joined{0};

    mutable std::mutex m_mutex;  // guards what follows
    std::vector<std::unique_ptr<Conn>> m_conns;
    std::vector<std::string> m_destinations;
};

}  // namespace mirelpeers
