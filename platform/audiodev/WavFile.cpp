#include "platform/audiodev/WavFile.h"

#include "platform/audiodev/G711.h"

#include <cstring>

namespace audiodev {
namespace {

uint16_t le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v)
{
    put16(p, v);
    put16(p + 2, v >> 16);
}

bool fail(std::string* error, const char* text)
{
    if (error)
        *error = text;
    return false;
}

constexpr uint16_t kPcm = 1, kAlaw = 6, kUlaw = 7, kExtensible = 0xFFFE;

}  // namespace

bool parseWav(const uint8_t* data, size_t size, std::vector<int16_t>& samples, std::string* error)
{
    samples.clear();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail(error, "not a RIFF WAVE file");
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    const uint8_t* body = nullptr;
    size_t bodySize = 0;
    size_t at = 12;
    while (at + 8 <= size) {
        const uint32_t chunk = le32(data + at + 4);
        const uint8_t* content = data + at + 8;
        const size_t room = size - at - 8;
        if (std::memcmp(data + at, "fmt ", 4) == 0) {
            if (chunk < 16 || chunk > room)
                return fail(error, "cut or oversized format chunk");
            format = le16(content);
            channels = le16(content + 2);
            rate = le32(content + 4);
            bits = le16(content + 14);
            if (format == kExtensible && chunk >= 26)
                format = le16(content + 24);
            haveFormat = true;
        } else if (std::memcmp(data + at, "data", 4) == 0) {
            if (!haveFormat)
                return fail(error, "data before the format chunk");
            // A writer that never closed its file leaves the size 0 or too large: take what is there.
            bodySize = chunk == 0 || chunk > room ? room : chunk;
            body = content;
            break;
        }
        if (chunk > room)
            return fail(error, "chunk past the end of the file");
        at += 8 + static_cast<size_t>(chunk) + (chunk & 1);
    }
    if (!body)
        return fail(error, "no data chunk");
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 192000)
        return fail(error, "absurd channel count or rate");
    int width = 0;
    if (format == kPcm && (bits == 8 || bits == 16))
        width = bits / 8;
    else if ((format == kAlaw || format == kUlaw) && bits == 8)
        width = 1;
    else
        return fail(error, "unsupported sample format");
    const size_t frames = bodySize / (static_cast<size_t>(width) * channels);
    std::vector<int16_t> mono(frames);
    for (size_t f = 0; f < frames; ++f) {
        int sum = 0;
        for (int c = 0; c < channels; ++c) {
            const uint8_t* p = body + (f * channels + c) * width;
            int v;
            if (format == kUlaw)
                v = ulawToLinear(*p);
            else if (format == kAlaw)
                v = alawToLinear(*p);
            else if (width == 1)
                v = (*p - 128) * 256;
            else
                v = static_cast<int16_t>(le16(p));
            sum += v;
        }
        mono[f] = static_cast<int16_t>(sum / channels);
    }
    if (rate == 8000) {
        samples = std::move(mono);
        return true;
    }
    // Linear interpolation to 8 kHz; good enough for notice sounds and test speech.
    const size_t out = static_cast<size_t>(static_cast<uint64_t>(frames) * 8000 / rate);
    samples.resize(out);
    for (size_t i = 0; i < out; ++i) {
        const double pos = static_cast<double>(i) * rate / 8000.0;
        const size_t k = static_cast<size_t>(pos);
        const double t = pos - static_cast<double>(k);
        const double a = mono[k];
        const double b = k + 1 < frames ? mono[k + 1] : a;
        samples[i] = static_cast<int16_t>(a + (b - a) * t);
    }
    return true;
}

bool readWav(const std::string& path, std::vector<int16_t>& samples, std::string* error)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return fail(error, "cannot open the file");
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return parseWav(bytes.data(), bytes.size(), samples, error);
}

WavWriter::~WavWriter()
{
    close();
}

bool WavWriter::open(const std::string& path)
{
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_)
        return false;
    dataBytes_ = 0;
    uint8_t header[44] = {};
    std::memcpy(header, "RIFF", 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put32(header + 16, 16);
    put16(header + 20, kPcm);
    put16(header + 22, 1);
    put32(header + 24, 8000);
    put32(header + 28, 16000);
    put16(header + 32, 2);
    put16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    return std::fwrite(header, 1, sizeof header, file_) == sizeof header;
}

bool WavWriter::write(const int16_t* samples, size_t count)
{
    if (!file_)
        return false;
    uint8_t bytes[2 * 512];
    while (count > 0) {
        const size_t n = count < 512 ? count : 512;
        for (size_t i = 0; i < n; ++i)
            put16(bytes + 2 * i, static_cast<uint16_t>(samples[i]));
        if (std::fwrite(bytes, 2, n, file_) != n)
            return false;
        dataBytes_ += static_cast<uint32_t>(2 * n);
        samples += n;
        count -= n;
    }
    return true;
}

bool WavWriter::close()
{
    if (!file_)
        return true;
    uint8_t size[4];
    bool ok = true;
    put32(size, 36 + dataBytes_);
    ok = std::fseek(file_, 4, SEEK_SET) == 0 && std::fwrite(size, 1, 4, file_) == 4;
    put32(size, dataBytes_);
    ok = ok && std::fseek(file_, 40, SEEK_SET) == 0 && std::fwrite(size, 1, 4, file_) == 4;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok;
}

}  // namespace audiodev
