// Sends an iq (optionally naming the sender) and reports every outcome to HandleResult with a
// result kind: 0 result, 1 error answer (both with the whole iq), 2 not sent, 3 time-out.
#pragma once

#include "components/chatlink/engine/XmppTask.h"

#include <memory>

namespace buzz {

class CommonIqTask : public XmppTask
{
public:
    enum ResultKind { RESULT = 0, ERROR_ANSWER = 1, NOT_SENT = 2, TIMEOUT = 3 };
    static constexpr int kTimeoutSeconds = 15;

    CommonIqTask(XmppTaskParentInterface* parent, const std::string& verb, const Jid& from, const Jid& to,
                 XmlElement* child);
    CommonIqTask(XmppTaskParentInterface* parent, const std::string& verb, const Jid& to, XmlElement* child);
    // The request carries the given id instead of a fresh one.
    CommonIqTask(XmppTaskParentInterface* parent, const std::string& verb, const std::string& id,
                 const Jid& to, XmlElement* child);
    ~CommonIqTask() override;

    bool HandleStanza(const XmlElement* stanza) override;

protected:
    virtual void HandleResult(int kind, const XmlElement* stanza) = 0;
    const XmlElement* request() const { return m_request.get(); }

private:
    void Build(const std::string& verb, XmlElement* child);
    int ProcessStart() override;
    int ProcessResponse() override;
    int OnTimeout() override;

    Jid m_from;
    Jid m_to;
    std::unique_ptr<XmlElement> m_request;
};

}  // namespace buzz
