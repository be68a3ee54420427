// The history panel over a real user database and the real page: paging (page 1 the newest),
// what an entry shows, the questions before deletions and clearing, and which links open what.
#include "client/UI/Widget/MsgHistoryListWidget/MsgHistoryListWidget.h"
#include "tests/client/UI/Widget/MsgHistoryListWidget/HistoryViewFixture.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTime>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>

using KOVXU::MsgHistoryListWidget;

namespace {

// Saves messages straight into the user database, opens the panel on them with showHistory, and
// reads the result from the page's elements, the page label, the table's row count and the signals
// sent. A message's number is its age: the higher, the newer, which lets the tests foretell order
// and page from ids alone. Records saved while the panel is open are looked for after another
// showHistory. The scripted services give the names, the clip being played and the answers to
// questions, and note what was asked, stopped or opened.
constexpr char kPeer[] = "20002";
constexpr char kGroup[] = "g1";

// Time i seconds after eight, so Stamp(25) ends in 08:00:25:000. All parts have a fixed width, so
// the stamps sort as text in the order of time. QTime wraps at midnight, far beyond the numbers
// used here.
QString Stamp(int i)
{
    return QStringLiteral("2026-12-17 ") + QTime(8, 0).addSecs(i).toString(QStringLiteral("hh:mm:ss")) +
           QStringLiteral(":000");
}

// The types used below are 1 for a picture, 2 for voice, 4 for a sticker and 5 for a location.
// Stickers and locations carry their data in mediacontent, which the tests fill in themselves.
MediaIndexRow Media(int type, const QString& path = QString())
{
    MediaIndexRow m;
    m.mediaType = type;
    m.mediaFilepath = path;
    m.playTime = 7;
    return m;
}

class HistoryPanel : public historytest::HistoryViewTest
{
protected:
    void SetUp() override
    {
        // The base goes first: the panel is then built with the database, the working folder and
        // the scripted services in place.
        historytest::HistoryViewTest::SetUp();
        panel = std::make_unique<MsgHistoryListWidget>();
        // The width matters to MediaEntries, where pictures are limited to 0.6 of these 400
        // pixels.
        panel->resize(400, 410);
        panel->show();
    }

    void TearDown() override
    {
        // The panel must go before the base takes away the services and the database it works on.
        panel.reset();
        historytest::HistoryViewTest::TearDown();
    }

    // Message "m<i>" with the friend, sent by the user when i is odd.
    void SaveFriend(int i, const QString& text = QString(), const QList<MediaIndexRow>& media = {})
    {
        MessageRecordRow row;
        row.msgID = QStringLiteral("m%1").arg(i);
        row.friendUserID = kPeer;
        row.msgTime = Stamp(i);
        row.msgSendOrRecv = i % 2 ? 1 : 0;
        row.msgType = media.isEmpty() ? 1 : 2;
        // Only a null string gets the default text; an empty but non-null one is stored as it is.
        row.msgContent = text.isNull() ? QStringLiteral("text %1").arg(i) : text;
        QStringList indexes;
        for (int k = 0; k < media.size(); ++k)
            indexes << row.msgID + QStringLiteral("_%1").arg(k);
        // One id per medium, joined by bars: two media of m4 would give m4_0|m4_1, and none gives
        // an empty string.
        row.mediaIndex = indexes.join(QLatin1Char('|'));
        row.mediaList = media;
        // A failed ASSERT leaves this helper but not the test that called it, which goes on with
        // the record missing.
        ASSERT_EQ(DBMessage::DB_MSG_SaveMsgRecord(QString(), kPeer, row), 1);
    }

    // A group message received from member 30003, whose name is also stored in the record. The
    // media index is the message id itself, without the numbering SaveFriend adds.
    void SaveGroup(int i, const QList<MediaIndexRow>& media = {})
    {
        GroupMsgRecord row;
        row.msgID = QStringLiteral("g%1").arg(i);
        row.groupID = kGroup;
        row.memberUserID = QStringLiteral("30003");
        row.memberName = QStringLiteral("stored name");
        row.msgTime = Stamp(i);
        row.msgSendOrRecv = 0;
        row.msgType = media.isEmpty() ? 1 : 2;
        row.msgContent = QStringLiteral("group %1").arg(i);
        row.mediaIndex = media.isEmpty() ? QString() : row.msgID;
        row.mediaList = media;
        ASSERT_EQ(DBMessage::DB_MSG_SaveGroupMsgRecord(QString(), kGroup, row), 1);
    }

    // Message ids from top to bottom, with the prefix of the element id cut off: history_m24 gives
    // m24.
    QStringList Shown() const
    {
        return Entries(panel->webFrame(), QStringLiteral("history_entry"), "history_");
    }
    QString Label() const { return panel->form()->pageNumLabel->text(); }
    QString Html() const { return panel->webFrame()->toHtml(); }
    // The markup as the page's engine writes it out, so <br/> reads back as <br>. A missing entry
    // gives an empty string, so a check that something is absent needs a second one that the entry
    // is there.
    QString TextOf(const QString& id) const
    {
        return panel->webFrame()
            ->findFirstElement(QStringLiteral("#history_%1 div.history_text").arg(id))
            .toInnerXml();
    }

    // An attribute of the entry's picture of a local file (not the share link's icon), read by the page.
    QString PictureAttr(const QString& id, const QString& name) const
    {
        // Returns the attribute as written in the page, not the size after layout, and an empty
        // string when the entry has no picture from a local file.
        return panel->webFrame()
            ->evaluateJavaScript(QStringLiteral("(function(){var l=document.getElementById('history_%1')"
                                                ".getElementsByTagName('img');for(var i=0;i<l.length;++i)"
                                                "if(l[i].getAttribute('src').indexOf('file:')==0)"
                                                "return l[i].getAttribute('%2');return '';})()")
                                     .arg(id, name))
            .toString();
    }

    std::unique_ptr<MsgHistoryListWidget> panel;
};

// Page 1 holds the newest messages and the panel opens on the last page. In the button calls,
// group 0 has first (0) and previous (1), group 1 has next (0) and last (1).
TEST_F(HistoryPanel, PagesHoldTwentyFiveEntriesAndOpenOnTheOldest)
{
    panel->showHistory(kPeer, 0);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(Label(), "1/1");
    panel->onClickedButtonGroup_1(1);  // nothing to page through
    EXPECT_EQ(Label(), "1/1");

    for (int i = 0; i < 25; ++i)
        SaveFriend(i);
    // Exactly 25 messages must not start an empty second page.
    panel->showHistory(kPeer, 0);
    EXPECT_EQ(Label(), "1/1");
    EXPECT_EQ(Shown().size(), 25);
    EXPECT_EQ(Shown().first(), "m24");

    // The 26th message pushes the oldest off page 1, leaving m0 alone on page 2, where the panel
    // opens.
    SaveFriend(25);
    panel->showHistory(kPeer, 0);
    EXPECT_EQ(Label(), "2/2");
    EXPECT_EQ(Shown(), QStringList{"m0"});
    // Opening scrolls to the bottom.
    EXPECT_EQ(panel->webFrame()->scrollBarValue(Qt::Vertical),
              panel->webFrame()->scrollBarMaximum(Qt::Vertical));
    panel->onClickedButtonGroup_1(0);  // next on the last page
    panel->onClickedButtonGroup_1(1);  // last on the last page
    EXPECT_EQ(Label(), "2/2");
    panel->onClickedButtonGroup_0(1);  // previous
    EXPECT_EQ(Label(), "1/2");
    // Newest first within a page as well: 25 entries from m25 down to m1.
    const QStringList newest = Shown();
    ASSERT_EQ(newest.size(), 25);
    EXPECT_EQ(newest.first(), "m25");
    EXPECT_EQ(newest.last(), "m1");
    panel->onClickedButtonGroup_0(0);  // first on the first page
    panel->onClickedButtonGroup_0(1);  // previous on the first page
    EXPECT_EQ(Label(), "1/2");
    panel->onClickedButtonGroup_1(1);
    EXPECT_EQ(Shown(), QStringList{"m0"});
}

TEST_F(HistoryPanel, EntriesShowTextAsTypedUnderTheSendersName)
{
    // This text is raw, with real blanks and a real line break, so its tags must show as typed.
    // The spaces and the line break have to become markup, or HTML would run them together.
    SaveFriend(0, QStringLiteral("<b>bold</b>  two\nlines"));
    SaveFriend(1, QStringLiteral("mine"));
    // As the message manager stores a text: its blanks and line breaks already as markup.
    SaveFriend(2, QStringLiteral("hi&nbsp;bob<br/>&lt;x"));
    panel->showHistory(kPeer, 0);
    // &nbsp; and <br/> keep their effect, but the stored &lt; is escaped once more, so the reader
    // sees the characters &lt;x.
    EXPECT_EQ(TextOf("m2"), QStringLiteral("hi&nbsp;bob<br>&amp;lt;x"));
    const QWebElement received = panel->webFrame()->findFirstElement(QStringLiteral("#history_m0"));
    EXPECT_TRUE(received.findFirst(QStringLiteral("b")).isNull());
    EXPECT_TRUE(received.toPlainText().contains(QStringLiteral("<b>bold</b>")));
    // The scripted services build this name from the sender's id.
    EXPECT_TRUE(received.toPlainText().contains(QStringLiteral("Friend 20002")));
    EXPECT_EQ(received.findAll(QStringLiteral("br")).count(), 1);
    EXPECT_TRUE(TextOf("m0").contains(QStringLiteral("&nbsp;&nbsp;two")));
    EXPECT_TRUE(
        panel->webFrame()->findFirstElement(QStringLiteral("#history_m1")).toPlainText().contains("Me"));

    // A group entry: the member's name in the group, else the stored name.
    SaveGroup(0);
    // `members` is still empty, so the lookup gives no name and the one in the record is used.
    panel->showHistory(kGroup, 1);
    EXPECT_TRUE(panel->webFrame()->findFirstElement("#history_g0").toPlainText().contains("stored name"));
    // The group name is looked up as the page is built; the same stored record shows the new name
    // once the history is opened again.
    services.members.insert(QStringLiteral("30003"), QStringLiteral("Member Name"));
    panel->showHistory(kGroup, 1);
    EXPECT_TRUE(panel->webFrame()->findFirstElement("#history_g0").toPlainText().contains("Member Name"));
}

TEST_F(HistoryPanel, MediaEntries)
{
    const QString picture = dbtest::Root() + QStringLiteral("wide.png");
    ASSERT_TRUE(QImage(1000, 500, QImage::Format_RGB32).save(picture));
    // The blank and the # test the address put into the page: unescaped, the # would start a
    // fragment and cut off the file name.
    const QString narrow = dbtest::Root() + QStringLiteral("narrow #1.png");
    ASSERT_TRUE(QImage(100, 50, QImage::Format_RGB32).save(narrow));
    MediaIndexRow location = Media(5);
    // Not a web address, so the entry has to show its label without a link.
    location.mediacontent = QStringLiteral("javascript:alert(1)");
    MediaIndexRow web = Media(5);
    // The & has to survive being written into the attribute and read back, and the angle brackets
    // of the remark must appear as text.
    web.mediacontent = QStringLiteral("https://maps.example/?q=1&z=2");
    web.mediaremark = QStringLiteral("<Harbour>");
    SaveFriend(0, QString(), {Media(1, picture)});
    SaveFriend(1, QString(), {Media(1, narrow)});
    SaveFriend(2, QString(), {location});
    SaveFriend(3, QString(), {web});
    for (int i = 4; i < 7; ++i)
        SaveFriend(i, QString(), {Media(2, QStringLiteral("/tmp/a%1.amr").arg(i))});
    panel->showHistory(kPeer, 0);

    // Pictures at no more than 0.6 of the panel's width (400).
    EXPECT_EQ(PictureAttr("m0", "width"), "240");
    EXPECT_EQ(PictureAttr("m0", "height"), "120");
    // 1000 x 500 above shrinks by 240 / 1000 to 240 x 120, while a picture narrower than the limit
    // keeps its size.
    EXPECT_EQ(PictureAttr("m1", "width"), "100");
    EXPECT_EQ(QUrl(PictureAttr("m1", "src")).toLocalFile(), narrow);

    // A location: the default label, and a link only for a web address.
    EXPECT_TRUE(TextOf("m2").contains(QStringLiteral("位置分享")));
    EXPECT_TRUE(panel->webFrame()->findFirstElement("#history_m2 div.history_text a").isNull());
    QWebElement link = panel->webFrame()->findFirstElement("#history_m3 div.history_text a");
    EXPECT_EQ(link.attribute("href"), web.mediacontent);
    EXPECT_EQ(link.toPlainText(), "<Harbour>");

    // Voice entries are numbered in the order of their blocks (newest first).
    QStringList anchors;
    for (const QWebElement& a : panel->webFrame()->findAllElements("a.audio"))
        anchors << a.attribute("href");
    ASSERT_EQ(anchors.size(), 3);
    // The numbers follow the page, not the time of storing: m6 is the newest voice message and
    // gets 0, m4 the oldest and gets 2.
    EXPECT_EQ(anchors.at(0), "ChatAudioFileUrl://URLLINK///tmp/a6.amr____audioHistory_0");
    EXPECT_EQ(anchors.at(2), "ChatAudioFileUrl://URLLINK///tmp/a4.amr____audioHistory_2");
    // The link of the location in m3 takes no number, so the counter equals the three voice
    // entries.
    EXPECT_EQ(panel->property("aTagCounter").toInt(), 3);
}

// A stored sticker id that leaves the sticker folder shows as the broken sticker and names nothing.
TEST_F(HistoryPanel, AStickerIdOutsideTheStickerFolderShowsTheBrokenSticker)
{
    // Twelve steps up reach the root from a folder up to twelve levels deep, since going up from
    // the root stays there.
    const QString up = QStringLiteral("../").repeated(12);
    const QString ids[] = {up + QStringLiteral("dev/zero"), up + QStringLiteral("etc/passwd"),
                           QStringLiteral("/dev/zero")};
    int n = 0;
    for (const QString& id : ids) {
        MediaIndexRow sticker = Media(4);
        sticker.mediacontent = id;
        SaveFriend(n++, QString(), {sticker});
    }
    panel->showHistory(kPeer, 0);
    for (int i = 0; i < n; ++i) {
        const QString shown = TextOf(QStringLiteral("m%1").arg(i));
        // This also proves that the entry exists; the check after it would pass on an empty text.
        EXPECT_TRUE(shown.contains(QStringLiteral("broken_sticker"))) << i << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("zero")) || shown.contains(QStringLiteral("passwd")))
            << shown.toStdString();
    }
}

TEST_F(HistoryPanel, DeletingAnEntryAsksAndKeepsThePage)
{
    for (int i = 0; i < 26; ++i)
        SaveFriend(i);
    panel->showHistory(kPeer, 0);
    QSignalSpy deleted(panel.get(), &MsgHistoryListWidget::signalHistoryDeleted);

    services.answer = false;
    // The question is recorded even when refused; page, rows and signals must then stay as they
    // were.
    panel->clearSignleMsgByMsgID("m0");
    EXPECT_EQ(services.questions, QStringList{QStringLiteral("您确定删除选中的消息记录吗？")});
    EXPECT_EQ(Label(), "2/2");
    EXPECT_EQ(deleted.count(), 0);

    services.answer = true;
    panel->clearSignleMsgByMsgID("m0");
    EXPECT_EQ(deleted.count(), 1);
    // m0 was alone on page 2, so that page disappears with it and the panel falls back to page 1
    // with its 25 entries.
    EXPECT_EQ(Label(), "1/1");
    EXPECT_EQ(Shown().size(), 25);
    EXPECT_EQ(Rows("message_record2"), 25);

    // Unknown message: nothing is asked.
    services.questions.clear();
    panel->clearSignleMsgByMsgID("absent");
    EXPECT_TRUE(services.questions.isEmpty());
}

TEST_F(HistoryPanel, DeletingVoiceAsksAboutPlaybackOrNothing)
{
    const QString clip = dbtest::Root() + QStringLiteral("clip.amr");
    ASSERT_TRUE(WriteFile(clip, "amr"));
    // gone.amr is never written, unlike clip.amr, so the two records take different ways through
    // the deletion.
    SaveFriend(0, QString(), {Media(2, dbtest::Root() + QStringLiteral("gone.amr"))});
    SaveFriend(1, QString(), {Media(2, clip)});
    panel->showHistory(kPeer, 0);

    panel->clearSignleMsgByMsgID("m0");  // its file is missing: no question
    EXPECT_TRUE(services.questions.isEmpty());
    EXPECT_EQ(Rows("message_record2"), 1);

    // The services now report this clip as playing, which changes the question asked before its
    // deletion.
    services.playing = clip;
    services.answer = false;
    panel->clearSignleMsgByMsgID("m1");
    ASSERT_EQ(services.questions.size(), 1);
    EXPECT_TRUE(services.questions.first().startsWith(QStringLiteral("您正在播放")));
    // A refusal leaves both the playback and the record alone, so the same message can be deleted
    // in the second try.
    EXPECT_EQ(services.stops, 0);
    services.answer = true;
    panel->clearSignleMsgByMsgID("m1");
    EXPECT_EQ(services.stops, 1);
    EXPECT_EQ(Rows("message_record2"), 0);
}

TEST_F(HistoryPanel, GroupDeletionAsksTheFileQuestionForEveryMediaButPictures)
{
    MediaIndexRow chartlet = Media(4, dbtest::Root() + QStringLiteral("none.gif"));
    // Neither file exists. The sticker, like a voice message without its file, goes without a
    // question, while the picture in g1 is asked about all the same.
    SaveGroup(0, {chartlet});
    SaveGroup(1, {Media(1, dbtest::Root() + QStringLiteral("none.png"))});
    panel->showHistory(kGroup, 1);
    panel->clearFGeoupMsgByMsgID("g0");
    EXPECT_TRUE(services.questions.isEmpty());
    panel->clearFGeoupMsgByMsgID("g1");
    EXPECT_EQ(services.questions.size(), 1);
    // `answer` is true by default, so both messages are gone, the one asked about and the one that
    // was not.
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(HistoryPanel, ClearingStopsPlaybackAndEmptiesEverything)
{
    const QString clip = dbtest::Root() + QStringLiteral("clip.amr");
    ASSERT_TRUE(WriteFile(clip, "amr"));
    // The clip is the newest of 60: every record is checked, not only the oldest 50.
    for (int i = 0; i < 59; ++i)
        SaveFriend(i);
    SaveFriend(59, QString(), {Media(2, clip)});
    panel->showHistory(kPeer, 0);
    QSignalSpy cleared(panel.get(), &MsgHistoryListWidget::signalHistoryClear);
    services.playing = clip;

    services.answer = false;
    // Refusing must keep all 60 records and let the clip play on.
    panel->onClickedPushButtonClear();
    EXPECT_EQ(Rows("message_record2"), 60);
    EXPECT_EQ(services.stops, 0);

    services.answer = true;
    panel->onClickedPushButtonClear();
    // Looks at the last question, so it does not depend on whether others were asked before it.
    EXPECT_EQ(services.questions.last(), QStringLiteral("您确定删除所有的消息记录吗？"));
    EXPECT_EQ(services.stops, 1);
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(Rows("message_record2"), 0);
    // The label is the same as for a history that never had a message.
    EXPECT_EQ(Label(), "1/1");
    EXPECT_TRUE(Shown().isEmpty());

    // Nothing stored: no question.
    services.questions.clear();
    panel->onClickedPushButtonClear();
    EXPECT_TRUE(services.questions.isEmpty());
}

TEST_F(HistoryPanel, LinksOpenOnlyPicturesAndPassEverythingOn)
{
    const QString picture = dbtest::Root() + QStringLiteral("p.png");
    ASSERT_TRUE(QImage(10, 10, QImage::Format_RGB32).save(picture));
    const QString script = dbtest::Root() + QStringLiteral("run.desktop");
    ASSERT_TRUE(WriteFile(script, "[Desktop Entry]\nExec=sh\n"));
    // Named like a picture but holding a script, against the file before it, whose name already
    // gives it away.
    const QString disguised = dbtest::Root() + QStringLiteral("run.png");
    ASSERT_TRUE(WriteFile(disguised, "#!/bin/sh\n"));
    QSignalSpy passed(panel.get(), &MsgHistoryListWidget::signalClickedLinkUrl_toDelete_aMsgHistory);
    QSignalSpy audio(panel.get(), &MsgHistoryListWidget::signalClickedAudioFileFromMsgHistory);
    QSignalSpy video(panel.get(), &MsgHistoryListWidget::signalClickedVidoFileFromMsgHistory);

    // Sends the list's signal directly in place of a click in the page. OpenUrl of the scripted
    // services records the address and starts nothing.
    emit panel->msgListWidget()->signalClickedLinkUrl("ChatImageFileUrl", picture);
    emit panel->msgListWidget()->signalClickedLinkUrl("ChatImageFileUrl", "file:///" + picture.mid(1));
    emit panel->msgListWidget()->signalClickedLinkUrl("ChatImageFileUrl", script);
    emit panel->msgListWidget()->signalClickedLinkUrl("ChatImageFileUrl", disguised);
    emit panel->msgListWidget()->signalClickedLinkUrl("ChatAudioFileUrl", "/a.amr____audioHistory_0");
    emit panel->msgListWidget()->signalClickedLinkUrl("ChatVideoFileUrl", "/v.mp4");
    // The picture opens from a plain path and from a file URL; neither the desktop entry nor the
    // script with the picture's name does.
    ASSERT_EQ(services.opened.size(), 2);
    EXPECT_EQ(services.opened.at(0).toLocalFile(), picture);
    EXPECT_EQ(services.opened.at(1).toLocalFile(), picture);
    // All six links are handed on, including the two that were not opened.
    EXPECT_EQ(passed.count(), 6);
    ASSERT_EQ(audio.count(), 1);
    // The second argument still carries the suffix with the voice number, as in the page's
    // anchors.
    EXPECT_EQ(audio.first().at(1).toString(), "/a.amr____audioHistory_0");
    EXPECT_EQ(video.count(), 1);
}

}  // namespace
