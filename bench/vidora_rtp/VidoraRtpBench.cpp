// RTP reception throughput: synthetic streams (H.264 in FU-A fragments of 1400 bytes at 90 kHz,
// AAC-hbr with four access units per packet, AMR with one frame per packet) are made once, every eighth pair
// of packets swapped, then pushed through a stream's intake, jitter buffer and payload format, taking pieces
// out after every packet as the frame reader does (the arrival clock is read once per batch of 12
// packets, as the pump reads them); beside it the same packets go through a reorder buffer
// ordered by a std::map (copy in, look up the next number, copy out), the plain form of the same
// job. The audio streams get four times the session's 1000 ms of jitter time, as in a session:
// 800 slots for AMR, 1600 for AAC. Each side runs five times over 200000 packets, alternating; medians are
// printed with the ratio (target: at least 5000 packets/s and at least half the map's rate).
#include "bench/common/Targets.h"
#include "media/vidora/Protocol/Rtsp/streamer_common.h"
#include "media/vidora/Protocol/Rtsp/streamer_payload.h"
#include "media/vidora/Protocol/Rtsp/streamer_play.h"
#include "media/vidora/Protocol/Rtsp/streamer_rtp.h"
#include "media/vidora/Protocol/Rtsp/streamer_sdp.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

constexpr int kPackets = 200000;
constexpr int kRuns = 5;
constexpr size_t kBatch = 12;  // datagrams the pump reads per stream and tick

Bytes Rtp(uint16_t seq, uint32_t ts, bool marker, const uint8_t* payload, size_t n)
{
    Bytes p = {0x80,
               static_cast<uint8_t>((marker ? 0x80 : 0) | 96),
               static_cast<uint8_t>(seq >> 8),
               static_cast<uint8_t>(seq),
               static_cast<uint8_t>(ts >> 24),
               static_cast<uint8_t>(ts >> 16),
               static_cast<uint8_t>(ts >> 8),
               static_cast<uint8_t>(ts),
               0x12,
               0x34,
               0x56,
               0x78};
    p.insert(p.end(), payload, payload + n);
    return p;
}

std::vector<Bytes> H264Stream()
{
    std::vector<Bytes> packets;
    Bytes payload(1402, 0x5A);
    for (int i = 0; i < kPackets; ++i) {
        const int part = i % 10;  // ten fragments per picture
        payload[0] = 0x7C;
        payload[1] = static_cast<uint8_t>((part == 0 ? 0x80 : 0) | (part == 9 ? 0x40 : 0) | 1);
        packets.push_back(Rtp(static_cast<uint16_t>(i), static_cast<uint32_t>(i / 10) * 6000u, part == 9,
                              payload.data(), payload.size()));
    }
    return packets;
}

std::vector<Bytes> AacStream()
{
    std::vector<Bytes> packets;
    Bytes payload = {0, 64};
    for (int k = 0; k < 4; ++k) {
        payload.push_back(static_cast<uint8_t>((100 << 3) >> 8));
        payload.push_back(static_cast<uint8_t>((100 << 3) & 0xFF));
    }
    payload.resize(payload.size() + 400, 0x21);
    for (int i = 0; i < kPackets; ++i)
        packets.push_back(Rtp(static_cast<uint16_t>(i), static_cast<uint32_t>(i) * 4096u, true,
                              payload.data(), payload.size()));
    return packets;
}

std::vector<Bytes> AmrStream()
{
    std::vector<Bytes> packets;
    Bytes payload = {0xF0, 0x3C};
    payload.resize(2 + 31, 0x33);
    for (int i = 0; i < kPackets; ++i)
        packets.push_back(Rtp(static_cast<uint16_t>(i), static_cast<uint32_t>(i) * 160u, true, payload.data(),
                              payload.size()));
    return packets;
}

void Reorder(std::vector<Bytes>* packets)
{
    for (size_t i = 8; i + 1 < packets->size(); i += 8)
        std::swap((*packets)[i], (*packets)[i + 1]);
}

// Our path: packets per second.
double Ours(const std::vector<Bytes>& packets, int sdpKind, int payloadKind, int stream, uint32_t jitterMs,
            uint32_t bandwidth, int* slots)
{
    StreamerOpenParams params{60000, 1000, 64, 0, 1, 1};
    int result = 0;
    StreamerSession* s = StreamerOpen("rtsp://127.0.0.1:9/bench", &params, &result);
    RtpStream& st = s->streams[stream];
    st.codecKind = sdpKind;
    st.streamType = payloadKind;
    st.payloadType = 96;
    st.clockRate = 90000;
    st.bandwidth = bandwidth;  // kbit/s, as the description's b=AS gives it
    st.sizeLength = 13;
    st.indexDeltaLength = 3;
    s->rangeEnd = 100000;
    RtpReceiverCreate(s, stream, 0, 0, jitterMs);
    *slots = st.receiver->jitter->slotCount;
    std::vector<uint8_t> out(8192);
    size_t sink = 0;
    const Clock::time_point start = Clock::now();
    uint32_t arrival = 0;
    for (size_t i = 0; i < packets.size(); ++i) {
        // As the pump reads them: the arrival clock once per batch of datagrams.
        if (i % kBatch == 0)
            arrival = StreamerClockMs();
        const Bytes& p = packets[i];
        RtpIntakeAt(s, stream, p.data(), static_cast<int>(p.size()), arrival);
        for (;;) {
            int32_t n = static_cast<int32_t>(out.size());
            uint32_t ts = 0;
            if (RtpNextPiece(&st, out.data(), &n, &ts) < 0)
                break;
            sink += static_cast<size_t>(n) + out[0];
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    StreamerFree(s);
    if (sink == 0)
        std::printf("nothing came out\n");
    return static_cast<double>(packets.size()) / seconds;
}

// The map-ordered buffer: packets per second.
double Baseline(const std::vector<Bytes>& packets)
{
    std::map<uint32_t, Bytes> buffer;
    uint32_t next = 0;
    size_t sink = 0;
    std::vector<uint8_t> out(8192);
    const Clock::time_point start = Clock::now();
    for (const Bytes& p : packets) {
        const uint32_t seq = static_cast<uint32_t>(p[2] << 8 | p[3]) + (next & ~0xFFFFu);
        buffer.emplace(seq, p);
        for (auto it = buffer.find(next); it != buffer.end() && it->first == next; it = buffer.find(next)) {
            std::memcpy(out.data(), it->second.data() + 12, it->second.size() - 12);
            sink += it->second.size() + out[0];
            buffer.erase(it);
            ++next;
        }
        if (buffer.size() > 8) {
            next = buffer.begin()->first;
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (sink == 0)
        std::printf("nothing came out\n");
    return static_cast<double>(packets.size()) / seconds;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<Bytes> h264 = H264Stream();
    std::vector<Bytes> aac = AacStream();
    std::vector<Bytes> amr = AmrStream();
    Reorder(&h264);
    Reorder(&aac);
    Reorder(&amr);
    struct Row
    {
        const char* name;
        const std::vector<Bytes>* packets;
        int sdpKind;
        int payloadKind;
        int stream;
        uint32_t jitterMs;
        uint32_t bandwidth;
    } rows[] = {
        {"H.264 FU-A", &h264, kSdpH264, 13, kStreamerVideo, 1000, 2000},
        {"AAC-hbr", &aac, kSdpAacGeneric, 10, kStreamerAudio, 4000, 64},
        {"AMR", &amr, kSdpAmr, 1, kStreamerAudio, 4000, 13},
    };
    bool ok = true;
    // A row's name as the argument runs that row alone (for profiling).
    const char* only = argc > 1 ? argv[1] : nullptr;
    for (const Row& row : rows) {
        if (only && std::strcmp(only, row.name) != 0)
            continue;
        std::vector<double> ours, base;
        int slots = 0;
        for (int run = 0; run < kRuns; ++run) {
            ours.push_back(Ours(*row.packets, row.sdpKind, row.payloadKind, row.stream, row.jitterMs,
                                row.bandwidth, &slots));
            base.push_back(Baseline(*row.packets));
        }
        const double o = Median(ours), b = Median(base);
        const bool met = o >= 5000 && o >= 0.5 * b;
        std::printf(
            "%-11s ours %9.0f pkt/s (%d slots)  std::map %9.0f pkt/s  ratio %.2f (target: 5000 pkt/s and "
            "0.5) %s\n",
            row.name, o, slots, b, o / b, met ? "met" : "MISSED");
        ok = ok && met;
    }
    std::printf("%s\n", ok ? "every stream met its target" : "a stream MISSED its target");
    return 0;
}
