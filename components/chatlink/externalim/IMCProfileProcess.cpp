#include "components/chatlink/externalim/IMCProfileProcess.h"

#include "components/chatlink/externalim/IMCProfileEntry.h"
#include "components/chatlink/externalim/ProfileParam.h"

namespace IMCPROFILE {

namespace {

CXMLCProfileOperateParam* NewProfileParam()
{
    return IMCProfileParserFactory()->CreateCProfileOperateParam();
}

}  // namespace

const ZVSCommandEntry CIMCProfileProcess::s_commands[] = {
    ZVS_COMMAND(CMD_GET_PARAM_NAME, CIMCProfileProcess::GetParamName),
    ZVS_COMMAND(CMD_GET_FRIEND_PROFILE, CIMCProfileProcess::GetFriendProfile),
    ZVS_COMMAND(CMD_UPDATE, CIMCProfileProcess::Update), ZVS_END_COMMANDS};
const ZVSNotifyEntry CIMCProfileProcess::s_notifies[] = {ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(CIMCProfileProcess, CZVSObject)

int CIMCProfileProcess::GetParamName(CXML* input, CXML* output)
{
    return RunCommand<CXMLCProfileOperateParam>(CMD_GET_PARAM_NAME, &NewProfileParam, input, output);
}

int CIMCProfileProcess::GetFriendProfile(CXML* input, CXML* output)
{
    return RunCommand<CXMLCProfileOperateParam>(CMD_GET_FRIEND_PROFILE, &NewProfileParam, input, output);
}

int CIMCProfileProcess::Update(CXML* input, CXML* output)
{
    return RunCommand<CXMLCProfileOperateParam>(CMD_UPDATE, &NewProfileParam, input, output);
}

void CIMCProfileProcess::OnCommand(uint32_t commandId, ZVS_XMPP::CParserObj* parameters)
{
    sigslot::signal1<CProfileOperateParam*>* signal = nullptr;
    switch (commandId) {
        case CMD_GET_PARAM_NAME:
            signal = &SignalGetParamName;
            break;
        case CMD_GET_FRIEND_PROFILE:
            signal = &SignalGetFriendProfile;
            break;
        case CMD_UPDATE:
            signal = &SignalUpdate;
            break;
        default:
            delete parameters;
            return;
    }
    CProfileOperateParam* typed = dynamic_cast<CProfileOperateParam*>(parameters);
    if (!typed || signal->is_empty()) {
        delete parameters;
        return;
    }
    (*signal)(typed);
}

}  // namespace IMCPROFILE
