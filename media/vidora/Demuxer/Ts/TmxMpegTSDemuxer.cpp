/*
 * Turns PES payloads into H.264 packets of one access unit and AAC packets of about 300 ms, on one
 * millisecond timeline. Parse feeds the TSDemuxer, which calls back through OnPes into Deliver;
 * that computes the time and passes the payload to Video or Audio, where it is gathered until
 * whole units or frames can be submitted. m_accepting is the shared brake: once it is zero,
 * Deliver answers false and the parser keeps its remaining bytes for a later Parse. At the end of
 * a segment or of the input, FinishUnits drains the parser and the video gathered.
 */
#include "media/vidora/Demuxer/Ts/TmxMpegTSDemuxer.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Decoder/TmxDecoder.h"
#include "media/vidora/Demuxer/Ts/TSDemuxer.h"
#include "media/vidora/Interface/TmxNotify.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Kind of an access unit: 2 when a parameter set comes before any IDR slice (with the start and
// length of the run of parameter sets), 1 when an IDR slice comes first, 0 otherwise.
int UnitKind(const uint8_t* d, int32_t n)
{
    // The low five bits are the NAL type: 7 and 8 are parameter sets, 5 an IDR slice, so a byte
    // 0x67 after 0 0 1 returns 2. A four-byte start code matches at its second byte.
    for (int32_t i = 0; i + 3 < n; ++i) {
        if (d[i] != 0 || d[i + 1] != 0 || d[i + 2] != 1)
            continue;
        const int type = d[i + 3] & 0x1F;
        if (type == 7 || type == 8)
            return 2;
        if (type == 5)
            return 1;
        i += 2;
    }
    return 0;
}

// The bytes of the complete ADTS frames at the start of `d`; `samples` (when given) their samples.
int32_t CompleteAdts(const uint8_t* d, int32_t n, int64_t* samples = nullptr)
{
    // A frame cut off at the end is not counted: with frames of 200 bytes, 500 bytes give 400.
    // `samples` is added to, so the caller must set it first.
    int32_t m = 0;
    while (m + 7 <= n) {
        TmxAdtsHeader h{};
        if (!AdtsParseHeader(d + m, n - m, &h) || h.frameSize > n - m)
            break;
        m += h.frameSize;
        if (samples)
            *samples += h.samples;
    }
    return m;
}

bool AdtsSync(const uint8_t* d, int32_t n, int32_t i)
{
    return i + 1 < n && d[i] == 0xFF && d[i + 1] >= 0xF0;
}

}  // namespace

TmxMpegTSDemuxer::Gather::~Gather()
{
    TmxFreeSafe(&data);
}

// Consumed bytes are reclaimed before the buffer grows. Moving them adds to `base` what it takes
// from `end`, so base + end, the stream position, does not change. Pointers into `data` do not
// survive a call.
bool TmxMpegTSDemuxer::Gather::Append(const uint8_t* bytes, int32_t length)
{
    if (length > capacity - end && read > 0) {
        std::memmove(data, data + read, end - read);
        base += read;
        end -= read;
        read = 0;
    }
    if (length > capacity - end) {
        const int64_t needed = int64_t(end) + length;
        int64_t size = capacity ? capacity : kVideoInitial;
        while (size < needed)
            size *= 2;
        void* grown = size <= kMaxGather ? TmxRealloc(data, static_cast<size_t>(size)) : nullptr;
        if (!grown)
            return false;
        data = static_cast<uint8_t*>(grown);
        capacity = static_cast<int32_t>(size);
    }
    std::memcpy(data + end, bytes, length);
    end += length;
    return true;
}

// 0 means not played. Deliver routes by the high byte, 1 to Video and 2 to Audio: 767 >> 8 is 2,
// so LATM reaches Audio, which reports the error.
int32_t TmxMpegTSDemuxer::CodecOfStreamType(int32_t type)
{
    switch (type) {
        case 1:
        case 2:
            return kTmxVideoUnsupported;
        case 3:
        case 4:
            return kTmxAudioMpeg;
        case 15:
            return kTmxAudioAac;
        case 16:
            return kTmxVideoMpeg4;
        case 17:
            return 767;  // LATM audio: reported as unsupported
        case 27:
            return kTmxVideoH264;
        default:
            return 0;
    }
}

TmxMpegTSDemuxer::TmxMpegTSDemuxer(TmxMemPool* pool, TmxNotify* notify)
    : TmxDemuxer(pool, notify, kTmxDemuxMpegTs)
{
    NewParser();
    m_video.data = static_cast<uint8_t*>(TmxMalloc(kVideoInitial));
    m_video.capacity = m_video.data ? kVideoInitial : 0;
    m_audio.data = static_cast<uint8_t*>(TmxMalloc(kAudioInitial));
    m_audio.capacity = m_audio.data ? kAudioInitial : 0;
}

TmxMpegTSDemuxer::~TmxMpegTSDemuxer()
{
    delete m_ts;
}

bool TmxMpegTSDemuxer::Ready() const
{
    return m_ts && m_ts->Ready() && m_video.data && m_audio.data;
}

// A new parser is how the detected packet size, the PID handlers and the buffered bytes are
// forgotten. It must not run inside OnPes, as it deletes the parser that is calling.
void TmxMpegTSDemuxer::NewParser()
{
    delete m_ts;
    m_ts = new (std::nothrow) TSDemuxer(&TmxMpegTSDemuxer::OnPes, this);
}

bool TmxMpegTSDemuxer::Seek(int32_t ms)
{
    if (!SeekToByte(ms))
        return false;
    Reset();
    return true;
}

bool TmxMpegTSDemuxer::Reset()
{
    TmxDemuxer::Reset();
    NewParser();
    m_previousVideo = -1;
    m_lastVideoPes = -1;
    m_endFlushed = false;
    m_segmentEnd = false;
    m_tailMarked = false;
    // Bit 1 makes TakeUnits discard video up to a unit that begins with parameter sets, bit 2
    // makes Audio discard sound. Both are cleared by that video unit, so sound resumes with a
    // decodable picture.
    m_waiting = 3;
    m_audioStart = -1;
    m_video.Empty();
    m_audio.Empty();
    m_scan = {};
    m_markCount = 0;
    return true;
}

void TmxMpegTSDemuxer::OnNewSegment()
{
    // The segment before is complete (the source moves on only once it has handed over all of
    // it): its last units come out before the new segment's bytes are parsed.
    m_segmentEnd = true;
    // The result can be ignored: if the receiver refuses, m_segmentEnd stays set and Parse tries
    // again before it takes new bytes.
    FinishSegment();
}

// With data, false means the chunk was not taken; after Input the answer is true even if the
// receiver stopped meanwhile, as the rest is buffered. Without data it resumes buffered work, and
// true means the end was reached and flushed.
bool TmxMpegTSDemuxer::Parse(const uint8_t* data, int32_t length, int64_t, int64_t total)
{
    if (!m_accepting || !Ready())
        return false;
    if (m_total < 0)
        m_total = total;
    if (m_segmentEnd && !FinishSegment())
        return false;
    if (!data || length <= 0) {
        m_ts->Input(nullptr, 0);
        return FinishAtEnd();
    }
    if (m_ts->Input(data, length) == TSDemuxer::kNoRoom)
        TMX_LOG_ERROR("TmxMpegTSDemuxer chunk of %d bytes lost", length);
    FinishAtEnd();
    return true;
}

bool TmxMpegTSDemuxer::FinishSegment()
{
    if (!FinishUnits())
        return false;
    m_segmentEnd = false;
    // Video must start again at parameter sets; the audio bit stays clear, so sound runs on across
    // segments.
    m_waiting = 1;
    return true;
}

bool TmxMpegTSDemuxer::FinishAtEnd()
{
    if (!EndReached())
        return false;
    if (m_endFlushed)
        return true;
    if (!FinishUnits())
        return false;
    m_endFlushed = true;
    // The sound gathered last: no later PES tells its duration, its frames do.
    const uint8_t* gathered = m_audio.data + m_audio.read;
    const int32_t available = m_audio.end - m_audio.read;
    int64_t samples = 0;
    const int32_t m =
        m_aacProbed && m_audio.data && available > 0 ? CompleteAdts(gathered, available, &samples) : 0;
    // The division needs a known sample rate. 14 frames of 1024 samples at 48000 Hz give 14336 *
    // 1000 / 48000 = 298 ms.
    if (m > 0 && m_mediaInfo.sampleRate > 0) {
        SendAudio(gathered, m, static_cast<int32_t>(samples * 1000 / m_mediaInfo.sampleRate));
        m_audio.Empty();
        m_audioStart = -1;
    }
    return true;
}

// Can be repeated after false: the parser's Flush goes on where it stopped, and m_tailMarked keeps
// the delimiter from being appended twice, so later calls only take the units left.
bool TmxMpegTSDemuxer::FinishUnits()
{
    if (!m_ts)
        return true;
    if (!m_accepting || !m_ts->Flush() || !m_accepting)
        return false;
    if (m_video.data && m_video.end > m_video.read) {
        if (!m_tailMarked) {
            // An access unit delimiter ends the last unit; the delimiter itself is never handed out.
            static const uint8_t kDelimiter[] = {0, 0, 0, 1, 9, 0xF0};
            m_tailMarked = true;
            Video(kDelimiter, sizeof kDelimiter, m_lastVideoPes);
        } else {
            TakeUnits();
        }
        if (!m_accepting)
            return false;
    }
    // What is left is the delimiter, or bytes that no unit start follows.
    m_video.Empty();
    m_scan = {};
    m_markCount = 0;
    m_tailMarked = false;
    return true;
}

bool TmxMpegTSDemuxer::OnPes(void* user, const uint8_t* payload, int32_t length, int64_t pts,
                             int32_t streamType, int32_t)
{
    return static_cast<TmxMpegTSDemuxer*>(user)->Deliver(payload, length, pts, streamType);
}

bool TmxMpegTSDemuxer::Deliver(const uint8_t* payload, int32_t length, int64_t pts, int32_t streamType)
{
    if (length <= 0)
        return m_accepting != 0;
    // Stream types beyond the table (private data, other audio codings) are not played.
    const int32_t codec = streamType >= 0 && streamType <= 99 ? CodecOfStreamType(streamType) : 0;
    if (codec == 0)
        return true;
    // PTS ticks are 90 kHz, so 900000 becomes 10000 ms; the largest 33-bit value gives 95443717,
    // which fits.
    const auto time = static_cast<int32_t>(pts / 90);
    if (m_ptsBase < 0) {
        m_ptsBase = time;
        m_lastPesTime = time;
    }
    if (m_total == 0 && std::abs(int64_t(time) - m_lastPesTime) > kLiveJumpMs) {
        // A live stream's clock jumped: the timeline goes on from the last time sent.
        m_offset = std::max(m_audioStart, std::max(m_previousVideo, m_lastVideoPes));
        // With 50000 as the last time and a PES at 900000, the offset becomes 50000 and the base
        // 900000: this PES plays at 50000, one at 900040 at 50040. After a Reset all three may be
        // -1, hence the 0 below.
        if (m_offset < 0)
            m_offset = 0;
        m_ptsBase = time;
    }
    // Times before the base, such as sound slightly ahead of the first picture, are dropped; a
    // negative time would clash with -1, which stands for unset.
    if (time < m_ptsBase)
        return true;
    const auto t = static_cast<int32_t>(std::min<int64_t>(int64_t(time) + m_offset - m_ptsBase, INT32_MAX));
    m_lastPesTime = time;
    if ((codec >> 8) == 1)
        Video(payload, length, t);
    else if ((codec >> 8) == 2)
        Audio(codec, payload, length, t);
    return m_accepting != 0;
}

void TmxMpegTSDemuxer::Video(const uint8_t* payload, int32_t length, int32_t t)
{
    if (!m_video.data)
        return;
    // Taken before Append, yet still right after it, because moving the bytes leaves base + end
    // unchanged.
    const int64_t at = m_video.base + m_video.end;
    if (!m_video.Append(payload, length)) {
        // No access unit is this large: what was gathered is dropped.
        TMX_LOG_ERROR("TmxMpegTSDemuxer video unit above %d bytes dropped", kMaxGather);
        m_video.Empty();
        // The scan state and the marks refer to the gathered bytes, so they must be cleared
        // together with them.
        m_scan = {};
        m_markCount = 0;
        return;
    }
    if (m_markCount == kMarks) {
        std::memmove(m_marks, m_marks + 1, sizeof(PesMark) * (kMarks - 1));
        --m_markCount;
    }
    m_marks[m_markCount++] = PesMark{at, t};
    m_lastVideoPes = t;
    TakeUnits();
}

void TmxMpegTSDemuxer::TakeUnits()
{
    while (m_accepting) {
        const uint8_t* unit = m_video.data + m_video.read;
        const int32_t n = H264AccessUnitEnd(unit, m_video.end - m_video.read, &m_scan);
        if (n <= 0)
            return;
        // The time of the PES this unit began in; earlier marks are done with.
        const int64_t start = m_video.base + m_video.read;
        int k = 0;
        // With marks at 0, 5000 and 9000 and a unit starting at 5200, k stops at 1. The mark at
        // 5000 is kept, as the next unit may begin in the same PES.
        while (k + 1 < m_markCount && m_marks[k + 1].at <= start)
            ++k;
        const int32_t unitTime = m_marks[k].time;
        if (k > 0) {
            std::memmove(m_marks, m_marks + k, sizeof(PesMark) * (m_markCount - k));
            m_markCount -= k;
        }
        const int kind = UnitKind(unit, n);
        if (kind == 2) {
            int32_t width = 0, height = 0;
            // Covers a change of size in mid-stream only; the first size is set further down,
            // where it is also announced.
            if (H264PictureSize(unit, n, &width, &height) && width > 0 && height > 0 &&
                (m_mediaInfo.width != width || m_mediaInfo.height != height) && m_mediaInfo.width != 0) {
                m_mediaInfo.width = width;
                m_mediaInfo.height = height;
            }
        }
        if (m_waiting & 1) {
            if (kind != 2) {
                m_video.read += n;
                continue;
            }
            // Clears the audio bit as well, which lets Audio start gathering.
            m_waiting = 0;
            if (m_mediaInfo.videoCodec == 0 || m_mediaInfo.width == 0 || m_mediaInfo.height == 0) {
                m_mediaInfo.videoCodec = kTmxVideoH264;
                H264PictureSize(unit, n, &m_mediaInfo.width, &m_mediaInfo.height);
                m_mediaInfo.durationMs =
                    static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(m_total, 0), INT32_MAX));
                if (m_notify)
                    m_notify->OnDemuxMediaInfo(&m_mediaInfo);
            }
        }
        // The distance from the previous unit, not to the next: 80 after 40 gives 40, while the
        // first unit, or 40 after 80 with reordered pictures, gives 0.
        const int32_t duration =
            m_previousVideo >= 0 && unitTime - m_previousVideo >= 1 ? unitTime - m_previousVideo : 0;
        TmxPacket* packet = new (std::nothrow) TmxPacket(m_pool, kTmxVideoH264, 1, 0, 1, m_videoCount, n,
                                                         duration, unitTime, unit, &m_mediaInfo);
        if (!packet || !packet->GetPacketDataAddr()) {
            TMX_LOG_ERROR(packet ? "pPacket->GetPacketDataAddr()  failed " : "new TmxPacket  failed ");
            // A packet that was not submitted is still owned here. The unit counts as consumed
            // either way, so the loop always advances.
            delete packet;
        } else if (!SubmitPacket(packet)) {
            delete packet;
        }
        m_previousVideo = unitTime;
        ++m_videoCount;
        m_video.read += n;
    }
}

// Stamps the packet with m_audioStart, so callers must move m_audioStart and the read offset only
// afterwards.
void TmxMpegTSDemuxer::SendAudio(const uint8_t* frames, int32_t length, int32_t duration)
{
    TmxPacket* packet = new (std::nothrow) TmxPacket(m_pool, kTmxAudioAac, 1, 0, 0, m_audioCount, length,
                                                     duration, m_audioStart, frames, &m_mediaInfo);
    if (!packet || !packet->GetPacketDataAddr()) {
        TMX_LOG_ERROR(packet ? "pPacket->GetPacketDataAddr()  failed " : "new TmxPacket  failed ");
        delete packet;
    } else if (!SubmitPacket(packet)) {
        delete packet;
    }
    ++m_audioCount;
}

void TmxMpegTSDemuxer::AppendAudio(const uint8_t* payload, int32_t length)
{
    if (!m_audio.Append(payload, length)) {
        TMX_LOG_ERROR("TmxMpegTSDemuxer audio gathering above %d bytes dropped", kMaxGather);
        m_audio.Empty();
        m_audioStart = -1;
        return;
    }
    // The read offset stays on an ADTS sync.
    const uint8_t* d = m_audio.data;
    // After whole frames are taken out, the rest begins with a cut-off frame and stays; anything
    // ahead of the first sync is skipped.
    while (m_audio.read < m_audio.end && !AdtsSync(d, m_audio.end, m_audio.read))
        ++m_audio.read;
}

void TmxMpegTSDemuxer::Audio(int32_t codec, const uint8_t* payload, int32_t length, int32_t t)
{
    if (codec != kTmxAudioAac) {
        if (m_notify)
            m_notify->OnDemuxError(4095);
        return;
    }
    if (m_mediaInfo.audioCodec == 0)
        m_mediaInfo.audioCodec = kTmxAudioAac;
    // Comes after the codec is noted, so the media info sent with the first picture already names
    // the audio.
    if (m_waiting & 2)
        return;
    if (m_audioStart < 0)
        m_audioStart = t;
    // With a start of 1000, a PES at 1299 is still gathered; one at 1300 closes the packet with a
    // duration of 300 and opens the next. An empty buffer takes the new time, so silence is not
    // counted.
    if (m_audio.read >= m_audio.end || t - m_audioStart <= 299) {
        if (m_audio.read >= m_audio.end)
            m_audioStart = t;
        AppendAudio(payload, length);
        return;
    }
    const uint8_t* gathered = m_audio.data + m_audio.read;
    const int32_t available = m_audio.end - m_audio.read;
    if (!m_aacProbed) {
        int32_t rate = 0, channels = 0;
        const TmxAacProbeResult probe = TmxAacProbe(gathered, available, &rate, &channels);
        if (probe == TmxAacProbeResult::kFailed) {
            TMX_LOG_ERROR("MpegTS Demuxer Decode AAC Error");
            return;
        }
        if (probe == TmxAacProbeResult::kNoDecoder) {
            // No decoder to ask: the ADTS header describes the stream.
            TmxAdtsHeader h{};
            if (AdtsParseHeader(gathered, available, &h)) {
                rate = h.sampleRate;
                channels = h.channels;
            }
        }
        m_mediaInfo.sampleRate = rate;
        if (channels > 0)
            m_mediaInfo.channels = channels;
        m_mediaInfo.durationMs =
            static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(m_total, 0), INT32_MAX));
        if (m_notify)
            m_notify->OnDemuxMediaInfo(&m_mediaInfo);
        m_aacProbed = true;
    }
    const int32_t e = t - m_audioStart;
    const int32_t m = CompleteAdts(gathered, available);
    if (e > m_audioLimit) {
        if (e > kAudioGapMs) {
            // A gap: the gathered frames would play with a duration they do not have.
            m_audio.read += m;
            m_audioStart = t;
            AppendAudio(payload, length);
            return;
        }
        // Only a duration above the longest so far is reported: with the limit at 300, 320 is
        // announced and raises it, and a later 310 is not.
        if (m_notify)
            m_notify->OnAudioFormat(m_mediaInfo.sampleRate, m_mediaInfo.channels, e);
        m_audioLimit = e;
    }
    if (m == 0) {
        // No whole frame yet: the frames keep gathering from the same start.
        AppendAudio(payload, length);
        return;
    }
    // The order matters: SendAudio uses the old m_audioStart and a pointer into the buffer, which
    // AppendAudio may move.
    SendAudio(gathered, m, e);
    m_audio.read += m;
    m_audioStart = t;
    AppendAudio(payload, length);
}
