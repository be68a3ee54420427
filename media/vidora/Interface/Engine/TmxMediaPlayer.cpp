// The player object interface: a TmxMediaPlayer owns one engine, keeps the URL, the configuration
// and a pre-buffer time, turns the engine's events into its own states and a shorter set of user
// codes (TmxPlayerAdapter), and starts playback once enough is buffered.
//
// States: Created -> Start (configuration applied, event 24 opens) -> Opened (event 1) ->
// Buffering (event 16) -> Playing (event 13) <-> Paused (event 14 / TmxPlay) -> Stopped (event 15,
// or event 23 after Stop); Stopped -> Start opens the same URL again. Error is left only by Stop or
// Release.
//
// Threads: the API comes from the host's thread, the engine's events from its timer (or socket)
// threads. The player's state and flags are guarded by its engine's lock, which the engine already
// holds while it raises an event, so API calls and the adapter never interleave and one lock order
// holds everywhere. Release waits for a pending stop without holding it.
#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Interface/Engine/TesmoEngine.h"
#include "media/vidora/Interface/Engine/TmxEngineApi.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>

struct TmxMediaPlayer
{
    static constexpr int32_t kDefaultBufferTime = 3000;

    // Counters and flags as at creation (state, engine, URL and configuration stay). A pending stop
    // survives: its close is still on the way and ends in event 23.
    void Reset()
    {
        buffered = 0;
        bufferTime = kDefaultBufferTime;
        percent = 0;
        startPosition = -1;
        playIssued = seekPending = pauseRequested = started = playing = false;
        pausedByUser = sourceFinished = suspended = suspendPending = false;
        media.reset();
        if (engine)
            engine->SetBufferReportStep(bufferTime);
    }
    void ReadBuffered()
    {
        buffered = engine->BufferingTime();
        percent =
            bufferTime > 0 ? static_cast<int32_t>(static_cast<int64_t>(buffered) * 100 / bufferTime) : 0;
    }
    int User(int code) { return callback ? callback(code, user) : 0; }

    uint32_t state = kTmxPlayerCreated;
    TesmoEngine* engine = nullptr;
    int32_t buffered = 0;
    int32_t bufferTime = kDefaultBufferTime;
    int32_t percent = 0;
    int32_t startPosition = -1;
    bool playIssued = false;
    bool seekPending = false;
    bool stopPending = false;
    bool pauseRequested = false;
    bool started = false;
    bool playing = false;
    bool pausedByUser = false;
    bool sourceFinished = false;
    bool suspended = false;
    bool suspendPending = false;
    // Start after a play that ran to its end: the engine still holds that media, so it is closed
    // first and opened again when event 23 arrives.
    bool restartPending = false;
    std::string url;
    bool hasUrl = false;
    TmxConfig config{};
    std::unique_ptr<TmxMediaInfo> media;
    TmxPlayerEventFunc callback = nullptr;
    void* user = nullptr;
};

using Guard = std::lock_guard<std::recursive_mutex>;

namespace {

bool OneOf(uint32_t state, std::initializer_list<uint32_t> states)
{
    for (uint32_t s : states) {
        if (s == state)
            return true;
    }
    return false;
}

int OnBufferedEvent(TmxMediaPlayer* p)
{
    int result = 0;
    if (!p->media) {
        p->media = std::make_unique<TmxMediaInfo>();
        p->engine->GetMediaInfo(p->media.get());
    }
    p->sourceFinished = false;
    if (p->startPosition != -1 && p->media->durationMs != 0) {
        if (!p->seekPending) {
            p->seekPending = true;
            result = p->engine->Seek(p->startPosition);
            if (result != 0)
                p->seekPending = false;
        }
        return result;
    }
    if (p->playing)
        return result;
    p->ReadBuffered();
    if (p->buffered < 0 || p->playIssued)
        return result;
    if (p->state == kTmxPlayerOpened)
        p->state = kTmxPlayerBuffering;
    if (!p->started)
        return result;
    if (p->buffered < p->bufferTime)
        return p->User(kTmxUserBuffering);
    p->playIssued = true;
    p->User(kTmxUserBufferFull);
    result = p->engine->Play();
    if (result == 1) {
        p->playIssued = false;
        p->state = kTmxPlayerError;
    }
    return result;
}

int OnStoppedEvent(TmxMediaPlayer* p)
{
    if (!OneOf(p->state, {kTmxPlayerOpened, kTmxPlayerBuffering, kTmxPlayerPlaying, kTmxPlayerPaused})) {
        p->state = kTmxPlayerError;
        return 0;
    }
    int result = 0;
    p->playIssued = false;
    p->pauseRequested = false;
    if (!p->pausedByUser && !p->seekPending) {
        p->ReadBuffered();
        if (p->percent >= 100 || p->sourceFinished) {
            p->User(kTmxUserBufferFull);
            result = p->engine->Play();
            p->state = kTmxPlayerOpened;
            return result;
        }
        result = p->User(kTmxUserBuffering);
    }
    p->playing = false;
    p->state = kTmxPlayerPaused;
    if (p->suspendPending) {
        result = p->engine->Suspend();
        if (result == 0) {
            p->suspended = true;
            p->suspendPending = false;
        }
    }
    return result;
}

// The engine's event callback of every player.
int TmxPlayerAdapter(int event, void* user)
{
    auto* p = static_cast<TmxMediaPlayer*>(user);
    if (!p || !p->engine)
        return 0;
    Guard guard(p->engine->Mutex());
    switch (event) {
        case TesmoEngine::kEvOpened:
            if (p->state == kTmxPlayerCreated || p->state == kTmxPlayerStopped)
                p->state = kTmxPlayerOpened;
            return 0;
        case TesmoEngine::kEvForbidden:
            return p->User(kTmxUserForbidden);
        case TesmoEngine::kEvNotFound:
            return p->User(kTmxUserNotFound);
        case TesmoEngine::kEvBadRequest:
            return p->User(kTmxUserBadRequest);
        case TesmoEngine::kEvOpenFailed:
            return p->User(kTmxUserOpenFailed);
        case TesmoEngine::kEvUnsupported:
            return p->User(kTmxUserUnsupported);
        case TesmoEngine::kEvReadError:
        case TesmoEngine::kEvTimeout:
            return p->User(kTmxUserSourceError);
        case TesmoEngine::kEvSecond:
            return p->User(kTmxUserSecond);
        case TesmoEngine::kEvVideoFrame:
            return p->User(kTmxUserVideoFrame);
        case TesmoEngine::kEvPlayStarted:
            p->playing = true;
            p->playIssued = false;
            p->state = kTmxPlayerPlaying;
            return 0;
        case TesmoEngine::kEvPlayStopped:
            return OnStoppedEvent(p);
        case TesmoEngine::kEvPlayEnded: {
            const int result = p->User(kTmxUserComplete);
            p->state = kTmxPlayerStopped;
            p->Reset();
            return result;
        }
        case TesmoEngine::kEvBuffered:
            return OnBufferedEvent(p);
        case TesmoEngine::kEvSeekDone:
            if (OneOf(p->state, {kTmxPlayerOpened, kTmxPlayerBuffering, kTmxPlayerPlaying, kTmxPlayerPaused,
                                 kTmxPlayerStopped}) &&
                p->seekPending) {
                p->seekPending = false;
                p->startPosition = -1;
                p->ReadBuffered();
                if (p->sourceFinished && p->playing)
                    return p->engine->Play();
            } else {
                p->state = kTmxPlayerError;
            }
            return 0;
        case TesmoEngine::kEvSeekFailed:
            if (p->seekPending) {
                p->seekPending = false;
                return 0;
            }
            p->state = kTmxPlayerError;
            return p->User(kTmxUserError);
        case TesmoEngine::kEvSourceEnded: {
            p->sourceFinished = true;
            int result = p->User(kTmxUserBufferFull);
            p->ReadBuffered();
            // Only a player that is not playing yet starts here; one already playing or about to
            // play would only see its TmxPlay refused.
            if (p->buffered < p->bufferTime && p->started && !p->playing && !p->playIssued) {
                p->playIssued = true;
                result = p->engine->Play();
                if (result == 1) {
                    p->User(kTmxUserError);
                    p->playIssued = false;
                    p->state = kTmxPlayerError;
                }
            }
            return result;
        }
        case TesmoEngine::kEvClosed: {
            if (p->restartPending) {
                // The close Start asked for: the player stays Stopped with what Start set (a
                // seek or play asked of the closed media is gone with it), and the engine, Idle
                // again, applies the configuration and opens on event 24.
                p->restartPending = false;
                p->seekPending = p->playIssued = p->playing = false;
                p->media.reset();
                return p->engine->SetConfigInfo(&p->config);
            }
            if (p->stopPending) {
                p->stopPending = false;
                p->state = kTmxPlayerStopped;
            } else {
                p->User(kTmxUserError);
                p->state = kTmxPlayerError;
            }
            p->Reset();
            return p->User(kTmxUserClosed);
        }
        case TesmoEngine::kEvConfigApplied:
            if (p->state == kTmxPlayerCreated || p->state == kTmxPlayerStopped)
                return p->engine->Open(p->hasUrl ? p->url.c_str() : nullptr);
            return 0;
        default:
            return 0;
    }
}

}  // namespace

TmxMediaPlayer* TmxMediaPlayerCreateWith(TmxPlayerEventFunc callback, void* user, const TmxEngineSetup* setup)
{
    auto* player = new (std::nothrow) TmxMediaPlayer;
    if (!player)
        return nullptr;
    player->callback = callback;
    player->user = user;
    player->engine = new (std::nothrow) TesmoEngine(TmxPlayerAdapter, player, setup);
    if (!player->engine || !player->engine->Valid()) {
        TMX_LOG_ERROR("TmxMediaPlayer_Create failed: no engine");
        delete player->engine;
        delete player;
        return nullptr;
    }
    return player;
}

uint32_t TmxMediaPlayerState(TmxMediaPlayer* player)
{
    if (!player)
        return kTmxPlayerReleased;
    Guard guard(player->engine->Mutex());
    return player->state;
}

int TmxMediaPlayerBufferTime(TmxMediaPlayer* player)
{
    if (!player)
        return 0;
    Guard guard(player->engine->Mutex());
    return player->bufferTime;
}

extern "C" {

TmxMediaPlayer* TmxMediaPlayer_Create(TmxPlayerEventFunc callback, void* user)
{
    return TmxMediaPlayerCreateWith(callback, user, nullptr);
}

int TmxMediaPlayer_Release(TmxMediaPlayer** player)
{
    if (!player || !*player)
        return 1;
    TmxMediaPlayer* p = *player;
    for (;;) {
        {
            Guard guard(p->engine->Mutex());
            if (!p->stopPending)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    delete p->engine;
    p->engine = nullptr;
    delete p;
    *player = nullptr;
    return 0;
}

int TmxMediaPlayer_SetUrl(TmxMediaPlayer* player, const char* url)
{
    if (!player || !url || !*url)
        return 1;
    Guard guard(player->engine->Mutex());
    player->url = url;
    player->hasUrl = true;
    return 0;
}

int TmxMediaPlayer_SetConfig(TmxMediaPlayer* player, const TmxConfig* config)
{
    if (!player || !config)
        return 1;
    Guard guard(player->engine->Mutex());
    std::memcpy(&player->config, config, sizeof player->config);
    if (player->state != kTmxPlayerCreated && player->state != kTmxPlayerStopped)
        player->engine->SetConfigInfo(&player->config);
    return 0;
}

int TmxMediaPlayer_GetConfig(TmxMediaPlayer* player, TmxConfig* out)
{
    if (!player || !player->engine || !out)
        return 1;
    player->engine->GetConfigInfo(out);
    return 0;
}

int TmxMediaPlayer_Start(TmxMediaPlayer* player, int positionMs)
{
    if (!player || !player->engine)
        return 1;
    Guard guard(player->engine->Mutex());
    TmxMediaPlayer* p = player;
    if (!p->hasUrl || positionMs < -1)
        return 1;
    switch (p->state) {
        case kTmxPlayerCreated:
        case kTmxPlayerStopped:
            if (positionMs != -1)
                p->startPosition = positionMs;
            if (p->state == kTmxPlayerStopped && !p->restartPending &&
                p->engine->State() != TesmoEngine::kIdle) {
                // Stopped at the end of the media, which the engine still holds (Ready): close
                // it and open again from the start once the close is done.
                p->restartPending = true;
                if (p->engine->Close() != 0) {
                    p->restartPending = false;
                    return 1;
                }
            } else if (!p->restartPending) {
                p->engine->SetConfigInfo(&p->config);
            }
            p->started = true;
            p->pausedByUser = false;
            return 0;
        case kTmxPlayerOpened:
        case kTmxPlayerBuffering:
            p->ReadBuffered();
            if (p->percent < 100 && !p->sourceFinished) {
                p->started = true;
                p->pausedByUser = false;
                return 0;
            }
            [[fallthrough]];
        case kTmxPlayerPaused:
            p->playIssued = true;
            if (p->engine->Play() == 1) {
                p->playIssued = false;
                return 1;
            }
            p->started = true;
            p->pausedByUser = false;
            return 0;
        default:
            return 1;
    }
}

int TmxMediaPlayer_Stop(TmxMediaPlayer* player)
{
    if (!player || !player->engine)
        return 1;
    Guard guard(player->engine->Mutex());
    if (player->stopPending)
        return 1;
    player->stopPending = true;
    if (player->restartPending) {
        // The close that reopens is already on its way: it ends as this stop instead.
        player->restartPending = false;
        return 0;
    }
    if (player->engine->Close() == 0)
        return 0;
    player->stopPending = false;
    return 1;
}

int TmxMediaPlayer_Pause(TmxMediaPlayer* player)
{
    if (!player || !player->engine)
        return 1;
    Guard guard(player->engine->Mutex());
    if (!OneOf(player->state, {kTmxPlayerCreated, kTmxPlayerOpened, kTmxPlayerBuffering, kTmxPlayerPlaying}))
        return 1;
    player->pauseRequested = true;
    player->pausedByUser = true;
    if (player->engine->Pause() == 0) {
        player->started = false;
        return 0;
    }
    player->pauseRequested = false;
    player->pausedByUser = false;
    return 1;
}

int TmxMediaPlayer_Seek(TmxMediaPlayer* player, int positionMs)
{
    if (!player || !player->engine)
        return 1;
    Guard guard(player->engine->Mutex());
    if (OneOf(player->state, {kTmxPlayerCreated, kTmxPlayerBuffering, kTmxPlayerError}))
        return 1;
    TmxMediaInfo media{};
    player->engine->GetMediaInfo(&media);
    // Unsigned: a negative position is beyond any duration.
    if (static_cast<uint32_t>(positionMs) > static_cast<uint32_t>(media.durationMs))
        return 1;
    player->seekPending = true;
    if (player->engine->Seek(positionMs) == 0)
        return 0;
    player->seekPending = false;
    return 1;
}

int TmxMediaPlayer_GetPlayTime(TmxMediaPlayer* player)
{
    if (!player)
        return 1;
    return player->engine ? player->engine->PlayTime() : -1;
}

int TmxMediaPlayer_SetBuffTime(TmxMediaPlayer* player, int ms)
{
    if (!player || ms <= 0)
        return 1;
    Guard guard(player->engine->Mutex());
    player->bufferTime = ms;
    player->engine->SetBufferReportStep(ms);
    return 0;
}

int TmxMediaPlayer_GetBuffTime(TmxMediaPlayer* player)
{
    if (!player)
        return 1;
    return player->engine ? player->engine->BufferingTime() : -1;
}

int TmxMediaPlayer_GetFrame(TmxMediaPlayer* player, uint8_t** frame, int* length)
{
    if (!player || !player->engine)
        return 1;
    return player->engine->GetFrame(frame, length);
}

int TmxMediaPlayer_WriteLastFrame(TmxMediaPlayer* player)
{
    if (!player || !player->engine || !player->engine->HasPlayback())
        return 1;
    return player->engine->WriteFrame();
}

int TmxMediaPlayer_GetMediaInfo(TmxMediaPlayer* player, TmxMediaInfo* out)
{
    if (!player || !player->engine || !out)
        return 1;
    player->engine->GetMediaInfo(out);
    return 0;
}

int TmxMediaPlayer_Suspend(TmxMediaPlayer* player)
{
    if (!player)
        return 1;
    if (!player->engine)
        return -1;
    Guard guard(player->engine->Mutex());
    switch (player->state) {
        case kTmxPlayerOpened:
        case kTmxPlayerBuffering:
            player->started = false;
            player->engine->Suspend();
            player->suspended = true;
            break;
        case kTmxPlayerPlaying:
            TmxMediaPlayer_Pause(player);
            player->suspendPending = true;
            break;
        default:
            player->engine->Suspend();
            player->suspended = true;
            break;
    }
    return 0;
}

int TmxMediaPlayer_Resume(TmxMediaPlayer* player)
{
    if (!player)
        return 1;
    if (!player->engine)
        return -1;
    player->engine->Resume();
    return 0;
}

int TmxMediaPlayer_SetIfName(TmxMediaPlayer*, const char*)
{
    return 0;
}

int TmxMediaPlayer_SetTimerSleepParam(TmxMediaPlayer*, int)
{
    return 0;
}

}  // extern "C"
