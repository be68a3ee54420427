// Message queues and threads: order of posted and delayed messages on the kit clock, synchronous
// sends across threads, and dropping a handler's pending messages.
#include "platform/talkbase/Thread.h"
#include "tests/platform/talkbase/FakeClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace talk_base;

namespace {

// Records the ids it receives and the kit thread that served each.
class Recorder : public MessageHandler
{
public:
    void OnMessage(Message* msg) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ids.push_back(msg->message_id);
            threads.push_back(Thread::Current());
            delete msg->pdata;
        }
        // Last touch of this object: a waiter may destroy it as soon as the event is set.
        served.Set();
    }
    std::vector<uint32_t> Ids()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ids;
    }
    std::mutex mutex;
    std::vector<uint32_t> ids;
    std::vector<Thread*> threads;
    Event served{false, false};
};

// Posts a marker behind everything queued so far and waits until the thread served it. The wait
// has no real-time limit (a loaded machine may stall the thread for seconds; the test runner's
// time-out catches a hang), and the marker must outlive its delivery.
void Drain(Thread* thread)
{
    Recorder marker;
    thread->Post(&marker, 999);
    ASSERT_TRUE(marker.served.Wait(kForever));
}

class FakeClockTest : public ::testing::Test
{
protected:
    void SetUp() override { SetClockForTesting(&clock); }
    void TearDown() override { SetClockForTesting(nullptr); }
    FakeClock clock;
};

}  // namespace

TEST(ThreadTest, PostedMessagesArriveInOrderOnTheThread)
{
    Thread thread;
    ASSERT_TRUE(thread.Start());
    Recorder recorder;
    for (uint32_t id = 1; id <= 50; ++id)
        thread.Post(&recorder, id, new TypedMessageData<int>(static_cast<int>(id)));
    Drain(&thread);
    std::vector<uint32_t> expected;
    for (uint32_t id = 1; id <= 50; ++id)
        expected.push_back(id);
    EXPECT_EQ(recorder.Ids(), expected);
    for (Thread* t : recorder.threads)
        EXPECT_EQ(t, &thread);
    thread.Stop();
}

TEST_F(FakeClockTest, DelayedMessagesComeDueOnTheKitClock)
{
    Thread thread;
    ASSERT_TRUE(thread.Start());
    Recorder recorder;
    thread.PostDelayed(3000, &recorder, 3);
    thread.PostDelayed(1000, &recorder, 1);
    thread.PostDelayed(1000, &recorder, 2);  // same time: posting order
    thread.Post(&recorder, 0);
    Drain(&thread);
    EXPECT_EQ(recorder.Ids(), (std::vector<uint32_t>{0}));

    clock.AdvanceTimeMs(999);
    Drain(&thread);
    EXPECT_EQ(recorder.Ids(), (std::vector<uint32_t>{0}));

    clock.AdvanceTimeMs(1);
    Drain(&thread);
    EXPECT_EQ(recorder.Ids(), (std::vector<uint32_t>{0, 1, 2}));

    clock.AdvanceTimeMs(5000);
    Drain(&thread);
    EXPECT_EQ(recorder.Ids(), (std::vector<uint32_t>{0, 1, 2, 3}));
    thread.Stop();
}

TEST(ThreadTest, SendRunsOnTheTargetAndBlocksTheCaller)
{
    Thread thread;
    ASSERT_TRUE(thread.Start());
    struct Slow : MessageHandler
    {
        void OnMessage(Message* msg) override
        {
            ranOn = Thread::Current();
            Thread::SleepMs(100);
            static_cast<TypedMessageData<int>*>(msg->pdata)->data() = 42;
            finished = true;
        }
        Thread* ranOn = nullptr;
        std::atomic<bool> finished{false};
    } slow;
    TypedMessageData<int> data(0);
    thread.Send(&slow, 7, &data);
    EXPECT_TRUE(slow.finished);  // the caller waited for the handler
    EXPECT_EQ(slow.ranOn, &thread);
    EXPECT_EQ(data.data(), 42);

    // On the thread itself a send runs at once, before anything queued.
    struct Inline : MessageHandler
    {
        void OnMessage(Message* msg) override
        {
            if (msg->message_id == 1) {
                Thread::Current()->Post(this, 2);
                Thread::Current()->Send(this, 3);
            }
            order.push_back(msg->message_id);
        }
        std::vector<uint32_t> order;
    } inl;
    thread.Send(&inl, 1);
    Drain(&thread);
    EXPECT_EQ(inl.order, (std::vector<uint32_t>{3, 1, 2}));
    thread.Stop();
}

TEST(ThreadTest, MutualSendsDoNotDeadlock)
{
    Thread a, b;
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    struct Bouncer : MessageHandler
    {
        void OnMessage(Message* msg) override
        {
            if (msg->message_id == 1)
                other->Send(this, 2);  // from b back to a, while a waits for b
            else
                servedOn = Thread::Current();
        }
        Thread* other = nullptr;
        Thread* servedOn = nullptr;
    } bouncer;
    bouncer.other = &a;
    struct Kick : MessageHandler
    {
        void OnMessage(Message*) override { target->Send(bouncer, 1); }
        Thread* target;
        Bouncer* bouncer;
    } kick;
    kick.target = &b;
    kick.bouncer = &bouncer;
    a.Send(&kick);
    EXPECT_EQ(bouncer.servedOn, &a);
    a.Stop();
    b.Stop();
}

TEST(ThreadTest, SendToAStoppedThreadReturnsWithoutRunning)
{
    Thread thread;
    Recorder recorder;
    thread.Send(&recorder, 1);  // never started
    ASSERT_TRUE(thread.Start());
    thread.Stop();
    thread.Send(&recorder, 2);
    EXPECT_TRUE(recorder.Ids().empty());
}

TEST_F(FakeClockTest, ClearDropsAHandlersPendingMessagesAlsoOnDestruction)
{
    Thread thread;
    ASSERT_TRUE(thread.Start());
    Recorder kept;
    // Block the thread so that everything below stays pending.
    Event gate(true, false);
    struct Blocker : MessageHandler
    {
        void OnMessage(Message*) override { gate->Wait(kForever); }
        Event* gate;
    } blocker;
    blocker.gate = &gate;
    thread.Post(&blocker);

    struct Counted : MessageData
    {
        explicit Counted(int* c) : count(c) {}
        ~Counted() override { ++*count; }
        int* count;
    };
    int freed = 0;
    Recorder cleared;
    thread.Post(&cleared, 1, new Counted(&freed));
    thread.PostDelayed(500, &cleared, 2, new Counted(&freed));
    thread.Post(&cleared, 3);
    thread.Post(&kept, 10);
    thread.Clear(&cleared, 3);
    MessageList taken;
    thread.Clear(&cleared, 1, &taken);
    ASSERT_EQ(taken.size(), 1u);
    delete taken.front().pdata;
    EXPECT_EQ(freed, 1);

    auto* doomed = new Recorder;
    thread.Post(doomed, 20, new Counted(&freed));
    thread.PostDelayed(100, doomed, 21);
    delete doomed;  // its pending messages go with it
    EXPECT_EQ(freed, 2);

    gate.Set();
    clock.AdvanceTimeMs(1000);
    Drain(&thread);
    EXPECT_EQ(kept.Ids(), (std::vector<uint32_t>{10}));
    EXPECT_EQ(cleared.Ids(), (std::vector<uint32_t>{2}));
    thread.Stop();
    EXPECT_EQ(freed, 3);  // message 2 was served; its handler freed the data
}

TEST(ThreadTest, CurrentWrapsAForeignThreadThatCanServeMessages)
{
    Thread* self = Thread::Current();
    ASSERT_NE(self, nullptr);
    EXPECT_TRUE(self->IsCurrent());
    EXPECT_EQ(Thread::Current(), self);
    Recorder recorder;
    self->Post(&recorder, 5);
    Message msg;
    while (self->Get(&msg, 0))
        self->Dispatch(&msg);
    EXPECT_EQ(recorder.Ids(), (std::vector<uint32_t>{5}));
}

// A handler that goes on one thread clears its messages on every queue, also on a thread object
// another thread has just made: the clearing must not read the new object's virtual table, which
// its constructor writes after the queue joined the list (the thread checker sees the race), and
// it still lets that thread's pending sends go.
TEST(ThreadTest, AHandlerGoingElsewhereDoesNotRaceWithANewThreadObject)
{
    std::atomic<bool> made{false};
    std::thread other([&] {
        // Ordered only by time, as a component's worker thread and a caller's first send are.
        while (!made.load(std::memory_order_relaxed))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Recorder gone;
    });
    {
        Thread fresh;
        made.store(true, std::memory_order_relaxed);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    other.join();
}
