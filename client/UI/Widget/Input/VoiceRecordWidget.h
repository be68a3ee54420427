// The floating indicator the rich input panel shows while its voice-record button is held: it
// starts and stops the audio recording through the media manager and counts the seconds since it
// was made, up to 60 ("请开始说话", a progress bar and the seconds). From 60 on every tick asks the
// media manager to stop again (it ignores a stop while nothing records) and the display stays.
// Its owner deletes it.
//
// GUI thread only.
#pragma once

#include "client/api/MediaManager.h"

#include <QtWidgets/QWidget>

class QLabel;
class QProgressBar;
class QTimer;

namespace KOVXU {

class VoiceRecordWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VoiceRecordWidget(QWidget* parent = nullptr);
    ~VoiceRecordWidget() override;

    // Records AMR audio into the file.
    void startRecord(const QString& path);
    void stopRecord();
    int seconds() const { return m_seconds; }

public slots:
    void onTimerOut();
    void slotMediaRecordStatus(E_MediaRecordStatus status, QString file);
    void slotMediaEvent(E_MediaEventType event, MultiMediaFileType type, QString parameter);

private:
    struct Form;
    Form* m_form;
    QTimer* m_timer;
    int m_seconds = 0;
};

}  // namespace KOVXU
