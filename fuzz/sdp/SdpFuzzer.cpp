// Fuzz target of the SDP readers: outside bytes (made a text) go through the call components' own
// reading of a peer's SDP and its negotiation, whose outcome must hold together, and through the
// stack's parse front, whose media list is walked and printed back. The parser itself is a system
// library the fuzzer cannot see into; what it learns comes from the project's code around it.
#include "components/callparts/CallSdp.h"
#include "platform/sipwire/sdp.h"

#include <osipparser2/osip_port.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A negotiation either names its reason or agrees on one of ours that the peer listed, at the
// peer's address and port; and our answer to it reads back as what was agreed.
void CheckNegotiation(const std::string& text, const std::vector<int>& ours, bool use2833)
{
    const callparts::Negotiated n = callparts::Negotiate(text, ours, use2833);
    if (!n.ok) {
        if (n.reason.empty())
            std::abort();
        return;
    }
    callparts::PeerMedia peer;
    std::string reason;
    if (!callparts::ParsePeerSdp(text, peer, &reason) || n.address != peer.address || n.port != peer.port ||
        std::find(ours.begin(), ours.end(), n.payloadType) == ours.end() ||
        std::find(peer.payloadTypes.begin(), peer.payloadTypes.end(), n.payloadType) ==
            peer.payloadTypes.end())
        std::abort();
    const std::string answer =
        callparts::BuildSdp("127.0.0.1", 40000, 1, 1, {n.payloadType}, n.telephoneEvent);
    callparts::PeerMedia back;
    if (!callparts::ParsePeerSdp(answer, back, &reason) || back.port != 40000 || back.payloadTypes.empty() ||
        back.payloadTypes.front() != n.payloadType || (back.telephoneEvent >= 0) != n.telephoneEvent)
        std::abort();
}

void Walk(const std::string& text)
{
    sdp_message_t* sdp = nullptr;
    if (sdp_message_init(&sdp) != 0)
        return;
    if (sdp_message_parse(sdp, text.c_str()) == 0) {
        size_t total = 0;
        for (int i = 0; auto* media = static_cast<sdp_media_t*>(sdp_list_get(&sdp->m_medias, i)); ++i) {
            total += media->m_media ? std::string(media->m_media).size() : 0;
            total += media->m_port ? std::string(media->m_port).size() : 0;
            for (int j = 0; auto* a = static_cast<sdp_attribute_t*>(sdp_list_get(&media->a_attributes, j));
                 ++j) {
                total += a->a_att_field ? std::string(a->a_att_field).size() : 0;
                total += a->a_att_value ? std::string(a->a_att_value).size() : 0;
            }
            for (int j = 0; auto* c = static_cast<sdp_connection_t*>(sdp_list_get(&media->c_connections, j));
                 ++j)
                total += c->c_addr ? std::string(c->c_addr).size() : 0;
            for (int j = 0; auto* f = static_cast<char*>(sdp_list_get(&media->m_payloads, j)); ++j)
                total += std::string(f).size();
        }
        char* printed = nullptr;
        if (sdp_message_to_str(sdp, &printed) == 0)
            osip_free(printed);
        (void)total;
    }
    sdp_message_free(sdp);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // As an offer: in the offerer's order, with and without events; as an answer to one codec.
    CheckNegotiation(text, {0, 8}, true);
    CheckNegotiation(text, {8}, false);
    Walk(text);
    return 0;
}
