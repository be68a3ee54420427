#include "components/chatlink/register/PingPongIqTask.h"

#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"

namespace REGISTER {

namespace {
const char kNsPing[] = "urn:xmpp:ping";

buzz::XmlElement* MakePingChild()
{
    buzz::XmlElement* ping = new buzz::XmlElement(buzz::QName(kNsPing, "ping"));
    ping->AddAttr(buzz::QN_XMLNS, kNsPing);
    return ping;
}
}  // namespace

CPingPongIqTask::CPingPongIqTask(buzz::XmppTaskParentInterface* parent, const buzz::Jid& to)
    : buzz::IqTask(parent, buzz::STR_GET, to, MakePingChild())
{
}

bool CPingPongIqTask::HandleStanza(const buzz::XmlElement* stanza)
{
    const bool taken = buzz::IqTask::HandleStanza(stanza);
    if (taken)
        m_answered = true;
    return taken;
}

void CPingPongIqTask::HandleResult(const buzz::XmlElement*)
{
    SignalPong();
}

}  // namespace REGISTER
