// The feed list page fed 1,000 feeds in 40 pages of 25 that arrive out of time order, one page per
// turn of the event loop, every feed built into an item (as the list's bottom reached again and
// again builds the feeds that wait below its items): each feed goes in at its place by publish
// time, then one relative-time refresh over the whole list. The reference, in the same run: 1,000
// plain text browsers given the same HTML and inserted into a plain scroll area at the same
// positions, 25 per turn of the event loop, then the same relative-time texts worked out and set
// on them. Target: the page at most twice the reference's time.
#include "bench/common/BestTimeReporter.h"
#include "bench/common/SampleFeeds.h"
#include "bench/common/Targets.h"
#include "bench/common/WidgetBenchApp.h"
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Feed/BroadcastItem.h"
#include "client/UI/Feed/CatLogListWidget.h"
#include "client/UI/Feed/FeedHtml.h"
#include "client/UI/Feed/XBroadcastWidget.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

namespace {

constexpr int kFeeds = 1000;
constexpr int kPerPage = 25;

// The feeds in arrival order: distinct publish times, shuffled with a fixed seed.
QList<CFeed> Arrivals()
{
    QList<CFeed> feeds = benchfeeds::SampleFeeds(kFeeds, 200000);
    std::mt19937 random(122);
    std::shuffle(feeds.begin(), feeds.end(), random);
    return feeds;
}

const QList<CFeed>& Corpus()
{
    static const QList<CFeed> feeds = Arrivals();
    return feeds;
}

// Where each arriving feed lands: above the first listed feed not later than it (the times are
// distinct and all valid, so the text order of the times is their time order).
const QList<int>& Positions()
{
    static const QList<int> positions = [] {
        QList<int> result;
        QStringList listed;
        for (const CFeed& feed : Corpus()) {
            const QString time = feed.GetOwnPart().GetFeedTime();
            int at = 0;
            while (at < listed.size() && listed[at] > time)
                ++at;
            listed.insert(at, time);
            result.append(at);
        }
        return result;
    }();
    return positions;
}

void BM_Page(benchmark::State& state)
{
    QList<CFeedList> pages;
    for (int i = 0; i < kFeeds; i += kPerPage) {
        CFeedList page;
        for (int j = i; j < i + kPerPage; ++j)
            page.append(Corpus()[j]);
        pages.append(page);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<KOVXU::XBroadcastWidget>();
        page->resize(330, 600);
        page->show();
        benchfeeds::Settle();
        state.ResumeTiming();
        // Each page arrives in its own turn of the event loop, as the feed manager's answers do.
        for (const CFeedList& list : pages) {
            page->slot_GetRecvFeedResponse(0, list);
            // Every feed an item, as the bottom reached again and again would build them.
            while (page->ShowMoreItems()) {
            }
            QCoreApplication::processEvents();
        }
        page->sl_RefreshFeedTime();
        QCoreApplication::processEvents();
        state.PauseTiming();
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// The same feed items put straight into a feed item list at the same positions, without the page:
// what the page's look-ups, ordering and bookkeeping add beside the items' own cost.
void BM_Items(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<CatLogListWidget>();
        list->resize(330, 577);
        list->show();
        benchfeeds::Settle();
        state.ResumeTiming();
        for (int i = 0; i < kFeeds; ++i) {
            auto* item = new BroadcastItem(list->widget());
            item->setFeed(Corpus()[i]);
            list->insertItem(item, 0, Positions()[i]);
            if ((i + 1) % kPerPage == 0)
                QCoreApplication::processEvents();
        }
        for (QWidget* item : list->getItems())
            static_cast<BroadcastItem*>(item)->updateTime();
        QCoreApplication::processEvents();
        state.PauseTiming();
        list.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_Browsers(benchmark::State& state)
{
    QStringList html;
    QStringList times;
    for (const CFeed& feed : Corpus()) {
        QString content;
        QString origin;
        FeedHtml::BuildFeedHtml(feed, content, origin);
        html << content + origin;
        times << feed.GetOwnPart().GetFeedTime();
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto area = std::make_unique<QScrollArea>();
        area->resize(330, 600);
        auto* panel = new QWidget;
        auto* layout = new QVBoxLayout(panel);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        area->setWidget(panel);
        area->show();
        benchfeeds::Settle();
        state.ResumeTiming();
        QList<QTextBrowser*> browsers;
        for (int i = 0; i < kFeeds; ++i) {
            auto* browser = new QTextBrowser(panel);
            browser->setFixedWidth(310);
            browser->setHtml(html[i]);
            layout->insertWidget(Positions()[i], browser);
            browsers.insert(Positions()[i], browser);
            if ((i + 1) % kPerPage == 0)
                QCoreApplication::processEvents();
        }
        for (int i = 0; i < kFeeds; ++i)
            browsers[i]->setToolTip(FormatRelativeTime(times[i]));
        QCoreApplication::processEvents();
        state.PauseTiming();
        area.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchsupport::WidgetBenchApp app(argc, argv);
    if (!app.Ready())
        return 1;
    benchmark::RegisterBenchmark("page/pages40", BM_Page)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("items/inserted1000", BM_Items)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("browsers/inserted1000", BM_Browsers)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchsupport::BestTimeReporter reporter(false);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto t = [&](const char* name) { return reporter.times[name]; };
    std::printf("\nratio = wall time / reference wall time (below 1 faster than the reference)\n");
    const double ratio = t("page/pages40") / t("browsers/inserted1000");
    std::printf("%-40s %8.2f (target at most 2) %s\n", "40 pages + refresh: page / browsers", ratio,
                benchsupport::AtMost(ratio, 2));
    std::printf("%-40s %8.2f (the page's own share)\n", "40 pages + refresh: page / bare items",
                t("page/pages40") / t("items/inserted1000"));
    return 0;
}
