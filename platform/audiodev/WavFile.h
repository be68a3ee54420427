// WAV files as the audio layers read and write them: RIFF "WAVE" with a "fmt " chunk of PCM (8 or
// 16 bit), mu-law or A-law, mono or stereo, at any rate; read into 8 kHz mono 16-bit samples. Every
// size in the header is checked against the file before it is used, so a cut file or an absurd
// header is refused rather than read past its end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace audiodev {

// Reads the whole file as 8 kHz mono samples. False (and `error` set) for a file that is missing, is
// not a WAV of the kinds above, or is cut short.
bool readWav(const std::string& path, std::vector<int16_t>& samples, std::string* error = nullptr);
// The same from bytes in memory.
bool parseWav(const uint8_t* data, size_t size, std::vector<int16_t>& samples, std::string* error = nullptr);

// Writes 16-bit mono 8 kHz samples as they come; the header's sizes are right after close().
class WavWriter
{
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    bool open(const std::string& path);
    bool write(const int16_t* samples, size_t count);
    bool close();
    bool isOpen() const { return file_ != nullptr; }

private:
    FILE* file_ = nullptr;
    uint32_t dataBytes_ = 0;
};

}  // namespace audiodev
