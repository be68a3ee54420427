// Conversions between 24-bit blue-green-red pictures and planar YUV 4:2:0 (I420) in 20-bit fixed
// point, with a chroma offset of 127, and the in-place row swap of a picture. Width and height
// even.
#pragma once

#include <cstdint>

namespace mmv {

// BGR rows (first row of the buffer = top row of the picture) to I420.
void bgrToI420(const uint8_t* bgr, int stride, int width, int height, uint8_t* i420);
// I420 to BGR rows (first row = top row), with the fastest kernel this processor runs.
void i420ToBgr(const uint8_t* i420, int width, int height, uint8_t* bgr, int stride);

// The kernels of i420ToBgr; all give the same bytes as the plain per-pixel one (Scalar).
enum class ConvertPath { Scalar, Sse41, Avx2 };
bool convertPathSupported(ConvertPath path);
// i420ToBgr with the given kernel; false (nothing written) when this processor cannot run it.
bool i420ToBgrWith(ConvertPath path, const uint8_t* i420, int width, int height, uint8_t* bgr, int stride);
// Reverses the order of the rows in place through `rowBuffer` (at least width * 3 bytes).
void swapRows(uint8_t* pixels, int stride, int height, uint8_t* rowBuffer, int rowBytes);

}  // namespace mmv
