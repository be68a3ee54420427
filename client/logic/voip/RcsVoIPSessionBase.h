// What the VoIP client needs of a VoIP session: the client owns its sessions, tells them when a
// registration has finished, closes them, lets them check their time-outs, routes the negotiation,
// call and media notifications to them by their keys and deletes them once they have finished.
// The routing operations do nothing by default, so a test may stand in with a small session.
#pragma once

#include <cstdint>
#include <string>

class CXML;

namespace RcsVoIP {

class RcsVoipCall;

class RcsVoIPSessionBase
{
public:
    enum Role { kCaller = 1, kCallee = 2 };

    virtual ~RcsVoIPSessionBase() = default;
    // The registration the session waited for has finished (successfully or not).
    virtual void RegistedProc() = 0;
    // The registration the session waited for could not even be sent: the SIP stack could not be
    // configured. By default the same as a finished registration.
    virtual void StackFailedProc() { RegistedProc(); }
    // Asks the session to close; it finishes on its own thread.
    virtual void CloseProc() = 0;
    // Called every second with the client's millisecond tick.
    virtual void CheckTimeout(uint32_t now) = 0;
    // True once the session has finished and may be deleted.
    virtual bool IsClosed() = 0;

    // Keys of the lookups.
    virtual int GetId() const { return 0; }
    virtual int GetRole() const { return 0; }
    virtual std::string GetRemoteId() const { return std::string(); }
    virtual bool HasNego(const std::string&) { return false; }
    virtual std::string GetCallId() { return std::string(); }
    virtual std::string GetMediaSessionId() { return std::string(); }
    virtual RcsVoipCall* GetCurrentSip() { return nullptr; }

    // Start and notifications.
    virtual bool Init() { return true; }
    virtual void CallNew() {}
    virtual void InformNewProc(const std::string&, const std::string&) {}
    virtual void NtfInitialProc(CXML*) {}
    // An incoming SIP call for this session; true when the session takes it (it rings).
    virtual bool NtfAlertingProc(CXML*) { return false; }
    virtual void NtfRingingProc(CXML*) {}
    virtual void NtfTalkingProc(CXML*) {}
    virtual void NtfClosedProc(CXML*) {}
    virtual void NtfNetStateProc(CXML*) {}
    // The peer's presence: false once the peer shows as unavailable, true while it is online.
    virtual void PeerPresenceProc(bool) {}
    // The user's requests.
    virtual void AcceptProc() {}
    virtual void SetErrCode(const std::string&) {}
    virtual void SetSpkForbid(bool) {}
    virtual void SetMicForbid(bool) {}
};

}  // namespace RcsVoIP
