// The VoIP client: the account settings of the VoIP service, the sessions it owns and the SIP
// registration state machine on a thread of its own; its call half (RcsVoipClientCalls.cpp) makes
// the sessions of outgoing and incoming calls, routes the notifications to them and carries out
// the user's call, ring-tone and volume requests. A registration is held only around calls: a
// session asks for one (Register), and the client de-registers once no session has existed for
// more than a second; while registered it refreshes the registration every 300 seconds.
//
// The components are reached through the component host: the system component (65536), callsig
// (commands 1 and 2), regport (3 and 4, notifications 4096 and 4097) and callport (1). The state
// thread sleeps on a condition until the state asks for work; every wait is cooperative, so Stop
// never has to kill a thread.
#pragma once

#include "client/core/rcs/RMutex.h"
#include "client/core/rcs/RTimer.h"
#include "client/logic/voip/RcsVoIPSessionBase.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CXML;

namespace RcsVoIP {

class RcsVoIPSession;

// The event handler of the VoIP service: one NUL-terminated text, valid during the call.
using VoIPEventHandler = void (*)(const char* text);

constexpr char kRegPortId[] = "{598DFD35-30BD-4920-111E-7659017279B0}";
constexpr char kCallPortId[] = "{21E5D035-E0CF-B44C-86EE-AC61FC9F89A3}";
constexpr char kCallsigId[] = "{5A746ABD-5095-0108-3A18-E91E16290270}";
constexpr char kSystemId[] = "{9902AFEB-6BF1-7BE6-6261-A1A5A50ACED3}";
enum { kNtfRegisterRsp = 4096, kNtfDeRegisterRsp = 4097 };
enum {
    kNtfRinging = 4098,
    kNtfAlerting = 4102,
    kNtfTalking = 4104,
    kNtfClosed = 4105,
    kNtfNetQuality = 4169
};

class RcsVoipClient
{
public:
    enum State {
        kNotStarted = 0,
        kRunning = 1,
        kNeedToReg = 2,
        kRegistering = 3,
        kRegFinished = 4,
        kRegistered = 5,
        kNeedToDeReg = 6,
        kDeRegistering = 7,
        kNeedToClose = 8,
        kClosed = 9
    };

    // The millisecond tick of the session supervision (wraps at 32 bits).
    using TickSource = std::function<uint32_t()>;

    RcsVoipClient();
    // A client in state 0 or 9 does nothing more; a running one is stopped first.
    ~RcsVoipClient();
    RcsVoipClient(const RcsVoipClient&) = delete;
    RcsVoipClient& operator=(const RcsVoipClient&) = delete;

    // Settings: refused (false, nothing stored) unless the state is 0 or 9.
    bool SetIMPDomain(const std::string& domain);
    bool SetVoIPDomain(const std::string& domain);
    bool SetUserInfo(const std::string& userId, const std::string& password);
    // Comma-separated "host:port" entries; returns how many were taken.
    int SetVoIPServerInfo(const std::string& servers);
    bool SetLocalNetInfo(const std::string& ip, uint16_t port);
    bool SetEventHandler(VoIPEventHandler handler);
    // The AKA key (32 hexadecimal digits, used for both K and OPc); empty leaves both out.
    bool SetAkaKey(const std::string& key);

    bool Start();
    void Restart();
    // Stops the state thread within `joinTimeoutMs` (30 s by default); false when it did not end
    // in time (it is then left to end on its own) or was never started.
    bool Stop();

    // Asks for a registration; `peerRegistrar` is empty for a calling session, else the registrar
    // the caller used. Returns the registrar chosen.
    std::string Register(const std::string& peerRegistrar);
    void DeRegister();
    bool IsRegistered();
    int RegisterRspNtfProc(CXML* document);
    int DeRegisterRspNtfProc(CXML* document);

    // Takes ownership of a session; the tester deletes it once it has finished.
    void AddSession(RcsVoIPSessionBase* session);

    // ---- calls: routing, user requests, ring tone and volumes ----

    // A new outgoing call to `peer`: the session id, or -1.
    int NewCall(const std::string& peer);
    bool AcceptCall(int sessionId);
    bool CloseCall(int sessionId);
    void UserSetSpkMute(int sessionId, bool mute);
    void UserSetMicMute(int sessionId, bool mute);
    // Volumes 0..100; 50 when mediaport cannot tell.
    int GetSpkVolume();
    int GetMicVolume();
    void UserSetSpkVal(int volume);
    void UserSetMicVal(int volume);
    bool PlayRingMusic(const std::string& path);
    bool StopRingMusic();

    // Notification handlers: 0 when a session took the document, -1 when none did.
    int InitialNtfProc(CXML* document);
    int InformNtfProc(CXML* document);
    int AlertingNtfProc(CXML* document);
    int RingingNtfProc(CXML* document);
    int TalkingNtfProc(CXML* document);
    int ClosedNtfProc(CXML* document);
    int NetQualityChangeNtfProc(CXML* document);
    // The presence of the account `peer`: handed to every session with that peer.
    void PeerPresenceNtfProc(const std::string& peer, bool available);

    // The kinds of key of a session lookup.
    enum KeyKind { kByNego = 1, kByCallId = 2, kByMediaSession = 3, kByRemoteId = 4 };
    // Lookups; the caller holds the sessions lock (Lock/Unlock) for as long as it uses the result.
    RcsVoIPSessionBase* GetSessionById(int sessionId);
    RcsVoIPSessionBase* GetSessionById(const std::string& key, int kind, int role);
    void LockSessions() { m_sessionsLock.Lock(); }
    void UnlockSessions() { m_sessionsLock.UnLock(); }
    size_t SessionCount();

    // Notifications that came before the id they are routed by was known (the chat service or
    // callport may answer before the request command has returned): a negotiation answer, and
    // callport's ringing, talking and closed notices of an outgoing call. The caller session takes
    // them once it has the id: the answer's document, or (notification id, document) in order.
    std::string TakeEarlyNegoAnswer(const std::string& negoId);
    std::vector<std::pair<int, std::string>> TakeEarlyCallNotices(const std::string& callId)
    {
        return TakeEarly("call:" + callId);
    }

    // A new session with `peer` in `role` (caller or callee); null, logged, when memory runs out.
    RcsVoIPSession* NewSession(const std::string& peer, int role);
    bool IsUsableSession(RcsVoIPSessionBase* session);
    void ClearUsableSession(RcsVoIPSessionBase* session);
    RcsVoIPSessionBase* GetActiveSession();
    bool IsInCall() const { return m_inCall.load(); }

    int GetState();
    std::string GetUserUri(const std::string& id) const;
    std::string GetUserJid(const std::string& id) const;
    static std::string GetUserIdFromUri(const std::string& text);
    std::string GetLocalIp() const { return m_localIp; }
    std::string GetUserId() const { return m_userId; }
    uint32_t Now();
    std::string GetRegistrationId();
    std::string GetCurrentRegistrar();
    std::vector<std::string> GetServerList() const { return m_servers; }

    // Timer procedures (the 1 s tester and the 300 s refresh), public for the tests' clock.
    static void TimeoutTesterProc(void* client);
    static void TimeoutReflashRegProc(void* client);

    // Test seams: the tick source, the time-outs of Stop and of the state thread's pauses.
    void SetTickSource(TickSource source);
    void SetStopTimeoutMs(unsigned int ms) { m_stopTimeoutMs = ms; }
    void SetRegisterDelayMs(unsigned int ms) { m_regDelayMs = ms; }
    void SetCloseWaitMs(unsigned int ms) { m_closeWaitMs = ms; }
    // Runs on the caller's thread once NewCall has handed the session (its id given) to its thread.
    void SetAfterCallStarted(std::function<void(int)> hook) { m_afterCallStarted = std::move(hook); }
    bool IsRefreshRunning() const { return m_refreshTimer.IsRunning(); }

private:
    void SetState(int state);
    void SetRegistered(bool value);
    void StateMachineProc();
    void OnNeedToReg();
    void OnRegFinishedProc();
    void OnNeedToDeReg();
    void OnNeedToClose();
    bool InitStack();
    bool SystemInit();
    bool CfgCallport();
    void CloseAllSessions(bool skipClosed);
    // Waits up to `ms` unless the state becomes 8 or 9; true when it was interrupted.
    bool PauseMs(unsigned int ms);
    int QueryVolume(int command, const char* failed, const char* got, const char* missing);
    void SetVolume(bool speaker, int volume);

    std::string m_imDomain;
    std::string m_voipDomain;
    std::string m_userId;
    std::string m_password;
    std::string m_akaKey;
    std::vector<std::string> m_servers;

    std::mutex m_stateLock;
    std::condition_variable m_stateChanged;
    int m_state = kNotStarted;
    std::atomic<bool> m_registered{false};
    // The last registration attempt ended because the SIP stack could not be configured.
    std::atomic<bool> m_stackFailed{false};

    std::mutex m_textLock;  // the registrar texts and the registration id
    std::string m_currentRegistrar;
    std::string m_registrationId;
    std::string m_targetRegistrar;

    // A registration answer that overtakes its REGISTER command (the id is not known yet) waits
    // here and is taken once the command has returned.
    std::mutex m_pendingLock;
    bool m_registerInFlight = false;
    std::string m_pendingAnswer;

    std::string m_localIp;
    uint16_t m_sipPort = 5060;
    VoIPEventHandler m_eventHandler = nullptr;

    std::vector<RcsVoIPSessionBase*> m_sessions;
    Rcs::RMutex m_sessionsLock;
    Rcs::RTimer m_tester;
    Rcs::RTimer m_refreshTimer;
    uint32_t m_idleSince = 0;
    TickSource m_tick;

    std::thread m_thread;
    bool m_threadDone = true;  // under m_stateLock
    unsigned int m_stopTimeoutMs = 30000;
    unsigned int m_regDelayMs = 750;
    unsigned int m_closeWaitMs = 5000;
    std::function<void(int)> m_afterCallStarted;

    // Under m_earlyLock, which a handler holds across its lookup and the keeping.
    void KeepEarly(const std::string& key, int notifyId, CXML* document);
    std::vector<std::pair<int, std::string>> TakeEarly(const std::string& key);
    struct EarlyNotice
    {
        std::string key;  // "nego:ID" or "call:ID"
        int notifyId;
        std::string document;
    };
    std::mutex m_earlyLock;
    std::vector<EarlyNotice> m_earlyAnswers;

    std::mutex m_activeLock;  // the active session pointer and the ring handle
    RcsVoIPSessionBase* m_activeSession = nullptr;
    std::atomic<bool> m_inCall{false};
    std::string m_ringHandle;
};

}  // namespace RcsVoIP
