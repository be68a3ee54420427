/*
 * Drives one SIP call and its media by sending XML documents to two component ports: the call port
 * to place, answer and end the call, the media port for codecs, the sound device and muting. The
 * call needs two ids, which a caller gets from the reply in CallNew and which otherwise come in
 * through Init; Accept, Close and the mute methods then work from the stored ids. A lock guards
 * just those ids, and no command is sent while it is held. Results come back as true or false,
 * with the details going to the log.
 */
#include "client/logic/voip/RcsVoipCall.h"

#include "client/logic/voip/RcsVoIPSessionBase.h"
#include "client/logic/voip/RcsVoipClient.h"
#include "client/logic/voip/VoipLog.h"
#include "client/logic/voip/VoipText.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <cstdlib>
#include <vector>

namespace RcsVoIP {

namespace {

const char kCallFn[] = "RcsVoIP::RcsVoipCall";
// Level 0 marks a failed command or a reply without its call id, 1 refused input or an absent
// optional value, 2 the commands sent and successes. Fixed texts go through "%s" so that they are
// not read as a format.
#define CALL_LOG(level, ...) VOIP_LOG_IN((level), kCallFn, __VA_ARGS__)

// One audio content, as NEW and ANSWER carry it.
void AddAudioSession(CXML& doc, bool sendRecv)
{
    // IntoElem and OutOfElem must stay paired: the document is handed back at the level it came
    // in, so whatever the caller adds next lands beside "session", not inside it.
    doc.AddChildElem("session");
    doc.AddChildAttrib("count", 1);
    doc.IntoElem();
    doc.AddChildElem("content", "audio");
    if (sendRecv)
        doc.AddChildAttrib("sendmode", "sendrecv");
    doc.OutOfElem();
}

}  // namespace

// Splits at the first colon and reports whether both parts are usable. Trailing text after the
// digits is ignored, so "host:5060;x" gives "host" and 5060. When only the port is bad, the host
// is already filled in and the port is 0, so go by the return value, not by the host.
bool SplitHostPort(const std::string& address, std::string* host, uint16_t* port)
{
    host->clear();
    *port = 0;
    const size_t colon = address.find(':');
    if (address.empty() || colon == std::string::npos)
        return false;
    const std::string hostPart = TrimBlanks(address.substr(0, colon));
    if (hostPart.empty())
        return false;
    *host = hostPart;
    const std::string portText = TrimBlanks(address.substr(colon + 1));
    // Read as far as it is a number; anything above 65535 is refused, not cut to 16 bits.
    size_t digits = 0;
    while (digits < portText.size() && portText[digits] >= '0' && portText[digits] <= '9')
        ++digits;
    // The limit of five digits keeps the number within a long before it is converted. "70000"
    // passes here and is refused by the range check below; "005060" is refused here for its
    // length.
    if (digits == 0 || digits > 5)
        return false;
    const long value = std::strtol(portText.substr(0, digits).c_str(), nullptr, 10);
    if (value <= 0 || value > 65535)
        return false;
    *port = static_cast<uint16_t>(value);
    return true;
}

RcsVoipCall::RcsVoipCall(RcsVoIPSessionBase* session, const std::string& peerUri, const std::string& ownUri)
    : m_session(session), m_peerUri(peerUri), m_ownUri(ownUri)
{
}

RcsVoipCall::~RcsVoipCall() = default;

// Without a session the role is 0, neither caller nor callee, so CallNew and Accept both refuse.
int RcsVoipCall::Role() const
{
    return m_session ? m_session->GetRole() : 0;
}

// Takes over the ids of a call that already exists. An empty call id is refused and leaves the
// stored ids as they were; an empty media session id is logged but accepted.
bool RcsVoipCall::Init(const std::string& callId, const std::string& mediaSessionId)
{
    if (callId.empty()) {
        CALL_LOG(1, "%s", "呼叫对象id为空");
        return false;
    }
    if (mediaSessionId.empty())
        CALL_LOG(1, "%s", "呼叫媒体Id为空");
    std::lock_guard<std::mutex> guard(m_lock);
    m_callId = callId;
    m_mediaSessionId = mediaSessionId;
    return true;
}

std::string RcsVoipCall::GetCallId()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_callId;
}

std::string RcsVoipCall::GetMediaSessionId()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_mediaSessionId;
}

bool RcsVoipCall::Config(const std::string& localIp)
{
    if (localIp.empty()) {
        CALL_LOG(1, "%s", "本地IP为空");
        return false;
    }
    const bool ok = MediaConfig(localIp);
    if (!ok)
        CALL_LOG(0, "%s", "媒体组件配置失败。");
    return ok;
}

// Sends two commands in order, codecs and local address first, then the sound device, and stops at
// the first failure. The capabilities are queried beforehand because the codec lists go into the
// first command.
bool RcsVoipCall::MediaConfig(const std::string& localIp)
{
    const std::string audio = QueryMediaCaps(false);
    const std::string video = QueryMediaCaps(true);
    if (localIp.empty()) {
        CALL_LOG(1, "%s", "本地IP地址为空");
        return false;
    }
    {
        CXML in;
        CXML out;
        in.AddElem("media");
        in.AddChildElem("trans-local");
        in.IntoElem();
        in.AddChildElem("addr", localIp.c_str());
        in.OutOfElem();
        in.AddChildElem("sdp");
        in.IntoElem();
        in.AddChildElem("audio-codec", audio.c_str());
        in.AddChildElem("video-codec", video.c_str());
        in.AddChildElem("rfc2833");
        in.IntoElem();
        in.AddChildElem("use-2833", 1);
        in.OutOfElem();
        in.OutOfElem();
        CALL_LOG(2, "准备发送 VELK_COM_MEDIA_ID::VELK_MEDIA_CMD_CONFIG 命令，请求内容为：%s",
                 in.GetDoc().c_str());
        if (XSExecuteCommand(kMediaPortId, 1, &in, &out) != 0) {
            CALL_LOG(0, "%s", "设置媒体失败");
            return false;
        }
    }
    CXML in;
    CXML out;
    in.AddElem("media");
    in.AddChildElem("device");
    in.IntoElem();
    in.AddChildElem("capturer-index", 0);
    in.AddChildElem("playback-index", 0);
    // 8000 Hz and one channel are the format of PCMU, whose static RTP payload type is the 0 given
    // as "pt" below; change these values together.
    in.AddChildElem("clockrate", 8000);
    in.AddChildElem("channel", 1);
    in.AddChildElem("bit", 16);
    in.AddChildElem("option");
    in.IntoElem();
    in.AddChildElem("anc", 1);
    in.AddChildElem("aec", 1);
    in.AddChildElem("agc", 0);
    in.OutOfElem();
    in.OutOfElem();
    in.AddChildElem("codec");
    in.IntoElem();
    in.AddChildElem("name", "PCMU");
    in.AddChildElem("pt", "0");
    in.AddChildElem("ingain", 0);
    in.AddChildElem("outgain", 0);
    in.OutOfElem();
    in.AddChildElem("trans");
    in.IntoElem();
    in.AddChildElem("local-port", "10500");
    in.OutOfElem();
    CALL_LOG(2, "准备发送 VELK_COM_MEDIA_ID::VELK_MEDIA_CMD_SET_AUDIO_CAPS 命令，请求内容为：%s",
             in.GetDoc().c_str());
    if (XSExecuteCommand(kMediaPortId, 4, &in, &out) != 0) {
        CALL_LOG(0, "%s", "设置媒体设备属性失败。");
        return false;
    }
    return true;
}

// Builds the comma-separated list of payload types, with 97 moved to the front and the rest in
// reported order: 0, 97, 8 becomes "97,0,8". Entries without a type are dropped.
std::string RcsVoipCall::QueryMediaCaps(bool video)
{
    CXML in;
    CXML out;
    if (XSExecuteCommand(kMediaPortId, video ? 3 : 2, &in, &out) != 0) {
        CALL_LOG(0, "%s", "获取媒体设备信息失败！");
        return std::string();
    }
    std::vector<std::string> front;
    std::vector<std::string> back;
    if (out.FindByPath("/media/codec/codec-list")) {
        while (out.FindChildElem("codec")) {
            const std::string pt = out.GetChildAttrib("pt");
            if (!pt.empty())
                (pt == "97" ? front : back).push_back(pt);
        }
    }
    std::string list;
    for (const auto* part : {&front, &back})
        for (const std::string& pt : *part)
            list += (list.empty() ? "" : ",") + pt;
    // This default applies only when the query succeeded but named no video type; a failed query
    // has already returned an empty list, which MediaConfig passes on unchanged.
    if (video && list.empty())
        list = "34,98,100";
    CALL_LOG(2, "获取到的媒体列表为：%s", list.c_str());
    return list;
}

// Places the call, for the caller role only, and learns its ids from the reply. Any failure
// returns before the ids are stored, so the earlier ones stay.
bool RcsVoipCall::CallNew()
{
    const int role = Role();
    if (role == RcsVoIPSessionBase::kCallee) {
        CALL_LOG(1, "%s", "作为被叫发起呼叫动作");
        return false;
    }
    if (role != RcsVoIPSessionBase::kCaller) {
        CALL_LOG(1, "%s", "初始状态下发起呼叫动作。");
        return false;
    }
    if (m_ownUri.empty()) {
        CALL_LOG(1, "%s", "本端Uri为空");
        return false;
    }
    if (m_peerUri.empty()) {
        CALL_LOG(1, "%s", "对端Uri为空");
        return false;
    }
    CXML in;
    CXML out;
    in.AddElem("call");
    in.AddChildElem("from", m_ownUri.c_str());
    in.AddChildElem("to", m_peerUri.c_str());
    in.AddChildElem("type", "normal");
    AddAudioSession(in, true);
    CALL_LOG(2, "准备发送 VELK_COM_CALL_ID::VELK_CALL_CMD_NEW 命令，请求内容为：%s", in.GetDoc().c_str());
    if (XSExecuteCommand(kCallPortId, 2, &in, &out) != 0) {
        CALL_LOG(0, "%s", "invite 命令执行失败");
        return false;
    }
    std::string callId;
    if (!VoipPathText(&out, "/call/id", &callId)) {
        CALL_LOG(0, "%s", "XSExecuteCommand 没有返回 call id");
        return false;
    }
    std::string media;
    // Without a media session id the call keeps an empty one: no mute or quality report reaches it.
    if (!VoipPathText(&out, "/call/session-id", &media))
        CALL_LOG(1, "%s", "XSExecuteCommend 没有返回 session id");
    // Both ids are stored in one step, and only now, so a thread asking for an id does not wait
    // for the command to finish.
    std::lock_guard<std::mutex> guard(m_lock);
    m_callId = callId;
    m_mediaSessionId = media;
    return true;
}

// Answers the incoming call, for the callee role only; the call id must have been set through Init
// before.
bool RcsVoipCall::Accept()
{
    const int role = Role();
    if (role == RcsVoIPSessionBase::kCaller) {
        CALL_LOG(1, "%s", "作为主叫发起接听动作。");
        return false;
    }
    if (role != RcsVoIPSessionBase::kCallee) {
        CALL_LOG(1, "%s", "初始状态下发起接听动作。");
        return false;
    }
    const std::string callId = GetCallId();
    if (callId.empty()) {
        CALL_LOG(1, "%s", "接听呼叫时发现呼叫id为空！");
        return false;
    }
    CXML in;
    CXML out;
    in.AddElem("call");
    in.AddChildElem("id", callId.c_str());
    AddAudioSession(in, false);
    CALL_LOG(2, "准备发送 VELK_COM_CALL_ID::VELK_CALL_CMD_ANSWER 命令，请求内容为：%s", in.GetDoc().c_str());
    if (XSExecuteCommand(kCallPortId, 3, &in, &out) == 0)
        return true;
    // The reason in the reply serves the log alone; the caller just sees false.
    std::string reason;
    if (VoipPathText(&out, "/call/reason", &reason))
        CALL_LOG(0, "接听呼叫失败，错误码为 %s", reason.c_str());
    else
        CALL_LOG(0, "%s", "接听呼叫失败，原因未知。");
    return false;
}

void RcsVoipCall::Close()
{
    const std::string callId = GetCallId();
    if (callId.empty()) {
        CALL_LOG(1, "%s", "结束会话是发现 id 为空。");
        return;
    }
    // 486 is SIP's "Busy Here", sent whatever stage the call has reached. The stored id is kept,
    // so a second Close sends the command again.
    CloseCallPortCall(callId, 486);
}

// Works from the given id alone and leaves the stored ids untouched. A failure is only logged, so
// the caller cannot tell whether the call ended.
void RcsVoipCall::CloseCallPortCall(const std::string& callId, int code)
{
    CXML in;
    CXML out;
    in.AddElem("call");
    in.AddChildElem("id", callId.c_str());
    in.AddChildElem("code", code);
    CALL_LOG(2, "准备发送 VELK_COM_CALL_ID::VELK_CALL_CMD_CLOSE 命令，请求内容为：%s", in.GetDoc().c_str());
    if (XSExecuteCommand(kCallPortId, 4, &in, &out) != 0) {
        std::string reason;
        if (VoipPathText(&out, "/call/reason", &reason))
            CALL_LOG(0, "结束呼叫失败，错误码为 %s", reason.c_str());
        else
            CALL_LOG(0, "%s", "结束呼叫失败，原因未知。");
    }
}

namespace {

// Uses the same command as the device setup in MediaConfig, but the session id names the one call
// whose option changes: 1 mutes, 0 lifts the mute.
bool SendMute(const std::string& mediaSessionId, const char* option, bool mute)
{
    CXML in;
    CXML out;
    in.AddElem("media");
    in.AddChildElem("session-id", mediaSessionId.c_str());
    in.AddChildElem("codec");
    in.IntoElem();
    in.AddChildElem("option");
    in.IntoElem();
    in.AddChildElem(option, mute ? 1 : 0);
    in.OutOfElem();
    in.OutOfElem();
    CALL_LOG(2, "准备发送 VELK_COM_MEDIA_ID::VELK_MEDIA_CMD_SET_AUDIO_CAPS 命令，请求内容为：%s",
             in.GetDoc().c_str());
    return XSExecuteCommand(kMediaPortId, 4, &in, &out) == 0;
}

}  // namespace

// Mutes the earpiece through "dvo", as SetMicForbid does the microphone through "dvi". The wish is
// not kept here: one made before the media session id is known is not repeated later.
bool RcsVoipCall::SetSpkForbid(bool mute)
{
    if (!SendMute(GetMediaSessionId(), "dvo", mute)) {
        CALL_LOG(0, "%s", "设置或取消听筒静音失败");
        return false;
    }
    CALL_LOG(2, "%s", mute ? "设置听筒静音成功" : "取消听筒静音成功");
    return true;
}

bool RcsVoipCall::SetMicForbid(bool mute)
{
    if (!SendMute(GetMediaSessionId(), "dvi", mute)) {
        CALL_LOG(0, "%s", "设置或取消话筒静音失败");
        return false;
    }
    CALL_LOG(2, "%s", mute ? "设置话筒静音成功" : "取消话筒静音成功");
    return true;
}

}  // namespace RcsVoIP
