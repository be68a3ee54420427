/*
 * Checks the bit reader by comparing its results with a slow reference that picks single bits out
 * of the same bytes. The readers run over padded blocks whose data can start at any address modulo
 * 4, because the first load depends on that alignment. TmxCheckedBits is tested apart, over plain
 * arrays, for its behaviour at and past the end of the data.
 */
#include "media/vidora/Common/TmxBits.h"
#include "media/vidora/Common/TmxMemory.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The stream's bits one by one, as the reference.
uint32_t ReferenceBits(const std::vector<uint8_t>& bytes, int64_t position, int n)
{
    uint32_t value = 0;
    for (int i = 0; i < n; ++i) {
        const int64_t bit = position + i;
        // The highest bit of a byte comes first: bit 10 is in byte 1 and is shifted down by 7 - 2
        // = 5.
        value = (value << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1);
    }
    return value;
}

// A padded engine block holding `bytes` at `offset` from its aligned start.
struct Source
{
    // Blocks start at a multiple of 16, so the offset alone decides the alignment of `data`:
    // offset 3 gives an address that is 3 modulo 4.
    Source(const std::vector<uint8_t>& bytes, int offset)
    {
        block = static_cast<uint8_t*>(TmxMallocPadded(bytes.size() + offset));
        std::copy(bytes.begin(), bytes.end(), block + offset);
        data = block + offset;
    }
    // The block's own start has to be freed; `data` may point into its middle.
    ~Source() { TmxFree(&block); }
    uint8_t* block;
    uint8_t* data;
};

std::vector<uint8_t> RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(n);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

}  // namespace

TEST(TmxBits, InitLoadsUpToTheFirstWordBoundary)
{
    const std::vector<uint8_t> bytes = {0xAB, 0xCD, 0xEF, 0x12, 0x34, 0x56, 0x78, 0x9A};
    for (int offset = 0; offset < 4; ++offset) {
        Source source(bytes, offset);
        TmxBitReader r{};
        ASSERT_EQ(TmxBitsInit(&r, source.data, 8), 0);
        // Only the bytes before the next word boundary are cached: 32 bits at offset 0, 24 at
        // offset 1, 8 at offset 3.
        EXPECT_EQ(r.bitsLeft, 8 * (4 - offset)) << offset;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(r.next) % 4, 0u);
        // From address = 3 (mod 4) one byte is cached; 12 bits cross into the first aligned word.
        EXPECT_EQ(TmxBitsRead(&r, 12), 0xABCu);
        // A read of no bits returns 0 and must not move the position, which the next line checks.
        EXPECT_EQ(TmxBitsRead(&r, 0), 0u);
        EXPECT_EQ(TmxBitsPosition(&r), 12);
    }
    TmxBitReader r{};
    // A source of length 0 is refused.
    EXPECT_EQ(TmxBitsInit(&r, bytes.data(), 0), -1);
}

TEST(TmxBits, ReadsMatchTheBitStreamAtEveryAlignment)
{
    const std::vector<uint8_t> bytes = RandomBytes(4096, 7);
    // Fixed seeds repeat the same bytes and widths on each run, so a failure can be reproduced.
    std::mt19937 widths(11);
    for (int offset = 0; offset < 4; ++offset) {
        Source source(bytes, offset);
        TmxBitReader fast{};
        TmxBitReader bytewise{};
        TmxBitsInit(&fast, source.data, static_cast<int32_t>(bytes.size()));
        TmxBitsInit(&bytewise, source.data, static_cast<int32_t>(bytes.size()));
        int64_t position = 0;
        // The widest read takes 32 bits, so a margin of 64 keeps both readers and the reference
        // inside the bytes.
        while (position + 64 < static_cast<int64_t>(bytes.size()) * 8) {
            // Widths run from 0 to 32; the full 32 goes through TmxBitsRead32 on the fast reader.
            const int n = static_cast<int>(widths() % 33);
            const uint32_t expected = ReferenceBits(bytes, position, n);
            if (n == 32) {
                ASSERT_EQ(TmxBitsRead32(&fast), expected) << position;
                ASSERT_EQ(TmxBitsReadBytewise(&bytewise, 32), expected) << position;
            } else {
                ASSERT_EQ(TmxBitsRead(&fast, n), expected) << position << " " << n;
                ASSERT_EQ(TmxBitsReadBytewise(&bytewise, n), expected) << position << " " << n;
            }
            position += n;
            ASSERT_EQ(TmxBitsPosition(&fast), position);
        }
    }
}

TEST(TmxBits, Read32AndRefillForEveryCacheFill)
{
    const std::vector<uint8_t> bytes = RandomBytes(64, 3);
    Source source(bytes, 0);
    for (int before = 0; before <= 32; ++before) {
        TmxBitReader r{};
        TmxBitsInit(&r, source.data, 64);
        // For 32 the skip is 0, and the step to bit 32 is left to the refill below.
        TmxBitsSkip(&r, before % 32);
        if (before == 32)
            TmxBitsRefill(&r);  // bitsLeft 0: the next word comes whole
        TmxBitReader copy{};
        // Copied before the read, so that both readers start from the same state and can be
        // compared field by field afterwards.
        TmxBitsCopy(&copy, &r);
        EXPECT_EQ(TmxBitsRead32(&r), ReferenceBits(bytes, before, 32)) << before;
        EXPECT_EQ(TmxBitsPosition(&r), before + 32);
        // A 32-bit read leaves the same state as TmxBitsRead32.
        EXPECT_EQ(TmxBitsRead(&copy, 32), ReferenceBits(bytes, before, 32)) << before;
        EXPECT_EQ(copy.cache, r.cache) << before;
        EXPECT_EQ(copy.bitsLeft, r.bitsLeft) << before;
        EXPECT_EQ(copy.next, r.next) << before;
    }
}

TEST(TmxBits, SeekAlignAndSync)
{
    const std::vector<uint8_t> bytes = RandomBytes(256, 5);
    Source source(bytes, 3);
    TmxBitReader r{};
    TmxBitsInit(&r, source.data, 256);
    // At offset 3 only 8 bits are cached at first, so both skips have to cross into further words.
    TmxBitsSkip(&r, 29);
    TmxBitsSkip(&r, 30);
    TmxBitsSeek(&r, 0);
    EXPECT_EQ(TmxBitsPosition(&r), 59);
    // Seeking is relative to the current position: 59 + 700 = 759. After the 20-bit read, 779 -
    // 700 gives 79.
    TmxBitsSeek(&r, 700);
    EXPECT_EQ(TmxBitsPosition(&r), 759);
    EXPECT_EQ(TmxBitsRead(&r, 20), ReferenceBits(bytes, 759, 20));
    TmxBitsSeek(&r, -700);  // backwards, still inside the source
    EXPECT_EQ(TmxBitsPosition(&r), 79);
    EXPECT_EQ(TmxBitsRead(&r, 17), ReferenceBits(bytes, 79, 17));
    // 79 + 17 = 96 is already a byte boundary, so neither call may move the reader.
    TmxBitsAlign(&r);
    EXPECT_EQ(TmxBitsPosition(&r), 96);
    TmxBitsAlign(&r);
    EXPECT_EQ(TmxBitsPosition(&r), 96);

    TmxBitReader follower{};
    TmxBitsInit(&follower, source.data, 256);
    // Sync only moves a follower forwards: at 120 it is past the 96 of `r` and stays there. Once
    // `r` is at 96 + 400 = 496, the follower jumps to it.
    TmxBitsSeek(&follower, 120);  // ahead of the reference: nothing changes
    TmxBitsSync(&r, &follower);
    EXPECT_EQ(TmxBitsPosition(&follower), 120);
    TmxBitsSeek(&r, 400);
    TmxBitsSync(&r, &follower);
    EXPECT_EQ(TmxBitsPosition(&follower), 496);
    EXPECT_EQ(TmxBitsRead(&follower, 9), ReferenceBits(bytes, 496, 9));

    TmxBitReader copy{};
    TmxBitsCopy(&copy, &r);
    EXPECT_EQ(copy.next, r.next);
    // The copy takes over the reading state, but not the start of the source.
    EXPECT_EQ(copy.start, nullptr);
}

TEST(TmxBits, CheckedReaderStopsAtTheEnd)
{
    const uint8_t bytes[] = {0xF0, 0x0F, 0xAA};
    TmxCheckedBits bits(bytes, 3);
    // The nibbles are F 0 0 F A A, so the reads of 4, 8 and 12 bits give F, 00 and FAA and use up
    // exactly 24 bits. Reaching the end is not yet an overrun.
    EXPECT_EQ(bits.Read(4), 0xFu);
    EXPECT_EQ(bits.Read(8), 0x00u);
    EXPECT_EQ(bits.Read(12), 0xFAAu);
    EXPECT_FALSE(bits.Overrun());
    EXPECT_EQ(bits.BitsLeft(), 0);
    EXPECT_EQ(bits.Read(1), 0u);  // past the end: 0, and it stays so
    EXPECT_TRUE(bits.Overrun());

    TmxCheckedBits skip(bytes, 3);
    skip.Skip(20);
    EXPECT_EQ(skip.Read(8), 0u);  // 4 bits are left, 8 are asked
    EXPECT_TRUE(skip.Overrun());
    // The next bit of 0xAA here is a 1, so the 0 shows that a reader that has overrun gives no
    // more data, even where a bit is left.
    EXPECT_EQ(skip.Read(1), 0u);

    TmxCheckedBits whole(bytes, 3);
    whole.Skip(3);
    // Moves from bit 3 to the next byte boundary, bit 8.
    whole.Align();
    EXPECT_EQ(whole.Position(), 8);
    EXPECT_EQ(whole.Read(16), 0x0FAAu);
    // A null source of length 0 is accepted; only asking for a bit counts as an overrun.
    TmxCheckedBits empty(nullptr, 0);
    EXPECT_EQ(empty.Read(0), 0u);
    EXPECT_FALSE(empty.Overrun());
    EXPECT_EQ(empty.Read(1), 0u);
    EXPECT_TRUE(empty.Overrun());
}
