// Worker base: bounded ring, strict queue order across the ring's end, batches of 500, each item's
// bytes freed exactly once, cooperative stop.
#include "client/core/CIMEffectiveManager.h"

#include "client/core/ELumObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

char* NewBuffer(const std::string& text)
{
    char* p = new char[text.size() + 1];
    std::memcpy(p, text.c_str(), text.size() + 1);
    return p;
}

struct Handled
{
    std::string text;
    int queuedWhenHandled;
    eLum::ELumObject* target;
    bool copied;
};

class RecordingWorker : public CIMEffectiveManager
{
public:
    RecordingWorker(int capacity) : CIMEffectiveManager(0, capacity) {}
    ~RecordingWorker() override { JoinThread(); }

    int OnMessage(MessageItem* item) override
    {
        {
            std::unique_lock<std::mutex> lock(m);
            gate.wait(lock, [this] { return open; });
            handled.push_back({std::string(item->pData, static_cast<size_t>(item->iLength)), GetQueuedCount(),
                               item->pTarget, item->bCopied});
        }
        changed.notify_all();
        return 0;
    }

    bool WaitHandled(size_t n)
    {
        std::unique_lock<std::mutex> lock(m);
        return changed.wait_for(lock, 10s, [&] { return handled.size() >= n; });
    }

    void SetGate(bool isOpen)
    {
        {
            std::lock_guard<std::mutex> lock(m);
            open = isOpen;
        }
        gate.notify_all();
    }

    std::vector<Handled> Snapshot()
    {
        std::lock_guard<std::mutex> lock(m);
        return handled;
    }

    bool Stopping() const { return IsStopping(); }

private:
    std::mutex m;
    std::condition_variable gate;
    std::condition_variable changed;
    bool open = true;
    std::vector<Handled> handled;
};

bool QueueText(CIMEffectiveManager& w, const std::string& text)
{
    return w.Message(text.data(), static_cast<qint32>(text.size()), true, true);
}

struct Target : eLum::ELumObject
{
    int CustomEvent(QEvent*) override { return 0; }
};

}  // namespace

TEST(CIMEffectiveManager, FullRingRefusesAndCountsThenQueuedItemsRunInOrder)
{
    RecordingWorker w(3);
    EXPECT_TRUE(QueueText(w, "a"));
    EXPECT_TRUE(QueueText(w, "b"));
    EXPECT_TRUE(QueueText(w, "c"));
    EXPECT_FALSE(QueueText(w, "d"));
    EXPECT_EQ(w.GetDropCount(), 1);
    EXPECT_EQ(w.GetQueuedCount(), 3);
    ASSERT_TRUE(w.OnDuty());
    ASSERT_TRUE(w.WaitHandled(3));
    auto h = w.Snapshot();
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[0].text, "a");
    EXPECT_EQ(h[1].text, "b");
    EXPECT_EQ(h[2].text, "c");
    // Room again once the worker has taken them.
    EXPECT_TRUE(QueueText(w, "e"));
    ASSERT_TRUE(w.WaitHandled(4));
    EXPECT_EQ(w.Snapshot()[3].text, "e");
    EXPECT_EQ(w.GetDropCount(), 1);
}

TEST(CIMEffectiveManager, TakesBatchesOfFiveHundredInQueueOrder)
{
    RecordingWorker w(50000);
    for (int i = 0; i < 1200; ++i)
        ASSERT_TRUE(QueueText(w, std::to_string(i)));
    ASSERT_TRUE(w.OnDuty());
    ASSERT_TRUE(w.WaitHandled(1200));
    auto h = w.Snapshot();
    for (int i = 0; i < 1200; ++i)
        ASSERT_EQ(h[i].text, std::to_string(i));
    // What is still queued while an item runs shows where each batch was cut: 500, 500, 200.
    EXPECT_EQ(h[0].queuedWhenHandled, 700);
    EXPECT_EQ(h[499].queuedWhenHandled, 700);
    EXPECT_EQ(h[500].queuedWhenHandled, 200);
    EXPECT_EQ(h[999].queuedWhenHandled, 200);
    EXPECT_EQ(h[1000].queuedWhenHandled, 0);
}

TEST(CIMEffectiveManager, OrderHoldsAcrossTheEndOfTheRing)
{
    // A ring of 7 wrapped many times over, with batches that start and end anywhere in it.
    RecordingWorker w(7);
    ASSERT_TRUE(w.OnDuty());
    int sent = 0;
    for (int round = 0; round < 40; ++round) {
        w.SetGate(false);
        const int burst = 1 + round % 7;
        for (int i = 0; i < burst; ++i)
            ASSERT_TRUE(QueueText(w, std::to_string(sent++)));
        w.SetGate(true);
        ASSERT_TRUE(w.WaitHandled(size_t(sent)));
    }
    auto h = w.Snapshot();
    ASSERT_EQ(h.size(), size_t(sent));
    for (int i = 0; i < sent; ++i)
        ASSERT_EQ(h[i].text, std::to_string(i));
}

TEST(CIMEffectiveManager, ConcurrentProducersLoseNothing)
{
    RecordingWorker w(50000);
    ASSERT_TRUE(w.OnDuty());
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&w, t] {
            for (int i = 0; i < 500; ++i)
                QueueText(w, std::to_string(t) + ":" + std::to_string(i));
        });
    for (auto& p : producers)
        p.join();
    ASSERT_TRUE(w.WaitHandled(2000));
    std::vector<int> next(4, 0);
    for (const Handled& h : w.Snapshot()) {
        const int t = h.text[0] - '0';
        EXPECT_EQ(h.text.substr(2), std::to_string(next[t]++)) << "one producer's requests keep their order";
    }
}

TEST(CIMEffectiveManager, BytesAreFreedExactlyOnceWhenAsked)
{
    // Uncopied buffers: the queue frees them only with the free flag. Copies are the queue's own.
    char* keep = NewBuffer("keep");
    char* owned = NewBuffer("owned");
    std::string copied = "copied";
    Target target;
    {
        RecordingWorker w(10);
        ASSERT_TRUE(w.Message(keep, 4, false, false));
        ASSERT_TRUE(w.Message(owned, 5, &target, false, true));
        ASSERT_TRUE(w.Message(copied.data(), 6, true, true));
        ASSERT_TRUE(w.OnDuty());
        ASSERT_TRUE(w.WaitHandled(3));
        auto h = w.Snapshot();
        EXPECT_EQ(h[0].text, "keep");
        EXPECT_FALSE(h[0].copied);
        EXPECT_EQ(h[1].target, &target);
        EXPECT_TRUE(h[2].copied);
    }
    {
        // Items still queued when a worker dies are freed by it (the sanitizer build reports leaks).
        RecordingWorker idle(4);
        ASSERT_TRUE(idle.Message(NewBuffer("late"), 4, false, true));
        ASSERT_TRUE(QueueText(idle, "late copy"));
    }
    // The buffer without the free flag is untouched and still the caller's.
    EXPECT_STREQ(keep, "keep");
    delete[] keep;
}

TEST(CIMEffectiveManager, OffDutyIsCooperativeAndRepeatable)
{
    RecordingWorker never(4);
    EXPECT_TRUE(never.OffDuty(1000));  // never started
    EXPECT_TRUE(never.OffDuty(1000));

    RecordingWorker w(10);
    w.SetGate(false);
    ASSERT_TRUE(QueueText(w, "busy"));
    ASSERT_TRUE(QueueText(w, "same batch"));
    ASSERT_TRUE(w.OnDuty());
    EXPECT_TRUE(w.OnDuty()) << "a second start keeps the one thread";
    // The worker takes both into one batch; its handler is held at the gate.
    while (w.GetQueuedCount() != 0)
        std::this_thread::sleep_for(1ms);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(w.OffDuty(20));  // time-out passes while the handler blocks
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
    EXPECT_TRUE(w.Stopping());
    EXPECT_TRUE(w.OffDuty(20));  // already stopping: at once
    w.SetGate(true);
    // The batch taken before the stop is handled to its end; nothing is killed.
    ASSERT_TRUE(w.WaitHandled(2));
    EXPECT_EQ(w.Snapshot()[1].text, "same batch");
}

TEST(CIMEffectiveManager, StartsAgainAfterOffDuty)
{
    RecordingWorker w(10);
    ASSERT_TRUE(w.OnDuty());
    ASSERT_TRUE(QueueText(w, "1"));
    ASSERT_TRUE(w.WaitHandled(1));
    ASSERT_TRUE(w.OffDuty(5000));
    ASSERT_TRUE(QueueText(w, "2"));  // the queue stays open while stopped
    ASSERT_TRUE(w.OnDuty());
    ASSERT_TRUE(w.WaitHandled(2));
    EXPECT_EQ(w.Snapshot()[1].text, "2");
}
