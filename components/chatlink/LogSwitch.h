// Parameters of chatlink's log switch command (65540) and their parser, and the parser factory of
// the main service.
#pragma once

#include "components/CXMLObj.h"

#include <string>

class CXML;

namespace CHATLINK {

class CLogSwitch
{
public:
    virtual ~CLogSwitch() = default;

    int m_switch = 0;
    std::string m_path;
    int m_maxSize = 5;  // MiB
    int m_fileCount = 2;
    int m_level = 0;
    int m_pause = 0;  // read, not used
    int m_result = 0;
};

class CXMLLogSwitch : public CLogSwitch, public ZVS_XMPP::CXMLObj
{
public:
    // Reads <log><log-switch path=".." max-size=".." file-count=".." level=".."
    // pause="..">1</log-switch></log>; the attributes only when the switch is on. -1 without input or without
    // "log", else 0.
    int Parse(CXML* input);
    // <log><ret>result</ret></log> into the output document.
    void Result(CXML* output);
};

class CParserFactory
{
public:
    virtual ~CParserFactory() = default;
    virtual CXMLLogSwitch* CreateCLogSwitch() = 0;
};

class CXmlFactory : public CParserFactory
{
public:
    CXMLLogSwitch* CreateCLogSwitch() override { return new CXMLLogSwitch; }
};

}  // namespace CHATLINK
