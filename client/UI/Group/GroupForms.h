// Pieces the group dialogs build their forms from: the work area's column and the bottom bar of
// numbered push buttons (ids in the order given) with its expanding spacer on the left.
#pragma once

#include <QtCore/QList>
#include <QtCore/QMargins>

class Q3ButtonGroup;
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

}  // namespace groupforms
}  // namespace KOVXU
