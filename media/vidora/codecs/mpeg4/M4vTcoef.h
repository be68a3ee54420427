// The coefficient (TCOEF) readers: the MPEG-4 intra and inter tables with their three escape
// modes, the H.263 table and the advanced intra coding table with the plain or the
// modified-quantisation escape, and the reversible VLC tables read forward. A reader fills one
// event and returns 0, or 1 for an invalid or forbidden code (consuming nothing for a code
// outside the table, and the escape's fields for a forbidden escaped value).
#pragma once

#include "media/vidora/codecs/mpeg4/M4vBitReader.h"
#include "media/vidora/codecs/mpeg4/M4vDecoder.h"

#include <cstdint>

struct M4vCoefEvent
{
    int32_t last = 0;
    int32_t run = 0;
    int32_t level = 0;  // magnitude
    int32_t sign = 0;   // 1 negative
};

using M4vTcoefReadFn = int (*)(M4vBitReader*, M4vCoefEvent*);

int M4vReadTcoefH263(M4vBitReader* bits, M4vCoefEvent* event);
int M4vReadTcoefH263Mq(M4vBitReader* bits, M4vCoefEvent* event);
int M4vReadTcoefH263Aic(M4vBitReader* bits, M4vCoefEvent* event);
int M4vReadTcoefH263AicMq(M4vBitReader* bits, M4vCoefEvent* event);
int M4vReadTcoefIntra(M4vBitReader* bits, M4vCoefEvent* event);
int M4vReadTcoefInter(M4vBitReader* bits, M4vCoefEvent* event);
int M4vReadRvlcIntra(M4vBitReader* bits, M4vCoefEvent* event);
int M4vReadRvlcInter(M4vBitReader* bits, M4vCoefEvent* event);

// The reader a header chose.
M4vTcoefReadFn M4vTcoefReaderFor(M4vCoefReader reader);

// How reading a block's events ended: at its last event, at an invalid or forbidden code, or at
// a run past position 63.
enum class M4vEventsEnd { kLast, kBadCode, kBadRun };

// The events of one block read with `reader` from scan position `start` on, up to its last: the
// scan position and the signed level of each, and how the reading ended in `end`. The number of
// events read before that end (the bits read as event-by-event reading leaves them).
int M4vReadBlockEvents(M4vCoefReader reader, M4vBitReader* bits, int start, uint8_t* positions,
                       int16_t* levels, M4vEventsEnd* end);

// The events of one inter block read with `reader` from scan position 0 on, up to its last: the
// scan position and the signed level of each. The number of events, or -1 at an invalid or
// forbidden code or a run past position 63 (the bits read as event-by-event reading leaves them).
int M4vReadInterBlockEvents(M4vCoefReader reader, M4vBitReader* bits, uint8_t* positions, int16_t* levels);

// The largest level of the MPEG-4 inter or intra table for (last, run), 0 when there is none; the
// largest run for (last, level), -1 when there is none.
int M4vInterLmax(int last, int run);
int M4vInterRmax(int last, int level);
int M4vIntraLmax(int last, int run);
int M4vIntraRmax(int last, int level);
