// The network sources' text layer without a network: URL splitting, chunked decoding, the
// "playbackbegin" stamp, playlists, URI resolution, date-times and the throughput estimator.
#include "media/vidora/Protocol/Http/TmxHLSProtocol.h"
#include "media/vidora/Protocol/Http/TmxHttpProtocol.h"
#include "media/vidora/Protocol/HttpNew/CoreHttp.h"
#include "tests/media/vidora/TmxLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A bad port does not stop the split: HttpSplitUrl returns kHttpBadPort but still fills in the
// host and path and sets port 80, so each row checks all four results.
TEST(HttpUrl, SplitsHostPortAndPathAndFallsBackToPort80ForUnusablePorts)
{
    struct Case
    {
        const char* url;
        int result;
        const char* host;
        int port;
        const char* path;
    };
    // A URL without a path gets "/". The port must be plain decimal without a leading zero and at
    // most 65535, so 08080, 70000 and 80a are each refused. An empty host before a port still
    // counts as kHttpOk, with host left null.
    const Case cases[] = {
        {"http://10.1.2.3/a/b.mp4?x=1&y=2", kHttpOk, "10.1.2.3", 80, "/a/b.mp4?x=1&y=2"},
        {"http://10.1.2.3:8080", kHttpOk, "10.1.2.3", 8080, "/"},
        {"http://10.1.2.3:08080/x", kHttpBadPort, "10.1.2.3", 80, "/x"},
        {"http://10.1.2.3:70000/x", kHttpBadPort, "10.1.2.3", 80, "/x"},
        {"http://10.1.2.3:80a/x", kHttpBadPort, "10.1.2.3", 80, "/x"},
        {"http://:81/x", kHttpOk, nullptr, 81, "/x"},
    };
    for (const Case& c : cases) {
        sHTTPUrl url;
        EXPECT_EQ(HttpSplitUrl(c.url, &url), c.result) << c.url;
        if (c.host)
            EXPECT_STREQ(url.host, c.host) << c.url;
        else
            EXPECT_EQ(url.host, nullptr) << c.url;
        EXPECT_EQ(url.port, c.port) << c.url;
        EXPECT_STREQ(url.path, c.path) << c.url;
        // Rows with a bad port are freed too, since they also leave a host and path behind.
        HttpFreeUrl(&url);
    }
    // With nothing at all after the scheme the result is kHttpBadArgument, unlike ":81/x" above,
    // which has a port and a path.
    sHTTPUrl none;
    EXPECT_EQ(HttpSplitUrl("http://", &none), kHttpBadArgument);
}

// The decoder keeps its state between calls, so a cut may fall inside a size line, an extension,
// the data or a CR LF pair.
TEST(HttpChunks, DecodeAcrossAnySplitAndRefuseBadOrHugeSizes)
{
    // Sizes are hexadecimal: 1A is 26, the length of the alphabet. The ";ext=1" part must be
    // skipped and not read as size or data.
    const std::string body = "5;ext=1\r\nhello\r\n1A\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\n\r\n";
    const std::string want = "helloabcdefghijklmnopqrstuvwxyz";
    // The body has 53 bytes, so the splits run from 1 to 52. Split 17, for example, ends after the
    // "1" of "1A": the decoder must hold 1 and continue with A in the next call, 1 * 16 + 10 = 26.
    for (size_t split = 1; split < body.size(); ++split) {
        sHTTPChunkDecoder decoder;
        std::string got;
        std::string a = body.substr(0, split);
        std::string b = body.substr(split);
        int n = 0;
        // Decode works in place: the payload is moved to the front of the buffer and its length is
        // put in n, which is why the copy is writable and only n bytes are taken from it.
        auto r1 = decoder.Decode(reinterpret_cast<uint8_t*>(&a[0]), static_cast<int>(a.size()), &n);
        got.append(a.data(), static_cast<size_t>(n));
        ASSERT_NE(r1, sHTTPChunkDecoder::kBad) << split;
        // Reaching kLast in the first part is a failure, because split never equals the body size.
        // Even split 52 still lacks the final LF.
        if (r1 == sHTTPChunkDecoder::kLast) {
            EXPECT_EQ(split, body.size() - 0) << "ended early at " << split;
            continue;
        }
        auto r2 = decoder.Decode(reinterpret_cast<uint8_t*>(&b[0]), static_cast<int>(b.size()), &n);
        got.append(b.data(), static_cast<size_t>(n));
        EXPECT_EQ(r2, sHTTPChunkDecoder::kLast) << split;
        EXPECT_EQ(got, want) << split;
    }
    // In order: a size without hex digits, data not followed by CR LF, a size too large for 64
    // bits, and an empty size line. The loop copies each text into a string because Decode needs a
    // writable buffer.
    for (std::string bad : {"zz\r\n", "5\r\nhelloXX", "1000000000000000000\r\n", "\r\n"}) {
        sHTTPChunkDecoder decoder;
        int n = 0;
        EXPECT_EQ(decoder.Decode(reinterpret_cast<uint8_t*>(&bad[0]), static_cast<int>(bad.size()), &n),
                  sHTTPChunkDecoder::kBad)
            << bad;
    }
}

TEST(PlaybackBegin, AdvancesTheStampWithCarriesThroughTheCalendar)
{
    struct Case
    {
        const char* url;
        int seconds;
        const char* want;
    };
    // In the first row 23:59:50 plus 15 s carries to 00:00:05 of the next day, February 29 as 2012
    // is a leap year; in 2013 the same sum gives March 1. The year 2100 is no leap year but 2000
    // is, by the rules for 100 and 400. In the last row no "&" follows the stamp, and the URL
    // stays unchanged.
    const Case cases[] = {
        {"http://1.2.3.4/v?playbackbegin=20120228235950&x=1", 15,
         "http://1.2.3.4/v?playbackbegin=20120229000005&x=1"},
        {"http://1.2.3.4/v?playbackbegin=20130228235950&x=1", 15,
         "http://1.2.3.4/v?playbackbegin=20130301000005&x=1"},
        {"http://1.2.3.4/v?playbackbegin=21000228235959&x=1", 1,
         "http://1.2.3.4/v?playbackbegin=21000301000000&x=1"},
        {"http://1.2.3.4/v?playbackbegin=20000228235959&x=1", 1,
         "http://1.2.3.4/v?playbackbegin=20000229000000&x=1"},
        {"http://1.2.3.4/v?playbackbegin=20121231235959&x=1", 1,
         "http://1.2.3.4/v?playbackbegin=20130101000000&x=1"},
        {"http://1.2.3.4/v?playbackbegin=20120105101010&x=1", 86400,
         "http://1.2.3.4/v?playbackbegin=20120106101010&x=1"},
        {"http://1.2.3.4/v?playbackbegin=20120228235950", 15,
         "http://1.2.3.4/v?playbackbegin=20120228235950"},
    };
    for (const Case& c : cases) {
        std::string url = c.url;
        TmxHttpAdvancePlaybackBegin(&url, c.seconds);
        EXPECT_EQ(url, c.want) << c.url << " + " << c.seconds;
    }
    TmxLogCapture log;
    // These lie just outside the accepted range of 1 to 86400 seconds. The URL must stay untouched
    // and the refused value must appear in the log.
    for (int bad : {0, 86401}) {
        std::string url = cases[0].url;
        TmxHttpAdvancePlaybackBegin(&url, bad);
        EXPECT_EQ(url, cases[0].url);
        EXPECT_TRUE(log.Has("updateUrl para error!  nAddTime " + std::to_string(bad)));
    }
}

namespace {

const std::string kBase = "http://127.0.0.1:8080/vod/index.m3u8";

// The fixed time 5000 is what a parsed playlist reports as loadedAt. The lists are returned even
// when the parser refuses the text, so a caller that cares must ask for the result.
TmxHlsPlaylists Parse(const std::string& text, int* result = nullptr)
{
    TmxHlsPlaylists lists;
    const int r = TmxHlsParsePlaylist(&lists, text.data(), static_cast<int>(text.size()), -1, kBase, 5000);
    if (result)
        *result = r;
    return lists;
}

}  // namespace

TEST(Playlist, AFinishedPlaylistSumsWholeSecondsAndResolvesItsSegments)
{
    // White space before #EXTM3U and a mix of LF and CR LF line ends must both be accepted.
    std::string text = "\r\n #EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:7\n";
    for (int i = 0; i < 6; ++i)
        text += "#EXTINF:9.97,\nseg" + std::to_string(i) + ".ts\r\n";
    text += "#EXT-X-ENDLIST\n";
    int result = -1;
    const TmxHlsPlaylists lists = Parse(text, &result);
    ASSERT_EQ(result, 0);
    EXPECT_FALSE(lists.isMaster);
    // A plain media playlist is held as a single variant whose URL is the playlist's own, so
    // callers handle it like an entry of a master.
    ASSERT_EQ(lists.variants.size(), 1u);
    const TmxHlsPlaylist& p = lists.variants[0];
    EXPECT_TRUE(p.endList);
    EXPECT_TRUE(p.loaded);
    // Each duration is cut to whole seconds before the sum: 6 * 9 s = 54000 ms, not the 59820 ms
    // that 9.97 s would give.
    EXPECT_EQ(lists.totalMs, 54000);
    EXPECT_EQ(p.targetMs, 10000);
    // The refresh interval is nine tenths of the target duration: 10000 ms gives 9000.
    EXPECT_EQ(p.refreshMs, 9000);
    ASSERT_EQ(p.segments.size(), 6u);
    // Numbers count up from the media sequence, so the sixth segment is 7 + 5 = 12.
    EXPECT_EQ(p.segments[0].seq, 7);
    EXPECT_EQ(p.segments[5].seq, 12);
    EXPECT_EQ(p.segments[0].duration, 9);
    EXPECT_EQ(p.segments[2].url, "http://127.0.0.1:8080/vod/seg2.ts");
    EXPECT_EQ(p.url, kBase);
}

TEST(Playlist, AMasterTakesTheFirstBandwidthAttributeOfEachVariant)
{
    // The three URIs cover the forms a variant may take: relative to the playlist's folder,
    // absolute on the same host, and a full URL.
    const std::string text =
        "#EXTM3U\n"
        "#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=90000,BANDWIDTH=120000\nlow/index.m3u8\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=500000,RESOLUTION=320x240\n/abs/mid.m3u8\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=900000\nhttp://127.0.0.2/high.m3u8\n";
    const TmxHlsPlaylists lists = Parse(text);
    EXPECT_TRUE(lists.isMaster);
    ASSERT_EQ(lists.variants.size(), 3u);
    EXPECT_EQ(lists.variants[0].bandwidth, 90000);  // the first occurrence of "BANDWIDTH"
    EXPECT_EQ(lists.variants[0].url, "http://127.0.0.1:8080/vod/low/index.m3u8");
    EXPECT_EQ(lists.variants[1].url, "http://127.0.0.1:8080/abs/mid.m3u8");
    EXPECT_EQ(lists.variants[2].url, "http://127.0.0.2/high.m3u8");
    // Parsing a master only lists its variants; their own playlists have not been read yet.
    EXPECT_FALSE(lists.variants[0].loaded);
}

// An empty text has a result of its own, 11. A cut-off tag, or one that is not at the start, gives
// 1.
TEST(Playlist, RefusesWhatIsNotAPlaylistAndUrisItMustNotFetch)
{
    int result = -1;
    Parse("", &result);
    EXPECT_EQ(result, 11);
    Parse("#EXTM3", &result);
    EXPECT_EQ(result, 1);
    Parse("<html>#EXTM3U</html>", &result);
    EXPECT_EQ(result, 1);

    TmxLogCapture log;
    const std::string longName(1100, 'a');
    // A refused URI costs only its own segment. The file and ftp schemes and the overlong name are
    // dropped, and the entry after them is still taken.
    const TmxHlsPlaylists lists = Parse(
        "#EXTM3U\n#EXTINF:2,\nfile:///etc/passwd\n#EXTINF:2,\nftp://1.2.3.4/x.ts\n"
        "#EXTINF:2,\n" +
        longName + ".ts\n#EXTINF:3,\nok.ts\n#EXT-X-ENDLIST\n");
    ASSERT_EQ(lists.variants.size(), 1u);
    ASSERT_EQ(lists.variants[0].segments.size(), 1u);
    EXPECT_EQ(lists.variants[0].segments[0].url, "http://127.0.0.1:8080/vod/ok.ts");
    EXPECT_TRUE(log.Has("segment refused"));
}

TEST(Playlist, CapsTheSegmentCount)
{
    std::string text = "#EXTM3U\n";
    // The URI is the same each time, so this also shows that equal segments are counted and not
    // merged.
    for (size_t i = 0; i < TmxHlsPlaylists::kMaxSegments + 5; ++i)
        text += "#EXTINF:1,\ns.ts\n";
    TmxLogCapture log;
    const TmxHlsPlaylists lists = Parse(text);
    ASSERT_EQ(lists.variants.size(), 1u);
    EXPECT_EQ(lists.variants[0].segments.size(), TmxHlsPlaylists::kMaxSegments);
}

TEST(Playlist, ALiveListRefreshesByItsTargetAndKeepsTheFirstDates)
{
    std::string text = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:40\n";
    for (int i = 0; i < 5; ++i) {
        // The stamps run from second 0 to second 8 in steps of 2, one before each segment, which
        // gives the first and last dates checked below.
        text += "#EXT-X-PROGRAM-DATE-TIME:2012-01-01T12:00:0" + std::to_string(2 * i) + ".250Z\n";
        text += "#EXTINF:2.000,\nlive" + std::to_string(i) + ".ts\n";
    }
    const TmxHlsPlaylists lists = Parse(text);
    ASSERT_EQ(lists.variants.size(), 1u);
    const TmxHlsPlaylist& p = lists.variants[0];
    EXPECT_FALSE(p.endList);
    // Without an end tag the total stays 0, although the segments add up to 10 s.
    EXPECT_EQ(lists.totalMs, 0);
    EXPECT_EQ(p.refreshMs, 1800);
    EXPECT_EQ(p.loadedAt, 5000u);
    ASSERT_TRUE(lists.hasPdt);
    EXPECT_EQ(lists.firstPdt.second, 0);
    EXPECT_EQ(lists.lastPdt.second, 8);
    EXPECT_EQ(lists.lastPdt.hour, 12);
}

TEST(Playlist, ResolvesAgainstTheLastSlashAlsoWithoutAPlaylistName)
{
    // The slash inside the query must not count as the last one, or the result would keep
    // "list.m3u8?k=/".
    EXPECT_EQ(TmxHlsResolve("a.ts", "http://1.2.3.4/x/list.m3u8?k=/v"), "http://1.2.3.4/x/a.ts");
    EXPECT_EQ(TmxHlsResolve("a.ts", "http://1.2.3.4/x/y/stream"), "http://1.2.3.4/x/y/a.ts");
    EXPECT_EQ(TmxHlsResolve("/z/a.ts", "http://1.2.3.4:81/x/list.m3u8"), "http://1.2.3.4:81/z/a.ts");
    EXPECT_EQ(TmxHlsResolve("http://5.6.7.8/a.ts", "http://1.2.3.4/x/list.m3u8"), "http://5.6.7.8/a.ts");
    // A base without a host gives an empty string.
    EXPECT_EQ(TmxHlsResolve("a.ts", "http://"), "");
}

TEST(Playlist, DateTimesAndSeekTargets)
{
    TmxHlsDateTime t{};
    EXPECT_TRUE(TmxHlsParseDateTime("2012-01-01T12:00:00Z", &t));
    EXPECT_EQ(t.year, 2012);
    EXPECT_EQ(t.hour, 12);
    EXPECT_TRUE(TmxHlsParseDateTime("2012-02-29T23:59:59.999Z", &t));
    EXPECT_EQ(t.second, 59);
    EXPECT_TRUE(TmxHlsParseDateTime("2026-12-19T14:53:30.248+0000", &t));  // as ffmpeg writes it
    EXPECT_EQ(t.second, 30);
    EXPECT_EQ(t.minute, 53);
    // In order: month 13, a space in place of the T, no zone at the end, and hour 25.
    for (const char* bad :
         {"2012-13-01T00:00:00Z", "2012-01-01 00:00:00Z", "2012-01-01T00:00:00", "2012-01-01T25:00:00Z"})
        EXPECT_FALSE(TmxHlsParseDateTime(bad, &t)) << bad;
    EXPECT_TRUE(TmxHlsParseSeekTo("20120101120000", &t));
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.minute, 0);
    // A seek target needs exactly 14 digits. This one has 13, and the next has month 13.
    EXPECT_FALSE(TmxHlsParseSeekTo("2012010112000", &t));
    EXPECT_FALSE(TmxHlsParseSeekTo("20121301120000", &t));
}

TEST(Estimator, StepsUpOneLevelAtATimeAndDownAnyNumber)
{
    struct Case
    {
        int64_t current;
        int64_t rate;
        int32_t buffered;
        int32_t maxBandwidth;
        int64_t want;
    };
    // A maxBandwidth of 0 means no limit. The slow rows land on the highest level within the rate:
    // 500000 gives 400000. A rate below the lowest level still gets that level, but a limit below
    // it gives 0.
    const Case cases[] = {
        {100000, 100000000, 5000, 0, 200000},  // fast: one level up only
        {200000, 100000000, 5000, 0, 400000},
        {800000, 100000000, 5000, 0, 800000},  // already the highest
        {800000, 150000, 5000, 0, 100000},     // slow: down to what the estimate allows
        {800000, 500000, 5000, 0, 400000},
        {100000, 100000000, 5000, 300000, 200000},
        {400000, 100000000, 5000, 300000, 200000},  // above the limit: the highest within it
        {100000, 100000000, 5000, 50000, 0},        // even the lowest is above the limit
        {100000, 90000, 5000, 0, 100000},
    };
    for (const Case& c : cases) {
        TmxHlsEstimator e;
        // The levels are out of order on purpose: the step up from 200000 must find 400000 by
        // value, not by position.
        e.levels = {800000, 100000, 400000, 200000};
        e.curBandwidth = c.current;
        e.rate = c.rate;
        e.segmentMs = 2000;
        e.targetMs = 2000;
        e.bufferedMs = c.buffered;
        e.maxBandwidth = c.maxBandwidth;
        EXPECT_EQ(e.Decide(), c.want) << c.current << " at " << c.rate;
    }
}
