// The main window's geometry rules as plain functions of rectangles, so they can be checked
// without a screen: the start size and position, following a changed work area, the border
// strips that drag and resize the frameless window, the place of the self card, and the docking
// decisions at the top screen edge (what to slide where, and whether to stay on top).
#pragma once

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

namespace KOVXU {
namespace MainWindowGeometry {

// Pixels of the border strips that resize the window.
constexpr int kBorder = 3;
// Pixels that stay visible of a window slid up behind the top edge.
constexpr int kDockedVisible = 8;

struct StartPlacement
{
    QSize size;
    QPoint position;
    bool restored = false;  // the position came from the stored one
};

// Start size and position in the work area; stored is the remembered position when there is one.
// The stored place is the window's earlier start position less 10 pixels each way, so a stored
// place that is used puts the window at stored + (10, 10), moved back inside the work area where
// that would leave part of the window outside it.
StartPlacement StartPosition(const QRect& workArea, bool haveStored, const QPoint& stored);

// The window's geometry after the work area changed from oldArea to newArea; g is the current
// geometry and minimumHeight the window's smallest height. A window near the right edge of a
// work area that is at least as wide as before keeps its distance from that edge; in a work
// area that lost width or height a window that sticks out moves left, falls to its minimum
// height and moves up, in that order. Unchanged when nothing needs to move.
QRect FollowWorkArea(const QRect& oldArea, const QRect& newArea, const QRect& g, int minimumHeight);

enum class Zone { None, Inner, Top, Right, Bottom, Left };
// Where a press at p (window coordinates) falls in a window of the size.
Zone HitZone(const QSize& size, const QPoint& p);
// The edges a border zone resizes; none for Inner and None.
Qt::Edges ZoneEdges(Zone zone);

// The hover spot of the head picture that shows the self card.
constexpr QRect kHeadHoverSpot{14, 24, 50, 50};
// Top-left corner of the self card beside the window: on the right when there is no room on the
// left, otherwise on the left, 30 pixels below the window's top.
QPoint SelfCardPosition(const QRect& window, int cardWidth);

// What the window does at a docking step.
struct DockAction
{
    bool slide = false;
    QRect slideTo;                // the geometry to slide to, when slide is true
    int topmost = -1;             // -1 unchanged, 0 not above the others, 1 above the others
    int topmostWhileDocked = -1;  // new value of the flag, -1 unchanged
    bool activate = false;
    bool show = false;
};

// The mouse left the window. frame is the window's frame geometry.
DockAction OnLeave(const QRect& frame, bool cursorInside, bool autoHide, bool alwaysOnFront, bool menuOpen,
                   bool topmostWhileDocked);
// The mouse entered the window.
DockAction OnEnter(const QRect& frame, bool cursorInside, bool autoHide, bool animationIdle);
// The docking or always-on-top setting changed.
DockAction OnSettingsChanged(const QRect& frame, bool cursorInside, bool autoHide, bool alwaysOnFront);

}  // namespace MainWindowGeometry
}  // namespace KOVXU
