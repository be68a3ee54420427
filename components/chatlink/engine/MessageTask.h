// Sends a message (built by the derived task) and waits for its acknowledgement ("a" in the
// stanza acknowledgement namespace with the message's id) or an error message with that id:
// HandleResult gets 1 acknowledged, 2 error, 3 time-out. An acknowledged task stays to take a
// later error for the same id and ends silently at its deadline.
#pragma once

#include "components/chatlink/engine/XmppTask.h"

namespace buzz {

class XmppClient;

class MessageTask : public XmppTask
{
public:
    enum ResultKind { NONE = 0, ACKNOWLEDGED = 1, ERROR_ANSWER = 2, TIMEOUT = 3 };
    static constexpr int kDefaultTimeoutSeconds = 15;

    // parent must be the client itself (the time-out comes from its settings); id: the message's.
    MessageTask(XmppClient* parent, const std::string& id);
    ~MessageTask() override;

    bool HandleStanza(const XmlElement* stanza) override;
    // The local name of the first child of the error element other than "text".
    static std::string GetErrorReason(const XmlElement* error);

protected:
    virtual void HandleResult(int kind, const XmlElement* stanza) = 0;
    int ProcessStart() override;
    int timeout() const { return m_timeout; }

private:
    int ProcessResponse() override;
    int OnTimeout() override;

    int m_kind = NONE;
    int m_timeout;
};

}  // namespace buzz
