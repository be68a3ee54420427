// The in-loop deblocking filter of H.263 pictures (annex J): the edges between 8 x 8 blocks of
// coded macroblocks and between macroblocks, horizontal edges first, at a strength from the
// quantiser of the macroblock below or to the right.
#pragma once

#include <cstdint>

// The chroma quantiser of a quantiser under modified quantisation (H.263 table T.2).
extern const uint8_t kM4vChromaQuantiser[32];

// The filter on one plane (width is also its line stride; the padded sizes, halved for chroma).
void M4vH263Deblock(uint8_t* plane, int32_t width, int32_t height, const int16_t* quantMap,
                    const uint8_t* modeMap, int32_t chroma, int32_t modifiedQuant);
// One edge across the four samples a, b | c, d at strength `strength`.
void M4vDeblockEdge(uint8_t* a, uint8_t* b, uint8_t* c, uint8_t* d, int32_t strength);
