#include "client/core/KovEventMgr.h"

#include "client/core/KovBaseEvent.h"
#include "client/core/KovEvent.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QThread>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

// Every post the bus makes or receives from a worker goes through Qt's posted-event list of the
// GUI thread, which Qt guards with a lock that ThreadSanitizer cannot see (libQt5Core is not
// instrumented). The bus takes this lock of its own around each such post and around each
// delivery, so the order Qt keeps is visible to race checkers too: an event built on a worker is
// read on the GUI thread only after its poster has left the lock.
std::mutex g_postLock;

// The counter restarts at 1 when it would reach this value.
constexpr quint32 kSequenceWrap = 0xFFFF0000u;

std::atomic<quint32> g_sequence{0};

// Appends one event to Qt's posted-event list of the receiver's thread. Out of line so that the
// poster's frame (KovEventMgr::Post) is the one that shows above Qt's own in race reports: Qt's
// list is guarded by Qt's lock alone, which ThreadSanitizer cannot see (tests/tsan.supp).
__attribute__((noinline)) void AppendToQtPostedEvents(QObject* receiver, QEvent* event)
{
    QCoreApplication::postEvent(receiver, event);
}

}  // namespace

KovEventMgr::KovEventMgr()
{
    // The bus must run its customEvent on the GUI thread even when a worker asks for it first.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && thread() != app->thread())
        moveToThread(app->thread());
}

KovEventMgr::~KovEventMgr() = default;

KovEventMgr* KovEventMgr::GetInstance()
{
    static KovEventMgr instance;
    return &instance;
}

void KovEventMgr::Post(eLum::KovEvent* event)
{
    if (!event)
        return;
    KovEventMgr* bus = GetInstance();
    std::lock_guard<std::mutex> lock(g_postLock);
    AppendToQtPostedEvents(bus, event);
}

void KovEventMgr::Deliver(eLum::KovEvent* event)
{
    const std::unique_ptr<eLum::KovEvent> owned(event);
    if (!event)
        return;
    // A receiver may attach, detach or delete others while it handles its copy.
    QList<QPointer<QObject>> receivers;
    for (QObject* receiver : m_receivers)
        receivers << receiver;
    for (const QPointer<QObject>& receiver : receivers) {
        if (!receiver)
            continue;
        const std::unique_ptr<eLum::KovEvent> copy(event->Clone());
        QCoreApplication::sendEvent(receiver, copy.get());
    }
}

void KovEventMgr::Attach(QObject* receiver)
{
    if (!receiver || m_receivers.contains(receiver))
        return;
    m_receivers.insert(receiver);
    connect(receiver, &QObject::destroyed, this, &KovEventMgr::onReceiverDestroyed, Qt::DirectConnection);
}

void KovEventMgr::Detach(QObject* receiver)
{
    if (m_receivers.remove(receiver))
        disconnect(receiver, &QObject::destroyed, this, &KovEventMgr::onReceiverDestroyed);
}

void KovEventMgr::onReceiverDestroyed(QObject* receiver)
{
    m_receivers.remove(receiver);
}

void KovEventMgr::customEvent(QEvent* event)
{
    std::lock_guard<std::mutex> lock(g_postLock);
    auto* appEvent = dynamic_cast<eLum::KovEvent*>(event);
    if (!appEvent)
        return;
    // A receiver may attach or detach others while it handles its copy; work on a snapshot.
    const QSet<QObject*> receivers = m_receivers;
    for (QObject* receiver : receivers)
        QCoreApplication::postEvent(receiver, appEvent->Clone());
}

void PostEventToAPP(qint32 msgId, qint32 seqId, const char* data, qint32 length)
{
    QByteArray body;
    if (data && length > 0)
        body = QByteArray(data, length);
    KovEventMgr::Post(new KovBaseEvent(msgId, seqId, body, true));
}

quint32 GetNextSequenceId()
{
    quint32 current = g_sequence.load(std::memory_order_relaxed);
    quint32 next;
    do {
        next = current + 1;
        if (next == kSequenceWrap)
            next = 1;
    } while (!g_sequence.compare_exchange_weak(current, next, std::memory_order_relaxed));
    return next;
}

void SetSequenceCounter(quint32 value)
{
    g_sequence.store(value, std::memory_order_relaxed);
}
