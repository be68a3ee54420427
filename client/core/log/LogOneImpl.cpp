#include "client/core/log/LogOneImpl.h"

#include "client/core/log/LogLock.h"
#include "platform/win/CodePage.h"
#include "platform/win/CurrentProcess.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <vector>

#ifdef MIREL_LOG_EARLIER_BUILD
static constexpr bool kEarlierBuild = true;
#else
static constexpr bool kEarlierBuild = false;
#endif

namespace {

constexpr size_t kPathMax = 259;        // longest folder or file name
constexpr size_t kHeaderSize = 260;     // header buffer: at most 259 characters
constexpr size_t kMessageSize = 51200;  // narrow message buffer: at most 51,199 characters
constexpr size_t kWideMessageUnits = 51200;
constexpr const char* kFallbackName = "MyLog.log";

// Message buffers shared by every log of the library; used only under the log lock.
char g_message[kMessageSize];
wchar_t g_wideMessage[kWideMessageUnits + 1];
std::string g_wideConverted;

const char* TagOf(int level)
{
    switch (level) {
        case 0:
            return "Err";
        case 1:
            return "War";
        case 2:
            return "Inf";
        case 3:
            return kEarlierBuild ? "" : "Dbg";
        default:
            return "";
    }
}

const char* BaseName(const char* file)
{
    const char* base = file;
    for (const char* p = file; *p; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    return base;
}

void CutTo(std::string& s, size_t max)
{
    win::CutUtf8(s, max);
}

bool CopyFile(const std::string& from, const std::string& to)
{
    FILE* in = std::fopen(from.c_str(), "rbe");
    if (!in)
        return false;
    FILE* out = std::fopen(to.c_str(), "wbe");
    if (!out) {
        std::fclose(in);
        return false;
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
        if (std::fwrite(buffer.data(), 1, n, out) != n) {
            ok = false;
            break;
        }
    if (std::ferror(in))
        ok = false;
    std::fclose(in);
    if (std::fclose(out) != 0)
        ok = false;
    return ok;
}

// Creates every missing level of `dir` (ending in "/"); false when a level cannot be made.
bool MakeFolders(const std::string& dir)
{
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    for (size_t pos = dir.find('/', 1); pos != std::string::npos; pos = dir.find('/', pos + 1)) {
        const std::string prefix = dir.substr(0, pos);
        if (::stat(prefix.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return false;
            continue;
        }
        if (errno != ENOENT)
            return false;
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

std::string ProgramFolder()
{
    std::string dir = win::ModuleDirectory();
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

}  // namespace

std::string LogOneImpl::TimeStamp()
{
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    ::localtime_r(&now.tv_sec, &local);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(now.tv_nsec / 1000000));
    return stamp;
}

void LogOneImpl::ResolvePath(const std::string& path, const std::string& programDir, std::string* directory,
                             std::string* fileName)
{
    std::string base = programDir;
    if (base.empty() || base.back() != '/')
        base += '/';
    std::string p = path;
    for (char& c : p)
        if (c == '\\')
            c = '/';
    const size_t last = p.rfind('/');
    if (last == std::string::npos) {
        *directory = base;
        *fileName = p;
        return;
    }
    *fileName = p.substr(last + 1);
    if (p[0] == '/') {
        *directory = p.substr(0, last + 1);
        return;
    }
    // A relative folder is resolved against the program folder part by part.
    std::vector<std::string> parts;
    auto split = [](const std::string& s, std::vector<std::string>* out) {
        size_t start = 0;
        while (start <= s.size()) {
            size_t end = s.find('/', start);
            if (end == std::string::npos)
                end = s.size();
            if (end > start)
                out->push_back(s.substr(start, end - start));
            start = end + 1;
        }
    };
    split(base, &parts);
    std::vector<std::string> relative;
    split(p.substr(0, last), &relative);
    for (const std::string& part : relative) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (parts.empty()) {
                // Above the root: the log goes to the folder Log of the program folder.
                *directory = base + "Log/";
                return;
            }
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string dir = "/";
    for (const std::string& part : parts)
        dir += part + "/";
    *directory = dir;
}

LogOneImpl::LogOneImpl(const char* path)
{
    m_locations[win::CurrentThreadId()];
    if (!path)
        return;
    const std::string programDir = ProgramFolder();
    ResolvePath(path, programDir, &m_directory, &m_fileName);
    CutTo(m_directory, kPathMax);
    CutTo(m_fileName, kPathMax);
    if (!MakeFolders(m_directory)) {
        m_directory = programDir + "Log/";
        m_fileName = kFallbackName;
        ::mkdir(m_directory.c_str(), 0777);
    }
    if (m_directory.empty() || m_directory.back() != '/')
        m_directory += '/';
}

LogOneImpl::~LogOneImpl()
{
    std::lock_guard<std::recursive_mutex> guard(LogLock());
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

LogOneImpl::Location& LogOneImpl::ThreadLocation()
{
    return m_locations[win::CurrentThreadId()];
}

void LogOneImpl::Open()
{
    m_file = std::fopen((m_directory + m_fileName).c_str(), "ab+e");
    if (!m_file) {
        m_fileName = kFallbackName;
        m_file = std::fopen((m_directory + m_fileName).c_str(), "ab+e");
    }
    if (!m_file)
        return;
    std::fprintf(m_file, "%s%s\r\n", "Begin Time:", TimeStamp().c_str());
    std::fflush(m_file);
}

void LogOneImpl::PrepareFile(bool writes)
{
    if (m_needsOpen) {
        m_needsOpen = false;
        Open();
        return;
    }
    // The size matters only before something is written: a line that the level filters out leaves
    // the file as it is, so rotating before it or before the next written line is the same.
    if (!m_file || !writes)
        return;
    // Every line is flushed at once, so the file's size is the end of the stream. It is taken from
    // the file, not counted, so that other writers of the same file are seen too.
    struct stat st;
    if (::fstat(::fileno(m_file), &st) != 0)
        return;
    if (static_cast<int64_t>(st.st_size) >= m_maxSize.load(std::memory_order_relaxed))
        Rotate();
}

void LogOneImpl::Rotate()
{
    if (std::fclose(m_file) != 0)
        std::printf("fclose failed code[%d] string[%s]\n", errno, std::strerror(errno));
    m_file = nullptr;
    if (++m_rotationIndex > m_fileCount.load(std::memory_order_relaxed))
        m_rotationIndex = 1;
    const std::string current = m_directory + m_fileName;
    const std::string copy = m_directory + std::to_string(m_rotationIndex) + "_" + m_fileName;
    if (!CopyFile(current, copy))
        std::printf("%s rename [%s] to [%s] failed code[%d]\n", TimeStamp().c_str(), current.c_str(),
                    copy.c_str(), errno);
    if (FILE* empty = std::fopen(current.c_str(), "wbe")) {
        if (std::fclose(empty) != 0)
            std::printf("fclose faild code[%d] string[%s]\n", errno, std::strerror(errno));
    }
    m_needsOpen = false;
    Open();
}

bool LogOneImpl::BuildHeader(const Location& at, char* header, size_t size) const
{
    if (at.function.empty() || at.file.empty())
        return false;
    const char* base = BaseName(at.file.c_str());
    if (!*base)
        return false;
    std::snprintf(header, size, "[%s][P:%llu/T:%llu][%s:%d %s()]", TimeStamp().c_str(),
                  static_cast<unsigned long long>(win::CurrentProcessId()),
                  static_cast<unsigned long long>(win::CurrentThreadId()), base, at.line,
                  at.function.c_str());
    return true;
}

void LogOneImpl::FormatNarrow(const char* format, va_list args)
{
    if (std::vsnprintf(g_message, kMessageSize, format, args) < 0)
        g_message[0] = '\0';
    g_message[kMessageSize - 1] = '\0';
}

void LogOneImpl::FormatWide(const wchar_t* format, va_list args)
{
    g_wideMessage[0] = L'\0';
    // The wide formatter reports a cut as failure but leaves what fitted, terminated.
    std::vswprintf(g_wideMessage, kWideMessageUnits + 1, format, args);
    g_wideMessage[kWideMessageUnits] = L'\0';
    g_wideConverted = win::WideToMultiByte(g_wideMessage);
    win::CutUtf8(g_wideConverted, kMessageSize);
}

void LogOneImpl::WriteEntry(int level, const Location& at, const char* message)
{
    char header[kHeaderSize];
    if (!BuildHeader(at, header, sizeof header))
        return;
    const bool output = kEarlierBuild || (m_outputFlags.load(std::memory_order_relaxed) & 1);
    if (!m_file || !output)
        return;
    std::fprintf(m_file, "%s[%s]\r\n%s\r\n%s%s", header, TagOf(level), "Content:", message, "\r\n");
    std::fflush(m_file);
}

bool LogOneImpl::TracesWritten() const
{
    return kEarlierBuild || Level() >= 3;
}

void LogOneImpl::WriteTrace(const Location& at, bool enter)
{
    if (!TracesWritten())
        return;
    char header[kHeaderSize];
    if (!BuildHeader(at, header, sizeof header))
        return;
    const bool output = kEarlierBuild || (m_outputFlags.load(std::memory_order_relaxed) & 1);
    if (!m_file || !output)
        return;
    std::fprintf(m_file, "%s[%s]%s", header, enter ? "Enter" : "Leave", "\r\n");
    std::fflush(m_file);
}

void LogOneImpl::LogWithLocationV(int level, const char* function, const char* file, int line,
                                  const wchar_t* format, va_list args)
{
    if (!format || !function || !file || IsPaused())
        return;
    std::lock_guard<std::recursive_mutex> guard(LogLock());
    SetLocation(function, file, line, level);
    PrepareFile(level <= Level());
    const Location& at = ThreadLocation();
    if (at.level > Level())
        return;
    FormatWide(format, args);
    WriteEntry(at.level, at, g_wideConverted.c_str());
}

void LogOneImpl::LogWithLocationV(int level, const char* function, const char* file, int line,
                                  const char* format, va_list args)
{
    if (!format || !function || !file || IsPaused())
        return;
    std::lock_guard<std::recursive_mutex> guard(LogLock());
    SetLocation(function, file, line, level);
    PrepareFile(level <= Level());
    const Location& at = ThreadLocation();
    if (at.level > Level())
        return;
    FormatNarrow(format, args);
    WriteEntry(at.level, at, g_message);
}

void LogOneImpl::LogWithLocation(int level, const char* function, const char* file, int line,
                                 const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    LogWithLocationV(level, function, file, line, format, args);
    va_end(args);
}

void LogOneImpl::LogWithLocation(int level, const char* function, const char* file, int line,
                                 const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogWithLocationV(level, function, file, line, format, args);
    va_end(args);
}

void LogOneImpl::Log(const wchar_t* format, ...)
{
    if (!format || IsPaused())
        return;
    std::lock_guard<std::recursive_mutex> guard(LogLock());
    const Location& at = ThreadLocation();
    PrepareFile(at.level <= Level());
    if (at.level > Level() || at.function.empty() || at.file.empty())
        return;
    va_list args;
    va_start(args, format);
    FormatWide(format, args);
    va_end(args);
    WriteEntry(at.level, at, g_wideConverted.c_str());
}

void LogOneImpl::Log(const char* format, ...)
{
    if (!format || IsPaused())
        return;
    std::lock_guard<std::recursive_mutex> guard(LogLock());
    const Location& at = ThreadLocation();
    PrepareFile(at.level <= Level());
    if (at.level > Level() || at.function.empty() || at.file.empty())
        return;
    va_list args;
    va_start(args, format);
    FormatNarrow(format, args);
    va_end(args);
    WriteEntry(at.level, at, g_message);
}

void LogOneImpl::TraceFunction(bool enter)
{
    if (IsPaused())
        return;
    std::lock_guard<std::recursive_mutex> guard(LogLock());
    PrepareFile(TracesWritten());
    WriteTrace(ThreadLocation(), enter);
}

void LogOneImpl::TraceFunctionAt(const char* function, const char* file, int line, bool enter)
{
    if (!function || !file || !*function || !*file || IsPaused())
        return;
    std::lock_guard<std::recursive_mutex> guard(LogLock());
    PrepareFile(TracesWritten());
    Location at;
    at.function = function;
    at.file = file;
    at.line = line;
    WriteTrace(at, enter);
}

void LogOneImpl::Pause()
{
    m_paused.store(true, std::memory_order_relaxed);
}

void LogOneImpl::Resume()
{
    m_paused.store(false, std::memory_order_relaxed);
}

void LogOneImpl::SetMaxSizeKB(int32_t kib)
{
    m_maxSize.store(static_cast<int64_t>(kib) * 1024, std::memory_order_relaxed);
}

void LogOneImpl::SetFileCount(int32_t count)
{
    if (count > 0)
        m_fileCount.store(count, std::memory_order_relaxed);
}

void LogOneImpl::SetLevel(int32_t level)
{
    m_level.store(level, std::memory_order_relaxed);
}

void LogOneImpl::SetModuleName(const char* name)
{
    if (kEarlierBuild)
        return;
    std::lock_guard<std::recursive_mutex> guard(LogLock());
    m_moduleName = name ? name : "";
    CutTo(m_moduleName, 255);
}

std::string LogOneImpl::ModuleName() const
{
    std::lock_guard<std::recursive_mutex> guard(LogLock());
    return m_moduleName;
}

void LogOneImpl::SetOutputFlags(int32_t flags)
{
    if (kEarlierBuild)
        return;
    m_outputFlags.store(flags, std::memory_order_relaxed);
}

void LogOneImpl::SetLocation(const char* function, const char* file, int line, int level)
{
    if (!function || !file)
        return;
    std::lock_guard<std::recursive_mutex> guard(LogLock());
    Location& at = ThreadLocation();
    at.function = function;
    at.file = file;
    at.line = line;
    at.level = level;
}
