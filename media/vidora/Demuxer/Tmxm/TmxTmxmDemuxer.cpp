/*
 * Splits a stream made of a track header, an optional seek index and packets marked by '$'.
 * Parse() gathers input in m_buffer, where m_read and m_fill bound the unused bytes, and goes
 * through ReadHeader(), ReadIndex() and Dispatch(), waiting for the next call when a piece is
 * incomplete. VideoPacket() and AudioPacket() rebase the times and build the TmxPackets, audio by
 * way of the aggregator. A packet that is refused stays in m_held, and parsing halts until it has
 * been delivered.
 */
#include "media/vidora/Demuxer/Tmxm/TmxTmxmDemuxer.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Decoder/TmxDecoder.h"
#include "media/vidora/Demuxer/Common/TmxEsFrames.h"
#include "media/vidora/Interface/TmxNotify.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

uint32_t Be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool IsAudioCodec(uint32_t c)
{
    return c >= 514 && c <= 518;
}
bool IsVideoCodec(uint32_t c)
{
    return c >= 258 && c <= 260;
}

// Kind of a video access unit: 1 key, 0 other, -1 no start code.
int H264Kind(const uint8_t* d, int32_t n)
{
    bool found = false;
    for (int32_t i = 0; i + 3 < n; ++i) {
        if (d[i] != 0 || d[i + 1] != 0 || d[i + 2] != 1)
            continue;
        found = true;
        // The low five bits are the NAL unit type: 5 is an IDR slice, 1 a slice of a non-IDR
        // picture. Other units are passed over, so 00 00 01 06 followed later by 00 00 01 65 gives
        // 1, as 0x65 & 0x1F is 5.
        const int type = d[i + 3] & 0x1F;
        if (type == 5)
            return 1;
        if (type == 1)
            return 0;
        // Together with the loop's own step this moves three bytes, past the start code.
        i += 2;
    }
    return found ? 0 : -1;
}

int Mpeg4Kind(const uint8_t* d, int32_t n)
{
    bool found = false;
    for (int32_t i = 0; i + 4 < n; ++i) {
        if (d[i] != 0 || d[i + 1] != 0 || d[i + 2] != 1)
            continue;
        found = true;
        // 0xB6 starts a VOP, whose type is in the top two bits of the next byte: 0x10 gives type
        // 0, a key frame, and 0x50 gives type 1. The loop bound i + 4 < n makes sure that byte
        // exists.
        if (d[i + 3] == 0xB6)
            return (d[i + 4] >> 6) == 0 ? 1 : 0;  // an I-VOP
    }
    return found ? 0 : -1;
}

int H263Kind(const uint8_t* d, int32_t n)
{
    // Picture start code: 22 bits 0000 0000 0000 0000 1000 00; the coding type bit is bit 38.
    if (n < 5 || d[0] != 0 || d[1] != 0 || (d[2] & 0xFC) != 0x80)
        return -1;
    // The source format is bits 35 to 37, just above the coding type: 0x08 means format 2 and a
    // key picture, 0x0A format 2 and a predicted one. Format 7 announces an extended header with
    // the coding type elsewhere, so that picture counts as 0.
    const int format = (d[4] >> 2) & 7;
    if (format == 7)
        return 0;
    return ((d[4] >> 1) & 1) == 0 ? 1 : 0;
}

}  // namespace

TmxTmxmDemuxer::TmxTmxmDemuxer(TmxMemPool* pool, TmxNotify* notify) : TmxDemuxer(pool, notify, kTmxDemuxTmxm)
{
    // A constructor cannot return the failure; CreateDemuxer() asks Ready() afterwards, and
    // Parse() asks it again on each call.
    m_buffer = static_cast<uint8_t*>(TmxMalloc(kBufferSize));
    if (!m_buffer)
        TMX_LOG_ERROR("alloc mem failed for m_pTMXMBuffer");
}

TmxTmxmDemuxer::~TmxTmxmDemuxer()
{
    // A held packet was refused by SubmitPacket(), so it still belongs to this object.
    delete m_held;
    TmxFreeSafe(&m_index);
    TmxFreeSafe(&m_buffer);
}

// Drops buffered input, gathered audio, the held packet and the previous times, so that no
// duration is computed across a jump. The parsed header, the index, the first timestamps and the
// offsets stay: after a seek, packets follow without a new header and keep the same time base.
bool TmxTmxmDemuxer::Reset()
{
    TmxDemuxer::Reset();
    m_read = m_fill = 0;
    m_aggregator.Empty();
    delete m_held;
    m_held = nullptr;
    m_audioPreviousSet = m_videoPreviousSet = false;
    m_audioPrevious = m_videoPrevious = 0;
    m_videoCount = 0;
    return true;
}

// Prepares for a stream that starts over with its own header, while output times and packet
// numbers run on. With last times of 5000 (audio) and 5040 (video) and ms = 200, both offsets
// become 5240. A nonzero offset also keeps the media information from being reported a second
// time.
void TmxTmxmDemuxer::OnProtocolConnTime(int32_t ms)
{
    // Must be read before Reset(), which zeroes both previous times.
    const int32_t last = std::max(m_audioPrevious, m_videoPrevious);
    m_audioOffset = m_videoOffset = static_cast<int32_t>(std::min<int64_t>(int64_t(ms) + last, INT32_MAX));
    // Saved around Reset() so that packet numbering does not restart.
    const int32_t audioCount = m_aggregation.aggCount;
    const int32_t videoCount = m_videoCount;
    Reset();
    m_aggregation.aggCount = audioCount;
    m_videoCount = videoCount;
    m_headerParsed = false;
    const int32_t kind = m_mediaInfo.container;
    m_mediaInfo = TmxMediaInfo{};
    m_mediaInfo.container = kind;
    if (m_contentInfo)
        std::memset(m_contentInfo, 0, sizeof *m_contentInfo);
    m_trackCount = 0;
    std::memset(m_audio, 0, sizeof m_audio);
    std::memset(m_video, 0, sizeof m_video);
    m_live = 0;
    m_audioFirstSet = m_videoFirstSet = false;
}

// Sets the time bases from outside, so the first packets no longer define them. It has to come
// after OnProtocolConnTime(), which clears both flags. A packet timestamp below its base is then
// taken as wrapped.
void TmxTmxmDemuxer::OnProtocolAVTimeStamp(int32_t audio, int32_t video)
{
    m_audioFirst = audio;
    m_videoFirst = video;
    m_audioFirstSet = m_videoFirstSet = true;
}

// Finds the byte position of the entry nearest to `ms`, or -1 without an index. Entries are pairs
// of time and position, and the scan relies on ascending times. A time before the first entry
// gives the first position, one after the last gives the last.
int64_t TmxTmxmDemuxer::IndexLookup(int32_t ms) const
{
    if (m_indexCount <= 0 || !m_index) {
        TMX_LOG_ERROR("TMXM: Total key is 0 ");
        return -1;
    }
    const auto t = static_cast<int64_t>(ms);
    for (int64_t i = 0; i < m_indexCount; ++i) {
        const int64_t time = m_index[2 * i];
        if (time == t)
            return m_index[2 * i + 1];
        if (time > t) {
            if (i == 0)
                return m_index[1];
            const int64_t before = m_index[2 * (i - 1)];
            // A tie goes to the earlier entry: between 1000 and 2000, 1500 picks 1000 and 1501
            // picks 2000.
            return t - before <= time - t ? m_index[2 * (i - 1) + 1] : m_index[2 * i + 1];
        }
    }
    return m_index[2 * (m_indexCount - 1) + 1];
}

bool TmxTmxmDemuxer::Seek(int32_t ms)
{
    if (!m_notify) {
        TMX_LOG_ERROR("TMXM Demuxer has NULL Notify");
        return false;
    }
    // With an unknown duration (0) there is no upper limit to check here.
    if (ms < 0 || (m_duration != 0 && ms > m_duration))
        return false;
    int64_t position;
    if (m_video[1] != 0) {
        position = IndexLookup(ms);
        if (position < 0)
            return false;
    } else {
        if (m_audio[1] == 0 || m_duration == 0)
            return false;
        // Without video the position is a linear estimate: 30000 ms of 120000 in 6000000 bytes
        // gives 1500000. It may fall inside a packet, which the resync in Parse() sorts out. The
        // 64-bit product keeps large files from overflowing.
        position = int64_t(ms) * m_totalSize / m_duration;
    }
    // The parser state is reset only once the source has accepted the new position; a refused seek
    // leaves it as it was.
    if (position > m_totalSize || !SeekToByte(position))
        return false;
    Reset();
    return true;
}

// Returns 1 when the header is complete, 0 when more bytes are needed and -1 when it cannot be
// used. Each track takes seven big-endian words; the code uses word 0 as the track id, 1 as the
// codec, 3 to 5 as format values and 6 as the duration.
int TmxTmxmDemuxer::ReadHeader()
{
    if (m_trackCount == 0) {
        if (m_fill - m_read < 4)
            return 0;
        const uint32_t count = Be32(m_buffer + m_read);
        if (count == 0 || count > 2) {
            TMX_LOG_ERROR("TMXM Total Track Error     m_nTMXMTotalTrack:%d", int(count));
            return -1;
        }
        // Kept in the member so that a later call, made when the track entries have arrived, does
        // not read the count again.
        m_trackCount = static_cast<int32_t>(count);
        m_read += 4;
    }
    if (m_fill - m_read < m_trackCount * 28)
        return 0;
    for (int32_t t = 0; t < m_trackCount; ++t) {
        uint32_t words[7];
        for (int w = 0; w < 7; ++w)
            words[w] = Be32(m_buffer + m_read + 28 * t + 4 * w);
        uint32_t* into = IsAudioCodec(words[1]) ? m_audio : IsVideoCodec(words[1]) ? m_video : nullptr;
        // One unknown codec rejects the whole stream, even if the other track could be played.
        if (!into) {
            m_mediaInfo.audioCodec = kTmxAudioUnsupported;
            m_mediaInfo.videoCodec = kTmxVideoUnsupported;
            if (m_notify)
                m_notify->OnDemuxMediaInfo(&m_mediaInfo);
            return -1;
        }
        std::memcpy(into, words, sizeof words);
        if (words[0] > 2)
            into[1] = 0;  // the track is absent; its id is kept
        // Video without a duration is live: bit 0 holds back video and bit 1 audio, until
        // VideoPacket() clears both.
        if (into == m_video && words[6] == 0)
            m_live = 3;
        // The smallest duration, where a current 0 is always replaced.
        const auto d = static_cast<int32_t>(std::min<uint32_t>(words[6], INT32_MAX));
        if (!m_durationSet || m_duration == 0 || d < m_duration)
            m_duration = d;
        m_durationSet = true;
    }
    m_read += m_trackCount * 28;
    m_headerParsed = true;
    return 1;
}

// Returns 0 while bytes are missing, 1 when done. A negative m_indexCount means that the count has
// not been read yet, so waiting for the entries does not consume it twice.
int TmxTmxmDemuxer::ReadIndex()
{
    if (m_indexCount < 0) {
        if (m_fill - m_read < 4)
            return 0;
        const uint32_t n = Be32(m_buffer + m_read);
        m_read += 4;
        // The index must fit the input buffer; a larger count is cut to what it can hold.
        const int64_t room = (kBufferSize - 4) / 8;
        m_indexCount = std::min<int64_t>(n, room);
        if (int64_t(n) > room)
            TMX_LOG_ERROR("TMXM index of %u entries cut to %d", n, int(room));
    }
    if (m_fill - m_read < 8 * m_indexCount)
        return 0;
    TmxFreeSafe(&m_index);
    if (m_indexCount > 0) {
        m_index = static_cast<uint32_t*>(TmxMalloc(static_cast<size_t>(8 * m_indexCount)));
        if (!m_index)
            m_indexCount = 0;
        for (int64_t i = 0; i < m_indexCount; ++i) {
            m_index[2 * i] = Be32(m_buffer + m_read + 8 * i);
            m_index[2 * i + 1] = Be32(m_buffer + m_read + 8 * i + 4);
        }
    }
    m_read += static_cast<int32_t>(8 * std::max<int64_t>(m_indexCount, 0));
    m_indexRead = true;
    return 1;
}

// Looks for the next '$' that can start a packet and returns its place in m_buffer, or -1. Since
// '$' also occurs inside payloads, the track must be a present one and the length must lie between
// the header size and that track's limit.
int32_t TmxTmxmDemuxer::Resync(int32_t start, int32_t n) const
{
    if (n <= 0) {
        TMX_LOG_ERROR("TMXMResync() input error");
        return -1;
    }
    const int32_t end = start + n;
    for (int32_t p = start; p <= end - 2; ++p) {
        if (m_buffer[p] != '$')
            continue;
        // A header that is cut off cannot be checked yet. It is returned as a candidate, and the
        // callers wait for the rest.
        if (p + kHeaderSize > end)
            return p;
        const uint32_t track = Be32(m_buffer + p + 1) >> 29;
        const int32_t length = (m_buffer[p + 5] << 8) | m_buffer[p + 6];
        if (length < kHeaderSize)
            continue;
        if (m_video[1] != 0 && track == m_video[0] && length <= kMaxVideoPacket)
            return p;
        if (!(m_video[1] != 0 && track == m_video[0]) && m_audio[1] != 0 && track == m_audio[0] &&
            length <= kMaxAudioPacket)
            return p;
    }
    return -1;
}

bool TmxTmxmDemuxer::Parse(const uint8_t* data, int32_t length, int64_t position, int64_t total)
{
    if (!Ready())
        return false;
    // The held packet goes first, which keeps the output in order. If it is refused again, Parse()
    // returns before taking any of `data`. Once accepted, it is no longer owned here, so the
    // pointer is cleared without a delete.
    if (m_held) {
        if (!SubmitPacket(m_held))
            return false;
        m_held = nullptr;
        if (!m_accepting)
            return false;
    }
    if (!m_accepting)
        return false;
    if (total != 0 && position >= total)
        m_endReached = 1;
    if (m_totalSize == 0)
        m_totalSize = total;
    if (data && length > 0) {
        // Used bytes are discarded only when new input would not fit behind the old, which saves a
        // move on most calls with small input.
        if (int64_t(m_fill) + length > kBufferSize) {
            std::memmove(m_buffer, m_buffer + m_read, m_fill - m_read);
            m_fill -= m_read;
            m_read = 0;
        }
        if (int64_t(m_fill) + length > kBufferSize) {
            TMX_LOG_ERROR("TMXM Buffer is too small");
            return false;
        }
        std::memcpy(m_buffer + m_fill, data, length);
        m_fill += length;
    }
    if (!m_headerParsed) {
        const int h = ReadHeader();
        if (h < 0)
            return false;
        if (h == 0)
            return true;
    }
    // Only video with a known duration on either track carries an index; live video and audio
    // alone go straight to packets.
    const bool indexed = m_video[1] != 0 && (m_video[6] != 0 || m_audio[6] != 0);
    if (indexed && !m_indexRead && ReadIndex() == 0)
        return true;
    // Stops as soon as a packet is held or acceptance ends. Whole packets left in m_buffer are
    // handled by the next call, even one without data.
    while (m_fill - m_read >= kHeaderSize && !m_held && m_accepting) {
        if (m_buffer[m_read] != '$') {
            const int32_t p = Resync(m_read, m_fill - m_read);
            if (p < 0) {
                m_read = m_fill;
                return true;
            }
            m_read = p;
            if (m_fill - p < kHeaderSize)
                return true;
        }
        // The length counts the packet header as well, so it is also the distance to the next
        // packet.
        const int32_t l = (m_buffer[m_read + 5] << 8) | m_buffer[m_read + 6];
        // A length below the header's can never be a packet: it is a bad packet, skipped below.
        if (l >= kHeaderSize && m_fill - m_read - 1 < l - 1)
            return true;
        if (l < kHeaderSize || !Dispatch(m_buffer + m_read, l)) {
            TMX_LOG_ERROR("Error in parsing TMXM Packet");
            // Starts one byte further on, otherwise the same '$' would be found again and the loop
            // would never advance.
            const int32_t p = Resync(m_read + 1, m_fill - m_read - 1);
            if (p < 0) {
                // Resync() does not test the last byte. It is kept, as it may be the '$' of a
                // packet still arriving.
                m_read = m_fill - 1;
                return true;
            }
            m_read = p;
            if (m_fill - p < kHeaderSize)
                return true;
            continue;
        }
        m_read += l;
    }
    return true;
}

// Splits the word after '$' into 3 bits of track and 29 bits of time: 0x200003E8 is track 1 at
// 1000. False makes Parse() resync; a packet dropped on purpose returns true. The payload points
// into m_buffer, whose content a later Parse() may move.
bool TmxTmxmDemuxer::Dispatch(const uint8_t* packet, int32_t length)
{
    const uint32_t word = Be32(packet + 1);
    const uint32_t track = word >> 29;
    const auto timestamp = static_cast<int32_t>(word & 0x1FFFFFFF);
    const uint8_t* payload = packet + kHeaderSize;
    const int32_t n = length - kHeaderSize;
    if (track == m_video[0] && m_video[1] != 0) {
        if (!IsVideoCodec(m_video[1])) {
            TMX_LOG_ERROR("unknown Video Codec ID");
            return false;
        }
        return VideoPacket(track, timestamp, payload, n);
    }
    if (track == m_audio[0]) {
        // The header also admits 517 and 518, but their packets are refused here.
        if (m_audio[1] >= 514 && m_audio[1] <= 516)
            return AudioPacket(track, timestamp, payload, n);
        TMX_LOG_ERROR(m_audio[1] != 0 ? "unknown Audio Codec ID" : "unknown  TrackID!");
        return false;
    }
    TMX_LOG_ERROR("unknown  TrackID!");
    return false;
}

// Takes over the packet: either SubmitPacket() accepts it or it becomes m_held, which ends the
// loop in Parse() after the current packet.
void TmxTmxmDemuxer::Offer(TmxPacket* packet)
{
    if (!SubmitPacket(packet)) {
        TMX_LOG_ERROR("Keep Packet != NULL");
        delete m_held;
        m_held = packet;
    }
}

bool TmxTmxmDemuxer::VideoPacket(uint32_t track, int32_t timestamp, const uint8_t* payload, int32_t n)
{
    const uint32_t codec = m_video[1];
    if (m_mediaInfo.width == 0 || m_mediaInfo.height == 0) {
        m_mediaInfo.videoCodec = static_cast<int32_t>(codec);
        m_mediaInfo.width = static_cast<int32_t>(std::min<uint32_t>(m_video[3], INT32_MAX));
        m_mediaInfo.height = static_cast<int32_t>(std::min<uint32_t>(m_video[4], INT32_MAX));
        m_mediaInfo.durationMs = m_duration;
        if (m_videoOffset == 0 && m_notify)
            m_notify->OnDemuxMediaInfo(&m_mediaInfo);
    }
    // 2 is a unit that opens with a parameter set, 1 a key frame, 0 any other and -1 one without a
    // start code, which is logged and still sent as 0.
    int kind;
    if (codec == 258) {
        // A unit that opens with a parameter set, after a three- or four-byte start code.
        const int32_t at = n > 4 && payload[2] == 0 ? 4 : 3;
        // For 00 00 00 01 67 the byte tested is at 4 and gives type 7; for 00 00 01 68 it is at 3
        // and gives type 8.
        const int type = n > at ? payload[at] & 0x1F : 0;
        kind = type == 7 || type == 8 ? 2 : H264Kind(payload, n);
    } else if (codec == 259)
        kind = n > 4 && payload[4] < 0xB6 ? 2 : Mpeg4Kind(payload, n);
    else
        kind = H263Kind(payload, n);
    if (kind < 0)
        TMX_LOG_ERROR("Frame error %d", n);
    // Set before the live check below, so time counts from the first unit received even if that
    // one is dropped.
    if (!m_videoFirstSet) {
        m_videoFirst = timestamp;
        m_videoFirstSet = true;
    }
    if ((m_live & 1) && codec != 260) {
        // A decoder cannot start without parameter sets, so live video is dropped up to the first
        // unit that brings them. Clearing m_live lets audio through as well.
        if (kind != 2)
            return true;
        m_live = 0;
    }
    // A timestamp below the first one is read as a wrapped clock. The sum is 64-bit and capped
    // before it is narrowed.
    int64_t t = timestamp < m_videoFirst ? int64_t(timestamp) + kVideoWrapMs - m_videoFirst
                                         : int64_t(timestamp) - m_videoFirst;
    t += m_videoOffset;
    const auto ts = static_cast<int32_t>(std::min<int64_t>(t, INT32_MAX));
    // The distance from the previous unit, so the first one after a reset has 0.
    const int32_t duration = m_videoPreviousSet ? ts - m_videoPrevious : 0;
    m_videoPrevious = ts;
    m_videoPreviousSet = true;
    // An empty packet still moves the previous time but produces no output.
    if (n <= 0)
        return true;
    TmxPacket* packet = new (std::nothrow) TmxPacket(m_pool, codec, 1, uint32_t(std::max(kind, 0)), track,
                                                     m_videoCount, n, duration, ts, payload, &m_mediaInfo);
    if (!packet || !packet->GetPacketDataAddr()) {
        delete packet;
        return true;
    }
    Offer(packet);
    // Counted only after a packet was built, so a failed allocation leaves no gap in the numbers.
    ++m_videoCount;
    return true;
}

bool TmxTmxmDemuxer::AudioPacket(uint32_t track, int32_t timestamp, const uint8_t* payload, int32_t n)
{
    const uint32_t codec = m_audio[1];
    const auto rate = static_cast<int32_t>(std::min<uint32_t>(m_audio[3], INT32_MAX));
    if (m_mediaInfo.audioCodec == 0) {
        m_mediaInfo.audioCodec = static_cast<int32_t>(codec);
        if (codec == 515) {
            TmxMpegAudioHeader h{};
            if (MpegAudioParseHeader(payload, n, &h)) {
                m_mediaInfo.sampleRate = h.sampleRate;
                m_mediaInfo.channels = h.channels;
            }
        } else {
            m_mediaInfo.sampleRate = rate;
            m_mediaInfo.channels = static_cast<int32_t>(std::min<uint32_t>(m_audio[5], INT32_MAX));
        }
        // For AAC (514) the report waits for the probe further down, which may correct the rate
        // and channels.
        if (codec != 514) {
            m_mediaInfo.durationMs = m_duration;
            if (m_audioOffset == 0 && m_notify)
                m_notify->OnDemuxMediaInfo(&m_mediaInfo);
        }
    }
    const bool wrapped = m_audioFirstSet && timestamp < m_audioFirst;
    if (!m_audioFirstSet) {
        m_audioFirst = timestamp;
        m_audioFirstSet = true;
    }
    // Audio dropped while live video waits has already set the time base, but not the previous
    // time.
    if (m_live & 2)
        return true;
    // Without a sample rate the 90 kHz wrap is taken.
    const int64_t wrap = rate > 0 ? int64_t(0xFFFFFFFFu / uint32_t(rate)) * 1000 : kVideoWrapMs;
    // At 44100 Hz the wrap is 97391 * 1000 ms, so a first time of 97390000 followed by 500 gives
    // 1500.
    int64_t t = wrapped ? int64_t(timestamp) + wrap - m_audioFirst : int64_t(timestamp) - m_audioFirst;
    t += m_audioOffset;
    const auto ts = static_cast<int32_t>(std::min<int64_t>(t, INT32_MAX));
    int32_t d;
    if (m_audioPreviousSet) {
        d = ts - m_audioPrevious;
    } else if (codec == 514) {
        // An AAC frame holds 1024 samples: 23 ms at 44100 Hz, 21 ms at 48000 Hz.
        d = rate > 0 ? 1024000 / rate : 0;
    } else if (codec == 515) {
        d = 0;
    } else {
        int32_t bitRate = 0;
        d = AmrEstimate(payload, n, n, &bitRate);
    }
    m_audioPrevious = ts;
    m_audioPreviousSet = true;
    if (codec == 514 && !m_aacProbed) {
        // The 7 bytes are room for the ADTS header put in front of the frame. A frame that is too
        // large is dropped, and the next one is probed instead.
        if (m_aggregation.aggLength + n > kTmxAggregationSize - 7) {
            TMX_LOG_ERROR("AAC frame size is too large: %d %d", n, m_aggregation.aggLength);
            return true;
        }
        // The decoder takes ADTS: the raw frame is probed behind a header of the track's format.
        uint8_t adts[kTmxAggregationSize];
        const int32_t framed = AdtsBuildHeader(payload, n, rate, m_mediaInfo.channels, adts, sizeof adts);
        int32_t probedRate = 0, channels = 0;
        const TmxAacProbeResult probe =
            framed > 0 ? TmxAacProbe(adts, framed, &probedRate, &channels) : TmxAacProbeResult::kFailed;
        // A failed probe drops only this frame; m_aacProbed stays false, so the next frame tries
        // again.
        if (probe == TmxAacProbeResult::kFailed) {
            TMX_LOG_ERROR("TMXM Demuxer Decode AAC Error");
            return true;
        }
        // Any other successful result keeps the rate and channels from the track header.
        if (probe == TmxAacProbeResult::kDescribed) {
            m_mediaInfo.sampleRate = probedRate;
            if (channels > 0)
                m_mediaInfo.channels = channels;
        }
        m_mediaInfo.durationMs = m_duration;
        if (m_audioOffset == 0 && m_notify)
            m_notify->OnDemuxMediaInfo(&m_mediaInfo);
        m_aacProbed = true;
        // The first probed frame takes its duration from the final sample rate, replacing the
        // value computed above.
        d = m_mediaInfo.sampleRate > 0 ? 1024000 / m_mediaInfo.sampleRate : 0;
    }
    bool raised = false;
    // Gets the raw payload; the ADTS copy served only the probe. Unless the result is kPacket,
    // there is nothing to send yet.
    const auto step = m_aggregator.Add(payload, {n, ts, d, static_cast<int32_t>(track)}, EndReached(),
                                       &m_audioLimit, &raised);
    if (step != TmxAudioAggregator::kPacket)
        return true;
    if (raised && m_notify)
        m_notify->OnAudioFormat(m_mediaInfo.sampleRate, m_mediaInfo.channels, d);
    TmxAggregation& agg = m_aggregation;
    TmxPacket* packet =
        new (std::nothrow) TmxPacket(m_pool, codec, 1, 0, uint32_t(agg.aggTrackId), agg.aggCount,
                                     agg.aggLength, agg.aggDuration, agg.aggTime, agg.aggData, &m_mediaInfo);
    if (!packet || !packet->GetPacketDataAddr()) {
        TMX_LOG_ERROR(packet ? "pPacket->GetPacketDataAddr()  failed " : "new TmxPacket  failed ");
        delete packet;
        // After kPacket the aggregator is told the outcome on either path: Unsent() here, or
        // Sent() once the packet has been built from its data and offered.
        m_aggregator.Unsent();
        return true;
    }
    Offer(packet);
    m_aggregator.Sent();
    return true;
}
