// One SIP event subscription: its initial SUBSCRIBE, the refreshes inside its dialog on a timer of
// the platform core, the unsubscribe, and what its answers and NOTIFY requests mean (an outcome
// code for the notifications, see CSubSipProcess).
//
// Threads. Subscribe and DeSubscribe run on a command thread; the answer, NOTIFY and failure
// handlers on callsig's SIP thread. The refresh timer belongs to the thread that sent the initial
// SUBSCRIBE (its refresh thread), which must pump the platform core's events (kdWaitEvent or
// kdPumpEvents); a re-subscription keeps that thread. Every platform event of a subscription
// carries its key (a number never given twice), never its address: a late timer or begin event
// finds the subscription by key in the registry or is ignored. A timer is cancelled on its own
// thread: from any other thread the cancel is posted to it.
//
// Locks: the registry lock, then the one subscription lock that all subscriptions share (static,
// re-entrant), then the SIP library's lock; never in another order.
// Requests made under these locks are held (HoldSipSends) and go out once the locks are released:
// their answers cannot overtake the bookkeeping, and the socket write does not keep the SIP
// thread waiting for the locks.
#pragma once

#include "components/eventwatch/XMLParserImpl.h"
#include "platform/sipwire/sipwire.h"

#include <cstdint>
#include <mutex>
#include <string>

struct KDThread;
struct KDTimer;
struct KDEvent;

namespace EVENTWATCH {

class CSubSipCfg;

// Holds the SIP library's sends of this thread for its lifetime (sipwire_hold_sends); declared
// before the lock guards of a scope, it sends after they have unlocked.
class HoldSipSends
{
public:
    HoldSipSends() { sipwire_hold_sends(); }
    ~HoldSipSends() { sipwire_send_held(); }
    HoldSipSends(const HoldSipSends&) = delete;
    HoldSipSends& operator=(const HoldSipSends&) = delete;
};

// Outcome codes (nSubFinal).
enum SubOutcome {
    kOutcomeNoState = 0,
    kOutcomeSuccess = 1,
    kOutcomeRefused = 2,
    kOutcomeStopped = 3,
    kOutcomeEnded = 4,
    kOutcomeFirstActive = 5,
    kOutcomeTerminated = 6,
    kOutcomeActive = 7,
    kOutcomeQuiet = 8,
    kOutcomeNothing = 9,
};

enum SubState { kStateSubscribing = 1, kStateUnsubscribing = 2, kStateActive = 3, kStateTerminated = 4 };

// The platform event types: the refresh timer's, and the user event that starts a refresh.
enum { kTimerEventType = 42, kBeginEventType = 0x4000012c };

class CSubscribe
{
public:
    // The 423 answers retried in a row at most.
    static constexpr int kMax423Retries = 3;

    CSubscribe(uint64_t key, CSubSipCfg* cfg);
    ~CSubscribe();
    CSubscribe(const CSubscribe&) = delete;
    CSubscribe& operator=(const CSubscribe&) = delete;

    static std::recursive_mutex& SubLock();

    int Subscribe(const CSubMsg& parameters);
    int DeSubscribe();
    int SubscribeInDialog();
    // Stops the refresh for good and retires the subscription's platform callbacks; called before
    // the subscription is destroyed.
    void Release();

    // The refresh timer's period in seconds for an expiry (at least 1 s).
    static int RefreshPeriod(int expires);

    int OnSubSuccess(sipwire_event* event);
    int OnSubFailure(sipwire_event* event);
    int OnRecvNotify(sipwire_event* event);
    int OnTranErr();

    static int GetExpiresFromServer(const sipwire_event* event);
    static int GetMinExpiresFromServer(const sipwire_event* event);
    const std::string& GetResourceUri() const { return m_to; }
    // The first body of the event's message, cut at a NUL, kept as the last body; null without one.
    const char* GetXmlFromNotify(const sipwire_event* event);
    const std::string& GetContentType(const sipwire_event* event);
    const std::string& GetModule() const { return m_module; }
    const std::string& GetEvent() const { return m_strEvent; }

    // Called on the refresh thread: the begin event, and each timer event.
    void RefreshBegin();
    void RefreshSubscribe();

    int Sid() const { return m_sid; }
    int Did() const { return m_did; }
    int State() const { return m_state; }
    int Expires() const { return m_expires; }
    bool Refreshing() const { return m_refreshing != 0; }
    uint64_t Key() const { return m_key; }
    // The sid under which the registry's index holds this subscription.
    int IndexedSid() const { return m_indexedSid; }
    void SetIndexedSid(int sid) { m_indexedSid = sid; }
    // Status of the last answer to a SUBSCRIBE of this subscription (-1 before any).
    int LastStatus() const { return m_lastStatus; }
    void SetLastStatus(int status) { m_lastStatus = status; }

    // The platform callback of the user event: begin, stop and retire requests.
    static void TimerEvent(const KDEvent* event);
    // The platform callback of the refresh timer.
    static void RefreshTimer(const KDEvent* event);

private:
    void RefreshEnd();
    // Posts a request (begin, stop or retire) to the refresh thread.
    void PostToRefreshThread(int request, KDTimer* timer);
    void* KeyPointer() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(m_key)); }
    void AddUserAgent(qsip_message* message) const;
    int ConfigureAndSend(qsip_message* message, bool unsubscribe);

    int m_sid = 0;
    int m_expires = 3600;
    int m_refresh = 1;
    std::string m_strEvent;
    int m_state = kStateSubscribing;
    std::string m_from;
    std::string m_to;
    int m_did = 0;
    int m_refreshing = 0;
    KDTimer* m_timer = nullptr;
    std::string m_body;
    std::string m_name;
    std::string m_reqUriParam;
    std::string m_userAgent;
    std::string m_supported;
    std::string m_accept;
    std::string m_contentType;
    KDThread* m_thread = nullptr;
    std::string m_module;

    const uint64_t m_key;
    CSubSipCfg* m_cfg;
    bool m_beginPending = false;  // a begin event is on its way to the refresh thread
    bool m_subscribed = false;    // the first Subscribe took the parameters and the refresh thread
    bool m_callbacksInstalled = false;
    int m_retries423 = 0;
    int m_lastStatus = -1;
    int m_indexedSid = 0;
};

}  // namespace EVENTWATCH
