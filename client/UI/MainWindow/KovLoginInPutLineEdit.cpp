#include "client/UI/MainWindow/KovLoginInPutLineEdit.h"

#include "client/UI/Base/InputMethodGuard.h"

namespace KOVXU {

KovLoginInPutLineEdit::KovLoginInPutLineEdit(QWidget* parent)
    : QLineEdit(parent), m_guard(new InputMethodGuard(this))
{
    m_guard->disable(this);
}

bool KovLoginInPutLineEdit::inputMethodHeld() const
{
    return m_guard->isDisabled();
}

void KovLoginInPutLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    m_guard->disable(this);
}

void KovLoginInPutLineEdit::focusOutEvent(QFocusEvent* event)
{
    m_guard->restore(this);
    QLineEdit::focusOutEvent(event);
}

}  // namespace KOVXU
