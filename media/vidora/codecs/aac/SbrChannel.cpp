/*
 * Parses the side information and deltas of one SBR channel into SbrChannelData. The grid comes
 * first, because its envelope and noise-floor counts, band counts and amplitude resolution steer
 * the later steps; the delta directions must then be read before the envelope and noise rows,
 * which choose their codebooks by them. The rows hold deltas when these functions return, not
 * final values.
 */
#include "media/vidora/codecs/aac/SbrChannel.h"

#include "media/vidora/codecs/aac/SbrHuffman.h"

#include <cstring>

namespace {

enum FrameClass { FIXFIX = 0, FIXVAR = 1, VARFIX = 2, VARVAR = 3 };

int Clamp(int v, int low, int high)
{
    return v < low ? low : v > high ? high : v;
}

// A relative border: 2 bits coding 2v + 2 slots.
int RelativeBorder(SbrBits* bits)
{
    // Gives 2, 4, 6 or 8 slots.
    return 2 * static_cast<int>(bits->Read(2)) + 2;
}

// The envelope that splits two noise floors.
int MiddleBorder(int frameClass, int envelopes, int pointer)
{
    // For the variable classes the pointer picks the border: VARFIX counts from the front, FIXVAR
    // and VARVAR from the back. With 4 envelopes and pointer 3, VARFIX gives 2 and the others 4 +
    // 1 - 3 = 2; with pointer 2 they give 1 and 3.
    switch (frameClass) {
        case FIXFIX:
            return envelopes / 2;
        case VARFIX:
            if (pointer == 0)
                return 1;
            if (pointer == 1)
                return envelopes - 1;
            return pointer - 1 < envelopes ? pointer - 1 : envelopes;
        default:
            if (pointer <= 1)
                return envelopes - 1;
            return envelopes + 1 - pointer > 0 ? envelopes + 1 - pointer : 0;
    }
}

// The band count of each envelope by its resolution, bounded by the value rows.
void BandCounts(SbrChannelData* d, const SbrFrequencyTables* tables)
{
    for (int l = 0; l < d->numEnvelopes; ++l) {
        // freqRes 0 selects the low-resolution table and 1 the high one. This has to run after the
        // resolutions are set.
        const int n = tables->bandCount[d->freqRes[l] ? 1 : 0];
        d->bandCount[l] = static_cast<uint8_t>(n < SBR_MAX_BANDS ? n : SBR_MAX_BANDS);
    }
}

}  // namespace

int SbrNoiseBands(const SbrFrequencyTables* tables)
{
    return tables->nQ < SBR_MAX_NOISE_BANDS ? tables->nQ : SBR_MAX_NOISE_BANDS;
}

int SbrHighBands(const SbrFrequencyTables* tables)
{
    return tables->nHigh < SBR_MAX_BANDS ? tables->nHigh : SBR_MAX_BANDS;
}

void SbrParseGrid(SbrChannelData* d, SbrBits* bits, const SbrHeader* header, const SbrFrequencyTables* tables)
{
    // Taken from the header anew for each grid, because a FIXFIX frame with one envelope overrides
    // it below.
    d->ampRes = header->ampRes;
    d->frameClass = static_cast<uint8_t>(bits->Read(2));
    uint8_t* t = d->envelopeBorders;
    int envelopes = 1;
    switch (d->frameClass) {
        case FIXFIX: {
            envelopes = 1 << bits->Read(2);
            if (envelopes == 8)
                envelopes = 4;
            if (envelopes == 1)
                d->ampRes = 0;
            // Equal spacing over the frame: 4 envelopes give borders 0, 4, 8, 12 and 16.
            for (int l = 0; l <= envelopes; ++l)
                t[l] = static_cast<uint8_t>(l * SBR_TIME_SLOTS / envelopes);
            const uint8_t res = static_cast<uint8_t>(bits->Read(1));
            for (int l = 0; l < envelopes; ++l)
                d->freqRes[l] = res;
            break;
        }
        case FIXVAR: {
            const int varBord = static_cast<int>(bits->Read(2));
            const int rel = static_cast<int>(bits->Read(2));
            envelopes = rel + 1;
            t[0] = 0;
            // The last border may lie up to 3 slots past the frame's end. The others are derived
            // backwards from it, so it must be set before the loop.
            t[envelopes] = static_cast<uint8_t>(SBR_TIME_SLOTS + varBord);
            for (int i = 0; i < rel; ++i) {
                const int b = t[envelopes - i] - RelativeBorder(bits);
                // Steps can add up to more than the frame, so borders stop at 0 instead of
                // wrapping in the unsigned byte. Envelopes may then be empty.
                t[envelopes - 1 - i] = static_cast<uint8_t>(b < 0 ? 0 : b);
            }
            break;
        }
        case VARFIX: {
            const int varBord = static_cast<int>(bits->Read(2));
            const int rel = static_cast<int>(bits->Read(2));
            envelopes = rel + 1;
            // Mirror of FIXVAR: the first border is variable, the rest are added forwards and held
            // at slot 16, and the last is fixed.
            t[0] = static_cast<uint8_t>(varBord);
            for (int i = 0; i < rel; ++i) {
                const int b = t[i] + RelativeBorder(bits);
                t[i + 1] = static_cast<uint8_t>(b > SBR_TIME_SLOTS ? SBR_TIME_SLOTS : b);
            }
            t[envelopes] = SBR_TIME_SLOTS;
            break;
        }
        default: {
            const int varBord0 = static_cast<int>(bits->Read(2));
            const int varBord1 = static_cast<int>(bits->Read(2));
            const int rel0 = static_cast<int>(bits->Read(2));
            const int rel1 = static_cast<int>(bits->Read(2));
            envelopes = rel0 + rel1 + 1;
            if (envelopes > 4)
                envelopes = SBR_MAX_ENVELOPES;  // the trailing borders then overwrite leading ones
            const int last = SBR_TIME_SLOTS + varBord1;
            t[0] = static_cast<uint8_t>(varBord0);
            for (int i = 0; i < rel0; ++i) {
                const int b = t[i] + RelativeBorder(bits);
                t[i + 1] = static_cast<uint8_t>(b > last ? last : b);
            }
            // Saved before the backward loop, which may rewrite this entry. It is the floor for
            // the trailing borders: none of them falls below the last leading one.
            const int lead = t[rel0];
            t[envelopes] = static_cast<uint8_t>(last);
            for (int i = 0; i < rel1; ++i) {
                const int b = t[envelopes - i] - RelativeBorder(bits);
                t[envelopes - 1 - i] = static_cast<uint8_t>(b < lead ? lead : b);
            }
            break;
        }
    }
    d->numEnvelopes = static_cast<uint8_t>(envelopes);
    if (d->frameClass != FIXFIX) {
        // The pointer's width grows with the envelope count: 1 bit for one envelope, 2 for two or
        // three, 3 for four or five.
        d->pointer = static_cast<uint8_t>(bits->Read((envelopes >> 1) + 1));
        const uint32_t res = bits->Read(envelopes);
        for (int l = 0; l < envelopes; ++l) {
            // The first bit read is the first envelope's, for FIXVAR the last one's.
            const uint8_t r = static_cast<uint8_t>((res >> (envelopes - 1 - l)) & 1);
            d->freqRes[d->frameClass == FIXVAR ? envelopes - 1 - l : l] = r;
        }
    } else {
        d->pointer = 0;
    }
    // A single envelope has one noise floor spanning the frame. Otherwise two floors share the
    // outer borders and meet at an envelope border: FIXFIX with 4 envelopes gives 0, 8 and 16.
    d->numNoiseFloors = static_cast<uint8_t>(envelopes == 1 ? 1 : 2);
    d->noiseBorders[0] = t[0];
    d->noiseBorders[d->numNoiseFloors] = t[envelopes];
    // The clamp keeps the index within the borders written above, whatever pointer was read.
    if (d->numNoiseFloors == 2)
        d->noiseBorders[1] = t[Clamp(MiddleBorder(d->frameClass, envelopes, d->pointer), 0, envelopes)];
    BandCounts(d, tables);
}

void SbrParseDtdf(SbrChannelData* d, SbrBits* bits)
{
    // A set flag means deltas in time, a clear one deltas in frequency. Envelope flags all precede
    // the noise flags in the stream.
    for (int l = 0; l < d->numEnvelopes; ++l)
        d->dfEnv[l] = static_cast<uint8_t>(bits->Read(1));
    for (int q = 0; q < d->numNoiseFloors; ++q)
        d->dfNoise[q] = static_cast<uint8_t>(bits->Read(1));
}

void SbrParseInvf(SbrChannelData* d, SbrBits* bits, const SbrFrequencyTables* tables)
{
    const int n = SbrNoiseBands(tables);
    for (int q = 0; q < n; ++q)
        d->invfMode[q] = static_cast<uint8_t>(bits->Read(2));
}

void SbrParseEnvelope(SbrChannelData* d, SbrBits* bits, bool balance)
{
    SbrHuffReader r;
    SbrHuffBegin(&r, *bits);
    // Number of the frequency codebook; the time codebook is the one before it. Balance with
    // ampRes set gives 3 + 4 = 7, and 6 for time.
    const int base = (balance ? 3 : 1) + (d->ampRes ? 4 : 0);
    for (int l = 0; l < d->numEnvelopes; ++l) {
        int8_t* row = d->envelope[l];
        const int bands = d->bandCount[l];
        // Without bands there is no first value to read, and the frequency branch would ask for -1
        // deltas.
        if (bands == 0)
            continue;
        if (d->dfEnv[l]) {
            SbrHuffmanDecode(row, &r, base - 1, bands);
        } else {
            // Frequency coding starts with a plain value: 7 bits, one less for balance and one
            // less again for the coarser ampRes. Even 7 bits fit the signed row.
            const int first = (balance ? 6 : 7) - (d->ampRes ? 1 : 0);
            row[0] = static_cast<int8_t>(SbrHuffReadBits(&r, first));
            SbrHuffmanDecode(row + 1, &r, base, bands - 1);
        }
    }
    // Raw values and codewords both went through `r`, so `bits` must be synchronised before the
    // next step reads from it.
    SbrHuffSync(r, bits);
}

void SbrParseNoise(SbrChannelData* d, SbrBits* bits, const SbrFrequencyTables* tables, bool balance)
{
    SbrHuffReader r;
    SbrHuffBegin(&r, *bits);
    const int n = SbrNoiseBands(tables);
    for (int q = 0; q < d->numNoiseFloors && n > 0; ++q) {
        int8_t* row = d->noise[q];
        if (d->dfNoise[q]) {
            // Decoder slot numbers, not SbrCodebookId values, which stop below 10. Time takes 8,
            // or 10 for balance; frequency takes the slot after it.
            SbrHuffmanDecode(row, &r, balance ? 10 : 8, n);
        } else {
            row[0] = static_cast<int8_t>(SbrHuffReadBits(&r, 5));
            SbrHuffmanDecode(row + 1, &r, balance ? 11 : 9, n - 1);
        }
    }
    SbrHuffSync(r, bits);
}
