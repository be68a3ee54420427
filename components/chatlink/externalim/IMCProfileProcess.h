// The command object of the profile service: 601 to 603 are parsed and answered on the host's
// calling thread and handed to the XMPP thread, where the three signals pass them to the service
// while the stream is open.
#pragma once

#include "components/chatlink/core/ServiceProcess.h"

class CXML;

namespace IMCPROFILE {

class CProfileOperateParam;

class CIMCProfileProcess : public CHATLINK::CServiceProcess
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    enum { CMD_GET_PARAM_NAME = 601, CMD_GET_FRIEND_PROFILE = 602, CMD_UPDATE = 603 };

    CIMCProfileProcess() : CHATLINK::CServiceProcess("imcprofile") {}

    int GetParamName(CXML* input, CXML* output);
    int GetFriendProfile(CXML* input, CXML* output);
    int Update(CXML* input, CXML* output);

    sigslot::signal1<CProfileOperateParam*> SignalGetParamName;
    sigslot::signal1<CProfileOperateParam*> SignalGetFriendProfile;
    sigslot::signal1<CProfileOperateParam*> SignalUpdate;

protected:
    void OnCommand(uint32_t commandId, ZVS_XMPP::CParserObj* parameters) override;
};

}  // namespace IMCPROFILE
