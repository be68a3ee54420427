// The group manager's maps: the summary map loaded from the stored groups at login, with the
// stored logo rule, and the presence, policy and tree-group helpers.
#include "client/core/KovPathFunctions.h"
#include "client/db/DBAPI.h"
#include "client/db/DBGroup.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Login/GroupLoginHooks.h"
#include "tests/client/logic/Group/GroupTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks what the manager keeps in memory against the stored rows it is built from. Store writes
// group rows, Init or UpdateGroupSummaryFromDB turns them into summaries, and the getters read
// those. Presence, message policies and tree groups are set directly on the manager and have a
// life of their own: Init leaves presence alone, and a missing entry gives a default, not an
// error.
class CGroupMgrTest : public grouptest::ManagerFixture
{
protected:
    // dbType is the number used in the database, not a GroupType value: the tests read 0 back as
    // GroupType_ChatBar, 1 as GroupType_Closed and 2 as GroupType_Open. The creation time and
    // member type are the same for each row.
    static void Store(const char* id, const char* affiliation, int dbType, int delFlag = 0,
                      const char* face = "", const char* faceUrl = "")
    {
        GroupInfoRow row;
        row.groupID = QString::fromUtf8(id);
        row.groupName = QStringLiteral("name-") + row.groupID;
        row.affiliation = QString::fromLatin1(affiliation);
        row.groupType = dbType;
        row.delFlag = delFlag;
        row.face = QString::fromUtf8(face);
        row.faceURL = QString::fromUtf8(faceUrl);
        row.creatTime = QStringLiteral("2026-01-01 10:00:00");
        row.myType = QStringLiteral("vip");
        ASSERT_EQ(DBGroup::DB_Group_SaveSingleGroupInfo(QString(), row), 1);
    }
};

TEST_F(CGroupMgrTest, InitLoadsTheJoinedGroupsWithTheirStoredLogo)
{
    Store("g1", "owner", 1);
    Store("g2", "member", 1, 1);  // removed or dissolved
    Store("g3", "none", 2);       // applied to, not joined
    Store("g4", "member", 0, 0, "PortraitID_3.jpg");
    Store("g5", "admin", 2, 0, "logo.png", "http://pic/5");
    Store("g6", "member", 2, 0, "../../evil.png", "http://pic/6");
    // Set before Init on purpose: the check after the load can then tell whether Init cleared the
    // presence.
    mgr->SetMemberPresence(QStringLiteral("g1"), QStringLiteral("bob"), 1);

    ASSERT_TRUE(mgr->Init());
    // Loading stored groups does not count as receiving the list, so the flag stays false although
    // the map is already filled.
    EXPECT_FALSE(mgr->IsGroupListReceived());
    // Of six rows four remain: g2 falls out by its delete flag and g3 by its affiliation "none".
    // g6 stays in spite of its bad face, which costs it only the logo path. The comparison
    // includes the order, here by ID.
    EXPECT_EQ(mgr->GetAllGroupIDs(), (QStringList{"g1", "g4", "g5", "g6"}));
    EXPECT_FALSE(mgr->IsGroupExist(QStringLiteral("g2")));
    EXPECT_FALSE(mgr->IsGroupExist(QStringLiteral("g3")));

    const CGroupSummary g1 = mgr->GetGroupSummary(QStringLiteral("g1"));
    EXPECT_EQ(g1.m_strGroupName, QStringLiteral("name-g1"));
    EXPECT_EQ(g1.m_nGroupType, GroupType_Closed);
    EXPECT_EQ(g1.m_nAffiliation, Affiliation_Owner);
    EXPECT_EQ(g1.m_strCreateTime, QStringLiteral("2026-01-01 10:00:00"));
    EXPECT_EQ(g1.m_strMemberType, QStringLiteral("vip"));
    EXPECT_TRUE(g1.m_strLogoPath.isEmpty());

    const CGroupSummary g4 = mgr->GetGroupSummary(QStringLiteral("g4"));
    EXPECT_EQ(g4.m_nGroupType, GroupType_ChatBar);
    // The row holds "PortraitID_3.jpg", but a built-in portrait is always given as .png. The same
    // corrected name serves as URL and as file name in the portrait folder.
    EXPECT_EQ(g4.m_strLogoURL, QStringLiteral("PortraitID_3.png"));
    EXPECT_EQ(g4.m_strLogoPath, GetClientPath(kPathGroupPortrait) + "PortraitID_3.png");

    const CGroupSummary g5 = mgr->GetGroupSummary(QStringLiteral("g5"));
    EXPECT_EQ(g5.m_strLogoURL, QStringLiteral("http://pic/5"));
    // A picture of the group's own keeps its name and extension and lies in a folder chosen by
    // both the user and the group.
    EXPECT_EQ(g5.m_strLogoPath, GetClientPath(kPathUserGroupFace, "me", "g5") + "logo.png");
    // A stored face that is not one file name points nowhere.
    EXPECT_TRUE(mgr->GetGroupSummary(QStringLiteral("g6")).m_strLogoPath.isEmpty());

    // Only the closed groups the user owns.
    EXPECT_EQ(mgr->GetGroupIDsByType(GroupType_Closed, Affiliation_Owner), QStringList{"g1"});
    // Presence and policies are not the stored groups': Init keeps them.
    EXPECT_EQ(mgr->GetMemberPresence(QStringLiteral("g1"), QStringLiteral("bob")), 1);

    // The login's entry point is the manager's Init.
    mgr->Reset();
    // The map is reset first, so the four groups below must come from the hook's own load. The
    // hook is checked before the call, since it may be unset.
    ASSERT_TRUE(GroupLoginHooks::Get().init);
    GroupLoginHooks::Get().init();
    EXPECT_EQ(mgr->GetAllGroupIDs().size(), 4);
}

TEST_F(CGroupMgrTest, HelpersAndTheirDefaults)
{
    EXPECT_EQ(mgr->GetMemberPresence(QStringLiteral("g1"), QStringLiteral("nobody")), 8);
    mgr->SetMemberPresence(QStringLiteral("g1"), QStringLiteral("zero"), 0);
    // A stored 0 reads back as 8, just like no entry at all: 0 counts as "no presence known".
    EXPECT_EQ(mgr->GetMemberPresence(QStringLiteral("g1"), QStringLiteral("zero")), 8);
    EXPECT_EQ(mgr->GetGroupMsgPolicy(QStringLiteral("unknown")), 0);
    mgr->SetGroupMsgPolicy(QStringLiteral("g1"), 5);
    EXPECT_EQ(mgr->GetGroupMsgPolicy(QStringLiteral("g1")), 5);
    mgr->RemoveGroupMsgPolicy(QStringLiteral("g1"));
    EXPECT_EQ(mgr->GetGroupMsgPolicy(QStringLiteral("g1")), 0);
    // An unknown group gives a blank summary and no failure, so callers have to look at the group
    // ID to tell whether it was found.
    EXPECT_EQ(mgr->GetGroupSummary(QStringLiteral("none")).m_strGroupID, QString());
    EXPECT_TRUE(mgr->GetTreeGroupItem(QStringLiteral("t1")).groupid.isEmpty());

    CTreeGroupItem tree;
    tree.groupid = QStringLiteral("t1");
    tree.groupname = QStringLiteral("部门");
    mgr->InsertTreeGroup(tree);
    tree.groupname = QStringLiteral("新部门");
    // The same ID with a new name replaces the entry: one ID remains and it carries the second
    // name.
    mgr->InsertTreeGroup(tree);
    EXPECT_EQ(mgr->GetAllTreeGroupIDs(), QStringList{"t1"});
    EXPECT_EQ(mgr->GetTreeGroupItem(QStringLiteral("t1")).groupname, QStringLiteral("新部门"));
    mgr->RemoveTreeGroup(QStringLiteral("t1"));
    EXPECT_TRUE(mgr->GetAllTreeGroupIDs().isEmpty());

    // The stored members' presence goes with their group; others stay.
    Store("g1", "member", 2);
    // The members are stored as well as given a presence, because RemoveGroupPresence clears the
    // presence of the group's stored members.
    for (const char* id : {"bob", "carol"}) {
        GroupMemberRow member;
        member.groupID = QStringLiteral("g1");
        member.memberUserID = QString::fromLatin1(id);
        member.affiliation = QStringLiteral("member");
        ASSERT_EQ(DBGroup::DB_Group_SaveGroupSingleMemberInfo(QString(), member), 1);
        mgr->SetMemberPresence(QStringLiteral("g1"), member.memberUserID, 1);
    }
    // The same user in a second group shows that presence is kept per group and user: bob loses it
    // in g1 and keeps it in g2.
    mgr->SetMemberPresence(QStringLiteral("g2"), QStringLiteral("bob"), 1);
    mgr->RemoveGroupPresence(QStringLiteral("g1"));
    EXPECT_EQ(mgr->GetMemberPresence(QStringLiteral("g1"), QStringLiteral("bob")), 8);
    EXPECT_EQ(mgr->GetMemberPresence(QStringLiteral("g1"), QStringLiteral("carol")), 8);
    EXPECT_EQ(mgr->GetMemberPresence(QStringLiteral("g2"), QStringLiteral("bob")), 1);

    // A stored group's summary replaces the one in the map; an unnamed group shows its id; a group
    // that is not stored is refused. Names with quotes come back as stored.
    GroupInfoRow row;
    row.groupID = QStringLiteral("g7");
    row.groupName = QStringLiteral("it's \"ours\"");
    row.affiliation = QStringLiteral("member");
    row.groupType = 2;
    ASSERT_EQ(DBGroup::DB_Group_SaveSingleGroupInfo(QString(), row), 1);
    // No Init runs after the row is saved, so the summary of g7 can only have come into the map
    // through this call.
    EXPECT_TRUE(mgr->UpdateGroupSummaryFromDB(QStringLiteral("g7")));
    EXPECT_EQ(mgr->GetGroupSummary(QStringLiteral("g7")).m_strGroupName, QStringLiteral("it's \"ours\""));
    EXPECT_EQ(mgr->GetGroupSummary(QStringLiteral("g7")).m_nGroupType, GroupType_Open);
    // The row is used again with only the ID and the name changed. With an empty name the summary
    // must show "g8", so that a list never has a blank entry for it.
    row.groupID = QStringLiteral("g8");
    row.groupName = QStringLiteral("");
    ASSERT_EQ(DBGroup::DB_Group_SaveSingleGroupInfo(QString(), row), 1);
    EXPECT_TRUE(mgr->UpdateGroupSummaryFromDB(QStringLiteral("g8")));
    EXPECT_EQ(mgr->GetGroupSummary(QStringLiteral("g8")).m_strGroupName, QStringLiteral("g8"));
    EXPECT_FALSE(mgr->UpdateGroupSummaryFromDB(QStringLiteral("missing")));
    // The refused update must not leave an empty summary behind in the map either.
    EXPECT_FALSE(mgr->IsGroupExist(QStringLiteral("missing")));
}

}  // namespace
