// Sends an iq and waits for its result or error: the result goes to HandleResult, an error answer
// or the time-out (15 s after sending) to SignalError (with the error element, or null).
#pragma once

#include "components/chatlink/engine/XmppTask.h"

#include <memory>

namespace buzz {

class IqTask : public XmppTask
{
public:
    static constexpr int kTimeoutSeconds = 15;

    // child passes into the request's ownership.
    IqTask(XmppTaskParentInterface* parent, const std::string& verb, const Jid& to, XmlElement* child);
    ~IqTask() override;

    bool HandleStanza(const XmlElement* stanza) override;

    sigslot::signal2<IqTask*, const XmlElement*> SignalError;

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
