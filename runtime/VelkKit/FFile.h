// FFile: a file opened by path with a mode word; an absent file is created when opened.
//
// Mode word: bits 0-7 sharing (kept; the system has no mandatory sharing), bits 8-15 unused,
// bits 16-23 access (1 read, 2 write, 3 read and write, other: none), default 0x00030100.
// Wide paths are converted to UTF-8 for the file system.
#pragma once

#include <cstdint>
#include <string>

namespace VelkKit {

class FFile
{
public:
    enum : uint32_t { DEFAULT_MODE = 0x00030100 };

    FFile();
    explicit FFile(const std::string& path);
    ~FFile();
    FFile(const FFile&) = delete;
    FFile& operator=(const FFile&) = delete;

    // Opens the path last given (closing an open file first); 1 when open, 0 otherwise.
    int Open();
    int Open(const std::string& path, uint32_t mode);
    int Open(const std::wstring& path, uint32_t mode);
    // Bytes read from `offset` (no more than the file holds); 0 when closed or the offset lies
    // beyond the end. `reserved` has no effect.
    int Read(void* buffer, uint32_t offset, uint32_t reserved, uint32_t count);
    // Bytes written at `offset`; 0 when closed.
    int Write(const void* buffer, uint32_t offset, uint32_t reserved, uint32_t count);
    // Size of the open file (32 bits), 0 when closed.
    uint32_t GetSize();
    // Closes the file and clears the wide flag; 0.
    int Close();
    // Deletes the file of the remembered path (it is not closed first); non-zero on success.
    int Delete();
    static int Delete(const std::string& path);
    static int Delete(const std::wstring& path);
    static int Exists(const std::string& path);
    static int Exists(const std::wstring& path);
    static int Rename(const std::string& from, const std::string& to);

    bool IsOpen() const { return m_hFile >= 0; }

private:
    int m_hFile;  // the descriptor, -1 when closed
    std::string m_strPath;
    std::wstring m_wstrPath;
    uint32_t m_nMode;
    int32_t m_bWide;
};

}  // namespace VelkKit
