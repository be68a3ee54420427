// XML over HTTP for the authentication and portal workers: one object serves one request on a
// worker thread. It wraps one HTTP connection, applies the user's proxy setting, the XML content
// type and the trusted CA file at construction, and resends a request once when a proxy answers
// 407. The answer goes to an answer object's parser, or back as text or bytes.
//
// Request and answer bodies are never logged; URLs are, at the detailed level.
#pragma once

#include "client/services/common/ServiceConnection.h"
#include "platform/httpkit/HttpConnection.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <memory>

class XmlObj;

class XMLHttpTransport
{
public:
    enum Method : qint32 { kGet = 0, kPost = 1 };

    // Where the stored proxy setting comes from; without a reader every transport goes direct.
    typedef ServiceConnection::ProxySettingReader ProxySettingReader;
    static void SetProxySettingReader(ProxySettingReader reader);

    // Connection with the user agent, the stored proxy rule, "Content-Type: text/xml;UTF-8" and
    // the CA file of [Tls] CaFile in "conf/config.ini" (empty: the system's trusted roots).
    explicit XMLHttpTransport(const QString& userAgent);
    virtual ~XMLHttpTransport();
    XMLHttpTransport(const XMLHttpTransport&) = delete;
    XMLHttpTransport& operator=(const XMLHttpTransport&) = delete;

    void SetTimeout(qint32 milliseconds);
    // A flag a stopping worker sets to end the exchange in progress (it then fails as a network
    // failure); null for none. The flag must outlive the transport.
    void SetAbortFlag(const std::atomic<bool>* flag);
    void SetRequestHeader(const QString& name, const QString& value);
    // Replaces the proxy (mode 0 direct, 1 HTTP proxy, 2 the browser settings).
    void SetProxy(qint32 mode, const QString& server, qint32 port, const QString& user,
                  const QString& password);

    // XML-object form: the request's coder text (UTF-8) is the body; a 200 or 201 answer goes to
    // the answer's parser. 0 parsed, 1 network failure while opening, 2 other opening failure, an
    // unexpected status or a failed resend, -1 bad input or an empty 200/201 answer.
    int requestAAS(const QString& url, XmlObj* request, XmlObj* answer, qint32 method);
    // Text form: sends the body bytes; a non-empty answer of any status replaces `answer`. Returns
    // the status of the last attempt, or the negative result of opening or sending.
    int requestAAS(const QString& url, const QByteArray& body, QByteArray& answer, qint32 method);
    // Byte form: `answer` receives the body only of a non-empty 200 or of a 201 answer. Returns the
    // status of the last attempt, or the negative result of opening or sending.
    int request(const QString& url, const QByteArray& body, QByteArray& answer, qint32 method);
    // Without a body and without a resend; the status or the negative result.
    int request(const QString& url, qint32 method);

    // The connection (for tests of the proxy and header rules).
    const httpkit::HttpConnection* Connection() const { return m_connection.get(); }

private:
    std::unique_ptr<httpkit::HttpConnection> m_connection;
};
