// The byte-limited line edit and the placeholder text edit, driven by typing, pasting, dropping
// and focus changes.
#include "client/UI/Widget/WLineEdit.h"
#include "client/UI/Widget/XPlainTextEdit.h"

#include <gtest/gtest.h>

#include "tests/client/UI/common/UiTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>

namespace {

// Types one character at a time, so a limit is tested after each key. The text of the event is
// what gets inserted; the key code is left unknown. Both press and release are sent, as for a real
// key.
void Type(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// One character that counts as two bytes against the limit.
const QString kChinese = QString::fromUtf8("中");

TEST(WLineEdit, ByteLimitCountsChineseTwiceAndUndoesABreakingKey)
{
    WLineEdit edit;
    edit.setMaxLength(20);
    EXPECT_EQ(edit.maxLength(), 20);
    EXPECT_EQ(edit.byteLimit(), 20);
    Type(&edit, kChinese.repeated(10));
    EXPECT_EQ(edit.text(), kChinese.repeated(10));  // exactly at the limit: accepted
    // The cursor is put in the middle so that the check below can tell the restored end, 10, from
    // the place of typing.
    edit.setCursorPosition(4);
    // This would make 22 bytes, over the limit of 20, so the whole key is undone.
    Type(&edit, QString::fromUtf8("文"));
    EXPECT_EQ(edit.text(), kChinese.repeated(10));
    EXPECT_EQ(edit.realText(), kChinese.repeated(10));
    EXPECT_EQ(edit.cursorPosition(), 10);  // the restored text's end

    WLineEdit ascii;
    ascii.setMaxLength(20);
    Type(&ascii, QString(20, 'a'));
    EXPECT_EQ(ascii.text(), QString(20, 'a'));
    ascii.setCursorPosition(0);
    // ASCII counts one byte each, so this would be the 21st. The old text stays whole, with no
    // character pushed off its end.
    Type(&ascii, "z");
    EXPECT_EQ(ascii.text(), QString(20, 'a'));
}

TEST(WLineEdit, PasteOverTheLimitIsRejectedWhole)
{
    WLineEdit edit;
    edit.setMaxLength(10);
    Type(&edit, "abc");
    QApplication::clipboard()->setText(kChinese.repeated(4));  // 8 bytes: 11 in all
    edit.paste();
    EXPECT_EQ(edit.text(), "abc");
    QApplication::clipboard()->setText(kChinese.repeated(3));  // 6 bytes: 9 in all
    edit.paste();
    EXPECT_EQ(edit.text(), QString("abc") + kChinese.repeated(3));
}

TEST(WLineEdit, SetTextOverTheLimitKeepsItsOwnTextCutByCharacters)
{
    WLineEdit edit;
    edit.setMaxLength(4);
    edit.setText("ab");
    edit.setText(kChinese.repeated(5));
    EXPECT_EQ(edit.text(), kChinese.repeated(4));  // Qt's character limit, not the earlier "ab"
}

TEST(WLineEdit, NewlinesShowAsSpacesAndDropsAreIgnored)
{
    WLineEdit edit;
    // U+2028 is the Unicode line separator; it becomes a space just as the newline does.
    edit.setText("a\nb\u2028c");
    EXPECT_EQ(edit.text(), "a b c");
    EXPECT_EQ(edit.realText(), "a b c");

    QMimeData data;
    data.setText("dropped");
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &drop);
    EXPECT_EQ(edit.text(), "a b c");
}

TEST(WLineEdit, ElidedWithoutFocusWholeAndSelectedWithIt)
{
    // The layout's widgets are children of the window, which deletes them, so the bare pointers
    // need no delete.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new WLineEdit(&window);
    auto* other = new WLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    // Narrow enough that the fifty characters set below cannot fit.
    edit->setFixedWidth(80);
    // A widget gets keyboard focus only in an active window, so the focus steps below depend on
    // this.
    ASSERT_TRUE(uitest::ShowActive(&window));
    other->setFocus();
    ASSERT_TRUE(mireltest::WaitFor([&] { return other->hasFocus(); }));

    const QString full = QString("abcdefghij").repeated(5);
    edit->setElideText(true);
    edit->setText(full);
    EXPECT_NE(edit->text(), full);
    EXPECT_TRUE(edit->text().endsWith(QChar(0x2026)));
    EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), 80 - 4);
    // Eliding changes only what is shown; realText() still gives the whole text.
    EXPECT_EQ(edit->realText(), full);

    edit->setFocus();
    ASSERT_TRUE(mireltest::WaitFor([&] { return edit->hasFocus(); }));
    EXPECT_EQ(edit->text(), full);
    EXPECT_EQ(edit->selectedText(), full);

    // Losing focus elides again and puts the cursor at 0, so the start of the text is in view and
    // nothing stays selected.
    other->setFocus();
    ASSERT_TRUE(mireltest::WaitFor([&] { return other->hasFocus(); }));
    EXPECT_TRUE(edit->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(edit->cursorPosition(), 0);
    EXPECT_FALSE(edit->hasSelectedText());
    EXPECT_EQ(edit->realText(), full);
}

// Counts paint events of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget, so counting does not stop the painting.
        return false;
    }
};

TEST(XPlainTextEdit, GreyPlaceholderWhileEmptyAndUnfocused)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new KOVXU::XPlainTextEdit(&window);
    auto* other = new WLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    QFont big = edit->font();
    big.setPixelSize(24);
    edit->setFont(big);
    ASSERT_TRUE(uitest::ShowActive(&window));
    other->setFocus();
    ASSERT_TRUE(mireltest::WaitFor([&] { return other->hasFocus(); }));

    // The placeholder's grey glyphs cover far more pixels than the grey edges of antialiased black
    // text do.
    const QColor grey(Qt::gray);
    const auto greyPixels = [&] { return uitest::CountColour(edit->viewport()->grab().toImage(), grey, 30); };
    EXPECT_EQ(greyPixels(), 0);  // no placeholder yet
    edit->setPlaceholderText("Describe the group");
    EXPECT_EQ(edit->placeholderText(), "Describe the group");
    EXPECT_GT(greyPixels(), 150);
    // Painting leaves the document as it was.
    EXPECT_TRUE(edit->document()->isEmpty());
    // A placeholder put into the document as text, even if removed again, would leave traces in
    // the undo history or the modified flag.
    EXPECT_FALSE(edit->document()->isUndoAvailable());
    EXPECT_FALSE(edit->document()->isRedoAvailable());
    EXPECT_FALSE(edit->document()->isModified());

    edit->setPlainText("x");
    // Not zero, because the edges of the black "x" may hold a few grey pixels.
    EXPECT_LT(greyPixels(), 40);
    edit->clear();
    // The edit is empty again, so only the focus can be what hides the placeholder now.
    edit->setFocus();
    ASSERT_TRUE(mireltest::WaitFor([&] { return edit->hasFocus(); }));
    EXPECT_EQ(greyPixels(), 0);

    // Repaints: a new placeholder without focus repaints; the same one, or one set while
    // focused, does not.
    PaintCounter counter;
    // A text edit paints on its viewport, so the filter goes there and not on the edit itself.
    edit->viewport()->installEventFilter(&counter);
    // Paints still waiting from the steps above are let through before the count starts at zero.
    QCoreApplication::processEvents();
    counter.paints = 0;
    edit->setPlaceholderText("other");
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    // The change of focus can repaint by itself, so its events are run and the count is set to
    // zero again before the next check.
    other->setFocus();
    ASSERT_TRUE(mireltest::WaitFor([&] { return other->hasFocus(); }));
    QCoreApplication::processEvents();
    counter.paints = 0;
    // "other" was already stored while the edit had focus, so this is the same text and needs no
    // repaint.
    edit->setPlaceholderText("other");
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    edit->setPlaceholderText("third");
    EXPECT_TRUE(mireltest::WaitFor([&] { return counter.paints > 0; }));
}

}  // namespace
