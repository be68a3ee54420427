// The second entry to the feed-and-settings worker: requests that carry a receiver object. The
// sync-upload-task query's answer goes to its asker's CustomEvent on the GUI thread through the
// one OSEResponser, which OSEServer lets hand answers over while the user is logged in; the black-list
// answers go to the event bus like every other result.
//
// A receiver is known to the requester from its query until its answer is handed over; an object
// that goes away before that withdraws itself (WithdrawReceiver), and an answer whose receiver is
// not known (withdrawn, or already answered) reaches nobody. So no answer is ever handed to an
// object that no longer exists, nor to a later object that happens to live at its address: the
// withdrawn object's answers, which arrive first, are counted off and dropped.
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

    // Forgets every answer still due to the receiver (call it before the object goes); they are
    // dropped when they come.
    static void WithdrawReceiver(ELumObject* receiver);
    // Takes one answer arriving for the receiver's address: true when it is due to the object
    // there now, false when none is due or it belongs to a withdrawn one (it is then dropped).
    static bool TakeReceiver(ELumObject* receiver);
};

// Takes each KovOSEEvent with a receiver on the GUI thread and, while handing (between the
// holder's Start and Stop), gives it to that receiver's CustomEvent; answers that arrive while it
// is not handing reach nobody, but are counted off all the same.
class OSEResponser : public QObject
{
public:
    OSEResponser();
    ~OSEResponser() override;

    void SetHanding(bool handing) { m_handing = handing; }
    bool IsHanding() const { return m_handing; }

protected:
    void customEvent(QEvent* event) override;

private:
    bool m_handing = false;
};

// Holds the one OSEResponser for the life of the process and lets it hand answers over between
// Start and Stop (the user's logged-in time). Start twice is one start; Stop without Start does
// nothing.
class OSEServer
{
public:
    static OSEServer& GetInstance();
    void Start();
    void Stop();
    bool IsStarted() const;

private:
    OSEServer();
    ~OSEServer();

    OSEResponser* m_responser;
};

}  // namespace eLum
