// The command object of the VoIP signalling service: 902 (call request) and 903 (answer to an
// incoming request) are parsed and answered on the host's calling thread and handed to the XMPP
// thread, where the two signals pass them to the stanza object while the stream is open.
#pragma once

#include "components/chatlink/core/ServiceProcess.h"

class CXML;

namespace VOIP {

class CVoIPInitialParam;
class CVoIPInitialReplyParam;

class CVoIPProcess : public CHATLINK::CServiceProcess
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    enum { CMD_VOIP_INITIAL = 902, CMD_VOIP_INITIAL_REPLY = 903 };

    CVoIPProcess() : CHATLINK::CServiceProcess("voip") {}

    int VoIPInitial(CXML* input, CXML* output);
    int VoIPInitialReply(CXML* input, CXML* output);

    sigslot::signal1<CVoIPInitialParam*> SignalInitial;
    sigslot::signal1<CVoIPInitialReplyParam*> SignalInitialReply;

protected:
    void OnCommand(uint32_t commandId, ZVS_XMPP::CParserObj* parameters) override;
};

}  // namespace VOIP
