// The editor of the login page's account box: while it has the focus no input method composes
// into it, so only plain characters reach the account; focus-out gives its window the input
// method back.
#pragma once

#include <QtWidgets/QLineEdit>

namespace KOVXU {

class InputMethodGuard;

class KovLoginInPutLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit KovLoginInPutLineEdit(QWidget* parent = nullptr);

    // Whether input methods are held off the editor now.
    bool inputMethodHeld() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    InputMethodGuard* m_guard;
};

}  // namespace KOVXU
