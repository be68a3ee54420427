// A started VoIP client without calls for N seconds (default 10), against the scripted host that
// answers every command at once: the process CPU time while it idles (its state thread, the
// timers' thread with the 1 s tester), and the reaction time from a state change (Register) to its
// handler on the state thread sending the REGISTER command, 500 times. The floor, in the same run:
// two threads that wake each other through a std::condition_variable, idling with the same 1 s
// wake-up for the same time, and 500 hand-overs from one to the other. Targets: idle CPU at most
// 2 times the floor's, reaction p99 at most 1.5 ms. Then a talking call (a caller session in
// state 11, its thread and the client's) for the same time beside the same floor; target: CPU at
// most 2 times the floor's. Each CPU figure is the lower of two windows of that time in a row.
//   voip_bench [seconds, default 10]
#include "bench/common/Targets.h"
#include "client/logic/voip/RcsVoIPSession.h"
#include "client/logic/voip/RcsVoipClient.h"
#include "tests/platform/compframe/ScriptHost.h"
#include "xml/CXML.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int64_t> g_registerAt{0};

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

double P99(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The process's CPU time over `seconds` of sleep, twice in a row, the lower of the two: a figure
// of about a millisecond in ten seconds moves with every wake-up another program's load delays.
double IdleCpuMs(int seconds)
{
    double lower = 0;
    for (int i = 0; i < 2; ++i) {
        const double start = CpuMs();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const double cpu = CpuMs() - start;
        lower = i == 0 ? cpu : std::min(lower, cpu);
    }
    return lower;
}

// Two threads waking each other; `idleSeconds` of 1 s wake-ups, then `rounds` hand-overs.
void Floor(int idleSeconds, int rounds, double* idleCpu, std::vector<double>* reactions)
{
    std::mutex lock;
    std::condition_variable cv;
    int turn = 0;  // 1: the worker's
    bool stop = false;
    int64_t signalled = 0;
    std::thread worker([&] {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            cv.wait_for(guard, std::chrono::seconds(1), [&] { return stop || turn == 1; });
            if (stop)
                return;
            if (turn == 1) {
                reactions->push_back(static_cast<double>(NowNs() - signalled) / 1e6);
                turn = 0;
                cv.notify_all();
            }
        }
    });
    *idleCpu = IdleCpuMs(idleSeconds);
    for (int i = 0; i < rounds; ++i) {
        std::unique_lock<std::mutex> guard(lock);
        signalled = NowNs();
        turn = 1;
        cv.notify_all();
        cv.wait(guard, [&] { return turn == 0; });
        guard.unlock();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        stop = true;
    }
    cv.notify_all();
    worker.join();
}

void Client(int idleSeconds, int rounds, double* idleCpu, std::vector<double>* reactions)
{
    compframe::ScriptHost host;
    host.OnCommand(RcsVoIP::kRegPortId, [](int commandId, CXML*, CXML* output) {
        if (commandId == 3) {
            g_registerAt = NowNs();
            if (output)
                output->SetDoc("<reg><ret>0</ret><id>7</id></reg>");
        }
        return 0;
    });
    RcsVoIP::RcsVoipClient client;
    client.SetRegisterDelayMs(0);  // the 750 ms pause before a REGISTER is not the reaction
    client.SetUserInfo("alice", "pw");
    client.SetVoIPDomain("mirel.test");
    client.SetLocalNetInfo("127.0.0.1", 5070);
    client.SetVoIPServerInfo("127.0.0.1:5062");
    if (!client.Start()) {
        std::fprintf(stderr, "voip_bench: the client did not start\n");
        std::exit(1);
    }
    *idleCpu = IdleCpuMs(idleSeconds);
    CXML failed("<reg><id>7</id><result>1</result></reg>");
    for (int i = 0; i < rounds; ++i) {
        g_registerAt = 0;
        const int64_t asked = NowNs();
        client.Register("");
        while (g_registerAt.load() == 0)
            std::this_thread::yield();
        reactions->push_back(static_cast<double>(g_registerAt.load() - asked) / 1e6);
        while (client.GetState() != 3)
            std::this_thread::yield();
        client.RegisterRspNtfProc(&failed);
        while (client.GetState() != 1)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    client.Stop();
}

// A caller session brought to talking on the scripted host, then `seconds` of its call.
double Talking(int seconds)
{
    compframe::ScriptHost host;
    RcsVoIP::RcsVoipClient client;
    host.OnCommand(RcsVoIP::kRegPortId, [&client](int commandId, CXML*, CXML* output) {
        if (commandId == 3 && output) {
            output->SetDoc("<reg><ret>0</ret><id>7</id></reg>");
            // The answer, taken by the client once the command has returned.
            CXML answer("<reg><id>7</id><result>0</result></reg>");
            client.RegisterRspNtfProc(&answer);
        }
        return 0;
    });
    host.SetCommandAnswer("{283B6F46-DCEE-3f99-E496-8102924B8ADB}", 902, 0,
                          "<voip><ret>0</ret><session-id>n1</session-id></voip>");
    host.SetCommandAnswer(RcsVoIP::kCallPortId, 2, 0, "<call><id>c1</id><session-id>m1</session-id></call>");
    client.SetRegisterDelayMs(0);
    client.SetIMPDomain("@mirel.test/pc");
    client.SetUserInfo("alice", "pw");
    client.SetVoIPDomain("mirel.test");
    client.SetLocalNetInfo("127.0.0.1", 5070);
    client.SetVoIPServerInfo("127.0.0.1:5062");
    if (!client.Start() || client.NewCall("bob") < 1) {
        std::fprintf(stderr, "voip_bench: no call\n");
        std::exit(1);
    }
    auto state = [&] {
        client.LockSessions();
        auto* session = dynamic_cast<RcsVoIP::RcsVoIPSession*>(client.GetSessionById(1));
        const int s = session ? session->GetState() : -1;
        client.UnlockSessions();
        return s;
    };
    const auto until = [&](int wanted) {
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (state() != wanted) {
            if (Clock::now() > end) {
                std::fprintf(stderr, "voip_bench: the call stays in state %d\n", state());
                std::exit(1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    until(2);
    // The answer is taken once the request has its negotiation id.
    CXML accepted("<voip><session-id>n1</session-id><error-code>0</error-code></voip>");
    while (client.InitialNtfProc(&accepted) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    until(5);
    CXML talking("<call><id>c1</id></call>");
    while (client.TalkingNtfProc(&talking) != 0)  // once NEW has given the call its id
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    until(11);
    const double cpu = IdleCpuMs(seconds);
    client.Stop();
    return cpu;
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int rounds = 500;
    double floorCpu = 0, clientCpu = 0;
    std::vector<double> floorReactions, clientReactions;
    Floor(seconds, rounds, &floorCpu, &floorReactions);
    Client(seconds, rounds, &clientCpu, &clientReactions);
    std::printf("idle %d s: client CPU %.3f ms, floor CPU %.3f ms, ratio %.2f (target <= 2) %s\n", seconds,
                clientCpu, floorCpu, floorCpu > 0 ? clientCpu / floorCpu : 0.0,
                benchsupport::AtMost(floorCpu > 0 ? clientCpu / floorCpu : 0.0, 2));
    std::printf(
        "reaction: client median %.3f ms p99 %.3f ms (target p99 <= 1.5 ms) %s; floor median %.3f ms p99 "
        "%.3f "
        "ms; "
        "p99 ratio %.2f\n",
        Median(clientReactions), P99(clientReactions),
        clientReactions.empty() ? "MISSED" : benchsupport::NoMoreThan(P99(clientReactions), 1.5),
        Median(floorReactions), P99(floorReactions),
        P99(floorReactions) > 0 ? P99(clientReactions) / P99(floorReactions) : 0.0);
    const double talkingCpu = Talking(seconds);
    std::printf("talking %d s: client CPU %.3f ms, floor CPU %.3f ms, ratio %.2f (target <= 2) %s\n", seconds,
                talkingCpu, floorCpu, floorCpu > 0 ? talkingCpu / floorCpu : 0.0,
                benchsupport::AtMost(floorCpu > 0 ? talkingCpu / floorCpu : 0.0, 2));
    return 0;
}
