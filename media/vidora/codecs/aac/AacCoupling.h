// Coupling channel elements added to their target channels: in the spectral domain before the
// targets' TNS (point 0), after it (point 1), or in the time domain after the filter bank
// (point 2, the independently switched elements).
#pragma once

struct AacCouplingElement;
struct AacElementStore;
struct AacKernelSet;
struct AacStreamInfo;

enum AacCouplingPoint {
    AAC_COUPLING_BEFORE_TNS = 0,
    AAC_COUPLING_AFTER_TNS = 1,
    AAC_COUPLING_TIME = 2,
};

// The coupling point of an element: 2 when independently switched, else its cc_domain.
int AacCouplingPointOf(const AacCouplingElement* cce);

// Adds every element of `list` whose point is `point` to the targets of the current block.
void AacApplyCoupling(AacCouplingElement* const* list, int count, AacElementStore* store, int point,
                      const AacKernelSet* kernels, const AacStreamInfo* info);
