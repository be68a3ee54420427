// The HTTP core against the canned peer on loopback: the request text, and the events of answers
// a real server gives and of those only a faulty one gives.
#include "media/vidora/Protocol/HttpNew/CoreHttp.h"
#include "tests/common/TestSupport.h"
#include "tests/peers/CannedHttpPeer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// One request and what came of it.
class Call
{
public:
    // The object's address is the callback's user pointer, so a Call must stay where it is until
    // the handle is destroyed; the mutex member already rules out copies and moves. Headers and
    // the send are left to the test.
    explicit Call(int method = kHttpGet)
    {
        handle = HttpCreate(nullptr, &Call::Take, 0, this);
        HttpRequest request{};
        request.method = method;
        HttpSetRequest(handle, &request);
    }
    // The destructor body runs before the members go, so lock, events and body still exist while
    // the handle is torn down.
    ~Call() { HttpDestroy(&handle); }

    bool Wait()
    {
        return mireltest::WaitFor([&] { return Done(); }, 20000);
    }
    // Complete, failed and connect-failed each end a request, so Wait stops at the first of them.
    // The lock covers events that Take adds from another thread while the test polls.
    bool Done()
    {
        std::lock_guard<std::mutex> guard(lock);
        for (int e : events) {
            if (e == kHttpEvFailed || e == kHttpEvComplete || e == kHttpEvConnectFailed)
                return true;
        }
        return false;
    }
    // The events without the repeats of 16.
    std::vector<int> Events()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<int> out;
        // Only runs of data events collapse, since their number depends on how the bytes arrive:
        // sent, head, data, data, complete becomes kBodyDone. A repeat of another event is kept
        // and fails the comparison.
        for (int e : events) {
            if (out.empty() || out.back() != e || e != kHttpEvData)
                out.push_back(e);
        }
        return out;
    }
    int DataEvents()
    {
        std::lock_guard<std::mutex> guard(lock);
        int n = 0;
        for (int e : events)
            n += e == kHttpEvData;
        return n;
    }
    std::string Body()
    {
        std::lock_guard<std::mutex> guard(lock);
        return body;
    }

    HttpHandle* handle = nullptr;

private:
    // For a data event, a points to the pointer to the bytes and b to their 32-bit length; other
    // codes are recorded without touching either. The bytes are appended at once, so body joins
    // the data events in order.
    static int Take(int code, void* a, void* b, void* user)
    {
        auto* self = static_cast<Call*>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        self->events.push_back(code);
        if (code == kHttpEvData)
            self->body.append(*static_cast<const char**>(a), static_cast<size_t>(*static_cast<int32_t*>(b)));
        return 0;
    }
    std::mutex lock;
    std::vector<int> events;
    std::string body;
};

const std::vector<int> kBodyDone = {kHttpEvSent, kHttpEvHead, kHttpEvData, kHttpEvComplete};

}  // namespace

TEST(CoreHttp, WritesTheRequestTextInItsOrder)
{
    mirelpeers::CannedHttpPeer peer;
    ASSERT_TRUE(peer.Start("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    {
        Call get;
        ASSERT_EQ(HttpAddHeader(get.handle, "Accept", "*/*"), kHttpOk);
        ASSERT_EQ(HttpAddHeader(get.handle, "Range", "bytes=5-"), kHttpOk);
        EXPECT_EQ(HttpAddHeader(get.handle, "", "x"), kHttpBadArgument);
        ASSERT_EQ(HttpSend(get.handle, peer.Url("/a/b.ts?k=v").c_str(), nullptr, 0), kHttpOk);
        // A handle with a request sent refuses a second one, and the count of three requests below
        // shows that this one never reached the peer.
        EXPECT_EQ(HttpSend(get.handle, peer.Url("/again").c_str(), nullptr, 0), kHttpNotStarted);
        ASSERT_TRUE(get.Wait());
        EXPECT_EQ(get.Events(), kBodyDone);
        EXPECT_EQ(get.Body(), "ok");
        EXPECT_EQ(HttpGetStatus(get.handle), 200);
    }
    {
        Call head(kHttpHead);
        ASSERT_EQ(HttpSend(head.handle, peer.Url("/h").c_str(), nullptr, 0), kHttpOk);
        ASSERT_TRUE(head.Wait());
    }
    {
        Call post(kHttpPost);
        // A POST without a body still states a Content-Length of 0, while GET and HEAD send none.
        ASSERT_EQ(HttpSend(post.handle, peer.Url("/p").c_str(), nullptr, 0), kHttpOk);
        ASSERT_TRUE(post.Wait());
    }
    const std::string host = "Host: 127.0.0.1:" + std::to_string(peer.Port()) + "\r\n";
    const std::vector<std::string> requests = peer.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], "GET /a/b.ts?k=v HTTP/1.1\r\n" + host + "Accept: */*\r\nRange: bytes=5-\r\n\r\n");
    EXPECT_EQ(requests[1], "HEAD /h HTTP/1.1\r\n" + host + "\r\n");
    EXPECT_EQ(requests[2], "POST /p HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n");

    Call bad;
    HttpRequest put{};
    put.method = 7;
    HttpSetRequest(bad.handle, &put);
    EXPECT_EQ(HttpSend(bad.handle, peer.Url("/x").c_str(), nullptr, 0), kHttpBadMethod);
    // Method 7 is still set, so kHttpNoUrl shows that the URL is checked before the method.
    EXPECT_EQ(HttpSend(bad.handle, nullptr, nullptr, 0), kHttpNoUrl);
    EXPECT_EQ(HttpSend(nullptr, "http://1.2.3.4/", nullptr, 0), kHttpNullHandle);
    EXPECT_EQ(HttpGetStatus(nullptr), 0);
    EXPECT_EQ(HttpDestroy(nullptr), kHttpNullHandle);
}

TEST(CoreHttp, AnswersGiveTheirEvents)
{
    struct Case
    {
        const char* name;
        std::string answer;
        std::vector<int> events;
        std::string body;
    };
    // The answers fix where a request fails. A 404 gives no head event and its body is not
    // delivered; 5 bytes against a declared 50 are delivered and then fail; an unreadable chunk
    // size fails after the head. Without a length the close of the connection ends the body, and
    // that counts as complete.
    const Case cases[] = {
        {"404 fails before any head event",
         "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!",
         {kHttpEvSent, kHttpEvFailed},
         ""},
        {"302 is an answer like any other",
         "HTTP/1.1 302 Found\r\nLocation: http://10.0.0.1/x\r\nContent-Length: 4\r\n\r\nmove", kBodyDone,
         "move"},
        {"empty body",
         "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n",
         {kHttpEvSent, kHttpEvHead, kHttpEvComplete},
         ""},
        {"lower-case names", "HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\nhello", kBodyDone, "hello"},
        {"no length: read to the close", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\nall of it", kBodyDone,
         "all of it"},
        {"cut body fails",
         "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nshort",
         {kHttpEvSent, kHttpEvHead, kHttpEvData, kHttpEvFailed},
         "short"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n",
         kBodyDone, "abcde"},
        {"bad chunk size",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nxyz\r\nabc\r\n",
         {kHttpEvSent, kHttpEvHead, kHttpEvFailed},
         ""},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", {kHttpEvSent, kHttpEvFailed}, ""},
    };
    for (const Case& c : cases) {
        mirelpeers::CannedHttpPeer peer;
        ASSERT_TRUE(peer.Start(c.answer));
        // Declared after the peer, so the handle is destroyed while the peer still exists.
        Call call;
        ASSERT_EQ(HttpSend(call.handle, peer.Url("/r").c_str(), nullptr, 0), kHttpOk);
        ASSERT_TRUE(call.Wait()) << c.name;
        EXPECT_EQ(call.Events(), c.events) << c.name;
        EXPECT_EQ(call.Body(), c.body) << c.name;
        // rfind with position 0 is a starts-with test. The peer sent Location, so the lookup must
        // ignore case.
        if (std::string(c.name).rfind("302", 0) == 0) {
            EXPECT_STREQ(HttpGetHeader(call.handle, "location"), "http://10.0.0.1/x");
        }
    }
}

TEST(CoreHttp, HeadsAndChunksSplitAcrossWritesAreReadWhole)
{
    const std::string resource(20000, 'q');
    for (bool chunked : {false, true}) {
        mirelpeers::CannedHttpPeer peer;
        mirelpeers::HttpFaults faults;
        faults.body = resource;
        faults.splitHead = true;
        faults.chunked = chunked;
        // A pause every 3000 of 20000 bytes spreads the body over several reads, which is why more
        // than one data event is expected. In the chunked round the framing must not show up in
        // Body.
        faults.pauseEveryBytes = 3000;
        ASSERT_TRUE(peer.Serve(faults));
        Call call;
        ASSERT_EQ(HttpSend(call.handle, peer.Url("/big").c_str(), nullptr, 0), kHttpOk);
        ASSERT_TRUE(call.Wait());
        EXPECT_EQ(call.Events(), kBodyDone) << chunked;
        EXPECT_EQ(call.Body(), resource) << chunked;
        EXPECT_GT(call.DataEvents(), 1) << chunked;
        EXPECT_EQ(HttpGetHeader(call.handle, "Content-Type") != nullptr, true);
    }
}

TEST(CoreHttp, AConnectionRefusedIsReportedAndDestroyIsSafeAnyTime)
{
    const int port = 1;  // nothing listens there
    Call refused;
    // HttpSend itself succeeds; the refusal comes later as the only event, without a kHttpEvSent
    // before it.
    ASSERT_EQ(
        HttpSend(refused.handle, ("http://127.0.0.1:" + std::to_string(port) + "/").c_str(), nullptr, 0),
        kHttpOk);
    ASSERT_TRUE(refused.Wait());
    EXPECT_EQ(refused.Events(), std::vector<int>{kHttpEvConnectFailed});

    mirelpeers::CannedHttpPeer peer;
    mirelpeers::HttpFaults faults;
    faults.body = std::string(100000, 'z');
    faults.stallMs = 3000;
    ASSERT_TRUE(peer.Serve(faults));
    // Each Call leaves scope right after its send, so the destructor runs without waiting for a
    // final event. Five rounds vary the moment at which the handle goes, and no events are
    // compared because their number depends on timing.
    for (int i = 0; i < 5; ++i) {
        Call early;
        ASSERT_EQ(HttpSend(early.handle, peer.Url("/s").c_str(), nullptr, 0), kHttpOk);
        // Destroyed while connecting or waiting for the stalled body.
    }
}
