// Friend requests and relations of the address-book server, as the operator's XMPP server reports
// the subscription presences between two accounts: a request waits on both sides (the sender's
// "Subs", the addressee's "Wats"), its acceptance makes each a friend of the other in the default
// list "0" (an acceptance of no waiting request changes nothing), a refusal or removal ends both.
// Every change moves the two users' list versions, so the clients' next friend-list request brings
// the new lists.
#include "operator/cab/CabServer.h"

#include "operator/common/OperatorStore.h"

#include <QtCore/QDateTime>

namespace mirelpeers {

namespace {

// The members of the user's default list "0" (made again when it was deleted).
template <typename List>
QStringList& DefaultMembers(QList<List>& lists)
{
    for (List& l : lists)
        if (l.id == QLatin1String("0"))
            return l.members;
    List defaults;
    defaults.id = QStringLiteral("0");
    defaults.name = QStringLiteral("我的好友");
    defaults.note = QStringLiteral("");
    lists.prepend(defaults);
    return lists.first().members;
}

}  // namespace

void CabServer::Touch(User& user)
{
    ++user.listsVersion;
    user.lastUpdate = NextStamp();
}

qint64 CabServer::NextStamp()
{
    // The list stamp is the newest of the user's own and his friends' stamps: a change must come
    // after all of them, also when several fall into one millisecond.
    m_lastStamp = qMax(m_lastStamp + 1, QDateTime::currentMSecsSinceEpoch());
    return m_lastStamp;
}

QJsonArray CabServer::PendingEntries(const User& owner, const QMap<QString, QString>& pending) const
{
    QJsonArray entries;
    for (auto it = pending.constBegin(); it != pending.constEnd(); ++it) {
        for (const User& other : m_users) {
            if (other.sysId != it.key())
                continue;
            QJsonObject entry;
            entry.insert(QStringLiteral("CT"), it.value());
            entry.insert(QStringLiteral("LP"), CompactProfile(owner, other));
            entries.append(entry);
        }
    }
    return entries;
}

void CabServer::RecordSubscription(const QString& fromAccount, const QString& toAccount, const QString& type)
{
    std::lock_guard<std::mutex> lock(m_lock);
    User* from = nullptr;
    User* to = nullptr;
    for (User& u : m_users) {
        if (u.account == fromAccount)
            from = &u;
        else if (u.account == toAccount)
            to = &u;
    }
    if (!from || !to)
        return;
    const User fromBefore = *from;
    const User toBefore = *to;
    if (type == QLatin1String("subscribe")) {
        if (IsFriend(*from, to->sysId))
            return;
        const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
        from->subs.insert(to->sysId, now);
        to->wats.insert(from->sysId, now);
    } else if (type == QLatin1String("subscribed")) {
        // The addressee of a request accepts it: `from` answers `to`, who must have asked.
        if (!to->subs.contains(from->sysId) && !from->wats.contains(to->sysId))
            return;
        from->wats.remove(to->sysId);
        from->subs.remove(to->sysId);
        to->subs.remove(from->sysId);
        to->wats.remove(from->sysId);
        if (!IsFriend(*from, to->sysId)) {
            DefaultMembers(from->lists).append(to->sysId);
            from->changedLists.insert(QStringLiteral("0"));
        }
        if (!IsFriend(*to, from->sysId)) {
            DefaultMembers(to->lists).append(from->sysId);
            to->changedLists.insert(QStringLiteral("0"));
        }
    } else if (type == QLatin1String("unsubscribe") || type == QLatin1String("unsubscribed")) {
        from->wats.remove(to->sysId);
        from->subs.remove(to->sysId);
        to->subs.remove(from->sysId);
        to->wats.remove(from->sysId);
        for (ContactList& l : from->lists)
            if (l.members.removeAll(to->sysId) > 0)
                from->changedLists.insert(l.id);
        for (ContactList& l : to->lists)
            if (l.members.removeAll(from->sysId) > 0)
                to->changedLists.insert(l.id);
    } else {
        return;
    }
    Touch(*from);
    Touch(*to);
    // Both sides are kept or neither: a change the database refused does not stay in memory (the
    // XMPP server, whose thread this is, answers the presence as failed).
    if (!Keep(*from) || !Keep(*to) || (m_store && !m_store->Flush())) {
        qWarning("operator: the friendship change of %s and %s was not kept", qPrintable(fromAccount),
                 qPrintable(toAccount));
        *from = fromBefore;
        *to = toBefore;
    }
}

bool CabServer::HasRequest(const QString& account, const QString& addresseeAccount) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const User* from = nullptr;
    const User* to = nullptr;
    for (const User& u : m_users) {
        if (u.account == account)
            from = &u;
        else if (u.account == addresseeAccount)
            to = &u;
    }
    return from && to && (from->subs.contains(to->sysId) || to->wats.contains(from->sysId));
}

bool CabServer::HasFriend(const QString& account, const QString& friendAccount) const
{
    // Either side may be named by its account name or its system id, as credentials name it.
    std::lock_guard<std::mutex> lock(m_lock);
    const auto find = [this](const QString& name) -> const User* {
        for (const User& u : m_users)
            if (u.account == name)
                return &u;
        const auto it = m_bySysId.constFind(name);
        return it == m_bySysId.constEnd() ? nullptr : &m_users[it.value()];
    };
    const User* owner = find(account);
    const User* other = find(friendAccount);
    return owner && other && IsFriend(*owner, other->sysId);
}

}  // namespace mirelpeers
