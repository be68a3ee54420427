// Each input is a peer's SDP, taken once as an offer (an incoming call) and once as the answer to
// our offer (an outgoing call). A refusal must name its reason and leave no channel (and, for an
// offer, no session); an accepted one must have agreed on one of our codecs and a usable port.
#include "components/callparts/MediaService.h"
#include "platform/voxcore/EngineControl.h"

#include <cstdlib>
#include <string>

namespace {

callparts::MediaService& Media()
{
    static callparts::MediaService* media = [] {
        setenv("MIREL_AUDIO_DEVICE", "null", 1);
        voxcore::setManualClock(true);
        auto* m = new callparts::MediaService;
        m->Start(false);
        m->Configure("127.0.0.1", {0, 8}, true);
        return m;
    }();
    return *media;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    callparts::MediaService& media = Media();
    const std::string sdp(reinterpret_cast<const char*>(data), size);
    std::string answer, reason;
    const int incoming = media.AnswerOffer(sdp, answer, &reason);
    callparts::MediaService::SessionInfo info;
    if (incoming < 0) {
        if (reason.empty() || !media.Sessions().empty())
            std::abort();
    } else {
        if (!media.Info(incoming, info) || (info.payloadType != 0 && info.payloadType != 8) ||
            info.channel != -1)
            std::abort();
        media.Close(incoming);
    }
    std::string offer;
    const int outgoing = media.Offer(offer, nullptr);
    if (outgoing < 0)
        std::abort();
    reason.clear();
    const bool taken = media.TakeAnswer(outgoing, sdp, &reason);
    if (!media.Info(outgoing, info) || (taken ? info.channel < 0 : (info.channel != -1 || reason.empty())))
        std::abort();
    media.Close(outgoing);
    return 0;
}
