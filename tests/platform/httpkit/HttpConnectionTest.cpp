// The HTTP connection against the operator's HTTP server, a real proxy (tinyproxy) and a TLS
// server whose certificate comes from a private CA made by the fixture.
#include "platform/httpkit/HttpConnection.h"

#include "operator/auth/HttpPeerServer.h"
#include "operator/common/LocalCertificate.h"
#include "tests/peers/ProxyPeer.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

using httpkit::BufferOutputStream;
using httpkit::HttpConnection;
using httpkit::StringOutputStream;
using mirelpeers::HttpPeerAnswer;
using mirelpeers::HttpPeerRequest;
using mirelpeers::HttpPeerServer;

namespace {

// Answers the status named by the path ("/status/500") with a body naming it; "/echo" answers
// the request body.
HttpPeerAnswer Scripted(const HttpPeerRequest& request)
{
    HttpPeerAnswer answer;
    if (request.path.startsWith("/status/")) {
        // "/status/" is eight characters long, so "/status/404" leaves "404" for both the status
        // and the body text.
        answer.status = request.path.mid(8).toInt();
        answer.body = "body of " + request.path.mid(8);
    } else if (request.path == "/echo") {
        answer.body = request.body;
    } else if (request.path == "/hold") {
        // The time-out test asks for this path and lets the request go with ReleaseHeld() once the
        // client has given up.
        answer.hold = true;
    } else {
        // Only the "/status/" branch sets a status. The tests expect 200 from the other answered
        // paths, so they rely on the default of HttpPeerAnswer.
        answer.body = "hello";
    }
    return answer;
}

std::string Url(const HttpPeerServer& server, const char* path)
{
    return server.BaseUrl().toStdString() + path;
}

TEST(HttpConnection, SendsBodiesWithGetAndPostAndKeepsHeaders)
{
    HttpPeerServer server;
    ASSERT_TRUE(server.Start(&Scripted));
    HttpConnection connection("Agent/1.0");
    connection.SetRequestHeader("Content-Type", "text/plain");
    connection.SetRequestHeader("content-type", "text/xml;UTF-8");  // replaces, whatever the case
    connection.SetRequestHeader("X-Extra", "1");

    // The request headers were set once, before the first Open. The checks at the end of the test
    // show that they stay with the connection through later calls of Open.
    for (int method : {HttpConnection::kGet, HttpConnection::kPost}) {
        ASSERT_EQ(connection.Open(Url(server, "/echo"), method), 0);
        StringOutputStream out;
        EXPECT_EQ(connection.Request(std::string("<root>body</root>"), out), 200);
        EXPECT_EQ(out.Text(), "<root>body</root>");
    }
    // Without a body a GET stays a plain GET.
    ASSERT_EQ(connection.Open(Url(server, "/plain"), HttpConnection::kGet), 0);
    StringOutputStream plain;
    EXPECT_EQ(connection.Request(nullptr, 0, plain), 200);
    EXPECT_EQ(plain.Text(), "hello");

    // PUT and DELETE carry their bodies; HEAD sends none and reads no body.
    for (int method : {HttpConnection::kPut, HttpConnection::kDelete}) {
        ASSERT_EQ(connection.Open(Url(server, "/echo"), method), 0);
        StringOutputStream out;
        EXPECT_EQ(connection.Request(std::string("{\"a\":1}"), out), 200);
        EXPECT_EQ(out.Text(), "{\"a\":1}");
    }
    ASSERT_EQ(connection.Open(Url(server, "/plain"), HttpConnection::kHead), 0);
    StringOutputStream head;
    // The body is passed in on purpose: the server's record below must show it empty, and the sink
    // must stay empty although "/plain" answers "hello" to a GET.
    EXPECT_EQ(connection.Request(std::string("ignored"), head), 200);
    EXPECT_TRUE(head.Text().empty());

    auto requests = server.Requests();
    // In order: GET and POST with a body, the plain GET, PUT, DELETE, HEAD. The indexes below
    // depend on this order, so a request added above shifts them.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[3].method, "PUT");
    EXPECT_EQ(requests[3].body, "{\"a\":1}");
    EXPECT_EQ(requests[4].method, "DELETE");
    EXPECT_EQ(requests[4].body, "{\"a\":1}");
    EXPECT_EQ(requests[5].method, "HEAD");
    EXPECT_TRUE(requests[5].body.isEmpty());
    // The last three are checked by now. What remains is GET, POST and the plain GET, which the
    // loop below checks for headers.
    requests.resize(3);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].body, "<root>body</root>");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body, "<root>body</root>");
    EXPECT_EQ(requests[2].method, "GET");
    EXPECT_TRUE(requests[2].body.isEmpty());
    for (const auto& request : requests) {
        // Names are looked up in lower case though they were set as "Content-Type" and "X-Extra".
        // The value is that of the second SetRequestHeader call, which shows that the first was
        // replaced and not sent beside it.
        EXPECT_EQ(request.headers.value("content-type"), "text/xml;UTF-8");
        EXPECT_EQ(request.headers.value("x-extra"), "1");
        EXPECT_EQ(request.headers.value("user-agent"), "Agent/1.0");
        // With an Expect header a client waits for the server's 100 Continue before it sends the
        // body, so none may be added.
        EXPECT_FALSE(request.headers.contains("expect"));
    }
}

TEST(HttpConnection, ReturnsEveryStatusWithItsBodyAndRepeatsOnOneOpening)
{
    HttpPeerServer server;
    ASSERT_TRUE(server.Start(&Scripted));
    HttpConnection connection("a");
    // An HTTP error status is a result like any other: Request returns the positive number and
    // still delivers the body. Negative values are kept for failures without a usable answer.
    for (int status : {201, 404, 407, 500}) {
        const std::string path = "/status/" + std::to_string(status);
        ASSERT_EQ(connection.Open(Url(server, path.c_str()), HttpConnection::kPost), 0);
        // The two sinks differ in type, so both kinds are checked against the same body.
        BufferOutputStream first;
        StringOutputStream second;
        EXPECT_EQ(connection.Request(std::string("x"), first), status);
        EXPECT_EQ(connection.Request(std::string("x"), second), status) << "sent again on the same opening";
        EXPECT_EQ(std::string(first.Bytes().begin(), first.Bytes().end()),
                  "body of " + std::to_string(status));
        EXPECT_EQ(second.Text(), "body of " + std::to_string(status));
    }
    // Four statuses with two requests each. Fewer would mean that the second Request was answered
    // without going to the server.
    EXPECT_EQ(server.Requests().size(), 8u);
}

TEST(HttpConnection, LocalAndNetworkFailuresAreNegative)
{
    HttpConnection connection("a");
    StringOutputStream out;
    // This has to come before the first successful Open, as the connection must still be without a
    // URL.
    EXPECT_EQ(connection.Request(std::string("x"), out), HttpConnection::kNotOpen);
    struct Case
    {
        // Every row fails inside Open, before any network traffic, and has its own code. The
        // methods 5 and -1 are out of range, while 0 and 1 are accepted throughout these tests.
        const char* url;
        int method;
        int expected;
    } cases[] = {
        {"", 0, HttpConnection::kOpenEmptyUrl},
        {"ftp://127.0.0.1/file", 0, HttpConnection::kOpenBadUrl},
        {"no url at all", 1, HttpConnection::kOpenBadUrl},
        {"http://127.0.0.1/", 5, HttpConnection::kOpenBadMethod},
        {"http://127.0.0.1/", -1, HttpConnection::kOpenBadMethod},
    };
    for (const Case& c : cases)
        EXPECT_EQ(connection.Open(c.url, c.method), c.expected) << c.url;

    // A port nobody listens on: the server's port after it stopped.
    int closedPort = 0;
    {
        // The inner block ends the server's life, so its port was valid a moment ago and has no
        // listener when the client tries it.
        HttpPeerServer server;
        ASSERT_TRUE(server.Start(&Scripted));
        closedPort = server.Port();
    }
    // Open succeeds although nothing listens there: it does not connect, and the failure shows
    // only in Request.
    ASSERT_EQ(connection.Open("http://127.0.0.1:" + std::to_string(closedPort) + "/", 1), 0);
    EXPECT_EQ(connection.Request(std::string("x"), out), HttpConnection::kConnectFailed);
    EXPECT_FALSE(connection.LastError().empty());

    // An answer that does not come within the time-out.
    HttpPeerServer slow;
    ASSERT_TRUE(slow.Start(&Scripted));
    // The new limit applies to the connection already in use, and the next Open must not reset it,
    // or the held request would not end in time.
    connection.SetTimeout(300);
    ASSERT_EQ(connection.Open(Url(slow, "/hold"), 1), 0);
    EXPECT_EQ(connection.Request(std::string("x"), out), HttpConnection::kTimedOut);
    slow.ReleaseHeld();
}

TEST(HttpConnection, VerifiesTlsPeersAgainstTheSystemStoreOrTheConfiguredCa)
{
    QTemporaryDir certificateDir;
    mirelpeers::LocalCertificate certificates;
    // The certificate is signed by a CA made for this test, which the system store does not know.
    // A client can accept it only when it is given CaFile().
    ASSERT_TRUE(certificates.Make(certificateDir.path(), {QStringLiteral("localhost")}));
    HttpPeerServer server;
    ASSERT_TRUE(server.Start(&Scripted, certificates.CertFile(), certificates.KeyFile()));
    ASSERT_TRUE(server.BaseUrl().startsWith("https://"));

    HttpConnection untrusting("a");
    ASSERT_EQ(untrusting.Open(Url(server, "/plain"), 0), 0);
    StringOutputStream refused;
    // The failure comes during the handshake, before any HTTP is exchanged, so the sink must stay
    // empty as well.
    EXPECT_EQ(untrusting.Request(nullptr, 0, refused), HttpConnection::kTlsFailed);
    EXPECT_TRUE(refused.Text().empty());

    HttpConnection trusting("a");
    trusting.SetCaFile(certificates.CaFile().toStdString());
    ASSERT_EQ(trusting.Open(Url(server, "/plain"), 0), 0);
    StringOutputStream out;
    EXPECT_EQ(trusting.Request(nullptr, 0, out), 200);
    EXPECT_EQ(out.Text(), "hello");

    // The process-wide CA serves connections without one of their own.
    httpkit::SetDefaultCaFile(certificates.CaFile().toStdString());
    HttpConnection byDefault("a");
    ASSERT_EQ(byDefault.Open(Url(server, "/plain"), 0), 0);
    StringOutputStream again;
    EXPECT_EQ(byDefault.Request(nullptr, 0, again), 200);
    // The setting is shared by the whole process. Left in place, it would make connections without
    // a CA of their own, such as `untrusting` above, accept this certificate in whatever runs
    // later.
    httpkit::SetDefaultCaFile(std::string());

    // A secure start is never redirected to plain text, while https to https is followed.
    HttpPeerServer plain;
    ASSERT_TRUE(plain.Start(&Scripted));
    HttpPeerServer redirecting;
    const QByteArray plainTarget = plain.BaseUrl().toUtf8() + "/plain";
    const QByteArray secureTarget = server.BaseUrl().toUtf8() + "/plain";
    ASSERT_TRUE(redirecting.Start(
        [&](const HttpPeerRequest& request) {
            // One handler serves both directions: "/to-plain" leads to the http server, and any
            // other path to the https one.
            HttpPeerAnswer answer;
            answer.status = 302;
            answer.headers.append({"Location", request.path == "/to-plain" ? plainTarget : secureTarget});
            return answer;
        },
        certificates.CertFile(), certificates.KeyFile()));
    HttpConnection following("a");
    following.SetCaFile(certificates.CaFile().toStdString());
    // The allowed redirect goes first. It proves that redirects are followed at all, so the
    // refusal below is due to the change of scheme.
    ASSERT_EQ(following.Open(Url(redirecting, "/to-secure"), 0), 0);
    StringOutputStream followed;
    EXPECT_EQ(following.Request(nullptr, 0, followed), 200);
    EXPECT_EQ(followed.Text(), "hello");
    ASSERT_EQ(following.Open(Url(redirecting, "/to-plain"), 0), 0);
    StringOutputStream downgraded;
    // Any negative result will do, as the rule is only that no HTTP status comes back. The empty
    // request list of `plain` then shows that nothing was sent in plain text.
    EXPECT_LT(following.Request(nullptr, 0, downgraded), 0);
    EXPECT_TRUE(plain.Requests().empty());

    // The host name must match the certificate too (it names 127.0.0.1 and localhost only).
    HttpConnection wrongHost("a");
    // The right CA is configured, so the chain is accepted and the name is the only thing left in
    // the certificate to refuse.
    wrongHost.SetCaFile(certificates.CaFile().toStdString());
    ASSERT_EQ(wrongHost.Open("https://127.0.0.2:" + std::to_string(server.Port()) + "/plain", 0), 0);
    StringOutputStream none;
    const int status = wrongHost.Request(nullptr, 0, none);
    EXPECT_TRUE(status == HttpConnection::kTlsFailed || status == HttpConnection::kConnectFailed) << status;
}

TEST(HttpConnection, GoesThroughAnAuthenticatingProxyAndSeesItsRefusal)
{
    HttpPeerServer server;
    ASSERT_TRUE(server.Start(&Scripted));
    mirelpeers::ProxyPeer proxy;
    ASSERT_TRUE(proxy.Start("proxyuser", "proxypass"));

    struct Case
    {
        const char* user;
        const char* password;
        int expected;
    } cases[] = {// tinyproxy asks for credentials with 407 and refuses wrong ones with 401.
                 {"proxyuser", "proxypass", 200},
                 {"proxyuser", "wrong", 401},
                 {"", "", 407}};
    for (const Case& c : cases) {
        // The server is shared by all cases, so its record is emptied to make the counts below
        // belong to one case.
        server.ClearRequests();
        HttpConnection connection("a");
        // Mode 1 uses the host, port and credentials given here. Mode 2, in the next test, takes
        // the proxy from the environment, and a connection without SetProxy goes direct.
        connection.SetProxy(1, "127.0.0.1", proxy.Port(), c.user, c.password);
        ASSERT_EQ(connection.Open(Url(server, "/echo"), HttpConnection::kGet), 0);
        StringOutputStream out;
        EXPECT_EQ(connection.Request(std::string("<root/>"), out), c.expected) << c.password;
        StringOutputStream withoutBody;
        // The second request on the same opening must meet the proxy with the same outcome, so the
        // credentials have to be applied to each request and not just to the first.
        EXPECT_EQ(connection.Request(nullptr, 0, withoutBody), c.expected) << c.password;
        if (c.expected == 200) {
            EXPECT_EQ(out.Text(), "<root/>");
            // Both requests got through the proxy, the one with the body first.
            ASSERT_EQ(server.Requests().size(), 2u);
            EXPECT_EQ(server.Requests()[0].method, "GET");
            EXPECT_EQ(server.Requests()[0].body, "<root/>");
        } else {
            // The 401 or 407 was the proxy's own answer, and the request was not passed on to the
            // server.
            EXPECT_TRUE(server.Requests().empty());
        }
    }
}

TEST(HttpConnection, DirectModeIgnoresTheProxyEnvironment)
{
    HttpPeerServer server;
    ASSERT_TRUE(server.Start(&Scripted));
    // A proxy variable that leads nowhere: only the system mode may use it.
    const QByteArray saved = qgetenv("http_proxy");
    // The variable belongs to the whole process, so it is put back at the end of the test.
    qputenv("http_proxy", "http://127.0.0.1:1");
    // No SetProxy call here: direct is the default mode. If it read the environment, it would fail
    // to connect as `system` does below.
    HttpConnection direct("a");
    ASSERT_EQ(direct.Open(Url(server, "/plain"), 0), 0);
    StringOutputStream out;
    EXPECT_EQ(direct.Request(nullptr, 0, out), 200);

    HttpConnection system("a");
    system.SetProxy(2, "", 0, "", "");
    ASSERT_EQ(system.Open(Url(server, "/plain"), 0), 0);
    StringOutputStream refused;
    // The server is up and was reached directly a moment ago, so this failure can only come from
    // the proxy variable being used.
    EXPECT_EQ(system.Request(nullptr, 0, refused), HttpConnection::kConnectFailed);
    // A null array means that the variable did not exist. It is then removed again, as setting it
    // to an empty string would leave a different environment behind.
    if (saved.isNull())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", saved);
}

}  // namespace

namespace {

// A server on loopback that answers every connection with a 100 MB body, written in pieces as
// the client reads, so that the server itself holds only one piece.
class HugeAnswerServer
{
public:
    static constexpr size_t kBodyBytes = 100u * 1024 * 1024;

    // The port in the zeroed address is 0, so the system picks a free one and getsockname reads it
    // back. The thread starts only after listen has succeeded, so a client may connect as soon as
    // this returns true. On failure no thread is started, and the destructor copes with that.
    bool Start()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The calls run from left to right and stop at the first failure, so each step can count
        // on the ones before it.
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
        return true;
    }
    ~HugeAnswerServer()
    {
        // The flag is set first so that the loop ends when it is next tested. The shutdown then
        // wakes a thread blocked in accept; without it the join could wait for a client that never
        // comes.
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        // After a failed Start there is no thread, and joining an empty std::thread throws.
        if (m_thread.joinable())
            m_thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/huge"; }
    int Answered() const { return m_answered; }

private:
    // Clients are served one at a time on this thread, so a second one waits in the listen backlog
    // until the first has its answer or has hung up.
    void Serve()
    {
        while (!m_stop) {
            const int peer = ::accept(m_listener, nullptr, nullptr);
            if (peer < 0)
                return;
            // The request is read up to the end of its head; its body is small and ignored.
            std::string head;
            // Reading byte by byte stops exactly behind the blank line that ends the head. A
            // client that closes early ends the loop too, as recv then returns 0.
            char byte = 0;
            while (head.find("\r\n\r\n") == std::string::npos && ::recv(peer, &byte, 1, 0) == 1)
                head += byte;
            const std::string answer =
                "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(kBodyBytes) +
                "\r\nConnection: close\r\n\r\n";
            ::send(peer, answer.data(), answer.size(), MSG_NOSIGNAL);
            // 100 MB is 1600 such pieces. All bytes are alike, so after a partial send the next
            // one can start at the front of the piece again. A blocking send also holds the server
            // to the pace at which the client reads.
            const std::string piece(64 * 1024, '<');
            size_t sent = 0;
            while (sent < kBodyBytes) {
                // The client is expected to hang up in the middle of the body. MSG_NOSIGNAL turns
                // that into an error return, which ends the loop, where a SIGPIPE would end the
                // whole test program.
                const ssize_t n = ::send(peer, piece.data(), piece.size(), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
            ++m_answered;
            ::close(peer);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    // Written by the destructor on the test's thread and read by Serve on its own, hence atomic.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_answered{0};
    std::thread m_thread;
};

// Linux reports ru_maxrss in kilobytes, so 307200 becomes 300. The value is the peak of the whole
// process since its start and never falls: it includes whatever ran before the caller.
long PeakResidentMegabytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

}  // namespace

// A server that answers 100 MB gets the answer refused at the sinks' bound, with its own result
// and a clear error, and the program never holds much more than the bound.
TEST(HttpConnection, AnAnswerPastTheBoundIsRefusedWithoutHoldingIt)
{
    HugeAnswerServer server;
    ASSERT_TRUE(server.Start());
    HttpConnection connection("a");
    ASSERT_EQ(connection.Open(server.Url(), HttpConnection::kPost), 0);
    StringOutputStream text;
    EXPECT_EQ(connection.Request(std::string("<root/>"), text), HttpConnection::kAnswerTooLarge);
    // The sink itself records that it refused a write. Request turns this into kAnswerTooLarge,
    // although the server's status was 200.
    EXPECT_TRUE(text.Overflowed());
    EXPECT_LE(text.Size(), httpkit::kDefaultAnswerLimit);
    EXPECT_NE(connection.LastError().find("larger than"), std::string::npos) << connection.LastError();
    BufferOutputStream bytes;
    ASSERT_EQ(connection.Open(server.Url(), HttpConnection::kGet), 0);
    // The same bound has to hold for the other sink type and for a GET.
    EXPECT_EQ(connection.Request(std::string(), bytes), HttpConnection::kAnswerTooLarge);
    EXPECT_LE(bytes.Size(), httpkit::kDefaultAnswerLimit);
    EXPECT_LT(PeakResidentMegabytes(), 300);

    // A sink with a bound of its own refuses past it, and an answer within the bound is taken.
    StringOutputStream small(10);
    // The bound is inclusive: exactly ten bytes fit, and the eleventh is refused. A refused write
    // leaves the text taken so far as it was.
    EXPECT_TRUE(small.Write("0123456789", 10));
    EXPECT_FALSE(small.Write("x", 1));
    EXPECT_TRUE(small.Overflowed());
    EXPECT_EQ(small.Text(), "0123456789");
}

// Requests one after another from one thread, each through a connection object of its own (as the
// service workers make one per job), go over one TLS connection where the server keeps it open,
// and over one connection each where it closes them; another thread opens its own.
TEST(HttpConnection, NewObjectsOnAThreadReuseTheConnectionTheServerKeepsOpen)
{
    QTemporaryDir certificateDir;
    mirelpeers::LocalCertificate certificates;
    ASSERT_TRUE(certificates.Make(certificateDir.path(), {QStringLiteral("localhost")}));
    HttpPeerServer keeping;
    // `closing` is left without this call, so it ends each connection after its answer. That
    // difference is what the counts below measure.
    keeping.SetKeepAlive(true);
    ASSERT_TRUE(keeping.Start(&Scripted, certificates.CertFile(), certificates.KeyFile()));
    HttpPeerServer closing;
    ASSERT_TRUE(closing.Start(&Scripted, certificates.CertFile(), certificates.KeyFile()));
    // Even rounds GET "/plain" and odd ones POST to "/echo", so reuse is tested across methods and
    // a body left over from the previous answer would show. The HttpConnection dies with each
    // round; a connection that is reused must therefore be kept somewhere that outlives the
    // object.
    const auto fetch = [&](const HttpPeerServer& server, int times) {
        int answered = 0;
        for (int i = 0; i < times; ++i) {
            HttpConnection connection("a");
            connection.SetCaFile(certificates.CaFile().toStdString());
            StringOutputStream out;
            if (connection.Open(Url(server, i % 2 ? "/echo" : "/plain"), i % 2 ? 1 : 0) == 0 &&
                connection.Request(std::string("body"), out) == 200 &&
                out.Text() == (i % 2 ? "body" : "hello"))
                ++answered;
        }
        return answered;
    };
    // The counter covers the process, including connections of earlier tests, so only differences
    // from this value mean anything.
    const long long before = httpkit::ConnectionsOpened();
    EXPECT_EQ(fetch(keeping, 20), 20);
    EXPECT_EQ(keeping.ConnectionCount(), 1);
    // The client's own count of what it opened agrees with the server's.
    EXPECT_EQ(httpkit::ConnectionsOpened() - before, 1);
    EXPECT_EQ(fetch(closing, 5), 5);
    EXPECT_EQ(closing.ConnectionCount(), 5);
    // One for all twenty requests to `keeping`, plus five for `closing`.
    EXPECT_EQ(httpkit::ConnectionsOpened() - before, 6);

    int other = 0;
    // The thread is joined at once, so `other` is read only after its last write.
    std::thread([&] { other = fetch(keeping, 3); }).join();
    EXPECT_EQ(other, 3);
    // The new thread does not take over the first one's connection: it opens one and uses it for
    // its three requests, which makes 1 + 1. The requests add up to 20 + 3.
    EXPECT_EQ(keeping.ConnectionCount(), 2);
    EXPECT_EQ(keeping.Requests().size(), 23u);
}
