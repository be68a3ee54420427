// The call components in a test host against SIPp, with the engine's sound on WAV files: a
// registration with digest, its refresh and its removal; an outgoing call to an echoing called
// party whose 1 kHz tone comes back into the speaker's file, with its network quality; an incoming call whose
// 700 Hz stream is heard; a cancelled incoming call and a busy called party; new INVITEs that are refused;
// requests within a call from another address that are refused.
#include "platform/audiodev/G711.h"
#include "tests/common/TestSupport.h"
#include "tests/common/ToneDetector.h"
#include "tests/components/callparts/CallPartsHost.h"
#include "tests/peers/SippPeer.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

using callpartstest::CallPartsHost;
using callpartstest::Note;
using callpartstest::NoteLog;
using mirelpeers::SippPeer;

namespace {

QString Scenario(const char* name)
{
    return mireltest::SourcePath(QStringLiteral("tests/peers/sipp/%1.xml").arg(QLatin1String(name)));
}

void ExpectPassed(SippPeer& sipp, int timeoutMs = 30000)
{
    ASSERT_TRUE(sipp.WaitForExit(timeoutMs)) << sipp.Report().toStdString();
    EXPECT_EQ(sipp.ExitCode(), 0) << sipp.Report().toStdString();
    EXPECT_EQ(sipp.Statistic(QStringLiteral("SuccessfulCall(C)")), 1) << sipp.Report().toStdString();
}

// A mu-law WAV file, the kind SIPp streams as PCMU.
bool WriteUlawWav(const std::string& path, const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> data(samples.size());
    audiodev::encodeUlaw(samples.data(), samples.size(), data.data());
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(static_cast<uint32_t>(36 + data.size()));
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(7);  // mu-law
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    out.write("data", 4);
    u32(static_cast<uint32_t>(data.size()));
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

// A SIP sender on a chosen loopback address, as another host would be.
struct RawSip : callpartstest::LoopbackSocket
{
    explicit RawSip(const char* address) : LoopbackSocket(address, 10000) {}
    // Sends an INVITE with `sdp` to 127.0.0.1:to and answers the status of the final answer (0
    // when none came).
    int Invite(const char* address, int to, const std::string& sdp, const std::string& tag)
    {
        const std::string host = std::string(address) + ":" + std::to_string(port);
        const std::string text = "INVITE sip:bob@127.0.0.1:" + std::to_string(to) +
                                 " SIP/2.0\r\n"
                                 "Via: SIP/2.0/UDP " +
                                 host + ";branch=z9hG4bK" + tag +
                                 "\r\n"
                                 "From: <sip:mallory@" +
                                 host + ">;tag=" + tag +
                                 "\r\n"
                                 "To: <sip:bob@127.0.0.1>\r\n"
                                 "Call-ID: " +
                                 tag +
                                 "@test\r\n"
                                 "CSeq: 1 INVITE\r\n"
                                 "Contact: <sip:mallory@" +
                                 host +
                                 ">\r\n"
                                 "Max-Forwards: 70\r\n"
                                 "Content-Type: application/sdp\r\n"
                                 "Content-Length: " +
                                 std::to_string(sdp.size()) + "\r\n\r\n" + sdp;
        SendTo(to, text.data(), text.size());
        return std::atoi(Final().c_str() + 8);
    }
    // The next final answer's text (empty when none came).
    std::string Final()
    {
        for (;;) {
            const std::string answer = Recv();
            if (answer.empty())
                return "SIP/2.0 0";
            if (answer.rfind("SIP/2.0 ", 0) == 0 && std::atoi(answer.c_str() + 8) >= 200)
                return answer;
        }
    }
    // Sends a request within the call `callId` (our tag `tag`, the called side's `toTag`) to
    // 127.0.0.1:to, with `sdp` as its body when given; the status of its final answer.
    int InCall(const char* method, int to, const std::string& callId, const std::string& tag,
               const std::string& toTag, int cseq, const std::string& sdp = std::string())
    {
        const std::string host = "127.0.0.1:" + std::to_string(port);
        const std::string text = std::string(method) + " sip:bob@127.0.0.1:" + std::to_string(to) +
                                 " SIP/2.0\r\nVia: SIP/2.0/UDP " + host + ";branch=z9hG4bK" + method +
                                 std::to_string(cseq) + "\r\nFrom: <sip:mallory@" + host + ">;tag=" + tag +
                                 "\r\nTo: <sip:bob@127.0.0.1>;tag=" + toTag + "\r\nCall-ID: " + callId +
                                 "\r\nCSeq: " + std::to_string(cseq) + " " + method +
                                 "\r\nContact: <sip:mallory@" + host + ">\r\nMax-Forwards: 70\r\n" +
                                 (sdp.empty() ? std::string() : "Content-Type: application/sdp\r\n") +
                                 "Content-Length: " + std::to_string(sdp.size()) + "\r\n\r\n" + sdp;
        SendTo(to, text.data(), text.size());
        return std::atoi(Final().c_str() + 8);
    }
};

// A free UDP port of 127.0.0.1.
int FreePort()
{
    return callpartstest::LoopbackSocket().port;
}

class CallPartsSippTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            callpartstest::WriteWav(m_dir.Path().toStdString() + "/in.wav", callpartstest::Sine(1000, 30)));
        ASSERT_TRUE(m_host.Start(m_dir.Path().toStdString()));
    }
    // callsig on a free port with its route to the peer on `proxyPort`; the port it bound.
    int Configure(int proxyPort)
    {
        const int port = FreePort();
        return m_host.Configure(port, proxyPort) ? port : 0;
    }
    std::vector<int16_t> Heard()
    {
        m_host.Stop();
        std::vector<int16_t> samples;
        audiodev::readWav(m_host.Out(), samples);
        return samples;
    }
    static void Hold(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    mireltest::TempFolder m_dir;
    CallPartsHost m_host;
};

TEST_F(CallPartsSippTest, RegistersWithDigestRefreshesByIdAndRemovesTheBinding)
{
    SippPeer registrar;
    ASSERT_TRUE(registrar.Start(Scenario("registrar_refresh"))) << registrar.Report().toStdString();
    ASSERT_NE(Configure(registrar.Port()), 0);

    const std::string reply = CallPartsHost::Command(
        callpartstest::kRegPort, 3,
        "<reg><aor>sip:alice@mirel.test</aor><registrar>mirel.test</registrar><expires>3600</expires>"
        "<auto_refresh>false</auto_refresh><subscribe>false</subscribe><auto-reregister>true</"
        "auto-reregister>"
        "<reregister-interval>60</reregister-interval><user-agent>Mirel-PCClient</user-agent></reg>");
    ASSERT_TRUE(CallPartsHost::Ok(reply)) << reply;
    const std::string id = CallPartsHost::At(reply, "/reg/id");
    ASSERT_FALSE(id.empty()) << reply;
    Note note;
    ASSERT_TRUE(NoteLog::Instance().Wait(4096, note, "/reg/id", id)) << registrar.Report().toStdString();
    EXPECT_EQ(note.At("/reg/result"), "0") << note.text;

    ASSERT_TRUE(CallPartsHost::Ok(
        CallPartsHost::Command(callpartstest::kRegPort, 3, "<reg><id>" + id + "</id></reg>")));
    ASSERT_TRUE(mireltest::WaitFor([] { return NoteLog::Instance().Count(4096) == 2; }, 20000))
        << registrar.Report().toStdString();
    EXPECT_EQ(NoteLog::Instance().All().back().At("/reg/result"), "0");

    ASSERT_TRUE(CallPartsHost::Ok(CallPartsHost::Command(
        callpartstest::kRegPort, 4, "<reg><id>" + id + "</id><constraint>1</constraint></reg>")));
    ASSERT_TRUE(NoteLog::Instance().Wait(4097, note, "/reg/id", id)) << registrar.Report().toStdString();
    EXPECT_EQ(note.At("/reg/result"), "0") << note.text;
    EXPECT_EQ(note.At("/reg/uri"), "sip:alice@mirel.test");
    ExpectPassed(registrar);
    // An unknown id is refused.
    EXPECT_FALSE(CallPartsHost::Ok(
        CallPartsHost::Command(callpartstest::kRegPort, 3, "<reg><id>" + id + "</id></reg>")));
}

TEST_F(CallPartsSippTest, ARefusedRegistrationIsReportedWithTheRegistrarsStatus)
{
    SippPeer registrar;
    ASSERT_TRUE(registrar.Start(Scenario("registrar_busy"))) << registrar.Report().toStdString();
    ASSERT_NE(Configure(registrar.Port()), 0);
    const std::string reply =
        CallPartsHost::Command(callpartstest::kRegPort, 3,
                               "<reg><aor>sip:alice@mirel.test</aor><registrar>mirel.test</registrar></reg>");
    ASSERT_TRUE(CallPartsHost::Ok(reply)) << reply;
    Note note;
    ASSERT_TRUE(NoteLog::Instance().Wait(4096, note, "/reg/id", CallPartsHost::At(reply, "/reg/id")))
        << registrar.Report().toStdString();
    EXPECT_EQ(note.At("/reg/result"), "1") << note.text;
    EXPECT_EQ(note.At("/reg/errorcode"), "486") << note.text;
    ExpectPassed(registrar);
}

TEST_F(CallPartsSippTest, OutgoingCallRingsTalksAndHearsItsToneEchoed)
{
    const int media = callpartstest::FreePortPair();
    ASSERT_NE(media, 0);
    SippPeer callee;
    ASSERT_TRUE(callee.Start(Scenario("uas_echo"),
                             {QStringLiteral("-rtp_echo"), QStringLiteral("-mp"), QString::number(media)}))
        << callee.Report().toStdString();
    ASSERT_NE(Configure(callee.Port()), 0);
    const std::string reply = CallPartsHost::Command(
        callpartstest::kCallPort, 2,
        "<call><from>sip:alice@mirel.test</from><to>sip:bob@127.0.0.1:" + std::to_string(callee.Port()) +
            "</to><type>normal</type><session count=\"1\"><content "
            "sendmode=\"sendrecv\">audio</content></session>"
            "</call>");
    ASSERT_TRUE(CallPartsHost::Ok(reply)) << reply;
    const std::string id = CallPartsHost::At(reply, "/call/id");
    EXPECT_FALSE(CallPartsHost::At(reply, "/call/session-id").empty()) << reply;
    Note note;
    ASSERT_TRUE(NoteLog::Instance().Wait(4098, note, "/call/id", id)) << callee.Report().toStdString();
    ASSERT_TRUE(NoteLog::Instance().Wait(4104, note, "/call/id", id)) << callee.Report().toStdString();
    // The tone goes out and comes back; after 5 s of talk the first network quality report of the
    // call's media session comes, all packets heard.
    ASSERT_TRUE(NoteLog::Instance().Wait(4169, note, "/media/session-id",
                                         CallPartsHost::At(reply, "/call/session-id"), 20000));
    EXPECT_EQ(note.At("/media/net-level"), "5") << note.text;
    EXPECT_EQ(note.At("/media/net-err"), "0") << note.text;
    ASSERT_TRUE(CallPartsHost::Ok(CallPartsHost::Command(
        callpartstest::kCallPort, 4, "<call><id>" + id + "</id><code>486</code></call>")));
    ExpectPassed(callee);
    EXPECT_EQ(NoteLog::Instance().Count(4105), 0) << "a call we end ourselves is not reported";
    const std::vector<int16_t> heard = Heard();
    EXPECT_GE(mireltest::BlocksWithTone(heard, 1000), 10) << heard.size() << " samples heard";
}

// A proxy that asks for the caller's digest before it passes an INVITE on: the INVITE goes again
// with alice's Proxy-Authorization for the nonce, and the call rings, is answered and ends.
TEST_F(CallPartsSippTest, OutgoingCallAnswersTheProxysChallenge)
{
    SippPeer callee;
    ASSERT_TRUE(callee.Start(Scenario("uas_challenge"),
                             {QStringLiteral("-mp"), QString::number(callpartstest::FreePortPair())}))
        << callee.Report().toStdString();
    ASSERT_NE(Configure(callee.Port()), 0);
    const std::string reply = CallPartsHost::Command(
        callpartstest::kCallPort, 2,
        "<call><from>sip:alice@mirel.test</from><to>sip:bob@mirel.test</to><type>normal</type>"
        "<session count=\"1\"><content sendmode=\"sendrecv\">audio</content></session></call>");
    ASSERT_TRUE(CallPartsHost::Ok(reply)) << reply;
    const std::string id = CallPartsHost::At(reply, "/call/id");
    Note note;
    ASSERT_TRUE(NoteLog::Instance().Wait(4098, note, "/call/id", id)) << callee.Report().toStdString();
    ASSERT_TRUE(NoteLog::Instance().Wait(4104, note, "/call/id", id)) << callee.Report().toStdString();
    ASSERT_TRUE(CallPartsHost::Ok(CallPartsHost::Command(
        callpartstest::kCallPort, 4, "<call><id>" + id + "</id><code>486</code></call>")));
    ExpectPassed(callee);
    EXPECT_EQ(NoteLog::Instance().Count(4105), 0);
}

TEST_F(CallPartsSippTest, IncomingCallIsAnsweredAndItsStreamIsHeard)
{
    const int media = callpartstest::FreePortPair();
    ASSERT_NE(media, 0);
    SippPeer caller;
    ASSERT_TRUE(WriteUlawWav(caller.Folder().toStdString() + "/tone700.wav", callpartstest::Sine(700, 2)));
    const int port = FreePort();
    // The caller plays the proxy: a new call is taken only from the proxy's address.
    ASSERT_TRUE(m_host.Configure(port, caller.ChoosePort()));
    ASSERT_TRUE(caller.Start(Scenario("uac_stream"), {QStringLiteral("127.0.0.1:%1").arg(port),
                                                      QStringLiteral("-mp"), QString::number(media)}))
        << caller.Report().toStdString();
    Note note;
    ASSERT_TRUE(NoteLog::Instance().Wait(4102, note)) << caller.Report().toStdString();
    EXPECT_EQ(note.At("/call/remote-uri"), "sip:dave@mirel.test") << note.text;
    const std::string id = note.At("/call/id");
    EXPECT_FALSE(note.At("/call/session-id").empty()) << note.text;
    ASSERT_TRUE(CallPartsHost::Ok(CallPartsHost::Command(
        callpartstest::kCallPort, 3,
        "<call><id>" + id + "</id><session count=\"1\"><content>audio</content></session></call>")));
    // The caller hangs up after five seconds of its stream.
    ASSERT_TRUE(NoteLog::Instance().Wait(4105, note, "/call/id", id, 30000)) << caller.Report().toStdString();
    EXPECT_FALSE(note.Has("/call/reason")) << note.text;
    ExpectPassed(caller);
    const std::vector<int16_t> heard = Heard();
    EXPECT_GE(mireltest::BlocksWithTone(heard, 700), 10) << heard.size() << " samples heard";
}

TEST_F(CallPartsSippTest, CancelledAndBusyCallsAreClosedWithTheirReasons)
{
    const int port = FreePort();
    SippPeer caller;
    ASSERT_TRUE(m_host.Configure(port, caller.ChoosePort()));
    ASSERT_TRUE(
        caller.Start(Scenario("uac_cancel"), {QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("-mp"),
                                              QString::number(callpartstest::FreePortPair())}))
        << caller.Report().toStdString();
    Note alerting, closed;
    ASSERT_TRUE(NoteLog::Instance().Wait(4102, alerting)) << caller.Report().toStdString();
    ASSERT_TRUE(NoteLog::Instance().Wait(4105, closed, "/call/id", alerting.At("/call/id")))
        << caller.Report().toStdString();
    EXPECT_EQ(closed.At("/call/reason"), "cancelled") << closed.text;
    ExpectPassed(caller);

    // The stack starts again for the new proxy, and its call ids with it.
    NoteLog::Instance().Clear();
    SippPeer busy;
    ASSERT_TRUE(busy.Start(Scenario("uas_busy"))) << busy.Report().toStdString();
    ASSERT_TRUE(m_host.Configure(port, busy.Port()));
    const std::string reply = CallPartsHost::Command(
        callpartstest::kCallPort, 2,
        "<call><from>sip:alice@mirel.test</from><to>sip:bob@127.0.0.1:" + std::to_string(busy.Port()) +
            "</to><type>normal</type><session count=\"1\"><content "
            "sendmode=\"sendrecv\">audio</content></session>"
            "</call>");
    ASSERT_TRUE(CallPartsHost::Ok(reply)) << reply;
    ASSERT_TRUE(NoteLog::Instance().Wait(4105, closed, "/call/id", CallPartsHost::At(reply, "/call/id")))
        << busy.Report().toStdString();
    EXPECT_EQ(closed.At("/call/reason"), "busy") << closed.text;
    EXPECT_EQ(closed.At("/call/rspcode"), "486") << closed.text;
    ExpectPassed(busy);
}

TEST_F(CallPartsSippTest, NewInvitesFromAnotherAddressOrWithoutACommonCodecAreRefused)
{
    const int port = FreePort();
    // The proxy's address: the one sender whose new calls are taken.
    RawSip proxy("127.0.0.1");
    ASSERT_TRUE(m_host.Configure(port, proxy.port));
    const std::string pcmu =
        "v=0\r\no=x 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
        "m=audio 40000 RTP/AVP 0\r\n";
    const struct
    {
        bool proxy;  // sent from the proxy's address
        const char* from;
        std::string sdp;
        int status;
    } cases[] = {
        {false, "127.0.0.2", pcmu, 403},
        // The proxy's host, but another port.
        {false, "127.0.0.1", pcmu, 403},
        {true, "127.0.0.1",
         "v=0\r\no=x 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
         "m=audio 40000 RTP/AVP 18\r\n",
         488},
        {true, "127.0.0.1",
         "v=0\r\no=x 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
         "m=audio 0 RTP/AVP 0\r\n",
         488},
        // Absurd or missing parts: no media line, no address, a port past 65535, a media line
        // without formats, and ten thousand formats.
        {true, "127.0.0.1", "v=0\r\no=x 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n", 488},
        {true, "127.0.0.1", "v=0\r\no=x 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=audio 40000 RTP/AVP 0\r\n",
         488},
        {true, "127.0.0.1",
         "v=0\r\no=x 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
         "m=audio 4294967296 RTP/AVP 0\r\n",
         488},
        {true, "127.0.0.1",
         "v=0\r\no=x 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\nm=audio 40000 RTP/AVP\r\n",
         488},
        {true, "127.0.0.1",
         "v=0\r\no=x 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\nm=audio 40000 RTP/AVP" +
             [] {
                 std::string formats;
                 for (int i = 0; i < 10000; ++i)
                     formats += " 18";
                 return formats;
             }() +
             "\r\n",
         488},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::unique_ptr<RawSip> other;
        RawSip& peer = c.proxy ? proxy : *(other = std::make_unique<RawSip>(c.from));
        EXPECT_EQ(peer.Invite(c.from, port, c.sdp, "t" + std::to_string(++n)), c.status) << c.from << "\n"
                                                                                         << c.sdp;
    }
    EXPECT_EQ(NoteLog::Instance().Count(4102), 0);
}

// The proxy's INVITE for bob (branch z9hG4bKcall, tag "caller") under `callId`, sent to callsig
// on `port`.
void ProxyInvite(RawSip& proxy, int port, const std::string& callId)
{
    const std::string sdp =
        "v=0\r\no=x 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
        "m=audio 40000 RTP/AVP 0\r\n";
    const std::string invite = "INVITE sip:bob@127.0.0.1:" + std::to_string(port) +
                               " SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + std::to_string(proxy.port) +
                               ";branch=z9hG4bKcall\r\nFrom: <sip:carol@mirel.test>;tag=caller\r\n"
                               "To: <sip:bob@127.0.0.1>\r\nCall-ID: " +
                               callId +
                               "\r\nCSeq: 1 INVITE\r\n"
                               "Contact: <sip:carol@127.0.0.1:" +
                               std::to_string(proxy.port) +
                               ">\r\nMax-Forwards: 70\r\nContent-Type: application/sdp\r\nContent-Length: " +
                               std::to_string(sdp.size()) + "\r\n\r\n" + sdp;
    proxy.SendTo(port, invite.data(), invite.size());
}

// A CANCEL from `sender` of the proxy's INVITE under `callId` (same branch, Call-ID and CSeq
// number); the status of the answer to it.
int CancelInvite(RawSip& sender, int port, const std::string& callId)
{
    const std::string host = "127.0.0.1:" + std::to_string(sender.port);
    const std::string cancel = "CANCEL sip:bob@127.0.0.1:" + std::to_string(port) +
                               " SIP/2.0\r\nVia: SIP/2.0/UDP " + host +
                               ";branch=z9hG4bKcall\r\nFrom: <sip:carol@mirel.test>;tag=caller\r\n"
                               "To: <sip:bob@127.0.0.1>\r\nCall-ID: " +
                               callId + "\r\nCSeq: 1 CANCEL\r\nMax-Forwards: 70\r\nContent-Length: 0\r\n\r\n";
    sender.SendTo(port, cancel.data(), cancel.size());
    for (;;) {
        const std::string answer = sender.Final();
        if (answer.find("CANCEL\r\n") != std::string::npos || answer.rfind("SIP/2.0 0", 0) == 0)
            return std::atoi(answer.c_str() + 8);
    }
}

TEST_F(CallPartsSippTest, RequestsWithinACallFromAnotherAddressNeitherEndNorMoveIt)
{
    const int port = FreePort();
    RawSip proxy("127.0.0.1");
    ASSERT_TRUE(m_host.Configure(port, proxy.port));
    // The proxy brings a call, which is answered.
    ProxyInvite(proxy, port, "held@test");
    Note note;
    ASSERT_TRUE(NoteLog::Instance().Wait(4102, note));
    const std::string id = note.At("/call/id");
    ASSERT_TRUE(CallPartsHost::Ok(CallPartsHost::Command(
        callpartstest::kCallPort, 3,
        "<call><id>" + id + "</id><session count=\"1\"><content>audio</content></session></call>")));
    const std::string ok = proxy.Final();
    ASSERT_EQ(std::atoi(ok.c_str() + 8), 200) << ok;
    const size_t tagAt = ok.find(";tag=", ok.find("\nTo:"));
    ASSERT_NE(tagAt, std::string::npos) << ok;
    const std::string toTag = ok.substr(tagAt + 5, ok.find_first_of(";\r", tagAt + 5) - tagAt - 5);

    // Someone else who knows the call's ids, from another host and from the proxy's host on
    // another port: a BYE and a new offer that moves the media to another host are refused.
    const std::string elsewhere =
        "v=0\r\no=x 1 2 IN IP4 127.0.0.9\r\ns=-\r\nc=IN IP4 127.0.0.9\r\nt=0 0\r\n"
        "m=audio 41000 RTP/AVP 0\r\n";
    int cseq = 1;
    for (const char* from : {"127.0.0.2", "127.0.0.1"}) {
        RawSip other(from);
        EXPECT_EQ(other.InCall("BYE", port, "held@test", "caller", toTag, ++cseq), 403) << from;
        EXPECT_EQ(other.InCall("INVITE", port, "held@test", "caller", toTag, ++cseq, elsewhere), 403) << from;
    }
    // The proxy's own new offer is refused too (the call keeps its media), and the call stays.
    EXPECT_EQ(proxy.InCall("INVITE", port, "held@test", "caller", toTag, ++cseq, elsewhere), 488);
    Hold(300);
    EXPECT_EQ(NoteLog::Instance().Count(4105), 0);
    // The proxy's BYE ends it.
    EXPECT_EQ(proxy.InCall("BYE", port, "held@test", "caller", toTag, ++cseq), 200);
    EXPECT_TRUE(NoteLog::Instance().Wait(4105, note, "/call/id", id));
}

// A CANCEL of a ringing call from another host or from the proxy's host on another port is
// refused and the call rings on; the proxy's own CANCEL ends it.
TEST_F(CallPartsSippTest, ACancelFromAnotherAddressLeavesTheCallRinging)
{
    const int port = FreePort();
    RawSip proxy("127.0.0.1");
    ASSERT_TRUE(m_host.Configure(port, proxy.port));
    ProxyInvite(proxy, port, "ringing@test");
    Note note;
    ASSERT_TRUE(NoteLog::Instance().Wait(4102, note));
    const std::string id = note.At("/call/id");
    for (const char* from : {"127.0.0.2", "127.0.0.1"}) {
        RawSip other(from);
        EXPECT_EQ(CancelInvite(other, port, "ringing@test"), 403) << from;
    }
    Hold(300);
    EXPECT_EQ(NoteLog::Instance().Count(4105), 0);
    EXPECT_EQ(CancelInvite(proxy, port, "ringing@test"), 200);
    ASSERT_TRUE(NoteLog::Instance().Wait(4105, note, "/call/id", id));
    EXPECT_EQ(note.At("/call/reason"), "cancelled") << note.text;
}

TEST_F(CallPartsSippTest, RingFilePlaysUntilItsHandleStopsIt)
{
    const std::string ring = m_dir.Path().toStdString() + "/ring.wav";
    ASSERT_TRUE(callpartstest::WriteWav(ring, callpartstest::Sine(440, 0.5)));
    const std::string reply = CallPartsHost::Command(
        callpartstest::kMediaPort, 40, "<media><filename>" + ring + "</filename><loops>10</loops></media>");
    ASSERT_TRUE(CallPartsHost::Ok(reply)) << reply;
    const std::string handle = CallPartsHost::At(reply, "/media/handle");
    Hold(1500);
    const std::string stop = "<media><handle>" + handle + "</handle></media>";
    EXPECT_TRUE(CallPartsHost::Ok(CallPartsHost::Command(callpartstest::kMediaPort, 41, stop)));
    EXPECT_FALSE(CallPartsHost::Ok(CallPartsHost::Command(callpartstest::kMediaPort, 41, stop)));
    EXPECT_FALSE(
        CallPartsHost::Ok(CallPartsHost::Command(callpartstest::kMediaPort, 40,
                                                 "<media><filename>" + m_dir.Path().toStdString() +
                                                     "/missing.wav</filename><loops>10</loops></media>")));
    Hold(500);
    const std::vector<int16_t> heard = Heard();
    const int blocks = mireltest::BlocksWithTone(heard, 440);
    // Played over the loops (more than one pass of 0.5 s) and stopped (not all ten passes of 5 s).
    EXPECT_GE(blocks, 8) << heard.size();
    EXPECT_LE(blocks, 25) << heard.size();
}

}  // namespace
