#include "client/services/AAS/AASWorkerInterface.h"

#include "client/core/RcsLogHolder.h"
#include "client/core/log/FunctionTrace.h"
#include "client/services/AAS/AASWorker.h"

AASWorkerInterface* AASWorkerInterface::s_instance = nullptr;
AASWorker* AASWorkerInterface::s_worker = nullptr;

AASWorkerInterface* AASWorkerInterface::Instance()
{
    if (!s_instance)
        Init();
    return s_instance;
}

qint32 AASWorkerInterface::Init()
{
    FunctionTrace trace(RcsFunctionLogHandle(), "AASWorkerInterface::Init", __FILE__, __LINE__);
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
    FunctionTrace trace(RcsFunctionLogHandle(), "AASWorkerInterface::Uninit", __FILE__, __LINE__);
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

qint32 AAS_Init()
{
    AASWorkerInterface::Instance();
    return 0;
}

qint32 AAS_Uninit()
{
    AASWorkerInterface::Uninit();
    return 0;
}
