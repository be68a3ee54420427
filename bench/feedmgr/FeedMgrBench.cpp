// Feed pages through the feed manager: 40 answers of 25 feeds (every fifth a repost), each handed
// to CFeedMgr::customEvent as the bus delivers it, with a receiver storing the delivered feeds as
// the feed list does (CFeed::SaveToDB), against reading the same answer bytes into the record and
// inserting one row per feed with a prepared SQLite statement. Prints the best of five runs of each
// (ms) and the ratio manager / raw; the goal is at most 3.
#include "bench/common/Targets.h"
#include "client/api/FeedDataStream.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovPathFunctions.h"
#include "client/db/DBAPI.h"
#include "client/logic/Feed/CFeed.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/services/OSE/OSEByteForm.h"

#include <sqlite3.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Encodes 1,000 generated feeds once as 40 answer bodies and times three ways of consuming the
// same bytes: events sent to the manager while the receiver saves nothing, the same events with
// the receiver saving each feed, and a plain loop that decodes and inserts. A flag in main, read
// by the connected receiver, switches between the first two. Best empties the tables before each
// run, so no run meets the rows of another. The data root is set before the user is initialised,
// and the database is closed before the temporary folder goes at exit.
constexpr int kPages = 40;
constexpr int kPerPage = 25;

QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

QString RootOfData()
{
    return Folder().path() + "/data/";
}

// The number n runs from 0 to 999 across the pages, which gives ids 500000 to 500999 and times
// 05:00:00 to 05:16:39, all distinct. The bodies are encoded up front, so building them is in none
// of the timings.
QList<QByteArray> Pages()
{
    QList<QByteArray> pages;
    for (int p = 0; p < kPages; ++p) {
        FeedGetRecvFeedResponse page;
        page.m_strResultCode = QStringLiteral("0");
        page.m_strListLength = QString::number(kPerPage);
        for (int i = 0; i < kPerPage; ++i) {
            const int n = p * kPerPage + i;
            FeedRecvFeedInfo r;
            r.m_strFeedId = QString::number(500000 + n);
            r.m_strSndUsr = QStringLiteral("friend%1").arg(n % 40);
            r.m_strNickName = QStringLiteral("朋友 %1").arg(n % 40);
            r.m_strTime = QStringLiteral("2026-03-04 05:%1:%2")
                              .arg(n / 60 % 60, 2, 10, QChar('0'))
                              .arg(n % 60, 2, 10, QChar('0'));
            r.m_strText = QStringLiteral("新鲜事 %1 \U0001F600").arg(n);
            r.m_strFwdCount = QStringLiteral("2");
            r.m_strCmntCount = QStringLiteral("1");
            r.m_strChannel = QStringLiteral("6");
            r.m_strFeedType = QStringLiteral("1");
            // A repost names the feed just before it as its origin: n = 4 gives feed 500004 with
            // origin 500003. As 25 is a multiple of 5, each page holds five reposts and the origin
            // is on the same page.
            if (n % 5 == 4) {
                r.m_strFeedType = QStringLiteral("2");
                r.m_originFeed.m_strFeedId = QString::number(500000 + n - 1);
                r.m_originFeed.m_strSndUsr = QStringLiteral("friend%1").arg((n + 3) % 40);
                r.m_originFeed.m_strText = QStringLiteral("原文 %1").arg(n);
            }
            page.m_list.append(r);
        }
        pages.append(OSE::BytesOf(page));
    }
    return pages;
}

void EmptyTables()
{
    dataDBCon->execute_nonquery("delete from feed");
    dataDBCon->execute_nonquery("delete from FeedMediaMap");
}

// The tables are emptied before the timer starts, so that cost stays out of the figure. Taking the
// minimum drops runs slowed by other work on the machine; 1e18 is only a start value above any
// real time, and nanoseconds / 1e6 gives milliseconds. The rows of the fifth run stay until the
// next call.
double Best(const std::function<void()>& run)
{
    double best = 1e18;
    for (int i = 0; i < 5; ++i) {
        EmptyTables();
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// SQLITE_TRANSIENT makes SQLite copy the text during the call, which is needed because bytes is
// destroyed on return while the statement is stepped later. Parameters count from 1.
void Text(sqlite3_stmt* statement, int column, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(statement, column, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDir().mkpath(RootOfData());
    SetUserDataRootSource(&RootOfData);
    qputenv("HOME", Folder().path().toLocal8Bit());
    CUser::GetInstance()->Init(QStringLiteral("sys-bench"), QStringLiteral("bench"), QStringLiteral("t"), 7);
    if (!dataDBCon) {
        std::fprintf(stderr, "cannot open the user database\n");
        return 1;
    }
    const QList<QByteArray> pages = Pages();
    CFeedMgr* mgr = CFeedMgr::GetInstance();
    int stored = 0;
    bool store = false;
    // Connected without a receiver object, so the lambda runs directly in the emitting thread. It
    // holds main's locals by reference; they last until main returns.
    QObject::connect(mgr, &CFeedMgr::signalGetRecvFeedListResponse, [&](int, const CFeedList& list) {
        // Only the own part is saved, for reposts too, to match the one row per feed of the raw
        // loop.
        for (const CFeed& feed : list)
            if (store)
                stored += feed.GetOwnPart().SaveToDB() == 0 ? 1 : 0;
    });
    const auto deliver = [&] {
        for (const QByteArray& body : pages) {
            // sendEvent returns after the handler has run, so the event can live on the stack and
            // the handler's work falls inside the timing.
            KovBaseEvent event(FEED_GET_RECV_FEED_RES, 1001, body, true);
            QCoreApplication::sendEvent(mgr, &event);
        }
    };
    // The handling alone (map and signals), then with the store.
    const double handling = Best(deliver);
    // Switched on after the first measurement, so stored counts the five runs of the next one
    // alone: 5 x 1,000 = 5,000 when every save succeeds.
    store = true;
    const double manager = Best(deliver);
    sqlite3* db = dataDBCon->handle();
    int inserted = 0;
    const double raw = Best([&] {
        // Prepared and finalized within each run, so the raw time includes compiling the statement
        // once per 1,000 inserts.
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "insert into feed(channel,cmntCount,feedContent,feedID,feedTime,feedType,fwdCount,"
                           "originFeedID,publishUserID,publishUserName) values(?,?,?,?,?,?,?,?,?,?)",
                           -1, &insert, nullptr);
        for (const QByteArray& body : pages) {
            const auto page = OSE::RecordOf<FeedGetRecvFeedResponse>(body);
            for (const FeedRecvFeedInfo& r : page.m_list) {
                Text(insert, 1, r.m_strChannel);
                sqlite3_bind_int(insert, 2, r.m_strCmntCount.toInt());
                Text(insert, 3, r.m_strText);
                Text(insert, 4, r.m_strFeedId);
                Text(insert, 5, r.m_strTime);
                sqlite3_bind_int(insert, 6, r.m_strFeedType.toInt());
                sqlite3_bind_int(insert, 7, r.m_strFwdCount.toInt());
                Text(insert, 8, r.m_originFeed.m_strFeedId);
                Text(insert, 9, r.m_strSndUsr);
                Text(insert, 10, r.m_strNickName);
                inserted += sqlite3_step(insert) == SQLITE_DONE ? 1 : 0;
                // SQLite refuses new bindings on a statement that has been stepped and not reset,
                // so the next feed could not be bound without this.
                sqlite3_reset(insert);
            }
        }
        sqlite3_finalize(insert);
    });
    std::printf("%-10s %12s %12s %12s\n%-10s %12.1f %12.1f %12.2f (target: at most 3) %s\n", "measure",
                "manager ms", "raw ms", "manager/raw", "pages", manager, raw, manager / raw,
                benchsupport::AtMost(raw > 0 ? manager / raw : 0.0, 3));
    std::printf("%-10s %12.1f (the handling without the store)\n", "handling", handling);
    std::printf("stored %d inserted %d (of %d each)\n", stored / 5, inserted / 5, kPages * kPerPage);
    DBAPI::closeUserDatabase();
    SetUserDataRootSource(nullptr);
    // Compares the totals of all five runs: one failed save against 5,000 inserts prints 4999 / 5
    // = 999 above and ends with exit code 1.
    return stored == inserted ? 0 : 1;
}
