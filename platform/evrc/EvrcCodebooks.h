// What the encoder needs to know of the decoder's tables: the line spectral frequencies each index
// of the four split LSP codebooks gives (LSPs 1-2, 3-4, 5-7 and 8-10), and the fixed-codebook gain
// each gain index gives. They are measured once per process from the decoder itself (analysis by
// synthesis): a frame with known pulses is decoded and the all-pole filter that shaped it is
// solved for exactly from the samples between the pulses.
#ifndef MIREL_PLATFORM_EVRC_EVRCCODEBOOKS_H
#define MIREL_PLATFORM_EVRC_EVRCCODEBOOKS_H

#include "platform/evrc/EvrcLpc.h"

#include <vector>

namespace evrc {

struct Codebooks
{
    static constexpr int kGroups = 4;
    static constexpr int kGroupSize[kGroups] = {2, 2, 3, 3};
    static constexpr int kGroupStart[kGroups] = {0, 2, 4, 7};
    static constexpr int kGroupEntries[kGroups] = {64, 64, 512, 128};
    static constexpr int kGains = 32;

    struct Entry
    {
        bool valid = false;
        double lsp[3] = {0, 0, 0};  // normalised frequencies
    };
    std::vector<Entry> groups[kGroups];
    double gains[kGains] = {};    // pulse amplitude per gain index
    int reference[kGroups] = {};  // one combination the decoder takes
    bool ready = false;           // false when the decoder could not be measured

    // The process's tables, measured on first use (thread-safe).
    static const Codebooks& get();
};

}  // namespace evrc

#endif
