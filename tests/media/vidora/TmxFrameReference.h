// The pictures a clip should show in a window: ffmpeg's decode of the clip (I420), each picture
// converted by the engine's colour arithmetic to the window output's 32-bit layout (blue, green,
// red, unused) at the same size, with the CRC-32 of each. Users link zlib.
#pragma once

#include "tests/media/vidora/TmxTestMedia.h"
#include "tests/media/vidora/imgconvert/ColourFormula.h"
#include "tests/platform/videowindow/OffscreenVideoWindow.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tmxmedia {

struct ReferenceFrames
{
    std::vector<uint32_t> crcs;
    std::vector<uint8_t> last;  // the last picture, width x 4 bytes a row
};

// One packed I420 picture in the engine's colours, in the window output's 32-bit layout, into
// `rgb`; its CRC-32.
inline uint32_t ConvertedPicture(const uint8_t* y, int width, int height, std::vector<uint8_t>* rgb)
{
    rgb->resize(static_cast<size_t>(width) * height * 4);
    const std::vector<uint32_t> words =
        imgref::Rgb32Picture(y, y + width * height, y + width * height * 5 / 4, width, height);
    for (size_t i = 0; i < words.size(); ++i)
        for (int b = 0; b < 4; ++b)
            (*rgb)[4 * i + b] = static_cast<uint8_t>(words[i] >> (8 * b));
    return videowindow::FrameCrc(rgb->data(), width, height, width * 4);
}

inline ReferenceFrames ConvertedFrames(const QString& path, int width, int height, std::string* error)
{
    ReferenceFrames out;
    const QByteArray raw = Ffmpeg({"-i", path, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}, error);
    const int pictureBytes = width * height * 3 / 2;
    if (!error->empty() || raw.isEmpty() || raw.size() % pictureBytes != 0) {
        if (error->empty())
            *error = "ffmpeg's decode is not a whole number of pictures";
        return out;
    }
    std::vector<uint8_t> rgb;
    for (int at = 0; at + pictureBytes <= raw.size(); at += pictureBytes)
        out.crcs.push_back(
            ConvertedPicture(reinterpret_cast<const uint8_t*>(raw.constData()) + at, width, height, &rgb));
    out.last = rgb;
    return out;
}

}  // namespace tmxmedia
