#include "client/core/rcs/RcsPath.h"

#include "client/core/rcs/RcsString.h"
#include "platform/win/CodePage.h"
#include "platform/win/CurrentProcess.h"
#include "platform/win/ShellFolders.h"
#include "platform/win/VersionRecord.h"

#include <glob.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace Rcs {

namespace {

std::string NarrowPath(const std::wstring& text)
{
    return win::WideToMultiByte(text);
}

std::wstring Wide(const std::string& text)
{
    return win::MultiByteToWide(text);
}

template <typename S>
void Cut(S& s, size_t max)
{
    if (s.size() > max)
        s.resize(max);
}

template <typename S>
void Split(const S& path, S& drive, S& directory, S& name, S& extension)
{
    drive.clear();
    directory.clear();
    name.clear();
    extension.clear();
    size_t start = 0;
    if (path.size() >= 2 && path[1] == ':') {
        drive = path.substr(0, 2);
        start = 2;
    }
    size_t lastSep = S::npos;
    for (size_t i = start; i < path.size(); ++i)
        if (path[i] == '/' || path[i] == '\\')
            lastSep = i;
    const size_t nameStart = lastSep == S::npos ? start : lastSep + 1;
    directory = path.substr(start, nameStart - start);
    const S rest = path.substr(nameStart);
    const size_t dot = rest.rfind('.');
    if (dot == S::npos) {
        name = rest;
    } else {
        name = rest.substr(0, dot);
        extension = rest.substr(dot);
    }
    Cut(drive, 2);
    Cut(directory, 255);
    Cut(name, 255);
    Cut(extension, 255);
}

// Escapes the glob characters that a search of the other platform takes literally.
std::string GlobPattern(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == '[' || c == ']' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

bool FileExists(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool FileExists(const std::wstring& path)
{
    return FileExists(NarrowPath(path));
}

int64_t GetFileSizeByPath(const std::string& path)
{
    if (path.empty())
        return 0;
    std::string first = path;
    if (path.find_first_of("*?") != std::string::npos) {
        glob_t found;
        std::memset(&found, 0, sizeof found);
        if (::glob(GlobPattern(path).c_str(), 0, nullptr, &found) != 0 || found.gl_pathc == 0) {
            ::globfree(&found);
            return 0;
        }
        first = found.gl_pathv[0];
        ::globfree(&found);
    }
    struct stat st;
    if (::stat(first.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return 0;
    return static_cast<int64_t>(st.st_size);
}

int64_t GetFileSizeByPath(const std::wstring& path)
{
    return GetFileSizeByPath(NarrowPath(path));
}

std::string GetFileVersion(const std::string& path)
{
    win::VersionNumbers v;
    if (!win::ReadVersionRecord(path, &v))
        return std::string();
    char text[64];
    std::snprintf(text, sizeof text, "%d.%d.%d", v.major, v.minor, v.build);
    return text;
}

std::wstring GetFileVersion(const std::wstring& path)
{
    return Wide(GetFileVersion(NarrowPath(path)));
}

int FormatPath(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = FormatBoundedV(buffer, kMaxPath, format, args);
    va_end(args);
    return n;
}

int FormatPath(wchar_t* buffer, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = FormatBoundedV(buffer, kMaxPath, format, args);
    va_end(args);
    return n;
}

std::string ReplaceAllCopy(const std::string& text, const std::string& search, const std::string& replacement)
{
    return ReplaceAll(text, search, replacement);
}

std::wstring ReplaceAllCopy(const std::wstring& text, const std::wstring& search,
                            const std::wstring& replacement)
{
    return ReplaceAll(text, search, replacement);
}

std::string GetModulePath()
{
    return ReplaceAll(win::ModuleFileName(), "\\", "/");
}

std::wstring GetModulePathW()
{
    return Wide(GetModulePath());
}

std::string GetMyDocumentsPath()
{
    std::string dir = win::GetShellFolderPath(win::ShellFolder::Personal);
    if (dir.empty())
        return dir;
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

std::wstring GetMyDocumentsPathW()
{
    return Wide(GetMyDocumentsPath());
}

void SplitPath(const std::string& path, std::string& drive, std::string& directory, std::string& name,
               std::string& extension)
{
    Split(path, drive, directory, name, extension);
}

void SplitPath(const std::wstring& path, std::wstring& drive, std::wstring& directory, std::wstring& name,
               std::wstring& extension)
{
    Split(path, drive, directory, name, extension);
}

std::string GetFileName(const std::string& path)
{
    std::string drive, dir, name, ext;
    Split(path, drive, dir, name, ext);
    return name + ext;
}

std::wstring GetFileName(const std::wstring& path)
{
    std::wstring drive, dir, name, ext;
    Split(path, drive, dir, name, ext);
    return name + ext;
}

std::string GetFileExt(const std::string& path)
{
    std::string drive, dir, name, ext;
    Split(path, drive, dir, name, ext);
    return ext.empty() ? ext : ext.substr(1);
}

std::wstring GetFileExt(const std::wstring& path)
{
    std::wstring drive, dir, name, ext;
    Split(path, drive, dir, name, ext);
    return ext.empty() ? ext : ext.substr(1);
}

std::string GetFileDir(const std::string& path)
{
    std::string drive, dir, name, ext;
    Split(path, drive, dir, name, ext);
    return drive + dir;
}

std::wstring GetFileDir(const std::wstring& path)
{
    std::wstring drive, dir, name, ext;
    Split(path, drive, dir, name, ext);
    return drive + dir;
}

}  // namespace Rcs
