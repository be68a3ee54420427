// The file log behind LogOne.
//
// Building: the path is absolute (starts with "/"), relative to the program folder (the folder of
// the running program file, also when the library sits in a component), or a bare file name in the
// program folder; "\" counts as "/". The folder is created level by level; when a level cannot be
// made the log falls back to "MyLog.log" in the folder Log of the program folder.
//
// Files: opened lazily for appending at the first write, starting with a "Begin Time:" line; each
// entry goes to the file with one write before the call returns. Before each entry the size is
// taken from the file (so other writers of the file count too); at the maximum size the file is
// copied to "<n>_<name>" (n runs from 1 to the file count, from 1 again in every process), emptied
// and opened anew.
//
// Line formats (every line ends in CR LF):
//   Begin Time:<stamp>
//   [<stamp>][P:<pid>/T:<tid>][<file base name>:<line> <function>()][<tag>]  then  Content:  then  text
//   [<stamp>][P:<pid>/T:<tid>][<file base name>:<line> <function>()][Enter]   (or [Leave])
// with <stamp> the local time as "%d-%02d-%02d %02d:%02d:%02d.%03d".
//
// The library built with MIREL_LOG_EARLIER_BUILD (the updater's) ignores output flags and the module
// name, writes trace lines at every level and gives level-3 entries an empty tag ("[]").
#pragma once

#include "client/core/log/LogOne.h"

#include <sys/uio.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>

class LogOneImpl : public LogOne
{
public:
    // Builds the log of `path` (see above); a null path gives a log with no file that writes nothing.
    explicit LogOneImpl(const char* path);
    ~LogOneImpl() override;

    void LogWithLocationV(int level, const char* function, const char* file, int line, const wchar_t* format,
                          va_list args) override;
    void LogWithLocationV(int level, const char* function, const char* file, int line, const char* format,
                          va_list args) override;
    void LogWithLocation(int level, const char* function, const char* file, int line, const wchar_t* format,
                         ...) override;
    void LogWithLocation(int level, const char* function, const char* file, int line, const char* format,
                         ...) override;
    void Log(const wchar_t* format, ...) override;
    void Log(const char* format, ...) override;
    void TraceFunction(bool enter) override;
    void TraceFunctionAt(const char* function, const char* file, int line, bool enter) override;
    void Pause() override;
    void Resume() override;
    void SetMaxSizeKB(int32_t kib) override;
    void SetFileCount(int32_t count) override;
    void SetLevel(int32_t level) override;
    void SetModuleName(const char* name) override;
    void SetOutputFlags(int32_t flags) override;
    void SetLocation(const char* function, const char* file, int line, int level) override;

    // Read-only views of the settings (for the log holders and tests).
    bool IsPaused() const { return m_paused.load(std::memory_order_relaxed); }
    int Level() const { return m_level.load(std::memory_order_relaxed); }
    int64_t MaxSize() const { return m_maxSize.load(std::memory_order_relaxed); }
    int FileCount() const { return m_fileCount.load(std::memory_order_relaxed); }
    int OutputFlags() const { return m_outputFlags.load(std::memory_order_relaxed); }
    std::string ModuleName() const;
    // The log's folder (ending in "/") and file name as built; the file actually opened can be
    // "MyLog.log" in that folder when the named file could not be opened.
    const std::string& Directory() const { return m_directory; }
    const std::string& FileName() const { return m_fileName; }

    // Splits `path` into the log's folder (ending in "/") and file name against `programDir`, the
    // way a log is built (no folder is created). An empty name means that the path names no file.
    static void ResolvePath(const std::string& path, const std::string& programDir, std::string* directory,
                            std::string* fileName);

    // The current local time as "%d-%02d-%02d %02d:%02d:%02d.%03d".
    static std::string TimeStamp();

private:
    struct Location
    {
        int line = 0;
        int level = 2;
        std::string function;
        std::string file;
    };

    // The file's size as one thread saw it before it took the log lock: the file's generation
    // (opens and rotations), the bytes this log had written, and the size the file reported then.
    struct SizeProbe
    {
        uint64_t generation = 0;
        uint64_t written = 0;
        int64_t size = -1;  // -1: not taken
    };

    Location& ThreadLocation();  // under the log lock
    // Takes the file's size outside the log lock, so that threads of one log do not queue behind
    // each other's size checks; PrepareFile checks it against what happened since.
    SizeProbe ProbeSize() const;
    // Opens the file, or checks its size and rotates when a line is about to be written (`writes`);
    // under the log lock.
    void PrepareFile(bool writes, const SizeProbe& probe);
    bool TracesWritten() const;
    void Open();
    // Closes the file (no descriptor for the probes any more); false when the close failed.
    bool Close();
    void Rotate();
    // The entry header in `header` (of `size` bytes, cut to fit); its length, 0 when there is none.
    size_t BuildHeader(const Location& at, char* header, size_t size) const;
    // Writes the pieces to the file with one system call where the system allows (under the log
    // lock); they are in the file when it returns.
    void Write(const iovec* pieces, int count);
    void Write(const char* text, size_t length);
    void WriteEntry(int level, const Location& at, const char* message, size_t length);
    void WriteTrace(const Location& at, bool enter);
    // Formats into the shared message buffer; the length of the message text.
    size_t FormatNarrow(const char* format, va_list args);
    // Formats into a buffer of the calling thread (no lock needed); the text and its length.
    static const char* FormatThreadMessage(const char* format, va_list args, size_t* length);
    void FormatWide(const wchar_t* format, va_list args);

    std::atomic<bool> m_paused{false};
    bool m_needsOpen = true;
    std::string m_fileName;
    std::string m_directory;
    std::unordered_map<uint64_t, Location> m_locations;
    FILE* m_file = nullptr;
    // Read by ProbeSize outside the lock, changed under it: the open file's descriptor (-1 when
    // none), a count raised before each close and after each open, and the bytes written to it.
    std::atomic<int> m_fd{-1};
    std::atomic<uint64_t> m_generation{0};
    std::atomic<uint64_t> m_written{0};
    std::atomic<int> m_level{3};
    std::atomic<int64_t> m_maxSize{5242880};
    std::atomic<int> m_fileCount{1};
    int m_rotationIndex = 0;
    std::string m_moduleName;
    std::atomic<int> m_outputFlags{1};
};
