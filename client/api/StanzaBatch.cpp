/*
 * Carries notifications from any thread to the thread the queue lives on. Add stores an item and
 * posts one turn event if none is waiting; customEvent takes items off the front and passes them
 * to the sink. The lock guards the queue, the key index and the flag, but is not held while the
 * sink runs, so the sink may call Add.
 */
#include "client/api/StanzaBatch.h"

#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>

namespace {

const QEvent::Type kTurn = static_cast<QEvent::Type>(QEvent::User + 0x5b1);

}  // namespace

StanzaBatch& StanzaBatch::Instance()
{
    static StanzaBatch* instance = [] {
        auto* batch = new StanzaBatch([](int eventId, const QByteArray& text) {
            KovEventMgr::GetInstance()->Deliver(new KovBaseEvent(eventId, 1000, text, true));
        });
        // The first caller may be on another thread, and posted events run on the thread the
        // object belongs to.
        if (QCoreApplication* app = QCoreApplication::instance())
            batch->moveToThread(app->thread());
        return batch;
    }();
    return *instance;
}

StanzaBatch::StanzaBatch(Sink sink, QObject* parent) : QObject(parent), m_sink(std::move(sink)) {}

void StanzaBatch::Add(int eventId, const QByteArray& text, const QString& key)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!key.isEmpty()) {
        const auto it = m_keyed.constFind(key);
        if (it != m_keyed.constEnd()) {
            // Places count from the first item ever queued: place 12 with 10 taken is index 2.
            // Only the text changes; the event id and the position stay.
            m_items[static_cast<size_t>(*it - m_taken)].text = text;
            return;
        }
        m_keyed.insert(key, m_taken + static_cast<qint64>(m_items.size()));
    }
    m_items.push_back({eventId, text, key});
    if (!m_turnPosted) {
        m_turnPosted = true;
        QCoreApplication::postEvent(this, new QEvent(kTurn));
    }
}

int StanzaBatch::Pending() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_items.size());
}

void StanzaBatch::customEvent(QEvent* event)
{
    if (event->type() != kTurn)
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Cleared before any item is taken, so an Add during this turn can post the next one.
        m_turnPosted = false;
    }
    QElapsedTimer clock;
    clock.start();
    // The first item goes out whatever the clock says, so each turn with items queued makes
    // progress.
    for (int handed = 0; handed < kPerTurn && (handed == 0 || clock.elapsed() < kTurnMs); ++handed) {
        Item item;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_items.empty())
                return;
            item = std::move(m_items.front());
            m_items.pop_front();
            ++m_taken;
            if (!item.key.isEmpty())
                m_keyed.remove(item.key);
            // The rest goes on in the event loop's next round, after what waits for input and
            // painting; posted before this one is handed on, so that a window this one opens
            // modally (with an event loop of its own) does not hold the rest back.
            if (!m_items.empty() && !m_turnPosted) {
                m_turnPosted = true;
                QCoreApplication::postEvent(this, new QEvent(kTurn));
            }
        }
        m_sink(item.eventId, item.text);
    }
}
