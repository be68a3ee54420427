// The sending tasks of the presence service: a presence sent once (201, 202), and a friend
// operation (203 to 205) that waits for the addressee's answer with its id and reports it, its
// time-out or a failed send through SignalResult.
#pragma once

#include "components/chatlink/engine/PresenceTask.h"
#include "components/chatlink/engine/XmppTask.h"

#include <memory>

namespace PRESENCE {

class CPresenceFriendOperateParam;

class CPresenceOutTask : public buzz::XmppTask
{
public:
    // Takes over the stanza.
    CPresenceOutTask(buzz::XmppTaskParentInterface* parent, buzz::XmlElement* stanza);
    ~CPresenceOutTask() override;

protected:
    int ProcessStart() override;

private:
    std::unique_ptr<buzz::XmlElement> m_stanza;
};

class CPresenceFriendOperateTask : public buzz::PresenceTask
{
public:
    enum { kAnswered = 0, kTimedOut = 1003, kSendFailed = 1004 };

    // Takes over the record; in the mode "root" its presence element becomes the request.
    CPresenceFriendOperateTask(buzz::XmppTaskParentInterface* parent, const std::string& type,
                               CPresenceFriendOperateParam* param, const std::string& mode);
    ~CPresenceFriendOperateTask() override;

    const buzz::XmlElement* Request() const { return request(); }

    // (code, record, answer or null)
    sigslot::signal3<int, const CPresenceFriendOperateParam*, const buzz::XmlElement*> SignalResult;

protected:
    void HandleResult(const buzz::XmlElement* stanza) override;

private:
    int ProcessStart() override;
    int OnTimeout() override;

    std::unique_ptr<CPresenceFriendOperateParam> m_param;
};

}  // namespace PRESENCE
