// Helpers of the widget suites: answering a modal box from inside its exec(), activating a window
// so that focus events flow under the offscreen platform, and counting pixels of a grabbed widget.
#pragma once

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>

class QDialog;

namespace uitest {

// Runs act on the next modal dialog that shows (from inside its exec()). Gives up after timeoutMs.
void WhenModalShows(const std::function<void(QDialog*)>& act, int timeoutMs = 5000);

// The text of the message or tip box that act opens (empty when none opens), answering it with
// result. The watch ends with act, so it never reaches a later box.
QString BoxOf(const std::function<void()>& act, int result = 0);

// Shows the window and waits until it is the active window; true when it became active.
bool ShowActive(QWidget* window);

// Number of pixels of image within tolerance of colour (each channel).
int CountColour(const QImage& image, const QColor& colour, int tolerance = 8);

// A solid picture of the size and colour.
QPixmap Solid(const QSize& size, const QColor& colour);

// The README's list of what the system does not do yet (from its heading to the end).
QString NotBuiltYetList();

}  // namespace uitest
