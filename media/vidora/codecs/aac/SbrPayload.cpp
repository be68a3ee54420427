#include "media/vidora/codecs/aac/SbrPayload.h"

#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/codecs/aac/AacCodec.h"
#include "media/vidora/codecs/aac/AacElements.h"
#include "media/vidora/codecs/aac/SbrChannel.h"

#include <cstddef>
#include <cstring>

SbrElement* SbrCreateElement()
{
    auto* e = static_cast<SbrElement*>(TmxMallocz(sizeof(SbrElement)));
    if (!e)
        return nullptr;
    e->previousHeader = SbrCreateHeader();
    e->header = SbrCreateHeader();
    e->tables = static_cast<SbrFrequencyTables*>(TmxMallocz(sizeof(SbrFrequencyTables)));
    e->channelData = static_cast<SbrChannelData*>(TmxMallocz(2 * sizeof(SbrChannelData)));
    if (!e->previousHeader || !e->header || !e->tables || !e->channelData) {
        SbrReleaseElement(e);
        return nullptr;
    }
    return e;
}

void SbrReleaseElement(SbrElement* e)
{
    if (!e)
        return;
    TmxFreeSafe(&e->previousHeader);
    TmxFreeSafe(&e->header);
    TmxFreeSafe(&e->tables);
    TmxFreeSafe(&e->channelData);
    TmxFree(&e);
}

namespace {

void ParseHarmonics(SbrChannelData* d, SbrBits* bits, const SbrFrequencyTables* tables)
{
    d->addHarmonicFlag = static_cast<uint8_t>(bits->Read(1));
    if (!d->addHarmonicFlag)
        return;
    const int n = SbrHighBands(tables);
    for (int k = 0; k < n; ++k)
        d->addHarmonic[k] = static_cast<uint8_t>(bits->Read(1));
}

// Extension payloads inside the channel data are stepped over.
void SkipExtendedData(SbrBits* bits)
{
    if (!bits->Read(1))
        return;
    int size = static_cast<int>(bits->Read(4));
    if (size == 15)
        size += static_cast<int>(bits->Read(8));
    if (size >= 1) {
        bits->Read(2);  // bs_extension_id
        bits->Skip(int64_t(8) * size - 2);
    }
}

inline int8_t Wrap(int v)
{
    return static_cast<int8_t>(static_cast<uint8_t>(v & 0xFF));
}

void DecodeChannel(SbrChannelData* d, const SbrFrequencyTables* tables, int shift)
{
    const int nHigh = SbrHighBands(tables);
    const int odd = nHigh & 1;
    const int mul = 1 << shift;
    for (int l = 0; l < d->numEnvelopes; ++l) {
        int8_t* row = d->envelope[l];
        const int bands = d->bandCount[l];
        if (!d->dfEnv[l]) {
            int v = 0;
            for (int k = 0; k < bands; ++k) {
                v = Wrap(v + row[k] * mul);
                row[k] = static_cast<int8_t>(v);
            }
            continue;
        }
        const int8_t* ref = l ? d->envelope[l - 1] : d->lastEnvelope;
        const int refRes = l ? d->freqRes[l - 1] : d->lastFreqRes;
        const int res = d->freqRes[l];
        for (int k = 0; k < bands; ++k) {
            int at = k;
            if (res != refRes && k > 0)
                at = res ? (k + odd) >> 1 : 2 * k - odd;
            at = at < 0 ? 0 : at >= SBR_MAX_BANDS ? SBR_MAX_BANDS - 1 : at;
            row[k] = Wrap(ref[at] + row[k] * mul);
        }
    }
    const int n = SbrNoiseBands(tables);
    for (int q = 0; q < d->numNoiseFloors; ++q) {
        int8_t* row = d->noise[q];
        const int8_t* ref = q ? d->noise[q - 1] : d->lastNoise;
        for (int k = 0; k < n; ++k) {
            if (d->dfNoise[q])
                row[k] = Wrap(ref[k] + row[k] * mul);
            else
                row[k] = Wrap((k ? row[k - 1] : 0) + row[k] * mul);
        }
    }
}

// The last envelope and noise floor of the frame, for the next frame's time deltas.
void SaveCarryOver(SbrChannelData* d, const SbrFrequencyTables* tables)
{
    if (d->numEnvelopes == 0 || d->numNoiseFloors == 0)
        return;  // nothing parsed into this channel yet
    const int l = d->numEnvelopes - 1;
    d->lastFreqRes = d->freqRes[l];
    d->lastBandCount = d->bandCount[l];
    std::memcpy(d->lastEnvelope, d->envelope[l], sizeof d->lastEnvelope);
    d->lastNumNoiseBands = static_cast<uint8_t>(SbrNoiseBands(tables));
    std::memcpy(d->lastNoise, d->noise[d->numNoiseFloors - 1], sizeof d->lastNoise);
}

void ClearCarryOver(SbrChannelData* d)
{
    d->lastFreqRes = d->lastBandCount = d->lastNumNoiseBands = 0;
    std::memset(d->lastEnvelope, 0, sizeof d->lastEnvelope);
    std::memset(d->lastNoise, 0, sizeof d->lastNoise);
}

}  // namespace

void SbrParseSingle(SbrChannelData* data, SbrBits* bits, uint8_t* coupling, const SbrHeader* header,
                    const SbrFrequencyTables* tables)
{
    if (bits->Read(1))
        bits->Read(4);  // bs_reserved
    *coupling = 0;
    SbrParseGrid(data, bits, header, tables);
    SbrParseDtdf(data, bits);
    SbrParseInvf(data, bits, tables);
    SbrParseEnvelope(data, bits, false);
    SbrParseNoise(data, bits, tables, false);
    ParseHarmonics(data, bits, tables);
    SkipExtendedData(bits);
}

void SbrParsePair(SbrChannelData* data, SbrBits* bits, uint8_t* coupling, const SbrHeader* header,
                  const SbrFrequencyTables* tables)
{
    SbrChannelData* a = data;
    SbrChannelData* b = data + 1;
    if (bits->Read(1))
        bits->Read(8);  // bs_reserved
    *coupling = static_cast<uint8_t>(bits->Read(1));
    if (*coupling) {
        SbrParseGrid(a, bits, header, tables);
        // The grid: amp_res up to the band counts.
        std::memcpy(&b->ampRes, &a->ampRes,
                    offsetof(SbrChannelData, dfEnv) - offsetof(SbrChannelData, ampRes));
        SbrParseDtdf(a, bits);
        SbrParseDtdf(b, bits);
        SbrParseInvf(a, bits, tables);
        std::memcpy(b->invfMode, a->invfMode, sizeof b->invfMode);
        SbrParseEnvelope(a, bits, false);
        SbrParseNoise(a, bits, tables, false);
        SbrParseEnvelope(b, bits, true);
        SbrParseNoise(b, bits, tables, true);
    } else {
        SbrParseGrid(a, bits, header, tables);
        SbrParseGrid(b, bits, header, tables);
        SbrParseDtdf(a, bits);
        SbrParseDtdf(b, bits);
        SbrParseInvf(a, bits, tables);
        SbrParseInvf(b, bits, tables);
        SbrParseEnvelope(a, bits, false);
        SbrParseEnvelope(b, bits, false);
        SbrParseNoise(a, bits, tables, false);
        SbrParseNoise(b, bits, tables, false);
    }
    ParseHarmonics(a, bits, tables);
    ParseHarmonics(b, bits, tables);
    SkipExtendedData(bits);
}

void SbrParseData(SbrChannelData* data, SbrBits* bits, uint8_t* coupling, const SbrHeader* header,
                  const SbrFrequencyTables* tables, const AacStreamInfo*, int channels)
{
    if (channels == 2)
        SbrParsePair(data, bits, coupling, header, tables);
    else
        SbrParseSingle(data, bits, coupling, header, tables);
}

void SbrDecodeDeltas(SbrChannelData* data, const SbrFrequencyTables* tables, int coupling, int channels)
{
    for (int c = 0; c < channels && c < 2; ++c)
        DecodeChannel(data + c, tables, c == 1 && coupling ? 1 : 0);
}

int SbrParsePayload(SbrElement* e, SbrBits* bits, const AacStreamInfo* info, int count)
{
    const int64_t start = bits->Position();
    e->rateIndex = static_cast<uint8_t>(AacSampleRateIndex(info));
    if (e->crc)
        bits->Read(10);  // bs_sbr_crc_bits, not checked
    if (e->headerState == SBR_HEADER_RESET)
        e->headerState = SBR_HEADER_KEPT;  // a reset lasts one frame
    e->headerFlag = static_cast<uint8_t>(bits->Read(1));
    if (e->headerFlag) {
        std::memcpy(e->previousHeader, e->header, sizeof(SbrHeader));
        SbrParseHeader(e->header, bits);
        if (SbrBuildTables(e->tables, e->header, e->rateIndex) == 0) {
            e->headerState = e->headerState == SBR_NO_HEADER
                                 ? static_cast<uint8_t>(SBR_HEADER_RESET)
                                 : static_cast<uint8_t>(SbrHeaderEqual(e->header, e->previousHeader));
        } else {
            // Tables that cannot be built: the previous header stays in force.
            std::memcpy(e->header, e->previousHeader, sizeof(SbrHeader));
            SbrBuildTables(e->tables, e->header, e->rateIndex);
            if (e->headerState == SBR_NO_HEADER)
                e->headerState = SBR_HEADER_RESET;
        }
    }
    if (e->headerState != SBR_NO_HEADER) {
        const int channels = e->channels == 2 ? 2 : 1;
        for (int c = 0; c < 2; ++c) {
            if (e->headerState == SBR_HEADER_RESET)
                ClearCarryOver(&e->channelData[c]);
            else if (c < channels)
                SaveCarryOver(&e->channelData[c], e->tables);
        }
        SbrParseData(e->channelData, bits, &e->coupling, e->header, e->tables, info, channels);
        SbrDecodeDeltas(e->channelData, e->tables, e->coupling, channels);
    }
    // The padding to the byte, then the rest of the payload's bytes, are stepped over.
    const int64_t read = bits->Position() - start + 4;
    if (bits->Overrun() || read > int64_t(count) * 8)
        return AAC_BITS_EXHAUSTED;
    bits->Skip(int64_t(count) * 8 - read);
    return 0;
}
