// The HTTP source against the canned peer's fault mode and tinyproxy, on a manual clock: the
// request text, paced delivery, reconnects with a range after drops (also from servers that ignore
// the range), redirects, seeks and the engine's own live streams.
#include "media/vidora/Protocol/Http/TmxHttpProtocol.h"
#include "tests/media/vidora/Protocol/Http/TmxSourceOwner.h"
#include "tests/media/vidora/TmxLogCapture.h"
#include "tests/peers/CannedHttpPeer.h"
#include "tests/peers/ProxyPeer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using tmxsource::Owner;
using tmxsource::Pattern;

namespace {

// The fixed header lines in the order the source sends them. Tests compare the whole request text,
// so the order and the missing blank after "Cache-Control:" count. `host` includes the port when
// the URL has one. The empty line that ends the head is left to the caller.
std::string Fixed(const std::string& host)
{
    return "Accept: */*\r\nConnection: Keep-Alive\r\nUser-Agent: TESMO ENGINE/1.0\r\nContent-Type: "
           "text/plain\r\n"
           "Cache-Control:no-store\r\nCache-Control:no-cache\r\nHost: " +
           host + "\r\n";
}

// Downloads `url` to its end (or a failure) and answers the bytes delivered.
std::string Download(Owner& owner, TmxHttpProtocol& source)
{
    // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions that
    // return void. After a failure the bytes so far are returned, and the caller's comparison
    // shows what is missing.
    EXPECT_TRUE(source.Open());
    EXPECT_TRUE(owner.RunUntil([&] {
        return owner.Has(kTmxProtoEnd) || owner.Has(kTmxProtoFatal) || owner.Has(kTmxProtoReadError);
    }));
    return owner.Bytes();
}

// True if the chunks start at 0, each begins where the one before ended and none is over the size
// limit: 0, 10240, 20480 and so on. A gap or a stretch delivered again after a reconnect gives
// false, no chunks at all give true. The chunks are read without the lock, so call it once the
// download has ended.
bool Contiguous(Owner& owner)
{
    int64_t next = 0;
    for (const Owner::Chunk& c : owner.chunks) {
        if (c.position != next || c.length > TmxHttpProtocol::kChunkBytes)
            return false;
        next += c.length;
    }
    return true;
}

}  // namespace

TEST(HttpSource, DeliversTheResourceInPacedChunksWithTheRequestItSpecifies)
{
    const std::string resource = Pattern(100000);
    mirelpeers::CannedHttpPeer peer;
    mirelpeers::HttpFaults faults;
    faults.body = resource;
    ASSERT_TRUE(peer.Serve(faults));
    Owner owner;
    const std::string url = peer.Url("/media/clip.mp4?a=1");
    TmxHttpProtocol source(&owner, url.c_str());
    const uint32_t start = owner.clock.NowMs();
    EXPECT_EQ(Download(owner, source), resource);
    EXPECT_TRUE(Contiguous(owner));
    // 100000 bytes are nine chunks of 10240 and a last one of 7840.
    ASSERT_EQ(owner.chunks.size(), 10u);
    for (const Owner::Chunk& c : owner.chunks)
        EXPECT_EQ(c.total, 100000);
    // 10240 bytes per 100 ms tick: the cap of this source.
    EXPECT_GE(owner.clock.NowMs() - start, 900u);
    const std::vector<int> events = owner.Events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), kTmxProtoOpened);
    EXPECT_EQ(events.back(), kTmxProtoEnd);
    const std::vector<std::string> requests = peer.Requests();
    // A second request would mean that the source reconnected although nothing was dropped.
    ASSERT_EQ(requests.size(), 1u);
    // The request line carries the absolute URL even without a proxy.
    EXPECT_EQ(requests[0],
              "GET " + url + " HTTP/1.1\r\n" + Fixed("127.0.0.1:" + std::to_string(peer.Port())) + "\r\n");
    // A resource of one chunk: it, then the end at the following tick.
    Owner small;
    // Exactly one full chunk is the edge case: no empty second chunk may follow it.
    faults.body = Pattern(10240);
    ASSERT_TRUE(peer.Serve(faults));
    TmxHttpProtocol one(&small, peer.Url("/one.mp4").c_str());
    EXPECT_EQ(Download(small, one), faults.body);
    EXPECT_EQ(small.chunks.size(), 1u);
}

TEST(HttpSource, ThroughAProxyTheRequestCarriesTheWholeUrlAndTheOriginHost)
{
    mirelpeers::CannedHttpPeer proxy;  // answers as a proxy would, and shows what it was asked
    ASSERT_TRUE(proxy.Start("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"));
    Owner owner;
    // The origin is never contacted: the source connects to the proxy, and this address only
    // appears in the request.
    const std::string url = "http://10.9.8.7/live/clip.mp4";
    TmxHttpProtocol source(&owner, url.c_str());
    ASSERT_TRUE(source.OpenOverProxy("127.0.0.1", proxy.Port()));
    ASSERT_TRUE(owner.RunUntil([&] { return owner.Has(kTmxProtoEnd); }));
    EXPECT_EQ(owner.Bytes(), "hello");
    ASSERT_EQ(proxy.Requests().size(), 1u);
    // The Host is the origin's, without a port because the URL has none, and not the address of
    // the proxy.
    EXPECT_EQ(proxy.Requests()[0], "GET " + url + " HTTP/1.1\r\n" + Fixed("10.9.8.7") + "\r\n");

    // And a real proxy in front of the fault peer.
    mirelpeers::ProxyPeer tinyproxy;
    // The canned part above has already run by now, but the skip marks the whole test as skipped.
    if (!tinyproxy.Start(QString(), QString()))
        GTEST_SKIP() << "tinyproxy is missing (scripts/bootstrap installs it)";
    mirelpeers::CannedHttpPeer origin;
    mirelpeers::HttpFaults faults;
    faults.body = Pattern(50000);
    ASSERT_TRUE(origin.Serve(faults));
    Owner through;
    TmxHttpProtocol proxied(&through, origin.Url("/clip.ts").c_str());
    ASSERT_TRUE(proxied.OpenOverProxy("127.0.0.1", tinyproxy.Port()));
    // A fatal event ends the wait as well, so a failure shows at once in the comparison of the
    // bytes.
    ASSERT_TRUE(through.RunUntil([&] { return through.Has(kTmxProtoEnd) || through.Has(kTmxProtoFatal); }));
    EXPECT_EQ(through.Bytes(), faults.body);
    ASSERT_FALSE(origin.Requests().empty());
    EXPECT_NE(origin.Requests()[0].find("Host: 127.0.0.1:" + std::to_string(origin.Port()) + "\r\n"),
              std::string::npos);
}

TEST(HttpSource, DroppedConnectionsContinueWithARangeAndTheStreamStaysByteForByte)
{
    const std::string resource = Pattern(300000);
    struct Case
    {
        const char* name;
        bool ranges;
        bool splitHead;
        bool lowerCase;
        int stallMs;
    };
    // With `ranges` off the server sends the resource from its first byte again, so the source has
    // to drop what it already delivered.
    const Case cases[] = {
        {"server with ranges", true, false, false, 0},
        {"server answering 200 to the reopen", false, false, false, 0},
        {"split heads and lower-case names", true, true, true, 0},
        {"a stalled first answer", true, false, false, 15000},
    };
    for (const Case& c : cases) {
        mirelpeers::CannedHttpPeer peer;
        mirelpeers::HttpFaults faults;
        faults.body = resource;
        faults.ranges = c.ranges;
        faults.splitHead = c.splitHead;
        faults.lowerCase = c.lowerCase;
        faults.stallMs = c.stallMs;
        // 70001 is no multiple of the chunk size (six chunks are 61440 bytes, seven 71680), so the
        // cut does not fall on a full-chunk boundary, and a resume rounded to chunks would show.
        faults.dropAfter = 70001;
        faults.drops = 3;
        ASSERT_TRUE(peer.Serve(faults));
        Owner owner;
        TmxHttpProtocol source(&owner, peer.Url("/clip.mp4").c_str());
        const std::string got = Download(owner, source);
        EXPECT_EQ(got.size(), resource.size()) << c.name;
        // The size is checked on its own first for a readable message; this keeps 300000 bytes out
        // of the output.
        EXPECT_TRUE(got == resource) << c.name;
        EXPECT_TRUE(Contiguous(owner)) << c.name;
        const std::vector<std::string> requests = peer.Requests();
        // Three drops need three reconnects after the first request.
        ASSERT_GE(requests.size(), 4u) << c.name;
        EXPECT_EQ(requests[0].find("Range:"), std::string::npos);
        // A stalled answer gives nothing before it is given up: the next asks from the start.
        const std::string range =
            c.stallMs > 0 ? "Range: bytes=0-299999\r\n" : "Range: bytes=70001-299999\r\n";
        EXPECT_NE(requests[1].find(range), std::string::npos) << c.name << "\n" << requests[1];
    }
}

TEST(HttpSource, ABodyWithoutLengthEndsWithItsConnection)
{
    mirelpeers::CannedHttpPeer peer;
    mirelpeers::HttpFaults faults;
    faults.body = Pattern(45000);
    // With no length the closing connection is the only sign of the end, so it must not be taken
    // for a drop; the single request below proves that. The pauses check that a gap between bytes
    // is not taken for the end either.
    faults.noLength = true;
    faults.pauseEveryBytes = 7000;
    ASSERT_TRUE(peer.Serve(faults));
    Owner owner;
    TmxHttpProtocol source(&owner, peer.Url("/stream.flv").c_str());
    EXPECT_EQ(Download(owner, source), faults.body);
    EXPECT_EQ(owner.Events().back(), kTmxProtoEnd);
    EXPECT_EQ(peer.Requests().size(), 1u);
}

TEST(HttpSource, RedirectsAreFollowedToOtherServersUpToEight)
{
    mirelpeers::CannedHttpPeer target;
    mirelpeers::HttpFaults serve;
    serve.body = Pattern(30000);
    ASSERT_TRUE(target.Serve(serve));
    mirelpeers::CannedHttpPeer redirector;
    mirelpeers::HttpFaults redirect;
    // The peer adds a number to this path, which is why "/moved/0" is expected at the target.
    redirect.redirectTo = target.Url("/moved/");
    ASSERT_TRUE(redirector.Serve(redirect));
    Owner owner;
    TmxHttpProtocol source(&owner, redirector.Url("/clip.mp4").c_str());
    EXPECT_EQ(Download(owner, source), serve.body);
    ASSERT_EQ(target.Requests().size(), 1u);
    // rfind from position 0 is a prefix test: the new request has to begin with the target's URL,
    // and its Host has to name the target as well.
    EXPECT_EQ(target.Requests()[0].rfind("GET " + target.Url("/moved/0") + " HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(target.Requests()[0].find("Host: 127.0.0.1:" + std::to_string(target.Port()) + "\r\n"),
              std::string::npos);

    // A server that redirects to itself for ever.
    mirelpeers::CannedHttpPeer loop;
    // A location without a host, which has to be resolved against the server that sent it.
    redirect.redirectTo = "/again/";
    ASSERT_TRUE(loop.Serve(redirect));
    Owner looping;
    TmxLogCapture log;
    TmxHttpProtocol endless(&looping, loop.Url("/clip.mp4").c_str());
    ASSERT_TRUE(endless.Open());
    ASSERT_TRUE(looping.RunUntil([&] { return looping.Has(kTmxProtoFatal); }));
    // Runs on after the failure, so that one more request would be counted below.
    looping.RunUntil([] { return false; }, 300);
    EXPECT_EQ(loop.Requests().size(), 9u);  // the first request and eight redirects
}

TEST(HttpSource, AnswersItCannotUseFailTheOpen)
{
    // An error status, a redirect to a scheme other than HTTP, and a head with a header of 3000
    // characters.
    const std::string answers[] = {
        "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 200 OK\r\nX-Long: " + std::string(3000, 'x') + "\r\nContent-Length: 5\r\n\r\nhello",
    };
    for (const std::string& answer : answers) {
        mirelpeers::CannedHttpPeer peer;
        ASSERT_TRUE(peer.Start(answer));
        Owner owner;
        TmxLogCapture log;
        TmxHttpProtocol source(&owner, peer.Url("/clip.mp4").c_str());
        ASSERT_TRUE(source.Open());
        ASSERT_TRUE(owner.RunUntil([&] { return owner.Has(kTmxProtoFatal); })) << answer.substr(0, 40);
        EXPECT_TRUE(owner.Bytes().empty());
        // The owner must not be told that the source opened, since it would then wait for data
        // that never comes.
        EXPECT_FALSE(owner.Has(kTmxProtoOpened));
    }
}

TEST(HttpSource, SeeksReconnectWithTheirRange)
{
    const std::string resource = Pattern(200000);
    mirelpeers::CannedHttpPeer peer;
    mirelpeers::HttpFaults faults;
    faults.body = resource;
    ASSERT_TRUE(peer.Serve(faults));
    Owner owner;
    TmxHttpProtocol source(&owner, peer.Url("/clip.mp4").c_str());
    ASSERT_TRUE(source.Open());
    // Seeks only once data is flowing, so the running delivery has to be broken off.
    ASSERT_TRUE(owner.RunUntil([&] { return owner.Bytes().size() >= 30000; }));
    // The last byte is refused as a target; 199998, tried at the end, is the highest accepted.
    EXPECT_FALSE(source.Seek(199999));  // content length - 1
    ASSERT_TRUE(source.Seek(150000));
    ASSERT_TRUE(owner.RunUntil([&] { return owner.Has(kTmxProtoSeekDone); }));
    {
        // Forgets what was delivered before the seek, so that only the bytes after it are judged.
        std::lock_guard<std::mutex> guard(owner.lock);
        owner.chunks.clear();
        owner.bytes.clear();
    }
    ASSERT_TRUE(owner.RunUntil([&] { return owner.Has(kTmxProtoEnd); }));
    const std::string after = owner.Bytes();
    ASSERT_FALSE(owner.chunks.empty());
    const int64_t from = owner.chunks.front().position;
    // Some chunks may have arrived between the end of the seek and the clearing, so the first one
    // left can start after 150000; the bytes are compared from its own position on.
    EXPECT_GE(from, 150000);
    EXPECT_EQ(after, resource.substr(static_cast<size_t>(from)));
    bool ranged = false;
    for (const std::string& r : peer.Requests())
        ranged = ranged || r.find("Range: bytes=150000-199999\r\n") != std::string::npos;
    EXPECT_TRUE(ranged);
    // A seek is still accepted after the source has reported its end.
    EXPECT_TRUE(source.Seek(199998));
}

TEST(HttpSource, LiveStreamsAskForNoRangeAndReportTheirTimestampsAfterADrop)
{
    mirelpeers::CannedHttpPeer peer;
    mirelpeers::HttpFaults faults;
    faults.body = Pattern(40000);
    faults.noLength = true;
    faults.dropAfter = 15000;
    // More drops than the test can reach, so the stream does not end by itself. Unlike the plain
    // body without length above, a closed connection here leads to a reconnect.
    faults.drops = 1000;
    faults.extraHeaders = "Audio-TS: 1200\r\nVideo-TS: 1240\r\n";
    ASSERT_TRUE(peer.Serve(faults));
    Owner owner;
    TmxHttpProtocol source(&owner, peer.Url("/tmxms/channel1.tmxm").c_str());
    ASSERT_TRUE(source.Open());
    ASSERT_TRUE(owner.RunUntil([&] {
        std::lock_guard<std::mutex> guard(owner.lock);
        return owner.connTimes.size() >= 2;
    }));
    // Closed before the lock is taken and the records are read.
    ASSERT_TRUE(source.Close());
    std::lock_guard<std::mutex> guard(owner.lock);
    // Two connection times stand for two reconnects, and with the open that makes three reports.
    ASSERT_GE(owner.timestamps.size(), 3u);  // at the open and after each reconnect
    EXPECT_EQ(owner.timestamps[0], std::make_pair(1200, 1240));
    for (int ms : owner.connTimes)
        EXPECT_GE(ms, 0);
    for (const Owner::Chunk& c : owner.chunks)
        EXPECT_EQ(c.total, 0);
    // Holds for the reconnects too: a live stream is joined again where it is now, not where it
    // broke off.
    for (const std::string& r : peer.Requests())
        EXPECT_EQ(r.find("Range:"), std::string::npos);
}
