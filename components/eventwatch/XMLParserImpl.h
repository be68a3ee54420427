// The documents of eventwatch: the command inputs and outputs (subscribe, unsubscribe, query,
// system settings, log switch) and the two notification documents (subscription result, NOTIFY
// content), each a plain parameter class with a binding class (CXMLC...) that reads or writes it,
// and the factory that makes them. Parse returns 0 or -1; Result writes at the output's current
// position and then resets it. Element lookups start again at the first child, so children may
// come in any order; integers read as atol does.
#pragma once

#include "components/CXMLObj.h"

#include <string>

class CXML;

namespace EVENTWATCH {

class CSubMsg
{
public:
    std::string from;
    std::string to;
    std::string event;
    int expires = -1;
    int id = -1;  // the new subscription's id, for the answer
    int ifrefresh = -1;
    std::string name;
    std::string reqUriParam;
    std::string userAgent;
    std::string supported;
    std::string accept;
    std::string module;
};

// <sub><from/><to/><event/><expires/>...</sub>; from, to and event are required. Without "sub"
// every field keeps its default. An empty or missing module becomes "OTHERS".
class CXMLCSubMsg : public CSubMsg, public CXMLObj
{
public:
    int Parse(CXML* input);
    // <sub><id>N</id></sub>
    void Result(CXML* output);
};

class CDeSubCribe
{
public:
    int id = -1;
    int ret = -1;
};

// <sub><id>N</id></sub>: without "sub" the id stays -1; with it the id must be above 0.
class CXMLCDeSubCribe : public CDeSubCribe, public CXMLObj
{
public:
    int Parse(CXML* input);
    // <sub><ret>R</ret></sub>
    void Result(CXML* output);
};

class CSubQuary
{
public:
    int id = -1;
    int state = -1;
};

class CXMLCSubQuary : public CSubQuary, public CXMLObj
{
public:
    int Parse(CXML* input);
    // <sub><state>S</state></sub>
    void Result(CXML* output);
};

class CSubSystemSetting
{
public:
    std::string workDir;
};

// <system-settings><work-dir>DIR</work-dir></system-settings>; "system-settings" is required.
class CXMLCSubSystemSetting : public CSubSystemSetting, public CXMLObj
{
public:
    int Parse(CXML* input);
};

class CEventwatchLogSwitch
{
public:
    int m_switch = 0;
    int pause = -1;
    int m_ulFileCount = 2;
    int maxSizeKB = 5120;
    int m_lLogLevel = -1;
    // Relative paths lie below the program folder: by default its Log folder.
    std::string logPath = "Log/Eventwatch.log";
};

// <log><log-switch path=".." max-size=".." file-count=".." level=".." pause="..">1</log-switch></log>
class CXMLCEventwatchLogSwitch : public CEventwatchLogSwitch, public CXMLObj
{
public:
    int Parse(CXML* input);
};

// The subscription result of a notification.
class CSubSuccessRsp
{
public:
    int id = -1;
    std::string state;
    int code = -1;
};

class CXMLCSubSuccessRsp : public CSubSuccessRsp, public CXMLObj
{
public:
    // <sub><id>N</id><state>STATE</state><code>C</code></sub>
    void Result(CXML* output);
};

// The content of a NOTIFY.
class CSubNotity
{
public:
    int id = -1;
    std::string event;
    std::string msgbody;
    std::string resource;
    std::string contentType;
    std::string subscriptionState;  // not written
};

class CXMLCSubNotity : public CSubNotity, public CXMLObj
{
public:
    // <sub><id/><event/><msgbody/><resource/><content-type/></sub>, msgbody as CDATA (a "]]>" in the
    // body is split across two sections, so the body reads back whole).
    void Result(CXML* output);
};

class CEventwatchParserFactory
{
public:
    virtual ~CEventwatchParserFactory() = default;
    virtual CXMLCSubSystemSetting* CreateSystemSetting() = 0;
    virtual CXMLCEventwatchLogSwitch* CreateLogSwitch() = 0;
    virtual CXMLCSubSuccessRsp* CreateSubSuccessRsp() = 0;
    virtual CXMLCSubQuary* CreateSubQuary() = 0;
    virtual CXMLCSubMsg* CreateSubMsg() = 0;
    virtual CXMLCSubNotity* CreateSubNotity() = 0;
    virtual CXMLCDeSubCribe* CreateDeSubCribe() = 0;
};

class CXmlCEventwatchFactory : public CEventwatchParserFactory
{
public:
    CXMLCSubSystemSetting* CreateSystemSetting() override;
    CXMLCEventwatchLogSwitch* CreateLogSwitch() override;
    CXMLCSubSuccessRsp* CreateSubSuccessRsp() override;
    CXMLCSubQuary* CreateSubQuary() override;
    CXMLCSubMsg* CreateSubMsg() override;
    CXMLCSubNotity* CreateSubNotity() override;
    CXMLCDeSubCribe* CreateDeSubCribe() override;
};

}  // namespace EVENTWATCH
