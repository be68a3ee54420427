// What the parts of the MPEG audio decoder share: the bounded bit reader over a frame, the header
// and frame-length step, the CRC, the layer decoders and the synthesis.
#pragma once

#include "media/vidora/codecs/mpegaudio/MpaCodec.h"

#include <cstdint>
#include <cstring>

// An MSB-first reader that never reads outside [data, data + length): a read that would cross the
// end answers 0 bits, sets the overrun flag and leaves the reader at the end.
struct MpaBits
{
    const uint8_t* data;
    int64_t position;  // bits from data
    int64_t limit;     // length in bits

    bool overrun;

    void Init(const uint8_t* bytes, int64_t lengthBytes)
    {
        data = bytes;
        position = 0;
        limit = lengthBytes > 0 ? lengthBytes * 8 : 0;
        overrun = false;
    }
    int64_t BitsLeft() const { return limit - position; }
    // The next n bits, n from 0 to 32.
    uint32_t Read(int n)
    {
        if (position + n > limit) {
            overrun = true;
            position = limit;
            return 0;
        }
        if (n == 0)
            return 0;
        const int64_t byte = position >> 3;
        const int shift = static_cast<int>(position & 7);
        const int64_t bytes = limit >> 3;
        uint64_t word;
        if (byte + 8 <= bytes) {
            std::memcpy(&word, data + byte, 8);
            word = __builtin_bswap64(word);
        } else {
            word = 0;
            for (int i = 0; byte + i < bytes; ++i)
                word |= uint64_t(data[byte + i]) << (56 - 8 * i);
        }
        position += n;
        // 8 bytes hold the n <= 32 bits after any offset of up to 7 bits.
        return static_cast<uint32_t>((word << shift) >> (64 - n));
    }
};

// --- header, frame length, CRC ---

// Parses the 32-bit header word into `header` and `info`: 0, or 7 to 13 with both left unchanged.
int32_t MpaParseHeader(uint32_t word, MpaFrameHeader* header, MpaStreamInfo* info, bool strict);
// The header and frame-length step at the sync word `frame` with `available` bytes of input from
// it: parses the header, fills the stream info and works out the frame length (measuring the rate
// of a free-format stream). 0 or a result code; keeps the frame error flag.
int32_t MpaHeaderStep(MpaFrameHeader* header, const uint8_t* frame, int64_t available, MpaCodec* codec,
                      MpaStreamInfo* info);
// The CRC-16 (x^16 + x^15 + x^2 + 1) of `bits` bits of `bytes`, most significant first, starting
// from `crc`.
uint32_t MpaCrc16(const uint8_t* bytes, int64_t bits, uint32_t crc);
// Whether a protected frame's CRC word matches its header's third and fourth bytes followed by
// `bits` bits of the frame from just after the CRC word.
bool MpaCrcMatches(const MpaFrameHeader& header, const uint8_t* frame, int64_t bits);

// --- layers ---

// Layer I or II audio data of one frame: `bits` starts after the header (and the CRC word) and
// ends with the frame. 0 or a result code of 32 or less.
int32_t MpaDecodeLayer1(MpaDecoder* decoder, MpaBits* bits, const uint8_t* frame, MpaCodec* codec,
                        const MpaStreamInfo* info);
int32_t MpaDecodeLayer2(MpaDecoder* decoder, MpaBits* bits, const uint8_t* frame, MpaCodec* codec,
                        const MpaStreamInfo* info);
// Layer III: 0, 18 to 21 (the frame's subband samples partly or wholly left as they were) or 33.
int32_t MpaDecodeLayer3(MpaDecoder* decoder, MpaBits* bits, const uint8_t* frame, MpaCodec* codec,
                        const MpaStreamInfo* info);
// The Layer II allocation table a stream uses: 0..3 for tables a to d, 4 for the LSF table.
int MpaLayer2Table(const MpaStreamInfo* info);
// What a Layer II allocation table says of subband `sb`: its coded subbands (sblimit), the
// allocation bits of the subband (0 from sblimit on) and, for allocation value 1..15, the
// quantisation: levels, bits per sample of a group (0: not grouped) and bits per codeword.
struct MpaQuantShape
{
    uint16_t levels;
    uint8_t groupBits;
    uint8_t codeBits;
};
int MpaLayer2Sblimit(int table);
int MpaLayer2AllocBits(int table, int sb);
MpaQuantShape MpaLayer2Quant(int table, int sb, int allocation);

// --- synthesis ---

void MpaMatrix32(const int32_t* subbands, int32_t* history, int ring);
// The same DCT for four slots side by side with AVX2 (the codec installs it where the processor
// has AVX2): exactly the values of MpaMatrix32.
void MpaMatrix32x4Avx2(const int32_t (*subbands)[32], int32_t (*x)[4]);
// Files one slot's 32 DCT outputs (X[n] at x[n x stride]) into the history at `ring`.
void MpaFileValues(const int32_t* x, int stride, int32_t* history, int ring);
// The window kernel the codec installs (with SSE2's integer products where the processor has
// them) and the same sums in plain C++; both exact, so their PCM is the same.
void MpaWindow32(const int32_t* history, int ring, int16_t* out, int channelShift);
void MpaWindow32Plain(const int32_t* history, int ring, int16_t* out, int channelShift);
// The same sums with AVX2's signed products: the codec installs it where the processor has AVX2.
void MpaWindow32Avx2(const int32_t* history, int ring, int16_t* out, int channelShift);
bool MpaHasAvx2();
// Synthesises `slots` time slots per channel from the decoder's subband samples to `out`
// (interleaved for two channels) and advances the phase by slots / 2.
void MpaSynthesize(MpaCodec* codec, MpaDecoder* decoder, int slots, int channels, int16_t* out);

// The synthesis window D[i] x 65536, i = 0..511.
extern const int32_t kMpaWindow[512];
