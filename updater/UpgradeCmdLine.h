// The updater's command line: arguments of the form "-a:key:value" (any number of leading "-" or
// "/", the name "a" or "A", the key without regard to case). A later argument overrides an
// earlier one with the same key; anything else changes nothing.
#pragma once

#include "runtime/VelkKit/FCmdLine.h"

#include <string>

class VlkUpgradeCmdLine : public VelkKit::FCmdLine
{
public:
    int SplitArgs(const std::string& text) override;

    // Cuts one argument into name, key and value (see the class comment).
    static void ParseCmdLineArgv(const std::string& argument, std::string& name, std::string& key,
                                 std::string& value);
    // Applies one parsed argument to the settings.
    void SetParamByArgv(const std::string& name, std::string key, std::string value);

    int ServerType() const { return m_serverType; }
    int CheckStyle() const { return m_checkStyle; }
    bool OnlyCheck() const { return m_onlyCheck; }
    // Seconds; never 0 or negative.
    int CheckTime() const { return m_checkTime; }
    // 0 "auto" (no message when the version is the latest), 1 otherwise.
    int UpgradeStyle() const { return m_upgradeStyle; }
    std::string ServerUrl() const { return m_serverUrl; }
    std::string LocalVersion() const { return m_localVersion; }

private:
    int m_serverType = 0;
    int m_checkStyle = 0;
    bool m_onlyCheck = false;
    int m_checkTime = 30;
    int m_upgradeStyle = 0;
    std::string m_serverUrl;
    std::string m_localVersion;
};

// Byte-wise lower-casing through the C library's tolower.
void ToLowerInPlace(std::string& text);
// A copy of text with every occurrence of find replaced; the search goes on behind each
// replacement. An empty find changes nothing.
std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& replacement);
