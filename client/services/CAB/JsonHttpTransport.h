// JSON over HTTP for the address-book worker: one object serves one exchange on the worker thread.
// It wraps one HTTP connection set up from the stored settings (user agent, proxy, CA file), sends
// the JSON content type and the headers the worker sets, sends the request record's JSON text as
// body whatever the method (a GET carries it too), resends once after a proxy's 407, and hands every
// non-empty answer to the result record's parser, error statuses included.
//
// Logging: the URL and the answer status; bodies only at the detailed level and cut short, headers
// never (the Authorization value holds the session token).
#pragma once

#include "platform/httpkit/HttpConnection.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <memory>

class JsonObj;

class JsonHttpTransport
{
public:
    // The connection's method codes.
    enum Method : qint32 { kGet = 0, kPost = 1, kPut = 2, kHead = 3, kDelete = 4 };

    // The tag of the raw form that fetches a picture: no body, the answer is binary.
    static const char kPictureTag[];

    // A null user agent makes no connection: both request forms then return -1.
    explicit JsonHttpTransport(const char* userAgent);
    virtual ~JsonHttpTransport();
    JsonHttpTransport(const JsonHttpTransport&) = delete;
    JsonHttpTransport& operator=(const JsonHttpTransport&) = delete;

    void setTimeout(qint32 milliseconds);
    void setRequestHeader(const QByteArray& name, const QByteArray& value);
    // A flag the worker sets when it stops, ending the exchange in progress.
    void setAbortFlag(const std::atomic<bool>* flag);

    // Record form: the request's coder text (UTF-8) is the body; a non-empty answer of any status
    // goes to the result's parser. Returns the status that counts, the connection's negative error
    // when no answer came, or -1 when the URL could not be opened.
    int requestJson(const QString& url, JsonObj* request, JsonObj* result, qint32 method);
    // Raw form: the tag's UTF-8 bytes are the body (none for kPictureTag). A non-empty answer
    // replaces `output`: as Base64 text for the picture tag with status 200 or 201, as text
    // otherwise. Returns the status, or the connection's error when the URL could not be opened.
    int requestJson(const QString& url, const QString& tag, QString& output, qint32 method);

    // The connection (null after a null user agent), for tests of the set-up.
    const httpkit::HttpConnection* Connection() const { return m_connection.get(); }

private:
    std::unique_ptr<httpkit::HttpConnection> m_connection;
};
