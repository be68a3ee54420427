// The group object: a group loaded from its stored row with its members, the stored logo rule in
// both directions, the counts of online members and the owner, and the read flags of its messages.
#include "client/core/KovPathFunctions.h"
#include "client/db/DBGroup.h"
#include "client/db/DBMessage.h"
#include "client/logic/Group/CGroup.h"
#include "tests/client/logic/Group/GroupTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Covers the way of a group between its database row and the CGroup object. StoreGroup and
// StoreMember write rows that the constructor loads, Save2DB writes a detail back, and StoredRow
// reads the raw row past the object, so both directions can be checked apart. The last test fills
// groups in memory for the counts, then works on stored messages through static methods that need
// only a group ID.
class CGroupTest : public grouptest::ManagerFixture
{
protected:
    static void StoreGroup(const char* id, const QString& face, const QString& name = QString())
    {
        GroupInfoRow row;
        row.groupID = QString::fromLatin1(id);
        row.groupName = name;
        row.face = face;
        row.faceURL = QStringLiteral("http://logos/") + row.groupID;
        row.groupType = 1;
        row.recvPolicy = 2;
        row.maxMembers = 200;
        row.affiliation = QStringLiteral("owner");
        ASSERT_EQ(DBGroup::DB_Group_SaveSingleGroupInfo(QString(), row), 1);
    }
    static void StoreMember(const char* group, const QString& user, const char* affiliation)
    {
        GroupMemberRow row;
        row.groupID = QString::fromLatin1(group);
        row.memberUserID = user;
        row.memberNick = QStringLiteral("nick-") + user;
        row.affiliation = QString::fromLatin1(affiliation);
        ASSERT_EQ(DBGroup::DB_Group_SaveGroupSingleMemberInfo(QString(), row), 1);
    }
    // Gives the row as stored, without the logo and type rules that CGroup applies on loading.
    // Without a matching row the defaults come back.
    static GroupInfoRow StoredRow(const char* id)
    {
        GroupInfoRow row;
        DBGroup::DB_Group_GetSingleGroupInfo(QString(), row, QString::fromLatin1(id));
        return row;
    }
};

TEST_F(CGroupTest, LoadsDetailAndTheMembersThatJoined)
{
    StoreGroup("g1", QString());
    StoreMember("g1", QStringLiteral("me"), "owner");
    // An "error" affiliation still counts as a member and loads as 0, while "none" means not
    // joined. So ann is in the list below and inv is not.
    StoreMember("g1", QStringLiteral("ann"), "error");
    StoreMember("g1", QStringLiteral("inv"), "none");

    CGroup group(QStringLiteral("g1"));
    EXPECT_EQ(group.GetGroupID(), "g1");
    EXPECT_EQ(group.GetGroupName(), "g1");  // an empty name shows the id
    EXPECT_EQ(group.GetAffiliation(), Affiliation_Owner);
    EXPECT_EQ(group.GetMsgPolicy(), DBValueToMsgPolicy(2));
    EXPECT_EQ(group.GetDetail().m_nMaxMembers, -1);  // never read back
    EXPECT_EQ(group.GetAllMembersID(), (QStringList{"ann", "me"}));
    EXPECT_EQ(group.GetMemberList().value("ann").m_nAffiliation, 0);
    // The own presence comes from CUser, as nothing has set one for "me" in the manager.
    EXPECT_EQ(group.GetMemberList().value("me").m_nPresence, CUser::GetInstance()->GetMyStatus());
    EXPECT_TRUE(group.IsValidMemberByUserID("me"));
    EXPECT_FALSE(group.IsValidMemberByUserID("inv"));

    CGroup missing(QStringLiteral("nowhere"));
    EXPECT_TRUE(missing.GetGroupID().isEmpty());
    EXPECT_EQ(missing.GetTotalNumber(), 0);

    // The stored members of a tree group keep "error" rows and carry the default head.
    QVector<CGroupMemberSummary> stored;
    ASSERT_TRUE(CGroup::GetMemberListInfo(QStringLiteral("g1"), &stored));
    // ann and me, without inv. The assertion also guards the access to the first element below.
    ASSERT_EQ(stored.size(), 2);
    EXPECT_TRUE(stored[0].m_strLogoPath.endsWith("Friend_DefaultHead_0.png"));
}

TEST_F(CGroupTest, StoredLogoRoundTripsAndNeverLeavesItsFolder)
{
    StoreGroup("gp", QStringLiteral("PortraitID_7.jpg"));
    CGroup portrait(QStringLiteral("gp"));
    EXPECT_EQ(portrait.GetGroupLogoPath(), GetClientPath(kPathGroupPortrait) + "PortraitID_7.png");
    EXPECT_EQ(portrait.GetGroupLogoURL(), "PortraitID_7.png");
    // Saving what was loaded must undo the loading: the full path shrinks to its file name, and
    // the URL, which is only the portrait's name, is stored as empty. The row began with .jpg and
    // an address, and now holds "PortraitID_7.png" and none.
    ASSERT_TRUE(CGroup::Save2DB(portrait.GetDetail()));
    EXPECT_EQ(StoredRow("gp").face, "PortraitID_7.png");
    EXPECT_EQ(StoredRow("gp").faceURL, "");

    StoreGroup("gf", QStringLiteral("GroupLogo.jpg"));
    CGroup file(QStringLiteral("gf"));
    EXPECT_EQ(
        file.GetGroupLogoPath(),
        GetClientPath(kPathUserGroupFace, QStringLiteral("me"), QStringLiteral("gf")) + "GroupLogo.jpg");

    // A stored face or group id that is no single name gives no logo path.
    StoreGroup("gx", QStringLiteral("../../x.jpg"));
    EXPECT_TRUE(CGroup(QStringLiteral("gx")).GetGroupLogoPath().isEmpty());
    // The group ID is itself a folder name in the logo path, so ".." would climb out even with a
    // harmless face. Both parts have to be checked.
    StoreGroup("..", QStringLiteral("GroupLogo.jpg"));
    EXPECT_TRUE(CGroup(QStringLiteral("..")).GetGroupLogoPath().isEmpty());

    // A session group stores as type 0 and loads back as a session; policy 0 keeps the stored one.
    CGroupDetail session = file.GetDetail();
    // The detail is a copy of the loaded group, so only the type and the policy differ. The row
    // goes from type 1 to 0, while policy 0 means "not given" and leaves the 2 that StoreGroup
    // wrote.
    session.m_nGroupType = GroupType_ChatBar;
    session.m_nMsgPolicy = 0;
    ASSERT_TRUE(CGroup::Save2DB(session));
    EXPECT_EQ(StoredRow("gf").groupType, 0);
    EXPECT_EQ(StoredRow("gf").recvPolicy, 2);
    EXPECT_EQ(CGroup(QStringLiteral("gf")).GetGroupType(), GroupType_ChatBar);
}

TEST_F(CGroupTest, OnlineCountOwnerAndReadFlags)
{
    // The same three members are counted twice, with the owner once the own user and once a
    // stranger. Presence 7 is online, 8 offline and 6 invisible: a and me give 2, but with zed
    // only a counts and gives 1.
    for (const char* other : {"me", "zed"}) {
        CGroup group;
        const struct
        {
            const char* user;
            int presence;
            int affiliation;
        } members[] = {
            {"a", 7, Affiliation_Member}, {"b", 8, Affiliation_Admin}, {other, 6, Affiliation_Owner}};
        for (const auto& m : members) {
            CGroupMemberSummary summary;
            summary.m_strUserID = QString::fromLatin1(m.user);
            summary.m_nPresence = m.presence;
            summary.m_nAffiliation = m.affiliation;
            group.InsertMember(summary);
        }
        // Invisible counts as online only for the own user.
        EXPECT_EQ(group.GetOnlineNumber(), QLatin1String(other) == "me" ? 2 : 1) << other;
        EXPECT_EQ(group.GetOwnerSummary().m_strUserID, other);
        group.RemoveMember(QString::fromLatin1(other));
        // b is an admin, not an owner. The result is no proof of ownership, so a caller that needs
        // the real owner has to check the affiliation too.
        EXPECT_EQ(group.GetOwnerSummary().m_strUserID, "b");  // no owner: the last one visited
    }
    EXPECT_TRUE(CGroup().GetOwnerSummary().m_strUserID.isEmpty());

    for (const char* id : {"g1", "g1", "g2"}) {
        // The counter outlives each pass, giving m1, m2 and m3 with times one second apart. The
        // two messages of g1 are thus separate rows and cannot replace each other.
        static int n = 0;
        GroupMsgRecord message;
        message.msgID = QStringLiteral("m%1").arg(++n);
        message.groupID = QString::fromLatin1(id);
        message.memberUserID = QStringLiteral("bob");
        message.msgTime = QStringLiteral("2026-01-01 10:00:0%1").arg(n);
        message.msgType = 1;
        message.msgContent = QStringLiteral("hi");
        // With flag 1 a stored message counts as unread.
        message.msgRecvFlag = 1;
        ASSERT_EQ(DBMessage::DB_MSG_SaveGroupMsgRecord(QString(), message.groupID, message), 1);
    }
    EXPECT_EQ(CGroup::GetUnReadMsgNum(QStringLiteral("g1")), 2);
    // Marks the whole group at once: g1 falls from 2 to 0, and the one message of g2 must stay
    // unread.
    CGroup::SetMsgRecvFlag(QStringLiteral("g1"));
    EXPECT_EQ(CGroup::GetUnReadMsgNum(QStringLiteral("g1")), 0);
    EXPECT_EQ(CGroup::GetUnReadMsgNum(QStringLiteral("g2")), 1);
}

}  // namespace
