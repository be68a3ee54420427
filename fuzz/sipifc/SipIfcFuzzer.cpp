// Fuzz target of the initial filter criteria: outside bytes are a "sip_ifc.conf" text that is
// loaded into a rule table, and a fixed set of INVITEs (with Accept-Contact, Contact, User-Agent
// and SDP bodies) is routed through it.
#include "components/callsig/CIFC.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The INVITEs, freed at exit.
struct Invites
{
    std::vector<qsip_message*> all;
    Invites();
    ~Invites()
    {
        for (qsip_message* m : all)
            qsip_message_free(m);
    }
};

Invites::Invites()
{
    const char* head =
        "INVITE sip:bob@mirel.test SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:5080;branch=z9hG4bK1\r\n"
        "From: <sip:alice@mirel.test>;tag=1\r\nTo: <sip:bob@mirel.test>\r\nCall-ID: c1\r\nCSeq: 1 INVITE\r\n";
    const std::string sdp =
        "v=0\r\no=a 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
        "m=audio 10500 RTP/AVP 0 8\r\na=rtpmap:0 PCMU/8000\r\nm=video 10600 RTP/AVP 96\r\na=rtpmap:96 "
        "H264/90000\r\n";
    const std::string texts[] = {
        std::string(head) + "\r\n",
        std::string(head) +
            "Accept-Contact: *;+g.3gpp.icsi-ref=\"urn%3Aa\";explicit\r\nUser-Agent: Mirel\r\n\r\n",
        std::string(head) +
            "Contact: <sip:alice@h>;+sip.instance=\"<urn:1>\"\r\nContent-Type: application/sdp\r\n" +
            "Content-Length: " + std::to_string(sdp.size()) + "\r\n\r\n" + sdp,
        std::string(head) +
            "Content-Type: multipart/mixed;boundary=b\r\nContent-Length: " + std::to_string(sdp.size() + 60) +
            "\r\n\r\n--b\r\nContent-Type: application/sdp\r\n\r\n" + sdp + "--b--\r\n",
    };
    for (const std::string& t : texts) {
        qsip_message* m = nullptr;
        if (qsip_message_init(&m) == 0 && qsip_message_parse(m, t.data(), t.size()) == 0)
            all.push_back(m);
        else
            qsip_message_free(m);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Invites invites;
    CALLSIG::CIFCTable table;
    table.LoadText(std::string(reinterpret_cast<const char*>(data), size));
    for (qsip_message* m : invites.all)
        table.Route(m);
    return 0;
}
