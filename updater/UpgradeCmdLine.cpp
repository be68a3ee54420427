#include "updater/UpgradeCmdLine.h"

#include "updater/UpgradeLog.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

void ToLowerInPlace(std::string& text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& replacement)
{
    if (find.empty())
        return text;
    std::string result = text;
    size_t at = 0;
    while ((at = result.find(find, at)) != std::string::npos) {
        result.replace(at, find.size(), replacement);
        at += replacement.size();
    }
    return result;
}

int VlkUpgradeCmdLine::SplitArgs(const std::string& text)
{
    const int count = FCmdLine::SplitArgs(text);
    for (const std::string& argument : m_args) {
        std::string name, key, value;
        ParseCmdLineArgv(argument, name, key, value);
        SetParamByArgv(name, key, value);
    }
    return count;
}

void VlkUpgradeCmdLine::ParseCmdLineArgv(const std::string& argument, std::string& name, std::string& key,
                                         std::string& value)
{
    size_t start = argument.find_first_not_of("/-");
    if (start == std::string::npos)
        start = 0;
    key.clear();
    value.clear();
    const size_t c1 = argument.find(':', start);
    if (c1 == std::string::npos) {
        name = argument.substr(start);
    } else {
        name = argument.substr(start, c1 - start);
        const size_t c2 = argument.find(':', c1 + 1);
        if (c2 == std::string::npos) {
            key = argument.substr(c1 + 1);
        } else {
            key = argument.substr(c1 + 1, c2 - c1 - 1);
            value = argument.substr(c2 + 1);
        }
    }
    UPGRADE_LOG(2, "被解析的命令行参数为：\"%s\"，解析后：Name = \"%s\"；Key = \"%s\"；Value = \"%s\"",
                argument.c_str(), name.c_str(), key.c_str(), value.c_str());
}

namespace {

int CheckTimeOf(const std::string& value)
{
    errno = 0;
    const long seconds = std::strtol(value.c_str(), nullptr, 10);
    if (errno != 0 || seconds <= 0 || seconds > INT_MAX)
        return 30;
    return static_cast<int>(seconds);
}

}  // namespace

void VlkUpgradeCmdLine::SetParamByArgv(const std::string& name, std::string key, std::string value)
{
    UPGRADE_TRACE("VlkUpgradeCmdLine::SetParamByArgv");
    if (name.empty() || std::toupper(static_cast<unsigned char>(name[0])) != 'A' || key.empty())
        return;
    ToLowerInPlace(key);
    if (key == "server_type") {
        ToLowerInPlace(value);
        m_serverType = value == "tevlo_omni" ? 2 : 1;
    } else if (key == "local_version") {
        if (!value.empty())
            m_localVersion = value;
    } else if (key == "server_url") {
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (!value.empty())
            m_serverUrl = value;
    } else if (key == "check_style") {
        ToLowerInPlace(value);
        m_checkStyle = value == "auto" ? 1 : value == "no" ? 3 : 2;
    } else if (key == "only_check") {
        ToLowerInPlace(value);
        m_onlyCheck = value == "yes";
    } else if (key == "check_time") {
        m_checkTime = CheckTimeOf(value);
    } else if (key == "upgrade_style") {
        ToLowerInPlace(value);
        m_upgradeStyle = value == "auto" ? 0 : 1;
    }
}
