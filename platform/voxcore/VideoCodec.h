// The video codecs of the engine: H.263+ and MPEG-4 part 2 through libavcodec, H.264 encoding
// through x264 and decoding through libavcodec, and picture scaling and conversion (I420 to
// I420 or BGR24) through libswscale. Pictures in and out are packed I420.
#pragma once

#include "platform/capture/CaptureSource.h"
#include "platform/voxcore/VideoPayload.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SwsContext;

namespace voxcore {

// The engine's names: "SPIRIT H.263", "SPIRIT H.264", "SPIRIT MPEG-4". False for any other.
bool videoCodecFromName(const char* name, VideoCodecKind& kind);
const char* videoCodecName(VideoCodecKind kind);

struct VideoEncoderSettings
{
    int width = 352;
    int height = 288;
    int bitrate = 384000;
    double frameRate = 15;
    int keyIntervalFrames = 0;  // 0: key frames only when asked (and the first)
};

class VideoEncoder
{
public:
    virtual ~VideoEncoder() = default;
    // Codes one packed I420 picture of the set size; `key` asks for an intra picture. `out` gets the
    // coded picture (empty when the codec held it back) and `isKey` whether it is intra.
    virtual bool encode(const uint8_t* i420, bool key, std::vector<uint8_t>& out, bool& isKey) = 0;
    static std::unique_ptr<VideoEncoder> create(VideoCodecKind kind, const VideoEncoderSettings& settings);
};

// A decoded picture has the form of a captured one.
using DecodedPicture = capture::Frame;

class VideoDecoder
{
public:
    ~VideoDecoder();
    static std::unique_ptr<VideoDecoder> create(VideoCodecKind kind);
    // Decodes one whole coded picture; false when the decoder refused it or gave no picture.
    bool decode(const uint8_t* data, size_t length, DecodedPicture& picture);

private:
    VideoDecoder() = default;
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Scales a packed I420 picture to another size (I420) or converts it to BGR24 rows of width * 3
// bytes; the conversion contexts are kept between calls of the same sizes.
class PictureScaler
{
public:
    ~PictureScaler();
    bool toI420(const uint8_t* in, int inWidth, int inHeight, int outWidth, int outHeight,
                std::vector<uint8_t>& out);
    bool toBgr(const uint8_t* in, int inWidth, int inHeight, int outWidth, int outHeight,
               std::vector<uint8_t>& out);

private:
    bool convert(const uint8_t* in, int inWidth, int inHeight, int outWidth, int outHeight, bool bgr,
                 std::vector<uint8_t>& out);
    ::SwsContext* m_context = nullptr;
    int m_key[5] = {};
    std::vector<uint8_t> m_padded;  // the source picture, with room behind it for the scaler's reads
};

}  // namespace voxcore
