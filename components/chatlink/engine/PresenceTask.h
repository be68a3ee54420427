// Sends a presence and waits for a presence of type result or error with its id. Mode "sub" wraps
// the child in a new presence element; mode "root" sends the child itself as the presence.
#pragma once

#include "components/chatlink/engine/XmppTask.h"

#include <memory>

namespace buzz {

class PresenceTask : public XmppTask
{
public:
    static constexpr int kTimeoutSeconds = 15;

    PresenceTask(XmppTaskParentInterface* parent, const std::string& type, const Jid& to, XmlElement* child,
                 const std::string& mode);
    ~PresenceTask() override;

    bool HandleStanza(const XmlElement* stanza) override;

    // Always carries null: the time-out.
    sigslot::signal2<PresenceTask*, const XmlElement*> SignalError;

protected:
    virtual void HandleResult(const XmlElement* stanza) = 0;
    const XmlElement* request() const { return m_request.get(); }

private:
    int ProcessStart() override;
    int ProcessResponse() override;
    int OnTimeout() override;

    Jid m_to;
    std::unique_ptr<XmlElement> m_request;
};

}  // namespace buzz
