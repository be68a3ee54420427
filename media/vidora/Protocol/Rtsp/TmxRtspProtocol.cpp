/*
 * Runs an RTSP client from a timer and passes its frames to the owner. Open creates the client and
 * arms the first tick; each OnTime advances the client, sizes the frame buffers, delivers frames
 * through TakeFrames and turns the client's status into a report. A tick that goes on arms the
 * next one, while an ending status stops. Seek, Pause and Close mostly change flags that the next
 * tick reads, and a redirect goes through Open again with a new URL.
 */
#include "media/vidora/Protocol/Rtsp/TmxRtspProtocol.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Protocol/Rtsp/streamer_frame.h"
#include "media/vidora/Protocol/Rtsp/streamer_play.h"
#include "media/vidora/Protocol/Rtsp/streamer_rtsp_client.h"
#include "media/vidora/System/TmxTimer.h"

#include <cstring>
#include <new>

namespace {

constexpr uint32_t kTeardownMs = 60;

// The frame record and the client's assembly frame of a track hold at least `bytes`.
bool GrowTo(StreamerFrame** frame, int32_t bytes)
{
    if (!*frame) {
        *frame = StreamerFrameCreate(bytes);
        return *frame != nullptr;
    }
    if ((*frame)->capacity >= bytes)
        return true;
    auto* data = static_cast<uint8_t*>(TmxMallocPadded(static_cast<size_t>(bytes)));
    if (!data)
        return false;
    // The old bytes are copied before the old buffer is freed, and a failed allocation above
    // leaves the frame as it was.
    if ((*frame)->length > 0)
        std::memcpy(data, (*frame)->data, static_cast<size_t>((*frame)->length));
    TmxFreeSafe(&(*frame)->data);
    (*frame)->data = data;
    (*frame)->capacity = bytes;
    return true;
}

}  // namespace

TmxRtspProtocol::TmxRtspProtocol(TmxNotify* owner, const char* url)
    : TmxProtocol(owner, url), m_tickOwner(owner)
{
    // A failure here stays silent until Open, which returns false without a timer.
    if (m_owner && m_owner->CreateTimer(&m_timer, this) && m_timer) {
        m_timer->SetQueue(0);
        m_timer->SetWeight(4);
    }
}

TmxRtspProtocol::~TmxRtspProtocol()
{
    m_stopped = 1;
    // The timer goes before the client, because its tick works on m_client.
    if (m_timer && m_owner)
        m_owner->DestroyTimer(&m_timer);
    if (m_client)
        StreamerClose(m_client, kTeardownMs);
    m_client = nullptr;
    StreamerFrameFree(m_frames[kVideo]);
    StreamerFrameFree(m_frames[kAudio]);
}

bool TmxRtspProtocol::Open()
{
    if (!m_timer)
        return false;
    // Open may be called again, as a redirect does; the earlier client is closed first.
    if (m_client) {
        StreamerClose(m_client, kTeardownMs);
        m_client = nullptr;
    }
    StreamerOpenParams params{60000, 1000, m_rate, 0, 1, 1};
    int result = 0;
    m_client = StreamerOpen(m_url, &params, &result);
    if (!m_client || result != 0) {
        TMX_LOG_ERROR("RTSP Protocol Open failed: %d", result);
        // The client can exist although the result is an error, so it has to be freed here.
        if (m_client)
            StreamerFree(m_client);
        m_client = nullptr;
        return false;
    }
    m_client->redirects = m_redirects;
    // Clearing m_ready makes PrepareBuffers size the buffers for the new client's streams; the
    // frames in m_frames are kept and only emptied. A first timestamp of -1 means that no frame
    // has been delivered yet.
    m_ready[kVideo] = m_ready[kAudio] = 0;
    m_first[kVideo] = m_first[kAudio] = -1;
    m_idle[kVideo] = m_idle[kAudio] = 0;
    for (StreamerFrame* f : m_frames) {
        if (f)
            f->length = 0;
    }
    // Cleared before arming, since OnTime returns at once while it is set.
    m_stopped = 0;
    Arm(kStartTickMs);
    return true;
}

// The interval is remembered because OnTime takes it as the elapsed time; no clock is read.
void TmxRtspProtocol::Arm(uint32_t ms)
{
    m_stepMs = ms;
    m_timer->SetTimer(ms);
}

bool TmxRtspProtocol::Seek(int32_t positionMs)
{
    if (!m_client) {
        TMX_LOG_ERROR("RTSP Protocol Seek failed for not open.");
        return false;
    }
    if (m_client->state != kStreamerPaused && m_client->state != kStreamerPlaying) {
        // Before the client is paused or playing, the position is only stored as its start
        // position. The false returned here therefore does not mean that it was lost.
        m_client->startMs = positionMs;
        return false;
    }
    const int rc = StreamerSeek(m_client, static_cast<uint32_t>(positionMs < 0 ? 0 : positionMs));
    if (rc != 0) {
        TMX_LOG_ERROR("RTSP Protocol Seek failed: %d", rc);
        return false;
    }
    // After a stop the ticks no longer run, so a seek has to start them again.
    if (m_stopped) {
        m_stopped = 0;
        Arm(kTickMs);
    }
    m_idle[kVideo] = m_idle[kAudio] = 0;
    return true;
}

bool TmxRtspProtocol::Pause()
{
    if (!m_client) {
        TMX_LOG_ERROR("RTSP Protocol Pause failed because RTSP Protocol is not initial.");
        return false;
    }
    // Only the flag is set, and the report does not wait for the server. OnTime goes on ticking
    // the client but takes no frames and counts no idle time.
    m_client->userPause = 1;
    Report(kTmxProtoPaused);
    return true;
}

bool TmxRtspProtocol::Resume()
{
    if (!m_client) {
        TMX_LOG_ERROR("RTSP Protocol Resume failed because RTSP Protocol is not initial.");
        return false;
    }
    m_client->userPause = 0;
    Report(kTmxProtoResumed);
    return true;
}

// The client stays allocated until the next Open or the destructor, so a later Seek can still use
// it.
bool TmxRtspProtocol::Close()
{
    m_stopped = 1;
    Report(kTmxProtoClosed);
    return true;
}

// The rate is kept in units of 1024 bits, between 64 and 10240: 1000000 becomes 976, and anything
// above 10485760 becomes 10240. Open passes the same value to a new client.
bool TmxRtspProtocol::SetBitrate(uint32_t bits)
{
    if (bits < 65536)
        m_rate = 64;
    else if (bits <= 0xA00000)
        m_rate = static_cast<int32_t>(bits / 1024);
    else
        m_rate = 10240;
    if (m_client)
        m_client->bitrate = m_rate;
    return true;
}

// Runs on every tick, but handles a track once, when the client first shows it as present. The
// m_ready flag it sets is what lets TakeFrames read that track.
bool TmxRtspProtocol::PrepareBuffers()
{
    for (int track : {int(kAudio), int(kVideo)}) {
        const bool present = track == kAudio ? m_client->audioPresent != 0 : m_client->videoPresent != 0;
        if (m_ready[track] || !present)
            continue;
        const int32_t least = track == kAudio ? kStreamerAudioFrameBytes : kStreamerVideoFrameBytes;
        // Computed in 64 bits, since a bandwidth of 12000000 already gives 2304000000, beyond a
        // 32-bit signed value. The cap is applied last and so wins over the minimum.
        int64_t bytes = static_cast<int64_t>(m_client->streams[track].bandwidth) * 192;
        if (bytes < least)
            bytes = least;
        if (bytes > kStreamerMaxFrameBytes)
            bytes = kStreamerMaxFrameBytes;
        if (!GrowTo(&m_frames[track], static_cast<int32_t>(bytes)) ||
            !GrowTo(&m_client->streams[track].assembly, static_cast<int32_t>(bytes))) {
            Report(kTmxProtoFatal);
            TMX_LOG_ERROR(track == kAudio ? "Alloc memory for audio send buffer failed."
                                          : "Alloc memory for video send buffer failed.");
            // OnTime returns on this without arming another tick.
            return false;
        }
        m_ready[track] = 1;
    }
    return true;
}

// Returns 1 when a frame was used up, whether delivered or dropped as too old, and 0 when this
// track has nothing more to give in this pass.
int TmxRtspProtocol::TakeFrame(int track)
{
    StreamerFrame* frame = m_frames[track];
    int32_t length = 0;
    const int rc = StreamerReadFrame(m_client, track, frame, &length);
    if (rc == -23) {
        // The frame outgrew the buffers: both are made larger (up to the frame cap) and the frame
        // is read again on the next pass.
        StreamerGrowFrames(m_client, track, frame);
        m_idle[track] = 0;
        return 0;
    }
    // The idle time is left running here, so a track that stays silent reaches the limit in
    // TakeFrames.
    if (rc != 0) {
        frame->length = 0;
        return 0;
    }
    RtpStream& stream = m_client->streams[track];
    int32_t& offset = track == kAudio ? m_client->audioOffset : m_client->videoOffset;
    int32_t& resync = track == kAudio ? m_client->audioResync : m_client->videoResync;
    // The offset is the distance between the stream's own clock and the play position; -1 means
    // not known yet. With a start timestamp of 945000 at rate 90000, startMs is 10500, and for a
    // client start of 10000 the offset is 500.
    if (offset == -1 && !m_client->seekPending && stream.clockRate != 0) {
        const uint32_t start = stream.rtpInfoTimestamp;
        const uint32_t rate = stream.clockRate;
        const int64_t startMs =
            static_cast<int64_t>(start / rate) * 1000 + static_cast<int64_t>(start % rate) * 1000 / rate;
        offset = static_cast<int32_t>(startMs - m_client->startMs);
    }
    if (resync) {
        // In that example the first frame after the seek is expected near 10500. Frames further
        // away than kResyncMs on either side are dropped; the first one inside clears the flag,
        // and later frames are not checked.
        const int64_t expected = static_cast<int64_t>(m_client->startMs) + offset;
        const int64_t gap = static_cast<int64_t>(frame->timestamp) - expected;
        if (gap > kResyncMs || gap < -kResyncMs) {
            frame->length = 0;  // a frame from before the seek
            m_idle[track] = 0;
            return 1;
        }
        resync = 0;
    }
    frame->rangeStart = m_client->startMs;
    const bool taken = m_owner->OnProtocolData(reinterpret_cast<const uint8_t*>(frame),
                                               static_cast<int>(sizeof(StreamerFrame)) + frame->length,
                                               frame->timestamp, m_client->duration);
    if (!taken) {
        // A refusal by the owner resets the idle time, so a full receiver is not mistaken for a
        // silent server.
        m_idle[track] = 0;
        return 0;
    }
    // Not taken while a seek is pending, so that progress is not measured from a frame of the old
    // position.
    if (m_first[track] == -1 && !m_client->seekPending)
        m_first[track] = frame->timestamp;
    m_last[track] = frame->timestamp;
    frame->length = 0;
    m_idle[track] = 0;
    return 1;
}

void TmxRtspProtocol::TakeFrames()
{
    if (m_ready[kAudio] && m_ready[kVideo]) {
        for (int pass = 0; pass < kFramesPerTick; ++pass) {
            bool audio = true;
            bool video = true;
            if (m_first[kAudio] != -1 && m_first[kVideo] != -1) {
                // Compares how far each track has come since its first frame, because their
                // timestamps may start at different values. Audio from 500 to 3500 and video from
                // 90000 to 91000 give 3000 - 1000 = 2000. The track that is more than kMaxGapMs
                // ahead sits out this pass.
                const int64_t d = (m_last[kAudio] - m_first[kAudio]) - (m_last[kVideo] - m_first[kVideo]);
                if (d > kMaxGapMs)
                    audio = false;
                else if (d < -kMaxGapMs)
                    video = false;
            }
            int taken = 0;
            if (audio)
                taken += TakeFrame(kAudio);
            if (video)
                taken += TakeFrame(kVideo);
            if (taken == 0)
                break;
        }
    } else {
        // With one track ready it is read alone; with none, the idle check below is skipped as
        // well.
        const int track = m_ready[kAudio] ? kAudio : kVideo;
        if (!m_ready[track])
            return;
        for (int i = 0; i < kFramesPerTick; ++i) {
            if (!TakeFrame(track))
                break;
        }
    }
    for (int track : {int(kAudio), int(kVideo)}) {
        // OnTime reads the status after this call, so the silence ends the session in the same
        // tick.
        if (m_ready[track] && m_idle[track] > kIdleLimitMs)
            m_client->status = -24;
    }
}

// Tells a normal end from a broken one: one track within a second of the duration is enough. With
// duration 60000, client start 10000, first frame 500 and last 49600, the position is 49100 +
// 10000 = 59100, past 59000, so it counts as finished. Durations of 0 and 1000 are not used for
// this test.
int TmxRtspProtocol::EndResult(int status)
{
    const uint32_t d = m_client->duration;
    bool finished = false;
    if (d != 0 && d != 1000) {
        for (int track : {int(kAudio), int(kVideo)}) {
            if (m_ready[track] && m_first[track] != -1 &&
                m_last[track] - m_first[track] + m_client->startMs >= static_cast<int64_t>(d) - 1000)
                finished = true;
        }
        if (finished)
            return status == -22 ? kTmxProtoClosed : kTmxProtoEnd;
    }
    return status == -22 ? kTmxProtoReadError : kTmxProtoTimeout;
}

int TmxRtspProtocol::OnTime()
{
    if (m_stopped || !m_client)
        return 0;
    const uint32_t elapsed = m_stepMs;
    // An idle client whose status is not 1 has either been redirected or failed.
    if (StreamerTick(m_client, elapsed) == kStreamerIdle && m_client->status != 1) {
        if (m_client->redirectUrl) {
            // The count survives Open and is cleared once a stream opens, so servers that redirect
            // to each other end after kMaxRedirects.
            if (++m_redirects > kMaxRedirects) {
                TMX_LOG_ERROR("RTSP Protocol: too many redirects.");
                Stop();
                Report(kTmxProtoFatal);
                return 0;
            }
            const size_t n = std::strlen(m_client->redirectUrl);
            char* copy = new (std::nothrow) char[n + 1];
            if (!copy) {
                Stop();
                Report(kTmxProtoFatal);
                return 0;
            }
            // The text belongs to the client that Open is about to close, so it is copied into
            // m_url first.
            std::memcpy(copy, m_client->redirectUrl, n + 1);
            delete[] m_url;
            m_url = copy;
            if (!Open()) {
                Stop();
                Report(kTmxProtoFatal);
            }
            // Open has already armed the next tick.
            return 0;
        }
        Stop();
        Report(m_client->status == -12 ? kTmxProtoFatal : kTmxProtoReadError);
        return 0;
    }
    if (!PrepareBuffers())
        return 0;
    if (!m_client->userPause) {
        for (int track : {int(kAudio), int(kVideo)}) {
            // Idle time is added before the frames are taken, and TakeFrame sets it back to 0 for
            // a track that delivers.
            if (m_ready[track])
                m_idle[track] += static_cast<int32_t>(elapsed);
        }
        TakeFrames();
    }
    // Read only now, because TakeFrames may have changed it.
    const int status = m_client->status;
    switch (status) {
        case 0:
            break;
        case 1:
            m_redirects = 0;
            Report(kTmxProtoOpened);
            break;
        case 6:
            // After a seek the progress starts afresh, and TakeFrame works out a new offset and
            // drops leftover frames from the next tick on.
            m_first[kAudio] = m_first[kVideo] = -1;
            m_client->audioResync = m_client->videoResync = 1;
            m_client->audioOffset = m_client->videoOffset = -1;
            Report(kTmxProtoSeekDone);
            break;
        case -97:
            Stop();
            Report(kTmxProtoFatal);
            return 0;
        case -25:
            Stop();
            Report(kTmxProtoUnsupported);
            return 0;
        case -19:
            Stop();
            Report(kTmxProtoNotFound);
            return 0;
        case -17:
        case -18:
            Stop();
            Report(kTmxProtoForbidden);
            return 0;
        case -16:
            Stop();
            Report(kTmxProtoBadRequest);
            return 0;
        case -13:
            Stop();
            Report(kTmxProtoTimeout);
            return 0;
        case -22:
        case -24:
            Stop();
            Report(EndResult(status));
            return 0;
        default:
            Stop();
            Report(kTmxProtoReadError);
            return 0;
    }
    // Only the start's exchanges (up to the first PLAY's answer) go at the short tick.
    const bool starting = m_client->state >= kStreamerIdle && m_client->state <= kStreamerPlayVideo;
    // Reached only when the session goes on; the ending cases above have returned without arming.
    Arm(starting ? kStartTickMs : kTickMs);
    return 0;
}

// Null when memory runs out.
TmxProtocol* TmxRtspProtocolCreate(const char* url, TmxNotify* owner)
{
    return new (std::nothrow) TmxRtspProtocol(owner, url);
}
