/*
 * Creates, feeds and tears down one portal worker through two static pointers. Instance leads to
 * Init, which builds both objects and starts the thread; Message hands a request to ServiceQueue,
 * which joins its parts for the worker's queue. Uninit undoes Init, so a later Instance builds a
 * new pair.
 */
#include "client/services/Portal/PortalWorkerInterface.h"

#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/Portal/PortalWorker.h"
#include "client/services/common/ServiceQueue.h"

PortalWorkerInterface* PortalWorkerInterface::s_instance = nullptr;
PortalWorker* PortalWorkerInterface::s_worker = nullptr;

PortalWorkerInterface* PortalWorkerInterface::Instance(const QString& baseUrl)
{
    if (!s_instance)
        Init(baseUrl);
    return s_instance;
}

qint32 PortalWorkerInterface::Init(const QString& baseUrl)
{
    RCS_FUNC_TRACE("PortalWorkerInterface::Init");
    if (s_instance)
        return 0;
    s_instance = new PortalWorkerInterface();
    s_worker = new PortalWorker(baseUrl);
    // A failed start is logged only: both objects stay, so the next Init returns early and does
    // not try again.
    if (!s_worker->OnDuty())
        RCS_LOG(0, "PortalWorkerInterface::Init", "%s", "PortalWorker OnDuty failed!");
    return 0;
}

qint32 PortalWorkerInterface::Uninit()
{
    RCS_FUNC_TRACE("PortalWorkerInterface::Uninit");
    delete s_instance;
    s_instance = nullptr;
    if (s_worker) {
        // The wait is bounded here, before the destructor joins the thread.
        s_worker->OffDuty(kStopTimeoutMs);
        delete s_worker;
        s_worker = nullptr;
    }
    return 0;
}

PortalWorker* PortalWorkerInterface::GetWorker()
{
    return s_worker;
}

qint32 PortalWorkerInterface::Message(const char* header, qint32 headerLength, const char* body,
                                      qint32 bodyLength)
{
    PortalWorker* worker = s_worker;
    // No receiver is named, and the zero byte is left out of the item's length.
    if (!worker || !ServiceQueue::Queue(*worker, header, headerLength, body, bodyLength, nullptr, false)) {
        RCS_LOG(0, "PortalWorkerInterface::Message", "%s", "invalid input, no worker or the queue is full");
        return -1;
    }
    return 0;
}
