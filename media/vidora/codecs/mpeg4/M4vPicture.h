// Picture decoding of the MPEG-4 part 2 / H.263 decoder: the body of an I or P picture whose
// macroblocks follow one another (an MPEG-4 VOP without data partitioning, or an H.263 picture),
// packet by packet (video packets, GOBs or slices); a damaged packet is searched past and its
// macroblocks are copied from the concealment picture. And the picture control around it: header
// search, presentation time, the not-coded VOP, and the swap of current and reference picture.
#pragma once

#include "media/vidora/codecs/mpeg4/M4vDecoder.h"
#include "media/vidora/codecs/mpeg4/M4vIdct.h"

#include <cstdint>

// 0 when the picture was decoded (damage concealed), 1 for a coding type other than I or P.
int M4vDecodePictureCombined(M4vDecoderState* s, const M4vKernelTable* kernels);
// The header of the macroblock at the state's index; 0, or 1 for an invalid code.
int M4vDecodeMBHeader(M4vDecoderState* s, int32_t* quantiser);
// The vectors and blocks of the coded macroblock at the state's index, reconstructed into the
// current picture; 0, or nonzero when it failed.
int M4vDecodeMBTexture(M4vDecoderState* s, const M4vKernelTable* kernels);
// Macroblocks first to end - 1 copied from the concealment picture, in packet `packet`.
void M4vConcealMBs(M4vDecoderState* s, int32_t first, int32_t end, int32_t packet);

// Reads the picture header of an access unit (searching past damaged data) and prepares the
// current picture in `buffer`; 1, or 0 when there is none (*length then 0).
int M4vDecodePictureHeader(M4vDecControl* control, const uint8_t* data, int32_t* length, uint32_t* time,
                           uint8_t* buffer);
// Decodes the picture body and makes the picture the reference; 1 when a picture was produced.
int M4vDecodePictureBody(M4vDecControl* control, int32_t* length, const M4vKernelTable* kernels);
// Header and body of one access unit: 1 when a picture was produced into `buffer` (the control
// block's output picture then points at it), 0 otherwise.
int M4vDecodeFrame(M4vDecControl* control, const uint8_t* data, int32_t* length, uint32_t* time,
                   uint8_t* buffer, const M4vKernelTable* kernels);
// The picture decoder's result for the current picture, and the end-of-picture steps.
int M4vFinishPicture(M4vDecoderState* s, const M4vKernelTable* kernels);
// The presentation time of a picture in milliseconds.
uint32_t M4vPictureTime(const M4vLayer* layer, const M4vPicture* header, int32_t shortHeader);
