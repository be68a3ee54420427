// alice, bob's friend, with a Mirel of her own against one local operator. A new section of her
// friend list may not take the name of one she has: the input dialog of the section row's menu
// says so as she types and stays open on "确定"; a free name makes the section, and renaming it to
// the taken name is refused the same way. She changes her head picture with "更换头像" of her own
// profile: a system portrait chosen in the avatar chooser shows in the profile and on the main
// panel, in bob's friend list at once, and after their next logins again. Read as a screen reader
// reads the windows and from screen grabs.
#include "tests/e2e/ChatSteps.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <algorithm>

namespace sectionscase {

using e2e::Node;
using e2e::Nodes;
using e2e::Person;
using e2e::U;

QString Tree(const Person& who)
{
    return e2e::Describe(who.Tree());
}

// Whether one colour channel of a picture (0 red, 1 green, 2 blue) outweighs the other two on
// average.
bool Outweighs(const QImage& picture, int channel)
{
    if (picture.isNull())
        return false;
    qint64 sums[3] = {0, 0, 0};
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            sums[0] += c.red();
            sums[1] += c.green();
            sums[2] += c.blue();
        }
    const qint64 n = qint64(picture.width()) * picture.height();
    for (int other = 0; other < 3; ++other)
        if (other != channel && (sums[channel] - sums[other]) / n <= 20)
            return false;
    return true;
}

// Whether a head picture is the third system portrait, the green one (the default head is grey,
// the operator's picture warm).
bool Green(const QImage& picture)
{
    return Outweighs(picture, 1);
}

// Whether a head picture is the blue picture of alice's own folder.
bool Blue(const QImage& picture)
{
    return Outweighs(picture, 2);
}

class SectionsAndHeadPicture : public e2e::TwoPeople
{
protected:
    void LogIn()
    {
        ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
        alice->Arrange(0);
        ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    }

    // Bob, her friend, logs in beside her, then she does.
    void WithBobLogIn()
    {
        ASSERT_TRUE(bob->Start()) << bob->Error().toStdString();
        bob->Arrange(1);
        ASSERT_TRUE(bob->LogIn()) << bob->Error().toStdString();
        ASSERT_NO_FATAL_FAILURE(LogIn());
    }

    // The friend list's section row whose name starts with `name` (the name is followed by its
    // counts); an empty node when none shows within `ms`.
    Node SectionRow(const QString& name, int ms = 10000) const
    {
        return alice->WaitNode(
            [&](const Node& n) {
                return n.windowIndex == 0 && n.role == "table cell" && n.name.startsWith(name);
            },
            ms);
    }

    // The node of the window titled `title` that matches.
    Node InTitled(const QString& title, const std::function<bool(const Node&)>& match, int ms = 10000) const
    {
        return alice->WaitNode([&](const Node& n) { return n.window == title && match(n); }, ms);
    }

    bool Press(const QString& title, const QString& button) const
    {
        const Node b = InTitled(title, e2e::Role("push button", button));
        if (b.role.isEmpty())
            return false;
        alice->Raise(b);
        e2e::input::Click(b.Centre());
        return true;
    }

    // Replaces the text of the input dialog titled `title` with `text`, pasted (the X server's
    // keyboard types Chinese characters one remapped key at a time, which may drop some).
    void TypeName(const QString& title, const QString& text)
    {
        const Node field = InTitled(title, [](const Node& n) { return n.role == "text"; });
        ASSERT_FALSE(field.role.isEmpty()) << Tree(*alice).toStdString();
        alice->Raise(field);
        e2e::input::Click(field.Centre());
        screen.SetClipboardText(text);
        e2e::input::Key("ctrl+a");
        e2e::input::Key("ctrl+v");
        EXPECT_FALSE(InTitled(
                         title, [&](const Node& n) { return n.role == "text" && n.text == text; }, 5000)
                         .role.isEmpty())
            << Tree(*alice).toStdString();
    }

    // The input dialog titled `title` refuses `taken`: its warning line names the section as
    // taken while she types, and "确定" leaves the dialog open.
    void RefusesTaken(const QString& title, const QString& taken)
    {
        ASSERT_NO_FATAL_FAILURE(TypeName(title, taken));
        const QString warning = U("“%1”分组已存在！").arg(taken);
        EXPECT_FALSE(
            InTitled(
                title, [&](const Node& n) { return n.role == "label" && n.name.contains(warning); }, 5000)
                .role.isEmpty())
            << Tree(*alice).toStdString();
        ASSERT_TRUE(Press(title, U("确定")));
        QThread::msleep(1000 * e2e::Slowdown());
        EXPECT_TRUE(alice->Showing(e2e::Role("dialog", title))) << Tree(*alice).toStdString();
    }

    // The own profile, opened with "个人设置" of the main menu; its window node.
    Node OpenOwnProfile() const
    {
        const Node menu = alice->WaitNode([](const Node& n) {
            return n.windowIndex == 0 && n.role == "push button" && n.description == U("主菜单");
        });
        if (menu.role.isEmpty())
            return Node();
        alice->Raise(menu);
        e2e::input::Click(menu.Centre());
        QThread::msleep(500 * e2e::Slowdown());
        // "查看Mirel主页", "系统设置", "个人设置": a popped-up menu is chosen with the arrow keys.
        for (int i = 0; i < 3; ++i)
            e2e::input::Key("Down");
        e2e::input::Key("Return");
        return alice->WaitNode(e2e::Role("dialog", U("我的资料")));
    }

    // The picture that the profile's head (the 100 x 100 picture above "更换头像") shows now.
    QImage ProfileHead() const
    {
        const Node head = InTitled(U("我的资料"), [](const Node& n) {
            return n.role == "image" && n.rect.width() == 100 && n.rect.height() == 100;
        });
        if (head.role.isEmpty())
            return QImage();
        alice->Raise(head);
        QThread::msleep(300 * e2e::Slowdown());
        return screen.Grab(head.rect);
    }

    // The upper part of the head picture of the friend row named `name` in who's friend list (a
    // 36 x 36 picture 10 pixels into the row, its badge at its lower right); a null picture without
    // the row.
    QImage RowHead(const Person& who, const QString& name) const
    {
        const Node row = who.WaitNode(e2e::Role("table cell", name), 2000);
        if (row.role.isEmpty())
            return QImage();
        who.Raise(row);
        const QRect head(row.rect.topLeft() + QPoint(14, 12), QSize(28, 14));
        return screen.Grab(head);
    }

    // The head picture of the main panel's title (a 40 x 40 picture of the first window).
    QImage PanelHead() const
    {
        const Node head = alice->WaitNode([](const Node& n) {
            return n.windowIndex == 0 && n.role == "image" && n.rect.width() == 40 && n.rect.height() == 40;
        });
        if (head.role.isEmpty())
            return QImage();
        alice->Raise(head);
        QThread::msleep(300 * e2e::Slowdown());
        return screen.Grab(head.rect);
    }
};

TEST_F(SectionsAndHeadPicture, ASectionMayNotTakeTheNameOfAnotherWhenMadeOrRenamed)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    const Node mine = SectionRow(U("我的好友"), 20000);
    ASSERT_FALSE(mine.role.isEmpty()) << Tree(*alice).toStdString();

    // "新建分组", the first entry of a section row's menu.
    e2e::ChooseFromMenuUntil(*alice, mine, 1, U("新建分组"));
    ASSERT_TRUE(alice->Showing(e2e::Role("dialog", U("新建分组")))) << Tree(*alice).toStdString();
    ASSERT_NO_FATAL_FAILURE(RefusesTaken(U("新建分组"), U("我的好友")));
    ASSERT_NO_FATAL_FAILURE(TypeName(U("新建分组"), U("同学")));
    ASSERT_TRUE(Press(U("新建分组"), U("确定")));
    const Node made = SectionRow(U("同学"), 20000);
    ASSERT_FALSE(made.role.isEmpty()) << Tree(*alice).toStdString();
    EXPECT_FALSE(alice->Showing(e2e::Role("dialog", U("新建分组"))));
    screen.Shot("section-made");

    // "修改组名", the second entry of a section of her own; her old name may stay, "我的好友" may not.
    e2e::ChooseFromMenuUntil(*alice, made, 2, U("修改分组"));
    ASSERT_TRUE(alice->Showing(e2e::Role("dialog", U("修改分组")))) << Tree(*alice).toStdString();
    ASSERT_NO_FATAL_FAILURE(RefusesTaken(U("修改分组"), U("我的好友")));
    ASSERT_NO_FATAL_FAILURE(TypeName(U("修改分组"), U("旅伴")));
    ASSERT_TRUE(Press(U("修改分组"), U("确定")));
    EXPECT_FALSE(SectionRow(U("旅伴"), 20000).role.isEmpty()) << Tree(*alice).toStdString();
    // One section of each name: the refused names made none.
    int mineRows = 0;
    for (const Node& row : e2e::FriendRows(*alice))
        mineRows += row.name.startsWith(U("我的好友")) ? 1 : 0;
    EXPECT_EQ(mineRows, 1) << Tree(*alice).toStdString();
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
}

TEST_F(SectionsAndHeadPicture, AHeadPictureChosenInTheOwnProfileShowsThereAndOnThePanel)
{
    ASSERT_NO_FATAL_FAILURE(WithBobLogIn());
    EXPECT_FALSE(Green(RowHead(*bob, U("Alice"))));
    // Her picture until then is the operator's (not green).
    ASSERT_FALSE(PanelHead().isNull()) << Tree(*alice).toStdString();
    EXPECT_FALSE(Green(PanelHead()));
    ASSERT_FALSE(OpenOwnProfile().role.isEmpty()) << Tree(*alice).toStdString();
    ASSERT_FALSE(ProfileHead().isNull()) << Tree(*alice).toStdString();

    ASSERT_TRUE(Press(U("我的资料"), U("更换头像")));
    const Node chooser = alice->WaitNode(e2e::Role("dialog", U("更换头像")));
    ASSERT_FALSE(chooser.role.isEmpty()) << Tree(*alice).toStdString();
    const Node portraits = InTitled(U("更换头像"), e2e::Role("page tab", U("系统头像")));
    ASSERT_FALSE(portraits.role.isEmpty()) << Tree(*alice).toStdString();
    alice->Raise(portraits);
    e2e::input::Click(portraits.Centre());
    // The portraits are unnamed cells of a table, in rows of the order numbers: the third one, a
    // green one.
    Nodes cells;
    mireltest::WaitFor(
        [&] {
            cells.clear();
            for (const Node& n : alice->Tree())
                if (n.window == U("更换头像") && n.role == "table cell" && n.Has("showing"))
                    cells.push_back(n);
            return cells.size() >= 3;
        },
        10000 * e2e::Slowdown());
    ASSERT_GE(cells.size(), 3u) << Tree(*alice).toStdString();
    std::sort(cells.begin(), cells.end(), [](const Node& a, const Node& b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
    });
    e2e::input::Click(cells[2].Centre());
    ASSERT_TRUE(Press(U("更换头像"), U("确定")));

    EXPECT_FALSE(InTitled(U("我的资料"), e2e::Role("label", U("头像已更换")), 20000).role.isEmpty())
        << Tree(*alice).toStdString();
    screen.Shot("own-head-changed");
    EXPECT_TRUE(Green(ProfileHead()));
    EXPECT_TRUE(mireltest::WaitFor([&] { return Green(PanelHead()); }, 10000 * e2e::Slowdown()));
    // Bob's friend list shows her new head at once.
    EXPECT_TRUE(mireltest::WaitFor([&] { return Green(RowHead(*bob, U("Alice"))); }, 20000 * e2e::Slowdown()))
        << Tree(*bob).toStdString();
    screen.Shot("friend-head-changed");

    // The next login of each of them shows it again.
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
    ASSERT_TRUE(bob->Quit()) << bob->Error().toStdString();
    ASSERT_TRUE(bob->Start()) << bob->Error().toStdString();
    ASSERT_TRUE(bob->LogIn()) << bob->Error().toStdString();
    ASSERT_NO_FATAL_FAILURE(LogIn());
    EXPECT_TRUE(mireltest::WaitFor([&] { return Green(PanelHead()); }, 20000 * e2e::Slowdown()));
    EXPECT_TRUE(mireltest::WaitFor([&] { return Green(RowHead(*bob, U("Alice"))); }, 20000 * e2e::Slowdown()))
        << Tree(*bob).toStdString();
    screen.Shot("heads-after-logins");
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
    ASSERT_TRUE(bob->Quit()) << bob->Error().toStdString();
}

// A picture of her own folder chosen with "本地照片" is uploaded: bob's friend list shows it at
// once, and her own panel after her next login.
TEST_F(SectionsAndHeadPicture, AHeadPictureFromALocalPictureReachesTheFriendAndTheNextLogin)
{
    ASSERT_NO_FATAL_FAILURE(WithBobLogIn());
    const QString picture = alice->Home() + "/me.png";
    {
        QImage image(120, 120, QImage::Format_RGB32);
        image.fill(QColor(20, 40, 230));
        ASSERT_TRUE(image.save(picture, "PNG"));
    }
    ASSERT_FALSE(OpenOwnProfile().role.isEmpty()) << Tree(*alice).toStdString();
    ASSERT_TRUE(Press(U("我的资料"), U("更换头像")));
    ASSERT_FALSE(alice->WaitNode(e2e::Role("dialog", U("更换头像"))).role.isEmpty())
        << Tree(*alice).toStdString();
    ASSERT_TRUE(Press(U("更换头像"), U("本地照片"))) << Tree(*alice).toStdString();
    ASSERT_FALSE(alice->WaitNode(e2e::Role("dialog", U("选择图片"))).role.isEmpty())
        << Tree(*alice).toStdString();
    e2e::input::Type(picture);
    e2e::input::Key("Return");
    ASSERT_TRUE(mireltest::WaitFor([&] { return !alice->Showing(e2e::Role("dialog", U("选择图片"))); },
                                   10000 * e2e::Slowdown()));
    ASSERT_TRUE(Press(U("更换头像"), U("确定")));
    EXPECT_FALSE(InTitled(U("我的资料"), e2e::Role("label", U("头像已更换")), 30000).role.isEmpty())
        << Tree(*alice).toStdString();
    EXPECT_TRUE(mireltest::WaitFor([&] { return Blue(RowHead(*bob, U("Alice"))); }, 30000 * e2e::Slowdown()))
        << Tree(*bob).toStdString();
    screen.Shot("uploaded-head-at-friend");

    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
    ASSERT_NO_FATAL_FAILURE(LogIn());
    EXPECT_TRUE(mireltest::WaitFor([&] { return Blue(PanelHead()); }, 20000 * e2e::Slowdown()));
    screen.Shot("uploaded-head-after-login");
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
    ASSERT_TRUE(bob->Quit()) << bob->Error().toStdString();
}

}  // namespace sectionscase
