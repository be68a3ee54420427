// What the RTP layer's suites share: hand-built RTP packets and a session with one stream set up
// as the description step would leave it, with a receiver, so that packets can be fed to its
// intake and taken out through the payload formats and the frame reader without a network.
#pragma once

#include "media/vidora/Protocol/Rtsp/streamer_frame.h"
#include "media/vidora/Protocol/Rtsp/streamer_payload.h"
#include "media/vidora/Protocol/Rtsp/streamer_play.h"
#include "media/vidora/Protocol/Rtsp/streamer_rtp.h"
#include "media/vidora/Protocol/Rtsp/streamer_sdp.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace rtptest {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kSsrc = 0x11223344;
constexpr int kPt = 96;  // the video streams' payload type

inline Bytes Rtp(int payloadType, uint16_t sequence, uint32_t timestamp, bool marker, const Bytes& payload,
                 uint32_t ssrc = kSsrc)
{
    Bytes p = {0x80,
               static_cast<uint8_t>((marker ? 0x80 : 0) | payloadType),
               static_cast<uint8_t>(sequence >> 8),
               static_cast<uint8_t>(sequence),
               static_cast<uint8_t>(timestamp >> 24),
               static_cast<uint8_t>(timestamp >> 16),
               static_cast<uint8_t>(timestamp >> 8),
               static_cast<uint8_t>(timestamp),
               static_cast<uint8_t>(ssrc >> 24),
               static_cast<uint8_t>(ssrc >> 16),
               static_cast<uint8_t>(ssrc >> 8),
               static_cast<uint8_t>(ssrc)};
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Fill(size_t n, uint8_t first)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(first + i);
    return b;
}

// A session (never connected) whose stream `index` is of SDP kind `sdpKind` with payload kind
// `payloadKind`, and has a receiver from sequence `first`.
class Session
{
public:
    Session(int index, int sdpKind, int payloadKind, int payloadType, uint32_t clockRate, uint16_t first,
            uint32_t jitterMs = 1000, bool live = false)
        : index(index)
    {
        StreamerOpenParams params{60000, 1000, 64, 0, 1, 1};
        int result = 0;
        s = StreamerOpen("rtsp://127.0.0.1:9/clip", &params, &result);
        RtpStream& st = s->streams[index];
        st.codecKind = sdpKind;
        st.streamType = payloadKind;
        st.payloadType = payloadType;
        st.clockRate = clockRate;
        st.bandwidth = 512;
        st.rtpInfoSequence = first;
        st.rtpInfoTimestamp = 0;
        st.receiving = 1;
        if (index == kStreamerAudio)
            s->audioPresent = 1;
        else
            s->videoPresent = 1;
        s->rangeEnd = live ? 0 : 60000;
        s->duration = live ? 0 : 60000;
        ok = RtpReceiverCreate(s, index, first, 0, jitterMs);
    }
    ~Session() { StreamerFree(s); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    RtpStream& Stream() { return s->streams[index]; }
    JitterBuffer* Jitter() { return s->streams[index].receiver->jitter; }
    int Feed(const Bytes& packet)
    {
        return RtpIntake(s, index, packet.data(), static_cast<int>(packet.size()));
    }

    struct Piece
    {
        int result;
        uint32_t timestamp;
        Bytes data;
    };
    Piece Next(int32_t capacity = 8192)
    {
        Bytes out(static_cast<size_t>(capacity > 0 ? capacity : 1));
        int32_t n = capacity;
        uint32_t t = 0;
        const int rc = RtpNextPiece(&Stream(), out.data(), &n, &t);
        out.resize(rc >= 0 && n > 0 ? static_cast<size_t>(n) : 0);
        return {rc, t, out};
    }
    // Every piece up to the first failure.
    std::vector<Piece> Drain(int32_t capacity = 8192)
    {
        std::vector<Piece> pieces;
        for (int i = 0; i < 1000; ++i) {
            Piece p = Next(capacity);
            if (p.result < 0)
                break;
            pieces.push_back(p);
        }
        return pieces;
    }

    StreamerSession* s = nullptr;
    int index;
    bool ok = false;
};

}  // namespace rtptest
