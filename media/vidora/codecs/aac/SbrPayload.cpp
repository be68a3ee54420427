#include "media/vidora/codecs/aac/SbrPayload.h"

#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/codecs/aac/AacCodec.h"
#include "media/vidora/codecs/aac/AacElements.h"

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
    if (e->headerState == SBR_HEADER_RESET) {
        for (int c = 0; c < 2; ++c) {
            SbrChannelData& d = e->channelData[c];
            d.lastFreqRes = d.lastBandCount = d.lastNumNoiseBands = 0;
            std::memset(d.lastEnvelope, 0, sizeof d.lastEnvelope);
            std::memset(d.lastNoise, 0, sizeof d.lastNoise);
        }
    }
    // The channel data (grid, envelopes, noise floors, harmonics) is not decoded: the payload's
    // remaining bits are stepped over.
    const int64_t read = bits->Position() - start + 4;
    if (bits->Overrun() || read > int64_t(count) * 8)
        return AAC_BITS_EXHAUSTED;
    bits->Skip(int64_t(count) * 8 - read);
    return 0;
}
