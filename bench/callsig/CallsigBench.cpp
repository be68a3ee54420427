// SIPp sends OPTIONS at 50, 200 and 500 a second to the SIP stack manager, whose handler answers
// each 200; in the same run the same load goes to a SIPp answerer (the floor). For each rate and
// side: the answered rate, the latency from the datagram leaving SIPp to the handler (each OPTIONS
// carries its send time), SIPp's round trip to the 200, and SIPp's retransmissions. Targets at 200
// a second: no retransmission, at least 0.95 times the floor's answered rate, handler p99 <= 60 ms.
//   callsig_bench [seconds per run, default 10]
#include "components/callsig/SipStackMgr.h"
#include "tests/common/TestSupport.h"
#include "tests/peers/PeerProcess.h"
#include "tests/peers/SippPeer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

using CALLSIG::CSipStackConfig;
using CALLSIG::CSipStackMgr;
using mirelpeers::SippPeer;

namespace {

// Reads the realtime clock, not a monotonic one, because the result is compared with a send time
// stamped by another process. Both must count from the same epoch, so a clock step during a run
// would shift the latencies.
double WallMs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Answers every OPTIONS 200 and records how long after its X-Sent time it arrived here.
class OptionsAnswerer : public ISipStackEvent
{
public:
    // Returns -1 for an event with no message or with another method, leaving it unanswered, and 0
    // once an OPTIONS has been handled, whether or not the response could be built.
    int OnSipStackEvent(sipwire_event* event) override
    {
        // Taken before anything else, so that header parsing and waiting for the lock do not count
        // as latency.
        const double now = WallMs();
        const char* method = event->message ? qsip_message_get_method(event->message) : nullptr;
        if (!method || std::strcmp(method, "OPTIONS") != 0)
            return -1;
        qsip_header* sent = nullptr;
        double seconds = 0, micros = 0;
        // A missing or malformed header only costs the sample: the request is still answered
        // below, so there can be fewer latencies than answered calls.
        if (qsip_message_header_get_byname(event->message, "x-sent", 0, &sent) >= 0 && sent && sent->hvalue &&
            std::sscanf(sent->hvalue, "%lf %lf", &seconds, &micros) == 2) {
            std::lock_guard<std::mutex> guard(m_mutex);
            // The header holds seconds and microseconds. For example "1700000000 250000" becomes
            // 1700000000250 ms, and an arrival at 1700000000252.5 ms records 2.5.
            m_latencies.push_back(now - (seconds * 1000.0 + micros / 1000.0));
        }
        qsip_message* answer = nullptr;
        if (sipwire_message_build_response(&answer, 200, event->tid) == 0)
            sipwire_message_send_response(event->tid, answer);
        return 0;
    }
    const char* GetModuleName() override { return "options-bench"; }

    // Hands over the samples gathered since the last call and leaves the list empty. Swapping
    // keeps the lock short, so a handler call arriving meanwhile is barely delayed.
    std::vector<double> Take()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        std::vector<double> taken;
        taken.swap(m_latencies);
        return taken;
    }

private:
    std::mutex m_mutex;
    std::vector<double> m_latencies;
};

// Takes its own copy because it sorts, which leaves the caller's samples in arrival order. An
// empty set gives -1.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    // The index is p times the count, rounded down: ten values at 0.50 give index 5, the sixth
    // smallest. The cap keeps p = 1 inside the vector.
    const size_t index =
        std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    return values[index];
}

// The defaults describe a load that never ran: not ok, with zero counts and a zero rate. Times are
// in milliseconds.
struct Run
{
    bool ok = false;
    long long answered = 0;
    long long failed = 0;
    long long retransmissions = 0;
    double rate = 0;  // answered per second, over the span from the first send to the last 200
    std::vector<double> roundTrips;
    std::vector<double> handler;  // empty for the floor
};

// Reads SIPp's round-trip trace: one "Date_ms;response_time_ms;rtd_no" row per answered OPTIONS.
void ReadRoundTrips(const SippPeer& sipp, Run& run)
{
    // Needs run.answered to be set already, since the rate is computed from it.
    QDir dir(sipp.Folder());
    double last = 0;
    for (const QString& name : dir.entryList({QStringLiteral("uac_options_*_rtt.csv")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray& line : lines) {
            const QList<QByteArray> cells = line.split(';');
            bool dateOk = false, timeOk = false;
            const double date = cells.size() >= 2 ? cells[0].toDouble(&dateOk) : 0;
            const double rtt = cells.size() >= 2 ? cells[1].toDouble(&timeOk) : 0;
            // Skips the heading row, whose cells are not numbers, and the empty piece after the
            // final newline.
            if (dateOk && timeOk) {
                run.roundTrips.push_back(rtt);
                // Keeps the largest date over all rows and files, so their order does not matter.
                last = std::max(last, date);
            }
        }
    }
    // The largest date is taken as milliseconds since the start of the load: 2000 answered with
    // the last at 10000 gives 200 per second. Without a usable row the rate stays 0.
    if (last > 0)
        run.rate = static_cast<double>(run.answered) * 1000.0 / last;
}

// One load of calls OPTIONS at rate a second from a SIPp caller to 127.0.0.1:port.
Run Load(const QString& scenarios, int port, int rate, int calls)
{
    Run run;
    SippPeer caller;
    // The rate counts calls per 1000 ms (-rp), -l caps the calls open at once, and an -rtt_freq of
    // 1 writes out each round trip instead of batches.
    const QStringList args = {QStringLiteral("127.0.0.1:%1").arg(port),
                              QStringLiteral("-r"),
                              QString::number(rate),
                              QStringLiteral("-rp"),
                              QStringLiteral("1000"),
                              QStringLiteral("-l"),
                              QStringLiteral("5000"),
                              QStringLiteral("-trace_rtt"),
                              QStringLiteral("-rtt_freq"),
                              QStringLiteral("1")};
    if (!caller.Start(scenarios + QStringLiteral("/uac_options.xml"), args, calls)) {
        std::fprintf(stderr, "callsig_bench: sipp caller did not start:\n%s\n", qPrintable(caller.Report()));
        return run;
    }
    // The sending time plus 30 s for late answers and retransmissions: 2000 calls at 200 a second
    // allow 10000 + 30000 = 40000 ms.
    const int budgetMs = calls * 1000 / rate + 30000;
    if (!caller.WaitForExit(budgetMs)) {
        std::fprintf(stderr, "callsig_bench: sipp caller still running after %d ms\n", budgetMs);
        return run;
    }
    // A failing exit code does not end the function here: the counts are still read, so the table
    // shows how far the load got.
    run.ok = caller.ExitCode() == 0;
    run.answered = caller.Statistic(QStringLiteral("SuccessfulCall(C)"));
    run.failed = caller.Statistic(QStringLiteral("FailedCall(C)"));
    run.retransmissions = caller.Statistic(QStringLiteral("Retransmissions(C)"));
    ReadRoundTrips(caller, run);
    if (!run.ok)
        std::fprintf(stderr, "callsig_bench: sipp caller reported failures:\n%s\n",
                     qPrintable(caller.Report()));
    return run;
}

void Print(const char* side, int rate, const Run& run)
{
    std::printf(
        "%4d/s %-8s %-4s answered %6lld failed %4lld  %7.1f/s  retrans %4lld  round trip p50 %5.1f "
        "p99 %5.1f ms",
        rate, side, run.ok ? "ok" : "FAIL", run.answered, run.failed, run.rate, run.retransmissions,
        Percentile(run.roundTrips, 0.50), Percentile(run.roundTrips, 0.99));
    // The floor's requests never reach our handler, so its row ends before this part.
    if (!run.handler.empty())
        std::printf("  to handler p50 %5.1f p99 %5.1f ms", Percentile(run.handler, 0.50),
                    Percentile(run.handler, 0.99));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const QString scenarios = mireltest::SourcePath(QStringLiteral("tests/peers/sipp"));

    QTemporaryDir folder;  // no rule file: OPTIONS are offered to every handler
    CSipStackMgr& stack = CSipStackMgr::Instance();
    stack.SetProgramFolder(folder.path().toStdString());
    OptionsAnswerer handler;
    // Registered before the stack starts, so the first request already finds its handler.
    stack.RegisterHandler(&handler);
    CSipStackConfig setting;
    setting.m_localIp = "127.0.0.1";
    setting.m_localSipPort = static_cast<uint16_t>(mirelpeers::FreeLoopbackPort(mirelpeers::PortKind::Udp));
    setting.m_protocol = "UDP";
    if (stack.Initial() != 0 || stack.UpdateSetting(&setting) != 0) {
        std::fprintf(stderr, "callsig_bench: the SIP stack did not start\n");
        return 1;
    }
    // Read back from the stack, so the load goes to the port the stack itself reports.
    const int port = stack.Setting().m_localSipPort;
    std::printf(
        "callsig_bench: OPTIONS from SIPp for %d s per rate to callsig (port %d) and to a SIPp "
        "answerer\n",
        seconds, port);

    bool met = true;
    for (int rate : {50, 200, 500}) {
        const int calls = rate * seconds;
        // Drops samples that arrived after the previous rate was collected, which would otherwise
        // count towards this one.
        handler.Take();
        Run callsig = Load(scenarios, port, rate, calls);
        callsig.handler = handler.Take();
        Print("callsig", rate, callsig);

        // Stays at its defaults if the answerer does not start. The ratio is then 0, which misses
        // the target at 200 a second.
        Run floor;
        SippPeer answerer;
        // Given the same number of calls as the caller, so it can finish by itself. It runs after
        // the callsig load, so the two do not compete for the processor.
        if (answerer.Start(scenarios + QStringLiteral("/uas_options.xml"), {}, calls)) {
            floor = Load(scenarios, answerer.Port(), rate, calls);
            answerer.WaitForExit(10000);
        } else {
            std::fprintf(stderr, "callsig_bench: sipp answerer did not start:\n%s\n",
                         qPrintable(answerer.Report()));
        }
        Print("floor", rate, floor);
        const double ratio = floor.rate > 0 ? callsig.rate / floor.rate : 0;
        std::printf("%4d/s ratio of answered rates callsig/floor %.3f\n", rate, ratio);
        // The other rates are printed for information only. Here 190 answered per second against a
        // floor of 198 gives 0.960 and passes the ratio test.
        if (rate == 200) {
            const bool ok = callsig.ok && callsig.retransmissions == 0 && ratio >= 0.95 &&
                            Percentile(callsig.handler, 0.99) <= 60.0;
            met = met && ok;
        }
    }
    // The handler is a local while the stack is a singleton, so its pointer is withdrawn before
    // main returns.
    stack.DeRegisterHandler(&handler);
    stack.Release();
    std::printf(
        "\ntargets at 200/s: no retransmission, answered rate >= 0.95 x floor, p99 to handler "
        "<= 60 ms: %s\n",
        met ? "met" : "MISSED");
    // A missed target shows only in the printed text; the exit code is 1 only when the stack did
    // not start.
    return 0;
}
