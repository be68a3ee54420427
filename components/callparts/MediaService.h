// The media side of mediaport over the voice engine: media sessions, each with its RTP and RTCP
// sockets (the first free even port from the configured one, RTCP on the next), the SDP offer or
// answer of the session and, once both sides agree on a codec, an engine channel on external
// transport. Received datagrams are taken only from the address and port that the peer's SDP names
// (RTCP from that port + 1) and handed to the engine; anything else is dropped and counted.
// Every 5 s each running session's receive quality is reported to the quality listener.
//
// Threads: commands run on the host's threads under the service lock; the receive thread polls the
// sessions' sockets and runs the periodic checks; the engine's media thread calls the send hook.
#pragma once

#include "components/callparts/CallSdp.h"

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace callparts {

class MediaService
{
public:
    // (media session id, loss in percent of the last interval, level 0..5).
    using QualityListener = std::function<void(int session, int netErr, int level)>;

    static constexpr int kDefaultFirstPort = 10500;
    static constexpr int kPortAttempts = 200;

    MediaService();
    ~MediaService();
    MediaService(const MediaService&) = delete;
    MediaService& operator=(const MediaService&) = delete;

    // Starts the engine (which opens the audio devices) and the receive thread; false on failure.
    // withThread false leaves the receive turns to the caller (PollOnce), for fuzzing.
    bool Start(bool withThread = true);
    void Stop();
    bool Running() const { return m_running; }

    void SetQualityListener(QualityListener listener);

    // Configuration (command 1): the address the sockets bind to and the SDP names (empty: any
    // address, and the system's local address or 127.0.0.1 in the SDP); the audio payload types
    // offered, in order (only the engine's G.711 ones are kept); RFC 2833 events.
    void Configure(const std::string& localAddress, const std::vector<int>& audioCodecs, bool use2833);
    // Devices and codec (command 4): the first port tried, the preferred payload type.
    void SetTransport(int firstPort, int preferredPt);
    // The payload types the engine can send and receive (0, 8 and 101).
    static std::vector<int> SupportedPayloadTypes();

    // An outgoing call: a new session with bound sockets and its SDP offer. The session id, or -1.
    int Offer(std::string& sdp, std::string* reason);
    // An incoming call: a new session negotiated against the peer's offer, with its SDP answer;
    // its channel starts with StartMedia. -1 (with the reason) when no session could be agreed.
    int AnswerOffer(const std::string& peerSdp, std::string& sdp, std::string* reason);
    // The peer's answer to our offer: negotiated and started. False (with the reason) otherwise;
    // the session then has no channel.
    bool TakeAnswer(int session, const std::string& peerSdp, std::string* reason);
    bool StartMedia(int session);
    void Close(int session);
    void CloseAll();

    // A datagram that arrived on a session's RTP (rtcp false) or RTCP socket from `from`: handed to
    // the engine when it comes from the negotiated peer and the channel runs, else dropped and
    // counted. True when handed over.
    bool Deliver(int session, bool rtcp, const uint8_t* data, size_t length, const sockaddr_in& from);
    // One receive turn: reads what the sockets hold (waiting up to timeoutMs) and runs the periodic
    // checks that are due.
    void PollOnce(int timeoutMs);

    // Per session: the local RTP port, the engine channel (-1 before it runs), datagrams dropped
    // here and by the engine, RTP packets the engine took.
    struct SessionInfo
    {
        int localPort = 0;
        int channel = -1;
        uint64_t dropped = 0;
        uint64_t rtpReceived = 0;
        uint64_t rtpSent = 0;
        int payloadType = -1;
    };
    bool Info(int session, SessionInfo& info);
    std::vector<int> Sessions() const;

    // Volumes 0..100 (50 is unity gain) and mutes of the speaker and the microphone.
    int Volume(bool speaker) const;
    bool SetVolume(bool speaker, int volume);
    bool SetMute(bool speaker, bool on);

    // Plays a WAV file on the output device `loops` times (stopped earlier by StopFile). A handle
    // or -1.
    int PlayFile(const std::string& path, int loops, std::string* reason);
    bool StopFile(int handle);
    bool FilePlaying(int handle);

private:
    struct Session;
    std::shared_ptr<Session> Find(int id) const;
    std::shared_ptr<Session> NewSession(std::string* reason);
    bool StartChannel(Session& session, std::string* reason);
    void StopChannel(Session& session);
    void CheckQuality();
    void CheckFiles();
    void ThreadMain();
    std::string SdpAddress() const;
    static int32_t SendHook(void* user, int32_t kind, const uint8_t* data, int32_t length);

    mutable std::mutex m_lock;
    std::map<int, std::shared_ptr<Session>> m_sessions;
    int m_nextSession = 1;
    std::string m_localAddress;
    std::vector<int> m_audioCodecs{0, 8};
    bool m_use2833 = true;
    int m_firstPort = kDefaultFirstPort;
    int m_preferredPt = 0;
    int m_speakerVolume = 50;
    int m_microphoneVolume = 50;
    struct FileTimer
    {
        uint64_t stopAtMs;  // 0: plays until stopped
    };
    std::map<int, FileTimer> m_files;
    QualityListener m_quality;
    uint64_t m_nextQualityMs = 0;

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_exit{false};
    std::thread m_thread;
    int m_wakeFd = -1;
};

}  // namespace callparts
