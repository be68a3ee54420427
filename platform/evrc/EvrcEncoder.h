// One EVRC encoder at full rate. The front end is the codec's: the input high-pass filter (three
// second-order sections) and the 240-sample analysis buffer (the last 80 samples of the previous
// frame, then the 160 of this one), with no noise suppression and the rate held at full. Then:
//  - LPC analysis of the buffer (asymmetric window toward the frame's end, lag window, Levinson),
//    line spectral frequencies, quantised with the four split codebooks of the decoder (Codebooks)
//    and interpolated per subframe at 1/6, 1/2 and 5/6 of the way from the previous frame's;
//  - per subframe (53, 53, 54 samples) an analysis-by-synthesis search of the algebraic fixed
//    codebook (eight signed pulses: two on each of tracks 0 to 2, one on tracks 3 and 4, tracks
//    interleaved by five) against the perceptually weighted target, and its gain from the
//    decoder's gain table;
//  - the adaptive codebook is not used (gain index 0, delay 120): pitch is carried by the pulses
//    alone, so voiced speech is coded with less periodicity than the standard's RCELP gives.
#ifndef MIREL_PLATFORM_EVRC_EVRCENCODER_H
#define MIREL_PLATFORM_EVRC_EVRCENCODER_H

#include "platform/evrc/EvrcFrame.h"
#include "platform/evrc/EvrcLpc.h"

#include <cstdint>

namespace evrc {

class Encoder
{
public:
    static constexpr int kAnalysisSamples = 240;
    static constexpr int kKeptSamples = 80;

    Encoder() { reset(); }

    // Back to the initial state: zeroed filter memories and analysis buffer.
    void reset();
    // Encodes 160 samples into one 22-byte full-rate frame.
    void encode(const int16_t samples[kFrameSamples], uint8_t frame[kFrameBytes]);
    // The analysis buffer after the last frame (its first 80 samples are the kept ones).
    const float* analysis() const { return analysis_; }

private:
    void analyse(double* lsp) const;
    void quantise(const double* lsp, FrameFields& fields, double* quantised);
    uint64_t searchSubframe(const double* quantisedA, const double* weightA, const float* speech, int length,
                            uint8_t& gainIndex);

    float highPass_[3][2];  // per section: the two state values of its transposed direct form II
    float analysis_[kAnalysisSamples];
    double lsp_[kOrder];           // the previous frame's LSPs, unquantised
    double quantisedLsp_[kOrder];  // and quantised
    uint16_t lspIndex_[4];
    double synthesis_[kOrder];  // the decoder's last output samples, newest first
    double weightIn_[kOrder];   // the weighting filter's last inputs (error), newest first
    double weightOut_[kOrder];  // and outputs
};

}  // namespace evrc

#endif
