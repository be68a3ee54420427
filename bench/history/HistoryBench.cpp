// The history panel on a conversation of 100,000 stored messages, in one run: opening it (the one
// read of the store and the last page), then page flips through it, against the reference of the
// message view filling the same 25 entries itself (appendHistoryMessage after clearView, no panel,
// no store). A group conversation is read whole; a friend conversation of the same size keeps its
// newest 10,000, so its open reads a tenth and its pages cost the same.
//
// Opening the group history stands beside its floor: one read of the same rows and columns with a
// prepared statement (no records built, no sort) and the view filling its last page alone.
//
// The table printed last gives the open times beside the floor, the panel's time per page flip and
// the reference's, their ratio, and the goal: a page flip under 100 ms. MIREL_BENCH_MESSAGES sets another
// number of messages for a quick run. Run from the build tree (the view finds "../Resources/" beside bin/).
#include "bench/common/BestTimeReporter.h"
#include "bench/common/WidgetBenchApp.h"
#include "client/UI/Base/MsgListWidget/MsgListWidget.h"
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Widget/MsgHistoryListWidget/HistoryViewServices.h"
#include "client/UI/Widget/MsgHistoryListWidget/MsgHistoryListWidget.h"
#include "client/core/KovPathFunctions.h"
#include "client/db/DBAPI.h"
#include "client/db/DBMessageSupport.h"
#include "client/db/DBStatement.h"
#include "client/logic/Message/MessageEnvironment.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

using KOVXU::MsgHistoryListWidget;

namespace {

const char kAccount[] = "10001";
const char kGroup[] = "g1";
const char kFriend[] = "20002";
// The group history's open may take at most this many times its floor: the records built from the
// rows and their order are the panel's own work beyond one read of the rows and one page drawn.
constexpr double kOpenTargetRatio = 2.5;

int Messages()
{
    static const int count = [] {
        const char* text = std::getenv("MIREL_BENCH_MESSAGES");
        const int n = text ? std::atoi(text) : 0;
        return n >= 100 ? n : 100000;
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

class BenchEnvironment : public MessageEnvironment
{
public:
    QString CurrentUserId() const override { return QString::fromLatin1(kAccount); }
    QString UserDataRoot() const override { return Root(); }
};

class BenchServices : public KOVXU::HistoryViewServices
{
public:
    QString OwnUserId() const override { return QString::fromLatin1(kAccount); }
    QString OwnShowName() const override { return QStringLiteral("Me"); }
    QString FriendShowName(const QString& id) const override { return id; }
    QString GroupMemberName(const QString&, const QString& id) const override { return id; }
    bool PlayingAudioFile(QString&) const override { return false; }
    bool IsPlaying(const QString&) const override { return false; }
};

QString Text(int i)
{
    return QStringLiteral("你好 [微笑] message %1 with a link http://example.com/%1 and some more words")
        .arg(i);
}

QString Time(int i)
{
    static const QDateTime base(QDate(2025, 1, 1), QTime(8, 0, 0), Qt::UTC);
    return base.addSecs(i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"));
}

// Both conversations, written in one transaction each with prepared statements.
bool FillStore()
{
    static BenchEnvironment environment;
    MessageEnvironment::Set(&environment);
    SetUserDataRootSource(&Root);
    if (DBAPI::init(QString::fromLatin1(kAccount)) != 1)
        return false;
    const int n = Messages();
    DBStatement(*dataDBCon, "begin").run();
    for (int i = 0; i < n; ++i) {
        DBStatement(
            *dataDBCon,
            "insert into GroupMessage (msgID, groupID, memberUserID, memberName, msgTime, msgType, "
            "msgContent, msgRecvFlag, msgSendOrRecv, msgStatus) values (?, ?, ?, ?, ?, 1, ?, 0, ?, 1)")
            .text(QStringLiteral("g%1").arg(i))
            .text(QString::fromLatin1(kGroup))
            .text(QStringLiteral("3%1").arg(i % 7))
            .text(QStringLiteral("member"))
            .text(Time(i))
            .text(Text(i))
            .number(i % 3 == 0 ? 1 : 0)
            .run();
        DBStatement(*dataDBCon,
                    "insert into message_record2 (msgID, friendUserID, msgSendOrRecv, msgTime, msgStatus, "
                    "msgType, msgContent) values (?, ?, ?, ?, 1, 1, ?)")
            .text(QStringLiteral("m%1").arg(i))
            .text(QString::fromLatin1(kFriend))
            .number(i % 2)
            .text(Time(i))
            .text(Text(i))
            .run();
    }
    DBStatement(*dataDBCon, "commit").run();
    return true;
}

std::unique_ptr<MsgHistoryListWidget> NewPanel()
{
    auto panel = std::make_unique<MsgHistoryListWidget>();
    panel->resize(400, 410);
    panel->show();
    return panel;
}

std::map<std::string, double>& OpenTimes()
{
    static std::map<std::string, double> times;
    return times;
}

// Opens the conversation once (timed apart), then flips pages back and forth.
void BM_PageFlip(benchmark::State& state, int kind)
{
    auto panel = NewPanel();
    QElapsedTimer timer;
    timer.start();
    panel->showHistory(QString::fromLatin1(kind == 1 ? kGroup : kFriend), kind);
    OpenTimes()[kind == 1 ? "group" : "friend"] = timer.nsecsElapsed() / 1e6;
    if (panel->recordCountNumber() == 0) {
        state.SkipWithError("nothing stored");
        return;
    }
    bool back = true;
    for (auto _ : state) {
        // Previous page, and back to the later one at the first page.
        if (panel->currentPageNumber() == 1)
            back = false;
        if (panel->currentPageNumber() == panel->pageCountNumber())
            back = true;
        if (back)
            panel->onClickedButtonGroup_0(1);
        else
            panel->onClickedButtonGroup_1(0);
    }
}

// The store's part of the floor of an open: the group's rows, every column the history reads, in
// one prepared read; the best of three, in ms.
double RawGroupRead(int* rows)
{
    const QStringList columns = MsgStore::Columns(kTableGroupMessage);
    const std::string sql =
        "select " + columns.join(QStringLiteral(", ")).toStdString() + " from GroupMessage where groupID = ?";
    double best = -1;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        QVector<QStringList> out;
        DBStatement(*dataDBCon, sql).text(QString::fromLatin1(kGroup)).rows(columns.size(), out);
        const double ms = timer.nsecsElapsed() / 1e6;
        *rows = out.size();
        best = best < 0 || ms < best ? ms : best;
    }
    return best;
}

// The view alone: clear it and append 25 history entries of the same texts.
void BM_ViewPage(benchmark::State& state)
{
    auto view = std::make_unique<KOVXU::MsgListWidget>();
    view->resize(400, 380);
    view->show();
    int i = 0;
    for (auto _ : state) {
        view->clearView();
        for (int k = 0; k < 25; ++k, ++i) {
            QString text = Text(i).toHtmlEscaped();
            text.replace(QLatin1String(" "), QLatin1String("&nbsp;"));
            view->appendHistoryMessage(ReplaceEmotionCodes(text, true), Time(i), QStringLiteral("member"),
                                       true, QStringLiteral("g%1").arg(i), true);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchsupport::WidgetBenchApp app(argc, argv);
    if (!app.Ready())
        return 1;
    BenchServices services;
    KOVXU::HistoryViewServices::Install(&services);
    QElapsedTimer fill;
    fill.start();
    if (!FillStore()) {
        std::fprintf(stderr, "cannot make the user database\n");
        return 1;
    }
    std::printf("%d messages stored per conversation in %.0f ms\n", Messages(), fill.nsecsElapsed() / 1e6);
    benchmark::RegisterBenchmark("panel/group_page", BM_PageFlip, 1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("panel/friend_page", BM_PageFlip, 0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("view/page25", BM_ViewPage)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchsupport::BestTimeReporter reporter(false);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto t = [&](const char* name) { return reporter.times[name]; };
    int rawRows = 0;
    const double raw = RawGroupRead(&rawRows);
    const double floor = raw + t("view/page25");
    std::printf("\nratio = wall time / reference wall time (the reference: the view filling 25 entries)\n");
    std::printf("%-34s %8.1f ms\n", "open group history (all messages)", OpenTimes()["group"]);
    std::printf("%-34s %8.1f ms (%d rows read %.1f ms, the view's page %.1f ms)\n", "  its floor", floor,
                rawRows, raw, t("view/page25"));
    const auto below = [](double ms, double target) { return ms > 0 && ms < target ? "met" : "MISSED"; };
    const double openRatio = floor > 0 ? OpenTimes()["group"] / floor : 0.0;
    std::printf("%-34s %8.2f (target below %.1f: the open beside what it cannot do without) %s\n",
                "  open / floor", openRatio, kOpenTargetRatio, below(openRatio, kOpenTargetRatio));
    std::printf("%-34s %8.1f ms\n", "open friend history (newest 10000)", OpenTimes()["friend"]);
    std::printf("%-34s %8.1f ms (target below 100 ms) %s\n", "group page flip", t("panel/group_page"),
                below(t("panel/group_page"), 100));
    std::printf("%-34s %8.1f ms (target below 100 ms) %s\n", "friend page flip", t("panel/friend_page"),
                below(t("panel/friend_page"), 100));
    std::printf("%-34s %8.1f ms\n", "reference page (view alone)", t("view/page25"));
    std::printf("%-34s %8.2f (no target: the panel's paging and store read beside the view alone)\n",
                "group page / reference", t("panel/group_page") / t("view/page25"));
    std::printf("%-34s %8.2f (no target)\n", "friend page / reference",
                t("panel/friend_page") / t("view/page25"));
    MessageEnvironment::Set(nullptr);
    KOVXU::HistoryViewServices::Install(nullptr);
    DBAPI::closeUserDatabase();
    return 0;
}
