#include "client/services/OSE/OSEWorkerInterface.h"

#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/OSE/OSEWorker.h"
#include "client/services/common/ServiceQueue.h"

namespace {

OSEWorkerInterface* g_instance = nullptr;
OSEWorker* g_worker = nullptr;

}  // namespace

OSEWorkerInterface* OSEWorkerInterface::Instance(const QString& baseUrl)
{
    if (!g_instance)
        Init(baseUrl);
    return g_instance;
}

OSEWorkerInterface* OSEWorkerInterface::Get()
{
    return g_instance;
}

qint32 OSEWorkerInterface::Init(const QString& baseUrl)
{
    RCS_FUNC_TRACE("OSEWorkerInterface::Init");
    if (g_instance)
        return 0;
    g_instance = new OSEWorkerInterface();
    g_worker = new OSEWorker(baseUrl);
    if (!g_worker->OnDuty())
        RCS_LOG(0, "OSEWorkerInterface::Init", "%s", "OSEWorker OnDuty failed!");
    return 0;
}

qint32 OSEWorkerInterface::Uninit()
{
    RCS_FUNC_TRACE("OSEWorkerInterface::Uninit");
    // Each pointer is cleared before its object goes, so the destructor's own call deletes nothing
    // twice.
    OSEWorkerInterface* instance = g_instance;
    g_instance = nullptr;
    delete instance;
    OSEWorker* worker = g_worker;
    g_worker = nullptr;
    if (worker) {
        worker->OffDuty(kStopTimeoutMs);
        delete worker;
    }
    return 0;
}

OSEWorkerInterface::~OSEWorkerInterface()
{
    if (g_instance == this)
        Uninit();
}

OSEWorker* OSEWorkerInterface::GetWorker()
{
    return g_worker;
}

qint32 OSEWorkerInterface::Message(const char* header, qint32 headerLength, const char* body,
                                   qint32 bodyLength)
{
    return Message(header, headerLength, nullptr, body, bodyLength);
}

qint32 OSEWorkerInterface::Message(const char* header, qint32 headerLength, eLum::ELumObject* receiver,
                                   const char* body, qint32 bodyLength)
{
    OSEWorker* worker = g_worker;
    // The zero byte after the body is part of the item: text bodies end there.
    if (!worker || !ServiceQueue::Queue(*worker, header, headerLength, body, bodyLength, receiver, true)) {
        RCS_LOG(0, "OSEWorkerInterface::Message", "%s", "no worker, invalid input or the queue is full");
        return -1;
    }
    return 0;
}
