// The feeds of the local operator's feed-and-settings server ("lumeriaApp/devapp/ICommRec"):
// publishing, reposting and commenting, the received and sent pages and single feeds by id range,
// the comment pages, and deletions. Feeds get increasing numeric ids, so a page "older than" a
// start id or "newer than" an end id is a range of ids.
//
// A new feed or repost goes at once into the received list of every account that counts its
// publisher as a friend (the audience the operator gives, the address-book server's lists) and
// does not reject feeds then; a later change of either does not move feeds already delivered.
// A feed, its comments and its reposts are for those it went to and its publisher only: no one
// else reads, comments or reposts it. The name a feed or comment shows is its writer's display
// name, whatever the request says. Every account is named in the one form the operator gives for
// the credentials' user id (its account name), so either form of the credentials acts alike.
//
// Everything is bounded at the door (the constants below) and kept as documents of their own in
// the operator's database: "ose/feed/<id>" (a feed, whom it went to, its comments' ids),
// "ose/comment/<id>", "ose/received/<account>" (the newest kMaxReceived ids), "ose/sent/<account>"
// (the account's own live feeds and its count of comments) and "ose/counters"; a request reads and
// writes only the documents it names. The single "ose/feeds" document of earlier versions is split
// into them once, when the feeds are opened.
// Not thread-safe: the server calls it under its own lock.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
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
    // The account name of a credentials' user id (account name or system id); empty when unknown.
    typedef std::function<QString(const QString& userId)> AccountOf;

    // What one account may keep, and the longest texts a request may carry.
    static constexpr int kMaxFeedsPerAccount = 500;  // its own live feeds and reposts
    static constexpr int kMaxReceived = 1000;        // the newest it received; older ones drop out
    static constexpr int kMaxCommentsPerFeed = 500;
    static constexpr int kMaxCommentsPerAccount = 2000;  // comments it wrote that are kept
    static constexpr int kMaxBodyChars = 4000;           // a feed's or comment's text
    static constexpr int kMaxFieldChars = 1024;          // any other text of a feed or comment

    // Keeps the feeds in the operator's database (none: in memory), splitting the document of
    // an earlier version into rows first; call after SetAccountOf. False when that was refused.
    bool Open(OperatorStore* store);
    void SetAccountOf(AccountOf accountOf) { m_accountOf = std::move(accountOf); }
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
    QJsonObject Get(const QString& name) const;
    QStringList Names(const QString& prefix) const;
    bool Write(const QList<QPair<QString, QJsonObject>>& puts, const QStringList& removes);
    QString AccountName(const QString& userId) const;
    bool Migrate();

    OperatorStore* m_store = nullptr;
    QMap<QString, QJsonObject> m_memory;  // the documents without a database
    AccountOf m_accountOf;
    Audience m_audience;
    Rejects m_rejects;
    DisplayName m_displayName;
    QStringList m_delivered;
};

}  // namespace mirelpeers
