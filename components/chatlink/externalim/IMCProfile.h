// The profile service, on the XMPP thread: while the stream is open it takes the posted commands
// 601 to 603, sends each caller's query in its rcs:vcard: namespace and reports the answers as
// 4096 to 4098.
#pragma once

#include "components/chatlink/externalim/ExternalImCommon.h"
#include "platform/talkbase/Sigslot.h"

class CXML;

namespace buzz {
class XmlElement;
class XmppClient;
}  // namespace buzz

namespace IMCPROFILE {

class CIMCProfileProcess;
class CProfileOperateParam;

class CIMCProfileOutTask : public EXTERNALIM::COutTask<CProfileOperateParam>
{
public:
    using EXTERNALIM::COutTask<CProfileOperateParam>::COutTask;
};

class CIMCProfile : public sigslot::has_slots
{
public:
    enum { NOTIFY_GET_PARAM_NAME = 4096, NOTIFY_GET_FRIEND_PROFILE = 4097, NOTIFY_UPDATE = 4098 };

    explicit CIMCProfile(CIMCProfileProcess* process) : m_process(process) {}

    void Reset();
    void OnRegStateChange(int state, buzz::XmppClient* client);

    void GetParamName(CProfileOperateParam* parameters);
    void GetFriendProfile(CProfileOperateParam* parameters);
    void Update(CProfileOperateParam* parameters);

    void OnGetParamName(int kind, CProfileOperateParam* parameters, const buzz::XmlElement* stanza);
    void OnGetFriendProfile(int kind, CProfileOperateParam* parameters, const buzz::XmlElement* stanza);
    void OnUpdate(int kind, CProfileOperateParam* parameters, const buzz::XmlElement* stanza);

    static void NotifyPreProcess(int kind, const buzz::XmlElement* stanza,
                                 const CProfileOperateParam* parameters, CXML* document);

private:
    using Outcome = void (CIMCProfile::*)(int, CProfileOperateParam*, const buzz::XmlElement*);
    void Send(CProfileOperateParam* parameters, const char* verb, const char* ns, Outcome outcome);
    void ConnectCommands(bool connect);

    CIMCProfileProcess* m_process;
    buzz::XmppClient* m_client = nullptr;
    int m_lastState = 0;
};

}  // namespace IMCPROFILE
