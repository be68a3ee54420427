/*
 * Assigns ids to child buttons through an inner QButtonGroup. New children wait in m_pending, and
 * resolvePending later sorts out the buttons and numbers them from m_nextId. The look-ups and
 * insert resolve the queue first, so they see buttons created just before the call, and creation
 * order decides the numbers.
 */
#include "client/UI/Base/Q3ButtonGroup.h"

#include <QtCore/QChildEvent>
#include <QtCore/QCoreApplication>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>

namespace {
const QEvent::Type kResolveEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
}

Q3ButtonGroup::Q3ButtonGroup(QWidget* parent) : QFrame(parent)
{
    m_group = new QButtonGroup(this);
    setFrameShape(QFrame::NoFrame);
    // QButtonGroup is exclusive by default, so this has to be switched off explicitly.
    m_group->setExclusive(false);
    connect(m_group, &QButtonGroup::idClicked, this, &Q3ButtonGroup::clicked);
}

Q3ButtonGroup::~Q3ButtonGroup() = default;

int Q3ButtonGroup::insert(QAbstractButton* button, int id)
{
    // Waiting children get their numbers first: with two new child buttons queued in an empty
    // group, inserting a third with id -1 returns 2.
    resolvePending();
    if (!button)
        return -1;
    const int existing = m_group->id(button);
    if (existing != -1 && (id == -1 || id == existing))
        return existing;
    if (existing != -1)
        m_group->removeButton(button);
    // A chosen id moves the counter past itself, so after id 10 the next automatic one is 11. A
    // chosen id below the counter leaves it alone.
    if (id < 0)
        id = m_nextId++;
    else if (id >= m_nextId)
        m_nextId = id + 1;
    m_group->addButton(button, id);
    return id;
}

QAbstractButton* Q3ButtonGroup::find(int id) const
{
    resolvePending();
    return m_group->button(id);
}

int Q3ButtonGroup::id(QAbstractButton* button) const
{
    resolvePending();
    return m_group->id(button);
}

int Q3ButtonGroup::count() const
{
    resolvePending();
    return m_group->buttons().size();
}

void Q3ButtonGroup::setExclusive(bool exclusive)
{
    m_group->setExclusive(exclusive);
}

bool Q3ButtonGroup::isExclusive() const
{
    return m_group->exclusive();
}

void Q3ButtonGroup::childEvent(QChildEvent* event)
{
    if (event->added()) {
        // Children are built one after another: a new arrival means the earlier ones are complete.
        resolvePending();
        m_pending.append(QPointer<QObject>(event->child()));
        // The event is handled once control is back in the event loop, when the child's
        // constructor has finished. Qt takes ownership of the posted event.
        QCoreApplication::postEvent(this, new QEvent(kResolveEvent));
    } else if (event->polished()) {
        resolvePending();
    }
    QFrame::childEvent(event);
}

bool Q3ButtonGroup::event(QEvent* event)
{
    if (event->type() == kResolveEvent) {
        resolvePending();
        return true;
    }
    if (event->type() == QEvent::Show || event->type() == QEvent::Polish)
        resolvePending();
    return QFrame::event(event);
}

void Q3ButtonGroup::resolvePending() const
{
    // The queue is copied and emptied before the loop, so a nested call finds nothing to process
    // twice.
    const QList<QPointer<QObject>> pending = m_pending;
    m_pending.clear();
    for (const QPointer<QObject>& child : pending) {
        auto* button = qobject_cast<QAbstractButton*>(child.data());
        // Skips children that were deleted meanwhile, are not buttons or have moved to another
        // parent; a button that already has an id keeps it.
        if (!button || button->parent() != this || m_group->id(button) != -1)
            continue;
        m_group->addButton(button, m_nextId++);
    }
}
