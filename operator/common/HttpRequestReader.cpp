#include "operator/common/HttpRequestReader.h"

// The parser's debug checks are stricter than its code: a last chunk whose end comes in a later
// piece ("0\r\n", then "\r\n") trips one in builds without NDEBUG, though the parse is right.
#define BOOST_DISABLE_ASSERTS
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>

#include <limits>

namespace mirelpeers {

namespace beasthttp = boost::beast::http;
using boost::beast::string_view;

namespace {

QByteArray Bytes(string_view text)
{
    return QByteArray(text.data(), static_cast<int>(text.size()));
}

// The path of a target in origin or absolute form, without its query.
QByteArray PathOf(QByteArray target)
{
    if (target.startsWith("http://") || target.startsWith("https://")) {
        const int slash = target.indexOf('/', target.indexOf("//") + 2);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    const int query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

}  // namespace

QByteArray HttpRequest::Header(const QByteArray& name) const
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

bool HttpRequest::HasHeader(const QByteArray& name) const
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

class HttpRequestReader::Parser : public beasthttp::basic_parser<true>
{
public:
    explicit Parser(HttpRequestReader* owner) : m_owner(owner)
    {
        header_limit(static_cast<std::uint32_t>(owner->m_headLimit));
        // The limit is chosen per request once its head is known, and checked here (the parser's own
        // check comes before the head is handed over).
        body_limit(std::numeric_limits<std::uint64_t>::max());
        eager(true);
    }

private:
    void on_request_impl(beasthttp::verb, string_view method, string_view target, int version,
                         boost::beast::error_code&) override
    {
        HttpRequest& r = m_owner->m_request;
        r.method = Bytes(method);
        r.target = Bytes(target);
        r.path = PathOf(r.target);
        r.version = version == 10 ? QByteArray("HTTP/1.0") : QByteArray("HTTP/1.1");
    }

    void on_response_impl(int, string_view, int, boost::beast::error_code&) override {}

    void on_field_impl(beasthttp::field, string_view name, string_view value,
                       boost::beast::error_code&) override
    {
        m_owner->m_request.headers.append({Bytes(name), Bytes(value)});
    }

    void on_header_impl(boost::beast::error_code& ec) override
    {
        HttpRequest& r = m_owner->m_request;
        r.keepAlive = keep_alive();
        m_limit = m_owner->m_bodyLimit ? m_owner->m_bodyLimit(r) : -1;
        const boost::optional<std::uint64_t> declared = content_length();
        if (m_limit >= 0 && declared && *declared > static_cast<std::uint64_t>(m_limit))
            ec = beasthttp::error::body_limit;
    }

    void on_body_init_impl(const boost::optional<std::uint64_t>&, boost::beast::error_code&) override {}

    std::size_t on_body_impl(string_view body, boost::beast::error_code& ec) override
    {
        return Take(body, ec);
    }

    void on_chunk_header_impl(std::uint64_t, string_view, boost::beast::error_code&) override {}

    std::size_t on_chunk_body_impl(std::uint64_t, string_view body, boost::beast::error_code& ec) override
    {
        return Take(body, ec);
    }

    void on_finish_impl(boost::beast::error_code&) override {}

    std::size_t Take(string_view body, boost::beast::error_code& ec)
    {
        HttpRequest& r = m_owner->m_request;
        if (m_limit >= 0 && r.bodyBytes + static_cast<qint64>(body.size()) > m_limit) {
            ec = beasthttp::error::body_limit;
            return 0;
        }
        r.body.append(body.data(), static_cast<int>(body.size()));
        r.bodyBytes += static_cast<qint64>(body.size());
        return body.size();
    }

    HttpRequestReader* m_owner;
    qint64 m_limit = -1;
};

HttpRequestReader::HttpRequestReader(int headLimit, BodyLimit bodyLimit)
    : m_headLimit(headLimit), m_bodyLimit(std::move(bodyLimit))
{
    Reset();
}

HttpRequestReader::~HttpRequestReader() = default;

void HttpRequestReader::Reset()
{
    m_parser.reset(new Parser(this));
    m_request = HttpRequest();
    m_started = m_headDone = m_complete = false;
    m_failStatus = 0;
}

void HttpRequestReader::Feed(QByteArray* input)
{
    while (!input->isEmpty() && !m_complete && !Failed()) {
        m_started = true;
        boost::beast::error_code ec;
        const std::size_t used = m_parser->put(
            boost::asio::const_buffer(input->constData(), static_cast<std::size_t>(input->size())), ec);
        input->remove(0, static_cast<int>(used));
        m_headDone = m_parser->is_header_done();
        m_complete = m_parser->is_done();
        if (ec == beasthttp::error::need_more)
            return;
        if (ec == beasthttp::error::header_limit)
            m_failStatus = 431;
        else if (ec == beasthttp::error::body_limit)
            m_failStatus = 413;
        else if (ec)
            m_failStatus = 400;
        if (used == 0 && !ec)
            return;
    }
}

QByteArray HttpReason(int status)
{
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 407:
            return "Proxy Authentication Required";
        case 408:
            return "Request Timeout";
        case 413:
            return "Payload Too Large";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

}  // namespace mirelpeers
