// A speech-like test sound for the voice benchmarks: harmonics of a wandering pitch under a
// syllable envelope, with some noise, at 8 kHz.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace benchsupport {

inline std::vector<int16_t> speechLike(int samples)
{
    std::vector<int16_t> out(static_cast<size_t>(samples));
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 300);
    double phase = 0;
    for (int i = 0; i < samples; ++i) {
        const double t = i / 8000.0;
        phase += 2 * M_PI * (120 + 30 * std::sin(2 * M_PI * 0.7 * t)) / 8000.0;
        double v = 0;
        for (int h = 1; h <= 12; ++h)
            v += std::sin(h * phase) / h;
        const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * 3 * t);
        out[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::clamp(6000 * v * envelope + noise(random), -32768.0, 32767.0));
    }
    return out;
}

}  // namespace benchsupport
