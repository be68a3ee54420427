// The encoder.
#include "platform/evrc/EvrcEncoder.h"

#include "platform/evrc/EvrcCodebooks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace evrc {

namespace {

constexpr int kSubframeLength[kSubframes] = {53, 53, 54};
constexpr double kInterpolation[kSubframes] = {1.0 / 6, 1.0 / 2, 5.0 / 6};
constexpr double kWeightNumerator = 0.9;
constexpr double kWeightDenominator = 0.6;
// Adjacent quantised LSPs keep at least this distance (80 Hz): the decoder conceals frames whose
// neighbouring frequencies come closer than about 0.008.
constexpr double kMinLspGap = 0.01;
constexpr int kMaxSubframe = 54;
// Adaptive-codebook gains per index.
constexpr double kAdaptiveGains[8] = {0.0, 0.3, 0.55, 0.7, 0.8, 0.9, 1.0, 1.2};
// Delays the encoder uses: longer than a subframe and the interpolation's reach, so that the
// adaptive codebook reads only excitation already made and the decoder's fixed-codebook pitch
// sharpening stays out of the subframe; a shorter pitch period goes as a multiple in range. The
// delay moves by at most 15 a frame.
constexpr int kMinUsedDelay = 58;
constexpr int kMaxDelayStep = 15;

// A sixth-order Butterworth high-pass at 120 Hz for 8 kHz input as three biquads (the bilinear
// transform of each pole pair), which removes hum and DC below the speech band.
struct Biquad
{
    float b0, b1, b2, a1, a2;
};

struct HighPass
{
    Biquad sections[3];
    HighPass()
    {
        const double w0 = 2.0 * kPi * 120.0 / 8000.0;
        for (int k = 0; k < 3; ++k) {
            const double q = 1.0 / (2.0 * std::sin((2 * k + 1) * kPi / 12.0));
            const double alpha = std::sin(w0) / (2.0 * q);
            const double c = std::cos(w0);
            const double a0 = 1.0 + alpha;
            sections[k] = {static_cast<float>((1.0 + c) / 2.0 / a0), static_cast<float>(-(1.0 + c) / a0),
                           static_cast<float>((1.0 + c) / 2.0 / a0), static_cast<float>(-2.0 * c / a0),
                           static_cast<float>((1.0 - alpha) / a0)};
        }
    }
};

const HighPass& highPass()
{
    static const HighPass filter;
    return filter;
}

// The analysis window over the 240 samples: a rising half Hann window up to sample 200, then a
// falling quarter cosine, so that the frame's end weighs most (its LSPs are those of the frame's
// last subframe's end).
struct Window
{
    double w[Encoder::kAnalysisSamples];
    Window()
    {
        constexpr int kPeak = 200;
        for (int i = 0; i < Encoder::kAnalysisSamples; ++i)
            w[i] = i < kPeak ? 0.54 - 0.46 * std::cos(kPi * i / kPeak)
                             : std::cos(0.5 * kPi * (i - kPeak) / (Encoder::kAnalysisSamples - kPeak));
    }
};

const Window& window()
{
    static const Window w;
    return w;
}

// Eight-tap windowed-sinc interpolation between samples -3 and 4, per 1/128 of a sample.
struct Interpolator
{
    static constexpr int kSteps = 128;
    double taps[kSteps + 1][8];
    Interpolator()
    {
        for (int step = 0; step <= kSteps; ++step) {
            const double f = static_cast<double>(step) / kSteps;
            for (int k = -3; k <= 4; ++k) {
                const double x = k - f;
                const double w = 0.54 + 0.46 * std::cos(kPi * x / 4.5);
                taps[step][k + 3] = (std::fabs(x) < 1e-9 ? 1.0 : std::sin(kPi * x) / (kPi * x)) * w;
            }
        }
    }
};

const Interpolator& interpolator()
{
    static const Interpolator table;
    return table;
}

void interpolate(const double* from, const double* to, double alpha, double* out)
{
    for (int i = 0; i < kOrder; ++i)
        out[i] = (1 - alpha) * from[i] + alpha * to[i];
}

void expand(const double* a, double gamma, double* out)
{
    double g = 1;
    for (int i = 0; i <= kOrder; ++i, g *= gamma)
        out[i] = a[i] * g;
}

// One pulse of the fixed codebook: position in the subframe and sign.
struct Pulse
{
    int position;
    int sign;
};

// The 35-bit code of the pulses (two each on tracks 0 to 2, one each on 3 and 4; rotation 0).
// For a track's pair the position indices p1, p2 (0..10) go as p1 * 11 + p2 with p1's sign; p2
// has the same sign when p1 <= p2 and the other sign when p1 > p2.
uint64_t pulseCode(const Pulse* pulses)
{
    uint64_t code = 0;
    for (int t = 0; t < 3; ++t) {
        Pulse a = pulses[2 * t], b = pulses[2 * t + 1];
        const int pa = a.position / 5, pb = b.position / 5;
        int p1, p2, sign;
        if (a.sign == b.sign) {
            p1 = std::min(pa, pb);
            p2 = std::max(pa, pb);
            sign = a.sign;
        } else {
            p1 = std::max(pa, pb);
            p2 = std::min(pa, pb);
            sign = pa > pb ? a.sign : b.sign;
        }
        const int shift = 27 - 8 * t;
        code |= static_cast<uint64_t>(p1 * 11 + p2) << shift;
        if (sign < 0)
            code |= 1ull << (shift + 7);
    }
    const Pulse& t3 = pulses[6];
    const Pulse& t4 = pulses[7];
    code |= static_cast<uint64_t>((t3.position / 5) * 11 + t4.position / 5);
    if (t4.sign < 0)
        code |= 1ull << 7;
    if (t3.sign < 0)
        code |= 1ull << 8;
    return code;
}

}  // namespace

void Encoder::reset()
{
    std::memset(highPass_, 0, sizeof highPass_);
    std::memset(analysis_, 0, sizeof analysis_);
    std::memset(synthesis_, 0, sizeof synthesis_);
    std::memset(weightIn_, 0, sizeof weightIn_);
    std::memset(weightOut_, 0, sizeof weightOut_);
    std::memset(excitation_, 0, sizeof excitation_);
    delay_ = 40;
    const Codebooks& books = Codebooks::get();
    for (int j = 0; j < Codebooks::kGroups; ++j) {
        lspIndex_[j] = static_cast<uint16_t>(books.reference[j]);
        for (int k = 0; k < Codebooks::kGroupSize[j]; ++k) {
            const double v = books.ready ? books.groups[j][static_cast<size_t>(books.reference[j])].lsp[k]
                                         : (Codebooks::kGroupStart[j] + k + 1) / 22.0;
            quantisedLsp_[Codebooks::kGroupStart[j] + k] = v;
            lsp_[Codebooks::kGroupStart[j] + k] = v;
        }
    }
}

void Encoder::analyse(double* lsp) const
{
    double x[kAnalysisSamples];
    for (int i = 0; i < kAnalysisSamples; ++i)
        x[i] = analysis_[i] * window().w[i];
    double r[kOrder + 1];
    for (int k = 0; k <= kOrder; ++k) {
        double s = 0;
        for (int i = k; i < kAnalysisSamples; ++i)
            s += x[i] * x[i - k];
        // Lag window (about 60 Hz of smoothing) against over-sharp formants.
        const double f = 2 * kPi * 60.0 * k / 8000.0;
        r[k] = s * std::exp(-0.5 * f * f);
    }
    r[0] = r[0] * 1.0001 + 1e-3;  // a floor keeps silence well conditioned
    double a[kOrder + 1], expanded[kOrder + 1];
    levinson(r, a);
    expand(a, 0.994, expanded);
    if (!lpcToLsp(expanded, lsp))
        std::copy(lsp_, lsp_ + kOrder, lsp);
}

void Encoder::quantise(const double* lsp, FrameFields& fields, double* quantised)
{
    const Codebooks& books = Codebooks::get();
    if (!books.ready) {
        for (int j = 0; j < 4; ++j)
            fields.lsp[j] = lspIndex_[j];
        std::copy(quantisedLsp_, quantisedLsp_ + kOrder, quantised);
        return;
    }
    // Group by group, nearest entry (weighted toward close pairs, where the ear hears formants)
    // that starts above the previous group's last frequency.
    double weight[kOrder];
    for (int i = 0; i < kOrder; ++i) {
        const double below = i == 0 ? lsp[0] : lsp[i] - lsp[i - 1];
        const double above = i == kOrder - 1 ? 0.5 - lsp[i] : lsp[i + 1] - lsp[i];
        weight[i] = 1.0 / std::max(1e-3, std::min(below, above));
    }
    double floor = 0.0;
    for (int j = 0; j < Codebooks::kGroups; ++j) {
        const int start = Codebooks::kGroupStart[j], size = Codebooks::kGroupSize[j];
        int best = -1;
        double bestError = 0;
        for (int i = 0; i < Codebooks::kGroupEntries[j]; ++i) {
            const Codebooks::Entry& e = books.groups[j][static_cast<size_t>(i)];
            if (!e.valid || e.lsp[0] < floor + kMinLspGap)
                continue;
            double err = 0;
            for (int k = 0; k < size; ++k)
                err += weight[start + k] * (e.lsp[k] - lsp[start + k]) * (e.lsp[k] - lsp[start + k]);
            if (best < 0 || err < bestError) {
                best = i;
                bestError = err;
            }
        }
        if (best < 0) {
            // Nothing fits above the floor: the previous frame's spectrum as a whole.
            for (int g = 0; g < 4; ++g)
                fields.lsp[g] = lspIndex_[g];
            std::copy(quantisedLsp_, quantisedLsp_ + kOrder, quantised);
            return;
        }
        fields.lsp[j] = static_cast<uint16_t>(best);
        const Codebooks::Entry& e = books.groups[j][static_cast<size_t>(best)];
        for (int k = 0; k < size; ++k)
            quantised[start + k] = e.lsp[k];
        floor = e.lsp[size - 1];
    }
}

int Encoder::choosePitch() const
{
    // Open-loop pitch: the lag of the largest normalised autocorrelation of the frame's last 120
    // high-passed samples against the samples before them.
    const float* x = analysis_ + kKeptSamples;
    int best = 0;
    double top = 0;
    for (int lag = kMinDelay; lag <= kMaxDelay; ++lag) {
        double c = 0, e = 0;
        for (int n = 40; n < kFrameSamples; ++n) {
            c += static_cast<double>(x[n]) * x[n - lag];
            e += static_cast<double>(x[n - lag]) * x[n - lag];
        }
        const double v = e > 0 && c > 0 ? c * c / e : 0;
        if (v > top) {
            top = v;
            best = lag;
        }
    }
    if (best == 0)
        return delay_ >= kMinUsedDelay ? delay_ : kMinUsedDelay;
    // The multiple of the period in range nearest the previous delay, then limited in its step.
    int delay = 0;
    for (int m = best; m <= kMaxDelay; m += best)
        if (m >= kMinUsedDelay && (delay == 0 || std::abs(m - delay_) < std::abs(delay - delay_)))
            delay = m;
    if (delay == 0)
        delay = kMaxDelay;
    return std::max(delay_ - kMaxDelayStep, std::min(delay_ + kMaxDelayStep, delay));
}

uint64_t Encoder::searchSubframe(const double* qa, const double* wa, const float* speech, int at, int length,
                                 int delay, uint8_t& adaptiveIndex, uint8_t& gainIndex)
{
    // Weighting filter W(z) = A(z/g1) / A(z/g2) of the unquantised filter.
    double num[kOrder + 1], den[kOrder + 1];
    expand(wa, kWeightNumerator, num);
    expand(wa, kWeightDenominator, den);

    // The decoder's output without excitation, the error it leaves, and that error weighted.
    double zeroOut[kMaxSubframe], target[kMaxSubframe];
    {
        double syn[kOrder], win[kOrder], wout[kOrder];
        std::copy(synthesis_, synthesis_ + kOrder, syn);
        std::copy(weightIn_, weightIn_ + kOrder, win);
        std::copy(weightOut_, weightOut_ + kOrder, wout);
        for (int n = 0; n < length; ++n) {
            double s = 0;
            for (int k = 1; k <= kOrder; ++k)
                s -= qa[k] * syn[k - 1];
            zeroOut[n] = s;
            std::memmove(syn + 1, syn, sizeof(double) * (kOrder - 1));
            syn[0] = s;
            const double e = speech[n] - s;
            double w = e;
            for (int k = 1; k <= kOrder; ++k)
                w += num[k] * win[k - 1] - den[k] * wout[k - 1];
            std::memmove(win + 1, win, sizeof(double) * (kOrder - 1));
            win[0] = e;
            std::memmove(wout + 1, wout, sizeof(double) * (kOrder - 1));
            wout[0] = w;
            target[n] = w;
        }
    }
    (void)zeroOut;

    // Impulse response of W(z) / A^(z) (the synthesis and weighting of one excitation pulse).
    double h[kMaxSubframe];
    {
        double syn[kOrder] = {}, win[kOrder] = {}, wout[kOrder] = {};
        for (int n = 0; n < length; ++n) {
            double s = n == 0 ? 1.0 : 0.0;
            for (int k = 1; k <= kOrder; ++k)
                s -= qa[k] * syn[k - 1];
            std::memmove(syn + 1, syn, sizeof(double) * (kOrder - 1));
            syn[0] = s;
            // The error of a pulse is minus its output; the sign is the same for every pulse.
            double w = s;
            for (int k = 1; k <= kOrder; ++k)
                w += num[k] * win[k - 1] - den[k] * wout[k - 1];
            std::memmove(win + 1, win, sizeof(double) * (kOrder - 1));
            win[0] = s;
            std::memmove(wout + 1, wout, sizeof(double) * (kOrder - 1));
            wout[0] = w;
            h[n] = w;
        }
    }
    // The adaptive codebook: the past excitation along the delay contour, which moves linearly
    // from the previous frame's delay to this one's over the frame, read between samples by an
    // eight-tap windowed sinc; its gain from the table by the weighted error.
    double adaptive[kMaxSubframe] = {};
    adaptiveIndex = 0;
    if (delay_ >= kMinUsedDelay) {
        for (int n = 0; n < length; ++n) {
            const double t = at + n;
            const double d = delay_ + (delay - delay_) * t / kFrameSamples;
            const double pos = kPast + t - d;
            const int i = static_cast<int>(std::floor(pos));
            const double f = pos - i;
            const double* taps = interpolator().taps[static_cast<int>(f * Interpolator::kSteps + 0.5)];
            double acc = 0;
            for (int k = 0; k < 8; ++k)
                acc += excitation_[i - 3 + k] * taps[k];
            adaptive[n] = acc;
        }
        double ya[kMaxSubframe];
        double xy = 0, yy = 0;
        for (int n = 0; n < length; ++n) {
            double s = 0;
            for (int k = 0; k <= n; ++k)
                s += adaptive[k] * h[n - k];
            ya[n] = s;
            xy += target[n] * s;
            yy += s * s;
        }
        double bestCost = 0;
        for (int g = 1; g < 8; ++g) {
            const double cost = kAdaptiveGains[g] * kAdaptiveGains[g] * yy - 2 * kAdaptiveGains[g] * xy;
            if (cost < bestCost) {
                bestCost = cost;
                adaptiveIndex = static_cast<uint8_t>(g);
            }
        }
        for (int n = 0; n < length; ++n)
            target[n] -= kAdaptiveGains[adaptiveIndex] * ya[n];
    }
    const double adaptiveGain = kAdaptiveGains[adaptiveIndex];

    // Correlations: d[n] of the target with the pulse response at n, phi of two responses.
    double d[kMaxSubframe];
    for (int n = 0; n < length; ++n) {
        double s = 0;
        for (int k = n; k < length; ++k)
            s += target[k] * h[k - n];
        d[n] = s;
    }
    // phi(i, j) = sum over k >= max(i, j) of h[k - i] h[k - j]: the first row directly, then each
    // diagonal by phi(i + 1, j + 1) = phi(i, j) - h[L - 1 - i] h[L - 1 - j].
    static thread_local double phi[kMaxSubframe][kMaxSubframe];
    for (int j = 0; j < length; ++j) {
        double s = 0;
        for (int k = j; k < length; ++k)
            s += h[k] * h[k - j];
        phi[0][j] = phi[j][0] = s;
    }
    for (int i = 1; i < length; ++i)
        for (int j = i; j < length; ++j)
            phi[i][j] = phi[j][i] = phi[i - 1][j - 1] - h[length - i] * h[length - j];
    int sign[kMaxSubframe];
    for (int n = 0; n < length; ++n)
        sign[n] = d[n] >= 0 ? 1 : -1;

    // Pulses: slots 0-1 track 0, 2-3 track 1, 4-5 track 2, 6 track 3, 7 track 4. Greedy placement
    // of the best slot and position by (correlation)^2 / energy, then two passes that move each
    // pulse to its best position with the others in place. `cross[n]` is the correlation of a
    // pulse at n with the pulses placed, so each candidate costs O(1).
    constexpr int kPulses = 8;
    static const int kTrack[kPulses] = {0, 0, 1, 1, 2, 2, 3, 4};
    Pulse pulses[kPulses];
    bool placed[kPulses] = {};
    double corr = 0, energy = 0, cross[kMaxSubframe] = {};
    auto place = [&](int slot, int n) {
        const int s = sign[n];
        corr += s * d[n];
        energy += phi[n][n] + 2.0 * s * cross[n];
        for (int k = 0; k < length; ++k)
            cross[k] += s * phi[k][n];
        pulses[slot] = {n, s};
        placed[slot] = true;
    };
    auto lift = [&](int slot) {
        const int n = pulses[slot].position, s = pulses[slot].sign;
        for (int k = 0; k < length; ++k)
            cross[k] -= s * phi[k][n];
        energy -= phi[n][n] + 2.0 * s * cross[n];
        corr -= s * d[n];
        placed[slot] = false;
    };
    auto value = [&](int n) {
        const double c = corr + sign[n] * d[n];
        const double e = energy + phi[n][n] + 2.0 * sign[n] * cross[n];
        return e > 0 ? c * c / e : 0.0;
    };
    for (int step = 0; step < kPulses; ++step) {
        int bestSlot = -1, bestPos = 0;
        double best = -1;
        for (int slot = 0; slot < kPulses; ++slot) {
            if (placed[slot] || (slot % 2 == 1 && slot < 6 && !placed[slot - 1]))
                continue;
            for (int p = kTrack[slot]; p < length; p += 5) {
                const double v = value(p);
                if (v > best) {
                    best = v;
                    bestSlot = slot;
                    bestPos = p;
                }
            }
        }
        place(bestSlot, bestPos);
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (int slot = 0; slot < kPulses; ++slot) {
            lift(slot);
            double best = -1;
            int bestPos = pulses[slot].position;
            for (int p = kTrack[slot]; p < length; p += 5) {
                const double v = value(p);
                if (v > best) {
                    best = v;
                    bestPos = p;
                }
            }
            place(slot, bestPos);
        }
    }

    // The code's filtered contribution and its gain from the table.
    double code[kMaxSubframe] = {};
    for (const Pulse& p : pulses)
        code[p.position] += p.sign;
    double y[kMaxSubframe];
    for (int n = 0; n < length; ++n) {
        double s = 0;
        for (int k = 0; k <= n; ++k)
            s += code[k] * h[n - k];
        y[n] = s;
    }
    double xy = 0, yy = 0;
    for (int n = 0; n < length; ++n) {
        xy += target[n] * y[n];
        yy += y[n] * y[n];
    }
    const Codebooks& books = Codebooks::get();
    gainIndex = 0;
    double bestCost = 0;
    for (int g = 0; g < Codebooks::kGains; ++g) {
        const double gain = books.ready ? books.gains[g] : 0.0;
        const double cost = gain * gain * yy - 2 * gain * xy;
        if (g == 0 || cost < bestCost) {
            bestCost = cost;
            gainIndex = static_cast<uint8_t>(g);
        }
    }
    const double gain = books.ready ? books.gains[gainIndex] : 0.0;

    // The decoder's state after this subframe: its output and the weighted error.
    for (int n = 0; n < length; ++n) {
        const double u = adaptiveGain * adaptive[n] + gain * code[n];
        excitation_[kPast + at + n] = u;
        double s = u;
        for (int k = 1; k <= kOrder; ++k)
            s -= qa[k] * synthesis_[k - 1];
        std::memmove(synthesis_ + 1, synthesis_, sizeof(double) * (kOrder - 1));
        synthesis_[0] = s;
        const double e = speech[n] - s;
        double w = e;
        for (int k = 1; k <= kOrder; ++k)
            w += num[k] * weightIn_[k - 1] - den[k] * weightOut_[k - 1];
        std::memmove(weightIn_ + 1, weightIn_, sizeof(double) * (kOrder - 1));
        weightIn_[0] = e;
        std::memmove(weightOut_ + 1, weightOut_, sizeof(double) * (kOrder - 1));
        weightOut_[0] = w;
    }
    return pulseCode(pulses);
}

void Encoder::encode(const int16_t samples[kFrameSamples], uint8_t frame[kFrameBytes])
{
    // Float without scaling, high-passed in place, after the kept samples.
    float* current = analysis_ + kKeptSamples;
    for (int i = 0; i < kFrameSamples; ++i)
        current[i] = static_cast<float>(samples[i]);
    for (int k = 0; k < 3; ++k) {
        const Biquad& s = highPass().sections[k];
        float* z = highPass_[k];
        for (int i = 0; i < kFrameSamples; ++i) {
            const float x = current[i];
            const float y = s.b0 * x + z[0];
            z[0] = s.b1 * x - s.a1 * y + z[1];
            z[1] = s.b2 * x - s.a2 * y;
            current[i] = y;
        }
    }

    FrameFields f;
    double lsp[kOrder], quantised[kOrder];
    analyse(lsp);
    quantise(lsp, f, quantised);
    const int delay = choosePitch();
    std::fill(excitation_ + kPast, excitation_ + kPast + kFrameSamples, 0.0);
    f.delayCode = static_cast<uint8_t>(delay - kMinDelay);

    int at = 0;
    for (int s = 0; s < kSubframes; ++s) {
        double q[kOrder], u[kOrder], qa[kOrder + 1], ua[kOrder + 1];
        interpolate(quantisedLsp_, quantised, kInterpolation[s], q);
        interpolate(lsp_, lsp, kInterpolation[s], u);
        lspToLpc(q, qa);
        lspToLpc(u, ua);
        FrameFields::Subframe& sub = f.subframes[s];
        sub.fixedCode = searchSubframe(qa, ua, current + at, at, kSubframeLength[s], delay, sub.adaptiveGain,
                                       sub.fixedGain);
        at += kSubframeLength[s];
    }
    packFrame(f, frame);

    std::copy(lsp, lsp + kOrder, lsp_);
    std::copy(quantised, quantised + kOrder, quantisedLsp_);
    for (int j = 0; j < 4; ++j)
        lspIndex_[j] = f.lsp[j];
    delay_ = delay;
    std::memmove(excitation_, excitation_ + kFrameSamples, sizeof(double) * kPast);
    std::memmove(analysis_, analysis_ + kFrameSamples, sizeof(float) * kKeptSamples);
}

}  // namespace evrc
