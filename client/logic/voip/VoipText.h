// Small text helpers of the VoIP code: blank trimming and reading a path of a component's document.
#pragma once

#include "xml/CXML.h"

#include <string>

namespace RcsVoIP {

// Spaces, tabs, line feeds, vertical tabs, form feeds and carriage returns.
constexpr char kVoipBlanks[] = " \t\n\v\f\r";

inline std::string TrimBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(kVoipBlanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(kVoipBlanks) - first + 1);
}

// The text at `path` of `doc`; false (and `out` empty) when the document or the path is missing.
inline bool VoipPathText(CXML* doc, const char* path, std::string* out)
{
    out->clear();
    return doc && doc->GetDataByPath(path, *out) != 0;
}

}  // namespace RcsVoIP
