#include "client/services/Portal/PortalWorkerInterface.h"

#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/Portal/PortalWorker.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>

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
    static const char kFn[] = "PortalWorkerInterface::Message";
    PortalWorker* worker = s_worker;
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
    // The queue keeps a copy of its own and frees it after handling; the joined buffer goes here.
    if (!worker->Message(buffer.get(), static_cast<qint32>(joined), true, true)) {
        RCS_LOG(0, kFn, "%s", "the portal queue refused the request (full)");
        return -1;
    }
    return 0;
}
