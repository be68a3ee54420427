// What the program-level suites of groups do in the group tab and the group windows as a person
// does: log in, open the tab on a page, choose from its create menu, tick a friend in a member
// picker, open a group's chat window from its row, press a button of a titled window, read a view.
#pragma once

#include "tests/e2e/ChatSteps.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <functional>
#include <string>

namespace e2e {

struct GroupSteps
{
    static void LogIn(Person& who, int column)
    {
        ASSERT_TRUE(who.Start()) << who.Error().toStdString();
        who.Arrange(column);
        ASSERT_TRUE(who.LogIn()) << who.Error().toStdString();
    }

    static std::string Tree(const Person& who) { return Describe(who.Tree()).toStdString(); }

    // The first node of the window titled `title` that matches, waiting up to `ms`.
    static Node InTitled(const Person& who, const QString& title,
                         const std::function<bool(const Node&)>& match, int ms = 10000)
    {
        return who.WaitNode([&](const Node& n) { return n.window == title && match(n); }, ms);
    }

    static std::function<bool(const Node&)> LabelHas(const QString& part)
    {
        return [part](const Node& n) { return n.role == "label" && n.name.contains(part); };
    }

    // Clicks the node of the window titled `title` that matches, with that window at the person's
    // place and on top (both programs put their dialogs up at the same place).
    static bool Press(const Person& who, const QString& title, const std::function<bool(const Node&)>& match)
    {
        if (PlacedWindow(who, title, 20000).role.isEmpty())
            return false;
        const Node b = InTitled(who, title, match);
        if (b.role.isEmpty())
            return false;
        who.Raise(b);
        input::Click(b.Centre());
        return true;
    }

    static bool Press(const Person& who, const QString& title, const QString& button)
    {
        return Press(who, title, Role("push button", button));
    }

    // The main panel's group tab, on the page whose button is named `page` ("群组" or "聊吧").
    static void OpenGroupTab(const Person& who, const QString& page)
    {
        const Node tab = who.WaitNode([](const Node& n) {
            return n.windowIndex == 0 && n.role == "check box" && n.description == U("群组");
        });
        ASSERT_FALSE(tab.role.isEmpty()) << Tree(who);
        who.Raise(tab);
        input::Click(tab.Centre());
        const Node button = who.WaitNode(
            [&](const Node& n) { return n.windowIndex == 0 && n.role == "check box" && n.name == page; });
        ASSERT_FALSE(button.role.isEmpty()) << Tree(who);
        input::Click(button.Centre());
    }

    // The main panel's recent tab.
    static void OpenRecentTab(const Person& who)
    {
        const Node tab = who.WaitNode(Tip(U("最近联系好友")));
        ASSERT_FALSE(tab.role.isEmpty()) << Tree(who);
        who.Raise(tab);
        input::Click(tab.Centre());
    }

    // Chooses the `entry`th entry (from 1) of the group tab's create menu; the window it opens,
    // titled `title`. A popped-up menu is not among a program's windows for the accessibility
    // interface, so the entry is chosen with the arrow keys, again when the menu came up too late.
    static Node CreateFromMenu(const Person& who, int entry, const QString& title)
    {
        const Node create = who.WaitNode([](const Node& n) {
            return n.windowIndex == 0 && n.role == "push button" && n.description == U("创建群组、聊吧");
        });
        if (create.role.isEmpty())
            return Node();
        for (int attempt = 1; attempt <= 3; ++attempt) {
            who.Raise(create);
            input::Click(create.Centre());
            QThread::msleep(400 * attempt * Slowdown());
            for (int i = 0; i < entry; ++i)
                input::Key("Down");
            input::Key("Return");
            const Node opened = who.WaitNode(Role("dialog", title), 5000);
            if (!opened.role.isEmpty())
                return opened;
            input::Key("Escape");
        }
        return Node();
    }

    // Ticks the friend named `name` in the member picker titled `title`. The row's name is painted
    // by the widget laid over it, whose check box sits at its left after a margin of 25 pixels.
    static void Tick(const Person& who, const QString& title, const QString& name)
    {
        const Node row = InTitled(who, title, Role("table cell", name));
        ASSERT_FALSE(row.role.isEmpty()) << Tree(who);
        who.Raise(row);
        input::Click(QPoint(row.rect.x() + 32, row.Centre().y()));
    }

    // The row named `name` of the person's group tab, opened by a double click; the chat window,
    // moved to the person's chat place.
    static Node OpenFromTab(Person& who, const QString& name)
    {
        const Node row = who.WaitNode(
            [&](const Node& n) { return n.windowIndex == 0 && n.role == "table cell" && n.name == name; },
            20000);
        if (row.role.isEmpty())
            return Node();
        who.Raise(row);
        input::DoubleClick(row.Centre());
        return ChatWindow(who, name, 20000);
    }

    // The copy of a message view shows `text` after the sender's name.
    static bool ShowsFrom(const Person& who, const Node& chat, const QString& sender, const QString& text)
    {
        const auto copy = WaitCopy(who, chat, [&](const QString& t, const QString&) {
            return t.contains(text) && t.indexOf(sender) >= 0 && t.indexOf(sender) < t.indexOf(text);
        });
        return copy.first.contains(text) && copy.first.indexOf(sender) < copy.first.indexOf(text);
    }
};

}  // namespace e2e
