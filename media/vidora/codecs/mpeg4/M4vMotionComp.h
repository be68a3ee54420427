// Motion compensation of the MPEG-4 part 2 / H.263 decoder: the half-sample prediction of an inter
// macroblock from the reference picture with the picture's rounding control, the reference being
// extended beyond its edges by repeating its border samples (blocks that reach past an edge are
// predicted from a small edge-replicated copy, so pictures need no border); and the macroblock
// copies for not-coded and concealed macroblocks.
#pragma once

#include "media/vidora/codecs/mpeg4/M4vDecoder.h"
#include "media/vidora/codecs/mpeg4/M4vIdct.h"

#include <cstdint>

// The four 8 x 8 prediction kernels: copy, half sample horizontally, vertically, both. `rounding`
// is 1 - the picture's rounding type.
void M4vPredCopy(const uint8_t* source, int32_t sourceStride, uint8_t* destination, int32_t destinationStride,
                 int32_t rounding);
void M4vPredHalfH(const uint8_t* source, int32_t sourceStride, uint8_t* destination,
                  int32_t destinationStride, int32_t rounding);
void M4vPredHalfV(const uint8_t* source, int32_t sourceStride, uint8_t* destination,
                  int32_t destinationStride, int32_t rounding);
void M4vPredHalfHV(const uint8_t* source, int32_t sourceStride, uint8_t* destination,
                   int32_t destinationStride, int32_t rounding);

// The whole kernel table: the transform kernels and the four prediction kernels.
void M4vFillKernelTable(M4vKernelTable* table);

// The chroma vector component of a one-vector macroblock's luma component, and of the sum of a
// four-vector macroblock's four luma components.
int32_t M4vChromaFromLuma(int32_t v);
int32_t M4vChromaFromSum(int32_t sum);

// One 8 x 8 block at half-sample position (hx, hy) of a w x h plane, for any position: samples
// outside the plane repeat its nearest edge sample.
void M4vPredOutside(int32_t hx, int32_t hy, const uint8_t* plane, uint8_t* destination, int32_t w, int32_t h,
                    int32_t rounding, int32_t destinationStride, const M4vKernelTable* kernels);
// Predicts the current macroblock from its vectors; block b goes to the work area's prediction when
// bit (5 - b) of `coded` is set, else straight into the current picture.
void M4vMotionCompMB(M4vDecoderState* s, int32_t coded, const M4vKernelTable* kernels);
// Copies the current macroblock from the reference picture into the current one.
void M4vCopyMB(M4vDecoderState* s);
// Copies macroblock `mb` from a concealment picture (Y, then U and V, lines of width and width / 2)
// into `current` (the same layout).
void M4vCopyConcealMB(uint8_t* current, const uint8_t* concealment, int32_t mb, int32_t width,
                      int32_t height);
