// The call panel over recorded VoIP services: the controls of each style, an outgoing and an
// incoming call driven by the VoIP client's events, the notes it reports, the events it ignores,
// the tip while the media is busy, muting, and the ring tone's file.
#include "client/UI/Widget/Voip/VoipCallDlg.h"

#include "client/UI/Widget/SignalShowWidget.h"
#include "client/UI/Widget/Voip/KovVoiceSliderWidget.h"
#include "client/UI/Widget/Voip/VoipCallTipDlg.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "tests/client/UI/Widget/Voip/FakeVoipServices.h"
#include "tests/client/UI/common/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <memory>

namespace {

using KOVXU::VoipCallDlg;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// The VoIP client's event document.
QByteArray Event(const char* type, int session, const char* remote, int error = -1, int quality = -1)
{
    QByteArray doc = QByteArray("<rcs-voip><event type=\"") + type + "\"><session-id>" +
                     QByteArray::number(session) + "</session-id><remote-id>" + remote + "</remote-id>";
    if (error >= 0)
        doc += "<error-code>" + QByteArray::number(error) + "</error-code>";
    if (quality >= 0)
        doc += "<net-quality>" + QByteArray::number(quality) + "</net-quality>";
    return doc + "</event></rcs-voip>";
}

class CallPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources.isValid());
        services.resources = resources.path() + "/";
        ASSERT_TRUE(QDir().mkpath(resources.path() + "/Audio"));
        QFile ring(resources.path() + "/Audio/voip_ring.wav");
        ASSERT_TRUE(ring.open(QIODevice::WriteOnly));
        ring.write("RIFF");
        ring.close();
        chat.resize(500, 300);
        panel = new VoipCallDlg(&chat);
        panel->setStyle(0);
        panel->setChatWindow(&chat);
        panel->setCallInfo(QString(), QStringLiteral("bob"));
        notes = std::make_unique<QSignalSpy>(panel, &VoipCallDlg::sgnl_DisplayNote);
        timed = std::make_unique<QSignalSpy>(panel, &VoipCallDlg::sgnl_DisplayNoteAndTime);
        services.calls.clear();
    }

    void Send(const QByteArray& document)
    {
        KovBaseEvent event(0xB009, 0, document);
        QCoreApplication::sendEvent(panel, &event);
    }
    QWidget* Child(const char* name) const { return panel->findChild<QWidget*>(QString::fromLatin1(name)); }
    QString TipText() const { return panel->findChild<QLabel*>(QStringLiteral("textTip"))->text(); }
    // The visible controls, in the form's order.
    QStringList Shown() const
    {
        QStringList shown;
        for (const char* name : {"textTip", "voiceWidget", "signalTimeWidget", "CancelButton", "acceptButton",
                                 "rejectButton", "closeButton"}) {
            if (!Child(name)->isHidden())
                shown << QString::fromLatin1(name);
        }
        return shown;
    }
    void StartOutgoing()
    {
        panel->slt_StartCall();
        Send(Event("ringing", 7, "bob"));
        Send(Event("talking", 7, "bob"));
    }

    QTemporaryDir resources;
    FakeVoipServices services;
    QWidget chat;
    VoipCallDlg* panel = nullptr;
    std::unique_ptr<QSignalSpy> notes;
    std::unique_ptr<QSignalSpy> timed;
};

TEST_F(CallPanel, EachStyleShowsItsControls)
{
    const struct
    {
        int style;
        QStringList shown;
        const char* text;
    } cases[] = {
        {0, {}, nullptr},
        {1, {"textTip", "CancelButton"}, "正在连接……"},
        {2, {"textTip", "CancelButton"}, "正在呼叫……"},
        {3, {"textTip", "acceptButton", "rejectButton"}, "来电……"},
        {4, {"voiceWidget", "signalTimeWidget", "closeButton"}, nullptr},
    };
    QSignalSpy styles(panel, &VoipCallDlg::sgnl_VoipStyleChanged);
    for (const auto& c : cases) {
        panel->setStyle(c.style);
        EXPECT_EQ(Shown(), c.shown) << c.style;
        if (c.text)
            EXPECT_EQ(TipText(), U(c.text)) << c.style;
        EXPECT_EQ(panel->talking(), c.style == 4);
        EXPECT_EQ(styles.last().at(0).toInt(), c.style);
    }
    // Peer names never reach a label as rich text.
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("textTip"))->textFormat(), Qt::PlainText);
}

// A page squeezed to its minimum height, as the chat window's crowded right column does, still
// shows the controls of its style one below the other.
TEST_F(CallPanel, EachStyleKeepsItsControlsApartAtItsMinimumHeight)
{
    // The chat window's form lets the page shrink to 30 pixels.
    panel->setMinimumSize(0, 30);
    chat.resize(160, 400);
    chat.show();
    for (int style : {1, 2, 3, 4, 0}) {
        panel->setStyle(style);
        panel->resize(qMax(100, panel->minimumSizeHint().width()), panel->minimumHeight());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_GE(panel->minimumHeight(), 30) << style;
        QList<QRect> places;
        for (const char* name :
             {"textTip", "voiceWidget", "CancelButton", "acceptButton", "rejectButton", "closeButton"}) {
            QWidget* w = Child(name);
            if (w->isHidden())
                continue;
            const QRect place(w->mapTo(panel, QPoint(0, 0)), w->size());
            EXPECT_TRUE(panel->rect().contains(place))
                << style << " " << name << " " << place.x() << "," << place.y() << " " << place.width() << "x"
                << place.height() << " in " << panel->width() << "x" << panel->height();
            for (const QRect& other : places)
                EXPECT_FALSE(place.intersects(other)) << style << " " << name;
            places << place;
        }
    }
}

TEST_F(CallPanel, OutgoingCallRingsTalksAndEndsByThePeer)
{
    QSignalSpy added(panel, &VoipCallDlg::sgnl_AddVoipCallToSession);
    panel->slt_StartCall();
    EXPECT_EQ(services.calls.mid(0, 3), (QStringList{"call bob", "add 7 bob", "caller 7 bob 1"}));
    EXPECT_EQ(panel->style(), 1);
    EXPECT_EQ(TipText(), U("正在连接……"));
    Send(Event("ringing", 7, "bob"));
    EXPECT_EQ(panel->style(), 2);
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(services.Calls("ring ").size(), 1) << "ring-back";
    Send(Event("netquality", 7, "bob", -1, 2));
    EXPECT_EQ(panel->findChild<eLum::SignalShowWidget*>(QStringLiteral("SignalWidget"))->level(), 2);
    Send(Event("talking", 7, "bob"));
    EXPECT_EQ(panel->style(), 4);
    EXPECT_TRUE(services.calls.contains("hermit bob"));
    EXPECT_TRUE(services.calls.contains("stopring"));
    // The talk time counts by the timer.
    for (int i = 0; i < 65; ++i)
        panel->slt_UpdateTimer();
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("tmrLabel"))->text(), QStringLiteral("01:05"));
    // The peer hangs up: note 2 with the time, not by this user; the session id stays.
    Send(Event("closing", 7, "bob"));
    EXPECT_EQ(panel->style(), 0);
    ASSERT_EQ(timed->count(), 1);
    EXPECT_EQ(timed->at(0), (QList<QVariant>{2, QStringLiteral("01:05"), false}));
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("tmrLabel"))->text(), QStringLiteral("00:00"));
    EXPECT_EQ(panel->sessionId(), 7);
    // A second "closing" in style 0 changes nothing.
    Send(Event("closing", 7, "bob"));
    EXPECT_EQ(timed->count(), 1);
    EXPECT_EQ(notes->count(), 0);
}

TEST_F(CallPanel, HangingUpAndCancellingReportTheirNotes)
{
    StartOutgoing();
    panel->slt_UpdateTimer();
    panel->slt_Close();
    ASSERT_EQ(timed->count(), 1);
    EXPECT_EQ(timed->at(0), (QList<QVariant>{2, QStringLiteral("00:01"), true}));
    EXPECT_TRUE(services.calls.contains("close 7"));
    EXPECT_TRUE(services.calls.contains("hermittimer bob"));
    EXPECT_EQ(panel->sessionId(), -1);
    // A cancelled attempt of the caller is note 4; a rejection of the caller's attempt note 3.
    panel->slt_StartCall();
    panel->slt_Cancel();
    EXPECT_EQ(notes->last().at(0).toInt(), 4);
    panel->slt_StartCall();
    panel->EndVoip();
    EXPECT_EQ(notes->last().at(0).toInt(), 3);
    // EndVoip(false) only logs; EndVoip(true) hangs up a talking call.
    StartOutgoing();
    panel->EndVoip(false);
    EXPECT_EQ(panel->style(), 4);
    panel->EndVoip(true);
    EXPECT_EQ(panel->style(), 0);
    EXPECT_EQ(timed->count(), 2);
}

TEST_F(CallPanel, RefusedCallFailsAtOnce)
{
    services.nextSession = -1;
    panel->slt_StartCall();
    EXPECT_EQ(panel->style(), 0);
    ASSERT_EQ(notes->count(), 1);
    EXPECT_EQ(notes->at(0).at(0).toInt(), 3);
    EXPECT_TRUE(services.Calls("add").isEmpty());
}

TEST_F(CallPanel, WithoutASoundDeviceTheCallIsToldOnceAndGoesOn)
{
    // Both sides of a call with sound devices hear nothing of the warning.
    panel->slt_StartCall();
    EXPECT_FALSE(services.calls.contains("nosound"));
    panel->slt_Cancel();

    services.soundDevices = false;
    services.calls.clear();
    panel->slt_StartCall();
    EXPECT_EQ(services.calls, (QStringList{"call bob", "add 7 bob", "caller 7 bob 1", "nosound"}));
    EXPECT_EQ(panel->style(), 1) << "the call is placed all the same";
    Send(Event("ringing", 7, "bob"));
    Send(Event("talking", 7, "bob"));
    EXPECT_EQ(services.calls.count("nosound"), 1) << "told as the call was placed, not again";
    panel->slt_Close();

    // Answering: the call is taken, then the user is told.
    ASSERT_TRUE(uitest::ShowActive(&chat));
    services.calls.clear();
    Send(Event("alerting", 9, "bob"));
    panel->slt_Accept();
    EXPECT_TRUE(services.calls.contains("accept 9"));
    EXPECT_GT(services.calls.indexOf("nosound"), services.calls.indexOf("accept 9"));
    EXPECT_EQ(services.calls.count("nosound"), 1);
}

TEST_F(CallPanel, ErrorsEndTheCallWithTheirNote)
{
    const struct
    {
        int code;
        int note;
    } cases[] = {{10001, 7},  {10002, 6}, {10003, 3}, {10004, 10}, {10005, 8}, {10006, 9},
                 {30001, 10}, {30005, 8}, {30006, 1}, {30007, 5},  {12345, 3}};
    for (const auto& c : cases) {
        panel->slt_StartCall();
        Send(Event("ringing", 7, "bob"));
        Send(Event("error", 7, "bob", c.code));
        EXPECT_EQ(panel->style(), 0) << c.code;
        EXPECT_EQ(notes->last().at(0).toInt(), c.note) << c.code;
        EXPECT_FALSE(panel->ringing()) << c.code;
    }
}

TEST_F(CallPanel, EventsOfAnotherPeerOrSessionAreIgnored)
{
    panel->slt_StartCall();
    Send(Event("ringing", 7, "carol"));
    Send(Event("ringing", 8, "bob"));
    EXPECT_EQ(panel->style(), 1);
    EXPECT_EQ(notes->count(), 0);
    // Events of another kind on the bus too.
    KovBaseEvent other(0xB008, 0, Event("error", 7, "bob", 10004));
    QCoreApplication::sendEvent(panel, &other);
    EXPECT_EQ(panel->style(), 1);

    // A panel that has no peer yet takes nothing, not even an event without a remote id.
    VoipCallDlg noPeer(&chat);
    QSignalSpy noPeerNotes(&noPeer, &VoipCallDlg::sgnl_DisplayNote);
    noPeer.setStyle(1);
    KovBaseEvent anonymous(
        0xB009, 0, "<rcs-voip><event type=\"error\"><error-code>10004</error-code></event></rcs-voip>");
    QCoreApplication::sendEvent(&noPeer, &anonymous);
    EXPECT_EQ(noPeer.style(), 1);
    EXPECT_EQ(noPeerNotes.count(), 0);

    // Two chat windows: an event on the bus reaches both panels, and only bob's reacts.
    QWidget carolChat;
    VoipCallDlg carolPanel(&carolChat);
    carolPanel.setCallInfo(QString(), QStringLiteral("carol"));
    KovEventMgr::Post(new KovBaseEvent(0xB009, 0, Event("ringing", 7, "bob")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->style() == 2; }, 5000));
    EXPECT_EQ(carolPanel.style(), 0);
}

TEST_F(CallPanel, IncomingCallInFrontRingsAndIsAnswered)
{
    ASSERT_TRUE(uitest::ShowActive(&chat));
    QSignalSpy closeRight(panel, &VoipCallDlg::sgnl_CloseRightWidget);
    Send(Event("alerting", 9, "bob"));
    EXPECT_EQ(panel->style(), 3);
    EXPECT_EQ(panel->sessionId(), 9);
    EXPECT_EQ(closeRight.count(), 1);
    EXPECT_FALSE(panel->callId().isEmpty());
    EXPECT_TRUE(panel->ringing());
    EXPECT_EQ(services.ringBytes, QFile::encodeName(resources.path() + "/Audio/voip_ring.wav"));
    // The callee's talk time starts with the answer: no "talking" comes on this side.
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("acceptButton")), Qt::LeftButton);
    EXPECT_EQ(panel->style(), 4);
    EXPECT_TRUE(services.calls.contains("accept 9"));
    EXPECT_FALSE(panel->ringing());
    EXPECT_EQ(Shown(), (QStringList{"voiceWidget", "signalTimeWidget", "closeButton"}));
    panel->slt_UpdateTimer();
    EXPECT_EQ(panel->talkSeconds(), 1);
}

TEST_F(CallPanel, IncomingCallBehindOnlyStoresTheSession)
{
    // The chat window is not the active one: the friend list's tip rings instead.
    Send(Event("alerting", 9, "bob"));
    EXPECT_EQ(panel->style(), 0);
    EXPECT_EQ(panel->sessionId(), 9);
    EXPECT_TRUE(services.calls.contains("add 9 bob"));
    EXPECT_TRUE(services.Calls("ring").isEmpty());
    // A rejection before any call was placed or received (role 0) reports note 0; a callee's
    // rejection reports a missed call (note 5).
    VoipCallDlg fresh(&chat);
    QSignalSpy freshNotes(&fresh, &VoipCallDlg::sgnl_DisplayNote);
    fresh.slt_Reject();
    fresh.slt_Cancel();
    EXPECT_EQ(freshNotes.at(0).at(0).toInt(), 0);
    EXPECT_EQ(freshNotes.at(1).at(0).toInt(), 0);
    panel->setStyle(3);
    panel->slt_Reject();
    EXPECT_EQ(notes->last().at(0).toInt(), 5);
}

TEST_F(CallPanel, BothCallingAtOnceKeepOneCallThatEndsOnTheHangUp)
{
    // bob's call comes while this panel's own call rings at him: the panel keeps its call, in
    // front or behind (the friend list's tip rings for bob's).
    ASSERT_TRUE(uitest::ShowActive(&chat));
    panel->slt_StartCall();
    Send(Event("ringing", 7, "bob"));
    Send(Event("alerting", 9, "bob"));
    EXPECT_EQ(panel->style(), 2);
    EXPECT_EQ(panel->sessionId(), 7);
    // The user takes bob's call in the tip: the own call is ended, bob's is the panel's.
    services.calls.clear();
    panel->setSessionId(9);
    panel->slt_Accept();
    EXPECT_EQ(services.calls.mid(0, 3), (QStringList{"close 7", "remove 7", "add 9 bob"}));
    EXPECT_TRUE(services.calls.contains("accept 9"));
    // The own call's end and bob's hang-up: only the second ends the talk, with its time.
    Send(Event("closing", 7, "bob"));
    EXPECT_EQ(panel->style(), 4);
    panel->slt_UpdateTimer();
    Send(Event("closing", 9, "bob"));
    EXPECT_EQ(panel->style(), 0);
    ASSERT_EQ(timed->count(), 1);
    EXPECT_EQ(timed->last().at(0).toInt(), 2);
    EXPECT_EQ(timed->last().at(1).toString(), QStringLiteral("00:01"));
    EXPECT_EQ(panel->talkSeconds(), 0);
}

TEST_F(CallPanel, BusyMediaRingsInOneReusedTip)
{
    services.mediaBusy = true;
    services.showName = QStringLiteral("Bob <i>B</i>");
    ASSERT_TRUE(uitest::ShowActive(&chat));
    Send(Event("alerting", 9, "bob"));
    KOVXU::VoipCallTipDlg* tip = panel->tip();
    ASSERT_TRUE(tip);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_TRUE(tip->ringing());
    EXPECT_EQ(tip->labelText(), U("Bob <i>B</i> 来电……\n\r接听将影响您正在进行的音视频操作哦..."));
    EXPECT_TRUE(Shown().isEmpty()) << "the panel's own controls stay as they were";
    // Every style change hides the tip and stops its ring; the next call reuses it.
    panel->setStyle(0);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_FALSE(tip->ringing());
    Send(Event("alerting", 10, "bob"));
    EXPECT_EQ(panel->tip(), tip);
    EXPECT_TRUE(tip->isVisible());
    // Answered in the tip: the chat window closes its side panel, the devices are asked back.
    QSignalSpy closeRight(panel, &VoipCallDlg::sgnl_CloseRightWidget);
    QTest::mouseClick(tip->findChild<QPushButton*>(QStringLiteral("AcceptButton")), Qt::LeftButton);
    EXPECT_EQ(closeRight.count(), 1);
    EXPECT_EQ(panel->style(), 4);
    EXPECT_TRUE(services.calls.contains("closemedia"));
    EXPECT_TRUE(services.calls.contains("accept 10"));
}

TEST_F(CallPanel, MuteStaysAndUnmuteSendsTheSliderValue)
{
    services.speakerVolume = -1;  // the service is not started: the slider sits at its minimum
    VoipCallDlg fresh(&chat);
    auto* speaker = fresh.findChild<eLum::KovVoiceSliderWidget*>(QStringLiteral("loudspkSlider"));
    auto* mic = fresh.findChild<eLum::KovVoiceSliderWidget*>(QStringLiteral("VoiceSlider"));
    EXPECT_EQ(speaker->value(), 1);
    EXPECT_EQ(speaker->knobX(), 6);
    EXPECT_GT(mic->value(), 30);
    services.calls.clear();
    fresh.slt_ForbidSpk();
    EXPECT_EQ(services.calls, QStringList{"speaker 0"});
    EXPECT_FALSE(speaker->isEnabled());
    // Still muted at the next call.
    fresh.setStyle(4);
    fresh.setStyle(0);
    fresh.setStyle(4);
    EXPECT_FALSE(speaker->isEnabled());
    speaker->setValue(30);
    fresh.slt_ForbidSpk();
    EXPECT_EQ(services.calls.last(), QStringLiteral("speaker %1").arg(speaker->value()));
    EXPECT_TRUE(speaker->isEnabled());
    fresh.slt_ForbidMic();
    fresh.slt_MicChange(70);
    EXPECT_EQ(services.Calls("mic"), (QStringList{"mic 0", "mic 70"}));
}

TEST_F(CallPanel, TalkTimeTexts)
{
    const struct
    {
        int seconds;
        const char* text;
    } cases[] = {{0, "00:00"},      {59, "00:59"},     {309, "05:09"},     {3599, "59:59"},
                 {3600, "1:00:00"}, {3725, "1:02:05"}, {36000, "10:00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(VoipCallDlg::formatTalkTime(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST_F(CallPanel, RingToneNeedsItsFileAndKeepsANonAsciiPath)
{
    // A missing file plays nothing.
    QFile::remove(resources.path() + "/Audio/voip_ring.wav");
    panel->setStyle(2);
    EXPECT_TRUE(services.Calls("ring").isEmpty());
    EXPECT_FALSE(panel->ringing());
    // An install folder with characters outside Latin-1: the path goes over as the file system
    // spells it.
    const QString folder = resources.path() + U("/安装 Mirel/");
    ASSERT_TRUE(QDir().mkpath(folder + "Audio"));
    QFile ring(folder + "Audio/voip_ring.wav");
    ASSERT_TRUE(ring.open(QIODevice::WriteOnly));
    ring.close();
    services.resources = folder;
    panel->setStyle(2);
    EXPECT_TRUE(panel->ringing());
    EXPECT_EQ(services.ringBytes, QFile::encodeName(folder + "Audio/voip_ring.wav"));
    EXPECT_TRUE(QFile::exists(QFile::decodeName(services.ringBytes)));
    panel->setStyle(0);
    EXPECT_EQ(services.calls.last(), QStringLiteral("stopring"));
    EXPECT_FALSE(panel->ringing());
}

}  // namespace
