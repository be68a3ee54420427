/*
 * Puts a recording's encoded bytes into one plain file and counts the recorded time. Open makes
 * the stream, the byte writes all end in the private Write, and Close gives the stream up; without
 * a stream Write answers kMediaNoInput. Stream, format and duration are shared between the calling
 * threads under m_lock. The video calls answer 0 and store nothing. The extension and ADTS helpers
 * keep no state.
 */
#include "components/avdeck/MediaFileContainer.h"

#include "components/avdeck/MediaLog.h"
#include "components/avdeck/MediaProcess.h"
#include "components/avdeck/VideoCapture.h"

#include <x264.h>

#include <new>

namespace AVDECK {

namespace {
constexpr int kAudioBlockMs = 20;  // one PCM block or AMR frame
constexpr int kAacFrameMs = 128;   // 1024 samples at 8000 Hz
}  // namespace

std::string PathExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "a.b/clip" has its dot at 1 and its slash
    // at 3 and gives an empty result, while "a.b/Clip.MP4" gives ".mp4".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string ext = path.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

int CMediaFileContainer::WriteMediaFrame(const CMediaFrame* frame)
{
    if (!frame || !frame->nals || frame->encodedSize <= 0)
        return kMediaNoInput;
    // x264 lays the payloads of one access unit end to end in memory, so the first unit's pointer
    // together with the total size covers them all.
    return WriteVideoFrame(frame->nals[0].p_payload, frame->encodedSize, frame->picture, frame->duration);
}

void BuildAdtsHeader(uint8_t h[7], int length)
{
    // The length field counts the header too and is spread over three bytes. For a frame of 200
    // bytes n is 207: h[3] gets its top two bits (0), h[4] the middle eight (25) and h[5] the low
    // three (7) above five set bits, giving 0xFF.
    const int n = length + 7;
    h[0] = 0xFF;
    h[1] = 0xF1;                           // MPEG-4, no CRC
    h[2] = uint8_t((1 << 6) | (11 << 2));  // AAC-LC, 8000 Hz, channel bits 2.. = 0
    h[3] = uint8_t((1 << 6) | ((n >> 11) & 3));
    h[4] = uint8_t(n >> 3);
    h[5] = uint8_t(((n & 7) << 5) | 0x1F);
    h[6] = 0xFC;
}

// ---- plain ---------------------------------------------------------------------------------------

int CMediaFileContainerCommon::SetFileFormat(int format)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_fileFormat = format;
    return 0;
}

int CMediaFileContainerCommon::SetTrackType(int)
{
    return 0;
}

int CMediaFileContainerCommon::Open(const std::string& path)
{
    MEDIA_TRACE("AVDECK::CMediaFileContainerCommon::Open");
    std::lock_guard<std::mutex> guard(m_lock);
    m_stream.reset(new (std::nothrow) talk_base::FileStream);
    if (!m_stream) {
        MEDIA_LOG_ERROR("AVDECK::CMediaFileContainerCommon::Open", "new talk_base::FileStream");
        return kMediaNoMemory;
    }
    int error = 0;
    if (!m_stream->Open(path, "wb", &error)) {
        MEDIA_LOG_ERROR("AVDECK::CMediaFileContainerCommon::Open", "Open File Error: %d", error);
        // Dropping the stream makes later writes answer kMediaNoInput instead of reaching a file
        // that never opened.
        m_stream.reset();
        return kMediaFileOpen;
    }
    m_duration = 0;
    m_audioSeen = false;
    m_path = path;
    return 0;
}

// The caller must already hold m_lock, which is not recursive and so cannot be taken again here.
// The stream is tested before the count, so an empty write succeeds only while a file is open.
int CMediaFileContainerCommon::Write(const uint8_t* bytes, int count)
{
    if (!m_stream)
        return kMediaNoInput;
    if (count <= 0)
        return 0;
    size_t written = 0;
    int error = 0;
    if (m_stream->WriteAll(bytes, static_cast<size_t>(count), &written, &error) != talk_base::SR_SUCCESS) {
        MEDIA_LOG_ERROR("AVDECK::CMediaFileContainerCommon::Write", "File Write Error: %d!", error);
        return kMediaFileRead;
    }
    return 0;
}

int CMediaFileContainerCommon::WriteHeader(const uint8_t* bytes, int count)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return Write(bytes, count);
}

int CMediaFileContainerCommon::WriteVideoHeader(const x264_nal_t*)
{
    return 0;
}

int CMediaFileContainerCommon::SetVideoOpenParams(const x264_param_t*)
{
    return 0;
}

int CMediaFileContainerCommon::SetCloseDts(int64_t, int64_t)
{
    return 0;
}

int CMediaFileContainerCommon::WriteAudioSample(const uint8_t* bytes, int count)
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (!m_audioSeen && m_stream) {
        // Set before the lock is let go, so that a second call arriving during the signal does not
        // report the start again.
        m_audioSeen = true;
        guard.unlock();
        SignalRecordStatus.emit(m_path, 1, 0, 1);
        guard.lock();
    }
    if (m_fileFormat == kFormatAac) {
        // Raw AAC frames cannot be found again in a file of their own: each gets its ADTS header.
        m_duration += kAacFrameMs;
        // The ADTS length field has 13 bits and includes the 7 header bytes, so 8191 - 7 = 8184 is
        // the longest frame it can describe.
        if (count <= 0 || count > 0x1FFF - 7)
            return kMediaFileRead;
        uint8_t header[7];
        BuildAdtsHeader(header, count);
        const int rc = Write(header, 7);
        return rc != 0 ? rc : Write(bytes, count);
    }
    m_duration += kAudioBlockMs;
    return Write(bytes, count);
}

int CMediaFileContainerCommon::WriteData(const uint8_t* bytes, int count)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return Write(bytes, count);
}

int CMediaFileContainerCommon::WriteVideoFrame(const uint8_t*, int, const x264_picture_t*, int)
{
    return 0;
}

int CMediaFileContainerCommon::GetDuration()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_duration;
}

// May be called repeatedly. The duration is left alone, so GetDuration still answers for the
// finished file until the next Open sets it to 0.
int CMediaFileContainerCommon::Close()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_stream)
        m_stream->Close();
    m_stream.reset();
    return 0;
}

}  // namespace AVDECK
