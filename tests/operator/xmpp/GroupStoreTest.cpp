// What the group server keeps and how: every text of a group within its bound at creation and at
// each change, so many groups per owner, each group a row of its own that a request touching
// another group or only reading leaves unwritten, the rows read back at a restart, and the single
// document of an earlier data folder moved to rows once.
#include "operator/xmpp/PresenceModule.h"
#include "tests/operator/xmpp/GroupServerFixture.h"

#include <gtest/gtest.h>

using namespace mirelpeers;
using namespace grouptest;
using xmpptest::Raw;

namespace groupstore {

// Sent in the creation request; the owner's namespace below serves the configuration form, the
// owner's query and the hand-over of a group.
const char kNsGroup[] = "http://jabber.org/protocol/group";
const char kNsOwner[] = "http://jabber.org/protocol/group#owner";

// Puts name, description and nick between the tags unescaped, so callers pass plain text without
// markup. The defaults are short, so a case that overlongs one text can be refused for that text
// alone. The id comes back in the answer, and the tests wait for it.
QByteArray Create(const QByteArray& id, const QByteArray& name, const QByteArray& desc = "x",
                  const QByteArray& nick = "n")
{
    // Addressed to the service and not to a group, since the server picks the new group's address
    // itself.
    return "<presence id='" + id + "' to='group.mirel.test'><x xmlns='" + QByteArray(kNsGroup) +
           "'><apply grouptype='open'><groupname>" + name + "</groupname><groupdesc>" + desc +
           "</groupdesc><groupnick>" + nick + "</groupnick></apply></x></presence>";
}

// The one group alice made: "g1" on a fresh server.
const char kMade[] = "g1@group.mirel.test";

}  // namespace groupstore

using namespace groupstore;

// Makes one group with its texts exactly at the bound, then sends requests one character past it,
// and looks both at the database files and at the groups in memory to see that nothing of them
// stayed.
TEST(OperatorGroupStore, EveryGroupTextIsBoundedAtCreationAndAtEachChange)
{
    // Declared before the server because the server's block callback keeps a pointer to it: locals
    // are destroyed in reverse order, so the lists outlive the server.
    BlackLists lists;
    // The empty seed list replaces the fixture's default group "g", so the group made below is the
    // only one and the count of 1 holds.
    GroupServer g(&lists, "[]");
    Raw alice(g.server.Port());
    ASSERT_TRUE(alice.LogIn("alice", "pw-alice"));
    // At the bound each is taken; one past it refuses the whole request.
    alice.Send(Create("c1", QByteArray(128, 'n'), QByteArray(1024, 'd'), QByteArray(128, 'k')));
    ASSERT_TRUE(alice.ReadUntil("id=\"c1\"").contains("gp-create-cnfm"));
    ASSERT_EQ(g.groups->Groups().size(), 1);
    struct Case
    {
        const char* what;
        QByteArray request;
    };
    // Left open on purpose: each use appends one field and the closing tags. Every form carries
    // the id "s", so refusals and the accepted form at the end differ only in the answer's type.
    const QByteArray form = "<iq type='set' id='s' to='" + QByteArray(kMade) + "'><query xmlns='" + kNsOwner +
                            "'><x xmlns='jabber:x:data' type='submit'>";
    // Short texts are bounded at 128 and long ones at 1024, so the cases use 129 and 1025. The
    // first three try to create a second group; the rest change the one already made.
    const Case refused[] = {
        {"a name", Create("r", QByteArray(129, 'n'))},
        {"a description", Create("r", "N", QByteArray(1025, 'd'))},
        {"the creator's nick", Create("r", "N", "d", QByteArray(129, 'k'))},
        {"a changed bulletin", form + "<field var='group#groupconfig_groupbulletin'><value>" +
                                   QByteArray(1025, 'b') + "</value></field></x></query></iq>"},
        {"a changed label", form + "<field var='group#groupconfig_grouplabel'><value>" +
                                QByteArray(129, 'l') + "</value></field></x></query></iq>"},
        {"a changed nick", "<presence id='r' to='" + QByteArray(kMade) + "/alice'><groupnick>" +
                               QByteArray(129, 'k') + "</groupnick></presence>"},
        {"a member description",
         "<iq type='set' id='r' to='" + QByteArray(kMade) +
             "'><query xmlns='http://jabber.org/protocol/group#user'><item><describe>" +
             QByteArray(1025, 'd') + "</describe></item></query></iq>"},
    };
    for (const Case& c : refused) {
        // Taken anew for each case, so growth is blamed on the request that caused it. The figure
        // adds the database and its -wal file, so growth in either shows.
        const qint64 before = g.DiskBytes();
        alice.Send(c.request);
        EXPECT_TRUE(Settle(alice, "p").contains("not-acceptable")) << c.what;
        EXPECT_EQ(g.DiskBytes(), before) << c.what << " past its bound was kept";
    }
    // A copy taken after all refusals. Had the group been lost, value() would give a default one
    // with an empty name, and the name check would fail.
    const GroupProtocol::Group kept = g.groups->Groups().value(kMade);
    EXPECT_EQ(g.groups->Groups().size(), 1);
    EXPECT_EQ(kept.name, QString(128, 'n'));
    EXPECT_TRUE(kept.bulletin.isEmpty());
    EXPECT_TRUE(kept.label.isEmpty());
    EXPECT_EQ(kept.members.value("alice@mirel.test").nick, QString(128, 'k'));
    EXPECT_TRUE(kept.members.value("alice@mirel.test").describe.isEmpty());
    // A form within the bounds changes the group.
    alice.Send(form + "<field var='group#groupconfig_grouplabel'><value>" + QByteArray(128, 'l') +
               "</value></field></x></query></iq>");
    // The type must be matched with the id, because the refused forms above were answered under
    // "s" too.
    EXPECT_TRUE(Settle(alice, "p2").contains("type=\"result\" id=\"s\""));
    EXPECT_EQ(g.groups->Groups().value(kMade).label, QString(128, 'l'));
}

TEST(OperatorGroupStore, AnAccountOwnsAHundredGroupsAtMostAlsoByAHandOver)
{
    BlackLists lists;
    GroupServer g(&lists, "[]");
    Raw alice(g.server.Port());
    ASSERT_TRUE(alice.LogIn("alice", "pw-alice"));
    Raw bob(g.server.Port());
    ASSERT_TRUE(bob.LogIn("bob", "pw-bob"));
    // Sent in a row without reading in between; waiting for the answer to "a100" covers them all,
    // and the count of 100 further down shows that none was refused on the way.
    for (int i = 1; i <= 100; ++i)
        alice.Send(Create("a" + QByteArray::number(i), "A"));
    EXPECT_TRUE(alice.ReadUntil("id=\"a100\"").contains("gp-create-cnfm"));
    alice.Send(Create("a101", "A"));
    EXPECT_TRUE(alice.ReadUntil("id=\"a101\"").contains("not-acceptable"));
    EXPECT_EQ(g.groups->Groups().size(), 100);

    // bob's group, with alice in it, cannot be handed to her: she owns a hundred already.
    bob.Send(Create("b1", "B"));
    // Alice's groups took g1 to g100. Bob's being g101 and not g102 also shows that the refused
    // "a101" used up no number.
    const QByteArray jid = "g101@group.mirel.test";
    ASSERT_TRUE(bob.ReadUntil("id=\"b1\"").contains("id=\"b1\" from=\"" + jid + "\""));
    // Adding a member needs the server's context, and takes the bare names "g101" and "alice"
    // without a domain. With alice a member already, the hand-over cannot be refused because she
    // is a stranger to the group.
    g.server.RunWithContext([&](XmppServerContext& server) {
        EXPECT_TRUE(g.groups->AddMember(server, QString(jid).section('@', 0, 0), "alice", "A"));
    });
    bob.Send("<iq type='set' id='h' to='" + jid + "'><query xmlns='" + QByteArray(kNsOwner) +
             "'><item jid='alice@mirel.test' affiliation='owner'/></query></iq>");
    EXPECT_TRUE(bob.ReadUntil("id=\"h\"").contains("not-acceptable"));
    // The refused hand-over must leave the old owner in place, or the group would have none.
    EXPECT_EQ(g.groups->Groups().value(jid).members.value("bob@mirel.test").affiliation, "owner");
}

TEST(OperatorGroupStore, EachGroupIsARowThatReadsAndOtherGroupsLeaveUnwritten)
{
    // Alice belongs to the big group, so her reads of it below are those of a member.
    BlackLists lists;
    // A big group of 500 members beside the small one alice makes.
    GroupServer g(&lists, R"([{"id": "big", "name": "Big", "owner": "bob", "members": ["alice"],
                               "madeUpMembers": 500}])");
    Raw alice(g.server.Port());
    ASSERT_TRUE(alice.LogIn("alice", "pw-alice"));
    alice.Send(Create("c1", "Small"));
    ASSERT_TRUE(alice.ReadUntil("id=\"c1\"").contains("gp-create-cnfm"));
    // Lists the names under the prefix; the counters' document "groups" lacks the slash and so
    // stays out. The comparison also fixes the order, "big" before "g1".
    const QStringList rows = g.store.Names("groups/");
    EXPECT_EQ(rows, (QStringList{"groups/big@group.mirel.test", "groups/g1@group.mirel.test"}));
    EXPECT_FALSE(g.store.Get("groups").contains("groups")) << "the counters' document holds no group";

    // Reads write nothing.
    qint64 before = g.DiskBytes();
    // Two reads go to the service (a list and a fuzzy search) and two to the big group (its
    // members and its owner's form), so writing back what was read would show as growth.
    const QByteArray reads[] = {
        "<iq type='get' id='r1' to='group.mirel.test'><query xmlns='http://jabber.org/protocol/group#items' "
        "type='group'/></iq>",
        "<iq type='get' id='r2' to='group.mirel.test'><query xmlns='http://jabber.org/protocol/group#items' "
        "type='search'><item cndtype='fuzzy' cndvalue='B'/></query></iq>",
        "<iq type='get' id='r3' to='big@group.mirel.test'><query "
        "xmlns='http://jabber.org/protocol/group#items' type='member'/></iq>",
        "<iq type='get' id='r4' to='big@group.mirel.test'><query xmlns='" + QByteArray(kNsOwner) + "'/></iq>",
    };
    for (const QByteArray& read : reads)
        alice.Send(read);
    Settle(alice, "p1");
    EXPECT_EQ(g.DiskBytes(), before) << "a read wrote " << g.DiskBytes() - before << " bytes";

    // A change of the small group writes its row only: far less than the big group's.
    const qint64 bigRow = QJsonDocument(g.store.Get("groups/big@group.mirel.test")).toJson().size();
    // Guards the yardstick: 500 members at 40 bytes each make 20000. Were the made-up members
    // missing, the row would be small and the comparison below would mean little.
    ASSERT_GT(bigRow, 20000);
    before = g.DiskBytes();
    // Each nick differs from the one before, so all five are real changes; finding "nick4"
    // afterwards shows that the last one was handled.
    for (int i = 0; i < 5; ++i)
        alice.Send("<presence to='" + QByteArray(kMade) + "/alice'><groupnick>nick" + QByteArray::number(i) +
                   "</groupnick></presence>");
    Settle(alice, "p2");
    EXPECT_EQ(g.groups->Groups().value(kMade).members.value("alice@mirel.test").nick, "nick4");
    // Five small rows together must stay below a single copy of the big one, so even one rewrite
    // of the big group among the five changes would be noticed.
    EXPECT_LT(g.DiskBytes() - before, bigRow) << "five changes of a small group rewrote the big one";
}

// Works on the store and the group module directly, without a server: a restart is simply a new
// pair of objects opened on the same file.
TEST(OperatorGroupStore, ARestartReadsTheRowsAndAnEarlierSingleDocumentMovesToRowsOnce)
{
    mireltest::TempFolder folder;
    const QString db = folder.FilePath("operator.db");
    {
        // An earlier data folder: every group in the one document "groups".
        OperatorStore store;
        QString error;
        ASSERT_TRUE(store.Open(db, &error)) << error.toStdString();
        // The counter stands at 7 although the highest group is g5, so a counter worked out anew
        // from the addresses would be told apart from one carried over.
        const QJsonObject old = QJsonDocument::fromJson(R"({"next": 7, "seeded": ["s"], "groups": [
            {"jid": "g3@group.mirel.test", "name": "Three",
             "members": [{"account": "alice@mirel.test", "affiliation": "owner"}]},
            {"jid": "g5@group.mirel.test", "name": "Five", "invited": ["bob@mirel.test"],
             "members": [{"account": "bob@mirel.test", "affiliation": "owner", "nick": "B"}]}]})")
                                    .object();
        ASSERT_TRUE(store.Put("groups", old));
    }
    // Hands its results back through the references, since ASSERT_TRUE returns without a value and
    // so needs a function that returns nothing.
    const auto open = [&](OperatorStore& store, GroupProtocol& groups) {
        QString error;
        ASSERT_TRUE(store.Open(db, &error)) << error.toStdString();
        // The seed "s" was made once already: it is not made again.
        groups.Open(&store, QString(), QJsonDocument::fromJson(R"([{"id": "s", "owner": "alice"}])").array());
    };
    // The first run finds the old document and moves it; the second finds only rows. Both must see
    // the same groups, which shows that the move loses nothing and is not repeated.
    for (int run = 0; run < 2; ++run) {
        // The store comes before the groups, which are opened with a pointer to it, so it is
        // destroyed after them.
        OperatorStore store;
        GroupProtocol groups(QStringLiteral("group.mirel.test"));
        open(store, groups);
        EXPECT_EQ(store.Names("groups/"),
                  (QStringList{"groups/g3@group.mirel.test", "groups/g5@group.mirel.test"}))
            << "run " << run;
        EXPECT_EQ(store.Get("groups").value("next").toInt(), 7);
        EXPECT_FALSE(store.Get("groups").contains("groups"));
        // Had the seed "s" been made again, its address would be a third key here.
        ASSERT_EQ(groups.Groups().keys(), (QStringList{"g3@group.mirel.test", "g5@group.mirel.test"}));
        EXPECT_EQ(groups.Groups().value("g5@group.mirel.test").members.value("bob@mirel.test").nick, "B");
        EXPECT_EQ(groups.Groups().value("g5@group.mirel.test").invited, QSet<QString>{"bob@mirel.test"});
    }
}

TEST(OperatorGroupStore, ANoticeReachesAGroupOnlyFromOneOfItsMembers)
{
    BlackLists lists;
    // Carol has an account on the server but no place in this group, so her notice is refused for
    // want of membership and not for want of an account.
    GroupServer g(&lists, R"([{"id": "dev", "name": "Dev", "type": "tree_preassign", "owner": "alice",
                               "members": ["bob"]}])");
    Raw bob(g.server.Port());
    ASSERT_TRUE(bob.LogIn("bob", "pw-bob"));
    // The refused notice is posted first: had it gone out all the same, it would be on bob's link
    // by the time his ping is answered.
    g.server.RunWithContext([&](XmppServerContext& server) {
        EXPECT_FALSE(g.groups->PostNotice(server, "dev", "carol", "from outside"));
        EXPECT_TRUE(g.groups->PostNotice(server, "dev", "alice", "from the owner"));
    });
    const QByteArray got = Settle(bob, "p");
    EXPECT_TRUE(got.contains("from the owner"));
    EXPECT_FALSE(got.contains("from outside"));
}

TEST(OperatorGroupStore, AnApplicationOfThePortalReachesTheManagersAndAnAcceptedOneTheTree)
{
    BlackLists lists;
    GroupServer g(&lists, R"([{"id": "test", "name": "Test", "type": "tree_preassign", "owner": "alice",
                               "members": ["bob"]}])");
    QStringList joins;
    // Set before the application is made, so a join reported too early, at the application instead
    // of the acceptance, would be caught.
    g.groups->SetJoinObserver(
        [&joins](const QString& group, const QString& user, const QString&) { joins << group + ":" + user; });
    Raw alice(g.server.Port());
    ASSERT_TRUE(alice.LogIn("alice", "pw-alice"));
    Raw bob(g.server.Port());
    ASSERT_TRUE(bob.LogIn("bob", "pw-bob"));
    // Carol has no link open here: an application is entered in her name by the server's side
    // alone.
    g.server.RunWithContext([&](XmppServerContext& server) {
        EXPECT_FALSE(g.groups->AddApplicant(server, "test", "bob", "B", "a member already"));
        EXPECT_TRUE(g.groups->AddApplicant(server, "test", "carol", "C", "let me in"));
    });
    // The owner hears of it, a plain member does not; carol is no member until it is accepted.
    const QByteArray heard = alice.ReadUntil("</message>");
    EXPECT_TRUE(heard.contains("type=\"gp-apply\"")) << heard.toStdString();
    EXPECT_TRUE(heard.contains("<apply from=\"carol@mirel.test\"><reason>let me in</reason>"))
        << heard.toStdString();
    EXPECT_FALSE(Settle(bob, "p1").contains("gp-apply"));
    EXPECT_FALSE(g.groups->Groups().value("test@group.mirel.test").members.contains("carol@mirel.test"));
    EXPECT_TRUE(joins.isEmpty());
    // Giving the applicant the affiliation "member" is how a manager accepts her.
    alice.Send(
        "<iq type='set' id='a' to='test@group.mirel.test'><query "
        "xmlns='http://jabber.org/protocol/group#admin'><item jid='carol@mirel.test' "
        "affiliation='member'/></query></iq>");
    // The answer is awaited before members and joins are looked at, since the server handles the
    // request while the test runs on.
    EXPECT_TRUE(alice.ReadUntil("id=\"a\"").contains("type=\"result\" id=\"a\""));
    EXPECT_TRUE(g.groups->Groups().value("test@group.mirel.test").members.contains("carol@mirel.test"));
    // One entry exactly, with group and user as bare names: the join is reported once, and bob's
    // refused application not at all.
    EXPECT_EQ(joins, QStringList{"test:carol"});
}

// A member's presence asked of the group is the one his friends get: online only while he is
// online and not invisible.
TEST(OperatorGroupStore, AMembersPresenceAskedOfTheGroupKeepsHisInvisibility)
{
    BlackLists lists;
    GroupServer g(&lists,
                  R"([{"id": "g", "name": "G", "type": "open", "owner": "alice", "members": ["carol"]}])");
    // Shared between the server, which runs it as a module, and the callback below, which holds a
    // copy of the pointer and so keeps the module alive as long as it may be asked.
    auto presence = std::make_shared<PresenceModule>();
    g.server.AddModule(presence);
    g.groups->SetShownSource([presence](const QString& account) { return presence->ShowsOnline(account); });
    Raw alice(g.server.Port());
    // Held by pointer so that the link can be dropped in the middle of the test.
    auto carol = std::make_unique<Raw>(g.server.Port());
    ASSERT_TRUE(alice.LogIn("alice", "pw-alice"));
    ASSERT_TRUE(carol->LogIn("carol", "pw-carol"));
    // Cuts the input at this request's own id, so an earlier answer cannot be taken for this one;
    // each call therefore needs a fresh id. The 60 characters from carol's address on leave room
    // for the status that follows it.
    const auto asked = [&](const QByteArray& id) {
        alice.Send(
            "<iq type='get' id='" + id + "' to='g@group.mirel.test'><query xmlns='" +
            "http://jabber.org/protocol/group#items' type='presence'><item memberjid='carol@mirel.test'/>"
            "</query></iq>");
        const QByteArray in = alice.ReadUntil("id=\"" + id + "\"");
        const QByteArray answer = in.mid(in.indexOf("id=\"" + id + "\""));
        return answer.mid(answer.indexOf("memberjid=\"carol@mirel.test\""), 60);
    };
    // Invisible stands between two visible states, so the answer has to go offline and come back.
    // "away" is answered as online: the group tells only whether she is shown, not her exact
    // state.
    const struct
    {
        const char* presence;
        const char* shown;
    } steps[] = {
        {"<presence><show>online</show></presence>", "status=\"online\""},
        {"<presence><show>invisible</show></presence>", "status=\"offline\""},
        {"<presence><show>away</show></presence>", "status=\"online\""},
    };
    int round = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.presence);
        carol->Send(step.presence);
        // Carol and alice use separate links, so without this wait alice's question could be
        // handled before carol's new presence.
        Settle(*carol, "c" + QByteArray::number(round));
        EXPECT_TRUE(asked("m" + QByteArray::number(round++)).contains(step.shown));
    }
    // Her last presence was "away", shown as online, so "offline" can now come only from the lost
    // link. No ping can be sent on it to wait for the server to notice, hence the repeated
    // question, with a new id each time (m3, m4 and on).
    carol.reset();
    ASSERT_TRUE(mireltest::WaitFor(
        [&] { return asked("m" + QByteArray::number(round++)).contains("offline"); }, 5000));
}
