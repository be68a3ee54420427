// The filter bank and the sample kernels: FFTs against a naive DFT, the inverse MDCT of every
// window sequence and shape switch against a direct O(N^2) transform with the standard's windows
// and overlap, the plain and SSE2 sets against each other, the PCM rounding, the small kernels'
// formulas, and a sweep with clicks that a test-side forward MDCT with block switching turns into
// spectra and the filter bank back into the same 16-bit PCM.
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/codecs/aac/AacChannelStream.h"
#include "media/vidora/codecs/aac/AacCodec.h"
#include "media/vidora/codecs/aac/AacFilterBank.h"
#include "media/vidora/codecs/aac/AacKernels.h"
#include "media/vidora/codecs/aac/AacTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// The plain set, and the SSE2 set as codec objects get it (with its 256-bit forms on AVX2).
struct KernelSets
{
    // Both sets start value-initialised because later tests compare them whole with memcmp; a slot
    // left by every installer is then null on both sides instead of stray stack bytes.
    AacKernelSet plain{};
    AacKernelSet sse2{};
    KernelSets()
    {
        AacInstallPlainKernels(&plain);
        // The order matters: the SSE2 installer writes over a complete plain set and the 256-bit
        // one over that. The last one's result is ignored, so the fixture can also be built on a
        // processor without AVX2.
        AacInstallPlainKernels(&sse2);
        AacInstallSse2Kernels(&sse2);
        AacInstallAvx2Kernels(&sse2);
    }
    // Index 0 is the plain set and anything else the SSE2 one; the loops over set count 0 and 1
    // and print that number on failure.
    const AacKernelSet* Get(int i) const { return i == 0 ? &plain : &sse2; }
};

// 16-byte aligned doubles, released with the test.
struct AlignedDoubles
{
    double* p;
    // The object owns p and frees it in the destructor. Hand kernels the raw p rather than a copy
    // of the object, since a copy would hold the same pointer and free it a second time.
    explicit AlignedDoubles(size_t n) : p(static_cast<double*>(TmxMallocz(n * sizeof(double)))) {}
    ~AlignedDoubles() { TmxFree(&p); }
    double& operator[](size_t i) { return p[i]; }
};

// ---- the reference: the standard's windows and a direct inverse MDCT ----

double I0(double x)
{
    // Power series of the modified Bessel function: each term is the previous one times
    // (x/2)^2/k^2, so x = 2 gives 1 + 1 + 1/4 + 1/36 and so on. The largest argument used here is
    // 6 pi, about 18.8, whose terms peak near k = 9, so 200 terms go far past double precision.
    double sum = 1, term = 1;
    for (int k = 1; k < 200; ++k) {
        term *= (x / 2) * (x / 2) / (double(k) * k);
        sum += term;
    }
    return sum;
}

// The rising half of the window of transform length n (n/2 values) for shape 0 (sine) or 1 (KBD).
std::vector<double> Rising(int n, int shape)
{
    std::vector<double> w(n / 2);
    if (shape == 0) {
        // Perfect reconstruction needs w[i]^2 + w[n/2-1-i]^2 = 1. It holds here because the
        // mirrored index turns the angle a into pi/2 - a, and the sine into a cosine.
        for (int i = 0; i < n / 2; ++i)
            w[i] = std::sin(M_PI / n * (i + 0.5));
        return w;
    }
    const double alpha = n == 2048 ? 4 : 6;
    // The kernel has one point more than the half window, so it is symmetric about j = n/4. r runs
    // from -1 to 1 inclusive, which keeps the square root real; at both ends it is 0 and the
    // kernel is 1.
    std::vector<double> k(n / 2 + 1);
    double total = 0;
    for (int j = 0; j <= n / 2; ++j) {
        const double r = (j - n / 4.0) / (n / 4.0);
        k[j] = I0(M_PI * alpha * std::sqrt(1 - r * r));
        total += k[j];
    }
    // Each value is the root of a running sum over the total. The last kernel point is never
    // added, so the final value stays just below 1, and by the kernel's symmetry the squares of
    // mirrored values add up to exactly the total, as for the sine shape.
    double sum = 0;
    for (int i = 0; i < n / 2; ++i) {
        sum += k[i];
        w[i] = std::sqrt(sum / total);
    }
    return w;
}

// x(n) = 2/N sum X(k) cos(2 pi / N (n + n0)(k + 1/2)), N = 2 * count.
std::vector<double> DirectImdct(const double* x, int count)
{
    const int n = 2 * count;
    // The phase offset is 512.5 for N = 2048 and 64.5 for N = 256. It places the aliasing so that
    // it cancels between the overlapping halves of neighbouring blocks; the output of a single
    // block still contains it.
    const double n0 = (n / 2.0 + 1) / 2;
    std::vector<double> out(n);
    for (int i = 0; i < n; ++i) {
        double s = 0;
        for (int k = 0; k < count; ++k)
            s += x[k] * std::cos(2 * M_PI / n * (i + n0) * (k + 0.5));
        out[i] = 2.0 / n * s;
    }
    return out;
}

// The window of a frame over its 2048 samples (long sequences).
std::vector<double> LongWindow(int sequence, int previous, int current)
{
    std::vector<double> w(2048, 0.0);
    // The left half takes the shape of the frame before and the right half that of this frame, so
    // that two overlapping slopes always share one shape.
    const auto ll = Rising(2048, previous), lc = Rising(2048, current);
    const auto sp = Rising(256, previous), sc = Rising(256, current);
    for (int i = 0; i < 1024; ++i) {
        // Sequence 3 follows short blocks: 448 zeros, a 128-sample short rise and 448 ones make up
        // the 1024. Index 448 takes sp[0] and index 575 takes sp[127].
        if (sequence == 3)
            w[i] = i < 448 ? 0 : i < 576 ? sp[i - 448] : 1;
        else
            w[i] = ll[i];
        // Sequence 1 leads into short blocks and mirrors that: 448 ones, then the short slope from
        // sc[127] down to sc[0], then 448 zeros.
        if (sequence == 1)
            w[1024 + i] = i < 448 ? 1 : i < 576 ? sc[127 - (i - 448)] : 0;
        else
            w[1024 + i] = lc[1023 - i];
    }
    return w;
}

// The windowed 2048 samples of one frame of 1024 coefficients.
std::vector<double> ReferenceFrame(const double* x, int sequence, int previous, int current)
{
    std::vector<double> z(2048, 0.0);
    if (sequence != 2) {
        const auto t = DirectImdct(x, 1024);
        const auto w = LongWindow(sequence, previous, current);
        for (int i = 0; i < 2048; ++i)
            z[i] = t[i] * w[i];
        return z;
    }
    const auto sp = Rising(256, previous), sc = Rising(256, current);
    // The eight short blocks start at 448 and advance by 128, so the last covers 1344 to 1599 and
    // the samples outside 448 to 1599 stay zero. Only the first block's rise meets the previous
    // frame and takes its shape; the other slopes meet inside this frame.
    for (int win = 0; win < 8; ++win) {
        const auto t = DirectImdct(x + 128 * win, 128);
        for (int i = 0; i < 256; ++i) {
            const double w = i < 128 ? (win == 0 ? sp : sc)[i] : sc[255 - i];
            // Added rather than assigned, because each short block overlaps half of the next one.
            z[448 + 128 * win + i] += t[i] * w;
        }
    }
    return z;
}

// Sequences are 0 for long, 1 for long before short, 2 for eight short and 3 for long after short;
// shape 0 is sine and 1 is KBD.
struct FramePlan
{
    int sequence;
    int shape;
};

// Frames of all four sequences with shape switches, the first with KBD (both its halves KBD), and
// ONLY_LONG with KBD before LONG_START with sine (KBD long left half, sine short right half).
const FramePlan kFrames[] = {{0, 1}, {0, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 1},
                             {0, 1}, {1, 0}, {2, 0}, {3, 1}, {0, 1}};

AacStreamInfo MonoInfo()
{
    AacStreamInfo info{};
    info.frameLength = 1024;
    AacInstallBandTables(&info, 4, 2);
    info.channels = 1;
    return info;
}

// One decoder channel with its buffers and filter bank. Set replaces the coefficients and window
// fields but leaves filterBank alone, so the overlap passes from frame to frame: feed one object
// its frames in order, and use a new object for each independent run.
struct SynthesisChannel
{
    AacChannelStream stream{};
    SynthesisChannel()
    {
        stream.spectrum = static_cast<double*>(TmxMallocz(1024 * sizeof(double)));
        stream.time = static_cast<double*>(TmxMallocz(1024 * sizeof(double)));
        stream.filterBank = AacCreateFilterBank();
    }
    ~SynthesisChannel() { AacReleaseChannelStream(&stream); }
    void Set(const FramePlan& f, const double* coefficients)
    {
        stream.ics.windowSequence = static_cast<uint8_t>(f.sequence);
        stream.ics.windowShape = static_cast<uint8_t>(f.shape);
        // Any non-zero value makes the synthesis use the spectrum; with 0 it takes the path
        // without spectral data, which has a test of its own. All 1024 coefficients are filled
        // whatever this says.
        stream.ics.maxSfb = 1;
        std::memcpy(stream.spectrum, coefficients, 1024 * sizeof(double));
    }
};

// Takes the generator by pointer so that successive calls continue its sequence and give different
// spectra, while the fixed seeds keep each run repeatable.
std::vector<double> RandomSpectrum(std::mt19937* rng, double scale)
{
    std::normal_distribution<double> d(0.0, scale);
    std::vector<double> x(1024);
    for (double& v : x)
        v = d(*rng);
    return x;
}

}  // namespace

TEST(AacFilterBank, FftsMatchANaiveDftWithBothSets)
{
    const KernelSets sets;
    const void* const* tables = AacFilterBankTables();
    for (int l : {512, 64}) {
        const auto* reversal = static_cast<const uint16_t*>(
            tables[l == 512 ? AAC_TABLE_REVERSAL_LONG : AAC_TABLE_REVERSAL_SHORT]);
        const auto* twiddle =
            static_cast<const double*>(tables[l == 512 ? AAC_TABLE_FFT_LONG : AAC_TABLE_FFT_SHORT]);
        std::mt19937 rng(l);
        std::uniform_real_distribution<double> d(-1, 1);
        std::vector<std::complex<double>> x(l);
        for (auto& v : x)
            v = {d(rng), d(rng)};
        for (int set = 0; set < 2; ++set) {
            // The FFT works in place on interleaved real and imaginary parts, so each set needs a
            // freshly filled buffer of 2 l doubles.
            AlignedDoubles work(2 * l);
            for (int k = 0; k < l; ++k) {  // the FFT takes its input in digit-reversed order
                work[2 * k] = x[reversal[k]].real();
                work[2 * k + 1] = x[reversal[k]].imag();
            }
            (l == 512 ? sets.Get(set)->Fft512 : sets.Get(set)->Fft64)(work.p, twiddle);
            double worst = 0, peak = 0;
            for (int k = 0; k < l; ++k) {
                std::complex<double> y = 0;
                for (int n = 0; n < l; ++n)
                    y += x[n] * std::polar(1.0, -2 * M_PI * double(n) * k / l);
                // The largest error is judged against the largest output magnitude, not bin by
                // bin, so a bin that happens to be near zero cannot fail on ordinary rounding.
                worst = std::max(worst, std::abs(y - std::complex<double>(work[2 * k], work[2 * k + 1])));
                peak = std::max(peak, std::abs(y));
            }
            EXPECT_LT(worst / peak, 1e-12) << "length " << l << ", set " << set;
        }
    }
}

TEST(AacFilterBank, EveryWindowSequenceAndShapeSwitchMatchesTheDirectTransform)
{
    const KernelSets sets;
    const AacStreamInfo info = MonoInfo();
    // The spectra are drawn once, before the loop over the sets, so both sets decode the same
    // frames and their outputs can be compared at the end.
    std::mt19937 rng(7);
    std::vector<std::vector<double>> spectra;
    for (size_t f = 0; f < std::size(kFrames); ++f)
        spectra.push_back(RandomSpectrum(&rng, 1000.0));
    std::vector<double> outputs[2];
    for (int set = 0; set < 2; ++set) {
        SynthesisChannel ch;
        std::vector<double> overlap(1024, 0.0);
        // The first frame has no predecessor, so its own shape stands in for the previous one; the
        // filter bank is expected to do the same.
        int previous = kFrames[0].shape;
        for (size_t f = 0; f < std::size(kFrames); ++f) {
            SCOPED_TRACE("set " + std::to_string(set) + ", frame " + std::to_string(f));
            ch.Set(kFrames[f], spectra[f].data());
            // With no PCM pointer and the last argument false the result lands in stream.time as
            // unrounded doubles, which is what allows a limit of 1e-12.
            AacSynthesizeChannel(&ch.stream, nullptr, sets.Get(set), &info, false);
            const auto z = ReferenceFrame(spectra[f].data(), kFrames[f].sequence, previous, kFrames[f].shape);
            previous = kFrames[f].shape;
            double worst = 0, peak = 0;
            for (int i = 0; i < 1024; ++i) {
                // The expected output is the stored second half of the frame before plus the first
                // half of this one. The new second half replaces the stored one only after it has
                // been used.
                const double want = overlap[i] + z[i];
                worst = std::max(worst, std::abs(want - ch.stream.time[i]));
                peak = std::max(peak, std::abs(want));
                overlap[i] = z[1024 + i];
                outputs[set].push_back(ch.stream.time[i]);
            }
            EXPECT_LT(worst / peak, 1e-12);
        }
    }
    // The two sets agree closely sample by sample.
    double worst = 0, peak = 0;
    for (size_t i = 0; i < outputs[0].size(); ++i) {
        worst = std::max(worst, std::abs(outputs[0][i] - outputs[1][i]));
        peak = std::max(peak, std::abs(outputs[0][i]));
    }
    EXPECT_LT(worst / peak, 1e-12);
}

TEST(AacFilterBank, NoSpectralDataOutputsTheOverlapAndClearsIt)
{
    const KernelSets sets;
    AacStreamInfo info = MonoInfo();
    for (int set = 0; set < 2; ++set) {
        std::mt19937 rng(3);
        SynthesisChannel ch, reference;
        const auto x = RandomSpectrum(&rng, 500.0);
        // Both channels first decode the same frame, so each enters the second one with the same
        // non-zero overlap.
        ch.Set({0, 0}, x.data());
        reference.Set({0, 0}, x.data());
        AacSynthesizeChannel(&ch.stream, nullptr, sets.Get(set), &info, false);
        AacSynthesizeChannel(&reference.stream, nullptr, sets.Get(set), &info, false);
        // max_sfb 0 gives what an all-zero spectrum gives, and leaves a zero overlap.
        ch.stream.ics.maxSfb = 0;
        std::vector<double> zeros(1024, 0.0);
        reference.Set({0, 0}, zeros.data());
        AacSynthesizeChannel(&ch.stream, nullptr, sets.Get(set), &info, false);
        AacSynthesizeChannel(&reference.stream, nullptr, sets.Get(set), &info, false);
        for (int i = 0; i < 1024; ++i) {
            ASSERT_NEAR(ch.stream.time[i], reference.stream.time[i], 1e-9) << i;
            // The overlap must be exactly zero, whereas the output may differ by rounding because
            // the reference went through a real transform.
            ASSERT_EQ(ch.stream.filterBank->overlap[i], 0.0);
        }
        // The PCM form writes the overlap at the channel's stride.
        std::vector<int16_t> pcm(2048, 7);
        ch.stream.filterBank->overlap[0] = 2.5;
        ch.stream.filterBank->overlap[1] = -3.5;
        info.channels = 2;
        // Two channels make the stride 2, so writing from index 1 touches the odd samples up to
        // 2047 and leaves the 7 at index 0. The ties 2.5 and -3.5 go to the even 2 and -4.
        AacSynthesizeChannel(&ch.stream, pcm.data() + 1, sets.Get(set), &info, true);
        info.channels = 1;
        EXPECT_EQ(pcm[0], 7);
        EXPECT_EQ(pcm[1], 2);
        EXPECT_EQ(pcm[3], -4);
        EXPECT_EQ(pcm[5], 0);
    }
}

TEST(AacFilterBank, PcmRoundsToEvenClampsAndMapsNanToZero)
{
    const KernelSets sets;
    const double inf = std::numeric_limits<double>::infinity();
    // The cases cover ties, values that only clip after rounding (-32768.6), and values such as
    // 1e300 that no integer type holds, which therefore have to be limited before the conversion.
    const struct
    {
        double in;
        int16_t out;
    } cases[] = {{2.5, 2},         {3.5, 4},          {-2.5, -2},       {-3.5, -4},         {0.49, 0},
                 {40000.0, 32767}, {-1e12, -32768},   {32767.4, 32767}, {-32768.6, -32768}, {inf, 32767},
                 {-inf, -32768},   {std::nan(""), 0}, {1e300, 32767},   {-0.5, 0}};
    AlignedDoubles overlap(8);
    for (const auto& c : cases) {
        EXPECT_EQ(AacToPcm(c.in), c.out) << c.in;
        for (int set = 0; set < 2; ++set) {
            // Four equal samples put the value in every lane of a vector form. The buffer is
            // prefilled with 1, which no case expects, so a sample left unwritten shows up.
            for (int i = 0; i < 4; ++i)
                overlap[i] = c.in;
            int16_t pcm[4] = {1, 1, 1, 1};
            sets.Get(set)->FlushOverlapPcm(pcm, overlap.p, 1, 4);
            for (int16_t v : pcm)
                EXPECT_EQ(v, c.out) << c.in << " set " << set;
        }
    }
    // Time-domain mode: interleaving of the channel list.
    AacChannelStream a{}, b{};
    AlignedDoubles ta(1024), tb(1024);
    // The streams only borrow these buffers; ta and tb free them, so the streams are not passed to
    // AacReleaseChannelStream.
    a.time = ta.p;
    b.time = tb.p;
    ta[0] = 1.5;
    tb[0] = -40000;
    ta[1] = 7;
    tb[1] = std::nan("");
    AacChannelStream* list[2] = {&a, &b};
    std::vector<int16_t> pcm(2048);
    AacWritePcm(nullptr, 2, pcm.data(), list);
    EXPECT_EQ(pcm[0], 2);
    EXPECT_EQ(pcm[1], -32768);
    EXPECT_EQ(pcm[2], 7);
    EXPECT_EQ(pcm[3], 0);
}

TEST(AacKernels, SmallKernelsFollowTheirFormulasInBothSets)
{
    const KernelSets sets;
    for (int set = 0; set < 2; ++set) {
        SCOPED_TRACE(set);
        const AacKernelSet* k = sets.Get(set);
        AlignedDoubles l(8), r(8);
        for (int i = 0; i < 8; ++i)
            l[i] = i + 1;
        // The third argument is a position in quarter powers of two that attenuates, and the
        // fourth a sign flag where 0 negates. With l[3] = 4, position 0 gives 4 or -4 and position
        // 4 gives 4 * 2^-1 = 2.
        k->IntensityStereo(l.p, r.p, 0, 1, 8);
        EXPECT_EQ(r[3], 4.0);
        k->IntensityStereo(l.p, r.p, 0, 0, 8);
        EXPECT_EQ(r[3], -4.0);
        k->IntensityStereo(l.p, r.p, 4, 1, 8);
        EXPECT_EQ(r[3], 2.0);
        for (int i = 0; i < 8; ++i)
            r[i] = 0;
        // With scale 3 a gain step is a factor of 2, and gain -1 doubles: 0 + 2 * 3 = 6. With
        // scale 0 a step is 2^(1/8), so gain 8 halves, and the sign flag subtracts: 6 - 0.5 * 3 =
        // 4.5.
        k->CouplingAddScaled(l.p, r.p, 3, -1, 0, 8);
        EXPECT_EQ(r[2], 6.0);
        k->CouplingAddScaled(l.p, r.p, 0, 8, 1, 8);
        EXPECT_EQ(r[2], 4.5);
        // Continues from the values left above, l[2] = 3 and r[2] = 4.5: the sum is 7.5 and the
        // difference -1.5. Reordering these calls changes the expected numbers.
        k->MsStereo(l.p, r.p, 4);
        EXPECT_EQ(l[2], 7.5);
        EXPECT_EQ(r[2], -1.5);
        uint32_t state = 0;
        AlignedDoubles noise(8);
        const double energy = k->NoiseGenerate(&state, noise.p, 8);
        EXPECT_EQ(noise[0], 1013904223.0);
        EXPECT_EQ(noise[1], 1196435762.0);
        double sum = 0;
        for (int i = 0; i < 8; ++i)
            sum += noise[i] * noise[i];
        EXPECT_NEAR(energy, sum, sum * 1e-15);
        AlignedDoubles scaled(8);
        // The energy returned by the generator is the normaliser, so the scaled band has the
        // requested energy whatever noise was drawn.
        k->NoiseScaleCopy(noise.p, scaled.p, energy, 8, 8);
        double e2 = 0;
        for (int i = 0; i < 8; ++i)
            e2 += scaled[i] * scaled[i];
        EXPECT_NEAR(e2, 16.0, 1e-12);  // (2^(8/4))^2
    }
    // The same sequence from both sets, and the identifier by processor flags.
    uint32_t s0 = 5, s1 = 5;
    AlignedDoubles a(16), b(16);
    sets.plain.NoiseGenerate(&s0, a.p, 16);
    sets.sse2.NoiseGenerate(&s1, b.p, 16);
    EXPECT_EQ(s0, s1);
    EXPECT_EQ(std::memcmp(a.p, b.p, 16 * sizeof(double)), 0);
    AacKernelSet none{};
    EXPECT_EQ(AacInstallKernelsFor(&none, 0), AAC_KERNEL_SET_PLAIN);
    EXPECT_EQ(std::memcmp(&none, &sets.plain, sizeof none), 0);
    // The SSE2 identifier also covers the 256-bit forms: the set compared with here has been
    // through the AVX2 installer too.
    EXPECT_EQ(AacInstallKernelsFor(&none, 0x10), AAC_KERNEL_SET_SSE2);
    EXPECT_EQ(std::memcmp(&none, &sets.sse2, sizeof none), 0);
    // Saturating exponents: no wrapped or corrupted doubles.
    EXPECT_EQ(AacPow2Quarter(-5), std::pow(2.0, -1.25));
    // The function gives 2^(x/4), so 40000 asks for 2^10000, far above the double range, and
    // -40000 for a value far below it. The results must be infinity and zero.
    EXPECT_EQ(AacPow2Quarter(40000), std::numeric_limits<double>::infinity());
    EXPECT_EQ(AacPow2Quarter(-40000), 0.0);
    EXPECT_EQ(AacPow2Eighth(-8), 0.5);
}

// The 256-bit twiddles, FFTs and long windows against the SSE2 forms they replace: the same bits, for
// values in range, beyond the PCM range and NaN, into PCM at a stride and into doubles.
TEST(AacKernels, The256BitFormsGiveTheSse2FormsBitsExactly)
{
    AacKernelSet sse2{}, wide{};
    AacInstallPlainKernels(&sse2);
    ASSERT_TRUE(AacInstallSse2Kernels(&sse2));
    // Starting from a copy leaves every kernel without a 256-bit form identical in both sets.
    wide = sse2;
    if (!AacInstallAvx2Kernels(&wide))
        GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 random(7);
    std::normal_distribution<double> value(0.0, 20000.0);
    const void* const* t = AacFilterBankTables();
    for (const int l : {512, 64}) {
        AlignedDoubles a(2 * l), b(2 * l);
        for (int i = 0; i < 2 * l; ++i)
            a[i] = b[i] = value(random);
        const auto* twiddle =
            static_cast<const double*>(t[l == 512 ? AAC_TABLE_FFT_LONG : AAC_TABLE_FFT_SHORT]);
        (l == 512 ? sse2.Fft512 : sse2.Fft64)(a.p, twiddle);
        (l == 512 ? wide.Fft512 : wide.Fft64)(b.p, twiddle);
        // Compared as bytes because == would accept 0.0 for -0.0 and reject equal NaNs.
        EXPECT_EQ(std::memcmp(a.p, b.p, 2 * l * sizeof(double)), 0) << l << "-point FFT";
    }
    for (const int n : {1024, 128}) {
        const bool isLong = n == 1024;
        const auto* reversal =
            static_cast<const uint16_t*>(t[isLong ? AAC_TABLE_REVERSAL_LONG : AAC_TABLE_REVERSAL_SHORT]);
        const auto* pre = static_cast<const double*>(t[isLong ? AAC_TABLE_PRE_LONG : AAC_TABLE_PRE_SHORT]);
        const auto* post = static_cast<const double*>(t[isLong ? AAC_TABLE_POST_LONG : AAC_TABLE_POST_SHORT]);
        AlignedDoubles x(n), workA(n), workB(n), outA(n), outB(n);
        for (int i = 0; i < n; ++i)
            x[i] = value(random);
        sse2.ImdctPreTwiddle(workA.p, x.p, reversal, pre, n);
        wide.ImdctPreTwiddle(workB.p, x.p, reversal, pre, n);
        EXPECT_EQ(std::memcmp(workA.p, workB.p, n * sizeof(double)), 0) << n << " before the FFT";
        sse2.ImdctPostTwiddle(outA.p, workA.p, post, n);
        // Both forms get workA, so a difference in the first stage cannot carry over into this
        // check. Skipping the FFT in between does no harm, as only equality matters.
        wide.ImdctPostTwiddle(outB.p, workA.p, post, n);
        EXPECT_EQ(std::memcmp(outA.p, outB.p, n * sizeof(double)), 0) << n << " after the FFT";
    }
    const auto* left = static_cast<const double*>(t[AAC_TABLE_SINE_LONG]);
    const auto* right = static_cast<const double*>(t[AAC_TABLE_KBD_LONG]);
    AlignedDoubles y(1024), overlapA(1024), overlapB(1024), outA(1024), outB(1024);
    for (int i = 0; i < 1024; ++i) {
        // Every 97th value is scaled to around 2e10, beyond 16-bit and 32-bit integers alike, to
        // exercise the clamping.
        y[i] = value(random) * (i % 97 == 0 ? 1e6 : 1.0);
        overlapA[i] = overlapB[i] = value(random);
    }
    y[5] = std::numeric_limits<double>::quiet_NaN();
    // Stride 6 from offset 2 ends at index 6140 of 6144; the prefilled 7s expose a write to any
    // other position.
    std::vector<int16_t> pcmA(6 * 1024, 7), pcmB(6 * 1024, 7);
    // Each call leaves its overlap for the next, with the window shapes swapped between the two,
    // so the second round starts from overlaps that the kernels themselves produced.
    for (int round = 0; round < 2; ++round) {
        sse2.WindowLongPcm(pcmA.data() + 2, overlapA.p, y.p, left, right, 6, 1024);
        wide.WindowLongPcm(pcmB.data() + 2, overlapB.p, y.p, left, right, 6, 1024);
        EXPECT_EQ(pcmA, pcmB);
        EXPECT_EQ(std::memcmp(overlapA.p, overlapB.p, 1024 * sizeof(double)), 0);
        sse2.WindowLong(outA.p, overlapA.p, y.p, right, left, 1024);
        wide.WindowLong(outB.p, overlapB.p, y.p, right, left, 1024);
        EXPECT_EQ(std::memcmp(outA.p, outB.p, 1024 * sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(overlapA.p, overlapB.p, 1024 * sizeof(double)), 0);
    }
}

TEST(AacKernels, TheCodecTakesThePlainSetWhenForcedAndTheSse2SetOtherwise)
{
    CodecTable* table = TAAC_Init();
    ASSERT_NE(table, nullptr);
    AacForcePlainKernels(true);
    auto* plain = static_cast<AacCodec*>(table->Create());
    // The switch is turned off straight after Create so that it does not reach the second codec or
    // later tests. The checks below run after that, so they also show that a codec keeps the set
    // it was created with.
    AacForcePlainKernels(false);
    auto* own = static_cast<AacCodec*>(table->Create());
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(own, nullptr);
    const KernelSets sets;
    EXPECT_EQ(plain->kernelSetId, AAC_KERNEL_SET_PLAIN);
    EXPECT_EQ(std::memcmp(&plain->kernels, &sets.plain, sizeof sets.plain), 0);
    EXPECT_EQ(own->kernelSetId, AAC_KERNEL_SET_SSE2);  // every x86-64 processor has SSE2
    EXPECT_EQ(std::memcmp(&own->kernels, &sets.sse2, sizeof sets.sse2), 0);
    table->Destroy(plain);
    table->Destroy(own);
    TAAC_Close(table);
}

namespace {

// The forward MDCT of the windowed 2048 (or 256) samples z: X(k) = 2 sum z(n) cos(2 pi / N (n + n0)
// (k + 1/2)), the standard's analysis, with the cosines from one table.
void ForwardMdct(const double* z, int n, double* out)
{
    static std::vector<double> cosLong, cosShort;
    // There are two cached tables and the choice only tests for 2048, so n must be 2048 or 256;
    // another length would reuse a short table of the wrong size.
    std::vector<double>& table = n == 2048 ? cosLong : cosShort;
    if (table.empty()) {
        table.resize(4 * n);
        for (int m = 0; m < 4 * n; ++m)
            table[m] = std::cos(2 * M_PI * m / (4.0 * n));
    }
    const int twoN0 = n / 2 + 1;  // 2 n0
    for (int k = 0; k < n / 2; ++k) {
        double s = 0;
        // Writing the phase as (2i + 2 n0)(2k + 1) over 4n makes it an integer, so a table of 4n
        // cosines covers every case by the remainder. For n = 256 and i = k = 0 the index is 129
        // of 1024.
        for (int i = 0; i < n; ++i)
            s += z[i] * table[(static_cast<int64_t>(2 * i + twoN0) * (2 * k + 1)) % (4 * n)];
        out[k] = 2 * s;
    }
}

}  // namespace

TEST(AacFilterBank, ASweepWithClicksComesBackAsTheSamePcmThroughBlockSwitching)
{
    const KernelSets sets;
    const AacStreamInfo info = MonoInfo();
    const int frames = 22;
    std::vector<double> input(size_t(frames + 1) * 1024, 0.0);
    const int clicks[] = {5000, 12300, 19000};
    for (size_t t = 0; t < input.size(); ++t) {
        const double s = t / 44100.0;
        // The frequency is the derivative of the phase, 200 + 8000 s Hz, and rises to about 4470
        // Hz over the 0.53 seconds. The peaks, clicks included, stay below 32767, so clamping
        // cannot hide an error.
        input[t] = 12000 * std::sin(2 * M_PI * (200 * s + 4000 * s * s));
        for (int c : clicks)
            if (t >= size_t(c) && t < size_t(c) + 4)
                input[t] = 30000;
    }
    auto isShort = [&](int f) {
        // The planning below also asks about the frames before the first and after the last, which
        // count as long.
        if (f < 0 || f >= frames)
            return false;
        // A frame becomes short when a click starts where its short blocks have weight, 448 to
        // 1599 of its 2048 samples. The click at 5000 selects frame 5; the one at 19000 lies in
        // the range of both 18 and 19, so both are short.
        for (int c : clicks)
            if (c >= 1024 * (f - 1) + 448 && c < 1024 * (f - 1) + 1600)
                return true;
        return false;
    };
    std::mt19937 rng(11);
    std::vector<FramePlan> plan;
    int shortFrames = 0;
    for (int f = 0; f < frames; ++f) {
        const int shape = static_cast<int>(rng() & 1);
        // A long frame between two short ones would get sequence 1 and a left slope that does not
        // match, so clicks must be spaced to avoid that. These give short frames 5, 12, 18 and 19.
        const int sequence = isShort(f) ? 2 : isShort(f + 1) ? 1 : isShort(f - 1) ? 3 : 0;
        shortFrames += sequence == 2;
        plan.push_back({sequence, shape});
    }
    ASSERT_GE(shortFrames, 3);
    // Analysis: window each frame's 2048 input samples as the decoder will, then transform.
    std::vector<std::vector<double>> spectra;
    for (int f = 0; f < frames; ++f) {
        const int previous = f == 0 ? plan[0].shape : plan[f - 1].shape;
        std::vector<double> segment(2048, 0.0);
        for (int i = 0; i < 2048; ++i) {
            // Frame f starts 1024 samples before its own block, so frame 0 reaches back to -1024,
            // where the input counts as silence.
            const int64_t t = int64_t(1024) * (f - 1) + i;
            segment[i] = t >= 0 && t < int64_t(input.size()) ? input[t] : 0.0;
        }
        std::vector<double> x(1024, 0.0);
        if (plan[f].sequence != 2) {
            const auto w = LongWindow(plan[f].sequence, previous, plan[f].shape);
            for (int i = 0; i < 2048; ++i)
                segment[i] *= w[i];
            ForwardMdct(segment.data(), 2048, x.data());
        } else {
            const auto sp = Rising(256, previous), sc = Rising(256, plan[f].shape);
            for (int win = 0; win < 8; ++win) {
                double z[256];
                for (int i = 0; i < 256; ++i)
                    z[i] = segment[448 + 128 * win + i] * (i < 128 ? (win == 0 ? sp : sc)[i] : sc[255 - i]);
                ForwardMdct(z, 256, x.data() + 128 * win);
            }
        }
        spectra.push_back(x);
    }
    std::vector<int16_t> pcm[2];
    for (int set = 0; set < 2; ++set) {
        SynthesisChannel ch;
        pcm[set].resize(size_t(frames) * 1024);
        for (int f = 0; f < frames; ++f) {
            ch.Set(plan[f], spectra[f].data());
            AacSynthesizeChannel(&ch.stream, pcm[set].data() + 1024 * f, sets.Get(set), &info, true);
        }
        // FramePlan f gives the input from 1024 (f - 1); the first frame only the fade-in.
        int worst = 0;
        // Output block f + 1 completes the input from 1024 f, hence the shift by 1024. A
        // difference of 1 is allowed because a tiny transform error near a half can round the
        // other way.
        for (int t = 0; t < (frames - 1) * 1024; ++t)
            worst = std::max(worst, std::abs(pcm[set][1024 + t] - AacToPcm(input[t])));
        EXPECT_LE(worst, 1) << "set " << set;
    }
    // Between the two sets even that one step is not allowed: the rounded PCM must be identical.
    EXPECT_EQ(pcm[0], pcm[1]);
}
