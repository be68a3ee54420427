/*
 * Plays a file in one of two ways: PCM and AMR are decoded on a worker thread and written to an
 * audio output, other media goes through the Tmx play engine, whose events and play time become
 * signals. Both take the same path of source, Prepare, Start, Stop and Release; a Prepare that
 * fails can leave parts behind, which Release clears. In the engine player m_progressState and
 * m_chainRunning steer the repeating progress message, and m_ended lets a single ending be
 * reported, be it completion or failure. m_configLock guards the window and volume values sent to
 * the engine.
 */
#include "components/avdeck/MediaPlayer.h"

#include "components/avdeck/AudioDecoder.h"
#include "components/avdeck/Media.h"
#include "components/avdeck/MediaLog.h"
#include "components/avdeck/MediaProcess.h"
#include "media/vidora/Interface/Engine/TmxEngineApi.h"
#include "media/vidora/Interface/TmxRecords.h"
#include "platform/audiodev/AudioStream.h"

#include <cstring>
#include <new>

namespace AVDECK {

namespace {

// The window the play engine draws into: one variable of the process whose address goes into the
// configuration, so every video player draws into the window last given to any of them.
int32_t g_playWindow = 0;

// How long the engine buffers before it plays.
constexpr int kPreBufferMs = 300;
// The pause before the next progress message, which makes at most about four reports a second.
constexpr int kProgressPeriodMs = 250;

}  // namespace

CMediaPlayer::~CMediaPlayer()
{
    // A last resort for a thread still held. The derived destructors must end it themselves,
    // because their members are already gone when this runs.
    if (m_thread)
        m_thread->Stop();
}

void CMediaPlayer::SetDateSource(const std::string& path)
{
    m_path = path;
}

void CMediaPlayer::SetWindow(int, int, int, int, int) {}

void CMediaPlayer::SetVolume(int volume)
{
    m_volume = volume;
}

// ---- raw PCM and AMR-NB ----------------------------------------------------------------------

CAudioPlayer::~CAudioPlayer()
{
    // Called here and not left to the base destructor, since the worker uses the decoder and the
    // stream of this class. Inside a destructor both calls reach this class's own versions.
    Stop();
    Release();
}

// Must come before Prepare, which picks the decoder by the format chosen here. There is no result
// to return, so an extension that is not supported is only logged and m_format keeps its value.
void CAudioPlayer::SetDateSource(const std::string& path)
{
    const char* const function = "AVDECK::CAudioPlayer::SetDateSource";
    MEDIA_LOG_INFO(function, "%s", path.c_str());
    CMediaPlayer::SetDateSource(path);
    const std::string extension = MediaFileExtension(path);
    if (extension == ".amr")
        m_format = kFormatAmr;
    else if (extension == ".pcm")
        m_format = kFormatPcm;
    else
        MEDIA_LOG_ERROR(function, "File Format not support!");
}

// Builds the chain from its source to its output: decoder, audio backend, stream, then the thread,
// which is made but not started. Each failure returns at once and leaves the earlier parts in
// place for Release.
int CAudioPlayer::Prepare()
{
    MEDIA_TRACE("AVDECK::CAudioPlayer::Prepare");
    const char* const function = "AVDECK::CAudioPlayer::Prepare";
    if (m_format == kFormatPcm) {
        m_decoder.reset(new (std::nothrow) CAudioDecoderPcm);
        if (!m_decoder) {
            MEDIA_LOG_ERROR(function, "new CAudioDecoderPcm Fail!");
            return kMediaNoMemory;
        }
    } else if (m_format == kFormatAmr) {
        m_decoder.reset(new (std::nothrow) CAudioDecoderAmrnb);
        if (!m_decoder) {
            MEDIA_LOG_ERROR(function, "new CAudioDecoderAmrnb Fail!");
            return kMediaNoMemory;
        }
    } else {
        MEDIA_LOG_ERROR(function, "FORMAT NOT SUPPORT!");
        return kMediaPlayFormat;
    }
    if (m_decoder->Open(m_path) != 0) {
        MEDIA_LOG_ERROR(function, "Audio Devoder Open Fail!");
        return kMediaFileOpen;
    }
    // Connected before the worker exists, so that no decoded block and no end of file can go by
    // unheard.
    m_decoder->SignalSamples.connect(this, &CAudioPlayer::OnDecodeResult);
    m_decoder->SignalDecodeComplete.connect(this, &CAudioPlayer::OnDecodeComplete);
    m_backend = audiodev::createStreamBackend();
    if (!m_backend || !m_backend->initialize()) {
        MEDIA_LOG_ERROR(function, "Pa_Initialize: %s", m_backend ? m_backend->lastError().c_str() : "");
        return kMediaAudioInit;
    }
    m_stream = m_backend->openDefaultStream(false);
    if (!m_stream) {
        MEDIA_LOG_ERROR(function, "Pa_OpenDefaultStream: %s", m_backend->lastError().c_str());
        return kMediaAudioOpen;
    }
    m_thread.reset(new (std::nothrow) talk_base::Thread);
    if (!m_thread) {
        MEDIA_LOG_ERROR(function, "new talk_base::Thread!");
        return kMediaNoMemory;
    }
    return 0;
}

int CAudioPlayer::Start()
{
    MEDIA_TRACE("AVDECK::CAudioPlayer::Start");
    if (!m_thread || !m_stream)
        return kMediaNoInput;
    // Guards against posting the decode message twice, which would run the decoder over the file a
    // second time.
    if (m_started)
        return 0;
    m_started = true;
    m_thread->SetName("avdeck-audioplay", this);
    m_thread->Start();
    m_thread->Post(this, kMsgDecode);
    return 0;
}

// Runs on the worker. One message covers the whole decoding pass, during which the decoder's
// signals lead to OnDecodeResult and OnDecodeComplete.
void CAudioPlayer::OnMessage(talk_base::Message* msg)
{
    if (msg->message_id != kMsgDecode || !m_decoder || !m_stream)
        return;
    if (!m_stream->start())
        MEDIA_LOG_ERROR("AVDECK::CAudioPlayer::OnMessage", "Pa_StartStream: failed");
    m_decoder->Decoder();
}

// The write can block, which holds the decoder back to the pace of the output. Stop aborts the
// stream to get the worker out of it.
void CAudioPlayer::OnDecodeResult(const int16_t* samples, int count)
{
    if (!m_stream->write(samples, count))
        MEDIA_LOG_ERROR("AVDECK::CAudioPlayer::OnDecodeResult", "Pa_WriteStream: failed");
}

// Sent from within the decoding pass, so a receiver must not stop or release this player directly:
// Stop joins the very thread the receiver would be running on.
void CAudioPlayer::OnDecodeComplete()
{
    SignalPlayComplete(m_path, 1);
}

int CAudioPlayer::Stop()
{
    MEDIA_TRACE("AVDECK::CAudioPlayer::Stop");
    // A write blocked in the output is ended first, so the decoder leaves its pass and the worker
    // can be joined before the stream is stopped from this thread.
    if (m_stream)
        m_stream->abort();
    if (m_decoder)
        m_decoder->Stop();
    if (m_thread)
        m_thread->Stop();
    // The worker is already joined here, so a stream that fails to stop changes only the result.
    // Each part is tested for null, which lets Stop follow an incomplete Prepare or an earlier
    // Release.
    if (m_stream && !m_stream->stop()) {
        MEDIA_LOG_ERROR("AVDECK::CAudioPlayer::Stop", "Pa_StopStream: failed");
        return kMediaFailed;
    }
    return 0;
}

// Call Stop first: only Stop aborts the stream and tells the decoder to end, and joining without
// that would wait for the pass to finish. The thread goes first because it uses everything else,
// and the stream goes before the backend that opened it.
int CAudioPlayer::Release()
{
    MEDIA_TRACE("AVDECK::CAudioPlayer::Release");
    if (m_thread)
        m_thread->Stop();
    m_thread.reset();
    m_stream.reset();
    m_backend.reset();
    if (m_decoder) {
        m_decoder->Close();
        m_decoder.reset();
    }
    return 0;
}

// ---- the play engine ---------------------------------------------------------------------------

CVideoPlayer::~CVideoPlayer()
{
    Stop();
    Release();
}

void CVideoPlayer::SetDateSource(const std::string& path)
{
    CMediaPlayer::SetDateSource(path);
    // The path is appended as it stands, without escaping, so an absolute path gives three slashes
    // in a row.
    m_url = "file://" + path;
    MEDIA_LOG_INFO("AVDECK::CVideoPlayer::SetDateSource", "%s", m_url.c_str());
}

void CVideoPlayer::SetWindow(int window, int x, int y, int width, int height)
{
    MEDIA_LOG_INFO("AVDECK::CVideoPlayer::SetWindow", "%d, %d, %d, %d", x, y, width, height);
    {
        // The lock ends with this block because UpdateConfig takes it again. Before Prepare there
        // is no engine and the values are just kept; Prepare sends them.
        std::lock_guard<std::mutex> guard(m_configLock);
        m_window = window;
        m_x = x;
        m_y = y;
        m_width = width;
        m_height = height;
    }
    UpdateConfig();
}

// Only stores the value. The engine receives it with the next UpdateConfig, which Prepare and
// SetWindow call.
void CVideoPlayer::SetVolume(int volume)
{
    std::lock_guard<std::mutex> guard(m_configLock);
    CMediaPlayer::SetVolume(volume);
}

// Sends the complete configuration built from the stored values, not just a change. The values are
// copied under the lock but the engine is called after it is released, so an engine event that
// needs m_configLock, as OnBuffFinish does, cannot block against this call.
void CVideoPlayer::UpdateConfig()
{
    TmxMediaPlayer* engine = m_engine;
    if (!engine)
        return;
    TmxConfig config;
    // Fields not set below reach the engine as 0.
    std::memset(&config, 0, sizeof config);
    {
        std::lock_guard<std::mutex> guard(m_configLock);
        g_playWindow = m_window;
        config.field[kTmxCfgVideoRender] = 1;
        config.field[kTmxCfgVideoDecode] = 1;
        config.field[kTmxCfgColorSpace] = kTmxRgb32;
        config.field[kTmxCfgPosX] = m_x;
        config.field[kTmxCfgPosY] = m_y;
        config.field[kTmxCfgOutWidth] = m_width;
        config.field[kTmxCfgOutHeight] = m_height;
        config.field[kTmxCfgDither] = 0;
        // The engine is given an address, so it must point to something that outlives this player;
        // a local or a member would not.
        config.window = &g_playWindow;
        config.field[kTmxCfgAudioRender] = 1;
        config.field[kTmxCfgVolume] = m_volume;
        config.field[kTmxCfgAudioDecode] = 1;
    }
    const int rc = TmxMediaPlayer_SetConfig(engine, &config);
    if (rc != 0)
        MEDIA_LOG_ERROR("AVDECK::CVideoPlayer::UpdateConfig", "TmxMediaPlayer_SetConfig: %d", rc);
}

// The engine must be held in m_engine before UpdateConfig, which reads it from there and does
// nothing when it is null. Unlike the audio player, this one starts its worker here, so that
// messages posted by Start and by engine events are handled.
int CVideoPlayer::Prepare()
{
    MEDIA_TRACE("AVDECK::CVideoPlayer::Prepare");
    const char* const function = "AVDECK::CVideoPlayer::Prepare";
    m_engine = TmxMediaPlayer_Create(&CVideoPlayer::TmxEventFuncImp, this);
    if (!m_engine) {
        MEDIA_LOG_ERROR(function, "TmxMediaPlayer Creat Error!");
        return kMediaEngineCreate;
    }
    UpdateConfig();
    const int rc = TmxMediaPlayer_SetUrl(m_engine, m_url.c_str());
    if (rc != 0) {
        MEDIA_LOG_ERROR(function, "TmxMediaPlayer_SetUrl: %d", rc);
        return kMediaEngineRefused;
    }
    m_thread.reset(new (std::nothrow) talk_base::Thread);
    if (!m_thread) {
        MEDIA_LOG_ERROR(function, "new talk_base::Thread");
        return kMediaNoMemory;
    }
    m_thread->SetName("avdeck-videoplay", this);
    m_thread->Start();
    return 0;
}

int CVideoPlayer::Start()
{
    MEDIA_TRACE("AVDECK::CVideoPlayer::Start");
    const char* const function = "AVDECK::CVideoPlayer::Start";
    TmxMediaPlayer* engine = m_engine;
    if (!engine)
        return kMediaNoInput;
    int rc = TmxMediaPlayer_SetBuffTime(engine, kPreBufferMs);
    if (rc != 0) {
        MEDIA_LOG_ERROR(function, "TmxMediaPlayer_SetBuffTime: %d", rc);
        return kMediaFailed;
    }
    rc = TmxMediaPlayer_Start(engine, -1);
    if (rc != 0) {
        MEDIA_LOG_ERROR(function, "TmxMediaPlayer_Start: %d", rc);
        return kMediaFailed;
    }
    // Must be set before the chain starts: a first tick that found another state would end the
    // chain at once.
    m_progressState = kPlaying;
    StartProgressChain();
    return 0;
}

// The exchange returns the old flag, so of several callers only the one that turns it from false
// to true posts a message. Without a thread the flag is not touched.
void CVideoPlayer::StartProgressChain()
{
    // One chain at a time: a resume while the chain still runs adds none.
    if (m_thread && !m_chainRunning.exchange(true))
        m_thread->Post(this, kMsgProgress);
}

// m_progressState stays kPlaying, so the progress messages keep running during a pause and a later
// Start finds the chain alive and adds no second one.
int CVideoPlayer::Pause()
{
    TmxMediaPlayer* engine = m_engine;
    if (!engine)
        return 0;
    const int rc = TmxMediaPlayer_Pause(engine);
    if (rc != 0) {
        MEDIA_LOG_ERROR("AVDECK::CVideoPlayer::Pause", "TmxMediaPlayer_Pause: %d", rc);
        return kMediaEngineRefused;
    }
    return 0;
}

int CVideoPlayer::Seek(uint32_t ms)
{
    TmxMediaPlayer* engine = m_engine;
    if (!engine)
        return 0;
    const char* const function = "AVDECK::CVideoPlayer::Seek";
    // The engine takes a signed int. Uncapped, 0xFFFFFFFF would become -1, the value Start passes
    // where Seek passes a position; capped, it becomes 2147483647.
    const int position = ms > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(ms);
    int rc = TmxMediaPlayer_Seek(engine, position);
    if (rc != 0) {
        MEDIA_LOG_ERROR(function, "TmxMediaPlayer_Seek: %d", rc);
        return kMediaEngineRefused;
    }
    rc = TmxMediaPlayer_Start(engine, position);
    if (rc != 0) {
        MEDIA_LOG_ERROR(function, "TmxMediaPlayer_Start: %d", rc);
        return kMediaEngineRefused;
    }
    return 0;
}

int CVideoPlayer::Stop()
{
    MEDIA_TRACE("AVDECK::CVideoPlayer::Stop");
    // The worker is joined first, so that no progress tick queries the engine while it is being
    // stopped.
    if (m_thread)
        m_thread->Stop();
    TmxMediaPlayer* engine = m_engine;
    if (engine) {
        const int rc = TmxMediaPlayer_Stop(engine);
        if (rc != 0) {
            MEDIA_LOG_ERROR("AVDECK::CVideoPlayer::Stop", "TmxMediaPlayer_Stop: %d", rc);
            return kMediaFailed;
        }
    }
    return 0;
}

int CVideoPlayer::Release()
{
    MEDIA_TRACE("AVDECK::CVideoPlayer::Release");
    if (m_thread)
        m_thread->Stop();
    m_thread.reset();
    // Taking the engine out of the member first makes other methods find null and turns a second
    // Release into a no-op. The member stays null even if the engine refuses, so the release is
    // not tried again.
    TmxMediaPlayer* engine = m_engine.exchange(nullptr);
    if (engine) {
        const int rc = TmxMediaPlayer_Release(&engine);
        if (rc != 0) {
            MEDIA_LOG_ERROR("AVDECK::CVideoPlayer::Release", "TmxMediaPlayer_Release: %d", rc);
            return kMediaFailed;
        }
    }
    return 0;
}

int CVideoPlayer::GetMediaTotalTime()
{
    TmxMediaPlayer* engine = m_engine;
    if (!engine)
        return 0;
    TmxMediaInfo info;
    // Zeroed first, so a query that fails without filling the record gives a total of 0.
    std::memset(&info, 0, sizeof info);
    const int rc = TmxMediaPlayer_GetMediaInfo(engine, &info);
    if (rc != 0)
        MEDIA_LOG_ERROR("AVDECK::CVideoPlayer::GetMediaTotalTime", "TmxMediaPlayer_GetMediaInfo: %d", rc);
    return info.durationMs;
}

// The engine's plain function callback. The user pointer is the player that Prepare passed to
// TmxMediaPlayer_Create.
int CVideoPlayer::TmxEventFuncImp(int code, void* user)
{
    MEDIA_LOG_INFO("AVDECK::CVideoPlayer::TmxEventFuncImp", "TmxEventFuncImp: %d", code);
    if (user)
        static_cast<CVideoPlayer*>(user)->OnEngineCode(code);
    return 0;
}

// Translates engine events. Failures are reported directly from the calling thread, while
// completion is handed to the worker, so that the final progress and the completion come from the
// same thread as the regular progress.
void CVideoPlayer::OnEngineCode(int code)
{
    switch (code) {
        case kTmxUserForbidden:
        case kTmxUserNotFound:
            ReportFailure(kMediaFileOpen);
            break;
        case kTmxUserUnsupported:
            ReportFailure(kMediaFileFormat);
            break;
        // The engine could not open the file (damaged or not a media file) or failed while playing:
        // reported too, so the caller is not left waiting for an end that never comes.
        case kTmxUserOpenFailed:
            ReportFailure(kMediaFileFormat);
            break;
        case kTmxUserError:
            ReportFailure(kMediaEngineCreate);
            break;
        case kTmxUserComplete:
            // Set before the message is posted, so that a progress tick already waiting in the
            // queue ends the chain. The thread is tested because the engine exists before the
            // thread does in Prepare.
            m_progressState = kCompleted;
            if (m_thread)
                m_thread->Post(this, kMsgComplete);
            break;
        case kTmxUserBufferFull:
            OnBuffFinish();
            break;
        default:
            break;
    }
}

void CVideoPlayer::ReportFailure(int status)
{
    // The first ending wins. The completion message makes the same exchange, so a failure followed
    // by completion, or several failures in a row, give one report.
    if (m_ended.exchange(true))
        return;
    SignalPlayStatus(m_path, status, Type());
}

void CVideoPlayer::OnBuffFinish()
{
    TmxMediaPlayer* engine = m_engine;
    if (!engine)
        return;
    const char* const function = "AVDECK::CVideoPlayer::OnBuffFinish";
    TmxMediaInfo info;
    std::memset(&info, 0, sizeof info);
    int rc = TmxMediaPlayer_GetMediaInfo(engine, &info);
    if (rc != 0)
        MEDIA_LOG_ERROR(function, "TmxMediaPlayer_GetMediaInfo: %d", rc);
    // Once data arrives the picture is drawn at its own size at (x, y).
    TmxConfig config;
    std::memset(&config, 0, sizeof config);
    // Starts from the engine's present settings and changes only the output size, so position,
    // window and volume are kept.
    rc = TmxMediaPlayer_GetConfig(engine, &config);
    if (rc != 0)
        MEDIA_LOG_ERROR(function, "TmxMediaPlayer_GetConfig: %d", rc);
    {
        std::lock_guard<std::mutex> guard(m_configLock);
        m_width = info.width;
        m_height = info.height;
    }
    config.field[kTmxCfgOutWidth] = info.width;
    config.field[kTmxCfgOutHeight] = info.height;
    rc = TmxMediaPlayer_SetConfig(engine, &config);
    if (rc != 0)
        MEDIA_LOG_ERROR(function, "TmxMediaPlayer_SetConfig: %d", rc);
}

void CVideoPlayer::OnMessage(talk_base::Message* msg)
{
    TmxMediaPlayer* engine = m_engine;
    if (msg->message_id == kMsgProgress) {
        if (!engine || !m_thread || m_progressState != kPlaying) {
            // Start may run at the same moment. If its exchange came before this clearing, it saw
            // true and posted nothing, so the test below sees kPlaying and posts in its place. If
            // it comes after, whichever of the two exchanges first gets false and posts, and the
            // other does not. Either way one chain runs.
            m_chainRunning = false;
            // A resume between the test and the clearing finds the flag still set: run on for it.
            if (m_progressState == kPlaying && engine && !m_chainRunning.exchange(true))
                m_thread->PostDelayed(kProgressPeriodMs, this, kMsgProgress);
            return;
        }
        const int played = TmxMediaPlayer_GetPlayTime(engine);
        // Nothing is reported until the play time is above 0, nor after an ending. The chain
        // itself goes on ticking in both cases.
        if (played > 0 && !m_ended)
            SignalPlayProgress(m_path, played, GetMediaTotalTime(), Type());
        // Each tick posts the next one only when it is done, so ticks never pile up behind a slow
        // receiver.
        m_thread->PostDelayed(kProgressPeriodMs, this, kMsgProgress);
    } else if (msg->message_id == kMsgComplete) {
        if (m_ended.exchange(true))
            return;
        const int total = GetMediaTotalTime();
        // The last tick usually falls short of the end, say 4750 of 4900 ms, so a closing report
        // of 4900 of 4900 is sent before the completion.
        SignalPlayProgress(m_path, total, total, Type());
        SignalPlayComplete(m_path, Type());
    }
}

}  // namespace AVDECK
