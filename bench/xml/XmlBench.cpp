// Parse alone, parse plus a full walk, and building, of the same documents with CXML and with
// pugixml, in one run, with the ratio CXML / pugixml (CPU time, median and fastest of the
// repetitions) printed per document and measure. The walk
// reads, for every element, its text (empty for elements with child elements) and its "id" attribute; both
// libraries must give the same totals, which the program checks before it measures.
#include "bench/common/Targets.h"
#include "xml/CXML.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// ---- documents

std::string CommandDocument()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<im>\r\n<to>8613800138000@msg.example</to>\r\n"
           "<id>a81f3c-0017</id>\r\n<ack>1</ack>\r\n<report>delivery</report>\r\n"
           "<body type=\"text\">hello &amp; good night</body>\r\n</im>\r\n";
}

// Builds the item from n alone, so every run gets the same text: n = 7 gives type 1, status 2 and
// mobile 13800131007. The mobile's last part stays within 1000 to 9999 and so keeps four digits.
// The entities and the CDATA section make the parsers handle more than plain text.
void AppendItem(std::string& out, int n)
{
    const std::string id = std::to_string(n);
    out += "<item id=\"" + id + "\" type=\"" + std::to_string(n % 3) + "\">\r\n";
    out += "<name>Contact " + id + " &lt;friend&gt;</name>\r\n";
    out += "<mobile>1380013" + std::to_string(1000 + n % 9000) + "</mobile>\r\n";
    out += "<status>" + std::to_string(n % 5) + "</status>\r\n";
    out += "<sign><![CDATA[a <b>note</b> for " + id + "]]></sign>\r\n";
    out += "</item>\r\n";
}

// Adds whole items until only the closing tags are missing; those are exactly 20 bytes, so the
// result is at least target bytes long and exceeds it by less than one item. target must be at
// least 20, because the subtraction is unsigned.
std::string ListDocument(size_t target)
{
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<result>\r\n<retcode>0</retcode>\r\n<list>\r\n";
    for (int n = 0; out.size() < target - 20; ++n) {
        AppendItem(out, n);
    }
    out += "</list>\r\n</result>\r\n";
    return out;
}

// Checks the size only between groups, so the result can exceed target by most of a group of 50
// items. n runs on across groups, which keeps item ids unique: group 3 holds items 150 to 199.
// target must be at least 40 for the unsigned subtraction.
std::string LargeDocument(size_t target)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<groups>\r\n";
    int n = 0;
    for (int g = 0; out.size() < target - 40; ++g) {
        out += "<group id=\"g" + std::to_string(g) + "\" name=\"Group " + std::to_string(g) +
               "\">\r\n<members>\r\n";
        for (int i = 0; i < 50; ++i) {
            AppendItem(out, n++);
        }
        out += "</members>\r\n</group>\r\n";
    }
    out += "</groups>\r\n";
    return out;
}

struct Doc
{
    const char* name;
    std::string text;
};

// Built once, on first use. The benchmarks select a document by its index here and keep a
// reference to its text while they run.
std::vector<Doc>& Docs()
{
    static std::vector<Doc> docs = {
        {"command", CommandDocument()},
        {"list", ListDocument(50 * 1024)},
        {"large", LargeDocument(5 * 1024 * 1024)},
    };
    return docs;
}

// ---- walks

struct Totals
{
    size_t elements = 0;
    size_t dataBytes = 0;
    size_t idBytes = 0;
};

// Walks depth first with the document's own cursor: a found element is counted and entered, and a
// failed search means that the level is used up. For a root with children b and c it enters root,
// enters and leaves b, enters and leaves c, leaves root, then fails at depth 0 and stops. This
// relies on OutOfElem returning to the parent, so that the next search goes on behind it.
Totals WalkCxml(CXML& x)
{
    Totals t;
    x.ResetPos();
    int depth = 0;
    for (;;) {
        if (x.FindElem()) {
            ++t.elements;
            t.dataBytes += x.GetData().size();
            t.idBytes += x.GetAttrib("id").size();
            x.IntoElem();
            ++depth;
        } else if (depth > 0) {
            x.OutOfElem();
            --depth;
        } else {
            break;
        }
    }
    return t;
}

// The same reading with pugixml: the text of an element without element children is its text
// and CDATA children joined.
Totals WalkPugi(const pugi::xml_document& d)
{
    Totals t;
    pugi::xml_node n = d.first_child();
    while (n) {
        if (n.type() == pugi::node_element) {
            ++t.elements;
            std::string data;
            bool hasElements = false;
            for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
                if (c.type() == pugi::node_element) {
                    hasElements = true;
                    break;
                }
                if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                    data += c.value();
                }
            }
            // Text may have been collected before the first child element turned up: <a>x<b/></a>
            // must count 0 bytes for a, not 1.
            if (hasElements) {
                data.clear();
            }
            t.dataBytes += data.size();
            // A missing attribute yields an empty value in pugixml and adds nothing.
            t.idBytes += std::string(n.attribute("id").value()).size();
        }
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        // Climbs from the last node of a level until an ancestor has a next sibling. At the
        // document node, which has neither sibling nor parent, n becomes null and the outer loop
        // ends.
        while (n && !n.next_sibling()) {
            n = n.parent();
        }
        if (n) {
            n = n.next_sibling();
        }
    }
    return t;
}

// ---- benchmarks

void BM_Cxml(benchmark::State& state, size_t doc, bool walk)
{
    const std::string& text = Docs()[doc].text;
    for (auto _ : state) {
        // Constructed inside the loop, so each iteration starts from an empty object and its
        // destruction is timed too.
        CXML x;
        x.SetDoc(text.c_str());
        if (walk) {
            benchmark::DoNotOptimize(WalkCxml(x));
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Pugi(benchmark::State& state, size_t doc, bool walk)
{
    const std::string& text = Docs()[doc].text;
    for (auto _ : state) {
        pugi::xml_document d;
        // Parses a private copy of the text, which leaves the shared document unchanged for the
        // next iteration.
        d.load_buffer(text.data(), text.size());
        if (walk) {
            benchmark::DoNotOptimize(WalkPugi(d));
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Building: a document of `count` children added one after the other.
void BM_CxmlBuild(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CXML x;
        x.AddElem("list");
        for (int i = 0; i < count; ++i) {
            x.AddChildElem("item", "value");
            // Goes to the child added just before, so the two calls must stay in this order.
            x.AddChildAttrib("id", i);
        }
        benchmark::DoNotOptimize(x.GetDoc().size());
    }
}

void BM_PugiBuild(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        pugi::xml_document d;
        pugi::xml_node list = d.append_child("list");
        for (int i = 0; i < count; ++i) {
            pugi::xml_node item = list.append_child("item");
            item.append_child(pugi::node_pcdata).set_value("value");
            item.append_attribute("id") = i;
        }
        // Only counts the bytes, so saving is measured without the cost of storing the output.
        // pugixml may deliver the text in several pieces, hence the sum.
        struct Sink : pugi::xml_writer
        {
            size_t size = 0;
            void write(const void*, size_t n) override { size += n; }
        } sink;
        d.save(sink);
        benchmark::DoNotOptimize(sink.size);
    }
}

// Collects the CPU time of every repetition so that the ratios can be printed after the table,
// from the median and from the fastest repetition of each. The repetitions of all benchmarks are
// interleaved at random (see main), so that a spell of load on the machine falls on both
// libraries alike.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            // With repetitions the library also reports aggregates such as mean and median as
            // runs; taking those in would distort the samples.
            if (r.run_type == Run::RT_Iteration) {
                times[r.benchmark_name()].push_back(r.GetAdjustedCPUTime());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Takes a copy, so sorting leaves the stored samples in order. An even count gives the mean of
    // the middle two: 4, 1, 3, 2 gives 2.5. The list must not be empty, which holds for the
    // entries of times because each is created by adding a sample.
    static double Median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    static double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
    std::map<std::string, std::vector<double>> times;
};

bool CheckSameTotals()
{
    bool same = true;
    for (const Doc& d : Docs()) {
        CXML x;
        x.SetDoc(d.text.c_str());
        pugi::xml_document p;
        p.load_buffer(d.text.data(), d.text.size());
        const Totals a = WalkCxml(x);
        const Totals b = WalkPugi(p);
        std::printf("%-8s %9zu bytes  %7zu elements  data %zu/%zu  id %zu/%zu\n", d.name, d.text.size(),
                    a.elements, a.dataBytes, b.dataBytes, a.idBytes, b.idBytes);
        // Remembers a mismatch but goes on, so the totals of every document are printed.
        same = same && a.elements == b.elements && a.dataBytes == b.dataBytes && a.idBytes == b.idBytes;
    }
    return same;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!CheckSameTotals()) {
        std::fprintf(stderr, "CXML and pugixml read different totals\n");
        return 1;
    }
    const char* measures[] = {"parse", "parse+walk"};
    for (size_t d = 0; d < Docs().size(); ++d) {
        for (int w = 0; w < 2; ++w) {
            // Both libraries get the same suffix, such as "list/parse+walk", by which the results
            // are paired at the end.
            const std::string suffix = std::string(Docs()[d].name) + "/" + measures[w];
            benchmark::RegisterBenchmark(("cxml/" + suffix).c_str(), BM_Cxml, d, w == 1);
            benchmark::RegisterBenchmark(("pugixml/" + suffix).c_str(), BM_Pugi, d, w == 1);
        }
    }
    // Two sizes show how building scales: ten times the children should take about ten times as
    // long if the cost per child is constant.
    benchmark::RegisterBenchmark("cxml/build", BM_CxmlBuild)->Arg(1000)->Arg(10000);
    benchmark::RegisterBenchmark("pugixml/build", BM_PugiBuild)->Arg(1000)->Arg(10000);

    // Seven interleaved repetitions unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    // Compares only the start of each argument, so "--benchmark_repetitions=3" counts as given and
    // keeps its value.
    auto given = [&](const char* flag) {
        for (int i = 1; i < argc; ++i) {
            if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) {
                return true;
            }
        }
        return false;
    };
    // Writable arrays because the argument list holds char*; they must outlive args, which only
    // points to them.
    char repetitions[] = "--benchmark_repetitions=7";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!given("--benchmark_repetitions")) {
        args.push_back(repetitions);
    }
    if (!given("--benchmark_enable_random_interleaving")) {
        args.push_back(interleave);
    }
    // Taken before the closing null is added, as argc does not count that entry.
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // CPU time in nanoseconds.
    std::printf(
        "\nratio = CXML CPU time / pugixml CPU time (below 1 CXML is faster; target: median at most 2)\n");
    std::printf("%-24s %12s %12s %8s %12s %12s %8s\n", "document/measure", "CXML median", "pugixml", "ratio",
                "CXML best", "pugixml", "ratio");
    for (const auto& [name, t] : reporter.times) {
        if (name.rfind("cxml/", 0) != 0) {
            continue;
        }
        // Drops the five characters of "cxml/": "cxml/build/1000" leaves "build/1000", whose
        // partner is "pugixml/build/1000".
        const std::string rest = name.substr(5);
        const auto other = reporter.times.find("pugixml/" + rest);
        // A filter on the command line may have run only one of the two libraries; without a
        // partner there is no ratio.
        if (other == reporter.times.end()) {
            continue;
        }
        const double m = RatioReporter::Median(t), om = RatioReporter::Median(other->second);
        const double b = RatioReporter::Best(t), ob = RatioReporter::Best(other->second);
        // Only the ratio of the medians is held against the target of 2; the one from the fastest
        // repetitions is printed for comparison.
        std::printf("%-24s %12.0f %12.0f %8.2f %12.0f %12.0f %8.2f %s\n", rest.c_str(), m, om, m / om, b, ob,
                    b / ob, benchsupport::AtMost(om > 0 ? m / om : 0.0, 2));
    }
    return 0;
}
