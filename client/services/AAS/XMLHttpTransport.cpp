/*
 * Sends requests over one HTTP connection and hands back the answer as a parsed object, text or
 * bytes. Each call opens the URL first and sends the body only when opening returned 0. The three
 * forms with a body send it a second time on the same connection after a 407, collecting that
 * answer in a fresh stream so that the proxy's error page does not mix with it. The object form
 * maps the outcome to its own small result codes, while the others return the connection's status
 * unchanged.
 */
#include "client/services/AAS/XMLHttpTransport.h"

#include "client/core/XmlObj.h"
#include "client/core/log/LogOne.h"
#include "client/core/rcs/RcsLogSlots.h"

namespace {

std::string Utf8Bytes(const QString& text)
{
    return text.toUtf8().toStdString();
}

QByteArray ToBytes(const httpkit::StringOutputStream& out)
{
    return QByteArray(out.Text().data(), static_cast<int>(out.Text().size()));
}

// An answer past the sinks' bound is refused by the connection; the log says so.
void NoteRefusedAnswer(const char* fn, int status, const httpkit::HttpConnection& connection)
{
    if (status == httpkit::HttpConnection::kAnswerTooLarge)
        RCS_LOG(0, fn, "%s", connection.LastError().c_str());
}

}  // namespace

// The reader is shared by all transports rather than kept per object, so it has to be installed
// before the transports that should use it are built.
void XMLHttpTransport::SetProxySettingReader(ProxySettingReader reader)
{
    ServiceConnection::SetProxySettingReader(reader);
}

XMLHttpTransport::XMLHttpTransport(const QString& userAgent)
    : m_connection(ServiceConnection::Make(userAgent))
{
    m_connection->SetRequestHeader("Content-Type", "text/xml;UTF-8");
}

XMLHttpTransport::~XMLHttpTransport()
{
    m_connection.reset();
}

void XMLHttpTransport::SetTimeout(qint32 milliseconds)
{
    if (m_connection)
        m_connection->SetTimeout(milliseconds);
}

void XMLHttpTransport::SetAbortFlag(const std::atomic<bool>* flag)
{
    if (m_connection)
        m_connection->SetAbortFlag(flag);
}

void XMLHttpTransport::SetRequestHeader(const QString& name, const QString& value)
{
    if (m_connection)
        m_connection->SetRequestHeader(Utf8Bytes(name), Utf8Bytes(value));
}

void XMLHttpTransport::SetProxy(qint32 mode, const QString& server, qint32 port, const QString& user,
                                const QString& password)
{
    if (m_connection)
        m_connection->SetProxy(mode, Utf8Bytes(server), port, Utf8Bytes(user), Utf8Bytes(password));
}

// A caller must look at two things: the result tells whether an answer arrived, and the answer
// object tells what the server said.
int XMLHttpTransport::requestAAS(const QString& url, XmlObj* request, XmlObj* answer, qint32 method)
{
    static const char kFn[] = "XMLHttpTransport::requestAAS";
    // Only a null URL is refused here; an empty but non-null one goes on to Open.
    if (url.isNull() || !m_connection || !request || !answer) {
        RCS_LOG(0, kFn, "%s", "Input param illegal, 'NULL == url || NULL == m_Connection'!");
        RCS_LOG(2, kFn, "XMLHttpTransport::requestAAS, ret:%d", -1);
        return -1;
    }
    RCS_LOG(3, kFn, "URL:%s", Utf8Bytes(url).c_str());
    int result = 2;
    const int opened = m_connection->Open(Utf8Bytes(url), method);
    if (opened != 0) {
        // Only failures of Open can give 1: -3 from Open gives 1 and -9 gives 2, but -3 from
        // Request below ends in the last branch and gives 2.
        if (opened >= -8 && opened <= -1) {
            RCS_LOG(0, kFn, "NetWork exception, retcode=%d!", opened);
            result = 1;
        } else {
            RCS_LOG(0, kFn, "Unknown error,retcode=%d!", opened);
            result = 2;
        }
        RCS_LOG(2, kFn, "XMLHttpTransport::requestAAS, ret:%d", result);
        return result;
    }
    // The body is built once, after opening succeeded, and kept in a local because the resend
    // after a 407 uses the same bytes.
    const QByteArray body = request->coder().toUtf8();
    httpkit::StringOutputStream first;
    const int status = m_connection->Request(body.constData(), static_cast<size_t>(body.size()), first);
    if (status == 200 || status == 201) {
        if (first.Text().empty()) {
            RCS_LOG(1, kFn, "URL:%s, respond info is empty!", Utf8Bytes(url).c_str());
            result = -1;
        } else {
            // The parser's own verdict is not passed on. A login error document, for example,
            // makes Msg_AAS2APP_Login::parser return false while the result here is still 0.
            answer->parser(first.Text().c_str());
            result = 0;
        }
    } else if (status == 407) {
        httpkit::StringOutputStream second;
        const int again = m_connection->Request(body.constData(), static_cast<size_t>(body.size()), second);
        // On the resend a 201 succeeds even without a body; the answer object then keeps its
        // earlier values, so 0 does not prove that the parser ran.
        if ((again == 200 && !second.Text().empty()) || again == 201) {
            if (!second.Text().empty())
                answer->parser(second.Text().c_str());
            result = 0;
        } else {
            // The answer object stays untouched; the call is a failure.
            RCS_LOG(0, kFn, "%s", "AAS request again failed!");
            result = 2;
        }
    } else {
        NoteRefusedAnswer(kFn, status, *m_connection);
        RCS_LOG(1, kFn, "Unknown warning,retcode=%d!", status);
        result = 2;
    }
    RCS_LOG(2, kFn, "XMLHttpTransport::requestAAS, ret:%d", result);
    return result;
}

int XMLHttpTransport::requestAAS(const QString& url, const QByteArray& body, QByteArray& answer,
                                 qint32 method)
{
    static const char kFn[] = "XMLHttpTransport::requestAAS";
    if (!m_connection)
        return -1;
    RCS_LOG(3, kFn, "URL:%s", Utf8Bytes(url).c_str());
    int status = m_connection->Open(Utf8Bytes(url), method);
    if (status == 0) {
        httpkit::StringOutputStream out;
        status = m_connection->Request(body.constData(), static_cast<size_t>(body.size()), out);
        if (status == 407) {
            httpkit::StringOutputStream again;
            status = m_connection->Request(body.constData(), static_cast<size_t>(body.size()), again);
            // When the resend brings no body, the caller's answer keeps its old content; the text
            // of the first 407 is not handed over.
            if (!again.Text().empty())
                answer = ToBytes(again);
        } else if (!out.Text().empty()) {
            answer = ToBytes(out);
        }
    }
    NoteRefusedAnswer(kFn, status, *m_connection);
    RCS_LOG(2, kFn, "XMLHttpTransport::requestAAS, ret:%d", status);
    return status;
}

int XMLHttpTransport::request(const QString& url, const QByteArray& body, QByteArray& answer, qint32 method)
{
    static const char kFn[] = "XMLHttpTransport::request";
    if (!m_connection)
        return -1;
    RCS_LOG(3, kFn, "URL:%s", Utf8Bytes(url).c_str());
    int status = m_connection->Open(Utf8Bytes(url), method);
    if (status == 0) {
        httpkit::BufferOutputStream out;
        status = m_connection->Request(body.constData(), static_cast<size_t>(body.size()), out);
        // Points at the stream of the attempt that counts. The second stream is declared outside
        // the branch so that the pointer is still valid when the bytes are copied below.
        const httpkit::BufferOutputStream* taken = &out;
        httpkit::BufferOutputStream again;
        if (status == 407) {
            status = m_connection->Request(body.constData(), static_cast<size_t>(body.size()), again);
            taken = &again;
        }
        // An empty 200 leaves answer as it was, while an empty 201 replaces it with an empty
        // array. Error pages of other statuses are dropped, unlike in the text form.
        if ((taken->Size() > 0 && status == 200) || status == 201)
            answer = QByteArray(taken->Bytes().data(), static_cast<int>(taken->Size()));
    }
    NoteRefusedAnswer(kFn, status, *m_connection);
    RCS_LOG(2, kFn, "XMLHttpTransport::request, ret:%d", status);
    return status;
}

int XMLHttpTransport::request(const QString& url, qint32 method)
{
    static const char kFn[] = "XMLHttpTransport::request";
    if (!m_connection)
        return -1;
    RCS_LOG(3, kFn, "URL:%s", Utf8Bytes(url).c_str());
    int status = m_connection->Open(Utf8Bytes(url), method);
    if (status == 0) {
        // The stream only takes in the answer body, which is then discarded; the caller gets
        // nothing but the status, and a 407 is returned like any other.
        httpkit::StringOutputStream out;
        status = m_connection->Request(nullptr, 0, out);
    }
    NoteRefusedAnswer(kFn, status, *m_connection);
    RCS_LOG(2, kFn, "XMLHttpTransport::request, ret:%d", status);
    return status;
}
