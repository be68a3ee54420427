// How the benchmarks that compare with a reference judge a figure: "met" or "MISSED" beside the
// target, for ratios that must reach a floor (speed against the reference's) or stay under a
// ceiling (time against the reference's).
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

}  // namespace benchsupport
