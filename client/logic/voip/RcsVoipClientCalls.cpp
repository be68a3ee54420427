// The call-facing half of the VoIP client: the sessions of outgoing calls and of incoming
// negotiation requests, the one active session, the routing of the negotiation, call and media
// notifications to their sessions, the user's accept, close, mute and volume requests, and the
// ring tone. A session that a lookup found is used only while the sessions lock is held, so the
// time-out tester cannot delete it meanwhile.
#include "client/logic/voip/RcsVoIPNego.h"
#include "client/logic/voip/RcsVoIPSession.h"
#include "client/logic/voip/RcsVoipCall.h"
#include "client/logic/voip/RcsVoipClient.h"
#include "client/logic/voip/VoipLog.h"
#include "client/logic/voip/VoipText.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <cstdlib>
#include <vector>

namespace RcsVoIP {

namespace {

const char kCallsFn[] = "RcsVoIP::RcsVoipClient";
#define CALLS_LOG(level, ...) VOIP_LOG_IN((level), kCallsFn, __VA_ARGS__)

}  // namespace

// Counts the sessions still in the list, so a finished one is included until the tester deletes
// it, and so is a callee session that never became the active one.
size_t RcsVoipClient::SessionCount()
{
    RMutexGuard guard(&m_sessionsLock);
    return m_sessions.size();
}

std::string RcsVoipClient::GetUserJid(const std::string& id) const
{
    if (id.empty()) {
        CALLS_LOG(1, "%s", "获取 Uri 时 strId 为空");
        return std::string();
    }
    if (m_imDomain.empty()) {
        CALLS_LOG(1, "%s", "获取 Uri 时发现服务器域为空");
        return id;
    }
    // Nothing is inserted between the two parts, so any separator has to be in m_imDomain already.
    return id + m_imDomain;
}

// Takes the text between the first ':' and the next '@' and trims blanks. For "sip:alice@host" the
// colon is at 3 and the '@' at 9, so characters 4 to 8 give "alice". Text without a colon is read
// from its start, and text without an '@' to its end. An empty result means that no id could be
// found, which InformNtfProc refuses.
std::string RcsVoipClient::GetUserIdFromUri(const std::string& text)
{
    if (text.empty())
        return std::string();
    const size_t colon = text.find(':');
    const size_t at = text.find('@');
    // An '@' ahead of the first colon means that the colon belongs to a port and not to a scheme:
    // "alice@host:5060" gives an empty id here, where reading on from the colon would give "5060".
    if (at != std::string::npos && colon != std::string::npos && at < colon)
        return std::string();
    const size_t start = colon == std::string::npos ? 0 : colon + 1;
    const size_t end = text.find('@', start);
    std::string id = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t first = id.find_first_not_of(kVoipBlanks);
    if (first == std::string::npos)
        return std::string();
    // The check above proved that a non-blank character exists, so the backward search finds one
    // too and the length is at least 1.
    return id.substr(first, id.find_last_not_of(kVoipBlanks) - first + 1);
}

RcsVoIPSessionBase* RcsVoipClient::GetSessionById(int sessionId)
{
    // NewCall reports failure as -1, so a caller that passes its result on unchecked ends here
    // with null.
    if (sessionId < 0) {
        CALLS_LOG(1, "%s", "准备获取 RcsVoIPSession 是发现 id 非法");
        return nullptr;
    }
    // Callers such as AcceptCall and CloseCall already hold this lock when they get here, so the
    // lookup relies on the same thread being able to take it again.
    RMutexGuard guard(&m_sessionsLock);
    for (RcsVoIPSessionBase* session : m_sessions)
        if (session && session->GetId() == sessionId)
            return session;
    CALLS_LOG(1, "根据指定的 id（%d） 没有找到 session", sessionId);
    return nullptr;
}

// Returns the first match in the order the sessions were added. Only sessions of the given role
// are considered, so a caller that accepts either role has to search twice, as ClosedNtfProc and
// NetQualityChangeNtfProc do.
RcsVoIPSessionBase* RcsVoipClient::GetSessionById(const std::string& key, int kind, int role)
{
    // An empty key must not reach the comparisons, where it would match a session whose own id is
    // still empty. A notification that lacks its id therefore finds no session.
    if (key.empty())
        return nullptr;
    RMutexGuard guard(&m_sessionsLock);
    for (RcsVoIPSessionBase* session : m_sessions) {
        if (!session || session->GetRole() != role)
            continue;
        bool hit = false;
        switch (kind) {
            case kByNego:
                hit = session->HasNego(key);
                break;
            case kByCallId:
                hit = session->GetCallId() == key;
                break;
            case kByMediaSession:
                hit = session->GetMediaSessionId() == key;
                break;
            case kByRemoteId:
                hit = session->GetRemoteId() == key;
                if (hit)
                    CALLS_LOG(2, "%s", "通过对端UserId，获取到了一路会话");
                break;
            default:
                break;
        }
        if (hit)
            return session;
    }
    return nullptr;
}

// Compares pointers only and does not touch the session. m_activeLock is taken inside the sessions
// lock by the notification handlers, so code that holds m_activeLock must not go on to take the
// sessions lock.
bool RcsVoipClient::IsUsableSession(RcsVoIPSessionBase* session)
{
    if (!session) {
        CALLS_LOG(1, "%s", "使用空指针判定是否有效");
        return false;
    }
    std::lock_guard<std::mutex> guard(m_activeLock);
    return m_activeSession == session;
}

void RcsVoipClient::ClearUsableSession(RcsVoIPSessionBase* session)
{
    std::lock_guard<std::mutex> guard(m_activeLock);
    // A session may give up the active role only if it still has it. When NewCall has replaced a
    // negotiating callee session, the later clean-up of that session fails this test and leaves
    // the new call's pointer and flag alone.
    if (!session || m_activeSession != session)
        return;
    CALLS_LOG(2, "当前有效session为：%d 即将设置为0", session->GetId());
    m_activeSession = nullptr;
    m_inCall = false;
}

// The lock covers only the reading of the pointer. To use the result, hold the sessions lock from
// before this call, as NewCall and SetVolume do, or the tester may delete the session in between.
RcsVoIPSessionBase* RcsVoipClient::GetActiveSession()
{
    std::lock_guard<std::mutex> guard(m_activeLock);
    return m_activeSession;
}

// The new session is neither in the list nor active yet: the caller of this method owns it until
// it has pushed it to m_sessions, and decides itself about the active role.
RcsVoIPSession* RcsVoipClient::NewSession(const std::string& peer, int role)
{
    RcsVoIPSession* session = nullptr;
    try {
        session = new RcsVoIPSession(this, m_eventHandler, peer, role);
    } catch (const std::bad_alloc&) {
        CALLS_LOG(0, "%s", "创建对象失败，内存溢出");
        return nullptr;
    }
    CALLS_LOG(2, "VoIP Session(%p) 创建成功.", static_cast<void*>(session));
    return session;
}
int RcsVoipClient::NewCall(const std::string& peer)
{
    if (GetState() == kNotStarted) {
        CALLS_LOG(1, "%s", "Client 状态机尚未启动，无法发起呼叫。");
        return -1;
    }
    // Held to the end of the method, so the checks, the choice of the active session and the start
    // form one step: two simultaneous calls cannot both pass the checks, and the tester cannot
    // delete the session before its id is returned.
    RMutexGuard guard(&m_sessionsLock);
    RcsVoIPSessionBase* active = GetActiveSession();
    // CloseCall and ClosedNtfProc reset m_inCall at once but leave the active pointer set. An
    // outgoing session that is still winding down therefore keeps refusing new calls here until
    // ClearUsableSession has run for it.
    if (active && active->GetRole() == RcsVoIPSessionBase::kCaller) {
        CALLS_LOG(1, "%s", "当前存在一路作为主叫的会话。");
        return -1;
    }
    if (m_inCall.load()) {
        CALLS_LOG(1, "%s", "当前正在进行另一路会话。");
        return -1;
    }
    RcsVoIPSession* session = NewSession(peer, RcsVoIPSessionBase::kCaller);
    if (!session)
        return -1;
    {
        std::lock_guard<std::mutex> activeGuard(m_activeLock);
        if (!m_activeSession) {
            CALLS_LOG(2, "设置当前活动会话为 Session(%p)", static_cast<void*>(session));
        } else {
            // An incoming request that only negotiates loses the active role to the user's call.
            CALLS_LOG(1, "%s", "当前存在另一路本端作为被叫的通话，但是尚未开始呼叫");
            m_activeSession->SetErrCode("invalid");
        }
        // Set with the active session and before the session's thread runs: a session that closes
        // at once (an early error answer) clears both under this lock, and no flag outlives it.
        m_activeSession = session;
        m_inCall = true;
    }
    // Listed before it is started, so that a notification which gets the sessions lock after this
    // method finds the session.
    m_sessions.push_back(session);
    session->Init();
    session->CallNew();
    // The hook runs with the sessions lock still held, so one that waits for another thread
    // needing that lock would block for good.
    if (m_afterCallStarted)
        m_afterCallStarted(session->GetId());
    return session->GetId();
}

int RcsVoipClient::InformNtfProc(CXML* document)
{
    if (!document) {
        CALLS_LOG(0, "%s", "pIn 参数为空");
        return -1;
    }
    if (GetState() == kNotStarted) {
        CALLS_LOG(1, "%s", "Client 状态机尚未启动，无法发起呼叫。");
        return -1;
    }
    if (m_inCall.load())
        CALLS_LOG(1, "%s", "当前正在进行另一路会话。");
    std::string negoId, from, addr;
    VoipPathText(document, "/voip/session-id", &negoId);
    VoipPathText(document, "/voip/from", &from);
    VoipPathText(document, "/voip/addr", &addr);
    const std::string peer = GetUserIdFromUri(from);
    if (peer.empty()) {
        CALLS_LOG(1, "%s", "inform收到对端id为空");
        return -1;
    }
    // Keeps lookup and creation together, so two requests from one peer handled at the same time
    // cannot both miss and create a session each.
    RMutexGuard guard(&m_sessionsLock);
    RcsVoIPSessionBase* session = GetSessionById(peer, kByRemoteId, RcsVoIPSessionBase::kCallee);
    // A session is reused only if it is the active one and no call is under way, for example when
    // the same peer sends a second request while still negotiating. In the other cases the request
    // gets a session of its own.
    if (!session || !IsUsableSession(session) || m_inCall.load()) {
        RcsVoIPSession* created = NewSession(peer, RcsVoIPSessionBase::kCallee);
        if (!created)
            return -1;
        {
            std::lock_guard<std::mutex> activeGuard(m_activeLock);
            // The first session takes the active role and later ones go without it. A request from
            // B during a call with A still gets a session and is handed its negotiation below, but
            // IsUsableSession is false for it. m_inCall is left as it is, because negotiating is
            // not yet a call; AlertingNtfProc sets it.
            if (m_activeSession) {
                CALLS_LOG(1, "当前活动会话为 %d，新建的 Session(%p) 被判定为无效。", m_activeSession->GetId(),
                          static_cast<void*>(created));
            } else {
                CALLS_LOG(2, "设置当前活动会话为 Session(%p)", static_cast<void*>(created));
                m_activeSession = created;
            }
        }
        m_sessions.push_back(created);
        created->Init();
        session = created;
    }
    session->InformNewProc(negoId, addr);
    return 0;
}

int RcsVoipClient::InitialNtfProc(CXML* document)
{
    std::string negoId;
    if (!VoipPathText(document, "/voip/session-id", &negoId)) {
        CALLS_LOG(1, "%s", "无 session id");
        return -1;
    }
    // Taken before the lookup and held until the answer is kept. A session that stores its id
    // first and then calls TakeEarlyNegoAnswer cannot miss the answer: either the lookup here sees
    // the id, or the answer is in the list before the session can read it. The order is
    // m_earlyLock, then the sessions lock, in all handlers that take both.
    std::lock_guard<std::mutex> early(m_earlyLock);
    RMutexGuard guard(&m_sessionsLock);
    RcsVoIPSessionBase* session = GetSessionById(negoId, kByNego, RcsVoIPSessionBase::kCaller);
    if (!session) {
        // The result is -1 even though the document has been kept for later.
        KeepEarly("nego:" + negoId, kVoipNtfInitial, document);
        return -1;
    }
    session->NtfInitialProc(document);
    return 0;
}

void RcsVoipClient::KeepEarly(const std::string& key, int notifyId, CXML* document)
{
    // Kept for a request still on its way; a few at most, the oldest go first.
    if (key.back() == ':' || !document)
        return;
    // With eight notices waiting, a ninth pushes out the first. This bounds the list, since
    // notices for ids that no session ever claims are not removed in any other way.
    if (m_earlyAnswers.size() >= 8)
        m_earlyAnswers.erase(m_earlyAnswers.begin());
    // Stored as text, so the notice does not depend on how long the caller keeps its document.
    m_earlyAnswers.push_back({key, notifyId, document->GetDoc()});
}

// Removes the notices of one key and returns them in order of arrival, so ringing, talking and
// closed can be replayed as they came. m_earlyLock is not recursive and comes before the sessions
// lock: do not call this from inside a handler that holds it, nor while holding the sessions lock.
std::vector<std::pair<int, std::string>> RcsVoipClient::TakeEarly(const std::string& key)
{
    std::vector<std::pair<int, std::string>> out;
    std::lock_guard<std::mutex> early(m_earlyLock);
    for (auto it = m_earlyAnswers.begin(); it != m_earlyAnswers.end();) {
        if (it->key == key) {
            out.emplace_back(it->notifyId, it->document);
            it = m_earlyAnswers.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

std::string RcsVoipClient::TakeEarlyNegoAnswer(const std::string& negoId)
{
    // Takes out all answers kept under this id but returns only the first; a repeated answer is
    // dropped with them. Empty text means that none was waiting.
    const auto kept = TakeEarly("nego:" + negoId);
    return kept.empty() ? std::string() : kept.front().second;
}

int RcsVoipClient::AlertingNtfProc(CXML* document)
{
    std::string callId, media, uri;
    VoipPathText(document, "/call/id", &callId);
    VoipPathText(document, "/call/session-id", &media);
    VoipPathText(document, "/call/remote-uri", &uri);
    const std::string peer = GetUserIdFromUri(uri);
    bool taken = false;
    if (!peer.empty()) {
        // An incoming call is matched by its peer, because its call id is new to this side. The
        // ids are handed over through Init before NtfAlertingProc runs, and the later closed
        // notice finds the session by that call id.
        RMutexGuard guard(&m_sessionsLock);
        for (RcsVoIPSessionBase* session : m_sessions) {
            if (!session || session->GetRemoteId() != peer)
                continue;
            if (IsUsableSession(session))
                m_inCall = true;
            if (RcsVoipCall* call = session->GetCurrentSip())
                call->Init(callId, media);
            // The call stands on the left of || on purpose: the other way round, the first session
            // to take the notice would keep the later ones from being told.
            taken = session->NtfAlertingProc(document) || taken;
        }
    }
    if (!taken && !callId.empty()) {
        // A call that no negotiation announced (a peer who wrote to the SIP port on his own): it
        // is declined at once, or it would hold callport's one call slot and every later call
        // would be answered busy.
        CALLS_LOG(1, "declined call %s from %s: no session waits for it", callId.c_str(), uri.c_str());
        RcsVoipCall::CloseCallPortCall(callId, 603);
    }
    return -1;
}

int RcsVoipClient::RingingNtfProc(CXML* document)
{
    std::string callId;
    VoipPathText(document, "/call/id", &callId);
    // Holds both locks over lookup and keeping, for the same reason as in InitialNtfProc. Here the
    // id at risk is the call id, which callport may use in a notice before the session has stored
    // it.
    std::lock_guard<std::mutex> early(m_earlyLock);
    RMutexGuard guard(&m_sessionsLock);
    RcsVoIPSessionBase* session = GetSessionById(callId, kByCallId, RcsVoIPSessionBase::kCaller);
    if (!session) {
        CALLS_LOG(1, "%s", "未找到对应的对话指针");
        KeepEarly("call:" + callId, kNtfRinging, document);
        return -1;
    }
    session->NtfRingingProc(document);
    return 0;
}

int RcsVoipClient::TalkingNtfProc(CXML* document)
{
    std::string callId;
    VoipPathText(document, "/call/id", &callId);
    // Kept under the same key as the ringing notice, so a session that asks late gets both from
    // one TakeEarly, ringing first if it came first.
    std::lock_guard<std::mutex> early(m_earlyLock);
    RMutexGuard guard(&m_sessionsLock);
    RcsVoIPSessionBase* session = GetSessionById(callId, kByCallId, RcsVoIPSessionBase::kCaller);
    if (!session) {
        KeepEarly("call:" + callId, kNtfTalking, document);
        return -1;
    }
    session->NtfTalkingProc(document);
    return 0;
}

int RcsVoipClient::ClosedNtfProc(CXML* document)
{
    CALLS_LOG(2, "收到被动挂机的信息，内容为：%s", document ? document->GetDoc().c_str() : "");
    std::string callId;
    VoipPathText(document, "/call/id", &callId);
    std::lock_guard<std::mutex> early(m_earlyLock);
    RMutexGuard guard(&m_sessionsLock);
    // The other side can hang up whichever side placed the call, so both roles are searched, the
    // callee first.
    RcsVoIPSessionBase* session = GetSessionById(callId, kByCallId, RcsVoIPSessionBase::kCallee);
    if (!session)
        session = GetSessionById(callId, kByCallId, RcsVoIPSessionBase::kCaller);
    if (!session) {
        CALLS_LOG(1, "%s", "根据 call - id 未找到 session 对象");
        KeepEarly("call:" + callId, kNtfClosed, document);
        return -1;
    }
    CALLS_LOG(2, "%s", "被动挂机");
    // Only the active session's end frees the flag. If a side session closes, such as a request
    // that came during a call, the running call must go on blocking new ones.
    if (IsUsableSession(session))
        m_inCall = false;
    session->NtfClosedProc(document);
    return 0;
}

void RcsVoipClient::PeerPresenceNtfProc(const std::string& peer, bool available)
{
    if (peer.empty())
        return;
    // Several sessions can share one peer, so the loop does not stop at the first match.
    RMutexGuard guard(&m_sessionsLock);
    for (RcsVoIPSessionBase* session : m_sessions) {
        if (session && session->GetRemoteId() == peer)
            session->PeerPresenceProc(available);
    }
}

int RcsVoipClient::NetQualityChangeNtfProc(CXML* document)
{
    std::string media;
    VoipPathText(document, "/media/session-id", &media);
    RMutexGuard guard(&m_sessionsLock);
    bool found = false;
    // The lookup filters by role, hence one pass for each. At most one session per role gets the
    // document, and one hit is enough for the result 0.
    for (int role : {RcsVoIPSessionBase::kCallee, RcsVoIPSessionBase::kCaller}) {
        if (RcsVoIPSessionBase* session = GetSessionById(media, kByMediaSession, role)) {
            session->NtfNetStateProc(document);
            found = true;
        }
    }
    return found ? 0 : -1;
}

bool RcsVoipClient::AcceptCall(int sessionId)
{
    RMutexGuard guard(&m_sessionsLock);
    RcsVoIPSessionBase* session = GetSessionById(sessionId);
    if (!session) {
        CALLS_LOG(1, "%s", "被叫未找到接听的session");
        return false;
    }
    session->AcceptProc();
    // True says that the session existed and was told to accept, not that the call is connected.
    return true;
}

bool RcsVoipClient::CloseCall(int sessionId)
{
    RMutexGuard guard(&m_sessionsLock);
    RcsVoIPSessionBase* session = GetSessionById(sessionId);
    if (!session)
        return false;
    // Done before CloseProc, so m_inCall is already down when the session starts to close. For a
    // session that is not active the flag stays as it is.
    if (IsUsableSession(session))
        m_inCall = false;
    session->CloseProc();
    return true;
}

void RcsVoipClient::UserSetMicMute(int sessionId, bool mute)
{
    RMutexGuard guard(&m_sessionsLock);
    if (RcsVoIPSessionBase* session = GetSessionById(sessionId))
        session->SetMicForbid(mute);
    else
        CALLS_LOG(1, "%s", "设置话筒静音时会话id对应的会话不存在");
}

void RcsVoipClient::UserSetSpkMute(int sessionId, bool mute)
{
    RMutexGuard guard(&m_sessionsLock);
    if (RcsVoIPSessionBase* session = GetSessionById(sessionId))
        session->SetSpkForbid(mute);
    else
        CALLS_LOG(1, "%s", "设置听筒静音时会话id对应的会话不存在");
}

// Shared by both volume getters. The text in `got` is used as the format itself and must contain
// exactly one %d, while `failed` and `missing` are printed as plain text.
int RcsVoipClient::QueryVolume(int command, const char* failed, const char* got, const char* missing)
{
    CXML in;
    CXML out;
    in.AddElem("media");
    in.AddChildElem("index", 0);
    if (XSExecuteCommand(kMediaPortId, command, &in, &out) != 0) {
        CALLS_LOG(0, "%s", failed);
        return 50;
    }
    std::string text;
    if (!VoipPathText(&out, "/media/volume", &text)) {
        CALLS_LOG(1, "%s", missing);
        return 50;
    }
    const int volume = std::atoi(text.c_str());
    CALLS_LOG(2, got, volume);
    return volume;
}

int RcsVoipClient::GetSpkVolume()
{
    return QueryVolume(15, "获取当前系统默认听筒音量执行失败", "获取到的系统输出音量为 %d",
                       "不能获取到系统默认听筒音量");
}

int RcsVoipClient::GetMicVolume()
{
    return QueryVolume(17, "获取当前系统默认话筒音量执行失败", "获取到的系统输入音量为 %d",
                       "不能获取到系统默认话筒音量");
}

void RcsVoipClient::SetVolume(bool speaker, int volume)
{
    {
        // The lock is confined to this block: it keeps the active session alive while its mute is
        // set, and is released before the mediaport command so that notifications need not wait
        // for it.
        RMutexGuard guard(&m_sessionsLock);
        RcsVoIPSessionBase* active = GetActiveSession();
        CALLS_LOG(2, "当前活动会话为 Session(%p)", static_cast<void*>(active));
        if (active) {
            CALLS_LOG(2, "%s", speaker ? "开始设置听筒静音" : "开始设置话筒静音");
            // Volume 0 mutes the active session and 1 to 100 lifts the mute, even one set through
            // UserSetSpkMute or UserSetMicMute, as both ways end in the same session methods.
            if (speaker)
                active->SetSpkForbid(volume == 0);
            else
                active->SetMicForbid(volume == 0);
        }
    }
    if (volume < 0 || volume > 100) {
        CALLS_LOG(1, "%s", "设置音量大小参数不合法。");
        return;
    }
    CXML in;
    CXML out;
    in.AddElem("media");
    in.AddChildElem("index", "0");
    in.AddChildElem("volume", volume);
    if (XSExecuteCommand(kMediaPortId, speaker ? 16 : 18, &in, &out) != 0)
        CALLS_LOG(0, "%s", speaker ? "设置放音音量失败" : "设置录音音量失败");
}

void RcsVoipClient::UserSetSpkVal(int volume)
{
    SetVolume(true, volume);
}

void RcsVoipClient::UserSetMicVal(int volume)
{
    SetVolume(false, volume);
}

bool RcsVoipClient::PlayRingMusic(const std::string& path)
{
    {
        // The lock must be released before the volume calls below: SetVolume reaches
        // GetActiveSession, which takes this same non-recursive mutex and would block for good.
        std::lock_guard<std::mutex> guard(m_activeLock);
        if (!m_ringHandle.empty()) {
            CALLS_LOG(1, "%s", "当前已经在播放铃声！");
            return false;
        }
    }
    if (path.empty())
        CALLS_LOG(1, "%s", "strMusicPath 为空字符串。");
    // Writes the current volume back, which also sets the active session's speaker mute to match:
    // a reading of 30 lifts it, a reading of 0 sets it. If the reading fails, QueryVolume's 50
    // becomes the new volume.
    UserSetSpkVal(GetSpkVolume());
    CXML in;
    CXML out;
    in.AddElem("media");
    in.AddChildElem("filename", path.c_str());
    in.AddChildElem("loops", 10);
    if (XSExecuteCommand(kMediaPortId, 40, &in, &out) != 0) {
        CALLS_LOG(0, "%s", "VELK_MEDIA_CMD_PLAY_FILE 执行失败");
        return false;
    }
    std::string handle;
    // Without a handle StopRingMusic would have nothing to name in its command, so the start
    // counts as failed.
    if (!VoipPathText(&out, "/media/handle", &handle))
        return false;
    std::lock_guard<std::mutex> guard(m_activeLock);
    m_ringHandle = handle;
    return true;
}

bool RcsVoipClient::StopRingMusic()
{
    std::string handle;
    {
        std::lock_guard<std::mutex> guard(m_activeLock);
        // Works on a copy, so m_activeLock is not held during the command and routing, which needs
        // that lock, can go on.
        handle = m_ringHandle;
    }
    if (handle.empty())
        return false;
    CXML in;
    CXML out;
    in.AddElem("media");
    in.AddChildElem("handle", handle.c_str());
    // On failure the handle stays stored. StopRingMusic can then be tried again, and PlayRingMusic
    // refuses a new tone until a stop has succeeded.
    if (XSExecuteCommand(kMediaPortId, 41, &in, &out) != 0) {
        CALLS_LOG(0, "%s", "VELK_MEDIA_CMD_END_PLAY_FILE 执行失败");
        return false;
    }
    std::lock_guard<std::mutex> guard(m_activeLock);
    // The lock was released during the command, so the handle is cleared only if it is still the
    // one just stopped; a different one stored meanwhile is kept.
    if (m_ringHandle == handle)
        m_ringHandle.clear();
    return true;
}

}  // namespace RcsVoIP
