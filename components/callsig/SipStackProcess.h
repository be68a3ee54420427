// The command object of callsig, the SIP stack component. There is no SIP stack behind it yet:
// it switches its component log (65540) and answers the stack start (1) and the stack
// configuration (2) with the failure they give when the stack cannot start or be configured.
#pragma once

#include "components/CXMLObj.h"
#include "components/CZVSObject.h"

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

class CSipStackProcess : public CZVSObject, public CXMLObj
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    enum { VELK_SIPSTACK_CMD_INIT = 1, VELK_SIPSTACK_CMD_CONFIG = 2, VELK_SIPSTACK_CMD_LOG_SWITCH = 65540 };
    enum { kLogRejected = 0x40000005 };

    int OnLogSwitch(CXML* input, CXML* output);
    int SipStackInit(CXML* input, CXML* output);
    int SipStackConfig(CXML* input, CXML* output);

    // Closes the component log (at unload).
    void CloseLog();

    // Where the SIP library's own log would go, as the last switch set it.
    bool LibraryLogOn() const { return m_libraryLogOn; }
    const std::string& LibraryLogDirectory() const { return m_libraryLogDirectory; }

private:
    void WriteResult(CXML* output, int code);

    LogOne* m_log = nullptr;
    bool m_libraryLogOn = false;
    std::string m_libraryLogDirectory;
};

}  // namespace CALLSIG
