// What tasks see of the XMPP client, and the task base that leads to it: every service task lives
// under the client (directly or through other tasks) and reaches the client through GetClient.
#pragma once

#include "components/chatlink/engine/Jid.h"
#include "components/chatlink/engine/XmppEngine.h"
#include "platform/talkbase/Task.h"

#include <string>

namespace buzz {

class XmlElement;
class XmppTask;

class XmppClientInterface
{
public:
    virtual ~XmppClientInterface() = default;
    virtual int GetState() const = 0;
    virtual const Jid& jid() const = 0;
    virtual std::string NextId() = 0;
    virtual int SendStanza(const XmlElement* stanza) = 0;
    virtual int SendStanzaError(const XmlElement* original, int condition, const std::string& text) = 0;
    virtual void AddXmppTask(XmppStanzaHandler* handler, int level) = 0;
    virtual void RemoveXmppTask(XmppStanzaHandler* handler) = 0;
    // Says that a registered task takes only stanzas whose id is `id`, so that it is offered only
    // those (the offer's order stays the registration order).
    virtual void KeyXmppTask(XmppStanzaHandler* handler, const std::string& id)
    {
        (void)handler;
        (void)id;
    }
    // The address the server knows this session by: the bound JID, or the login's own JID while
    // the stream has bound none (the simplified login never binds one). Tasks compare senders
    // with it, so that an answer from the own domain counts as the server's.
    virtual Jid OwnJid() const { return jid(); }
};

class XmppTaskParentInterface : public talk_base::Task
{
public:
    explicit XmppTaskParentInterface(talk_base::TaskParent* parent) : talk_base::Task(parent) {}
    ~XmppTaskParentInterface() override = default;
    virtual XmppClientInterface* GetClient() = 0;
};

class XmppTaskBase : public XmppTaskParentInterface
{
public:
    explicit XmppTaskBase(XmppTaskParentInterface* parent) : XmppTaskParentInterface(parent), m_parent(parent)
    {
    }
    XmppClientInterface* GetClient() override { return m_parent->GetClient(); }

protected:
    XmppTaskParentInterface* m_parent;
};

}  // namespace buzz
