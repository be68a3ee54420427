// The playback clock: every 30 ms of its timer it lets each attached renderer write everything due
// up to the clock, then advances the clock by the elapsed timer time (a gap above 3 s counts as
// 30 ms) and reports the play time to the engine. Audio and video stay together because both render
// against this one clock.
//
// States: Stopped -> Start -> Starting -> first tick (OnPlayStart) -> Running -> Stop -> Stopping
// -> next tick -> Stopped (OnPlayStop). A tick on which a renderer has nothing at all, or with no
// renderer attached, also ends in Stopped. Runs on the engine's timer thread.
//
// The first tick comes at once: while a renderer's decoder has not handed out its first packet
// yet, it looks again every kStartPollMs, for at most kTickMs after Start (a renderer still
// without anything then stops the playback as on any tick), so that the first picture is shown as
// soon as it is decoded rather than a whole tick after the start. That tick still advances the
// clock by a whole tick, so that the pictures and sound after the first keep their places.
//
// A stop at the end of the media (a renderer ran dry, or Stop(true) when the clock reached the
// duration) first lets the outputs play out what they were given, the last part of a block
// included: the ticks go on without rendering until every renderer's Drain says so (at most
// kMaxDrainMs), and only then comes OnPlayStop, so that the end is not reported while its sound is
// still queued (and lost when the player is closed on that report). A plain Stop, or a Stop during
// the drain, stops on the next tick as before.
#pragma once

#include "media/vidora/Interface/TmxNotify.h"

#include <cstdint>

class TmxRenderer;
class TmxTimer;

class TmxPlayback : public TmxNotify
{
public:
    enum State { kStopped = 1, kStarting = 2, kStopping = 3, kRunning = 4 };
    static constexpr uint32_t kTickMs = 30;
    static constexpr uint32_t kStartPollMs = 1;
    static constexpr uint32_t kMaxDeltaMs = 3000;
    // Far more than an output holds (about 1 s): a bound for an output that stops taking blocks.
    static constexpr uint32_t kMaxDrainMs = 10000;

    explicit TmxPlayback(TmxNotify* engine);
    ~TmxPlayback() override;

    bool Start();
    // `drain`: the outputs play out what they hold before the stop is reported.
    bool Stop(bool drain = false);
    void ResetClock();
    // The renderer goes into the first empty place (nothing when both are taken).
    bool Attach(TmxRenderer* renderer);
    bool Detach(TmxRenderer* renderer);
    int OnTime() override;

    int32_t Clock() const { return m_clock; }
    int State() const { return m_state; }

private:
    void StopAll();
    // Ends a stop: at once, or once the outputs have played out (see the class comment).
    void Finish();

    TmxNotify* m_engine;
    TmxTimer* m_timer = nullptr;
    TmxRenderer* m_renderers[2] = {};
    int32_t m_clock = -1;
    uint32_t m_lastTick = 0;
    uint32_t m_startedAt = 0;
    int m_previousState = kStopped;
    int m_state = kStopped;
    bool m_drain = false;
    uint32_t m_drainStart = 0;
};
