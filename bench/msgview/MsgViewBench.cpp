// The message view's page edits and text conversion, each beside its reference, in one run:
//   - 110 message inserts, a 25-entry history page, and one progress tick over 20 transfers: the
//     view (which finds elements with the engine's selector look-up) and a walk over every div,
//     each against the engine's own id look-up (getElementById) doing the same edits; every variant
//     must leave the same page, which the program checks before it measures;
//   - emotion replacement with links over 10,000 synthetic messages: the helpers, and the first
//     form of the conversion (a QRegExp candidate scan and a table walk per candidate), against a
//     version written here that finds codes with one scan and a hash table; all must give the
//     same text;
//   - opening the group chat window with 1,000 unread messages against the one-to-one chat window
//     opened with the same 1,000 messages (ChatWindowOpenBench.cpp).
// Run from the program folder (build/bin) so that the view finds "../Resources/".
#include "bench/common/BestTimeReporter.h"
#include "bench/common/Targets.h"
#include "bench/common/WidgetBenchApp.h"
#include "bench/msgview/ChatWindowOpenBench.h"
#include "client/UI/Base/MsgListWidget/MediaProgressRegistry.h"
#include "client/UI/Base/MsgListWidget/MsgListWidget.h"
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QRegExp>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimerEvent>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWebKitWidgets/QWebPage>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

using KOVXU::MsgListWidget;

namespace {

enum class Lookup { View, Walk, ById };

// A download progress notice as the message manager forwards it.
DownloadProgressData ProgressNotice(int value, const QString& state, const QString& key)
{
    DownloadProgressData notice;
    notice.m_iValue = value;
    notice.m_strStep = state;
    notice.m_strTransferId = key;
    notice.m_iNumber = -1;
    return notice;
}

std::unique_ptr<MsgListWidget> NewView()
{
    auto view = std::make_unique<MsgListWidget>();
    view->resize(600, 400);
    view->clearView();
    return view;
}

QWebFrame* Frame(MsgListWidget& view)
{
    return view.webView->page()->mainFrame();
}

QWebElement Root(MsgListWidget& view)
{
    return Frame(view)->documentElement().findFirst(QStringLiteral("body")).firstChild();
}

// The first div below the body's first child with the id, found by the chosen look-up.
QWebElement Find(MsgListWidget& view, Lookup how, const QString& id)
{
    switch (how) {
        case Lookup::View: {
            QWebElement e;
            view.GetElementByMessageID(id, QString(), e);
            return e;
        }
        case Lookup::Walk:
            for (const QWebElement& div : Root(view).findAll(QStringLiteral("div"))) {
                if (div.attribute(QStringLiteral("id")) == id)
                    return div;
            }
            return QWebElement();
        case Lookup::ById:
            return Frame(view)->findFirstElement(QStringLiteral("#") + id);
    }
    return QWebElement();
}

QString PageText(MsgListWidget& view)
{
    QString html = Find(view, Lookup::ById, QStringLiteral("msg_root")).toOuterXml();
    // Block and message numbers grow for the life of a view; compare pages without them.
    html.replace(QRegularExpression(QStringLiteral("msg_root_\\d+")), QStringLiteral("msg_root_N"));
    return html;
}

// ---- 110 inserts: the view's own path, or the same markup put in by a bare look-up.

void Insert110(MsgListWidget& view, Lookup how)
{
    for (int i = 0; i < 110; ++i) {
        const QString id = QStringLiteral("m%1").arg(i);
        const QString text = QStringLiteral("message %1 with some words in it").arg(i);
        if (how == Lookup::View) {
            view.appendMsgContent(false, QStringLiteral("10:00"), text, QStringLiteral("Ann"), 0, id, true);
            // Each one on its own, as a message that comes alone goes in.
            view.flushInserts();
            continue;
        }
        const QString html = view.messageBlockHtml(false, text, id, true);
        if (i >= 109) {
            // From the 110th message div on, the oldest message makes room, as in the view.
            Find(view, how, QStringLiteral("msg_root"))
                .firstChild()
                .firstChild()
                .nextSibling()
                .removeFromDocument();
        }
        QWebElement target =
            Find(view, how, i == 0 ? QStringLiteral("msg_root") : QStringLiteral("msg_root_0"));
        if (i == 0) {
            // The sender's name stands in an isolate of its own, as the view writes it.
            target.appendInside(
                QStringLiteral("<div id=\"msg_root_0\" style=\"margin:0px 0px 5px 0px;overflow:"
                               "auto;height:auto;width:100%\"><div id=\"title\" style=\"margin:0px "
                               "0px 5px 0px;color:#a76d11;font-size:9pt;font-style:normal\">") +
                IsolatePeerText(QStringLiteral("Ann")) + QStringLiteral(" 10:00</div>") + html +
                QStringLiteral("</div>"));
        } else {
            target.appendInside(html);
        }
        view.webView->page()->findText(QString());
    }
}

// ---- a progress tick over 20 transfers

void SetUpTransfers(MsgListWidget& view)
{
    QList<CMessage> batch;
    MediaProgressRegistry* registry = MediaProgressRegistry::GetInstance();
    registry->Clear();
    for (int i = 0; i < 20; ++i) {
        CMessage m;
        m.m_strMsgID = QStringLiteral("p%1").arg(i);
        m.m_strTime = QStringLiteral("2012-05-06 10:00:00");
        m.m_strBody = QStringLiteral("picture %1").arg(i);
        m.m_multiMediaInfo.m_eType = 1;
        batch << m;
        registry->Update(ProgressNotice(200, QStringLiteral("100000"), m.m_strMsgID));
        registry->Update(ProgressNotice(1000 * (i + 1), QStringLiteral("SUCESS"), m.m_strMsgID));
    }
    // Messages around them, so that the page holds about what a conversation holds.
    for (int i = 0; i < 80; ++i) {
        CMessage m;
        m.m_strMsgID = QStringLiteral("t%1").arg(i);
        m.m_strTime = QStringLiteral("2012-05-06 10:00:00");
        m.m_strBody = QStringLiteral("text %1").arg(i);
        batch << m;
    }
    view.appendMessageList(batch, QString(), false);
}

// The tick's page edits done by hand with a look-up: the bars of every watched download.
void TickBy(MsgListWidget& view, Lookup how)
{
    QMap<QString, int> watched;
    QMap<QString, int> totals;
    for (int i = 0; i < 20; ++i)
        watched.insert(QStringLiteral("p%1").arg(i), 0);
    MediaProgressRegistry::GetInstance()->CollectProgress(watched, totals);
    if (how == Lookup::Walk) {
        // Every div, and for each the watched entries until one matches.
        for (QWebElement div : Root(view).findAll(QStringLiteral("div"))) {
            const QString id = div.attribute(QStringLiteral("id"));
            if (id.isEmpty())
                continue;
            for (auto it = watched.constBegin(); it != watched.constEnd(); ++it) {
                if (id == it.key() + QStringLiteral("_Pic_process")) {
                    div.setStyleProperty(QStringLiteral("width"),
                                         QStringLiteral("%1px").arg(qMin(it.value() * 108 / 100, 108)));
                    break;
                }
            }
        }
        return;
    }
    for (auto it = watched.constBegin(); it != watched.constEnd(); ++it) {
        QWebElement bar = Find(view, how, it.key() + QStringLiteral("_Pic_process"));
        bar.setStyleProperty(QStringLiteral("width"),
                             QStringLiteral("%1px").arg(qMin(it.value() * 108 / 100, 108)));
    }
}

void TickView(MsgListWidget& view)
{
    QTimerEvent tick(view.progressTimer());
    QCoreApplication::sendEvent(&view, &tick);
}

// ---- emotions and links: the same conversion with one scan and a hash table

QString ReplaceEmotionCodesHashed(const QString& text)
{
    static QHash<QString, QString> tags;
    if (tags.isEmpty()) {
        const EmotionTable& table = GetEmotionTable();
        for (auto it = table.constEnd(); it != table.constBegin();) {
            --it;  // the first entry of a code (id order) wins
            tags.insert(it.value().second, EmotionImgTag(it.value().first));
        }
    }
    static const QRegularExpression code(QStringLiteral("\\[[^\\[\\]]+\\]"));
    QString out;
    out.reserve(text.size() + 64);
    int from = 0;
    for (auto m = code.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch hit = m.next();
        out += text.midRef(from, hit.capturedStart() - from);
        const auto tag = tags.constFind(hit.captured());
        out += tag != tags.constEnd() ? tag.value() : hit.captured();
        from = hit.capturedEnd();
    }
    out += text.midRef(from);
    return LinkifyUrls(out);
}

// The conversion as first written: candidates by a minimal-mode QRegExp, then a walk through the
// table for each candidate.
QString ReplaceEmotionCodesTableWalk(const QString& text)
{
    QRegExp rx(QStringLiteral(".*(\\[[^\\[\\]]+\\]).*"));
    rx.setMinimal(true);
    QStringList candidates;
    int pos = 0;
    while ((pos = rx.indexIn(text, pos)) != -1) {
        candidates << rx.cap(1);
        pos += qMax(1, rx.matchedLength());
    }
    QString result = text;
    for (const QString& c : candidates)
        EmotionCodeToImgOne(result, c);
    return LinkifyUrls(result);
}

QStringList& Corpus()
{
    static QStringList corpus;
    if (corpus.isEmpty()) {
        const EmotionTable& table = GetEmotionTable();
        QStringList codes;
        for (const auto& entry : table)
            codes << entry.second;
        codes << QStringLiteral("[notacode]") << QStringLiteral("[x");
        unsigned seed = 12345;
        const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
        for (int i = 0; i < 10000; ++i) {
            QString m;
            const int words = 3 + static_cast<int>(next() % 40);
            for (int w = 0; w < words; ++w) {
                const unsigned k = next() % 10;
                if (k == 0)
                    m += codes.at(static_cast<int>(next() % codes.size()));
                else if (k == 1 && w % 7 == 0)
                    m += QStringLiteral("https://example.com/p?q=%1&r=2").arg(i);
                else if (k == 2 && w % 11 == 0)
                    m += QStringLiteral("www.example.org/%1").arg(w);
                else
                    m += QStringLiteral("word%1 中文").arg(next() % 100);
                m += QLatin1Char(' ');
            }
            corpus << m;
        }
    }
    return corpus;
}

// ---- benchmarks

void BM_Insert110(benchmark::State& state, Lookup how)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto view = NewView();
        state.ResumeTiming();
        Insert110(*view, how);
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}

void BM_HistoryPage(benchmark::State& state)
{
    auto view = NewView();
    for (auto _ : state) {
        view->clearView();
        for (int i = 0; i < 25; ++i) {
            view->appendHistoryMessage(QStringLiteral("history entry %1 with a few words").arg(i),
                                       QStringLiteral("2012-05-06 10:%1:00").arg(i, 2, 10, QLatin1Char('0')),
                                       QStringLiteral("Ann"), i % 2 == 0, QStringLiteral("h%1").arg(i), true);
        }
    }
}

void BM_Tick(benchmark::State& state, Lookup how)
{
    auto view = NewView();
    SetUpTransfers(*view);
    for (auto _ : state) {
        if (how == Lookup::View)
            TickView(*view);
        else
            TickBy(*view, how);
    }
}

void BM_Emotions(benchmark::State& state, int variant)
{
    const QStringList& corpus = Corpus();
    for (auto _ : state) {
        size_t total = 0;
        for (const QString& m : corpus) {
            const QString out = variant == 0   ? ReplaceEmotionCodes(m, true)
                                : variant == 1 ? ReplaceEmotionCodesHashed(m)
                                               : ReplaceEmotionCodesTableWalk(m);
            total += static_cast<size_t>(out.size());
        }
        benchmark::DoNotOptimize(total);
    }
}

bool CheckSamePages()
{
    bool same = true;
    {
        QString pages[3];
        const Lookup hows[] = {Lookup::View, Lookup::Walk, Lookup::ById};
        for (int i = 0; i < 3; ++i) {
            auto view = NewView();
            Insert110(*view, hows[i]);
            pages[i] = PageText(*view);
        }
        const bool ok = pages[0] == pages[1] && pages[1] == pages[2] &&
                        pages[0].count(QStringLiteral("id=\"msg_m")) == 109;
        std::printf("insert110: %s\n", ok ? "same page" : "PAGES DIFFER");
        if (!ok) {
            int at = 0;
            while (at < pages[0].size() && at < pages[1].size() && pages[0].at(at) == pages[1].at(at))
                ++at;
            std::printf("  first difference at %d of %d/%d/%d:\n  %s\n  %s\n", at, int(pages[0].size()),
                        int(pages[1].size()), int(pages[2].size()),
                        qPrintable(pages[0].mid(qMax(0, at - 80), 200)),
                        qPrintable(pages[1].mid(qMax(0, at - 80), 200)));
        }
        same = same && ok;
    }
    {
        QString pages[3];
        const Lookup hows[] = {Lookup::View, Lookup::Walk, Lookup::ById};
        for (int i = 0; i < 3; ++i) {
            auto view = NewView();
            SetUpTransfers(*view);
            if (hows[i] == Lookup::View)
                TickView(*view);
            else
                TickBy(*view, hows[i]);
            pages[i] = PageText(*view);
        }
        const bool ok =
            pages[0] == pages[1] && pages[1] == pages[2] && pages[0].contains(QStringLiteral("width: 21px"));
        std::printf("tick20: %s\n", ok ? "same page" : "PAGES DIFFER");
        same = same && ok;
    }
    {
        int differ = 0;
        for (const QString& m : Corpus()) {
            const QString out = ReplaceEmotionCodes(m, true);
            differ += out != ReplaceEmotionCodesHashed(m) || out != ReplaceEmotionCodesTableWalk(m) ? 1 : 0;
        }
        std::printf("emotions: %d of %d messages differ\n", differ, static_cast<int>(Corpus().size()));
        same = same && differ == 0;
    }
    return same;
}

}  // namespace

int main(int argc, char** argv)
{
    benchsupport::WidgetBenchApp app(argc, argv);
    if (!app.Ready())
        return 1;
    if (!CheckSamePages()) {
        std::fprintf(stderr, "the variants leave different results\n");
        return 1;
    }
    benchmark::RegisterBenchmark("view/insert110", BM_Insert110, Lookup::View)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("walk/insert110", BM_Insert110, Lookup::Walk)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("byid/insert110", BM_Insert110, Lookup::ById)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("view/history25", BM_HistoryPage)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("view/tick20", BM_Tick, Lookup::View)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("walk/tick20", BM_Tick, Lookup::Walk)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("byid/tick20", BM_Tick, Lookup::ById)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("view/emotions10k", BM_Emotions, 0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("hash/emotions10k", BM_Emotions, 1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("walk/emotions10k", BM_Emotions, 2)->Unit(benchmark::kMillisecond);
    RegisterChatWindowOpenBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchsupport::BestTimeReporter reporter(false);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto t = [&](const char* name) { return reporter.times[name]; };
    std::printf("\nratio = wall time / reference wall time (below 1 faster than the reference)\n");
    // The page flip and the window's opening have targets; the edits are shown beside their references.
    const auto judged = [](const char* what, double value, double target, const char* unit) {
        std::printf("%-28s %8.2f%s (target at most %g%s) %s\n", what, value, unit, target, unit,
                    benchsupport::AtMost(value, target));
    };
    const auto shown = [](const char* what, double value) {
        std::printf("%-28s %8.2f (shown, no target)\n", what, value);
    };
    shown("insert110 view / byid", t("view/insert110") / t("byid/insert110"));
    shown("insert110 walk / byid", t("walk/insert110") / t("byid/insert110"));
    shown("tick20 view / byid", t("view/tick20") / t("byid/tick20"));
    shown("tick20 walk / byid", t("walk/tick20") / t("byid/tick20"));
    shown("emotions10k view / hash", t("view/emotions10k") / t("hash/emotions10k"));
    shown("emotions10k walk / hash", t("walk/emotions10k") / t("hash/emotions10k"));
    judged("history25 page flip", t("view/history25"), 100, " ms");
    judged("open1000 group / one-to-one", t("group/open1000") / t("chat/open1000"), 1.5, "");
    return 0;
}
