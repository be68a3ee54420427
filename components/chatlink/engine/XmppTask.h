// The base of every XMPP exchange: a task that registers with the client for incoming stanzas at a
// handler level, queues copies of the stanzas it takes and is stepped by the runner to handle
// them. Also the stanza helpers shared by the request/response bases.
#pragma once

#include "components/chatlink/engine/XmppTaskParentInterface.h"

#include <deque>
#include <memory>
#include <string>

namespace buzz {

class XmppTask : public XmppTaskBase, public XmppStanzaHandler, public sigslot::has_slots
{
public:
    XmppTask(XmppTaskParentInterface* parent, int level = XmppEngine::HL_NONE);
    ~XmppTask() override;

    std::string task_id() const { return m_id; }
    void set_task_id(const std::string& id) { m_id = id; }

    bool HandleStanza(const XmlElement* stanza) override
    {
        (void)stanza;
        return false;
    }

    // The iq builders: attributes in this order, each only when present.
    static XmlElement* MakeIq(const std::string& type, const Jid& from, const Jid& to, const std::string& id);
    static XmlElement* MakeIq(const std::string& type, const Jid& to, const std::string& id);
    static XmlElement* MakeIqResult(const XmlElement* query);

protected:
    virtual void OnDisconnect();
    virtual void QueueStanza(const XmlElement* stanza);
    // 2 without sending when the task was stopped; otherwise the client's result.
    int SendStanza(const XmlElement* stanza);
    // The oldest queued stanza (owned by the task until the next call), or null.
    const XmlElement* NextStanza();
    void Stop() override;

    // The sender is the addressee; for the server as addressee also the own domain, the own bare
    // JID or no sender at all.
    bool MatchStanzaFrom(const XmlElement* stanza, const Jid& to);
    bool MatchResponseIq(const XmlElement* stanza, const Jid& to, const std::string& id);

private:
    void StopImpl();

    bool m_stopped = false;
    std::deque<std::unique_ptr<XmlElement>> m_queue;
    std::unique_ptr<XmlElement> m_current;
    std::string m_id;
};

}  // namespace buzz
