// The parts of the chat window that belong to other windows of the program and are not built
// yet, in the least form the chat window and the chat area need: the voice recorder of the chat
// area, and the right-hand panel's message history, file transfer, video message and call pages.
// Each keeps the operations and signals the window uses, does nothing of its own and is replaced
// by the real widget when that exists (the window reaches them only through these members).
//
// GUI thread only.
#pragma once

#include <QtCore/QString>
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

// The message history page (page 0).
class ChatHistoryPane : public QWidget
{
    Q_OBJECT
public:
    explicit ChatHistoryPane(QWidget* parent = nullptr);

    // Loads the peer's stored conversation from page `page` on.
    void showHistory(const QString& peerUserId, int page);
    void resetView();
    // Deletes one stored message after asking.
    void clearSignleMsgByMsgID(const QString& msgId);
    QString shownPeer() const { return m_peer; }

signals:
    void signalClickedAudioFileFromMsgHistory(QString scheme, QString data);
    void signalClickedVidoFileFromMsgHistory(QString scheme, QString data);
    void signalClickedLinkUrl_toDelete_aMsgHistory(QString scheme, QString data);
    void signalDoubleMsgBody(QString msgId);
    void signalShareHistoryFriendChatWidget(QString data);
    void signalShareHistoryBroadcast(QString data);
    void signalHistoryDeleted(QString msgId);
    void signalHistoryClear();

private:
    QString m_peer;
};

// The file transfer page (page 1).
class ChatFilePane : public QWidget
{
    Q_OBJECT
public:
    explicit ChatFilePane(QWidget* parent = nullptr);

    // Removes every transfer row.
    void closeAllItems() {}
    int itemCount() const { return 0; }

signals:
    void sigAcceptFile(QString sessionId);
    void sigReAcceptFile(QString sessionId);
    void sigRejectFile(QString sessionId);
    void sigCancelFile(QString sessionId);
};

// The video message page (page 2).
class ChatVideoPane : public QWidget
{
    Q_OBJECT
public:
    explicit ChatVideoPane(QWidget* parent = nullptr);

    // 7 while a video plays.
    int state() const { return 0; }
    void resetVideo() {}
    // Switches to record mode; -1 when no camera can record.
    int startRecordMode() { return -1; }
    void releaseVideoWindow() {}
    void stopPlayingVideo() {}
    void stopRecordVideo() {}
    void setSendVideoButtonEnabled(bool enabled) { m_sendEnabled = enabled; }
    bool sendVideoButtonEnabled() const { return m_sendEnabled; }

signals:
    void signalRequestDownloadVideo(QStringList data);
    void signalStopToPlayVidoe();
    void signalStartRecodVedio();
    void signalSendRecordedVideoFile(QString snapshot, QString file, QString messageId);
    void Signal_UploadFailed(QString messageId);

private:
    bool m_sendEnabled = true;
};

// The voice call panel on page 3. There are no calls yet: a call never runs.
class ChatCallPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ChatCallPanel(QWidget* parent = nullptr);

    void setStyle(int style) { m_style = style; }
    int style() const { return m_style; }
    void setCallInfo(const QString& callId, const QString& peerUserId);
    QString peer() const { return m_peer; }
    // Ends a running call (none runs).
    void EndVoip(bool byUser = false);

signals:
    void sgnl_CloseRightWidget();

private:
    int m_style = 0;
    QString m_peer;
};

}  // namespace KOVXU
