/*
 * Wraps opencore-amrnb so that callers handle one frame at a time, with byte counts going in and
 * out through a length pointer. Decoding looks up the frame size by type and checks that the frame
 * is complete before the library sees it.
 */
#include "components/avdeck/AmrCodec.h"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <algorithm>
#include <cstring>

namespace AVDECK {

// Type 7 as an example: 12.2 kbit/s over 20 ms is 244 bits, which fill 31 bytes, and the header
// makes 32.
const int kAmrFrameBytes[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 1, 1, 1, 1, 1, 1, 1};
const uint8_t kAmrMagic[6] = {'#', '!', 'A', 'M', 'R', '\n'};

void* AmrDec_Open()
{
    return Decoder_Interface_init();
}

int AmrDec_Decode(void* instance, const uint8_t* input, int* length, int16_t* output)
{
    if (!instance || !input || !length || *length < 1 || !output) {
        if (length)
            *length = 0;
        return 0;
    }
    // The type is in bits 3 to 6 of the header: 0x3C gives 7, hence 32 bytes.
    const int type = (input[0] >> 3) & 0x0F;
    const int bytes = kAmrFrameBytes[type];
    if (bytes > *length) {
        *length = 0;
        return 0;
    }
    if (type >= 9 && type <= 14) {
        std::fill(output, output + 160, 0);
    } else {
        // The library reads the frame in place; give it a copy padded to the largest frame, so a
        // header byte that lies about its speech bits never leads it past what we hold.
        uint8_t frame[32] = {0};
        std::memcpy(frame, input, static_cast<size_t>(bytes));
        Decoder_Interface_Decode(instance, frame, output, 0);
    }
    *length = bytes;
    return bytes;
}

void AmrDec_Close(void* instance)
{
    if (instance)
        Decoder_Interface_exit(instance);
}

void* AmrEnc_Open(int)
{
    return Encoder_Interface_init(0);
}

int AmrEnc_Encode(void* instance, int mode, const int16_t* samples, uint8_t* output, int* length)
{
    if (!instance || !samples || !output || !length)
        return 0;
    // The library call takes no capacity, so it writes here first and the size is checked before
    // anything reaches the caller's buffer.
    uint8_t frame[64];
    // Clamping keeps the mode within the eight speech modes: 9 becomes 7 and -1 becomes 0.
    const int bytes =
        Encoder_Interface_Encode(instance, static_cast<Mode>(std::clamp(mode, 0, 7)), samples, frame, 0);
    if (bytes <= 0 || bytes > *length) {
        *length = 0;
        return 0;
    }
    std::memcpy(output, frame, static_cast<size_t>(bytes));
    *length = bytes;
    return bytes;
}

void AmrEnc_Close(void* instance)
{
    if (instance)
        Encoder_Interface_exit(instance);
}

}  // namespace AVDECK
