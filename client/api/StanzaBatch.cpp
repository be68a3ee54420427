#include "client/api/StanzaBatch.h"

#include "client/core/KovEventMgr.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

namespace {

const QEvent::Type kTurn = static_cast<QEvent::Type>(QEvent::User + 0x5b1);

}  // namespace

StanzaBatch& StanzaBatch::Instance()
{
    static StanzaBatch* instance = [] {
        auto* batch = new StanzaBatch([](int eventId, const QByteArray& text) {
            PostEventToAPP(eventId, 1000, text.constData(), static_cast<qint32>(text.size()));
        });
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
    std::deque<Item> turn;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        while (!m_items.empty() && turn.size() < static_cast<size_t>(kPerTurn)) {
            Item& item = m_items.front();
            if (!item.key.isEmpty())
                m_keyed.remove(item.key);
            turn.push_back(std::move(item));
            m_items.pop_front();
            ++m_taken;
        }
        // An event posted now is delivered in the event loop's next round, after what waits for
        // input and painting: the rest goes on then.
        m_turnPosted = !m_items.empty();
        if (m_turnPosted)
            QCoreApplication::postEvent(this, new QEvent(kTurn));
    }
    for (const Item& item : turn)
        m_sink(item.eventId, item.text);
}
