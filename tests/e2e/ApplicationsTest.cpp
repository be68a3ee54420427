// alice against the local operator, whose address book keeps three applications (Weather, Notes,
// Games): the panel's application box lists none of hers yet; its add tile opens the application
// centre with the three; the badge of one adds it, and the box then shows it.
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/TwoPeople.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

namespace {

using e2e::Node;
using e2e::U;

class Applications : public e2e::TwoPeople
{
};

TEST_F(Applications, TheCentreListsTheAddressBooksApplicationsAndOneAddedShowsInTheBox)
{
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    const Node box = alice->WaitNode(e2e::Tip(U("应用盒子")));
    ASSERT_FALSE(box.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    e2e::input::Click(box.Centre());
    // The box's page: her applications (none yet) and the add tile after them, 60 px square.
    const Node add = alice->WaitNode(
        [](const Node& n) {
            return n.windowIndex == 0 && n.role == "label" && n.name.isEmpty() && n.rect.width() == 60 &&
                   n.rect.height() == 60;
        },
        15000);
    ASSERT_FALSE(add.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const auto inBox = [](const Node& n) {
        return n.windowIndex == 0 && n.role == "push button" && n.name == "Notes";
    };
    EXPECT_TRUE(alice->WaitNode(inBox, 500).role.isEmpty());
    e2e::input::Click(add.Centre());

    // The centre lists the three.
    const Node centre = e2e::PlacedWindow(*alice, U("添加应用"), 15000);
    ASSERT_FALSE(centre.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    for (const char* name : {"Weather", "Notes", "Games"})
        EXPECT_FALSE(e2e::InWindow(*alice, centre, e2e::Role("push button", name), 15000).role.isEmpty())
            << name << "\n"
            << e2e::Describe(alice->Tree()).toStdString();

    // The badge at the top right of a tile shows while the pointer rests on it; its click adds.
    const Node notes = e2e::InWindow(*alice, centre, e2e::Role("push button", "Notes"));
    ASSERT_FALSE(notes.role.isEmpty());
    alice->Raise(notes);
    const QPoint badge(notes.rect.right() - 7, notes.rect.top() + 10);
    e2e::input::Xdo({"mousemove", QString::number(badge.x()), QString::number(badge.y())});
    QThread::msleep(500);
    e2e::input::Click(badge);
    EXPECT_FALSE(alice->WaitNode(inBox, 15000).role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
}

}  // namespace
