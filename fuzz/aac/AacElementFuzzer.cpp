// Fuzz target of the AAC channel element syntax, TNS and the filter bank. The first byte chooses
// the element (SCE, CPE or CCE), the sampling frequency index, the object type (Main or LC) and
// the kernel set; the rest is read as consecutive raw data blocks of that one element into the
// same records, so that every block starts from what the earlier ones left, also after a block that
// failed. A block is a length byte and that many bytes (the last one takes what is left). Each
// parsed stream's
// quantised values go into its spectrum, then TNS and the filter bank run to 16-bit PCM. No crash,
// no read outside the input, results 0, 33 or 34 only.
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/codecs/aac/AacChannelStream.h"
#include "media/vidora/codecs/aac/AacCodec.h"
#include "media/vidora/codecs/aac/AacFilterBank.h"
#include "media/vidora/codecs/aac/AacTables.h"
#include "media/vidora/codecs/aac/AacTns.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Synthesize(AacChannelStream* s, const AacKernelSet* k, const AacStreamInfo* info, int16_t* pcm)
{
    if (!s->spectrum || !s->filterBank)
        return;
    for (int i = 0; i < 1024; ++i)
        s->spectrum[i] = s->quantised[i] * 4.0;
    AacApplyTns(s, k, info);
    AacSynthesizeChannel(s, pcm, k, info, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int element = data[0] % 3;
    const int rateIndex = (data[0] >> 2) % 12;
    const int objectType = (data[0] & 0x40) ? 1 : 2;
    const bool plain = (data[0] & 0x80) != 0;
    AacCodec codec{};
    AacInstallKernelsFor(&codec.kernels, plain ? 0u : 0x10u);
    AacStreamInfo info{};
    info.frameLength = 1024;
    info.objectType = objectType;
    info.channels = 1;
    AacInstallBandTables(&info, rateIndex, objectType);
    auto* pair = static_cast<AacPairElement*>(TmxMallocz(sizeof(AacPairElement)));
    auto* cce = static_cast<AacCouplingElement*>(TmxMallocz(sizeof(AacCouplingElement)));
    auto* single = static_cast<AacChannelStream*>(TmxMallocz(sizeof(AacChannelStream)));
    if (!pair || !cce || !single)
        abort();
    std::vector<int16_t> pcm(1024);
    size_t at = 1;
    for (int block = 0; block < 8 && at < size; ++block) {
        size_t length = data[at++];
        if (length > size - at || block == 7)
            length = size - at;
        TmxCheckedBits bits(data + at, static_cast<int64_t>(length));
        at += length;
        int result = 0;
        switch (element) {
            case 0:
                result = AacParseChannelStream(single, &bits, &codec, &info, false);
                break;
            case 1:
                result = AacParsePairElement(pair, &bits, &codec, &info);
                break;
            default:
                result = AacParseCouplingElement(cce, &bits, &codec, &info);
                break;
        }
        if (result != 0 && result != AAC_NO_MEMORY && result != AAC_BITS_EXHAUSTED)
            abort();
        if (result)
            continue;  // the next block parses into the same records
        switch (element) {
            case 0:
                Synthesize(single, &codec.kernels, &info, pcm.data());
                break;
            case 1:
                Synthesize(&pair->left, &codec.kernels, &info, pcm.data());
                Synthesize(&pair->right, &codec.kernels, &info, pcm.data());
                break;
            default:
                Synthesize(&cce->stream, &codec.kernels, &info, pcm.data());
                break;
        }
    }
    AacReleaseChannelStream(single);
    AacReleaseChannelStream(&pair->left);
    AacReleaseChannelStream(&pair->right);
    AacReleaseChannelStream(&cce->stream);
    TmxFree(&single);
    TmxFree(&pair);
    TmxFree(&cce);
    return 0;
}
