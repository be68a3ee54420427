#include "platform/audiodev/G711.h"

namespace audiodev {
namespace {

uint8_t ulawFromLinear(int16_t pcm)
{
    constexpr int kBias = 0x84;
    constexpr int kClip = 32635;
    int sample = pcm;
    const int sign = (sample >> 8) & 0x80;
    if (sign)
        sample = -sample;
    if (sample > kClip)
        sample = kClip;
    sample += kBias;
    int exponent = 7;
    for (int mask = 0x4000; (sample & mask) == 0 && exponent > 0; mask >>= 1)
        --exponent;
    const int mantissa = (sample >> (exponent + 3)) & 0x0F;
    return static_cast<uint8_t>(~(sign | (exponent << 4) | mantissa));
}

int16_t linearFromUlaw(uint8_t code)
{
    code = static_cast<uint8_t>(~code);
    const int sign = code & 0x80;
    const int exponent = (code >> 4) & 0x07;
    const int mantissa = code & 0x0F;
    int sample = (((mantissa << 3) + 0x84) << exponent) - 0x84;
    return static_cast<int16_t>(sign ? -sample : sample);
}

uint8_t alawFromLinear(int16_t pcm)
{
    int sample = pcm;
    int sign = 0x80;
    if (sample < 0) {
        sign = 0;
        sample = -sample - 1;
    }
    sample >>= 3;  // 13-bit magnitude
    if (sample > 0xFFF)
        sample = 0xFFF;
    int code;
    if (sample < 32) {
        code = sample >> 1;
    } else {
        int exponent = 1;
        while ((sample >> (exponent + 4)) > 1 && exponent < 7)
            ++exponent;
        code = (exponent << 4) | ((sample >> exponent) & 0x0F);
    }
    return static_cast<uint8_t>((sign | code) ^ 0x55);
}

int16_t linearFromAlaw(uint8_t code)
{
    code ^= 0x55;
    const int exponent = (code >> 4) & 0x07;
    const int mantissa = code & 0x0F;
    int sample = exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1);
    return static_cast<int16_t>((code & 0x80) ? sample : -sample);
}

struct Tables
{
    uint8_t toUlaw[16384];
    uint8_t toAlaw[16384];
    int16_t fromUlaw[256];
    int16_t fromAlaw[256];
    Tables()
    {
        // Both laws ignore the two lowest bits of a 16-bit sample (14 and 13 significant bits).
        for (int i = 0; i < 16384; ++i) {
            const auto s = static_cast<int16_t>((i - 8192) * 4);
            toUlaw[i] = ulawFromLinear(s);
            toAlaw[i] = alawFromLinear(s);
        }
        for (int i = 0; i < 256; ++i) {
            fromUlaw[i] = linearFromUlaw(static_cast<uint8_t>(i));
            fromAlaw[i] = linearFromAlaw(static_cast<uint8_t>(i));
        }
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

inline int index(int16_t s)
{
    return (s >> 2) + 8192;
}

// The block loops read through restrict pointers: the output bytes cannot alias the input or the
// table, so the compiler keeps both in registers and pipelines the lookups.
inline int byte(uint8_t code)
{
    return code;
}
template <class In, class Out, int (*At)(In)>
void convert(const In* __restrict in, size_t count, Out* __restrict out, const Out* __restrict table)
{
#pragma GCC unroll 8
    for (size_t i = 0; i < count; ++i)
        out[i] = table[At(in[i])];
}

}  // namespace

uint8_t linearToUlaw(int16_t sample)
{
    return tables().toUlaw[index(sample)];
}
int16_t ulawToLinear(uint8_t code)
{
    return tables().fromUlaw[code];
}
uint8_t linearToAlaw(int16_t sample)
{
    return tables().toAlaw[index(sample)];
}
int16_t alawToLinear(uint8_t code)
{
    return tables().fromAlaw[code];
}

void encodeUlaw(const int16_t* in, size_t count, uint8_t* out)
{
    convert<int16_t, uint8_t, index>(in, count, out, tables().toUlaw);
}
void decodeUlaw(const uint8_t* in, size_t count, int16_t* out)
{
    convert<uint8_t, int16_t, byte>(in, count, out, tables().fromUlaw);
}
void encodeAlaw(const int16_t* in, size_t count, uint8_t* out)
{
    convert<int16_t, uint8_t, index>(in, count, out, tables().toAlaw);
}
void decodeAlaw(const uint8_t* in, size_t count, int16_t* out)
{
    convert<uint8_t, int16_t, byte>(in, count, out, tables().fromAlaw);
}

}  // namespace audiodev
