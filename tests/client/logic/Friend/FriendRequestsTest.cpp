// The friend manager's outgoing requests: the add flow from the profile fetch through the privacy
// check to the presence command (with its time-out and late or repeated answers), answers to
// requests, deletes, profile batches, the search filters, the remark edit and the result texts.
#include "tests/client/logic/Friend/FriendRequestFixture.h"

#include "client/db/DBContactInfo.h"
#include "client/logic/Friend/FriendResultText.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>

using friendtest::FriendOf;
using friendtest::FriendRequestFixture;
using friendtest::ProfileOf;

namespace {

class FriendRequestsTest : public FriendRequestFixture
{
protected:
    // Alice asks for bob; the profile request that went out.
    CABRequestGetInfoByUserID AskForBob()
    {
        // These checks are EXPECT and not ASSERT because a fatal assertion needs a function that
        // returns void. The count must be exactly 1, so a test that asks a second time clears the
        // services first.
        EXPECT_EQ(manager->ReqToAddFriend(QStringLiteral("bob")), 0);
        EXPECT_EQ(services.profiles.size(), 1);
        // value(0) gives a default record when nothing was sent, where an index would run past the
        // end of the list.
        return services.profiles.value(0);
    }
    // The context has to be the one taken from the recorded request: the manager uses it to find
    // the add request that an answer belongs to, even when two requests name the same user.
    void AnswerProfiles(const RequestContext& context, const QList<Msg_CAB2APP_GetFriendDetails>& profiles)
    {
        struFriendDetiailInfoSet answer;
        answer.resultCode = QStringLiteral("0");
        answer.ProfileList = profiles;
        answer.Context = context;
        Deliver(0x2003, answer);
    }
};

}  // namespace

TEST_F(FriendRequestsTest, AddFlowFollowsTheTargetsPrivacy)
{
    struct Case
    {
        int friendPrivacy, autoConfirm;
        bool commandSent;
        // Null means that no "add" signal may come; the check at the end of the loop turns it into
        // an empty list.
        QString signal;
        bool keptForTheAnswer;
    };
    // The third case differs from the first only in autoConfirm: the request is kept, but the user
    // has to write a message before a command goes out. The last case neither sends nor keeps
    // anything.
    const Case cases[] = {
        {1, 2, true, QString(), true},                      // anyone may add
        {2, 2, true, QString(), true},                      // confirmation on the other side
        {1, 1, false, QStringLiteral("add bob 4"), true},   // a verification message first
        {3, 0, false, QStringLiteral("add bob 3"), false},  // no requests at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.friendPrivacy << "/" << c.autoConfirm);
        // Each round asks for the same user again, so the records and signals of the round before
        // must go first, or AskForBob would count two profile requests.
        services.Clear();
        seen.clear();
        const CABRequestGetInfoByUserID asked = AskForBob();
        EXPECT_EQ(asked.AccountIDs, QStringList{QStringLiteral("bob")});
        EXPECT_EQ(asked.Context.type, 23);
        // Fetched before the answer arrives, because the answer takes the entry out of this map.
        AddFriendReq* request = access().Sending().value(QStringLiteral("bob"));
        ASSERT_NE(request, nullptr);
        // The time-out is a child object of the request, so it can be found without access to the
        // request's private members.
        QTimer* timer = request->findChild<QTimer*>();
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isActive());
        // In milliseconds, so the profile answer has 35 seconds to come.
        EXPECT_EQ(timer->interval(), 35000);

        AnswerProfiles(asked.Context, {ProfileOf(QStringLiteral("bob"), QStringLiteral("9000000002"),
                                                 c.friendPrivacy, c.autoConfirm)});
        EXPECT_FALSE(access().Sending().contains(QStringLiteral("bob")));
        EXPECT_EQ(access().Sended().contains(QStringLiteral("bob")), c.keptForTheAnswer);
        // The pointer is used again only if the request was kept. In the 3/0 round it is in
        // neither map any more, and touching it could read a deleted object.
        if (c.keptForTheAnswer) {
            EXPECT_EQ(request->findChild<QTimer*>(), nullptr);  // the answer ended the time-out
        }
        // Fatal on purpose, as adds[0] below needs the entry to exist.
        ASSERT_EQ(services.adds.size(), c.commandSent ? 1 : 0);
        if (c.commandSent) {
            EXPECT_EQ(services.adds[0].m_strTo, QStringLiteral("bob@mirel.test/pc"));
            // No text was given, so the reason stays null. isNull is needed to see that, since ==
            // treats a null and an empty QString as equal.
            EXPECT_TRUE(services.adds[0].m_strReason.isNull());
        }
        // (Every profile of a user who is no friend is also handed to the windows.)
        EXPECT_EQ(seen.filter(QRegularExpression("^add ")),
                  c.signal.isNull() ? QStringList() : QStringList{c.signal});
        // The entry is removed so that the next round starts without a request for bob. In the 3/0
        // round take returns a null pointer, and deleting that does nothing.
        delete access().Sended().take(QStringLiteral("bob"));
    }
}

TEST_F(FriendRequestsTest, AddRefusalsSendNothing)
{
    access().Friends().insert(QStringLiteral("carol"),
                              FriendOf(QStringLiteral("carol"), QStringLiteral("9000000003")));
    // An empty user ID is refused silently, whereas an existing friend is also reported: the list
    // checked below holds the text for carol alone.
    EXPECT_EQ(manager->ReqToAddFriend(QString()), 1);
    EXPECT_EQ(manager->ReqToAddFriend(QStringLiteral("carol")), 1);
    EXPECT_EQ(seen, QStringList{QStringLiteral("add carol 2")});
    AskForBob();
    EXPECT_EQ(manager->ReqToAddFriend(QStringLiteral("bob")), 1);  // still fetching the profile
    // The one request counted is the first profile fetch for bob; the repeated call added none.
    EXPECT_EQ(services.Count(), 1);
    // From here each call is refused for being offline. The user dave is no friend and has no
    // request under way, and deleting him while online returns 0, so nothing else explains the 1.
    // The count stays at bob's single fetch.
    SetOnline(false);
    EXPECT_EQ(manager->ReqToAddFriend(QStringLiteral("dave")), 1);
    EXPECT_EQ(manager->ReqToAddFriendConfirm(QStringLiteral("dave"), true), 1);
    EXPECT_EQ(manager->ReqToDeleteFriend(QStringLiteral("dave")), 1);
    EXPECT_EQ(manager->ReqToGetUserInfoByUserID({QStringLiteral("dave")}, RequestContext()), 1);
    EXPECT_EQ(manager->ReqToSearchUsers({{QStringLiteral("account"), QStringLiteral("dave")}}, 0, 0), 1);
    EXPECT_EQ(manager->ReqToGetAddrBookInfo(), 1);
    EXPECT_EQ(services.Count(), 1);
}

TEST_F(FriendRequestsTest, TimedOutRequestEndsOnceAndItsLateAnswerSendsNothing)
{
    const CABRequestGetInfoByUserID asked = AskForBob();
    // A QPointer turns null when its object is deleted, which is how the test sees below that the
    // late answer ended the old request.
    QPointer<AddFriendReq> request = access().Sending().value(QStringLiteral("bob"));
    ASSERT_TRUE(request);
    // The slot is called directly instead of waiting out the 35 seconds. The second call shows
    // that a request already timed out is not reported again.
    request->SlotReqTimeout();
    request->SlotReqTimeout();
    EXPECT_EQ(seen, QStringList{QStringLiteral("add bob 7")});
    // The request has left the map but the object still exists until its answer comes. That frees
    // the user ID, so bob can be asked again at once.
    EXPECT_FALSE(access().Sending().contains(QStringLiteral("bob")));

    // A new request for bob is on its way when the first answer comes late: the late answer ends
    // the old request and leaves the new one alone.
    services.Clear();
    const CABRequestGetInfoByUserID again = AskForBob();
    AddFriendReq* second = access().Sending().value(QStringLiteral("bob"));
    // Both requests are for bob and the profile is valid, so only the context of the first request
    // can tell the manager that this answer is not for the second one.
    AnswerProfiles(asked.Context, {ProfileOf(QStringLiteral("bob"), QStringLiteral("9000000002"))});
    EXPECT_TRUE(request.isNull());
    EXPECT_EQ(access().Sending().value(QStringLiteral("bob")), second);
    EXPECT_TRUE(services.adds.isEmpty());

    // The second answer continues the new request; the same answer once more changes nothing.
    AnswerProfiles(again.Context, {ProfileOf(QStringLiteral("bob"), QStringLiteral("9000000002"))});
    // The first of these two answers moved the request from Sending() to Sended(). The repeat
    // finds nothing waiting for it, so the count of commands stays at 1.
    AnswerProfiles(again.Context, {ProfileOf(QStringLiteral("bob"), QStringLiteral("9000000002"))});
    EXPECT_EQ(services.adds.size(), 1);
    EXPECT_EQ(access().Sended().value(QStringLiteral("bob")), second);
}

TEST_F(FriendRequestsTest, AnswerWithoutTheTargetsProfileLeavesItToThePresenceService)
{
    const CABRequestGetInfoByUserID asked = AskForBob();
    // The answer carries a profile, but carol's, so bob's privacy settings remain unknown. The
    // command goes out all the same, and the request is kept as in the normal flow.
    AnswerProfiles(asked.Context, {ProfileOf(QStringLiteral("carol"), QStringLiteral("9000000003"))});
    ASSERT_EQ(services.adds.size(), 1);
    EXPECT_EQ(services.adds[0].m_strReason, QStringLiteral(""));
    EXPECT_TRUE(access().Sended().contains(QStringLiteral("bob")));
}

TEST_F(FriendRequestsTest, VerificationTextGoesWithTheAddCommand)
{
    // Whether the target's profile lets anyone ask, or no profile came and the presence service
    // decides, the text the user gave reaches the other side.
    for (const bool profileCame : {true, false}) {
        SCOPED_TRACE(profileCame);
        services.Clear();
        ASSERT_EQ(manager->ReqToAddFriend(QStringLiteral("bob"), QStringLiteral("hello from alice")), 0);
        ASSERT_EQ(services.profiles.size(), 1);
        // With carol's profile the answer holds nothing about bob, which is the round where no
        // profile came. The text must survive both roads: it is given when the request is made and
        // used only after the answer.
        AnswerProfiles(services.profiles[0].Context,
                       {profileCame ? ProfileOf(QStringLiteral("bob"), QStringLiteral("9000000002"))
                                    : ProfileOf(QStringLiteral("carol"), QStringLiteral("9000000003"))});
        ASSERT_EQ(services.adds.size(), 1);
        EXPECT_EQ(services.adds[0].m_strReason, QStringLiteral("hello from alice"));
        // Removed here so that the second round can ask for bob afresh.
        delete access().Sended().take(QStringLiteral("bob"));
    }
}

TEST_F(FriendRequestsTest, RefusedAddCommandIsReported)
{
    // The recorder still stores the command before it returns this result, so one entry is
    // expected below even though the command was refused.
    services.addResult = -1;
    // Calls the sending step directly, without the profile fetch and the privacy check that
    // ReqToAddFriend puts before it.
    manager->SendAddFriendRequest(QStringLiteral("bob"), QStringLiteral("hi"));
    ASSERT_EQ(services.adds.size(), 1);
    EXPECT_EQ(services.adds[0].m_strReason, QStringLiteral("hi"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("add bob 6")});
    // An empty user ID stops before the service is reached, so the count stays at 1.
    manager->SendAddFriendRequest(QString(), QStringLiteral("hi"));
    EXPECT_EQ(services.adds.size(), 1);
}

TEST_F(FriendRequestsTest, AnswersAndDeletesGoToTheUsersAddress)
{
    // Both answers for bob go out, the refusal first and then the consent. The map has one entry
    // per user ID, so the second replaces the first there.
    EXPECT_EQ(manager->ReqToAddFriendConfirm(QStringLiteral("bob"), false), 0);
    EXPECT_EQ(manager->ReqToAddFriendConfirm(QStringLiteral("bob"), true), 0);
    ASSERT_EQ(services.answers.size(), 2);
    EXPECT_EQ(services.answers[1].m_strTo, QStringLiteral("bob@mirel.test/pc"));
    EXPECT_EQ(services.answers[0].m_agree, 0);
    EXPECT_EQ(services.answers[1].m_agree, 1);
    EXPECT_EQ(access().ConfirmSended().value(QStringLiteral("bob")).m_agree, 1);  // the later one

    access().Friends().insert(QStringLiteral("carol"),
                              FriendOf(QStringLiteral("carol"), QStringLiteral("9000000003")));
    // Someone who is already a friend needs no answer, so the call is refused with 1.
    EXPECT_EQ(manager->ReqToAddFriendConfirm(QStringLiteral("carol"), true), 1);
    EXPECT_EQ(manager->ReqToDeleteFriend(QStringLiteral("dave")), 0);  // need not be a friend
    ASSERT_EQ(services.deletes.size(), 1);
    EXPECT_EQ(services.deletes[0].m_strTo, QStringLiteral("dave@mirel.test/pc"));
}

TEST_F(FriendRequestsTest, ProfilesGoOutInBatchesOfAHundred)
{
    QList<QString> ids;
    // The 250 IDs split into u0 to u99, u100 to u199 and u200 to u249, which gives the sizes 100,
    // 100 and 50 and the borders checked below.
    for (int i = 0; i < 250; ++i)
        ids << QStringLiteral("u%1").arg(i);
    EXPECT_EQ(manager->ReqToGetUserInfoByUserID(ids, RequestContext{0, 5}), 0);
    ASSERT_EQ(services.profiles.size(), 3);
    EXPECT_EQ(services.profiles[0].AccountIDs.size(), 100);
    EXPECT_EQ(services.profiles[1].AccountIDs.first(), QStringLiteral("u100"));
    EXPECT_EQ(services.profiles[2].AccountIDs.size(), 50);
    EXPECT_EQ(services.profiles[2].AccountIDs.last(), QStringLiteral("u249"));
    for (const CABRequestGetInfoByUserID& r : services.profiles)
        EXPECT_EQ(r.Context, (RequestContext{0, 5}));
    // An empty list is refused with 1 and sends no empty batch.
    EXPECT_EQ(manager->ReqToGetUserInfoByUserID({}, RequestContext()), 1);
    // The secretary contact's profile is fixed in the program and never asked for.
    EXPECT_EQ(manager->ReqToGetFriendInfo(CFriendMgr::SecretaryAccount(), RequestContext()), 1);
    EXPECT_EQ(services.profiles.size(), 3);
}

TEST_F(FriendRequestsTest, SearchFiltersByField)
{
    struct Case
    {
        // A QMap hands out its keys sorted, so the order in which a case lists its filters has no
        // effect. The order in expected is the manager's own.
        QMap<QString, QString> filters;
        int start;
        QString expected;  // field:value:mode ...
        quint32 count, startIndex;
    };
    // With an account given, the nickname is left out and the mobile still goes along, both in
    // mode 1. A single age becomes a range, "25" giving "25-25". Start 0 asks for 500 entries from
    // index 1, while start 3 asks for 20 from index 3.
    const Case cases[] = {
        {{{"account", "bob"}, {"nickname", "B"}, {"mobile", "138"}}, 0, "11:bob:1 15:138:1", 500, 1},
        {{{"age", "25"}}, 0, "13:25-25:6", 500, 1},
        {{{"school", "S"}, {"nickname", "N"}, {"name", "M"}, {"hobby", "H"}, {"company", "C"}},
         3,
         "10:N:0 0:M:0 14:H:0 5:C:0 4:S:0",
         20,
         3},
    };
    for (const Case& c : cases) {
        services.Clear();
        // The second argument, 1 here, is expected back as the SearchContext of the request.
        EXPECT_EQ(manager->ReqToSearchUsers(c.filters, 1, c.start), 0);
        ASSERT_EQ(services.searches.size(), 1);
        const CABRequestSearchUser& r = services.searches[0];
        QStringList got;
        for (const SearchFilter& f : r.Filters)
            got << QStringLiteral("%1:%2:%3").arg(f.Field).arg(f.Value).arg(f.Mode);
        EXPECT_EQ(got.join(' '), c.expected);
        EXPECT_EQ(r.Count, c.count);
        EXPECT_EQ(r.StartIndex, c.startIndex);
        EXPECT_EQ(r.SearchContext, 1);
        EXPECT_EQ(r.SortMode.Field, 0u);
        EXPECT_EQ(r.SortMode.Order, 1u);
    }
}

TEST_F(FriendRequestsTest, RemarkEditKeepsWhatTheMemoLeavesNull)
{
    // The old remark exists only in this database row: the summary from FriendOf sets no memo
    // fields. The phone number expected below must therefore have been read from here.
    ContactBaseRow row;
    row.sysID = QStringLiteral("9000000003");
    row.userID = QStringLiteral("carol");
    row.memoName = QStringLiteral("Caz");
    row.memoPhone = QStringLiteral("13800000003");
    row.memoEmail = QStringLiteral("c@x");
    // Success is 1 here, unlike the manager's requests, where 0 means the request went out.
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleFriendInfo(QString::fromLatin1(friendtest::kOwnSysId), row), 1);
    access().Friends().insert(QStringLiteral("carol"),
                              FriendOf(QStringLiteral("carol"), QStringLiteral("9000000003")));

    CFriendMemoInfo memo;
    memo.m_strMemoName = QStringLiteral("Carol B");
    // Empty, not null: this clears the stored "c@x". The phone is left null, so the stored number
    // is sent again unchanged.
    memo.m_strEmails = QStringLiteral("");
    EXPECT_EQ(manager->ReqToEditFriendMemoInfo(QStringLiteral("carol"), memo), 0);
    ASSERT_EQ(services.memoEdits.size(), 1);
    ASSERT_EQ(services.memoEdits[0].Friendmemos.size(), 1);
    const FriendRemarkInfo& item = services.memoEdits[0].Friendmemos[0];
    // The remark goes out under the system ID, not under the user ID the caller passed, although
    // the field is named UserID.
    EXPECT_EQ(item.UserID, QStringLiteral("9000000003"));
    EXPECT_EQ(item.DisplayName, QStringLiteral("Carol B"));
    EXPECT_EQ(item.PhoneNums, QStringLiteral("13800000003"));
    EXPECT_EQ(item.Emails, QStringLiteral(""));
    // The user dave is not in the friend map, so the edit is refused and nothing is sent.
    EXPECT_EQ(manager->ReqToEditFriendMemoInfo(QStringLiteral("dave"), memo), 1);
    EXPECT_EQ(services.memoEdits.size(), 1);
}

TEST(FriendResultTextTest, TextsByCode)
{
    const QString client = QString::fromUtf8("客户端异常，请稍后重试！");
    const QString busy = QString::fromUtf8("系统忙，请稍后重试！");
    const QString network = QString::fromUtf8("网络异常，请稍后重试！");
    EXPECT_EQ(FriendResultText(-1), network);
    EXPECT_TRUE(FriendResultText(400).startsWith(QString::fromUtf8("亲，非常抱歉")));
    EXPECT_TRUE(FriendResultText(202010013).endsWith(QString::fromUtf8("。")));
    EXPECT_EQ(FriendResultText(401), client);
    EXPECT_EQ(FriendResultText(202010008), client);
    EXPECT_EQ(FriendResultText(404), busy);
    EXPECT_EQ(FriendResultText(202010019), busy);
    // Null tells a caller that there is no text to show for a code; 0 gives the same.
    EXPECT_TRUE(FriendResultText(402).isNull());
    EXPECT_TRUE(FriendResultText(202010006).isNull());
    EXPECT_TRUE(FriendResultText(0).isNull());
}
