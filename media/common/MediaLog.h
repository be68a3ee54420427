// The log file of the audio and the video library: a folder "log/medialog/" under the log base,
// one file per library ("audio.log", "video.log") that wraps to its start past 2 MiB, and the
// engine's own log files beside them, removed at every start.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace mediacommon {

// Creates base + "log/" and base + "log/medialog/" and removes the engine's earlier log files
// (regular files named "voxcore*") from it; the libraries' own logs stay. Returns the folder with a
// trailing slash.
std::string prepareLogFolder(const std::string& base);

class LibraryLog
{
public:
    // Opens the file for reading and writing without truncation (created when missing) and puts
    // "\r\n" after old content. False when it cannot be opened: the log then writes nothing.
    bool open(const std::string& path);
    void close();
    void setEnabled(bool on) { m_enabled = on; }
    bool enabled() const { return m_enabled; }
    // One line: the time, process and thread header, the message and "\r\n", flushed. Nothing
    // without the switch on and an open file.
    void write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void writeV(const char* format, va_list args);

private:
    std::mutex m_lock;
    FILE* m_file = nullptr;
    bool m_enabled = false;
};

}  // namespace mediacommon
