// Measuring the decoder's tables.
//
// The probe frame holds one LSP combination, pitch delay 40 with no adaptive-codebook gain, and the
// fixed-codebook code 0, which puts two pulses on each of positions 0, 1 and 2 and one on 3 and 4
// of every subframe. Decoded twice from a fresh decoder, the second frame's subframes all use the
// combination's filter (no interpolation left), and each subframe from sample 20 on is the filter's
// free ringing, from which its ten coefficients follow exactly. The residual at the pulse positions
// then gives the gain, and tells a decoded frame from a concealed one (which the decoder falls back
// to for combinations it refuses).
#include "platform/evrc/EvrcCodebooks.h"

#include "platform/evrc/EvrcDecoder.h"
#include "platform/evrc/EvrcFrame.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace evrc {

namespace {

constexpr int kProbeGain = 6;
constexpr int kSubframeStart[kSubframes] = {0, 53, 106};

struct Probe
{
    LibraryDecoder decoder;

    // Decodes the combination `lsp` at `gain`; fills `a` and `pulse` (the residual amplitude of a
    // single pulse) and answers whether the frame was decoded as sent.
    bool run(const int lsp[4], int gain, double* a, double* pulse)
    {
        FrameFields f;
        for (int i = 0; i < 4; ++i)
            f.lsp[i] = static_cast<uint16_t>(lsp[i]);
        f.delayCode = 100;
        for (auto& s : f.subframes)
            s.fixedGain = static_cast<uint8_t>(gain);
        uint8_t bytes[kFrameBytes], network[kFrameBytes];
        packFrame(f, bytes);
        toNetworkOrder(bytes, network);
        decoder.reopen();
        double y[2 * kFrameSamples];
        float out[kFrameSamples];
        for (int k = 0; k < 2; ++k) {
            if (!decoder.decode(network, kFrameBytes, out))
                return false;
            for (int i = 0; i < kFrameSamples; ++i)
                y[k * kFrameSamples + i] = out[i];
        }
        bool use[2 * kFrameSamples] = {};
        for (int s : kSubframeStart)
            for (int n = s + 20; n < s + 53; ++n)
                use[kFrameSamples + n] = true;
        if (!fitLpc(y, use, 2 * kFrameSamples, a))
            return false;
        // Residual of every subframe: 2g at 0..2, g at 3..4, nothing from 5 to 52.
        double g = 0, worst = 0;
        for (int s : kSubframeStart) {
            double e[53];
            for (int n = 0; n < 53; ++n) {
                const int at = kFrameSamples + s + n;
                double v = y[at];
                for (int k = 1; k <= kOrder; ++k)
                    v += a[k] * y[at - k];
                e[n] = v;
            }
            const double single = 0.5 * (e[3] + e[4]);
            if (s == 0)
                g = single;
            for (int n = 0; n < 53; ++n) {
                const double want = n < 3 ? 2 * g : (n < 5 ? g : 0.0);
                worst = std::max(worst, std::fabs(e[n] - want));
            }
        }
        *pulse = g;
        return g > 0 && worst < 0.02 * g;
    }

    bool lsps(const int combination[4], double* lsp)
    {
        double a[kOrder + 1], pulse = 0;
        return run(combination, kProbeGain, a, &pulse) && lpcToLsp(a, lsp);
    }
};

void measure(Codebooks& c)
{
    Probe probe;
    if (!probe.decoder.available())
        return;
    // A combination the decoder takes: the first of a few spread ones that decodes as sent.
    static const int kCandidates[][4] = {
        {20, 0, 20, 20}, {20, 60, 17, 60}, {10, 10, 100, 50}, {40, 40, 40, 40}};
    double lsp[kOrder];
    bool found = false;
    for (const auto& candidate : kCandidates) {
        if (probe.lsps(candidate, lsp)) {
            std::copy(candidate, candidate + 4, c.reference);
            found = true;
            break;
        }
    }
    if (!found)
        return;
    for (int g = 0; g < Codebooks::kGains; ++g) {
        double a[kOrder + 1], pulse = 0;
        if (!probe.run(c.reference, g, a, &pulse))
            return;
        c.gains[g] = pulse;
    }
    // Each entry with the other groups at the reference; entries the decoder refuses there (their
    // frequencies cross a neighbour's) are tried again beside the neighbours' lowest and highest
    // entries found so far.
    for (int j = 0; j < Codebooks::kGroups; ++j)
        c.groups[j].assign(static_cast<size_t>(Codebooks::kGroupEntries[j]), Codebooks::Entry());
    auto tryEntry = [&](int j, int i, const int base[4]) {
        int combination[4];
        std::copy(base, base + 4, combination);
        combination[j] = i;
        if (!probe.lsps(combination, lsp))
            return false;
        Codebooks::Entry& e = c.groups[j][static_cast<size_t>(i)];
        e.valid = true;
        for (int k = 0; k < Codebooks::kGroupSize[j]; ++k)
            e.lsp[k] = lsp[Codebooks::kGroupStart[j] + k];
        return true;
    };
    for (int j = 0; j < Codebooks::kGroups; ++j)
        for (int i = 0; i < Codebooks::kGroupEntries[j]; ++i)
            tryEntry(j, i, c.reference);
    for (int pass = 0; pass < 3; ++pass)
        for (int j = 0; j < Codebooks::kGroups; ++j) {
            int roomy[4];
            std::copy(c.reference, c.reference + 4, roomy);
            for (int k = 0; k < Codebooks::kGroups; ++k) {
                if (k == j)
                    continue;
                // Left of j: the entry ending lowest; right of j: the entry starting highest.
                int best = roomy[k];
                double bestValue = k < j ? 1.0 : 0.0;
                for (int i = 0; i < Codebooks::kGroupEntries[k]; ++i) {
                    const Codebooks::Entry& e = c.groups[k][static_cast<size_t>(i)];
                    if (!e.valid)
                        continue;
                    const double v = k < j ? e.lsp[Codebooks::kGroupSize[k] - 1] : e.lsp[0];
                    if ((k < j && v < bestValue) || (k > j && v > bestValue)) {
                        bestValue = v;
                        best = i;
                    }
                }
                roomy[k] = best;
            }
            for (int i = 0; i < Codebooks::kGroupEntries[j]; ++i)
                if (!c.groups[j][static_cast<size_t>(i)].valid)
                    tryEntry(j, i, roomy);
        }
    c.ready = true;
}

}  // namespace

const Codebooks& Codebooks::get()
{
    static Codebooks tables;
    static std::once_flag once;
    std::call_once(once, [] { measure(tables); });
    return tables;
}

}  // namespace evrc
