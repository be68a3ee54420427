// What peers send reaches the GUI thread in turns: the message service's notifications that the
// XMPP thread hands over queue here, and each turn of the GUI thread's event loop hands at most
// kPerTurn of them to the receivers on the event bus, and no more once kTurnMs have gone by, so
// input, painting and the screen reader get their turn in between however many stanzas came in
// one read. Queued notifications that only say a state (a
// message with nothing to show, a receipt) stand for one another: one that says what a queued one
// says takes its place, in its place, and the queue holds only the latest of each.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <deque>
#include <functional>
#include <mutex>

class StanzaBatch : public QObject
{
public:
    // Hands one notification on: (event id, document text).
    using Sink = std::function<void(int, const QByteArray&)>;

    // The process-wide queue, which hands each notification to the bus's receivers at once
    // (KovEventMgr::Deliver); it lives on the application's thread.
    static StanzaBatch& Instance();

    // A queue handing on to `sink` on the thread it lives on (for tests).
    explicit StanzaBatch(Sink sink, QObject* parent = nullptr);

    // Queues a notification (any thread). With a non-empty `key` it replaces the queued one of the
    // same key.
    void Add(int eventId, const QByteArray& text, const QString& key = QString());

    // Notifications queued and not handed on yet.
    int Pending() const;

    static constexpr int kPerTurn = 64;
    static constexpr int kTurnMs = 20;

protected:
    void customEvent(QEvent* event) override;

private:
    struct Item
    {
        int eventId = 0;
        QByteArray text;
        QString key;
    };

    Sink m_sink;
    mutable std::mutex m_lock;
    std::deque<Item> m_items;
    // The keyed items by their place: the number of items ever queued before them.
    QHash<QString, qint64> m_keyed;
    qint64 m_taken = 0;  // items ever taken off the front
    bool m_turnPosted = false;
};
