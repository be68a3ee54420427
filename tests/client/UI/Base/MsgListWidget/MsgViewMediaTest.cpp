// The view's media elements: picture and voice placeholders replaced in place, the bars moved by
// the one progress timer, voice playing, link clicks by scheme, received files, the voice
// template and the second place templates are read from.
#include "tests/client/UI/Base/MsgListWidget/MsgViewFixture.h"

#include "client/UI/Base/MsgListWidget/MediaProgressRegistry.h"
#include "client/UI/Base/MsgListWidget/MsgTemplates.h"
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimerEvent>
#include <QtGui/QClipboard>
#include <QtGui/QImageReader>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWidgets/QApplication>

using KOVXU::MsgListWidget;

namespace {

// A download progress notice as the message manager forwards it.
DownloadProgressData Progress(int value, const QString& state, const QString& key, int type)
{
    // The value counts in thousandths: the placeholder test expects 500 to fill 54 of the bar's
    // 108 pixels and 1000 to fill them all. The key is the id of the message whose bar is to move.
    DownloadProgressData notice;
    notice.m_iValue = value;
    notice.m_strStep = state;
    notice.m_strTransferId = key;
    notice.m_iNumber = type;
    return notice;
}

// Adds what is needed to drive media rows without a download, a player or real waiting: messages
// made up by media type, progress ticks sent by hand and mouse clicks at an element's place. The
// tests hand results to the view through its own entry points and then check the attributes the
// page ends up with.
class MsgViewMediaTest : public MsgViewTest
{
protected:
    void Tick(int times = 1)
    {
        // Sends the event the progress timer would send, so the bars move a known number of steps
        // with no time passing. The timer id is read again on each turn because a tick may stop
        // the timer; a further tick then fails here instead of going to a timer that is gone.
        for (int i = 0; i < times; ++i) {
            ASSERT_NE(view->progressTimer(), -1);
            QTimerEvent tick(view->progressTimer());
            QCoreApplication::sendEvent(view.get(), &tick);
        }
    }
    static CMessage PictureMessage(const QString& id, const QString& file, bool ok = true)
    {
        // An empty file stands for a picture still on its way, which shows as a placeholder; a
        // second message with the same id and a file delivers it. With ok false the download
        // counts as failed even if the file can be read.
        CMessage m = TextMessage(id, QStringLiteral("pic"));
        m.m_multiMediaInfo.m_eType = 1;
        m.m_multiMediaInfo.m_strSrcFile = file;
        m.m_multiMediaInfo.m_bDownloadOk = ok;
        return m;
    }
    static CMessage VoiceMessage(const QString& id, int seconds)
    {
        // The length decides whether the row gets a player: with 0 seconds only the text shows.
        CMessage m = TextMessage(id, QStringLiteral("said"));
        m.m_multiMediaInfo.m_eType = 2;
        m.m_multiMediaInfo.m_iPlayTime = seconds;
        return m;
    }
    QString ImgAttr(const QString& selector, const QString& name) const
    {
        // Takes the first match of a CSS selector, where Attr needs an id. The selector goes
        // between double quotes without escaping, so it may hold single quotes but no double ones.
        // The value is the attribute as written, so a relative src stays relative.
        return Js(QStringLiteral("(function(){var e=document.querySelector(\"%1\");return "
                                 "e?e.getAttribute('%2'):null;})()")
                      .arg(selector, name))
            .toString();
    }
    // Clicks the middle of the element in the page, as the user would.
    void ClickOn(const QString& selector)
    {
        // The box is measured from the corner of the visible part of the page, so its middle can
        // serve as a point in the web view. The element must lie inside the visible area or the
        // click misses it. An unknown selector gives an empty list, which the size check reports
        // before at() could run past its end.
        const QVariantList box =
            Js(QStringLiteral(
                   "(function(){var e=document.querySelector(\"%1\");if(!e)return [];"
                   "var r=e.getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()")
                   .arg(selector))
                .toList();
        ASSERT_EQ(box.size(), 2) << selector.toStdString();
        QTest::mouseClick(
            view->webView, Qt::LeftButton, Qt::NoModifier,
            QPoint(static_cast<int>(box.at(0).toDouble()), static_cast<int>(box.at(1).toDouble())));
    }
};

TEST_F(MsgViewMediaTest, APicturePlaceholderFillsUpAndBecomesThePictureAtHalfTheWidth)
{
    view->appendMessageList({PictureMessage(QStringLiteral("p"), QString())}, QString(), false);
    EXPECT_TRUE(Exists(QStringLiteral("p_DEFAULTPIC")));
    EXPECT_EQ(Style(QStringLiteral("p_Pic_process"), QStringLiteral("width")), QStringLiteral("0px"));
    MediaProgressRegistry* registry = MediaProgressRegistry::GetInstance();
    // Two notices for one key before a single tick: the later one counts, and the bar goes
    // straight to 108 * 500 / 1000 = 54 pixels.
    registry->Update(Progress(200, QStringLiteral("1000"), QStringLiteral("p"), -1));
    registry->Update(Progress(500, QStringLiteral("SUCESS"), QStringLiteral("p"), -1));
    Tick();
    EXPECT_EQ(Style(QStringLiteral("p_Pic_process"), QStringLiteral("width")), QStringLiteral("54px"));
    registry->Update(Progress(1000, QStringLiteral("SUCESS"), QStringLiteral("p"), -1));
    Tick();
    EXPECT_EQ(Style(QStringLiteral("p_Pic_process"), QStringLiteral("width")), QStringLiteral("108px"));

    // The download ends: the owner hands the file over.
    const QString file = Picture(QStringLiteral("photo 100% 图.png"), 800, 600);
    // The second message with the id p puts the picture where the placeholder was. Its width is
    // held to half of the view's 600, and the height follows: 600 * 300 / 800 = 225.
    view->appendRecvTelMessage(PictureMessage(QStringLiteral("p"), file), QStringLiteral("Ann"));
    EXPECT_FALSE(Exists(QStringLiteral("p_DEFAULTPIC")));
    EXPECT_EQ(ImgAttr(QStringLiteral("#p_PicRoot img"), QStringLiteral("width")), QStringLiteral("300"));
    EXPECT_EQ(ImgAttr(QStringLiteral("#p_PicRoot img"), QStringLiteral("height")), QStringLiteral("225"));
    // With the placeholder gone there is no bar left to move, so the timer has stopped.
    EXPECT_EQ(view->progressTimer(), -1);

    // A click on it hands the file's own path back.
    QSignalSpy clicked(view.get(), &MsgListWidget::signalClickedLinkUrl);
    // The file name holds a blank, a percent sign and a character outside ASCII, so this also
    // shows that the path survives being written into the link and read back from it.
    ClickOn(QStringLiteral("#p_PicRoot img"));
    ASSERT_TRUE(mireltest::WaitFor([&] { return clicked.count() == 1; }));
    EXPECT_EQ(clicked.at(0).at(0).toString(), QStringLiteral("ChatImageFileUrl"));
    EXPECT_EQ(clicked.at(0).at(1).toString(), file);
}

TEST_F(MsgViewMediaTest, AStoredPictureWithoutPlaceholderShowsWithItsMessage)
{
    // The file is there in the first message, so no placeholder step is needed. At 100 pixels the
    // picture is below the limit of 300 and keeps its own size instead of being stretched.
    view->appendMessageList({PictureMessage(QStringLiteral("s"), Picture(QStringLiteral("s.png"), 100, 50))},
                            QString(), false);
    EXPECT_EQ(ImgAttr(QStringLiteral("#s_PicRoot img"), QStringLiteral("width")), QStringLiteral("100"));
    EXPECT_TRUE(Text(QStringLiteral("msg_s")).contains(QStringLiteral("pic")));
}

// Both copies of a received picture in one batch (a window opened after the download): one
// picture element, the placeholder filled with the downloaded file.
TEST_F(MsgViewMediaTest, APictureAndItsDownloadedCopyInOneBatchShowOnce)
{
    const QString file = Picture(QStringLiteral("twice.png"), 60, 40);
    // The text message between the two copies keeps them from being neighbours, so they have to be
    // matched by id.
    view->appendMessageList(
        {PictureMessage(QStringLiteral("p"), QString()),
         TextMessage(QStringLiteral("t"), QStringLiteral("x")), PictureMessage(QStringLiteral("p"), file)},
        QString(), false);
    // getElementById gives one element however many share the id, so the copies are counted with
    // an attribute selector.
    EXPECT_EQ(Js(QStringLiteral("document.querySelectorAll('[id=\"p_PicRoot\"]').length")).toInt(), 1);
    EXPECT_EQ(ImgAttr(QStringLiteral("#p_PicRoot img"), QStringLiteral("width")), QStringLiteral("60"));
    EXPECT_EQ(Js(QStringLiteral("document.querySelectorAll('[id=\"p_DEFAULTPIC\"]').length")).toInt(), 0);
}

TEST_F(MsgViewMediaTest, UnreadableAndFailedPictures)
{
    view->appendMessageList(
        {PictureMessage(QStringLiteral("a"), QString()), PictureMessage(QStringLiteral("b"), QString())},
        QString(), false);
    QFile bad(dir.filePath(QStringLiteral("bad.png")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    // Closing writes out the buffered bytes before the view opens the file.
    bad.close();
    view->appendRecvTelMessage(PictureMessage(QStringLiteral("a"), bad.fileName()), QStringLiteral("Ann"));
    // No size can be read from this file, so both sides fall back to 300.
    EXPECT_EQ(ImgAttr(QStringLiteral("#a_PicRoot img"), QStringLiteral("width")), QStringLiteral("300"));
    EXPECT_EQ(ImgAttr(QStringLiteral("#a_PicRoot img"), QStringLiteral("height")), QStringLiteral("300"));

    // This file is a good picture; the false flag alone brings up the default picture.
    view->appendRecvTelMessage(
        PictureMessage(QStringLiteral("b"), Picture(QStringLiteral("b.png"), 10, 10), false),
        QStringLiteral("Ann"));
    EXPECT_EQ(ImgAttr(QStringLiteral("#b_PicRoot img"), QStringLiteral("width")), QStringLiteral("150px"));
    EXPECT_TRUE(ImgAttr(QStringLiteral("#b_PicRoot img"), QStringLiteral("src"))
                    .endsWith(QStringLiteral("btn_DefaultPic.png")));
    QSignalSpy clicked(view.get(), &MsgListWidget::signalClickedLinkUrl);
    view->onLinkClickedUrl(QUrl(ImgAttr(QStringLiteral("#b_PicRoot a"), QStringLiteral("href"))));
    EXPECT_EQ(clicked.count(), 0);
}

// The sources below are set as plain functions, which carry no state of their own, so the running
// test passes its temporary folder to them through this global.
QString g_pictureDataRoot;
QString PictureDataRoot()
{
    return g_pictureDataRoot;
}
QString PictureUserId()
{
    return QStringLiteral("1001");
}

// A peer's large picture shows from a scaled copy in the user's picture folder, at its size read
// from the header; its link opens the file itself.
TEST_F(MsgViewMediaTest, ALargePictureShowsFromAScaledCopy)
{
    g_pictureDataRoot = dir.filePath(QStringLiteral("data")) + QLatin1Char('/');
    SetUserDataRootSource(&PictureDataRoot);
    SetCurrentUserIdSource(&PictureUserId);
    const QString file = Picture(QStringLiteral("large.png"), 3000, 2000);
    view->appendMessageList({PictureMessage(QStringLiteral("l"), file)}, QString(), false);
    const QString src = QUrl(ImgAttr(QStringLiteral("#l_PicRoot img"), QStringLiteral("src"))).toLocalFile();
    EXPECT_TRUE(src.startsWith(GetClientPath(kPathUserImage, PictureUserId()))) << src.toStdString();
    // The copy is 1024 wide and keeps the proportions: 2000 * 1024 / 3000 = 682.67, cut down to
    // 682.
    EXPECT_EQ(QImageReader(src).size(), QSize(1024, 682));
    EXPECT_EQ(ImgAttr(QStringLiteral("#l_PicRoot img"), QStringLiteral("width")), QStringLiteral("300"));
    // The shown height fits the original size: 2000 * 300 / 3000 = 200.
    EXPECT_EQ(ImgAttr(QStringLiteral("#l_PicRoot img"), QStringLiteral("height")), QStringLiteral("200"));
    QSignalSpy clicked(view.get(), &MsgListWidget::signalClickedLinkUrl);
    view->onLinkClickedUrl(QUrl(ImgAttr(QStringLiteral("#l_PicRoot a"), QStringLiteral("href"))));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(1).toString(), file);
    // Both sources outlive the view, so they are taken back before later tests could be led to
    // this test's temporary folder.
    SetCurrentUserIdSource(nullptr);
    SetUserDataRootSource(nullptr);
}

// A text of 100,000 letters without a blank: the view shows its start with break points and a
// notice, whose link copies the whole text.
TEST_F(MsgViewMediaTest, ALongTextIsCutAndItsNoticeCopiesTheWhole)
{
    const QString text = QString(100000, QLatin1Char('a'));
    view->appendRecvTelMessage(TextMessage(QStringLiteral("long"), text), QStringLiteral("Ann"));
    const QString shown = Text(QStringLiteral("msg_long"));
    // Break point elements add nothing to textContent, so the letters read as one run. Finding
    // kMaxShownTextChars of them in a row but not one more pins the cut to the exact letter.
    EXPECT_TRUE(shown.contains(QString(kMaxShownTextChars, QLatin1Char('a'))));
    EXPECT_FALSE(shown.contains(QString(kMaxShownTextChars + 1, QLatin1Char('a'))));
    // 100,000 letters less the 80,000 named in the notice leaves 20,000 on show. With a break
    // point every 64 letters that makes about 312, hence the bound of 300 below.
    EXPECT_TRUE(shown.contains(QStringLiteral("其余 80000 个字未显示"))) << shown.right(200).toStdString();
    EXPECT_GT(Count(QStringLiteral("#msg_long wbr")), 300);
    // Emptied first, so that a text already on the clipboard cannot make the check pass.
    QApplication::clipboard()->clear();
    view->onLinkClickedUrl(
        QUrl(ImgAttr(QStringLiteral("#msg_long a[href^=CopyTextUrl]"), QStringLiteral("href"))));
    EXPECT_EQ(QApplication::clipboard()->text(), text);
}

TEST_F(MsgViewMediaTest, VoiceMessagesFromTemplateToLinkedClip)
{
    // v0 has no length, so it gets its text and no player. It uses up no number either: v holds
    // the first player, and its link is audio_0.
    view->appendMessageList({VoiceMessage(QStringLiteral("v0"), 0), VoiceMessage(QStringLiteral("v"), 15)},
                            QString(), false);
    EXPECT_FALSE(Exists(QStringLiteral("v0_icon")));
    EXPECT_TRUE(Text(QStringLiteral("msg_v0")).contains(QStringLiteral("said")));
    ASSERT_TRUE(Exists(QStringLiteral("v_icon")));
    // Until the clip is handed over the link leads nowhere, while the length is already shown.
    EXPECT_EQ(ImgAttr(QStringLiteral("#v_icon a"), QStringLiteral("href")), QString());
    EXPECT_EQ(Text(QStringLiteral("v_totalTime")), QStringLiteral("15s"));
    EXPECT_EQ(ImgAttr(QStringLiteral("#v_icon a"), QStringLiteral("id")), QStringLiteral("audio_0"));

    // The address ends in ____ and the view adds the id of the link behind it, so whoever receives
    // the click can tell which player was meant.
    view->updateAudioElement(QStringLiteral("v"),
                             QStringLiteral("ChatAudioFileUrl://URLLINK//file:////tmp/v.amr____"), false);
    EXPECT_EQ(ImgAttr(QStringLiteral("#v_icon a"), QStringLiteral("href")),
              QStringLiteral("ChatAudioFileUrl://URLLINK//file:////tmp/v.amr____audio_0"));
    EXPECT_EQ(ImgAttr(QStringLiteral("#v_icon img"), QStringLiteral("src")),
              QStringLiteral("images/Broadcastplay_01.png"));
    EXPECT_EQ(Text(QStringLiteral("v_playTimeBack")), QStringLiteral("0s"));

    QSignalSpy clicked(view.get(), &MsgListWidget::signalClickedLinkUrl);
    // The signal splits the address at ://URLLINK//: the scheme comes first, then all the rest in
    // one piece, that is the path, the ____ and the link id.
    ClickOn(QStringLiteral("#v_icon img"));
    ASSERT_TRUE(mireltest::WaitFor([&] { return clicked.count() == 1; }));
    EXPECT_EQ(clicked.at(0).at(0).toString(), QStringLiteral("ChatAudioFileUrl"));
    EXPECT_EQ(clicked.at(0).at(1).toString(), QStringLiteral("file:////tmp/v.amr____audio_0"));

    // A failed clip: the click only shows the tool tip.
    view->updateAudioElement(QStringLiteral("v"),
                             QStringLiteral("ChatAudioFileUrl://URLLINK//DownLoadFailed_|+|_v"), false);
    view->onLinkClickedUrl(QUrl(ImgAttr(QStringLiteral("#v_icon a"), QStringLiteral("href"))));
    // Still the one signal from the click before; the failed clip added none.
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(MsgViewMediaTest, PlayingTenSecondsMovesTheTimeAndTheBar)
{
    view->appendMessageList({VoiceMessage(QStringLiteral("v"), 10)}, QString(), false);
    view->updateAudioElement(QStringLiteral("v"),
                             QStringLiteral("ChatAudioFileUrl://URLLINK//file:////tmp/v.amr____"), false);
    // Progress is kept by message id. Starting turns the button from play to stop, and from here
    // on the ticks move the elapsed time and the bar together.
    view->startAudioProgress(QStringLiteral("v"));
    EXPECT_EQ(ImgAttr(QStringLiteral("#v_icon img"), QStringLiteral("src")),
              QStringLiteral("images/Broadcaststop_01.png"));
    Tick(25);
    EXPECT_EQ(Text(QStringLiteral("v_playTimeBack")), QStringLiteral("4s"));
    EXPECT_EQ(Style(QStringLiteral("v_process"), QStringLiteral("width")), QStringLiteral("34px"));
    Tick(25);
    // value() gives 0 for an unknown key, so 99 proves that the row still has its entry after
    // fifty ticks. The view does not end the clip by itself at this point; the row goes back to
    // rest through stopAudioProgress or the start of another clip.
    EXPECT_EQ(view->progress().value(QStringLiteral("v")), 99);
    // Another clip that starts before this one's stop is reported: this row is at rest again.
    view->appendMessageList({VoiceMessage(QStringLiteral("w"), 5)}, QString(), false);
    view->startAudioProgress(QStringLiteral("w"));
    EXPECT_EQ(Text(QStringLiteral("v_playTimeBack")), QStringLiteral("0s"));
    EXPECT_EQ(ImgAttr(QStringLiteral("#v_icon img"), QStringLiteral("src")),
              QStringLiteral("images/Broadcastplay_01.png"));
    // After this stop v plays again from the start. Fifty ticks take its bar far along, so that
    // the 0px and 0s after the second stop are a real return and not a row that never moved.
    view->stopAudioProgress();
    view->startAudioProgress(QStringLiteral("v"));
    Tick(50);
    view->stopAudioProgress();
    EXPECT_EQ(Style(QStringLiteral("v_process"), QStringLiteral("width")), QStringLiteral("0px"));
    EXPECT_EQ(Text(QStringLiteral("v_playTimeBack")), QStringLiteral("0s"));
    EXPECT_EQ(ImgAttr(QStringLiteral("#v_icon img"), QStringLiteral("src")),
              QStringLiteral("images/Broadcastplay_01.png"));
    EXPECT_EQ(view->progressTimer(), -1);
}

TEST_F(MsgViewMediaTest, ResultsBeforeTheFirstBatchWaitAndAreAppliedAfterEveryBatch)
{
    // No batch has come yet: the placeholder goes into the page at once, but the finished picture
    // sent right after it is held back. The batch that follows holds only the unrelated t1, so its
    // arrival alone lets the result in.
    view->appendRecvTelMessage(PictureMessage(QStringLiteral("p"), QString()), QStringLiteral("Ann"));
    view->appendRecvTelMessage(PictureMessage(QStringLiteral("p"), Picture(QStringLiteral("p.png"), 40, 30)),
                               QStringLiteral("Ann"));
    EXPECT_TRUE(Exists(QStringLiteral("p_DEFAULTPIC")));  // waiting for the batch
    view->appendMessageList({TextMessage(QStringLiteral("t1"), QStringLiteral("x"))}, QString(), false);
    EXPECT_EQ(ImgAttr(QStringLiteral("#p_PicRoot img"), QStringLiteral("width")), QStringLiteral("40"));

    // Clearing the page keeps the results received so far. The placeholder for p is made anew, and
    // the next batch fills it although the file is not sent a second time.
    view->clearView();
    view->appendRecvTelMessage(PictureMessage(QStringLiteral("p"), QString()), QStringLiteral("Ann"));
    EXPECT_TRUE(Exists(QStringLiteral("p_DEFAULTPIC")));
    view->appendMessageList({TextMessage(QStringLiteral("t2"), QStringLiteral("y"))}, QString(), false);
    EXPECT_EQ(ImgAttr(QStringLiteral("#p_PicRoot img"), QStringLiteral("height")), QStringLiteral("30"));
}

// What came while the window was closed, fetched and stored, shows when it opens as it does live:
// every kind has its row, a fetched voice clip its playable link.
TEST_F(MsgViewMediaTest, EveryKindThatCameWhileTheWindowWasClosedShowsWhenItOpens)
{
    const QString picture = Picture(QStringLiteral("c.png"), 40, 30);
    const QString clip = dir.filePath(QStringLiteral("c.amr"));
    // The clip has to exist but need not hold any sound. The unnamed QFile creates an empty file
    // and closes it at the end of the statement.
    QFile(clip).open(QIODevice::WriteOnly);
    // The body repeats the id, so a row can be known by its text. The media types used are 0 for
    // plain text, 1 picture, 2 voice, 3 video, 4 sticker and 5 location.
    const auto kind = [](const char* id, int type) {
        CMessage m = TextMessage(QString::fromLatin1(id), QString::fromLatin1(id) + QStringLiteral(" said"));
        m.m_multiMediaInfo.m_eType = type;
        return m;
    };
    CMessage text = kind("text", 0);
    CMessage emotion = kind("emotion", 0);
    emotion.m_strBody = QStringLiteral("[smile] emotion");
    CMessage pic = kind("pic", 1);
    pic.m_multiMediaInfo.m_strSrcFile = picture;
    pic.m_multiMediaInfo.m_bDownloadOk = true;
    CMessage voice = kind("voice", 2);
    voice.m_multiMediaInfo.m_strSrcFile = clip;
    voice.m_multiMediaInfo.m_iPlayTime = 7;
    voice.m_multiMediaInfo.m_bDownloadOk = true;
    CMessage video = kind("video", 3);
    video.m_multiMediaInfo.m_strSrcFile = dir.filePath(QStringLiteral("c.mp4"));
    CMessage sticker = kind("sticker", 4);
    sticker.m_strEmojiTtid = QStringLiteral("001/01.png");
    CMessage location = kind("location", 5);
    location.m_multiMediaInfo.m_strRemark = QStringLiteral("Park");
    location.m_multiMediaInfo.m_strContent = QStringLiteral("https://maps.example/?q=1,2");
    CMessage notice = kind("notice", 0);
    // The content type makes this one a notice; its media type is 0 like that of a text. It is
    // left out of the loop over msg_ rows and looked for in the text of the whole page instead.
    notice.m_iMsgContentType = 4;
    view->appendMessageList({text, emotion, pic, voice, video, sticker, location, notice}, QString(), false);
    for (const char* id : {"text", "emotion", "pic", "voice", "video", "sticker", "location"})
        EXPECT_TRUE(Exists(QStringLiteral("msg_") + QString::fromLatin1(id))) << id;
    EXPECT_TRUE(Text(QStringLiteral("msg_text")).contains(QStringLiteral("said")));
    EXPECT_EQ(ImgAttr(QStringLiteral("#pic_PicRoot img"), QStringLiteral("width")), QStringLiteral("40"));
    ASSERT_TRUE(Exists(QStringLiteral("voice_icon")));
    EXPECT_EQ(Text(QStringLiteral("voice_totalTime")), QStringLiteral("7s"));
    EXPECT_EQ(ImgAttr(QStringLiteral("#voice_icon a"), QStringLiteral("href")),
              QStringLiteral("ChatAudioFileUrl://URLLINK//file:///") + clip + QStringLiteral("____audio_0"));
    // A sticker id is a path below the Chartlet folder. The picture has to be present in the build
    // tree, or the broken sticker would show here.
    EXPECT_TRUE(ImgAttr(QStringLiteral("#msg_sticker img"), QStringLiteral("src"))
                    .endsWith(QStringLiteral("Resources/Chartlet/001/01.png")));
    EXPECT_EQ(Count(QStringLiteral("#msg_location a[href^=https]")), 1);
    EXPECT_TRUE(
        Js(QStringLiteral("document.body.innerText")).toString().contains(QStringLiteral("notice said")));

    // The same clip shown live in a view that had its batch: the row with its link at once.
    CMessage again = voice;
    // A new id gives the copy a row of its own. Link numbers run on through the view, so this
    // second player gets audio_1.
    again.m_strMsgID = QStringLiteral("voice2");
    view->appendRecvTelMessage(again, QStringLiteral("Ann"));
    EXPECT_EQ(ImgAttr(QStringLiteral("#voice2_icon a"), QStringLiteral("href")),
              QStringLiteral("ChatAudioFileUrl://URLLINK//file:///") + clip + QStringLiteral("____audio_1"));
}

// A sticker id that is no sticker of the set, live or stored: the broken sticker, which names
// nothing of the id.
TEST_F(MsgViewMediaTest, AStickerIdOutsideTheStickerFolderShowsTheBrokenSticker)
{
    QList<CMessage> batch;
    int n = 0;
    // Each id fails in its own way: a climb out of the folder, an absolute path, a climb after a
    // good beginning, a quote that would end the src attribute, a well-formed name with no file,
    // and an empty id. Each message must still get its row.
    for (const char* bad : {"../../../../../../usr/share/pixmaps/debian-logo.png", "/dev/zero",
                            "001/../../../x.png", "001/01.png\" onload=\"x", "001/missing.png", ""}) {
        CMessage m = TextMessage(QStringLiteral("s%1").arg(++n), QString());
        m.m_multiMediaInfo.m_eType = 4;
        m.m_strEmojiTtid = QString::fromLatin1(bad);
        batch << m;
    }
    view->appendMessageList(batch, QString(), false);
    for (int i = 1; i <= n; ++i) {
        const QString id = QStringLiteral("s%1").arg(i);
        ASSERT_TRUE(Exists(QStringLiteral("msg_") + id)) << i;
        EXPECT_EQ(ImgAttr(QStringLiteral("#msg_%1 img").arg(id), QStringLiteral("class")),
                  QStringLiteral("broken_sticker"))
            << i;
    }
    // The markup is searched and not just the visible text, because part of an id could also end
    // up inside an attribute.
    const QString page = Js(QStringLiteral("document.body.innerHTML")).toString();
    for (const char* part : {"pixmaps", "zero", "x.png", "onload", "missing"})
        EXPECT_FALSE(page.contains(QString::fromLatin1(part))) << part;
}

TEST_F(MsgViewMediaTest, LinksByScheme)
{
    QSignalSpy clicked(view.get(), &MsgListWidget::signalClickedLinkUrl);
    // None of these three gives a signal: the first has nothing behind the marker, the second
    // holds the marker twice, in different case, and the third has an unknown scheme.
    view->onLinkClickedUrl(QUrl(QStringLiteral("chatvideofileurl://urllink//")));
    view->onLinkClickedUrl(QUrl(QStringLiteral("chatvideofileurl://urllink//a://URLLINK//b")));
    view->onLinkClickedUrl(QUrl(QStringLiteral("unknown://urllink//data")));
    EXPECT_EQ(clicked.count(), 0);
    // QUrl turns scheme and host into lower case, so the links are written here as the view gets
    // them. The view answers with its own spelling: resendurl comes out as ReSendUrl.
    view->onLinkClickedUrl(QUrl(QStringLiteral("msghistoryurl://urllink//h1")));
    view->onLinkClickedUrl(QUrl(QStringLiteral("resendurl://urllink//m1")));
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(0).at(0).toString(), QStringLiteral("MSGHistoryURL"));
    EXPECT_EQ(clicked.at(1).at(0).toString(), QStringLiteral("ReSendUrl"));
    EXPECT_EQ(clicked.at(1).at(1).toString(), QStringLiteral("m1"));
}

TEST_F(MsgViewMediaTest, LocationsAreLinksOnlyForWebAddresses)
{
    CMessage web = TextMessage(QStringLiteral("w"), QString());
    web.m_multiMediaInfo.m_eType = 5;
    web.m_multiMediaInfo.m_strRemark = QStringLiteral("<b>Park</b>");
    web.m_multiMediaInfo.m_strContent = QStringLiteral("https://maps.example/?q=1,2");
    // A copy of the first message, so it needs an id of its own to get a separate row.
    CMessage other = web;
    other.m_strMsgID = QStringLiteral("o");
    other.m_multiMediaInfo.m_strRemark.clear();
    other.m_multiMediaInfo.m_strContent = QStringLiteral("geo:1,2");
    view->appendMessageList({web, other}, QString(), false);
    EXPECT_EQ(ImgAttr(QStringLiteral("#msg_w a[href^=https]"), QStringLiteral("href")),
              QStringLiteral("https://maps.example/?q=1,2"));
    // The tags of the remark appear as typed, which shows that it is put in as text and not as
    // markup.
    EXPECT_TRUE(Text(QStringLiteral("msg_w")).contains(QStringLiteral("<b>Park</b>")));
    // A geo address is no web address, so it gets no link, and the empty remark gives way to the
    // general label.
    EXPECT_EQ(Count(QStringLiteral("#msg_o a[href^=geo]")), 0);
    EXPECT_TRUE(Text(QStringLiteral("msg_o")).contains(QStringLiteral("位置分享")));
}

TEST_F(MsgViewMediaTest, AReceivedFileWithARiskyNameCarriesTheNotice)
{
    // Only files are listed, so the fixture's temporary folder does not count. Finding the same
    // list afterwards shows that the icon was not written out to disk.
    const QStringList tempBefore = QDir(QDir::tempPath()).entryList(QDir::Files);
    // The ending added after .exe does not hide the kind of file. This one gets the risk notice
    // and the .doc does not, so the notice is counted exactly once below.
    view->appendReceivedFile(QStringLiteral("Ann"), QStringLiteral("10:00"),
                             {QString(), QStringLiteral("/tmp/in/setup.exe.重命名")});
    view->appendReceivedFile(QStringLiteral("Ann"), QStringLiteral("10:01"),
                             {QString(), QStringLiteral("/tmp/in/report #1.doc")});
    // The file kind's icon shows from the page itself; no picture file is made for it.
    EXPECT_TRUE(ImgAttr(QStringLiteral(".file_notice img"), QStringLiteral("src"))
                    .startsWith(QStringLiteral("data:image/png;base64,")));
    // naturalWidth stays 0 until the picture is decoded, which may be later than the insert, so
    // the test polls for it.
    EXPECT_TRUE(mireltest::WaitFor([this] {
        return Js(QStringLiteral("document.querySelector('.file_notice img').naturalWidth")).toInt() > 0;
    })) << "the icon did not load";
    EXPECT_EQ(QDir(QDir::tempPath()).entryList(QDir::Files), tempBefore);
    const QString shown = Js(QStringLiteral("document.getElementById('msg_root').textContent")).toString();
    EXPECT_EQ(shown.count(QStringLiteral("此文件类型存在安全风险")), 1);
    EXPECT_TRUE(shown.contains(QStringLiteral("report #1.doc")));
    QSignalSpy clicked(view.get(), &MsgListWidget::signalClickedLinkUrl);
    // Index 1 is the link of the second file. Its name holds a blank and a #, which would begin a
    // fragment if written plainly into an address; getting the whole path back shows that it was
    // encoded.
    const QString href =
        Js(QStringLiteral("document.querySelectorAll('a[href^=ReceiveFileUrl]')[1].getAttribute('href')"))
            .toString();
    view->onLinkClickedUrl(QUrl(href));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toString(), QStringLiteral("ReceiveFileUrl"));
    EXPECT_EQ(clicked.at(0).at(1).toString(), QStringLiteral("/tmp/in/report #1.doc"));
}

TEST(MsgTemplates, VoiceTemplateNumbersAndTheProgramFolderFallback)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("voice.html"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "@TotalWidth@|@TotalTimeWidth@|@PlayTimeWidth@|@totalTime@|@playTime@|@InTimeTopMargin@|"
        "@StartMessageID@|@aTagConter@|@audio_Href@");
    f.close();
    // Each field of the result stands where its placeholder stood in the template. With both flags
    // true the elapsed time reads 0s; the second call, with both false, leaves it empty, with a
    // width of 1 in place of 18 and a top margin of 3 in place of -2. @audio_Href@ is left
    // standing in both, as the template step knows no clip address.
    EXPECT_EQ(
        VoiceTemplateArgs(path).FillVoiceTemplate(QStringLiteral("15"), QStringLiteral("id"), 4, true, true),
        QStringLiteral("199|24|18|15s|0s|-2|id|4|@audio_Href@"));
    EXPECT_EQ(
        VoiceTemplateArgs(path).FillVoiceTemplate(QStringLiteral("7"), QStringLiteral("id"), 0, false, false),
        QStringLiteral("187|18|1|7s||3|id|0|@audio_Href@"));

    // A template only inside the program folder's Resources is found through the second path.
    const QString inside = QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/Template");
    ASSERT_TRUE(QDir().mkpath(inside));
    QFile only(inside + QStringLiteral("/only-inside.html"));
    ASSERT_TRUE(only.open(QIODevice::WriteOnly));
    // The escaped bytes are the UTF-8 form of 中, so the match below also shows that templates are
    // read as UTF-8 whatever the locale.
    only.write("inside \xE4\xB8\xAD");
    only.close();
    EXPECT_EQ(readTemplateFile(QStringLiteral("../Resources/Template/only-inside.html")),
              QStringLiteral("inside 中"));
    only.remove();
    // rmpath works upwards and stops at the first folder that is not empty, so a Resources folder
    // with other content stays.
    QDir().rmpath(inside);
    // A template found in neither place gives an empty string.
    EXPECT_EQ(readTemplateFile(QStringLiteral("../Resources/Template/none.html")), QString());
}

}  // namespace
