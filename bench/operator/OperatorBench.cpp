// The local operator program under load: 200 clients, each logged in over STARTTLS with its
// password, send 100 messages each to one another through its XMPP server, offered at 2,000
// messages a second in all (20,000 messages in ten seconds). Every receiver acknowledges what it
// gets, as the client does. Beside it, in the same run, the reference: the same load through the
// XMPP server alone, in this process, keeping nothing on disk.
//
// Figures: messages lost (never received), doubled (received more than once) and refused, the
// latency from the send to the arrival at the receiver at the 50th and 99th percentile and the
// worst, the rate taken, and the operator's peak resident memory. Targets: none lost or doubled,
// p99 under 1 s, the operator under 150 MB. Printed beside the figures of the earlier load run
// (200 clients at 400 messages a second: p99 646 ms, a ceiling near 900 messages a second).
// MIREL_BENCH_CLIENTS, MIREL_BENCH_MESSAGES and MIREL_BENCH_RATE set other numbers for a quick run.
#include "operator/common/LocalCertificate.h"
#include "operator/xmpp/XmppServer.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

int Setting(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : fallback;
}

const int kClients = Setting("MIREL_BENCH_CLIENTS", 200);
const int kPerClient = Setting("MIREL_BENCH_MESSAGES", 100);
const int kRate = Setting("MIREL_BENCH_RATE", 2000);

const char kHeader[] =
    "<?xml version='1.0'?><stream:stream to=\"mirel.test\" version=\"1.0\" "
    "xmlns:stream=\"http://etherx.jabber.org/streams\" xmlns=\"jabber:client:simplified\">";

QByteArray Name(int client)
{
    return "load" + QByteArray::number(client);
}

struct Figures
{
    bool valid = false;
    int loggedIn = 0;
    int sent = 0, taken = 0, refused = 0, lost = 0, doubled = 0;
    double p50 = 0, p99 = 0, worst = 0;  // ms
    double rate = 0;                     // messages received per second
    double peakMb = 0;                   // the operator's, 0 for the reference
};
Figures g_operator, g_reference;

// What all clients of a run share: the clock, each message's send time and how often it arrived.
struct Run
{
    QElapsedTimer clock;
    std::vector<qint64> sentAtNs;
    std::vector<qint64> arrivedAtNs;
    std::vector<int> arrivals;
    int taken = 0, refused = 0, received = 0, ready = 0;
};

int IdNumber(const QByteArray& element)
{
    const int at = element.indexOf(" id=\"k");
    if (at < 0)
        return -1;
    const int start = at + 6;
    const int end = element.indexOf('"', start);
    bool ok = false;
    const int k = element.mid(start, end - start).toInt(&ok);
    return ok ? k : -1;
}

// One client: plain header, STARTTLS, header again, PLAIN login, then messages and their
// acknowledgements both ways.
class Client : public QObject
{
public:
    Client(Run* run, int number, quint16 port) : m_run(run), m_number(number)
    {
        QSslConfiguration tls = m_socket.sslConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_socket.setSslConfiguration(tls);
        connect(&m_socket, &QSslSocket::connected, this, [this] { m_socket.write(kHeader); });
        connect(&m_socket, &QSslSocket::encrypted, this, [this] { m_socket.write(kHeader); });
        connect(&m_socket, &QSslSocket::readyRead, this, [this] { OnRead(); });
        m_socket.connectToHost("127.0.0.1", port);
    }
    bool Ready() const { return m_stage == Stage::Ready; }
    void SendMessage(int k, int to)
    {
        m_run->sentAtNs[k] = m_run->clock.nsecsElapsed();
        m_socket.write("<message type=\"chat\" to=\"" + Name(to) + "@mirel.test\" id=\"k" +
                       QByteArray::number(k) + "\"><body>message " + QByteArray::number(k) + " from " +
                       Name(m_number) + ", a line of ordinary length for a chat</body></message>");
    }

private:
    enum class Stage { Header, Proceed, Secured, Auth, Ready };

    void OnRead()
    {
        m_in += m_socket.readAll();
        switch (m_stage) {
            case Stage::Header:
                if (m_in.contains("starttls=")) {
                    m_in.clear();
                    m_stage = Stage::Proceed;
                    m_socket.write("<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>");
                }
                return;
            case Stage::Proceed:
                if (m_in.contains("<proceed")) {
                    m_in.clear();
                    m_stage = Stage::Secured;
                    m_socket.startClientEncryption();
                }
                return;
            case Stage::Secured:
                if (m_in.contains("version=\"1.0\"")) {
                    m_in.clear();
                    m_stage = Stage::Auth;
                    m_socket.write(
                        "<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>" +
                        (QByteArray(1, '\0') + Name(m_number) + QByteArray(1, '\0') + "load-password")
                            .toBase64() +
                        "</auth>");
                }
                return;
            case Stage::Auth: {
                const int at = m_in.indexOf("<success");
                const int end = at < 0 ? -1 : m_in.indexOf("/>", at);
                if (end < 0)
                    return;
                m_in.remove(0, end + 2);
                m_stage = Stage::Ready;
                ++m_run->ready;
                break;
            }
            case Stage::Ready:
                break;
        }
        Take();
    }

    // Handles every whole message and acknowledgement that arrived; acknowledges the messages.
    void Take()
    {
        const qint64 now = m_run->clock.nsecsElapsed();
        QByteArray acks;
        for (;;) {
            const int message = m_in.indexOf("<message ");
            const int ack = m_in.indexOf("<a xmlns=\"urn:xmpp:sm:2\"");
            if (message < 0 && ack < 0)
                break;
            const bool isMessage = message >= 0 && (ack < 0 || message < ack);
            const int start = isMessage ? message : ack;
            const QByteArray close = isMessage ? "</message>" : "</a>";
            const int end = m_in.indexOf(close, start);
            if (end < 0)
                break;
            const QByteArray element = m_in.mid(start, end - start);
            m_in.remove(0, end + close.size());
            const int k = IdNumber(element);
            if (k < 0 || k >= static_cast<int>(m_run->arrivals.size()))
                continue;
            const int tagEnd = element.indexOf('>');
            if (!isMessage) {
                ++m_run->taken;
            } else if (element.left(tagEnd).contains("type=\"error\"")) {
                ++m_run->refused;  // the sender's own message, refused
            } else {
                if (m_run->arrivals[k]++ == 0) {
                    m_run->arrivedAtNs[k] = now;
                    ++m_run->received;
                }
                acks += "<a xmlns='urn:xmpp:sm:2' id='k" + QByteArray::number(k) + "'/>";
            }
        }
        if (!acks.isEmpty())
            m_socket.write(acks);
    }

    Run* m_run;
    int m_number;
    QSslSocket m_socket;
    QByteArray m_in;
    Stage m_stage = Stage::Header;
};

// Runs the load against the XMPP server on the port; nothing when the clients could not log in.
Figures Load(quint16 port, qint64 operatorPid)
{
    Figures f;
    const int total = kClients * kPerClient;
    Run run;
    run.sentAtNs.assign(total, 0);
    run.arrivedAtNs.assign(total, 0);
    run.arrivals.assign(total, 0);
    run.clock.start();
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back(new Client(&run, i, port));
    // Waits for events, woken at least every 20 ms to look at the clock.
    QTimer wake;
    wake.start(20);
    const auto waitUntil = [&](const std::function<bool()>& done, int ms) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return done();
    };
    waitUntil([&] { return run.ready == kClients; }, 60000);
    f.loggedIn = run.ready;
    if (run.ready < kClients)
        return f;

    // Message k goes at k / rate seconds from client k % clients to another, a different one for
    // each of its messages.
    QElapsedTimer offered;
    offered.start();
    int next = 0;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    pace.setInterval(2);
    QObject::connect(&pace, &QTimer::timeout, [&] {
        const int due = std::min<qint64>(total, offered.nsecsElapsed() * kRate / 1000000000);
        for (; next < due; ++next) {
            const int from = next % kClients;
            const int round = next / kClients;
            const int to = (from + 1 + round % (kClients - 1)) % kClients;
            clients[from]->SendMessage(next, to);
        }
        if (next == total)
            pace.stop();
    });
    pace.start();
    waitUntil([&] { return next == total; }, 3 * 1000 * total / kRate + 10000);
    waitUntil([&] { return run.received == total && run.taken + run.refused >= total; }, 20000);
    const double seconds = offered.nsecsElapsed() / 1e9;
    // A message doubled late would come after the last one: a short wait for such.
    waitUntil([] { return false; }, 500);

    if (operatorPid > 0) {
        QFile status(QStringLiteral("/proc/%1/status").arg(operatorPid));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    f.peakMb = line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    std::vector<double> ms;
    for (int k = 0; k < total; ++k) {
        if (run.arrivals[k] == 0)
            ++f.lost;
        else
            ms.push_back((run.arrivedAtNs[k] - run.sentAtNs[k]) / 1e6);
        if (run.arrivals[k] > 1)
            ++f.doubled;
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms.empty() ? 0.0 : ms[static_cast<size_t>(q * (ms.size() - 1))]; };
    f.sent = next;
    f.taken = run.taken;
    f.refused = run.refused;
    f.p50 = at(0.50);
    f.p99 = at(0.99);
    f.worst = ms.empty() ? 0 : ms.back();
    f.rate = seconds > 0 ? run.received / seconds : 0;
    f.valid = true;
    return f;
}

QJsonObject Accounts()
{
    QJsonArray accounts;
    for (int i = 0; i < kClients; ++i)
        accounts.append(QJsonObject{{"jid", QString::fromLatin1(Name(i) + "@mirel.test")},
                                    {"password", "load-password"},
                                    {"displayName", QString::fromLatin1("Load " + QByteArray::number(i))}});
    return QJsonObject{{"domain", "mirel.test"}, {"accounts", accounts}};
}

void BM_Operator(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir data;
        QFile file(data.filePath("accounts.json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(Accounts()).toJson()) < 0) {
            state.SkipWithError("cannot write accounts.json");
            return;
        }
        file.close();
        mireltest::OperatorProgram op(data.path());
        if (!op.Start()) {
            state.SkipWithError("the operator did not start");
            return;
        }
        const quint16 port = static_cast<quint16>(op.Printed("xmpp").section(':', 1).toUInt());
        QElapsedTimer timer;
        timer.start();
        g_operator = Load(port, op.ProcessId());
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        op.Stop();
        if (!g_operator.valid)
            state.SkipWithError("not every client logged in");
    }
}

void BM_Reference(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        mirelpeers::LocalCertificate cert;
        if (!cert.Make(dir.path(), {"mirel.test"})) {
            state.SkipWithError("openssl could not make a certificate");
            return;
        }
        mirelpeers::XmppServer server;
        mirelpeers::XmppServerOptions o;
        o.certFile = cert.CertFile();
        o.keyFile = cert.KeyFile();
        o.record = false;
        if (!server.Start(o)) {
            state.SkipWithError("the server did not start");
            return;
        }
        for (int i = 0; i < kClients; ++i)
            server.AddAccount({QString::fromLatin1(Name(i) + "@mirel.test"), "load-password", QString()});
        QElapsedTimer timer;
        timer.start();
        g_reference = Load(server.Port(), 0);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (!g_reference.valid)
            state.SkipWithError("not every client logged in");
    }
}

BENCHMARK(BM_Operator)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Reference)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void Print(const char* what, const Figures& f)
{
    if (!f.valid) {
        std::printf("%-10s no figures (%d of %d clients logged in)\n", what, f.loggedIn, kClients);
        return;
    }
    std::printf(
        "%-10s sent %d, taken %d, refused %d, lost %d, doubled %d; p50 %.1f ms, p99 %.1f ms, worst %.1f ms; "
        "%.0f messages/s",
        what, f.sent, f.taken, f.refused, f.lost, f.doubled, f.p50, f.p99, f.worst, f.rate);
    if (f.peakMb > 0)
        std::printf("; peak memory %.1f MB", f.peakMb);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\n%d clients, %d messages each, offered at %d messages a second\n", kClients, kPerClient,
                kRate);
    Print("operator", g_operator);
    Print("reference", g_reference);
    std::printf("earlier load run: 200 clients at 400 messages/s, p99 646 ms; ceiling near 900 messages/s\n");
    const Figures& f = g_operator;
    const auto verdict = [&](bool met) { return f.valid && met ? "met" : "MISSED"; };
    std::printf("%-30s %8d (target 0) %s\n", "lost or refused", f.lost + f.refused,
                verdict(f.lost == 0 && f.refused == 0));
    std::printf("%-30s %8d (target 0) %s\n", "doubled", f.doubled, verdict(f.doubled == 0));
    std::printf("%-30s %8.1f ms (target under 1000 ms) %s\n", "p99 latency", f.p99, verdict(f.p99 < 1000));
    std::printf("%-30s %8.1f MB (target under 150 MB) %s\n", "operator peak memory", f.peakMb,
                verdict(f.peakMb > 0 && f.peakMb < 150));
    if (f.valid && g_reference.valid && g_reference.p99 > 0)
        std::printf("%-30s %8.2f (no target: the operator with its database beside the server alone)\n",
                    "p99 / reference p99", f.p99 / g_reference.p99);
    return 0;
}
