// The chat input editor and the plain message editor: emotion codes and pictures, the message
// picture with its size rules, checks and overwrite question, the paste and insert limits, the
// character filter, copy and paste conversions, drops and pasted files.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Widget/Input/InputMsgTextEdit.h"
#include "client/UI/Widget/Input/MsgTextEdit.h"
#include "client/core/KovPathFunctions.h"
#include "tests/client/UI/Widget/Input/InputTestSupport.h"
#include "tests/client/UI/common/EmotionFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/peers/CannedHttpPeer.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocumentFragment>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

using KOVXU::InputMsgTextEdit;
using KOVXU::MsgTextEdit;

namespace {

// Drives the two editors by key clicks, clipboard content, their context menus and direct calls,
// then compares the document, its HTML and the editors' public picture members with what was put
// in. What an editor sends comes back through getSendContent, emotions as codes and, in the input
// editor, the picture's path as second entry. The process-wide clipboard and the emotion fixture
// are set up anew before each test, and picture files live in a folder of the test's own. A test
// that expects a message box sets its answer before the call that opens it.
class TextEdits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        uitest::UseEmotionFixture();
        // The clipboard outlives a test, and ContextMenuOrderAndStates expects paste to be
        // disabled until it puts a text there itself.
        QApplication::clipboard()->clear();
    }
    // googletest builds a new fixture object for each test, so the folder and the files in it go
    // when the test ends.
    QTemporaryDir m_dir;
};

// Sizes of the images of the document, in document order.
QList<QSize> ImageSizes(const QTextEdit& edit)
{
    QList<QSize> sizes;
    // A fragment is a run of one format, so equal images standing side by side would count once
    // here.
    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat()) {
                const QVariant r =
                    edit.document()->resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()));
                const QImage image = qvariant_cast<QImage>(r);
                const QTextImageFormat i = f.toImageFormat();
                // A width set on the format wins over the image's own size, as it does when Qt
                // lays out the text; without one, width() is 0 and the stored image tells the
                // size. An image that can't be found gives 0 x 0.
                sizes << (i.width() > 0 ? QSize(int(i.width()), int(i.height())) : image.size());
            }
        }
    }
    return sizes;
}

TEST_F(TextEdits, TypedCodeRendersOnClosingBracketAndTravelsAsCode)
{
    InputMsgTextEdit edit;
    // [nope] is closed too, but as no emotion has that code it must stay text, while [smile still
    // lacks its bracket.
    QTest::keyClicks(&edit, QStringLiteral("hi[nope][smile"));
    EXPECT_FALSE(edit.toHtml().contains(QStringLiteral("Emotion/exp")));
    QTest::keyClicks(&edit, QStringLiteral("]"));
    EXPECT_TRUE(edit.toHtml().contains(QStringLiteral("Emotion/exp_smile.png")));
    // Qt's plain text holds U+FFFC for each embedded image, so a count of 1 shows that [smile]
    // became a picture and [nope] did not.
    EXPECT_EQ(edit.toPlainText().count(QChar::ObjectReplacementCharacter), 1);
    // The second entry is the place of the message picture's path, empty while there is none.
    EXPECT_EQ(edit.getSendContent(), (QStringList{QStringLiteral("hi[nope][smile]"), QString()}));
    EXPECT_EQ(edit.getMsgText(), QStringLiteral("hi[nope][smile]"));
}

TEST_F(TextEdits, InsertionAndPasteLimits)
{
    InputMsgTextEdit edit;
    // Inserting cuts at 1400 characters, twice what a paste lets through below.
    edit.insertMsgText(QString(2000, QLatin1Char('a')));
    EXPECT_EQ(edit.toPlainText().size(), 1400);

    // The paste is compared with exactly 700 characters, which needs an empty document to start
    // from.
    edit.clearAll();
    QApplication::clipboard()->setText(QString(1000, QLatin1Char('b')));
    edit.pasteFromClipboard();
    EXPECT_EQ(edit.toPlainText(), QString(700, QLatin1Char('b')));

    // setMsgText puts a stored message back whole; its codes are rendered and lines kept.
    edit.setMsgText(QString(1500, QLatin1Char('c')) + QStringLiteral("\n[cry]"));
    // 1500 characters, a line break and the five of [cry] make 1506, more than insertMsgText would
    // let in, and all of them return.
    EXPECT_EQ(edit.getMsgText(), QString(1500, QLatin1Char('c')) + QStringLiteral("\n[cry]"));
    EXPECT_TRUE(edit.toHtml().contains(QStringLiteral("exp_cry.png")));
}

TEST_F(TextEdits, PastedTextLosesControlCharacters)
{
    InputMsgTextEdit edit;
    // In this UTF-16 literal \xfffe is a single unit, a noncharacter that is filtered like the
    // control characters \x01 and \x0b. Tab and line feed pass.
    QApplication::clipboard()->setText(QStringLiteral("中\x01文\tA\nB\x0b\xfffe"));
    edit.pasteFromClipboard();
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("中文\tA\nB"));
}

TEST_F(TextEdits, PictureDisplaySizes)
{
    struct Case
    {
        QSize loaded;
        QSize shown;
    };
    const Case cases[] = {
        // Stretched, aspect ignored. Under 2^17 pixels, so Qt's smooth scaler works on this thread
        // instead of splitting the picture over its thread pool, whose hand-overs happen under
        // Qt's own locks and are invisible to ThreadSanitizer.
        {{1300, 100}, {150, 90}},
        {{100, 300}, {30, 90}},  // fitted into 100 x 90, recorded as 100 x 90
        {{400, 40}, {150, 15}},  // fitted into 150 x 40
        {{120, 60}, {120, 60}},  // unscaled
    };
    // Each case needs a new editor, because a second picture in the same one would bring up the
    // overwrite question.
    for (const Case& c : cases) {
        InputMsgTextEdit edit;
        const QString path = inputtest::Picture(m_dir.path(), c.loaded, "PNG");
        edit.insertPicture(path);
        EXPECT_TRUE(edit.m_bHasPicture);
        EXPECT_EQ(edit.m_strPicPath, path);
        // The members hold the size from InputPictureDisplaySize, which can differ from the size
        // in the document. 100 x 300 is recorded as 100 x 90 but shown at a scale of 90 / 300 =
        // 0.3, so 30 x 90.
        EXPECT_EQ(QSize(edit.m_iPicWidth, edit.m_iPicHeight),
                  KOVXU::InputPictureDisplaySize(c.loaded.width(), c.loaded.height()));
        EXPECT_EQ(ImageSizes(edit), QList<QSize>{c.shown}) << c.loaded.width() << "x" << c.loaded.height();
    }
    // The loop compares the editor with this same function, so a wrong result would pass there;
    // this line holds it to fixed numbers.
    EXPECT_EQ(KOVXU::InputPictureDisplaySize(100, 300), QSize(100, 90));
}

TEST_F(TextEdits, RefusedPicturesLeaveTheContent)
{
    struct Case
    {
        QString path;
        QString message;
    };
    const QString format =
        QStringLiteral("图片真实格式与图片文件名称不符，\n且Mirel暂不支持该种格式图片，请选择其他图片！");
    // The type is taken from the content: a GIF under a PNG name is refused with the same words as
    // a BMP. The last path names no file and gets a message of its own.
    const Case cases[] = {
        {inputtest::GifNamedPng(m_dir.path()), format},
        {inputtest::Picture(m_dir.path(), {40, 40}, "BMP"), format},
        {m_dir.path() + QStringLiteral("/missing.png"), QStringLiteral("图片已经被删除或者图片路径非法！")},
    };
    for (const Case& c : cases) {
        InputMsgTextEdit edit;
        edit.insertMsgText(QStringLiteral("keep"));
        QString seen;
        // `seen` starts empty, so a picture refused without any box fails the comparison too.
        inputtest::AnswerNextBox(true, &seen);
        edit.insertPicture(c.path);
        EXPECT_EQ(seen, c.message) << c.path.toStdString();
        EXPECT_EQ(edit.toPlainText(), QStringLiteral("keep"));
        EXPECT_FALSE(edit.m_bHasPicture);
    }
}

TEST_F(TextEdits, SecondPictureAsksBeforeReplacingTheFirst)
{
    InputMsgTextEdit edit;
    const QString first = inputtest::Picture(m_dir.path(), {60, 40}, "PNG");
    const QString second = inputtest::Picture(m_dir.path(), {300, 200}, "JPG");
    edit.insertPicture(first);
    edit.insertMsgText(QStringLiteral("text"));

    QString seen;
    // Answering no must leave the first picture and its path in place.
    inputtest::AnswerNextBox(false, &seen);
    edit.insertPicture(second);
    EXPECT_EQ(seen, QStringLiteral("已存在图片，确定覆盖吗？"));
    EXPECT_EQ(edit.m_strPicPath, first);

    inputtest::AnswerNextBox(true, &seen);
    edit.insertPicture(second);
    EXPECT_EQ(edit.m_strPicPath, second);
    // With its aspect kept, 300 x 200 would be 135 x 90 within these limits; the HTML states the
    // full 150 x 90. The source is the bare path here, not a file URL as on the clipboard.
    EXPECT_TRUE(edit.toHtml().contains(QStringLiteral("src=\"%1\" width=\"150\" height=\"90\"").arg(second)));
    EXPECT_FALSE(edit.toHtml().contains(first));
    EXPECT_EQ(edit.getSendContent().at(0), QStringLiteral("text"));
}

TEST_F(TextEdits, PictureStandsFirstAndKeepsTheCursorBehindIt)
{
    InputMsgTextEdit edit;
    edit.insertMsgText(QStringLiteral("abc"));
    // The picture comes after the text in time but goes to the front of the document.
    edit.insertPicture(inputtest::Picture(m_dir.path(), {30, 30}, "PNG"));
    EXPECT_EQ(edit.toPlainText(), QString(QChar::ObjectReplacementCharacter) + QStringLiteral("abc"));
    edit.moveCursor(QTextCursor::Start);
    // Left at the start sends the cursor to the end, behind the picture and "abc". An ordinary
    // text edit would stay at position 0, and atEnd() would be false.
    QTest::keyClick(&edit, Qt::Key_Left);
    EXPECT_TRUE(edit.textCursor().atEnd());
}

TEST_F(TextEdits, CuttingThePictureClearsItsState)
{
    InputMsgTextEdit edit;
    edit.insertPicture(inputtest::Picture(m_dir.path(), {30, 30}, "PNG"));
    edit.insertMsgText(QStringLiteral("xy"));
    edit.selectAll();
    // Argument 0 cuts; 1, used in the next test, copies and leaves the editor's picture path
    // alone.
    edit.copyToClipboard(0);
    EXPECT_TRUE(edit.m_strPicPath.isEmpty());
    // The path is empty straight after the cut, whereas the flag is looked at after
    // refreshPictureState has compared state and document.
    EXPECT_FALSE(edit.refreshPictureState());
    EXPECT_FALSE(edit.m_bHasPicture);
}

TEST_F(TextEdits, CopyPutsCodesThePictureFileAndItsImageOnTheClipboard)
{
    InputMsgTextEdit edit;
    const QString picture = inputtest::Picture(m_dir.path(), {200, 100}, "PNG");
    edit.insertPicture(picture);
    edit.insertFaceImage(uitest::EmotionPicture(QStringLiteral("smile")));
    edit.insertMsgText(QStringLiteral("ok"));
    edit.selectAll();
    edit.copyToClipboard(1);
    // The clipboard owns this object, so the pointer holds until the clipboard's content is next
    // replaced.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // The emotion becomes its code and the message picture leaves no trace in the plain text.
    EXPECT_EQ(data->text(), QStringLiteral("[smile]ok"));
    EXPECT_FALSE(data->html().contains(QStringLiteral("Emotion/exp")));
    EXPECT_TRUE(data->html().contains(QStringLiteral("src=\"%1\" width=\"150\" height=\"90\" >")
                                          .arg(QUrl::fromLocalFile(picture).toString())));
    // The image data keeps the full 200 x 100, though the HTML beside it gives the display size of
    // 150 x 90.
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), QSize(200, 100));
    EXPECT_EQ(edit.m_strPicPath, picture);

    // Pasting it into another editor brings back the codes as pictures and the picture itself.
    InputMsgTextEdit other;
    other.pasteFromClipboard();
    EXPECT_EQ(other.m_strPicPath, picture);
    EXPECT_TRUE(other.toHtml().contains(QStringLiteral("exp_smile.png")));
    EXPECT_EQ(other.getSendContent(), (QStringList{QStringLiteral("[smile]ok"), picture}));
}

TEST_F(TextEdits, PastedFilesGiveThePictureAndHandOnTheRest)
{
    InputMsgTextEdit edit;
    QSignalSpy transfer(&edit, &InputMsgTextEdit::signalTransferFile);
    const QString picture = inputtest::Picture(m_dir.path(), {50, 50}, "JPG");
    const QString doc = inputtest::File(m_dir.path(), QStringLiteral("notes.txt"), "words");
    auto* data = new QMimeData;
    // The picture stands second, so the editor has to look past the document to find it.
    // setMimeData hands `data` to the clipboard, hence no delete here.
    data->setUrls({QUrl::fromLocalFile(doc), QUrl::fromLocalFile(picture)});
    QApplication::clipboard()->setMimeData(data);
    edit.pasteFromClipboard();
    EXPECT_EQ(edit.m_strPicPath, picture);
    ASSERT_EQ(transfer.count(), 1);
    EXPECT_EQ(transfer.at(0).at(0).toStringList(), QStringList{doc});
}

TEST_F(TextEdits, DroppedHtmlBringsTextWithRenderedEmotionsOnly)
{
    InputMsgTextEdit edit;
    auto* data = new QMimeData;
    // Entities must be decoded once, so &lt;b&gt; ends as the text <b> and not as bold type. The
    // upper-case tag with a web address brings in no picture on this path, unlike
    // pasteFromClipboard, which fetches one.
    data->setHtml(QStringLiteral("<p>a &lt;b&gt;<img src=\"%1\">c<IMG SRC=\"http://x/y.png\"></p>")
                      .arg(uitest::EmotionPicture(QStringLiteral("cry"))));
    QApplication::clipboard()->setMimeData(data);
    edit.paste();  // the editor's own paste path, as for a drop
    EXPECT_EQ(edit.getMsgText(), QStringLiteral("a <b>[cry]c"));
    EXPECT_TRUE(edit.toHtml().contains(QStringLiteral("exp_cry.png")));
    EXPECT_FALSE(edit.m_bHasPicture);
}

TEST_F(TextEdits, ContextMenuOrderAndStates)
{
    InputMsgTextEdit edit;
    edit.resize(200, 100);
    edit.show();
    auto* menu = edit.findChild<QMenu*>();
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{"剪切", "复制", "粘贴", "清空"}));
    // The states are brought up to date by the right click: clear follows the editor's content and
    // paste the clipboard's.
    QTest::mouseClick(edit.viewport(), Qt::RightButton);
    EXPECT_FALSE(menu->actions().at(3)->isEnabled());
    EXPECT_FALSE(menu->actions().at(2)->isEnabled());
    menu->hide();
    QApplication::clipboard()->setText(QStringLiteral("x"));
    edit.insertMsgText(QStringLiteral("t"));
    QTest::mouseClick(edit.viewport(), Qt::RightButton);
    EXPECT_TRUE(menu->actions().at(3)->isEnabled());
    EXPECT_TRUE(menu->actions().at(2)->isEnabled());
    menu->hide();
    menu->actions().at(3)->trigger();
    EXPECT_TRUE(edit.toPlainText().isEmpty());
}

// The plain message editor.

TEST_F(TextEdits, MessageEditPasteKeepsEmotionsDropsPhotosAndShowsMarkupLiterally)
{
    MsgTextEdit edit;
    auto* data = new QMimeData;
    // Three things at once: the emotion picture turns into its code, the photo vanishes, and the
    // decoded <y> stays visible text instead of being read as a tag.
    data->setHtml(QStringLiteral("x<img src=\"%1\" /><img src=\"/photos/me.jpg\" />&amp;&lt;y&gt;")
                      .arg(uitest::EmotionPicture(QStringLiteral("smile"))));
    QApplication::clipboard()->setMimeData(data);
    edit.paste();
    EXPECT_EQ(edit.getMsgText(), QStringLiteral("x[smile]&<y>"));
    // With no picture the list has one entry, where InputMsgTextEdit returns an empty second one.
    EXPECT_EQ(edit.getSendContent(), QStringList{QStringLiteral("x[smile]&<y>")});

    edit.clear();
    QApplication::clipboard()->setText(QString(800, QLatin1Char('z')));
    edit.paste();
    EXPECT_EQ(edit.toPlainText().size(), 700);
}

TEST_F(TextEdits, MessageEditMenuAndPictures)
{
    MsgTextEdit edit;
    edit.resize(200, 80);
    edit.show();
    auto* menu = edit.findChild<QMenu*>();
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{"复制", "粘贴", "剪切", "清空"}));

    // An image alone on the clipboard enables paste, but pasting it brings nothing in.
    auto* data = new QMimeData;
    data->setImageData(QImage(4, 4, QImage::Format_RGB32));
    QApplication::clipboard()->setMimeData(data);
    QTest::mouseClick(edit.viewport(), Qt::RightButton);
    EXPECT_TRUE(menu->actions().at(1)->isEnabled());
    EXPECT_FALSE(menu->actions().at(3)->isEnabled());
    menu->hide();
    // Created after the menu was opened, so the one signal counted comes from the paste action.
    QSignalSpy menuSignal(&edit, &MsgTextEdit::signalRightButtonMenuMsg);
    menu->actions().at(1)->trigger();
    EXPECT_TRUE(edit.toPlainText().isEmpty());
    EXPECT_EQ(menuSignal.count(), 1);

    edit.insertPicture(inputtest::Picture(m_dir.path(), {300, 100}, "PNG"));
    // 300 x 100 is halved to fit the width of 150, keeping its aspect.
    EXPECT_EQ(ImageSizes(edit), QList<QSize>{QSize(150, 50)});
    const QStringList content = edit.getSendContent();
    ASSERT_EQ(content.size(), 2);

    // Unknown content changes nothing.
    edit.clear();
    // The name says PNG but the bytes are plain words, so the content decides.
    edit.insertPicture(inputtest::File(m_dir.path(), QStringLiteral("x.png"), "not a picture"));
    EXPECT_TRUE(edit.toPlainText().isEmpty());
}

}  // namespace

namespace {

// A pasted web picture: the placeholder stands in while it is fetched, then the fetched picture
// replaces it without a question.
TEST_F(TextEdits, PastedWebPictureReplacesItsPlaceholder)
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    mirelpeers::CannedHttpPeer peer;
    // toStdString copies by length, so zero bytes inside the PNG survive, and Content-Length
    // matches the body exactly.
    ASSERT_TRUE(peer.Start("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                           std::to_string(png.size()) + "\r\nConnection: close\r\n\r\n" + png.toStdString()));
    const QString placeholder =
        GetClientPath(kPathResources) + QStringLiteral("Skins_1/Icon/btn_DefaultPic.png");
    ASSERT_TRUE(QFileInfo::exists(placeholder)) << placeholder.toStdString();

    InputMsgTextEdit edit;
    auto* data = new QMimeData;
    data->setHtml(
        QStringLiteral("<p>look</p><img src=\"%1\">").arg(QString::fromStdString(peer.Url("/pic.png"))));
    data->setText(QStringLiteral("look"));
    QApplication::clipboard()->setMimeData(data);
    edit.pasteFromClipboard();
    // Read before the wait below, so the paste returns with the placeholder in place and without
    // the fetched picture.
    EXPECT_EQ(edit.m_strPicPath, placeholder);
    ASSERT_TRUE(mireltest::WaitFor([&] { return edit.m_strPicPath != placeholder; }));
    EXPECT_TRUE(edit.m_strPicPath.startsWith(QDir::tempPath() + QStringLiteral("/{")));
    EXPECT_TRUE(edit.m_strPicPath.endsWith(QStringLiteral(".jpg")));
    // The name ends in .jpg although the server sent a PNG. QImage recognises the format by
    // content, so the size can be read either way.
    EXPECT_EQ(QImage(edit.m_strPicPath).size(), QSize(30, 20));
    EXPECT_FALSE(edit.toHtml().contains(QStringLiteral("btn_DefaultPic.png")));
    EXPECT_EQ(edit.getSendContent(), (QStringList{QStringLiteral("look"), edit.m_strPicPath}));
    ASSERT_EQ(peer.Requests().size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a test for the request
    // line's beginning.
    EXPECT_EQ(peer.Requests().front().rfind("GET /pic.png ", 0), 0u);
    // The fetched file lies in the system's temporary folder, not in m_dir, and would outlive the
    // test.
    QFile::remove(edit.m_strPicPath);
}

}  // namespace
