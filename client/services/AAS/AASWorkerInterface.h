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
    static AASWorkerInterface* Instance();
    // Creates the owner and the worker and starts the worker thread; returns 0.
    static qint32 Init();
    // Deletes the owner, stops and deletes the worker; returns 0.
    static qint32 Uninit();

    // The running worker, or null before Init and after Uninit.
    static AASWorker* GetWorker();

private:
    AASWorkerInterface() = default;

    static AASWorkerInterface* s_instance;
    static AASWorker* s_worker;
};

// Starts the authentication service; returns 0.
qint32 AAS_Init();
// Stops the authentication service; returns 0.
qint32 AAS_Uninit();
