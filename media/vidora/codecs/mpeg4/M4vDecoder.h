// The records of the MPEG-4 part 2 / H.263 video decoder and their set-up and release: the
// control block the instance embeds, the decoder state with its per-macroblock maps, the layer,
// picture header and macroblock work records; and the readers of the headers that precede the
// picture data (VOL, GOV and VOP; the H.263 picture header; video packet, GOB and slice headers).
#pragma once

#include "media/vidora/codecs/mpeg4/M4vBitReader.h"

#include <cstdint>

struct M4vDecoderState;

// The result of a header reader that refuses the header.
constexpr int kM4vRefused = 1;

struct M4vDecControl
{
    uint8_t* outputPicture = nullptr;
    M4vDecoderState* state = nullptr;
    int32_t pictureArea = 0;  // padded width x padded height of the current picture
    int32_t layerCount = 0;
    const uint8_t* configBuffers[2] = {nullptr, nullptr};
    int32_t configLengths[2] = {0, 0};
};

// The coefficient readers the headers choose for intra and inter blocks.
enum class M4vCoefReader : int32_t {
    kH263 = 0,    // H.263 table, H.263 escape
    kH263Aic,     // advanced intra coding table, H.263 escape
    kH263Mq,      // H.263 table, modified-quantisation escape
    kH263AicMq,   // advanced intra coding table, modified-quantisation escape
    kMpeg4Intra,  // MPEG-4 tables, three escape modes
    kMpeg4Inter,
    kRvlcIntra,  // reversible VLC, forward direction
    kRvlcInter,
};

struct M4vLayer
{
    int32_t layerId = 0;
    int32_t timeIncrementResolution = 0;
    int32_t timeIncrementWidth = 0;
    int32_t timeBase = 0;
    M4vBitReader* bits = nullptr;  // owned
    int32_t complexityEstimationDisabled = 1;
    int32_t estimationMethod = 0;
    uint8_t complexityFlags[3] = {0, 0, 0};  // texture set 1 (4 bits), set 2 (4 bits), motion (6 bits)
    int32_t resyncMarkerDisabled = 0;
    int32_t reversibleVlc = 0;
    int32_t dataPartitioned = 0;
    int32_t quantPrecision = 5;
    int32_t quantType = 0;
    int32_t scalability = 0;
    int32_t hierarchyType = 0;
    int32_t refLayerId = 0;
    int32_t refLayerSamplingDirection = 0;
    int32_t horSamplingN = 0, horSamplingM = 0, verSamplingN = 0, verSamplingM = 0;
    int32_t profileAndLevel = 0;
};

struct M4vPicture
{
    uint8_t* y = nullptr;
    uint8_t* u = nullptr;
    uint8_t* v = nullptr;
    uint32_t time = 0;
    int32_t codingType = 0;  // 0 I, 1 P, 2 B, 3 S
    uint32_t timeIncrement = 0;
    int32_t coded = 0;
    int32_t roundingType = 0;
    int32_t intraDcVlcThreshold = 0;
    int16_t quantiser = 0;
    int32_t fcodeForward = 0, fcodeBackward = 0;
    int32_t refSelectCode = 0;
    int32_t gobNumber = 0, gobFrameId = 0;
    int32_t temporalReference = 0;
    int32_t extendedTemporalReference = 0;
};

struct M4vMacroblock
{
    int16_t blocks[6][64];
    uint8_t lumaPrediction[16 * 16];
    uint8_t chromaPrediction[2][8 * 8];
    uint8_t columnMasks[6][8];
    uint8_t rowMask[6];
    int32_t coefficientCount[6];
    int32_t lumaDcScaler, chromaDcScaler;
    int32_t aicPredictionMode;  // 1 vertical, 0 horizontal
};

struct M4vDecoderState
{
    M4vBitReader* bits = nullptr;
    M4vLayer** layers = nullptr;
    M4vPicture* current = nullptr;
    M4vPicture* reference = nullptr;
    M4vPicture* enhancementReference = nullptr;
    M4vPicture** headers = nullptr;
    M4vMacroblock* macroblock = nullptr;
    uint8_t* acPredictionMap = nullptr;
    int16_t* dcStore = nullptr;      // 6 per macroblock
    int16_t* leftAcStore = nullptr;  // 4 slots of 8
    int16_t* topAcStore = nullptr;   // per macroblock column, 4 slots of 8
    int32_t previousInPacket = 0;
    uint8_t* packetMap = nullptr;
    int16_t* mvHorizontal = nullptr;  // 4 per macroblock
    int16_t* mvVertical = nullptr;
    uint8_t* modeMap = nullptr;
    uint8_t* cbpMap = nullptr;
    int16_t* quantMap = nullptr;
    uint8_t* postFlags[2] = {nullptr, nullptr};  // current, previous; 6 per macroblock
    int32_t mbIndex = 0, mbRow = 0, mbColumn = 0;
    int32_t mbPerRow = 0, mbPerColumn = 0, mbTotal = 0;
    int32_t mbPerGob = 0, gobsPerPicture = 0;
    int32_t width = 0, height = 0;
    int32_t displayWidth = 0, displayHeight = 0;
    int32_t maxPictureArea = 0;
    uint32_t currentTime = 0;
    int32_t currentLayer = 0;
    int32_t shortHeader = 0;
    int32_t layerCount = 0;
    uint8_t* concealmentPicture = nullptr;
    int32_t mbAddressWidth = 0;
    M4vDecControl* control = nullptr;
    int32_t postProcessingType = 0;
    M4vCoefReader intraReader = M4vCoefReader::kH263;
    M4vCoefReader interReader = M4vCoefReader::kH263;
    int32_t initialised = 0;
    int32_t deblocking = 0, sliceStructured = 0, modifiedQuant = 0, advancedIntra = 0;
    int16_t chromaQuantiser = 0;
    // The geometry the maps were allocated for; no picture header may exceed it.
    int32_t allocatedMbPerRow = 0, allocatedMbTotal = 0;
};

// Mode 1: MPEG-4 (the VOL is read from the configuration buffer); any other mode: H.263.
int M4vInitDecoder(M4vDecControl* control, const uint8_t* const* configBuffers, const int32_t* configLengths,
                   int32_t layerCount, int32_t width, int32_t height, int32_t mode);
int M4vAllocMaps(M4vDecControl* control, int32_t width, int32_t height, int32_t layerCount);
void M4vSetReference(M4vDecControl* control, uint8_t* buffer);
int M4vReleaseDecoder(M4vDecControl* control);
void M4vGetDisplaySize(const M4vDecControl* control, int32_t* width, int32_t* height);
void M4vSetPostProcessing(M4vDecControl* control, int32_t type);
int M4vIsMpeg4(const M4vDecControl* control);

// MPEG-4 headers.
int M4vReadVolHeader(M4vDecoderState* state, int32_t layer);
int M4vSkipUserData(M4vBitReader* bits);
int M4vReadGovHeader(M4vBitReader* bits, int32_t* timeCodeSeconds);
int M4vReadVopHeader(M4vDecoderState* state, M4vPicture* header, int32_t noTimeBase);

// H.263 picture header and the resynchronisation headers.
int M4vReadShortHeader(M4vDecoderState* state, M4vPicture* header);
int M4vReadVideoPacketHeader(M4vDecoderState* state, int32_t* firstMacroblock);
int M4vReadGobHeader(M4vDecoderState* state);
int M4vReadSliceHeader(M4vDecoderState* state, int32_t* firstMacroblock);
