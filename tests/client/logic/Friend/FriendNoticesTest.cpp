// The friend manager's presence notices: a request of another user waits for the answer, the
// server's answer to the user's own add command by its reason, an acceptance that completes the
// user's request (and one nobody asked for, which the server's friend list decides), and the
// answers to deletes.
#include "tests/client/logic/Friend/FriendRequestFixture.h"

#include "xml/CXML.h"

using friendtest::FriendOf;
using friendtest::FriendRequestFixture;

namespace {

// Feeds the friend manager the notices of other users and of the server, and watches the outcome.
// Notice builds the document and delivers it under a message id: 0x3006 is presence, 0x3007 a
// request from someone, 0x3008 the answer to the user's add, 0x3009 a changed relation, 0x300A the
// answer to the user's confirmation, and 0x300C the answer to a delete. Results show in three
// places: signals written as text into seen, requests recorded by services, and the manager's maps
// reached through access().
class FriendNoticesTest : public FriendRequestFixture
{
protected:
    void SetUp() override
    {
        // Must run first, as the connections below need the manager it provides.
        FriendRequestFixture::SetUp();
        QObject::connect(
            manager, &CFriendMgr::signalNewFriendAdded, &context,
            [this](const CFriendSummary& s) { seen << QStringLiteral("new friend ") + s.m_strUserID; });
        QObject::connect(
            manager, &CFriendMgr::signalAddFriendRst, &context,
            [this](const PSAddFriendRequest& r) { seen << QStringLiteral("asked by ") + r.m_strFrom; });
        QObject::connect(manager, &CFriendMgr::signalDeleteFriendRsp, &context,
                         [this](const QString& userID, bool ok, const QString& text) {
                             // The flag is printed as 1 or 0, so a success reads "deleted carol 1
                             // ..." in the expectations.
                             seen << QStringLiteral("deleted %1 %2 %3").arg(userID).arg(ok).arg(text);
                         });
    }

    // A notice document as the protocol layer posts it.
    void Notice(qint32 id, const QString& from, const QString& extra = QString(),
                const QString& rootType = QString())
    {
        QString root = QStringLiteral("<ps");
        if (!rootType.isEmpty())
            root += QStringLiteral(" type=\"%1\"").arg(rootType);
        // The two-argument arg fills both places in one pass, so a percent sign inside extra is
        // not taken for a place marker.
        DeliverRaw(
            id, (root + QStringLiteral("><from>%1@mirel.test/pc</from>%2</ps>").arg(from, extra)).toUtf8());
    }
    // An add request of the user that the server is to answer.
    void Sent(const QString& userID, int privacy = 1, int confirm = 2)
    {
        // The map takes the pointer as it is; a test that takes the entry out again deletes it.
        auto* request = new AddFriendReq(userID);
        // Keeps a timeout from ending the request in the middle of a test.
        request->StopTimer();
        request->SetFriendDetails(
            friendtest::ProfileOf(userID, QStringLiteral("9000000002"), privacy, confirm));
        access().Sended().insert(userID, request);
    }
};

}  // namespace

// Follows a request from its arrival to the new friend's loaded profile, over three messages and
// the user's own answer.
TEST_F(FriendNoticesTest, RequestOfAnotherUserWaitsForTheAnswer)
{
    Notice(0x3007, QStringLiteral("bob"), QStringLiteral("<nick>Bob</nick>"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("asked by bob")});
    EXPECT_EQ(manager->ReqToAddFriendConfirm(QStringLiteral("bob"), true), 0);
    // Drops what was recorded so far, so that the count below covers only what the server's answer
    // sets off.
    services.Clear();
    // The server took the answer: bob becomes a friend and his profile is asked for.
    Notice(0x300A, QStringLiteral("bob"), QStringLiteral("<error-code>0</error-code>"));
    EXPECT_TRUE(manager->isFriend(QStringLiteral("bob")));
    ASSERT_EQ(services.profiles.size(), 1);
    EXPECT_EQ(services.profiles[0].Context.type, 24);
    struFriendDetiailInfoSet answer;
    answer.resultCode = QStringLiteral("0");
    answer.ProfileList << friendtest::ProfileOf(QStringLiteral("bob"), QStringLiteral("9000000002"));
    // The answer returns the context of the request, whose type tells the manager what the profile
    // was asked for.
    answer.Context = services.profiles[0].Context;
    Deliver(0x2003, answer);
    // Filtered because seen still holds the "asked by bob" line; the new friend must be announced
    // exactly once.
    EXPECT_EQ(seen.filter(QStringLiteral("new friend")), QStringList{QStringLiteral("new friend bob")});
    // The nickname comes from the delivered profile, so it shows that the answer was applied.
    EXPECT_EQ(manager->GetFriendSummaryInfo(QStringLiteral("bob")).m_strNickName, QStringLiteral("BOB"));
}

// Runs through the reasons the server can give. Each case names the result number signalled and
// whether the request stays among the sent ones; just validation-needed keeps it.
TEST_F(FriendNoticesTest, AddAnswerByReason)
{
    struct Case
    {
        QString extra;
        int result;  // -1: no signal
        bool kept;
    };
    const Case cases[] = {
        {QStringLiteral("<error-code>0</error-code>"), -1, false},  // waits for the relation
        {QStringLiteral("<error-code>403</error-code><error-reason>validation-needed</error-reason>"), 4,
         true},
        {QStringLiteral("<error-code>403</error-code><error-reason>contacts-only</error-reason>"), 3, false},
        {QStringLiteral("<error-code>403</error-code><error-reason>quota-exceeded</error-reason>"), 8, false},
        {QStringLiteral("<error-code>500</error-code><error-reason>other</error-reason>"), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra.toStdString());
        seen.clear();
        Sent(QStringLiteral("bob"));
        Notice(0x3008, QStringLiteral("bob"), c.extra);
        // The filter picks the result lines alone, and an expected -1 means there must be none.
        EXPECT_EQ(seen.filter(QStringLiteral("add ")),
                  c.result < 0 ? QStringList() : QStringList{QStringLiteral("add bob %1").arg(c.result)});
        EXPECT_EQ(access().Sended().contains(QStringLiteral("bob")), c.kept);
        // Cleans up for the next round, which uses bob again. If the entry has gone already, take
        // gives a null pointer and delete does nothing.
        delete access().Sended().take(QStringLiteral("bob"));
    }
}

// Sends the same notice for someone the user asked and for someone nobody asked, and expects a
// friend in the first case only.
TEST_F(FriendNoticesTest, AcceptanceCompletesOnlyARequestOfTheUser)
{
    Sent(QStringLiteral("bob"));
    // Takes bob out of the sent map, yet the acceptance that follows must still be known as the
    // answer to the user's request.
    Notice(0x3008, QStringLiteral("bob"), QStringLiteral("<error-code>0</error-code>"));
    services.Clear();
    Notice(0x3009, QStringLiteral("bob"), QString(), QStringLiteral("subscribed"));
    EXPECT_TRUE(manager->isFriend(QStringLiteral("bob")));
    // The order is part of the check: the friend is announced before the add is reported complete
    // with result 5.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("new friend bob"), QStringLiteral("add bob 5")}));
    ASSERT_EQ(services.profiles.size(), 1);
    EXPECT_EQ(services.profiles[0].AccountIDs, QStringList{QStringLiteral("bob")});

    // Nobody here asked mallory: the notice alone makes no friend, the server's list decides.
    seen.clear();
    services.Clear();
    Notice(0x3009, QStringLiteral("mallory"), QString(), QStringLiteral("subscribed"));
    EXPECT_FALSE(manager->isFriend(QStringLiteral("mallory")));
    EXPECT_TRUE(seen.isEmpty());
    // Instead of trusting the notice the manager asks for the contact list once, and asks for no
    // profile.
    EXPECT_EQ(services.contactLists.size(), 1);
    EXPECT_TRUE(services.profiles.isEmpty());
}

// Follows the shown status through presence words, the subscriber rule and the black list.
TEST_F(FriendNoticesTest, PresenceOfFriends)
{
    CFriendSummary bob = FriendOf(QStringLiteral("bob"), QStringLiteral("92"));
    // carol is left without this mark, so the rule for subscribers applies to bob alone.
    bob.m_iHomeLocation = 1;  // an operator subscriber
    access().Friends().insert(QStringLiteral("bob"), bob);
    access().Friends().insert(QStringLiteral("carol"),
                              FriendOf(QStringLiteral("carol"), QStringLiteral("93")));
    auto status = [this](const char* userID) {
        return manager->GetFriendSummaryInfo(QString::fromLatin1(userID)).GetStatus();
    };
    Notice(0x3006, QStringLiteral("carol"),
           QStringLiteral("<presence><show>busy</show><status>meeting</status></presence>"));
    // The word busy is turned into the code 4.
    EXPECT_EQ(status("carol"), 4);
    EXPECT_EQ(manager->GetFriendSummaryInfo(QStringLiteral("carol")).m_strStatusText,
              QStringLiteral("meeting"));
    Notice(0x3006, QStringLiteral("carol"), QStringLiteral("<presence><show>elsewhere</show></presence>"));
    EXPECT_EQ(status("carol"), 4);  // a word without a code keeps the presence

    // An operator subscriber who goes offline can still be reached by short message.
    Notice(0x3006, QStringLiteral("bob"), QStringLiteral("<presence type=\"unavailable\"/>"));
    // Not 8, the plain offline status, because bob is a subscriber.
    EXPECT_EQ(status("bob"), 10);
    Notice(0x3006, QStringLiteral("bob"), QStringLiteral("<presence><show>online</show></presence>"));
    EXPECT_EQ(status("bob"), 7);

    // A friend on the black list shows offline; someone who is no friend changes nothing.
    BlackListItem blocked;
    blocked.name = QStringLiteral("carol");
    manager->GetBlackList()->AddLocal(blocked);
    Notice(0x3006, QStringLiteral("carol"), QStringLiteral("<presence><show>online</show></presence>"));
    // The notice says online, but the block wins.
    EXPECT_EQ(status("carol"), 8);
    Notice(0x3006, QStringLiteral("zed"), QStringLiteral("<presence><show>online</show></presence>"));
    // Presence alone must not add an entry to the friend map.
    EXPECT_FALSE(manager->isFriend(QStringLiteral("zed")));
}

// The signal's flag and the removal are separate things. 486 is reported as a success but leaves
// carol in place, 500 is a failure, and 0 both succeeds and removes her.
TEST_F(FriendNoticesTest, DeleteAnswers)
{
    access().Friends().insert(QStringLiteral("carol"),
                              FriendOf(QStringLiteral("carol"), QStringLiteral("93")));
    Notice(0x300C, QStringLiteral("carol"), QStringLiteral("<error-code>486</error-code>"));
    Notice(0x300C, QStringLiteral("carol"), QStringLiteral("<error-code>500</error-code>"));
    // Checked after both earlier answers, so neither of them may have removed her.
    EXPECT_TRUE(manager->isFriend(QStringLiteral("carol")));
    Notice(0x300C, QStringLiteral("carol"), QStringLiteral("<error-code>0</error-code>"));
    EXPECT_FALSE(manager->isFriend(QStringLiteral("carol")));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("deleted carol 1 Send request success!"),
                                 QStringLiteral("deleted carol 0 Send request failed!"),
                                 QStringLiteral("deleted carol 1 Send request success!")}));
}

// Puts bob in both waiting maps, so the refusal has to clear each of them and leave no friend
// behind.
TEST_F(FriendNoticesTest, RefusalEndsTheWaitingRequest)
{
    QStringList confirms;
    QObject::connect(manager, &CFriendMgr::signalConfirmRequest, &context, [&](const AddConfirmResult& r) {
        confirms << QStringLiteral("%1 %2").arg(r.m_strUserID).arg(r.m_iType);
    });
    QObject::connect(manager, &CFriendMgr::signalDeleteFriend, &context,
                     [&](const PSDelFriendRequest& r) { confirms << QStringLiteral("gone ") + r.m_strFrom; });
    Sent(QStringLiteral("bob"), 1, 1);  // bob must confirm
    Notice(0x3008, QStringLiteral("bob"), QStringLiteral("<error-code>0</error-code>"));
    // Because bob has to confirm, the server's success moves the request into this map instead of
    // reporting a result.
    ASSERT_TRUE(access().NeedOtherConfirm().contains(QStringLiteral("bob")));
    // Inserted directly, to have an entry on the second side as well.
    access().NeedSelfConfirm().insert(QStringLiteral("bob"), FriendOf(QStringLiteral("bob"), QString()));
    Notice(0x3009, QStringLiteral("bob"), QString(), QStringLiteral("unsubscribed"));
    EXPECT_FALSE(manager->isFriend(QStringLiteral("bob")));
    EXPECT_FALSE(access().NeedOtherConfirm().contains(QStringLiteral("bob")));
    EXPECT_FALSE(access().NeedSelfConfirm().contains(QStringLiteral("bob")));
    // The end of the relation is announced first, then the result of the request, where type 2 is
    // the refusal.
    EXPECT_EQ(confirms, (QStringList{QStringLiteral("gone bob"), QStringLiteral("bob 2")}));
}

// Covers the four outcomes of a 0x300A notice: no answer was given, the answer failed, an
// acceptance went through, and a refusal went through.
TEST_F(FriendNoticesTest, TheServersAnswerToTheUsersOwnAnswer)
{
    QStringList answers;
    QObject::connect(manager, &CFriendMgr::signalConfirmRsp, &context,
                     [&](const QString& userID, bool ok, const QString& text) {
                         answers << QStringLiteral("%1 %2 %3").arg(userID).arg(ok).arg(text);
                     });
    // Nobody answered: ignored.
    Notice(0x300A, QStringLiteral("zed"), QStringLiteral("<error-code>0</error-code>"));
    // Without a remembered answer for zed the notice has nothing to refer to, even with a success
    // code.
    EXPECT_TRUE(answers.isEmpty());

    // A failed answer is reported with its reason and forgotten.
    Notice(0x3007, QStringLiteral("bob"), QStringLiteral("<nick>Bob</nick>"));
    manager->ReqToAddFriendConfirm(QStringLiteral("bob"), true);
    Notice(0x300A, QStringLiteral("bob"),
           QStringLiteral("<error-code>500</error-code><error-reason>busy</error-reason>"));
    EXPECT_EQ(answers, QStringList{QStringLiteral("bob 0 busy")});
    // Once forgotten, the answer can be given again, which the next step does.
    EXPECT_FALSE(access().ConfirmSended().contains(QStringLiteral("bob")));

    // An accepted acceptance makes the friend and asks for his profile; the waiting entries stay
    // until the other side's notice.
    manager->ReqToAddFriendConfirm(QStringLiteral("bob"), true);
    // Removes earlier recordings, so the one profile request counted below belongs to this
    // acceptance.
    services.Clear();
    Notice(0x300A, QStringLiteral("bob"), QStringLiteral("<error-code>0</error-code>"));
    EXPECT_TRUE(manager->isFriend(QStringLiteral("bob")));
    EXPECT_TRUE(access().NeedSelfConfirm().contains(QStringLiteral("bob")));
    EXPECT_EQ(services.profiles.size(), 1);

    // An accepted refusal only forgets the answer.
    Notice(0x3007, QStringLiteral("cat"), QStringLiteral("<nick>Cat</nick>"));
    // The user declines, so the server's success must not make cat a friend.
    manager->ReqToAddFriendConfirm(QStringLiteral("cat"), false);
    Notice(0x300A, QStringLiteral("cat"), QStringLiteral("<error-code>0</error-code>"));
    EXPECT_FALSE(manager->isFriend(QStringLiteral("cat")));
    EXPECT_FALSE(access().ConfirmSended().contains(QStringLiteral("cat")));
}
