// Lines per second of the logging library (every entry flushed, the size checked before each one)
// with one and eight threads, with rotation at the default 5 MiB and without rotation, beside two
// references that write lines of the same form and length: a plain buffered fwrite, and the fair
// floor for a logger whose every entry is in the file when the call returns, fwrite plus fflush
// per line. Also the cost of a FunctionTrace when logging is off. Prints the ratio of each logger
// figure to both references at the end.
#include "bench/common/Targets.h"
#include "client/core/log/Log.h"
#include "client/core/log/LogOneImpl.h"
#include "platform/win/CurrentProcess.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

std::string g_dir;
LogOne* g_plainLog = nullptr;      // no rotation
LogOne* g_rotatingLog = nullptr;   // rotates at 5 MiB
LogOne* g_quietLog = nullptr;      // level 0: trace lines filtered
FILE* g_reference = nullptr;       // buffered
FILE* g_flushReference = nullptr;  // flushed after every line

void LogLines(benchmark::State& state, LogOne* log)
{
    int i = 0;
    for (auto _ : state)
        log->LogWithLocation(2, "Bench::Worker::Run", __FILE__, __LINE__,
                             "entry %d of thread %d: some payload text", ++i, state.thread_index());
    state.SetItemsProcessed(state.iterations());
}

void BM_Log(benchmark::State& state)
{
    LogLines(state, g_plainLog);
}

void BM_LogRotating(benchmark::State& state)
{
    LogLines(state, g_rotatingLog);
}

// The references format the same entry text (time stamp, ids, location, tag and message) with
// snprintf.
int FormatReferenceLine(char* line, size_t size, int i, int thread)
{
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    ::localtime_r(&now.tv_sec, &local);
    return std::snprintf(
        line, size,
        "[%d-%02d-%02d %02d:%02d:%02d.%03d][P:%llu/T:%llu][%s:%d %s()][%s]\r\n%s\r\nentry %d of thread "
        "%d: some "
        "payload text\r\n",
        local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
        static_cast<int>(now.tv_nsec / 1000000), static_cast<unsigned long long>(win::CurrentProcessId()),
        static_cast<unsigned long long>(win::CurrentThreadId()), "LogBench.cpp", __LINE__,
        "Bench::Worker::Run", "Inf", "Content:", i, thread);
}

// Buffered fwrite, flushed only when the buffer fills.
void BM_Fwrite(benchmark::State& state)
{
    int i = 0;
    char line[512];
    for (auto _ : state) {
        const int n = FormatReferenceLine(line, sizeof line, ++i, state.thread_index());
        std::fwrite(line, 1, static_cast<size_t>(n), g_reference);
    }
    state.SetItemsProcessed(state.iterations());
}

// The fair floor: the same lines, each flushed to the file at once, as every logger entry is.
void BM_FwriteFlush(benchmark::State& state)
{
    int i = 0;
    char line[512];
    for (auto _ : state) {
        const int n = FormatReferenceLine(line, sizeof line, ++i, state.thread_index());
        std::fwrite(line, 1, static_cast<size_t>(n), g_flushReference);
        std::fflush(g_flushReference);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FunctionTraceNullLog(benchmark::State& state)
{
    LogOne* none = nullptr;
    for (auto _ : state) {
        FunctionTrace trace(&none, "Bench::Traced", __FILE__, __LINE__);
        benchmark::DoNotOptimize(&trace);
    }
}

void BM_FunctionTraceLevel0(benchmark::State& state)
{
    for (auto _ : state) {
        FunctionTrace trace(&g_quietLog, "Bench::Traced", __FILE__, __LINE__);
        benchmark::DoNotOptimize(&trace);
    }
}

BENCHMARK(BM_Log)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_LogRotating)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Fwrite)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_FwriteFlush)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_FunctionTraceNullLog);
BENCHMARK(BM_FunctionTraceLevel0);

// Keeps the lines-per-second figure of every repetition so that the ratios can be printed after
// the table, from the median and from the best repetition of each. The repetitions of all
// benchmarks are interleaved at random (see main), so that a spell of load on the machine falls on
// the logger and its references alike.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            auto it = run.counters.find("items_per_second");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration)
                rates[run.benchmark_name()].push_back(static_cast<double>(it->second.value));
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Median(const std::string& name) const
    {
        auto it = rates.find(name);
        if (it == rates.end() || it->second.empty())
            return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    double Best(const std::string& name) const
    {
        auto it = rates.find(name);
        return it == rates.end() || it->second.empty()
                   ? 0
                   : *std::max_element(it->second.begin(), it->second.end());
    }
    std::map<std::string, std::vector<double>> rates;
};

}  // namespace

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/mirel-log-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    g_dir = pattern;
    g_plainLog = CreateLog((g_dir + "/plain.log").c_str());
    g_plainLog->SetMaxSizeKB(0x7FFFFFFF);  // about 2 TiB: never reached
    g_rotatingLog = CreateLog((g_dir + "/rotating.log").c_str());
    g_quietLog = CreateLog((g_dir + "/quiet.log").c_str());
    g_quietLog->SetLevel(0);
    g_reference = std::fopen((g_dir + "/reference.log").c_str(), "ab");
    g_flushReference = std::fopen((g_dir + "/flushed.log").c_str(), "ab");

    // Seven interleaved repetitions unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    auto given = [&](const char* flag) {
        for (int i = 1; i < argc; ++i)
            if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
                return true;
        return false;
    };
    char repetitions[] = "--benchmark_repetitions=7";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!given("--benchmark_repetitions"))
        args.push_back(repetitions);
    if (!given("--benchmark_enable_random_interleaving"))
        args.push_back(interleave);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf(
        "\nlogger lines/s against the references (ratio = logger / reference; 1 and above: as fast)\n");
    std::printf(
        "  fwrite: buffered fwrite of the same lines; floor: fwrite + fflush per line, the fair floor\n");
    std::printf("  for a logger whose every line is in the file when the call returns\n");
    for (const char* which : {"median", "best"}) {
        const bool median = std::strcmp(which, "median") == 0;
        std::printf("%s of the repetitions:\n", which);
        for (const char* threads : {"threads:1", "threads:8"}) {
            const std::string suffix = std::string("/real_time/") + threads;
            auto rate = [&](const std::string& name) {
                return median ? reporter.Median(name + suffix) : reporter.Best(name + suffix);
            };
            const double buffered = rate("BM_Fwrite");
            const double floor = rate("BM_FwriteFlush");
            for (const char* name : {"BM_Log", "BM_LogRotating"}) {
                const double r = rate(name);
                if (r <= 0)
                    continue;
                std::printf("  %-16s %-10s %10.0f lines/s", name, threads, r);
                // The median against the fair floor is judged: at least half its rate.
                if (floor > 0)
                    std::printf("   floor %10.0f  ratio %.3f%s%s", floor, r / floor,
                                median ? " (target: at least 0.5) " : "",
                                median ? benchsupport::AtLeast(r / floor, 0.5) : "");
                if (buffered > 0)
                    std::printf("   fwrite %10.0f  ratio %.3f", buffered, r / buffered);
                std::printf("\n");
            }
        }
    }
    std::fclose(g_reference);
    std::fclose(g_flushReference);
    const std::string cmd = "rm -rf '" + g_dir + "'";
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
