/*
 * Reads the filters of each window into AacTnsData, then runs them over the stream's spectrum.
 * Parsing stores raw signed coefficients; FilterWindow has the kernel set turn them into `lpc`, a
 * scratch buffer shared by the windows, just before each filter runs. Parse and apply both branch
 * on the window sequence, so it must not change between them: it decides which windows were
 * filled.
 */
#include "media/vidora/codecs/aac/AacTns.h"

#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/codecs/aac/AacChannelStream.h"
#include "media/vidora/codecs/aac/AacCodec.h"
#include "media/vidora/codecs/aac/AacKernels.h"

namespace {

constexpr int kShortMaxOrder = 7;

// Two's complement of the low `bits` bits: flipping the sign bit and subtracting its weight maps 5
// (101) in 3 bits to (5 ^ 4) - 4 = -3, and leaves 3 at 3. `v` must have no bits above the field.
int TnsSignExtend(uint32_t v, int bits)
{
    const uint32_t sign = 1u << (bits - 1);
    return static_cast<int>((v ^ sign)) - static_cast<int>(sign);
}

void TnsParseFilter(AacTnsFilter* f, TmxCheckedBits* bits, int resolution)
{
    if (f->order == 0)
        return;
    const uint32_t v = bits->Read(2);
    f->direction = static_cast<uint8_t>(v >> 1);
    // The low bit shortens each coefficient by one bit, so resolution 4 reads 3-bit values. The
    // window's resolution itself stays unchanged and is what the kernel gets later.
    const int width = resolution - static_cast<int>(v & 1);
    for (int i = 0; i < f->order; ++i)
        f->coefficients[i] = static_cast<int8_t>(TnsSignExtend(bits->Read(width), width));
}

// Filters one window's lines (starting at `lines`) with its filters over `bands` bands.
void FilterWindow(const AacTnsWindow& w, double* lines, double* lpc, const AacKernelSet* k, int limit,
                  int bands, int maxOrder, const uint8_t* offsets8, const uint16_t* offsets16)
{
    int top = bands;
    // Filters are laid from the top band down, each starting where the last ended. With 49 bands,
    // a first filter of length 20 covers bands 29 to 49; a limit of 40 cuts that to 29 to 40.
    for (int f = 0; f < w.filters && f < 3 && top > 0; ++f) {
        const AacTnsFilter& filter = w.filter[f];
        const int bottom = top - filter.length > 0 ? top - filter.length : 0;
        const int order = filter.order < maxOrder ? filter.order : maxOrder;
        if (order != 0) {
            const int startBand = limit < bottom ? limit : bottom;
            const int endBand = limit < top ? limit : top;
            if (startBand != endBand) {
                k->TnsDecodeCoefficients(lpc, filter.coefficients, w.resolution, order);
                const int start = offsets8 ? offsets8[startBand] : offsets16[startBand];
                const int end = offsets8 ? offsets8[endBand] : offsets16[endBand];
                // A downward filter starts at the last line of the range, since `end` is
                // exclusive.
                double* first = filter.direction ? lines + end - 1 : lines + start;
                k->TnsFilterAllPole(first, lpc, order, end - start, filter.direction);
            }
        }
        // Moves down even when the order is 0 or the range was empty: such a filter still takes up
        // its bands, and the next one lies below it.
        top = bottom;
    }
}

}  // namespace

AacTnsData* AacCreateTnsData()
{
    auto* tns = static_cast<AacTnsData*>(TmxMallocz(sizeof(AacTnsData)));
    if (!tns)
        return nullptr;
    tns->lpc = static_cast<double*>(TmxMallocz(32 * sizeof(double)));
    if (!tns->lpc) {
        // The struct goes too, so the caller never gets one without its `lpc` buffer.
        TmxFree(&tns);
        return nullptr;
    }
    return tns;
}

void AacDestroyTnsData(AacTnsData* tns)
{
    if (!tns)
        return;
    TmxFreeSafe(&tns->lpc);
    TmxFree(&tns);
}

void AacParseTnsLong(AacTnsData* tns, TmxCheckedBits* bits)
{
    AacTnsWindow& w = tns->window[0];
    w.filters = static_cast<uint8_t>(bits->Read(2));
    // The window's other fields keep old values; a count of 0 keeps FilterWindow from reading
    // them.
    if (w.filters == 0)
        return;
    w.resolution = static_cast<uint8_t>(3 + bits->Read(1));
    for (int f = 0; f < w.filters; ++f) {
        AacTnsFilter& filter = w.filter[f];
        // Eleven bits: 6 of length, then 5 of order, so the order is at most 31 and fits the
        // coefficient array.
        const uint32_t v = bits->Read(11);
        filter.length = static_cast<uint8_t>(v >> 5);
        filter.order = static_cast<uint8_t>(v & 31);
        TnsParseFilter(&filter, bits, w.resolution);
    }
}

void AacParseTnsShort(AacTnsData* tns, TmxCheckedBits* bits)
{
    for (AacTnsWindow& w : tns->window) {
        w.filters = static_cast<uint8_t>(bits->Read(1));
        if (w.filters == 0)
            continue;
        w.resolution = static_cast<uint8_t>(3 + bits->Read(1));
        AacTnsFilter& filter = w.filter[0];
        // Seven bits: 4 of length, then 3 of order, which cannot exceed kShortMaxOrder.
        const uint32_t v = bits->Read(7);
        filter.length = static_cast<uint8_t>(v >> 3);
        filter.order = static_cast<uint8_t>(v & 7);
        TnsParseFilter(&filter, bits, w.resolution);
    }
}

void AacParseTns(AacTnsData* tns, TmxCheckedBits* bits, const AacIcsInfo* ics)
{
    if (ics->windowSequence == AAC_EIGHT_SHORT)
        AacParseTnsShort(tns, bits);
    else
        AacParseTnsLong(tns, bits);
}

void AacApplyTns(AacChannelStream* stream, const AacKernelSet* k, const AacStreamInfo* info)
{
    if (!stream->tnsDataPresent || !stream->tns || !stream->spectrum)
        return;
    AacTnsData* tns = stream->tns;
    const int maxSfb = stream->ics.maxSfb;
    if (stream->ics.windowSequence == AAC_EIGHT_SHORT) {
        // Bands at or above maxSfb, or above the TNS limit of the rate, are left unfiltered.
        const int limit = maxSfb < info->tnsMaxBandsShort ? maxSfb : info->tnsMaxBandsShort;
        for (int w = 0; w < 8; ++w)
            FilterWindow(tns->window[w], stream->spectrum + 128 * w, tns->lpc, k, limit, info->numShortBands,
                         kShortMaxOrder, info->shortBandOffsets, nullptr);
    } else {
        const int limit = maxSfb < info->tnsMaxBandsLong ? maxSfb : info->tnsMaxBandsLong;
        FilterWindow(tns->window[0], stream->spectrum, tns->lpc, k, limit, info->numLongBands,
                     info->tnsMaxOrder, nullptr, info->longBandOffsets);
    }
}
