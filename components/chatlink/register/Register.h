// The session core of the register service, on the XMPP thread: starts the login of a register
// command, follows the engine's state changes and reports each login result as notification 4096
// and each logout or loss of the session as 4097; keeps the session alive with pings (a session
// whose pings go unanswered `max-heartbeat-count` times in a row ends with 1103) and acknowledges
// incoming stanzas; forwards the network monitor's findings as 4101.
#pragma once

#include "platform/talkbase/MessageQueue.h"
#include "platform/talkbase/Sigslot.h"

#include <memory>
#include <string>

namespace buzz {
class IqTask;
class XmlElement;
class XmppClient;
}  // namespace buzz

namespace CHATLINK {
class XmppThread;
}

namespace REGISTER {

class CRegisterConfig;
class CNetStateParam;
class CNetworkMonitor;
class INetworkSource;

enum {
    NOTIFY_LOGIN = 4096,
    NOTIFY_LOGOUT = 4097,
    NOTIFY_NET_STATE = 4101,
};

enum RegisterErrorCode {
    REG_OK = 0,
    REG_NETWORK_TIMEOUT = 1003,
    REG_CONNECT_FAILED = 1010,
    REG_CONNECT_TIMEOUT = 1011,
    REG_STREAM_ENDED = 1012,
    REG_AUTH_REFUSED = 1101,
    REG_CONFLICT = 1102,
    REG_HEARTBEAT_LOST = 1103,
    REG_NOT_LOGGED_IN = 1104,
};

class CRegister : public sigslot::has_slots, public talk_base::MessageHandler
{
public:
    enum { MSG_ARM_HEARTBEAT = 0, MSG_SEND_PING = 1, MSG_END_SESSION = 2 };
    enum { KIND_LOGIN = 1, KIND_LOGOUT = 2 };

    // source: the network monitor's view of the interfaces (the system's when null).
    explicit CRegister(INetworkSource* source = nullptr);
    ~CRegister() override;

    // Slots of the command object's signals (the configuration and parameters pass into ownership).
    void Register(CRegisterConfig* config);
    void Deregister();
    void NetMonitor(CNetStateParam* param);
    // Slot of the client object's detailed state signal.
    void OnRegisterStateChange(int state, buzz::XmppClient* client, int errorType, int errorCode);
    void OnNetworkStateChange(unsigned finding);

    void OnMessage(talk_base::Message* msg) override;

    int RegState() const { return m_regState; }
    int MissedPongs() const { return m_missedPongs; }
    // Answers to pings in this process (results and error answers).
    int Pongs() const { return m_pongs; }
    int PingInterval() const { return m_pingInterval; }
    CNetworkMonitor* Monitor() const { return m_netMonitor.get(); }

private:
    void NotifyRegState();
    void SendPing();
    void OnPingPong();
    void OnPingPongError(buzz::IqTask* task, const buzz::XmlElement* error);
    void OnPingPongTimeOut();
    void ResetMonitor();
    void MapError(int errorType, int errorCode, buzz::XmppClient* client);

    int m_regState = 0;
    buzz::XmppClient* m_client = nullptr;
    CHATLINK::XmppThread* m_thread = nullptr;
    std::unique_ptr<CRegisterConfig> m_config;
    int m_missedPongs = 0;
    int m_pongs = 0;
    int m_pingInterval = 300000;
    int m_kind = KIND_LOGIN;
    int m_errorCode = 0;
    std::string m_serverErrorCode;
    std::string m_serverErrorReason;
    std::string m_sessionId;
    int m_previousState = 0;
    std::string m_serverDomain;
    std::string m_timeStamp;
    int m_ackTimeout = -1;
    std::unique_ptr<CNetworkMonitor> m_netMonitor;
};

}  // namespace REGISTER
