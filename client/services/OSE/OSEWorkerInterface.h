// Process-wide front of the feed-and-settings worker. The first Instance creates the front and the
// worker for the server's base address and starts the worker's thread; later calls return the same
// front and ignore their address, so the worker keeps its first address. Uninit stops the worker,
// waiting at most a second, and deletes both. Instance, Init and Uninit run on the GUI thread;
// Message may be called from any thread.
#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace eLum {
class ELumObject;
}

class OSEWorker;

class OSEWorkerInterface
{
public:
    static constexpr qint32 kStopTimeoutMs = 1000;

    // The front; runs Init with the address while there is none.
    static OSEWorkerInterface* Instance(const QString& baseUrl);
    // The front or null, never creating it.
    static OSEWorkerInterface* Get();
    // Creates the front and the worker (address) and starts the worker's thread; 0.
    static qint32 Init(const QString& baseUrl);
    // Deletes the front, stops and deletes the worker and forgets both; 0.
    static qint32 Uninit();
    // The running worker, or null.
    static OSEWorker* GetWorker();

    // Joins header and body into one buffer (plus a zero byte) and queues a copy on the worker,
    // with the receiver the answer is addressed to (or none); 0 when queued, -1 when not.
    qint32 Message(const char* header, qint32 headerLength, const char* body, qint32 bodyLength);
    qint32 Message(const char* header, qint32 headerLength, eLum::ELumObject* receiver, const char* body,
                   qint32 bodyLength);

    ~OSEWorkerInterface();

private:
    OSEWorkerInterface() = default;
};
