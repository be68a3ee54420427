// The part of the chat window that belongs to another window of the program and is not built yet,
// in the least form the chat window and the chat area need: the voice recorder of the chat area
// (the right-hand panel's pages are MsgHistoryListWidget, VideoWidget and the call panel
// VoipCallDlg). It keeps the operations and signals the window uses, does nothing of its own and
// is replaced by the real widget when that exists (the window reaches it only through its member).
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

}  // namespace KOVXU
