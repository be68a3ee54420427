/*
 * Turns stanzas and send results into small documents and hands them to the host. The slots are
 * driven by the signals of the send task and of the two receivers that the message core connects.
 * Each ignores a null argument, builds its document on the stack, copies the addresses and ids it
 * needs, and sends it before returning. Message results, messages and receipts use the root "im",
 * stanzas that nobody took the root "chatlink". The number parser here also serves the file
 * commands.
 */
#include "components/chatlink/message/MessageNotify.h"

#include "components/ZvsContract.h"
#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/MessageTask.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/message/MessageNamespaces.h"
#include "components/chatlink/message/MessageParams.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <cctype>
#include <climits>

namespace MESSAGE {

namespace {

void Send(const char* sender, int id, CXML* document)
{
    XSExpressNotify(sender, id, document, 0);
}

// The element is serialised and added as a sub-document. Null adds nothing, so the result of an
// optional lookup can be passed in directly.
void AddCopy(CXML& document, const buzz::XmlElement* element)
{
    if (element)
        document.AddChildSubDoc(element->Str().c_str());
}

const buzz::XmlElement* ReceiptChild(const buzz::XmlElement* stanza)
{
    // The order of this list decides, not the order in the stanza: with both "read" and "received"
    // present, "received" is returned.
    for (const char* name : {"received", "read", "recvandread"}) {
        if (const buzz::XmlElement* child = stanza->FirstNamed(buzz::QName(NS_RECEIPTS, name)))
            return child;
    }
    return nullptr;
}

}  // namespace

// "  -42x" gives -42, "+7" gives 7, and "x7" or a lone sign gives 0. The casts to unsigned char
// are needed because the character tests are undefined for negative values.
int LeadingNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping after each digit keeps a text of any length from overflowing the 64-bit value.
        // The cap is one above INT_MAX so that the lowest int stays reachable: "-9999999999" ends
        // as -2147483648, while "9999999999" is cut to 2147483647 below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

void CMessageNotify::OnMsgSendSuccess(const buzz::XmlElement* ack)
{
    if (!ack)
        return;
    CXML document;
    document.AddElem("im");
    document.AddChildElem("from", ack->Attr(buzz::QN_FROM).c_str());
    document.AddChildElem("id", ack->Attr(buzz::QN_ID).c_str());
    document.AddChildElem("error-code", 0);
    // The server's time is copied only when it is the first child element of the acknowledgement;
    // anywhere else it is left out.
    const buzz::XmlElement* first = ack->FirstElement();
    if (first && first->Name() == buzz::QName(NS_TIME, "utc"))
        AddCopy(document, first);
    Send(CHATLINK::kMessageId, NOTIFY_SEND_RESULT, &document);
}

void CMessageNotify::OnMsgSendError(const buzz::XmlElement* stanza)
{
    if (!stanza)
        return;
    // This default stands when the error element or its code attribute is missing. The reason
    // depends on the element alone, so an error without a code still carries one.
    int code = ZVS_RET_NO_ERROR_CODE;
    const buzz::XmlElement* error = stanza->FirstNamed(buzz::QN_ERROR);
    if (!error) {
        CHATLINK_LOG(CHATLINK::LOG_INFO, "type = error, but no error element");
    } else if (!error->HasAttr(buzz::QN_CODE)) {
        CHATLINK_LOG(CHATLINK::LOG_INFO, "type = error, but no error code");
    } else {
        code = LeadingNumber(error->Attr(buzz::QN_CODE));
    }
    CXML document;
    document.AddElem("im");
    document.AddChildElem("from", stanza->Attr(buzz::QN_FROM).c_str());
    document.AddChildElem("id", stanza->Attr(buzz::QN_ID).c_str());
    document.AddChildElem("error-code", code);
    if (error)
        document.AddChildElem("error-reason", buzz::MessageTask::GetErrorReason(error).c_str());
    Send(CHATLINK::kMessageId, NOTIFY_SEND_RESULT, &document);
}

void CMessageNotify::OnMsgSendTimeOut(const CMessageSendMessageParam* parameters)
{
    if (!parameters)
        return;
    CXML document;
    document.AddElem("im");
    // No stanza came back, so "from" is filled with the recipient of the message and "id" with the
    // message's own id, which lets the host match this result like the other two.
    document.AddChildElem("from", parameters->m_to.c_str());
    document.AddChildElem("id", parameters->m_messageId.c_str());
    document.AddChildElem("error-code", ZVS_RET_TIMEOUT);
    Send(CHATLINK::kMessageId, NOTIFY_SEND_RESULT, &document);
}

void CMessageNotify::OnMessageReceived(const buzz::XmlElement* stanza)
{
    if (!stanza)
        return;
    CXML document;
    document.AddElem("im");
    document.AddChildElem("from", stanza->Attr(buzz::QN_FROM).c_str());
    // "to" and "id" are left out when empty, whereas "from" is written in any case.
    const std::string& to = stanza->Attr(buzz::QN_TO);
    if (!to.empty())
        document.AddChildElem("to", to.c_str());
    const std::string& id = stanza->Attr(buzz::QN_ID);
    if (!id.empty())
        document.AddChildElem("id", id.c_str());
    if (const buzz::XmlElement* request = stanza->FirstNamed(buzz::QName(NS_RECEIPTS, "request"))) {
        const std::string& type = request->Attr(buzz::QN_TYPE);
        // A receipt request without a type is reported as "delivery"; otherwise the type is passed
        // on as it stands.
        document.AddChildElem("report", type.empty() ? "delivery" : type.c_str());
    }
    AddCopy(document, stanza);
    Send(CHATLINK::kMessageId, NOTIFY_MESSAGE, &document);
}

void CMessageNotify::OnReportReceived(const buzz::XmlElement* stanza)
{
    if (!stanza)
        return;
    // A stanza without a receipt element is logged but still notified, with empty "id" and
    // "report".
    const buzz::XmlElement* receipt = ReceiptChild(stanza);
    if (!receipt)
        CHATLINK_LOG(CHATLINK::LOG_WARNING, "report element is null");
    CXML document;
    document.AddElem("im");
    document.AddChildElem("from", stanza->Attr(buzz::QN_FROM).c_str());
    // The id comes from the receipt element and not from the stanza around it, and the element's
    // local name, such as "read", becomes the kind of report.
    document.AddChildElem("id", receipt ? receipt->Attr(buzz::QN_ID).c_str() : "");
    document.AddChildElem("report", receipt ? receipt->Name().LocalPart().c_str() : "");
    AddCopy(document, stanza->FirstNamed(buzz::QName(NS_DELAY, "delay")));
    Send(CHATLINK::kMessageId, NOTIFY_REPORT, &document);
}

void CMessageNotify::OnRecvUnknownError(const buzz::XmlElement* stanza)
{
    if (!stanza)
        return;
    CXML document;
    document.AddElem("chatlink");
    const std::string& from = stanza->Attr(buzz::QN_FROM);
    if (!from.empty())
        document.AddChildElem("from", from.c_str());
    const std::string& to = stanza->Attr(buzz::QN_TO);
    if (!to.empty())
        document.AddChildElem("to", to.c_str());
    if (const buzz::XmlElement* error = stanza->FirstNamed(buzz::QN_ERROR)) {
        // The code stays text here, with "100" when it is missing, while OnMsgSendError converts
        // it to a number.
        const std::string& code = error->Attr(buzz::QN_CODE);
        document.AddChildElem("error-code", code.empty() ? "100" : code.c_str());
        document.AddChildElem("error-reason", buzz::MessageTask::GetErrorReason(error).c_str());
    }
    AddCopy(document, stanza);
    Send(CHATLINK::kChatlinkId, NOTIFY_UNKNOWN_ERROR, &document);
}

void CMessageNotify::OnRecvUnknownMessage(const buzz::XmlElement* stanza)
{
    if (!stanza)
        return;
    CXML document;
    document.AddElem("chatlink");
    const std::string& from = stanza->Attr(buzz::QN_FROM);
    if (!from.empty())
        document.AddChildElem("from", from.c_str());
    const std::string& to = stanza->Attr(buzz::QN_TO);
    if (!to.empty())
        document.AddChildElem("to", to.c_str());
    // The whole stanza goes along, since the addresses alone would not tell the host what arrived.
    AddCopy(document, stanza);
    Send(CHATLINK::kChatlinkId, NOTIFY_UNKNOWN_STANZA, &document);
}

}  // namespace MESSAGE
