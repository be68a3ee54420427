// Process-wide front of the portal worker. The first Instance creates the front and the worker for
// the portal base address and starts the worker's thread; later calls return the same front and
// ignore their address, so the worker keeps its first address for the life of the process.
// Uninit stops the worker, waiting at most a second, and deletes both. All of these run on the GUI
// thread; Message may be called from any thread.
#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

class PortalWorker;

class PortalWorkerInterface
{
public:
    // Most milliseconds Uninit waits for the worker thread to end.
    static constexpr qint32 kStopTimeoutMs = 1000;

    // The front; runs Init with the address while there is none.
    static PortalWorkerInterface* Instance(const QString& baseUrl);
    // Creates the front and the worker (address) and starts the worker's thread; 0.
    static qint32 Init(const QString& baseUrl);
    // Deletes the front, stops and deletes the worker and forgets both; 0.
    static qint32 Uninit();

    // The running worker, or null before Init and after Uninit.
    static PortalWorker* GetWorker();

    // Joins header and body into one buffer (plus a zero byte) and queues a copy on the worker;
    // 0 when queued, -1 for missing parts, without a worker or when the queue refused the item
    // (full), so that the caller learns that no result will come.
    qint32 Message(const char* header, qint32 headerLength, const char* body, qint32 bodyLength);

private:
    PortalWorkerInterface() = default;

    static PortalWorkerInterface* s_instance;
    static PortalWorker* s_worker;
};
