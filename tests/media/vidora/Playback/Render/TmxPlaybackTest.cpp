#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Decoder/TmxDecodeEngine.h"
#include "media/vidora/Demuxer/Wav/TmxWavDemuxer.h"
#include "media/vidora/Playback/Render/TmxPlayback.h"
#include "media/vidora/Playback/Render/TmxRenderer.h"
#include "media/vidora/Protocol/File/TmxFileProtocol.h"
#include "media/vidora/System/Output/TmxAudioDevice.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/System/TmxManualClock.h"
#include "tests/media/vidora/TmxLogCapture.h"
#include "tests/media/vidora/TmxTestMedia.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The engine's part, assembled by hand: timers on a manual clock; source data into the demuxer,
// demuxed packets into the one audio track; the playback events counted.
class Engine : public TmxNotify
{
public:
    bool CreateTimer(TmxTimer** timer, TmxNotify* owner) override { return server.NewTimer(timer, owner); }
    int DestroyTimer(TmxTimer** timer) override { return server.DeleteTimer(timer) ? 0 : -1; }
    int OnProtocolEvent(int code) override
    {
        events.push_back(code);
        return 0;
    }
    bool OnProtocolData(const uint8_t* data, int length, int64_t position, int64_t total) override
    {
        return demuxer && demuxer->Input(data, length, position, total);
    }
    int OnDemuxMediaInfo(const TmxMediaInfo* info) override
    {
        media = *info;
        return 0;
    }
    bool OnDemuxPacket(TmxPacket* packet) override { return track && track->Add(packet); }
    int OnPlayStart() override
    {
        ++starts;
        return 0;
    }
    int OnPlayStop() override
    {
        ++stops;
        return 0;
    }
    int OnPlayTime(int ms) override
    {
        playTime = ms;
        return 0;
    }

    TmxManualClock clock;
    TmxManualTimerServer server{&clock};
    TmxDemuxer* demuxer = nullptr;
    TmxTrack* track = nullptr;
    TmxMediaInfo media{};
    std::vector<int> events;
    int starts = 0;
    int stops = 0;
    int playTime = -1;
};

// A renderer that records what it is asked to write, for the render rules.
class RecordingRenderer : public TmxRenderer
{
public:
    explicit RecordingRenderer(uint32_t type) : TmxRenderer(type) {}
    bool Write(const uint8_t*, int, TmxPacket* packet) override
    {
        if (full)
            return false;
        written.push_back(packet->GetTimestamp());
        return true;
    }
    bool FillSilence(int32_t timeMs) override
    {
        silences.push_back(timeMs);
        return true;
    }
    bool full = false;
    std::vector<int32_t> written;
    std::vector<int32_t> silences;
};

std::unique_ptr<TmxPacket> Pcm(int seq, int timestamp, int ms)
{
    std::vector<uint8_t> data(16 * ms, 1);
    return std::make_unique<TmxPacket>(nullptr, kTmxAudioPcm, 1, 0, 0, seq, static_cast<int32_t>(data.size()),
                                       ms, timestamp, data.data(), nullptr);
}

// A host of its own with a PCM track and its decode engine, for a case that runs the chain anew
// for each of its variants.
struct PcmChain
{
    Engine host;
    TmxMemPool packets{1 << 20};
    TmxMemPool decoded{1 << 20};
    std::unique_ptr<TmxTrack> track{TmxTrack::Create(&host, &packets, 0, kTmxAudioPcm)};
    TmxAudioDecodeEngine decode{&host, &decoded, track.get(), 1};
};

class Playback : public ::testing::Test
{
protected:
    // Moves the clock in 5 ms steps until `done`.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 60000)
    {
        return mireltest::WaitFor(
            [&] {
                engine.server.AdvanceMs(5);
                return done();
            },
            timeoutMs);
    }
    Engine engine;
    TmxMemPool trackPool{16 << 20};
    TmxMemPool decodePool{16 << 20};
    mireltest::TempFolder folder;
};

}  // namespace

TEST_F(Playback, SilenceFillsUpToTheClockWhileTheNextPacketIsInTheFuture)
{
    std::unique_ptr<TmxTrack> track(TmxTrack::Create(&engine, &trackPool, 0, kTmxAudioPcm));
    TmxAudioDecodeEngine decode(&engine, &decodePool, track.get(), 1);
    ASSERT_TRUE(decode.SetFormat(8000, 1, 300));
    // 0-20 ms, then 30-50 ms, then 62: silence is filled up to the clock while the next packet
    // is in the future.
    ASSERT_TRUE(track->Add(Pcm(1, 0, 20).get()));
    ASSERT_TRUE(track->Add(Pcm(2, 30, 20).get()));
    ASSERT_TRUE(track->Add(Pcm(3, 62, 20).get()));
    ASSERT_TRUE(decode.Start());
    RecordingRenderer renderer(kTmxMediaAudio);
    ASSERT_TRUE(renderer.Attach(&decode));
    int32_t clock = -1;
    ASSERT_TRUE(RunUntil([&] {
        renderer.Render(&clock);
        return !renderer.written.empty();
    }));
    EXPECT_EQ(clock, 0);  // the first audio packet sets the clock
    EXPECT_EQ(renderer.written, (std::vector<int32_t>{0}));
    clock = 30;
    ASSERT_TRUE(RunUntil([&] {
        renderer.Render(&clock);
        return renderer.written.size() == 2;
    }));
    EXPECT_TRUE(renderer.silences.empty());
    clock = 60;  // the third is still in the future: silence up to 60
    ASSERT_TRUE(RunUntil([&] {
        renderer.Render(&clock);
        return !renderer.silences.empty();
    }));
    EXPECT_EQ(renderer.silences, (std::vector<int32_t>{60}));
    EXPECT_EQ(renderer.written.size(), 2u);
    clock = 62;
    ASSERT_TRUE(RunUntil([&] {
        renderer.Render(&clock);
        return renderer.written.size() == 3;
    }));
    EXPECT_EQ(renderer.silences, (std::vector<int32_t>{60}));
}

TEST_F(Playback, VideoOneHundredAndOneMsLateIsSkippedOneHundredIsDrawn)
{
    std::unique_ptr<TmxTrack> track(TmxTrack::Create(&engine, &trackPool, 0, kTmxAudioPcm));
    TmxAudioDecodeEngine decode(&engine, &decodePool, track.get(), 1);
    ASSERT_TRUE(decode.SetFormat(8000, 1, 300));
    ASSERT_TRUE(track->Add(Pcm(1, 100, 20).get()));  // 101 ms behind a clock of 201
    ASSERT_TRUE(track->Add(Pcm(2, 101, 20).get()));  // 100 ms behind
    ASSERT_TRUE(decode.Start());
    RecordingRenderer renderer(kTmxMediaVideo);
    ASSERT_TRUE(renderer.Attach(&decode));
    int32_t clock = 201;
    ASSERT_TRUE(RunUntil([&] {
        renderer.Render(&clock);
        return !renderer.written.empty();
    }));
    EXPECT_EQ(renderer.written, (std::vector<int32_t>{101}));
}

TEST_F(Playback, ClockTicksEvery30MsAndStopsWhenNothingIsDecoded)
{
    TmxLogCapture log;
    TmxPlayback playback(&engine);
    EXPECT_FALSE(playback.Attach(nullptr));
    EXPECT_TRUE(log.Has("Playback Attach failed, Track is NULL"));
    ASSERT_TRUE(playback.Start());
    EXPECT_FALSE(playback.Start());
    engine.server.AdvanceMs(40);  // no renderer: stopped at the first tick
    EXPECT_EQ(playback.State(), TmxPlayback::kStopped);
    EXPECT_EQ(engine.stops, 1);

    std::unique_ptr<TmxTrack> track(TmxTrack::Create(&engine, &trackPool, 0, kTmxAudioPcm));
    TmxAudioDecodeEngine decode(&engine, &decodePool, track.get(), 1);
    ASSERT_TRUE(decode.SetFormat(8000, 1, 300));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(track->Add(Pcm(i + 1, 1000 + 20 * i, 20).get()));
    ASSERT_TRUE(decode.Start());
    engine.server.AdvanceMs(50);  // decoded ahead
    RecordingRenderer renderer(kTmxMediaAudio);
    ASSERT_TRUE(renderer.Attach(&decode));
    ASSERT_TRUE(playback.Attach(&renderer));
    ASSERT_TRUE(playback.Start());
    engine.server.AdvanceMs(35);
    EXPECT_EQ(engine.starts, 1);
    EXPECT_EQ(playback.State(), TmxPlayback::kRunning);
    EXPECT_GE(playback.Clock(), 1030);  // set by the first packet, then advanced by the tick
    ASSERT_TRUE(RunUntil([&] { return playback.State() == TmxPlayback::kStopped; }));
    EXPECT_EQ(engine.stops, 2);  // the renderer ran dry
    EXPECT_EQ(renderer.written.size(), 3u);
}

// The first tick comes at once and waits for the first decoded packet: it is written as soon as
// it is decoded, not a whole tick after the start; a renderer that has nothing within a tick stops
// the playback as any tick without anything does.
TEST_F(Playback, TheFirstTickWaitsWithinOneTickForTheFirstDecodedPacket)
{
    for (const bool decodable : {true, false}) {
        SCOPED_TRACE(decodable ? "a packet to decode" : "nothing to decode");
        PcmChain chain;
        ASSERT_TRUE(chain.decode.SetFormat(8000, 1, 300));
        Engine& host = chain.host;
        TmxTrack* const track = chain.track.get();
        TmxAudioDecodeEngine& decode = chain.decode;
        if (decodable)
            ASSERT_TRUE(track->Add(Pcm(1, 1000, 20).get()));
        RecordingRenderer renderer(kTmxMediaAudio);
        ASSERT_TRUE(renderer.Attach(&decode));
        TmxPlayback playback(&host);
        ASSERT_TRUE(playback.Attach(&renderer));
        // Both at once: the playback's first tick comes before the decoder's first packet.
        ASSERT_TRUE(playback.Start());
        ASSERT_TRUE(decode.Start());
        host.server.AdvanceMs(15);
        if (decodable) {
            EXPECT_EQ(host.starts, 1);
            EXPECT_EQ(playback.State(), TmxPlayback::kRunning);
            EXPECT_EQ(renderer.written, std::vector<int32_t>{1000});
            continue;
        }
        EXPECT_EQ(playback.State(), TmxPlayback::kStarting);
        EXPECT_EQ(host.stops, 0);
        host.server.AdvanceMs(25);
        EXPECT_EQ(playback.State(), TmxPlayback::kStopped);
        EXPECT_EQ(host.starts, 0);
        EXPECT_EQ(host.stops, 1);
    }
}

// The end of the sound is reported only once the output has played all of it, the last part
// shorter than a block included (it would otherwise wait in the device for bytes that never
// come, and be lost when the player closes on the report); a stop asked for during that wait
// stops at once.
TEST_F(Playback, TheEndIsReportedOnceTheOutputHasPlayedTheLastShortBlock)
{
    for (const bool interrupted : {false, true}) {
        SCOPED_TRACE(interrupted ? "stopped while playing out" : "played out");
        PcmChain chain;
        ASSERT_TRUE(chain.decode.SetFormat(8000, 1, 300));
        Engine& host = chain.host;
        TmxTrack* const track = chain.track.get();
        TmxAudioDecodeEngine& decode = chain.decode;
        // 7 x 20 ms of 8 kHz mono: 2240 bytes, two 800-byte blocks and 640 bytes.
        QByteArray expected;
        for (int i = 0; i < 7; ++i) {
            const std::unique_ptr<TmxPacket> packet = Pcm(i + 1, 1000 + 20 * i, 20);
            expected.append(reinterpret_cast<const char*>(packet->GetPacketDataAddr()), packet->GetLength());
            ASSERT_TRUE(track->Add(packet.get()));
        }
        ASSERT_TRUE(decode.Start());
        const std::string sinkPath = folder.File(interrupted ? "stopped.pcm" : "played.pcm");
        auto* device =
            new TmxPosixAudioDevice(std::make_unique<TmxClockedAudioSink>(&host.clock, sinkPath.c_str()));
        auto* sink = static_cast<TmxClockedAudioSink*>(device->Sink());
        TmxAudioRenderer renderer(device);
        ASSERT_TRUE(renderer.Open({1, 16, 8000, static_cast<int32_t>(kTmxAudioPcm)}));
        ASSERT_TRUE(renderer.Attach(&decode));
        host.server.AdvanceMs(50);  // decoded ahead
        TmxPlayback playback(&host);
        ASSERT_TRUE(playback.Attach(&renderer));
        ASSERT_TRUE(playback.Start());

        int64_t playedAtStop = -1;
        const auto advance = [&] {
            host.server.AdvanceMs(5);
            if (host.stops > 0 && playedAtStop < 0)
                playedAtStop = sink->BytesPlayed();
            return host.stops > 0;
        };
        if (interrupted) {
            // Everything is written and the renderer has run dry: the output still plays.
            ASSERT_TRUE(mireltest::WaitFor(
                [&] {
                    return advance() ||
                           (decode.OutCount() == 0 && playback.State() == TmxPlayback::kStopping);
                },
                60000));
            ASSERT_EQ(host.stops, 0);
            EXPECT_TRUE(playback.Stop());
            host.server.AdvanceMs(35);
            EXPECT_EQ(host.stops, 1);
            EXPECT_EQ(playback.State(), TmxPlayback::kStopped);
            continue;
        }
        ASSERT_TRUE(mireltest::WaitFor(advance, 60000));
        EXPECT_EQ(host.stops, 1);
        EXPECT_EQ(host.starts, 1);
        EXPECT_EQ(playedAtStop, expected.size());
        renderer.Close();
        QFile file(QString::fromStdString(sinkPath));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == expected);
    }
}

TEST_F(Playback, AWavFilePlaysThroughTheWholePathIntoTheFileSinkAsFfmpegDecodesIt)
{
    const QString wav = folder.FilePath("tone.wav");
    std::string error;
    tmxmedia::Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=5", "-ac", "2",
                      "-c:a", "pcm_s16le", "-bitexact", wav},
                     &error);
    ASSERT_TRUE(error.empty()) << error;
    const QByteArray expected = tmxmedia::Ffmpeg({"-i", wav, "-f", "s16le", "-"}, &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(expected.size(), 5 * 22050 * 4);

    TmxWavDemuxer demuxer(&trackPool, &engine);
    ASSERT_TRUE(demuxer.Ready());
    std::unique_ptr<TmxTrack> track(TmxTrack::Create(&engine, &trackPool, 0, kTmxAudioPcm));
    engine.demuxer = &demuxer;
    engine.track = track.get();
    const std::string sinkPath = folder.File("played.pcm");
    auto* device =
        new TmxPosixAudioDevice(std::make_unique<TmxClockedAudioSink>(&engine.clock, sinkPath.c_str()));
    TmxAudioRenderer renderer(device);

    TmxFileProtocol source(&engine, wav.toUtf8().constData());
    ASSERT_TRUE(source.Open());
    ASSERT_TRUE(RunUntil([&] { return engine.media.sampleRate != 0; }));
    EXPECT_EQ(engine.media.sampleRate, 22050);
    EXPECT_EQ(engine.media.channels, 2);
    TmxAudioDecodeEngine decode(&engine, &decodePool, track.get(), 1);
    ASSERT_TRUE(decode.SetFormat(22050, 2, 300));
    ASSERT_TRUE(renderer.Open({2, 16, 22050, static_cast<int32_t>(kTmxAudioPcm)}));
    ASSERT_TRUE(renderer.Attach(&decode));
    ASSERT_TRUE(decode.Start());
    // As the engine does, the clock starts once something is decoded.
    ASSERT_TRUE(RunUntil([&] { return decode.OutCount() == 3; }));
    TmxPlayback playback(&engine);
    ASSERT_TRUE(playback.Attach(&renderer));
    ASSERT_TRUE(playback.Start());

    auto played = [&] { return static_cast<TmxClockedAudioSink*>(device->Sink())->BytesPlayed(); };
    ASSERT_TRUE(RunUntil([&] { return played() >= expected.size(); }, mireltest::kLongestWaitMs))
        << "the sound did not play to its end: " << played() << " of " << expected.size()
        << " bytes played, track " << track->BufferedCount() << " decoded " << decode.OutCount() << " state "
        << playback.State() << " clock " << playback.Clock();
    ASSERT_TRUE(RunUntil([&] { return playback.State() == TmxPlayback::kStopped; }));
    EXPECT_NE(std::find(engine.events.begin(), engine.events.end(), 300), engine.events.end());
    EXPECT_EQ(engine.starts, 1);
    // The clock ran with the sound up to the last 200 ms chunk.
    EXPECT_GE(engine.playTime, 4800);
    EXPECT_LE(engine.playTime, 5100);
    renderer.Close();
    QFile file(QString::fromStdString(sinkPath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_TRUE(bytes == expected);
}
