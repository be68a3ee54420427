// The application event bus. Results of worker threads and notifications of the service components
// are posted to this one object, which lives on the GUI thread and re-posts a clone of every
// application event to each attached receiver. Receivers are QObjects on the GUI thread; each sees
// its own copy in its customEvent, in the order the events were posted to the bus.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QSet>

namespace eLum {
class KovEvent;
}

class KovEventMgr : public QObject
{
    Q_OBJECT
public:
    // The process-wide bus, created on the first call and moved to the application's thread.
    static KovEventMgr* GetInstance();

    // Posts an application event to the bus, which takes ownership. Safe from any thread: this is
    // the way workers hand their results over to the GUI thread.
    static void Post(eLum::KovEvent* event);

    // Hands a copy of an application event to each attached receiver at once and deletes it (GUI
    // thread): for a caller that paces what it delivers itself (StanzaBatch).
    void Deliver(eLum::KovEvent* event);

    // Adds a receiver (GUI thread); a receiver attached twice is held once.
    void Attach(QObject* receiver);
    // Removes a receiver (GUI thread); events already re-posted to it are dropped by Qt when it dies.
    void Detach(QObject* receiver);

protected:
    void customEvent(QEvent* event) override;

private slots:
    // A receiver destroyed without Detach leaves the set too, so no clone is posted to freed memory.
    void onReceiverDestroyed(QObject* receiver);

private:
    KovEventMgr();
    ~KovEventMgr() override;

    QSet<QObject*> m_receivers;
};

// Posts a KovBaseEvent with a copy of `length` bytes at `data` and the result flag true to the bus.
// Safe from any thread.
void PostEventToAPP(qint32 msgId, qint32 seqId, const char* data, qint32 length);

// The next request sequence id: 1, 2, ... 0xFFFEFFFF, then 1 again; never 0 or 0xFFFF0000.
quint32 GetNextSequenceId();

// Sets the counter's current value (the next id is the one after it); for tests of the wrap.
void SetSequenceCounter(quint32 value);
