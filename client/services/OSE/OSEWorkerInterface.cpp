#include "client/services/OSE/OSEWorkerInterface.h"

#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/OSE/OSEWorker.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>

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
    static const char kFn[] = "OSEWorkerInterface::Message";
    OSEWorker* worker = g_worker;
    if (!worker || !header || !body || headerLength <= 0 || bodyLength <= 0) {
        RCS_LOG(0, kFn, "%s", "invalid input or no worker");
        return -1;
    }
    const size_t joined = static_cast<size_t>(headerLength) + static_cast<size_t>(bodyLength);
    if (joined + 1 > static_cast<size_t>(std::numeric_limits<qint32>::max()))
        return -1;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[joined + 1]());
    if (!buffer)
        return -1;
    std::memcpy(buffer.get(), header, static_cast<size_t>(headerLength));
    std::memcpy(buffer.get() + headerLength, body, static_cast<size_t>(bodyLength));
    // The queue keeps a copy of its own (the zero byte included) and frees it after handling.
    if (!worker->Message(buffer.get(), static_cast<qint32>(joined + 1), receiver, true, true)) {
        RCS_LOG(0, kFn, "%s", "the feed-and-settings queue refused the request (full)");
        return -1;
    }
    return 0;
}
