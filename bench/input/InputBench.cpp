// Typing a 700-character message key by key (press and release of each key) into the chat input
// panel, whose every change converts the content back to text with emotion codes, counts its GBK
// bytes, checks the message picture and renders typed emotion codes, beside a bare QTextEdit that
// takes the same keys (the editor's own cost, the floor). The text has an emotion code every 70
// characters. Prints the time per keystroke of both, their ratio, and the distribution of single
// keystrokes (CPU time of the GUI thread) of both; a keystroke through the panel must stay under
// 1 ms.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Widget/Input/RichInputWidget.h"
#include "tests/client/UI/common/InputServicesForTests.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTextEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

namespace {

QString Message()
{
    QString text;
    const QString words = QStringLiteral("see you at seven by the old bridge, bring the notes ");
    while (text.size() < 700) {
        const int room = 700 - text.size();
        if (text.size() % 70 == 0 && room >= 7)
            text += QStringLiteral("[smile]");
        else
            text += words.at(text.size() % words.size());
    }
    return text;
}

void Type(QWidget* target, QChar c)
{
    const int key = c == QLatin1Char('[')   ? Qt::Key_BracketLeft
                    : c == QLatin1Char(']') ? Qt::Key_BracketRight
                                            : 0;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &release);
}

void BM_PanelTyping(benchmark::State& state)
{
    const QString text = Message();
    for (auto _ : state) {
        state.PauseTiming();
        KOVXU::RichInputWidget panel;
        state.ResumeTiming();
        for (QChar c : text)
            Type(panel.textEdit, c);
        state.PauseTiming();
        if (panel.textEdit->getMsgText() != text)
            state.SkipWithError("the panel did not end with the typed text");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * text.size());
}

void BM_PlainEditTyping(benchmark::State& state)
{
    const QString text = Message();
    for (auto _ : state) {
        state.PauseTiming();
        QTextEdit edit;
        state.ResumeTiming();
        for (QChar c : text)
            Type(&edit, c);
    }
    state.SetItemsProcessed(state.iterations() * text.size());
}

BENCHMARK(BM_PanelTyping)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainEditTyping)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

class KeyReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.aggregate_name == "median")
                perKeyUs[r.benchmark_name().find("Panel") != std::string::npos ? 0 : 1] =
                    r.GetAdjustedCPUTime() * 1000.0 / 700.0;  // CPU ms per run -> us per key
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double perKeyUs[2] = {0, 0};
};

qint64 ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct KeyTimes
{
    double p50 = 0;
    double p99 = 0;
    double max = 0;
};

// Per-keystroke CPU time of the GUI thread (the machine's other load does not count) over five
// typing runs into fresh editors made by make, in microseconds.
template <typename Make>
KeyTimes TimeKeystrokes(Make make)
{
    const QString text = Message();
    std::vector<double> spent;
    for (int run = 0; run < 5; ++run) {
        auto editor = make();
        QWidget* target = editor.second;
        for (QChar c : text) {
            const qint64 start = ThreadCpuNs();
            Type(target, c);
            spent.push_back((ThreadCpuNs() - start) / 1000.0);
        }
    }
    std::sort(spent.begin(), spent.end());
    KeyTimes t;
    t.p50 = spent[spent.size() / 2];
    t.p99 = spent[spent.size() * 99 / 100];
    t.max = spent.back();
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The emotion table is read from "../Resources/" of the working folder, as in the program.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    if (GetEmotionTable().isEmpty()) {
        std::fprintf(stderr, "input_bench: no emotion table below ../Resources/Emotion\n");
        return 1;
    }
    // What the panel asks of the rest of the program: a user who is online, typing.
    uitest::OnlineInputServices services;
    KOVXU::RichInputServices::setInstance(&services);
    benchmark::Initialize(&argc, argv);
    KeyReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const KeyTimes panel = TimeKeystrokes([] {
        auto owner = std::make_shared<KOVXU::RichInputWidget>();
        return std::make_pair(owner, static_cast<QWidget*>(owner->textEdit));
    });
    const KeyTimes bare = TimeKeystrokes([] {
        auto owner = std::make_shared<QTextEdit>();
        return std::make_pair(owner, static_cast<QWidget*>(owner.get()));
    });
    std::printf(
        "\nCPU time per keystroke (median of 5 runs of 700 keys): panel %.1f us, bare QTextEdit %.1f us, "
        "ratio %.2f\n",
        reporter.perKeyUs[0], reporter.perKeyUs[1],
        reporter.perKeyUs[1] > 0 ? reporter.perKeyUs[0] / reporter.perKeyUs[1] : 0.0);
    std::printf(
        "single keystrokes over 5 runs (CPU us)  p50 / p99 / max: panel %.1f / %.1f / %.1f, bare QTextEdit "
        "%.1f / %.1f / %.1f\n",
        panel.p50, panel.p99, panel.max, bare.p50, bare.p99, bare.max);
    std::printf(
        "target: every keystroke through the panel under 1000 us: %s\n",
        panel.max < 1000.0 ? "met" : "MISSED (compare the bare editor's max: the editor's own relayouts)");
    KOVXU::RichInputServices::setInstance(nullptr);
    return 0;
}
