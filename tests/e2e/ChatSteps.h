// What the program-level suites do in the chat windows as a person does: open the chat with a
// friend row, find a node of a window, type and send a text.
#pragma once

#include "tests/e2e/TwoPeople.h"

#include <gtest/gtest.h>

#include <functional>

namespace e2e {

// The first node of the window `window` that matches, waiting up to `ms`.
inline Node InWindow(const Person& who, const Node& window, const std::function<bool(const Node&)>& match,
                     int ms = 5000)
{
    return who.WaitNode([&](const Node& n) { return n.windowIndex == window.windowIndex && match(n); }, ms);
}

// Nodes by their tool tip.
inline std::function<bool(const Node&)> Tip(const QString& tip)
{
    return [tip](const Node& n) { return n.description == tip; };
}

// The open chat window with `name`, moved to the person's chat place; an empty node when none came.
inline Node ChatWindow(Person& who, const QString& name, int ms = 10000)
{
    Node placed;
    mireltest::WaitFor(
        [&] {
            const Node dialog = who.WaitNode(Role("dialog", name), 1000);
            if (dialog.role.isEmpty())
                return false;
            if (dialog.rect.x() == 300) {
                placed = dialog;
                return true;
            }
            who.PlaceChat(dialog);  // once the window is mapped, the move takes
            return false;
        },
        ms * Slowdown());
    return placed;
}

// Opens the chat with the friend row named `name` by a double click and puts the window at the
// person's chat place; the window's node (a dialog titled with the name) or an empty node.
inline Node OpenChat(Person& who, const QString& name)
{
    const Node row = who.WaitNode(Role("table cell", name));
    if (row.role.isEmpty())
        return Node();
    who.Raise(row);
    input::DoubleClick(row.Centre());
    return ChatWindow(who, name);
}

// Types a text into the chat input of `chat` and presses the send button.
inline void SendText(const Person& who, const Node& chat, const QString& text)
{
    const Node edit = InWindow(who, chat, Role("text"));
    const Node send = InWindow(who, chat, Role("push button", U("发送")));
    ASSERT_FALSE(edit.role.isEmpty() || send.role.isEmpty()) << Describe(who.Tree()).toStdString();
    who.Raise(edit);
    input::Click(edit.Centre());
    input::Type(text);
    input::Click(send.Centre());
}

}  // namespace e2e
