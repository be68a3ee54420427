// The step of the hostile cases that answers a friend's file offer in a chat window.
#pragma once

#include "tests/e2e/ChatSteps.h"

#include <gtest/gtest.h>

namespace e2e {

// Clicks "接收" on the offer of the file page of the chat window titled `title` (a finished
// transfer leaves the page, so the offer is its first row). The rows are widgets inside a tree
// view, which the accessibility tree does not list: the link is found where it shows, at the
// right of the row's last line.
inline void AcceptOffer(Person& alice, const QString& title)
{
    const Node chat = ChatWindow(alice, title);
    ASSERT_FALSE(chat.role.isEmpty());
    const Node page = alice.WaitNode(
        [&](const Node& n) {
            return n.windowIndex == chat.windowIndex && n.role == "check box" && n.name == U("传送文件") &&
                   n.states.contains("checked");
        },
        15000);
    ASSERT_FALSE(page.role.isEmpty()) << Describe(alice.Tree()).toStdString();
    alice.Raise(page);
    // The click waits for the link to show: after a first offer the page is open already, and
    // the next offer's row may not be on it yet. The page's background is plain; the link's
    // text is not.
    const QPoint link(page.rect.right() - 53, page.rect.bottom() + 91);
    const QRect around(link - QPoint(12, 6), QSize(24, 12));
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            const QImage shown = alice.ScreenOf().Grab(around);
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (shown.pixel(x, y) != shown.pixel(0, 0))
                        return true;
            return false;
        },
        15000 * Slowdown()))
        << "no offer shows on the file page of " << title.toStdString();
    input::Click(link);
}

}  // namespace e2e
