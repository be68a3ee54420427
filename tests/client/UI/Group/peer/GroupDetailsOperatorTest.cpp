// The group details window and the member panel between three accounts of the local operator,
// each in a client process of its own: alice, the owner, changes her group's name, category,
// introduction and logo (uploaded first) and bob's client gets the change with the logo file;
// bob's details show it read only; bob sets his card, and one that carol holds is refused;
// alice's notice becomes the bulletin bob's notices page shows; "移除成员" on carol in alice's
// panel, confirmed after the rows re-sorted, removes carol and nobody else, and every panel shows
// one member fewer; carol's find dialog opens the details of a closed group and her join request
// reaches its owner.
#include "tests/client/logic/Group/peer/GroupPeerClient.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <memory>

namespace detailspeer {
namespace {

const char kAccounts[] = R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "Alice", "friends": []},
    {"jid": "bob@mirel.test", "password": "bob-password", "token": "bob-token",
     "displayName": "Bob", "friends": []},
    {"jid": "carol@mirel.test", "password": "carol-password", "token": "carol-token",
     "displayName": "Carol", "friends": []}
  ],
  "groups": [
    {"id": "club", "name": "Club", "type": "close", "owner": "alice", "members": ["bob", "carol"]},
    {"id": "quiet", "name": "Quiet Readers", "type": "close", "owner": "alice", "members": []}
  ]
}
)";

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

class Client : public grouppeer::Client
{
public:
    bool Start(const QString& root, const QString& auth, const QString& ca, const QString& account)
    {
        return ClientProcess::Start(QStringLiteral("bin/mirel_group_ui_client"),
                                    {root, auth, ca, account, account + "-password"}, account, "GROUP_DEBUG",
                                    root + QStringLiteral("/home"));
    }
};

class GroupDetailsOperatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(tmp.Path() + "/operator"));
        QFile accounts(tmp.Path() + "/operator/accounts.json");
        ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
        accounts.write(kAccounts);
        accounts.close();
        op.reset(new mireltest::OperatorProgram(tmp.Path() + "/operator"));
        ASSERT_TRUE(op->Start()) << op->Output().constData();
        ASSERT_TRUE(op->Printed(QStringList{"auth", "ca"})) << op->Output().constData();
    }
    void TearDown() override
    {
        for (Client* c : {&alice, &bob, &carol})
            c->Stop();
        if (op)
            op->Stop();
    }
    void Login(Client& client, const QString& account)
    {
        ASSERT_TRUE(
            client.Start(tmp.Path() + "/" + account, op->Printed("auth"), op->Printed("ca"), account));
        ASSERT_EQ(client.Next("login "), QStringLiteral("login OK ")) << client.Seen().toStdString();
        ASSERT_EQ(client.Next("mgr-list "), QStringLiteral("mgr-list ok")) << client.Seen().toStdString();
    }
    static void Expect(Client& client, const QString& line)
    {
        EXPECT_EQ(client.Next(line), line) << client.Seen().toStdString();
    }
    // The line itself, skipping longer lines that start with it (a panel shows its members again
    // when their presence, asked for as it opens, comes in).
    static void ExpectExactly(Client& client, const QString& line)
    {
        QString got;
        do
            got = client.Next(line);
        while (!got.isNull() && got != line);
        EXPECT_EQ(got, line) << client.Seen().toStdString();
    }
    // A details line: its start up to the notices page's text.
    static void ExpectDetails(Client& client, const QString& start)
    {
        const QString line = client.Next(start);
        EXPECT_TRUE(line.startsWith(start + " stored=")) << client.Seen().toStdString();
    }
    // The next line with the prefix that also holds `part`, skipping the others with the prefix.
    static QString NextWith(Client& client, const QString& prefix, const QString& part)
    {
        for (int i = 0; i < 6; ++i) {
            const QString line = client.Next(prefix);
            if (line.isNull() || line.contains(part))
                return line;
        }
        return QString();
    }

    mireltest::TempFolder tmp;
    std::unique_ptr<mireltest::OperatorProgram> op;
    Client alice, bob, carol;
};

}  // namespace

TEST_F(GroupDetailsOperatorTest, OwnerEditsMembersSeeItAndCardsAreChecked)
{
    Login(alice, "alice");
    Login(bob, "bob");
    Login(carol, "carol");
    for (Client* c : {&alice, &bob, &carol}) {
        c->Send("members club");
        ASSERT_FALSE(c->Next("members club 0 ").isNull()) << c->Seen().toStdString();
    }

    // alice's view is the owner's, bob's a member's.
    alice.Send("details club");
    ExpectDetails(alice, "details club name=Club editable=1 card=Alice");
    bob.Send("details club");
    ExpectDetails(bob, "details club name=Club editable=0 card=Bob");

    // Name, category, introduction and a picture of her own as the logo, then "应用".
    const QString logo = tmp.Path() + "/logo.png";
    alice.Send(U("edit club Hill Club|6|We walk on Saturdays|") + logo);
    Expect(alice, "ret 1");
    Expect(alice, "submitted club ok");
    const QString update = NextWith(bob, "config-update club ", "GroupFace/club/GroupLogo.jpg");
    ASSERT_FALSE(update.isNull()) << bob.Seen().toStdString();
    bob.Send("details club");
    ExpectDetails(bob, "details club name=Hill Club editable=0 card=Bob");

    // bob's card: his own goes through; carol's name (her profile's: seeded members have no nick of
    // their own) is refused before anything is sent.
    bob.Send("card club Bobby");
    Expect(bob, "ret 1");
    Expect(bob, "card-set club bob Bobby ok");
    bob.Send("card club Carol");
    Expect(bob, U("box 备注名不能与其他成员重复哦，请重试！"));
    Expect(bob, "ret 0");

    // alice's notice becomes the bulletin on bob's notices page.
    alice.Send("notice club Hike at nine");
    Expect(alice, "ret 1");
    Expect(alice, "submitted club ok");
    ASSERT_FALSE(NextWith(bob, "config-update club ", "bulletin=Hike at nine").isNull())
        << bob.Seen().toStdString();
    bob.Send("details club");
    const QString shown = bob.Next("details club ");
    EXPECT_TRUE(shown.section(" notices=", 1).contains("Hike at nine")) << shown.toStdString();
}

TEST_F(GroupDetailsOperatorTest, ARemovalAfterAReSortHitsTheRightMemberAndAFoundGroupsRequestReachesItsOwner)
{
    Login(alice, "alice");
    Login(bob, "bob");
    Login(carol, "carol");

    // The panels of alice and bob list the three; the removal confirmed after a re-sort that moved
    // carol's row removes carol alone.
    alice.Send("panel club");
    Expect(alice, "panel club alice,bob,carol");
    bob.Send("panel club");
    Expect(bob, "panel club alice,bob,carol");
    alice.Send("kick club carol");
    const QString box = alice.Next("box ");
    EXPECT_TRUE(box.contains("GMID:carol:false")) << box.toStdString();
    const QString moved = alice.Next("kick-moved carol ");
    ASSERT_FALSE(moved.isNull()) << alice.Seen().toStdString();
    EXPECT_NE(moved.section(' ', 2, 2), moved.section(' ', 3, 3)) << moved.toStdString();
    Expect(alice, "ret 1");
    Expect(alice, "removed club carol ok");
    ExpectExactly(alice, "panel club alice,bob");
    ExpectExactly(bob, "panel club alice,bob");
    Expect(carol, "kicked club");

    // carol finds the closed group, sees its details with "申请入群", and her request reaches alice.
    carol.Send(U("find quiet 请让我加入"));
    Expect(carol, "ret 1");
    const QString view = carol.Next("searched-view quiet ");
    EXPECT_TRUE(view.endsWith(U(" ok=申请入群"))) << carol.Seen().toStdString();
    const QString applied = alice.Next("applied quiet carol ");
    ASSERT_FALSE(applied.isNull()) << alice.Seen().toStdString();
}

}  // namespace detailspeer
