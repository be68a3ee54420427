// The chat window base: the function buttons by chat type (with the service contact), the name
// link and its escaping, the head picture's grey and mobile forms, the signals with the peer's
// id, dragging by the title area and covering the work area.
#include "client/UI/Base/ScreenInfo.h"
#include "client/UI/Widget/BChatDialog.h"

#include <gtest/gtest.h>

#include "tests/client/UI/common/UiTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace {

using KOVXU::BChatDialog;

// Which of the function buttons (and "加为好友") a user can see.
QStringList Visible(BChatDialog& d)
{
    // isVisibleTo(&d) asks whether a button would show if the dialog were shown, so callers can
    // check a dialog they never opened.
    Ui::BChatDialog& ui = d.form();
    QStringList names;
    // The casts give the braced list one element type. The names come out in this order, so an
    // expected list must be written in the same order.
    for (QWidget* w : {static_cast<QWidget*>(ui.ride8PushButton), static_cast<QWidget*>(ui.FGrpSetPushButton),
                       static_cast<QWidget*>(ui.juBaoPushButton), static_cast<QWidget*>(ui.fileTsPushButton),
                       static_cast<QWidget*>(ui.voipButton), static_cast<QWidget*>(ui.btAsFriend)})
        if (w->isVisibleTo(&d))
            names << w->objectName();
    return names;
}

TEST(BChatDialog, ConstructionState)
{
    // On the heap because the dialog deletes itself on close; the QPointer turns null when that
    // happens, which the last check reads.
    QPointer<BChatDialog> d = new BChatDialog;
    EXPECT_EQ(d->chatType(), -1);
    EXPECT_EQ(d->minimumSize(), QSize(400, 500));
    EXPECT_GE(d->height(), 500);
    EXPECT_EQ(d->mWorkWidget, d->form().baseWorkWidget);
    EXPECT_EQ(d->form().titleBarWidget->maximumHeight(), 61);
    EXPECT_TRUE(d->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(int(d->windowFlags()), 0x6803);
    EXPECT_EQ(d->form().buttonGroup->id(d->form().voipButton), 4);
    EXPECT_EQ(d->form().titleBarButtonGroup->id(d->form().pushButtonClose_2), 2);
    // Before a chat type is set, the five function buttons show and btAsFriend does not. Type 7 in
    // the table of the next test gives the same list.
    EXPECT_EQ(Visible(*d), (QStringList{"ride8PushButton", "FGrpSetPushButton", "juBaoPushButton",
                                        "fileTsPushButton", "voipButton"}));
    d->show();
    // Id 2 is pushButtonClose_2, as checked above.
    d->on_titleBarButtonGroup_clicked(2);  // close deletes the window
    // Qt deletes a closed WA_DeleteOnClose window through a posted event. No event loop runs here,
    // so the event is delivered by hand; without this line the pointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
}

TEST(BChatDialog, FunctionButtonsByChatType)
{
    // Each row is an id, a chat type and the buttons that must show. The id matters for types 2
    // and 3: "bob" of type 2 gets three buttons and "75757" only voipButton, and of type 3 "bob"
    // gets btAsFriend and "75757" nothing.
    const struct
    {
        const char* id;
        int type;
        QStringList visible;
    } cases[] = {
        {"g1", 0, {"voipButton"}},
        {"g1", 1, {"FGrpSetPushButton", "voipButton"}},
        {"bob", 2, {"ride8PushButton", "fileTsPushButton", "voipButton"}},
        {"75757", 2, {"voipButton"}},
        {"bob", 3, {"btAsFriend"}},
        {"75757", 3, {}},
        {"bob",
         7,
         {"ride8PushButton", "FGrpSetPushButton", "juBaoPushButton", "fileTsPushButton", "voipButton"}},
    };
    for (const auto& c : cases) {
        // Each row needs a new dialog, since setChatIdAndType leaves some buttons as an earlier
        // call set them.
        BChatDialog d;
        d.setChatIdAndType(c.id, c.type);
        EXPECT_EQ(Visible(d), c.visible) << c.id << " " << c.type;
        EXPECT_EQ(d.chatId(), c.id);
        EXPECT_EQ(d.chatType(), c.type);
    }
    // A second call changes only the buttons its type names.
    BChatDialog d;
    d.setChatIdAndType("g1", 0);
    // Type 0 hid ride8PushButton and type 2 does not bring it back, so only fileTsPushButton joins
    // voipButton. A new dialog with "bob" and type 2 also shows ride8PushButton.
    d.setChatIdAndType("g1", 2);
    EXPECT_EQ(Visible(d), (QStringList{"fileTsPushButton", "voipButton"}));
    // This swaps two buttons: ride8PushButton appears and fileTsPushButton goes away.
    d.showAddMemberButton(true);
    EXPECT_EQ(Visible(d), (QStringList{"ride8PushButton", "voipButton"}));
    EXPECT_EQ(d.form().ride8PushButton->toolTip(), QString::fromUtf8("添加成员"));
}

TEST(BChatDialog, DisplayNameLinkAndItsSignal)
{
    BChatDialog group;
    // The quote in the id would end the href attribute early if it were not escaped.
    group.setChatIdAndType("g\"1", 1);
    group.setDisplayName("<b>A&B</b>");
    // The window title and displayName() keep the raw name; only the label's text is escaped.
    EXPECT_EQ(group.windowTitle(), "<b>A&B</b>");
    EXPECT_EQ(group.displayName(), "<b>A&B</b>");
    // The link carries the peer id after "KOVCHAT:", the form that onClickedDisplayNameLabel takes
    // apart below. In the id the quote becomes &quot;, and in the name the angle brackets and the
    // ampersand become entities, so the name cannot act as markup.
    EXPECT_EQ(group.form().displayNameLabel->text(),
              "<a style = \"color:black;\" href=\"KOVCHAT:g&quot;1\">&lt;b&gt;A&amp;B&lt;/b&gt;</a>");

    BChatDialog bar;
    // Type 0 gets no link: the name goes in unescaped, which works because the label is switched
    // to plain text and shows the tags as typed.
    bar.setChatIdAndType("t1", 0);
    bar.setDisplayName("<i>bar</i>");
    EXPECT_EQ(bar.form().displayNameLabel->text(), "<i>bar</i>");
    EXPECT_EQ(bar.form().displayNameLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(bar.form().displayNameLabel->cursor().shape(), Qt::ArrowCursor);

    BChatDialog unset;
    // The chat type is still -1 here, so the name does not reach the label.
    unset.setDisplayName("x");
    EXPECT_EQ(unset.form().displayNameLabel->text(), QString::fromUtf8("昵称（备注）"));

    QSignalSpy spy(&group, &BChatDialog::signalClickedDisplayNameLabel);
    // Only a link with exactly two parts around a colon gives a signal. "" and "KOVCHAT" have one
    // part and "KOVCHAT:a:b" has three, while "KOVCHAT:" has two and signals an empty id.
    for (const char* link : {"", "KOVCHAT", "KOVCHAT:a:b", "KOVCHAT:bob", "KOVCHAT:"})
        group.onClickedDisplayNameLabel(link);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), "bob");
    EXPECT_EQ(spy.at(1).at(0).toString(), "");
}

TEST(BChatDialog, ClicksBecomeSignalsWithThePeerId)
{
    BChatDialog d;
    d.setChatIdAndType("bob", 2);
    d.show();
    QSignalSpy buttons(&d, &BChatDialog::signalClickButton);
    QSignalSpy icon(&d, &BChatDialog::signalClickedIcon);
    QSignalSpy pressed(&d, &BChatDialog::signalMousePressed);
    // These three clicks give the codes 0, 3 and 5. The code is not the button group's id:
    // voipButton has id 4 in the group but signals 5.
    for (QPushButton* b : {d.form().ride8PushButton, d.form().fileTsPushButton, d.form().voipButton})
        QTest::mouseClick(b, Qt::LeftButton);
    d.onClickTitleFunctionButton(1);
    d.onClickTitleFunctionButton(2);
    d.onClickTitleFunctionButton(5);  // no such button
    // Signals code 4, the last in the expected list.
    d.onClickButtonAsFriend();
    QList<int> codes;
    for (const QList<QVariant>& args : buttons) {
        codes << args.at(0).toInt();
        EXPECT_EQ(args.at(1).toString(), "bob");
    }
    // Six codes for seven actions: the call with 5 adds nothing, so the single 5 in the list comes
    // from the click on voipButton.
    EXPECT_EQ(codes, (QList<int>{0, 3, 5, 1, 2, 4}));
    QTest::mouseClick(d.form().headPicLabel, Qt::LeftButton);
    ASSERT_EQ(icon.count(), 1);
    EXPECT_EQ(icon.at(0).at(0).toString(), "bob");
    // Press and release on a watched widget, the work area included.
    const int before = pressed.count();
    QTest::mouseClick(d.form().baseWorkWidget, Qt::LeftButton);
    // One click adds two signals, one for the press and one for the release.
    EXPECT_EQ(pressed.count(), before + 2);
    EXPECT_EQ(pressed.last().at(0).toString(), "bob");
}

TEST(BChatDialog, HeadPictureForms)
{
    mireltest::TempFolder tmp;
    const QString path = tmp.Path() + "/head.png";
    // The source is 80 by 60 on purpose. Scaled with its ratio kept it would be 40 by 30, and the
    // pixel at (39, 39) checked below would not be red picture.
    QImage red(80, 60, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(path));
    BChatDialog d;
    d.setHeadIcon(path, 0, -1);
    QImage plain = d.form().headPicLabel->pixmap(Qt::ReturnByValue).toImage();
    EXPECT_EQ(plain.size(), QSize(40, 40));
    EXPECT_EQ(QColor(plain.pixel(39, 39)), QColor(Qt::red));
    // A second argument of 1 asks for the grey form; the third stays -1, so no mobile badge is
    // involved.
    d.setHeadIcon(path, 1, -1);
    QImage grey = d.form().headPicLabel->pixmap(Qt::ReturnByValue).toImage();
    EXPECT_EQ(grey.size(), QSize(40, 40));
    EXPECT_NE(QColor(grey.pixel(20, 20)), QColor(Qt::red));
    // A third argument of 1 asks for the mobile form. The picture keeps its size and its top left
    // corner stays uncovered.
    d.setHeadIcon(path, 0, 1);
    QImage badge = d.form().headPicLabel->pixmap(Qt::ReturnByValue).toImage();
    EXPECT_EQ(badge.size(), QSize(40, 40));
    EXPECT_EQ(QColor(badge.pixel(0, 0)), QColor(Qt::red));
    // A file that cannot be loaded clears the label; the picture from the call before does not
    // stay.
    d.setHeadIcon(tmp.Path() + "/missing.png", 0, -1);
    EXPECT_TRUE(d.form().headPicLabel->pixmap(Qt::ReturnByValue).isNull());
}

TEST(BChatDialog, DragsByTheTitleAndCoversTheWorkArea)
{
    BChatDialog d;
    // Larger than the minimum size of 400 by 500, so the window takes this size unchanged.
    d.setGeometry(100, 100, 500, 520);
    d.show();
    // The start position is read only after the window is on screen, since showing it can still
    // change its geometry.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const QRect start = d.geometry();
    // A press low in the window and a move keep it in place.
    QTest::mousePress(&d, Qt::LeftButton, {}, QPoint(200, 300));
    // Built by hand so that it looks like a drag: a move has no button of its own, but the left
    // button is among those held down.
    QMouseEvent lowMove(QEvent::MouseMove, QPointF(220, 320), d.mapToGlobal(QPoint(220, 320)), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&d, &lowMove);
    EXPECT_EQ(d.geometry().topLeft(), start.topLeft());
    // Ends this press, so that the next one starts a new drag.
    QTest::mouseRelease(&d, Qt::LeftButton, {}, QPoint(200, 300));

    // A press in the title and a drag move it with the cursor.
    QTest::mousePress(&d, Qt::LeftButton, {}, QPoint(200, 30));
    QMouseEvent drag(QEvent::MouseMove, QPointF(260, 40), d.mapToGlobal(QPoint(260, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&d, &drag);
    // The cursor went from (200, 30) to (260, 40), so the window must have moved by (60, 10).
    EXPECT_EQ(d.frameGeometry().topLeft(), start.topLeft() + QPoint(60, 10));
    QTest::mouseRelease(&d, Qt::LeftButton, {}, QPoint(260, 40));

    // Double click in the title: covers the work area; again: the kept geometry.
    QTest::mouseDClick(&d, Qt::LeftButton, {}, QPoint(200, 30));
    EXPECT_TRUE(d.isCoveringWorkArea());
    EXPECT_EQ(d.geometry(), KOVXU::ScreenInfo::availableGeometry());
    EXPECT_EQ(d.form().pushButtonMax_2->toolTip(), QString::fromUtf8("还原"));
    const QRect covering = d.geometry();
    // The same title drag as before, now while the window covers the work area: it must not move.
    QTest::mousePress(&d, Qt::LeftButton, {}, QPoint(200, 30));
    QMouseEvent move(QEvent::MouseMove, QPointF(260, 40), d.mapToGlobal(QPoint(260, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&d, &move);
    EXPECT_EQ(d.geometry(), covering);
    QTest::mouseRelease(&d, Qt::LeftButton, {}, QPoint(200, 30));
    QTest::mouseDClick(&d, Qt::LeftButton, {}, QPoint(200, 30));
    EXPECT_FALSE(d.isCoveringWorkArea());
    EXPECT_EQ(d.form().pushButtonMax_2->toolTip(), QString::fromUtf8("最大化"));
}

}  // namespace
