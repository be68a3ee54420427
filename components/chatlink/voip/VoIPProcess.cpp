#include "components/chatlink/voip/VoIPProcess.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/voip/VoIPEntry.h"
#include "components/chatlink/voip/VoIPParam.h"

namespace VOIP {

namespace {

CXMLCVoIPInitialParam* NewInitialParam()
{
    return VoIPParserFactory()->CreateCVoIPInitialParam();
}

CXMLCVoIPInitialReplyParam* NewInitialReplyParam()
{
    return VoIPParserFactory()->CreateCVoIPInitialReplyParam();
}

// Emits the signal with the parameter object, or releases it when nobody takes it (the stream is
// not open).
template <typename Param>
void Deliver(sigslot::signal1<Param*>& signal, ZVS_XMPP::CParserObj* parameters)
{
    Param* typed = dynamic_cast<Param*>(parameters);
    if (!typed || signal.is_empty()) {
        delete parameters;
        return;
    }
    signal(typed);
}

}  // namespace

const ZVSCommandEntry CVoIPProcess::s_commands[] = {
    ZVS_COMMAND(CMD_VOIP_INITIAL, CVoIPProcess::VoIPInitial),
    ZVS_COMMAND(CMD_VOIP_INITIAL_REPLY, CVoIPProcess::VoIPInitialReply), ZVS_END_COMMANDS};
const ZVSNotifyEntry CVoIPProcess::s_notifies[] = {ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(CVoIPProcess, CZVSObject)

int CVoIPProcess::VoIPInitial(CXML* input, CXML* output)
{
    const int rc = RunCommand<CXMLCVoIPInitialParam>(CMD_VOIP_INITIAL, &NewInitialParam, input, output);
    // The call request answers 0 whatever its code, once a thread is bound.
    return rc == ZVS_RET_UNHANDLED ? rc : 0;
}

int CVoIPProcess::VoIPInitialReply(CXML* input, CXML* output)
{
    return RunCommand<CXMLCVoIPInitialReplyParam>(CMD_VOIP_INITIAL_REPLY, &NewInitialReplyParam, input,
                                                  output);
}

void CVoIPProcess::OnCommand(uint32_t commandId, ZVS_XMPP::CParserObj* parameters)
{
    CHATLINK_LOG(CHATLINK::LOG_INFO, "CVoIPProcess::OnMessage [message_id = %d]",
                 static_cast<int>(commandId));
    switch (commandId) {
        case CMD_VOIP_INITIAL:
            Deliver(SignalInitial, parameters);
            return;
        case CMD_VOIP_INITIAL_REPLY:
            Deliver(SignalInitialReply, parameters);
            return;
        default:
            delete parameters;
            return;
    }
}

}  // namespace VOIP
