// The parameter parsers of callsig's commands: system-settings (command 2), the stack start
// (command 1, which reads nothing) and the log switch (command 65540). A parser lives for one command.
#pragma once

#include "components/CXMLObj.h"
#include "components/callsig/SipStackMgr.h"

#include <cstdint>
#include <string>

class CXML;

namespace CALLSIG {

// The log switch document: <log><log-switch path=".." max-size=".." file-count=".." level=".."
// pause="..">true|false</log-switch></log>.
class CSipStackLogSwitch
{
public:
    bool m_switch = false;
    int m_level = -1;  // not given
    // Relative to the program folder: its Log folder by default, not a folder at the root.
    std::string m_directory = "Log/";
    std::string m_path = "Log/callsig.log";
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

// The system-settings document of command 2. Every element is looked up from the first child, so
// they may come in any order; a missing or empty element reads as empty text or 0, and the
// record's defaults survive only when system-settings itself is missing.
class CXMLCSipStackConfig : public CSipStackConfig, public CXMLObj
{
public:
    // Kept only: read and stored, used by nothing.
    int16_t m_ipv6ScopeId = 2;
    std::string m_destIp;
    uint16_t m_destPort = 5060;
    int16_t m_useAuth = 1;
    uint16_t m_qos = 46;  // above 63 it becomes 46

    // False when there is no document to read (the defaults stay).
    bool Parse(CXML* input);
};

// Command 1 reads no document; its parser only stands for the command.
class CXMLCSipStackInit : public CXMLObj
{
};

}  // namespace CALLSIG
