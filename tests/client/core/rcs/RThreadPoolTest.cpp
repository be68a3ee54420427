// Pool: threads made on demand up to the maximum, surplus threads retire after their job, a full
// pool makes Run wait, idle threads are reused.
#include "client/core/rcs/RThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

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
        return cv.wait_for(l, 10s, [&] { return started >= n; });
    }
    bool WaitFinished(int n)
    {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, 10s, [&] { return finished >= n; });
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
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

}  // namespace

TEST(RThreadPool, SurplusThreadRetiresAndLaterJobsReuseThreads)
{
    Gate gate;
    Rcs::RThreadPool pool(5, 100);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(pool.Run(&GatedJob, &gate));
    ASSERT_TRUE(gate.WaitStarted(5));
    EXPECT_EQ(pool.GetThreadCount(), 5);
    EXPECT_EQ(pool.GetRunningCount(), 5);

    EXPECT_TRUE(pool.Run(&GatedJob, &gate));  // all five busy: a sixth thread
    ASSERT_TRUE(gate.WaitStarted(6));
    EXPECT_EQ(pool.GetThreadCount(), 6);
    EXPECT_EQ(pool.GetRunningCount(), 6);
    EXPECT_TRUE(pool.ShouldThreadExit());

    gate.Open();
    ASSERT_TRUE(gate.WaitFinished(6));
    ASSERT_TRUE(WaitUntil([&] { return pool.GetRunningCount() == 5; }));
    EXPECT_FALSE(pool.ShouldThreadExit());

    // Later jobs find an idle running thread or restart the retired one; no new thread is made.
    Gate second;
    second.Open();
    for (int i = 0; i < 12; ++i) {
        pool.Run(&GatedJob, &second);
        ASSERT_TRUE(second.WaitFinished(i + 1));
    }
    EXPECT_EQ(pool.GetThreadCount(), 6);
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
