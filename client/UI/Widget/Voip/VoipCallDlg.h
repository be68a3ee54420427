// The voice-call strip of the one-to-one chat window. A panel belongs to the window's friend: it
// starts, answers, rejects, cancels and hangs up the voice call with that peer through the VoIP
// client, mutes the speaker and the microphone and sets their volumes, shows the network bars and
// the talk time, and plays the ring and ring-back tone. It switches its controls by a style:
// 0 idle, 1 connecting, 2 calling (ring-back), 3 incoming (ringing), 4 talking.
//
// Call progress comes as the VoIP client's events (0xB009) on the event bus, which every panel
// receives from construction to destruction; a panel keeps only the events of its own peer and
// its own session. Outcomes go to the chat window as note numbers (sgnl_DisplayNote,
// sgnl_DisplayNoteAndTime), which it turns into lines of the conversation:
//   0 none, 1 nobody answered, 2 the call ended (with the talk time and whether this user hung
//   up), 3 the call failed, 4 the user cancelled, 5 missed call, 6 the peer's network and 7 the
//   peer's client cannot take calls, 8 timed out, 9 the peer is not online, 10 the peer is busy.
//
// Peer names are shown as plain text. GUI thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <atomic>

class QLabel;
class QPushButton;
class QTimer;

namespace eLum {
class KovVoiceSliderWidget;
class SignalShowWidget;
}  // namespace eLum

namespace KOVXU {

class VoipCallTipDlg;

class VoipCallDlg : public QWidget
{
    Q_OBJECT
public:
    explicit VoipCallDlg(QWidget* parent = nullptr);
    ~VoipCallDlg() override;

    // Stores the chat window unless null.
    void setChatWindow(QWidget* chatWindow);
    void setCallInfo(const QString& callId, const QString& peerId);
    // Stores the session and records it with the friend list; a call of the panel's own that goes
    // on under another session is ended first (the user took the peer's call instead).
    void setSessionId(int sessionId);
    void UnInitSessionID(int sessionId);
    // The panel's own call is placed, ringing or talking under a session.
    bool ownCallGoing() const;
    void CllerInitVoIPData(int nSessionId, const QString& strRemoteId, int nLocalRole);
    void setStyle(int style);
    // End the call from the chat window's side: hang up while talking, else reject (EndVoip()) or
    // cancel (EndVoip(true)); EndVoip(false) only logs.
    void EndVoip();
    void EndVoip(bool netLost);
    void setMediaWarning(const QString& text) { m_mediaWarning = text; }
    QString mediaWarning() const { return m_mediaWarning; }

    int style() const { return m_style; }
    int sessionId() const { return m_sessionId.load(); }
    bool talking() const { return m_talking.load(); }
    int role() const { return m_role; }
    QString peerId() const { return m_peerId; }
    QString callId() const { return m_callId; }
    int talkSeconds() const { return m_talkSeconds; }
    bool ringing() const { return !m_ringStopped; }
    VoipCallTipDlg* tip() const { return m_tip; }
    // The talk-time text of a number of seconds: "mm:ss", or "h:mm:ss" from an hour on.
    static QString formatTalkTime(int seconds);

signals:
    void sgnl_DisableVoipButton(bool running, bool peerUnknown);
    void sgnl_DisplayNote(int note);
    void sgnl_DisplayNoteAndTime(int note, QString talkTime, bool endedByMe);
    void sgnl_AddVoipCallToSession();
    void sgnl_IsRecordingVideo(bool& busy);
    void sgnl_CloseRightWidget();
    void sgnl_VoipStyleChanged(int style);

public slots:
    void slt_StartCall();
    void slt_Accept();
    void slt_Reject();
    void slt_Cancel();
    void slt_Close();
    void slt_UpdateTimer();
    void slt_ForbidSpk();
    void slt_ForbidMic();
    void slt_SpkChange(int value);
    void slt_MicChange(int value);
    void slt_NetChange(int level);

protected:
    void customEvent(QEvent* event) override;

private:
    void setupForm();
    void startRing();
    void stopRing();
    void showBusyMediaTip();
    // The page's minimum height: what the current style shows, at least 30 pixels.
    void fitHeightToStyle();
    // The "closing" of the peer's side: style 0 and note 2 with the talk time, not by this user.
    void endedByPeer();
    // The talk timer stopped, the seconds reset and the label back at "00:00"; the label's text.
    QString resetTalkTime();
    // Tells the user when a sound device is missing; the call goes on.
    void warnWithoutSoundDevice();
    // The note of an error code of the VoIP client.
    static int noteForError(int code);

    QPointer<QWidget> m_chatWindow;
    int m_style = 0;
    QTimer* m_talkTimer = nullptr;
    int m_talkSeconds = 0;
    int m_micVolume = 0;
    int m_spkVolume = 0;
    QString m_peerId;
    QString m_callId;
    int m_role = 0;
    bool m_speakerOn = true;
    bool m_micOn = true;
    bool m_mediaBusyAtRing = false;
    VoipCallTipDlg* m_tip = nullptr;
    QString m_mediaWarning;
    std::atomic<int> m_sessionId{-1};
    bool m_ringStopped = true;
    std::atomic<bool> m_talking{false};

    QLabel* textTip = nullptr;
    QWidget* voiceWidget = nullptr;
    QPushButton* loudspkButton = nullptr;
    eLum::KovVoiceSliderWidget* loudspkSlider = nullptr;
    QPushButton* voiceButton = nullptr;
    eLum::KovVoiceSliderWidget* VoiceSlider = nullptr;
    QWidget* buttomWidget = nullptr;
    QWidget* signalTimeWidget = nullptr;
    eLum::SignalShowWidget* SignalWidget = nullptr;
    QLabel* tmrLabel = nullptr;
    QWidget* widget = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* acceptButton = nullptr;
    QPushButton* rejectButton = nullptr;
    QPushButton* closeButton = nullptr;
};

}  // namespace KOVXU
