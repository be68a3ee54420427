// Feeds each input to the video engine: the first byte picks a channel (one per codec, plain, and
// one H.264 channel that takes SRTP only) and whether the rest is an RTP or an RTCP datagram. After
// it, two good key pictures of the channel's codec follow; at least one of them must decode, so no
// input leaves a depacketiser or decoder unable to go on. Input to the SRTP channel must be
// rejected with a count.
#include "platform/capture/CaptureSource.h"
#include "platform/voxcore/EngineControl.h"
#include "platform/voxcore/RtpPacket.h"
#include "platform/voxcore/VideoCodec.h"
#include "platform/voxcore/VideoPayload.h"
#include "platform/voxcore/voxcore.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 176, kHeight = 144;
constexpr int kPayloadType = 96;

struct Target
{
    int32_t channel = 0;
    voxcore::VideoCodecKind kind;
    bool srtp = false;
    std::vector<uint8_t> keyPicture;  // one coded intra picture
};

int32_t dropAll(void*, int32_t, const uint8_t*, int32_t, int32_t)
{
    return 0;
}

struct Engine
{
    std::vector<Target> targets;
    uint16_t sequence = 1;
    uint32_t timestamp = 1;
    Engine()
    {
        using K = voxcore::VideoCodecKind;
        const std::pair<K, bool> kinds[] = {
            {K::H263, false}, {K::H264, false}, {K::Mpeg4, false}, {K::H264, true}};
        std::vector<uint8_t> pattern(kWidth * kHeight * 3 / 2);
        capture::drawTestPattern(5, kWidth, kHeight, pattern.data());
        for (const auto& [kind, srtp] : kinds) {
            Target t;
            t.kind = kind;
            t.srtp = srtp;
            TSVideo_CreateChannel(&t.channel);
            TS_VideoEncoderParams enc{
                voxcore::videoCodecName(kind), kPayloadType, 256000, 15.0f, 0, kWidth, kHeight, 0, 255};
            TSVideo_SetEncoderParams(t.channel, &enc);
            if (srtp) {
                TS_SRTPParams key{16, 16, 0, 0, 80, {}};
                for (int i = 0; i < 30; ++i)
                    key.key[i] = static_cast<uint8_t>(i + 1);
                TSVideo_SetSRTPParams(t.channel, nullptr, &key);
            }
            TS_VideoStartParams start{0, dropAll, nullptr,
                                      1, 1,       srtp ? TS_VIDEO_SECURITY_SRTP : TS_VIDEO_SECURITY_NONE};
            TSVideo_StartChannel(t.channel, &start);
            voxcore::VideoEncoderSettings settings;
            settings.width = kWidth;
            settings.height = kHeight;
            settings.bitrate = 256000;
            auto encoder = voxcore::VideoEncoder::create(kind, settings);
            bool isKey = false;
            if (!encoder || !encoder->encode(pattern.data(), true, t.keyPicture, isKey) || !isKey)
                abort();
            targets.push_back(std::move(t));
        }
    }
    void pushKeyPicture(const Target& t)
    {
        const auto payloads = voxcore::packetiseVideo(t.kind, t.keyPicture.data(), t.keyPicture.size(), 1200);
        timestamp += 6000;
        std::vector<uint8_t> packet;
        for (size_t i = 0; i < payloads.size(); ++i) {
            voxcore::RtpHeader h;
            h.payloadType = kPayloadType;
            h.marker = i + 1 == payloads.size();
            h.sequence = sequence++;
            h.timestamp = timestamp;
            h.ssrc = 0x1234;
            voxcore::writeRtp(packet, h, payloads[i].data(), payloads[i].size());
            TSVoice_PushMediaPacket(t.channel, TS_PACKET_RTP, packet.data(),
                                    static_cast<int32_t>(packet.size()));
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Engine engine;
    if (size < 1)
        return 0;
    const Target& t = engine.targets[data[0] % engine.targets.size()];
    const int32_t kind = (data[0] >> 4) & 1 ? TS_PACKET_RTCP : TS_PACKET_RTP;
    voxcore::VideoCounters before, after;
    voxcore::videoChannelCounters(t.channel, before);
    TSVoice_PushMediaPacket(t.channel, kind, data + 1, static_cast<int32_t>(size - 1));
    voxcore::drainVideoInboxes();
    voxcore::videoChannelCounters(t.channel, after);
    if (t.srtp) {
        // Nothing unauthenticated gets through, and every datagram is counted.
        if (size > 1 && size - 1 <= 1500 &&
            after.srtpRejected + after.dropped == before.srtpRejected + before.dropped)
            abort();
        return 0;
    }
    engine.pushKeyPicture(t);
    engine.pushKeyPicture(t);
    voxcore::drainVideoInboxes();
    voxcore::videoChannelCounters(t.channel, after);
    if (after.picturesDecoded == before.picturesDecoded)
        abort();
    return 0;
}
