// A file as a byte stream, opened with the C library's modes ("rb", "wb", "rb+", "ab" ...).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace talk_base {

enum StreamResult { SR_ERROR, SR_SUCCESS, SR_BLOCK, SR_EOS };
enum StreamState { SS_CLOSED, SS_OPENING, SS_OPEN };

class FileStream
{
public:
    FileStream() = default;
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Opens the path; false with the system error number in *error (when given).
    bool Open(const std::string& filename, const char* mode, int* error = nullptr);
    void Close();
    StreamState GetState() const { return m_file ? SS_OPEN : SS_CLOSED; }

    // SR_SUCCESS with *read > 0, SR_EOS at the end of the file, SR_ERROR otherwise.
    StreamResult Read(void* buffer, size_t len, size_t* read, int* error);
    StreamResult Write(const void* data, size_t len, size_t* written, int* error);
    // Writes all of data, or fails.
    StreamResult WriteAll(const void* data, size_t len, size_t* written, int* error);

    bool SetPosition(size_t position);
    bool GetPosition(size_t* position) const;
    bool GetSize(size_t* size) const;
    bool Flush();

private:
    FILE* m_file = nullptr;
};

}  // namespace talk_base
