// The parts of the chat window that belong to other windows of the program and are not built
// yet, in the least form the chat window and the chat area need: the voice recorder of the chat
// area and the right-hand panel's call page (the message history page is MsgHistoryListWidget,
// the video page VideoWidget).
// Each keeps the operations and signals the window uses, does nothing of its own and is replaced
// by the real widget when that exists (the window reaches them only through these members).
//
// GUI thread only.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

namespace KOVXU {

// The voice recorder above the input panel: hidden until a recording starts.
class ChatVoiceRecorder : public QWidget
{
    Q_OBJECT
public:
    explicit ChatVoiceRecorder(QWidget* parent = nullptr);

    // Starts a recording (none: there is no recorder yet) and shows the bar.
    void beginRecord();
    // Ends the recording without sending and hides the bar.
    void cancelRecord();
    // Seconds of the last recording, at least 1 once one was made; 0 before.
    int recordSeconds() const { return m_seconds; }
    void setRecordSeconds(int seconds) { m_seconds = seconds; }

signals:
    // A finished recording to send: the file and its message id.
    void signalToSendedVoiceRecordFile(QString file, QString messageId);

private:
    int m_seconds = 0;
};

// The voice call panel on page 3, in its least form: there is no call engine yet, so a call that
// starts fails at once (status 3, "呼叫失败") and the style goes back to 0; an incoming call can be
// answered or rejected only as a style change.
class ChatCallPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ChatCallPanel(QWidget* parent = nullptr);

    // Sets the style and emits sgnl_VoipStyleChanged.
    void setStyle(int style);
    int style() const { return m_style; }
    void setCallInfo(const QString& callId, const QString& peerUserId);
    QString peer() const { return m_peer; }
    QString callId() const { return m_callId; }
    void setSessionId(int id) { m_sessionId = id; }
    void setAcceptWarning(const QString& text) { m_warning = text; }
    QString acceptWarning() const { return m_warning; }
    void setOwnerDialog(QWidget* owner) { m_owner = owner; }
    // Ends a running call.
    void EndVoip(bool byUser = false);

signals:
    void sgnl_DisableVoipButton(bool running, bool peerUnknown);
    void sgnl_DisplayNote(int code);
    void sgnl_DisplayNoteAndTime(int code, QString time, bool endedByMe);
    void sgnl_AddVoipCallToSession();
    void sgnl_IsRecordingVideo(bool& busy);
    void sgnl_CloseRightWidget();
    void sgnl_VoipStyleChanged(int style);

public slots:
    void slt_StartCall();
    void slt_Accept();
    void slt_Reject();

private:
    int m_style = 0;
    int m_sessionId = 0;
    QString m_peer;
    QString m_callId;
    QString m_warning;
    QWidget* m_owner = nullptr;
};

}  // namespace KOVXU
