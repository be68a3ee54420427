// One VoIP call attempt, as caller (role 1) or callee (role 2). The session first negotiates the
// call over the chat service (RcsVoIPNego) while the client registers, then sets up the SIP call
// (RcsVoipCall); a state machine on a thread of its own turns notifications, user requests and the
// client's once-a-second time-out checks into state changes and reports progress to the user
// interface as VoIP event documents.
//
// Every check of the state and the change that follows it is one step under the session's state
// lock, and state 14 (closed) is final: nothing leaves it. The state thread sleeps on a condition
// until its state has a handler; IsClosed is true only once the thread has left its loop, so the
// client may delete the session as soon as it reports closed.
#pragma once

#include "client/logic/voip/RcsVoIPSessionBase.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace RcsVoIP {

class RcsVoipClient;
class RcsVoIPNego;
using VoIPEventHandler = void (*)(const char* text);

class RcsVoIPSession : public RcsVoIPSessionBase
{
public:
    enum State {
        kNone = 0,
        kNeedToNego = 1,
        kNegotiating = 2,
        kNegoTimeOut = 3,
        kNeedToInviteReply = 4,
        kInvitingReplying = 5,
        kInviteReplyTimeOut = 6,
        kNeedToRing = 7,
        kRinging = 8,
        kRingingTimeOut = 9,
        kNeedToTalk = 10,
        kTalking = 11,
        kNeedToClose = 12,
        kNeedToBeClosed = 13,
        kClosed = 14
    };
    static constexpr uint32_t kNegoTimeoutMs = 150000;
    static constexpr uint32_t kInviteTimeoutMs = 30000;
    static constexpr uint32_t kRingTimeoutMs = 60000;

    RcsVoIPSession(RcsVoipClient* client, VoIPEventHandler handler, const std::string& remoteId, int role);
    ~RcsVoIPSession() override;
    RcsVoIPSession(const RcsVoIPSession&) = delete;
    RcsVoIPSession& operator=(const RcsVoIPSession&) = delete;

    bool Init() override;
    void CallNew() override;
    void InformNewProc(const std::string& negoId, const std::string& peerRegistrar) override;
    void NtfInitialProc(CXML* document) override;
    void RegistedProc() override;
    void StackFailedProc() override;
    bool NtfAlertingProc(CXML* document) override;
    void NtfRingingProc(CXML* document) override;
    void NtfTalkingProc(CXML* document) override;
    void NtfClosedProc(CXML* document) override;
    void NtfNetStateProc(CXML* document) override;
    // A talking call whose peer shows as unavailable and from whom no media comes any more (the
    // last quality report heard nothing) ends as closed by the peer, with "recipient-unavailable":
    // a peer that went invisible still sends media and keeps the call.
    void PeerPresenceProc(bool available) override;
    void AcceptProc() override;
    void CloseProc() override;
    void SetErrCode(const std::string& code) override;
    void CheckTimeout(uint32_t now) override;
    void SetSpkForbid(bool mute) override;
    void SetMicForbid(bool mute) override;

    int GetId() const override { return m_id; }
    int GetRole() const override { return m_role; }
    std::string GetRemoteId() const override { return m_remoteId; }
    std::string GetCallId() override;
    std::string GetMediaSessionId() override;
    bool HasNego(const std::string& id) override;
    RcsVoIPNego* GetNegoById(const std::string& id);
    RcsVoipCall* GetCurrentSip() override;
    bool IsClosed() override;
    int GetState();
    std::string GetErrCode();

private:
    // Changes to `to` when `allowed(current)` holds, as one step; never out of state 14.
    bool ChangeIf(const std::function<bool(int)>& allowed, int to);
    bool SetState(int to);
    void StateMachineProc();
    RcsVoIPNego* GetCurrentNego();
    // Answers every pending negotiation (busy, or by the registration) and empties the list.
    void AnswerAllNegos(bool busy, bool registered);

    void OnNeedToNego();
    void OnNegoTimeOut();
    void OnNeedToInviteorReply();
    void OnInviteOrReplylTimeOut();
    void OnNeedToRing();
    void OnRingTimeOut();
    void OnNeedToTalk();
    void OnNeedToClose();
    void OnNeedToBeClosed();

    void EndIfPeerGone();

    void OnUINtfEvent(const std::string& type, int netQuality, int errorCode);
    void RaiseEvent(const char* type) { OnUINtfEvent(type, 0, 0); }
    void RaiseNetQualityEvent(int level) { OnUINtfEvent("netquality", level, 0); }
    void RaiseErrorEvent(int code) { OnUINtfEvent("error", 0, code); }

    const int m_id;
    RcsVoipClient* m_client;
    const int m_role;
    const std::string m_remoteId;
    std::string m_peerRegistrar;  // under m_listLock

    std::mutex m_listLock;  // the negotiations and the peer registrar
    std::vector<std::unique_ptr<RcsVoIPNego>> m_negos;
    std::mutex m_callLock;  // the call object's pointer (created on the state thread)
    std::unique_ptr<RcsVoipCall> m_call;

    std::mutex m_stateLock;
    std::condition_variable m_stateChanged;
    int m_state = kNone;
    int m_previous = kNone;
    uint32_t m_entered = 0;
    bool m_threadDone = true;

    VoIPEventHandler m_handler;
    std::atomic<bool> m_accepted{false};
    std::atomic<bool> m_finalSent{false};
    std::mutex m_errLock;
    std::string m_errCode;
    std::atomic<int> m_lastNetLevel{0};  // written on the notification thread
    std::atomic<bool> m_peerUnavailable{false};
    std::thread m_thread;
};

}  // namespace RcsVoIP
