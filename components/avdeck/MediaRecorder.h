// The recorders. Each recording is one CMediaRecorderImpl writing one file through one container,
// chosen by the output path's extension (MediaFileContainer.h); an audio recorder reads the default
// microphone (platform/audiodev) and feeds an audio encoder (AudioEncoder.h); a video recorder
// takes the shared capture of a camera (VideoCapture.h), feeds its frames to the H.264 encoder
// (VideoEncoder.h) on the capture thread and may hold a camera preview (VideoPreview.h).
//
// CMediaRecorderImpl states and transitions (all called on the session controller's thread):
//   created (0)  -- settings, Prepare: container open, audio recorder ready, nothing captured yet
//   Start        -- message 2 on the worker thread: recording (3), the microphone is read back to
//                   back there (one blocking read and encode per cycle, message 3 re-posted), the
//                   camera's frames are encoded and stored on the capture thread
//   Stop         -- stopping (4): the stream is aborted so a blocked read returns, the worker is
//                   joined, then the stream and the camera are stopped
//   Release      -- encoders drained and closed, audio layer ended, camera and preview released,
//                   container closed and SignalRecordComplete (path, duration, type) emitted;
//                   nothing is emitted when no container was opened.
// Stop and Release accept a recorder that was never prepared or whose Prepare failed.
//
// Prepare refuses an unsupported extension (1504) and audio other than AAC for an MP4 or 3GP file
// (1504); it fails with the audio recorder's own code (encoder 1..3, 1515, 1516, 1003) or the video
// recorder's (the camera's 1522, the preview's, the H.264 encoder's, 1003), after which no file
// container remains.
//
// The video recorder asks the camera manager for the camera at the preview's size; the capture it
// gets may have another size (a shared camera keeps its first user's), and the encoder is made for
// the capture's own size.
//
// CLibjingleTimer: a periodic timer on a thread of its own; SignalTimer fires one period after the
// start and then every period until Stop.
#pragma once

#include "components/avdeck/MediaFileContainer.h"
#include "platform/audiodev/AudioStream.h"
#include "platform/talkbase/Event.h"
#include "platform/talkbase/MessageQueue.h"
#include "platform/talkbase/Sigslot.h"
#include "platform/talkbase/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace AVDECK {

class CAudioEncoder;
class CMediaCapsParam;
class CVideoCapture;
class CVideoEncoderH264;
class CVideoPreview;
struct CMediaFrame;

// Audio codec codes.
enum MediaAudioCodec { kCodecPcm = 0, kCodecAmr = 1, kCodecAac = 2 };

// The output format of a path: by its extension (from the last dot of the file name, ASCII case
// ignored), kFormatNone for any other.
int OutputFormatOfPath(const std::string& path);

class CMediaRecorder
{
public:
    virtual ~CMediaRecorder() = default;
    virtual void SetOutFilePath(const std::string& path) = 0;
    virtual void SetOutputFormat(int format) = 0;
    virtual void SetMaxFrameRate(int rate) = 0;
    virtual void SetQp(int qp) = 0;
    virtual void SetAudioEncoder(int codec) = 0;
    virtual void SetVideoEncoder(int codec) = 0;
    virtual void SetDeviceId(int id) = 0;
    virtual void SetVideoPreview(CVideoPreview* preview) = 0;
    virtual void SetVideoPreview(int window, int width, int height) = 0;
    virtual int Prepare() = 0;
    virtual int Release() = 0;
    virtual int Start() = 0;
    virtual int Stop() = 0;
    virtual int SnapShoot(int frames, const std::string& path) = 0;

    // (path, recorded milliseconds, type): once, by Release, after the container is closed.
    sigslot::locked_signal3<const std::string&, int, int> SignalRecordComplete;
    // (path, first capture, started, type), relayed from the container.
    sigslot::locked_signal4<const std::string&, int, int, int> SignalRecordStatus;
};

class CMediaAudioRecorder : public sigslot::has_slots
{
public:
    CMediaAudioRecorder();
    ~CMediaAudioRecorder() override;

    void SetCodec(int codec) { m_codec = codec; }
    void SetOutputFormat(int format) { m_outputFormat = format; }

    int Prepare();
    int Start();
    int Stop();
    // Ends a blocked read at once; callable from any thread.
    void Abort();
    int Release();
    // One blocking read and encode.
    int Process();

    // Audio capture devices into the input list, playback devices into the output list.
    static int GetDeviceList(CMediaCapsParam* caps);

    sigslot::locked_signal2<const uint8_t*, int> SignalHeader;
    sigslot::locked_signal2<const uint8_t*, int> SignalData;

private:
    void OnHeader(const uint8_t* bytes, int count) { SignalHeader(bytes, count); }
    void OnData(const uint8_t* bytes, int count) { SignalData(bytes, count); }

    int m_codec = kCodecPcm;
    int m_outputFormat = 0;
    int m_framesPerRead = 160;
    std::unique_ptr<int16_t[]> m_buffer;
    std::unique_ptr<audiodev::StreamBackend> m_backend;
    std::unique_ptr<audiodev::AudioStream> m_stream;
    std::unique_ptr<CAudioEncoder> m_encoder;
};

class CMediaVideoRecorder : public sigslot::has_slots
{
public:
    CMediaVideoRecorder();
    ~CMediaVideoRecorder() override;

    void SetEncoder(int encoder) { m_encoderType = encoder; }
    void SetOutputFormat(int format) { m_outputFormat = format; }
    void SetQp(int qp) { m_qp = qp; }
    void SetMaxFrameRate(int rate) { m_maxFrameRate = rate; }
    void SetDeviceId(int id) { m_deviceId = id; }
    // A preview to make in Prepare, into the window.
    void SetVideoPreview(int window, int width, int height);
    // A running preview to hold from now on (it is deleted with the recorder); its size is the size
    // asked of the camera.
    void SetVideoPreview(CVideoPreview* preview);

    int Prepare();
    int Start();
    int Stop();
    int Release();
    int SnapShoot(int frames, const std::string& path);

    // The size of the frames being encoded (the capture's), after Prepare.
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    sigslot::locked_signal1<const x264_nal_t*> SignalFileHeader;
    sigslot::locked_signal1<const x264_param_t*> SignalOpenParams;
    sigslot::locked_signal1<CMediaFrame*> SignalMediaFrame;
    sigslot::locked_signal2<int64_t, int64_t> SignalCloseDts;

private:
    void OnFileHeader(const x264_nal_t* nals);
    void OnOpenParams(const x264_param_t* params);
    void OnCloseDts(int64_t largest, int64_t second);
    void OnMediaFrame(CMediaFrame* frame) { SignalMediaFrame(frame); }
    void OnFrame(CMediaFrame* frame);

    int m_encoderType = 0;
    int m_outputFormat = kFormatMp4;
    int m_maxFrameRate = 15;
    int m_qp = 31;
    int m_deviceId = 0;
    int m_width = 0;
    int m_height = 0;
    int m_window = 0;
    CVideoCapture* m_capture = nullptr;  // the camera manager's
    bool m_previewWanted = false;
    std::unique_ptr<CVideoEncoderH264> m_encoder;
    std::unique_ptr<CVideoPreview> m_preview;
};

class CMediaRecorderImpl : public CMediaRecorder, public talk_base::MessageHandler, public sigslot::has_slots
{
public:
    CMediaRecorderImpl();
    ~CMediaRecorderImpl() override;

    void SetOutFilePath(const std::string& path) override;
    void SetOutputFormat(int format) override;
    void SetMaxFrameRate(int rate) override;
    void SetQp(int qp) override;
    void SetAudioEncoder(int codec) override;
    void SetVideoEncoder(int codec) override;
    void SetDeviceId(int id) override;
    void SetVideoPreview(CVideoPreview* preview) override;
    void SetVideoPreview(int window, int width, int height) override;
    int Prepare() override;
    int Release() override;
    int Start() override;
    int Stop() override;
    int SnapShoot(int frames, const std::string& path) override;

    void OnMessage(talk_base::Message* msg) override;

    enum State { kCreated = 0, kRecording = 3, kStopping = 4 };

private:
    enum { kMsgStart = 2, kMsgCycle = 3 };
    void AudioCycle();
    void OnRecordStatus(const std::string& path, int firstCapture, int started, int type);
    int Type() const { return m_outputFormat == kFormatMp4 ? 2 : 1; }
    // Drops what Prepare made after a failure.
    void Discard();

    std::string m_path;
    std::atomic<int> m_state{kCreated};
    int m_outputFormat = kFormatNone;
    int m_maxFrameRate = 15;
    int m_qp = 31;
    int m_audioCodec = kCodecPcm;
    int m_videoCodec = 0;
    bool m_audioWanted = false;
    bool m_videoWanted = false;
    bool m_previewWindow = false;
    int m_deviceId = 0;
    int m_window = 0;
    int m_previewWidth = 0;
    int m_previewHeight = 0;
    std::unique_ptr<CVideoPreview> m_preview;  // handed to the video recorder in Prepare
    std::unique_ptr<CMediaAudioRecorder> m_audio;
    std::unique_ptr<CMediaVideoRecorder> m_video;
    std::unique_ptr<CMediaFileContainer> m_container;
    std::unique_ptr<talk_base::Thread> m_thread;
    std::unique_ptr<talk_base::Event> m_cycle;
};

class CLibjingleTimer : public talk_base::MessageHandler
{
public:
    CLibjingleTimer(int periodMs, bool start);
    ~CLibjingleTimer() override;
    void Start();
    void Stop();
    void OnMessage(talk_base::Message* msg) override;

    sigslot::locked_signal0<> SignalTimer;

private:
    std::atomic<int> m_running{0};
    int m_period;
    std::unique_ptr<talk_base::Thread> m_thread;
};

}  // namespace AVDECK
