/*
 * Puts a flat C-style API over the process's single RcsVoipClient. Calls from the application
 * check the started flag and their arguments, log a refusal and then delegate to the client;
 * notifications from the component host come in through the procedures at the end and go through
 * Forward to a client handler. The required order is rcsInitVoIPService and, if used,
 * rcsSetVoIPAkaKey, then rcsStartVoIPService, since settings are refused once the service runs.
 * Starting sets up both subscription groups, stopping removes them.
 */
#include "client/logic/voip/RcsVoIP.h"

#include "client/core/rcs/RMutex.h"
#include "client/logic/voip/RcsVoIPNego.h"
#include "client/logic/voip/RcsVoipCall.h"
#include "client/logic/voip/RcsVoipClient.h"
#include "client/logic/voip/VoipLog.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <mutex>
#include <string>

namespace RcsVoIP {

// Constructed by whichever call comes first, and only once even when threads race for it, as the
// language guarantees for a local static. It lives until the process exits, so the returned
// reference can be kept.
RcsVoipClient& TheVoipClient()
{
    static RcsVoipClient client;
    return client;
}

}  // namespace RcsVoIP

using RcsVoIP::TheVoipClient;

namespace {

const char kApiFn[] = "RcsVoIP";
#define API_LOG(level, ...) VOIP_LOG_IN((level), kApiFn, __VA_ARGS__)

// Covers only the flag, for the length of one read or write. No client call is made while it is
// held, so a handler that asks Started() cannot deadlock on it.
std::mutex g_startedLock;
bool g_started = false;

bool Started()
{
    std::lock_guard<std::mutex> guard(g_startedLock);
    return g_started;
}

void SetStarted(bool value)
{
    std::lock_guard<std::mutex> guard(g_startedLock);
    g_started = value;
}

// One row of a subscription group: the component's id, the notification's number and the
// procedure. Removal passes the same three values as the subscription did, so both directions
// share one table.
struct Subscription
{
    const char* guid;
    int id;
    XSNotifyCallBack proc;
};

// Negotiation notifications, which come from the chat component. They are a group of their own
// because start and stop handle and report the two groups separately.
const Subscription kNegotiateGroup[] = {
    {RcsVoIP::kChatVoipId, RcsVoIP::kVoipNtfInitial, &rcsInitialNotifyProc},
    {RcsVoIP::kChatVoipId, RcsVoIP::kVoipNtfInform, &rcsInformNotifyProc},
};

// Registration, call and media notifications, which come from three different components. A new
// notification needs a row here and a procedure that forwards it; subscribing and removing then
// follow from the table.
const Subscription kCallGroup[] = {
    {RcsVoIP::kRegPortId, RcsVoIP::kNtfRegisterRsp, &rcsRegisterRspNotifyProc},
    {RcsVoIP::kRegPortId, RcsVoIP::kNtfDeRegisterRsp, &rcsDeRegisterRspNotifyProc},
    {RcsVoIP::kCallPortId, RcsVoIP::kNtfAlerting, &rcsAlertingNotifyProc},
    {RcsVoIP::kCallPortId, RcsVoIP::kNtfRinging, &rcsRingingNotifyProc},
    {RcsVoIP::kCallPortId, RcsVoIP::kNtfTalking, &rcsTalkingNotifyProc},
    {RcsVoIP::kCallPortId, RcsVoIP::kNtfClosed, &rcsClosedNotifyProc},
    {RcsVoIP::kMediaPortId, RcsVoIP::kNtfNetQuality, &rcsNetQualityChangeNotifyProc},
};

// Walks the group in table order and stops at the first non-zero answer, leaving the rows after it
// untouched. After a partial subscription the rows already subscribed are therefore the first ones
// a removal reaches: if the third of seven fails, the removal handles rows one and two before it
// comes to the third.
template <size_t N>
bool Subscribe(const Subscription (&group)[N], bool subscribe)
{
    for (const Subscription& s : group) {
        const int rc = subscribe ? XSSubNotify(s.guid, s.id, s.proc) : XSUnsubNotify(s.guid, s.id, s.proc);
        if (rc != 0)
            return false;
    }
    return true;
}

// The common steps of every notification procedure; false when the document is missing.
bool Received(CXML* document, const char* line)
{
    // A notification that arrives before the flag is set is logged but still forwarded. This
    // matters during a start, where the subscriptions are in place before SetStarted(true) runs.
    if (!Started())
        API_LOG(1, "%s", "VoIP 业务尚未启动。");
    if (!document) {
        API_LOG(0, "%s", "RFX_NULL == pIn");
        return false;
    }
    // The line serves as the format string, so it must hold exactly one %s, which takes the
    // document's text. A null line leaves the document out of the log.
    if (line)
        API_LOG(2, line, document->GetDoc().c_str());
    return true;
}

// A notification procedure's work: the checks, then the client's handler.
int Forward(CXML* document, const char* line, int (RcsVoIP::RcsVoipClient::*handler)(CXML*))
{
    if (!Received(document, line))
        return -1;
    // The handler is a pointer to a member function, so one routine serves all nine procedures;
    // its result goes back to the host unchanged.
    return (TheVoipClient().*handler)(document);
}

}  // namespace

void rcsSetVoIPLog(LogOne** slot)
{
    RcsVoIP::SetVoipLogSlot(slot);
}

void rcsSetVoIPTraceLog(LogOne** slot)
{
    RcsVoIP::SetVoipTraceLogSlot(slot);
}

bool rcsIsVoIPServiceStarted()
{
    return Started();
}

int rcsInitVoIPService(const char* pszIMPDomain, const char* pszVoIPDomain, const char* pszUserId,
                       const char* pszVoIPPwd, const char* pszVoIPServers, const char* pszLocalVoIPAddr,
                       uint16_t nLocalVoIPPort, RcsVoIPEventHandler pEventHandler)
{
    // The settings are checked and stored one after another, and the first refusal ends the call.
    // A caller that gets 0 should therefore repeat the whole call with corrected values and not
    // rely on the earlier state of the client.
    VOIP_FUNC_TRACE("rcsInitVoIPService");
    RcsVoIP::RcsVoipClient& client = TheVoipClient();
    if (Started()) {
        API_LOG(1, "%s", "试图初始化 VoIP 服务时发现 VoIP 业务已经启动");
        return 0;
    }
    if (!pszIMPDomain) {
        API_LOG(0, "%s", "RFX_NULL == pszIMPDomain");
        return 0;
    }
    API_LOG(2, "初始化 VoIP 业务，设置的 IMP 域为 %s。", pszIMPDomain);
    if (!client.SetIMPDomain(pszIMPDomain)) {
        API_LOG(0, "%s", "SetIMPDomain 失败");
        return 0;
    }
    if (!pszVoIPDomain) {
        API_LOG(0, "%s", "RFX_NULL == pszVoIPDomain");
        return 0;
    }
    API_LOG(2, "初始化 VoIP 业务，设置的 VoIP 域为 %s。", pszVoIPDomain);
    if (!client.SetVoIPDomain(pszVoIPDomain)) {
        API_LOG(0, "%s", "SetVoIPDomain 失败");
        return 0;
    }
    if (!pszUserId) {
        API_LOG(0, "%s", "RFX_NULL == pszUserId");
        return 0;
    }
    // The only argument whose absence is tolerated: a null password becomes an empty one. The
    // password's value is not written to the log, unlike the user id.
    if (!pszVoIPPwd) {
        API_LOG(1, "%s", "RFX_NULL == pszVoIPPwd，将采用空字符串作为密码");
        pszVoIPPwd = "";
    }
    API_LOG(2, "初始化 VoIP 业务，设置的用户 id 为 %s。", pszUserId);
    if (!client.SetUserInfo(pszUserId, pszVoIPPwd)) {
        API_LOG(0, "%s", "SetUserInfo 失败");
        return 0;
    }
    if (!pszVoIPServers) {
        API_LOG(0, "%s", "RFX_NULL == pszVoIPServers");
        return 0;
    }
    API_LOG(2, "初始化 VoIP 业务，设置 VoIP 服务地址为 %s。", pszVoIPServers);
    if (client.SetVoIPServerInfo(pszVoIPServers) == 0) {
        API_LOG(0, "%s", "SetVoIPServerInfo 失败");
        return 0;
    }
    if (!pszLocalVoIPAddr) {
        API_LOG(0, "%s", "RFX_NULL == pszLocalVoIPAddr");
        return 0;
    }
    // Port 0 would mean "any free port" to a socket, not a definite local port, so it is refused
    // before the client sees it.
    if (nLocalVoIPPort == 0) {
        API_LOG(0, "nLocalVoIPPort = %d，属于非法端口号。", 0);
        return 0;
    }
    API_LOG(2, "初始化 VoIP 业务，设置本地地址和端口为：%s:%d", pszLocalVoIPAddr, nLocalVoIPPort);
    if (!client.SetLocalNetInfo(pszLocalVoIPAddr, nLocalVoIPPort)) {
        API_LOG(0, "%s", "SetLocalNetInfo 失败");
        return 0;
    }
    if (!pEventHandler) {
        API_LOG(1, "%s", "RFX_NULL == pEventHandler，VoIP 业务可以正常启动，但是将无法抛出事件");
        return 0;
    }
    client.SetEventHandler(pEventHandler);
    return 1;
}

int rcsSetVoIPAkaKey(const char* pszAkaKey)
{
    if (Started()) {
        API_LOG(1, "%s", "试图设置 AKA 密钥时发现 VoIP 业务已经启动");
        return 0;
    }
    // Null is turned into the empty key first, so the client receives a valid string in both
    // cases.
    return TheVoipClient().SetAkaKey(pszAkaKey ? pszAkaKey : "") ? 1 : 0;
}

// Order matters: the client is started first, so that it is ready for notifications, then both
// groups are subscribed, and the flag is raised last. Until then the other calls treat the service
// as stopped.
int rcsStartVoIPService()
{
    VOIP_FUNC_TRACE("rcsStartVoIPService");
    if (Started()) {
        API_LOG(1, "%s", "试图启动 VoIP 服务时发现 VoIP 业务已经启动");
        return 0;
    }
    RcsVoIP::RcsVoipClient& client = TheVoipClient();
    if (!client.Start()) {
        API_LOG(0, "%s", "客户端启动失败！");
        return 0;
    }
    // The second group is tried only if the first succeeded; `failed` names the step for the log
    // and doubles as the sign that everything must be undone.
    const char* failed = nullptr;
    if (!rcsVoIPNegotiateCallbackInit())
        failed = "rcsVoIPNegotiateCallbackInit 失败！";
    else if (!rcsVoIPCallbackInit())
        failed = "rcsVoIPCallbackInit 失败！";
    if (failed) {
        // Undone whole, so that a later start can succeed.
        API_LOG(0, "%s", failed);
        // Both removals run whichever group failed, and their results are ignored, because rows
        // that were not subscribed may well be refused here.
        rcsVoIPNegotiateCallbackUnInit();
        rcsVoIPCallbackUnInit();
        client.Stop();
        return 0;
    }
    API_LOG(2, "%s", "VoIP 业务成功启动！");
    // Last step of the start: calls such as rcsVoIPCallNew are let through from here on.
    SetStarted(true);
    return 1;
}

int rcsRestartVoIPService(const char*)
{
    VOIP_FUNC_TRACE("rcsRestartVoIPService");
    if (Started())
        TheVoipClient().Restart();
    else
        API_LOG(1, "%s", "重新启动时， 发现VoIP 服务时发现 VoIP 业务并未启动过");
    return -1;
}

// Each step runs even if the one before it failed; failures are only logged, and the flag is
// cleared in the end, so the service counts as stopped in every case. A second stop is refused
// with a log line.
void rcsStopVoIPService()
{
    VOIP_FUNC_TRACE("rcsStopVoIPService");
    if (!Started()) {
        API_LOG(1, "%s", "试图停止 VoIP 业务时发现 VoIP 业务并未启动");
        return;
    }
    // The client stops while the subscriptions are still in place, so notifications raised by its
    // closing calls can still reach its handlers.
    if (!TheVoipClient().Stop())
        API_LOG(0, "%s", "客户端停止失败");
    if (!rcsVoIPNegotiateCallbackUnInit())
        API_LOG(0, "%s", "rcsVoIPNegotiateCallbackUnInit 失败。");
    if (!rcsVoIPCallbackUnInit())
        API_LOG(0, "%s", "rcsVoIPCallbackUnInit 失败。");
    API_LOG(2, "%s", "VoIP 业务停止！");
    SetStarted(false);
}

// Answers -1 for a null id or a stopped service, otherwise whatever NewCall returns. Unlike the
// calls that turn the client's answer into 1 or 0, nothing is converted here.
int rcsVoIPCallNew(const char* pszPeerId)
{
    if (!pszPeerId) {
        API_LOG(1, "%s", "发起呼叫时对端id为空。");
        return -1;
    }
    if (!Started()) {
        API_LOG(1, "%s", "VoIP 业务尚未启动。");
        return -1;
    }
    API_LOG(2, "准备发起新呼叫，被叫id为%s。", pszPeerId);
    return TheVoipClient().NewCall(pszPeerId);
}

// Negative ids are refused at once, since session ids count up from 1. An id that belongs to no
// session is left to AcceptCall to judge.
int rcsVoIPAcceptCall(int sessionId)
{
    if (sessionId < 0) {
        API_LOG(1, "%s", "接听呼叫时发现 session id 非法");
        return 0;
    }
    if (!Started()) {
        API_LOG(1, "%s", "VoIP 业务尚未启动。");
        return 0;
    }
    API_LOG(2, "准备接听呼叫，呼叫 session id 为 %d", sessionId);
    if (!TheVoipClient().AcceptCall(sessionId)) {
        API_LOG(0, "%s", "接听呼叫失败");
        return 0;
    }
    return 1;
}

// The caller gets no result; a refusal by the client shows up in the log alone.
void rcsVoIPCloseCall(int sessionId)
{
    if (sessionId < 0) {
        API_LOG(1, "%s", "关闭呼叫时发现 session id 非法");
        return;
    }
    if (!Started()) {
        API_LOG(1, "%s", "VoIP 服务已经停止。");
        return;
    }
    API_LOG(2, "准备关闭一路呼叫，呼叫 session id 为 %d", sessionId);
    if (!TheVoipClient().CloseCall(sessionId))
        API_LOG(0, "%s", "关闭呼叫失败");
}

// Presence changes also arrive while no VoIP service runs, so both refusals are silent, unlike in
// the other calls.
void rcsVoIPPeerPresence(const char* pszPeerId, bool available)
{
    if (!pszPeerId || !Started())
        return;
    TheVoipClient().PeerPresenceNtfProc(pszPeerId, available);
}

void rcsVoipSetSpeakerMute(int sessionId, int mute)
{
    if (!Started()) {
        API_LOG(1, "%s", "VoIP 业务尚未启动");
        return;
    }
    // Any non-zero value mutes, so 1 and -1 mean the same.
    TheVoipClient().UserSetSpkMute(sessionId, mute != 0);
}

void rcsVoipSetMicMute(int sessionId, int mute)
{
    if (!Started()) {
        API_LOG(1, "%s", "VoIP 业务尚未启动");
        return;
    }
    TheVoipClient().UserSetMicMute(sessionId, mute != 0);
}

// The -1 for a stopped service lies outside the 0 to 100 range that the setters accept, so a
// caller can tell it from a volume.
int rcsVoIPGetSpkVolume()
{
    if (!Started()) {
        API_LOG(1, "%s", "VoIP 业务尚未启动");
        return -1;
    }
    return TheVoipClient().GetSpkVolume();
}

int rcsVoIPGetMicVolume()
{
    if (!Started()) {
        API_LOG(1, "%s", "VoIP 业务尚未启动");
        return -1;
    }
    return TheVoipClient().GetMicVolume();
}

void rcsVoIPSetSpeakerVal(int volume)
{
    if (!Started()) {
        API_LOG(1, "%s", "VoIP 业务尚未启动。");
        return;
    }
    // Both ends are valid: 0 and 100 are passed on, -1 and 101 are dropped without changing the
    // current volume.
    if (volume < 0 || volume > 100) {
        API_LOG(1, "%s", "音量大小非法");
        return;
    }
    API_LOG(2, "准备设置扬声器音量为 %d", volume);
    TheVoipClient().UserSetSpkVal(volume);
}

void rcsVoIPSetMicVal(int volume)
{
    if (!Started()) {
        API_LOG(1, "%s", "VoIP 业务尚未启动。");
        return;
    }
    if (volume < 0 || volume > 100) {
        API_LOG(1, "%s", "音量大小非法");
        return;
    }
    API_LOG(2, "准备设置麦克风音量为 %d", volume);
    TheVoipClient().UserSetMicVal(volume);
}

// The result follows the C habit here: 0 for playing, -1 for a null path, a stopped service or a
// failure of the client. That is the reverse of rcsVoIPAcceptCall, where 0 means failure.
int rcsStartVoIPRingMusic(const char* pszPath)
{
    if (!pszPath) {
        API_LOG(1, "%s", "铃声路径为空");
        return -1;
    }
    if (!Started()) {
        API_LOG(1, "%s", "VoIP 业务尚未启动。");
        return -1;
    }
    API_LOG(2, "准备播放铃声 %s", pszPath);
    if (!TheVoipClient().PlayRingMusic(pszPath)) {
        API_LOG(0, "%s", "铃声播放失败");
        return -1;
    }
    return 0;
}

void rcsStopVoIPRingMusic()
{
    if (!Started()) {
        API_LOG(1, "%s", "VoIP 业务处于停止状态。");
        return;
    }
    API_LOG(2, "%s", "准备结束播放铃声");
    TheVoipClient().StopRingMusic();
}

bool rcsVoIPNegotiateCallbackInit()
{
    return Subscribe(kNegotiateGroup, true);
}

bool rcsVoIPNegotiateCallbackUnInit()
{
    return Subscribe(kNegotiateGroup, false);
}

bool rcsVoIPCallbackInit()
{
    return Subscribe(kCallGroup, true);
}

bool rcsVoIPCallbackUnInit()
{
    return Subscribe(kCallGroup, false);
}

// This and the following procedures differ only in log line and client handler. The sender and id
// are ignored, because each subscription row binds a procedure to a single notification.
int rcsInitialNotifyProc(const char*, int, CXML* document)
{
    return Forward(document, "收到 VELKXMPP_COM_VOIP_ID::VELKXMPP_VOIP_NTF_INITIAL 事件，事件参数如下：\n%s",
                   &RcsVoIP::RcsVoipClient::InitialNtfProc);
}

int rcsInformNotifyProc(const char*, int, CXML* document)
{
    return Forward(document, "收到 VELKXMPP_COM_VOIP_ID::VELKXMPP_VOIP_NTF_INFORM 事件，事件参数如下：\n%s",
                   &RcsVoIP::RcsVoipClient::InformNtfProc);
}

int rcsRegisterRspNotifyProc(const char*, int, CXML* document)
{
    return Forward(document,
                   "收到 VELK_COM_REGISTER_ID::VELK_REGISTER_NTF_REGISTER_RSP 事件，事件参数如下：\n%s",
                   &RcsVoIP::RcsVoipClient::RegisterRspNtfProc);
}

int rcsDeRegisterRspNotifyProc(const char*, int, CXML* document)
{
    return Forward(document,
                   "收到 VELK_COM_REGISTER_ID::VELK_REGISTER_NTF_DEREGISTER_RSP 事件，事件参数如下：\n%s",
                   &RcsVoIP::RcsVoipClient::DeRegisterRspNtfProc);
}

int rcsAlertingNotifyProc(const char*, int, CXML* document)
{
    return Forward(document, "收到 VELK_COM_CALL_ID::VELK_CALL_NTF_ALERTING 事件，事件参数如下：\n%s",
                   &RcsVoIP::RcsVoipClient::AlertingNtfProc);
}

int rcsRingingNotifyProc(const char*, int, CXML* document)
{
    return Forward(document, "收到 VELK_COM_CALL_ID::VELK_CALL_NTF_RINGING 事件，事件参数如下：\n%s",
                   &RcsVoIP::RcsVoipClient::RingingNtfProc);
}

int rcsTalkingNotifyProc(const char*, int, CXML* document)
{
    return Forward(document, "收到 VELK_COM_CALL_ID::VELK_CALL_NTF_TALKING 事件，事件参数如下：\n%s",
                   &RcsVoIP::RcsVoipClient::TalkingNtfProc);
}

int rcsClosedNotifyProc(const char*, int, CXML* document)
{
    return Forward(document, "收到 VELK_COM_CALL_ID::VELK_CALL_NTF_CLOSED 事件，事件参数如下：\n%s",
                   &RcsVoIP::RcsVoipClient::ClosedNtfProc);
}

int rcsNetQualityChangeNotifyProc(const char*, int, CXML* document)
{
    // The null line keeps these documents out of the log; the missing-document check still
    // applies.
    return Forward(document, nullptr, &RcsVoIP::RcsVoipClient::NetQualityChangeNtfProc);
}
