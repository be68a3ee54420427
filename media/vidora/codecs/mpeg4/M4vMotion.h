// Motion vector decoding of the MPEG-4 part 2 / H.263 decoder: the vector differences of one inter
// macroblock, added to the median prediction of the neighbouring blocks (those outside the picture
// or in another video packet, GOB or slice count as missing), stored per 8 x 8 luma block in half
// samples in the state's vector maps.
#pragma once

#include "media/vidora/codecs/mpeg4/M4vDecoder.h"

#include <cstdint>

// Index of luma block `block` (0 to 3) of the macroblock at (row, column) in the vector maps.
inline int32_t M4vMvIndex(const M4vDecoderState* s, int32_t row, int32_t column, int32_t block)
{
    return (2 * row + block / 2) * 2 * s->mbPerRow + 2 * column + (block & 1);
}

// Adds the difference of a code and its residual to a component, wrapped to -R ... R - 1 with
// R = 16 x 2^f_code.
void M4vAddMvDifference(int32_t fcode, int32_t residual, int32_t code, int16_t* component);
// Reads one vector difference (codes and residuals) and adds it to the prediction passed in; 0,
// or 1 when a code was invalid (the vector is updated all the same).
int M4vReadMotionVector(M4vBitReader* bits, int16_t* horizontal, int16_t* vertical, int32_t fcode);
// The prediction of block `block` of the current macroblock (block 0 for one vector).
void M4vPredictMotionVector(const M4vDecoderState* s, int32_t block, int16_t* horizontal, int16_t* vertical);
// The vectors of the current macroblock in `mode` (the mode map's values: 20 and 21 carry
// four vectors); 0, or 1 for an invalid code, the vectors stored so far staying.
int M4vDecodeMotionVectors(M4vDecoderState* s, int32_t mode);
