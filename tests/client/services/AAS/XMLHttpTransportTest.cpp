// The transport's three request forms against scripted answers (the 407 sequences, error pages,
// empty answers), and the stored proxy rule.
#include "client/services/AAS/XMLHttpTransport.h"

#include "client/core/XmlObj.h"
#include "tests/client/services/common/TransportPeerFixture.h"

using mirelpeers::HttpPeerAnswer;
using mirelpeers::HttpPeerRequest;

namespace {

class Recorder : public XmlObj
{
public:
    explicit Recorder(const QString& body = QStringLiteral("<root/>")) : m_body(body) {}
    QString coder() override { return m_body; }
    using XmlObj::coder;
    bool parser(const char* text) override
    {
        parsed.append(QByteArray(text));
        return false;  // the transport does not look at it
    }
    QList<QByteArray> parsed;

private:
    QString m_body;
};

// Sequence answers name their status and position.
class XMLHttpTransportTest : public servicetest::TransportPeerFixture
{
protected:
    QByteArray ContentType() const override { return "text/xml;charset=UTF-8"; }
    QByteArray SequenceBody(int position, int status) const override
    {
        return "answer " + QByteArray::number(position) + " status " + QByteArray::number(status);
    }
};

TEST_F(XMLHttpTransportTest, TextFormKeepsAnyBodyAndResendsOnceAfter407)
{
    struct Case
    {
        const char* path;
        int status;
        QByteArray answer;
        int requests;
    } cases[] = {
        {"/seq/407-200", 200, "answer 2 status 200", 2},
        {"/seq/407-407", 407, "answer 2 status 407", 2},
        {"/seq/500-500", 500, "answer 1 status 500", 1},  // the server's error page is the answer
        {"/seq/200-200-empty", 200, "untouched", 1},
    };
    for (const Case& c : cases) {
        server.ClearRequests();
        XMLHttpTransport transport(QStringLiteral("Mozilla/5.0"));
        QByteArray answer = "untouched";
        EXPECT_EQ(transport.requestAAS(Url(c.path), "<root>b</root>", answer, XMLHttpTransport::kPost),
                  c.status)
            << c.path;
        EXPECT_EQ(answer, c.answer) << c.path;
        const auto requests = server.Requests();
        ASSERT_EQ(static_cast<int>(requests.size()), c.requests) << c.path;
        for (const auto& r : requests) {
            EXPECT_EQ(r.body, "<root>b</root>");
            EXPECT_EQ(r.headers.value("content-type"), "text/xml;UTF-8");
            EXPECT_EQ(r.headers.value("user-agent"), "Mozilla/5.0");
        }
    }
    XMLHttpTransport transport(QStringLiteral("Mozilla/5.0"));
    QByteArray answer = "untouched";
    EXPECT_EQ(transport.requestAAS(QString(""), "x", answer, XMLHttpTransport::kPost), -1);
    EXPECT_EQ(answer, "untouched");
}

TEST_F(XMLHttpTransportTest, ObjectFormParsesOnlyAcceptedAnswers)
{
    struct Case
    {
        const char* path;
        int result;
        QList<QByteArray> parsed;
    } cases[] = {
        {"/seq/200-200/o", 0, {"answer 1 status 200"}},
        {"/seq/201-201/o", 0, {"answer 1 status 201"}},
        {"/seq/407-200/o", 0, {"answer 2 status 200"}},
        {"/seq/407-201-empty/o", 0, {}},  // accepted without calling the parser
        {"/seq/407-407/o", 2, {}},        // the failed resend is a failure
        {"/seq/404-404/o", 2, {}},
        {"/seq/200-200-empty/o", -1, {}},
    };
    for (const Case& c : cases) {
        XMLHttpTransport transport(QStringLiteral("Mozilla/5.0"));
        Recorder request(QStringLiteral("<root>\u00e9</root>"));
        Recorder answer;
        EXPECT_EQ(transport.requestAAS(Url(c.path), &request, &answer, XMLHttpTransport::kPost), c.result)
            << c.path;
        EXPECT_EQ(answer.parsed, c.parsed) << c.path;
    }
    EXPECT_EQ(server.Requests().front().body, QByteArray("<root>\xc3\xa9</root>"));  // UTF-8

    XMLHttpTransport transport(QStringLiteral("Mozilla/5.0"));
    Recorder request;
    Recorder answer;
    EXPECT_EQ(transport.requestAAS(QString(""), &request, &answer, XMLHttpTransport::kPost),
              1);  // network exception
    EXPECT_EQ(transport.requestAAS(QString(), &request, &answer, XMLHttpTransport::kPost), -1);
    EXPECT_EQ(transport.requestAAS(QStringLiteral("ftp://127.0.0.1/"), &request, &answer, 0), 1);
}

TEST_F(XMLHttpTransportTest, ByteFormTakesOnlyPicturesOf200And201)
{
    struct Case
    {
        const char* path;
        int status;
        QByteArray bytes;
    } cases[] = {
        {"/seq/200-200/b", 200, "answer 1 status 200"},
        {"/seq/407-200/b", 200, "answer 2 status 200"},
        {"/seq/404-404/b", 404, "untouched"},
        {"/seq/407-407/b", 407, "untouched"},
        {"/seq/407-201-empty/b", 201, ""},
    };
    for (const Case& c : cases) {
        XMLHttpTransport transport(QStringLiteral("Mozilla/5.0"));
        QByteArray bytes = "untouched";
        EXPECT_EQ(transport.request(Url(c.path), "<root/>", bytes, XMLHttpTransport::kPost), c.status)
            << c.path;
        EXPECT_EQ(bytes, c.bytes) << c.path;
    }
    // Without a body: one GET, no resend.
    server.ClearRequests();
    XMLHttpTransport transport(QStringLiteral("Mozilla/5.0"));
    EXPECT_EQ(transport.request(Url("/seq/407-200/c"), XMLHttpTransport::kGet), 407);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "GET");
    EXPECT_EQ(transport.request(QString(""), XMLHttpTransport::kGet), -1);
}

TEST_F(XMLHttpTransportTest, StoredProxyRule)
{
    static TransportProxySetting s_setting;
    XMLHttpTransport::SetProxySettingReader([] { return s_setting; });
    struct Case
    {
        qint32 type;
        bool readable;
        int mode;
        std::string host;
    } cases[] = {
        {1, true, 1, std::string(50, 'h')},
        {1, false, 0, ""},
        {4, true, 2, ""},
        {0, true, 0, ""},
        {3, true, 0, ""},
    };
    for (const Case& c : cases) {
        s_setting = TransportProxySetting();
        s_setting.proxyType = c.type;
        s_setting.recordReadable = c.readable;
        s_setting.server = QString(60, 'h');
        s_setting.port = 3128;
        s_setting.user = QString(120, 'u');
        s_setting.password = QString(120, 'p');
        XMLHttpTransport transport(QStringLiteral("Mozilla/5.0"));
        const httpkit::ProxyConfig& proxy = transport.Connection()->Proxy();
        EXPECT_EQ(proxy.mode, c.mode) << c.type;
        EXPECT_EQ(proxy.host, c.host) << c.type;
        if (c.mode == 1) {
            EXPECT_EQ(proxy.port, 3128);
            EXPECT_EQ(proxy.auth.User(), std::string(100, 'u'));
            EXPECT_EQ(proxy.auth.Password(), std::string(100, 'p'));
        } else {
            EXPECT_TRUE(proxy.auth.IsEmpty());
        }
    }
}

}  // namespace
