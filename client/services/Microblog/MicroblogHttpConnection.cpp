#include "client/services/Microblog/MicroblogHttpConnection.h"

#include "client/core/XmlObj.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/Microblog/MicroblogMessages.h"
#include "client/services/common/ServiceConnection.h"

namespace eLum {

namespace {

constexpr int kConnErr = 0;
constexpr int kConnWar = 1;
constexpr int kConnInf = 2;
const char kConnFn[] = "MircoblogHttpTransport::RequestMicroblog";

QByteArray ConnBytesOf(const httpkit::StringOutputStream& out)
{
    return QByteArray(out.Text().data(), static_cast<int>(out.Text().size()));
}

// An answer the record may read: a 201, or a 200 with bytes.
bool ConnReadable(int status, const QByteArray& answer)
{
    return status == 201 || (status == 200 && !answer.isEmpty());
}

}  // namespace

MicroblogHttpConnection::MicroblogHttpConnection(const char* userAgent)
    : m_Connection(ServiceConnection::Make(QString::fromUtf8(userAgent ? userAgent : "")))
{
    m_Connection->SetRequestHeader("Content-Type", "text/xml;charset=UTF-8");
    // A proxy that wants credentials says so with its 407; they go with the one resend.
    m_Connection->SetProxyCredentialsAfterChallenge(true);
}

MicroblogHttpConnection::~MicroblogHttpConnection() = default;

void MicroblogHttpConnection::AddHeader(const char* name, const char* value)
{
    if (m_Connection && name && value)
        m_Connection->SetRequestHeader(name, value);
}

void MicroblogHttpConnection::SetTimeout(int milliseconds)
{
    if (m_Connection)
        m_Connection->SetTimeout(milliseconds);
}

void MicroblogHttpConnection::SetProxy(int mode, const QString& server, int port, const QString& user,
                                       const QString& password)
{
    if (m_Connection)
        m_Connection->SetProxy(mode, server.toUtf8().toStdString(), port, user.toUtf8().toStdString(),
                               password.toUtf8().toStdString());
}

void MicroblogHttpConnection::SetAbortFlag(const std::atomic<bool>* flag)
{
    if (m_Connection)
        m_Connection->SetAbortFlag(flag);
}

int MicroblogHttpConnection::RequestMicroblog(const char* url, XmlObj& request, XmlObj& answer, int method)
{
    const QString document = request.coder();
    return Exchange(url, document.toUtf8(), RedactedDocument(document).toUtf8(), answer, method);
}

int MicroblogHttpConnection::RequestMicroblog(const char* url, const QByteArray& body, XmlObj& answer,
                                              int method)
{
    return Exchange(url, body, QByteArray(), answer, method);
}

int MicroblogHttpConnection::Exchange(const char* url, const QByteArray& body, const QByteArray& logged,
                                      XmlObj& answer, int method)
{
    RCS_FUNC_TRACE(kConnFn);
    if (!url || !*url || !m_Connection) {
        RCS_LOG(kConnErr, kConnFn, "%s", "Input param illegal, 'NULL == url || NULL == m_Connection'!");
        return kNoAnswer;
    }
    RCS_LOG(kConnInf, kConnFn, "\n%s", url);
    const int opened = m_Connection->Open(url, method);
    if (opened != 0) {
        if (opened >= -8 && opened <= -1) {
            RCS_LOG(kConnErr, kConnFn, "NetWork exception, retcode=%d!", opened);
            return kNetwork;
        }
        RCS_LOG(kConnErr, kConnFn, "Unknown error,retcode=%d!", opened);
        return kUnexpected;
    }
    if (!logged.isEmpty())
        RCS_LOG(kConnInf, kConnFn, "\n%s", logged.constData());
    httpkit::StringOutputStream first;
    int status = m_Connection->Request(body.constData(), static_cast<size_t>(body.size()), first);
    QByteArray received = ConnBytesOf(first);
    if (status == 200 || status == 201) {
        if (received.isEmpty()) {
            RCS_LOG(kConnWar, kConnFn, "URL:%s, respond info is empty!", url);
            return kNoAnswer;
        }
    } else if (status == 407) {
        httpkit::StringOutputStream second;
        status = m_Connection->Request(body.constData(), static_cast<size_t>(body.size()), second);
        received = ConnBytesOf(second);
        if (!ConnReadable(status, received)) {
            RCS_LOG(kConnErr, kConnFn, "%s", "MircoblogHttpTransport request again failed!");
            return kNoAnswer;
        }
    } else {
        RCS_LOG(kConnWar, kConnFn, "Unknown warning,retcode=%d!", status);
        return kUnexpected;
    }
    answer.parser(received.constData());
    RCS_LOG(kConnInf, kConnFn, "\n%d\n%s", status, received.constData());
    RCS_LOG(kConnInf, kConnFn, "MircoblogHttpTransport::RequestMicroblog, ret:%d", kParsed);
    return kParsed;
}

int MicroblogHttpConnection::RequestMicroblog(const char* url, const QString& body, QString& answerText,
                                              int method)
{
    RCS_FUNC_TRACE(kConnFn);
    RCS_LOG(kConnInf, kConnFn, "\n%s", url ? url : "");
    const int opened = m_Connection ? m_Connection->Open(url ? url : "", method) : -1;
    if (opened != 0)
        return opened;
    const QByteArray bytes = body.toUtf8();
    httpkit::StringOutputStream first;
    httpkit::StringOutputStream second;
    httpkit::OutputStream* taken = nullptr;
    const int status = ServiceConnection::SendWithProxyResend(*m_Connection, bytes, first, second, &taken);
    const QByteArray received = ConnBytesOf(taken == &second ? second : first);
    if (!received.isEmpty())
        answerText = QString::fromUtf8(received);
    RCS_LOG(kConnInf, kConnFn, "\n%d\n%s", status, received.constData());
    RCS_LOG(kConnInf, kConnFn, "MircoblogHttpTransport::RequestMicroblog, ret:%d", status);
    return status;
}

}  // namespace eLum
