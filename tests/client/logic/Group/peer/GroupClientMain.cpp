// mirel_group_client: one account of the local operator with the program's own login road, the
// component libchatlink.so and the group adapters, in a process of its own (each holds one login), driven
// over its standard streams by the group tests.
//
//   mirel_group_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD
//
// ROOT is a private folder (program folder ROOT/bin with its conf/config.ini, user data ROOT/data).
//   in:  "create TYPE NAME" (NAME is the rest of the line), "invite GROUP USER", "accept GROUP",
//        "send GROUP TEXT", "quit GROUP", "list", and for the group manager "members GROUP",
//        "presence GROUP", "keepmsg GROUP", "stored"; its own flows "mcreate TYPE NAME",
//        "minvite GROUP USER...", "maccept GROUP", "mdecline GROUP INVITER", "mapply GROUP",
//        "mgrant GROUP USER", "mquit GROUP", "mcede GROUP USER", "mdissolve GROUP", the tree's
//        "mtree OWNER", "mtreemembers GROUP", "mtreejoin GROUP", and "rows GROUP"; "exit"
//   out: "login OK|FAILED text", "ret N" for each command, and one line per group notification
//        as the adapters parse it: "created", "invited", "newmember", "message", "sent", "left",
//        "quitresult", "list" and "error" (a notification with an error code), each with its fields;
//        the manager's signals as "mgr-list", "mgr-page", "mgr-members", "mgr-presence" and the
//        membership and tree ones ("mgr-created", "mgr-invited", "mgr-newmember"...), "rows" with a
//        group's stored rows, and
//        "stored" with the stored groups (id, deleted mark, members, unread messages, known).
#include "client/core/ClientConfig.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/RcsClientApp.h"
#include "client/db/DBGroup.h"
#include "client/db/DBMessage.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Group/GroupAdapters.h"
#include "client/logic/Group/GroupMessageAdapter.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/LoginServices.h"
#include "platform/compframe/XSFrame.h"
#include "tests/common/PeerClientSetup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include <cstdio>

namespace {

// Writes one line as UTF-8 whatever the locale is. The flush is needed because stdout into a pipe
// is buffered in blocks, and the test that reads it would otherwise wait for a line still held
// here.
void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Login services as the program has them, except that a request to shut down the host reports
// success and does nothing, so the process and its test machine carry on.
class GroupClientServices : public DefaultLoginServices
{
public:
    bool ShutDownHost() override { return true; }
};

// The ID is read from the user object at each call and not kept, so commands that use it belong
// after the login.
QString Own()
{
    return CUser::GetInstance()->GetUserID();
}

// Reads one notification body into a fresh adapter of type A, so nothing carries over from an
// earlier event. The body is handed over as a C string and so ends at its first zero byte. The
// document is gone when this returns, so the adapter may not keep pointers into it.
template <typename A>
A Parsed(const QByteArray& body)
{
    CXML document;
    document.SetDoc(body.constData());
    A adapter;
    adapter.parser(&document);
    return adapter;
}

// Prints each group notification as its adapter reads it.
class BusWatch : public QObject
{
protected:
    // Qt hands over every custom event sent to this object. The cast drops those that are not bus
    // events, and the range, both ends included, keeps the group notifications.
    void customEvent(QEvent* event) override
    {
        auto* base = dynamic_cast<KovBaseEvent*>(event);
        if (!base || base->GetMsgId() < 0x5001 || base->GetMsgId() > 0x501E)
            return;
        const QByteArray body = base->GetBody();
        // The raw body goes to stderr, and only when GROUP_DEBUG is set and not empty. Stdout
        // carries the line protocol that the tests parse, so nothing else may be written there.
        if (!qgetenv("GROUP_DEBUG").isEmpty())
            std::fprintf(stderr, "event 0x%x %s\n", base->GetMsgId(), body.constData());
        Print(base->GetMsgId(), body);
    }

private:
    // The message ID alone decides which adapter reads the body. An ID without a case of its own
    // falls to the default branch and still gives one line, so a test can see that it came.
    static void Print(int id, const QByteArray& body)
    {
        switch (id) {
            case 0x5001: {
                const auto a = Parsed<CreateGroupAdapter>(body);
                // A failed creation gives an "error" line in place of "created", so a test waiting
                // for "created" must allow for the other outcome.
                if (a.m_nErrorCode)
                    return Error(id, a);
                // The name is filled in last: chained arg calls search the text again after each
                // step, and a name containing "%4" would otherwise be taken for a place to fill.
                Say(QStringLiteral("created %1 status=%2 type=%3 name=%4")
                        .arg(a.m_group.m_strGroupID)
                        .arg(a.m_nStatusCode)
                        .arg(a.m_group.m_nGroupType)
                        .arg(a.m_group.m_strGroupName));
                return;
            }
            case 0x5002: {
                const auto a = Parsed<InviteAdapter>(body);
                Say(QStringLiteral("invited %1 inviter=%2 name=%3")
                        .arg(a.m_group.m_strGroupID, a.m_inviter.m_strUserID, a.m_group.m_strGroupName));
                return;
            }
            case 0x500A: {
                const auto a = Parsed<MemberInfoAdapter>(body);
                // Members are printed as id:nick and joined by commas, for example
                // "bob:bob-nick,carol:carol-nick".
                QStringList members;
                for (const CGroupMemberDetail& m : a.m_members)
                    members << m.m_strUserID + QLatin1Char(':') + m.m_strNick;
                Say(QStringLiteral("newmember %1 kind=%2 members=%3")
                        .arg(a.m_group.m_strGroupID)
                        .arg(a.m_nKind)
                        .arg(members.join(QLatin1Char(','))));
                return;
            }
            case 0x5016: {
                const auto a = Parsed<GroupMessageAdapter>(body);
                // One arg call with all four strings fills the places in a single pass, so a body
                // that contains "%1" is printed as it was sent.
                Say(QStringLiteral("message %1 from=%2 type=%3 body=%4")
                        .arg(a.m_strGroupID, a.m_sender.m_strUserID, a.m_strType, a.m_strBody));
                return;
            }
            case 0x5015: {
                // The answer to an own message is read by the same adapter as a received one, but
                // only its group and error code are printed. The code is shown even when it is 0,
                // so success and failure share the "sent" line.
                const auto a = Parsed<GroupMessageAdapter>(body);
                Say(QStringLiteral("sent %1 error=%2").arg(a.m_strGroupID).arg(a.m_nErrorCode));
                return;
            }
            // The parting member is named here, who may be someone other than the own account; the
            // answer to the own leave has its own case below.
            case 0x500B: {
                const auto a = Parsed<QuitGroupAdapter>(body);
                Say(QStringLiteral("left %1 member=%2 status=%3")
                        .arg(a.m_strGroupID, a.m_strMemberID)
                        .arg(a.m_nStatusCode));
                return;
            }
            case 0x501E: {
                // The answer to the own leave: the error form, code 0 when it went through.
                const auto a = Parsed<QuitGroupAdapter>(body);
                Say(QStringLiteral("quitresult %1 code=%2").arg(a.m_strGroupID).arg(a.m_nErrorCode));
                return;
            }
            case 0x500E: {
                const auto a = Parsed<GetGroupListAdapter>(body);
                QStringList groups;
                for (const GroupListItem& item : a.m_groups)
                    groups << item.group.m_strGroupID + QLatin1Char(':') + item.group.m_strGroupName;
                Say(QStringLiteral("list ") + groups.join(QLatin1Char(',')));
                return;
            }
            default: {
                // AcceptAdapter serves as the general reader, since only the error code and the
                // group ID are needed. ID 0x5003 for group g1 without an error prints "event
                // 0x5003 g1".
                const auto a = Parsed<AcceptAdapter>(body);
                if (a.m_nErrorCode)
                    return Error(id, a);
                Say(QStringLiteral("event 0x%1 %2").arg(id, 0, 16).arg(a.m_group.m_strGroupID));
                return;
            }
        }
    }
    // Takes the base class, so it serves any adapter that has read an error code. The ID is
    // printed in hexadecimal to tell which notification failed.
    static void Error(int id, const GroupAdapter& a)
    {
        Say(QStringLiteral("error 0x%1 code=%2 reason=%3")
                .arg(id, 0, 16)
                .arg(a.m_nErrorCode)
                .arg(a.m_strErrorReason));
    }
};

// Carries out one command line and returns the number that the caller prints after "ret". That
// number only answers the call itself; what the server says arrives later as a notification or
// manager signal with its own line. -1 is kept for a command not known here.
int Run(const QString& line)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    // Fields are cut at single spaces. "send g1 hello big world" gives first "g1", second "hello"
    // and rest "hello big world", so names and texts may contain spaces while IDs may not. A
    // missing field is an empty string.
    const QString first = line.section(QLatin1Char(' '), 1, 1);
    const QString second = line.section(QLatin1Char(' '), 2, 2);
    const QString rest = line.section(QLatin1Char(' '), 2);
    if (command == QLatin1String("create")) {
        CreateGroupAdapter a;
        a.m_creator.m_strUserID = Own();
        a.m_creator.m_strNick = Own();
        // Text that is not a number gives type 0 and the request is still made.
        a.m_group.m_nGroupType = first.toInt();
        a.m_group.m_strGroupName = rest;
        return ExecuteGroupCommand(GroupCommand_Create, a);
    }
    if (command == QLatin1String("invite")) {
        InviteAdapter a;
        a.m_group.m_strGroupID = first;
        a.m_inviter.m_strUserID = Own();
        a.m_inviter.m_strNick = Own();
        CGroupMemberDetail invitee;
        // One user per command; further words are ignored. The command "minvite" takes several.
        invitee.m_strUserID = second;
        a.m_invitees.append(invitee);
        return ExecuteGroupCommand(GroupCommand_Invite, a);
    }
    if (command == QLatin1String("accept")) {
        AcceptAdapter a;
        a.m_strMode = QStringLiteral("invite");
        a.m_group.m_strGroupID = first;
        a.m_member.m_strUserID = Own();
        // The nick differs from the ID, so a "newmember" line shows which of the two it printed,
        // as in "bob:bob-nick".
        a.m_member.m_strNick = Own() + QStringLiteral("-nick");
        return ExecuteGroupCommand(GroupCommand_AcceptInvite, a);
    }
    if (command == QLatin1String("send")) {
        GroupMessageAdapter a;
        a.m_strGroupID = first;
        a.m_strType = QStringLiteral("im-gp-public");
        a.m_strBody = rest;
        return ExecuteGroupCommand(GroupCommand_SendMessage, a);
    }
    // Needs the group: a bare "quit" never gets here, as the command reader in main takes it for
    // the end of the program.
    if (command == QLatin1String("quit")) {
        QuitGroupAdapter a;
        a.m_strGroupID = first;
        a.m_strMemberID = Own();
        return ExecuteGroupCommand(GroupCommand_Quit, a);
    }
    // The group manager: a member list from its first page of 50, the members' presence, a
    // received message kept for the group, and the stored groups.
    if (command == QLatin1String("members"))
        return CGroup::Request_GetMemberList(first, 1, 50);
    // The CGroup is a temporary that is gone when this returns. The answer is printed by the
    // signal handlers that main connects to the manager, which outlives it.
    if (command == QLatin1String("presence"))
        return CGroup(first).Request_GetMemberPresence();
    // Writes straight to the store without the server. The message ID is built from the group
    // alone, so repeating the command for a group uses the same ID again, as in "kept-gone".
    // Afterwards "stored" counts the message as unread.
    if (command == QLatin1String("keepmsg")) {
        GroupMsgRecord message;
        message.msgID = QStringLiteral("kept-") + first;
        message.groupID = first;
        message.memberUserID = QStringLiteral("someone");
        message.msgTime = QStringLiteral("2026-01-01 10:00:00");
        message.msgType = 1;
        message.msgContent = QStringLiteral("kept");
        message.msgRecvFlag = 1;
        return DBMessage::DB_MSG_SaveGroupMsgRecord(QString(), first, message);
    }
    // Puts two sources side by side: the rows of the database, with those marked deleted, and the
    // manager's own map. A group marked deleted can so show as del1 with known0.
    if (command == QLatin1String("stored")) {
        QList<GroupInfoRow> rows;
        DBGroup::DB_Group_GetGroupInfo(QString(), rows);
        QStringList groups;
        // One entry per row, for example "gone:del0:members2:unread1:known1". The tests compare
        // these texts literally, so a change of form here must be made there too.
        for (const GroupInfoRow& row : rows)
            groups << QStringLiteral("%1:del%2:members%3:unread%4:known%5")
                          .arg(row.groupID)
                          .arg(row.delFlag)
                          .arg(CGroup::StoredMemberIDs(row.groupID).size())
                          .arg(CGroup::GetUnReadMsgNum(row.groupID))
                          .arg(CGroupMgr::GetInstance()->IsGroupExist(row.groupID) ? 1 : 0);
        // Sorted so that the line does not depend on the order in which the database returns the
        // rows.
        groups.sort();
        Say(QStringLiteral("stored ") + groups.join(QLatin1Char(',')));
        return 1;
    }
    // The group manager's own flows: create, invite, answer an invitation, apply and answer an
    // application, leave, hand over and leave, dissolve; and the rows stored of one group.
    CGroupMgr* mgr = CGroupMgr::GetInstance();
    // The type is the second word and the name everything after it, as for "create". The result is
    // announced by the manager as "mgr-created".
    if (command == QLatin1String("mcreate")) {
        CGroupDetail group;
        group.m_nGroupType = first.toInt();
        group.m_strGroupName = rest;
        return mgr->Request_CreateGroup(group, QString());
    }
    // "minvite g1 bob carol" invites bob and carol. The split keeps empty parts, so the users must
    // be parted by single spaces.
    if (command == QLatin1String("minvite"))
        return CGroup(first).Request_InviteGroup(line.section(QLatin1Char(' '), 2).split(QLatin1Char(' ')),
                                                 QStringLiteral("join us"));
    if (command == QLatin1String("maccept"))
        return mgr->Request_AcceptInviteGroup(first, CGroupMemberDetail());
    // The second word is the inviter, who has to be named as the one the refusal answers.
    if (command == QLatin1String("mdecline"))
        return mgr->Request_RejectInviteGroup(first, second, QStringLiteral("no thanks"));
    // The applicant is filled in from the own account, with the ID also used as the nick.
    if (command == QLatin1String("mapply")) {
        CGroupMemberDetail self;
        self.m_strUserID = Own();
        self.m_strNick = Own();
        return mgr->Request_ApplyGroup(first, self, QStringLiteral("let me in"));
    }
    if (command == QLatin1String("mgrant"))
        return CGroup(first).Request_AcceptApplyGroup(second);
    if (command == QLatin1String("mquit"))
        return CGroup(first).Request_QuitGroup();
    // The group is given twice, once to build the object and once as an argument, and both must
    // name the same group. The second word is the user who takes over.
    if (command == QLatin1String("mcede"))
        return CGroup(first).Request_CedeGroup(first, second, QStringLiteral("yours now"));
    if (command == QLatin1String("mdissolve"))
        return CGroup(first).Request_DeleteGroup(QStringLiteral("done"));
    // The enterprise tree: the whole tree of an owner, a tree group's member pages from page 1,
    // joining a tree group.
    if (command == QLatin1String("mtree"))
        return mgr->Request_GetGroupAllTree(first);
    // The relation ID comes from the tree item the manager holds at this moment, so the tree
    // should have been fetched with "mtree" and its answer seen first. Only page 1 is asked for
    // here; each page that arrives prints a "mgr-treepage" line.
    if (command == QLatin1String("mtreemembers")) {
        const CTreeGroupItem tree = mgr->GetTreeGroupItem(first);
        return mgr->Request_GetGroupTreeMemberByPage(QString(), first, tree.grouprelationid,
                                                     QStringLiteral("1"),
                                                     QString::number(GetQueryGroupMemberPerPageSize()));
    }
    // The relation ID is looked up as for "mtreemembers", with the same need for a tree fetched
    // before. The own ID is handed over apart from the first argument, which names another user.
    if (command == QLatin1String("mtreejoin"))
        return mgr->Request_JoinGroupTree(QStringLiteral("someone-else"), first,
                                          mgr->GetTreeGroupItem(first).grouprelationid, Own(), QString());
    if (command == QLatin1String("rows")) {
        // "rows GROUP row=none|del0|del1 role=.. proceeding=.. members=id:role:proceeding,...
        // messages=N session=N known=0|1"
        GroupInfoRow row;
        // The row stays as constructed when the group is not stored. Its empty group ID is what
        // prints "row=none" below.
        DBGroup::DB_Group_GetSingleGroupInfo(QString(), row, first);
        QList<GroupMemberRow> members;
        DBGroup::DB_Group_GetGroupMembersInfo(QString(), members, first);
        QStringList names;
        for (const GroupMemberRow& m : members)
            names << m.memberUserID + QLatin1Char(':') + m.affiliation + QLatin1Char(':') + m.status;
        // Members are sorted as whole id:role:proceeding texts, so a test can compare the line
        // whatever order the rows come in.
        names.sort();
        QList<GroupMsgRecord> messages;
        DBMessage::DB_MSG_GetGroupMsgRecord(QString(), first, messages, 100, 0);
        QList<MessageSessionRow> sessions;
        DBMessage::DB_MSG_GetMsgSessionRecord(QString(), first, 2, sessions);
        // The five texts go in with one call and the three counts after it. Without a stored row,
        // role and proceeding are empty, but members, messages and session are still counted,
        // which shows whether a removed group left anything behind.
        Say(QStringLiteral("rows %1 row=%2 role=%3 proceeding=%4 members=%5 messages=%6 session=%7 known=%8")
                .arg(
                    first,
                    row.groupID.isEmpty() ? QStringLiteral("none") : QStringLiteral("del%1").arg(row.delFlag),
                    row.affiliation, row.proceeding, names.join(QLatin1Char(',')))
                .arg(messages.size())
                .arg(sessions.size())
                .arg(mgr->IsGroupExist(first) ? 1 : 0));
        // The lookups' own results are not passed on; the line printed above is the answer.
        return 1;
    }
    // The groups themselves arrive with notification 0x500E, which BusWatch prints as the "list"
    // line.
    if (command == QLatin1String("list")) {
        GetGroupListAdapter a;
        a.m_member.m_strUserID = Own();
        return ExecuteGroupCommand(GroupCommand_GetList, a);
    }
    return -1;
}

}  // namespace

// Sets everything up in a fixed order: folder and configuration, application object, component,
// listeners, login, command reader. Returns 2 for a wrong call, 1 when the setup fails, and
// otherwise the code of the event loop.
int main(int argc, char** argv)
{
    // Six counts the program name and the five arguments.
    if (argc != 6) {
        std::fprintf(stderr, "usage: mirel_group_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD\n");
        return 2;
    }
    // Made absolute so that the paths derived from it do not depend on the working directory.
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // Has to come before the configuration is written below and before the login, which both rely
    // on the prepared folder.
    if (!mireltest::PreparePeerClientFolder(root, argv[2], argv[3], "@mirel.test/pc"))
        return 1;
    // The group domain is stored with its leading "@" and the user domain without one; the two
    // forms are not interchangeable.
    WriteConfigString(QStringLiteral("Domain"), QStringLiteral("XmppDomain"), QStringLiteral("mirel.test"));
    WriteConfigString(QStringLiteral("Domain"), QStringLiteral("GroupXmppDomain"),
                      QStringLiteral("@group.mirel.test"));

    QCoreApplication app(argc, argv);
    Rcs::RcsClientApp::GetInstance()->MarkRunning();
    // The component itself, libchatlink.so beside this program, loaded as the program loads it.
    char chatlink[XS_IDENTIFIER_SIZE] = {0};
    // The frame must be up before a component can be loaded, and the short circuit skips the load
    // when it is not. The load fills the chatlink buffer with the identifier that the unload at
    // the end needs.
    if (XSInitializeFrame() != 0 || XSCMLoad("chatlink.dll", 0, chatlink) != 0) {
        std::fprintf(stderr, "mirel_group_client: the component did not load\n");
        return 1;
    }

    // Attached before the login starts, so that notifications which follow directly on it are
    // printed too.
    BusWatch watch;
    KovEventMgr::GetInstance()->Attach(&watch);
    // What the group manager announces.
    CGroupMgr* groups = CGroupMgr::GetInstance();
    // A null error means success and prints "ok". An empty string that is not null is no success:
    // it prints nothing after "mgr-list ".
    QObject::connect(groups, &CGroupMgr::Response_GetGroupList, [](const QString& error) {
        Say(QStringLiteral("mgr-list ") + (error.isNull() ? QStringLiteral("ok") : error));
    });
    // One line per page with its number of members. A group of 120 asked for in pages of 50 prints
    // 50, 50 and 20, and then the "mgr-members" line below reports the end with its error code.
    QObject::connect(groups, &CGroupMgr::Response_GetPartMember,
                     [](const QString& group, const GroupMemberVec& page) {
                         Say(QStringLiteral("mgr-page %1 %2").arg(group).arg(page.size()));
                     });
    QObject::connect(groups, &CGroupMgr::Response_GetGroupMember,
                     [](const QString& group, int error, const QString&) {
                         Say(QStringLiteral("mgr-members %1 %2").arg(group).arg(error));
                     });
    QObject::connect(
        groups, &CGroupMgr::Response_GetMemberPresence,
        [groups](const QString& group, const GroupMemberVec& members, int error, const QString&) {
            QStringList seen;
            // IDs beginning with "member" are left out of the line, so an account a test wants to
            // see here must not be named that way.
            for (const CGroupMemberDetail& m : members)
                if (!m.m_strUserID.startsWith(QLatin1String("member")))
                    seen << QStringLiteral("%1=%2")
                                .arg(m.m_strUserID)
                                .arg(groups->GetMemberPresence(group, m.m_strUserID));
            seen.sort();
            Say(QStringLiteral("mgr-presence %1 %2 %3")
                    .arg(group)
                    .arg(error)
                    .arg(seen.join(QLatin1Char(','))));
        });
    // The membership signals of the manager.
    QObject::connect(groups, &CGroupMgr::Response_CreateGroup, [](const QString& error, const QString& id) {
        Say(QStringLiteral("mgr-created %1 %2").arg(error.isNull() ? QStringLiteral("ok") : error, id));
    });
    QObject::connect(groups, &CGroupMgr::Signal_Invited,
                     [](const CGroupDetail& g, const CGroupMemberDetail& inviter, const QString&) {
                         Say(QStringLiteral("mgr-invited %1 %2").arg(g.m_strGroupID, inviter.m_strUserID));
                     });
    QObject::connect(groups, &CGroupMgr::Signal_Invited_Reject,
                     [](const CGroupDetail& g, const CGroupMemberDetail& invitee, const QString&) {
                         Say(QStringLiteral("mgr-declined %1 %2").arg(g.m_strGroupID, invitee.m_strUserID));
                     });
    QObject::connect(groups, &CGroupMgr::Signal_Applyed,
                     [](const CGroupDetail& g, const CGroupMemberDetail& applicant, const QString&) {
                         Say(QStringLiteral("mgr-applied %1 %2").arg(g.m_strGroupID, applicant.m_strUserID));
                     });
    // The third argument tells how the member came in and ends the line, after the group and the
    // user.
    QObject::connect(
        groups, &CGroupMgr::Signal_New_Member,
        [](const CGroupDetail& g, const CGroupMemberDetail& m, const QString& way) {
            Say(QStringLiteral("mgr-newmember %1 %2 %3").arg(g.m_strGroupID, m.m_strUserID, way));
        });
    // Only the group ID is printed, so this line tells that the answer came and for which group,
    // not what else it carried.
    QObject::connect(groups, &CGroupMgr::Response_QuitGroup,
                     [](const CGroupSummary&, const QString&, const QString& id) {
                         Say(QStringLiteral("mgr-quit %1").arg(id));
                     });
    // Another member's leave, with the group first and the member second; the own leave is
    // announced by the signal above.
    QObject::connect(groups, &CGroupMgr::Signal_Member_Quit,
                     [](const CGroupDetail& g, const CGroupMemberDetail& m) {
                         Say(QStringLiteral("mgr-memberquit %1 %2").arg(g.m_strGroupID, m.m_strUserID));
                     });
    QObject::connect(groups, &CGroupMgr::Response_CedeGroup,
                     [](const QString&, const CGroupDetail& g, const CGroupMemberDetail& m) {
                         Say(QStringLiteral("mgr-ceded %1 %2").arg(g.m_strGroupID, m.m_strUserID));
                     });
    QObject::connect(groups, &CGroupMgr::Signal_Owner_Change,
                     [](const CGroupDetail& g, const CGroupMemberDetail& m) {
                         Say(QStringLiteral("mgr-owner %1 %2").arg(g.m_strGroupID, m.m_strUserID));
                     });
    QObject::connect(
        groups, &CGroupMgr::Response_DeleteGroup, [](const QString& error, const CGroupSummary& g) {
            Say(QStringLiteral("mgr-dissolved %1 %2").arg(g.m_strGroupID, error.isNull() ? "ok" : error));
        });
    QObject::connect(groups, &CGroupMgr::Signal_Deled_Group,
                     [](const CGroupSummary& g, const QString&, const QString&) {
                         Say(QStringLiteral("mgr-deleted %1").arg(g.m_strGroupID));
                     });
    // Prints the return code and the number of groups, not the groups. Commands that look up a
    // tree item can follow once this line is seen.
    QObject::connect(groups, &CGroupMgr::Signal_GetAllGroupTree, [](const struGetAllGroupTreeRes& r) {
        Say(QStringLiteral("mgr-tree %1 %2").arg(r.retcode).arg(r.groups.size()));
    });
    QObject::connect(groups, &CGroupMgr::Signal_GetPartGroupTreeMember,
                     [](const MemberTreeListMap& page, const QString& id) {
                         Say(QStringLiteral("mgr-treepage %1 %2").arg(id).arg(page.size()));
                     });
    QObject::connect(groups, &CGroupMgr::Signal_GetOK,
                     [](const QString& id) { Say(QStringLiteral("mgr-treeok %1").arg(id)); });
    QObject::connect(groups, &CGroupMgr::Signal_JoinToGroupRst, [](const struJoinGroupTreeRes& r) {
        Say(QStringLiteral("mgr-treejoin %1").arg(r.retcode));
    });
    // Declared before the manager, which keeps using it through the pointer; locals are destroyed
    // in reverse order, so it outlives the manager.
    GroupClientServices services;
    LoginManager manager(&services);
    QObject::connect(&manager, &LoginManager::SigLoginResult, [](E_Login_Result result, const QString& text) {
        // Every result other than success prints FAILED. The space before the text stays when the
        // text is empty, and the tests expect exactly "login OK " with it.
        Say(QStringLiteral("login %1 %2").arg(result == E_LOGIN_SUCCESS ? "OK" : "FAILED", text));
    });
    // Passed by address, so it is a local of main that stays valid for as long as the event loop
    // runs.
    const qint32 show = 7;
    // Comes after all the connections above, so no answer that the login brings can pass without a
    // listener.
    manager.Login(QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]), &show);

    const mireltest::CommandReader commands([](const QString& line) {
        // Only the bare word ends the program; "quit g1" is a group command and goes on to Run. No
        // "ret" line is printed for the end.
        if (line == QLatin1String("quit") || line == QLatin1String("exit")) {
            QCoreApplication::quit();
            return;
        }
        const int code = Run(line);
        // A negative number prints "unknown" with the whole line and no "ret", so a test waiting
        // for "ret" does not take a mistyped command for an answer.
        Say(code < 0 ? QStringLiteral("unknown ") + line : QStringLiteral("ret %1").arg(code));
    });
    const int code = app.exec();
    // Taken down in the reverse order of the setup: the clients stop while the component they use
    // is still loaded, then the component is unloaded by its identifier, and the frame goes last.
    manager.StopClients();
    XSCMUnload(chatlink, 1);
    XSUninitializeFrame();
    return code;
}
