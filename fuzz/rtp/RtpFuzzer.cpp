// Each input is a datagram for a running media session: the first byte says whether it arrives on
// the RTCP socket (bit 0) and whether it comes from the session's peer or from another port (bit
// 1); the rest is the datagram. The engine then runs one turn, so what was handed over is parsed,
// buffered and decoded. Whatever is dropped must be counted.
#include "components/callparts/MediaService.h"
#include "platform/voxcore/EngineControl.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <string>

namespace {

struct Session
{
    callparts::MediaService media;
    int id = -1;
    sockaddr_in peer{};
    Session()
    {
        setenv("MIREL_AUDIO_DEVICE", "null", 1);
        voxcore::setManualClock(true);
        media.Start(false);
        media.Configure("127.0.0.1", {0, 8}, true);
        std::string sdp;
        id = media.Offer(sdp, nullptr);
        media.TakeAnswer(id,
                         "v=0\r\no=p 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                         "m=audio 9 RTP/AVP 0 101\r\na=rtpmap:101 telephone-event/8000\r\n",
                         nullptr);
        peer.sin_family = AF_INET;
        peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Session* s = new Session;
    if (size < 1)
        return 0;
    const bool rtcp = data[0] & 1, foreign = data[0] & 2;
    sockaddr_in from = s->peer;
    from.sin_port = htons(static_cast<uint16_t>((rtcp ? 10 : 9) + (foreign ? 100 : 0)));
    callparts::MediaService::SessionInfo before, after;
    s->media.Info(s->id, before);
    const bool handed = s->media.Deliver(s->id, rtcp, data + 1, size - 1, from);
    voxcore::step(1);
    s->media.Info(s->id, after);
    if (!handed && after.dropped == before.dropped)
        std::abort();  // a datagram refused here must be counted
    return 0;
}
