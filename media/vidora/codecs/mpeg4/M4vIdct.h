// The inverse DCT of the MPEG-4 part 2 / H.263 decoder: an exact integer two-pass transform
// (columns, then rows that add to the prediction or store, clipped to 0 ... 255, straight into the
// picture), with reduced kernels for blocks whose coefficients lie in the first rows and columns,
// chosen through a table of kernels by the block's zigzag count or its row and column masks.
// Every reduced kernel computes exactly what the full pass computes on its input. The row
// kernels clear the coefficients they read, so a block is zero again after its transform.
#pragma once

#include "media/vidora/codecs/mpeg4/M4vDecoder.h"

#include <cstdint>

// A column kernel transforms one column in place (its entries lie 8 apart).
using M4vColumnKernel = void (*)(int16_t* column);
// A row-and-add kernel: prediction rows 16 bytes apart, destination rows `stride` apart.
using M4vRowAddKernel = void (*)(int16_t* coefficients, const uint8_t* prediction, uint8_t* destination,
                                 int32_t stride);
// A row-and-store kernel.
using M4vRowPutKernel = void (*)(int16_t* coefficients, uint8_t* destination, int32_t stride);
// A motion-compensation kernel of an 8 x 8 block (source and destination strides).
using M4vPredKernel = void (*)(const uint8_t* source, int32_t sourceStride, uint8_t* destination,
                               int32_t destinationStride, int32_t rounding);

union M4vKernel {
    M4vColumnKernel column;
    M4vRowAddKernel rowAdd;
    M4vRowPutKernel rowPut;
    M4vPredKernel pred;
};

// Slots: 0-39 column kernels by zigzag count and column; 40-49 row-and-add by zigzag count;
// 50-65 column kernels by row mask; 66-73 row-and-add by column mask; 74-83 row-and-store by
// zigzag count; 84-91 row-and-store by column mask; 92-95 motion compensation.
struct M4vKernelTable
{
    M4vKernel kernel[96];
};

constexpr int kM4vSlotRowAddByCount = 40, kM4vSlotColumnByMask = 50, kM4vSlotRowAddByMask = 66;
constexpr int kM4vSlotRowPutByCount = 74, kM4vSlotRowPutByMask = 84, kM4vSlotPred = 92;

void M4vIdctColDC(int16_t* column);
void M4vIdctCol2(int16_t* column);
void M4vIdctCol3(int16_t* column);
void M4vIdctCol4(int16_t* column);
void M4vIdctCol8(int16_t* column);
void M4vIdctRowAdd1(int16_t* coefficients, const uint8_t* prediction, uint8_t* destination, int32_t stride);
void M4vIdctRowAdd2(int16_t* coefficients, const uint8_t* prediction, uint8_t* destination, int32_t stride);
void M4vIdctRowAdd3(int16_t* coefficients, const uint8_t* prediction, uint8_t* destination, int32_t stride);
void M4vIdctRowAdd4(int16_t* coefficients, const uint8_t* prediction, uint8_t* destination, int32_t stride);
void M4vIdctRowAdd8(int16_t* coefficients, const uint8_t* prediction, uint8_t* destination, int32_t stride);
void M4vIdctRowPut1(int16_t* coefficients, uint8_t* destination, int32_t stride);
void M4vIdctRowPut2(int16_t* coefficients, uint8_t* destination, int32_t stride);
void M4vIdctRowPut3(int16_t* coefficients, uint8_t* destination, int32_t stride);
void M4vIdctRowPut4(int16_t* coefficients, uint8_t* destination, int32_t stride);
void M4vIdctRowPut8(int16_t* coefficients, uint8_t* destination, int32_t stride);

// Fills the transform slots (0 to 91); the motion-compensation slots are left to their caller.
void M4vFillIdctKernels(M4vKernelTable* table);

// The mask of a coefficient block's rows 4 to 7 and its columns 1 to 3 as the block readers keep
// them: column mask byte c has bit (7 - r) for a nonzero (r, c); the row mask bits 6, 5, 4 for
// nonzero columns 1, 2, 3.
uint8_t M4vRowMaskOf(const uint8_t* columnMasks);

// Inter block: the transform of `coefficients` added to the prediction (rows 16 bytes apart).
void M4vIdctBlockAdd(uint8_t* destination, const uint8_t* prediction, int16_t* coefficients, int32_t stride,
                     int32_t count, const uint8_t* columnMasks, uint8_t rowMask,
                     const M4vKernelTable* kernels);
// Intra block `block` of the work area, stored.
void M4vIdctBlockPut(M4vMacroblock* work, uint8_t* destination, int32_t block, int32_t stride,
                     const M4vKernelTable* kernels);
// The six blocks of the current intra macroblock into the current picture.
void M4vIdctIntraMB(M4vDecoderState* state, const M4vKernelTable* kernels);
