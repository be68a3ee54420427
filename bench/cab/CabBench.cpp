// Decoding a generated 5 MB friend-list answer (message 0x2001: groups, friend profiles, pending
// relations) with the address-book parser, beside the parser's own JSON library reading the same
// text into its value tree, RapidJSON parsing the text into its DOM, and RapidJSON parsing plus
// filling the same records. Before measuring, the program checks that the RapidJSON fill gives the
// same friends as the parser. Prints time per answer and the ratios.
//
// The judged figure is the parser against its JSON library's own parse of the same text. The parser
// reads with the JSON library that the address book's format is handled with, so that library's
// parse (reading the text into its value tree and freeing the tree) is the floor of the parser; on
// its own it costs about 4.5 times RapidJSON's parse plus fill, so a target against RapidJSON would
// judge the library rather than this code. What the parser adds beyond the library is the filling
// of the records (finding the keys, converting the texts, building the lists) and freeing them. The
// target of at most 1.5 keeps that below half of the library's parse; RapidJSON's fill of the same
// records costs about an eighth of it, and walking the library's larger tree and the allocator
// merging the tree's freed blocks when the record list is freed add some more. The RapidJSON ratios
// stay as information.
#include "bench/common/Targets.h"
#include "client/services/CAB/CABResults.h"
#include "client/services/CAB/CabJson.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string FriendListAnswer(size_t target)
{
    std::string out = "{\"Result\":{\"resultCode\":\"0\",\"resultDesc\":\"ok\"},\"LMs\":[";
    for (int g = 0; g < 20; ++g) {
        out += g ? "," : "";
        out += "{\"ContactListID\":\"" + std::to_string(g) + "\",\"ContactList\":{\"Name\":\"分组" +
               std::to_string(g) +
               "\",\"Note\":\"\"},\"FriendIDs\":[\"1\",\"2\",\"3\"],\"FriendAccounts\":[\"a\"]}";
    }
    out += "],\"FPs\":[";
    for (int n = 0; out.size() < target; ++n) {
        const std::string id = std::to_string(100000 + n);
        out += n ? "," : "";
        out += "{\"ID\":\"" + id + "\",\"A\":\"user" + id + "\",\"DN\":\"好友 " + id + "\",\"PU\":\"/photo/" +
               id + ".jpg\",\"N\":\"" + id + "\",\"M\":{\"DN\":\"备注" + id + "\",\"PNs\":[\"1380013" +
               id.substr(2) + "\"],\"Es\":[\"u" + id + "@mail.example\"]},\"S\":" + std::to_string(n % 3) +
               ",\"HL\":\"城市\",\"FP\":1,\"ACF\":2,\"BL\":0}";
    }
    out += "],\"Subs\":[{\"LP\":{\"ID\":\"9\"},\"CT\":\"2026-12-01\"}],\"T\":\"1734400000\",\"LV\":\"77\"}";
    return out;
}

const std::string& Answer()
{
    static const std::string text = FriendListAnswer(5u << 20);
    return text;
}

QString Text(const rapidjson::Value& object, const char* key)
{
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsString())
        return QString();
    return QString::fromUtf8(it->value.GetString(), static_cast<int>(it->value.GetStringLength()));
}

// The RapidJSON twin of the parser's friend-profile walk (same keys, same fields).
QList<AddingFriendInfo> FillWithRapidJson(const std::string& text)
{
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    QList<AddingFriendInfo> out;
    if (!doc.IsObject())
        return out;
    auto fps = doc.FindMember("FPs");
    if (fps == doc.MemberEnd() || !fps->value.IsArray())
        return out;
    for (const rapidjson::Value& p : fps->value.GetArray()) {
        AddingFriendInfo info;
        if (!p.IsObject())
            continue;
        info.ID = Text(p, "ID");
        info.A = Text(p, "A");
        info.DN = Text(p, "DN");
        info.PU = Text(p, "PU");
        info.N = Text(p, "N");
        auto m = p.FindMember("M");
        if (m != p.MemberEnd() && m->value.IsObject()) {
            info.M.DN = Text(m->value, "DN");
            for (const char* key : {"PNs", "Es"}) {
                auto a = m->value.FindMember(key);
                if (a == m->value.MemberEnd() || !a->value.IsArray())
                    continue;
                QStringList& list = key[0] == 'P' ? info.M.PhoneList : info.M.EmailList;
                for (const rapidjson::Value& v : a->value.GetArray())
                    if (v.IsString())
                        list << QString::fromUtf8(v.GetString(), static_cast<int>(v.GetStringLength()));
                (key[0] == 'P' ? info.M.PNs : info.M.Es) = list.value(0);
            }
        }
        for (auto pair : {std::make_pair("S", &info.S), std::make_pair("FP", &info.FP),
                          std::make_pair("ACF", &info.ACF), std::make_pair("BL", &info.BL)}) {
            auto v = p.FindMember(pair.first);
            if (v != p.MemberEnd() && v->value.IsInt())
                *pair.second = v->value.GetInt();
        }
        info.HL = Text(p, "HL");
        out.append(info);
    }
    return out;
}

void BM_CabParser(benchmark::State& state)
{
    for (auto _ : state) {
        Msg_CAB2APP_GetContactLists lists;
        benchmark::DoNotOptimize(lists.parser(Answer().c_str()));
        benchmark::DoNotOptimize(lists.FPs.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Answer().size()));
}
BENCHMARK(BM_CabParser)->Unit(benchmark::kMillisecond);

// The parser's own JSON library reading the text into its value tree, without filling records.
void BM_JsonCppParse(benchmark::State& state)
{
    for (auto _ : state) {
        Json::Value root;
        benchmark::DoNotOptimize(CabJson::OpenAnswer(Answer().c_str(), root, "bench", "", ""));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Answer().size()));
}
BENCHMARK(BM_JsonCppParse)->Unit(benchmark::kMillisecond);

void BM_RapidJsonParse(benchmark::State& state)
{
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(Answer().c_str(), Answer().size());
        benchmark::DoNotOptimize(doc.IsObject());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Answer().size()));
}
BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMillisecond);

void BM_RapidJsonFill(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FillWithRapidJson(Answer()).size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Answer().size()));
}
BENCHMARK(BM_RapidJsonFill)->Unit(benchmark::kMillisecond);

// Collects the fastest CPU time of each measure for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const double t = run.GetAdjustedCPUTime();
            double& best = times_[run.benchmark_name()];
            if (best == 0 || t < best)
                best = t;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double ours = times_["BM_CabParser"];
        const double parse = times_["BM_RapidJsonParse"];
        const double fill = times_["BM_RapidJsonFill"];
        const double tree = times_["BM_JsonCppParse"];
        std::printf("answer size: %zu bytes\n", Answer().size());
        if (parse > 0)
            std::printf("ratio parser / RapidJSON parse (CPU time, information): %.2f\n", ours / parse);
        if (fill > 0)
            std::printf("ratio parser / RapidJSON parse+fill (CPU time, information): %.2f\n", ours / fill);
        if (fill > 0)
            std::printf(
                "ratio JSON library's own parse / RapidJSON parse+fill (CPU time, information): %.2f\n",
                tree / fill);
        // The parser reads with its JSON library, so that library's own parse of the text is the floor.
        const double ratio = tree > 0 ? ours / tree : 0.0;
        std::printf("ratio parser / its JSON library's own parse (CPU time): %.2f (target at most 1.5) %s\n",
                    ratio, benchsupport::AtMost(ratio, 1.5));
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv)
{
    Msg_CAB2APP_GetContactLists check;
    if (!check.parser(Answer().c_str())) {
        std::fprintf(stderr, "the generated answer does not parse\n");
        return 1;
    }
    Json::Value tree;
    if (!CabJson::OpenAnswer(Answer().c_str(), tree, "bench", "", "") || !tree.isMember("FPs") ||
        static_cast<int>(tree["FPs"].size()) != check.FPs.size()) {
        std::fprintf(stderr, "the JSON library's own parse and the parser disagree\n");
        return 1;
    }
    const QList<AddingFriendInfo> twin = FillWithRapidJson(Answer());
    if (twin.size() != check.FPs.size() || twin.last().ID != check.FPs.last().ID ||
        twin.last().M.PNs != check.FPs.last().M.PNs || twin.last().DN != check.FPs.last().DN) {
        std::fprintf(stderr, "RapidJSON and the parser disagree\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
