// The HTTP connection of one microblog gateway request: the user agent, the user's stored proxy
// rule and CA file, "Content-Type: text/xml;charset=UTF-8" by default; POST of one body, one resend
// when a proxy answers 407, and a small result code. The worker makes one object per request.
//
// Logged: the address, the XML requests with the texts of kovtoken and mbpassword left out, and
// the answers. Never logged: header values (the Authorization value) and picture bodies.
#pragma once

#include "platform/httpkit/HttpConnection.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <memory>

class XmlObj;

namespace eLum {

class MicroblogHttpConnection
{
public:
    // Results of the record and byte forms.
    enum Result {
        kParsed = 0,      // the answer went to the answer record's parser
        kNoAnswer = -1,   // no address or connection, an empty 200/201 answer, or the resend failed
        kNetwork = 1,     // the address could not be opened
        kUnexpected = 2,  // another open failure, or a status other than 200, 201 and 407
    };

    explicit MicroblogHttpConnection(const char* userAgent);
    ~MicroblogHttpConnection();
    MicroblogHttpConnection(const MicroblogHttpConnection&) = delete;
    MicroblogHttpConnection& operator=(const MicroblogHttpConnection&) = delete;

    // A second value for the same name replaces the first.
    void AddHeader(const char* name, const char* value);
    void SetTimeout(int milliseconds);
    void SetProxy(int mode, const QString& server, int port, const QString& user, const QString& password);
    // A flag a stopping worker sets to end the exchange in progress; null for none.
    void SetAbortFlag(const std::atomic<bool>* flag);
    // Nothing is held between requests: each open starts a fresh transfer.
    void Close() {}

    // Record form: the request's document goes out as UTF-8.
    int RequestMicroblog(const char* url, XmlObj& request, XmlObj& answer, int method);
    // Byte form: the body goes out unchanged.
    int RequestMicroblog(const char* url, const QByteArray& body, XmlObj& answer, int method);
    // Text form: returns the status that counts (or the open code); a non-empty answer replaces
    // `answerText`.
    int RequestMicroblog(const char* url, const QString& body, QString& answerText, int method);

    const httpkit::HttpConnection* Connection() const { return m_Connection.get(); }

private:
    int Exchange(const char* url, const QByteArray& body, const QByteArray& logged, XmlObj& answer,
                 int method);

    std::unique_ptr<httpkit::HttpConnection> m_Connection;
};

}  // namespace eLum
