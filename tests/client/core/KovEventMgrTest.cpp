// Event bus: one clone per receiver, delivered in post order on the GUI thread, from any poster.
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <functional>
#include <thread>
#include <vector>

namespace {

// Drives the event bus from post to delivery: a post queues one event for the bus, and handling it
// posts a separate clone to each attached receiver. Receiver attaches in its constructor, detaches
// in its destructor and keeps a Seen record per application event. Nothing arrives until the GUI
// thread runs its posted events, so tests post, then drain or wait, then check. The bus is one
// shared instance, so a receiver that outlived its test would also get the events of later ones.
struct Seen
{
    // Kept for comparing addresses only. Qt deletes a posted event once it is delivered, so this
    // pointer must not be followed afterwards.
    const QEvent* event;
    qint32 msgId;
    qint32 seqId;
    QByteArray body;
    bool result;
    QThread* thread;
};

class Receiver : public QObject
{
public:
    Receiver() { KovEventMgr::GetInstance()->Attach(this); }
    ~Receiver() override { KovEventMgr::GetInstance()->Detach(this); }

    std::vector<Seen> seen;
    std::vector<int> otherTypes;
    // Called after the record is stored, so a callback already finds the current event in seen.
    std::function<void()> onEvent;

protected:
    // Qt calls this for event types from QEvent::User (1000) upwards.
    void customEvent(QEvent* e) override
    {
        auto* ev = dynamic_cast<KovBaseEvent*>(e);
        // Checks the class and not the type number, since a plain QEvent can carry the same
        // number.
        if (!ev) {
            otherTypes.push_back(e->type());
            return;
        }
        seen.push_back(
            {e, ev->GetMsgId(), ev->GetSeqId(), ev->GetBody(), ev->GetResult(), QThread::currentThread()});
        if (onEvent)
            onEvent();
    }
};

// Must run on the GUI thread, because sendPostedEvents delivers only events queued for objects of
// the calling thread.
void Drain()
{
    // Two passes: the bus's own event, then the clones it re-posted.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
}

}  // namespace

TEST(KovEventMgr, EveryReceiverGetsItsOwnCopy)
{
    Receiver a, b, c;
    PostEventToAPP(0x4014, 7, "abc", 3);
    Drain();
    std::vector<const QEvent*> objects;
    for (Receiver* r : {&a, &b, &c}) {
        ASSERT_EQ(r->seen.size(), 1u);
        EXPECT_EQ(r->seen[0].msgId, 0x4014);
        EXPECT_EQ(r->seen[0].seqId, 7);
        EXPECT_EQ(r->seen[0].body, QByteArray("abc"));
        EXPECT_TRUE(r->seen[0].result);
        EXPECT_EQ(r->seen[0].thread, QCoreApplication::instance()->thread());
        objects.push_back(r->seen[0].event);
    }
    // Distinct addresses prove distinct clones because all three are queued before the first is
    // delivered; a freed clone's address could otherwise be reused. Inequality does not carry over
    // from pair to pair, so all three pairs are compared.
    EXPECT_NE(objects[0], objects[1]);
    EXPECT_NE(objects[1], objects[2]);
    EXPECT_NE(objects[0], objects[2]);
}

TEST(KovEventMgr, NoReceiversAndForeignEventsAreIgnored)
{
    // No receiver: the event is consumed without effect.
    PostEventToAPP(1, 1, nullptr, 0);
    Drain();
    Receiver r;
    // A plain event of the application's type that is not an application event.
    QCoreApplication::postEvent(KovEventMgr::GetInstance(), new QEvent(static_cast<QEvent::Type>(1000)));
    Drain();
    EXPECT_TRUE(r.seen.empty());
    EXPECT_TRUE(r.otherTypes.empty());
}

TEST(KovEventMgr, PostOrderIsKeptAcrossThreads)
{
    Receiver r;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([t] {
            // The message id names the poster and the sequence id its position, so 0x1002 with 5
            // is the sixth event of thread 2.
            for (int i = 0; i < kPerThread; ++i)
                KovEventMgr::Post(new KovBaseEvent(0x1000 + t, i, QByteArray::number(i), i % 2 == 0));
        });
    for (auto& p : posters)
        p.join();
    ASSERT_TRUE(mireltest::WaitFor([&] { return r.seen.size() == size_t(kThreads * kPerThread); }));
    // Holds the next sequence id expected from each poster. Order is checked within one poster
    // only, as the threads may interleave freely.
    std::vector<int> next(kThreads, 0);
    for (const Seen& s : r.seen) {
        const int t = s.msgId - 0x1000;
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(s.seqId, next[t]) << "events of one poster arrive in post order";
        EXPECT_EQ(s.body, QByteArray::number(s.seqId));
        EXPECT_EQ(s.result, s.seqId % 2 == 0);
        EXPECT_EQ(s.thread, QCoreApplication::instance()->thread());
        ++next[t];
    }
}

TEST(KovEventMgr, ReceiverAttachedDuringDeliveryOnlySeesLaterEvents)
{
    Receiver first;
    std::unique_ptr<Receiver> late;
    // Attaches a second receiver while the first is handling its clone, when the bus has already
    // dealt with that event. The guard keeps event 11 from replacing the late receiver and losing
    // its record.
    first.onEvent = [&] {
        if (!late)
            late = std::make_unique<Receiver>();
    };
    PostEventToAPP(10, 1, nullptr, 0);
    Drain();
    ASSERT_TRUE(late);
    EXPECT_TRUE(late->seen.empty());
    PostEventToAPP(11, 2, nullptr, 0);
    Drain();
    ASSERT_EQ(late->seen.size(), 1u);
    EXPECT_EQ(late->seen[0].msgId, 11);
    EXPECT_EQ(first.seen.size(), 2u);
}

TEST(KovEventMgr, DetachedOrDestroyedReceiverGetsNothingMore)
{
    Receiver kept;
    auto gone = std::make_unique<Receiver>();
    PostEventToAPP(20, 1, nullptr, 0);
    // The bus has re-posted to both; the receiver dies with its copy still queued.
    QCoreApplication::sendPostedEvents(KovEventMgr::GetInstance());
    // The destructor detaches it, and QObject drops events still queued for a destroyed object, so
    // the pending clone is never delivered.
    gone.reset();
    Drain();
    PostEventToAPP(21, 2, nullptr, 0);
    Drain();
    EXPECT_EQ(kept.seen.size(), 2u);
}

TEST(KovEventMgr, ReceiverDestroyedWithoutDetachIsForgotten)
{
    Receiver kept;
    auto* careless = new QObject;
    // Attached twice on purpose: destroying the object must leave no entry behind, or the next
    // post would go to freed memory.
    KovEventMgr::GetInstance()->Attach(careless);
    KovEventMgr::GetInstance()->Attach(careless);
    delete careless;  // never detached
    PostEventToAPP(30, 1, nullptr, 0);
    Drain();
    EXPECT_EQ(kept.seen.size(), 1u);
}

TEST(KovEventMgr, CloneCopiesFieldsButNotTarget)
{
    // The body holds a zero byte and an explicit length of 3, so a clone that treated it as a C
    // string would lose the last two bytes.
    KovBaseEvent original(5, 6, QByteArray("x\0y", 3), false);
    // Not a real object, just a non-null value to tell a copied target from a cleared one. Nothing
    // may follow it.
    original.SetTarget(reinterpret_cast<eLum::ELumObject*>(0x10));
    // Clone returns a heap object that the caller owns.
    std::unique_ptr<eLum::KovEvent> copy(original.Clone());
    auto* c = dynamic_cast<KovBaseEvent*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type(), 1000);
    EXPECT_EQ(c->GetMsgId(), 5);
    EXPECT_EQ(c->GetSeqId(), 6);
    EXPECT_EQ(c->GetBody(), QByteArray("x\0y", 3));
    EXPECT_FALSE(c->GetResult());
    EXPECT_EQ(c->GetTarget(), nullptr);
}

TEST(SequenceId, CountsFromOneAndWrapsBeforeTheReservedValue)
{
    // The counter holds the last id given out, so setting 0 makes 1 the next.
    SetSequenceCounter(0);
    EXPECT_EQ(GetNextSequenceId(), 1u);
    EXPECT_EQ(GetNextSequenceId(), 2u);
    SetSequenceCounter(0xFFFEFFFEu);
    EXPECT_EQ(GetNextSequenceId(), 0xFFFEFFFFu);
    // 0xFFFEFFFF is the highest id. The next is 1, so neither 0xFFFF0000 nor 0 is handed out.
    EXPECT_EQ(GetNextSequenceId(), 1u);
    EXPECT_EQ(GetNextSequenceId(), 2u);
}
