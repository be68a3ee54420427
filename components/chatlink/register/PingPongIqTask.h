// One heartbeat: <iq type="get" to="domain" id=".."><ping xmlns="urn:xmpp:ping"/></iq>, waiting
// 15 s for the answer. A result fires SignalPong; an error answer or the time-out fires the base's
// SignalError (answered() tells them apart), the time-out also the kit task's SignalTimeout.
#pragma once

#include "components/chatlink/engine/IqTask.h"

namespace REGISTER {

class CPingPongIqTask : public buzz::IqTask
{
public:
    CPingPongIqTask(buzz::XmppTaskParentInterface* parent, const buzz::Jid& to);

    bool HandleStanza(const buzz::XmlElement* stanza) override;
    // True once an answer (result or error) arrived.
    bool answered() const { return m_answered; }

    sigslot::signal0<> SignalPong;

protected:
    void HandleResult(const buzz::XmlElement* stanza) override;

private:
    bool m_answered = false;
};

}  // namespace REGISTER
