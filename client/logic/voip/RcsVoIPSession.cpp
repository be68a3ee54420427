/*
 * Runs one VoIP call as a state machine with a thread of its own. Requests from the user,
 * notifications and timeouts arrive on other threads and only move the state, mostly through
 * ChangeIf; the thread wakes for the states that need work, and its handlers talk to the
 * negotiations, the SIP call and the client. Init must come before CallNew or InformNewProc. The
 * closed state is final, and OnUINtfEvent lets at most one ending event out to the UI. Separate
 * locks guard the state, the call, the negotiation list and the error code; where two are held
 * together, the list lock is taken before the state lock.
 */
#include "client/logic/voip/RcsVoIPSession.h"

#include "client/logic/voip/RcsVoIPNego.h"
#include "client/logic/voip/RcsVoipCall.h"
#include "client/logic/voip/RcsVoipClient.h"
#include "client/logic/voip/VoipEventDocument.h"
#include "client/logic/voip/VoipLog.h"
#include "client/logic/voip/VoipText.h"
#include "xml/CXML.h"

#include <cstdlib>
#include <cstring>

namespace RcsVoIP {

namespace {

const char kSessionFn[] = "RcsVoIP::RcsVoIPSession";
#define SESSION_LOG(level, ...) VOIP_LOG_IN((level), kSessionFn, __VA_ARGS__)

// Indexed by the state's number, so the order must match the state constants: a state inserted in
// one place must be inserted in the other.
const char* const kStateNames[] = {"none",
                                   "need_to_nego",
                                   "negotiating",
                                   "nego_time_out",
                                   "need_to_invite_reply",
                                   "inviting_replying",
                                   "invite_reply_time_out",
                                   "need_to_ring",
                                   "ringing",
                                   "ringing_time_out",
                                   "need_to_talk",
                                   "talking",
                                   "need_to_close",
                                   "need_to_be_closed",
                                   "closed"};

// The states whose handler the state thread runs.
bool HasHandler(int state)
{
    // The numbers are indexes into kStateNames: 1 is need_to_nego, 3 nego_time_out, 13
    // need_to_be_closed. The states left out either wait for an event or a timeout (2, 5, 8, 11),
    // have not begun (0) or are closed (14), which the thread tests separately. A new working
    // state must be added here and in the thread's switch, otherwise its handler does not run.
    switch (state) {
        case 1:
        case 3:
        case 4:
        case 6:
        case 7:
        case 9:
        case 10:
        case 12:
        case 13:
            return true;
        default:
            return false;
    }
}

std::mutex g_idLock;
int g_lastId = 0;

// Ids start at 1 and are shared by all sessions of the process, so two sessions do not get the
// same one and 0 is not handed out.
int NextSessionId()
{
    std::lock_guard<std::mutex> guard(g_idLock);
    return ++g_lastId;
}

// The UI's error number for a session's error code; 0 for "closing" (empty code), -1 for none.
int ErrorEventFor(const std::string& code, const char** line)
{
    // Codes come from three sources that share this table: negotiation answers, SIP close reasons
    // and response codes, and words the session sets itself. A null line means that nothing is
    // logged for the code.
    static const struct
    {
        const char* code;
        int event;
        const char* line;
    } kTable[] = {
        {"206000016", 10003, "协商阶段呼叫失败，返回错误码为：%s"},
        {"206000017", 10005, nullptr},
        {"206000021", 10001, nullptr},
        {"206000022", 10002, nullptr},
        {"206000023", 10004, "协商阶段对方正忙，返回错误码为：%s"},
        {"recipient-unavailable", 10006, "对方不在线"},
        {"busy", 30001, "sip 阶段对方正忙，返回错误码为：%s"},
        {"reject", 30001, "sip 阶段对方正忙，返回错误码为：%s"},
        {"486", 30001, "sip 阶段对方正忙，返回错误码为：%s"},
        {"cancelled", 30007, "呼叫被取消时，抛出30007"},
        {"no-answer", 30006, nullptr},
        {"invalid", -1, nullptr},
    };
    *line = nullptr;
    // No code was ever set, so the session ended normally; the caller turns 0 into a "closing"
    // event.
    if (code.empty()) {
        *line = "会话结束，session被正常关闭";
        return 0;
    }
    for (const auto& row : kTable) {
        if (code == row.code) {
            *line = row.line;
            // For "invalid" this is -1, which makes the caller raise no event at all.
            return row.event;
        }
    }
    *line = "呼叫失败，返回错误码为：%s";
    // Unlisted codes become the general failure: "sip-stack" and "call-new", which the session
    // sets itself, both end up as 10003.
    return 10003;
}

}  // namespace

// Only takes an id and stores its arguments; the thread starts in Init. The client and the handler
// may be null, and later uses check for that.
RcsVoIPSession::RcsVoIPSession(RcsVoipClient* client, VoIPEventHandler handler, const std::string& remoteId,
                               int role)
    : m_id(NextSessionId()), m_client(client), m_role(role), m_remoteId(remoteId), m_handler(handler)
{
}

RcsVoIPSession::~RcsVoIPSession()
{
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        // A session deleted before it finished (the client's end) ends its thread first.
        if (m_state != kClosed) {
            m_previous = m_state;
            m_state = kClosed;
        }
        // Wakes the thread if it is waiting; if it is inside a handler, it sees the closed state
        // at its next check.
        m_stateChanged.notify_all();
    }
    // The join must come before the call and the negotiations are released, because the thread's
    // handlers use both. For the same reason the session must not be deleted from its own thread:
    // a thread cannot join itself.
    if (m_thread.joinable())
        m_thread.join();
    if (!m_call)
        SESSION_LOG(2, "%s", "Session 最终没有进行 VoIP 呼叫");
    m_call.reset();
    std::lock_guard<std::mutex> guard(m_listLock);
    m_negos.clear();
}

// A snapshot: another thread may change the state right after the return. Decisions that must hold
// until the change belong in ChangeIf.
int RcsVoIPSession::GetState()
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_state;
}

// The closed state alone is not enough, since the last handler may still be running and raising
// its event. Waiting for the thread's end as well means that a deletion after this answers true
// does not interrupt it.
bool RcsVoIPSession::IsClosed()
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_state == kClosed && m_threadDone;
}

// Tests and changes the state under one lock, so of two threads that both want to leave the same
// state only one gets true. `allowed` runs with the lock held and must not call GetState or
// anything else that takes it, as the mutex is not recursive.
bool RcsVoIPSession::ChangeIf(const std::function<bool(int)>& allowed, int to)
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    if (!allowed(m_state))
        return false;
    SESSION_LOG(3, "Session(%p) 试图状态切换，原状态为 %d，新状态为 %d。", static_cast<void*>(this), m_state,
                to);
    if (m_state == kClosed)
        return false;  // final
    // Entering the same state again is refused, which also keeps the entry time, so a repeated
    // event cannot extend a timeout.
    if (m_state == to) {
        SESSION_LOG(1, "Session(%p) 试图切换到相同的状态。", static_cast<void*>(this));
        return false;
    }
    m_previous = m_state;
    m_state = to;
    // The start of the timeout that CheckTimeout measures for the waiting states.
    m_entered = m_client ? m_client->Now() : 0;
    m_stateChanged.notify_all();
    return true;
}

// Unconditional except for what ChangeIf itself refuses: leaving the closed state and re-entering
// the current one.
bool RcsVoIPSession::SetState(int to)
{
    return ChangeIf([](int) { return true; }, to);
}

// Succeeds only on a fresh session. If CallNew had already moved the state to need_to_nego, the
// first test would refuse it, hence the order Init first, then the call.
bool RcsVoIPSession::Init()
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    if (m_state != kNone || m_previous != kNone || m_thread.joinable()) {
        SESSION_LOG(0, "%s", "初始状态错误。");
        return false;
    }
    // Set while the state lock is held; the new thread blocks on that lock until Init returns.
    m_threadDone = false;
    try {
        m_thread = std::thread([this] { StateMachineProc(); });
    } catch (const std::system_error& error) {
        // No thread exists, so there is none to wait for; IsClosed can then answer true as soon as
        // the state is closed.
        m_threadDone = true;
        SESSION_LOG(0, "Session（%p）状态机动力线程失败，GetLastError() = %d", static_cast<void*>(this),
                    error.code().value());
        return false;
    }
    return true;
}

// The loop of the session's thread. It copies the state under the lock and runs the handler
// without it, so handlers may change the state and call the client freely.
void RcsVoIPSession::StateMachineProc()
{
    SESSION_LOG(2, "Session (%p) 状态机线程启动！", static_cast<void*>(this));
    for (;;) {
        int state;
        {
            std::unique_lock<std::mutex> guard(m_stateLock);
            // The condition is tested before sleeping, so a state set while a handler was running
            // is not missed, and a spurious wake-up goes back to sleep.
            m_stateChanged.wait(guard, [this] { return m_state == kClosed || HasHandler(m_state); });
            state = m_state;
        }
        if (state == kClosed)
            break;
        SESSION_LOG(3, "%s", kStateNames[state]);
        // The state may have changed again since it was copied. Most handlers therefore begin with
        // a ChangeIf from the expected state and do nothing if that fails.
        switch (state) {
            case kNeedToNego:
                OnNeedToNego();
                break;
            case kNegoTimeOut:
                OnNegoTimeOut();
                break;
            case kNeedToInviteReply:
                OnNeedToInviteorReply();
                break;
            case kInviteReplyTimeOut:
                OnInviteOrReplylTimeOut();
                break;
            case kNeedToRing:
                OnNeedToRing();
                break;
            case kRingingTimeOut:
                OnRingTimeOut();
                break;
            case kNeedToTalk:
                OnNeedToTalk();
                break;
            case kNeedToClose:
                OnNeedToClose();
                break;
            case kNeedToBeClosed:
                OnNeedToBeClosed();
                break;
            default:
                break;
        }
    }
    SESSION_LOG(2, "Session (%p) 状态机线程即将结束。", static_cast<void*>(this));
    // The very last access to the session's own state; after it IsClosed may answer true.
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_threadDone = true;
}

void RcsVoIPSession::CallNew()
{
    // Only starts the machine. The request itself is sent from OnNeedToNego on the session's
    // thread, so the caller is not held up by it.
    ChangeIf([](int s) { return s == kNone; }, kNeedToNego);
}

std::string RcsVoIPSession::GetCallId()
{
    std::lock_guard<std::mutex> guard(m_callLock);
    return m_call ? m_call->GetCallId() : std::string();
}

std::string RcsVoIPSession::GetMediaSessionId()
{
    std::lock_guard<std::mutex> guard(m_callLock);
    return m_call ? m_call->GetMediaSessionId() : std::string();
}

// The pointer remains the session's property. It stays valid until the destructor, because the
// call is created once and not replaced.
RcsVoipCall* RcsVoIPSession::GetCurrentSip()
{
    std::lock_guard<std::mutex> guard(m_callLock);
    if (!m_call)
        SESSION_LOG(1, "%s", "sipcall 为空");
    return m_call.get();
}

bool RcsVoIPSession::HasNego(const std::string& id)
{
    // The empty id is tested first so that this plain question does not produce the warning that
    // GetNegoById logs.
    return !id.empty() && GetNegoById(id) != nullptr;
}

// The returned object belongs to the list and disappears when AnswerAllNegos clears it, so the
// pointer should not be kept.
RcsVoIPNego* RcsVoIPSession::GetNegoById(const std::string& id)
{
    if (id.empty()) {
        SESSION_LOG(1, "%s", "nego id 为空");
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(m_listLock);
    for (const auto& nego : m_negos)
        if (nego->GetId() == id)
            return nego.get();
    return nullptr;
}

// The newest negotiation, or a new one if the list is empty. A caller normally gets its first one
// here, while a callee's has been added by InformNewProc.
RcsVoIPNego* RcsVoIPSession::GetCurrentNego()
{
    std::lock_guard<std::mutex> guard(m_listLock);
    if (m_negos.empty()) {
        try {
            m_negos.emplace_back(
                new RcsVoIPNego(this, m_client ? m_client->GetUserJid(m_remoteId) : std::string()));
        } catch (const std::bad_alloc&) {
            SESSION_LOG(0, "Session（%p）创建新协商对象失败", static_cast<void*>(this));
            return nullptr;
        }
    }
    return m_negos.back().get();
}

// Sends one answer to each waiting request and forgets them all, whether or not sending worked.
// With `busy` set, `registered` has no effect. The list stays locked throughout, so a request
// arriving meanwhile is added after the clearing and is not lost.
void RcsVoIPSession::AnswerAllNegos(bool busy, bool registered)
{
    std::lock_guard<std::mutex> guard(m_listLock);
    for (const auto& nego : m_negos) {
        if (busy)
            nego->ReplyBusy();
        else
            nego->Reply(registered);
    }
    m_negos.clear();
}

void RcsVoIPSession::InformNewProc(const std::string& negoId, const std::string& peerRegistrar)
{
    if (negoId.empty() || peerRegistrar.empty()) {
        SESSION_LOG(1, "%s", negoId.empty() ? "收到来电时，协商id为空。" : "收到来电时，对方注册IP为空。");
        // A session that never started would stay in state 0 for ever: it ends here.
        ChangeIf([](int s) { return s == kNone; }, kClosed);
        return;
    }
    // Held to the end, including the state changes below, so the new entry and the move to the
    // state that answers it cannot be separated by another thread. This fixes the lock order: list
    // first, then state.
    std::lock_guard<std::mutex> guard(m_listLock);
    m_peerRegistrar = peerRegistrar;
    const int state = GetState();
    // Once the call rings or talks, a further request is dropped without an answer.
    if (!m_negos.empty() &&
        (state == kNeedToRing || state == kRinging || state == kNeedToTalk || state == kTalking)) {
        SESSION_LOG(1, "%s", "在通话状态收到一路新的 nego");
        return;
    }
    for (const auto& nego : m_negos) {
        if (nego->GetId() == negoId) {
            SESSION_LOG(1, "%s", "已经存在相同的 Nego，此次消息被判定为重传");
            return;
        }
    }
    RcsVoIPNego* nego = nullptr;
    try {
        m_negos.emplace_back(
            new RcsVoIPNego(this, m_client ? m_client->GetUserJid(m_remoteId) : std::string()));
        nego = m_negos.back().get();
    } catch (const std::bad_alloc&) {
        SESSION_LOG(0, "%s", "创建 Nego 失败");
        return;
    }
    SESSION_LOG(2, "Session(%p) 创建新 Nego(%p) 成功。", static_cast<void*>(this), static_cast<void*>(nego));
    // The id must be set before the state changes, because the session's thread may answer the
    // request right after that, and Reply refuses an empty id.
    nego->SetId(negoId);
    // The first request starts the session. A later one that comes after the earlier ones were
    // answered sends it back for another round: "a" is answered and the list is cleared, then "b"
    // arrives in inviting_replying, and the step to need_to_invite_reply answers "b" alone. In
    // other states the request stays in the list for the next AnswerAllNegos.
    if (ChangeIf([](int s) { return s == kNone; }, kNeedToNego))
        return;
    if (ChangeIf([](int s) { return s == kInvitingReplying; }, kNeedToInviteReply))
        return;
    SESSION_LOG(1, "%s", "新建 Nego 后确定当前状态不为 none，不发起协商");
}

void RcsVoIPSession::OnNeedToNego()
{
    int previous;
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        // Read before the change below, which overwrites m_previous with need_to_nego.
        previous = m_previous;
    }
    if (!ChangeIf([](int s) { return s == kNeedToNego; }, kNegotiating))
        return;
    if (previous != kNone) {
        SESSION_LOG(1, "%s", "准备发起 nego 时发现初始状态不为 none");
        return;
    }
    RcsVoIPNego* nego = GetCurrentNego();
    if (!nego) {
        SESSION_LOG(0, "%s", "获取当前 pNego 失败。");
        return;
    }
    // The client decides whether this session may proceed or has to give way.
    if (m_client && m_client->IsUsableSession(this)) {
        std::string registrar;
        {
            std::lock_guard<std::mutex> guard(m_listLock);
            registrar = m_peerRegistrar;
        }
        // Registration is requested for both roles, and its completion comes back through
        // RegistedProc. The callee has nothing more to do here; the caller also tells the peer the
        // registrar that Register returned.
        const std::string target = m_client->Register(registrar);
        if (m_role == kCaller && nego->Initial(target)) {
            // The answer may have overtaken the request command.
            const std::string early = m_client->TakeEarlyNegoAnswer(nego->GetId());
            if (!early.empty()) {
                CXML answer(early.c_str());
                NtfInitialProc(&answer);
            }
        }
        return;
    }
    SESSION_LOG(1, "当前 Session(%p) 为无效 session，即将回复错误", static_cast<void*>(this));
    if (m_role == kCallee) {
        SESSION_LOG(1, "%s", "作为被叫协商应答忙");
        // The request is answered as busy before the session ends, so the peer learns of it at
        // once and need not wait for its own timeout.
        AnswerAllNegos(true, false);
        SetState(kNeedToBeClosed);
    } else {
        SESSION_LOG(1, "%s", "作为主叫即将关闭 Session");
        SetState(kNeedToClose);
    }
}

// Registration is finished, successfully or not. The callee moves on in both cases and looks at
// the result when it answers; the caller also needs the peer's acceptance. If that is still
// missing, NtfInitialProc makes the move when it arrives.
void RcsVoIPSession::RegistedProc()
{
    const int state = GetState();
    if (state != kNegotiating) {
        SESSION_LOG(1, "在非注册状态收到注册完成命令，当前状态为 %d。", state);
        return;
    }
    if (m_role == kCallee)
        ChangeIf([](int s) { return s == kNegotiating; }, kNeedToInviteReply);
    else if (m_role == kCaller) {
        if (m_accepted.load())
            ChangeIf([](int s) { return s == kNegotiating; }, kNeedToInviteReply);
    } else
        SESSION_LOG(1, "尚不支持的角色类型，role = %d", m_role);
}

void RcsVoIPSession::StackFailedProc()
{
    // A callee answers its peer as after any failed registration (an error reply); a caller has
    // nothing to call over and ends now, as a failed call.
    if (m_role != kCaller) {
        RegistedProc();
        return;
    }
    if (GetState() != kNegotiating)
        return;
    // Not in the error table, so the UI gets the general 10003.
    SetErrCode("sip-stack");
    ChangeIf([](int s) { return s == kNegotiating; }, kNeedToBeClosed);
}

// The peer's answer to the caller's request. The text "0" means accepted, any other code ends the
// session.
void RcsVoIPSession::NtfInitialProc(CXML* document)
{
    std::string code;
    if (GetState() != kNegotiating || !VoipPathText(document, "/voip/error-code", &code))
        return;
    if (code != "0") {
        std::string reason;
        VoipPathText(document, "/voip/error-reason", &reason);
        // This reason is more precise than its code and takes its place: the UI then gets 10006.
        // Otherwise the code counts, so 206000023 becomes 10004.
        SetErrCode(reason == "recipient-unavailable" ? reason : code);
        ChangeIf([](int s) { return s == kNegotiating; }, kNeedToBeClosed);
        return;
    }
    // Accepted first, registration checked after: whichever of the two comes last moves on.
    m_accepted = true;
    if (m_client && m_client->IsRegistered())
        ChangeIf([](int s) { return s == kNegotiating; }, kNeedToInviteReply);
}

void RcsVoIPSession::OnNegoTimeOut()
{
    if (!ChangeIf([](int s) { return s == kNegoTimeOut; }, kNeedToBeClosed))
        return;
    // Sent from the session's thread before it picks up need_to_be_closed. The event that
    // OnNeedToBeClosed raises afterwards is then held back as a second ending.
    RaiseErrorEvent(10005);
}

// The caller places the SIP call here; the callee prepares its call object and answers the waiting
// requests. A callee can pass through more than once if another request comes in.
void RcsVoIPSession::OnNeedToInviteorReply()
{
    if (!ChangeIf([](int s) { return s == kNeedToInviteReply; }, kInvitingReplying))
        return;
    const std::string ip = m_client ? m_client->GetLocalIp() : std::string();
    // Without a local address no call object is created. A caller then fails below with
    // "call-new", while a callee still sends its answers.
    if (ip.empty()) {
        SESSION_LOG(0, "%s", "本地IP为空");
    } else {
        RcsVoipCall* call = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_callLock);
            // Kept from an earlier round if there is one; only its configuration is renewed.
            if (!m_call) {
                try {
                    m_call.reset(new RcsVoipCall(this, m_client->GetUserUri(m_remoteId),
                                                 m_client->GetUserUri(m_client->GetUserId())));
                } catch (const std::bad_alloc&) {
                    SESSION_LOG(0, "%s", "为sip呼叫申请空间失败。");
                    return;
                }
            }
            call = m_call.get();
        }
        // Called after the lock is released, so that the id lookups of other threads do not wait
        // for it.
        call->Config(ip);
    }
    if (m_role == kCaller) {
        // Raised before the call is placed, so the UI hears of inviting ahead of any ringing or
        // failure.
        RaiseEvent("inviting");
        RcsVoipCall* call = GetCurrentSip();
        if (!call || !call->CallNew()) {
            // callport took no call (its media or its stack refused): the attempt ends now as a
            // failed call, instead of holding the session and the panel until the invite times out.
            SESSION_LOG(0, "%s", "呼叫未能发出，会话结束");
            SetErrCode("call-new");
            ChangeIf([](int s) { return s == kInvitingReplying; }, kNeedToBeClosed);
        } else if (m_client) {
            // What callport said about the call before NEW returned its id.
            for (const auto& notice : m_client->TakeEarlyCallNotices(call->GetCallId())) {
                CXML document(notice.second.c_str());
                if (notice.first == kNtfRinging)
                    NtfRingingProc(&document);
                else if (notice.first == kNtfTalking)
                    NtfTalkingProc(&document);
                else if (notice.first == kNtfClosed)
                    NtfClosedProc(&document);
            }
        }
    } else if (m_role == kCallee) {
        SESSION_LOG(2, "%s", "被叫准备发送 reply");
        // Read once, so the answers and the decision below rest on the same value.
        const bool registered = m_client && m_client->IsRegistered();
        AnswerAllNegos(false, registered);
        // A session that cannot be called gives up its place at the client, which frees it for
        // another; the session itself ends later by timeout or close.
        if (!registered && m_client)
            m_client->ClearUsableSession(this);
    }
}

// The incoming SIP call has reached the callee. True only if this session took the notice and
// moved on, which lets the client tell whether the notice found its session.
bool RcsVoIPSession::NtfAlertingProc(CXML* document)
{
    return document && m_role == kCallee &&
           ChangeIf([](int s) { return s == kInvitingReplying; }, kNeedToRing);
}

void RcsVoIPSession::NtfRingingProc(CXML* document)
{
    if (document && m_role == kCaller)
        ChangeIf([](int s) { return s == kInvitingReplying; }, kNeedToRing);
}

void RcsVoIPSession::NtfTalkingProc(CXML* document)
{
    // Ringing is optional: a peer that picks up at once takes the caller from inviting straight to
    // talking.
    if (document && m_role == kCaller)
        ChangeIf([](int s) { return s == kInvitingReplying || s == kRinging; }, kNeedToTalk);
}

void RcsVoIPSession::OnInviteOrReplylTimeOut()
{
    if (!ChangeIf([](int s) { return s == kInviteReplyTimeOut; }, kNeedToBeClosed))
        return;
    // A callee raises no error at this point; its ending event is left to OnNeedToBeClosed.
    if (m_role == kCaller)
        RaiseErrorEvent(30005);
}

void RcsVoIPSession::OnNeedToRing()
{
    if (!ChangeIf([](int s) { return s == kNeedToRing; }, kRinging))
        return;
    {
        // An incoming request set aside for the user's own call ("invalid") ends without a word
        // while it only negotiates. When it rings after all (the own call ended first, as when
        // both sides call at once), the user sees it and may take it: its end must reach the
        // windows like any call's, or a talk ended by the peer would count on.
        std::lock_guard<std::mutex> guard(m_errLock);
        if (m_errCode == "invalid") {
            SESSION_LOG(2, "%s", "a request set aside rings after all: its end is reported");
            m_errCode.clear();
        }
    }
    // The same state has two names for the UI: the caller hears "ringing", the callee "alerting".
    RaiseEvent(m_role == kCaller ? "ringing" : "alerting");
}

void RcsVoIPSession::AcceptProc()
{
    // Only an incoming call that is ringing can be accepted; a second press or one that comes too
    // late changes nothing. The SIP answer is sent by OnNeedToTalk.
    if (m_role == kCallee)
        ChangeIf([](int s) { return s == kRinging; }, kNeedToTalk);
}

void RcsVoIPSession::OnRingTimeOut()
{
    if (!ChangeIf([](int s) { return s == kRingingTimeOut; }, kNeedToBeClosed))
        return;
    // The same timeout has two meanings: for the caller nobody answered (30006), for the callee
    // the call was missed (30007).
    if (m_role == kCaller) {
        RaiseErrorEvent(30006);
    } else {
        SESSION_LOG(1, "%s", "Ring时超时，抛出30007");
        RaiseErrorEvent(30007);
    }
}

void RcsVoIPSession::OnNeedToTalk()
{
    if (!ChangeIf([](int s) { return s == kNeedToTalk; }, kTalking))
        return;
    // The caller is here because the peer picked up and reports it. The callee is here because its
    // user accepted and still has to tell the peer.
    if (m_role == kCaller)
        RaiseEvent("talking");
    else if (m_role == kCallee) {
        if (RcsVoipCall* call = GetCurrentSip())
            call->Accept();
    } else
        SESSION_LOG(1, "%s", "双方role未定");
}

// Ends the session from this side. The tests and the change share one lock instead of going
// through ChangeIf, because a session that has not started goes directly to closed while all
// others need the thread to hang up.
void RcsVoIPSession::CloseProc()
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    if (m_state == kClosed)
        return;
    if (m_state == kNone) {
        // Nothing started: the session ends at once, so no close-all waits for it.
        SESSION_LOG(1, "%s", "状态为none不可以close");
        m_previous = m_state;
        m_state = kClosed;
        m_stateChanged.notify_all();
        return;
    }
    if (m_state == kNeedToClose) {
        SESSION_LOG(1, "Session(%p) 试图切换到相同的状态。", static_cast<void*>(this));
        return;
    }
    m_previous = m_state;
    m_state = kNeedToClose;
    m_entered = m_client ? m_client->Now() : 0;
    m_stateChanged.notify_all();
}

// The end requested from this side hangs up, frees the client's place and raises no event, in
// contrast to OnNeedToBeClosed.
void RcsVoIPSession::OnNeedToClose()
{
    if (RcsVoipCall* call = GetCurrentSip())
        call->Close();
    if (m_client)
        m_client->ClearUsableSession(this);
    SetState(kClosed);
}

void RcsVoIPSession::NtfClosedProc(CXML* document)
{
    if (!document) {
        SESSION_LOG(1, "%s", "Close 事件上抛参数为空");
    } else {
        std::string reason;
        if (VoipPathText(document, "/call/reason", &reason)) {
            // The reason is stored first and a response code of 486 then replaces it: "reject"
            // with 486 is kept as "486". Without a reason the earlier code stays, and if there was
            // none the end counts as normal.
            SetErrCode(reason);
            std::string code;
            if (VoipPathText(document, "/call/rspcode", &code)) {
                if (code == "486") {
                    SESSION_LOG(1, "%s", "对方返回close rspcode 为486");
                    SetErrCode("486");
                } else {
                    SESSION_LOG(2, "%s", "close事件的rspcode不为486或者为空");
                }
            } else {
                SESSION_LOG(2, "%s", "未找到rspcode节点");
            }
        } else {
            SESSION_LOG(2, "%s", "会话结束， 正常被关闭");
        }
    }
    // A close from this side that is already under way wins, so the peer's notice does not turn it
    // into an ending with an event.
    if (!ChangeIf([](int s) { return s != kNeedToClose && s != kClosed; }, kNeedToBeClosed))
        SESSION_LOG(1, "%s", "当前session正在关闭中，不接受ntfClose事件");
}

// Every end that was not requested here leads through this handler: a refusal, a timeout, a
// failure or the peer hanging up.
void RcsVoIPSession::OnNeedToBeClosed()
{
    if (!ChangeIf([](int s) { return s == kNeedToBeClosed; }, kClosed))
        return;
    // The state is final now; the thread leaves its loop after this handler, and IsClosed waits
    // for that, so the event below still goes out from a live session.
    if (m_client)
        m_client->ClearUsableSession(this);
    SESSION_LOG(2, "%s", "关闭 VoIP 通话");
    RcsVoipCall* call;
    {
        std::lock_guard<std::mutex> guard(m_callLock);
        call = m_call.get();
    }
    if (call)
        call->Close();
    else
        SESSION_LOG(1, "%s", "被动关闭sip会话时发现sipcall对象指针为空");
    // Read after the call is closed, then translated: "no-answer" raises error 30006, an empty
    // code "closing", and "invalid" nothing.
    const std::string code = GetErrCode();
    const char* line = nullptr;
    const int event = ErrorEventFor(code, &line);
    if (line)
        SESSION_LOG(2, line, code.c_str());
    if (event == 0)
        RaiseEvent("closing");
    else if (event > 0)
        RaiseErrorEvent(event);
}

// The last non-empty code wins. Ignoring an empty one keeps a known cause from being erased by a
// notice that carries none.
void RcsVoIPSession::SetErrCode(const std::string& code)
{
    if (code.empty()) {
        SESSION_LOG(1, "%s", "当前错误码为空字符串");
        return;
    }
    std::lock_guard<std::mutex> guard(m_errLock);
    m_errCode = code;
    SESSION_LOG(2, "当前错误码为 %s", code.c_str());
}

std::string RcsVoIPSession::GetErrCode()
{
    std::lock_guard<std::mutex> guard(m_errLock);
    return m_errCode;
}

// Called from outside with the current tick, which must come from the same clock as the client's
// Now(). It only moves the state; the event and the clean-up follow on the session's thread.
void RcsVoIPSession::CheckTimeout(uint32_t now)
{
    int to = -1;
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        // For example, entered at 0xFFFFFF00 and checked at 0x00000100 gives 0x200, that is 512
        // ms.
        const uint32_t elapsed = now - m_entered;  // unsigned: right across the tick's wrap
        if (m_state == kNegotiating && elapsed > kNegoTimeoutMs)
            to = kNegoTimeOut;
        else if (m_state == kInvitingReplying && elapsed > kInviteTimeoutMs)
            to = kInviteReplyTimeOut;
        else if (m_state == kRinging && elapsed > kRingTimeoutMs)
            to = kRingingTimeOut;
        // Either no limit has been exceeded or the state has none, as while talking. Exactly
        // reaching a limit is not enough, the comparisons are strict.
        if (to < 0)
            return;
        if (to == kInviteReplyTimeOut)
            SESSION_LOG(1, "%s", "inviting_replying 状态超时");
        m_previous = m_state;
        m_state = to;
        m_entered = now;
        m_stateChanged.notify_all();
    }
}

void RcsVoIPSession::NtfNetStateProc(CXML* document)
{
    std::string text;
    // The document must carry this node, but its value is not used; the next lookup overwrites the
    // text.
    if (!VoipPathText(document, "/media/net-err", &text))
        return;
    if (!VoipPathText(document, "/media/net-level", &text))
        return;
    const int level = std::atoi(text.c_str());
    // Reports repeat, and the UI hears of changes only: levels 3, 3, 2 raise two events at most.
    if (level == m_lastNetLevel)
        return;
    // Stored before the check below, because EndIfPeerGone reads it from the member.
    m_lastNetLevel = level;
    RaiseNetQualityEvent(level);
    if (level == 0)
        EndIfPeerGone();
}

void RcsVoIPSession::PeerPresenceProc(bool available)
{
    m_peerUnavailable = !available;
    if (!available)
        EndIfPeerGone();
}

// Presence and media level arrive independently, so both procedures call this and whichever comes
// second ends the call. One sign alone is not enough: a peer shown as offline may still be heard.
// The code set here reaches the UI as 10006.
void RcsVoIPSession::EndIfPeerGone()
{
    if (!m_peerUnavailable || m_lastNetLevel != 0 || GetState() != kTalking)
        return;
    SESSION_LOG(1, "Session(%p) 对方已离线且没有媒体，结束通话", static_cast<void*>(this));
    SetErrCode("recipient-unavailable");
    ChangeIf([](int s) { return s == kTalking; }, kNeedToBeClosed);
}

// Applies to an existing call only. A mute requested before the SIP call is created is logged and
// not remembered.
void RcsVoIPSession::SetSpkForbid(bool mute)
{
    std::lock_guard<std::mutex> guard(m_callLock);
    if (m_call)
        m_call->SetSpkForbid(mute);
    else
        SESSION_LOG(1, "%s", "sipcall 为空");
}

// Follows the same rule as the speaker: without a call the request is dropped.
void RcsVoIPSession::SetMicForbid(bool mute)
{
    std::lock_guard<std::mutex> guard(m_callLock);
    if (m_call)
        m_call->SetMicForbid(mute);
    else
        SESSION_LOG(1, "%s", "sipcall 为空");
}

void RcsVoIPSession::OnUINtfEvent(const std::string& type, int netQuality, int errorCode)
{
    if (type.empty()) {
        SESSION_LOG(1, "%s", "准备抛出事件时发现类型为空。");
        return;
    }
    if (!m_handler) {
        SESSION_LOG(1, "%s", "准备抛出事件时发现回调函数指针为空");
        return;
    }
    // Built before the ending check, so an event whose document comes out empty does not use up
    // the one ending event.
    const std::string text = BuildVoipEventDocument(type, m_id, m_remoteId, m_role, netQuality, errorCode);
    if (text.empty())
        return;
    SESSION_LOG(2, "准备上抛事件，参数如下：%s", text.c_str());
    const bool final = type == "error" || type == "closing";
    if (final) {
        // Exchange sets the flag and returns the old value in one step, so if two threads bring an
        // ending event at once, only one of them passes.
        if (m_finalSent.exchange(true)) {
            SESSION_LOG(1, "%s", "已经上抛过异常结束消息，不再上抛其他事件");
            return;
        }
        SESSION_LOG(2, "%s", "准备上抛结束性事件！");
    } else if (m_finalSent.load()) {
        SESSION_LOG(1, "%s", "已经上抛过异常结束消息，不再上抛其他事件");
        return;
    }
    // Runs on the thread that raised the event, which may be the session's own. The text belongs
    // to a local string, so a handler that needs it later must copy it.
    m_handler(text.c_str());
}

}  // namespace RcsVoIP
