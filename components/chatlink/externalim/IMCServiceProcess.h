// The command object of the connector service: 501 to 509 are parsed and answered on the host's
// calling thread and handed to the XMPP thread, where the nine signals pass them to the service
// while the stream is open.
#pragma once

#include "components/chatlink/core/ServiceProcess.h"

class CXML;

namespace IMCSERVICE {

class CIMCOperateParam;
class CIMCQueryAbilityParam;

class CIMCServiceProcess : public CHATLINK::CServiceProcess
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    enum {
        CMD_QUERY_ABILITY = 501,
        CMD_QUERY_LOGIN_INFO = 502,
        CMD_QUERY_MULTI_LOGIN_INFO = 503,
        CMD_QUERY_IM_ABILITY = 504,
        CMD_LOGIN = 505,
        CMD_LOGOUT = 506,
        CMD_DEL_BIND_INFO = 507,
        CMD_SET_PREFERENCE = 508,
        CMD_QUERY_SECURITY_ABILITY = 509,
    };

    CIMCServiceProcess() : CHATLINK::CServiceProcess("imcservice") {}

    int QueryAbility(CXML* input, CXML* output);
    int QueryLoginInfo(CXML* input, CXML* output);
    int QueryMultiLoginInfo(CXML* input, CXML* output);
    int QueryIMAbility(CXML* input, CXML* output);
    int QuerySecurityAbility(CXML* input, CXML* output);
    int Login(CXML* input, CXML* output);
    int Logout(CXML* input, CXML* output);
    int DelBindInfo(CXML* input, CXML* output);
    int SetPreference(CXML* input, CXML* output);

    sigslot::signal1<CIMCQueryAbilityParam*> SignalQueryAbility;
    sigslot::signal1<CIMCOperateParam*> SignalQueryLoginInfo;
    sigslot::signal1<CIMCOperateParam*> SignalQueryMultiLoginInfo;
    sigslot::signal1<CIMCOperateParam*> SignalQueryIMAbility;
    sigslot::signal1<CIMCOperateParam*> SignalQuerySecurityAbility;
    sigslot::signal1<CIMCOperateParam*> SignalLogin;
    sigslot::signal1<CIMCOperateParam*> SignalLogout;
    sigslot::signal1<CIMCOperateParam*> SignalDelBindInfo;
    sigslot::signal1<CIMCOperateParam*> SignalSetPreference;

protected:
    void OnCommand(uint32_t commandId, ZVS_XMPP::CParserObj* parameters) override;
};

}  // namespace IMCSERVICE
