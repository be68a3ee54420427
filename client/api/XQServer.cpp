/*
 * Parses the login's server texts into ordered address lists; the XMPP and BOSH classes differ
 * only in the key and default they give Build, which replaces the whole list.
 */
#include "client/api/XQServer.h"

#include "client/db/ServerAddressMap.h"

XQServer::~XQServer() = default;

XQServerAddress XQServer::GetAddress(int index) const
{
    if (index < 0 || index >= m_addresses.size())
        return XQServerAddress();
    return m_addresses.at(index);
}

int XQServer::GetCount() const
{
    return m_addresses.size();
}

void XQServer::SetAddresses(const QList<XQServerAddress>& addresses)
{
    m_addresses = addresses;
}

QList<XQServerAddress> XQServer::ParseAddresses(const QString& text)
{
    QList<XQServerAddress> addresses;
    static const QString kHttps = QStringLiteral("https://");
    for (QString piece : SplitServerAddressText(text)) {
        XQServerAddress address;
        if (piece.startsWith(kHttps)) {
            address.secure = true;
            piece.remove(0, kHttps.size());
        }
        if (piece.isEmpty())
            continue;
        const int colon = piece.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;  // no port: dropped, no default port is made up
        // A piece such as ":5222" is kept with an empty host, so check IsValid before using an
        // entry.
        address.host = piece.left(colon);
        address.port = piece.mid(colon + 1);
        addresses.append(address);
    }
    return addresses;
}

void XQServer::Build(const QMap<QString, QString>& servers, const QString& key, const QString& fallback)
{
    const auto it = servers.constFind(key);
    // The fallback stands in only for an absent key; a key with an empty value is parsed as it is.
    SetAddresses(ParseAddresses(it == servers.constEnd() ? fallback : it.value()));
}

XQPushServer::~XQPushServer() = default;

XQXmppServer::XQXmppServer(const QMap<QString, QString>& servers)
{
    Build(servers, QStringLiteral("xmppaddr"), DefaultXmppAddressText());
}

XQXmppServer::~XQXmppServer() = default;

XQBoshServer::XQBoshServer(const QMap<QString, QString>& servers)
{
    Build(servers, QStringLiteral("boshurl"), DefaultBoshAddressText());
}

XQBoshServer::~XQBoshServer() = default;

XQServerConnection::~XQServerConnection() = default;
