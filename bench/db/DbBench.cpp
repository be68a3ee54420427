// The generic record operations against raw prepared SQLite statements on the same message-shaped
// rows, in one run: 100,000 inserts in one transaction, reads by key (msgID, no index, as in the
// schema) and reads of 20-row pages ordered by time; the reads by key once more on a connection whose
// statement cache start-up has filled with 48 other statements. The ratio printed last is the generic rate
// over the raw rate (1.0: as fast as raw SQLite; the goal is at least 0.5), from the fastest repetition.
#include "bench/common/BestTimeReporter.h"
#include "bench/common/Targets.h"
#include "client/core/GbkText.h"
#include "client/db/DBAPI.h"
#include "client/db/Sqlite3x.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Times message inserts, lookups by msgID and page reads twice each, once through DBAPI and once
// through SQLite's C interface, and prints how the two compare. Rows() builds one set of rows and
// RawRows() converts it to bytes, so both sides store the same data. The insert measures make a
// new database for each iteration, while the read measures share the one that ReadDatabase() fills
// on first use. DBAPI works on the connection in the global dataDBCon, so each generic measure
// sets it before its calls and clears it afterwards. main pairs the results by name suffix,
// _generic with _raw.
constexpr int kRows = 100000;
const char kTable[] = "message_record0";
const char kCreate[] =
    "create table message_record0 ( _ID INTEGER PRIMARY KEY autoincrement ,friendUserID TEXT ,mediaIndex "
    "TEXT "
    ",msgContent TEXT ,msgID TEXT ,msgSendOrRecv INTEGER ,msgSequence TEXT ,msgStatus INTEGER ,msgTime TEXT "
    ",msgType INTEGER ,userName TEXT )";
// The nine columns stand in the order of the values Row() gives, because RawInsertAll binds them
// by position. _ID is left to SQLite and userName stays NULL.
const char kRawInsert[] =
    "insert into message_record0(msgID,msgSequence,friendUserID,msgSendOrRecv,msgTime,msgStatus,msgType,"
    "msgContent,mediaIndex) values(?,?,?,?,?,?,?,?,?)";
// With no index on msgID and a single match, LIMIT 20 is never reached, so each lookup reads the
// whole table.
const char kRawByKey[] =
    "select msgID,msgSequence,friendUserID,msgSendOrRecv,msgTime,msgStatus,msgType,msgContent,mediaIndex "
    "from "
    "message_record0 where msgID = ? order by msgTime ,msgSendOrRecv LIMIT 20 OFFSET 0";
// The offset is the only parameter. Nothing indexes msgTime, so SQLite has to read and sort the
// rows to find a page.
const char kRawPage[] =
    "select msgID,msgSequence,friendUserID,msgSendOrRecv,msgTime,msgStatus,msgType,msgContent,mediaIndex "
    "from "
    "message_record0 order by msgTime ,msgSendOrRecv LIMIT 20 OFFSET ?";

QTemporaryDir& Folder()
{
    // Made on first use and removed with its files at exit. FreshDatabase calls this while
    // ReadDatabase's static connection is still being made, so the folder is complete first and is
    // destroyed after that connection has closed.
    static QTemporaryDir folder;
    return folder;
}

QStringList Columns()
{
    QStringList columns;
    DBAPI::generateColumn(kTableMessageRecord, columns);
    return columns;
}

// Row i: the values of the message column list.
QStringList Row(int i)
{
    // Times are zero-padded so that their text order is their time order: row 3661 gets
    // 2012-03-22T01:01:01 (3661 % 28 = 21, plus 1). Neighbouring rows fall on different days, so
    // insertion order is not the order the pages ask for. Every tenth row has a media index; the
    // others carry a null string.
    const QString n = QString::number(i);
    return {QString("msg-%1-a7c3").arg(i),
            n,
            QString("friend%1").arg(i % 50),
            QString::number(i % 2),
            QString("2012-03-%1T%2:%3:%4")
                .arg(1 + i % 28, 2, 10, QChar('0'))
                .arg(i / 3600 % 24, 2, 10, QChar('0'))
                .arg(i / 60 % 60, 2, 10, QChar('0'))
                .arg(i % 60, 2, 10, QChar('0')),
            "1",
            "0",
            QString::fromUtf8("你好，今天下午三点开会 meeting at three, room %1").arg(i % 400),
            i % 10 == 0 ? QString("media-%1").arg(i) : QString()};
}

const std::vector<QStringList>& Rows()
{
    // Built once and kept until exit. RawRows() and the key lookups rely on a row's position here
    // being its number i.
    static const std::vector<QStringList> rows = [] {
        std::vector<QStringList> out;
        out.reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            out.push_back(Row(i));
        return out;
    }();
    return rows;
}

// The same rows as database bytes, for the raw statements.
const std::vector<std::vector<std::string>>& RawRows()
{
    // The statements bind pointers into these strings without copying them, so the rows must stay
    // in place and unchanged while a statement uses them.
    static const std::vector<std::vector<std::string>> rows = [] {
        std::vector<std::vector<std::string>> out;
        out.reserve(kRows);
        for (const QStringList& row : Rows()) {
            std::vector<std::string> bytes;
            for (const QString& value : row)
                bytes.push_back(GbkText::ToBytes(value));
            out.push_back(bytes);
        }
        return out;
    }();
    return rows;
}

std::unique_ptr<sqlite3x::db_connection> FreshDatabase(const char* name)
{
    const std::string path = (Folder().path() + "/" + name).toStdString();
    std::remove(path.c_str());
    // The write-ahead log and its shared-memory file go with the database, since a log left by an
    // earlier repetition does not belong to the new file.
    std::remove((path + "-wal").c_str());
    std::remove((path + "-shm").c_str());
    auto connection = std::make_unique<sqlite3x::db_connection>(path);
    connection->execute_nonquery("PRAGMA journal_mode=WAL;");
    // Without waiting for the disk to sync, the figures show the work of the statements rather
    // than the speed of the drive.
    connection->execute_nonquery("PRAGMA synchronous = OFF;");
    connection->execute_nonquery(kCreate);
    return connection;
}

void RawInsertAll(sqlite3* db)
{
    // One transaction around all rows, as in the generic measure; otherwise each insert would
    // commit on its own and the two could not be compared.
    sqlite3_exec(db, "begin;", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, kRawInsert, -1, &insert, nullptr);
    for (const std::vector<std::string>& row : RawRows()) {
        // SQLite numbers parameters from 1, hence c + 1. Everything is bound as text, and the
        // INTEGER columns turn "1" into a number by their affinity. An empty string is stored as
        // empty text, not NULL, because its data pointer is not null.
        for (int c = 0; c < 9; ++c)
            sqlite3_bind_text(insert, c + 1, row[c].data(), static_cast<int>(row[c].size()), SQLITE_STATIC);
        sqlite3_step(insert);
        // A statement must be reset before it can be bound again. The old bindings survive a
        // reset, but all nine are replaced for the next row.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr);
}

void BM_InsertGeneric(benchmark::State& state)
{
    const QStringList columns = Columns();
    for (auto _ : state) {
        // Making the database is kept out of the measured time, and so is closing it below.
        state.PauseTiming();
        auto connection = FreshDatabase("generic.db");
        dataDBCon = connection.get();
        state.ResumeTiming();
        sqlite3x::db_transaction transaction(*connection, true);
        for (const QStringList& row : Rows()) {
            if (DBAPI::insertRecord(kTable, columns, row) != 1)
                state.SkipWithError("insert failed");
        }
        transaction.commit();
        state.PauseTiming();
        dataDBCon = nullptr;
        connection.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_InsertRaw(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto connection = FreshDatabase("raw.db");
        state.ResumeTiming();
        RawInsertAll(connection->handle());
        state.PauseTiming();
        connection.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The filled database of the read measures (made once).
sqlite3x::db_connection& ReadDatabase()
{
    // Filled with the raw statements, so both kinds of read see identical rows. The benchmarks
    // call this before their timing loop, and the library may call a benchmark function several
    // times, so the static keeps the fill out of the loop and does it once.
    static std::unique_ptr<sqlite3x::db_connection> connection = [] {
        auto c = FreshDatabase("read.db");
        RawInsertAll(c->handle());
        return c;
    }();
    return *connection;
}

void BM_ByKeyGeneric(benchmark::State& state)
{
    dataDBCon = &ReadDatabase();
    const QStringList columns = Columns();
    int i = 0;
    for (auto _ : state) {
        DBKeyField key;
        key.fieldName = "msgID";
        // 7919 shares no factor with 100,000, so the first 100,000 lookups all take different
        // rows, spread over the table: 0, 7919, 15838, and for i = 13, 102947 % 100000 = 2947.
        key.fieldValue = Rows()[(i++ * 7919) % kRows].at(0);
        QVector<QStringList> rows;
        DBAPI::selectRecord(kTable, columns, &rows, QVector<DBKeyField>{key}, 20, 0);
        if (rows.size() != 1)
            state.SkipWithError("lookup failed");
        benchmark::DoNotOptimize(rows);
    }
    dataDBCon = nullptr;
}

// The reads by key after 48 other statements have gone through the connection, as after start-up:
// the cache must make room for the statements in use now.
void BM_ByKeyFullCacheGeneric(benchmark::State& state)
{
    sqlite3x::db_connection& connection = ReadDatabase();
    for (int n = 0; n < 48; ++n) {
        // Each number makes a different statement text (select 1000 to select 1047), so none can
        // reuse another's cached statement.
        sqlite3x::db_command other(connection, "select " + std::to_string(1000 + n));
        other.execute_int();
    }
    BM_ByKeyGeneric(state);
}

void ReadRawRows(sqlite3_stmt* statement, std::vector<std::vector<std::string>>& out)
{
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < 9; ++c) {
            // The text is fetched before its length, because sqlite3_column_bytes then gives the
            // size of that text form, also for integer columns. A NULL column becomes an empty
            // string. The bytes are copied since SQLite's pointer is only good until the next step
            // or reset.
            const unsigned char* text = sqlite3_column_text(statement, c);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "",
                             static_cast<size_t>(sqlite3_column_bytes(statement, c)));
        }
        out.push_back(std::move(row));
    }
    // Leaves the statement ready for the caller's next bind, which SQLite refuses on a statement
    // that has not been reset.
    sqlite3_reset(statement);
}

void BM_ByKeyRaw(benchmark::State& state)
{
    sqlite3* db = ReadDatabase().handle();
    sqlite3_stmt* select = nullptr;
    // Prepared once outside the loop, so an iteration pays for binding, stepping and copying the
    // rows, not for parsing the SQL.
    sqlite3_prepare_v2(db, kRawByKey, -1, &select, nullptr);
    int i = 0;
    for (auto _ : state) {
        const std::string& key = RawRows()[(i++ * 7919) % kRows][0];
        sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        std::vector<std::vector<std::string>> rows;
        ReadRawRows(select, rows);
        if (rows.size() != 1)
            state.SkipWithError("lookup failed");
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(select);
}

void BM_PageGeneric(benchmark::State& state)
{
    dataDBCon = &ReadDatabase();
    const QStringList columns = Columns();
    int i = 0;
    for (auto _ : state) {
        QVector<QStringList> rows;
        // No key fields, so the page is taken from the whole table. The remainder keeps the offset
        // at 99,979 or less, which always leaves 20 rows to read; i = 25 gives 102475 % 99980 =
        // 2495.
        DBAPI::selectRecord(kTable, columns, &rows, QVector<DBKeyField>{}, 20, (i++ * 4099) % (kRows - 20));
        if (rows.size() != 20)
            state.SkipWithError("page failed");
        benchmark::DoNotOptimize(rows);
    }
    dataDBCon = nullptr;
}

void BM_PageRaw(benchmark::State& state)
{
    sqlite3* db = ReadDatabase().handle();
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, kRawPage, -1, &select, nullptr);
    int i = 0;
    for (auto _ : state) {
        sqlite3_bind_int(select, 1, (i++ * 4099) % (kRows - 20));
        std::vector<std::vector<std::string>> rows;
        ReadRawRows(select, rows);
        if (rows.size() != 20)
            state.SkipWithError("page failed");
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(select);
}

// Keeps the fastest repetition's CPU time of each benchmark for the ratios.

}  // namespace

int main(int argc, char** argv)
{
    // One iteration already inserts all 100,000 rows, so the count is fixed at 1 and the three
    // repetitions give the fastest time to pick from. The read measures leave their iteration
    // count to the library.
    benchmark::RegisterBenchmark("insert_generic", BM_InsertGeneric)
        ->Iterations(1)
        ->Repetitions(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("insert_raw", BM_InsertRaw)
        ->Iterations(1)
        ->Repetitions(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bykey_generic", BM_ByKeyGeneric)
        ->Repetitions(3)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("bykey_raw", BM_ByKeyRaw)->Repetitions(3)->Unit(benchmark::kMicrosecond);
    // Registered after bykey_generic because both use ReadDatabase's connection, and the 48 extra
    // statements should not have gone through it before the plain lookups are timed.
    benchmark::RegisterBenchmark("bykeyfull_generic", BM_ByKeyFullCacheGeneric)
        ->Repetitions(3)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("page_generic", BM_PageGeneric)
        ->Repetitions(3)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("page_raw", BM_PageRaw)->Repetitions(3)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchsupport::BestTimeReporter reporter(true, benchsupport::BestTimeReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // CPU time of the fastest repetition, in the unit of each measure's table rows above.
    std::printf(
        "\nratio = generic operations' rate / raw SQLite rate (raw time / generic time; "
        "above 1 the generic operations are faster)\n");
    std::printf("%-10s %5s %14s %14s %10s  %s\n", "measure", "unit", "generic CPU", "raw CPU", "ratio",
                "(target: at least 0.5)");
    // "bykeyfull" (a full statement cache) is measured against the same raw reads as "bykey".
    for (const char* measure : {"insert", "bykey", "bykeyfull", "page"}) {
        const std::string rawName = std::string(measure) == "bykeyfull" ? "bykey" : measure;
        const auto generic = reporter.times.find(std::string(measure) + "_generic");
        const auto raw = reporter.times.find(rawName + "_raw");
        // A measure can lack a figure, for example when a benchmark filter on the command line
        // left it out. The line still says MISSED, so it is not taken for a pass.
        if (generic == reporter.times.end() || raw == reporter.times.end()) {
            std::printf("%-10s no figure MISSED\n", measure);
            continue;
        }
        // Rate ratio: generic rate / raw rate = raw time / generic time.
        const double ratio = raw->second / generic->second;
        // With a raw time of 30 and a generic time of 50 the ratio is 0.60 and the target is met;
        // a generic time of 75 gives 0.40, which is MISSED.
        std::printf("%-10s %5s %14.1f %14.1f %10.2f  %s\n", measure, rawName == "insert" ? "ms" : "us",
                    generic->second, raw->second, ratio, benchsupport::AtLeast(ratio, 0.5));
    }
    // A missed target shows only in the printed lines; the exit code stays 0.
    return 0;
}
