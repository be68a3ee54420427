// Files of the play engine's file sources: TmxFile, and TmxStdFile over the C runtime's buffered
// streams. Sizes and positions are signed 32-bit: files are limited to 2 GB - 1.
//
// States: closed -> Open -> open (any number of operations) -> Close -> closed. Every operation on a
// closed file fails (-1 for the counting ones, false for the others), Close excepted.
#pragma once

#include <cstdint>
#include <cstdio>

class TmxFile
{
public:
    virtual ~TmxFile();
    virtual bool Open(const char* name, const char* mode) = 0;
    virtual bool Close() = 0;
    virtual int Read(void* buffer, int count) = 0;
    virtual int Write(const void* buffer, int count) = 0;
    virtual bool Seek(int offset) = 0;
    virtual bool SeekToBegin() = 0;
    virtual bool SeekToEnd() = 0;
    virtual int GetSize() = 0;
    virtual int Tell() = 0;
    virtual bool IsEnd() = 0;
};

class TmxStdFile : public TmxFile
{
public:
    static constexpr int kNameSize = 256;
    static constexpr int kModeSize = 8;

    TmxStdFile();
    ~TmxStdFile() override;

    // Fails when already open, when the name has 256 or more characters (or the mode 8 or more),
    // when the runtime cannot open it, or when it is 2 GB or larger. Measures the size.
    bool Open(const char* name, const char* mode) override;
    // True when already closed; false (still open) when the runtime reports a failure.
    bool Close() override;
    // Opens the file again and measures it before every read, so that a file another writer is
    // still extending is read up to its current end; then reads min(count, size - position).
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    // False when offset is beyond the size (position unchanged).
    bool Seek(int offset) override;
    // These two move the stream only; the position stays.
    bool SeekToBegin() override;
    bool SeekToEnd() override;
    // Measures the size again.
    int GetSize() override;
    int Tell() override;
    // position >= size (from the last values, also when closed).
    bool IsEnd() override;

private:
    bool Measure();
    std::FILE* m_stream = nullptr;
    char m_name[kNameSize] = {};
    char m_mode[kModeSize] = {};
    int32_t m_size = 0;
    int32_t m_position = 0;
};
