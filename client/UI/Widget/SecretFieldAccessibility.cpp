#include "client/UI/Widget/SecretFieldAccessibility.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

namespace KOVXU {

namespace {

const char kSecretProperty[] = "mirelSecretField";

// An editable field that tells its name, role and state, and nothing of what is typed in it: no
// value, no text interface, and no description taken from the text.
class SecretFieldInterface : public QAccessibleWidget
{
public:
    // The box keeps its combo box role; the line edit in it is a password text.
    explicit SecretFieldInterface(QWidget* widget)
        : QAccessibleWidget(
              widget, qobject_cast<QComboBox*>(widget) ? QAccessible::ComboBox : QAccessible::EditableText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
            case QAccessible::Name:
                return widget()->accessibleName();
            case QAccessible::Description:
                return widget()->accessibleDescription();
            default:
                return QString();
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.passwordEdit = role() == QAccessible::EditableText;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType) override { return nullptr; }
};

QAccessibleInterface* SecretFieldFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !IsSecretField(widget))
        return nullptr;
    return new SecretFieldInterface(widget);
}

}  // namespace

void ProtectSecretField(QWidget* field, const QString& accessibleName)
{
    static const bool installed = [] {
        QAccessible::installFactory(&SecretFieldFactory);
        return true;
    }();
    (void)installed;
    if (!field)
        return;
    QList<QWidget*> widgets{field};
    if (auto* box = qobject_cast<QComboBox*>(field)) {
        if (QLineEdit* edit = box->lineEdit())
            widgets.append(edit);
    }
    for (QWidget* widget : widgets) {
        widget->setProperty(kSecretProperty, true);
        widget->setAccessibleName(accessibleName);
        // An accessible object the toolkit made already (an assistive program was listening
        // while the page was built) is dropped; the next one asked for comes from the factory,
        // which this query already reaches when none was made.
        if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget)) {
            if (!dynamic_cast<SecretFieldInterface*>(made))
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        }
    }
}

bool IsSecretField(const QWidget* widget)
{
    return widget && widget->property(kSecretProperty).toBool();
}

}  // namespace KOVXU
