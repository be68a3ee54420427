/*
 * Turns the XML document of a group command into a filled record and later writes the command's
 * answer document. Parse goes through ParseHead, which attaches the input and reads the common
 * children, and then takes the command's own element or fields where it has them. The outcome is
 * returned and also kept in m_nResult, which Result writes out. Parse therefore has to run before
 * Result: a fresh record holds 0, which reads as success. The helpers share one cursor in the
 * attached document, so TakeElement resets it before searching.
 */
#include "components/chatlink/group/XMLParserImpl.h"

#include "components/ZvsCommand.h"
#include "components/ZvsContract.h"
#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/engine/XmlElement.h"
#include "xml/CXML.h"

#include <cctype>

namespace VELK_GROUP {

namespace {

// Bits joined with |: the kick-out command passes 1 | 8 = 9, so it logs a missing "to" and the
// accepted document, while its app-extend keeps its tags because bit 4 is clear.
enum : unsigned {
    kLogMissingTo = 1,   // "parse xml error: not find element 'to'" with the document
    kQuitLogs = 2,       // the quit command's own log lines
    kAppExtendText = 4,  // keep only the text of app-extend
    kLogWholeInput = 8,  // the accepted document at info level
};

void LogRejected(const char* message, const CXML* input)
{
    LogOne* log = CHATLINK::ComponentLog();
    ZvsLogRejectedInput(&log, "VELK_GROUP::Parse", __FILE__, __LINE__, message, input);
}

// Steps 1 to 5 of every group parser: the document, "group", "from", "to" and "app-extend".
// Leaves the document inside "group".
int ParseHead(ZVS_XMPP::CXMLObj& xml, CGroupBaseParam& record, CXML* input, unsigned flags)
{
    CXML* document = nullptr;
    if (!xml.AttachInput(input, &document))
        return ZVS_RET_NO_INPUT;
    document->ResetPos();
    if (!document->FindElem("group")) {
        if (flags & kQuitLogs)
            CHATLINK_LOG(CHATLINK::LOG_ERROR, "not find elem group");
        return ZVS_RET_BAD_INPUT;
    }
    // "from", "to" and the rest are children of group, so the cursor must step inside before they
    // are read.
    document->IntoElem();
    // The return value is ignored because "from" is optional; CGroupIqTask uses the login JID when
    // it is missing.
    xml.GetStringField(record.m_strFrom, "from", false, true);
    if (!xml.GetStringField(record.m_strTo, "to", true, true)) {
        if (flags & kLogMissingTo)
            LogRejected("parse xml error: not find element 'to'", input);
        if (flags & kQuitLogs)
            CHATLINK_LOG(CHATLINK::LOG_ERROR, "not find elem group/to");
        return ZVS_RET_BAD_INPUT;
    }
    // Starts over at the first child, so app-extend is found wherever it stands relative to "from"
    // and "to".
    document->ResetMainPos();
    if (document->FindElem("app-extend"))
        record.m_strAppExtend = (flags & kAppExtendText) ? document->GetData() : document->GetSubDoc();
    return ZVS_RET_OK;
}

// The first child `name` of "group" as an element tree; false when it is missing or does not parse.
bool TakeElement(CXML* document, const char* name, ElementPtr* out)
{
    document->ResetMainPos();
    if (!document->FindElem(name))
        return false;
    // Frees an element left from an earlier parse. A subtree that does not parse leaves null here
    // and makes the function return false; a missing child returns above and leaves *out
    // untouched.
    out->reset(buzz::XmlElement::ForStr(document->GetSubDoc()));
    return *out != nullptr;
}

// The commands whose record holds one element taken whole.
int ParseElementCommand(ZVS_XMPP::CXMLObj& xml, CGroupBaseParam& record, CXML* input, const char* name,
                        ElementPtr* element, unsigned flags)
{
    int code = ParseHead(xml, record, input, flags);
    if (code != ZVS_RET_OK)
        return code;
    // Needs ParseHead's success: it attached the document behind InputXml and left the cursor
    // inside group.
    if (!TakeElement(xml.InputXml(), name, element))
        return ZVS_RET_BAD_INPUT;
    // Reached only for accepted documents; the text passes through ZvsMaskSecrets before it is
    // logged.
    if (flags & kLogWholeInput)
        CHATLINK_LOG(CHATLINK::LOG_INFO, "%s", ZvsMaskSecrets(input->GetDoc()).c_str());
    return ZVS_RET_OK;
}

int ParseQueryCommand(ZVS_XMPP::CXMLObj& xml, CGroupQueryParam& record, CXML* input, unsigned flags)
{
    return ParseElementCommand(xml, record, input, "query", &record.m_pQueryElement, flags);
}

void WriteResult(ZVS_XMPP::CXMLObj& xml, CXML* output, int code)
{
    // When no output can be set, nothing is written and the code stays available only in
    // m_nResult.
    if (xml.SetOutputXml(output))
        xml.WriteCodeElement("group", code, "ret");
}

int ParseHeadOnly(ZVS_XMPP::CXMLObj& xml, CGroupBaseParam& record, CXML* input, unsigned flags)
{
    return ParseHead(xml, record, input, flags);
}

// An id the program gives a message it sends again: one it had from a send before, as the id
// source makes them (letters, digits, "+" and "/", at most 64 of them).
bool IsResendId(const std::string& id)
{
    // 64 characters still pass, 65 do not. "aB3+/" is accepted, while "aB-3" and "aB3=" are
    // refused for "-" and "=".
    if (id.empty() || id.size() > 64)
        return false;
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (const char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/')
            return false;
    return true;
}

}  // namespace

CGroupBaseParam::CGroupBaseParam() = default;
CGroupBaseParam::~CGroupBaseParam() = default;

// Rejects without looking at the input, so a record used without a parser class reports bad input,
// not success.
int CGroupBaseParam::Parse(CXML*)
{
    return m_nResult = ZVS_RET_BAD_INPUT;
}

void CGroupBaseParam::Result(CXML*) {}

// 401 and 425: nothing but the common children.
int CXMLGroupServiceDiscoveryParam::Parse(CXML* input)
{
    // The same object is passed twice: once as the CXMLObj that reads the document, once as the
    // record that receives the fields.
    return m_nResult = ParseHeadOnly(*this, *this, input, 0);
}
int CXMLGroupGetConfigInfoParam::Parse(CXML* input)
{
    return m_nResult = ParseHeadOnly(*this, *this, input, 0);
}
int CXMLGroupQuitParam::Parse(CXML* input)
{
    return m_nResult = ParseHeadOnly(*this, *this, input, kQuitLogs);
}

int CXMLGroupCreateParam::Parse(CXML* input)
{
    m_nResult = ParseElementCommand(*this, *this, input, "apply", &m_pApplyElement, 0);
    if (m_nResult != ZVS_RET_OK)
        return m_nResult;
    CXML* document = InputXml();
    document->ResetMainPos();
    // "invite" may be absent, but one that is present and does not parse rejects the whole
    // command, even though the apply element is already in the record.
    if (document->FindElem("invite") && !TakeElement(document, "invite", &m_pInviteElement))
        m_nResult = ZVS_RET_BAD_INPUT;
    return m_nResult;
}

int CXMLCGroupInviteParam::Parse(CXML* input)
{
    return m_nResult = ParseElementCommand(*this, *this, input, "invite", &m_pXmlElem, 0);
}
int CXMLCGroupInviteAcceptParam::Parse(CXML* input)
{
    // Reads "apply" like the application command, but stores it in m_pXmlElem, the field of the
    // record type CGroupInvite takes.
    return m_nResult = ParseElementCommand(*this, *this, input, "apply", &m_pXmlElem, 0);
}
int CXMLCGroupInviteDeclinetParam::Parse(CXML* input)
{
    return m_nResult = ParseElementCommand(*this, *this, input, "decline", &m_pXmlElem, 0);
}
int CXMLGroupApplyParam::Parse(CXML* input)
{
    return m_nResult = ParseElementCommand(*this, *this, input, "apply", &m_pApplyElement, 0);
}
int CXMLGroupApplyDeclineParam::Parse(CXML* input)
{
    return m_nResult = ParseElementCommand(*this, *this, input, "decline", &m_pDeclineElement, 0);
}
int CXMLGroupApplyAcceptParam::Parse(CXML* input)
{
    return m_nResult = ParseQueryCommand(*this, *this, input, 0);
}
int CXMLGroupKickOutParam::Parse(CXML* input)
{
    // On success the query is also printed into m_strQuery now, because CGroupIqTask later moves
    // the element out of the record into the iq.
    m_nResult = ParseQueryCommand(*this, *this, input, kLogMissingTo | kLogWholeInput);
    if (m_nResult == ZVS_RET_OK)
        m_strQuery = m_pQueryElement->Str();
    return m_nResult;
}
int CXMLGroupDeleteParam::Parse(CXML* input)
{
    return m_nResult = ParseQueryCommand(*this, *this, input, kLogMissingTo | kLogWholeInput);
}
int CXMLGroupGetListParam::Parse(CXML* input)
{
    return m_nResult = ParseQueryCommand(*this, *this, input, kLogMissingTo);
}
int CXMLGroupSearchParam::Parse(CXML* input)
{
    return m_nResult = ParseQueryCommand(*this, *this, input, kLogMissingTo);
}
int CXMLGroupGetMemberParam::Parse(CXML* input)
{
    return m_nResult = ParseQueryCommand(*this, *this, input, kLogMissingTo);
}
int CXMLGrantAdminPrivilegeParam::Parse(CXML* input)
{
    m_nResult = ParseQueryCommand(*this, *this, input, 0);
    // The element is known to be non-null only after success, so the result is checked before it
    // is printed.
    if (m_nResult == ZVS_RET_OK)
        m_strQuery = m_pQueryElement->Str();
    return m_nResult;
}
int CXMLGroupChangeSettingParam::Parse(CXML* input)
{
    // m_strSubmitted is not filled here; the sending task prints the query into it.
    return m_nResult = ParseQueryCommand(*this, *this, input, 0);
}
int CXMLGroupChangeMemberDescParam::Parse(CXML* input)
{
    return m_nResult = ParseQueryCommand(*this, *this, input, kLogMissingTo);
}
int CXMLGroupGetMembersPsParam::Parse(CXML* input)
{
    m_nResult = ParseHead(*this, *this, input, kLogMissingTo);
    if (m_nResult != ZVS_RET_OK)
        return m_nResult;
    CXML* document = InputXml();
    document->ResetMainPos();
    // This search only decides the log line; TakeElement searches again and sets the result.
    if (!document->FindElem("query"))
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "Not find query");
    if (!TakeElement(document, "query", &m_pQueryElement))
        return m_nResult = ZVS_RET_BAD_INPUT;
    return m_nResult;
}

int CXMLGroupChangeNickParam::Parse(CXML* input)
{
    m_nResult = ParseHead(*this, *this, input, 0);
    if (m_nResult != ZVS_RET_OK)
        return m_nResult;
    // The nick is required, while a missing memberjid below leaves the command accepted.
    if (!GetStringField(m_strNick, "groupnick", true, true))
        return m_nResult = ZVS_RET_BAD_INPUT;
    GetStringField(m_strMemberJid, "memberjid", false, true);
    return m_nResult;
}

int CXMLCGroupSendMessageParam::Parse(CXML* input)
{
    m_nResult = ParseElementCommand(*this, *this, input, "message", &m_pMessageElement, kAppExtendText);
    if (m_nResult != ZVS_RET_OK)
        return m_nResult;
    // A message sent again keeps the id of its first send, so its members can tell the copy; a
    // first send gets a new id.
    std::string given;
    GetStringField(given, "id", false, true);
    // An unusable given id is no error: the message simply counts as a first send. The source is
    // called only then, so a resend draws no new id; without a source the id stays as it was.
    if (IsResendId(given))
        m_strMsgId = given;
    else if (m_ids)
        m_strMsgId = m_ids();
    return m_nResult;
}

void CXMLCGroupSendMessageParam::Result(CXML* output)
{
    WriteResult(*this, output, m_nResult);
    // Runs after WriteResult, which sets the output. A rejected document gets only "ret"; an
    // accepted one gets "id" as well, even if that id is empty.
    if (m_nResult == ZVS_RET_OK && OutputXml())
        OutputXml()->AddChildElem("id", m_strMsgId.c_str());
}

// Repeated per parser because WriteResult needs the CXMLObj base, which the records lack.
#define VELK_GROUP_RESULT(Parser)              \
    void Parser::Result(CXML* output)          \
    {                                          \
        WriteResult(*this, output, m_nResult); \
    }

VELK_GROUP_RESULT(CXMLGroupServiceDiscoveryParam)
VELK_GROUP_RESULT(CXMLGroupCreateParam)
VELK_GROUP_RESULT(CXMLCGroupInviteParam)
VELK_GROUP_RESULT(CXMLCGroupInviteAcceptParam)
VELK_GROUP_RESULT(CXMLCGroupInviteDeclinetParam)
VELK_GROUP_RESULT(CXMLGroupApplyParam)
VELK_GROUP_RESULT(CXMLGroupApplyDeclineParam)
VELK_GROUP_RESULT(CXMLGroupApplyAcceptParam)
VELK_GROUP_RESULT(CXMLGroupQuitParam)
VELK_GROUP_RESULT(CXMLGroupKickOutParam)
VELK_GROUP_RESULT(CXMLGroupDeleteParam)
VELK_GROUP_RESULT(CXMLGroupGetListParam)
VELK_GROUP_RESULT(CXMLGroupSearchParam)
VELK_GROUP_RESULT(CXMLGroupGetMemberParam)
VELK_GROUP_RESULT(CXMLGrantAdminPrivilegeParam)
VELK_GROUP_RESULT(CXMLGroupGetConfigInfoParam)
VELK_GROUP_RESULT(CXMLGroupChangeSettingParam)
VELK_GROUP_RESULT(CXMLGroupChangeNickParam)
VELK_GROUP_RESULT(CXMLGroupChangeMemberDescParam)
VELK_GROUP_RESULT(CXMLGroupGetMembersPsParam)

#undef VELK_GROUP_RESULT

}  // namespace VELK_GROUP
