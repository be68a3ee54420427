/*
 * Plays one URL from its source to the screen and the sound output. Opening, seeking and closing
 * are only requested by the API: the state changes, a worker timer is set, and its tick does the
 * work and reports through the event callback. Data runs from the source through OnProtocolData
 * into the demuxer, whose packets OnDemuxPacket files into one of two tracks; SetupTrack builds
 * the track, decode engine and renderer when they are first needed. Playback answers through
 * OnPlayStart, OnPlayTime and OnPlayStop, which move the state and detect the end. Calls and timer
 * ticks share the recursive m_lock.
 */
#include "media/vidora/Interface/Engine/TesmoEngine.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Context/TmxTrack.h"
#include "media/vidora/Decoder/TmxCodecTable.h"
#include "media/vidora/Decoder/TmxDecodeEngine.h"
#include "media/vidora/Decoder/TmxDecoder.h"
#include "media/vidora/Demuxer/TmxCreateDemuxer.h"
#include "media/vidora/Playback/Render/TmxPlayback.h"
#include "media/vidora/Playback/Render/TmxRenderer.h"
#include "media/vidora/Playback/Render/TmxVideoRenderer.h"
#include "media/vidora/Protocol/File/TmxProtocol.h"
#include "media/vidora/Protocol/Http/TmxHttpProtocol.h"
#include "media/vidora/Protocol/Rtsp/TmxRtspProtocol.h"
#include "media/vidora/System/Output/TmxAudioDevice.h"
#include "media/vidora/System/TmxSystem.h"

#include <cstring>
#include <memory>
#include <new>

using Guard = std::lock_guard<std::recursive_mutex>;

namespace {

// In force from the opening until OnDemuxMediaInfo puts the configured bit rate in its place.
constexpr int32_t kOpeningBitrate = 4000000;
constexpr int32_t kAudioPacketMs = 300;

// Changes only the ASCII letters A to Z, whatever the locale; other bytes, such as those of UTF-8
// names, pass as they are.
std::string Lowered(const char* text, size_t n)
{
    std::string out(text, n);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool AcceptedAudio(int32_t codec)
{
    // 0 passes, so that media reported without an audio codec are not refused for it;
    // AcceptedVideo does the same for pictures.
    return codec == 0 || (codec >= 0x201 && codec <= 0x206);
}

bool AcceptedVideo(int32_t codec)
{
    return codec == 0 || (codec >= 0x101 && codec <= 0x104);
}

// Whether packets of `codec` can be decoded here: a decoder exists and opens.
bool Decodable(uint32_t codec, int32_t videoSelector)
{
    std::unique_ptr<TmxDecoder> probe(TmxCreateDecoder(codec, videoSelector));
    // Opening is part of the test: a decoder that can be made but does not open would leave a
    // track that takes packets and never plays them.
    if (!probe || !probe->Open())
        return false;
    probe->Close();
    return true;
}

// The network sources that TmxProtocolCreate makes through the factory the engine installs
// (kind 3: rtsp://; kinds 1 and 2: HLS and HTTP).
TmxProtocol* NetworkSource(int kind, const char* url, TmxNotify* owner)
{
    return kind == 3 ? TmxRtspProtocolCreate(url, owner) : TmxHttpSourceCreate(kind, url, owner);
}

}  // namespace

bool TmxEngineUrls(const char* url, std::string* sourceUrl, std::string* demuxerUrl)
{
    sourceUrl->clear();
    demuxerUrl->clear();
    if (!url || !std::strstr(url, "//"))
        return false;
    const size_t n = std::strlen(url);
    const std::string lower = Lowered(url, n);
    if (lower.compare(0, 8, "vfile://") == 0) {
        const char* first = std::strchr(url + 8, '@');
        const char* second = first ? std::strchr(first + 1, '@') : nullptr;
        if (second) {
            const size_t head = static_cast<size_t>(first - url) + 1;  // up to and including '@'
            const size_t middle = static_cast<size_t>(second - first) - 1;
            const size_t tail = static_cast<size_t>(second - url) + 1;
            *sourceUrl = std::string(url, head) + (second + 1);
            *demuxerUrl = lower.substr(0, head) + lower.substr(tail) + "." + lower.substr(head, middle);
            return true;
        }
    }
    *sourceUrl = url;
    *demuxerUrl = lower;
    return true;
}

// The owner the engine hands the timer server for each of its timers: it runs the real owner's
// OnTime under the engine's lock, and nothing once the engine is going.
class TesmoEngine::TimerOwner : public TmxNotify
{
public:
    int OnTime() override
    {
        Guard guard(engine->m_lock);
        if (engine->m_going || !owner)
            return 0;
        return owner->OnTime();
    }
    TesmoEngine* engine = nullptr;
    // CreateTimer fills owner and timer and DestroyTimer clears them; a slot is free only when
    // both are null. The engine pointer is set once by the constructor and stays.
    TmxNotify* owner = nullptr;
    TmxTimer* timer = nullptr;
};

// A step that fails ends the constructor early, and the API answers for what is missing: without
// m_worker, Open, Seek and Close return 1; without m_playback, Play and Pause return 2.
// HasPlayback lets the caller check after construction.
TesmoEngine::TesmoEngine(TmxEventFunc callback, void* user, const TmxEngineSetup* setup)
    : m_callback(callback), m_user(user)
{
    if (setup)
        m_setup = *setup;
    // Has to be installed before OpenWorker calls TmxProtocolCreate, which gets its network
    // sources through it.
    TmxSetNetworkProtocolFactory(NetworkSource);
    std::memset(&m_config, 0, sizeof m_config);
    m_owners = new (std::nothrow) TimerOwner[TmxTimerServer::kSlots];
    if (!m_owners)
        return;
    for (int i = 0; i < TmxTimerServer::kSlots; ++i)
        m_owners[i].engine = this;
    m_server = m_setup.makeTimerServer ? m_setup.makeTimerServer(m_setup.context) : TmxCreateTimerServer();
    if (!m_server)
        return;
    // The engine is the owner of its own timer, so a worker tick passes through a TimerOwner and
    // enters OnTime with the lock held.
    if (!CreateTimer(&m_worker, this) || !m_worker) {
        m_worker = nullptr;
        return;
    }
    m_worker->SetWeight(0);
    m_worker->SetQueue(1);
    m_playback = new (std::nothrow) TmxPlayback(this);
}

TesmoEngine::~TesmoEngine()
{
    {
        // Taking the lock lets a tick that is under way finish first; ticks that come later see
        // m_going and return at once. What follows runs without the lock.
        Guard guard(m_lock);
        m_going = true;
    }
    DestroyPipeline();
    // Deleted after the pipeline, because DestroyPipeline detaches the renderers from it.
    delete m_playback;
    m_playback = nullptr;
    if (m_worker)
        DestroyTimer(&m_worker);
    delete m_server;
    delete[] m_owners;
}

int TesmoEngine::Raise(int event)
{
    // Runs the callback on the current thread, often with m_lock held. The lock is recursive, so
    // the callback may call the API from that thread, while other threads wait until it returns.
    return m_callback ? m_callback(event, m_user) : 0;
}

void TesmoEngine::Arm()
{
    if (m_worker)
        m_worker->SetTimer(1);
}

// ---- API ----

int TesmoEngine::Open(const char* url)
{
    Guard guard(m_lock);
    // Only an idle engine with no source or demuxer left can open. The answer 0 means that the
    // request was accepted; success or failure follows as an event.
    if (m_state != kIdle || m_source || m_demuxer || !m_worker)
        return 1;
    // A null URL is accepted here and fails in OpenWorker, so that the caller hears of it through
    // the same event as any other failed opening.
    m_hasUrl = url != nullptr;
    m_url = url ? url : "";
    m_state = kOpening;
    // 1 asks the worker to open. Other values except 0 are events that the worker is to raise.
    m_pendingCommand = 1;
    // Without a tick nothing would ever leave kOpening, so the request is taken back.
    if (!m_worker->SetTimer(1)) {
        m_state = kIdle;
        m_pendingCommand = 0;
        return 1;
    }
    return 0;
}

int TesmoEngine::OpenOverProxy(const char* url, const char* proxyAddress, int proxyPort)
{
    Guard guard(m_lock);
    // Stored before Open, as the worker reads it later. Teardown does not clear these fields, so
    // they also hold for later calls of Open, until this method is called with a null address.
    m_hasProxy = proxyAddress != nullptr;
    m_proxyAddress = proxyAddress ? proxyAddress : "";
    m_proxyPort = proxyPort;
    return Open(url);
}

int TesmoEngine::Play()
{
    Guard guard(m_lock);
    if (!m_playback)
        return 2;
    // Start is tried only in kReady. The move to kPlaying is left to OnPlayStart, which the
    // playback calls.
    if (m_state != kReady || !m_playback->Start())
        return 1;
    for (int id = 0; id < 2; ++id) {
        if (TmxVideoRenderer* video = VideoRenderer(id)) {
            video->SetGeometry(VideoGeometry(true), m_config.window);
            video->SetMode(m_config.field[kTmxCfgVideoRender]);
        }
    }
    return 0;
}

int TesmoEngine::Seek(int32_t ms)
{
    Guard guard(m_lock);
    if ((m_state != kPlaying && m_state != kReady) || !m_worker)
        return 1;
    const uint32_t before = m_state;
    // Only the target is kept here and the worker does the jump. From this moment kSeeking makes
    // OnProtocolData refuse data, so that nothing of the old position gets into the demuxer.
    m_seekTarget = ms;
    m_state = kSeeking;
    if (!m_worker->SetTimer(1)) {
        m_state = before;
        return 1;
    }
    return 0;
}

int TesmoEngine::Pause()
{
    Guard guard(m_lock);
    if (!m_playback)
        return 2;
    if (m_state != kPlaying)
        return 1;
    // The state is not changed here: OnPlayStop sets kReady and raises the event.
    return m_playback->Stop() ? 0 : 1;
}

int TesmoEngine::Close()
{
    Guard guard(m_lock);
    if (m_state == kIdle || m_state == kClosing || !m_worker)
        return 1;
    const uint32_t before = m_state;
    const bool suspended = m_suspended;
    m_state = kClosing;
    m_suspended = false;
    // Kept besides the state, because an event of the source, such as the end of a seek, can
    // replace kClosing with kReady before the tick comes. OnTime then still closes.
    m_closeRequested = true;
    if (!m_worker->SetTimer(1)) {
        m_state = before;
        m_suspended = suspended;
        m_closeRequested = false;
        return 1;
    }
    return 0;
}

int TesmoEngine::Suspend()
{
    Guard guard(m_lock);
    for (int id = 0; id < 2; ++id) {
        if (TmxVideoRenderer* video = VideoRenderer(id)) {
            if (!video->Close())
                return 1;
        }
    }
    // Set only when the video renderers have closed. While it is set, SetupTrack refuses video
    // packets, so no new video output is made until Resume.
    m_suspended = true;
    return 0;
}

int TesmoEngine::Resume()
{
    Guard guard(m_lock);
    m_suspended = false;
    return 0;
}

int TesmoEngine::SetConfigInfo(const TmxConfig* config)
{
    if (!config)
        return 1;
    Guard guard(m_lock);
    TmxStoreConfig(&m_config, config);
    // An idle engine takes the configuration at once. Otherwise the worker applies it in its tick,
    // and when no tick can be had it is applied here after all, so the new values reach the
    // renderers either way.
    if (m_state == kIdle || !m_worker) {
        ApplyConfig();
        return 0;
    }
    m_configPending = true;
    if (!m_worker->SetTimer(1)) {
        m_configPending = false;
        ApplyConfig();
    }
    return 0;
}

void TesmoEngine::GetConfigInfo(TmxConfig* out)
{
    Guard guard(m_lock);
    std::memcpy(out, &m_config, sizeof m_config);
}

void TesmoEngine::GetMediaInfo(TmxMediaInfo* out)
{
    Guard guard(m_lock);
    *out = m_media;
}

void TesmoEngine::GetContentInfo(TmxContentInfo* out)
{
    Guard guard(m_lock);
    *out = m_content;
}

int32_t TesmoEngine::PlayTime()
{
    Guard guard(m_lock);
    return m_playTime;
}

void TesmoEngine::SetBufferReportStep(int32_t ms)
{
    // Steps outside 1 to 999 become 1000: 250 stays 250, while 0 and 5000 both give 1000. Tracks
    // made later get the value in SetupTrack.
    m_reportStep = ms > 0 && ms < 1000 ? ms : 1000;
    for (TmxTrack* track : m_tracks)
        if (track)
            track->SetReportStep(m_reportStep);
}

int32_t TesmoEngine::BufferingTime()
{
    Guard guard(m_lock);
    return m_buffered;
}

int TesmoEngine::GetFrame(uint8_t** frame, int* length)
{
    Guard guard(m_lock);
    if (!m_playback) {
        if (length)
            *length = 0;
        return 1;
    }
    for (int id = 0; id < 2; ++id) {
        if (TmxVideoRenderer* video = VideoRenderer(id))
            return video->GetFrame(frame, length) ? 0 : 1;
    }
    return 1;
}

int TesmoEngine::WriteFrame()
{
    Guard guard(m_lock);
    for (int id = 0; id < 2; ++id) {
        if (TmxVideoRenderer* video = VideoRenderer(id))
            return video->WriteLastFrame() ? 0 : 1;
    }
    return 1;
}

int TesmoEngine::GetSpectrum(int32_t** levels)
{
    Guard guard(m_lock);
    TmxAudioRenderer* audio = AudioRenderer();
    if (audio && audio->GetSpectrum(levels))
        return 0;
    // Cleared on failure, so that the caller never reads levels through an old pointer.
    if (levels)
        *levels = nullptr;
    return 1;
}

int TesmoEngine::AudioDelay()
{
    Guard guard(m_lock);
    TmxAudioRenderer* audio = AudioRenderer();
    return audio ? audio->GetOutputDelay() : 0;
}

int32_t TesmoEngine::RealBandwidth()
{
    Guard guard(m_lock);
    return m_source ? m_source->GetRealBandwidth() : 0;
}

int32_t TesmoEngine::CurrentSrcBandwidth()
{
    Guard guard(m_lock);
    return m_source ? m_source->GetCurrentSrcBandwidth() : 0;
}

void TesmoEngine::ProgramDateTime(int32_t* first, int32_t* second)
{
    Guard guard(m_lock);
    if (m_source)
        m_source->GetProgramDateTime(first, second);
}

void TesmoEngine::PlayUrl(void* record)
{
    Guard guard(m_lock);
    // The caller must pass a TmxPlayUrl. Without a source its three pointers are set to null, so
    // nothing stale is left in them.
    auto* urls = static_cast<TmxPlayUrl*>(record);
    if (!urls)
        return;
    if (m_source)
        m_source->GetPlayUrl(urls, m_playTime);
    else
        urls->url[0] = urls->url[1] = urls->url[2] = nullptr;
}

uint32_t TesmoEngine::State()
{
    Guard guard(m_lock);
    return m_state;
}

bool TesmoEngine::HasPlayback()
{
    Guard guard(m_lock);
    return m_playback != nullptr;
}

// ---- the worker ----

int TesmoEngine::OnTime()
{
    Guard guard(m_lock);
    if (m_configPending) {
        m_configPending = false;
        ApplyConfig();
        return 0;
    }
    switch (m_state) {
        case kOpening:
            if (m_pendingCommand == 1) {
                // Cleared before the call: an opening that fails at once stores its event in the
                // same field for the next tick, and clearing it afterwards would lose that event.
                m_pendingCommand = 0;
                OpenWorker();
            } else if (m_pendingCommand != 0) {
                // Copied because Teardown clears the field. The event is raised last, when the
                // engine is idle again, so the callback can call Open right away.
                const int event = m_pendingCommand;
                m_pendingCommand = 0;
                Teardown();
                Raise(event);
            }
            break;
        case kSeeking:
            SeekWorker(m_seekTarget);
            break;
        case kPlaying:
        case kReady:
            // After the opening, a failure of the source is only reported. The pipeline stays as
            // it is until the caller closes.
            if (m_pendingCommand != 0 && m_pendingCommand != 1) {
                const int event = m_pendingCommand;
                m_pendingCommand = 0;
                Raise(event);
            }
            break;
        case kClosing:
            Teardown();
            Raise(kEvClosed);
            break;
        default:
            break;
    }
    // Catches a close whose kClosing state was replaced meanwhile. Teardown clears the flag, so a
    // close already handled by the switch is not reported a second time.
    if (m_closeRequested) {
        Teardown();
        Raise(kEvClosed);
    }
    return 0;
}

void TesmoEngine::OpenWorker()
{
    // Runs in the worker's tick. Ways to fail end in kTmxProtoFatal, which becomes kEvOpenFailed
    // in a later tick; success is told by the source with kTmxProtoOpened, which moves the state
    // to kReady.
    if (!m_hasUrl) {
        OnProtocolEvent(kTmxProtoFatal);
        return;
    }
    m_media = TmxMediaInfo{};
    m_content = TmxContentInfo{};
    std::string sourceUrl;
    std::string demuxerUrl;
    if (TmxEngineUrls(m_url.c_str(), &sourceUrl, &demuxerUrl))
        m_source = TmxProtocolCreate(sourceUrl.c_str(), this);
    if (!m_source) {
        OnProtocolEvent(kTmxProtoFatal);
        return;
    }
    if (!m_demuxPool)
        m_demuxPool = new (std::nothrow) TmxMemPool(kDemuxPoolBytes);
    if (m_demuxPool)
        m_demuxer = CreateDemuxer(m_demuxPool, demuxerUrl.c_str(), this);
    if (!m_demuxer) {
        FailOpen();
        return;
    }
    m_source->SetBitrate(kOpeningBitrate);
    if (m_config.field[kTmxCfgMaxBandwidth] != 0)
        m_source->SetMaxBandwidth(m_config.field[kTmxCfgMaxBandwidth]);
    // Comes last, because data may arrive once the source is open and OnProtocolData refuses it as
    // long as there is no demuxer.
    if (!m_source->OpenOverProxy(m_hasProxy ? m_proxyAddress.c_str() : nullptr, m_proxyPort)) {
        FailOpen();
        return;
    }
}

void TesmoEngine::FailOpen()
{
    // Source and demuxer go at once; the event only sets the worker, whose next tick tears down
    // the rest and returns to kIdle.
    if (m_source) {
        m_source->Close();
        delete m_source;
        m_source = nullptr;
    }
    delete m_demuxer;
    m_demuxer = nullptr;
    OnProtocolEvent(kTmxProtoFatal);
}

void TesmoEngine::SeekWorker(int32_t target)
{
    // Tries the cheap way first: when the tracks already hold the target, the jump stays inside
    // their packets and is answered here. Otherwise the demuxer moves the source, and the answer
    // comes later as kTmxProtoSeekDone or kTmxProtoSeekFailed.
    const int32_t duration = m_media.durationMs;
    if (target < 0) {
        OnProtocolEvent(kTmxProtoSeekFailed);
        return;
    }
    if (target > duration) {
        if (duration == 0 && m_demuxer && m_demuxer->Seek(target))
            return;  // the source answers 700 or 701
        OnProtocolEvent(kTmxProtoSeekFailed);
        return;
    }
    // Playback stops before the tracks move, so that no renderer draws or plays from a track while
    // its read position changes.
    if (m_playback) {
        m_playback->Stop();
        m_playback->ResetClock();
    }
    m_atEnd = false;
    for (TmxRenderer* renderer : m_renderers) {
        if (renderer)
            renderer->Release();
    }
    // Video tracks go first. Seek takes t by pointer, so if a video track moves it, the other
    // tracks are asked for that same time and sound and picture start together. After the first
    // track that fails, the rest are skipped.
    int32_t t = target;
    bool held = true;
    for (TmxTrack* track : m_tracks) {
        if (held && track && track->MediaType() == kTmxMediaVideo && !track->Seek(&t))
            held = false;
    }
    for (TmxTrack* track : m_tracks) {
        if (held && track && track->MediaType() != kTmxMediaVideo && !track->Seek(&t))
            held = false;
    }
    if (!held) {
        // The demuxer gets the time asked for, not t, which the tracks may have changed. The state
        // stays kSeeking until the source answers.
        if (!m_demuxer || !m_demuxer->Seek(target))
            OnProtocolEvent(kTmxProtoSeekFailed);
    } else {
        // What the decode engines decoded before the seek would play first (and set the clock
        // back): it is dropped, and decoding goes on from the new read positions.
        for (TmxTrack* track : m_tracks) {
            if (track)
                OnTrackFlush(track);
        }
        m_state = kReady;
        // The buffered time is read from one track only: the sound when there is any, otherwise
        // the video.
        const uint32_t kind = m_hasAudio ? kTmxMediaAudio : kTmxMediaVideo;
        TmxTrack* reference = nullptr;
        for (TmxTrack* track : m_tracks) {
            if (!reference && track && track->MediaType() == kind)
                reference = track;
        }
        if (!reference) {
            TMX_LOG_ERROR(m_hasAudio ? "Track Seek OK NonVideoTrak == NULL"
                                     : "Track Seek OK VideoTrak == NULL");
            Raise(kEvSeekFailed);
        } else {
            m_buffered = reference->BufferedTime();
            Raise(kEvSeekDone);
            // Makes the next OnPlayTime raise kEvSecond at once. After a jump from 90 s back to 10
            // s the counter would stand at 91, and no event would come for 81 seconds.
            m_nextSecond = 0;
        }
    }
    // A seek exactly to the duration also reports the end, as nothing is left to play.
    if (target == duration && duration > 0) {
        m_playTime = duration;
        Raise(kEvPlayEnded);
    }
}

void TesmoEngine::ApplyConfig()
{
    for (int id = 0; id < 2; ++id) {
        // A track without a renderer is passed over: its renderer gets the current values when it
        // is made. The event is raised even when nothing has been built yet.
        if (!m_tracks[id] || !m_renderers[id])
            continue;
        if (TmxVideoRenderer* video = VideoRenderer(id)) {
            video->SetGeometry(VideoGeometry(true), m_config.window);
            video->SetMode(m_config.field[kTmxCfgVideoRender]);
        } else if (TmxAudioRenderer* audio = AudioRenderer()) {
            audio->SetMode(m_config.field[kTmxCfgAudioRender]);
            audio->SetVolume(m_config.field[kTmxCfgVolume]);
            audio->SetSpectrum(m_config.field[kTmxCfgSpectrumOn],
                               static_cast<const int32_t*>(m_config.spectrum));
            audio->SetEqualizer(m_config.field[kTmxCfgEqualiserOn],
                                static_cast<const TmxEqRecord*>(m_config.equaliser));
        }
    }
    if (m_source)
        m_source->SetBitrate(static_cast<uint32_t>(m_config.field[kTmxCfgBitrate]));
    Raise(kEvConfigApplied);
}

void TesmoEngine::DestroyPipeline()
{
    // Users go before what they use. The source stops first, so no more data comes in; then
    // renderers go before the decode engines they are attached to, engines before their tracks,
    // and the memory pools last, since the objects above were created with them.
    if (m_source) {
        m_source->Close();
        delete m_source;
        m_source = nullptr;
    }
    delete m_demuxer;
    m_demuxer = nullptr;
    for (int id = 0; id < 2; ++id) {
        if (m_playback && m_renderers[id])
            m_playback->Detach(m_renderers[id]);
        delete m_renderers[id];
        m_renderers[id] = nullptr;
    }
    for (int id = 0; id < 2; ++id) {
        delete m_decoders[id];
        m_decoders[id] = nullptr;
    }
    for (int id = 0; id < 2; ++id) {
        delete m_tracks[id];
        m_tracks[id] = nullptr;
        // The next media may have a codec that can be played on this track, so it is judged anew.
        m_discard[id] = false;
    }
    delete m_demuxPool;
    m_demuxPool = nullptr;
    delete m_trackPool;
    m_trackPool = nullptr;
    for (TmxMemPool*& pool : m_decodePools) {
        delete pool;
        pool = nullptr;
    }
}

void TesmoEngine::Teardown()
{
    // Brings the engine back to the state that Open expects. The configuration, the proxy and the
    // worker timer stay for the next URL.
    if (m_state == kPlaying && m_playback)
        m_playback->Stop();
    // Goes before the renderers. DestroyPipeline then finds it null and has nothing to detach; a
    // fresh one is made below for the next Play.
    delete m_playback;
    m_playback = nullptr;
    DestroyPipeline();
    if (m_server)
        m_server->ClearTimers();
    m_media = TmxMediaInfo{};
    m_content = TmxContentInfo{};
    m_url.clear();
    m_hasUrl = false;
    m_endOfData = false;
    m_atEnd = false;
    m_closeRequested = false;
    m_hasAudio = false;
    m_buffered = 0;
    m_nextSecond = 0;
    m_playTime = 0;
    m_sourceSize = 0;
    m_pendingCommand = 0;
    m_playback = new (std::nothrow) TmxPlayback(this);
    m_state = kIdle;
    m_firstBufferingType = kNoBufferingType;
}

// ---- notifications ----

int TesmoEngine::OnProtocolEvent(int code)
{
    Guard guard(m_lock);
    switch (code) {
        case kTmxProtoFatal:
            // The source itself may be the caller, and Teardown deletes the source. The event is
            // therefore stored and raised by the worker, outside this call.
            m_pendingCommand = kEvOpenFailed;
            Arm();
            break;
        case kTmxProtoOpened:
            // Counts only while opening, so a repeated report neither disturbs the state nor
            // raises a second event.
            if (m_state == kOpening) {
                m_state = kReady;
                Raise(kEvOpened);
            }
            break;
        case kTmxProtoEnd:
            if (m_playTime < m_media.durationMs)
                Raise(kEvSourceEnded);
            // From now on an empty track means that playback is finished and not that data is
            // late; OnPlayTime and OnPlayStop rely on this.
            m_endOfData = true;
            break;
        case kTmxProtoUnsupported:
            m_pendingCommand = kEvUnsupported;
            Arm();
            break;
        case 304:
            Raise(kEvNotModified);
            break;
        case kTmxProtoBadRequest:
            m_pendingCommand = kEvBadRequest;
            Arm();
            break;
        case kTmxProtoForbidden:
            m_pendingCommand = kEvForbidden;
            Arm();
            break;
        case kTmxProtoNotFound:
            m_pendingCommand = kEvNotFound;
            Arm();
            break;
        case kTmxProtoReadError:
            Raise(kEvReadError);
            break;
        case kTmxProtoTimeout:
            Raise(kEvTimeout);
            break;
        case kTmxProtoSeekDone: {
            // The old state tells a seek of the caller from a jump the demuxer made for itself,
            // which must pass without an event.
            const uint32_t before = m_state;
            m_state = kReady;
            // Bytes, packets and decoded output of the old position are dropped stage by stage;
            // whatever stayed behind would play before the new data.
            if (m_demuxer)
                m_demuxer->Reset();
            for (TmxTrack* track : m_tracks) {
                if (track) {
                    track->Clear();
                    OnTrackFlush(track);
                }
            }
            m_buffered = 0;
            m_atEnd = false;
            // The source reads on from a new position, so its end is still to come; this holds
            // too for the demuxer's own jumps (an MP4 whose index lies behind its samples is read
            // to its end first), which would otherwise end playback at the first empty track.
            m_endOfData = false;
            if (before == kSeeking)
                Raise(kEvSeekDone);
            m_nextSecond = 0;
            break;
        }
        case kTmxProtoSeekFailed: {
            const uint32_t before = m_state;
            m_state = kReady;
            if (before == kSeeking)
                Raise(kEvSeekFailed);
            break;
        }
        default:
            break;
    }
    return 0;
}

bool TesmoEngine::OnProtocolData(const uint8_t* data, int length, int64_t position, int64_t total)
{
    Guard guard(m_lock);
    if (m_state == kSeeking || !m_demuxer)
        return false;
    // Kept for OnPlayTime, which passes it as position and total when it sends the empty block
    // that marks the end.
    m_sourceSize = total;
    return m_demuxer->Input(data, length, position, total);
}

int TesmoEngine::OnProtocolConnTime(int ms)
{
    Guard guard(m_lock);
    if (!m_demuxer) {
        TMX_LOG_ERROR("OnProtocolConnTime [%d],, NULL == m_pDemuxer", ms);
        return 0;
    }
    m_demuxer->OnProtocolConnTime(ms);
    return 0;
}

int TesmoEngine::OnProtocolAVTimeStamp(int audioMs, int videoMs)
{
    Guard guard(m_lock);
    if (!m_demuxer) {
        TMX_LOG_ERROR("OnProtocolAVTimeStamp [%d, %d], NULL == m_pDemuxer", audioMs, videoMs);
        return 0;
    }
    m_demuxer->OnProtocolAVTimeStamp(audioMs, videoMs);
    return 0;
}

int TesmoEngine::OnDemuxMediaInfo(const TmxMediaInfo* info)
{
    if (!info)
        return 0;
    m_media = *info;
    // With a codec that is not accepted the source is only paused, and the engine waits for the
    // caller to close. Tearing down here would delete the demuxer that is making this call.
    if (AcceptedAudio(m_media.audioCodec) && AcceptedVideo(m_media.videoCodec)) {
        Raise(kEvMediaInfo);
    } else {
        if (m_source)
            m_source->Pause();
        Raise(kEvUnsupported);
    }
    if (m_source)
        m_source->SetBitrate(static_cast<uint32_t>(m_config.field[kTmxCfgBitrate]));
    return 0;
}

int TesmoEngine::OnDemuxContentInfo(const TmxContentInfo* info)
{
    if (info)
        m_content = *info;
    return 0;
}

bool TesmoEngine::OnDemuxPacket(TmxPacket* packet)
{
    if (!packet)
        return false;
    const int32_t id = packet->GetTrackId();
    // True also stands for a dropped packet, since false means "not now": a packet with an
    // impossible track would be refused for good.
    if (id < 0 || id > 1) {
        TMX_LOG_ERROR("OnDemuxPacket Track ID Error");
        return true;
    }
    if (m_discard[id])
        return true;
    // The renderer is the last thing SetupTrack makes, so while it is missing each packet tries
    // the setup again.
    if (!m_renderers[id] && !SetupTrack(packet, id))
        return false;
    if (m_discard[id] || !m_tracks[id])
        return true;  // dropped, or the engine closed itself
    return m_tracks[id]->Add(packet);
}

// Makes what track `id` needs before its first packet is filed: the track, its decode engine and
// its renderer. A track of a kind that nothing here decodes or shows (no decoder for its codec,
// decoding switched off in the configuration, no video output for the colour space) takes its
// packets and drops them, so that it never fills the shared track pool and starves the other track.
// False when the packet is not taken now.
bool TesmoEngine::SetupTrack(TmxPacket* packet, int id)
{
    const uint32_t type = packet->Header().type;
    const uint32_t kind = TmxMediaTypeOf(type);
    if (kind == kTmxMediaVideo && m_suspended)
        return false;
    // A track made by an earlier attempt is kept, so the codec is checked once and not with each
    // refused packet.
    if (!m_tracks[id]) {
        const int32_t selector =
            kind == kTmxMediaAudio ? m_config.field[kTmxCfgAudioDecode] : m_config.field[kTmxCfgVideoDecode];
        bool shown = selector != 0 && (kind == kTmxMediaAudio || kind == kTmxMediaVideo);
        if (shown && kind == kTmxMediaVideo && m_config.field[kTmxCfgColorSpace] == 0)
            shown = false;
        if (shown)
            shown = Decodable(type, m_config.field[kTmxCfgVideoDecode]);
        // MPEG audio: only the layers the decoder decodes (the first packet tells).
        if (shown && type == kTmxAudioMpeg)
            shown = TmxMp123Decodes(packet->GetPacketDataAddr(), packet->GetLength());
        if (!shown) {
            TMX_LOG_ERROR("Track %d of type 0x%x is not decoded here; its packets are dropped", id, type);
            m_discard[id] = true;
            return true;
        }
        // One pool serves both tracks, whereas each decode engine has its own.
        if (!m_trackPool)
            m_trackPool = new (std::nothrow) TmxMemPool(kTrackPoolBytes);
        m_tracks[id] =
            m_trackPool ? TmxTrack::Create(this, m_trackPool, static_cast<uint32_t>(id), type) : nullptr;
        if (!m_tracks[id])
            return false;
        m_tracks[id]->SetReportStep(m_reportStep);
        // Makes sound the reference for the buffered time after a seek inside the tracks.
        if (kind == kTmxMediaAudio)
            m_hasAudio = true;
    }
    TmxTrack* track = m_tracks[id];
    if (!m_decoders[id]) {
        if (!m_decodePools[id])
            m_decodePools[id] = new (std::nothrow) TmxMemPool(kDecodePoolBytes);
        if (!m_decodePools[id])
            return false;
        if (kind == kTmxMediaAudio) {
            auto* audio = new (std::nothrow)
                TmxAudioDecodeEngine(this, m_decodePools[id], track, m_config.field[kTmxCfgAudioDecode]);
            // The first format comes from the media info; OnAudioFormat replaces it when another
            // one is reported.
            if (audio)
                audio->SetFormat(m_media.sampleRate, m_media.channels, kAudioPacketMs);
            m_decoders[id] = audio;
        } else {
            auto* video = new (std::nothrow)
                TmxVideoDecodeEngine(this, m_decodePools[id], track, m_config.field[kTmxCfgVideoDecode]);
            if (video)
                video->ReserveOutput();
            m_decoders[id] = video;
        }
        if (!m_decoders[id] || !m_decoders[id]->Start()) {
            TMX_LOG_ERROR("DecodeEngine Start Failed");
            return false;
        }
    }
    const bool made = kind == kTmxMediaVideo ? MakeVideoRenderer(id) : MakeAudioRenderer(id);
    // Without a renderer the packet counts as taken only when its track is now dropped or the
    // engine is closing. In other cases it is refused, and a later packet tries again.
    if (!made)
        return m_discard[id] || m_state == kClosing;
    track->SetRenderer(m_renderers[id]);
    if (m_playback)
        m_playback->Attach(m_renderers[id]);
    return true;
}

TmxRenderGeometry TesmoEngine::VideoGeometry(bool fieldsWhenSet) const
{
    const int32_t* f = m_config.field;
    // With fieldsWhenSet the configured output size counts only if both sides are set: for
    // 1280x720 media and a configured 640x0 the output is 1280x720. Without it the fields are
    // passed as they are, 640x0.
    const bool useFields = !fieldsWhenSet || (f[kTmxCfgOutWidth] != 0 && f[kTmxCfgOutHeight] != 0);
    return {m_media.width,
            m_media.height,
            useFields ? f[kTmxCfgOutWidth] : m_media.width,
            useFields ? f[kTmxCfgOutHeight] : m_media.height,
            f[kTmxCfgPosX],
            f[kTmxCfgPosY],
            f[kTmxCfgDither],
            f[kTmxCfgColorSpace]};
}

// The audio output's delay as the video renderer is held back by it: lowered for the decoder
// selectors 7 and 8 (unless that leaves nothing).
int32_t TesmoEngine::LoweredAudioDelay()
{
    TmxAudioRenderer* audio = AudioRenderer();
    int32_t delay = audio ? audio->GetOutputDelay() : 0;
    const int32_t selector = m_config.field[kTmxCfgVideoDecode];
    // With selector 7 a delay of 400 becomes 150. A delay of 250 would become 0, so it stays 250.
    const int32_t lowered = selector == 7 ? delay - 250 : selector == 8 ? delay - 350 : delay;
    if (lowered != 0)
        delay = lowered;
    return delay;
}

bool TesmoEngine::MakeVideoRenderer(int id)
{
    TmxVideoRenderer* video = TmxCreateVideoRenderer(this, m_config.field[kTmxCfgColorSpace]);
    if (!video) {
        // No output for this colour space: the track's packets are dropped from now on.
        delete m_decoders[id];
        m_decoders[id] = nullptr;
        // The decode engine above was created with this track, so it had to go first.
        delete m_tracks[id];
        m_tracks[id] = nullptr;
        m_discard[id] = true;
        return false;
    }
    m_renderers[id] = video;
    video->SetMode(m_config.field[kTmxCfgVideoRender]);
    if (!video->Open(m_config.window, VideoGeometry(false))) {
        Raise(kEvVideoOutFailed);
        // Close only asks the worker. This runs inside a call of the demuxer, which a teardown on
        // the spot would delete; the renderer that did not open stays in its slot until then.
        Close();
        return false;
    }
    // Sound and picture can be set up in either order. Whichever renderer comes second sets the
    // delay: here when the sound is there already, at the end of MakeAudioRenderer otherwise.
    if (AudioRenderer())
        video->SetAudioDelay(LoweredAudioDelay());
    video->Attach(m_decoders[id]);
    return true;
}

bool TesmoEngine::MakeAudioRenderer(int id)
{
    auto* audio = new (std::nothrow) TmxAudioRenderer(MakeAudioDevice());
    if (!audio)
        return false;
    m_renderers[id] = audio;
    audio->Attach(m_decoders[id]);
    audio->SetMode(m_config.field[kTmxCfgAudioRender]);
    // Sources that report no sample size get 16 bits. The output always receives PCM, whatever
    // codec the track has.
    const TmxAudioFormat format{m_media.channels, m_media.bitsPerSample ? m_media.bitsPerSample : 16,
                                m_media.sampleRate, static_cast<int32_t>(kTmxAudioPcm)};
    // As with the video output, a failure is reported and the closing is left to the worker.
    if (!audio->Open(format)) {
        Raise(kEvAudioOutFailed);
        Close();
        return false;
    }
    audio->SetVolume(m_config.field[kTmxCfgVolume]);
    audio->SetSpectrum(m_config.field[kTmxCfgSpectrumOn], static_cast<const int32_t*>(m_config.spectrum));
    audio->SetEqualizer(m_config.field[kTmxCfgEqualiserOn],
                        static_cast<const TmxEqRecord*>(m_config.equaliser));
    for (int other = 0; other < 2; ++other) {
        if (TmxVideoRenderer* video = VideoRenderer(other))
            video->SetAudioDelay(LoweredAudioDelay());
    }
    return true;
}

TmxAudioDevice* TesmoEngine::MakeAudioDevice()
{
    // A device maker in the setup takes the place of the platform's device and gets its own
    // context back.
    return m_setup.makeAudioDevice ? m_setup.makeAudioDevice(m_setup.context) : TmxCreateAudioDevice();
}

TmxVideoRenderer* TesmoEngine::VideoRenderer(int id) const
{
    TmxRenderer* renderer = m_renderers[id];
    // GetType decides whether the cast is valid; an empty slot or one that holds sound gives null.
    // The id must be 0 or 1, as it is not checked here.
    return renderer && renderer->GetType() == kTmxMediaVideo ? static_cast<TmxVideoRenderer*>(renderer)
                                                             : nullptr;
}

TmxAudioRenderer* TesmoEngine::AudioRenderer() const
{
    for (TmxRenderer* renderer : m_renderers) {
        if (renderer && renderer->GetType() == kTmxMediaAudio)
            return static_cast<TmxAudioRenderer*>(renderer);
    }
    return nullptr;
}

bool TesmoEngine::OnDemuxSeekSource(int64_t position)
{
    return m_source && m_source->Seek(static_cast<int32_t>(position));
}

int TesmoEngine::OnDemuxError(int code)
{
    if (code == 401) {
        if (m_source)
            m_source->Pause();
        Raise(kEvSeekFailed);
    } else if (code == 4095) {
        // The WAV demuxer reports this code for a header it cannot use. The pipeline stays until
        // the caller closes; codes other than these two are ignored.
        if (m_source)
            m_source->Pause();
        Raise(kEvUnsupported);
    }
    return 0;
}

int TesmoEngine::OnAudioFormat(int sampleRate, int channels, int packetMs)
{
    for (int id = 0; id < 2; ++id) {
        if (m_tracks[id] && m_tracks[id]->MediaType() == kTmxMediaAudio) {
            // The cast holds because SetupTrack gives an audio track no other kind of decode
            // engine.
            if (m_decoders[id])
                static_cast<TmxAudioDecodeEngine*>(m_decoders[id])->SetFormat(sampleRate, channels, packetMs);
            break;
        }
    }
    return 0;
}

int TesmoEngine::OnTrackBuffered(int bufferedMs, void* track)
{
    if (m_state == kIdle || !track)
        return 0;
    const uint32_t type = static_cast<TmxTrack*>(track)->MediaType();
    // The kind of track that reports first after an opening is the only one heard. Sound and video
    // are buffered to different depths, and m_buffered would jump between them.
    if (m_firstBufferingType == kNoBufferingType)
        m_firstBufferingType = type;
    if (type != m_firstBufferingType || bufferedMs < 0)
        return 0;
    // A track can hold slightly more than the stated length; the caller is not told more than the
    // media's duration.
    if (m_media.durationMs > 0 && bufferedMs > m_media.durationMs)
        bufferedMs = m_media.durationMs;
    m_buffered = bufferedMs;
    Raise(kEvBuffered);
    return 0;
}

int TesmoEngine::OnTrackFlush(void* track)
{
    if (m_state == kIdle)
        return 0;
    for (int id = 0; id < 2; ++id) {
        // The track is only compared, so an unknown pointer does nothing. Decoded output goes
        // first, then what the renderer has taken from it.
        if (track && m_tracks[id] == track) {
            if (m_decoders[id])
                m_decoders[id]->Flush();
            if (m_renderers[id])
                m_renderers[id]->Release();
        }
    }
    return 0;
}

int TesmoEngine::OnPlayTime(int ms)
{
    if (m_state == kIdle || ms < 0)
        return 0;
    const int32_t duration = m_media.durationMs;
    // Once the source has ended no data arrives to wake a demuxer that refused a packet, so the
    // play clock does it. With a duration of 0 the difference is never above 0, and the test holds
    // at any time after the end of the source.
    if (m_endOfData && duration - ms < 5000 && m_demuxer && !m_demuxer->IsAccepting()) {
        // What the demuxer still holds comes out with an empty block at the end of the source.
        const uint8_t empty[10] = {};
        OnProtocolData(empty, 0, m_sourceSize, m_sourceSize);
        // If the demuxer accepts again after the first block, a second one lets it go on with what
        // it still has buffered.
        if (m_demuxer && m_demuxer->IsAccepting())
            OnProtocolData(empty, 0, m_sourceSize, m_sourceSize);
    }
    if (duration > 0 && ms >= duration - 100) {
        // Within 100 ms of the end the play time is the duration. The clock is stopped only once
        // it reaches the duration (or a renderer runs dry), so that the last pictures and sound,
        // due in those 100 ms, are still played.
        if (!m_atEnd) {
            // Lets the event out once. With a duration of 10000, the tick at 9900 reports 10000;
            // one at 9950 adds nothing, and the one at 10000 stops the playback.
            m_atEnd = true;
            m_playTime = duration;
            m_buffered = 0;
            Raise(kEvSecond);
        }
        // The sound already written still plays out before the end is reported.
        if (ms >= duration && m_state == kPlaying && m_playback)
            m_playback->Stop(true);
        return 0;
    }
    m_playTime = ms;
    // One event for each new second: at 2350 the counter goes to 3, and the next event waits for
    // 3000. A clock that leaps over several seconds raises a single event.
    if (ms / 1000 >= m_nextSecond) {
        m_nextSecond = ms / 1000 + 1;
        Raise(kEvSecond);
    }
    return 0;
}

int TesmoEngine::OnPlayStart()
{
    if (m_state == kIdle)
        return 0;
    m_state = kPlaying;
    Raise(kEvPlayStarted);
    return 0;
}

int TesmoEngine::OnPlayStop()
{
    if (m_state == kIdle)
        return 0;
    // While seeking or closing the state belongs to the worker's job and must not fall back to
    // kReady here.
    if (m_state == kSeeking)
        m_buffered = 0;
    else if (m_state != kClosing)
        m_state = kReady;
    // At the end of the data, a play that stops with a track run dry has played all there is; so
    // has one without any track, of a stream none of whose frames made a packet (a damaged file):
    // asked to play again it would only stop again at once.
    bool drained = true;
    for (TmxTrack* track : m_tracks) {
        if (track) {
            drained = false;
            break;
        }
    }
    for (TmxTrack* track : m_tracks) {
        if (track && track->BufferedCount() == 0)
            drained = true;
    }
    const int32_t duration = m_media.durationMs;
    // A stop within the last second also counts as the end, even if tracks still hold packets:
    // with a duration of 10000, any play time from 9000 on. Short media, up to 1000 ms, need the
    // drained test, as the limit would otherwise be 0 or less.
    if ((m_endOfData && drained) || (duration > 1000 && m_playTime >= duration - 1000)) {
        DrawLastPictures();
        // The position reported last is the full duration, so a progress display does not stop
        // just short of the end.
        m_playTime = duration;
        Raise(kEvSecond);
        Raise(kEvPlayEnded);
    } else {
        Raise(kEvPlayStopped);
    }
    return 0;
}

// At the end the clock stops as soon as one renderer runs dry, typically the sound a few pictures
// before the video ends. The pictures still queued are decoded and drawn now, one a step, so that
// the last picture of the media is the one left on the screen. Each step draws with an unset clock
// (the next picture is on time): drawing up to the duration would skip pictures as late whenever
// the duration is not the media's (a transport stream read from a file reports its byte count).
void TesmoEngine::DrawLastPictures()
{
    // A bound on the work done inside the stop: at most 64 steps for each video track, even if the
    // decode engine keeps giving output.
    constexpr int kMaxPictures = 64;
    for (int id = 0; id < 2; ++id) {
        TmxVideoRenderer* video = VideoRenderer(id);
        TmxDecodeEngine* decoder = m_decoders[id];
        if (!video || !decoder)
            continue;
        for (int i = 0; i < kMaxPictures; ++i) {
            int32_t end = -1;
            video->RenderUpTo(&end);  // past the audio delay: these pictures are due now
            // Called directly to decode the next picture. If there is no output after it, nothing
            // is left to draw.
            decoder->OnTime();
            if (decoder->OutCount() == 0)
                break;
        }
    }
}

int TesmoEngine::OnVideoFrame()
{
    // The callback's answer is passed back to the caller, unlike the other notifications, which
    // drop it.
    return Raise(kEvVideoFrame);
}

bool TesmoEngine::CreateTimer(TmxTimer** timer, TmxNotify* owner)
{
    if (!m_server || !m_owners || !timer)
        return false;
    Guard guard(m_lock);
    for (int i = 0; i < TmxTimerServer::kSlots; ++i) {
        TimerOwner& slot = m_owners[i];
        if (slot.owner || slot.timer)
            continue;
        // The owner is set before the timer exists, so that even its first tick finds whom to
        // call; if no timer is made, the slot is freed again.
        slot.owner = owner;
        if (!m_server->NewTimer(timer, &slot) || !*timer) {
            slot.owner = nullptr;
            return false;
        }
        slot.timer = *timer;
        return true;
    }
    return false;
}

// Runs without the lock while the engine is going (the timer thread may be waiting for it inside a
// tick that DeleteTimer waits for); otherwise its callers hold it.
int TesmoEngine::DestroyTimer(TmxTimer** timer)
{
    if (!m_server || !timer || !*timer)
        return -1;
    TimerOwner* slot = nullptr;
    // Looked up before DeleteTimer, which gets the caller's pointer by address and may change it.
    for (int i = 0; m_owners && i < TmxTimerServer::kSlots; ++i) {
        if (m_owners[i].timer == *timer)
            slot = &m_owners[i];
    }
    const bool deleted = m_server->DeleteTimer(timer);
    // Freed only after the deletion: CreateTimer could otherwise give the slot to another owner
    // while a tick of the old timer still uses it.
    if (slot) {
        slot->owner = nullptr;
        slot->timer = nullptr;
    }
    return deleted ? 0 : -1;
}

int TesmoEngine::GetBufferedPosition()
{
    Guard guard(m_lock);
    return m_playTime + m_buffered;
}

int TesmoEngine::OnVideoSize(int width, int height)
{
    // The new size replaces the one in the media info, so later geometries and GetMediaInfo follow
    // it.
    m_media.width = width;
    m_media.height = height;
    for (int id = 0; id < 2; ++id) {
        if (TmxVideoRenderer* video = VideoRenderer(id)) {
            const int32_t* f = m_config.field;
            // When this field is set, the output keeps its configured size and the new picture is
            // scaled into it; otherwise the output takes the size of the picture.
            const bool keep = f[kTmxCfgKeepOutSize] != 0;
            video->Invalidate();
            video->SetGeometry(
                {width, height, keep ? f[kTmxCfgOutWidth] : width, keep ? f[kTmxCfgOutHeight] : height,
                 f[kTmxCfgPosX], f[kTmxCfgPosY], f[kTmxCfgDither], f[kTmxCfgColorSpace]},
                m_config.window);
            video->SetMode(f[kTmxCfgVideoRender]);
            break;
        }
    }
    return 0;
}

int TesmoEngine::OnDemuxerNotify()
{
    Guard guard(m_lock);
    // Has to come before the first bytes of the new segment, because a transport-stream demuxer
    // ends the units it is still gathering here.
    if (m_demuxer)
        m_demuxer->OnNewSegment();
    return 0;
}
