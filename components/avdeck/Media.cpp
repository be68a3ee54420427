/*
 * Carries out the media commands: CMedia's slots, connected to the command object's signals,
 * create, drive and destroy one preview, one recorder and one player. Their reports come back
 * through the On... slots, which build an XML document and send it as a notification. The "held"
 * flags decide whether most of these reports are forwarded, and m_captureStarted tells the single
 * shared timer that the awaited capture has begun. Starting something first stops its predecessor,
 * and a running preview can be handed to the recorder. CMediaGlobal owns the controller, the
 * command object and the XML factory.
 */
#include "components/avdeck/Media.h"

#include "components/avdeck/MediaLog.h"
#include "components/avdeck/MediaPlayer.h"
#include "components/avdeck/MediaProcess.h"
#include "components/avdeck/MediaRecorder.h"
#include "components/avdeck/VideoCapture.h"
#include "components/avdeck/VideoPreview.h"
#include "xml/CXML.h"

#include <new>

namespace AVDECK {

namespace {

// Limits the list reported by QueryVideoCaps; the index checks in VideoPreview and Record use the
// full device count.
constexpr int kMaxCameras = 20;

std::string LowerAscii(std::string text)
{
    // Only A to Z change; other bytes, such as those of UTF-8 names, pass through whatever the
    // locale.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

int CameraCount()
{
    return capture::VideoInput::listDevices();
}

}  // namespace

std::string MediaFileExtension(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // A dot in a directory name does not count: in "/a.b/file" the dot is at 2 and the name starts
    // at 5, so the result is empty. "/rec/A.MP4" gives ".mp4", dot included.
    if (dot == std::string::npos || dot < nameStart)
        return std::string();
    return LowerAscii(path.substr(dot));
}

CMedia::CMedia(CMediaProcess* process)
{
    process->SignalAudioCaps.connect(this, &CMedia::QueryAudioCaps);
    process->SignalVideoCaps.connect(this, &CMedia::QueryVideoCaps);
    process->SignalRecord.connect(this, &CMedia::Record);
    process->SignalRecordStop.connect(this, &CMedia::RecordStop);
    process->SignalPlay.connect(this, &CMedia::Play);
    process->SignalPlayPause.connect(this, &CMedia::PlayPause);
    process->SignalPlayRestore.connect(this, &CMedia::PlayRestore);
    process->SignalPlayStop.connect(this, &CMedia::PlayStop);
    process->SignalPlaySeek.connect(this, &CMedia::PlaySeek);
    process->SignalVideoPreview.connect(this, &CMedia::VideoPreview);
    process->SignalVideoPreviewStop.connect(this, &CMedia::VideoPreviewStop);
    process->SignalVideoSetting.connect(this, &CMedia::VideoAdvancedSetting);
    process->SignalSnapShoot.connect(this, &CMedia::SnapShoot);
}

CMedia::~CMedia()
{
    // The stops run while the slots are still connected, so reports made during the shutdown can
    // still arrive; disconnect_all comes last for that reason.
    VideoPreviewStop();
    RecordStop();
    PlayStop();
    // The stops return early when their object is absent, so the timer is ended here regardless.
    DestroyTimer();
    disconnect_all();
}

// ---- device lists --------------------------------------------------------------------------------

void CMedia::QueryAudioCaps(CMediaCapsParam* caps)
{
    MEDIA_TRACE("AVDECK::CMedia::QueryAudioCaps");
    // A fresh list for each query, so devices unplugged since the last one do not linger. If it
    // cannot be allocated, the caller's lists stay as they were.
    m_deviceList.reset(new (std::nothrow) CMediaCapsParam);
    if (!m_deviceList)
        return;
    CMediaAudioRecorder::GetDeviceList(m_deviceList.get());
    for (const CMediaDevice& device : m_deviceList->inputs)
        caps->inputs.push_back(device);
    for (const CMediaDevice& device : m_deviceList->outputs)
        caps->outputs.push_back(device);
}

void CMedia::QueryVideoCaps(CMediaCapsParam* caps)
{
    MEDIA_TRACE("AVDECK::CMedia::QueryVideoCaps");
    const int count = CameraCount();
    for (int i = 0; i < count && i < kMaxCameras; ++i) {
        const std::string name = capture::VideoInput::getDeviceName(i);
        // The index serves as the device id, the same number that VideoPreview takes as deviceId.
        caps->inputs.push_back({i, name});
        MEDIA_LOG_INFO("AVDECK::CMedia::QueryVideoCaps", "%s", name.c_str());
    }
}

// ---- time-out ------------------------------------------------------------------------------------

void CMedia::StartTimer(int periodMs)
{
    // Preview and recording share one timer, so a new time-out replaces the one in progress.
    DestroyTimer();
    m_timer.reset(new (std::nothrow) CLibjingleTimer(periodMs, false));
    // Without memory for the timer the operation goes on, only without a time-out report.
    if (!m_timer)
        return;
    m_timer->SignalTimer.connect(this, &CMedia::OnTimerFire);
    // Set before Start, so that even the first tick finds the pointer.
    m_tickingTimer = m_timer.get();
    m_timer->Start();
}

void CMedia::DestroyTimer()
{
    // The destructor joins the timer's thread: no tick runs after this.
    m_tickingTimer = nullptr;
    m_timer.reset();
}

void CMedia::OnTimerFire()
{
    // Capture began in time. The tick runs on the timer's own thread, so it only asks the timer to
    // stop; calling DestroyTimer here would make that thread wait for itself.
    if (m_captureStarted) {
        if (CLibjingleTimer* timer = m_tickingTimer)
            timer->Stop();
        return;
    }
    // Status 2 is the time-out report. OnVideoPreviewStatus also sets m_captureStarted, so the
    // tick after a preview time-out ends the timer.
    if (m_previewHeld)
        OnVideoPreviewStatus(2);
    if (m_recorderHeld)
        OnRecordStatus(std::string(), 0, 2, 2);
}

// ---- preview -------------------------------------------------------------------------------------

void CMedia::VideoPreview(CMediaPreviewParam* param)
{
    MEDIA_TRACE("AVDECK::CMedia::VideoPreview");
    const char* const function = "AVDECK::CMedia::VideoPreview";
    MEDIA_LOG(3, function, "DeviceId: %d, HWND: %d, width: %d, heigth: %d, time-out: %d", param->deviceId,
              param->hwnd, param->width, param->height, param->timeout);
    // Both earlier users of a camera are ended before m_cameraIndex changes, because their
    // clean-up gives the camera back by that index.
    VideoPreviewStop();
    RecordStop();
    m_cameraIndex = param->deviceId;
    // Valid indexes end at count - 1: with two cameras 2 is refused, and with none the limit is
    // -1, so 0 is refused too.
    if (param->deviceId > CameraCount() - 1) {
        param->result = kMediaCameraIndex;
        return;
    }
    // The camera belongs to CCameraManager; m_camera is a borrowed pointer, given back through
    // Destory and not deleted here.
    m_camera = CCameraManager::GetInstance(param->deviceId, param->width, param->height);
    if (!m_camera) {
        param->result = CCameraManager::GetCreateError();
        return;
    }
    m_preview.reset(new (std::nothrow) CVideoPreview);
    if (!m_preview) {
        param->result = kMediaNoMemory;
        return;
    }
    // Raised before Start, since OnVideoPreviewStatus drops the notification for a status that
    // arrives while the flag is down.
    m_previewHeld = true;
    m_preview->SignalStatus.connect(this, &CMedia::OnVideoPreviewStatus);
    m_preview->SignalSnapShoot.connect(this, &CMedia::OnSnapShoot);
    const int rc = m_preview->Start(m_camera, param->hwnd, param->width, param->height);
    if (rc != 0)
        MEDIA_LOG_ERROR(function, "m_pVideoPreview->Start: %d", rc);
    if (param->timeout > 0)
        StartTimer(param->timeout);
    // The camera starts last, when the signals are connected and the time-out is already running.
    m_camera->Start();
    param->result = 0;
}

void CMedia::VideoPreviewStop()
{
    // After a hand-over to the recorder m_preview is null, so this returns at once and leaves the
    // camera running for the recording.
    if (!m_preview)
        return;
    MEDIA_TRACE("AVDECK::CMedia::VideoPreviewStop");
    // Joins the timer thread first, so no tick can report on a preview that is being taken down.
    DestroyTimer();
    m_captureStarted = false;
    if (m_camera) {
        // The source stops before the preview that it feeds, and is given back to the manager
        // under the index it was obtained with.
        m_camera->Stop();
        CCameraManager::Destory(m_cameraIndex);
        m_camera = nullptr;
    }
    m_preview->Stop();
    // Lowered only after Stop, so a status emitted while stopping is still forwarded.
    m_previewHeld = false;
    m_preview.reset();
}

void CMedia::VideoAdvancedSetting()
{
    if (m_camera)
        m_camera->showSettingsWindow(0);
}

// ---- recording -----------------------------------------------------------------------------------

void CMedia::Record(CMediaRecordParam* param)
{
    MEDIA_TRACE("AVDECK::CMedia::Record");
    const char* const function = "AVDECK::CMedia::Record";
    // With attachPreview 1 a running preview is kept, to be handed to the recorder further down;
    // otherwise it ends here and frees the camera.
    if (param->attachPreview != 1)
        VideoPreviewStop();
    RecordStop();
    const std::string audio = LowerAscii(param->audioCodec);
    // The name is compared in lower case, so "AMR" selects AMR. An unknown name falls back to PCM,
    // but an empty one means no audio: SetAudioEncoder is then not called.
    const int audioCodec = audio == "amr" ? kCodecAmr : audio == "aac" ? kCodecAac : kCodecPcm;
    MEDIA_LOG_INFO(function, "FilePath: %s, AudioEncoder: %s, VideoEncoder: %s", param->file.c_str(),
                   param->audioCodec.c_str(), param->videoCodec.c_str());
    m_recorder.reset(new (std::nothrow) CMediaRecorderImpl);
    if (!m_recorder) {
        MEDIA_LOG_ERROR(function, "new CMediaRecorderImpl Error!");
        param->result = kMediaNoMemory;
        return;
    }
    // Raised before the signals are connected, because the record slots ignore reports while it is
    // down. It stays up when a later step fails; the next RecordStop clears it along with the
    // recorder.
    m_recorderHeld = true;
    m_recorder->SignalRecordComplete.connect(this, &CMedia::OnRecordComplated);
    m_recorder->SignalRecordStatus.connect(this, &CMedia::OnRecordStatus);
    m_recorder->SetOutFilePath(param->file);
    m_recorder->SetQp(param->qp);
    m_recorder->SetMaxFrameRate(param->maxFrameRate);
    if (!param->audioCodec.empty())
        m_recorder->SetAudioEncoder(audioCodec);
    if (!param->videoCodec.empty()) {
        if (param->videoDeviceId > CameraCount() - 1) {
            param->result = kMediaCameraIndex;
            return;
        }
        m_recorder->SetVideoEncoder(0);
        m_recorder->SetDeviceId(m_cameraIndex);
        if (param->attachPreview == 1 && m_preview) {
            m_recorder->SetVideoPreview(m_preview.get());
            // The recorder owns the running preview from now on; its reports stop with it.
            m_preview.release();
            m_previewHeld = false;
            // Tells RecordStop that the camera obtained by VideoPreview is now its to give back.
            m_previewHandedOver = true;
        } else {
            m_recorder->SetVideoPreview(param->hwnd, param->width, param->height);
        }
    }
    // Comes after the output path, encoders and preview have been set. A failure leaves the
    // recorder in place until the next RecordStop or Record.
    int rc = m_recorder->Prepare();
    if (rc != 0) {
        param->result = rc;
        return;
    }
    if (param->snapFrames >= 1) {
        MEDIA_LOG_INFO(function, "SnapShootFrames: %d, SnapShootFilePath: %s", param->snapFrames,
                       param->snapFile.c_str());
        // Requested before Start, so the snapshot is already pending when recording begins.
        rc = m_recorder->SnapShoot(param->snapFrames, param->snapFile);
        if (rc != 0) {
            MEDIA_LOG_ERROR(function, "SnapShoot Error: %d", rc);
            param->result = rc;
            return;
        }
    }
    // Runs before Start, so a recorder that starts but delivers nothing is still reported.
    if (param->timeout > 0)
        StartTimer(param->timeout);
    param->result = m_recorder->Start();
}

void CMedia::RecordStop()
{
    if (!m_recorder)
        return;
    MEDIA_TRACE("AVDECK::CMedia::RecordStop");
    // As in VideoPreviewStop, the timer thread is joined before the object its ticks report on
    // goes away.
    DestroyTimer();
    m_captureStarted = false;
    m_recorder->Stop();
    // Release reports the finished recording (4102) while the recorder is still held.
    m_recorder->Release();
    // Lowering the flag before Release would make OnRecordComplated drop the final report.
    m_recorderHeld = false;
    m_recorder.reset();
    // Only a handed-over preview leaves a camera to return here, and this waits until the
    // recorder, which owned that preview, is destroyed.
    if (m_previewHandedOver) {
        CCameraManager::Destory(m_cameraIndex);
        m_camera = nullptr;
        m_previewHandedOver = false;
    }
}

// ---- playback ------------------------------------------------------------------------------------

void CMedia::Play(CMediaPlayParam* param)
{
    MEDIA_TRACE("AVDECK::CMedia::Play");
    const char* const function = "AVDECK::CMedia::Play";
    MEDIA_LOG_INFO(function, "FilePath: %s", param->file.c_str());
    // One player at a time: the previous one is stopped and destroyed even if the new file turns
    // out to be unsupported.
    PlayStop();
    const std::string extension = MediaFileExtension(param->file);
    // The choice rests on the lower-case extension alone, not on the file's content. Compressed
    // audio also goes to CVideoPlayer, with a zero window; only ".3gp" and ".mp4" get the caller's
    // window.
    if (extension == ".pcm") {
        m_player.reset(new (std::nothrow) CAudioPlayer);
        if (!m_player) {
            MEDIA_LOG_ERROR(function, "new CAudioPlayer Fail!");
            param->result = kMediaNoMemory;
            return;
        }
    } else if (extension == ".amr" || extension == ".aac" || extension == ".m4a" || extension == ".mp3" ||
               extension == ".3gp" || extension == ".mp4") {
        m_player.reset(new (std::nothrow) CVideoPlayer);
        if (!m_player) {
            MEDIA_LOG_ERROR(function, "new CVideoPlayer Fail!");
            param->result = kMediaNoMemory;
            return;
        }
        if (extension == ".3gp" || extension == ".mp4")
            m_player->SetWindow(param->hwnd, param->offsetX, param->offsetY, param->width, param->height);
        else
            m_player->SetWindow(0, 0, 0, 0, 0);
    } else {
        MEDIA_LOG_ERROR(function, "File Format Not Support!");
        param->result = kMediaFileFormat;
        return;
    }
    // Set before Prepare and Start so that progress or errors reported during them pass the check
    // in the play slots.
    m_playerHeld = true;
    m_player->SetVolume(param->volume);
    m_player->SignalPlayComplete.connect(this, &CMedia::OnPlayComplated);
    m_player->SignalPlayProgress.connect(this, &CMedia::OnPlayProgress);
    m_player->SignalPlayStatus.connect(this, &CMedia::OnPlayError);
    m_player->SetDateSource(param->file);
    int rc = m_player->Prepare();
    // Start runs only after a successful Prepare, and the result is that of the last step tried. A
    // player that failed stays held until PlayStop.
    if (rc == 0)
        rc = m_player->Start();
    param->result = rc;
}

void CMedia::PlayPause()
{
    if (m_player)
        m_player->Pause();
}

void CMedia::PlayRestore()
{
    if (m_player)
        m_player->Start();
}

void CMedia::PlaySeek(uint32_t ms)
{
    if (m_player)
        m_player->Seek(ms);
}

void CMedia::PlayStop()
{
    if (!m_player)
        return;
    MEDIA_TRACE("AVDECK::CMedia::PlayStop");
    // The flag stays up through Stop and Release, so a completion reported by either still reaches
    // the host.
    m_player->Stop();
    m_player->Release();
    m_playerHeld = false;
    m_player.reset();
}

// ---- snapshot ------------------------------------------------------------------------------------

void CMedia::SnapShoot(const std::string& path)
{
    int rc = 0;
    // After a hand-over only the recorder is asked, because m_preview is then null. With neither
    // object the request does nothing and logs nothing.
    if (m_recorder)
        rc = m_recorder->SnapShoot(1, path);
    if (m_preview)
        rc = m_preview->SnapShoot(1, path);
    if (rc != 0)
        MEDIA_LOG_ERROR("AVDECK::CMedia::SnapShoot", "FilePath: %s, Ret: %d", path.c_str(), rc);
}

// ---- reports -------------------------------------------------------------------------------------

void CMedia::OnVideoPreviewStatus(int status)
{
    MEDIA_LOG(3, "AVDECK::CMedia::OnVideoPreviewStatus", "iStatus: %d", status);
    // Set ahead of the check: a status from a preview no longer held still quiets the timer,
    // though no notification is sent.
    m_captureStarted = true;
    if (!m_previewHeld)
        return;
    CXML document;
    BuildPreviewStatus(document, status);
    SendMediaNotify(kNotifyPreviewStatus, document);
}

void CMedia::OnSnapShoot(int result, const std::string& path)
{
    // Sent without a check of the held flags, for failed snapshots as well; the result code
    // travels in the document.
    CXML document;
    BuildSnapshotResult(document, path, result);
    SendMediaNotify(kNotifySnapshot, document);
}

void CMedia::OnRecordStatus(const std::string& path, int firstCapture, int kind, int type)
{
    MEDIA_LOG_INFO("AVDECK::CMedia::OnRecordStatus", "FirstCapture: %d, TimeStart: %d, Type: %d",
                   firstCapture, kind, type);
    if (!m_recorderHeld)
        return;
    // Only kind 1 counts as the start of capture; the timer's own report uses kind 2 and leaves
    // the flag alone.
    if (kind == 1)
        m_captureStarted = true;
    CXML document;
    BuildRecordStatus(document, path, firstCapture, kind, type);
    SendMediaNotify(kNotifyRecordStatus, document);
}

void CMedia::OnRecordComplated(const std::string& path, int timeMs, int type)
{
    // Passes during RecordStop, which keeps the flag up until Release has returned.
    if (!m_recorderHeld)
        return;
    CXML document;
    BuildRecordComplete(document, path, timeMs, type);
    SendMediaNotify(kNotifyRecordComplete, document);
}

void CMedia::OnPlayComplated(const std::string& path, int type)
{
    if (!m_playerHeld)
        return;
    CXML document;
    BuildPlayComplete(document, path, type);
    SendMediaNotify(kNotifyPlayComplete, document);
}

void CMedia::OnPlayProgress(const std::string& path, int playedMs, int totalMs, int type)
{
    if (!m_playerHeld)
        return;
    CXML document;
    BuildPlayProgress(document, path, playedMs, totalMs, type);
    SendMediaNotify(kNotifyPlayProgress, document);
}

void CMedia::OnPlayError(const std::string& path, int status, int type)
{
    if (!m_playerHeld)
        return;
    CXML document;
    BuildPlayStatus(document, path, status, type);
    // A status goes out under the same notification id as a completion; only the document differs.
    SendMediaNotify(kNotifyPlayComplete, document);
}

// ---- the component global ------------------------------------------------------------------------

namespace {
CMediaGlobal* g_global = nullptr;
}

CMediaGlobal::CMediaGlobal() = default;
CMediaGlobal::~CMediaGlobal()
{
    UnInit();
}

CMediaGlobal* CMediaGlobal::GetInstance()
{
    // Created on first use, and again on the first use after Release. The result is null when
    // memory runs out, so callers that create it must check.
    if (!g_global)
        g_global = new (std::nothrow) CMediaGlobal;
    return g_global;
}

void CMediaGlobal::Release()
{
    // The destructor calls UnInit, which does nothing if the caller has already done so.
    delete g_global;
    g_global = nullptr;
}

int CMediaGlobal::Init()
{
    if (m_initialized)
        return 0;
    m_factory.reset(new (std::nothrow) CXmlFactory);
    // Each object is built on the one before it, so a failed step leaves the later pointers null
    // and testing m_media covers all three.
    if (m_factory)
        m_process.reset(new (std::nothrow) CMediaProcess(m_factory.get()));
    if (m_process)
        m_media.reset(new (std::nothrow) CMedia(m_process.get()));
    if (!m_media) {
        // Without any of the three the component cannot work: nothing is kept.
        m_process.reset();
        m_factory.reset();
        return kMediaNoMemory;
    }
    m_initialized = true;
    return 0;
}

void CMediaGlobal::UnInit()
{
    // Lets the destructor call this after an explicit UnInit, and after an Init that failed and
    // kept nothing.
    if (!m_initialized)
        return;
    // The command object goes before the controller (its signals let go of it), the factory first.
    m_factory.reset();
    m_process.reset();
    m_media.reset();
    m_initialized = false;
}

}  // namespace AVDECK
