// logger: the base of the HTML and text loggers. A logger writes one file, opened at the first
// record that passes its filters; before opening it prunes old files of its own naming in the same
// folder (by age, then by number) and renames a file left under its name by putting that file's
// last write time in front of the name ("20110926143005_app.log").
//
// Files of a logger's own naming, for a log path "<folder>/<stem>.<ext>": "<stem>.<ext>",
// "<stem>_<pid>.<ext>" (text loggers) and either of them behind a "YYYYMMDDhhmmss_" prefix. Other
// files in the folder are never touched.
#pragma once

#include "runtime/tazmobase/locker.h"

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>

class logger
{
public:
    // Type bits.
    enum : int {
        TYPE_FATAL = 0x1,
        TYPE_ERROR = 0x2,
        TYPE_WARNING = 0x4,
        TYPE_INFO = 0x8,
        TYPE_SPECIAL = 0x10,
        TYPE_ON = 0x200,
        TYPE_COMPRESS = 0x400,  // text loggers only
        TYPE_FUNCTION = 0x800,  // text loggers only: function entry and exit records
    };

    // `file_name` is the log path; nothing is opened yet.
    logger(const char* file_name, int type);
    logger(const std::string& file_name, int type);
    logger(const logger&) = delete;
    logger& operator=(const logger&) = delete;
    virtual ~logger();

    // Getters read without the lock; setters return the previous value and change it under the lock.
    virtual int get_type() const;
    virtual int set_type(int type);
    virtual unsigned get_buffer_len() const;
    // Replaces the formatting buffer by a zeroed one of the new length (at least 1).
    virtual unsigned set_buffer_len(unsigned len);
    virtual unsigned get_compress_limit() const;
    virtual unsigned set_compress_limit(unsigned limit);
    virtual unsigned get_file_limit() const;
    virtual unsigned set_file_limit(unsigned limit);
    virtual unsigned get_time_limit() const;
    virtual unsigned set_time_limit(unsigned hours);

    // One record with a printf-style message, for a single level bit (TYPE_FATAL ... TYPE_SPECIAL).
    // A folder or file that cannot be read, deleted, moved or created while the file is started
    // raises the file-system or stream error out of the call; the next record starts it again.
    virtual void log(int level, const char* file, int line, const char* func, const char* format, ...) = 0;
    // Function entry and exit records; a flag of 0 writes nothing.
    virtual void func_in(int flag, const char* file, int line, const char* func) = 0;
    virtual void func_out(int flag, const char* file, int line, const char* func) = 0;

protected:
    // Renames a file left under the log's name (or under the name actually written) to the
    // time-prefixed name; true.
    virtual bool exist_file_rename();
    // Deletes this logger's files older than the time limit, then the oldest beyond the file limit.
    // False when the folder had to be created.
    virtual bool files_limit();
    // True when the folder entry `entry` is a file of the logger whose log path has the file name
    // `log_name` (see the naming above).
    virtual bool is_log_file(const std::string& entry, const std::string& log_name);

    // Shared by the derived loggers.
    const std::string& log_path() const { return m_path; }
    // The file the records go to: the log path, or for text loggers the path with "_<pid>".
    virtual std::string output_path() const;
    // Opens the output file, with a bzip2 compressor in front when `compress`; throws on failure.
    void open_stream(const std::string& path, bool compress);
    // Writes `text` and flushes.
    void write_text(const std::string& text);
    // Completes a compressed stream and closes the file; the next record opens it anew.
    void close_stream();
    // Formats into the buffer, cut to buffer length - 1 characters.
    const char* format_message(const char* format, va_list args);

    int m_type;
    uint32_t m_compress_limit = 10;
    uint32_t m_file_limit = 10;
    uint32_t m_time_limit = 24;
    bool m_opened = false;
    std::string m_path;
    char* m_buffer = nullptr;
    uint32_t m_buffer_len = 10000;
    struct output_chain;
    std::unique_ptr<output_chain> m_stream;
    locker m_lock;
};

// Holds a logger's lock for a scope.
class logger_guard
{
public:
    explicit logger_guard(locker& l) : m_l(l) { m_l.lock(); }
    ~logger_guard() { m_l.unlock(); }
    logger_guard(const logger_guard&) = delete;
    logger_guard& operator=(const logger_guard&) = delete;

private:
    locker& m_l;
};
