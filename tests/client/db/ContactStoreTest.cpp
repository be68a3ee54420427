// The contact store: friends, the own row and strangers in ContactInfo; friend requests and
// unauthorised contacts. Failures are injected with triggers that refuse chosen rows.
#include "client/core/GbkText.h"
#include "client/db/DBContactInfo.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Fixture with the database of u1 open. The tests write and read through DBContactInfo and check
// the stored rows with plain SQL on dataDBCon, so a mistake shared by a save and its matching read
// still shows.
class ContactStore : public dbtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        ASSERT_EQ(DBAPI::init("u1"), 1);
    }

    // Reads one text past the layer under test. Several columns are often joined with || into one
    // value; in SQL a NULL operand makes the whole result NULL, so such a comparison also proves
    // that no joined column is NULL.
    static std::string Value(const std::string& sql) { return dataDBCon->execute_string(sql); }
    static int Number(const std::string& sql) { return dataDBCon->execute_int(sql); }

    // Builds a record whose texts follow from the sysID: "x1" gives the nickName "nick-x1". Fields
    // not set here stay unassigned, which matters because some saves skip those and others write
    // them.
    static FriendBaseInfo Person(const QString& sysID, int friendtype, const QString& userID)
    {
        FriendBaseInfo p;
        p.sysID = sysID;
        p.friendtype = friendtype;
        p.userID = userID;
        p.nickName = "nick-" + sysID;
        p.signature = QString::fromUtf8("签名 ") + sysID;
        return p;
    }

    // Makes the database refuse an insert or update of ContactInfo for one sysID.
    static void RefuseContact(const char* when, const char* sysID)
    {
        // The trigger is named after `when` alone, so one test can call this once for "insert" and
        // once for "update"; a second call with the same word would clash. raise(abort) undoes the
        // failing statement and reports an error, but leaves an open transaction to the caller.
        // The arguments are spliced into the SQL, so they must be plain literals.
        dataDBCon->execute_nonquery(std::string("create trigger refuse_") + when + " before " + when +
                                    " on ContactInfo when new.sysID = '" + sysID +
                                    "' begin select raise(abort, 'refused'); end;");
    }
};

TEST_F(ContactStore, SingleSaveWritesOnlyAssignedFields)
{
    FriendBaseInfo full = Person("s1", 0, "alice");
    full.face = "/faces/a.png";
    full.homeLocation = 7;
    full.blackMark = 1;
    full.autoConfirmFriend = 1;
    full.toBeBindEmail = "old@example.org";
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleFriendInfo("u1", full), 1);
    EXPECT_EQ(dbAccount, "u1");
    EXPECT_EQ(Number("select count(*) from ContactInfo"), 1);

    // Only the sysID assigned: the two integers that default to 0 are written, nothing else.
    FriendBaseInfo bare;
    bare.sysID = "s1";
    // Both values differ from the stored row on purpose. They are assigned, yet an update leaves
    // the two columns alone: the expected text ends in 0|alice, not 2|mallory.
    bare.friendtype = 2;
    bare.userID = "mallory";
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleFriendInfo("u1", bare), 1);
    // homeLocation falls from 7 to 0 and blackMark from 1 to 0, because the record's defaults are
    // written. autoConfirmFriend stays 1 and the texts that were not assigned survive.
    EXPECT_EQ(
        Value("select nickName||'|'||face||'|'||homeLocation||'|'||blackMark||'|'||autoConfirmFriend||'|'||"
              "toBeBindEmail||'|'||friendtype||'|'||userID from ContactInfo"),
        "nick-s1|/faces/a.png|0|0|1|old@example.org|0|alice");

    // A copy keeps the unassigned state; an assigned empty text is written.
    FriendBaseInfo copy = bare;
    // A null QString counts as unassigned and an empty one as a value. toBeBindEmail is therefore
    // cleared, while face, still null in the copy, keeps its path.
    copy.toBeBindEmail = "";
    copy.homeLocation = -1;
    copy.blackMark = -1;
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleFriendInfo("u1", copy), 1);
    EXPECT_EQ(Value("select nickName||'|'||toBeBindEmail||'|'||face from ContactInfo"),
              "nick-s1||/faces/a.png");

    // Quotes and characters outside GBK are bound and round-trip.
    FriendBaseInfo odd;
    // Only sysID and nickName are assigned, so this is an update of the row saved above, and the
    // userID read back is still "alice".
    odd.sysID = "s1";
    odd.nickName = QString::fromUtf8("O'Neil 😀 '); drop table ContactInfo; --");
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleFriendInfo("u1", odd), 1);
    FriendBaseInfo read;
    ASSERT_EQ(DBContactInfo::DB_SNS_GetSingleFriendBaseInfo("u1", "s1", read), 1);
    EXPECT_EQ(read.nickName, odd.nickName);
    EXPECT_EQ(read.userID, "alice");
    // middleName was not saved by this test, yet it comes back empty rather than null. A record
    // that was read thus no longer shows which texts its owner had assigned.
    EXPECT_FALSE(read.middleName.isNull());  // a read assigns every column it selects

    // A stored row with an empty sysID is never updated.
    FriendBaseInfo empty;
    empty.sysID = "";
    // The first call finds no row and inserts. The second meets the row just stored and answers 0.
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleFriendInfo("u1", empty), 1);  // inserted
    EXPECT_EQ(DBContactInfo::DB_SNS_SaveSingleFriendInfo("u1", empty), 0);
}

TEST_F(ContactStore, StrangerBecomesFriendOnlyAfterItsRowIsRemoved)
{
    // Bob starts as a stranger. The sysID decides whether a save inserts or updates, while the
    // stranger lookups go by user id.
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleFriendInfo("u1", Person("s2", 2, "bob")), 1);
    EXPECT_FALSE(DBContactInfo::DB_SNS_IsMyFriend("bob"));
    // An update never changes friendtype.
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleFriendInfo("u1", Person("s2", 0, "bob")), 1);
    EXPECT_EQ(Number("select friendtype from ContactInfo where sysID = 's2'"), 2);
    FriendBaseInfo stranger;
    ASSERT_EQ(DBContactInfo::DB_SNS_GetSingleStrangerInfo("bob", stranger), 1);
    EXPECT_EQ(stranger.sysID, "s2");

    // This check removes the stranger's row when it finds one. With the row gone, the next save of
    // s2 is an insert, and an insert does store friendtype 0. Without this step Bob would stay a
    // stranger.
    EXPECT_TRUE(DBContactInfo::DB_SNS_IsMyStrangerDel("bob"));
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleFriendInfo("u1", Person("s2", 0, "bob")), 1);
    EXPECT_EQ(Number("select count(*) from ContactInfo"), 1);
    EXPECT_TRUE(DBContactInfo::DB_SNS_IsMyFriend("bob"));

    // Saving a friend's profile removes the stranger row another save left for the same user id.
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleFriendInfo("u1", Person("s3", 2, "bob")), 1);
    ContactInfoRow detail;
    detail.sysID = "s2";
    detail.userID = "bob";
    detail.city = QString::fromUtf8("北京");
    detail.gender = 1;
    // Saving the profile of s2 also deletes stranger rows with the record's userID. That is why
    // detail carries "bob" as well as the sysID.
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleFriendDetailInfo("u1", detail), 1);
    EXPECT_EQ(Number("select count(*) from ContactInfo where friendtype = 2"), 0);
    ContactInfoRow back;
    // Preset to show that the detail read overwrites a caller's value even where the column is
    // NULL.
    back.hobby = "untouched";
    ASSERT_EQ(DBContactInfo::DB_SNS_GetSingleFriendDetailInfo("u1", "s2", back), 1);
    EXPECT_EQ(back.city, detail.city);
    EXPECT_EQ(back.gender, 1);
    EXPECT_EQ(back.friendtype, 0);  // the detail default writes friendtype 0
    EXPECT_EQ(back.hobby, "");      // read as stored (NULL)
    EXPECT_EQ(DBContactInfo::DB_SNS_SaveSingleFriendDetailInfo("u1", ContactInfoRow()), 0);  // no sysID
}

TEST_F(ContactStore, Reads)
{
    // One row of each kind: friendtype 1 is the account's own row, 0 a friend, 2 a stranger.
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveFriendInfo(
                  "u1", {Person("own", 1, "me"), Person("f1", 0, "anna"), Person("x1", 2, "stray")}),
              1);
    QList<FriendBaseInfo> friends;
    // The list is not empty beforehand, which shows that the read appends. Three entries result:
    // the one kept, the own row and f1. The own row comes ahead of the friend, and the stranger is
    // left out.
    friends.append(Person("kept", 0, "kept"));
    ASSERT_EQ(DBContactInfo::DB_SNS_GetFriendsInfo("u1", friends), 1);
    ASSERT_EQ(friends.size(), 3);
    EXPECT_EQ(friends[0].sysID, "kept");
    EXPECT_EQ(friends[1].friendtype, 1);
    EXPECT_EQ(friends[2].sysID, "f1");
    QList<FriendBaseInfo> strangers;
    ASSERT_EQ(DBContactInfo::DB_SNS_GetStrangersInfo("u1", strangers), 1);
    ASSERT_EQ(strangers.size(), 1);
    EXPECT_EQ(strangers[0].userID, "stray");
    EXPECT_EQ(strangers[0].signature, QString::fromUtf8("签名 x1"));

    // Two rows with one sysID: the last row read wins. A missing row leaves the record alone.
    FriendBaseInfo twin = Person("f1", 0, "anna2");
    // Plain SQL is needed here, because a save for the stored sysID f1 would update its row
    // instead of adding a twin.
    dataDBCon->execute_nonquery(
        "insert into ContactInfo(sysID, userID, nickName) values('f1', 'anna2', 'second')");
    FriendBaseInfo one;
    ASSERT_EQ(DBContactInfo::DB_SNS_GetSingleFriendBaseInfo("u1", "f1", one), 1);
    EXPECT_EQ(one.nickName, "second");
    // The record is filled before the read, so any write to it would show. The answer for a
    // missing row is still 1, and middleName staying null proves that no column was assigned.
    FriendBaseInfo none = twin;
    ASSERT_EQ(DBContactInfo::DB_SNS_GetSingleFriendBaseInfo("u1", "nobody", none), 1);
    EXPECT_EQ(none.userID, "anna2");
    EXPECT_TRUE(none.middleName.isNull());

    // Many sysIDs at once read each as the single read does, across more ids than one statement
    // takes; ids without a row have no entry.
    QStringList ids{"f1"};
    for (int i = 0; i < 600; ++i)
        ids << QStringLiteral("absent%1").arg(i);
    // The list now has 602 ids, with f1 first and x1 at index 550. A read that covered only the
    // first statement's share of the ids, or dropped its earlier results, would lose one of the
    // two.
    ids.insert(550, "x1");
    QHash<QString, FriendBaseInfo> many;
    ASSERT_EQ(DBContactInfo::DB_SNS_GetFriendsBaseInfoBySysID("u1", ids, many), 1);
    // f1 has two rows but one entry in the hash, filled from the row read last.
    ASSERT_EQ(many.size(), 2);
    EXPECT_EQ(many.value("f1").nickName, "second");
    EXPECT_EQ(many.value("f1").userID, "anna2");
    EXPECT_EQ(many.value("x1").userID, "stray");
    EXPECT_EQ(many.value("x1").friendtype, 2);

    // By user id: any friendtype; the columns it does not select keep the caller's values.
    FriendBaseInfo byUser;
    // The two preset values differ from anything stored for x1, so finding them afterwards proves
    // that the read by user id left both fields alone.
    byUser.friendtype = 9;
    byUser.lastUpdate = "mine";
    ASSERT_EQ(DBContactInfo::DB_SNS_GetSingleFriendBaseInfoByUserID("u1", "stray", byUser), 1);
    EXPECT_EQ(byUser.sysID, "x1");
    EXPECT_EQ(byUser.friendtype, 9);
    EXPECT_EQ(byUser.lastUpdate, "mine");

    // A failed read is reported.
    dataDBCon->execute_nonquery("alter table ContactInfo rename to Gone");
    EXPECT_EQ(DBContactInfo::DB_SNS_GetFriendsInfo("u1", friends), 0);
    EXPECT_EQ(DBContactInfo::DB_SNS_GetFriendsBaseInfoBySysID("u1", {"f1"}, many), 0);
    dataDBCon->execute_nonquery("alter table Gone rename to ContactInfo");

    // Without the user database the reads answer 1 and change nothing; the writes answer 0.
    ResetConnections();
    QList<FriendBaseInfo> untouched;
    EXPECT_EQ(DBContactInfo::DB_SNS_GetFriendsInfo("u1", untouched), 1);
    EXPECT_EQ(DBContactInfo::DB_SNS_GetFriendListByValue("u1", "contactSectionID", "1", untouched), 1);
    EXPECT_TRUE(untouched.isEmpty());
    // The single delete answers 1 without a connection, as the reads do; the list delete further
    // down answers 0.
    EXPECT_EQ(DBContactInfo::DB_SNS_DeleteFriendInfo("u1", "f1"), 1);
    EXPECT_EQ(DBContactInfo::DB_SNS_SaveSingleFriendInfo("u1", Person("n", 0, "n")), 0);
    EXPECT_EQ(DBContactInfo::DB_SNS_SaveFriendInfo("u1", {Person("n", 0, "n")}), 0);
    EXPECT_EQ(DBContactInfo::DB_SNS_DeleteFriendList("u1", "f1"), 0);
    EXPECT_EQ(DBContactInfo::DB_SNS_UpdateFriendFaceList("u1", {Person("n", 0, "n")}), 0);
}

TEST_F(ContactStore, ListSavesAndUpdates)
{
    // The insert list skips a failing record and answers for the last one.
    RefuseContact("insert", "bad");
    // The answer follows the last record alone. {a, bad} gives 0 although a was stored, and {bad,
    // c} gives 1 although bad was refused, so a caller cannot take it as a verdict on the whole
    // list. The two good records remain.
    EXPECT_EQ(DBContactInfo::DB_SNS_SaveFriendInfo("u1", {Person("a", 0, "a"), Person("bad", 0, "b")}), 0);
    EXPECT_EQ(DBContactInfo::DB_SNS_SaveFriendInfo("u1", {Person("bad", 0, "b"), Person("c", 0, "c")}), 1);
    EXPECT_EQ(Number("select count(*) from ContactInfo"), 2);
    EXPECT_EQ(DBContactInfo::DB_SNS_SaveFriendInfo("u1", {}), 0);

    // The update list is all or nothing, and rewrites every summary column of stored records.
    FriendBaseInfo a = Person("a", 0, "a");
    a.nickName = "renamed";
    FriendBaseInfo c = Person("c", 0, "c");
    c.nickName = "renamed";
    // Refuses the second record of the update below, after the first has already been changed.
    // That a is not renamed either shows that the whole list is rolled back.
    dataDBCon->execute_nonquery(
        "create trigger refuse_c before update on ContactInfo when new.sysID = 'c' begin select raise(abort, "
        "'refused'); end;");
    EXPECT_EQ(DBContactInfo::DB_SNS_UpdateFriendInfo("u1", {a, c}), 0);
    EXPECT_EQ(Number("select count(*) from ContactInfo where nickName = 'renamed'"), 0);
    dataDBCon->execute_nonquery("drop trigger refuse_c");
    // A sysID that is not stored is passed over: the answer is still 1, and the count below stays
    // at 2.
    EXPECT_EQ(DBContactInfo::DB_SNS_UpdateFriendInfo("u1", {a, Person("unknown", 0, "u")}), 1);
    // The face, which was not assigned, is stored as empty text and not as NULL, or the joined
    // value would be NULL.
    EXPECT_EQ(Value("select nickName||'|'||face from ContactInfo where sysID = 'a'"), "renamed|");
    EXPECT_EQ(Number("select count(*) from ContactInfo"), 2);

    // Profile list: every detail column written for each record.
    ContactInfoRow detail;
    detail.sysID = "a";
    detail.age = 30;
    detail.company = "ACME";
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveFriendsDetailInfo("u1", {detail}), 1);
    EXPECT_EQ(Value("select age||'|'||company from ContactInfo where sysID = 'a'"), "30|ACME");

    // Faces: the single update writes assigned texts (an empty one clears), the list non-empty ones.
    FriendBaseInfo face;
    face.sysID = "a";
    face.face = "/f/a.png";
    face.getFaceErrFlag = 0;
    ASSERT_EQ(DBContactInfo::DB_SNS_UpdateFriendFace("u1", face), 1);
    // The same record now goes through both updates. The list update skips the empty face and
    // writes only faceURL, so /f/a.png survives; the single update that follows takes the empty
    // text as a value and clears the face.
    face.face = "";
    face.faceURL = "http://x/a";
    ASSERT_EQ(DBContactInfo::DB_SNS_UpdateFriendFaceList("u1", {face}), 1);
    EXPECT_EQ(Value("select face||'|'||faceURL from ContactInfo where sysID = 'a'"), "/f/a.png|http://x/a");
    ASSERT_EQ(DBContactInfo::DB_SNS_UpdateFriendFace("u1", face), 1);
    EXPECT_EQ(Value("select face from ContactInfo where sysID = 'a'"), "");
    // Without a sysID there is no row to address, so the answer is 0.
    EXPECT_EQ(DBContactInfo::DB_SNS_UpdateFriendFace("u1", FriendBaseInfo()), 0);

    // Memo, then deletes by one id and by a comma list (values bound, quotes harmless).
    ASSERT_EQ(DBContactInfo::DB_Account_SetFriendMemo("u1", "a", {"m@x", "123", "Boss"}), 1);
    EXPECT_EQ(Value("select memoEmail||memoPhone||memoName from ContactInfo where sysID = 'a'"),
              "m@x123Boss");
    EXPECT_EQ(DBContactInfo::DB_Account_GetFriendMemo("u1", "a"), 0);
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveFriendInfo("u1", {Person("q'1", 0, "q"), Person("d", 0, "d")}), 1);
    // The text is split at its commas into three ids: q'1, c and the rest, which is compared as
    // one literal and matches no row. Of the four rows a, c, q'1 and d, two remain.
    ASSERT_EQ(DBContactInfo::DB_SNS_DeleteFriendList("u1", "q'1,c,x' or '1'='1"), 1);
    EXPECT_EQ(Number("select count(*) from ContactInfo"), 2);
    ASSERT_EQ(DBContactInfo::DB_SNS_DeleteFriendInfo("u1", "d"), 1);
    EXPECT_EQ(Value("select group_concat(sysID) from ContactInfo"), "a");
}

TEST_F(ContactStore, FullListSyncKeepsOwnRowAndStrangers)
{
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveFriendInfo("u1", {Person("own", 1, "me"), Person("x", 2, "stray"),
                                                          Person("old", 0, "o"), Person("k", 0, "k")}),
              1);
    FriendBaseInfo kept = Person("k", 0, "k");
    kept.nickName = "changed";
    // The given list is taken as the complete set of friends. k is stored and gets updated, new is
    // inserted, and old is deleted because the list lacks it. own and x are not friends, so their
    // absence from the list does not matter.
    EXPECT_EQ(DBContactInfo::checkUpdatesForContactInfo("u1", {kept, Person("new", 0, "n")}), 1);
    // group_concat joins the rows as they arrive, so the inner select sorts them to make the text
    // comparable.
    EXPECT_EQ(
        Value(
            "select group_concat(sysID||':'||nickName, ' ') from (select * from ContactInfo order by sysID)"),
        "k:changed new:nick-new own:nick-own x:nick-x");

    // An error keeps none of the run's changes.
    RefuseContact("insert", "bad");
    // A completed run would have deleted k and new, since the list names neither. The refused
    // insert takes those deletes back too, which leaves four rows.
    EXPECT_EQ(DBContactInfo::checkUpdatesForContactInfo("u1", {Person("bad", 0, "b")}), 0);
    EXPECT_EQ(Number("select count(*) from ContactInfo"), 4);

    // An empty friend list removes every friend and writes nothing.
    EXPECT_EQ(DBContactInfo::checkUpdatesForContactInfo("u1", {}), 0);
    EXPECT_EQ(Value("select group_concat(sysID) from (select * from ContactInfo order by sysID)"), "own,x");
}

TEST_F(ContactStore, FriendsOfOneSection)
{
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveFriendInfo("u1", {Person("s1", 0, "a"), Person("s2", 0, "b")}), 1);
    // Section 7 has two members, but the one with sysID "nobody" has no row in ContactInfo. The
    // read joins both tables, so that member yields no entry and the list holds one friend.
    dataDBCon->execute_nonquery(
        "insert into ContactSectionMember(contactSectionID, contactID, friendUserID, friendSysID) values"
        "('7', 'c1', 'a', 's1'), ('8', 'c2', 'b', 's2'), ('7', 'c3', 'z', 'nobody')");
    QList<FriendBaseInfo> list;
    ASSERT_EQ(DBContactInfo::DB_SNS_GetFriendListByValue("u1", "contactSectionID", "7", list), 1);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].userID, "a");
    EXPECT_EQ(list[0].nickName, "nick-s1");
    EXPECT_EQ(list[0].friendtype, 0);

    const struct
    {
        const char* column;
        const char* value;
        int result;
    } cases[] = {
        {"contactSectionID", "7' or '1'='1", 1},  // the value is bound
        {"1=1 or contactSectionID", "x", 0},      // a column name that is no column is refused
        {"sqlite_master.name", "x", 0},
        {"friendUserID", "b", 1},
    };
    for (const auto& c : cases) {
        QList<FriendBaseInfo> out;
        EXPECT_EQ(DBContactInfo::DB_SNS_GetFriendListByValue("u1", c.column, c.value, out), c.result)
            << c.column;
        // Only friendUserID = 'b' matches a member. The QString around c.column makes this a
        // comparison of text; two const char* would compare addresses.
        EXPECT_EQ(out.size(), QString(c.column) == "friendUserID" ? 1 : 0) << c.column;
    }
    QList<FriendBaseInfo> untouched;
    // A null column or a null value answers 1 and adds nothing to the list.
    EXPECT_EQ(DBContactInfo::DB_SNS_GetFriendListByValue("u1", QString(), "7", untouched), 1);
    EXPECT_EQ(DBContactInfo::DB_SNS_GetFriendListByValue("u1", "contactSectionID", QString(), untouched), 1);
    EXPECT_TRUE(untouched.isEmpty());
}

TEST_F(ContactStore, OtherContacts)
{
    OtherContactInfoRow first;
    first.friendSysID = "sys-1";
    first.friendUserID = "p1";
    first.nickName = "first";
    first.friendShip = 1;
    first.type = 3;
    first.mobile = "138";
    first.status = "new";
    // The copy keeps friendUserID "p1", which is what identifies a request; friendSysID, nickName
    // and friendShip differ.
    OtherContactInfoRow second = first;
    second.friendSysID = "sys-other";
    second.nickName = "second";
    second.friendShip = 2;
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleOtherContactInfo("", first), 1);
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleOtherContactInfo("", second), 1);
    // The second save updated the row of p1: nickName and friendShip are the new ones, while
    // friendSysID is still sys-1. SQLite allows plain columns beside count(*), and with a single
    // row there is no doubt which row they come from.
    EXPECT_EQ(
        Value("select count(*)||'|'||friendSysID||'|'||nickName||'|'||friendShip||'|'||type||'|'||mobile "
              "from OtherContactInfo"),
        "1|sys-1|second|2|3|138");

    OtherContactInfoRow p2;
    p2.friendUserID = "p2";
    p2.friendShip = 1;
    p2.status = "read";
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveOtherContactInfo("", {p2}), 1);
    EXPECT_EQ(DBContactInfo::DB_SNS_SaveOtherContactInfo("", {}), 0);

    QList<OtherContactInfoRow> waiting;
    // The type of the third argument picks the filter: an int selects by friendShip, a QString by
    // status, and without it all rows are read. p1 now has friendShip 2, so only p2 matches 1.
    ASSERT_EQ(DBContactInfo::DB_SNS_GetOtherContactInfo("", waiting, 1), 1);
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(waiting[0].friendUserID, "p2");
    EXPECT_EQ(waiting[0].onlineFlag, -1);
    QList<OtherContactInfoRow> fresh;
    ASSERT_EQ(DBContactInfo::DB_SNS_GetOtherContactInfo("", fresh, QString("new")), 1);
    ASSERT_EQ(fresh.size(), 1);
    EXPECT_EQ(fresh[0].mobile, "138");
    QList<OtherContactInfoRow> all;
    ASSERT_EQ(DBContactInfo::DB_SNS_GetOtherContactInfo("", all), 1);
    EXPECT_EQ(all.size(), 2);

    // Status: an empty one sets nothing (0). Face and nickName: only the non-empty ones.
    OtherContactInfoRow mark;
    // The record names p1 but has no status yet, so there is nothing to set.
    mark.friendUserID = "p1";
    EXPECT_EQ(DBContactInfo::DB_SNS_UpdateReasonCode("", {mark}), 0);
    mark.status = "read";
    EXPECT_EQ(DBContactInfo::DB_SNS_UpdateReasonCode("", {mark}), 1);
    mark.face = "/f/p1.png";
    // mark has no nickName, so only its face is taken over and "second" stays stored.
    EXPECT_EQ(DBContactInfo::DB_SNS_UpdateOtherValue("", {mark}), 1);
    OtherContactInfoRow one;
    ASSERT_EQ(DBContactInfo::DB_SNS_GetSingleOtherContactInfo("", one, "p1"), 1);
    EXPECT_EQ(one.status, "read");
    EXPECT_EQ(one.face, "/f/p1.png");
    EXPECT_EQ(one.nickName, "second");

    // A refused insert is reported as a failure.
    dataDBCon->execute_nonquery(
        "create trigger refuse_other before insert on OtherContactInfo begin select raise(abort, 'refused'); "
        "end;");
    OtherContactInfoRow p3;
    p3.friendUserID = "p3";
    EXPECT_EQ(DBContactInfo::DB_SNS_SaveSingleOtherContactInfo("", p3), 0);
    EXPECT_EQ(DBContactInfo::DB_SNS_DeleteSingleOtherContactInfo("", "p1"), 1);
    EXPECT_EQ(Number("select count(*) from OtherContactInfo"), 1);
}

TEST_F(ContactStore, UnauthorisedContactsAlwaysInsert)
{
    UnAuthContactInfoRow row;
    row.friendUserID = "p";
    row.nickName = "one";
    // Unlike the requests above, these rows are not matched by friendUserID: saving "p" twice
    // leaves two rows, whichever save is used.
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleUnAuthContactInfo("", row), 1);
    row.nickName = "two";
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveUnAuthContactInfo("", {row}), 1);
    QList<UnAuthContactInfoRow> all;
    ASSERT_EQ(DBContactInfo::DB_SNS_GetUnAuthContactInfo("", all), 1);
    EXPECT_EQ(all.size(), 2);
    UnAuthContactInfoRow one;
    ASSERT_EQ(DBContactInfo::DB_SNS_GetSingleUnAuthContactInfo("", one, "p"), 1);
    // Both rows match "p", and the one read last fills the record.
    EXPECT_EQ(one.nickName, "two");
    dataDBCon->execute_nonquery(
        "create trigger refuse_unauth before insert on UnAuthorizedContactInfo begin select raise(abort, "
        "'x'); end;");
    EXPECT_EQ(DBContactInfo::DB_SNS_SaveSingleUnAuthContactInfo("", row), 0);
    // The delete goes by user id and therefore takes both rows of "p" at once.
    EXPECT_EQ(DBContactInfo::DB_SNS_DeleteSingleUnAuthContactInfo("", "p"), 1);
    EXPECT_EQ(Number("select count(*) from UnAuthorizedContactInfo"), 0);
    ResetConnections();
    EXPECT_EQ(DBContactInfo::DB_SNS_SaveSingleUnAuthContactInfo("", row), 0);
    EXPECT_EQ(DBContactInfo::DB_SNS_SaveUnAuthContactInfo("", {row}), 0);
}

}  // namespace
