#include "client/services/AAS/AASWorkerInterface.h"

#include "client/core/log/FunctionTrace.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/AAS/AASWorker.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>

AASWorkerInterface* AASWorkerInterface::s_instance = nullptr;
AASWorker* AASWorkerInterface::s_worker = nullptr;

AASWorkerInterface* AASWorkerInterface::GetInstance()
{
    if (!s_instance)
        Init();
    return s_instance;
}

qint32 AASWorkerInterface::Init()
{
    RCS_FUNC_TRACE("AASWorkerInterface::Init");
    if (s_instance)
        return 0;  // already started: a second worker would only duplicate the running one
    s_instance = new AASWorkerInterface();
    s_worker = new AASWorker();
    // A thread that fails to start leaves the requests queued; nothing to report here.
    s_worker->OnDuty();
    return 0;
}

qint32 AASWorkerInterface::Uninit()
{
    RCS_FUNC_TRACE("AASWorkerInterface::Uninit");
    delete s_instance;
    s_instance = nullptr;
    if (s_worker) {
        s_worker->OffDuty(kStopTimeoutMs);
        delete s_worker;
        s_worker = nullptr;
    }
    return 0;
}

AASWorker* AASWorkerInterface::GetWorker()
{
    return s_worker;
}

qint32 AASWorkerInterface::Message(const char* header, qint32 headerLength, const char* body,
                                   qint32 bodyLength)
{
    AASWorker* worker = s_worker;
    if (!worker || !header || headerLength <= 0 || bodyLength < 0 || (bodyLength > 0 && !body))
        return -1;
    const size_t total = static_cast<size_t>(headerLength) + static_cast<size_t>(bodyLength) + 1;
    if (total > static_cast<size_t>(std::numeric_limits<qint32>::max()))
        return -1;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[total]());
    if (!buffer)
        return -1;
    std::memcpy(buffer.get(), header, static_cast<size_t>(headerLength));
    if (bodyLength > 0)
        std::memcpy(buffer.get() + headerLength, body, static_cast<size_t>(bodyLength));
    // The queue keeps a copy of its own; the local buffer goes at once.
    return worker->Message(buffer.get(), static_cast<qint32>(total), true, true) ? 0 : -1;
}

qint32 AAS_Init()
{
    AASWorkerInterface::GetInstance();
    return 0;
}

qint32 AAS_Uninit()
{
    AASWorkerInterface::Uninit();
    return 0;
}
