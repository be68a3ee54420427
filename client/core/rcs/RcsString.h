// String utilities of the RCS layer on narrow (8-bit) and wide texts: case mapping, comparison,
// trimming, splitting, replacing, number conversion, code-page conversion and a digit test. Every
// text operation exists for std::string and for std::wstring with one behaviour; a "character" is a
// byte of narrow text or a unit of wide text. Texts are taken by reference and not changed; a new
// text is returned, except by MakeUpper and MakeLower, which change their argument. No function
// reports an error: a failed conversion gives the empty text, an unreadable number 0.
//
// On this platform the system's 8-bit code page is UTF-8, so StrToWStr and Utf8ToWStr decode alike,
// and WStrToStr and WStrToUtf8 encode alike.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Rcs {

// Copies with the ASCII letters raised or lowered; every other character unchanged.
std::string ToUpper(const std::string& text);
std::wstring ToUpper(const std::wstring& text);
std::string ToLower(const std::string& text);
std::wstring ToLower(const std::wstring& text);
// The same in place; return the changed text.
std::string& MakeUpper(std::string& text);
std::wstring& MakeUpper(std::wstring& text);
std::string& MakeLower(std::string& text);
std::wstring& MakeLower(std::wstring& text);

// Exact comparison, or comparison of the ToUpper copies with `ignoreCase`.
bool IsEqual(const std::string& a, const std::string& b, bool ignoreCase = false);
bool IsEqual(const std::wstring& a, const std::wstring& b, bool ignoreCase = false);

// Remove leading (TrimLeft), trailing (TrimRight) or both (Trim) characters found in the set of
// `count` characters at `set`. A null set means the default set: tab, line feed, vertical tab, form
// feed, carriage return and space, and for wide text also U+FEFF (the byte order mark).
std::string TrimLeft(const std::string& text, const char* set = nullptr, size_t count = 0);
std::wstring TrimLeft(const std::wstring& text, const wchar_t* set = nullptr, size_t count = 0);
std::string TrimRight(const std::string& text, const char* set = nullptr, size_t count = 0);
std::wstring TrimRight(const std::wstring& text, const wchar_t* set = nullptr, size_t count = 0);
std::string Trim(const std::string& text, const char* set = nullptr, size_t count = 0);
std::wstring Trim(const std::wstring& text, const wchar_t* set = nullptr, size_t count = 0);
// The same three trims with the characters of `chars` as the set.
std::string TrimLeftOf(const std::string& text, const std::string& chars);
std::wstring TrimLeftOf(const std::wstring& text, const std::wstring& chars);
std::string TrimRightOf(const std::string& text, const std::string& chars);
std::wstring TrimRightOf(const std::wstring& text, const std::wstring& chars);
std::string TrimOf(const std::string& text, const std::string& chars);
std::wstring TrimOf(const std::wstring& text, const std::wstring& chars);

// A copy with every occurrence of `search` replaced, scanning once from the left: the search goes on
// after each inserted replacement, so a replacement is never searched again. An empty `search`
// leaves the text unchanged.
std::string ReplaceAll(const std::string& text, const std::string& search, const std::string& replacement);
std::wstring ReplaceAll(const std::wstring& text, const std::wstring& search,
                        const std::wstring& replacement);

// Splits `text` at every `separator` into `pieces` (cleared first) and returns their number. An
// empty text gives none; an empty separator gives the whole text; empty pieces between separators
// are kept, but a separator at the very end adds no empty last piece ("a,,b" -> a, "", b;
// ",a" -> "", a; "a,b," -> a, b).
int32_t Split(const std::string& text, const std::string& separator, std::vector<std::string>& pieces);
int32_t Split(const std::wstring& text, const std::wstring& separator, std::vector<std::wstring>& pieces);

// True when the text is not empty and every character is a decimal digit.
bool IsDigits(const std::string& text);
bool IsDigits(const std::wstring& text);

// Decimal parse: leading blanks and a sign accepted, reading stops at the first other character, 0
// when there are no digits; values beyond 32 bits saturate.
int32_t StrToInt(const std::string& text);
int32_t StrToInt(const std::wstring& text);
int32_t StrToLong(const std::string& text);
int32_t StrToLong(const std::wstring& text);
// Floating parse (with "." as the decimal point whatever the locale); 0.0 when nothing can be read.
double StrToDouble(const std::string& text);
double StrToDouble(const std::wstring& text);

// "%d" of the value.
std::string IntToStr(int32_t value);
std::string LongToStr(int32_t value);
// "%f" of the value with every trailing "0" removed: 1.5 gives "1.5", 2.0 gives "2.", 0.0 gives "0.".
std::string DoubleToStr(double value);

// Bounded formatted print into the caller's buffer of kSafeFormatSize characters (terminator
// included); returns the length of the text in the buffer.
constexpr size_t kSafeFormatSize = 80;
int32_t SafeFormat(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The bounded print behind SafeFormat and FormatPath: writes at most `size` characters with the
// terminator into `buffer`; a cut keeps what fitted, an encoding error leaves the empty text.
// Returns the length written. A null buffer or format gives 0.
int32_t FormatBoundedV(char* buffer, size_t size, const char* format, va_list args);
int32_t FormatBoundedV(wchar_t* buffer, size_t size, const wchar_t* format, va_list args);
int32_t SafeFormat(wchar_t* buffer, const wchar_t* format, ...);

// Code-page conversions; each input ends at its first NUL character.
std::wstring StrToWStr(const std::string& text);   // system 8-bit page (UTF-8) to wide
std::string WStrToStr(const std::wstring& text);   // wide to the system 8-bit page (UTF-8)
std::wstring Utf8ToWStr(const std::string& text);  // UTF-8 to wide
std::string WStrToUtf8(const std::wstring& text);  // wide to UTF-8
std::string StrToStr(const std::string& text);     // copies
std::wstring WStrToWStr(const std::wstring& text);

}  // namespace Rcs
