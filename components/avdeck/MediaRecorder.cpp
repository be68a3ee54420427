/*
 * Records a microphone, a camera or both into one file and supplies a periodic timer.
 * CMediaRecorderImpl picks a container for the output format, connects it to the audio and video
 * recorders' signals, opens it, and only then prepares the recorders, so encoded output travels by
 * signal from encoder to recorder to container. Audio advances as a message that re-posts itself
 * on the worker thread, while video is pushed by the camera's SignalFrame. Stop shares m_state and
 * m_cycle with the worker. Shutdown depends on order: the worker ends before the stream is
 * stopped, and the recorders are released while the container is still open.
 */
#include "components/avdeck/MediaRecorder.h"

#include "components/avdeck/AudioEncoder.h"
#include "components/avdeck/MediaLog.h"
#include "components/avdeck/MediaProcess.h"
#include "components/avdeck/VideoCapture.h"
#include "components/avdeck/VideoEncoder.h"
#include "components/avdeck/VideoPreview.h"

#include <new>

namespace AVDECK {

// Maps the extension text to a format code. The comparisons use lower-case text with the dot, so
// "talk.M4A" is looked up as ".m4a" and gives kFormatAac.
int OutputFormatOfPath(const std::string& path)
{
    const std::string ext = PathExtension(path);
    if (ext == ".pcm")
        return kFormatPcm;
    if (ext == ".amr")
        return kFormatAmr;
    if (ext == ".aac" || ext == ".m4a")
        return kFormatAac;
    // Both extensions share one format code, so a .3gp file gets the MP4 container and the MP4
    // audio rule in CMediaRecorderImpl::Prepare.
    if (ext == ".3gp" || ext == ".mp4")
        return kFormatMp4;
    if (ext == ".h264")
        return kFormatH264;
    return kFormatNone;
}

// ---- audio recorder ------------------------------------------------------------------------------

CMediaAudioRecorder::CMediaAudioRecorder() = default;

// Disconnecting first cuts the encoder off from OnHeader and OnData, so what it emits while
// Release closes it goes nowhere. An owner that wants that last output must call Release before
// deleting the recorder.
CMediaAudioRecorder::~CMediaAudioRecorder()
{
    disconnect_all();
    Release();
}

// Builds the chain from the end backwards: encoder, audio backend, input stream, read buffer. A
// failure returns at once and leaves the earlier pieces in place; Release, which the destructor
// also calls, takes them down.
int CMediaAudioRecorder::Prepare()
{
    MEDIA_TRACE("AVDECK::CMediaAudioRecorder::Prepare");
    const char* const function = "AVDECK::CMediaAudioRecorder::Prepare";
    switch (m_codec) {
        case kCodecPcm:
            m_encoder.reset(new (std::nothrow) CAudioEncoderPcm);
            break;
        case kCodecAmr:
            m_encoder.reset(new (std::nothrow) CAudioEncoderAmrnb);
            break;
        case kCodecAac:
            m_encoder.reset(new (std::nothrow) CAudioEncoderFAAC);
            // An AAC frame covers 1024 samples per channel, so one read supplies one encoder
            // frame. The other codecs keep the default of 160.
            m_framesPerRead = 1024;
            break;
        default:
            MEDIA_LOG_ERROR(function, "Not Allowed Codec Type!");
            return kMediaFileFormat;
    }
    if (!m_encoder) {
        MEDIA_LOG_ERROR(function, "new CAudioEncoder");
        return kMediaNoMemory;
    }
    // Connected before Open so that anything the encoder emits while opening, such as a header,
    // already has a way out.
    m_encoder->SignalHeader.connect(this, &CMediaAudioRecorder::OnHeader);
    m_encoder->SignalData.connect(this, &CMediaAudioRecorder::OnData);
    int rc = m_encoder->Open();
    if (rc != 0) {
        MEDIA_LOG_ERROR(function, "Open Audio Encoder Error(%d)!", rc);
        return rc;
    }
    m_backend = audiodev::createStreamBackend();
    if (!m_backend || !m_backend->initialize()) {
        MEDIA_LOG_ERROR(function, "Pa_Initialize: %s", m_backend ? m_backend->lastError().c_str() : "");
        return kMediaAudioInit;
    }
    m_stream = m_backend->openDefaultStream(true);
    if (!m_stream) {
        MEDIA_LOG_ERROR(function, "Pa_OpenDefaultStream: %s", m_backend->lastError().c_str());
        return kMediaAudioOpen;
    }
    MEDIA_LOG_INFO(function, "Pa_OpenDefaultStream(%d, %d, %d, %d)", 1, 0, 8, 8000);
    // Holds two 16-bit values for each frame of a read: 160 frames give 320 values and 1024 give
    // 2048. It is sized from m_framesPerRead, so the codec switch above has to come first.
    m_buffer.reset(new (std::nothrow) int16_t[static_cast<size_t>(m_framesPerRead) * 2]);
    if (!m_buffer) {
        MEDIA_LOG_ERROR(function, "Malloc Memory Fail!");
        return kMediaNoMemory;
    }
    return 0;
}

int CMediaAudioRecorder::Start()
{
    if (!m_stream || !m_stream->start()) {
        MEDIA_LOG_ERROR("AVDECK::CMediaAudioRecorder::Start", "Pa_StartStream failed");
        return kMediaAudioOpen;
    }
    return 0;
}

// A recorder without a stream reports kMediaAudioStop, just as a failed stop does.
int CMediaAudioRecorder::Stop()
{
    if (!m_stream || !m_stream->stop()) {
        MEDIA_LOG_ERROR("AVDECK::CMediaAudioRecorder::Stop", "Pa_StopStream: failed");
        return kMediaAudioStop;
    }
    return 0;
}

void CMediaAudioRecorder::Abort()
{
    if (m_stream)
        m_stream->abort();
}

// Can be called repeatedly, since each piece is left null. The encoder is closed while its signals
// are still connected, so output emitted by Close reaches SignalData.
int CMediaAudioRecorder::Release()
{
    if (m_encoder) {
        m_encoder->Close();
        m_encoder.reset();
    }
    // The stream was opened by the backend, so it goes before the backend does.
    m_stream.reset();
    m_backend.reset();
    m_buffer.reset();
    return 0;
}

int CMediaAudioRecorder::Process()
{
    // These are null before a successful Prepare and after Release, and the call then returns
    // without touching the device.
    if (!m_stream || !m_buffer || !m_encoder)
        return kMediaNoInput;
    if (!m_stream->read(m_buffer.get(), m_framesPerRead)) {
        MEDIA_LOG_ERROR("AVDECK::CMediaAudioRecorder::Process", "Pa_ReadStream: failed");
        return kMediaFailed;
    }
    // The encoder's own result is passed on, so the caller sees read and encode failures through
    // the same value.
    return m_encoder->Encode(m_buffer.get(), m_framesPerRead);
}

// Uses a backend of its own that ends with the call, so no recorder has to exist. Entries are
// appended without clearing the lists: a second call with the same caps adds the devices again.
int CMediaAudioRecorder::GetDeviceList(CMediaCapsParam* caps)
{
    MEDIA_TRACE("AVDECK::CMediaAudioRecorder::GetDeviceList");
    if (!caps)
        return kMediaNoInput;
    std::unique_ptr<audiodev::StreamBackend> backend = audiodev::createStreamBackend();
    if (!backend || !backend->initialize()) {
        MEDIA_LOG_ERROR("AVDECK::CMediaAudioRecorder::GetDeviceList", "Pa_Initialize: %s",
                        backend ? backend->lastError().c_str() : "");
        return kMediaAudioInit;
    }
    for (const audiodev::StreamDevice& device : backend->devices()) {
        // Tested separately from the outputs, so a device with both input and output channels
        // appears in both lists.
        if (device.inputChannels > 0) {
            caps->inputs.push_back({device.index, device.name});
            MEDIA_LOG_INFO("AVDECK::CMediaAudioRecorder::GetDeviceList", "Input(%d, %s)", device.index,
                           device.name.c_str());
        }
        if (device.outputChannels > 0) {
            caps->outputs.push_back({device.index, device.name});
            MEDIA_LOG_INFO("AVDECK::CMediaAudioRecorder::GetDeviceList", "Output(%d, %s)", device.index,
                           device.name.c_str());
        }
    }
    return 0;
}

// ---- video recorder ------------------------------------------------------------------------------

CMediaVideoRecorder::CMediaVideoRecorder() = default;

CMediaVideoRecorder::~CMediaVideoRecorder()
{
    disconnect_all();
    Release();
}

void CMediaVideoRecorder::SetVideoPreview(int window, int width, int height)
{
    m_window = window;
    m_width = width;
    m_height = height;
    m_previewWanted = true;
}

// Takes ownership of the pointer and stops the preview it replaces. Passing the preview already
// held only refreshes the size. Null drops the held preview but leaves the size as it was.
void CMediaVideoRecorder::SetVideoPreview(CVideoPreview* preview)
{
    if (preview) {
        m_width = preview->GetWidth();
        m_height = preview->GetHeight();
    }
    if (m_preview.get() != preview) {
        if (m_preview)
            m_preview->Stop();
        m_preview.reset(preview);
    }
}

// Settles the frame size before anything depends on it: camera first, then the preview, then the
// encoder. Failures return with the camera still held, and Release gives it back.
int CMediaVideoRecorder::Prepare()
{
    MEDIA_TRACE("AVDECK::CMediaVideoRecorder::Prepare");
    const char* const function = "AVDECK::CMediaVideoRecorder::Prepare";
    // Without a preview's size the camera is asked for the preview's usual one.
    if (m_width <= 0 || m_height <= 0) {
        m_width = 320;
        m_height = 240;
    }
    // Borrowed from the camera manager, not owned; Release returns it through
    // CCameraManager::Destory under the same m_deviceId, so the id must not change in between.
    m_capture = CCameraManager::GetInstance(m_deviceId, m_width, m_height);
    if (!m_capture) {
        MEDIA_LOG_ERROR(function, "new CVideoCapture Fail!");
        const int rc = CCameraManager::GetCreateError();
        return rc ? rc : kMediaNoMemory;
    }
    // The frames have the capture's size, whatever was asked for.
    if (m_capture->Width() != m_width || m_capture->Height() != m_height)
        MEDIA_LOG_INFO(function, "Capture Size(%d, %d) For (%d, %d)", m_capture->Width(), m_capture->Height(),
                       m_width, m_height);
    // From here on the real size counts. If 640x480 was asked for and the camera delivers 320x240,
    // preview and encoder are both set up for 320x240.
    m_width = m_capture->Width();
    m_height = m_capture->Height();
    m_capture->SetMaxFrameRate(m_maxFrameRate);
    m_capture->SetDataFormat(CVideoCapture::kYuvFrames);
    if (m_previewWanted) {
        m_preview.reset(new (std::nothrow) CVideoPreview);
        if (!m_preview) {
            MEDIA_LOG_ERROR(function, "new CVideoPreview Fail!");
            return kMediaNoMemory;
        }
        const int rc = m_preview->Start(m_capture, m_window, m_width, m_height);
        if (rc != 0) {
            MEDIA_LOG_ERROR(function, "m_pVideoPreview->Start: %d", rc);
            return rc;
        }
    }
    // The encoder needs a usable rate, so a setting of 0 or below becomes 15 while 10 stays 10.
    // The camera above was given the setting unchanged.
    const int rate = m_maxFrameRate < 1 ? 15 : m_maxFrameRate;
    m_encoder.reset(new (std::nothrow) CVideoEncoderH264(m_width, m_height, m_qp, rate));
    if (!m_encoder) {
        MEDIA_LOG_ERROR(function, "new CVideoEncoderH264 Fail!");
        return kMediaNoMemory;
    }
    m_encoder->SignalFileHeader.connect(this, &CMediaVideoRecorder::OnFileHeader);
    m_encoder->SignalOpenParams.connect(this, &CMediaVideoRecorder::OnOpenParams);
    m_encoder->SignalMediaFrame.connect(this, &CMediaVideoRecorder::OnMediaFrame);
    m_encoder->SignalCloseDts.connect(this, &CMediaVideoRecorder::OnCloseDts);
    const int rc = m_encoder->Open();
    if (rc != 0) {
        MEDIA_LOG_ERROR(function, "m_pVideoEncoder->Open: %d", rc);
        return rc;
    }
    return 0;
}

int CMediaVideoRecorder::Start()
{
    MEDIA_TRACE("AVDECK::CMediaVideoRecorder::Start");
    if (!m_capture || !m_encoder)
        return 0;
    // Connected before the capture starts, so the first frame is not lost.
    m_capture->SignalFrame.connect(this, &CMediaVideoRecorder::OnFrame);
    m_capture->Start();
    return 0;
}

int CMediaVideoRecorder::Stop()
{
    MEDIA_TRACE("AVDECK::CMediaVideoRecorder::Stop");
    if (m_capture)
        m_capture->Stop();
    return 0;
}

int CMediaVideoRecorder::Release()
{
    // No frame reaches the encoder once its connection is gone (a frame in progress finishes).
    if (m_capture)
        m_capture->SignalFrame.disconnect(this);
    if (m_encoder) {
        m_encoder->Close();
        m_encoder.reset();
    }
    if (m_capture) {
        CCameraManager::Destory(m_deviceId);
        m_capture = nullptr;
    }
    if (m_preview) {
        m_preview->Stop();
        m_preview.reset();
    }
    return 0;
}

int CMediaVideoRecorder::SnapShoot(int frames, const std::string& path)
{
    // Pictures come from the preview, so without one nothing is taken and the result is 0.
    return m_preview ? m_preview->SnapShoot(frames, path) : 0;
}

void CMediaVideoRecorder::OnFrame(CMediaFrame* frame)
{
    if (m_encoder)
        m_encoder->Encode(frame);
}

void CMediaVideoRecorder::OnFileHeader(const x264_nal_t* nals)
{
    MEDIA_LOG_INFO("AVDECK::CMediaVideoRecorder::OnFileHeader", "SignalFileHeader");
    SignalFileHeader(nals);
}

void CMediaVideoRecorder::OnOpenParams(const x264_param_t* params)
{
    MEDIA_LOG_INFO("AVDECK::CMediaVideoRecorder::OnOpenParams", "SignalOpenParams");
    SignalOpenParams(params);
}

void CMediaVideoRecorder::OnCloseDts(int64_t largest, int64_t second)
{
    // int64_t is not long long on every platform, so the casts make the arguments match %lld.
    MEDIA_LOG_INFO("AVDECK::CMediaVideoRecorder::OnCloseDts", "SignalCloseDts(%lld, %lld)",
                   static_cast<long long>(largest), static_cast<long long>(second));
    SignalCloseDts(largest, second);
}

// ---- recording -----------------------------------------------------------------------------------

CMediaRecorderImpl::CMediaRecorderImpl() = default;

// Ends the recording without emitting SignalRecordComplete, which only Release does. The recorders
// are destroyed before the container their signals feed.
CMediaRecorderImpl::~CMediaRecorderImpl()
{
    disconnect_all();
    Stop();
    if (m_thread)
        m_thread->Stop();
    m_audio.reset();
    m_video.reset();
    m_preview.reset();
    m_container.reset();
}

void CMediaRecorderImpl::SetOutFilePath(const std::string& path)
{
    m_path = path;
    m_outputFormat = OutputFormatOfPath(path);
    if (m_outputFormat == kFormatNone)
        MEDIA_LOG_ERROR("AVDECK::CMediaRecorderImpl::SetOutFilePath", "File Format Not Support!");
    else
        MEDIA_LOG_INFO("AVDECK::CMediaRecorderImpl::SetOutFilePath", "OutputFormat(%d)", m_outputFormat);
}

// Overrides the format taken from the path. SetOutFilePath sets the same field, so whichever of
// the two is called last decides.
void CMediaRecorderImpl::SetOutputFormat(int format)
{
    m_outputFormat = format;
}

void CMediaRecorderImpl::SetMaxFrameRate(int rate)
{
    m_maxFrameRate = rate;
}

void CMediaRecorderImpl::SetQp(int qp)
{
    m_qp = qp;
}

// Naming a codec is also what switches audio on. Without this call no audio recorder is made,
// although m_audioCodec has a default.
void CMediaRecorderImpl::SetAudioEncoder(int codec)
{
    m_audioCodec = codec;
    m_audioWanted = true;
}

void CMediaRecorderImpl::SetVideoEncoder(int codec)
{
    m_videoCodec = codec;
    m_videoWanted = true;
}

void CMediaRecorderImpl::SetDeviceId(int id)
{
    m_deviceId = id;
}

void CMediaRecorderImpl::SetVideoPreview(CVideoPreview* preview)
{
    if (m_preview.get() != preview)
        m_preview.reset(preview);
}

void CMediaRecorderImpl::SetVideoPreview(int window, int width, int height)
{
    MEDIA_LOG_INFO("AVDECK::CMediaRecorderImpl::SetVideoPreview", "%d, %d, %d", window, width, height);
    m_window = window;
    m_previewWidth = width;
    m_previewHeight = height;
    m_previewWindow = true;
}

// Unlike Release, this emits no SignalRecordComplete, as no recording took place. It leaves the
// thread null, so a later Start does nothing and returns 0.
void CMediaRecorderImpl::Discard()
{
    m_audio.reset();
    m_video.reset();
    if (m_container)
        m_container->Close();
    m_container.reset();
    m_thread.reset();
    m_cycle.reset();
}

// Checks settings before allocating, so those refusals need no cleanup; later failures go through
// Discard. Devices are opened last, after the file is known to be writable by the container.
int CMediaRecorderImpl::Prepare()
{
    MEDIA_TRACE("AVDECK::CMediaRecorderImpl::Prepare");
    const char* const function = "AVDECK::CMediaRecorderImpl::Prepare";
    // A range test, which relies on the supported format codes lying together between kFormatPcm
    // and kFormatH264.
    if (m_outputFormat < kFormatPcm || m_outputFormat > kFormatH264) {
        MEDIA_LOG_ERROR(function, "File Format Not Support!");
        return kMediaFileFormat;
    }
    if (m_outputFormat == kFormatMp4 && m_audioWanted && m_audioCodec != kCodecAac) {
        MEDIA_LOG_ERROR(function, "Audio Codec(%d) Not Allowed In MP4!", m_audioCodec);
        return kMediaFileFormat;
    }
    if (m_outputFormat == kFormatMp4)
        m_container.reset(new (std::nothrow) CMediaFileContainerMP4);
    else
        m_container.reset(new (std::nothrow) CMediaFileContainerCommon);
    if (!m_container) {
        MEDIA_LOG_ERROR(function, "new CMediaFileContainerMP4");
        return kMediaNoMemory;
    }
    m_container->SetFileFormat(m_outputFormat);
    m_container->SignalRecordStatus.connect(this, &CMediaRecorderImpl::OnRecordStatus);
    if (m_audioWanted) {
        m_audio.reset(new (std::nothrow) CMediaAudioRecorder);
        if (!m_audio) {
            MEDIA_LOG_ERROR(function, "new CMediaAudioRecorder");
            Discard();
            return kMediaNoMemory;
        }
        m_audio->SetOutputFormat(m_outputFormat);
        m_audio->SetCodec(m_audioCodec);
        // The container listens to the recorder's relay signals because the encoder behind them
        // does not exist until the recorder's own Prepare.
        m_audio->SignalHeader.connect(m_container.get(), &CMediaFileContainer::OnHeader);
        m_audio->SignalData.connect(m_container.get(), &CMediaFileContainer::OnAudioSample);
        m_container->SetTrackType(1);
    }
    if (m_videoWanted) {
        m_video.reset(new (std::nothrow) CMediaVideoRecorder);
        if (!m_video) {
            MEDIA_LOG_ERROR(function, "new CMediaVideoRecorder");
            Discard();
            return kMediaNoMemory;
        }
        m_video->SetOutputFormat(m_outputFormat);
        m_video->SetQp(m_qp);
        m_video->SetMaxFrameRate(m_maxFrameRate);
        m_video->SetEncoder(m_videoCodec);
        m_video->SignalFileHeader.connect(m_container.get(), &CMediaFileContainer::OnVideoHeader);
        m_video->SignalOpenParams.connect(m_container.get(), &CMediaFileContainer::OnVideoOpenParams);
        m_video->SignalMediaFrame.connect(m_container.get(), &CMediaFileContainer::OnMediaFrame);
        m_video->SignalCloseDts.connect(m_container.get(), &CMediaFileContainer::OnCloseDts);
        m_video->SetDeviceId(m_deviceId);
        // A window setting wins over a preview object. The object then stays with this class;
        // otherwise release() hands its ownership to the video recorder, passing null if none was
        // set.
        if (m_previewWindow)
            m_video->SetVideoPreview(m_window, m_previewWidth, m_previewHeight);
        else
            m_video->SetVideoPreview(m_preview.release());
        m_container->SetTrackType(2);
    }
    int rc = m_container->Open(m_path);
    if (rc != 0) {
        MEDIA_LOG_ERROR(function, "FileContainer Open Error: %d", rc);
        // Dropped here first so that Discard does not call Close on a container that failed to
        // open.
        m_container.reset();
        Discard();
        return rc;
    }
    m_thread.reset(new (std::nothrow) talk_base::Thread);
    if (!m_thread) {
        MEDIA_LOG_ERROR(function, "new talk_base::Thread Fail!");
        Discard();
        return kMediaNoMemory;
    }
    // Manual reset and signalled from the start: Stop waits on this event, and a recording with no
    // audio read in progress must not hold it up.
    m_cycle.reset(new (std::nothrow) talk_base::Event(true, true));
    if (!m_cycle) {
        MEDIA_LOG_ERROR(function, "new talk_base::Event(true, true) Fail!");
        Discard();
        return kMediaNoMemory;
    }
    if (m_audio) {
        rc = m_audio->Prepare();
        if (rc != 0) {
            MEDIA_LOG_ERROR(function, "m_pAudioRecorder->Prepare: %d", rc);
            Discard();
            return rc;
        }
    }
    if (m_video) {
        rc = m_video->Prepare();
        if (rc != 0) {
            MEDIA_LOG_ERROR(function, "m_pVideoRecorder->Prepare: %d", rc);
            Discard();
            return rc;
        }
    }
    return 0;
}

int CMediaRecorderImpl::Start()
{
    MEDIA_TRACE("AVDECK::CMediaRecorderImpl::Start");
    if (!m_thread || !m_container)
        return 0;
    m_thread->SetName("avdeck-record", this);
    m_thread->Start();
    m_thread->Post(this, kMsgStart);
    return 0;
}

// Runs on the worker thread. kMsgStart arrives once per Start, and kMsgCycle then keeps the audio
// going.
void CMediaRecorderImpl::OnMessage(talk_base::Message* msg)
{
    switch (msg->message_id) {
        case kMsgStart:
            m_state = kRecording;
            if (m_audio) {
                m_audio->Start();
                // Reads and encodes the first audio block before the camera is started below, and
                // queues the next cycle.
                AudioCycle();
            }
            if (m_video)
                m_video->Start();
            break;
        case kMsgCycle:
            AudioCycle();
            break;
        default:
            break;
    }
}

// Handles one block and posts the next instead of looping, so the thread returns to its message
// queue between blocks. The state test at the top ends the chain once Stop has set kStopping.
void CMediaRecorderImpl::AudioCycle()
{
    if (m_state != kRecording || !m_audio)
        return;
    // The event is clear only while a read and encode is under way, which is what Stop waits out.
    m_cycle->Reset();
    const int rc = m_audio->Process();
    m_cycle->Set();
    // A read that fails returns at once: the next one waits for the time of one block, so a broken
    // device costs no busy loop.
    if (rc == kMediaFailed)
        m_thread->PostDelayed(20, this, kMsgCycle);
    else
        m_thread->Post(this, kMsgCycle);
}

int CMediaRecorderImpl::Stop()
{
    MEDIA_TRACE("AVDECK::CMediaRecorderImpl::Stop");
    // Release and the destructor both call Stop, so a second call has to be harmless.
    if (m_state == kStopping)
        return 0;
    // Set before the abort. The worker must find this state when its read returns, or it would go
    // on to another read.
    m_state = kStopping;
    // A read blocked in the audio layer returns at once; the worker then finds the stopping state.
    if (m_audio)
        m_audio->Abort();
    // Gives the block in progress up to 3000 milliseconds to finish. It returns at once when no
    // block is being handled.
    if (m_cycle)
        m_cycle->Wait(3000);
    if (m_thread)
        m_thread->Stop();
    // Comes after the worker has ended, so the stream is not stopped while a read is using it.
    if (m_audio)
        m_audio->Stop();
    if (m_video)
        m_video->Stop();
    return 0;
}

int CMediaRecorderImpl::Release()
{
    MEDIA_TRACE("AVDECK::CMediaRecorderImpl::Release");
    Stop();
    if (m_audio) {
        // Called explicitly before the reset because the recorder's destructor disconnects its
        // encoder first. Done this way, output emitted while the encoder closes still reaches the
        // open container.
        m_audio->Release();
        m_audio.reset();
    }
    if (m_video) {
        m_video->Release();
        m_video.reset();
    }
    m_thread.reset();
    if (m_container) {
        m_container->Close();
        // Read after Close and before the container is deleted. The container is then null, so a
        // repeated Release emits nothing.
        const int duration = m_container->GetDuration();
        SignalRecordComplete.emit(m_path, duration, Type());
        m_container.reset();
    }
    m_cycle.reset();
    return 0;
}

int CMediaRecorderImpl::SnapShoot(int frames, const std::string& path)
{
    return m_video ? m_video->SnapShoot(frames, path) : 0;
}

void CMediaRecorderImpl::OnRecordStatus(const std::string& path, int firstCapture, int started, int type)
{
    // Only 1 and 2 pass through as the first capture; 3, for example, is reported as 0.
    SignalRecordStatus.emit(path, firstCapture == 1 || firstCapture == 2 ? firstCapture : 0, started, type);
}

// ---- timer ---------------------------------------------------------------------------------------

CLibjingleTimer::CLibjingleTimer(int periodMs, bool start) : m_period(periodMs)
{
    if (start)
        Start();
}

// Clears the flag first so that a tick still to come emits nothing, then ends the thread before
// the members it uses are destroyed.
CLibjingleTimer::~CLibjingleTimer()
{
    m_running = 0;
    if (m_thread)
        m_thread->Stop();
    m_thread.reset();
}

// Creates the thread on first use and keeps it for later starts. If the thread cannot be allocated
// it returns silently, with the timer not running.
void CLibjingleTimer::Start()
{
    if (!m_thread) {
        m_thread.reset(new (std::nothrow) talk_base::Thread);
        if (!m_thread)
            return;
        m_thread->SetName("avdeck-timer", this);
        m_thread->Start();
    }
    m_running = 1;
    m_thread->PostDelayed(m_period, this);
}

// Only clears the flag and does not wait for the thread, so a SignalTimer handler may call it. A
// handler already running on the timer thread can still finish after this returns.
void CLibjingleTimer::Stop()
{
    if (m_thread)
        m_running = 0;
}

void CLibjingleTimer::OnMessage(talk_base::Message*)
{
    if (!m_running)
        return;
    SignalTimer.emit();
    // The next period is counted from the end of the handlers. With a period of 1000 ms and
    // handlers taking 200 ms, ticks come about 1200 ms apart.
    m_thread->PostDelayed(m_period, this);
}

}  // namespace AVDECK
