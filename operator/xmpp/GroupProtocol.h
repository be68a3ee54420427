// The operator's group server, a module of the XMPP server: it answers every stanza addressed to the
// group domain ("group." and the server's domain, or a group in it) and keeps the groups (their
// settings, members with roles and nicks, pending invitations and applications), so that several
// clients can use one group. A message said in a group goes to the members online and is kept,
// within the server's caps, for those away; the group server keeps no copy of its own. Only
// accounts are invited (or taken into a chat bar), each invitee given his own entry of the
// invitation, and nobody who has the inviter on her black list; a member who has a sender on
// her black list gets none of his messages in a group or chat bar.
// Chatlink's group service (components/chatlink/group) speaks to it.
//
// Each request is matched against a table (stanza kind, type, the namespace of its child and the
// query's own type or content) that names its handler; handlers answer the sender and push the
// group's events to the members. Runs on the server's thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>

#include "operator/xmpp/XmppServerModule.h"

#include <functional>
#include <memory>

namespace mirelpeers {

class OperatorStore;

class GroupProtocol : public XmppServerModule
{
public:
    struct Member
    {
        QString affiliation;  // owner, admin or member
        QString nick;
        QString describe;
        QString logo;
        QString policy;  // the member's message-receive policy code, empty for none set
    };
    struct Group
    {
        QString jid;
        QString name, desc, bulletin, label, logo, type, fixtype, sort;
        QMap<QString, Member> members;
        QSet<QString> invited;
        QSet<QString> applicants;
    };

    // groupDomain: empty for "group." and the server's domain.
    explicit GroupProtocol(const QString& groupDomain = QString());
    ~GroupProtocol() override;

    // Takes every stanza addressed to the group domain or a group in it.
    bool Route(XmppServerContext& server, XmppLink* from, const XmlNode& stanza) override;

    const QMap<QString, Group>& Groups() const { return m_groups; }

    // Keeps the groups in `file` (read now when it is there, written again after every change)
    // and adds each group of `seeds` that is not kept yet: {"id", "name", "type" ("open", "close"
    // or another fixed type), "desc", "label" and "sort" (the category's number as text), "owner"
    // (an account name or bare JID), "members" (the same) and
    // "madeUpMembers" (that many more members, "member1" to "memberN" of the server's domain)}.
    // Members are named by their user ids, but in a seed of the type "tree_preassign" (an
    // enterprise group of the portal's tree) the accounts have no nick of their own and the
    // made-up members are "Member 1" to "Member N", as the portal names them.
    // A seed is made once per file. Seeds need the group domain: given to the constructor, else
    // they wait for the first stanza.
    void Open(const QString& file, const QJsonArray& seeds);
    // The same with the groups kept in the operator's database, each group as a row of its own
    // ("groups/" and its address, written when a request changed it) and the counters as the
    // document "groups"; a groups file of an earlier data folder (`legacyFile`) is taken over when
    // the database has none, and the groups of an earlier single document move to their rows once.
    void Open(OperatorStore* store, const QString& legacyFile, const QJsonArray& seeds);

    // Error answers the server gives instead of handling a request, for tests: each entry
    // {"request": "apply", "invite", "accept", "quit" or "nick", "group": a group id (empty or
    // absent: any group), "code": the error code, "once": true to answer with it only once}.
    void SetScriptedErrors(const QJsonArray& errors);

    // Makes an account (name or bare JID) a member of the group with the id (the node of its JID),
    // telling the members online as an accepted application does; false when there is no such
    // group or the account is in it already. For the enterprise groups, whose memberships the
    // portal changes. Runs on the server's thread (XmppServer::RunWithContext).
    bool AddMember(XmppServerContext& server, const QString& groupId, const QString& account,
                   const QString& nick);
    // Takes an application of the account to the group with the id, made at the portal (a group
    // that takes members by application only): its owner and administrators get it as they get
    // an application to any group, and accept or decline it here. False when there is no such
    // group or the account is in it already. Runs on the server's thread.
    bool AddApplicant(XmppServerContext& server, const QString& groupId, const QString& account,
                      const QString& nick, const QString& reason);
    // Told of each account (its user id) that became a member of an enterprise group (one of the
    // portal's tree), with the group's id and the member's nick: the portal's tree follows. Called
    // on the server's thread.
    typedef std::function<void(const QString& groupId, const QString& userId, const QString& nick)>
        JoinObserver;
    void SetJoinObserver(JoinObserver observer) { m_joins = std::move(observer); }
    // Sends a notice of the portal to every member of the group with the id, the sender too, as a
    // "headline" message from the sender's occupant address (kept for members who are offline);
    // false when there is no such group. Runs on the server's thread.
    bool PostNotice(XmppServerContext& server, const QString& groupId, const QString& account,
                    const QString& text);

    // The name an account (its user id) has in its profile now; a member without a nick of its own
    // in the group goes out with it, or with the user id when the source knows none. Set before
    // the first stanza; it is asked on the server's thread.
    typedef std::function<QString(const QString& userId)> NameSource;
    void SetNameSource(NameSource source) { m_names = std::move(source); }
    // Whether an online account shows as online (it is not invisible): a member's presence asked
    // of the group is "online" only then, so that no member learns who is online while invisible.
    // Without a source every online account shows. Asked on the server's thread.
    typedef std::function<bool(const QString& account)> ShownSource;
    void SetShownSource(ShownSource source) { m_shown = std::move(source); }

    // The handlers, one per request of the group protocol.
    struct Request;
    using Handler = void (GroupProtocol::*)(Request& request);

private:
    void Disco(Request& r);
    void Create(Request& r);
    void Invite(Request& r);
    // Answers an invitation that named an address with no account with item-not-found.
    void RefuseUnknown(Request& r, bool unknown);
    void InviteAccept(Request& r);
    void InviteDecline(Request& r);
    void Apply(Request& r);
    void ApplyDecline(Request& r);
    void ApplyAccept(Request& r);
    void Quit(Request& r);
    void Kick(Request& r);
    void Destroy(Request& r);
    void List(Request& r);
    void Search(Request& r);
    void Members(Request& r);
    void Grant(Request& r);
    void GetConfig(Request& r);
    void SubmitConfig(Request& r);
    void Nick(Request& r);
    void MemberDesc(Request& r);
    void MembersPresence(Request& r);
    void Message(Request& r);

    Group* Find(Request& r, bool mustBeMember, bool mustManage);
    // The group `groupId` names for an account that is not yet its member (its JID in *who), or
    // null when there is no such group or the account is no newcomer to it.
    Group* NewcomersGroup(XmppServerContext& server, const QString& groupId, const QString& account,
                          QString* who);
    // Answers the request with a scripted error when one is set for its kind and group (true).
    bool ScriptedError(Request& r, const char* request);
    void Reply(Request& r, const QByteArray& raw);
    void Error(Request& r, const QByteArray& code, const char* type, const char* condition);
    void IqResult(Request& r, const QByteArray& payload);
    // Messages are kept for members who are offline, presences only go to those online.
    void Deliver(const QString& account, const QByteArray& raw, bool keep);
    // Delivers what make gives for each member but `except`; members who have `sender` (the
    // account whose words it carries, if any) on their black list get nothing.
    void Broadcast(const Group& group, const QString& except,
                   const std::function<QByteArray(const QString&)>& make, bool keep,
                   const QString& sender = QString());
    void Join(Group& group, const QString& account, const QString& affiliation, const QString& nick);
    // Sends an application (the "apply" element, naming the applicant) to the group's owner and
    // administrators.
    void TellManagers(const Group& group, const QByteArray& apply);
    // The member as it goes out: its nick, else the account's profile name, else its user id.
    Member Shown(const QString& account, const Member& member) const;
    // The group id of a group address (the part before "@").
    static QString IdOf(const QString& jid) { return jid.section(QLatin1Char('@'), 0, 0); }

    // Whether every text of the group is within the bounds the group keeps.
    static bool WithinBounds(const Group& group);
    // How many groups the account owns.
    int OwnedBy(const QString& account) const;

    void Seed();
    // Writes the rows of the groups with these addresses (a group no longer there: its row goes),
    // and the counters (the next group's number, the seeds made) with `counters`, in one change.
    // Without the database, the groups file is written again whole.
    void Keep(const QStringList& jids, bool counters) const;
    // Takes the counters and the groups of a document that holds them all (an earlier data
    // folder's, or the groups file).
    void Read(const QJsonObject& root);

    QString m_domain;
    QString m_file;
    OperatorStore* m_store = nullptr;
    QJsonArray m_seeds;                     // not applied yet
    QSet<QString> m_seeded;                 // the ids of the seeds made in this data folder
    XmppServerContext* m_server = nullptr;  // during Route
    QMap<QString, Group> m_groups;
    int m_nextGroup = 1;
    QJsonArray m_errors;
    NameSource m_names;
    ShownSource m_shown;
    JoinObserver m_joins;
};

}  // namespace mirelpeers
