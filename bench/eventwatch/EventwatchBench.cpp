// One SIPp notifier answers three rounds of 2,000 subscriptions: in each, first 1,000 from a SIPp
// subscriber (the reference: SUBSCRIBE, 200, unsubscribe, 200), then 1,000 from eventwatch on
// callsig's stack, made by command 2 from a thread that pumps the platform core's events and ended
// by command 3 once all are active; each side keeps at most 100 requests unanswered. Each side's
// time from the first SUBSCRIBE to the last answered unsubscribe, the median of the rounds, and the
// ratio of the medians (target: at most 2): one round alone swings with the first calls into cold
// code and with the machine's other work. Then the cost of routing one NOTIFY (in process, no
// network) with 10 and with 1,000 subscriptions in the registry, and their ratio (target: about 1).
//   eventwatch_bench
#include "bench/common/Targets.h"
#include "components/eventwatch/SubProcess.h"
#include "components/eventwatch/SubSipProcess.h"
#include "components/eventwatch/SubcribeCfg.h"
#include "tests/common/TestSupport.h"
#include "tests/components/eventwatch/KdThread.h"
#include "tests/peers/SippPeer.h"
#include "tests/platform/sipwire/SipTestPeer.h"
#include "xml/CXML.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

extern "C" int CALLSIG_XSCCmdCallBack(int commandId, CXML* input, CXML* output);

using namespace EVENTWATCH;
using mirelpeers::SippPeer;

namespace {

constexpr int kSubscriptions = 1000;
constexpr int kRounds = 3;
// Requests outstanding at most, on both sides: a burst of a thousand answers overflows a socket's
// receive buffer, and the notifier forgets a subscription once it has answered its unsubscribe.
constexpr int kWindow = 100;

// The socket buffers of both SIPp processes: with the default ones a window of requests or answers
// arriving together overflows the receiving socket now and then, and each lost datagram costs a
// 500 ms retransmission, which made the reference's time flip between two values.
QStringList SippBuffers()
{
    return {QStringLiteral("-buff_size"), QStringLiteral("1048576")};
}

// Waits until fewer than kWindow of `sent` requests are unanswered.
void Window(int sent, const std::atomic<int>& answered)
{
    while (sent - answered.load() >= kWindow)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

std::atomic<int> g_success{0};
std::atomic<int> g_stopped{0};
std::atomic<int> g_other{0};

int Count(const char*, int, CXML* document, int)
{
    const std::string& text = document->GetDoc();
    if (text.find("SUB_SUCCESS") != std::string::npos)
        ++g_success;
    else if (text.find("SUB_STOP") != std::string::npos && text.find("<code>200</code>") != std::string::npos)
        ++g_stopped;
    else
        ++g_other;
    return 0;
}

int Quiet(const char*, int, CXML*, int)
{
    return 0;
}

QString Scenario(const char* name)
{
    return mireltest::SourcePath(QStringLiteral("tests/peers/sipp/%1.xml").arg(QLatin1String(name)));
}

int CallsigCommand(int id, const std::string& document)
{
    CXML input(document.c_str());
    CXML output;
    CALLSIG_XSCCmdCallBack(id, &input, &output);
    return output.GetDoc().find("<ret>0</ret>") != std::string::npos ? 0 : -1;
}

// eventwatch's side; its time in ms, or -1.
double EventwatchRun(SippPeer& notifier)
{
    if (CallsigCommand(1, "") != 0 ||
        CallsigCommand(2,
                       "<system-settings><local-ip>127.0.0.1</local-ip><local-sip-port>15060</local-sip-port>"
                       "<protocol>UDP</protocol><proxy-ip>127.0.0.1</proxy-ip><proxy-port>" +
                           std::to_string(notifier.Port()) + "</proxy-port></system-settings>") != 0) {
        std::fprintf(stderr, "eventwatch_bench: callsig did not start\n");
        return -1;
    }
    CXmlCEventwatchFactory factory;
    CSubSipCfg cfg;
    CSubSipProcess sip(&factory, &cfg);
    CSubProcess process(&factory, &sip);
    process.SetConfig(&cfg);
    sip.SetPublisher(&Count);
    if (callsig_RegisterHandler(&sip) != 0)
        return -1;
    sip.SetIdCounter(10000);
    eventwatchtest::KdThread kd;
    std::vector<int> ids;
    QElapsedTimer timer;
    timer.start();
    kd.Run([&] {
        for (int i = 0; i < kSubscriptions; ++i) {
            Window(i, g_success);
            CXML input(("<sub><from>sip:alice@127.0.0.1</from><to>sip:bob" + std::to_string(i) +
                        "@127.0.0.1</to><event>presence</event><expires>600</expires><ifrefresh>0</ifrefresh>"
                        "<module>PRESENCE</module></sub>")
                           .c_str());
            CXML output;
            if (process.DispatchCommand(2, &input, &output) == 0) {
                std::string id;
                output.GetDataByPath("/sub/id", id);
                ids.push_back(std::stoi(id));
            }
        }
    });
    const bool active = mireltest::WaitFor([] { return g_success.load() >= kSubscriptions; }, 20000);
    std::printf("  eventwatch: all active after %lld ms\n", static_cast<long long>(timer.elapsed()));
    for (size_t i = 0; i < ids.size(); ++i) {
        Window(static_cast<int>(i), g_stopped);
        const int id = ids[i];
        CXML input(("<sub><id>" + std::to_string(id) + "</id></sub>").c_str());
        CXML output;
        process.DispatchCommand(3, &input, &output);
    }
    const bool ended = mireltest::WaitFor([] { return g_stopped.load() >= kSubscriptions; }, 20000);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    std::printf("  eventwatch: all ended after %.0f ms\n", ms);
    callsig_DeRegisterHandler(&sip);
    sip.ClearMap();
    callsig_Release();
    if (!active || !ended || static_cast<int>(ids.size()) != kSubscriptions) {
        std::fprintf(stderr, "eventwatch_bench: %zu subscribed, %d active, %d ended, %d other\n", ids.size(),
                     g_success.load(), g_stopped.load(), g_other.load());
        return -1;
    }
    return ms;
}

// The reference: SIPp subscribing and unsubscribing as fast as the notifier answers.
double SippRun(SippPeer& notifier)
{
    SippPeer subscriber;
    QElapsedTimer timer;
    timer.start();
    if (!subscriber.Start(
            Scenario("subscriber_many"),
            QStringList{QStringLiteral("127.0.0.1:%1").arg(notifier.Port()), QStringLiteral("-r"),
                        QStringLiteral("5000"), QStringLiteral("-l"), QString::number(kWindow)} +
                SippBuffers(),
            kSubscriptions) ||
        !subscriber.WaitForExit(25000) || subscriber.ExitCode() != 0) {
        std::fprintf(stderr, "eventwatch_bench: sipp subscriber failed:\n%s\n",
                     qPrintable(subscriber.Report()));
        return -1;
    }
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    std::printf("  SIPp subscriber: %lld retransmissions\n",
                subscriber.Statistic(QStringLiteral("Retransmissions(C)")));
    return ms;
}

// ns per NOTIFY routed to one of `count` active subscriptions and published.
double RoutingNs(int count)
{
    siptest::StackPeer peer;
    CXmlCEventwatchFactory factory;
    CSubSipCfg cfg;
    CSubSipProcess sip(&factory, &cfg);
    CSubProcess process(&factory, &sip);
    sip.SetPublisher(&Quiet);
    sip.SetIdCounter(10000);
    std::string request;
    for (int i = 0; i < count; ++i) {
        CXML input(
            ("<sub><from>sip:alice@127.0.0.1</from><to>sip:bob" + std::to_string(i) +
             "@127.0.0.1</to><event>presence</event><expires>600</expires><ifrefresh>0</ifrefresh></sub>")
                .c_str());
        CXML output;
        process.DispatchCommand(2, &input, &output);
        request = peer.TakeSent().back().text;
        peer.Deliver(siptest::StackPeer::Answer(request, 200, "", "ntf1"));
        for (siptest::Event& event : peer.TakeEvents())
            sip.OnSipStackEvent(event.get());
    }
    // A NOTIFY of the last subscription, kept and offered again and again.
    const std::string notify =
        "NOTIFY sip:alice@127.0.0.1:5070 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:5080;branch=z9hG4bKbench\r\n"
        "From: <sip:bob@127.0.0.1>;tag=ntf1\r\nTo: " +
        siptest::StackPeer::Header(request, "From") +
        "\r\nCall-ID: " + siptest::StackPeer::Header(request, "Call-ID") +
        "\r\nCSeq: 1 NOTIFY\r\nEvent: presence\r\nSubscription-State: active\r\n"
        "Content-Type: application/pidf+xml\r\nContent-Length: 12\r\n\r\n<presence/>\n";
    peer.Deliver(notify);
    siptest::Event event = peer.Next(SIPWIRE_SUBSCRIPTION_NOTIFY);
    if (!event)
        return -1;
    constexpr int kNotifies = 20000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kNotifies; ++i)
        sip.OnSipStackEvent(event.get());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    sip.ClearMap();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) /
           kNotifies;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SippPeer notifier;
    if (!notifier.Start(Scenario("notifier_many"), SippBuffers(), 2 * kSubscriptions * kRounds)) {
        std::fprintf(stderr, "eventwatch_bench: sipp notifier did not start:\n%s\n",
                     qPrintable(notifier.Report()));
        return 1;
    }
    std::vector<double> sippTimes, ourTimes;
    for (int round = 0; round < kRounds; ++round) {
        g_success = 0;
        g_stopped = 0;
        g_other = 0;
        const double sipp = SippRun(notifier);
        const double ours = sipp > 0 ? EventwatchRun(notifier) : -1;
        if (sipp <= 0 || ours <= 0) {
            notifier.WaitForExit(10000);
            std::fprintf(stderr, "%s\n", qPrintable(notifier.Report()));
            return 1;
        }
        std::printf("  round %d: SIPp %.0f ms, eventwatch %.0f ms\n", round + 1, sipp, ours);
        sippTimes.push_back(sipp);
        ourTimes.push_back(ours);
    }
    notifier.WaitForExit(10000);
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double sipp = median(sippTimes);
    const double ours = median(ourTimes);
    const long long retransmissions = notifier.Statistic(QStringLiteral("Retransmissions(C)"));
    RoutingNs(10);  // warms the caches and the allocator
    const double few = RoutingNs(10);
    const double many = RoutingNs(1000);
    std::printf("%d subscriptions made and ended against one SIPp notifier (median of %d rounds):\n",
                kSubscriptions, kRounds);
    std::printf("  SIPp subscriber  %8.0f ms\n", sipp);
    std::printf("  eventwatch       %8.0f ms   (notifier retransmissions %lld)\n", ours, retransmissions);
    std::printf("routing one NOTIFY: %.0f ns with 10 subscriptions, %.0f ns with 1000\n", few, many);
    std::printf("ratio eventwatch/SIPp: %.2f (target <= 2) %s\n", ours / sipp,
                benchsupport::AtMost(sipp > 0 ? ours / sipp : 0.0, 2));
    // "About 1": the routing must not grow with the registry; a quarter either way is noise.
    std::printf("ratio routing 1000/10: %.2f (target about 1, 0.75 to 1.25) %s\n", many / few,
                benchsupport::Within(few > 0 ? many / few : 0.0, 0.75, 1.25));
    return 0;
}
