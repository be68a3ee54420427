#include "client/logic/Friend/SummaryThrottle.h"

#include <utility>

SummaryThrottle::SummaryThrottle(Apply apply, int periodMs, QObject* parent)
    : QObject(parent), m_apply(std::move(apply))
{
    m_period.setSingleShot(true);
    m_period.setInterval(periodMs);
    connect(&m_period, &QTimer::timeout, this, [this] { PeriodEnded(); });
}

void SummaryThrottle::Change(const QString& userID, const CFriendSummary& summary)
{
    if (m_period.isActive()) {
        m_pending.insert(userID, summary);
        return;
    }
    m_period.start();
    if (m_apply)
        m_apply(userID, summary);
}

void SummaryThrottle::Flush()
{
    // Taken first: what the call does may bring new changes, which wait for the next period.
    const QMap<QString, CFriendSummary> pending = std::exchange(m_pending, {});
    if (!m_apply)
        return;
    for (auto it = pending.constBegin(); it != pending.constEnd(); ++it)
        m_apply(it.key(), it.value());
}

void SummaryThrottle::PeriodEnded()
{
    if (m_pending.isEmpty())
        return;
    // The changes handed on now start a period of their own.
    m_period.start();
    Flush();
}
