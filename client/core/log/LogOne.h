// The logging library's interface: a log is one text file with a level filter, size-based rotation
// into numbered copies and a per-thread location (function, source file, line, level) stamped on
// every entry. Each deliverable links its own copy of the library, so each process has its own
// logs, its own registry of named logs and its own recursive log lock.
//
// Levels: 0 "Err", 1 "War", 2 "Inf", 3 "Dbg". An entry of level L is written when L is at most the
// log's level (3 by default); "Enter"/"Leave" trace lines are written from level 3.
//
// Narrow texts are UTF-8 (this platform's 8-bit code page); wide texts are wchar_t strings. Formats
// follow this platform's C library, also in wide formats: "%ls" takes a wide string and "%s" a narrow
// one. Callers keep a global LogOne* (null while logging is off) and test it before each call.
#pragma once

#include <cstdarg>
#include <cstdint>

class LogOne
{
public:
    // Sets the calling thread's location to (function, file, line, level), then writes an entry
    // formatted from the wide `format` and `args`. Null texts write nothing.
    virtual void LogWithLocationV(int level, const char* function, const char* file, int line,
                                  const wchar_t* format, va_list args) = 0;
    // Same with a narrow format.
    virtual void LogWithLocationV(int level, const char* function, const char* file, int line,
                                  const char* format, va_list args) = 0;
    // Variadic forms of the two operations above.
    virtual void LogWithLocation(int level, const char* function, const char* file, int line,
                                 const wchar_t* format, ...) = 0;
    virtual void LogWithLocation(int level, const char* function, const char* file, int line,
                                 const char* format, ...) = 0;
    // Writes an entry at the calling thread's current location and level; nothing when the thread
    // never set a location.
    virtual void Log(const wchar_t* format, ...) = 0;
    virtual void Log(const char* format, ...) = 0;
    // Writes an "Enter" (true) or "Leave" (false) line for the thread's current location.
    virtual void TraceFunction(bool enter) = 0;
    // The same line for the given location; nothing when function or file is null or empty.
    virtual void TraceFunctionAt(const char* function, const char* file, int line, bool enter) = 0;
    // Closes the file.
    virtual ~LogOne() = default;
    // While paused nothing at all is written; the file stays open.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Maximum file size before rotation: `kib` shifted left by 10 (no check; default 5 MiB).
    virtual void SetMaxSizeKB(int32_t kib) = 0;
    // How many rotated copies exist at most (default 1); values of 0 or less are ignored.
    virtual void SetFileCount(int32_t count) = 0;
    // The log's level (no range check).
    virtual void SetLevel(int32_t level) = 0;
    // Stores a module name (at most 255 bytes); it is written nowhere.
    virtual void SetModuleName(const char* name) = 0;
    // Output flags: bit 0 switches file output on (default 1); bit 1 is stored only.
    virtual void SetOutputFlags(int32_t flags) = 0;
    // Sets the calling thread's location; ignored when function or file is null.
    virtual void SetLocation(const char* function, const char* file, int line, int level) = 0;
};

// Builds the log of `path` (absolute, relative to the program folder, or a bare file name in the
// program folder; "\" counts as "/"), registers it under the path text, resumes it and returns it.
// When a log of the same path text is registered already, that log is resumed and returned with its
// settings unchanged. A null path gives null. The registry owns the log until process exit.
LogOne* CreateLog(const char* path);
LogOne* CreateLog(const wchar_t* path);

// Pauses *handle when it is set; the log stays registered and open, and a later CreateLog with the
// same path text resumes it.
void PauseLog(LogOne** handle);

// Pauses the registered log of that path text, if any; an empty or null name does nothing.
void PauseLogByName(const char* name);
void PauseLogByName(const wchar_t* name);
