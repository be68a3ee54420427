// The one-to-one message store against raw prepared SQLite statements on the same user database
// schema (with its indexes), in one run: 1,000,000 messages saved across 100 friends (ten friends
// per message table, 10,000 messages each; every tenth message carries one media row), then 20-row
// pages of one conversation at offsets spread over it, and the count of one friend's unread
// messages. Both sides do the same statements: per message a transaction with the id check and the
// inserts; per page the ordered, paged select and the media lookups of its media messages.
//
// The table printed last gives the store's time and the raw time per operation (milliseconds for the
// whole save, microseconds for a page and a count) and the rate ratio (raw time over store time);
// the goal for a page and a count is under 5 ms at this size. MIREL_BENCH_MESSAGES sets another
// number of messages (a multiple of 100) for a quick run.
#include "bench/common/Targets.h"
#include "client/core/GbkText.h"
#include "client/core/KovPathFunctions.h"
#include "client/db/DBAPI.h"
#include "client/db/DBMessage.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QDateTime>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kFriends = 100;
constexpr int kPage = 20;
const char kAccount[] = "store";
const char kContent[] = "你好，今天下午三点开会 meeting at three, room ";

int Messages()
{
    static const int count = [] {
        const char* text = std::getenv("MIREL_BENCH_MESSAGES");
        const int n = text ? std::atoi(text) : 0;
        return n >= kFriends ? n - n % kFriends : 1000000;
    }();
    return count;
}

QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

QString Root()
{
    return Folder().path() + "/data/";
}

// Message i goes to friend i % 100: "friend00" .. "friend99", whose last digit picks the table.
std::string FriendId(int i)
{
    char id[16];
    std::snprintf(id, sizeof id, "friend%02d", i % kFriends);
    return id;
}

std::string MessageTime(int i)
{
    static const QDateTime base(QDate(2012, 3, 1), QTime(8, 0, 0), Qt::UTC);
    return base.addSecs(i).toString("yyyy-MM-dd hh:mm:ss").toStdString();
}

bool HasMedia(int i)
{
    return i % 10 == 0;
}

// One in 50 messages is received and not read yet (msgStatus 0); the others have status 1.
int Status(int i)
{
    return i % 50 == 1 ? 0 : 1;
}

MessageRecordRow StoreRow(int i)
{
    MessageRecordRow row;
    const QString n = QString::number(i);
    row.msgID = "msg-" + n;
    row.msgSequence = "seq-" + n;
    row.friendUserID = QString::fromStdString(FriendId(i));
    row.msgSendOrRecv = i % 2;
    row.msgTime = QString::fromStdString(MessageTime(i));
    row.msgStatus = Status(i);
    row.msgType = HasMedia(i) ? 2 : 1;
    row.msgContent = QString::fromUtf8(kContent) + QString::number(i % 400);
    if (HasMedia(i)) {
        row.mediaIndex = "media-" + n;
        MediaIndexRow media;
        media.mediaType = 1;
        media.mediaSize = "20480";
        media.mediatmpsize = 0;
        media.mediaFilepath = "/home/user/Pictures/p" + n + ".png";
        media.mediaURL = "http://files.example/p" + n;
        media.playTime = 0;
        row.mediaList.append(media);
    }
    return row;
}

// ---- The raw side ------------------------------------------------------------------------------

struct Raw
{
    sqlite3* db = nullptr;
    std::map<std::string, sqlite3_stmt*> statements;

    sqlite3_stmt* prepare(const std::string& sql)
    {
        sqlite3_stmt*& statement = statements[sql];
        if (!statement)
            sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        return statement;
    }

    void exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

void BindText(sqlite3_stmt* statement, int index, const std::string& text)
{
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string Table(int i)
{
    return "message_record" + std::to_string(i % 10);
}

bool RawSave(Raw& raw, int i)
{
    static const std::string content = GbkText::ToBytes(QString::fromUtf8(kContent));
    const std::string table = Table(i);
    const std::string n = std::to_string(i);
    const std::string id = "msg-" + n;
    raw.exec("begin;");
    sqlite3_stmt* check = raw.prepare("select count(*) from " + table + " where msgID = ?");
    BindText(check, 1, id);
    sqlite3_step(check);
    sqlite3_reset(check);
    sqlite3_stmt* insert =
        raw.prepare("insert into " + table +
                    "(msgID,msgSequence,friendUserID,msgSendOrRecv,msgTime,msgStatus,msgType,"
                    "msgContent,mediaIndex)values(?,?,?,?,?,?,?,?,?)");
    BindText(insert, 1, id);
    BindText(insert, 2, "seq-" + n);
    BindText(insert, 3, FriendId(i));
    sqlite3_bind_int(insert, 4, i % 2);
    BindText(insert, 5, MessageTime(i));
    sqlite3_bind_int(insert, 6, Status(i));
    sqlite3_bind_int(insert, 7, HasMedia(i) ? 2 : 1);
    BindText(insert, 8, content + std::to_string(i % 400));
    BindText(insert, 9, HasMedia(i) ? "media-" + n : "");
    bool ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
    if (HasMedia(i)) {
        sqlite3_stmt* media = raw.prepare(
            "insert into MediaIndex(mediaIndex,mediaType,mediacontent,mediaremark,mediaSize,mediatmpsize,"
            "mediaFilepath,mediaURL,playTime)values(?,?,?,?,?,?,?,?,?)");
        BindText(media, 1, "media-" + n);
        sqlite3_bind_int(media, 2, 1);
        BindText(media, 3, "");
        BindText(media, 4, "");
        BindText(media, 5, "20480");
        sqlite3_bind_int(media, 6, 0);
        BindText(media, 7, "/home/user/Pictures/p" + n + ".png");
        BindText(media, 8, "http://files.example/p" + n);
        sqlite3_bind_int(media, 9, 0);
        ok = sqlite3_step(media) == SQLITE_DONE && ok;
        sqlite3_reset(media);
    }
    raw.exec("commit;");
    return ok;
}

using RawRow = std::vector<std::string>;

void ReadRaw(sqlite3_stmt* statement, int columns, std::vector<RawRow>& out)
{
    while (sqlite3_step(statement) == SQLITE_ROW) {
        RawRow row;
        for (int c = 0; c < columns; ++c) {
            const unsigned char* text = sqlite3_column_text(statement, c);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "",
                             static_cast<size_t>(sqlite3_column_bytes(statement, c)));
        }
        out.push_back(std::move(row));
    }
    sqlite3_reset(statement);
}

// A page of friend `f` with the media rows of its media messages.
size_t RawPage(Raw& raw, int f, int offset)
{
    sqlite3_stmt* page = raw.prepare(
        "select msgID,msgSequence,friendUserID,msgSendOrRecv,msgTime,msgStatus,msgType,msgContent,mediaIndex "
        "from " +
        Table(f) + " where friendUserID = ? order by msgTime ,msgSendOrRecv LIMIT ? OFFSET ?");
    BindText(page, 1, FriendId(f));
    sqlite3_bind_int(page, 2, kPage);
    sqlite3_bind_int(page, 3, offset);
    std::vector<RawRow> rows;
    ReadRaw(page, 9, rows);
    sqlite3_stmt* media = raw.prepare(
        "select mediaIndex,mediaType,mediacontent,mediaremark,mediaSize,mediatmpsize,mediaFilepath,mediaURL,"
        "playTime from MediaIndex where mediaIndex = ?");
    for (const RawRow& row : rows) {
        if (row[6] != "2")
            continue;
        BindText(media, 1, row[8]);
        std::vector<RawRow> items;
        ReadRaw(media, 9, items);
    }
    return rows.size();
}

long long RawUnread(Raw& raw, int f)
{
    sqlite3_stmt* count =
        raw.prepare("select count(*) from " + Table(f) + " where friendUserID = ? and msgStatus = ?");
    BindText(count, 1, FriendId(f));
    sqlite3_bind_int(count, 2, 0);
    long long n = -1;
    if (sqlite3_step(count) == SQLITE_ROW)
        n = sqlite3_column_int64(count, 0);
    sqlite3_reset(count);
    return n;
}

// ---- The two databases ---------------------------------------------------------------------------

Raw& RawDatabase()
{
    static Raw raw = [] {
        Raw r;
        // The same schema and indexes, made by the same upgrade, then opened as the store's
        // connection is: write-ahead journal, synchronous off, a cache of 20 pages.
        DBAPI::init("raw");
        DBAPI::closeUserDatabase();
        const std::string path = (DBAPI::userDBFolder("raw") + "/user.db").toStdString();
        sqlite3_open(path.c_str(), &r.db);
        r.exec("PRAGMA cache_size = 20;");
        r.exec("PRAGMA synchronous = OFF;");
        r.exec("PRAGMA journal_mode=WAL;");
        return r;
    }();
    return raw;
}

void StoreDatabase()
{
    static const bool opened = [] {
        RawDatabase();  // made first: a second init closes the connections of the first
        return DBAPI::init(kAccount) == 1;
    }();
    (void)opened;
}

bool& StoreFilled()
{
    static bool filled = false;
    return filled;
}

bool& RawFilled()
{
    static bool filled = false;
    return filled;
}

void FillStore(benchmark::State* state)
{
    StoreDatabase();
    for (int i = 0; i < Messages(); ++i) {
        MessageRecordRow row = StoreRow(i);
        if (DBMessage::DB_MSG_SaveMsgRecord(kAccount, row.friendUserID, row) != 1) {
            if (state)
                state->SkipWithError("save failed");
            return;
        }
    }
    StoreFilled() = true;
}

void FillRaw(benchmark::State* state)
{
    Raw& raw = RawDatabase();
    for (int i = 0; i < Messages(); ++i) {
        if (!RawSave(raw, i)) {
            if (state)
                state->SkipWithError("save failed");
            return;
        }
    }
    RawFilled() = true;
}

void BM_SaveStore(benchmark::State& state)
{
    for (auto _ : state)
        FillStore(&state);
    state.SetItemsProcessed(state.iterations() * Messages());
}

void BM_SaveRaw(benchmark::State& state)
{
    for (auto _ : state)
        FillRaw(&state);
    state.SetItemsProcessed(state.iterations() * Messages());
}

int Offset(int i)
{
    const int perFriend = Messages() / kFriends;
    return (i * 4099) % (perFriend - kPage + 1);
}

void BM_PageStore(benchmark::State& state)
{
    if (!StoreFilled())
        FillStore(nullptr);
    int i = 0;
    for (auto _ : state) {
        QList<MessageRecordRow> page;
        DBMessage::DB_MSG_GetMsgRecord(kAccount, "friend37", page, kPage, Offset(i++));
        if (page.size() != kPage)
            state.SkipWithError("page failed");
        benchmark::DoNotOptimize(page);
    }
}

void BM_PageRaw(benchmark::State& state)
{
    Raw& raw = RawDatabase();
    if (!RawFilled())
        FillRaw(nullptr);
    int i = 0;
    for (auto _ : state) {
        if (RawPage(raw, 37, Offset(i++)) != kPage)
            state.SkipWithError("page failed");
    }
}

long long ExpectedUnread()
{
    long long n = 0;
    for (int i = 37; i < Messages(); i += kFriends)
        n += Status(i) == 0 ? 1 : 0;
    return n;
}

void BM_UnreadStore(benchmark::State& state)
{
    if (!StoreFilled())
        FillStore(nullptr);
    const long long expected = ExpectedUnread();
    DBKeyField status(QStringLiteral("msgStatus"), QStringLiteral("0"));
    status.isText = 0;
    const QVector<DBKeyField> keys{DBKeyField(QStringLiteral("friendUserID"), QStringLiteral("friend37")),
                                   status};
    for (auto _ : state) {
        QVector<QStringList> rows;
        DBAPI::selectRecord("message_record7", {"count(*)"}, &rows, keys, kPage, 0);
        if (rows.size() != 1 || rows.at(0).value(0).toLongLong() != expected)
            state.SkipWithError("count failed");
        benchmark::DoNotOptimize(rows);
    }
}

void BM_UnreadRaw(benchmark::State& state)
{
    Raw& raw = RawDatabase();
    if (!RawFilled())
        FillRaw(nullptr);
    const long long expected = ExpectedUnread();
    for (auto _ : state) {
        if (RawUnread(raw, 37) != expected)
            state.SkipWithError("count failed");
    }
}

// Keeps the fastest repetition's real time of each benchmark for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            const std::string name = r.benchmark_name().substr(0, r.benchmark_name().find('/'));
            const double t = r.GetAdjustedRealTime();
            const auto it = times.find(name);
            if (it == times.end() || t < it->second)
                times[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    SetUserDataRootSource(&Root);
    benchmark::RegisterBenchmark("save_store", BM_SaveStore)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("save_raw", BM_SaveRaw)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("page_store", BM_PageStore)->Repetitions(3)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("page_raw", BM_PageRaw)->Repetitions(3)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("unread_store", BM_UnreadStore)
        ->Repetitions(3)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("unread_raw", BM_UnreadRaw)->Repetitions(3)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%d messages across %d friends\n", Messages(), kFriends);
    std::printf("%-10s %14s %14s %10s %s\n", "measure", "store", "raw", "ratio", "unit");
    for (const char* measure : {"save", "page", "unread"}) {
        const auto store = reporter.times.find(std::string(measure) + "_store");
        const auto raw = reporter.times.find(std::string(measure) + "_raw");
        if (store == reporter.times.end() || raw == reporter.times.end()) {
            std::printf("%-10s no figure MISSED\n", measure);
            continue;
        }
        const bool save = std::string(measure) == "save";
        std::printf("%-10s %14.1f %14.1f %10.2f %s", measure, store->second, raw->second,
                    raw->second / store->second, save ? "ms" : "us");
        // A page and a count must take under 5 ms whatever the store's size; the save has no bound.
        if (save)
            std::printf("\n");
        else
            std::printf("   (target: under 5000 us) %s\n", benchsupport::AtMost(store->second, 5000));
    }
    DBAPI::closeUserDatabase();
    if (RawDatabase().db) {
        for (auto& entry : RawDatabase().statements)
            sqlite3_finalize(entry.second);
        sqlite3_close(RawDatabase().db);
    }
    return 0;
}
