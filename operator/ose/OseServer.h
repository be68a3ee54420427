// The local operator's feed-and-settings server: the settings a user keeps on the operator's side
// (the short-message do-not-disturb rule, the offline-message policy, the common configuration)
// and the user's black list, answered on the paths below "lumeriaApp/openIntf/" of the upload
// server's listener (the login answer's "rifurl"), which checks each request's Basic credentials
// against the authentication server's tokens first. The feed-and-settings service client
// (client/services/OSE) speaks to it, for the settings (client/logic/Settings) and the black list
// (client/logic/Friend).
//
// - IRichMsgMgt/notifyModUserServiceInfo and IRichMsgMgt/queryUserServiceInfo: "root" with
//   "strSCCUserName" and, as text, a "services" document; service 100006 is the do-not-disturb
//   rule ("filter_rule": add, modify, delete, query), 100005 the policy ("policies" with
//   "pc_receiving_policy"). Answers: "result" with "retCode" and, as CDATA in "retInfo", the
//   stored property.
// - IXMPPMgt/setComCnfg and IXMPPMgt/queryComCnfg: "CommonSetting" / "QueryCommonSetting" of an
//   account; answers "result" with the attributes "resultCode" and "resultDesc" (and, for a query,
//   one "setting" per stored value).
// - ISubExt/setBlackList (oprType 1 adds, 3 removes) and ISubExt/getBlackList: "result" with
//   "retCode", "retDesc" and the entries.
// - IXMPPMgt/setConfig and IXMPPMgt/queryConfig: the feed receive switch "rejectFeed" of an
//   account ("root" with "account" and "rejectFeed"); answers "result" with the elements
//   "resultCode" and, for a query, "rejectFeed". It is the common configuration's "rejectFeed".
// - "lumeriaApp/devapp/ICommRec": the feeds (OseFeeds.h), delivered to the audience the operator
//   names unless the receiver rejects feeds; the receivers of a new feed are told (SetFeedNotice).
//
// Everything is kept for the authenticated user, whatever account a document names (a document
// that names another account is refused), as one document per user in the operator's database
// ("ose/user/<id>"), so it survives restarts. A document that cannot be read gets 400, one past
// kMaxRequestBytes 413; a change the database refused, 500. A black list holds at most
// kMaxBlackList names of at most kMaxBlackListName characters (a change past either is refused
// whole, retCode 1); the lists are held in memory as well, so the check of every message and
// presence (Blocks) reads no database.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "operator/ose/OseFeeds.h"

#include <functional>
#include <mutex>

namespace mirelpeers {

class OperatorStore;

class OseServer
{
public:
    static constexpr int kMaxRequestBytes = 256 * 1024;
    static constexpr int kMaxBlackList = 500;
    static constexpr int kMaxBlackListName = 128;

    // The forms a credentials' user id of a known account may take, its account name first and
    // its system id second (empty for an unknown one); set before Open.
    typedef std::function<QStringList(const QString& userId)> FormsOf;
    void SetFormsOf(FormsOf forms) { m_formsOf = std::move(forms); }

    // The state of every user goes into the database (none: memory); the files of an earlier
    // data folder's `legacyDir` (one per user, and the feeds) are taken over when the database has
    // none of them.
    bool Open(OperatorStore* store, const QString& legacyDir = QString());

    // Whether the path (with its leading "/") is one of this server's.
    static bool Handles(const QByteArray& path);
    // Answers one request of the authenticated user. Callable from any thread.
    void Answer(const QString& userId, const QByteArray& path, const QByteArray& body, int* status,
                QByteArray* answer);

    // Who receives a publisher's feeds, and the display names of accounts; set before the server
    // answers.
    void SetAudience(OseFeeds::Audience audience) { m_feeds.SetAudience(std::move(audience)); }
    void SetDisplayName(OseFeeds::DisplayName name) { m_feeds.SetDisplayName(std::move(name)); }
    // Told of the accounts a new feed or repost of a publisher went to, once it is kept (called
    // on the answering thread, outside the server's lock); set before the server answers.
    typedef std::function<void(const QStringList& accounts, const QString& publisher)> FeedNotice;
    void SetFeedNotice(FeedNotice notice) { m_feedNotice = std::move(notice); }

    // What is kept for a user (for tests and the operator's own checks).
    QStringList BlackList(const QString& userId) const;
    // Whether the receiver, in any of his forms, has the sender in any of his forms on his black
    // list (an account name in any case). Callable from any thread; reads no database.
    bool Blocks(const QStringList& receiverForms, const QStringList& senderForms) const;
    QJsonObject State(const QString& userId) const;
    // The feeds (for tests: not under the server's lock).
    const OseFeeds& Feeds() const { return m_feeds; }

private:
    static QString NameOf(const QString& userId);
    QJsonObject Load(const QString& userId) const;
    bool Save(const QString& userId, const QJsonObject& state);

    bool RejectsFeeds(const QString& userId) const;
    // The black list of a user id, from memory (under m_listLock).
    const QStringList& ListOf(const QString& userId) const;

    OperatorStore* m_store = nullptr;
    QHash<QString, QJsonObject> m_memory;  // the state without a database
    OseFeeds m_feeds;
    FeedNotice m_feedNotice;
    FormsOf m_formsOf;
    mutable std::mutex m_listLock;                     // taken after m_lock, never before it
    mutable QHash<QString, QStringList> m_blackLists;  // by user id, as kept
    mutable std::mutex m_lock;
    int m_nextRule = 1;
};

}  // namespace mirelpeers
