// The full-rate EVRC frame: its fields, and their 171 bits packed most significant bit first into
// eleven 16-bit words, each word stored low byte first (22 bytes). Bits 172 to 176 are zero.
#ifndef MIREL_PLATFORM_EVRC_EVRCFRAME_H
#define MIREL_PLATFORM_EVRC_EVRCFRAME_H

#include <cstdint>

namespace evrc {

constexpr int kFrameBytes = 22;
constexpr int kFrameWords = 11;
constexpr int kFrameSamples = 160;
constexpr int kSubframes = 3;
// Pitch delays the frame can carry: the delay field holds delay - kMinDelay.
constexpr int kMinDelay = 20;
constexpr int kMaxDelay = 120;

struct FrameFields
{
    struct Subframe
    {
        uint8_t adaptiveGain = 0;  // 3 bits
        uint64_t fixedCode = 0;    // 35 bits
        uint8_t fixedGain = 0;     // 5 bits
    };
    uint8_t transition = 0;          // 1 bit: spectral-transition flag
    uint16_t lsp[4] = {0, 0, 0, 0};  // 6, 6, 9 and 7 bits
    uint8_t delayCode = 0;           // 7 bits: delay - 20
    uint8_t delayDifference = 0;     // 5 bits
    Subframe subframes[kSubframes];
    uint8_t last = 0;  // 1 bit: zero while TTY/TDD stays off
};

// Writes the fields into 22 bytes (all of `bytes`).
void packFrame(const FrameFields& fields, uint8_t bytes[kFrameBytes]);
// Reads the fields back from 22 bytes.
FrameFields unpackFrame(const uint8_t bytes[kFrameBytes]);

// Why a received frame is concealed instead of decoded.
enum class Erasure { None, Empty, BadDelay, BadDelayDifference };
// The frame is all zero words, carries a delay code above 100 (a delay above 120), or a non-zero
// delay difference that puts the previous frame's delay (delay + 16 - difference) outside 20..120.
Erasure frameErasure(const uint8_t bytes[kFrameBytes]);

// The same frame in transmission order: each word's high byte first.
void toNetworkOrder(const uint8_t bytes[kFrameBytes], uint8_t network[kFrameBytes]);

}  // namespace evrc

#endif
