// The local date and time record of the RCS layer with its pattern formatter.
#pragma once

#include <cstdint>
#include <string>

namespace Rcs {

class RDateTime
{
public:
    // A new record is all zero.
    RDateTime() = default;

    // Fills the record from the system's local time.
    void Now();

    // Replaces the tokens of `pattern` one after the other in this fixed order, each time every
    // occurrence in the text produced so far: "yyyy" year; "YY" year modulo 100 without a leading
    // zero; "MM"/"M" month; "dd"/"d" day; "hh"/"h" and "HH"/"H" hour of the 24-hour clock; "mm"/"m"
    // minute; "ss"/"s" second; "ZZ" millisecond in three digits, "Z" without leading zeros; "AP"
    // "AM"/"PM" and "ap" "am"/"pm" (PM from 12 o'clock). Doubled letters give two digits, single ones
    // no leading zero. Tokens are case-sensitive, and a letter meant as text is replaced too when it
    // forms a token ("MMM" in March gives "033").
    std::string Format(const std::string& pattern) const;
    std::wstring Format(const std::wstring& pattern) const;

    int16_t year = 0;
    int16_t month = 0;      // 1-12
    int16_t dayOfWeek = 0;  // 0 = Sunday
    int16_t day = 0;        // 1-31
    int16_t hour = 0;       // 0-23
    int16_t minute = 0;
    int16_t second = 0;
    int16_t millisecond = 0;
};

}  // namespace Rcs
