/*
 * Joins a request's header and body into one buffer and queues it on the single address-book
 * worker, whose life it controls through two static pointers. Init or Instance must have started
 * the worker before Message is called, because Message starts nothing itself and returns -1
 * without one. Uninit clears both pointers, so a later Init builds a new owner and worker.
 */
#include "client/services/CAB/CABWorkerInterface.h"

#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/CAB/CABWorker.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>

CABWorkerInterface* CABWorkerInterface::s_instance = nullptr;
CABWorker* CABWorkerInterface::s_worker = nullptr;

qint32 CABWorkerInterface::Init()
{
    RCS_FUNC_TRACE("CABWorkerInterface::Init");
    if (s_instance && s_worker)
        return 0;
    // The smart pointer keeps the worker until its thread has started, so the return after a
    // failed OnDuty deletes it and s_worker stays null.
    std::unique_ptr<CABWorker> worker(new (std::nothrow) CABWorker());
    if (!worker) {
        RCS_LOG(0, "CABWorkerInterface::Init", "%s", "NULL == g_pstCABWorker");
        return -1;
    }
    if (!worker->OnDuty()) {
        RCS_LOG(0, "CABWorkerInterface::Init", "%s", "g_pstCABWorker->OnDuty() failed!");
        return -1;
    }
    if (!s_instance)
        s_instance = new CABWorkerInterface();
    s_worker = worker.release();
    return 0;
}

CABWorkerInterface* CABWorkerInterface::Instance()
{
    if (!s_instance && Init() == -1)
        RCS_LOG(0, "CABWorkerInterface::Instance", "%s", "Init CABWorker failed!");
    return s_instance;
}

qint32 CABWorkerInterface::Uninit()
{
    RCS_FUNC_TRACE("CABWorkerInterface::Uninit");
    delete s_instance;
    s_instance = nullptr;
    if (!s_worker) {
        RCS_LOG(0, "CABWorkerInterface::Uninit", "%s", "NULL == g_pstCABWorker");
        return -1;
    }
    // Stopping comes before the delete because the worker's thread uses the object's members while
    // it runs.
    s_worker->OffDuty(kStopTimeoutMs);
    delete s_worker;
    s_worker = nullptr;
    return 0;
}

CABWorker* CABWorkerInterface::GetWorker()
{
    return s_worker;
}

qint32 CABWorkerInterface::Message(const char* header, qint32 headerLength, const char* body,
                                   qint32 bodyLength)
{
    return Message(header, headerLength, nullptr, body, bodyLength);
}

qint32 CABWorkerInterface::Message(const char* header, qint32 headerLength, eLum::ELumObject* receiver,
                                   const char* body, qint32 bodyLength)
{
    static const char kFn[] = "CABWorkerInterface::Message";
    if (!header || !body || headerLength <= 0 || bodyLength <= 0) {
        RCS_LOG(0, kFn, "%s", "参数不合法!");
        return -1;
    }
    // The sum is taken in size_t because two lengths that each fit qint32, such as 2147483647 and
    // 1, can overflow it when added.
    const size_t total = static_cast<size_t>(headerLength) + static_cast<size_t>(bodyLength);
    if (total + 1 > static_cast<size_t>(std::numeric_limits<qint32>::max())) {
        RCS_LOG(0, kFn, "%s", "参数不合法!");
        return -1;
    }
    // The parentheses zero the array, which leaves a terminator after the body. It is not counted
    // in the queued length: a header of 12 bytes and a body of 30 allocate 43 and queue 42.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[total + 1]());
    if (!buffer) {
        RCS_LOG(0, kFn, "%s", "NULL == pBuffer!");
        return -1;
    }
    std::memcpy(buffer.get(), header, static_cast<size_t>(headerLength));
    std::memcpy(buffer.get() + headerLength, body, static_cast<size_t>(bodyLength));
    CABWorker* worker = s_worker;
    if (!worker) {
        RCS_LOG(0, kFn, "%s", "NULL == g_pstCABWorker");
        return -1;
    }
    // The queue keeps a copy of its own; the joined buffer goes at once.
    if (!worker->Message(buffer.get(), static_cast<qint32>(total), receiver, true, true)) {
        RCS_LOG(0, kFn, "%s", "g_pstCABWorker->Message failed!");
        return -1;
    }
    return 0;
}
