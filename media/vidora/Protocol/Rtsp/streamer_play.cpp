#include "media/vidora/Protocol/Rtsp/streamer_play.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Protocol/Rtsp/TmxAsyncSocket.h"
#include "media/vidora/Protocol/Rtsp/streamer_frame.h"
#include "media/vidora/Protocol/Rtsp/streamer_rtcp.h"
#include "media/vidora/Protocol/Rtsp/streamer_rtp.h"
#include "media/vidora/Protocol/Rtsp/streamer_rtsp_client.h"
#include "media/vidora/Protocol/Rtsp/streamer_sdp.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr int kUdpDatagramsPerTick = 12;
constexpr uint32_t kSeekDelayMs = 200;
constexpr int kControlReceiveBuffer = 500000;
constexpr int kMediaReceiveBuffer = 200000;

bool Present(const StreamerSession* s, int stream)
{
    return stream == kStreamerAudio ? s->audioPresent != 0 : s->videoPresent != 0;
}

void ArmDeadline(StreamerSession* s, uint32_t delayMs)
{
    s->timerArmed = 1;
    s->deadline = s->clock + delayMs;
}

// The base of relative control URLs: session control, content base, content location, URL.
const char* BaseUrl(const StreamerSession* s)
{
    if (s->sessionControl)
        return s->sessionControl;
    if (s->contentBase)
        return s->contentBase;
    if (s->contentLocation)
        return s->contentLocation;
    return s->url;
}

char* JoinUrl(const char* base, const char* value)
{
    if (!value || !*value)
        return StrDup(base);
    if (StrStarts(value, "rtsp://"))
        return StrDup(value);
    if (StrFind(base, value))
        return StrDup(base);
    const size_t baseLength = StrLength(base);
    const bool slash = !(baseLength > 0 && base[baseLength - 1] == '/') && value[0] != '/';
    const size_t length = baseLength + (slash ? 1 : 0) + StrLength(value);
    char* url = static_cast<char*>(TmxMalloc(length + 1));
    if (!url)
        return nullptr;
    std::snprintf(url, length + 1, "%s%s%s", base, slash ? "/" : "", value);
    return url;
}

const char* StreamUrl(StreamerSession* s, int stream)
{
    char** slot = stream == kStreamerAudio ? &s->audioUrl : &s->videoUrl;
    if (!*slot)
        *slot = JoinUrl(BaseUrl(s), s->streams[stream].controlUrl);
    return *slot;
}

const char* AggregateUrl(StreamerSession* s)
{
    if (!s->aggregate)
        return nullptr;
    if (!s->aggregateUrl) {
        const char* base = BaseUrl(s);
        size_t length = StrLength(base);
        if (length > 0 && base[length - 1] == '/')
            --length;
        s->aggregateUrl = StrDupN(base, length);
    }
    return s->aggregateUrl;
}

const char* KeepAliveUrl(const StreamerSession* s)
{
    if (!s->contentBase || StrFind(s->url, s->contentBase))
        return s->url;
    return s->contentBase;
}

void Fail(StreamerSession* s, int status)
{
    s->status = status;
    s->state = kStreamerIdle;
}

void CloseStream(StreamerSession* s, int index)
{
    RtpStream& stream = s->streams[index];
    for (TmxAsyncSocket** socket : {&stream.rtp, &stream.rtcp}) {
        if (*socket) {
            (*socket)->Close();
            delete *socket;
            *socket = nullptr;
        }
    }
    if (stream.receiving && s->sink.stop)
        s->sink.stop(s->sink.context, index);
    stream.receiving = 0;
    RtcpFree(stream.rtcpSession);
    stream.rtcpSession = nullptr;
    RtpReceiverFree(stream.receiver);
    stream.receiver = nullptr;
}

void SetRange(StreamerSession* s, uint32_t ms)
{
    std::snprintf(s->range, sizeof(s->range), "npt=%u.%03u-", ms / 1000, ms % 1000);
}

bool IssueSetup(StreamerSession* s, int stream)
{
    const char* url = StreamUrl(s, stream);
    if (!url) {
        Fail(s, -3);
        return false;
    }
    s->setupStream = stream;
    const int rc = RtspSendSetup(s, s->message, s->control, url);
    s->setupStream = -1;
    if (rc != 0) {
        if (rc == -97)
            TMX_LOG_ERROR("create RTP stream in SETUP failed.");
        Fail(s, -2);
        return false;
    }
    ArmDeadline(s, static_cast<uint32_t>(s->sessionTimeoutMs));
    s->state = stream == kStreamerAudio ? kStreamerSetupAudio : kStreamerSetupVideo;
    return true;
}

bool IssueFirstSetup(StreamerSession* s)
{
    if (s->audioPresent)
        return IssueSetup(s, kStreamerAudio);
    if (s->videoPresent)
        return IssueSetup(s, kStreamerVideo);
    Fail(s, -4);
    return false;
}

// PLAY, PAUSE or TEARDOWN: to the aggregate URL, else the audio stream, else the video stream.
// `first` is the state of the aggregate request; audio and video follow it.
bool IssueControl(StreamerSession* s, int first, int only,
                  int (*send)(StreamerSession*, RtspMessage*, TmxAsyncSocket*, const char*))
{
    const char* url = nullptr;
    int state = first;
    if (only < 0 && s->aggregate) {
        url = AggregateUrl(s);
    } else if ((only < 0 || only == kStreamerAudio) && s->audioPresent) {
        url = StreamUrl(s, kStreamerAudio);
        state = first + 1;
    } else if (s->videoPresent) {
        url = StreamUrl(s, kStreamerVideo);
        state = first + 2;
    }
    if (!url) {
        Fail(s, -3);
        return false;
    }
    if (send(s, s->message, s->control, url) != 0) {
        Fail(s, -2);
        return false;
    }
    s->state = state;
    return true;
}

bool IssuePlay(StreamerSession* s, int only = -1)
{
    if (!IssueControl(s, kStreamerPlayAggregate, only, RtspSendPlay))
        return false;
    ArmDeadline(s, static_cast<uint32_t>(s->sessionTimeoutMs));
    return true;
}

bool IssuePause(StreamerSession* s, int only = -1)
{
    return IssueControl(s, kStreamerPauseAggregate, only, RtspSendPause);
}

bool IssueTeardown(StreamerSession* s, int only = -1)
{
    return IssueControl(s, kStreamerTeardownAggregate, only, RtspSendTeardown);
}

void Played(StreamerSession* s)
{
    s->state = kStreamerPlaying;
    if (s->seekPending) {
        s->seekPending = 0;
        s->status = 6;
    }
    s->keepReceivers = 0;
    s->timerArmed = 0;
    s->range[0] = '\0';
}

void Paused(StreamerSession* s)
{
    if (s->seekPending) {
        ArmDeadline(s, kSeekDelayMs);
        s->state = kStreamerSeekDelay;
    } else {
        s->state = kStreamerPaused;
    }
}

void TornDown(StreamerSession* s)
{
    CloseStream(s, kStreamerVideo);
    CloseStream(s, kStreamerAudio);
    s->state = kStreamerIdle;
}

void DescribeAnswered(StreamerSession* s)
{
    if (!s->entity || !s->entity->body)
        return;  // stays until the deadline
    const int rc = StreamerParseSdp(s);
    if (rc == 106 || rc == 105) {
        Fail(s, -11);
        return;
    }
    if (s->audioRefused)
        s->audioPresent = 0;
    if (s->videoRefused)
        s->videoPresent = 0;
    const int kind = s->streams[kStreamerVideo].codecKind;
    if (s->videoPresent && (kind == kSdpH264 || kind == kSdpMp4v) && s->parameterSetsLength <= 0) {
        TMX_LOG_ERROR("PPS/SPS in SDP length invalid, length is 0.");
        Fail(s, -12);
        return;
    }
    s->status = 1;
    if (!s->audioPresent && !s->videoPresent) {
        Fail(s, -4);
        return;
    }
    const int status = s->status;
    IssueFirstSetup(s);
    if (s->state == kStreamerIdle && s->status == -2)
        s->status = status;  // the caller sees the ended state on its next step
}

void SetupAnswered(StreamerSession* s)
{
    if (s->state == kStreamerSetupAudio && s->videoPresent) {
        IssueSetup(s, kStreamerVideo);
        return;
    }
    SetRange(s, static_cast<uint32_t>(s->startMs));
    IssuePlay(s);
}

// The larger byte fill of the two receivers, and whether one has every slot in use.
int BufferEvent(StreamerSession* s)
{
    int fill = 0;
    bool full = false;
    for (int i = 0; i < 2; ++i) {
        if (!s->streams[i].receiving)
            continue;
        if (s->sink.fill) {
            const int f = s->sink.fill(s->sink.context, i);
            fill = f > fill ? f : fill;
        }
        if (s->sink.full && s->sink.full(s->sink.context, i))
            full = true;
    }
    if (s->userPause)
        return s->state == kStreamerPlaying ? 14 : 0;
    if (s->state == kStreamerPaused)
        return fill < 50 && !s->pending && !full ? 16 : 0;
    if (s->state == kStreamerPlaying)
        return fill >= 80 || full ? 14 : 0;
    return 0;
}

int EventOfAnswer(StreamerSession* s)
{
    const RtspMessage* m = s->message;
    if (m->result != 0 || m->headers.kind != 2)
        return 0;
    return StreamerEventOfRequest(StreamerTakeOutstanding(s, m->headers.cseq));
}

int PacketPump(StreamerSession* s, bool skipMedia)
{
    if (s->transport == 2) {
        s->arrivalMs = StreamerClockMs();
        StreamerOfferPending(s);
        if (!skipMedia) {
            for (int i = 0; i < 2; ++i) {
                RtpStream& stream = s->streams[i];
                if (!stream.rtp)
                    continue;
                for (int k = 0; k < kUdpDatagramsPerTick; ++k) {
                    const int n = stream.rtp->ReceiveFrom(s->datagram, StreamerMaxPacket(&stream),
                                                          stream.serverAddress, stream.serverRtpPort);
                    if (n <= 0)
                        break;
                    s->rateBytes += static_cast<uint32_t>(n);
                    if (!s->seekPending && stream.receiving)
                        StreamerIntake(s, i, s->datagram, n);
                }
            }
        }
        // RTCP once a second for every stream that knows its sender's SSRC.
        if (s->ticks % 20 == 0) {
            for (RtpStream& stream : s->streams) {
                if (stream.rtcpSession && stream.ssrc != 0)
                    RtcpPoll(s, &stream, stream.ssrc, StreamerClockMs());
            }
        }
    } else if (RtspPump(s, s->message, s->control) == 0) {
        return EventOfAnswer(s);
    }
    return BufferEvent(s);
}

void RateReport(StreamerSession* s, int bufferEvent)
{
    if (s->rateTicks == 0)
        return;
    const int measured = static_cast<int>(s->rateBytes / (s->rateTicks * 50) * 8);
    const int target = static_cast<int>(s->streams[kStreamerVideo].bandwidth);
    const int gap = measured > target ? measured - target : target - measured;
    if ((bufferEvent == 14 || s->rateTicks > 1200) && target < 4 * gap && measured > 0) {
        std::snprintf(s->text, kStreamerTextBytes, "3GPP-QoE-Metrics: url=%s;rate=%d",
                      s->contentBase ? s->contentBase : s->url, measured);
        RtspSendSetParameter(s, s->message, s->control, s->url, s->text);
        s->rateBytes = 0;
        s->rateTicks = 0;
    }
}

int ResponseStep(StreamerSession* s)
{
    const int pumped = RtspPump(s, s->message, s->control);
    if (s->state >= kStreamerDescribing && s->keepAliveTicks > 0 && s->ticks % s->keepAliveTicks == 0)
        RtspSendOptions(s, s->message, s->control, KeepAliveUrl(s));
    if (s->adaptation && s->state == kStreamerPlaying)
        RateReport(s, s->lastBufferEvent);
    if (pumped != 0)
        return 0;
    RtspMessage* m = s->message;
    const int code = m->result == 0 && m->headers.kind == 2 ? m->headers.status : 0;
    if (code == 0)
        return 0;
    const int method = StreamerTakeOutstanding(s, m->headers.cseq);
    if (code == 200)
        return StreamerEventOfRequest(method);
    const bool firstSetup =
        s->state == kStreamerSetupAudio || (s->state == kStreamerSetupVideo && !s->audioPresent);
    if (firstSetup && s->transport == 1 && method == kRequestSetup) {
        // Refused over the control connection: the same SETUP again with UDP ports.
        s->transport = 2;
        s->timerArmed = 0;
        IssueFirstSetup(s);
        return 0;
    }
    // Status codes the session ends on; any other of 100 or more is unexpected.
    static const int kStatuses[][2] = {{100, 0},   {400, -16}, {401, -17}, {403, -18}, {412, -18},
                                       {404, -19}, {415, -25}, {500, -20}, {501, -21}};
    int status = code >= 100 ? -11 : 0;
    for (const auto& row : kStatuses) {
        if (row[0] == code)
            status = row[1];
    }
    if (status != 0)
        s->status = status;
    return 0;
}

void Connect(StreamerSession* s)
{
    if (s->control)
        return;  // the session has ended
    s->control = new (std::nothrow) TmxAsyncSocket();
    if (!s->control || !s->control->Valid() || !s->control->Create(1, 0)) {
        Fail(s, -12);
        return;
    }
    s->control->SetReceiveBufferSize(kControlReceiveBuffer);
    if (!s->host[0] || !s->control->Connect(s->host, s->port)) {
        Fail(s, -12);
        return;
    }
    ArmDeadline(s, static_cast<uint32_t>(s->sessionTimeoutMs));
    s->state = kStreamerConnecting;
}

void PollConnect(StreamerSession* s)
{
    const int state = s->control->GetState();
    if (state == TmxAsyncSocket::kConnectFailed) {
        Fail(s, -2);
        return;
    }
    if (state != TmxAsyncSocket::kConnected)
        return;
    if (RtspSendDescribe(s, s->message, s->control, s->url) != 0) {
        Fail(s, -2);
        return;
    }
    ArmDeadline(s, static_cast<uint32_t>(s->sessionTimeoutMs));
    s->state = kStreamerDescribing;
}

// The URL with leading and trailing blanks dropped and inner blanks as %20.
char* CleanUrl(const char* url)
{
    while (*url == ' ' || *url == '\t')
        ++url;
    size_t length = std::strlen(url);
    while (length > 0 && (url[length - 1] == ' ' || url[length - 1] == '\t'))
        --length;
    size_t blanks = 0;
    for (size_t i = 0; i < length; ++i)
        blanks += url[i] == ' ';
    char* clean = static_cast<char*>(TmxMalloc(length + 2 * blanks + 1));
    if (!clean)
        return nullptr;
    char* p = clean;
    for (size_t i = 0; i < length; ++i) {
        if (url[i] == ' ') {
            std::memcpy(p, "%20", 3);
            p += 3;
        } else {
            *p++ = url[i];
        }
    }
    *p = '\0';
    return clean;
}

void ParseHostPort(StreamerSession* s)
{
    const char* p = s->url;
    const char* slashes = StrFind(p, "//");
    if (slashes)
        p = slashes + 2;
    const char* hostEnd = p;
    while (*hostEnd && *hostEnd != ':' && *hostEnd != '/')
        ++hostEnd;
    const char* slash = StrFindChar(p, '/');
    s->host[0] = '\0';
    s->port = 554;
    if (!slash)
        return;  // no path: no host, and connecting fails
    if (*hostEnd == ':' && hostEnd < slash) {
        const char* digits = hostEnd + 1;
        int n = 0;
        uint32_t port = 0;
        while (digits + n < slash && digits[n] >= '0' && digits[n] <= '9' && n < 6) {
            port = port * 10 + static_cast<uint32_t>(digits[n] - '0');
            ++n;
        }
        if (n == 0 || n > 5 || digits + n != slash || port == 0 || port > 65535)
            return;
        s->port = static_cast<uint16_t>(port);
    }
    const size_t length = static_cast<size_t>(hostEnd - p);
    if (length == 0 || length >= sizeof(s->host))
        return;
    std::memcpy(s->host, p, length);
    s->host[length] = '\0';
}

StreamerSession* CreatePlayer()
{
    auto* s = static_cast<StreamerSession*>(TmxMallocZero(sizeof(StreamerSession)));
    if (!s)
        return nullptr;
    s->message = static_cast<RtspMessage*>(TmxMallocZero(sizeof(RtspMessage)));
    s->accept = StrDup("application/sdp");
    if (!s->message || !s->accept) {
        StreamerFree(s);
        return nullptr;
    }
    s->message->userAgent = kRtspUserAgent;
    s->message->accept = s->accept;
    s->message->protocolState = s->message->pendingState = 1;
    s->parameterSetsDelivered = 1;
    s->sessionTimeoutMs = 60000;
    s->keepAliveTicks = 700;
    s->audioOffset = s->videoOffset = -1;
    s->setupStream = -1;
    for (RtpStream& stream : s->streams) {
        stream.channel = -1;
        stream.bandwidth = 64;
    }
    return s;
}

}  // namespace

bool ChooseClientPorts(StreamerSession* session, RtpStream* stream)
{
    if (!session || !stream)
        return false;
    uint32_t candidate = static_cast<uint32_t>(StreamerClockMs() * 30000u) / 32767u + 2025u;
    candidate %= 65536u;
    for (int attempt = 0; attempt < 60; ++attempt, candidate += 2) {
        uint32_t port = candidate % 65536u;
        if (port & 1)
            port = (port + 1) % 65536u;
        if (port <= 1024)
            port += 1026;
        if (port >= 65535)
            continue;
        auto* rtp = new (std::nothrow) TmxAsyncSocket();
        auto* rtcp = new (std::nothrow) TmxAsyncSocket();
        const bool ok = rtp && rtcp && rtp->Valid() && rtcp->Valid() &&
                        rtp->Create(2, static_cast<uint16_t>(port)) &&
                        rtcp->Create(2, static_cast<uint16_t>(port + 1));
        if (!ok) {
            delete rtp;
            delete rtcp;
            continue;
        }
        rtp->SetReceiveBufferSize(kMediaReceiveBuffer);
        rtcp->SetReceiveBufferSize(kMediaReceiveBuffer);
        delete stream->rtp;
        delete stream->rtcp;
        stream->rtp = rtp;
        stream->rtcp = rtcp;
        stream->clientRtpPort = static_cast<uint16_t>(port);
        stream->clientRtcpPort = static_cast<uint16_t>(port + 1);
        return true;
    }
    return false;
}

int StreamerSetupTransport(StreamerSession* session, const char* url, RtspHeaders* headers)
{
    int index = session->setupStream;
    if (index < 0) {
        for (int candidate : {int(kStreamerAudio), int(kStreamerVideo)}) {
            const RtpStream& s = session->streams[candidate];
            if (Present(session, candidate) && (!s.controlUrl || StrFind(url, s.controlUrl))) {
                index = candidate;
                break;
            }
        }
    }
    if (index < 0)
        return -97;
    RtpStream& stream = session->streams[index];
    if (session->transport == 1) {
        headers->transportFlags |= kTransportTcp;
        return 0;
    }
    if (!ChooseClientPorts(session, &stream))
        return -97;
    headers->clientPort[0] = stream.clientRtpPort;
    headers->clientPort[1] = stream.clientRtcpPort;
    session->control->GetPeer(&stream.serverAddress, nullptr);
    return 0;
}

bool StreamerSetupAnswered(StreamerSession* session, const RtspHeaders* headers)
{
    int index = session->state == kStreamerSetupAudio ? kStreamerAudio : kStreamerVideo;
    RtpStream& stream = session->streams[index];
    stream.serverRtpPort = headers->serverPort[0];
    stream.serverRtcpPort = headers->serverPort[1];
    stream.ssrc = headers->ssrc;
    if (session->transport == 1) {
        stream.channel = headers->interleaved >= 0 ? headers->interleaved : (index == kStreamerAudio ? 0 : 2);
    } else if (!stream.rtp) {
        return false;
    }
    return true;
}

bool StreamerPlayAnswered(StreamerSession* session, RtspHeaders* headers)
{
    if (headers->rtpInfoCount == 0)
        return false;
    for (int index : {int(kStreamerAudio), int(kStreamerVideo)}) {
        if (!Present(session, index))
            continue;
        RtpStream& stream = session->streams[index];
        for (int e = 0; e < headers->rtpInfoCount; ++e) {
            RtpInfoEntry& entry = headers->rtpInfo[e];
            if (entry.used || (stream.controlUrl && !StrFind(entry.url, stream.controlUrl)))
                continue;
            entry.used = 1;
            stream.rtpInfoSequence = entry.sequence;
            stream.rtpInfoTimestamp = entry.rtpTime;
            if (!session->keepReceivers) {
                const uint32_t jitter =
                    static_cast<uint32_t>(session->jitterMs) * (index == kStreamerAudio ? 4u : 1u);
                if (session->sink.start)
                    session->sink.start(session->sink.context, index, entry.sequence, entry.rtpTime, jitter);
            }
            stream.receiving = 1;
            break;
        }
    }
    return true;
}

StreamerSession* StreamerOpen(const char* url, const StreamerOpenParams* params, int* result)
{
    if (!url || !params) {
        TMX_LOG_ERROR("parameter error!");
        if (result)
            *result = -5;
        return nullptr;
    }
    if (std::strlen(url) > kStreamerMaxUrl) {
        TMX_LOG_ERROR("RTSP URL over 1024 length.");
        return nullptr;
    }
    StreamerSession* s = CreatePlayer();
    if (s)
        s->url = CleanUrl(url);
    if (!s || !s->url) {
        StreamerFree(s);
        TMX_LOG_ERROR("CreatePlayer is failed.");
        if (result)
            *result = -1;
        return nullptr;
    }
    ParseHostPort(s);
    s->sink = StreamerReceiverSink(s);
    s->transport = 1;
    s->state = kStreamerIdle;
    if (params->sessionTimeoutMs > 0)
        s->sessionTimeoutMs = params->sessionTimeoutMs;
    s->jitterMs = params->jitterMs;
    s->bitrate = params->bitrate;
    s->startMs = params->startMs;
    s->audioRefused = params->audioWanted == 0;
    s->videoRefused = params->videoWanted == 0;
    if (result)
        *result = 0;
    return s;
}

void StreamerSetSink(StreamerSession* session, const StreamerRtpSink* sink)
{
    if (session)
        session->sink = sink ? *sink : StreamerRtpSink{};
}

void StreamerDispatch(StreamerSession* s, int event)
{
    if (!s || event == 0)
        return;
    const int state = s->state;
    if (event == 13 && state != kStreamerSeekDelay) {
        if (state != kStreamerPaused && state != kStreamerPlaying && state != kStreamerIdle)
            Fail(s, -13);
        return;
    }
    switch (state) {
        case kStreamerDescribing:
            if (event == 4)
                DescribeAnswered(s);
            break;
        case kStreamerSetupAudio:
        case kStreamerSetupVideo:
            if (event == 5)
                SetupAnswered(s);
            break;
        case kStreamerPlayAudio:
            if (event == 6) {
                if (s->videoPresent)
                    IssuePlay(s, kStreamerVideo);
                else
                    Played(s);
            }
            break;
        case kStreamerPlayAggregate:
        case kStreamerPlayVideo:
            if (event == 6)
                Played(s);
            break;
        case kStreamerPauseAudio:
            if (event == 7) {
                if (s->videoPresent)
                    IssuePause(s, kStreamerVideo);
                else
                    Paused(s);
            }
            break;
        case kStreamerPauseAggregate:
        case kStreamerPauseVideo:
            if (event == 7)
                Paused(s);
            break;
        case kStreamerPaused:
            if (event == 15) {
                ArmDeadline(s, kSeekDelayMs);
                s->state = kStreamerSeekDelay;
            } else if (event == 16) {
                IssuePlay(s);
            } else if (event == 17) {
                IssueTeardown(s);
            }
            break;
        case kStreamerSeekDelay:
            if (event == 13) {
                SetRange(s, static_cast<uint32_t>(s->startMs));
                for (int i = 0; i < 2; ++i) {
                    if (s->streams[i].receiving && s->sink.reset)
                        s->sink.reset(s->sink.context, i);
                    for (TmxAsyncSocket* socket : {s->streams[i].rtp, s->streams[i].rtcp}) {
                        if (socket)
                            socket->Flush();
                    }
                }
                IssuePlay(s);
            } else if (event == 17) {
                IssueTeardown(s);
            }
            break;
        case kStreamerTeardownAggregate:
        case kStreamerTeardownVideo:
            if (event == 9)
                TornDown(s);
            break;
        case kStreamerTeardownAudio:
            if (event == 9) {
                if (s->videoPresent) {
                    if (IssueTeardown(s, kStreamerVideo))
                        break;
                    CloseStream(s, kStreamerVideo);
                    CloseStream(s, kStreamerAudio);
                } else {
                    TornDown(s);
                }
            }
            break;
        case kStreamerPlaying:
            if (event == 14) {
                s->keepReceivers = 1;
                IssuePause(s);
            } else if (event == 15) {
                s->seekPending = 1;
                IssuePause(s);
            } else if (event == 17) {
                IssueTeardown(s);
            }
            break;
        default:
            break;
    }
}

int StreamerTick(StreamerSession* s, uint32_t elapsedMs)
{
    if (!s)
        return kStreamerIdle;
    s->clock += elapsedMs;
    ++s->ticks;
    ++s->rateTicks;
    s->status = 0;
    if (s->timerArmed && static_cast<int32_t>(s->clock - s->deadline) >= 0) {
        s->timerArmed = 0;
        StreamerDispatch(s, 13);
    }
    int event = 0;
    switch (s->state) {
        case kStreamerIdle:
            Connect(s);
            break;
        case kStreamerConnecting:
            PollConnect(s);
            break;
        case kStreamerPauseAggregate:
        case kStreamerPauseAudio:
        case kStreamerPauseVideo:
            event = PacketPump(s, s->seekPending != 0);
            break;
        case kStreamerPaused:
        case kStreamerPlaying:
            event = PacketPump(s, false);
            break;
        case kStreamerSeekDelay:
            event = PacketPump(s, true);
            break;
        default:
            break;
    }
    if (s->state == kStreamerPlaying || s->state == kStreamerPaused)
        s->lastBufferEvent = event;
    StreamerDispatch(s, event);
    if (s->state != kStreamerConnecting && s->control)
        StreamerDispatch(s, ResponseStep(s));
    return s->state;
}

int StreamerSeek(StreamerSession* s, uint32_t positionMs)
{
    if (!s || (s->rangeEnd != 0 && s->rangeEnd < positionMs) ||
        (s->state != kStreamerPaused && s->state != kStreamerPlaying))
        return -14;
    for (int i = 0; i < 2; ++i) {
        if (s->streams[i].receiving && s->sink.reset)
            s->sink.reset(s->sink.context, i);
    }
    s->startMs = static_cast<int32_t>(positionMs);
    s->seekPending = 1;
    StreamerDispatch(s, 15);
    return 0;
}

int StreamerClose(StreamerSession* s, uint32_t waitMs)
{
    if (!s)
        return 1;
    if (s->state == kStreamerPaused || s->state == kStreamerPlaying || s->state == kStreamerSeekDelay) {
        StreamerDispatch(s, 17);
    } else if (s->state != kStreamerIdle && s->state != kStreamerConnecting && s->message->sessionId[0] &&
               (s->state < kStreamerTeardownAggregate || s->state > kStreamerTeardownVideo)) {
        IssueTeardown(s);
    }
    for (uint32_t stepped = 0; stepped < waitMs && s->state != kStreamerIdle; stepped += 50)
        StreamerTick(s, 50);
    StreamerFree(s);
    return 1;
}

void StreamerFree(StreamerSession* s)
{
    if (!s)
        return;
    CloseStream(s, kStreamerVideo);
    CloseStream(s, kStreamerAudio);
    if (s->control) {
        s->control->Close();
        delete s->control;
        s->control = nullptr;
    }
    while (s->pending) {
        StreamerPendingPacket* node = s->pending;
        s->pending = node->next;
        StreamerRelease(node->data);
        StreamerRelease(node);
    }
    for (RtpStream& stream : s->streams) {
        StreamerReleaseField(&stream.controlUrl);
        StreamerFrameFree(stream.assembly);
        stream.assembly = nullptr;
    }
    for (char** text : {&s->sessionControl, &s->url, &s->contentBase, &s->contentLocation, &s->redirectUrl,
                        &s->accept, &s->audioUrl, &s->videoUrl, &s->aggregateUrl})
        StreamerReleaseField(text);
    StreamerReleaseField(&s->parameterSets);
    StreamerReleaseField(&s->audioConfig);
    StreamerReleaseField(&s->message);
    StreamerRelease(s);
}
