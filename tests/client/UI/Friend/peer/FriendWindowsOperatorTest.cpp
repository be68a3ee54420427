// Two accounts of the local operator that are not friends yet, each in a client process of its
// own with the program's login road, friend manager and friend windows: alice finds carol by
// account in the find dialog and asks "加为好友"; carol's add-friend dialog shows the request and
// she accepts; both friend lists then hold the other.
#include "tests/client/logic/Friend/peer/FriendOperatorPeers.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>

namespace {

class FriendWindowsOperatorTest : public friendpeers::TwoStrangers
{
protected:
    FriendWindowsOperatorTest() : TwoStrangers("bin/mirel_friend_ui_client", "carol") {}
    friendpeers::Client& carol = peer;
};

}  // namespace

TEST_F(FriendWindowsOperatorTest, FoundByAccountAskedInTheFindDialogAcceptedInTheAddFriendDialog)
{
    Login(alice, "alice");
    Login(carol, "carol");

    alice.Send("find carol");
    EXPECT_EQ(alice.Next("found "), QStringLiteral("found carol")) << alice.Seen().toStdString();
    alice.Send("add carol hello from alice");
    EXPECT_FALSE(alice.Next("status ").contains(QStringLiteral("离线"))) << alice.Seen().toStdString();

    // Carol's add-friend dialog shows alice's request; she accepts in it.
    EXPECT_TRUE(carol.Next("request ").startsWith(QStringLiteral("request alice")))
        << carol.Seen().toStdString();
    carol.Send("accept alice");
    ASSERT_FALSE(carol.Next("accepted alice").isNull());
    EXPECT_TRUE(alice.ShowsFriends("carol")) << alice.Seen().toStdString();
    EXPECT_TRUE(carol.ShowsFriends("alice")) << carol.Seen().toStdString();
}
