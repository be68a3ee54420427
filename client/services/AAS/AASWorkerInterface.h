// Process-wide owner of the authentication worker. AAS_Init creates the owner and starts the worker
// (the login manager calls it once); AAS_Uninit stops the worker, waiting at most a second, and
// deletes both. All of these run on the GUI thread.
#pragma once

#include <QtCore/QtGlobal>

class AASWorker;

class AASWorkerInterface
{
public:
    // Most milliseconds Uninit waits for the worker thread to end.
    static constexpr qint32 kStopTimeoutMs = 1000;

    // The owner; runs Init first while there is none.
    static AASWorkerInterface* GetInstance();
    // Creates the owner and the worker and starts the worker thread; returns 0.
    static qint32 Init();
    // Deletes the owner, stops and deletes the worker; returns 0.
    static qint32 Uninit();

    // The running worker, or null before Init and after Uninit.
    static AASWorker* GetWorker();

    // Queues header and body as one item (plus a zero byte) on the worker; 0 when queued, -1 when
    // there is no worker or its queue refused the item (full, or the copy failed). Never creates
    // the worker.
    static qint32 Message(const char* header, qint32 headerLength, const char* body, qint32 bodyLength);

private:
    AASWorkerInterface() = default;

    static AASWorkerInterface* s_instance;
    static AASWorker* s_worker;
};

// Starts the authentication service; returns 0.
qint32 AAS_Init();
// Stops the authentication service; returns 0.
qint32 AAS_Uninit();
