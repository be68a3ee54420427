// The request reader of the operator's HTTP servers: requests split anywhere read whole, and what
// it refuses (too long a head or body, not HTTP) is refused with its status, a declared length
// above the limit before any of the body is read.
#include "operator/common/HttpRequestReader.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

using mirelpeers::HttpRequestReader;

namespace {

constexpr qint64 kBodyLimit = 1000;

HttpRequestReader MakeReader()
{
    return HttpRequestReader(4096, [](const mirelpeers::HttpRequest&) { return kBodyLimit; });
}

}  // namespace

TEST(HttpRequestReader, ARequestSplitByteByByteReadsWholeAndLeavesTheNextOne)
{
    const QByteArray wire =
        "POST /a/b?x=1 HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\nX-Name: v\r\n\r\nhelloGET / "
        "HTTP/1.0\r\n\r\n";
    HttpRequestReader reader(4096, [](const mirelpeers::HttpRequest&) { return kBodyLimit; });
    QByteArray input;
    int fed = 0;
    while (!reader.Complete() && fed < wire.size()) {
        input += wire[fed++];
        reader.Feed(&input);
        ASSERT_FALSE(reader.Failed());
    }
    ASSERT_TRUE(reader.Complete());
    EXPECT_EQ(reader.Request().method, "POST");
    EXPECT_EQ(reader.Request().path, "/a/b");
    EXPECT_EQ(reader.Request().target, "/a/b?x=1");
    EXPECT_EQ(reader.Request().Header("x-name"), "v");
    EXPECT_EQ(reader.Request().body, "hello");
    EXPECT_TRUE(reader.Request().keepAlive);

    input += wire.mid(fed);
    reader.Reset();
    reader.Feed(&input);
    ASSERT_TRUE(reader.Complete());
    EXPECT_EQ(reader.Request().version, "HTTP/1.0");
    EXPECT_FALSE(reader.Request().keepAlive);
    EXPECT_TRUE(input.isEmpty());
}

TEST(HttpRequestReader, RefusesWhatIsTooLongOrNotHttpWithItsStatus)
{
    const struct
    {
        const char* name;
        QByteArray wire;
        int status;
    } cases[] = {
        {"head without end past the limit", "GET / HTTP/1.1\r\nX: " + QByteArray(5000, 'a'), 431},
        {"declared length past the limit", "POST / HTTP/1.1\r\nContent-Length: 1001\r\n\r\n", 413},
        {"declared length past 32 bits", "POST / HTTP/1.1\r\nContent-Length: 9999999999\r\n\r\n", 413},
        {"chunked body past the limit",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3e9\r\n" + QByteArray(1001, 'b') +
             "\r\n0\r\n\r\n",
         413},
        {"length not a number", "POST / HTTP/1.1\r\nContent-Length: 12x\r\n\r\n", 400},
        {"not a request line", "HELLO\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        HttpRequestReader reader = MakeReader();
        QByteArray input = c.wire;
        reader.Feed(&input);
        EXPECT_EQ(reader.FailStatus(), c.status) << c.name;
        EXPECT_FALSE(reader.Complete()) << c.name;
        EXPECT_TRUE(reader.Request().body.isEmpty()) << c.name;
    }
}

// The head is searched only in what arrived since the last search: 20 MB of a head without end in
// the steps a socket delivers it are refused at once, however long a head the limit allows.
TEST(HttpRequestReader, AHeadWithoutEndIsRefusedInTimeProportionalToItsLimit)
{
    HttpRequestReader reader(mirelpeers::HttpRequestReader::kDefaultHeadLimit, nullptr);
    QByteArray input = "GET / HTTP/1.1\r\nX: ";
    const QByteArray step(1024, 'a');
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 20 * 1024 && !reader.Failed(); ++i) {
        input += step;
        reader.Feed(&input);
    }
    EXPECT_EQ(reader.FailStatus(), 431);
    EXPECT_LT(timer.elapsed(), 1000);
}
