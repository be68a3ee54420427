/*
 * Checks the function table that TAAC_Init hands out and the zero-filling allocator. Looking up an
 * entry by id must give the same pointer as the table's own field, under all three GetInstance
 * names, and null for a foreign id or a null table. A table ends with a Close call that returns
 * null, and each of the three Close names must take a table made by TAAC_Init.
 */
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/codecs/CodecTable.h"
#include "media/vidora/codecs/aac/AacCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

TEST(CodecTable, SevenIdsGiveTheSevenEntriesInSlotOrder)
{
    CodecTable* table = TAAC_Init();
    ASSERT_NE(table, nullptr);
    const uint32_t ids[] = {CODEC_ENTRY_VERSION, CODEC_ENTRY_CREATE,    CODEC_ENTRY_DESTROY,
                            CODEC_ENTRY_DECODE,  CODEC_ENTRY_LASTERROR, CODEC_ENTRY_SETPARAM,
                            CODEC_ENTRY_GETPARAM};
    // Kept in the same order as ids, so index i means the same entry in both arrays; a change to
    // one needs the same change in the other.
    const void* const bySlot[] = {
        reinterpret_cast<void*>(table->GetVersion),   reinterpret_cast<void*>(table->Create),
        reinterpret_cast<void*>(table->Destroy),      reinterpret_cast<void*>(table->Decode),
        reinterpret_cast<void*>(table->GetLastError), reinterpret_cast<void*>(table->SetParam),
        reinterpret_cast<void*>(table->GetParam)};
    std::set<void*> distinct;
    for (int i = 0; i < 7; ++i) {
        void* entry = TAAC_GetInstance(table, ids[i]);
        EXPECT_NE(entry, nullptr) << i;
        EXPECT_EQ(entry, bySlot[i]) << i;
        EXPECT_EQ(TBMA_GetInstance(table, ids[i]), entry);
        EXPECT_EQ(FAVC_GetInstance(table, ids[i]), entry);
        distinct.insert(entry);
    }
    // Seven different addresses, so no two slots share a function.
    EXPECT_EQ(distinct.size(), 7u);
    for (uint32_t other : {0u, 1u, CODEC_ENTRY_VERSION + 1, CODEC_PARAM_MAX_FRAMES, 0xFFFFFFFFu})
        EXPECT_EQ(TAAC_GetInstance(table, other), nullptr) << other;
    EXPECT_EQ(TAAC_GetInstance(nullptr, CODEC_ENTRY_CREATE), nullptr);
    EXPECT_EQ(table->GetVersion(), 16777216u);
    EXPECT_EQ(TAAC_Close(table), nullptr);
}

TEST(CodecTable, TheThreeCloseNamesReleaseEachOthersTables)
{
    // Under the leak checker a table that one of them did not release would show.
    for (auto close : {&TAAC_Close, &TBMA_Close, &FAVC_Close}) {
        CodecTable* table = TAAC_Init();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(close(table), nullptr);
        EXPECT_EQ(close(nullptr), nullptr);
    }
}

TEST(CodecTable, ZeroFilledAlignedBlocks)
{
    void* empty = TmxMallocz(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(empty) % 16, 0u);
    TmxFreeSafe(&empty);
    // A size near the top of a signed 32-bit int must give null, while size 0 above still gives a
    // real block that has to be freed.
    EXPECT_EQ(TmxMallocz(0x7FFFFFF0), nullptr);
    for (size_t n : {1u, 15u, 16u, 1000u}) {
        auto* block = static_cast<uint8_t*>(TmxMallocz(n));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(block[i], 0) << n;
        TmxFree(&block);
    }
    // One function under both names.
    EXPECT_EQ(&TmxMallocZero, &TmxMallocz);
}
