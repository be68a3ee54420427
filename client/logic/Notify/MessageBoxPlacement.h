// Where the message box near the tray stands, looked at every 500 ms: it opens while the mouse
// rests on the tray icon (and it has entries), centred on the tray icon's left edge and standing
// on the bottom of the work area, and closes once the mouse has left both the tray icon and the
// box. A plain function of the rectangles, so that a desktop without a tray host can be tested.
#pragma once

#include <QtCore/QPoint>
#include <QtCore/QRect>

struct MessageBoxPlacement
{
    enum Action { Stay, Hide, Show };
    Action action = Stay;
    QPoint position;  // for Show: the box's top-left corner

    // tray: the tray icon's rectangle; available: the primary screen's work area; box: the
    // message box's current geometry (its size is what counts for Show).
    static MessageBoxPlacement Decide(const QRect& tray, const QPoint& cursor, const QRect& available,
                                      bool visible, const QRect& box, int itemCount);
};
