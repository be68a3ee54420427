// The companion's frameless window: its buttons, its own maximised state, its painting and the
// page window built on it.
#include "companion/MessageDialog.h"
#include "companion/NewsHomePage.h"
#include "companion/TitleButton.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtTest/QSignalSpy>
#include <QtWebKitWidgets/QWebView>
#include <QtWidgets/QLabel>

#include <utility>

namespace {

iKov::TitleButton* Button(QWidget& dialog, const char* name)
{
    return dialog.findChild<iKov::TitleButton*>(name);
}

QImage Render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

TEST(CompanionDialog, ButtonsFollowTheFlagsAndTheWidth)
{
    iKov::MessageDialog dialog;
    dialog.show();  // the buttons take their places from the resize before the first show
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog.size(), QSize(400, 300));
    ASSERT_NE(Button(dialog, "_buttonClose"), nullptr);
    EXPECT_EQ(Button(dialog, "_buttonClose")->pos(), QPoint(376, 5));
    EXPECT_EQ(Button(dialog, "_buttonClose")->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(Button(dialog, "_buttonMaximize"), nullptr);
    EXPECT_TRUE(Button(dialog, "_buttonMinimize")->isHidden());

    dialog.setMaximizeButton(true);
    dialog.setMaximizeButton(true);
    EXPECT_EQ(dialog.findChildren<iKov::TitleButton*>("_buttonMaximize").size(), 1);
    dialog.resize(500, 300);
    EXPECT_EQ(Button(dialog, "_buttonClose")->pos(), QPoint(476, 5));
    EXPECT_EQ(Button(dialog, "_buttonMaximize")->pos(), QPoint(457, 5));
    EXPECT_EQ(Button(dialog, "_buttonMinimize")->pos(), QPoint(438, 5));

    // Flags without the close-button hint: no close button, and still a frameless dialog.
    iKov::MessageDialog bare(nullptr, Qt::Dialog | Qt::WindowTitleHint);
    bare.show();
    EXPECT_EQ(Button(bare, "_buttonClose"), nullptr);
    EXPECT_TRUE(bare.windowFlags() & Qt::FramelessWindowHint);
}

TEST(CompanionDialog, MaximiseFillsTheDesktopAndRestoreReturnsExactly)
{
    iKov::MessageDialog dialog;
    dialog.setMaximizeButton(true);
    dialog.setGeometry(30, 40, 420, 310);
    dialog.setSizeGripEnabled(false);
    const QRect before = dialog.geometry();

    dialog.onButtonMaximizeClicked();
    EXPECT_TRUE(dialog.isDialogMaximized());
    EXPECT_FALSE(dialog.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(dialog.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_EQ(Button(dialog, "_buttonMaximize")->kind(), iKov::KindRestore);
    EXPECT_EQ(dialog.savedGeometry(), before);

    dialog.onButtonMaximizeClicked();
    EXPECT_FALSE(dialog.isDialogMaximized());
    EXPECT_EQ(dialog.geometry(), before);
    EXPECT_TRUE(dialog.isSizeGripEnabled());
    EXPECT_EQ(Button(dialog, "_buttonMaximize")->kind(), iKov::KindMaximize);
    EXPECT_EQ(Button(dialog, "_buttonMaximize")->toolTip(), QString("还原"));
}

TEST(CompanionDialog, CloseButtonHidesWithoutRejecting)
{
    iKov::MessageDialog dialog;
    dialog.show();
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    Button(dialog, "_buttonClose")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(rejected.count(), 0);
}

TEST(CompanionDialog, PaintsTitleBarBodyAndOutline)
{
    iKov::MessageDialog dialog;
    dialog.setWindowTitle("Title");
    dialog.resize(200, 120);
    dialog.setBackgroundStyle(1, true);
    QImage plain = Render(dialog);
    // Style 1: square title bar ends (the centre piece over the full width), pale body, orange outline.
    EXPECT_GT(qAlpha(plain.pixel(0, 15)), 200);
    EXPECT_EQ(QColor(plain.pixel(100, 80)), QColor("#fff6ef"));
    EXPECT_EQ(QColor(plain.pixel(0, 80)), QColor("#f46f2c"));
    EXPECT_EQ(QColor(plain.pixel(199, 80)), QColor("#f46f2c"));
    EXPECT_EQ(QColor(plain.pixel(100, 119)), QColor("#f46f2c"));

    // The default style: rounded ends (the corner is clear) and the bottom strip's gradient.
    dialog.setBackgroundStyle(0, true);
    QImage strip = Render(dialog);
    EXPECT_LT(qAlpha(strip.pixel(0, 0)), 255);
    EXPECT_NE(QColor(strip.pixel(100, 110)), QColor("#fff6ef"));
    EXPECT_EQ(QColor(strip.pixel(100, 50)), QColor("#fff6ef"));
}

// The columns of the title strip where the title text changes the picture: first and last.
std::pair<int, int> TitleTextColumns(iKov::MessageDialog& dialog, const QString& title)
{
    dialog.setWindowTitle(QString());
    const QImage bare = Render(dialog);
    dialog.setWindowTitle(title);
    const QImage shown = Render(dialog);
    int first = -1;
    int last = -1;
    for (int x = 0; x < bare.width(); ++x) {
        for (int y = 0; y < 30; ++y) {
            if (bare.pixel(x, y) != shown.pixel(x, y)) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

TEST(CompanionDialog, TitleStartsAfterTheIconAndIsCutBeforeTheButtons)
{
    iKov::MessageDialog dialog;
    dialog.resize(200, 120);
    dialog.show();
    const auto plain = TitleTextColumns(dialog, "W");
    EXPECT_GE(plain.first, 10);
    EXPECT_LE(plain.first, 12);

    QPixmap icon(26, 26);
    icon.fill(Qt::blue);
    dialog.setWindowIcon(QIcon(icon));
    const auto withIcon = TitleTextColumns(dialog, "W");
    EXPECT_GE(withIcon.first, 40);
    EXPECT_LE(withIcon.first, 42);

    // A long title is elided before the close button (19 wide, 10 more): the bold text may pass
    // the cut by a few pixels, never into the button.
    const QString longTitle(60, QChar('W'));
    const auto cut = TitleTextColumns(dialog, longTitle);
    EXPECT_LT(cut.second, 200 - 19 - 5);
    EXPECT_GT(cut.second, 200 - 19 - 10 - 20);

    // Without a close button the title reaches 10 pixels from the right edge.
    iKov::MessageDialog bare(nullptr, Qt::Dialog | Qt::WindowTitleHint);
    bare.resize(200, 120);
    bare.show();
    const auto wide = TitleTextColumns(bare, longTitle);
    EXPECT_GT(wide.second, cut.second + 10);
    EXPECT_LT(wide.second, 200 - 3);
}

TEST(CompanionPage, WindowShowsOnlyTheViewAndMarksItsClose)
{
#if defined(__SANITIZE_THREAD__)
    // The page's web view starts Qt's D-Bus and bearer threads in this process; their hand-overs to
    // the GUI thread happen inside uninstrumented Qt and are reported as races. The program-level
    // test of the companion checks the same window in a process of its own.
    GTEST_SKIP() << "Qt's own threads of the web view hand over inside uninstrumented Qt";
#endif
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    {
        NewsHomePage page("about:blank");
        EXPECT_EQ(page.windowTitle(), QString("Mirel微门户"));
        EXPECT_EQ(page.size(), QSize(563, 388));
        EXPECT_FALSE(page.isSizeGripEnabled());
        ASSERT_NE(page.webView(), nullptr);
        EXPECT_EQ(page.webView()->objectName(), "webBrowser");
        EXPECT_TRUE(page.findChild<QLabel*>("labelTime")->isHidden());
        EXPECT_TRUE(page.findChild<QWidget*>("widget_2")->isHidden());
        EXPECT_FALSE(page.webView()->settings()->testAttribute(QWebSettings::PluginsEnabled));
        page.show();
        EXPECT_EQ(Button(page, "_buttonClose")->pos(), QPoint(539, 5));
        page.close();
        EXPECT_TRUE(page.holdsCloseMarker());
        EXPECT_TRUE(QFile::exists(QString::fromStdString(win::NamedMutex::LockFilePath("MiniWindow"))));

        // While another holder has the marker, a window closes normally and keeps nothing.
        NewsHomePage second("");
        second.show();
        second.close();
        EXPECT_FALSE(second.isVisible());
        EXPECT_FALSE(second.holdsCloseMarker());
    }
    qputenv("XDG_RUNTIME_DIR", saved);
}

}  // namespace
