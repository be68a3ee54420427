// Fuzz target of the SBR payload reader. The first byte chooses the core sampling frequency
// index, the CRC flag and the element's channel count (a single or a pair element); the next two
// bytes are read as a header whose tables are built first. The rest is a series of payloads, each
// a count byte and that many bytes, parsed into the same element so that every payload starts
// from the header state, tables and carry-over the earlier ones left: headers, then the channel
// data (grids, envelopes and noise floors through the Huffman codebooks, harmonics, extended
// data). No crash, no read outside a payload, the reader always at the payload's end on success,
// results 0 or 34 only, and the tables and the channel records always within their bounds.
#include "media/vidora/codecs/aac/AacElements.h"
#include "media/vidora/codecs/aac/SbrPayload.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void CheckTables(const SbrFrequencyTables* t)
{
    if (t->nMaster > 62 || t->nHigh > 62 || t->nLow > 31 || t->nQ > 5)
        std::abort();
    for (int i = 0; i <= t->nHigh; ++i) {
        if (t->fHigh[i] > 64)
            std::abort();
    }
}

void CheckChannel(const SbrChannelData& d)
{
    if (d.numEnvelopes > 5 || d.numNoiseFloors > 2 || d.lastBandCount > 62 || d.lastNumNoiseBands > 5)
        std::abort();
    for (int l = 0; l < d.numEnvelopes; ++l) {
        if (d.bandCount[l] > 62 || d.freqRes[l] > 1 || d.dfEnv[l] > 1)
            std::abort();
    }
    for (int l = 0; l <= d.numEnvelopes; ++l) {
        if (d.envelopeBorders[l] > 19)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > (1 << 16))
        return 0;
    static const int32_t kRates[12] = {96000, 88200, 64000, 48000, 44100, 32000,
                                       24000, 22050, 16000, 12000, 11025, 8000};
    AacStreamInfo info{};
    info.sampleRate = kRates[(data[0] & 15) % 12];
    SbrElement* e = SbrCreateElement();
    if (!e)
        return 0;
    e->crc = (data[0] >> 4) & 1;
    e->channels = (data[0] >> 5) & 1 ? 2 : 1;
    {
        SbrBits header(data + 1, 0, 16);
        SbrParseHeader(e->header, &header);
        SbrBuildTables(e->tables, e->header, AacSampleRateIndex(&info));
        CheckTables(e->tables);
    }
    size_t at = 3;
    while (at < size) {
        const size_t count = data[at++];
        const size_t take = count < size - at ? count : size - at;
        // An exact-size copy: reading past the payload shows under the address checker.
        std::vector<uint8_t> payload(data + at, data + at + take);
        at += take;
        if (payload.empty())
            continue;
        SbrBits bits(payload.data(), 4, static_cast<int64_t>(payload.size()) * 8);
        const int r = SbrParsePayload(e, &bits, &info, static_cast<int>(payload.size()));
        if (r != 0 && r != AAC_BITS_EXHAUSTED)
            std::abort();
        if (r == 0 && bits.Position() != static_cast<int64_t>(payload.size()) * 8)
            std::abort();
        CheckTables(e->tables);
        CheckChannel(e->channelData[0]);
        CheckChannel(e->channelData[1]);
    }
    SbrReleaseElement(e);
    return 0;
}
