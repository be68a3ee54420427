// Picture decoding of MPEG-4 VOPs whose layer uses data partitioning. Every video packet carries
// two partitions: the first holds per macroblock what a coarse picture needs (I: MCBPC, DQUANT
// and the intra DC differentials, ended by the DC marker; P: the not-coded flag, MCBPC and the
// motion vectors, ended by the motion marker), the second the rest of the macroblock headers and
// then all texture of the packet.
//
// Damage is concealed by what survives: when the second partition cannot be read, an I packet is
// rebuilt from its DC differentials alone (DC-only blocks with DC prediction; when the DCs travel
// with the AC coefficients nothing survives and the packet is copied from the concealment
// picture), a P packet shows its motion-compensated prediction without residual (intra and
// not-coded macroblocks the reference picture). When the first partition cannot be read, the
// packet is copied from the concealment picture. The next packet decodes normally either way.
#pragma once

#include "media/vidora/codecs/mpeg4/M4vDecoder.h"
#include "media/vidora/codecs/mpeg4/M4vIdct.h"

#include <cstdint>

// The results of the packet decoders: decoded cleanly; the second partition failed (the packet was
// rebuilt from the first; the macroblock index is the packet's last macroblock); the first
// partition failed (nothing decoded; the index and the reader are back at the packet start).
constexpr int kM4vPacketClean = 0, kM4vPacketSecondDamaged = 1, kM4vPacketFirstDamaged = 2;

// The body of a data-partitioned I or P VOP: 0, or 1 when the coding type is neither (nothing is
// decoded).
int M4vDecodePictureDataPart(M4vDecoderState* s, const M4vKernelTable* kernels);
// One video packet numbered `packet` from the macroblock at the state's index.
int M4vDecodePacketIDataPart(M4vDecoderState* s, int32_t packet, const M4vKernelTable* kernels);
int M4vDecodePacketPDataPart(M4vDecoderState* s, int32_t packet, const M4vKernelTable* kernels);
// DQUANT (modes with a quantiser change, applied to *quantiser and clamped to 1 ... 31) and, for
// intra macroblocks, the six DC differentials into the DC store (zeros when the DCs travel with the
// AC coefficients); 0, or 1 for an invalid DC differential.
int M4vDecodeDQuantDC(M4vDecoderState* s, int32_t* quantiser);
// The first-partition header of a P macroblock: not-coded flag and MCBPC; 0, or 1 for an invalid
// MCBPC.
int M4vDecodeMBHeaderP1(M4vDecoderState* s);
// The texture of the coded macroblock at the state's index, reconstructed into the current
// picture from the headers and vectors of both partitions; 0, or 1 when a block could not be read.
int M4vDecodeMBTextureDataPart(M4vDecoderState* s, const M4vKernelTable* kernels);
// Macroblocks first to end - 1 of I packet `packet` (its first partition starting at bit `start`)
// rebuilt as DC-only blocks from a second reading of the first partition.
void M4vRebuildIPacketDC(M4vDecoderState* s, int32_t start, int32_t first, int32_t end, int32_t packet,
                         const M4vKernelTable* kernels);
// Macroblocks first to end - 1 of P packet `packet`: inter ones predicted from their vectors
// without residual, the others copied from the reference picture.
void M4vConcealByMotion(M4vDecoderState* s, int32_t first, int32_t end, int32_t packet,
                        const M4vKernelTable* kernels);
