// The command object of the friend service: 801 (add), 802 (remove) and 803 (confirm a request)
// are parsed and answered on the host's calling thread and handed to the XMPP thread, where the
// three signals pass them to the stanza object while the stream is open.
#pragma once

#include "components/chatlink/core/ServiceProcess.h"

class CXML;

namespace IMCFRIEND {

class CFriendOperateParam;

class CIMCFriendProcess : public CHATLINK::CServiceProcess
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    enum { CMD_FRIEND_ADD = 801, CMD_FRIEND_REMOVE = 802, CMD_FRIEND_ADD_CONFIRM = 803 };

    CIMCFriendProcess() : CHATLINK::CServiceProcess("imcfriend") {}

    int FriendAdd(CXML* input, CXML* output);
    int FriendRemove(CXML* input, CXML* output);
    int FriendAddConfirm(CXML* input, CXML* output);

    sigslot::signal1<CFriendOperateParam*> SignalFriendAdd;
    sigslot::signal1<CFriendOperateParam*> SignalFriendAddConfirm;
    sigslot::signal1<CFriendOperateParam*> SignalFriendRemove;

protected:
    void OnCommand(uint32_t commandId, ZVS_XMPP::CParserObj* parameters) override;
};

}  // namespace IMCFRIEND
