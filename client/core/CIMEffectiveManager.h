// Worker-thread base of the HTTP service clients. A service API on any thread queues serialised
// requests with Message; one worker thread takes them out in batches of up to 500, strictly in queue
// order, and hands each to the subclass's OnMessage, which does the exchange and posts the result as
// an application event.
//
// Queue: a ring of `capacity` items allocated once. A full ring refuses new requests (nothing queued
// is dropped) and counts the refusal. Each item's bytes are freed exactly once, with delete[], when
// its free flag is set: after OnMessage, or, for items never handled, when the worker is destroyed.
//
// States: constructed (queue open, no thread) -> OnDuty (thread idle or handling a batch) -> OffDuty
// (stop flag set; the thread ends after its current batch) -> destroyed. A thread is never killed:
// OffDuty waits at most its time-out and the destructor joins whatever still runs. A subclass whose
// OnMessage touches its own members calls JoinThread() first in its destructor, so that no handler
// runs on a half-destroyed object.
#pragma once

#include <QtCore/QtGlobal>

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace eLum {
class ELumObject;
}

// One queued request, copied by value into and out of the ring.
struct MessageItem
{
    char* pData = nullptr;                // request bytes (MsgHeader, then the body)
    qint32 iLength = 0;                   // number of bytes
    bool bCopied = false;                 // the queue made its own copy of the bytes
    bool bFree = false;                   // the bytes are freed (delete[]) after handling
    eLum::ELumObject* pTarget = nullptr;  // object the answer is addressed to, or null
};

class CIMEffectiveManager
{
public:
    // Most requests taken out of the ring in one pass.
    static constexpr int kBatchSize = 500;
    // Longest idle wait of the worker thread, in milliseconds.
    static constexpr int kIdleWaitMs = 1000;

    // stackSize: bytes of the worker thread's stack, 0 for the system default.
    // capacity: most requests the ring holds.
    CIMEffectiveManager(qint32 stackSize, qint32 capacity);
    virtual ~CIMEffectiveManager();

    CIMEffectiveManager(const CIMEffectiveManager&) = delete;
    CIMEffectiveManager& operator=(const CIMEffectiveManager&) = delete;

    // Starts the worker thread; true when it runs (also when it ran already).
    virtual bool OnDuty();
    // Asks the thread to stop and waits for it at most timeoutMs; always true. A thread still busy
    // after the time-out finishes its batch on its own and is joined by the destructor.
    virtual bool OffDuty(qint32 timeoutMs);
    // The worker thread's loop.
    virtual void Run();
    // Handles one request on the worker thread; the result is ignored.
    virtual int OnMessage(MessageItem* item) = 0;

    // Queues one request; false when the ring is full (or the copy could not be made). With copy set
    // the queue copies `length` bytes and frees its copy after handling; without it the item points
    // at `data`, which the queue frees (delete[]) only when `free` is set. A refused request stays the
    // caller's (a copy made for it is freed at once). Callable from any thread.
    bool Message(const char* data, qint32 length, bool copy, bool free);
    bool Message(const char* data, qint32 length, eLum::ELumObject* target, bool copy, bool free);

    // Requests refused so far.
    qint32 GetDropCount() const { return m_dropCount.load(); }
    // Requests queued and not yet taken by the worker thread.
    qint32 GetQueuedCount() const;
    qint32 GetCapacity() const { return m_iCapacity; }

protected:
    // True once a stop was asked for; long handlers may look at it to give up early.
    bool IsStopping() const { return m_stop.load(); }
    // Stops the thread (if any) and waits for it without a time-out.
    void JoinThread();

private:
    static void* ThreadEntry(void* self);
    void ReleaseItem(MessageItem& item);

    const qint32 m_iStackSize;
    const qint32 m_iCapacity;

    mutable std::mutex m_queueLock;
    std::condition_variable m_wake;  // signalled under m_queueLock when an item arrives or on stop
    std::vector<MessageItem> m_ring;
    qint32 m_iRead = 0;
    qint32 m_iWrite = 0;
    qint32 m_iCount = 0;
    std::atomic<qint32> m_dropCount{0};
    std::atomic<bool> m_stop{false};

    // Thread state, guarded by m_threadLock.
    std::mutex m_threadLock;
    std::condition_variable m_threadEnded;
    pthread_t m_thread{};
    bool m_bHasThread = false;  // a thread was started and not yet joined
    bool m_bThreadDone = false;
};
