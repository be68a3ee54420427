// Intra DC and AC prediction and the block coefficient decoders of the MPEG-4 part 2 / H.263
// decoder. The predictions take the neighbouring blocks' DC and first row or column from the
// state's stores (neighbours outside the picture or in another packet count as missing); the block
// decoders turn one block's coefficient events into dequantised coefficients in the macroblock
// work area, with the nonzero masks and the count the inverse transform picks its kernels by.
#pragma once

#include "media/vidora/codecs/mpeg4/M4vDecoder.h"

#include <cstdint>

// The block decoders' error results: the coefficient reader failed, or a run passed position 63.
constexpr int kM4vBlockBadCode = -1, kM4vBlockBadRun = -5;

// The DC scaler of quantiser q for luma (type 1) or chroma blocks.
int32_t M4vDCScaler(int32_t q, int32_t type);
// The MPEG-4 DC and AC prediction of block `block` of the current macroblock, in quantised levels:
// adds the predicted DC to coefficient 0 and, with AC prediction, places the predicted first row or
// column. Returns the direction: 1 predicted from above, 0 from the left.
int M4vPredictIntraDCAC(M4vDecoderState* s, int32_t block, int16_t* coefficients);
// The advanced intra coding prediction of block `block`, in reconstructed coefficients.
void M4vPredictAdvancedIntra(M4vDecoderState* s, int32_t block, int16_t* coefficients);
// The separately coded MPEG-4 intra DC differential of block `block`; 0, or 1 for an invalid size
// code.
int M4vDecodeIntraDC(int32_t block, M4vBitReader* bits, int16_t* differential);

// The MPEG-4 intra block `block` of the current macroblock (`dcAmongCoefficients` 1 when the DC is
// one of the coefficient events). Returns the positions consumed (64 when a predicted line was
// added without coded coefficients), or an error result.
int M4vDecodeIntraBlock(M4vDecoderState* s, int32_t block, int32_t dcAmongCoefficients);
// The H.263 intra block (INTRADC in coefficient 0, or advanced intra coding).
int M4vDecodeH263IntraBlock(M4vDecoderState* s, int32_t block);
// An inter block of either syntax: the positions consumed, or kM4vBlockBadCode.
int M4vDecodeInterBlock(M4vDecoderState* s, int32_t block);

// The scans: 0 zigzag, 1 alternate vertical, 2 alternate horizontal.
extern const uint8_t kM4vScan[3][64];
