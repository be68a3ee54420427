#include "components/chatlink/register/Register.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/core/XmppThread.h"
#include "components/chatlink/engine/SaslTokenMechanism.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppAuth.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/engine/XmppEngine.h"
#include "components/chatlink/engine/XmppSocket.h"
#include "components/chatlink/register/AckTask.h"
#include "components/chatlink/register/NetworkMonitor.h"
#include "components/chatlink/register/PingPongIqTask.h"
#include "components/chatlink/register/RegisterConfig.h"
#include "platform/compframe/XSFrame.h"
#include "platform/talkbase/SslAdapter.h"
#include "xml/CXML.h"

namespace REGISTER {

namespace {
const char kNsStreams[] = "urn:ietf:params:xml:ns:xmpp-streams";
// Socket error of a connection attempt that timed out.
constexpr int kSocketTimedOut = 10060;
}  // namespace

CRegister::CRegister(INetworkSource* source) : m_netMonitor(new CNetworkMonitor(source))
{
    m_netMonitor->SignalNetworkState.connect(this, &CRegister::OnNetworkStateChange);
}

CRegister::~CRegister()
{
    m_netMonitor.reset();  // stops its thread before this object goes
    if (m_thread)
        m_thread->Clear(this);
}

void CRegister::Register(CRegisterConfig* config)
{
    std::unique_ptr<CRegisterConfig> owned(config);
    m_kind = KIND_LOGIN;
    if (m_regState == 1 || m_regState == 2) {
        CHATLINK_LOG(CHATLINK::LOG_WARNING, "Register Is Logining! RegState: %d", m_regState);
        return;
    }
    if (m_regState == 3) {
        m_errorCode = REG_OK;
        NotifyRegState();
        CHATLINK_LOG(CHATLINK::LOG_WARNING, "Register Has Login Already! RegState: %d", m_regState);
        return;
    }
    CHATLINK::CRcsZorvClient* zorv = CHATLINK::ZorvClient();
    if (!owned || !zorv)
        return;
    m_config = std::move(owned);
    const CRegisterConfig& c = *m_config;
    m_ackTimeout = c.m_ackTimeout;

    buzz::XmppClientSettings settings;
    settings.jid = buzz::Jid(c.m_jid);
    settings.host = settings.jid.domain();
    settings.resource = settings.jid.resource();
    settings.client_type = c.m_clientType;
    settings.server = talk_base::SocketAddress(c.m_serverAddress, c.m_serverPort);
    settings.auth_token = c.m_authToken;
    settings.use_tls = c.m_useTls != 0;
    // An HTTP proxy makes the client connect over the HTTP-bound transport.
    settings.use_bosh = c.m_httpProxy;
    settings.bosh_settings.secure = c.m_serverHttps != 0;
    settings.proxy_host = c.m_proxyHost;
    settings.proxy_port = c.m_proxyPort;
    if (!c.m_proxyUser.empty())
        settings.proxy_user = c.m_proxyUser;
    if (!c.m_proxyPassword.empty())
        settings.proxy_pass = talk_base::CryptString(talk_base::InsecureCryptStringImpl(c.m_proxyPassword));

    buzz::XmppAuth* auth = new buzz::XmppAuth;
    auth->set_token_credential(buzz::SaslTokenMechanism::MakeCredential(
        c.m_clientType, settings.jid.BareJid().Str(), c.m_authToken));
    if (!c.m_sessionId.empty())
        buzz::XmppAuth::UpdateSessionId(c.m_sessionId);
    if (!c.m_caFile.empty())
        talk_base::SSLAdapter::SetDefaultCAFile(c.m_caFile);
    buzz::XmppSocket* socket = new buzz::XmppSocket(settings.use_tls);
    zorv->Login(settings, socket, auth, c.m_loginTimeout);
}

void CRegister::Deregister()
{
    m_kind = KIND_LOGOUT;
    if (m_regState == 0 || m_regState == 5) {
        m_errorCode = REG_NOT_LOGGED_IN;
        NotifyRegState();
        CHATLINK_LOG(CHATLINK::LOG_WARNING, "Register Is Logout Already! RegState: %d", m_regState);
        m_errorCode = REG_OK;
        return;
    }
    if (m_regState == 4) {
        CHATLINK_LOG(CHATLINK::LOG_WARNING, "Register Is Logoutting! RegState: %d", m_regState);
        return;
    }
    if (CHATLINK::CRcsZorvClient* zorv = CHATLINK::ZorvClient())
        zorv->Logout();
}

void CRegister::OnRegisterStateChange(int state, buzz::XmppClient* client, int errorType, int errorCode)
{
    m_regState = state;
    if (state != 3 && state != 5)
        return;
    if (state == 3) {
        m_client = client;
        CHATLINK::CRcsZorvClient* zorv = CHATLINK::ZorvClient();
        m_thread = zorv ? zorv->Thread() : nullptr;
        if (client) {
            buzz::XmppClientSettings& s = client->settings();
            m_pingInterval = s.heartbeat_interval * 1000;
            m_timeStamp = s.time_stamp;
            m_sessionId = s.session_id;
            m_serverErrorReason = s.sasl_first_child;
            m_serverDomain = s.jid.domain();
            s.ack_timeout = m_ackTimeout;
            CHATLINK_LOG(CHATLINK::LOG_INFO, "PingInterval: %dms, TimeStamp: %s", m_pingInterval,
                         m_timeStamp.c_str());
            CHATLINK_LOG(CHATLINK::LOG_INFO, "LocalIP = %s", s.local_ip.c_str());
            if (m_netMonitor->Started())
                ResetMonitor();
            (new CAckTask(client))->Start();
        }
        // The heartbeat is armed before the login result goes out (what message 0 does, at once).
        if (m_thread)
            m_thread->PostDelayed(m_pingInterval, this, MSG_SEND_PING);
    } else {
        m_missedPongs = 0;
        if (m_thread)
            m_thread->Clear(this);
        m_thread = nullptr;
        m_client = nullptr;
        CHATLINK_LOG(CHATLINK::LOG_INFO, "err_type: %d, err_code: %d", errorType, errorCode);
    }
    if (m_errorCode == REG_HEARTBEAT_LOST) {
        m_kind = KIND_LOGOUT;
        NotifyRegState();
        m_errorCode = REG_OK;
    } else {
        MapError(errorType, errorCode, client);
        if (m_previousState == 3)
            m_kind = KIND_LOGOUT;
        NotifyRegState();
    }
    m_previousState = state;
}

void CRegister::MapError(int errorType, int errorCode, buzz::XmppClient* client)
{
    switch (errorType) {
        case buzz::XmppEngine::ERROR_NONE:
            m_errorCode = REG_OK;
            break;
        case buzz::XmppEngine::ERROR_STREAM: {
            std::string condition;
            if (const buzz::XmlElement* error = client ? client->GetStreamError() : nullptr) {
                if (const buzz::XmlElement* child = error->FirstWithNamespace(kNsStreams))
                    condition = child->Name().LocalPart();
            }
            m_serverErrorReason = condition;
            if (condition == "conflict") {
                m_errorCode = REG_CONFLICT;
                m_kind = KIND_LOGOUT;
            } else if (condition == "host-unknown") {
                m_errorCode = REG_CONNECT_FAILED;
            } else {
                m_errorCode = REG_STREAM_ENDED;
            }
            break;
        }
        case buzz::XmppEngine::ERROR_UNAUTHORIZED:
        case buzz::XmppEngine::ERROR_AUTH:
            m_errorCode = REG_AUTH_REFUSED;
            if (client) {
                m_serverErrorCode = client->settings().failure_code;
                m_serverErrorReason = client->settings().sasl_first_child;
            }
            break;
        case buzz::XmppEngine::ERROR_DOCUMENT_CLOSED:
            m_errorCode = REG_STREAM_ENDED;
            m_kind = KIND_LOGOUT;
            break;
        case buzz::XmppEngine::ERROR_SOCKET:
            m_errorCode = errorCode == kSocketTimedOut ? REG_CONNECT_TIMEOUT : REG_CONNECT_FAILED;
            break;
        case buzz::XmppEngine::ERROR_NETWORK_TIMEOUT:
            m_errorCode = REG_NETWORK_TIMEOUT;
            break;
        default:
            m_errorCode = REG_CONNECT_FAILED;
            break;
    }
}

void CRegister::NotifyRegState()
{
    int notifyId;
    if (m_kind == KIND_LOGIN)
        notifyId = NOTIFY_LOGIN;
    else if (m_kind == KIND_LOGOUT)
        notifyId = NOTIFY_LOGOUT;
    else
        return;
    CXML document;
    document.AddElem("reg");
    document.AddChildElem("error-code", m_errorCode);
    if (!m_serverErrorCode.empty()) {
        document.AddChildElem("server-error-code", m_serverErrorCode.c_str());
        m_serverErrorCode.clear();
    }
    if (m_errorCode != REG_OK && !m_serverErrorReason.empty()) {
        document.AddChildElem("server-error-reason", m_serverErrorReason.c_str());
        m_serverErrorReason.clear();
    }
    if (m_errorCode == REG_OK) {
        // What the server said at a successful login belongs to that login only.
        m_serverErrorReason.clear();
        if (m_kind == KIND_LOGIN) {
            document.AddChildElem("time-stamp", m_timeStamp.c_str());
            document.AddChildElem("session-id", m_sessionId.c_str());
        }
    }
    XSExpressNotify(CHATLINK::kRegisterId, notifyId, &document, 0);
}

void CRegister::OnMessage(talk_base::Message* msg)
{
    const uint32_t id = msg->message_id;
    delete msg->pdata;
    msg->pdata = nullptr;
    if (!m_thread) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "m_pXmppThread == NULL, msgid(%d)", static_cast<int>(id));
        return;
    }
    switch (id) {
        case MSG_ARM_HEARTBEAT:
            m_thread->PostDelayed(m_pingInterval, this, MSG_SEND_PING);
            break;
        case MSG_SEND_PING:
            SendPing();
            break;
        case MSG_END_SESSION:
            Deregister();
            break;
        default:
            break;
    }
}

void CRegister::SendPing()
{
    if (!m_client)
        return;
    CPingPongIqTask* task = new CPingPongIqTask(m_client, buzz::Jid(m_serverDomain));
    task->SignalPong.connect(this, &CRegister::OnPingPong);
    task->SignalError.connect(this, &CRegister::OnPingPongError);
    task->SignalTimeout.connect(this, &CRegister::OnPingPongTimeOut);
    task->Start();
}

void CRegister::OnPingPong()
{
    ++m_pongs;
    m_missedPongs = 0;
    if (m_thread)
        m_thread->PostDelayed(m_pingInterval, this, MSG_SEND_PING);
}

void CRegister::OnPingPongError(buzz::IqTask* task, const buzz::XmlElement* error)
{
    // The time-out comes here too (unanswered); OnPingPongTimeOut counts it.
    CPingPongIqTask* ping = static_cast<CPingPongIqTask*>(task);
    if (!ping || !ping->answered())
        return;
    // An error answer still shows that the server and the link are alive: the heartbeat goes on,
    // so that a link lost later is still noticed.
    CHATLINK_LOG(CHATLINK::LOG_WARNING, "Pong Error (%s), Ping Goes On!",
                 error ? error->Attr(buzz::QName(std::string(), "type")).c_str() : "");
    OnPingPong();
}

void CRegister::OnPingPongTimeOut()
{
    ++m_missedPongs;
    if (!m_thread) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "m_pXmppThread == NULL");
        return;
    }
    if (m_config && m_missedPongs < m_config->m_heartbeatLimit) {
        CHATLINK_LOG(CHATLINK::LOG_WARNING, "NoPongTimes: %d", m_missedPongs);
        m_thread->PostDelayed(m_pingInterval, this, MSG_SEND_PING);
        return;
    }
    m_errorCode = REG_HEARTBEAT_LOST;
    m_thread->Post(this, MSG_END_SESSION);
}

void CRegister::ResetMonitor()
{
    if (!m_netMonitor) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "m_pNetMonitor == NULL");
        return;
    }
    if (!m_client) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "m_pXmppClient == NULL");
        return;
    }
    const std::string local = m_client->settings().local_ip;
    CHATLINK_LOG(CHATLINK::LOG_INFO, "LocalIP = %s", local.c_str());
    if (local.size() > 7 && local != "127.0.0.1") {
        m_netMonitor->SetLocalIP(local);
        m_netMonitor->Reset();
    }
}

void CRegister::NetMonitor(CNetStateParam* param)
{
    std::unique_ptr<CNetStateParam> owned(param);
    if (!m_netMonitor) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "m_pNetMonitor == NULL");
        return;
    }
    if (!owned) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "pParam == NULL");
        return;
    }
    if (owned->m_check == "start")
        m_netMonitor->Start(owned->m_interval);
    else if (owned->m_check == "stop")
        m_netMonitor->Stop();
}

void CRegister::OnNetworkStateChange(unsigned finding)
{
    CHATLINK_LOG(CHATLINK::LOG_INFO, "network state: %d", static_cast<int>(finding));
    CXML document;
    document.AddElem("reg");
    document.AddChildULElem("net-state", finding);
    XSExpressNotify(CHATLINK::kRegisterId, NOTIFY_NET_STATE, &document, 0);
}

}  // namespace REGISTER
