// The voice-recording strip of the send-to-many dialog, in the place of the voice message
// widgets of the chat windows (which this program does not have yet): it shows that a recording
// runs, and hands a finished recording on with its message id (the 36 characters that start 6
// after "Audio" in the file's path) and its length in whole seconds. GUI thread only.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

namespace KOVXU {

class VoiceRecordStrip : public QWidget
{
    Q_OBJECT
public:
    explicit VoiceRecordStrip(QWidget* parent = nullptr);

    // Shows the strip as recording.
    void beginRecord();
    // Length of the last finished recording in whole seconds.
    int recordSeconds() const { return m_seconds; }
    // A recording of `seconds` has ended in file: the strip hides and reports it.
    void finishRecord(const QString& file, int seconds);
    // The message id a recorded file carries in its path, after the folder name marker.
    static QString MessageIdFromPath(const QString& file, const QString& marker);

signals:
    void signalToSendedVoiceRecordFile(QString file, QString msgId);

private:
    QLabel* m_label;
    int m_seconds = 0;
};

}  // namespace KOVXU
