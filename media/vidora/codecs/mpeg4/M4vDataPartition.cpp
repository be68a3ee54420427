#include "media/vidora/codecs/mpeg4/M4vDataPartition.h"

#include "media/vidora/codecs/mpeg4/M4vBlocks.h"
#include "media/vidora/codecs/mpeg4/M4vMotion.h"
#include "media/vidora/codecs/mpeg4/M4vMotionComp.h"
#include "media/vidora/codecs/mpeg4/M4vPicture.h"
#include "media/vidora/codecs/mpeg4/M4vVlc.h"

#include <algorithm>
#include <cstring>

namespace {

// The macroblock mode of the low three bits of MCBPC (16: not coded; 0: no such type).
const uint8_t kPartitionModes[8] = {22, 23, 20, 8, 9, 21, 16, 0};

constexpr uint32_t kDcMarker = 0x6B001;      // 19 bits
constexpr uint32_t kMotionMarker = 0x1F001;  // 17 bits
constexpr int kIntraStuffing = 9, kInterStuffing = 10;

void MoveTo(M4vDecoderState* s, int32_t mb)
{
    s->mbIndex = mb;
    s->mbRow = mb / s->mbPerRow;
    s->mbColumn = mb - s->mbRow * s->mbPerRow;
}

void SkipStuffingCodes(M4vBitReader* b, int length)
{
    while (!M4vBitsAtEnd(b) && M4vBitsPeek(b, length) == 1)
        M4vBitsRead(b, length);
}

void SetDc(M4vDecoderState* s, int32_t mb, int16_t value)
{
    for (int b = 0; b < 6; ++b)
        s->dcStore[6 * mb + b] = value;
}

void ClearWorkBlocks(M4vDecoderState* s)
{
    std::memset(s->macroblock->blocks, 0, sizeof s->macroblock->blocks);
}

// Whether the intra DCs of the current macroblock, of quantiser q, travel with its AC coefficients:
// by the picture's threshold on the running quantiser (the previous coded macroblock's in the
// packet, q for the packet's first coded one).
bool DcAmongCoefficients(const M4vDecoderState* s, int32_t q)
{
    const int32_t t = s->current->intraDcVlcThreshold;
    if (t == 0)
        return false;
    const int32_t test = s->previousInPacket && s->mbIndex > 0 ? s->quantMap[s->mbIndex - 1] : q;
    return t == 7 || test >= 2 * t + 11;
}

// The first partition could not be read: back to the packet start.
int FirstPartitionDamaged(M4vDecoderState* s, int32_t start, int32_t first)
{
    M4vBitsSeek(s->bits, start);
    MoveTo(s, first);
    return kM4vPacketFirstDamaged;
}

// The first macroblock of the next packet after a video packet header search from the reader's
// position; the total at the end of the data or of the picture.
int32_t NextPacket(M4vDecoderState* s, int markerLength)
{
    int32_t first = 0;
    int r = 1;
    while ((r = M4vReadVideoPacketHeader(s, &first)) == 1) {
        if (M4vFindResyncMarker(s->bits, markerLength) != 0) {
            r = 3;
            break;
        }
    }
    return r == 3 ? s->mbTotal : std::min(std::max(first, 0), s->mbTotal);
}

// The residual of the coded blocks of the current inter macroblock added to the prediction in the
// work area (the other blocks were predicted straight into the picture).
int AddInterResidual(M4vDecoderState* s, const M4vKernelTable* kernels)
{
    const int32_t m = s->mbIndex, w = s->width, cw = w / 2;
    const int cbp = s->cbpMap[m];
    M4vMacroblock* work = s->macroblock;
    M4vPicture* p = s->current;
    for (int b = 0; b < 6; ++b) {
        s->dcStore[6 * m + b] = 1024;
        if (!((cbp >> (5 - b)) & 1))
            continue;
        const int count = M4vDecodeInterBlock(s, b);
        if (count < 0)
            return 1;
        const bool luma = b < 4;
        uint8_t* destination =
            luma ? p->y + (16 * s->mbRow + 8 * (b >> 1)) * w + 16 * s->mbColumn + 8 * (b & 1)
                 : (b == 4 ? p->u : p->v) + 8 * s->mbRow * cw + 8 * s->mbColumn;
        const uint8_t* prediction = luma ? work->lumaPrediction + 8 * (b & 1) + 128 * (b >> 1)
                                         : &work->chromaPrediction[0][0] + 8 * (b - 4);
        M4vIdctBlockAdd(destination, prediction, work->blocks[b], luma ? w : cw, count, work->columnMasks[b],
                        work->rowMask[b], kernels);
    }
    return 0;
}

}  // namespace

int M4vDecodeDQuantDC(M4vDecoderState* s, int32_t* quantiser)
{
    const int32_t m = s->mbIndex;
    const uint8_t mode = s->modeMap[m];
    if (mode & 1) {
        static const int kChange[4] = {-1, -2, 1, 2};
        *quantiser = std::min(31, std::max(1, *quantiser + kChange[M4vBitsRead(s->bits, 2)]));
    }
    if (!(mode & 8))
        return 0;
    if (DcAmongCoefficients(s, *quantiser)) {
        SetDc(s, m, 0);
        return 0;
    }
    for (int b = 0; b < 6; ++b) {
        int16_t differential = 0;
        if (M4vDecodeIntraDC(b, s->bits, &differential) != 0)
            return 1;
        s->dcStore[6 * m + b] = differential;
    }
    return 0;
}

int M4vDecodeMBHeaderP1(M4vDecoderState* s)
{
    const int32_t m = s->mbIndex;
    s->acPredictionMap[m] = 0;
    if (M4vBitsRead1(s->bits)) {
        s->modeMap[m] = 16;
        s->cbpMap[m] = 0;
        SetDc(s, m, 1024);
        return 0;
    }
    const int mcbpc = M4vReadMcbpcInter(s->bits);
    if (mcbpc < 0 || mcbpc == 255)
        return 1;
    const uint8_t mode = kPartitionModes[mcbpc & 7];
    if (mode == 0 || mode == 16)
        return 1;
    s->modeMap[m] = mode;
    s->cbpMap[m] = uint8_t((mcbpc >> 4) & 3);
    return 0;
}

int M4vDecodeMBTextureDataPart(M4vDecoderState* s, const M4vKernelTable* kernels)
{
    const int32_t m = s->mbIndex;
    const int32_t q = s->quantMap[m];
    if (!(s->modeMap[m] & 8)) {
        M4vMotionCompMB(s, s->cbpMap[m], kernels);
        return AddInterResidual(s, kernels);
    }
    M4vMacroblock* work = s->macroblock;
    const int among = DcAmongCoefficients(s, q) ? 1 : 0;
    work->lumaDcScaler = M4vDCScaler(q, 1);
    work->chromaDcScaler = M4vDCScaler(q, 2);
    for (int b = 0; b < 6; ++b) {
        // The DC differential came with the first partition (or the second's headers in a P
        // packet); with the AC coefficients it is one of the coefficient events.
        work->blocks[b][0] = among ? 0 : s->dcStore[6 * m + b];
        // A block that cannot be read leaves the rest of the partition unreadable: the packet's
        // caller rebuilds it from what the first partition gave.
        if (M4vDecodeIntraBlock(s, b, among) < 0)
            return 1;
    }
    M4vIdctIntraMB(s, kernels);
    return 0;
}

void M4vRebuildIPacketDC(M4vDecoderState* s, int32_t start, int32_t first, int32_t end, int32_t packet,
                         const M4vKernelTable* kernels)
{
    M4vBitReader* b = s->bits;
    M4vBitsSeek(b, start);
    ClearWorkBlocks(s);
    s->previousInPacket = 0;
    // The quantiser runs as in the first reading, from the packet's, so that every macroblock
    // takes the same intra DC decision as then.
    int32_t q = s->current->quantiser;
    for (int32_t m = first; m < end; ++m) {
        MoveTo(s, m);
        s->packetMap[m] = uint8_t(packet);
        SkipStuffingCodes(b, kIntraStuffing);
        M4vReadMcbpcIntra(b);
        // The first reading of these codes succeeded.
        M4vDecodeDQuantDC(s, &q);
        if (DcAmongCoefficients(s, q)) {
            // No DC was sent apart from the lost texture: nothing of the rest survives.
            M4vConcealMBs(s, m, end, packet);
            MoveTo(s, end - 1);
            return;
        }
        s->cbpMap[m] = 0;
        s->acPredictionMap[m] = 0;
        M4vDecodeMBTextureDataPart(s, kernels);
        s->previousInPacket = 1;
    }
}

void M4vConcealByMotion(M4vDecoderState* s, int32_t first, int32_t end, int32_t packet,
                        const M4vKernelTable* kernels)
{
    ClearWorkBlocks(s);
    for (int32_t m = first; m < end; ++m) {
        MoveTo(s, m);
        s->packetMap[m] = uint8_t(packet);
        if (s->modeMap[m] & 4) {
            M4vMotionCompMB(s, 0, kernels);
        } else {
            s->modeMap[m] = 16;
            M4vCopyMB(s);
        }
        SetDc(s, m, 1024);
    }
}

int M4vDecodePacketIDataPart(M4vDecoderState* s, int32_t packet, const M4vKernelTable* kernels)
{
    M4vBitReader* b = s->bits;
    const int32_t start = b->bitCount, first = s->mbIndex, total = s->mbTotal;
    int32_t q = s->current->quantiser;
    s->previousInPacket = 0;
    SkipStuffingCodes(b, kIntraStuffing);
    while (true) {
        const int32_t m = s->mbIndex;
        const int mcbpc = M4vReadMcbpcIntra(b);
        if (mcbpc < 0)
            return FirstPartitionDamaged(s, start, first);
        s->modeMap[m] = kPartitionModes[mcbpc & 7];
        s->cbpMap[m] = uint8_t((mcbpc >> 4) & 3);
        // An invalid DC differential leaves the rest of the first partition unreadable as well.
        if (M4vDecodeDQuantDC(s, &q) != 0)
            return FirstPartitionDamaged(s, start, first);
        s->previousInPacket = 1;
        s->packetMap[m] = uint8_t(packet);
        s->quantMap[m] = int16_t(q);
        MoveTo(s, m + 1);
        SkipStuffingCodes(b, kIntraStuffing);
        if (M4vBitsPeek(b, 19) == kDcMarker)
            break;
        if (s->mbIndex >= total) {
            if (M4vFindDCMarker(b) != 0)
                return FirstPartitionDamaged(s, start, first);
            break;
        }
    }
    M4vBitsRead(b, 19);
    const int32_t end = s->mbIndex;
    auto secondDamaged = [&] {
        M4vRebuildIPacketDC(s, start, first, end, packet, kernels);
        return kM4vPacketSecondDamaged;
    };
    for (int32_t m = first; m < end; ++m) {
        MoveTo(s, m);
        s->acPredictionMap[m] = uint8_t(M4vBitsRead1(b));
        const int cbpy = M4vReadCbpy(b, 1);
        if (cbpy < 0)
            return secondDamaged();
        s->cbpMap[m] = uint8_t(s->cbpMap[m] | cbpy << 2);
    }
    s->previousInPacket = 0;
    for (int32_t m = first; m < end; ++m) {
        MoveTo(s, m);
        if (M4vDecodeMBTextureDataPart(s, kernels) != 0)
            return secondDamaged();
        s->previousInPacket = 1;
    }
    return M4vBitsCheckStuffing(b) == 1 ? kM4vPacketClean : secondDamaged();
}

int M4vDecodePacketPDataPart(M4vDecoderState* s, int32_t packet, const M4vKernelTable* kernels)
{
    M4vBitReader* b = s->bits;
    const int32_t start = b->bitCount, first = s->mbIndex, total = s->mbTotal;
    s->previousInPacket = 0;
    SkipStuffingCodes(b, kInterStuffing);
    while (true) {
        const int32_t m = s->mbIndex;
        if (M4vDecodeMBHeaderP1(s) != 0)
            return FirstPartitionDamaged(s, start, first);
        s->packetMap[m] = uint8_t(packet);
        if ((s->modeMap[m] & 4) && M4vDecodeMotionVectors(s, s->modeMap[m]) != 0)
            return FirstPartitionDamaged(s, start, first);
        MoveTo(s, m + 1);
        SkipStuffingCodes(b, kInterStuffing);
        if (M4vBitsPeek(b, 17) == kMotionMarker)
            break;
        if (s->mbIndex >= total) {
            if (M4vFindMotionMarker(b) != 0)
                return FirstPartitionDamaged(s, start, first);
            break;
        }
    }
    M4vBitsRead(b, 17);
    const int32_t afterMarker = b->bitCount, end = s->mbIndex;
    int32_t q = s->current->quantiser;
    auto secondDamaged = [&] {
        M4vBitsSeek(b, afterMarker);
        M4vConcealByMotion(s, first, end, packet, kernels);
        return kM4vPacketSecondDamaged;
    };
    for (int32_t m = first; m < end; ++m) {
        const uint8_t mode = s->modeMap[m];
        if (mode != 16) {
            MoveTo(s, m);
            const int intra = (mode & 8) ? 1 : 0;
            if (intra)
                s->acPredictionMap[m] = uint8_t(M4vBitsRead1(b));
            const int cbpy = M4vReadCbpy(b, intra);
            if (cbpy < 0)
                return secondDamaged();
            s->cbpMap[m] = uint8_t(s->cbpMap[m] | cbpy << 2);
            if (M4vDecodeDQuantDC(s, &q) != 0)
                return secondDamaged();
            s->previousInPacket = 1;
        }
        s->quantMap[m] = int16_t(q);
    }
    s->previousInPacket = 0;
    for (int32_t m = first; m < end; ++m) {
        MoveTo(s, m);
        if (s->modeMap[m] == 16) {
            M4vCopyMB(s);
            std::memset(s->topAcStore + 32 * s->mbColumn, 0, 32 * sizeof(int16_t));
            std::memset(s->leftAcStore, 0, 32 * sizeof(int16_t));
            continue;
        }
        if (M4vDecodeMBTextureDataPart(s, kernels) != 0)
            return secondDamaged();
        s->previousInPacket = 1;
    }
    return M4vBitsCheckStuffing(b) == 1 ? kM4vPacketClean : secondDamaged();
}

int M4vDecodePictureDataPart(M4vDecoderState* s, const M4vKernelTable* kernels)
{
    M4vPicture* picture = s->current;
    int markerLength = 17;
    if (picture->codingType == 1) {
        std::memset(s->mvHorizontal, 0, size_t(s->mbTotal) * 4 * sizeof(int16_t));
        std::memset(s->mvVertical, 0, size_t(s->mbTotal) * 4 * sizeof(int16_t));
        markerLength = 16 + picture->fcodeForward;
    } else if (picture->codingType != 0) {
        return 1;
    }
    ClearWorkBlocks(s);
    int32_t packet = 0, m = 0;
    while (m < s->mbTotal) {
        MoveTo(s, m);
        const int r = picture->codingType == 0 ? M4vDecodePacketIDataPart(s, packet, kernels)
                                               : M4vDecodePacketPDataPart(s, packet, kernels);
        // The macroblocks to conceal begin at the packet's first one when nothing of it could be
        // read, else after the last one decoded or rebuilt.
        const int32_t gapStart = r == kM4vPacketFirstDamaged ? m : s->mbIndex + 1;
        m = NextPacket(s, markerLength);
        if (m > gapStart)
            M4vConcealMBs(s, gapStart, m, packet);
        packet = (packet + 1) & 255;
    }
    return 0;
}
