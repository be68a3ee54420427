// The walk over the scalefactor bands of a frame that the spectral tools share: long windows band
// by band; EIGHT_SHORT group by group, each window of a group band by band with the group's
// band entries.
#pragma once

#include "media/vidora/codecs/aac/AacCodec.h"
#include "media/vidora/codecs/aac/AacIcsInfo.h"

// Calls visit(entry, line, width) for every band below max_sfb: entry indexes the per-band arrays
// (group x max_sfb + band), line is the band's first line in the 1024-line spectrum.
template <class Visit>
inline void AacForEachBand(const AacIcsInfo& ics, const AacStreamInfo* info, Visit&& visit)
{
    const int maxSfb = ics.maxSfb;
    if (ics.windowSequence != AAC_EIGHT_SHORT) {
        const uint16_t* offsets = info->longBandOffsets;
        const uint8_t* widths = info->longBandWidths;
        for (int b = 0; b < maxSfb; ++b)
            visit(b, static_cast<int>(offsets[b]), static_cast<int>(widths[b]));
        return;
    }
    const uint8_t* offsets = info->shortBandOffsets;
    const uint8_t* widths = info->shortBandWidths;
    int window = 0;
    for (int g = 0; g < ics.numWindowGroups && window < 8; ++g) {
        for (int i = 0; i < ics.windowGroupLengths[g] && window < 8; ++i, ++window) {
            for (int b = 0; b < maxSfb; ++b)
                visit(g * maxSfb + b, 128 * window + offsets[b], static_cast<int>(widths[b]));
        }
    }
}
