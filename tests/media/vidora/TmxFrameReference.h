// The pictures a clip should show in a window: ffmpeg's decode of the clip (I420), each picture
// converted by libswscale to the window output's 32-bit layout (blue, green, red, unused) at the
// same size, with the CRC-32 of each. Users link libswscale and zlib.
#pragma once

#include "tests/media/vidora/TmxTestMedia.h"
#include "tests/platform/videowindow/OffscreenVideoWindow.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <string>
#include <vector>

namespace tmxmedia {

struct ReferenceFrames
{
    std::vector<uint32_t> crcs;
    std::vector<uint8_t> last;  // the last picture, width x 4 bytes a row
};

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
    SwsContext* context = sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_BGR0,
                                         SWS_BILINEAR, nullptr, nullptr, nullptr);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 4);
    for (int at = 0; at + pictureBytes <= raw.size(); at += pictureBytes) {
        const auto* y = reinterpret_cast<const uint8_t*>(raw.constData()) + at;
        const uint8_t* const planes[3] = {y, y + width * height, y + width * height * 5 / 4};
        const int pitches[3] = {width, width / 2, width / 2};
        uint8_t* const target[1] = {rgb.data()};
        const int targetPitch[1] = {width * 4};
        sws_scale(context, planes, pitches, 0, height, target, targetPitch);
        out.crcs.push_back(videowindow::FrameCrc(rgb.data(), width, height, width * 4));
    }
    sws_freeContext(context);
    out.last = rgb;
    return out;
}

}  // namespace tmxmedia
