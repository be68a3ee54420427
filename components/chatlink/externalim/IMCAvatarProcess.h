// The command object of the avatar service: 701 (friends' pictures) and 702 (publish the own
// picture) are parsed and answered on the host's calling thread and handed to the XMPP thread,
// where the two signals pass them to the service while the stream is open.
#pragma once

#include "components/chatlink/core/ServiceProcess.h"

class CXML;

namespace IMCAVATAR {

class CAvatarGetFndAvatarParam;
class CAvatarPublishParam;

class CIMCAvatarProcess : public CHATLINK::CServiceProcess
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    enum { CMD_GET_AVATAR = 701, CMD_PUBLISH = 702 };

    CIMCAvatarProcess() : CHATLINK::CServiceProcess("imcavatar") {}

    int GetAvatar(CXML* input, CXML* output);
    int Publish(CXML* input, CXML* output);

    sigslot::signal1<CAvatarGetFndAvatarParam*> SignalGetAvatar;
    sigslot::signal1<CAvatarPublishParam*> SignalPublish;

protected:
    void OnCommand(uint32_t commandId, ZVS_XMPP::CParserObj* parameters) override;
};

}  // namespace IMCAVATAR
