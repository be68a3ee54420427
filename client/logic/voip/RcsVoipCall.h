// The SIP call of one VoIP session: prepares mediaport for the call (local transport address,
// codec lists, telephone events, audio device and codec), places the call (caller), answers it
// (callee), closes it and mutes the speaker or microphone of its media session, through callport's
// and mediaport's commands. Also the address splitting that the stack set-up uses.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace RcsVoIP {

class RcsVoIPSessionBase;

constexpr char kMediaPortId[] = "{694B2B2C-CDA5-e8e7-B621-3F484676B1E4}";

// "host:port" cut at the first ':', both parts trimmed of blanks. False without ':', with an empty
// host (host and port empty then), or a port that is not a decimal number from 1 to 65535 (the
// host stays, the port is 0).
bool SplitHostPort(const std::string& address, std::string* host, uint16_t* port);

class RcsVoipCall
{
public:
    RcsVoipCall(RcsVoIPSessionBase* session, const std::string& peerUri, const std::string& ownUri);
    virtual ~RcsVoipCall();

    // Binds the ids of an incoming call; false for an empty call id.
    bool Init(const std::string& callId, const std::string& mediaSessionId);
    std::string GetCallId();
    std::string GetMediaSessionId();

    bool Config(const std::string& localIp);
    bool MediaConfig(const std::string& localIp);
    // The payload types mediaport reports for audio or video, "97" first, comma-separated.
    std::string QueryMediaCaps(bool video);
    bool CallNew();
    bool Accept();
    void Close();
    // Ends the call `callId` of callport: `code` to an incoming call not yet answered, else CANCEL
    // or BYE.
    static void CloseCallPortCall(const std::string& callId, int code);
    bool SetSpkForbid(bool mute);
    bool SetMicForbid(bool mute);

private:
    int Role() const;

    RcsVoIPSessionBase* m_session;
    std::mutex m_lock;  // the ids: bound on a host thread, read on others
    std::string m_callId;
    std::string m_mediaSessionId;
    std::string m_peerUri;
    std::string m_ownUri;
};

}  // namespace RcsVoIP
