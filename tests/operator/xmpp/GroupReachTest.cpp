// Whom the group server lets a member reach: an invitation goes only to accounts, each invitee
// given his own entry and a bounded reason, while an address with no account is answered
// item-not-found and never gets a queue; a chat bar takes in only accounts and nobody who has the
// inviter on her black list; a member who has a sender on her black list gets none of his words in
// a chat bar or a group, the others all of them.
#include "tests/operator/xmpp/GroupServerFixture.h"

#include <gtest/gtest.h>

using namespace mirelpeers;
using namespace grouptest;
using xmpptest::Raw;

TEST(GroupReach, AnInvitationReachesOnlyAccountsEachWithHisOwnEntryAndABoundedReason)
{
    BlackLists lists;
    lists.Set({"carol@mirel.test alice@mirel.test"});
    GroupServer g(&lists);
    Raw alice(g.server.Port());
    ASSERT_TRUE(alice.LogIn("alice", "pw-alice"));

    // bob and dave are away; carol has alice on her black list; a hundred addresses have no
    // account, one of them of another domain.
    QByteArray items =
        "<item to='bob@mirel.test'><groupnick>Bobby</groupnick></item><item to='carol@mirel.test'/>"
        "<item to='dave@mirel.test'/><item to='someone@elsewhere.example'/>";
    for (int i = 0; i < 99; ++i)
        items += "<item to='madeup" + QByteArray::number(i) + "@mirel.test'/>";
    const QByteArray reason(1000 * 1000, 'r');
    const qint64 before = g.DiskBytes();
    alice.Send("<message id='i1' to='g@group.mirel.test'><x xmlns='" + QByteArray(kUser) + "'><invite>" +
               items + "<person nick='Alice' logo='PortraitID_3'/><reason>" + reason +
               "</reason></invite></x></message>");
    const QByteArray answer = Settle(alice, "p1");
    EXPECT_TRUE(answer.contains("type=\"error\" id=\"i1\"")) << answer.left(400).toStdString();
    EXPECT_TRUE(answer.contains("item-not-found")) << answer.left(400).toStdString();
    EXPECT_LT(g.DiskBytes() - before, 512 * 1024) << "a 1 MB invitation kept as " << g.DiskBytes() - before;
    EXPECT_EQ(g.server.OfflineCount("madeup7@mirel.test"), 0);
    EXPECT_EQ(g.server.OfflineCount("someone@elsewhere.example"), 0);
    EXPECT_EQ(g.server.OfflineCount("carol@mirel.test"), 0);
    EXPECT_EQ(g.server.OfflineCount("bob@mirel.test"), 1);
    const GroupProtocol::Group group = g.groups->Groups().value("g@group.mirel.test");
    EXPECT_EQ(group.invited, (QSet<QString>{"bob@mirel.test", "dave@mirel.test"}));

    // bob's invitation names him alone, with the inviter's card and the reason cut short.
    Raw bob(g.server.Port());
    ASSERT_TRUE(bob.LogIn("bob", "pw-bob"));
    const QByteArray invited = bob.ReadUntil("</message>");
    EXPECT_TRUE(invited.contains("<item to=\"bob@mirel.test\"><groupnick>Bobby</groupnick></item>"))
        << invited.left(400).toStdString();
    EXPECT_TRUE(invited.contains("<person nick=\"Alice\" logo=\"PortraitID_3\"/>"))
        << invited.left(400).toStdString();
    EXPECT_TRUE(invited.contains("<reason>" + QByteArray(1024, 'r') + "</reason>"));
    for (const char* other : {"dave@", "madeup", "elsewhere", "carol@"})
        EXPECT_FALSE(invited.contains(other)) << other;
    EXPECT_LT(invited.size(), 4096);
    bob.Send("<message to='g@group.mirel.test'><x xmlns='" + QByteArray(kUser) + "'><apply/></x></message>");
    EXPECT_TRUE(alice.ReadUntil("gp-join-notify").contains("jid=\"bob@mirel.test\""));

    // More invitees than a group holds is no invitation: nobody is asked.
    QByteArray crowd;
    for (int i = 0; i < 501; ++i)
        crowd += "<item to='dave@mirel.test'/>";
    alice.Send("<message id='i2' to='g@group.mirel.test'><x xmlns='" + QByteArray(kUser) + "'><invite>" +
               crowd + "</invite></x></message>");
    EXPECT_TRUE(Settle(alice, "p2").contains("not-acceptable"));
    EXPECT_EQ(g.server.OfflineCount("dave@mirel.test"), 1);
}

TEST(GroupReach, AChatBarTakesInOnlyAccountsAndABlackListedSendersWordsReachNoMemberWhoListsHim)
{
    BlackLists lists;
    lists.Set({"dave@mirel.test bob@mirel.test"});
    GroupServer g(&lists);
    Raw alice(g.server.Port()), bob(g.server.Port()), carol(g.server.Port()), dave(g.server.Port());
    ASSERT_TRUE(alice.LogIn("alice", "pw-alice"));
    ASSERT_TRUE(bob.LogIn("bob", "pw-bob"));
    ASSERT_TRUE(carol.LogIn("carol", "pw-carol"));
    ASSERT_TRUE(dave.LogIn("dave", "pw-dave"));

    // bob's chat bar with alice, carol, dave (who has him on her black list), an address with no
    // account and a script.
    bob.Send(
        "<presence id='c1' to='group.mirel.test'><x xmlns='http://jabber.org/protocol/group'>"
        "<apply grouptype='session'><groupname>Bar</groupname></apply></x></presence>");
    ASSERT_TRUE(bob.ReadUntil("gp-create-cnfm").contains("g1@group.mirel.test"));
    bob.Send(
        "<message id='i1' to='g1@group.mirel.test'><x xmlns='" + QByteArray(kUser) +
        "'><invite><item to='alice@mirel.test'/><item to='carol@mirel.test'/><item to='dave@mirel.test'/>"
        "<item to='nobody-at-all@mirel.test'/><item to='&lt;script&gt;alert(1)&lt;/script&gt;'/>"
        "</invite></x></message>");
    const QByteArray answer = Settle(bob, "p1");
    EXPECT_TRUE(answer.contains("item-not-found")) << answer.toStdString();
    const QStringList members = g.groups->Groups().value("g1@group.mirel.test").members.keys();
    EXPECT_EQ(members, (QStringList{"alice@mirel.test", "bob@mirel.test", "carol@mirel.test"}));
    EXPECT_FALSE(Settle(dave, "d1").contains("g1@group.mirel.test"));

    // carol puts bob on her black list: his words in the bar and in alice's group reach alice only.
    alice.Send("<message to='g@group.mirel.test'><x xmlns='" + QByteArray(kUser) +
               "'><invite><item to='bob@mirel.test'/><item to='carol@mirel.test'/></invite></x></message>");
    for (Raw* invitee : {&bob, &carol}) {
        invitee->ReadUntil("gp-invite");
        invitee->Send("<message to='g@group.mirel.test'><x xmlns='" + QByteArray(kUser) +
                      "'><apply/></x></message>");
    }
    ASSERT_TRUE(alice.ReadUntilAfter("jid=\"bob@mirel.test\"", "jid=\"carol@mirel.test\"").contains("carol"));
    lists.Set({"dave@mirel.test bob@mirel.test", "carol@mirel.test bob@mirel.test"});
    for (const char* group : {"g1", "g"})
        bob.Send("<message id='b-" + QByteArray(group) + "' type='im-gp-public' to='" + group +
                 "@group.mirel.test'><body>bob in " + group + "</body></message>");
    alice.Send(
        "<message id='a1' type='im-gp-public' to='g1@group.mirel.test'><body>alice in g1</body></message>");
    const QByteArray aliceGot = alice.ReadUntilAfter("bob in g1", "bob in g<");
    EXPECT_TRUE(aliceGot.contains("bob in g1") && aliceGot.contains("bob in g<")) << aliceGot.toStdString();
    const QByteArray carolGot = carol.ReadUntil("alice in g1");
    EXPECT_TRUE(carolGot.contains("alice in g1"));
    EXPECT_FALSE(Settle(carol, "c2").contains("bob in")) << carol.In().toStdString();
}
