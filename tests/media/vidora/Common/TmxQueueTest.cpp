#include "media/vidora/Common/TmxQueue.h"
#include "tests/media/vidora/TmxLogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

TEST(TmxQueue, CompactsOnlyWhenASixteenthWasConsumed)
{
    const std::vector<uint8_t> bytes(100000, 1);
    for (int offset : {5000, 7000}) {
        TmxQueue queue(100000);
        ASSERT_TRUE(queue.Push(bytes.data(), 95000 + (offset - 5000)));
        ASSERT_TRUE(queue.Consume(offset));
        ASSERT_EQ(queue.Unread(), 90000);
        // 5000 x 16 is not above 100000: no move, no room; 7000 x 16 is: the data moves.
        EXPECT_EQ(queue.Push(bytes.data(), 8000), offset == 7000) << offset;
    }
}

TEST(TmxQueue, PeekConsumeAndReset)
{
    TmxQueue queue(16);
    const uint8_t data[] = {1, 2, 3, 4, 5};
    EXPECT_TRUE(queue.Push(data, 0));
    EXPECT_FALSE(queue.Push(nullptr, 1));
    EXPECT_FALSE(queue.Consume(1));  // empty
    ASSERT_TRUE(queue.Push(data, 5));
    int32_t count = 0;
    uint8_t* unread = queue.Peek(&count);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(unread[4], 5);
    EXPECT_FALSE(queue.Consume(6));
    ASSERT_TRUE(queue.Consume(2));
    EXPECT_EQ(queue.Peek(&count)[0], 3);
    ASSERT_TRUE(queue.Consume(3));  // all of it: back to the start
    EXPECT_EQ(queue.Peek(&count), unread);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(queue.Reset());
}

TEST(TmxWeightQueue, LevelsAndDueTimes)
{
    TmxWeightQueue queue;
    uint32_t time = 0;
    uint32_t value = 0;
    // A due entry at level 3 comes before an earlier one at level 4.
    ASSERT_TRUE(queue.Push(50, 4, 4));
    ASSERT_TRUE(queue.Push(90, 3, 3));
    // An entry at level 0 not yet due does not hold back a due one at level 1.
    ASSERT_TRUE(queue.Push(500, 0, 0));
    ASSERT_TRUE(queue.Push(100, 1, 1));
    ASSERT_TRUE(queue.Pop(100, &time, &value));
    EXPECT_EQ(value, 1u);
    ASSERT_TRUE(queue.Pop(100, &time, &value));
    EXPECT_EQ(value, 3u);
    ASSERT_TRUE(queue.Pop(100, &time, &value));
    EXPECT_EQ(value, 4u);
    EXPECT_EQ(time, 50u);
    EXPECT_FALSE(queue.Pop(100, &time, &value));
    EXPECT_FALSE(queue.IsEmpty());
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());

    TmxLogCapture capture;
    EXPECT_FALSE(queue.Push(0, 1, 1));
    EXPECT_TRUE(capture.Has("Time Queue Push Time = 0"));
    EXPECT_FALSE(queue.Push(10, 1, 5));
}

TEST(TmxWeightQueue, TimeOrderWithEqualTimesInArrivalOrder)
{
    TmxWeightQueue queue;
    const uint32_t times[] = {30, 10, 20, 20, 5, 40, 20, 10};
    for (uint32_t i = 0; i < 8; ++i)
        ASSERT_TRUE(queue.Push(times[i], i, 2));
    const uint32_t expected[] = {4, 1, 7, 2, 3, 6, 0, 5};
    for (uint32_t want : expected) {
        uint32_t time = 0;
        uint32_t value = 0;
        ASSERT_TRUE(queue.Pop(1000, &time, &value));
        EXPECT_EQ(value, want);
    }
}

// Long levels, with many equal times, filled and drained in random turns: every entry comes out
// in time order and, within one time, in arrival order, as from a multimap.
TEST(TmxWeightQueue, LongLevelsKeepTimeAndArrivalOrder)
{
    std::mt19937 random(7);
    for (const int pending : {20, 100, 700}) {
        TmxWeightQueue queue;
        std::multimap<uint32_t, uint32_t> model;
        uint32_t value = 0;
        uint32_t now = 1;
        for (int round = 0; round < 20000; ++round) {
            if (static_cast<int>(model.size()) < pending && (model.empty() || random() % 3 != 0)) {
                const uint32_t time = now + random() % 64;  // narrow: many equal times
                ASSERT_TRUE(queue.Push(time, value, 3));
                model.emplace(time, value++);
                continue;
            }
            uint32_t time = 0;
            uint32_t got = 0;
            ASSERT_TRUE(queue.Pop(0xFFFFFFFFu, &time, &got));
            ASSERT_EQ(time, model.begin()->first) << pending << " pending, round " << round;
            ASSERT_EQ(got, model.begin()->second) << pending << " pending, round " << round;
            model.erase(model.begin());
            now = time;
        }
    }
}

TEST(TmxWeightQueue, ALevelHoldsAtMost1024Entries)
{
    TmxWeightQueue queue;
    for (uint32_t i = 1; i <= 1024; ++i)
        ASSERT_TRUE(queue.Push(i, i, 0));
    EXPECT_FALSE(queue.Push(2000, 0, 0));
    EXPECT_TRUE(queue.Push(2000, 0, 1));  // another level has its own room
    uint32_t time = 0;
    uint32_t value = 0;
    ASSERT_TRUE(queue.Pop(1, &time, &value));
    EXPECT_TRUE(queue.Push(2000, 0, 0));
}
