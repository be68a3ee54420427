// The command object of chatlink's main service: its commands only configure the component log.
//
//   1      LogConfig            <xmpp><log-path>..</log-path></xmpp>: reopen the log at that path
//   65546  ChatlinkLogInfo      default log at the information level
//   65547  ChatlinkLogWarnning  default log at the warning level
//   65548  ChatlinkLogError     default log at the error level
//   65549  ChatlinkLogOff       pause the log
//   65540  OnLogSwitch          <log><log-switch ...>0|1</log-switch></log>
#pragma once

#include "components/CXMLObj.h"
#include "components/CZVSObject.h"

#include <string>

class CXML;

namespace CHATLINK {

struct LogSettings
{
    bool on = false;
    int level = 0;
    std::string path;
    int outputFlags = 1;
    int maxSizeMiB = 5;
    int fileCount = 2;
};

// The file the component log goes to for a configured path: empty gives "Chatlink.log"; a path
// with an extension is taken as it stands; otherwise its last component is replaced by
// "Chatlink.log" (a folder with a trailing separator gets the file inside, one without gets it
// beside). "/" and "\" both separate.
std::string ResolveLogPath(const std::string& path);

// Sets the level of the open log (on) or pauses it (off); with no log open and on, opens the log
// of `path` with the module name, flags, count, size and level of `settings`.
void ApplyLogSettings(const LogSettings& settings);

class CChatlinkProcess : public CZVSObject, public ZVS_XMPP::CXMLObj
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    int LogConfig(CXML* input, CXML* output);
    int ChatlinkLogInfo(CXML* input, CXML* output);
    int ChatlinkLogWarnning(CXML* input, CXML* output);
    int ChatlinkLogError(CXML* input, CXML* output);
    int ChatlinkLogOff(CXML* input, CXML* output);
    int OnLogSwitch(CXML* input, CXML* output);

    int ChatlinkUnInitialize();
};

}  // namespace CHATLINK
