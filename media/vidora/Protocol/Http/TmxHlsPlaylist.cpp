// Playlist text into playlist records, URI resolution, the date-time texts and the throughput
// estimator of the playlist source.
#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxUtil.h"
#include "media/vidora/Protocol/Http/TmxHLSProtocol.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

bool StartsWith(const char* line, size_t n, const char* tag)
{
    const size_t k = std::strlen(tag);
    return n >= k && std::memcmp(line, tag, k) == 0;
}

// A missing mark gives 0, so a tag without its colon counts as the value 0. Blanks after the mark
// are skipped: in ": 12" the conversion starts at the 1.
int32_t NumberAfter(const std::string& line, char mark)
{
    const size_t at = line.find(mark);
    if (at == std::string::npos)
        return 0;
    size_t i = at + 1;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return TmxAtoi(line.c_str() + i);
}

bool SchemeIsHttp(const std::string& url)
{
    if (url.size() < 7)
        return false;
    for (size_t i = 0; i < 7; ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != "http://"[i])
            return false;
    }
    return true;
}

// A number of the date-time text from `p` up to `end` (digits only), or -1.
int32_t Field(const char* p, const char* end)
{
    // An empty range is as bad as a non-digit. At most nine digits keep the value at or below
    // 999999999, so the 32-bit arithmetic below cannot overflow.
    if (p >= end || end - p > 9)
        return -1;
    int32_t value = 0;
    for (; p < end; ++p) {
        if (*p < '0' || *p > '9')
            return -1;
        value = value * 10 + (*p - '0');
    }
    return value;
}

// A top playlist has no record until the first line that needs one; it is then appended and its
// index stored in `record`, so later lines find the same one. The returned pointer lasts until
// `variants` grows again.
TmxHlsPlaylist* Record(TmxHlsPlaylists* lists, int* record, const std::string& sourceUrl)
{
    if (*record < 0) {
        TmxHlsPlaylist fresh;
        fresh.url = sourceUrl;
        lists->variants.push_back(fresh);
        *record = static_cast<int>(lists->variants.size()) - 1;
    }
    return &lists->variants[static_cast<size_t>(*record)];
}

}  // namespace

// An absolute line is returned as it stands, whatever its scheme; the callers test scheme and
// length. With a base path of /live/a.m3u8?k=x/y the line s1.ts gives /live/s1.ts: the search for
// the last slash starts at ".m3u8", so the slash in the query is not taken.
std::string TmxHlsResolve(const std::string& line, const std::string& base)
{
    if (line.find("://") != std::string::npos && line.find('/') != std::string::npos)
        return line;
    const size_t scheme = base.find("://");
    if (!line.empty() && line[0] == '/' && scheme != std::string::npos) {
        const size_t slash = base.find('/', scheme + 3);
        return (slash == std::string::npos ? base : base.substr(0, slash)) + line;
    }
    // The base's last path element (its last "/" before ".m3u8", or its last "/" when it has no
    // ".m3u8", as after a redirect to a URL without it) gives way to the line.
    const size_t playlist = base.find(".m3u8");
    const size_t limit = playlist == std::string::npos ? std::string::npos : playlist;
    const size_t slash = base.rfind('/', limit);
    if (slash == std::string::npos || (scheme != std::string::npos && slash < scheme + 3))
        return "";
    return base.substr(0, slash + 1) + line;
}

// Each separator is looked for behind the one before it, and a missing one turns the later
// pointers null, so the test of `z` covers them all. The time 07:08:09.250+0100 yields 7, 8 and 9:
// the fraction and the offset are cut off.
bool TmxHlsParseDateTime(const char* text, TmxHlsDateTime* out)
{
    const char* end = text + std::strlen(text);
    const char* d1 = std::strchr(text, '-');
    const char* d2 = d1 ? std::strchr(d1 + 1, '-') : nullptr;
    const char* t = d2 ? std::strchr(d2 + 1, 'T') : nullptr;
    const char* c1 = t ? std::strchr(t + 1, ':') : nullptr;
    const char* c2 = c1 ? std::strchr(c1 + 1, ':') : nullptr;
    // The seconds end at "Z" or at a zone offset ("+0000", "-05:00"), which is not applied.
    const char* z = c2 ? std::strpbrk(c2 + 1, "Z+-") : nullptr;
    if (!z || z > end)
        return false;
    const char* dot = std::find(c2 + 1, z, '.');
    TmxHlsDateTime v{Field(text, d1),  Field(d1 + 1, d2), Field(d2 + 1, t),
                     Field(t + 1, c1), Field(c1 + 1, c2), Field(c2 + 1, dot)};
    if (v.year < 0 || v.month < 0 || v.month > 12 || v.day < 0 || v.day > 31 || v.hour < 0 || v.hour > 24 ||
        v.minute < 0 || v.minute > 60 || v.second < 0 || v.second > 60)
        return false;
    *out = v;
    return true;
}

bool TmxHlsParseSeekTo(const char* text, TmxHlsDateTime* out)
{
    // The terminator is not a digit, so a short text ends the loop before anything behind it is
    // read; the fixed-width fields below then hold digits only.
    for (int i = 0; i < 14; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    TmxHlsDateTime v{Field(text, text + 4),      Field(text + 4, text + 6),   Field(text + 6, text + 8),
                     Field(text + 8, text + 10), Field(text + 10, text + 12), Field(text + 12, text + 14)};
    if (v.year <= 0 || v.month < 1 || v.month > 12 || v.day < 1 || v.day > 31 || v.hour > 24 ||
        v.minute > 60 || v.second > 60)
        return false;
    *out = v;
    return true;
}

// Goes through the text line by line. A tag sets a flag that the next URI line uses up: streamInf
// makes it a variant, extInf a segment, and with neither set the line is dropped. The early
// returns come before any change, so an unusable text leaves the old record as it was.
int TmxHlsParsePlaylist(TmxHlsPlaylists* lists, const char* text, int length, int record,
                        const std::string& sourceUrl, uint32_t nowMs)
{
    if (!text || length <= 0)
        return 11;
    int at = 0;
    while (at < length &&
           (text[at] == 0 || text[at] == '\r' || text[at] == '\n' || text[at] == ' ' || text[at] == '\t'))
        ++at;
    if (length - at < 8 || std::memcmp(text + at, "#EXTM3U", 7) != 0)
        return 1;
    const bool top = record < 0;
    if (!top) {
        TmxHlsPlaylist& p = lists->variants[static_cast<size_t>(record)];
        // The new text replaces the segments, while url, bandwidth, currentSeq and firstSeq stay.
        // The old firstSeq numbers the segments when the text brings no media sequence of its own.
        p.segments.clear();
        p.endList = p.waiting = p.loaded = false;
        p.targetMs = 0;
    }
    const std::string base = top ? sourceUrl : lists->variants[static_cast<size_t>(record)].url;
    bool streamInf = false;
    int32_t bandwidth = 0;
    bool extInf = false;
    int32_t duration = 0;
    bool pdtGiven = false;
    bool pdtGood = false;
    TmxHlsDateTime pdt{};
    int32_t seq = 0;
    if (!top)
        seq = lists->variants[static_cast<size_t>(record)].firstSeq;
    while (at < length) {
        while (at < length &&
               (text[at] == 0 || text[at] == '\r' || text[at] == '\n' || text[at] == ' ' || text[at] == '\t'))
            ++at;
        if (at >= length)
            break;
        int end = at;
        while (end < length && text[end] != '\r' && text[end] != '\n')
            ++end;
        const std::string line(text + at, static_cast<size_t>(end - at));
        const char* l = line.c_str();
        const size_t n = line.size();
        at = end;
        if (StartsWith(l, n, "#EXT-X-STREAM-INF")) {
            if (top) {
                lists->isMaster = true;
                const size_t bw = line.find("BANDWIDTH");
                const size_t eq = bw == std::string::npos ? bw : line.find('=', bw);
                bandwidth = eq == std::string::npos ? 0 : TmxAtoi(l + eq + 1);
                streamInf = true;
                extInf = false;
            }
        } else if (StartsWith(l, n, "#EXT-X-TARGETDURATION")) {
            TmxHlsPlaylist* p = Record(lists, &record, sourceUrl);
            // Computed in 64 bits and clamped: 3000000 seconds would make 3000000000 ms, more than
            // an int32_t holds, and becomes 2147483647.
            p->targetMs = static_cast<int32_t>(
                std::min<int64_t>(std::max<int64_t>(NumberAfter(line, ':'), 0) * 1000, INT32_MAX));
            if (lists->estimatorTargetMs == 0)
                lists->estimatorTargetMs = p->targetMs;
        } else if (StartsWith(l, n, "#EXT-X-MEDIA-SEQUENCE")) {
            TmxHlsPlaylist* p = Record(lists, &record, sourceUrl);
            p->firstSeq = NumberAfter(line, ':');
            seq = p->firstSeq;
        } else if (StartsWith(l, n, "#EXT-X-ENDLIST")) {
            if (record >= 0)
                lists->variants[static_cast<size_t>(record)].endList = true;
        } else if (StartsWith(l, n, "#EXTINF")) {
            duration = std::max<int32_t>(NumberAfter(line, ':'), 0);
            extInf = true;
            streamInf = false;
        } else if (StartsWith(l, n, "#EXT-X-PROGRAM-DATE-TIME")) {
            pdtGiven = true;
            const size_t colon = line.find(':');
            pdtGood = colon != std::string::npos && TmxHlsParseDateTime(l + colon + 1, &pdt);
        } else if (l[0] == '#') {
            // Other tags, discontinuities included, change nothing here.
        } else if (streamInf) {
            streamInf = false;
            const std::string url = TmxHlsResolve(line, base);
            if (url.empty() || url.size() > TmxHlsPlaylists::kMaxUri || !SchemeIsHttp(url) ||
                lists->variants.size() >= TmxHlsPlaylists::kMaxVariants) {
                TMX_LOG_ERROR("variant playlist refused");
                continue;
            }
            TmxHlsPlaylist variant;
            variant.bandwidth = bandwidth;
            variant.url = url;
            lists->variants.push_back(variant);
        } else if (extInf) {
            extInf = false;
            TmxHlsPlaylist* p = Record(lists, &record, sourceUrl);
            const std::string url = TmxHlsResolve(line, base);
            // The number is used up before the URI is judged, so a refused segment leaves a gap
            // and the later ones keep their numbers: from 10 on, with the second refused, the
            // third still gets 12. At INT32_MAX counting stops, as signed overflow is undefined.
            const int32_t number = seq;
            if (seq < INT32_MAX)
                ++seq;
            if (url.empty() || url.size() > TmxHlsPlaylists::kMaxUri || !SchemeIsHttp(url) ||
                p->segments.size() >= TmxHlsPlaylists::kMaxSegments) {
                TMX_LOG_ERROR("segment refused");
                pdtGiven = false;
                continue;
            }
            TmxHlsSegment segment;
            segment.duration = duration;
            segment.seq = number;
            segment.url = url;
            if (pdtGiven && !pdtGood)
                TMX_LOG_ERROR("Parse program-data-time failed!");
            segment.hasPdt = pdtGiven && pdtGood;
            // This may be an older date when the tag was missing or bad; hasPdt tells whether it
            // counts.
            segment.pdt = pdt;
            pdtGiven = false;
            p->segments.push_back(segment);
        }
    }
    if (record >= 0 && !(top && lists->isMaster)) {
        TmxHlsPlaylist& p = lists->variants[static_cast<size_t>(record)];
        p.loadedAt = nowMs;
        if (p.endList) {
            int64_t sum = 0;
            for (const TmxHlsSegment& s : p.segments)
                sum += s.duration;
            lists->totalMs = sum * 1000;
            p.refreshMs = static_cast<int32_t>(0.9 * p.targetMs);
        } else {
            // A long live playlist with a short target is read again less often: 101 segments at
            // 6000 ms give 18000 ms, 100 segments give 5400 ms. The limit of 9999 also keeps the
            // product small.
            p.refreshMs = p.segments.size() >= 101 && p.targetMs <= 9999
                              ? 3 * p.targetMs
                              : static_cast<int32_t>(0.9 * p.targetMs);
        }
        // Filled once, from the first playlist dated at both ends; later refreshes do not move it.
        if (!p.segments.empty() && p.segments.front().hasPdt && p.segments.back().hasPdt && !lists->hasPdt) {
            lists->firstPdt = p.segments.front().pdt;
            lists->lastPdt = p.segments.back().pdt;
            lists->hasPdt = true;
        }
        p.loaded = true;
    }
    return 0;
}

// Worked example with levels 500000, 1000000 and 2000000, the lowest in use and no earlier
// estimate: a measured rate of 3000000 is cut to 2100000 and smoothed to 1470000. With 15000 ms
// buffered, a 10000 ms target and 10000 ms segments the factor is 1.5, so the estimate is 2205000
// and the pick 1000000, one level up.
int64_t TmxHlsEstimator::Decide()
{
    // The reduced value is stored back, so `rate` must be set afresh before the next call or it
    // shrinks again.
    rate = static_cast<int64_t>(static_cast<double>(rate) * 0.7);
    if (sortLevels)
        std::sort(levels.begin(), levels.end());
    if (levels.empty())
        return 0;
    const int64_t lowest = levels.front();
    if (maxBandwidth > 0 && maxBandwidth < lowest)
        return 0;
    const double s = static_cast<double>(rate) * (1 - alpha) + alpha * previous;
    previous = s;
    double e = 0;
    if (segmentMs != 0) {
        const int32_t t = targetMs != 0 ? targetMs : 5000;
        // A buffer below the target lowers the estimate, one above raises it. With nothing
        // buffered, a 10000 ms target and 5000 ms segments the factor is -1, hence the clamp to 0
        // below.
        e = s * (1 + static_cast<double>(bufferedMs - t) / segmentMs) + 0.00001;
    }
    if (e < 0)
        e = 0;
    const int64_t estimate = static_cast<int64_t>(e);
    const int64_t c = curBandwidth;
    int64_t pick = c;
    if (estimate < c) {
        // Going down takes the highest level within the estimate, or the lowest when none fits.
        // Later matches overwrite earlier ones, so `levels` must be ascending.
        pick = lowest;
        for (int32_t level : levels) {
            if (level <= estimate)
                pick = level;
        }
    } else if (estimate > c) {
        // Going up looks at the first level above the current one and stops, even if the estimate
        // would carry a higher one.
        for (int32_t level : levels) {
            if (level > c) {
                if (estimate >= level)
                    pick = level;
                break;
            }
        }
    }
    if (maxBandwidth > 0 && maxBandwidth < pick) {
        pick = lowest;
        for (int32_t level : levels) {
            if (level <= maxBandwidth)
                pick = level;
        }
    }
    // From the lowest level a full buffer alone is not enough to climb: the reduced rate itself
    // must exceed that level. At 500000 a measured 700000 becomes 490000 and the pick stays.
    if (c == lowest && rate <= lowest)
        pick = lowest;
    return pick;
}
