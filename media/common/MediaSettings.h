// What the audio and the video library share of their set-up: the folder that holds a library
// file, the settings file "media.ini" in it, and the plain decimal conversion of its values.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace mediacommon {

// The folder of the shared object that holds `address` (any function of it), with a trailing
// slash; empty when it cannot be found.
std::string libraryFolder(const void* address);

// A settings file of sections "[NAME]" and lines "key=value"; ';' and '#' start comment lines.
// Section and key names compare without regard to case, as the Windows profile functions do.
class IniFile
{
public:
    // False when the file cannot be read; the file then answers every default.
    bool load(const std::string& path);
    // The value of the key cut to `maxChars` characters, or `fallback` when it is absent.
    std::string value(const std::string& section, const std::string& key, const std::string& fallback,
                      size_t maxChars) const;
    // value() through decimal().
    int32_t number(const std::string& section, const std::string& key, const std::string& fallback,
                   size_t maxChars) const;

private:
    std::map<std::string, std::string> m_values;  // "section\nkey" in lower case -> value
};

// Leading blanks, an optional sign and decimal digits; text that is no number gives 0, and a value
// past the 32-bit range is clamped to it.
int32_t decimal(const std::string& text);

}  // namespace mediacommon
