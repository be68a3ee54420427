/*
 * Checks a fixed-point equalizer and a spectrum meter for 16-bit samples. An equalizer state is
 * created and set, then processes samples in place, and its flags, gain and coefficients are read
 * back in between. Table functions are compared with exact integers, the filters with the measured
 * loudness of sine tones. The spectrum state is set in the same way and then turns 2048 frames
 * into levels per requested bin for two channels, written to the caller's array.
 */
#include "media/vidora/Playback/TmxEqualizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Lets a unique_ptr release the state even when a failed ASSERT returns early from a test.
struct EqDeleter
{
    void operator()(TmxEqState* state) const { TmxEqDestroy(state); }
};
using Eq = std::unique_ptr<TmxEqState, EqDeleter>;

// The frequency is a fraction of the sample rate, so 0.01 gives a period of 100 samples. The
// amplitude must stay within 32767, since the cast to int16_t does not clamp.
std::vector<int16_t> Sine(double cyclesPerSample, double amplitude, int frames)
{
    std::vector<int16_t> out(frames);
    for (int n = 0; n < frames; ++n)
        out[n] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * cyclesPerSample * n)));
    return out;
}

// Samples before from are left out so that a filter's settling does not count. from must be below
// the size, or the divisor would be zero or wrap.
double Rms(const std::vector<int16_t>& s, size_t from)
{
    double sum = 0;
    for (size_t i = from; i < s.size(); ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(s.size() - from));
}

}  // namespace

TEST(TmxEqualizer, TableValues)
{
    // The expected factors equal (10^(v/200) - 1) x 2^29, with v in tenths of a decibel. For 60
    // that is 0.9952623 x 536870912 = 534327387. The factor is what a band adds to the unchanged
    // signal, so 0 maps to 0, cuts are negative, and +60 and -60 differ in size. 500 must give the
    // value of 120.
    const struct
    {
        int32_t v;
        int32_t b;
    } bandCases[] = {{120, 1600450685},  {60, 534327387}, {-60, -267798065},
                     {-120, -402015036}, {0, 0},          {500, 1600450685}};
    for (const auto& c : bandCases)
        EXPECT_EQ(TmxEqBandFactor(c.v), c.b) << c.v;
    // 2^28 x 2^(g/100): unity at 0, exact doublings at +-100, clamped beyond 120.
    EXPECT_EQ(TmxEqGainFactor(0), 268435456);
    EXPECT_EQ(TmxEqGainFactor(100), 536870912);
    EXPECT_EQ(TmxEqGainFactor(-100), 134217728);
    EXPECT_EQ(TmxEqGainFactor(500), TmxEqGainFactor(120));
    EXPECT_EQ(TmxEqGainFactor(10), 287701950);
    EXPECT_EQ(TmxEqGainFactor(120), 616702656);
    EXPECT_EQ(TmxEqGainFactor(-120), 116843327);
    EXPECT_EQ(TmxEqGainFactor(-500), 116843327);
    EXPECT_EQ(TmxEqGainFactor(50), 379625062);  // 2^28 x 2^0.5
}

TEST(TmxEqualizer, SetChoosesFlagsGainAndBandCoefficients)
{
    Eq eq(TmxEqCreate());
    const int32_t none[kTmxEqBands] = {};
    ASSERT_EQ(TmxEqSet(eq.get(), 1, 0, none), 0);
    // Bit 0 marks a gain other than unity and bit 1 a band other than zero, so being switched on
    // alone sets neither.
    EXPECT_EQ(TmxEqFlags(eq.get()), 0u);
    std::vector<int16_t> samples = Sine(0.01, 12000, 256);
    const std::vector<int16_t> before = samples;
    ASSERT_EQ(TmxEqProcess(eq.get(), samples.data(), 256, 1), 0);
    EXPECT_EQ(samples, before);  // off in effect: untouched

    ASSERT_EQ(TmxEqSet(eq.get(), 1, 500, none), 0);
    EXPECT_EQ(TmxEqFlags(eq.get()), 1u);
    EXPECT_EQ(TmxEqGain(eq.get()), TmxEqGainFactor(120));

    int32_t bands[kTmxEqBands] = {0, 60};
    ASSERT_EQ(TmxEqSet(eq.get(), 1, 0, bands), 0);
    EXPECT_EQ(TmxEqFlags(eq.get()), 2u);
    int32_t triple[3];
    TmxEqBand(eq.get(), 0, triple);
    EXPECT_EQ(triple[0], 0);  // a zero band contributes nothing
    TmxEqBand(eq.get(), 1, triple);
    // The factor times the band's constant is rounded by adding half of 2^29 before the shift:
    // 0.9952623 x 3369842 is about 3353876.75, which becomes 3353877 where plain truncation would
    // give 3353876. The product needs 64 bits.
    EXPECT_EQ(triple[0], static_cast<int32_t>((int64_t(534327387) * 3369842 + (1 << 28)) >> 29));
    EXPECT_EQ(triple[1], -1067002139);
    EXPECT_EQ(triple[2], 2140659089);
    ASSERT_EQ(TmxEqSet(eq.get(), 0, 0, bands), 0);
    EXPECT_EQ(TmxEqFlags(eq.get()), 0u);

    EXPECT_EQ(TmxEqSet(nullptr, 1, 0, bands), -1);
    // The state is switched off at this point, so the channel count, frame count and sample
    // pointer are checked even when there is nothing to filter.
    EXPECT_EQ(TmxEqProcess(eq.get(), samples.data(), 128, 3), -1);
    EXPECT_EQ(TmxEqProcess(eq.get(), samples.data(), 0, 1), -1);
    EXPECT_EQ(TmxEqProcess(eq.get(), nullptr, 10, 1), -1);
}

TEST(TmxEqualizer, ABandRaisesItsOwnFrequencyAndLeavesOthers)
{
    // Band j's resonance from its constants: c1 = 2 r cos(w), c2 = -r^2.
    const int band = 5;
    Eq probe(TmxEqCreate());
    int32_t bands[kTmxEqBands] = {};
    bands[band] = 60;  // +6 dB
    ASSERT_EQ(TmxEqSet(probe.get(), 1, 0, bands), 0);
    int32_t triple[3];
    TmxEqBand(probe.get(), band, triple);
    // Both coefficients carry 30 fractional bits. Solving c2 for r first lets c1 give the angle.
    // With band 1's -1067002139 from the test above, r would be sqrt(0.9937232), about 0.99686.
    const double r = std::sqrt(-triple[1] / 1073741824.0);
    const double w = std::acos(triple[2] / 1073741824.0 / (2 * r));
    for (const double factor : {1.0, 8.0}) {
        Eq eq(TmxEqCreate());
        ASSERT_EQ(TmxEqSet(eq.get(), 1, 0, bands), 0);
        // Dividing w, in radians per sample, by 2 pi gives cycles per sample. At +6 dB the
        // amplitude of 8000 grows to about 15960, well below full scale, so no limiting disturbs
        // the measurement.
        std::vector<int16_t> in = Sine(w * factor / (2 * M_PI), 8000, 8192);
        std::vector<int16_t> out = in;
        // Two blocks: the filter state carries across them.
        ASSERT_EQ(TmxEqProcess(eq.get(), out.data(), 4096, 1), 0);
        ASSERT_EQ(TmxEqProcess(eq.get(), out.data() + 4096, 4096, 1), 0);
        // Only the second block is measured, after the filter has had 4096 samples to settle.
        const double gainDb = 20 * std::log10(Rms(out, 4096) / Rms(in, 4096));
        if (factor == 1.0)
            EXPECT_NEAR(gainDb, 6.0, 0.5);
        else
            EXPECT_NEAR(gainDb, 0.0, 1.0);  // three octaves away
    }
}

TEST(TmxEqualizer, ABlockFarBeyondFullScaleIsScaledDownAndTheGainStaysLowered)
{
    Eq eq(TmxEqCreate());
    int32_t bands[kTmxEqBands];
    std::fill(std::begin(bands), std::end(bands), 120);
    ASSERT_EQ(TmxEqSet(eq.get(), 1, 120, bands), 0);
    std::vector<int16_t> loud(2 * 2048);
    // Both channels carry the same square wave, 20 frames each way. The top gain alone, 2^1.2 or
    // about 2.3, would take 30000 to some 68900.
    for (size_t i = 0; i < loud.size(); ++i)
        loud[i] = (i / 40) % 2 ? 30000 : -30000;
    ASSERT_EQ(TmxEqProcess(eq.get(), loud.data(), 2048, 2), 0);
    const auto [low, high] = std::minmax_element(loud.begin(), loud.end());
    EXPECT_TRUE(*high == 32767 || *low == -32768);
    EXPECT_LT(TmxEqGain(eq.get()), TmxEqGainFactor(120));
    EXPECT_EQ(TmxEqFlags(eq.get()) & 1u, 1u);
}

TEST(TmxSpectrum, LevelsOfSilenceAndOfAFullScaleSine)
{
    TmxSpectrumState* spectrum = TmxSpectrumCreate();
    ASSERT_EQ(TmxSpectrumSet(spectrum, 1, 0), 0);
    std::vector<int16_t> stereo(2 * 2048, 0);
    const int32_t bins[] = {0, 64, 200, 5000};
    // Levels lie channel by channel: 0 to 3 are the left channel's four bins, 4 to 7 the right's.
    // Starting at -1 shows that the zeros for silence were really written.
    std::vector<int32_t> levels(8, -1);
    TmxSpectrumRequest request{levels.data(), 4};
    ASSERT_EQ(TmxSpectrumCompute(spectrum, stereo.data(), 2048, 2, &request, bins), 0);
    EXPECT_EQ(levels, std::vector<int32_t>(8, 0));

    // A full-scale sine at bin 64 on the left, a quiet one at bin 200 on the right.
    for (int n = 0; n < 2048; ++n) {
        stereo[2 * n] = static_cast<int16_t>(32767 * std::sin(2 * M_PI * 64 * n / 2048));
        stereo[2 * n + 1] = static_cast<int16_t>(300 * std::sin(2 * M_PI * 200 * n / 2048));
    }
    ASSERT_EQ(TmxSpectrumCompute(spectrum, stereo.data(), 2048, 2, &request, bins), 0);
    EXPECT_EQ(levels[1], 100);  // clamped
    EXPECT_LT(levels[2], 30);
    EXPECT_GT(levels[6], 30);  // 300 of 32767 is about 40 below full scale on this scale
    EXPECT_LT(levels[6], 100);
    EXPECT_LT(levels[5], levels[6]);
    TmxSpectrumDestroy(spectrum);
}

TEST(TmxSpectrum, ModesCountsAndBadArguments)
{
    TmxSpectrumState* spectrum = TmxSpectrumCreate();
    std::vector<int16_t> mono(2048, 1000);
    const int32_t bins[1] = {10};
    int32_t levels[2] = {-1, -1};
    TmxSpectrumRequest request{levels, 1};
    EXPECT_EQ(TmxSpectrumCompute(spectrum, mono.data(), 2048, 1, &request, bins), 0);  // disabled
    EXPECT_EQ(levels[0], -1);
    TmxSpectrumSet(spectrum, 1, 1);
    EXPECT_EQ(TmxSpectrumCompute(spectrum, mono.data(), 2048, 1, &request, bins), 0);
    EXPECT_EQ(levels[0], -1);  // mode 1 writes nothing
    TmxSpectrumSet(spectrum, 1, 2);
    EXPECT_EQ(TmxSpectrumCompute(spectrum, mono.data(), 2048, 1, &request, bins), -1);
    // Back to mode 0, so the -1 results below come from the arguments and not from the mode.
    TmxSpectrumSet(spectrum, 1, 0);
    TmxSpectrumRequest none{levels, 0};
    EXPECT_EQ(TmxSpectrumCompute(spectrum, mono.data(), 2048, 1, &none, bins), 0);
    EXPECT_EQ(levels[0], -1);  // a count of 0 writes nothing
    EXPECT_EQ(levels[1], -1);
    EXPECT_EQ(TmxSpectrumCompute(spectrum, mono.data(), 2048, 3, &request, bins), -1);
    EXPECT_EQ(TmxSpectrumCompute(spectrum, mono.data(), 0, 1, &request, bins), -1);
    EXPECT_EQ(TmxSpectrumCompute(spectrum, mono.data(), 2048, 1, nullptr, bins), -1);
    EXPECT_EQ(TmxSpectrumSet(nullptr, 1, 0), -1);

    // A count above 1025 is 1025: 2 x 1025 levels written, nothing beyond.
    std::vector<int32_t> all(2 * 2000, -7);
    std::vector<int32_t> everyBin(2000);
    for (int i = 0; i < 2000; ++i)
        everyBin[i] = i;
    TmxSpectrumRequest big{all.data(), 2000};
    ASSERT_EQ(TmxSpectrumCompute(spectrum, mono.data(), 2048, 1, &big, everyBin.data()), 0);
    EXPECT_NE(all[0], -7);
    EXPECT_NE(all[2 * 1025 - 1], -7);
    EXPECT_EQ(all[2 * 1025], -7);

    // Bins outside 0..1024 read the nearest end instead of past the transform.
    std::vector<int16_t> ramp(2048);
    // Odd samples stay at 20000 while even ones climb from -20000 to -1586. The alternation feeds
    // bin 1024 and the non-zero mean feeds bin 0, so neither end is silent.
    for (int n = 0; n < 2048; ++n)
        ramp[n] = static_cast<int16_t>(n % 2 ? 20000 : -20000 + 9 * n);
    const int32_t outside[2] = {5000, -3};
    const int32_t ends[2] = {1024, 0};
    int32_t clamped[4];
    int32_t exact[4];
    TmxSpectrumRequest a{clamped, 2};
    TmxSpectrumRequest b{exact, 2};
    ASSERT_EQ(TmxSpectrumCompute(spectrum, ramp.data(), 2048, 1, &a, outside), 0);
    ASSERT_EQ(TmxSpectrumCompute(spectrum, ramp.data(), 2048, 1, &b, ends), 0);
    EXPECT_EQ(std::vector<int32_t>(clamped, clamped + 4), std::vector<int32_t>(exact, exact + 4));
    EXPECT_GT(exact[0], 0);
    TmxSpectrumDestroy(spectrum);
}

TEST(TmxSpectrum, DecibelScale)
{
    EXPECT_EQ(TmxSpectrumDecibels(1), 0);
    EXPECT_EQ(TmxSpectrumDecibels(1024), 60);  // 6.02 a bit
    // The integer series runs up to 3 below 20 x log10(x) near the top of each doubling.
    EXPECT_EQ(TmxSpectrumDecibels(0x3FFF0001u), 178);
    EXPECT_EQ(TmxSpectrumDecibels(1000000), 118);
    int64_t last = -1;
    // x runs 1, 4, 13, 40 and so on, landing at uneven points within the doublings to catch a dip
    // between steps.
    for (uint64_t x = 1; x < (uint64_t(1) << 40); x = x * 3 + 1) {
        EXPECT_GE(TmxSpectrumDecibels(x), last) << x;
        last = TmxSpectrumDecibels(x);
    }
}
