// raw_data_block: the elements up to END into the element store, the output channel list, then
// the tools in their fixed order and the filter bank into the PCM buffer.
#include "media/vidora/codecs/aac/AacCoupling.h"
#include "media/vidora/codecs/aac/AacElements.h"
#include "media/vidora/codecs/aac/AacFilterBank.h"
#include "media/vidora/codecs/aac/AacPrediction.h"
#include "media/vidora/codecs/aac/AacQuantisation.h"
#include "media/vidora/codecs/aac/AacStereo.h"
#include "media/vidora/codecs/aac/AacTns.h"
#include "media/vidora/codecs/aac/SbrPayload.h"

#include <cstring>

namespace {

// Extension types with handling of their own in ReadExtension; other values are skipped by their
// byte count.
enum ExtensionType {
    EXT_FILL_DATA = 1,
    EXT_DATA_ELEMENT = 2,
    EXT_DYNAMIC_RANGE = 11,
    EXT_SBR_DATA = 13,
    EXT_SBR_DATA_CRC = 14,
};

// Minimum bits left before the tag of each claimed element.
constexpr int kSingleMinBits = 23;
constexpr int kPairMinBits = 40;
constexpr int kCouplingMinBits = 36;

// The elements read in one block, in order of appearance.
struct BlockLists
{
    // Room for 16 SCE and 16 LFE tags. The lists are filled without a bounds check, so they rely
    // on a slot being claimed at most once per block.
    AacSingleElement* singles[32];  // SCE and LFE
    int singleCount;
    AacPairElement* pairs[16];
    int pairCount;
    AacCouplingElement* couplings[16];
    int couplingCount;
};

// Records stay allocated from block to block; clearing the flag only marks them as not read in the
// current one. Slots that were never claimed are null.
template <class Record>
void ClearUsed(Record* (&slots)[16])
{
    for (Record* r : slots) {
        if (r)
            r->used = 0;
    }
}

// Claims the tag's slot, then parses the stream into it. The element is marked used and listed
// only after both succeed, so a failed one reaches neither the tools nor the output channels.
int ReadSingle(TmxCheckedBits* bits, AacSingleElement* slots[16], const AacCodec* codec,
               const AacStreamInfo* info, BlockLists* lists, int* tag)
{
    AacSingleElement* e = nullptr;
    int r = AacClaimSlot(bits, kSingleMinBits, slots, &e, tag);
    if (r)
        return r;
    r = AacParseChannelStream(&e->stream, bits, codec, info, false);
    if (r)
        return r;
    e->used = 1;
    lists->singles[lists->singleCount++] = e;
    return 0;
}

// data_stream_element: stepped over.
int ReadDataStream(TmxCheckedBits* bits)
{
    // 4 bits of tag, 1 of alignment flag and 8 of count.
    if (bits->BitsLeft() < 13)
        return AAC_BITS_EXHAUSTED;
    bits->Skip(4);  // element_instance_tag
    const bool align = bits->Read(1) != 0;
    uint32_t count = bits->Read(8);
    // A count of 255 is extended by a second byte, so the longest element has 255 + 255 = 510
    // bytes.
    if (count == 255)
        count += bits->Read(8);
    // The alignment comes after the count and before the data bytes.
    if (align)
        bits->Align();
    bits->Skip(int64_t(count) * 8);
    return 0;
}

int ReadDynamicRange(TmxCheckedBits* bits, AacElementStore* store)
{
    if (bits->BitsLeft() < 12)
        return AAC_BITS_EXHAUSTED;
    // Allocated zeroed on first use and kept in the store, so later payloads overwrite the same
    // record.
    if (!store->drc && !(store->drc = static_cast<AacDrcInfo*>(TmxMallocz(sizeof(AacDrcInfo)))))
        return AAC_NO_MEMORY;
    AacDrcInfo* d = store->drc;
    // Default level, replaced below when the payload carries its own.
    d->progRefLevel = 108;
    d->pceTagPresent = static_cast<uint8_t>(bits->Read(1));
    // The tag is the upper half of the byte; the lower four bits are dropped.
    if (d->pceTagPresent)
        d->pceInstanceTag = static_cast<uint8_t>(bits->Read(8) >> 4);
    d->excludeMaskBits = 0;
    if (bits->Read(1)) {  // excluded_chns_present
        // Nine groups of seven flags at most, so excludeMaskBits never passes 63.
        for (int group = 0; group < 9; ++group) {
            for (int i = 0; i < 7; ++i)
                d->excludeMask[d->excludeMaskBits++] = static_cast<uint8_t>(bits->Read(1));
            if (!bits->Read(1))  // additional_excluded_chns
                break;
        }
        if (bits->BitsLeft() < 10)
            return AAC_BITS_EXHAUSTED;
    }
    d->bandsPresent = static_cast<uint8_t>(bits->Read(1));
    // Without band information one band covers everything. bandTop and interpolationScheme then
    // keep what an earlier payload left, so bandsPresent has to be looked at first.
    d->bands = 1;
    if (d->bandsPresent) {
        const uint32_t v = bits->Read(8);
        // The upper four bits give 1 to 16 bands, the lower four the scheme: 0x32 means 4 bands
        // and scheme 2.
        d->bands = static_cast<uint8_t>((v >> 4) + 1);
        d->interpolationScheme = static_cast<uint8_t>(v & 15);
        for (int b = 0; b < d->bands; ++b)
            d->bandTop[b] = static_cast<uint8_t>(bits->Read(8));
    }
    if (bits->Read(1))  // prog_ref_level_present
        d->progRefLevel = static_cast<uint8_t>(bits->Read(8) >> 1);
    for (int b = 0; b < d->bands; ++b) {
        d->dynRngSgn[b] = static_cast<uint8_t>(bits->Read(1));
        d->dynRngCtl[b] = static_cast<uint8_t>(bits->Read(7));
    }
    return 0;
}

// One extension payload of `count` bytes; *consumed is set to the bytes it took.
int ReadExtension(TmxCheckedBits* bits, AacElementStore* store, AacStreamInfo* info, int count, int* consumed)
{
    // `count` includes the byte that holds the type, so lengths are measured from before the type
    // is read.
    const int64_t start = bits->Position();
    const uint32_t type = bits->Read(4);
    *consumed = count;
    switch (type) {
        case EXT_FILL_DATA: {
            // The type and this nibble make up the first byte, hence the loop from 1. A wrong
            // nibble or byte changes the result to 13, but reading goes on to the end so that the
            // position stays right.
            int r = bits->Read(4) != 0 ? 13 : 0;  // fill_nibble
            for (int i = 1; i < count; ++i) {
                if (bits->Read(8) != 0xA5)
                    r = 13;
            }
            return r;
        }
        case EXT_DATA_ELEMENT: {
            if (bits->Read(4) != 0) {  // data_element_version other than ANC_DATA
                *consumed = 1;
                return 0;
            }
            int64_t length = 0;
            int parts = 0;
            // The length is a sum of bytes that goes on while they are 255: 255, 255, 10 gives 520
            // bytes in 3 parts, and 1 + 3 + 520 = 524 consumed. A length that no longer fits ends
            // the loop early and is refused below.
            for (;;) {
                if (bits->BitsLeft() < 8)
                    return AAC_BITS_EXHAUSTED;
                const uint32_t part = bits->Read(8);
                ++parts;
                length += part;
                if (part != 255 || (length + 1) * 8 > bits->BitsLeft())
                    break;
            }
            if (length * 8 > bits->BitsLeft())
                return AAC_BITS_EXHAUSTED;
            bits->Skip(length * 8);
            *consumed = static_cast<int>(1 + parts + length);
            return 0;
        }
        case EXT_DYNAMIC_RANGE: {
            const int r = ReadDynamicRange(bits, store);
            *consumed = static_cast<int>((bits->Position() - start + 7) / 8);
            return r;
        }
        case EXT_SBR_DATA:
        case EXT_SBR_DATA_CRC: {
            // SBR data belongs to the element read just before this fill element, which
            // AacDecodeRawDataBlock notes in the store.
            const int owner = store->lastElementType;
            // 28 bits for a single channel with CRC, 8 more for a pair, 8 fewer without CRC: a
            // pair without CRC needs 28.
            const int64_t need = 28 + (owner == AAC_ID_CPE ? 8 : 0) - (type == EXT_SBR_DATA ? 8 : 0);
            if (bits->BitsLeft() < need)
                return AAC_BITS_EXHAUSTED;
            // Has to precede the slot lookup, because the type is part of the index: type 1 with
            // tag 3 gives slot 19.
            if (owner > AAC_ID_CCE)
                return AAC_SBR_MISPLACED;
            // One SBR record per element type and tag, created on first use and kept across blocks
            // until the store is released.
            void*& slot = store->sbr[owner * 16 + (store->lastElementTag & 15)];
            if (!slot && !(slot = SbrCreateElement()))
                return AAC_NO_MEMORY;
            auto* sbr = static_cast<SbrElement*>(slot);
            sbr->elementType = static_cast<uint8_t>(owner);
            sbr->channels = owner == AAC_ID_CPE ? 2 : 1;
            sbr->crc = type == EXT_SBR_DATA_CRC;
            // The payload reads through a reader that ends with its bytes (or with the block's).
            const int64_t end = start + int64_t(count) * 8;
            SbrBits payload(bits->Data(), bits->Position(),
                            end < bits->LengthBits() ? end : bits->LengthBits());
            const int r = SbrParsePayload(sbr, &payload, info, count);
            // SBR data that does not fit its own byte count costs only itself: the payload's reader
            // stopped at its end, so the block goes on after the payload and its core PCM is kept.
            bits->MoveTo(end);
            // The core band plays at the stream's own rate; the stream is described as carrying SBR.
            if (r == 0)
                info->sbrPresent = 1;
            return 0;
        }
        default:
            // The 4 type bits are already read: a payload of 3 bytes skips 20 more.
            bits->Skip(int64_t(count) * 8 - 4);
            return 0;
    }
}

bool CreateTimeBuffer(AacChannelStream* s)
{
    // A buffer from an earlier block is reused; a new one starts as zeros.
    if (!s->time)
        s->time = static_cast<double*>(TmxMallocz(1024 * sizeof(double)));
    return s->time != nullptr;
}

template <class Record, class Release>
void ReleaseSlots(Record* (&slots)[16], Release release)
{
    // The reference matters: TmxFree gets the address of the slot itself. `release` must free what
    // the record owns before the record goes.
    for (Record*& r : slots) {
        if (r) {
            release(r);
            TmxFree(&r);
        }
    }
}

}  // namespace

int AacReadFillElement(TmxCheckedBits* bits, AacElementStore* store, AacStreamInfo* info)
{
    if (bits->BitsLeft() < 4)
        return AAC_BITS_EXHAUSTED;
    int count = static_cast<int>(bits->Read(4));
    // The escape counts from 14, so 15 followed by 20 means 34 bytes.
    if (count == 15)
        count = 14 + static_cast<int>(bits->Read(8));
    int r = 0;
    // A fill element can hold several extensions. Each successful one consumes at least one byte,
    // so the loop ends; one that took more than was left makes count negative and ends it too.
    while (count > 0 && r == 0) {
        int consumed = 0;
        r = ReadExtension(bits, store, info, count, &consumed);
        if (bits->Overrun())
            return AAC_BITS_EXHAUSTED;
        count -= consumed;
    }
    return r;
}

int AacSampleRateIndex(const AacStreamInfo* info)
{
    // Each entry is one below the lowest rate of its index, to go with the strict comparison.
    // 44100 is not above 46008 but above 37565, so it gets index 4; 50000 gets index 3, the tables
    // of 48000.
    static const int32_t kAbove[9] = {92016, 75131, 55425, 46008, 37565, 27712, 23003, 18782, 13855};
    const int32_t rate = info->sampleRate;
    for (int i = 0; i < 9; ++i) {
        if (rate > kAbove[i])
            return i;
    }
    if (rate >= 11502)
        return 9;
    // Low rates, zero and negative ones included, end at 11, so the result stays within the twelve
    // rows of the band tables.
    return rate >= 9391 ? 10 : 11;
}

void AacReleaseElementStore(AacElementStore* store)
{
    // A null store is accepted. The contents are released before the store, which holds the only
    // list of them used here.
    if (!store)
        return;
    ReleaseSlots(store->singles, [](AacSingleElement* e) { AacReleaseChannelStream(&e->stream); });
    ReleaseSlots(store->pairs, [](AacPairElement* e) {
        AacReleaseChannelStream(&e->left);
        AacReleaseChannelStream(&e->right);
    });
    ReleaseSlots(store->couplings, [](AacCouplingElement* e) { AacReleaseChannelStream(&e->stream); });
    ReleaseSlots(store->lfes, [](AacSingleElement* e) { AacReleaseChannelStream(&e->stream); });
    // These records are released without any inner cleanup, as they hold plain values only.
    ReleaseSlots(store->programConfigs, [](AacProgramConfig*) {});
    for (void*& sbr : store->sbr) {
        SbrReleaseElement(static_cast<SbrElement*>(sbr));
        sbr = nullptr;
    }
    TmxFreeSafe(&store->drc);
    TmxFree(&store);
}

// Parses up to END, then runs the tools and writes interleaved PCM. Results above 32 end the block
// at once. Allocations wait until parsing is over and the channel count is known, and the PCM
// cursor moves only after the whole block has been synthesised.
int AacDecodeRawDataBlock(AacDecoder* instance, TmxCheckedBits* bits, AacCodec* codec, AacStreamInfo* info)
{
    AacElementStore* store = instance->elements;
    ClearUsed(store->singles);
    ClearUsed(store->pairs);
    ClearUsed(store->couplings);
    ClearUsed(store->lfes);
    ClearUsed(store->programConfigs);
    // Program configs are accepted only ahead of the other elements; the first element of another
    // kind clears this for the rest of the block.
    bool pceAllowed = true;
    BlockLists lists{};
    for (;;) {
        const auto id = static_cast<int>(bits->Read(3));
        int tag = 0;
        int r = 0;
        switch (id) {
            case AAC_ID_SCE:
                r = ReadSingle(bits, store->singles, codec, info, &lists, &tag);
                break;
            case AAC_ID_LFE:
                r = ReadSingle(bits, store->lfes, codec, info, &lists, &tag);
                break;
            case AAC_ID_CPE: {
                AacPairElement* e = nullptr;
                r = AacClaimSlot(bits, kPairMinBits, store->pairs, &e, &tag);
                if (r == 0)
                    r = AacParsePairElement(e, bits, codec, info);
                if (r == 0)
                    lists.pairs[lists.pairCount++] = e;
                break;
            }
            case AAC_ID_CCE: {
                AacCouplingElement* e = nullptr;
                r = AacClaimSlot(bits, kCouplingMinBits, store->couplings, &e, &tag);
                if (r == 0)
                    r = AacParseCouplingElement(e, bits, codec, info);
                if (r == 0)
                    lists.couplings[lists.couplingCount++] = e;
                break;
            }
            case AAC_ID_DSE:
                r = ReadDataStream(bits);
                break;
            case AAC_ID_PCE: {
                AacProgramConfig* e = nullptr;
                r = pceAllowed ? AacClaimSlot(bits, kAacProgramConfigMinBits, store->programConfigs, &e, &tag)
                               : AAC_PCE_ORDER;
                if (r == 0)
                    AacReadProgramConfig(bits, e);
                break;
            }
            case AAC_ID_FIL:
                r = AacReadFillElement(bits, store, info);
                break;
            default:  // END
                break;
        }
        // Results up to 32 do not stop the block: the 13 that ReadExtension gives for odd fill
        // bytes lets parsing go on.
        if (r > 32)
            return r;
        // Checked after each element, so values read past the end never reach the tools.
        if (bits->Overrun())
            return AAC_BITS_EXHAUSTED;
        if (id != AAC_ID_PCE)
            pceAllowed = false;
        // Kept for a following fill element, whose SBR data is filed under this type and tag. Fill
        // elements are noted here as well, so SBR data has to follow its own element directly.
        store->lastElementType = static_cast<uint8_t>(id);
        store->lastElementTag = static_cast<uint8_t>(tag);
        if (id == AAC_ID_END)
            break;
    }
    bits->Align();

    // Output channels: SCEs by tag, then the pairs' left and right by tag, then LFEs by tag.
    AacChannelStream* channels[64];
    int n = 0;
    for (AacSingleElement* e : store->singles) {
        if (e && e->used)
            channels[n++] = &e->stream;
    }
    for (AacPairElement* e : store->pairs) {
        if (e && e->used) {
            channels[n++] = &e->left;
            channels[n++] = &e->right;
        }
    }
    for (AacSingleElement* e : store->lfes) {
        if (e && e->used)
            channels[n++] = &e->stream;
    }
    info->channels = n;
    // A scan needs the parsed description only, so it leaves before any PCM room is made; the
    // channel count is already set.
    if (codec->scan || n == 0)
        return 0;
    const int frameLength = info->frameLength > 0 ? info->frameLength : 1024;
    if (AacPcmMakeRoom(&instance->pcm, int64_t(frameLength) * n))
        return AAC_NO_MEMORY;

    // Time-domain mode: an independently switched coupling element is added after the filter
    // bank, so the output channels and those elements go through time buffers.
    bool timeDomain = false;
    for (int i = 0; i < lists.couplingCount; ++i)
        timeDomain = timeDomain || lists.couplings[i]->indSwCceFlag;
    // Buffers are made before the first tool runs, so running out of memory returns with the
    // spectra unprocessed.
    if (timeDomain) {
        for (int c = 0; c < n; ++c) {
            if (!CreateTimeBuffer(channels[c]))
                return AAC_NO_MEMORY;
        }
        for (int i = 0; i < lists.couplingCount; ++i) {
            if (lists.couplings[i]->indSwCceFlag && !CreateTimeBuffer(&lists.couplings[i]->stream))
                return AAC_NO_MEMORY;
        }
    }

    const AacKernelSet* k = &codec->kernels;
    const bool main = info->objectType == 1;
    // Elements run in the order they were read, not in output order; LFE streams are among the
    // singles.
    for (int i = 0; i < lists.singleCount; ++i) {
        AacChannelStream* s = &lists.singles[i]->stream;
        AacNoiseSingle(s, info, k);
        if (main)
            AacPredictStream(s, k, info, false);
    }
    for (int i = 0; i < lists.pairCount; ++i) {
        AacPairElement* pair = lists.pairs[i];
        // The order matters: M/S skips noise bands, which are filled next, and intensity comes
        // last because it copies the finished left lines, prediction included, to the right.
        AacApplyMs(pair, k, info);
        AacNoisePair(pair, k, info);
        if (main) {
            AacPredictStream(&pair->left, k, info, false);
            AacPredictStream(&pair->right, k, info, pair->commonWindow != 0);
        }
        AacApplyIntensity(pair, k, info);
    }
    for (int i = 0; i < lists.couplingCount; ++i) {
        AacChannelStream* s = &lists.couplings[i]->stream;
        AacNoiseSingle(s, info, k);
        if (main)
            AacPredictStream(s, k, info, false);
        // Coupling streams get their TNS here, before they are mixed into the output channels,
        // whose own TNS runs between the two spectral coupling passes.
        AacApplyTns(s, k, info);
    }
    AacApplyCoupling(lists.couplings, lists.couplingCount, store, AAC_COUPLING_BEFORE_TNS, k, info);
    for (int c = 0; c < n; ++c)
        AacApplyTns(channels[c], k, info);
    AacApplyCoupling(lists.couplings, lists.couplingCount, store, AAC_COUPLING_AFTER_TNS, k, info);
    auto* pcm = reinterpret_cast<int16_t*>(instance->pcm.cursor);
    if (!timeDomain) {
        for (int c = 0; c < n; ++c)
            AacSynthesizeChannel(channels[c], pcm + c, k, info, true);
    } else {
        // Here the filter bank gets no PCM pointer. The channels and the independently switched
        // couplings must both be in the time domain before they are added, and PCM is written from
        // the sums.
        for (int c = 0; c < n; ++c)
            AacSynthesizeChannel(channels[c], nullptr, k, info, false);
        for (int i = 0; i < lists.couplingCount; ++i) {
            if (lists.couplings[i]->indSwCceFlag)
                AacSynthesizeChannel(&lists.couplings[i]->stream, nullptr, k, info, false);
        }
        AacApplyCoupling(lists.couplings, lists.couplingCount, store, AAC_COUPLING_TIME, k, info);
        AacWritePcm(info, n, pcm, channels);
    }
    // The cursor counts bytes, two per sample: 1024 samples in 2 channels move it by 4096.
    instance->pcm.cursor += int64_t(frameLength) * n * 2;
    return 0;
}
