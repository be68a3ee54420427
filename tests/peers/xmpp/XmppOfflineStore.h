// The stanzas the server keeps for accounts that are not logged in: each one is marked with the
// time it was kept (a "delay" element in urn:xmpp:delay, as a receipt or message delivered late
// carries it) and handed out in the order kept when the account logs in.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <deque>
#include <functional>

namespace mirelpeers {

struct XmlNode;

class XmppOfflineStore
{
public:
    void Keep(const QString& account, const XmlNode& stanza, const QString& serverDomain);
    // Sends every kept stanza of the account through send, in order, and forgets them.
    void Deliver(const QString& account, const std::function<void(const QByteArray&)>& send);
    int Count(const QString& account) const;

private:
    QHash<QString, std::deque<QByteArray>> m_kept;
};

}  // namespace mirelpeers
