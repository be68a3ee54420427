#include "media/vidora/Protocol/Rtsp/streamer_rtcp.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Protocol/Rtsp/TmxAsyncSocket.h"
#include "media/vidora/Protocol/Rtsp/streamer_rtp.h"

#include <cstring>

const char kRtcpCname[] = "TESMO ENGINE";

namespace {

constexpr int kSrBytes = 28;
constexpr int kReportSpacingSeconds = 2;

void Put32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

uint32_t Get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

RtcpClock ClockOf(uint32_t ms)
{
    return {ms / 1000, ms % 1000};
}

void Schedule(RtcpSession* r)
{
    r->nextReport = r->now;
    r->nextReport.seconds += kReportSpacingSeconds;
}

bool Due(const RtcpSession* r)
{
    return static_cast<int32_t>(r->now.seconds - r->nextReport.seconds) >= 0;
}

void SendReport(StreamerSession* session, RtpStream* stream, RtcpSession* r, uint32_t nowMs)
{
    const int n = RtcpBuildReceiverReport(r, nowMs);
    if (n > 0 && stream->rtcp) {
        stream->rtcp->SendTo(r->send, n, stream->serverAddress, stream->serverRtcpPort);
        ++r->reportsSent;
    }
    (void)session;
    Schedule(r);
}

}  // namespace

RtcpSession* RtcpCreate(RtpReceiver* receiver, const char* cname, int cnameLength)
{
    auto* r = static_cast<RtcpSession*>(TmxMallocZero(sizeof(RtcpSession)));
    if (!r)
        return nullptr;
    r->send = static_cast<uint8_t*>(TmxMallocZero(kRtcpBufferBytes));
    r->receive = static_cast<uint8_t*>(TmxMallocZero(kRtcpBufferBytes));
    if (!r->send || !r->receive) {
        RtcpFree(r);
        return nullptr;
    }
    r->receiver = receiver;
    if (!cname)
        cnameLength = 0;
    if (cnameLength > 255)
        cnameLength = 255;
    if (cnameLength > 0)
        std::memcpy(r->cname, cname, static_cast<size_t>(cnameLength));
    r->cnameLength = cnameLength;
    r->firstPoll = 1;
    return r;
}

void RtcpFree(RtcpSession* r)
{
    if (!r)
        return;
    TmxFreeSafe(&r->send);
    TmxFreeSafe(&r->receive);
    TmxFree(&r);
}

int RtcpParseSenderReport(RtcpSession* r, const uint8_t* data, int length, uint32_t nowMs)
{
    if (!r || !data)
        return -20;
    r->srReceived = 1;
    r->lastSrArrival = ClockOf(nowMs);
    if (length < kSrBytes || (data[0] >> 6) != 2 || data[1] != 200)
        return -20;
    r->lastSrNtpHigh = Get32(data + 8);
    r->lastSrNtpLow = Get32(data + 12);
    r->lastSrRtpTime = Get32(data + 16);
    r->lastSrPackets = Get32(data + 20);
    r->lastSrOctets = Get32(data + 24);
    r->lsr = (r->lastSrNtpHigh << 16) | (r->lastSrNtpLow >> 16);
    // The SDES follows the sender report, whose own length word says where it ends (28 bytes
    // without report blocks).
    int srEnd = (static_cast<int>(data[2] << 8 | data[3]) + 1) * 4;
    if (srEnd < kSrBytes)
        srEnd = kSrBytes;
    if (length <= srEnd)
        return 0;
    const uint8_t* sdes = data + srEnd;
    const int rest = length - srEnd;
    if (rest < 10 || sdes[1] != 202 || sdes[8] != 1)
        return -20;
    int n = sdes[9];
    if (n > rest - 10)
        return -20;
    if (n > 255)
        n = 255;
    std::memcpy(r->peerCname, sdes + 10, static_cast<size_t>(n));
    r->peerCname[n] = '\0';
    r->peerCnameLength = n;
    return 0;
}

int RtcpBuildReceiverReport(RtcpSession* r, uint32_t nowMs)
{
    if (!r || !r->receiver)
        return 0;
    if (r->sourceSsrc == 0) {
        TMX_LOG_ERROR("Creating RR packet, but SSRC is NULL.");
        return 0;
    }
    RtpReceiver* rx = r->receiver;
    uint8_t* p = r->send;
    std::memset(p, 0, kRtcpBufferBytes);
    const uint32_t expected =
        static_cast<uint32_t>(rx->wrapCount) * 65536u + rx->highestSequence - rx->baseSequence + 1u;
    int64_t lost = static_cast<int64_t>(expected) - rx->receivedCount;
    uint32_t fraction = 0;
    if (lost != 0) {
        const uint32_t expectedInterval = expected - rx->previousExpected;
        const uint32_t receivedInterval = rx->receivedCount - rx->previousReceived;
        rx->previousExpected = expected;
        rx->previousReceived = rx->receivedCount;
        const int64_t lostInterval = static_cast<int64_t>(expectedInterval) - receivedInterval;
        if (expectedInterval != 0 && lostInterval > 0)
            fraction = static_cast<uint32_t>((lostInterval << 8) / expectedInterval);
        if (fraction > 255)
            fraction = 255;
    }
    if (lost > 0x7FFFFF)
        lost = 0x7FFFFF;
    if (lost < -0x800000)
        lost = -0x800000;
    rx->cumulativeLost = static_cast<uint32_t>(lost);
    p[0] = 0x81;
    p[1] = 201;
    p[2] = 0;
    p[3] = 7;
    Put32(p + 4, rx->ownSsrc);
    Put32(p + 8, r->sourceSsrc);
    p[12] = static_cast<uint8_t>(fraction);
    const uint32_t lost24 = static_cast<uint32_t>(lost) & 0xFFFFFF;
    p[13] = static_cast<uint8_t>(lost24 >> 16);
    p[14] = static_cast<uint8_t>(lost24 >> 8);
    p[15] = static_cast<uint8_t>(lost24);
    Put32(p + 16, static_cast<uint32_t>(rx->wrapCount) * 65536u + rx->highestSequence);
    Put32(p + 20, rx->jitter ? rx->jitter->jitter / 16 : 0);
    if (r->srReceived) {
        Put32(p + 24, r->lsr);
        const uint32_t arrival = r->lastSrArrival.seconds * 1000u + r->lastSrArrival.ms;
        Put32(p + 28, static_cast<uint32_t>(static_cast<uint64_t>(nowMs - arrival) * 65536u / 1000u));
    }
    const int n = r->cnameLength;
    const int padding = 4 - ((2 + n) % 4);
    const int words = (n + padding + 10 + 3) / 4 - 1;
    uint8_t* s = p + 32;
    s[0] = 0x81;
    s[1] = 202;
    s[2] = static_cast<uint8_t>(words >> 8);
    s[3] = static_cast<uint8_t>(words);
    Put32(s + 4, rx->ownSsrc);
    s[8] = 1;
    s[9] = static_cast<uint8_t>(n);
    std::memcpy(s + 10, r->cname, static_cast<size_t>(n));
    return 32 + (words + 1) * 4;
}

int RtcpPoll(StreamerSession* session, RtpStream* stream, uint32_t sourceSsrc, uint32_t nowMs)
{
    RtcpSession* r = stream ? stream->rtcpSession : nullptr;
    if (!session || !r)
        return 0;
    r->now = ClockOf(nowMs);
    if (r->firstPoll) {
        r->sourceSsrc = sourceSsrc;
        Schedule(r);
        r->firstPoll = 0;
    }
    const int n = stream->rtcp ? stream->rtcp->ReceiveFrom(r->receive, kRtcpBufferBytes,
                                                           stream->serverAddress, stream->serverRtcpPort)
                               : -1;
    if (n > 0) {
        if (RtcpParseSenderReport(r, r->receive, n, nowMs) != 0)
            return -20;
        if (Due(r)) {
            SendReport(session, stream, r, nowMs);
            r->answered = 1;
        }
        return 0;
    }
    if (!r->answered && Due(r))
        SendReport(session, stream, r, nowMs);
    return 0;
}
