// The SBR Huffman codebooks: each is a complete prefix code over its value range within its longest
// length, and libavcodec decodes every codeword as the value it codes. For that, SBR payloads go
// into ffmpeg-made LC frames (24 kHz core, so the SBR band runs at 48 kHz) with a header whose
// envelopes of low resolution have one band and of high resolution two: a payload that codes a
// delta through the codebook and one that reaches the same value without it (plain first values,
// or a codebook already checked) must decode to the same PCM, and different values to different
// PCM. Two payload variants differ in the harmonic bits after the probed codeword, so a codeword
// read with the wrong length cannot pass.
#include "media/vidora/codecs/aac/SbrCodebooks.h"
#include "media/vidora/codecs/aac/SbrHeader.h"
#include "tests/media/vidora/codecs/aac/AacTestStreams.h"
#include "tests/media/vidora/codecs/aac/SbrTestPayloads.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Bits = std::string;  // '0' and '1'

Bits Field(uint32_t value, int n)
{
    Bits s;
    for (int i = n - 1; i >= 0; --i)
        s += ((value >> i) & 1) ? '1' : '0';
    return s;
}

Bits Code(SbrCodebookId id, int value)
{
    const SbrCodebook& book = kSbrCodebooks[id];
    const AacCodeword& w = book.codes[value - book.minValue];
    return Field(w.code, w.length);
}

// libavcodec's warnings and errors while a stream decodes.
std::string& Complaints()
{
    static std::string text;
    return text;
}

void Collect(void*, int level, const char* format, va_list args)
{
    if (level > AV_LOG_WARNING)
        return;
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    Complaints() += line;
}

struct Cores
{
    aactest::Stream mono, stereo;
};

const Cores& TheCores()
{
    static const Cores cores = [] {
        Cores c;
        auto make = [](const QString& expression, const char* layout, const char* rate) {
            std::string error;
            const QByteArray out = tmxmedia::Ffmpeg(
                {"-f", "lavfi", "-i", QString("aevalsrc=%1:s=24000:c=%2").arg(expression, layout), "-t", "1",
                 "-c:a", "aac", "-b:a", rate, "-aac_pns", "0", "-f", "adts", "pipe:1"},
                &error);
            EXPECT_TRUE(error.empty()) << error;
            return aactest::Split(std::string(out.constData(), static_cast<size_t>(out.size())));
        };
        c.mono = make("0.3*(random(0)-0.5)+0.2*sin(2*PI*440*t)", "mono", "48k");
        c.stereo = make("0.3*(random(0)-0.5)+0.2*sin(2*PI*440*t)|0.3*(random(1)-0.5)+0.2*sin(2*PI*550*t)",
                        "stereo", "96k");
        return c;
    }();
    return cores;
}

// The float PCM of six frames each carrying the payload; empty when libavcodec complains.
std::string Decode(bool pair, const Bits& payload)
{
    aactest::BitWriter w;
    for (char b : payload)
        w.Put(b == '1', 1);
    w.Align();
    const aactest::Stream& core = pair ? TheCores().stereo : TheCores().mono;
    aactest::AdtsOptions o;
    o.rateIndex = core.frames[0].rateIndex;
    o.channels = core.frames[0].channels;

    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::string pcm;
    Complaints().clear();
    bool ok = avcodec_open2(context, codec, nullptr) == 0;
    for (int i = 10; ok && i < 16; ++i) {
        const std::string data = aactest::Adts(
            {sbrtest::InsertBeforeEnd(core.frames[static_cast<size_t>(i)].payload, w.Data())}, o);
        ok = av_new_packet(packet, static_cast<int>(data.size())) == 0;
        if (!ok)
            break;
        std::copy(data.begin(), data.end(), reinterpret_cast<char*>(packet->data));
        ok = avcodec_send_packet(context, packet) == 0;
        av_packet_unref(packet);
        while (ok && avcodec_receive_frame(context, frame) == 0) {
            ok = frame->sample_rate == 48000 && frame->format == AV_SAMPLE_FMT_FLTP;
            for (int ch = 0; ok && ch < frame->ch_layout.nb_channels; ++ch)
                pcm.append(reinterpret_cast<const char*>(frame->extended_data[ch]),
                           static_cast<size_t>(frame->nb_samples) * sizeof(float));
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return ok && Complaints().empty() ? pcm : std::string();
}

// start 0, stop 0, crossover 6, linear bands of two: two high bands, one low, one noise band.
Bits Header(int ampRes)
{
    return Field(ampRes, 1) + Field(0, 4) + Field(0, 4) + Field(6, 3) + Field(0, 2) + "11" + Field(0, 2) +
           "1" + Field(2, 2) + Field(0, 2) + Field(3, 2) + "11";
}

// FIXFIX with two envelopes of one resolution; FIXVAR with a low envelope then a high one.
Bits FixFix(int freqRes)
{
    return Field(0, 2) + Field(1, 2) + Field(freqRes, 1);
}
Bits FixVarLowHigh()
{
    return Field(1, 2) + Field(0, 2) + Field(1, 2) + Field(0, 2) + Field(0, 2) + "10";
}

// After the probed codeword: the harmonic flags and bits of both channels, then no extended data.
const Bits kHarmonics[2] = {"110", "101"};

Bits Single(int ampRes, const Bits& grid, const Bits& dtdf, const Bits& envelopes, const Bits& noise,
            int variant)
{
    return Field(13, 4) + "1" + Header(ampRes) + "0" + grid + dtdf + Field(0, 2) + envelopes + noise +
           kHarmonics[variant] + "0";
}

Bits CoupledPair(int ampRes, const Bits& grid, const Bits& dtdf1, const Bits& channel0,
                 const Bits& envelopes1, const Bits& noise1, int variant)
{
    return Field(13, 4) + "1" + Header(ampRes) + "0" + "1" + grid + Field(0, 4) + dtdf1 + Field(0, 2) +
           channel0 + envelopes1 + noise1 + kHarmonics[variant] + kHarmonics[1 - variant] + "0";
}

enum class Kind { kTimeEnvelope, kFrequencyEnvelope, kTimeNoise };

struct Case
{
    SbrCodebookId id;
    Kind kind;
    bool pair;  // the second channel of a coupled pair: the balance codebooks
    int ampRes;
    std::vector<int> bases;  // first values tried in turn, so that base + delta is a valid value
    int maxValue;            // of a value reached (libavcodec refuses decoded noise floors above 30)
};

// The payload that reaches `value` after `base` without the probed codebook, or the one that codes
// value - base with it.
Bits Payload(const Case& c, int base, int value, bool probe, int variant)
{
    const int raw = (c.pair ? 6 : 7) - c.ampRes;
    const SbrCodebookId time = static_cast<SbrCodebookId>(c.id - 1);  // t_ precedes f_ in the list
    const int delta = value - base;
    const Bits noise = Field(0x13, 5) + Field(0x14, 5);
    Bits grid, dtdf, envelopes, floors = noise;
    switch (c.kind) {
        case Kind::kTimeEnvelope:
            grid = FixFix(0);
            dtdf = probe ? "0100" : "0000";
            envelopes = Field(base, raw) + (probe ? Code(c.id, delta) : Field(value, raw));
            break;
        case Kind::kFrequencyEnvelope:
            // the high envelope [base, value]: frequency-coded by the probe, else time-coded from
            // the low envelope [base] through the time codebook checked before
            grid = FixVarLowHigh();
            dtdf = probe ? "0000" : "0100";
            envelopes = Field(base, raw) +
                        (probe ? Field(base, raw) + Code(c.id, delta) : Code(time, 0) + Code(time, delta));
            break;
        case Kind::kTimeNoise:
            grid = FixFix(0);
            dtdf = probe ? "0001" : "0000";
            envelopes = c.pair ? Field(12, raw) + Field(13, raw) : Field(40, raw) + Field(44, raw);
            floors = Field(base, 5) + (probe ? Code(c.id, delta) : Field(value, 5));
            break;
    }
    if (!c.pair)
        return Single(c.ampRes, grid, dtdf, envelopes, floors, variant);
    // The first channel: plain values (its high envelope frequency-coded through the plain codebook).
    const int plainRaw = 7 - c.ampRes;
    const SbrCodebookId plainF = c.ampRes ? SBR_F_ENV_3_0DB : SBR_F_ENV_1_5DB;
    const Bits channel0 =
        (c.kind == Kind::kFrequencyEnvelope
             ? Field(40 >> c.ampRes, plainRaw) + Field(44 >> c.ampRes, plainRaw) + Code(plainF, 3)
             : Field(40 >> c.ampRes, plainRaw) + Field(44 >> c.ampRes, plainRaw)) +
        noise;
    return CoupledPair(c.ampRes, grid, dtdf, channel0, envelopes, c.kind == Kind::kTimeNoise ? floors : noise,
                       variant);
}

}  // namespace

TEST(SbrCodebooks, EachIsACompletePrefixCodeOverItsValues)
{
    struct Expect
    {
        int minValue, maxValue, longest;
    };
    const Expect expected[SBR_CODEBOOK_COUNT] = {{-60, 60, 19}, {-60, 60, 20}, {-24, 24, 17}, {-24, 24, 19},
                                                 {-31, 31, 19}, {-31, 31, 20}, {-12, 12, 14}, {-12, 12, 14},
                                                 {-31, 31, 14}, {-12, 12, 8}};
    for (int id = 0; id < SBR_CODEBOOK_COUNT; ++id) {
        const SbrCodebook& book = kSbrCodebooks[id];
        EXPECT_EQ(book.minValue, expected[id].minValue) << id;
        EXPECT_EQ(book.minValue + book.count - 1, expected[id].maxValue) << id;
        EXPECT_EQ(book.longest, expected[id].longest) << id;
        std::set<Bits> codes;
        uint64_t kraft = 0;  // in units of 2^-longest
        int longest = 0;
        for (int i = 0; i < book.count; ++i) {
            const AacCodeword& w = book.codes[i];
            ASSERT_GT(w.length, 0);
            EXPECT_EQ(w.code >> w.length, 0u) << id << " " << i;
            longest = std::max<int>(longest, w.length);
            kraft += uint64_t(1) << (book.longest - std::min<int>(w.length, book.longest));
            codes.insert(Field(w.code, w.length));
        }
        EXPECT_EQ(longest, book.longest) << id;
        EXPECT_EQ(kraft, uint64_t(1) << book.longest) << id;  // complete
        EXPECT_EQ(codes.size(), size_t(book.count)) << id;
        // prefix-free: in sorted order a prefix would sit right before a code it starts
        for (auto a = codes.begin(), b = std::next(a); b != codes.end(); ++a, ++b)
            EXPECT_NE(b->compare(0, a->size(), *a), 0) << id << ": " << *a << " starts " << *b;
    }
}

TEST(SbrCodebooks, LibavcodecDecodesEveryCodewordAsItsValue)
{
    SbrHeader header{};
    const Bits h = Header(0);
    aactest::BitWriter hw;
    for (char b : h)
        hw.Put(b == '1', 1);
    hw.Align();
    SbrBits headerBits(reinterpret_cast<const uint8_t*>(hw.Data().data()), 0, static_cast<int64_t>(h.size()));
    SbrParseHeader(&header, &headerBits);
    SbrFrequencyTables tables{};
    ASSERT_EQ(SbrBuildTables(&tables, &header, 6), 0);
    ASSERT_EQ(tables.nHigh, 2);
    ASSERT_EQ(tables.nLow, 1);
    ASSERT_EQ(tables.nQ, 1);
    ASSERT_EQ(TheCores().mono.frames.size() > 16 && TheCores().stereo.frames.size() > 16, true);

    av_log_set_callback(Collect);
    // In order: each frequency codebook is checked through its time codebook, checked before it.
    const Case cases[] = {
        {SBR_T_ENV_1_5DB, Kind::kTimeEnvelope, false, 0, {60}, 127},
        {SBR_F_ENV_1_5DB, Kind::kFrequencyEnvelope, false, 0, {60}, 127},
        {SBR_T_ENV_3_0DB, Kind::kTimeEnvelope, false, 1, {31, 0}, 63},
        {SBR_F_ENV_3_0DB, Kind::kFrequencyEnvelope, false, 1, {31, 0}, 63},
        {SBR_T_ENV_BAL_1_5DB, Kind::kTimeEnvelope, true, 0, {24, 0}, 63},
        {SBR_F_ENV_BAL_1_5DB, Kind::kFrequencyEnvelope, true, 0, {24}, 48},
        {SBR_T_ENV_BAL_3_0DB, Kind::kTimeEnvelope, true, 1, {12, 0}, 31},
        {SBR_F_ENV_BAL_3_0DB, Kind::kFrequencyEnvelope, true, 1, {12}, 24},
        {SBR_T_NOISE_3_0DB, Kind::kTimeNoise, false, 0, {0, 30, 31}, 30},
        {SBR_T_NOISE_BAL_3_0DB, Kind::kTimeNoise, true, 0, {12, 0}, 15},
    };
    std::vector<std::pair<int, int>> unchecked;
    for (const Case& c : cases) {
        const SbrCodebook& book = kSbrCodebooks[c.id];
        std::map<std::pair<int, int>, std::string> references;  // (base, value) -> PCM of variant 0
        for (int delta = book.minValue; delta < book.minValue + book.count; ++delta) {
            bool checked = false;
            for (int base : c.bases) {
                const int value = base + delta;
                if (value < 0 || value > c.maxValue)
                    continue;
                const std::string reference = Decode(c.pair, Payload(c, base, value, false, 0));
                if (reference.empty())
                    continue;  // a value libavcodec refuses
                references[{base, value}] = reference;
                for (int variant = 0; variant < 2; ++variant) {
                    const std::string probe = Decode(c.pair, Payload(c, base, value, true, variant));
                    const std::string expect =
                        variant ? Decode(c.pair, Payload(c, base, value, false, variant)) : reference;
                    EXPECT_FALSE(probe.empty()) << c.id << " delta " << delta << ": " << Complaints();
                    EXPECT_TRUE(probe == expect) << c.id << " delta " << delta << " variant " << variant;
                }
                checked = true;
                break;
            }
            if (!checked)
                unchecked.emplace_back(c.id, delta);
        }
        // Different values decode differently: the comparison can see a wrong value.
        std::set<std::string> distinct;
        for (const auto& r : references)
            distinct.insert(r.second);
        EXPECT_EQ(distinct.size(), references.size()) << c.id;
    }
    av_log_set_callback(av_log_default_callback);
    // Only a noise floor of 31 is beyond what libavcodec takes (its codeword is the code's only one
    // left, which the completeness check above covers).
    EXPECT_EQ(unchecked, (std::vector<std::pair<int, int>>{{SBR_T_NOISE_3_0DB, 31}}));
}
