// The friend manager's events: what it ignores, the friend list answer (unchanged, changed with
// the presence kept across the reload), profile answers by context, the phone address book and its
// users, the user search and the failed remark edit.
#include "tests/client/logic/Friend/FriendRequestFixture.h"

#include "client/db/DBAddrBook.h"
#include "client/logic/Friend/FriendResultText.h"
#include "client/services/CAB/CABRequests.h"

using friendtest::FriendOf;
using friendtest::FriendRequestFixture;
using friendtest::ProfileOf;

namespace {

class FriendEventsTest : public FriendRequestFixture
{
protected:
    void TearDown() override
    {
        CABReqAddrBook::ResetShared();
        FriendRequestFixture::TearDown();
    }

    static AddingFriendInfo Compact(const QString& account, const QString& sysID)
    {
        AddingFriendInfo p;
        p.A = account;
        p.ID = sysID;
        p.DN = account.toUpper();
        return p;
    }
    static Msg_CAB2APP_GetContactLists FriendList(const QString& stamp,
                                                  const QList<AddingFriendInfo>& friends)
    {
        Msg_CAB2APP_GetContactLists answer;
        answer.T = stamp;
        answer.LV = stamp;
        answer.resultCode = QStringLiteral("0");
        ContactListItem list;
        list.ContactListID = QStringLiteral("0");
        for (const AddingFriendInfo& f : friends) {
            list.FriendIDs << f.ID;
            list.FriendAccounts << f.A;
        }
        answer.LMs << list;
        answer.FPs = friends;
        return answer;
    }
    static AddrBookContact Contact(const QString& id, const QString& mobile)
    {
        AddrBookContact c;
        c.ContactID = id;
        c.FirstName = QStringLiteral("N") + id;
        c.PrimaryMobile = mobile;
        return c;
    }
};

}  // namespace

TEST_F(FriendEventsTest, EventsOfOthersChangeNothing)
{
    QEvent other(static_cast<QEvent::Type>(QEvent::User + 77));
    QCoreApplication::sendEvent(manager, &other);
    for (qint32 id : {0x2005, 0x2009, 0x5001})
        DeliverRaw(id, QByteArray("\0\0\0\0", 4));
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(services.Count(), 0);
    EXPECT_FALSE(manager->IsFriendListReady());
}

TEST_F(FriendEventsTest, UnchangedFriendListOnlyMarksTheListReady)
{
    access().TimeStamp() = QStringLiteral("7");
    access().Version() = QStringLiteral("3");
    struct Case
    {
        QString t, lv, code;
        bool ok;
    };
    const Case cases[] = {
        {QString(), QString(), QStringLiteral("0"), true},
        {QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("0"), true},
        {QStringLiteral("8"), QStringLiteral("4"), QStringLiteral("202010001"), true},
        {QStringLiteral("8"), QStringLiteral("4"), QStringLiteral("0"), false},  // a failed answer
    };
    for (const Case& c : cases) {
        access().Ready() = false;
        seen.clear();
        services.Clear();
        Msg_CAB2APP_GetContactLists answer =
            FriendList(c.t, {Compact(QStringLiteral("bob"), QStringLiteral("92"))});
        answer.LV = c.lv;
        answer.resultCode = c.code;
        Deliver(0x2001, answer, c.ok);
        EXPECT_TRUE(manager->IsFriendListReady());
        EXPECT_TRUE(seen.isEmpty()) << seen.join(" | ").toStdString();
        EXPECT_TRUE(services.profiles.isEmpty());
        EXPECT_FALSE(manager->isFriend(QStringLiteral("bob")));
        EXPECT_EQ(access().TimeStamp(), QStringLiteral("7"));
    }
}

TEST_F(FriendEventsTest, ChangedFriendListIsStoredReloadedAndItsProfilesAsked)
{
    const AddingFriendInfo bob = Compact(QStringLiteral("bob"), QStringLiteral("92"));
    const AddingFriendInfo carol = Compact(QStringLiteral("carol"), QStringLiteral("93"));
    Deliver(0x2001, FriendList(QStringLiteral("1"), {bob, carol}));
    EXPECT_EQ(seen, QStringList{QStringLiteral("list changed")});
    EXPECT_TRUE(manager->IsFriendListReady());
    EXPECT_EQ(manager->GetFriendList(), (QList<QString>{QStringLiteral("bob"), QStringLiteral("carol")}));
    EXPECT_EQ(access().TimeStamp(), QStringLiteral("1"));
    ASSERT_EQ(services.profiles.size(), 1);
    EXPECT_EQ(services.profiles[0].AccountIDs, (QStringList{QStringLiteral("bob"), QStringLiteral("carol")}));
    EXPECT_EQ(services.profiles[0].Context, (RequestContext{0, 0}));

    // Bob was online when the list changes again without carol: he stays online after the
    // reload, carol is gone; the secretary contact (in the list since the sections were built)
    // is never asked for.
    manager->GetFriendSectionList();
    access().Friends()[QStringLiteral("bob")].SetPresence(7);
    access().Friends()[QStringLiteral("bob")].m_strStatusText = QStringLiteral("here");
    services.Clear();
    seen.clear();
    Deliver(0x2001, FriendList(QStringLiteral("2"), {bob}));
    EXPECT_EQ(seen, QStringList{QStringLiteral("list changed")});
    EXPECT_FALSE(manager->isFriend(QStringLiteral("carol")));
    EXPECT_EQ(manager->GetFriendSummaryInfo(QStringLiteral("bob")).GetStatus(), 7);
    EXPECT_EQ(manager->GetFriendSummaryInfo(QStringLiteral("bob")).m_strStatusText, QStringLiteral("here"));
    ASSERT_EQ(services.profiles.size(), 1);
    EXPECT_EQ(services.profiles[0].AccountIDs, QStringList{QStringLiteral("bob")});
}

TEST_F(FriendEventsTest, ProfileAnswersOfOtherReceiversAreLeftAlone)
{
    for (qint32 type : {21, 22, 0, 7}) {
        seen.clear();
        struFriendDetiailInfoSet answer;
        answer.resultCode = QStringLiteral("0");
        answer.ProfileList << ProfileOf(QStringLiteral("erin"), QStringLiteral("95"));
        answer.Context = RequestContext{type, 0};
        Deliver(0x2003, answer);
        const bool ours = type != 21 && type != 22;
        EXPECT_EQ(seen, ours ? QStringList{QStringLiteral("user info erin")} : QStringList()) << type;
    }
}

TEST_F(FriendEventsTest, AddressBookKeepsMobileContactsAndAFailedAnswerKeepsTheStoredOne)
{
    CABReqAddrBook::TakeAnswerVersion(QStringLiteral("v1"));
    Msg_CAB2APP_GetAddrBook book;
    book.resultCode = QStringLiteral("0");
    book.ContactWithIDs << Contact("1", "13812345678") << Contact("2", "+8615812345678")
                        << Contact("3", "8618812345678") << Contact("4", "12812345678")
                        << Contact("5", "1381234567") << Contact("6", "") << Contact("", "13812345679");
    Deliver(0x2006, book);
    EXPECT_EQ(access().AddrBook().keys(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(services.addrBookUsers.size(), 1);
    QList<AddrBookInfoRecord> stored;
    DBAddrBook::DB_GetAddrBookInfoVec(stored);
    EXPECT_EQ(stored.size(), 3);

    // A failed answer carries an empty book: nothing held or stored changes.
    seen.clear();
    DeliverRaw(0x2006, QByteArray(), false);
    EXPECT_EQ(seen, QStringList{QStringLiteral("end loading 0")});
    EXPECT_EQ(access().AddrBook().size(), 3);
    stored.clear();
    DBAddrBook::DB_GetAddrBookInfoVec(stored);
    EXPECT_EQ(stored.size(), 3);

    // The same version again: only the end of loading.
    seen.clear();
    CABReqAddrBook::TakeAnswerVersion(QStringLiteral("v1"));
    Deliver(0x2006, Msg_CAB2APP_GetAddrBook());
    EXPECT_EQ(seen, QStringList{QStringLiteral("end loading 0")});
    EXPECT_EQ(access().AddrBook().size(), 3);
}

TEST_F(FriendEventsTest, AddressBookUsersAreSortedIntoFriendsUsersAndOthers)
{
    CABReqAddrBook::TakeAnswerVersion(QStringLiteral("v2"));
    Msg_CAB2APP_GetAddrBook book;
    book.resultCode = QStringLiteral("0");
    book.ContactWithIDs << Contact("1", "13812345678") << Contact("2", "13812345672")
                        << Contact("3", "13812345673");
    Deliver(0x2006, book);
    access().Friends().insert(QStringLiteral("bob"), FriendOf(QStringLiteral("bob"), QStringLiteral("92")));

    Msg_CAB2APP_GetAddrBookUserID users;
    users.ContactUsers << ContactUser{QStringLiteral("1"), QStringLiteral("92"), QStringLiteral("bob"), 1}
                       << ContactUser{QStringLiteral("2"), QStringLiteral("94"), QStringLiteral("dave"), 2}
                       << ContactUser{QStringLiteral("9"), QStringLiteral("99"), QStringLiteral("zed"), 1};
    Deliver(0x2007, users);
    Deliver(0x2007, users);  // a second answer rebuilds the lists
    EXPECT_EQ(seen, (QStringList{QStringLiteral("book 1 1 1"), QStringLiteral("book 1 1 1")}));
    ASSERT_EQ(access().BookFriends().size(), 1);
    EXPECT_EQ(access().BookFriends()[0].m_contact.Kind, 3);
    EXPECT_EQ(access().BookFriends()[0].m_contact.UserShowName, QStringLiteral("BOB"));
    EXPECT_EQ(access().BookUsers()[0].m_contact.Account, QStringLiteral("dave"));
    EXPECT_EQ(access().BookUsers()[0].m_contact.Kind, 2);
    EXPECT_EQ(access().BookOthers()[0].m_contact.ContactID, QStringLiteral("3"));
    EXPECT_EQ(access().BookOthers()[0].m_contact.Kind, 1);
    AddrBookInfoRecord row;
    DBAddrBook::DB_GetSingleAddrBookInfo(QStringLiteral("2"), row);
    EXPECT_EQ(row.contactUserID, QStringLiteral("dave"));
    EXPECT_EQ(row.Mobile, QStringLiteral("13812345672"));

    QList<AddrBookFriend> f, u, o;
    EXPECT_FALSE(manager->GetPureAddrBookSectionList(f, u, o));
    EXPECT_EQ(f.size() + u.size() + o.size(), 3);
}

TEST_F(FriendEventsTest, EmptySearchAnswers)
{
    Msg_CAB2APP_SearchUsers byMobile;
    byMobile.SearchContext = 0;
    byMobile.Filters << SearchFilter{11, QStringLiteral("x"), 1}
                     << SearchFilter{15, QStringLiteral("13800000009"), 1};
    Deliver(0x2004, byMobile);
    EXPECT_EQ(seen, QStringList{QStringLiteral("by mobile 13800000009")});

    seen.clear();
    Msg_CAB2APP_SearchUsers none;
    none.SearchContext = 1;
    Deliver(0x2004, none, false);
    EXPECT_EQ(seen, QStringList{QStringLiteral("search  1")});

    seen.clear();
    Msg_CAB2APP_SearchUsers hits;
    hits.ProfileList << Compact(QStringLiteral("bob"), QStringLiteral("92"));
    Deliver(0x2004, hits);
    EXPECT_EQ(seen, QStringList{QStringLiteral("search bob 1")});
}

TEST_F(FriendEventsTest, FailedRemarkEditIsReportedForKnownFriends)
{
    access().Friends().insert(QStringLiteral("bob"), FriendOf(QStringLiteral("bob"), QStringLiteral("92")));
    Msg_CAB2APP_EditFriendInfo answer;
    FriendRemarkInfo known;
    known.UserID = QStringLiteral("92");
    FriendRemarkInfo unknown;
    unknown.UserID = QStringLiteral("99");
    answer.Request.Friendmemos << known << unknown;
    Deliver(0x200E, answer, false);
    EXPECT_EQ(seen,
              QStringList{QStringLiteral("memo bob 0  ") + QString::fromUtf8("网络异常，请稍后重试！")});

    seen.clear();
    answer.resultCode = QStringLiteral("404");
    Deliver(0x200E, answer, true);
    EXPECT_EQ(seen, QStringList{QStringLiteral("memo bob 0  ") + FriendResultText(404)});
}
