/*
 * Turns the bits of one AAC channel into a dequantised spectrum, and builds the pair and coupling
 * elements on top of that. AacParseChannelStream is the core: it reads window info, sections,
 * scalefactors, optional tools and quantised lines in bitstream order, because the later parts
 * depend on the window layout and codebooks read earlier. Records for optional tools are allocated
 * when first needed and stay with the stream until AacReleaseChannelStream. A nonzero result ends
 * the element at once, with the reader and the stream left partly advanced.
 */
#include "media/vidora/codecs/aac/AacChannelStream.h"

#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/codecs/aac/AacCodec.h"
#include "media/vidora/codecs/aac/AacFilterBank.h"
#include "media/vidora/codecs/aac/AacHuffman.h"
#include "media/vidora/codecs/aac/AacPrediction.h"
#include "media/vidora/codecs/aac/AacQuantisation.h"
#include "media/vidora/codecs/aac/AacTns.h"

#include <cstring>

namespace {

// Window groupings of EIGHT_SHORT frames, worked out at compile time for all 128 values of the
// 7-bit grouping field. Grouping 96 (binary 1100000) joins windows 1 and 2 to window 0, giving
// lengths 3, 1, 1, 1, 1, 1 and count 6. The lengths of a row add up to 8.
struct GroupTables
{
    uint8_t lengths[128][8];
    uint8_t count[128];
};

// Bit 6 - i of the grouping set: window i + 1 joins the group of window i.
constexpr GroupTables MakeGroupTables()
{
    GroupTables t{};
    for (int g = 0; g < 128; ++g) {
        int groups = 1;
        t.lengths[g][0] = 1;
        for (int i = 0; i < 7; ++i) {
            if (g & (1 << (6 - i)))
                ++t.lengths[g][groups - 1];
            else
                t.lengths[g][groups++] = 1;
        }
        t.count[g] = static_cast<uint8_t>(groups);
    }
    return t;
}

constexpr GroupTables kGroups = MakeGroupTables();
const uint8_t kOneGroup[8] = {1, 0, 0, 0, 0, 0, 0, 0};

// Allocates a record on first use and keeps an existing one, so its contents carry over from frame
// to frame. False means that memory ran out.
template <class T>
bool CreateRecord(T** p)
{
    if (!*p)
        *p = static_cast<T*>(TmxMallocz(sizeof(T)));
    return *p != nullptr;
}

// Saturates instead of wrapping, so a running sum driven too far keeps its sign: 40000 becomes
// 32767, where a plain cast would give -25536.
int16_t Store16(int v)
{
    return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// windowSequence and maxSfb must already be set in ics, as they decide how many per-band flags
// follow: at most 40, and none for short windows.
void ParseLtp(AacLtpData* ltp, TmxCheckedBits* bits, const AacIcsInfo* ics)
{
    ltp->lag = static_cast<uint16_t>(bits->Read(11));
    ltp->coef = static_cast<uint8_t>(bits->Read(3));
    ltp->bands = 0;
    if (ics->windowSequence != AAC_EIGHT_SHORT) {
        ltp->bands = static_cast<uint8_t>(ics->maxSfb < 40 ? ics->maxSfb : 40);
        for (int b = 0; b < ltp->bands; ++b)
            ltp->longUsed[b] = static_cast<uint8_t>(bits->Read(1));
    }
}

// section_data; the codebook of every band of every group.
void ParseSections(AacChannelStream* s, TmxCheckedBits* bits)
{
    const AacIcsInfo& ics = s->ics;
    const bool eightShort = ics.windowSequence == AAC_EIGHT_SHORT;
    const int lengthBits = eightShort ? 3 : 5;
    const uint32_t escape = eightShort ? 7 : 31;
    // One less than the smallest section, which is 4 codebook bits plus one length field (9 bits
    // for long windows, 7 for short), so a section is started only when that much is left.
    const int reserve = eightShort ? 6 : 8;
    s->sectionFlags = 0;
    for (int g = 0; g < ics.numWindowGroups; ++g) {
        uint8_t* codebooks = s->codebooks + g * ics.maxSfb;
        int k = 0;
        while (k < ics.maxSfb && bits->BitsLeft() > reserve) {
            const auto codebook = static_cast<uint8_t>(bits->Read(4));
            int length = 0;
            uint32_t increment;
            // The escape value means that another length field follows. For long windows 31 then 4
            // gives 35 bands, and a run of exactly 31 is sent as 31 then 0. The overrun test ends
            // the loop on exhausted input.
            do {
                increment = bits->Read(lengthBits);
                length += static_cast<int>(increment);
            } while (increment == escape && !bits->Overrun());
            // The clip keeps the memset inside this group's maxSfb entries.
            if (k + length > ics.maxSfb)
                length = ics.maxSfb - k;
            std::memset(codebooks + k, codebook, static_cast<size_t>(length));
            // Empty sections set no flag. Bit 0 (codebook 13) makes AacParseChannelStream create
            // the noise state; bit 1 records codebooks 14 and 15.
            if (length > 0) {
                if (codebook == 13)
                    s->sectionFlags |= 1;
                else if (codebook == 14 || codebook == 15)
                    s->sectionFlags |= 2;
            }
            k += length;
        }
    }
}

// Each kind of value is coded as differences with its own running sum, which carries on across
// groups. Bands with codebook 0 or 12 use no bits and leave their entry in values unchanged.
void ParseScalefactors(AacChannelStream* s, TmxCheckedBits* bits)
{
    const AacIcsInfo& ics = s->ics;
    int scalefactor = s->globalGain;
    int noise = s->globalGain - 90;
    int position = 0;
    bool firstNoise = true;
    AacHuffReader r;
    // From here to AacHuffEnd the bits are taken through r, so bits must not be read directly in
    // between.
    AacHuffBegin(&r, *bits);
    const int entries = ics.numWindowGroups * ics.maxSfb;
    for (int i = 0; i < entries; ++i) {
        const int codebook = s->codebooks[i];
        if (codebook >= 1 && codebook <= 11) {
            scalefactor += AacHuffScalefactor(&r);
            // Only the stored value is clamped; the running sum is not, so later differences still
            // add to the true total.
            s->values[i] = static_cast<int16_t>(scalefactor < 0 ? 0 : scalefactor > 255 ? 255 : scalefactor);
        } else if (codebook == 13) {
            if (firstNoise) {
                // The first noise band has 9 plain bits offset by 256 instead of a Huffman code.
                // With global gain 120 the sum starts at 30, and a raw 250 gives 30 + 250 - 256 =
                // 24.
                noise += static_cast<int>(AacHuffReadBits(&r, 9)) - 256;
                firstNoise = false;
            } else {
                noise += AacHuffScalefactor(&r);
            }
            s->values[i] = Store16(noise);
        } else if (codebook == 14 || codebook == 15) {
            position += AacHuffScalefactor(&r);
            s->values[i] = Store16(position);
        }
    }
    AacHuffEnd(r, bits);
}

// pulse_data. A start band outside the long band table, or pulses in short windows, are refused.
int ParsePulses(AacChannelStream* s, TmxCheckedBits* bits, const AacStreamInfo* info)
{
    if (!CreateRecord(&s->pulse))
        return AAC_NO_MEMORY;
    AacPulseData* p = s->pulse;
    p->count = static_cast<uint8_t>(bits->Read(2) + 1);
    const int startBand = static_cast<int>(bits->Read(6));
    if (s->ics.windowSequence == AAC_EIGHT_SHORT || startBand >= info->numLongBands ||
        !info->longBandOffsets) {
        p->count = 0;
        return AAC_BITS_EXHAUSTED;
    }
    // maxSfb may equal numLongBands, so the offset table needs one entry past the last band.
    const int end = info->longBandOffsets[s->ics.maxSfb];
    int position = info->longBandOffsets[startBand];
    for (int i = 0; i < p->count; ++i) {
        position += static_cast<int>(bits->Read(5));
        p->amplitude[i] = static_cast<uint8_t>(bits->Read(4));
        // Positions never decrease, so once one reaches end all later ones are -1 too, and
        // ApplyPulses can stop at the first -1.
        p->position[i] = static_cast<int16_t>(position >= end ? -1 : position);
    }
    return 0;
}

// The window sequence sets the number of windows and the width of the location codes, which may
// differ between the first window and the rest: LONG_START uses 4 bits, then 2. All fields have to
// be consumed, because the spectrum follows directly.
int ParseGainControl(AacChannelStream* s, TmxCheckedBits* bits)
{
    if (!CreateRecord(&s->gainControl))
        return AAC_NO_MEMORY;
    AacGainControlData* gc = s->gainControl;
    gc->maxBand = static_cast<uint8_t>(bits->Read(2));
    int windows = 1;
    int locBits[2] = {5, 5};
    switch (s->ics.windowSequence) {
        case AAC_LONG_START:
            windows = 2;
            locBits[0] = 4;
            locBits[1] = 2;
            break;
        case AAC_EIGHT_SHORT:
            windows = 8;
            locBits[0] = locBits[1] = 2;
            break;
        case AAC_LONG_STOP:
            windows = 2;
            locBits[0] = 4;
            locBits[1] = 5;
            break;
        default:
            break;
    }
    for (int band = 1; band <= gc->maxBand; ++band) {
        for (int w = 0; w < windows; ++w) {
            const int adjust = static_cast<int>(bits->Read(3));
            gc->adjustNum[band - 1][w] = static_cast<uint8_t>(adjust);
            for (int a = 0; a < adjust; ++a) {
                gc->alevcode[band - 1][w][a] = static_cast<uint8_t>(bits->Read(4));
                gc->aloccode[band - 1][w][a] = static_cast<uint8_t>(bits->Read(locBits[w == 0 ? 0 : 1]));
            }
        }
    }
    return 0;
}

// Adds the pulses to the quantised spectrum; magnitudes stay within the escape range (8191), so
// dequantisation never looks past its table.
void ApplyPulses(AacChannelStream* s)
{
    const AacPulseData* p = s->pulse;
    for (int i = 0; i < p->count && p->position[i] >= 0; ++i) {
        int q = s->quantised[p->position[i]];
        // Pulses push a value away from zero, and zero counts as negative: amplitude 3 turns 5
        // into 8, -5 into -8 and 0 into -3.
        q = q > 0 ? q + p->amplitude[i] : q - p->amplitude[i];
        s->quantised[p->position[i]] = static_cast<int16_t>(q > 8191 ? 8191 : q < -8191 ? -8191 : q);
    }
}

}  // namespace

// The result points into a static table, so both channels of a pair may share it and nobody may
// free it. The mask keeps the index in range.
const uint8_t* AacWindowGroupLengths(int grouping)
{
    return kGroups.lengths[grouping & 127];
}

int AacWindowGroupCount(int grouping)
{
    return kGroups.count[grouping & 127];
}

// Clips maxSfb to the band count in info, so later walks stay within the band tables. commonWindow
// says that a pair shares this info, in which case a second LTP flag may follow.
int AacParseIcsInfo(AacIcsInfo* ics, TmxCheckedBits* bits, const AacStreamInfo* info, bool commonWindow)
{
    const uint32_t head = bits->Read(4);
    ics->windowSequence = static_cast<uint8_t>((head >> 1) & 3);
    ics->windowShape = static_cast<uint8_t>(head & 1);
    if (ics->windowSequence == AAC_EIGHT_SHORT) {
        // Eleven bits: 4 of maxSfb, then 7 of grouping. The value 0x5E0 gives maxSfb 11 and
        // grouping 96, hence six groups.
        const uint32_t v = bits->Read(11);
        const int maxSfb = static_cast<int>(v >> 7);
        ics->maxSfb = static_cast<uint8_t>(maxSfb < info->numShortBands ? maxSfb : info->numShortBands);
        ics->numWindowGroups = static_cast<uint8_t>(AacWindowGroupCount(static_cast<int>(v & 127)));
        ics->windowGroupLengths = AacWindowGroupLengths(static_cast<int>(v & 127));
        ics->predictorDataPresent = 0;
        ics->ltpDataPresent[0] = ics->ltpDataPresent[1] = 0;
        return 0;
    }
    const uint32_t v = bits->Read(7);
    const int maxSfb = static_cast<int>(v >> 1);
    ics->maxSfb = static_cast<uint8_t>(maxSfb < info->numLongBands ? maxSfb : info->numLongBands);
    ics->numWindowGroups = 1;
    ics->windowGroupLengths = kOneGroup;
    ics->predictorDataPresent = static_cast<uint8_t>(v & 1);
    if (info->objectType == 1) {
        if (!CreateRecord(&ics->mainPrediction))
            return AAC_NO_MEMORY;
        AacMainPrediction* m = ics->mainPrediction;
        const int predicted = info->predictedBands < 64 ? info->predictedBands : 64;
        if (ics->predictorDataPresent) {
            m->predictorReset = static_cast<uint8_t>(bits->Read(1));
            if (m->predictorReset) {
                // The old group has to be saved before the read overwrites it.
                m->lastResetGroup = m->resetGroup;
                m->resetGroup = static_cast<uint8_t>(bits->Read(5));
            }
            const int bands = ics->maxSfb < predicted ? ics->maxSfb : predicted;
            for (int b = 0; b < bands; ++b)
                m->predictionUsed[b] = static_cast<uint8_t>(bits->Read(1));
        } else {
            // The record outlives the frame, so flags from an earlier frame must be cleared when
            // this one sends no prediction data.
            std::memset(m->predictionUsed, 0, static_cast<size_t>(predicted > 0 ? predicted : 0));
        }
    } else if (ics->predictorDataPresent) {
        for (int c = 0; c < 2; ++c) {
            ics->ltpDataPresent[c] = 0;
            if (c == 1 && !commonWindow)
                break;
            ics->ltpDataPresent[c] = static_cast<uint8_t>(bits->Read(1));
            if (ics->ltpDataPresent[c]) {
                if (!CreateRecord(&ics->ltp[c]))
                    return AAC_NO_MEMORY;
                ParseLtp(ics->ltp[c], bits, ics);
            }
        }
    }
    return 0;
}

// With commonWindow the caller must have filled s->ics already; otherwise it is read here. Scan
// mode still reads all the bits, so the next element starts in the right place, but skips pulses
// and dequantisation. On success spectrum and filterBank exist in either mode.
int AacParseChannelStream(AacChannelStream* s, TmxCheckedBits* bits, const AacCodec* codec,
                          const AacStreamInfo* info, bool commonWindow)
{
    s->globalGain = static_cast<uint8_t>(bits->Read(8));
    if (!commonWindow) {
        const int result = AacParseIcsInfo(&s->ics, bits, info, false);
        if (result)
            return result;
    }
    ParseSections(s, bits);
    // Sections cut short leave the codebooks incomplete, so parsing stops before the scalefactors
    // rely on them.
    if (bits->Overrun())
        return AAC_BITS_EXHAUSTED;
    if ((s->sectionFlags & 1) && !CreateRecord(&s->noiseState))
        return AAC_NO_MEMORY;
    if (info->objectType == 1 && !s->predictorStates && !(s->predictorStates = AacCreatePredictors()))
        return AAC_NO_MEMORY;
    ParseScalefactors(s, bits);
    s->pulseDataPresent = static_cast<uint8_t>(bits->Read(1));
    if (s->pulseDataPresent) {
        const int result = ParsePulses(s, bits, info);
        if (result) {
            // Keeps a refused pulse record from being taken for a valid one.
            s->pulseDataPresent = 0;
            return result;
        }
    }
    s->tnsDataPresent = static_cast<uint8_t>(bits->Read(1));
    if (s->tnsDataPresent) {
        if (!s->tns && !(s->tns = AacCreateTnsData()))
            return AAC_NO_MEMORY;
        AacParseTns(s->tns, bits, &s->ics);
    }
    s->gainControlDataPresent = static_cast<uint8_t>(bits->Read(1));
    if (s->gainControlDataPresent) {
        const int result = ParseGainControl(s, bits);
        if (result)
            return result;
    }
    if (bits->Overrun())
        return AAC_BITS_EXHAUSTED;
    if (s->ics.windowSequence == AAC_EIGHT_SHORT)
        AacDecodeSpectrumShort(s->quantised, bits, s->codebooks, &s->ics, info);
    else
        AacDecodeSpectrumLong(s->quantised, bits, s->codebooks, &s->ics, info);
    if (bits->Overrun())
        return AAC_BITS_EXHAUSTED;
    // Pulses are added to the integers, so this must come after the spectrum is decoded and before
    // AacDequantise.
    if (!codec->scan && s->pulseDataPresent && s->ics.windowSequence != AAC_EIGHT_SHORT)
        ApplyPulses(s);
    if (!s->spectrum && !(s->spectrum = static_cast<double*>(TmxMallocz(1024 * sizeof(double)))))
        return AAC_NO_MEMORY;
    if (!s->filterBank && !(s->filterBank = AacCreateFilterBank()))
        return AAC_NO_MEMORY;
    if (!codec->scan)
        AacDequantise(s->spectrum, s->quantised, s->values, s->codebooks, &s->ics, info);
    return 0;
}

int AacParsePairElement(AacPairElement* pair, TmxCheckedBits* bits, const AacCodec* codec,
                        const AacStreamInfo* info)
{
    pair->commonWindow = static_cast<uint8_t>(bits->Read(1));
    if (pair->commonWindow) {
        AacIcsInfo& left = pair->left.ics;
        const int result = AacParseIcsInfo(&left, bits, info, true);
        if (result)
            return result;
        const int mask = static_cast<int>(bits->Read(2));
        // Mask 3 is treated as no mask. Mask 1 sends a flag for each band of each group, so six
        // groups of 11 bands read 66 bits. Mask 2 sends none and fills the array with 2, which
        // stays distinct from a sent flag of 1.
        pair->msMaskPresent = static_cast<uint8_t>(mask == 3 ? 0 : mask);
        const int entries = left.numWindowGroups * left.maxSfb;
        if (mask == 1) {
            for (int i = 0; i < entries; ++i)
                pair->msUsed[i] = static_cast<uint8_t>(bits->Read(1));
        } else {
            std::memset(pair->msUsed, mask == 2 ? 2 : 0, sizeof pair->msUsed);
        }
        AacIcsInfo& right = pair->right.ics;
        // Copied field by field because ics also owns the prediction and LTP records. Assigning
        // the whole struct would give both channels the same pointers, and releasing both streams
        // would free them twice; mainPrediction therefore gets a record of its own below.
        right.windowSequence = left.windowSequence;
        right.windowShape = left.windowShape;
        right.maxSfb = left.maxSfb;
        right.numWindowGroups = left.numWindowGroups;
        right.windowGroupLengths = left.windowGroupLengths;
        right.predictorDataPresent = left.predictorDataPresent;
        if (info->objectType == 1 && left.mainPrediction) {
            if (!CreateRecord(&right.mainPrediction))
                return AAC_NO_MEMORY;
            *right.mainPrediction = *left.mainPrediction;
        }
    }
    int result = AacParseChannelStream(&pair->left, bits, codec, info, pair->commonWindow);
    if (result == 0)
        result = AacParseChannelStream(&pair->right, bits, codec, info, pair->commonWindow);
    if (result)
        return result;
    // Reached only when both channels parsed; after an error the flag keeps its earlier value.
    pair->used = 1;
    return 0;
}

int AacParseCouplingElement(AacCouplingElement* cce, TmxCheckedBits* bits, const AacCodec* codec,
                            const AacStreamInfo* info)
{
    const uint32_t head = bits->Read(4);
    cce->indSwCceFlag = static_cast<uint8_t>(head >> 3);
    cce->coupledElements = static_cast<uint8_t>((head & 7) + 1);
    // Each target takes one gain list, or two for a pair with both channels coupled: a single
    // channel plus such a pair makes 3.
    int lists = 0;
    for (int e = 0; e < cce->coupledElements; ++e) {
        AacCouplingTarget& t = cce->targets[e];
        const uint32_t v = bits->Read(5);
        t.isCpe = static_cast<uint8_t>(v >> 4);
        t.tag = static_cast<uint8_t>(v & 15);
        ++lists;
        // ccL and ccR are written for pairs only, so they mean nothing unless isCpe is set.
        if (t.isCpe) {
            t.ccL = static_cast<uint8_t>(bits->Read(1));
            t.ccR = static_cast<uint8_t>(bits->Read(1));
            if (t.ccL && t.ccR)
                ++lists;
        }
    }
    cce->gainLists = static_cast<uint8_t>(lists);  // at most 16: eight pairs with both channels
    const uint32_t v = bits->Read(4);
    cce->ccDomain = static_cast<uint8_t>(v >> 3);
    cce->gainElementSign = static_cast<uint8_t>((v >> 2) & 1);
    cce->gainElementScale = static_cast<uint8_t>(v & 3);
    const int result = AacParseChannelStream(&cce->stream, bits, codec, info, false);
    if (result)
        return result;
    const AacChannelStream& s = cce->stream;
    const int entries = s.ics.numWindowGroups * s.ics.maxSfb;
    AacHuffReader r;
    AacHuffBegin(&r, *bits);
    // List 0 takes no bits from the stream, so reading starts at 1.
    for (int l = 1; l < lists && l < kAacMaxGainLists; ++l) {
        AacGainList& list = cce->lists[l];
        // With indSwCceFlag set no flag bit is sent and a common gain is implied.
        list.commonGainPresent = static_cast<uint8_t>(cce->indSwCceFlag ? 1 : AacHuffReadBits(&r, 1));
        if (list.commonGainPresent) {
            list.commonGain = AacHuffScalefactor(&r);
            continue;
        }
        // The sum restarts for each list and passes over uncoded bands: difference 2, a band with
        // codebook 0, then difference -1 store 2, 0 and 1.
        int sum = 0;
        for (int i = 0; i < entries; ++i) {
            if (s.codebooks[i] == 0 || s.codebooks[i] == 12) {
                list.gains[i] = 0;
                continue;
            }
            sum += AacHuffScalefactor(&r);
            list.gains[i] = Store16(sum);
        }
    }
    AacHuffEnd(r, bits);
    if (bits->Overrun())
        return AAC_BITS_EXHAUSTED;
    cce->used = 1;
    return 0;
}

// Frees what the stream owns, not the stream itself. tns and filterBank are cleared by hand
// because their destroy functions receive only a copy of the pointer. ics.windowGroupLengths is
// left alone, as it points to static data.
void AacReleaseChannelStream(AacChannelStream* s)
{
    TmxFreeSafe(&s->noiseState);
    TmxFreeSafe(&s->predictorStates);
    TmxFreeSafe(&s->pulse);
    AacDestroyTnsData(s->tns);
    s->tns = nullptr;
    TmxFreeSafe(&s->gainControl);
    TmxFreeSafe(&s->spectrum);
    AacDestroyFilterBank(s->filterBank);
    s->filterBank = nullptr;
    TmxFreeSafe(&s->time);
    TmxFreeSafe(&s->ics.mainPrediction);
    TmxFreeSafe(&s->ics.ltp[0]);
    TmxFreeSafe(&s->ics.ltp[1]);
}
