// What the protocol services of chatlink share beyond the client object: the parsed command on its
// way to the XMPP thread, the reading of a request's outcome (sender, error code and reason), the
// conversion of a command's sub-document into a stanza element, and the check of who may push.
#pragma once

#include "components/CXMLObj.h"
#include "components/ZvsCommand.h"
#include "components/chatlink/core/ChatlinkLog.h"
#include "platform/talkbase/MessageQueue.h"

#include <string>
#include <vector>

class CXML;

namespace buzz {
class XmlElement;
class XmppClientInterface;
}  // namespace buzz

namespace CHATLINK {

// A parsed command posted to the XMPP thread; the parameter object goes with it and is released
// with the message unless the receiver takes it.
class CCommandData : public talk_base::MessageData
{
public:
    explicit CCommandData(ZVS_XMPP::CParserObj* parameters) : m_parameters(parameters) {}
    ~CCommandData() override { delete m_parameters; }
    ZVS_XMPP::CParserObj* Take()
    {
        ZVS_XMPP::CParserObj* p = m_parameters;
        m_parameters = nullptr;
        return p;
    }

private:
    ZVS_XMPP::CParserObj* m_parameters;
};

// Takes the parameter object out of a posted message (null when there is none) and frees the
// message's data.
ZVS_XMPP::CParserObj* TakeCommand(talk_base::Message* msg);

// The local name of the first child element of `error` whose local name is not "text"; "unknown
// reason" when there is none (or no error element).
std::string ErrorReasonOf(const buzz::XmlElement* error);

// What a service reports of one request: who answered (or whom it was sent to), the error code
// (0 for a result) and the error reason (empty when none).
struct RequestOutcome
{
    std::string from;
    int errorCode = 0;
    std::string errorReason;
};

// The two dialects of the outcome rules: the signalling and friend services report an error
// answer without error element with the reason "unknown reason"; the connector services report no
// reason then, log with their own texts and report an unknown kind as an empty sender with 0.
enum OutcomeDialect { OUTCOME_SIGNALLING, OUTCOME_CONNECTOR };

// Applies the request-outcome rules to a request task's report: kind 0 result and 1 error answer
// (from the stanza), 2 not sent (1004) and 3 time-out (1003), both from `requestTo`.
RequestOutcome OutcomeOf(int kind, const buzz::XmlElement* stanza, const std::string& requestTo,
                         OutcomeDialect dialect);

// The sub-document at the document's current position parsed into a new stanza element (owned by
// the caller); null when it does not parse.
buzz::XmlElement* XmlElementFromSubDoc(const CXML& document);

// Server pushes (roster, connector, avatar notices) are taken only from the server itself (no
// sender, or the own domain), the own account (bare JID, any resource) or a configured service
// JID. The list of service JIDs is process-wide and empty until set.
void SetTrustedServiceJids(const std::vector<std::string>& jids);
bool IsTrustedPushSender(buzz::XmppClientInterface* client, const std::string& from);

}  // namespace CHATLINK

// Logs "<message>[InValue = <input document, secrets masked>]" at the error level through the
// component log (nothing while no log is open).
#define CHATLINK_LOG_INPUT(message, input)                                                             \
    do {                                                                                               \
        LogOne* chatlinkInputLog_ = ::CHATLINK::ComponentLog();                                        \
        ZvsLogRejectedInput(&chatlinkInputLog_, __FUNCTION__, __FILE__, __LINE__, (message), (input)); \
    } while (0)
