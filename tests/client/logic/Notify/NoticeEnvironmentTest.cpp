// The default environment of the pending events answers the group questions from the group
// manager and the stored groups and messages.
#include "client/db/DBGroup.h"
#include "client/db/DBMessage.h"
#include "client/logic/Notify/NoticeEnvironment.h"
#include "tests/client/logic/Group/GroupTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks the real environment against a real group manager and stores instead of fakes. A group
// and a message are saved and the manager loads its summaries; the environment is then asked for
// name, policy, detail and unread messages, including for an unknown group.
class NoticeEnvironmentGroups : public grouptest::ManagerFixture
{
};

TEST_F(NoticeEnvironmentGroups, AnswersFromTheGroupManagerAndTheStores)
{
    GroupInfoRow row;
    row.groupID = QStringLiteral("g1");
    row.groupName = QStringLiteral("Team");
    row.groupType = 1;
    ASSERT_EQ(DBGroup::DB_Group_SaveSingleGroupInfo(QString(), row), 1);
    GroupMsgRecord message;
    message.msgID = QStringLiteral("m1");
    message.groupID = QStringLiteral("g1");
    message.memberUserID = QStringLiteral("bob");
    message.msgTime = QStringLiteral("2026-01-01 10:00:00");
    message.msgType = 1;
    message.msgContent = QStringLiteral("hi");
    message.msgRecvFlag = 1;
    ASSERT_EQ(DBMessage::DB_MSG_SaveGroupMsgRecord(QString(), QStringLiteral("g1"), message), 1);
    // The group row has to be saved before this load, and the load has to come before the policy
    // is set on g1.
    ASSERT_TRUE(mgr->LoadGroupSummaryMapFromDB());
    ASSERT_TRUE(mgr->SetGroupMsgPolicy(QStringLiteral("g1"), 3));

    NoticeEnvironment env;
    EXPECT_EQ(env.GetGroupSummary(QStringLiteral("g1")).m_strGroupName, "Team");
    // An unknown group still gives a summary carrying the id asked for, and its policy is 0.
    EXPECT_EQ(env.GetGroupSummary(QStringLiteral("none")).m_strGroupID, "none");
    EXPECT_EQ(env.GetGroupMsgPolicy(QStringLiteral("g1")), 3);
    EXPECT_EQ(env.GetGroupMsgPolicy(QStringLiteral("none")), 0);

    CGroupDetail detail;
    ASSERT_TRUE(env.GetGroupDetail(QStringLiteral("g1"), detail));
    EXPECT_EQ(detail.m_strGroupName, "Team");
    detail.m_strBulletin = QStringLiteral("news");
    env.SaveGroupDetail(detail);
    ASSERT_TRUE(env.GetGroupDetail(QStringLiteral("g1"), detail));
    EXPECT_EQ(detail.m_strBulletin, "news");
    EXPECT_FALSE(env.GetGroupDetail(QStringLiteral("none"), detail));
    // The failed lookup also overwrites the caller's detail: the id is now `none`, not g1.
    EXPECT_EQ(detail.m_strGroupID, "none");

    const QList<CMessage> unread = env.GetUnReadGroupMsgRecord(QStringLiteral("g1"));
    ASSERT_EQ(unread.size(), 1);
    EXPECT_EQ(unread[0].m_strMsgID, "m1");
    // Marks the whole group as read, so message m1 no longer counts as unread.
    env.SetGroupMsgRecvFlag(QStringLiteral("g1"));
    EXPECT_TRUE(env.GetUnReadGroupMsgRecord(QStringLiteral("g1")).isEmpty());
}

}  // namespace
