/*
 * Adds the signal of coupling channel elements to the single and pair channels they name.
 * AacApplyCoupling picks the elements that belong to the requested point, walks their targets
 * while counting gain lists, and passes each target channel found in the store to AddToChannel.
 * That function mixes either the whole time signal or the spectrum band by band, through the
 * kernel set. It is meant to be called once per coupling point, with the element records of the
 * current block in place.
 */
#include "media/vidora/codecs/aac/AacCoupling.h"

#include "media/vidora/codecs/aac/AacBandWalk.h"
#include "media/vidora/codecs/aac/AacElements.h"

namespace {

// Spectral coupling uses one band index and line offset for both channels, which only line up when
// windows, grouping and band count agree.
bool SameLayout(const AacIcsInfo& a, const AacIcsInfo& b)
{
    return a.windowSequence == b.windowSequence && a.windowShape == b.windowShape && a.maxSfb == b.maxSfb &&
           a.numWindowGroups == b.numWindowGroups && a.windowGroupLengths == b.windowGroupLengths;
}

// A stored gain as the kernel's gain and sign.
void SplitGain(const AacCouplingElement* cce, int32_t v, int* gain, int* sign)
{
    // With signs in use the lowest bit is the sign and the rest the gain: 5 splits into gain 2 and
    // sign 1.
    if (cce->gainElementSign) {
        *gain = v >> 1;
        *sign = v & 1;
    } else {
        *gain = v;
        *sign = 0;
    }
}

void AddToChannel(const AacCouplingElement* cce, AacChannelStream* target, int list, int point,
                  const AacKernelSet* k, const AacStreamInfo* info)
{
    // Lists past the ones the element carries have no gains to apply.
    if (list >= cce->gainLists || list >= kAacMaxGainLists)
        return;
    const AacChannelStream& source = cce->stream;
    const AacGainList& gains = cce->lists[list];
    int gain = 0, sign = 0;
    if (point == AAC_COUPLING_TIME) {
        if (!source.time || !target->time)
            return;
        // List 0 carries no gains and is added unscaled. The other lists apply their common gain
        // to all 1024 samples, as there are no bands in the time domain.
        if (list == 0) {
            k->CouplingAdd(source.time, target->time, 1024);
        } else {
            SplitGain(cce, gains.commonGain, &gain, &sign);
            k->CouplingAddScaled(source.time, target->time, cce->gainElementScale, gain, sign, 1024);
        }
        return;
    }
    if (!source.spectrum || !target->spectrum || !SameLayout(source.ics, target->ics))
        return;
    AacForEachBand(source.ics, info, [&](int entry, int line, int width) {
        // Band gains are indexed by the source's entry, so the codebook tested is the source's
        // too; bands with codebook 0 have no spectral data to add.
        const int codebook = source.codebooks[entry];
        if (codebook == 0 || codebook == 12)
            return;
        const double* from = source.spectrum + line;
        double* to = target->spectrum + line;
        if (list == 0) {
            k->CouplingAdd(from, to, width);
            return;
        }
        SplitGain(cce, gains.commonGainPresent ? gains.commonGain : gains.gains[entry], &gain, &sign);
        k->CouplingAddScaled(from, to, cce->gainElementScale, gain, sign, width);
    });
}

}  // namespace

int AacCouplingPointOf(const AacCouplingElement* cce)
{
    return cce->indSwCceFlag ? AAC_COUPLING_TIME
           : cce->ccDomain   ? AAC_COUPLING_AFTER_TNS
                             : AAC_COUPLING_BEFORE_TNS;
}

void AacApplyCoupling(AacCouplingElement* const* list, int count, AacElementStore* store, int point,
                      const AacKernelSet* k, const AacStreamInfo* info)
{
    for (int c = 0; c < count; ++c) {
        const AacCouplingElement* cce = list[c];
        if (AacCouplingPointOf(cce) != point)
            continue;
        // The index must advance for absent targets as well, because the lists are numbered by the
        // element's target order. If a pair with both flags set is missing, a single channel after
        // it still uses list 2.
        int l = 0;  // list 0 is the unity gain
        for (int e = 0; e < cce->coupledElements && e < 8; ++e) {
            const AacCouplingTarget& t = cce->targets[e];
            if (!t.isCpe) {
                AacSingleElement* single = store->singles[t.tag & 15];
                if (single && single->used)
                    AddToChannel(cce, &single->stream, l, point, k, info);
                l += 1;
                continue;
            }
            AacPairElement* pair = store->pairs[t.tag & 15];
            const bool present = pair && pair->used;
            if (t.ccL && t.ccR) {
                if (present) {
                    AddToChannel(cce, &pair->left, l, point, k, info);
                    AddToChannel(cce, &pair->right, l + 1, point, k, info);
                }
                l += 2;
            } else if (t.ccL || t.ccR) {
                if (present)
                    AddToChannel(cce, t.ccL ? &pair->left : &pair->right, l, point, k, info);
                l += 1;
            } else {
                // With neither flag set, both channels of the pair share one gain list, so the
                // index moves on by one only.
                if (present) {
                    AddToChannel(cce, &pair->left, l, point, k, info);
                    AddToChannel(cce, &pair->right, l, point, k, info);
                }
                l += 1;
            }
        }
    }
}
