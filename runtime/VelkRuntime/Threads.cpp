// Threads with records of their own, join and detach, recursive mutexes, condition variables,
// semaphores and sleeping.
//
// A thread record lives in the thread table from kdThreadCreate until: the thread ends (detached
// threads), kdThreadJoin or a kdThreadDetach after the end (joinable threads), or
// velkRuntimeRelease. The detached and ended flags are read and changed only under the table's
// mutex, so a detach racing with the end of the same thread frees the record exactly once: who
// comes second sees the other's flag and frees it.
//
// Start handshake: the new thread reports its id, then waits until the creator has put its record
// into the table, so everything it does finds its own record.
#include <errno.h>
#include <semaphore.h>
#include <time.h>

#include <cstring>

#include "runtime/VelkRuntime/RuntimeInternal.h"

struct KDThreadAttr
{
    KDint detachState = KD_THREAD_CREATE_JOINABLE;
};

struct KDThreadMutex
{
    pthread_mutex_t mutex;
};

struct KDThreadCond
{
    pthread_cond_t cond;
};

struct KDThreadSem
{
    sem_t sem;
};

namespace velk {
namespace {

struct StartRecord
{
    void* (*start)(void*) = nullptr;
    void* arg = nullptr;
    RecordPtr record;
    std::mutex mutex;
    std::condition_variable cond;
    bool idKnown = false;
    bool go = false;
};

KDThread* AsThread(int32_t tid)
{
    return reinterpret_cast<KDThread*>(static_cast<intptr_t>(tid));
}

int32_t AsTid(const KDThread* thread)
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(thread));
}

// End of a thread made here: a detached thread's record leaves the table and is freed.
void EndOfThread(const RecordPtr& record)
{
    Runtime& rt = State();
    bool freeIt = false;
    {
        std::lock_guard<std::mutex> lock(rt.tableMutex);
        record->ended = true;
        if (record->detached) {
            auto it = rt.table.find(record->tid);
            if (it != rt.table.end() && it->second == record)
                rt.table.erase(it);
            freeIt = true;
        }
    }
    if (freeIt)
        record->Clear();
}

void* ThreadEntry(void* param)
{
    auto* holder = static_cast<std::shared_ptr<StartRecord>*>(param);
    std::shared_ptr<StartRecord> keep = std::move(*holder);
    delete holder;
    {
        std::unique_lock<std::mutex> lock(keep->mutex);
        keep->record->tid = SelfTid();
        keep->idKnown = true;
        keep->cond.notify_all();
        keep->cond.wait(lock, [&] { return keep->go; });
    }
    void* (*routine)(void*) = keep->start;
    void* arg = keep->arg;
    RecordPtr record = keep->record;
    keep.reset();
    void* result = routine(arg);
    EndOfThread(record);
    return result;
}

timespec MonotonicDeadline(KDuint32 milliseconds)
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    ts.tv_sec += milliseconds / 1000;
    ts.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (ts.tv_nsec >= 1000000000L) {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000L;
    }
    return ts;
}

}  // namespace

KDThread* CreateThread(const KDThreadAttr* attr, void* (*start)(void*), void* arg)
{
    auto startRecord = std::make_shared<StartRecord>();
    startRecord->start = start;
    startRecord->arg = arg;
    startRecord->record = std::make_shared<ThreadRecord>();
    RecordPtr record = startRecord->record;
    record->detached = attr && attr->detachState == KD_THREAD_CREATE_DETACHED;

    auto* param = new std::shared_ptr<StartRecord>(startRecord);
    if (pthread_create(&record->handle, nullptr, ThreadEntry, param) != 0) {
        delete param;
        kdSetError(KD_EAGAIN);
        return nullptr;
    }
    if (record->detached)
        pthread_detach(record->handle);
    std::unique_lock<std::mutex> lock(startRecord->mutex);
    startRecord->cond.wait(lock, [&] { return startRecord->idKnown; });
    const int32_t tid = record->tid;
    {
        Runtime& rt = State();
        std::lock_guard<std::mutex> tableLock(rt.tableMutex);
        rt.table[tid] = record;
    }
    startRecord->go = true;
    startRecord->cond.notify_all();
    return AsThread(tid);
}

}  // namespace velk

using namespace velk;

extern "C" {

KDThreadAttr* kdThreadAttrCreate(void)
{
    auto* attr = new (std::nothrow) KDThreadAttr;
    if (!attr)
        kdSetError(KD_ENOMEM);
    return attr;
}

KDint kdThreadAttrFree(KDThreadAttr* attr)
{
    delete attr;
    return 0;
}

KDint kdThreadAttrSetDetachState(KDThreadAttr* attr, KDint detachstate)
{
    if (!attr || (detachstate != KD_THREAD_CREATE_JOINABLE && detachstate != KD_THREAD_CREATE_DETACHED)) {
        kdSetError(KD_EINVAL);
        return -1;
    }
    attr->detachState = detachstate;
    return 0;
}

KDint kdThreadAttrSetStackSize(KDThreadAttr*, KDsize)
{
    kdSetError(KD_ENOSYS);
    return -1;
}

KDThread* kdThreadCreate(const KDThreadAttr* attr, void* (*start_routine)(void*), void* arg)
{
    if (!start_routine) {
        kdSetError(KD_EINVAL);
        return nullptr;
    }
    if (!EnsureInitialised()) {
        kdSetError(KD_EAGAIN);
        return nullptr;
    }
    return CreateThread(attr, start_routine, arg);
}

void kdThreadExit(void* retval)
{
    RecordPtr record = FindRecord(SelfTid());
    if (!record)
        kdExit(static_cast<KDint>(reinterpret_cast<intptr_t>(retval)));
    EndOfThread(record);
    record.reset();
    pthread_exit(retval);
}

KDint kdThreadJoin(KDThread* thread, void** retval)
{
    const int32_t tid = AsTid(thread);
    if (tid == SelfTid()) {
        kdSetError(KD_EDEADLK);
        return -1;
    }
    Runtime& rt = State();
    RecordPtr record;
    {
        std::lock_guard<std::mutex> lock(rt.tableMutex);
        auto it = rt.table.find(tid);
        if (it == rt.table.end() || it->second->joining) {
            kdSetError(KD_EINVAL);
            return -1;
        }
        if (it->second->detached)
            return -1;
        record = it->second;
        record->joining = true;
    }
    void* result = nullptr;
    pthread_join(record->handle, &result);
    {
        std::lock_guard<std::mutex> lock(rt.tableMutex);
        auto it = rt.table.find(tid);
        if (it != rt.table.end() && it->second == record)
            rt.table.erase(it);
    }
    record->Clear();
    if (retval)
        *retval = result;
    return 0;
}

KDint kdThreadDetach(KDThread* thread)
{
    const int32_t tid = AsTid(thread);
    if (tid == SelfTid()) {
        kdSetError(KD_EDEADLK);
        return -1;
    }
    Runtime& rt = State();
    RecordPtr toFree;
    {
        std::lock_guard<std::mutex> lock(rt.tableMutex);
        auto it = rt.table.find(tid);
        if (it == rt.table.end() || it->second->joining) {
            kdSetError(KD_EINVAL);
            return -1;
        }
        if (it->second->detached)
            return -1;
        if (pthread_detach(it->second->handle) != 0) {
            kdSetError(KD_EINVAL);
            return -1;
        }
        it->second->detached = true;
        if (it->second->ended) {
            toFree = it->second;
            rt.table.erase(it);
        }
    }
    if (toFree)
        toFree->Clear();
    return 0;
}

KDThread* kdThreadSelf(void)
{
    return AsThread(SelfTid());
}

KDint32 kdThreadSelfID(void)
{
    return SelfTid();
}

KDint kdThreadSetName(const KDchar* name)
{
    if (name) {
        char shortName[16];
        std::strncpy(shortName, name, sizeof shortName - 1);
        shortName[sizeof shortName - 1] = '\0';
        pthread_setname_np(pthread_self(), shortName);
    }
    return 0;
}

KDThreadMutex* kdThreadMutexCreate(const void*)
{
    auto* mutex = new (std::nothrow) KDThreadMutex;
    if (!mutex) {
        kdSetError(KD_EAGAIN);
        return nullptr;
    }
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    // A thread that ends holding the mutex does not block the others for ever.
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    const int rc = pthread_mutex_init(&mutex->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    if (rc != 0) {
        delete mutex;
        kdSetError(KD_EAGAIN);
        return nullptr;
    }
    return mutex;
}

KDint kdThreadMutexFree(KDThreadMutex* mutex)
{
    if (!mutex)
        return -1;
    const int rc = pthread_mutex_destroy(&mutex->mutex);
    delete mutex;
    return rc == 0 ? 0 : -1;
}

KDint kdThreadMutexLock(KDThreadMutex* mutex)
{
    if (!mutex)
        return -1;
    const int rc = pthread_mutex_lock(&mutex->mutex);
    if (rc == EOWNERDEAD) {
        // Abandoned by a thread that ended holding it: report the failure, leave it usable.
        pthread_mutex_consistent(&mutex->mutex);
        pthread_mutex_unlock(&mutex->mutex);
        return -1;
    }
    return rc == 0 ? 0 : -1;
}

KDint kdThreadMutexUnlock(KDThreadMutex* mutex)
{
    if (!mutex)
        return -1;
    return pthread_mutex_unlock(&mutex->mutex) == 0 ? 0 : -1;
}

KDThreadCond* kdThreadCondCreate(const void*)
{
    auto* cond = new (std::nothrow) KDThreadCond;
    if (!cond) {
        kdSetError(KD_EAGAIN);
        return nullptr;
    }
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    const int rc = pthread_cond_init(&cond->cond, &attr);
    pthread_condattr_destroy(&attr);
    if (rc != 0) {
        delete cond;
        kdSetError(KD_EAGAIN);
        return nullptr;
    }
    return cond;
}

KDint kdThreadCondFree(KDThreadCond* cond)
{
    if (!cond)
        return -1;
    const int rc = pthread_cond_destroy(&cond->cond);
    delete cond;
    return rc == 0 ? 0 : -1;
}

KDint kdThreadCondSignal(KDThreadCond* cond)
{
    return cond && pthread_cond_signal(&cond->cond) == 0 ? 0 : -1;
}

KDint kdThreadCondBroadcast(KDThreadCond* cond)
{
    return cond && pthread_cond_broadcast(&cond->cond) == 0 ? 0 : -1;
}

KDint kdThreadCondWait(KDThreadCond* cond, KDThreadMutex* mutex)
{
    if (!cond || !mutex)
        return -1;
    const int rc = pthread_cond_wait(&cond->cond, &mutex->mutex);
    if (rc == EOWNERDEAD)
        pthread_mutex_consistent(&mutex->mutex);
    return rc == 0 ? 0 : -1;
}

KDint kdThreadCondTimedWait(KDThreadCond* cond, KDThreadMutex* mutex, KDuint32 milliseconds)
{
    if (!cond || !mutex)
        return -1;
    const timespec deadline = MonotonicDeadline(milliseconds);
    const int rc = pthread_cond_timedwait(&cond->cond, &mutex->mutex, &deadline);
    if (rc == 0)
        return 0;
    if (rc == ETIMEDOUT)
        return KD_ETIMEDOUT;
    if (rc == EOWNERDEAD)
        pthread_mutex_consistent(&mutex->mutex);
    return -1;
}

KDThreadSem* kdThreadSemCreate(KDuint value)
{
    if (value > 0x7FFFFFFFu) {
        kdSetError(KD_EINVAL);
        return nullptr;
    }
    auto* sem = new (std::nothrow) KDThreadSem;
    if (!sem || sem_init(&sem->sem, 0, value) != 0) {
        delete sem;
        kdSetError(KD_ENOSPC);
        return nullptr;
    }
    return sem;
}

KDint kdThreadSemFree(KDThreadSem* sem)
{
    if (!sem)
        return -1;
    const int rc = sem_destroy(&sem->sem);
    delete sem;
    return rc == 0 ? 0 : -1;
}

KDint kdThreadSemWait(KDThreadSem* sem)
{
    if (!sem)
        return -1;
    int rc;
    do {
        rc = sem_wait(&sem->sem);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : -1;
}

KDint kdThreadSemTimedWait(KDThreadSem* sem, KDuint32 milliseconds)
{
    if (!sem)
        return -1;
    const timespec deadline = MonotonicDeadline(milliseconds);
    int rc;
    do {
        rc = sem_clockwait(&sem->sem, CLOCK_MONOTONIC, &deadline);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return 0;
    return errno == ETIMEDOUT ? KD_ETIMEDOUT : -1;
}

KDint kdThreadSemPost(KDThreadSem* sem)
{
    return sem && sem_post(&sem->sem) == 0 ? 0 : -1;
}

KDint kdUSleep(KDuint32 microseconds)
{
    timespec request{static_cast<time_t>(microseconds / 1000000u),
                     static_cast<long>(microseconds % 1000000u) * 1000L};
    timespec remaining{};
    for (;;) {
        const int rc = clock_nanosleep(CLOCK_MONOTONIC, 0, &request, &remaining);
        if (rc == 0)
            return 0;
        if (rc != EINTR)
            return -1;
        request = remaining;
    }
}

}  // extern "C"
