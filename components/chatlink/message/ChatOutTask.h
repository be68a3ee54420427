// The two sending tasks of the message service: a message (command 312), completed by chatlink and
// followed until the server acknowledges it, an error message with its id comes back, or its
// acknowledgement time-out passes; and a receipt (command 313), sent once.
#pragma once

#include "components/chatlink/engine/Jid.h"
#include "components/chatlink/engine/MessageTask.h"
#include "components/chatlink/engine/XmppTask.h"

#include <memory>

namespace buzz {
class XmlElement;
class XmppClient;
}  // namespace buzz

namespace MESSAGE {

class CMessageSendMessageParam;
class CMessageSendReportParam;

class CChatOutTask : public buzz::MessageTask
{
public:
    // Takes over the parameters and their message element.
    CChatOutTask(buzz::XmppClient* client, CMessageSendMessageParam* parameters);
    ~CChatOutTask() override;

    // Only the addressee or the server may acknowledge the message or answer it with an error.
    bool HandleStanza(const buzz::XmlElement* stanza) override;

    const buzz::XmlElement* Stanza() const { return m_stanza.get(); }

    sigslot::signal1<const buzz::XmlElement*> SignalSuccess;
    sigslot::signal1<const buzz::XmlElement*> SignalError;
    sigslot::signal1<const CMessageSendMessageParam*> SignalTimeOut;

protected:
    int ProcessStart() override;
    void HandleResult(int kind, const buzz::XmlElement* stanza) override;

private:
    bool FromAddresseeOrServer(const buzz::XmlElement* stanza);

    std::unique_ptr<CMessageSendMessageParam> m_parameters;
    std::unique_ptr<buzz::XmlElement> m_stanza;
    buzz::Jid m_addressee;
};

class CReportOutTask : public buzz::XmppTask
{
public:
    // Builds the receipt stanza and frees the parameters.
    CReportOutTask(buzz::XmppTaskParentInterface* parent, CMessageSendReportParam* parameters);
    ~CReportOutTask() override;

    const buzz::XmlElement* Stanza() const { return m_stanza.get(); }

protected:
    int ProcessStart() override;

private:
    std::unique_ptr<buzz::XmlElement> m_stanza;
};

}  // namespace MESSAGE
