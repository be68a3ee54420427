// What the RTSP client's peer suites share: a counting RTP sink with a fill the test sets, the
// stepping of a session while real time passes for the sockets, and loopback UDP sockets that
// play a server's media ports.
#pragma once

#include "media/vidora/Protocol/Rtsp/streamer_play.h"
#include "media/vidora/Protocol/Rtsp/streamer_rtsp_client.h"
#include "tests/media/vidora/TmxTestMedia.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace rtsptest {

// Counts what the session hands out, per stream (0 video, 1 audio).
struct CountingSink
{
    int packets[2] = {0, 0};
    std::vector<std::vector<uint8_t>> firstPackets[2];
    int starts[2] = {0, 0};
    int resets[2] = {0, 0};
    int stops[2] = {0, 0};
    uint16_t startSequence[2] = {0, 0};
    uint32_t startTime[2] = {0, 0};
    int fill = 0;
    bool full = false;
    bool refuse = false;  // intake answers "full"

    StreamerRtpSink Sink()
    {
        StreamerRtpSink sink{};
        sink.context = this;
        sink.intake = [](void* c, int stream, const uint8_t* data, int length) {
            auto* self = static_cast<CountingSink*>(c);
            if (self->refuse)
                return -8;
            ++self->packets[stream];
            if (self->firstPackets[stream].size() < 4)
                self->firstPackets[stream].emplace_back(data, data + length);
            return 0;
        };
        sink.fill = [](void* c, int) { return static_cast<CountingSink*>(c)->fill; };
        sink.full = [](void* c, int) { return static_cast<CountingSink*>(c)->full ? 1 : 0; };
        sink.start = [](void* c, int stream, uint16_t sequence, uint32_t time, uint32_t) {
            auto* self = static_cast<CountingSink*>(c);
            ++self->starts[stream];
            self->startSequence[stream] = sequence;
            self->startTime[stream] = time;
        };
        sink.reset = [](void* c, int stream) { ++static_cast<CountingSink*>(c)->resets[stream]; };
        sink.stop = [](void* c, int stream) { ++static_cast<CountingSink*>(c)->stops[stream]; };
        return sink;
    }
};

// Steps the session (50 ms of its clock per step, sleepMs of real time between steps) until
// `done` holds or maxSteps have run; every status seen is collected.
inline bool StepUntil(StreamerSession* s, const std::function<bool()>& done, int maxSteps,
                      std::vector<int>* statuses = nullptr, int sleepMs = 2)
{
    for (int i = 0; i < maxSteps; ++i) {
        if (done())
            return true;
        StreamerTick(s, 50);
        if (statuses && s->status != 0)
            statuses->push_back(s->status);
        if (sleepMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    }
    return done();
}

inline bool Seen(const std::vector<int>& statuses, int status)
{
    for (int s : statuses) {
        if (s == status)
            return true;
    }
    return false;
}

// A UDP socket on 127.0.0.1 (port 0: any).
class UdpPort
{
public:
    explicit UdpPort(uint16_t port = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        socklen_t length = sizeof(address);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~UdpPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    uint16_t Port() const { return m_port; }
    bool SendTo(uint16_t port, const std::vector<uint8_t>& data) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        return ::sendto(m_fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)) ==
               static_cast<ssize_t>(data.size());
    }

    // One datagram within timeoutMs (empty when none came).
    std::vector<uint8_t> Receive(int timeoutMs) const
    {
        pollfd fd{m_fd, POLLIN, 0};
        if (::poll(&fd, 1, timeoutMs) <= 0)
            return {};
        std::vector<uint8_t> data(2048);
        const ssize_t n = ::recv(m_fd, data.data(), data.size(), 0);
        data.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return data;
    }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

// The clip the RTSP suites serve: `seconds` of 320x240 15 fps H.264 (baseline, a key frame a
// second) with 8 kHz mono AAC, made by ffmpeg; ffmpeg's error text, empty on success.
inline std::string MakeClip(const QString& path, int seconds)
{
    std::string error;
    tmxmedia::Ffmpeg({"-f",         "lavfi",
                      "-i",         "testsrc2=size=320x240:rate=15",
                      "-f",         "lavfi",
                      "-i",         "sine=f=440:sample_rate=8000",
                      "-t",         QString::number(seconds),
                      "-c:v",       "libx264",
                      "-profile:v", "baseline",
                      "-g",         "15",
                      "-pix_fmt",   "yuv420p",
                      "-c:a",       "aac",
                      "-ar",        "8000",
                      "-ac",        "1",
                      "-b:a",       "16k",
                      path},
                     &error);
    return error;
}

// An RTP packet of version 2 with the payload type, sequence number and `size` bytes in all.
inline std::vector<uint8_t> RtpPacket(int payloadType, uint16_t sequence, size_t size = 200)
{
    std::vector<uint8_t> p(size, 0x5A);
    p[0] = 0x80;
    p[1] = static_cast<uint8_t>(payloadType);
    p[2] = static_cast<uint8_t>(sequence >> 8);
    p[3] = static_cast<uint8_t>(sequence);
    return p;
}

// An interleaved frame: '$', the channel, the 16-bit length and the packet.
inline std::string Interleaved(int channel, const std::vector<uint8_t>& packet)
{
    std::string frame = "$";
    frame += static_cast<char>(channel);
    frame += static_cast<char>(packet.size() >> 8);
    frame += static_cast<char>(packet.size() & 0xFF);
    frame.append(packet.begin(), packet.end());
    return frame;
}

}  // namespace rtsptest
