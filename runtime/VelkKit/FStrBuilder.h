// FStrBuilder: string building and parsing, case mapping, text-encoding conversions, integer
// texts, random texts and time stamps (static helpers, no state).
//
// Narrow texts (std::string) are byte strings; wide texts (std::wstring) hold one Unicode code
// point per unit on Linux. "Locale" texts are in the program's 8-bit code page, GBK (converted as
// GB18030, its superset). The "...A" forms return UTF-16 little-endian bytes followed by a zero
// unit. A conversion that fails gives an empty text.
#pragma once

#include <string>
#include <vector>

namespace VelkKit {

class FStrBuilder
{
public:
    virtual ~FStrBuilder() = default;

    static std::string GetLowerString(const char* text);
    static std::string GetLowerString(const std::string& text);
    static std::wstring GetLowerString(const wchar_t* text);
    static std::wstring GetLowerString(const std::wstring& text);
    static std::string GetUpperString(const char* text);
    static std::string GetUpperString(const std::string& text);
    static std::wstring GetUpperString(const wchar_t* text);
    static std::wstring GetUpperString(const std::wstring& text);

    static std::wstring Utf8ToUnicodeW(const std::string& utf8);
    static std::string UnicodeToUtf8(const std::wstring& wide);
    // `utf16` is a zero-terminated UTF-16 little-endian byte string (the "...A" form).
    static std::string UnicodeToUtf8(const std::string& utf16);
    static std::wstring LocaleToUnicodeW(const std::string& locale);
    static std::string UnicodeToLocale(const std::wstring& wide);
    static std::string UnicodeToLocale(const std::string& utf16);
    static std::string LocaleToUtf8(const std::string& locale);
    static std::string Utf8ToLocale(const std::string& utf8);
    static std::string Utf8ToUnicodeA(const std::string& utf8);
    static std::string LocaleToUnicodeA(const std::string& locale);

    static std::string IntToStr(int value);
    // 0 for an empty text (value untouched), else sets the value (strtol, base 10) and returns 1.
    static int StrToInt(int& value, const std::string& text);
    static int StrToInt(const std::string& text);
    // 0 for null.
    static int StrToInt(const char* text);
    // `def` for null.
    static int StrToInt(const char* text, int def);

    // Splits at any of `delimiters` (null: " \t\r\n,;"), dropping `blanks` (null: " \t\r\n") around
    // tokens; a trailing delimiter gives one empty token. Returns the number of tokens.
    static int SplitStr(std::vector<std::string>& tokens, const std::string& text,
                        const char* delimiters = nullptr, const char* blanks = nullptr);
    static std::vector<std::string> SplitStr(const std::string& text, const char* delimiters = nullptr,
                                             const char* blanks = nullptr);
    // Cuts leading `left` and trailing zero and `right` characters (null sets: " \t\r\n").
    static std::string TrimStr(const std::string& text, const char* left = nullptr,
                               const char* right = nullptr);
    // The text without blanks, tabs, line breaks and zero characters.
    static std::string DeleteSpaces(const std::string& text);
    // Replaces every occurrence of `from`, left to right, without overlapping.
    static std::string StrReplace(const std::string& text, const std::string& from, const std::string& to);
    // Pieces of `width` characters, each followed by "\r\n"; for width <= 0 the whole text and "\r\n".
    static std::string WrapLine(const std::string& text, int width);
    // The text between the first "<" and the first ">" (or a ";" before it).
    static std::string TrimBracket(const std::string& text);
    // Position of `pattern` at or after `from`, or -1; with limit != -1 the occurrence must end at or
    // before position `limit`.
    static int FindStr(const std::string& text, const std::string& pattern, int from = 0, int limit = -1);
    static int FindStrNoCase(const std::string& text, const std::string& pattern, int from = 0,
                             int limit = -1);
    // The line before `separator`; returns the text behind it, or null when the separator is absent
    // (the line is then the whole text).
    static const char* StrGetLine(const char* text, std::string& line, const char* separator);
    // The line from `position` up to `separator`; returns the position behind it, or -1 at the end.
    static int StrGetLine(const std::string& text, int position, std::string& line,
                          const std::string& separator);
    // The part between the first `begin` and the last of the characters of `end`.
    static std::string GetSubStr(const std::string& text, const std::string& begin, const std::string& end);

    // rand() % n; 0 for n <= 0.
    static int GetRandom(int n);
    static std::string GetLtrRandomStr(int length);
    static std::string GetNumRandomStr(int length);
    static std::string GetMixRandomStr(int length);
    // Seconds since 1980-01-05 16:00 UTC, low 32 bits ("%u").
    static std::string GetTimeStamp();
};

}  // namespace VelkKit
