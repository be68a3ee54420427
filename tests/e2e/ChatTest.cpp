// Two people, alice and bob, each with a Mirel of their own against one local operator, use the
// program with the mouse and the keyboard; every check reads what their windows show (or, where a
// window shows a file, the program's own files).
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/StoredMessages.h"
#include "tests/e2e/TwoPeople.h"

#include <gtest/gtest.h>

#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using e2e::ChatWindow;
using e2e::CloseChat;
using e2e::CopyAt;
using e2e::CopyView;
using e2e::Node;
using e2e::OpenChat;
using e2e::Person;
using e2e::SendText;
using e2e::Shows;
using e2e::Tip;
using e2e::WaitCopy;

using e2e::StoredMessages;
using e2e::U;

class Chat : public e2e::TwoPeople
{
protected:
    // Picks an entry of the person's own presence menu (the button beside the presence text under
    // the name on the main panel pops it up): its entries are 在线, 隐身, 离线 and the sounds switch.
    // A popped-up menu is not among a program's windows for the accessibility interface, so the
    // entry is chosen with the arrow keys, as a person using the keyboard does, and the presence
    // text shows the result.
    static void ChoosePresence(const Person& who, const QString& entry)
    {
        const QStringList entries = {U("在线"), U("隐身"), U("离线")};
        ASSERT_TRUE(entries.contains(entry));
        const Node button = PresenceButton(who);
        ASSERT_FALSE(button.role.isEmpty()) << e2e::Describe(who.Tree()).toStdString();
        who.Raise(button);
        e2e::input::Click(button.Centre());
        QThread::msleep(300);  // the menu pops up
        for (int i = 0; i <= entries.indexOf(entry); ++i)
            e2e::input::Key("Down");
        e2e::input::Key("Return");
        ASSERT_TRUE(ShowsOwnPresence(who, entry)) << "the main panel does not show " << entry.toStdString();
    }

    // The button that pops up the presence menu: beside the presence text ("[在线]") on the panel.
    static Node PresenceButton(const Person& who)
    {
        const e2e::Nodes tree = who.Tree();
        const Node* shown = nullptr;
        for (const Node& n : tree) {
            if (n.role == "label" && n.windowIndex == 0 && n.name.startsWith('['))
                shown = &n;
        }
        const Node* button = nullptr;
        for (const Node& n : tree) {
            if (shown && n.role == "push button" && n.windowIndex == 0 &&
                qAbs(n.rect.top() - shown->rect.top()) < 6 && n.rect.right() < shown->rect.left() &&
                (!button || n.rect.right() > button->rect.right()))
                button = &n;
        }
        return button ? *button : Node();
    }

    // Whether the own head picture at the top left of the main panel (left of the presence button)
    // shows the photo the operator keeps for every account: mostly its orange ground, of which the
    // default head has none.
    static bool ShowsOwnPhoto(const Person& who)
    {
        const Node button = PresenceButton(who);
        if (button.role.isEmpty())
            return false;
        const QRect head(button.rect.left() - 80, button.rect.top() - 10, 80, 60);
        return mireltest::WaitFor(
            [&] {
                const QImage image = who.ScreenOf().Grab(head);
                int orange = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) {
                        const QColor c = image.pixelColor(x, y);
                        orange += std::abs(c.red() - 255) < 24 && std::abs(c.green() - 187) < 24 &&
                                  std::abs(c.blue() - 74) < 24;
                    }
                return orange > 600;
            },
            5000 * e2e::Slowdown());
    }

    static bool ShowsOwnPresence(const Person& who, const QString& entry)
    {
        return !who.WaitNode([&](const Node& n) { return n.role == "label" && n.name == "[" + entry + "]"; },
                             5000)
                    .role.isEmpty();
    }

    // A node of the chat window `chat` (found again, as windows move and grow).
    static Node InChat(const Person& who, const Node& chat, const std::function<bool(const Node&)>& match)
    {
        return e2e::InWindow(who, chat, match);
    }

    // The same in the history page of the chat window (the right-hand page under its title).
    static std::pair<QString, QString> CopyHistory(const Person& who, const Node& chat)
    {
        const Node title = InChat(who, chat, [](const Node& n) {
            return n.role == "check box" && n.name == U("消息记录") && n.description.isEmpty();
        });
        if (title.role.isEmpty())
            return {};
        who.Raise(title);
        return CopyAt(who, QPoint(title.Centre().x(), title.rect.bottom() + 120));
    }

    // Picks the first emotion of the picker and sends it.
    static void SendEmotion(const Person& who, const Node& chat)
    {
        const Node button = InChat(who, chat, Tip(U("发送表情")));
        ASSERT_FALSE(button.role.isEmpty());
        e2e::input::Click(button.Centre());
        // The picker is a window of its own; its first tab's grid starts under the tabs.
        const Node tab = who.WaitNode(e2e::Role("check box", U("表情")), 5000);
        ASSERT_FALSE(tab.role.isEmpty()) << e2e::Describe(who.Tree()).toStdString();
        e2e::input::Click(QPoint(tab.rect.x() + 6, tab.rect.bottom() + 15));
        const Node send = InChat(who, chat, e2e::Role("push button", U("发送")));
        e2e::input::Click(send.Centre());
    }

    // Types a file's path into the file dialog titled `title` and opens it.
    static void ChooseFile(const Person& who, const QString& title, const QString& path)
    {
        const Node name = who.WaitNode(
            [&](const Node& n) {
                // The file dialog speaks the program's language ("文件名…") where Qt's translations
                // are installed, English elsewhere.
                return n.role == "text" && (n.name == "File name:" || n.name.startsWith(U("文件名"))) &&
                       n.window == title;
            },
            10000);
        ASSERT_FALSE(name.role.isEmpty()) << e2e::Describe(who.Tree()).toStdString();
        e2e::input::Click(name.Centre());
        e2e::input::Type(path);
        e2e::input::Key("Return");
        ASSERT_TRUE(mireltest::WaitFor([&] { return !who.Showing(e2e::Role("dialog", title)); }, 5000));
    }

    // Bob writes `bytes` into the file `name` of his home, both open their chat windows and he
    // offers her the file from his.
    void BobOffersAlice(const QString& name, const QByteArray& bytes, Node* aliceChat, Node* bobChat)
    {
        QFile file(bob->Home() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        *aliceChat = OpenChat(*alice, "Bob");
        ASSERT_FALSE(aliceChat->role.isEmpty());
        *bobChat = OpenChat(*bob, "Alice");
        ASSERT_FALSE(bobChat->role.isEmpty());
        e2e::input::Click(InChat(*bob, *bobChat, Tip(U("传送文件"))).Centre());
        ASSERT_NO_FATAL_FAILURE(ChooseFile(*bob, U("选择文件"), file.fileName()));
    }

    // The title of the file page of the chat window `chat` once the page shows (an offer opens
    // it); an empty node when it did not come.
    static Node FilePageTitle(const Person& who, const Node& chat)
    {
        return who.WaitNode(
            [&](const Node& n) {
                return n.windowIndex == chat.windowIndex && n.role == "check box" &&
                       n.name == U("传送文件") && n.states.contains("checked");
            },
            30000);
    }

    // Chooses a picture file in the picture dialog and sends it.
    static void SendPicture(const Person& who, const Node& chat, const QString& path)
    {
        const Node button = InChat(who, chat, Tip(U("发送图片")));
        ASSERT_FALSE(button.role.isEmpty());
        e2e::input::Click(button.Centre());
        ASSERT_NO_FATAL_FAILURE(ChooseFile(who, U("选择图片"), path));
        const Node send = InChat(who, chat, e2e::Role("push button", U("发送")));
        e2e::input::Click(send.Centre());
    }

    // The message blocks of a copied view, in order: each block's HTML from its "msg_" div on.
    static QStringList Blocks(const QString& html)
    {
        QStringList blocks;
        const QStringList parts = html.split("<div id=\"msg_");
        for (int i = 1; i < parts.size(); ++i) {
            if (!parts[i].startsWith("root_"))  // the wrapper of a batch of messages
                blocks << QString(parts[i]).replace("&nbsp;", " ").replace(QChar(0xa0), ' ');
        }
        return blocks;
    }

    // Whether a block shows its message as sent (the status beside it is past "发送中" and "重发！").
    static bool MarkedSent(const QString& block)
    {
        return block.contains(U("已发送")) || block.contains(U("已送达")) || block.contains(U("已阅读"));
    }

    static bool HasPicture(const QString& block) { return block.contains("cls_forscale"); }

    static bool HasEmotion(const QString& block) { return block.contains("/Resources/Emotion/"); }

    // Whether the head picture of the friend row named `name` moves (a friend's unread message makes
    // it shake): grabs of the head over a second differ.
    static bool RowBlinks(const Person& who, const QString& name)
    {
        const Node row = who.WaitNode(e2e::Role("table cell", name), 3000);
        if (row.role.isEmpty())
            return false;
        who.Raise(row);
        const QRect head(row.rect.x(), row.rect.y(), row.rect.height(), row.rect.height());
        const QImage first = who.ScreenOf().Grab(head);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 1500 * e2e::Slowdown()) {
            QThread::msleep(100);
            if (who.ScreenOf().Grab(head) != first)
                return true;
        }
        return false;
    }

    // Renames the friend of the row `name` from the row's menu ("修改备注名", third from its end).
    static void Rename(const Person& who, const QString& name, const QString& remark)
    {
        const Node row = who.WaitNode(e2e::Role("table cell", name));
        ASSERT_FALSE(row.role.isEmpty());
        e2e::ChooseFromMenu(who, row, -3);
        const Node ok = who.WaitNode(e2e::Role("push button", U("确定")), 5000);
        ASSERT_FALSE(ok.role.isEmpty()) << e2e::Describe(who.Tree()).toStdString();
        const Node edit =
            who.WaitNode([&](const Node& n) { return n.role == "text" && n.windowIndex == ok.windowIndex; });
        ASSERT_FALSE(edit.role.isEmpty()) << e2e::Describe(who.Tree()).toStdString();
        e2e::input::Click(edit.Centre());
        e2e::input::Key("ctrl+a");
        e2e::input::Type(remark);
        e2e::input::Click(ok.Centre());
        ASSERT_FALSE(who.WaitNode(e2e::Role("table cell", remark), 5000).role.isEmpty())
            << e2e::Describe(who.Tree()).toStdString();
    }

    // The signature under the name on the main panel: the panel's first text field (its tool tip is
    // the signature itself once one is set).
    static Node SignatureField(const Person& who)
    {
        return who.WaitNode([](const Node& n) { return n.role == "text" && n.windowIndex == 0; });
    }

    void SendTheThree(const Node& chat, const Node& bobChat, bool picture);
    // Alice and bob exchange the three texts of `conversation` in their open windows, close them and
    // both quit and start again; alice first renames bob "Bobby" and sets her signature when `edit`.
    void TalkAndRestart(const QStringList& conversation, bool edit);
};

TEST_F(Chat, PresenceReachesTheFriendWithinTwoSeconds)
{
    ASSERT_NO_FATAL_FAILURE(BothLogIn());
    // Within 2 s of bob's panel showing, each sees the other online.
    QElapsedTimer sinceLogin;
    sinceLogin.start();
    EXPECT_EQ(alice->WaitRowPresence("Bob", "online", 2000), QString("online"));
    EXPECT_EQ(bob->WaitRowPresence("Alice", "online", 2000), QString("online"));
    EXPECT_LT(sinceLogin.elapsed(), 2000 * e2e::Slowdown() + 1500);  // the reading itself takes a moment
    // Alice's own head on her panel is her photo, not the default head.
    EXPECT_TRUE(ShowsOwnPhoto(*alice)) << alice->Logs().toStdString();

    // Bob watches something full screen: the program turns him busy (the desktop here is shared,
    // so alice's program sees the full-screen window too and turns her busy as well).
    {
        QWidget film;
        film.setWindowTitle("film");
        film.showFullScreen();
        film.activateWindow();
        EXPECT_TRUE(ShowsOwnPresence(*bob, U("忙碌")));
        EXPECT_EQ(alice->WaitRowPresence("Bob", "busy", 2000 + 2000),
                  QString("busy"));  // the program looks every 2 s
    }
    // The film ends: back online.
    EXPECT_TRUE(ShowsOwnPresence(*bob, U("在线")));
    ASSERT_NO_FATAL_FAILURE(ChoosePresence(*bob, U("隐身")));
    // Invisible looks like offline to friends.
    EXPECT_EQ(alice->WaitRowPresence("Bob", "offline", 2000), QString("offline"));
}

// In the open windows alice sends a text, an emotion and a picture: her window shows the three in
// order, each marked sent, and bob's shows the text and the emotion (and, with `picture`, the
// picture as a picture).
void Chat::SendTheThree(const Node& chat, const Node& bobChat, bool picture)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 220));
    const QString path = alice->Home() + "/sunset.png";
    ASSERT_TRUE(image.save(path));
    SendText(*alice, chat, "hello bob");
    ASSERT_NO_FATAL_FAILURE(SendEmotion(*alice, chat));
    ASSERT_NO_FATAL_FAILURE(SendPicture(*alice, chat, path));

    // Alice's window: the three in order, each marked sent.
    const auto mine = WaitCopy(*alice, chat, [](const QString&, const QString& html) {
        const QStringList b = Blocks(html);
        return b.size() == 3 && MarkedSent(b[0]) && MarkedSent(b[1]) && MarkedSent(b[2]);
    });
    const QStringList sent = Blocks(mine.second);
    ASSERT_EQ(sent.size(), 3) << mine.first.toStdString();
    EXPECT_TRUE(sent[0].contains("hello bob")) << sent[0].toStdString();
    EXPECT_TRUE(HasEmotion(sent[1])) << sent[1].toStdString();
    EXPECT_TRUE(HasPicture(sent[2])) << sent[2].toStdString();
    for (const QString& block : sent)
        EXPECT_TRUE(MarkedSent(block)) << block.toStdString();

    // Bob's open window: the text and the emotion, and the picture as a picture.
    const auto his = WaitCopy(*bob, bobChat, [picture](const QString&, const QString& html) {
        const QStringList b = Blocks(html);
        return b.size() >= 2 && HasEmotion(b[1]) && (!picture || (b.size() == 3 && HasPicture(b[2])));
    });
    const QStringList got = Blocks(his.second);
    ASSERT_GE(got.size(), 2) << his.first.toStdString();
    EXPECT_TRUE(got[0].contains("hello bob")) << got[0].toStdString();
    EXPECT_TRUE(HasEmotion(got[1])) << got[1].toStdString();
    if (picture) {
        ASSERT_EQ(got.size(), 3) << his.first.toStdString();
        EXPECT_TRUE(HasPicture(got[2])) << got[2].toStdString();
    }
}

TEST_F(Chat, TextAndEmotionShowSentAndReachTheFriendWindowOpenOrClosed)
{
    ASSERT_NO_FATAL_FAILURE(BothLogIn());
    const Node bobChat = OpenChat(*bob, "Alice");
    ASSERT_FALSE(bobChat.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_NO_FATAL_FAILURE(SendTheThree(chat, bobChat, false));

    // Bob closes his window; the next message blinks alice's row, shows her in the recent list with
    // one unread message, and a double click there opens the window with the message.
    ASSERT_NO_FATAL_FAILURE(CloseChat(*bob, bobChat));
    SendText(*alice, chat, "are you there");
    EXPECT_TRUE(mireltest::WaitFor([&] { return RowBlinks(*bob, "Alice"); }, 10000 * e2e::Slowdown()));
    e2e::input::Click(bob->WaitNode(Tip(U("最近联系好友"))).Centre());
    const Node recent =
        bob->WaitNode([](const Node& n) { return n.role == "list item" && n.name.startsWith("Alice"); });
    ASSERT_FALSE(recent.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    EXPECT_TRUE(recent.name.startsWith("Alice (1)")) << recent.name.toStdString();
    EXPECT_TRUE(recent.name.contains("are you there")) << recent.name.toStdString();
    e2e::input::DoubleClick(recent.Centre());
    const Node reopened = ChatWindow(*bob, "Alice");
    ASSERT_FALSE(reopened.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    EXPECT_TRUE(Shows(*bob, reopened, "are you there"));
}

// A picture sent while bob's window is closed counts as one message in his recent row, and the
// window he then opens shows it once, as the picture (its arrival and its download are one entry).
TEST_F(Chat, APictureToAClosedWindowIsCountedOnceAndOpensAsThePicture)
{
    ASSERT_NO_FATAL_FAILURE(BothLogIn());
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 160));
    const QString path = alice->Home() + "/meadow.png";
    ASSERT_TRUE(image.save(path));
    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    SendText(*alice, chat, "first line");
    ASSERT_NO_FATAL_FAILURE(SendPicture(*alice, chat, path));
    SendText(*alice, chat, "third line");
    ASSERT_TRUE(Shows(*alice, chat, "third line"));

    e2e::input::Click(bob->WaitNode(Tip(U("最近联系好友"))).Centre());
    Node recent;
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            recent = bob->WaitNode(
                [](const Node& n) { return n.role == "list item" && n.name.startsWith("Alice ("); }, 1000);
            return recent.name.startsWith("Alice (3)") && recent.name.contains("third line");
        },
        20000 * e2e::Slowdown()))
        << recent.name.toStdString();
    // The picture's download has come in by now; the count stays.
    QThread::msleep(2000);
    recent =
        bob->WaitNode([](const Node& n) { return n.role == "list item" && n.name.startsWith("Alice ("); });
    EXPECT_TRUE(recent.name.startsWith("Alice (3)")) << recent.name.toStdString();
    bob->ScreenOf().Shot("picture-while-closed-recent");

    e2e::input::DoubleClick(recent.Centre());
    const Node bobChat = ChatWindow(*bob, "Alice");
    ASSERT_FALSE(bobChat.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    const auto shown = WaitCopy(*bob, bobChat, [](const QString& text, const QString& html) {
        return text.contains("third line") && html.contains("cls_forscale");
    });
    EXPECT_EQ(shown.second.count("cls_forscale"), 1) << shown.second.toStdString();
    EXPECT_FALSE(shown.second.contains("_DEFAULTPIC")) << shown.second.toStdString();
    EXPECT_EQ(shown.first.count("first line"), 1) << shown.first.toStdString();
    bob->ScreenOf().Shot("picture-while-closed-window");
}

TEST_F(Chat, PictureShowsInTheFriendsOpenWindow)
{
    ASSERT_NO_FATAL_FAILURE(BothLogIn());
    const Node bobChat = OpenChat(*bob, "Alice");
    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty() || bobChat.role.isEmpty());
    ASSERT_NO_FATAL_FAILURE(SendTheThree(chat, bobChat, true));
}

}  // namespace

namespace {

// The files below `folder` named `name`.
QStringList FilesNamed(const QString& folder, const QString& name)
{
    QStringList found;
    QDirIterator it(folder, {name}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

TEST_F(Chat, FileOfferedByBobArrivesWholeAtAlice)
{
    ASSERT_NO_FATAL_FAILURE(BothLogIn());
    QByteArray bytes(1 << 20, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((static_cast<unsigned>(i) * 7919u) >> 3);
    Node aliceChat, chat;
    ASSERT_NO_FATAL_FAILURE(BobOffersAlice("report.bin", bytes, &aliceChat, &chat));

    // Alice's window opens its file page with the offer; she clicks its "接收" link. The rows of
    // the file page are widgets inside a tree view, which the accessibility tree does not list, so
    // the link is found where it shows: at the right of the row's last line under the page title.
    const Node title = FilePageTitle(*alice, aliceChat);
    alice->ScreenOf().Shot("file-offer");
    ASSERT_FALSE(title.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    alice->Raise(title);
    e2e::input::Click(QPoint(title.rect.right() - 53, title.rect.bottom() + 91));
    QStringList received;
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            received = FilesNamed(alice->Home(), "report.bin");
            return received.size() == 1 && QFileInfo(received.first()).size() == bytes.size();
        },
        30000 * e2e::Slowdown()))
        << received.join(' ').toStdString();
    QFile got(received.first());
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_TRUE(got.readAll() == bytes) << "the received file differs from the offered one";
    // And her window says so.
    const auto copy = WaitCopy(*alice, aliceChat, [](const QString& text, const QString&) {
        return text.contains(U("成功接收文件"));
    });
    EXPECT_TRUE(copy.first.contains("report.bin")) << copy.first.toStdString();
}

// Bob's window stays open behind alice's while she refuses his file: her refusal shows in it as
// he brings it to the front, without his minimising and restoring it.
TEST_F(Chat, AFileRefusedWhileTheSendersWindowIsBehindShowsAsHeBringsItToTheFront)
{
    ASSERT_NO_FATAL_FAILURE(BothLogIn());
    Node aliceChat, chat;
    ASSERT_NO_FATAL_FAILURE(BobOffersAlice("offer.txt", "an offer alice refuses\n", &aliceChat, &chat));

    // Bob goes back to his main panel, his chat window stays open behind it; alice clicks "拒绝",
    // the last link of the offer's row in her window.
    const Node bobRow = bob->WaitNode(e2e::Role("table cell", "Alice"));
    ASSERT_FALSE(bobRow.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    bob->Raise(bobRow);
    const Node title = FilePageTitle(*alice, aliceChat);
    ASSERT_FALSE(title.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    alice->Raise(title);
    e2e::input::Click(QPoint(title.rect.right() - 22, title.rect.bottom() + 91));
    alice->ScreenOf().Shot("file-refused");
    EXPECT_TRUE(Shows(*alice, aliceChat, U("您拒绝接收")));
    // Bob's copy of the view raises his window first, as his click on it does; the notice names
    // the file he offered.
    const auto his = WaitCopy(*bob, chat, [](const QString& text, const QString&) {
        return text.contains(U("对方拒绝接收")) && text.contains("offer.txt");
    });
    EXPECT_TRUE(his.first.contains(U("对方拒绝接收"))) << his.first.toStdString();
}

// The keys alice types after picking an emotion go into the message with it.
TEST_F(Chat, TextTypedAfterPickingAnEmotionGoesWithIt)
{
    ASSERT_NO_FATAL_FAILURE(BothLogIn());
    const Node bobChat = OpenChat(*bob, "Alice");
    ASSERT_FALSE(bobChat.role.isEmpty());
    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty());
    const Node edit = InChat(*alice, chat, e2e::Role("text"));
    ASSERT_FALSE(edit.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    alice->Raise(edit);
    e2e::input::Click(edit.Centre());
    e2e::input::Click(InChat(*alice, chat, Tip(U("发送表情"))).Centre());
    const Node tab = alice->WaitNode(e2e::Role("check box", U("表情")), 5000);
    ASSERT_FALSE(tab.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    e2e::input::Click(QPoint(tab.rect.x() + 6, tab.rect.bottom() + 15));
    // The pick leaves the keyboard with the chat window's editor, as a person sees by its caret:
    // the window is the active one and the editor in it has the focus.
    e2e::Nodes tree;
    const bool inEditor = mireltest::WaitFor(
        [&] {
            tree = alice->Tree();
            int window = -1;
            bool active = false;
            for (const Node& n : tree) {
                if (n.role == "dialog" && n.name == chat.name) {
                    window = n.windowIndex;
                    active = n.Has("active");
                }
            }
            const bool focused = std::any_of(tree.begin(), tree.end(), [&](const Node& n) {
                return n.windowIndex == window && n.role == "text" && n.Has("focused");
            });
            if (active && focused)
                return true;
            QThread::msleep(100);  // the program answers each read on its GUI thread
            return false;
        },
        3000 * e2e::Slowdown());
    ASSERT_TRUE(inEditor) << e2e::Describe(tree).toStdString();
    e2e::input::Type("typed after");
    e2e::input::Click(InChat(*alice, chat, e2e::Role("push button", U("发送"))).Centre());
    const auto his = WaitCopy(*bob, bobChat, [](const QString& text, const QString& html) {
        return HasEmotion(html) && text.contains("typed after");
    });
    EXPECT_TRUE(HasEmotion(his.second)) << his.first.toStdString();
    EXPECT_TRUE(his.first.contains("typed after")) << his.first.toStdString();
}

}  // namespace

namespace {

void Chat::TalkAndRestart(const QStringList& conversation, bool edit)
{
    ASSERT_NO_FATAL_FAILURE(BothLogIn());
    const Node aliceChat = OpenChat(*alice, "Bob");
    const Node bobChat = OpenChat(*bob, "Alice");
    ASSERT_FALSE(aliceChat.role.isEmpty() || bobChat.role.isEmpty());
    SendText(*alice, aliceChat, conversation[0]);
    ASSERT_TRUE(Shows(*bob, bobChat, conversation[0]));
    SendText(*bob, bobChat, conversation[1]);
    ASSERT_TRUE(Shows(*alice, aliceChat, conversation[1]));
    SendText(*alice, aliceChat, conversation[2]);
    ASSERT_TRUE(Shows(*bob, bobChat, conversation[2]));
    ASSERT_NO_FATAL_FAILURE(CloseChat(*alice, aliceChat));
    ASSERT_NO_FATAL_FAILURE(CloseChat(*bob, bobChat));
    if (edit) {
        ASSERT_NO_FATAL_FAILURE(Rename(*alice, "Bob", "Bobby"));
        // The recent list's row of the conversation takes the remark at once, not with the next
        // message.
        const Node recentTab = alice->WaitNode(e2e::Tip(U("最近联系好友")));
        ASSERT_FALSE(recentTab.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
        alice->Raise(recentTab);
        e2e::input::Click(recentTab.Centre());
        EXPECT_FALSE(
            alice
                ->WaitNode([](const Node& n) { return n.role == "list item" && n.name.startsWith("Bobby"); },
                           5000)
                .role.isEmpty())
            << e2e::Describe(alice->Tree()).toStdString();
        const Node signature = SignatureField(*alice);
        ASSERT_FALSE(signature.role.isEmpty());
        e2e::input::Click(signature.Centre());
        e2e::input::Type("on holiday");
        e2e::input::Key("Return");
        EXPECT_TRUE(mireltest::WaitFor([&] { return SignatureField(*alice).text == "on holiday"; }, 3000))
            << SignatureField(*alice).text.toStdString();
    }
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
    ASSERT_TRUE(bob->Quit()) << bob->Error().toStdString();
    ASSERT_TRUE(alice->StartAndLogIn()) << alice->Error().toStdString();
    ASSERT_TRUE(bob->StartAndLogIn()) << bob->Error().toStdString();
}

TEST_F(Chat, RemarkAndSignatureOutliveARestart)
{
    ASSERT_NO_FATAL_FAILURE(
        TalkAndRestart({"first from alice", "reply from bob", "second from alice"}, true));
    EXPECT_FALSE(alice->WaitNode(e2e::Role("table cell", "Bobby"), 5000).role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_TRUE(mireltest::WaitFor([&] { return SignatureField(*alice).text == "on holiday"; }, 5000))
        << SignatureField(*alice).text.toStdString();
}

// The history page lists a conversation newest first (its first page holds the newest records).
TEST_F(Chat, HistoryPagesShowTheWholeConversationInOrderOnceAfterARestart)
{
    const QStringList conversation = {"first from alice", "reply from bob", "second from alice"};
    ASSERT_NO_FATAL_FAILURE(TalkAndRestart(conversation, false));
    for (Person* who : {alice.get(), bob.get()}) {
        const Node chat = OpenChat(*who, who == alice.get() ? "Bob" : "Alice");
        ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(who->Tree()).toStdString();
        e2e::input::Click(InChat(*who, chat, Tip(U("查看消息记录"))).Centre());
        std::pair<QString, QString> history;
        mireltest::WaitFor(
            [&] {
                history = CopyHistory(*who, chat);
                return history.first.contains(conversation.last());
            },
            15000 * e2e::Slowdown());
        int at = -1;
        for (auto it = conversation.crbegin(); it != conversation.crend(); ++it) {
            const QString& text = *it;
            EXPECT_EQ(history.first.count(text), 1)
                << who->Account().toStdString() << ": " << text.toStdString() << "\n"
                << history.first.toStdString();
            const int next = history.first.indexOf(text);
            EXPECT_GT(next, at) << who->Account().toStdString() << ": out of order\n"
                                << history.first.toStdString();
            at = next;
        }
    }
}

// A message that reached bob's program just before it was killed waits in his message table; after
// his restart the recent row names alice, and the chat window it opens shows the message once.
TEST_F(Chat, MessageToAProgramKilledRightAfterReachesItOnceAfterItsRestart)
{
    ASSERT_NO_FATAL_FAILURE(BothLogIn());
    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty());
    SendText(*alice, chat, "are you awake");
    bob->Kill();
    ASSERT_TRUE(bob->StartAndLogIn()) << bob->Error().toStdString();
    // The message waits for him: the recent list names alice, and her window shows it once. It
    // comes to him from the server after the new login, which takes longer on a loaded machine
    // than a message his program had stored.
    e2e::input::Click(bob->WaitNode(Tip(U("最近联系好友"))).Centre());
    const Node recent = bob->WaitNode(
        [](const Node& n) { return n.role == "list item" && n.name.startsWith("Alice"); }, 60000);
    ASSERT_FALSE(recent.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    e2e::input::DoubleClick(recent.Centre());
    const Node bobChat = ChatWindow(*bob, "Alice");
    ASSERT_FALSE(bobChat.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    const auto shown = WaitCopy(
        *bob, bobChat, [](const QString& text, const QString&) { return text.contains("are you awake"); });
    EXPECT_EQ(shown.first.count("are you awake"), 1) << shown.first.toStdString();
    EXPECT_EQ(StoredMessages(*bob, "are you awake"), 1);
}

// A text typed while alice is offline and sent with Ctrl+Return stays in her editor and the window
// stays open; back online, the send button sends it to bob.
TEST_F(Chat, TextSentWhileOfflineStaysInTheEditorUntilOnlineAgain)
{
    ASSERT_NO_FATAL_FAILURE(BothLogIn());
    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_NO_FATAL_FAILURE(ChoosePresence(*alice, U("离线")));
    // Offline the send button is disabled; Ctrl+Return (the new user's send key) still asks the
    // input to send.
    const Node edit = e2e::InWindow(*alice, chat, e2e::Role("text"));
    ASSERT_FALSE(edit.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    alice->Raise(edit);
    e2e::input::Click(edit.Centre());
    e2e::input::Type("typed while offline");
    e2e::input::Key("ctrl+Return");
    QThread::msleep(1500 * e2e::Slowdown());
    // No box comes up and the window stays, its editor holding the text.
    EXPECT_FALSE(alice->Showing(e2e::Role("dialog", U("提示"))));
    ASSERT_TRUE(alice->Showing(e2e::Role("dialog", "Bob"))) << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_TRUE(e2e::InWindow(*alice, chat, e2e::Role("text"), 2000).text.contains("typed while offline"))
        << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_FALSE(CopyView(*alice, chat).first.contains("typed while offline"));
    EXPECT_EQ(StoredMessages(*alice, "typed while offline"), 0);

    ASSERT_NO_FATAL_FAILURE(ChoosePresence(*alice, U("在线")));
    const Node send = e2e::InWindow(*alice, chat, e2e::Role("push button", U("发送")));
    ASSERT_FALSE(send.role.isEmpty());
    alice->Raise(send);
    e2e::input::Click(send.Centre());
    EXPECT_TRUE(Shows(*alice, chat, "typed while offline"));
    EXPECT_TRUE(mireltest::WaitFor([&] { return StoredMessages(*bob, "typed while offline") == 1; },
                                   20000 * e2e::Slowdown()));
}

// Bob logs in for the first time on this machine (a home of his own that no program has used)
// while alice's text and picture wait for him: they come with the login, before his friend list,
// and still show in alice's window as hers, once each, and are stored.
TEST_F(Chat, TextAndPictureWaitingForAFirstLoginOnANewHomeShowAndAreStored)
{
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(40, 160, 200));
    const QString path = alice->Home() + "/lake.png";
    ASSERT_TRUE(image.save(path));
    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    SendText(*alice, chat, "waiting for your first login");
    ASSERT_NO_FATAL_FAILURE(SendPicture(*alice, chat, path));
    // Both handed to the operator (the picture uploaded first) before bob starts.
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            const QStringList blocks = Blocks(CopyView(*alice, chat).second);
            return blocks.size() >= 2 && MarkedSent(blocks.first()) && HasPicture(blocks.last()) &&
                   MarkedSent(blocks.last());
        },
        30000 * e2e::Slowdown()));

    ASSERT_FALSE(QFileInfo::exists(bob->UserFolder()));
    ASSERT_TRUE(bob->Start()) << bob->Error().toStdString();
    bob->Arrange(1);
    ASSERT_TRUE(bob->LogIn()) << bob->Error().toStdString();
    e2e::input::Click(bob->WaitNode(Tip(U("最近联系好友"))).Centre());
    Node recent;
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            recent = bob->WaitNode(
                [](const Node& n) { return n.role == "list item" && n.name.startsWith("Alice"); }, 1000);
            return !recent.role.isEmpty();
        },
        60000 * e2e::Slowdown()))
        << e2e::Describe(bob->Tree()).toStdString();
    e2e::input::DoubleClick(recent.Centre());
    const Node bobChat = ChatWindow(*bob, "Alice");
    ASSERT_FALSE(bobChat.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    const auto shown = WaitCopy(*bob, bobChat, [](const QString& text, const QString& html) {
        return text.contains("waiting for your first login") && html.contains("cls_forscale");
    });
    EXPECT_EQ(shown.first.count("waiting for your first login"), 1) << shown.first.toStdString();
    EXPECT_EQ(shown.second.count("cls_forscale"), 1) << shown.second.toStdString();
    EXPECT_EQ(StoredMessages(*bob, "waiting for your first login"), 1);
    // The picture has its row beside the text's, both received from alice.
    int rows = 0;
    e2e::ForEachMessageTable(*bob, [&](sqlite3* db, const QString& table) {
        sqlite3_stmt* query = nullptr;
        const QByteArray sql =
            "select count(*) from " + table.toUtf8() + " where friendUserID = 'alice' and msgSendOrRecv = 2";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &query, nullptr) == SQLITE_OK &&
            sqlite3_step(query) == SQLITE_ROW)
            rows += sqlite3_column_int(query, 0);
        sqlite3_finalize(query);
    });
    EXPECT_EQ(rows, 2);
}

// The same when the message reached bob's program, which stored it, before it was killed: the
// restart shows it once, unread, in alice's window.
TEST_F(Chat, MessageStoredRightBeforeAKillShowsOnceAfterTheRestart)
{
    ASSERT_NO_FATAL_FAILURE(BothLogIn());
    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty());
    SendText(*alice, chat, "did you store this");
    ASSERT_TRUE(mireltest::WaitFor([&] { return StoredMessages(*bob, "did you store this") == 1; },
                                   20000 * e2e::Slowdown()));
    bob->Kill();
    ASSERT_TRUE(bob->StartAndLogIn()) << bob->Error().toStdString();
    e2e::input::Click(bob->WaitNode(Tip(U("最近联系好友"))).Centre());
    const Node recent =
        bob->WaitNode([](const Node& n) { return n.role == "list item" && n.name.startsWith("Alice"); },
                      15000 * e2e::Slowdown());
    ASSERT_FALSE(recent.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    e2e::input::DoubleClick(recent.Centre());
    const Node bobChat = ChatWindow(*bob, "Alice");
    ASSERT_FALSE(bobChat.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    const auto shown = WaitCopy(*bob, bobChat, [](const QString& text, const QString&) {
        return text.contains("did you store this");
    });
    EXPECT_EQ(shown.first.count("did you store this"), 1) << shown.first.toStdString();
    EXPECT_EQ(StoredMessages(*bob, "did you store this"), 1);
}

TEST_F(Chat, MarkupAndMixedScriptsShowAsTextAtTheFriend)
{
    ASSERT_NO_FATAL_FAILURE(BothLogIn());
    const Node bobChat = OpenChat(*bob, "Alice");
    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty() || bobChat.role.isEmpty());
    // 350 characters (the input's limit): scripts of several languages, markup that would run or
    // format if it were taken as HTML, entities and emotion codes.
    const QString piece =
        U("Grüße 你好世界 مرحبا Привет こんにちは ") +
        "<b>bold</b><script>alert(1)</script><img src=x onerror=alert(2)>&amp;&lt; [smile] ";
    QString text;
    while (text.size() < 350)
        text += piece;
    text.truncate(350);
    // Pasted, as a person pastes a long text copied elsewhere.
    const Node edit = InChat(*alice, chat, e2e::Role("text"));
    alice->Raise(edit);
    e2e::input::Click(edit.Centre());
    screen.SetClipboardText(text);
    e2e::input::Key("ctrl+v");
    e2e::input::Click(InChat(*alice, chat, e2e::Role("push button", U("发送"))).Centre());

    const auto shown =
        WaitCopy(*bob, bobChat, [](const QString& t, const QString&) { return t.contains(U("你好世界")); });
    const QStringList blocks = Blocks(shown.second);
    ASSERT_EQ(blocks.size(), 1) << shown.first.toStdString();
    // The markup is text: no element of it made it into the page, its characters show.
    EXPECT_FALSE(blocks[0].contains("<script")) << blocks[0].toStdString();
    EXPECT_FALSE(blocks[0].contains("<b>")) << blocks[0].toStdString();
    EXPECT_FALSE(blocks[0].contains("onerror=\"")) << blocks[0].toStdString();
    for (const QString& part :
         {QString("<b>bold</b><script>alert(1)</script><img src=x onerror=alert(2)>&amp;&lt;"),
          U("Grüße 你好世界 مرحبا Привет こんにちは")})
        EXPECT_TRUE(shown.first.contains(part)) << part.toStdString() << "\n" << shown.first.toStdString();
}

// The scene of scripts/screenshots (MIREL_E2E_SHOTS names its folder): both programs mid-conversation.
TEST_F(Chat, SceneBothWindowsMidConversation)
{
    if (qEnvironmentVariableIsEmpty("MIREL_E2E_SHOTS"))
        GTEST_SKIP() << "a scene of scripts/screenshots";
    ASSERT_NO_FATAL_FAILURE(BothLogIn());
    const Node bobChat = OpenChat(*bob, "Alice");
    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty() || bobChat.role.isEmpty());
    SendText(*alice, chat, "Hi Bob, are we still on for Friday?");
    ASSERT_TRUE(Shows(*bob, bobChat, "Friday"));
    SendText(*bob, bobChat, "Yes! Seven at the usual place.");
    ASSERT_NO_FATAL_FAILURE(SendEmotion(*bob, bobChat));
    ASSERT_TRUE(Shows(*alice, chat, "usual place"));
    SendText(*alice, chat, "Great, see you there.");
    ASSERT_TRUE(Shows(*bob, bobChat, "see you there"));
    // Bob's copies left his view selected: a click clears it; then the pointer goes off the windows.
    e2e::input::Click(QPoint(bobChat.rect.x() + 200, bobChat.rect.y() + 300));
    e2e::input::Click(QPoint(1, 1000));
    screen.Shot("two-programs-mid-conversation");
}

}  // namespace

namespace {

// The recent-list rows of the person whose name starts with `name`.
e2e::Nodes RecentRows(const Person& who, const QString& name)
{
    e2e::Nodes rows;
    for (const Node& n : who.Tree())
        if (n.role == "list item" && n.name.startsWith(name))
            rows.push_back(n);
    return rows;
}

}  // namespace

// Bob shares a message of his chat with alice to her (the share sign beside it, "分享给好友", the
// picker): his one-to-one row stays in the recent list beside the row of the send to many, which
// names her and opens the send-to-many window to her, with the tools of an instant message.
TEST_F(Chat, ASharedMessageKeepsTheOneToOneRowAndItsRowOpensTheSendToManyWindow)
{
    ASSERT_NO_FATAL_FAILURE(BothLogIn());
    const Node bobChat = OpenChat(*bob, "Alice");
    ASSERT_FALSE(bobChat.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    SendText(*bob, bobChat, "worth sharing");
    ASSERT_TRUE(Shows(*bob, bobChat, "worth sharing"));
    // The copy left the view selected, which hides the sign: a click over the tool row clears it.
    const Node tools = e2e::InWindow(*bob, bobChat, Tip(U("发送表情")));
    ASSERT_FALSE(tools.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    e2e::input::Click(QPoint(bobChat.rect.x() + 200, tools.rect.top() - 20));
    const QImage sign(mireltest::BinaryPath("Resources/Template/images/icon_BroadcastShare.png"));
    ASSERT_FALSE(sign.isNull());
    const QString pick = U("选择分享对象");
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            bob->Raise(bobChat);
            const QPoint at = e2e::FindPicture(bob->ScreenOf().Grab(bobChat.rect), sign);
            if (at.x() < 0)
                return false;
            e2e::input::Click(bobChat.rect.topLeft() + at + QPoint(sign.width() / 2, sign.height() / 2));
            QThread::msleep(500 * e2e::Slowdown());
            e2e::input::Key("Down");
            e2e::input::Key("Return");
            return !bob->WaitNode(e2e::Role("dialog", pick), 3000).role.isEmpty();
        },
        30000 * e2e::Slowdown()))
        << e2e::Describe(bob->Tree()).toStdString();
    ASSERT_NO_FATAL_FAILURE(e2e::ShareWith(*bob, pick, "Alice"));
    ASSERT_TRUE(mireltest::WaitFor([&] { return !bob->Showing(e2e::Role("dialog", pick)); },
                                   10000 * e2e::Slowdown()));
    CloseChat(*bob, bobChat);

    e2e::input::Click(bob->WaitNode(Tip(U("最近联系好友"))).Centre());
    EXPECT_TRUE(
        mireltest::WaitFor([&] { return RecentRows(*bob, "Alice").size() == 2; }, 15000 * e2e::Slowdown()))
        << e2e::Describe(bob->Tree()).toStdString();
    EXPECT_TRUE(RecentRows(*bob, "alice").empty()) << e2e::Describe(bob->Tree()).toStdString();
    screen.Shot("recent-after-share");
    // The newer row, at the top, is the send to many.
    e2e::Nodes rows = RecentRows(*bob, "Alice");
    ASSERT_FALSE(rows.empty());
    std::sort(rows.begin(), rows.end(),
              [](const Node& a, const Node& b) { return a.rect.top() < b.rect.top(); });
    e2e::input::DoubleClick(rows.front().Centre());
    const QString many = U("Mirel短信");
    const Node window = bob->WaitNode(e2e::Role("dialog", many), 10000);
    ASSERT_FALSE(window.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    EXPECT_FALSE(e2e::InWindow(*bob, window, Tip(U("发送表情"))).role.isEmpty())
        << e2e::Describe(bob->Tree()).toStdString();
    EXPECT_TRUE(bob->Showing([&](const Node& n) {
        return n.window == many && (n.name.contains("Alice") || n.text.contains("Alice"));
    })) << e2e::Describe(bob->Tree()).toStdString();
    screen.Shot("send-to-many-reopened");
}
