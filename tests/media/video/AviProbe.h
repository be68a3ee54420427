// Reading back the AVI files and BMP files of the video library's tests with ffprobe and ffmpeg:
// the streams as ffprobe names them, the decoded pictures and the sound track.
#pragma once

#include "tests/platform/voxcore/PeerPrograms.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace videotest {

struct AviStream
{
    std::string type;  // "video", "audio"
    std::string codec;
    std::string tag;
    int width = 0;
    int height = 0;
    long frames = -1;  // frame positions of the stream's index
    int sampleRate = 0;
    int channels = 0;
};

// The streams of the file in their order; empty when ffprobe cannot read it (the reason in
// `error`).
inline std::vector<AviStream> ProbeAvi(const std::string& path, std::string* error = nullptr)
{
    const std::string out = path + ".probe";
    const int r = voxtest::run({"ffprobe", "-v", "error", "-show_entries",
                                "stream=codec_type,codec_name,codec_tag_string,width,height,nb_frames,"
                                "sample_rate,channels",
                                "-of", "default=noprint_wrappers=1", path},
                               out);
    std::vector<AviStream> streams;
    const std::string text = voxtest::readText(out);
    std::remove(out.c_str());  // the side files go as soon as they are read
    if (error)
        *error = text;
    if (r != 0)
        return streams;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "codec_name")
            streams.emplace_back();
        if (streams.empty())
            continue;
        AviStream& s = streams.back();
        auto number = [&] { return value == "N/A" ? -1L : std::atol(value.c_str()); };
        if (key == "codec_type")
            s.type = value;
        else if (key == "codec_name")
            s.codec = value;
        else if (key == "codec_tag_string")
            s.tag = value;
        else if (key == "width")
            s.width = static_cast<int>(number());
        else if (key == "height")
            s.height = static_cast<int>(number());
        else if (key == "nb_frames")
            s.frames = number();
        else if (key == "sample_rate")
            s.sampleRate = static_cast<int>(number());
        else if (key == "channels")
            s.channels = static_cast<int>(number());
    }
    return streams;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The decoded pictures of the file's video stream as BGR24, top row first, one per stored
// picture (empty positions give none).
inline std::vector<std::vector<uint8_t>> DecodePictures(const std::string& path, int width, int height)
{
    const std::string raw = path + ".bgr";
    voxtest::run({"ffmpeg", "-v", "error", "-y", "-i", path, "-map", "0:v", "-fps_mode", "passthrough", "-f",
                  "rawvideo", "-pix_fmt", "bgr24", raw},
                 raw + ".log");
    const std::vector<uint8_t> bytes = ReadBytes(raw);
    std::remove(raw.c_str());
    std::remove((raw + ".log").c_str());
    const size_t size = static_cast<size_t>(width) * height * 3;
    std::vector<std::vector<uint8_t>> pictures;
    for (size_t at = 0; size && at + size <= bytes.size(); at += size)
        pictures.emplace_back(bytes.begin() + static_cast<long>(at),
                              bytes.begin() + static_cast<long>(at + size));
    return pictures;
}

// The samples of the file's sound track.
inline std::vector<int16_t> DecodeSound(const std::string& path)
{
    const std::string raw = path + ".s16";
    voxtest::run({"ffmpeg", "-v", "error", "-y", "-i", path, "-map", "0:a", "-f", "s16le", "-acodec",
                  "pcm_s16le", raw},
                 raw + ".log");
    const std::vector<uint8_t> bytes = ReadBytes(raw);
    std::remove(raw.c_str());
    std::remove((raw + ".log").c_str());
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return samples;
}

}  // namespace videotest
