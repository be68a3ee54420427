// The five EVRC functions: frame lengths, the decoder's count and concealment, reset.
#include "media/audio/EvrcCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A 440 Hz tone at 8 kHz with a peak of 6000. The phase runs on across frame borders, so the
// encoder sees one unbroken signal.
std::vector<int16_t> tone(int frames)
{
    std::vector<int16_t> s(static_cast<size_t>(frames) * 160);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(6000 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / 8000.0));
    return s;
}

// Encodes the same four frames twice, the second time with four bad calls before every good one.
// The functions take no handle and share one encoder state, so equal output shows that the bad
// calls did not move it.
TEST(EvrcFunctions, WrongSampleCountGivesNoFrameAndChangesNothing)
{
    const std::vector<int16_t> in = tone(4);
    std::vector<uint8_t> plain(4 * 22), interrupted(4 * 22);
    int32_t length = -1;
    EvrcEncoderReset(4);
    for (int f = 0; f < 4; ++f) {
        EvrcEncodeFrame(in.data() + f * 160, 160, plain.data() + f * 22, &length);
        EXPECT_EQ(length, 22);
    }
    // Without this reset the second run would go on from the state the first one left, and the
    // outputs could not be compared.
    EvrcEncoderReset(0);  // any argument resets alike
    for (int f = 0; f < 4; ++f) {
        for (int bad : {159, 161, 0, -160}) {
            uint8_t untouched[22];
            // A known pattern, so any byte written by a refused call shows.
            std::memset(untouched, 0xa5, sizeof untouched);
            length = -1;
            EvrcEncodeFrame(in.data() + f * 160, bad, untouched, &length);
            EXPECT_EQ(length, 0) << bad;
            for (uint8_t b : untouched)
                EXPECT_EQ(b, 0xa5);
        }
        EvrcEncodeFrame(in.data() + f * 160, 160, interrupted.data() + f * 22, &length);
    }
    EXPECT_EQ(plain, interrupted);
    EvrcRelease();
}

TEST(EvrcFunctions, DecoderCountsFramesAndConcealsEmptyOnes)
{
    EvrcDecoderReset(4);
    int16_t samples[160];
    int32_t count = 0;
    const uint8_t zero[22] = {};
    // The return value is the number of frames since the reset, 1 and then 2. An all-zero frame
    // counts too and still gives 160 samples.
    EXPECT_EQ(EvrcDecodeFrame(zero, 22, samples, &count), 1);
    EXPECT_EQ(count, 160);
    EXPECT_EQ(EvrcDecodeFrame(zero, 22, samples, &count), 2);

    // The frame may be read from the start of the sample buffer itself.
    const std::vector<int16_t> in = tone(1);
    uint8_t frame[22];
    int32_t length = 0;
    EvrcEncoderReset(4);
    EvrcEncodeFrame(in.data(), 160, frame, &length);
    int16_t inPlace[160];
    std::memcpy(inPlace, frame, 22);
    int16_t apart[160];
    EvrcDecoderReset(12345);
    // The 22 frame bytes lie where the first 11 samples go, so the decoder must have taken them in
    // before it writes.
    EXPECT_EQ(EvrcDecodeFrame(reinterpret_cast<const uint8_t*>(inPlace), 22, inPlace, &count), 1);
    // Both decodes have to start from the same state for the samples to match.
    EvrcDecoderReset(4);
    EXPECT_EQ(EvrcDecodeFrame(frame, 22, apart, &count), 1);
    EXPECT_EQ(std::memcmp(inPlace, apart, sizeof apart), 0);

    // Lengths beyond 22 read 22 bytes; null buffers give nothing.
    EXPECT_EQ(EvrcDecodeFrame(frame, 500, apart, &count), 2);
    // Set to -1 so that the 0 below is shown to be written by the call.
    count = -1;
    EXPECT_EQ(EvrcDecodeFrame(frame, 22, nullptr, &count), 0);
    EXPECT_EQ(count, 0);
    EvrcRelease();
}

}  // namespace
