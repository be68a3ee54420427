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
//  - the pitch: an open-loop delay per frame (a multiple of the period between 58 and 120, moving
//    at most 15 a frame), whose adaptive codebook reads the past excitation along the contour
//    from the previous frame's delay to this one's, as the decoder does, with its gain chosen by
//    analysis by synthesis before the fixed codebook's search. The speech itself is not warped
//    to the contour (the standard's RCELP modification), so the match is a little looser.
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
    int choosePitch() const;
    uint64_t searchSubframe(const double* quantisedA, const double* weightA, const float* speech, int at,
                            int length, int delay, uint8_t& adaptiveIndex, uint8_t& gainIndex);

    float highPass_[3][2];  // per section: the two state values of its transposed direct form II
    float analysis_[kAnalysisSamples];
    double lsp_[kOrder];           // the previous frame's LSPs, unquantised
    double quantisedLsp_[kOrder];  // and quantised
    uint16_t lspIndex_[4];
    double synthesis_[kOrder];  // the decoder's last output samples, newest first
    double weightIn_[kOrder];   // the weighting filter's last inputs (error), newest first
    double weightOut_[kOrder];  // and outputs
    // The decoder's excitation: kPast samples before this frame, then this frame's as it is made.
    static constexpr int kPast = 128;
    double excitation_[kPast + kFrameSamples];
    int delay_ = 40;  // the previous frame's pitch delay (the decoder starts at 40)
};

}  // namespace evrc

#endif
