// SDP of the call components: the offer and answer that mediaport writes for its media sessions,
// and the reading of a peer's offer or answer, which decides the codec and the one address and port
// that the session sends to and hears from. Only the first audio stream counts; G.711 (PCMU 0,
// PCMA 8) is what the engine speaks, with RFC 2833 events on payload type 101.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace callparts {

constexpr int kTelephoneEventPt = 101;

// What a peer's SDP says of its first audio stream.
struct PeerMedia
{
    std::string address;            // IPv4, from the stream's or the session's c= line
    int port = 0;                   // RTP; RTCP on port + 1
    std::vector<int> payloadTypes;  // in the peer's order of preference
    int telephoneEvent = -1;        // payload type of "telephone-event/8000", -1 without
};

// The outcome of a negotiation: the codec both sides have, or why there is none.
struct Negotiated
{
    bool ok = false;
    std::string reason;  // when !ok: "no audio", "bad address", "bad port", "no common codec", ...
    std::string address;
    int port = 0;
    int payloadType = -1;
    bool telephoneEvent = false;  // both sides take RFC 2833 events on 101
};

// Reads a peer's SDP; false (with the reason) when it does not parse or has no usable audio stream.
bool ParsePeerSdp(const std::string& text, PeerMedia& media, std::string* reason);

// Picks the first of the peer's payload types that is in `ours` (an offer is answered in the
// offerer's order; an answer names the one the answerer took).
Negotiated Negotiate(const std::string& peerSdp, const std::vector<int>& ours, bool use2833);

// An SDP body: one audio stream on address:port with the payload types given (and 101 for events
// when use2833), sendrecv.
std::string BuildSdp(const std::string& address, int port, uint64_t sessionId, uint64_t version,
                     const std::vector<int>& payloadTypes, bool use2833);

// The rtpmap name of a G.711 payload type ("PCMU", "PCMA"), "" for another.
const char* CodecName(int payloadType);

}  // namespace callparts
