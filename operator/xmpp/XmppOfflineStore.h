// The stanzas the server keeps for accounts that are not logged in, handed out in the order kept
// when the account logs in. Messages and receipts are marked with the time they were kept (a
// "delay" element in urn:xmpp:delay, as a stanza delivered late carries it). With the operator's
// database they are rows of its queue, committed before the sender hears they were taken, and so are
// the messages sent to a client that it has not acknowledged yet: a restart loses neither.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <deque>
#include <functional>

namespace mirelpeers {

class OperatorStore;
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
    // Forgets the kept stanzas of the account that begin with `prefix` (none sent to a link yet).
    void Forget(const QString& account, const QByteArray& prefix);
    // Sends every kept stanza of the account through send (the stanza and its id), in order, and
    // forgets them.
    void Deliver(const QString& account, const std::function<void(const QByteArray&, const QString&)>& send);
    int Count(const QString& account) const;
    // The bytes of the stanzas kept for the account.
    qint64 Bytes(const QString& account) const;
    // A kept stanza larger than this (kept by an earlier run) is dropped instead of handed out: its
    // receiver's client could not read it and would get it again at every login.
    void SetMaxStanzaBytes(qint64 bytes) { m_maxBytes = bytes; }

    // Keeps everything in the database from here on (none: in memory). Set before any use; what
    // an earlier run kept is delivered from it.
    void SetStore(OperatorStore* store) { m_store = store; }
    // A message with this id was sent to the account's live link; it is acknowledged, or else all
    // such of the account are forgotten (ForgetSent) when the link ends and kept again by Keep.
    void Sent(const QString& account, const QString& id, const QByteArray& stamped);
    void Acknowledged(const QString& account, const QString& id);
    void ForgetSent(const QString& account);

private:
    struct Kept
    {
        QByteArray raw;
        QString id;
    };
    QHash<QString, std::deque<Kept>> m_kept;
    OperatorStore* m_store = nullptr;
    qint64 m_maxBytes = 0;
};

}  // namespace mirelpeers
