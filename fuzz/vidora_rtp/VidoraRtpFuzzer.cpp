// Fuzz target of the RTSP client's RTP layer. The first byte chooses the payload format (and the
// stream, audio or video) and a few stream parameters; the rest is a series of records, each a
// kind byte and a 16-bit length: RTP packets go to the stream's intake, RTCP datagrams to the
// sender-report reader (followed by a receiver report), and "read" records take frames out through
// StreamerReadFrame (growing the buffers on -23 as the RTSP source does) into the RTP
// depacketiser. Any input must give dropped packets or frames: never a crash, a read past a packet
// or unbounded growth.
#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Demuxer/Rtp/TmxRtpDemuxer.h"
#include "media/vidora/Interface/TmxNotify.h"
#include "media/vidora/Protocol/Rtsp/streamer_frame.h"
#include "media/vidora/Protocol/Rtsp/streamer_play.h"
#include "media/vidora/Protocol/Rtsp/streamer_rtcp.h"
#include "media/vidora/Protocol/Rtsp/streamer_rtp.h"
#include "media/vidora/Protocol/Rtsp/streamer_sdp.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Format
{
    int sdpKind;
    int payloadKind;
    int stream;
    uint32_t clockRate;
};

const Format kFormats[] = {
    {kSdpH264, 13, kStreamerVideo, 90000},      {kSdpAmr, 1, kStreamerAudio, 8000},
    {kSdpRnAmr, 22, kStreamerAudio, 8000},      {kSdpMp4v, 2, kStreamerVideo, 90000},
    {kSdpH263v1998, 4, kStreamerVideo, 90000},  {kSdpRnH263, 21, kStreamerVideo, 90000},
    {kSdpAacGeneric, 10, kStreamerAudio, 8000}, {kSdpLatm, 11, kStreamerAudio, 8000},
    {kSdpQcelp, 12, kStreamerAudio, 8000},      {kSdpMpaRobust, 14, kStreamerAudio, 90000},
};

// Takes every packet.
class Sink : public TmxNotify
{
public:
    bool OnDemuxPacket(TmxPacket*) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        TmxSetLogSink([](void*, const char*) {}, nullptr);
        return true;
    }();
    (void)quiet;
    if (size < 2)
        return 0;
    const Format& f = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
    const bool interleaved = (data[0] & 0x80) != 0;
    StreamerOpenParams params{60000, 1000, 64, 0, 1, 1};
    int result = 0;
    StreamerSession* s = StreamerOpen("rtsp://127.0.0.1:9/fuzz", &params, &result);
    if (!s)
        return 0;
    RtpStream& st = s->streams[f.stream];
    st.codecKind = f.sdpKind;
    st.streamType = f.payloadKind;
    st.payloadType = 96;
    st.clockRate = f.clockRate;
    st.bandwidth = 64;
    st.sizeLength = 13;
    st.indexDeltaLength = 3;
    st.constantDuration = interleaved ? 1024 : 0;
    st.maxDisplacement = interleaved ? 4096 : 0;
    st.rtpInfoSequence = data[1];
    st.receiving = 1;
    (f.stream == kStreamerAudio ? s->audioPresent : s->videoPresent) = 1;
    s->rangeEnd = s->duration = (data[0] & 0x40) ? 0 : 10000;
    static const uint8_t sets[] = {0, 0, 1, 0x67, 0x42, 0, 0x1E, 0, 0, 1, 0x68, 0xCE};
    if (f.sdpKind == kSdpH264) {
        s->parameterSets = static_cast<uint8_t*>(TmxMallocPadded(sizeof sets));
        if (s->parameterSets) {
            for (size_t i = 0; i < sizeof sets; ++i)
                s->parameterSets[i] = sets[i];
            s->parameterSetsLength = sizeof sets;
            s->parameterSetsDelivered = 0;
        }
    }
    if (!RtpReceiverCreate(s, f.stream, data[1], 0, 200)) {
        StreamerFree(s);
        return 0;
    }
    if (st.rtcpSession)
        st.rtcpSession->sourceSsrc = 0x1234;
    Sink sink;
    TmxRtpDemuxer demuxer(nullptr, &sink);
    StreamerFrame* out = StreamerFrameCreate(f.stream == kStreamerAudio ? 512 : 4096);
    size_t at = 2;
    uint32_t now = 0;
    while (out && at + 3 <= size) {
        const uint8_t kind = data[at];
        const size_t length = static_cast<size_t>(data[at + 1] << 8 | data[at + 2]);
        at += 3;
        const size_t n = length < size - at ? length : size - at;
        const uint8_t* record = data + at;
        at += n;
        now += 20;
        switch (kind % 4) {
            case 0:
            case 1:
                RtpIntake(s, f.stream, record, static_cast<int>(n));
                break;
            case 2:
                if (st.rtcpSession) {
                    RtcpParseSenderReport(st.rtcpSession, record, static_cast<int>(n), now);
                    RtcpBuildReceiverReport(st.rtcpSession, now);
                }
                break;
            default:
                for (int k = 0; k < 8; ++k) {
                    int32_t got = 0;
                    const int rc = StreamerReadFrame(s, f.stream, out, &got);
                    if (rc == -23) {
                        StreamerGrowFrames(s, f.stream, out);
                        continue;
                    }
                    if (rc != 0)
                        break;
                    demuxer.Input(reinterpret_cast<const uint8_t*>(out),
                                  static_cast<int32_t>(sizeof(StreamerFrame)) + got, out->timestamp,
                                  s->duration);
                    out->length = 0;
                }
                break;
        }
    }
    StreamerFrameFree(out);
    StreamerFree(s);
    return 0;
}
