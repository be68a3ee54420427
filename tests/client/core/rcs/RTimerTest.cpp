// Timers on a replaceable clock: periods are counted on the clock, a running timer refuses a second
// start, a stopped one starts again, and Stop waits for a running procedure.
#include "client/core/rcs/RTimer.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Time stands still until a test calls Advance, so periods of minutes pass at once and a slow
// machine cannot make a timer fire early. The value is atomic because procedures run on a thread
// other than the test's.
class FakeClock : public Rcs::RTimerClock
{
public:
    qint64 NowMs() override { return now.load(); }
    void Advance(qint64 ms)
    {
        // The time must move before the wake-up; a timer woken first could still read the old time
        // and find nothing due.
        now += ms;
        Rcs::WakeTimers();
    }
    std::atomic<qint64> now{1000000};
};

void Count(void* p)
{
    ++*static_cast<std::atomic<int>*>(p);
}

bool WaitCount(const std::atomic<int>& n, int expected)
{
    // Generous: only a fault runs out.
    return mireltest::WaitFor([&] { return n.load() >= expected; }, 60000);
}

class RTimerTest : public ::testing::Test
{
protected:
    void SetUp() override { Rcs::SetTimerClock(&clock); }
    // Timers are locals of the test bodies, so they are gone by now; the clock is detached before
    // this fixture, which owns it, is destroyed.
    void TearDown() override { Rcs::SetTimerClock(nullptr); }
    FakeClock clock;
};

}  // namespace

TEST_F(RTimerTest, FiresOncePerPeriodOfTheClock)
{
    std::atomic<int> n{0};
    Rcs::RTimer t;
    ASSERT_TRUE(t.Start(&Count, &n, 300000));
    // One millisecond short of the period; the next step lands exactly on 300000.
    clock.Advance(299999);
    clock.Advance(1);
    ASSERT_TRUE(WaitCount(n, 1));
    clock.Advance(300000);
    ASSERT_TRUE(WaitCount(n, 2));
    // A jump over several periods fires once and keeps to the period grid.
    clock.Advance(1000000);
    ASSERT_TRUE(WaitCount(n, 3));
    // Counted from the start, the clock stood at 600000 and jumped to 1600000, past the marks
    // 900000, 1200000 and 1500000. The next mark is 1800000, so 200000 more is enough; a period
    // restarted at the jump would need 300000.
    clock.Advance(200000);
    ASSERT_TRUE(WaitCount(n, 4));
    EXPECT_TRUE(t.Stop());
    EXPECT_EQ(n.load(), 4);
}

TEST_F(RTimerTest, SecondStartIsRefusedAndStopAllowsANewPeriod)
{
    std::atomic<int> n{0};
    Rcs::RTimer t;
    EXPECT_FALSE(t.Stop()) << "never started";
    ASSERT_TRUE(t.Start(&Count, &n, 1000));
    EXPECT_FALSE(t.Start(&Count, &n, 10));
    // Enough for the refused 10 ms period to come due; the 990 after it completes the 1000 of the
    // first start.
    clock.Advance(10);
    clock.Advance(990);
    ASSERT_TRUE(WaitCount(n, 1));
    EXPECT_EQ(n.load(), 1) << "the first period stays in force";
    ASSERT_TRUE(t.Stop());
    EXPECT_FALSE(t.Stop());
    clock.Advance(5000);

    // The new period counts from here, so the 5000 ms that passed while stopped do not matter.
    ASSERT_TRUE(t.Start(&Count, &n, 10));
    clock.Advance(10);
    ASSERT_TRUE(WaitCount(n, 2));
    t.Stop();
    EXPECT_FALSE(t.Start(nullptr, nullptr, 10));
}

TEST_F(RTimerTest, StopWaitsForARunningProcedure)
{
    struct Slow
    {
        std::atomic<bool> inside{false};
        std::atomic<bool> release{false};
        std::atomic<int> after{0};
    } s;
    Rcs::RTimer t;
    // A lambda without captures converts to a plain procedure pointer, so its state travels
    // through the void pointer.
    ASSERT_TRUE(t.Start(
        [](void* p) {
            auto* s = static_cast<Slow*>(p);
            s->inside = true;
            while (!s->release.load())
                std::this_thread::yield();
            s->inside = false;
        },
        &s, 100));
    clock.Advance(100);
    ASSERT_TRUE(mireltest::WaitFor([&] { return s.inside.load(); }, 60000)) << "the due procedure never ran";
    // Stop blocks the test thread, so another thread has to release the procedure. The short sleep
    // gives Stop time to begin waiting.
    std::thread releaser([&] {
        std::this_thread::sleep_for(20ms);
        s.release = true;
    });
    EXPECT_TRUE(t.Stop());
    EXPECT_FALSE(s.inside.load()) << "Stop returned while the procedure still ran";
    releaser.join();
}

TEST(RClock, MonotonicCounters)
{
    const quint32 t0 = Rcs::GetTickCountMs();
    const qint64 c0 = Rcs::GetPerformanceCounter();
    Rcs::RSleep(5);
    // Unsigned subtraction stays right even if the tick count wraps between the two readings.
    EXPECT_GE(Rcs::GetTickCountMs() - t0, 5u);
    // Multiplying before dividing keeps the milliseconds that integer division would drop.
    EXPECT_GE((Rcs::GetPerformanceCounter() - c0) * 1000 / Rcs::GetPerformanceFrequency(), 5);
}
