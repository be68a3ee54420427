// Main-profile prediction: ffmpeg's Main streams (made at test time) decoded as libavcodec decodes
// them, with frames that carry predictor data; the predictor itself on a signal it can follow; and
// the resets of one stream's predictors by reset groups, short windows and noise bands.
#include "media/vidora/codecs/aac/AacElements.h"
#include "media/vidora/codecs/aac/AacKernels.h"
#include "media/vidora/codecs/aac/AacPrediction.h"
#include "media/vidora/codecs/aac/AacTables.h"
#include "tests/media/vidora/codecs/aac/AacReference.h"
#include "tests/media/vidora/codecs/aac/AacTestStreams.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>

namespace {

// What the blocks of a decode carried, seen from the element store after each block.
struct BlockCounts
{
    int blocks = 0;
    int predictorData = 0;  // blocks whose first pair carried predictor data
    int shortWindows = 0;   // blocks whose first pair had EIGHT_SHORT windows
};
BlockCounts& Counts()
{
    static BlockCounts counts;
    return counts;
}

int CountingBlock(AacDecoder* instance, TmxCheckedBits* bits, AacCodec* codec, AacStreamInfo* info)
{
    const int r = AacDecodeRawDataBlock(instance, bits, codec, info);
    const AacPairElement* pair = instance->elements->pairs[0];
    if (r == 0 && pair && pair->used) {
        ++Counts().blocks;
        Counts().predictorData += pair->left.ics.predictorDataPresent;
        Counts().shortWindows += pair->left.ics.windowSequence == AAC_EIGHT_SHORT;
    }
    return r;
}

std::vector<int16_t> DecodeCounting(const std::string& adts, bool plain)
{
    AacForcePlainKernels(plain);
    aactest::Codec codec(TAAC_FORMAT_ADTS, false);
    AacForcePlainKernels(false);
    AacSetBlockDecoder(codec.handle, &CountingBlock);
    codec.Set(CODEC_PARAM_MAX_FRAMES, 4);
    Counts() = BlockCounts{};
    std::vector<int16_t> pcm;
    for (const aactest::Codec::Call& c : codec.DecodeAll(adts)) {
        EXPECT_LE(c.result, 32);
        pcm.insert(pcm.end(), c.pcm.begin(), c.pcm.end());
    }
    EXPECT_EQ(codec.Get(CODEC_INFO_SAMPLE_RATE), 44100);
    return pcm;
}

class AacMainReference : public ::testing::TestWithParam<aacref::StreamSpec>
{
};

bool IsReset(const AacPredictorState& s)
{
    return s.cor0 == 0 && s.cor1 == 0 && s.var0 == 0x3F80 && s.var1 == 0x3F80 && s.r0 == 0 && s.r1 == 0;
}

// One Main stream record of 44.1 kHz with long windows over every predicted band, coded with
// codebook 1, and its predictors trained on a few frames of a tone so that none is in its reset
// state.
class AacPredictStreams : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AacInstallPlainKernels(&kernels);
        info.frameLength = 1024;
        AacInstallBandTables(&info, 4, 1);
        s.spectrum = static_cast<double*>(TmxMallocz(1024 * sizeof(double)));
        s.predictorStates = AacCreatePredictors();
        s.ics.mainPrediction = static_cast<AacMainPrediction*>(TmxMallocz(sizeof(AacMainPrediction)));
        Long(info.predictedBands);
        for (int frame = 0; frame < 6; ++frame) {
            Fill(frame);
            AacPredictStream(&s, &kernels, &info, false);
        }
        for (int i = 0; i < info.predictedLines; ++i)
            ASSERT_FALSE(IsReset(s.predictorStates[i])) << i;
    }
    void TearDown() override { AacReleaseChannelStream(&s); }

    void Long(int maxSfb)
    {
        s.ics.windowSequence = AAC_ONLY_LONG;
        s.ics.maxSfb = static_cast<uint8_t>(maxSfb);
        s.ics.numWindowGroups = 1;
        s.ics.predictorDataPresent = 1;
        std::memset(s.codebooks, 1, sizeof s.codebooks);
        std::memset(s.ics.mainPrediction->predictionUsed, 1, sizeof s.ics.mainPrediction->predictionUsed);
        s.ics.mainPrediction->predictorReset = 0;
        s.sectionFlags = 0;
    }
    void Fill(int frame)
    {
        for (int i = 0; i < 1024; ++i)
            s.spectrum[i] = 300.0 * std::cos(0.7 * frame + 0.01 * i) + 10.0;
    }
    // Lines whose predictors are in their reset state.
    std::vector<int> ResetLines() const
    {
        std::vector<int> lines;
        for (int i = 0; i < kAacPredictorCount; ++i) {
            if (IsReset(s.predictorStates[i]))
                lines.push_back(i);
        }
        return lines;
    }
    void Reset(int group, int last)
    {
        s.ics.mainPrediction->predictorReset = 1;
        s.ics.mainPrediction->resetGroup = static_cast<uint8_t>(group);
        s.ics.mainPrediction->lastResetGroup = static_cast<uint8_t>(last);
    }

    AacKernelSet kernels{};
    AacStreamInfo info{};
    AacChannelStream s{};
};

std::vector<int> Above(int from)
{
    std::vector<int> lines;
    for (int i = from; i < kAacPredictorCount; ++i)
        lines.push_back(i);
    return lines;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST_P(AacMainReference, DecodesAsLibavcodecDoes)
{
    const aacref::StreamSpec& spec = GetParam();
    std::string error;
    const aacref::Made made = aacref::Make(spec, &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(aactest::Split(made.adts).frames.at(0).profile, 0);  // Main

    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain kernels" : "processor's kernels");
        const std::vector<int16_t> ours = DecodeCounting(made.adts, plain);
        EXPECT_EQ(ours.size(), made.reference.size());
        const aacref::Difference d = aacref::Compare(ours, made.reference);
        EXPECT_LE(d.rms, aacref::kMaxRms) << "max " << d.max << " at " << d.maxAt;
        EXPECT_LE(d.max, aacref::kMaxDifference) << "at sample " << d.maxAt;
        // Prediction really is in use, and the clicks bring short windows.
        EXPECT_GT(Counts().predictorData, Counts().blocks / 4) << "of " << Counts().blocks;
        if (spec.signal == aacref::Signal::kImpulses)
            EXPECT_GT(Counts().shortWindows, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, AacMainReference, ::testing::ValuesIn(aacref::MainStreams()),
                         [](const ::testing::TestParamInfo<aacref::StreamSpec>& p) { return p.param.name; });

TEST(AacPredictLine, StartsFromZeroAndLearnsToFollowATone)
{
    AacKernelSet kernels{};
    AacInstallPlainKernels(&kernels);
    ASSERT_EQ(kernels.PredictLine, &AacPredictLine);
    AacPredictorState state;
    AacResetPredictor(&state);
    // A state just reset predicts nothing: the first frame comes out as it went in.
    double v = 1234.5;
    kernels.PredictLine(&state, &v, 1);
    EXPECT_EQ(v, 1234.5);
    EXPECT_EQ(state.counter, 1u);

    // A line that follows a slow sinusoid across frames is a second-order process: after a
    // while the prediction alone (a residual of 0) comes close to the next value.
    AacResetPredictor(&state);
    double worst = 0;
    for (int n = 0; n < 200; ++n) {
        const double target = 1000.0 * std::cos(0.3 * n);
        AacPredictorState probe = state;
        double predicted = 0.0;
        AacPredictLine(&probe, &predicted, 1);
        if (n >= 100)
            worst = std::max(worst, std::fabs(predicted - target));
        // The decoder's input is the residual; its output is the line itself.
        double residual = target - predicted;
        AacPredictLine(&state, &residual, 1);
        EXPECT_NEAR(residual, target, 1e-9) << n;
    }
    EXPECT_LT(worst, 300.0);
    // Not predicted: the value is kept, the state still learns, the counter stays.
    const uint32_t counter = state.counter;
    const AacPredictorState before = state;
    double kept = 77.0;
    AacPredictLine(&state, &kept, 0);
    EXPECT_EQ(kept, 77.0);
    EXPECT_EQ(state.counter, counter);
    EXPECT_NE(std::memcmp(&before, &state, sizeof state), 0);
}

TEST_F(AacPredictStreams, ResetGroupsShortWindowsAndNoiseBandsResetTheirLines)
{
    const int lines = info.predictedLines;
    ASSERT_EQ(lines, 672);
    struct Case
    {
        const char* name;
        int group, last;  // 0: no reset
        bool eightShort;
        int noiseBand;  // -1: none
        std::vector<int> expected;
    };
    std::vector<int> group1, group2, group7, group30, noise;
    for (int i = 0; i < lines; i += 30)
        group1.push_back(i);
    for (int i = 1; i < lines; i += 30)
        group2.push_back(i);
    for (int i = 6; i < lines; i += 30)
        group7.push_back(i);
    for (int i = 29; i < lines; i += 30)
        group30.push_back(i);
    for (int i = info.longBandOffsets[10]; i < info.longBandOffsets[11]; ++i)
        noise.push_back(i);
    const std::vector<Case> cases = {
        {"no reset", 0, 0, false, -1, Above(lines)},
        {"group 1 after none", 1, 0, false, -1, Join(group1, Above(lines))},
        {"group 2 after 1", 2, 1, false, -1, Join(group2, Above(lines))},
        {"group 1 after 30", 1, 30, false, -1, Join(group1, Above(lines))},
        // A group repeated or reached by a jump resets that group alone: the encoder chooses.
        {"a jump from 5 to 7", 7, 5, false, -1, Join(group7, Above(lines))},
        {"group 30 again", 30, 30, false, -1, Join(group30, Above(lines))},
        {"group 0", 0, 30, false, -1, Above(0)},
        {"group 31", 31, 30, false, -1, Above(0)},
        {"short windows", 0, 0, true, -1, Above(0)},
        {"a noise band", 0, 0, false, 10, Join(noise, Above(lines))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A freshly trained stream for every case.
        TearDown();
        SetUp();
        Long(info.predictedBands);
        if (c.group || c.last)
            Reset(c.group, c.last);
        if (c.eightShort) {
            s.ics.windowSequence = AAC_EIGHT_SHORT;
            s.ics.predictorDataPresent = 0;
        }
        if (c.noiseBand >= 0) {
            s.codebooks[c.noiseBand] = 13;
            s.sectionFlags = 1;
        }
        Fill(7);
        std::vector<double> before(s.spectrum, s.spectrum + 1024);
        AacPredictStream(&s, &kernels, &info, false);
        EXPECT_EQ(ResetLines(), c.expected);
        if (c.noiseBand >= 0) {
            // The noise is kept as it is; the predicted bands around it are not.
            for (int i : noise)
                EXPECT_EQ(s.spectrum[i], before[static_cast<size_t>(i)]) << i;
            EXPECT_NE(s.spectrum[noise[0] - 1], before[static_cast<size_t>(noise[0] - 1)]);
        }
        if (c.eightShort)
            EXPECT_EQ(std::vector<double>(s.spectrum, s.spectrum + 1024), before);
    }
}

TEST_F(AacPredictStreams, UnpredictedBandsAndBandsAboveMaxSfbStillTrainTheirPredictors)
{
    // prediction_used 0 everywhere and max_sfb 20: the lines keep their values, yet every
    // predictor below the limit learns (from the zero lines above max_sfb too).
    std::vector<AacPredictorState> before(s.predictorStates, s.predictorStates + kAacPredictorCount);
    Long(20);
    std::memset(s.ics.mainPrediction->predictionUsed, 0, sizeof s.ics.mainPrediction->predictionUsed);
    // Stale flags above max_sfb must not count.
    s.ics.mainPrediction->predictionUsed[30] = 1;
    Fill(7);
    for (int i = info.longBandOffsets[20]; i < 1024; ++i)
        s.spectrum[i] = 0.0;
    const std::vector<double> lines(s.spectrum, s.spectrum + 1024);
    AacPredictStream(&s, &kernels, &info, false);
    EXPECT_EQ(std::vector<double>(s.spectrum, s.spectrum + 1024), lines);
    for (int i = 0; i < info.predictedLines; ++i)
        EXPECT_NE(
            std::memcmp(&before[static_cast<size_t>(i)], &s.predictorStates[i], sizeof(AacPredictorState)), 0)
            << i;
    // With intensity bands in the right stream of a pair, those bands are not predicted.
    Long(info.predictedBands);
    s.codebooks[5] = 14;
    s.sectionFlags = 2;
    Fill(8);
    const std::vector<double> right(s.spectrum, s.spectrum + 1024);
    AacPredictStream(&s, &kernels, &info, true);
    for (int i = info.longBandOffsets[5]; i < info.longBandOffsets[6]; ++i)
        EXPECT_EQ(s.spectrum[i], right[static_cast<size_t>(i)]) << i;
    EXPECT_NE(s.spectrum[info.longBandOffsets[6]], right[static_cast<size_t>(info.longBandOffsets[6])]);
}

// The same bits; of two NaNs that meet, either may go on (the order of the operands is the
// compiler's), so any NaN stands for any other.
bool SameHalf(uint16_t a, uint16_t b)
{
    auto nan = [](uint16_t h) { return (h & 0x7F80) == 0x7F80 && (h & 0x7F) != 0; };
    return a == b || (nan(a) && nan(b));
}

bool SameValue(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

TEST_F(AacPredictStreams, AStreamPredictsEveryLineAsTheOneLineFormDoesBitForBit)
{
    // The stream runs neighbouring lines together; each must come out as AacPredictLine makes
    // it, state and value, also from states no encoder leaves: variances below 2.0 or negative,
    // infinite and NaN halves, values beyond the float range.
    const uint16_t odd[] = {0x0000, 0x3F80, 0x4000, 0x3FFF, 0x8000, 0xBF80,
                            0x7F7F, 0x7F80, 0xFF80, 0x7FC0, 0x0001};
    // Just past the largest float, where the conversion alone would round back to it.
    const double past = std::nextafter(double(FLT_MAX), INFINITY);
    const double values[] = {0.0, -0.0, 1e-40, 3.4e38, past, -past, -3.5e38, 1e300, NAN, INFINITY, 12345.678};
    std::mt19937 random(7);
    auto half = [&] {
        const uint32_t pick = random();
        return pick % 4 == 0 ? odd[pick / 4 % (sizeof odd / sizeof odd[0])]
                             : static_cast<uint16_t>(pick >> 8);
    };
    for (int i = 0; i < kAacPredictorCount; ++i) {
        AacPredictorState& st = s.predictorStates[i];
        st = AacPredictorState{
            half(), half(), half(), half(), half(), half(), static_cast<uint32_t>(random() % 240)};
    }
    for (int b = 0; b < info.predictedBands; ++b)
        s.ics.mainPrediction->predictionUsed[b] = b % 3 != 0;
    const int limit = std::min(info.predictedBands, info.numLongBands);
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        for (int i = 0; i < 1024; ++i) {
            const uint32_t pick = random();
            s.spectrum[i] = pick % 5 == 0 ? values[pick / 5 % (sizeof values / sizeof values[0])]
                                          : (static_cast<double>(pick % 200001) - 100000.0) * 0.37;
        }
        std::vector<AacPredictorState> states(s.predictorStates, s.predictorStates + kAacPredictorCount);
        std::vector<double> lines(s.spectrum, s.spectrum + 1024);
        for (int b = 0; b < limit; ++b) {
            const int end = std::min<int>(info.longBandOffsets[b + 1], info.predictedLines);
            for (int i = info.longBandOffsets[b]; i < end; ++i)
                AacPredictLine(&states[static_cast<size_t>(i)], &lines[static_cast<size_t>(i)], b % 3 != 0);
        }
        AacPredictStream(&s, &kernels, &info, false);
        for (int i = 0; i < kAacPredictorCount; ++i) {
            const AacPredictorState& want = states[static_cast<size_t>(i)];
            const AacPredictorState& got = s.predictorStates[i];
            const uint16_t w[] = {want.cor0, want.cor1, want.var0, want.var1, want.r0, want.r1};
            const uint16_t g[] = {got.cor0, got.cor1, got.var0, got.var1, got.r0, got.r1};
            for (int f = 0; f < 6; ++f)
                ASSERT_TRUE(SameHalf(w[f], g[f]))
                    << "line " << i << " field " << f << ": " << w[f] << " " << g[f];
            ASSERT_EQ(want.counter, got.counter) << "line " << i;
        }
        for (int i = 0; i < 1024; ++i)
            ASSERT_TRUE(SameValue(lines[static_cast<size_t>(i)], s.spectrum[i])) << "line " << i;
    }
}
