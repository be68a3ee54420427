// Sources that a request body is read from while it is sent, so that a large body (a file being
// uploaded) never has to sit in memory whole. A connection may rewind a source to send the same
// body again (the resend after a proxy's 407).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace httpkit {

class InputStream
{
public:
    virtual ~InputStream();
    // Bytes the whole body has.
    virtual int64_t Size() const = 0;
    // Back to the body's first byte; false when the source cannot go back.
    virtual bool Rewind() = 0;
    // Reads up to `capacity` bytes; the count read, 0 at the end, -1 on a read failure.
    virtual int64_t Read(char* buffer, size_t capacity) = 0;
};

// The bytes of a file from an offset to its end (or a fixed count), read in the caller's chunks.
class FileInputStream : public InputStream
{
public:
    FileInputStream() = default;
    ~FileInputStream() override;
    FileInputStream(const FileInputStream&) = delete;
    FileInputStream& operator=(const FileInputStream&) = delete;

    // Opens the file and takes the bytes from `offset` to its end; false when the file cannot be
    // opened or is shorter than the offset.
    bool Open(const std::string& path, int64_t offset = 0);
    bool IsOpen() const { return m_file != nullptr; }
    // Size of the whole file at Open (not only of the part that is sent).
    int64_t FileSize() const { return m_fileSize; }

    int64_t Size() const override { return m_fileSize - m_offset; }
    bool Rewind() override;
    int64_t Read(char* buffer, size_t capacity) override;

private:
    std::FILE* m_file = nullptr;
    int64_t m_fileSize = 0;
    int64_t m_offset = 0;
    int64_t m_left = 0;
};

// A body held in memory by the caller (the stream does not copy it).
class MemoryInputStream : public InputStream
{
public:
    MemoryInputStream(const char* data, size_t length) : m_data(data), m_length(length) {}
    int64_t Size() const override { return static_cast<int64_t>(m_length); }
    bool Rewind() override
    {
        m_position = 0;
        return true;
    }
    int64_t Read(char* buffer, size_t capacity) override;

private:
    const char* m_data;
    size_t m_length;
    size_t m_position = 0;
};

// Told what a request does while it runs, on the thread that sends it.
class TransferListener
{
public:
    virtual ~TransferListener();
    // A chunk of `bytes` of the request body has gone out.
    virtual void OnBodySent(size_t bytes);
    // The head of an answer (status 200 or more) is complete; `contentLength` is its
    // Content-Length value, or null when it has none.
    virtual void OnAnswerHead(int32_t status, const std::string* contentLength);
    // Body bytes of the current answer have arrived; `total` counts them all so far.
    virtual void OnAnswerBytes(size_t total);
};

}  // namespace httpkit
