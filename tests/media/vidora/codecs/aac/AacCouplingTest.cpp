// Coupling channel elements on blocks written bit by bit: a coupling element whose stream is
// added to silent targets must give exactly what the targets would give carrying that stream
// themselves, with the gains, the signs, the gain lists of several targets and the three points
// (before the targets' TNS, after it, and in the time domain); and written coupled streams decoded
// as libavcodec decodes them.
#include "media/vidora/codecs/aac/AacElements.h"
#include "media/vidora/codecs/aac/AacHuffmanCodebooks.h"
#include "tests/media/vidora/codecs/aac/AacReference.h"
#include "tests/media/vidora/codecs/aac/AacTestStreams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using aactest::BitWriter;

namespace {

constexpr int kCouplingRate = 4;
constexpr int kBands = 8;   // the first eight long bands at 44.1 kHz, 4 lines each
constexpr int kGain = 164;  // global gain of the coded streams: peaks of a few thousand

struct CodedStream
{
    int globalGain = kGain;
    int maxSfb = kBands;
    bool zero = false;  // codebook 0 over every band instead of the spectrum
    int negate = 1;     // -1 writes the spectrum's negation
    bool tns = false;   // one first-order TNS filter over the coded bands
};

int Quantised(int line)
{
    return (line * 7 + 3) % 11 - 5;
}

void PutCode(BitWriter& w, int book, int index)
{
    const AacCodeword& c = kAacCodebooks[book].codes[index];
    w.Put(c.code, c.length);
}

// individual_channel_stream of ONLY_LONG (with ics_info) over spec.maxSfb bands of codebook 11.
void PutCodedStream(BitWriter& w, const CodedStream& spec)
{
    w.Put(static_cast<uint32_t>(spec.globalGain), 8);
    w.Put(0, 4);  // reserved, ONLY_LONG, sine window
    w.Put(static_cast<uint32_t>(spec.maxSfb), 6);
    w.Put(0, 1);  // no predictor data
    w.Put(spec.zero ? 0 : 11, 4);
    w.Put(static_cast<uint32_t>(spec.maxSfb), 5);  // one section
    if (!spec.zero) {
        for (int b = 0; b < spec.maxSfb; ++b)
            PutCode(w, 0, 60);  // scalefactor difference 0
    }
    w.Put(0, 1);  // no pulses
    w.Put(spec.tns, 1);
    if (spec.tns) {
        w.Put(1, 2);   // n_filt
        w.Put(0, 1);   // coef_res: 3-bit coefficients
        w.Put(63, 6);  // length from the top band down: all bands
        w.Put(1, 5);   // order
        w.Put(0, 1);   // upwards
        w.Put(0, 1);   // not compressed
        w.Put(3, 3);
    }
    w.Put(0, 1);  // no gain control
    if (spec.zero)
        return;
    for (int i = 0; i < spec.maxSfb * 4; i += 2) {
        const int y = Quantised(i) * spec.negate, z = Quantised(i + 1) * spec.negate;
        PutCode(w, 11, std::abs(y) * 17 + std::abs(z));
        if (y)
            w.Put(y < 0, 1);
        if (z)
            w.Put(z < 0, 1);
    }
}

void PutCodedSce(BitWriter& w, int tag, const CodedStream& spec)
{
    w.Put(AAC_ID_SCE, 3);
    w.Put(static_cast<uint32_t>(tag), 4);
    PutCodedStream(w, spec);
}

// A pair without common window, each channel its own stream.
void PutCodedCpe(BitWriter& w, int tag, const CodedStream& left, const CodedStream& right)
{
    w.Put(AAC_ID_CPE, 3);
    w.Put(static_cast<uint32_t>(tag), 4);
    w.Put(0, 1);
    PutCodedStream(w, left);
    PutCodedStream(w, right);
}

struct Target
{
    bool cpe;
    int tag;
    bool l = false, r = false;
};

struct Gain
{
    bool common = true;
    int value = 0;                  // the common gain
    std::vector<int> perBand = {};  // differences per band, when not common
};

struct CceSpec
{
    bool independent = false;
    int domain = 0;
    int sign = 0;
    int scale = 0;
    std::vector<Target> targets;
    std::vector<Gain> lists;  // lists 1.. (list 0 is unity)
    CodedStream stream;
};

void PutCce(BitWriter& w, int tag, const CceSpec& c)
{
    w.Put(AAC_ID_CCE, 3);
    w.Put(static_cast<uint32_t>(tag), 4);
    w.Put(c.independent, 1);
    w.Put(static_cast<uint32_t>(c.targets.size() - 1), 3);
    for (const Target& t : c.targets) {
        w.Put(t.cpe, 1);
        w.Put(static_cast<uint32_t>(t.tag), 4);
        if (t.cpe) {
            w.Put(t.l, 1);
            w.Put(t.r, 1);
        }
    }
    w.Put(static_cast<uint32_t>(c.domain), 1);
    w.Put(static_cast<uint32_t>(c.sign), 1);
    w.Put(static_cast<uint32_t>(c.scale), 2);
    PutCodedStream(w, c.stream);
    for (const Gain& g : c.lists) {
        if (!c.independent)
            w.Put(g.common, 1);
        if (g.common) {
            PutCode(w, 0, g.value + 60);
        } else {
            for (int d : g.perBand)
                PutCode(w, 0, d + 60);
        }
    }
}

// Three frames of the block as ADTS at 44.1 kHz in one call: the PCM of all three.
std::vector<int16_t> Decode(const std::function<void(BitWriter&)>& body, int* result = nullptr)
{
    BitWriter w;
    body(w);
    w.Put(AAC_ID_END, 3);
    w.Align();
    aactest::Codec codec(TAAC_FORMAT_ADTS, false);
    codec.Set(CODEC_PARAM_MAX_FRAMES, 8);
    aactest::AdtsOptions o;
    o.rateIndex = kCouplingRate;
    o.channels = 0;
    std::string data;
    for (int i = 0; i < 3; ++i)
        data += aactest::Adts({w.Data()}, o);
    const aactest::Codec::Call c = codec.Decode(data);
    if (result)
        *result = c.result;
    return c.pcm;
}

int MaxDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
    if (a.size() != b.size())
        return 1 << 20;
    int max = 0;
    for (size_t i = 0; i < a.size(); ++i)
        max = std::max(max, std::abs(a[i] - b[i]));
    return max;
}

int Peak(const std::vector<int16_t>& pcm)
{
    int peak = 0;
    for (int16_t s : pcm)
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

bool AllZero(const std::vector<int16_t>& pcm)
{
    for (int16_t s : pcm) {
        if (s)
            return false;
    }
    return !pcm.empty();
}

const CodedStream kSilent{kGain, kBands, true};

}  // namespace

TEST(AacCoupling, AddsTheStreamWithEachTargetsGainAtEachPoint)
{
    struct Case
    {
        const char* name;
        CceSpec cce;
        // What the two SCE targets (tags 0 and 1) must sound like: streams carried by themselves.
        CodedStream first, second;
        int tolerance;  // the time-domain sum rounds once more
    };
    const CodedStream cceStream{kGain};
    const std::vector<Case> cases = {
        {"unity and a quarter before TNS",
         {false, 0, 0, 0, {{false, 0}, {false, 1}}, {{true, 16}}, cceStream},
         {kGain},
         {kGain - 8},
         0},
        {"gain sign: 3 is a negative half",
         {false, 0, 1, 3, {{false, 0}, {false, 1}}, {{true, 3}}, cceStream},
         {kGain},
         {kGain - 4, kBands, false, -1},
         0},
        {"per-band gains with the running sum",
         {false, 1, 0, 1, {{false, 0}, {false, 1}}, {{false, 0, {4, 0, 0, 0, 0, 0, 0, 0}}}, cceStream},
         {kGain},
         {kGain - 4},
         0},
        {"independently switched, in the time domain",
         {true, 0, 0, 0, {{false, 0}, {false, 1}}, {{true, 8}}, cceStream},
         {kGain},
         {kGain - 4},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int result = -1;
        const std::vector<int16_t> coupled = Decode(
            [&](BitWriter& w) {
                PutCodedSce(w, 0, kSilent);
                PutCodedSce(w, 1, kSilent);
                PutCce(w, 0, c.cce);
            },
            &result);
        EXPECT_EQ(result, 0);
        const std::vector<int16_t> direct = Decode([&](BitWriter& w) {
            PutCodedSce(w, 0, c.first);
            PutCodedSce(w, 1, c.second);
        });
        ASSERT_FALSE(AllZero(direct));
        EXPECT_LE(MaxDifference(coupled, direct), c.tolerance);
    }
}

TEST(AacCoupling, BeforeTnsTheTargetsFilterTheSumAfterTnsTheyDoNot)
{
    // The target has a TNS filter over a silent spectrum: coupled before TNS the element's
    // stream is filtered with it, coupled after it is not.
    CodedStream tnsTarget = kSilent;
    tnsTarget.tns = true;
    CodedStream filtered{kGain};
    filtered.tns = true;
    for (int domain : {0, 1}) {
        SCOPED_TRACE(domain);
        CceSpec cce{false, domain, 0, 0, {{false, 0}}, {}, CodedStream{kGain}};
        const std::vector<int16_t> coupled = Decode([&](BitWriter& w) {
            PutCodedSce(w, 0, tnsTarget);
            PutCce(w, 0, cce);
        });
        const std::vector<int16_t> direct =
            Decode([&](BitWriter& w) { PutCodedSce(w, 0, domain ? CodedStream{kGain} : filtered); });
        EXPECT_EQ(MaxDifference(coupled, direct), 0);
    }
    // The two differ, so the check above tells the points apart.
    const std::vector<int16_t> a = Decode([&](BitWriter& w) { PutCodedSce(w, 0, CodedStream{kGain}); });
    const std::vector<int16_t> b = Decode([&](BitWriter& w) { PutCodedSce(w, 0, filtered); });
    EXPECT_GT(MaxDifference(a, b), 0);
    ASSERT_GT(Peak(a), 1000);
}

TEST(AacCoupling, GainListsFollowTheTargetsAndLayoutsMustMatch)
{
    const CodedStream full{kGain};
    // Targets: pair 0 with both channels (absent from the block: lists 0 and 1 go unused), then
    // SCE 0 gets list 2 and pair 1 with neither channel flag gets list 3 on both channels.
    CceSpec cce{
        false, 0, 0, 0, {{true, 0, true, true}, {false, 0}, {true, 1}}, {{true, 40}, {true, 8}, {true, 16}},
        full};
    const std::vector<int16_t> coupled = Decode([&](BitWriter& w) {
        PutCodedSce(w, 0, kSilent);
        PutCodedCpe(w, 1, kSilent, kSilent);
        PutCce(w, 0, cce);
    });
    const std::vector<int16_t> direct = Decode([&](BitWriter& w) {
        PutCodedSce(w, 0, CodedStream{kGain - 4});
        PutCodedCpe(w, 1, CodedStream{kGain - 8}, CodedStream{kGain - 8});
    });
    ASSERT_FALSE(AllZero(direct));
    EXPECT_EQ(MaxDifference(coupled, direct), 0);

    // A target whose max_sfb differs from the element's takes nothing in the spectral domain; an
    // independently switched element is added all the same.
    CodedStream narrow = kSilent;
    narrow.maxSfb = kBands - 1;
    for (bool independent : {false, true}) {
        SCOPED_TRACE(independent);
        CceSpec one{independent, 0, 0, 0, {{false, 0}}, {}, full};
        const std::vector<int16_t> pcm = Decode([&](BitWriter& w) {
            PutCodedSce(w, 0, narrow);
            PutCce(w, 0, one);
        });
        if (independent)
            EXPECT_LE(MaxDifference(pcm, Decode([&](BitWriter& w) { PutCodedSce(w, 0, full); })), 1);
        else
            EXPECT_TRUE(AllZero(pcm));
    }
}

namespace {

// A program config element of one front pair (tag 0) and one coupling element (tag 0).
void PutProgramConfig(BitWriter& w, bool independent)
{
    w.Put(AAC_ID_PCE, 3);
    w.Put(0, 4);
    w.Put(1, 2);  // LC
    w.Put(kCouplingRate, 4);
    w.Put(1, 4);  // one front element
    w.Put(0, 4 + 4 + 2 + 3);
    w.Put(1, 4);  // one coupling element
    w.Put(0, 3);  // no mixdowns
    w.Put(1, 1);  // front: a pair, tag 0
    w.Put(0, 4);
    w.Put(independent, 1);
    w.Put(0, 4);
    w.Align();
    w.Put(0, 8);  // no comment
}

}  // namespace

TEST(AacCoupling, DecodesAsLibavcodecDoes)
{
    // A pair coded in both channels with a coupling element on both (unity on the left, a gain
    // list on the right), over 20 frames whose spectra change, at each of the three points.
    for (int point = 0; point < 3; ++point) {
        SCOPED_TRACE(point);
        const bool independent = point == 2;
        std::string file;
        aactest::AdtsOptions o;
        o.rateIndex = kCouplingRate;
        o.channels = 0;
        for (int frame = 0; frame < 20; ++frame) {
            BitWriter w;
            PutProgramConfig(w, independent);
            CodedStream left{kGain - frame % 3}, right{kGain - 4, kBands, false, frame % 2 ? -1 : 1};
            PutCodedCpe(w, 0, left, right);
            // Signed gains per band in the spectral domain; a common gain in the time domain,
            // where only common gains exist, unsigned: libavcodec takes no sign from a common
            // gain, while the decoder reads one there too when gain_element_sign is set.
            const int g = frame % 4;
            const Gain perBand{false, 0, {5 + g, -2, 3, 0, -4, 1, 2, g}};
            CceSpec cce{independent,
                        point == 1,
                        !independent,
                        2,
                        {{true, 0, true, true}},
                        {independent ? Gain{true, 5 + g} : perBand},
                        CodedStream{kGain - 6 + frame % 5, kBands, false, frame % 3 ? 1 : -1}};
            PutCce(w, 0, cce);
            w.Put(AAC_ID_END, 3);
            w.Align();
            file += aactest::Adts({w.Data()}, o);
        }
        aactest::Codec codec(TAAC_FORMAT_ADTS, false);
        codec.Set(CODEC_PARAM_MAX_FRAMES, 4);
        std::vector<int16_t> ours;
        for (const aactest::Codec::Call& c : codec.DecodeAll(file)) {
            EXPECT_LE(c.result, 32);
            ours.insert(ours.end(), c.pcm.begin(), c.pcm.end());
        }
        QTemporaryDir folder;
        const QString path = folder.path() + "/coupled.aac";
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(file.data(), static_cast<qint64>(file.size()));
        }
        std::string error;
        const QByteArray pcm = tmxmedia::Ffmpeg({"-c:a", "aac", "-i", path, "-f", "s16le", "pipe:1"}, &error);
        ASSERT_TRUE(error.empty()) << error;
        const auto* samples = reinterpret_cast<const int16_t*>(pcm.constData());
        const std::vector<int16_t> reference(samples, samples + pcm.size() / 2);
        ASSERT_GT(Peak(reference), 1000);
        EXPECT_EQ(ours.size(), reference.size());
        const aacref::Difference d = aacref::Compare(ours, reference);
        EXPECT_LE(d.rms, aacref::kMaxRms) << "max " << d.max << " at " << d.maxAt;
        EXPECT_LE(d.max, aacref::kMaxDifference) << "at sample " << d.maxAt;
    }
}
