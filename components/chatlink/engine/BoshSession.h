// The XMPP stream carried over HTTP: a session on the server's HTTP binding created with one
// POST, the stream engine's output carried inside `body` elements, the payload of every answer
// handed to the engine, exactly one request outstanding once the session is up (the server holds
// an empty poll until it has something to say), the session re-created after the server's
// inactivity period, an HTTP proxy with proxy authentication, and a terminate on disconnect.
//
// Everything runs on the XMPP thread: requests start there, their launches are posted to it and
// their completions arrive on it.
#pragma once

#include "components/chatlink/engine/BoshParser.h"
#include "components/chatlink/engine/XmppClientSettings.h"
#include "platform/talkbase/Sigslot.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace talk_base {
class AsyncHttpRequest;
class Thread;
}  // namespace talk_base

namespace buzz {

class XmppClient;

class BoshSession : public sigslot::has_slots
{
public:
    // Request and session states.
    enum {
        STATE_NONE = 0,           // not prepared
        STATE_PROXY_NO_AUTH = 1,  // prepared for a proxy, without proxy credentials yet
        STATE_PREPARED = 2,       // prepared (direct, or proxy with credentials)
        STATE_LOGIN = 3,          // session created; the login is running
        STATE_ESTABLISHED = 4,
        STATE_TERMINATING = 5,  // terminate sent
    };
    static constexpr int kDefaultInactivityMs = 200000;
    static constexpr int kRequestTimeoutMs = 30000;
    static constexpr int kPrimaryTimeoutMs = 300000;

    explicit BoshSession(XmppClient* client);
    virtual ~BoshSession();
    BoshSession(const BoshSession&) = delete;
    BoshSession& operator=(const BoshSession&) = delete;

    void SetSettings(const XmppClientSettings& settings);
    void Start();
    void Write(const std::string& text);
    void Terminate();
    void OnHttpComplete(int error, const std::string& text);

    int state() const { return m_state; }
    const std::string& sid() const { return m_sid; }
    uint32_t rid() const { return m_rid; }
    int inactivity_ms() const { return m_inactivityMs; }
    bool restarting() const { return m_restart; }
    size_t queued() const { return m_queue.size(); }

    // Texts of the wire, for the session and its tests.
    static std::string CreationBody(const Jid& jid, uint32_t rid);
    static std::string Body(const std::string& sid, uint32_t rid, const std::string& text, bool terminate);
    static std::string StreamHeader(const BoshData& answer);
    // A fresh start value for the request id, from the system's cryptographic random source.
    static uint32_t RandomRid();

private:
    struct Slot
    {
        int state = STATE_NONE;
        talk_base::AsyncHttpRequest* request = nullptr;
    };

    void PrepareRequest(Slot* slot);
    void PostBody(Slot* slot, const std::string& body, bool launch);
    void SendText(const std::string& text);
    void OnHttpError(int error, const BoshData& answer);
    bool CheckTerminate(const BoshData& answer);
    bool ServerClosesConnection() const;
    void Deliver(const std::string& text);
    void ConnectionLost();
    void ResetRequests();
    std::string TakeQueue();
    bool ViaProxy() const;
    void Detach(talk_base::AsyncHttpRequest* request);
    void SweepDetached();

    XmppClient* m_client;
    Slot m_slots[2];
    Slot* m_primary = nullptr;
    Slot* m_secondary = nullptr;
    XmppClientSettings m_settings;
    std::string m_proxyAuthorization;
    int m_state = STATE_NONE;
    std::string m_sid;
    uint32_t m_rid = 0;
    int m_inactivityMs = kDefaultInactivityMs;
    int64_t m_lastAnswerMs = 0;
    bool m_restart = false;
    bool m_primaryBusy = false;
    std::deque<std::string> m_queue;
    // Requests the session no longer listens to that may still be running (the closing body of a
    // terminate, a request dropped with a reset): freed once done; the session's end lets them
    // finish on their own.
    std::vector<talk_base::AsyncHttpRequest*> m_detached;
    talk_base::Thread* m_thread = nullptr;
    BoshParser m_parser;
};

}  // namespace buzz
