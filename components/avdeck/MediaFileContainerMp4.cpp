/*
 * Feeds encoded H.264 and AAC into an MP4 writer. The calls build on each other: the track bits
 * must be set before Open hands them to mp4_open, video parameters and stream headers need the
 * open writer, and the close times must be stored before Close or the destructor uses them.
 * m_status remembers which kinds of sample have arrived; it decides when a start is reported, when
 * audio begins to be stored and whether the recorded time comes from video or audio. m_lock guards
 * this state and is let go only while a status signal is emitted.
 */
#include "components/avdeck/MediaFileContainer.h"

#include "components/avdeck/MediaLog.h"
#include "components/avdeck/MediaProcess.h"

#include <x264.h>
#include <cstdint>

namespace AVDECK {

CMediaFileContainerMP4::~CMediaFileContainerMP4()
{
    // Slots must be cut off here, not in the base class: by the time a base destructor runs, the
    // members those slots use are already destroyed.
    disconnect_all();
    if (m_writer)
        mp4_close(m_writer, m_closeLargest, m_closeSecond);
}

int CMediaFileContainerMP4::SetFileFormat(int format)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_fileFormat = format;
    return 0;
}

int CMediaFileContainerMP4::SetTrackType(int tracks)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Bits add up over several calls: 1 and then 2 leaves 3, audio and video. Nothing here clears
    // them again.
    m_tracks |= tracks;
    return 0;
}

int CMediaFileContainerMP4::Open(const std::string& path)
{
    MEDIA_TRACE("AVDECK::CMediaFileContainerMP4::Open");
    std::lock_guard<std::mutex> guard(m_lock);
    m_path = path;
    // Paths are UTF-8, which is also this system's own code page.
    const int rc = mp4_open(path, m_tracks, &m_writer);
    if (rc != 0) {
        MEDIA_LOG_ERROR("AVDECK::CMediaFileContainerMP4::Open", "Open Mp4 File(%s) Error: %d", path.c_str(),
                        rc);
        m_writer = nullptr;
        return kMediaFileOpen;
    }
    return 0;
}

int CMediaFileContainerMP4::WriteHeader(const uint8_t*, int)
{
    return 0;
}

int CMediaFileContainerMP4::WriteVideoHeader(const x264_nal_t* nals)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Starting from -1 sends a missing writer or missing input down the same error path as a
    // refusal by the writer.
    int rc = -1;
    if (m_writer && nals) {
        // The array passed in must hold at least three units, since its length is not known here.
        Mp4Nal units[3];
        for (int i = 0; i < 3; ++i)
            units[i] = {nals[i].p_payload, nals[i].i_payload};
        rc = mp4_write_headers(m_writer, units, 3);
    }
    if (rc < 0) {
        MEDIA_LOG_ERROR("AVDECK::CMediaFileContainerMP4::WriteVideoHeader", "Write Mp4 Headers Error: %d",
                        rc);
        return kMediaMp4Headers;
    }
    return 0;
}

int CMediaFileContainerMP4::SetVideoOpenParams(const x264_param_t* params)
{
    std::lock_guard<std::mutex> guard(m_lock);
    int rc = -1;
    if (m_writer && params) {
        Mp4VideoParams p;
        p.width = params->i_width;
        p.height = params->i_height;
        p.timebaseNum = static_cast<int>(params->i_timebase_num);
        p.timebaseDen = static_cast<int>(params->i_timebase_den);
        p.bframes = params->i_bframe;
        p.bpyramid = params->i_bframe_pyramid;
        rc = mp4_set_param(m_writer, p);
    }
    if (rc != 0) {
        MEDIA_LOG_ERROR("AVDECK::CMediaFileContainerMP4::SetVideoOpenParams", "Mp4 set_param Error: %d", rc);
        return kMediaMp4Video;
    }
    return 0;
}

int CMediaFileContainerMP4::SetCloseDts(int64_t largest, int64_t second)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Only remembered; mp4_close is what consumes them. Both are 0 when this was never called.
    m_closeLargest = largest;
    m_closeSecond = second;
    return 0;
}

int CMediaFileContainerMP4::WriteAudioSample(const uint8_t* bytes, int count)
{
    std::unique_lock<std::mutex> guard(m_lock);
    const bool first = !(m_status & kAudioSeen);
    const bool audioTrack = (m_tracks & 1) != 0;
    if (first) {
        // The status goes out without the lock: its receivers may call back into the recording.
        guard.unlock();
        SignalRecordStatus.emit(m_path, 1, 0, Type());
        guard.lock();
    }
    if (audioTrack && first) {
        // The track is made when the first sample arrives. A failure returns before kAudioSeen is
        // set, so the next sample counts as the first again and makes another attempt.
        if (!m_writer || mp4_set_param_audio(m_writer) != 0) {
            MEDIA_LOG_ERROR("AVDECK::CMediaFileContainerMP4::WriteAudioSample", "set_param_audio fail!");
            return kMediaMp4AudioTrack;
        }
    }
    m_status |= kAudioSeen;
    // With a video track, audio is stored from the first video frame on; without one, from the
    // first sample.
    const bool videoTrack = (m_tracks & 2) != 0;
    // Samples that come before the first video frame are dropped, not queued, and still answer 0.
    // With track bits 3 nothing is stored until kVideoSeen is set; with 1 the first sample already
    // is.
    if (audioTrack && m_writer && (!videoTrack || (m_status & kVideoSeen))) {
        if (mp4_write_audio_sample(m_writer, bytes, count) != 0)
            MEDIA_LOG_ERROR("AVDECK::CMediaFileContainerMP4::WriteAudioSample", "write_sample fail!");
    }
    return 0;
}

int CMediaFileContainerMP4::WriteData(const uint8_t*, int)
{
    return 0;
}

int CMediaFileContainerMP4::WriteVideoFrame(const uint8_t* data, int size, const x264_picture_t* picture,
                                            int durationMs)
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (!(m_status & kVideoSeen)) {
        guard.unlock();
        SignalRecordStatus.emit(m_path, 2, 1, Type());
        guard.lock();
    }
    // Time and kVideoSeen are recorded even without a video track, so from here on GetDuration
    // follows the frame durations and not the audio.
    m_duration += durationMs;
    m_status |= kVideoSeen;
    if (!(m_tracks & 2))
        return 0;
    if (!m_writer || !picture ||
        mp4_write_frame(m_writer, data, size, picture->i_dts, picture->i_pts, picture->b_keyframe != 0) < 0) {
        MEDIA_LOG_ERROR("AVDECK::CMediaFileContainerMP4::WriteVideoFrame", "write_frame Fail!");
        return kMediaMp4Video;
    }
    return 0;
}

int CMediaFileContainerMP4::GetDuration()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Without video frames the recorded time is that of the stored audio.
    if (!(m_status & kVideoSeen) && m_writer)
        return static_cast<int>(m_writer->audioTime * 1000 / 8000);
    return m_duration;
}

int CMediaFileContainerMP4::Close()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_writer)
        return 0;
    // Taken over before the writer goes, because GetDuration can then only answer from m_duration.
    if (!(m_status & kVideoSeen))
        m_duration = static_cast<int>(m_writer->audioTime * 1000 / 8000);
    const int rc = mp4_close(m_writer, m_closeLargest, m_closeSecond);
    // Cleared whatever mp4_close answered, so neither a second Close nor the destructor closes the
    // same writer twice.
    m_writer = nullptr;
    if (rc != 0) {
        MEDIA_LOG_ERROR("AVDECK::CMediaFileContainerMP4::Close", "Close Mp4 File Error: %d", rc);
        return kMediaFileOpen;
    }
    return 0;
}

}  // namespace AVDECK
