/*
 * Tests the timer server mostly on a manual clock, so that expiry times and call order come out
 * the same on each run. The ManualServer tests advance the server from the test itself and check
 * the outcome straight afterwards. The TmxPosixTimer tests use servers that call OnTime on another
 * thread, so they poll for results, and the last one runs on real time. In each case a client gets
 * a slot from NewTimer, queues expiries with SetTimer, and gives the slot back through
 * DeleteTimer.
 */
#include "media/vidora/Interface/TmxNotify.h"
#include "media/vidora/System/TmxSystem.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/System/TmxManualClock.h"
#include "tests/media/vidora/TmxLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// An owner that counts its OnTime calls and runs an optional action in each.
class Owner : public TmxNotify
{
public:
    // The count goes up before the action runs, so a test that sees the new count may still find
    // the action in progress. The action is unsynchronized: set it only while no tick can be
    // running.
    int OnTime() override
    {
        calls++;
        thread = std::this_thread::get_id();
        if (action)
            action();
        return 0;
    }
    std::atomic<int> calls{0};
    std::atomic<std::thread::id> thread{};
    std::function<void()> action;
};

class ManualServer : public ::testing::Test
{
protected:
    // Declared before the server, which holds its address: members are destroyed in reverse order,
    // so the clock outlives the server.
    TmxManualClock clock;
    TmxManualTimerServer server{&clock};
};

}  // namespace

TEST_F(ManualServer, ThirtyTwoClientsThenTheLowestFreeSlotAgain)
{
    TmxLogCapture capture;
    Owner owner;
    std::vector<TmxTimer*> timers(32, nullptr);
    for (int i = 0; i < 32; ++i) {
        ASSERT_TRUE(server.NewTimer(&timers[i], &owner));
        EXPECT_EQ(timers[i]->Index(), i);
        EXPECT_EQ(timers[i]->Weight(), 2u);
        EXPECT_EQ(timers[i]->Queue(), 1u);
    }
    TmxTimer* extra = nullptr;
    EXPECT_FALSE(server.NewTimer(&extra, &owner));
    EXPECT_TRUE(capture.Has("SYSTEM   Eror Timer Server Full"));
    // Slot 5 is freed before slot 9, so reusing the most recently freed slot would give 9; the
    // expected 5 is the lowest free index.
    ASSERT_TRUE(server.DeleteTimer(&timers[5]));
    EXPECT_EQ(timers[5], nullptr);
    ASSERT_TRUE(server.DeleteTimer(&timers[9]));
    ASSERT_TRUE(server.NewTimer(&extra, &owner));
    EXPECT_EQ(extra->Index(), 5);
    // Puts the new client where the cleanup loop finds it. Entry 9 stays null, since DeleteTimer
    // cleared it, and the loop skips it.
    timers[5] = extra;
    for (TmxTimer*& timer : timers) {
        if (timer) {
            EXPECT_TRUE(server.DeleteTimer(&timer));
        }
    }
}

TEST_F(ManualServer, WrongClientsAndEmptySlots)
{
    TmxLogCapture capture;
    Owner owner;
    TmxTimer* none = nullptr;
    EXPECT_FALSE(server.DeleteTimer(&none));
    EXPECT_FALSE(server.DeleteTimer(nullptr));
    EXPECT_FALSE(server.SetTimer(7, 10));
    EXPECT_TRUE(capture.Has("Timer ID not exist 7"));
    EXPECT_FALSE(server.SetTimer(-1, 10));

    // The second server shares the clock but has its own slots, so its first client also gets
    // index 0. Deletion must therefore check which client the slot holds, not just that the index
    // is in range.
    TmxManualTimerServer other(&clock);
    TmxTimer* foreign = nullptr;
    ASSERT_TRUE(other.NewTimer(&foreign, &owner));
    EXPECT_FALSE(server.DeleteTimer(&foreign));  // slot 0 of this server does not hold it
    EXPECT_TRUE(capture.Has("Error Timer ID"));
    EXPECT_TRUE(other.DeleteTimer(&foreign));
}

TEST_F(ManualServer, DelayZeroFiresAtTheNextTickAndAnIdleServerStops)
{
    Owner owner;
    TmxTimer* timer = nullptr;
    ASSERT_TRUE(server.NewTimer(&timer, &owner));
    ASSERT_TRUE(timer->SetTimer(0));
    EXPECT_EQ(owner.calls, 0);  // never synchronously
    EXPECT_TRUE(server.Running());
    server.AdvanceMs(4);
    EXPECT_EQ(owner.calls, 0);
    server.AdvanceMs(1);
    EXPECT_EQ(owner.calls, 1);
    // Nothing queued: the tick stopped and costs nothing until the next SetTimer.
    EXPECT_FALSE(server.Running());
    EXPECT_FALSE(server.TickPending());
    // A whole second passes with nothing queued, yet the tick count stays at the one tick that
    // served the expiry.
    server.AdvanceMs(1000);
    EXPECT_EQ(server.Ticks(), 1);

    ASSERT_TRUE(timer->SetTimer(30));
    server.AdvanceMs(29);
    EXPECT_EQ(owner.calls, 1);
    server.AdvanceMs(1);
    EXPECT_EQ(owner.calls, 2);  // within the 5 ms tick granularity
    EXPECT_TRUE(server.DeleteTimer(&timer));
}

TEST_F(ManualServer, ReArmingInsideOnTimeRunsUntilTheBudgetIsSpent)
{
    Owner owner;
    TmxTimer* timer = nullptr;
    ASSERT_TRUE(server.NewTimer(&timer, &owner));
    int inFirstTick = 0;
    owner.action = [&] {
        if (server.Ticks() == 1)
            ++inFirstTick;
        // Moves the clock alone, so time passes inside the running tick. The zero delay then makes
        // the timer due again within that same tick.
        clock.AdvanceMs(10);  // each call takes 10 ms
        timer->SetTimer(0);
    };
    ASSERT_TRUE(timer->SetTimer(0));
    server.AdvanceMs(5);
    // Calls at 0, 10, ... 90 ms of the tick; at 100 ms the tick hands over to the next one.
    EXPECT_EQ(inFirstTick, 10);
    EXPECT_TRUE(server.TickPending());
    // The tenth call has already queued one more expiry. Without an action the eleventh call does
    // not re-arm, so the next tick empties the queue and the server stops.
    owner.action = nullptr;
    server.AdvanceMs(5);
    EXPECT_EQ(owner.calls, 11);
    EXPECT_FALSE(server.Running());
    EXPECT_TRUE(server.DeleteTimer(&timer));
}

TEST_F(ManualServer, QueueOneIsServedBeforeQueueZeroAndWeightsOrderEachQueue)
{
    std::vector<std::string> order;
    Owner a, b, c;
    a.action = [&] { order.push_back("a"); };
    b.action = [&] { order.push_back("b"); };
    c.action = [&] { order.push_back("c"); };
    TmxTimer *ta = nullptr, *tb = nullptr, *tc = nullptr;
    ASSERT_TRUE(server.NewTimer(&ta, &a));
    ASSERT_TRUE(server.NewTimer(&tb, &b));
    ASSERT_TRUE(server.NewTimer(&tc, &c));
    ta->SetQueue(0);
    ta->SetWeight(0);
    tb->SetWeight(4);
    tc->SetWeight(3);
    // All three come due by the tick at 5 ms, so expiry time does not decide the order. In queue
    // 1, c (weight 3) precedes b (weight 4) although it expires later; a comes last despite weight
    // 0, because it is in queue 0.
    ta->SetTimer(1);
    tb->SetTimer(1);
    tc->SetTimer(2);
    server.AdvanceMs(5);
    EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "a"}));
    for (TmxTimer** t : {&ta, &tb, &tc})
        server.DeleteTimer(t);
}

TEST_F(ManualServer, AnExpiryOfADeletedClientNeverReachesTheSlotsNextOwner)
{
    Owner first, second;
    TmxTimer* timer = nullptr;
    ASSERT_TRUE(server.NewTimer(&timer, &first));
    ASSERT_TRUE(timer->SetTimer(10));
    ASSERT_TRUE(server.DeleteTimer(&timer));
    ASSERT_TRUE(server.NewTimer(&timer, &second));
    ASSERT_EQ(timer->Index(), 0);  // the same slot
    server.AdvanceMs(50);
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 0);
    // The reused slot must still work for its new owner: only the old client's expiry was dropped.
    ASSERT_TRUE(timer->SetTimer(10));
    server.AdvanceMs(15);
    EXPECT_EQ(second.calls, 1);
    server.DeleteTimer(&timer);
}

TEST_F(ManualServer, ATickThatCannotStartLeavesTheServerIdleForTheNextTry)
{
    TmxLogCapture capture;
    Owner owner;
    TmxTimer* timer = nullptr;
    ASSERT_TRUE(server.NewTimer(&timer, &owner));
    server.FailNextTicks(1);
    EXPECT_TRUE(timer->SetTimer(10));  // queued, but no tick
    EXPECT_FALSE(server.Running());
    EXPECT_TRUE(capture.Has("Timer Tick Start Error"));
    ASSERT_TRUE(timer->SetTimer(20));  // tries again
    EXPECT_TRUE(server.Running());
    // Covers both expiries, 10 and 20 ms: the one queued when the tick failed to start was kept,
    // which makes two calls.
    server.AdvanceMs(25);
    EXPECT_EQ(owner.calls, 2);

    // A tick that cannot arrange its successor also goes idle.
    owner.action = [&] { server.FailNextTicks(1); };
    // The tick at 5 ms serves this expiry, whose action makes the next tick fail to start. The 500
    // ms expiry stays queued on an idle server.
    timer->SetTimer(0);
    timer->SetTimer(500);
    server.AdvanceMs(5);
    EXPECT_EQ(owner.calls, 3);
    EXPECT_FALSE(server.Running());
    owner.action = nullptr;
    // Starts the tick again. The 600 ms then cover this expiry and the 500 ms one left over,
    // taking the count from 3 to 5.
    timer->SetTimer(0);
    server.AdvanceMs(600);
    EXPECT_EQ(owner.calls, 5);
    server.DeleteTimer(&timer);
}

TEST(TmxPosixTimer, TicksRunOnTheServersThreadWhenItsClockMoves)
{
    TmxManualClock clock;
    std::unique_ptr<TmxTimerServer> server(TmxCreateTimerServerOn(&clock));
    ASSERT_TRUE(server);
    Owner owner;
    TmxTimer* timer = nullptr;
    ASSERT_TRUE(server->NewTimer(&timer, &owner));
    ASSERT_TRUE(timer->SetTimer(20));
    clock.AdvanceMs(10);
    EXPECT_EQ(owner.calls, 0);
    // Each tick arms the next one 5 ms after its own time: the clock moves on until the expiry
    // comes due, as time would.
    ASSERT_TRUE(mireltest::WaitFor([&] {
        clock.AdvanceMs(1);
        return owner.calls == 1;
    }));
    EXPECT_GE(clock.NowMs(), 1000020u);
    EXPECT_NE(owner.thread.load(), std::this_thread::get_id());
    // The call is counted while its tick is still running on the other thread, so going idle has
    // to be waited for.
    EXPECT_TRUE(mireltest::WaitFor([&] { return !server->Running(); }));
    EXPECT_TRUE(server->DeleteTimer(&timer));
}

TEST(TmxPosixTimer, DeleteTimerWaitsForAnOnTimeInProgress)
{
    TmxManualClock clock;
    std::unique_ptr<TmxTimerServer> server(TmxCreateTimerServerOn(&clock));
    ASSERT_TRUE(server);
    auto owner = std::make_unique<Owner>();
    std::mutex gate;
    // Locked before the timer is armed, so OnTime is sure to block in the action until the test
    // lets go.
    std::unique_lock<std::mutex> held(gate);
    std::atomic<bool> inside{false};
    owner->action = [&] {
        inside = true;
        std::lock_guard<std::mutex> wait(gate);
    };
    TmxTimer* timer = nullptr;
    ASSERT_TRUE(server->NewTimer(&timer, owner.get()));
    timer->SetTimer(0);
    clock.AdvanceMs(5);
    ASSERT_TRUE(mireltest::WaitFor([&] { return inside.load(); }));
    std::atomic<bool> deleted{false};
    // DeleteTimer is expected to block here, so it needs a thread of its own; the test thread must
    // stay free to open the gate.
    std::thread deleter([&] {
        server->DeleteTimer(&timer);
        deleted = true;
    });
    EXPECT_FALSE(mireltest::WaitFor([&] { return deleted.load(); }, 50));
    // Must come before the join: the deleter waits for OnTime, and OnTime waits for this mutex.
    held.unlock();
    deleter.join();
    EXPECT_TRUE(deleted);
    owner.reset();  // safe now: its OnTime has returned
}

TEST(TmxPosixTimer, SteadyClockServerFires)
{
    std::unique_ptr<TmxTimerServer> server(TmxCreateTimerServer());
    ASSERT_TRUE(server);
    Owner owner;
    TmxTimer* timer = nullptr;
    ASSERT_TRUE(server->NewTimer(&timer, &owner));
    const uint32_t start = server->GetTime();
    ASSERT_TRUE(timer->SetTimer(0));
    ASSERT_TRUE(mireltest::WaitFor([&] { return owner.calls == 1; }));
    EXPECT_GE(server->GetTime() - start, 4u);  // the tick's 5 ms, less rounding
    EXPECT_TRUE(server->DeleteTimer(&timer));
}
