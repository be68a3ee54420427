// The main window's geometry rules without a screen: start placement, following the work area,
// the border strips, the self card's place and the docking decisions at the top edge.
#include "client/UI/MainWindow/MainWindowGeometry.h"

#include <gtest/gtest.h>

namespace {

using namespace KOVXU::MainWindowGeometry;

TEST(MainWindowGeometry, StartPosition)
{
    struct Case
    {
        QRect area;
        bool stored;
        QPoint at;
        QSize size;
        QPoint position;
        bool restored;
    };
    const Case cases[] = {
        // nothing stored: 350 from the right, 20 from the top
        {QRect(0, 0, 1280, 984), false, QPoint(), QSize(292, 601), QPoint(930, 20), false},
        // stored inside the screen: 10 pixels further each way
        {QRect(0, 0, 1280, 984), true, QPoint(400, 100), QSize(292, 601), QPoint(410, 110), true},
        // stored x not below width - 292: ignored
        {QRect(0, 0, 1280, 984), true, QPoint(988, 100), QSize(292, 601), QPoint(930, 20), false},
        // used, but 10 pixels further would stick out at the right: kept inside
        {QRect(0, 0, 1280, 984), true, QPoint(987, 100), QSize(292, 601), QPoint(988, 110), true},
        // kept from a screen left of and above this one that is gone: brought back on screen
        {QRect(0, 0, 1280, 984), true, QPoint(-2000, -500), QSize(292, 601), QPoint(0, 0), true},
        // too low for the window's height: moved up until it fits
        {QRect(0, 0, 1280, 984), true, QPoint(400, 900), QSize(292, 601), QPoint(410, 383), true},
        // stored y not below the height: ignored
        {QRect(0, 0, 1280, 984), true, QPoint(100, 984), QSize(292, 601), QPoint(930, 20), false},
        // a short work area: 40 pixels less than its height
        {QRect(0, 0, 1024, 560), false, QPoint(), QSize(292, 520), QPoint(674, 20), false},
        {QRect(0, 0, 1024, 601), false, QPoint(), QSize(292, 561), QPoint(674, 20), false},
        {QRect(0, 0, 1024, 602), false, QPoint(), QSize(292, 601), QPoint(674, 20), false},
    };
    for (const Case& c : cases) {
        const StartPlacement p = StartPosition(c.area, c.stored, c.at);
        EXPECT_EQ(p.size, c.size) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(p.position, c.position) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(p.restored, c.restored) << c.at.x() << "," << c.at.y();
    }
}

TEST(MainWindowGeometry, FollowWorkArea)
{
    const QRect old(0, 0, 1280, 984);
    // Wider: a window near the right edge keeps its distance from it.
    const QRect nearRight(old.right() - 30 - 292, 100, 293, 600);
    const QRect wider(0, 0, 1600, 984);
    EXPECT_EQ(FollowWorkArea(old, wider, nearRight, 600), QRect(wider.right() - 293 - 30, 100, 293, 600));
    // Wider: a window nearer the left edge stays.
    const QRect nearLeft(40, 100, 293, 600);
    EXPECT_EQ(FollowWorkArea(old, wider, nearLeft, 600), nearLeft);
    // Wider while sticking out to the right: the distance counts as 0.
    const QRect out(1100, 100, 293, 600);
    EXPECT_EQ(FollowWorkArea(old, wider, out, 600).left(), wider.right() - 293);
    // Narrower and lower: inside stays; sticking out moves left, then shrinks to the minimum
    // height, then moves up by what still sticks out.
    const QRect smaller(0, 0, 1024, 700);
    EXPECT_EQ(FollowWorkArea(old, smaller, QRect(10, 10, 293, 600), 600), QRect(10, 10, 293, 600));
    EXPECT_EQ(FollowWorkArea(old, smaller, QRect(900, 10, 293, 600), 600), QRect(731, 10, 293, 600));
    EXPECT_EQ(FollowWorkArea(old, smaller, QRect(10, 300, 293, 800), 500), QRect(10, 200, 293, 500));
    EXPECT_EQ(FollowWorkArea(old, smaller, QRect(10, 150, 293, 800), 500), QRect(10, 150, 293, 500));
    // As wide as before but lower (a task bar added at the bottom): fitted the same way.
    const QRect lower(0, 0, 1280, 700);
    EXPECT_EQ(FollowWorkArea(old, lower, QRect(10, 300, 293, 800), 500), QRect(10, 200, 293, 500));
    EXPECT_EQ(FollowWorkArea(old, lower, QRect(10, 10, 293, 600), 500), QRect(10, 10, 293, 600));
}

TEST(MainWindowGeometry, BorderStrips)
{
    const QSize s(293, 600);
    struct Case
    {
        QPoint p;
        Zone zone;
    };
    const Case cases[] = {{{3, 3}, Zone::Inner},      {{150, 300}, Zone::Inner}, {{289, 596}, Zone::Inner},
                          {{150, 0}, Zone::Top},      {{150, 2}, Zone::Top},     {{290, 300}, Zone::Right},
                          {{150, 597}, Zone::Bottom}, {{0, 300}, Zone::Left},    {{2, 300}, Zone::Left},
                          {{1, 1}, Zone::None},       {{291, 598}, Zone::None}};
    for (const Case& c : cases)
        EXPECT_EQ(HitZone(s, c.p), c.zone) << c.p.x() << "," << c.p.y();
    EXPECT_EQ(ZoneEdges(Zone::Top), Qt::TopEdge);
    EXPECT_EQ(ZoneEdges(Zone::Left), Qt::LeftEdge);
    EXPECT_EQ(ZoneEdges(Zone::Inner), Qt::Edges());
}

TEST(MainWindowGeometry, SelfCardBesideTheWindow)
{
    // No room on the left: on the right, 4 pixels over the window's edge.
    EXPECT_EQ(SelfCardPosition(QRect(100, 50, 293, 600), 260), QPoint(389, 80));
    // Room on the left.
    EXPECT_EQ(SelfCardPosition(QRect(700, 50, 293, 600), 260), QPoint(444, 80));
}

TEST(MainWindowGeometry, DockingSteps)
{
    const QRect at(500, -3, 293, 600);
    // Leaving a docked window slides it up to leave 8 pixels and puts it on top; with always-on-top
    // off it remembers that it is on top only for the docking.
    DockAction a = OnLeave(at, false, true, false, false, false);
    EXPECT_TRUE(a.slide);
    EXPECT_EQ(a.slideTo, QRect(500, 8 - 600, 293, 600));
    EXPECT_EQ(a.topmost, 1);
    EXPECT_EQ(a.topmostWhileDocked, 1);
    a = OnLeave(at, false, true, true, false, false);
    EXPECT_EQ(a.topmostWhileDocked, -1);
    EXPECT_EQ(a.topmost, 1);
    // y = 0 counts as docked.
    EXPECT_TRUE(OnLeave(QRect(500, 0, 293, 600), false, true, true, false, false).slide);
    // An open menu keeps the window where it is, but it is still put on top.
    a = OnLeave(at, false, true, false, true, false);
    EXPECT_FALSE(a.slide);
    EXPECT_EQ(a.topmost, 1);
    // Auto-hide off, or the cursor still inside, or not at the edge: nothing slides.
    EXPECT_FALSE(OnLeave(at, false, false, true, false, false).slide);
    EXPECT_FALSE(OnLeave(at, true, true, true, false, false).slide);
    // Dragged down again after a docking: the next leave gives the on-top state back.
    a = OnLeave(QRect(500, 50, 293, 600), false, true, false, false, true);
    EXPECT_FALSE(a.slide);
    EXPECT_EQ(a.topmost, 0);
    EXPECT_EQ(a.topmostWhileDocked, 0);
    EXPECT_EQ(OnLeave(QRect(500, 50, 293, 600), false, true, false, false, false).topmost, -1);

    // Entering a slid-up window slides it back to y = 0 and activates it, unless a slide runs.
    const QRect up(500, 8 - 600, 293, 600);
    a = OnEnter(up, true, true, true);
    EXPECT_TRUE(a.slide);
    EXPECT_EQ(a.slideTo, QRect(500, 0, 293, 600));
    EXPECT_TRUE(a.activate);
    EXPECT_FALSE(OnEnter(up, true, true, false).slide);
    EXPECT_FALSE(OnEnter(QRect(500, 0, 293, 600), true, true, true).slide);
    EXPECT_FALSE(OnEnter(up, true, false, true).slide);
}

TEST(MainWindowGeometry, SettingsChange)
{
    const QRect up(500, 8 - 600, 293, 600);
    // Auto-hide turned off: a slid-up window comes back; on top by the setting.
    DockAction a = OnSettingsChanged(up, false, false, false);
    EXPECT_TRUE(a.slide);
    EXPECT_EQ(a.slideTo.top(), 0);
    EXPECT_EQ(a.topmost, 0);
    EXPECT_TRUE(a.show);
    EXPECT_FALSE(OnSettingsChanged(QRect(500, 40, 293, 600), false, false, true).slide);
    // Auto-hide on at y = 0 with the cursor outside: slides up and stays on top for the docking.
    a = OnSettingsChanged(QRect(500, 0, 293, 600), false, true, false);
    EXPECT_TRUE(a.slide);
    EXPECT_EQ(a.slideTo.top(), 8 - 600);
    EXPECT_EQ(a.topmostWhileDocked, 1);
    EXPECT_EQ(a.topmost, 1);
    // Elsewhere, or with the cursor inside: only the on-top setting.
    a = OnSettingsChanged(QRect(500, 0, 293, 600), true, true, false);
    EXPECT_FALSE(a.slide);
    EXPECT_EQ(a.topmost, 0);
    EXPECT_EQ(OnSettingsChanged(QRect(500, 90, 293, 600), false, true, true).topmost, 1);
}

}  // namespace
