#include "components/callparts/CallSdp.h"

#include "platform/sipwire/sdp.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace callparts {
namespace {

struct SdpDeleter
{
    void operator()(sdp_message_t* m) const { sdp_message_free(m); }
};

bool ParseNumber(const char* text, long low, long high, long& value)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return *end == 0 && value >= low && value <= high;
}

// A usable unicast IPv4 address to send to.
bool UsableAddress(const char* text)
{
    in_addr a{};
    if (!text || ::inet_pton(AF_INET, text, &a) != 1)
        return false;
    const uint32_t host = ntohl(a.s_addr);
    return host != 0 && host != 0xffffffffu && (host >> 28) != 0xe;
}

}  // namespace

const char* CodecName(int payloadType)
{
    switch (payloadType) {
        case 0:
            return "PCMU";
        case 8:
            return "PCMA";
        default:
            return "";
    }
}

bool ParsePeerSdp(const std::string& text, PeerMedia& media, std::string* reason)
{
    auto fail = [reason](const char* why) {
        if (reason)
            *reason = why;
        return false;
    };
    media = PeerMedia();
    if (text.empty())
        return fail("no sdp");
    sdp_message_t* raw = nullptr;
    if (sdp_message_init(&raw) != 0)
        return fail("no sdp");
    std::unique_ptr<sdp_message_t, SdpDeleter> sdp(raw);
    if (sdp_message_parse(sdp.get(), text.c_str()) != 0)
        return fail("bad sdp");
    int audio = -1;
    for (int pos = 0; pos < 64; ++pos) {
        const char* kind = sdp_message_m_media_get(sdp.get(), pos);
        if (!kind)
            break;
        if (std::strcmp(kind, "audio") == 0) {
            audio = pos;
            break;
        }
    }
    if (audio < 0)
        return fail("no audio");
    const char* proto = sdp_message_m_proto_get(sdp.get(), audio);
    if (!proto || std::strcmp(proto, "RTP/AVP") != 0)
        return fail("bad transport");
    long port = 0;
    // Port 0 is a refused stream; an odd port leaves no room for RTCP on port + 1 by convention,
    // but is taken as given. The highest port must leave port + 1 for RTCP.
    if (!ParseNumber(sdp_message_m_port_get(sdp.get(), audio), 1, 65534, port))
        return fail("bad port");
    const char* number = sdp_message_m_number_of_port_get(sdp.get(), audio);
    long count = 1;
    if (number && *number && (!ParseNumber(number, 1, 1, count)))
        return fail("bad port");
    const char* address = sdp_message_c_addr_get(sdp.get(), audio, 0);
    const char* addrType = sdp_message_c_addrtype_get(sdp.get(), audio, 0);
    if (!address) {
        address = sdp_message_c_addr_get(sdp.get(), -1, 0);
        addrType = sdp_message_c_addrtype_get(sdp.get(), -1, 0);
    }
    if (!addrType || std::strcmp(addrType, "IP4") != 0 || !UsableAddress(address))
        return fail("bad address");
    media.address = address;
    media.port = static_cast<int>(port);
    for (int pos = 0;; ++pos) {
        const char* pt = sdp_message_m_payload_get(sdp.get(), audio, pos);
        if (!pt)
            break;
        long value = 0;
        if (!ParseNumber(pt, 0, 127, value))
            return fail("bad payload type");
        if (std::find(media.payloadTypes.begin(), media.payloadTypes.end(), value) ==
            media.payloadTypes.end())
            media.payloadTypes.push_back(static_cast<int>(value));
    }
    for (int pos = 0;; ++pos) {
        sdp_attribute_t* attribute = sdp_message_attribute_get(sdp.get(), audio, pos);
        if (!attribute)
            break;
        if (!attribute->a_att_field || std::strcmp(attribute->a_att_field, "rtpmap") != 0 ||
            !attribute->a_att_value)
            continue;
        const char* value = attribute->a_att_value;
        char* end = nullptr;
        const long pt = std::strtol(value, &end, 10);
        if (end == value || pt < 0 || pt > 127)
            continue;
        while (*end == ' ')
            ++end;
        if (strncasecmp(end, "telephone-event/8000", 20) == 0 &&
            std::find(media.payloadTypes.begin(), media.payloadTypes.end(), pt) != media.payloadTypes.end())
            media.telephoneEvent = static_cast<int>(pt);
    }
    return true;
}

Negotiated Negotiate(const std::string& peerSdp, const std::vector<int>& ours, bool use2833)
{
    Negotiated result;
    PeerMedia media;
    if (!ParsePeerSdp(peerSdp, media, &result.reason))
        return result;
    for (int pt : media.payloadTypes) {
        if (*CodecName(pt) && std::find(ours.begin(), ours.end(), pt) != ours.end()) {
            result.payloadType = pt;
            break;
        }
    }
    if (result.payloadType < 0) {
        result.reason = "no common codec";
        return result;
    }
    result.ok = true;
    result.address = media.address;
    result.port = media.port;
    result.telephoneEvent = use2833 && media.telephoneEvent == kTelephoneEventPt;
    return result;
}

std::string BuildSdp(const std::string& address, int port, uint64_t sessionId, uint64_t version,
                     const std::vector<int>& payloadTypes, bool use2833)
{
    std::string list, maps;
    for (int pt : payloadTypes) {
        if (!*CodecName(pt))
            continue;
        list += " " + std::to_string(pt);
        maps += "a=rtpmap:" + std::to_string(pt) + " " + CodecName(pt) + "/8000\r\n";
    }
    if (use2833) {
        list += " " + std::to_string(kTelephoneEventPt);
        maps += "a=rtpmap:" + std::to_string(kTelephoneEventPt) + " telephone-event/8000\r\n" +
                "a=fmtp:" + std::to_string(kTelephoneEventPt) + " 0-15\r\n";
    }
    return "v=0\r\n"
           "o=- " +
           std::to_string(sessionId) + " " + std::to_string(version) + " IN IP4 " + address +
           "\r\n"
           "s=-\r\n"
           "c=IN IP4 " +
           address +
           "\r\n"
           "t=0 0\r\n"
           "m=audio " +
           std::to_string(port) + " RTP/AVP" + list + "\r\n" + maps +
           "a=ptime:20\r\n"
           "a=sendrecv\r\n";
}

}  // namespace callparts
