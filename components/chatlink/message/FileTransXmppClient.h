// The negotiation of one file transfer with its peer: the offer and its accept or refusal, the
// bytestream request through a proxy stream host and its activation, and the cancel, as a state
// machine whose changes and errors the session hears. On the XMPP thread only.
#pragma once

#include "components/chatlink/message/FileTransTask.h"
#include "platform/talkbase/Sigslot.h"

#include <cstdint>
#include <memory>
#include <string>

namespace buzz {
class IqTask;
class XmlElement;
class XmppClient;
}  // namespace buzz

namespace MESSAGE {

class CFileTransFileInfo;

enum XMPP_CLIENT_STATE {
    XMPP_CLIENT_STATE_IDLE = 0,
    XMPP_CLIENT_STATE_REQUEST = 1,
    XMPP_CLIENT_STATE_ACCEPTED = 2,
    XMPP_CLIENT_STATE_SOCKS5_REQUEST = 3,
    SOCKS5_RESPONSE = 4,
    XMPP_CLIENT_STATE_ACTIVATE = 5,
    XMPP_CLIENT_STATE_ACTIVATED = 6,
    XMPP_CLIENT_STATE_REJECTED = 7,
    XMPP_CLIENT_STATE_ACCEPT = 8,
    ON_SOCKS5_REQUEST = 9,
    XMPP_CLIENT_STATE_CANCELED = 10,
};

enum STREAM_METHOD { STREAM_METHOD_SOCKS5 = 1 };

class CFileTransXmppClient : public sigslot::has_slots
{
public:
    CFileTransXmppClient(buzz::XmppClient* client, const std::string& remoteJid, const std::string& sid);
    ~CFileTransXmppClient() override;

    void SetStreamHostList(StreamHostList* hosts) { m_hosts = hosts; }

    void Request(CFileTransFileInfo* info);
    void Accept(const std::string& remoteJid, const std::string& iqId, uint32_t offset);
    void Reject(const std::string& remoteJid, const std::string& iqId);
    void Cancel();
    void OnFileCancel(const std::string& remoteJid, const std::string& iqId);
    void OnSocks5Request(const CStreamHost* host);
    // Answers the peer's stream-host request `iqId` with "not-acceptable" and changes nothing else.
    void RefuseSocks5Request(const std::string& remoteJid, const std::string& iqId);
    // Whether the user accepted this receive and no stream host was followed for it yet: only then
    // may the peer name where the data comes from.
    bool AwaitsStreamHost() const { return m_state == XMPP_CLIENT_STATE_ACCEPT; }
    void OnSocks5Connect(const std::string& remoteJid, const std::string& iqId);

    const CStreamHost* StreamHostUsed() const { return m_hostUsed; }
    uint32_t Offset() const { return m_offset; }
    int State() const { return m_state; }

    sigslot::signal1<int> SignalClientState;
    sigslot::signal2<int, const std::string&> SignalClientError;

    static buzz::XmlElement* MakeIq(const std::string& type, const std::string& to, const std::string& id);
    // An error answer to the iq `id` of `to`: an error of `type` (with the legacy `code` unless it
    // is empty) holding the stanza condition `condition`.
    static buzz::XmlElement* MakeErrorIq(const std::string& to, const std::string& id,
                                         const std::string& type, const std::string& code,
                                         const char* condition);

private:
    void SetState(int state, bool emit = true);
    void OnFileRequestResponse(uint32_t offset, int method);
    void OnFileRequestRejected();
    void OnSocks5RequestResponse(const std::string& sid, const std::string& jid);
    void OnSocks5ActivateResponse();
    void OnTaskError(buzz::IqTask* task, const buzz::XmlElement* error);
    void OnCancelDone(int);
    void OnCancelError(buzz::IqTask*, const buzz::XmlElement*);
    void NegoStreamHost(const std::string& jid);
    void OnOfferResult(const buzz::XmlElement* stanza);
    void OnRequestResult(const buzz::XmlElement* stanza);
    void OnActivateResult(const buzz::XmlElement* stanza);
    int Send(const buzz::XmlElement* stanza);

    buzz::XmppClient* m_client;
    std::string m_remoteJid;
    std::string m_sid;
    std::unique_ptr<CFileRequestXmlImpl> m_fileRequest;
    std::unique_ptr<CSocks5RequestXmlImpl> m_socks5Request;
    std::unique_ptr<CSocks5ActivateXmlImpl> m_activate;
    int m_state = XMPP_CLIENT_STATE_IDLE;
    uint32_t m_offset = 0;
    int m_streamMethod = STREAM_METHOD_SOCKS5;
    std::string m_answeredSid;
    const CStreamHost* m_hostUsed = nullptr;
    StreamHostList* m_hosts = nullptr;
    // A stream host that the peer named: used for this transfer only, never offered to others.
    std::unique_ptr<CStreamHost> m_peerHost;
};

}  // namespace MESSAGE
