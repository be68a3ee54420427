// Creating and joining groups and the ways a membership ends: the manager's requests with their
// refusals, the answers and pushes of the group service, and what each leaves stored (group,
// members, messages, session) and in the manager's maps.
#include "client/core/KovBaseEvent.h"
#include "client/db/DBGroup.h"
#include "client/db/DBMessage.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMember.h"
#include "tests/client/logic/Group/GroupTestSupport.h"
#include "tests/client/logic/fakes/FakeGroupTransfers.h"
#include "tests/platform/compframe/ScriptHost.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <functional>

namespace {

const char kDomain[] = "@group.mirel.test";

// Seeds two groups that differ in the user's role and posts the service's answers and pushes to
// the manager. The static helpers then read what is left in the database, while HasPresence and
// the manager's own calls show what is left in memory.
class GroupMembershipTest : public grouptest::ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        Seed();
    }
    // Kept apart from SetUp because the test of the ends of membership seeds afresh for each case.
    void Seed()
    {
        // owned: the user owns it (with bob); joined: bob owns it, the user is a member; each has a
        // message, a chat session, presence entries and a message policy.
        Store("owned", 1, "owner", "bob", "member");
        Store("joined", 1, "member", "bob", "owner");
        // The rows have to be stored before Init so that the manager knows both groups. Presence
        // and policy are set afterwards, directly on the manager.
        ASSERT_TRUE(mgr->Init());
        for (const char* id : {"owned", "joined"}) {
            mgr->SetMemberPresence(QString::fromLatin1(id), QStringLiteral("bob"), 1);
            mgr->SetGroupMsgPolicy(QString::fromLatin1(id), 2);
        }
    }
    static void Store(const char* id, int type, const char* role, const char* other, const char* otherRole)
    {
        GroupInfoRow row;
        row.groupID = QString::fromLatin1(id);
        row.groupName = row.groupID;
        row.groupType = GroupTypeToDBValue(type);
        row.affiliation = QString::fromLatin1(role);
        // Written explicitly, since RowFlag tells a live group (0) from one kept after its
        // membership ended (1).
        row.delFlag = 0;
        ASSERT_EQ(DBGroup::DB_Group_SaveSingleGroupInfo(QString(), row), 1);
        CGroupMemberDetail self, peer;
        self.m_strUserID = QStringLiteral("me");
        self.m_nAffiliation = StringToAffiliation(row.affiliation);
        peer.m_strUserID = QString::fromLatin1(other);
        peer.m_nAffiliation = StringToAffiliation(QString::fromLatin1(otherRole));
        ASSERT_TRUE(CGroup::SaveGroupMembers2DB(row.groupID, {self, peer}));
        // The message comes from the other member and the session refers to it through the same
        // message id. The id is derived from the group, so seeding again writes the same message
        // and not a second one.
        GroupMsgRecord message;
        message.msgID = QStringLiteral("m-") + row.groupID;
        message.groupID = row.groupID;
        message.memberUserID = peer.m_strUserID;
        message.msgTime = QStringLiteral("2026-01-01 10:00:00");
        message.msgType = 1;
        message.msgContent = QStringLiteral("hi");
        ASSERT_EQ(DBMessage::DB_MSG_SaveGroupMsgRecord(QString(), row.groupID, message), 1);
        MessageSessionRow session;
        session.msgID = message.msgID;
        session.sessionID = row.groupID;
        session.IDType = 2;
        session.msgTime = message.msgTime;
        ASSERT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(QString(), session), 1);
    }
    void Post(int id, const std::string& body)
    {
        QCoreApplication::postEvent(mgr, new KovBaseEvent(id, 1000, QByteArray(body.c_str())));
        QCoreApplication::sendPostedEvents(mgr);
    }
    static std::string From(const char* group, const char* member = nullptr)
    {
        std::string from = std::string("<group><from>") + group + kDomain;
        if (member)
            from += std::string("/") + member;
        return from + "</from>";
    }
    // Counts only calls to the group service with the given command id, adding the comparison's
    // result as 0 or 1.
    int Commands(int id) const
    {
        int n = 0;
        for (const auto& call : host.CallsOf("ExecuteCommand"))
            n += call.name == kGroupServiceId && call.id == id;
        return n;
    }
    // What is stored of a group: -1 no row, else its delFlag; and its counts.
    static int RowFlag(const char* id)
    {
        GroupInfoRow row;
        DBGroup::DB_Group_GetSingleGroupInfo(QString(), row, QString::fromLatin1(id));
        return row.groupID.isEmpty() ? -1 : row.delFlag;
    }
    static int Members(const char* id) { return CGroup::StoredMemberIDs(QString::fromLatin1(id)).size(); }
    static int Messages(const char* id)
    {
        QList<GroupMsgRecord> rows;
        DBMessage::DB_MSG_GetGroupMsgRecord(QString(), QString::fromLatin1(id), rows, 100, 0);
        return rows.size();
    }
    static int Sessions(const char* id)
    {
        QList<MessageSessionRow> rows;
        DBMessage::DB_MSG_GetMsgSessionRecord(QString(), QString::fromLatin1(id), 2, rows);
        return rows.size();
    }
    bool HasPresence(const char* id) const
    {
        // GetMemberPresence returns 8 for a member without an entry, so any other value means that
        // bob's entry is still there.
        return mgr->GetMemberPresence(QString::fromLatin1(id), QStringLiteral("bob")) != 8;
    }

    compframe::ScriptHost host;
    FakeGroupTransfers transfers;
};

TEST_F(GroupMembershipTest, RequestsRefuseInOrderAndAnApplicationWaitsAsAPendingRow)
{
    CGroupDetail group;
    group.m_strGroupName = QStringLiteral("新群");
    group.m_nGroupType = GroupType_Open;
    // Each request is kept as a callable so that the same table can run twice, first with the user
    // online and then offline. Code 1 means the request was sent; the other codes are refusals.
    const struct
    {
        const char* what;
        std::function<int()> run;
        int code;
        int command;
    } cases[] = {
        {"create", [&] { return mgr->Request_CreateGroup(group, QString()); }, 1, 402},
        {"accept", [&] { return mgr->Request_AcceptInviteGroup(QStringLiteral("g5"), {}); }, 1, 406},
        {"accept without group", [&] { return mgr->Request_AcceptInviteGroup(QString(), {}); }, 5, 0},
        {"decline", [&] { return mgr->Request_RejectInviteGroup(QStringLiteral("g5"), "bob", "no"); }, 1,
         407},
        {"decline without inviter",
         [&] { return mgr->Request_RejectInviteGroup(QStringLiteral("g5"), QString(), QString()); }, 9, 0},
        {"decline without group", [&] { return mgr->Request_RejectInviteGroup(QString(), "bob", ""); }, 5, 0},
        {"apply to a joined group", [&] { return mgr->Request_ApplyGroup(QStringLiteral("joined"), {}, ""); },
         7, 0},
        {"apply", [&] { return mgr->Request_ApplyGroup(QStringLiteral("g7"), {}, QStringLiteral("me")); }, 1,
         410},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so a command counted below belongs to this request alone.
        host.ClearCalls();
        EXPECT_EQ(c.run(), c.code) << c.what;
        EXPECT_EQ(Commands(c.command), c.code == 1 ? 1 : 0) << c.what;
    }
    // The application for g7 left a row with affiliation none and proceeding apply. It exists in
    // the database only: the manager must not list the group before the application is accepted.
    GroupInfoRow pending;
    DBGroup::DB_Group_GetSingleGroupInfo(QString(), pending, QStringLiteral("g7"));
    EXPECT_EQ(pending.affiliation, QStringLiteral("none"));
    EXPECT_EQ(pending.proceeding, QStringLiteral("apply"));
    EXPECT_FALSE(mgr->IsGroupExist(QStringLiteral("g7")));
    // A pending application is sent again.
    EXPECT_EQ(mgr->Request_ApplyGroup(QStringLiteral("g7"), {}, QString()), 1);

    // With 8 as the last argument the user no longer counts as online. Each case now returns 18,
    // even those with a missing group or inviter, so this check comes before those of the
    // arguments.
    CUser::GetInstance()->Init(QStringLiteral("sys-me"), QStringLiteral("me"), QStringLiteral("tok"), 8);
    host.ClearCalls();
    for (const auto& c : cases)
        EXPECT_EQ(c.run(), 18) << c.what;
    EXPECT_TRUE(host.CallsOf("ExecuteCommand").empty());
}

TEST_F(GroupMembershipTest, CreationAnswerStoresTheOwnedGroupOrReportsTheError)
{
    QStringList answers;
    QObject::connect(mgr, &CGroupMgr::Response_CreateGroup, [&](const QString& error, const QString& id) {
        // Keeps a null error apart from an empty one, as success is reported by a null string
        // together with the group id, and failure by the code with an empty id.
        answers << (error.isNull() ? QStringLiteral("null") : error) + QLatin1Char(':') + id;
    });
    // The name contains an apostrophe and double quotes, and it must be the same when read back
    // from the summary.
    Post(0x5001, From("g9") +
                     "<x><item affiliation=\"owner\" grouptype=\"fixed\" fixtype=\"close\">"
                     "<groupname>它's \"群\"</groupname></item><status code=\"110\"/></x></group>");
    Post(0x5001, "<group><error-code>409</error-code></group>");
    EXPECT_EQ(answers, (QStringList{"null:g9", "409:"}));
    EXPECT_EQ(mgr->GetGroupSummary(QStringLiteral("g9")).m_nAffiliation, Affiliation_Owner);
    EXPECT_EQ(mgr->GetGroupSummary(QStringLiteral("g9")).m_strGroupName, QStringLiteral("它's \"群\""));
    // The user must be stored as a member too, not only as the owner in the group's summary,
    // because role checks read the member rows.
    EXPECT_EQ(CGroup::StoredMemberAffiliation(QStringLiteral("g9"), QStringLiteral("me")), Affiliation_Owner);
    EXPECT_EQ(mgr->GetGroupMsgPolicy(QStringLiteral("g9")), 2);
}

TEST_F(GroupMembershipTest, ApplicationOutcomes)
{
    int declined = 0, joined = 0;
    QString joiner;
    QObject::connect(mgr, &CGroupMgr::Signal_Applyed_Reject, [&] { ++declined; });
    QObject::connect(mgr, &CGroupMgr::Signal_New_Member,
                     [&](const CGroupDetail&, const CGroupMemberDetail& m, const QString& way) {
                         joined += way == QLatin1String("apply");
                         joiner = m.m_strUserID;
                     });
    // Two applications are left pending, one to be declined and one to be accepted, so each
    // outcome can be checked against the other.
    ASSERT_EQ(mgr->Request_ApplyGroup(QStringLiteral("g7"), {}, QString()), 1);
    ASSERT_EQ(mgr->Request_ApplyGroup(QStringLiteral("g8"), {}, QString()), 1);
    const std::string decline = "<decline from=\"bob@mirel.test/pc\"><reason>不</reason></decline></group>";

    // A decline of a group the user is in keeps everything: it is no answer to an application.
    Post(0x5009, From("joined") + "<to>me@mirel.test/pc</to>" + decline);
    EXPECT_EQ(RowFlag("joined"), 0);
    EXPECT_EQ(Messages("joined"), 1);
    EXPECT_EQ(declined, 0);
    // The pending application declined goes.
    Post(0x5009, From("g7") + "<to>me@mirel.test/pc</to>" + decline);
    EXPECT_EQ(RowFlag("g7"), -1);
    EXPECT_EQ(declined, 1);
    // The other accepted: stored as member, and the group list is asked for again.
    host.ClearCalls();
    Post(0x500A, From("g8") +
                     "<x><item affiliation=\"member\" jid=\"me@mirel.test\"><groupname>八</groupname>"
                     "</item></x></group>");
    GroupInfoRow row;
    DBGroup::DB_Group_GetSingleGroupInfo(QString(), row, QStringLiteral("g8"));
    EXPECT_EQ(row.affiliation, QStringLiteral("member"));
    // Acceptance has to clear the proceeding, otherwise the group would still look like a pending
    // application.
    EXPECT_TRUE(row.proceeding.isEmpty());
    // It is in the group list at once, under the name the push gives, the declined one is not.
    EXPECT_TRUE(mgr->GetAllGroupIDs().contains(QStringLiteral("g8")))
        << mgr->GetAllGroupIDs().join(',').toStdString();
    EXPECT_FALSE(mgr->GetAllGroupIDs().contains(QStringLiteral("g7")));
    EXPECT_EQ(mgr->GetGroupSummary(QStringLiteral("g8")).m_strGroupName, QStringLiteral("八"));
    // Only a signal with the way "apply" is counted, so this also shows that the manager
    // recognised the push as the answer to the application.
    EXPECT_EQ(joined, 1);
    // The window is told of the user himself, the member the push lists.
    EXPECT_EQ(joiner, QStringLiteral("me"));
    EXPECT_EQ(CGroup::StoredMemberAffiliation(QStringLiteral("g8"), QStringLiteral("me")),
              Affiliation_Member);
    EXPECT_EQ(Commands(421), 1);
    // The group's introduction, tags and category are asked for: the push names the group only.
    EXPECT_EQ(Commands(425), 1);
}

TEST_F(GroupMembershipTest, EachMemberOfAPushIsHandledOnItsOwnTheOwnEntryFirst)
{
    QStringList news;
    QList<int> notices;
    QObject::connect(mgr, &CGroupMgr::Signal_New_Member,
                     [&](const CGroupDetail&, const CGroupMemberDetail& m, const QString& way) {
                         news << m.m_strUserID + QLatin1Char(':') + way;
                     });
    QObject::connect(mgr, &CGroupMgr::Signal_TmpGroupNewMemberNotify, [&](const CMessage&) { notices << 1; });

    // The user joined a chat bar and is listed after another member.
    Post(0x500A, From("bar") +
                     "<x><item affiliation=\"member\" jid=\"carol@mirel.test\"/>"
                     "<item affiliation=\"member\" jid=\"me@mirel.test\" grouptype=\"session\">"
                     "<groupname>吧</groupname></item></x></group>");
    EXPECT_EQ(news, (QStringList{"me:", "carol:"}));
    EXPECT_TRUE(mgr->IsGroupExist(QStringLiteral("bar")));
    EXPECT_EQ(Members("bar"), 2);
    // One notice for the whole push, not one for each member.
    EXPECT_EQ(notices.size(), 1);

    // The owner's push with an invitee and a member who came another way: both are stored.
    ASSERT_EQ(CGroup(QStringLiteral("owned")).Request_InviteGroup({QStringLiteral("dave")}, QString()), 1);
    news.clear();
    Post(0x500A, From("owned") +
                     "<x><item affiliation=\"member\" jid=\"dave@mirel.test\"/>"
                     "<item affiliation=\"member\" jid=\"erin@mirel.test\"/></x></group>");
    EXPECT_EQ(news, (QStringList{"dave:invite", "erin:"}));
    EXPECT_TRUE(
        CGroupMember(QStringLiteral("owned"), QStringLiteral("dave")).GetMemberProceeding().isEmpty());
    // me and bob from the seed, plus dave and erin.
    EXPECT_EQ(Members("owned"), 4);
}

TEST_F(GroupMembershipTest, EndsOfMembershipLeaveWhatTheirWayOutLeaves)
{
    // Describes one way out and what it must leave. A row of -1 stands for a group deleted
    // together with its messages; 1 stands for a row kept and flagged, whose messages remain
    // readable.
    struct End
    {
        const char* what;
        const char* group;
        int event;
        std::string body;
        int row;  // -1 deleted, else the delFlag kept
        bool summary, presence;
    };
    // The user's own acts (leaving, dissolving, handing over) delete the group, while those of the
    // owner (dissolving it, removing the user) keep the row with flag 1. The summary goes in each
    // case. The presence entry survives only when the owner dissolves the group.
    const End ends[] = {
        {"the user left", "joined", 0x500B, From("joined", "me") + "</group>", -1, false, false},
        {"the user dissolved it", "owned", 0x500C, From("owned") + "</group>", -1, false, false},
        {"the owner dissolved it", "joined", 0x500D,
         From("joined") + "<to>me@mirel.test/pc</to><x><destroy><reason>散</reason></destroy></x></group>", 1,
         false, true},
        {"the user was removed", "joined", 0x5010,
         From("joined") + "<item><actor jid=\"bob@mirel.test/pc\"/><reason>b</reason></item></group>", 1,
         false, false},
        {"the user handed it over", "owned", 0x5006,
         From("owned") + "<query><item affiliation=\"owner\" jid=\"bob@mirel.test\"/></query></group>", -1,
         false, false},
    };
    for (const End& e : ends) {
        SCOPED_TRACE(e.what);
        // Clears the manager's maps and both rows before seeding again, so that no case starts
        // from what the one before it left behind.
        mgr->Reset();
        DBGroup::DB_Group_DeleteSingleGroupInfo(QString(), QStringLiteral("owned"));
        DBGroup::DB_Group_DeleteSingleGroupInfo(QString(), QStringLiteral("joined"));
        Seed();
        Post(e.event, e.body);
        EXPECT_EQ(RowFlag(e.group), e.row);
        // The message follows the row: none are left when the row is deleted, and the one seeded
        // message when it is kept.
        EXPECT_EQ(Messages(e.group), e.row == -1 ? 0 : 1);
        // The chat session goes in each case, even where the messages stay.
        EXPECT_EQ(Sessions(e.group), 0);
        EXPECT_EQ(mgr->IsGroupExist(QString::fromLatin1(e.group)), e.summary);
        EXPECT_EQ(HasPresence(e.group), e.presence);
        // The other group is untouched.
        const char* other = QLatin1String(e.group) == QLatin1String("owned") ? "joined" : "owned";
        EXPECT_EQ(RowFlag(other), 0);
        EXPECT_EQ(Sessions(other), 1);
    }
}

TEST_F(GroupMembershipTest, RoleAnswersOtherThanANewAdminOrAHandOverChangeNothing)
{
    QList<uint> errors;
    int admins = 0;
    QObject::connect(mgr, &CGroupMgr::SignalError_Set_Affilication,
                     [&](uint code, const QString&, bool) { errors << code; });
    QObject::connect(mgr, &CGroupMgr::Signal_Set_Admin, [&] { ++admins; });
    // Ends inside the item tag, so that each case only adds its attributes and the closing part.
    const std::string head = From("owned") + "<query><item ";
    // A plain member role, no role, and the user itself as owner.
    for (const char* item :
         {"affiliation=\"member\" jid=\"bob@mirel.test\"", "affiliation=\"none\" jid=\"bob@mirel.test\"",
          "affiliation=\"owner\" jid=\"me@mirel.test\""})
        Post(0x5006, head + item + "/></query></group>");
    Post(0x5006, From("owned") + "<error-code>403</error-code></group>");
    // Three role answers that change nothing and one error answer make four reports. The error
    // comes last, so its code 403 is the last in the list.
    EXPECT_EQ(errors.size(), 4);
    EXPECT_EQ(errors.last(), 403u);
    EXPECT_EQ(RowFlag("owned"), 0);
    EXPECT_TRUE(mgr->IsGroupExist(QStringLiteral("owned")));
    // The one role answer here that takes effect: the signal is raised once and bob's stored role
    // becomes admin.
    Post(0x5006, head + "affiliation=\"admin\" jid=\"bob@mirel.test\"/></query></group>");
    EXPECT_EQ(admins, 1);
    EXPECT_EQ(CGroup::StoredMemberAffiliation(QStringLiteral("owned"), QStringLiteral("bob")),
              Affiliation_Admin);
}

TEST_F(GroupMembershipTest, MembersWhoLeaveOrAreRemoved)
{
    QStringList removed, quit;
    QObject::connect(
        mgr, &CGroupMgr::Signal_MemberRemoved, [&](const QString& e, const QString& g, const QString& u) {
            // A removal without error passes a null string, which is written out as "null" to keep
            // it apart from an empty one.
            removed << QString(e.isNull() ? "null" : e) + QLatin1Char(' ') + g + QLatin1Char(' ') + u;
        });
    QObject::connect(mgr, &CGroupMgr::Signal_Member_Quit,
                     [&](const CGroupDetail& g, const CGroupMemberDetail& m) {
                         quit << g.m_strGroupID + QLatin1Char(' ') + m.m_strUserID;
                     });
    // Removed by an administrator: the owner's own answer handles it; another member drops the row.
    Post(0x500B, From("owned", "bob") + "<status code=\"307\"/></group>");
    EXPECT_EQ(Members("owned"), 2);
    EXPECT_TRUE(removed.isEmpty());
    // The same push in a group where the user is a plain member: no other answer will come, so the
    // row is dropped and the removal announced now.
    Post(0x500B, From("joined", "bob") + "<status code=\"307\"/></group>");
    EXPECT_EQ(removed, QStringList{"null joined bob"});
    EXPECT_EQ(Members("joined"), 1);
    // A stored member left.
    Post(0x500B, From("owned", "bob") + "</group>");
    EXPECT_EQ(quit, QStringList{"owned bob"});
    EXPECT_EQ(Members("owned"), 1);
    EXPECT_FALSE(HasPresence("owned"));
    // A member neither stored nor a friend is announced once the profile answers; what the
    // manager knew of the membership goes at once, so the group's counts are right meanwhile.
    mgr->SetMemberPresence(QStringLiteral("owned"), QStringLiteral("zed"), 1);
    Post(0x500B, From("owned", "zed") + "</group>");
    // Still only bob's departure: the signal for zed has to wait for the profile, which is
    // requested exactly once.
    EXPECT_EQ(quit.size(), 1);
    EXPECT_EQ(transfers.profiles.size(), 1);
    EXPECT_EQ(mgr->GetMemberPresence(QStringLiteral("owned"), QStringLiteral("zed")), 8);
    EXPECT_FALSE(CGroup::StoredMemberIDs(QStringLiteral("owned")).contains(QStringLiteral("zed")));
}

}  // namespace
