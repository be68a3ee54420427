// The database core's function traces: written while the function log is set, left out on a thread
// while a DbQuietTraces lives there (a caller storing row after row), and back once it is gone.
#include "client/db/DbLog.h"
#include "tests/client/core/log/SilentLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A function log that counts the trace lines it is asked for.
class TraceCount : public SilentLog
{
public:
    void TraceFunction(bool) override { ++traces; }
    void TraceFunctionAt(const char*, const char*, int, bool) override { ++traces; }

    std::atomic<int> traces{0};
};

void Traced()
{
    DB_TRACE("DbQuietTracesTest::Traced");
}

TEST(DbQuietTraces, LeaveOutTheTracesOfTheirOwnThreadWhileTheyLive)
{
    TraceCount count;
    LogOne* log = &count;
    Rcs::SetFuncLog(&log);
    Traced();
    EXPECT_EQ(count.traces, 2);  // entry and exit
    {
        const DbQuietTraces quiet;
        {
            const DbQuietTraces nested;
            Traced();
        }
        Traced();
        EXPECT_EQ(count.traces, 2);
        // Another thread keeps its traces.
        std::thread([] { Traced(); }).join();
        EXPECT_EQ(count.traces, 4);
    }
    Traced();
    EXPECT_EQ(count.traces, 6);
    Rcs::SetFuncLog(nullptr);
}

}  // namespace
