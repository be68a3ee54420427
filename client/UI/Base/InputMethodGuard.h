// Keeps input methods away from one widget while it has the focus: account fields take Latin
// letters and digits only, and an input method would compose other characters into them.
// disable() detaches the widget from input methods (attribute off, queries answered "not
// enabled", composition reset); restore() gives back what it had before. The widget calls
// disable() on focus-in and restore() on focus-out.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWidget;

namespace KOVXU {

class InputMethodGuard : public QObject
{
    Q_OBJECT
public:
    explicit InputMethodGuard(QObject* parent = nullptr);

    // Switches input methods off for widget; a second call before restore() changes nothing.
    void disable(QWidget* widget);
    // Gives widget back the input-method state it had before disable(); nothing when not disabled.
    void restore(QWidget* widget);
    // Whether input methods are held off a widget now.
    bool isDisabled() const { return !m_widget.isNull(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_widget;
    bool m_wasEnabled = false;
};

}  // namespace KOVXU
