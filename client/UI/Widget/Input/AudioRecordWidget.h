// The bar with which the user records a voice clip of at most about a minute and then sends or
// discards it. It records an AMR file into the user's audio folder through the media manager,
// counts the seconds on a progress bar and in a "n/60秒" label, and hands the finished file to
// its host with one signal; the host decides what to send (a chat voice message, a broadcast clip).
//
// Hosts hide it until a recording starts, check for an audio input device first, and call
// beginRecord and show() only while it is hidden. It only ever stops the recording it started
// itself, so two widgets (a chat window and the broadcast composer) never stop each other's.
//
// GUI thread only.
#pragma once

#include "client/api/MediaManager.h"

#include <QtWidgets/QWidget>

class QTimer;

namespace KOVXU {

class AudioRecordWidget : public QWidget
{
    Q_OBJECT
public:
    // Seconds after which the recording stops by itself.
    static constexpr int kLimitSeconds = 60;

    explicit AudioRecordWidget(QWidget* parent = nullptr);
    ~AudioRecordWidget() override;

    // The account whose audio folder receives the recordings; set by the host before recording.
    void setUserId(const QString& userId) { m_userId = userId; }
    // Starts a recording into a new file; false (with the status label saying so) when the media
    // manager refuses it. The host shows the widget itself.
    bool beginRecord();
    // The seconds counted, at least 1 (a clip is never reported shorter than a second).
    int recordSeconds();
    // Stops the own recording without sending and hides the bar; the file stays on disk.
    void cancelRecord();
    void setSendButtonText(const QString& text);
    // The full path of the current recording; empty before the first and after a send.
    QString currentFile() const { return m_file; }

signals:
    // A finished recording: its full path and the message local id (the file's base name).
    void signalToSendedVoiceRecordFile(const QString& file, const QString& messageId);

public slots:
    void onClicekdRecordButtonGroup(int id);
    void onClickSendButton();
    void onClickCancelButton();
    void onRecordAudioTimerOut();
    void slotMediaEvent(E_MediaEventType event, MultiMediaFileType type, const QString& parameter);

private:
    // Stops the media manager's audio recording only when it is this widget's file.
    void stopOwnRecord();
    void resetDisplay();

    struct Form;
    Form* m_form;
    int m_seconds = 0;
    QTimer* m_timer;
    QString m_file;
    QString m_userId;
};

}  // namespace KOVXU
