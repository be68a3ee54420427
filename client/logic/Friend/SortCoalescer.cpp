/*
 * The pending flag lets one posted Flush serve many requests, and makes it do nothing after an
 * early Flush.
 */
#include "client/logic/Friend/SortCoalescer.h"

#include <QtCore/QMetaObject>

SortCoalescer::SortCoalescer(std::function<void()> call, QObject* parent)
    : QObject(parent), m_call(std::move(call))
{
}

void SortCoalescer::Request()
{
    if (m_bPending)
        return;
    m_bPending = true;
    QMetaObject::invokeMethod(
        this, [this] { Flush(); }, Qt::QueuedConnection);
}

void SortCoalescer::Flush()
{
    if (!m_bPending)
        return;
    // Cleared first, so a Request made inside the call posts another run.
    m_bPending = false;
    if (m_call)
        m_call();
}
