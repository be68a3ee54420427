/*
 * Feeds hand-made packets to a TmxTrack and checks what comes out: order, times, refusals, seeks
 * and the reports sent to the engine. Packets go in through Add or AddPacket and are read with Get
 * into one shared output packet. AddPacket's result tells 1 (stored) from 0 (refused) and -1
 * (late, duplicate or empty), while most tests use Add as a plain success flag. Tracks are locals
 * of the test bodies, so they are destroyed before the fixture's engine and pool that they point
 * to.
 */
#include "media/vidora/Context/TmxTrack.h"
#include "tests/media/vidora/TmxLogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class Engine : public TmxNotify
{
public:
    // Keeps the reported milliseconds in order, so tests can count reports by the vector's size
    // and compare the first one with the step.
    int OnTrackBuffered(int ms, void*) override
    {
        buffered.push_back(ms);
        return 0;
    }
    int OnTrackFlush(void*) override
    {
        ++flushes;
        return 0;
    }
    std::vector<int> buffered;
    int flushes = 0;
};

// The 16 payload bytes are zero except the first, which carries the low byte of seq, so a packet
// that was read can be matched to the one added by content as well as by header.
std::unique_ptr<TmxPacket> Packet(uint32_t type, int seq, int timestamp, int duration = 20, uint32_t key = 0,
                                  uint32_t trackId = 0)
{
    const uint8_t data[16] = {static_cast<uint8_t>(seq)};
    return std::make_unique<TmxPacket>(nullptr, type, 1, key, trackId, seq, 16, duration, timestamp, data,
                                       nullptr);
}

class Tracks : public ::testing::Test
{
protected:
    Engine engine;
    TmxMemPool pool{4 << 20};
    TmxPacket out{nullptr, 64, nullptr};

    // Reads until Get returns false, which empties the track up to its end or its first gap. The
    // last packet read stays in `out`, and the first test relies on that when it looks for payload
    // 7 afterwards.
    std::vector<int> Drain(TmxTrack& track, std::vector<int>* timestamps = nullptr)
    {
        std::vector<int> seqs;
        while (track.Get(&out)) {
            seqs.push_back(out.Header().seq);
            if (timestamps)
                timestamps->push_back(out.GetTimestamp());
        }
        return seqs;
    }
};

}  // namespace

TEST_F(Tracks, OutOfOrderPacketsComeOutInSequenceWithMonotonicTimes)
{
    std::unique_ptr<TmxTrack> track(TmxTrack::Create(&engine, &pool, 0, kTmxAudioAac));
    ASSERT_TRUE(track->Add(Packet(kTmxAudioAac, 5, 100).get()));
    ASSERT_TRUE(track->Add(Packet(kTmxAudioAac, 7, 120).get()));  // earlier than 6's time
    ASSERT_TRUE(track->Add(Packet(kTmxAudioAac, 6, 140).get()));
    std::vector<int> timestamps;
    EXPECT_EQ(Drain(*track, &timestamps), (std::vector<int>{5, 6, 7}));
    // Packet 6 was added with 140 and packet 7 with 120. They come out with 120 and 140, so the
    // times are put in order along the sequence while payloads stay with their own numbers.
    EXPECT_EQ(timestamps, (std::vector<int>{100, 120, 140}));
    EXPECT_EQ(out.GetPacketDataAddr()[0], 7);
}

TEST_F(Tracks, LateDuplicateAndForeignPackets)
{
    TmxLogCapture capture;
    std::unique_ptr<TmxTrack> track(TmxTrack::Create(&engine, &pool, 0, kTmxAudioAac));
    ASSERT_EQ(track->AddPacket(Packet(kTmxAudioAac, 3, 60).get()), 1);
    ASSERT_EQ(track->AddPacket(Packet(kTmxAudioAac, 4, 80).get()), 1);
    EXPECT_EQ(track->AddPacket(Packet(kTmxAudioAac, 4, 80).get()), -1);  // duplicate
    EXPECT_EQ(Drain(*track), (std::vector<int>{3, 4}));
    EXPECT_EQ(track->AddPacket(Packet(kTmxAudioAac, 3, 60).get()), -1);  // late
    // The last argument is track id 1 and the track was made with 0. This gives 0, unlike the -1
    // of late and duplicate packets.
    EXPECT_EQ(track->AddPacket(Packet(kTmxAudioAac, 9, 60, 20, 0, 1).get()), 0);
    EXPECT_TRUE(capture.Has("Packet TrackID mismatch"));
    TmxPacket empty(nullptr, kTmxAudioAac, 1, 0, 0, 10, 0, 20, 200, nullptr, nullptr);
    EXPECT_EQ(track->AddPacket(&empty), -1);
    EXPECT_TRUE(capture.Has("Packet frame size is 0"));
    // None of the refused packets may have left anything behind to read.
    EXPECT_FALSE(track->Get(&out));
}

TEST_F(Tracks, TheWindowHoldsAThousandUnreadPackets)
{
    std::unique_ptr<TmxTrack> track(TmxTrack::Create(&engine, &pool, 0, kTmxAudioAmrNb));
    for (int seq = 0; seq < 1000; ++seq)
        ASSERT_EQ(track->AddPacket(Packet(kTmxAudioAmrNb, seq, seq * 20).get()), 1) << seq;
    // Packets 0 to 999 fill the window, so 1000 gets 0. The same packet is taken once a single Get
    // has moved the base from 0 to 1.
    EXPECT_EQ(track->AddPacket(Packet(kTmxAudioAmrNb, 1000, 20000).get()), 0);
    ASSERT_TRUE(track->Get(&out));
    EXPECT_EQ(track->AddPacket(Packet(kTmxAudioAmrNb, 1000, 20000).get()), 1);
    EXPECT_EQ(track->Base(), 1);
    // The last packet ends at 20000 + 20 and the first unread one, packet 1, starts at 20.
    EXPECT_EQ(track->BufferedTime(), 20020 - 20);
    // Every 1000 ms added told the engine once.
    EXPECT_EQ(engine.buffered.size(), 20u);

    // A new track's window starts at 0: 1000 is beyond it, until a Clear restarts the window.
    std::unique_ptr<TmxTrack> fresh(TmxTrack::Create(&engine, &pool, 0, kTmxAudioAmrNb));
    EXPECT_EQ(fresh->AddPacket(Packet(kTmxAudioAmrNb, 1000, 0).get()), 0);
    ASSERT_TRUE(fresh->Clear());
    EXPECT_EQ(fresh->AddPacket(Packet(kTmxAudioAmrNb, 1000, 0).get()), 1);
    EXPECT_EQ(Drain(*fresh), (std::vector<int>{1000}));
}

TEST_F(Tracks, AnEmptyPoolRefusesForNow)
{
    // Leaves room for the track's slot table and one 16-byte packet. The second packet therefore
    // gets 0 until reading the first makes room again.
    TmxMemPool small(static_cast<int32_t>(TmxTrack::kCapacity * sizeof(TmxPacketSlot)) + 4 + 20);
    std::unique_ptr<TmxTrack> track(TmxTrack::Create(&engine, &small, 0, kTmxAudioAac));
    ASSERT_EQ(track->AddPacket(Packet(kTmxAudioAac, 1, 0).get()), 1);
    EXPECT_EQ(track->AddPacket(Packet(kTmxAudioAac, 2, 20).get()), 0);
    ASSERT_TRUE(track->Get(&out));
    EXPECT_EQ(track->AddPacket(Packet(kTmxAudioAac, 2, 20).get()), 1);
}

TEST_F(Tracks, SeekInsideWhatIsHeld)
{
    std::unique_ptr<TmxTrack> track(TmxTrack::Create(&engine, &pool, 0, kTmxAudioAac));
    // Packet n starts at 1000 + 100n and lasts 100 ms, so the track covers 1100 up to, but not
    // including, 2100.
    for (int seq = 1; seq <= 10; ++seq)
        ASSERT_TRUE(track->Add(Packet(kTmxAudioAac, seq, 1000 + seq * 100, 100).get()));
    int32_t time = 1100;  // exactly the first: stays
    EXPECT_TRUE(track->Seek(&time));
    EXPECT_EQ(track->ReadSeq(), 1);
    time = 1099;
    EXPECT_FALSE(track->Seek(&time));
    EXPECT_EQ(time, 1100);  // the read position's time
    time = 2100;            // the end
    const int flushes = engine.flushes;
    EXPECT_FALSE(track->Seek(&time));
    EXPECT_EQ(engine.flushes, flushes);  // a failed seek flushes nothing
    // 1555 lies in packet 5, which runs from 1500 to 1600, so the time is written back as that
    // packet's start.
    time = 1555;
    EXPECT_TRUE(track->Seek(&time));
    EXPECT_EQ(track->ReadSeq(), 5);
    EXPECT_EQ(time, 1500);
    EXPECT_EQ(engine.flushes, flushes + 1);  // the packets before it went
    time = 2050;
    EXPECT_TRUE(track->Seek(&time));
    EXPECT_EQ(Drain(*track), (std::vector<int>{10}));
}

TEST_F(Tracks, AVideoGapStopsOutputUntilASeek)
{
    std::unique_ptr<TmxTrack> track(TmxTrack::Create(&engine, &pool, 0, kTmxVideoH264));
    ASSERT_NE(dynamic_cast<TmxVideoTrack*>(track.get()), nullptr);
    for (int seq : {10, 12, 13, 14, 15})
        ASSERT_TRUE(track->Add(Packet(kTmxVideoH264, seq, seq * 40, 40, seq == 10 || seq == 14).get()));
    ASSERT_TRUE(track->Get(&out));
    EXPECT_EQ(out.Header().seq, 10);
    // Packets 12 and 13 are held but cannot be decoded without 11, and asking again must not step
    // over the gap.
    EXPECT_FALSE(track->Get(&out));  // 11 was lost
    EXPECT_FALSE(track->Get(&out));
    int32_t time = 14 * 40 + 10;
    ASSERT_TRUE(track->Seek(&time));  // to the key frame at or before it
    EXPECT_EQ(time, 14 * 40);
    EXPECT_EQ(Drain(*track), (std::vector<int>{14, 15}));

    // With 16 missing the track is stuck again. Clear is the other way out: it restarts the
    // window, so key packet 30 can come first.
    ASSERT_TRUE(track->Add(Packet(kTmxVideoH264, 17, 17 * 40).get()));
    EXPECT_FALSE(track->Get(&out));
    ASSERT_TRUE(track->Clear());
    ASSERT_TRUE(track->Add(Packet(kTmxVideoH264, 30, 30 * 40, 40, 1).get()));
    EXPECT_EQ(Drain(*track), (std::vector<int>{30}));
}

// A track reports what it holds after each step of media added: a second, or the shorter buffer
// time a player starts after; steps outside 1 to 999 ms stay a second.
TEST_F(Tracks, ReportsWhatItHoldsAfterEachStepOfMediaAdded)
{
    const struct
    {
        int32_t step;  // 0: never set
        size_t reports;
    } cases[] = {{0, 1}, {100, 12}, {250, 4}, {-5, 1}, {5000, 1}};
    for (const auto& c : cases) {
        // The cases share one engine, so reports of the previous case must go before the next is
        // counted.
        engine.buffered.clear();
        std::unique_ptr<TmxTrack> track(TmxTrack::Create(&engine, &pool, 0, kTmxAudioAac));
        if (c.step != 0)
            track->SetReportStep(c.step);
        for (int i = 0; i < 60; ++i)  // 1,200 ms
            ASSERT_TRUE(track->Add(Packet(kTmxAudioAac, i, i * 20).get()));
        // 1,200 ms hold twelve steps of 100, four of 250 (the last 200 ms are too short for a
        // fifth) and one of 1000.
        EXPECT_EQ(engine.buffered.size(), c.reports) << c.step;
        ASSERT_FALSE(engine.buffered.empty());
        EXPECT_GE(engine.buffered.front(), c.step > 0 && c.step < 1000 ? c.step : 1000) << c.step;
    }
}
