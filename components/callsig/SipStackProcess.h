// The command object of callsig, the SIP stack component: it switches its component log (65540),
// starts the SIP stack (1) and configures it from a system-settings document (2).
#pragma once

#include "components/CXMLObj.h"
#include "components/CZVSObject.h"
#include "components/callsig/ParserImpl.h"

#include <mutex>
#include <string>

class CXML;
class LogOne;

namespace CALLSIG {

class CSipStackProcess : public CZVSObject, public CXMLObj
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    enum { VELK_SIPSTACK_CMD_INIT = 1, VELK_SIPSTACK_CMD_CONFIG = 2, VELK_SIPSTACK_CMD_LOG_SWITCH = 65540 };
    enum { kLogRejected = 0x40000005 };

    int OnLogSwitch(CXML* input, CXML* output);
    int SipStackInit(CXML* input, CXML* output);
    int SipStackConfig(CXML* input, CXML* output);

    CSipStackProcess();
    // The manager outlives this object: it stops logging here.
    ~CSipStackProcess() override;

    // Closes the component log (at unload).
    void CloseLog();

    // Where the SIP library's own log would go, as the last switch set it.
    bool LibraryLogOn() const { return m_libraryLogOn; }
    const std::string& LibraryLogDirectory() const { return m_libraryLogDirectory; }

private:
    static CSipStackParserFactory* Factory();
    void WriteResult(CXML* output, int code);

    // The SIP thread logs through the manager while a command may close the log.
    std::mutex m_logMutex;
    LogOne* m_log = nullptr;
    bool m_libraryLogOn = false;
    std::string m_libraryLogDirectory;
};

}  // namespace CALLSIG
