// Pieces the group dialogs build their forms from: the work area's column, the bottom bar of
// numbered push buttons (ids in the order given) with its expanding spacer on the left, and the
// category list's drop-down.
#pragma once

#include <QtCore/QList>
#include <QtCore/QMargins>

class Q3ButtonGroup;
class QComboBox;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace KOVXU {

class BDialog;

namespace groupforms {

// The column on the dialog's work area, without spacing or margins.
QVBoxLayout* WorkColumn(BDialog* dialog, const char* name);

// "dialogBottomWidget" at the bottom of outer: height 0 leaves it free. The buttons are given
// without parent; they move into the group.
Q3ButtonGroup* BottomBar(QWidget* parent, QVBoxLayout* outer, const char* groupName,
                         const QList<QPushButton*>& buttons, int height, const QMargins& margins);

// Gives a category box a plain list view that drops down at its field: below it, or above it when
// the screen has no room, scrolling through the categories. The style's default lays the whole
// list over the field with the chosen entry on it, which for the last categories pushes the list
// to the top of the screen, away from the field.
void CategoryDropDown(QComboBox* box);

}  // namespace groupforms
}  // namespace KOVXU
