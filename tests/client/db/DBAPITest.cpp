// Generic record operations on the user connection and on given connections: existence checks,
// updates, inserts with the reopen of a missing connection, the message tables' ordering and
// paging, deletes, the column check, and texts stored as GB18030 bytes.
#include "client/db/DBAPI.h"
#include "client/db/DBStatement.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

namespace {

using dbtest::Count;

// Column list to be put behind "create table message_record3". _ID follows the order of insertion,
// so a test that inserts out of time order can tell sorting by msgTime from sorting by _ID.
const char kMessageColumns[] =
    "(_ID INTEGER PRIMARY KEY autoincrement, msgID TEXT, friendUserID TEXT, msgSequence TEXT, msgSendOrRecv "
    "INTEGER, userName TEXT, msgTime TEXT, msgStatus INTEGER, msgType INTEGER, msgContent TEXT, mediaIndex "
    "TEXT)";

// Builds a condition of the form name = value with the value treated as text. A test that wants a
// number sets isText to 0 afterwards.
DBKeyField Key(const QString& name, const QString& value)
{
    DBKeyField key;
    key.fieldType = DBKeyField::kSingleValue;
    key.isText = 1;
    key.fieldName = name;
    key.fieldValue = value;
    return key;
}

// Fixture that opens its own user.db instead of calling DBAPI::init, so the tests work on just the
// tables created here. Most have the names of message tables, because selectRecord chooses order
// and paging by table name; t stands for any other table.
class DBAPIOps : public dbtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // dataDBCon is a plain owning global. A test that replaces it has to delete the old
        // connection and set the pointer to null first.
        dataDBCon = new sqlite3x::db_connection((FilePath("user.db")).toStdString());
        dataDBCon->execute_nonquery("create table t(a TEXT, b TEXT, c TEXT)");
        dataDBCon->execute_nonquery(std::string("create table message_record3") + kMessageColumns);
        dataDBCon->execute_nonquery(
            "create table GroupMessage(_ID INTEGER PRIMARY KEY autoincrement, msgID TEXT, groupID TEXT, "
            "msgTime "
            "TEXT, msgSendOrRecv INTEGER)");
        dataDBCon->execute_nonquery(
            "create table MessageSession(_ID INTEGER PRIMARY KEY autoincrement, sessionID TEXT, msgTime "
            "TEXT, "
            "msgStatus INTEGER)");
        dataDBCon->execute_nonquery(
            "create table MultiSendMessage(_ID INTEGER PRIMARY KEY autoincrement, msgID TEXT, msgTime TEXT)");
    }

    // Rows of `table` with msgID m<i> and msgTime t<i> (three digits), in a shuffled order.
    void FillMessages(const QString& table, int count, const QStringList& extraNames = {},
                      const QStringList& extraValues = {})
    {
        for (int k = 0; k < count; ++k) {
            // With count 10 the order is 0, 7, 4, 1, 8, 5, 2, 9, 6, 3. Each index comes up once as
            // long as count is not a multiple of 37, which holds for the counts 100, 30 and 10
            // used here.
            const int i = (k * 37) % count;
            // The zeros in front make the order of the texts the order of the numbers: "t009"
            // sorts before "t010", whereas "t9" would sort after "t10".
            const QString n = QString("%1").arg(i, 3, 10, QChar('0'));
            ASSERT_EQ(DBAPI::insertRecord(table, QStringList{"msgID", "msgTime"} + extraNames,
                                          QStringList{"m" + n, "t" + n} + extraValues),
                      1);
        }
    }

    static QStringList Column(const QVector<QStringList>& rows, int index)
    {
        // QStringList::value gives an empty string for an index past the end, so a short row shows
        // up as a wrong text and not as a crash.
        QStringList out;
        for (const QStringList& row : rows)
            out.append(row.value(index));
        return out;
    }
};

TEST_F(DBAPIOps, Existence)
{
    // The answer is the reverse of what the name suggests: true means that the connection has no
    // such table. Once misc is created the answer is false, and without a connection it is false
    // as well.
    EXPECT_TRUE(DBAPI::verifyTable("misc", dataDBCon));
    dataDBCon->execute_nonquery("create table misc(key TEXT,Value TEXT)");
    EXPECT_FALSE(DBAPI::verifyTable("misc", dataDBCon));
    EXPECT_FALSE(DBAPI::verifyTable("misc", nullptr));
    // Spliced into the query, this name would match the tables that exist and the answer would be
    // false. Bound, it is just an odd name that no table has.
    EXPECT_TRUE(DBAPI::verifyTable("misc' or name like '%", dataDBCon));  // bound, not spliced

    ASSERT_EQ(DBAPI::insertRecord("t", {"a", "b"}, {"1", "it's"}), 1);
    EXPECT_EQ(DBAPI::verifyRecord("t", "b", "it's"), 1);
    EXPECT_EQ(DBAPI::verifyRecord("t", "b", "x' or '1'='1"), 0);
    EXPECT_EQ(DBAPI::verifyRecord("t", {Key("a", "1"), Key("b", "it's")}), 1);
    EXPECT_EQ(DBAPI::verifyRecord("t", {Key("a", "2")}), 0);
    EXPECT_EQ(DBAPI::verifyRecord(dataDBCon, "t", "a", "1"), 1);
    // "Exists" whenever it cannot tell: no condition, a refused column, no connection.
    EXPECT_EQ(DBAPI::verifyRecord("t", QVector<DBKeyField>{}), 1);
    // A caller that inserts when the answer is 0 therefore adds nothing when the check itself
    // could not be made.
    EXPECT_EQ(DBAPI::verifyRecord("t", "nosuch", "1"), 1);
    EXPECT_EQ(DBAPI::verifyRecord(nullptr, "t", "a", "1"), 1);
    // The connection is only set aside, not closed, and is put back below; otherwise the pointer
    // to it would be lost.
    sqlite3x::db_connection* saved = dataDBCon;
    dataDBCon = nullptr;
    EXPECT_EQ(DBAPI::verifyRecord("t", "a", "2"), 1);
    dataDBCon = saved;
}

TEST_F(DBAPIOps, Updates)
{
    ASSERT_EQ(DBAPI::insertRecord("t", {"a", "b", "c"}, {"k1", "x", "y"}), 1);
    ASSERT_EQ(DBAPI::insertRecord("t", {"a", "b", "c"}, {"k2", "x", "y"}), 1);
    // Reads b and c of one row. It uses EXPECT because ASSERT returns without a value and cannot
    // stand in a function that returns one; value(0) gives an empty list if no row was found.
    auto row = [](const QString& key) {
        QVector<QStringList> rows;
        EXPECT_EQ(DBAPI::selectRecord("t", {"b", "c"}, &rows, {"a"}, {key}), 1);
        return rows.value(0);
    };

    // The shorter list wins: only b changes.
    EXPECT_EQ(DBAPI::updateRecord("t", {"b", "c"}, {"1"}, "a", "k1"), 1);
    EXPECT_EQ(row("k1"), QStringList({"1", "y"}));
    // With no column to set the answer is 0.
    EXPECT_EQ(DBAPI::updateRecord("t", QStringList{}, {"1"}, "a", "k1"), 0);

    EXPECT_EQ(DBAPI::updateRecord("t", {"c"}, {"z"}, {Key("a", "k2")}), 1);
    EXPECT_EQ(row("k2"), QStringList({"x", "z"}));
    // An empty key list never updates every row: the statement keeps its "where" and fails.
    EXPECT_EQ(DBAPI::updateRecord("t", {"c"}, {"all"}, QVector<DBKeyField>{}), 0);
    EXPECT_EQ(DBAPI::updateRecord(dataDBCon, "t", {"c"}, {"all"}, QVector<DBKeyField>{}), 0);
    EXPECT_EQ(row("k1").value(1), "y");

    // Set-field lists: typed on a given connection, text on the user connection; no condition
    // updates every row.
    dataDBCon->execute_nonquery("create table typed(a TEXT, v)");
    DBAPI::insertRecord("typed", {"a"}, {"k1"});
    DBAPI::insertRecord("typed", {"a"}, {"k2"});
    DBKeyField number = Key("v", "42");
    number.isText = 0;
    // The same field, with isText 0, is bound as an integer on a given connection, hence
    // "integer42". Through the user connection it becomes text, so the two overloads do not store
    // the same thing.
    EXPECT_EQ(DBAPI::updateRecord(dataDBCon, "typed", QVector<DBKeyField>{number}, {Key("a", "k1")}), 1);
    EXPECT_EQ(dataDBCon->execute_string("select typeof(v) || v from typed where a='k1'"), "integer42");
    EXPECT_EQ(DBAPI::updateRecord("typed", QVector<DBKeyField>{number}, {Key("a", "k2")}), 1);
    EXPECT_EQ(dataDBCon->execute_string("select typeof(v) from typed where a='k2'"), "text");
    // Mind the difference from the overloads above that take name and value lists. With those an
    // empty key list fails; with a list of set fields it changes the whole table, here both rows.
    EXPECT_EQ(DBAPI::updateRecord("t", QVector<DBKeyField>{Key("c", "every")}, QVector<DBKeyField>{}), 1);
    EXPECT_EQ(dataDBCon->execute_int("select count(*) from t where c='every'"), 2);
}

TEST_F(DBAPIOps, InsertReopensTheCurrentAccountsDatabase)
{
    // Prepares the database file of u1 with a table t. The caller owns the returned connection and
    // closes it again, so the insert below has to open the file itself.
    sqlite3x::db_connection* first = DBAPI::createConnection("u1");
    ASSERT_NE(first, nullptr);
    first->execute_nonquery("create table t(a TEXT, b TEXT, c TEXT)");
    delete first;

    delete dataDBCon;
    dataDBCon = nullptr;
    // insertRecord finds dataDBCon null and opens the database of the account named by dbAccount,
    // leaving the new connection in dataDBCon. That is why dbAccount is set before the call.
    dbAccount = "u1";
    EXPECT_EQ(DBAPI::insertRecord("t", {"a"}, {"reopened"}), 1);
    ASSERT_NE(dataDBCon, nullptr);
    EXPECT_EQ(dataDBCon->execute_string("select a from t"), "reopened");
    EXPECT_TRUE(QFile::exists(dbtest::Root() + "Users/u1/DB/user.db"));
    // The reopened connection works with SQLite's write-ahead log.
    EXPECT_EQ(dataDBCon->execute_string("PRAGMA journal_mode"), "wal");

    // An account that cannot be a folder name opens nothing.
    for (const QString& bad : {QString(""), QString(".."), QString("a/b"), QString("a\\b")}) {
        // Both steps are repeated in each round, so that every insert starts without a connection
        // and has to try the account name under test.
        delete dataDBCon;
        dataDBCon = nullptr;
        dbAccount = bad;
        EXPECT_EQ(DBAPI::insertRecord("t", {"a"}, {"x"}), 0) << bad.toStdString();
        EXPECT_EQ(dataDBCon, nullptr);
    }
    EXPECT_FALSE(QFile::exists(dbtest::Root() + "Users/a/b"));
}

TEST_F(DBAPIOps, CorruptUserDatabaseIsAnError)
{
    const QString folder = DBAPI::userDBFolder("u2");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile junk(folder + "/user.db");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // These bytes are no SQLite file. SQLite does not look at the content when it opens a file,
    // only when it first uses it, so createConnection must touch the database to be able to answer
    // null here.
    junk.write(QByteArray(4096, '\x13'));
    junk.close();
    EXPECT_EQ(DBAPI::createConnection("u2"), nullptr);
    delete dataDBCon;
    dataDBCon = nullptr;
    dbAccount = "u2";
    EXPECT_EQ(DBAPI::insertRecord("t", {"a"}, {"x"}), 0);
    QVector<QStringList> rows;
    // The select is given the account as its last argument. It answers 0 and adds no row, so a
    // broken file is not mistaken for an empty table.
    EXPECT_EQ(DBAPI::selectRecord("t", {"a"}, &rows, QStringList{}, QStringList{}, "u2"), 0);
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(DBAPIOps, SelectByPairs)
{
    ASSERT_EQ(DBAPI::insertRecord("t", {"a", "b", "c"}, {"1", "1", "p"}), 1);
    ASSERT_EQ(DBAPI::insertRecord("t", {"a", "b", "c"}, {"1", "2", "q"}), 1);
    ASSERT_EQ(DBAPI::insertRecord("t", {"a", "b", "c"}, {"2", "1", "r"}), 1);
    // One entry is already there, and the result is appended behind it. The values come in the
    // order of the requested columns, c before a, so the row reads p, 1.
    QVector<QStringList> rows{{"kept"}};
    EXPECT_EQ(DBAPI::selectRecord("t", {"c", "a"}, &rows, {"a", "b"}, {"1", "1"}), 1);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0), QStringList({"kept"}));
    EXPECT_EQ(rows.at(1), QStringList({"p", "1"}));
    rows.clear();
    // Two names but one value: the condition on b is dropped and a = 1 alone matches the rows p
    // and q.
    EXPECT_EQ(DBAPI::selectRecord("t", {"c"}, &rows, {"a", "b"}, {"1"}), 1);  // one pair used
    EXPECT_EQ(rows.size(), 2);
}

TEST_F(DBAPIOps, MessageTablesOrderAndPage)
{
    FillMessages("message_record3", 100);
    QVector<QStringList> rows;
    // Limit 20 and offset 40, counted from the oldest message: t000 to t039 are skipped and t040
    // to t059 taken. The page is then handed over in reverse, from t059 down to t040.
    EXPECT_EQ(
        DBAPI::selectRecord("message_record3", {"msgID", "msgTime"}, &rows, QVector<DBKeyField>{}, 20, 40),
        1);
    ASSERT_EQ(rows.size(), 20);
    EXPECT_EQ(rows.first(), QStringList({"m059", "t059"}));  // newest of the page first
    EXPECT_EQ(rows.last(), QStringList({"m040", "t040"}));
    // A second page goes in front of what the vector holds.
    EXPECT_EQ(DBAPI::selectRecord("message_record3", {"msgID"}, &rows, QVector<DBKeyField>{}, 2, 60), 1);
    EXPECT_EQ(rows.at(0), QStringList({"m061"}));
    EXPECT_EQ(rows.at(2).value(0), "m059");

    FillMessages("GroupMessage", 30, {"groupID"}, {"g"});
    rows.clear();
    // Limit 5 and offset 5 have no effect on this table; all 30 rows come back, newest first.
    EXPECT_EQ(DBAPI::selectRecord("GroupMessage", {"msgTime"}, &rows, {Key("groupID", "g")}, 5, 5), 1);
    ASSERT_EQ(rows.size(), 30);  // never paged
    EXPECT_EQ(rows.first().value(0), "t029");

    // Inserted from t119 down to t000, so the ascending result can only come from sorting by
    // msgTime.
    for (int i = 0; i < 120; ++i)
        ASSERT_EQ(DBAPI::insertRecord("MessageSession", {"sessionID", "msgTime"},
                                      {"s", QString("t%1").arg(119 - i, 3, 10, QChar('0'))}),
                  1);
    rows.clear();
    // Limit and offset are both 0, yet 100 of the 120 rows arrive. This table has a cap of its
    // own, which keeps the oldest rows, t000 to t099.
    EXPECT_EQ(DBAPI::selectRecord("MessageSession", {"msgTime"}, &rows, {Key("sessionID", "s")}, 0, 0), 1);
    ASSERT_EQ(rows.size(), 100);
    EXPECT_EQ(rows.first().value(0), "t000");  // oldest first
    EXPECT_EQ(rows.last().value(0), "t099");

    FillMessages("MultiSendMessage", 10);
    rows.clear();
    // Here the offset counts from the newest row, unlike in message_record3: t009 is skipped, and
    // the next three follow in falling order.
    EXPECT_EQ(DBAPI::selectRecord("MultiSendMessage", {"msgTime"}, &rows, QVector<DBKeyField>{}, 3, 1), 1);
    EXPECT_EQ(Column(rows, 0), QStringList({"t008", "t007", "t006"}));

    // Other tables ignore limit and offset.
    for (int i = 0; i < 5; ++i)
        DBAPI::insertRecord("t", {"a"}, {QString::number(i)});
    rows.clear();
    EXPECT_EQ(DBAPI::selectRecord("t", {"a"}, &rows, QVector<DBKeyField>{}, 1, 3), 1);
    EXPECT_EQ(rows.size(), 5);
}

TEST_F(DBAPIOps, GivenConnectionNewestAccountFirst)
{
    auto global = OpenFile("global.db");
    global->execute_nonquery("create table NewAccount(loginAccount TEXT unique, timestamp TEXT)");
    EXPECT_EQ(DBAPI::insertRecord(global.get(), "NewAccount", {"loginAccount", "timestamp"},
                                  {"a", "2012-01-02T10:00:00"}),
              1);
    EXPECT_EQ(DBAPI::insertRecord(global.get(), "NewAccount", {"loginAccount", "timestamp"},
                                  {"b", "2012-03-01T08:00:00"}),
              1);
    // The unique login name refuses a second row.
    EXPECT_EQ(DBAPI::insertRecord(global.get(), "NewAccount", {"loginAccount", "timestamp"}, {"a", "x"}), 0);
    QVector<QStringList> rows;
    EXPECT_EQ(DBAPI::selectRecord(global.get(), "NewAccount", {"loginAccount"}, &rows, QVector<DBKeyField>{}),
              1);
    // b comes first although a was inserted first, because the rows are sorted by timestamp with
    // the latest on top. Times written as year-month-day sort correctly as text.
    EXPECT_EQ(Column(rows, 0), QStringList({"b", "a"}));
    EXPECT_EQ(DBAPI::deleteRecord(global.get(), "NewAccount", {Key("loginAccount", "a")}), 1);
    EXPECT_EQ(Count(*global, "NewAccount"), 1);
    EXPECT_EQ(DBAPI::selectRecord(nullptr, "NewAccount", {"loginAccount"}, &rows, QVector<DBKeyField>{}), 0);
}

TEST_F(DBAPIOps, Deletes)
{
    // a alternates between 0 and 1 while b runs from 0 to 3. Deleting a = 0 removes the rows with
    // b 0 and 2, and deleting b = 1 later leaves just b = 3.
    for (int i = 0; i < 4; ++i)
        DBAPI::insertRecord("t", {"a", "b"}, {QString::number(i % 2), QString::number(i)});
    EXPECT_EQ(DBAPI::deleteRecord("t", {"a"}, {"0"}), 1);
    EXPECT_EQ(Count(*dataDBCon, "t"), 2);
    EXPECT_EQ(DBAPI::deleteRecord("t", QStringList{}, QStringList{}), 0);  // "where" with nothing after it
    EXPECT_EQ(Count(*dataDBCon, "t"), 2);
    EXPECT_EQ(DBAPI::deleteRecord("t", {Key("b", "1")}), 1);
    EXPECT_EQ(Count(*dataDBCon, "t"), 1);
    // A key list that yields no condition deletes every row.
    EXPECT_EQ(DBAPI::deleteRecord("t", QVector<DBKeyField>{Key("", "ignored")}), 1);
    EXPECT_EQ(Count(*dataDBCon, "t"), 0);
    DBAPI::insertRecord("t", {"a"}, {"x"});
    // Only the rows go. The table itself stays, as the count after this call needs it to exist.
    EXPECT_EQ(DBAPI::deleteTable("t"), 1);
    EXPECT_EQ(Count(*dataDBCon, "t"), 0);
}

TEST_F(DBAPIOps, NamesAreCheckedValuesAreBound)
{
    ASSERT_EQ(DBAPI::insertRecord("t", {"a"}, {"v"}), 1);
    // Used as a column name, this text would close the column list and add a statement that drops
    // the table. Names cannot be bound as parameters, so they have to be checked.
    const QString evil = "a) values('x'); drop table t; --";
    QVector<QStringList> rows;
    struct Case
    {
        const char* what;
        int result;
        int refused;
    };
    // The calls run while the array is being filled, in the order written, so all of them are done
    // before the loop looks at the first result. The checks after the loop then cover their joint
    // effect: no row read, and the one row still there.
    const Case cases[] = {
        {"insert, bad column", DBAPI::insertRecord("t", {evil}, {"1"}), 0},
        {"insert, bad table", DBAPI::insertRecord("t; drop table t", {"a"}, {"1"}), 0},
        {"insert, unknown column", DBAPI::insertRecord("t", {"nosuch"}, {"1"}), 0},
        {"update, bad set column", DBAPI::updateRecord("t", {evil}, {"1"}, "a", "v"), 0},
        {"update, bad key column", DBAPI::updateRecord("t", {"b"}, {"1"}, "a=a or 1", "v"), 0},
        {"update, bad condition column", DBAPI::updateRecord("t", {"b"}, {"1"}, {Key("1=1 or a", "v")}), 0},
        {"select, bad column",
         DBAPI::selectRecord("t", {"a", "(select 1)"}, &rows, QStringList{}, QStringList{}), 0},
        {"select, bad key", DBAPI::selectRecord("t", {"a"}, &rows, {Key("a or 1", "v")}, 0, 0), 0},
        {"delete, bad key name", DBAPI::deleteRecord("t", {"a or 1=1 or a"}, {"v"}), 0},
        {"delete, bad key", DBAPI::deleteRecord("t", {Key("a or 1", "v")}), 0},
        {"delete table, bad name", DBAPI::deleteTable("t where 1"), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.refused) << c.what;
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(Count(*dataDBCon, "t"), 1);
    // Column names match without regard to case, as SQLite's do.
    EXPECT_EQ(DBAPI::updateRecord("t", {"B"}, {"up"}, "A", "v"), 1);
    EXPECT_EQ(dataDBCon->execute_string("select b from t"), "up");
}

TEST_F(DBAPIOps, TextsAreGb18030Bytes)
{
    const QString chinese = QString::fromUtf8("你好，世界");
    const QString emoji = QString::fromUtf8("smile \xF0\x9F\x98\x80 'quoted' \"twice\"");
    ASSERT_EQ(DBAPI::insertRecord("t", {"a", "b"}, {chinese, emoji}), 1);
    // 你 is C4E3 in GBK; the emoji takes the four-byte form of GB18030.
    EXPECT_EQ(dataDBCon->execute_string("select hex(cast(a as blob)) from t"), "C4E3BAC3A3ACCAC0BDE7");
    EXPECT_NE(dataDBCon->execute_string("select hex(cast(b as blob)) from t").find("9439FC36"),
              std::string::npos);
    QVector<QStringList> rows;
    // The key value has to be converted in the same way as the stored text, or the comparison
    // would find nothing. c was not set and comes back as an empty text.
    EXPECT_EQ(DBAPI::selectRecord("t", {"a", "b", "c"}, &rows, {Key("a", chinese)}, 0, 0), 1);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first(), QStringList({chinese, emoji, ""}));
}

TEST_F(DBAPIOps, SelectOverSeveralTables)
{
    dataDBCon->execute_nonquery("create table u(a TEXT, d TEXT)");
    DBAPI::insertRecord("t", {"a", "b"}, {"1", "one"});
    DBAPI::insertRecord("t", {"a", "b"}, {"2", "two"});
    DBAPI::insertRecord("u", {"a", "d"}, {"1", "uno"});
    // A join entry holds the table name, the columns to read and the join conditions. Both tables
    // have a column a, so the condition has to name the table; d exists only in u and can stand
    // alone.
    DBJoinTable t{"t", {DBKeyField("t.b")}, {DBKeyField("t.a=u.a")}};
    DBJoinTable u{"u", {DBKeyField("d")}, {}};
    QVector<QStringList> rows;
    // Only a = 1 occurs in both tables, so "two" has no partner and a single row comes out, with
    // the columns of t ahead of those of u.
    EXPECT_EQ(DBAPI::selectRecord(QVector<DBJoinTable>{t, u}, &rows, {Key("u.d", "uno")}), 1);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first(), QStringList({"one", "uno"}));
    // A join condition is SQL text and not a value, so it is checked like a name. The whole select
    // is refused, and u keeps its row.
    DBJoinTable bad{"t", {DBKeyField("b")}, {DBKeyField("1=1; drop table u")}};
    EXPECT_EQ(DBAPI::selectRecord(QVector<DBJoinTable>{bad, u}, &rows, {}), 0);
    EXPECT_EQ(Count(*dataDBCon, "u"), 1);
}

TEST_F(DBAPIOps, NullUserConnectionFails)
{
    delete dataDBCon;
    dataDBCon = nullptr;
    QVector<QStringList> rows;
    // Unlike insertRecord, these operations do not reopen a missing connection; they answer 0.
    EXPECT_EQ(DBAPI::updateRecord("t", {"a"}, {"1"}, "a", "1"), 0);
    EXPECT_EQ(DBAPI::selectRecord("t", {"a"}, &rows, QVector<DBKeyField>{}, 0, 0), 0);
    EXPECT_EQ(DBAPI::deleteRecord("t", {Key("a", "1")}), 0);
    EXPECT_EQ(DBAPI::deleteTable("t"), 0);
}

TEST_F(DBAPIOps, StatementBindsInOrderAndReadsTexts)
{
    const QString hostile = QString::fromUtf8("it's'; DROP TABLE t; -- \xF0\x9F\x98\x80 你好");
    // Each text or number call fills the next placeholder from the left, and nothing is executed
    // before run.
    DBStatement(*dataDBCon, "insert into t(a,b,c) values(?,?,?)", "test")
        .text(hostile)
        .number(7)
        .text("")
        .run();
    DBStatement(*dataDBCon, "insert into t(a,b,c) values(?,?,?)").text("x").number(8).text("y").run();
    QVector<QStringList> rows;
    // b is a TEXT column, so SQLite turns the bound 7 into text and compares texts. With one-digit
    // values that gives the same order as comparing numbers. The 3 is the number of columns to
    // read.
    DBStatement(*dataDBCon, "select a,b,c from t where b >= ? order by b").number(7).rows(3, rows);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0), QStringList({hostile, "7", ""}));
    EXPECT_EQ(DBStatement(*dataDBCon, "select count(*) from t where a = ?").text(hostile).count(), 1);
    // No row matches, and count gives 0 for an empty result.
    EXPECT_EQ(DBStatement(*dataDBCon, "select b from t where a = ?").text("none").count(), 0);
    // More values than placeholders is the layer's error, not a silent drop.
    EXPECT_THROW(DBStatement(*dataDBCon, "select count(*) from t where a = ?").text("x").text("y"),
                 sqlite3x::database_error);

    // The generic select reads the row count as a column.
    rows.clear();
    // count(*) is accepted in the column list of a select although it is not a column. The
    // exception is narrow: count(a) is refused, and so is count(*) in an insert.
    EXPECT_EQ(DBAPI::selectRecord("t", {"count(*)"}, &rows, QVector<DBKeyField>{Key("c", "y")}, 0, 0), 1);
    EXPECT_EQ(rows, QVector<QStringList>({{"1"}}));
    EXPECT_EQ(DBAPI::selectRecord("t", {"count(a)"}, &rows, QVector<DBKeyField>{}, 0, 0), 0);
    EXPECT_EQ(DBAPI::insertRecord("t", {"count(*)"}, {"1"}), 0);
}

}  // namespace
