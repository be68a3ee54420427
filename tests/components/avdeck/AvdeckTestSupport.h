// Small helpers of avdeck's tests: a temporary folder, a file's bytes, a program's output (ffprobe,
// ffmpeg; arguments are test-made paths) and how closely samples follow a sine.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace avdecktest {

class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "avdeck-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()))
            m_path = buffer.data();
    }
    ~TempDir()
    {
        // AVDECK_KEEP_FILES keeps the recordings for a look with other tools.
        std::error_code ignored;
        if (!m_path.empty() && !std::getenv("AVDECK_KEEP_FILES"))
            std::filesystem::remove_all(m_path, ignored);
    }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The standard output of a command line.
inline std::string Output(const std::string& command)
{
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    pclose(pipe);
    return text;
}

// The ratio in dB of a least-squares fitted sine of `hz` to what is left over, over the samples
// between `skip` and the end minus `skip`; `amplitude` receives the fitted peak.
inline double SineSnr(const std::vector<int16_t>& x, double hz, size_t skip, double* amplitude = nullptr)
{
    if (x.size() <= 2 * skip + 100)
        return -100.0;
    const size_t n = x.size() - 2 * skip;
    double a = 0, b = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = 2.0 * M_PI * hz * double(i + skip) / 8000.0;
        a += x[i + skip] * std::sin(t);
        b += x[i + skip] * std::cos(t);
    }
    a *= 2.0 / double(n);
    b *= 2.0 / double(n);
    double signal = 0, noise = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = 2.0 * M_PI * hz * double(i + skip) / 8000.0;
        const double fit = a * std::sin(t) + b * std::cos(t);
        signal += fit * fit;
        noise += (x[i + skip] - fit) * (x[i + skip] - fit);
    }
    if (amplitude)
        *amplitude = std::hypot(a, b);
    return 10.0 * std::log10(signal / std::max(noise, 1e-9));
}

inline std::vector<int16_t> AsSamples(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return samples;
}

}  // namespace avdecktest
