// The stanza side of the VoIP signalling service, on the XMPP thread: while the stream is open it
// takes the posted commands (902 call request, 903 answer), runs the receivers of incoming call
// requests and call notices, and sends the notifications 4096 (outcome of a request), 4097 (an
// incoming request) and 4098 (a call notice).
#pragma once

#include "platform/talkbase/Sigslot.h"

#include <string>

class CXML;

namespace buzz {
class XmlElement;
class XmppClient;
}  // namespace buzz

namespace VOIP {

class CVoIPInitialParam;
class CVoIPInitialReplyParam;
class CVoIPProcess;
class CVoIPPushMessageTask;
class CVoIPPushTask;

class CVoIP : public sigslot::has_slots
{
public:
    enum { NOTIFY_INITIAL_RESULT = 4096, NOTIFY_INITIAL_INFORM = 4097, NOTIFY_OFFLINE_MSG = 4098 };

    explicit CVoIP(CVoIPProcess* process) : m_process(process) {}

    // Forgets the state of an earlier component life (called before the XMPP thread runs).
    void Reset();

    // The client's state changes: open (3) starts the receivers and takes the commands; closed (5)
    // after open or closing stops them.
    void OnStateChange(int state, buzz::XmppClient* client);

    // A fresh stanza id of the open client, or empty (XMPP thread only).
    std::string NextSessionId();

    void VoIPInitial(CVoIPInitialParam* parameters);
    void VoIPInitialReply(CVoIPInitialReplyParam* parameters);

    void OnVoIPInitialResult(int kind, CVoIPInitialParam* parameters, const buzz::XmlElement* stanza);
    void OnVoIpInitialInform(const std::string& from, const std::string& callType,
                             const std::string& sessionId, const std::string& addr);
    void OnVoIPOfflineMsg(const std::string& from, const std::string& id, const buzz::XmlElement* delay);

    // The 4096 document of one outcome.
    static void BuildNotifyParam(int kind, const CVoIPInitialParam* parameters,
                                 const buzz::XmlElement* stanza, CXML* document);

private:
    CVoIPProcess* m_process;
    int m_lastState = 0;
    buzz::XmppClient* m_client = nullptr;
    CVoIPPushTask* m_pushTask = nullptr;
    CVoIPPushMessageTask* m_pushMessageTask = nullptr;
};

}  // namespace VOIP
