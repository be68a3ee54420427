// The layout check of the screenshot programs: before a window is grabbed, every label whose text is
// wider than the label (so the text is cut) and every control that lies outside its window or pokes
// out of the widget that holds it is reported on stderr with the scene's name. Each program counts
// the findings and ends with a failure when there were any, so a squeezed window fails the run.
//
// Content that scrolls (the widgets inside a scroll area's viewport) may lie beyond its holder by
// design and is not looked at; hidden widgets are not looked at either.
#pragma once

#include <QtCore/QString>

class QWidget;

namespace shots {

// Looks at the window and its visible children; prints one line per finding, prefixed with the scene
// name. Returns the number of findings and adds them to the process's total.
int CheckLayout(QWidget* window, const QString& scene);

// The findings of every CheckLayout call so far.
int LayoutFindings();

// The exit code for a program that otherwise ends with `code`: 1 when any layout finding was made.
int ExitCode(int code);

}  // namespace shots
