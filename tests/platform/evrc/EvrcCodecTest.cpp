// The EVRC frame layout, the decoder's rules and the encoder's frames.
#include "platform/evrc/EvrcCodebooks.h"
#include "platform/evrc/EvrcDecoder.h"
#include "platform/evrc/EvrcEncoder.h"
#include "platform/evrc/EvrcFrame.h"
#include "platform/evrc/EvrcLpc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using evrc::Erasure;
using evrc::FrameFields;

FrameFields sampleFields()
{
    FrameFields f;
    f.transition = 1;
    f.lsp[0] = 45;
    f.lsp[1] = 3;
    f.lsp[2] = 300;
    f.lsp[3] = 99;
    f.delayCode = 77;
    f.delayDifference = 17;
    for (int s = 0; s < evrc::kSubframes; ++s) {
        f.subframes[s].adaptiveGain = static_cast<uint8_t>(5 + s);
        f.subframes[s].fixedCode = 0x5a5a5a5a5ull + static_cast<uint64_t>(s) * 0x111111111ull;
        f.subframes[s].fixedGain = static_cast<uint8_t>(29 - s);
    }
    return f;
}

// A frame the decoder takes as sent: an ordered spectral envelope, delay 40, a modest gain.
std::vector<uint8_t> goodFrame(uint8_t gain = 10)
{
    FrameFields f;
    f.lsp[0] = 20;
    f.lsp[2] = 20;
    f.lsp[3] = 20;
    f.delayCode = 20;
    for (auto& s : f.subframes) {
        s.fixedGain = gain;
        s.fixedCode = 0x123456789ull;
    }
    std::vector<uint8_t> bytes(evrc::kFrameBytes);
    evrc::packFrame(f, bytes.data());
    return bytes;
}

double energy(const int16_t* s, int n)
{
    double e = 0;
    for (int i = 0; i < n; ++i)
        e += static_cast<double>(s[i]) * s[i];
    return e;
}

TEST(EvrcFrame, WordsAreStoredLowByteFirst)
{
    FrameFields f;
    f.transition = 1;  // the packet's first 16 bits: a 1 and fifteen 0s
    uint8_t bytes[evrc::kFrameBytes];
    evrc::packFrame(f, bytes);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x80);
    for (int i = 2; i < evrc::kFrameBytes; ++i)
        EXPECT_EQ(bytes[i], 0) << i;

    uint8_t network[evrc::kFrameBytes];
    evrc::toNetworkOrder(bytes, network);
    EXPECT_EQ(network[0], 0x80);
    EXPECT_EQ(network[1], 0x00);
}

TEST(EvrcFrame, FieldsRoundTripAndTheLastFiveBitsStayZero)
{
    const FrameFields f = sampleFields();
    uint8_t bytes[evrc::kFrameBytes];
    evrc::packFrame(f, bytes);
    const FrameFields g = evrc::unpackFrame(bytes);
    EXPECT_EQ(g.transition, f.transition);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g.lsp[i], f.lsp[i]);
    EXPECT_EQ(g.delayCode, f.delayCode);
    EXPECT_EQ(g.delayDifference, f.delayDifference);
    for (int s = 0; s < evrc::kSubframes; ++s) {
        EXPECT_EQ(g.subframes[s].adaptiveGain, f.subframes[s].adaptiveGain);
        EXPECT_EQ(g.subframes[s].fixedCode, f.subframes[s].fixedCode);
        EXPECT_EQ(g.subframes[s].fixedGain, f.subframes[s].fixedGain);
    }
    EXPECT_EQ(g.last, 0);
    // Bits 171 to 176 sit in the low six bits of the last word (its low byte, stored first).
    EXPECT_EQ(bytes[20] & 0x3f, 0);

    // The delay code is bits 30 to 36: it does not fit in word 1 (bits 2 to 0) and goes on at
    // bit 15 of word 2.
    FrameFields d;
    d.delayCode = 0x7f;
    evrc::packFrame(d, bytes);
    EXPECT_EQ(bytes[2] | bytes[3] << 8, 0x0007);
    EXPECT_EQ(bytes[4] | bytes[5] << 8, 0xf000);
}

TEST(EvrcFrame, ErasureRules)
{
    struct Case
    {
        int delayCode;
        int difference;
        Erasure expected;
    } cases[] = {
        {100, 0, Erasure::None},
        {101, 0, Erasure::BadDelay},
        {127, 0, Erasure::BadDelay},
        {100, 16, Erasure::None},
        {100, 15, Erasure::BadDelayDifference},  // previous delay 121
        {0, 16, Erasure::None},
        {0, 17, Erasure::BadDelayDifference},  // previous delay 19
        {0, 31, Erasure::BadDelayDifference},
        {50, 31, Erasure::None},
    };
    for (const Case& c : cases) {
        FrameFields f;
        f.lsp[0] = 20;
        f.delayCode = static_cast<uint8_t>(c.delayCode);
        f.delayDifference = static_cast<uint8_t>(c.difference);
        uint8_t bytes[evrc::kFrameBytes];
        evrc::packFrame(f, bytes);
        EXPECT_EQ(evrc::frameErasure(bytes), c.expected) << c.delayCode << "/" << c.difference;
    }
    uint8_t zero[evrc::kFrameBytes] = {};
    EXPECT_EQ(evrc::frameErasure(zero), Erasure::Empty);
}

TEST(EvrcDecoder, SamplesAreClamped)
{
    struct Case
    {
        float in;
        int16_t out;
    } cases[] = {{-40000.0f, -32767}, {40000.0f, 32767}, {-1.9f, -1},       {1.9f, 1},
                 {-32768.0f, -32768}, {32767.0f, 32767}, {32767.5f, 32767}, {0.4f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(evrc::clampSample(c.in), c.out) << c.in;
}

TEST(EvrcDecoder, ConcealsErasedFramesAndCountsEveryFrame)
{
    evrc::Decoder d;
    ASSERT_TRUE(d.available());
    int16_t out[evrc::kFrameSamples];
    const std::vector<uint8_t> good = goodFrame();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d.decode(good.data(), evrc::kFrameBytes, out), i + 1);
    EXPECT_EQ(d.lastErasure(), Erasure::None);
    EXPECT_GT(energy(out, evrc::kFrameSamples), 0);

    const uint8_t zero[evrc::kFrameBytes] = {};
    EXPECT_EQ(d.decode(zero, evrc::kFrameBytes, out), 6);
    EXPECT_EQ(d.lastErasure(), Erasure::Empty);
    // Concealment goes on from the frames before: not silence.
    EXPECT_GT(energy(out, evrc::kFrameSamples), 0);

    d.reset();
    EXPECT_EQ(d.decode(zero, evrc::kFrameBytes, out), 1);
}

TEST(EvrcDecoder, ShortFramesReadOnlyTheirBytes)
{
    // A half-rate frame handed over as is is decoded as a full-rate frame whose missing bytes are
    // zero; the same frame padded by hand gives the same samples.
    const std::vector<uint8_t> good = goodFrame();
    std::vector<uint8_t> half(good.begin(), good.begin() + 10);
    std::vector<uint8_t> padded = half;
    padded.resize(evrc::kFrameBytes, 0);
    evrc::Decoder a, b;
    int16_t x[evrc::kFrameSamples], y[evrc::kFrameSamples];
    for (int i = 0; i < 3; ++i) {
        a.decode(half.data(), static_cast<int>(half.size()), x);
        b.decode(padded.data(), evrc::kFrameBytes, y);
        EXPECT_EQ(std::memcmp(x, y, sizeof x), 0);
    }
}

TEST(EvrcDecoder, AGoodFrameDecodesAfterTenThousandDamagedOnes)
{
    const std::vector<uint8_t> good = goodFrame();
    evrc::Decoder fresh, fuzzed;
    std::mt19937 rng(115);
    int16_t out[evrc::kFrameSamples];
    for (int i = 0; i < 10000; ++i) {
        uint8_t junk[evrc::kFrameBytes];
        const int length = static_cast<int>(rng() % (evrc::kFrameBytes + 1));
        for (int k = 0; k < length; ++k)
            junk[k] = static_cast<uint8_t>(rng());
        fuzzed.decode(junk, length, out);
        for (int16_t s : out)
            ASSERT_LE(std::abs(static_cast<int>(s)), 32767);
    }
    // The history fades within a few frames: the same good frames then give the same sound.
    int16_t a[evrc::kFrameSamples], b[evrc::kFrameSamples];
    for (int i = 0; i < 12; ++i) {
        fresh.decode(good.data(), evrc::kFrameBytes, a);
        fuzzed.decode(good.data(), evrc::kFrameBytes, b);
        EXPECT_EQ(fuzzed.lastErasure(), Erasure::None);
    }
    double diff = 0;
    for (int i = 0; i < evrc::kFrameSamples; ++i)
        diff += std::pow(a[i] - b[i], 2);
    EXPECT_LT(diff, 1e-4 * energy(a, evrc::kFrameSamples) + evrc::kFrameSamples);
    EXPECT_GT(energy(b, evrc::kFrameSamples), 0);
}

TEST(EvrcLpc, LineSpectralPairsRoundTrip)
{
    const double lsp[evrc::kOrder] = {0.02, 0.04, 0.07, 0.11, 0.15, 0.2, 0.26, 0.3, 0.36, 0.41};
    double a[evrc::kOrder + 1], back[evrc::kOrder];
    evrc::lspToLpc(lsp, a);
    ASSERT_TRUE(evrc::lpcToLsp(a, back));
    for (int i = 0; i < evrc::kOrder; ++i)
        EXPECT_NEAR(back[i], lsp[i], 1e-6) << i;
    // Evenly spread frequencies are the flat filter.
    double even[evrc::kOrder];
    for (int i = 0; i < evrc::kOrder; ++i)
        even[i] = (i + 1) / 22.0;
    evrc::lspToLpc(even, a);
    for (int i = 1; i <= evrc::kOrder; ++i)
        EXPECT_NEAR(a[i], 0.0, 1e-9) << i;
}

TEST(EvrcCodebooks, MeasuredFromTheDecoder)
{
    // The encoder's knowledge of the decoder's tables: if the library's decoder changes so that
    // the measurement no longer works, this says so before the speech suite does.
    const evrc::Codebooks& books = evrc::Codebooks::get();
    ASSERT_TRUE(books.ready);
    for (int g = 1; g < evrc::Codebooks::kGains; ++g)
        EXPECT_GT(books.gains[g], books.gains[g - 1] * 1.2) << g;
    for (int j = 0; j < evrc::Codebooks::kGroups; ++j) {
        int valid = 0;
        for (const evrc::Codebooks::Entry& e : books.groups[j]) {
            if (!e.valid)
                continue;
            ++valid;
            for (int k = 1; k < evrc::Codebooks::kGroupSize[j]; ++k)
                EXPECT_GT(e.lsp[k], e.lsp[k - 1]);
        }
        EXPECT_GE(valid, evrc::Codebooks::kGroupEntries[j] / 3) << j;
    }
}

TEST(EvrcEncoder, EveryInputGivesAFullRateFrameTheDecoderTakes)
{
    // Edge inputs: digital silence, noise, a full-scale square wave, clipped speech-like sound.
    std::mt19937 rng(7);
    std::vector<std::vector<int16_t>> inputs(4, std::vector<int16_t>(evrc::kFrameSamples * 25));
    for (size_t i = 0; i < inputs[0].size(); ++i) {
        inputs[1][i] = static_cast<int16_t>(static_cast<int>(rng() % 2001) - 1000);
        inputs[2][i] = (i / 20) % 2 ? 32767 : -32768;
        const double v =
            60000.0 * std::sin(2 * M_PI * 150.0 * i / 8000.0) * std::sin(2 * M_PI * 3.0 * i / 8000.0);
        inputs[3][i] = static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, v)));
    }
    for (size_t k = 0; k < inputs.size(); ++k) {
        evrc::Encoder e;
        evrc::Decoder d;
        for (size_t at = 0; at < inputs[k].size(); at += evrc::kFrameSamples) {
            uint8_t frame[evrc::kFrameBytes];
            e.encode(inputs[k].data() + at, frame);
            EXPECT_EQ(evrc::frameErasure(frame), Erasure::None) << k;
            int16_t out[evrc::kFrameSamples];
            d.decode(frame, evrc::kFrameBytes, out);
            EXPECT_EQ(d.lastErasure(), Erasure::None);
        }
    }
}

TEST(EvrcEncoder, HighPassRemovesDcAndHumBeforeAnalysis)
{
    evrc::Encoder e;
    std::vector<int16_t> in(evrc::kFrameSamples);
    uint8_t frame[evrc::kFrameBytes];
    int n = 0;
    for (int f = 0; f < 50; ++f) {
        for (int i = 0; i < evrc::kFrameSamples; ++i, ++n)
            in[i] = static_cast<int16_t>(8000 + 8000 * std::sin(2 * M_PI * 50.0 * n / 8000.0));
        e.encode(in.data(), frame);
    }
    // The kept 80 samples are the last frame's tail: DC gone, 50 Hz hum down by more than 30 dB.
    double peak = 0;
    for (int i = 0; i < evrc::Encoder::kKeptSamples; ++i)
        peak = std::max(peak, std::fabs(static_cast<double>(e.analysis()[i])));
    EXPECT_LT(peak, 8000 * 0.03);
    // A tone in the speech band passes.
    e.reset();
    for (int f = 0; f < 10; ++f) {
        for (int i = 0; i < evrc::kFrameSamples; ++i, ++n)
            in[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 1000.0 * n / 8000.0));
        e.encode(in.data(), frame);
    }
    peak = 0;
    for (int i = 0; i < evrc::Encoder::kKeptSamples; ++i)
        peak = std::max(peak, std::fabs(static_cast<double>(e.analysis()[i])));
    EXPECT_GT(peak, 8000 * 0.9);
}

}  // namespace
