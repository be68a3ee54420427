// The second entry to the feed-and-settings worker: requests that carry a receiver object. The
// sync-upload-task query's answer goes to its asker's CustomEvent on the GUI thread through the
// one OSEResponser that OSEServer keeps while the user is logged in; the black-list answers go to
// the event bus like every other result.
//
// A receiver is known to the requester from its query until its answer is handed over; an object
// that goes away before that withdraws itself (WithdrawReceiver), and an answer whose receiver is
// not known (withdrawn, or already answered) reaches nobody. So no answer is ever handed to an
// object that no longer exists.
#pragma once

#include "client/services/OSE/OSEBlackListRecords.h"

#include <QtCore/QObject>
#include <QtCore/QString>

namespace eLum {

class ELumObject;

// The sync-upload-task query of an account: "syncUploadTaskInfo" holding "account" (escaped).
QString SyncUploadTaskQueryXml(const QString& account);

class OSERequester
{
public:
    // Results: 2 queued, 3 no worker interface, 6 the record or header could not be serialised,
    // 8 the worker refused the message.
    enum Result { kQueued = 2, kNoWorker = 3, kNoStream = 6, kRefused = 8 };

    // 0xB000 with `text` (the query document, sent in its byte-stream form) for `receiver`.
    static int QuerySyncUploadTaskInfo(quint32 seqId, ELumObject* receiver, const QString& text);
    static int ReqSetBlackList(quint32 seqId, ELumObject* receiver, const ReqSetBlackdata& record);
    static int ReqestGetBlackList(quint32 seqId, ELumObject* receiver, const ReqGetBlackList& record);

    static int PostRequestToWorker(qint32 msgId, quint32 seqId, ELumObject* receiver, const char* bytes,
                                   int length);

    // Forgets every answer still due to the receiver (call it before the object goes).
    static void WithdrawReceiver(ELumObject* receiver);
    // Takes one due answer of the receiver; false when none is due (the answer is then dropped).
    static bool TakeReceiver(ELumObject* receiver);
};

// Hands each KovOSEEvent with a receiver to that receiver's CustomEvent, on the GUI thread.
class OSEResponser : public QObject
{
public:
    OSEResponser();
    ~OSEResponser() override;

protected:
    void customEvent(QEvent* event) override;
};

// Keeps the one OSEResponser between Start and Stop.
class OSEServer
{
public:
    static OSEServer& GetInstance();
    // Creates the responser when there is none.
    void Start();
    // Deletes the responser, if any.
    void Stop();
    bool IsStarted() const { return m_responser != nullptr; }

private:
    OSEServer() = default;
    ~OSEServer();

    OSEResponser* m_responser = nullptr;
};

}  // namespace eLum
