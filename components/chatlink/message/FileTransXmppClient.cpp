#include "components/chatlink/message/FileTransXmppClient.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/message/FileTransSession.h"

namespace MESSAGE {

CFileTransXmppClient::CFileTransXmppClient(buzz::XmppClient* client, const std::string& remoteJid,
                                           const std::string& sid)
    : m_client(client), m_remoteJid(remoteJid), m_sid(sid)
{
}

CFileTransXmppClient::~CFileTransXmppClient() = default;

buzz::XmlElement* CFileTransXmppClient::MakeIq(const std::string& type, const std::string& to,
                                               const std::string& id)
{
    buzz::XmlElement* iq = new buzz::XmlElement(buzz::QN_IQ);
    if (!type.empty())
        iq->SetAttr(buzz::QN_TYPE, type);
    if (!to.empty())
        iq->SetAttr(buzz::QN_TO, to);
    if (!id.empty())
        iq->SetAttr(buzz::QN_ID, id);
    return iq;
}

buzz::XmlElement* CFileTransXmppClient::MakeErrorIq(const std::string& to, const std::string& id,
                                                    const std::string& type, const std::string& code,
                                                    const char* condition)
{
    buzz::XmlElement* iq = MakeIq(buzz::STR_ERROR, to, id);
    buzz::XmlElement* error = new buzz::XmlElement(buzz::QN_ERROR);
    error->SetAttr(buzz::QN_TYPE, type);
    if (!code.empty())
        error->SetAttr(buzz::QN_CODE, code);
    error->AddElement(new buzz::XmlElement(buzz::QName(std::string(buzz::NS_STANZA), condition), true));
    iq->AddElement(error);
    return iq;
}

void CFileTransXmppClient::SetState(int state, bool emit)
{
    m_state = state;
    if (emit)
        SignalClientState(state);
}

int CFileTransXmppClient::Send(const buzz::XmlElement* stanza)
{
    return m_client ? m_client->SendStanza(stanza) : buzz::XMPP_RETURN_BADSTATE;
}

void CFileTransXmppClient::Request(CFileTransFileInfo* info)
{
    if (!m_client)
        return;
    m_fileRequest.reset(new CFileRequestXmlImpl(m_sid, info));
    m_fileRequest->SignalFileResponse.connect(this, &CFileTransXmppClient::OnFileRequestResponse);
    CFileRequestIqTask* task = new CFileRequestIqTask(m_client, m_remoteJid, m_fileRequest->MakePayload());
    task->SignalResult.connect(this, &CFileTransXmppClient::OnOfferResult);
    task->SignalError.connect(this, &CFileTransXmppClient::OnTaskError);
    task->Start();
    CHATLINK_LOG(CHATLINK::LOG_INFO, "CFileRequestIqTask Start()");
    SetState(XMPP_CLIENT_STATE_REQUEST);
}

void CFileTransXmppClient::OnOfferResult(const buzz::XmlElement* stanza)
{
    if (m_fileRequest)
        m_fileRequest->Parser(stanza);
}

void CFileTransXmppClient::OnFileRequestResponse(uint32_t offset, int)
{
    // Only an offer still waiting for its answer goes on.
    if (m_state != XMPP_CLIENT_STATE_REQUEST)
        return;
    m_offset = offset;
    SetState(XMPP_CLIENT_STATE_ACCEPTED);
    if (m_state != XMPP_CLIENT_STATE_ACCEPTED || !m_client)
        return;
    m_socks5Request.reset(new CSocks5RequestXmlImpl(m_sid, m_hosts));
    m_socks5Request->SignalSocks5Response.connect(this, &CFileTransXmppClient::OnSocks5RequestResponse);
    CSocks5RequestIqTask* task =
        new CSocks5RequestIqTask(m_client, m_remoteJid, m_socks5Request->MakePayload());
    task->SignalResult.connect(this, &CFileTransXmppClient::OnRequestResult);
    task->SignalError.connect(this, &CFileTransXmppClient::OnTaskError);
    task->Start();
    CHATLINK_LOG(CHATLINK::LOG_INFO, "CSocks5RequestIqTask Start()");
    SetState(XMPP_CLIENT_STATE_SOCKS5_REQUEST);
}

void CFileTransXmppClient::OnRequestResult(const buzz::XmlElement* stanza)
{
    if (m_socks5Request)
        m_socks5Request->Parser(stanza);
}

void CFileTransXmppClient::OnSocks5RequestResponse(const std::string& sid, const std::string& jid)
{
    if (m_state != XMPP_CLIENT_STATE_SOCKS5_REQUEST)
        return;
    m_answeredSid = sid;
    NegoStreamHost(jid);
    SetState(SOCKS5_RESPONSE);
}

void CFileTransXmppClient::NegoStreamHost(const std::string& jid)
{
    m_hostUsed = nullptr;
    if (!m_hosts) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "StreamHostList Is NULL!");
        return;
    }
    for (const auto& host : *m_hosts) {
        if (host->jid == jid) {
            m_hostUsed = host.get();
            return;
        }
    }
    if (m_hosts->empty()) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "Nego StreamHost Failed!");
        return;
    }
    m_hostUsed = m_hosts->front().get();
}

void CFileTransXmppClient::OnSocks5Connect(const std::string& remoteJid, const std::string& iqId)
{
    CHATLINK_LOG(CHATLINK::LOG_INFO, "%s, %s, %s", remoteJid.c_str(), iqId.c_str(), m_sid.c_str());
    CHATLINK_LOG(CHATLINK::LOG_INFO, "xmppClientState:%d", m_state);
    if (!m_hostUsed) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "m_pStreamHostUsed == NULL!");
        return;
    }
    if (m_state == SOCKS5_RESPONSE) {
        if (!m_client)
            return;
        m_activate.reset(new CSocks5ActivateXmlImpl(m_sid, m_remoteJid));
        m_activate->SignalActivated.connect(this, &CFileTransXmppClient::OnSocks5ActivateResponse);
        CSocks5ActivateIqTask* task =
            new CSocks5ActivateIqTask(m_client, m_hostUsed->jid, m_activate->MakePayload());
        task->SignalResult.connect(this, &CFileTransXmppClient::OnActivateResult);
        task->SignalError.connect(this, &CFileTransXmppClient::OnTaskError);
        task->Start();
        CHATLINK_LOG(CHATLINK::LOG_INFO, "CSocks5ActivateIqTask Start()");
        SetState(XMPP_CLIENT_STATE_ACTIVATE);
    } else if (m_state == ON_SOCKS5_REQUEST) {
        std::unique_ptr<buzz::XmlElement> iq(MakeIq(buzz::STR_RESULT, remoteJid, iqId));
        buzz::XmlElement* query = new buzz::XmlElement(FtName(NS_BYTESTREAMS, "query"), true);
        query->SetAttr(FtAttr("sid"), m_sid);
        buzz::XmlElement* used = new buzz::XmlElement(FtName(NS_BYTESTREAMS, "streamhost-used"), true);
        used->SetAttr(FtAttr("jid"), m_hostUsed->jid);
        query->AddElement(used);
        iq->AddElement(query);
        CHATLINK_LOG(CHATLINK::LOG_INFO, "Response to the request to establish Socks5!");
        Send(iq.get());
    } else {
        CHATLINK_LOG(CHATLINK::LOG_WARNING,
                     "WARNING!!! xmppClientState Neither SOCKS5_RESPONSE Nor ON_SOCKS5_REQUEST");
    }
}

void CFileTransXmppClient::OnActivateResult(const buzz::XmlElement* stanza)
{
    if (m_activate)
        m_activate->Parser(stanza);
}

void CFileTransXmppClient::OnSocks5ActivateResponse()
{
    if (m_state != XMPP_CLIENT_STATE_ACTIVATE)
        return;
    SetState(XMPP_CLIENT_STATE_ACTIVATED);
}

void CFileTransXmppClient::OnTaskError(buzz::IqTask*, const buzz::XmlElement* error)
{
    if (!error) {
        Cancel();
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "VELKXMPP_ERR_TIMEOUT");
        SignalClientError(1003, "TIME OUT !");
        return;
    }
    if (error->FirstNamed(buzz::QName(std::string(buzz::NS_STANZA), "rejected"))) {
        OnFileRequestRejected();
        return;
    }
    const uint64_t code = DecimalU64(error->Attr(buzz::QN_CODE));
    SignalClientError(code > INT32_MAX ? INT32_MAX : static_cast<int>(code), "Service not available.");
}

void CFileTransXmppClient::OnFileRequestRejected()
{
    SetState(XMPP_CLIENT_STATE_REJECTED);
}

void CFileTransXmppClient::Accept(const std::string& remoteJid, const std::string& iqId, uint32_t offset)
{
    CHATLINK_LOG(CHATLINK::LOG_INFO, "%s, %s, %d", remoteJid.c_str(), iqId.c_str(), static_cast<int>(offset));
    SetState(XMPP_CLIENT_STATE_ACCEPT, false);
    std::unique_ptr<buzz::XmlElement> iq(MakeIq(buzz::STR_RESULT, remoteJid, iqId));
    buzz::XmlElement* si = new buzz::XmlElement(FtName(NS_SI, "si"), true);
    buzz::XmlElement* file = new buzz::XmlElement(FtName(NS_FILE_TRANSFER, "file"), true);
    buzz::XmlElement* range = new buzz::XmlElement(FtName(NS_FILE_TRANSFER, "range"));
    range->SetAttr(FtAttr("offset"), std::to_string(offset));
    file->AddElement(range);
    si->AddElement(file);
    buzz::XmlElement* feature = new buzz::XmlElement(FtName(NS_FEATURE_NEG, "feature"), true);
    buzz::XmlElement* x = new buzz::XmlElement(FtName(NS_DATA_FORM, "x"), true);
    x->SetAttr(FtAttr("type"), "submit");
    buzz::XmlElement* field = new buzz::XmlElement(FtName(NS_DATA_FORM, "field"));
    field->SetAttr(FtAttr("var"), "stream-method");
    field->SetAttr(FtAttr("type"), "list-single");
    if (m_streamMethod == STREAM_METHOD_SOCKS5) {
        buzz::XmlElement* option = new buzz::XmlElement(FtName(NS_DATA_FORM, "option"));
        buzz::XmlElement* value = new buzz::XmlElement(FtName(NS_DATA_FORM, "value"));
        value->SetBodyText(NS_BYTESTREAMS);
        option->AddElement(value);
        field->AddElement(option);
    }
    x->AddElement(field);
    feature->AddElement(x);
    si->AddElement(feature);
    iq->AddElement(si);
    if (Send(iq.get()) != buzz::XMPP_RETURN_OK)
        SignalClientError(1004, std::string());
}

void CFileTransXmppClient::Reject(const std::string& remoteJid, const std::string& iqId)
{
    std::unique_ptr<buzz::XmlElement> iq(MakeErrorIq(remoteJid, iqId, "cancel", std::string(), "rejected"));
    if (Send(iq.get()) != buzz::XMPP_RETURN_OK)
        SignalClientError(1004, std::string());
}

void CFileTransXmppClient::Cancel()
{
    if (!m_client)
        return;
    CFileCancelIqTask* task = new CFileCancelIqTask(m_client, m_remoteJid, m_sid);
    task->SignalCancelResult.connect(this, &CFileTransXmppClient::OnCancelDone);
    task->SignalError.connect(this, &CFileTransXmppClient::OnCancelError);
    task->Start();
    CHATLINK_LOG(CHATLINK::LOG_INFO, "CFileCancelIqTask Start()");
}

void CFileTransXmppClient::OnCancelDone(int)
{
    SetState(XMPP_CLIENT_STATE_IDLE);
}

void CFileTransXmppClient::OnCancelError(buzz::IqTask*, const buzz::XmlElement*)
{
    SetState(XMPP_CLIENT_STATE_IDLE);
}

void CFileTransXmppClient::OnFileCancel(const std::string& remoteJid, const std::string& iqId)
{
    std::unique_ptr<buzz::XmlElement> iq(MakeIq(buzz::STR_RESULT, remoteJid, iqId));
    if (Send(iq.get()) == buzz::XMPP_RETURN_OK)
        SetState(XMPP_CLIENT_STATE_CANCELED);
    else
        SignalClientError(1004, std::string());
}

void CFileTransXmppClient::RefuseSocks5Request(const std::string& remoteJid, const std::string& iqId)
{
    std::unique_ptr<buzz::XmlElement> iq(MakeErrorIq(remoteJid, iqId, "auth", "406", "not-acceptable"));
    Send(iq.get());
}

void CFileTransXmppClient::OnSocks5Request(const CStreamHost* host)
{
    if (host && !host->jid.empty()) {
        m_peerHost.reset(new CStreamHost);
        m_peerHost->host = host->host;
        m_peerHost->jid = host->jid;
        m_peerHost->port = host->port;
        m_hostUsed = m_peerHost.get();
        m_state = ON_SOCKS5_REQUEST;
        CHATLINK_LOG(CHATLINK::LOG_INFO, "xmppClientState:%d", m_state);
        SignalClientState(m_state);
        return;
    }
    SetState(XMPP_CLIENT_STATE_IDLE, false);
    SignalClientError(1209, std::string());
    Cancel();
}

}  // namespace MESSAGE
