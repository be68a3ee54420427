// Acknowledges incoming stanzas to the server: every message of the stream's namespace and every
// stanza with ack="true" is answered with <a xmlns="urn:xmpp:sm:2" id=".." to="sender"
// from="addressee"/>. It looks at each stanza first (handler level 1), never takes it and never
// ends by itself.
#pragma once

#include "components/chatlink/engine/XmppTask.h"

namespace REGISTER {

class CAckTask : public buzz::XmppTask
{
public:
    explicit CAckTask(buzz::XmppTaskParentInterface* parent);

    bool HandleStanza(const buzz::XmlElement* stanza) override;

    // The acknowledgement of `stanza`, or null when it needs none (owned by the caller).
    static buzz::XmlElement* MakeAck(const buzz::XmlElement* stanza);

protected:
    int ProcessStart() override { return STATE_BLOCKED; }
};

}  // namespace REGISTER
