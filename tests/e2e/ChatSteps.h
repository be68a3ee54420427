// What the program-level suites do in the chat windows as a person does: open the chat with a
// friend row, find a node of a window, type and send a text, read the message view, close it.
#pragma once

#include "tests/e2e/TwoPeople.h"

#include <gtest/gtest.h>

#include <QtCore/QPoint>
#include <QtCore/QThread>
#include <QtGui/QImage>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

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

// The program's window titled `title`, moved to the person's chat place once it shows; its node,
// or an empty node when none came. The window is found by its title: a window just put up may not
// know yet where the window manager placed it, so the places of its nodes hold only once it moved.
inline Node PlacedWindow(const Person& who, const QString& title, int ms = 10000)
{
    Node placed;
    mireltest::WaitFor(
        [&] {
            const Node dialog = who.WaitNode(Role("dialog", title), 1000);
            if (dialog.role.isEmpty())
                return false;
            if (dialog.rect.x() == 300) {
                placed = dialog;
                return true;
            }
            who.PlaceTitled(title);  // once the window is mapped, the move takes
            return false;
        },
        ms * Slowdown());
    return placed;
}

// Whether the window titled `title` opens beside the person's main panel, as the panel's other
// dialogs do (against its right or left edge, clear of it), within `ms` (times Slowdown()), as it
// stands before anyone moves it.
inline bool OpensBesidePanel(const Person& who, const QString& title, int ms = 10000)
{
    return mireltest::WaitFor(
        [&] {
            const Node dialog = who.WaitNode(Role("dialog", title), 1000);
            Node panel;
            for (const Node& n : who.Tree())
                if (n.depth == 1 && n.windowIndex == 0)
                    panel = n;
            if (dialog.role.isEmpty() || panel.role.isEmpty() || !dialog.rect.isValid() ||
                dialog.rect.intersects(panel.rect))
                return false;
            return std::abs(dialog.rect.left() - panel.rect.right()) <= 3 ||
                   std::abs(panel.rect.left() - dialog.rect.right()) <= 3;
        },
        ms * Slowdown());
}

// Ticks the friend row named `name` in the share picker titled `pick` and presses its "确定". The
// row's name is painted by the widget laid over it, its check box at its left.
inline void ShareWith(const Person& who, const QString& pick, const QString& name)
{
    const Node row = who.WaitNode(
        [&](const Node& n) { return n.window == pick && n.role == "table cell" && n.name == name; });
    ASSERT_FALSE(row.role.isEmpty()) << Describe(who.Tree()).toStdString();
    who.Raise(row);
    input::Click(QPoint(row.rect.x() + 32, row.Centre().y()));
    const Node ok = who.WaitNode(
        [&](const Node& n) { return n.window == pick && n.role == "push button" && n.name == U("确定"); });
    ASSERT_FALSE(ok.role.isEmpty()) << Describe(who.Tree()).toStdString();
    who.Raise(ok);
    input::Click(ok.Centre());
}

// The open chat window with `name` (its title), at the person's chat place; an empty node when none
// came.
inline Node ChatWindow(const Person& who, const QString& name, int ms = 10000)
{
    return PlacedWindow(who, name, ms);
}

// The broadcast window, opened from the panel's broadcast button and put at the person's chat place;
// an empty node when it did not come.
inline Node OpenBroadcastWindow(Person& who)
{
    const Node button = who.WaitNode([](const Node& n) {
        return n.windowIndex == 0 && n.description == U("广播") && n.role == "push button";
    });
    if (button.role.isEmpty())
        return Node();
    who.Raise(button);
    input::Click(button.Centre());
    return ChatWindow(who, U("广播"), 20000);
}

// Opens the person's broadcast window, types `text` into its composer (the uppermost text of the
// window) and sends it; the window's node, or an empty node when it or its composer did not come.
inline Node PublishBroadcast(Person& who, const QString& text)
{
    const Node window = OpenBroadcastWindow(who);
    if (window.role.isEmpty())
        return window;
    Node editor;
    for (const Node& n : who.Tree())
        if (n.windowIndex == window.windowIndex && n.role == "text" &&
            (editor.role.isEmpty() || n.rect.top() < editor.rect.top()))
            editor = n;
    const Node send = InWindow(who, window, Role("push button", U("发送")));
    if (editor.role.isEmpty() || send.role.isEmpty())
        return Node();
    who.Raise(editor);
    input::Click(editor.Centre());
    input::Type(text);
    who.Raise(send);
    input::Click(send.Centre());
    return window;
}

// The rows of the friends tab, top to bottom.
inline Nodes FriendRows(const Person& who)
{
    Nodes rows;
    for (const Node& n : who.Tree())
        if (n.role == "table cell" && n.windowIndex == 0)
            rows.push_back(n);
    std::sort(rows.begin(), rows.end(),
              [](const Node& a, const Node& b) { return a.rect.top() < b.rect.top(); });
    return rows;
}

// Chooses an entry of the menu of `row`: `steps` presses of Down from the menu's start, or of Up
// from its end when negative, then Return. A popped-up menu is not among the program's windows for
// the accessibility interface, so the entry is chosen with the arrow keys; a later `attempt` gives
// the menu longer to come up.
inline void ChooseFromMenu(const Person& who, const Node& row, int steps, int attempt = 1)
{
    who.Raise(row);
    input::Click(row.Centre(), 3);
    QThread::msleep(500 * attempt * Slowdown());
    for (int i = 0; i < std::abs(steps); ++i)
        input::Key(steps > 0 ? "Down" : "Up");
    input::Key("Return");
}

// As above until the dialog titled `title` shows, in up to three rounds (a menu that came up late
// misses its keys).
inline void ChooseFromMenuUntil(const Person& who, const Node& row, int steps, const QString& title)
{
    for (int attempt = 1; attempt <= 3 && !who.Showing(Role("dialog", title)); ++attempt) {
        ChooseFromMenu(who, row, steps, attempt);
        who.WaitNode(Role("dialog", title), 3000);
    }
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
    // A new window is built and fills its message view before it shows: on busy cores that takes
    // longer than finding a window that is open already.
    return ChatWindow(who, name, 20000);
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

// What the message view of the chat window `chat` shows, as a person copies it: a right click in the
// view, "全选" from its menu, a right click again and "复制" (a popped-up menu is not among a
// program's windows for the accessibility interface, so its entries are chosen with the arrow keys;
// the copy is tried again when the menu came up too late for the keys). The text and the HTML form
// of the copy; empty when nothing could be copied. CopyAt does it at a point of a view.
inline std::pair<QString, QString> CopyAt(const Person& who, const QPoint& inView)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        who.ScreenOf().SetClipboardText(QString());
        // With nothing selected "复制" is disabled and the first arrow key lands on "全选";
        // once all is selected it lands on "复制".
        // The menu is a window of its own: the keys go once it shows, and the next step waits
        // until it has gone (each within a bound, past which it goes on as the menu had come).
        for (int step = 0; step < 2; ++step) {
            const int windows = who.ShownWindows();
            input::Click(inView, 3);
            mireltest::WaitFor([&] { return who.ShownWindows() > windows; }, 400 + 300 * attempt);
            input::Key("Down");
            input::Key("Return");
            mireltest::WaitFor([&] { return who.ShownWindows() <= windows; }, 500);
        }
        // Blanks typed into a message are kept as no-break spaces.
        const QString text = who.ScreenOf().ClipboardText().replace(QChar(0xa0), ' ');
        if (!text.trimmed().isEmpty())
            return {text, who.ScreenOf().ClipboardHtml()};
    }
    return {};
}

inline std::pair<QString, QString> CopyView(const Person& who, const Node& chat)
{
    // The view lies between the title bar and the tool row over the input.
    const Node tools = InWindow(who, chat, Tip(U("发送表情")));
    if (tools.role.isEmpty())
        return {};
    who.Raise(tools);
    // Where the window is now: it can have been moved or mapped anew since `chat` was read.
    const Node now = who.WaitNode(
        [&](const Node& n) { return n.role == chat.role && n.name == chat.name && n.depth == chat.depth; },
        1000);
    const QRect window = now.role.isEmpty() ? chat.rect : now.rect;
    return CopyAt(who, QPoint(window.x() + 200, (window.y() + 110 + tools.rect.top()) / 2));
}

// Copies the message view until `done` holds for the copy (text, HTML) or the bound passes; the
// last copy.
inline std::pair<QString, QString> WaitCopy(const Person& who, const Node& chat,
                                            const std::function<bool(const QString&, const QString&)>& done,
                                            int ms = 15000)
{
    std::pair<QString, QString> copy;
    mireltest::WaitFor(
        [&] {
            copy = CopyView(who, chat);
            return done(copy.first, copy.second);
        },
        ms * Slowdown());
    return copy;
}

// Waits until the open chat `chat` of `who` shows `text`.
inline bool Shows(const Person& who, const Node& chat, const QString& text)
{
    return WaitCopy(who, chat, [&](const QString& t, const QString&) { return t.contains(text); })
        .first.contains(text);
}

// Closes a chat window with its close button.
inline void CloseChat(const Person& who, const Node& chat)
{
    input::Click(InWindow(who, chat, Tip(U("关闭"))).Centre());
    ASSERT_TRUE(mireltest::WaitFor([&] { return !who.Showing(Role("dialog", chat.name)); }, 5000));
}

// Where the picture `part` stands in the grab `image` (its top-left corner), or (-1, -1): every
// other pixel compared within 40 per channel, transparent pixels of `part` skipped. For what a
// window paints and the accessibility tree does not list (the play sign of a voice clip).
inline QPoint FindPicture(const QImage& image, const QImage& part)
{
    const QImage a = image.convertToFormat(QImage::Format_ARGB32);
    const QImage b = part.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y + b.height() <= a.height(); ++y)
        for (int x = 0; x + b.width() <= a.width(); ++x) {
            bool same = true;
            for (int j = 0; same && j < b.height(); j += 2)
                for (int i = 0; same && i < b.width(); i += 2) {
                    const QRgb p = b.pixel(i, j);
                    if (qAlpha(p) < 250)
                        continue;
                    const QRgb q = a.pixel(x + i, y + j);
                    same = std::abs(qRed(p) - qRed(q)) < 40 && std::abs(qGreen(p) - qGreen(q)) < 40 &&
                           std::abs(qBlue(p) - qBlue(q)) < 40;
                }
            if (same)
                return QPoint(x, y);
        }
    return QPoint(-1, -1);
}

}  // namespace e2e
