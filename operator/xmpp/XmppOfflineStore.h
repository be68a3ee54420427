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
    // The stanza with a delay element from the server (unless it has one already).
    static QByteArray Stamped(const XmlNode& stanza, const QString& serverDomain);
    // Keeps the stanza with a delay element from the server (unless it has one already).
    void KeepStamped(const QString& account, const XmlNode& stanza, const QString& serverDomain);
    // Keeps the stanza as it stands; `id` is the message id its receiver acknowledges, if any.
    void Keep(const QString& account, const QByteArray& raw, const QString& id = QString());
    // Sends every kept stanza of the account through send (the stanza and its id), in order, and
    // forgets them.
    void Deliver(const QString& account, const std::function<void(const QByteArray&, const QString&)>& send);
    int Count(const QString& account) const;

private:
    struct Kept
    {
        QByteArray raw;
        QString id;
    };
    QHash<QString, std::deque<Kept>> m_kept;
};

}  // namespace mirelpeers
