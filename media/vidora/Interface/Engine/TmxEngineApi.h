// The two C interfaces libvidora.so exports over TesmoEngine: the engine interface (Tmx*) and the
// player object interface (TmxMediaPlayer_*). Every function returns a plain integer (0 success, 1
// refused, 2 for a missing engine or playback clock in a few) and lets no exception through.
#pragma once

#include "media/vidora/Interface/TmxRecords.h"

#include <cstdint>

struct TmxEngine;  // a TesmoEngine behind the C interface
struct TmxMediaPlayer;

struct TmxVersion
{
    uint32_t major;
    uint32_t minor;
    uint32_t build;
};

using TmxEventFunc = int (*)(int event, void* user);
using TmxPlayerEventFunc = int (*)(int code, void* user);

// Player states.
enum TmxPlayerState : uint32_t {
    kTmxPlayerReleased = 0x7FFFFFFF,
    kTmxPlayerCreated = 0x10000000,
    kTmxPlayerOpened = 0x10000001,
    kTmxPlayerBuffering = 0x10000002,
    kTmxPlayerPlaying = 0x10000003,
    kTmxPlayerPaused = 0x10000004,
    kTmxPlayerStopped = 0x10000005,
    kTmxPlayerError = 0x10000007,
};

// User codes of TmxPlayerEventFunc.
enum TmxPlayerCode : int {
    kTmxUserForbidden = 1,
    kTmxUserNotFound = 2,
    kTmxUserBadRequest = 3,
    kTmxUserOpenFailed = 6,
    kTmxUserUnsupported = 7,
    kTmxUserSourceError = 11,
    kTmxUserComplete = 14,
    kTmxUserBuffering = 15,
    kTmxUserBufferFull = 16,
    kTmxUserClosed = 17,
    kTmxUserVideoFrame = 18,
    kTmxUserSecond = 19,
    kTmxUserError = 0x7FFFFFFF,
};

extern "C" {

TmxEngine* TmxInit(TmxEventFunc callback, void* user);
int TmxOpen(TmxEngine* engine, const char* url);
int TmxOpenOverProxy(TmxEngine* engine, const char* url, const char* proxyAddress, int proxyPort);
int TmxPlay(TmxEngine* engine);
int TmxSeek(TmxEngine* engine, const int32_t* positionMs);
int TmxPause(TmxEngine* engine);
int TmxStop(TmxEngine* engine);
int TmxClose(TmxEngine* engine);
int TmxSuspend(TmxEngine* engine);
int TmxResume(TmxEngine* engine);
int TmxGetContentInfo(TmxEngine* engine, TmxContentInfo* out);
int TmxGetConfigInfo(TmxEngine* engine, TmxConfig* out);
int TmxSetConfigInfo(TmxEngine* engine, const TmxConfig* config);
int TmxGetMediaInfo(TmxEngine* engine, TmxMediaInfo* out);
int TmxGetPlayTime(TmxEngine* engine);
int TmxGetBufferingTime(TmxEngine* engine);
TmxVersion* TmxGetAPIVersion(TmxVersion* out);
int TmxGetFrame(TmxEngine* engine, uint8_t** frame, int* length);
int TmxWriteFrame(TmxEngine* engine);
int TmxGetSpectrum(TmxEngine* engine, int32_t** levels);
int TmxGetAudioDelay(TmxEngine* engine);
int TmxGetRealBandwidth(TmxEngine* engine);
int TmxGetCurrentSrcBandwidth(TmxEngine* engine);
void TmxGetProgramDateTime(TmxEngine* engine, int32_t* first, int32_t* second);
// `urls` points to three text pointers (previous, current, next segment).
void TmxGetPlayUrl(TmxEngine* engine, void* urls);
int TmxRelease(TmxEngine** engine);

TmxMediaPlayer* TmxMediaPlayer_Create(TmxPlayerEventFunc callback, void* user);
int TmxMediaPlayer_Release(TmxMediaPlayer** player);
int TmxMediaPlayer_SetUrl(TmxMediaPlayer* player, const char* url);
int TmxMediaPlayer_SetConfig(TmxMediaPlayer* player, const TmxConfig* config);
int TmxMediaPlayer_GetConfig(TmxMediaPlayer* player, TmxConfig* out);
int TmxMediaPlayer_Start(TmxMediaPlayer* player, int positionMs);
int TmxMediaPlayer_Stop(TmxMediaPlayer* player);
int TmxMediaPlayer_Pause(TmxMediaPlayer* player);
int TmxMediaPlayer_Seek(TmxMediaPlayer* player, int positionMs);
int TmxMediaPlayer_GetPlayTime(TmxMediaPlayer* player);
int TmxMediaPlayer_SetBuffTime(TmxMediaPlayer* player, int ms);
int TmxMediaPlayer_GetBuffTime(TmxMediaPlayer* player);
int TmxMediaPlayer_GetFrame(TmxMediaPlayer* player, uint8_t** frame, int* length);
int TmxMediaPlayer_WriteLastFrame(TmxMediaPlayer* player);
int TmxMediaPlayer_GetMediaInfo(TmxMediaPlayer* player, TmxMediaInfo* out);
int TmxMediaPlayer_Suspend(TmxMediaPlayer* player);
int TmxMediaPlayer_Resume(TmxMediaPlayer* player);
int TmxMediaPlayer_SetIfName(TmxMediaPlayer* player, const char* name);
int TmxMediaPlayer_SetTimerSleepParam(TmxMediaPlayer* player, int value);

}  // extern "C"

// Not exported: an engine or a player over the timer server and audio devices `setup` names (see
// TesmoEngine.h), for tests and tools linked with the engine's archives.
struct TmxEngineSetup;
TmxEngine* TmxInitWith(TmxEventFunc callback, void* user, const TmxEngineSetup* setup);
TmxMediaPlayer* TmxMediaPlayerCreateWith(TmxPlayerEventFunc callback, void* user,
                                         const TmxEngineSetup* setup);
// The player's state and its buffer time (the pre-buffer target), for tests.
uint32_t TmxMediaPlayerState(TmxMediaPlayer* player);
int TmxMediaPlayerBufferTime(TmxMediaPlayer* player);
