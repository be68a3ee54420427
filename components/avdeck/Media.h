// The session controller of avdeck and the component global.
//
// CMedia carries out every command the command object hands it through its signals: it owns at
// most one camera preview, one recording and one playback, plus one time-out timer, decides what a
// new command stops first, and turns the reports of the preview, the recorder and the players into
// the component's notifications.
//
// What a command stops: a preview ends by command 7, by a new preview, by a new recording that does
// not attach to the preview, or by being handed to a video recording (it then ends with that
// recording). A recording ends by command 12, by a new recording or by a new preview. A playback
// ends by command 19 or by a new playback; previews and recordings never stop a playback.
//
// Threads: the operations run on the host's calling thread. The report receivers run on the threads
// of the activities (capture, timer, recorder, players, play engine) and only test whether the
// activity is still held (atomic flags) and send the notification. Every activity is stopped and
// released through its own operations, which end its reports, before its flag is cleared and it is
// destroyed; the time-out timer is destroyed (its thread joined) before the activity it watches is
// stopped.
#pragma once

#include "platform/talkbase/Sigslot.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace AVDECK {

class CLibjingleTimer;
class CMediaCapsParam;
class CMediaPlayParam;
class CMediaPlayer;
class CMediaPreviewParam;
class CMediaProcess;
class CMediaRecordParam;
class CMediaRecorderImpl;
class CVideoCapture;
class CVideoPreview;
class CXmlFactory;

// The lower-cased (ASCII) extension of the file name part of `path`, from its last dot and with the
// dot; empty when the name has none.
std::string MediaFileExtension(const std::string& path);

class CMedia : public sigslot::has_slots
{
public:
    // Connects the thirteen operations to the command object's signals.
    explicit CMedia(CMediaProcess* process);
    // Stops the preview, the recording and the playback, in that order.
    ~CMedia() override;

    void QueryAudioCaps(CMediaCapsParam* caps);
    void QueryVideoCaps(CMediaCapsParam* caps);
    void Record(CMediaRecordParam* param);
    void RecordStop();
    void Play(CMediaPlayParam* param);
    void PlayPause();
    void PlayRestore();
    void PlayStop();
    void PlaySeek(uint32_t ms);
    void VideoPreview(CMediaPreviewParam* param);
    void VideoPreviewStop();
    void VideoAdvancedSetting();
    void SnapShoot(const std::string& path);

private:
    void OnVideoPreviewStatus(int status);
    void OnSnapShoot(int result, const std::string& path);
    void OnRecordStatus(const std::string& path, int firstCapture, int kind, int type);
    void OnRecordComplated(const std::string& path, int timeMs, int type);
    void OnPlayComplated(const std::string& path, int type);
    void OnPlayProgress(const std::string& path, int playedMs, int totalMs, int type);
    void OnPlayError(const std::string& path, int status, int type);
    void OnTimerFire();
    // A new time-out timer of `periodMs`, replacing the one held.
    void StartTimer(int periodMs);
    void DestroyTimer();

    std::atomic<bool> m_captureStarted{false};
    bool m_previewHandedOver = false;
    CVideoCapture* m_camera = nullptr;  // the camera manager's
    int m_cameraIndex = 0;
    std::unique_ptr<CMediaRecorderImpl> m_recorder;
    std::unique_ptr<CMediaPlayer> m_player;
    std::unique_ptr<CVideoPreview> m_preview;
    std::unique_ptr<CMediaCapsParam> m_deviceList;
    std::unique_ptr<CLibjingleTimer> m_timer;
    // The held timer as its own tick sees it (the tick runs on the timer's thread).
    std::atomic<CLibjingleTimer*> m_tickingTimer{nullptr};
    // Whether each activity is held, as its reports see it.
    std::atomic<bool> m_recorderHeld{false};
    std::atomic<bool> m_playerHeld{false};
    std::atomic<bool> m_previewHeld{false};
};

// The component global: the XML factory, the command object, the controller and the component log,
// made at start-up and ended at shut-down in the order they need.
class CMediaGlobal
{
public:
    // The one global, made empty on first use.
    static CMediaGlobal* GetInstance();
    // Destroys the global; a later GetInstance starts from nothing.
    static void Release();

    // Makes the factory, the command object and the controller and opens the log; nothing when
    // already initialised. 0, or 1003 when an object cannot be made (nothing is left made).
    int Init();
    // Destroys the factory, the command object and the controller, when initialised.
    void UnInit();

    CMediaProcess* Process() const { return m_process.get(); }

private:
    CMediaGlobal();
    ~CMediaGlobal();

    std::unique_ptr<CXmlFactory> m_factory;
    std::unique_ptr<CMediaProcess> m_process;
    std::unique_ptr<CMedia> m_media;
    bool m_initialized = false;
};

}  // namespace AVDECK
