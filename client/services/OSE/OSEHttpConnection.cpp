#include "client/services/OSE/OSEHttpConnection.h"

#include "client/core/XmlObj.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/common/ServiceConnection.h"

namespace {

constexpr int kConnErr = 0;
constexpr int kConnInf = 2;

QByteArray BytesOf(const httpkit::StringOutputStream& out)
{
    return QByteArray(out.Text().data(), static_cast<int>(out.Text().size()));
}

}  // namespace

OSEHttpConnection::OSEHttpConnection(const char* userAgent)
    : m_connection(ServiceConnection::Make(QString::fromUtf8(userAgent ? userAgent : "")))
{
    m_connection->SetRequestHeader("Content-Type", "text/xml;UTF-8");
    // A proxy that wants credentials says so with its 407; they go with the one resend.
    m_connection->SetProxyCredentialsAfterChallenge(true);
}

OSEHttpConnection::~OSEHttpConnection() = default;

void OSEHttpConnection::SetTimeout(int milliseconds)
{
    m_connection->SetTimeout(milliseconds);
}

void OSEHttpConnection::AddHeader(const char* name, const char* value)
{
    if (name && value)
        m_connection->SetRequestHeader(name, value);
}

void OSEHttpConnection::SetAbortFlag(const std::atomic<bool>* flag)
{
    m_connection->SetAbortFlag(flag);
}

int OSEHttpConnection::Send(const char* url, const QByteArray& body, QByteArray* answer, int method)
{
    static const char kFn[] = "OSEHttpConnection::requestOSE";
    RCS_LOG(kConnInf, kFn, "URL:%s", url ? url : "");
    const int opened = m_connection->Open(url ? url : "", method);
    if (opened != 0) {
        RCS_LOG(kConnErr, kFn, "open failed, ret:%d", opened);
        return opened;
    }
    RCS_LOG(kConnInf, kFn, "Request:%s", body.constData());
    httpkit::StringOutputStream first;
    httpkit::StringOutputStream second;
    httpkit::OutputStream* taken = nullptr;
    const int status = ServiceConnection::SendWithProxyResend(*m_connection, body, first, second, &taken);
    // A transfer that failed (connection lost, time-out, abort) may have left part of an answer:
    // it is no answer, so nothing of it is read.
    if (status >= 0)
        *answer = BytesOf(taken == &second ? second : first);
    RCS_LOG(kConnInf, kFn, "OSEHttpConnection::requestOSE, ret:%d", status);
    return status;
}

int OSEHttpConnection::requestOSE(const char* url, XmlObj& request, XmlObj& answer, int method)
{
    QByteArray body = request.coder().toUtf8();
    QByteArray received;
    const int status = Send(url, body, &received, method);
    if ((status == 200 && !received.isEmpty()) || status == 201)
        answer.parser(received.constData());
    return status;
}

int OSEHttpConnection::requestOSE(const char* url, const QString& requestText, QString& answerText,
                                  int method)
{
    QByteArray received;
    const int status = Send(url, requestText.toUtf8(), &received, method);
    if (!received.isEmpty()) {
        answerText = QString::fromUtf8(received);
        if (received.size() < 1000)
            RCS_LOG(kConnInf, "OSEHttpConnection::requestOSE", "\n%d\n%s", status, received.constData());
    }
    return status;
}
