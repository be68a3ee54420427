/*
 * Checks the built-in test pattern, both as a capture device opened by name and as a drawing
 * function. Each picture carries its number in a strip at the top, and readTestPatternIndex gets
 * it back from the luma plane, which lets the tests tell one picture from the next.
 */
#include "platform/capture/CaptureSource.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(TestPattern, IsListedFirstAndCarriesItsPictureNumber)
{
    const auto names = capture::deviceNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), capture::kTestPatternName);

    auto source = capture::openDevice(capture::kTestPatternName, 353, 289, 15);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->paced());
    EXPECT_EQ(source->width(), 352);  // rounded down to even sizes
    EXPECT_EQ(source->height(), 288);
    capture::Frame first, second;
    ASSERT_TRUE(source->read(first, 0));
    ASSERT_TRUE(source->read(second, 0));
    // An I420 picture has a full luma plane and two quarter-size colour planes, so 352 x 288 takes
    // 152064 bytes.
    ASSERT_EQ(first.i420.size(), 352u * 288 * 3 / 2);
    EXPECT_EQ(capture::readTestPatternIndex(first.i420.data(), 352, 288, 352), 0);
    EXPECT_EQ(capture::readTestPatternIndex(second.i420.data(), 352, 288, 352), 1);
    // The bars move: below the number strip the two pictures differ.
    EXPECT_NE(std::vector<uint8_t>(first.i420.begin() + 352 * 100, first.i420.begin() + 352 * 101),
              std::vector<uint8_t>(second.i420.begin() + 352 * 100, second.i420.begin() + 352 * 101));

    // An unknown name or a zero width gives a null source rather than a substitute device.
    EXPECT_EQ(capture::openDevice("No such camera", 176, 144, 15), nullptr);
    EXPECT_EQ(capture::openDevice(capture::kTestPatternName, 0, 144, 15), nullptr);
}

// The numbers span the 16 bits of the strip: none set, the lowest alone, both ends, a mixed
// pattern and all set. Each is drawn over the noisy picture before it.
TEST(TestPattern, NumberSurvivesNoiseAndRefusesAnUnclearPicture)
{
    const int w = 176, h = 144;
    std::vector<uint8_t> picture(w * h * 3 / 2);
    for (uint64_t index : {0ull, 1ull, 0x8001ull, 0xBEEFull, 0xFFFFull}) {
        capture::drawTestPattern(index, w, h, picture.data());
        // Coding noise of a few levels leaves the number readable.
        for (size_t i = 0; i < static_cast<size_t>(w) * 8; ++i)
            picture[i] = static_cast<uint8_t>(picture[i] + ((i % 3) == 0 ? 6 : 0));
        EXPECT_EQ(capture::readTestPatternIndex(picture.data(), w, h, w), static_cast<int32_t>(index));
    }
    // Uniform mid-grey is neither black nor white, so the reader must answer -1 instead of making
    // up a number.
    std::fill(picture.begin(), picture.end(), 128);
    EXPECT_EQ(capture::readTestPatternIndex(picture.data(), w, h, w), -1);
    EXPECT_EQ(capture::readTestPatternIndex(picture.data(), 64, h, 64), -1);  // too narrow for 16 blocks
}

}  // namespace
