// The command object of callsig, the SIP stack component: it switches its component log (65540),
// starts the SIP stack (1) and configures it from a system-settings document (2).
#pragma once

#include "components/CXMLObj.h"
#include "components/CZVSObject.h"
#include "components/callsig/SipStackMgr.h"

#include <mutex>
#include <string>

class CXML;
class LogOne;

namespace CALLSIG {

// The log switch document: <log><log-switch path=".." max-size=".." file-count=".." level=".."
// pause="..">true|false</log-switch></log>.
class CSipStackLogSwitch
{
public:
    bool m_switch = false;
    int m_level = -1;  // not given
    // Relative to the program folder (the stack's own default is the drive's /log/ folder).
    std::string m_directory = "log/";
    std::string m_path = "log/callsig.log";
    int m_pause = -1;  // not given
    int m_maxSizeMiB = 5;
    int m_fileCount = 2;
};

class CXMLCSipStackLogSwitch : public CSipStackLogSwitch, public CXMLObj
{
public:
    // False when the document is rejected (no document, no "log").
    bool Parse(CXML* input);
};

// The system-settings document of command 2; a missing or empty element reads as empty text or 0
// (the record's defaults survive only when system-settings itself is missing).
class CXMLCSipStackConfig : public CSipStackConfig, public CXMLObj
{
public:
    int m_qos = 46;  // kept only; above 63 it becomes 46
    // False when there is no document to read (the defaults stay).
    bool Parse(CXML* input);
};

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
    void WriteResult(CXML* output, int code);

    // The SIP thread logs through the manager while a command may close the log.
    std::mutex m_logMutex;
    LogOne* m_log = nullptr;
    bool m_libraryLogOn = false;
    std::string m_libraryLogDirectory;
};

}  // namespace CALLSIG
