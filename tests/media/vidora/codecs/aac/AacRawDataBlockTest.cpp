// The raw data block and its tools on small blocks written bit by bit: element order and tags,
// program config, fill, data stream and dynamic range elements, inverse quantisation, noise
// substitution, M/S and intensity stereo, and the PCM of one call across a growing channel count.
#include "media/vidora/codecs/aac/AacElements.h"
#include "media/vidora/codecs/aac/AacKernels.h"
#include "media/vidora/codecs/aac/AacQuantisation.h"
#include "media/vidora/codecs/aac/AacStereo.h"
#include "media/vidora/codecs/aac/AacTables.h"
#include "tests/media/vidora/codecs/aac/AacTestStreams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using aactest::BitWriter;

namespace {

constexpr int kRate44 = 4;  // sampling frequency index of 44.1 kHz

AacStreamInfo Info44()
{
    AacStreamInfo info{};
    info.frameLength = 1024;
    AacInstallBandTables(&info, kRate44, 2);
    return info;
}

// Element writers. A channel stream here has no spectral codewords: its bands are zero (codebook
// 0) or noise (13), which the section and scalefactor syntax describe without Huffman data.
struct Band
{
    int codebook;  // 0 or 13
};

void PutIcsInfo(BitWriter& w, int maxSfb)
{
    w.Put(0, 1);  // ics_reserved_bit
    w.Put(AAC_ONLY_LONG, 2);
    w.Put(0, 1);  // sine window
    w.Put(maxSfb, 6);
    w.Put(0, 1);  // predictor_data_present
}

// individual_channel_stream of ONLY_LONG with one section per band; noise bands at `noise`
// (first one as the 9-bit start value, later ones with difference 0).
void PutStream(BitWriter& w, const std::vector<Band>& bands, bool withIcs, int globalGain = 150,
               int noise = 256)
{
    w.Put(globalGain, 8);
    if (withIcs)
        PutIcsInfo(w, static_cast<int>(bands.size()));
    for (const Band& b : bands) {
        w.Put(b.codebook, 4);
        w.Put(1, 5);
    }
    bool first = true;
    for (const Band& b : bands) {
        if (b.codebook != 13)
            continue;
        if (first)
            w.Put(noise, 9);
        else
            w.Put(0x4, 3);  // scalefactor codeword of difference 0 ("100")
        first = false;
    }
    w.Put(0, 3);  // no pulse, TNS or gain control data
}

void PutSce(BitWriter& w, int tag, const std::vector<Band>& bands = {}, int id = AAC_ID_SCE)
{
    w.Put(id, 3);
    w.Put(tag, 4);
    PutStream(w, bands, true);
}

void PutCpe(BitWriter& w, int tag, const std::vector<Band>& bands, int msMask, int leftNoise = 256,
            int rightNoise = 256)
{
    w.Put(AAC_ID_CPE, 3);
    w.Put(tag, 4);
    w.Put(1, 1);  // common_window
    PutIcsInfo(w, static_cast<int>(bands.size()));
    w.Put(msMask, 2);
    if (msMask == 1) {
        for (size_t b = 0; b < bands.size(); ++b)
            w.Put(1, 1);
    }
    PutStream(w, bands, false, 150, leftNoise);
    PutStream(w, bands, false, 150, rightNoise);
}

void PutPce(BitWriter& w, int tag)
{
    w.Put(AAC_ID_PCE, 3);
    w.Put(tag, 4);
    w.Put(1, 2);        // object_type LC
    w.Put(kRate44, 4);  // sampling_frequency_index
    w.Put(1, 4);        // one front element
    w.Put(0, 4 + 4 + 2 + 3 + 4);
    w.Put(0, 3);  // no mixdowns
    w.Put(0, 1);  // front: an SCE
    w.Put(0, 4);
    w.Align();
    w.Put(2, 8);  // comment bytes
    w.Put(0x4142, 16);
}

void PutEnd(BitWriter& w)
{
    w.Put(AAC_ID_END, 3);
    w.Align();
}

std::string Block(const std::function<void(BitWriter&)>& body)
{
    BitWriter w;
    body(w);
    PutEnd(w);
    return w.Data();
}

struct BlockOutput
{
    int32_t result;
    int32_t channels;
    std::vector<int16_t> pcm;
};

// The blocks as ADTS frames of one block each (44.1 kHz, channel configuration 0) in one call.
BlockOutput DecodeFrames(const std::vector<std::string>& blocks, int frameLimit = 8, bool scan = false)
{
    aactest::Codec codec(TAAC_FORMAT_ADTS, false);
    codec.Set(CODEC_PARAM_MAX_FRAMES, frameLimit);
    codec.Set(CODEC_PARAM_SCAN, scan);
    aactest::AdtsOptions o;
    o.rateIndex = kRate44;
    o.channels = 0;
    std::string data;
    for (const std::string& b : blocks)
        data += aactest::Adts({b}, o);
    const aactest::Codec::Call c = codec.Decode(data);
    return {c.result, codec.Get(CODEC_INFO_CHANNELS), c.pcm};
}

std::vector<int16_t> Channel(const std::vector<int16_t>& pcm, int channels, int c)
{
    std::vector<int16_t> out;
    for (size_t i = static_cast<size_t>(c); i < pcm.size(); i += static_cast<size_t>(channels))
        out.push_back(pcm[i]);
    return out;
}

bool Silent(const std::vector<int16_t>& samples)
{
    for (int16_t s : samples) {
        if (s != 0)
            return false;
    }
    return true;
}

const std::vector<Band> kNoise = {{13}};
const std::vector<Band> kNoiseAt2 = {{0}, {0}, {13}};

}  // namespace

TEST(AacRawDataBlock, OutputsSingleChannelsByTagThenPairsThenLfes)
{
    // LFE 0, CPE 0 (noise in both channels), SCE 1 (silent): SCE, CPE left, CPE right, LFE.
    const std::string block = Block([](BitWriter& w) {
        PutSce(w, 2, kNoiseAt2, AAC_ID_LFE);
        PutCpe(w, 0, kNoise, 0, 256, 266);
        PutSce(w, 1);
    });
    const BlockOutput d = DecodeFrames({block});
    ASSERT_EQ(d.result, 0);
    ASSERT_EQ(d.channels, 4);
    ASSERT_EQ(d.pcm.size(), 4096u);
    EXPECT_TRUE(Silent(Channel(d.pcm, 4, 0)));
    EXPECT_FALSE(Silent(Channel(d.pcm, 4, 1)));
    EXPECT_FALSE(Silent(Channel(d.pcm, 4, 2)));
    EXPECT_FALSE(Silent(Channel(d.pcm, 4, 3)));
    // Both pair channels start from a zero generator, the right one 10 quarter-steps louder.
    EXPECT_NE(Channel(d.pcm, 4, 1), Channel(d.pcm, 4, 2));

    // In scan mode the channels are counted and no PCM is written.
    const BlockOutput scan = DecodeFrames({block}, 8, true);
    EXPECT_EQ(scan.result, 0);
    EXPECT_EQ(scan.channels, 4);
    EXPECT_TRUE(scan.pcm.empty());
}

TEST(AacRawDataBlock, RefusesRepeatedTagsAndLateProgramConfigs)
{
    const struct
    {
        const char* name;
        std::function<void(BitWriter&)> body;
        int32_t result;
        int32_t channels;
    } cases[] = {
        {"two SCEs with tag 3",
         [](BitWriter& w) {
             PutSce(w, 3);
             PutSce(w, 3);
         },
         AAC_DUPLICATE_TAG, 0},
        {"SCE and LFE with tag 3",
         [](BitWriter& w) {
             PutSce(w, 3);
             PutSce(w, 3, {}, AAC_ID_LFE);
         },
         0, 2},
        {"PCE first",
         [](BitWriter& w) {
             PutPce(w, 0);
             PutPce(w, 1);
             PutSce(w, 0);
         },
         0, 1},
        {"PCE after an SCE",
         [](BitWriter& w) {
             PutSce(w, 0);
             PutPce(w, 0);
         },
         AAC_PCE_ORDER, 0},
        {"two PCEs with tag 1",
         [](BitWriter& w) {
             PutPce(w, 1);
             PutPce(w, 1);
         },
         AAC_DUPLICATE_TAG, 0},
        {"SBR payload after END",
         [](BitWriter& w) {
             w.Put(AAC_ID_FIL, 3);
             w.Put(4, 4);
             w.Put(13, 4);  // EXT_SBR_DATA
             w.Put(0, 28);
             PutSce(w, 0);
         },
         AAC_SBR_MISPLACED, 0},
    };
    for (const auto& c : cases) {
        const BlockOutput d = DecodeFrames({Block(c.body)});
        EXPECT_EQ(d.result, c.result) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(d.channels, c.channels) << c.name;
            EXPECT_EQ(d.pcm.size(), 1024u * c.channels) << c.name;
        } else {
            EXPECT_TRUE(d.pcm.empty()) << c.name;
        }
    }
}

TEST(AacRawDataBlock, FillAndDataStreamElementsAreSteppedOverOrKept)
{
    // A fill element after its id with the 4-bit count and, for 15, the escape count.
    auto fill = [](const std::function<void(BitWriter&)>& payload, int count, int escape = 0) {
        BitWriter w;
        w.Put(count, 4);
        if (count == 15)
            w.Put(escape, 8);
        payload(w);
        w.Put(0x5, 3);  // what follows the element
        return w.Data();
    };
    auto fillBytes = [](int nibble, int byte, int n) {
        return [=](BitWriter& w) {
            w.Put(1, 4);  // EXT_FILL_DATA
            w.Put(nibble, 4);
            for (int i = 0; i < n; ++i)
                w.Put(byte, 8);
        };
    };
    const struct
    {
        const char* name;
        std::string bytes;
        int result;
        int64_t endBits;  // where the element ends
    } cases[] = {
        {"0xA5 fill, count 15 escape 0", fill(fillBytes(0, 0xA5, 13), 15, 0), 0, 12 + 14 * 8},
        {"0xA5 fill, escape 7", fill(fillBytes(0, 0xA5, 20), 15, 7), 0, 12 + 21 * 8},
        {"other fill byte", fill(fillBytes(0, 0xA4, 2), 3), 13, 4 + 3 * 8},
        {"fill nibble not 0", fill(fillBytes(1, 0xA5, 0), 1), 13, 4 + 8},
        {"no payload", fill([](BitWriter&) {}, 0), 0, 4},
        {"unknown payload", fill([](BitWriter& w) { w.Put(0, 4), w.Put(0x12345, 20); }, 3), 0, 4 + 3 * 8},
        {"data element",
         fill(
             [](BitWriter& w) {
                 w.Put(2, 4), w.Put(0, 4);  // EXT_DATA_ELEMENT, ANC_DATA
                 w.Put(3, 8), w.Put(0xABCDEF, 24);
             },
             5),
         0, 4 + 5 * 8},
        {"cut off", fill(fillBytes(0, 0xA5, 4), 9), AAC_BITS_EXHAUSTED, -1},
    };
    for (const auto& c : cases) {
        AacElementStore* store = static_cast<AacElementStore*>(TmxMallocz(sizeof(AacElementStore)));
        AacStreamInfo info{};
        const std::string data = c.name == std::string("cut off") ? c.bytes.substr(0, 4) : c.bytes;
        TmxCheckedBits bits(reinterpret_cast<const uint8_t*>(data.data()), static_cast<int64_t>(data.size()));
        EXPECT_EQ(AacReadFillElement(&bits, store, &info), c.result) << c.name;
        if (c.endBits >= 0) {
            EXPECT_EQ(bits.Position(), c.endBits) << c.name;
            EXPECT_EQ(bits.Read(3), 0x5u) << c.name;
        }
        AacReleaseElementStore(store);
    }

    // Dynamic range information: parsed into the store.
    BitWriter w;
    w.Put(7, 4);                     // count: seven bytes
    w.Put(11, 4);                    // EXT_DYNAMIC_RANGE
    w.Put(1, 1), w.Put(0x70, 8);     // pce_instance_tag 7
    w.Put(0, 1);                     // no excluded channels
    w.Put(1, 1), w.Put(0x12, 8);     // two bands, interpolation 2
    w.Put(0x40, 8), w.Put(0xFF, 8);  // band tops
    w.Put(0, 1);                     // no prog_ref_level: 108 stays
    w.Put(1, 1), w.Put(5, 7), w.Put(0, 1), w.Put(9, 7);
    AacElementStore* store = static_cast<AacElementStore*>(TmxMallocz(sizeof(AacElementStore)));
    AacStreamInfo info{};
    TmxCheckedBits bits(reinterpret_cast<const uint8_t*>(w.Data().data()),
                        static_cast<int64_t>(w.Data().size()));
    EXPECT_EQ(AacReadFillElement(&bits, store, &info), 0);
    ASSERT_NE(store->drc, nullptr);
    EXPECT_EQ(store->drc->pceInstanceTag, 7);
    EXPECT_EQ(store->drc->bands, 2);
    EXPECT_EQ(store->drc->interpolationScheme, 2);
    EXPECT_EQ(store->drc->bandTop[1], 0xFF);
    EXPECT_EQ(store->drc->progRefLevel, 108);
    EXPECT_EQ(store->drc->dynRngSgn[0], 1);
    EXPECT_EQ(store->drc->dynRngCtl[0], 5);
    EXPECT_EQ(store->drc->dynRngCtl[1], 9);
    AacReleaseElementStore(store);

    // In a block: a data stream element (escaped count, byte aligned) and fill data around an SCE.
    const std::string block = Block([](BitWriter& w) {
        w.Put(AAC_ID_DSE, 3);
        w.Put(0, 4);
        w.Put(1, 1);  // byte align
        w.Put(255, 8);
        w.Put(2, 8);
        w.Align();
        for (int i = 0; i < 257; ++i)
            w.Put(0xEE, 8);
        w.Put(AAC_ID_FIL, 3);
        w.Put(2, 4);
        w.Put(1, 4), w.Put(0, 4), w.Put(0x00, 8);  // fill data that is not 0xA5: read on
        PutSce(w, 0, kNoise);
    });
    const BlockOutput d = DecodeFrames({block});
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.channels, 1);
    EXPECT_EQ(d.pcm.size(), 1024u);
}

TEST(AacRawDataBlock, ACallKeepsItsPcmWhenTheChannelCountGrows)
{
    const std::string mono = Block([](BitWriter& w) { PutSce(w, 0, kNoise); });
    const std::string eight = Block([](BitWriter& w) {
        for (int tag = 0; tag < 8; ++tag)
            PutSce(w, tag, kNoise);
    });
    const BlockOutput alone = DecodeFrames({mono});
    ASSERT_EQ(alone.pcm.size(), 1024u);
    ASSERT_FALSE(Silent(alone.pcm));
    const BlockOutput both = DecodeFrames({mono, eight, mono});
    ASSERT_EQ(both.result, 0);
    ASSERT_EQ(both.pcm.size(), 1024u + 8192u + 1024u);
    EXPECT_EQ(std::vector<int16_t>(both.pcm.begin(), both.pcm.begin() + 1024), alone.pcm);
}

TEST(AacDequantise, ScalesMagnitudesAndZeroesWhatIsNotCoded)
{
    const AacStreamInfo info = Info44();
    const struct
    {
        int q, sf;
        double value;
    } values[] = {{8, 100, 16.0},
                  {-1, 104, -2.0},
                  {27, 96, 40.5},
                  {1, 0, std::ldexp(1.0, -25)},
                  {1, 255, std::pow(2.0, 38.75)},
                  {8191, 100, 8191 * std::cbrt(8191.0)},
                  // Pulses cannot push a magnitude past the table: read as 8191.
                  {8206, 100, 8191 * std::cbrt(8191.0)},
                  {-8206, 100, -8191 * std::cbrt(8191.0)}};
    for (const auto& v : values) {
        int16_t quantised[1024] = {};
        quantised[0] = static_cast<int16_t>(v.q);
        int16_t scalefactors[120] = {static_cast<int16_t>(v.sf)};
        uint8_t codebooks[120] = {1};
        AacIcsInfo ics{};
        ics.windowSequence = AAC_ONLY_LONG;
        ics.maxSfb = 1;
        ics.numWindowGroups = 1;
        std::vector<double> spectrum(1024, 7.0);
        AacDequantise(spectrum.data(), quantised, scalefactors, codebooks, &ics, &info);
        EXPECT_NEAR(spectrum[0], v.value, std::fabs(v.value) * 1e-14) << v.q << " " << v.sf;
        EXPECT_EQ(spectrum[4], 0.0);  // above max_sfb
    }

    // Short windows: groups {3, 5}; band 0 coded in group 0, band 1 intensity (zero), band 2 noise
    // (kept). The packed values follow band by band, each with its group's windows.
    const uint8_t groups[8] = {3, 5};
    AacIcsInfo ics{};
    ics.windowSequence = AAC_EIGHT_SHORT;
    ics.maxSfb = 3;
    ics.numWindowGroups = 2;
    ics.windowGroupLengths = groups;
    const uint8_t codebooks[120] = {1, 14, 13, 1, 15, 13};
    int16_t scalefactors[120] = {100, 0, 0, 104, 0, 0};
    int16_t quantised[1024] = {};
    for (int i = 0; i < 3 * 4 + 5 * 4; ++i)
        quantised[i] = static_cast<int16_t>(i + 1);
    std::vector<double> spectrum(1024, 7.0);
    AacDequantise(spectrum.data(), quantised, scalefactors, codebooks, &ics, &info);
    for (int w = 0; w < 8; ++w) {
        const double* window = spectrum.data() + 128 * w;
        const int first = w < 3 ? 1 + 4 * w : 13 + 4 * (w - 3);
        const double gain = w < 3 ? 1.0 : 2.0;
        EXPECT_NEAR(window[0], gain * first * std::cbrt(first), 1e-9) << w;
        EXPECT_NEAR(window[3], gain * (first + 3) * std::cbrt(first + 3.0), 1e-9) << w;
        for (int k = 4; k < 8; ++k)
            EXPECT_EQ(window[k], 0.0) << w;  // intensity band: zero until intensity stereo
        for (int k = 8; k < 12; ++k)
            EXPECT_EQ(window[k], 7.0) << w;  // noise band: left for noise substitution
        for (int k = 12; k < 128; ++k)
            ASSERT_EQ(window[k], 0.0) << w << " " << k;
    }
}

namespace {

// A channel stream record with a spectrum and a noise state, released with the fixture.
struct TestStream
{
    TestStream()
    {
        s.spectrum = static_cast<double*>(TmxMallocz(1024 * sizeof(double)));
        s.noiseState = static_cast<uint32_t*>(TmxMallocz(sizeof(uint32_t)));
    }
    ~TestStream() { AacReleaseChannelStream(&s); }
    AacChannelStream s{};
};

void LongLayout(AacIcsInfo* ics, int maxSfb)
{
    ics->windowSequence = AAC_ONLY_LONG;
    ics->maxSfb = static_cast<uint8_t>(maxSfb);
    ics->numWindowGroups = 1;
}

// The generator's values for a band, scaled to energy 2^(e/2).
std::vector<double> ExpectedNoise(uint32_t* state, int e, int width)
{
    std::vector<double> v(static_cast<size_t>(width));
    double energy = 0;
    for (double& x : v) {
        *state = *state * 1664525u + 1013904223u;
        x = static_cast<int32_t>(*state);
        energy += x * x;
    }
    for (double& x : v)
        x *= std::pow(2.0, e / 4.0) / std::sqrt(energy);
    return v;
}

class AacTools : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        AacInstallPlainKernels(&kernels);
        if (GetParam() == 1 && !AacInstallSse2Kernels(&kernels))
            GTEST_SKIP() << "no SSE2 kernels in this build";
    }
    AacKernelSet kernels{};
    AacStreamInfo info = Info44();
};

}  // namespace

TEST_P(AacTools, NoiseFollowsTheGeneratorAndTheBandEnergy)
{
    TestStream t;
    LongLayout(&t.s.ics, 12);
    t.s.sectionFlags = 1;
    t.s.codebooks[3] = 13;
    t.s.values[3] = 30;
    t.s.codebooks[11] = 13;
    t.s.values[11] = -7;
    *t.s.noiseState = 12345;
    AacNoiseSingle(&t.s, &info, &kernels);
    uint32_t state = 12345;
    for (int b : {3, 11}) {
        const std::vector<double> expected = ExpectedNoise(&state, t.s.values[b], info.longBandWidths[b]);
        double energy = 0;
        for (int k = 0; k < info.longBandWidths[b]; ++k) {
            const double v = t.s.spectrum[info.longBandOffsets[b] + k];
            EXPECT_NEAR(v, expected[k], std::fabs(expected[k]) * 1e-12);
            energy += v * v;
        }
        EXPECT_NEAR(energy, std::pow(2.0, t.s.values[b] / 2.0), std::pow(2.0, t.s.values[b] / 2.0) * 1e-12);
    }
    EXPECT_EQ(*t.s.noiseState, state);
    EXPECT_EQ(t.s.spectrum[0], 0.0);

    // Energies far beyond the double range saturate rather than wrap into other values.
    t.s.values[3] = 32767;
    t.s.values[11] = -32768;
    AacNoiseSingle(&t.s, &info, &kernels);
    const double loud = t.s.spectrum[info.longBandOffsets[3]];
    EXPECT_TRUE(std::isinf(loud));
    EXPECT_EQ(AacToPcm(loud), loud > 0 ? 32767 : -32768);
    EXPECT_EQ(t.s.spectrum[info.longBandOffsets[11]], 0.0);
}

TEST_P(AacTools, CorrelatedNoiseSharesOneVectorAndAdvancesOnlyTheLeftGenerator)
{
    AacPairElement pair{};
    TestStream l, r;
    for (TestStream* t : {&l, &r}) {
        LongLayout(&t->s.ics, 3);
        t->s.sectionFlags = 1;
        t->s.codebooks[0] = t->s.codebooks[1] = 13;
        t->s.codebooks[2] = 1;
    }
    l.s.values[0] = 20, r.s.values[0] = 28;
    l.s.values[1] = 20, r.s.values[1] = 20;
    pair.commonWindow = 1;
    pair.msMaskPresent = 1;
    pair.msUsed[0] = 1;  // band 0 correlated, band 1 independent
    std::memcpy(&pair.left, &l.s, sizeof l.s);
    std::memcpy(&pair.right, &r.s, sizeof r.s);
    AacNoisePair(&pair, &kernels, &info);
    const double* left = pair.left.spectrum;
    const double* right = pair.right.spectrum;
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(right[k], 4.0 * left[k], std::fabs(left[k]) * 1e-12);  // 2^(8/4) louder
    uint32_t leftState = 0, rightState = 0;
    ExpectedNoise(&leftState, 20, 4);
    const std::vector<double> leftBand1 = ExpectedNoise(&leftState, 20, 4);
    const std::vector<double> rightBand1 = ExpectedNoise(&rightState, 20, 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(left[4 + k], leftBand1[k], std::fabs(leftBand1[k]) * 1e-12);
        EXPECT_NEAR(right[4 + k], rightBand1[k], std::fabs(rightBand1[k]) * 1e-12);
    }
    EXPECT_EQ(*pair.left.noiseState, leftState);
    EXPECT_EQ(*pair.right.noiseState, rightState);
    // The records' buffers belong to l and r.
    std::memset(&pair.left, 0, sizeof pair.left);
    std::memset(&pair.right, 0, sizeof pair.right);
}

TEST_P(AacTools, MidSideAndIntensityFollowTheCodebooksAndTheMask)
{
    // Band layout: four long bands of four lines, left 1..4 and right 10..40 per band.
    struct Case
    {
        const char* name;
        int commonWindow, msMask;
        uint8_t msUsed;
        uint8_t leftCodebook, rightCodebook;
        int16_t position;
        double left, right;  // line 0 of band 0 after both tools
    };
    const Case cases[] = {
        {"M/S", 1, 1, 1, 1, 1, 0, 11.0, -9.0},
        {"M/S off in the band", 1, 1, 0, 1, 1, 0, 1.0, 10.0},
        {"M/S on every band", 1, 2, 2, 1, 1, 0, 11.0, -9.0},
        {"no common window", 0, 1, 1, 1, 1, 0, 1.0, 10.0},
        {"left noise band", 1, 1, 1, 13, 1, 0, 1.0, 10.0},
        {"right noise band", 1, 1, 1, 1, 13, 0, 1.0, 10.0},
        {"intensity 15", 1, 0, 0, 1, 15, 4, 1.0, 0.5},
        {"intensity 14", 1, 0, 0, 1, 14, -8, 1.0, -4.0},
        {"intensity 15 inverted by ms_used", 1, 1, 1, 1, 15, 0, 1.0, -1.0},
        {"intensity 15 under M/S on every band", 1, 2, 2, 1, 15, 0, 1.0, 1.0},
        {"intensity without common window", 0, 0, 0, 1, 15, 0, 1.0, 10.0},
    };
    for (const Case& c : cases) {
        TestStream l, r;
        AacPairElement pair{};
        for (TestStream* t : {&l, &r})
            LongLayout(&t->s.ics, 4);
        for (int b = 0; b < 4; ++b) {
            l.s.codebooks[b] = c.leftCodebook;
            r.s.codebooks[b] = c.rightCodebook;
            r.s.values[b] = c.position;
            pair.msUsed[b] = c.msUsed;
            for (int k = 0; k < 4; ++k) {
                l.s.spectrum[4 * b + k] = b + 1;
                r.s.spectrum[4 * b + k] = 10.0 * (b + 1);
            }
        }
        r.s.sectionFlags = c.rightCodebook >= 14 ? 2 : 0;
        pair.commonWindow = static_cast<uint8_t>(c.commonWindow);
        pair.msMaskPresent = static_cast<uint8_t>(c.msMask);
        std::memcpy(&pair.left, &l.s, sizeof l.s);
        std::memcpy(&pair.right, &r.s, sizeof r.s);
        AacApplyMs(&pair, &kernels, &info);
        AacApplyIntensity(&pair, &kernels, &info);
        EXPECT_DOUBLE_EQ(pair.left.spectrum[0], c.left) << c.name;
        EXPECT_DOUBLE_EQ(pair.right.spectrum[0], c.right) << c.name;
        EXPECT_DOUBLE_EQ(pair.right.spectrum[12], c.right * 4) << c.name;  // band 3 alike
        EXPECT_EQ(pair.left.spectrum[16], 0.0) << c.name;                  // above max_sfb
        std::memset(&pair.left, 0, sizeof pair.left);
        std::memset(&pair.right, 0, sizeof pair.right);
    }

    // Intensity positions far beyond the double range saturate; a zero left band stays zero in PCM.
    TestStream l, r;
    AacPairElement pair{};
    LongLayout(&l.s.ics, 1);
    LongLayout(&r.s.ics, 1);
    r.s.codebooks[0] = 15;
    r.s.values[0] = -32768;
    r.s.sectionFlags = 2;
    l.s.spectrum[0] = 1.0;
    pair.commonWindow = 1;
    std::memcpy(&pair.left, &l.s, sizeof l.s);
    std::memcpy(&pair.right, &r.s, sizeof r.s);
    AacApplyIntensity(&pair, &kernels, &info);
    EXPECT_TRUE(std::isinf(pair.right.spectrum[0]) && pair.right.spectrum[0] > 0);
    EXPECT_EQ(AacToPcm(pair.right.spectrum[0]), 32767);
    EXPECT_EQ(AacToPcm(pair.right.spectrum[1]), 0);  // inf x 0 is NaN: silent
    std::memset(&pair.left, 0, sizeof pair.left);
    std::memset(&pair.right, 0, sizeof pair.right);
}

INSTANTIATE_TEST_SUITE_P(KernelSets, AacTools, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& p) { return p.param ? "Sse2" : "Plain"; });
