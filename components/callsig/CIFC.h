// Initial filter criteria: the rules that send a new incoming INVITE to one handler component.
// Each rule is a SIP message pattern with the name of the component that takes what it matches;
// the table keeps the rules longest pattern first (equal lengths in reading order), and a message
// goes to the first rule whose pattern it matches. Rules come from "sip_ifc.conf": top-level
// <IFC service=".." component="..">SIP message text</IFC> elements, at most 4096 bytes of it.
#pragma once

#include "platform/sipwire/qsip.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CALLSIG {

class CIFC
{
public:
    CIFC(std::string service, std::string component, qsip_message* pattern, size_t length);
    ~CIFC();
    CIFC(const CIFC&) = delete;
    CIFC& operator=(const CIFC&) = delete;

    const std::string& Service() const { return m_service; }
    const std::string& Component() const { return m_component; }
    size_t PatternLength() const { return m_length; }
    // True when every part of the pattern matches message (parts the pattern lacks pass).
    bool Matches(const qsip_message* message) const;

private:
    std::string m_service;
    std::string m_component;
    qsip_message* m_pattern;
    size_t m_length;
};

class CIFCTable
{
public:
    using Logger = std::function<void(const char* line)>;

    // Adds the rules of the file at path. 0 when at least one rule was added; -1 for a null path,
    // a file that cannot be opened, or no rule added. A rule whose pattern does not parse is
    // dropped with a log line.
    int OpenIFCConfig(const char* path, const Logger& log = Logger());
    // The same for a text already read (cut at 4096 bytes).
    int LoadText(const std::string& text, const Logger& log = Logger());
    // The component of the first matching rule; nullopt when none matches; "" for a null message.
    std::optional<std::string> Route(const qsip_message* message) const;
    size_t Size() const { return m_rules.size(); }
    void Clear() { m_rules.clear(); }

    static constexpr size_t kMaxFileBytes = 4096;

private:
    std::vector<std::unique_ptr<CIFC>> m_rules;
};

}  // namespace CALLSIG
