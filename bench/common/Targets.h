// How the benchmarks judge a figure: "met" or "MISSED" beside the target, for figures that must
// reach a floor (speed against the reference's), stay under a ceiling (time against the
// reference's) or stay inside a band. scripts/bench collects the lines that say "MISSED".
#pragma once

namespace benchsupport {

inline const char* AtLeast(double value, double target)
{
    return value >= target ? "met" : "MISSED";
}

inline const char* AtMost(double value, double target)
{
    return value > 0 && value <= target ? "met" : "MISSED";
}

// For figures that may be zero (retransmissions, underruns): at most the target, zero included.
inline const char* NoMoreThan(double value, double target)
{
    return value >= 0 && value <= target ? "met" : "MISSED";
}

inline const char* Within(double value, double low, double high)
{
    return value >= low && value <= high ? "met" : "MISSED";
}

}  // namespace benchsupport
