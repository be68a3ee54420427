// The MPEG-4 headers before the picture data: visual object sequence, visual object and video
// object layer at initialisation, GOV and VOP before every picture. The VOL reader decides which
// streams the decoder takes: simple object type, rectangular, progressive, 8-bit, H.263
// quantisation, no sprites, no quarter-sample motion, no scalability but the temporal kind.
#include "media/vidora/codecs/mpeg4/M4vConfig.h"
#include "media/vidora/codecs/mpeg4/M4vDecoder.h"

#include <initializer_list>

namespace {

// The decoder's limit on the picture: 4096 x 4096 samples.
constexpr uint32_t kMaxDimension = 4096;

// The marker bit is consumed even when it is wrong, so a caller cannot retry at the same position;
// the header readers refuse the header on false.
bool VolMarker(M4vBitReader* b)
{
    return M4vBitsRead1(b) == 1;
}

// Skips any number of consecutive user data sections and stops in front of the first other code.
// The result 3 means that the data ended inside a section.
int SkipVopUserData(M4vBitReader* b)
{
    while (M4vBitsPeek(b, 32) == 0x000001B2) {
        if (M4vSkipUserData(b) != 0)
            return 3;
    }
    return 0;
}

// Stands in for an object type of 0 in the VOL. The base layer accepts the simple profiles and the
// simple scalable ones (16 to 18) as type 1, while an enhancement layer accepts only 16 to 18, as
// type 2. On false `type` is left unchanged.
bool ObjectTypeFromProfile(int32_t layer, int32_t profile, uint32_t* type)
{
    if (layer == 0) {
        for (int32_t p : {1, 2, 3, 8, 16, 17, 18}) {
            if (p == profile) {
                *type = 1;
                return true;
            }
        }
        return false;
    }
    if (profile == 16 || profile == 17 || profile == 18) {
        *type = 2;
        return true;
    }
    return false;
}

// The body of the VOL after its start code.
int ReadVolBody(M4vDecoderState* s, int32_t layerIndex, int32_t profile)
{
    M4vBitReader* b = s->bits;
    M4vLayer* layer = s->layers[layerIndex];
    int result = 0;
    // Version 1 holds unless the layer identifier below says otherwise. It decides the layout
    // further down: the sprite field has one bit instead of two, and the quarter-sample, new
    // prediction and reduced resolution bits are absent.
    int32_t version = 1;
    s->shortHeader = 0;
    // The callers have read the first 8 bits of the 32-bit start code. These 20 bits complete its
    // fixed part, and the last 4 bits are the layer id.
    M4vBitsRead(b, 20);
    layer->layerId = int32_t(M4vBitsRead(b, 4));
    M4vBitsRead1(b);
    uint32_t type = M4vBitsRead(b, 8);
    // With no type in the stream the profile decides, and the result becomes 5 instead of 0. The
    // header is still accepted, so callers must not take every nonzero result for a refusal.
    if (type == 0) {
        if (!ObjectTypeFromProfile(layerIndex, profile, &type))
            return kM4vRefused;
        result = 5;
    }
    if (profile == 0)
        result = 5;
    if (type != (layerIndex == 0 ? 1u : 2u))
        return kM4vRefused;
    if (M4vBitsRead1(b)) {
        version = int32_t(M4vBitsRead(b, 4));
        M4vBitsRead(b, 3);
    }
    const uint32_t aspect = M4vBitsRead(b, 4);
    // Aspect code 0 is forbidden, and code 15 announces an explicit ratio of two 8-bit numbers,
    // which has to be skipped to keep the following fields in place.
    if (aspect == 0)
        return kM4vRefused;
    if (aspect == 15)
        M4vBitsRead(b, 16);
    if (M4vBitsRead1(b)) {
        // Chroma format 1 is 4:2:0, the layout the rest of the decoder assumes with its two
        // quarter-size chroma planes.
        if (M4vBitsRead(b, 2) != 1)
            return kM4vRefused;
        M4vBitsRead1(b);
        if (M4vBitsRead1(b)) {
            // Widths of the buffer model fields, with -1 for a marker bit. The values are not
            // kept, but the markers are checked, because a wrong one shows that the reader has
            // lost its place.
            static const int kFields[] = {15, -1, 15, -1, 15, -1, 3, 11, -1, 15, -1};
            for (int f : kFields) {
                // The comma expression reads a field and yields false, so only a failed marker
                // leads to the refusal.
                if (f < 0 ? !VolMarker(b) : (M4vBitsRead(b, f), false))
                    return kM4vRefused;
            }
        }
    }
    if (M4vBitsRead(b, 2) != 0 || !VolMarker(b))
        return kM4vRefused;
    const uint32_t resolution = M4vBitsRead(b, 16);
    if (resolution == 0)
        return kM4vRefused;
    layer->timeIncrementResolution = int32_t(resolution);
    // A time increment runs from 0 to resolution - 1, so its field is sized for that largest
    // value: 30 ticks per second give 29, which takes 5 bits. The VOP reader depends on this width
    // to find every later field.
    layer->timeIncrementWidth = M4vBitCount(resolution - 1);
    if (!VolMarker(b))
        return kM4vRefused;
    // The fixed picture duration has the width just computed, so it can be skipped only after the
    // resolution is known.
    if (M4vBitsRead1(b))
        M4vBitsRead(b, layer->timeIncrementWidth);
    if (!VolMarker(b))
        return kM4vRefused;
    const uint32_t width = M4vBitsRead(b, 13);
    if (!VolMarker(b))
        return kM4vRefused;
    const uint32_t height = M4vBitsRead(b, 13);
    if (!VolMarker(b))
        return kM4vRefused;
    // A picture without samples, or larger than the decoder takes, is refused before any map is
    // sized from it.
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension)
        return kM4vRefused;
    s->displayWidth = int32_t(width);
    s->displayHeight = int32_t(height);
    // The coded size is rounded up to whole macroblocks, while the display size keeps the stream's
    // values: a height of 1080 is decoded as 1088, and 176 stays 176.
    s->width = int32_t((width + 15) & ~15u);
    s->height = int32_t((height + 15) & ~15u);
    // In stream order these are interlaced, which must be 0, overlapped motion compensation
    // disabled, which must be 1, and the sprite mode, which must be 0.
    if (M4vBitsRead1(b) != 0 || M4vBitsRead1(b) != 1 || M4vBitsRead(b, version == 1 ? 1 : 2) != 0)
        return kM4vRefused;
    if (M4vBitsRead1(b)) {
        M4vBitsRead(b, 8);
        return kM4vRefused;
    }
    layer->quantPrecision = 5;
    layer->quantType = int32_t(M4vBitsRead1(b));
    if (layer->quantType != 0)
        return kM4vRefused;
    if (version != 1 && M4vBitsRead1(b) != 0)
        return kM4vRefused;
    layer->complexityEstimationDisabled = int32_t(M4vBitsRead1(b));
    if (!layer->complexityEstimationDisabled) {
        layer->estimationMethod = int32_t(M4vBitsRead(b, 2));
        // The three flag groups are kept because the VOP header carries one field for each flag
        // set here. Each group is preceded by a disable bit, so a 0 means that its flags follow.
        if (layer->estimationMethod < 2) {
            if (M4vBitsRead1(b) != 1)
                return kM4vRefused;
            if (!M4vBitsRead1(b))
                layer->complexityFlags[0] = uint8_t(M4vBitsRead(b, 4));
            if (!VolMarker(b))
                return kM4vRefused;
            if (!M4vBitsRead1(b))
                layer->complexityFlags[1] = uint8_t(M4vBitsRead(b, 4));
            if (!M4vBitsRead1(b))
                layer->complexityFlags[2] = uint8_t(M4vBitsRead(b, 6));
            if (!VolMarker(b))
                return kM4vRefused;
            if (layer->estimationMethod == 1 && M4vBitsRead1(b) != 1)
                return kM4vRefused;
        }
    }
    layer->resyncMarkerDisabled = int32_t(M4vBitsRead1(b));
    layer->dataPartitioned = int32_t(M4vBitsRead1(b));
    s->intraReader = M4vCoefReader::kMpeg4Intra;
    s->interReader = M4vCoefReader::kMpeg4Inter;
    layer->reversibleVlc = 0;
    // Partitioning is taken in the base layer only. With reversible codes the coefficient readers
    // chosen above are replaced, so this has to follow their assignment.
    if (layer->dataPartitioned) {
        if (layerIndex != 0)
            return kM4vRefused;
        layer->reversibleVlc = int32_t(M4vBitsRead1(b));
        if (layer->reversibleVlc) {
            s->intraReader = M4vCoefReader::kRvlcIntra;
            s->interReader = M4vCoefReader::kRvlcInter;
        }
        // Partitions are laid out per video packet, so resynchronisation markers count as enabled
        // whatever the bit read above said.
        layer->resyncMarkerDisabled = 0;
    }
    if (version != 1 && (M4vBitsRead1(b) != 0 || M4vBitsRead1(b) != 0))
        return kM4vRefused;
    layer->scalability = int32_t(M4vBitsRead1(b));
    if (layer->scalability) {
        if (layerIndex == 0)
            return kM4vRefused;
        layer->hierarchyType = int32_t(M4vBitsRead1(b));
        if (layer->hierarchyType != 1)
            return kM4vRefused;
        layer->refLayerId = int32_t(M4vBitsRead(b, 4));
        // The enhancement layer must refer to the base layer by its id, so layer 0 has to be read
        // before any other layer.
        if (layer->refLayerId != s->layers[0]->layerId)
            return kM4vRefused;
        layer->refLayerSamplingDirection = int32_t(M4vBitsRead1(b));
        if (layer->refLayerSamplingDirection != 0)
            return kM4vRefused;
        layer->horSamplingN = int32_t(M4vBitsRead(b, 5));
        layer->horSamplingM = int32_t(M4vBitsRead(b, 5));
        // Numerator and denominator must be equal and not zero, so both layers have the same
        // picture size; the vertical pair below follows the same rule.
        if (layer->horSamplingM == 0 || layer->horSamplingN != layer->horSamplingM)
            return kM4vRefused;
        layer->verSamplingN = int32_t(M4vBitsRead(b, 5));
        layer->verSamplingM = int32_t(M4vBitsRead(b, 5));
        if (layer->verSamplingM == 0 || layer->verSamplingN != layer->verSamplingM)
            return kM4vRefused;
        if (M4vBitsRead1(b) != 0)
            return kM4vRefused;
    }
    M4vBitsSkipStuffing(b);
    // The result is ignored on purpose of the layout: all VOL fields are read by now, so data
    // ending in user data does not spoil the header.
    SkipVopUserData(b);
    s->mbPerRow = s->width / 16;
    s->mbPerColumn = s->height / 16;
    s->mbTotal = s->mbPerRow * s->mbPerColumn;
    // Sized for the highest macroblock address: 176 x 144 gives 11 x 9 = 99 macroblocks, and
    // address 98 takes 7 bits.
    s->mbAddressWidth = M4vBitCount(uint32_t(s->mbTotal - 1));
    s->deblocking = s->sliceStructured = s->modifiedQuant = s->advancedIntra = 0;
    return result;
}

// Moves from start code to start code until the next 28 bits open a VOL.
bool FindVolStart(M4vBitReader* b)
{
    for (;;) {
        if (M4vBitsNextStartCode(b) != 0)
            return false;
        // The low 4 bits of the start code are the layer id, so 28 bits match every code from
        // 0x00000120 to 0x0000012F.
        if (M4vBitsPeek(b, 28) == 0x12)
            return true;
        // Steps off the start code just rejected; otherwise the next search would stop at it
        // again.
        M4vBitsRead(b, 8);
    }
}

}  // namespace

// Must be called with the reader on the user data start code, which is read unchecked. It moves on
// by whole bytes until the next 24 bits are a start code prefix and leaves that prefix unread for
// the caller. The result is 3 when the data ends first.
int M4vSkipUserData(M4vBitReader* b)
{
    M4vBitsRead32(b);
    while (M4vBitsPeek(b, 24) != 1) {
        M4vBitsRead(b, 8);
        if (M4vBitsAtEnd(b))
            return 3;
    }
    return 0;
}

// Accepts a full sequence header, a bare video object or a VOL further on in the data, and also
// recognises H.263 data, for which it sets `shortHeader` and returns 0 without reading a VOL.
// Otherwise the result is that of the VOL body (0, 5 or kM4vRefused), or kM4vRefused when no VOL
// is found.
int M4vReadVolHeader(M4vDecoderState* s, int32_t layerIndex)
{
    M4vBitReader* b = s->bits;
    M4vLayer* layer = s->layers[layerIndex];
    int32_t profile = 1;
    bool visualObject = true;
    if (M4vBitsPeek(b, 32) == 0x000001B0) {
        M4vBitsRead32(b);
        profile = int32_t(M4vBitsRead(b, 8));
        layer->profileAndLevel = profile;
        if (SkipVopUserData(b) != 0)
            return kM4vRefused;
        visualObject = M4vBitsPeek(b, 32) == 0x000001B5;
        if (visualObject) {
            M4vBitsRead32(b);
            if (M4vBitsRead1(b))
                M4vBitsRead(b, 7);
            // Type 1 is video. The type is only peeked at, and any other value sends the reader to
            // the general VOL search below.
            visualObject = M4vBitsPeek(b, 4) == 1;
            if (visualObject) {
                M4vBitsRead(b, 4);
                if (M4vBitsRead1(b)) {
                    M4vBitsRead(b, 4);
                    if (M4vBitsRead1(b))
                        M4vBitsRead(b, 24);
                }
                M4vBitsSkipStuffing(b);
                if (SkipVopUserData(b) != 0)
                    return kM4vRefused;
            }
        }
    }
    if (visualObject) {
        // The low 5 bits of a video object start code are its id, so codes 0x00000100 to
        // 0x0000011F all have 8 in their top 27 bits.
        if (M4vBitsPeek(b, 27) == 8) {
            M4vBitsRead(b, 27);
            M4vBitsRead(b, 5);
            if (M4vBitsPeek(b, 28) == 0x12) {
                M4vBitsRead(b, 8);
                return ReadVolBody(s, layerIndex, profile);
            }
            // A video object start code with nothing after it stands for a short header stream.
            if (M4vBitsAtEnd(b)) {
                s->shortHeader = 1;
                return 0;
            }
        } else if (M4vBitsPeek(b, 22) == 32) {
            // These 22 bits are the H.263 picture start code. It is left unread.
            s->shortHeader = 1;
            return 0;
        }
    }
    if (!FindVolStart(b))
        return kM4vRefused;
    M4vBitsRead(b, 8);
    return ReadVolBody(s, layerIndex, profile);
}

// The caller has already read the GOV start code. The time code is in seconds: 1 hour, 2 minutes
// and 3 seconds give 3723.
int M4vReadGovHeader(M4vBitReader* b, int32_t* timeCode)
{
    const uint32_t hours = M4vBitsRead(b, 5);
    const uint32_t minutes = M4vBitsRead(b, 6);
    M4vBitsRead1(b);
    const uint32_t seconds = M4vBitsRead(b, 6);
    *timeCode = int32_t(3600 * hours + 60 * minutes + seconds);
    const uint32_t closed = M4vBitsRead1(b);
    const uint32_t broken = M4vBitsRead1(b);
    if (!closed && broken)
        return 0;
    M4vBitsSkipStuffing(b);
    SkipVopUserData(b);
    return 0;
}

// Reads an optional GOV and one VOP header into `h`. A result of 0 also covers a picture that is
// not coded, so callers must test `coded` before using the later fields. After a refusal `h` may
// be partly filled and the reader has moved on; M4vDecodePictureHeader then searches for the next
// start code.
int M4vReadVopHeader(M4vDecoderState* s, M4vPicture* h, int32_t noTimeBase)
{
    M4vBitReader* b = s->bits;
    M4vLayer* layer = s->layers[s->currentLayer];
    if (M4vBitsPeek(b, 32) == 0x000001B3) {
        M4vBitsRead32(b);
        int32_t timeCode = 0;
        M4vReadGovHeader(b, &timeCode);
    }
    if (M4vBitsPeek(b, 32) != 0x000001B6) {
        M4vBitsRead(b, 8);
        return kM4vRefused;
    }
    M4vBitsRead32(b);
    h->codingType = int32_t(M4vBitsRead(b, 2));
    // modulo_time_base: one second per 1 bit; the count is bounded by the data.
    while (M4vBitsRead1(b)) {
        // The base is in milliseconds and is kept in the layer from picture to picture. The sum is
        // made unsigned so that it wraps instead of overflowing.
        if (!noTimeBase)
            layer->timeBase = int32_t(uint32_t(layer->timeBase) + 1000u);
        if (M4vBitsAtEnd(b))
            return kM4vRefused;
    }
    if (!VolMarker(b))
        return kM4vRefused;
    h->timeIncrement = M4vBitsRead(b, layer->timeIncrementWidth);
    if (!VolMarker(b))
        return kM4vRefused;
    h->coded = int32_t(M4vBitsRead1(b));
    if (!h->coded)
        return 0;
    // Only P pictures (type 1) carry the rounding bit; the others use 0.
    h->roundingType = h->codingType == 1 ? int32_t(M4vBitsRead1(b)) : 0;
    if (!layer->complexityEstimationDisabled && layer->estimationMethod < 2) {
        // The VOP complexity estimation fields the VOL announced, in their order: intra and not
        // coded blocks, DCT coefficients and lines, VLC symbols and bits (4 bits); for other than
        // I pictures then inter and inter4v blocks, APM, NPM, interpolate_mc_q (B only),
        // forw_back_mc_q, halfpel2 and halfpel4.
        const uint8_t t1 = layer->complexityFlags[0], t2 = layer->complexityFlags[1],
                      mc = layer->complexityFlags[2];
        const struct
        {
            bool present;
            int bits;
        } fields[] = {{(t1 & 8) != 0, 8}, {(t1 & 1) != 0, 8}, {(t2 & 8) != 0, 8},
                      {(t2 & 4) != 0, 8}, {(t2 & 2) != 0, 8}, {(t2 & 1) != 0, 4}};
        for (const auto& f : fields) {
            if (f.present)
                M4vBitsRead(b, f.bits);
        }
        if (h->codingType != 0) {
            const bool present[] = {(t1 & 4) != 0,
                                    (t1 & 2) != 0,
                                    (mc & 32) != 0,
                                    (mc & 16) != 0,
                                    h->codingType == 2 && (mc & 8) != 0,
                                    (mc & 4) != 0,
                                    (mc & 2) != 0,
                                    (mc & 1) != 0};
            for (bool p : present) {
                if (p)
                    M4vBitsRead(b, 8);
            }
        }
    }
    h->intraDcVlcThreshold = int32_t(M4vBitsRead(b, 3));
    h->quantiser = int16_t(M4vBitsRead(b, layer->quantPrecision));
    // 0 is not a quantiser. The header takes the reference picture's value before it is refused,
    // so it never keeps a 0.
    if (h->quantiser == 0) {
        h->quantiser = s->reference->quantiser;
        return kM4vRefused;
    }
    if (h->codingType != 0) {
        h->fcodeForward = int32_t(M4vBitsRead(b, 3));
        // An fcode of 0 is forbidden; 1, the smallest legal value, is stored before the refusal.
        if (h->fcodeForward == 0) {
            h->fcodeForward = 1;
            return kM4vRefused;
        }
    }
    if (h->codingType == 2) {
        h->fcodeBackward = int32_t(M4vBitsRead(b, 3));
        if (h->fcodeBackward == 0) {
            h->fcodeBackward = 1;
            return kM4vRefused;
        }
    }
    if (layer->scalability)
        h->refSelectCode = int32_t(M4vBitsRead(b, 2));
    return 0;
}
