// The broadcast window: its counter and emotion limit, the checks before sending and what goes to
// the feed manager, the send states, the send keys, pasting, the attachments (picture rule,
// previews, removal, the overwrite question, clip lengths, a recorded voice clip), sharing a chat
// message, and the window's close, Escape, network and media-device behaviour.
#include "client/UI/Feed/SendBrodcast.h"
#include "client/UI/Feed/SendBrodcastEditing.h"
#include "client/UI/Feed/XBroadcastWidget.h"
#include "client/UI/Feed/ui_SendBrodcastWidget.h"
#include "client/UI/Widget/ClickLabel.h"
#include "client/core/KovPathFunctions.h"
#include "client/db/KovSetting.h"
#include "tests/client/UI/Feed/FeedUiFixture.h"
#include "tests/client/UI/common/UiTestSupport.h"
#include "tests/platform/compframe/ScriptHost.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolTip>

#include <functional>
#include "client/UI/Feed/BroadcastShare.h"
#include "tests/client/UI/common/GroupWindowServicesForTests.h"

namespace feedui {
namespace {

// The windows these suites open find the program's own services (fixtures install doubles over them).
const bool kWindowServices = uitest::InstallBeforeEveryTest([] {
    uitest::InstallGroupWindowServices();
    // Static, so the object whose address is installed outlives the tests that use it.
    static KOVXU::BroadcastShareServices share;
    KOVXU::BroadcastShareServices::setInstance(&share);
});

// One PublishFeed call. The media description is held by value, so it can still be checked after
// the window has cleared its own attachment.
struct Published
{
    QString text;
    CMultiMediaInfo media;
};

// Replaces the picture chooser and the screen cut with answers set beforehand: a test fills
// `chosen` or `cut`, triggers the window, then reads what arrived in `published`. No send result
// is ever reported back, so a test plays that part itself through slot_ChangeSendState.
class ComposerServices : public RecordingFeedServices
{
public:
    void PublishFeed(const QString& text, const CMultiMediaInfo& media) override
    {
        published.append({text, media});
    }
    QStringList ChoosePictures() override { return chosen; }
    bool CutScreen(QWidget*, QPixmap& picture) override
    {
        picture = cut;
        // A null pixmap stands for a cut the user cancelled.
        return !cut.isNull();
    }
    QList<Published> published;
    QStringList chosen;
    QPixmap cut;
};

// Opens a fresh composer window per test on top of the feed fixture, with a scripted avdeck and a
// temporary folder for attachments. The window has no parent, so the base TearDown finds it among
// the top-level widgets and deletes it; the QPointer here then turns null.
class SendBrodcastTest : public FeedUiFixture
{
protected:
    void SetUp() override
    {
        FeedUiFixture::SetUp();
        // Has to follow the base SetUp, which installs its own recorder and would otherwise
        // replace this one.
        FeedUiServices::setInstance(&composer);
        // The answers are in place before the window is created, so anything it asks about devices
        // already meets them.
        AnswerAvdeck(host);
        // The media manager is a singleton, so a recording left running would carry over from one
        // test to the next.
        MediaManager::GetInstance()->MediaRecordStop();
        window = new KOVXU::SendBrodcast(nullptr);
        ui = window->form();
        ASSERT_TRUE(files.isValid());
    }
    void TearDown() override
    {
        MediaManager::GetInstance()->MediaRecordStop();
        // The manager keeps a pointer to the window that records. It is cleared while that window
        // still exists, since the base TearDown deletes it.
        MediaManager::GetInstance()->SetAuVedioOrVoIPDlg(nullptr, 0);
        FeedUiFixture::TearDown();
    }

    // A picture file of the size in pixels, padded to `bytes` bytes when given.
    QString Picture(const QString& name, QSize size = QSize(40, 30), qint64 bytes = 0)
    {
        const QString path = files.filePath(name);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // Written as PNG whatever the name says, so a test can vary the extension without changing
        // the content.
        image.save(path, "PNG");
        if (bytes > 0) {
            QFile f(path);
            f.open(QIODevice::ReadWrite);
            // Extends the file behind the image data. A PNG reader stops at the end chunk, so the
            // picture stays readable at the larger size.
            f.resize(bytes);
        }
        return path;
    }
    QString File(const QString& name, qint64 bytes)
    {
        QFile f(files.filePath(name));
        f.open(QIODevice::WriteOnly);
        // Gives the file its size without any real media content; it serves where size and path
        // matter.
        f.resize(bytes);
        return f.fileName();
    }
    void Attach(const QString& path)
    {
        // The slot asks ChoosePictures for its files and gets this one path back.
        composer.chosen = QStringList{path};
        window->on_toolButtonPicture_clicked();
    }
    // click() does nothing on a disabled button, so a send blocked that way shows up as no
    // published entry.
    void Send() { ui->toolButtonSend->click(); }
    QString Count() const { return ui->labelWordNum->text(); }

    ComposerServices composer;
    compframe::ScriptHost host;
    QTemporaryDir files;
    QPointer<KOVXU::SendBrodcast> window;
    Ui::SendBrodcastWidget* ui = nullptr;
};

// The limit is 350 units, where two Latin letters or one Chinese character make one unit. 700
// letters therefore fill it exactly.
TEST_F(SendBrodcastTest, CounterAndEmotionsStayWithinTheLimit)
{
    EXPECT_EQ(Count(), "0/350");
    ui->textEdit->setPlainText("   ");
    // Three blanks would be two units by their bytes, yet text of blanks alone counts as nothing.
    EXPECT_EQ(Count(), "0/350");
    ui->textEdit->setPlainText(QString(700, 'a'));
    EXPECT_EQ(Count(), "350/350");
    ui->textEdit->moveCursor(QTextCursor::End);
    ui->textEdit->insertPlainText("b");
    // The 701st letter would round up to 351 units, so it is dropped and the text before it stays.
    EXPECT_EQ(ui->textEdit->toPlainText(), QString(700, 'a'));
    // With the cursor at the start the end goes instead: the limit holds.
    ui->textEdit->setPlainText(QString(351, QChar(0x4e2d)));
    // 351 Chinese characters are 351 units, so the last one is cut off.
    EXPECT_EQ(Count(), "350/350");

    // "[smile]" counts 4: at 346 it fits exactly, at 347 it is refused.
    ui->textEdit->setPlainText(QString(346, QChar(0x4e2d)));
    // The seven bytes of the code round up to 4 units. 346 characters and the code are 692 + 7 =
    // 699 bytes, which is 350 units; with 347 characters it is 701 bytes, or 351.
    window->onInsertFace(uitest::EmotionPicture("smile"));
    EXPECT_EQ(Count(), "350/350");
    ui->textEdit->setPlainText(QString(347, QChar(0x4e2d)));
    window->onInsertFace(uitest::EmotionPicture("smile"));
    // getMsgText writes emotion pictures back as their codes, so a picture that slipped in would
    // show here.
    EXPECT_EQ(ui->textEdit->getMsgText(), QString(347, QChar(0x4e2d)));
}

// Runs the send button over contents that must go and contents that must be held back, each in a
// new window.
TEST_F(SendBrodcastTest, ChecksBeforeSending)
{
    struct Case
    {
        const char* name;
        std::function<void()> setUp;
        bool sent;
    };
    // Exactly 1 MiB still goes and a single byte more does not, which pins the comparison to
    // "above".
    const QString exact = Picture("exact.png", QSize(8, 8), 1048576);
    const QString over = Picture("over.png", QSize(8, 8), 1048577);
    // Three times the picture limit, to show that this limit does not apply to video.
    const QString video = File("big.mp4", 3 * 1048576);
    // The closures read `window` and `ui` when they are called, not when the list is built, so
    // they act on the window the loop has just created.
    const QList<Case> cases = {
        {"nothing", [] {}, false},
        {"blanks", [this] { ui->textEdit->setPlainText("  \n "); }, false},
        {"text", [this] { ui->textEdit->setPlainText("hi"); }, true},
        {"1 MiB picture", [&] { Attach(exact); }, true},
        {"picture above 1 MiB", [&] { Attach(over); }, false},
        {"large video", [&] { window->slotSendRecordedVideoFile(QString(), video); }, true},
        {"voice with sharing",
         [&] {
             window->setMicroblogBound(true);
             ui->checkBox_Shared->setChecked(true);
             window->slotGetRecordedAudioFile(File("v.amr", 100), "v");
         },
         false},
        {"recording open",
         [this] {
             // The text alone would go, as the "text" case shows. The visible recording panel is
             // what holds it back here, with nothing actually recording.
             ui->textEdit->setPlainText("hi");
             ui->audioRecordWidget->show();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window per case keeps the attachment, the send state and the disabled button of
        // one case out of the next.
        delete window;
        window = new KOVXU::SendBrodcast(nullptr);
        ui = window->form();
        // isVisible() is false for a child of a hidden window, so the status check below needs the
        // window on screen.
        window->show();
        composer.published.clear();
        c.setUp();
        Send();
        EXPECT_EQ(composer.published.size(), c.sent ? 1 : 0);
        EXPECT_EQ(window->statusLabel()->isVisible(), c.sent);
        // After an accepted send the button stays disabled until a result arrives; a refused one
        // leaves it usable at once.
        EXPECT_EQ(ui->toolButtonSend->isEnabled(), !c.sent);
    }
}

TEST_F(SendBrodcastTest, WhatGoesToTheFeedManager)
{
    window->show();
    ui->textEdit->setPlainText(QStringLiteral("  你好 @Bob<bob>  "));
    ui->textEdit->moveCursor(QTextCursor::End);
    window->onInsertFace(uitest::EmotionPicture("smile"));
    const QString clip = File("clip.amr", 5000);
    // The order matters: the start event names the file being recorded, the finish event brings
    // its length, and the last call attaches it. A length for a file that was not announced is
    // ignored.
    window->slotMediaEvent(MEDIA_RECORD_STARTED, MULTIMEDIA_AUDIO, clip);
    window->slotMediaRecordFinished(clip, MULTIMEDIA_AUDIO, 3400);
    window->slotGetRecordedAudioFile(clip, "clip");
    EXPECT_EQ(window->voiceSeconds(), 3);
    Send();
    ASSERT_EQ(composer.published.size(), 1);
    const Published& p = composer.published[0];
    // The outer blanks are trimmed from the finished text, after the emotion has become its code.
    // The two blanks before "[smile]" are therefore inner ones and stay.
    EXPECT_EQ(p.text, QStringLiteral("你好 @Bob<bob>  [smile]"));
    EXPECT_EQ(p.media.m_eType, MultiMedia_Audio);
    EXPECT_EQ(p.media.m_strSrcFile, clip);
    // The size is text in whole KiB, rounded down: 5000 / 1024 = 4.88 gives "4".
    EXPECT_EQ(p.media.m_strFileSize, "4");
    EXPECT_EQ(p.media.m_iPlayTime, 3);
    // The lengths and the recorded file are reset by every send.
    EXPECT_EQ(window->voiceSeconds(), 0);
    EXPECT_TRUE(window->recordedFile().isEmpty());
}

// Lengths come in milliseconds and are kept in whole seconds, rounded down but held between 1 and
// 60 for voice: 400 and 0 give 1, 3999 gives 3, 75000 gives 60. The paths need not exist, because
// only the names are compared.
TEST_F(SendBrodcastTest, ClipLengthsOnlyForTheRecordedFile)
{
    struct Case
    {
        int ms;
        int seconds;
    };
    window->slotMediaEvent(MEDIA_RECORD_STARTED, MULTIMEDIA_AUDIO, "/r/a.amr");
    for (const Case& c : {Case{400, 1}, Case{0, 1}, Case{3999, 3}, Case{75000, 60}}) {
        window->slotMediaRecordFinished("/r/a.amr", MULTIMEDIA_AUDIO, c.ms);
        EXPECT_EQ(window->voiceSeconds(), c.seconds) << c.ms;
    }
    window->slotMediaRecordFinished("/r/other.amr", MULTIMEDIA_AUDIO, 5000);
    // Still the 60 of the last case, since the event was about another file.
    EXPECT_EQ(window->voiceSeconds(), 60);
    // The new start event replaces the announced file, so the video's length is accepted; 12500 ms
    // gives 12 seconds.
    window->slotMediaEvent(MEDIA_RECORD_STARTED, MULTIMEDIA_VIDEO, "/r/v.mp4");
    window->slotMediaRecordFinished("/r/v.mp4", MULTIMEDIA_VIDEO, 12500);
    EXPECT_EQ(window->videoSeconds(), 12);
}

// Takes one broadcast from sending through failure to success. The results are delivered by
// calling the slot directly, because the recording services never answer.
TEST_F(SendBrodcastTest, SendStates)
{
    window->show();
    ui->textEdit->setPlainText("hello");
    Attach(Picture("p.png"));
    // The microblog is available but its box is not checked, so the broadcast goes to the feed
    // manager.
    window->setMicroblogBound(true);
    Send();
    ASSERT_EQ(composer.published.size(), 1);
    EXPECT_FALSE(ui->textEdit->isEnabled());
    EXPECT_EQ(window->statusLabel()->textLabel()->text(), QStringLiteral("正在发送..."));

    // A failure keeps text and attachment for a retry.
    window->slot_ChangeSendState(eLum::SENDS_FAILED);
    EXPECT_EQ(window->statusLabel()->textLabel()->text(), QStringLiteral("发送失败！"));
    EXPECT_TRUE(ui->textEdit->isEnabled());
    EXPECT_EQ(ui->textEdit->toPlainText(), "hello");
    EXPECT_TRUE(window->attachmentShown());

    // Checked just before the success, so that its being cleared afterwards proves the reset.
    ui->checkBox_Shared->setChecked(true);
    window->slot_ChangeSendState(eLum::SENDS_SENT);
    EXPECT_EQ(window->statusLabel()->textLabel()->text(), QStringLiteral("发送成功！"));
    EXPECT_EQ(ui->textEdit->toPlainText(), "");
    EXPECT_EQ(Count(), "0/350");
    EXPECT_FALSE(window->attachmentShown());
    EXPECT_EQ(window->attachment().m_eType, MultiMedia_None);
    EXPECT_FALSE(ui->checkBox_Shared->isChecked());
    // A final state goes by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!window->statusLabel()->isVisible(), 10000);
}

// With sharing on, a share step that fails must also stop the feed itself: nothing is published,
// the failure is shown, and the text and button are ready for another try.
TEST_F(SendBrodcastTest, SharingThatCannotBeQueuedFailsVisibly)
{
    window->show();
    window->setMicroblogBound(true);
    ui->checkBox_Shared->setChecked(true);
    ui->textEdit->setPlainText("to the microblog");
    Send();
    EXPECT_TRUE(composer.published.isEmpty());
    EXPECT_EQ(window->statusLabel()->textLabel()->text(), QStringLiteral("发送失败！"));
    EXPECT_TRUE(ui->toolButtonSend->isEnabled());
    EXPECT_EQ(ui->textEdit->toPlainText(), "to the microblog");
}

// Setting 1 sends with Ctrl+Return and breaks the line with Return; setting 0 swaps the two.
// Key_Enter, the keypad key, sends in none of the listed cases. A null text means the editor's
// content is not checked for that case.
TEST_F(SendBrodcastTest, SendKeys)
{
    struct Case
    {
        int setting;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool sends;
        const char* text;
    };
    const QList<Case> cases = {
        {1, Qt::Key_Return, Qt::ControlModifier, true, "a"},
        {1, Qt::Key_Return, Qt::NoModifier, false, "a\n"},
        {1, Qt::Key_Enter, Qt::ControlModifier, false, nullptr},
        {0, Qt::Key_Return, Qt::NoModifier, true, "a"},
        {0, Qt::Key_Return, Qt::ControlModifier, false, "a\n"},
        {0, Qt::Key_Enter, Qt::NoModifier, false, "a\n"},
    };
    // Keyboard focus needs an active window, so the keys would not reach the editor without this.
    ASSERT_TRUE(uitest::ShowActive(window));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.setting << " " << c.key << " " << int(c.modifiers));
        // Changed while the window is already open, so the window has to follow the stored value
        // rather than one read at creation.
        KovSetting::GetInstance()->SetIntValue("ShortCutKeyForMsg", c.setting, KovSetting::kUserScope);
        // Ends the sending state the previous case may have left. The editor and button would
        // otherwise still be disabled.
        window->slot_ChangeSendState(eLum::SENDS_FAILED);
        composer.published.clear();
        ui->textEdit->setPlainText("a");
        ui->textEdit->setFocus();
        // setPlainText leaves the cursor at the start, where a break would give "\na" instead of
        // "a\n".
        ui->textEdit->moveCursor(QTextCursor::End);
        QTest::keyClick(ui->textEdit, c.key, c.modifiers);
        EXPECT_EQ(composer.published.size(), c.sends ? 1 : 0);
        if (!c.sends && c.text) {
            // A line break inside a paragraph may be held as the line separator U+2028; both kinds
            // are compared as '\n'.
            EXPECT_EQ(ui->textEdit->toPlainText().replace(QChar(0x2028), '\n'), c.text);
        }
    }
    // The menu stores the choice.
    window->sendWayMenu()->actions()[0]->trigger();
    // The last case left 0 in the setting and the fallback is 0 as well, so reading 1 proves that
    // the menu wrote it.
    EXPECT_EQ(KovSetting::GetInstance()->GetIntValue("ShortCutKeyForMsg", 0, KovSetting::kUserScope), 1);
    EXPECT_TRUE(window->sendWayMenu()->actions()[1]->icon().isNull());
}

// Covers what Ctrl+V does with HTML, an image, a picture file with text, and plain text. The
// clipboard takes ownership of the QMimeData objects, so the test does not delete them.
TEST_F(SendBrodcastTest, PasteTextAndPictures)
{
    ASSERT_TRUE(uitest::ShowActive(window));
    ui->textEdit->setFocus();
    auto* html = new QMimeData;
    html->setHtml("<p>" + QString(400, 'x') + "<img src=\"/tmp/a.png\"></p>");
    QApplication::clipboard()->setMimeData(html);
    QTest::keyClick(ui->textEdit, Qt::Key_V, Qt::ControlModifier);
    // Pasted text is cut at 350 characters, not units: 350 letters count as just 175 units. The
    // image tag in the HTML attaches nothing.
    EXPECT_EQ(ui->textEdit->toPlainText(), QString(350, 'x'));
    EXPECT_FALSE(window->attachmentShown());

    // A pasted picture is attached; a second one asks first, and a refusal keeps the first while
    // the text still comes in.
    ui->textEdit->clear();
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    QApplication::clipboard()->setImage(image);
    QTest::keyClick(ui->textEdit, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(window->attachmentShown());
    // A clipboard image has no file, so the window writes one as .jpg and attaches that.
    const QString first = window->attachment().m_strSrcFile;
    EXPECT_TRUE(first.endsWith(".jpg") && QFile::exists(first)) << first.toStdString();
    EXPECT_EQ(window->attachment().m_eType, MultiMedia_Image);

    auto* both = new QMimeData;
    both->setUrls({QUrl::fromLocalFile(Picture("second.png"))});
    both->setText("words");
    QApplication::clipboard()->setMimeData(both);
    // BoxOf runs the action, answers the message box it opens and returns the box's text. Answer 0
    // refuses and 1 accepts.
    const QString box =
        uitest::BoxOf([&] { QTest::keyClick(ui->textEdit, Qt::Key_V, Qt::ControlModifier); }, 0);
    EXPECT_EQ(box, QStringLiteral("已存在多媒体，确定覆盖吗？"));
    EXPECT_EQ(window->attachment().m_strSrcFile, first);
    EXPECT_EQ(ui->textEdit->toPlainText(), "words");
    // The message box took the activation away, so the window and the editor need it back before
    // the next key.
    ASSERT_TRUE(uitest::ShowActive(window));
    ui->textEdit->setFocus();
    uitest::BoxOf([&] { QTest::keyClick(ui->textEdit, Qt::Key_V, Qt::ControlModifier); }, 1);
    // A picture that already has a file is attached by its own path.
    EXPECT_EQ(window->attachment().m_strSrcFile, files.filePath("second.png"));

    // Pasted text is text: its "<" and "&" stay characters.
    ASSERT_TRUE(uitest::ShowActive(window));
    ui->textEdit->setFocus();
    ui->textEdit->clear();
    QApplication::clipboard()->setText("a<b>c &amp; [smile]");
    QTest::keyClick(ui->textEdit, Qt::Key_V, Qt::ControlModifier);
    // The pasted "&amp;" stays five characters. The emotion code turns into a picture in the
    // editor, as the HTML shows, yet reads back as its code.
    EXPECT_EQ(ui->textEdit->getMsgText(), "a<b>c &amp; [smile]");
    EXPECT_TRUE(ui->textEdit->toHtml().contains("exp_smile.png"));
    ui->textEdit->setPlainText("words");

    // Not in the editor: nothing.
    ui->toolButtonSend->setFocus();
    // The clipboard still holds the text pasted before, so the unchanged editor shows that the key
    // was ignored.
    QTest::keyClick(ui->toolButtonSend, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ui->textEdit->toPlainText(), "words");
}

// Follows the .jpg files the window writes for pasted images through removal, refusal,
// replacement, window deletion and sending. Each must disappear once nothing refers to it, but not
// before a send has finished.
TEST_F(SendBrodcastTest, APastedPictureFileGoesOnceItIsNoLongerAttached)
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    const auto paste = [&] {
        // A failed ASSERT leaves the lambda, not the test.
        ASSERT_TRUE(uitest::ShowActive(window));
        ui->textEdit->setFocus();
        QApplication::clipboard()->setImage(image);
        QTest::keyClick(ui->textEdit, Qt::Key_V, Qt::ControlModifier);
    };
    // The temp folder is shared and may already hold .jpg files, so the checks compare with the
    // count taken at the start.
    const auto pictures = [] { return QDir(QDir::tempPath()).entryList({"*.jpg"}, QDir::Files).size(); };
    const int before = pictures();
    // Removed with its attachment.
    paste();
    const QString first = window->attachment().m_strSrcFile;
    ASSERT_TRUE(QFile::exists(first)) << first.toStdString();
    window->slot_deleteFile();
    EXPECT_FALSE(QFile::exists(first));
    // A paste the user refuses to attach leaves no file; one that replaces the pasted picture
    // removes the earlier file.
    paste();
    const QString second = window->attachment().m_strSrcFile;
    uitest::BoxOf(paste, 0);
    EXPECT_EQ(window->attachment().m_strSrcFile, second);
    // One more than at the start: the second picture is still attached and the refused one has
    // left no file.
    EXPECT_EQ(pictures(), before + 1);
    uitest::BoxOf(paste, 1);
    const QString third = window->attachment().m_strSrcFile;
    EXPECT_NE(third, second);
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_TRUE(QFile::exists(third));
    // Removed with the window.
    delete window.data();
    EXPECT_FALSE(QFile::exists(third));
    // Kept while it is being sent, also when the window closes meanwhile; removed once sent.
    window = new KOVXU::SendBrodcast(nullptr);
    ui = window->form();
    paste();
    const QString sent = window->attachment().m_strSrcFile;
    ASSERT_TRUE(QFile::exists(sent));
    Send();
    ASSERT_EQ(composer.published.size(), 1);
    // The feed manager gets the path of the very file the window wrote, not a copy, so removing it
    // early would take it away from the send.
    EXPECT_EQ(composer.published[0].media.m_strSrcFile, sent);
    // Closing hides the window and keeps the object, so the result can still reach it below.
    window->close();
    EXPECT_TRUE(QFile::exists(sent));
    window->slot_ChangeSendState(eLum::SENDS_SENT);
    EXPECT_FALSE(QFile::exists(sent));
    EXPECT_EQ(pictures(), before);
}

// Calls the conversion directly, without window or clipboard. Tags go, entities become their
// characters, and the result is cut at 350 characters.
TEST_F(SendBrodcastTest, PastedHtmlKeepsTextOnly)
{
    struct Case
    {
        QString html;
        QString text;
    };
    const QList<Case> cases = {
        {"<p>a<img src='/x.png'>b</p>", "ab"},
        // An image element the tag expression misses is no picture either.
        {"<p>a<IMG alt=x SRC='<q'>b</p>", "ab"},
        {"<p>" + QString(360, 'y') + "</p>", QString(350, 'y')},
        {"<p>1 &lt; 2 &amp; <b>bold</b></p>", "1 < 2 & bold"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FeedEditing::PastedHtmlText(c.html), c.text) << c.html.toStdString();
}

TEST_F(SendBrodcastTest, PictureFilesAndPreviews)
{
    // The content is a valid picture and "p10x10.JPG" below is accepted, so the refusal comes from
    // the mixed case of the extension.
    const QString bad = Picture("mixed.Jpg");
    EXPECT_EQ(uitest::BoxOf([&] { Attach(bad); }), QStringLiteral("图片格式非法，请重新选择！"));
    EXPECT_FALSE(window->attachmentShown());

    struct Case
    {
        QSize size;
        QSize shown;
        bool labelBeside;
    };
    // Larger pictures keep their proportions within 150 x 150.
    for (const Case& c : {Case{{10, 10}, {10, 10}, true}, Case{{20, 300}, {10, 150}, true},
                          Case{{300, 100}, {150, 50}, false}, Case{{1920, 1080}, {150, 84}, false}}) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        // Without this the next picture would raise the overwrite question.
        window->slot_deleteFile();
        Attach(Picture(QStringLiteral("p%1x%2.JPG").arg(c.size.width()).arg(c.size.height()), c.size));
        ASSERT_TRUE(window->attachmentShown());
        EXPECT_EQ(ui->labelFile->pixmap()->size(), c.shown);
        const int x = window->deleteLabel()->x();
        // Beside a narrow picture the delete label starts 5 pixels after its edge, so a width of
        // 10 gives 15. On a wide one it overlaps the right edge by 6 of its 16 pixels: 150 - 16 +
        // 10 = 144.
        EXPECT_EQ(x, c.labelBeside ? c.shown.width() + 5 : c.shown.width() - 16 + 10);
        EXPECT_EQ(window->deleteLabel()->size(), QSize(16, 16));
    }
    EXPECT_EQ(window->attachment().m_eType, MultiMedia_Image);
    emit window->deleteLabel()->clicked();
    EXPECT_FALSE(window->attachmentShown());
    EXPECT_EQ(window->attachment().m_eType, MultiMedia_None);
    EXPECT_TRUE(window->attachment().m_strSrcFile.isEmpty());
    EXPECT_TRUE(window->attachment().m_strThumbnailFile.isEmpty());

    // A video clip refused by the overwrite question keeps the picture.
    Attach(Picture("keep.png"));
    // The thumbnail path does not exist, which does not matter because the question is refused.
    uitest::BoxOf([&] { window->slotSendRecordedVideoFile("/no/thumb.jpg", File("v.mp4", 10)); }, 0);
    EXPECT_EQ(window->attachment().m_strSrcFile, files.filePath("keep.png"));
}

TEST_F(SendBrodcastTest, ScreenshotGoesToTheUsersTempFolder)
{
    composer.cut = uitest::Solid(QSize(60, 40), Qt::red);
    window->on_toolButtonScreenCut_clicked();
    ASSERT_EQ(window->attachment().m_eType, MultiMedia_Image);
    const QFileInfo saved(window->attachment().m_strSrcFile);
    // absolutePath() has no trailing slash while the client path ends in one.
    EXPECT_EQ(saved.absolutePath() + "/", GetClientPath(kPathUserTemp, "me"));
    EXPECT_TRUE(saved.exists());
    EXPECT_EQ(ui->labelFile->pixmap()->size(), QSize(60, 40));
    // F4 starts one too; a cancelled one changes nothing.
    composer.cut = QPixmap();
    // The null pixmap makes CutScreen return false, and the earlier screenshot must stay attached.
    QTest::keyClick(window, Qt::Key_F4);
    EXPECT_EQ(window->attachment().m_strSrcFile, saved.filePath());
}

// Drives a recording through the window's own panel: start, a refused send, then the button that
// finishes and attaches the clip.
TEST_F(SendBrodcastTest, RecordedVoiceClipIsAttachedFromTheUsersAudioFolder)
{
    window->show();
    window->on_toolButtonVoice_clicked();
    ASSERT_TRUE(ui->audioRecordWidget->isVisible());
    // The window registers itself with the media manager as the one recording, which is why
    // TearDown clears that pointer.
    EXPECT_EQ(MediaManager::GetInstance()->GetAuVedioOrVoIPDlg(), window.data());
    QString recording;
    ASSERT_TRUE(MediaManager::GetInstance()->GetRecordingAudioFile(recording));
    EXPECT_TRUE(recording.startsWith(GetClientPath(kPathUserAudio, "me"))) << recording.toStdString();
    // While it records, a send is refused.
    ui->textEdit->setPlainText("x");
    Send();
    EXPECT_TRUE(composer.published.isEmpty());

    // The scripted avdeck records nothing, so the test creates the clip's file itself. The
    // temporary QFile closes it at the end of the statement.
    QFile(recording).open(QIODevice::WriteOnly);
    auto* done = ui->audioRecordWidget->findChild<QPushButton*>("pushButtonSendRd");
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->text(), QStringLiteral("完成"));
    done->click();
    EXPECT_TRUE(ui->audioRecordWidget->isHidden());
    EXPECT_EQ(window->attachment().m_eType, MultiMedia_Audio);
    EXPECT_EQ(window->attachment().m_strSrcFile, recording);
    EXPECT_TRUE(window->attachmentShown());
}

TEST_F(SendBrodcastTest, SharedChatMessage)
{
    CMessage message;
    message.m_strMsgID = "m1";
    message.m_strBody = QStringLiteral("from the chat");
    window->show();

    message.m_strBody = QStringLiteral("from <the> chat");
    // The editor is empty, so no question comes up. The angle brackets must survive, which they
    // would not if the body were read as HTML.
    window->shareMessage(&message);
    EXPECT_EQ(ui->textEdit->toPlainText(), "from <the> chat");
    // Over a composed text it asks; a refusal keeps it.
    message.m_strBody = "second";
    EXPECT_EQ(uitest::BoxOf([&] { window->shareMessage(&message); }, 0),
              QStringLiteral("已经存在广播内容，确定覆盖吗？"));
    EXPECT_EQ(ui->textEdit->toPlainText(), "from <the> chat");
    uitest::BoxOf([&] { window->shareMessage(&message); }, 1);
    // Accepting replaces the old text rather than adding to it.
    EXPECT_EQ(ui->textEdit->toPlainText(), "second");

    // While a broadcast is being sent it only warns.
    Send();
    message.m_strBody = "third";
    EXPECT_EQ(uitest::BoxOf([&] { window->shareMessage(&message); }),
              QStringLiteral("正在发送广播，请稍后再试！"));
    EXPECT_EQ(ui->textEdit->toPlainText(), "second");
}

// Escape puts the window away with its draft, while closing throws the draft and the attachment
// away.
TEST_F(SendBrodcastTest, CloseEmptiesAndEscapeKeeps)
{
    ASSERT_TRUE(uitest::ShowActive(window));
    ui->textEdit->setPlainText("draft");
    Attach(Picture("p.png"));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(ui->textEdit->toPlainText(), "draft");
    EXPECT_TRUE(window->attachmentShown());

    window->show();
    window->close();
    // Closing must not delete the window, which can be shown again afterwards.
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(ui->textEdit->toPlainText(), "");
    EXPECT_EQ(Count(), "0/350");
    EXPECT_FALSE(window->attachmentShown());
}

TEST_F(SendBrodcastTest, NetworkAndMediaDevicesEnableTheControls)
{
    const QList<QWidget*> controls{ui->textEdit,        ui->toolButtonSend,    ui->toolButtonWay,
                                   ui->checkBox_Shared, ui->toolButtonPicture, ui->toolButtonVoice,
                                   ui->toolButtonVideo};
    // Collects the enabled controls at the moment of the call, so one helper serves before and
    // after each change.
    const auto enabled = [&] {
        QStringList on;
        for (QWidget* w : controls)
            if (w->isEnabled())
                on << w->objectName();
        return on;
    };
    EXPECT_EQ(enabled().size(), controls.size());
    // The login state is changed first and the window told afterwards, so both agree when it
    // updates its controls.
    Login(8);
    window->NetStatusChange(8);
    EXPECT_TRUE(enabled().isEmpty());
    Login(7);
    window->NetStatusChange(7);
    EXPECT_EQ(enabled().size(), controls.size());

    // A recording of another window disables voice and video until it stops.
    MediaManager* media = MediaManager::GetInstance();
    // Started on the media manager directly, so the window has to learn of it from there. 0 means
    // that the recording began.
    ASSERT_EQ(media->MediaRecordStart(MULTIMEDIA_AUDIO, files.filePath("chat.amr"), 0, 0, 0, 0, 0), 0);
    EXPECT_FALSE(ui->toolButtonVoice->isEnabled() || ui->toolButtonVideo->isEnabled());
    // State 7 enabled all the controls above. While the other recording runs it must not bring
    // voice and video back.
    window->NetStatusChange(7);
    EXPECT_FALSE(ui->toolButtonVoice->isEnabled() || ui->toolButtonVideo->isEnabled());
    EXPECT_TRUE(ui->toolButtonPicture->isEnabled());
    media->MediaRecordStop();
    // Stopping is enough to enable them again; no network change is needed.
    EXPECT_TRUE(ui->toolButtonVoice->isEnabled() && ui->toolButtonVideo->isEnabled());
}

// In a window of 400 x 600, points one or two pixels from a side get that side's resize cursor.
// The two corners tried keep the arrow, although they lie on two borders at once.
TEST_F(SendBrodcastTest, BorderCursors)
{
    window->resize(400, 600);
    window->show();
    struct Case
    {
        QPoint at;
        Qt::CursorShape shape;
    };
    for (const Case& c : {Case{{200, 1}, Qt::SizeVerCursor}, Case{{398, 300}, Qt::SizeHorCursor},
                          Case{{200, 598}, Qt::SizeVerCursor}, Case{{1, 300}, Qt::SizeHorCursor},
                          Case{{1, 1}, Qt::ArrowCursor}, Case{{398, 598}, Qt::ArrowCursor}}) {
        // The event is built by hand and sent straight to the window, so the result does not
        // depend on the real pointer or on mouse tracking.
        QMouseEvent move(QEvent::MouseMove, c.at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window, &move);
        EXPECT_EQ(window->cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
    }
}

}  // namespace
}  // namespace feedui
