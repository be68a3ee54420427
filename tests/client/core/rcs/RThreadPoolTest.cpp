// Pool: threads made on demand up to the maximum, surplus threads retire after their job, a full
// pool makes Run wait, idle threads are reused.
#include "client/core/rcs/RThreadPool.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Every wait below is for observable state; the bound only matters when the code is broken, so it
// is generous enough for a heavily loaded machine.
constexpr auto kWait = 60s;

// Jobs block until the gate opens; the gate counts started and finished jobs.
struct Gate
{
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    int started = 0;
    int finished = 0;

    void Open()
    {
        std::lock_guard<std::mutex> l(m);
        open = true;
        cv.notify_all();
    }
    bool WaitStarted(int n)
    {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, kWait, [&] { return started >= n; });
    }
    bool WaitFinished(int n)
    {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, kWait, [&] { return finished >= n; });
    }
    int Started()
    {
        std::lock_guard<std::mutex> l(m);
        return started;
    }
};

unsigned int GatedJob(void* p)
{
    auto* g = static_cast<Gate*>(p);
    std::unique_lock<std::mutex> l(g->m);
    ++g->started;
    g->cv.notify_all();
    g->cv.wait(l, [&] { return g->open; });
    ++g->finished;
    g->cv.notify_all();
    return 0;
}

bool WaitUntil(const std::function<bool()>& cond)
{
    return mireltest::WaitFor(cond, static_cast<int>(std::chrono::milliseconds(kWait).count()));
}

}  // namespace

TEST(RThreadPool, SurplusThreadRetiresAndLaterJobsReuseThreads)
{
    Gate gate;
    Gate second;  // outlives the pool, whose threads touch it last
    Rcs::RThreadPool pool(5, 100);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(pool.Run(&GatedJob, &gate));
    ASSERT_TRUE(gate.WaitStarted(5));
    EXPECT_EQ(pool.GetThreadCount(), 5);
    EXPECT_EQ(pool.GetRunningCount(), 5);
    EXPECT_EQ(pool.GetIdleCount(), 0);

    EXPECT_TRUE(pool.Run(&GatedJob, &gate));  // all five busy: a sixth thread
    ASSERT_TRUE(gate.WaitStarted(6));
    EXPECT_EQ(pool.GetThreadCount(), 6);
    EXPECT_EQ(pool.GetRunningCount(), 6);
    EXPECT_TRUE(pool.ShouldThreadExit());

    // A job counts as finished inside its procedure, a moment before its thread marks itself idle
    // and decides whether to retire; wait for both.
    gate.Open();
    ASSERT_TRUE(gate.WaitFinished(6));
    ASSERT_TRUE(WaitUntil([&] { return pool.GetRunningCount() == 5 && pool.GetIdleCount() == 6; }));
    EXPECT_FALSE(pool.ShouldThreadExit());

    // Later jobs find an idle running thread or restart the retired one; no new thread is made.
    second.Open();
    for (int i = 0; i < 12; ++i) {
        pool.Run(&GatedJob, &second);
        ASSERT_TRUE(second.WaitFinished(i + 1));
        ASSERT_TRUE(WaitUntil([&] { return pool.GetIdleCount() == 6; }));
        EXPECT_EQ(pool.GetThreadCount(), 6);
    }
    ASSERT_TRUE(WaitUntil([&] { return pool.GetRunningCount() == 5; }));
}

TEST(RThreadPool, FullPoolMakesRunWaitForAnIdleThread)
{
    Gate gate;
    Rcs::RThreadPool pool(1, 3);
    for (int i = 0; i < 3; ++i)
        pool.Run(&GatedJob, &gate);
    ASSERT_TRUE(gate.WaitStarted(3));
    std::atomic<bool> returned{false};
    std::thread caller([&] {
        pool.Run(&GatedJob, &gate);
        returned = true;
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(returned.load()) << "no thread is free and the maximum is reached";
    EXPECT_EQ(gate.Started(), 3);
    gate.Open();
    caller.join();
    ASSERT_TRUE(gate.WaitFinished(4));
    EXPECT_EQ(pool.GetThreadCount(), 3);
    ASSERT_TRUE(WaitUntil([&] { return pool.GetRunningCount() == 1; }));
}

TEST(RThreadPool, ManyShortJobsAllRunOnce)
{
    Rcs::RThreadPool pool(5, 100);
    std::atomic<int> runs{0};
    auto job = [](void* p) -> unsigned int {
        ++*static_cast<std::atomic<int>*>(p);
        return 0;
    };
    for (int i = 0; i < 2000; ++i)
        pool.Run(job, &runs);
    ASSERT_TRUE(WaitUntil([&] { return runs.load() == 2000; }));
    EXPECT_LE(pool.GetThreadCount(), 100);
}
