// Saving a synchronised friend list: 2,500 friends, 25 sections and one membership per friend,
// through the contact and section stores (the friend list, the sections and the memberships, each
// one transaction) against raw prepared SQLite statements doing the same inserts in one
// transaction, on the same user database schema. Prints both times (ms, fastest repetition) and the
// ratio raw time / store time (1.0: as fast as raw SQLite). The goal: the store save stays well
// under a second.
#include "bench/common/BestTimeReporter.h"
#include "bench/common/Targets.h"
#include "client/core/GbkText.h"
#include "client/core/KovPathFunctions.h"
#include "client/db/DBAPI.h"
#include "client/db/DBContactInfo.h"
#include "client/db/DBSection.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Times the same friend list save in two ways on one open user database. The main function opens
// the database under a temporary folder, registers both benchmarks and compares their best times
// at the end. Both take their rows from the same lists, which are built once, and run through the
// shared global connection. Each repetition first empties the three tables with the clock paused,
// so every save starts from zero rows, and a row count after the loop confirms that the friends
// arrived.
constexpr int kFriends = 2500;
constexpr int kSections = 25;

// Created on first use and destroyed after main returns, when QTemporaryDir deletes the folder
// with everything in it. The database therefore has to be closed before main ends.
QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

QString Root()
{
    return Folder().path() + "/data/";
}

FriendBaseInfo Friend(int i)
{
    FriendBaseInfo f;
    f.sysID = QString("sys%1").arg(i);
    f.userID = QString("user%1").arg(i);
    f.userName = QString::fromUtf8("张三%1").arg(i);
    f.nickName = QString("nick %1").arg(i);
    f.face = QString("/home/u/.local/share/mirel/Users/u/Image/ContactFace/user%1.jpg").arg(i);
    f.faceURL = QString("http://cab.example.org/v1/photos/profiles/user%1?size=96").arg(i);
    // Padding to four digits keeps every number 11 digits long: friend 7 gets 13800000007, friend
    // 2499 gets 13800002499.
    f.primaryMobile = QString("1380000%1").arg(i, 4, 10, QChar('0'));
    f.email = QString("user%1@example.org").arg(i);
    f.signature = QString::fromUtf8("今天天气不错 %1").arg(i);
    f.level = "3";
    f.lastUpdate = "2012-03-04T05:06:07";
    f.spellName = QString("zhangsan%1").arg(i);
    f.initialName = "zs";
    return f;
}

const QList<FriendBaseInfo>& Friends()
{
    // Built by the first caller and then reused, so later repetitions don't pay for formatting the
    // strings.
    static const QList<FriendBaseInfo> list = [] {
        QList<FriendBaseInfo> out;
        for (int i = 0; i < kFriends; ++i)
            out.append(Friend(i));
        return out;
    }();
    return list;
}

const QList<ContactSectionInfo>& Sections()
{
    static const QList<ContactSectionInfo> list = [] {
        QList<ContactSectionInfo> out;
        for (int i = 0; i < kSections; ++i)
            out.append(
                {QString::number(i + 1), QString(), QString::fromUtf8("分组 %1").arg(i + 1), QString()});
        return out;
    }();
    return list;
}

// Friends are dealt to the sections in turn: friend 0 goes to section "1", friend 24 to "25",
// friend 25 to "1" again, which makes 100 members per section. The section ids must match those
// from Sections(), and the user and sys ids those from Friend().
const QList<ContactSectionMemberInfo>& Members()
{
    static const QList<ContactSectionMemberInfo> list = [] {
        QList<ContactSectionMemberInfo> out;
        for (int i = 0; i < kFriends; ++i)
            out.append({QString::number(i % kSections + 1), QString(), QString("c%1").arg(i),
                        QString("user%1").arg(i), QString("sys%1").arg(i)});
        return out;
    }();
    return list;
}

void EmptyTables(sqlite3x::db_connection& connection)
{
    connection.execute_nonquery("delete from ContactInfo");
    connection.execute_nonquery("delete from ContactSection");
    connection.execute_nonquery("delete from ContactSectionMember");
}

void BM_SaveStore(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        EmptyTables(*dataDBCon);
        state.ResumeTiming();
        // Each save reports success as 1. The || stops at the first failure, so a later save never
        // runs after a failed one.
        if (DBContactInfo::DB_SNS_SaveFriendInfo("u", Friends()) != 1 ||
            DBSection::DB_Section_SaveSection("u", Sections()) != 1 ||
            DBSection::DB_Section_SaveSectionMemberList("u", Members()) != 1)
            state.SkipWithError("save failed");
    }
    // Runs once the loop has ended, outside the measured time. The exact comparison works only
    // because the table was emptied before the save.
    if (dataDBCon->execute_int("select count(*) from ContactInfo") != kFriends)
        state.SkipWithError("rows missing");
}

// Binds the texts of one row (database bytes) and steps the statement.
void Step(sqlite3_stmt* statement, const std::vector<std::string>& texts,
          const std::vector<int>& numbers = {}, const std::vector<int>& numberAt = {})
{
    // SQLite numbers parameters from 1, hence i + 1. SQLITE_TRANSIENT makes SQLite copy the bytes,
    // so the caller's temporary strings may go away afterwards.
    for (size_t i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(statement, static_cast<int>(i) + 1, texts[i].data(),
                          static_cast<int>(texts[i].size()), SQLITE_TRANSIENT);
    // numberAt runs parallel to numbers and holds 1-based parameter positions, so it needs at
    // least as many entries.
    for (size_t i = 0; i < numbers.size(); ++i)
        sqlite3_bind_int(statement, numberAt[i], numbers[i]);
    sqlite3_step(statement);
    // A reset makes the statement ready for the next row but keeps its bindings; each call
    // overwrites them.
    sqlite3_reset(statement);
}

void BM_SaveRaw(benchmark::State& state)
{
    // Borrowed from the store's connection, so both sides run with the same connection settings.
    // It must not be closed here.
    sqlite3* db = dataDBCon->handle();
    const char* insertFriend =
        "insert into "
        "ContactInfo(sysID,userID,userName,face,faceURL,nickName,primaryMobile,email,signature,level,"
        "spellName,initialName,lastUpdate,friendtype,homeLocation,autoConfirmFriend,searchPrivacy,"
        "getFaceErrFlag,"
        "blackMark) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    const char* insertSection = "insert into ContactSection(contactSectionID,name,notes) values(?,?,?)";
    const char* insertMember =
        "insert into ContactSectionMember(contactSectionID,contactID,friendUserID,friendSysID) "
        "values(?,?,?,?)";
    for (auto _ : state) {
        state.PauseTiming();
        EmptyTables(*dataDBCon);
        state.ResumeTiming();
        // One transaction spans all three tables; without it SQLite would commit after every
        // single insert.
        sqlite3_exec(db, "begin;", nullptr, nullptr, nullptr);
        sqlite3_stmt* f = nullptr;
        sqlite3_stmt* s = nullptr;
        sqlite3_stmt* m = nullptr;
        // Preparing happens inside the measured time, but once per save rather than once per row.
        sqlite3_prepare_v2(db, insertFriend, -1, &f, nullptr);
        sqlite3_prepare_v2(db, insertSection, -1, &s, nullptr);
        sqlite3_prepare_v2(db, insertMember, -1, &m, nullptr);
        using GbkText::ToBytes;
        // The order of values must follow the column list in insertFriend: 13 texts fill
        // parameters 1 to 13, and the six numbers go to 14 to 19.
        for (const FriendBaseInfo& r : Friends())
            Step(f,
                 {ToBytes(r.sysID), ToBytes(r.userID), ToBytes(r.userName), ToBytes(r.face),
                  ToBytes(r.faceURL), ToBytes(r.nickName), ToBytes(r.primaryMobile), ToBytes(r.email),
                  ToBytes(r.signature), ToBytes(r.level), ToBytes(r.spellName), ToBytes(r.initialName),
                  ToBytes(r.lastUpdate)},
                 {r.friendtype, r.homeLocation, r.autoConfirmFriend, r.searchPrivacy, r.getFaceErrFlag,
                  r.blackMark},
                 {14, 15, 16, 17, 18, 19});
        // The table is already empty at this point, so nothing is removed, but the statement's
        // cost counts towards the raw time.
        sqlite3_exec(db, "delete from ContactSection", nullptr, nullptr, nullptr);
        for (const ContactSectionInfo& r : Sections())
            Step(s, {ToBytes(r.contactSectionID), ToBytes(r.name), ToBytes(r.notes)});
        sqlite3_exec(db, "delete from ContactSectionMember", nullptr, nullptr, nullptr);
        for (const ContactSectionMemberInfo& r : Members())
            Step(m, {ToBytes(r.contactSectionID), ToBytes(r.contactID), ToBytes(r.friendUserID),
                     ToBytes(r.friendSysID)});
        sqlite3_finalize(f);
        sqlite3_finalize(s);
        sqlite3_finalize(m);
        sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr);
    }
    if (dataDBCon->execute_int("select count(*) from ContactInfo") != kFriends)
        state.SkipWithError("rows missing");
}

QString RootSource()
{
    return Root();
}

}  // namespace

int main(int argc, char** argv)
{
    QDir().mkpath(Root());
    // Set before init, so that the user database is created below the temporary folder.
    SetUserDataRootSource(&RootSource);
    if (DBAPI::init("bench") != 1) {
        std::fprintf(stderr, "cannot open the user database: %s\n",
                     DBAPI::initErrorText().toUtf8().constData());
        return 1;
    }
    // One iteration is one complete save, repeated five times. Real time also counts waiting for
    // the disk, which CPU time would leave out.
    benchmark::RegisterBenchmark("friends_store", BM_SaveStore)
        ->Iterations(1)
        ->Repetitions(5)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("friends_raw", BM_SaveRaw)
        ->Iterations(1)
        ->Repetitions(5)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchsupport::BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys must equal the registered names. A benchmark that was filtered out on the command
    // line has no entry, and the summary then prints MISSED.
    const auto store = reporter.times.find("friends_store");
    const auto raw = reporter.times.find("friends_raw");
    // A raw time of 40 ms against a store time of 50 ms gives a ratio of 0.80.
    if (store != reporter.times.end() && raw != reporter.times.end())
        std::printf(
            "\n%-10s %14s %14s %10s\n%-10s %14.1f %14.1f %10.2f\nstore save %.1f ms (target: under 1000 ms) "
            "%s\n",
            "measure", "store ms", "raw ms", "ratio", "friends", store->second, raw->second,
            raw->second / store->second, store->second, benchsupport::AtMost(store->second, 1000));
    else
        std::printf("\nstore save: no figure (target: under 1000 ms) MISSED\n");
    DBAPI::closeUserDatabase();
    SetUserDataRootSource(nullptr);
    return 0;
}
