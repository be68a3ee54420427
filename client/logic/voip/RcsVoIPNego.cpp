/*
 * Builds and sends the "voip" documents of one call negotiation through the chat component and
 * keeps the negotiation id that ties them together. A caller's object gets its id from the answer
 * to Initial, a callee's through SetId before Reply is used. The session's role decides which of
 * the two directions is allowed. A mutex guards the id alone, because lookups read it from other
 * threads.
 */
#include "client/logic/voip/RcsVoIPNego.h"

#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/voip/RcsVoIPSessionBase.h"
#include "client/logic/voip/VoipLog.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

namespace RcsVoIP {

namespace {
const char kNegoFn[] = "RcsVoIP::RcsVoIPNego";
#define NEGO_LOG(level, ...) VOIP_LOG_IN((level), kNegoFn, __VA_ARGS__)
}  // namespace

// The session pointer is kept, not owned. The session holds its negotiations in a list of its own
// and clears it before it goes away, so the pointer outlasts this object.
RcsVoIPNego::RcsVoIPNego(RcsVoIPSessionBase* session, const std::string& peerAddress)
    : m_session(session), m_peerAddress(peerAddress)
{
}

RcsVoIPNego::~RcsVoIPNego() = default;

// An empty id is logged but stored all the same; Reply later refuses to answer with it.
void RcsVoIPNego::SetId(const std::string& id)
{
    if (id.empty())
        NEGO_LOG(1, "%s", "nego id 设置为空");
    std::lock_guard<std::mutex> guard(m_idLock);
    m_id = id;
}

std::string RcsVoIPNego::GetId() const
{
    // Returns a copy made under the lock, so the caller can use it while SetId replaces the
    // original.
    std::lock_guard<std::mutex> guard(m_idLock);
    return m_id;
}

bool RcsVoIPNego::Initial(const std::string& registrar)
{
    // Without a session the role counts as callee, the one refused just below, so no request goes
    // out. Reply uses the opposite default for the same effect.
    const int role = m_session ? m_session->GetRole() : RcsVoIPSessionBase::kCallee;
    if (role == RcsVoIPSessionBase::kCallee) {
        NEGO_LOG(1, "%s", "作为被叫发起协商请求动作");
        return false;
    }
    if (role != RcsVoIPSessionBase::kCaller) {
        NEGO_LOG(1, "%s", "初始状态下发起协商请求动作。");
        return false;
    }
    CXML in;
    CXML out;
    in.AddElem("voip");
    in.AddChildElem("to", m_peerAddress.c_str());
    in.AddChildElem("call-type", "voip-voice");
    in.AddChildElem("time-out", 150);
    // The "addr" child is left out entirely when there is no registrar, so the peer does not
    // receive an empty address.
    if (!registrar.empty())
        in.AddChildElem("addr", registrar.c_str());
    NEGO_LOG(2, "准备发送 VELKXMPP_COM_VOIP_ID::VELKXMPP_VOIP_CMD_INITIAL 命令，请求内容为：%s",
             in.GetDoc().c_str());
    if (XSExecuteCommand(kChatVoipId, kVoipCmdInitial, &in, &out) != 0) {
        NEGO_LOG(0, "%s", "VoIP 协商请求发送失败。");
        return false;
    }
    // The command has been sent by now, but without an id in the answer later notices could not be
    // matched to this object, so this counts as failure too.
    std::string id;
    if (!out.GetDataByPath("/voip/session-id", id))
        return false;
    SetId(id);
    RCS_LOG(2, kNegoFn, "VELKXMPP_VOIP_CMD_INITIAL: %s", id.c_str());
    return true;
}

// The one place that builds an answer. `errorCode` is read for a refusal only, and `logLine` is a
// format string with a single %s for the document.
bool RcsVoIPNego::SendReply(bool accepted, const char* errorCode, const char* logLine)
{
    CXML in;
    CXML out;
    in.AddElem("voip");
    in.AddChildElem("to", m_peerAddress.c_str());
    in.AddChildElem("session-id", GetId().c_str());
    in.AddChildElem("type", accepted ? "result" : "error");
    if (!accepted) {
        in.AddChildElem("error-type", "cancel");
        in.AddChildElem("error-code", errorCode);
        in.AddChildElem("error-reason", "");
    }
    NEGO_LOG(2, logLine, in.GetDoc().c_str());
    if (XSExecuteCommand(kChatVoipId, kVoipCmdReply, &in, &out) != 0) {
        NEGO_LOG(0, "%s", "应答呼叫协商失败。");
        return false;
    }
    return true;
}

bool RcsVoIPNego::Reply(bool registered)
{
    const int role = m_session ? m_session->GetRole() : RcsVoIPSessionBase::kCaller;
    if (role == RcsVoIPSessionBase::kCaller) {
        NEGO_LOG(1, "%s", "作为主叫发起协商应答动作");
        return false;
    }
    if (role != RcsVoIPSessionBase::kCallee) {
        NEGO_LOG(1, "%s", "初始状态下发起协商应答动作。");
        return false;
    }
    // The id and the caller are checked before anything is sent, since an answer without them
    // could not be assigned to a request.
    if (GetId().empty()) {
        NEGO_LOG(1, "%s", "应答 VoIP 协商时发现 session id 为空。");
        return false;
    }
    if (!m_session || m_session->GetRemoteId().empty()) {
        NEGO_LOG(1, "%s", "应答 VoIP 协商时发现主叫 id 为空。");
        return false;
    }
    if (!registered)
        NEGO_LOG(1, "%s", "注册失败，准备发送错误码");
    // The result tells whether the answer was sent, not whether the call was accepted:
    // Reply(false) returns true once the error has gone out.
    return SendReply(registered, "206000016",
                     "准备发送 VELKXMPP_COM_VOIP_ID::VELKXMPP_VOIP_CMD_REPLY 命令，请求内容为：%s");
}

// Skips the checks of role, id and remote party that Reply makes.
bool RcsVoIPNego::ReplyBusy()
{
    return SendReply(false, "206000023",
                     "准备发送 VELKXMPP_COM_VOIP_ID::VELKXMPP_VOIP_CMD_REPLY 命令(忙)，请求内容为：%s");
}

}  // namespace RcsVoIP
