/*
 * Decodes one compressed picture, from the search for its header to the finished output planes.
 * M4vDecodeFrame first runs the header step, which times the picture and points it at the caller's
 * buffer, and then the body step, which relies on the reader position and the current picture left
 * by the first. Macroblocks are decoded packet by packet, header before texture, and share their
 * modes, quantisers and coded block patterns through maps in the decoder state. A damaged packet
 * is filled from the last output picture, and decoding resumes at the next resynchronisation
 * point. At the end the current and reference pictures change places.
 */
#include "media/vidora/codecs/mpeg4/M4vPicture.h"

#include "media/vidora/codecs/mpeg4/M4vBlocks.h"
#include "media/vidora/codecs/mpeg4/M4vDataPartition.h"
#include "media/vidora/codecs/mpeg4/M4vDeblock.h"
#include "media/vidora/codecs/mpeg4/M4vMotion.h"
#include "media/vidora/codecs/mpeg4/M4vMotionComp.h"
#include "media/vidora/codecs/mpeg4/M4vVlc.h"

#include <algorithm>
#include <cstring>

namespace {

// The macroblock mode of the low three bits of MCBPC.
const uint8_t kModes[8] = {22, 23, 20, 8, 9, 21, 16, 0};

int32_t ChromaQuantiser(const M4vDecoderState* s, int32_t q)
{
    // The mask keeps the table index within 0 to 31.
    return s->modifiedQuant ? kM4vChromaQuantiser[q & 31] : q;
}

// The quantiser change of a relative DQUANT under modified quantisation (H.263 table T.1).
int32_t ModifiedChange(int32_t q, bool up)
{
    // The steps grow with the quantiser, and the ends turn back so that the result stays within 1
    // to 31: 15 goes to 13 or 17, 1 going down becomes 3, and 31 going up becomes 26.
    if (!up)
        return q == 1 ? 2 : q <= 10 ? -1 : q <= 20 ? -2 : -3;
    return q <= 10 ? 1 : q <= 20 ? 2 : q <= 28 ? 3 : q == 29 ? 2 : q == 30 ? 1 : -5;
}

void SkipMacroblockStuffing(M4vBitReader* b, int length)
{
    while (!M4vBitsAtEnd(b) && M4vBitsPeek(b, length) == 1)
        M4vBitsRead(b, length);
}

// 1024 is 8 x 128, the DC of a mid-grey block. It is the neutral value that later intra
// macroblocks predict from when this one has no intra DC of its own.
void FillDc(M4vDecoderState* s, int32_t mb)
{
    for (int b = 0; b < 6; ++b)
        s->dcStore[6 * mb + b] = 1024;
}

// The next packet's first macroblock after a resynchronisation header search from the reader's
// position; the total at the end of the data or of the picture.
int32_t Resynchronise(M4vDecoderState* s, int markerLength)
{
    // The header readers return 1 when no header could be read here, which leads to a search for
    // the next marker and another try; 3 stands for the end of the data.
    int32_t first = 0;
    int r = 1;
    if (s->shortHeader && !s->sliceStructured) {
        while ((r = M4vReadGobHeader(s)) == 1) {
            if (M4vFindGobStartCode(s->bits) != 0) {
                r = 3;
                break;
            }
        }
        // With 11 macroblocks per GOB, GOB 3 starts at macroblock 33.
        first = s->mbPerGob * s->current->gobNumber;
    } else {
        while ((r = s->shortHeader ? M4vReadSliceHeader(s, &first) : M4vReadVideoPacketHeader(s, &first)) ==
               1) {
            const int found =
                s->shortHeader ? M4vFindSliceStartCode(s->bits) : M4vFindResyncMarker(s->bits, markerLength);
            if (found != 0) {
                r = 3;
                break;
            }
        }
    }
    // The address comes from the stream, so it is limited to 0 to `mbTotal` before it is used to
    // index the maps.
    return r == 3 ? s->mbTotal : std::min(std::max(first, 0), s->mbTotal);
}

}  // namespace

// Fills the macroblocks from `first` up to but not including `end`, with the range cut to the
// picture. They are marked as not coded (16) with neutral DC, so that later macroblocks predict
// from them as from skipped ones.
void M4vConcealMBs(M4vDecoderState* s, int32_t first, int32_t end, int32_t packet)
{
    for (int32_t mb = std::max(first, 0); mb < std::min(end, s->mbTotal); ++mb) {
        M4vCopyConcealMB(s->current->y, s->concealmentPicture, mb, s->width, s->height);
        s->packetMap[mb] = uint8_t(packet);
        s->modeMap[mb] = 16;
        FillDc(s, mb);
    }
}

// Returns 1 when the macroblock is damaged, which makes the caller give up the whole packet.
// `quantiser` is the running value of the packet: it is the base for a relative change and
// receives the new one.
int M4vDecodeMBHeader(M4vDecoderState* s, int32_t* quantiser)
{
    M4vBitReader* b = s->bits;
    const int32_t m = s->mbIndex;
    int mcbpc = 0;
    if (s->current->codingType == 1) {
        if (M4vBitsRead1(b)) {
            s->modeMap[m] = 16;
            s->cbpMap[m] = 0;
            s->acPredictionMap[m] = 0;
            // A skipped macroblock has no AC coefficients to predict from, so its 32 entries in
            // the row above and the left store are cleared; stale values would otherwise reach its
            // neighbours.
            std::memset(s->topAcStore + 32 * s->mbColumn, 0, 32 * sizeof(int16_t));
            std::memset(s->leftAcStore, 0, 32 * sizeof(int16_t));
            FillDc(s, m);
            return 0;
        }
        mcbpc = s->deblocking ? M4vReadMcbpcInterLong(b) : M4vReadMcbpcInter(b);
    } else {
        mcbpc = M4vReadMcbpcIntra(b);
    }
    if (mcbpc < 0 || mcbpc == 255)
        return 1;
    // In the mode values, bit 3 marks intra and bit 0 marks a quantiser change: 9 is intra with a
    // change, 22 is inter without one.
    const uint8_t mode = kModes[mcbpc & 7];
    if (mode == 0 || mode == 16)
        return 1;
    int cbp = (mcbpc >> 4) & 3;
    const bool intra = (mode & 8) != 0;
    uint8_t acPrediction = 0;
    if (intra && !s->shortHeader) {
        acPrediction = uint8_t(M4vBitsRead1(b));
    } else if (intra && s->advancedIntra && M4vBitsRead1(b)) {
        acPrediction = 1;
        s->macroblock->aicPredictionMode = M4vBitsRead1(b) ? 0 : 1;
    }
    // The same code stands for opposite luma patterns in intra and inter macroblocks, so the
    // reader has to be told the kind.
    const int cbpy = M4vReadCbpy(b, intra ? 1 : 0);
    if (cbpy < 0)
        return 1;
    // Block b ends up at bit 5 - b, luma first: a luma pattern of 1000 and a chroma pattern of 01
    // give 100001, so blocks 0 and 5 are coded.
    cbp |= cbpy << 2;
    if (mode & 1) {
        int32_t q = *quantiser;
        if (!s->modifiedQuant) {
            static const int kChange[4] = {-1, -2, 1, 2};
            // The two bits choose the change, and the sum is held within 1 to 31: 30 with a change
            // of 2 stays at 31.
            q = std::min(31, std::max(1, q + kChange[M4vBitsRead(b, 2)]));
        } else if (M4vBitsRead1(b)) {
            q = std::min(31, std::max(1, q + ModifiedChange(q, M4vBitsRead1(b) != 0)));
        } else {
            // An absolute quantiser; 0 is no quantiser at all, so the macroblock is damaged.
            q = int32_t(M4vBitsRead(b, 5));
            if (q == 0)
                return 1;
        }
        *quantiser = q;
        s->chromaQuantiser = int16_t(ChromaQuantiser(s, q));
    }
    s->modeMap[m] = mode;
    s->cbpMap[m] = uint8_t(cbp);
    s->acPredictionMap[m] = acPrediction;
    return 0;
}

// The caller must have stored this macroblock's mode, pattern and quantiser in the maps. Intra
// blocks are all read before they are transformed together; inter macroblocks are predicted first,
// and each coded block then adds its residual. A result of 1 means damage, and coefficients may
// then be left in the work blocks.
int M4vDecodeMBTexture(M4vDecoderState* s, const M4vKernelTable* kernels)
{
    const int32_t m = s->mbIndex;
    const uint8_t mode = s->modeMap[m];
    M4vMacroblock* work = s->macroblock;
    const int32_t q = s->quantMap[m];
    if (mode & 8) {
        const int32_t t = s->current->intraDcVlcThreshold;
        int useAcVlc = 0;
        if (t != 0) {
            // The test uses the quantiser of the macroblock before, if the packet has one, and
            // otherwise this macroblock's own.
            const int32_t testQ = s->previousInPacket && m > 0 ? s->quantMap[m - 1] : q;
            // Threshold 0 keeps the separate DC codes throughout and 7 never uses them. Between
            // these the switch comes at 2 * t + 11: 13 for threshold 1, 23 for threshold 6.
            useAcVlc = t == 7 || testQ >= 2 * t + 11 ? 1 : 0;
        }
        work->lumaDcScaler = M4vDCScaler(q, 1);
        work->chromaDcScaler = M4vDCScaler(q, 2);
        for (int b = 0; b < 6; ++b) {
            int16_t* coef = work->blocks[b];
            int r = 0;
            if (s->shortHeader && !s->advancedIntra) {
                const uint32_t dc = M4vBitsRead(s->bits, 8);
                if (dc == 128)
                    return 1;
                // In the 8-bit H.263 DC the code 128 is not allowed, and 255 is sent in its place.
                coef[0] = int16_t(dc == 255 ? 128 : dc);
                r = M4vDecodeH263IntraBlock(s, b);
            } else if (s->shortHeader) {
                r = M4vDecodeH263IntraBlock(s, b);
            } else {
                if (!useAcVlc) {
                    int16_t differential = 0;
                    if (M4vDecodeIntraDC(b, s->bits, &differential) != 0)
                        return 1;
                    coef[0] = differential;
                }
                r = M4vDecodeIntraBlock(s, b, useAcVlc);
            }
            if (r < 0) {
                if (useAcVlc)
                    return 1;
                // The DC was read apart: the block keeps it alone.
                std::memset(coef + 1, 0, 63 * sizeof(int16_t));
                work->coefficientCount[b] = 1;
            }
        }
        M4vIdctIntraMB(s, kernels);
        s->previousInPacket = 1;
        return 0;
    }
    if (M4vDecodeMotionVectors(s, mode) != 0)
        return 1;
    const int cbp = s->cbpMap[m];
    M4vMotionCompMB(s, cbp, kernels);
    const int32_t w = s->width, cw = w / 2;
    M4vPicture* p = s->current;
    for (int b = 0; b < 6; ++b) {
        s->dcStore[6 * m + b] = 1024;
        // The motion compensation has already written an uncoded block straight into the picture,
        // so nothing is left to add.
        if (!((cbp >> (5 - b)) & 1))
            continue;
        const int count = M4vDecodeInterBlock(s, b);
        if (count < 0)
            return 1;
        uint8_t* destination = nullptr;
        const uint8_t* prediction = nullptr;
        int32_t stride = w;
        if (b < 4) {
            // Blocks 0 to 3 run left to right, then down. Block 3 of the macroblock at row 1,
            // column 2 with a width of 176 starts at 24 * 176 + 40 = 4264.
            destination = p->y + (16 * s->mbRow + 8 * (b >> 1)) * w + 16 * s->mbColumn + 8 * (b & 1);
            // The luma prediction has lines of 16 samples, so the lower blocks start 8 x 16 = 128
            // samples further on.
            prediction = work->lumaPrediction + 8 * (b & 1) + 128 * (b >> 1);
        } else {
            destination = (b == 4 ? p->u : p->v) + 8 * s->mbRow * cw + 8 * s->mbColumn;
            // The chroma predictions lie side by side, V starting 8 samples after U.
            prediction = &work->chromaPrediction[0][0] + 8 * (b - 4);
            stride = cw;
        }
        M4vIdctBlockAdd(destination, prediction, work->blocks[b], stride, count, work->columnMasks[b],
                        work->rowMask[b], kernels);
    }
    s->previousInPacket = 1;
    return 0;
}

int M4vDecodePictureCombined(M4vDecoderState* s, const M4vKernelTable* kernels)
{
    M4vPicture* picture = s->current;
    M4vBitReader* b = s->bits;
    int markerLength = 17, stuffing = 9;
    if (picture->codingType == 1) {
        // Vector prediction reads neighbouring macroblocks, so vectors of the picture before must
        // not remain where this one sends none.
        std::memset(s->mvHorizontal, 0, size_t(s->mbTotal) * 4 * sizeof(int16_t));
        std::memset(s->mvVertical, 0, size_t(s->mbTotal) * 4 * sizeof(int16_t));
        markerLength = 16 + picture->fcodeForward;
        stuffing = 10;
    } else if (picture->codingType != 0) {
        return 1;
    }
    if (s->shortHeader) {
        s->intraReader = s->advancedIntra
                             ? (s->modifiedQuant ? M4vCoefReader::kH263AicMq : M4vCoefReader::kH263Aic)
                             : (s->modifiedQuant ? M4vCoefReader::kH263Mq : M4vCoefReader::kH263);
        s->interReader = s->modifiedQuant ? M4vCoefReader::kH263Mq : M4vCoefReader::kH263;
    }
    const int32_t total = s->mbTotal;
    std::memset(s->macroblock->blocks, 0, sizeof s->macroblock->blocks);
    int32_t counter = 0, m = 0, q = picture->quantiser;
    while (true) {
        const int32_t m0 = m, start = b->bitCount;
        // Each packet must decode without the ones before it, so the link to the previous
        // macroblock is cut here.
        s->previousInPacket = 0;
        s->chromaQuantiser = int16_t(ChromaQuantiser(s, q));
        SkipMacroblockStuffing(b, stuffing);
        bool failed = false;
        while (true) {
            s->mbIndex = m;
            s->mbRow = m / s->mbPerRow;
            s->mbColumn = m - s->mbRow * s->mbPerRow;
            s->packetMap[m] = uint8_t(counter);
            if (M4vDecodeMBHeader(s, &q) != 0) {
                failed = true;
                break;
            }
            // Stored before the texture is decoded, which reads it from the map. Skipped
            // macroblocks get a value too, because the next one may test it.
            s->quantMap[m] = int16_t(q);
            if (s->modeMap[m] == 16) {
                M4vCopyMB(s);
            } else if (M4vDecodeMBTexture(s, kernels) != 0) {
                // The blocks read so far may be left over: the next macroblock starts clean.
                std::memset(s->macroblock->blocks, 0, sizeof s->macroblock->blocks);
                failed = true;
                break;
            }
            const int32_t row = s->mbRow;
            ++m;
            SkipMacroblockStuffing(b, stuffing);
            if (!s->shortHeader) {
                if (m >= total) {
                    // Wrong stuffing after the last macroblock shows that the packet went out of
                    // step somewhere, so all of it is concealed, not just its end.
                    if (M4vBitsCheckStuffing(b) != 1)
                        M4vConcealMBs(s, m0, total, counter);
                    M4vBitsSkipStuffing(b);
                    return 0;
                }
                uint32_t next = 0;
                M4vBitsShowAfterStuffing(b, 23, &next);
                // The packet ends at a marker, or at 23 zeros, which open a start code; the
                // stuffing before it must also be valid. For a 17-bit marker the 23 bits are
                // shifted right by 6 and compared with 1.
                if (((next >> (23 - markerLength)) == 1 || next == 0) && M4vBitsCheckStuffing(b) == 1)
                    break;
            } else if (!s->sliceStructured) {
                if (m < (row + 1) * s->mbPerGob)
                    continue;
                if (m >= total)
                    return 0;
                uint32_t aligned = 0;
                M4vBitsShowAligned(b, 17, &aligned);
                // A GOB start code may follow directly or after alignment to a byte, so both
                // positions are tested.
                if (M4vBitsPeek(b, 17) == 1 || aligned == 1)
                    break;
            } else {
                if (m >= total) {
                    if (M4vBitsCheckZeroStuffing(b) != 1)
                        M4vConcealMBs(s, m0, total, counter);
                    return 0;
                }
                uint32_t aligned = 0;
                M4vBitsShowAligned(b, 17, &aligned);
                if (aligned == 1 && M4vBitsCheckZeroStuffing(b) == 1)
                    break;
            }
        }
        // The macroblocks to conceal begin at the damaged packet's first one, or after the last one
        // decoded.
        int32_t gapStart = s->mbIndex + 1;
        if (failed) {
            gapStart = m0;
            // The damaged decoding may have run past the next marker, so the search starts again
            // from the packet's first byte: bit 1237 goes back to 1232.
            M4vBitsSeek(b, start & ~7);
        }
        m = Resynchronise(s, markerLength);
        if (m > gapStart)
            M4vConcealMBs(s, gapStart, m, counter);
        q = picture->quantiser;
        // The packet map holds bytes, so the number wraps from 255 to 0.
        counter = (counter + 1) & 255;
        if (m >= total)
            return 0;
    }
}

// Gives the time in milliseconds. `header` must still hold the time of the picture before, which
// the last step compares with.
uint32_t M4vPictureTime(const M4vLayer* layer, const M4vPicture* header, int32_t shortHeader)
{
    if (shortHeader) {
        const uint32_t t = uint32_t(layer->timeBase);
        // The count is in units of 1001/30 ms, computed in integers: 30 units give 990 + 11 =
        // 1001.
        return 33u * t + (11u * t) / 30u;
    }
    const uint32_t resolution =
        uint32_t(layer->timeIncrementResolution > 0 ? layer->timeIncrementResolution : 1);
    const uint32_t t = header->timeIncrement * 1000u / resolution + uint32_t(layer->timeBase);
    // A time that is not later than the previous picture's is moved on by one second: 2100 after
    // 2900 becomes 3100.
    return header->time < t ? t : t + 1000u;
}

int M4vFinishPicture(M4vDecoderState* s, const M4vKernelTable* kernels)
{
    const M4vLayer* layer = s->layers[0];
    M4vBitReader* b = s->bits;
    // Partitioned data has its own picture decoder; short header streams and scalable layers take
    // the combined one.
    const int r = !s->shortHeader && layer->dataPartitioned && !layer->scalability
                      ? M4vDecodePictureDataPart(s, kernels)
                      : M4vDecodePictureCombined(s, kernels);
    if (!s->shortHeader) {
        M4vBitsAlign(b);
        uint32_t code = 0;
        M4vBitsShow32(b, &code);
        if (code == 0x1B1)
            M4vBitsRead32(b);
    } else {
        // The filter works in place on the complete picture, so the filtered samples also serve as
        // the reference for the next one. A failed picture is not filtered.
        if (s->deblocking && r == 0) {
            M4vPicture* p = s->current;
            M4vH263Deblock(p->y, s->width, s->height, s->quantMap, s->modeMap, 0, 0);
            M4vH263Deblock(p->u, s->width / 2, s->height / 2, s->quantMap, s->modeMap, 1, s->modifiedQuant);
            M4vH263Deblock(p->v, s->width / 2, s->height / 2, s->quantMap, s->modeMap, 1, s->modifiedQuant);
        }
        // These 22 bits are the H.263 end of sequence code. It is consumed here, directly or after
        // stuffing, so that it counts as part of this picture.
        if (M4vBitsPeek(b, 22) == 0x3F) {
            M4vBitsRead(b, 22);
        } else {
            uint32_t next = 0;
            M4vBitsShowAfterStuffing(b, 22, &next);
            if (next == 0x3F) {
                M4vBitsSkipStuffing(b);
                M4vBitsRead(b, 22);
            }
        }
    }
    return r;
}

// Returns 1 with the reader placed at the picture data, which M4vDecodePictureBody must take up
// next. When the data ends without a usable header, `length` becomes 0 and the result is 0.
int M4vDecodePictureHeader(M4vDecControl* control, const uint8_t* data, int32_t* length, uint32_t* time,
                           uint8_t* buffer)
{
    M4vDecoderState* s = control->state;
    if (!s || *length <= 0)
        return 0;
    s->currentLayer = 0;
    M4vLayer* layer = s->layers[0];
    s->bits = layer->bits;
    M4vBitReader* b = s->bits;
    M4vBitsInit(b, data, *length);
    M4vPicture* header = s->headers[0];
    while (true) {
        const int32_t before = b->bitCount;
        const int r = s->shortHeader ? M4vReadShortHeader(s, header) : M4vReadVopHeader(s, header, 0);
        if (r == 0)
            break;
        // A refused header is searched past from the next start code; every try reads on.
        if (b->bitCount == before)
            M4vBitsRead(b, 8);
        if ((s->shortHeader ? M4vBitsNextShortStartCode(b) : M4vBitsNextStartCode(b)) != 0 ||
            M4vBitsAtEnd(b)) {
            *length = 0;
            return 0;
        }
    }
    // The order matters: the time computation still needs the old value of `time`.
    header->time = M4vPictureTime(layer, header, s->shortHeader);
    s->currentTime = header->time;
    *time = header->time;
    // The planes lie one after another in the caller's buffer: for an area of 25344, U starts at
    // 25344 and V at 31680. The decoder keeps these pointers for prediction and concealment, so
    // the buffer has to outlive this picture.
    header->y = buffer;
    header->u = buffer + control->pictureArea;
    header->v = header->u + control->pictureArea / 4;
    *s->current = *header;
    return 1;
}

int M4vDecodePictureBody(M4vDecControl* control, int32_t* length, const M4vKernelTable* kernels)
{
    M4vDecoderState* s = control->state;
    M4vBitReader* b = s->bits;
    const int32_t dataLength = b->dataEnd;
    auto consume = [&] {
        // A partly read byte counts as used, so 1237 bits take 155 bytes; `length` is left with
        // the bytes that remain.
        const int32_t consumed = std::min((b->bitCount + 7) / 8, dataLength);
        *length = *length - consumed > 0 ? *length - consumed : 0;
    };
    if (s->current->coded) {
        const int r = M4vFinishPicture(s, kernels);
        consume();
        // The pictures are not swapped on failure, so the old reference stays in use.
        if (r == 1)
            return 0;
    } else {
        M4vBitsSkipStuffing(b);
        consume();
        // A picture that is not coded repeats the reference, all three planes at once: the luma
        // area and half as much again for chroma.
        std::memcpy(s->current->y, s->reference->y, size_t(control->pictureArea) * 3 / 2);
    }
    // Has to come before the swap, while `current` is still the picture just decoded.
    s->concealmentPicture = control->outputPicture = s->current->y;
    std::swap(s->current, s->reference);
    return 1;
}

int M4vDecodeFrame(M4vDecControl* control, const uint8_t* data, int32_t* length, uint32_t* time,
                   uint8_t* buffer, const M4vKernelTable* kernels)
{
    return M4vDecodePictureHeader(control, data, length, time, buffer) &&
                   M4vDecodePictureBody(control, length, kernels)
               ? 1
               : 0;
}
