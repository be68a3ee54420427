#include "client/core/log/LogOneImpl.h"

#include "client/core/log/LogLock.h"
#include "platform/win/CodePage.h"
#include "platform/win/CurrentProcess.h"
#include "platform/win/PrivateFile.h"

#include <pthread.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <memory>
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
// One entry as written: header, tag, "Content:", the message and the line ends.
char g_line[kHeaderSize + kMessageSize + 32];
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
    FILE* out = win::OpenPrivateFile(to, "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    // The kernel copies the bytes itself where it can; a file system that cannot does it below.
    struct stat st;
    if (::fstat(::fileno(in), &st) == 0 && S_ISREG(st.st_mode)) {
        off_t left = st.st_size;
        while (left > 0) {
            const ssize_t n = ::copy_file_range(::fileno(in), nullptr, ::fileno(out), nullptr,
                                                static_cast<size_t>(left), 0);
            if (n <= 0)
                break;
            left -= n;
        }
        if (left == 0) {
            std::fclose(in);
            return std::fclose(out) == 0;
        }
        // Start again from the beginning with plain reads and writes.
        if (::lseek(::fileno(in), 0, SEEK_SET) != 0 || ::ftruncate(::fileno(out), 0) != 0 ||
            ::lseek(::fileno(out), 0, SEEK_SET) != 0) {
            std::fclose(in);
            std::fclose(out);
            return false;
        }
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

// Creates every missing level of `dir` (ending in "/"), the log folder itself for its owner alone;
// false when a level cannot be made.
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
        const bool logFolder = pos + 1 >= dir.size();
        if (::mkdir(prefix.c_str(), logFolder ? 0700 : 0777) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// The process id stamped on every line. The C library asks the kernel for it on every call, which
// costs as much as writing the line, so it is kept here and taken again in the child of a fork.
std::atomic<uint64_t> g_processId{0};

void ForgetProcessId()
{
    g_processId.store(0, std::memory_order_relaxed);
}

uint64_t ProcessId()
{
    uint64_t id = g_processId.load(std::memory_order_relaxed);
    if (id == 0) {
        static const bool registered = (::pthread_atfork(nullptr, nullptr, ForgetProcessId) == 0);
        (void)registered;
        id = win::CurrentProcessId();
        g_processId.store(id, std::memory_order_relaxed);
    }
    return id;
}

std::string ProgramFolder()
{
    std::string dir = win::ModuleDirectory();
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

}  // namespace

namespace {

// Writes the current local time as "%d-%02d-%02d %02d:%02d:%02d.%03d" into `out` (at least 64
// bytes) and returns its length. The local date and time of the second are computed once per
// second and thread: the time-zone conversion costs more than the rest of an entry's formatting.
size_t FormatTimeStamp(char* out)
{
    struct Cache
    {
        time_t second = -1;
        char text[48];
        size_t length = 0;
    };
    thread_local Cache cache;
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec != cache.second) {
        struct tm local;
        ::localtime_r(&now.tv_sec, &local);
        const int n =
            std::snprintf(cache.text, sizeof cache.text, "%d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                          local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        cache.length = n > 0 ? static_cast<size_t>(n) : 0;
        cache.second = now.tv_sec;
    }
    std::memcpy(out, cache.text, cache.length);
    const int ms = static_cast<int>(now.tv_nsec / 1000000);
    char* p = out + cache.length;
    *p++ = '.';
    *p++ = static_cast<char>('0' + ms / 100);
    *p++ = static_cast<char>('0' + ms / 10 % 10);
    *p++ = static_cast<char>('0' + ms % 10);
    *p = '\0';
    return static_cast<size_t>(p - out);
}

// Appends to a fixed buffer and cuts at its end, as snprintf into that buffer would.
class Appender
{
public:
    Appender(char* buffer, size_t size) : m_buffer(buffer), m_size(size) {}
    void Add(const char* text, size_t n)
    {
        const size_t room = m_size - 1 - m_length;
        if (n > room)
            n = room;
        std::memcpy(m_buffer + m_length, text, n);
        m_length += n;
    }
    void Add(const char* text) { Add(text, std::strlen(text)); }
    void Add(char c) { Add(&c, 1); }
    void AddNumber(unsigned long long value)
    {
        char digits[24];
        size_t n = 0;
        do {
            digits[sizeof digits - 1 - n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value);
        Add(digits + sizeof digits - n, n);
    }
    void AddNumber(int value)
    {
        if (value < 0) {
            Add('-');
            AddNumber(static_cast<unsigned long long>(-static_cast<long long>(value)));
        } else {
            AddNumber(static_cast<unsigned long long>(value));
        }
    }
    size_t Finish()
    {
        m_buffer[m_length] = '\0';
        return m_length;
    }

private:
    char* m_buffer;
    size_t m_size;
    size_t m_length = 0;
};

}  // namespace

std::string LogOneImpl::TimeStamp()
{
    char stamp[64];
    const size_t n = FormatTimeStamp(stamp);
    return std::string(stamp, n);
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
        win::MakePrivateFolder(m_directory);
    }
    if (m_directory.empty() || m_directory.back() != '/')
        m_directory += '/';
}

LogOneImpl::~LogOneImpl()
{
    std::lock_guard<std::recursive_mutex> guard(LogLock());
    Close();
}

LogOneImpl::Location& LogOneImpl::ThreadLocation()
{
    return m_locations[win::CurrentThreadId()];
}

bool LogOneImpl::Close()
{
    // A probe that read the descriptor before this sees the generation change and is not used.
    m_generation.fetch_add(1, std::memory_order_acq_rel);
    m_fd.store(-1, std::memory_order_release);
    FILE* file = m_file;
    m_file = nullptr;
    return !file || std::fclose(file) == 0;
}

void LogOneImpl::Open()
{
    // What the program logs may hold what people wrote: for the user alone.
    m_file = win::OpenPrivateFile(m_directory + m_fileName, "ab+");
    if (!m_file) {
        m_fileName = kFallbackName;
        m_file = win::OpenPrivateFile(m_directory + m_fileName, "ab+");
    }
    if (!m_file)
        return;
    // Nothing is ever buffered in the stream: every line goes to the descriptor at once.
    m_fd.store(::fileno(m_file), std::memory_order_release);
    m_generation.fetch_add(1, std::memory_order_acq_rel);
    char line[96];
    std::memcpy(line, "Begin Time:", 11);
    size_t n = 11 + FormatTimeStamp(line + 11);
    line[n++] = '\r';
    line[n++] = '\n';
    Write(line, n);
}

void LogOneImpl::Write(const iovec* pieces, int count)
{
    const int fd = ::fileno(m_file);
    iovec rest[4];
    std::copy(pieces, pieces + count, rest);
    iovec* next = rest;
    while (count > 0) {
        const ssize_t n = count == 1 ? ::write(fd, next->iov_base, next->iov_len) : ::writev(fd, next, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;  // a full disk or a lost file: the line is dropped, as a failed stream write is
        }
        m_written.fetch_add(static_cast<uint64_t>(n), std::memory_order_release);
        // A short write (a signal, a nearly full disk): go on with what is left.
        size_t done = static_cast<size_t>(n);
        while (count > 0 && done >= next->iov_len) {
            done -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + done;
            next->iov_len -= done;
        }
    }
}

void LogOneImpl::Write(const char* text, size_t length)
{
    const iovec piece{const_cast<char*>(text), length};
    Write(&piece, 1);
}

LogOneImpl::SizeProbe LogOneImpl::ProbeSize() const
{
    SizeProbe probe;
    probe.generation = m_generation.load(std::memory_order_acquire);
    probe.written = m_written.load(std::memory_order_acquire);
    // Every write appends, so the descriptor's offset matters to nothing else: moving it to the
    // end is the cheapest way to learn the size.
    const int fd = m_fd.load(std::memory_order_acquire);
    if (fd >= 0)
        probe.size = static_cast<int64_t>(::lseek(fd, 0, SEEK_END));
    return probe;
}

void LogOneImpl::PrepareFile(bool writes, const SizeProbe& probe)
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
    // Every line is in the file when its call returns, so the file's size is the end of the file.
    // It is taken from the file, not counted, so that other writers of the same file (another log
    // naming the same path, another copy of this library) are seen too. The probe was taken before
    // the lock: when the file is still the same one, its size then plus what this log has written
    // since is at least the size now, less what other writers added meanwhile (as if they had
    // written just after this line). Only when that reaches the maximum is the size taken again,
    // so the rotation happens at exactly the size at which it would without the probe.
    const int64_t maxSize = m_maxSize.load(std::memory_order_relaxed);
    if (probe.size >= 0 && probe.generation == m_generation.load(std::memory_order_relaxed)) {
        const uint64_t since = m_written.load(std::memory_order_relaxed) - probe.written;
        if (probe.size + static_cast<int64_t>(since) < maxSize)
            return;
    }
    const off_t size = ::lseek(::fileno(m_file), 0, SEEK_END);
    if (size >= 0 && static_cast<int64_t>(size) >= maxSize)
        Rotate();
}

void LogOneImpl::Rotate()
{
    if (!Close())
        std::printf("fclose failed code[%d] string[%s]\n", errno, std::strerror(errno));
    if (++m_rotationIndex > m_fileCount.load(std::memory_order_relaxed))
        m_rotationIndex = 1;
    const std::string current = m_directory + m_fileName;
    const std::string copy = m_directory + std::to_string(m_rotationIndex) + "_" + m_fileName;
    if (!CopyFile(current, copy))
        std::printf("%s rename [%s] to [%s] failed code[%d]\n", TimeStamp().c_str(), current.c_str(),
                    copy.c_str(), errno);
    if (FILE* empty = win::OpenPrivateFile(current, "wb")) {
        if (std::fclose(empty) != 0)
            std::printf("fclose faild code[%d] string[%s]\n", errno, std::strerror(errno));
    }
    m_needsOpen = false;
    Open();
}

size_t LogOneImpl::BuildHeader(const Location& at, char* header, size_t size) const
{
    if (at.function.empty() || at.file.empty())
        return 0;
    const char* base = BaseName(at.file.c_str());
    if (!*base)
        return 0;
    // "[%s][P:%llu/T:%llu][%s:%d %s()]", cut at the buffer's end.
    char stamp[64];
    const size_t stampLength = FormatTimeStamp(stamp);
    Appender out(header, size);
    out.Add('[');
    out.Add(stamp, stampLength);
    out.Add("][P:", 4);
    out.AddNumber(static_cast<unsigned long long>(ProcessId()));
    out.Add("/T:", 3);
    out.AddNumber(static_cast<unsigned long long>(win::CurrentThreadId()));
    out.Add("][", 2);
    out.Add(base);
    out.Add(':');
    out.AddNumber(at.line);
    out.Add(' ');
    out.Add(at.function.data(), at.function.size());
    out.Add("()]", 3);
    return out.Finish();
}

namespace {

// Formats into `buffer` (of kMessageSize bytes) as FormatNarrow does; the message's length.
size_t FormatInto(char* buffer, const char* format, va_list args)
{
    const int n = std::vsnprintf(buffer, kMessageSize, format, args);
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    buffer[kMessageSize - 1] = '\0';
    // A formatted zero byte ends the message, as it ends the text that is written.
    const size_t formatted = std::min(static_cast<size_t>(n), kMessageSize - 1);
    return strnlen(buffer, formatted);
}

}  // namespace

namespace {

// A thread's format buffer. The pointer is trivially destructible, so it stays readable while the
// thread's other locals are destroyed; the owner frees the buffer at the thread's end and marks
// the thread as past it, so that code logging later (static destructors at exit run after the
// main thread's locals are gone) never writes into freed memory.
thread_local char* t_formatBuffer = nullptr;
thread_local bool t_formatBufferGone = false;

struct FormatBufferOwner
{
    ~FormatBufferOwner()
    {
        delete[] t_formatBuffer;
        t_formatBuffer = nullptr;
        t_formatBufferGone = true;
    }
};

}  // namespace

const char* LogOneImpl::FormatThreadMessage(const char* format, va_list args, size_t* length)
{
    // Made on a thread's first entry, so that threads that never log carry no buffer. Past the
    // thread's end the caller formats under the lock into the shared buffer instead.
    if (t_formatBufferGone)
        return nullptr;
    if (!t_formatBuffer) {
        thread_local FormatBufferOwner owner;
        (void)owner;
        t_formatBuffer = new char[kMessageSize];
    }
    va_list copy;
    va_copy(copy, args);
    *length = FormatInto(t_formatBuffer, format, copy);
    va_end(copy);
    return t_formatBuffer;
}

size_t LogOneImpl::FormatNarrow(const char* format, va_list args)
{
    return FormatInto(g_message, format, args);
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

void LogOneImpl::WriteEntry(int level, const Location& at, const char* message, size_t length)
{
    char header[kHeaderSize];
    const size_t headerLength = BuildHeader(at, header, sizeof header);
    if (headerLength == 0)
        return;
    const bool output = kEarlierBuild || (m_outputFlags.load(std::memory_order_relaxed) & 1);
    if (!m_file || !output)
        return;
    // "%s[%s]\r\n%s\r\n%s%s": header, tag, "Content:", message, CR LF; one flush, one write.
    const char* tag = TagOf(level);
    const size_t tagLength = std::strlen(tag);
    char* line = g_line;
    size_t n = 0;
    std::memcpy(line, header, headerLength);
    n += headerLength;
    line[n++] = '[';
    std::memcpy(line + n, tag, tagLength);
    n += tagLength;
    std::memcpy(line + n, "]\r\nContent:\r\n", 13);
    n += 13;
    if (n + length + 2 <= sizeof g_line) {
        std::memcpy(line + n, message, length);
        n += length;
        line[n++] = '\r';
        line[n++] = '\n';
        Write(line, n);
    } else {
        const iovec pieces[] = {
            {line, n}, {const_cast<char*>(message), length}, {const_cast<char*>("\r\n"), 2}};
        Write(pieces, 3);
    }
}

bool LogOneImpl::TracesWritten() const
{
    return kEarlierBuild || Level() >= 3;
}

void LogOneImpl::WriteTrace(const Location& at, bool enter)
{
    if (!TracesWritten())
        return;
    char line[kHeaderSize + 16];
    size_t n = BuildHeader(at, line, kHeaderSize);
    if (n == 0)
        return;
    const bool output = kEarlierBuild || (m_outputFlags.load(std::memory_order_relaxed) & 1);
    if (!m_file || !output)
        return;
    // "%s[%s]%s": header, "[Enter]" or "[Leave]", CR LF.
    std::memcpy(line + n, enter ? "[Enter]\r\n" : "[Leave]\r\n", 9);
    n += 9;
    Write(line, n);
}

void LogOneImpl::LogWithLocationV(int level, const char* function, const char* file, int line,
                                  const wchar_t* format, va_list args)
{
    if (!format || !function || !file || IsPaused())
        return;
    const SizeProbe probe = level <= Level() ? ProbeSize() : SizeProbe();
    std::lock_guard<std::recursive_mutex> guard(LogLock());
    SetLocation(function, file, line, level);
    PrepareFile(level <= Level(), probe);
    const Location& at = ThreadLocation();
    if (at.level > Level())
        return;
    FormatWide(format, args);
    WriteEntry(at.level, at, g_wideConverted.c_str(), std::strlen(g_wideConverted.c_str()));
}

void LogOneImpl::LogWithLocationV(int level, const char* function, const char* file, int line,
                                  const char* format, va_list args)
{
    if (!format || !function || !file || IsPaused())
        return;
    // The message is formatted and the file's size taken before the lock, the message into a
    // buffer of this thread, so that threads do both at the same time and hold the lock only to
    // write.
    const bool writes = level <= Level();
    const char* message = nullptr;
    size_t length = 0;
    SizeProbe probe;
    if (writes) {
        message = FormatThreadMessage(format, args, &length);
        probe = ProbeSize();
    }
    std::lock_guard<std::recursive_mutex> guard(LogLock());
    SetLocation(function, file, line, level);
    PrepareFile(level <= Level(), probe);
    const Location& at = ThreadLocation();
    if (at.level > Level())
        return;
    if (!message) {
        // The level was raised meanwhile: format now, as the other paths do.
        length = FormatNarrow(format, args);
        message = g_message;
    }
    WriteEntry(at.level, at, message, length);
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
    const SizeProbe probe = ProbeSize();
    std::lock_guard<std::recursive_mutex> guard(LogLock());
    const Location& at = ThreadLocation();
    PrepareFile(at.level <= Level(), probe);
    if (at.level > Level() || at.function.empty() || at.file.empty())
        return;
    va_list args;
    va_start(args, format);
    FormatWide(format, args);
    va_end(args);
    WriteEntry(at.level, at, g_wideConverted.c_str(), std::strlen(g_wideConverted.c_str()));
}

void LogOneImpl::Log(const char* format, ...)
{
    if (!format || IsPaused())
        return;
    const SizeProbe probe = ProbeSize();
    std::lock_guard<std::recursive_mutex> guard(LogLock());
    const Location& at = ThreadLocation();
    PrepareFile(at.level <= Level(), probe);
    if (at.level > Level() || at.function.empty() || at.file.empty())
        return;
    va_list args;
    va_start(args, format);
    const size_t length = FormatNarrow(format, args);
    va_end(args);
    WriteEntry(at.level, at, g_message, length);
}

void LogOneImpl::TraceFunction(bool enter)
{
    if (IsPaused())
        return;
    const SizeProbe probe = TracesWritten() ? ProbeSize() : SizeProbe();
    std::lock_guard<std::recursive_mutex> guard(LogLock());
    PrepareFile(TracesWritten(), probe);
    WriteTrace(ThreadLocation(), enter);
}

void LogOneImpl::TraceFunctionAt(const char* function, const char* file, int line, bool enter)
{
    if (!function || !file || !*function || !*file || IsPaused())
        return;
    const SizeProbe probe = TracesWritten() ? ProbeSize() : SizeProbe();
    std::lock_guard<std::recursive_mutex> guard(LogLock());
    PrepareFile(TracesWritten(), probe);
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
