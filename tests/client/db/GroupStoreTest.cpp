// The group store (groups, members, the delete cascade) and the group business store.
#include "client/db/DBBusiness.h"
#include "client/db/DBGroup.h"
#include "client/db/DbUserBatch.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <sqlite3.h>

namespace {

// Runs the group stores against a real user database created anew for each test, and checks the
// outcome with raw SQL over `dataDBCon`. Group, Member and Tree build records with some fields
// deliberately left unset, while Refuse plants a trigger that makes chosen rows fail inside the
// database itself. Tests about locking and commits open a second connection on the same file,
// which sees only what has been committed. BusinessStore inherits the same setup for the
// DBBusiness tests. A result of 1 does not always mean that a row was found or that a whole list
// was stored, so the tests look at the rows as well.
class GroupStore : public dbtest::DbFixture
{
protected:
    void SetUp() override
    {
        // Must precede init, which opens the database of u1 below the root that the base sets.
        DbFixture::SetUp();
        ASSERT_EQ(DBAPI::init("u1"), 1);
    }

    // Returns a single value, so the tests squeeze whole rows into one string with `||` and
    // several rows with group_concat.
    static std::string Value(const std::string& sql) { return dataDBCon->execute_string(sql); }
    static int Number(const std::string& sql) { return dataDBCon->execute_int(sql); }

    // Leaves groupDesc, groupSort, unreadMsg and msgCount unset; the tests use these to see what
    // is stored for fields nobody filled.
    static GroupInfoRow Group(const QString& id)
    {
        GroupInfoRow g;
        g.groupID = id;
        g.groupName = "name-" + id;
        g.ownernick = "owner";
        g.ownerface = "/f/owner.png";
        g.maxMembers = 100;
        return g;
    }

    // Leaves status and getFaceErrFlag unset, so a later change of status can be told apart from
    // what the first save stored.
    static GroupMemberRow Member(const QString& group, const QString& user)
    {
        GroupMemberRow m;
        m.groupID = group;
        m.memberUserID = user;
        m.memberNick = "nick-" + user;
        m.memberType = 2;
        return m;
    }

    // The condition can look at the incoming row as `new`. raise(abort) undoes the failing
    // statement but leaves an open transaction open, so it is up to the store what happens to the
    // rows saved before it. The trigger name is made of table and event, which allows one refusal
    // per pair in a database.
    static void Refuse(const char* table, const char* when, const char* condition)
    {
        dataDBCon->execute_nonquery(std::string("create trigger refuse_") + table + "_" + when + " before " +
                                    when + " on " + table + " when " + condition +
                                    " begin select raise(abort, 'refused'); end;");
    }
};

TEST_F(GroupStore, SaveInsertsEverythingAndUpdatesOnlyWhatIsSet)
{
    ASSERT_EQ(DBGroup::DB_Group_SaveSingleGroupInfo("sys1", Group("g1")), 1);
    // The key passed as first argument ends up in the global dbAccount; the row itself goes to the
    // database of u1.
    EXPECT_EQ(dbAccount, "sys1");
    // In SQL, `||` with a NULL operand gives NULL, so the empty place after "name-g1" proves that
    // the unset description is stored as empty text. The three -1 are the unset numbers.
    EXPECT_EQ(Value("select groupName||'|'||groupDesc||'|'||groupSort||'|'||unreadMsg||'|'||msgCount||'|'||"
                    "ownernick||'|'||maxMembers from GroupInfo"),
              "name-g1||-1|-1|-1|owner|100");
    GroupInfoRow read;
    ASSERT_EQ(DBGroup::DB_Group_GetSingleGroupInfo("sys1", read, "g1"), 1);
    EXPECT_FALSE(read.groupDesc.isNull());
    EXPECT_EQ(read.groupDesc, "");
    EXPECT_EQ(read.groupType, -1);
    EXPECT_EQ(read.ownerface, "/f/owner.png");

    // A stored group: set fields only; the owner's nick and face are never updated.
    GroupInfoRow change;
    change.groupID = "g1";
    change.groupDesc = QString::fromUtf8("新的介绍");
    change.unreadMsg = 3;
    change.ownernick = "intruder";
    change.ownerface = "/f/other.png";
    ASSERT_EQ(DBGroup::DB_Group_SaveSingleGroupInfo("sys1", change), 1);
    EXPECT_EQ(Number("select count(*) from GroupInfo"), 1);
    // A read that finds nothing leaves the record as it was, so it is emptied first; otherwise
    // values from the earlier read could satisfy the checks.
    read = GroupInfoRow();
    ASSERT_EQ(DBGroup::DB_Group_GetSingleGroupInfo("sys1", read, "g1"), 1);
    EXPECT_EQ(read.groupDesc, QString::fromUtf8("新的介绍"));
    EXPECT_EQ(read.unreadMsg, 3);
    EXPECT_EQ(read.groupName, "name-g1");
    EXPECT_EQ(read.ownernick, "owner");
    EXPECT_EQ(read.ownerface, "/f/owner.png");

    // With nothing but an id there is no column to write, and the store answers 0 instead of
    // counting that as a success. The same answer comes for a record without an id.
    GroupInfoRow nothing;
    nothing.groupID = "g1";
    EXPECT_EQ(DBGroup::DB_Group_SaveSingleGroupInfo("sys1", nothing), 0);
    EXPECT_EQ(DBGroup::DB_Group_UpdateSingleGroupInfo("sys1", GroupInfoRow()), 0);

    // Reads: missing rows leave the record alone; lists append; a non-number reads as 0.
    GroupInfoRow untouched = Group("keep");
    // The answer is 1 although no such group exists, so a caller learns of the miss only from the
    // unchanged record.
    ASSERT_EQ(DBGroup::DB_Group_GetSingleGroupInfo("sys1", untouched, "missing"), 1);
    EXPECT_EQ(untouched.groupID, "keep");
    // The text 'x' and the NULL both come back as 0, which differs from the -1 that marks a number
    // left unset.
    dataDBCon->execute_nonquery("update GroupInfo set groupNo = 'x', delFlag = NULL");
    // The list enters with two records and leaves with three; the stored group is therefore at
    // index 2.
    QList<GroupInfoRow> all{Group("a"), Group("b")};
    ASSERT_EQ(DBGroup::DB_Group_GetGroupInfo("sys1", all), 1);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[2].groupID, "g1");
    EXPECT_EQ(all[2].groupNo, 0);
    EXPECT_EQ(all[2].delFlag, 0);

    // One column by name; a name that is no column is refused.
    QString column = "creatTime";
    dataDBCon->execute_nonquery("update GroupInfo set creatTime = '2012-01-02'");
    // The last argument works both ways: it names the column going in and holds the value coming
    // out. After a successful read it no longer names a column and has to be set again before the
    // next call.
    ASSERT_EQ(DBGroup::DB_Group_GetCreatTime("", "g1", column), 1);
    EXPECT_EQ(column, "2012-01-02");
    column = "creatTime";
    ASSERT_EQ(DBGroup::DB_Group_GetCreatTime("", "missing", column), 1);
    EXPECT_EQ(column, "creatTime");
    EXPECT_EQ(DBGroup::DB_Group_GetCreatTime("", "", column), 0);
    // SQL cannot bind a column name as a parameter, so the name has to be recognised before it
    // becomes part of the statement. This text would turn the select into a union and is answered
    // with 0.
    column = "groupID from GroupInfo union select sql";
    EXPECT_EQ(DBGroup::DB_Group_GetCreatTime("", "g1", column), 0);
}

TEST_F(GroupStore, BatchSaves)
{
    EXPECT_EQ(DBGroup::DB_Group_SaveGroupInfo("k", {}), 0);
    Refuse("GroupInfo", "insert", "new.groupID = 'bad'");
    // The refused group in the middle does not stop the list: "a" and "c" are kept and the answer
    // is still 1. The member list save behaves differently and keeps all of its rows or none.
    EXPECT_EQ(DBGroup::DB_Group_SaveGroupInfo("k", {Group("a"), Group("bad"), Group("c")}), 1);
    EXPECT_EQ(Value("select group_concat(groupID) from GroupInfo"), "a,c");

    ASSERT_EQ(DBGroup::DB_Group_SaveGroupMembersInfo(
                  "k", {Member("a", "m1"), Member("a", "m2"), Member("c", "m1")}),
              1);
    // Carries a status and nothing else to save. The stored m1 must take it and keep the nick and
    // type from the first save.
    GroupMemberRow change;
    change.groupID = "a";
    change.memberUserID = "m1";
    change.status = "online";
    ASSERT_EQ(DBGroup::DB_Group_SaveGroupMembersInfo("k", {change}), 1);  // does not remove m2
    QList<GroupMemberRow> members;
    ASSERT_EQ(DBGroup::DB_Group_GetGroupMembersInfo("k", members, "a"), 1);
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[0].status, "online");
    EXPECT_EQ(members[0].memberNick, "nick-m1");
    EXPECT_EQ(members[0].memberType, 2);
    EXPECT_EQ(members[0].getFaceErrFlag, -1);
    GroupMemberRow one;
    // The member id comes before the group id in this call. The user m1 is in both "a" and "c", so
    // only the pair picks the right row.
    ASSERT_EQ(DBGroup::DB_Group_GetGroupSingleMemberInfo("k", one, "m1", "c"), 1);
    EXPECT_EQ(one.groupID, "c");
    EXPECT_EQ(DBGroup::DB_Group_UpdateGroupSingleMemberInfo("k", GroupMemberRow()), 0);
    GroupMemberRow bare;
    bare.groupID = "a";
    bare.memberUserID = "m1";
    EXPECT_EQ(DBGroup::DB_Group_SaveGroupSingleMemberInfo("k", bare), 0);  // nothing set

    // Must remove the pair and nothing more: m1 stays a member of "c".
    ASSERT_EQ(DBGroup::DB_Group_DeleteGroupSingleMemberInfo("k", "m1", "a"), 1);
    EXPECT_EQ(Value("select group_concat(groupID||':'||memberUserID) from GroupMember"), "a:m2,c:m1");

    // Inside a transaction already open the list saves are part of it: its rollback takes them back.
    dataDBCon->execute_nonquery("begin;");
    // SQLite refuses a begin inside an open transaction, so an answer of 1 shows that the save
    // joined the existing one. Had it committed, the rollback below could not remove the rows.
    EXPECT_EQ(DBGroup::DB_Group_SaveGroupInfo("k", {Group("z")}), 1);
    EXPECT_EQ(DBGroup::DB_Group_SaveGroupMembersInfo("k", {Member("z", "m")}), 1);
    dataDBCon->execute_nonquery("rollback;");
    EXPECT_EQ(Number("select count(*) from GroupInfo where groupID = 'z'"), 0);
    EXPECT_EQ(Number("select count(*) from GroupMember where groupID = 'z'"), 0);

    // While another connection holds the write lock the saves fail: 0, and nothing kept.
    sqlite3x::db_connection other(sqlite3_db_filename(dataDBCon->handle(), "main"));
    // Takes the write lock at once, before anything is written; a plain begin would wait for the
    // first write and would not block the saves.
    other.execute_nonquery("begin immediate;");
    EXPECT_EQ(DBGroup::DB_Group_SaveGroupInfo("k", {Group("z")}), 0);
    EXPECT_EQ(DBGroup::DB_Group_SaveGroupMembersInfo("k", {Member("z", "m"), Member("z", "n")}), 0);
    other.execute_nonquery("rollback;");
    EXPECT_EQ(Number("select count(*) from GroupInfo where groupID = 'z'"), 0);
    EXPECT_EQ(Number("select count(*) from GroupMember where groupID = 'z'"), 0);
}

// A batch commits the saves made while it lives once, at its end: another connection sees none of
// them before and all of them after. A save inside that fails keeps nothing of its own list and
// leaves the others' rows in the batch.
TEST_F(GroupStore, ABatchCommitsItsSavesOnceAtItsEnd)
{
    sqlite3x::db_connection other(sqlite3_db_filename(dataDBCon->handle(), "main"));
    // Counts through the second connection, which cannot see rows that the batch has not yet
    // committed.
    auto seen = [&other] { return other.execute_int("select count(*) from GroupMember"); };
    Refuse("GroupMember", "insert", "new.memberUserID = 'bad'");
    {
        const DbUserBatch batch;
        EXPECT_EQ(DBGroup::DB_Group_SaveGroupInfo("k", {Group("a"), Group("b")}), 1);
        EXPECT_EQ(DBGroup::DB_Group_SaveGroupMembersInfo("k", {Member("a", "m1"), Member("a", "m2")}), 1);
        // The row b:m1 goes in before "bad" is refused, and has to be taken back with it. The rows
        // a:m1 and a:m2 of the previous save stay, which leaves two; the inner save then brings
        // the count to three.
        EXPECT_EQ(DBGroup::DB_Group_SaveGroupMembersInfo("k", {Member("b", "m1"), Member("b", "bad")}), 0);
        {
            // The end of the inner batch must not commit either, or seen() below would already
            // find rows.
            const DbUserBatch inner;  // inside an open transaction: no transaction of its own
            EXPECT_EQ(DBGroup::DB_Group_SaveGroupMembersInfo("k", {Member("b", "m3")}), 1);
        }
        EXPECT_EQ(Number("select count(*) from GroupMember"), 3);
        EXPECT_EQ(seen(), 0);
    }
    // The outer batch has just been destroyed, and that is what commits: the count seen from
    // outside goes from 0 to 3 in one step.
    EXPECT_EQ(seen(), 3);
    // The order of group_concat is not fixed by SQL, so the rows are sorted in a subselect first.
    EXPECT_EQ(other.execute_string("select group_concat(groupID||':'||memberUserID) from "
                                   "(select * from GroupMember order by groupID, memberUserID)"),
              "a:m1,a:m2,b:m3");
    EXPECT_EQ(other.execute_int("select count(*) from GroupInfo"), 2);
}

// Saves given kept member ids store the same rows as plain saves, whatever else writes member
// rows between them: each such write makes the next save read the ids again.
TEST_F(GroupStore, KeptMemberIdsFollowEveryOtherWrite)
{
    // The nick is included because it tells an update that reached its row from one that did not.
    auto rows = [] {
        return Value(
            "select group_concat(groupID||':'||memberUserID||':'||memberNick, ',') from "
            "(select * from GroupMember order by groupID, memberUserID)");
    };
    ASSERT_EQ(DBGroup::DB_Group_SaveGroupMembersInfo("k", {Member("a", "m1")}), 1);
    // The ids start empty although m1 is already stored. The first save has to read them from the
    // table, or it would take m1 for a new member.
    GroupMemberIds known;
    known.groupID = "a";
    ASSERT_EQ(DBGroup::DB_Group_SaveGroupMembersInfo("k", {Member("a", "m1"), Member("a", "m2")}, known), 1);
    EXPECT_EQ(known.ids, (QSet<QString>{"m1", "m2"}));

    // Another caller inserts a member the next page names, and deletes one it names again.
    ASSERT_EQ(DBGroup::DB_Group_SaveGroupSingleMemberInfo("k", Member("a", "m3")), 1);
    // The kept ids now say m1 and m2 while the table holds m1 and m3. Trusting them would insert
    // m3 a second time and update an m2 that is gone. Read again, they lead to an update of m3,
    // whose nick becomes "again", and an insert of m2.
    ASSERT_EQ(DBGroup::DB_Group_DeleteGroupSingleMemberInfo("k", "m2", "a"), 1);
    GroupMemberRow renamed = Member("a", "m3");
    renamed.memberNick = "again";
    ASSERT_EQ(DBGroup::DB_Group_SaveGroupMembersInfo("k", {renamed, Member("a", "m2")}, known), 1);
    EXPECT_EQ(rows(), "a:m1:nick-m1,a:m2:nick-m2,a:m3:again");
    EXPECT_EQ(known.ids, (QSet<QString>{"m1", "m2", "m3"}));

    // A plain save of another group's new member, and the whole group deleted elsewhere.
    ASSERT_EQ(DBGroup::DB_Group_SaveGroupMembersInfo("k", {Member("b", "m1")}), 1);
    // All three kept ids are now stale. Saving m1 must insert it, since an update would find no
    // row; m1 in group "b" is a different row and stays.
    ASSERT_EQ(DBGroup::DB_Group_DeleteSingleGroupInfo("k", "a"), 1);
    ASSERT_EQ(DBGroup::DB_Group_SaveGroupMembersInfo("k", {Member("a", "m1")}, known), 1);
    EXPECT_EQ(rows(), "a:m1:nick-m1,b:m1:nick-m1");
    // Replaces the set with what the table holds, so m2 and m3 from before the deletion are gone
    // from it.
    ASSERT_EQ(DBGroup::DB_Group_GetGroupMemberIDs("k", known), 1);
    EXPECT_EQ(known.ids, QSet<QString>{"m1"});

    // A save that fails keeps no row, and its ids are not trusted afterwards.
    Refuse("GroupMember", "insert", "new.memberUserID = 'bad'");
    // Here m4 is inserted before "bad" fails, then undone with the list. If its id stayed in the
    // set, the next save would try to update m4 and the member would be lost without an error.
    EXPECT_EQ(DBGroup::DB_Group_SaveGroupMembersInfo("k", {Member("a", "m4"), Member("a", "bad")}, known), 0);
    ASSERT_EQ(DBGroup::DB_Group_SaveGroupMembersInfo("k", {Member("a", "m4")}, known), 1);
    EXPECT_EQ(rows(), "a:m1:nick-m1,a:m4:nick-m4,b:m1:nick-m1");
}

TEST_F(GroupStore, BatchSaveReopensOnlyTheLoginDatabase)
{
    ASSERT_TRUE(QFile::exists(DBAPI::userDBFolder("u1") + "/user.db"));
    // Drops the connection behind DBAPI's back, so the login account is still known while its
    // connection is gone. The save is expected to open that database again, whatever key it is
    // given.
    delete dataDBCon;
    dataDBCon = nullptr;
    // The key callers pass is a system id: it names no database of its own.
    ASSERT_EQ(DBGroup::DB_Group_SaveGroupInfo("sysid-77", {Group("g")}), 1);
    EXPECT_FALSE(QDir(DBAPI::userDBFolder("sysid-77")).exists());
    EXPECT_EQ(Number("select count(*) from GroupInfo"), 1);
    // Closing through DBAPI is different: no login database is left to reopen, so the same save
    // now answers 0 and still creates no folder for its key.
    ResetConnections();
    EXPECT_EQ(DBGroup::DB_Group_SaveGroupInfo("sysid-77", {Group("g")}), 0);
    EXPECT_FALSE(QDir(DBAPI::userDBFolder("sysid-77")).exists());
}

TEST_F(GroupStore, DeleteCascade)
{
    // Two groups with the same kinds of rows: what remains of "H" shows that deleting "G" touches
    // nothing else.
    for (const char* g : {"G", "H"}) {
        ASSERT_EQ(DBGroup::DB_Group_SaveSingleGroupInfo("k", Group(g)), 1);
        ASSERT_EQ(DBGroup::DB_Group_SaveGroupSingleMemberInfo("k", Member(g, "m1")), 1);
    }
    dataDBCon->execute_nonquery("insert into MessageSession(sessionID) values('G'), ('H')");
    // One message can name several media, joined by '|': 'm1|m2' stands for two rows of
    // GroupMediaMap and the empty text for none. The messages of "G" thus lead to m1, m2 and m3.
    // Of the others, h1 belongs to "H" and m4 to no message, so both must survive.
    dataDBCon->execute_nonquery(
        "insert into GroupMessage(groupID, msgTime, mediaIndex) values('G', '1', 'm1|m2'), ('G', '2', ''), "
        "('G', '3', 'm3'), ('H', '4', 'h1')");
    dataDBCon->execute_nonquery(
        "insert into GroupMediaMap(mediaIndex) values('m1'), ('m2'), ('m3'), ('h1'), ('m4')");
    ASSERT_EQ(DBGroup::DB_Group_DeleteSingleGroupInfo("k", "G"), 1);
    EXPECT_EQ(Value("select group_concat(mediaIndex) from GroupMediaMap"), "h1,m4");
    for (const char* table : {"GroupInfo", "GroupMember", "GroupMessage"})
        EXPECT_EQ(Value(std::string("select group_concat(groupID) from ") + table), "H") << table;
    EXPECT_EQ(Value("select group_concat(sessionID) from MessageSession"), "H");

    // No stored messages: the rest still goes, and the last (empty) media delete answers 1.
    ASSERT_EQ(DBGroup::DB_Group_DeleteSingleGroupInfo("k", "none"), 1);
    // Media rows are found through the messages of the group. With the messages gone beforehand,
    // deleting "H" cannot reach h1, which is why h1 is still listed at the end.
    dataDBCon->execute_nonquery("delete from GroupMessage");
    ASSERT_EQ(DBGroup::DB_Group_DeleteSingleGroupInfo("k", "H"), 1);
    EXPECT_EQ(Number("select count(*) from GroupInfo") + Number("select count(*) from GroupMember") +
                  Number("select count(*) from MessageSession"),
              0);
    EXPECT_EQ(Value("select group_concat(mediaIndex) from GroupMediaMap"), "h1,m4");
}

class BusinessStore : public GroupStore
{
protected:
    // nSpare is left unset and is stored as -1; the picture path is derived from the id, for
    // example "/p/t1.png".
    static GroupBusinessRow Tree(const QString& id)
    {
        GroupBusinessRow r;
        r.strGroupId = id;
        r.strGroupName = "tree-" + id;
        r.strOwnerId = "owner";
        r.strOrgName = "org";
        r.strRelationId = "rel";
        r.strPicPath = "/p/" + id + ".png";
        return r;
    }
};

TEST_F(BusinessStore, AddUpdateAndRead)
{
    GroupBusinessRow t = Tree("t1");
    ASSERT_EQ(DBBusiness::AddOne("", t), 1);
    EXPECT_EQ(
        Value("select "
              "strGroupId||'|'||strGroupName||'|'||strRelationId||'|'||strOwnerId||'|'||strOrgName||'|'||"
              "nSpare from GroupBusiness"),
        "t1|tree-t1|rel|owner|org|-1");

    // Adding a stored group rewrites it; an empty picture path keeps the stored one.
    t.strGroupName = "renamed";
    t.strPicPath = "";
    t.nSpare = 4;
    ASSERT_EQ(DBBusiness::AddOne("", t), 1);
    EXPECT_EQ(Value("select count(*)||'|'||strGroupName||'|'||strPicPath||'|'||nSpare from GroupBusiness"),
              "1|renamed|/p/t1.png|4");
    // UpdateWhole takes the record literally: the same empty picture path that AddOne ignored now
    // clears the stored one.
    ASSERT_EQ(DBBusiness::UpdateWhole("t1", t), 1);
    EXPECT_EQ(Value("select strPicPath from GroupBusiness"), "");
    // Updates do not create rows: an unknown id and an empty id both answer 0, and the count stays
    // at 1.
    EXPECT_EQ(DBBusiness::UpdateNeed("absent", Tree("absent")), 0);
    EXPECT_EQ(DBBusiness::UpdateWhole("", t), 0);
    EXPECT_EQ(Number("select count(*) from GroupBusiness"), 1);

    ASSERT_EQ(DBBusiness::UpdateField("t1", "strExplain", "why"), 1);
    EXPECT_EQ(DBBusiness::UpdateField("t1", "", "x"), 0);
    // A field name that carries an assignment of its own is refused. The next check joins both
    // columns, so "whyt1" shows that neither strExplain nor strGroupId was changed by it.
    EXPECT_EQ(DBBusiness::UpdateField("t1", "strExplain = 'x', strGroupId", "y"), 0);
    EXPECT_EQ(Value("select strExplain||strGroupId from GroupBusiness"), "whyt1");

    GroupBusinessRow read;
    ASSERT_EQ(DBBusiness::GetOne("t1", read), 1);
    EXPECT_EQ(read.strRelationId, "rel");
    EXPECT_EQ(read.strOrgName, "org");
    EXPECT_EQ(read.strExplain, "why");
    EXPECT_EQ(read.nSpare, 4);
    GroupBusinessRow untouched = Tree("keep");
    // Unlike the reads of DBGroup, this one answers 0 for a missing row; the record is left alone
    // here too.
    EXPECT_EQ(DBBusiness::GetOne("missing", untouched), 0);
    EXPECT_EQ(untouched.strGroupId, "keep");

    // DelLots answers 0 even for the stored "t1", while DelOne answers 1 even for an id that is
    // not there. The answers alone do not show whether a row went, so the count is checked last.
    EXPECT_EQ(DBBusiness::DelLots("", "t1"), 0);
    EXPECT_EQ(DBBusiness::DelLots("", ""), 0);
    EXPECT_EQ(DBBusiness::DelOne("", "missing"), 1);
    EXPECT_EQ(DBBusiness::DelOne("", ""), 0);
    EXPECT_EQ(DBBusiness::DelOne("", "t1"), 1);
    EXPECT_EQ(Number("select count(*) from GroupBusiness"), 0);
}

TEST_F(BusinessStore, AddLotsStopsAtTheFirstFailure)
{
    EXPECT_EQ(DBBusiness::AddLots("", {}), 0);
    Refuse("GroupBusiness", "insert", "new.strGroupId = 'bad'");
    // "a" is stored before the failure and stays, and "c" is never tried: the list is neither
    // undone nor continued. A caller that gets 0 may therefore find part of its list stored.
    EXPECT_EQ(DBBusiness::AddLots("", {Tree("a"), Tree("bad"), Tree("c")}), 0);
    EXPECT_EQ(Value("select group_concat(strGroupId) from GroupBusiness"), "a");
    // Repeating an entry is fine: "c" is inserted and the stored "a" is rewritten, which makes two
    // rows, not three.
    EXPECT_EQ(DBBusiness::AddLots("", {Tree("c"), Tree("a")}), 1);
    EXPECT_EQ(Number("select count(*) from GroupBusiness"), 2);
    // With the login database closed the business store does not open one by itself; both the save
    // and the read answer 0.
    ResetConnections();
    EXPECT_EQ(DBBusiness::AddLots("", {Tree("d")}), 0);
    GroupBusinessRow none;
    EXPECT_EQ(DBBusiness::GetOne("a", none), 0);
}

}  // namespace
