// Conversion between 8-bit text and wide text, in place of MultiByteToWideChar and
// WideCharToMultiByte. On this platform the system's 8-bit code page (the "ANSI" and "OEM" pages of
// the other platform alike) is UTF-8, and wide text is std::wstring holding one code point per unit;
// UTF-16 surrogate pairs met in wide text are joined. Invalid input becomes U+FFFD, as the system
// converter does.
#pragma once

#include <string>

namespace win {

// Decodes UTF-8 `text` (up to its first NUL) into wide text.
std::wstring MultiByteToWide(const std::string& text);

// Encodes wide `text` (up to its first NUL) as UTF-8.
std::string WideToMultiByte(const std::wstring& text);

// Cuts UTF-8 `text` to at most `maxBytes` bytes without splitting a character.
void CutUtf8(std::string& text, size_t maxBytes);

}  // namespace win
