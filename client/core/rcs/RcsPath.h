// Path and file queries of the RCS layer, narrow and wide alike. Paths use "/"; the splitting
// helpers also accept "\" as a separator, and a leading "X:" as a drive, so that paths written for
// the other platform split the same way.
#pragma once

#include <cstdint>
#include <string>

namespace Rcs {

// True when the path exists (file or folder).
bool FileExists(const std::string& path);
bool FileExists(const std::wstring& path);

// Size of the first entry that a search for `path` finds ("*" and "?" may stand in its last part;
// entries are taken in name order); folders count 0; 0 when nothing is found.
int64_t GetFileSizeByPath(const std::string& path);
int64_t GetFileSizeByPath(const std::wstring& path);

// The product version of the file's version record as "%d.%d.%d" (major, minor, build); empty when
// the file has none. See platform/win/VersionRecord.h for how a program carries one.
std::string GetFileVersion(const std::string& path);
std::wstring GetFileVersion(const std::wstring& path);

// printf-style formatting into `buffer` of kMaxPath characters (terminator included); returns the
// length of the text in the buffer.
constexpr size_t kMaxPath = 260;
int FormatPath(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
int FormatPath(wchar_t* buffer, const wchar_t* format, ...);

// A copy of `text` with every occurrence of `search` replaced (the rule of ReplaceAll).
std::string ReplaceAllCopy(const std::string& text, const std::string& search,
                           const std::string& replacement);
std::wstring ReplaceAllCopy(const std::wstring& text, const std::wstring& search,
                            const std::wstring& replacement);

// Full path of the running program's file.
std::string GetModulePath();
std::wstring GetModulePathW();

// The user's documents folder ending in "/"; empty when the system does not give it.
std::string GetMyDocumentsPath();
std::wstring GetMyDocumentsPathW();

// Splits a path into drive ("X:" or empty), directory (with its trailing separator), name and
// extension (with its dot), cut to 2, 255, 255 and 255 characters.
void SplitPath(const std::string& path, std::string& drive, std::string& directory, std::string& name,
               std::string& extension);
void SplitPath(const std::wstring& path, std::wstring& drive, std::wstring& directory, std::wstring& name,
               std::wstring& extension);

// Name and extension ("a.txt" of "/x/a.txt"); empty for an empty path.
std::string GetFileName(const std::string& path);
std::wstring GetFileName(const std::wstring& path);
// Extension without its dot ("gz" of "archive.tar.gz"); empty when there is none.
std::string GetFileExt(const std::string& path);
std::wstring GetFileExt(const std::wstring& path);
// Drive and directory with the trailing separator ("/x/" of "/x/a.txt").
std::string GetFileDir(const std::string& path);
std::wstring GetFileDir(const std::wstring& path);

}  // namespace Rcs
