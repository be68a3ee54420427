// Life of the runtime: the process state, the core thread and its loop, initialisation (explicit
// or on first use), release, the per-thread error code, the clocks and kdExit.
//
// States: uninitialised (at load and after velkRuntimeRelease) -> velkRuntimeInitialize (or the
// first call that needs the state, EnsureInitialised) -> initialised, the core thread running its
// loop -> velkRuntimeQuit ends the loop, velkRuntimeWait joins it, velkRuntimeRelease frees every
// record -> uninitialised again.
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

#include "runtime/VelkRuntime/RuntimeInternal.h"
#include "runtime/VelkRuntime/RuntimeSeams.h"

namespace velk {
namespace {

// Type of the event that ends the core thread's loop; only that loop recognises it.
constexpr KDint32 kCoreQuitEvent = 0x3FFFFFFF;

thread_local KDint t_error = 0;

std::atomic<int64_t> g_monoOffset{0};
std::atomic<int64_t> g_wallOffset{0};

void* CoreLoop(void*)
{
    for (;;) {
        const KDEvent* event = kdWaitEvent(static_cast<KDust>(-1));
        if (!event)
            continue;
        if (event->type == kCoreQuitEvent) {
            kdFreeEvent(const_cast<KDEvent*>(event));
            break;
        }
        kdDefaultEvent(event);
    }
    return nullptr;
}

}  // namespace

Runtime& State()
{
    static Runtime* state = new Runtime;
    return *state;
}

// Thread ids are cached per thread; a fork gives the calling thread a new id in the child, so
// the cache is keyed by a generation that the child side of every fork moves on.
std::atomic<int> g_forkGeneration{0};
const int g_atforkRegistered = pthread_atfork(nullptr, nullptr, [] { ++g_forkGeneration; });

int32_t SelfTid()
{
    thread_local int32_t tid = 0;
    thread_local int generation = -1;
    const int current = g_forkGeneration.load(std::memory_order_relaxed);
    if (generation != current) {
        tid = static_cast<int32_t>(syscall(SYS_gettid));
        generation = current;
    }
    return tid;
}

int64_t MonoNow()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec + g_monoOffset.load();
}

bool EnsureInitialised()
{
    if (State().ready.load(std::memory_order_acquire))
        return true;
    return velkRuntimeInitialize() == 1;
}

RecordPtr FindRecord(int32_t tid)
{
    Runtime& rt = State();
    std::lock_guard<std::mutex> lock(rt.tableMutex);
    auto it = rt.table.find(tid);
    return it == rt.table.end() ? nullptr : it->second;
}

RecordPtr CoreRecord()
{
    Runtime& rt = State();
    std::lock_guard<std::mutex> lock(rt.tableMutex);
    return rt.core;
}

RecordPtr CurrentRecord()
{
    Runtime& rt = State();
    std::lock_guard<std::mutex> lock(rt.tableMutex);
    auto it = rt.table.find(SelfTid());
    return it == rt.table.end() ? rt.core : it->second;
}

ThreadRecord::~ThreadRecord()
{
    Clear();
    if (wakeFd >= 0)
        close(wakeFd);
}

void ThreadRecord::Clear()
{
    ForgetHandedOutTimerEvent(*this);
    std::vector<KDTimer*> oldTimers;
    {
        std::lock_guard<std::mutex> lock(timerMutex);
        oldTimers.swap(timers);
    }
    std::vector<KDSocket*> oldSockets;
    {
        std::lock_guard<std::mutex> lock(socketMutex);
        oldSockets.swap(sockets);
    }
    for (KDSocket* socket : oldSockets)
        DestroySocket(socket);
    std::deque<KDEvent*> oldQueue;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        oldQueue.swap(queue);
    }
    // Timer events belong to their timers (freed below); every other event to the queue.
    for (KDEvent* event : oldQueue) {
        bool timerEvent = false;
        for (KDTimer* timer : oldTimers)
            timerEvent = timerEvent || timer->event == event;
        if (timerEvent)
            continue;
        if (event->type == KD_EVENT_QUIT)
            kdFreeEvent(event);
        else
            kdDefaultEvent(event);
    }
    for (KDTimer* timer : oldTimers) {
        ReleaseTimerEvent(timer->event);
        delete timer;
    }
    std::lock_guard<std::mutex> lock(callbackMutex);
    callbacks.clear();
}

void PostToRecord(ThreadRecord& record, KDEvent* event)
{
    if (event->timestamp == 0)
        event->timestamp = kdGetTimeUST();
    int wake = -1;
    {
        std::lock_guard<std::mutex> lock(record.queueMutex);
        record.queue.push_back(event);
        if (record.pollers > 0)
            wake = record.wakeFd;
    }
    // Threads without a record of their own share the core thread's, so several may wait on it.
    record.cond.notify_all();
    if (wake >= 0) {
        const uint64_t one = 1;
        const ssize_t written = write(wake, &one, sizeof one);
        (void)written;  // a full counter already wakes the waiters
    }
}

#ifdef VELK_TEST_SEAMS
namespace seams {

void AdvanceMonotonicClock(int64_t nanoseconds)
{
    g_monoOffset.fetch_add(nanoseconds);
}

void SetWallClockOffset(int64_t nanoseconds)
{
    g_wallOffset.store(nanoseconds);
}

}  // namespace seams
#endif  // VELK_TEST_SEAMS

int64_t WallOffset()
{
    return g_wallOffset.load();
}

}  // namespace velk

using namespace velk;

extern "C" {

KDint kdGetError(void)
{
    return t_error;
}

void kdSetError(KDint error)
{
    t_error = error;
}

KDint velkRuntimeInitialize(void)
{
    Runtime& rt = State();
    std::lock_guard<std::mutex> life(rt.lifeMutex);
    if (rt.ready.load())
        return 1;
    rt.initThread = SelfTid();
    KDThread* core = CreateThread(nullptr, CoreLoop, nullptr);
    if (!core)
        return 0;
    {
        std::lock_guard<std::mutex> lock(rt.tableMutex);
        rt.coreTid = static_cast<int32_t>(reinterpret_cast<intptr_t>(core));
        auto it = rt.table.find(rt.coreTid);
        rt.core = it == rt.table.end() ? nullptr : it->second;
    }
    rt.ready.store(true, std::memory_order_release);
    return 1;
}

KDint velkRuntimeQuit(void)
{
    Runtime& rt = State();
    int32_t coreTid;
    {
        std::lock_guard<std::mutex> lock(rt.tableMutex);
        coreTid = rt.core ? rt.coreTid : 0;
    }
    if (!coreTid)
        return 0;
    KDEvent* event = kdCreateEvent();
    if (!event)
        return -1;
    event->type = kCoreQuitEvent;
    event->timestamp = kdGetTimeUST();
    return kdPostThreadEvent(event, reinterpret_cast<KDThread*>(static_cast<intptr_t>(coreTid)));
}

void velkRuntimeWait(void)
{
    Runtime& rt = State();
    int32_t coreTid;
    {
        std::lock_guard<std::mutex> lock(rt.tableMutex);
        coreTid = rt.core ? rt.coreTid : 0;
    }
    if (!coreTid || coreTid == SelfTid())
        return;
    if (kdThreadJoin(reinterpret_cast<KDThread*>(static_cast<intptr_t>(coreTid)), nullptr) == 0) {
        std::lock_guard<std::mutex> lock(rt.tableMutex);
        rt.core.reset();
        rt.coreTid = 0;
    }
}

KDint velkRuntimeRelease(void)
{
    Runtime& rt = State();
    std::lock_guard<std::mutex> life(rt.lifeMutex);
    if (!rt.ready.load())
        return 0;
    velkRuntimeQuit();
    velkRuntimeWait();
    WaitForLookups();
    std::unordered_map<int32_t, RecordPtr> records;
    {
        std::lock_guard<std::mutex> lock(rt.tableMutex);
        records.swap(rt.table);
        // Threads still running keep their handles; they are detached so that nothing leaks.
        for (auto& entry : records) {
            if (!entry.second->detached && !entry.second->joining && entry.first != SelfTid())
                pthread_detach(entry.second->handle);
            entry.second->detached = true;
        }
        rt.core.reset();
        rt.coreTid = 0;
    }
    for (auto& entry : records)
        entry.second->Clear();
    rt.initThread = 0;
    rt.ready.store(false, std::memory_order_release);
    return 0;
}

void kdExit(KDint status)
{
    velkRuntimeRelease();
    std::exit(status);
}

KDust kdGetTimeUST(void)
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    int64_t ns = static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec + WallOffset();
    return static_cast<KDust>(ns < 0 ? 0 : ns);
}

KDust kdUSTAtEpoch(void)
{
    return 0;
}

KDtime kdTime(KDtime* timep)
{
    KDtime now = static_cast<KDtime>(kdGetTimeUST() / 1000000000ULL);
    if (timep)
        *timep = now;
    return now;
}

}  // extern "C"
