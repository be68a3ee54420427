/*
 * Keeps the client's record of what is being played, recorded and previewed, in step with the
 * media component. A start runs the command first, stores file, type or window only on success and
 * then emits signalMediaEvent; stops and the finish notifications in customEvent clear those
 * fields again. The conflict checks read the same fields and the device counts, but the start
 * methods do not call them, so the caller has to ask first. Managers also list themselves while
 * alive, so that a destroyed MediaObserver can be dropped from each of them.
 */
#include "client/api/MediaManager.h"

#include "client/api/MediaApi.h"
#include "client/api/MediaCallback.h"
#include "client/api/MediaObserver.h"
#include "client/api/MediaReports.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "xml/CXML.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Log levels of the message log.
const int kWarning = 1;
const int kInfo = 2;

// The array owns the bytes that constData() points to, so the log calls use it within a single
// statement, where the temporary is still alive.
QByteArray Utf8(const QString& text)
{
    return text.toUtf8();
}

}  // namespace

// Built on first use, which is also when the constructor attaches it to KovEventMgr.
MediaManager* MediaManager::GetInstance()
{
    static MediaManager instance;
    return &instance;
}

namespace {

// The managers alive now (GUI thread only), so a destroyed observer can be forgotten by each.
std::vector<MediaManager*>& LiveManagers()
{
    static std::vector<MediaManager*> managers;
    return managers;
}

}  // namespace

MediaObserver::~MediaObserver()
{
    MediaManager::ForgetObserver(this);
}

void MediaManager::ForgetObserver(const MediaObserver* dialog)
{
    // The observer is already being destroyed, so its address is only compared and never followed.
    // An observer that no manager holds changes nothing.
    for (MediaManager* manager : LiveManagers())
        if (manager->m_pMediaDlg == dialog)
            manager->m_pMediaDlg = nullptr;
}

MediaManager::MediaManager()
{
    // This call creates the list before the constructor finishes. For the static instance the list
    // is therefore destroyed after the manager, whose destructor still needs it.
    LiveManagers().push_back(this);
    // Qt needs these types registered by name to carry them through queued signal connections;
    // without that such a connection cannot store its arguments.
    qRegisterMetaType<MultiMediaFileType>("MultiMediaFileType");
    qRegisterMetaType<E_MediaEventType>("E_MediaEventType");
    qRegisterMetaType<E_MediaRecordStatus>("E_MediaRecordStatus");
    KovEventMgr::GetInstance()->Attach(this);
}

MediaManager::~MediaManager()
{
    auto& live = LiveManagers();
    // std::remove only moves the kept entries to the front; erase then shortens the list.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Without this the event manager would still hold a pointer to a destroyed manager.
    KovEventMgr::GetInstance()->Detach(this);
}

// The type arrives as an int because the stored fields and the parsed reports are passed in
// directly; the cast to the enum happens only here for this signal.
void MediaManager::EmitEvent(E_MediaEventType event, int type, const QString& param)
{
    emit signalMediaEvent(event, static_cast<MultiMediaFileType>(type), param);
}

bool MediaManager::AudioPlaying() const
{
    // A non-empty file name is what marks a playback as active; the type only tells sound from
    // video.
    return !m_strPlayFile.isEmpty() && m_iPlayType == MULTIMEDIA_AUDIO;
}

bool MediaManager::VideoPlaying() const
{
    return !m_strPlayFile.isEmpty() && m_iPlayType == MULTIMEDIA_VIDEO;
}

void MediaManager::ClearPlay()
{
    m_strPlayFile.clear();
    // A window of 0 cannot match in PreviewStart, which has already refused handles of 0 or below.
    m_iPlayWnd = 0;
    m_iPlayType = 0;
}

// Used both by MediaRecordStop and by the finish notification, whichever comes first; a second run
// changes nothing.
void MediaManager::ClearRecord()
{
    m_strRecordFile.clear();
    m_bIsRecord = false;
    m_iRecordType = 0;
    m_iRecordWnd = -1;
}

// ---- devices ----

int MediaManager::GetAudioCaps(int& inputCount, int& outputCount, QStringList& inputNames,
                               QStringList& outputNames)
{
    RCS_FUNC_TRACE("MediaManager::GetAudioCaps");
    return AudioCapsGet(&inputCount, &outputCount, &inputNames, &outputNames);
}

int MediaManager::GetVideoCaps(int& count, QStringList& names)
{
    RCS_FUNC_TRACE("MediaManager::GetVideoCaps");
    return VideoCapsGet(&count, &names);
}

// The component is queried on every call and nothing is cached. A failed query, a missing part
// that leaves the count at -1 and a count of 0 all answer false.
bool MediaManager::HasAudioOutputDevice()
{
    int inputs = -1;
    int outputs = -1;
    QStringList inputNames;
    QStringList outputNames;
    return GetAudioCaps(inputs, outputs, inputNames, outputNames) == 0 && outputs > 0;
}

bool MediaManager::HasAudioInputDevice()
{
    int inputs = -1;
    int outputs = -1;
    QStringList inputNames;
    QStringList outputNames;
    return GetAudioCaps(inputs, outputs, inputNames, outputNames) == 0 && inputs > 0;
}

bool MediaManager::HasVideoDevice()
{
    int count = -1;
    QStringList names;
    return GetVideoCaps(count, names) == 0 && count > 0;
}

int MediaManager::VideoSystemAdvancedSetting()
{
    RCS_FUNC_TRACE("MediaManager::VideoSystemAdvancedSetting");
    const int ret = VideoSystemSetting();
    if (ret != 0)
        RCS_LOG(kInfo, "MediaManager::VideoSystemAdvancedSetting",
                "MediaManager::VideoSystemAdvancedSetting ret failed=%d", ret);
    return ret;
}

int MediaManager::VideoSnapShoot(const QString& filePath)
{
    RCS_FUNC_TRACE("MediaManager::VideoSnapShoot");
    return VideoSnapShootStart(filePath);
}

// ---- recording ----

int MediaManager::MediaRecordStart(int type, const QString& filePath, int hwnd, int offsetX, int offsetY,
                                   int width, int height)
{
    RCS_FUNC_TRACE("MediaManager::MediaRecordStart");
    // Only one recording runs at a time, sound or video. A second start is refused without
    // reaching the component, and the current file stays recorded in the state.
    if (m_bIsRecord) {
        RCS_LOG(kInfo, "MediaManager::MediaRecordStart",
                "MediaManager::MediaRecordStart failed m_bIsRecord=%d, strFilePath=%s", m_bIsRecord ? 1 : 0,
                Utf8(filePath).constData());
        return -1;
    }
    int ret = -1;
    // An unknown type is refused before a command is sent.
    if (type == MULTIMEDIA_AUDIO)
        ret = AudioRecordStart(filePath);
    else if (type == MULTIMEDIA_VIDEO)
        ret = VideoRecordStart(hwnd, offsetX, offsetY, width, height, 0, filePath);
    else
        return -1;
    if (ret != 0) {
        RCS_LOG(kInfo, "MediaManager::MediaRecordStart",
                "MediaManager::MediaRecordStart ret failed=%d, strFilePath=%s", ret,
                Utf8(filePath).constData());
        return ret;
    }
    // Stored only once the component has accepted the start, and before the event, so that a
    // directly connected slot already finds IsRecording() true and the file name set.
    m_strRecordFile = filePath;
    m_iRecordType = type;
    m_bIsRecord = true;
    if (type == MULTIMEDIA_VIDEO)
        m_iRecordWnd = hwnd;
    EmitEvent(MEDIA_RECORD_STARTED, m_iRecordType, m_strRecordFile);
    RCS_LOG(kInfo, "MediaManager::MediaRecordStart", "MediaManager::MediaRecordStart  %s ",
            Utf8(m_strRecordFile).constData());
    return 0;
}

int MediaManager::MediaRecordStop()
{
    RCS_FUNC_TRACE("MediaManager::MediaRecordStop");
    // Stopping when nothing is being recorded counts as success, so callers need not check first.
    if (!m_bIsRecord) {
        RCS_LOG(kInfo, "MediaManager::MediaRecordStop", "MediaManager::MediaRecordStop m_bIsRecord=%d", 0);
        return 0;
    }
    // The leading :: selects the function of MediaApi.h; without it the name would resolve to this
    // method, which would call itself.
    const int ret = ::MediaRecordStop();
    // On failure the state is kept, so the recording still counts as running and the stop can be
    // tried again.
    if (ret != 0) {
        RCS_LOG(kInfo, "MediaManager::MediaRecordStop", "MediaManager::MediaRecordStop ret failed=%d", ret);
        return ret;
    }
    RCS_LOG(kInfo, "MediaManager::MediaRecordStop", "MediaManager::MediaRecordStop  %s ",
            Utf8(m_strRecordFile).constData());
    // The flag falls before the event, so a directly connected slot sees no recording. File and
    // type stay until ClearRecord because the event still carries them.
    m_bIsRecord = false;
    EmitEvent(MEDIA_RECORD_STOPPED, m_iRecordType, m_strRecordFile);
    ClearRecord();
    return 0;
}

// ---- playback ----

int MediaManager::PlayMediaStart(int type, const QString& filePath, int hwnd, int offsetX, int offsetY,
                                 int width, int height)
{
    RCS_FUNC_TRACE("MediaManager::PlayMediaStart");
    // The type is not sent to the component: there the handle alone decides between picture and
    // sound. A playback already under way is not refused here; on success the new file replaces it
    // in the stored state.
    const int ret = MediaPlayStart(filePath, hwnd, offsetX, offsetY, width, height);
    if (ret != 0) {
        RCS_LOG(kInfo, "MediaManager::PlayMediaStart",
                "MediaManager::PlayMediaStart filePath=%s ret failed=%d", Utf8(filePath).constData(), ret);
        return ret;
    }
    RCS_LOG(kInfo, "MediaManager::PlayMediaStart", "MediaManager::PlayMediaStart  %s ",
            Utf8(filePath).constData());
    m_iPlayType = type;
    m_strPlayFile = filePath;
    m_iPlayWnd = hwnd;
    EmitEvent(MEDIA_PLAY_STARTED, m_iPlayType, m_strPlayFile);
    return 0;
}

// Runs one command on the playing file: on success logs it and tells the listeners `event`.
int MediaManager::RunPlayCommand(const char* name, int (*command)(), E_MediaEventType event)
{
    // Stop, pause and restore share this path through the function pointer. On failure no event is
    // sent and the stored state is untouched.
    const int ret = command();
    if (ret != 0) {
        RCS_LOG(kInfo, name, "%s filePath=%s ret failed=%d", name, Utf8(m_strPlayFile).constData(), ret);
        return ret;
    }
    RCS_LOG(kInfo, name, "%s  %s ", name, Utf8(m_strPlayFile).constData());
    EmitEvent(event, m_iPlayType, m_strPlayFile);
    return 0;
}

int MediaManager::PlayMediaStop()
{
    RCS_FUNC_TRACE("MediaManager::PlayMediaStop");
    const int ret = RunPlayCommand("MediaManager::PlayMediaStop", MediaPlayStop, MEDIA_PLAY_STOPPED);
    // ClearPlay must come after the event, which needs the file name and type. If the command
    // failed, both stay and the file still counts as playing.
    if (ret != 0)
        return ret;
    RCS_LOG(kInfo, "MediaManager::PlayMediaStop", "%s", "Set the variable empty");
    ClearPlay();
    return 0;
}

int MediaManager::PlayMediaPause()
{
    RCS_FUNC_TRACE("MediaManager::PlayMediaPause");
    // The play state is left alone, so a paused file still counts as playing in the getters and
    // conflict checks.
    return RunPlayCommand("MediaManager::PlayMediaPause", MediaPlayPause, MEDIA_PLAY_PAUSED);
}

int MediaManager::PlayMediaRestore()
{
    RCS_FUNC_TRACE("MediaManager::PlayMediaRestore");
    return RunPlayCommand("MediaManager::PlayMediaRestore", MediaPlayRestore, MEDIA_PLAY_RESUMED);
}

// ---- preview ----

int MediaManager::PreviewStart(int type, int hwnd, int offsetX, int offsetY, int width, int height)
{
    RCS_FUNC_TRACE("MediaManager::PreviewStart");
    // The tests run from left to right, so the device query, which costs a component command, is
    // reached only when the cheap checks pass. A preview may not take the window that the playback
    // uses.
    if (m_bIsPreview || hwnd <= 0 || hwnd == m_iPlayWnd || !HasVideoDevice() ||
        (type != MULTIMEDIA_AUDIO && type != MULTIMEDIA_VIDEO))
        return -1;
    const int ret = type == MULTIMEDIA_AUDIO ? AudioPreviewStart()
                                             : VideoPreviewStart(hwnd, offsetX, offsetY, width, height);
    if (ret != 0)
        return ret;
    m_iPreviewType = type;
    m_iPreviewWnd = hwnd;
    m_bIsPreview = true;
    // For previews the text parameter carries the window handle in decimal, where play and record
    // events carry a file name: handle 1234 arrives as "1234".
    EmitEvent(MEDIA_PREVIEW_STARTED, type, QString::number(hwnd));
    return 0;
}

int MediaManager::PreviewStop()
{
    RCS_FUNC_TRACE("MediaManager::PreviewStop");
    if (!m_bIsPreview)
        return 0;
    const int ret = m_iPreviewType == MULTIMEDIA_AUDIO ? AudioPreviewStop() : VideoPreviewStop();
    // The state is cleared only after a successful stop, and after the event has used type and
    // window. IsPreviewing() stays true otherwise.
    if (ret == 0) {
        m_bIsPreview = false;
        EmitEvent(MEDIA_PREVIEW_STOPPED, m_iPreviewType, QString::number(m_iPreviewWnd));
        m_iPreviewType = 0;
        m_iPreviewWnd = -1;
    }
    return 0;
}

// ---- conflict checks ----

bool MediaManager::CheckPlayConflict(int& code)
{
    // The four checks share one set of codes: 1 and 2 for sound or video playing, 3 and 4 for
    // sound or video being recorded, 5 for no audio input, 6 for no audio output, 7 for no video
    // device, 8 and 9 for a preview, 0 for no conflict.
    RCS_FUNC_TRACE("MediaManager::CheckPlayConflict");
    if (!HasAudioOutputDevice()) {
        code = 6;
        return false;
    }
    // A running playback does not block: the answer is true with code 1 or 2, so the caller has to
    // read the code as well as the return value.
    code = AudioPlaying() ? 1 : VideoPlaying() ? 2 : 0;
    return true;
}

bool MediaManager::CheckVideoPlayConflict(int hwnd, int& code)
{
    RCS_FUNC_TRACE("MediaManager::CheckVideoPlayConflict");
    // Only the same window blocks. While a video is recorded in window 100, playing into 100 is
    // refused with code 4, but playing into 200 is allowed.
    if (m_bIsRecord && m_iRecordType == MULTIMEDIA_VIDEO && m_iRecordWnd == hwnd) {
        code = 4;
        return false;
    }
    if (m_bIsPreview && m_iPreviewWnd == hwnd) {
        code = 9;
        return false;
    }
    code = AudioPlaying() ? 1 : VideoPlaying() ? 2 : 0;
    return true;
}

bool MediaManager::CheckAudioRecordConflict(int& code)
{
    RCS_FUNC_TRACE("MediaManager::CheckAudioRecordConflict");
    if (!HasAudioInputDevice()) {
        code = 5;
        return false;
    }
    // The order sets the priority: when a preview and a recording are both active, only the
    // preview is reported.
    if (m_bIsPreview) {
        code = m_iPreviewType == MULTIMEDIA_AUDIO ? 8 : 9;
        return false;
    }
    if (m_bIsRecord && m_iRecordType == MULTIMEDIA_VIDEO) {
        code = 4;
        return false;
    }
    if (m_bIsRecord && m_iRecordType == MULTIMEDIA_AUDIO) {
        code = 3;
        return false;
    }
    // Playback is not tested here, so recording sound while a file plays is reported as free of
    // conflict.
    code = 0;
    return true;
}

bool MediaManager::CheckVideoRecordConflict(int hwnd, int& code)
{
    RCS_FUNC_TRACE("MediaManager::CheckVideoRecordConflict");
    if (!HasVideoDevice()) {
        code = 7;
        return false;
    }
    if (m_bIsPreview && m_iPreviewType == MULTIMEDIA_AUDIO) {
        code = 8;
        return false;
    }
    if (m_bIsPreview && m_iPreviewType == MULTIMEDIA_VIDEO) {
        code = 9;
        // Here the code is 9 even when the answer is true. With the preview in window 100 and the
        // playback in 200, a handle of 300 is allowed, while 100 and 200 are refused.
        return hwnd != m_iPreviewWnd && hwnd != m_iPlayWnd;
    }
    if (m_bIsRecord && m_iRecordType == MULTIMEDIA_VIDEO) {
        code = 4;
        return false;
    }
    if (m_bIsRecord && m_iRecordType == MULTIMEDIA_AUDIO) {
        code = 3;
        return false;
    }
    // Playing video blocks a video recording; playing sound does not.
    if (VideoPlaying()) {
        code = 2;
        return false;
    }
    code = 0;
    return true;
}

// ---- state ----

bool MediaManager::GetRecordingAudioFile(QString& file) const
{
    // Emptied first, so that a false answer leaves no old name in the caller's variable. The three
    // getters below do the same.
    file.clear();
    if (!m_bIsRecord || m_iRecordType != MULTIMEDIA_AUDIO)
        return false;
    file = m_strRecordFile;
    return true;
}

bool MediaManager::GetRecordingVideoFile(QString& file) const
{
    file.clear();
    if (!m_bIsRecord || m_iRecordType != MULTIMEDIA_VIDEO)
        return false;
    file = m_strRecordFile;
    return true;
}

bool MediaManager::GetPlayingAudioFile(QString& file) const
{
    file.clear();
    if (!AudioPlaying())
        return false;
    file = m_strPlayFile;
    return true;
}

bool MediaManager::GetPlayingVideoFile(QString& file) const
{
    file.clear();
    if (!VideoPlaying())
        return false;
    file = m_strPlayFile;
    return true;
}

bool MediaManager::IsPlayingAudioFile(const QString& file) const
{
    // Case is ignored, but otherwise the paths are compared as text, so the same file written with
    // other separators does not match.
    return AudioPlaying() && file.compare(m_strPlayFile, Qt::CaseInsensitive) == 0;
}

bool MediaManager::IsPlayingVideoFile(const QString& file) const
{
    return VideoPlaying() && file.compare(m_strPlayFile, Qt::CaseInsensitive) == 0;
}

bool MediaManager::GetPlayingInfo(int& type, QString& file) const
{
    // Both outputs are written even when the answer is false, whereas GetPreviewInfo then leaves
    // its outputs untouched.
    type = m_iPlayType;
    file = m_strPlayFile;
    return !m_strPlayFile.isEmpty();
}

bool MediaManager::GetPreviewInfo(int& type, int& hwnd) const
{
    if (!m_bIsPreview)
        return false;
    type = m_iPreviewType;
    hwnd = m_iPreviewWnd;
    return true;
}

int MediaManager::GetPreviewWindow() const
{
    // PreviewStop resets this to -1, so the handle means something only while IsPreviewing() is
    // true.
    return m_iPreviewWnd;
}

bool MediaManager::IsPreviewing() const
{
    return m_bIsPreview;
}

bool MediaManager::IsRecording() const
{
    return m_bIsRecord;
}

bool MediaManager::IsMediaLocked() const
{
    return m_bIsLocked;
}

void MediaManager::SetMediaUnlocked(bool unlocked)
{
    const bool locked = !unlocked;
    // Setting the state it already has emits nothing, so listeners hear only of changes.
    if (locked == m_bIsLocked)
        return;
    m_bIsLocked = locked;
    EmitEvent(locked ? MEDIA_DEVICES_LOCKED : MEDIA_DEVICES_UNLOCKED, MULTIMEDIA_LOCK, QString());
}

void MediaManager::SetAuVedioOrVoIPDlg(MediaObserver* dialog, int kind)
{
    if (m_pMediaDlg)
        RCS_LOG(kWarning, "MediaManager::SetAuVedioOrVoIPDlg", "%s", "当前存在多媒体窗口");
    // Kind 3 leaves the dialog registered before in place. Any other kind replaces it, even though
    // the warning above was logged, and a null dialog unregisters it.
    if (kind == 3) {
        RCS_LOG(kInfo, "MediaManager::SetAuVedioOrVoIPDlg", "%s", "暂时不接受nType=3,3为voip类型");
        return;
    }
    m_pMediaDlg = dialog;
    if (dialog)
        dialog->setState(kind);
}

MediaObserver* MediaManager::GetAuVedioOrVoIPDlg() const
{
    return m_pMediaDlg;
}

// ---- avdeck's notifications ----

void MediaManager::customEvent(QEvent* event)
{
    // Custom events of other classes can arrive here too, so the cast filters them out; it gives
    // null for a foreign type.
    const KovBaseEvent* base = event ? dynamic_cast<const KovBaseEvent*>(event) : nullptr;
    if (!base)
        return;
    const int id = base->GetMsgId();
    // This relies on the five ids being consecutive. An id added outside the range would be
    // dropped here, and one added inside it needs its own case, or it would be parsed as a preview
    // report.
    if (id < MEDIA_EVENT_PLAY_STATUS || id > MEDIA_EVENT_PREVIEW_STATUS)
        return;
    const QByteArray body = base->GetBody();
    CXML document;
    // The body is copied by its size first, because a QByteArray over raw data need not end in a
    // null character, which the text for SetDoc must.
    document.SetDoc(std::string(body.constData(), static_cast<size_t>(body.size())).c_str());
    switch (id) {
        case MEDIA_EVENT_PLAY_STATUS: {
            ReportMediaPlayStatus report;
            report.Parse(&document);
            emit signalMediaPlayingProgress(report.m_strFile, report.m_progress, report.m_total,
                                            report.m_level);
            break;
        }
        case MEDIA_EVENT_PLAY_FINISHED: {
            ReportMediaPlayFinish report;
            report.Parse(&document);
            // A report about a file other than the current one must not clear the newer playback,
            // so it is only announced, with the type from the report. After PlayMediaStop has
            // emptied the stored name, a late report also goes that way, and listeners then hear
            // MEDIA_PLAY_STOPPED a second time.
            if (report.m_strFile == m_strPlayFile) {
                EmitEvent(MEDIA_PLAY_STOPPED, m_iPlayType, report.m_strFile);
                ClearPlay();
            } else {
                EmitEvent(MEDIA_PLAY_STOPPED, report.m_type, report.m_strFile);
            }
            break;
        }
        case MEDIA_EVENT_RECORD_STATUS: {
            ReportMediaRecordStatus report;
            report.Parse(&document);
            // The three tests are independent, so one report can emit two signals: a first capture
            // of 1 with a start time of 5 gives MEDIA_RECORD_FIRST_CAPTURE_1 and then
            // MEDIA_RECORD_RUNNING.
            if (report.m_firstCapture == 1)
                emit signalMediaRecordStatus(MEDIA_RECORD_FIRST_CAPTURE_1, report.m_strFile);
            if (report.m_firstCapture == 2)
                emit signalMediaRecordStatus(MEDIA_RECORD_FIRST_CAPTURE_2, report.m_strFile);
            if (report.m_timeStart > 0)
                emit signalMediaRecordStatus(MEDIA_RECORD_RUNNING, report.m_strFile);
            break;
        }
        case MEDIA_EVENT_RECORD_FINISHED: {
            ReportMediaRecordFinish report;
            report.Parse(&document);
            // Cleared before the signal, which takes all its values from the report. A directly
            // connected slot can therefore start the next recording without being refused by
            // m_bIsRecord.
            if (report.m_strFile == m_strRecordFile)
                ClearRecord();
            emit signalMediaRecordFinished(report.m_strFile, static_cast<MultiMediaFileType>(report.m_type),
                                           report.m_time);
            break;
        }
        // After the range test above, only MEDIA_EVENT_PREVIEW_STATUS can reach this branch.
        default: {
            ReportPreviewStatus report;
            report.Parse(&document);
            // A timeout is only logged; the preview state stays set until PreviewStop.
            if (report.m_timeout == 1 || report.m_timeout == 2) {
                RCS_LOG(kInfo, "MediaManager::customEvent", "%s", "Preview media over time!");
                break;
            }
            if (report.m_type == MULTIMEDIA_VIDEO && report.m_firstCapture == 2) {
                RCS_LOG(kInfo, "MediaManager::customEvent", "%s", "Preview media success!");
                // The report is not asked for the window; the handle stored by PreviewStart is
                // sent.
                EmitEvent(MEDIA_PREVIEW_FIRST_PICTURE, MULTIMEDIA_VIDEO, QString::number(m_iPreviewWnd));
            }
            break;
        }
    }
}
