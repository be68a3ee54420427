/* The EVRC codec's five functions: one encoder and one decoder for the process, at full rate,
 * without noise suppression, post-filter or TTY/TDD. A frame is 22 bytes: eleven 16-bit words,
 * each stored low byte first. The encoder and the decoder keep separate state (frame buffer and
 * rate included), so one encoding may run beside one decoding; calls on the same side must not
 * overlap. */
#ifndef MIREL_MEDIA_AUDIO_EVRCCODEC_H
#define MIREL_MEDIA_AUDIO_EVRCCODEC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Puts the encoder back to its initial state. `mode` is not read. */
void EvrcEncoderReset(int32_t mode);
/* Encodes 160 samples into one full-rate frame of 22 bytes at `frame`; `*frameLength` is 22, or 0
 * (and nothing else happens) when `count` is not 160. */
void EvrcEncodeFrame(const int16_t* samples, int32_t count, uint8_t* frame, int32_t* frameLength);
/* Puts the decoder back to its initial state: no history, frame count 0. `mode` is not read. */
void EvrcDecoderReset(int32_t mode);
/* Decodes one frame of `length` bytes (at most 22 read; missing ones count as zero) into 160
 * samples at `samples`; `*sampleCount` is 160. Damaged frames are concealed. `frame` may point into
 * `samples`. Returns the number of frames decoded since the last EvrcDecoderReset, this one
 * included. */
int32_t EvrcDecodeFrame(const uint8_t* frame, int32_t length, int16_t* samples, int32_t* sampleCount);
/* Does nothing: the state stays until the next reset. */
void EvrcRelease(void);

#ifdef __cplusplus
}
#endif

#endif
