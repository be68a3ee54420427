// 1,000 feed items built and stacked in the feed item list offscreen, and the relative-time
// refresh over all of them, against 1,000 plain text browsers given the same HTML and stacked in a
// plain scroll area (the reference), with 1,000 plain labels given the same time texts for the
// refresh. Each item is made inside the list's widget, as the feed list page makes it and as the
// browsers are made inside their panel. Target: the items at most twice the reference's time.
#include "bench/common/BestTimeReporter.h"
#include "bench/common/SampleFeeds.h"
#include "bench/common/Targets.h"
#include "bench/common/WidgetBenchApp.h"
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Feed/BroadcastItem.h"
#include "client/UI/Feed/CatLogListWidget.h"
#include "client/UI/Feed/FeedHtml.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Sets both the number of feeds and the number of reference labels, so labels[i] and times[i] stay
// in step. The 1000 in the benchmark names and printed lines is plain text and does not follow it.
constexpr int kItems = 1000;

QList<CFeed> Feeds()
{
    return benchfeeds::SampleFeeds(kItems, 100000);
}

// Built on the first call and then shared, so both sides show the same feeds in the same order.
const QList<CFeed>& Corpus()
{
    static const QList<CFeed> feeds = Feeds();
    return feeds;
}

// Serves two benchmarks: argument 0 times making and adding the items, argument 1 adds them with
// the clock stopped and times only updateTime().
void BM_Items(benchmark::State& state)
{
    const bool refresh = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<CatLogListWidget>();
        list->resize(320, 600);
        list->show();
        QList<BroadcastItem*> items;
        if (refresh) {
            for (const CFeed& feed : Corpus()) {
                auto* item = new BroadcastItem(list->widget());
                item->setFeed(feed);
                list->addItem(item, 0);
                items.append(item);
            }
            // Work left over from adding the items must end here, or it would be charged to the
            // refresh.
            benchfeeds::Settle();
        }
        state.ResumeTiming();
        if (refresh) {
            for (BroadcastItem* item : items)
                item->updateTime();
        } else {
            for (const CFeed& feed : Corpus()) {
                auto* item = new BroadcastItem(list->widget());
                item->setFeed(feed);
                list->addItem(item, 0);
            }
        }
        // Inside the timed part on both sides, so work the widgets put off until events run is
        // counted too.
        benchfeeds::Settle();
        state.PauseTiming();
        // Teardown is not timed. The events it leaves are handled before the clock restarts, and
        // the clock must be running again when the pass ends, because the next pass begins by
        // pausing it.
        list.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// The reference for both item benchmarks, with the same argument. The HTML and raw times are
// prepared once before the loop, so its build time covers only the browsers, while its refresh
// time includes FormatRelativeTime.
void BM_Browsers(benchmark::State& state)
{
    const bool refresh = state.range(0) != 0;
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
        area->resize(320, 600);
        auto* panel = new QWidget;
        auto* layout = new QVBoxLayout(panel);
        // The scroll area does not resize its widget by default; this constraint makes the panel
        // grow to its layout's size hint as children are added.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        // The area takes ownership of the panel, so area.reset() also deletes the layout, labels
        // and browsers.
        area->setWidget(panel);
        area->show();
        QList<QLabel*> labels;
        if (refresh) {
            for (int i = 0; i < kItems; ++i) {
                auto* label = new QLabel(panel);
                layout->addWidget(label);
                labels.append(label);
            }
            benchfeeds::Settle();
        }
        state.ResumeTiming();
        if (refresh) {
            for (int i = 0; i < kItems; ++i)
                labels[i]->setText(FormatRelativeTime(times[i]));
        } else {
            for (const QString& text : html) {
                auto* browser = new QTextBrowser(panel);
                browser->setFixedWidth(300);
                browser->setHtml(text);
                layout->addWidget(browser);
            }
        }
        benchfeeds::Settle();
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
    // The library appends the argument to the name, so this run is reported as
    // "items/build1000/0". The lookups below must use that full form.
    benchmark::RegisterBenchmark("items/build1000", BM_Items)->Arg(0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("browsers/build1000", BM_Browsers)->Arg(0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("items/refresh1000", BM_Items)->Arg(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("labels/refresh1000", BM_Browsers)->Arg(1)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchsupport::BestTimeReporter reporter(false);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto t = [&](const char* name) { return reporter.times[name]; };
    std::printf("\nratio = wall time / reference wall time (below 1 faster than the reference)\n");
    const auto line = [](const char* what, double ratio) {
        std::printf("%-32s %8.2f (target at most 2) %s\n", what, ratio, benchsupport::AtMost(ratio, 2));
    };
    line("build1000 items / browsers", t("items/build1000/0") / t("browsers/build1000/0"));
    line("refresh1000 items / labels", t("items/refresh1000/1") / t("labels/refresh1000/1"));
    // Weighs both item costs against building the browsers alone: with 300 ms to build, 50 ms to
    // refresh and 200 ms for the browsers, the ratio is 350 / 200 = 1.75, within the target.
    line("build+refresh items / browsers",
         (t("items/build1000/0") + t("items/refresh1000/1")) / t("browsers/build1000/0"));
    return 0;
}
