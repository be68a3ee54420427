// The avatar chooser and its crop area: the portrait grid from the list file, fitting a picture
// and placing the square, dragging and wheel zoom, the cut at the source's resolution, and which
// choice OK hands out.
#include "client/UI/Dialog/ImageCutLabel.h"
#include "client/UI/Dialog/UserHeadPicDlg.h"
#include "client/UI/Dialog/ui_UserHeadPicDlg.h"
#include "client/core/KovTextFunctions.h"

#include <gtest/gtest.h>

#include "tests/client/UI/common/UiTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtGui/QImageReader>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

namespace {

using KOVXU::ImageCutLabel;
using KOVXU::UserHeadPicDlg;

// A program folder (the current folder is its bin/) with portrait lists of its own.
class AvatarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old current folder is saved before any assertion can end SetUp, because TearDown
        // runs even then and has to go back to it.
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir().mkpath(m_root.Path() + "/bin"));
        ASSERT_TRUE(QDir().mkpath(m_root.Path() + "/Resources/Face/FriendPortrait"));
        ASSERT_TRUE(QDir().mkpath(m_root.Path() + "/Resources/Face/GrpPortrait"));
        // Portrait paths in the lists are relative ("../Resources/Face/..."), so they resolve only
        // while the current folder is bin/ under m_root.
        QDir::setCurrent(m_root.Path() + "/bin");
        // The portrait tables are static and outlive a dialog. Without this call a list loaded by
        // an earlier test would be shown in place of this test's files.
        UserHeadPicDlg::clearPortraitTables();
        // The chooser reads m_chosen at the moment of the click, so a test may set it after the
        // dialog is open. An empty m_chosen gives a list holding one empty string, not an empty
        // list. The lambda holds this, so TearDown has to take it out again.
        UserHeadPicDlg::setPictureChooser([this] { return QStringList{m_chosen}; });
    }
    void TearDown() override
    {
        // Dialogs go first, while the folder and the chooser they were opened with are still in
        // place.
        TearDownDialogs();
        UserHeadPicDlg::setPictureChooser({});
        UserHeadPicDlg::clearPortraitTables();
        QDir::setCurrent(m_previous);
    }

    // A list of n portraits (pictures that exist) for the kind.
    void WritePortraits(int n, bool group = false)
    {
        // Order numbers run against the picture numbers. With n = 3, P1 gets order 2, P2 gets 1
        // and P3 gets 0, so a grid sorted by order shows P3, P2, P1. A test can thus tell sorting
        // by order from plain file order.
        const QString folder = group ? "GrpPortrait" : "FriendPortrait";
        QString xml = "<?xml version=\"1.0\"?><Portraits>";
        for (int i = 1; i <= n; ++i) {
            const QString picture = QString("../Resources/Face/%1/P%2.png").arg(folder).arg(i);
            uitest::Solid(QSize(45, 45), QColor(i * 20 % 256, 0, 0)).save(picture);
            xml += QString("<tag><order>%1</order><path>%2</path></tag>").arg(n - i).arg(picture);
        }
        xml += "</Portraits>";
        WriteList(xml, group);
    }
    void WriteList(const QString& xml, bool group = false)
    {
        // Truncate lets a test replace its list with a shorter one. The file is closed, and so
        // flushed, when it goes out of scope, before a dialog can read it.
        QFile file(group ? "../Resources/Face/GrpPortrait/GrpPortrait.xml"
                         : "../Resources/Face/FriendPortrait/FriendPortrait.xml");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml.toUtf8());
    }

    // A shown dialog (so its picture area has its real size), deleted at the end of the test.
    UserHeadPicDlg* Open(bool group = false)
    {
        // On the heap because the dialog deletes itself when it closes. The QPointer in m_dialogs
        // turns null in that case, so TearDownDialogs does not delete it twice.
        auto* d = new UserHeadPicDlg(nullptr, group);
        m_dialogs << d;
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
        return d;
    }
    void TearDownDialogs()
    {
        // data() is null for a dialog that has already deleted itself, and deleting null does
        // nothing.
        for (const QPointer<UserHeadPicDlg>& d : m_dialogs)
            delete d.data();
    }

    // A picture of size: left half red, right half blue.
    QString TwoColourPicture(const QSize& size, const char* name = "local.png")
    {
        // A new QImage has undefined pixels, so the two fills must cover all of it. The second one
        // takes the rest of the width: 5 pixels split into 2 red and 3 blue.
        QImage image(size, QImage::Format_RGB32);
        QPainter p(&image);
        p.fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
        p.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), Qt::blue);
        // The painter has to let go of the image before it is saved.
        p.end();
        const QString path = m_root.FilePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    mireltest::TempFolder m_root;
    QString m_previous;
    // The path the picture chooser returns; empty stands for a picture dialog that was cancelled.
    QString m_chosen;
    QList<QPointer<UserHeadPicDlg>> m_dialogs;
};

TEST_F(AvatarTest, PortraitGridHasSevenColumns)
{
    struct Case
    {
        int portraits;
        int rows;
        int filledInLastRow;
    };
    // Rows are the count divided by seven, rounded up: 8 portraits fill one row of 7 and leave 1
    // in a second row.
    const Case cases[] = {{7, 1, 7}, {8, 2, 1}, {3, 1, 3}};
    for (const Case& c : cases) {
        // Needed in each round, since a table that loaded well is kept and the next round would
        // still see the previous count.
        UserHeadPicDlg::clearPortraitTables();
        WritePortraits(c.portraits);
        UserHeadPicDlg d(nullptr, false);
        QTableWidget* grid = d.form()->tableWidget;
        EXPECT_EQ(grid->columnCount(), 7);
        ASSERT_EQ(grid->rowCount(), c.rows) << c.portraits;
        int filled = 0;
        // item() is null for a cell that was never filled, which is how the short last row is
        // counted.
        for (int column = 0; column < 7; ++column)
            filled += grid->item(c.rows - 1, column) ? 1 : 0;
        EXPECT_EQ(filled, c.filledInLastRow);
        // Ascending order numbers: the list gives the last picture the lowest number.
        QTableWidgetItem* first = grid->item(0, 0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->data(Qt::UserRole).toString(),
                  QString("../Resources/Face/FriendPortrait/P%1.png").arg(c.portraits));
        // A cell carries the path as the list gives it in UserRole and the bare file name in the
        // role after it. The file name is what OK later hands out as the portrait's id.
        EXPECT_EQ(first->data(Qt::UserRole + 1).toString(), QString("P%1.png").arg(c.portraits));
        EXPECT_TRUE(first->text().isEmpty());
        EXPECT_FALSE(first->icon().isNull());
        EXPECT_EQ(grid->columnWidth(0), 50);
        EXPECT_EQ(grid->rowHeight(0), 48);
    }
}

TEST_F(AvatarTest, ListEntriesNeedTwoChildrenAndLaterOrdersReplace)
{
    // Element names inside a tag do not matter, only their places: order first, path second. The
    // nested tag is found too and gives 2 = "two", "x" is no number and counts as 0, the tags with
    // three children and with one are skipped, and the later 2 = "again" replaces "two".
    WriteList(
        "<r><group><tag><a>2</a><b>two</b></tag></group><tag><a>x</a><b>zero</b></tag>"
        "<tag><a>5</a><b>skip</b><c/></tag><tag><a>2</a><b>again</b></tag><tag><a>9</a></tag></r>");
    const QMap<int32_t, QString>& table = UserHeadPicDlg::portraitTable(false);
    EXPECT_EQ(table, (QMap<int32_t, QString>{{0, "zero"}, {2, "again"}}));
}

TEST_F(AvatarTest, ListIsReadOncePerProcessWhileItLoads)
{
    // The first round has a list that is not well-formed; the empty string stands for no list file
    // at all. Both must give an empty grid.
    for (const char* broken : {"<r><tag>", ""}) {
        UserHeadPicDlg::clearPortraitTables();
        if (*broken)
            WriteList(broken);
        else
            QFile::remove("../Resources/Face/FriendPortrait/FriendPortrait.xml");
        UserHeadPicDlg d(nullptr, false);
        EXPECT_EQ(d.form()->tableWidget->rowCount(), 0);
    }
    // A failed load is tried again; a good one is kept although the file changes.
    WritePortraits(8);
    {
        UserHeadPicDlg d(nullptr, false);
        EXPECT_EQ(d.form()->tableWidget->rowCount(), 2);
    }
    WritePortraits(3);
    {
        // The file now holds 3 portraits, which would need one row. Two rows show that the table
        // of 8 from the previous block is still in use.
        UserHeadPicDlg d(nullptr, false);
        EXPECT_EQ(d.form()->tableWidget->rowCount(), 2);
    }
    // The group kind has a table of its own.
    WritePortraits(3, true);
    // No clearing is needed here: the kept friend table has 8 entries and would give two rows, so
    // one row can come only from the group's own list.
    UserHeadPicDlg group(nullptr, true);
    EXPECT_EQ(group.form()->tableWidget->rowCount(), 1);
}

// Large pictures are smooth-scaled in slices on Qt's global pool; one pool thread keeps the
// slices in one line, so the only hand-overs are those between the pool and the GUI thread.
class ImageCutLabelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The pool is shared by the whole process, so its old limit is saved here and put back
        // after the last test of the suite.
        s_threads = QThreadPool::globalInstance()->maxThreadCount();
        QThreadPool::globalInstance()->setMaxThreadCount(1);
    }
    static void TearDownTestSuite() { QThreadPool::globalInstance()->setMaxThreadCount(s_threads); }
    // Static because the suite-wide set-up and tear-down run without a fixture object.
    static int s_threads;
};
int ImageCutLabelTest::s_threads = 0;

TEST_F(ImageCutLabelTest, FitsThePictureAndPlacesTheSquare)
{
    struct Case
    {
        QSize picture;
        QSize area;
        QSize label;
        QRect square;
        int maximum;
    };
    // A picture is shrunk to the area but not enlarged: 2000x1000 in 400x300 is scaled by 1/5 to
    // 400x200, while 80x60 keeps its size. The square starts with a side of 100, or the picture's
    // shorter side if that is less, and is centred: (400 - 100) / 2 = 150 and (200 - 100) / 2 =
    // 50; for 80x60 the side is 60 at x = (80 - 60) / 2 = 10.
    const Case cases[] = {
        {{80, 60}, {400, 300}, {80, 60}, {10, 0, 60, 60}, 300},
        {{2000, 1000}, {400, 300}, {400, 200}, {150, 50, 100, 100}, 300},
        {{300, 300}, {400, 300}, {300, 300}, {100, 100, 100, 100}, 300},
    };
    for (const Case& c : cases) {
        ImageCutLabel label;
        // The spy has to exist before the picture is set, because the first cut is announced
        // during that call.
        QSignalSpy cuts(&label, &ImageCutLabel::signalCurrentPixmap);
        label.setCutPixmap(uitest::Solid(c.picture, Qt::green), c.area);
        EXPECT_EQ(label.size(), c.label);
        ASSERT_NE(label.cutSquare(), nullptr);
        EXPECT_EQ(label.cutSquare()->geometry(), c.square);
        EXPECT_EQ(label.cutSquare()->maximumWidth(), c.maximum);
        EXPECT_EQ(cuts.count(), 1);
        // A second picture reuses the square.
        label.setCutPixmap(uitest::Solid({80, 60}, Qt::green), c.area);
        // Looked up by object name, so a second square left behind by the new picture would be
        // counted.
        EXPECT_EQ(label.findChildren<QLabel*>("_labelCut").size(), 1);
    }
}

void Wheel(QWidget* w, int delta)
{
    // The vertical angle delta carries the wheel step; 120 is one notch of a common mouse wheel.
    // sendEvent delivers at once, so the caller can read the new size straight after.
    QWheelEvent event(QPointF(5, 5), w->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

TEST_F(ImageCutLabelTest, WheelStepsAndBounds)
{
    ImageCutLabel label;
    label.setCutPixmap(uitest::Solid({2000, 1000}, Qt::green), {400, 300});
    QLabel* square = label.cutSquare();
    struct Step
    {
        int delta;
        int side;
    };
    // One notch changes the side by 20, starting from 100. A delta of 51 in either direction is
    // too small to count. From 60 the next notch would give 40, but the side stops at 52, and ten
    // more notches down leave it there.
    const Step steps[] = {{120, 120}, {-120, 100}, {51, 100},  {-51, 100},
                          {-240, 60}, {-120, 52},  {-1200, 52}};
    for (const Step& s : steps) {
        Wheel(&label, s.delta);
        EXPECT_EQ(square->size(), QSize(s.side, s.side)) << s.delta;
    }
    // Growing stops at the picture's edge (200 high here, less from the square's place).
    for (int i = 0; i < 30; ++i)
        Wheel(&label, 120);
    // Thirty notches of 20 ask for 600 more pixels, far beyond the picture, so only the limits are
    // checked. bottom() is top + height - 1, which makes label.height() - 1 the last row the
    // square may cover.
    EXPECT_EQ(square->width(), square->height());
    EXPECT_LE(square->geometry().bottom(), label.height() - 1);
    EXPECT_LE(square->height(), 200);
}

void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    // The buttons argument is the state after the event: none held on release, the button held on
    // press and move. The event goes straight to the widget, so pos may lie outside it, as for a
    // drag that leaves the label.
    QMouseEvent event(
        type, pos, w->mapToGlobal(pos), button,
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton) : Qt::MouseButtons(button),
        Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

TEST_F(ImageCutLabelTest, DragStartsInsideTheSquareAndStopsAtTheEdges)
{
    ImageCutLabel label;
    label.setCutPixmap(uitest::Solid({2000, 1000}, Qt::green), {400, 300});
    QLabel* square = label.cutSquare();
    // Both spies start after the picture is set, so the cut announced by loading it is not
    // counted.
    QSignalSpy sizes(&label, &ImageCutLabel::signalPointSize);
    QSignalSpy cuts(&label, &ImageCutLabel::signalCurrentPixmap);

    // A press on the square's top-left corner starts a drag; past the right and bottom edges it
    // stops flush with them.
    Mouse(&label, QEvent::MouseButtonPress, {150, 50});
    ASSERT_EQ(sizes.count(), 1);
    // The press reports the square as x, y, width and height, still at its starting place.
    EXPECT_EQ(sizes.at(0), (QList<QVariant>{150, 50, 100, 100}));
    // The picture is shown as 400x200 and the square is 100 wide, so the furthest place is 400 -
    // 100 = 300 and 200 - 100 = 100.
    Mouse(&label, QEvent::MouseMove, {900, 900});
    EXPECT_EQ(square->pos(), QPoint(300, 100));
    Mouse(&label, QEvent::MouseMove, {-50, -70});
    EXPECT_EQ(square->pos(), QPoint(0, 0));
    Mouse(&label, QEvent::MouseButtonRelease, {10, 10});
    // One cut for press, two moves and release together: dragging does not announce a cut for
    // every move.
    EXPECT_EQ(cuts.count(), 1);

    // A press outside the square starts none.
    Mouse(&label, QEvent::MouseButtonPress, {350, 150});
    Mouse(&label, QEvent::MouseMove, {200, 100});
    // The square now covers 0 to 99 both ways, so (350, 150) was outside it and the move had
    // nothing to drag.
    EXPECT_EQ(square->pos(), QPoint(0, 0));
    Mouse(&label, QEvent::MouseButtonRelease, {200, 100});
    // This press, move and release add one cut too, although the square did not move.
    EXPECT_EQ(cuts.count(), 2);
}

TEST_F(ImageCutLabelTest, CutIsAtTheSourceResolution)
{
    QImage image(2000, 1000, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 1000, 1000, Qt::red);
    p.fillRect(1000, 0, 1000, 1000, Qt::blue);
    p.end();
    ImageCutLabel label;
    // Without a picture the cut is null rather than an error; callers can test for it.
    EXPECT_TRUE(label.currentCutPixmap().isNull());
    label.setCutPixmap(QPixmap::fromImage(image), {400, 300});
    // The square (150, 50, 100, 100) over a picture shrunk five times: source (750, 250, 500, 500).
    const QImage cut = label.currentCutPixmap().toImage();
    ASSERT_EQ(cut.size(), QSize(500, 500));
    // The colours meet at source column 1000, which is column 1000 - 750 = 250 of the cut. Columns
    // 240 to 259 are left out, so the check does not hang on the exact pixel of the edge.
    EXPECT_EQ(uitest::CountColour(cut.copy(0, 0, 240, 500), Qt::red), 240 * 500);
    EXPECT_EQ(uitest::CountColour(cut.copy(260, 0, 240, 500), Qt::blue), 240 * 500);
}

TEST_F(AvatarTest, OkHandsOutTheLastChoice)
{
    WritePortraits(3);
    m_chosen = TwoColourPicture({300, 200});
    // The server clock stands still, so both cuts are named in the same second.
    ASSERT_TRUE(SetServerDateTime("2026-12-17T10:00:00Z"));
    SetServerClockTickSource([]() -> uint32_t { return 5; });

    struct Case
    {
        bool portraitFirst;
    };
    QStringList savedCuts;
    // The choice made last must win in both orders: the cut in rounds one and three, the portrait
    // in round two. The third round repeats the first to get a second cut within the same second.
    for (const Case c : {Case{true}, Case{false}, Case{true}}) {
        UserHeadPicDlg* d = Open();
        QPointer<UserHeadPicDlg> alive(d);
        QSignalSpy chosen(d, &UserHeadPicDlg::signalCurrentSelectedHeadPic);
        // With three portraits the order is P3, P2, P1, so column 1 holds P2, the name expected
        // below.
        QTableWidgetItem* portrait = d->form()->tableWidget->item(0, 1);
        if (c.portraitFirst) {
            d->onSetSysHeadPic(portrait);
            d->form()->localPicButton->click();
        } else {
            d->form()->localPicButton->click();
            d->onSetSysHeadPic(portrait);
        }
        EXPECT_FALSE(d->form()->smallHeadPicLabel->pixmap(Qt::ReturnByValue).isNull());
        d->form()->pushButtonOk->click();
        ASSERT_EQ(chosen.count(), 1);
        const QString path = chosen.at(0).at(0).toString();
        const QString id = chosen.at(0).at(1).toString();
        if (c.portraitFirst) {
            // A cut has a path but no id; a listed portrait has both. The empty id is what tells
            // the two apart.
            EXPECT_TRUE(id.isEmpty());
            EXPECT_TRUE(path.startsWith(QDir::tempPath() + "/"));
            EXPECT_TRUE(path.endsWith(".jpg"));
            QImageReader reader(path);
            EXPECT_EQ(reader.format(), "jpeg");
            EXPECT_EQ(reader.size(), QSize(100, 100));
            // Cuts are written to the system's temporary folder, not below m_root, so they are
            // collected here and removed at the end of the test.
            savedCuts << path;
        } else {
            EXPECT_EQ(path, "../Resources/Face/FriendPortrait/P2.png");
            EXPECT_EQ(id, "P2.png");
        }
        // Closing only posts the deletion. No event loop runs here, so the posted deletions have
        // to be carried out by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
    }
    // Two cuts in one second do not overwrite each other.
    ASSERT_EQ(savedCuts.size(), 2);
    EXPECT_NE(savedCuts[0], savedCuts[1]);
    for (const QString& path : savedCuts)
        QFile::remove(path);
    SetServerClockTickSource(nullptr);
}

TEST_F(AvatarTest, NothingChosenEmitsNothing)
{
    WritePortraits(3);
    // The buttons are found by object name, so OK and Cancel run through the same steps with the
    // same result.
    for (const char* button : {"pushButtonOk", "pushButtonCancel"}) {
        UserHeadPicDlg* d = Open();
        QPointer<UserHeadPicDlg> alive(d);
        QSignalSpy chosen(d, &UserHeadPicDlg::signalCurrentSelectedHeadPic);
        // The current picture alone is no choice; neither is a cancelled picture dialog.
        d->setCurrentHeadPic(m_root.FilePath("missing.png"), true);
        m_chosen.clear();
        d->form()->localPicButton->click();
        d->findChild<QPushButton*>(button)->click();
        EXPECT_EQ(chosen.count(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
    }
}

TEST_F(AvatarTest, UnknownOrBrokenPicturesLeaveNoCut)
{
    UserHeadPicDlg* d = Open();
    QSignalSpy chosen(d, &UserHeadPicDlg::signalCurrentSelectedHeadPic);
    m_chosen = m_root.FilePath("notes.txt");
    QFile text(m_chosen);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QString shown;
    // Set up before the click, because the message box is modal and the click does not return
    // until it closes. The handler reads the text and then rejects the box to let the test go on.
    uitest::WhenModalShows([&](QDialog* box) {
        shown = box->findChild<QLabel*>("label")->text();
        box->reject();
    });
    d->form()->localPicButton->click();
    EXPECT_EQ(shown, QString::fromUtf8("图片格式不正确!"));
    // The file was refused before it reached the crop area, so no square was made.
    EXPECT_EQ(d->form()->cutImageLabel->cutSquare(), nullptr);

    // Picture bytes at the start, nothing decodable after them.
    m_chosen = m_root.FilePath("broken.png");
    QFile broken(m_chosen);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray::fromHex("89504e470d0a1a0a") + QByteArray(64, 'x'));
    broken.close();
    d->form()->localPicButton->click();
    // This file passes the format check, so the square is made, but the picture comes out empty
    // and the square has no size. OK then has no cut to hand out and emits nothing.
    ASSERT_NE(d->form()->cutImageLabel->cutSquare(), nullptr);
    EXPECT_EQ(d->form()->cutImageLabel->cutSquare()->size(), QSize(0, 0));
    d->form()->pushButtonOk->click();
    EXPECT_EQ(chosen.count(), 0);
}

TEST_F(AvatarTest, FormAndGroupWording)
{
    UserHeadPicDlg* d = Open(true);
    EXPECT_EQ(d->size(), QSize(520, 450));
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("更换头像"));
    // The tests that check for a deleted dialog after OK or Cancel rely on this attribute.
    EXPECT_TRUE(d->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(d->windowModality(), Qt::WindowModal);
    EXPECT_EQ(d->form()->tabWidget->currentIndex(), 0);
    EXPECT_TRUE(d->form()->backWidget->styleSheet().contains("bg_ChangePicTips.png"));
    d->setIconTabTitles();
    EXPECT_EQ(d->form()->tabWidget->tabText(0), QString::fromUtf8("自定义图标"));
    EXPECT_EQ(d->form()->tabWidget->tabText(1), QString::fromUtf8("系统图标"));
    m_chosen = TwoColourPicture({80, 60});
    d->form()->localPicButton->click();
    // The hint picture behind the crop area is taken away once a picture has been picked, or it
    // would show around a small one like this.
    EXPECT_TRUE(d->form()->backWidget->styleSheet().contains("background:none"));
    EXPECT_EQ(d->form()->cutImageLabel->size(), QSize(80, 60));
}

}  // namespace
