// The host's own system component: the log switch (65540) sets how much the host reports and,
// with a "path" child, the file its lines go to (standard error without one); the
// system settings (65536) keep the local address, the own SIP URI and the user number, which the
// call components read (XSGetSystemSetting) for the From and Contact of their requests. Both answer
// "<root><ret>code</ret></root>": 0 taken, 1001 no input document, 1002 the root element is missing.
#include "platform/compframe/XSFrame.h"
#include "platform/compframe/XSHostInternal.h"

#include "xml/CXML.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace compframe {
namespace {

std::atomic<int> g_logLevel{0};
std::mutex g_logFileLock;
std::string g_logFile;  // under g_logFileLock

// The settings of the last command 65536; a later command replaces all three (a missing child
// empties its value).
struct SystemSettings
{
    std::string localIp;
    std::string uri;
    std::string userNum;
};
std::mutex g_settingsLock;
SystemSettings g_settings;  // under g_settingsLock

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
    SystemSettings taken;
    taken.localIp = ChildText(input, "local-ip");
    taken.uri = ChildText(input, "uri");
    taken.userNum = ChildText(input, "user-num");
    {
        std::lock_guard<std::mutex> guard(g_settingsLock);
        g_settings = taken;
    }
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
    {
        std::lock_guard<std::mutex> guard(g_settingsLock);
        g_settings = SystemSettings();
    }
    g_logLevel = 0;
    std::lock_guard<std::mutex> guard(g_logFileLock);
    g_logFile.clear();
}

}  // namespace compframe

extern "C" int XSGetSystemSetting(const char* name, char* buffer, int size)
{
    if (!name || !buffer || size <= 0)
        return -1;
    std::string value;
    {
        std::lock_guard<std::mutex> guard(compframe::g_settingsLock);
        if (!std::strcmp(name, "local-ip"))
            value = compframe::g_settings.localIp;
        else if (!std::strcmp(name, "uri"))
            value = compframe::g_settings.uri;
        else if (!std::strcmp(name, "user-num"))
            value = compframe::g_settings.userNum;
        else
            return -1;
    }
    const size_t n = std::min(value.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = 0;
    return static_cast<int>(value.size());
}
