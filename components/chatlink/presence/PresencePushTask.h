// The receiver of incoming presences while a session is open: plain presences, unavailable
// presences and the four subscription types, each to its own signal. Answers to the friend tasks
// and group presences are left to their own receivers.
#pragma once

#include "components/chatlink/engine/ReceiveTask.h"

#include <string>

namespace PRESENCE {

class CPresencePushTask : public buzz::ReceiveTask
{
public:
    explicit CPresencePushTask(buzz::XmppTaskParentInterface* parent);
    ~CPresencePushTask() override;

    sigslot::signal2<const std::string&, const buzz::XmlElement*> SignalPresence;
    sigslot::signal1<const std::string&> SignalPresenceUnavailable;
    sigslot::signal2<const std::string&, const buzz::XmlElement*> SignalSubscribe;
    sigslot::signal2<const std::string&, const buzz::XmlElement*> SignalSubscribed;
    sigslot::signal1<const std::string&> SignalUnsubscribed;
    sigslot::signal1<const std::string&> SignalUnsubscribe;

protected:
    bool WantsStanza(const buzz::XmlElement* stanza) override;
    void ReceiveStanza(const buzz::XmlElement* stanza) override;
};

}  // namespace PRESENCE
