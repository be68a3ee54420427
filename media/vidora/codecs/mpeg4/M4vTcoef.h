// The coefficient (TCOEF) readers of the inter table (H.263 table 16, also the MPEG-4 inter
// table): the H.263 reader with the plain escape and with the modified-quantisation escape, and
// the MPEG-4 inter reader with its three escape modes. A reader fills one event and returns 0, or
// 1 for an invalid or forbidden code (consuming nothing for a code outside the table).
#pragma once

#include "media/vidora/codecs/mpeg4/M4vBitReader.h"

#include <cstdint>

struct M4vCoefEvent
{
    int32_t last = 0;
    int32_t run = 0;
    int32_t level = 0;  // magnitude
    int32_t sign = 0;   // 1 negative
};

int M4vReadTcoefH263(M4vBitReader* bits, M4vCoefEvent* event);
int M4vReadTcoefH263Mq(M4vBitReader* bits, M4vCoefEvent* event);
int M4vReadTcoefInter(M4vBitReader* bits, M4vCoefEvent* event);

// The largest level of the inter table for (last, run), 0 when there is none; the largest run for
// (last, level), -1 when there is none.
int M4vInterLmax(int last, int run);
int M4vInterRmax(int last, int level);
