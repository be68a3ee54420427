// The host's own system component: the log switch (65540) sets how much the host reports and,
// with a "path" child, the file its lines go to (standard error without one); the
// system settings (65536) are checked and taken (the stand-in call components keep no media state
// that would use them). Both answer "<root><ret>code</ret></root>": 0 taken, 1001 no input
// document, 1002 the root element is missing.
#include "platform/compframe/XSFrame.h"
#include "platform/compframe/XSHostInternal.h"

#include "xml/CXML.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

namespace compframe {
namespace {

std::atomic<int> g_logLevel{0};
std::mutex g_logFileLock;
std::string g_logFile;  // under g_logFileLock

int Answer(CXML* output, const char* root, int code)
{
    if (output) {
        output->AddElem(root, nullptr, 0);
        output->AddChildElem("ret", code, 0);
    }
    return code;
}

// Positions `input` inside its root `name`; false when the document has no such root.
bool EnterRoot(CXML* input, const char* name)
{
    input->ResetPos();
    if (!input->FindElem(name))
        return false;
    input->IntoElem();
    return true;
}

std::string ChildText(CXML* input, const char* name)
{
    input->ResetMainPos();
    return input->FindElem(name) ? input->GetData() : std::string();
}

int LogSwitch(CXML* input, CXML* output)
{
    if (!input)
        return Answer(output, "log", 1001);
    if (!EnterRoot(input, "log"))
        return Answer(output, "log", 1002);
    input->ResetMainPos();
    if (!input->FindElem("log-switch"))
        return Answer(output, "log", 1002);
    const bool on = input->GetData() == "1";
    const std::string level = ChildText(input, "level");
    int value = level.empty() ? 2 : std::atoi(level.c_str());
    const std::string path = ChildText(input, "path");
    {
        std::lock_guard<std::mutex> guard(g_logFileLock);
        g_logFile = path;
    }
    g_logLevel = on ? (value < 0 ? 0 : value) : 0;
    return Answer(output, "log", 0);
}

int SystemInit(CXML* input, CXML* output)
{
    if (!input)
        return Answer(output, "system-settings", 1001);
    if (!EnterRoot(input, "system-settings"))
        return Answer(output, "system-settings", 1002);
    return Answer(output, "system-settings", 0);
}

}  // namespace

int SystemCommand(int commandId, CXML* input, CXML* output)
{
    switch (commandId) {
        case XS_SYSTEM_CMD_LOG_SWITCH:
            return LogSwitch(input, output);
        case XS_SYSTEM_CMD_INIT:
            return SystemInit(input, output);
        default:
            return -1;
    }
}

int SystemLogLevel()
{
    return g_logLevel;
}

std::string SystemLogFile()
{
    std::lock_guard<std::mutex> guard(g_logFileLock);
    return g_logFile;
}

void ResetSystemComponent()
{
    g_logLevel = 0;
    std::lock_guard<std::mutex> guard(g_logFileLock);
    g_logFile.clear();
}

}  // namespace compframe
