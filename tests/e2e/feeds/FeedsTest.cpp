// alice and bob, friends, each with a Mirel of their own against one local operator. alice opens
// the broadcast window from her panel's broadcast button, types a text with an emotion code and a
// mention of bob, attaches a picture through the picture button's file dialog and sends; bob's
// broadcast window, once it has fetched its page, shows her broadcast at the top with the picture;
// he shares it with her, and her chat with him shows its picture and text.
// alice then records a voice clip of about three seconds with the window's recorder (her
// microphone plays a tone) and publishes it; bob refreshes and his top item plays it (his speaker
// gets the tone). bob comments on it in its detail view, and alice's detail view of the same
// broadcast lists one comment. A friend's new broadcast lights the broadcast button of a panel whose
// broadcast window is shut. Read as a screen reader reads the windows, and from screen grabs.
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/ToneSound.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <cmath>

namespace {

using e2e::Node;
using e2e::Nodes;
using e2e::Person;
using e2e::StartWithTone;
using e2e::U;

const double kAliceTone = 700;

// Pixels of `image` within 24 of `colour` in each channel.
int CountColour(const QImage& image, const QColor& colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24 &&
                std::abs(c.blue() - colour.blue()) < 24)
                ++n;
        }
    return n;
}

class Feeds : public e2e::TwoPeople
{
protected:
    // The node of the broadcast window by its tool tip.
    static Node Tool(const Person& who, const Node& window, const char* tip)
    {
        return e2e::InWindow(who, window, e2e::Tip(U(tip)), 10000);
    }
    static void Press(const Person& who, const Node& node)
    {
        who.Raise(node);
        e2e::input::Click(node.Centre());
    }
    // The composer's editor: the uppermost text of the window.
    static Node Editor(const Person& who, const Node& window)
    {
        Node best;
        for (const Node& n : who.Tree())
            if (n.windowIndex == window.windowIndex && n.role == "text" &&
                (best.role.isEmpty() || n.rect.top() < best.rect.top()))
                best = n;
        return best;
    }
    // The contents of the feed items of the window, top to bottom (the rich labels below the editor).
    static Nodes ItemTexts(const Person& who, const Node& window)
    {
        const Node editor = Editor(who, window);
        Nodes texts;
        for (const Node& n : who.Tree())
            if (n.windowIndex == window.windowIndex && n.role == "label" && !n.text.isEmpty() &&
                n.rect.top() > editor.rect.bottom())
                texts.push_back(n);
        std::sort(texts.begin(), texts.end(),
                  [](const Node& a, const Node& b) { return a.rect.top() < b.rect.top(); });
        return texts;
    }
    // The top feed item's text once it holds `part`; an empty node otherwise.
    static Node WaitTopItem(const Person& who, const Node& window, const QString& part, int ms)
    {
        Node top;
        mireltest::WaitFor(
            [&] {
                const Nodes texts = ItemTexts(who, window);
                if (texts.empty() || !texts.front().text.contains(part))
                    return false;
                top = texts.front();
                return true;
            },
            ms * e2e::Slowdown());
        return top;
    }
    // The tool button with the tip closest below `item`'s top (the item's own button).
    static Node ItemButton(const Person& who, const Node& window, const Node& item, const char* tip)
    {
        Node best;
        for (const Node& n : who.Tree())
            if (n.windowIndex == window.windowIndex && n.description == U(tip) &&
                n.rect.top() > item.rect.top() && (best.role.isEmpty() || n.rect.top() < best.rect.top()))
                best = n;
        return best;
    }
    // The window titled `title` other than `besides` (a detail view is titled like the window).
    static Node OtherWindow(const Person& who, const QString& title, const Node& besides, int ms)
    {
        return who.WaitNode(
            [&](const Node& n) {
                return n.role == "dialog" && n.name == title && n.windowIndex != besides.windowIndex;
            },
            ms);
    }
};

TEST_F(Feeds, APictureBroadcastAVoiceClipAndACommentBetweenTwoPeople)
{
    StartWithTone(*alice, 0, kAliceTone);
    StartWithTone(*bob, 1, 0);

    // alice composes: a text, an emotion from the picker, a mention of bob, a picture.
    const Node window = e2e::OpenBroadcastWindow(*alice);
    ASSERT_FALSE(window.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const Node editor = Editor(*alice, window);
    ASSERT_FALSE(editor.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    Press(*alice, editor);
    e2e::input::Type("Hello from the hills ");
    // The emotion as its code, which the editor keeps and the receiving item shows as a picture.
    const QString code = "[smile]";
    e2e::input::Type(code);
    e2e::input::Type(" @Bob<bob> ");

    const QString picture = alice->Home() + "/hills.png";
    {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(QColor(255, 0, 255));
        ASSERT_TRUE(image.save(picture, "PNG"));
    }
    Press(*alice, Tool(*alice, window, "图片"));
    const Node chooser = alice->WaitNode(e2e::Role("dialog", U("选择图片")), 10000);
    ASSERT_FALSE(chooser.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    e2e::input::Type(picture);
    e2e::input::Key("Return");
    ASSERT_TRUE(mireltest::WaitFor([&] { return !alice->Showing(e2e::Role("dialog", U("选择图片"))); },
                                   10000 * e2e::Slowdown()));
    // The preview stands beside the editor.
    ASSERT_TRUE(mireltest::WaitFor(
        [&] { return CountColour(alice->ScreenOf().Grab(window.rect), QColor(255, 0, 255)) > 1000; },
        10000 * e2e::Slowdown()));
    Press(*alice, e2e::InWindow(*alice, window, e2e::Role("push button", U("发送"))));
    // Sent: the composer empties and alice's own list shows the broadcast on top.
    const Node own = WaitTopItem(*alice, window, "Hello from the hills", 30000);
    ASSERT_FALSE(own.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString()
                                     << alice->Logs().toStdString();
    EXPECT_TRUE(Editor(*alice, window).text.trimmed().isEmpty());

    // bob opens his broadcast window: alice's broadcast at the top, with its text, the mention and
    // the picture; the emotion is a picture there, not its code.
    const Node bobWindow = e2e::OpenBroadcastWindow(*bob);
    ASSERT_FALSE(bobWindow.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    const Node received = WaitTopItem(*bob, bobWindow, "Hello from the hills", 30000);
    ASSERT_FALSE(received.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    EXPECT_TRUE(received.text.contains("@Bob")) << received.text.toStdString();
    EXPECT_FALSE(received.text.contains(code)) << received.text.toStdString();
    EXPECT_TRUE(mireltest::WaitFor(
        [&] {
            bob->Raise(received);
            return CountColour(bob->ScreenOf().Grab(bobWindow.rect), QColor(255, 0, 255)) > 500;
        },
        30000 * e2e::Slowdown()))
        << "no picture in bob's top item";

    // bob shares the broadcast with alice from the item's share button, ticking her in the picker:
    // she gets its picture and text from him in a message of its own, which her chat with him shows.
    // Until the item has the picture in full it fetches it and tells him to try again.
    const QString pick = U("选择分享对象");
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            Press(*bob, ItemButton(*bob, bobWindow, received, "分享"));
            return !e2e::PlacedWindow(*bob, pick, 3000).role.isEmpty();
        },
        30000 * e2e::Slowdown()))
        << e2e::Describe(bob->Tree()).toStdString();
    ASSERT_NO_FATAL_FAILURE(e2e::ShareWith(*bob, pick, "Alice"));
    const Node shared = e2e::OpenChat(*alice, "Bob");
    ASSERT_FALSE(shared.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const auto copy = e2e::WaitCopy(
        *alice, shared,
        [](const QString& text, const QString& html) {
            return text.contains("Hello from the hills") && html.contains("cls_forscale");
        },
        30000);
    EXPECT_TRUE(copy.first.contains("Hello from the hills") && copy.second.contains("cls_forscale"))
        << copy.second.toStdString() << bob->Logs().toStdString();
    EXPECT_FALSE(copy.second.contains("_DEFAULTPIC")) << copy.second.toStdString();
    e2e::CloseChat(*alice, shared);

    // alice records about three seconds of her microphone and publishes the clip.
    alice->Raise(window);
    Press(*alice, Tool(*alice, window, "录音"));
    const Node done = e2e::InWindow(*alice, window, e2e::Role("push button", U("完成")), 10000);
    ASSERT_FALSE(done.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    QThread::msleep(3500);
    Press(*alice, done);
    ASSERT_TRUE(mireltest::WaitFor([&] { return !alice->Showing(e2e::Role("push button", U("完成"))); },
                                   10000 * e2e::Slowdown()));
    QString clip;
    for (const QString& name : QDir(alice->UserFolder() + "Audio").entryList({"*.amr"}, QDir::Files))
        clip = alice->UserFolder() + "Audio/" + name;
    ASSERT_FALSE(clip.isEmpty()) << "no clip in " << alice->UserFolder().toStdString();
    {
        QFile file(clip);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(6) == "#!AMR\n");
        EXPECT_GT(file.size(), 1000) << "about three seconds of AMR";
    }
    Press(*alice, e2e::InWindow(*alice, window, e2e::Role("push button", U("发送"))));
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            const Nodes texts = ItemTexts(*alice, window);
            return texts.size() >= 2 && !texts.front().text.contains("Hello from the hills");
        },
        30000 * e2e::Slowdown()))
        << e2e::Describe(alice->Tree()).toStdString();

    // bob refreshes: the clip is on top, and its play sign plays it on his speaker.
    bob->Raise(bobWindow);
    Press(*bob, Tool(*bob, bobWindow, "刷新"));
    Node voice;
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            const Nodes texts = ItemTexts(*bob, bobWindow);
            if (texts.size() < 2 || texts.front().text.contains("Hello from the hills"))
                return false;
            voice = texts.front();
            return true;
        },
        30000 * e2e::Slowdown()))
        << e2e::Describe(bob->Tree()).toStdString();
    const QImage play(QCoreApplication::applicationDirPath() + "/../Resources/Template/images/play_01.png");
    ASSERT_FALSE(play.isNull());
    QPoint at(-1, -1);
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            bob->Raise(voice);
            at = e2e::FindPicture(bob->ScreenOf().Grab(voice.rect), play);
            return at.x() >= 0;
        },
        10000 * e2e::Slowdown()))
        << "no play sign in bob's top item";
    e2e::input::Click(voice.rect.topLeft() + at + QPoint(play.width() / 2, play.height() / 2));
    EXPECT_TRUE(
        mireltest::WaitFor([&] { return e2e::HeardBlocks(*bob, kAliceTone) >= 10; }, 30000 * e2e::Slowdown()))
        << "bob's speaker did not play alice's clip";

    // bob comments on the clip in its detail view; alice's detail view lists the comment.
    Press(*bob, ItemButton(*bob, bobWindow, voice, "评论"));
    const Node view = OtherWindow(*bob, U("广播"), bobWindow, 20000);
    ASSERT_FALSE(view.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    const Node commentEditor = Editor(*bob, view);
    Press(*bob, commentEditor);
    e2e::input::Type("Lovely sound");
    // The view's own send button sends the comment; it lies inside the window, so the click lands.
    const Node send = e2e::InWindow(*bob, view, e2e::Role("push button", U("发送")), 10000);
    ASSERT_FALSE(send.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    ASSERT_TRUE(view.rect.contains(send.rect))
        << "send button outside the view: " << e2e::Describe(bob->Tree()).toStdString();
    Press(*bob, send);
    ASSERT_TRUE(
        mireltest::WaitFor([&] { return !OtherWindow(*bob, U("广播"), bobWindow, 500).rect.isValid(); },
                           20000 * e2e::Slowdown()))
        << e2e::Describe(bob->Tree()).toStdString();

    alice->Raise(window);
    const Node ownVoice = ItemTexts(*alice, window).front();
    Press(*alice, ItemButton(*alice, window, ownVoice, "评论"));
    const Node aliceView = OtherWindow(*alice, U("广播"), window, 20000);
    ASSERT_FALSE(aliceView.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_FALSE(
        e2e::InWindow(
            *alice, aliceView, [](const Node& n) { return n.name.trimmed() == U("全部评论(1)"); }, 30000)
            .role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString();
    alice->ScreenOf().Shot("feeds-comment");
}

// A broadcast's time in the list and its comment's in the detail view move on as time passes, the
// view open the while: each is rewritten within 30 seconds (a time that stood still read "14秒钟前"
// a minute later).
TEST_F(Feeds, TheTimesOfABroadcastAndItsCommentMoveOnInTheListAndTheDetailView)
{
    StartWithTone(*alice, 0, 0);
    StartWithTone(*bob, 1, 0);
    // bob's broadcast: the comments on her own broadcasts her list asks for anew every few seconds,
    // which would bring new rows; those on a friend's it does not.
    const Node bobs = e2e::PublishBroadcast(*bob, "Evening tide");
    ASSERT_FALSE(bobs.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    ASSERT_FALSE(WaitTopItem(*bob, bobs, "Evening tide", 30000).role.isEmpty())
        << e2e::Describe(bob->Tree()).toStdString();
    const Node window = e2e::OpenBroadcastWindow(*alice);
    ASSERT_FALSE(window.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const Node item = WaitTopItem(*alice, window, "Evening tide", 30000);
    ASSERT_FALSE(item.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    // She comments on it in its detail view, which closes as the comment goes, and opens it again.
    Press(*alice, ItemButton(*alice, window, item, "评论"));
    Node view = OtherWindow(*alice, U("广播"), window, 20000);
    ASSERT_FALSE(view.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    Press(*alice, Editor(*alice, view));
    e2e::input::Type("Still warm");
    Press(*alice, e2e::InWindow(*alice, view, e2e::Role("push button", U("发送")), 10000));
    ASSERT_TRUE(mireltest::WaitFor(
        [&] { return !OtherWindow(*alice, U("广播"), window, 500).rect.isValid(); }, 20000 * e2e::Slowdown()))
        << e2e::Describe(alice->Tree()).toStdString();
    Press(*alice, ItemButton(*alice, window, ItemTexts(*alice, window).front(), "评论"));
    view = OtherWindow(*alice, U("广播"), window, 20000);
    ASSERT_FALSE(view.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_FALSE(e2e::InWindow(
                     *alice, view, [](const Node& n) { return n.text.contains("Still warm"); }, 30000)
                     .role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString();

    // The relative times shown: the list's top item's and the comment's in the view (it opens on
    // its comments).
    static const QRegularExpression relative(QString::fromUtf8("^(\\d+(秒钟|分钟)前|刚刚)$"));
    const auto times = [&] {
        QStringList shown;
        const Node top = ItemTexts(*alice, window).front();
        for (const Node& n : alice->Tree()) {
            if (n.role != "label" || !relative.match(n.name.trimmed()).hasMatch())
                continue;
            if (n.windowIndex == view.windowIndex ||
                (n.windowIndex == window.windowIndex && std::abs(n.rect.top() - top.rect.top()) < 60))
                shown << QString("%1:%2").arg(n.windowIndex == view.windowIndex ? "view" : "list", n.name);
        }
        shown.sort();
        return shown;
    };
    const QStringList first = times();
    ASSERT_EQ(first.size(), 2) << first.join(", ").toStdString()
                               << e2e::Describe(alice->Tree()).toStdString();
    QStringList now;
    EXPECT_TRUE(mireltest::WaitFor(
        [&] {
            now = times();
            if (now.size() != first.size())
                return false;
            for (int i = 0; i < now.size(); ++i)
                if (now[i] == first[i])
                    return false;
            return true;
        },
        40000 * e2e::Slowdown()))
        << first.join(", ").toStdString() << " -> " << now.join(", ").toStdString();
    alice->ScreenOf().Shot("feeds-times-move-on");
}

// bob comments alice's broadcast: her list's item counts the comment without her opening it. Her
// own profile, opened with her name on the item, changes her signature on the main panel and opens
// the main window's settings. She deletes the broadcast with the item's delete button and it leaves
// her list.
TEST_F(Feeds, ACommentCountsOnTheListTheOwnProfileOpensFromItAndADeletedBroadcastGoes)
{
    StartWithTone(*alice, 0, 0);
    StartWithTone(*bob, 1, 0);
    const Node window = e2e::OpenBroadcastWindow(*alice);
    ASSERT_FALSE(window.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    Press(*alice, Editor(*alice, window));
    e2e::input::Type("Morning walk by the lake");
    Press(*alice, e2e::InWindow(*alice, window, e2e::Role("push button", U("发送"))));
    const Node own = WaitTopItem(*alice, window, "Morning walk", 30000);
    ASSERT_FALSE(own.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();

    // bob's comment from the detail view of his list's item.
    const Node bobWindow = e2e::OpenBroadcastWindow(*bob);
    ASSERT_FALSE(bobWindow.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    const Node received = WaitTopItem(*bob, bobWindow, "Morning walk", 30000);
    ASSERT_FALSE(received.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    Press(*bob, ItemButton(*bob, bobWindow, received, "评论"));
    const Node view = OtherWindow(*bob, U("广播"), bobWindow, 20000);
    ASSERT_FALSE(view.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    Press(*bob, Editor(*bob, view));
    e2e::input::Type("Lovely lake");
    Press(*bob, e2e::InWindow(*bob, view, e2e::Role("push button", U("发送")), 10000));
    ASSERT_TRUE(
        mireltest::WaitFor([&] { return !OtherWindow(*bob, U("广播"), bobWindow, 500).rect.isValid(); },
                           20000 * e2e::Slowdown()))
        << e2e::Describe(bob->Tree()).toStdString();

    // alice's item: the count beside its comment button becomes 1 within seconds, without a
    // refresh of hers.
    alice->Raise(window);
    const auto count = [&] {
        const Node item = ItemTexts(*alice, window).front();
        const Node button = ItemButton(*alice, window, item, "评论");
        Node label;
        for (const Node& n : alice->Tree())
            if (n.windowIndex == window.windowIndex && n.role == "label" &&
                n.rect.left() >= button.rect.right() && std::abs(n.Centre().y() - button.Centre().y()) < 8 &&
                (label.role.isEmpty() || n.rect.left() < label.rect.left()))
                label = n;
        return label.name;
    };
    EXPECT_TRUE(mireltest::WaitFor([&] { return count() == "1"; }, 10000 * e2e::Slowdown()))
        << count().toStdString() << e2e::Describe(alice->Tree()).toStdString();
    alice->ScreenOf().Shot("feeds-comment-count");

    // Her name on the item opens her own profile; the signature saved there shows on the panel.
    const Node name = e2e::InWindow(*alice, window, [&](const Node& n) {
        return n.role == "label" && n.name == "Alice" && n.rect.top() < own.rect.top() + 5;
    });
    ASSERT_FALSE(name.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    Press(*alice, name);
    const Node profile = alice->WaitNode(e2e::Role("dialog", U("我的资料")), 20000);
    ASSERT_FALSE(profile.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    Node signature;
    for (const Node& n : alice->Tree())
        if (n.windowIndex == profile.windowIndex && n.role == "text" && n.Has("showing") &&
            (signature.role.isEmpty() || n.rect.top() > signature.rect.top()))
            signature = n;
    ASSERT_FALSE(signature.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    Press(*alice, signature);
    e2e::input::Key("ctrl+a");
    e2e::input::Type("by the lake");
    Press(*alice, e2e::InWindow(*alice, profile, e2e::Role("push button", U("保存"))));
    EXPECT_FALSE(alice
                     ->WaitNode(
                         [](const Node& n) {
                             return n.windowIndex == 0 && n.role == "text" && n.text == "by the lake";
                         },
                         20000)
                     .role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString();
    // Its "系统设置" opens the main window's settings.
    Press(*alice, e2e::InWindow(*alice, profile, e2e::Role("push button", U("系统设置"))));
    const Node settings = alice->WaitNode(e2e::Role("dialog", U("系统设置")), 20000);
    EXPECT_FALSE(settings.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    if (!settings.role.isEmpty())
        Press(*alice, e2e::InWindow(*alice, settings, e2e::Tip(U("关闭"))));
    Press(*alice, e2e::InWindow(*alice, profile, e2e::Tip(U("关闭"))));

    // The delete button shows while the pointer is on the item; the broadcast leaves the list.
    alice->Raise(window);
    const Node top = ItemTexts(*alice, window).front();
    e2e::input::Xdo({"mousemove", QString::number(top.Centre().x()), QString::number(top.Centre().y())});
    const Node remove =
        ItemButton(*alice, window, Node{"", "", "", "", "", QRect(0, top.rect.top() - 60, 1, 1)}, "删除");
    ASSERT_FALSE(remove.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    e2e::input::Click(remove.Centre());
    const Node confirm = alice->WaitNode(e2e::Role("dialog", U("提示")), 10000);
    ASSERT_FALSE(confirm.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    Press(*alice, e2e::InWindow(*alice, confirm, e2e::Role("push button", U("确定"))));
    EXPECT_TRUE(mireltest::WaitFor(
        [&] {
            const Nodes texts = ItemTexts(*alice, window);
            return texts.empty() || !texts.front().text.contains("Morning walk");
        },
        20000 * e2e::Slowdown()))
        << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_FALSE(alice->Showing(e2e::Role("dialog", U("提示"))))
        << e2e::Describe(alice->Tree()).toStdString();
    alice->ScreenOf().Shot("feeds-deleted");

    // bob's open list drops it on his refresh.
    bob->Raise(bobWindow);
    Press(*bob, Tool(*bob, bobWindow, "刷新"));
    EXPECT_TRUE(mireltest::WaitFor(
        [&] {
            const Nodes texts = ItemTexts(*bob, bobWindow);
            return texts.empty() || !texts.front().text.contains("Morning walk");
        },
        20000 * e2e::Slowdown()))
        << e2e::Describe(bob->Tree()).toStdString();
}

// alice binds her microblog account through the authorisation page the sharing row's link opens,
// ticks the share box and sends a 300-character text: the operator's gateway receives it as two
// numbered pieces in order, and the broadcast is published once.
TEST_F(Feeds, AFriendsNewBroadcastLightsTheBroadcastButton)
{
    StartWithTone(*alice, 0, 0);
    StartWithTone(*bob, 1, 0);
    // alice's broadcast button on her panel; its picture's strokes are orange while a friend's new
    // broadcast waits for her, dark grey otherwise.
    const QColor lit(0xf4, 0x6f, 0x2c);
    const auto litPixels = [&] {
        const Node button = alice->WaitNode([](const Node& n) {
            return n.windowIndex == 0 && n.description == U("广播") && n.role == "push button";
        });
        if (button.role.isEmpty())
            return -1;
        alice->Raise(button);
        return CountColour(alice->ScreenOf().Grab(button.rect), lit);
    };
    ASSERT_EQ(litPixels(), 0) << e2e::Describe(alice->Tree()).toStdString();

    // bob publishes a text while alice has not opened her broadcast window.
    const Node window = e2e::OpenBroadcastWindow(*bob);
    ASSERT_FALSE(window.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    Press(*bob, Editor(*bob, window));
    e2e::input::Type("Evening on the ridge");
    Press(*bob, e2e::InWindow(*bob, window, e2e::Role("push button", U("发送"))));
    ASSERT_FALSE(WaitTopItem(*bob, window, "Evening on the ridge", 30000).role.isEmpty())
        << e2e::Describe(bob->Tree()).toStdString();

    EXPECT_TRUE(mireltest::WaitFor([&] { return litPixels() > 20; }, 30000 * e2e::Slowdown()))
        << "alice's broadcast button does not show bob's new broadcast" << alice->Logs().toStdString();
}

TEST_F(Feeds, ALongBroadcastSharedToTheBoundMicroblogInTwoPieces)
{
    StartWithTone(*alice, 0, 0);
    const Node window = e2e::OpenBroadcastWindow(*alice);
    ASSERT_FALSE(window.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const QString kept = op.DataFolder() + "/microblog/alice.json";
    const auto binding = [&] {
        QFile file(kept);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    };

    // Not bound: the row is the bind link; the page it opens binds the account on its button.
    const Node link = e2e::InWindow(
        *alice, window, [](const Node& n) { return n.name == U("您尚未绑定微博，点击此马上绑定！"); }, 20000);
    ASSERT_FALSE(link.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    Press(*alice, link);
    const Node page = alice->WaitNode(e2e::Role("dialog", U("绑定微博")), 20000);
    ASSERT_FALSE(page.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    // The page's one button fills its upper part.
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            alice->Raise(page);
            e2e::input::Click(page.rect.topLeft() + QPoint(page.rect.width() / 2, 200));
            return mireltest::WaitFor([&] { return binding().value("bound").toBool(); }, 3000);
        },
        30000 * e2e::Slowdown()))
        << alice->Logs().toStdString();
    const Node close = alice->WaitNode(
        [&](const Node& n) { return n.windowIndex == page.windowIndex && n.description == U("关闭"); });
    ASSERT_FALSE(close.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    e2e::input::Click(close.Centre());

    // The platform list, asked for again once the page closed, makes the row the share box.
    const Node box = e2e::InWindow(*alice, window, e2e::Role("check box"), 30000);
    ASSERT_FALSE(box.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    Press(*alice, box);
    QString text;
    for (int i = 0; text.size() < 300; ++i)
        text += QStringLiteral("share%1 ").arg(i, 3, 10, QLatin1Char('0'));
    text.truncate(300);
    Press(*alice, Editor(*alice, window));
    e2e::input::Type(text);
    Press(*alice, e2e::InWindow(*alice, window, e2e::Role("push button", U("发送"))));

    // The gateway keeps alice's posts as JSON lines of their own.
    QJsonArray posts;
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            posts = QJsonArray();
            QFile file(op.DataFolder() + "/microblog/alice.posts");
            if (file.open(QIODevice::ReadOnly))
                while (!file.atEnd())
                    posts.append(QJsonDocument::fromJson(file.readLine()).object());
            return posts.size() >= 2;
        },
        60000 * e2e::Slowdown()))
        << alice->Logs().toStdString();
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts[0].toObject().value("text").toString(), "(1/2)" + text.left(275));
    EXPECT_EQ(posts[1].toObject().value("text").toString(), "(2/2)" + text.mid(275));

    // Published once: one item with the text, also after a refresh.
    const Node own = WaitTopItem(*alice, window, text.left(40), 30000);
    ASSERT_FALSE(own.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    Press(*alice, Tool(*alice, window, "刷新"));
    const auto copies = [&] {
        int n = 0;
        for (const Node& item : ItemTexts(*alice, window))
            n += item.text.contains(text.left(40)) ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(mireltest::WaitFor([&] { return copies() >= 1; }, 30000 * e2e::Slowdown()));
    EXPECT_EQ(copies(), 1) << e2e::Describe(alice->Tree()).toStdString();
}

}  // namespace
