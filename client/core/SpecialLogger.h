// A minimal file writer for the crash report: it writes straight through the system's file calls,
// without the logging library and without allocating, so that it can run inside a fault handler.
// All writers share one formatting buffer of 10,240 bytes; a longer text is cut to fit. Texts are
// formatted by a printf subset of its own (d i u x X o p s c, flags, width, precision, lengths
// hh h l ll z j t), which takes no lock and reads no locale, so it is safe in a signal handler.
#pragma once

#include <cstdarg>

namespace eLum {

class SpecialLogger
{
public:
    SpecialLogger() = default;
    virtual ~SpecialLogger();  // closes the file
    SpecialLogger(const SpecialLogger&) = delete;
    SpecialLogger& operator=(const SpecialLogger&) = delete;

    // Closes an open file (when a path was set) and keeps the new path (cut at 4,095 bytes).
    void SetPath(const char* path);
    // Closes an open file, then opens the path for appending, creating it when missing, with each
    // write going through to the disk. False for an empty path or when it cannot be opened.
    bool Open();
    // Opens the file when it is not open (nothing is written when that fails), formats the text
    // and writes it unchanged.
    void WriteFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // WriteFormat followed by CR LF.
    void WriteLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Close();

    // The open file descriptor (-1 when closed), for writers that stream into the same file.
    int Descriptor() const { return m_fd; }

private:
    void WriteV(const char* format, va_list args, bool newLine);

    int m_fd = -1;
    char m_path[4096] = {0};
};

}  // namespace eLum
