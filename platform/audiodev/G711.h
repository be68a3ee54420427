// G.711 sample conversions (ITU-T G.711 mu-law and A-law), shared by the WAV reader and the voice
// engine's PCMU and PCMA codecs. Table-driven: one 16 KiB table per direction built once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace audiodev {

uint8_t linearToUlaw(int16_t sample);
int16_t ulawToLinear(uint8_t code);
uint8_t linearToAlaw(int16_t sample);
int16_t alawToLinear(uint8_t code);

// Whole blocks, for the codecs.
void encodeUlaw(const int16_t* in, size_t count, uint8_t* out);
void decodeUlaw(const uint8_t* in, size_t count, int16_t* out);
void encodeAlaw(const int16_t* in, size_t count, uint8_t* out);
void decodeAlaw(const uint8_t* in, size_t count, int16_t* out);

}  // namespace audiodev
