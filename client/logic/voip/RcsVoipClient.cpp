#include "client/logic/voip/RcsVoipClient.h"

#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/voip/RcsVoipCall.h"
#include "client/logic/voip/VoipLog.h"
#include "client/logic/voip/VoipText.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <chrono>
#include <cstdlib>

namespace RcsVoIP {

namespace {

const char kClientFn[] = "RcsVoIP::RcsVoipClient";
#undef VOIP_LOG
#define VOIP_LOG(level, ...) VOIP_LOG_IN((level), kClientFn, __VA_ARGS__)

bool RegResultOk(CXML& answer, const char* retPath)
{
    std::string ret;
    return !VoipPathText(&answer, retPath, &ret) || ret == "0";
}

}  // namespace

RcsVoipClient::RcsVoipClient() : m_tick([] { return Rcs::GetTickCountMs(); })
{
    VOIP_LOG(2, "新建 RcsVoipClient 对象（%p）。", static_cast<void*>(this));
}

RcsVoipClient::~RcsVoipClient()
{
    const int state = GetState();
    if (state != kNotStarted && state != kClosed && !Stop())
        VOIP_LOG(0, "%s", "结束工作失败");
    m_tester.Stop();
    m_refreshTimer.Stop();
    // A thread that outlived Stop's wait ends after its current step; it must not outlive us.
    if (m_thread.joinable())
        m_thread.join();
    for (RcsVoIPSessionBase* session : m_sessions)
        delete session;
}

int RcsVoipClient::GetState()
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_state;
}

void RcsVoipClient::SetState(int state)
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    if (state == m_state) {
        VOIP_LOG(1, "Client(%p) 试图切换到相同的状态。", static_cast<void*>(this));
        return;
    }
    VOIP_LOG(2, "Client(%p) 状态切换，原状态为 %d，新状态为 %d。", static_cast<void*>(this), m_state, state);
    m_state = state;
    m_stateChanged.notify_all();
}

void RcsVoipClient::SetRegistered(bool value)
{
    m_registered.store(value);
}

bool RcsVoipClient::IsRegistered()
{
    return m_registered.load();
}

void RcsVoipClient::SetTickSource(TickSource source)
{
    if (source)
        m_tick = std::move(source);
}

uint32_t RcsVoipClient::Now()
{
    return m_tick();
}

std::string RcsVoipClient::GetRegistrationId()
{
    std::lock_guard<std::mutex> guard(m_textLock);
    return m_registrationId;
}

std::string RcsVoipClient::GetCurrentRegistrar()
{
    std::lock_guard<std::mutex> guard(m_textLock);
    return m_currentRegistrar;
}

std::string RcsVoipClient::GetUserUri(const std::string& id) const
{
    if (id.empty()) {
        VOIP_LOG(1, "%s", "获取 Uri 时 strId 为空");
        return std::string();
    }
    if (m_voipDomain.empty()) {
        VOIP_LOG(1, "%s", "获取 Uri 时发现服务器域为空");
        return id;
    }
    return "sip:" + id + "@" + m_voipDomain;
}

// ---- settings ----

#define VOIP_REFUSE_WHEN_RUNNING(text, value)             \
    do {                                                  \
        const int state_ = GetState();                    \
        if (state_ != kNotStarted && state_ != kClosed) { \
            VOIP_LOG(1, "%s", text);                      \
            return value;                                 \
        }                                                 \
    } while (0)

bool RcsVoipClient::SetIMPDomain(const std::string& domain)
{
    VOIP_REFUSE_WHEN_RUNNING("试图在状态机启动后设置域名。", false);
    if (domain.empty())
        VOIP_LOG(1, "%s", "设置的域名字符串为空！");
    m_imDomain = domain;
    return true;
}

bool RcsVoipClient::SetVoIPDomain(const std::string& domain)
{
    VOIP_REFUSE_WHEN_RUNNING("试图在状态机启动后设置域名。", false);
    if (domain.empty())
        VOIP_LOG(1, "%s", "设置的域名字符串为空！");
    m_voipDomain = domain;
    return true;
}

bool RcsVoipClient::SetUserInfo(const std::string& userId, const std::string& password)
{
    VOIP_REFUSE_WHEN_RUNNING("试图在状态机启动后设置用户信息。", false);
    if (userId.empty()) {
        VOIP_LOG(1, "%s", "准备设置的用户 id 为空");
        return false;
    }
    m_userId = userId;
    m_password = password;
    return true;
}

int RcsVoipClient::SetVoIPServerInfo(const std::string& servers)
{
    m_servers.clear();
    VOIP_REFUSE_WHEN_RUNNING("试图在状态机启动后设置服务器列表。", 0);
    size_t start = 0;
    for (;;) {
        const size_t comma = servers.find(',', start);
        const std::string piece =
            TrimBlanks(servers.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!piece.empty()) {
            m_servers.push_back(piece);
            VOIP_LOG(2, "VoIP 服务器列表新增服务器 %s", piece.c_str());
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return static_cast<int>(m_servers.size());
}

bool RcsVoipClient::SetLocalNetInfo(const std::string& ip, uint16_t port)
{
    VOIP_REFUSE_WHEN_RUNNING("试图在状态机启动后设置本地网络信息。", false);
    if (ip.empty()) {
        VOIP_LOG(1, "%s", "设置采用的本地网络 IP 为空");
        return false;
    }
    if (port == 0) {
        VOIP_LOG(1, "设置采用的本地网络端口号为 %d，非法，将采用默认端口号 %d 尝试。", 0, 5060);
        port = 5060;
    }
    m_localIp = ip;
    m_sipPort = port;
    return true;
}

bool RcsVoipClient::SetEventHandler(VoIPEventHandler handler)
{
    VOIP_REFUSE_WHEN_RUNNING("试图在状态机启动后设置事件回调。", false);
    if (!handler)
        VOIP_LOG(1, "%s", "事件回调指针为空，VoIP 业务可以正常启动，但是将无法抛出事件");
    m_eventHandler = handler;
    return true;
}

bool RcsVoipClient::SetAkaKey(const std::string& key)
{
    VOIP_REFUSE_WHEN_RUNNING("试图在状态机启动后设置用户信息。", false);
    m_akaKey = key;
    return true;
}

// ---- lifecycle ----

bool RcsVoipClient::Start()
{
    const int state = GetState();
    if (state != kNotStarted && state != kClosed) {
        VOIP_LOG(1, "%s", "启动时发现客户端已经处于工作状态。");
        return false;
    }
    if (m_thread.joinable()) {
        // A state thread that outlived an earlier Stop's wait still holds this client.
        std::unique_lock<std::mutex> guard(m_stateLock);
        if (!m_threadDone) {
            VOIP_LOG(0, "%s", "启动时发现状态机线程仍在运行。");
            return false;
        }
        guard.unlock();
        m_thread.join();
    }
    m_tester.Start(&RcsVoipClient::TimeoutTesterProc, this, 1000);
    // A start that fails leaves nothing running: the tester stops again.
    if (!SystemInit()) {
        m_tester.Stop();
        return false;
    }
    if (!CfgCallport()) {
        VOIP_LOG(0, "%s", "配置呼叫组件失败");
        m_tester.Stop();
        return false;
    }
    SetState(kRunning);
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        m_threadDone = false;
    }
    try {
        m_thread = std::thread([this] { StateMachineProc(); });
    } catch (const std::system_error& error) {
        VOIP_LOG(0, "自动 VoIP 会话状态机动力线程失败，GetLastError() = %d", error.code().value());
        std::lock_guard<std::mutex> guard(m_stateLock);
        m_threadDone = true;
        return false;
    }
    return true;
}

bool RcsVoipClient::SystemInit()
{
    const std::string uri = GetUserUri(m_userId);
    if (m_localIp.empty() || uri.empty()) {
        VOIP_LOG(0, "%s", "在进行 VoIP 系统初始化时获取本地 ip 或用户 uri 失败");
        return false;
    }
    CXML in;
    CXML out;
    in.AddElem("system-settings");
    in.AddChildElem("local-ip", m_localIp.c_str());
    in.AddChildElem("uri", uri.c_str());
    in.AddChildElem("user-num", m_userId.c_str());
    if (XSExecuteCommand(kSystemId, XS_SYSTEM_CMD_INIT, &in, &out) != 0) {
        VOIP_LOG(0, "%s", "VELK_SYSTEM_CMD_INIT error!");
        return false;
    }
    return true;
}

bool RcsVoipClient::CfgCallport()
{
    CXML in;
    CXML out;
    in.AddElem("call");
    in.AddChildElem("max-call-num", 1);
    in.AddChildElem("extension");
    in.AddChildAttrib("count", 2);
    in.IntoElem();
    for (const char* name : {"100rel", "precondition"}) {
        in.AddChildElem("name", name);
        in.AddChildAttrib("intension", "supported");
    }
    in.OutOfElem();
    in.AddChildElem("session-expires", 3600);
    if (XSExecuteCommand(kCallPortId, 1, &in, &out) != 0) {
        VOIP_LOG(0, "%s", "呼叫组件设置失败");
        return false;
    }
    return true;
}

bool RcsVoipClient::PauseMs(unsigned int ms)
{
    std::unique_lock<std::mutex> guard(m_stateLock);
    return m_stateChanged.wait_for(guard, std::chrono::milliseconds(ms),
                                   [this] { return m_state == kNeedToClose || m_state == kClosed; });
}

void RcsVoipClient::StateMachineProc()
{
    VOIP_LOG(2, "Client (%p) 状态机线程启动！", static_cast<void*>(this));
    for (;;) {
        int state;
        {
            std::unique_lock<std::mutex> guard(m_stateLock);
            m_stateChanged.wait(guard, [this] {
                return m_state == kNeedToReg || m_state == kRegFinished || m_state == kNeedToDeReg ||
                       m_state == kNeedToClose || m_state == kClosed;
            });
            state = m_state;
        }
        if (state == kClosed)
            break;
        switch (state) {
            case kNeedToReg:
                VOIP_LOG(3, "%s", "need_to_reg");
                OnNeedToReg();
                break;
            case kRegFinished:
                VOIP_LOG(3, "%s", "reg_finish_proc");
                OnRegFinishedProc();
                break;
            case kNeedToDeReg:
                VOIP_LOG(3, "%s", "need_to_de_reg");
                OnNeedToDeReg();
                break;
            case kNeedToClose:
                VOIP_LOG(3, "%s", "need_to_close");
                OnNeedToClose();
                break;
            default:
                break;
        }
    }
    VOIP_LOG(2, "Client（%p）状态机线程即将结束。", static_cast<void*>(this));
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_threadDone = true;
    m_stateChanged.notify_all();
}

bool RcsVoipClient::Stop()
{
    const int state = GetState();
    if (state == kClosed)
        return true;
    if (state == kNotStarted) {
        // Nothing runs; the client stays startable.
        VOIP_LOG(1, "等待线程结束失败，GetLastError() = %d", 0);
        return false;
    }
    SetState(kNeedToClose);
    m_tester.Stop();
    if (!m_thread.joinable()) {
        VOIP_LOG(0, "等待线程结束失败，GetLastError() = %d", 0);
        return false;
    }
    std::unique_lock<std::mutex> guard(m_stateLock);
    const bool ended = m_stateChanged.wait_for(guard, std::chrono::milliseconds(m_stopTimeoutMs),
                                               [this] { return m_threadDone; });
    guard.unlock();
    if (!ended) {
        // Never killed: the thread ends on its own once its current step returns.
        VOIP_LOG(0, "在 %d 秒内未能结束状态机线程。", static_cast<int>(m_stopTimeoutMs / 1000));
        return false;
    }
    m_thread.join();
    VOIP_LOG(2, "%s", "状态机在规定时间内正常停止。");
    return true;
}

void RcsVoipClient::CloseAllSessions(bool skipClosed)
{
    RMutexGuard guard(&m_sessionsLock);
    VOIP_LOG(2, "共有 %d 路会话需要关闭。", static_cast<int>(m_sessions.size()));
    for (RcsVoIPSessionBase* session : m_sessions) {
        if (session && !(skipClosed && session->IsClosed()))
            session->CloseProc();
    }
    // Bounded: a session that never finishes must not hold the sessions lock for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_closeWaitMs);
    for (RcsVoIPSessionBase* session : m_sessions) {
        while (session && !session->IsClosed()) {
            if (std::chrono::steady_clock::now() > deadline) {
                VOIP_LOG(0, "%s", "等待会话关闭超时。");
                break;
            }
            Rcs::RSleep(10);
        }
    }
    VOIP_LOG(2, "%s", "会话关闭结束。");
}

void RcsVoipClient::Restart()
{
    CloseAllSessions(false);
    if (IsRegistered())
        OnNeedToDeReg();
}

void RcsVoipClient::OnNeedToClose()
{
    SetState(kClosed);
    StopRingMusic();
    CloseAllSessions(true);
    if (IsRegistered()) {
        OnNeedToDeReg();
        SetState(kClosed);
    }
}

// ---- registration ----

std::string RcsVoipClient::Register(const std::string& peerRegistrar)
{
    std::string target;
    {
        std::lock_guard<std::mutex> guard(m_textLock);
        target = m_targetRegistrar;
    }
    if (GetState() == kNotStarted) {
        VOIP_LOG(1, "%s", "状态机尚未启动，无法发起注册");
        return target;
    }
    if (peerRegistrar.empty()) {
        VOIP_LOG(2, "%s", "当前是作为主叫注册");
        const int state = GetState();
        if (state >= kNeedToReg && state <= kRegistered) {
            VOIP_LOG(2, "主叫发起注册时发现当前正在注册中或已经注册，当前状态为：%d", state);
            return target;
        }
    }
    while (GetState() == kNeedToDeReg) {
        VOIP_LOG(2, "%s", "正在准备注册时发现当前正在发起注销动作，等待注销指令发送完成");
        PauseMs(1000);
    }
    while (GetState() == kDeRegistering) {
        VOIP_LOG(2, "%s", "正在准备注册时发现当前正在注销，等待注销完成");
        PauseMs(1000);
    }
    target.clear();
    for (const std::string& server : m_servers) {
        if (server != peerRegistrar) {
            target = server;
            break;
        }
    }
    if (target.empty() && !m_servers.empty())
        target = m_servers.front();
    {
        std::lock_guard<std::mutex> guard(m_textLock);
        m_targetRegistrar = target;
    }
    VOIP_LOG(2, "准备向服务器 %s 发起注册。", target.c_str());
    SetState(kNeedToReg);
    return target;
}

void RcsVoipClient::OnNeedToReg()
{
    SetState(kRegistering);
    if (PauseMs(m_regDelayMs))
        return;
    if (IsRegistered()) {
        VOIP_LOG(2, "%s", "注册时发现已经注册，不在发起新注册");
        SetState(kRegFinished);
        return;
    }
    bool changed = false;
    {
        std::lock_guard<std::mutex> guard(m_textLock);
        if (m_targetRegistrar != m_currentRegistrar) {
            m_currentRegistrar = m_targetRegistrar;
            changed = true;
        }
    }
    if (changed) {
        VOIP_LOG(2, "%s", "目标服务器与当前服务器不一致，需要初始化协议栈。");
        if (!InitStack()) {
            VOIP_LOG(0, "%s", "初始化协议栈失败");
            // Nothing can go out on a stack that is not configured: the attempt ends here as a
            // failed one, the waiting calls fail at once instead of waiting out their time-out,
            // and the next attempt configures the stack again.
            {
                std::lock_guard<std::mutex> guard(m_textLock);
                m_currentRegistrar.clear();
            }
            SetRegistered(false);
            m_stackFailed = true;
            SetState(kRegFinished);
            return;
        }
    }
    CXML in;
    CXML out;
    in.AddElem("reg");
    in.AddChildElem("aor", GetUserUri(m_userId).c_str());
    in.AddChildElem("registrar", m_voipDomain.c_str());
    in.AddChildElem("expires", 3600);
    in.AddChildElem("auto_refresh", "false");
    in.AddChildElem("subscribe", "false");
    in.AddChildElem("auto-reregister", "true");
    in.AddChildElem("reregister-interval", 60);
    in.AddChildElem("user-agent", "Mirel-PCClient");
    std::string id;
    // Not registered until this REGISTER's answer says so. Marked before the command goes out:
    // its answer may come on another thread as soon as the command has returned, and what it
    // sets must not be undone here after it.
    SetRegistered(false);
    VOIP_LOG(2, "%s", "注册失败停止刷新注册定时器");
    m_refreshTimer.Stop();
    {
        std::lock_guard<std::mutex> guard(m_pendingLock);
        m_registerInFlight = true;
        m_pendingAnswer.clear();
    }
    const int sent = XSExecuteCommand(kRegPortId, 3, &in, &out);
    if (sent != 0)
        VOIP_LOG(0, "%s", "注册失败");
    else if (!RegResultOk(out, "/reg/ret"))
        VOIP_LOG(0, "%s", "注册失败，ret 不为 0");
    else if (VoipPathText(&out, "/reg/id", &id)) {
        std::lock_guard<std::mutex> guard(m_textLock);
        m_registrationId = id;
    } else
        VOIP_LOG(0, "%s", "注册失败，未取到 id");
    std::string pending;
    {
        std::lock_guard<std::mutex> guard(m_pendingLock);
        m_registerInFlight = false;
        pending.swap(m_pendingAnswer);
    }
    if (!pending.empty()) {
        CXML answer(pending.c_str());
        RegisterRspNtfProc(&answer);
    }
}

bool RcsVoipClient::InitStack()
{
    const std::string registrar = GetCurrentRegistrar();
    if (registrar.empty()) {
        VOIP_LOG(0, "%s", "初始化协议栈时发现服务器地址为空！");
        return false;
    }
    std::string host;
    uint16_t port = 0;
    if (!SplitHostPort(registrar, &host, &port))
        VOIP_LOG(0, "%s", "初始化协议栈时解析服务器地址端口失败！");
    {
        CXML in;
        CXML out;
        if (XSExecuteCommand(kCallsigId, 1, &in, &out) != 0 || !RegResultOk(out, "/sipwire/ret"))
            return false;
    }
    // The logged copy carries neither the password nor the AKA values.
    auto build = [&](bool withSecrets) {
        CXML doc;
        doc.AddElem("system-settings");
        doc.AddChildElem("user-uri", GetUserUri(m_userId).c_str());
        if (withSecrets)
            doc.AddChildElem("password", m_password.c_str());
        doc.AddChildElem("proxy-domain", m_voipDomain.c_str());
        doc.AddChildElem("proxy-ip", host.c_str());
        doc.AddChildElem("proxy-port", port);
        doc.AddChildElem("protocol", "UDP");
        doc.AddChildElem("log-on", 1);
        doc.AddChildElem("local-ip", m_localIp.c_str());
        doc.AddChildElem("local-sip-port", m_sipPort);
        doc.AddChildElem("use-auth", 1);
        doc.AddChildElem("auth-mode", "MD5");
        doc.AddChildElem("impi", (m_userId + "@" + m_voipDomain).c_str());
        if (withSecrets && !m_akaKey.empty()) {
            doc.AddChildElem("aka-k", m_akaKey.c_str());
            doc.AddChildElem("aka-opc", m_akaKey.c_str());
        }
        doc.AddChildElem("net-socket-type", 0);
        return doc;
    };
    CXML in = build(true);
    CXML out;
    VOIP_LOG(2, "准备发送 VELK_COM_SIPSTACK_ID::VELK_SIPSTACK_CMD_CONFIG 命令，请求内容为：%s",
             build(false).GetDoc().c_str());
    // callsig answers the command itself with 0 whatever the configuration gave; its outcome (a
    // socket that could not be bound, a route refused) is the "ret" of the answer.
    if (XSExecuteCommand(kCallsigId, 2, &in, &out) != 0 || !RegResultOk(out, "/sipwire/ret")) {
        VOIP_LOG(0, "配置 SIP 协议栈失败，返回内容为：%s", out.GetDoc().c_str());
        return false;
    }
    VOIP_LOG(2, "%s", "配置 SIP 协议栈成功");
    return true;
}

int RcsVoipClient::RegisterRspNtfProc(CXML* document)
{
    int result = -1;
    std::string id;
    std::string value;
    if (document) {
        std::lock_guard<std::mutex> guard(m_pendingLock);
        if (m_registerInFlight) {
            m_pendingAnswer = document->GetDoc();
            return 0;
        }
    }
    if (!document) {
        VOIP_LOG(0, "%s", "RFX_NULL == pArg");
    } else if (GetState() != kRegistering) {
        // A refresh's response (state 5) passes 4 and, still registered, comes back to 5.
        VOIP_LOG(1, "%s", "在非注册状态收到注册应答");
    } else if (!VoipPathText(document, "/reg/id", &id)) {
        VOIP_LOG(0, "%s", "注册响应中找不到 id 节点");
    } else if (id != GetRegistrationId()) {
        VOIP_LOG(0, "收到的注册响应id（%s）与当前注册id（%s）无法对应。", id.c_str(),
                 GetRegistrationId().c_str());
    } else if (!VoipPathText(document, "/reg/result", &value)) {
        VOIP_LOG(0, "%s", "注册响应中找不到 result 节点");
    } else if (value != "0") {
        VOIP_LOG(0, "收到的注册响应中 result 为 %s", value.c_str());
        std::string code;
        if (VoipPathText(document, "/reg/errorcode", &code)) {
            VOIP_LOG(0, "注册响应吗为 %s", code.c_str());
            if (code == "486") {
                VOIP_LOG(1, "%s", "注册时返回 486，需要重新注册一次！");
                SetState(kNeedToReg);
                return 0;
            }
        }
    } else {
        VOIP_LOG(2, "%s", "注册成功！");
        SetRegistered(true);
        result = 0;
    }
    // A stopped or stopping client keeps its state: the thread that would leave 4 is gone.
    const int state = GetState();
    if (state != kNotStarted && state != kNeedToClose && state != kClosed)
        SetState(kRegFinished);
    return result;
}

void RcsVoipClient::OnRegFinishedProc()
{
    if (IsRegistered()) {
        VOIP_LOG(2, "%s", "注册成功啦");
        // The refresh is armed before state 5 is announced, so whoever sees 5 sees it running.
        VOIP_LOG(2, "%s", "注册成功，发起刷新注册！");
        m_refreshTimer.Start(&RcsVoipClient::TimeoutReflashRegProc, this, 300000);
        VOIP_LOG(2, "%s", "刷新注册已经启动");
        SetState(kRegistered);
    } else {
        VOIP_LOG(1, "%s", "注册失败啦");
        SetState(kRunning);
    }
    RMutexGuard guard(&m_sessionsLock);
    const bool stackFailed = m_stackFailed.exchange(false);
    for (RcsVoIPSessionBase* session : m_sessions) {
        if (!session)
            continue;
        if (stackFailed)
            session->StackFailedProc();
        else
            session->RegistedProc();
    }
}

void RcsVoipClient::TimeoutReflashRegProc(void* data)
{
    auto* client = static_cast<RcsVoipClient*>(data);
    const std::string id = client->GetRegistrationId();
    if (!client->IsRegistered() || id.empty()) {
        VOIP_LOG_IN(1, kClientFn, "%s", "试图刷新注册时发现没有注册。");
        return;
    }
    CXML in;
    CXML out;
    in.AddElem("reg");
    in.AddChildElem("id", id.c_str());
    if (XSExecuteCommand(kRegPortId, 3, &in, &out) != 0)
        VOIP_LOG_IN(0, kClientFn, "%s", "注册失败");
    else if (!RegResultOk(out, "/reg/ret"))
        VOIP_LOG_IN(0, kClientFn, "%s", "注册失败，ret 不为 0");
}

void RcsVoipClient::AddSession(RcsVoIPSessionBase* session)
{
    RMutexGuard guard(&m_sessionsLock);
    m_sessions.push_back(session);
}

void RcsVoipClient::TimeoutTesterProc(void* data)
{
    auto* client = static_cast<RcsVoipClient*>(data);
    uint32_t now = client->Now();
    if (now == 0)
        now = 1;  // 0 marks "unset"
    bool idleLongEnough = false;
    {
        RMutexGuard guard(&client->m_sessionsLock);
        auto& sessions = client->m_sessions;
        for (auto it = sessions.begin(); it != sessions.end();) {
            RcsVoIPSessionBase* session = *it;
            if (!session) {
                VOIP_LOG_IN(1, kClientFn, "%s",
                            "在遍历 VoIP Session 时发现队列中存在空 Session，将删除该Session。");
                it = sessions.erase(it);
            } else if (session->IsClosed()) {
                VOIP_LOG_IN(2, kClientFn, "VoIP Session(%p) 即将删除。", static_cast<void*>(session));
                client->ClearUsableSession(session);
                delete session;
                it = sessions.erase(it);
            } else {
                session->CheckTimeout(now);
                ++it;
            }
        }
        if (!sessions.empty())
            client->m_idleSince = 0;
        else if (client->IsRegistered() && client->m_idleSince == 0)
            client->m_idleSince = now;
        // Unsigned difference: right across the 32-bit wrap of the tick.
        idleLongEnough = sessions.empty() && client->IsRegistered() && client->m_idleSince != 0 &&
                         now - client->m_idleSince > 1000;
    }
    if (idleLongEnough) {
        VOIP_LOG_IN(2, kClientFn, "%s", "注销超时到达，准备注销");
        client->m_idleSince = 0;
        client->DeRegister();
    }
}

void RcsVoipClient::DeRegister()
{
    const int state = GetState();
    if (state == kNotStarted || state == kClosed)
        VOIP_LOG(1, "%s", "状态机尚未启动或状态机线程已经停止，无需发起注销动作");
    else if (state != kRegistered)
        VOIP_LOG(1, "%s", "尝试注销时发现尚未注册。");
    if (state != kRegistered) {
        SetRegistered(false);
        VOIP_LOG(2, "%s", "注销后停止刷新注册定时器");
        m_refreshTimer.Stop();
        return;
    }
    SetState(kNeedToDeReg);
}

void RcsVoipClient::OnNeedToDeReg()
{
    SetState(kDeRegistering);
    SetRegistered(false);
    VOIP_LOG(2, "%s", "需要注销时停止刷新注册定时器");
    m_refreshTimer.Stop();
    const std::string id = GetRegistrationId();
    if (id.empty()) {
        VOIP_LOG(1, "%s", "调用注销时发现注册id为空");
    } else {
        CXML in;
        CXML out;
        in.AddElem("reg");
        in.AddChildElem("id", id.c_str());
        in.AddChildElem("constraint", 1);
        if (XSExecuteCommand(kRegPortId, 4, &in, &out) != 0)
            VOIP_LOG(0, "%s", "注销命令执行失败");
        else if (!RegResultOk(out, "/reg/ret"))
            VOIP_LOG(0, "%s", "注销时命令返回非 0");
        else {
            VOIP_LOG(2, "%s", "注销成功");
            std::lock_guard<std::mutex> guard(m_textLock);
            m_registrationId.clear();
        }
    }
    SetState(kRunning);
}

int RcsVoipClient::DeRegisterRspNtfProc(CXML* document)
{
    if (!document) {
        VOIP_LOG(0, "%s", "RFX_NULL == pArg");
        return -1;
    }
    VOIP_LOG(2, "在状态（%d）收到注销应答！", GetState());
    static const struct
    {
        const char* path;
        const char* text;
    } kFields[] = {{"/reg/id", "注销应答中 id = %s"},
                   {"/reg/result", "注销应答中 result = %s"},
                   {"/reg/uri", "注销应答中 uri = %s"},
                   {"/reg/errorcode", "注销应答中 errorcode = %s"},
                   {"/reg/warncode", "注销应答中 warncode = %s"},
                   {"/reg/warntext", "注销应答中 warntext = %s"}};
    for (const auto& field : kFields) {
        std::string value;
        if (VoipPathText(document, field.path, &value))
            VOIP_LOG(2, field.text, value.c_str());
    }
    return 0;
}

}  // namespace RcsVoIP
