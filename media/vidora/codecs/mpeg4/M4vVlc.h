// The macroblock-layer VLC readers: MCBPC in its intra, inter and long inter forms, CBPY, the
// MPEG-4 DC size codes and the motion vector difference codes. Each looks ahead a fixed number of
// bits, finds {value, length} in a table built once from the standard code lists, and consumes
// exactly the code; an invalid code is reported without consuming anything.
#pragma once

#include "media/vidora/codecs/mpeg4/M4vBitReader.h"

#include <cstdint>

// type + 16 x CBPC (types 3 and 4); -2 for stuffing or an invalid code.
int M4vReadMcbpcIntra(M4vBitReader* bits);
// type + 16 x CBPC (types 0 to 4); 255 for stuffing; -2 for an invalid code.
int M4vReadMcbpcInter(M4vBitReader* bits);
// As M4vReadMcbpcInter, plus type 5 (four vectors with a quantiser change).
int M4vReadMcbpcInterLong(M4vBitReader* bits);
// The 4-bit luma coded block pattern (inverted for inter macroblocks); -1 for an invalid code.
int M4vReadCbpy(M4vBitReader* bits, int intra);
// 0 with *size = dct_dc_size (0 to 12) for block 0 to 3 (luma) or 4 and 5 (chroma); 1 for an
// invalid code.
int M4vReadDcSize(M4vBitReader* bits, int block, int* size);
// 0 with *code = the motion vector difference code (-32 to 32); 1 for an invalid code (eleven or
// more leading zeros), with *code = -1.
int M4vReadMvdCode(M4vBitReader* bits, int* code);
