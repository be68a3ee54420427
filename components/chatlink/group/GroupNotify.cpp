#include "components/chatlink/group/GroupNotify.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/Jid.h"
#include "components/chatlink/engine/MessageTask.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/group/GroupTasks.h"
#include "components/chatlink/group/XMLParserImpl.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <cstdlib>

namespace VELK_GROUP {

namespace {

const buzz::QName kNotifyUserX(NS_GROUP_USER, "x");
const buzz::QName kOwnerQuery(NS_GROUP_OWNER, "query");
const buzz::QName kItemsQuery(NS_GROUP_ITEMS, "query");
const buzz::QName kDiscoQuery(NS_DISCO_INFO, "query");
const buzz::QName kGroupCode(std::string(), "code");
const buzz::QName kTimeUtc(NS_TIME, "utc");

void AddText(CXML& document, const char* name, const std::string& value)
{
    document.AddChildElem(name, value.c_str());
}

void AddSubDocument(CXML& document, const std::string& markup)
{
    if (!markup.empty())
        document.AddChildSubDoc(markup.c_str());
}

const buzz::XmlElement* ErrorOf(const buzz::XmlElement* answer)
{
    return answer ? answer->FirstNamed(buzz::QN_ERROR) : nullptr;
}

}  // namespace

CGroupNotify::CGroupNotify(Sink sink) : m_sink(std::move(sink))
{
    if (!m_sink) {
        m_sink = [](int id, CXML* document) { XSExpressNotify(CHATLINK::kGroupId, id, document, 0); };
    }
}

std::string CGroupNotify::PrintElement(const buzz::XmlElement* element)
{
    if (!element)
        return std::string();
    if (element->HasAttr(buzz::QN_XMLNS) || element->Name().Namespace().empty())
        return element->Str();
    // The namespace came from an ancestor: declare it on a copy.
    buzz::XmlElement copy(element->Name(), true);
    for (const buzz::XmlAttr* attr = element->FirstAttr(); attr; attr = attr->NextAttr())
        copy.AddAttr(attr->Name(), attr->Value());
    for (const buzz::XmlChild* child = element->FirstChild(); child; child = child->NextChild()) {
        if (child->IsText())
            copy.AddText(child->AsText()->Text());
        else
            copy.AddElement(new buzz::XmlElement(*child->AsElement()));
    }
    return copy.Str();
}

void CGroupNotify::MakeResultDocument(CXML& document, int code, const CGroupBaseParam* record,
                                      const buzz::XmlElement* answer)
{
    document.AddElem("group");
    if (code == GROUP_ANSWERED && answer) {
        AddText(document, "from", answer->Attr(buzz::QN_FROM));
        AddText(document, "to", answer->Attr(buzz::QN_TO));
    } else if (record) {
        if (!record->m_strTo.empty())
            AddText(document, "from", record->m_strTo);
        if (!record->m_strFrom.empty())
            AddText(document, "to", record->m_strFrom);
    }
    if (record && !record->m_strAppExtend.empty())
        AddSubDocument(document, record->m_strAppExtend);
    const buzz::XmlElement* error = code == GROUP_ANSWERED ? ErrorOf(answer) : nullptr;
    if (code != GROUP_ANSWERED) {
        document.AddChildElem("error-code", code);
    } else if (!error) {
        document.AddChildElem("error-code", 0);
    } else {
        const std::string& errorCode = error->Attr(buzz::QN_CODE);
        if (errorCode.empty())
            document.AddChildElem("error-code", 100);
        else
            AddText(document, "error-code", errorCode);
        AddText(document, "error-reason", buzz::MessageTask::GetErrorReason(error));
    }
}

void CGroupNotify::Send(int id, CXML& document)
{
    m_sink(id, &document);
}

void CGroupNotify::SendPlain(int id, int code, const CGroupBaseParam* record, const buzz::XmlElement* answer)
{
    CXML document;
    MakeResultDocument(document, code, record, answer);
    Send(id, document);
}

void CGroupNotify::SendWithAnswerChild(int id, int code, const CGroupBaseParam* record,
                                       const buzz::XmlElement* answer, const char* name, const char* ns)
{
    CXML document;
    MakeResultDocument(document, code, record, answer);
    if (code == GROUP_ANSWERED && answer && !ErrorOf(answer))
        AddSubDocument(document, PrintElement(answer->FirstNamed(buzz::QName(ns, name))));
    Send(id, document);
}

void CGroupNotify::OnGroupSeviceDiscovery(int code, const CGroupBaseParam* record,
                                          const buzz::XmlElement* answer)
{
    SendWithAnswerChild(NTF_SERVICE_DISCOVERY, code, record, answer, "query", NS_DISCO_INFO);
}

void CGroupNotify::OnGroupCreate(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer)
{
    SendWithAnswerChild(NTF_CREATE, code, record, answer, "x", NS_GROUP_USER);
}

void CGroupNotify::OnGroupApplyAcceptResponse(int code, const CGroupBaseParam* record,
                                              const buzz::XmlElement* answer)
{
    SendPlain(NTF_APPLY_ACCEPT, code, record, answer);
}

void CGroupNotify::OnMemberRemove(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer)
{
    CXML document;
    MakeResultDocument(document, code, record, answer);
    const CGroupKickOutParam* kick = dynamic_cast<const CGroupKickOutParam*>(record);
    if (code == GROUP_ANSWERED && answer && !ErrorOf(answer) && kick)
        AddSubDocument(document, kick->m_strQuery);
    CHATLINK_LOG(CHATLINK::LOG_INFO, "pIn = %s", document.GetDoc().c_str());
    Send(NTF_KICK_OUT, document);
}

void CGroupNotify::OnGroupDestory(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer)
{
    SendPlain(NTF_DELETE, code, record, answer);
}

void CGroupNotify::OnGroupGetList(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer)
{
    SendWithAnswerChild(NTF_GET_LIST, code, record, answer, "query", NS_GROUP_ITEMS);
}

void CGroupNotify::OnGroupSearch(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer)
{
    SendWithAnswerChild(NTF_SEARCH, code, record, answer, "query", NS_GROUP_ITEMS);
}

void CGroupNotify::OnGroupGetMember(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer)
{
    SendWithAnswerChild(NTF_GET_MEMBER, code, record, answer, "query", NS_GROUP_ITEMS);
}

// Reported for every outcome, so that a grant that was never answered or never sent does not
// leave the main program waiting; the request's query names the member in each case.
void CGroupNotify::OnGroupSetAffiliation(int code, const CGroupBaseParam* record,
                                         const buzz::XmlElement* answer)
{
    if (!record || (code == GROUP_ANSWERED && !answer))
        return;
    CXML document;
    MakeResultDocument(document, code, record, answer);
    if (const CGrantAdminPrivilegeParam* grant = dynamic_cast<const CGrantAdminPrivilegeParam*>(record))
        AddSubDocument(document, grant->m_strQuery);
    Send(NTF_SET_AFFILIATION, document);
}

void CGroupNotify::OnGroupGetConfigInfo(int code, const CGroupBaseParam* record,
                                        const buzz::XmlElement* answer)
{
    SendWithAnswerChild(NTF_GET_CONFIG, code, record, answer, "query", NS_GROUP_OWNER);
}

void CGroupNotify::OnGroupSubmitConfigInfo(int code, const CGroupBaseParam* record,
                                           const buzz::XmlElement* answer)
{
    CXML document;
    MakeResultDocument(document, code, record, answer);
    if (code == GROUP_ANSWERED && answer) {
        if (!ErrorOf(answer)) {
            if (const CGroupChangeSettingParam* setting =
                    dynamic_cast<const CGroupChangeSettingParam*>(record))
                AddSubDocument(document, setting->m_strSubmitted);
        } else {
            AddSubDocument(document, PrintElement(answer->FirstNamed(kOwnerQuery)));
        }
    }
    Send(NTF_SUBMIT_CONFIG, document);
}

void CGroupNotify::OnChangeNickSuccessOrFail(int code, const CGroupBaseParam* record,
                                             const buzz::XmlElement* answer)
{
    CXML document;
    if (code == GROUP_ANSWERED && answer) {
        const buzz::XmlElement* x = answer->FirstNamed(kNotifyUserX);
        if (!ErrorOf(answer) && !x)
            return;
        MakeResultDocument(document, code, record, answer);
        if (!ErrorOf(answer))
            AddSubDocument(document, PrintElement(x));
    } else {
        MakeResultDocument(document, code, record, answer);
    }
    Send(NTF_CHANGE_NICK, document);
}

void CGroupNotify::OnGroupChangeMemberDesc(int code, const CGroupBaseParam* record,
                                           const buzz::XmlElement* answer)
{
    SendWithAnswerChild(NTF_CHANGE_MEMBER_DESC, code, record, answer, "query", NS_GROUP_ITEMS);
}

void CGroupNotify::OnGetMembersPs(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer)
{
    SendWithAnswerChild(NTF_GET_MEMBERS_PS, code, record, answer, "query", NS_GROUP_ITEMS);
}

// Reported for every outcome, as the iq requests are.
void CGroupNotify::OnMemberQuit(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer)
{
    if (!record || (code == GROUP_ANSWERED && !answer))
        return;
    SendPlain(NTF_QUIT, code, record, answer);
}

void CGroupNotify::OnApply(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer)
{
    SendPlain(NTF_APPLY, code, record, answer);
}

void CGroupNotify::OnInviteError(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer)
{
    SendPlain(NTF_INVITE_ERROR, code, record, answer);
}

void CGroupNotify::OnInviteAcceptError(int code, const CGroupBaseParam* record,
                                       const buzz::XmlElement* answer)
{
    SendPlain(NTF_INVITE_ACCEPT_ERROR, code, record, answer);
}

void CGroupNotify::OnInviteDeclineError(int code, const CGroupBaseParam* record,
                                        const buzz::XmlElement* answer)
{
    SendPlain(NTF_INVITE_DECLINE_ERROR, code, record, answer);
}

void CGroupNotify::OnApplyFail(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer)
{
    SendPlain(NTF_APPLY_FAIL, code, record, answer);
}

// ---- pushes ----

void CGroupNotify::SendPush(int id, const std::string& from, const std::string* to,
                            const buzz::XmlElement* payload)
{
    CXML document;
    document.AddElem("group");
    AddText(document, "from", from);
    if (to)
        AddText(document, "to", *to);
    AddSubDocument(document, PrintElement(payload));
    Send(id, document);
}

void CGroupNotify::OnInvite(const std::string& from, const std::string& to, const buzz::XmlElement* invite)
{
    SendPush(NTF_INVITE, from, &to, invite);
}

void CGroupNotify::OnInviteDeclined(const std::string& from, const buzz::XmlElement* decline)
{
    SendPush(NTF_INVITE_DECLINED, from, nullptr, decline);
}

void CGroupNotify::OnJoinApplying(const std::string& from, const std::string& to,
                                  const buzz::XmlElement* apply)
{
    SendPush(NTF_JOIN_APPLYING, from, &to, apply);
}

void CGroupNotify::OnApplyDeclined(const std::string& from, const std::string& to,
                                   const buzz::XmlElement* decline)
{
    SendPush(NTF_APPLY_DECLINED, from, &to, decline);
}

void CGroupNotify::OnConfigUpdate(const std::string& from, const std::string& to,
                                  const buzz::XmlElement* form)
{
    SendPush(NTF_CONFIG_UPDATE, from, &to, form);
}

void CGroupNotify::OnRecvGroupMessage(const buzz::XmlElement* message)
{
    CXML document;
    document.AddElem("group");
    AddText(document, "from", message->Attr(buzz::QN_FROM));
    AddText(document, "id", message->Attr(buzz::QN_ID));
    AddSubDocument(document, PrintElement(message));
    Send(NTF_GROUP_MESSAGE, document);
}

void CGroupNotify::OnMemberJoin(const std::string& from, const std::string& to, const buzz::XmlElement* x)
{
    SendPush(NTF_MEMBER_NOTICE, from, &to, x);
}

void CGroupNotify::OnChangeNick(const std::string& from, const std::string& to, const buzz::XmlElement* x)
{
    const buzz::Jid jid(from);
    SendPush(NTF_MEMBER_NOTICE, jid.IsEmpty() ? from : jid.BareJid().Str(), &to, x);
}

void CGroupNotify::OnMemberRemoved(const std::string& from, const std::string& to, const buzz::XmlElement*,
                                   const std::string& code)
{
    CXML document;
    document.AddElem("group");
    AddText(document, "from", from);
    AddText(document, "to", to);
    if (!code.empty()) {
        buzz::XmlElement status(buzz::QName(std::string(), "status"));
        status.AddAttr(kGroupCode, code);
        AddSubDocument(document, status.Str());
    }
    Send(NTF_MEMBER_REMOVED, document);
}

void CGroupNotify::OnMemberKicked(const std::string& from, const std::string& to, const std::string& actor,
                                  const std::string& reason)
{
    buzz::XmlElement item(buzz::QName(std::string(), "item"));
    item.AddAttr(buzz::QName(std::string(), "affiliation"), "none");
    buzz::XmlElement* actorElement = new buzz::XmlElement(buzz::QName(std::string(), "actor"));
    actorElement->AddAttr(buzz::QName(std::string(), "jid"), actor);
    item.AddElement(actorElement);
    buzz::XmlElement* reasonElement = new buzz::XmlElement(buzz::QName(std::string(), "reason"));
    reasonElement->AddText(reason);
    item.AddElement(reasonElement);
    SendPush(NTF_MEMBER_KICKED, from, &to, &item);
}

void CGroupNotify::OnDestroyed(const std::string& from, const std::string& to, const std::string& reason)
{
    buzz::XmlElement x(kNotifyUserX, true);
    buzz::XmlElement* item = new buzz::XmlElement(buzz::QName(NS_GROUP_USER, "item"));
    item->AddAttr(buzz::QName(std::string(), "affiliation"), "none");
    x.AddElement(item);
    buzz::XmlElement* destroy = new buzz::XmlElement(buzz::QName(NS_GROUP_USER, "destroy"));
    buzz::XmlElement* reasonElement = new buzz::XmlElement(buzz::QName(NS_GROUP_USER, "reason"));
    reasonElement->AddText(reason);
    destroy->AddElement(reasonElement);
    x.AddElement(destroy);
    SendPush(NTF_DESTROYED, from, &to, &x);
}

// ---- group chat message results ----

void CGroupNotify::OnMsgSendSuccess(const CGroupSendMessageParam* record, const buzz::XmlElement* ack)
{
    if (!record || !ack)
        return;
    CXML document;
    document.AddElem("group");
    AddText(document, "from", ack->Attr(buzz::QN_FROM));
    AddText(document, "id", ack->Attr(buzz::QN_ID));
    document.AddChildElem("error-code", 0);
    if (!record->m_strAppExtend.empty())
        AddText(document, "app-extend", record->m_strAppExtend);
    AddSubDocument(document, PrintElement(ack->FirstNamed(kTimeUtc)));
    Send(NTF_MESSAGE_RESULT, document);
}

void CGroupNotify::OnMsgSendError(const CGroupSendMessageParam* record, const buzz::XmlElement* error)
{
    if (!record || !error)
        return;
    CXML document;
    document.AddElem("group");
    AddText(document, "from", error->Attr(buzz::QN_FROM));
    AddText(document, "id", error->Attr(buzz::QN_ID));
    const buzz::XmlElement* child = ErrorOf(error);
    long code = 100;
    if (!child) {
        CHATLINK_LOG(CHATLINK::LOG_WARNING, "type = error, but no error element");
    } else if (!child->HasAttr(buzz::QN_CODE)) {
        CHATLINK_LOG(CHATLINK::LOG_WARNING, "type = error, but no error code");
    } else {
        code = std::strtol(child->Attr(buzz::QN_CODE).c_str(), nullptr, 10);
    }
    document.AddChildElem("error-code", static_cast<int>(code));
    if (child) {
        const std::string reason = buzz::MessageTask::GetErrorReason(child);
        if (!reason.empty())
            AddText(document, "error-reason", reason);
    }
    if (!record->m_strAppExtend.empty())
        AddText(document, "app-extend", record->m_strAppExtend);
    Send(NTF_MESSAGE_RESULT, document);
}

void CGroupNotify::SendMessageResult(const CGroupSendMessageParam* record, int code)
{
    if (!record)
        return;
    CXML document;
    document.AddElem("group");
    AddText(document, "from", record->m_strTo);
    AddText(document, "id", record->m_strMsgId);
    document.AddChildElem("error-code", code);
    if (!record->m_strAppExtend.empty())
        AddText(document, "app-extend", record->m_strAppExtend);
    Send(NTF_MESSAGE_RESULT, document);
}

void CGroupNotify::OnMsgSendTimeOut(const CGroupSendMessageParam* record)
{
    SendMessageResult(record, GROUP_TIMED_OUT);
}

void CGroupNotify::OnMsgSendFailed(const CGroupSendMessageParam* record)
{
    SendMessageResult(record, GROUP_SEND_FAILED);
}

}  // namespace VELK_GROUP
