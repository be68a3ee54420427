/*
 * Builds and tears down the state one decoder instance works on. M4vInitDecoder creates the state,
 * takes the picture geometry from the VOL header or from the caller's size, and has M4vAllocMaps
 * size the per-macroblock maps by it. M4vSetReference must follow a successful set-up, since it
 * splits the caller's buffer by the picture area found there. The small accessors accept a control
 * block without a state, and M4vReleaseDecoder undoes finished and half-finished set-ups alike.
 */
#include "media/vidora/codecs/mpeg4/M4vDecoder.h"

#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/codecs/mpeg4/M4vConfig.h"

#include <cstring>

namespace {

// The largest picture the decoder takes: 4096 x 4096 samples. Larger sizes are refused before
// anything is allocated from them.
constexpr int32_t kMaxMacroblocks = 256 * 256;

// No constructor runs here, so non-zero member defaults are missing until the caller assigns a
// T{}, as M4vInitDecoder does for M4vLayer, whose quantPrecision must start at 5.
template <typename T>
T* Cleared(size_t count = 1)
{
    return static_cast<T*>(TmxMallocz(sizeof(T) * count));
}

// The contents are indeterminate, so a map allocated this way must be written before it is read.
template <typename T>
T* Uncleared(size_t count)
{
    return static_cast<T*>(TmxMalloc(sizeof(T) * count));
}

}  // namespace

// Returns 1 on success and 0 on failure, when control->state is null. The control block is
// overwritten first, so a state it still holds must be released beforehand.
int M4vInitDecoder(M4vDecControl* control, const uint8_t* const* configBuffers, const int32_t* configLengths,
                   int32_t layerCount, int32_t width, int32_t height, int32_t mode)
{
    *control = M4vDecControl{};
    if (layerCount < 1 || layerCount > 2)
        return 0;
    control->layerCount = layerCount;
    for (int32_t i = 0; i < layerCount; ++i) {
        // Only the pointers are kept; the buffers stay the caller's and release does not free
        // them.
        control->configBuffers[i] = configBuffers ? configBuffers[i] : nullptr;
        control->configLengths[i] = configLengths ? configLengths[i] : 0;
    }
    auto* s = Cleared<M4vDecoderState>();
    if (!s)
        return 0;
    *s = M4vDecoderState{};
    control->state = s;
    s->control = control;
    // Set before the arrays exist, because M4vReleaseDecoder walks them by this count.
    s->layerCount = layerCount;
    s->layers = Cleared<M4vLayer*>(size_t(layerCount));
    s->current = Cleared<M4vPicture>();
    s->reference = Cleared<M4vPicture>();
    s->headers = Cleared<M4vPicture*>(size_t(layerCount));
    // From here on a failure only clears ok, so that every later failure ends in the one release
    // at the bottom.
    bool ok = s->layers && s->current && s->reference && s->headers;
    for (int32_t i = 0; ok && i < layerCount; ++i) {
        s->headers[i] = Cleared<M4vPicture>();
        s->layers[i] = Cleared<M4vLayer>();
        ok = s->headers[i] && s->layers[i];
        if (!ok)
            break;
        *s->layers[i] = M4vLayer{};
        s->layers[i]->layerId = i;
        s->layers[i]->bits = Cleared<M4vBitReader>();
        ok = s->layers[i]->bits != nullptr;
    }
    s->intraReader = s->interReader = M4vCoefReader::kH263;
    for (int32_t i = 0; ok && i < layerCount; ++i) {
        if (mode != 1) {
            s->shortHeader = 1;
            break;
        }
        // M4vReadVolHeader is handed no bit reader, so the layer's own reader is made the current
        // one first.
        s->bits = s->layers[i]->bits;
        M4vBitsInit(s->bits, control->configBuffers[i], control->configLengths[i]);
        const int r = M4vReadVolHeader(s, i);
        ok = r == 0 || r == 5;
        // The configuration itself can select the short header; further layers are then not read
        // and the caller's size applies below.
        if (s->shortHeader)
            break;
    }
    if (ok && s->shortHeader) {
        // A short-header stream without a size is taken as 176 x 144, and pictures are limited to
        // the padded initial area: the size the picture buffers have.
        if (width <= 0 || height <= 0) {
            width = 176;
            height = 144;
        }
        s->reference->temporalReference = 0;
        M4vLayer* l = s->layers[0];
        l->quantType = 0;
        l->quantPrecision = 5;
        l->resyncMarkerDisabled = 1;
        l->dataPartitioned = 0;
        l->reversibleVlc = 0;
        l->scalability = 0;
        // Multiplied in 64 bits so that an oversized picture is refused instead of wrapping; 176 x
        // 144 gives 99 macroblocks.
        ok = int64_t(M4vRound16(width)) * M4vRound16(height) / 256 <= kMaxMacroblocks;
        s->maxPictureArea = M4vRound16(width) * M4vRound16(height);
        s->deblocking = s->sliceStructured = s->modifiedQuant = s->advancedIntra = 0;
    }
    // The loop above may have left a later layer's reader current, so layer 0 is selected again.
    s->bits = s->layers && s->layers[0] ? s->layers[0]->bits : nullptr;
    if (ok && M4vAllocMaps(control, width, height, layerCount)) {
        s->initialised = 1;
        return 1;
    }
    M4vReleaseDecoder(control);
    return 0;
}

// Only short-header streams use the width and height arguments; otherwise the geometry must
// already be in the state. On failure the maps allocated so far stay there for M4vReleaseDecoder.
int M4vAllocMaps(M4vDecControl* control, int32_t width, int32_t height, int32_t layerCount)
{
    M4vDecoderState* s = control->state;
    if (!s)
        return 0;
    if (s->shortHeader) {
        if (width <= 0 || height <= 0 ||
            int64_t(M4vRound16(width)) * M4vRound16(height) / 256 > kMaxMacroblocks)
            return 0;
        s->width = M4vRound16(width);
        s->height = M4vRound16(height);
        s->displayWidth = width;
        s->displayHeight = height;
        s->mbPerRow = s->mbPerGob = s->width / 16;
        s->mbPerColumn = s->gobsPerPicture = s->height / 16;
        s->mbTotal = s->mbPerRow * s->mbPerColumn;
    }
    if (s->mbTotal <= 0 || s->mbTotal > kMaxMacroblocks)
        return 0;
    control->pictureArea = s->width * s->height;
    if (layerCount > 1) {
        s->enhancementReference = Cleared<M4vPicture>();
        if (!s->enhancementReference)
            return 0;
    }
    const size_t n = size_t(s->mbTotal);
    const size_t r = size_t(s->mbPerRow);
    s->packetMap = Uncleared<uint8_t>(n);
    s->acPredictionMap = Uncleared<uint8_t>(n);
    s->dcStore = Uncleared<int16_t>(6 * n);
    // The first 32 values are the left store, followed by 32 for each macroblock column, 384 in
    // all for 11 columns. topAcStore points into this block and must not be freed separately.
    s->leftAcStore = Uncleared<int16_t>(32 * r + 32);
    s->topAcStore = s->leftAcStore ? s->leftAcStore + 32 : nullptr;
    s->modeMap = Uncleared<uint8_t>(n);
    s->cbpMap = Uncleared<uint8_t>(n);
    s->quantMap = Uncleared<int16_t>(n);
    s->macroblock = Cleared<M4vMacroblock>();
    s->mvHorizontal = Uncleared<int16_t>(4 * n);
    s->mvVertical = Uncleared<int16_t>(4 * n);
    s->postFlags[0] = Cleared<uint8_t>(6 * n);
    s->postFlags[1] = Cleared<uint8_t>(6 * n);
    // Picture headers change mbPerRow and mbTotal later, so the allocated geometry is kept apart
    // for M4vReadShortHeader to check against.
    s->allocatedMbPerRow = s->mbPerRow;
    s->allocatedMbTotal = s->mbTotal;
    s->reference->time = 0;
    s->reference->codingType = 0;
    s->currentLayer = 0;
    return s->packetMap && s->acPredictionMap && s->dcStore && s->leftAcStore && s->modeMap && s->cbpMap &&
                   s->quantMap && s->macroblock && s->mvHorizontal && s->mvVertical && s->postFlags[0] &&
                   s->postFlags[1]
               ? 1
               : 0;
}

// Needs a state and a buffer of pictureArea * 3 / 2 bytes: for 176 x 144, 25344 luma bytes and two
// chroma planes of 6336. The buffer remains the caller's.
void M4vSetReference(M4vDecControl* control, uint8_t* buffer)
{
    M4vDecoderState* s = control->state;
    const int32_t area = control->pictureArea;
    s->reference->y = buffer;
    s->reference->u = buffer + area;
    s->reference->v = s->reference->u + area / 4;
    // Luma 16 with chroma 128 is black, so prediction from a reference not yet decoded reads
    // defined samples. The chroma fill covers both planes at once, as V directly follows U.
    std::memset(buffer, 16, size_t(area));
    std::memset(s->reference->u, 128, size_t(area / 2));
    s->concealmentPicture = buffer;
    control->outputPicture = buffer;
}

// A control block without a state counts as released, so a second call does nothing. The picture
// planes are not freed, since they lie in caller memory.
int M4vReleaseDecoder(M4vDecControl* control)
{
    M4vDecoderState* s = control->state;
    if (!s)
        return 1;
    TmxFree(&s->packetMap);
    TmxFree(&s->acPredictionMap);
    TmxFree(&s->dcStore);
    TmxFree(&s->leftAcStore);
    s->topAcStore = nullptr;
    TmxFree(&s->modeMap);
    TmxFree(&s->cbpMap);
    TmxFree(&s->quantMap);
    TmxFree(&s->macroblock);
    TmxFree(&s->mvHorizontal);
    TmxFree(&s->mvVertical);
    TmxFree(&s->postFlags[0]);
    TmxFree(&s->postFlags[1]);
    TmxFree(&s->enhancementReference);
    TmxFree(&s->current);
    TmxFree(&s->reference);
    if (s->layers) {
        for (int32_t i = 0; i < s->layerCount; ++i) {
            // The bit reader is reached through its layer and must go first; a set-up that stopped
            // early leaves null layers here.
            if (s->layers[i])
                TmxFree(&s->layers[i]->bits);
            TmxFree(&s->layers[i]);
        }
        TmxFree(&s->layers);
    }
    if (s->headers) {
        for (int32_t i = 0; i < s->layerCount; ++i)
            TmxFree(&s->headers[i]);
        TmxFree(&s->headers);
    }
    TmxFree(&s);
    control->state = nullptr;
    return 1;
}

void M4vGetDisplaySize(const M4vDecControl* control, int32_t* width, int32_t* height)
{
    *width = control->state ? control->state->displayWidth : 0;
    *height = control->state ? control->state->displayHeight : 0;
}

void M4vSetPostProcessing(M4vDecControl* control, int32_t type)
{
    if (control->state)
        control->state->postProcessingType = type;
}

// Also 0 when mode 1 was asked for but the configuration selected the short header.
int M4vIsMpeg4(const M4vDecControl* control)
{
    return control->state && !control->state->shortHeader ? 1 : 0;
}
