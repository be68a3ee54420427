// A file object of the RCS layer: one open file, closed at destruction. Opening takes the codes of
// the other platform's file API (see the tables below); failures on a closed file are logged at
// level 0 on the RCS message log with the text "The File handle doesn't exit.".
//
//   code  access        share mode        disposition
//   0     none          share read        create new (fails when the file exists)
//   1     read          share write       create always (creates, or empties an existing file)
//   2     read + write  none              open existing
//   3     read + write  none              open always (opens, or creates a missing file)
//   4     none          none              truncate existing (needs write access)
//   other none          none              none: the open fails
//
// Share modes are accepted and not enforced: this platform has no mandatory sharing locks. A file
// opened with no access can be sized and moved in, but Read and Write fail on it.
#pragma once

#include <cstdint>
#include <string>

namespace Rcs {

class RFile
{
public:
    RFile() = default;
    ~RFile();  // Close(), which logs when the file is already closed
    RFile(const RFile&) = delete;
    RFile& operator=(const RFile&) = delete;

    // Closes the file (logging as any Close of a closed file does), then creates `path` or empties
    // an existing one with the access of `accessCode`; true when the file is open afterwards.
    bool Create(const std::string& path, int32_t accessCode);
    bool Create(const std::wstring& path, int32_t accessCode);

    // Closes the file (logging likewise), then opens `path` with the access, share mode and
    // disposition of the three codes; true when the file is open. A failure leaves it closed.
    bool Open(const std::string& path, int32_t accessCode, int32_t shareCode, int32_t dispositionCode);
    bool Open(const std::wstring& path, int32_t accessCode, int32_t shareCode, int32_t dispositionCode);

    // Closes the file: true when it was open and closed; false (and the log line) when not open.
    bool Close();

    // Bytes read into `buffer` or written from `bytes`; -1 when the file is closed (logged) or the
    // system refuses.
    int32_t Read(void* buffer, int32_t count);
    int32_t Write(const void* bytes, int32_t count);

    // Moves the file position by `offset` from origin 0 (start), 1 (current) or 2 (end); false when
    // closed, for another origin, or when the system refuses.
    bool Seek(int64_t offset, int32_t origin);

    // The file's size; 0 when the system cannot tell; -1 (logged) when closed.
    int64_t GetSize();

    bool IsOpen() const { return m_fd >= 0; }

private:
    void LogNoHandle(const char* function);

    int m_fd = -1;
    bool m_canRead = false;
    bool m_canWrite = false;
};

}  // namespace Rcs
