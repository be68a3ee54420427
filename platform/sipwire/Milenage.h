// The Milenage authentication functions f1-f5 and f1*, f5* over AES-128, for AKA digest answers.
// All values are raw bytes: K, OPc, RAND 16; SQN, AK 6; AMF 2; MAC 8; RES 8; CK, IK 16.
#pragma once

#include <cstdint>

namespace sipwire_aka {

// OPc from the operator variant OP and K.
void ComputeOpc(const uint8_t k[16], const uint8_t op[16], uint8_t opc[16]);
// f1 (MAC-A) and f1* (MAC-S); either output may be null.
void F1(const uint8_t k[16], const uint8_t opc[16], const uint8_t rand[16], const uint8_t sqn[6],
        const uint8_t amf[2], uint8_t macA[8], uint8_t macS[8]);
// f2 (RES), f3 (CK), f4 (IK), f5 (AK); any output may be null.
void F2345(const uint8_t k[16], const uint8_t opc[16], const uint8_t rand[16], uint8_t res[8], uint8_t ck[16],
           uint8_t ik[16], uint8_t ak[6]);
// f5* (the AK of a resynchronisation).
void F5Star(const uint8_t k[16], const uint8_t opc[16], const uint8_t rand[16], uint8_t ak[6]);

}  // namespace sipwire_aka
