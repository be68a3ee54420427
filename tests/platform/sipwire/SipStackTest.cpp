// The stack with an in-memory peer on a fake clock: subscriptions (events 28, 53, 76 with their
// ids, NOTIFY answered by the layer, the 4XX re-request), a challenge answered once, incoming and
// outgoing calls, bad datagrams, and what the library log leaves out.
#include "platform/sipwire/Milenage.h"
#include "platform/sipwire/SipAuth.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/sipwire/SipTestPeer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

using siptest::Event;
using siptest::StackPeer;

namespace {

std::string Param(const std::string& header, const std::string& name)
{
    std::smatch m;
    std::regex re(name + "=\"?([^\",;]*)\"?");
    return std::regex_search(header, m, re) ? m[1].str() : std::string();
}

int CSeq(const std::string& text)
{
    return std::atoi(StackPeer::Header(text, "CSeq").c_str());
}

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find("\r\n"));
}

// A request from the peer (127.0.0.1:5080) to us.
std::string PeerRequest(const std::string& method, const std::string& callId, const std::string& fromTag,
                        const std::string& toTag, int cseq, const std::string& extra = std::string(),
                        const std::string& branch = "z9hG4bKpeer")
{
    std::string to = "<sip:alice@mirel.test>" + (toTag.empty() ? std::string() : ";tag=" + toTag);
    return StackPeer::Crlf(
        method + " sip:alice@127.0.0.1:5070 SIP/2.0\n" + "Via: SIP/2.0/UDP 127.0.0.1:5080;branch=" + branch +
        callId + std::to_string(cseq) + "\n" + "From: <sip:bob@mirel.test>;tag=" + fromTag + "\n" + "To: " +
        to + "\n" + "Call-ID: " + callId + "\n" + "CSeq: " + std::to_string(cseq) + " " + method + "\n" +
        "Contact: <sip:bob@127.0.0.1:5080>\n" + "Max-Forwards: 70\n" + extra + "Content-Length: 0\n\n");
}

struct Subscribed
{
    int sid = 0;
    int did = 0;
    std::string subscribe;  // the SUBSCRIBE as sent
};

Subscribed Subscribe(StackPeer& peer)
{
    Subscribed s;
    qsip_message* m = nullptr;
    sipwire_lock();
    EXPECT_EQ(sipwire_subscribe_build_initial_subscribe(&m, "<sip:bob@mirel.test>", "<sip:alice@mirel.test>",
                                                        600, "presence"),
              0);
    EXPECT_EQ(sipwire_subscribe_send_initial_subscribe(m, &s.sid), 0);
    // Handed over inside the lock: nothing goes out before the unlock.
    EXPECT_TRUE(peer.TakeSent().empty());
    sipwire_unlock();
    auto sent = peer.TakeSent();
    EXPECT_EQ(sent.size(), 1u);
    if (!sent.empty())
        s.subscribe = sent[0].text;
    return s;
}

}  // namespace

TEST(SipStack, SubscriptionEventsCarryTheirIdsAndNotifyIsAnsweredByTheLayer)
{
    StackPeer peer;
    Subscribed s = Subscribe(peer);
    ASSERT_GT(s.sid, 0);
    EXPECT_EQ(FirstLine(s.subscribe), "SUBSCRIBE sip:bob@mirel.test SIP/2.0");
    EXPECT_EQ(StackPeer::Header(s.subscribe, "Event"), "presence");
    EXPECT_EQ(StackPeer::Header(s.subscribe, "Expires"), "600");

    // Garbage in between changes nothing.
    for (const std::string& bad : {std::string("hello"), std::string("SIP/2.0 200 OK\r\n\r\n"),
                                   std::string("NOTIFY sip:a SIP/2.0\r\nCSeq: 1 NOTIFY\r\n\r\n")})
        EXPECT_EQ(peer.Deliver(bad), -1);
    EXPECT_TRUE(peer.TakeSent().empty());

    ASSERT_EQ(peer.Deliver(
                  StackPeer::Answer(s.subscribe, 200, "Contact: <sip:bob@127.0.0.1:5080>\nExpires: 600\n")),
              0);
    Event answered = peer.Next(SIPWIRE_SUBSCRIPTION_ANSWERED);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->sid, s.sid);
    EXPECT_GT(answered->tid, 0);
    EXPECT_GT(answered->did, 0);
    EXPECT_EQ(qsip_message_get_status_code(answered->message), 200);
    int did = answered->did;

    std::string callId = StackPeer::Header(s.subscribe, "Call-ID");
    std::string ourTag = Param(StackPeer::Header(s.subscribe, "From"), "tag");
    ASSERT_EQ(peer.Deliver(PeerRequest("NOTIFY", callId, "peer1", ourTag, 1,
                                       "Event: presence\nSubscription-State: active;expires=600\n")),
              0);
    auto sent = peer.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(FirstLine(sent[0].text).substr(0, 11), "SIP/2.0 200");
    EXPECT_EQ(StackPeer::Header(sent[0].text, "CSeq"), "1 NOTIFY");
    EXPECT_EQ(sent[0].port, 5080);
    Event notify = peer.Next(SIPWIRE_SUBSCRIPTION_NOTIFY);
    ASSERT_TRUE(notify);
    EXPECT_EQ(notify->sid, s.sid);
    EXPECT_EQ(notify->did, did);
    EXPECT_GT(notify->tid, answered->tid);

    // A refresh within the dialog: next CSeq, the peer's tag, sent to the preset route.
    qsip_message* refresh = nullptr;
    ASSERT_EQ(sipwire_subscribe_build_refresh_subscribe(&refresh, s.sid, did, 300), 0);
    ASSERT_EQ(sipwire_subscribe_send_refresh_subscribe(s.sid, did, refresh), 0);
    sent = peer.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(FirstLine(sent[0].text), "SUBSCRIBE sip:bob@127.0.0.1:5080 SIP/2.0");
    EXPECT_EQ(CSeq(sent[0].text), 2);
    EXPECT_EQ(Param(StackPeer::Header(sent[0].text, "To"), "tag"), "peer1");
    EXPECT_EQ(StackPeer::Header(sent[0].text, "Expires"), "300");

    // NOTIFY terminated ends the subscription: answered, reported, and forgotten.
    ASSERT_EQ(peer.Deliver(PeerRequest("NOTIFY", callId, "peer1", ourTag, 2,
                                       "Event: presence\nSubscription-State: terminated;reason=timeout\n")),
              0);
    sent = peer.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(FirstLine(sent[0].text).substr(0, 11), "SIP/2.0 200");
    Event last = peer.Next(SIPWIRE_SUBSCRIPTION_NOTIFY);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->sid, s.sid);
    EXPECT_EQ(sipwire_subscribe_build_refresh_subscribe(&refresh, s.sid, did, 300), -1);

    // A NOTIFY of no subscription is refused and reported to nobody.
    ASSERT_EQ(peer.Deliver(PeerRequest("NOTIFY", "other", "x", "y", 1, "Event: presence\n")), 0);
    sent = peer.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(FirstLine(sent[0].text).substr(0, 11), "SIP/2.0 481");
    EXPECT_FALSE(peer.Next(SIPWIRE_SUBSCRIPTION_NOTIFY));
}

TEST(SipStack, UnansweredSubscribeEndsAfterTimerFOnTheStackClock)
{
    StackPeer peer;
    Subscribed s = Subscribe(peer);
    // T1 500 ms: sent again after 0.5, 1.5, 3.5, 7.5 s and then every 4 s; Timer F after 32 s.
    peer.Advance(31900);
    EXPECT_EQ(peer.TakeSent().size(), 10u);
    EXPECT_FALSE(peer.Next(SIPWIRE_SUBSCRIPTION_NOANSWER));
    peer.Advance(200);
    Event timeout = peer.Next(SIPWIRE_SUBSCRIPTION_NOANSWER);
    ASSERT_TRUE(timeout);
    EXPECT_EQ(timeout->sid, s.sid);
    EXPECT_GT(timeout->tid, 0);
    EXPECT_EQ(timeout->message, nullptr);

    // T1 and Timer F come from a setting.
    sipwire_set_timers(100, 2000);
    Subscribed quick = Subscribe(peer);
    peer.Advance(2100);
    Event early = peer.Next(SIPWIRE_SUBSCRIPTION_NOANSWER);
    ASSERT_TRUE(early);
    EXPECT_EQ(early->sid, quick.sid);
}

TEST(SipStack, SubscribeThatCannotBeSentIsReported)
{
    StackPeer peer;
    StackPeer::FailSends(true);
    Subscribed s = Subscribe(peer);
    Event failed = peer.Next(SIPWIRE_SUBSCRIPTION_TRANSPORT_ERROR);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->sid, s.sid);
    EXPECT_GT(failed->tid, 0);
    // Once, however often the transaction tries again.
    peer.Advance(40000, 100);
    EXPECT_FALSE(peer.Next(SIPWIRE_SUBSCRIPTION_TRANSPORT_ERROR));
}

TEST(SipStack, HeldSendsGoOutAtTheLastReleaseAndAFailureIsStillReported)
{
    StackPeer peer;
    sipwire_hold_sends();
    sipwire_hold_sends();
    qsip_message* m = nullptr;
    ASSERT_EQ(sipwire_subscribe_build_initial_subscribe(&m, "<sip:bob@mirel.test>", "<sip:alice@mirel.test>",
                                                        600, "presence"),
              0);
    int sid = 0;
    ASSERT_EQ(sipwire_subscribe_send_initial_subscribe(m, &sid), 0);
    EXPECT_TRUE(peer.TakeSent().empty());
    // Another thread's sends are not held.
    std::thread([] {
        qsip_message* other = nullptr;
        ASSERT_EQ(sipwire_message_build_request(&other, "MESSAGE", "<sip:bob@mirel.test>",
                                                "<sip:alice@mirel.test>", nullptr),
                  0);
        ASSERT_GT(sipwire_message_send_request(other), 0);
    }).join();
    auto other = peer.TakeSent();
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(FirstLine(other[0].text).substr(0, 7), "MESSAGE");
    sipwire_send_held();
    EXPECT_TRUE(peer.TakeSent().empty());
    StackPeer::FailSends(true);
    sipwire_send_held();
    auto sent = peer.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(FirstLine(sent[0].text).substr(0, 9), "SUBSCRIBE");
    Event failed = peer.Next(SIPWIRE_SUBSCRIPTION_TRANSPORT_ERROR);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->sid, sid);
    // An unmatched release changes nothing.
    sipwire_send_held();
}

TEST(SipStack, RefusedSubscribeIsSentAgainWithNewCSeqAndEditedExpires)
{
    StackPeer peer;
    Subscribed s = Subscribe(peer);
    ASSERT_EQ(peer.Deliver(StackPeer::Answer(s.subscribe, 423, "Min-Expires: 1800\n")), 0);
    Event refused = peer.Next(SIPWIRE_SUBSCRIPTION_ANSWERED);
    ASSERT_TRUE(refused);
    EXPECT_EQ(qsip_message_get_status_code(refused->message), 423);
    EXPECT_EQ(refused->did, 0);

    sipwire_lock();
    qsip_message* again = nullptr;
    ASSERT_EQ(sipwire_build_new_request_for_4XX(s.sid, refused->did, refused->tid, &again), 0);
    ASSERT_EQ(sipwire_send_new_request_for_4XX(s.sid, refused->did, refused->tid, again), 0);
    // Still editable until the unlock.
    qsip_header* expires = nullptr;
    ASSERT_GE(qsip_message_header_get_byname(again, "expires", 0, &expires), 0);
    ASSERT_EQ(qsip_header_set_value(again, expires, "1800"), 0);
    EXPECT_TRUE(peer.TakeSent().empty());
    sipwire_unlock();

    auto sent = peer.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(CSeq(sent[0].text), CSeq(s.subscribe) + 1);
    EXPECT_EQ(StackPeer::Header(sent[0].text, "Expires"), "1800");
    EXPECT_EQ(StackPeer::Header(sent[0].text, "Call-ID"), StackPeer::Header(s.subscribe, "Call-ID"));
    EXPECT_NE(Param(StackPeer::Header(sent[0].text, "Via"), "branch"),
              Param(StackPeer::Header(s.subscribe, "Via"), "branch"));
    // The ids must belong together.
    EXPECT_EQ(sipwire_build_new_request_for_4XX(s.sid + 1000, 0, refused->tid, &again), -1);

    ASSERT_EQ(peer.Deliver(StackPeer::Answer(sent[0].text, 200)), 0);
    Event ok = peer.Next(SIPWIRE_SUBSCRIPTION_ANSWERED);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->sid, s.sid);
    EXPECT_GT(ok->did, 0);
}

TEST(SipStack, AnsweredSubscribeEndsWithItsLastEventAndItsRequestStaysForARetry)
{
    StackPeer peer;
    Subscribed s = Subscribe(peer);
    const std::string refusal = StackPeer::Answer(s.subscribe, 423, "Min-Expires: 1800\n");
    ASSERT_EQ(peer.Deliver(refusal), 0);
    int tid = 0;
    {
        Event refused = peer.Next(SIPWIRE_SUBSCRIPTION_ANSWERED);
        ASSERT_TRUE(refused);
        tid = refused->tid;
        // While its event lives, the transaction does: its request is there to be sent again.
        sipwire_lock();
        qsip_message* request = sipwire_transaction_get_request(tid);
        sipwire_unlock();
        ASSERT_NE(request, nullptr);
        qsip_message_free(request);
    }
    // Freed with its last event; a repeat of the answer reaches nobody.
    sipwire_lock();
    EXPECT_EQ(sipwire_transaction_get_request(tid), nullptr);
    sipwire_unlock();
    ASSERT_EQ(peer.Deliver(refusal), 0);
    EXPECT_TRUE(peer.TakeEvents().empty());
    EXPECT_TRUE(peer.TakeSent().empty());
    // The subscription still has the request for a retry.
    sipwire_lock();
    qsip_message* again = nullptr;
    ASSERT_EQ(sipwire_build_new_request_for_4XX(s.sid, 0, tid, &again), 0);
    ASSERT_EQ(sipwire_send_new_request_for_4XX(s.sid, 0, tid, again), 0);
    sipwire_unlock();
    auto sent = peer.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(CSeq(sent[0].text), CSeq(s.subscribe) + 1);
    EXPECT_EQ(StackPeer::Header(sent[0].text, "Call-ID"), StackPeer::Header(s.subscribe, "Call-ID"));
    EXPECT_EQ(StackPeer::Header(sent[0].text, "Event"), "presence");
}

TEST(SipStack, ChallengeIsAnsweredOnceAndNoSecretIsLogged)
{
    mireltest::TempFolder dir;
    StackPeer peer(dir.PathString());
    user_info user{};
    user.mode = 2;
    user.user_uri = "sip:alice@mirel.test";
    user.impi = "alice";
    user.password = "s3cret-pass";
    user.domain = "mirel.test";
    ASSERT_EQ(AuthSetUser(&user), 0);

    qsip_message* reg = nullptr;
    int rid = sipwire_register_build_initial_register(&reg, "<sip:alice@mirel.test>", "sip:mirel.test",
                                                      nullptr, 3600);
    ASSERT_GT(rid, 0);
    ASSERT_EQ(sipwire_register_send_register(rid, reg), 0);
    auto sent = peer.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    std::string first = sent[0].text;
    EXPECT_EQ(StackPeer::Header(first, "Authorization"), "");

    const std::string challenge =
        "WWW-Authenticate: Digest realm=\"mirel.test\", nonce=\"abc123\", qop=\"auth\", algorithm=MD5, "
        "opaque=\"op\"\n";
    ASSERT_EQ(peer.Deliver(StackPeer::Answer(first, 401, challenge)), 0);
    Event e = peer.Next(SIPWIRE_REGISTRATION_FAILURE);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->rid, rid);
    ASSERT_EQ(AuthProcessIncomingMsg(e.get()), 0);
    sent = peer.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    std::string second = sent[0].text;
    EXPECT_EQ(CSeq(second), CSeq(first) + 1);
    EXPECT_EQ(StackPeer::Header(second, "Call-ID"), StackPeer::Header(first, "Call-ID"));
    std::string auth = StackPeer::Header(second, "Authorization");
    EXPECT_EQ(Param(auth, "username"), "alice");
    EXPECT_EQ(Param(auth, "opaque"), "op");
    EXPECT_EQ(Param(auth, "nc"), "00000001");
    EXPECT_EQ(Param(auth, "response"),
              AuthDigestResponse("alice", "mirel.test", "s3cret-pass", "REGISTER", "sip:mirel.test", "abc123",
                                 "00000001", Param(auth, "cnonce"), "auth"));

    // A second challenge to the request sent with credentials is the caller's.
    ASSERT_EQ(peer.Deliver(StackPeer::Answer(second, 401, challenge)), 0);
    Event again = peer.Next(SIPWIRE_REGISTRATION_FAILURE);
    ASSERT_TRUE(again);
    EXPECT_EQ(AuthProcessIncomingMsg(again.get()), -1);
    EXPECT_TRUE(peer.TakeSent().empty());

    // The next REGISTER carries credentials at once, with the next nonce count.
    ASSERT_EQ(sipwire_register_build_register(&reg, rid, 0), 0);
    ASSERT_EQ(sipwire_register_send_register(rid, reg), 0);
    sent = peer.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(StackPeer::Header(sent[0].text, "Expires"), "0");
    EXPECT_EQ(Param(StackPeer::Header(sent[0].text, "Authorization"), "nc"), "00000002");
    ASSERT_EQ(peer.Deliver(StackPeer::Answer(sent[0].text, 200)), 0);
    Event ok = peer.Next(SIPWIRE_REGISTRATION_SUCCESS);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->rid, rid);

    sipwire_enable_log(0, nullptr);
    std::ifstream in(dir.File("sipwire.log"));
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("REGISTER sip:mirel.test"), std::string::npos);
    EXPECT_NE(log.str().find("Authorization: [redacted]"), std::string::npos);
    EXPECT_EQ(log.str().find("s3cret-pass"), std::string::npos);
    EXPECT_EQ(log.str().find(Param(auth, "response")), std::string::npos);
    EXPECT_EQ(log.str().find("Digest username"), std::string::npos);
}

TEST(SipStack, AkaChallengeIsAnsweredWithResOnlyWhenTheNetworkAuthenticates)
{
    // TS 35.208 test set 1: K, OPc, RAND, SQN, AMF; the nonce is base64(RAND || SQN^AK || AMF || MAC-A).
    const uint8_t k[16] = {0x46, 0x5b, 0x5c, 0xe8, 0xb1, 0x99, 0xb4, 0x9f,
                           0xaa, 0x5f, 0x0a, 0x2e, 0xe2, 0x38, 0xa6, 0xbc};
    const uint8_t opc[16] = {0xcd, 0x63, 0xcb, 0x71, 0x95, 0x4a, 0x9f, 0x4e,
                             0x48, 0xa5, 0x99, 0x4e, 0x37, 0xa0, 0x2b, 0xaf};
    const uint8_t rand[16] = {0x23, 0x55, 0x3c, 0xbe, 0x96, 0x37, 0xa8, 0x9d,
                              0x21, 0x8a, 0xe6, 0x4d, 0xae, 0x47, 0xbf, 0x35};
    const uint8_t sqn[6] = {0xff, 0x9b, 0xb4, 0xd0, 0xb6, 0x07};
    const uint8_t amf[2] = {0xb9, 0xb9};
    uint8_t mac[8], res[8], ak[6];
    sipwire_aka::F1(k, opc, rand, sqn, amf, mac, nullptr);
    sipwire_aka::F2345(k, opc, rand, res, nullptr, nullptr, ak);
    std::string raw(reinterpret_cast<const char*>(rand), 16);
    for (int i = 0; i < 6; ++i)
        raw += static_cast<char>(sqn[i] ^ ak[i]);
    raw += std::string(reinterpret_cast<const char*>(amf), 2);
    raw += std::string(reinterpret_cast<const char*>(mac), 8);
    auto base64 = [](const std::string& in) {
        static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        unsigned v = 0;
        int bits = 0;
        for (unsigned char c : in) {
            v = (v << 8) | c;
            bits += 8;
            while (bits >= 6) {
                bits -= 6;
                out += t[(v >> bits) & 63];
            }
        }
        if (bits)
            out += t[(v << (6 - bits)) & 63];
        while (out.size() % 4)
            out += '=';
        return out;
    };

    for (bool tampered : {false, true}) {
        SCOPED_TRACE(tampered);
        StackPeer peer;
        user_info user{};
        user.mode = 3;
        user.user_uri = "sip:alice@mirel.test";
        user.impi = "alice@mirel.test";
        user.password = "";
        std::memcpy(user.k, k, 16);
        std::memcpy(user.opc, opc, 16);
        ASSERT_EQ(AuthSetUser(&user), 0);
        std::string nonceRaw = raw;
        if (tampered)
            nonceRaw[31] = static_cast<char>(nonceRaw[31] ^ 1);
        std::string nonce = base64(nonceRaw);

        qsip_message* reg = nullptr;
        int rid = sipwire_register_build_initial_register(&reg, "<sip:alice@mirel.test>", "sip:mirel.test",
                                                          nullptr, 60);
        ASSERT_EQ(sipwire_register_send_register(rid, reg), 0);
        std::string first = peer.TakeSent().at(0).text;
        ASSERT_EQ(peer.Deliver(StackPeer::Answer(first, 401,
                                                 "WWW-Authenticate: Digest realm=\"ims.test\", nonce=\"" +
                                                     nonce + "\", qop=\"auth\", algorithm=AKAv1-MD5\n")),
                  0);
        Event e = peer.Next(SIPWIRE_REGISTRATION_FAILURE);
        ASSERT_TRUE(e);
        if (tampered) {
            EXPECT_EQ(AuthProcessIncomingMsg(e.get()), -1);
            EXPECT_TRUE(peer.TakeSent().empty());
            continue;
        }
        ASSERT_EQ(AuthProcessIncomingMsg(e.get()), 0);
        std::string auth = StackPeer::Header(peer.TakeSent().at(0).text, "Authorization");
        EXPECT_NE(auth.find("algorithm=AKAv1-MD5"), std::string::npos);
        EXPECT_EQ(Param(auth, "response"),
                  AuthDigestResponse("alice@mirel.test", "ims.test",
                                     std::string(reinterpret_cast<char*>(res), 8), "REGISTER",
                                     "sip:mirel.test", nonce, "00000001", Param(auth, "cnonce"), "auth"));
    }
}

TEST(SipStack, IncomingCallIsAnsweredAckedAndClosed)
{
    StackPeer peer;
    std::string invite = PeerRequest("INVITE", "call1", "b1", "", 1);
    ASSERT_EQ(peer.Deliver(invite), 0);
    auto sent = peer.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(FirstLine(sent[0].text).substr(0, 11), "SIP/2.0 100");
    Event incoming = peer.Next(SIPWIRE_CALL_INVITE);
    ASSERT_TRUE(incoming);
    EXPECT_GT(incoming->cid, 0);
    int tid = incoming->tid;

    qsip_message* answer = nullptr;
    ASSERT_EQ(sipwire_call_build_answer(tid, 180, &answer), 0);
    ASSERT_EQ(sipwire_call_send_answer(tid, 180, answer), 0);
    ASSERT_EQ(sipwire_call_build_answer(tid, 200, &answer), 0);
    ASSERT_EQ(qsip_message_set_content_type(answer, "application/sdp"), 0);
    ASSERT_EQ(qsip_message_set_body(answer, "v=0\r\n", 5), 0);
    ASSERT_EQ(sipwire_call_send_answer(tid, 200, answer), 0);
    sent = peer.TakeSent();
    ASSERT_EQ(sent.size(), 2u);
    std::string toTag = Param(StackPeer::Header(sent[0].text, "To"), "tag");
    EXPECT_FALSE(toTag.empty());
    EXPECT_EQ(Param(StackPeer::Header(sent[1].text, "To"), "tag"), toTag);
    EXPECT_EQ(FirstLine(sent[1].text).substr(0, 11), "SIP/2.0 200");
    // Without an ACK the 2xx is repeated.
    peer.Advance(600);
    EXPECT_EQ(peer.TakeSent().size(), 1u);

    ASSERT_EQ(peer.Deliver(PeerRequest("ACK", "call1", "b1", toTag, 1, "", "z9hG4bKack")), 0);
    Event ack = peer.Next(SIPWIRE_CALL_ACK);
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->cid, incoming->cid);
    peer.Advance(5000);
    EXPECT_TRUE(peer.TakeSent().empty());

    ASSERT_EQ(peer.Deliver(PeerRequest("BYE", "call1", "b1", toTag, 2)), 0);
    sent = peer.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(FirstLine(sent[0].text).substr(0, 11), "SIP/2.0 200");
    Event closed = peer.Next(SIPWIRE_CALL_CLOSED);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->cid, incoming->cid);
}

TEST(SipStack, IncomingCallCancelledGets487)
{
    StackPeer peer;
    ASSERT_EQ(peer.Deliver(PeerRequest("INVITE", "call2", "b2", "", 1)), 0);
    Event incoming = peer.Next(SIPWIRE_CALL_INVITE);
    ASSERT_TRUE(incoming);
    peer.TakeSent();
    // CANCEL shares the INVITE's branch.
    std::string cancel = PeerRequest("CANCEL", "call2", "b2", "", 1);
    ASSERT_EQ(peer.Deliver(cancel), 0);
    auto sent = peer.TakeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(FirstLine(sent[0].text).substr(0, 11), "SIP/2.0 200");
    EXPECT_EQ(StackPeer::Header(sent[0].text, "CSeq"), "1 CANCEL");
    EXPECT_EQ(FirstLine(sent[1].text).substr(0, 11), "SIP/2.0 487");
    EXPECT_EQ(StackPeer::Header(sent[1].text, "CSeq"), "1 INVITE");
    Event cancelled = peer.Next(SIPWIRE_CALL_CANCELLED);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->cid, incoming->cid);
}

TEST(SipStack, OutgoingCallCancelWaitsForTheFirstProvisionalAnswer)
{
    StackPeer peer;
    int cid = siptest::CallBob();
    ASSERT_GT(cid, 0);
    std::string sentInvite = peer.TakeSent().at(0).text;
    ASSERT_EQ(sipwire_call_terminate(cid, 0), 0);
    EXPECT_TRUE(peer.TakeSent().empty());

    ASSERT_EQ(peer.Deliver(StackPeer::Answer(sentInvite, 180)), 0);
    Event ringing = peer.Next(SIPWIRE_CALL_RINGING);
    ASSERT_TRUE(ringing);
    EXPECT_EQ(ringing->cid, cid);
    EXPECT_GT(ringing->did, 0);
    auto sent = peer.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(FirstLine(sent[0].text), "CANCEL sip:bob@mirel.test SIP/2.0");
    EXPECT_EQ(StackPeer::Header(sent[0].text, "Via"), StackPeer::Header(sentInvite, "Via"));
    EXPECT_EQ(CSeq(sent[0].text), CSeq(sentInvite));

    ASSERT_EQ(peer.Deliver(StackPeer::Answer(sent[0].text, 200)), 0);
    ASSERT_EQ(peer.Deliver(StackPeer::Answer(sentInvite, 487)), 0);
    Event failed = peer.Next(SIPWIRE_CALL_REQUESTFAILURE);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->cid, cid);
    sent = peer.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(FirstLine(sent[0].text), "ACK sip:bob@mirel.test SIP/2.0");
}

TEST(SipStack, RequestOutsideADialogIsOfferedToTheCaller)
{
    StackPeer peer;
    ASSERT_EQ(peer.Deliver(PeerRequest("OPTIONS", "opt1", "o1", "", 1)), 0);
    Event e = peer.Next(SIPWIRE_MESSAGE_NEW);
    ASSERT_TRUE(e);
    qsip_message* answer = nullptr;
    ASSERT_EQ(sipwire_message_build_response(&answer, 501, e->tid), 0);
    ASSERT_EQ(sipwire_message_send_response(e->tid, answer), 0);
    auto sent = peer.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(FirstLine(sent[0].text).substr(0, 11), "SIP/2.0 501");
    EXPECT_EQ(sipwire_message_build_response(&answer, 200, e->tid + 100), -1);
}

TEST(SipStack, RepeatedRequestGetsItsAnswerAgainAndANewBranchIsANewRequest)
{
    StackPeer peer;
    // Branches with and without the RFC 3261 cookie, the latter matched the older way.
    for (const std::string branch : {"z9hG4bKrep", "oldstyle"}) {
        SCOPED_TRACE(branch);
        const std::string options = PeerRequest("OPTIONS", "rep", "r1", "", 1, "", branch);
        ASSERT_EQ(peer.Deliver(options), 0);
        Event e = peer.Next(SIPWIRE_MESSAGE_NEW);
        ASSERT_TRUE(e);
        qsip_message* answer = nullptr;
        ASSERT_EQ(sipwire_message_build_response(&answer, 200, e->tid), 0);
        ASSERT_EQ(sipwire_message_send_response(e->tid, answer), 0);
        ASSERT_EQ(peer.TakeSent().size(), 1u);

        ASSERT_EQ(peer.Deliver(options), 0);
        auto repeated = peer.TakeSent();
        ASSERT_EQ(repeated.size(), 1u);
        EXPECT_EQ(FirstLine(repeated[0].text).substr(0, 11), "SIP/2.0 200");
        EXPECT_FALSE(peer.Next(SIPWIRE_MESSAGE_NEW));

        ASSERT_EQ(peer.Deliver(PeerRequest("OPTIONS", "rep", "r1", "", 2, "", branch + "x")), 0);
        Event fresh = peer.Next(SIPWIRE_MESSAGE_NEW);
        ASSERT_TRUE(fresh);
        EXPECT_NE(fresh->tid, e->tid);
    }
}

TEST(SipStack, CompletedTransactionsAbsorbRepeatsUntilTheirEndTimers)
{
    StackPeer peer;
    Subscribed s = Subscribe(peer);
    ASSERT_GT(s.sid, 0);
    const std::string answer = StackPeer::Answer(s.subscribe, 200, "Expires: 600\n");
    ASSERT_EQ(peer.Deliver(answer), 0);
    Event answered = peer.Next(SIPWIRE_SUBSCRIPTION_ANSWERED);
    ASSERT_TRUE(answered);
    // The repeated final answer is dropped by the completed client transaction.
    ASSERT_EQ(peer.Deliver(answer), 0);
    EXPECT_TRUE(peer.TakeEvents().empty());
    EXPECT_TRUE(peer.TakeSent().empty());

    const std::string notify = PeerRequest("NOTIFY", StackPeer::Header(s.subscribe, "Call-ID"), "peer1",
                                           Param(StackPeer::Header(s.subscribe, "From"), "tag"), 1,
                                           "Event: presence\nSubscription-State: active;expires=600\n");
    ASSERT_EQ(peer.Deliver(notify), 0);
    ASSERT_EQ(peer.TakeSent().size(), 1u);
    ASSERT_TRUE(peer.Next(SIPWIRE_SUBSCRIPTION_NOTIFY));
    // Within timer J (64 T1) a repeat gets the same answer and reaches nobody...
    peer.Advance(20000, 100);
    ASSERT_EQ(peer.Deliver(notify), 0);
    auto again = peer.TakeSent();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(FirstLine(again[0].text).substr(0, 11), "SIP/2.0 200");
    EXPECT_FALSE(peer.Next(SIPWIRE_SUBSCRIPTION_NOTIFY));
    // ...and once it has run out, the transaction is gone: the same request is a new one.
    peer.Advance(13000, 100);
    ASSERT_EQ(peer.Deliver(notify), 0);
    EXPECT_TRUE(peer.Next(SIPWIRE_SUBSCRIPTION_NOTIFY));
}
