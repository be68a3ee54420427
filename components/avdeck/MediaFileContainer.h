// The file containers of a recording: what the encoders emit (audio header bytes, audio frames,
// H.264 parameters, stream headers and access units, close times) goes into one file, the recorded
// time is counted and the first audio sample and the first video frame are reported.
//
//   CMediaFileContainerCommon  ".pcm", ".amr", ".aac", ".m4a", ".h264": the bytes as they come
//                              (no video); ".aac" and ".m4a" frames get an ADTS header each.
//   CMediaFileContainerMP4     ".mp4", ".3gp": H.264 video and AAC audio in an ISO base media
//                              file (mp4.h).
//
// Audio arrives on the recorder's worker thread and video on the capture thread: every operation
// holds the container's lock for its whole length. Results: 0, 1001 (no open file), 1003 (no
// memory), 1502 (the file cannot be opened or finished), 1503 (a write failed), 1560 (the audio
// track cannot be made), 1566 (video parameters or a frame cannot be stored), 1567 (stream headers
// cannot be stored).
#pragma once

#include "components/avdeck/mp4.h"
#include "platform/talkbase/FileStream.h"
#include "platform/talkbase/Sigslot.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

typedef struct x264_param_t x264_param_t;
typedef struct x264_nal_t x264_nal_t;
typedef struct x264_picture_t x264_picture_t;

namespace AVDECK {

struct CMediaFrame;

// Output formats, chosen by the path's extension.
enum MediaOutputFormat {
    kFormatPcm = 0,    // ".pcm"
    kFormatAmr = 1,    // ".amr"
    kFormatAac = 2,    // ".aac", ".m4a"
    kFormatMp4 = 3,    // ".3gp", ".mp4"
    kFormatH264 = 4,   // ".h264" (stores no video)
    kFormatNone = -1,  // any other extension
};

// The extension of a path's file name, from its last dot on, with ASCII letters lower-cased; empty
// when the file name has no dot.
std::string PathExtension(const std::string& path);

class CMediaFileContainer : public sigslot::has_slots
{
public:
    virtual ~CMediaFileContainer() = default;
    virtual int SetFileFormat(int format) = 0;
    // Bits: 1 audio, 2 video.
    virtual int SetTrackType(int tracks) = 0;
    virtual int Open(const std::string& path) = 0;
    virtual int WriteHeader(const uint8_t* bytes, int count) = 0;
    // The encoder's header units: SPS, PPS, SEI.
    virtual int WriteVideoHeader(const x264_nal_t* nals) = 0;
    virtual int SetVideoOpenParams(const x264_param_t* params) = 0;
    virtual int SetCloseDts(int64_t largest, int64_t second) = 0;
    virtual int WriteAudioSample(const uint8_t* bytes, int count) = 0;
    virtual int WriteData(const uint8_t* bytes, int count) = 0;
    // One encoded access unit (length-prefixed units from the first unit's payload on), the encoder's
    // output picture and the frame's duration in milliseconds.
    virtual int WriteVideoFrame(const uint8_t* data, int size, const x264_picture_t* picture,
                                int durationMs) = 0;
    virtual int GetDuration() = 0;
    virtual int Close() = 0;

    // A frame record of the H.264 encoder: its access unit, output picture and capture duration.
    int WriteMediaFrame(const CMediaFrame* frame);

    // Slot-connectable forms of the write operations (signals carry no result).
    void OnHeader(const uint8_t* bytes, int count) { WriteHeader(bytes, count); }
    void OnAudioSample(const uint8_t* bytes, int count) { WriteAudioSample(bytes, count); }
    void OnVideoHeader(const x264_nal_t* nals) { WriteVideoHeader(nals); }
    void OnVideoOpenParams(const x264_param_t* params) { SetVideoOpenParams(params); }
    void OnMediaFrame(CMediaFrame* frame) { WriteMediaFrame(frame); }
    void OnCloseDts(int64_t largest, int64_t second) { SetCloseDts(largest, second); }

    // (path, first capture, started, type): (path, 1, 0, type) for the first audio sample,
    // (path, 2, 1, type) for the first video frame; type 2 for format 3, else 1.
    sigslot::locked_signal4<const std::string&, int, int, int> SignalRecordStatus;
};

class CMediaFileContainerCommon : public CMediaFileContainer
{
public:
    ~CMediaFileContainerCommon() override { disconnect_all(); }
    int SetFileFormat(int format) override;
    int SetTrackType(int tracks) override;
    int Open(const std::string& path) override;
    int WriteHeader(const uint8_t* bytes, int count) override;
    int WriteVideoHeader(const x264_nal_t* nals) override;
    int SetVideoOpenParams(const x264_param_t* params) override;
    int SetCloseDts(int64_t largest, int64_t second) override;
    int WriteAudioSample(const uint8_t* bytes, int count) override;
    int WriteData(const uint8_t* bytes, int count) override;
    int WriteVideoFrame(const uint8_t* data, int size, const x264_picture_t* picture,
                        int durationMs) override;
    int GetDuration() override;
    int Close() override;

private:
    int Write(const uint8_t* bytes, int count);

    std::mutex m_lock;
    int m_fileFormat = 0;
    int m_duration = 0;
    bool m_audioSeen = false;
    std::string m_path;
    std::unique_ptr<talk_base::FileStream> m_stream;
};

class CMediaFileContainerMP4 : public CMediaFileContainer
{
public:
    ~CMediaFileContainerMP4() override;
    int SetFileFormat(int format) override;
    int SetTrackType(int tracks) override;
    int Open(const std::string& path) override;
    int WriteHeader(const uint8_t* bytes, int count) override;
    int WriteVideoHeader(const x264_nal_t* nals) override;
    int SetVideoOpenParams(const x264_param_t* params) override;
    int SetCloseDts(int64_t largest, int64_t second) override;
    int WriteAudioSample(const uint8_t* bytes, int count) override;
    int WriteData(const uint8_t* bytes, int count) override;
    int WriteVideoFrame(const uint8_t* data, int size, const x264_picture_t* picture,
                        int durationMs) override;
    int GetDuration() override;
    int Close() override;

private:
    enum { kAudioSeen = 1, kVideoSeen = 2 };
    int Type() const { return m_fileFormat == kFormatMp4 ? 2 : 1; }

    std::mutex m_lock;
    Mp4Writer* m_writer = nullptr;
    int64_t m_closeLargest = 0;
    int64_t m_closeSecond = 0;
    int m_tracks = 0;
    int m_fileFormat = kFormatMp4;
    std::string m_path;
    int m_duration = 0;
    int m_status = 0;
};

// The 7-byte ADTS header of one AAC-LC frame of `length` bytes at 8000 Hz mono.
void BuildAdtsHeader(uint8_t header[7], int length);

}  // namespace AVDECK
