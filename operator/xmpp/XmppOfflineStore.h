// The stanzas the server keeps for accounts that are not logged in, handed out in the order kept
// when the account logs in. Messages and receipts are marked with the time they were kept (a
// "delay" element in urn:xmpp:delay, as a stanza delivered late carries it).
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
    // Keeps the stanza with a delay element from the server (unless it has one already).
    void KeepStamped(const QString& account, const XmlNode& stanza, const QString& serverDomain);
    // Keeps the stanza as it stands.
    void Keep(const QString& account, const QByteArray& raw);
    // Sends every kept stanza of the account through send, in order, and forgets them.
    void Deliver(const QString& account, const std::function<void(const QByteArray&)>& send);
    int Count(const QString& account) const;

private:
    QHash<QString, std::deque<QByteArray>> m_kept;
};

}  // namespace mirelpeers
