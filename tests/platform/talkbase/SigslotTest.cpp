// Signals: connection order, disconnection when a receiver dies, and changes to the connections
// made by slots while the signal is being emitted; the locked signal across threads.
#include "platform/talkbase/Sigslot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Log
{
    std::vector<std::string> lines;
};

class Receiver : public sigslot::has_slots
{
public:
    Receiver(Log* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void OnValue(int v, const std::string& text)
    {
        m_log->lines.push_back(m_name + text + std::to_string(v));
    }
    void OnPlain() { m_log->lines.push_back(m_name); }

private:
    Log* m_log;
    std::string m_name;
};

}  // namespace

TEST(SigslotTest, EmitsInConnectionOrderAndForgetsDestroyedReceivers)
{
    Log log;
    sigslot::signal2<int, std::string> signal;
    Receiver a(&log, "a");
    auto* b = new Receiver(&log, "b");
    signal.connect(&a, &Receiver::OnValue);
    signal.connect(b, &Receiver::OnValue);
    signal(1, ":");
    delete b;
    signal(2, "=");
    signal.disconnect(&a);
    signal(3, "!");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a:1", "b:1", "a=2"}));
    EXPECT_TRUE(signal.is_empty());
}

TEST(SigslotTest, SlotsMayChangeConnectionsOrDestroyTheSignalWhileItEmits)
{
    Log log;
    struct Owner
    {
        sigslot::signal0<> signal;
    };
    auto* owner = new Owner;
    struct Mutator : sigslot::has_slots
    {
        void DropNext() { victim->disconnect_all(); }
        void KillOwner()
        {
            delete *owner;
            *owner = nullptr;
        }
        Receiver* victim = nullptr;
        Owner** owner = nullptr;
    } mutator;
    Receiver victim(&log, "victim");
    Receiver last(&log, "last");
    mutator.victim = &victim;
    mutator.owner = &owner;
    owner->signal.connect(&mutator, &Mutator::DropNext);
    owner->signal.connect(&victim, &Receiver::OnPlain);
    owner->signal.connect(&mutator, &Mutator::KillOwner);
    owner->signal.connect(&last, &Receiver::OnPlain);
    owner->signal();
    // The victim was dropped before its turn; the signal died before "last" was reached.
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(owner, nullptr);
}

// A receiver destroyed on one thread while another emits is never called afterwards, and a slot
// that is running when the receiver goes finishes first.
TEST(SigslotTest, LockedSignalLetsAnotherThreadDestroyItsReceivers)
{
    struct Counter : sigslot::has_slots
    {
        ~Counter() override { disconnect_all(); }
        void OnTick(int v) { sum += v; }
        std::atomic<long> sum{0};
    };
    sigslot::locked_signal1<int> signal;
    std::atomic<bool> stop{false};
    std::thread emitter([&] {
        while (!stop)
            signal(1);
    });
    for (int round = 0; round < 200; ++round) {
        auto* counter = new Counter;
        signal.connect(counter, &Counter::OnTick);
        while (counter->sum == 0)
            std::this_thread::yield();
        delete counter;  // waits for an emission in progress
    }
    // Emissions after the last receiver went reach nobody.
    stop = true;
    emitter.join();
    EXPECT_TRUE(signal.is_empty());
}

// A slot may destroy the locked signal that calls it; later slots are not called.
TEST(SigslotTest, LockedSignalSurvivesItsDestructionInASlot)
{
    struct Owner : sigslot::has_slots
    {
        void OnFire()
        {
            ++calls;
            delete *signal;
            *signal = nullptr;
        }
        sigslot::locked_signal0<>** signal = nullptr;
        int calls = 0;
    };
    auto* signal = new sigslot::locked_signal0<>;
    Owner first, second;
    first.signal = second.signal = &signal;
    signal->connect(&first, &Owner::OnFire);
    signal->connect(&second, &Owner::OnFire);
    (*signal)();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
    EXPECT_EQ(signal, nullptr);
}
