// Internal state of VelkRuntime shared by its source files: the process state, thread records
// with their queues, callback tables, timers and socket sets, and the clocks.
//
// Ownership: records are shared pointers. The thread table holds one reference; a running thread
// and any call working on a record hold others, so "freeing" a record (join, end of a detached
// thread, release) means taking it out of the table and clearing it, never deleting memory that
// another thread still uses.
//
// Lock order: a record's timer list, then its socket set, then its queue, then its callback table.
// The thread table's mutex is never held while one of a record's mutexes is taken.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/VelkRuntime/KD/kd.h"

namespace velk {

struct ThreadRecord;
using RecordPtr = std::shared_ptr<ThreadRecord>;

struct CallbackEntry
{
    KDCallbackFunc* func;
    KDint type;
    void* userptr;
};

}  // namespace velk

struct KDTimer
{
    KDEvent* event = nullptr;
    int64_t interval = 0;
    int64_t period = 0;
    KDint kind = 0;
    int64_t start = 0;  // monotonic
    bool fired = false;
    std::weak_ptr<velk::ThreadRecord> owner;
};

// fd, type, userptr and owner are set before the socket joins its owner's set and never change.
// state and connectStart are atomic: bind, listen, connect, send and receive may run on any
// thread (threads without a record of their own drive sockets owned by the core thread) while
// the owner polls the socket and moves it from connecting to connected or failed.
struct KDSocket
{
    int fd = -1;
    void* ssl = nullptr;  // TLS channel (an OpenSSL connection object) or null
    KDint type = 0;
    std::atomic<KDint> state{0};
    std::atomic<int64_t> connectStart{0};  // monotonic; stored before state becomes connecting
    void* userptr = nullptr;
    std::weak_ptr<velk::ThreadRecord> owner;
    // Receives and accepts so far (any thread), and, under the owner's socket mutex, whether the
    // last poll reported the socket readable and the count then: a socket reported readable again
    // with nothing taken from it since is not work for its owner (see PollSockets).
    std::atomic<uint32_t> receives{0};
    bool readableReported = false;
    uint32_t receivesAtReport = 0;
};

namespace velk {

enum SocketState {
    kCreated = 0,
    kBound = 1,
    kBindFailed = 2,
    kListening = 3,
    kListenFailed = 4,
    kAccepted = 5,
    kAcceptedBroken = 6,
    kConnecting = 7,
    kConnected = 8,
    kFailed = 9,
};

struct ThreadRecord
{
    int32_t tid = 0;
    pthread_t handle{};
    bool detached = false;  // guarded by the thread table's mutex
    bool ended = false;     // guarded by the thread table's mutex
    bool joining = false;   // guarded by the thread table's mutex

    std::mutex queueMutex;
    std::condition_variable cond;
    std::deque<KDEvent*> queue;
    // A waiter that also watches sockets sleeps in poll() instead of on `cond`: posting an event
    // writes this eventfd while one is (guarded by queueMutex; the fd is made at the first wait).
    int wakeFd = -1;
    int pollers = 0;

    std::mutex callbackMutex;
    std::vector<CallbackEntry> callbacks;

    std::mutex timerMutex;
    std::vector<KDTimer*> timers;

    std::mutex socketMutex;
    std::vector<KDSocket*> sockets;
    int bursts = 0;
    int64_t lastReady = 0;

    // The timer event kdWaitEvent last handed to a caller (guarded by the timer-event registry).
    const KDEvent* handedOutTimerEvent = nullptr;

    ~ThreadRecord();

    // Closes the sockets, frees the timers, queued events and callbacks.
    void Clear();
};

struct NameLookup
{
    std::string host;
    void* userptr = nullptr;
    RecordPtr requester;
    bool cancelled = false;  // guarded by the lookup list's mutex
};

struct Runtime
{
    std::mutex lifeMutex;  // serialises initialise and release
    std::atomic<bool> ready{false};
    int32_t initThread = 0;

    std::mutex tableMutex;
    std::unordered_map<int32_t, RecordPtr> table;
    RecordPtr core;  // guarded by tableMutex
    int32_t coreTid = 0;

    std::mutex lookupMutex;
    std::condition_variable lookupCond;
    std::list<NameLookup*> lookups;
};

// The process state (never destroyed, so threads still running at exit never see it go).
Runtime& State();

// Initialises the runtime when nothing has; false when that failed.
bool EnsureInitialised();

// The record of thread `tid`, or null.
RecordPtr FindRecord(int32_t tid);
// The calling thread's record, or the core thread's for threads without one (null without core).
RecordPtr CurrentRecord();
// The core thread's record or null.
RecordPtr CoreRecord();

int32_t SelfTid();

// Monotonic nanoseconds for elapsed-time measurement (moved by the test seam).
int64_t MonoNow();

// Appends `event` to the record's queue and wakes its waiters (timestamp 0 becomes now).
void PostToRecord(ThreadRecord& record, KDEvent* event);

// Creates a thread with a record of its own (used by kdThreadCreate and for the core thread).
KDThread* CreateThread(const KDThreadAttr* attr, void* (*start)(void*), void* arg);

// Services the record's timers; returns the nanoseconds until the next one is due (or a large
// value).
int64_t CheckTimers(ThreadRecord& record);
// Polls the record's sockets and reports their readiness as events.
void PollSockets(ThreadRecord& record);
// Waits up to `timeoutNs` for any of the record's sockets to become ready, or for an event to be
// posted to the record; returns at once when its queue is not empty. False when it cannot wait
// that way (the caller waits on the record's condition instead).
bool WaitForSockets(ThreadRecord& record, int64_t timeoutNs);
// Closes a socket record without the owner check (record clearing).
void DestroySocket(KDSocket* socket);
// Frees a TLS channel (set by the TLS part when it is loaded).
extern void (*g_freeSslChannel)(void* ssl);

// Removes every queued event of `record` matching `match` and frees it with kdFreeEvent unless
// `keep` is set. Returns the number removed.
template <typename Match>
int RemoveQueued(ThreadRecord& record, Match match, bool freeThem);

// Timer events: a timer's event handed to the caller of kdWaitEvent stays valid until that caller
// gives it to kdDefaultEvent or waits again. When the timer is cancelled (or its record cleared)
// meanwhile, the event is retired instead of freed and freed at that later point, so the usual
// "cancel, then kdDefaultEvent" order of an event loop never touches freed memory.
void RegisterTimerEvent(KDEvent* event);
void NoteTimerEventHandedOut(ThreadRecord& record, const KDEvent* event);
// Start of a wait: the event handed out before is no longer held by the caller.
void ForgetHandedOutTimerEvent(ThreadRecord& record);
void ReleaseTimerEvent(KDEvent* event);
// From kdDefaultEvent: frees a retired timer event; an active one is marked returned.
void ReturnTimerEvent(const KDEvent* event);

// Shared by the lookup part and release.
void WaitForLookups();

}  // namespace velk

template <typename Match>
int velk::RemoveQueued(ThreadRecord& record, Match match, bool freeThem)
{
    int removed = 0;
    std::lock_guard<std::mutex> lock(record.queueMutex);
    for (auto it = record.queue.begin(); it != record.queue.end();) {
        if (match(*it)) {
            if (freeThem)
                kdFreeEvent(*it);
            it = record.queue.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}
