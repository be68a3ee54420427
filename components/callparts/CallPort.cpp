// callport, the SIP call component, a SIP service of callsig (component name "callport"). Command
// 1 takes the call settings (it advertises no SIP extension: the reliable provisional answers and
// preconditions that command 1 lists are not implemented, so no Supported or Require goes out); 2
// sends an INVITE with mediaport's SDP offer and answers the call id and media session id; 3
// answers an incoming call with mediaport's SDP answer; 4 ends a call: the given code (486) to an
// incoming call not yet answered, CANCEL to an outgoing one, BYE once answered.
//
// Notifications: 4102 an incoming call (id, session-id, remote-uri: the P-Asserted-Identity when
// the INVITE carries one, else its From); 4098 the called side rings; 4104 it answered; 4105 the
// call ended by the peer or the network (reason "cancelled", "busy" for 486 and 600, "reject" for
// 603, "no-answer" for 408, 480 or no answer at all, "failed" for another refusal, "no-media" when
// the answer has no usable SDP, none for the peer's BYE; rspcode the answer's status). A call that
// we end ourselves is not reported.
//
// A new INVITE is taken only from the address and port of callsig's preset route, the proxy the
// login named (others, say a peer who writes to our SIP port directly, get 403), one at a
// time beyond max-call-num gets 486, and one whose offer mediaport cannot take gets 488.
#include "components/callparts/CallPartBase.h"
#include "components/callparts/MediaPortCommands.h"
#include "components/callparts/SipPart.h"

#include "xml/CXML.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

using callparts::kCallPortGuid;
using callparts::kMediaPortGuid;

// One notification to send once the call lock is released.
struct Pending
{
    int id = 0;
    std::unique_ptr<CXML> doc;
};

class CCallPort : public callparts::CallPartObject, public ISipStackEvent
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    CCallPort() : CallPartObject("call") { SetComponentName("callport"); }

    int Start() override { return callsig_RegisterHandler(this) == 0 ? 0 : -1; }
    void Stop() override
    {
        callsig_DeRegisterHandler(this);
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& entry : m_calls)
            sipwire_call_terminate(entry.first, 0);
        m_calls.clear();
    }

    const char* GetModuleName() override { return "callport"; }

    int OnConfig(CXML* in, CXML* out)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        const std::string max = Child(in, "max-call-num");
        std::lock_guard<std::mutex> guard(m_lock);
        if (!max.empty() && std::atoi(max.c_str()) > 0)
            m_maxCalls = std::atoi(max.c_str());
        return Answer(out, ZVS_RET_OK);
    }

    int OnNew(CXML* in, CXML* out)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        std::string from = Child(in, "from");
        const std::string to = Child(in, "to");
        if (from.empty())
            from = callparts::SystemSetting("uri");
        if (from.empty() || to.empty())
            return Refuse(out, ZVS_RET_BAD_INPUT, "from and to are needed");
        std::lock_guard<std::mutex> guard(m_lock);
        if (static_cast<int>(m_calls.size()) >= m_maxCalls)
            return Refuse(out, ZVS_RET_BAD_INPUT, "too many calls");
        CXML offer;
        int session = 0;
        std::string sdp, reason;
        if (!MediaCommand(callparts::kMediaCmdOffer, 0, nullptr, &offer, &reason)) {
            return Refuse(out, ZVS_RET_BAD_INPUT, reason);
        }
        session = std::atoi(Data(offer, "/media/session-id").c_str());
        sdp = Data(offer, "/media/sdp");
        qsip_message* invite = nullptr;
        int cid = -1;
        sipwire_lock();
        if (sipwire_call_build_initial_invite(&invite, to.c_str(), from.c_str(), nullptr, nullptr) == 0 &&
            invite) {
            callparts::ApplySystemContact(invite);
            const std::string body = callparts::CrLfLines(sdp);
            if (qsip_message_set_content_type(invite, "application/sdp") == 0 &&
                qsip_message_set_body(invite, body.data(), body.size()) == 0)
                cid = sipwire_call_send_initial_invite(invite);
            else
                qsip_message_free(invite);
        }
        if (cid > 0) {
            Call& call = m_calls[cid];
            call.outgoing = true;
            call.session = session;
            call.remoteUri = to;
        }
        sipwire_unlock();
        if (cid <= 0) {
            MediaCommand(callparts::kMediaCmdClose, session, nullptr, nullptr, nullptr);
            return Refuse(out, ZVS_RET_SEND_FAILED, "the INVITE could not be sent");
        }
        Answer(out, ZVS_RET_OK);
        if (out) {
            out->AddChildElem("id", cid);
            out->AddChildElem("session-id", session);
        }
        return ZVS_RET_OK;
    }

    int OnAnswer(CXML* in, CXML* out)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        const int cid = std::atoi(Child(in, "id").c_str());
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_calls.find(cid);
        if (it == m_calls.end())
            return Refuse(out, ZVS_RET_BAD_INPUT, "no such call");
        Call& call = it->second;
        if (call.outgoing || call.answered)
            return Refuse(out, ZVS_RET_BAD_INPUT, "the call is not waiting for an answer");
        std::string reason;
        if (!MediaCommand(callparts::kMediaCmdStart, call.session, nullptr, nullptr, &reason))
            return Refuse(out, ZVS_RET_BAD_INPUT, reason);
        qsip_message* ok = nullptr;
        bool sent = false;
        sipwire_lock();
        if (sipwire_call_build_answer(call.inviteTid, 200, &ok) == 0 && ok) {
            callparts::ApplySystemContact(ok);
            const std::string body = callparts::CrLfLines(call.localSdp);
            if (qsip_message_set_content_type(ok, "application/sdp") == 0 &&
                qsip_message_set_body(ok, body.data(), body.size()) == 0)
                sent = sipwire_call_send_answer(call.inviteTid, 200, ok) >= 0;
            else
                qsip_message_free(ok);
        }
        sipwire_unlock();
        if (!sent)
            return Refuse(out, ZVS_RET_SEND_FAILED, "the answer could not be sent");
        call.answered = true;
        return Answer(out, ZVS_RET_OK);
    }

    int OnClose(CXML* in, CXML* out)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        const int cid = std::atoi(Child(in, "id").c_str());
        const std::string codeText = Child(in, "code");
        int code = codeText.empty() ? 486 : std::atoi(codeText.c_str());
        if (code < 400 || code > 699)
            code = 486;
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_calls.find(cid);
        if (it == m_calls.end())
            return Refuse(out, ZVS_RET_BAD_INPUT, "no such call");
        Call& call = it->second;
        MediaCommand(callparts::kMediaCmdClose, call.session, nullptr, nullptr, nullptr);
        sipwire_lock();
        if (!call.outgoing && !call.answered) {
            qsip_message* refusal = nullptr;
            if (sipwire_call_build_answer(call.inviteTid, code, &refusal) == 0 && refusal)
                sipwire_call_send_answer(call.inviteTid, code, refusal);
        } else {
            sipwire_call_terminate(cid, 0);
        }
        sipwire_unlock();
        // The peer's answers to the CANCEL or BYE still come; they are not reported.
        m_calls.erase(it);
        return Answer(out, ZVS_RET_OK);
    }

    // Called on callsig's SIP thread.
    int OnSipStackEvent(sipwire_event* event) override
    {
        if (!event || event->cid <= 0)
            return -1;
        std::vector<Pending> pending;
        int taken = -1;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (event->type == SIPWIRE_CALL_INVITE)
                taken = NewCall(event, pending);
            else
                taken = CallEvent(event, pending);
        }
        for (Pending& p : pending)
            Notify(kCallPortGuid, p.id, *p.doc);
        return taken;
    }

private:
    struct Call
    {
        bool outgoing = false;
        bool answered = false;  // outgoing: 2xx came; incoming: we answered 200
        bool ringing = false;
        int session = 0;
        int inviteTid = 0;
        std::string remoteUri;
        std::string localSdp;
    };

    static std::string Data(CXML& doc, const char* path)
    {
        std::string value;
        doc.GetDataByPath(path, value);
        return value;
    }

    int Refuse(CXML* out, int code, const std::string& reason)
    {
        Answer(out, code);
        if (out)
            out->AddChildElem("reason", reason.c_str());
        return code;
    }

    // One of mediaport's session commands; false (with mediaport's reason) when it refused.
    static bool MediaCommand(int id, int session, const std::string* sdp, CXML* result, std::string* reason)
    {
        CXML in, local;
        CXML* out = result ? result : &local;
        in.AddElem("media");
        if (session > 0)
            in.AddChildElem("session-id", session);
        if (sdp)
            in.AddChildElem("sdp", sdp->c_str());
        const int rc = XSExecuteCommand(kMediaPortGuid, id, &in, out);
        std::string ret;
        out->GetDataByPath("/media/ret", ret);
        if (rc == 0 && (ret.empty() || ret == "0"))
            return true;
        if (reason) {
            out->GetDataByPath("/media/reason", *reason);
            if (reason->empty())
                *reason = "no media";
        }
        return false;
    }

    static std::string Body(const qsip_message* message)
    {
        qsip_body* body = nullptr;
        if (!message || qsip_message_get_body(message, 0, &body) < 0 || !body || !body->body)
            return std::string();
        return std::string(body->body, body->length);
    }

    // Whether the request of server transaction tid came from the proxy of callsig's preset route:
    // the datagram's sender address and port are the route's (a Via names whatever its writer
    // wants). True while no route is set.
    static bool FromPresetRoute(int tid)
    {
        char route[256] = {0};
        callsig_GetPresetRouteHost(route, sizeof route);
        if (!*route)
            return true;
        char host[256] = {0};
        int port = 0;
        if (sipwire_transaction_source(tid, host, sizeof host, &port) != 0)
            return false;
        return std::strcmp(host, route) == 0 && port == callsig_GetPresetRoutePort();
    }

    // Under m_lock and the stack's lock: answers the INVITE of tid with a failure.
    static void Refuse(int tid, int status)
    {
        qsip_message* answer = nullptr;
        if (sipwire_call_build_answer(tid, status, &answer) == 0 && answer)
            sipwire_call_send_answer(tid, status, answer);
    }

    static std::unique_ptr<CXML> CallDoc(int cid)
    {
        auto doc = std::make_unique<CXML>();
        doc->AddElem("call");
        doc->AddChildElem("id", cid);
        return doc;
    }

    int NewCall(sipwire_event* event, std::vector<Pending>& pending)
    {
        const qsip_message* invite = event->message;
        if (!invite)
            return -1;
        if (!FromPresetRoute(event->tid)) {
            Refuse(event->tid, 403);
            return 0;
        }
        if (static_cast<int>(m_calls.size()) >= m_maxCalls) {
            Refuse(event->tid, 486);
            return 0;
        }
        const std::string offer = Body(invite);
        CXML answer;
        if (offer.empty() || !MediaCommand(callparts::kMediaCmdAnswerOffer, 0, &offer, &answer, nullptr)) {
            Refuse(event->tid, 488);
            return 0;
        }
        Call call;
        call.session = std::atoi(Data(answer, "/media/session-id").c_str());
        call.localSdp = Data(answer, "/media/sdp");
        call.inviteTid = event->tid;
        qsip_from* asserted = nullptr;
        if (qsip_message_get_p_asserted_identity(invite, 0, &asserted) >= 0 && asserted)
            call.remoteUri = callparts::UriOf(asserted);
        qsip_from_free(asserted);  // a parsed copy
        if (call.remoteUri.empty())
            call.remoteUri = callparts::UriOf(qsip_message_get_from(invite));
        qsip_message* ringing = nullptr;
        if (sipwire_call_build_answer(event->tid, 180, &ringing) == 0 && ringing) {
            callparts::ApplySystemContact(ringing);
            sipwire_call_send_answer(event->tid, 180, ringing);
        }
        m_calls[event->cid] = call;
        Pending p{callparts::kCallNtfAlerting, CallDoc(event->cid)};
        p.doc->AddChildElem("session-id", call.session);
        p.doc->AddChildElem("remote-uri", call.remoteUri.c_str());
        pending.push_back(std::move(p));
        return 0;
    }

    // Adds the 4105 of a call that ended and forgets it.
    void Closed(int cid, const char* reason, int status, std::vector<Pending>& pending)
    {
        auto it = m_calls.find(cid);
        if (it == m_calls.end())
            return;
        MediaCommand(callparts::kMediaCmdClose, it->second.session, nullptr, nullptr, nullptr);
        m_calls.erase(it);
        Pending p{callparts::kCallNtfClosed, CallDoc(cid)};
        if (reason)
            p.doc->AddChildElem("reason", reason);
        if (status > 0)
            p.doc->AddChildElem("rspcode", status);
        pending.push_back(std::move(p));
    }

    static const char* FailureReason(int status)
    {
        switch (status) {
            case 486:
            case 600:
                return "busy";
            case 603:
                return "reject";
            case 408:
            case 480:
                return "no-answer";
            case 487:
                return "cancelled";
            default:
                return "failed";
        }
    }

    int CallEvent(sipwire_event* event, std::vector<Pending>& pending)
    {
        auto it = m_calls.find(event->cid);
        if (it == m_calls.end()) {
            // Answers to the CANCEL or BYE of a call we ended ourselves.
            return event->type == SIPWIRE_CALL_RELEASED || event->type == SIPWIRE_CALL_REQUESTFAILURE ? 0
                                                                                                      : -1;
        }
        Call& call = it->second;
        const int status = callparts::StatusOf(event);
        switch (event->type) {
            case SIPWIRE_CALL_PROCEEDING:
            case SIPWIRE_CALL_ACK:
                return 0;
            case SIPWIRE_CALL_RINGING:
                if (!call.ringing) {
                    call.ringing = true;
                    pending.push_back({callparts::kCallNtfRinging, CallDoc(event->cid)});
                }
                return 0;
            case SIPWIRE_CALL_ANSWERED: {
                if (call.answered)
                    return 0;
                call.answered = true;
                const std::string sdp = Body(event->message);
                std::string reason;
                if (!MediaCommand(callparts::kMediaCmdTakeAnswer, call.session, &sdp, nullptr, &reason)) {
                    // No usable answer: the call is ended with a BYE and reported with its reason.
                    sipwire_call_terminate(event->cid, 0);
                    Closed(event->cid, "no-media", 488, pending);
                    return 0;
                }
                pending.push_back({callparts::kCallNtfTalking, CallDoc(event->cid)});
                return 0;
            }
            case SIPWIRE_CALL_REDIRECTED:
            case SIPWIRE_CALL_REQUESTFAILURE:
            case SIPWIRE_CALL_SERVERFAILURE:
            case SIPWIRE_CALL_GLOBALFAILURE:
                if (status == 401 || status == 407)
                    return 0;  // a challenge the digest library did not answer ends the call below
                Closed(event->cid, FailureReason(status), status, pending);
                return 0;
            case SIPWIRE_CALL_NOANSWER:
                Closed(event->cid, "no-answer", 408, pending);
                return 0;
            case SIPWIRE_CALL_CANCELLED:
                Closed(event->cid, "cancelled", 487, pending);
                return 0;
            case SIPWIRE_CALL_CLOSED:
            case SIPWIRE_CALL_RELEASED:
                Closed(event->cid, nullptr, 0, pending);
                return 0;
            case SIPWIRE_CALL_MESSAGE_NEW: {
                // Requests within the call: a new offer is refused (the call keeps its media),
                // INFO and OPTIONS are taken, anything else is not implemented.
                const char* method = event->message ? qsip_message_get_method(event->message) : nullptr;
                int answerStatus = 501;
                if (method && !std::strcmp(method, "INVITE"))
                    answerStatus = 488;
                else if (method && (!std::strcmp(method, "INFO") || !std::strcmp(method, "OPTIONS")))
                    answerStatus = 200;
                qsip_message* answer = nullptr;
                if (sipwire_message_build_response(&answer, answerStatus, event->tid) == 0 && answer)
                    sipwire_message_send_response(event->tid, answer);
                return 0;
            }
            default:
                return -1;
        }
    }

    std::map<int, Call> m_calls;
    int m_maxCalls = 1;
};

const ZVSCommandEntry CCallPort::s_commands[] = {
    ZVS_COMMAND(1, CCallPort::OnConfig), ZVS_COMMAND(2, CCallPort::OnNew),
    ZVS_COMMAND(3, CCallPort::OnAnswer), ZVS_COMMAND(4, CCallPort::OnClose), ZVS_END_COMMANDS};
const ZVSNotifyEntry CCallPort::s_notifies[] = {ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(CCallPort, CZVSObject)

CCallPort g_callport;
const ZvsServiceInfo kInfo = {kCallPortGuid, 2012, 9, 16, "callport: SIP calls", 40, 64, 256};

}  // namespace

CALLPART_ENTRY_POINTS(CALLPORT, kInfo, g_callport)
