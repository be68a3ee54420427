/*
 * Drives a TesmoEngine through open, play, pause, seek and close, and checks return codes, states,
 * events and the sound or pictures that come out. Calls such as Open and Close return 0 once
 * accepted, and their outcome arrives later as an event, so the tests alternate calls with waits.
 * Those waits advance a manual clock in 5 ms steps, and the engine's events collect in a recorder
 * that the checks search. The recorder keeps old codes until it is cleared, so a test that waits
 * for a second occurrence of an event has to clear it first. Played sound is compared with a
 * reference decode of the same file made at test time.
 */
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Context/TmxTrack.h"
#include "media/vidora/Interface/Engine/TesmoEngine.h"
#include "media/vidora/Interface/Engine/TmxEngineApi.h"
#include "tests/media/vidora/Interface/Engine/TmxEngineRig.h"
#include "tests/media/vidora/TmxLogCapture.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using tmxengine::Recorder;
using tmxengine::Rig;

namespace {

using E = TesmoEngine;

// Each test gets a fresh engine, recorder and rig. A failed ASSERT inside the helpers leaves only
// the helper, and the test body goes on after it.
class Engine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine is handed the addresses of the recorder and of the rig's set-up, so both have
        // to stay in place for as long as it lives.
        engine = std::make_unique<TesmoEngine>(&Recorder::Take, &events, &rig.setup);
        ASSERT_TRUE(engine->Valid());
    }
    // Applies the configuration and opens `path` as a file URL, up to the media information.
    void OpenFile(const QString& path)
    {
        const TmxConfig config = tmxengine::PlayConfig();
        ASSERT_EQ(engine->SetConfigInfo(&config), 0);
        ASSERT_EQ(engine->Open(("file://" + path).toUtf8().constData()), 0);
        // kEvClosed ends the wait too, so getting past this line does not prove that the media
        // information came; tests that depend on it check the state or the information afterwards.
        ASSERT_TRUE(rig.RunUntil([&] { return events.Has(E::kEvMediaInfo) || events.Has(E::kEvClosed); }));
    }
    // Runs until the engine has played to its end.
    void PlayToEnd()
    {
        // Passes at once if buffering was already reported, because the recorder still holds that
        // code. Play has to wait for nothing less than this report.
        ASSERT_TRUE(rig.RunUntil([&] { return events.Has(E::kEvBuffered); }));
        ASSERT_EQ(engine->Play(), 0);
        ASSERT_TRUE(rig.RunUntil([&] { return events.Has(E::kEvPlayEnded); }));
    }

    // Declaration order matters: members are destroyed from last to first, so the engine goes
    // while the recorder and the rig it points to still exist.
    Rig rig;
    Recorder events;
    std::unique_ptr<TesmoEngine> engine;
};

// The events in order with repeats of 16 and 17 folded into one.
std::vector<int> Folded(const std::vector<int>& codes)
{
    // Only neighbours are folded: 24, 1, 25, 16, 16, 13, 17, 17, 15 becomes 24, 1, 25, 16, 13, 17,
    // 15, while 16, 17, 16 stays as three. Any other code keeps its repeats, so a doubled start or
    // end remains visible.
    std::vector<int> out;
    for (int c : codes) {
        if (!out.empty() && out.back() == c && (c == E::kEvBuffered || c == E::kEvSecond))
            continue;
        out.push_back(c);
    }
    return out;
}

// 24 (configuration) -> 1 (opened) -> 25 (media information) -> 16 ... -> 13 (playing) -> 17 ...
// -> 15 (end), with buffering reports and whole seconds in between. The source's end of data (21)
// may come at any time and is left out.
void ExpectTheOpenToEndOrder(const Recorder& events)
{
    std::vector<int> folded = Folded(events.Codes());
    // Removed after folding, so 16, 21, 16 leaves two 16s side by side. The checks below look at
    // the first four codes, the last one and the one after the start, and such a pair behind the
    // first 16 does not disturb them.
    folded.erase(std::remove(folded.begin(), folded.end(), E::kEvSourceEnded), folded.end());
    // Has to stop the function here, since the lines below read four elements from the front and
    // the last one.
    ASSERT_GE(folded.size(), 6u);
    EXPECT_EQ((std::vector<int>(folded.begin(), folded.begin() + 4)),
              (std::vector<int>{E::kEvConfigApplied, E::kEvOpened, E::kEvMediaInfo, E::kEvBuffered}));
    EXPECT_EQ(folded.back(), E::kEvPlayEnded);
    const auto started = std::find(folded.begin(), folded.end(), E::kEvPlayStarted);
    ASSERT_NE(started, folded.end());
    EXPECT_EQ(*(started + 1), E::kEvSecond);
    EXPECT_EQ(events.Count(E::kEvPlayStarted), 1);
    EXPECT_FALSE(events.Has(E::kEvPlayStopped));
}

}  // namespace

TEST(EngineUrls, SourceAndDemuxerUrlsOfPlainAndVirtualFiles)
{
    const struct
    {
        const char* url;
        bool ok;
        const char* source;
        const char* demuxer;
    } cases[] = {
        {"file:///Media/Clip.MP4", true, "file:///Media/Clip.MP4", "file:///media/clip.mp4"},
        {"vfile://1234@MP4@/x/Y", true, "vfile://1234@/x/Y", "vfile://1234@/x/y.mp4"},
        {"vfile://1234@/x/y.amr", true, "vfile://1234@/x/y.amr", "vfile://1234@/x/y.amr"},
        {"no-slashes.mp4", false, "", ""},
        {nullptr, false, "", ""},
    };
    for (const auto& c : cases) {
        // Filled beforehand so that the refused URLs prove both strings are emptied and not merely
        // left alone.
        std::string source = "old";
        std::string demuxer = "old";
        EXPECT_EQ(TmxEngineUrls(c.url, &source, &demuxer), c.ok) << (c.url ? c.url : "null");
        EXPECT_EQ(source, c.source);
        EXPECT_EQ(demuxer, c.demuxer);
    }
}

TEST_F(Engine, RefusedCallsLeaveTheStateAsItWas)
{
    // Nothing is open yet, so each of these is refused with 1, Close included, and no event is
    // sent.
    EXPECT_EQ(engine->Play(), 1);
    EXPECT_EQ(engine->Pause(), 1);
    EXPECT_EQ(engine->Seek(0), 1);
    EXPECT_EQ(engine->Close(), 1);
    EXPECT_EQ(engine->State(), E::kIdle);
    EXPECT_TRUE(events.Codes().empty());

    // A stored configuration keeps a zero read rate as 500000 and, on an idle engine, is applied
    // inside the call.
    TmxConfig config{};
    config.field[kTmxCfgVolume] = 40;
    EXPECT_EQ(engine->SetConfigInfo(&config), 0);
    EXPECT_EQ(events.Codes(), std::vector<int>{E::kEvConfigApplied});
    TmxConfig stored{};
    engine->GetConfigInfo(&stored);
    EXPECT_EQ(stored.field[kTmxCfgBitrate], 500000);
    EXPECT_EQ(stored.field[kTmxCfgVolume], 40);

    // Accepted although the file does not exist: 0 means only that opening has begun. The clock is
    // not advanced in this test, so the failure is not reported and the engine stays in kOpening
    // for the second Open to be refused.
    ASSERT_EQ(engine->Open("file:///nowhere/at/all.wav"), 0);
    EXPECT_EQ(engine->State(), E::kOpening);
    EXPECT_EQ(engine->Open("file:///nowhere/else.wav"), 1);
    EXPECT_EQ(engine->State(), E::kOpening);
}

TEST_F(Engine, OpenFailuresTearDownAndReportTheirEvent)
{
    mireltest::TempFolder folder;
    const QString junk = folder.FilePath("junk.xyz");
    // The file exists and has content, so its case gets past the lookup and fails on the extension
    // instead of as not found.
    ASSERT_TRUE(tmxengine::WriteFile(junk, QByteArray(4096, 'j')));
    const struct
    {
        std::string url;
        std::vector<int> events;
    } cases[] = {
        {"no-double-slash-in-here.wav", {E::kEvOpenFailed}},
        {"gopher://127.0.0.1/clip.mp4", {E::kEvOpenFailed}},  // no source for the scheme
        {"file:///nowhere/at/all.wav", {E::kEvNotFound}},
        // No demuxer for the extension: reported as unsupported, then the open fails.
        {("file://" + junk).toStdString(), {E::kEvUnsupported, E::kEvOpenFailed}},
    };
    // One engine serves all the cases, so each failure has to bring it back to idle or the next
    // Open would not return 0. No configuration is set here, which keeps kEvConfigApplied out of
    // the expected lists.
    for (const auto& c : cases) {
        events.Clear();
        ASSERT_EQ(engine->Open(c.url.c_str()), 0) << c.url;
        ASSERT_TRUE(rig.RunUntil([&] { return engine->State() == E::kIdle; })) << c.url;
        // Ten more clock steps after idle, so that a late or doubled event would show up in the
        // exact comparison below.
        rig.Run(50);
        EXPECT_EQ(events.Codes(), c.events) << c.url;
    }
}

TEST_F(Engine, AWavPlaysFromOpenToTheEndWithTheSpecifiedEventOrder)
{
    QByteArray expected;
    std::string error;
    const QString wav = rig.folder.FilePath("tone.wav");
    ASSERT_TRUE(tmxengine::MakeWav(wav, 22050, 2, 3, &expected, &error)) << error;
    OpenFile(wav);
    EXPECT_EQ(engine->State(), E::kReady);
    TmxMediaInfo media{};
    engine->GetMediaInfo(&media);
    EXPECT_EQ(media.durationMs, 3000);
    EXPECT_EQ(media.sampleRate, 22050);
    PlayToEnd();
    ExpectTheOpenToEndOrder(events);
    EXPECT_EQ(engine->PlayTime(), 3000);
    EXPECT_EQ(engine->State(), E::kReady);

    // The sink holds ffmpeg's samples, all but at most the last 250 ms: the device plays whole
    // 50 ms blocks, and the clock stops at the end.
    ASSERT_EQ(engine->Close(), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return events.Has(E::kEvClosed); }));
    EXPECT_EQ(engine->State(), E::kIdle);
    const QByteArray played = rig.Played();
    // Stereo 16-bit sound takes 4 bytes a frame, so a quarter of a second is 22050 * 4 / 4 = 22050
    // bytes. Of the 264600 bytes in three seconds at least 242550 must have arrived.
    EXPECT_GE(played.size(), expected.size() - 22050 * 4 / 4);
    EXPECT_LE(played.size(), expected.size());
    // Comparing from the first byte means that a dropped, repeated or shifted block anywhere in
    // the played part fails the test.
    EXPECT_TRUE(played == expected.left(played.size()));
}

// A header that claims ten hours of samples for a file of two seconds: the clip lasts and ends
// with its samples, and the device is let go.
TEST_F(Engine, AWavWhoseHeaderClaimsHoursEndsWhereItsSamplesEnd)
{
    QByteArray expected;
    std::string error;
    const QString wav = rig.folder.FilePath("claims.wav");
    ASSERT_TRUE(tmxengine::MakeWav(wav, 8000, 1, 2, &expected, &error)) << error;
    QFile file(wav);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    const int data = bytes.indexOf("data");
    ASSERT_GT(data, 0);
    // 36000 s of 8000 mono samples of 2 bytes are 576000000 bytes, which fits 32 bits.
    const quint32 claimed = 36000u * 8000u * 2u;
    for (int i = 0; i < 4; ++i) {
        // Sizes are stored low byte first, so 576000000 (0x22551000) is written as 00 10 55 22.
        // The data size follows its four-letter tag; the RIFF size at offset 4 counts everything
        // after its own field, which is the claimed bytes plus the offset of the tag.
        bytes[data + 4 + i] = static_cast<char>(claimed >> (8 * i));
        bytes[4 + i] = static_cast<char>((claimed + data) >> (8 * i));
    }
    ASSERT_TRUE(tmxengine::WriteFile(wav, bytes));
    OpenFile(wav);
    TmxMediaInfo media{};
    engine->GetMediaInfo(&media);
    EXPECT_EQ(media.durationMs, 2000);
    ASSERT_TRUE(rig.RunUntil([&] { return events.Has(E::kEvBuffered); }));
    ASSERT_EQ(engine->Play(), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return events.Has(E::kEvPlayEnded); }, 20000)) << engine->PlayTime();
    EXPECT_EQ(engine->PlayTime(), 2000);
    EXPECT_EQ(engine->State(), E::kReady);
    ASSERT_EQ(engine->Close(), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return events.Has(E::kEvClosed); }));
    EXPECT_TRUE(rig.Played() == expected.left(rig.Played().size()));
}

TEST_F(Engine, AnMp4PlaysFromOpenToTheEndWithTheSpecifiedEventOrder)
{
    std::string error;
    const QString clip = rig.folder.FilePath("clip.mp4");
    tmxmedia::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=15:duration=2", "-c:v", "libx264",
                      "-profile:v", "baseline", "-g", "15", "-pix_fmt", "yuv420p", clip},
                     &error);
    ASSERT_TRUE(error.empty()) << error;
    // These hashes can be compared with the renderer's because both cover the Y, U and V planes in
    // that order: 19200 + 4800 + 4800 bytes for a picture of 160x120.
    const std::vector<std::string> frames = tmxmedia::FrameMd5s(
        tmxmedia::Ffmpeg({"-i", clip, "-f", "framemd5", "-pix_fmt", "yuv420p", "-"}, &error));
    ASSERT_EQ(frames.size(), 30u);
    // The list is static and outlives a test, so pictures from an earlier run in the same process
    // have to go first.
    tmxengine::Md5VideoRenderer::Drawn().clear();
    TmxSetVideoRendererFactory(&tmxengine::Md5VideoRenderer::Make);
    OpenFile(clip);
    EXPECT_EQ(engine->State(), E::kReady);
    TmxMediaInfo media{};
    engine->GetMediaInfo(&media);
    EXPECT_EQ(media.durationMs, 2000);
    EXPECT_EQ(media.videoCodec, static_cast<int32_t>(kTmxVideoH264));
    PlayToEnd();
    // The factory is set by a free function and not on this engine, so it is undone here. Nothing
    // between the two calls returns from the test early, so a failed check above still reaches
    // this line.
    TmxSetVideoRendererFactory(nullptr);
    ExpectTheOpenToEndOrder(events);
    EXPECT_EQ(engine->PlayTime(), 2000);
    // Every picture up to ffmpeg's last one.
    const std::vector<std::string>& drawn = tmxengine::Md5VideoRenderer::Drawn();
    // 15 pictures a second for 2 s make 30, of which at least 28 must be drawn; the last one may
    // not be missing.
    ASSERT_GE(drawn.size(), frames.size() - 2);
    EXPECT_EQ(drawn.back(), frames.back());
}

TEST_F(Engine, SeeksToTheDurationEndAndBeyondOrBelowFail)
{
    QByteArray expected;
    std::string error;
    const QString wav = rig.folder.FilePath("tone.wav");
    ASSERT_TRUE(tmxengine::MakeWav(wav, 8000, 1, 2, &expected, &error)) << error;
    OpenFile(wav);
    PlayToEnd();
    // Whatever the tracks answer, a seek to exactly the duration ends at the end.
    events.Clear();
    ASSERT_EQ(engine->Seek(2000), 0);
    EXPECT_EQ(engine->State(), E::kSeeking);
    ASSERT_TRUE(rig.RunUntil([&] { return events.Has(E::kEvPlayEnded); }));
    EXPECT_EQ(engine->PlayTime(), 2000);
    for (int32_t target : {2001, -5}) {
        // Lets the previous seek settle before the recorder is cleared, so that its events are not
        // taken for those of the next target.
        rig.Run(50);
        events.Clear();
        ASSERT_EQ(engine->State(), E::kReady);
        // A target out of range, be it 1 ms past the duration or below zero, is still accepted
        // with 0. The refusal comes as kEvSeekFailed, and the engine returns to kReady.
        ASSERT_EQ(engine->Seek(target), 0) << target;
        ASSERT_TRUE(rig.RunUntil([&] { return events.Has(E::kEvSeekFailed); })) << target;
        EXPECT_FALSE(events.Has(E::kEvSeekDone)) << target;
        EXPECT_EQ(engine->State(), E::kReady);
    }
}

TEST_F(Engine, StreamsItCannotDescribeOrTrackIdsAboveOneAreRefusedWithoutStoppingIt)
{
    QByteArray expected;
    std::string error;
    const QString wav = rig.folder.FilePath("tone.wav");
    ASSERT_TRUE(tmxengine::MakeWav(wav, 8000, 1, 1, &expected, &error)) << error;
    OpenFile(wav);
    TmxLogCapture log;
    const uint8_t data[4] = {1, 2, 3, 4};
    TmxPacket packet(nullptr, kTmxAudioPcm, 1, 0, 2, 1, 4, 1, 0, data, nullptr);
    // The packet is refused but the call still answers true; the log line and the absent second
    // track are what show the refusal.
    EXPECT_TRUE(engine->OnDemuxPacket(&packet));
    EXPECT_TRUE(log.Has("OnDemuxPacket Track ID Error"));
    EXPECT_EQ(engine->Track(1), nullptr);
    // The stream goes on into its one track.
    ASSERT_TRUE(rig.RunUntil([&] { return events.Has(E::kEvBuffered); }));
    EXPECT_NE(engine->Track(0), nullptr);

    events.Clear();
    TmxMediaInfo info{};
    info.audioCodec = kTmxAudioUnsupported;
    engine->OnDemuxMediaInfo(&info);
    EXPECT_EQ(events.Codes(), std::vector<int>{E::kEvUnsupported});
}

TEST_F(Engine, ATrackNothingDecodesIsDroppedSoTheOtherTrackPlaysToTheEnd)
{
    // H.264 video has no decoder under video decoding selector 4. Its track takes its packets and
    // drops them; a track left waiting for a decoder would stop the clock at its first tick and
    // fill the shared pool, and the sound would never play.
    QByteArray expected;
    const QString amr = rig.folder.FilePath("tone.amr");
    // 100 frames of 20 ms give 2 s of sound, the same length as the video made below.
    ASSERT_TRUE(tmxengine::MakeAmr(amr, 100, &expected));
    std::string error;
    const QString clip = rig.folder.FilePath("clip.3gp");
    ASSERT_TRUE(tmxengine::Make3gp(clip, amr, "libx264", 2, &error)) << error;
    // OpenFile would apply the plain configuration, so its steps are spelled out here with the
    // changed decoder selector.
    TmxConfig config = tmxengine::PlayConfig();
    config.field[kTmxCfgVideoDecode] = 4;
    ASSERT_EQ(engine->SetConfigInfo(&config), 0);
    ASSERT_EQ(engine->Open(("file://" + clip).toUtf8().constData()), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return events.Has(E::kEvMediaInfo) || events.Has(E::kEvClosed); }));
    PlayToEnd();
    // Either index will do: the test does not depend on which number the video track gets.
    EXPECT_TRUE(engine->Discarding(0) || engine->Discarding(1));
    EXPECT_EQ(engine->PlayTime(), 2000);
    ASSERT_EQ(engine->Close(), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return events.Has(E::kEvClosed); }));
    const QByteArray played = rig.Played();
    EXPECT_GE(played.size(), expected.size() - 8000 * 2 / 4);
    EXPECT_TRUE(played == expected.left(played.size()));
}

TEST_F(Engine, PauseStopsTheClockAndPlayGoesOnFromThere)
{
    QByteArray expected;
    std::string error;
    const QString wav = rig.folder.FilePath("tone.wav");
    ASSERT_TRUE(tmxengine::MakeWav(wav, 8000, 1, 3, &expected, &error)) << error;
    OpenFile(wav);
    ASSERT_TRUE(rig.RunUntil([&] { return events.Has(E::kEvBuffered); }));
    ASSERT_EQ(engine->Play(), 0);
    EXPECT_EQ(engine->Play(), 1);  // not Ready any more
    ASSERT_TRUE(rig.RunUntil([&] { return engine->PlayTime() >= 1000; }));
    EXPECT_EQ(engine->State(), E::kPlaying);
    ASSERT_EQ(engine->Pause(), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return events.Has(E::kEvPlayStopped); }));
    EXPECT_EQ(engine->State(), E::kReady);
    const int32_t paused = engine->PlayTime();
    rig.Run(500);
    // The 500 ms run above is 100 clock steps; the play time must not have taken in any of them.
    EXPECT_EQ(engine->PlayTime(), paused);
    ASSERT_EQ(engine->Play(), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return events.Has(E::kEvPlayEnded); }));
    // The recorder was not cleared, so this counts the first start and the one after the pause.
    EXPECT_EQ(events.Count(E::kEvPlayStarted), 2);
    EXPECT_EQ(engine->PlayTime(), 3000);
}

TEST(EngineInterface, NullEnginesAndTheVersion)
{
    EXPECT_EQ(TmxRelease(nullptr), 2);
    TmxEngine* none = nullptr;
    EXPECT_EQ(TmxRelease(&none), 2);
    EXPECT_EQ(TmxOpen(nullptr, "file:///x.wav"), 1);
    EXPECT_EQ(TmxOpenOverProxy(nullptr, "file:///x.wav", nullptr, 80), 1);
    EXPECT_EQ(TmxGetPlayTime(nullptr), 0);
    EXPECT_EQ(TmxGetRealBandwidth(nullptr), 0);
    // Starts as a non-null pointer, so finding null afterwards proves that the call wrote to it.
    int32_t* levels = reinterpret_cast<int32_t*>(&none);
    EXPECT_EQ(TmxGetSpectrum(nullptr, &levels), 1);
    EXPECT_EQ(levels, nullptr);
    TmxVersion version{};
    EXPECT_EQ(TmxGetAPIVersion(&version), &version);
    EXPECT_EQ(version.major, 1u);
    EXPECT_EQ(version.minor, 1u);
    EXPECT_EQ(version.build, 902u);
}

TEST_F(Engine, VideoWithoutALiveWindowFailsItsOutputUnlessOnlyFramesAreReported)
{
    QByteArray expected;
    const QString amr = rig.folder.FilePath("tone.amr");
    ASSERT_TRUE(tmxengine::MakeAmr(amr, 50, &expected));
    std::string error;
    const QString clip = rig.folder.FilePath("clip.3gp");
    ASSERT_TRUE(tmxengine::Make3gp(clip, amr, "libx264", 1, &error)) << error;
    int32_t unknown = -424242;  // no sink knows it
    const struct
    {
        const char* what;
        int32_t* window;
        int mode;
        bool plays;
    } cases[] = {
        {"no window", nullptr, 1, false},
        {"a handle that names no window", &unknown, 1, false},
        {"frames reported to the host, none drawn", nullptr, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        events.Clear();
        // The new engine is constructed before the assignment destroys the previous one. The rig's
        // server pointer follows the latest timer server made through the set-up, so the waits
        // below advance that one.
        engine = std::make_unique<TesmoEngine>(&Recorder::Take, &events, &rig.setup);
        TmxConfig config = tmxengine::PlayConfig();
        config.window = c.window;
        config.field[kTmxCfgVideoRender] = c.mode;
        ASSERT_EQ(engine->SetConfigInfo(&config), 0);
        ASSERT_EQ(engine->Open(("file://" + clip).toUtf8().constData()), 0);
        if (!c.plays) {
            // The test does not call Close in these cases: the engine has to shut down by itself
            // once its video output fails.
            ASSERT_TRUE(rig.RunUntil([&] { return events.Has(E::kEvClosed); }));
            EXPECT_TRUE(events.Has(E::kEvVideoOutFailed));
            continue;
        }
        PlayToEnd();
        EXPECT_FALSE(events.Has(E::kEvVideoOutFailed));
        EXPECT_GE(events.Count(E::kEvVideoFrame), 13);  // 15 pictures, some late ones skipped
        uint8_t* frame = nullptr;
        int length = 0;
        EXPECT_EQ(engine->GetFrame(&frame, &length), 0);
        // Four bytes a pixel, matching the kTmxRgb32 colour space of PlayConfig: 307200 bytes for
        // 320x240.
        EXPECT_EQ(length, 320 * 240 * 4);
    }
}
