// The chat window's media side over scripted services and a real message view: voice links and
// their play scripts, the automatic playing chain, the media manager's events against the record,
// video and call buttons, recorded lengths, video playing and uploads, and the call status lines.
#include "client/UI/Chat/KovChatDlg.h"
#include "client/UI/Widget/Video/SnapProgressLabel.h"
#include "client/core/KovPathFunctions.h"
#include "tests/client/UI/Chat/ChatTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QPointer>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <functional>

using KOVXU::KovChatDlg;

namespace {

// The expected texts are UTF-8 literals in this source, so they are decoded as UTF-8 before they
// are compared with what the window shows.
QString MediaU(const char* text)
{
    return QString::fromUtf8(text);
}

// A message id as the client makes them: 36 characters.
QString MediaId(int n)
{
    // With a one-digit n the groups come to 8+4+4+4+12 characters and four underscores, 36 in all;
    // n = 10 would already give 37.
    return QStringLiteral("0000000%1_aaaa_bbbb_cccc_dddddddddddd").arg(n);
}

// Each test starts with a shown and active window for bob whose message page has loaded. The voice
// tests then let voices arrive, play them by link and report their end, and read the result from
// the scripted services and the page.
class ChatMediaTest : public ChatFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the window and the audio folder below depend on
        // the working folder and data root it sets.
        ChatFixture::SetUp();
        services.presence.insert(QStringLiteral("bob"), 7);
        window = new KovChatDlg(nullptr);
        window->setTitleData(
            {QStringLiteral("bob"), QString(), QStringLiteral("Bob"), QStringLiteral("sign")});
        // The spy is made before the window is shown, so a load that finishes early is still
        // counted.
        QSignalSpy loaded(window->msgWidget, &KOVXU::MsgChatWidget::signalLoadFinished);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(mireltest::WaitFor([&] { return loaded.count() > 0; }));
        SetActive(true);
        folder = GetClientPath(kPathUserAudio, QStringLiteral("alice"));
        // ArriveVoice appends the file name directly to the folder, so exactly one separator has
        // to be there whichever form the path function returns.
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
    }
    void TearDown() override
    {
        // The windows go before the base TearDown, while the data root and the scripted services
        // are still in place. Either pointer may be null by now, and deleting null does nothing.
        delete other.data();
        delete window.data();
        ChatFixture::TearDown();
    }
    // Makes the chat window active, or takes that away by activating a second plain widget, which
    // is created on first use. A failed wait here ends only this helper, not the test that called
    // it.
    void SetActive(bool active)
    {
        if (!other)
            other = new QWidget;
        QWidget* target = active ? static_cast<QWidget*>(window) : other.data();
        target->show();
        target->activateWindow();
        QApplication::setActiveWindow(target);
        // Activation goes through the window system and may come late, so the state is awaited
        // rather than read once.
        ASSERT_TRUE(mireltest::WaitFor([&] { return window->isActiveWindow() == active; }));
    }
    // A voice of the peer arriving (not yet downloaded); it is stored as the history has it.
    QString ArriveVoice(int n)
    {
        CMessage m = Received(MediaId(n), QString());
        m.m_multiMediaInfo.m_eType = 2;
        m.m_multiMediaInfo.m_iPlayTime = 3;
        m.m_multiMediaInfo.m_strUUID = MediaId(n) + QStringLiteral(".amr");
        // The record is stored before the window gets the message, because playing a link depends
        // on a record under the id: the first test shows that a link with an unstored id plays
        // nothing. Each n must therefore be used once per test, or the earlier record is replaced.
        services.stored.insert(MediaId(n), m);
        window->appendRecvMessage(m, QStringLiteral("Bob"));
        return folder + m.m_multiMediaInfo.m_strUUID;
    }
    // Builds the link as the view reports it: the file, four underscores and the id of the page
    // element. Anchor 0 gives a link ending in ____audio_0, whose element is audio_0. A path that
    // begins with a slash makes four slashes after the colon.
    QString Link(const QString& path, int anchor) const
    {
        return QStringLiteral("file:///") + path + QStringLiteral("____audio_") + QString::number(anchor);
    }
    // Reads the play state from the element's class. A missing element also gives false, so a test
    // that expects false should know by other means that the element exists.
    bool Playing(const QString& anchor)
    {
        return Js(view(), QStringLiteral("(function(){var a=document.getElementById('%1');"
                                         "return a!==null&&a.className.indexOf('playing')>=0;})()")
                              .arg(anchor))
            .toBool();
    }
    // Returns the text of the whole page without markup. Non-breaking spaces become plain ones, so
    // that lines typed with ordinary spaces can be found in it.
    QString PageText()
    {
        return Js(view(), QStringLiteral("document.body.textContent"))
            .toString()
            .replace(QChar(0xA0), QLatin1Char(' '));
    }
    // The voice ends as the media manager reports it.
    void End(const QString& path)
    {
        // The service is made idle before the event is sent, so whatever the window does in
        // answer, such as starting the next voice, finds nothing playing.
        services.playingType = 0;
        services.playingFile.clear();
        window->slotMediaEvent(3, 2, path);
    }
    KOVXU::MsgListWidget* view() const { return window->msgWidget->msgListWidget; }
    QPushButton* voiceButton() const { return window->msgWidget->richTextWidget->voiceRecordPushButton; }
    QPushButton* videoButton() const { return window->msgWidget->richTextWidget->pushButtonVideo; }
    QPushButton* callButton() const { return window->form().voipButton; }

    QString folder;
    // A guarded pointer, because the chat window can close and delete itself; TearDown then finds
    // null instead of a dangling address.
    QPointer<KovChatDlg> window;
    QPointer<QWidget> other;
};

}  // namespace

TEST_F(ChatMediaTest, AVoiceLinkPlaysItsFileAndAClickOnThePlayingVoiceStopsIt)
{
    const QString path = ArriveVoice(1);
    // Anchors are numbered from 0 in order of arrival, so the first voice of a fresh window is
    // audio_0.
    ASSERT_EQ(window->registeredAudioAnchors(), QList<int>{0});
    ASSERT_TRUE(Exists(view(), QStringLiteral("audio_0")));

    window->onClickedLinkUrl_toPalyAudio(QStringLiteral("ChatAudioFileUrl"), Link(path, 0));
    EXPECT_EQ(services.played, QStringList{path});
    EXPECT_EQ(window->playingAudio(), path);
    EXPECT_TRUE(Playing(QStringLiteral("audio_0")));
    // The window keeps the element id of the voice it started, without the path.
    EXPECT_EQ(window->property("old_aTagID").toString(), QStringLiteral("audio_0"));

    // The same link from the view while it plays: stopped, nothing new plays.
    emit window->msgWidget->signalClickedLinkUrl_toPalyAudio(QStringLiteral("ChatAudioFileUrl"),
                                                             Link(path, 0));
    EXPECT_EQ(services.stops, 1);
    EXPECT_EQ(services.played, QStringList{path});
    EXPECT_FALSE(Playing(QStringLiteral("audio_0")));
    // A stop by the user also ends the automatic chain, so no later voice starts by itself.
    EXPECT_FALSE(window->autoPlayEnabled());

    // A history anchor's scripts go to the history page; other schemes and unknown messages play
    // nothing.
    window->onClickedLinkUrl_toPalyAudio(
        QStringLiteral("ChatAudioFileUrl"),
        QStringLiteral("file:///") + path + QStringLiteral("____audioHistory_2"));
    EXPECT_EQ(window->msgHistoryTab->playingAudio(), QStringLiteral("audioHistory_2"));
    // Counted after the history play, so the comparison below measures only the two refused links.
    const int played = services.played.size();
    window->onClickedLinkUrl_toPalyAudio(QStringLiteral("OtherUrl"), Link(path, 0));
    window->onClickedLinkUrl_toPalyAudio(QStringLiteral("ChatAudioFileUrl"),
                                         Link(folder + MediaId(9) + ".amr", 0));
    EXPECT_EQ(services.played.size(), played);
}

TEST_F(ChatMediaTest, WithoutASoundOutputAClickedVoiceSaysSoAndStillPlays)
{
    const QString path = ArriveVoice(1);
    services.hasAudioOutput = false;
    // Clicked in the view: the user is told, and the voice plays with its progress.
    emit window->msgWidget->signalClickedLinkUrl_toPalyAudio(QStringLiteral("ChatAudioFileUrl"),
                                                             Link(path, 0));
    EXPECT_EQ(services.tips, QStringList{QStringLiteral("请检测您的音频设备是否可用！")});
    EXPECT_EQ(services.played, QStringList{path});
    EXPECT_TRUE(Playing(QStringLiteral("audio_0")));
    // A click on it while it plays stops it, with no second word.
    emit window->msgWidget->signalClickedLinkUrl_toPalyAudio(QStringLiteral("ChatAudioFileUrl"),
                                                             Link(path, 0));
    EXPECT_EQ(services.stops, 1);
    EXPECT_EQ(services.played, QStringList{path});
    EXPECT_EQ(services.tips.size(), 1) << "a click that stops tells nothing";
    // A play nobody clicked (the automatic chain) tells nothing.
    services.tips.clear();
    window->onClickedLinkUrl_toPalyAudio(QStringLiteral("ChatAudioFileUrl"), Link(path, 0));
    EXPECT_TRUE(services.tips.isEmpty());
    // The two plays are the first click and the direct call; the click between them only stopped
    // the voice.
    EXPECT_EQ(services.played.size(), 2);
}

TEST_F(ChatMediaTest, TheNextRegisteredVoicePlaysAfterOneEndsOnlyWhileTheWindowIsActive)
{
    const QString a = ArriveVoice(1);
    const QString b = ArriveVoice(2);
    const QString c = ArriveVoice(3);
    EXPECT_EQ(window->registeredAudioAnchors(), (QList<int>{0, 1, 2}));
    window->onClickedLinkUrl_toPalyAudio(QStringLiteral("ChatAudioFileUrl"), Link(a, 0));
    End(a);
    // The next voice is not started within the event call itself, so the test waits for the second
    // play.
    ASSERT_TRUE(mireltest::WaitFor([&] { return services.played.size() == 2; }));
    EXPECT_EQ(services.played.last(), b);
    EXPECT_TRUE(Playing(QStringLiteral("audio_1")));
    EXPECT_FALSE(Playing(QStringLiteral("audio_0")));

    // The window must lose activation before b ends, since that is when the chain decides whether
    // to go on.
    SetActive(false);
    End(b);
    // That nothing plays cannot be awaited, so the event loop runs for 300 ms to give a wrongly
    // started voice time to show up.
    QTest::qWait(300);
    EXPECT_EQ(services.played.size(), 2);

    SetActive(true);
    // Called directly, the slot plays c before it returns, hence no wait. The chain resumes after
    // b, the last voice played, and not from the start.
    window->slotAutoPlay();
    ASSERT_EQ(services.played.size(), 3);
    EXPECT_EQ(services.played.last(), c);
    // c is the last registered voice, so its end starts nothing: the chain does not wrap round to
    // a.
    End(c);
    QTest::qWait(300);
    EXPECT_EQ(services.played.size(), 3);

    // A voice that comes back with its file plays at once while the chain is on.
    const QString d = ArriveVoice(4);
    CMessage again = services.stored.value(MediaId(4));
    // The same message a second time, no longer new and now with its source file, stands for a
    // finished download.
    again.m_bNewArrival = false;
    again.m_multiMediaInfo.m_strSrcFile = d;
    window->appendRecvMessage(again, QStringLiteral("Bob"));
    ASSERT_EQ(services.played.size(), 4);
    EXPECT_EQ(services.played.last(), d);
}

TEST_F(ChatMediaTest, MediaEventsSetTheRecordVideoAndCallButtons)
{
    // Each row puts all three buttons into startEnabled, sends one event and compares the states
    // after it. In the first row, event 0 of type 3 finds all three on, leaves voice on and turns
    // video and call off. Type 2 is voice and type 3 video, as in the messages' media info.
    const struct
    {
        int event;
        int type;
        bool startEnabled;
        bool busy;
        bool voice, video, call;
    } cases[] = {
        {0, 3, true, false, true, false, false},   {0, 2, true, false, true, true, true},
        {3, 3, false, false, false, true, true},   {3, 3, false, true, false, false, false},
        {4, 2, true, false, false, false, false},  {5, 2, false, false, true, true, true},
        {5, 3, false, true, false, false, false},  {6, 3, true, false, true, false, false},
        {7, 3, true, false, false, true, false},   {8, 3, false, false, true, true, true},
        {9, 10, true, false, false, false, false}, {10, 10, false, true, false, false, false},
    };
    for (const auto& c : cases) {
        // Busy is cleared before the buttons are preset and set again only just before the event,
        // so a row's busy flag bears on the event alone. Event 3 of type 3 shows the difference:
        // idle it turns video and call on, busy it leaves all three off.
        services.mediaBusy = false;
        window->msgWidget->SetAudioEnable(c.startEnabled);
        window->msgWidget->SetVedioEnable(c.startEnabled);
        window->AudioVedioSetVoIP(c.startEnabled);
        services.mediaBusy = c.busy;
        window->slotMediaEvent(c.event, c.type, QStringLiteral("/tmp/m"));
        EXPECT_EQ(voiceButton()->isEnabled(), c.voice) << c.event << " " << c.type;
        EXPECT_EQ(videoButton()->isEnabled(), c.video) << c.event << " " << c.type;
        EXPECT_EQ(callButton()->isEnabled(), c.call) << c.event << " " << c.type;
    }
    // Unlocked while idle: the call button follows 1500 ms later, and the ownership is given up.
    services.mediaBusy = false;
    // Emptied so that the list holds only what the lock and unlock below add.
    services.claimed.clear();
    window->slotMediaEvent(9, 10, QString());
    window->slotMediaEvent(10, 10, QString());
    EXPECT_TRUE(voiceButton()->isEnabled());
    EXPECT_FALSE(callButton()->isEnabled());
    EXPECT_EQ(services.claimed, QList<int>{0});
    EXPECT_TRUE(mireltest::WaitFor([&] { return callButton()->isEnabled(); }));
}

TEST_F(ChatMediaTest, ARecordingReportsOneToSixtySeconds)
{
    // Milliseconds are cut to whole seconds and kept within 1 to 60: 500 would be 0 and becomes 1,
    // 12345 gives 12, and 75000 would be 75 and becomes 60.
    const struct
    {
        int ms;
        int seconds;
    } cases[] = {{500, 1}, {12345, 12}, {75000, 60}};
    for (const auto& c : cases) {
        window->slotMediaEvent(4, 3, QStringLiteral("/tmp/rec.mp4"));
        window->slotMediaRecordFinished(QStringLiteral("/tmp/rec.mp4"), 3, c.ms);
        EXPECT_EQ(window->recordedSeconds(), c.seconds) << c.ms;
    }
    // A finish for a file other than the one being recorded is ignored; taken, its 5000 ms would
    // have changed the 60 to 5.
    window->slotMediaRecordFinished(QStringLiteral("/tmp/other.mp4"), 3, 5000);
    EXPECT_EQ(window->recordedSeconds(), 60);
}

TEST_F(ChatMediaTest, VideoLinksAndUploads)
{
    const QString link =
        QStringLiteral("file:////data/Users/alice/Video/") + MediaId(5) + QStringLiteral(".mp4");
    // No record is stored under the id in the file name yet, so the video counts as deleted by the
    // user.
    window->onClickedLinkUrl_toPalyVideo(QStringLiteral("ChatVideoFileUrl"), link);
    EXPECT_EQ(services.tips.last(), MediaU("此视频已被您删除，无法进行播放"));
    CMessage video = Received(MediaId(5), QString());
    video.m_multiMediaInfo.m_eType = 3;
    video.m_multiMediaInfo.m_strUUID = MediaId(5) + QStringLiteral(".mp4");
    services.stored.insert(MediaId(5), video);
    // While a video is being recorded the link is refused and the page gets no play data; the same
    // link works once the flag is cleared.
    services.videoRecording = true;
    window->onClickedLinkUrl_toPalyVideo(QStringLiteral("ChatVideoFileUrl"), link);
    EXPECT_TRUE(window->Videotab->playInfo().isEmpty());
    services.videoRecording = false;
    window->onClickedLinkUrl_toPalyVideo(QStringLiteral("ChatVideoFileUrl"), link);
    EXPECT_EQ(window->Videotab->playInfo(),
              (QStringList{MediaId(5), QStringLiteral("bob"), QStringLiteral("friend")}));
    EXPECT_FALSE(videoButton()->isEnabled());

    // The snapshot's upload failing marks the page; the video's own upload of the shown file ends it.
    window->Videotab->setVideoUploadingState(QString());
    // The last argument tells the snapshot's upload from the video's own, and the status is 1 for
    // a failure and 0 for success.
    window->onMessageMultiMediaFileUploadEvent(video, 1, true);
    EXPECT_EQ(window->videoState(), 2);
    ASSERT_NE(window->Videotab->snapLabel(), nullptr);
    EXPECT_EQ(window->Videotab->snapLabel()->shownText(), MediaU("上传视频失败"));
    // The page's own recording is the one whose upload counts (compared without case).
    window->Videotab->switchToRecordMode();
    // The page's own button starts a recording, which gives the page the file path that the
    // uploads below are compared with.
    emit window->Videotab->m_pUi->buttonGroup_0->clicked(1);
    const QString recorded = window->Videotab->videoFilePath();
    ASSERT_FALSE(recorded.isEmpty());
    video.m_multiMediaInfo.m_strSrcFile = QStringLiteral("/data/other.mp4");
    window->onMessageMultiMediaFileUploadEvent(video, 0, false);
    EXPECT_NE(window->videoState(), 3);
    video.m_multiMediaInfo.m_strSrcFile = recorded.toUpper();
    window->onMessageMultiMediaFileUploadEvent(video, 0, false);
    EXPECT_EQ(window->videoState(), 3);
}

TEST_F(ChatMediaTest, CallStatusLines)
{
    // The duration is split at its colons: 01:02 has no hour part, 1:02:03 puts the hour in front,
    // and an empty time reads as zero minutes and seconds. Who ended the call matters only for
    // code 2 in these rows. Code 9 is left out because it goes through OnVoipStatusChanged below.
    const struct
    {
        int code;
        const char* time;
        bool endedByMe;
        const char* line;
    } cases[] = {
        {1, "", false, "无人接听"},
        {2, "01:02", true, "您中止了语音通话， 通话时长：01分02秒"},
        {2, "", false, "对方中止了语音通话， 通话时长：00分00秒"},
        {2, "1:02:03", false, "对方中止了语音通话， 通话时长：1小时02分03秒"},
        {3, "", false, "呼叫失败"},
        {4, "", false, "您取消了呼叫"},
        {5, "", false, "未接来电"},
        {6, "", false, "好友方网络不支持语音通话"},
        {7, "", false, "好友客户端不支持语音通话"},
        {8, "", false, "呼叫超时"},
        {10, "", false, "好友忙"},
    };
    for (const auto& c : cases) {
        window->OnShowVoipNoteAndTime(c.code, MediaU(c.time), c.endedByMe);
        EXPECT_TRUE(PageText().contains(MediaU(c.line))) << c.code << " " << c.line;
        ASSERT_FALSE(services.notices.isEmpty());
        // The newest notice pins the line to this row, which a search through the whole page text
        // could not do.
        EXPECT_EQ(services.notices.last()[1], MediaU(c.line));
    }
    // Code 9 shows the peer offline, unless it is reachable by short message.
    window->OnVoipStatusChanged(9);
    EXPECT_TRUE(PageText().contains(MediaU("对方不在线")));
    // SetUp made bob present with 7, so the 8 here was written by the window. With 10, reachable
    // by short message, the value has to stay.
    EXPECT_EQ(services.presence.value(QStringLiteral("bob")), 8);
    services.presence[QStringLiteral("bob")] = 10;
    window->OnVoipStatusChanged(9);
    EXPECT_EQ(services.presence.value(QStringLiteral("bob")), 10);
}

TEST_F(ChatMediaTest, CallsWithoutAnEngineFailAndAnsweringWarnsOfTheVideoPage)
{
    QSignalSpy started(window, &KovChatDlg::signalVoipStarted);
    window->onTitleBarFunctionButtonClicked(5, QStringLiteral("bob"));
    EXPECT_TRUE(PageText().contains(MediaU("呼叫失败")));
    EXPECT_FALSE(window->IsVoiping());
    // The attempt first locks and, having failed, unlocks again, so a call that never began does
    // not keep the devices.
    EXPECT_EQ(services.unlocks.first(), false);
    EXPECT_EQ(services.unlocks.last(), true);
    EXPECT_TRUE(callButton()->isEnabled());

    // The video page's states, reached as the media manager and the user reach them.
    KOVXU::VideoWidget* page = window->Videotab;
    // The rows run in order on one page, each starting from the state the row before it left. The
    // last one brings the page back to 0, where answering a call has nothing to warn about.
    const struct
    {
        int state;
        const char* warning;
        std::function<void()> reach;
    } cases[] = {
        {1, "接听将关闭视频预览窗口哦。",
         [&] {
             // The page is reset first, then told of a preview in its own window: the event
             // carries that window's id as text. It goes through videoMedia, the video page's
             // manager, not through the window's services.
             page->resetVideo();
             emit videoMedia.MediaEvent(7, 3, QString::number(page->videoWindowId()));
         }},
        {3, "接听将终止当前的视频录制哦。", [&] { emit page->m_pUi->buttonGroup_0->clicked(1); }},
        {6, "接听将终止当前的视频播放哦。", [&] { page->setVideoDownloadingState(); }},
        {7, "接听将终止当前的视频播放哦。", [&] { page->PlayVideo(QStringLiteral("/tmp/own.mp4"), {}); }},
        {0, "", [&] { emit videoMedia.MediaEvent(0, 3, QStringLiteral("/tmp/other.mp4")); }}};
    for (const auto& c : cases) {
        c.reach();
        ASSERT_EQ(page->videoState(), c.state);
        bool busy = false;
        window->OnGetRecordVideoStatus(busy);
        EXPECT_EQ(busy, c.state != 0) << c.state;
        EXPECT_EQ(window->voipcallwidget->mediaWarning(), MediaU(c.warning)) << c.state;
    }

    // Style 4 marks the peer as in a call with the user; style 0 ends that and restarts its timer.
    window->OnVoipStyleChanged(4);
    EXPECT_TRUE(window->IsVoiping());
    EXPECT_EQ(services.hermits, QStringList{QStringLiteral("bob")});
    // The mark is set during the call so that its end has something to restore; the signal is
    // expected once.
    window->markRestoreBlockedStatus();
    QSignalSpy restored(window, &KovChatDlg::signalRestoreBlockedStatus);
    window->OnVoipStyleChanged(0);
    EXPECT_FALSE(window->IsVoiping());
    EXPECT_EQ(services.hermitTimers, QStringList{QStringLiteral("bob")});
    EXPECT_EQ(restored.count(), 1);
    EXPECT_FALSE(started.isEmpty());
}
