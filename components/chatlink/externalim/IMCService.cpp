#include "components/chatlink/externalim/IMCService.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/externalim/ExternalImCommon.h"
#include "components/chatlink/externalim/IMCServiceProcess.h"
#include "components/chatlink/externalim/IMCServiceTasks.h"
#include "components/chatlink/externalim/ServiceParam.h"
#include "platform/compframe/XSFrame.h"
#include "platform/talkbase/Base64.h"
#include "xml/CXML.h"

#include <memory>
#include <vector>

namespace IMCSERVICE {

namespace {

const buzz::StaticQName QN_DISC_QUERY = {"rcs:disc", "query"};
const buzz::StaticQName QN_ITEM_JID = {"", "jid"};
const buzz::StaticQName QN_AVATAR_TYPE = {"", "type"};

void NotifyService(int id, CXML* document)
{
    XSExpressNotify(CHATLINK::kImcServiceId, id, document, 0);
}

buzz::XmlElement* NewQuery(const char* ns)
{
    return new buzz::XmlElement(buzz::QName(ns, "query"), true);
}

}  // namespace

// ---- notifications ----

void CIMCServiceNotify::BuildNtfXml(int kind, const buzz::XmlElement* stanza, CXML* document,
                                    const CIMCOperateParam* parameters)
{
    EXTERNALIM::BuildResultDocument("imcservice", kind, stanza, parameters->m_to, parameters->m_appExtend, 0,
                                    document);
}

void CIMCServiceNotify::SendResult(int id, int kind, CIMCOperateParam* parameters,
                                   const buzz::XmlElement* stanza)
{
    CXML document;
    BuildNtfXml(kind, stanza, &document, parameters);
    NotifyService(id, &document);
}

std::string CIMCServiceNotify::MakeAvatarFileName(const std::string& jid, const std::string& type)
{
    return EXTERNALIM::PictureFileName(jid, type);
}

bool CIMCServiceNotify::SaveAvatar(const std::string& folder, const std::string& fileName,
                                   const std::string& bytes, std::string* fullPath)
{
    int error = 0;
    bool openFailed = false;
    if (EXTERNALIM::WritePictureFile(folder, fileName, bytes, true, fullPath, &error, &openFailed))
        return true;
    if (openFailed)
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "open file fail [error code = %d]", error);
    else
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "Write error [file name = %s; error code = %d]", fullPath->c_str(),
                     error);
    return false;
}

bool CIMCServiceNotify::ProcessAvatar(buzz::XmlElement* query, const std::string& folder)
{
    if (!query) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "pQueryElement == NULL");
        return false;
    }
    std::vector<std::pair<buzz::XmlElement*, std::string>> saved;
    for (buzz::XmlElement* item = query->FirstElement(); item; item = item->NextElement()) {
        if (item->Name().LocalPart() != "item")
            continue;
        buzz::XmlElement* avatar = EXTERNALIM::FirstByLocalName(item, "avatar");
        const std::string& jid = item->Attr(QN_ITEM_JID);
        if (!avatar || jid.empty())
            return false;
        const std::string& text = avatar->BodyText();
        const std::string& type = avatar->Attr(QN_AVATAR_TYPE);
        if (text.empty() || type.empty())
            return false;
        const std::string bytes = talk_base::Base64::DecodeLenient(text);
        std::string path;
        if (!SaveAvatar(folder, MakeAvatarFileName(jid, type), bytes, &path))
            return false;
        saved.emplace_back(avatar, path);
    }
    if (saved.empty())
        return false;
    for (auto& s : saved)
        s.first->SetBodyText(s.second);
    return true;
}

void CIMCServiceNotify::OnQueryAbility(int kind, CIMCOperateParam* parameters, const buzz::XmlElement* stanza)
{
    CIMCQueryAbilityParam* ability = static_cast<CIMCQueryAbilityParam*>(parameters);
    int replaced = 0;
    std::unique_ptr<buzz::XmlElement> answer;
    if (kind == 0 && stanza) {
        answer.reset(new buzz::XmlElement(*stanza));
        if (EXTERNALIM::PathIsAbsent(ability->m_avatarPath))
            replaced = 2112;
        else if (!ProcessAvatar(answer->FirstNamed(QN_DISC_QUERY), ability->m_avatarPath))
            replaced = 2113;
    }
    CXML document;
    EXTERNALIM::BuildResultDocument("imcservice", kind, answer ? answer.get() : stanza, parameters->m_to,
                                    parameters->m_appExtend, replaced, &document);
    NotifyService(NOTIFY_QUERY_ABILITY, &document);
}

void CIMCServiceNotify::OnQueryLoginInfo(int kind, CIMCOperateParam* parameters,
                                         const buzz::XmlElement* stanza)
{
    SendResult(NOTIFY_QUERY_LOGIN_INFO, kind, parameters, stanza);
}

void CIMCServiceNotify::OnQueryMultiLoginInfo(int kind, CIMCOperateParam* parameters,
                                              const buzz::XmlElement* stanza)
{
    SendResult(NOTIFY_QUERY_MULTI_LOGIN_INFO, kind, parameters, stanza);
}

void CIMCServiceNotify::OnQueryIMAbility(int kind, CIMCOperateParam* parameters,
                                         const buzz::XmlElement* stanza)
{
    SendResult(NOTIFY_QUERY_IM_ABILITY, kind, parameters, stanza);
}

void CIMCServiceNotify::OnLogin(int kind, CIMCOperateParam* parameters, const buzz::XmlElement* stanza)
{
    SendResult(NOTIFY_LOGIN, kind, parameters, stanza);
}

void CIMCServiceNotify::OnLogout(int kind, CIMCOperateParam* parameters, const buzz::XmlElement* stanza)
{
    SendResult(NOTIFY_LOGOUT, kind, parameters, stanza);
}

void CIMCServiceNotify::OnDelBindInfo(int kind, CIMCOperateParam* parameters, const buzz::XmlElement* stanza)
{
    CXML document;
    BuildNtfXml(kind, stanza, &document, parameters);
    if (!parameters->m_sentQuery.empty())
        EXTERNALIM::AppendToRoot(&document, parameters->m_sentQuery);
    NotifyService(NOTIFY_DEL_BIND_INFO, &document);
}

void CIMCServiceNotify::OnSetPreference(int kind, CIMCOperateParam* parameters,
                                        const buzz::XmlElement* stanza)
{
    CXML document;
    BuildNtfXml(kind, stanza, &document, parameters);
    CHATLINK_LOG(CHATLINK::LOG_INFO, "[Preferene Success Notify] : %s", document.GetDoc().c_str());
    NotifyService(NOTIFY_SET_PREFERENCE, &document);
}

void CIMCServiceNotify::OnQuerySecurityAbility(int kind, CIMCOperateParam* parameters,
                                               const buzz::XmlElement* stanza)
{
    SendResult(NOTIFY_QUERY_SECURITY_ABILITY, kind, parameters, stanza);
}

void CIMCServiceNotify::SendMultiEnd(int id, const char* label, const std::string& from,
                                     const buzz::XmlElement* query)
{
    CXML document;
    EXTERNALIM::BuildPushDocument("imcservice", from, query, &document);
    if (label)
        CHATLINK_LOG(CHATLINK::LOG_INFO, "[Mult-End: %s Notify] : %s", label, document.GetDoc().c_str());
    NotifyService(id, &document);
}

void CIMCServiceNotify::OnMultiEndLogin(const std::string& from, const buzz::XmlElement* query)
{
    SendMultiEnd(NOTIFY_MULTI_END_LOGIN, "Login", from, query);
}

void CIMCServiceNotify::OnMultiEndLogout(const std::string& from, const buzz::XmlElement* query)
{
    SendMultiEnd(NOTIFY_MULTI_END_LOGOUT, "Logout", from, query);
}

void CIMCServiceNotify::OnMultiEndMessage(const std::string& from, const buzz::XmlElement* query)
{
    SendMultiEnd(NOTIFY_MULTI_END_MESSAGE, "Message", from, query);
}

void CIMCServiceNotify::OnMultiEndPresence(const std::string& from, const buzz::XmlElement* query)
{
    SendMultiEnd(NOTIFY_MULTI_END_PRESENCE, "Presence", from, query);
}

void CIMCServiceNotify::OnMultiEndAvatar(const std::string& from, const buzz::XmlElement* query)
{
    SendMultiEnd(NOTIFY_MULTI_END_AVATAR, "Avatar", from, query);
}

void CIMCServiceNotify::OnMultiEndRoster(const std::string& from, const buzz::XmlElement* query)
{
    SendMultiEnd(NOTIFY_MULTI_END_ROSTER, "Roster", from, query);
}

void CIMCServiceNotify::OnServerPush(const std::string& from, const buzz::XmlElement* query)
{
    SendMultiEnd(NOTIFY_SERVER_PUSH, nullptr, from, query);
}

// ---- the service ----

void CIMCService::Reset()
{
    ConnectCommands(false);
    m_client = nullptr;
    m_lastState = 0;
    m_pushTask = nullptr;
}

void CIMCService::ConnectCommands(bool connect)
{
    CIMCServiceProcess* p = m_process;
    if (!connect) {
        p->SignalQueryAbility.disconnect(this);
        p->SignalQueryLoginInfo.disconnect(this);
        p->SignalQueryMultiLoginInfo.disconnect(this);
        p->SignalQueryIMAbility.disconnect(this);
        p->SignalQuerySecurityAbility.disconnect(this);
        p->SignalLogin.disconnect(this);
        p->SignalLogout.disconnect(this);
        p->SignalDelBindInfo.disconnect(this);
        p->SignalSetPreference.disconnect(this);
        return;
    }
    p->SignalQueryAbility.connect(this, &CIMCService::QueryAbility);
    p->SignalQueryLoginInfo.connect(this, &CIMCService::QueryLoginInfo);
    p->SignalQueryMultiLoginInfo.connect(this, &CIMCService::QueryMultiLoginInfo);
    p->SignalQueryIMAbility.connect(this, &CIMCService::QueryIMAbility);
    p->SignalQuerySecurityAbility.connect(this, &CIMCService::QuerySecurityAbility);
    p->SignalLogin.connect(this, &CIMCService::Login);
    p->SignalLogout.connect(this, &CIMCService::Logout);
    p->SignalDelBindInfo.connect(this, &CIMCService::DelBindInfo);
    p->SignalSetPreference.connect(this, &CIMCService::SetPreference);
}

void CIMCService::ConnectPushTask(bool connect)
{
    CIMCServicePushTask* t = m_pushTask;
    CIMCServiceNotify* n = &m_notify;
    if (!connect) {
        t->SignalMultiEndLogin.disconnect(n);
        t->SignalMultiEndLogout.disconnect(n);
        t->SignalMultiEndMessage.disconnect(n);
        t->SignalMultiEndPresence.disconnect(n);
        t->SignalMultiEndAvatar.disconnect(n);
        t->SignalMultiEndRoster.disconnect(n);
        t->SignalRegistrationRemoved.disconnect(n);
        return;
    }
    t->SignalMultiEndLogin.connect(n, &CIMCServiceNotify::OnMultiEndLogin);
    t->SignalMultiEndLogout.connect(n, &CIMCServiceNotify::OnMultiEndLogout);
    t->SignalMultiEndMessage.connect(n, &CIMCServiceNotify::OnMultiEndMessage);
    t->SignalMultiEndPresence.connect(n, &CIMCServiceNotify::OnMultiEndPresence);
    t->SignalMultiEndAvatar.connect(n, &CIMCServiceNotify::OnMultiEndAvatar);
    t->SignalMultiEndRoster.connect(n, &CIMCServiceNotify::OnMultiEndRoster);
    t->SignalRegistrationRemoved.connect(n, &CIMCServiceNotify::OnServerPush);
}

void CIMCService::OnRegStateChange(int state, buzz::XmppClient* client)
{
    CHATLINK_LOG(CHATLINK::LOG_INFO, "state = %d", state);
    if (state == m_lastState)
        return;
    if (state == 3) {
        m_client = client;
        if (client) {
            m_pushTask = new CIMCServicePushTask(client);
            ConnectPushTask(true);
            m_pushTask->Start();
        }
        ConnectCommands(true);
    } else if (state == 5 && (m_lastState == 3 || m_lastState == 4)) {
        m_client = nullptr;
        if (m_pushTask) {
            ConnectPushTask(false);
            m_pushTask->Abort();
            m_pushTask = nullptr;
        }
        ConnectCommands(false);
    }
    m_lastState = state;
}

void CIMCService::Send(CIMCOperateParam* parameters, const char* verb, buzz::XmlElement* query,
                       Outcome outcome)
{
    if (!m_client) {
        delete query;
        delete parameters;
        return;
    }
    parameters->m_sentQuery = query->Str();
    const int timeout = parameters->m_timeout;
    CIMCOperateTask* task = new CIMCOperateTask(m_client, verb, parameters->m_to, query, parameters);
    if (timeout > 0)
        task->set_timeout_seconds(timeout);
    task->SignalResult.connect(&m_notify, outcome);
    task->Start();
}

void CIMCService::QueryAbility(CIMCQueryAbilityParam* parameters)
{
    Send(parameters, buzz::STR_GET, NewQuery("rcs:disc"), &CIMCServiceNotify::OnQueryAbility);
}

void CIMCService::QueryLoginInfo(CIMCOperateParam* parameters)
{
    delete parameters->TakeQuery();  // read, not sent
    Send(parameters, buzz::STR_GET, NewQuery("rcs:register"), &CIMCServiceNotify::OnQueryLoginInfo);
}

void CIMCService::QueryMultiLoginInfo(CIMCOperateParam* parameters)
{
    buzz::XmlElement* query = parameters->TakeQuery();
    EXTERNALIM::GiveNamespace(query, "rcs:register");
    Send(parameters, buzz::STR_GET, query, &CIMCServiceNotify::OnQueryMultiLoginInfo);
}

void CIMCService::QueryIMAbility(CIMCOperateParam* parameters)
{
    buzz::XmlElement* query = parameters->TakeQuery();
    EXTERNALIM::GiveNamespace(query, "rcs:external-im-ability");
    Send(parameters, buzz::STR_GET, query, &CIMCServiceNotify::OnQueryIMAbility);
}

void CIMCService::Login(CIMCOperateParam* parameters)
{
    buzz::XmlElement* query = parameters->TakeQuery();
    // A namespace the caller wrote stays as written.
    if (!query->HasAttr(buzz::QN_XMLNS))
        EXTERNALIM::GiveNamespace(query, EXTERNALIM::FirstByLocalName(query, "username")
                                             ? "rcs:register:username"
                                             : "rcs:register:oauth");
    Send(parameters, buzz::STR_SET, query, &CIMCServiceNotify::OnLogin);
}

void CIMCService::Logout(CIMCOperateParam* parameters)
{
    buzz::XmlElement* query = parameters->TakeQuery();
    if (query)
        EXTERNALIM::GiveNamespace(query, "rcs:register");
    else
        query = NewQuery("rcs:register");
    query->AddElement(new buzz::XmlElement(buzz::QName(std::string(), "remove")));
    Send(parameters, buzz::STR_SET, query, &CIMCServiceNotify::OnLogout);
}

void CIMCService::DelBindInfo(CIMCOperateParam* parameters)
{
    buzz::XmlElement* query = parameters->TakeQuery();
    EXTERNALIM::GiveNamespace(query, "rcs:disc");
    Send(parameters, buzz::STR_SET, query, &CIMCServiceNotify::OnDelBindInfo);
}

void CIMCService::SetPreference(CIMCOperateParam* parameters)
{
    buzz::XmlElement* query = parameters->TakeQuery();
    EXTERNALIM::GiveNamespace(query, "rcs:prefer");
    Send(parameters, buzz::STR_SET, query, &CIMCServiceNotify::OnSetPreference);
}

void CIMCService::QuerySecurityAbility(CIMCOperateParam* parameters)
{
    delete parameters->TakeQuery();  // read, not sent
    Send(parameters, buzz::STR_GET, NewQuery("rcs:security-ability"),
         &CIMCServiceNotify::OnQuerySecurityAbility);
}

}  // namespace IMCSERVICE
