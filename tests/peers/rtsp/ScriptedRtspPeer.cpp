/*
 * Serves one client after another on a background thread, cuts the byte stream into whole
 * requests, records them and calls the handler there. Start opens the listening socket and the
 * wake eventfd before the thread that polls them; Run accepts, and Serve reads until the client
 * ends or the eventfd fires. m_lock guards m_client and m_requests, which the calling threads
 * share with that thread. Stop signals the eventfd, joins, and only then closes both descriptors.
 */
#include "tests/peers/rtsp/ScriptedRtspPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace mirelpeers {

namespace {

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::string ScriptedRtspPeer::Request::Header(const std::string& name) const
{
    const std::string lowerText = Lower(text);
    // The leading CR LF ties the name to the start of a line, so "CSeq" does not match inside
    // "X-CSeq:". Lower works byte by byte, so an offset found in the lower-case copy also fits the
    // original text, from which the value is cut with its case kept.
    const std::string key = "\r\n" + Lower(name) + ":";
    const size_t at = lowerText.find(key);
    if (at == std::string::npos)
        return {};
    size_t from = at + key.size();
    while (from < text.size() && text[from] == ' ')
        ++from;
    const size_t end = text.find("\r\n", from);
    return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

ScriptedRtspPeer::ScriptedRtspPeer() = default;

ScriptedRtspPeer::~ScriptedRtspPeer()
{
    Stop();
}

bool ScriptedRtspPeer::Start(Handler handler)
{
    m_handler = std::move(handler);
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_listen < 0 || m_wake < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port is still 0 here, which makes the kernel pick a free one; getsockname reads it back.
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listen, 4) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread(&ScriptedRtspPeer::Run, this);
    return true;
}

std::string ScriptedRtspPeer::Url(const std::string& path) const
{
    return "rtsp://127.0.0.1:" + std::to_string(m_port) + path;
}

void ScriptedRtspPeer::Stop()
{
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        // Nothing reads the eventfd, so it stays readable: the same write ends the poll in Serve
        // and then the one in Run.
        [[maybe_unused]] ssize_t n = ::write(m_wake, &one, sizeof(one));
        m_thread.join();
    }
    if (m_listen >= 0)
        ::close(m_listen);
    if (m_wake >= 0)
        ::close(m_wake);
    m_listen = m_wake = -1;
}

bool ScriptedRtspPeer::Write(const std::string& bytes)
{
    // Held for the whole loop, so that Run cannot close the descriptor halfway and two writers
    // cannot mix their bytes.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_client < 0)
        return false;
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(m_client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void ScriptedRtspPeer::CloseClient()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Only shuts the connection down, which makes recv in Serve return 0; Run remains the one that
    // closes the descriptor.
    if (m_client >= 0)
        ::shutdown(m_client, SHUT_RDWR);
}

std::vector<ScriptedRtspPeer::Request> ScriptedRtspPeer::Requests() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

bool ScriptedRtspPeer::WaitForRequests(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_requests.size() >= count; });
}

std::string ScriptedRtspPeer::Answer(int code, const std::string& reason, int cseq,
                                     const std::string& headers, const std::string& body)
{
    // Answer(200, "OK", 3, "", "abc") gives the status line, "CSeq: 3", "Content-Length: 3", a
    // blank line and "abc".
    std::string text = "RTSP/1.0 " + std::to_string(code) + " " + reason + "\r\n";
    text += "CSeq: " + std::to_string(cseq) + "\r\n";
    text += headers;
    if (!body.empty())
        text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += "\r\n" + body;
    return text;
}

void ScriptedRtspPeer::Run()
{
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || fds[1].revents)
            return;
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_client = client;
        }
        Serve(client);
        // Clearing and closing under one lock keeps Write and CloseClient from using a descriptor
        // number that is already closed.
        std::lock_guard<std::mutex> guard(m_lock);
        m_client = -1;
        ::close(client);
    }
}

void ScriptedRtspPeer::Serve(int client)
{
    std::string buffer;
    char chunk[4096];
    for (;;) {
        pollfd fds[2] = {{client, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || fds[1].revents)
            return;
        const ssize_t n = ::recv(client, chunk, sizeof(chunk), 0);
        if (n <= 0)
            return;
        buffer.append(chunk, static_cast<size_t>(n));
        // One recv can bring several requests, or a part of one; whatever is incomplete stays in
        // the buffer for the next recv.
        for (;;) {
            const size_t end = buffer.find("\r\n\r\n");
            if (end == std::string::npos)
                break;
            Request request;
            request.text = buffer.substr(0, end + 4);
            const std::string length = request.Header("Content-Length");
            const size_t body = length.empty() ? 0 : std::stoul(length);
            // With the blank line's CR LF CR LF at offset 96 and a Content-Length of 20, the
            // request is complete at 96 + 4 + 20 = 120 bytes.
            if (buffer.size() < end + 4 + body)
                break;
            request.text = buffer.substr(0, end + 4 + body);
            buffer.erase(0, end + 4 + body);
            const size_t blank = request.text.find(' ');
            request.method = request.text.substr(0, blank);
            const size_t blank2 = request.text.find(' ', blank + 1);
            request.url = request.text.substr(blank + 1, blank2 - blank - 1);
            const std::string cseq = request.Header("CSeq");
            request.cseq = cseq.empty() ? 0 : std::atoi(cseq.c_str());
            {
                // The lock is released before the handler runs, because a handler that answers
                // through Write takes the same non-recursive mutex.
                std::lock_guard<std::mutex> guard(m_lock);
                m_requests.push_back(request);
            }
            m_changed.notify_all();
            if (m_handler)
                m_handler(*this, request);
        }
    }
}

}  // namespace mirelpeers
