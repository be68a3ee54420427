// The HTTP connection of one feed-and-settings request: the user agent, the stored proxy rule, the
// trusted CA file and "Content-Type: text/xml;UTF-8" at construction; POST of one XML document and
// one resend when a proxy answers 407. One object lives on the worker's stack per request.
//
// URLs and request documents are logged; header values (the Authorization value among them) never
// are.
#pragma once

#include "platform/httpkit/HttpConnection.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <memory>

class XmlObj;

class OSEHttpConnection
{
public:
    explicit OSEHttpConnection(const char* userAgent);
    virtual ~OSEHttpConnection();
    OSEHttpConnection(const OSEHttpConnection&) = delete;
    OSEHttpConnection& operator=(const OSEHttpConnection&) = delete;

    void SetTimeout(int milliseconds);
    // A second value for the same name replaces the first.
    void AddHeader(const char* name, const char* value);
    // A flag a stopping worker sets to end the exchange in progress; null for none.
    void SetAbortFlag(const std::atomic<bool>* flag);

    // Record form: the request's coder text goes out as UTF-8; a 200 answer with a body, or a 201
    // answer, goes to the answer's parser. Returns the status or the kit's negative error.
    int requestOSE(const char* url, XmlObj& request, XmlObj& answer, int method);
    // Text form: the text goes out as UTF-8; a non-empty answer of any status replaces `answerText`.
    // Both forms take no answer from a failed transfer (a negative result): a body cut short is
    // never read.
    int requestOSE(const char* url, const QString& requestText, QString& answerText, int method);

    const httpkit::HttpConnection* Connection() const { return m_connection.get(); }

private:
    // Opens, sends (once more after a 407) and gives the status and the answer bytes that count.
    int Send(const char* url, const QByteArray& body, QByteArray* answer, int method);

    std::unique_ptr<httpkit::HttpConnection> m_connection;
};
