// What the EVRC suites share: speech made by espeak-ng and sox at 8 kHz, and the measure of how
// close decoded speech is to its input.
//
// The measure is a log-spectral distance over thirteen 250 Hz bands from 250 to 3500 Hz, per
// 32 ms window (hop 16 ms) of the input's active windows (within 40 dB of its loudest), each band
// with a floor 30 dB under the window's strongest band: a codec that warps the waveform but keeps
// its spectrum scores low where a waveform SNR would not. On espeak-ng speech, sox's GSM 06.10
// round trip scores about 3.5 dB, a copy band-limited to 300-3000 Hz 4.4 dB, and the same speech
// shifted by 200 ms (right spectra at the wrong times) 14.8 dB; kSpeechDistanceBound lies between.
#pragma once

#include "tests/platform/voxcore/PeerPrograms.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace evrctest {

constexpr double kSpeechDistanceBound = 6.0;  // dB

// 8 kHz mono speech of `text`, or nothing when the programs failed (their output in `folder`).
inline std::vector<int16_t> makeSpeech(const std::string& folder, const std::string& text)
{
    const std::string wav = folder + "/speech.wav", raw = folder + "/speech8k.raw";
    if (voxtest::run({"espeak-ng", "-w", wav, text}, folder + "/espeak.log") != 0)
        return {};
    if (voxtest::run({"sox", wav, "-r", "8000", "-c", "1", "-b", "16", "-e", "signed", "-t", "raw", raw},
                     folder + "/sox.log") != 0)
        return {};
    std::ifstream in(raw, std::ios::binary);
    std::vector<int16_t> samples;
    int16_t s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s))
        samples.push_back(s);
    return samples;
}

inline void bandEnergies(const int16_t* x, double* bands)
{
    constexpr int kWindow = 256;
    double power[kWindow / 2 + 1];
    for (int k = 0; k <= kWindow / 2; ++k) {
        std::complex<double> sum = 0;
        for (int n = 0; n < kWindow; ++n) {
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * n / kWindow);
            sum += w * x[n] * std::polar(1.0, -2 * M_PI * k * n / kWindow);
        }
        power[k] = std::norm(sum);
    }
    for (int b = 0; b < 13; ++b) {
        bands[b] = 1.0;
        for (int k = 8 + 8 * b; k < 16 + 8 * b; ++k)  // bins of 31.25 Hz
            bands[b] += power[k];
    }
}

// The mean band log-spectral distance (dB) of `decoded` from `input`, sample-aligned.
inline double spectralDistance(const std::vector<int16_t>& input, const std::vector<int16_t>& decoded)
{
    const size_t n = std::min(input.size(), decoded.size());
    double loudest = 0;
    for (size_t at = 0; at + 256 <= n; at += 128) {
        double e = 0;
        for (size_t i = 0; i < 256; ++i)
            e += static_cast<double>(input[at + i]) * input[at + i];
        loudest = std::max(loudest, e);
    }
    double total = 0;
    int windows = 0;
    for (size_t at = 0; at + 256 <= n; at += 128) {
        double e = 0;
        for (size_t i = 0; i < 256; ++i)
            e += static_cast<double>(input[at + i]) * input[at + i];
        if (e < loudest * 1e-4)
            continue;
        double a[13], b[13];
        bandEnergies(&input[at], a);
        bandEnergies(&decoded[at], b);
        const double floor = *std::max_element(a, a + 13) * 1e-3;
        double sum = 0;
        for (int k = 0; k < 13; ++k) {
            const double d = 10 * std::log10((a[k] + floor) / (b[k] + floor));
            sum += d * d;
        }
        total += std::sqrt(sum / 13);
        ++windows;
    }
    return windows ? total / windows : 1e9;
}

// The shift of `b` against `a` (0..maxShift) where their normalised correlation peaks, and that
// correlation.
inline int bestShift(const std::vector<int16_t>& a, const std::vector<int16_t>& b, int maxShift,
                     double* correlation)
{
    int best = 0;
    double top = -2;
    for (int shift = 0; shift <= maxShift; ++shift) {
        double ab = 0, aa = 0, bb = 0;
        for (size_t i = 0; i < a.size() && i + static_cast<size_t>(shift) < b.size(); ++i) {
            const double x = a[i], y = b[i + static_cast<size_t>(shift)];
            ab += x * y;
            aa += x * x;
            bb += y * y;
        }
        const double c = aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
        if (c > top) {
            top = c;
            best = shift;
        }
    }
    if (correlation)
        *correlation = top;
    return best;
}

}  // namespace evrctest
