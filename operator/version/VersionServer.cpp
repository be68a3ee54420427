#include "operator/version/VersionServer.h"

namespace mirelpeers {

namespace {

QByteArray Escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

}  // namespace

void VersionServer::Load(const QJsonObject& config)
{
    const QJsonObject version = config.value(QStringLiteral("version")).toObject();
    std::lock_guard<std::mutex> lock(m_lock);
    m_status = version.value(QStringLiteral("status")).toString(QStringLiteral("1"));
    m_version = version.value(QStringLiteral("version")).toString();
    m_description = version.value(QStringLiteral("description")).toString();
    m_url = version.value(QStringLiteral("url")).toString();
    m_forcedUpdate = version.value(QStringLiteral("forcedupdate")).toString(QStringLiteral("0"));
}

HttpPeerAnswer VersionServer::Handle(const HttpPeerRequest& request)
{
    HttpPeerAnswer answer;
    if (request.method != "POST" || request.path != kCheckPath) {
        answer.status = 404;
        answer.body = "not found";
        return answer;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_checks.append(request.body);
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
