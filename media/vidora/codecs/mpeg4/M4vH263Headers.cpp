// The H.263 picture header (also the MPEG-4 short video header), with the four version 2 annexes
// the decoder takes through PLUSPTYPE (advanced intra coding, deblocking filter, slice structure
// without submodes, modified quantisation), and the resynchronisation headers the picture
// decoders read where a packet may begin: the MPEG-4 video packet, the H.263 GOB and slice.
#include "media/vidora/codecs/mpeg4/M4vConfig.h"
#include "media/vidora/codecs/mpeg4/M4vDecoder.h"

#include <initializer_list>

namespace {

// Macroblock address width of a custom picture (H.263 table K.2); 0 when the count is too large.
int AddressWidth(int32_t total)
{
    // The first row that holds the count wins: 99 macroblocks take 7 bits, 100 already take 9. The
    // table can thus give more bits than the highest address needs.
    static const struct
    {
        int32_t upTo;
        int bits;
    } kWidths[] = {{48, 6}, {99, 7}, {396, 9}, {1584, 11}, {6336, 13}, {9216, 14}};
    for (const auto& w : kWidths) {
        if (total <= w.upTo)
            return w.bits;
    }
    return 0;
}

// The first macroblock of a packet; an address beyond the picture continues after the current one.
int32_t FirstMacroblock(const M4vDecoderState* s, uint32_t address)
{
    // Compared unsigned, so that the conversion to int32_t cannot turn a large address negative.
    if (address < uint32_t(s->mbTotal))
        return int32_t(address);
    // With 99 macroblocks, address 120 after macroblock 40 becomes 41; after the last one, 98, it
    // stays 98, so the result is a valid index.
    const int32_t next = s->mbIndex + 1;
    return next < s->mbTotal - 1 ? next : s->mbTotal - 1;
}

}  // namespace

// Returns 0 or kM4vRefused. The size is gathered in locals and reaches the state only after it has
// passed the limits, because the maps and planes are addressed by it.
int M4vReadShortHeader(M4vDecoderState* s, M4vPicture* h)
{
    M4vBitReader* b = s->bits;
    M4vLayer* layer = s->layers[s->currentLayer];
    // The 17-bit start marker followed by five zero bits reads as 32. It is only peeked at, so a
    // refusal here leaves the reader where it was.
    if (M4vBitsPeek(b, 22) != 32)
        return kM4vRefused;
    M4vBitsRead(b, 22);
    h->temporalReference = int32_t(M4vBitsRead(b, 8));
    // The reference counts modulo 256: going from 250 to 4 is an advance of 10.
    h->timeIncrement = uint32_t(h->temporalReference - s->reference->temporalReference) & 0xFF;
    layer->timeBase = int32_t(uint32_t(layer->timeBase) + h->timeIncrement);  // wraps, as the times do
    if (M4vBitsRead1(b) != 1 || M4vBitsRead1(b) != 0)
        return kM4vRefused;
    M4vBitsRead(b, 3);
    uint32_t format = M4vBitsRead(b, 3);
    // Starting from the present size lets an extended header that carries no format keep it.
    int32_t width = s->displayWidth, height = s->displayHeight;
    const bool extended = format == 7;
    bool custom = false, customPcf = false;
    auto standardSize = [&](uint32_t f) {
        int32_t w = 0, hh = 0;
        // The size is assigned only once it is accepted.
        if (!M4vSourceFormatSize(f, &w, &hh) || int64_t(w) * hh > s->maxPictureArea)
            return false;
        width = w;
        height = hh;
        return true;
    };
    if (!extended) {
        if (!standardSize(format))
            return kM4vRefused;
        h->codingType = int32_t(M4vBitsRead1(b));
        if (M4vBitsRead(b, 4) != 0)
            return kM4vRefused;
    } else {
        const uint32_t ufep = M4vBitsRead(b, 3);
        if (ufep > 1)
            return kM4vRefused;
        // With ufep 0 the size and the optional modes of the earlier header stay in force.
        if (ufep == 1) {
            format = M4vBitsRead(b, 3);
            // The custom dimensions come only after the picture type fields, so just the choice is
            // noted here.
            if (format == 6)
                custom = true;
            else if (!standardSize(format))
                return kM4vRefused;
            customPcf = M4vBitsRead1(b) != 0;
            if (M4vBitsRead(b, 3) != 0)  // UMV, SAC, AP
                return kM4vRefused;
            s->advancedIntra = int32_t(M4vBitsRead1(b));
            s->deblocking = int32_t(M4vBitsRead1(b));
            s->sliceStructured = int32_t(M4vBitsRead1(b));
            if (M4vBitsRead(b, 3) != 0)  // RPS, ISD, AIV
                return kM4vRefused;
            s->modifiedQuant = int32_t(M4vBitsRead1(b));
            // The value 8 is a set marker bit followed by three reserved zeros.
            if (M4vBitsRead(b, 4) != 8)
                return kM4vRefused;
        }
        const uint32_t type = M4vBitsRead(b, 3);
        if (type > 1)
            return kM4vRefused;
        h->codingType = int32_t(type);
        if (M4vBitsRead(b, 2) != 0)  // RPR, RRU
            return kM4vRefused;
        h->roundingType = int32_t(M4vBitsRead1(b));
        if (M4vBitsRead(b, 3) != 1 || M4vBitsRead1(b) != 0)
            return kM4vRefused;
        if (custom) {
            const uint32_t aspect = M4vBitsRead(b, 4);
            if (aspect == 0)
                return kM4vRefused;
            // Code 15 announces an explicit aspect ratio of 16 bits, which must be consumed to
            // stay in step with the fields behind it.
            if (aspect == 15)
                M4vBitsRead(b, 16);
            // Width is coded as units of 4 less one, height as plain units: 43 and 36 give 176 x
            // 144. Hence only the height can come out as zero.
            const int32_t displayWidth = int32_t(M4vBitsRead(b, 9) + 1) * 4;
            if (M4vBitsRead1(b) != 1)
                return kM4vRefused;
            const int32_t displayHeight = int32_t(M4vBitsRead(b, 9)) * 4;
            if (displayHeight == 0 ||
                int64_t(M4vRound16(displayWidth)) * M4vRound16(displayHeight) > s->maxPictureArea)
                return kM4vRefused;
            const int bits = AddressWidth(M4vRound16(displayWidth) / 16 * (M4vRound16(displayHeight) / 16));
            if (bits == 0)
                return kM4vRefused;
            width = displayWidth;
            height = displayHeight;
            s->mbAddressWidth = bits;
        }
        if (customPcf) {
            M4vBitsRead1(b);
            if (M4vBitsRead(b, 7) == 0)
                return kM4vRefused;
            h->extendedTemporalReference = int32_t(M4vBitsRead(b, 2));
        }
        if (s->sliceStructured && M4vBitsRead(b, 2) != 0)
            return kM4vRefused;
    }
    // Geometry. The maps were sized at initialisation: a picture wider than them, or with more
    // macroblocks, is refused whatever its area.
    const int32_t paddedWidth = M4vRound16(width), paddedHeight = M4vRound16(height);
    // Both limits matter: with maps for 11 x 9 macroblocks, a 352 x 64 picture has just 88
    // macroblocks but is 22 wide, beyond the per-column stores.
    const int32_t perRow = paddedWidth / 16, perColumn = paddedHeight / 16;
    if (perRow > s->allocatedMbPerRow || perRow * perColumn > s->allocatedMbTotal)
        return kM4vRefused;
    const int32_t area = paddedWidth * paddedHeight;
    if (h->codingType == 1 && area > s->control->pictureArea)
        return kM4vRefused;
    s->width = paddedWidth;
    s->height = paddedHeight;
    s->displayWidth = width;
    s->displayHeight = height;
    s->mbPerRow = s->mbPerGob = perRow;
    s->mbPerColumn = s->gobsPerPicture = perColumn;
    s->mbTotal = perRow * perColumn;
    // Without custom dimensions the width follows from the highest address, for example 98 for 99
    // macroblocks.
    if (!custom || !extended)
        s->mbAddressWidth = M4vBitCount(uint32_t(s->mbTotal - 1));
    s->control->pictureArea = area;
    // The chroma planes start where luma ends, so a new area moves them: for 176 x 144, U is at
    // 25344 and V at 31680. The planes are null until a buffer has been set.
    for (M4vPicture* p : {s->current, s->reference}) {
        if (p->y) {
            p->u = p->y + area;
            p->v = p->u + area / 4;
        }
    }
    h->quantiser = int16_t(M4vBitsRead(b, 5));
    if (h->quantiser == 0) {
        h->quantiser = s->reference->quantiser;
        return kM4vRefused;
    }
    if (!extended && M4vBitsRead1(b) != 0)
        return kM4vRefused;
    // Each set bit announces one byte of supplementary data, which is skipped; the end test stops
    // a damaged stream from looping on.
    while (M4vBitsRead1(b)) {
        M4vBitsRead(b, 8);
        if (M4vBitsAtEnd(b))
            return kM4vRefused;
    }
    // The first slice of a picture has a shortened header whose address must be 0. It is read with
    // mbAddressWidth, so the geometry has to be settled before.
    if (s->sliceStructured) {
        if (M4vBitsRead1(b) != 1 || M4vBitsRead(b, s->mbAddressWidth) != 0 || M4vBitsRead1(b) != 1)
            return kM4vRefused;
    }
    h->gobNumber = h->gobFrameId = 0;
    h->intraDcVlcThreshold = 0;
    h->coded = 1;
    layer->resyncMarkerDisabled = 0;
    h->fcodeForward = h->codingType == 1 ? 1 : 0;
    return 0;
}

// Returns 0 for a header read, 3 where the picture's data ends, and 1 for anything else, including
// a zero quantiser.
int M4vReadVideoPacketHeader(M4vDecoderState* s, int32_t* first)
{
    M4vBitReader* b = s->bits;
    M4vLayer* layer = s->layers[s->currentLayer];
    M4vPicture* picture = s->current;
    // The marker grows with the motion range so that motion data cannot imitate it: fcodeForward 3
    // gives 19 bits, 18 zeros and a one.
    const int length = picture->codingType == 0 ? 17 : 16 + picture->fcodeForward;
    uint32_t v = 0;
    M4vBitsShowAfterStuffing(b, length, &v);
    if (v != 1) {
        M4vBitsSkipStuffing(b);
        if (M4vBitsAtEnd(b))
            return 3;
        // Dropping the last four bits matches the start codes 0x1B0 to 0x1BF, which include the
        // next VOP; one of these means the picture is over.
        return (M4vBitsPeek(b, 32) >> 4) == 0x000001B ? 3 : 1;
    }
    M4vBitsSkipStuffing(b);
    M4vBitsRead(b, length);
    *first = FirstMacroblock(s, M4vBitsRead(b, s->mbAddressWidth));
    const uint32_t quant = M4vBitsRead(b, layer->quantPrecision);
    if (quant == 0)
        return 1;
    picture->quantiser = int16_t(quant);
    // An optional repeat of the picture header follows. Its values are dropped, but its bits must
    // be consumed for the reader to reach the macroblock data.
    if (M4vBitsRead1(b)) {
        while (M4vBitsRead1(b)) {
            if (M4vBitsAtEnd(b))
                return 3;
        }
        M4vBitsRead1(b);
        M4vBitsRead(b, layer->timeIncrementWidth);
        M4vBitsRead1(b);
        const uint32_t type = M4vBitsRead(b, 2);
        M4vBitsRead(b, 3);
        if (type != 0)
            M4vBitsRead(b, 3);
        if (type == 2)
            M4vBitsRead(b, 3);
    }
    return 0;
}

// Returns 0 for a header read, 3 at the end of the picture or sequence, and 1 otherwise.
int M4vReadGobHeader(M4vDecoderState* s)
{
    M4vBitReader* b = s->bits;
    if (M4vBitsPeek(b, 17) != 1) {
        uint32_t v = 0;
        M4vBitsShowAfterStuffing(b, 17, &v);
        if (v != 1)
            return 1;
        M4vBitsSkipStuffing(b);
    }
    // The group number is the five bits behind the 17-bit marker: a peeked 35 is group 3. Group 0
    // is a picture start and stays unread for M4vReadShortHeader.
    const uint32_t gn = M4vBitsPeek(b, 22) & 31;
    if (gn == 0)
        return 3;
    M4vBitsRead(b, 22);
    // Group 31 ends the sequence; unlike a picture start it is consumed, up to the byte boundary.
    if (gn == 31) {
        M4vBitsAlign(b);
        return 3;
    }
    s->current->gobNumber = int32_t(gn);
    if (int32_t(gn) >= s->gobsPerPicture)
        return 1;
    s->current->gobFrameId = int32_t(M4vBitsRead(b, 2));
    const uint32_t quant = M4vBitsRead(b, 5);
    if (quant == 0)
        return 1;
    s->current->quantiser = int16_t(quant);
    return 0;
}

// Uses the same results as M4vReadGobHeader. The marker is looked for at the next byte boundary.
int M4vReadSliceHeader(M4vDecoderState* s, int32_t* first)
{
    M4vBitReader* b = s->bits;
    uint32_t v = 0;
    M4vBitsShowAligned(b, 17, &v);
    if (v != 1) {
        if (M4vBitsAtEnd(b))
            return 3;
        // A value of 32 is the next picture's start code, so this picture has ended; any other
        // bits are not a slice header.
        M4vBitsShowAfterStuffing(b, 22, &v);
        return v == 32 ? 3 : 1;
    }
    M4vBitsAlign(b);
    M4vBitsRead(b, 17);
    if (M4vBitsRead1(b) != 1)
        return 1;
    *first = FirstMacroblock(s, M4vBitsRead(b, s->mbAddressWidth));
    // Zero is no valid quantiser and is refused before it can replace the current one.
    const uint32_t quant = M4vBitsRead(b, 5);
    if (quant == 0)
        return 1;
    s->current->quantiser = int16_t(quant);
    if (M4vBitsRead1(b) != 1)
        return 1;
    s->current->gobFrameId = int32_t(M4vBitsRead(b, 2));
    return 0;
}
