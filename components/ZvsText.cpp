/*
 * Turns numbers and times into text, and splits or cleans strings, without keeping state between
 * calls.
 */
#include "components/ZvsText.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

std::string IntToString(int32_t value)
{
    return std::to_string(value);
}

std::string UIntToString(uint32_t value)
{
    return std::to_string(value);
}

long StringToInt(const std::string& text, int base)
{
    // No end pointer is taken, so trailing text is ignored: "12ab" in base 10 gives 12.
    return std::strtol(text.c_str(), nullptr, base);
}

std::string FormatLocalTimeStamp(int64_t time)
{
    const time_t t = static_cast<time_t>(time);
    // localtime_r fills this local struct, so concurrent calls share no static buffer.
    struct tm local;
    if (!localtime_r(&t, &local))
        return std::string();
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%d-%d-%dT%d:%d:%dZ", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

bool SplitByAny(const std::string& text, const std::string& delimiters, std::list<std::string>& items)
{
    items.clear();
    if (text.empty())
        return false;
    std::string rest = text;
    size_t p = rest.find_first_of(delimiters);
    if (p == std::string::npos || p == 0) {
        items.push_back(rest);
        return true;
    }
    // For "a,b,,c" the loop stores a, then b, and is left with ",c"; the delimiter is now at
    // position 0, which ends the loop, and ",c" is added below.
    while (p != std::string::npos && p > 0) {
        items.push_back(rest.substr(0, p));
        // A delimiter at the very end adds no empty item: "a," gives just a.
        if (p + 1 >= rest.size()) {
            rest.clear();
            break;
        }
        rest = rest.substr(p + 1);
        p = rest.find_first_of(delimiters);
    }
    if (!rest.empty())
        items.push_back(rest);
    return true;
}

std::string RemoveSpaces(const std::string& text)
{
    std::string result;
    for (char ch : text) {
        if (ch != ' ')
            result.push_back(ch);
    }
    return result;
}

void ToSafeFileName(std::string& text)
{
    // One byte replaces one byte, so the length stays, and UTF-8 multi-byte characters are
    // untouched because their bytes are all 0x80 or above.
    for (char& ch : text) {
        switch (ch) {
            case '/':
            case '\\':
            case ':':
            case '*':
            case '"':
            case '?':
            case '<':
            case '>':
            case '|':
                ch = '_';
                break;
            default:
                break;
        }
    }
}
