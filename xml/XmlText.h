// Text helpers of the XML document class: escaping, decoding of references, CDATA wrapping and
// the name matching rule shared by tags and attributes. Internal to the library.
#pragma once

#include <cstddef>
#include <string>

namespace mirelxml {

// Escapes "<", "&" and ">"; with 0x100 also both quotes; with 8 keeps references already there.
std::string EscapeText(const char* text, size_t len, int flags);
// Appends the escaped text to `out` (the same rules as EscapeText).
void AppendEscaped(std::string& out, const char* text, size_t len, int flags);
// Length of the leading bytes of `text` that escaping with `flags` leaves as they are; `len`
// when the whole text needs no escape.
size_t PlainLength(const char* text, size_t len, int flags);

// Decodes character references (to UTF-8) and the five predefined entities; copies the rest.
std::string UnescapeText(const char* text, size_t len);
// Appends the decoded text to `out` (the same rules as UnescapeText).
void AppendUnescaped(std::string& out, const char* text, size_t len);

// "<![CDATA[" + text with every "]]>" split + "]]>".
std::string WrapCData(const char* text, size_t len);
// Appends the CDATA form to `out` (the same rules as WrapCData).
void AppendCData(std::string& out, const char* text, size_t len);

// True when the caller's `given` name matches the document's name `doc` (of `docLen` bytes): it
// starts with exactly those bytes and ends there or goes on with ' ', '=', '/', '[' or ']'.
inline bool NameMatches(const char* doc, size_t docLen, const char* given)
{
    for (size_t i = 0; i < docLen; ++i) {
        if (given[i] == '\0' || given[i] != doc[i]) {
            return false;
        }
    }
    const char c = given[docLen];
    return c == '\0' || c == ' ' || c == '=' || c == '/' || c == '[' || c == ']';
}

inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace mirelxml
