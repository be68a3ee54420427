// The SQLite layer: the reverse function, reader counting, scalar queries, column access errors,
// transaction guards, blobs, page images, the statement cache, and files that are no database.
#include "client/db/Sqlite3x.h"

#include "DbTestSupport.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QtCore/QFile>

namespace {

using dbtest::DbFixture;
using sqlite3x::database_error;
using sqlite3x::db_command;
using sqlite3x::db_connection;
using sqlite3x::db_reader;
using sqlite3x::db_transaction;

// A page image with the header fields that SQLite bumps on every change cleared: the file change
// counter (24), the schema cookie (40) and the version-valid-for number (92). A load raises them so
// that every connection on the file sees the new content; everything else must come back unchanged.
std::string WithoutCounters(std::string image)
{
    for (size_t offset : {24u, 40u, 92u}) {
        for (size_t i = offset; i < offset + 4 && i < image.size(); ++i)
            image[i] = 0;
    }
    return image;
}

// Where two page images first differ ("same" when they do not), without printing the images.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    if (a == b)
        return "same";
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ", first difference at " +
           std::to_string(i);
}

template <typename Body>
std::string ErrorOf(Body&& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

class Sqlite3x : public DbFixture
{
};

TEST_F(Sqlite3x, ReverseFunction)
{
    auto db = OpenFile("r.db");
    struct Case
    {
        const char* sql;
        const char* expected;  // null: the result is NULL
    };
    const Case cases[] = {
        {"select reverse('abc')", "cba"},
        {"select reverse('')", ""},
        {"select reverse(NULL)", nullptr},
        {"select reverse('a\xe4\xb8\xad"
         "b')",
         "b\xe4\xb8\xad"
         "a"},  // one UTF-16 unit per character
        {"select reverse(12)", "21"},
    };
    for (const Case& c : cases) {
        db_command command(*db, c.sql);
        db_reader reader = command.execute_reader();
        ASSERT_TRUE(reader.read()) << c.sql;
        if (c.expected)
            EXPECT_EQ(reader.get_string(0), c.expected) << c.sql;
        else
            EXPECT_EQ(reader.column_type(0), SQLITE_NULL) << c.sql;
    }
    // A surrogate pair is two units and is reversed as two units (the result is no longer a valid
    // pair, which SQLite keeps as two replacement-sized units).
    const std::u16string pair = db->execute_string16("select reverse(char(128512) || 'x')");
    ASSERT_EQ(pair.size(), 3u);
    EXPECT_EQ(pair[0], u'x');

    // A connection opened by a UTF-16 path does not have the function.
    const std::u16string path16 = FilePath("r16.db").toStdU16String();
    db_connection wide(path16.c_str());
    EXPECT_NE(ErrorOf([&] { wide.execute_string("select reverse('abc')"); }).find("no such function"),
              std::string::npos);
}

TEST_F(Sqlite3x, ReaderCopiesResetTheStatementOnce)
{
    auto db = OpenFile("c.db");
    db->execute_nonquery("create table t(v INTEGER)");
    db->execute_nonquery("insert into t values(1),(2),(3)");
    db_command command(*db, "select v from t");
    sqlite3_stmt* statement = sqlite3_next_stmt(db->handle(), nullptr);
    ASSERT_NE(statement, nullptr);
    {
        db_reader first = command.execute_reader();
        ASSERT_TRUE(first.read());
        EXPECT_EQ(first.get_int(0), 1);
        {
            db_reader second(first);
            db_reader third;
            third = second;
            EXPECT_TRUE(third.read());  // copies share the position
            EXPECT_EQ(first.get_int(0), 2);
        }
        // Two copies gone, the first still open: not reset.
        EXPECT_TRUE(sqlite3_stmt_busy(statement));
        EXPECT_TRUE(first.read());
        EXPECT_EQ(first.get_int(0), 3);
    }
    EXPECT_FALSE(sqlite3_stmt_busy(statement));
    // The statement starts over for the next reader.
    db_reader again = command.execute_reader();
    ASSERT_TRUE(again.read());
    EXPECT_EQ(again.get_int(0), 1);
}

TEST_F(Sqlite3x, ScalarsColumnsAndClosedObjects)
{
    auto db = OpenFile("s.db");
    db->execute_nonquery("create table t(a TEXT, b TEXT)");
    db->execute_nonquery("insert into t values('x', NULL)");
    EXPECT_EQ(db->execute_int("select count(*) from t"), 1);
    EXPECT_EQ(db->execute_int64("select 1 << 40"), int64_t(1) << 40);
    EXPECT_EQ(ErrorOf([&] { db->execute_int("select a from t where 0"); }), "nothing to read");

    db_command command(*db, "select a, b from t");
    db_reader reader = command.execute_reader();
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(reader.column_count(), 2);
    EXPECT_EQ(reader.get_string(0), "x");
    EXPECT_EQ(reader.get_string(1), "");  // NULL
    EXPECT_THROW(reader.get_string(2), std::out_of_range);
    EXPECT_EQ(ErrorOf([&] { reader.get_string(2); }), "index out of range");
    reader.close();
    EXPECT_EQ(ErrorOf([&] { reader.read(); }), "reader is closed");

    // A bad statement carries SQLite's message and code.
    try {
        db_command bad(*db, "select x from nowhere");
        FAIL();
    } catch (const database_error& e) {
        EXPECT_NE(std::string(e.what()).find("no such table"), std::string::npos);
        EXPECT_EQ(e.code(), SQLITE_ERROR);
    }

    db_connection closed;
    EXPECT_EQ(ErrorOf([&] { closed.execute_nonquery("select 1"); }), "database is not open");
    EXPECT_EQ(ErrorOf([&] { closed.insert_id(); }), "database is not open");
    EXPECT_EQ(ErrorOf([&] { db->key("secret"); }), "not supported");
    EXPECT_EQ(ErrorOf([&] { db->rekey("secret"); }), "not supported");
}

TEST_F(Sqlite3x, TransactionGuard)
{
    auto db = OpenFile("t.db");
    db->execute_nonquery("create table t(v INTEGER)");
    {
        db_transaction guard(*db, true);
        db->execute_nonquery("insert into t values(1)");
    }  // not committed: rolled back
    EXPECT_EQ(dbtest::Count(*db, "t"), 0);
    {
        db_transaction guard(*db, true);
        db->execute_nonquery("insert into t values(2)");
        guard.commit();
        EXPECT_FALSE(guard.is_open());
    }
    EXPECT_EQ(dbtest::Count(*db, "t"), 1);
    // The transaction ended behind the guard's back: its rollback fails, and the destructor swallows it.
    EXPECT_NO_THROW({
        db_transaction guard(*db, true);
        db->execute_nonquery("rollback;");
    });
    EXPECT_NE(ErrorOf([&] { db->execute_nonquery("rollback;"); }).find("no transaction"), std::string::npos);
}

TEST_F(Sqlite3x, BlobReads)
{
    auto db = OpenFile("b.db");
    db->execute_nonquery("create table t(data BLOB)");
    db->execute_nonquery("insert into t values(x'00010203040506070809')");
    sqlite3x::db_blob blob(*db, "main", "t", "data", db->insert_id());
    ASSERT_EQ(blob.size(), 10);
    struct Case
    {
        int offset, length;
        std::string expected;
    };
    const std::string all("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10);
    const Case cases[] = {
        {-5, 3, all},          {10, 1, ""}, {12, 1, ""}, {2, -1, all.substr(2)}, {2, 3, all.substr(2, 3)},
        {8, 5, all.substr(8)}, {0, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blob.read(c.offset, c.length), c.expected) << c.offset << "," << c.length;
    blob.write(1, std::string("\xff\xfe", 2));
    EXPECT_EQ(blob.read(0, 3), std::string("\x00\xff\xfe", 3));
    EXPECT_THROW(blob.write(9, "xyz"), database_error);  // a blob never grows
    blob.close();
    EXPECT_EQ(ErrorOf([&] { blob.size(); }), "blob is not open");
    EXPECT_EQ(db->execute_blob("select data from t"),
              std::string("\x00\xff\xfe\x03\x04\x05\x06\x07\x08\x09", 10));
}

TEST_F(Sqlite3x, DumpAndLoadRoundTrip)
{
    auto source = OpenFile("source.db");
    source->execute_nonquery("PRAGMA journal_mode=WAL;");
    source->execute_nonquery("create table t(k TEXT, v BLOB)");
    {
        db_transaction guard(*source, true);
        for (int i = 0; i < 500; ++i)
            source->execute_nonquery("insert into t values('key" + std::to_string(i) + "', randomblob(100))");
        guard.commit();
    }
    std::string image;
    source->dump("", image);
    const int pages = source->execute_int("PRAGMA page_count");
    const int pageSize = source->execute_int("PRAGMA page_size");
    ASSERT_EQ(image.size(), size_t(pages) * size_t(pageSize));

    auto target = OpenFile("target.db");
    target->execute_nonquery("create table other(x)");
    target->load(".", image);
    EXPECT_EQ(dbtest::Count(*target, "t"), 500);
    EXPECT_EQ(ErrorOf([&] { dbtest::Count(*target, "other"); }).find("no such table"), 0u);
    std::string again;
    target->dump("MAIN", again);  // names match without regard to case
    EXPECT_EQ(FirstDifference(WithoutCounters(again), WithoutCounters(image)), "same");
    EXPECT_GT(again[43], image[43]);  // the schema cookie moved on

    // Trailing bytes short of a page are ignored.
    target->load("", image + std::string(7, 'x'));
    target->dump("", again);
    EXPECT_EQ(FirstDifference(WithoutCounters(again), WithoutCounters(image)), "same");

    // Garbage is refused and the database keeps its content.
    const std::string garbage(size_t(pageSize) * 3, '\x5a');
    EXPECT_EQ(ErrorOf([&] { target->load("", garbage); }), "load database fail");
    EXPECT_EQ(dbtest::Count(*target, "t"), 500);
    std::string damaged = image;
    for (size_t i = size_t(pageSize) + 10; i < damaged.size(); i += 97)
        damaged[i] = '\x7f';
    EXPECT_EQ(ErrorOf([&] { target->load("", damaged); }), "load database fail");
    EXPECT_EQ(dbtest::Count(*target, "t"), 500);

    EXPECT_EQ(ErrorOf([&] { target->dump("nosuch", again); }), "database not found");
    EXPECT_EQ(ErrorOf([&] { target->load("nosuch", image); }), "database not found");

    // An empty image empties the database.
    target->load("", std::string());
    EXPECT_EQ(target->execute_int("select count(*) from sqlite_master"), 0);
}

TEST_F(Sqlite3x, CachedStatementsStartClean)
{
    auto db = OpenFile("cache.db");
    {
        db_command first(*db, std::string("select ?"));
        first.bind_int(1, 5);
        EXPECT_EQ(first.execute_int(), 5);
        // The same text while the first is alive gets a statement of its own.
        db_command second(*db, std::string("select ?"));
        second.bind_int(1, 6);
        EXPECT_EQ(second.execute_int(), 6);
        EXPECT_EQ(first.execute_int(), 5);
    }
    {
        db_command reused(*db, std::string("select ?"));
        db_reader reader = reused.execute_reader();
        ASSERT_TRUE(reader.read());
        EXPECT_EQ(reader.column_type(0), SQLITE_NULL);  // bindings of the earlier user are gone
        // A live command keeps the connection from closing.
        EXPECT_THROW(db->close(), database_error);
        EXPECT_TRUE(db->is_open());
    }
    // Closing with only cached statements left works.
    EXPECT_NO_THROW(db->close());
    EXPECT_FALSE(db->is_open());
}

// The cache holds 48 statements. Once start-up has filled it, a statement that comes up later must
// still be reused, and what makes room is the statement released longest ago.
TEST_F(Sqlite3x, FullCacheKeepsTheRecentlyUsedStatements)
{
    auto db = OpenFile("lru.db");
    const auto run = [&](int n) {
        db_command command(*db, "select " + std::to_string(n));
        EXPECT_EQ(command.execute_int(), n);
        return command.from_cache();
    };
    for (int n = 0; n < 48; ++n)
        EXPECT_FALSE(run(n)) << n;
    EXPECT_TRUE(run(47));
    EXPECT_FALSE(run(100));  // the cache is full: room is made for it
    EXPECT_TRUE(run(100)) << "a statement first used on a full cache is cached";
    EXPECT_FALSE(run(0)) << "the oldest statement made the room";
    EXPECT_TRUE(run(2)) << "the others stayed";
    // A statement used again after 48 others is served from the cache as long as it is used
    // between them.
    for (int round = 0; round < 3; ++round) {
        for (int n = 200; n < 200 + 48; ++n) {
            run(n);
            if (n % 8 == 0) {
                EXPECT_TRUE(run(100)) << round << " " << n;
            }
        }
    }
}
TEST_F(Sqlite3x, UnopenableAndCorruptFiles)
{
    db_connection db;
    // A missing parent folder fails at once.
    EXPECT_EQ(ErrorOf([&] { db.open(FilePath("missing/dir/x.db").toStdString()); }),
              "unable to open database");
    EXPECT_FALSE(db.is_open());

    QFile junk(FilePath("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, '\x42'));
    junk.close();
    db.open(FilePath("junk.db").toStdString());
    try {
        db.execute_int("select count(*) from sqlite_master");
        FAIL();
    } catch (const database_error& e) {
        EXPECT_EQ(e.code(), SQLITE_NOTADB);
    }
}

}  // namespace
