/*
 * Runs audio and video decode engines on real tracks, with time moved by hand, so that every tick
 * happens inside AdvanceMs on the test's own thread. Packets go into the track, timer ticks make
 * the engine decode them into output items, and the test takes these with Peek and gives them back
 * with Pop. The first tests check item limits and state changes with PCM and a codec without
 * decoder. The last two send whole H.264 and AMR streams through and compare the result with a
 * reference decode.
 */
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Decoder/TmxDecodeEngine.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/Decoder/TmxAmrMedia.h"
#include "tests/media/vidora/System/TmxManualClock.h"
#include "tests/media/vidora/TmxLogCapture.h"
#include "tests/media/vidora/TmxTestMedia.h"

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>

#include <memory>
#include <string>
#include <vector>

namespace {

// The engine's part for decode engines: timers from a threadless timer server on a manual clock.
class Engine : public TmxNotify
{
public:
    bool CreateTimer(TmxTimer** timer, TmxNotify* owner) override { return server.NewTimer(timer, owner); }
    int DestroyTimer(TmxTimer** timer) override { return server.DeleteTimer(timer) ? 0 : -1; }
    // Has to stay above the server, whose initializer takes its address.
    TmxManualClock clock;
    TmxManualTimerServer server{&clock};
};

std::unique_ptr<TmxPacket> PcmPacket(int seq, int ms, uint8_t fill)
{
    std::vector<uint8_t> data(16 * ms, fill);  // 8000 Hz mono 16-bit: 16 bytes a ms
    return std::make_unique<TmxPacket>(nullptr, kTmxAudioPcm, 1, 0, 0, seq, static_cast<int32_t>(data.size()),
                                       ms, seq * ms, data.data(), nullptr);
}

class DecodeEngines : public ::testing::Test
{
protected:
    Engine engine;
    TmxMemPool trackPool{8 << 20};
    TmxMemPool decodePool{8 << 20};
};

}  // namespace

TEST_F(DecodeEngines, AudioDecodesAheadUntilItsThreeItemsAreFull)
{
    std::unique_ptr<TmxTrack> track(TmxTrack::Create(&engine, &trackPool, 0, kTmxAudioPcm));
    // Declared after the track, so it is destroyed first, while the track it was given still
    // exists.
    TmxAudioDecodeEngine audio(&engine, &decodePool, track.get(), 1);
    ASSERT_TRUE(audio.SetFormat(8000, 1, 300));
    // 9600 bytes are 600 ms at 16 bytes a ms, twice the 300 ms asked for.
    EXPECT_EQ(audio.ItemSize(), 9600);
    for (int seq = 1; seq <= 5; ++seq)
        ASSERT_TRUE(track->Add(PcmPacket(seq, 20, static_cast<uint8_t>(seq)).get()));
    ASSERT_TRUE(audio.Start());
    EXPECT_EQ(audio.State(), TmxDecodeEngine::kStarted);
    EXPECT_FALSE(audio.Start());
    engine.server.AdvanceMs(5);
    EXPECT_EQ(audio.OutCount(), 1);  // the first tick comes with the timer service's first tick
    engine.server.AdvanceMs(100);
    EXPECT_EQ(audio.OutCount(), 3);
    // With all three items full there is nothing to decode into, so the engine goes idle with 3 *
    // 20 ms decoded.
    EXPECT_EQ(audio.State(), TmxDecodeEngine::kIdle);
    EXPECT_EQ(audio.DecodedMs(), 60);
    // All five packets still count, although three of them are decoded already.
    EXPECT_EQ(track->BufferedTime(), 100);

    TmxPacket* item = nullptr;
    ASSERT_TRUE(audio.Peek(&item));  // starts the engine again
    EXPECT_EQ(audio.State(), TmxDecodeEngine::kStarted);
    EXPECT_EQ(item->Header().seq, 1);
    EXPECT_EQ(item->GetLength(), 320);
    EXPECT_EQ(item->GetPacketDataAddr()[319], 1);
    // Pop also clears the caller's pointer, as the item may be filled again from here on.
    ASSERT_TRUE(audio.Pop(&item));
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(audio.DecodedMs(), 40);
    engine.server.AdvanceMs(100);
    std::vector<int> order;
    while (audio.Peek(&item)) {
        order.push_back(item->Header().seq);
        audio.Pop(&item);
        // Gives the engine time to refill the item just freed; without it the loop would end once
        // the decoded items ran out.
        engine.server.AdvanceMs(20);
    }
    EXPECT_EQ(order, (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(audio.State(), TmxDecodeEngine::kRunning);  // polls the empty track every 50 ms
    EXPECT_TRUE(audio.Stop());
    // The idle state is checked after the clock has moved on, not straight after Stop.
    engine.server.AdvanceMs(100);
    EXPECT_EQ(audio.State(), TmxDecodeEngine::kIdle);
}

TEST_F(DecodeEngines, AudioPacketsLongerThan600MsAreDropped)
{
    TmxLogCapture capture;
    std::unique_ptr<TmxTrack> track(TmxTrack::Create(&engine, &trackPool, 0, kTmxAudioPcm));
    TmxAudioDecodeEngine audio(&engine, &decodePool, track.get(), 1);
    ASSERT_TRUE(audio.SetFormat(8000, 1, 700));
    // The format asks for 700 ms, yet 601 ms is dropped and exactly 600 ms is kept, so the limit
    // does not grow with the request.
    ASSERT_TRUE(track->Add(PcmPacket(1, 601, 1).get()));
    ASSERT_TRUE(track->Add(PcmPacket(2, 600, 2).get()));
    audio.Start();
    engine.server.AdvanceMs(50);
    EXPECT_TRUE(capture.Has("AudioDecodeEngine buffer overflow   timelen: 601"));
    TmxPacket* item = nullptr;
    ASSERT_TRUE(audio.Peek(&item));
    EXPECT_EQ(item->Header().seq, 2);
    // The dropped packet must not take up an item.
    EXPECT_EQ(audio.OutCount(), 1);
    EXPECT_FALSE(audio.SetFormat(0, 1, 300));
}

TEST_F(DecodeEngines, ATrackWithoutDecoderStopsTicking)
{
    TmxLogCapture capture;
    std::unique_ptr<TmxTrack> track(TmxTrack::Create(&engine, &trackPool, 0, kTmxAudioAmrWb));
    TmxAudioDecodeEngine audio(&engine, &decodePool, track.get(), 1);
    ASSERT_TRUE(audio.SetFormat(16000, 1, 300));
    TmxPacket packet(nullptr, kTmxAudioAmrWb, 1, 0, 0, 1, 33, 20, 0, std::vector<uint8_t>(33, 1).data(),
                     nullptr);
    ASSERT_TRUE(track->Add(&packet));
    audio.Start();
    engine.server.AdvanceMs(20);
    EXPECT_TRUE(capture.Has("AudioDecodeEngine decoder is NULL"));
    // Without a decoder no later tick could produce anything, so no timer may be left running.
    EXPECT_FALSE(engine.server.Running());
    EXPECT_EQ(audio.OutCount(), 0);
}

TEST_F(DecodeEngines, H264ThroughATrackAndItsEngineGivesFfmpegsPictures)
{
    mireltest::TempFolder folder;
    const QString stream = folder.FilePath("clip.264");
    std::string error;
    // 5 s of 320x240 baseline at 15 fps, as the end-to-end check asks.
    tmxmedia::Ffmpeg(
        {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=15", "-t", "5", "-c:v", "libx264", "-profile:v",
         "baseline", "-g", "15", "-bsf:v", "h264_mp4toannexb", "-f", "h264", stream},
        &error);
    ASSERT_TRUE(error.empty()) << error;
    const std::vector<std::string> md5s = tmxmedia::FrameMd5s(
        tmxmedia::Ffmpeg({"-i", stream, "-f", "framemd5", "-pix_fmt", "yuv420p", "-"}, &error));
    QFile file(stream);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Baseline streams have no B-frames, so pictures come out in the order of the access units and
    // can be compared with ffmpeg's list by position. 5 s at 15 fps make the 75 units.
    const std::vector<QByteArray> units = tmxmedia::H264AccessUnits(file.readAll());
    ASSERT_EQ(units.size(), 75u);
    ASSERT_EQ(md5s.size(), 75u);

    std::unique_ptr<TmxTrack> track(TmxTrack::Create(&engine, &trackPool, 0, kTmxVideoH264));
    TmxVideoDecodeEngine video(&engine, &decodePool, track.get(), 1);
    ASSERT_TRUE(video.ReserveOutput());
    ASSERT_NE(video.Decoder(), nullptr);
    TmxMediaInfo info{};
    info.videoCodec = kTmxVideoH264;
    info.width = 320;
    info.height = 240;
    size_t fed = 0;
    std::vector<std::string> got;
    video.Start();
    // The demuxer side offers packets as the track takes them; the renderer side takes every
    // picture as it comes. Everything runs on the manual clock.
    for (int step = 0; step < 2000 && got.size() < units.size(); ++step) {
        while (fed < units.size()) {
            const QByteArray& unit = units[fed];
            // Looks for a start code followed by 0x65, an IDR slice header. The length 4 is needed
            // because the pattern begins with zero bytes, which would otherwise end the string.
            const bool key = (unit.indexOf(QByteArray("\x00\x00\x01\x65", 4)) >= 0);
            TmxPacket packet(nullptr, kTmxVideoH264, 1, key ? 1 : 0, 0, static_cast<int32_t>(fed + 1),
                             unit.size(), 66, static_cast<int32_t>(fed * 66 + 1),
                             reinterpret_cast<const uint8_t*>(unit.constData()), &info);
            // A refused unit is not counted as fed, so the same one is offered again on the next
            // step.
            if (!track->Add(&packet))
                break;
            ++fed;
        }
        TmxPacket* item = nullptr;
        if (video.Peek(&item)) {
            // The item holds plane pointers, not pixels, so the hashing has to be done before Pop.
            const auto* planes = reinterpret_cast<const TmxPlanes*>(item->GetPacketDataAddr());
            QCryptographicHash md5(QCryptographicHash::Md5);
            // Hashing a plane in one run relies on rows without padding. Y, U and V in this order
            // are the 115,200 bytes that framemd5 hashes for a yuv420p picture of this size.
            md5.addData(reinterpret_cast<const char*>(planes->y), 320 * 240);
            md5.addData(reinterpret_cast<const char*>(planes->u), 160 * 120);
            md5.addData(reinterpret_cast<const char*>(planes->v), 160 * 120);
            got.push_back(md5.result().toHex().toStdString());
            video.Pop(&item);
        }
        engine.server.AdvanceMs(5);
    }
    EXPECT_EQ(got, md5s);
}

TEST_F(DecodeEngines, AmrThroughATrackAndItsEngineGivesTheReferencePcm)
{
    // 5 s of AMR-NB; the splitter hands out packets of 10 frames (200 ms) after the magic.
    const std::vector<uint8_t> file = tmxmedia::AmrFile(250);
    const std::vector<int16_t> expected = tmxmedia::AmrReferencePcm(file);
    std::unique_ptr<TmxTrack> track(TmxTrack::Create(&engine, &trackPool, 0, kTmxAudioAmrNb));
    TmxAudioDecodeEngine audio(&engine, &decodePool, track.get(), 1);
    ASSERT_TRUE(audio.SetFormat(8000, 1, 300));
    ASSERT_NE(audio.Decoder(), nullptr);
    int fed = 0;
    std::vector<int16_t> got;
    audio.Start();
    for (int step = 0; step < 4000 && got.size() < expected.size(); ++step) {
        while (fed < 25) {
            const uint8_t* frames = file.data() + 6 + fed * 10 * 32;
            TmxPacket packet(nullptr, kTmxAudioAmrNb, 10, 1, 0, fed + 1, 320, 200, fed * 200 + 1, frames,
                             nullptr);
            if (!track->Add(&packet))
                break;
            ++fed;
        }
        TmxPacket* item = nullptr;
        if (audio.Peek(&item)) {
            const auto* pcm = reinterpret_cast<const int16_t*>(item->GetPacketDataAddr());
            // GetLength counts bytes, so it is halved for samples. They are copied out before Pop
            // releases the item.
            got.insert(got.end(), pcm, pcm + item->GetLength() / 2);
            audio.Pop(&item);
        }
        engine.server.AdvanceMs(5);
    }
    // Compares as a bool, so a failure prints the two sizes and not 40,000 samples.
    EXPECT_TRUE(got == expected) << got.size() << " of " << expected.size() << " samples";
}
