/*
 * Exercises the fixed-size lists that hand packets and bytes from a producer to a consumer. With
 * TmxPacketList the producer writes into CurrentData and then commits the item with Push, while
 * the consumer looks at the oldest item with Front and takes it with Pop or PopInto. TmxList is
 * checked with message items, and TmxDataList as a byte store that is read in records of fixed
 * size.
 */
#include "media/vidora/Common/TmxList.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Carries no data by default, because the tests write the payload into the list's own item. The
// timestamp is 40 times the sequence number.
TmxPacket Numbered(int seq, const uint8_t* data = nullptr, int length = 0)
{
    return TmxPacket(nullptr, kTmxVideoH264, 1, 0, 0, seq, length, 40, seq * 40, data, nullptr);
}
}  // namespace

TEST(TmxPacketList, FillsAFixedNumberOfItemsOldestFirst)
{
    TmxPacketList list(3, 64);
    EXPECT_TRUE(list.IsEmpty());
    for (int seq = 1; seq <= 3; ++seq) {
        ASSERT_NE(list.CurrentData(), nullptr);
        // The payload repeats the sequence number, so the checks below can tell that header and
        // data stay together.
        std::memset(list.CurrentData(), seq, 64);  // a decoder writes its output there
        EXPECT_TRUE(list.Push(Numbered(seq), 64)) << seq;
    }
    EXPECT_FALSE(list.Push(Numbered(4), 64));
    EXPECT_EQ(list.CurrentData(), nullptr);
    EXPECT_EQ(list.Count(), 3);

    // The freed item is the one packet 4 goes into; packet 2 becomes the oldest.
    EXPECT_TRUE(list.Pop());
    EXPECT_TRUE(list.Push(Numbered(4), 64));
    TmxPacket* front = nullptr;
    // Front only lends a pointer to the item and leaves it in the list, so PopInto below still
    // delivers packet 2.
    ASSERT_TRUE(list.Front(&front));
    EXPECT_EQ(front->Header().seq, 2);
    EXPECT_EQ(front->GetPacketDataAddr()[0], 2);

    // Starts without room for data, so PopInto has to provide the 64 bytes itself.
    TmxPacket out(nullptr, 0, nullptr);
    ASSERT_TRUE(list.PopInto(&out));
    EXPECT_EQ(out.Header().seq, 2);
    EXPECT_EQ(out.GetLength(), 64);
    EXPECT_EQ(out.GetPacketDataAddr()[63], 2);
    ASSERT_TRUE(list.Front(&front));
    EXPECT_EQ(front->Header().seq, 3);

    list.Reset();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(list.Pop());
    EXPECT_FALSE(list.PopInto(&out));
    EXPECT_FALSE(list.Front(&front));
}

TEST(TmxPacketList, PushFrontMakesTheLastFreeItemTheOldest)
{
    TmxPacketList list(2, 8);
    ASSERT_TRUE(list.Push(Numbered(1), 8));
    ASSERT_EQ(list.Free(), 1);
    // Takes no packet: it puts the free item in front as it is. Its header is therefore only known
    // not to be packet 1.
    ASSERT_TRUE(list.PushFront());
    EXPECT_EQ(list.Free(), 0);
    EXPECT_EQ(list.CurrentData(), nullptr);
    EXPECT_FALSE(list.PushFront());
    // The item pushed in front comes out first; then the one pushed before.
    TmxPacket* front = nullptr;
    ASSERT_TRUE(list.Front(&front));
    EXPECT_NE(front->Header().seq, 1);
    ASSERT_TRUE(list.Pop());
    ASSERT_TRUE(list.Front(&front));
    EXPECT_EQ(front->Header().seq, 1);
    // One item is free again after the Pop, so there must be a place to write to after the resize.
    ASSERT_TRUE(list.ReserveAll(128));
    EXPECT_NE(list.CurrentData(), nullptr);
}

TEST(TmxList, MessageItems)
{
    TmxMsgListItem item;
    int32_t value = 0;
    item.GetValue(&value);
    // -1 stands for an item without a value, before SetValue as well as after ResetValue.
    EXPECT_EQ(value, -1);
    item.SetValue(42);
    item.GetValue(&value);
    EXPECT_EQ(value, 42);
    item.ResetValue();
    item.GetValue(&value);
    EXPECT_EQ(value, -1);
    TmxList list(TmxList::kMsgItems, 4, 0);
    EXPECT_TRUE(list.Commit());
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.Release());
    EXPECT_TRUE(list.IsEmpty());
}

TEST(TmxDataList, RecordsFrontAndBack)
{
    TmxDataList list(3, 4);  // 12 bytes
    const uint8_t a[] = {1, 2, 3, 4, 5, 6};
    const uint8_t b[] = {9, 9};
    ASSERT_TRUE(list.PushBack(a, 6));
    ASSERT_TRUE(list.PushFront(b, 2));
    // The bytes now read 9 9 1 2 3 4 5 6, so the first record spans both pushes.
    EXPECT_EQ(list.Size(), 8);
    uint8_t record[4];
    int32_t length = 0;
    ASSERT_TRUE(list.PopRecord(record, &length));
    EXPECT_EQ(length, 4);
    const uint8_t first[] = {9, 9, 1, 2};
    EXPECT_EQ(std::memcmp(record, first, 4), 0);
    // 4 unread at offset 4: 8 more fit only after the unread bytes move to the start.
    const uint8_t c[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    ASSERT_TRUE(list.PushBack(c, 8));
    EXPECT_EQ(list.Size(), 12);
    // All 12 bytes are in use, so neither end takes another one, and the refused pushes must leave
    // the records below unchanged.
    EXPECT_FALSE(list.PushBack(c, 1));
    EXPECT_FALSE(list.PushFront(c, 1));
    ASSERT_TRUE(list.PopRecord(record, &length));
    const uint8_t second[] = {3, 4, 5, 6};
    EXPECT_EQ(std::memcmp(record, second, 4), 0);
    ASSERT_TRUE(list.PopRecord(record, &length));
    ASSERT_TRUE(list.PopRecord(record, &length));
    EXPECT_EQ(list.Size(), 0);  // reset when read reaches write
    EXPECT_FALSE(list.PopRecord(record, &length));
    // A failed pop also sets the length, to 0.
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(list.PushBack(nullptr, 1));
}
