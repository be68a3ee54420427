// The request reader of the operator's HTTP servers: HTTP/1.x requests parsed from the bytes of a
// connection as they arrive, over Boost.Beast's message parser. A head longer than its limit is
// refused (431), a body longer than the limit chosen for its request (413, a declared length above
// it refused before a byte of the body is read), anything that is not HTTP with 400. The head is
// searched for its end only in what arrived since the last search, so a long head costs time in
// proportion to its length. A body is appended to the request as it arrives; a server that stores
// a body as it comes takes it out after each Feed, so it is never held whole.
//
// States: reading the head -> (HeadDone) reading the body -> Complete; Failed from either.
// Reset starts the next request of a kept-alive connection.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>

#include <functional>
#include <memory>

namespace mirelpeers {

struct HttpRequest
{
    QByteArray method;
    QByteArray target;   // as sent (origin or absolute form)
    QByteArray path;     // path of the target, without query (and without scheme and host)
    QByteArray version;  // "HTTP/1.0" or "HTTP/1.1"
    QList<QPair<QByteArray, QByteArray>> headers;  // names as sent
    bool keepAlive = false;                        // the client keeps the connection after the answer
    QByteArray body;                               // what arrived of the body and was not taken out
    qint64 bodyBytes = 0;                          // bytes of the body that arrived in all

    // The first header of that name (without case), or empty.
    QByteArray Header(const QByteArray& name) const;
    bool HasHeader(const QByteArray& name) const;
};

class HttpRequestReader
{
public:
    // Gives the body limit of a request whose head just arrived; a negative limit is none.
    typedef std::function<qint64(const HttpRequest& head)> BodyLimit;

    static constexpr int kDefaultHeadLimit = 64 * 1024;

    HttpRequestReader(int headLimit, BodyLimit bodyLimit);
    ~HttpRequestReader();
    HttpRequestReader(const HttpRequestReader&) = delete;
    HttpRequestReader& operator=(const HttpRequestReader&) = delete;

    // Parses what it can of *input and removes from it what it took; the bytes of a head not yet
    // complete stay in *input, bytes after a complete request too (the next request's).
    void Feed(QByteArray* input);
    bool Started() const { return m_started; }  // some byte of this request arrived
    bool HeadDone() const { return m_headDone; }
    bool Complete() const { return m_complete; }
    bool Failed() const { return m_failStatus != 0; }
    // 400, 413 or 431 once Failed.
    int FailStatus() const { return m_failStatus; }
    HttpRequest& Request() { return m_request; }
    const HttpRequest& Request() const { return m_request; }
    // Ready for the next request.
    void Reset();

private:
    class Parser;
    friend class Parser;

    int m_headLimit;
    BodyLimit m_bodyLimit;
    std::unique_ptr<Parser> m_parser;
    HttpRequest m_request;
    bool m_started = false;
    bool m_headDone = false;
    bool m_complete = false;
    int m_failStatus = 0;
};

// The reason phrase of a status.
QByteArray HttpReason(int status);

}  // namespace mirelpeers
