// Process-wide owner of the address-book worker. Instance creates the owner and starts the worker
// on first use (CAB_Init calls it at login); Uninit stops the worker, waiting at most a second after
// ending the exchange in progress, and deletes both. All of these run on the GUI thread.
#pragma once

#include <QtCore/QtGlobal>

class CABWorker;

namespace eLum {
class ELumObject;
}

class CABWorkerInterface
{
public:
    // Most milliseconds Uninit waits for the worker thread to end.
    static constexpr qint32 kStopTimeoutMs = 1000;

    // Creates the owner and the worker and starts the worker thread; 0, or -1 when the thread did
    // not start (nothing is kept then). A second call finds both and returns 0.
    static qint32 Init();
    // The owner; runs Init first while there is none. Null when none could be made.
    static CABWorkerInterface* Instance();
    // Deletes the owner, stops and deletes the worker; 0, or -1 when there was no worker.
    static qint32 Uninit();

    // The running worker, or null before Init and after Uninit.
    static CABWorker* GetWorker();

    // Queues header and body as one item on the worker (the second form names the object the
    // answer is addressed to); 0 when queued, -1 for missing or empty parts, without a worker, or
    // when its queue refused the item (full).
    static qint32 Message(const char* header, qint32 headerLength, const char* body, qint32 bodyLength);
    static qint32 Message(const char* header, qint32 headerLength, eLum::ELumObject* receiver,
                          const char* body, qint32 bodyLength);

private:
    CABWorkerInterface() = default;

    static CABWorkerInterface* s_instance;
    static CABWorker* s_worker;
};
