/*
 * Holds stanzas for absent accounts in one of two places, chosen on each call by whether m_store
 * is set: rows of the database queue, or the in-memory m_kept. A stanza enters through Keep and
 * leaves through Deliver at login. With the database, a row with an id outlives its sending and
 * ends through Acknowledged or ForgetSent; in memory, Deliver lets go of everything and the link
 * alone tracks what is unacknowledged.
 */
#include "operator/xmpp/XmppOfflineStore.h"

#include "operator/common/OperatorStore.h"
#include "operator/xmpp/XmlNode.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <memory>

namespace mirelpeers {

QByteArray XmppOfflineStore::Stamped(const XmlNode& stanza, const QString& serverDomain)
{
    std::unique_ptr<XmlNode> kept = stanza.Clone();
    // A delay already present stays the only one, so the receiver sees the earlier time. The
    // element is added to the clone, and the caller's stanza is unchanged.
    if (!stanza.FirstChild(QStringLiteral("delay"))) {
        std::unique_ptr<XmlNode> delay(new XmlNode);
        delay->name = QStringLiteral("delay");
        delay->attrs = {{QStringLiteral("xmlns"), QStringLiteral("urn:xmpp:delay")},
                        {QStringLiteral("from"), serverDomain},
                        {QStringLiteral("stamp"),
                         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"))}};
        kept->children.push_back(std::move(delay));
    }
    return kept->Print();
}

void XmppOfflineStore::KeepStamped(const QString& account, const XmlNode& stanza, const QString& serverDomain)
{
    Keep(account, Stamped(stanza, serverDomain), stanza.Attr(QStringLiteral("id")));
}

void XmppOfflineStore::Keep(const QString& account, const QByteArray& raw, const QString& id)
{
    if (m_store)
        m_store->Enqueue(account, id, raw, false);
    else
        m_kept[account].push_back({raw, id});
}

void XmppOfflineStore::Forget(const QString& account, const QByteArray& prefix)
{
    if (m_store) {
        for (const OperatorStore::Queued& kept : m_store->Queue(account))
            if (!kept.sent && kept.body.startsWith(prefix))
                m_store->Dequeue(kept.seq);
        return;
    }
    auto it = m_kept.find(account);
    if (it == m_kept.end())
        return;
    it->erase(std::remove_if(it->begin(), it->end(),
                             [&prefix](const Kept& kept) { return kept.raw.startsWith(prefix); }),
              it->end());
}

void XmppOfflineStore::Deliver(const QString& account,
                               const std::function<void(const QByteArray&, const QString&)>& send)
{
    if (m_store) {
        // A stanza with an id stays until the client acknowledges it; the others are done once sent.
        for (const OperatorStore::Queued& kept : m_store->Queue(account)) {
            // Already handed to a link; sending it again here would duplicate it.
            if (kept.sent)
                continue;
            // Zero means no limit. XmppServer::Start sets 4194304 - 4096 = 4190208, so a body of
            // exactly that size still goes out and one byte more is dropped.
            if (m_maxBytes > 0 && kept.body.size() > m_maxBytes) {
                qWarning("operator: dropped a kept stanza of %lld bytes for %s that no client reads",
                         static_cast<long long>(kept.body.size()), qPrintable(account));
                m_store->Dequeue(kept.seq);
                continue;
            }
            if (kept.id.isEmpty())
                m_store->Dequeue(kept.seq);
            else
                m_store->MarkSent(kept.seq);
            send(kept.body, kept.id);
        }
        return;
    }
    auto it = m_kept.find(account);
    if (it == m_kept.end())
        return;
    // Taken out of the hash before the first send, so a callback that keeps something for this
    // account cannot disturb the loop.
    const std::deque<Kept> stanzas = std::move(*it);
    m_kept.erase(it);
    for (const Kept& stanza : stanzas)
        send(stanza.raw, stanza.id);
}

void XmppOfflineStore::Sent(const QString& account, const QString& id, const QByteArray& stamped)
{
    if (m_store)
        m_store->Enqueue(account, id, stamped, true);
}

void XmppOfflineStore::Acknowledged(const QString& account, const QString& id)
{
    if (m_store)
        m_store->Acknowledge(account, id);
}

// KeepUnacked calls this before it passes the link's unacknowledged messages to Keep; in the other
// order a message would be queued twice for a while, as sent and as unsent.
void XmppOfflineStore::ForgetSent(const QString& account)
{
    if (m_store)
        m_store->ForgetSent(account);
}

int XmppOfflineStore::Count(const QString& account) const
{
    if (m_store)
        return m_store->QueueSize(account);
    const auto it = m_kept.constFind(account);
    return it == m_kept.constEnd() ? 0 : static_cast<int>(it->size());
}

qint64 XmppOfflineStore::Bytes(const QString& account) const
{
    if (m_store)
        return m_store->QueueBytes(account);
    // Summed anew at each call: stanzas of 300 and 500 bytes give 800, an unknown account 0.
    qint64 bytes = 0;
    for (const Kept& kept : m_kept.value(account))
        bytes += kept.raw.size();
    return bytes;
}

}  // namespace mirelpeers
