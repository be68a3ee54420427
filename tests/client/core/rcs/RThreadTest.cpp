// Thread base: starting needs a procedure, stopping is a request the procedure honours, and the
// recursive mutex and guarded value behave under contention.
#include "client/core/rcs/RSafeValue.h"
#include "client/core/rcs/RThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Runs until its thread object asks it to stop.
unsigned int UntilStopped(void* p)
{
    auto* t = static_cast<Rcs::RThread*>(p);
    while (!t->IsStopRequested())
        std::this_thread::yield();
    return 0;
}

unsigned int Quick(void* p)
{
    ++*static_cast<std::atomic<int>*>(p);
    return 0;
}

}  // namespace

TEST(RThread, StartNeedsAProcedureAndTerminateIsCooperative)
{
    Rcs::RThread t;
    EXPECT_FALSE(t.Start());
    EXPECT_TRUE(t.IsStopped());
    EXPECT_FALSE(t.Terminate(0)) << "no thread to end";

    t.SetThreadProc(&UntilStopped, &t);
    ASSERT_TRUE(t.Start());
    EXPECT_FALSE(t.IsStopped());
    EXPECT_TRUE(t.Terminate(3));
    EXPECT_EQ(t.GetExitCode(), 3);
    EXPECT_TRUE(t.IsStopped());

    // Start ends a running thread before it starts the next one.
    ASSERT_TRUE(t.Start());
    std::atomic<int> runs{0};
    t.SetThreadProc(&Quick, &runs);
    ASSERT_TRUE(t.Start());
    t.Terminate(0);
    EXPECT_EQ(runs.load(), 1);

    t.SetThreadProc(nullptr, nullptr);
    EXPECT_FALSE(t.Start());
}

TEST(RThread, EndedProcedureCountsAsStopped)
{
    std::atomic<int> runs{0};
    Rcs::RThread t;
    t.SetThreadProc(&Quick, &runs);
    ASSERT_TRUE(t.Start());
    // Each IsStopped waits up to 50 ms for the end, so this loop does not spin.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!t.IsStopped())
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "the procedure never ended";
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(t.IsIdle());
}

TEST(RMutex, RecursiveAndExclusive)
{
    Rcs::RMutex m;
    m.Lock();
    m.Lock();  // same thread again
    m.UnLock();
    m.UnLock();

    int counter = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int j = 0; j < 10000; ++j) {
                RMutexGuard g(&m);
                RMutexGuard again(&m);
                ++counter;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 40000);
    RMutexGuard none(nullptr);  // no mutex: nothing happens
}

TEST(RSafeValue, SharedFlagAcrossThreads)
{
    Rcs::RSafeValue flag(1);
    EXPECT_EQ(flag.Get(), 1);
    std::thread writer([&] { flag.Set(0); });
    writer.join();
    EXPECT_EQ(flag.Get(), 0);
}
