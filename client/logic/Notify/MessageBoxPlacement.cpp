/*
 * Turns the rectangles and the cursor position into one action for the box, with Stay as the
 * answer when neither rule applies.
 */
#include "client/logic/Notify/MessageBoxPlacement.h"

MessageBoxPlacement MessageBoxPlacement::Decide(const QRect& tray, const QPoint& cursor,
                                                const QRect& available, bool visible, const QRect& box,
                                                int itemCount)
{
    MessageBoxPlacement result;
    // Edges count as inside.
    const bool onTray = tray.contains(cursor);
    if (visible) {
        if (!onTray && !box.contains(cursor))
            result.action = Hide;
        return result;
    }
    if (onTray && itemCount > 0) {
        result.action = Show;
        // With tray.left() at 1000 and a box 200 wide and 300 high, x is 900 and y is
        // available.bottom() - 300.
        result.position = QPoint(tray.left() - box.width() / 2, available.bottom() - box.height());
    }
    return result;
}
