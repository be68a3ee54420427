// Temporal noise shaping: coefficient decoding against the standard's step-up recursion, the
// all-pole filter against a direct recursion in both directions, the band ranges and clamped
// orders of the long and short application, and the parse of the tns_data syntax.
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/codecs/aac/AacChannelStream.h"
#include "media/vidora/codecs/aac/AacCodec.h"
#include "media/vidora/codecs/aac/AacKernels.h"
#include "media/vidora/codecs/aac/AacTables.h"
#include "media/vidora/codecs/aac/AacTns.h"
#include "tests/media/vidora/codecs/aac/AacTestStreams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Maps a coefficient index to a reflection coefficient. The index range has one more negative
// value than positive ones, so each sign has its own divisor and the result stays inside -1 to 1.
// At resolution 4, index 7 gives sin(7 / 7.5 * 90 degrees), about 0.995, and index -8 gives sin(-8
// / 8.5 * 90 degrees), about -0.996.
double Dequantise(int index, int resolution)
{
    const int half = 1 << (resolution - 1);
    const double iq = (index >= 0 ? half - 0.5 : half + 0.5) / (M_PI / 2);
    return std::sin(index / iq);
}

// The standard's conversion of reflection coefficients to the LPC a[1..order] (a[0] = 1).
std::vector<double> StepUp(const std::vector<int8_t>& indices, int resolution, int order)
{
    // `b` holds the new row while it is computed: a[i] and a[m - i] both need each other's old
    // value, so updating in place would mix two orders. For order 2 the result is a[1] = k1 + k2 *
    // k1 and a[2] = k2.
    std::vector<double> a(order + 1, 0.0), b(order + 1, 0.0);
    a[0] = 1;
    for (int m = 1; m <= order; ++m) {
        const double k = Dequantise(indices[m - 1], resolution);
        for (int i = 1; i < m; ++i)
            b[i] = a[i] + k * a[m - i];
        for (int i = 1; i < m; ++i)
            a[i] = b[i];
        a[m] = k;
    }
    // The leading 1 is dropped, so lpc[m - 1] belongs to the output m lines back.
    return {a.begin() + 1, a.end()};
}

// y[n] = x[n] - sum lpc[m-1] y[n-m] over `length` lines from `first` in the given direction.
void DirectAllPole(double* first, const std::vector<double>& lpc, int order, int length, int direction)
{
    // With direction 1 the run goes down in memory, so `first` must point at the highest line of
    // the range, not the lowest.
    const int step = direction ? -1 : 1;
    std::vector<double> y(length);
    for (int n = 0; n < length; ++n) {
        double v = first[n * step];
        for (int m = 1; m <= std::min(n, order); ++m)
            v -= lpc[m - 1] * y[n - m];
        y[n] = v;
    }
    for (int n = 0; n < length; ++n)
        first[n * step] = y[n];
}

// The SSE2 set is laid over a plain one, so an entry that AacInstallSse2Kernels leaves alone is
// still callable.
struct TnsSets
{
    AacKernelSet plain{}, sse2{};
    TnsSets()
    {
        AacInstallPlainKernels(&plain);
        AacInstallPlainKernels(&sse2);
        AacInstallSse2Kernels(&sse2);
    }
};

// Owns the spectrum and the TNS data through the channel stream, and gives both up in one
// AacReleaseChannelStream call. Hand it on by pointer, as a copy would share the same buffers.
struct TnsStream
{
    AacChannelStream s{};
    TnsStream()
    {
        s.spectrum = static_cast<double*>(TmxMallocz(1024 * sizeof(double)));
        s.tns = AacCreateTnsData();
        s.tnsDataPresent = 1;
    }
    ~TnsStream() { AacReleaseChannelStream(&s); }
};

}  // namespace

TEST(AacTns, CoefficientsFollowTheStepUpRecursionForBothResolutions)
{
    const TnsSets sets;
    std::mt19937 rng(1);
    for (int resolution : {3, 4}) {
        for (int order : {1, 2, 3, 7, 12, 20}) {
            std::vector<int8_t> indices(order);
            // Indices cover the full signed range of the resolution: -4 to 3 for 3 bits, -8 to 7
            // for 4 bits.
            const int half = 1 << (resolution - 1);
            for (auto& i : indices)
                i = static_cast<int8_t>(int(rng() % (2 * half)) - half);
            const auto want = StepUp(indices, resolution, order);
            for (const AacKernelSet* k : {&sets.plain, &sets.sse2}) {
                double lpc[32] = {};
                k->TnsDecodeCoefficients(lpc, indices.data(), resolution, order);
                for (int i = 0; i < order; ++i)
                    EXPECT_NEAR(lpc[i], want[i], 1e-13) << "resolution " << resolution << " order " << order;
            }
        }
    }
}

TEST(AacTns, AllPoleFilterMatchesTheDirectRecursionBothWays)
{
    const TnsSets sets;
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> d(-1, 1);
    for (int direction : {0, 1}) {
        for (int order : {1, 5, 12, 20}) {
            std::vector<double> lpc(order);
            // Dividing by the order keeps the sum of the magnitudes at no more than 1, so the
            // recursion does not blow up and the tolerance stays meaningful.
            for (auto& v : lpc)
                v = d(rng) / order;
            std::vector<double> x(300);
            for (auto& v : x)
                v = d(rng) * 1000;
            auto want = x;
            auto got = x;
            // Upward the 200 lines are 20 to 219, downward 250 to 51. Both leave margins inside
            // the 300 values, and as all 300 are compared, a write outside the range shows too.
            const int first = direction ? 250 : 20;
            DirectAllPole(want.data() + first, lpc, order, 200, direction);
            sets.plain.TnsFilterAllPole(got.data() + first, lpc.data(), order, 200, direction);
            for (size_t i = 0; i < x.size(); ++i)
                ASSERT_NEAR(got[i], want[i], 1e-9 * (1 + std::abs(want[i])))
                    << direction << " " << order << " " << i;
        }
    }
}

TEST(AacTns, LongAndShortApplicationFilterTheCodedBandRanges)
{
    const TnsSets sets;
    AacStreamInfo info{};
    info.frameLength = 1024;
    AacInstallBandTables(&info, 4, 2);  // 44.1 kHz LC: 49 long bands, TNS to band 42, order 12
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> d(-1, 1);
    auto fill = [&](TnsStream* st) {
        for (int i = 0; i < 1024; ++i)
            st->s.spectrum[i] = d(rng) * 100;
    };
    // Long: filter 0 of length 10 and order 31 (runs with order 12), filter 1 of order 0 consumes
    // 5 bands, filter 2 longer than what is left ends at band 0. max_sfb 40 limits the top.
    {
        TnsStream st;
        fill(&st);
        st.s.ics.windowSequence = AAC_ONLY_LONG;
        st.s.ics.maxSfb = 40;
        AacTnsWindow& w = st.s.tns->window[0];
        w.filters = 3;
        w.resolution = 4;
        w.filter[0] = {10, 31, 1, {}};
        w.filter[1] = {5, 0, 0, {}};
        w.filter[2] = {63, 4, 0, {}};
        // All 31 coefficients are set, though only the first 12 may be used. The pattern starts
        // -8, -3, 2, 7, -4, so both ends of the index range occur early.
        for (int i = 0; i < 31; ++i)
            w.filter[0].coefficients[i] = static_cast<int8_t>((i * 5) % 16 - 8);
        for (int i = 0; i < 4; ++i)
            w.filter[2].coefficients[i] = static_cast<int8_t>(i - 2);
        std::vector<double> want(st.s.spectrum, st.s.spectrum + 1024);
        const uint16_t* off = info.longBandOffsets;
        std::vector<int8_t> i0(w.filter[0].coefficients, w.filter[0].coefficients + 12);
        // bands 39..49 clipped to 39..40, downward
        DirectAllPole(want.data() + off[40] - 1, StepUp(i0, 4, 12), 12, off[40] - off[39], 1);
        std::vector<int8_t> i2(w.filter[2].coefficients, w.filter[2].coefficients + 4);
        // Filter lengths count down from all 49 bands, not from the clipped top: 49 - 10 - 5 = 34
        // is where filter 2 starts. Bands 34 to 38 fall to the order 0 filter and must stay as
        // they were.
        DirectAllPole(want.data() + off[0], StepUp(i2, 4, 4), 4, off[34] - off[0], 0);
        AacApplyTns(&st.s, &sets.plain, &info);
        for (int i = 0; i < 1024; ++i)
            ASSERT_NEAR(st.s.spectrum[i], want[i], 1e-9 * (1 + std::abs(want[i]))) << i;
    }
    // max_sfb 0: nothing is filtered; no TNS data in the frame: nothing either.
    for (int variant = 0; variant < 2; ++variant) {
        TnsStream st;
        fill(&st);
        st.s.ics.maxSfb = variant == 0 ? 0 : 40;
        st.s.tnsDataPresent = variant == 0 ? 1 : 0;
        st.s.tns->window[0].filters = 1;
        st.s.tns->window[0].resolution = 3;
        // Twenty bands down from 49 reach band 29, below max_sfb 40, so in the second variant this
        // filter would change lines if the missing TNS data were ignored.
        st.s.tns->window[0].filter[0] = {20, 3, 0, {1, 2, -3}};
        std::vector<double> before(st.s.spectrum, st.s.spectrum + 1024);
        AacApplyTns(&st.s, &sets.plain, &info);
        // Compared exactly, without a tolerance, because no line may be written at all.
        EXPECT_EQ(std::vector<double>(st.s.spectrum, st.s.spectrum + 1024), before);
    }
    // Short: window 3 only, order 7, its lines at 3 * 128.
    {
        TnsStream st;
        fill(&st);
        st.s.ics.windowSequence = AAC_EIGHT_SHORT;
        st.s.ics.maxSfb = 14;
        AacTnsWindow& w = st.s.tns->window[3];
        w.filters = 1;
        w.resolution = 4;
        w.filter[0] = {14, 7, 0, {-4, 3, -2, 1, 0, -1, 2}};
        std::vector<double> want(st.s.spectrum, st.s.spectrum + 1024);
        std::vector<int8_t> idx(w.filter[0].coefficients, w.filter[0].coefficients + 7);
        // The filter's 14 bands reach down to band 0, so the expected run starts on the window's
        // first line and ends at the lower of max_sfb and the TNS band limit. The other seven
        // windows must come out unchanged.
        const int limit = std::min(14, info.tnsMaxBandsShort);
        DirectAllPole(want.data() + 384, StepUp(idx, 4, 7), 7, info.shortBandOffsets[limit], 0);
        // This case runs through the SSE2 set, while the long cases use the plain one.
        AacApplyTns(&st.s, &sets.sse2, &info);
        for (int i = 0; i < 1024; ++i)
            ASSERT_NEAR(st.s.spectrum[i], want[i], 1e-9 * (1 + std::abs(want[i]))) << i;
    }
}

TEST(AacTns, ParseReadsTheLongAndShortSyntax)
{
    // Long: two filters, resolution 4; filter 0 length 20 order 3, direction 1, compressed
    // (3-bit coefficients); filter 1 length 5 order 0.
    aactest::BitWriter w;
    w.Put(2, 2);
    w.Put(1, 1);
    // Six bits of length and five of order in one write: 20 * 32 + 3 = 643.
    w.Put((20 << 5) | 3, 11);
    w.Put(0b11, 2);
    w.Put(0b100, 3);  // -4
    w.Put(0b011, 3);  // 3
    w.Put(0b111, 3);  // -1
    // With order 0 nothing else follows for this filter, which ends the long data after 2 + 1 + 11
    // + 2 + 9 + 11 = 36 bits.
    w.Put((5 << 5) | 0, 11);
    // Short: window 0 without filters, window 1 with one of order 7 from a resolution-4,
    // compressed set (3-bit indices), the rest without.
    w.Put(0, 1);
    w.Put(1, 1);
    w.Put(1, 1);
    // Short windows have narrower fields, four bits of length and three of order.
    w.Put((9 << 3) | 7, 7);
    w.Put(0b01, 2);
    for (int i = 0; i < 7; ++i)
        w.Put(static_cast<uint32_t>(i + 4) & 7, 3);  // -4 .. 2
    for (int i = 0; i < 6; ++i)
        w.Put(0, 1);
    w.Align();
    const std::string& data = w.Data();
    TmxCheckedBits bits(reinterpret_cast<const uint8_t*>(data.data()), static_cast<int64_t>(data.size()));
    AacTnsData* tns = AacCreateTnsData();
    ASSERT_NE(tns, nullptr);
    // Both parses share one reader, so the short one starts wherever the long one stopped, and a
    // wrong length in the first spoils the second.
    AacParseTnsLong(tns, &bits);
    EXPECT_EQ(tns->window[0].filters, 2);
    // Compression shortens only the coded width; the resolution stays 4 because dequantisation
    // depends on it.
    EXPECT_EQ(tns->window[0].resolution, 4);
    EXPECT_EQ(tns->window[0].filter[0].length, 20);
    EXPECT_EQ(tns->window[0].filter[0].order, 3);
    EXPECT_EQ(tns->window[0].filter[0].direction, 1);
    EXPECT_EQ(tns->window[0].filter[0].coefficients[0], -4);
    EXPECT_EQ(tns->window[0].filter[0].coefficients[1], 3);
    EXPECT_EQ(tns->window[0].filter[0].coefficients[2], -1);
    EXPECT_EQ(tns->window[0].filter[1].length, 5);
    EXPECT_EQ(tns->window[0].filter[1].order, 0);
    AacParseTnsShort(tns, &bits);
    // The long parse left 2 here, so this also shows that the short parse overwrites the count of
    // a window without filters.
    EXPECT_EQ(tns->window[0].filters, 0);
    EXPECT_EQ(tns->window[1].filters, 1);
    EXPECT_EQ(tns->window[1].resolution, 4);
    EXPECT_EQ(tns->window[1].filter[0].length, 9);
    EXPECT_EQ(tns->window[1].filter[0].order, 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(tns->window[1].filter[0].coefficients[i], i - 4);
    EXPECT_FALSE(bits.Overrun());
    // 36 bits of long data and 39 of short: 1 for window 0, 1 + 1 + 7 + 2 + 21 for window 1 and 6
    // for the rest. The padding to 80 bits must stay unread.
    EXPECT_EQ(bits.Position(), 75);
    AacDestroyTnsData(tns);
}
