// A page of received feeds into the user database and back: 1,000 reposts, each with a picture
// origin (a feed row and a media row for each part), saved through CFeed::SaveToDB and read back by
// id through the feed store and CFeed::ConvertFromDB, against raw prepared SQLite statements
// looking up, inserting and selecting the same rows (each statement on its own, as the store runs
// them) on the same user database. Prints both times (ms, fastest repetition) and the ratio store / raw; the
// goal is at most 2.
#include "bench/common/BestTimeReporter.h"
#include "bench/common/Targets.h"
#include "client/api/FeedData.h"
#include "client/core/KovPathFunctions.h"
#include "client/db/DBAPI.h"
#include "client/db/DBBroadcast.h"
#include "client/logic/Feed/CFeed.h"
#include "client/logic/Login/CUser.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Times two passes over the same 1,000 reposts, one through the feed classes and one through
// hand-written SQL, and compares their fastest times. BM_Store saves the shared list and reads it
// back, while BM_Raw first flattens it into text columns and then works on the bare SQLite handle.
// Each pass starts from empty tables and counts the feeds whose origin came back with its picture;
// a count other than 1,000 marks the benchmark as failed. Both rely on the global database
// connection, so main initialises the user before it runs any benchmark.
constexpr int kFeeds = 1000;

// A function-local static: the folder appears at main's first call and is removed at exit, after
// main has closed the database.
QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

QString Root()
{
    return Folder().path() + "/data/";
}

QString RootSource()
{
    return Root();
}

// Feed i gets id 100000 + i and its origin 200000 + i, so with 1,000 feeds the two ranges never
// meet and no part is taken for one already stored. For i = 999 that is feed 100999, origin 200999
// and time 03:16:39. The list is built at the first call and shared by both benchmarks.
const CFeedList& Feeds()
{
    static const CFeedList list = [] {
        CFeedList out;
        for (int i = 0; i < kFeeds; ++i) {
            FeedRecvFeedInfo r;
            r.m_strFeedId = QString::number(100000 + i);
            r.m_strSndUsr = QStringLiteral("friend%1").arg(i % 50);
            r.m_strNickName = QStringLiteral("朋友 %1").arg(i % 50);
            r.m_strTime = QStringLiteral("2026-01-02 03:%1:%2")
                              .arg(i / 60 % 60, 2, 10, QChar('0'))
                              .arg(i % 60, 2, 10, QChar('0'));
            r.m_strText = QStringLiteral("转发一下 %1 \U0001F600").arg(i);
            r.m_strFeedType = QStringLiteral("2");
            r.m_strFwdCount = QStringLiteral("1");
            r.m_strCmntCount = QStringLiteral("3");
            r.m_strChannel = QStringLiteral("6");
            r.m_originFeed.m_strFeedId = QString::number(200000 + i);
            r.m_originFeed.m_strSndUsr = QStringLiteral("friend%1").arg((i + 7) % 50);
            r.m_originFeed.m_strText = QStringLiteral("今天的照片 %1").arg(i);
            // The number in the address gives each origin a picture of its own; the read-back
            // checks count these pictures.
            r.m_originFeed.m_strImage =
                QStringLiteral("http://files.example.org/get?fileid=p%1.jpg&t=1").arg(i);
            CFeed feed;
            feed.toRecvFeed(r);
            out.append(feed);
        }
        return out;
    }();
    return list;
}

// Called while the timer is paused. Without it, BM_Raw would find every id already present from an
// earlier pass and time look-ups instead of inserts.
void EmptyTables()
{
    dataDBCon->execute_nonquery("delete from feed");
    dataDBCon->execute_nonquery("delete from FeedMediaMap");
}

void BM_Store(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        EmptyTables();
        state.ResumeTiming();
        for (const CFeed& feed : Feeds())
            if (feed.SaveToDB() != 0)
                state.SkipWithError("save failed");
        int read = 0;
        for (const CFeed& feed : Feeds()) {
            // The record and the feed are new on every turn, so a missing row cannot pass the
            // check below with values left from the feed before.
            FeedRecord row;
            DBBroadcast::DB_MSG_GetSingleFeedRecord(QString(), feed.GetOwnPart().GetFeedID(), row);
            CFeed back;
            back.ConvertFromDB(row);
            // Counts feeds, not rows: one is added when the origin part read back has a media
            // index.
            read += back.GetOriginPart().GetMediaIndex().isEmpty() ? 0 : 1;
        }
        if (read != kFeeds)
            state.SkipWithError("rows missing");
    }
}

// One feed part flattened for binding. BM_Raw picks columns out by place: 4 is feedID, 8 is
// mediaIndex and 9 is originFeedID. Moving a column means changing RowOf, the insert, the select
// and those numbers together.
struct Row
{
    std::vector<std::string> feed;  // feed columns in kInsert order, numbers as text
    // Left empty when the part has no media index, which tells BM_Raw to insert no media row.
    std::vector<std::string> media;
};

std::string Bytes(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The values come from ConvertToDB, so the raw rows follow the feed class's own mapping of fields
// to columns.
Row RowOf(const CFeedData& d)
{
    FeedRecord r;
    d.ConvertToDB(r);
    Row row;
    row.feed = {Bytes(r.channel),
                std::to_string(r.cmntCount),
                std::to_string(r.contenttype),
                Bytes(r.feedContent),
                Bytes(r.feedID),
                Bytes(r.feedTime),
                std::to_string(r.feedType),
                std::to_string(r.fwdCount),
                Bytes(r.mediaIndex),
                Bytes(r.originFeedID),
                Bytes(r.publishUserID),
                Bytes(r.publishUserName)};
    if (!r.mediaIndex.isEmpty())
        row.media = {Bytes(r.media.mediaIndex), std::to_string(r.media.mediaType),
                     Bytes(r.media.mediaSize),  Bytes(r.media.mediaFilePath),
                     Bytes(r.media.mediaURL),   std::to_string(r.media.playTime)};
    return row;
}

// Binds every value as text, numbers included; SQLite then converts by the affinity of each
// column. The reset at the end readies the statement for the next row. The step's result is not
// looked at, so a failed insert shows only later, when the read pass counts too few feeds.
void Bind(sqlite3_stmt* statement, const std::vector<std::string>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_text(statement, static_cast<int>(i) + 1, values[i].data(),
                          static_cast<int>(values[i].size()), SQLITE_TRANSIENT);
    sqlite3_step(statement);
    sqlite3_reset(statement);
}

void BM_Raw(benchmark::State& state)
{
    sqlite3* db = dataDBCon->handle();
    // Filled before the timed loop, so flattening is not charged to the raw side. Each feed adds
    // its own part and then its origin, 2,000 rows in all, but only the own id goes into ids: the
    // read pass has to reach the origin through the stored row.
    std::vector<Row> rows;
    std::vector<std::string> ids;
    for (const CFeed& feed : Feeds()) {
        rows.push_back(RowOf(feed.GetOwnPart()));
        rows.push_back(RowOf(feed.GetOriginPart()));
        ids.push_back(Bytes(feed.GetOwnPart().GetFeedID()));
    }
    const char* insertFeed =
        "insert into feed(channel,cmntCount,contenttype,feedContent,feedID,feedTime,feedType,fwdCount,"
        "mediaIndex,originFeedID,publishUserID,publishUserName) values(?,?,?,?,?,?,?,?,?,?,?,?)";
    const char* insertMedia =
        "insert into FeedMediaMap(mediaIndex,mediaType,mediaSize,mediaFilepath,mediaURL,playTime) "
        "values(?,?,?,?,?,?)";
    const char* selectFeed =
        "select channel,cmntCount,contenttype,feedContent,feedID,feedTime,feedType,fwdCount,mediaIndex,"
        "originFeedID,publishUserID,publishUserName from feed where feedID=?";
    const char* selectMedia =
        "select mediaIndex,mediaType,mediaSize,mediaFilepath,mediaURL,playTime from FeedMediaMap where "
        "mediaIndex=?";
    for (auto _ : state) {
        state.PauseTiming();
        EmptyTables();
        state.ResumeTiming();
        // The four statements are prepared and finalized inside the timing, once per pass, and
        // only reset and bound again in between.
        sqlite3_stmt* f = nullptr;
        sqlite3_stmt* m = nullptr;
        sqlite3_stmt* sf = nullptr;
        sqlite3_stmt* sm = nullptr;
        sqlite3_prepare_v2(db, insertFeed, -1, &f, nullptr);
        sqlite3_prepare_v2(db, insertMedia, -1, &m, nullptr);
        sqlite3_prepare_v2(db, selectFeed, -1, &sf, nullptr);
        sqlite3_prepare_v2(db, selectMedia, -1, &sm, nullptr);
        // As the store does: a feed already stored is not inserted again.
        for (const Row& row : rows) {
            const std::string& id = row.feed[4];
            sqlite3_bind_text(sf, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
            // The answer is kept before the reset, which must come ahead of the continue as well:
            // the statement has to be reset before the next id can be bound to it.
            const bool stored = sqlite3_step(sf) == SQLITE_ROW;
            sqlite3_reset(sf);
            if (stored)
                continue;
            Bind(f, row.feed);
            if (!row.media.empty())
                Bind(m, row.media);
        }
        int read = 0;
        // Each feed, its origin named in the row, and both media rows.
        for (const std::string& id : ids) {
            // Holds at most one id, the next part to look up. Feed 100003 is read first, its
            // originFeedID puts 200003 here, and the second turn reads that row. A feed without a
            // row or without an origin leaves the list empty and ends the loop early.
            std::vector<std::string> next = {id};
            for (int part = 0; part < 2 && !next.empty(); ++part) {
                sqlite3_bind_text(sf, 1, next[0].data(), static_cast<int>(next[0].size()), SQLITE_TRANSIENT);
                // Clearing right after the bind is possible because SQLITE_TRANSIENT has already
                // copied the id.
                next.clear();
                std::string mediaIndex;
                // Every matching row is stepped through (the last one counts), as the store reads.
                while (sqlite3_step(sf) == SQLITE_ROW) {
                    // Cleared for each row so that the last match alone decides the origin; two
                    // matches would otherwise leave two ids.
                    next.clear();
                    std::vector<std::string> columns;
                    for (int c = 0; c < 12; ++c) {
                        // The pointer is valid only until the statement is stepped or reset, hence
                        // the copy into a string. A NULL column gives a null pointer and becomes
                        // an empty string.
                        const auto* text = sqlite3_column_text(sf, c);
                        columns.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
                    }
                    mediaIndex = columns[8];
                    if (!columns[9].empty())
                        next.push_back(columns[9]);
                }
                // Must happen before the second turn binds the origin's id to the same statement.
                sqlite3_reset(sf);
                if (!mediaIndex.empty()) {
                    sqlite3_bind_text(sm, 1, mediaIndex.data(), static_cast<int>(mediaIndex.size()),
                                      SQLITE_TRANSIENT);
                    bool found = false;
                    while (sqlite3_step(sm) == SQLITE_ROW)
                        found = true;
                    // Only the origin's picture counts (part 1), so each feed adds at most one and
                    // a full pass gives 1,000, the same measure as in BM_Store.
                    if (found && part == 1)
                        ++read;
                    sqlite3_reset(sm);
                }
            }
        }
        // An open statement would keep the connection from closing cleanly, so all four are
        // released before the result is checked.
        sqlite3_finalize(f);
        sqlite3_finalize(m);
        sqlite3_finalize(sf);
        sqlite3_finalize(sm);
        if (read != kFeeds)
            state.SkipWithError("rows missing");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDir().mkpath(Root());
    // Set before the user is initialised, so that the data root already points into the temporary
    // folder when the database is opened.
    SetUserDataRootSource(&RootSource);
    // The media paths lie below the same root: the user's own folders.
    qputenv("HOME", Folder().path().toLocal8Bit());
    CUser::GetInstance()->Init(QStringLiteral("sys-bench"), QStringLiteral("bench"), QStringLiteral("t"), 7);
    if (!dataDBCon) {
        std::fprintf(stderr, "cannot open the user database: %s\n",
                     DBAPI::initErrorText().toUtf8().constData());
        return 1;
    }
    // Builds the shared list now; otherwise the first benchmark to ask for it would pay for that.
    Feeds();
    // Each of the five repetitions is a single pass over emptied tables. Real time is used because
    // waiting for the disk would not show in CPU time.
    benchmark::RegisterBenchmark("feeds_store", BM_Store)
        ->Iterations(1)
        ->Repetitions(5)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("feeds_raw", BM_Raw)
        ->Iterations(1)
        ->Repetitions(5)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchsupport::BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Looked up with find, so a benchmark that left no time, for instance one filtered out on the
    // command line, leads to the "no figure" line instead of a ratio made from a zero.
    const auto store = reporter.times.find("feeds_store");
    const auto raw = reporter.times.find("feeds_raw");
    if (store != reporter.times.end() && raw != reporter.times.end())
        std::printf("\n%-10s %14s %14s %10s\n%-10s %14.1f %14.1f %10.2f (target: at most 2) %s\n", "measure",
                    "store ms", "raw ms", "store/raw", "feeds", store->second, raw->second,
                    store->second / raw->second, benchsupport::AtMost(store->second / raw->second, 2));
    else
        std::printf("\nstore/raw: no figure (target: at most 2) MISSED\n");
    DBAPI::closeUserDatabase();
    SetUserDataRootSource(nullptr);
    return 0;
}
