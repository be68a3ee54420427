// Small free functions for the companion's widgets and texts.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

class QComboBox;
class QLayout;
class QValidator;
class QWidget;

namespace companion {

// The widget's style sheet becomes the text of the file `fileName` in the program folder (or the
// current sheet followed by it, with append); nothing changes when the file cannot be read.
void loadStyleSheet(QWidget* widget, const QString& fileName, bool append);
// Spacing and margins of the layout to 0.
void clearLayoutSpacing(QLayout* layout);
// A plain widget without parent, named `name`; the caller owns it.
QWidget* createNamedWidget(const QString& name);
// Fixes the combo box's width to the item's text, its icon and 18 pixels.
void fitComboBoxWidth(QComboBox* comboBox, int index);
// The text of capture `group` of every match of `pattern` in `text`, in match order. A match of
// length 0 moves on by one character, so a pattern that can match nothing still ends.
QStringList captureAll(const QString& text, const QString& pattern, int group);
// The one process-wide validator of "[0-9]+$"; shared, never to be deleted by callers.
QValidator* digitValidator();
// The byte count in the largest unit up to T, with at most `digits` decimals cut (not rounded)
// from the long division of the remainders, e.g. 1310720 with 2 digits: "1.25M".
QString formatByteSize(qint64 bytes, int digits);

}  // namespace companion
