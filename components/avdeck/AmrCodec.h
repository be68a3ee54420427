// The six calls of the AMR-NB codec library the component works with, over opencore-amrnb. Frames
// are in the single-channel storage format: a header byte with the frame type, then the speech bits.
#pragma once

#include <cstdint>

namespace AVDECK {

// Bytes of a storage frame (header byte included) of each frame type 0..15: the eight speech modes,
// comfort noise, four reserved types that carry nothing, and "no data".
extern const int kAmrFrameBytes[16];
// The six bytes that begin an AMR-NB storage file: "#!AMR\n".
extern const uint8_t kAmrMagic[6];

// A decoder instance, null on failure.
void* AmrDec_Open();
// Decodes the one frame at `input` into 160 samples. *length goes in as the bytes available and
// comes back as the bytes of the frame consumed; 0 when the bytes do not hold a whole frame (nothing
// is written then). Reserved frame types are consumed as one byte and give silence.
int AmrDec_Decode(void* instance, const uint8_t* input, int* length, int16_t* output);
void AmrDec_Close(void* instance);

// An encoder instance (option 0: defaults), null on failure.
void* AmrEnc_Open(int options);
// Encodes 160 samples in `mode` (7: 12.2 kbit/s) into `output`; *length goes in as the capacity and
// comes back as the frame bytes written (0 when the capacity is too small).
int AmrEnc_Encode(void* instance, int mode, const int16_t* samples, uint8_t* output, int* length);
void AmrEnc_Close(void* instance);

}  // namespace AVDECK
