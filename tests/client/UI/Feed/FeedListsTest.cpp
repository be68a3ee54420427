// The stacking list of items and the comment line.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Feed/CatLogListWidget.h"
#include "client/UI/Feed/FeedCommentItem.h"
#include "client/UI/Widget/ClickLabel.h"
#include "client/UI/Widget/TextLabel.h"
#include "tests/client/UI/Feed/FeedUiFixture.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QResizeEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

namespace feedui {
namespace {

using FeedListsTest = FeedUiFixture;

// Fixes the height and leaves the width free, so the width seen later is the list's doing. The
// widget has no parent; the list takes it over when it is added.
QWidget* Tall(int height)
{
    auto* w = new QWidget;
    w->setFixedHeight(height);
    return w;
}

TEST_F(FeedListsTest, ListKeepsOrderAboveTheFillWidget)
{
    CatLogListWidget list;
    auto* layout = qobject_cast<QVBoxLayout*>(list.widget()->layout());
    ASSERT_NE(layout, nullptr);
    // Fetched while the list is empty, to check later that the same widget has moved behind the
    // items.
    QWidget* fill = layout->itemAt(0)->widget();
    QWidget* a = Tall(10);
    QWidget* b = Tall(10);
    QWidget* c = Tall(10);
    list.insertItem(a, 0, 0);
    list.addItem(b, 4);
    // The last argument is the position: c goes in at 1, between a and b, which gives a, c, b.
    list.insertItem(c, 4, 1);
    EXPECT_EQ(list.getItems(), (QList<QWidget*>{a, c, b}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(layout->itemAt(i)->widget(), list.getItems()[i]);
    EXPECT_EQ(layout->itemAt(3)->widget(), fill);
    EXPECT_EQ(layout->spacing(), 8);

    QWidget stranger;
    // A widget that isn't in the list is refused and must not be deleted, as this one lives on the
    // stack.
    EXPECT_FALSE(list.removeItem(&stranger));
    QPointer<QWidget> gone = c;
    EXPECT_TRUE(list.removeItem(c));
    EXPECT_EQ(list.getItems(), (QList<QWidget*>{a, b}));
    EXPECT_EQ(layout->itemAt(1)->widget(), b);
    // Deferred deletions wait for an event loop, which this test doesn't run, so they are carried
    // out by hand before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());

    QPointer<QWidget> first = a;
    list.clear();
    // Unlike after removeItem(), nothing is flushed here: clear() has deleted the items by the
    // time it returns.
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(list.getItems().isEmpty());
    QWidget* d = Tall(10);
    list.addItem(d, 0);
    EXPECT_EQ(layout->itemAt(0)->widget(), d);
}

TEST_F(FeedListsTest, ItemsFollowTheVisibleWidth)
{
    CatLogListWidget list;
    list.resize(300, 200);
    list.show();
    QWidget* item = Tall(50);
    list.addItem(item, 0);
    // One pixel wider than before, so the width must come from following the resize and not from
    // the first layout.
    list.resize(301, 200);
    QTRY_COMPARE(item->width(), 301);
    for (int i = 0; i < 10; ++i)
        list.addItem(Tall(50), 0);
    QTRY_VERIFY(list.verticalScrollBar()->isVisible());
    list.resize(300, 200);
    // Eleven items of 50 need 550 pixels in a list 200 high, so the bar shows and takes 18 of the
    // 300.
    QTRY_COMPARE(item->width(), 282);
}

TEST_F(FeedListsTest, ItemsPutInWhileShownComeUpTogetherAtTheContentWidth)
{
    CatLogListWidget list;
    list.resize(300, 200);
    list.show();
    QWidget* a = Tall(20);
    QWidget* kept = Tall(20);
    // Hidden by its owner before it is added; showing the new items together must not bring this
    // one up.
    kept->hide();
    list.addItem(a, 0);
    // Already as wide as it stays, before any layout.
    EXPECT_EQ(a->width(), 300);
    list.addItem(kept, 0);
    QWidget* top = Tall(20);
    list.insertItem(top, 0, 0);
    QTRY_VERIFY(a->isVisible());
    EXPECT_TRUE(top->isVisible());
    EXPECT_FALSE(kept->isVisible());
    // The layout must be working again once the items are shown, or later changes would no longer
    // be placed.
    EXPECT_TRUE(list.widget()->layout()->isEnabled());
    // The top item starts at 1 and is 20 high; with no spacing, the next starts at 21.
    QTRY_COMPARE(a->y(), 21);
    EXPECT_EQ(top->y(), 1);
    EXPECT_EQ(a->width(), 300);
}

TEST_F(FeedListsTest, ABurstThatOverflowsComesUpBesideTheScrollBarAndOneThatFitsKeepsTheFullWidth)
{
    // The widths the content of each item is laid out at.
    struct Widths : QObject
    {
        QList<int> seen;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Resize)
                seen << static_cast<QResizeEvent*>(event)->size().width();
            // Only listens; returning false lets the label handle its resize as usual.
            return false;
        }
    } widths;
    // The label sits inside the item's margins and is narrower than the item, so its final width
    // is read from a label below. The filter object is declared before the list and therefore
    // outlives the labels it watches.
    const auto framed = [&widths] {
        QWidget* item = Tall(50);
        auto* layout = new QVBoxLayout(item);
        auto* content = new QLabel(QStringLiteral("x"), item);
        content->installEventFilter(&widths);
        layout->addWidget(content);
        return item;
    };
    CatLogListWidget list;
    list.resize(300, 200);
    list.show();
    QList<QWidget*> items;
    for (int i = 0; i < 10; ++i) {
        items << framed();
        list.addItem(items.last(), 0);
    }
    QTRY_VERIFY(list.verticalScrollBar()->isVisible());
    // Gives a late second layout time to happen, so that it would be counted.
    QTest::qWait(20);
    // As wide as an item put in once the bar shows, the content laid out at that width alone.
    QWidget* later = Tall(50);
    list.addItem(later, 0);
    QTRY_VERIFY(later->isVisible());
    QTest::qWait(20);
    EXPECT_LE(later->width(), 282);
    for (QWidget* item : items)
        EXPECT_EQ(item->width(), later->width());
    // Each content laid out once, at the final width: neither first at the full width nor at a
    // narrower one on the way.
    const int final = items.first()->findChild<QLabel*>()->width();
    ASSERT_FALSE(widths.seen.isEmpty());
    // Ten items may cause eleven resizes at most, and the checks below want exactly ten at the
    // final width, so a single other one, no narrower, is tolerated.
    EXPECT_LE(widths.seen.size(), items.size() + 1);
    for (int width : widths.seen)
        EXPECT_GE(width, final);
    EXPECT_EQ(widths.seen.count(final), items.size());

    // Taller before their layout than the list, but short once laid out: no bar, and the same
    // full width as labels that never looked tall.
    const auto labelsIn = [](CatLogListWidget& fits, int heightBefore) {
        fits.resize(300, 200);
        fits.show();
        QList<QLabel*> labels;
        for (int i = 0; i < 2; ++i) {
            labels << new QLabel(QStringLiteral("x"));
            // A fixed vertical policy makes the layout use the label's own height hint. The height
            // set next lasts only until then: two labels of 300 look like 600 in a list 200 high,
            // yet fit once laid out.
            labels.last()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            labels.last()->resize(300, heightBefore);
            fits.addItem(labels.last(), 0);
        }
        return labels;
    };
    // The reference: two labels of 10 never look too tall, so this list shows the width without a
    // bar.
    CatLogListWidget plain;
    const QList<QLabel*> plainLabels = labelsIn(plain, 10);
    CatLogListWidget fits;
    const QList<QLabel*> labels = labelsIn(fits, 300);
    QTRY_VERIFY(labels.last()->isVisible() && plainLabels.last()->isVisible());
    QTRY_COMPARE(fits.widget()->width(), plain.widget()->width());
    QTest::qWait(20);
    EXPECT_FALSE(fits.verticalScrollBar()->isVisible());
    EXPECT_EQ(fits.widget()->width(), plain.widget()->width());
    for (QLabel* label : labels) {
        EXPECT_EQ(label->width(), plainLabels.first()->width());
        // 282 is the width left beside a scroll bar; anything above it means no room was kept for
        // one.
        EXPECT_GT(label->width(), 282);
        EXPECT_LT(label->height(), 100);
    }
}

TEST_F(FeedListsTest, CommentLineShowsNameTimeAndLinks)
{
    FeedCommentItem item;
    QSignalSpy opened(&item, &FeedCommentItem::sig_lookFriendPro);
    CFeedCmnt comment;
    comment.cmntUsrID = "u9";
    comment.cmntUserName = "<i>Zoe</i>";
    // The time is the present moment, so the line has to show it as "just now".
    comment.cmntTime = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");
    comment.cmntDesc = "thanks @Amy<42> [smile]";
    item.setComment(comment);
    auto* name = Child<KOVXU::ClickLabel>(&item, "labelName");
    EXPECT_EQ(name->text(), IsolatePeerText(QStringLiteral("<i>Zoe</i>")) + ":");
    // As plain text the tags in the name are shown and not obeyed.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(Child<QLabel>(&item, "labelTime")->text(), QStringLiteral("刚刚"));
    auto* text = Child<TextLabel>(&item, "textBrowser");
    // These twelve characters end where the smiley begins, which is an image in the document and
    // not text. The id 42 must not be among them.
    EXPECT_EQ(text->toPlainText().left(12), "thanks @Amy ");
    EXPECT_TRUE(text->toHtml().contains("exp_smile.png")) << text->toHtml().toStdString();

    item.resize(250, 60);
    item.show();
    QTest::mouseClick(name, Qt::LeftButton);
    // Emitted directly, as the place of the link within the text depends on the font.
    emit text->anchorClicked(QUrl("mirel:42"));
    // Stops here if a signal is missing, since the lines below index both entries. A click on the
    // name and one on a mention arrive in the same mirel: form.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0][0].toString(), "mirel:u9");
    EXPECT_EQ(opened[1][0].toString(), "mirel:42");

    // Without a display name only the colon shows; a long text grows the line, no scroll bar.
    comment.cmntUserName.clear();
    // Puts a blank after each 20 letters, giving 100 words that can wrap at a width of 250.
    comment.cmntDesc = QString(2000, 'w').replace(QRegularExpression("(w{20})"), "\\1 ");
    item.setComment(comment);
    EXPECT_EQ(name->text(), ":");
    // The item was sized 60 high, so the text must have grown by itself to fit.
    EXPECT_GT(text->height(), 200);
    EXPECT_FALSE(text->verticalScrollBar()->isVisible());
}

}  // namespace
}  // namespace feedui
