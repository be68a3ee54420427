/*
 * Helper functions that the protocol services share on the way from a posted command to a reported
 * outcome. TakeCommand unpacks the parameters on the XMPP thread, XmlElementFromSubDoc turns a
 * command's sub-document into a stanza, and OutcomeOf reduces the answer to sender, code and
 * reason. Separately, a locked list of service JIDs is replaced as a whole by one function and
 * read by the sender check for pushes.
 */
#include "components/chatlink/core/ServiceSupport.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/Jid.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/engine/XmppTaskParentInterface.h"
#include "xml/CXML.h"

#include <cstdlib>
#include <mutex>

namespace CHATLINK {

namespace {

std::mutex& TrustedLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<buzz::Jid>& TrustedJids()
{
    static std::vector<buzz::Jid> jids;
    return jids;
}

}  // namespace

// The message must carry a CCommandData or null, because the cast is unchecked. Take empties the
// wrapper before it is deleted, so the parameters survive and belong to the caller.
ZVS_XMPP::CParserObj* TakeCommand(talk_base::Message* msg)
{
    CCommandData* data = static_cast<CCommandData*>(msg->pdata);
    msg->pdata = nullptr;
    ZVS_XMPP::CParserObj* parameters = data ? data->Take() : nullptr;
    delete data;
    return parameters;
}

std::string ErrorReasonOf(const buzz::XmlElement* error)
{
    if (error) {
        for (const buzz::XmlElement* child = error->FirstElement(); child; child = child->NextElement()) {
            if (child->Name().LocalPart() != "text")
                return child->Name().LocalPart();
        }
    }
    return "unknown reason";
}

RequestOutcome OutcomeOf(int kind, const buzz::XmlElement* stanza, const std::string& requestTo,
                         OutcomeDialect dialect)
{
    RequestOutcome outcome;
    switch (kind) {
        case 0:
            outcome.from = stanza ? stanza->Attr(buzz::QN_FROM) : std::string();
            break;
        case 1: {
            outcome.from = stanza ? stanza->Attr(buzz::QN_FROM) : std::string();
            const buzz::XmlElement* error = stanza ? stanza->FirstNamed(buzz::QN_ERROR) : nullptr;
            // 100 stands unless the error element has its own code: code="404" gives 404, a
            // missing attribute or a missing error element leaves 100.
            outcome.errorCode = 100;
            if (!error) {
                if (dialect == OUTCOME_CONNECTOR)
                    CHATLINK_LOG(LOG_WARNING, "type = error, but pErrorElement == NULL");
                else
                    CHATLINK_LOG(LOG_WARNING, "type = error, but no error element");
                if (dialect == OUTCOME_SIGNALLING)
                    outcome.errorReason = ErrorReasonOf(nullptr);
                break;
            }
            if (error->HasAttr(buzz::QN_CODE)) {
                outcome.errorCode =
                    static_cast<int>(std::strtol(error->Attr(buzz::QN_CODE).c_str(), nullptr, 10));
            } else if (dialect == OUTCOME_CONNECTOR) {
                CHATLINK_LOG(LOG_WARNING, "type = error, but no error code");
            } else {
                CHATLINK_LOG(LOG_WARNING, "type = error, but no error_code");
            }
            // The reason is read whether or not a code was present, so an answer without a code
            // can still name its condition.
            outcome.errorReason = ErrorReasonOf(error);
            break;
        }
        case 2:
            outcome.from = requestTo;
            outcome.errorCode = 1004;
            break;
        case 3:
            outcome.from = requestTo;
            outcome.errorCode = 1003;
            break;
        default:
            if (dialect == OUTCOME_SIGNALLING)
                outcome.from = requestTo;
            break;
    }
    return outcome;
}

buzz::XmlElement* XmlElementFromSubDoc(const CXML& document)
{
    const std::string text = document.GetSubDoc();
    return text.empty() ? nullptr : buzz::XmlElement::ForStr(text);
}

void SetTrustedServiceJids(const std::vector<std::string>& jids)
{
    // Parsing happens before the lock is taken, which keeps the locked part to a swap. The
    // previous list ends up in this variable and is freed after the lock is released.
    std::vector<buzz::Jid> parsed;
    for (const std::string& text : jids) {
        buzz::Jid jid(text);
        if (!jid.IsEmpty())
            parsed.push_back(jid);
    }
    std::lock_guard<std::mutex> guard(TrustedLock());
    TrustedJids().swap(parsed);
}

bool IsTrustedPushSender(buzz::XmppClientInterface* client, const std::string& from)
{
    if (from.empty())
        return true;
    const buzz::Jid sender(from);
    if (sender.IsEmpty())
        return false;
    // Without a client there is no own JID to compare with, so only the configured list can accept
    // a named sender.
    if (client) {
        const buzz::Jid own = client->OwnJid();
        if (sender == buzz::Jid(std::string(), own.domain(), std::string()))
            return true;
        if (!own.IsEmpty() && sender.BareJid() == own.BareJid())
            return true;
    }
    std::lock_guard<std::mutex> guard(TrustedLock());
    // Configured JIDs are compared whole, not by their bare form as the own account is.
    for (const buzz::Jid& jid : TrustedJids()) {
        if (sender == jid)
            return true;
    }
    return false;
}

}  // namespace CHATLINK
