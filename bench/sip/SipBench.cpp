// Per message, parse plus print through qsip_message_parse/qsip_message_to_str beside
// osip_message_parse/osip_message_to_str on the same texts (REGISTER with Authorization, INVITE with
// SDP, NOTIFY with PIDF, answers); and the digest response of AuthDigestResponse beside the three
// MD5 sums of the same inputs with OpenSSL directly. Prints each ratio (this project / reference,
// CPU time, fastest repetition; repetitions interleaved): targets at most 1.3 for messages and 2 for
// digests.
#include "bench/common/Targets.h"
#include "platform/sipwire/SipAuth.h"
#include "platform/sipwire/qsip.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <osipparser2/osip_parser.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Times two SIP stacks on one fixed set of texts, and one digest calculation done two ways. The
// message benchmarks take their DenseRange argument as an index into kMessages, and main uses the
// same index for kNames. Google Benchmark hands the finished repetitions to RatioReporter, which
// keeps one time under each name. Once everything has run, main looks the pairs up by those names
// and prints their ratios.
const char* const kNames[] = {"register", "invite", "notify", "answer"};
// The order must match kNames. Another message also needs a wider DenseRange on both message
// benchmarks and a higher bound in main's loop, which all assume indexes 0 to 3.
const char* const kMessages[] = {
    "REGISTER sip:mirel.test SIP/2.0\r\nVia: SIP/2.0/UDP 192.168.1.20:5070;rport;branch=z9hG4bK776asdhds\r\n"
    "Max-Forwards: 70\r\nFrom: \"Alice\" <sip:alice@mirel.test>;tag=1928301774\r\nTo: "
    "<sip:alice@mirel.test>\r\n"
    "Call-ID: a84b4c76e66710@192.168.1.20\r\nCSeq: 2 REGISTER\r\nContact: "
    "<sip:alice@192.168.1.20:5070>;expires=3600\r\n"
    "Authorization: Digest username=\"alice\", realm=\"mirel.test\", nonce=\"8d1f0e4b9a7c6d5e\", "
    "uri=\"sip:mirel.test\", response=\"6629fae49393a05397450978507c4ef1\", algorithm=MD5, "
    "cnonce=\"0a4f113b\", "
    "qop=auth, nc=00000001\r\nUser-Agent: Mirel\r\nExpires: 3600\r\nContent-Length: 0\r\n\r\n",
    "INVITE sip:bob@mirel.test SIP/2.0\r\nVia: SIP/2.0/UDP 192.168.1.20:5070;rport;branch=z9hG4bKnashds8\r\n"
    "Max-Forwards: 70\r\nFrom: <sip:alice@mirel.test>;tag=9fxced76sl\r\nTo: <sip:bob@mirel.test>\r\n"
    "Call-ID: 3848276298220188511@192.168.1.20\r\nCSeq: 1 INVITE\r\nContact: "
    "<sip:alice@192.168.1.20:5070>\r\n"
    "Allow: INVITE, ACK, CANCEL, BYE, OPTIONS, INFO\r\nSupported: timer\r\nContent-Type: application/sdp\r\n"
    "Content-Length: 183\r\n\r\nv=0\r\no=alice 2890844526 2890844526 IN IP4 192.168.1.20\r\ns=-\r\n"
    "c=IN IP4 192.168.1.20\r\nt=0 0\r\nm=audio 10500 RTP/AVP 0 8 101\r\na=rtpmap:0 PCMU/8000\r\n"
    "a=rtpmap:8 PCMA/8000\r\na=rtpmap:101 telephone-event/8000\r\n",
    "NOTIFY sip:alice@192.168.1.20:5070 SIP/2.0\r\nVia: SIP/2.0/UDP "
    "10.0.0.5:5060;branch=z9hG4bK4b43c2ff8.1\r\n"
    "From: <sip:bob@mirel.test>;tag=ffd2\r\nTo: <sip:alice@mirel.test>;tag=xfg9\r\nCall-ID: "
    "2010@192.168.1.20\r\n"
    "CSeq: 2 NOTIFY\r\nContact: <sip:bob@10.0.0.5:5060>\r\nEvent: presence\r\n"
    "Subscription-State: active;expires=599\r\nMax-Forwards: 70\r\nContent-Type: application/pidf+xml\r\n"
    "Content-Length: 153\r\n\r\n<?xml version=\"1.0\"?>\r\n<presence xmlns=\"urn:ietf:params:xml:ns:pidf\" "
    "entity=\"sip:bob@mirel.test\"><tuple id=\"t1\"><status><basic>open</basic></status></tuple></presence>",
    "SIP/2.0 200 OK\r\nVia: SIP/2.0/UDP "
    "192.168.1.20:5070;rport=5070;received=192.168.1.20;branch=z9hG4bKnashds8\r\n"
    "From: <sip:alice@mirel.test>;tag=9fxced76sl\r\nTo: <sip:bob@mirel.test>;tag=314159\r\n"
    "Call-ID: 3848276298220188511@192.168.1.20\r\nCSeq: 1 INVITE\r\nContact: <sip:bob@10.0.0.5:5060>\r\n"
    "Content-Length: 0\r\n\r\n",
};

// The text is measured once before the loop, but the message is created and freed inside it, so
// allocation and release count towards the time. BM_Osip takes the same steps in the same order; a
// step changed in only one of them would skew the ratio.
void BM_Qsip(benchmark::State& state)
{
    const char* text = kMessages[state.range(0)];
    size_t length = std::strlen(text);
    for (auto _ : state) {
        qsip_message* m = nullptr;
        qsip_message_init(&m);
        qsip_message_parse(m, text, length);
        char* out = nullptr;
        size_t outLength = 0;
        qsip_message_to_str(m, &out, &outLength);
        benchmark::DoNotOptimize(out);
        qsip_free(out);
        qsip_message_free(m);
    }
}

void BM_Osip(benchmark::State& state)
{
    const char* text = kMessages[state.range(0)];
    size_t length = std::strlen(text);
    for (auto _ : state) {
        osip_message_t* m = nullptr;
        osip_message_init(&m);
        osip_message_parse(m, text, length);
        char* out = nullptr;
        size_t outLength = 0;
        osip_message_to_str(m, &out, &outLength);
        benchmark::DoNotOptimize(out);
        osip_free(out);
        osip_message_free(m);
    }
}

// The arguments are the values BM_Md5 hashes, so a change here has to be made there too, or the
// two stop doing the same work.
void BM_Digest(benchmark::State& state)
{
    for (auto _ : state) {
        std::string r = AuthDigestResponse("alice", "mirel.test", "wonder-land", "REGISTER", "sip:mirel.test",
                                           "8d1f0e4b9a7c6d5e", "00000001", "0a4f113b", "auth");
        benchmark::DoNotOptimize(r);
    }
}

// Feeds the parts to one MD5 context in turn, which gives the hash of their concatenation without
// building the joined string. The hex buffer needs 33 bytes: 32 lower-case digits and the closing
// zero.
void Md5Hex(const std::vector<std::pair<const char*, size_t>>& parts, char hex[33])
{
    unsigned char digest[16];
    unsigned int n = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
    for (auto& p : parts)
        EVP_DigestUpdate(ctx, p.first, p.second);
    EVP_DigestFinal_ex(ctx, digest, &n);
    EVP_MD_CTX_free(ctx);
    static const char digits[] = "0123456789abcdef";
    // The high half of each byte comes first: 0x3c gives '3' at 2 * i and 'c' at 2 * i + 1. The
    // last byte fills positions 30 and 31.
    for (int i = 0; i < 16; ++i) {
        hex[2 * i] = digits[digest[i] >> 4];
        hex[2 * i + 1] = digits[digest[i] & 15];
    }
    hex[32] = 0;
}

// Each length is written by hand and leaves out the terminating zero, so it must change along with
// its literal. The first sum, for example, covers "alice:mirel.test:wonder-land", 28 bytes.
void BM_Md5(benchmark::State& state)
{
    for (auto _ : state) {
        char ha1[33], ha2[33], r[33];
        Md5Hex({{"alice", 5}, {":", 1}, {"mirel.test", 10}, {":", 1}, {"wonder-land", 11}}, ha1);
        Md5Hex({{"REGISTER", 8}, {":", 1}, {"sip:mirel.test", 14}}, ha2);
        // Comes last because it takes in both earlier sums, as their 32 hex characters and not as
        // the 16 raw bytes.
        Md5Hex({{ha1, 32},
                {":", 1},
                {"8d1f0e4b9a7c6d5e", 16},
                {":", 1},
                {"00000001", 8},
                {":", 1},
                {"0a4f113b", 8},
                {":", 1},
                {"auth", 4},
                {":", 1},
                {ha2, 32}},
               r);
        benchmark::DoNotOptimize(r);
    }
}

// The argument becomes part of the name, giving BM_Qsip/0 to BM_Qsip/3, the keys main asks for.
BENCHMARK(BM_Qsip)->DenseRange(0, 3)->Repetitions(5);
BENCHMARK(BM_Osip)->DenseRange(0, 3)->Repetitions(5);
BENCHMARK(BM_Digest)->Repetitions(5);
BENCHMARK(BM_Md5)->Repetitions(5);

// Keeps the fastest CPU time per benchmark name for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> best;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // With repetitions the library also reports aggregates such as the mean and the
            // standard deviation. A small deviation would otherwise pass for the fastest time.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            // Built from function and argument alone, since the full run name also carries the
            // repetition setting and would not match main's keys.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            // CPU time per iteration, in the benchmark's time unit. No registration sets one, so
            // the default of nanoseconds applies, as main's output assumes.
            double t = run.GetAdjustedCPUTime();
            // The count test goes first because best[name] would insert 0 for a new name, and no
            // time is below that.
            if (!best.count(name) || t < best[name])
                best[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    qsip_library_init();
    // The repetitions of both sides run interleaved in random order, so that a change in the
    // machine's load during the run weighs on both alike (flags given later still win).
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    // Goes right after the program name, ahead of the user's flags.
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf(
        "\nratio = this project / reference (fastest CPU time); targets: messages <= 1.3, digest <= 2\n");
    for (int i = 0; i < 4; ++i) {
        std::string arg = "/" + std::to_string(i);
        // A benchmark excluded by a filter has no entry and reads as 0 here; the o > 0 test then
        // avoids dividing by zero.
        double q = reporter.best["BM_Qsip" + arg], o = reporter.best["BM_Osip" + arg];
        std::printf("  %-9s parse+print  qsip %8.0f ns  libosip2 %8.0f ns  ratio %.3f %s\n", kNames[i], q, o,
                    o > 0 ? q / o : 0.0, benchsupport::AtMost(o > 0 ? q / o : 0.0, 1.3));
    }
    // These two take no argument, so their keys have no slash part.
    double d = reporter.best["BM_Digest"], m = reporter.best["BM_Md5"];
    std::printf("  digest response %8.0f ns  bare MD5 %8.0f ns  ratio %.3f %s\n", d, m, m > 0 ? d / m : 0.0,
                benchsupport::AtMost(m > 0 ? d / m : 0.0, 2));
    // A missed target shows only in the printed text, not in the exit code.
    return 0;
}
