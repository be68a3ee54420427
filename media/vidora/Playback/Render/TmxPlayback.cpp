#include "media/vidora/Playback/Render/TmxPlayback.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Playback/Render/TmxRenderer.h"
#include "media/vidora/System/TmxTimer.h"

TmxPlayback::TmxPlayback(TmxNotify* engine) : m_engine(engine)
{
    if (!m_engine) {
        TMX_LOG_ERROR("Notify in playback is NULL");
        return;
    }
    if (!m_engine->CreateTimer(&m_timer, this) || !m_timer) {
        TMX_LOG_ERROR("Playback create timer failed");
        m_timer = nullptr;
        return;
    }
    m_timer->SetWeight(1);
}

TmxPlayback::~TmxPlayback()
{
    m_state = kStopping;
    if (m_timer && m_engine)
        m_engine->DestroyTimer(&m_timer);
}

bool TmxPlayback::Start()
{
    if (m_state != kStopped || !m_timer)
        return false;
    m_previousState = kStopped;
    m_state = kStarting;
    m_lastTick = m_startedAt = m_timer->GetTime();
    m_timer->SetTimer(kStartPollMs);
    return true;
}

bool TmxPlayback::Stop(bool drain)
{
    if (m_state == kStopping && m_drain) {
        // A plain stop asked for while the outputs play out the end: no more waiting.
        m_drain = drain;
        return true;
    }
    if (m_state != kRunning)
        return false;
    m_previousState = kRunning;
    m_state = kStopping;
    m_drain = drain;
    m_drainStart = m_timer->GetTime();
    return true;
}

void TmxPlayback::ResetClock()
{
    m_lastTick = 0;
    m_clock = -1;
}

bool TmxPlayback::Attach(TmxRenderer* renderer)
{
    if (!renderer) {
        TMX_LOG_ERROR("Playback Attach failed, Track is NULL");
        return false;
    }
    for (auto& place : m_renderers) {
        if (!place) {
            place = renderer;
            break;
        }
    }
    return true;
}

bool TmxPlayback::Detach(TmxRenderer* renderer)
{
    if (!renderer) {
        TMX_LOG_ERROR("Playback Detach failed, Track is NULL");
        return false;
    }
    for (auto& place : m_renderers) {
        if (place == renderer)
            place = nullptr;
    }
    return true;
}

void TmxPlayback::StopAll()
{
    for (auto* renderer : m_renderers) {
        if (renderer)
            renderer->Pause();
    }
    m_state = kStopped;
    m_drain = false;
    m_engine->OnPlayStop();
}

void TmxPlayback::Finish()
{
    // Sound alone plays out its tail before the stop is reported. With pictures beside it the stop
    // comes at once, as the engine then draws the pictures still queued at their own pace: holding
    // the clock for the sound's tail would make those pictures late.
    int renderers = 0;
    for (auto* renderer : m_renderers)
        renderers += renderer ? 1 : 0;
    if (m_drain && renderers == 1 && m_timer->GetTime() - m_drainStart < kMaxDrainMs) {
        bool drained = true;
        for (auto* renderer : m_renderers) {
            if (renderer && !renderer->Drain())
                drained = false;
        }
        if (!drained) {
            m_timer->SetTimer(kTickMs);
            return;
        }
    }
    StopAll();
}

int TmxPlayback::OnTime()
{
    m_previousState = m_state;
    if (m_state == kStopping) {
        Finish();
        return 0;
    }
    if (m_state == kStarting) {
        bool waiting = false;
        for (auto* renderer : m_renderers)
            waiting = waiting || (renderer && !renderer->HasPending());
        const uint32_t now = m_timer->GetTime();
        if (waiting && now - m_startedAt < kTickMs) {
            m_timer->SetTimer(kStartPollMs);
            return 0;
        }
        // The first tick moves the clock by a whole tick, as one that came a tick after the start
        // would: what is drawn after it keeps its place against the first picture.
        if (now - m_lastTick < kTickMs)
            m_lastTick = now - kTickMs;
        m_state = kRunning;
    }
    bool any = false;
    for (auto* renderer : m_renderers) {
        if (!renderer)
            continue;
        any = true;
        if (!renderer->Render(&m_clock)) {
            // Nothing left to render: what the outputs hold is played before the stop.
            m_state = kStopping;
            m_drain = true;
            m_drainStart = m_timer->GetTime();
            Finish();
            return 0;
        }
        m_clock += renderer->GetClockAdvance();
    }
    if (!any) {
        m_state = kStopped;
        m_engine->OnPlayStop();
        return 0;
    }
    if (m_previousState == kStarting)
        m_engine->OnPlayStart();
    m_engine->OnPlayTime(m_clock);
    const uint32_t now = m_timer->GetTime();
    uint32_t delta = now - m_lastTick;
    m_lastTick = now;
    if (delta > kMaxDeltaMs)
        delta = kTickMs;
    m_clock += static_cast<int32_t>(delta);
    m_timer->SetTimer(kTickMs);
    return 0;
}
