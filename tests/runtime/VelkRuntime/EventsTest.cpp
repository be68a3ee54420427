// Event queues, callback ranking, dispatch, kdWaitEvent time-outs and timers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/VelkRuntime/KD/kd.h"
#include "runtime/VelkRuntime/RuntimeSeams.h"
#include "tests/runtime/VelkRuntime/KdThreadRunner.h"

using velktest::NowMs;
using velktest::RunOnKdThread;

namespace {

constexpr KDint kType = KD_EVENT_USER + 1;
constexpr KDint kOtherType = KD_EVENT_USER + 2;
int g_pointerTarget;
void* const kPtr = &g_pointerTarget;

thread_local std::string t_called;
void CallbackA(const KDEvent*)
{
    t_called += "A";
}
void CallbackB(const KDEvent*)
{
    t_called += "B";
}
void CallbackC(const KDEvent*)
{
    t_called += "C";
}

KDEvent* MakeEvent(KDint type, void* userptr)
{
    KDEvent* event = kdCreateEvent();
    event->type = type;
    event->userptr = userptr;
    return event;
}

struct Entry
{
    KDCallbackFunc* func;
    KDint type;
    void* userptr;
};

struct RankCase
{
    const char* name;
    std::vector<Entry> entries;
    std::string expected;  // "" = no callback: kdWaitEvent returns the event
};

TEST(VelkEvents, CallbacksAreChosenByRank)
{
    const std::vector<RankCase> cases = {
        {"type only: earliest wins", {{CallbackA, kType, nullptr}, {CallbackB, kType, nullptr}}, "A"},
        {"type and pointer: latest wins", {{CallbackA, kType, kPtr}, {CallbackB, kType, kPtr}}, "B"},
        {"type only beats type and pointer", {{CallbackA, kType, kPtr}, {CallbackB, kType, nullptr}}, "B"},
        {"pointer only beats type only", {{CallbackA, kType, nullptr}, {CallbackB, 0, kPtr}}, "B"},
        {"pointer only: earliest wins", {{CallbackA, 0, kPtr}, {CallbackB, 0, kPtr}}, "A"},
        {"catch-all beats everything",
         {{CallbackA, 0, kPtr}, {CallbackB, 0, nullptr}, {CallbackC, kType, kPtr}},
         "B"},
        {"other type and other pointer do not match",
         {{CallbackA, kOtherType, nullptr}, {CallbackB, kType, &t_called}},
         ""},
    };
    for (const RankCase& c : cases) {
        RunOnKdThread([&] {
            for (const Entry& e : c.entries)
                ASSERT_EQ(0, kdInstallCallback(e.func, e.type, e.userptr));
            t_called.clear();
            ASSERT_EQ(0, kdPostEvent(MakeEvent(kType, kPtr)));
            const KDEvent* event = kdWaitEvent(0);
            if (c.expected.empty()) {
                ASSERT_NE(nullptr, event) << c.name;
                EXPECT_EQ(kType, event->type);
                kdDefaultEvent(event);
            } else {
                EXPECT_EQ(nullptr, event) << c.name;
            }
            EXPECT_EQ(c.expected, t_called) << c.name;
        });
    }
}

TEST(VelkEvents, PumpDeliversCallbacksInOrderAndLeavesTheRest)
{
    RunOnKdThread([] {
        ASSERT_EQ(0, kdInstallCallback(CallbackA, kType, nullptr));
        ASSERT_EQ(0, kdInstallCallback(CallbackB, kOtherType, nullptr));
        t_called.clear();
        kdPostEvent(MakeEvent(kOtherType, nullptr));
        kdPostEvent(MakeEvent(KD_EVENT_USER + 9, nullptr));  // no callback
        kdPostEvent(MakeEvent(kType, nullptr));
        EXPECT_EQ(0, kdPumpEvents());
        EXPECT_EQ("BA", t_called);
        const KDEvent* left = kdWaitEvent(0);
        ASSERT_NE(nullptr, left);
        EXPECT_EQ(KD_EVENT_USER + 9, left->type);
        kdDefaultEvent(left);
    });
}

TEST(VelkEvents, RemovingACallbackReturnsTheEventAgain)
{
    RunOnKdThread([] {
        EXPECT_EQ(-1, kdInstallCallback(nullptr, kType, kPtr));
        ASSERT_EQ(0, kdInstallCallback(CallbackA, kType, kPtr));
        ASSERT_EQ(0, kdInstallCallback(nullptr, kType, kPtr));
        t_called.clear();
        kdPostEvent(MakeEvent(kType, kPtr));
        const KDEvent* event = kdWaitEvent(0);
        ASSERT_NE(nullptr, event);
        EXPECT_EQ(kPtr, event->userptr);
        EXPECT_EQ("", t_called);
        kdDefaultEvent(event);
    });
}

TEST(VelkEvents, WaitWithZeroTimeoutOnEmptyQueueReturnsAgainAtOnce)
{
    // A zero time-out never waits for the clock: with the runtime's clock standing still, the
    // call still comes back (a wait would block until the test's bound).
    std::atomic<bool> returned{false};
    KDThread* thread = velktest::StartOnKdThread([&returned] {
        kdSetError(0);
        EXPECT_EQ(nullptr, kdWaitEvent(0));
        EXPECT_EQ(KD_EAGAIN, kdGetError());
        returned = true;
    });
    ASSERT_NE(nullptr, thread);
    EXPECT_TRUE(velktest::WaitFor([&] { return returned.load(); }));
    kdThreadJoin(thread, nullptr);
}

std::atomic<KDint32> g_deliveredOn{0};
void RecordDeliveryThread(const KDEvent*)
{
    g_deliveredOn = kdThreadSelfID();
}

TEST(VelkEvents, ThreadsWithoutRecordShareTheCoreThreadsQueue)
{
    // The test's main thread was not made by kdThreadCreate: its callback goes into the core
    // thread's table, and an event posted to it is dispatched by the core thread.
    ASSERT_EQ(1, velkRuntimeInitialize());
    ASSERT_EQ(0, kdInstallCallback(RecordDeliveryThread, kType, kPtr));
    g_deliveredOn = 0;
    KDThread* mainThread = kdThreadSelf();
    RunOnKdThread([&] { EXPECT_EQ(0, kdPostThreadEvent(MakeEvent(kType, kPtr), mainThread)); });
    EXPECT_TRUE(velktest::WaitFor([] { return g_deliveredOn != 0; }));
    EXPECT_NE(kdThreadSelfID(), g_deliveredOn.load());
    EXPECT_EQ(0, kdInstallCallback(nullptr, kType, kPtr));
}

TEST(VelkEvents, PostToAnotherRuntimeThreadReachesItsOwnQueue)
{
    KDThreadSem* ready = kdThreadSemCreate(0);
    std::atomic<bool> got{false};
    KDThread* receiver = velktest::StartOnKdThread([&] {
        kdThreadSemPost(ready);
        const KDEvent* event = kdWaitEvent(2000000000LL);
        got = event && event->type == kType;
        kdDefaultEvent(event);
    });
    ASSERT_NE(nullptr, receiver);
    kdThreadSemWait(ready);
    EXPECT_EQ(0, kdPostThreadEvent(MakeEvent(kType, nullptr), receiver));
    EXPECT_EQ(0, kdThreadJoin(receiver, nullptr));
    EXPECT_TRUE(got);
    kdThreadSemFree(ready);
}

TEST(VelkEventsDeathTest, QuitEventRunsItsCallbackThenEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RunOnKdThread([] {
                kdInstallCallback([](const KDEvent*) { fprintf(stderr, "quit callback ran\n"); },
                                  KD_EVENT_QUIT, nullptr);
                kdPostEvent(MakeEvent(KD_EVENT_QUIT, nullptr));
                kdWaitEvent(static_cast<KDust>(-1));
            });
            // The kd thread's exit releases the runtime's thread table, so the join above can
            // return before that thread's exit has ended the process: give it time to.
            std::this_thread::sleep_for(std::chrono::seconds(30));
            std::exit(7);
        },
        ::testing::ExitedWithCode(0), "quit callback ran");
}

// ---- timers -----------------------------------------------------------------------------------

TEST(VelkTimers, InvalidKindIsRefused)
{
    RunOnKdThread([] {
        kdSetError(0);
        EXPECT_EQ(nullptr, kdSetTimer(1000000, 60, nullptr));
        EXPECT_EQ(KD_EINVAL, kdGetError());
    });
}

TEST(VelkTimers, OneShotDeliversExactlyOnce)
{
    RunOnKdThread([] {
        const double start = NowMs();
        KDTimer* timer = kdSetTimer(20000000, KD_TIMER_ONESHOT, kPtr);
        ASSERT_NE(nullptr, timer);
        const KDEvent* event = kdWaitEvent(static_cast<KDust>(-1));
        ASSERT_NE(nullptr, event);
        EXPECT_EQ(KD_EVENT_TIMER, event->type);
        EXPECT_EQ(kPtr, event->userptr);
        EXPECT_GE(NowMs() - start, 20.0);
        kdDefaultEvent(event);  // leaves the timer's event alone
        EXPECT_EQ(nullptr, kdWaitEvent(60000000));
        EXPECT_EQ(0, kdCancelTimer(timer));

        // Cancelling while holding the event, then giving it back, is the usual order of an
        // event loop; the event must outlive the cancel (checked under the address sanitizer).
        timer = kdSetTimer(1000000, KD_TIMER_ONESHOT, kPtr);
        event = kdWaitEvent(static_cast<KDust>(-1));
        ASSERT_NE(nullptr, event);
        EXPECT_EQ(0, kdCancelTimer(timer));
        EXPECT_EQ(KD_EVENT_TIMER, event->type);
        kdDefaultEvent(event);
    });
}

TEST(VelkTimers, CatchAllCallbackTakesTimerEventsToo)
{
    RunOnKdThread([] {
        static std::atomic<int> timerCalls{0};
        timerCalls = 0;
        ASSERT_EQ(0, kdInstallCallback(
                         [](const KDEvent* e) {
                             if (e->type == KD_EVENT_TIMER)
                                 ++timerCalls;
                         },
                         0, nullptr));
        KDTimer* timer = kdSetTimer(5000000, KD_TIMER_ONESHOT, nullptr);
        // The runtime's clock, not the real one, brings the expiry.
        velk::seams::AdvanceMonotonicClock(5000000);
        EXPECT_EQ(nullptr, kdWaitEvent(0));
        EXPECT_EQ(1, timerCalls.load());
        EXPECT_EQ(0, kdCancelTimer(timer));
    });
}

// Counts the timer events that one kdWaitEvent(0) pass delivers after moving the clock.
int ExpiriesAfter(int64_t advanceNs)
{
    velk::seams::AdvanceMonotonicClock(advanceNs);
    int count = 0;
    while (const KDEvent* event = kdWaitEvent(0)) {
        if (event->type == KD_EVENT_TIMER)
            ++count;
        kdDefaultEvent(event);
    }
    return count;
}

TEST(VelkTimers, PeriodicAverageShortensTheNextPeriodByTheOvershoot)
{
    // Steps of the runtime's elapsed-time clock stand in for a late owner: the first expiry is
    // seen 300 ms late, so the next period is 9.7 s instead of 10 s.
    RunOnKdThread([] {
        KDTimer* timer = kdSetTimer(10000000000LL, KD_TIMER_PERIODIC_AVERAGE, nullptr);
        EXPECT_EQ(1, ExpiriesAfter(10300000000LL));
        EXPECT_EQ(0, ExpiriesAfter(9500000000LL));
        EXPECT_EQ(1, ExpiriesAfter(300000000LL));  // 9.8 s after the first expiry
        EXPECT_EQ(0, kdCancelTimer(timer));
    });
}

TEST(VelkTimers, PeriodicMinimumKeepsTheFullInterval)
{
    RunOnKdThread([] {
        KDTimer* timer = kdSetTimer(10000000000LL, KD_TIMER_PERIODIC_MINIMUM, nullptr);
        EXPECT_EQ(1, ExpiriesAfter(10300000000LL));
        EXPECT_EQ(0, ExpiriesAfter(9800000000LL));
        EXPECT_EQ(1, ExpiriesAfter(300000000LL));  // 10.1 s after the first expiry
        EXPECT_EQ(0, kdCancelTimer(timer));
    });
}

TEST(VelkTimers, OnlyTheOwnerCancels)
{
    RunOnKdThread([] {
        KDTimer* timer = kdSetTimer(20000000, KD_TIMER_PERIODIC_MINIMUM, kPtr);
        RunOnKdThread([timer] {
            kdSetError(0);
            EXPECT_EQ(-1, kdCancelTimer(timer));
            EXPECT_EQ(KD_EINVAL, kdGetError());
        });
        const KDEvent* event = kdWaitEvent(1000000000LL);  // still running
        ASSERT_NE(nullptr, event);
        EXPECT_EQ(KD_EVENT_TIMER, event->type);
        EXPECT_EQ(0, kdCancelTimer(timer));
    });
}

KDTimer* g_cancelTarget = nullptr;
std::atomic<int> g_cancelResult{1};

TEST(VelkTimers, CancelDropsThePendingEvent)
{
    // The callback of an event queued before the timer's expiry cancels the timer while its
    // event waits behind it in the queue: that event must not be delivered.
    RunOnKdThread([] {
        g_cancelTarget = kdSetTimer(1000000, KD_TIMER_ONESHOT, kPtr);
        velk::seams::AdvanceMonotonicClock(3000000);  // due, not yet delivered
        ASSERT_EQ(0, kdInstallCallback([](const KDEvent*) { g_cancelResult = kdCancelTimer(g_cancelTarget); },
                                       KD_EVENT_USER + 5, nullptr));
        kdPostEvent(MakeEvent(KD_EVENT_USER + 5, nullptr));
        EXPECT_EQ(nullptr, kdWaitEvent(20000000));
        EXPECT_EQ(0, g_cancelResult.load());
    });
}

TEST(VelkTimers, WallClockStepsMoveNoTimer)
{
    RunOnKdThread([] {
        // A step forward does not fire a timer early...
        KDTimer* timer = kdSetTimer(40000000, KD_TIMER_ONESHOT, nullptr);
        const double start = NowMs();
        velk::seams::SetWallClockOffset(3600LL * 1000000000LL);
        const KDEvent* event = kdWaitEvent(static_cast<KDust>(-1));
        ASSERT_NE(nullptr, event);
        EXPECT_GE(NowMs() - start, 35.0);
        EXPECT_EQ(0, kdCancelTimer(timer));
        // ...and a step back does not stall one.
        timer = kdSetTimer(20000000, KD_TIMER_ONESHOT, nullptr);
        velk::seams::SetWallClockOffset(-3600LL * 1000000000LL);
        event = kdWaitEvent(500000000LL);
        EXPECT_NE(nullptr, event);
        EXPECT_EQ(0, kdCancelTimer(timer));
        velk::seams::SetWallClockOffset(0);
    });
}

}  // namespace
