// The console reporter of the benchmarks that print ratios: it keeps each benchmark's best
// (smallest) time per iteration while printing as usual, by name, optionally without the
// argument part ("name/10" counts as "name"), in real or CPU time.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace benchsupport {

class BestTimeReporter : public benchmark::ConsoleReporter
{
public:
    enum class Clock { Real, Cpu };
    explicit BestTimeReporter(bool byBaseName = true, Clock clock = Clock::Real)
        : m_byBaseName(byBaseName), m_clock(clock)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration)
                continue;
            const std::string name = m_byBaseName ? r.benchmark_name().substr(0, r.benchmark_name().find('/'))
                                                  : r.benchmark_name();
            const double t = m_clock == Clock::Cpu ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime();
            const auto it = times.find(name);
            if (it == times.end() || t < it->second)
                times[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> times;

private:
    bool m_byBaseName;
    Clock m_clock;
};

}  // namespace benchsupport
