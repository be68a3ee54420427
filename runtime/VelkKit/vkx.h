// The plain function interface of VelkKit for callers that work with character buffers.
//
// Buffer convention of the functions that fill a caller's buffer: each returns the size the result
// needs, terminator included (bytes for narrow texts, wchar_t units for wide ones); when the buffer
// is null or smaller than that, nothing is written. A null source gives 0.
//
// Narrow texts are byte strings. Wide texts are wchar_t strings (one Unicode code point per unit on
// Linux). Case mapping changes only ASCII letters.
#pragma once

#include <cstddef>
#include <cstdint>

class LogOne;

extern "C" {

typedef void (*VKX_TRACE_OUT_CALLBACK)(int32_t, int32_t, int32_t, int32_t);

// 1 when the pointer is null or the text empty, else 0.
int vkxIsEmptyOrNullString(const char* text);
int vkxIsEmptyOrNullStringW(const wchar_t* text);
// Number of characters; 0 for null.
int vkxStrlen(const char* text);
int vkxStrlenW(const wchar_t* text);
// -1, 0 or 1 comparing unsigned bytes / units; null sorts first.
int vkxStrcmp(const char* a, const char* b);
int vkxStrcmpW(const wchar_t* a, const wchar_t* b);
// As vkxStrcmp with each character lower-cased first.
int vkxStricmp(const char* a, const char* b);
int vkxStricmpW(const wchar_t* a, const wchar_t* b);
int vkxStrcpy(char* dst, int size, const char* src);
int vkxStrcpyW(wchar_t* dst, int size, const wchar_t* src);
// The last occurrence of `ch` (the terminator for 0); null when absent or for a null text.
char* vkxStrrchr(const char* text, int ch);
int vkxToLower(int ch);
int vkxToUpper(int ch);
wchar_t vkxToLowerW(wchar_t ch);
wchar_t vkxToUpperW(wchar_t ch);
// Map the text in place; return the same pointer.
char* vkxToLowerStr(char* text);
char* vkxToUpperStr(char* text);
wchar_t* vkxToLowerStrW(wchar_t* text);
wchar_t* vkxToUpperStrW(wchar_t* text);
// The mapped copy (buffer convention).
int vkxGetLowerStr(char* dst, int size, const char* src);
int vkxGetUpperStr(char* dst, int size, const char* src);
int vkxGetLowerStrW(wchar_t* dst, int size, const wchar_t* src);
int vkxGetUpperStrW(wchar_t* dst, int size, const wchar_t* src);
// The first occurrence; null when absent, for a null text and for an empty pattern.
char* vkxStrstr(const char* text, const char* pattern);
wchar_t* vkxStrstrW(const wchar_t* text, const wchar_t* pattern);
// The wide form of a UTF-8 text (invalid sequences become U+FFFD).
int vkxUtf8ToUnicodeW(wchar_t* dst, int size, const char* utf8);
// Base64 (RFC 4648, padded, no line breaks): needs ceil(count / 3) * 4 + 1; 0 for null or count 0.
int vkxBase64Encode(char* dst, int size, const void* bytes, int count);
// Decodes skipping characters outside the alphabet, up to the first "="; writes the bytes and a
// zero byte. The size needed is computed from the text length (see the library documentation);
// 0 for a null or empty text. `dst` receives bytes (any character or byte buffer).
int vkxBase64Decode(void* dst, int size, const char* text);
// A new random GUID in upper-case hexadecimal: groups of 8, 4, 4, 4 and 12 digits joined by
// `separator` (none for null), in braces when `braces`.
int vkxCreateGuid(char* dst, int size, const char* separator, int braces);
// The current directory followed by "/".
int vkxGetCurrentDirectory(char* dst, int size);
// The current directory without a trailing separator; the size returned is its length + 2.
int vkxGetCurrentDirectoryW(wchar_t* dst, int size);
// Seconds since 1980-01-05 16:00 UTC ("%lld").
int vkxGetTimeStamp(char* dst, int size);
// Store the caller's trace callback and log handle (the library itself writes through neither);
// each returns what it stored.
VKX_TRACE_OUT_CALLBACK vkxSetTraceOutCallBack(VKX_TRACE_OUT_CALLBACK callback);
LogOne** vkxSetLogOneHandle(LogOne** handle);

}  // extern "C"

namespace VelkKit {
namespace detail {
// Decodes like vkxBase64Decode and returns the number of bytes written (terminator excluded), or
// -1 when the buffer is too small; `needed` receives the size the buffer needs.
int Base64Decode(unsigned char* dst, int size, const char* text, int& needed);
}  // namespace detail
}  // namespace VelkKit
