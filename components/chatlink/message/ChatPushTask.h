// The two receivers of the message service while a session is open: the chat receiver takes the
// messages whose type the main program asked for (and "normal" messages, which carry receipts);
// the unknown-stanza receiver, at the last level, takes whatever no other receiver of chatlink
// took.
#pragma once

#include "components/chatlink/engine/ReceiveTask.h"

#include <mutex>
#include <string>
#include <vector>

namespace MESSAGE {

class CChatPushTask : public buzz::ReceiveTask
{
public:
    explicit CChatPushTask(buzz::XmppTaskParentInterface* parent);
    ~CChatPushTask() override;

    // The message core's type list and its lock (neither owned).
    void SetTypeList(std::mutex* lock, const std::vector<std::string>* list);

    sigslot::signal1<const buzz::XmlElement*> SignalMessage;
    sigslot::signal1<const buzz::XmlElement*> SignalReport;
    // Fired when the task is freed (by the runner or with its client).
    sigslot::signal0<> SignalGone;

protected:
    bool WantsStanza(const buzz::XmlElement* stanza) override;
    void ReceiveStanza(const buzz::XmlElement* stanza) override;

private:
    std::mutex* m_typeListLock = nullptr;
    const std::vector<std::string>* m_typeList = nullptr;
};

class CUnkonwMessagePushTask : public buzz::ReceiveTask
{
public:
    explicit CUnkonwMessagePushTask(buzz::XmppTaskParentInterface* parent);
    ~CUnkonwMessagePushTask() override;

    sigslot::signal1<const buzz::XmlElement*> SignalError;
    sigslot::signal1<const buzz::XmlElement*> SignalUnknown;
    sigslot::signal0<> SignalGone;

protected:
    bool WantsStanza(const buzz::XmlElement* stanza) override;
    void ReceiveStanza(const buzz::XmlElement* stanza) override;
};

}  // namespace MESSAGE
