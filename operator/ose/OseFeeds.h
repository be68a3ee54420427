// The feeds of the local operator's feed-and-settings server ("lumeriaApp/devapp/ICommRec"):
// publishing, reposting and commenting, the received and sent pages and single feeds by id range,
// the comment pages, and deletions. Feeds get increasing numeric ids, so a page "older than" a
// start id or "newer than" an end id is a range of ids.
//
// A new feed or repost goes at once into the received list of every account that counts its
// publisher as a friend (the audience the operator gives, the address-book server's lists) and
// does not reject feeds then; a later change of either does not move feeds already delivered.
// Feeds, comments, counters and the received lists are kept in "<state folder>/feeds.json".
// Not thread-safe: the server calls it under its own lock.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace mirelpeers {

class OperatorStore;

struct OseNode;

class OseFeeds
{
public:
    // The accounts that receive the feeds of a publisher (before the rejection test).
    typedef std::function<QStringList(const QString& publisher)> Audience;
    // Whether an account rejects feeds now.
    typedef std::function<bool(const QString& account)> Rejects;
    // The display name of an account (empty when it has none).
    typedef std::function<QString(const QString& account)> DisplayName;

    // Keeps the feeds as the document "ose/feeds" of the operator's database (none: in memory).
    void Open(OperatorStore* store) { m_store = store; }
    void SetAudience(Audience audience) { m_audience = std::move(audience); }
    void SetRejects(Rejects rejects) { m_rejects = std::move(rejects); }
    void SetDisplayName(DisplayName name) { m_displayName = std::move(name); }

    // Answers one document of the authenticated user: 200 with a "result" document, or 400 for a
    // root this interface does not know; 500 when the change could not be kept.
    void Answer(const QString& userId, const OseNode& root, int* status, QByteArray* answer);

    // The ids in the received list of an account, newest first (for tests).
    QStringList Received(const QString& account) const;
    // The accounts that the last kept new feed or repost went to (each once), and forgets them.
    QStringList TakeDelivered();

private:
    QJsonObject Load() const;
    bool Save(const QJsonObject& data);

    OperatorStore* m_store = nullptr;
    QJsonObject m_memory;  // the feeds without a database
    Audience m_audience;
    Rejects m_rejects;
    DisplayName m_displayName;
    QStringList m_delivered;
};

}  // namespace mirelpeers
