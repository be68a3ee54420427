// The local operator's address-book server: the REST paths of the address-book service with JSON
// bodies, over the operator's small HTTP server. It holds, per user, the profile, the contact
// lists (friend groups) with their members, friend memos, the phone address book and the added
// applications, and each user's head picture (a built-in portrait named by the profile, or a
// picture the user uploaded and the profile took, kept here; the operator's own picture while the
// user has chosen none). Every request must carry "Authorization: Basic"
// with the user's system id and a live token, which the credentials check (the authentication
// server's) decides; a missing or wrong one gets 401.
// The address-book service client (client/services/CAB) speaks to it.
//
// Users come from the operator's accounts.json ("accounts"): the account name ("account" or the
// local part of "jid"), and optionally "displayName", "mobile", "homeLocation" (the network of the
// mobile number that the own profile names: 1, the operator's own, when absent), "email", "friends"
// (accounts; when absent every other account is a friend), "addressBook" ([{"name", "mobile",
// "email"}]), and for large friend lists "generatedFriends" (that many more friends, made up here:
// address-book users that cannot log in, with Chinese names) and "friendSections" (the friends
// spread in turn over that many contact lists, "0" and then "1" ... "N-1"; 1 when absent). The
// handler runs on the HTTP server's thread; the state sits behind one lock. With the operator's
// database, what a user changes (profile, privacy choices, contact lists, memos, requests,
// applications) is kept there per account ("cab/user/<account>", each contact list in
// "cab/list/<account>/<id>", each memo in "cab/memo/<account>/<friend's id>", an uploaded head
// picture in "cab/photo/<account>") before the change is answered, and
// taken over the configuration's values at the next start.
#pragma once

#include "operator/auth/HttpPeerServer.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <mutex>

namespace mirelpeers {

class OperatorStore;

class CabServer
{
public:
    // Decides whether the token is live for the system id.
    typedef std::function<bool(const QString& sysId, const QString& token)> CredentialCheck;
    // The system id of an account (empty when unknown).
    typedef std::function<QString(const QString& account)> SysIdLookup;

    // Result codes of refusals in the answers' "Result" object.
    static constexpr const char* kUnauthorized = "202010001";
    static constexpr const char* kBadRequest = "202010005";
    static constexpr const char* kNotFound = "202010007";
    static constexpr const char* kDuplicateName = "202010012";
    static constexpr const char* kTooManyLists = "202010014";

    // What one user keeps here: his contact lists (those the configuration made aside), the
    // characters of a list's name and note and of a memo's texts, and the numbers of a memo.
    static constexpr int kMaxContactLists = 100;
    static constexpr int kMaxListText = 100;
    static constexpr int kMaxMemoNumbers = 10;

    explicit CabServer(CredentialCheck check);

    // Keeps what users change in the database (none: in memory only); set before LoadUsers.
    void SetStore(OperatorStore* store) { m_store = store; }

    // Takes the users of the operator's configuration (replacing any); the number taken.
    int LoadUsers(const QJsonObject& config, const SysIdLookup& sysIdOf);
    // Adds one user; friends are given by system id and put into the default list "0".
    void AddUser(const QString& sysId, const QString& account, const QString& displayName,
                 const QStringList& friendSysIds = QStringList());
    // Adds a phone address-book contact to the user's book (and raises its version).
    void AddAddressBookContact(const QString& sysId, const QString& name, const QString& mobile,
                               const QString& email = QString());
    void SetMobile(const QString& sysId, const QString& mobile);
    // The searchable details of an accounts.json entry: "nickName", "birthday" (yyyy-MM-dd),
    // "company", "school", "hobby".
    void SetDetails(const QString& sysId, const QJsonObject& entry);
    // Adds `count` made-up friends to the user's default list (each a user of its own whose
    // account is "<account>-friend<n>"); the number added.
    int AddGeneratedFriends(const QString& sysId, int count);
    // Spreads the user's friends in turn over `count` contact lists: "0" keeps its name, the others
    // are named "分组 1" and on. Nothing happens for a count below 2.
    void SpreadFriends(const QString& sysId, int count);

    HttpPeerAnswer Handle(const HttpPeerRequest& request);

    // A friend request or answer between two accounts as the XMPP server passed it on ("subscribe",
    // "subscribed", "unsubscribe", "unsubscribed" from `fromAccount` to `toAccount`); it changes
    // the two users' pending requests and friend lists (CabFriendships.cpp). An answer "subscribed"
    // makes friends only when `toAccount`'s request to `fromAccount` waits.
    void RecordSubscription(const QString& fromAccount, const QString& toAccount, const QString& type);
    // Whether the friend request of `account` to `addresseeAccount` waits for its answer.
    bool HasRequest(const QString& account, const QString& addresseeAccount) const;
    // Whether `account` lists `friendAccount` in one of its contact lists (each named by its
    // account name or its system id).
    bool HasFriend(const QString& account, const QString& friendAccount) const;

    // Inspection for tests: the names of the user's contact lists in order, the members of one.
    QStringList ContactListNames(const QString& sysId) const;
    QStringList ContactListMembers(const QString& sysId, const QString& listId) const;
    QString MemoName(const QString& sysId, const QString& friendSysId) const;
    QString DisplayName(const QString& sysId) const;
    QString Signature(const QString& sysId) const;

    // The picture a profile photo address serves while its user has chosen none (a small PNG).
    static QByteArray PhotoBytes();

    // The bytes of an uploaded file that `account` (login name) or `sysId` uploaded, named by its
    // download address; empty when the address names no such complete file. A user's own upload
    // is the only picture a profile update may name besides a built-in portrait.
    typedef std::function<QByteArray(const QString& account, const QString& sysId, const QString& address)>
        PhotoSource;
    void SetPhotoSource(PhotoSource source) { m_photoSource = std::move(source); }
    // Told, outside the server's lock, of each account (login name) whose head picture changed.
    typedef std::function<void(const QString& account)> PhotoObserver;
    void SetPhotoObserver(PhotoObserver observer) { m_photoObserver = std::move(observer); }
    // What the profile of `account` (login name) says in its presences: the display name, the
    // head picture as profiles name it (a built-in portrait's name or the user's photo address)
    // and the signature; false for an unknown account.
    bool PersonOf(const QString& account, QString* name, QString* photo, QString* signature) const;
    // The longest uploaded picture a profile takes, and its largest width and height (a head
    // picture needs far less; the header tells the size before anything is decoded).
    static constexpr int kMaxPhotoBytes = 1024 * 1024;
    static constexpr int kMaxPhotoSide = 4096;

private:
    struct ContactList
    {
        QString id;
        QString name;
        QString note;
        QStringList members;  // system ids
    };
    struct Memo
    {
        QString displayName;
        QStringList phones;
        QStringList emails;
    };
    struct BookEntry
    {
        QString contactId;
        QString name;
        QString mobile;
        QString email;
    };
    struct User
    {
        QString sysId;
        QString account;
        QString displayName;
        QString nickName;
        QString mobile;
        QString email;
        QString introduction;
        QString notes;     // the signature
        QString birthday;  // yyyy-MM-dd
        QString company;
        QString school;
        QString hobby;
        // Where the mobile number belongs (1 the operator's own network, 2 another one); what the
        // own profile says while a number is bound.
        int homeLocation = 1;
        int gender = 0;
        // The privacy choices of the own profile: who may see it, whether a request needs the
        // user's answer and how it is confirmed.
        int privacy = 3;
        int friendPrivacy = 1;
        int autoConfirmFriend = 2;
        QList<ContactList> lists;
        int nextListId = 1;
        QMap<QString, Memo> memos;
        QList<BookEntry> book;
        int bookVersion = 1;
        int listsVersion = 1;
        QStringList apps;
        qint64 lastUpdate = 0;
        qint64 profileUpdate = 0;  // the last change of the own profile
        // The head picture: empty for the operator's own, a built-in portrait's name
        // ("PortraitID_<n>"), or "upload" for the picture in photoBytes, changed at photoStamp.
        QString photo;
        QByteArray photoBytes;
        qint64 photoStamp = 0;
        QMap<QString, QString> subs;  // system id -> time of the user's own request waiting for it
        QMap<QString, QString> wats;  // system id -> time of its request waiting for the user
        // Whether the database holds the lists and memos as documents of their own; until then
        // the first change writes them all (those the configuration made, or an earlier version
        // kept inside the user's document).
        bool piecesKept = false;
        // The lists (ids) and memos (friends' system ids) changed or removed since the last Keep:
        // a change writes these and the user's own document, not all he has.
        QSet<QString> changedLists;
        QSet<QString> changedMemos;
    };

    typedef HttpPeerAnswer (CabServer::*Route)(User& user, const HttpPeerRequest& request,
                                               const QStringList& path, const QMap<QString, QString>& query,
                                               const QJsonObject& body);

    HttpPeerAnswer Answer(const HttpPeerRequest& request);
    // Takes the PhotoURL of a profile update; false with the refusal's text when it names no
    // picture the user may take.
    bool TakePhoto(User& user, const QString& photoUrl, QString* refusal);
    User* Authorized(const HttpPeerRequest& request);
    User* FindBySysId(const QString& sysId);
    User* FindByAccountOrId(const QString& id);
    bool IsFriend(const User& user, const QString& sysId) const;
    QJsonObject Versions(const User& user) const;
    QJsonObject CompactProfile(const User& owner, const User& other) const;
    QJsonObject FullProfile(const User& other) const;
    QString PhotoPath(const User& user) const;
    QJsonArray PendingEntries(const User& owner, const QMap<QString, QString>& pending) const;
    void Touch(User& user);
    // A stamp later than every stamp given or loaded before, so that no two changes share one.
    qint64 NextStamp();
    // The stamp of the friend list: the user's own or the newest of a friend's profile change.
    qint64 ListStamp(const User& user);
    // Writes what changed of the user's state to the database, as one change; false when it
    // refused (the caller undoes the change in memory).
    bool Keep(User& user);
    static QJsonObject StateOf(const User& user);
    // Takes the user's kept document and, when it says they are kept apart, his lists and memos
    // (by friend's system id) of their own documents.
    void TakeState(const QJsonObject& state, const QList<QJsonObject>& lists,
                   const QMap<QString, QJsonObject>& memos, User* user);

    HttpPeerAnswer FriendList(User&, const HttpPeerRequest&, const QStringList&,
                              const QMap<QString, QString>&, const QJsonObject&);
    HttpPeerAnswer OneProfile(User&, const HttpPeerRequest&, const QStringList&,
                              const QMap<QString, QString>&, const QJsonObject&);
    HttpPeerAnswer ProfilesByIds(User&, const HttpPeerRequest&, const QStringList&,
                                 const QMap<QString, QString>&, const QJsonObject&);
    HttpPeerAnswer Search(User&, const HttpPeerRequest&, const QStringList&, const QMap<QString, QString>&,
                          const QJsonObject&);
    HttpPeerAnswer Suggest(User&, const HttpPeerRequest&, const QStringList&, const QMap<QString, QString>&,
                           const QJsonObject&);
    HttpPeerAnswer OwnProfile(User&, const HttpPeerRequest&, const QStringList&,
                              const QMap<QString, QString>&, const QJsonObject&);
    HttpPeerAnswer AddressBook(User&, const HttpPeerRequest&, const QStringList&,
                               const QMap<QString, QString>&, const QJsonObject&);
    HttpPeerAnswer AddressBookUsers(User&, const HttpPeerRequest&, const QStringList&,
                                    const QMap<QString, QString>&, const QJsonObject&);
    HttpPeerAnswer ContactLists(User&, const HttpPeerRequest&, const QStringList&,
                                const QMap<QString, QString>&, const QJsonObject&);
    HttpPeerAnswer DeleteLists(User&, const HttpPeerRequest&, const QStringList&,
                               const QMap<QString, QString>&, const QJsonObject&);
    HttpPeerAnswer Memos(User&, const HttpPeerRequest&, const QStringList&, const QMap<QString, QString>&,
                         const QJsonObject&);
    HttpPeerAnswer GetMemos(User&, const HttpPeerRequest&, const QStringList&, const QMap<QString, QString>&,
                            const QJsonObject&);
    HttpPeerAnswer Apps(User&, const HttpPeerRequest&, const QStringList&, const QMap<QString, QString>&,
                        const QJsonObject&);
    HttpPeerAnswer Photo(User&, const HttpPeerRequest&, const QStringList&, const QMap<QString, QString>&,
                         const QJsonObject&);

    CredentialCheck m_check;
    PhotoSource m_photoSource;
    PhotoObserver m_photoObserver;
    QStringList m_photoChanges;  // accounts whose picture changed, for the observer
    OperatorStore* m_store = nullptr;
    qint64 m_lastStamp = 0;
    mutable std::mutex m_lock;
    QList<User> m_users;
    QHash<QString, int> m_bySysId;  // system id -> index in m_users
    int m_generated = 0;            // made-up users so far (their system ids count on)
};

// A JSON answer with the status; `resultCode` and `desc` fill the "Result" object when given.
HttpPeerAnswer CabJsonAnswer(int status, QJsonObject body, const char* resultCode = nullptr,
                             const QString& desc = QString());

}  // namespace mirelpeers
