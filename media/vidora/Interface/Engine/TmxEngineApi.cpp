// The engine interface: each function hands its call to the TesmoEngine behind the pointer, refusing
// a null engine (1 for status calls, 0 for the getters, buffers left untouched).
#include "media/vidora/Interface/Engine/TmxEngineApi.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Interface/Engine/TesmoEngine.h"

#include <new>

namespace {

// The opaque handle and the TesmoEngine are one and the same address, so this cast only undoes the
// one made in TmxInitWith. It checks nothing; callers test for null before they use the result.
TesmoEngine* Of(TmxEngine* engine)
{
    return reinterpret_cast<TesmoEngine*>(engine);
}

}  // namespace

// Null comes back in two cases: the allocation fails, or the engine is built but reports itself
// not Valid. Only the second is logged, and that engine is deleted here, so a caller never holds a
// half-working one.
TmxEngine* TmxInitWith(TmxEventFunc callback, void* user, const TmxEngineSetup* setup)
{
    auto* engine = new (std::nothrow) TesmoEngine(callback, user, setup);
    if (engine && !engine->Valid()) {
        TMX_LOG_ERROR("TmxInit failed: no timer server, worker timer or playback clock");
        delete engine;
        engine = nullptr;
    }
    return reinterpret_cast<TmxEngine*>(engine);
}

extern "C" {

TmxEngine* TmxInit(TmxEventFunc callback, void* user)
{
    return TmxInitWith(callback, user, nullptr);
}

int TmxOpen(TmxEngine* engine, const char* url)
{
    return engine ? Of(engine)->Open(url) : 1;
}

// Only the engine and the URL are checked here; a null proxyAddress is passed on for OpenOverProxy
// to deal with.
int TmxOpenOverProxy(TmxEngine* engine, const char* url, const char* proxyAddress, int proxyPort)
{
    if (!engine || !url) {
        TMX_LOG_ERROR("TmxOpen with proxy failed, pEngine=%p, pURL=%p, pProxyAddress=%p, uProxyPort=%d.",
                      static_cast<void*>(engine), static_cast<const void*>(url),
                      static_cast<const void*>(proxyAddress), proxyPort);
        return 1;
    }
    return Of(engine)->OpenOverProxy(url, proxyAddress, proxyPort);
}

int TmxPlay(TmxEngine* engine)
{
    return engine ? Of(engine)->Play() : 1;
}

// The position comes by pointer, so 0 is an ordinary target and a null pointer is what marks a
// missing one; it is refused like a null engine.
int TmxSeek(TmxEngine* engine, const int32_t* positionMs)
{
    return engine && positionMs ? Of(engine)->Seek(*positionMs) : 1;
}

int TmxPause(TmxEngine* engine)
{
    return engine ? Of(engine)->Pause() : 1;
}

// Stopping is the same engine call as pausing, so the engine cannot tell the two apart. Closing
// goes through TmxClose.
int TmxStop(TmxEngine* engine)
{
    return TmxPause(engine);
}

int TmxClose(TmxEngine* engine)
{
    return engine ? Of(engine)->Close() : 1;
}

int TmxSuspend(TmxEngine* engine)
{
    return engine ? Of(engine)->Suspend() : 1;
}

int TmxResume(TmxEngine* engine)
{
    return engine ? Of(engine)->Resume() : 1;
}

int TmxGetContentInfo(TmxEngine* engine, TmxContentInfo* out)
{
    if (!engine || !out)
        return 1;
    Of(engine)->GetContentInfo(out);
    return 0;
}

int TmxGetConfigInfo(TmxEngine* engine, TmxConfig* out)
{
    if (!engine || !out)
        return 1;
    Of(engine)->GetConfigInfo(out);
    return 0;
}

// Unlike the getters around it, this returns the engine's own status, so non-null arguments alone
// do not promise 0.
int TmxSetConfigInfo(TmxEngine* engine, const TmxConfig* config)
{
    if (!engine || !config)
        return 1;
    return Of(engine)->SetConfigInfo(config);
}

int TmxGetMediaInfo(TmxEngine* engine, TmxMediaInfo* out)
{
    if (!engine || !out)
        return 1;
    Of(engine)->GetMediaInfo(out);
    return 0;
}

// A result of 0 is ambiguous: it can be a real position of 0 or a null engine.
int TmxGetPlayTime(TmxEngine* engine)
{
    return engine ? Of(engine)->PlayTime() : 0;
}

int TmxGetBufferingTime(TmxEngine* engine)
{
    return engine ? Of(engine)->BufferingTime() : 0;
}

// Needs no engine. It returns the pointer it was given, so a null argument yields null and nothing
// is written.
TmxVersion* TmxGetAPIVersion(TmxVersion* out)
{
    if (out)
        *out = {1, 1, 902};
    return out;
}

int TmxGetFrame(TmxEngine* engine, uint8_t** frame, int* length)
{
    return engine ? Of(engine)->GetFrame(frame, length) : 1;
}

int TmxWriteFrame(TmxEngine* engine)
{
    return engine ? Of(engine)->WriteFrame() : 1;
}

int TmxGetSpectrum(TmxEngine* engine, int32_t** levels)
{
    if (!engine) {
        // The exception to leaving outputs alone: the pointer is cleared so that the caller cannot
        // go on reading levels from an earlier call.
        if (levels)
            *levels = nullptr;
        return 1;
    }
    return Of(engine)->GetSpectrum(levels);
}

int TmxGetAudioDelay(TmxEngine* engine)
{
    return engine ? Of(engine)->AudioDelay() : 0;
}

int TmxGetRealBandwidth(TmxEngine* engine)
{
    return engine ? Of(engine)->RealBandwidth() : 0;
}

int TmxGetCurrentSrcBandwidth(TmxEngine* engine)
{
    return engine ? Of(engine)->CurrentSrcBandwidth() : 0;
}

void TmxGetProgramDateTime(TmxEngine* engine, int32_t* first, int32_t* second)
{
    if (engine)
        Of(engine)->ProgramDateTime(first, second);
}

void TmxGetPlayUrl(TmxEngine* engine, void* urls)
{
    if (engine)
        Of(engine)->PlayUrl(urls);
}

// Takes the address of the handle so that it can clear the caller's variable: a second release
// through it finds null and returns 2 instead of deleting twice. Other copies of the handle are
// not cleared and dangle afterwards.
int TmxRelease(TmxEngine** engine)
{
    if (!engine || !*engine)
        return 2;
    delete Of(*engine);
    *engine = nullptr;
    return 0;
}

}  // extern "C"
