/*
 * Answers a client's version check from configured fields and serves installer files below the
 * download prefix, bending those answers when a misbehaviour is configured. Load and
 * SetDownloadFolder replace the state that Handle reads, so the next request sees the new values.
 * Handle holds m_lock for the whole of an answer, and Download relies on that lock rather than
 * taking it again.
 */
#include "operator/version/VersionServer.h"

#include <QtCore/QFile>

#include <cstring>

namespace mirelpeers {

namespace {

// Config text goes into the XML through here: a description "a<b" is sent as "a&lt;b" and cannot
// break the document.
QByteArray Escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

}  // namespace

void VersionServer::Load(const QJsonObject& config)
{
    const QJsonObject version = config.value(QStringLiteral("version")).toObject();
    std::lock_guard<std::mutex> lock(m_lock);
    // The fallback also applies when the value is not a JSON string: a status written as the
    // number 3 reads as "1".
    m_status = version.value(QStringLiteral("status")).toString(QStringLiteral("1"));
    m_version = version.value(QStringLiteral("version")).toString();
    m_description = version.value(QStringLiteral("description")).toString();
    m_url = version.value(QStringLiteral("url")).toString();
    m_forcedUpdate = version.value(QStringLiteral("forcedupdate")).toString(QStringLiteral("0"));
    m_downloadMode = version.value(QStringLiteral("download")).toString();
}

void VersionServer::SetDownloadFolder(const QString& folder)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_downloadFolder = folder;
}

// The caller must hold m_lock; it is not recursive, so locking here would deadlock. Each early
// return gives the 404 prepared at the top.
HttpPeerAnswer VersionServer::Download(const HttpPeerRequest& request)
{
    HttpPeerAnswer answer;
    answer.status = 404;
    answer.body = "not found";
    const QString name = QString::fromUtf8(request.path.mid(int(strlen(kDownloadPrefix))));
    // Names inside the folder only.
    if (m_downloadFolder.isEmpty() || name.isEmpty() || name.split('/').contains(QStringLiteral("..")) ||
        name.startsWith('/'))
        return answer;
    const bool head = request.method == "HEAD";
    if (head && m_downloadMode == QLatin1String("head404"))
        return answer;
    QFile file(m_downloadFolder + '/' + name);
    if (!file.open(QIODevice::ReadOnly))
        return answer;
    const QByteArray bytes = file.readAll();
    // The true size is announced for HEAD too, which is why the file is read even when no body
    // follows.
    QByteArray length = QByteArray::number(bytes.size());
    if (m_downloadMode == QLatin1String("oversize"))
        length = "1048576001";
    QByteArray raw = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
    if (m_downloadMode != QLatin1String("nolength"))
        raw += "Content-Length: " + length + "\r\n";
    raw += "Connection: close\r\n\r\n";
    // With "cut", a file of 1001 bytes is announced as 1001 but only 500 are sent.
    if (!head)
        raw += m_downloadMode == QLatin1String("cut") ? bytes.left(bytes.size() / 2) : bytes;
    answer.raw = raw;
    return answer;
}

HttpPeerAnswer VersionServer::Handle(const HttpPeerRequest& request)
{
    HttpPeerAnswer answer;
    if ((request.method == "HEAD" || request.method == "GET") && request.path.startsWith(kDownloadPrefix)) {
        std::lock_guard<std::mutex> lock(m_lock);
        return Download(request);
    }
    if (request.method != "POST" || request.path != kCheckPath) {
        answer.status = 404;
        answer.body = "not found";
        return answer;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    // The last checks only: a long-running server keeps a bounded record.
    m_checks.append(request.body);
    m_checkBytes += request.body.size();
    // The newest body stays even when it alone exceeds kMaxCheckBytes; otherwise the oldest go
    // until both bounds hold, so a 101st check drops the first.
    while (m_checks.size() > 1 && (m_checks.size() > kMaxChecks || m_checkBytes > kMaxCheckBytes))
        m_checkBytes -= m_checks.takeFirst().size();
    answer.contentType = "text/xml;charset=UTF-8";
    answer.body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><status>" + Escaped(m_status) +
                  "</status><components><component><version>" + Escaped(m_version) +
                  "</version><description>" + Escaped(m_description) + "</description><url>" +
                  Escaped(m_url) + "</url><forcedupdate>" + Escaped(m_forcedUpdate) +
                  "</forcedupdate></component></components></root>";
    return answer;
}

QList<QByteArray> VersionServer::Checks() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_checks;
}

}  // namespace mirelpeers
