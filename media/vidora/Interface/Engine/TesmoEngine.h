// TesmoEngine: the controller behind the engine's C interfaces. It owns one source (chosen by the
// URL's scheme), one demuxer (chosen by the URL's extension), at most two tracks with their decode
// engines and renderers, one playback clock and a timer server with the engine's worker timer. All
// of them report to it through TmxNotify, and it turns their reports into the numbered events of
// the engine interface.
//
// Slow work never runs inside an API call: the call records what is wanted (state, pending command,
// close request, pending configuration) and arms the worker timer 1 ms later; the worker (OnTime)
// opens, seeks, applies the configuration and tears down. Play, pause and suspend act at once.
//
// States: Idle -> Open -> Opening -> source opened (event 1) -> Ready, or back to Idle after a
// teardown (events 2, 3, 4, 7, 8). Ready -> Play -> Playing (event 13, the clock's first tick) ->
// Pause -> Ready (event 14, or 15 at the end). Playing or Ready -> Seek -> Seeking -> Ready
// (event 18 or 19). Any state but Idle -> Close -> Closing -> Idle (event 23).
//
// Threads: API calls come from the host's thread; every timer of the engine runs on its timer
// server's one thread; network sources may report from socket threads. One recursive lock (Mutex)
// serialises all of them: API calls take it, every timer the engine hands out runs its owner's
// OnTime under it, and the sources' reports take it. Events reach the host's callback with the lock
// held, so the callback may call the engine again but must not wait for another thread that calls
// it. Destruction runs without the lock after marking the engine as going, which turns every later
// timer tick into a no-op.
#pragma once

#include "media/vidora/Interface/TmxNotify.h"
#include "media/vidora/Interface/TmxRecords.h"

#include <cstdint>
#include <mutex>
#include <string>

class TmxAudioDecodeEngine;
class TmxAudioDevice;
class TmxAudioRenderer;
class TmxDecodeEngine;
class TmxDemuxer;
class TmxMemPool;
class TmxPlayback;
class TmxProtocol;
class TmxRenderer;
class TmxTimer;
class TmxTimerServer;
class TmxTrack;
class TmxVideoRenderer;

using TmxEventFunc = int (*)(int event, void* user);

// Where an engine gets its timer server and its audio devices; null members take the shipped ones
// (the steady clock's server, TmxCreateAudioDevice). Tests put in a manual clock and file sinks.
struct TmxEngineSetup
{
    TmxTimerServer* (*makeTimerServer)(void* context) = nullptr;
    TmxAudioDevice* (*makeAudioDevice)(void* context) = nullptr;
    void* context = nullptr;
};

// The source URL and the demuxer URL the engine opens for `url`: for "vfile://N@ext@path" the
// source reads "vfile://N@path" and the demuxer is chosen by "vfile://n@path.ext" (lower case);
// otherwise the source URL is `url` and the demuxer URL its lower-case copy. False (both empty)
// when `url` holds no "//".
bool TmxEngineUrls(const char* url, std::string* sourceUrl, std::string* demuxerUrl);

class TesmoEngine : public TmxNotify
{
public:
    enum State : uint32_t {
        kIdle = 0x10000000,
        kOpening = 0x10000001,
        kSeeking = 0x10000002,
        kPlaying = 0x10000003,
        kReady = 0x10000004,
        kClosing = 0x10000005,
    };
    enum Event {
        kEvOpened = 1,
        kEvForbidden = 2,
        kEvNotFound = 3,
        kEvBadRequest = 4,
        kEvOpenFailed = 7,
        kEvUnsupported = 8,
        kEvAudioOutFailed = 9,
        kEvVideoOutFailed = 11,
        kEvReadError = 12,
        kEvPlayStarted = 13,
        kEvPlayStopped = 14,
        kEvPlayEnded = 15,
        kEvBuffered = 16,
        kEvSecond = 17,
        kEvSeekDone = 18,
        kEvSeekFailed = 19,
        kEvTimeout = 20,
        kEvSourceEnded = 21,
        kEvClosed = 23,
        kEvConfigApplied = 24,
        kEvMediaInfo = 25,
        kEvVideoFrame = 26,
        kEvNotModified = 27,
    };
    static constexpr int32_t kDemuxPoolBytes = 1048576;
    static constexpr int32_t kTrackPoolBytes = 2541600;
    static constexpr int32_t kDecodePoolBytes = 1048576;
    static constexpr uint32_t kNoBufferingType = 0x7FFFFFFF;

    // Check Valid(): false when the timer server or the worker timer could not be made.
    TesmoEngine(TmxEventFunc callback, void* user, const TmxEngineSetup* setup = nullptr);
    ~TesmoEngine() override;
    TesmoEngine(const TesmoEngine&) = delete;
    TesmoEngine& operator=(const TesmoEngine&) = delete;

    bool Valid() const { return m_server && m_worker && m_playback; }
    std::recursive_mutex& Mutex() { return m_lock; }

    // The operations behind the C interface (the same answers).
    int Open(const char* url);
    int OpenOverProxy(const char* url, const char* proxyAddress, int proxyPort);
    int Play();
    int Seek(int32_t ms);
    int Pause();
    int Close();
    int Suspend();
    int Resume();
    int SetConfigInfo(const TmxConfig* config);
    void GetConfigInfo(TmxConfig* out);
    void GetMediaInfo(TmxMediaInfo* out);
    void GetContentInfo(TmxContentInfo* out);
    int32_t PlayTime();
    int32_t BufferingTime();
    // The media its tracks take in between two buffered events (at most 1000 ms): the player's
    // buffer time, so that a player starting after 100 ms hears of them when they hold it.
    void SetBufferReportStep(int32_t ms);
    int GetFrame(uint8_t** frame, int* length);
    int WriteFrame();
    int GetSpectrum(int32_t** levels);
    int AudioDelay();
    int32_t RealBandwidth();
    int32_t CurrentSrcBandwidth();
    void ProgramDateTime(int32_t* first, int32_t* second);
    void PlayUrl(void* record);
    uint32_t State();
    bool HasPlayback();

    // TmxNotify.
    int OnProtocolEvent(int code) override;
    bool OnProtocolData(const uint8_t* data, int length, int64_t position, int64_t total) override;
    int OnProtocolConnTime(int ms) override;
    int OnProtocolAVTimeStamp(int audioMs, int videoMs) override;
    int OnDemuxMediaInfo(const TmxMediaInfo* info) override;
    int OnDemuxContentInfo(const TmxContentInfo* info) override;
    bool OnDemuxPacket(TmxPacket* packet) override;
    bool OnDemuxSeekSource(int64_t position) override;
    int OnDemuxError(int code) override;
    int OnAudioFormat(int sampleRate, int channels, int packetMs) override;
    int OnTrackBuffered(int bufferedMs, void* track) override;
    int OnTrackFlush(void* track) override;
    int OnPlayTime(int ms) override;
    int OnPlayStart() override;
    int OnPlayStop() override;
    int OnVideoFrame() override;
    int OnTime() override;
    bool CreateTimer(TmxTimer** timer, TmxNotify* owner) override;
    int DestroyTimer(TmxTimer** timer) override;
    int GetBufferedPosition() override;
    int OnVideoSize(int width, int height) override;
    int OnDemuxerNotify() override;

    // For tests: the pipeline as it stands.
    TmxTrack* Track(int id) const { return id == 0 || id == 1 ? m_tracks[id] : nullptr; }
    TmxRenderer* Renderer(int id) const { return id == 0 || id == 1 ? m_renderers[id] : nullptr; }
    bool Discarding(int id) const { return (id == 0 || id == 1) && m_discard[id]; }

private:
    class TimerOwner;

    int Raise(int event);
    void Arm();
    void OpenWorker();
    void SeekWorker(int32_t target);
    void ApplyConfig();
    void Teardown();
    void DestroyPipeline();
    void FailOpen();
    void DrawLastPictures();
    bool SetupTrack(TmxPacket* packet, int id);
    bool MakeVideoRenderer(int id);
    bool MakeAudioRenderer(int id);
    TmxRenderGeometry VideoGeometry(bool fieldsWhenSet) const;
    int32_t LoweredAudioDelay();
    TmxVideoRenderer* VideoRenderer(int id) const;
    TmxAudioRenderer* AudioRenderer() const;
    TmxAudioDevice* MakeAudioDevice();

    std::recursive_mutex m_lock;
    TmxEventFunc m_callback;
    void* m_user;
    TmxEngineSetup m_setup;
    bool m_going = false;

    int32_t m_buffered = 0;
    int32_t m_reportStep = 1000;
    int32_t m_nextSecond = 0;
    int32_t m_playTime = 0;
    int32_t m_seekTarget = 0;
    int64_t m_sourceSize = 0;
    bool m_endOfData = false;
    bool m_atEnd = false;  // the play time has been set to the duration
    bool m_hasAudio = false;
    bool m_configPending = false;
    bool m_closeRequested = false;
    bool m_suspended = false;
    TmxMediaInfo m_media{};
    TmxContentInfo m_content{};
    TmxConfig m_config{};
    std::string m_url;
    bool m_hasUrl = false;
    uint32_t m_state = kIdle;
    int m_pendingCommand = 0;
    std::string m_proxyAddress;
    bool m_hasProxy = false;
    int m_proxyPort = 80;
    uint32_t m_firstBufferingType = kNoBufferingType;

    TmxProtocol* m_source = nullptr;
    TmxDemuxer* m_demuxer = nullptr;
    TmxTrack* m_tracks[2] = {};
    TmxDecodeEngine* m_decoders[2] = {};
    TmxRenderer* m_renderers[2] = {};
    // A track whose packets are taken and dropped: nothing decodes or renders its kind.
    bool m_discard[2] = {};
    TmxPlayback* m_playback = nullptr;
    TmxMemPool* m_demuxPool = nullptr;
    TmxMemPool* m_trackPool = nullptr;
    TmxMemPool* m_decodePools[2] = {};

    TmxTimerServer* m_server = nullptr;
    TmxTimer* m_worker = nullptr;
    TimerOwner* m_owners = nullptr;  // one per timer slot
};
