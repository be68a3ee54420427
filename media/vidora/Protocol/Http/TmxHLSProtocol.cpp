/*
 * Plays an HLS presentation as one stream: it loads the playlists, picks a variant, downloads its
 * segments one after another and hands their bytes to the owner in paced pieces. HTTP events fill
 * the queue, parse finished playlists and leave the next action in m_step or an outcome in m_code.
 * The timer's OnTime carries these out, feeds the owner and delivers the reports. Both sides share
 * their state under m_lock, taken through Section, which also delays the destruction of abandoned
 * HTTP handles. Open has to come first, since it requests the top playlist and starts the ticks.
 */
#include "media/vidora/Protocol/Http/TmxHLSProtocol.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxUtil.h"
#include "media/vidora/System/TmxTimer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

// Compares two date-times by year, month, day, then time of day; <0, 0, >0.
int Compare(const TmxHlsDateTime& a, const TmxHlsDateTime& b)
{
    const int32_t x[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
    const int32_t y[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
    for (int i = 0; i < 6; ++i) {
        // The first differing field decides: May 31 against June 1 is settled by the month, and
        // the day is not looked at.
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}

}  // namespace

// Holds m_lock for a scope and counts nested scopes, because the owner can call back into the
// source while OnTime is feeding it; the lock must therefore allow the same thread to take it
// again. Abandoned handles are destroyed only when the outermost scope ends, and only if that
// scope permits it. HttpEvent does not, so a handle is never destroyed from inside its own
// callback but waits for a later scope.
class TmxHLSProtocol::Section
{
public:
    Section(TmxHLSProtocol* self, bool mayDestroy) : m_self(self), m_mayDestroy(mayDestroy)
    {
        m_self->m_lock.lock();
        ++m_self->m_depth;
    }
    ~Section()
    {
        std::vector<Retired> done;
        // The decrement comes first so that it also happens in scopes that may not destroy. The
        // list is taken under the lock but emptied after unlocking, so HttpDestroy runs without
        // this scope's hold on it.
        if (--m_self->m_depth == 0 && m_mayDestroy)
            done.swap(m_self->m_retired);
        m_self->m_lock.unlock();
        for (Retired& r : done) {
            // The ticket outlives its handle, because events of that handle still carry the
            // ticket's address.
            HttpDestroy(&r.handle);
            delete r.ticket;
        }
    }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

private:
    TmxHLSProtocol* m_self;
    bool m_mayDestroy;
};

TmxHLSProtocol::TmxHLSProtocol(TmxNotify* owner, const char* url, HttpSocketMaker makeSocket, void* context)
    : TmxProtocol(owner, url), m_makeSocket(makeSocket), m_socketContext(context), m_queue(kQueueBytes)
{
    m_source = m_url;
    // The seekto value is a date at which a live stream should start. Everything from there on is
    // cut from m_source, so a.m3u8?x=1&seekto=V is requested as a.m3u8?x=1, while m_url keeps the
    // whole text.
    const size_t seekto = m_source.find("&seekto=");
    if (seekto != std::string::npos) {
        const size_t eq = m_source.find('=', seekto);
        const std::string value = m_source.substr(eq + 1);
        m_hasSeekTarget = value.size() >= 14 && TmxHlsParseSeekTo(value.c_str(), &m_seekTarget);
        if (!m_hasSeekTarget) {
            TMX_LOG_ERROR(" parse playseek failed! ");
            m_seekTarget = TmxHlsDateTime{};
        }
        m_source.erase(seekto);
    }
    // Without a timer the object still exists, but Open and Seek return false.
    if (m_owner && m_owner->CreateTimer(&m_timer, this) && m_timer)
        m_timer->SetWeight(3);
    else
        m_timer = nullptr;
}

TmxHLSProtocol::~TmxHLSProtocol()
{
    {
        // From here on HTTP events touch nothing: the timer whose clock they read goes next.
        Section section(this, false);
        m_closing = true;
    }
    // Called with the lock released, so that an OnTime already under way can take it and finish.
    if (m_timer && m_owner)
        m_owner->DestroyTimer(&m_timer);
    // This scope ends before the members are destroyed, so the last request and all retired ones
    // are gone while the lock and the lists still exist.
    Section section(this, true);
    GiveUp();
}

std::string TmxHLSProtocol::SourceUrl()
{
    Section section(this, true);
    return m_source;
}

int TmxHLSProtocol::Current()
{
    Section section(this, true);
    return m_current;
}

int64_t TmxHLSProtocol::TotalMs()
{
    Section section(this, true);
    return m_lists.totalMs;
}

// Retires the current request rather than destroying it, as the caller holds the lock. With
// m_ticket cleared, HttpEvent ignores whatever the old handle still reports.
void TmxHLSProtocol::GiveUp()
{
    if (m_http)
        m_retired.push_back({m_http, m_ticket});
    m_http = nullptr;
    m_ticket = nullptr;
}

// Replaces the current request with a GET for url. It returns 0 once the request is sent, 6 if the
// URL is too long or sending fails, and 9 if an object cannot be made; only 9 is also left in
// m_code, so callers have to look at the result for the rest. Call it with the lock held.
int TmxHLSProtocol::Request(const std::string& url, uint64_t rangeStart)
{
    GiveUp();
    if (url.size() > TmxHlsPlaylists::kMaxUri)
        return 6;
    m_ticket = new (std::nothrow) Ticket{this, ++m_requestId};
    if (!m_ticket) {
        m_code = 9;
        return 9;
    }
    m_http = HttpCreateOn(m_makeSocket, m_socketContext, &TmxHLSProtocol::OnHttp, 0, m_ticket);
    if (!m_http) {
        delete m_ticket;
        m_ticket = nullptr;
        m_code = 9;
        return 9;
    }
    HttpRequest request{};
    request.method = kHttpGet;
    HttpSetRequest(m_http, &request);
    HttpAddHeader(m_http, "Accept", "*/*");
    HttpAddHeader(m_http, "Connection", "Keep-Alive");
    HttpAddHeader(m_http, "User-Agent", "TESMO ENGINE/1.0");
    // An open-ended range resumes a segment: with 600 bytes received the header reads bytes=600-.
    // A start of 0 sends no header and asks for the whole resource.
    if (rangeStart != 0)
        HttpAddHeader(m_http, "Range", ("bytes=" + std::to_string(rangeStart) + "-").c_str());
    m_rangeStart = rangeStart;
    m_skip = 0;
    m_location.clear();
    if (HttpSend(m_http, url.c_str(), nullptr, 0) != kHttpOk)
        return 6;
    return 0;
}

bool TmxHLSProtocol::Open()
{
    Section section(this, true);
    if (!m_owner || !m_timer)
        return false;
    // m_op tells what the download is for: 1 is the top playlist, 4 a media playlist loaded or
    // refreshed later, 2 and 3 a segment before and after its request has gone out, and 5 a
    // segment download cut off because the queue was full.
    m_op = 1;
    if (Request(m_source, 0) != 0)
        return false;
    Arm(kPeriodMs);
    return true;
}

bool TmxHLSProtocol::Seek(int32_t positionMs)
{
    Section section(this, true);
    if (!m_owner || !m_timer || positionMs < 0)
        return false;
    // Works on whole seconds, so 12900 ms looks for the segment that covers second 12. Nothing has
    // been changed yet if no segment is found.
    TmxHlsSegment* segment = Select(positionMs / 1000, false);
    if (!segment)
        return false;
    const std::string url = segment->url;
    m_op = 2;
    m_step = 0;
    m_endDue = false;
    m_queue.Reset();
    // The counters restart in every variant, since the queue was emptied and a segment played
    // before has to be downloaded and fed again from its first byte.
    for (TmxHlsPlaylist& p : m_lists.variants) {
        for (TmxHlsSegment& s : p.segments)
            s.received = s.fed = 0;
    }
    // The seek is reported as done only when the new segment's response head is accepted.
    m_seekNotify = true;
    if (Request(url, 0) != 0)
        return false;
    if (TmxHlsSegment* s = InUse())
        s->requestedAt = m_timer->GetTime();
    return true;
}

bool TmxHLSProtocol::Close()
{
    Section section(this, true);
    GiveUp();
    m_lists = TmxHlsPlaylists{};
    m_queue.Reset();
    m_estimator.levels.clear();
    m_hasSeekTarget = false;
    m_endDue = false;
    m_reports.clear();
    return true;
}

bool TmxHLSProtocol::SetMaxBandwidth(int32_t value)
{
    Section section(this, true);
    m_estimator.maxBandwidth = value;
    return true;
}

int32_t TmxHLSProtocol::GetRealBandwidth()
{
    Section section(this, true);
    // The rate is kept in bits per second and returned in thousands, so 1600000 gives 1600.
    return static_cast<int32_t>(m_measuredRate / 1000);
}

int32_t TmxHLSProtocol::GetCurrentSrcBandwidth()
{
    Section section(this, true);
    return static_cast<int32_t>(m_estimator.curBandwidth / 1000);
}

bool TmxHLSProtocol::GetProgramDateTime(int32_t* first, int32_t* last)
{
    Section section(this, true);
    // Each address takes a record of six numbers (year, month, day, hour, minute, second); all
    // zero while no media playlist with dated segments has been loaded.
    const TmxHlsDateTime none{};
    const TmxHlsDateTime& a = m_lists.hasPdt ? m_lists.firstPdt : none;
    const TmxHlsDateTime& b = m_lists.hasPdt ? m_lists.lastPdt : none;
    if (first)
        std::memcpy(first, &a, sizeof a);
    if (last)
        std::memcpy(last, &b, sizeof b);
    return true;
}

bool TmxHLSProtocol::GetPlayUrl(TmxPlayUrl* out, int32_t playMs)
{
    Section section(this, true);
    if (!out)
        return false;
    out->url[0] = out->url[1] = out->url[2] = nullptr;
    TmxHlsSegment* segment = InUse();
    if (m_lists.variants.empty() || m_lists.totalMs == 0 || !segment)
        return true;
    const int64_t t = playMs / 1000;
    const int64_t d = segment->duration;
    // The three places are one segment length before the play position, the position itself and
    // one length after it. At 25000 ms with segments of 10 seconds these are 15, 25 and 35; at
    // 5000 ms the first would be -5, and its text stays null.
    const int64_t times[3] = {t - d, t, t + d};
    for (int i = 0; i < 3; ++i) {
        if (times[i] <= 0)
            continue;
        if (TmxHlsSegment* s = Select(static_cast<int32_t>(std::min<int64_t>(times[i], INT32_MAX)), false)) {
            // The text is copied into the object, so the returned pointer survives a change of the
            // playlists, until a later call refills the same entry.
            m_playUrls[i] = s->url;
            out->url[i] = m_playUrls[i].c_str();
        }
    }
    return true;
}

int TmxHLSProtocol::OnHttp(int code, void* a, void* b, void* user)
{
    auto* ticket = static_cast<Ticket*>(user);
    ticket->self->HttpEvent(ticket, code, a, b);
    return 0;
}

// Finds a playlist whose segments can be used: the current variant if it is loaded, otherwise the
// first loaded one. An index out of range is put back to 0 first.
TmxHlsPlaylist* TmxHLSProtocol::Usable()
{
    if (m_lists.variants.empty())
        return nullptr;
    if (m_current < 0 || m_current >= static_cast<int>(m_lists.variants.size()))
        m_current = 0;
    TmxHlsPlaylist* p = &m_lists.variants[static_cast<size_t>(m_current)];
    if (p->loaded)
        return p;
    for (TmxHlsPlaylist& other : m_lists.variants) {
        if (other.loaded)
            return &other;
    }
    TMX_LOG_ERROR("can't find inited variant");
    return nullptr;
}

// Looks the segment up by sequence number on each call, because a refreshed playlist can move or
// drop it. Callers must expect null and should not keep the pointer across a refresh.
TmxHlsSegment* TmxHLSProtocol::InUse()
{
    if (m_lists.variants.empty() || m_current < 0 || m_current >= static_cast<int>(m_lists.variants.size()))
        return nullptr;
    TmxHlsPlaylist& p = m_lists.variants[static_cast<size_t>(m_current)];
    if (p.currentSeq < 0)
        return nullptr;
    for (TmxHlsSegment& s : p.segments) {
        if (s.seq == p.currentSeq)
            return &s;
    }
    return nullptr;
}

// Chooses a segment and records it as the current position. Without next it is the one covering
// second t; with next, t is ignored and the one after the last choice is taken. Null means there
// is nothing to play now: for a finished list that is the end, for a live one it means waiting for
// a refresh.
TmxHlsSegment* TmxHLSProtocol::Select(int32_t t, bool next)
{
    TmxHlsPlaylist* p = Usable();
    if (!p)
        return nullptr;
    std::vector<TmxHlsSegment>& list = p->segments;
    TmxHlsSegment* chosen = nullptr;
    if (!next) {
        if (!p->endList && m_lastSeq == -1) {
            TMX_LOG_ERROR(" live isn't inited, can't shift ");
            return nullptr;
        }
        if (list.empty()) {
            TMX_LOG_ERROR("GetNextUrl() failed! time is uncorrect");
            return nullptr;
        }
        int64_t sum = 0;
        for (TmxHlsSegment& s : list) {
            sum += s.duration;
            // A segment covers the time up to, but not including, its end: with lengths of 10,
            // second 9 falls in the first and second 10 in the second. A time past the total gets
            // the last segment.
            if (sum > t) {
                chosen = &s;
                break;
            }
        }
        if (!chosen)
            chosen = &list.back();
    } else if (p->endList) {
        if (p->currentSeq == -1) {
            chosen = list.empty() ? nullptr : &list.front();
        } else {
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i].seq == p->currentSeq) {
                    chosen = i + 1 < list.size() ? &list[i + 1] : nullptr;
                    break;
                }
            }
        }
        if (!chosen) {
            Say(kTmxProtoEnd);
            // Tells Feed to send the closing empty block once the queue has run dry.
            m_endDue = true;
            return nullptr;
        }
    } else if (m_lastSeq == -1) {
        if (list.empty()) {
            if (m_hasSeekTarget)
                TMX_LOG_ERROR("GetNextSeqByDataTime failed!");
            return nullptr;
        }
        if (m_hasSeekTarget) {
            for (TmxHlsSegment& s : list) {
                // The start date picks the first segment dated at or after it. It is used once;
                // later calls go on by sequence number.
                if (s.hasPdt && Compare(s.pdt, m_seekTarget) >= 0) {
                    chosen = &s;
                    break;
                }
            }
            if (!chosen)
                chosen = list.size() < 3 ? &list.back() : &list[list.size() - 3];
            m_hasSeekTarget = false;
        } else {
            // A live stream starts third from the end, so with six segments at index 3, which
            // leaves two more in the list behind it.
            chosen = list.size() < 3 ? &list.front() : &list[list.size() - 3];
        }
    } else {
        if (p->waiting)
            return nullptr;
        for (TmxHlsSegment& s : list) {
            if (s.seq > m_lastSeq) {
                chosen = &s;
                break;
            }
        }
        if (!chosen) {
            // The list has nothing newer than the last choice, so the next call has to wait. Only
            // a list that ends below that number counts as a restart.
            if (list.empty() || list.back().seq >= m_lastSeq) {
                p->waiting = true;
                return nullptr;
            }
            chosen = &list.front();  // the stream started again with lower numbers
        }
        // Going from 10 to 12 leaves a gap in the stream, which the owner learns through
        // OnDemuxerNotify at the next Flush. A stream that restarts at 0 is exempt.
        if (chosen->seq != m_lastSeq + 1 && chosen->seq != 0)
            ++m_notifies;
    }
    p->currentSeq = chosen->seq;
    // Kept apart from currentSeq, which belongs to one playlist, so that a live stream continues
    // correctly after a change of variant.
    m_lastSeq = chosen->seq;
    // The playlist in use may be another than the current one when that is not loaded.
    m_current = static_cast<int>(p - m_lists.variants.data());
    return chosen;
}

void TmxHLSProtocol::SetUpEstimator()
{
    if (m_lists.variants.empty() || !m_lists.isMaster) {
        TMX_LOG_ERROR("NULL == variants || 0 == variantNum || !isVariantPlayList");
        return;
    }
    m_estimator.levels.clear();
    for (const TmxHlsPlaylist& p : m_lists.variants)
        m_estimator.levels.push_back(p.bandwidth);
    m_estimator.alpha = 0.3;
    m_estimator.targetMs = 0;
    m_estimator.sortLevels = true;
    m_estimatorReady = true;
}

// Returns the index of the variant to play, or -1 after reporting that none fits the limit. The
// first choice is the lowest bandwidth, as nothing has been measured yet; later ones come from the
// estimator.
int TmxHLSProtocol::ChooseVariant()
{
    auto& variants = m_lists.variants;
    if (m_op == 1) {
        int lowest = 0;
        for (size_t i = 1; i < variants.size(); ++i) {
            if (variants[i].bandwidth < variants[static_cast<size_t>(lowest)].bandwidth)
                lowest = static_cast<int>(i);
        }
        const int32_t bw = variants[static_cast<size_t>(lowest)].bandwidth;
        // A limit of 0 or less means no limit.
        if (m_estimator.maxBandwidth > 0 && m_estimator.maxBandwidth < bw) {
            TMX_LOG_ERROR("not support bandwidth in playlist, bitrate = %d, maxBandwidth = %d", bw,
                          m_estimator.maxBandwidth);
            Say(304);
            return -1;
        }
        m_estimator.curBandwidth = bw;
        return lowest;
    }
    TmxHlsSegment* s = InUse();
    // Without a finished, timed download there is no rate to judge by, so the variant stays as it
    // is.
    if (!s || s->size == 0 || s->received == 0 || s->downloadMs == 0)
        return m_current;
    m_estimator.segmentMs = static_cast<int32_t>(std::min<int64_t>(int64_t(s->duration) * 1000, INT32_MAX));
    m_estimator.curBandwidth = variants[static_cast<size_t>(m_current)].bandwidth;
    m_estimator.rate = s->rate;
    m_estimator.bufferedMs = m_owner->GetBufferedPosition();
    if (m_estimator.targetMs == 0)
        m_estimator.targetMs = m_lists.estimatorTargetMs;
    const int64_t decision = m_estimator.Decide();
    if (decision == 0) {
        TMX_LOG_ERROR("not support bandwidth in playlist, maxBandwidth = %d", m_estimator.maxBandwidth);
        Say(304);
        return -1;
    }
    for (size_t i = 0; i < variants.size(); ++i) {
        // The estimator answers with a bandwidth, not an index, so it is matched against the list;
        // the first of equal entries wins.
        if (variants[i].bandwidth == decision) {
            m_estimator.curBandwidth = decision;
            return static_cast<int>(i);
        }
    }
    return 0;
}

// Runs for each HTTP event and leaves the follow-up to OnTime through m_step and m_code, because a
// new request or the feeding of the owner belongs on the timer's side.
void TmxHLSProtocol::HttpEvent(Ticket* ticket, int code, void* a, void* b)
{
    Section section(this, false);
    // Comparing addresses is enough: a retired ticket is not freed before its handle, so a new
    // ticket cannot have the same address while old events may still arrive.
    if (m_closing || ticket != m_ticket || !m_http)
        return;  // an answer to a request given up
    const uint32_t now = m_timer->GetTime();
    const int status = HttpGetStatus(m_http);
    const bool playlist = m_op == 1 || m_op == 4;
    switch (code) {
        case kHttpEvConnectFailed:
        case kHttpEvFailed:
            // With no status or a good one the transfer itself broke, which is worth another try.
            // Any other status is the server's answer and counts as final.
            if (status == 0 || status == 200 || status == 206) {
                if (m_retries >= kRetryLimit)
                    m_code = 5;
                else
                    m_step = 1;
            } else {
                m_code = 2;
            }
            return;
        case kHttpEvSendFailed:
            if (m_retries >= kRetryLimit)
                m_code = 5;
            return;
        case kHttpEvSent:
            if (m_op == 2)
                m_op = 3;
            return;
        case kHttpEvHead: {
            if (status == 301 || status == 302 || status == 303 || status == 307) {
                const char* location = HttpGetHeader(m_http, "Location");
                m_location = location ? location : "";
                m_step = 3;
                Kick();
                return;
            }
            if (status != 0 && status != 200 && status != 206) {
                m_code = 2;
                return;
            }
            const char* header = HttpGetHeader(m_http, "Content-Length");
            const int32_t length = header ? TmxAtoi(header) : 0;
            if (length <= 0) {
                m_code = 1;  // a download must announce its length
                return;
            }
            if (playlist) {
                m_expected = static_cast<uint64_t>(length);
            } else if (TmxHlsSegment* s = InUse()) {
                // Only the first answer sets the size, as a ranged one announces just the rest:
                // after 600 of 1000 bytes the resumed answer says 400, and the size must stay
                // 1000.
                if (s->size == 0)
                    s->size = static_cast<uint64_t>(length);
                // A server that ignores the range sends the segment from its start again.
                if (status == 200 && m_rangeStart > 0)
                    m_skip = m_rangeStart;
            }
            if (m_seekNotify) {
                Say(kTmxProtoSeekDone);
                m_seekNotify = false;
            }
            m_retries = 0;
            return;
        }
        case kHttpEvData: {
            const uint8_t* data = *static_cast<uint8_t**>(a);
            int32_t n = *static_cast<int32_t*>(b);
            // The head of this answer was already refused, so its body is not queued.
            if (m_code == 1 || m_code == 2)
                return;
            if (m_skip > 0) {
                const int32_t drop =
                    static_cast<int32_t>(std::min<uint64_t>(m_skip, static_cast<uint64_t>(n)));
                m_skip -= static_cast<uint64_t>(drop);
                data += drop;
                n -= drop;
                if (n == 0)
                    return;
            }
            // When the queue is full, received is not raised for this block, so the resumed
            // request asks for these bytes again.
            if (!m_queue.Push(data, n)) {
                m_code = 3;
                m_step = 4;
                return;
            }
            if (playlist) {
                int32_t queued = 0;
                const uint8_t* text = m_queue.Peek(&queued);
                // The parser needs the whole text, so the pieces collect in the queue until the
                // announced length is there.
                if (static_cast<uint64_t>(queued) < m_expected)
                    return;
                const int record = m_lists.variants.empty() ? -1 : m_current;
                const int result = TmxHlsParsePlaylist(&m_lists, reinterpret_cast<const char*>(text), queued,
                                                       record, m_source, now);
                if (result != 0) {
                    m_code = result;
                    return;
                }
                m_queue.Reset();
                if (m_op == 1)
                    Say(kTmxProtoOpened);
                m_expected = 0;
                // After a master playlist m_op stays 1, which makes ChooseVariant take its first
                // choice by lowest bandwidth.
                if (!(m_lists.isMaster && m_op == 1))
                    m_op = 2;
                m_step = 2;
                Kick();
                return;
            }
            TmxHlsSegment* s = InUse();
            if (!s)
                return;
            // The unread count as it was before this block, used to notice the moment a first
            // piece becomes ready and to kick only then.
            const int32_t before = m_queue.Unread() - n;
            s->received += static_cast<uint64_t>(n);
            // The first piece of a segment is ready while the source waits for data: hand it over
            // now rather than at the next tick (the pieces' spacing still holds).
            const bool ready = m_queue.Unread() > kPieceBytes || s->received >= s->size;
            const bool wasReady = before > kPieceBytes;
            if (ready && !wasReady && (!m_fedAny || now - m_lastFedAt >= kPeriodMs))
                Kick();
            // Step 4 breaks off an unfinished download until the owner has caught up. A finished
            // one has nothing left to break off.
            if (m_queue.Unread() >= kStopAt)
                m_step = s->received < s->size ? 4 : 0;
            if (s->received >= s->size) {
                // A download that took less than the clock's millisecond counts as one.
                s->downloadMs += std::max<uint32_t>(1, now - s->requestedAt);
                const uint32_t ms = s->downloadMs;
                // Whole bytes per millisecond times 8000 give bits per second: 300000 bytes in
                // 1500 ms are 200 per ms, or 1600000.
                s->rate = static_cast<int64_t>(s->size / ms) * 8000;
                m_measuredRate = s->rate;
            }
            return;
        }
        default:
            return;
    }
}

// Offers one piece to the owner. Returns 1 if it was taken, 0 if it was refused and stays queued,
// and -1 if there was no piece to offer.
int TmxHLSProtocol::Feed()
{
    int32_t queued = 0;
    uint8_t* data = m_queue.Peek(&queued);
    if (queued <= 0 && m_endDue) {
        // All is handed over: an empty block at the end (position = total) makes the demuxer hand
        // out what it still gathers. It is offered at every tick until taken.
        static const uint8_t kNothing[1] = {};
        if (m_owner->OnProtocolData(kNothing, 0, m_lists.totalMs, m_lists.totalMs))
            m_endDue = false;
        m_lastFedAt = m_timer->GetTime();
        return -1;
    }
    TmxHlsSegment* s = InUse();
    if (queued <= 0 || !data || !s)
        return -1;
    int32_t piece = kPieceBytes;
    // The queue holds bytes of one segment only, because the next is requested after this one is
    // fully fed. A short rest may therefore go out only as the segment's tail.
    if (queued <= kPieceBytes) {
        if (s->size == 0 || s->received < s->size)
            return -1;  // a short tail of an incomplete segment waits
        piece = queued;
    }
    const int32_t seq = s->seq;
    const int current = m_current;
    // The total is the presentation's duration, not a size: the pieces carry no place (-1), so that
    // none passes for the end of the input.
    if (!m_owner->OnProtocolData(data, piece, -1, m_lists.totalMs))
        return 0;
    m_queue.Consume(piece);
    m_fedAny = true;
    m_lastFedAt = m_timer->GetTime();
    // The owner may have moved the source meanwhile (a seek): the segment is looked up again.
    s = InUse();
    if (s && s->seq == seq && current == m_current) {
        s->fed += static_cast<uint64_t>(piece);
        // The segment is handed over completely, so the next tick chooses the following one.
        if (s->fed >= s->size) {
            m_op = 2;
            m_step = 2;
        }
    }
    return 1;
}

// Acts on the outcome left in m_code, then feeds the owner if the pacing allows it. A result other
// than 0 tells OnTime to stop the timer.
int TmxHLSProtocol::ProcessPending()
{
    const uint32_t now = m_timer->GetTime();
    switch (m_code) {
        case 1:
            TMX_LOG_ERROR("HLS parse playlist failed!!!!!");
            return 8;
        case 2:
        case 5: {
            TmxHlsPlaylist* p =
                m_lists.variants.empty() ? nullptr : &m_lists.variants[static_cast<size_t>(m_current)];
            if (m_op == 1 || m_op == 4 || !p || p->endList) {
                Say(kTmxProtoReadError);
                return 8;
            }
            m_code = 0;  // a live segment that failed is skipped
            m_step = 2;
            m_queue.Reset();
            return 0;
        }
        case 6:
            m_busySince = now;
            // 0 means the owner is not busy, so a clock reading of 0 is stored as 1.
            if (m_busySince == 0)
                m_busySince = 1;
            m_code = 0;
            break;
        default:
            break;
    }
    // During a playlist download the queue holds playlist text, which must not reach the owner as
    // media.
    if (m_op == 1 || m_op == 4)
        return 0;
    if (m_busySince != 0 && now - m_busySince < kBusyPauseMs)
        return 0;
    // The unsigned difference stays right when the clock wraps: from 4294967290 to 4 it gives 10
    // ms.
    if (m_fedAny && now - m_lastFedAt < kPeriodMs)
        return 0;
    const int fed = Feed();
    if (fed == 0) {
        m_code = 6;
    } else if (fed == 1) {
        // The queue has drained far enough to resume the download that was cut off; step 1 asks
        // for the rest from received on.
        if (m_op == 5 && m_queue.Unread() <= kResumeAt)
            m_step = 1;
        m_busySince = 0;
    }
    return 0;
}

void TmxHLSProtocol::Flush()
{
    std::vector<int> reports;
    // Swapped out first, so that a report added while the owner handles an event does not disturb
    // the loop; it goes out with the next Flush.
    reports.swap(m_reports);
    for (int code : reports)
        m_owner->OnProtocolEvent(code);
    for (; m_notifies > 0; --m_notifies)
        m_owner->OnDemuxerNotify();
}

// Counts the timers that were really set. OnTime takes one off at each call, which lets it tell
// whether another is still due.
void TmxHLSProtocol::Arm(uint32_t ms)
{
    if (m_timer && m_timer->SetTimer(ms))
        ++m_armed;
}

void TmxHLSProtocol::Kick()
{
    // Adds an early tick only beside exactly one pending tick, so repeated events cannot pile up
    // timers.
    if (!m_closing && m_armed == 1)
        Arm(1);
}

// One tick: delivers waiting reports, carries out the step in m_step, feeds the owner and sets the
// next timer. The step may replace m_step with a follow-up, which then runs at the next tick.
int TmxHLSProtocol::OnTime()
{
    Section section(this, true);
    const uint32_t now = m_timer->GetTime();
    if (m_armed > 0)
        --m_armed;
    if (m_halted)
        return 0;
    // Another OnTime is still on its way (the regular tick, or an extra one): that one re-arms.
    const bool another = m_armed > 0;
    bool goOn = false;
    auto rearm = [&](uint32_t ms) {
        // Marks the timer as going on even when nothing is armed here; otherwise an early tick
        // would halt the source although the regular one is still due.
        goOn = true;
        if (!another)
            Arm(ms);
    };
    Flush();
    // A step that ends without re-arming stops the timer for good, also when another OnTime is
    // still on its way.
    auto stop = [&] {
        if (!goOn)
            m_halted = true;
        Flush();
        return 0;
    };
    const int step = m_step;
    switch (step) {
        case 1: {
            if (m_op == 2 || m_op == 3 || m_op == 5) {
                TmxHlsSegment* s = InUse();
                const std::string url = s ? s->url : m_source;
                Request(url, s ? s->received : 0);
                m_op = 2;
                if ((s = InUse()) != nullptr)
                    s->requestedAt = now;
            } else {
                // A playlist is asked for again whole; what came of it is dropped.
                m_queue.Reset();
                m_expected = 0;
                Request(m_lists.variants.empty() ? m_source
                                                 : m_lists.variants[static_cast<size_t>(m_current)].url,
                        0);
            }
            // Counts attempts in a row; an accepted response head sets it back to 0.
            ++m_retries;
            break;
        }
        case 2: {
            if (m_lists.variants.empty()) {
                TMX_LOG_ERROR("HTTP_OPERATION_GET:variants == NULL");
                m_code = 1;
                Say(kTmxProtoFatal);
                break;
            }
            bool switched = false;
            if (m_lists.isMaster) {
                if (!m_estimatorReady)
                    SetUpEstimator();
                const int choice = ChooseVariant();
                if (choice < 0) {
                    TMX_LOG_ERROR("bandwidth is wrong");
                    m_step = 0;
                    return stop();
                }
                if (choice != m_current) {
                    auto& variants = m_lists.variants;
                    // The new variant takes over the sequence number, so playback continues after
                    // the same segment instead of from its start.
                    variants[static_cast<size_t>(choice)].currentSeq =
                        variants[static_cast<size_t>(m_current)].currentSeq;
                    m_current = choice;
                    switched = true;
                    ++m_notifies;
                }
                // A variant from the master playlist has no segments until its own playlist is
                // loaded, so that comes first and the step runs again afterwards.
                if (m_lists.variants[static_cast<size_t>(m_current)].segments.empty()) {
                    m_op = 4;
                    m_step = 0;
                    if (Request(m_lists.variants[static_cast<size_t>(m_current)].url, 0) != 0)
                        return stop();
                    break;
                }
            }
            TmxHlsPlaylist& p = m_lists.variants[static_cast<size_t>(m_current)];
            // A live list is refreshed once it is older than its refresh time, and also right
            // after a switch, since the copy held for the new variant may be stale.
            if (!p.endList && (switched || now - p.loadedAt > static_cast<uint32_t>(p.refreshMs))) {
                m_op = 4;
                m_step = 0;
                if (Request(p.url, 0) != 0)
                    return stop();
                break;
            }
            TmxHlsSegment* s = Select(-1, true);
            if (s) {
                m_step = 0;
                m_op = 2;
                const std::string url = s->url;
                if (Request(url, 0) != 0)
                    return stop();
                if ((s = InUse()) != nullptr)
                    s->requestedAt = now;
                break;
            }
            if (!p.endList) {
                m_step = 2;
                if (ProcessPending() != 0)
                    return stop();
                // Waits for 90 percent of the time left until a new segment is expected, plus 50
                // ms. Loaded at 10000 with a target of 10000, at 14000 there are 6000 left, so the
                // wait is 5450 ms; when overdue it is 50.
                const int64_t due = int64_t(p.loadedAt) + p.targetMs - int64_t(now);
                const int64_t wait =
                    50 + std::max<int64_t>(0, static_cast<int64_t>(0.9 * static_cast<double>(due)));
                rearm(static_cast<uint32_t>(wait));
                return stop();
            }
            // ProcessPending has no case for 7 and goes on to Feed, so the ticks continue and the
            // closing empty block can still go out.
            m_code = 7;
            break;
        }
        case 3: {
            // A copy is needed, because Request clears m_location before it sends the URL it was
            // given.
            const std::string location = m_location;
            const bool usable =
                location.size() <= TmxHlsPlaylists::kMaxUri && location.compare(0, 7, "http://") == 0;
            if (!usable) {
                m_code = 2;
                break;
            }
            // A redirect of the top playlist moves the source (and the base of its relative URIs).
            if (m_op == 1)
                m_source = location;
            if (Request(location, 0) != 0)
                m_step = 1;
            break;
        }
        case 4:
            GiveUp();
            m_op = 5;
            if (TmxHlsSegment* s = InUse())
                s->downloadMs += now - s->requestedAt;
            break;
        default:
            break;
    }
    // A step that set no follow-up is done. This has to precede ProcessPending, which may request
    // the same step again, for instance 2 after a skipped live segment.
    if (step != 0 && m_step == step)
        m_step = 0;
    if (ProcessPending() == 0)
        rearm(kPeriodMs);
    return stop();
}
