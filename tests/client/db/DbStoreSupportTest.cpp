// The statements the table stores write by hand: which column each placeholder stands for, and
// that every column a store's insert or update writes receives the record field of that column.
#include "client/db/DbStoreSupport.h"

#include "client/db/DBContactInfo.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Checks the hand-written statements in two ways. The first two tests try the statement helpers
// alone: one derives columns from SQL text, the other binds a record on an in-memory database. The
// StoreColumns tests go through DBContactInfo into real tables: Text and Number fill a record
// field and queue its column and value in `expected`, the store saves the record, and Check reads
// the queued columns back and empties the queue. Since each value names its own column or is a
// number used once, two columns swapped in a statement show up as mismatches. Fields must be
// filled before the save they belong to.
TEST(DbStoreStatements, PlaceholderColumnsFollowTheStatementText)
{
    // The cases vary spacing and keyword case, and a column keeps the spelling it has in the
    // statement. Every placeholder gives one entry, even when no column precedes it: `in (?)`
    // gives an empty string, so entry n still belongs to placeholder n. The third case runs on
    // into the where clause, which is why `k` comes fourth.
    struct Case
    {
        const char* sql;
        QStringList columns;
    } cases[] = {
        {"insert into T(a,b , c) values(?,?,?);", {"a", "b", "c"}},
        {"  INSERT into T( x ) values ( ? )", {"x"}},
        {"update T set a =?,b = ? ,Type  =  ? where k=?", {"a", "b", "Type", "k"}},
        {"update T set a = ? where k in (?)", {"a", ""}},  // no column before the second
        {"delete from T", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DbStore::PlaceholderColumns(c.sql), c.columns) << c.sql;
}

struct Pair
{
    QString name;
    qint32 number = 0;
};

TEST(DbStoreStatements, APlanBindsByColumnAndRefusesColumnsTheRecordLacks)
{
    // The fields are listed in another order than the statement uses them, and `NUMBER` differs in
    // case from "number", so neither list order nor exact spelling can be what the plan relies on.
    const DbStore::Field<Pair> fields[] = {DbStore::TextField("name", &Pair::name),
                                           DbStore::IntField("number", &Pair::number)};
    sqlite3x::db_connection db(":memory:");
    // The plan takes its order from its own text and binds by position, so a different command
    // with two placeholders can show that order. `NUMBER` comes first in the plan, so 7 goes to
    // the first placeholder and the result is "7|名"; binding in field order would give "名|7".
    sqlite3x::db_command command(db, "select ? || '|' || ?");
    DbStore::BindPlan<Pair> plan("update T set NUMBER = ?, name = ?", fields);
    Pair pair;
    pair.name = QString::fromUtf8("名");
    pair.number = 7;
    plan.Bind(command, pair);
    EXPECT_EQ(GbkText::FromBytes(command.execute_string()), QString::fromUtf8("7|名"));
    // The constructor itself throws, so a statement naming a column without a field fails before
    // any row is bound.
    EXPECT_THROW(DbStore::BindPlan<Pair>("update T set name = ?, other = ?", fields), std::logic_error);
}

// Every column the contact statements write, each given a value no other column has.
class StoreColumns : public dbtest::DbFixture
{
protected:
    void SetUp() override
    {
        // The base must run first: it points the user data root at the temporary folder, and init
        // then opens the database of u1 below it.
        DbFixture::SetUp();
        ASSERT_EQ(DBAPI::init("u1"), 1);
    }

    // Builds values such as "userName-insert". The round is part of the value so that an update
    // which skips a column leaves "userName-insert" where "userName-update" is expected. Only the
    // pointer to the column name is kept, so it must stay valid until Check; string literals do.
    void Text(QString& field, const char* column, const char* round)
    {
        field = QString::fromLatin1(column) + QLatin1Char('-') + QLatin1String(round);
        expected.emplace_back(column, field);
    }
    // The first number is 101 and the counter is not reset between rounds, so a value left over
    // from the insert cannot pass for the one an update should have written. The value is queued
    // as text because Check reads every column as a string.
    void Number(qint32& field, const char* column)
    {
        field = ++next;
        expected.emplace_back(column, QString::number(field));
    }
    // Compares each expected column of the row of `table` where `key` = `value`.
    void Check(const char* table, const char* key, const QString& value)
    {
        // One select per column lets a failure name the column at fault. Names and key value are
        // joined into the SQL text, so they must not contain quotes.
        for (const auto& column : expected) {
            const std::string sql = "select " + std::string(column.first) + " from " + table + " where " +
                                    key + " = '" + value.toStdString() + "'";
            EXPECT_EQ(GbkText::FromBytes(dataDBCon->execute_string(sql)), column.second) << sql;
        }
        // A second round queues the same columns with new values; entries kept from the first
        // would then be compared with overwritten data.
        expected.clear();
    }

    std::vector<std::pair<const char*, QString>> expected;
    qint32 next = 100;
};

TEST_F(StoreColumns, FriendInsertUpdateAndDetailWriteEachFieldToItsColumn)
{
    // Insert and update share this list. The fields userID and friendtype stay outside it: they
    // are queued once, for the insert, and not expected of the update.
    const auto summary = [&](FriendBaseInfo& f, const char* round) {
        Text(f.userName, "userName", round);
        Text(f.middleName, "middleName", round);
        Text(f.lastName, "lastName", round);
        Text(f.face, "face", round);
        Text(f.faceURL, "faceURL", round);
        Text(f.nickName, "nickName", round);
        Text(f.primaryMobile, "primaryMobile", round);
        Text(f.email, "email", round);
        Text(f.signature, "signature", round);
        Text(f.memoEmail, "memoEmail", round);
        Text(f.memoPhone, "memoPhone", round);
        Text(f.memoName, "memoName", round);
        Number(f.homeLocation, "homeLocation");
        Number(f.autoConfirmFriend, "autoConfirmFriend");
        Text(f.toBeBindPrimaryMobile, "toBeBindPrimaryMobile", round);
        Text(f.toBeBindEmail, "toBeBindEmail", round);
        Text(f.level, "level", round);
        Text(f.spellName, "spellName", round);
        Text(f.initialName, "initialName", round);
        Text(f.lastUpdate, "lastUpdate", round);
        Number(f.searchPrivacy, "searchPrivacy");
        Number(f.getFaceErrFlag, "getFaceErrFlag");
        Number(f.blackMark, "blackMark");
    };
    FriendBaseInfo friendRow;
    // The key is set directly instead of through Text, because it has to stay the same for all
    // three saves to reach one row.
    friendRow.sysID = "s1";
    Text(friendRow.userID, "userID", "insert");
    Number(friendRow.friendtype, "friendtype");
    summary(friendRow, "insert");
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveFriendInfo("u1", {friendRow}), 1);
    Check("ContactInfo", "sysID", "s1");

    summary(friendRow, "update");
    ASSERT_EQ(DBContactInfo::DB_SNS_UpdateFriendInfo("u1", {friendRow}), 1);
    Check("ContactInfo", "sysID", "s1");

    // A fresh record aimed at the same row. Some columns the summary wrote, such as email and
    // lastUpdate, are queued again with "-detail", so the test also shows that the detail save
    // overwrites them.
    ContactInfoRow detail;
    detail.sysID = "s1";
    Text(detail.birthday, "birthday", "detail");
    Number(detail.gender, "gender");
    Number(detail.marriageStatus, "marriageStatus");
    Number(detail.age, "age");
    Number(detail.zodiac, "zodiac");
    Number(detail.astro, "astro");
    Number(detail.blood, "blood");
    Text(detail.hobby, "hobby", "detail");
    Text(detail.company, "company", "detail");
    // Check puts this name into its select as it stands, so it has to match the spelling of the
    // table's column.
    Text(detail.deparment, "deparment", "detail");
    Text(detail.title, "title", "detail");
    Text(detail.school, "school", "detail");
    Text(detail.course, "course", "detail");
    Text(detail.batch, "batch", "detail");
    Text(detail.country, "country", "detail");
    Text(detail.province, "province", "detail");
    Text(detail.city, "city", "detail");
    Text(detail.street, "street", "detail");
    Text(detail.address, "address", "detail");
    Text(detail.postalcode, "postalcode", "detail");
    Text(detail.building, "building", "detail");
    Text(detail.lastUpdate, "lastUpdate", "detail");
    Text(detail.primaryMobile, "primaryMobile", "detail");
    Text(detail.email, "email", "detail");
    Text(detail.toBeBindPrimaryMobile, "toBeBindPrimaryMobile", "detail");
    Text(detail.toBeBindEmail, "toBeBindEmail", "detail");
    Text(detail.introduction, "introduction", "detail");
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveFriendsDetailInfo("u1", {detail}), 1);
    Check("ContactInfo", "sysID", "s1");
}

TEST_F(StoreColumns, OtherContactUpdateWritesEachFieldToItsColumn)
{
    OtherContactInfoRow row;
    // The first save carries just the two ids. All other fields are filled after it, so their
    // values can reach the row only through the second call, which finds the ids already stored.
    row.friendUserID = "p1";
    row.friendSysID = "sys-1";
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleOtherContactInfo("", row), 1);  // the insert
    Text(row.userName, "userName", "update");
    Text(row.middleName, "middleName", "update");
    Text(row.lastName, "lastName", "update");
    Text(row.face, "face", "update");
    Text(row.faceURL, "faceURL", "update");
    Text(row.nickName, "nickName", "update");
    Text(row.signature, "signature", "update");
    Number(row.onlineFlag, "onlineFlag");
    Number(row.homeLocation, "homeLocation");
    Number(row.addfriendPrivacy, "addfriendPrivacy");
    Number(row.friendShip, "friendShip");
    Number(row.type, "type");
    Text(row.value, "value", "update");
    Text(row.UserIDs, "UserIDs", "update");
    Text(row.addFriendTime, "addFriendTime", "update");
    Text(row.mobile, "mobile", "update");
    Text(row.email, "email", "update");
    Number(row.reasoncode, "reasoncode");
    Text(row.status, "status", "update");
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleOtherContactInfo("", row), 1);  // the update
    Check("OtherContactInfo", "friendUserID", "p1");
}

}  // namespace
