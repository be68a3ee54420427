// The accessibility of a field that holds a secret (the login page's password box): programs on
// the desktop's accessibility bus see its name and role, never its text.
#pragma once

class QString;
class QWidget;

namespace KOVXU {

// Marks the field and the line edit inside it as secret. Their accessible objects are made by
// this program's factory (installed on the first call) instead of the toolkit's: a combo box
// otherwise names itself by its edit text, which is the password. Call it before the field is
// shown, so no accessible object of the toolkit's kind is made for it first.
void ProtectSecretField(QWidget* field, const QString& accessibleName);

// Whether the widget was marked by ProtectSecretField.
bool IsSecretField(const QWidget* widget);

}  // namespace KOVXU
