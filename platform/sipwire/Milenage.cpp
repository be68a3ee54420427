// Milenage over Crypto++'s AES-128: OUTn = E_K(rot(TEMP xor OPc, rn) xor cn) xor OPc with
// TEMP = E_K(RAND xor OPc), and the constants r1..r5 = 64, 0, 32, 64, 96 bits, c1..c5 = 0, 1, 2, 4, 8.
#include "platform/sipwire/Milenage.h"

#include <cryptopp/aes.h>

#include <cstring>

namespace sipwire_aka {

namespace {

void Encrypt(const uint8_t k[16], const uint8_t in[16], uint8_t out[16])
{
    CryptoPP::AES::Encryption aes(k, 16);
    aes.ProcessBlock(in, out);
}

// OUT = E_K(rot(input xor OPc, rBytes) xor c) xor OPc, where c has its last byte set to cLast.
void Out(const uint8_t k[16], const uint8_t opc[16], const uint8_t temp[16], const uint8_t input[16],
         int rBytes, uint8_t cLast, uint8_t out[16])
{
    uint8_t x[16], rotated[16];
    for (int i = 0; i < 16; ++i)
        x[i] = input[i] ^ opc[i];
    for (int i = 0; i < 16; ++i)
        rotated[i] = x[(i + rBytes) % 16];
    rotated[15] ^= cLast;
    for (int i = 0; i < 16; ++i)
        rotated[i] ^= temp[i];
    Encrypt(k, rotated, out);
    for (int i = 0; i < 16; ++i)
        out[i] ^= opc[i];
}

void Temp(const uint8_t k[16], const uint8_t opc[16], const uint8_t rand[16], uint8_t temp[16])
{
    uint8_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = rand[i] ^ opc[i];
    Encrypt(k, x, temp);
}

// f2..f5: OUTn = E_K(rot(TEMP xor OPc, rn) xor cn) xor OPc.
void OutFromTemp(const uint8_t k[16], const uint8_t opc[16], const uint8_t temp[16], int rBytes,
                 uint8_t cLast, uint8_t out[16])
{
    uint8_t zero[16] = {0};
    uint8_t input[16];
    for (int i = 0; i < 16; ++i)
        input[i] = temp[i];
    // Out() adds TEMP after the rotation (the f1 form); with a zero TEMP it is the f2..f5 form.
    Out(k, opc, zero, input, rBytes, cLast, out);
}

}  // namespace

void ComputeOpc(const uint8_t k[16], const uint8_t op[16], uint8_t opc[16])
{
    Encrypt(k, op, opc);
    for (int i = 0; i < 16; ++i)
        opc[i] ^= op[i];
}

void F1(const uint8_t k[16], const uint8_t opc[16], const uint8_t rand[16], const uint8_t sqn[6],
        const uint8_t amf[2], uint8_t macA[8], uint8_t macS[8])
{
    uint8_t temp[16], in1[16], out1[16];
    Temp(k, opc, rand, temp);
    std::memcpy(in1, sqn, 6);
    std::memcpy(in1 + 6, amf, 2);
    std::memcpy(in1 + 8, sqn, 6);
    std::memcpy(in1 + 14, amf, 2);
    // f1 adds TEMP before the rotation's xor with c1 = 0: OUT1 = E_K(TEMP xor rot(IN1 xor OPc, r1)).
    Out(k, opc, temp, in1, 8, 0, out1);
    if (macA)
        std::memcpy(macA, out1, 8);
    if (macS)
        std::memcpy(macS, out1 + 8, 8);
}

void F2345(const uint8_t k[16], const uint8_t opc[16], const uint8_t rand[16], uint8_t res[8], uint8_t ck[16],
           uint8_t ik[16], uint8_t ak[6])
{
    uint8_t temp[16], out[16];
    Temp(k, opc, rand, temp);
    OutFromTemp(k, opc, temp, 0, 1, out);
    if (res)
        std::memcpy(res, out + 8, 8);
    if (ak)
        std::memcpy(ak, out, 6);
    if (ck) {
        OutFromTemp(k, opc, temp, 4, 2, out);
        std::memcpy(ck, out, 16);
    }
    if (ik) {
        OutFromTemp(k, opc, temp, 8, 4, out);
        std::memcpy(ik, out, 16);
    }
}

void F5Star(const uint8_t k[16], const uint8_t opc[16], const uint8_t rand[16], uint8_t ak[6])
{
    uint8_t temp[16], out[16];
    Temp(k, opc, rand, temp);
    OutFromTemp(k, opc, temp, 12, 8, out);
    std::memcpy(ak, out, 6);
}

}  // namespace sipwire_aka
