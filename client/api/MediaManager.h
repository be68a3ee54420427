// The main program's one owner of the record/play component avdeck. Windows ask the manager to
// query devices, record, play, pause, resume, stop, preview and take snapshots, and learn the
// outcomes from its signals. It keeps what is being recorded, played and previewed (file, type and
// window of each), whether a call has locked the devices, and which window has claimed them, so
// that windows can avoid stepping on each other through the conflict checks.
//
// Each of the three activities is a small state machine of its own (idle or running); they may run
// at the same time. A command that fails leaves the state as it was. avdeck's notifications reach
// the manager as application events 0x7001 to 0x7005 from the event bus, which it turns into
// signals. Everything runs on the GUI thread; there are no locks.
#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

class MediaObserver;

// The media kinds the manager passes around (the report "type" texts "1" and "2" map to 2 and 3).
enum MultiMediaFileType {
    MULTIMEDIA_NONE = 0,
    MULTIMEDIA_AUDIO = 2,
    MULTIMEDIA_VIDEO = 3,
    MULTIMEDIA_LOCK = 10,  // the kind of the lock and unlock events
};

// The first argument of signalMediaEvent.
enum E_MediaEventType {
    MEDIA_PLAY_STARTED = 0,           // play type, play file
    MEDIA_PLAY_PAUSED = 1,            // play type, play file
    MEDIA_PLAY_RESUMED = 2,           // play type, play file
    MEDIA_PLAY_STOPPED = 3,           // play type (or the finish report's type), file
    MEDIA_RECORD_STARTED = 4,         // record type, record file
    MEDIA_RECORD_STOPPED = 5,         // record type, record file
    MEDIA_PREVIEW_STARTED = 6,        // preview type, the preview window as decimal text
    MEDIA_PREVIEW_FIRST_PICTURE = 7,  // 3, the preview window as decimal text
    MEDIA_PREVIEW_STOPPED = 8,        // preview type, the preview window as decimal text
    MEDIA_DEVICES_LOCKED = 9,         // 10, empty text
    MEDIA_DEVICES_UNLOCKED = 10,      // 10, empty text
};

// The first argument of signalMediaRecordStatus.
enum E_MediaRecordStatus {
    MEDIA_RECORD_RUNNING = 1,          // avdeck reported a start time above 0
    MEDIA_RECORD_FIRST_CAPTURE_1 = 2,  // avdeck reported "first-capture" 1
    MEDIA_RECORD_FIRST_CAPTURE_2 = 3,  // avdeck reported "first-capture" 2
};

Q_DECLARE_METATYPE(MultiMediaFileType)
Q_DECLARE_METATYPE(E_MediaEventType)
Q_DECLARE_METATYPE(E_MediaRecordStatus)

class MediaManager : public QObject
{
    Q_OBJECT
public:
    // The process-wide manager, created on the first call; it lives until the process ends.
    static MediaManager* GetInstance();

    // Attaches to the event bus; the destructor detaches. Outside GetInstance only tests make one.
    MediaManager();
    ~MediaManager() override;

    // Device queries (each runs its command again; nothing is kept). 0 or -1; counts are -1 when
    // not reported.
    int GetAudioCaps(int& inputCount, int& outputCount, QStringList& inputNames, QStringList& outputNames);
    int GetVideoCaps(int& count, QStringList& names);
    bool HasAudioOutputDevice();
    bool HasAudioInputDevice();
    bool HasVideoDevice();
    // The capture device's own settings dialog; 0 or -1.
    int VideoSystemAdvancedSetting();
    // A still picture of the camera into the file; the command's result.
    int VideoSnapShoot(const QString& filePath);

    // Recording: type 2 audio or 3 video (into the window); -1 while a recording runs or for
    // another type, without a command.
    int MediaRecordStart(int type, const QString& filePath, int hwnd, int offsetX, int offsetY, int width,
                         int height);
    // 0 without a command when nothing records.
    int MediaRecordStop();

    // Playback; the manager checks nothing first (the conflict checks are the callers').
    int PlayMediaStart(int type, const QString& filePath, int hwnd, int offsetX, int offsetY, int width,
                       int height);
    int PlayMediaStop();
    int PlayMediaPause();
    int PlayMediaRestore();

    // Preview: -1 without a command while a preview runs, for a window of 0 or less or the play
    // window, without a video device, or for a type other than 2 and 3.
    int PreviewStart(int type, int hwnd, int offsetX, int offsetY, int width, int height);
    // Always 0; a failed stop keeps the preview.
    int PreviewStop();

    // The conflict checks: true when the caller may go ahead, with the code of what plays (1 audio,
    // 2 video) or 0; false with the code of the obstacle: 1 audio playing, 2 video playing,
    // 3 audio recording, 4 video recording, 5 no audio input, 6 no audio output, 7 no video device,
    // 8 audio preview, 9 video preview.
    bool CheckPlayConflict(int& code);
    bool CheckVideoPlayConflict(int hwnd, int& code);
    bool CheckAudioRecordConflict(int& code);
    bool CheckVideoRecordConflict(int hwnd, int& code);

    bool GetRecordingAudioFile(QString& file) const;
    bool GetRecordingVideoFile(QString& file) const;
    bool GetPlayingAudioFile(QString& file) const;
    bool GetPlayingVideoFile(QString& file) const;
    // The play file compared ignoring letter case.
    bool IsPlayingAudioFile(const QString& file) const;
    bool IsPlayingVideoFile(const QString& file) const;
    bool GetPlayingInfo(int& type, QString& file) const;
    bool GetPreviewInfo(int& type, int& hwnd) const;
    int GetPreviewWindow() const;
    bool IsPreviewing() const;
    bool IsRecording() const;
    bool IsMediaLocked() const;

    // A call locks the devices (unlocked false) and unlocks them; nothing refuses work because of
    // the lock, windows ask IsMediaLocked.
    void SetMediaUnlocked(bool unlocked);
    // The window that claims the devices (none clears the claim) with its kind: 0 none, 1 audio,
    // 2 video; the VoIP kind 3 cannot claim them here.
    void SetAuVedioOrVoIPDlg(MediaObserver* dialog, int kind);
    MediaObserver* GetAuVedioOrVoIPDlg() const;
    // Every live manager drops the observer if it is its current one (an observer's destructor).
    static void ForgetObserver(const MediaObserver* dialog);

signals:
    void signalMediaPlayingProgress(const QString& strFile, int iProgress, int iTotal, int iAudioLevel);
    void signalMediaRecordStatus(E_MediaRecordStatus eRecordStatus, const QString& strFile);
    void signalMediaEvent(E_MediaEventType eMediaEventType, MultiMediaFileType eType,
                          const QString& strParam);
    void signalMediaRecordFinished(const QString& strFileName, MultiMediaFileType eType, int iRecordTime);
    // Declared for listeners; the manager never emits it.
    void signalPreviewAudioStatus(int iAudioLevel);

protected:
    void customEvent(QEvent* event) override;

private:
    void EmitEvent(E_MediaEventType event, int type, const QString& param);
    int RunPlayCommand(const char* name, int (*command)(), E_MediaEventType event);
    bool AudioPlaying() const;
    bool VideoPlaying() const;
    void ClearPlay();
    void ClearRecord();

    bool m_bIsPreview = false;
    int m_iPreviewType = 0;
    int m_iPreviewWnd = -1;
    int m_iPlayWnd = 0;
    bool m_bIsRecord = false;
    int m_iRecordType = 0;
    QString m_strRecordFile;
    int m_iRecordWnd = -1;
    int m_iPlayType = 0;
    QString m_strPlayFile;
    bool m_bIsLocked = false;
    MediaObserver* m_pMediaDlg = nullptr;
};
