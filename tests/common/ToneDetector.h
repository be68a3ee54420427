// Goertzel tone detection for suites that check which sound came through a call: the power of one
// frequency in a block of 8 kHz samples, and whether a tone stands out of its neighbourhood (the
// power at the tone against the strongest of a few bins around it, away from its own leakage).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace mireltest {

// Power of `frequency` (Hz) in samples[begin, begin + count) at `rate` samples a second.
inline double GoertzelPower(const std::vector<int16_t>& samples, size_t begin, size_t count, double frequency,
                            double rate = 8000)
{
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / rate);
    double s1 = 0, s2 = 0;
    const size_t end = std::min(samples.size(), begin + count);
    for (size_t i = begin; i < end; ++i) {
        const double s0 = samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// How many dB the tone at `frequency` stands over the strongest of the bins 150, 250 and 350 Hz
// below and above it, in a block of `count` samples from `begin`. Very negative for silence.
inline double ToneMarginDb(const std::vector<int16_t>& samples, size_t begin, size_t count, double frequency)
{
    const double tone = GoertzelPower(samples, begin, count, frequency);
    double around = 1e-9;
    for (double offset : {150.0, 250.0, 350.0})
        for (double sign : {-1.0, 1.0})
            around = std::max(around, GoertzelPower(samples, begin, count, frequency + sign * offset));
    return tone <= 0 ? -300 : 10 * std::log10(tone / around);
}

// The number of 100 ms blocks in which the tone stands at least `marginDb` over its neighbours and
// is loud enough to be heard (an RMS of at least `minRms` at that frequency).
inline int BlocksWithTone(const std::vector<int16_t>& samples, double frequency, double marginDb = 20,
                          double minRms = 100)
{
    constexpr size_t kBlock = 800;
    int found = 0;
    for (size_t begin = 0; begin + kBlock <= samples.size(); begin += kBlock) {
        // Goertzel power of a sine of amplitude A over N samples is (A N / 2)^2.
        const double amplitude =
            2 * std::sqrt(std::max(0.0, GoertzelPower(samples, begin, kBlock, frequency))) / kBlock;
        if (amplitude / std::sqrt(2.0) >= minRms &&
            ToneMarginDb(samples, begin, kBlock, frequency) >= marginDb)
            ++found;
    }
    return found;
}

}  // namespace mireltest
