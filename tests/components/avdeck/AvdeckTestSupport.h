// Small helpers of avdeck's tests: a temporary folder, a file's bytes, a program's output (ffprobe,
// ffmpeg; arguments are test-made paths), how closely samples follow a sine, the reports of a
// recording and its preview, the synthetic camera's pictures as the encoder gets them, and the
// checks of an MP4 file's AVC configuration.
#pragma once

#include "components/avdeck/VideoCapture.h"
#include "platform/capture/VideoInput.h"
#include "platform/talkbase/Sigslot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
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

// What a recording and a preview report, gathered from any thread.
struct Reports : sigslot::has_slots
{
    ~Reports() override { disconnect_all(); }
    void OnStatus(const std::string& path, int first, int started, int type)
    {
        std::lock_guard<std::mutex> guard(lock);
        statuses.push_back(path + " " + std::to_string(first) + " " + std::to_string(started) + " " +
                           std::to_string(type));
    }
    void OnComplete(const std::string& path, int time, int type)
    {
        std::lock_guard<std::mutex> guard(lock);
        completes.push_back(path + " " + std::to_string(type));
        this->time = time;
    }
    void OnPreviewStatus(int status)
    {
        std::lock_guard<std::mutex> guard(lock);
        previewStatuses.push_back(status);
    }
    void OnSnapshot(int result, const std::string& path)
    {
        std::lock_guard<std::mutex> guard(lock);
        snapshots.push_back(std::to_string(result) + " " + path);
    }
    std::mutex lock;
    std::vector<std::string> statuses, completes, snapshots;
    std::vector<int> previewStatuses;
    int time = -1;
};

// The synthetic camera's picture `index` as the capture hands it to the encoder: planes Y, V, U.
inline std::vector<uint8_t> CameraPicture(uint64_t index, int width, int height)
{
    std::vector<uint8_t> bgr(static_cast<size_t>(width) * height * 3), rgb(bgr.size());
    std::vector<uint8_t> yv12(bgr.size() / 2);
    capture::drawSyntheticFrame(index, width, height, bgr.data());
    AVDECK::FlipBgrToRgb(bgr.data(), width, height, rgb.data());
    AVDECK::ConvertRgbToYv12(rgb.data(), width, height, yv12.data());
    return yv12;
}

// The video track of an MP4 file: an avcC of version 1 for the baseline profile (66) with 4-byte
// lengths, one SPS and one PPS,
// and a first sample that begins with the SEI unit (type 6) after its 4-byte length.
inline void ExpectAvcConfigurationAndSei(const std::string& path)
{
    const std::vector<uint8_t> file = ReadBytes(path);
    size_t avcc = 0;
    for (size_t i = 4; i + 8 < file.size() && !avcc; ++i)
        if (std::memcmp(&file[i], "avcC", 4) == 0)
            avcc = i + 4;
    ASSERT_NE(avcc, 0u);
    EXPECT_EQ(file[avcc], 1);
    EXPECT_EQ(file[avcc + 1], 66);
    EXPECT_EQ(file[avcc + 4], 0xFF);
    EXPECT_EQ(file[avcc + 5], 0xE1);
    const size_t spsLength = (file[avcc + 6] << 8) | file[avcc + 7];
    ASSERT_LT(avcc + 8 + spsLength, file.size());
    EXPECT_EQ(file[avcc + 8 + spsLength], 1);
    const std::string first = Output(
        "ffprobe -v error -select_streams v -read_intervals %+#1 -show_entries packet=data -show_data -of "
        "default=nw=1 '" +
        path + "'");
    const size_t row = first.find("00000000: ");
    ASSERT_NE(row, std::string::npos) << first;
    EXPECT_EQ(first.substr(row + 10 + 10, 2), "06") << first;
}

}  // namespace avdecktest
