#include "media/vidora/codecs/mpegaudio/MpaCodec.h"
#include "media/vidora/codecs/mpegaudio/MpaInternal.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/codecs/mpegaudio/MpaTestStreams.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <cmath>
#include <memory>

using mpatest::FrameSpec;

namespace {

// One codec object over its table.
struct Codec
{
    Codec() : table(TBMA_Init()), object(table->Create()) {}
    ~Codec()
    {
        table->Destroy(object);
        TBMA_Close(table);
    }
    MpaCodec* Mpa() const { return static_cast<MpaCodec*>(object); }
    // One Decode call; the PCM as samples.
    int32_t Decode(const std::vector<uint8_t>& in, std::vector<int16_t>* pcm = nullptr, size_t from = 0)
    {
        uint8_t* out = nullptr;
        int32_t bytes = -1;
        const int32_t n =
            table->Decode(object, in.data() + from, static_cast<int32_t>(in.size() - from), &out, &bytes);
        if (pcm) {
            pcm->clear();
            if (out)
                pcm->assign(reinterpret_cast<int16_t*>(out), reinterpret_cast<int16_t*>(out) + bytes / 2);
        }
        return n;
    }
    int32_t Error() const { return table->GetLastError(object); }
    void Set(uint32_t id, int32_t value) { table->SetParam(object, id, value); }
    int32_t Get(uint32_t id) const { return table->GetParam(object, id); }

    CodecTable* table;
    void* object;
};

uint32_t Header(int version, int layer, int rateIndex, int sampleIndex, int padding, int mode,
                int emphasis = 0, bool crc = false)
{
    return 0xFFE00000u | uint32_t(version) << 19 | uint32_t(4 - layer) << 17 | uint32_t(crc ? 0 : 1) << 16 |
           uint32_t(rateIndex) << 12 | uint32_t(sampleIndex) << 10 | uint32_t(padding) << 9 |
           uint32_t(mode) << 6 | uint32_t(emphasis);
}

std::vector<uint8_t> Bytes(uint32_t word, size_t size)
{
    std::vector<uint8_t> b(size, 0);
    b[0] = word >> 24;
    b[1] = word >> 16;
    b[2] = word >> 8;
    b[3] = word;
    return b;
}

std::vector<uint8_t> Silence(const FrameSpec& s, int frames)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < frames; ++i) {
        mpatest::BitWriter w;
        mpatest::PutHeader(&w, s);
        const std::vector<uint8_t> f = w.Bytes(mpatest::FrameBytes(s));
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

}  // namespace

TEST(MpaCodec, TableObjectAndParameters)
{
    Codec c;
    EXPECT_EQ(c.table->GetVersion(), MPA_VERSION);
    MpaCodec* mpa = c.Mpa();
    EXPECT_EQ(mpa->kernelSet, AAC_KERNEL_SET_PLAIN);
    EXPECT_EQ(mpa->frameLimit, 1);
    EXPECT_EQ(mpa->decoder->header.frameError, 1);
    // The stream information before any header, and after one.
    EXPECT_EQ(c.Get(CODEC_INFO_FRAME_LENGTH), 1152);
    EXPECT_EQ(c.Get(CODEC_ENTRY_VERSION), 1);
    EXPECT_EQ(c.Get(CODEC_INFO_SAMPLE_RATE), 0);
    EXPECT_EQ(c.Get(0x12345678), -1);
    c.Set(CODEC_PARAM_SCAN, 1);
    const FrameSpec lsf{2, 2, 8, 0, 3};  // MPEG-2 Layer II, 64 kbit/s, 22.05 kHz, mono
    EXPECT_EQ(c.Decode(Silence(lsf, 2)), 2 * mpatest::FrameBytes(lsf));
    const struct
    {
        uint32_t id;
        int32_t value;
    } info[] = {{CODEC_INFO_OBJECT_TYPE, 33},    {TBMA_INFO_LSF, 1},       {TBMA_INFO_FREE_FORMAT, 0},
                {CODEC_INFO_FRAME_LENGTH, 1152}, {CODEC_ENTRY_VERSION, 2}, {TBMA_INFO_CHANNEL_MODE, 3},
                {CODEC_INFO_SAMPLE_RATE, 22050}, {CODEC_INFO_CHANNELS, 1}, {CODEC_INFO_BITRATE, 64000}};
    for (const auto& i : info)
        EXPECT_EQ(c.Get(i.id), i.value) << std::hex << i.id;
    c.Set(CODEC_PARAM_IGNORED, 7);
    c.Set(CODEC_PARAM_STRICT, 1);
    EXPECT_EQ(mpa->strict, 1);
    // Null objects and null outputs.
    EXPECT_EQ(c.table->GetLastError(nullptr), -1);
    EXPECT_EQ(c.table->GetParam(nullptr, CODEC_INFO_CHANNELS), -1);
    c.table->SetParam(nullptr, CODEC_PARAM_SCAN, 1);
    c.table->Destroy(nullptr);
    uint8_t* pcm = reinterpret_cast<uint8_t*>(1);
    int32_t bytes = 5;
    const std::vector<uint8_t> in = Silence(lsf, 1);
    EXPECT_EQ(c.table->Decode(c.object, in.data(), 100, nullptr, &bytes), 0);
    EXPECT_EQ(c.table->Decode(nullptr, in.data(), 100, &pcm, &bytes), 0);
    EXPECT_EQ(pcm, nullptr);
    EXPECT_EQ(bytes, 0);
}

TEST(MpaHeader, RefusalsAndAcceptedForms)
{
    const struct
    {
        uint32_t word;
        bool strict;
        int32_t code;
    } cases[] = {
        {0xFFEB9000, false, MPA_RESULT_VERSION},  // version 1
        {0xFFE59000, false, MPA_RESULT_LAYER},    // MPEG 2.5 Layer II
        {Header(3, 2, 0, 0, 0, 0) & ~(3u << 17), false, MPA_RESULT_LAYER},
        {Header(0, 3, 9, 0, 0, 0), false, MPA_RESULT_BITRATE},  // MPEG 2.5 Layer III above 64 kbit/s
        {Header(3, 3, 15, 0, 0, 0), false, MPA_RESULT_BITRATE},
        {Header(3, 3, 5, 3, 0, 0), false, MPA_RESULT_SAMPLE_RATE},
        {Header(3, 3, 9, 1, 1, 0), false, MPA_RESULT_PADDING},  // 48 kHz padded
        {Header(3, 3, 0, 1, 1, 0), false, 0},                   // ... but free format may be
        {Header(3, 2, 1, 0, 0, 0), false, MPA_RESULT_MODE},     // Layer II stereo at 32 kbit/s
        {Header(3, 2, 11, 0, 0, 3), false, MPA_RESULT_MODE},    // Layer II mono at 224 kbit/s
        {Header(3, 2, 1, 0, 0, 3), false, 0},
        {Header(2, 2, 1, 0, 0, 0), false, 0},     // LSF stereo at 8 kbit/s
        {Header(2, 2, 14, 0, 0, 3), false, 0},    // LSF mono at 160 kbit/s
        {Header(3, 1, 5, 1, 0, 0, 2), false, 0},  // emphasis 2 ...
        {Header(3, 1, 5, 1, 0, 0, 2), true, MPA_RESULT_EMPHASIS},
    };
    for (const auto& c : cases) {
        MpaFrameHeader h{};
        h.version = 1;
        h.sampleRateIndex = 3;
        MpaStreamInfo info{};
        EXPECT_EQ(MpaParseHeader(c.word, &h, &info, c.strict), c.code) << std::hex << c.word;
        EXPECT_EQ(h.frameError, c.code ? 1 : 0) << std::hex << c.word;
        if (c.code) {
            EXPECT_EQ(h.version, 1) << "a refused header leaves the record as it was";
        }
    }
}

TEST(MpaHeader, FrameLengthsAndTheFollowingHeader)
{
    const struct
    {
        uint32_t word;
        int32_t length;
    } lengths[] = {{Header(3, 3, 9, 0, 0, 0), 417},
                   {Header(3, 3, 9, 0, 1, 0), 418},
                   {Header(3, 1, 1, 1, 0, 0), 32},
                   {Header(2, 2, 8, 1, 0, 0), 384},
                   {Header(2, 3, 8, 1, 0, 0), 192}};  // LSF Layer III: 72 x rate / sample rate
    for (const auto& l : lengths) {
        Codec c;
        MpaDecoder* d = c.Mpa()->decoder;
        d->header.frameError = 0;
        std::vector<uint8_t> frame = Bytes(l.word, 2000);
        EXPECT_EQ(MpaHeaderStep(&d->header, frame.data(), 2000, c.Mpa(), &c.Mpa()->info), 0)
            << std::hex << l.word;
        EXPECT_EQ(d->header.frameLength, l.length) << std::hex << l.word;
        // Cut by the end of the input.
        EXPECT_EQ(MpaHeaderStep(&d->header, frame.data(), l.length - 1, c.Mpa(), &c.Mpa()->info),
                  MPA_RESULT_CUT);
        // After a failure the header after the frame must confirm it, where the input holds it.
        d->header.frameError = 1;
        EXPECT_EQ(MpaHeaderStep(&d->header, frame.data(), 2000, c.Mpa(), &c.Mpa()->info),
                  MPA_RESULT_NEXT_HEADER);
        EXPECT_EQ(d->header.frameError, 1);
        EXPECT_EQ(MpaHeaderStep(&d->header, frame.data(), l.length + 3, c.Mpa(), &c.Mpa()->info), 0);
        EXPECT_EQ(d->header.frameError, 0);
        const std::vector<uint8_t> next = Bytes(l.word, 4);
        std::copy(next.begin(), next.end(), frame.begin() + l.length);
        d->header.frameError = 1;
        EXPECT_EQ(MpaHeaderStep(&d->header, frame.data(), 2000, c.Mpa(), &c.Mpa()->info), 0);
    }
}

TEST(MpaHeader, FreeFormatRateIsMeasured)
{
    // Free-format frames whose lengths match a standard rate, so that later frames, whose length
    // comes from the measured rate, stay in place; some with sync patterns in their data.
    const struct
    {
        FrameSpec spec;
        int32_t rate;
        int32_t code;
    } cases[] = {
        {{3, 2, 0, 1, 0, 0, false, 576}, 192000, 0},  // Layer II 48 kHz
        {{3, 2, 0, 0, 0, 0, false, 417}, 127707, 0},  // 44.1 kHz, a length no whole kbit/s gives
        {{3, 1, 0, 1, 0, 0, false, 96}, 96000, 0},    // Layer I 48 kHz
        {{3, 1, 0, 0, 0, 0, false, 128}, 117600, 0},  // Layer I 44.1 kHz
        {{2, 2, 0, 1, 0, 0, false, 480}, 80000, 0},   // LSF Layer II 24 kHz
        {{3, 2, 0, 1, 0, 0, false, 1155}, 0, MPA_RESULT_FREE_FORMAT},  // 385 kbit/s: above 384
        {{2, 2, 0, 1, 0, 0, false, 966}, 0, MPA_RESULT_FREE_FORMAT},   // 161 kbit/s: above 160
    };
    for (const auto& c : cases) {
        std::mt19937 rng(7);
        std::vector<std::vector<uint8_t>> frames;
        for (int i = 0; i < 4; ++i) {
            frames.push_back(c.spec.layer == 1 ? mpatest::RandomLayer1(&rng, c.spec)
                                               : mpatest::RandomLayer2(&rng, c.spec));
            // A sync pattern among the samples that is no header of the stream.
            frames.back()[c.spec.freeBytes - 3] = 0xFF;
            frames.back()[c.spec.freeBytes - 2] = 0xF0;
        }
        const std::vector<uint8_t> stream = mpatest::Join(frames);
        Codec codec;
        std::vector<int16_t> pcm;
        if (c.code) {
            EXPECT_EQ(codec.Decode(stream, &pcm), 1);
            EXPECT_EQ(codec.Error(), c.code) << c.spec.freeBytes;
            continue;
        }
        codec.Set(CODEC_PARAM_MAX_FRAMES, 10);
        const int32_t n = codec.Decode(stream, &pcm);
        EXPECT_EQ(codec.Error(), 0) << c.spec.freeBytes;
        EXPECT_EQ(n, static_cast<int32_t>(stream.size())) << c.spec.freeBytes;
        EXPECT_EQ(codec.Get(TBMA_INFO_FREE_FORMAT), 1);
        EXPECT_EQ(codec.Get(CODEC_INFO_BITRATE), c.rate) << c.spec.freeBytes;
        EXPECT_EQ(pcm.size(), size_t(4 * (c.spec.layer == 1 ? 384 : 1152) * 2));
        // The first frame alone: its successor is not in the input.
        Codec alone;
        EXPECT_EQ(alone.Decode(frames[0]), 0);
        EXPECT_EQ(alone.Error(), MPA_RESULT_CUT);
    }
}

TEST(MpaHeader, CrcOfProtectedBits)
{
    // The standard table-driven CRC equals the bitwise one over whole and partial bytes.
    std::mt19937 rng(3);
    std::vector<uint8_t> bytes(64);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(rng());
    for (int64_t bits : {0, 5, 8, 13, 100, 256, 333}) {
        uint32_t crc = 0xFFFF;
        for (int64_t i = 0; i < bits; ++i) {
            const uint32_t top = (crc >> 15) & 1;
            crc = (crc << 1) & 0xFFFF;
            if (top ^ uint32_t(bytes[i / 8] >> (7 - i % 8) & 1))
                crc ^= 0x8005;
        }
        EXPECT_EQ(MpaCrc16(bytes.data(), bits, 0xFFFF), crc) << bits;
    }
}

TEST(MpaDecodeLoop, ConsumesFramesJunkAndErrorsAsTheEngineCallsIt)
{
    const FrameSpec spec{3, 2, 10, 1, 0};  // 192 kbit/s stereo 48 kHz: 576-byte frames
    std::mt19937 rng(11);
    const std::vector<uint8_t> a = mpatest::RandomLayer2(&rng, spec);
    const std::vector<uint8_t> b = mpatest::RandomLayer2(&rng, spec);
    std::vector<int16_t> pcm;

    // Four bytes or fewer are not looked at.
    {
        Codec c;
        EXPECT_EQ(c.Decode({0xFF, 0xFD, 0xA0, 0x00}, &pcm), 0);
        EXPECT_EQ(c.Error(), 0);
        EXPECT_TRUE(pcm.empty());
    }
    // No sync word: all is consumed but a last 0xFF.
    {
        Codec c;
        EXPECT_EQ(c.Decode({1, 2, 0xFF, 0x10, 5, 6, 0xFF}), 6);
        EXPECT_EQ(c.Decode({1, 2, 3, 4, 5, 6, 7}), 7);
    }
    // Limit 1 (the engine's): each call one frame (plus the junk before it), then code 5.
    {
        Codec c;
        std::vector<uint8_t> in = {9, 9, 9};
        in.insert(in.end(), a.begin(), a.end());
        in.insert(in.end(), b.begin(), b.end());
        EXPECT_EQ(c.Decode(in, &pcm), 3 + 576);
        EXPECT_EQ(c.Error(), MPA_RESULT_LIMIT);
        EXPECT_EQ(pcm.size(), 2304u);
        EXPECT_EQ(c.Decode(in, &pcm, 3 + 576), 576);
        EXPECT_EQ(c.Error(), 0);
        EXPECT_EQ(pcm.size(), 2304u);
    }
    // A header error at the first attempt: one byte (plus junk) per call, with the header's code.
    {
        Codec c;
        std::vector<uint8_t> in = {7, 0xFF, 0xEB, 0x90, 0x00};
        in.insert(in.end(), a.begin(), a.end());
        EXPECT_EQ(c.Decode(in, &pcm), 2);
        EXPECT_EQ(c.Error(), MPA_RESULT_VERSION);
        EXPECT_TRUE(pcm.empty());
        EXPECT_EQ(c.Decode(in, &pcm, 2), 3 + 576);  // the junk and the frame
        EXPECT_EQ(c.Error(), 0);
        EXPECT_EQ(pcm.size(), 2304u);
    }
    // The first frame after creation needs the next header where the input holds it: a damaged
    // one refuses it (one byte on, the search goes on to the next sync word).
    {
        Codec c;
        std::vector<uint8_t> in = a;
        in.insert(in.end(), {0xFF, 0xEB, 0x90, 0x00, 0, 0, 0});
        EXPECT_EQ(c.Decode(in, &pcm), 1);
        EXPECT_EQ(c.Error(), MPA_RESULT_NEXT_HEADER);
        EXPECT_TRUE(pcm.empty());
        // The same frame with its good successor: confirmed and decoded.
        Codec d;
        EXPECT_EQ(d.Decode(mpatest::Join({a, b}), &pcm), 576);
        EXPECT_EQ(pcm.size(), 2304u);
    }
    // A frame cut by the end of the input: code 4, only the junk before it consumed.
    {
        Codec c;
        std::vector<uint8_t> in = {1, 2};
        in.insert(in.end(), a.begin(), a.begin() + 300);
        EXPECT_EQ(c.Decode(in, &pcm), 2);
        EXPECT_EQ(c.Error(), MPA_RESULT_CUT);
    }
    // Scan mode: every frame, no PCM, the stream described; the limit grows with the frames.
    {
        Codec c;
        c.Set(CODEC_PARAM_SCAN, 1);
        const std::vector<uint8_t> in = mpatest::Join({a, b, a, b});
        EXPECT_EQ(c.Decode(in, &pcm), static_cast<int32_t>(in.size()));
        EXPECT_TRUE(pcm.empty());
        EXPECT_EQ(c.Error(), 0);
        EXPECT_EQ(c.Get(CODEC_INFO_SAMPLE_RATE), 48000);
        EXPECT_EQ(c.Get(CODEC_INFO_BITRATE), 192000);
        EXPECT_GE(c.Mpa()->frameLimit, 4);
    }
}

TEST(MpaDecodeLoop, PcmReserveGrowthKeepsWhatTheCallProduced)
{
    // A mono frame, then a stereo one in the same call: the second needs more room than the
    // first call's reserve; the mono PCM stays in front of it.
    std::mt19937 rng(5);
    const std::vector<uint8_t> mono = mpatest::RandomLayer2(&rng, {3, 2, 8, 1, 3});
    const std::vector<uint8_t> stereo = mpatest::RandomLayer2(&rng, {3, 2, 8, 1, 0});
    const std::vector<uint8_t> in = mpatest::Join({mono, stereo, stereo});
    const std::vector<int16_t> oneByOne = mpatest::DecodeAll(in, 1);
    ASSERT_EQ(oneByOne.size(), 1152u + 2 * 2 * 1152u);
    Codec c;
    c.Set(CODEC_PARAM_MAX_FRAMES, 3);
    std::vector<int16_t> pcm;
    EXPECT_EQ(c.Decode(in, &pcm), static_cast<int32_t>(in.size()));
    EXPECT_EQ(pcm, oneByOne);
}

TEST(MpaLayers, RefusedAndDamagedFramesGiveTheirCodes)
{
    std::vector<int16_t> pcm;
    // Layer I allocation 15.
    {
        mpatest::BitWriter w;
        mpatest::PutHeader(&w, {3, 1, 14, 1, 3});
        w.Put(15, 4);
        Codec c;
        c.Decode(w.Bytes(448), &pcm);
        EXPECT_EQ(c.Error(), MPA_RESULT_ALLOCATION);
        EXPECT_EQ(pcm.size(), 384u) << "the frame is still synthesised";
        EXPECT_EQ(c.Mpa()->decoder->header.frameError, 1);
    }
    // Scale factor index 63: refused only under strict checks; otherwise it silences its part.
    for (int strict : {0, 1}) {
        for (int layer : {1, 2}) {
            mpatest::BitWriter w;
            mpatest::PutHeader(&w, {3, layer, layer == 1 ? 14 : 10, 1, 3});
            w.Put(layer == 1 ? 14 : 15, 4);  // subband 0
            for (int sb = 1; sb < (layer == 1 ? 32 : 27); ++sb)
                w.Put(0, MpaLayer2AllocBits(0, sb) && layer == 2 ? MpaLayer2AllocBits(0, sb) : 4);
            if (layer == 2)
                w.Put(2, 2);  // one scale factor for the frame
            w.Put(63, 6);
            for (int i = 0; i < 36; ++i)
                w.Put(0x7FFE, layer == 1 ? 15 : 16);
            Codec c;
            c.Set(CODEC_PARAM_STRICT, strict);
            c.Decode(w.Bytes(layer == 1 ? 448 : 576), &pcm);
            EXPECT_EQ(c.Error(), strict ? MPA_RESULT_SCALEFACTOR : 0) << layer;
            if (!strict) {
                EXPECT_EQ(std::count(pcm.begin(), pcm.end(), 0), static_cast<long>(pcm.size())) << layer;
            }
        }
    }
    // Allocations that ask for more samples than the frame holds: a code, no read past the frame.
    for (int layer : {1, 2}) {
        mpatest::BitWriter w;
        mpatest::PutHeader(&w, {3, layer, layer == 1 ? 1 : 4, 1, 3});  // 32 or 64 kbit/s, mono
        for (int sb = 0; sb < 32; ++sb)
            w.Put(layer == 1 ? 14 : 0xF, 4);
        const size_t size = layer == 1 ? 32 : 192;
        std::vector<uint8_t> exact = w.Bytes(size);
        Codec c;
        std::vector<uint8_t> frame(exact.begin(), exact.end());
        c.Decode(frame, &pcm);
        EXPECT_EQ(c.Error(), MPA_RESULT_FRAME_OVERRUN) << layer;
        EXPECT_EQ(pcm.size(), size_t(layer == 1 ? 384 : 1152));
    }
}

TEST(MpaLayers, StrictCrcFlagsAFlippedProtectedBit)
{
    std::mt19937 rng(21);
    for (int layer : {1, 2}) {
        const FrameSpec spec{3, layer, layer == 1 ? 12 : 10, 1, 0, 0, true};
        const std::vector<uint8_t> frame =
            layer == 1 ? mpatest::RandomLayer1(&rng, spec) : mpatest::RandomLayer2(&rng, spec);
        const std::vector<uint8_t> next =
            layer == 1 ? mpatest::RandomLayer1(&rng, spec) : mpatest::RandomLayer2(&rng, spec);
        // Protected bits that do not change how the frame decodes: the private, copyright and
        // mode extension bits of the header, and the CRC word itself.
        const struct
        {
            int byte;
            uint8_t mask;
        } flips[] = {{-1, 0}, {2, 0x01}, {3, 0x08}, {3, 0x10}, {5, 0x01}};
        for (const auto& flip : flips) {
            std::vector<uint8_t> f = frame;
            if (flip.byte >= 0)
                f[flip.byte] ^= flip.mask;
            for (int strict : {0, 1}) {
                Codec c;
                c.Set(CODEC_PARAM_STRICT, strict);
                std::vector<int16_t> pcm;
                c.Decode(mpatest::Join({f, next}), &pcm);
                EXPECT_EQ(c.Error(), MPA_RESULT_LIMIT);
                EXPECT_EQ(pcm.size(), size_t(layer == 1 ? 768 : 2304)) << "decoded all the same";
                EXPECT_EQ(c.Mpa()->decoder->header.frameError, strict && flip.byte >= 0 ? 1 : 0)
                    << "layer " << layer << " byte " << flip.byte << " strict " << strict;
            }
        }
    }
}

TEST(MpaSynthesis, TheInstalledWindowKernelEqualsThePlainOne)
{
    std::mt19937 rng(17);
    std::vector<int32_t> history(MPA_HISTORY_WORDS);
    for (int round = 0; round < 50; ++round) {
        // Full-range values and everyday ones.
        for (auto& v : history)
            v = round % 2 ? static_cast<int32_t>(rng()) : static_cast<int32_t>(rng()) >> 5;
        for (int ring = 0; ring < 16; ++ring) {
            for (int shift : {0, 1}) {
                // With two channels the second one's samples, written from the buffer's second
                // word to its last one: the first channel's samples between them stay as they
                // were, and nothing is written past the buffer.
                const std::vector<int16_t> before(size_t(32) << shift, int16_t(0x5A5A));
                std::vector<int16_t> a = before;
                std::vector<int16_t> b = before;
                MpaWindow32(history.data(), ring, a.data() + shift, shift);
                MpaWindow32Plain(history.data(), ring, b.data() + shift, shift);
                ASSERT_EQ(a, b) << round << " " << ring << " " << shift;
                if (MpaHasAvx2()) {
                    std::vector<int16_t> v = before;
                    MpaWindow32Avx2(history.data(), ring, v.data() + shift, shift);
                    ASSERT_EQ(v, b) << round << " " << ring << " " << shift;
                }
            }
        }
    }
    Codec c;
    EXPECT_EQ(c.Mpa()->window, MpaHasAvx2() ? &MpaWindow32Avx2 : &MpaWindow32);
    EXPECT_EQ(c.Mpa()->matrix, &MpaMatrix32);
    EXPECT_EQ(c.Mpa()->matrix4, MpaHasAvx2() ? &MpaMatrix32x4Avx2 : nullptr);
}

TEST(MpaSynthesis, TheFourSlotMatrixingEqualsTheSingleSlotOne)
{
    if (!MpaHasAvx2())
        GTEST_SKIP() << "no AVX2 here";
    std::mt19937 rng(19);
    for (int round = 0; round < 200; ++round) {
        // Everyday values, full-range ones (saturating outputs), and full scale with the signs of
        // the cosines of one output, which drives the DCT's inner values to their largest.
        int32_t subbands[4][32];
        for (int s = 0; s < 4; ++s) {
            for (int k = 0; k < 32; ++k) {
                if (round % 3 == 0)
                    subbands[s][k] = static_cast<int32_t>(rng()) >> 4;
                else if (round % 3 == 1)
                    subbands[s][k] = static_cast<int32_t>(rng());
                else
                    subbands[s][k] =
                        std::cos((round + s) % 32 * (2 * k + 1) * M_PI / 64) < 0 ? -0x7FFFFFFF : 0x7FFFFFFF;
            }
        }
        int32_t x[32][4];
        MpaMatrix32x4Avx2(subbands, x);
        for (int s = 0; s < 4; ++s) {
            const int ring = (round + s) % 16;
            std::vector<int32_t> a(MPA_HISTORY_WORDS, 0);
            std::vector<int32_t> b(MPA_HISTORY_WORDS, 0);
            MpaMatrix32(subbands[s], a.data(), ring);
            MpaFileValues(&x[0][s], 4, b.data(), ring);
            ASSERT_EQ(a, b) << round << " slot " << s;
        }
    }
}

TEST(MpaSynthesis, SilenceSaturationChannelsAndPhase)
{
    Codec c;
    MpaDecoder* d = c.Mpa()->decoder;
    std::vector<int16_t> out(1152 * 2);
    // Silence after silence is exactly 0.
    MpaSynthesize(c.Mpa(), d, 36, 2, out.data());
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), static_cast<long>(out.size()));
    EXPECT_EQ(d->phase, 2);
    // A full-scale step in the lowest subband saturates both ways instead of wrapping; channel 1
    // is left silent.
    for (int t = 0; t < 36; ++t)
        d->subband[0][t][0] = (t < 18 ? 1 : -1) * (int32_t(1) << 30);
    MpaSynthesize(c.Mpa(), d, 36, 2, out.data());
    int16_t high = 0, low = 0;
    for (size_t i = 0; i < out.size(); i += 2) {
        high = std::max(high, out[i]);
        low = std::min(low, out[i]);
        ASSERT_EQ(out[i + 1], 0);
    }
    EXPECT_EQ(high, 32767);
    EXPECT_EQ(low, -32768);
    // Silence after it, one channel: the decaying tail of the history, then exactly 0.
    std::memset(d->subband, 0, sizeof(d->subband));
    MpaSynthesize(c.Mpa(), d, 36, 1, out.data());
    EXPECT_NE(out[0], 0);
    EXPECT_EQ(std::count(out.begin() + 16 * 32, out.begin() + 36 * 32, 0), 20 * 32);
    EXPECT_EQ(d->phase, 6);
    MpaSynthesize(c.Mpa(), d, 12, 1, out.data());  // 384 samples: 6 phases on
    EXPECT_EQ(d->phase, 4);
    MpaSynthesize(c.Mpa(), d, 18, 1, out.data());  // 576 samples: 9
    EXPECT_EQ(d->phase, 5);
}

TEST(MpaDecodeLoop, ADamagedFrameIsSkippedAndTheFramesAroundItDecodeUnchanged)
{
    std::mt19937 rng(31);
    for (const FrameSpec& spec : {FrameSpec{3, 2, 10, 1, 0}, FrameSpec{3, 1, 12, 1, 1, 2}}) {
        std::vector<std::vector<uint8_t>> frames;
        for (int i = 0; i < 6; ++i)
            frames.push_back(spec.layer == 1 ? mpatest::RandomLayer1(&rng, spec)
                                             : mpatest::RandomLayer2(&rng, spec));
        std::vector<std::vector<uint8_t>> damaged = frames;
        damaged[2][1] = 0xEB;  // a reserved version
        std::vector<std::vector<uint8_t>> without = frames;
        without.erase(without.begin() + 2);
        std::vector<int32_t> results;
        const std::vector<int16_t> decoded = mpatest::DecodeAll(mpatest::Join(damaged), 1, 0, &results);
        EXPECT_EQ(decoded, mpatest::DecodeAll(mpatest::Join(without))) << spec.layer;
        EXPECT_NE(std::find(results.begin(), results.end(), int32_t(MPA_RESULT_VERSION)), results.end());
    }
}
