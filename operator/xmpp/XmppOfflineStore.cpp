#include "operator/xmpp/XmppOfflineStore.h"

#include "operator/xmpp/XmlNode.h"

#include <QtCore/QDateTime>

#include <memory>

namespace mirelpeers {

void XmppOfflineStore::KeepStamped(const QString& account, const XmlNode& stanza, const QString& serverDomain)
{
    std::unique_ptr<XmlNode> kept = stanza.Clone();
    if (!stanza.FirstChild(QStringLiteral("delay"))) {
        std::unique_ptr<XmlNode> delay(new XmlNode);
        delay->name = QStringLiteral("delay");
        delay->attrs = {{QStringLiteral("xmlns"), QStringLiteral("urn:xmpp:delay")},
                        {QStringLiteral("from"), serverDomain},
                        {QStringLiteral("stamp"),
                         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"))}};
        kept->children.push_back(std::move(delay));
    }
    m_kept[account].push_back(kept->Print());
}

void XmppOfflineStore::Keep(const QString& account, const QByteArray& raw)
{
    m_kept[account].push_back(raw);
}

void XmppOfflineStore::Deliver(const QString& account, const std::function<void(const QByteArray&)>& send)
{
    auto it = m_kept.find(account);
    if (it == m_kept.end())
        return;
    const std::deque<QByteArray> stanzas = std::move(*it);
    m_kept.erase(it);
    for (const QByteArray& stanza : stanzas)
        send(stanza);
}

int XmppOfflineStore::Count(const QString& account) const
{
    const auto it = m_kept.constFind(account);
    return it == m_kept.constEnd() ? 0 : static_cast<int>(it->size());
}

}  // namespace mirelpeers
