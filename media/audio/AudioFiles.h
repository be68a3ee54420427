// The audio library's own sound file writers, fed with the 16-bit 8 kHz mono blocks of the
// engine's recorder callback: a WAV file of G.729 Annex A frames and an MP3 stream. Each object
// has its own encoder, so several channels may record at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct bcg729EncoderChannelContextStruct_struct;
struct lame_global_struct;

namespace audio {

// A WAV file (format tag 0x0083) of G.729 Annex A frames, 10 bytes per 10 ms, behind a 58-byte
// header whose sizes are written at close.
class G729WavWriter
{
public:
    static constexpr long kHeaderSize = 58;
    G729WavWriter() = default;
    ~G729WavWriter();
    G729WavWriter(const G729WavWriter&) = delete;
    G729WavWriter& operator=(const G729WavWriter&) = delete;
    // Starts a new file (an existing one is replaced) with a fresh encoder.
    bool create(const std::string& path);
    // Encodes the block's whole 80-sample frames (a remainder is dropped) and writes them.
    void write(const int16_t* pcm, size_t samples);
    // Writes the header and closes the file; false when a write failed.
    bool close();
    bool isOpen() const { return m_file != nullptr; }
    uint32_t dataSize() const { return m_dataSize; }
    // The engine's record callback with a writer as user pointer.
    static void callback(void* writer, const int16_t* pcm, int32_t bytes);

private:
    FILE* m_file = nullptr;
    bcg729EncoderChannelContextStruct_struct* m_encoder = nullptr;
    uint32_t m_dataSize = 0;
    bool m_failed = false;
};

// The header of such a file for `dataSize` bytes of frames.
void g729WavHeader(uint32_t dataSize, uint8_t header[58]);

// An MP3 file at 8 kHz mono, 16 kbit/s constant bit rate, no bit reservoir, with the encoder's
// information tag in its first frame once it is finished.
class Mp3Writer
{
public:
    Mp3Writer() = default;
    ~Mp3Writer();
    Mp3Writer(const Mp3Writer&) = delete;
    Mp3Writer& operator=(const Mp3Writer&) = delete;
    enum Step { kOk = 0, kOpenFile, kInitStream, kBuffers };
    // Opens the file (truncated) and the encoder; the step that failed otherwise.
    Step open(const std::string& path);
    // Takes a block of any length: every whole chunk is encoded and written, the rest waits for
    // the next block. Nothing is dropped.
    void write(const int16_t* pcm, size_t samples);
    // Encodes what waits, writes the rest of the stream and the information tag, closes the file.
    bool close();
    bool isOpen() const { return m_file != nullptr; }
    int chunkSamples() const { return m_chunk; }
    static void callback(void* writer, const int16_t* pcm, int32_t bytes);

private:
    void encodeChunk(const int16_t* pcm, int samples);
    bool insertInfoFrame();
    FILE* m_file = nullptr;
    lame_global_struct* m_lame = nullptr;
    int m_chunk = 0;
    std::vector<int16_t> m_pcm;  // room for twenty chunks
    size_t m_waiting = 0;
    std::vector<uint8_t> m_out;
    bool m_failed = false;
};

}  // namespace audio
