// The tasks of the VoIP signalling service on the XMPP client: the call request with its outcome,
// the answer to an incoming request, and the two receivers of incoming call requests and of call
// notices.
#pragma once

#include "components/chatlink/engine/CommonIqTask.h"
#include "components/chatlink/engine/ReceiveTask.h"
#include "platform/talkbase/Sigslot.h"

#include <memory>
#include <string>

namespace VOIP {

class CVoIPInitialParam;

extern const char NS_VOIP[];                      // "rcs:imp:voip"
extern const char NS_DELAY[];                     // "urn:xmpp:delay"
extern const char STR_VOIP_NOTIFY[];              // the message type of a call notice
extern const buzz::StaticQName QN_VOIP_CALLTYPE;  // attributes of the voip element
extern const buzz::StaticQName QN_VOIP_ADDR;

// The call request: an iq set with the session id as its id; reports its outcome with the
// parameter object, which it owns.
class CVoIPInitialOutTask : public buzz::CommonIqTask
{
public:
    CVoIPInitialOutTask(buzz::XmppTaskParentInterface* parent, CVoIPInitialParam* parameters,
                        buzz::XmlElement* child);
    ~CVoIPInitialOutTask() override;

    // (outcome kind, parameters, answer stanza or null)
    sigslot::signal3<int, CVoIPInitialParam*, const buzz::XmlElement*> SignalResult;

protected:
    void HandleResult(int kind, const buzz::XmlElement* stanza) override;

private:
    std::unique_ptr<CVoIPInitialParam> m_parameters;
};

// The answer to an incoming request: sends one iq and ends.
class CVoIPInitialReplyOutTask : public buzz::XmppTask
{
public:
    CVoIPInitialReplyOutTask(buzz::XmppTaskParentInterface* parent, const std::string& type,
                             const std::string& id, const std::string& to, buzz::XmlElement* child);
    ~CVoIPInitialReplyOutTask() override;

private:
    int ProcessStart() override;

    std::unique_ptr<buzz::XmlElement> m_stanza;
};

// Incoming call requests: iq get or set with a voip child. Not answered here (command 903 does).
class CVoIPPushTask : public buzz::ReceiveTask
{
public:
    explicit CVoIPPushTask(buzz::XmppTaskParentInterface* parent);

    // (from, calltype, session id, addr)
    sigslot::signal4<const std::string&, const std::string&, const std::string&, const std::string&>
        SignalInform;

protected:
    bool WantsStanza(const buzz::XmlElement* stanza) override;
    void ReceiveStanza(const buzz::XmlElement* stanza) override;
};

// Call notices: messages of type im-voip-notify, optionally with a delay element.
class CVoIPPushMessageTask : public buzz::ReceiveTask
{
public:
    explicit CVoIPPushMessageTask(buzz::XmppTaskParentInterface* parent);

    // (from, id, delay element or null)
    sigslot::signal3<const std::string&, const std::string&, const buzz::XmlElement*> SignalNotice;

protected:
    bool WantsStanza(const buzz::XmlElement* stanza) override;
    void ReceiveStanza(const buzz::XmlElement* stanza) override;
};

}  // namespace VOIP
