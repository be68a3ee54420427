// Fuzz target of the SIP message templates: outside bytes are a "sip_cfg.conf" text; every
// template it gives the component (for a fixed set of services and methods) is expanded with fixed
// placeholder values and its headers copied onto a fixed SUBSCRIBE.
#include "components/callsig/VelkSipConf.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

qsip_message* Request()
{
    const std::string text =
        "SUBSCRIBE sip:bob@mirel.test SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:5070;branch=z9hG4bK1\r\n"
        "From: \"A\" <sip:alice@mirel.test>;tag=1\r\nTo: <sip:bob@mirel.test>\r\nCall-ID: c1\r\nCSeq: 1 "
        "SUBSCRIBE\r\n"
        "Contact: <sip:alice@127.0.0.1:5070>\r\nEvent: presence\r\nExpires: 600\r\nContent-Length: 0\r\n\r\n";
    qsip_message* m = nullptr;
    qsip_message_init(&m);
    qsip_message_parse(m, text.data(), text.size());
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CALLSIG::CVelkSipConfMgr store("EVENTWATCH");
    store.InitialFromText(std::string(reinterpret_cast<const char*>(data), size));
    CALLSIG::CVelkSipConf conf;
    conf.SetTransferCell(
        {{"to", "sip:bob@mirel.test"}, {"from", "sip:alice@mirel.test"}, {"ua", "Mirel 1.0"}});
    for (const char* service : {"PRESENCE", "REG", "A", "B"})
        for (const char* method : {"SUBSCRIBE", "PUBLISH", "NOTIFY"}) {
            std::string text = store.GetMethod(service, method);
            if (text.empty() || conf.TransferToSip(text) != 0)
                continue;
            qsip_message* out = Request();
            conf.SipMessageConfig(out);
            qsip_message_to_text(out);
            qsip_message_free(out);
        }
    return 0;
}
