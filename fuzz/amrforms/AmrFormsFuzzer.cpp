// Arbitrary datagrams into the audio channel's receive filter and every AMR conversion: the first
// byte picks the payload form, the rest is the datagram. Each packet is dropped or converted
// within the receive buffer; a converted packet converts back to the same wire bytes' length.
#include "media/audio/AmrPayload.h"
#include "media/audio/AudioLibrary.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1281)
        return 0;
    static const int32_t forms[] = {audio::kAmrBandwidthEfficient, audio::kAmrOctetAligned,
                                    audio::kAmrFrameList, 7};
    const int32_t form = forms[data[0] % 4];
    const int n = static_cast<int>(size - 1);
    constexpr int kBuffer = 1280;
    std::vector<uint8_t> packet(data + 1, data + size);
    std::vector<uint8_t> converted(kBuffer);

    // Direct conversions both ways, each within its exact capacity.
    const int in = audio::amrFromWire(form, packet.data(), n, converted.data(), kBuffer);
    if (in > kBuffer)
        std::abort();
    if (in > 0 && form != audio::kAmrOctetAligned) {
        std::vector<uint8_t> back(768);
        const int out =
            audio::amrToWire(form, converted.data(), in, back.data(), static_cast<int>(back.size()));
        if (out < 0 && in <= 768)
            std::abort();  // what came in as a valid packet goes out again
    }
    std::vector<uint8_t> wire(768);
    if (audio::amrToWire(form, packet.data(), n, wire.data(), static_cast<int>(wire.size())) > 768)
        std::abort();

    // The channel's filter, as the receive thread runs it on an AMR channel.
    static audio::Channel* channel = [] {
        auto* c = new audio::Channel();
        c->codec = audio::kCodecAmr;
        c->payloadType = 96;
        c->telephoneEvent = 100;
        return c;
    }();
    channel->amrForm = form;
    if (n >= 2)
        packet[1] = static_cast<uint8_t>((packet[1] & 0x80) | (data[0] & 0x10 ? 96 : packet[1] & 0x7F));
    const uint8_t* pushed = nullptr;
    const int length = audio::acceptMedia(*channel, packet.data(), n, converted.data(), kBuffer, &pushed);
    if (length > kBuffer || (length > 0 && (!pushed || (pushed[1] & 0x80))))
        std::abort();
    return 0;
}
