/*
 * Turns the bytes of a WAVE source into timed PCM packets. Parse hands a block to the parse
 * context, which calls OnChunk for the runs of samples it cuts; Deliver wraps such a run in a
 * packet and submits it. The answer of Deliver, m_accepting, travels back through the callback and
 * ends the cutting when it is zero. m_time is the timeline: it grows by the duration of each run,
 * and Seek sets it together with the byte position.
 */
#include "media/vidora/Demuxer/Wav/TmxWavDemuxer.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Interface/TmxNotify.h"

#include <algorithm>
#include <climits>
#include <new>

TmxWavDemuxer::TmxWavDemuxer(TmxMemPool* pool, TmxNotify* notify) : TmxDemuxer(pool, notify, kTmxDemuxWav)
{
    const int result = TmxWavInit(&m_context, &TmxWavDemuxer::OnChunk, this, kChunkMs);
    if (result == kTmxWavNoRoom)
        TMX_LOG_ERROR("[WavDemuxer] InitDemuxer failed! Out of mem.");
    else if (result != kTmxWavNone)
        TMX_LOG_ERROR("[WavDemuxer] InitDemuxer failed!");
    m_ready = result == kTmxWavNone;
}

TmxWavDemuxer::~TmxWavDemuxer()
{
    TmxWavRelease(&m_context);
    TmxFreeSafe(&m_wide);
}

bool TmxWavDemuxer::Parse(const uint8_t* data, int32_t length, int64_t, int64_t)
{
    if (!m_accepting)
        return false;
    if (!data || length <= 0) {
        // No new bytes, but the chunks a refused packet left behind may go now (at the end of the
        // source nothing else would cut them).
        TmxWavDrain(&m_context, EndReached());
        return false;
    }
    // Set before the bytes go in: while the header is read, the data size it states is bounded by
    // this size.
    m_context.sourceSize = m_totalSize;
    if (TmxWavInput(&m_context, data, length, EndReached()) == kTmxWavBadHeader && m_notify)
        m_notify->OnDemuxError(4095);
    return true;
}

bool TmxWavDemuxer::Seek(int32_t ms)
{
    // durationMs is 0 until the header is read, and stays 0 when the data size is not stated; then
    // only a seek to 0 passes.
    if (ms < 0 || ms > m_context.durationMs)
        return false;
    const int64_t position = TmxWavChunkPosition(&m_context, ms);
    if (!SeekToByte(position))
        return false;
    // Reset empties the buffer and drops a kept packet; only then can TmxWavRestartAt give the
    // next byte its file offset.
    Reset();
    TmxWavRestartAt(&m_context, position);
    m_time = ms;
    return true;
}

bool TmxWavDemuxer::Reset()
{
    // A packet kept from before a jump must not play after it.
    TmxDemuxer::Reset();
    TmxWavEmpty(&m_context);
    return true;
}

bool TmxWavDemuxer::OnChunk(const uint8_t* data, int32_t length, int32_t durationMs, void* user)
{
    return static_cast<TmxWavDemuxer*>(user)->Deliver(data, length, durationMs);
}

bool TmxWavDemuxer::Deliver(const uint8_t* data, int32_t length, int32_t durationMs)
{
    const TmxWavHeader& h = m_context.header;
    // The media info goes out ahead of the first packet. m_count stays 0 until a packet is made,
    // so a failed first packet has it sent again.
    if (m_count == 0) {
        m_mediaInfo.audioBitrate =
            static_cast<int32_t>(std::min<int64_t>(int64_t(h.byteRate) * 8, INT32_MAX));
        m_mediaInfo.channels = h.channels;
        m_mediaInfo.audioCodec = kTmxAudioPcm;
        m_mediaInfo.sampleRate = static_cast<int32_t>(std::min<uint32_t>(h.sampleRate, INT32_MAX));
        m_mediaInfo.durationMs = m_context.durationMs;
        m_mediaInfo.bitsPerSample = h.bitsPerSample == 8 ? 16 : h.bitsPerSample;
        if (m_notify)
            m_notify->OnDemuxMediaInfo(&m_mediaInfo);
    }
    if (h.bitsPerSample == 8) {
        if (!m_wide) {
            // Sized from the chunk: a chunk's samples, two bytes each.
            m_wide = static_cast<int16_t*>(TmxMalloc(static_cast<size_t>(m_context.chunkSize) * 2));
            m_wideSamples = m_wide ? m_context.chunkSize : 0;
        }
        if (!m_wide || length > m_wideSamples) {
            TMX_LOG_ERROR("pPacket->GetPacketDataAddr()  failed ");
            m_time += durationMs;
            return m_accepting != 0;
        }
        // 8-bit WAVE samples are unsigned around 128: 128 becomes 0, 0 becomes -32768 and 255
        // becomes 32512.
        for (int32_t i = 0; i < length; ++i)
            m_wide[i] = static_cast<int16_t>(data[i] * 256 - 32768);
        data = reinterpret_cast<const uint8_t*>(m_wide);
        length *= 2;
    }
    TmxPacket* packet = new (std::nothrow)
        TmxPacket(m_pool, kTmxAudioPcm, 1, 0, 0, m_count, length, durationMs, m_time, data, &m_mediaInfo);
    if (!packet) {
        TMX_LOG_ERROR("new TmxPacket  failed ");
    } else if (!packet->GetPacketDataAddr()) {
        TMX_LOG_ERROR("pPacket->GetPacketDataAddr()  failed ");
        delete packet;
    } else {
        // A packet that is not taken still belongs to this method and is deleted here.
        if (!SubmitPacket(packet))
            delete packet;
        ++m_count;
    }
    // The next packet's time follows the samples, delivered or not.
    m_time += durationMs;
    return m_accepting != 0;
}
