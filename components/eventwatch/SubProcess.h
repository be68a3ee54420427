// The command object of eventwatch, the SIP subscription component: it re-reads the SIP message
// templates (1), subscribes (2), unsubscribes (3), answers a subscription's state (4), sets the
// templates' folder (65536) and switches the component log (65540). Commands run on the caller's
// thread. The thread that sends command 2 becomes the subscription's refresh thread and must pump
// the platform core's events (kdWaitEvent or kdPumpEvents) for refreshes to go out; a thread that
// does not (a Qt GUI thread) gets no refreshes.
#pragma once

#include "components/CXMLObj.h"
#include "components/CZVSObject.h"
#include "components/eventwatch/XMLParserImpl.h"

class CXML;

namespace EVENTWATCH {

class CSubSipProcess;
class CSubSipCfg;

class CSubProcess : public CZVSObject
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    enum {
        kCmdReloadConfig = 1,
        kCmdSubscribe = 2,
        kCmdDeSubscribe = 3,
        kCmdQuery = 4,
        kCmdSystemSettings = 0x10000,
        kCmdLogSwitch = 0x10004,
    };
    enum { kRejected = 0x40000005 };

    CSubProcess(CEventwatchParserFactory* factory, CSubSipProcess* sip);
    ~CSubProcess() override;
    void SetConfig(CSubSipCfg* cfg) { m_cfg = cfg; }

    int ReloadConfig(CXML* input, CXML* output);
    int OnSubcribe(CXML* input, CXML* output);
    int OnDeSubscribe(CXML* input, CXML* output);
    int OnQuerySubState(CXML* input, CXML* output);
    int SubSystemSettings(CXML* input, CXML* output);
    int OnLogSwitch(CXML* input, CXML* output);

private:
    CEventwatchParserFactory* m_factory;
    CSubSipProcess* m_sip;
    CSubSipCfg* m_cfg = nullptr;
};

}  // namespace EVENTWATCH
