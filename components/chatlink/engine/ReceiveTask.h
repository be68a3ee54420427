// Receives one kind of stanza for as long as it lives: WantsStanza picks, ReceiveStanza handles,
// one stanza per step in arrival order.
#pragma once

#include "components/chatlink/engine/XmppTask.h"

namespace buzz {

class ReceiveTask : public XmppTask
{
public:
    explicit ReceiveTask(XmppTaskParentInterface* parent, int level = XmppEngine::HL_TYPE)
        : XmppTask(parent, level)
    {
    }

    bool HandleStanza(const XmlElement* stanza) override
    {
        if (!WantsStanza(stanza))
            return false;
        QueueStanza(stanza);
        return true;
    }

protected:
    virtual bool WantsStanza(const XmlElement* stanza) = 0;
    virtual void ReceiveStanza(const XmlElement* stanza) = 0;

    int ProcessStart() override
    {
        const XmlElement* stanza = NextStanza();
        if (!stanza)
            return STATE_BLOCKED;
        ReceiveStanza(stanza);
        return STATE_START;
    }
};

}  // namespace buzz
