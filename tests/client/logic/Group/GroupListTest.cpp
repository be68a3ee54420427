// The own group list: the request, and its answer against the stored groups (stored, refreshed,
// deleted or marked deleted), with a failed or malformed answer changing nothing stored.
#include "client/core/KovBaseEvent.h"
#include "client/db/DBAPI.h"
#include "client/db/DBGroup.h"
#include "client/db/DBMessage.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Login/GroupLoginHooks.h"
#include "tests/client/logic/Group/GroupTestSupport.h"
#include "tests/platform/compframe/ScriptHost.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

namespace {

class GroupListTest : public grouptest::ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        QObject::connect(mgr, &CGroupMgr::Response_GetGroupList, [this](const QString& e) { answers << e; });
        // Two stored groups the next list will not name: g1 is owned, g2 only joined; each has a
        // message and a chat session.
        for (const char* id : {"g1", "g2"}) {
            GroupInfoRow row;
            row.groupID = QString::fromLatin1(id);
            row.groupName = row.groupID;
            row.affiliation = QStringLiteral("member");
            row.groupType = 1;
            ASSERT_EQ(DBGroup::DB_Group_SaveSingleGroupInfo(QString(), row), 1);
            GroupMemberRow self;
            self.groupID = row.groupID;
            self.memberUserID = QStringLiteral("me");
            self.affiliation =
                row.groupID == QLatin1String("g1") ? QStringLiteral("owner") : QStringLiteral("member");
            ASSERT_EQ(DBGroup::DB_Group_SaveGroupSingleMemberInfo(QString(), self), 1);
            GroupMsgRecord message;
            message.msgID = QStringLiteral("m-") + row.groupID;
            message.groupID = row.groupID;
            message.memberUserID = QStringLiteral("bob");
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
        ASSERT_TRUE(mgr->Init());
    }
    // Posts the answer to the manager as the group callbacks do and lets the event loop deliver it.
    void Answer(const char* body)
    {
        QCoreApplication::postEvent(mgr, new KovBaseEvent(0x500E, 1000, QByteArray(body)));
        QCoreApplication::sendPostedEvents(mgr);
    }
    static int Messages(const QString& groupId)
    {
        QList<GroupMsgRecord> rows;
        DBMessage::DB_MSG_GetGroupMsgRecord(QString(), groupId, rows, 100, 0);
        return rows.size();
    }
    static int Sessions(const QString& groupId)
    {
        QList<MessageSessionRow> rows;
        DBMessage::DB_MSG_GetMsgSessionRecord(QString(), groupId, 2, rows);
        return rows.size();
    }
    static GroupInfoRow Stored(const QString& groupId)
    {
        GroupInfoRow row;
        DBGroup::DB_Group_GetSingleGroupInfo(QString(), row, groupId);
        return row;
    }

    QStringList answers;
};

TEST_F(GroupListTest, AnswerStoresListedGroupsAndDealsWithTheOnesItNoLongerNames)
{
    ASSERT_EQ(mgr->GetAllGroupIDs(), (QStringList{"g1", "g2"}));
    Answer(
        "<group><query>"
        "<item jid=\"g3@group.mirel.test\" type=\"fixed\" fixtype=\"close\" affiliation=\"member\" "
        "pcpolicy=\"3\"><groupname>it's \"三\"</groupname><owner jid=\"alice@mirel.test\"><nick>A</nick>"
        "</owner></item>"
        "<item jid=\"g4@group.mirel.test\" type=\"session\" affiliation=\"none\" proceeding=\"apply\">"
        "<groupname>applied</groupname></item></query></group>");

    EXPECT_TRUE(mgr->IsGroupListReceived());
    EXPECT_EQ(answers, QStringList{QString()});
    EXPECT_TRUE(answers.at(0).isNull());
    // Listed: stored; joined groups enter the map, an application only the store.
    EXPECT_EQ(mgr->GetAllGroupIDs(), QStringList{"g3"});
    const CGroupSummary g3 = mgr->GetGroupSummary(QStringLiteral("g3"));
    EXPECT_EQ(g3.m_strGroupName, QStringLiteral("it's \"三\""));
    EXPECT_EQ(g3.m_nGroupType, GroupType_Closed);
    EXPECT_EQ(Stored(QStringLiteral("g3")).recvPolicy, 2);
    EXPECT_EQ(Stored(QStringLiteral("g4")).proceeding, QStringLiteral("apply"));
    GroupMemberRow owner, self;
    DBGroup::DB_Group_GetGroupSingleMemberInfo(QString(), owner, QStringLiteral("alice"),
                                               QStringLiteral("g3"));
    EXPECT_EQ(owner.affiliation, QStringLiteral("owner"));
    EXPECT_EQ(owner.memberNick, QStringLiteral("A"));
    DBGroup::DB_Group_GetGroupSingleMemberInfo(QString(), self, QStringLiteral("me"), QStringLiteral("g3"));
    EXPECT_EQ(self.affiliation, QStringLiteral("member"));
    EXPECT_FALSE(self.memberNick.isEmpty());

    // No longer listed: the owned group is gone with its messages and session; the joined one is
    // marked deleted, keeps its messages and loses its session.
    EXPECT_TRUE(Stored(QStringLiteral("g1")).groupID.isNull());
    EXPECT_EQ(Messages(QStringLiteral("g1")), 0);
    EXPECT_EQ(Sessions(QStringLiteral("g1")), 0);
    EXPECT_EQ(Stored(QStringLiteral("g2")).delFlag, 1);
    EXPECT_EQ(Messages(QStringLiteral("g2")), 1);
    EXPECT_EQ(Sessions(QStringLiteral("g2")), 0);

    // The next login leaves the deleted group out.
    ASSERT_TRUE(mgr->Init());
    EXPECT_EQ(mgr->GetAllGroupIDs(), QStringList{"g3"});
}

TEST_F(GroupListTest, FailedOrMalformedAnswersChangeNothingStored)
{
    for (const char* body :
         {"<group><error-code>500</error-code><query/></group>", "<group><to>me</to></group>", "<gro", ""}) {
        answers.clear();
        Answer(body);
        EXPECT_TRUE(mgr->IsGroupListReceived()) << body;
        ASSERT_EQ(answers.size(), 1) << body;
        EXPECT_FALSE(answers.at(0).isNull()) << body;
        EXPECT_EQ(mgr->GetAllGroupIDs(), (QStringList{"g1", "g2"})) << body;
        EXPECT_FALSE(Stored(QStringLiteral("g1")).groupID.isNull()) << body;
        EXPECT_NE(Stored(QStringLiteral("g2")).delFlag, 1) << body;
        EXPECT_EQ(Sessions(QStringLiteral("g2")), 1) << body;
    }
    EXPECT_EQ(answers.at(0), QStringLiteral("-1"));
    // Other group events are not the list's.
    QCoreApplication::postEvent(mgr, new KovBaseEvent(0x5016, 1000, QByteArray("<group><query/></group>")));
    QCoreApplication::sendPostedEvents(mgr);
    EXPECT_EQ(mgr->GetAllGroupIDs(), (QStringList{"g1", "g2"}));
}

TEST_F(GroupListTest, RequestGoesAsCommand421AndAFailureCountsTheListAsIn)
{
    compframe::ScriptHost host;
    ASSERT_TRUE(GroupLoginHooks::Get().requestGroupList);
    GroupLoginHooks::Get().requestGroupList();
    auto calls = host.CallsOf("ExecuteCommand");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].id, 421);
    EXPECT_NE(grouptest::Flat(grouptest::Doc(calls[0].input)).find("<from>me@mirel.test/pc</from>"),
              std::string::npos);
    EXPECT_FALSE(mgr->IsGroupListReceived());

    host.SetCommandAnswer(kGroupServiceId, 421, -1, std::string());
    EXPECT_EQ(mgr->Request_GetGroupList(Affiliation_Owner), 2);
    EXPECT_TRUE(mgr->IsGroupListReceived());
    calls = host.CallsOf("ExecuteCommand");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[1].input.find("affiliation=\"owner\""), std::string::npos);
}

}  // namespace
