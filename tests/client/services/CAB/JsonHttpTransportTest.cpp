// The JSON transport against scripted answers (the 407 sequences, JSON error bodies, empty answers,
// pictures) and through a real proxy that demands credentials.
#include "client/services/CAB/JsonHttpTransport.h"

#include "client/core/JsonObj.h"
#include "client/services/common/ServiceConnection.h"
#include "tests/client/services/common/TransportPeerFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/peers/ProxyPeer.h"

using mirelpeers::HttpPeerAnswer;
using mirelpeers::HttpPeerRequest;
using mirelpeers::HttpPeerServer;

namespace {

// A record whose coder gives a fixed text and whose parser keeps what it was given.
class Probe : public JsonObj
{
public:
    explicit Probe(bool accept = true) : m_accept(accept) {}
    QString coder() override { return QStringLiteral("{\"Q\":\"中\"}\n"); }
    bool parser(const char* text) override
    {
        parsed.append(QByteArray(text));
        return m_accept;
    }
    QList<QByteArray> parsed;

private:
    bool m_accept;
};

// Sequence answers are JSON bodies naming their status and position; "/png" answers picture bytes
// with 200.
class JsonHttpTransportTest : public servicetest::TransportPeerFixture
{
protected:
    QByteArray ContentType() const override { return "application/json; charset=UTF-8"; }
    QByteArray SequenceBody(int position, int status) const override
    {
        return "{\"n\":" + QByteArray::number(position) + ",\"status\":" + QByteArray::number(status) + "}";
    }
    bool AnswerOther(const HttpPeerRequest& request, HttpPeerAnswer& answer) const override
    {
        if (request.path != "/png")
            return false;
        answer.body = QByteArray("\x89PNG\r\n\x1a\n\0\0binary", 16);
        return true;
    }
};

TEST_F(JsonHttpTransportTest, RecordFormParsesTheAnswerThatCountsWhateverItsStatus)
{
    struct Case
    {
        const char* path;
        int status;
        size_t sends;
        QList<QByteArray> parsed;
    } cases[] = {
        {"/seq/407-407/a", 407, 2, {"{\"n\":2,\"status\":407}"}},
        {"/seq/407-200/b", 200, 2, {"{\"n\":2,\"status\":200}"}},
        {"/seq/400-200/c", 400, 1, {"{\"n\":1,\"status\":400}"}},
        {"/seq/200-empty/d", 200, 1, {}},
        {"/seq/407-200-empty/e", 200, 2, {}},
    };
    for (const Case& c : cases) {
        server.ClearRequests();
        JsonHttpTransport transport("im");
        Probe result;
        Probe request;
        EXPECT_EQ(transport.requestJson(Url(c.path), &request, &result, JsonHttpTransport::kGet), c.status)
            << c.path;
        EXPECT_EQ(result.parsed, c.parsed) << c.path;
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), c.sends) << c.path;
        for (const auto& r : requests) {
            // A GET carries the record's JSON text, as UTF-8, with the JSON content type.
            EXPECT_EQ(r.method, "GET");
            EXPECT_EQ(r.body, QByteArray("{\"Q\":\"中\"}\n"));
            EXPECT_EQ(r.headers.value("content-type"), "application/json; charset=UTF-8");
            EXPECT_EQ(r.headers.value("user-agent"), "im");
        }
    }
    // A refused parse leaves the status alone.
    JsonHttpTransport transport("im");
    Probe request;
    Probe refusing(false);
    EXPECT_EQ(transport.requestJson(Url("/seq/201-201/f"), &request, &refusing, JsonHttpTransport::kPut),
              201);
    EXPECT_EQ(server.Requests().back().method, "PUT");
    // A URL that cannot be opened: -1 and nothing sent.
    server.ClearRequests();
    EXPECT_EQ(transport.requestJson(QStringLiteral("ftp://127.0.0.1/x"), &request, &refusing,
                                    JsonHttpTransport::kGet),
              -1);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(JsonHttpTransportTest, RawFormGivesPicturesAsBase64AndOtherAnswersAsText)
{
    JsonHttpTransport transport("im");
    QString out = QStringLiteral("untouched");
    EXPECT_EQ(transport.requestJson(Url("/png"), QString::fromLatin1(JsonHttpTransport::kPictureTag), out,
                                    JsonHttpTransport::kGet),
              200);
    EXPECT_EQ(QByteArray::fromBase64(out.toLatin1()), QByteArray("\x89PNG\r\n\x1a\n\0\0binary", 16));
    EXPECT_TRUE(server.Requests().back().body.isEmpty()) << "the picture request has no body";

    out = QStringLiteral("untouched");
    EXPECT_EQ(
        transport.requestJson(Url("/seq/404-404/p"), QString::fromLatin1(JsonHttpTransport::kPictureTag), out,
                              JsonHttpTransport::kGet),
        404);
    EXPECT_EQ(out, QStringLiteral("{\"n\":1,\"status\":404}"));

    out = QStringLiteral("untouched");
    EXPECT_EQ(transport.requestJson(Url("/seq/407-200-empty/q"), QStringLiteral("tag body"), out,
                                    JsonHttpTransport::kPost),
              200);
    EXPECT_EQ(out, QStringLiteral("untouched")) << "an empty answer leaves the output";
    EXPECT_EQ(server.Requests().back().body, "tag body");

    EXPECT_LT(transport.requestJson(QString(), QStringLiteral("x"), out, JsonHttpTransport::kGet), 0);
}

TEST_F(JsonHttpTransportTest, NullUserAgentSendsNothing)
{
    JsonHttpTransport transport(nullptr);
    EXPECT_EQ(transport.Connection(), nullptr);
    Probe request;
    Probe result;
    QString out;
    EXPECT_EQ(transport.requestJson(Url("/seq/200-200/n"), &request, &result, JsonHttpTransport::kGet), -1);
    EXPECT_EQ(transport.requestJson(Url("/seq/200-200/n"), QStringLiteral("x"), out, JsonHttpTransport::kGet),
              -1);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(result.parsed.isEmpty());
}

TEST_F(JsonHttpTransportTest, StoredProxyModes)
{
    static TransportProxySetting s_setting;
    ServiceConnection::SetProxySettingReader([] { return s_setting; });
    for (const auto& c :
         {std::make_pair(4, 2), std::make_pair(0, 0), std::make_pair(2, 0), std::make_pair(1, 1)}) {
        s_setting = TransportProxySetting();
        s_setting.proxyType = c.first;
        s_setting.recordReadable = true;
        s_setting.server = QStringLiteral("127.0.0.1");
        s_setting.port = 3128;
        JsonHttpTransport transport("im");
        EXPECT_EQ(transport.Connection()->Proxy().mode, c.second) << c.first;
        if (c.second == 2) {
            EXPECT_TRUE(transport.Connection()->Proxy().host.empty());
            EXPECT_EQ(transport.Connection()->Proxy().port, 0);
        }
    }
}

// Requests the proxy has logged so far.
int ProxyRequests(const mirelpeers::ProxyPeer& proxy)
{
    return proxy.Log().count(QStringLiteral("Request (file descriptor"));
}

// tinyproxy with basic authentication: the first send goes without credentials and gets 407; the
// one resend offers them. Right ones pass; wrong ones are refused again and that answer stands;
// with none to offer the second 407 is returned.
TEST_F(JsonHttpTransportTest, ThroughARealProxyTheCredentialsGoWithTheOneResend)
{
    mirelpeers::ProxyPeer proxy;
    ASSERT_TRUE(proxy.Start(QStringLiteral("proxyuser"), QStringLiteral("proxypass")));
    static TransportProxySetting s_setting;
    s_setting = TransportProxySetting();
    s_setting.proxyType = 1;
    s_setting.recordReadable = true;
    s_setting.server = QStringLiteral("127.0.0.1");
    s_setting.port = proxy.Port();
    ServiceConnection::SetProxySettingReader([] { return s_setting; });
    struct Case
    {
        const char* user;
        const char* password;
        int status;
        size_t passed;
    } cases[] = {
        {"proxyuser", "proxypass", 200, 1},
        {"proxyuser", "wrong", 401, 0},
        {"", "", 407, 0},
    };
    int seen = 0;
    for (const Case& c : cases) {
        s_setting.user = QString::fromLatin1(c.user);
        s_setting.password = QString::fromLatin1(c.password);
        server.ClearRequests();
        JsonHttpTransport transport("im");
        Probe request;
        Probe result;
        const QByteArray path = QByteArray("/seq/200-200/") + c.password;
        EXPECT_EQ(transport.requestJson(Url(path.constData()), &request, &result, JsonHttpTransport::kPost),
                  c.status)
            << c.password;
        ASSERT_EQ(server.Requests().size(), c.passed) << c.password;
        if (c.passed) {
            EXPECT_EQ(server.Requests()[0].body, QByteArray("{\"Q\":\"中\"}\n"));
        }
        seen += 2;
        EXPECT_TRUE(mireltest::WaitFor([&] { return ProxyRequests(proxy) >= seen; }, 10000))
            << proxy.Log().toStdString();
        EXPECT_EQ(ProxyRequests(proxy), seen) << "exactly one resend: " << c.password;
    }
}

}  // namespace
