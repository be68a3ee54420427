#include "components/chatlink/externalim/IMCServiceProcess.h"

#include "components/chatlink/externalim/IMCServiceEntry.h"
#include "components/chatlink/externalim/ServiceParam.h"

namespace IMCSERVICE {

namespace {

CXMLCIMCQueryAbilityParam* NewAbilityParam()
{
    return IMCServiceParserFactory()->CreateCIMCQueryAbilityParam();
}

CXMLCIMCOperateParam* NewOperateParam()
{
    return IMCServiceParserFactory()->CreateCIMCOperateParam(false);
}

CXMLCIMCOperateParam* NewOperateParamWithQuery()
{
    return IMCServiceParserFactory()->CreateCIMCOperateParam(true);
}

// Emits the signal with the parameter object, or releases it when nobody takes it (the stream is
// not open).
template <typename Param>
void DeliverServiceCommand(sigslot::signal1<Param*>& signal, ZVS_XMPP::CParserObj* parameters)
{
    Param* typed = dynamic_cast<Param*>(parameters);
    if (!typed || signal.is_empty()) {
        delete parameters;
        return;
    }
    signal(typed);
}

}  // namespace

const ZVSCommandEntry CIMCServiceProcess::s_commands[] = {
    ZVS_COMMAND(CMD_QUERY_ABILITY, CIMCServiceProcess::QueryAbility),
    ZVS_COMMAND(CMD_QUERY_LOGIN_INFO, CIMCServiceProcess::QueryLoginInfo),
    ZVS_COMMAND(CMD_QUERY_MULTI_LOGIN_INFO, CIMCServiceProcess::QueryMultiLoginInfo),
    ZVS_COMMAND(CMD_QUERY_IM_ABILITY, CIMCServiceProcess::QueryIMAbility),
    ZVS_COMMAND(CMD_QUERY_SECURITY_ABILITY, CIMCServiceProcess::QuerySecurityAbility),
    ZVS_COMMAND(CMD_LOGIN, CIMCServiceProcess::Login),
    ZVS_COMMAND(CMD_LOGOUT, CIMCServiceProcess::Logout),
    ZVS_COMMAND(CMD_DEL_BIND_INFO, CIMCServiceProcess::DelBindInfo),
    ZVS_COMMAND(CMD_SET_PREFERENCE, CIMCServiceProcess::SetPreference),
    ZVS_END_COMMANDS};
const ZVSNotifyEntry CIMCServiceProcess::s_notifies[] = {ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(CIMCServiceProcess, CZVSObject)

int CIMCServiceProcess::QueryAbility(CXML* input, CXML* output)
{
    return RunCommand<CXMLCIMCQueryAbilityParam>(CMD_QUERY_ABILITY, &NewAbilityParam, input, output);
}

int CIMCServiceProcess::QueryLoginInfo(CXML* input, CXML* output)
{
    return RunCommand<CXMLCIMCOperateParam>(CMD_QUERY_LOGIN_INFO, &NewOperateParam, input, output);
}

int CIMCServiceProcess::QueryMultiLoginInfo(CXML* input, CXML* output)
{
    return RunCommand<CXMLCIMCOperateParam>(CMD_QUERY_MULTI_LOGIN_INFO, &NewOperateParamWithQuery, input,
                                            output);
}

int CIMCServiceProcess::QueryIMAbility(CXML* input, CXML* output)
{
    return RunCommand<CXMLCIMCOperateParam>(CMD_QUERY_IM_ABILITY, &NewOperateParamWithQuery, input, output);
}

int CIMCServiceProcess::QuerySecurityAbility(CXML* input, CXML* output)
{
    return RunCommand<CXMLCIMCOperateParam>(CMD_QUERY_SECURITY_ABILITY, &NewOperateParam, input, output);
}

int CIMCServiceProcess::Login(CXML* input, CXML* output)
{
    return RunCommand<CXMLCIMCOperateParam>(CMD_LOGIN, &NewOperateParamWithQuery, input, output);
}

int CIMCServiceProcess::Logout(CXML* input, CXML* output)
{
    return RunCommand<CXMLCIMCOperateParam>(CMD_LOGOUT, &NewOperateParam, input, output);
}

int CIMCServiceProcess::DelBindInfo(CXML* input, CXML* output)
{
    return RunCommand<CXMLCIMCOperateParam>(CMD_DEL_BIND_INFO, &NewOperateParamWithQuery, input, output);
}

int CIMCServiceProcess::SetPreference(CXML* input, CXML* output)
{
    return RunCommand<CXMLCIMCOperateParam>(CMD_SET_PREFERENCE, &NewOperateParamWithQuery, input, output);
}

void CIMCServiceProcess::OnCommand(uint32_t commandId, ZVS_XMPP::CParserObj* parameters)
{
    switch (commandId) {
        case CMD_QUERY_ABILITY:
            return DeliverServiceCommand(SignalQueryAbility, parameters);
        case CMD_QUERY_LOGIN_INFO:
            return DeliverServiceCommand(SignalQueryLoginInfo, parameters);
        case CMD_QUERY_MULTI_LOGIN_INFO:
            return DeliverServiceCommand(SignalQueryMultiLoginInfo, parameters);
        case CMD_QUERY_IM_ABILITY:
            return DeliverServiceCommand(SignalQueryIMAbility, parameters);
        case CMD_LOGIN:
            return DeliverServiceCommand(SignalLogin, parameters);
        case CMD_LOGOUT:
            return DeliverServiceCommand(SignalLogout, parameters);
        case CMD_DEL_BIND_INFO:
            return DeliverServiceCommand(SignalDelBindInfo, parameters);
        case CMD_SET_PREFERENCE:
            return DeliverServiceCommand(SignalSetPreference, parameters);
        case CMD_QUERY_SECURITY_ABILITY:
            return DeliverServiceCommand(SignalQuerySecurityAbility, parameters);
        default:
            delete parameters;
            return;
    }
}

}  // namespace IMCSERVICE
