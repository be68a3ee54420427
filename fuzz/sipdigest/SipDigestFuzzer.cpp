// Fuzz target of the digest library: each input is the value of a WWW-Authenticate (first byte
// even) or Proxy-Authenticate challenge in a 401/407 answer to a REGISTER the stack has just sent;
// the answer goes through the stack and AuthProcessIncomingMsg, with an MD5 user or, for every
// third input, an AKA user (so base64 nonces reach Milenage).
#include "platform/sipwire/SipAuth.h"
#include "platform/sipwire/sipwire.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::string g_last;
uint64_t g_now = 1000000;

uint64_t Now()
{
    return g_now;
}

int Capture(qsip_message* message, const char*, int)
{
    AuthProcessOutgoingMsg(message);
    char* text = nullptr;
    size_t length = 0;
    if (qsip_message_to_str(message, &text, &length) == 0) {
        g_last.assign(text, length);
        qsip_free(text);
    }
    return 0;
}

// The answer to the request text with status and one extra header line.
std::string Answer(const std::string& request, int status, const std::string& header)
{
    std::string out = "SIP/2.0 " + std::to_string(status) + " Challenge\r\n";
    size_t pos = 0;
    while (pos < request.size()) {
        size_t end = request.find("\r\n", pos);
        if (end == std::string::npos || end == pos)
            break;
        std::string line = request.substr(pos, end - pos);
        for (const char* name : {"Via:", "From:", "Call-ID:", "CSeq:"})
            if (line.compare(0, std::string(name).size(), name) == 0)
                out += line + "\r\n";
        if (line.compare(0, 3, "To:") == 0)
            out += line + ";tag=f1\r\n";
        pos = end + 2;
    }
    return out + header + "\r\nContent-Length: 0\r\n\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = [] {
        sipwire_set_clock(&Now);
        sipwire_init();
        AuthInit();
        sipwire_set_callback_send_sip_msg(&Capture);
        return true;
    }();
    (void)started;
    if (size == 0)
        return 0;
    static int round = 0;
    user_info user{};
    user.mode = ++round % 3 == 0 ? 3 : 2;
    user.user_uri = "sip:alice@mirel.test";
    user.impi = "alice";
    user.password = "pw";
    AuthSetUser(&user);

    bool proxy = data[0] & 1;
    std::string value(reinterpret_cast<const char*>(data) + 1, size - 1);
    qsip_message* reg = nullptr;
    int rid = sipwire_register_build_initial_register(&reg, "<sip:alice@mirel.test>", "sip:mirel.test",
                                                      nullptr, 60);
    if (rid > 0 && sipwire_register_send_register(rid, reg) == 0) {
        std::string answer = Answer(g_last, proxy ? 407 : 401,
                                    (proxy ? "Proxy-Authenticate: " : "WWW-Authenticate: ") + value);
        sipwire_handle_incoming_message(answer.data(), answer.size(), 0, "127.0.0.1", 5080);
        while (sipwire_event* e = sipwire_event_get()) {
            AuthProcessIncomingMsg(e);
            sipwire_event_free(e);
        }
    }
    sipwire_register_remove(rid);
    g_now += 40000;
    sipwire_execute();
    while (sipwire_event* e = sipwire_event_get())
        sipwire_event_free(e);
    return 0;
}
