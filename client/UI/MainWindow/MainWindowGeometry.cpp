/*
 * Pure calculations on rectangles, points and flags: nothing is stored here and no window is
 * touched, so the caller applies each result. OnLeave, OnEnter and OnSettingsChanged share one
 * protocol: the caller carries out the returned DockAction and keeps its topmostWhileDocked value
 * for the next OnLeave, which needs it to undo a temporary topmost state. They treat y = 0 as the
 * docking edge.
 */
#include "client/UI/MainWindow/MainWindowGeometry.h"

#include <algorithm>

namespace KOVXU {
namespace MainWindowGeometry {

StartPlacement StartPosition(const QRect& workArea, bool haveStored, const QPoint& stored)
{
    StartPlacement placement;
    // A work area 600 high gives a window of 560, one of 602 or more gives 601.
    const int height = workArea.height() < 602 ? workArea.height() - 40 : 601;
    placement.size = QSize(292, height);
    placement.position = QPoint(workArea.width() - 350, 20);
    if (haveStored && stored.x() < workArea.width() - 292 && stored.y() < workArea.height()) {
        // A place kept from a screen that is gone (left of or above this one, or too low for the
        // window) is brought back inside the work area.
        const QPoint wanted = stored + QPoint(10, 10);
        // QRect::right() is the last pixel inside, hence the + 1. With an area from 0 to 1919, a
        // stored x of 1620 becomes 1630 and is cut to 1628. The outer max lets the left edge win
        // if the area is narrower than the window.
        const int x = std::max(workArea.left(), std::min(wanted.x(), workArea.right() + 1 - 292));
        const int y = std::max(workArea.top(), std::min(wanted.y(), workArea.bottom() + 1 - height));
        placement.position = QPoint(x, y);
        placement.restored = true;
    }
    return placement;
}

QRect FollowWorkArea(const QRect& oldArea, const QRect& newArea, const QRect& g, int minimumHeight)
{
    QRect r = g;
    if (newArea.width() >= oldArea.width()) {
        const int leftDistance = g.left() - oldArea.left();
        const int rightDistance = oldArea.right() - g.right();
        // Only a window nearer to the right edge moves; max(0, ...) pulls in one that stuck out
        // past that edge.
        if (leftDistance > rightDistance)
            r.moveLeft(newArea.right() - g.width() - std::max(0, rightDistance));
        // A work area as wide as before may still have lost height (a task bar at the bottom):
        // the window is then fitted as for a narrower one.
        if (newArea.height() >= oldArea.height())
            return r;
    }
    if (newArea.contains(r))
        return r;
    if (r.right() > newArea.right())
        r.moveLeft(r.left() - (r.right() - newArea.right()));
    // setHeight keeps the top, so shrinking may already be enough. With the new bottom at 699 and
    // a minimum of 450, a window at top 200 then ends at 649 and stays; one at top 400 ends at 849
    // and moves up 150.
    if (r.bottom() > newArea.bottom())
        r.setHeight(minimumHeight);
    if (r.bottom() > newArea.bottom())
        r.moveTop(r.top() - (r.bottom() - newArea.bottom()));
    return r;
}

Zone HitZone(const QSize& size, const QPoint& p)
{
    const int w = size.width(), h = size.height();
    if (QRect(kBorder, kBorder, w - 2 * kBorder, h - 2 * kBorder).contains(p))
        return Zone::Inner;
    if (QRect(kBorder, 0, w - 2 * kBorder, kBorder).contains(p))
        return Zone::Top;
    if (QRect(w - kBorder, kBorder, kBorder, h - 2 * kBorder).contains(p))
        return Zone::Right;
    if (QRect(kBorder, h - kBorder, w - 2 * kBorder, kBorder).contains(p))
        return Zone::Bottom;
    if (QRect(0, kBorder, kBorder, h - 2 * kBorder).contains(p))
        return Zone::Left;
    // The 3 by 3 pixel corners belong to no strip, so they end here, as do points outside the
    // window.
    return Zone::None;
}

Qt::Edges ZoneEdges(Zone zone)
{
    switch (zone) {
        case Zone::Top:
            return Qt::TopEdge;
        case Zone::Right:
            return Qt::RightEdge;
        case Zone::Bottom:
            return Qt::BottomEdge;
        case Zone::Left:
            return Qt::LeftEdge;
        default:
            return Qt::Edges();
    }
}

QPoint SelfCardPosition(const QRect& window, int cardWidth)
{
    // The 4 pixels make card and window overlap. For a card 250 wide and a window 292 wide, window
    // x 100 gives 388 and x 1000 gives 754.
    const int x = window.x() < cardWidth ? window.x() + window.width() - 4 : window.x() - cardWidth + 4;
    return QPoint(x, window.y() + 30);
}

namespace {
QRect SlidUp(const QRect& frame)
{
    // The old top cancels out: the new top is 8 minus the height, so -593 for a height of 601.
    return frame.translated(0, kDockedVisible - frame.height() - frame.top());
}
QRect AtTop(const QRect& frame)
{
    return frame.translated(0, -frame.top());
}
}  // namespace

DockAction OnLeave(const QRect& frame, bool cursorInside, bool autoHide, bool alwaysOnFront, bool menuOpen,
                   bool topmostWhileDocked)
{
    DockAction action;
    if (autoHide && frame.top() <= 0 && !cursorInside) {
        // An open menu holds back the slide only; the window is still raised above the others.
        if (!menuOpen) {
            action.slide = true;
            action.slideTo = SlidUp(frame);
        }
        // The flag marks topmost as owed to docking alone, so it is not set when the user's
        // setting already asks for it.
        if (!alwaysOnFront)
            action.topmostWhileDocked = 1;
        action.topmost = 1;
        action.show = true;
    } else if (topmostWhileDocked) {
        action.topmost = alwaysOnFront ? 1 : 0;
        action.show = true;
        action.topmostWhileDocked = 0;
    }
    return action;
}

DockAction OnEnter(const QRect& frame, bool cursorInside, bool autoHide, bool animationIdle)
{
    DockAction action;
    // Waiting for an idle animation keeps a running slide from being restarted halfway.
    if (autoHide && animationIdle && frame.top() < 0 && cursorInside) {
        action.slide = true;
        action.slideTo = AtTop(frame);
        action.activate = true;
    }
    return action;
}

DockAction OnSettingsChanged(const QRect& frame, bool cursorInside, bool autoHide, bool alwaysOnFront)
{
    DockAction action;
    action.show = true;
    if (!autoHide) {
        if (frame.top() < 0) {
            action.slide = true;
            action.slideTo = AtTop(frame);
            action.activate = true;
        }
        action.topmost = alwaysOnFront ? 1 : 0;
    } else if (frame.top() != 0 || cursorInside) {
        // Auto-hide is on, but the window is off the edge or under the mouse, so it stays put and
        // a later OnLeave decides on sliding.
        action.topmost = alwaysOnFront ? 1 : 0;
    } else {
        action.slide = true;
        action.slideTo = SlidUp(frame);
        action.topmostWhileDocked = 1;
        action.topmost = 1;
    }
    return action;
}

}  // namespace MainWindowGeometry
}  // namespace KOVXU
