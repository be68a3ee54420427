#include "components/chatlink/externalim/IMCAvatarProcess.h"

#include "components/chatlink/externalim/AvatarParam.h"
#include "components/chatlink/externalim/IMCAvatarEntry.h"

namespace IMCAVATAR {

namespace {

CXMLCAvatarGetFndAvatarParam* NewGetAvatarParam()
{
    return IMCAvatarParserFactory()->CreateCAvatarGetFndAvatarParam();
}

CXMLCAvatarPublishParam* NewPublishParam()
{
    return IMCAvatarParserFactory()->CreateCAvatarPublishParam();
}

template <typename Param>
void DeliverAvatarCommand(sigslot::signal1<Param*>& signal, ZVS_XMPP::CParserObj* parameters)
{
    Param* typed = dynamic_cast<Param*>(parameters);
    if (!typed || signal.is_empty()) {
        delete parameters;
        return;
    }
    signal(typed);
}

}  // namespace

const ZVSCommandEntry CIMCAvatarProcess::s_commands[] = {
    ZVS_COMMAND(CMD_GET_AVATAR, CIMCAvatarProcess::GetAvatar),
    ZVS_COMMAND(CMD_PUBLISH, CIMCAvatarProcess::Publish), ZVS_END_COMMANDS};
const ZVSNotifyEntry CIMCAvatarProcess::s_notifies[] = {ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(CIMCAvatarProcess, CZVSObject)

int CIMCAvatarProcess::GetAvatar(CXML* input, CXML* output)
{
    return RunCommand<CXMLCAvatarGetFndAvatarParam>(CMD_GET_AVATAR, &NewGetAvatarParam, input, output);
}

int CIMCAvatarProcess::Publish(CXML* input, CXML* output)
{
    return RunCommand<CXMLCAvatarPublishParam>(CMD_PUBLISH, &NewPublishParam, input, output);
}

void CIMCAvatarProcess::OnCommand(uint32_t commandId, ZVS_XMPP::CParserObj* parameters)
{
    switch (commandId) {
        case CMD_GET_AVATAR:
            return DeliverAvatarCommand(SignalGetAvatar, parameters);
        case CMD_PUBLISH:
            return DeliverAvatarCommand(SignalPublish, parameters);
        default:
            delete parameters;
            return;
    }
}

}  // namespace IMCAVATAR
