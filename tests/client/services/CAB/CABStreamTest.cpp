// Byte-stream forms of the address-book records: what crosses between the GUI thread and the
// worker, field by field, including the orders that differ from declaration order.
#include "client/services/CAB/CABResults.h"
#include "tests/client/services/CAB/CabTestUtil.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Fixes the byte layout of the records by comparing BytesOf of a record with StreamOf over the
// expected values, and uses RoundTrip and FromBytes to see what a reader gets back. Both checks
// are needed: a round trip alone still passes when writer and reader swap the same two fields. The
// tests build their own records, but the address-book version is static state of CABReqAddrBook,
// so the tests that use it reset it before and after. The null and empty texts here are different
// values on purpose.
const QString kNull;
const QString kEmpty = QStringLiteral("");

TEST(CABStream, NullAndEmptyTextsStayApartAndDefaultsHold)
{
    CABRequestFriendDetail request;
    request.T = kEmpty;
    request.UserID = QStringLiteral("u1");
    const CABRequestFriendDetail back = RoundTrip(request);
    // Reserved was not set and stands for the null case, T for the empty one. Both isNull and
    // isEmpty are needed, because isEmpty is true for a null text as well.
    EXPECT_TRUE(back.Reserved.isNull());
    EXPECT_FALSE(back.T.isNull());
    EXPECT_TRUE(back.T.isEmpty());
    EXPECT_EQ(back.UserID, QStringLiteral("u1"));
    EXPECT_EQ(back.TimeOut, 30);

    const Msg_CAB2APP_GetFriendDetails details;
    EXPECT_EQ(details.Online, 1);
    EXPECT_EQ(details.FriendPrivacy, 1);
    EXPECT_EQ(details.AutoConfirmFriend, 1);
    // The braced list compiles only while all six fields share one type. A record cleared with
    // zeros is not the same as a new one, which starts at -1.
    const CABProfile profile;
    for (qint16 v :
         {profile.Gender, profile.MarriageStatus, profile.Age, profile.Zodiac, profile.Astro, profile.Blood})
        EXPECT_EQ(v, -1);
    const AddingFriendInfo compact;
    EXPECT_EQ(compact.S, 2);
    EXPECT_EQ(compact.FP, 1);
    EXPECT_EQ(compact.ACF, 2);
    EXPECT_EQ(compact.BL, 0);
}

// Where only part of the order is unusual, startsWith or endsWith fixes just that part; the
// suggestion and the search request are compared whole, so a new field in either breaks the test.
TEST(CABStream, FieldsWrittenOutOfDeclarationOrder)
{
    // The full profile writes Email last, after the result texts.
    Msg_CAB2APP_GetFriendDetails d;
    // The text between the result code and Email stays unset and must be expected as kNull, not
    // kEmpty: the two have different bytes, or a reader could not tell them apart.
    d.UserID = QStringLiteral("id");
    d.Email = QStringLiteral("mail");
    d.resultCode = QStringLiteral("0");
    const QByteArray bytes = BytesOf(d);
    EXPECT_TRUE(bytes.endsWith(StreamOf(QStringLiteral("0"), kNull, QStringLiteral("mail"))));
    EXPECT_EQ(RoundTrip(d).Email, QStringLiteral("mail"));

    // A pending relation writes its creation time before the profile.
    PendingFriendInfo pending;
    pending.CT = QStringLiteral("2026");
    pending.Profile.ID = QStringLiteral("p");
    EXPECT_TRUE(BytesOf(pending).startsWith(StreamOf(QStringLiteral("2026"), QStringLiteral("p"))));

    // A suggestion writes the spare text before N and the remark partly backwards.
    SuggestFriendInfo s;
    // Each field gets its own value so that a swap shows: N is 5 and Reserved is 6, and the
    // expected run 1 2 3 4 6 5 has them exchanged. The remark follows as e, d, p, u.
    s.ID = QStringLiteral("1");
    s.A = QStringLiteral("2");
    s.DN = QStringLiteral("3");
    s.PU = QStringLiteral("4");
    s.N = QStringLiteral("5");
    s.Reserved = QStringLiteral("6");
    s.Remark.UserID = QStringLiteral("u");
    s.Remark.DisplayName = QStringLiteral("d");
    s.Remark.PhoneNums = QStringLiteral("p");
    s.Remark.Emails = QStringLiteral("e");
    EXPECT_EQ(BytesOf(s),
              StreamOf(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                       QStringLiteral("6"), QStringLiteral("5"), QStringLiteral("e"), QStringLiteral("d"),
                       QStringLiteral("p"), QStringLiteral("u")));

    // The search request writes its filters last, after the sort mode and the spare fields.
    CABRequestSearchUser search;
    // The filter list is the end of the expected bytes: count 1, then Field 11, the text and Mode
    // 1. The integer types count too, since quint16(30) takes two bytes and the quint32 values
    // four, so a changed width fails even with an equal value.
    SearchFilter f;
    f.Field = 11;
    f.Value = QStringLiteral("user01");
    f.Mode = 1;
    search.Filters << f;
    search.SortMode.Order = 1;
    EXPECT_EQ(BytesOf(search), StreamOf(qint32(1), kNull, quint16(30), quint32(0), quint32(1), quint32(0),
                                        quint32(1), quint32(1), quint32(1), quint32(1), quint32(11),
                                        QStringLiteral("user01"), quint32(1)));

    // The profile writes PhotoData after LastUpdate.
    CABProfile p;
    p.LastUpdate = QStringLiteral("L");
    p.PhotoData = QStringLiteral("D");
    p.Trend = QStringLiteral("T");
    EXPECT_TRUE(BytesOf(p).endsWith(
        StreamOf(qint32(0), QStringLiteral("L"), QStringLiteral("D"), QStringLiteral("T"), kNull, kNull)));
    // The reader has to follow the same exchanged order. One that read in declaration order would
    // return "L" as PhotoData.
    const CABProfile pb = RoundTrip(p);
    EXPECT_EQ(pb.PhotoData, QStringLiteral("D"));
    EXPECT_EQ(pb.Gender, -1);

    // The memo read answer writes the request last.
    CABGetFriendRemarkInfo remarks;
    // The request inside the answer keeps its defaults, so the tail is 30, an empty list and a
    // null text.
    remarks.resultCode = QStringLiteral("0");
    EXPECT_TRUE(BytesOf(remarks).endsWith(StreamOf(quint32(30), QStringList(), kNull)));
}

// FriendRemarkInfo has no single byte order: the update writes u d p e, the answer u e d p, and
// the suggestion above e d p u. One order shared by all three would break at least two of them.
TEST(CABStream, MemoOrdersDifferBetweenUpdateAndAnswerAndBothRestore)
{
    FriendRemarkInfo memo;
    memo.UserID = QStringLiteral("u");
    memo.DisplayName = QStringLiteral("d");
    memo.PhoneNums = QStringLiteral("p");
    memo.Emails = QStringLiteral("e");

    CABFriendInfoSet update;
    update.Friendmemos << memo;
    EXPECT_TRUE(BytesOf(update).endsWith(StreamOf(quint32(1), QStringLiteral("u"), QStringLiteral("d"),
                                                  QStringLiteral("p"), QStringLiteral("e"))));
    CABGetFriendRemarkInfo answer;
    answer.Friendmemos << memo;
    // The memo list is not the end of this record, because the request follows it; hence contains
    // and not endsWith.
    EXPECT_TRUE(BytesOf(answer).contains(StreamOf(quint32(1), QStringLiteral("u"), QStringLiteral("e"),
                                                  QStringLiteral("d"), QStringLiteral("p"))));

    // The braced list holds both copies for the whole loop, so the reference stays valid. value(0)
    // gives a default memo for an empty list, so a lost memo fails the comparisons instead of
    // reading past the end.
    for (const FriendRemarkInfo& back :
         {RoundTrip(update).Friendmemos.value(0), RoundTrip(answer).Friendmemos.value(0)}) {
        EXPECT_EQ(back.UserID, memo.UserID);
        EXPECT_EQ(back.DisplayName, memo.DisplayName);
        EXPECT_EQ(back.PhoneNums, memo.PhoneNums);
        EXPECT_EQ(back.Emails, memo.Emails);
    }
}

// Each field that stays behind is set to something other than its default; otherwise the check
// would pass even if the field did travel.
TEST(CABStream, FieldsThatDoNotTravel)
{
    CABRequestGetContactList contacts;
    contacts.WithBLK = QStringLiteral("0000");
    EXPECT_EQ(RoundTrip(contacts).WithBLK, QStringLiteral("1111"));

    AddingFriendInfo info;
    info.M.PNs = QStringLiteral("1");
    info.M.Es = QStringLiteral("a@b");
    info.M.PhoneList = QStringList{"1", "2", "3"};
    info.M.EmailList = QStringList{"a@b", "c@d"};
    // PNs and Es arrive while both lists are empty, so the reader does not rebuild the lists from
    // the two texts.
    const AddingFriendInfo infoBack = RoundTrip(info);
    EXPECT_EQ(infoBack.M.PNs, QStringLiteral("1"));
    EXPECT_EQ(infoBack.M.Es, QStringLiteral("a@b"));
    EXPECT_TRUE(infoBack.M.PhoneList.isEmpty());
    EXPECT_TRUE(infoBack.M.EmailList.isEmpty());

    AddrBookContact contact;
    contact.ContactID = QStringLiteral("c");
    contact.PrimaryMobile = QStringLiteral("138");
    contact.Account = QStringLiteral("acc");
    contact.UserShowName = QStringLiteral("shown");
    contact.UserID = QStringLiteral("sys");
    contact.FP = 5;
    contact.FriendMark = true;
    // ContactID and PrimaryMobile show that the record was really read, so the empty fields after
    // them are not the result of a failed read. FP falls from 5 to its default of 1.
    const AddrBookContact contactBack = RoundTrip(contact);
    EXPECT_EQ(contactBack.ContactID, QStringLiteral("c"));
    EXPECT_EQ(contactBack.PrimaryMobile, QStringLiteral("138"));
    EXPECT_TRUE(contactBack.Account.isEmpty());
    EXPECT_TRUE(contactBack.UserShowName.isEmpty());
    EXPECT_TRUE(contactBack.UserID.isEmpty());
    EXPECT_EQ(contactBack.FP, 1);
    EXPECT_FALSE(contactBack.FriendMark);

    AppInfo app;
    app.appID = QStringLiteral("a");
    app.IconName = QStringLiteral("icon.png");
    Msg_CAB2APP_AppInfo apps;
    apps.AppInfos.insert(app.appID, app);
    EXPECT_TRUE(RoundTrip(apps).AppInfos.value(QStringLiteral("a")).IconName.isEmpty());
}

TEST(CABStream, MapsAreWrittenFromTheLastKeyAndReadBack)
{
    Msg_CAB2APP_AppInfo apps;
    for (const char* id : {"a", "b", "c"}) {
        AppInfo app;
        app.appID = QString::fromLatin1(id);
        app.Type = 2;
        apps.AppInfos.insert(app.appID, app);
    }
    const QByteArray bytes = BytesOf(apps);
    // An entry is its key followed by the record, which begins with appID. With both set to the
    // same text, the doubled pattern finds the start of an entry.
    const int c = bytes.indexOf(StreamOf(QStringLiteral("c"), QStringLiteral("c")));
    const int b = bytes.indexOf(StreamOf(QStringLiteral("b"), QStringLiteral("b")));
    const int a = bytes.indexOf(StreamOf(QStringLiteral("a"), QStringLiteral("a")));
    // Checking c alone is enough: indexOf returns -1 on a miss, and c < b < a then rules that out
    // for the other two.
    ASSERT_GE(c, 0);
    EXPECT_LT(c, b);
    EXPECT_LT(b, a);
    const Msg_CAB2APP_AppInfo back = RoundTrip(apps);
    EXPECT_EQ(back.AppInfos.keys(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(back.AppInfos.value("b").Type, 2);
}

TEST(CABStream, VersionTwiceInContactListAnswersAndContextComesBack)
{
    Msg_CAB2APP_CreateContaceListRst created;
    created.resultCode = 7;
    created.ContactListID = QStringLiteral("L");
    created.AddrBookVersion = QStringLiteral("v1");
    created.ContactsVersion = QStringLiteral("v2");
    created.ContactListsVersion = QStringLiteral("v3");
    // AddrBookVersion goes out twice, so the reader must consume both copies. If it took only one,
    // ContactsVersion would come back as "v1" and ContactListsVersion as "v2".
    EXPECT_TRUE(
        BytesOf(created).endsWith(StreamOf(QStringLiteral("L"), QStringLiteral("v1"), QStringLiteral("v1"),
                                           QStringLiteral("v2"), QStringLiteral("v3"))));
    const Msg_CAB2APP_CreateContaceListRst createdBack = RoundTrip(created);
    EXPECT_EQ(createdBack.resultCode, 7);
    EXPECT_EQ(createdBack.ContactsVersion, QStringLiteral("v2"));
    EXPECT_EQ(createdBack.ContactListsVersion, QStringLiteral("v3"));

    Msg_CAB2APP_UpdateContaceListRst updated;
    updated.AddrBookVersion = QStringLiteral("a");
    updated.ContactListsVersion = QStringLiteral("c");
    EXPECT_EQ(RoundTrip(updated).ContactListsVersion, QStringLiteral("c"));

    CABRequestGetInfoByUserID request;
    request.AccountIDs = QStringList{"x", ""};
    request.Context = {23, 5};
    // The context makes two trips, with the request to the worker and with the result back, and
    // has to be copied from one record to the other in between. The empty entry in AccountIDs must
    // not be dropped on the way.
    const CABRequestGetInfoByUserID worker = RoundTrip(request);
    struFriendDetiailInfoSet result;
    result.Context = worker.Context;
    EXPECT_EQ(RoundTrip(result).Context, (RequestContext{23, 5}));
    EXPECT_EQ(worker.AccountIDs, request.AccountIDs);
}

TEST(CABStream, AddressBookVersionIsCarriedByTheRequestStream)
{
    CABReqAddrBook::ResetShared();
    CABReqAddrBook::SetLastAddrBookVersion(QStringLiteral("12"));
    CABReqAddrBook request;
    const QByteArray bytes = BytesOf(request);
    EXPECT_EQ(bytes, StreamOf(quint32(1), quint32(0), QStringLiteral("12")));
    CABReqAddrBook::SetLastAddrBookVersion(QStringLiteral("other"));
    // The returned record is ignored because the read is done for its side effect: it replaces the
    // shared version "other" with the "12" that was in the bytes.
    FromBytes<CABReqAddrBook>(bytes);
    EXPECT_EQ(CABReqAddrBook::LastAddrBookVersion(), QStringLiteral("12"));
    CABReqAddrBook::ResetShared();
}

TEST(CABStream, ShortOrForeignBytesNeverCrash)
{
    Msg_CAB2APP_GetContactLists lists;
    ContactListItem item;
    item.ContactListID = QStringLiteral("1");
    item.FriendIDs = QStringList{"a", "b"};
    lists.LMs << item << item;
    lists.T = QStringLiteral("t");
    const QByteArray full = BytesOf(lists);
    // Cuts at 0, 3, 6 and so on cover empty input and cuts inside a four-byte number. What a
    // partial record contains is left open, except that it may not hold more lists than were
    // written.
    for (int cut = 0; cut < full.size(); cut += 3) {
        const Msg_CAB2APP_GetContactLists partial = FromBytes<Msg_CAB2APP_GetContactLists>(full.left(cut));
        EXPECT_LE(partial.LMs.size(), 2);
    }
    // Bytes of another record read without complaint.
    const Msg_CAB2APP_AppInfo foreign = FromBytes<Msg_CAB2APP_AppInfo>(full);
    (void)foreign;
}

}  // namespace

namespace {

// The worker thread stores answer versions while the GUI thread writes requests with them.
TEST(CABStream, SharedVersionIsSafeAcrossThreads)
{
    CABReqAddrBook::ResetShared();
    std::thread worker([] {
        for (int i = 0; i < 2000; ++i)
            CABReqAddrBook::TakeAnswerVersion(QString::number(i % 7));
    });
    for (int i = 0; i < 2000; ++i) {
        // A body is {} while no version is stored, and otherwise begins with the version field.
        // Any third form would mean that a half-changed value was read.
        const QString body = CABReqAddrBook().coder();
        EXPECT_TRUE(body == QStringLiteral("{}") ||
                    body.startsWith(QStringLiteral("{\"AddrBookVersion\":\"")));
        // Reading the bytes stores their version again, so this thread writes the shared value as
        // well and the two threads compete as writers, not just as reader and writer.
        FromBytes<CABReqAddrBook>(BytesOf(CABReqAddrBook()));
        (void)CABReqAddrBook::AddrBookChanged();
    }
    // The join must come before the reset, or a late store could leave a version behind for the
    // next test. Destroying a std::thread that was not joined would also end the program.
    worker.join();
    CABReqAddrBook::ResetShared();
}

}  // namespace
