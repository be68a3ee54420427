/*
 * Moves packets from a track through a decoder into a bounded output list, one packet per timer
 * tick. OnTime takes the packet, calls the subclass's DecodePacket to fill the list's current
 * item, pushes it and schedules the next tick; Peek and Pop empty the list from the other end.
 * m_state decides whether a tick works or ends the chain, and m_outCount and m_decodedMs follow
 * what is queued and are passed on to the track. The output items need their memory from SetFormat
 * or ReserveOutput before decoding can produce anything.
 */
#include "media/vidora/Decoder/TmxDecodeEngine.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/System/TmxTimer.h"

#include <cstring>

// m_output is built from m_outCapacity, which works because the class declares m_outCapacity
// first; members are initialised in declaration order.
TmxDecodeEngine::TmxDecodeEngine(TmxNotify* engine, TmxMemPool* decodePool, TmxTrack* track, int32_t selector,
                                 bool audio)
    : m_engine(engine),
      m_track(track),
      m_outCapacity(audio ? 3 : 1),
      m_current(decodePool, 0, nullptr),
      m_output(m_outCapacity, 0),
      m_audio(audio)
{
    if (m_engine && m_engine->CreateTimer(&m_timer, this) && m_timer) {
        m_timer->SetQueue(0);
        m_timer->SetWeight(audio ? 1 : 2);
    }
    if (m_track)
        m_track->SetDecodeEngine(this);
    m_decoder = m_track ? TmxCreateDecoder(m_track->Codec(), selector) : nullptr;
    if (m_decoder)
        m_decoder->Open();
}

TmxDecodeEngine::~TmxDecodeEngine()
{
    m_state = kStopping;
    // The timer goes before the decoder because its tick uses m_decoder.
    if (m_timer && m_engine)
        m_engine->DestroyTimer(&m_timer);
    TmxFreeSafe(&m_formatCopy);
    if (m_decoder) {
        m_decoder->Close();
        delete m_decoder;
    }
}

void TmxDecodeEngine::Schedule(uint32_t ms)
{
    if (m_timer)
        m_timer->SetTimer(ms);
}

int TmxDecodeEngine::OnTime()
{
    if (m_state == kStopping) {
        m_state = kIdle;
        return 0;
    }
    if (m_state == kStarted)
        m_state = kRunning;
    // Tested before Get, so no packet leaves the track without a place to go. No tick is scheduled
    // here; Peek finds the engine idle and starts it.
    if (m_outCount >= m_outCapacity) {
        m_state = kIdle;
        return 0;
    }
    if (!m_track || !m_track->Get(&m_current)) {
        Schedule(50);
        return 0;
    }
    const TmxMediaInfo& info = m_current.Header().mediaInfo;
    const uint32_t audioType = TmxMediaTypeOf(static_cast<uint32_t>(info.audioCodec));
    const uint32_t videoType = TmxMediaTypeOf(static_cast<uint32_t>(info.videoCodec));
    if (audioType == kTmxMediaAudio || videoType == kTmxMediaVideo) {
        // The first packet with a known media type leaves a copy of its format; later video
        // packets are compared with that copy to notice a change of picture size.
        if (!m_formatCopy) {
            m_formatCopy = static_cast<TmxMediaInfo*>(TmxMalloc(sizeof(TmxMediaInfo)));
            if (m_formatCopy)
                *m_formatCopy = info;
        } else if (m_current.GetMediaType() == kTmxMediaVideo &&
                   (info.width != m_formatCopy->width || info.height != m_formatCopy->height)) {
            // A new picture size: the decoder starts afresh.
            if (m_decoder) {
                m_decoder->Close();
                m_decoder->Open();
            }
            *m_formatCopy = info;
        }
    }
    if (!m_current.GetPacketDataAddr() || m_current.GetLength() <= 0) {
        Schedule(100);
        TmxLog(__FILE__, " Eror ", "%s invalid packet", Name());
        return 0;
    }
    uint8_t* out = m_output.CurrentData();
    if (!out) {
        TmxLog(__FILE__, " Eror ", "%s out is NULL", Name());
        return 0;
    }
    int produced = 0;
    const int r = DecodePacket(m_current.GetPacketDataAddr(), m_current.GetLength(), out, &produced);
    // With 1 the callee has already dealt with the timer, so scheduling here would override its
    // choice.
    if (r == 1)
        return 0;
    if (r == 0) {
        if (m_output.Push(m_current, produced)) {
            ++m_outCount;
            m_track->SetDecodedCount(m_output.Count());
            m_decodedMs += m_current.GetDuration();
            m_track->SetDecodedTime(m_decodedMs);
        } else {
            TMX_LOG_ERROR("DecodeEngine Push Packet Error");
        }
    }
    // Also reached after a failed decode: the next tick's Get replaces m_current, so a bad packet
    // is skipped rather than retried.
    Schedule(1);
    return 0;
}

bool TmxDecodeEngine::Start()
{
    if (m_state != kIdle || !m_timer)
        return false;
    if (!m_timer->SetTimer(1))
        return false;
    m_state = kStarted;
    return true;
}

// Only marks the state; the pending tick turns it into idle. Before the first tick has run the
// state is still kStarted and this returns false.
bool TmxDecodeEngine::Stop()
{
    if (m_state != kRunning)
        return false;
    m_state = kStopping;
    return true;
}

bool TmxDecodeEngine::Flush()
{
    m_current.Clear();
    m_output.Reset();
    m_outCount = 0;
    m_decodedMs = 0;
    if (m_track)
        m_track->SetDecodedTime(0);
    // Takes effect only when idle; a running engine keeps its pending tick and Start returns
    // false, which is ignored.
    Start();
    return true;
}

bool TmxDecodeEngine::Peek(TmxPacket** packet)
{
    if (m_state == kIdle)
        Start();
    return m_output.Front(packet);
}

bool TmxDecodeEngine::Pop(TmxPacket** packet)
{
    TmxPacket* front = nullptr;
    if (!m_output.Front(&front) || !m_output.Pop())
        return false;
    // With three 20 ms items queued, one Pop takes m_decodedMs from 60 to 40, and the track's
    // figure follows.
    m_decodedMs -= front->GetDuration();
    if (m_track) {
        m_track->SetDecodedTime(m_decodedMs);
        m_track->OnRendered(front);
        m_track->SetDecodedCount(m_output.Count());
    }
    if (packet)
        *packet = nullptr;
    --m_outCount;
    return true;
}

TmxAudioDecodeEngine::TmxAudioDecodeEngine(TmxNotify* engine, TmxMemPool* decodePool, TmxTrack* track,
                                           int32_t selector)
    : TmxDecodeEngine(engine, decodePool, track, selector, true)
{
}

int TmxAudioDecodeEngine::DecodePacket(const uint8_t* input, int length, uint8_t* output, int* produced)
{
    if (!m_decoder) {
        TMX_LOG_ERROR("AudioDecodeEngine decoder is NULL");
        return 1;
    }
    // A packet of exactly 600 ms still passes. A longer one is dropped, and the tick is scheduled
    // here because returning 1 keeps OnTime from doing it.
    if (m_current.GetDuration() > kMaxPacketMs) {
        Schedule(1);
        TMX_LOG_ERROR("AudioDecodeEngine buffer overflow   timelen: %d   timestamp: %d   seqID: %d",
                      m_current.GetDuration(), m_current.Header().timestamp, m_current.Header().seq);
        return 1;
    }
    *produced = m_itemSize;
    // *produced goes in as the room in the item and comes back as the bytes written. Success with
    // 0 bytes counts as a failure, so no empty item is queued.
    return m_decoder->Decode(input, length, output, produced) && *produced > 0 ? 0 : 2;
}

bool TmxAudioDecodeEngine::SetFormat(int32_t rate, int32_t channels, int32_t ms)
{
    if (rate <= 0 || channels <= 0 || ms <= 0)
        return false;
    if (ms > m_maxMs) {
        // For 44100 Hz, 2 channels and 100 ms this is 44100 * 2 * 100 * 4 / 1000 = 35280 bytes.
        // The product is taken in 64 bits because it can pass the 32-bit range before the
        // division.
        const int64_t size = static_cast<int64_t>(rate) * channels * ms * 4 / 1000;
        if (size > 0x7FFFFFFF)
            return false;
        m_maxMs = ms;
        m_itemSize = static_cast<int32_t>(size);
        return m_output.ReserveAll(m_itemSize);
    }
    return true;
}

TmxVideoDecodeEngine::TmxVideoDecodeEngine(TmxNotify* engine, TmxMemPool* decodePool, TmxTrack* track,
                                           int32_t selector)
    : TmxDecodeEngine(engine, decodePool, track, selector, false)
{
}

int TmxVideoDecodeEngine::DecodePacket(const uint8_t* input, int length, uint8_t* output, int* produced)
{
    if (!m_decoder) {
        TMX_LOG_ERROR("VideoDecodeEngine decoder is NULL");
        return 1;
    }
    *produced = static_cast<int>(sizeof(TmxPlanes));
    // The decoder reports the picture's own size, but the item holds just the TmxPlanes record, so
    // the length is set back to the record's size.
    if (m_decoder->Decode(input, length, output, produced) && *produced > 0) {
        *produced = static_cast<int>(sizeof(TmxPlanes));
        return 0;
    }
    return 2;
}

bool TmxVideoDecodeEngine::ReserveOutput()
{
    return m_output.ReserveAll(static_cast<int32_t>(sizeof(TmxPlanes)));
}
