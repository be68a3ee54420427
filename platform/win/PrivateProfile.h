// Private-profile (ini) files, in place of GetPrivateProfileString, GetPrivateProfileInt and
// WritePrivateProfileString. Readers see the file as it stands at the call: a parsed copy is kept
// per file and used again only while the file's identity, size and time stamps are unchanged.
// Section and key names compare without regard to ASCII case; the first matching section and key
// win; names and values are trimmed of blanks and a value in matching single or double quotes
// loses the quotes. Lines may end in LF or CR LF; a leading UTF-8 byte order mark is skipped.
#pragma once

#include <string>

namespace win {

// Finds `key` in `section` of `file`. True with the value when found; false when the file, the
// section or the key is missing.
bool ProfileLookup(const std::string& file, const std::string& section, const std::string& key,
                   std::string* value);

// The value of `key`, or `defaultValue` when the file or the key is missing; either is cut to at
// most `maxBytes` bytes without splitting a UTF-8 character.
std::string ProfileGetString(const std::string& file, const std::string& section, const std::string& key,
                             const std::string& defaultValue, size_t maxBytes);

// The value of `key` as a decimal number (leading blanks and a sign accepted, reading stops at the
// first other character, 0 when there are no digits); `defaultValue` when the file or the key is
// missing or the value is empty.
int ProfileGetInt(const std::string& file, const std::string& section, const std::string& key,
                  int defaultValue);

// Sets `key` in `section` to `value`, creating the file and the section when needed; other lines
// stay as they were. The file is replaced in one step (written beside it, then renamed), so a reader
// never sees half a file. False when the file cannot be written, or when a name or the value holds
// a line break (or the key an "="), which would change other entries of the file.
bool ProfileWriteString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value);

// True when `file` has `section`.
bool ProfileHasSection(const std::string& file, const std::string& section);

// Adds an empty `section` when the file does not have it (creating the file); true when the section
// exists afterwards.
bool ProfileAddSection(const std::string& file, const std::string& section);

}  // namespace win
