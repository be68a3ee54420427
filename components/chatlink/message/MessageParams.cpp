/*
 * Turns the command documents for a message and a receipt into parameter objects and writes the
 * answers. Parse attaches the input, lets ParseFields read the "im" element, and keeps the code in
 * m_result, which Result writes as "ret"; Result therefore has to follow Parse on the same object.
 * For a message, Parse also settles the stanza id, so that Result can hand it to the caller.
 */
#include "components/chatlink/message/MessageParams.h"

#include "components/ZvsCommand.h"
#include "components/ZvsContract.h"
#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/XmppThread.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/engine/XmppPump.h"
#include "xml/CXML.h"

#include <algorithm>
#include <cstring>

namespace MESSAGE {

namespace {

// __LINE__ expands inside this function and is the same for all callers, so the message text alone
// tells which check refused the document.
void LogRejected(const char* message, const CXML* input)
{
    LogOne* log = CHATLINK::ComponentLog();
    ZvsLogRejectedInput(&log, "MESSAGE::Parse", __FILE__, __LINE__, message, input);
}

// The match is exact and case-sensitive: "read" passes, "Read" and an empty word do not.
bool IsReceiptWord(const std::string& word)
{
    return word == "received" || word == "read" || word == "recvandread";
}

// An id the main program names for a message sent before: at most 64 letters, digits and "+/-._",
// as the client's own stanza ids are. Anything else gets a fresh id.
bool IsUsableEarlierId(const std::string& id)
{
    constexpr size_t kMaxIdLength = 64;
    if (id.empty() || id.size() > kMaxIdLength)
        return false;
    return std::all_of(id.begin(), id.end(), [](unsigned char c) {
        // strchr also finds the terminating zero of its string, so without the test for 0 an id
        // with an embedded zero byte would pass.
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               (c != 0 && std::strchr("+/-._", c) != nullptr);
    });
}

}  // namespace

CMessageParam::~CMessageParam() = default;
// Defined here, where XmlElement.h is included: the unique_ptr member needs the complete type to
// delete the element, and the header only declares it.
CMessageSendMessageParam::~CMessageSendMessageParam() = default;

std::string NextStanzaId()
{
    CHATLINK::CRcsZorvClient* zorv = CHATLINK::ZorvClient();
    CHATLINK::XmppThread* thread = zorv ? zorv->Thread() : nullptr;
    if (!thread)
        return std::string();
    // Taken here, on the caller's thread: the caller learns the id at once and the XMPP thread
    // goes on with its work (the two draw from one thread-safe counter).
    return thread->NextStanzaId();
}

int CXMLCMessageSendMessageParam::Parse(CXML* input)
{
    CXML* document = nullptr;
    if (!AttachInput(input, &document))
        return m_result = ZVS_RET_NO_INPUT;
    m_result = ParseFields();
    // The id is settled only after the fields were accepted, so a refused command draws none from
    // the counter. An earlier id of 64 allowed characters is kept; one of 65, or one with a space,
    // is replaced.
    if (m_result == ZVS_RET_OK)
        m_messageId = IsUsableEarlierId(m_earlierId) ? m_earlierId : NextStanzaId();
    return m_result;
}

// Works by moving the document's position: back to the start, onto "im", then into it, where the
// remaining lookups run. A missing "im", "to" or "message" ends the parse with ZVS_RET_BAD_INPUT;
// fields read before that stay set.
int CXMLCMessageSendMessageParam::ParseFields()
{
    CXML* document = InputXml();
    document->ResetPos();
    if (!FindField("im", true)) {
        LogRejected("not find element im", document);
        return ZVS_RET_BAD_INPUT;
    }
    document->IntoElem();
    if (!GetStringField(m_to, "to", true, true)) {
        LogRejected("not find element im/to", document);
        return ZVS_RET_BAD_INPUT;
    }
    // These four may be absent, so their results are not looked at.
    GetStringField(m_from, "from", false, true);
    GetStringField(m_report, "report", false, true);
    GetStringField(m_appExtend, "app-extend", false, true);
    GetStringField(m_earlierId, "id", false, true);
    if (!FindField("message", true)) {
        LogRejected("not find element im/message", document);
        return ZVS_RET_BAD_INPUT;
    }
    // GetSubDoc depends on the FindField above having moved to "message". Text that yields no
    // element leaves the pointer null, which is refused here, so a successful parse always has an
    // element.
    m_messageElement.reset(buzz::XmlElement::ForStr(document->GetSubDoc()));
    if (!m_messageElement) {
        LogRejected("CStringUtils::CXMLToXmlElement fail [m_pMessageElement == NULL]", document);
        return ZVS_RET_BAD_INPUT;
    }
    return ZVS_RET_OK;
}

void CXMLCMessageSendMessageParam::Result(CXML* output)
{
    if (!SetOutputXml(output))
        return;
    WriteCodeElement("im", m_result, "ret");
    // A refused command answers with "ret" alone; m_messageId was never set for it.
    if (m_result == ZVS_RET_OK)
        output->AddChildElem("id", m_messageId.c_str());
}

int CXMLCMessageSendReportParam::Parse(CXML* input)
{
    CXML* document = nullptr;
    if (!AttachInput(input, &document))
        return m_result = ZVS_RET_NO_INPUT;
    // The type is fixed here and not read from the document.
    m_type = "normal";
    return m_result = ParseFields();
}

int CXMLCMessageSendReportParam::ParseFields()
{
    CXML* document = InputXml();
    document->ResetPos();
    if (!FindField("im", true)) {
        LogRejected("Param Error: there is no element 'im'", document);
        // A missing "im" answers ZVS_RET_NO_INPUT here, while the message command answers
        // ZVS_RET_BAD_INPUT for the same case. A caller that compares codes sees the difference.
        return ZVS_RET_NO_INPUT;
    }
    document->IntoElem();
    if (!GetStringField(m_to, "to", true, true)) {
        LogRejected("Parser Error: there is no element 'to'", document);
        return ZVS_RET_BAD_INPUT;
    }
    GetStringField(m_from, "from", false, true);
    if (!GetStringField(m_report, "report", true, true)) {
        LogRejected("Parser Error: there is no element 'report'", document);
        return ZVS_RET_BAD_INPUT;
    }
    // A receipt stanza exists only for the three words; another one would send a receipt without
    // a receipt element.
    if (!IsReceiptWord(m_report)) {
        LogRejected("Parser Error: unknown report type", document);
        return ZVS_RET_BAD_INPUT;
    }
    if (!GetStringField(m_id, "id", true, true)) {
        LogRejected("Parser Error: there is no element 'id'", document);
        return ZVS_RET_BAD_INPUT;
    }
    return ZVS_RET_OK;
}

void CXMLCMessageSendReportParam::Result(CXML* output)
{
    if (SetOutputXml(output))
        WriteCodeElement("im", m_result, "ret");
}

}  // namespace MESSAGE
