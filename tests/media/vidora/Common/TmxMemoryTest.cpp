/*
 * Checks the engine's allocator and the work buffer built on it: alignment, the size limit, zeroed
 * padding, and what survives a resize. The free functions take the address of the caller's pointer
 * and set it to null, so the tests can look at the variable after the call.
 */
#include "media/vidora/Common/TmxMemory.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(TmxMemory, BlocksAreAlignedAndCarryTheirOffset)
{
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 4096u}) {
        auto* block = static_cast<uint8_t*>(TmxMalloc(n));
        ASSERT_NE(block, nullptr) << n;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << n;
        // The byte in front of the block holds an offset of 1 to 16; it is at least 1 because this
        // byte itself needs room there.
        const unsigned d = block[-1];
        EXPECT_GE(d, 1u);
        EXPECT_LE(d, 16u);
        std::memset(block, 0xAB, n);
        TmxFree(&block);
        EXPECT_EQ(block, nullptr);
    }
}

TEST(TmxMemory, SizeLimitAndNullHandling)
{
    // The limit itself is refused without asking the runtime; one byte less reaches it.
    EXPECT_EQ(TmxMalloc(kTmxMaxAlloc + 1), nullptr);
    EXPECT_EQ(TmxMallocZero(kTmxMaxAlloc + 1), nullptr);
    EXPECT_EQ(TmxRealloc(nullptr, kTmxMaxAlloc + 1), nullptr);
    void* kept = TmxMalloc(8);
    // A refused resize does not free the old block, so the caller still owns it and has to release
    // it.
    EXPECT_EQ(TmxResize(kept, kTmxMaxAlloc + 1), nullptr);  // kept stays valid
    TmxFree(&kept);

    void* none = nullptr;
    TmxFree(&none);
    TmxFreeSafe(static_cast<void**>(nullptr));
    EXPECT_EQ(none, nullptr);
}

TEST(TmxMemory, ZeroPaddedAndResizedBlocks)
{
    auto* zero = static_cast<uint8_t*>(TmxMallocZero(100));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(zero[i], 0);
    TmxFree(&zero);

    auto* padded = static_cast<uint8_t*>(TmxMallocPadded(5));
    for (size_t i = 5; i < 5 + kTmxReadPadding; ++i)
        EXPECT_EQ(padded[i], 0);
    TmxFree(&padded);

    // Resizing a null pointer allocates a new block.
    auto* p = static_cast<uint8_t*>(TmxResize(nullptr, 10));
    std::memcpy(p, "0123456789", 10);
    p = static_cast<uint8_t*>(TmxResize(p, 100000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, "0123456789", 10), 0);
    p = static_cast<uint8_t*>(TmxRealloc(p, 300000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    TmxFree(&p);
}

TEST(TmxMemory, WorkBufferReserve)
{
    TmxWorkBuffer buffer{};
    ASSERT_EQ(TmxBufferReserve(&buffer, 4, 10, 2), 0);
    // 4 x 10 x 2 = 80 bytes, while count holds the elements without their size: 10 x 2 = 20.
    EXPECT_EQ(buffer.capacity, 80u);
    EXPECT_EQ(buffer.count, 20);
    EXPECT_EQ(buffer.cursor, buffer.data);
    std::memset(buffer.data, 1, 160);  // twice the size is there

    // Enough room: fill and cursor stay, count is overwritten.
    buffer.fill = 12;
    buffer.cursor = buffer.data + 12;
    // Needs only 20 of the 80 bytes, so the block is kept.
    ASSERT_EQ(TmxBufferReserve(&buffer, 4, 5, 1), 0);
    EXPECT_EQ(buffer.count, 5);
    EXPECT_EQ(buffer.fill, 12u);
    EXPECT_EQ(buffer.cursor, buffer.data + 12);

    // Growth drops the contents.
    ASSERT_EQ(TmxBufferReserve(&buffer, 4, 100, 1), 0);
    EXPECT_EQ(buffer.capacity, 400u);
    EXPECT_EQ(buffer.fill, 0u);

    // Sizes that do not fit 32 bits, and negative counts.
    EXPECT_EQ(TmxBufferReserve(&buffer, 0x10000, 0x10000, 1), -1);
    EXPECT_EQ(TmxBufferReserve(&buffer, 1, -1, 1), -1);
    // The refused call has still stored its count, so count says nothing valid after a failure.
    EXPECT_EQ(buffer.count, -1);
    EXPECT_EQ(TmxBufferReserve(&buffer, 1, 0x7FFFFFFF, 0x7FFFFFFF), -1);

    TmxBufferFree(&buffer);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.capacity, 0u);
    EXPECT_EQ(buffer.count, 0);
}
