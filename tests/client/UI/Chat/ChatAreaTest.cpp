// The chat area on a real message view page: own messages as the user sends them, received
// one-to-one and group messages, voice anchors, picture sizes, the link and warning-bar signals,
// and that nothing a peer sends can put markup or script into the page or name a file outside
// the chartlets.
#include "client/UI/Chat/MsgChatWidget.h"
#include "tests/client/UI/Chat/ChatTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtGui/QImage>
#include <QtTest/QSignalSpy>

#include <memory>
#include <vector>

using KOVXU::MsgChatWidget;

namespace {

// Feeds a shown chat area with own, received and group messages and inspects the page that
// results, mostly through script run in the view. A message with id X appears as the element
// msg_X, so the tests look blocks up by id and compare the number of messages before and after a
// call. SetUp starts each test in mode 0 on a freshly loaded page, and nothing may be appended
// until that load has finished. The tests share no page, but within one test the blocks and the
// voice anchor counter build up from step to step.
class ChatAreaTest : public ChatFixture
{
protected:
    void SetUp() override
    {
        ChatFixture::SetUp();
        area = std::make_unique<MsgChatWidget>();
        area->resize(800, 600);
        area->setChatMode(0);
        area->show();
        // The spy is connected before the reset, so a load that finishes during the call is
        // counted as well.
        QSignalSpy loaded(area.get(), &MsgChatWidget::signalLoadFinished);
        area->resetView();
        ASSERT_TRUE(mireltest::WaitFor([&] { return loaded.count() > 0; }));
        // The finished signal alone does not prove that the page is usable; the root element must
        // be there too.
        ASSERT_TRUE(Exists(view(), QStringLiteral("msg_root")));
    }
    void TearDown() override
    {
        // The area goes first, while everything the base fixture set up still exists.
        area.reset();
        ChatFixture::TearDown();
    }
    KOVXU::MsgListWidget* view() const { return area->msgListWidget; }
    // Writes a one-coloured PNG of the given size into the fixture's directory and returns its
    // path. The format is passed explicitly, so it does not depend on how the name ends.
    QString Picture(const QString& name, int w, int h) const
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = dir.filePath(name);
        image.save(path, "PNG");
        return path;
    }

    std::unique_ptr<MsgChatWidget> area;
};

TEST_F(ChatAreaTest, OwnTextIsEscapedBlanksAndLineBreaksConverted)
{
    // Escaping has to come before the blanks are converted: the other way round, the ampersand of
    // each "&nbsp;" would be escaped again and the reader would see the entity's letters. The same
    // goes for the "<br/>" made from the line break.
    EXPECT_EQ(KOVXU::chatarea::BodyConversion(QStringLiteral("a <b> & \"q\"\nc")),
              QStringLiteral("a&nbsp;&lt;b&gt;&nbsp;&amp;&nbsp;&quot;q&quot;<br/>c"));
    // A right-to-left override the text leaves open ends with it.
    EXPECT_EQ(KOVXU::chatarea::BodyConversion(QString(QChar(0x202E)) + QStringLiteral("gpj.exe")),
              QString(QChar(0x202E)) + QStringLiteral("gpj.exe") + QChar(0x202C));

    area->onClickedSendPushButton(QStringLiteral("m1"), QStringLiteral("a <b>x</b>\nc"), QString());
    ASSERT_TRUE(Exists(view(), QStringLiteral("msg_m1")));
    // No b element in the block means the typed tag stayed text. The next check finds it there
    // literally, after a blank that reads back as U+00A0.
    EXPECT_EQ(Js(view(), QStringLiteral("document.getElementById('msg_m1').getElementsByTagName('b').length"))
                  .toInt(),
              0);
    EXPECT_TRUE(TextOf(view(), QStringLiteral("msg_m1")).contains(QStringLiteral("a\u00a0<b>x</b>")));
    EXPECT_EQ(
        Js(view(), QStringLiteral("document.getElementById('msg_m1').getElementsByTagName('br').length"))
            .toInt(),
        1);

    // Neither text nor picture: nothing is shown.
    const int before = Messages(view());
    // Even with a fresh message id, an empty send must not leave an empty block behind.
    area->onClickedSendPushButton(QStringLiteral("m2"), QString(), QString());
    EXPECT_EQ(Messages(view()), before);
}

// Puts markup into each place a peer can fill: the body, the sender's name, a video's file name,
// and a location's remark and address. Each script would set window.pwned to its own number, so a
// failure tells which one ran: 1 the image's error handler, 2 the script element, 3 the click
// attribute, 4 the address.
TEST_F(ChatAreaTest, PeerTextNeverBecomesMarkupOrScript)
{
    const QString attack =
        QStringLiteral("<img src=x onerror=\"window.pwned=1\"><script>window.pwned=2</script><b>bold</b>");
    // A text, a video with a body, a voice clip with a body and a location share.
    CMessage text = Received(QStringLiteral("t1"), attack);
    area->appendRecvMessage(text, QStringLiteral("<i>Bob</i>"));
    CMessage video = Received(QStringLiteral("v1"), attack);
    video.m_multiMediaInfo.m_eType = 3;
    // Written raw into a quoted attribute, the first quote would end the value and the rest would
    // become an onclick attribute.
    video.m_multiMediaInfo.m_strSrcFile = QStringLiteral("/tmp/clip\" onclick=\"window.pwned=3.mp4");
    area->appendRecvMessage(video, QStringLiteral("Bob"));
    CMessage voice = Received(QStringLiteral("a1"), attack);
    voice.m_multiMediaInfo.m_eType = 2;
    voice.m_multiMediaInfo.m_iPlayTime = 4;
    area->appendRecvMessage(voice, QStringLiteral("Bob"));
    CMessage place = Received(QStringLiteral("l1"), QString());
    place.m_multiMediaInfo.m_eType = 5;
    place.m_multiMediaInfo.m_strRemark = QStringLiteral("<b onmouseover=x>Cafe</b>");
    place.m_multiMediaInfo.m_strContent = QStringLiteral("javascript:window.pwned=4");
    area->appendRecvMessage(place, QStringLiteral("Bob"));
    // Lets events that are already queued run before the page is examined.
    QCoreApplication::processEvents();

    for (const char* id : {"msg_t1", "msg_v1", "msg_a1", "msg_l1"}) {
        ASSERT_TRUE(Exists(view(), QString::fromLatin1(id))) << id;
        // The arg call fills the lowest marker, %1, with the id and leaves %2 for the selector put
        // in below.
        const QString js = QStringLiteral("document.getElementById('%1').querySelectorAll('%2').length")
                               .arg(QString::fromLatin1(id));
        // The selector covers both the tags and the handler attributes used above, so one count of
        // zero rules out all of them for this block.
        EXPECT_EQ(Js(view(), js.arg(QStringLiteral("script,b,i,[onerror],[onclick],[onmouseover]"))).toInt(),
                  0)
            << id;
    }
    EXPECT_TRUE(TextOf(view(), QStringLiteral("msg_t1")).contains(QStringLiteral("<script>")));
    EXPECT_TRUE(
        TextOf(view(), QStringLiteral("msg_l1")).contains(QStringLiteral("<b onmouseover=x>Cafe</b>")));
    // The location's address is no web address: no link to it (only the share link).
    EXPECT_EQ(
        Js(view(), QStringLiteral("document.querySelectorAll(\"a[href^='javascript']\").length")).toInt(), 0);
    // Link kinds are told apart by how the href begins, and in this block ShareUrl is the only one
    // allowed.
    EXPECT_EQ(
        Js(view(), QStringLiteral("document.querySelectorAll(\"#msg_l1 a:not([href^='ShareUrl'])\").length"))
            .toInt(),
        0);
    // A variable that was never set may come back as an invalid or as a null variant, and both
    // pass.
    EXPECT_FALSE(Js(view(), QStringLiteral("window.pwned")).isValid() &&
                 !Js(view(), QStringLiteral("window.pwned")).isNull());
}

TEST_F(ChatAreaTest, ReceivedChartletOnlyFromTheChartletTable)
{
    EXPECT_FALSE(KOVXU::chatarea::ChartletPicture(QStringLiteral("001/01.png")).contains("broken_sticker"));
    // Covers ids that climb out of the folder at the start or in the middle, an absolute path, a
    // quote that would end the src attribute, a backslash as separator, and a well-formed id for
    // which there is no picture.
    for (const char* bad : {"../../../../etc/passwd", "/etc/passwd", "001/../../x.png",
                            "001/01.png\" onload=\"x", "001\\01.png", "", "001/missing.png"})
        EXPECT_TRUE(KOVXU::chatarea::ChartletPicture(QString::fromLatin1(bad)).contains("broken_sticker"))
            << bad;

    // A refused id shows as the broken sticker, which names nothing of the id.
    CMessage bad = Received(QStringLiteral("c1"), QString());
    bad.m_multiMediaInfo.m_eType = 4;
    bad.m_strEmojiTtid = QStringLiteral("../../../../etc/passwd");
    area->appendRecvMessage(bad, QStringLiteral("Bob"));
    ASSERT_TRUE(Exists(view(), QStringLiteral("msg_c1")));
    EXPECT_FALSE(Js(view(), QStringLiteral("document.getElementById('msg_c1').innerHTML"))
                     .toString()
                     .contains(QStringLiteral("passwd")));
    // Same message apart from its id and the sticker id, so the sticker id alone decides between
    // the broken and the real picture. The new message id gives it a block of its own, msg_c2.
    CMessage good = bad;
    good.m_strMsgID = QStringLiteral("c2");
    good.m_strEmojiTtid = QStringLiteral("001/01.png");
    area->appendRecvMessage(good, QStringLiteral("Bob"));
    ASSERT_TRUE(Exists(view(), QStringLiteral("msg_c2")));
    EXPECT_TRUE(
        Js(view(), QStringLiteral("document.getElementById('msg_c2').getElementsByTagName('img')[0].src"))
            .toString()
            .endsWith(QStringLiteral("Resources/Chartlet/001/01.png")));
}

TEST_F(ChatAreaTest, VoiceAnchorsCountFromZeroAfterAReset)
{
    // Calls the record timer's slot by hand three times instead of waiting for the timer.
    for (int i = 0; i < 3; ++i)
        area->recordWidget_0->onRecordAudioTimerOut();
    area->onSendVoiceRecordFile(dir.filePath(QStringLiteral("own0.amr")), QStringLiteral("va"));
    // A received clip between two own ones shows that both directions draw from one counter: va
    // takes audio_0, vb audio_1 and vc audio_2, which leaves the counter at 3.
    CMessage voice = Received(QStringLiteral("vb"), QString());
    voice.m_multiMediaInfo.m_eType = 2;
    voice.m_multiMediaInfo.m_iPlayTime = 5;
    area->appendRecvMessage(voice, QStringLiteral("Bob"));
    area->onSendVoiceRecordFile(dir.filePath(QStringLiteral("own2.amr")), QStringLiteral("vc"));
    EXPECT_EQ(area->anchorCounter(), 3);
    const QString html = Html(view());
    for (const char* anchor : {"audio_0", "audio_1", "audio_2"})
        EXPECT_TRUE(html.contains(QString::fromLatin1(anchor))) << anchor;

    // A received clip with no play time and no file: the failed link, no new block.
    const int before = Messages(view());
    CMessage broken = Received(QStringLiteral("vd"), QString());
    broken.m_multiMediaInfo.m_eType = 2;
    broken.m_multiMediaInfo.m_iPlayTime = 0;
    area->appendRecvMessage(broken, QStringLiteral("Bob"));
    EXPECT_EQ(Messages(view()), before);
    // The failed clip must not use up a number either.
    EXPECT_EQ(area->anchorCounter(), 3);

    QSignalSpy loaded(area.get(), &MsgChatWidget::signalLoadFinished);
    area->resetView();
    // Read straight after the call, without waiting for the page to load, so the counter has to be
    // zeroed by the reset itself.
    EXPECT_EQ(area->anchorCounter(), 0);
}

TEST_F(ChatAreaTest, PictureSizesAgainstHalfTheViewAndTheLinkPath)
{
    // Width and height are the expected results for a picture of w by h. 1000x600 is wider than
    // 200, so it becomes 200 wide and 600 * 200 / 1000 = 120 high; 100x50 fits and keeps its size;
    // an unknown size of 0x0 becomes a square of the half width, with no division by the zero
    // width.
    struct Case
    {
        int w, h, half, width, height;
    } cases[] = {{1000, 600, 200, 200, 120},
                 {100, 50, 200, 100, 50},
                 {0, 0, 200, 200, 200},
                 {400, 400, 200, 200, 200}};
    for (const Case& c : cases) {
        int width = 0;
        int height = 0;
        KOVXU::chatarea::ScaleToHalfWidth(c.w, c.h, c.half, width, height);
        EXPECT_EQ(width, c.width) << c.w << "x" << c.h;
        EXPECT_EQ(height, c.height) << c.w << "x" << c.h;
    }

    // An own picture whose path holds "#": the link writes it "%23", the picture is the copy in
    // the user's picture folder.
    const QString picture = Picture(QStringLiteral("a#b.png"), 2000, 1200);
    area->onClickedSendPushButton(QStringLiteral("p1"), QStringLiteral("look"), picture);
    ASSERT_TRUE(Exists(view(), QStringLiteral("msg_p1")));
    const QString img = QStringLiteral("document.querySelector('#msg_p1 img.cls_forscale')");
    // Taken from the view's real width, which the layout decides. With a view 780 wide, half is
    // 390 and the 2000x1200 picture is shown 1200 * 390 / 2000 = 234 high. The integer division
    // here has to round as the chat area does.
    const int half = static_cast<int>(view()->width() * 0.5);
    EXPECT_EQ(Js(view(), img + QStringLiteral(".getAttribute('width')")).toString(), QString::number(half));
    EXPECT_EQ(Js(view(), img + QStringLiteral(".getAttribute('height')")).toString(),
              QString::number(1200 * half / 2000));
    EXPECT_TRUE(Js(view(), img + QStringLiteral(".getAttribute('src')"))
                    .toString()
                    .endsWith(QStringLiteral("/Image/p1.png")));
    const QString href =
        Js(view(),
           QStringLiteral(
               "document.querySelector(\"#msg_p1 a[href^='ChatImageFileUrl']\").getAttribute('href')"))
            .toString();
    // A bare "#" starts the fragment of a URL, so the path would end after "a" and the link would
    // no longer name the file.
    EXPECT_TRUE(href.contains(QStringLiteral("a%23b.png"))) << href.toStdString();
    // The copy is named after the message id and not after the source file, so the "#" does not
    // reach the picture's own address.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("data/Users/alice/Image/p1.png"))));
}

// A received picture comes twice: first without its file (a placeholder block), then with the
// downloaded file, which takes the placeholder's place in the same block.
TEST_F(ChatAreaTest, ReceivedPictureFillsItsPlaceholderWhenItsFileArrives)
{
    CMessage picture = Received(QStringLiteral("r1"), QString());
    picture.m_multiMediaInfo.m_eType = 1;
    // Newly arrived and without a file is the state that produces the placeholder.
    picture.m_bNewArrival = true;
    const int before = Messages(view());
    area->appendRecvMessage(picture, QStringLiteral("Alice"));
    const int shown = Messages(view());
    ASSERT_GT(shown, before);
    EXPECT_TRUE(Exists(view(), QStringLiteral("r1_PicRoot")));
    EXPECT_TRUE(Exists(view(), QStringLiteral("r1_DEFAULTPIC")));

    picture.m_multiMediaInfo.m_strSrcFile = Picture(QStringLiteral("r1.png"), 64, 48);
    // The message id stays r1; it is what ties the second call to the block made by the first.
    picture.m_bNewArrival = false;
    area->appendRecvMessage(picture, QStringLiteral("Alice"));
    // An unchanged count shows that the block was filled in place and not appended again.
    EXPECT_EQ(Messages(view()), shown);
    EXPECT_FALSE(Exists(view(), QStringLiteral("r1_DEFAULTPIC")));
    const QString src =
        Js(view(), QStringLiteral("document.querySelector('#r1_PicRoot img').getAttribute('src')"))
            .toString();
    EXPECT_TRUE(src.endsWith(QStringLiteral("r1.png"))) << src.toStdString();
}

// A picture whose download failed comes again without a file: its block shows the failure picture,
// and neither the block nor its text is shown a second time.
TEST_F(ChatAreaTest, AFailedPictureDownloadFillsItsOwnBlockOnce)
{
    // The text has no blanks on purpose: they would be turned into non-breaking ones, and the
    // plain search in the page's HTML below would miss it.
    CMessage picture = Received(QStringLiteral("f1"), QStringLiteral("lookatthis"));
    picture.m_multiMediaInfo.m_eType = 1;
    picture.m_bNewArrival = true;
    area->appendRecvMessage(picture, QStringLiteral("Alice"));
    const int shown = Messages(view());
    ASSERT_TRUE(Exists(view(), QStringLiteral("f1_DEFAULTPIC")));

    picture.m_bNewArrival = false;
    // There is still no source file, so this flag is what marks the download as failed.
    picture.m_multiMediaInfo.m_bDownloadOk = false;
    area->appendRecvMessage(picture, QStringLiteral("Alice"));
    EXPECT_EQ(Messages(view()), shown);
    EXPECT_EQ(Html(view()).count(QStringLiteral("lookatthis")), 1);
    // Counts every element carrying the id, where getElementById would hide a duplicate by
    // returning one match.
    EXPECT_EQ(Js(view(), QStringLiteral("document.querySelectorAll(\"[id='f1_PicRoot']\").length")).toInt(),
              1);
    EXPECT_FALSE(Exists(view(), QStringLiteral("f1_DEFAULTPIC")));
    // Exactly one image is left, so the failure picture replaced the placeholder and was not put
    // next to it.
    EXPECT_EQ(Js(view(), QStringLiteral("document.querySelectorAll('#f1_PicRoot img').length")).toInt(), 1);
}

// A group message arrives as a list of texts that are read by position. A list of fourteen is
// ignored as a whole, while fifteen give a block named after the text at index 7.
TEST_F(ChatAreaTest, GroupListsOfFifteenTexts)
{
    area->setChatMode(1);
    QStringList fields;
    for (int i = 0; i < 15; ++i)
        fields << QString();
    fields[0] = QStringLiteral("Carol");
    fields[1] = QStringLiteral("2012-05-06 10:00:00");
    fields[2] = QStringLiteral("hello <group>");
    fields[7] = QStringLiteral("g1");
    fields[12] = QStringLiteral("false");
    fields[13] = QStringLiteral("0");
    fields[14] = QStringLiteral("true");
    const int before = Messages(view());
    // Takes indexes 0 to 13, so just the last text is missing.
    area->appendGroupMessage(fields.mid(0, 14));
    EXPECT_EQ(Messages(view()), before);
    area->appendGroupMessage(fields);
    ASSERT_TRUE(Exists(view(), QStringLiteral("msg_g1")));
    EXPECT_TRUE(TextOf(view(), QStringLiteral("msg_g1")).contains(QStringLiteral("hello\u00a0<group>")));

    // "TRUE" counts as newly arrived: a voice block with the next anchor.
    QStringList voice = fields;
    voice[7] = QStringLiteral("g2");
    voice[4] = dir.filePath(QStringLiteral("clip.amr"));
    voice[6] = QStringLiteral("7");
    voice[12] = QStringLiteral("TRUE");
    // Compared relatively, so the check does not depend on how many anchors were handed out
    // before.
    const int anchor = area->anchorCounter();
    area->appendGroupMessage(voice);
    EXPECT_TRUE(Exists(view(), QStringLiteral("msg_g2")));
    EXPECT_EQ(area->anchorCounter(), anchor + 1);
}

// The area does not sort clicks by kind: a ReSendUrl click also raises the video, audio, file,
// folder, delete and image signals. Receivers therefore have to check the first argument before
// they act on the second.
TEST_F(ChatAreaTest, EveryLinkClickGivesAllSevenSignalsOnce)
{
    // Spies are QObjects and can be neither copied nor moved, so the vector holds pointers to
    // them.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    spies.emplace_back(new QSignalSpy(area.get(), &MsgChatWidget::signalClickedLinkUrl_toPalyVideo));
    spies.emplace_back(new QSignalSpy(area.get(), &MsgChatWidget::signalClickedLinkUrl_toPalyAudio));
    spies.emplace_back(new QSignalSpy(area.get(), &MsgChatWidget::signalClickedLinkUrl_toOpenFile));
    spies.emplace_back(new QSignalSpy(area.get(), &MsgChatWidget::signalClickedLinkUrl_toOpenFloder));
    spies.emplace_back(new QSignalSpy(area.get(), &MsgChatWidget::signalClickedLinkUrl_toDeleteAMsgHistory));
    spies.emplace_back(new QSignalSpy(area.get(), &MsgChatWidget::signalClickedLinkUrl_toOpenImage));
    spies.emplace_back(new QSignalSpy(area.get(), &MsgChatWidget::signalClickedLinkUrl_toReSend));
    emit view()->signalClickedLinkUrl(QStringLiteral("ReSendUrl"), QStringLiteral("m9"));
    for (const auto& spy : spies) {
        ASSERT_EQ(spy->count(), 1);
        EXPECT_EQ(spy->at(0).at(0).toString(), QStringLiteral("ReSendUrl"));
        EXPECT_EQ(spy->at(0).at(1).toString(), QStringLiteral("m9"));
    }
}

TEST_F(ChatAreaTest, WarningBarButtonHidesTheBarAndInGroupsAsksForDetails)
{
    QSignalSpy details(area.get(), &MsgChatWidget::signalLookGroupDetails);
    area->showWarningTip(QStringLiteral("peer <offline>"), true);
    EXPECT_TRUE(area->warningVisible());
    // Asks for the button's own hidden flag, which does not depend on whether its parents are on
    // screen.
    EXPECT_TRUE(area->toolButtonHideWaring->isHidden());
    EXPECT_TRUE(area->warningText().contains(QStringLiteral("peer &lt;offline&gt;")));
    // The slot is called directly, because in a one-to-one chat the button is hidden and could not
    // be clicked.
    area->slot_toolButtonHideWaring_clicked();
    EXPECT_FALSE(area->warningVisible());
    EXPECT_EQ(details.count(), 0);

    area->setChatMode(1);
    area->setTargetId(QStringLiteral("g7"));
    area->showWarningTip(QStringLiteral("group notice"), true);
    EXPECT_FALSE(area->toolButtonHideWaring->isHidden());
    area->slot_toolButtonHideWaring_clicked();
    EXPECT_FALSE(area->warningVisible());
    ASSERT_EQ(details.count(), 1);
    // The id is the one given to setTargetId; the warning itself carries none.
    EXPECT_EQ(details.at(0).at(0).toString(), QStringLiteral("g7"));
    EXPECT_EQ(details.at(0).at(1).toInt(), 4);
}

// Mode -1 is neither one-to-one (0) nor group (1). No block is added for the text or the clip, yet
// the clip moves the anchor counter from 0 to 1.
TEST_F(ChatAreaTest, WithoutAModeOwnTextShowsNothingButVoiceStillCounts)
{
    area->setChatMode(-1);
    const int before = Messages(view());
    area->onClickedSendPushButton(QStringLiteral("n1"), QStringLiteral("hello"), QString());
    area->onSendVoiceRecordFile(dir.filePath(QStringLiteral("n.amr")), QStringLiteral("n2"));
    EXPECT_EQ(Messages(view()), before);
    EXPECT_EQ(area->anchorCounter(), 1);
}

}  // namespace
