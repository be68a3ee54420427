// Two engines exchange 100,000 small message stanzas through the operator's XMPP server over
// loopback (one engine per kit thread: one sends, one receives), beside the floor: a plain expat
// parse and print of the same stanzas, on one thread, in the same run. The floor handles what the
// two engines handle: each message as the receiver reads it (the server adds the sender) is parsed
// and printed, and each of the server's acknowledgements, which the sender reads, is parsed.
//
// Through the services: chatlink's message service in this process takes send-message commands
// (312, written by the main program's codec) through the host, and a second chatlink in a process
// of its own (chatlink_remote) reports each message as notification 4106. Figures: messages per
// second with up to 500 in flight, and the latency of each message from its command to its
// notification at the 50th and 99th percentile, both under that load (where it is mostly the
// queue's length over the rate) and one message at a time, printed beside the engine-only rate of
// the same run. Goals: at least 0.3 of the engines' rate, p99 one at a time under 5 ms.
//
// Figures: stanzas per second (wall clock), CPU per stanza of the two engine threads together,
// stanzas per engine CPU-second ("per core"), and that rate against the floor's (the best of the
// five repetitions of each, so that a busy machine disturbs the ratio less). Goals: at least
// 50,000 stanzas per second per core and at least half the floor's rate.
#include "bench/common/Targets.h"
#include "client/api/MessageData.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/SaslTokenMechanism.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppAuth.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/engine/XmppEngineImpl.h"
#include "components/chatlink/engine/XmppPump.h"
#include "components/chatlink/engine/XmppSocket.h"
#include "operator/xmpp/XmppServer.h"
#include "platform/compframe/XSFrame.h"
#include "platform/talkbase/Thread.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"
#include "tests/components/chatlink/remote/RemoteChatlink.h"
#include "xml/CXML.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace buzz;

namespace {

constexpr int kStanzas = 100000;
constexpr int kWindow = 2000;  // messages in flight at most

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

double WallSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

class Latch
{
public:
    void Set()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
        m_cond.notify_all();
    }
    bool Wait(int seconds)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_set; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_set = false;
};

// A message as the receiving engine reads it, and the server's acknowledgement of it as the
// sending engine reads it (both as the operator's server prints them).
std::string StanzaText(int n)
{
    return "<message to=\"bob@mirel.test\" id=\"m" + std::to_string(n) +
           "\" type=\"chat\" from=\"alice@mirel.test\"><body>hello number " + std::to_string(n) +
           "</body></message>";
}

std::string AckText(int n)
{
    return "<a xmlns=\"urn:xmpp:sm:2\" id=\"m" + std::to_string(n) +
           "\" from=\"bob@mirel.test\" to=\"alice@mirel.test\"><utc xmlns=\"urn:xmpp:time\">"
           "2026-12-17T13:11:02Z</utc></a>";
}

// One engine on its own kit thread.
class Host : public talk_base::MessageHandler, public sigslot::has_slots, public XmppStanzaHandler
{
public:
    enum { MSG_LOGIN, MSG_SEND, MSG_CPU, MSG_STOP };

    Host(const std::string& account, const std::string& token, quint16 port)
        : m_account(account), m_token(token), m_port(port)
    {
        m_thread.Start();
    }
    ~Host() override
    {
        m_thread.Send(this, MSG_STOP);
        m_thread.Stop();
    }

    bool Login()
    {
        m_thread.Send(this, MSG_LOGIN);
        return m_open.Wait(30);
    }
    double Cpu()
    {
        m_thread.Send(this, MSG_CPU);
        return m_cpu;
    }
    void Kick() { m_thread.Post(this, MSG_SEND); }

    Host* peer = nullptr;  // the receiving side (for the sender)
    std::atomic<int> sent{0};
    std::atomic<int> received{0};
    Latch done;

    void OnMessage(talk_base::Message* msg) override
    {
        switch (msg->message_id) {
            case MSG_LOGIN: {
                m_pump.reset(new XmppPump);
                m_pump->SignalStateChange.connect(this, &Host::OnState);
                XmppClientSettings s;
                const Jid jid(m_account);
                s.host = jid.domain();
                s.jid = jid;
                s.server = talk_base::SocketAddress("127.0.0.1", m_port);
                XmppAuth* auth = new XmppAuth;
                auth->set_token_credential(SaslTokenMechanism::MakeCredential("pc", m_account, m_token));
                m_pump->DoLogin(s, new XmppSocket(false), auth);
                m_pump->client()->AddXmppTask(this, XmppEngine::HL_TYPE);
                break;
            }
            case MSG_SEND:
                SendWindow();
                break;
            case MSG_CPU:
                m_cpu = ThreadCpuSeconds();
                break;
            case MSG_STOP:
                if (m_pump) {
                    if (XmppClient* c = m_pump->client())
                        c->RemoveXmppTask(this);
                    m_pump->DoDisconnect();
                    m_pump.reset();
                }
                break;
        }
    }

    bool HandleStanza(const XmlElement* stanza) override
    {
        if (stanza->Name() != QN_MESSAGE)
            return false;
        const int n = ++received;
        if (n == kStanzas)
            done.Set();
        else if (n % 500 == 0 && sender)
            sender->Kick();
        return true;
    }
    Host* sender = nullptr;

private:
    void OnState(int state, int, int)
    {
        if (state == 3)
            m_open.Set();
    }

    void SendWindow()
    {
        XmppClient* client = m_pump ? m_pump->client() : nullptr;
        if (!client)
            return;
        if (!m_message) {
            m_message.reset(new XmlElement(QN_MESSAGE));
            m_message->AddAttr(QN_TO, "bob@mirel.test");
            m_message->AddAttr(QN_ID, "");
            m_message->AddAttr(QN_TYPE, "chat");
            m_message->AddElement(new XmlElement(QN_BODY));
        }
        while (sent < kStanzas && sent - peer->received < kWindow) {
            const int n = sent++;
            m_message->SetAttr(QN_ID, "m" + std::to_string(n));
            m_message->FirstElement()->SetBodyText("hello number " + std::to_string(n));
            client->SendStanza(m_message.get());
        }
    }

    std::string m_account, m_token;
    quint16 m_port;
    talk_base::Thread m_thread;
    std::unique_ptr<XmppPump> m_pump;
    std::unique_ptr<XmlElement> m_message;
    Latch m_open;
    double m_cpu = 0;
};

double g_engineRate = 0;         // stanzas per engine CPU-second
double g_engineWallRate = 0;     // stanzas per second, engines only
double g_floorRate = 0;          // the floor: messages parsed and printed, acknowledgements parsed
double g_floorMessagesRate = 0;  // the messages alone

void BM_EngineExchange(benchmark::State& state)
{
    for (auto _ : state) {
        mirelpeers::XmppServer server;
        mirelpeers::XmppServerOptions o;
        o.starttls = "";
        o.record = false;
        // The receiving engine alone acknowledges nothing (the program's message service does), so
        // the server keeps every message of the run for it instead of refusing those past its
        // usual queue for one account.
        o.queueCount = kStanzas;
        o.queueBytes = qint64(1) << 30;
        if (!server.Start(o)) {
            state.SkipWithError("server did not start");
            return;
        }
        server.AddAccount({"alice@mirel.test", "", "ta"});
        server.AddAccount({"bob@mirel.test", "", "tb"});
        Host alice("alice@mirel.test", "ta", server.Port());
        Host bob("bob@mirel.test", "tb", server.Port());
        if (!alice.Login() || !bob.Login()) {
            state.SkipWithError("login failed");
            return;
        }
        alice.peer = &bob;
        bob.sender = &alice;
        const double a0 = alice.Cpu();
        const double b0 = bob.Cpu();
        const double cpu0 = a0 + b0;
        const double wall0 = WallSeconds();
        alice.Kick();
        if (!bob.done.Wait(300)) {
            state.SkipWithError("not every stanza arrived");
            return;
        }
        const double wall = WallSeconds() - wall0;
        const double a1 = alice.Cpu();
        const double b1 = bob.Cpu();
        const double cpu = a1 + b1 - cpu0;
        state.counters["send_us"] = (a1 - a0) * 1e6 / kStanzas;
        state.counters["recv_us"] = (b1 - b0) * 1e6 / kStanzas;
        state.SetIterationTime(wall);
        state.counters["stanzas_per_s"] = kStanzas / wall;
        state.counters["cpu_us_per_stanza"] = cpu * 1e6 / kStanzas;
        state.counters["per_core"] = kStanzas / cpu;
        g_engineRate = std::max(g_engineRate, kStanzas / cpu);  // best of the repetitions
        g_engineWallRate = std::max(g_engineWallRate, kStanzas / wall);
    }
}

// The floor: expat parses the same stanzas as one stream each, fed in the pieces a socket read
// gives; each message is printed back, the acknowledgements are only parsed (as by the engines).
struct FloorState
{
    std::string out;
    bool print = true;
    int depth = 0;
    int stanzas = 0;
};

void FloorStart(void* user, const char* name, const char** atts)
{
    FloorState* s = static_cast<FloorState*>(user);
    if (s->depth++ == 0 || !s->print)
        return;
    s->out += '<';
    s->out += name;
    for (const char** a = atts; *a; a += 2) {
        s->out += ' ';
        s->out += a[0];
        s->out += "=\"";
        s->out += a[1];
        s->out += '"';
    }
    s->out += '>';
}

void FloorEnd(void* user, const char* name)
{
    FloorState* s = static_cast<FloorState*>(user);
    if (--s->depth == 0)
        return;
    if (s->print) {
        s->out += "</";
        s->out += name;
        s->out += '>';
    }
    if (s->depth == 1) {
        ++s->stanzas;
        benchmark::DoNotOptimize(s->out.data());
        s->out.clear();
    }
}

void FloorText(void* user, const char* text, int len)
{
    FloorState* s = static_cast<FloorState*>(user);
    if (s->depth > 1 && s->print)
        s->out.append(text, static_cast<size_t>(len));
}

// CPU seconds of one parse of the stream; false when a stanza went missing.
bool FloorPass(const std::string& stream, bool print, double* cpu)
{
    const double cpu0 = ThreadCpuSeconds();
    FloorState s;
    s.print = print;
    XML_Parser p = XML_ParserCreate(nullptr);
    XML_SetUserData(p, &s);
    XML_SetElementHandler(p, FloorStart, FloorEnd);
    XML_SetCharacterDataHandler(p, FloorText);
    for (size_t at = 0; at < stream.size(); at += 4095) {
        const size_t n = std::min<size_t>(4095, stream.size() - at);
        XML_Parse(p, stream.data() + at, static_cast<int>(n), XML_FALSE);
    }
    XML_ParserFree(p);
    *cpu = ThreadCpuSeconds() - cpu0;
    return s.stanzas == kStanzas;
}

void BM_ExpatFloor(benchmark::State& state)
{
    const std::string header =
        "<stream:stream xmlns='jabber:client:simplified' "
        "xmlns:stream='http://etherx.jabber.org/streams' version='1.0' id='x'>";
    std::string messages = header;
    std::string acks = header;
    for (int i = 0; i < kStanzas; ++i) {
        messages += StanzaText(i);
        acks += AckText(i);
    }
    for (auto _ : state) {
        double messageCpu = 0, ackCpu = 0;
        if (!FloorPass(messages, true, &messageCpu) || !FloorPass(acks, false, &ackCpu))
            state.SkipWithError("floor parse lost stanzas");
        state.counters["messages_per_core"] = kStanzas / messageCpu;
        state.counters["per_core"] = kStanzas / (messageCpu + ackCpu);
        g_floorRate = std::max(g_floorRate, kStanzas / (messageCpu + ackCpu));
        g_floorMessagesRate = std::max(g_floorMessagesRate, kStanzas / messageCpu);
    }
}

// The two engines' own work without sockets: one prints the stanzas into memory, the other
// parses and dispatches that text.
class MemoryEnd : public XmppOutputHandler, public XmppSessionHandler, public XmppStanzaHandler
{
public:
    void WriteOutput(const char* bytes, size_t len) override { text.append(bytes, len); }
    void WriteSensitiveOutput(const char*, size_t) override {}
    void StartTls(const std::string&) override {}
    void CloseConnection() override {}
    void OnStateChange(int, int, int) override {}
    bool HandleStanza(const XmlElement* stanza) override
    {
        if (stanza->Name() != QN_MESSAGE)
            return false;
        ++count;
        return true;
    }
    std::string text;
    int count = 0;
};

void OpenInMemory(XmppEngineImpl* engine, MemoryEnd* end)
{
    engine->SetOutputHandler(end);
    engine->SetSessionHandler(end);
    engine->SetUser(Jid("", "mirel.test", ""));
    engine->SetUseTls(false);
    engine->SetSaslHandler(new XmppAuth);
    engine->Connect();
    const std::string open =
        "<stream:stream xmlns='jabber:client:simplified' "
        "xmlns:stream='http://etherx.jabber.org/streams' version='1.0' id='x'>"
        "<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>";
    engine->HandleInput(open.data(), open.size());
    end->text.clear();
}

void BM_EngineInMemory(benchmark::State& state)
{
    for (auto _ : state) {
        MemoryEnd out, in;
        XmppEngineImpl sender, receiver;
        OpenInMemory(&sender, &out);
        OpenInMemory(&receiver, &in);
        receiver.AddStanzaHandler(&in, XmppEngine::HL_TYPE);
        XmlElement message(QN_MESSAGE);
        message.AddAttr(QN_TO, "bob@mirel.test");
        message.AddAttr(QN_ID, "");
        message.AddAttr(QN_TYPE, "chat");
        message.AddElement(new XmlElement(QN_BODY));
        out.text.reserve(kStanzas * 100);
        const double cpu0 = ThreadCpuSeconds();
        for (int n = 0; n < kStanzas; ++n) {
            message.SetAttr(QN_ID, "m" + std::to_string(n));
            message.FirstElement()->SetBodyText("hello number " + std::to_string(n));
            sender.SendStanza(&message);
        }
        const double cpu1 = ThreadCpuSeconds();
        for (size_t at = 0; at < out.text.size(); at += 4095)
            receiver.HandleInput(out.text.data() + at, std::min<size_t>(4095, out.text.size() - at));
        const double cpu2 = ThreadCpuSeconds();
        if (in.count != kStanzas)
            state.SkipWithError("stanzas lost");
        state.counters["print_us"] = (cpu1 - cpu0) * 1e6 / kStanzas;
        state.counters["parse_us"] = (cpu2 - cpu1) * 1e6 / kStanzas;
        state.counters["per_core"] = kStanzas / (cpu2 - cpu0);
    }
}

constexpr int kServiceMessages = 20000;
constexpr int kServiceWindow = 500;

double g_serviceRate = 0;  // messages per second through the services
double g_serviceP50Us = 0;
double g_serviceP99Us = 0;
double g_singleP50Us = 0;  // one message at a time (best repetition)
double g_singleP99Us = 0;
constexpr int kSingleMessages = 1000;

int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void BM_ServiceExchange(benchmark::State& state)
{
    for (auto _ : state) {
        mirelpeers::XmppServer server;
        mirelpeers::XmppServerOptions o;
        o.starttls = "";
        o.record = false;
        if (!server.Start(o)) {
            state.SkipWithError("server did not start");
            return;
        }
        server.AddAccount({"alice@mirel.test", "", "ta"});
        server.AddAccount({"bob@mirel.test", "", "tb"});
        mireltest::LocalChatlink alice;
        mireltest::RemoteChatlink bob;
        if (!alice.Start() || !bob.Start(true)) {
            state.SkipWithError("chatlink did not start");
            return;
        }
        alice.Command(CHATLINK::kRegisterId, 101,
                      mireltest::RegisterDocument("alice@mirel.test/pc", "ta", server.Port()));
        bob.Command("reg", 101, mireltest::RegisterDocument("bob@mirel.test/pc", "tb", server.Port()));
        if (!alice.Next(CHATLINK::kRegisterId, 4096, nullptr) || !bob.Next("reg", 4096, nullptr)) {
            state.SkipWithError("login failed");
            return;
        }
        std::atomic<int> results{0};
        alice.SetCounter([&results](const mireltest::LocalNote& n) {
            if (n.id == 4111)
                ++results;
        });
        std::vector<int64_t> sentNs(kServiceMessages);
        std::vector<int64_t> latencyNs;
        latencyNs.reserve(kServiceMessages);
        MessageSendMsgRequest request;
        request.m_strFrom = QStringLiteral("alice@mirel.test");
        request.m_strTo = QStringLiteral("bob@mirel.test");
        request.m_strType = QStringLiteral("chat");
        int sent = 0;
        size_t received = 0;
        const int64_t start = SteadyNs();
        const auto take = [&] {
            const std::deque<mireltest::RemoteNote>& notes = bob.Notes();
            for (const mireltest::RemoteNote& n : notes) {
                if (n.service == "msg" && n.id == 4106 && received < sentNs.size())
                    latencyNs.push_back(n.steadyNs - sentNs[received++]);
            }
            bob.Clear();
        };
        while (received < static_cast<size_t>(kServiceMessages)) {
            if (sent < kServiceMessages && sent - static_cast<int>(received) < kServiceWindow) {
                request.m_strBody = QStringLiteral("hello number %1").arg(sent);
                CXML document;
                request.coder(&document);
                sentNs[sent++] = SteadyNs();
                CXML output;
                XSExecuteCommand(CHATLINK::kMessageId, 312, &document, &output);
                if (sent % 50 == 0) {
                    bob.Pump(0);
                    take();
                }
                continue;
            }
            bob.Pump(1000);
            take();
            if (SteadyNs() - start > 300LL * 1000000000LL) {
                state.SkipWithError("not every message arrived");
                return;
            }
        }
        const double wall = (SteadyNs() - start) / 1e9;
        std::sort(latencyNs.begin(), latencyNs.end());
        const double p50 = latencyNs[latencyNs.size() / 2] / 1e3;
        const double p99 = latencyNs[latencyNs.size() * 99 / 100] / 1e3;

        // One at a time: each command waits for the notification of the one before.
        const int resultsUnderLoad = results.load();
        alice.SetCounter(nullptr);
        bob.Clear();
        std::vector<int64_t> singleNs;
        singleNs.reserve(kSingleMessages);
        for (int i = 0; i < kSingleMessages; ++i) {
            request.m_strBody = QStringLiteral("alone number %1").arg(i);
            CXML document;
            request.coder(&document);
            CXML output;
            const int64_t sentAt = SteadyNs();
            XSExecuteCommand(CHATLINK::kMessageId, 312, &document, &output);
            mireltest::RemoteNote note;
            if (!bob.Next("msg", 4106, &note, 20000)) {
                state.SkipWithError("a single message did not arrive");
                return;
            }
            singleNs.push_back(note.steadyNs - sentAt);
        }
        std::sort(singleNs.begin(), singleNs.end());
        const double singleP50 = singleNs[singleNs.size() / 2] / 1e3;
        const double singleP99 = singleNs[singleNs.size() * 99 / 100] / 1e3;

        state.SetIterationTime(wall);
        state.counters["messages_per_s"] = kServiceMessages / wall;
        state.counters["p50_us"] = p50;
        state.counters["p99_us"] = p99;
        state.counters["single_p50_us"] = singleP50;
        state.counters["single_p99_us"] = singleP99;
        state.counters["results_4111"] = resultsUnderLoad;
        if (kServiceMessages / wall > g_serviceRate) {
            g_serviceRate = kServiceMessages / wall;
            g_serviceP50Us = p50;
            g_serviceP99Us = p99;
        }
        if (g_singleP99Us == 0 || singleP99 < g_singleP99Us) {
            g_singleP50Us = singleP50;
            g_singleP99Us = singleP99;
        }
    }
}

BENCHMARK(BM_EngineInMemory)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpatFloor)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineExchange)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServiceExchange)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_engineRate > 0 && g_floorRate > 0) {
        std::printf(
            "engine %.0f stanzas per core-second, floor %.0f: ratio %.2f (targets: >= 50000 and >= 0.50) %s; "
            "floor without the acknowledgements %.0f: ratio %.2f\n",
            g_engineRate, g_floorRate, g_engineRate / g_floorRate,
            g_engineRate >= 50000 && g_engineRate / g_floorRate >= 0.5 ? "met" : "MISSED",
            g_floorMessagesRate, g_engineRate / g_floorMessagesRate);
    } else {
        std::printf("engine against the floor: no figure MISSED\n");
    }
    if (g_serviceRate > 0 && g_engineWallRate > 0) {
        std::printf(
            "services %.0f messages per second (312 in, 4106 out at the second chatlink), latency under "
            "load p50 %.0f us, p99 %.0f us; one at a time p50 %.0f us, p99 %.0f us; engines alone %.0f "
            "stanzas per second: ratio %.2f (targets: >= 0.30, p99 one at a time < 5000 us) %s\n",
            g_serviceRate, g_serviceP50Us, g_serviceP99Us, g_singleP50Us, g_singleP99Us, g_engineWallRate,
            g_serviceRate / g_engineWallRate,
            g_serviceRate / g_engineWallRate >= 0.3 && g_singleP99Us < 5000 ? "met" : "MISSED");
    } else {
        std::printf("services against the engines: no figure MISSED\n");
    }
    return 0;
}
