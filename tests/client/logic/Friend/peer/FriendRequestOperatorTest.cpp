// Two accounts of the local operator that are not friends yet, each in a client process of its
// own with the program's login road and friend manager: one asks the other, the other sees the
// request waiting, accepts, and both friend lists then show the other, at once and in the lists
// the address book gives afterwards.
#include "tests/client/logic/Friend/peer/FriendOperatorPeers.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>

namespace {

class FriendRequestOperatorTest : public friendpeers::TwoStrangers
{
protected:
    FriendRequestOperatorTest() : TwoStrangers("bin/mirel_friend_client", "bob") {}
    friendpeers::Client& bob = peer;
};

}  // namespace

TEST_F(FriendRequestOperatorTest, OneAsksTheOtherAcceptsBothListsShowTheFriend)
{
    Login(alice, "alice");
    Login(bob, "bob");
    EXPECT_EQ(alice.List("friends"), QString());
    EXPECT_EQ(bob.List("friends"), QString());

    // Alice asks: her client fetches bob's profile, which lets anyone ask, and sends the request.
    alice.Send("add bob");
    EXPECT_EQ(alice.Next("ret "), QStringLiteral("ret 0"));
    ASSERT_FALSE(bob.Next("event 0x3007").isNull()) << bob.Seen().toStdString();

    // Bob's friend list now names alice as waiting for his answer.
    bob.Send("refresh");
    ASSERT_FALSE(bob.Next("signal FriendListChanged").isNull()) << bob.Seen().toStdString();
    EXPECT_EQ(bob.List("waiting"), QStringLiteral("alice"));
    EXPECT_EQ(bob.List("friends"), QString());

    // Bob accepts; alice's manager hears it and both make the other a friend.
    bob.Send("confirm alice 1");
    EXPECT_EQ(bob.Next("ret "), QStringLiteral("ret 0"));
    EXPECT_TRUE(alice.ShowsFriends("bob")) << alice.Seen().toStdString();
    EXPECT_TRUE(bob.ShowsFriends("alice")) << bob.Seen().toStdString();

    // The address book holds the relation too: the next friend lists keep it.
    for (friendpeers::Client* client : {&alice, &bob}) {
        client->Send("refresh");
        ASSERT_FALSE(client->Next("signal FriendListChanged").isNull()) << client->Seen().toStdString();
    }
    EXPECT_EQ(alice.List("friends"), QStringLiteral("bob"));
    EXPECT_EQ(bob.List("friends"), QStringLiteral("alice"));
    EXPECT_EQ(bob.List("waiting"), QString());
}
