// The local operator's portal server: the servlets below "Portal/servlet/" that take an XML
// document by POST and answer one. Account servlets: invitations to register, password changes
// (the request carries upper-case SHA-256 hex digests), verification codes for bindings, binding a
// mobile number (with the code) or a mail address (a link is "sent"), unbinding, and the
// number-section query. Group servlets: the enterprise group tree with its members, root groups of
// owners, one group's relations, joining a group and notices to groups.
// The portal service client (client/services/Portal) speaks to it, for the settings
// (client/logic/Settings) and the enterprise group tree.
//
// Every servlet but the verification code wants "Authorization: Basic" with "<user id>:<token>",
// which the credentials check (the authentication server's) decides; a missing or wrong one gets
// 401. An account request about another account than the authorized one is refused in the answer.
//
// Users come from the operator's accounts.json ("accounts": "account" or the local part of "jid",
// "password", optional "displayName", "mobile", "email"); the tree from "treeGroups" ([{"groupid",
// "grouprelationid", "groupname", "ownerid", "orgname", "fatherid", "logourl", "groupdesc",
// "groupbulletin", "ifmsisdnset" ("0000": joining asks for an application; default "0"), "members":
// [{"id", "affiliation", "nick", "desc", "logo"}], "madeUpMembers" (that many more members "member1"
// to "memberN")}]); number sections
// from "sections" ([{"prefix", "province", "city"}]). Tests can script the answer of a servlet.
// The handler runs on the HTTP server's thread; the state sits behind one lock. With the operator's
// database, what requests change (password digests, bindings, invitations, tree group members and
// applications) is kept there as the document "portal" before the answer goes out, and taken over
// the configuration's values at the next start; each group notice is a row of its own
// ("portal/notice/" and its number), the last kMaxNotices kept.
#pragma once

#include "operator/auth/HttpPeerServer.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <mutex>

namespace mirelpeers {

class OperatorStore;

class PortalServer
{
public:
    // Decides whether the token is live for the user id.
    typedef std::function<bool(const QString& userId, const QString& token)> CredentialCheck;

    // Return codes of the answers.
    static constexpr const char* kOk = "0";
    static constexpr const char* kBadRequest = "209001001";
    static constexpr const char* kAlreadyUser = "209001002";
    static constexpr const char* kMobileBoundElsewhere = "209002600";
    static constexpr const char* kNumberEmpty = "209003003";
    static constexpr const char* kBindCodeWrong = "209003005";
    static constexpr const char* kNickEmpty = "209004007";
    static constexpr const char* kMailBoundElsewhere = "209004008";
    static constexpr const char* kOldPasswordEmpty = "209006002";
    static constexpr const char* kNewPasswordEmpty = "209006003";
    static constexpr const char* kOldPasswordWrong = "209006004";
    static constexpr const char* kNumberInvalid = "209010002";
    static constexpr const char* kUnbindCodeWrong = "209012008";
    static constexpr const char* kNothingBound = "209012010";
    static constexpr const char* kOtherAccount = "209012012";
    static constexpr const char* kNoSuchGroup = "209020001";
    static constexpr const char* kJoinFailed = "209020004";
    static constexpr const char* kNoticeNotAllowed = "209021004";
    static constexpr const char* kNoticeAuthFailed = "209021005";
    static constexpr const char* kNoticeNoGroup = "209021007";
    static constexpr const char* kNoticeFailed = "209021008";
    // Bounds of what a notice keeps: its text and the sender's nickname (characters), the groups
    // it names; and how many notices are kept, the oldest going first.
    static constexpr int kMaxNoticeText = 1024;
    static constexpr int kMaxNoticeName = 128;
    static constexpr int kMaxNoticeGroups = 100;
    static constexpr int kMaxNotices = 200;
    // The most characters of an application's reason and nick a join keeps.
    static constexpr int kMaxApplicationText = 256;
    // What an account keeps of its own: so many invited numbers (the oldest go first), a mail
    // address and a password digest of so many characters (longer ones are refused).
    static constexpr int kMaxInvited = 200;
    static constexpr int kMaxMailText = 254;
    static constexpr int kMaxDigestText = 128;

    struct Member
    {
        QString id;
        QString affiliation;  // OWNER, ADMIN or MEMBER
        QString nick;
        QString desc;
        QString logo;
    };
    struct Group
    {
        QString groupid;
        QString grouprelationid;
        QString groupname;
        QString ownerid;
        QString orgname;
        QString fatherid;
        QString logourl;
        QString groupdesc;
        QString groupbulletin;
        QString msisdnset;
        QList<Member> members;
    };
    struct Notice
    {
        QString account;
        qint64 seq = 0;  // its number, the name of its row
        QStringList groupids;
        QString nickname;
        QString notice;
        QString ifsms;
    };
    // A join to a group whose joins need an application ("ifmsisdnset" "0000"), waiting for the
    // group's owner or an administrator.
    struct Application
    {
        QString account;
        QString nick;
        QString reason;
    };

    // Told of an account that joined a tree group (called outside the server's lock).
    typedef std::function<void(const QString& groupid, const QString& account, const QString& nick)>
        JoinObserver;

    // Told of an application to a group that takes members by application only, to reach the
    // group's owner and administrators (called outside the server's lock).
    typedef std::function<void(const QString& groupid, const Application& application)> ApplyObserver;

    explicit PortalServer(CredentialCheck check);
    // Keeps what requests change in the database (none: in memory only); set before Load.
    void SetStore(OperatorStore* store) { m_store = store; }
    void SetJoinObserver(JoinObserver observer) { m_joinObserver = std::move(observer); }
    void SetApplyObserver(ApplyObserver observer) { m_applyObserver = std::move(observer); }
    // Makes the account a member of the tree group (an application accepted elsewhere), its
    // application done, and keeps that before it returns; false when there is no such group or
    // the account is a member already.
    bool AddTreeMember(const QString& groupid, const QString& account, const QString& nick);
    // Told of each group a notice was taken for, to deliver it (called outside the server's lock).
    typedef std::function<void(const QString& groupid, const QString& account, const QString& notice)>
        NoticeObserver;
    void SetNoticeObserver(NoticeObserver observer) { m_noticeObserver = std::move(observer); }
    // The name an account's address book holds for it now (empty: none). The tree's answers give a
    // member account this name as its nick, so a changed profile shows there at once; without a
    // source, or for a member it names nothing, the nick kept with the member goes out.
    typedef std::function<QString(const QString& account)> NameSource;
    void SetNameSource(NameSource source) { m_names = std::move(source); }

    // Takes users, groups and sections of the operator's configuration (replacing any).
    void Load(const QJsonObject& config);
    void AddUser(const QString& account, const QString& password, const QString& mobile = QString(),
                 const QString& email = QString());
    void AddGroup(const Group& group);
    void AddSection(const QString& prefix, const QString& province, const QString& city);

    HttpPeerAnswer Handle(const HttpPeerRequest& request);

    // Answers every request of the servlet (the last path part, e.g. "inviteUserServlet") with
    // `answer` until cleared.
    void Script(const QString& servlet, const HttpPeerAnswer& answer);
    void ClearScripts();

    // Inspection for tests.
    QString PendingVerifyCode(const QString& msisdn) const;
    QString Mobile(const QString& account) const;
    QString Email(const QString& account) const;
    QString PendingEmail(const QString& account) const;
    QStringList Invited(const QString& account) const;
    bool PasswordIs(const QString& account, const QString& password) const;
    QList<Notice> Notices() const;
    QList<Application> Applications(const QString& groupid) const;
    QStringList MemberIds(const QString& groupid) const;

    // Upper-case hex of the SHA-256 of the text's 8-bit (GB18030) bytes, as the client sends it.
    static QString Digest(const QString& text);

private:
    struct User
    {
        QString account;
        QString passwordDigest;
        QString displayName;
        QString mobile;
        QString email;
        QString pendingEmail;
        QStringList invited;
    };
    struct Section
    {
        QString prefix;
        QString province;
        QString city;
    };
    class Doc;

    HttpPeerAnswer Answer(const HttpPeerRequest& request);
    // The changeable state as one document, and taking it back (under m_lock); notices are rows
    // of their own, not in it.
    QJsonObject State() const;
    void TakeState(const QJsonObject& state);
    // Reads the kept notices from their rows, moving those of an earlier "portal" document
    // (`legacy`) to rows once (under m_lock).
    void ReadNotices(const QJsonArray& legacy);
    // Whether the account may post notices to the group: its owner or an administrator.
    static bool MayPost(const Group& group, const QString& account);

    User* FindUser(const QString& account);
    Group* FindGroup(const QString& groupid, const QString& relationid);
    QString AuthorizedUser(const HttpPeerRequest& request) const;

    HttpPeerAnswer Invite(const QString& user, const Doc& doc);
    HttpPeerAnswer ModifyPassword(const QString& user, const Doc& doc);
    HttpPeerAnswer VerifyCode(const Doc& doc);
    HttpPeerAnswer BindMobile(const QString& user, const Doc& doc);
    HttpPeerAnswer BindEmail(const QString& user, const Doc& doc);
    HttpPeerAnswer Unbind(const QString& user, const Doc& doc);
    HttpPeerAnswer NumberSection(const Doc& doc);
    // The member accounts' names of the name source (account to non-empty name), taken without m_lock.
    QMap<QString, QString> MemberNames() const;
    HttpPeerAnswer RootGroups(const Doc& doc, const QMap<QString, QString>& names);
    HttpPeerAnswer RelationalGroups(const Doc& doc, const QMap<QString, QString>& names);
    // A join: *groupid names the group the account joined, or applied to (*applied then true).
    HttpPeerAnswer Join(const QString& user, const Doc& doc, Member* joined, QString* groupid, bool* applied);
    HttpPeerAnswer NoticeGroups(const QString& user, const Doc& doc, Notice* taken);
    HttpPeerAnswer Tree(const Doc& doc, const QMap<QString, QString>& names);
    HttpPeerAnswer Members(const Doc& doc, bool byPage, const QMap<QString, QString>& names);

    CredentialCheck m_check;
    OperatorStore* m_store = nullptr;
    QJsonObject m_kept;  // the state as the database holds it
    JoinObserver m_joinObserver;
    ApplyObserver m_applyObserver;
    NoticeObserver m_noticeObserver;
    NameSource m_names;
    mutable std::mutex m_lock;
    QList<User> m_users;
    QList<Group> m_groups;
    QList<Section> m_sections;
    QList<Notice> m_notices;  // the kept ones, oldest first
    qint64 m_nextNotice = 1;
    QMap<QString, QList<Application>> m_applications;  // group id -> waiting applications
    QMap<QString, QString> m_verifyCodes;              // number -> code
    QMap<QString, HttpPeerAnswer> m_scripts;
    int m_nextCode = 246810;
    int m_treeStamp = 1;
};

}  // namespace mirelpeers
