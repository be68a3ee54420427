// The group object's requests for the own user: the refusal codes in their order (offline
// first), the command each sends when allowed, the pending rows of an invitation, and a new logo
// uploaded before its configuration goes out.
#include "client/core/KovBaseEvent.h"
#include "client/core/KovPathFunctions.h"
#include "client/db/DBGroup.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMember.h"
#include "tests/client/logic/Group/GroupTestSupport.h"
#include "tests/client/logic/fakes/FakeGroupTransfers.h"
#include "tests/platform/compframe/ScriptHost.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QFile>

#include <functional>

namespace {

// Runs the group requests against three stored groups while the script host records the commands
// sent and the fake transfers record the uploads. A test then compares the returned code with what
// was recorded.
class GroupRequestsTest : public grouptest::ManagerFixture
{
protected:
    void SetUp() override
    {
        // The base step opens the user's database, so it has to come before the first Store.
        ManagerFixture::SetUp();
        // owned: the user owns it; joined: a plain member; bar: an owned chat bar of 19 members.
        Store("owned", 1, "owner", 2);
        // Same type and size as "owned", so the user's role is the only stored difference between
        // the two.
        Store("joined", 1, "member", 2);
        // With 19 members, one invitation reaches 20 and is allowed, while two would make 21 and
        // are refused with code 8.
        Store("bar", 3, "owner", 19);
        ASSERT_TRUE(mgr->Init());
    }
    // Writes the group row and then its member rows. The member count includes the user: 19 gives
    // "me" and u1 to u18, and 2 gives "me" and u1.
    static void Store(const char* id, int type, const char* role, int members)
    {
        GroupInfoRow row;
        row.groupID = QString::fromLatin1(id);
        row.groupName = row.groupID;
        // The row takes the stored number and not the code: type 1 goes in as 2, type 3 as 0.
        row.groupType = GroupTypeToDBValue(type);
        row.affiliation = QString::fromLatin1(role);
        ASSERT_EQ(DBGroup::DB_Group_SaveSingleGroupInfo(QString(), row), 1);
        GroupMemberVec rows;
        CGroupMemberDetail self;
        self.m_strUserID = QStringLiteral("me");
        // The user's own member row takes its role from the same text as the group row, so the two
        // cannot disagree.
        self.m_nAffiliation = StringToAffiliation(row.affiliation);
        rows << self;
        for (int i = 1; i < members; ++i) {
            CGroupMemberDetail other;
            other.m_strUserID = QStringLiteral("u%1").arg(i);
            other.m_nAffiliation = Affiliation_Member;
            rows << other;
        }
        ASSERT_TRUE(CGroup::SaveGroupMembers2DB(row.groupID, rows));
    }
    // Counts the calls whose name and id both match; each comparison adds 0 or 1. Calls pile up in
    // the host until ClearCalls.
    int Commands(int id) const
    {
        int n = 0;
        for (const auto& call : host.CallsOf("ExecuteCommand"))
            n += call.name == kGroupServiceId && call.id == id;
        return n;
    }

    compframe::ScriptHost host;
    FakeGroupTransfers transfers;
};

TEST_F(GroupRequestsTest, RefusalsComeInTheirOrderAndAllowedRequestsSendTheirCommand)
{
    // Each case works on a copy of one of these, so a request that changes its object cannot
    // influence the next case.
    const CGroup owned(QStringLiteral("owned")), joined(QStringLiteral("joined")), bar(QStringLiteral("bar")),
        unknown(QStringLiteral("nowhere"));
    CGroupMemberDetail heir;
    heir.m_strUserID = QStringLiteral("u1");
    // On "owned" this detail names a different group and gives 12. On "joined" the ids agree, so
    // the same detail gets as far as the role and gives 14.
    CGroupDetail other;
    other.m_strGroupID = QStringLiteral("joined");
    CGroupDetail same;
    same.m_strGroupID = QStringLiteral("owned");
    same.m_strGroupName = QStringLiteral("renamed");
    const struct
    {
        const char* what;
        // The calls are kept as functions because the table is run twice, first online and then
        // offline.
        std::function<int()> run;
        int code;
        int command;  // sent when the code is 1
    } cases[] = {
        {"dissolve owned", [&] { return CGroup(owned).Request_DeleteGroup(QString()); }, 1, 420},
        {"dissolve as member", [&] { return CGroup(joined).Request_DeleteGroup(QString()); }, 14, 0},
        {"dissolve unknown", [&] { return CGroup(unknown).Request_DeleteGroup(QString()); }, 13, 0},
        {"config", [&] { return CGroup(joined).Request_GetConfig(); }, 1, 425},
        {"set config of another group", [&] { return CGroup(owned).Request_SetConfig(other, QString()); }, 12,
         0},
        {"set config as member", [&] { return CGroup(joined).Request_SetConfig(other, QString()); }, 14, 0},
        {"set config", [&] { return CGroup(owned).Request_SetConfig(same, QString()); }, 1, 426},
        {"set config with a missing picture",
         [&] { return CGroup(owned).Request_SetConfig(same, QStringLiteral("/no/such.png")); }, 16, 0},
        {"accept applicant", [&] { return CGroup(owned).Request_AcceptApplyGroup(QStringLiteral("x")); }, 1,
         412},
        {"accept without applicant", [&] { return CGroup(owned).Request_AcceptApplyGroup(QString()); }, 10,
         0},
        {"accept as member", [&] { return CGroup(joined).Request_AcceptApplyGroup(QStringLiteral("x")); }, 14,
         0},
        {"reject applicant",
         [&] { return CGroup(owned).Request_RejectApplyGroup(QStringLiteral("x"), QString()); }, 1, 411},
        {"invite a member",
         [&] { return CGroup(owned).Request_InviteGroup({QStringLiteral("u1")}, QString()); }, 7, 0},
        {"invite as member",
         [&] { return CGroup(joined).Request_InviteGroup({QStringLiteral("x")}, QString()); }, 14, 0},
        {"chat bar over 20",
         [&] {
             return CGroup(bar).Request_InviteGroup({QStringLiteral("x"), QStringLiteral("y")}, QString());
         },
         8, 0},
        {"chat bar to 20", [&] { return CGroup(bar).Request_InviteGroup({QStringLiteral("x")}, QString()); },
         1, 405},
        {"kick nobody", [&] { return CGroup(owned).Request_KickMember({}, QString()); }, 6, 0},
        {"kick as member",
         [&] { return CGroup(joined).Request_KickMember({QStringLiteral("u1")}, QString()); }, 14, 0},
        {"kick", [&] { return CGroup(owned).Request_KickMember({QStringLiteral("u1")}, QString()); }, 1, 414},
        {"transfer to nobody",
         [&] { return CGroup(owned).Request_TransferGroup(CGroupMemberDetail(), QString()); }, 6, 0},
        {"transfer", [&] { return CGroup(owned).Request_TransferGroup(heir, QString()); }, 1, 424},
        {"admin without id",
         [&] { return CGroup().Request_SetAdminGroup(QStringLiteral("owned"), QString(), QString()); }, 11,
         0},
        {"admin as member",
         [&] {
             // The group comes from the id argument, so an empty CGroup will do and the role
             // checked is the one in "joined".
             return CGroup().Request_SetAdminGroup(QStringLiteral("joined"), QStringLiteral("u1"), QString());
         },
         14, 0},
        {"cede unknown",
         [&] {
             // An id with no stored group gives 13 here, as it does for dissolving, whereas
             // leaving such a group gives 5.
             return CGroup().Request_CedeGroup(QStringLiteral("nowhere"), QStringLiteral("u1"), QString());
         },
         13, 0},
        {"owner leaves", [&] { return CGroup(owned).Request_QuitGroup(); }, 15, 0},
        {"member leaves", [&] { return CGroup(joined).Request_QuitGroup(); }, 1, 413},
        {"leave unknown", [&] { return CGroup(unknown).Request_QuitGroup(); }, 5, 0},
    };
    for (const auto& c : cases) {
        // Clearing before each case limits the count to that case's own calls. An allowed request
        // must send its command exactly once, so a double send fails as well.
        host.ClearCalls();
        EXPECT_EQ(c.run(), c.code) << c.what;
        EXPECT_EQ(Commands(c.command), c.code == 1 ? 1 : 0) << c.what;
    }
    // Offline comes before every other refusal.
    CUser::GetInstance()->Init(QStringLiteral("sys-me"), QStringLiteral("me"), QStringLiteral("tok"), 8);
    // One clearing before the loop is enough, since no case may send anything now.
    host.ClearCalls();
    for (const auto& c : cases)
        EXPECT_EQ(c.run(), 18) << c.what;
    // Looks at every recorded ExecuteCommand, not just the id listed for a case.
    EXPECT_TRUE(host.CallsOf("ExecuteCommand").empty());
}

TEST_F(GroupRequestsTest, InviteesWaitAsPendingRowsOutsideTheMemberList)
{
    ASSERT_EQ(
        CGroup(QStringLiteral("owned")).Request_InviteGroup({QStringLiteral("new")}, QStringLiteral("hi")),
        1);
    // The CGroup that sent the invitation is already gone, so this object has to find the pending
    // state from the two ids.
    const CGroupMember pending(QStringLiteral("owned"), QStringLiteral("new"));
    // A pending invitee has no affiliation and is marked "invite", and the member check below must
    // not accept it.
    EXPECT_EQ(pending.GetMemberCode(), Affiliation_None);
    EXPECT_EQ(pending.GetMemberProceeding(), QStringLiteral("invite"));
    EXPECT_FALSE(CGroup(QStringLiteral("owned")).IsValidMemberByUserID(QStringLiteral("new")));
}

TEST_F(GroupRequestsTest, NewLogoIsUploadedFirstAndSubmittedWhenItsUploadEnds)
{
    const QString picture = FilePath(QStringLiteral("chosen.jpg"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("picture");
    // Closing flushes the bytes to disk before the request copies the file.
    file.close();
    CGroupDetail detail;
    detail.m_strGroupID = QStringLiteral("owned");
    detail.m_strGroupName = QStringLiteral("With logo");
    // The code is 1 although no configuration has gone out yet. Without a picture, the same
    // request sends 426 at once.
    ASSERT_EQ(CGroup(QStringLiteral("owned")).Request_SetConfig(detail, picture), 1);
    EXPECT_EQ(Commands(426), 0);
    ASSERT_EQ(transfers.uploads.size(), 1);
    // The copy takes the group id as its name and keeps the picture's extension: chosen.jpg
    // becomes owned.jpg. The upload reads this copy, not the chosen file.
    const QString copy =
        GetClientPath(kPathUserTemp, QStringLiteral("me")) + QStringLiteral("Group/owned.jpg");
    EXPECT_EQ(transfers.uploads[0].path, copy);
    EXPECT_TRUE(QFile::exists(copy));

    UploadFileResultInfo result;
    // The context from the upload is handed back unchanged, so that the result belongs to the
    // configuration still waiting.
    result.m_context = transfers.uploads[0].context;
    result.m_result = UploadFileResult_Success;
    result.m_strDownloadUrl = QStringLiteral("http://files/owned.jpg");
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out << result;
    // The event queue takes ownership of the event, so it must be on the heap and is not deleted
    // here. sendPostedEvents delivers it at once, with no event loop running, so the command can
    // be counted on the next line.
    QCoreApplication::postEvent(mgr, new KovBaseEvent(0x7006, 1000, body));
    QCoreApplication::sendPostedEvents(mgr);
    EXPECT_EQ(Commands(426), 1);

    // A group id that names no single file gets no temporary copy.
    CGroupDetail hostile;
    hostile.m_strGroupID = QStringLiteral("../x");
    // Calls the upload step directly. The upload count staying at 1 shows that the refusal came
    // before any transfer began.
    EXPECT_FALSE(CGroup::UpLoadGroupLogo(picture, hostile));
    EXPECT_EQ(transfers.uploads.size(), 1);
}

}  // namespace
