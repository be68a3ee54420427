// The source for HTTP live streaming ("http://" URLs containing ".m3u8"). It downloads the playlist
// of the URL, for a master playlist the media playlist of the variant it chooses, then the media
// segments one after another, each with a fresh handle of the HTTP core. Segment bytes collect in
// one 2048000-byte queue and go to the engine in pieces of at most 40960 bytes per 50 ms tick
// (about 800 kB/s); a download stops at 1638400 queued bytes and resumes with a range at 614400 or
// less. Finished (VOD) and live playlists are handled; a live stream starts three segments from
// the end of its playlist, or at the first segment dated at or after the "&seekto=" time of the URL.
// The variant is chosen by measured throughput and buffer level: the lowest first, then one level
// up at a time, any number of levels down.
//
// Everything is driven by the timer: one OnTime every 50 ms does at most one step of work (`step`:
// 1 retry or resume, 2 next segment, 3 follow a redirect, 4 stop the download). `op` says what the
// current download is: 1 top playlist, 2 segment requested, 3 segment request sent, 4 media
// playlist, 5 segment download stopped. Results to the owner: 100 no playlist, 200 top playlist
// loaded, 300 no further segment, 304 no usable variant bandwidth, 500 download failed for good,
// 700 first good answer after a seek; OnDemuxerNotify on a variant switch or a live jump.
//
// Threads: HTTP events on the socket layer's threads, OnTime on the engine's timer thread, the
// operations on the engine's worker. One lock guards the fields; an HTTP handle is destroyed only
// outside it (its workers may be waiting for it), and events of a handle already given up are
// dropped. Events never call the owner: what they report goes out at the next tick.
//
// Outside input is bounded: playlist and segment URIs of more than 1023 characters, and segment
// URIs of another scheme than "http://", are refused; a playlist holds at most kMaxSegments
// segments and the master at most kMaxVariants variants.
#pragma once

#include "media/vidora/Common/TmxQueue.h"
#include "media/vidora/Protocol/File/TmxProtocol.h"
#include "media/vidora/Protocol/HttpNew/CoreHttp.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class TmxTimer;

struct TmxHlsDateTime
{
    int32_t year, month, day, hour, minute, second;
};

struct TmxHlsSegment
{
    int32_t duration = 0;  // whole seconds
    int32_t seq = 0;
    uint64_t size = 0;      // the Content-Length of its download, 0 until known
    uint64_t received = 0;  // bytes queued
    uint64_t fed = 0;       // bytes handed to the engine
    uint32_t requestedAt = 0;
    uint32_t downloadMs = 0;
    int64_t rate = 0;  // bits per second
    bool hasPdt = false;
    TmxHlsDateTime pdt{};
    std::string url;
};

struct TmxHlsPlaylist
{
    int32_t bandwidth = 0;
    bool endList = false;
    int32_t targetMs = 0;
    int32_t currentSeq = -1;
    uint32_t loadedAt = 0;
    bool waiting = false;
    int32_t firstSeq = 0;
    int32_t refreshMs = 0;
    bool loaded = false;
    std::string url;
    std::vector<TmxHlsSegment> segments;
};

// What parsing playlists builds up: the playlist records and what they tell the source.
struct TmxHlsPlaylists
{
    static constexpr size_t kMaxSegments = 100000;
    static constexpr size_t kMaxVariants = 64;
    static constexpr size_t kMaxUri = 1023;

    std::vector<TmxHlsPlaylist> variants;
    bool isMaster = false;
    int64_t totalMs = 0;
    int32_t estimatorTargetMs = 0;
    bool hasPdt = false;  // firstPdt and lastPdt are set
    TmxHlsDateTime firstPdt{};
    TmxHlsDateTime lastPdt{};
};

// Parses playlist text into `record` (an index into lists->variants), or with -1 as the top
// playlist of `sourceUrl`. 0 success, 1 not a playlist, 11 no text. Relative URIs resolve against
// the URL of the playlist they are in.
int TmxHlsParsePlaylist(TmxHlsPlaylists* lists, const char* text, int length, int record,
                        const std::string& sourceUrl, uint32_t nowMs);
// A URI line resolved against `base`: "" when it cannot be used.
std::string TmxHlsResolve(const std::string& line, const std::string& base);
// "YYYY-MM-DDThh:mm:ss[.fff]" ending in "Z" or a zone offset (kept as written, not applied); false
// when a separator is missing or a value is out of range.
bool TmxHlsParseDateTime(const char* text, TmxHlsDateTime* out);
// The 14 digits YYYYMMDDhhmmss of "&seekto="; false when they are not a valid time.
bool TmxHlsParseSeekTo(const char* text, TmxHlsDateTime* out);

// The throughput estimator behind the variant choice, one per source.
struct TmxHlsEstimator
{
    int64_t curBandwidth = 0;
    int64_t rate = 0;
    int32_t segmentMs = 0;
    int32_t targetMs = 0;
    int32_t bufferedMs = 0;
    double alpha = 0.3;
    std::vector<int32_t> levels;
    int32_t maxBandwidth = 0;
    bool sortLevels = true;
    double previous = 0;  // the last estimate

    // The bandwidth to use next, 0 when none is usable.
    int64_t Decide();
};

class TmxHLSProtocol : public TmxProtocol, public TmxNotify
{
public:
    static constexpr uint32_t kPeriodMs = 50;
    static constexpr int32_t kQueueBytes = 2048000;
    static constexpr int32_t kStopAt = 1638400;
    static constexpr int32_t kResumeAt = 614400;
    static constexpr int32_t kPieceBytes = 40960;
    static constexpr uint32_t kBusyPauseMs = 2000;
    static constexpr int kRetryLimit = 30;

    TmxHLSProtocol(TmxNotify* owner, const char* url, HttpSocketMaker makeSocket = nullptr,
                   void* context = nullptr);
    ~TmxHLSProtocol() override;

    bool Open() override;
    bool Seek(int32_t positionMs) override;
    bool Pause() override { return true; }
    bool Resume() override { return true; }
    bool Close() override;
    bool SetBitrate(uint32_t) override { return true; }
    bool SetMaxBandwidth(int32_t value) override;
    int32_t GetRealBandwidth() override;
    int32_t GetCurrentSrcBandwidth() override;
    bool GetProgramDateTime(int32_t* first, int32_t* last) override;
    bool GetPlayUrl(TmxPlayUrl* out, int32_t playMs) override;
    int OnTime() override;

    // The URL the source downloads from (without its "&seekto=" part).
    std::string SourceUrl();
    int Current();
    int64_t TotalMs();

private:
    struct Ticket
    {
        TmxHLSProtocol* self;
        uint64_t id;
    };
    struct Retired
    {
        HttpHandle* handle;
        Ticket* ticket;
    };
    class Section;

    static int OnHttp(int code, void* a, void* b, void* user);
    void HttpEvent(Ticket* ticket, int code, void* a, void* b);
    int Request(const std::string& url, uint64_t rangeStart);
    void GiveUp();
    TmxHlsSegment* InUse();
    TmxHlsPlaylist* Usable();
    // The segment for time t (seconds, t >= 0) or the next one (t < 0); null when none. Moves the
    // playlist's currentSeq and lastSeq.
    TmxHlsSegment* Select(int32_t t, bool next);
    int ChooseVariant();
    void SetUpEstimator();
    // 8 stop, 0 go on.
    int ProcessPending();
    // -1 nothing to hand over, 0 refused, 1 handed over.
    int Feed();
    void Say(int code) { m_reports.push_back(code); }
    void Flush();
    // Arms one OnTime after `ms` and counts it.
    void Arm(uint32_t ms);
    // Work that waited for an answer can go on now: one extra OnTime at once, beside the tick
    // that is already due. Nothing while the timer is stopped or an extra one is on its way.
    void Kick();

    std::recursive_mutex m_lock;
    int m_depth = 0;
    bool m_closing = false;  // destruction has begun
    std::vector<Retired> m_retired;
    HttpSocketMaker m_makeSocket;
    void* m_socketContext;
    HttpHandle* m_http = nullptr;
    Ticket* m_ticket = nullptr;
    uint64_t m_requestId = 0;
    TmxTimer* m_timer = nullptr;
    TmxQueue m_queue;
    std::vector<int> m_reports;
    int m_notifies = 0;  // OnDemuxerNotify calls to make

    std::string m_source;
    TmxHlsPlaylists m_lists;
    int m_current = 0;
    uint64_t m_expected = 0;
    int m_code = 0;
    int m_op = 1;
    int m_step = 0;
    uint32_t m_busySince = 0;
    int m_retries = 0;
    bool m_seekNotify = false;
    int32_t m_lastSeq = -1;
    TmxHlsEstimator m_estimator;
    bool m_estimatorReady = false;
    bool m_hasSeekTarget = false;
    TmxHlsDateTime m_seekTarget{};
    int64_t m_measuredRate = 0;
    uint64_t m_skip = 0;  // bytes of an answer that ignored the range, already queued before
    uint64_t m_rangeStart = 0;
    std::string m_location;
    // OnTime calls armed and not yet run: the regular tick, and at most one extra from Kick. Only
    // the last one to run re-arms, so a single tick goes on.
    int m_armed = 0;
    bool m_halted = false;  // a step stopped the timer for good
    // When the last piece went to the owner: pieces stay at least one period apart, extra ticks
    // or not.
    uint32_t m_lastFedAt = 0;
    bool m_fedAny = false;
    bool m_endDue = false;  // the last segment is handed over, the end block not yet taken
    int32_t m_pdt[2][6] = {};
    std::string m_playUrls[3];
};
