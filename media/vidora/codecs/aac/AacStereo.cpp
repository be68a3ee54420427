/*
 * Rebuilds left and right spectra of a pair in place, band by band. AacApplyMs has to run before
 * noise substitution, AacApplyIntensity after the left lines are final.
 */
#include "media/vidora/codecs/aac/AacStereo.h"

#include "media/vidora/codecs/aac/AacBandWalk.h"
#include "media/vidora/codecs/aac/AacChannelStream.h"
#include "media/vidora/codecs/aac/AacKernels.h"

void AacApplyMs(AacPairElement* pair, const AacKernelSet* k, const AacStreamInfo* info)
{
    if (!pair->commonWindow || !pair->msMaskPresent || !pair->left.spectrum || !pair->right.spectrum)
        return;
    double* left = pair->left.spectrum;
    double* right = pair->right.spectrum;
    const uint8_t* leftCodebooks = pair->left.codebooks;
    const uint8_t* rightCodebooks = pair->right.codebooks;
    AacForEachBand(pair->left.ics, info, [&](int entry, int line, int width) {
        // For noise and intensity bands ms_used has another meaning, a shared random vector or an
        // inverted sign, so they must not be mixed here.
        if (pair->msUsed[entry] && leftCodebooks[entry] != 13 && rightCodebooks[entry] < 13)
            k->MsStereo(left + line, right + line, width);
    });
}

void AacApplyIntensity(AacPairElement* pair, const AacKernelSet* k, const AacStreamInfo* info)
{
    if (!pair->commonWindow || !(pair->right.sectionFlags & 2) || !pair->left.spectrum ||
        !pair->right.spectrum)
        return;
    const double* left = pair->left.spectrum;
    double* right = pair->right.spectrum;
    const uint8_t* codebooks = pair->right.codebooks;
    // Only a per-band mask inverts intensity bands; with M/S on every band (mask 2) the codebook
    // alone gives the sign.
    const bool perBandMask = pair->msMaskPresent == 1;
    AacForEachBand(pair->left.ics, info, [&](int entry, int line, int width) {
        const int codebook = codebooks[entry];
        if (codebook < 14)
            return;
        // Codebook 15 gives 1 and 14 gives 0; a set ms_used bit under a per-band mask swaps them,
        // so 15 becomes 0.
        int sign = codebook & 1;
        if (perBandMask)
            sign ^= pair->msUsed[entry] & 1;
        k->IntensityStereo(left + line, right + line, pair->right.values[entry], sign, width);
    });
}
