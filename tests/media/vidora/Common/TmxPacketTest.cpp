/*
 * Follows packet data from the pool that budgets it to the packets that own it. TmxMemPool charges
 * each block against a fixed budget and takes the charge back on Release; a TmxPacket allocates
 * from a pool, or without one, and returns its block when destroyed. The later tests cover missing
 * information, failed allocations, and copying between packets, slots and caller memory.
 */
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Common/TmxPacket.h"
#include "tests/media/vidora/TmxLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(TmxMemPool, BudgetCountsFourBytesABlock)
{
    TmxMemPool pool(1000);
    // 996 bytes plus 4 for the block use up the budget of 1000 exactly.
    uint8_t* big = pool.Alloc(996);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(pool.Used(), 1000);
    EXPECT_EQ(pool.Alloc(1), nullptr);
    EXPECT_EQ(pool.Alloc(0), nullptr);
    EXPECT_TRUE(pool.Release(&big));
    EXPECT_EQ(pool.Used(), 0);
    uint8_t* one = pool.AllocZero(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one[0], 0);
    // Blocks keep the allocator's alignment: tracks keep tables of pointers in them.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(one) % 16, 0u);
    // The size is read from the block itself, without asking a pool.
    EXPECT_EQ(TmxMemPool::BlockSize(one), 1);
    EXPECT_TRUE(pool.Release(&one));
}

TEST(TmxMemPool, ReleaseRefusesWhatItDidNotCount)
{
    TmxMemPool small(100);
    TmxMemPool large(10000);
    uint8_t* block = large.Alloc(500);
    // A recorded size above what the pool counted: false, nothing freed.
    EXPECT_FALSE(small.Release(&block));
    EXPECT_EQ(large.Used(), 504);
    uint8_t* none = nullptr;
    EXPECT_FALSE(large.Release(&none));
    EXPECT_FALSE(large.Release(nullptr));
    EXPECT_TRUE(large.Release(&block));
}

TEST(TmxPacket, FilledPacketsOwnAPaddedCopy)
{
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    TmxMediaInfo info{};
    info.audioCodec = kTmxAudioAac;
    TmxMemPool pool(1 << 16);
    // Packets must behave alike with a null pool and with a real one.
    for (TmxMemPool* where : {static_cast<TmxMemPool*>(nullptr), &pool}) {
        // The 9 is the sequence number, 5 the length and 400 the timestamp, as the checks below
        // read them back.
        TmxPacket packet(where, kTmxAudioAac, 1, 1, 1, 9, 5, 20, 400, bytes, &info);
        ASSERT_NE(packet.GetPacketDataAddr(), nullptr);
        EXPECT_EQ(std::memcmp(packet.GetPacketDataAddr(), bytes, 5), 0);
        for (size_t i = 5; i < 5 + kTmxReadPadding; ++i)
            EXPECT_EQ(packet.GetPacketDataAddr()[i], 0) << i;  // the read padding is zero
        EXPECT_EQ(packet.GetMediaType(), kTmxMediaAudio);
        EXPECT_EQ(packet.GetTrackId(), 1);
        EXPECT_EQ(packet.GetTimestamp(), 400);
        EXPECT_EQ(packet.Header().mediaInfo.audioCodec, int32_t(kTmxAudioAac));
        EXPECT_EQ(packet.KeyEntry().seq, 9);
        EXPECT_EQ(TmxPacket::KeyTimestamp(packet.KeyEntry()), 400);
    }
    EXPECT_EQ(pool.Used(), 0);  // destroying the packet gave its block back
}

TEST(TmxPacket, MissingInformationAndFailedBlocks)
{
    // Declared before the packets, so that it is in place when the getters and constructors log.
    TmxLogCapture capture;
    TmxPacket empty(nullptr, 0, nullptr);
    EXPECT_EQ(empty.GetTrackId(), -1);
    EXPECT_EQ(empty.GetTimestamp(), -1);
    EXPECT_TRUE(capture.Has("TmxPacket Error TrackID"));
    // The last field of the entry decides whether it counts: with 0 the sequence number is
    // reported as -1, with 1 as 3.
    EXPECT_EQ(TmxPacket::KeySeq(TmxKeyEntry{3, 20, 0}), -1);
    EXPECT_TRUE(capture.Has("TmxPacket Error KeySeqID"));
    EXPECT_EQ(TmxPacket::KeySeq(TmxKeyEntry{3, 20, 1}), 3);

    TmxMemPool pool(64);
    const std::vector<uint8_t> bytes(100, 7);
    // 100 bytes do not fit the pool of 64. The constructor returns no error, so a null data
    // address is how a caller learns of the failure.
    TmxPacket tooBig(&pool, kTmxVideoH264, 1, 0, 0, 1, 100, 40, 40, bytes.data(), nullptr);
    EXPECT_EQ(tooBig.GetPacketDataAddr(), nullptr);
    EXPECT_TRUE(capture.Has("TmxPacket Header Alloc Error"));
}

TEST(TmxPacket, CopiesAndResizes)
{
    const uint8_t bytes[] = {9, 8, 7, 6, 5, 4, 3, 2};
    TmxPacket source(nullptr, kTmxVideoH264, 1, 1, 0, 4, 8, 40, 1000, bytes, nullptr);
    TmxPacket target(nullptr, 16, nullptr);
    // Filled with a nonzero pattern, so the zeros found after the copy must have been written by
    // CopyFrom.
    std::memset(target.GetPacketDataAddr(), 0xEE, 16);
    ASSERT_TRUE(target.CopyFrom(source.Header(), source.GetPacketDataAddr()));
    EXPECT_EQ(std::memcmp(target.GetPacketDataAddr(), bytes, 8), 0);
    EXPECT_EQ(target.GetPacketDataAddr()[8], 0);  // the larger block's tail is zeroed
    EXPECT_EQ(target.GetPacketDataAddr()[15], 0);
    EXPECT_EQ(target.GetTimestamp(), 1000);

    TmxPacket small(nullptr, 2, nullptr);
    ASSERT_TRUE(small.CopyFrom(source.Header(), source.GetPacketDataAddr()));  // grows
    EXPECT_EQ(std::memcmp(small.GetPacketDataAddr(), bytes, 8), 0);

    uint8_t out[8] = {};
    TmxPacketSlot slot{};
    // The slot does not get a block of its own: it points at `out`, which must live as long as the
    // slot is used.
    source.CopyTo(&slot, out);
    EXPECT_EQ(slot.data, out);
    EXPECT_EQ(std::memcmp(out, bytes, 8), 0);
    EXPECT_EQ(TmxPacket::SlotTimestamp(slot), 1000);
    TmxPacket::SetSlotTimestamp(&slot, 1040);
    EXPECT_EQ(TmxPacket::SlotTimestamp(slot), 1040);

    TmxPacketHeader next = source.Header();
    next.seq = 5;
    // Only the number directly after the packet's own 4 follows it; 6 leaves a gap.
    EXPECT_TRUE(source.Follows(next));
    next.seq = 6;
    EXPECT_FALSE(source.Follows(next));

    ASSERT_TRUE(source.ResizeData(32));  // larger: kept
    EXPECT_EQ(std::memcmp(source.GetPacketDataAddr(), bytes, 8), 0);
    ASSERT_TRUE(source.ResizeData(4));  // smaller: the length follows the block
    EXPECT_EQ(source.GetLength(), 4);
    // A cleared packet reports -1 as its timestamp, like one that was never filled.
    source.Clear();
    EXPECT_EQ(source.GetLength(), 0);
    EXPECT_EQ(source.GetTimestamp(), -1);
}
