#include "client/services/CAB/JsonHttpTransport.h"

#include "client/core/JsonObj.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/common/ServiceConnection.h"

namespace {

constexpr int kLogErr = 0;
constexpr int kLogInf = 2;
constexpr int kLogDbg = 3;
// Longest part of a body written to the log.
constexpr int kLoggedBodyBytes = 1000;

QByteArray LoggedPart(const QByteArray& bytes)
{
    return bytes.size() <= kLoggedBodyBytes ? bytes : bytes.left(kLoggedBodyBytes) + "...";
}

QByteArray BytesOf(const httpkit::OutputStream* sink)
{
    if (const auto* text = dynamic_cast<const httpkit::StringOutputStream*>(sink))
        return QByteArray(text->Text().data(), static_cast<int>(text->Text().size()));
    if (const auto* buffer = dynamic_cast<const httpkit::BufferOutputStream*>(sink))
        return QByteArray(buffer->Bytes().data(), static_cast<int>(buffer->Bytes().size()));
    return QByteArray();
}

}  // namespace

const char JsonHttpTransport::kPictureTag[] = "_On_Get_OthersFace";

JsonHttpTransport::JsonHttpTransport(const char* userAgent)
{
    if (!userAgent) {
        RCS_LOG(kLogErr, "JsonHttpTransport::JsonHttpTransport", "%s", "NULL == userAgent!");
        return;
    }
    m_connection = ServiceConnection::Make(QString::fromUtf8(userAgent));
    // Proxy credentials are offered when the proxy asks for them (407), on the one resend.
    m_connection->SetProxyCredentialsAfterChallenge(true);
    m_connection->SetRequestHeader("Content-Type", "application/json; charset=UTF-8");
}

JsonHttpTransport::~JsonHttpTransport() = default;

void JsonHttpTransport::setTimeout(qint32 milliseconds)
{
    if (m_connection)
        m_connection->SetTimeout(milliseconds);
}

void JsonHttpTransport::setRequestHeader(const QByteArray& name, const QByteArray& value)
{
    if (m_connection)
        m_connection->SetRequestHeader(name.toStdString(), value.toStdString());
}

void JsonHttpTransport::setAbortFlag(const std::atomic<bool>* flag)
{
    if (m_connection)
        m_connection->SetAbortFlag(flag);
}

int JsonHttpTransport::requestJson(const QString& url, JsonObj* request, JsonObj* result, qint32 method)
{
    static const char kFn[] = "JsonHttpTransport::requestJson";
    if (!m_connection || !request || !result)
        return -1;
    const QByteArray address = url.toUtf8();
    RCS_LOG(kLogInf, kFn, "%s", address.constData());
    const int opened = m_connection->Open(address.toStdString(), method);
    if (opened != 0) {
        RCS_LOG(kLogErr, kFn, "m_Connection->open failed, errocde=%d", opened);
        return -1;
    }
    const QByteArray body = request->coder().toUtf8();
    RCS_LOG(kLogDbg, kFn, "\n%s", LoggedPart(body).constData());
    httpkit::StringOutputStream first;
    httpkit::StringOutputStream second;
    httpkit::OutputStream* taken = nullptr;
    const int status = ServiceConnection::SendWithProxyResend(*m_connection, body, first, second, &taken);
    const std::string& answer = static_cast<httpkit::StringOutputStream*>(taken)->Text();
    // An error answer with a JSON body (a result code and text) fills the result as well.
    if (!answer.empty() && !result->parser(answer.c_str()))
        RCS_LOG(kLogErr, kFn, "%s", "Parse Json failed!");
    RCS_LOG(kLogDbg, kFn, "\n%d\n%s", status, LoggedPart(QByteArray::fromStdString(answer)).constData());
    RCS_LOG(kLogInf, kFn, "JsonHttpTransport::requestJson, ret:%d", status);
    return status;
}

int JsonHttpTransport::requestJson(const QString& url, const QString& tag, QString& output, qint32 method)
{
    static const char kFn[] = "JsonHttpTransport::requestJson";
    if (!m_connection)
        return -1;
    const QByteArray address = url.toUtf8();
    RCS_LOG(kLogInf, kFn, "%s", address.constData());
    const int opened = m_connection->Open(address.toStdString(), method);
    if (opened != 0) {
        RCS_LOG(kLogErr, kFn, "m_Connection->open failed, errocde=%d", opened);
        return opened;
    }
    const bool picture = tag == QLatin1String(kPictureTag);
    const QByteArray body = picture ? QByteArray() : tag.toUtf8();
    httpkit::BufferOutputStream first;
    httpkit::BufferOutputStream second;
    httpkit::OutputStream* taken = nullptr;
    const int status = ServiceConnection::SendWithProxyResend(*m_connection, body, first, second, &taken);
    const QByteArray answer = BytesOf(taken);
    if (!answer.isEmpty()) {
        if (picture && (status == 200 || status == 201))
            output = QString::fromLatin1(answer.toBase64());
        else
            output = QString::fromUtf8(answer);
        if (answer.size() < kLoggedBodyBytes && !picture)
            RCS_LOG(kLogDbg, kFn, "%d %s", status, answer.constData());
    }
    RCS_LOG(kLogInf, kFn, "JsonHttpTransport::requestJson, ret:%d", status);
    return status;
}
