#include "client/UI/Base/InputMethodGuard.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethod>
#include <QtGui/QInputMethodQueryEvent>
#include <QtWidgets/QWidget>

namespace KOVXU {

InputMethodGuard::InputMethodGuard(QObject* parent) : QObject(parent) {}

void InputMethodGuard::disable(QWidget* widget)
{
    if (!widget || m_widget)
        return;
    m_widget = widget;
    m_wasEnabled = widget->testAttribute(Qt::WA_InputMethodEnabled);
    // A composition under way is dropped before the widget stops taking input-method events.
    QGuiApplication::inputMethod()->reset();
    widget->installEventFilter(this);
    widget->setAttribute(Qt::WA_InputMethodEnabled, false);
    QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

void InputMethodGuard::restore(QWidget* widget)
{
    if (!widget || m_widget != widget)
        return;
    widget->removeEventFilter(this);
    m_widget = nullptr;
    widget->setAttribute(Qt::WA_InputMethodEnabled, m_wasEnabled);
    QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

bool InputMethodGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget && event->type() == QEvent::InputMethodQuery) {
        // Widgets with an inner line edit answer the enabled query from that edit, whatever the
        // attribute says; the answer is given here instead, the other queries as the widget would.
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        const Qt::InputMethodQueries queries = query->queries();
        for (uint bit = 1; bit != 0; bit <<= 1) {
            const auto one = static_cast<Qt::InputMethodQuery>(static_cast<int>(queries & bit));
            if (!one)
                continue;
            query->setValue(one, one == Qt::ImEnabled ? QVariant(false) : m_widget->inputMethodQuery(one));
        }
        query->accept();
        return true;
    }
    if (watched == m_widget && event->type() == QEvent::InputMethod)
        return true;  // a stray composition that arrives anyway is dropped
    return QObject::eventFilter(watched, event);
}

}  // namespace KOVXU
