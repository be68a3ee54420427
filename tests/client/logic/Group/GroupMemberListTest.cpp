// Member lists and presence: the pages of a member list stored and announced, the next page asked
// for after a full one, the last page completing the list (stale rows deleted), a list that never
// ends stopped, failed answers; presence requests in batches and their answers.
#include "client/core/KovBaseEvent.h"
#include "client/db/DBGroup.h"
#include "client/logic/Group/CGroup.h"
#include "tests/client/logic/Group/GroupTestSupport.h"
#include "tests/platform/compframe/ScriptHost.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

namespace {

// Plays the group service for a single group, g1. Answers are posted as XML, the pages and the
// completion that the manager announces are collected in pages and done, and the requests for
// further pages are read from the calls recorded by host.
class GroupMemberListTest : public grouptest::ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        GroupInfoRow row;
        row.groupID = QStringLiteral("g1");
        row.groupName = QStringLiteral("Team");
        row.groupType = 1;
        ASSERT_EQ(DBGroup::DB_Group_SaveSingleGroupInfo(QString(), row), 1);
        // Loads the row just stored into the manager's map. Without it g1 would be unknown and a
        // request for its members refused with 13, like the group "other" in the first test.
        ASSERT_TRUE(mgr->LoadGroupSummaryMapFromDB());
        QObject::connect(mgr, &CGroupMgr::Response_GetPartMember,
                         [this](const QString&, const GroupMemberVec& page) { pages << page.size(); });
        // The reason is empty on success, so a completed list reads "g1 0 " with a trailing space.
        QObject::connect(mgr, &CGroupMgr::Response_GetGroupMember,
                         [this](const QString& g, int error, const QString& reason) {
                             done << QStringLiteral("%1 %2 %3").arg(g).arg(error).arg(reason);
                         });
    }
    void Post(int event, const QString& body)
    {
        QCoreApplication::postEvent(mgr, new KovBaseEvent(event, 1000, body.toUtf8()));
        QCoreApplication::sendPostedEvents(mgr);
    }
    // A page answer naming `users`.
    static QString Page(int page, int size, const QStringList& users)
    {
        QString items;
        for (const QString& u : users)
            items += QStringLiteral(
                         "<item jid=\"%1@mirel.test\" affiliation=\"member\"><groupnick>%1</groupnick>"
                         "<show>away</show></item>")
                         .arg(u);
        // The items are inserted last, so a percent sign in them could not be taken for a
        // placeholder by a later arg call.
        return QStringLiteral(
                   "<group><from>g1@group.mirel.test</from><app-extend>pageid=%1,pagesize=%2"
                   "</app-extend><query>%3</query></group>")
            .arg(page)
            .arg(size)
            .arg(items);
    }
    static QStringList Stored()
    {
        QList<GroupMemberRow> rows;
        DBGroup::DB_Group_GetGroupMembersInfo(QString(), rows, QStringLiteral("g1"));
        QStringList ids;
        for (const GroupMemberRow& r : rows)
            ids << r.memberUserID;
        // Sorted, so that comparisons do not depend on the order in which the database returns the
        // rows.
        ids.sort();
        return ids;
    }

    // The commands sent to the group service (the login's own components are left out).
    std::vector<compframe::ScriptHost::Call> GroupCalls() const
    {
        std::vector<compframe::ScriptHost::Call> calls;
        for (const auto& call : host.CallsOf("ExecuteCommand"))
            if (call.name == kGroupServiceId)
                calls.push_back(call);
        return calls;
    }

    compframe::ScriptHost host;
    QList<int> pages;
    QStringList done;
};

TEST_F(GroupMemberListTest, PagesAreStoredUntilTheLastCompletesTheList)
{
    // A member left over from an earlier list. It may be deleted only when the new list is
    // complete, since before that a missing name could still be on a later page.
    GroupMemberRow stale;
    stale.groupID = QStringLiteral("g1");
    stale.memberUserID = QStringLiteral("gone");
    stale.affiliation = QStringLiteral("member");
    ASSERT_EQ(DBGroup::DB_Group_SaveGroupSingleMemberInfo(QString(), stale), 1);

    ASSERT_EQ(CGroup(QStringLiteral("g1")).Request_GetMemberList(0, 2), 1);
    // Two users on a page of two: the page is full, so it is stored and announced, and the manager
    // asks for page 1 by itself. The list is not reported as done yet.
    Post(0x5018, Page(0, 2, {"ann", "bob"}));
    EXPECT_EQ(pages, (QList<int>{2}));
    EXPECT_TRUE(done.isEmpty());
    // The presence comes with the page itself, from the show element of each item.
    EXPECT_NE(mgr->GetMemberPresence(QStringLiteral("g1"), QStringLiteral("ann")), 8);
    auto calls = GroupCalls();
    ASSERT_EQ(calls.size(), 2u);  // the first page and the next one
    EXPECT_EQ(calls[1].id, 423);
    EXPECT_NE(calls[1].input.find("pageid=\"1\""), std::string::npos);

    // One user on a page of two is a short page and therefore the last. The list is reported as
    // done and no third request follows.
    Post(0x5018, Page(1, 2, {"cat"}));
    EXPECT_EQ(pages, (QList<int>{2, 1}));
    EXPECT_EQ(done, QStringList{"g1 0 "});
    EXPECT_EQ(Stored(), (QStringList{"ann", "bob", "cat"}));  // "gone" is no member any more
    EXPECT_EQ(GroupCalls().size(), 2u);

    // A group the manager does not know is not asked for.
    EXPECT_EQ(CGroup::Request_GetMemberList(QStringLiteral("other"), 0, 50), 13);
}

TEST_F(GroupMemberListTest, FullPagesThatNameNoNewMemberEndTheList)
{
    // The second page is full as well but repeats the first. Going by size alone the manager would
    // ask on without end, so a page that adds no member closes the list.
    Post(0x5018, Page(0, 2, {"ann", "bob"}));
    Post(0x5018, Page(1, 2, {"ann", "bob"}));
    EXPECT_EQ(GroupCalls().size(), 1u);  // only page 1 was asked for
    EXPECT_EQ(done, QStringList{"g1 0 "});

    // A peer answering full pages of new members forever is stopped at the page cap.
    done.clear();
    // With size 1 and a new user on each page, every page is full and brings somebody new, so only
    // the cap can end the list. The five extra rounds keep the loop finite should the cap fail.
    for (int page = 0; page < CGroupMgr::kMaxMemberPages + 5 && done.isEmpty(); ++page)
        Post(0x5018, Page(page, 1, {QStringLiteral("u%1").arg(page)}));
    EXPECT_EQ(done, QStringList{"g1 0 "});
    // One request comes from the first half of the test. After that each page but the last asks
    // for its successor, so a cap of N pages adds N - 1 requests.
    EXPECT_EQ(int(GroupCalls().size()), 1 + CGroupMgr::kMaxMemberPages - 1);
}

TEST_F(GroupMemberListTest, FailedOrUnpagedAnswersStoreNothing)
{
    Post(0x5018, QStringLiteral("<group><from>g1@group.mirel.test</from><error-code>7</error-code>"
                                "<error-reason>no</error-reason></group>"));
    EXPECT_EQ(done, QStringList{"g1 7 no"});
    // Without app-extend the page cannot be placed in a list, so the member in it is neither
    // stored nor announced.
    Post(0x5018, QStringLiteral("<group><from>g1@group.mirel.test</from><query><item jid=\"ann@mirel.test\" "
                                "affiliation=\"member\"/></query></group>"));
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_TRUE(Stored().isEmpty());
}

TEST_F(GroupMemberListTest, PresenceGoesInBatchesAndItsAnswerIsKept)
{
    QList<GroupMemberRow> rows;
    // 120 members need three requests, of 50, 50 and 20.
    for (int i = 0; i < 120; ++i) {
        GroupMemberRow row;
        row.groupID = QStringLiteral("g1");
        row.memberUserID = QStringLiteral("m%1").arg(i, 3, 10, QLatin1Char('0'));
        row.affiliation = QStringLiteral("member");
        rows << row;
    }
    ASSERT_EQ(DBGroup::DB_Group_SaveGroupMembersInfo(QString(), rows), 1);
    CGroup group(QStringLiteral("g1"));
    ASSERT_EQ(group.GetTotalNumber(), 120);
    EXPECT_EQ(group.Request_GetMemberPresence(), 1);
    auto calls = GroupCalls();
    ASSERT_EQ(calls.size(), 3u);
    for (const auto& call : calls)
        EXPECT_EQ(call.id, 432);
    // Counts the members named in a request by the occurrences of memberjid, each search starting
    // one character after the last hit.
    const auto count = [](const std::string& text) {
        size_t n = 0;
        for (size_t at = text.find("memberjid"); at != std::string::npos; at = text.find("memberjid", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(calls[0].input), 50u);
    EXPECT_EQ(count(calls[2].input), 20u);

    // From now on the service refuses the presence command. The call returns 2 and stops after the
    // first batch, which makes 3 + 1 = 4 calls in total.
    host.SetCommandAnswer(kGroupServiceId, 432, -1, std::string());
    EXPECT_EQ(group.Request_GetMemberPresence(), 2);
    EXPECT_EQ(GroupCalls().size(), 4u);  // later batches are not sent

    // The member is named by the last part of memberjid, after the group address and one further
    // part, so the presence must be kept for m001.
    Post(0x5017,
         QStringLiteral(
             "<group><from>g1@group.mirel.test</from><query><item memberjid=\"g1@group.mirel.test/a/m001\">"
             "<show>dnd</show></item></query></group>"));
    EXPECT_NE(mgr->GetMemberPresence(QStringLiteral("g1"), QStringLiteral("m001")), 8);
}

}  // namespace
