// RTP payload formats of the video codecs: H.263+ (RFC 4629), H.264 single NAL units and FU-A
// (RFC 6184; STAP-A taken in) and MPEG-4 part 2 elementary streams (RFC 3016). A packetiser cuts one
// coded picture into payloads of at most a given size; a depacketiser puts the payloads of one
// picture back into the codec's byte stream, checking every length against the payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace voxcore {

enum class VideoCodecKind { H263, H264, Mpeg4 };

// The payloads of one coded picture, in order; the last one carries the RTP marker.
std::vector<std::vector<uint8_t>> packetiseVideo(VideoCodecKind kind, const uint8_t* picture, size_t length,
                                                 size_t maxPayload);

// Collects the payloads of one picture (one RTP timestamp).
class VideoDepacketiser
{
public:
    explicit VideoDepacketiser(VideoCodecKind kind) : m_kind(kind) {}
    // Adds one payload; false when it is malformed (the picture is then broken).
    bool add(const uint8_t* payload, size_t length);
    // The picture so far, in the codec's byte stream form (Annex B start codes for H.264).
    const std::vector<uint8_t>& picture() const { return m_picture; }
    void clear();
    // Pictures grow no larger than this; a payload past it is refused.
    static constexpr size_t kMaxPicture = 4 << 20;

private:
    bool append(const uint8_t* data, size_t length);
    VideoCodecKind m_kind;
    std::vector<uint8_t> m_picture;
    bool m_inFragment = false;
};

}  // namespace voxcore
