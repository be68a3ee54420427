// The local black list: entries compared by name, replaced in place, and changed by a request only
// when the request went out.
#include "client/logic/Friend/BlackList.h"

#include "FriendMgrTestSupport.h"

namespace {

BlackListItem Item(const QString& name, const QString& sysID = QString())
{
    BlackListItem item;
    item.name = name;
    item.userID = sysID;
    return item;
}

TEST(BlackListLocal, EntriesAreComparedByNameAndReplacedInPlace)
{
    BlackList list;
    list.AddLocal(Item("bob", "s2"));
    list.AddLocal(Item("amy"));
    list.AddLocal(Item("bob", "s2-new"));
    const QList<BlackListItem> items = list.GetBlackList();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].userID, "s2-new");
    EXPECT_EQ(items[0].GetUserID(), "bob");
    EXPECT_TRUE(list.IsInBlackList("amy"));
    list.RemoveLocal(Item("amy"));
    EXPECT_FALSE(list.IsInBlackList("amy"));
    list.SetLocalList({Item("zed")});
    EXPECT_EQ(list.GetBlackList().size(), 1);
    EXPECT_TRUE(list.IsInBlackList("zed"));
}

class BlackListRequests : public friendtest::FriendFixture
{
protected:
    void TearDown() override
    {
        BlackList::SetSender(BlackList::Sender());
        FriendFixture::TearDown();
    }
};

TEST_F(BlackListRequests, TheLocalListFollowsOnlyARequestThatWentOut)
{
    BlackList list;
    list.RequestSetBlackList("bob", 1, false);
    EXPECT_FALSE(list.IsInBlackList("bob"));

    QList<eLum::ReqSetBlackdata> sent;
    int answer = 0;
    BlackList::Sender sender;
    sender.setList = [&](quint32, const eLum::ReqSetBlackdata& r) {
        sent << r;
        return answer;
    };
    BlackList::SetSender(sender);
    list.RequestSetBlackList("bob", 1, true);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].userID, friendtest::kOwn);
    EXPECT_EQ(sent[0].oprType, 1);
    EXPECT_TRUE(sent[0].flag);
    EXPECT_EQ(sent[0].blackList.value(0).name, "bob");
    EXPECT_TRUE(list.IsInBlackList("bob"));

    answer = 6;  // the worker could not take it
    list.RequestSetBlackList("bob", 3, false);
    EXPECT_TRUE(list.IsInBlackList("bob"));
    answer = 0;
    list.RequestSetBlackList("bob", 3, false);
    EXPECT_FALSE(list.IsInBlackList("bob"));
}

}  // namespace
