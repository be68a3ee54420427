#include "components/callparts/MediaService.h"

#include "components/callparts/CallPartBase.h"
#include "platform/audiodev/WavFile.h"
#include "platform/voxcore/EngineControl.h"
#include "platform/voxcore/voxcore.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace callparts {
namespace {

constexpr uint64_t kQualityIntervalMs = 5000;
constexpr size_t kMaxDatagram = 1500;

uint64_t NowMs()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

int BoundSocket(const std::string& address, int port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, address.empty() ? "0.0.0.0" : address.c_str(), &a.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

const char* EngineCodec(int payloadType)
{
    return payloadType == 8 ? "G.711 ALaw" : "G.711 uLaw";
}

// Level 5 (best) to 1 from the share of packets lost and the jitter; 0 when nothing came.
int QualityLevel(double lossPercent, double jitterMs, bool heard)
{
    if (!heard)
        return 0;
    if (lossPercent >= 20 || jitterMs >= 200)
        return 1;
    if (lossPercent >= 10 || jitterMs >= 120)
        return 2;
    if (lossPercent >= 5 || jitterMs >= 80)
        return 3;
    if (lossPercent >= 2 || jitterMs >= 40)
        return 4;
    return 5;
}

}  // namespace

struct MediaService::Session
{
    int id = 0;
    int rtpFd = -1;
    int rtcpFd = -1;
    int port = 0;
    int channel = -1;  // engine channel while it runs
    bool negotiated = false;
    Negotiated agreed;
    sockaddr_in peerRtp{};
    sockaddr_in peerRtcp{};
    std::atomic<uint64_t> dropped{0};
    uint64_t lastReceived = 0;  // RTP count at the last quality check
    std::string sdp;            // our offer or answer

    ~Session()
    {
        if (rtpFd >= 0)
            ::close(rtpFd);
        if (rtcpFd >= 0)
            ::close(rtcpFd);
    }
};

MediaService::MediaService() = default;

MediaService::~MediaService()
{
    Stop();
}

std::vector<int> MediaService::SupportedPayloadTypes()
{
    return {0, 8, kTelephoneEventPt};
}

bool MediaService::Start(bool withThread)
{
    if (m_running)
        return true;
    if (TS_Init() != TS_OK)
        return false;
    m_exit = false;
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_running = true;
    if (withThread)
        m_thread = std::thread([this] { ThreadMain(); });
    return true;
}

void MediaService::Stop()
{
    if (!m_running)
        return;
    m_exit = true;
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        (void)!::write(m_wakeFd, &one, sizeof one);
    }
    if (m_thread.joinable())
        m_thread.join();
    CloseAll();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& entry : m_files)
            TSPlaySound_Stop(entry.first);
        m_files.clear();
    }
    TS_Exit(1);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    m_wakeFd = -1;
    m_running = false;
}

void MediaService::SetQualityListener(QualityListener listener)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_quality = std::move(listener);
}

void MediaService::Configure(const std::string& localAddress, const std::vector<int>& audioCodecs,
                             bool use2833)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_localAddress = localAddress;
    std::vector<int> kept;
    for (int pt : audioCodecs)
        if (*CodecName(pt) && std::find(kept.begin(), kept.end(), pt) == kept.end())
            kept.push_back(pt);
    if (!kept.empty())
        m_audioCodecs = kept;
    m_use2833 = use2833;
}

void MediaService::SetTransport(int firstPort, int preferredPt)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (firstPort > 0 && firstPort < 65534)
        m_firstPort = firstPort & ~1;
    if (*CodecName(preferredPt)) {
        m_preferredPt = preferredPt;
        auto it = std::find(m_audioCodecs.begin(), m_audioCodecs.end(), preferredPt);
        if (it != m_audioCodecs.end())
            std::rotate(m_audioCodecs.begin(), it, it + 1);
    }
}

std::string MediaService::SdpAddress() const
{
    if (!m_localAddress.empty() && m_localAddress != "0.0.0.0")
        return m_localAddress;
    const std::string system = SystemSetting("local-ip");
    return system.empty() ? "127.0.0.1" : system;
}

std::shared_ptr<MediaService::Session> MediaService::Find(int id) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_sessions.find(id);
    return it == m_sessions.end() ? nullptr : it->second;
}

// Under m_lock: a session on the first even port from m_firstPort whose RTP and RTCP ports are
// both free.
std::shared_ptr<MediaService::Session> MediaService::NewSession(std::string* reason)
{
    if (!m_running) {
        if (reason)
            *reason = "media engine not started";
        return nullptr;
    }
    auto session = std::make_shared<Session>();
    for (int i = 0, port = m_firstPort; i < kPortAttempts && port < 65534; ++i, port += 2) {
        const int rtp = BoundSocket(m_localAddress, port);
        if (rtp < 0)
            continue;
        const int rtcp = BoundSocket(m_localAddress, port + 1);
        if (rtcp < 0) {
            ::close(rtp);
            continue;
        }
        session->rtpFd = rtp;
        session->rtcpFd = rtcp;
        session->port = port;
        break;
    }
    if (session->rtpFd < 0) {
        if (reason)
            *reason = "no free media port";
        return nullptr;
    }
    session->id = m_nextSession++;
    m_sessions[session->id] = session;
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        (void)!::write(m_wakeFd, &one, sizeof one);
    }
    return session;
}

int MediaService::Offer(std::string& sdp, std::string* reason)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto session = NewSession(reason);
    if (!session)
        return -1;
    session->sdp = BuildSdp(SdpAddress(), session->port, static_cast<uint64_t>(session->id) + 1000, 1,
                            m_audioCodecs, m_use2833);
    sdp = session->sdp;
    return session->id;
}

int MediaService::AnswerOffer(const std::string& peerSdp, std::string& sdp, std::string* reason)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const Negotiated agreed = Negotiate(peerSdp, m_audioCodecs, m_use2833);
    if (!agreed.ok) {
        if (reason)
            *reason = agreed.reason;
        return -1;
    }
    auto session = NewSession(reason);
    if (!session)
        return -1;
    session->agreed = agreed;
    session->negotiated = true;
    session->sdp = BuildSdp(SdpAddress(), session->port, static_cast<uint64_t>(session->id) + 1000, 1,
                            {agreed.payloadType}, agreed.telephoneEvent);
    sdp = session->sdp;
    return session->id;
}

bool MediaService::TakeAnswer(int id, const std::string& peerSdp, std::string* reason)
{
    auto session = Find(id);
    if (!session) {
        if (reason)
            *reason = "no such media session";
        return false;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    if (session->channel >= 0) {
        if (reason)
            *reason = "media already running";
        return false;
    }
    const Negotiated agreed = Negotiate(peerSdp, m_audioCodecs, m_use2833);
    if (!agreed.ok) {
        if (reason)
            *reason = agreed.reason;
        return false;
    }
    session->agreed = agreed;
    session->negotiated = true;
    return StartChannel(*session, reason);
}

bool MediaService::StartMedia(int id)
{
    auto session = Find(id);
    if (!session)
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    if (session->channel >= 0)
        return true;
    return session->negotiated && StartChannel(*session, nullptr);
}

// Under m_lock.
bool MediaService::StartChannel(Session& session, std::string* reason)
{
    auto fail = [&](const char* why) {
        if (reason)
            *reason = why;
        return false;
    };
    session.peerRtp = sockaddr_in{};
    session.peerRtp.sin_family = AF_INET;
    if (::inet_pton(AF_INET, session.agreed.address.c_str(), &session.peerRtp.sin_addr) != 1)
        return fail("bad address");
    session.peerRtp.sin_port = htons(static_cast<uint16_t>(session.agreed.port));
    session.peerRtcp = session.peerRtp;
    session.peerRtcp.sin_port = htons(static_cast<uint16_t>(session.agreed.port + 1));
    int32_t channel = -1;
    if (TSVoice_CreateChannel(&channel) != TS_OK)
        return fail("no engine channel");
    TS_CodecFormat format{};
    format.mask = TS_FMT_NAME | TS_FMT_PAYLOAD_TYPE;
    format.name = EngineCodec(session.agreed.payloadType);
    format.payload_type = session.agreed.payloadType;
    TS_DTMFParams dtmf{};
    dtmf.inband = session.agreed.telephoneEvent ? 0 : 1;
    dtmf.volume = 10;
    TS_VoiceStartParams start{};
    start.transport = TS_TRANSPORT_EXTERNAL;
    start.send_hook = &MediaService::SendHook;
    start.user = &session;
    if (TSVoice_SetEncoderParams(channel, &format) != TS_OK ||
        TSVoice_SetDTMFParams(channel, TS_DTMF_PARAMS, &dtmf) != TS_OK ||
        TSVoice_StartChannel(channel, &start) != TS_OK) {
        TSVoice_DeleteChannel(channel);
        return fail("engine channel refused");
    }
    session.channel = channel;
    session.lastReceived = 0;
    return true;
}

// Under m_lock. Stopping the channel waits for a send hook in progress, so the session's sockets
// are no longer used by the engine once it returns.
void MediaService::StopChannel(Session& session)
{
    if (session.channel < 0)
        return;
    TSVoice_StopChannel(session.channel);
    TSVoice_DeleteChannel(session.channel);
    session.channel = -1;
}

void MediaService::Close(int id)
{
    std::shared_ptr<Session> session;
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return;
    session = it->second;
    m_sessions.erase(it);
    StopChannel(*session);
}

void MediaService::CloseAll()
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& entry : m_sessions)
        StopChannel(*entry.second);
    m_sessions.clear();
}

int32_t MediaService::SendHook(void* user, int32_t kind, const uint8_t* data, int32_t length)
{
    auto* session = static_cast<Session*>(user);
    if (!session || !data || length <= 0)
        return TS_ERR_ARGUMENT;
    const bool rtcp = kind == TS_PACKET_RTCP;
    const sockaddr_in& to = rtcp ? session->peerRtcp : session->peerRtp;
    const ssize_t sent = ::sendto(rtcp ? session->rtcpFd : session->rtpFd, data, static_cast<size_t>(length),
                                  0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return sent == length ? TS_OK : TS_ERR_IO;
}

bool MediaService::Deliver(int id, bool rtcp, const uint8_t* data, size_t length, const sockaddr_in& from)
{
    auto session = Find(id);
    if (!session)
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    const sockaddr_in& peer = rtcp ? session->peerRtcp : session->peerRtp;
    // Only the peer of the SDP is heard: its address and its port.
    if (session->channel < 0 || from.sin_family != AF_INET || from.sin_addr.s_addr != peer.sin_addr.s_addr ||
        from.sin_port != peer.sin_port || !data || length == 0 || length > kMaxDatagram) {
        ++session->dropped;
        return false;
    }
    return TSVoice_PushMediaPacket(session->channel, rtcp ? TS_PACKET_RTCP : TS_PACKET_RTP, data,
                                   static_cast<int32_t>(length)) == TS_OK;
}

void MediaService::PollOnce(int timeoutMs)
{
    struct Watched
    {
        int session;
        bool rtcp;
        std::shared_ptr<Session> keep;  // keeps the socket open while it is polled
    };
    std::vector<pollfd> fds;
    std::vector<Watched> watched;
    if (m_wakeFd >= 0) {
        fds.push_back({m_wakeFd, POLLIN, 0});
        watched.push_back({0, false, nullptr});
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& entry : m_sessions) {
            fds.push_back({entry.second->rtpFd, POLLIN, 0});
            watched.push_back({entry.first, false, entry.second});
            fds.push_back({entry.second->rtcpFd, POLLIN, 0});
            watched.push_back({entry.first, true, entry.second});
        }
    }
    if (::poll(fds.data(), fds.size(), timeoutMs) > 0) {
        uint8_t buffer[kMaxDatagram + 1];
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            if (!watched[i].keep) {
                uint64_t count = 0;
                (void)!::read(m_wakeFd, &count, sizeof count);
                continue;
            }
            // A bounded number per turn, so that a flood on one socket cannot starve the others.
            for (int n = 0; n < 64; ++n) {
                sockaddr_in from{};
                socklen_t size = sizeof from;
                const ssize_t got = ::recvfrom(fds[i].fd, buffer, sizeof buffer, MSG_DONTWAIT,
                                               reinterpret_cast<sockaddr*>(&from), &size);
                if (got < 0)
                    break;
                Deliver(watched[i].session, watched[i].rtcp, buffer, static_cast<size_t>(got), from);
            }
        }
    }
    CheckFiles();
    const uint64_t now = NowMs();
    if (now >= m_nextQualityMs) {
        if (m_nextQualityMs)
            CheckQuality();
        m_nextQualityMs = now + kQualityIntervalMs;
    }
}

void MediaService::ThreadMain()
{
    while (!m_exit)
        PollOnce(20);
}

void MediaService::CheckQuality()
{
    struct Report
    {
        int session, netErr, level;
    };
    std::vector<Report> reports;
    QualityListener listener;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        listener = m_quality;
        for (auto& entry : m_sessions) {
            Session& s = *entry.second;
            if (s.channel < 0)
                continue;
            voxcore::ChannelCounters counters;
            voxcore::channelCounters(s.channel, counters);
            const bool heard = counters.rtpReceived > s.lastReceived;
            s.lastReceived = counters.rtpReceived;
            double loss = 0, jitterMs = 0;
            uint32_t ssrc = 0;
            TS_RTCPReport rr[3] = {};
            if (TSVoice_EnumParticipants(s.channel, 0, &ssrc) == TS_OK &&
                TS_RTCP_GetParticipantReports(s.channel, ssrc, rr) == TS_OK) {
                loss = rr[0].fraction_lost * 100.0 / 256.0;
                jitterMs = rr[0].jitter / 8.0;
            }
            reports.push_back(
                {entry.first, static_cast<int>(loss + 0.5), QualityLevel(loss, jitterMs, heard)});
        }
    }
    if (listener)
        for (const Report& r : reports)
            listener(r.session, r.netErr, r.level);
}

void MediaService::CheckFiles()
{
    std::lock_guard<std::mutex> guard(m_lock);
    const uint64_t now = NowMs();
    for (auto it = m_files.begin(); it != m_files.end();) {
        int32_t playing = 0;
        const bool ended = TSPlaySound_IsPlaying(it->first, &playing) != TS_OK || !playing;
        if (ended || (it->second.stopAtMs && now >= it->second.stopAtMs)) {
            TSPlaySound_Stop(it->first);
            it = m_files.erase(it);
        } else {
            ++it;
        }
    }
}

bool MediaService::Info(int id, SessionInfo& info)
{
    auto session = Find(id);
    if (!session)
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    info = SessionInfo();
    info.localPort = session->port;
    info.channel = session->channel;
    info.dropped = session->dropped;
    info.payloadType = session->negotiated ? session->agreed.payloadType : -1;
    voxcore::ChannelCounters counters;
    if (session->channel >= 0 && voxcore::channelCounters(session->channel, counters)) {
        info.dropped += counters.dropped;
        info.rtpReceived = counters.rtpReceived;
        info.rtpSent = counters.rtpSent;
    }
    return true;
}

std::vector<int> MediaService::Sessions() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<int> ids;
    for (auto& entry : m_sessions)
        ids.push_back(entry.first);
    return ids;
}

int MediaService::Volume(bool speaker) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return speaker ? m_speakerVolume : m_microphoneVolume;
}

bool MediaService::SetVolume(bool speaker, int volume)
{
    if (volume < 0 || volume > 100)
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    const float gain = static_cast<float>(volume) / 50.0f;
    if (TSVoice_SetAudioParams(speaker ? ts_apm_speaker_gain : ts_apm_mic_gain, &gain) != TS_OK)
        return false;
    (speaker ? m_speakerVolume : m_microphoneVolume) = volume;
    return true;
}

bool MediaService::SetMute(bool speaker, bool on)
{
    const uint8_t value = on ? 1 : 0;
    return TSVoice_SetAudioParams(speaker ? ts_apm_speaker_mute : ts_apm_mic_mute, &value) == TS_OK;
}

int MediaService::PlayFile(const std::string& path, int loops, std::string* reason)
{
    std::vector<int16_t> samples;
    std::string error;
    if (!audiodev::readWav(path, samples, &error) || samples.empty()) {
        if (reason)
            *reason = error.empty() ? "empty sound file" : error;
        return -1;
    }
    if (loops < 1)
        loops = 1;
    TS_PlaySoundSettings settings{};
    settings.mask = TS_PLAY_FILE | TS_PLAY_TARGET | TS_PLAY_REPEAT;
    settings.file = path.c_str();
    settings.to_channel = 0;
    settings.to_device = 1;
    settings.repeat = loops > 1 ? 1 : 0;
    int32_t handle = -1;
    std::lock_guard<std::mutex> guard(m_lock);
    if (TSPlaySound_StartEx(&settings, &handle) != TS_OK) {
        if (reason)
            *reason = "the engine refused the file";
        return -1;
    }
    const uint64_t durationMs = samples.size() * 1000 / 8000;
    m_files[handle] = FileTimer{loops > 1 ? NowMs() + durationMs * static_cast<uint64_t>(loops) : 0};
    return handle;
}

bool MediaService::StopFile(int handle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_files.find(handle);
    if (it == m_files.end())
        return false;
    TSPlaySound_Stop(handle);
    m_files.erase(it);
    return true;
}

bool MediaService::FilePlaying(int handle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    int32_t playing = 0;
    return m_files.count(handle) && TSPlaySound_IsPlaying(handle, &playing) == TS_OK && playing;
}

}  // namespace callparts
