#include "components/chatlink/message/FileTransTask.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/message/FileTransSession.h"

#include <cctype>

namespace MESSAGE {

const char NS_SI[] = "http://jabber.org/protocol/si";
const char NS_FILE_TRANSFER[] = "http://jabber.org/protocol/si/profile/file-transfer";
const char NS_FEATURE_NEG[] = "http://jabber.org/protocol/feature-neg";
const char NS_DATA_FORM[] = "jabber:x:data";
const char NS_BYTESTREAMS[] = "http://jabber.org/protocol/bytestreams";
const char NS_IBB[] = "http://jabber.org/protocol/ibb";

namespace {

buzz::XmlElement* Option(const char* value)
{
    buzz::XmlElement* option = new buzz::XmlElement(FtName(NS_DATA_FORM, "option"));
    buzz::XmlElement* v = new buzz::XmlElement(FtName(NS_DATA_FORM, "value"));
    v->SetBodyText(value);
    option->AddElement(v);
    return option;
}

}  // namespace

uint64_t DecimalU64(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    uint64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return UINT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

buzz::XmlElement* CFileRequestXmlImpl::MakePayload() const
{
    buzz::XmlElement* si = new buzz::XmlElement(FtName(NS_SI, "si"), true);
    si->SetAttr(FtAttr("id"), m_sid);
    si->SetAttr(FtAttr("profile"), NS_FILE_TRANSFER);
    buzz::XmlElement* file = new buzz::XmlElement(FtName(NS_FILE_TRANSFER, "file"), true);
    file->SetAttr(FtAttr("name"), m_info ? m_info->GetName() : std::string());
    // Sizes below 4 GiB only reach an offer; they are written unsigned.
    file->SetAttr(FtAttr("size"), std::to_string(m_info ? m_info->GetSize() : 0));
    file->SetAttr(FtAttr("date"), m_info ? m_info->GetDate() : std::string());
    const std::string hash = m_info ? m_info->GetHash() : std::string();
    if (!hash.empty())
        file->SetAttr(FtAttr("hash"), hash);
    si->AddElement(file);
    buzz::XmlElement* feature = new buzz::XmlElement(FtName(NS_FEATURE_NEG, "feature"), true);
    buzz::XmlElement* x = new buzz::XmlElement(FtName(NS_DATA_FORM, "x"), true);
    x->SetAttr(FtAttr("type"), "form");
    buzz::XmlElement* field = new buzz::XmlElement(FtName(NS_DATA_FORM, "field"));
    field->SetAttr(FtAttr("var"), "stream-method");
    field->SetAttr(FtAttr("type"), "list-single");
    field->AddElement(Option(NS_BYTESTREAMS));
    field->AddElement(Option(NS_IBB));
    x->AddElement(field);
    feature->AddElement(x);
    si->AddElement(feature);
    return si;
}

void CFileRequestXmlImpl::Parser(const buzz::XmlElement* stanza)
{
    const buzz::XmlElement* si = stanza ? stanza->FirstNamed(FtName(NS_SI, "si")) : nullptr;
    const buzz::XmlElement* file = si ? si->FirstNamed(FtName(NS_FILE_TRANSFER, "file")) : nullptr;
    const buzz::XmlElement* range = file ? file->FirstElement() : nullptr;
    if (!range)
        return;
    const uint64_t offset = DecimalU64(range->Attr(FtAttr("offset")));
    const uint32_t offset32 = offset > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(offset);
    if (m_info)
        m_info->SetRange(offset32);
    SignalFileResponse(offset32, 1);
}

buzz::XmlElement* CSocks5RequestXmlImpl::MakePayload() const
{
    buzz::XmlElement* query = new buzz::XmlElement(FtName(NS_BYTESTREAMS, "query"), true);
    query->SetAttr(FtAttr("sid"), m_sid);
    if (m_hosts) {
        for (const auto& host : *m_hosts) {
            buzz::XmlElement* sh = new buzz::XmlElement(FtName(NS_BYTESTREAMS, "streamhost"));
            sh->SetAttr(FtAttr("host"), host->host);
            sh->SetAttr(FtAttr("jid"), host->jid);
            sh->SetAttr(FtAttr("port"), std::to_string(host->port));
            if (!host->hostdomain.empty())
                sh->SetAttr(FtAttr("hostdomain"), host->hostdomain);
            query->AddElement(sh);
        }
    }
    return query;
}

void CSocks5RequestXmlImpl::Parser(const buzz::XmlElement* stanza)
{
    const buzz::XmlElement* query = stanza ? stanza->FirstNamed(FtName(NS_BYTESTREAMS, "query")) : nullptr;
    if (!query) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "Element Query Is Empty!");
        return;
    }
    const buzz::XmlElement* used = query->FirstNamed(FtName(NS_BYTESTREAMS, "streamhost-used"));
    if (!used) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "Element StreamHostUsed Is Empty!");
        return;
    }
    SignalSocks5Response(query->Attr(FtAttr("sid")), used->Attr(FtAttr("jid")));
}

buzz::XmlElement* CSocks5ActivateXmlImpl::MakePayload() const
{
    buzz::XmlElement* query = new buzz::XmlElement(FtName(NS_BYTESTREAMS, "query"), true);
    query->SetAttr(FtAttr("sid"), m_sid);
    buzz::XmlElement* activate = new buzz::XmlElement(FtName(NS_BYTESTREAMS, "activate"));
    activate->SetBodyText(m_target);
    query->AddElement(activate);
    return query;
}

buzz::XmlElement* CQueryStreamHostXmlImpl::MakePayload()
{
    return new buzz::XmlElement(FtName(NS_BYTESTREAMS, "query"), true);
}

void CQueryStreamHostXmlImpl::Parser(const buzz::XmlElement* stanza)
{
    const buzz::XmlElement* query = stanza ? stanza->FirstNamed(FtName(NS_BYTESTREAMS, "query")) : nullptr;
    if (!query)
        return;
    for (const buzz::XmlElement* sh = query->FirstNamed(FtName(NS_BYTESTREAMS, "streamhost")); sh;
         sh = sh->NextNamed(FtName(NS_BYTESTREAMS, "streamhost"))) {
        std::unique_ptr<CStreamHost> host(new CStreamHost);
        host->jid = sh->Attr(FtAttr("jid"));
        host->host = sh->Attr(FtAttr("host"));
        const uint64_t port = DecimalU64(sh->Attr(FtAttr("port")));
        host->port = port > 65535 ? 0 : static_cast<int>(port);
        if (sh->HasAttr(FtAttr("hostdomain")))
            host->hostdomain = sh->Attr(FtAttr("hostdomain"));
        if (m_hosts)
            m_hosts->push_back(std::move(host));
    }
    SignalStreamHosts(m_hosts);
}

CFileTransIqTask::CFileTransIqTask(buzz::XmppTaskParentInterface* parent, const std::string& verb,
                                   const std::string& to, buzz::XmlElement* payload, int timeoutSeconds)
    : buzz::IqTask(parent, verb, buzz::Jid(to), payload)
{
    set_timeout_seconds(timeoutSeconds);
}

namespace {

buzz::XmlElement* CancelPayload(const std::string& sid)
{
    buzz::XmlElement* si = new buzz::XmlElement(FtName(NS_SI, "si"), true);
    si->SetAttr(FtAttr("id"), sid);
    si->SetAttr(FtAttr("profile"), NS_FILE_TRANSFER);
    si->AddElement(new buzz::XmlElement(FtName(NS_FILE_TRANSFER, "cancel"), true));
    return si;
}

}  // namespace

CFileCancelIqTask::CFileCancelIqTask(buzz::XmppTaskParentInterface* parent, const std::string& to,
                                     const std::string& sid)
    : buzz::IqTask(parent, "set", buzz::Jid(to), CancelPayload(sid))
{
}

void CFileCancelIqTask::HandleResult(const buzz::XmlElement* stanza)
{
    const std::string& from = stanza->Attr(buzz::QN_FROM);
    const std::string& type = stanza->Attr(buzz::QN_TYPE);
    const std::string& id = stanza->Attr(buzz::QN_ID);
    CHATLINK_LOG(CHATLINK::LOG_INFO, "cancel answer: %s, %s, %s", from.c_str(), type.c_str(), id.c_str());
    const uint64_t number = DecimalU64(id);
    SignalCancelResult(number > INT32_MAX ? INT32_MAX : static_cast<int>(number));
}

CFileInviteListenTask::CFileInviteListenTask(buzz::XmppTaskParentInterface* parent)
    : buzz::ReceiveTask(parent, buzz::XmppEngine::HL_TYPE)
{
}

CFileInviteListenTask::~CFileInviteListenTask()
{
    SignalGone();
}

bool IsFileTransRequest(const buzz::XmlElement* stanza)
{
    if (!stanza || stanza->Name() != buzz::QN_IQ || stanza->Attr(buzz::QN_TYPE) != buzz::STR_SET)
        return false;
    return stanza->FirstNamed(FtName(NS_SI, "si")) || stanza->FirstNamed(FtName(NS_BYTESTREAMS, "query"));
}

FileTransRequest ReadFileTransRequest(const buzz::XmlElement* stanza)
{
    FileTransRequest request;
    if (!IsFileTransRequest(stanza))
        return request;
    request.from = stanza->Attr(buzz::QN_FROM);
    request.to = stanza->Attr(buzz::QN_TO);
    request.iqId = stanza->Attr(buzz::QN_ID);
    if (const buzz::XmlElement* si = stanza->FirstNamed(FtName(NS_SI, "si"))) {
        request.sid = si->Attr(FtAttr("id"));
        if (const buzz::XmlElement* file = si->FirstNamed(FtName(NS_FILE_TRANSFER, "file"))) {
            request.kind = FileTransRequest::INVITE;
            request.name = file->Attr(FtAttr("name"));
            request.size = DecimalU64(file->Attr(FtAttr("size")));
            request.date = file->Attr(FtAttr("date"));
            request.hash = file->Attr(FtAttr("hash"));
            return request;
        }
        if (si->FirstNamed(FtName(NS_FILE_TRANSFER, "cancel"))) {
            request.kind = FileTransRequest::CANCEL;
            return request;
        }
    }
    // An "si" with neither child goes on as a bytestream request would.
    if (const buzz::XmlElement* query = stanza->FirstNamed(FtName(NS_BYTESTREAMS, "query"))) {
        request.sid = query->Attr(FtAttr("sid"));
        if (const buzz::XmlElement* sh = query->FirstNamed(FtName(NS_BYTESTREAMS, "streamhost"))) {
            request.kind = FileTransRequest::SOCKS5;
            request.host.host = sh->Attr(FtAttr("host"));
            request.host.jid = sh->Attr(FtAttr("jid"));
            const uint64_t port = DecimalU64(sh->Attr(FtAttr("port")));
            request.host.port = port > 65535 ? 0 : static_cast<int>(port);
        }
    }
    return request;
}

bool CFileInviteListenTask::WantsStanza(const buzz::XmlElement* stanza)
{
    return IsFileTransRequest(stanza);
}

void CFileInviteListenTask::ReceiveStanza(const buzz::XmlElement* stanza)
{
    FileTransRequest request = ReadFileTransRequest(stanza);
    switch (request.kind) {
        case FileTransRequest::INVITE: {
            CFileTransFileInfo info;
            info.SetName(request.name);
            info.SetOfferedSize(request.size);
            info.SetDate(request.date);
            info.SetHash(request.hash);
            SignalFileInvite(request.from, request.to, request.sid, request.iqId, &info);
            break;
        }
        case FileTransRequest::CANCEL:
            SignalFileCancel(request.from, request.sid, request.iqId);
            break;
        case FileTransRequest::SOCKS5:
            CHATLINK_LOG(CHATLINK::LOG_INFO, "Socks5 Request Is Received !");
            SignalSocks5Request(request.from, request.sid, request.iqId, &request.host);
            break;
        default:
            break;
    }
}

}  // namespace MESSAGE
