// Threads (join and detach rules), recursive mutexes, condition variables, semaphores, sleeping.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include "runtime/VelkRuntime/KD/kd.h"
#include "tests/runtime/VelkRuntime/KdThreadRunner.h"

using velktest::NowMs;

namespace {

// Hands its argument back, so a join can show that the result pointer arrives unchanged.
void* ReturnArgument(void* arg)
{
    return arg;
}

TEST(VelkThreads, JoinableThreadJoinsOnceWithItsResult)
{
    int token = 0;
    KDThread* thread = kdThreadCreate(nullptr, ReturnArgument, &token);
    ASSERT_NE(nullptr, thread);
    void* result = nullptr;
    EXPECT_EQ(0, kdThreadJoin(thread, &result));
    EXPECT_EQ(&token, result);
    // The first join used up the thread's record, so the same handle is now unknown and gives
    // KD_EINVAL.
    kdSetError(0);
    EXPECT_EQ(-1, kdThreadJoin(thread, nullptr));
    EXPECT_EQ(KD_EINVAL, kdGetError());
}

TEST(VelkThreads, CreateRefusesANullRoutine)
{
    kdSetError(0);
    EXPECT_EQ(nullptr, kdThreadCreate(nullptr, nullptr, nullptr));
    EXPECT_EQ(KD_EINVAL, kdGetError());
}

TEST(VelkThreads, AttributeRules)
{
    KDThreadAttr* attr = kdThreadAttrCreate();
    ASSERT_NE(nullptr, attr);
    kdSetError(0);
    EXPECT_EQ(-1, kdThreadAttrSetDetachState(attr, 5));
    EXPECT_EQ(KD_EINVAL, kdGetError());
    // Even a plausible size of 1 MiB is refused: the stack size is not supported, which KD_ENOSYS
    // tells apart from a bad argument.
    EXPECT_EQ(-1, kdThreadAttrSetStackSize(attr, 1 << 20));
    EXPECT_EQ(KD_ENOSYS, kdGetError());
    EXPECT_EQ(0, kdThreadAttrFree(attr));
}

TEST(VelkThreads, DetachedThreadCannotBeJoinedAndLeavesNoRecord)
{
    KDThreadAttr* attr = kdThreadAttrCreate();
    ASSERT_EQ(0, kdThreadAttrSetDetachState(attr, KD_THREAD_CREATE_DETACHED));
    // Starting at 0, the semaphore keeps the thread alive during the first join attempt. Without
    // it the thread might already be gone, and the join would give KD_EINVAL instead of leaving
    // the error at 0.
    KDThreadSem* release = kdThreadSemCreate(0);
    KDThread* thread = kdThreadCreate(
        attr,
        [](void* sem) -> void* {
            kdThreadSemWait(static_cast<KDThreadSem*>(sem));
            return nullptr;
        },
        release);
    kdThreadAttrFree(attr);
    ASSERT_NE(nullptr, thread);
    kdSetError(0);
    EXPECT_EQ(-1, kdThreadJoin(thread, nullptr));  // detached: no error code
    EXPECT_EQ(0, kdGetError());
    kdThreadSemPost(release);
    // Once it has ended its record is gone: the id is unknown.
    EXPECT_TRUE(velktest::WaitFor([&] {
        // The error is cleared on every try, because -1 alone fits both states: a detached thread
        // that still runs leaves the code at 0, a vanished one sets KD_EINVAL.
        kdSetError(0);
        return kdThreadJoin(thread, nullptr) == -1 && kdGetError() == KD_EINVAL;
    }));
    // Freed only after the record has gone, when the thread can no longer be inside its wait on
    // it.
    kdThreadSemFree(release);
}

TEST(VelkThreads, DetachRulesAndDeadlockChecks)
{
    kdSetError(0);
    EXPECT_EQ(-1, kdThreadJoin(kdThreadSelf(), nullptr));
    EXPECT_EQ(KD_EDEADLK, kdGetError());
    kdSetError(0);
    // Detaching oneself is refused with the same code as joining oneself, although POSIX threads
    // allow a thread to do it.
    EXPECT_EQ(-1, kdThreadDetach(kdThreadSelf()));
    EXPECT_EQ(KD_EDEADLK, kdGetError());

    KDThread* thread = kdThreadCreate(nullptr, ReturnArgument, nullptr);
    ASSERT_NE(nullptr, thread);
    EXPECT_EQ(0, kdThreadDetach(thread));
    kdSetError(0);
    const int again = kdThreadDetach(thread);  // already detached, or already gone
    EXPECT_EQ(-1, again);

    // A joinable thread that has ended is freed by a later detach at once.
    std::atomic<bool> exited{false};
    // The wait for the exit flag makes sure that the detach meets a thread that has already ended.
    // No polling is needed afterwards: the very next join must find the record gone.
    KDThread* ended = velktest::StartOnKdThread([&exited] { velktest::FlagThreadExit(&exited); });
    ASSERT_TRUE(velktest::WaitFor([&] { return exited.load(); }));
    EXPECT_EQ(0, kdThreadDetach(ended));
    kdSetError(0);
    EXPECT_EQ(-1, kdThreadJoin(ended, nullptr));
    EXPECT_EQ(KD_EINVAL, kdGetError());
}

TEST(VelkThreads, SelfIdMatchesTheThreadValue)
{
    velktest::RunOnKdThread([] {
        // The KDThread pointer carries the thread id as its value, so narrowing it back to 32 bits
        // must give the id again.
        EXPECT_EQ(kdThreadSelfID(), static_cast<KDint32>(reinterpret_cast<intptr_t>(kdThreadSelf())));
        // Linux limits a thread name to 15 characters and the terminator; this one has 30 and must
        // still be accepted.
        EXPECT_EQ(0, kdThreadSetName("a-very-long-thread-name-indeed"));
    });
}

TEST(VelkThreadsDeathTest, ExitOnAThreadWithoutRecordEndsTheProcess)
{
    // This style runs the test binary anew for the child instead of going on from a fork, which
    // matters when other threads may exist. The pointer value 3 becomes the exit code of the
    // process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(kdThreadExit(reinterpret_cast<void*>(3)), ::testing::ExitedWithCode(3), "");
}

TEST(VelkThreads, ExitEndsOnlyTheRuntimeThread)
{
    // kdThreadExit does not return, so the routine needs no return statement; its value reaches
    // the join as if it had been returned.
    KDThread* thread = kdThreadCreate(
        nullptr, [](void*) -> void* { kdThreadExit(reinterpret_cast<void*>(42)); }, nullptr);
    void* result = nullptr;
    EXPECT_EQ(0, kdThreadJoin(thread, &result));
    EXPECT_EQ(reinterpret_cast<void*>(42), result);
}

TEST(VelkMutex, IsRecursiveAndRefusesForeignUnlock)
{
    KDThreadMutex* mutex = kdThreadMutexCreate(nullptr);
    ASSERT_NE(nullptr, mutex);
    // Two locks by the owner need two unlocks, and the second thread may get in only after the
    // last one.
    EXPECT_EQ(0, kdThreadMutexLock(mutex));
    EXPECT_EQ(0, kdThreadMutexLock(mutex));
    constexpr int kNotYet = 1;  // neither result of kdThreadMutexUnlock
    std::atomic<int> foreignUnlock{kNotYet};
    std::atomic<bool> otherGotIt{false};
    KDThread* other = velktest::StartOnKdThread([&] {
        // The refused unlock must leave the owner's count alone. The lock after it then blocks
        // until this test has unlocked twice.
        foreignUnlock = kdThreadMutexUnlock(mutex);
        kdThreadMutexLock(mutex);
        otherGotIt = true;
        kdThreadMutexUnlock(mutex);
    });
    // Awaited, not slept on: a slow thread start (a loaded machine, a sanitizer) would read as
    // an unlock that succeeded.
    velktest::WaitFor([&] { return foreignUnlock != kNotYet; });
    EXPECT_EQ(-1, foreignUnlock.load());
    EXPECT_EQ(0, kdThreadMutexUnlock(mutex));
    EXPECT_FALSE(otherGotIt);  // still held once
    EXPECT_EQ(0, kdThreadMutexUnlock(mutex));
    kdThreadJoin(other, nullptr);
    EXPECT_TRUE(otherGotIt);
    // Nobody holds the mutex now, so even its former owner is refused.
    EXPECT_EQ(-1, kdThreadMutexUnlock(mutex));
    EXPECT_EQ(0, kdThreadMutexFree(mutex));
}

TEST(VelkMutex, AbandonedMutexReportsFailureOnceAndStaysUsable)
{
    KDThreadMutex* mutex = kdThreadMutexCreate(nullptr);
    velktest::RunOnKdThread([mutex] { kdThreadMutexLock(mutex); });  // ends holding it
    // The first lock after the owner's death reports the abandonment with -1. The next lock and
    // unlock return 0, so the failure does not stick to the mutex.
    EXPECT_EQ(-1, kdThreadMutexLock(mutex));
    EXPECT_EQ(0, kdThreadMutexLock(mutex));
    EXPECT_EQ(0, kdThreadMutexUnlock(mutex));
    kdThreadMutexFree(mutex);
}

TEST(VelkCond, TimedWaitReturnsTimedOutWithTheMutexHeld)
{
    KDThreadMutex* mutex = kdThreadMutexCreate(nullptr);
    KDThreadCond* cond = kdThreadCondCreate(nullptr);
    kdThreadMutexLock(mutex);
    const double start = NowMs();
    // The timeout comes back as the return value, not through kdGetError. The check below allows
    // half a millisecond of clock difference on the 10 ms.
    EXPECT_EQ(KD_ETIMEDOUT, kdThreadCondTimedWait(cond, mutex, 10));
    EXPECT_GE(NowMs() - start, 9.5);
    EXPECT_EQ(0, kdThreadMutexUnlock(mutex));  // held again after the wait
    // The second unlock must fail, which shows that the wait took the mutex back exactly once.
    EXPECT_EQ(-1, kdThreadMutexUnlock(mutex));
    kdThreadCondFree(cond);
    kdThreadMutexFree(mutex);
}

TEST(VelkCond, SignalWakesATimedWaiterAndBroadcastWakesAll)
{
    KDThreadMutex* mutex = kdThreadMutexCreate(nullptr);
    KDThreadCond* cond = kdThreadCondCreate(nullptr);
    int waiting = 0;
    bool go = false;
    std::atomic<int> woken{0};
    KDThread* threads[3];
    for (KDThread*& t : threads) {
        t = velktest::StartOnKdThread([&] {
            kdThreadMutexLock(mutex);
            ++waiting;
            // The loop covers wakeups without a signal, and also a thread that gets the mutex only
            // after go has been set.
            while (!go)
                kdThreadCondWait(cond, mutex);
            ++woken;
            kdThreadMutexUnlock(mutex);
        });
    }
    // A waiter raises the count under the mutex and gives the mutex up only inside its wait.
    // Reading 3 under the same mutex therefore means that all three are waiting and that the
    // broadcast can miss none.
    velktest::WaitFor([&] {
        kdThreadMutexLock(mutex);
        const bool all = waiting == 3;
        kdThreadMutexUnlock(mutex);
        return all;
    });
    kdThreadMutexLock(mutex);
    go = true;
    EXPECT_EQ(0, kdThreadCondBroadcast(cond));
    kdThreadMutexUnlock(mutex);
    for (KDThread* t : threads)
        EXPECT_EQ(0, kdThreadJoin(t, nullptr));
    EXPECT_EQ(3, woken.load());

    // The start value is not 0, so a result that was never stored cannot pass for a successful
    // wait.
    std::atomic<int> result{-2};
    bool waiterIn = false;
    KDThread* waiter = velktest::StartOnKdThread([&] {
        kdThreadMutexLock(mutex);
        waiterIn = true;  // the mutex is let go only inside the wait
        // There is no loop here, since the return value itself is checked. A lost signal ends
        // after 5 seconds as KD_ETIMEDOUT and does not hang the test.
        result = kdThreadCondTimedWait(cond, mutex, 5000);
        kdThreadMutexUnlock(mutex);
    });
    // Once the flag is seen under the mutex, the waiter is inside its timed wait.
    ASSERT_TRUE(velktest::WaitFor([&] {
        kdThreadMutexLock(mutex);
        const bool in = waiterIn;
        kdThreadMutexUnlock(mutex);
        return in;
    }));
    kdThreadMutexLock(mutex);
    // A condition variable does not remember signals, so one sent before the waiter was inside its
    // wait would be lost.
    kdThreadCondSignal(cond);
    kdThreadMutexUnlock(mutex);
    kdThreadJoin(waiter, nullptr);
    EXPECT_EQ(0, result.load());
    kdThreadCondFree(cond);
    kdThreadMutexFree(mutex);
}

TEST(VelkSem, CountsAndTimesOut)
{
    kdSetError(0);
    // -1 becomes 4294967295, a start count beyond what a semaphore accepts.
    EXPECT_EQ(nullptr, kdThreadSemCreate(static_cast<KDuint>(-1)));
    EXPECT_EQ(KD_EINVAL, kdGetError());
    KDThreadSem* sem = kdThreadSemCreate(1);
    ASSERT_NE(nullptr, sem);
    // The first wait takes the count from 1 to 0 at once, and the second runs into its timeout.
    // The post brings it back to 1, so the wait without a limit below returns immediately.
    EXPECT_EQ(0, kdThreadSemTimedWait(sem, 10));
    EXPECT_EQ(KD_ETIMEDOUT, kdThreadSemTimedWait(sem, 10));
    EXPECT_EQ(0, kdThreadSemPost(sem));
    EXPECT_EQ(0, kdThreadSemWait(sem));
    EXPECT_EQ(0, kdThreadSemFree(sem));
}

TEST(VelkSleep, SleepsAtLeastTheGivenTime)
{
    // Only the lower bound is the runtime's promise; how much longer a loaded machine keeps a
    // thread asleep is not.
    const double start = NowMs();
    // The argument is in microseconds: 1500 are the 1.5 ms checked next.
    EXPECT_EQ(0, kdUSleep(1500));
    EXPECT_GE(NowMs() - start, 1.5);
}

}  // namespace

namespace {

TEST(VelkRuntimeLife, ReleaseFreesLeftRecordsAndTheRuntimeStartsAgain)
{
    // Initialisations are not counted. After two of them a single release shuts the runtime down,
    // and the second release further down finds nothing to do.
    EXPECT_EQ(1, velkRuntimeInitialize());
    EXPECT_EQ(1, velkRuntimeInitialize());  // already initialised
    // A joinable thread that ends with a socket and a timer but is never joined.
    std::atomic<bool> exited{false};
    KDThread* left = velktest::StartOnKdThread([&exited] {
        velktest::FlagThreadExit(&exited);
        // Static, because the socket outlives this thread's stack and is still there, with this
        // address as its tag, when the runtime is released.
        static int tag;
        EXPECT_NE(nullptr, kdSocketCreate(KD_SOCK_UDP, &tag));
        EXPECT_NE(nullptr, kdSetTimer(1000000000LL, KD_TIMER_PERIODIC_MINIMUM, nullptr));
    });
    ASSERT_NE(nullptr, left);
    ASSERT_TRUE(velktest::WaitFor([&] { return exited.load(); }));
    EXPECT_EQ(0, velkRuntimeRelease());
    kdSetError(0);
    EXPECT_EQ(-1, kdThreadJoin(left, nullptr));  // its record went with the release
    EXPECT_EQ(KD_EINVAL, kdGetError());
    EXPECT_EQ(0, velkRuntimeRelease());  // not initialised: nothing to do
    EXPECT_EQ(0, velkRuntimeQuit());     // no core thread

    // Anything that needs the runtime initialises it again.
    std::atomic<bool> delivered{false};
    // No explicit initialisation comes first: starting the thread has to bring the released
    // runtime back.
    velktest::RunOnKdThread([&] {
        KDEvent* event = kdCreateEvent();
        event->type = KD_EVENT_USER;
        EXPECT_EQ(0, kdPostEvent(event));
        // The limit is 100,000,000 ns, or 0.1 s, so an event that never arrives fails the test and
        // does not block it.
        const KDEvent* got = kdWaitEvent(100000000);
        delivered = got == event;
        kdDefaultEvent(got);
    });
    EXPECT_TRUE(delivered);
    // The second life is shut down in full, in the order quit, wait, release, to show that a
    // restarted runtime ends as cleanly as the first.
    EXPECT_EQ(0, velkRuntimeQuit());
    velkRuntimeWait();
    EXPECT_EQ(0, velkRuntimeRelease());
}

}  // namespace

namespace {

TEST(VelkThreads, ThreadIdIsFreshInAForkedChild)
{
    // The call fills the cache before the fork. The child inherits a copy of this thread's memory,
    // so a cache that is not renewed would return the parent's id there.
    const KDint32 parentId = kdThreadSelfID();  // cached in this thread
    const pid_t child = fork();
    // On Linux the only thread of a forked child has the process id as its thread id, hence the
    // comparison with getpid. The verdict travels as the exit status, since a failed expectation
    // in the child would not reach the parent, and _exit skips the exit handlers copied from it.
    if (child == 0)
        _exit(kdThreadSelfID() == getpid() && kdThreadSelfID() != parentId ? 0 : 1);
    // -1 does not decode as a normal exit, so the test also fails if fork or waitpid fails and the
    // status is never written.
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
