// From alice's click on the send button to the text painted in bob's open chat window, through the
// two real programs and the local operator, over 200 messages one at a time; beside, in the same
// run, the bare loopback round trip of the same stanza between two XMPP engines through the
// operator's XMPP server. Figures: median and worst of each, and their ratio. Goal: the programs'
// median under 50 ms.
//
// The click is a pointer event put into the X server by this process (XTEST), so that no program
// start lies between the clock and the click; "painted" is the first screen grab of bob's message
// view that differs from the one before the click (grabs follow each other without a pause).
// Without an X server of its own the program starts itself again under tests/run-under-xvfb-wm and
// a private session bus.
#include "bench/common/Targets.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/SaslTokenMechanism.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppAuth.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/engine/XmppPump.h"
#include "components/chatlink/engine/XmppSocket.h"
#include "operator/xmpp/XmppServer.h"
#include "platform/talkbase/Thread.h"
#include "tests/e2e/Desktop.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtX11Extras/QX11Info>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

using namespace buzz;

namespace {

constexpr int kMessages = 200;
const char kBody[] = "ping from alice to bob";

struct Figures
{
    double median = 0, worst = 0;
    bool valid = false;
};
Figures g_programs, g_bare;

Figures Summarise(std::vector<double> ms)
{
    Figures f;
    if (ms.empty())
        return f;
    std::sort(ms.begin(), ms.end());
    f.median = ms[ms.size() / 2];
    f.worst = ms.back();
    f.valid = true;
    return f;
}

double NowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A left click at a point of the screen, put into the X server directly.
void FakeClick(const QPoint& at)
{
    xcb_connection_t* c = QX11Info::connection();
    const xcb_window_t root = QX11Info::appRootWindow();
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, at.x(), at.y(), 0);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_flush(c);
}

e2e::Node InWindow(const e2e::Person& who, const QString& dialog,
                   const std::function<bool(const e2e::Node&)>& match)
{
    const e2e::Node window = who.WaitNode(e2e::Role("dialog", dialog));
    return who.WaitNode([&](const e2e::Node& n) { return n.windowIndex == window.windowIndex && match(n); });
}

e2e::Node OpenChat(e2e::Person& who, const QString& name)
{
    const e2e::Node row = who.WaitNode(e2e::Role("table cell", name));
    who.Raise(row);
    e2e::input::DoubleClick(row.Centre());
    e2e::Node placed;
    mireltest::WaitFor(
        [&] {
            const e2e::Node dialog = who.WaitNode(e2e::Role("dialog", name), 1000);
            if (dialog.role.isEmpty())
                return false;
            if (dialog.rect.x() == 300) {
                placed = dialog;
                return true;
            }
            who.PlaceChat(dialog);
            return false;
        },
        15000);
    return placed;
}

void BM_ProgramToProgram(benchmark::State& state)
{
    for (auto _ : state) {
        e2e::Screen screen;
        e2e::Operator op;
        if (!screen.Ready() || !op.Ready()) {
            state.SkipWithError("no accessibility bus or operator");
            return;
        }
        e2e::Person alice("alice", "alice-password", screen, op);
        e2e::Person bob("bob", "bob-password", screen, op);
        if (!alice.Start())
            return state.SkipWithError(alice.Error().toStdString().c_str());
        alice.Arrange(0);
        if (!alice.LogIn() || !bob.Start())
            return state.SkipWithError("alice's login or bob's start failed");
        bob.Arrange(1);
        if (!bob.LogIn())
            return state.SkipWithError(bob.Error().toStdString().c_str());
        const e2e::Node bobChat = OpenChat(bob, "Alice");
        const e2e::Node chat = OpenChat(alice, "Bob");
        if (bobChat.role.isEmpty() || chat.role.isEmpty())
            return state.SkipWithError("a chat window did not open");
        const e2e::Node edit = InWindow(alice, "Bob", e2e::Role("text"));
        const e2e::Node send = InWindow(alice, "Bob", e2e::Role("push button", QString::fromUtf8("发送")));
        const e2e::Node tools = InWindow(
            bob, "Alice", [](const e2e::Node& n) { return n.description == QString::fromUtf8("发送表情"); });
        // Bob's message view: between the window's title area and its tool row.
        const QRect view(bobChat.rect.x() + 10, bobChat.rect.y() + 110, 400,
                         tools.rect.top() - bobChat.rect.y() - 115);
        std::vector<double> latencies;
        int lost = 0;
        for (int i = 0; i < kMessages; ++i) {
            alice.Raise(edit);
            e2e::input::Click(edit.Centre());
            e2e::input::Type(QString("%1 %2").arg(kBody).arg(i));
            QThread::msleep(150);  // the views settle
            const QImage before = screen.Grab(view);
            const double t0 = NowMs();
            FakeClick(send.Centre());
            bool painted = false;
            while (NowMs() - t0 < 5000) {
                if (screen.Grab(view) != before) {
                    painted = true;
                    break;
                }
            }
            if (painted)
                latencies.push_back(NowMs() - t0);
            else
                ++lost;
        }
        g_programs = Summarise(latencies);
        state.SetIterationTime(1);
        state.counters["median_ms"] = g_programs.median;
        state.counters["worst_ms"] = g_programs.worst;
        state.counters["not_painted"] = lost;
    }
}

// ---- the bare round trip ------------------------------------------------------------------------

class Latch
{
public:
    void Set()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
        m_cv.notify_all();
    }
    bool Wait(double seconds)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const bool ok = m_cv.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_set; });
        m_set = false;
        return ok;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_set = false;
};

// One XMPP engine on a kit thread of its own, logged in through the server.
class Engine : public talk_base::MessageHandler, public sigslot::has_slots, public XmppStanzaHandler
{
public:
    enum { MSG_LOGIN, MSG_SEND, MSG_STOP };
    Engine(const std::string& account, const std::string& token, quint16 port)
        : m_account(account), m_token(token), m_port(port)
    {
        m_thread.Start();
    }
    ~Engine() override
    {
        m_thread.Send(this, MSG_STOP);
        m_thread.Stop();
    }
    bool Login()
    {
        m_thread.Send(this, MSG_LOGIN);
        return m_open.Wait(30);
    }
    void Send() { m_thread.Post(this, MSG_SEND); }
    Latch received;

    void OnMessage(talk_base::Message* msg) override
    {
        switch (msg->message_id) {
            case MSG_LOGIN: {
                m_pump.reset(new XmppPump);
                m_pump->SignalStateChange.connect(this, &Engine::OnState);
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
            case MSG_SEND: {
                XmppClient* client = m_pump ? m_pump->client() : nullptr;
                if (!client)
                    break;
                XmlElement message(QN_MESSAGE);
                message.AddAttr(QN_TO, "bob@mirel.test");
                message.AddAttr(QN_ID, "m" + std::to_string(++m_sent));
                message.AddAttr(QN_TYPE, "chat");
                message.AddElement(new XmlElement(QN_BODY));
                message.FirstElement()->SetBodyText(kBody);
                client->SendStanza(&message);
                break;
            }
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
        received.Set();
        return true;
    }

private:
    void OnState(int state, int, int)
    {
        if (state == 3)
            m_open.Set();
    }
    std::string m_account, m_token;
    quint16 m_port;
    int m_sent = 0;
    talk_base::Thread m_thread;
    std::unique_ptr<XmppPump> m_pump;
    Latch m_open;
};

void BM_BareXmppRoundTrip(benchmark::State& state)
{
    for (auto _ : state) {
        mirelpeers::XmppServer server;
        mirelpeers::XmppServerOptions o;
        o.starttls = "";
        o.record = false;
        if (!server.Start(o))
            return state.SkipWithError("server did not start");
        server.AddAccount({"alice@mirel.test", "", "ta"});
        server.AddAccount({"bob@mirel.test", "", "tb"});
        Engine alice("alice@mirel.test", "ta", server.Port());
        Engine bob("bob@mirel.test", "tb", server.Port());
        if (!alice.Login() || !bob.Login())
            return state.SkipWithError("login failed");
        std::vector<double> latencies;
        for (int i = 0; i < kMessages; ++i) {
            const double t0 = NowMs();
            alice.Send();
            if (!bob.received.Wait(5))
                return state.SkipWithError("a stanza did not arrive");
            latencies.push_back(NowMs() - t0);
        }
        g_bare = Summarise(latencies);
        state.SetIterationTime(1);
        state.counters["median_ms"] = g_bare.median;
        state.counters["worst_ms"] = g_bare.worst;
    }
}

BENCHMARK(BM_BareXmppRoundTrip)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramToProgram)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // This process puts its clicks into the X server and grabs the programs' windows there, and the
    // programs it starts inherit its environment: all of them draw on that X server whatever
    // platform the caller's environment names (an offscreen one left this process without an X
    // connection, and its first click crashed).
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The programs need an X server with a window manager and a session bus of their own.
    if (qEnvironmentVariableIsEmpty("MIREL_E2E_BENCH_SESSION")) {
        setenv("MIREL_E2E_BENCH_SESSION", "1", 1);
        const std::string wrapper = std::string(MIREL_SOURCE_DIR) + "/tests/run-under-xvfb-wm";
        std::vector<char*> args = {const_cast<char*>("dbus-run-session"), const_cast<char*>("--"),
                                   const_cast<char*>(wrapper.c_str())};
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
        if (n <= 0)
            return 1;
        self[n] = '\0';
        args.push_back(self);
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("dbus-run-session", args.data());
        std::perror("dbus-run-session");
        return 1;
    }
    QApplication app(argc, argv);
    if (!QX11Info::isPlatformX11() || !QX11Info::connection()) {
        std::fprintf(stderr, "e2e_bench: no X server connection\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf(
        "\nclick to painted through the programs: median %.1f ms, worst %.1f ms (target: median under 50 ms) "
        "%s\n",
        g_programs.median, g_programs.worst,
        g_programs.valid ? benchsupport::AtMost(g_programs.median, 50) : "MISSED");
    std::printf("bare XMPP round trip of the same stanza: median %.2f ms, worst %.2f ms\n", g_bare.median,
                g_bare.worst);
    if (g_programs.valid && g_bare.valid && g_bare.median > 0)
        std::printf("ratio programs/bare: median %.1f, worst %.1f\n", g_programs.median / g_bare.median,
                    g_programs.worst / std::max(g_bare.worst, 1e-6));
    return 0;
}
