// Typing a 700-character message key by key (press and release of each key) into the chat input
// panel, whose every change converts the content back to text with emotion codes, counts its GBK
// bytes, checks the message picture and renders typed emotion codes, beside a bare QTextEdit that
// takes the same keys (the editor's own cost, the floor). The text has an emotion code every 70
// characters. Prints the time per keystroke of both, their ratio, and the slowest single
// keystroke of one run through the panel (CPU time of the GUI thread), which must stay under 1 ms.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Widget/Input/RichInputWidget.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTextEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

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

// The slowest keystroke of one typing run through the panel, in microseconds of the thread's CPU
// time (the machine's other load does not count), and the keystroke that took it.
double SlowestKeystroke(int* at)
{
    const QString text = Message();
    KOVXU::RichInputWidget panel;
    qint64 slowest = 0;
    for (int i = 0; i < text.size(); ++i) {
        const qint64 start = ThreadCpuNs();
        Type(panel.textEdit, text.at(i));
        const qint64 spent = ThreadCpuNs() - start;
        if (spent > slowest) {
            slowest = spent;
            *at = i;
        }
    }
    return slowest / 1000.0;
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
    benchmark::Initialize(&argc, argv);
    KeyReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int at = 0;
    const double slowest = SlowestKeystroke(&at);
    std::printf(
        "\nCPU time per keystroke (median of 5 runs of 700 keys): panel %.1f us, bare QTextEdit %.1f us, "
        "ratio %.2f\n",
        reporter.perKeyUs[0], reporter.perKeyUs[1],
        reporter.perKeyUs[1] > 0 ? reporter.perKeyUs[0] / reporter.perKeyUs[1] : 0.0);
    std::printf("slowest keystroke through the panel: %.1f us CPU, key %d '%c' (goal: under 1000 us) %s\n",
                slowest, at + 1, Message().at(at).toLatin1(), slowest < 1000.0 ? "ok" : "TOO SLOW");
    return 0;
}
