#include "components/chatlink/externalim/IMCProfile.h"

#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/externalim/IMCProfileProcess.h"
#include "components/chatlink/externalim/ProfileParam.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

namespace IMCPROFILE {

namespace {

void NotifyProfile(int id, CXML* document)
{
    XSExpressNotify(CHATLINK::kImcProfileId, id, document, 0);
}

}  // namespace

void CIMCProfile::Reset()
{
    ConnectCommands(false);
    m_client = nullptr;
    m_lastState = 0;
}

void CIMCProfile::ConnectCommands(bool connect)
{
    if (connect) {
        m_process->SignalGetParamName.connect(this, &CIMCProfile::GetParamName);
        m_process->SignalGetFriendProfile.connect(this, &CIMCProfile::GetFriendProfile);
        m_process->SignalUpdate.connect(this, &CIMCProfile::Update);
    } else {
        m_process->SignalGetParamName.disconnect(this);
        m_process->SignalGetFriendProfile.disconnect(this);
        m_process->SignalUpdate.disconnect(this);
    }
}

void CIMCProfile::OnRegStateChange(int state, buzz::XmppClient* client)
{
    if (state == m_lastState)
        return;
    if (state == 3) {
        m_client = client;
        ConnectCommands(true);
    } else if (state == 5 && (m_lastState == 3 || m_lastState == 4)) {
        m_client = nullptr;
        ConnectCommands(false);
    }
    m_lastState = state;
}

void CIMCProfile::Send(CProfileOperateParam* parameters, const char* verb, const char* ns, Outcome outcome)
{
    if (!m_client) {
        delete parameters;
        return;
    }
    buzz::XmlElement* query = parameters->TakeQuery();
    EXTERNALIM::GiveNamespace(query, ns);
    parameters->m_sentQuery = query->Str();
    CIMCProfileOutTask* task = new CIMCProfileOutTask(m_client, verb, parameters->m_to, query, parameters);
    task->SignalResult.connect(this, outcome);
    task->Start();
}

void CIMCProfile::GetParamName(CProfileOperateParam* parameters)
{
    Send(parameters, buzz::STR_GET, "rcs:vcard:name", &CIMCProfile::OnGetParamName);
}

void CIMCProfile::GetFriendProfile(CProfileOperateParam* parameters)
{
    Send(parameters, buzz::STR_GET, "rcs:vcard:list", &CIMCProfile::OnGetFriendProfile);
}

void CIMCProfile::Update(CProfileOperateParam* parameters)
{
    Send(parameters, buzz::STR_SET, "rcs:vcard:update", &CIMCProfile::OnUpdate);
}

void CIMCProfile::NotifyPreProcess(int kind, const buzz::XmlElement* stanza,
                                   const CProfileOperateParam* parameters, CXML* document)
{
    EXTERNALIM::BuildResultDocument("imcprofile", kind, stanza, parameters->m_to, parameters->m_appExtend, 0,
                                    document);
}

void CIMCProfile::OnGetParamName(int kind, CProfileOperateParam* parameters, const buzz::XmlElement* stanza)
{
    CXML document;
    NotifyPreProcess(kind, stanza, parameters, &document);
    NotifyProfile(NOTIFY_GET_PARAM_NAME, &document);
}

void CIMCProfile::OnGetFriendProfile(int kind, CProfileOperateParam* parameters,
                                     const buzz::XmlElement* stanza)
{
    CXML document;
    NotifyPreProcess(kind, stanza, parameters, &document);
    NotifyProfile(NOTIFY_GET_FRIEND_PROFILE, &document);
}

void CIMCProfile::OnUpdate(int kind, CProfileOperateParam* parameters, const buzz::XmlElement* stanza)
{
    CXML document;
    NotifyPreProcess(kind, stanza, parameters, &document);
    if (!parameters->m_sentQuery.empty())
        EXTERNALIM::AppendToRoot(&document, parameters->m_sentQuery);
    NotifyProfile(NOTIFY_UPDATE, &document);
}

}  // namespace IMCPROFILE
