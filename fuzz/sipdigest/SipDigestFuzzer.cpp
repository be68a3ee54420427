// Fuzz target of the digest library: each input is the value of a WWW-Authenticate (first byte
// even) or Proxy-Authenticate challenge in a 401/407 answer to a REGISTER the stack has just sent;
// the answer goes through the stack and AuthProcessIncomingMsg, with an MD5 user or, for every
// third input, an AKA user (so base64 nonces reach Milenage). The stack runs on the tests'
// in-memory peer.
#include "platform/sipwire/SipAuth.h"
#include "tests/platform/sipwire/SipTestPeer.h"

#include <cstddef>
#include <cstdint>
#include <string>

using siptest::StackPeer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static StackPeer peer;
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
        auto sent = peer.TakeSent();
        if (!sent.empty()) {
            std::string header = (proxy ? "Proxy-Authenticate: " : "WWW-Authenticate: ") + value + "\n";
            peer.Deliver(StackPeer::Answer(sent.back().text, proxy ? 407 : 401, header));
            for (auto& e : peer.TakeEvents())
                AuthProcessIncomingMsg(e.get());
        }
    }
    sipwire_register_remove(rid);
    peer.Advance(40000, 40000);
    peer.TakeEvents();
    peer.TakeSent();
    return 0;
}
