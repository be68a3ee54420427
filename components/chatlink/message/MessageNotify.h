// The notifications of the message service, built on the XMPP thread and sent through the host:
// 4111 (the fate of a sent message), 4106 (a message) and 4107 (a receipt) under the service's
// identifier, 4099 and 4100 (stanzas nobody else took) under chatlink's main identifier.
#pragma once

#include "platform/talkbase/Sigslot.h"

#include <string>

namespace buzz {
class XmlElement;
}

namespace MESSAGE {

class CMessageSendMessageParam;

enum {
    NOTIFY_UNKNOWN_ERROR = 4099,
    NOTIFY_UNKNOWN_STANZA = 4100,
    NOTIFY_MESSAGE = 4106,
    NOTIFY_REPORT = 4107,
    NOTIFY_SEND_RESULT = 4111,
};

class CMessageNotify : public sigslot::has_slots
{
public:
    void OnMsgSendSuccess(const buzz::XmlElement* ack);
    void OnMsgSendError(const buzz::XmlElement* error);
    void OnMsgSendTimeOut(const CMessageSendMessageParam* parameters);

    void OnMessageReceived(const buzz::XmlElement* stanza);
    void OnReportReceived(const buzz::XmlElement* stanza);
    void OnRecvUnknownError(const buzz::XmlElement* stanza);
    void OnRecvUnknownMessage(const buzz::XmlElement* stanza);
};

// The leading decimal number of a text (leading blanks and one sign allowed); 0 when the text does
// not start with one. Values beyond the 32-bit range are clamped.
int LeadingNumber(const std::string& text);

}  // namespace MESSAGE
