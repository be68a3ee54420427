/*
 * Drives the player through its C interface, from refused calls to whole plays, and compares what
 * comes out with reference decodes. Calls return 0 when accepted and 1 when refused; an accepted
 * one may finish later, so tests wait in the rig's RunUntil for a user code, a state or a play
 * time. The Recorder gathers the codes, the rig's sink file holds the sound played, and
 * Md5VideoRenderer lists the pictures drawn. Codes and pictures pile up until cleared, so a test
 * that plays more than once clears the codes before each new start.
 */
#include "media/vidora/Interface/Engine/TmxEngineApi.h"
#include "tests/media/vidora/Interface/Engine/TmxEngineRig.h"
#include "tests/media/vidora/codecs/mpegaudio/MpaTestStreams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tmxengine::Recorder;
using tmxengine::Rig;

namespace {

// gtest builds a new fixture for each test, so rig, recorder and player start fresh. The renderer
// factory and the list of drawn pictures are static and outlive it: TearDown resets the first, and
// the tests that draw clear the second.
class Player : public ::testing::Test
{
protected:
    // A failed assertion here skips the test body but not TearDown, which is why TearDown must
    // cope with a null player.
    void SetUp() override
    {
        player = TmxMediaPlayerCreateWith(&Recorder::Take, &codes, &rig.setup);
        ASSERT_NE(player, nullptr);
        config = tmxengine::PlayConfig();
        ASSERT_EQ(TmxMediaPlayer_SetConfig(player, &config), 0);
    }
    void TearDown() override
    {
        // Comes before the null check, so the factory is reset even when no player was made and
        // the next test does not inherit it.
        TmxSetVideoRendererFactory(nullptr);
        if (!player)
            return;
        // A player still open closes first: Release waits for the close, which the manual clock
        // must carry out.
        if (TmxMediaPlayer_Stop(player) == 0)
            rig.RunUntil([&] { return codes.Has(kTmxUserClosed); });
        EXPECT_EQ(TmxMediaPlayer_Release(&player), 0);
        EXPECT_EQ(player, nullptr);
    }
    // Position -1 means that no position is asked for. The assertions return from this helper
    // alone: after a refused call the test carries on to its next wait.
    void Start(const QString& path, int position = -1)
    {
        ASSERT_EQ(TmxMediaPlayer_SetUrl(player, ("file://" + path).toUtf8().constData()), 0);
        ASSERT_EQ(TmxMediaPlayer_SetBuffTime(player, 300), 0);
        ASSERT_EQ(TmxMediaPlayer_Start(player, position), 0);
    }
    // Also used after a play has reached its end, where the state is already Stopped but the media
    // is still open. So the wait is for the closed code; the state would not tell the two apart.
    void Stop()
    {
        ASSERT_EQ(TmxMediaPlayer_Stop(player), 0);
        ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserClosed); }));
        EXPECT_EQ(TmxMediaPlayerState(player), kTmxPlayerStopped);
    }
    uint32_t State() { return TmxMediaPlayerState(player); }

    // The player is given pointers to rig.setup and codes, so both must outlive it: TearDown
    // releases it before the members are destroyed.
    Rig rig;
    Recorder codes;
    TmxConfig config{};
    TmxMediaPlayer* player = nullptr;
};

}  // namespace

TEST_F(Player, RefusesWhatCannotStartAndKeepsItsBufferTime)
{
    EXPECT_EQ(TmxMediaPlayer_Start(player, -1), 1);  // no URL yet
    EXPECT_EQ(TmxMediaPlayer_SetUrl(player, ""), 1);
    // Accepted although no such file exists: SetUrl does not report that. A missing file shows up
    // after Start, as kTmxUserNotFound.
    EXPECT_EQ(TmxMediaPlayer_SetUrl(player, "file:///nowhere/x.wav"), 0);
    // With a URL now set, the position alone is the reason for the refusal: -1 is the lowest value
    // Start takes.
    EXPECT_EQ(TmxMediaPlayer_Start(player, -2), 1);
    EXPECT_EQ(TmxMediaPlayerBufferTime(player), 3000);
    EXPECT_EQ(TmxMediaPlayer_SetBuffTime(player, 0), 1);
    EXPECT_EQ(TmxMediaPlayer_SetBuffTime(player, -3), 1);
    // The refused 0 and -3 must leave the earlier value standing, not clear or clamp it.
    EXPECT_EQ(TmxMediaPlayerBufferTime(player), 3000);
    EXPECT_EQ(TmxMediaPlayer_Seek(player, 0), 1);  // Created
    EXPECT_EQ(TmxMediaPlayer_Pause(player), 1);    // the engine is not playing
    EXPECT_EQ(State(), kTmxPlayerCreated);
    EXPECT_TRUE(codes.Codes().empty());

    TmxMediaPlayer* none = nullptr;
    // Two different nulls: no place to read the player from, and a place that holds no player.
    // Both are refused.
    EXPECT_EQ(TmxMediaPlayer_Release(nullptr), 1);
    EXPECT_EQ(TmxMediaPlayer_Release(&none), 1);
    EXPECT_EQ(TmxMediaPlayer_Start(nullptr, -1), 1);
    EXPECT_EQ(TmxMediaPlayer_GetPlayTime(nullptr), 1);
    EXPECT_EQ(TmxMediaPlayer_SetConfig(player, nullptr), 1);
}

// One player goes through all four files in turn, so each case also shows that the failure before
// it left the player able to start.
TEST_F(Player, BadFilesAreRefusedAndThePlayerCanStartAgain)
{
    mireltest::TempFolder folder;
    const QString garbage = folder.FilePath("garbage.mp4");
    QByteArray bytes(64 * 1024, 0);
    // A fixed formula gives the same garbage on every run: byte 1 is 7919 >> 3 = 989, cut to 221.
    // At the last index, 65535, the product is about 519 million, which still fits an int.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7919) >> 3);
    ASSERT_TRUE(tmxengine::WriteFile(garbage, bytes));
    const QString text = folder.FilePath("text.wav");
    ASSERT_TRUE(tmxengine::WriteFile(text, QByteArray(20000, 'a')));
    const QString odd = folder.FilePath("clip.xyz");
    ASSERT_TRUE(tmxengine::WriteFile(odd, QByteArray(20000, 'a')));
    const struct
    {
        QString path;
        std::vector<int> first;  // any of these user codes ends the attempt
    } cases[] = {
        {folder.FilePath("missing.wav"), {kTmxUserNotFound}},
        {odd, {kTmxUserUnsupported, kTmxUserOpenFailed}},
        {garbage, {kTmxUserUnsupported, kTmxUserOpenFailed, kTmxUserError}},
        {text, {kTmxUserUnsupported, kTmxUserOpenFailed, kTmxUserError}},
    };
    for (const auto& c : cases) {
        // Without this, a code left from the previous file could satisfy the wait below before
        // this file has been tried.
        codes.Clear();
        Start(c.path);
        const auto failed = [&] {
            for (int code : codes.Codes()) {
                if (std::find(c.first.begin(), c.first.end(), code) != c.first.end())
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(rig.RunUntil(failed, 60000)) << c.path.toStdString();
        EXPECT_FALSE(codes.Has(kTmxUserComplete)) << c.path.toStdString();
        // Closed by the engine (or closed now): back where a new start opens again.
        if (TmxMediaPlayer_Stop(player) == 0) {
            ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserClosed); }));
        }
        // Lets the clock run on before the state is read, for the case where Stop was refused and
        // no closed code was awaited.
        rig.Run(100);
        EXPECT_TRUE(State() == kTmxPlayerCreated || State() == kTmxPlayerStopped) << c.path.toStdString();
    }
}

TEST_F(Player, A3gpPlaysItsPicturesAndSoundAsTheReferenceDecodesThem)
{
    QByteArray expected;
    const QString amr = rig.folder.FilePath("tone.amr");
    ASSERT_TRUE(tmxengine::MakeAmr(amr, 150, &expected));  // 3 s
    std::string error;
    const QString clip = rig.folder.FilePath("clip.3gp");
    ASSERT_TRUE(tmxengine::Make3gp(clip, amr, "libx264", 3, &error)) << error;
    const std::vector<std::string> frames = tmxmedia::FrameMd5s(
        tmxmedia::Ffmpeg({"-i", clip, "-map", "0:v", "-f", "framemd5", "-pix_fmt", "yuv420p", "-"}, &error));
    ASSERT_TRUE(error.empty()) << error;
    // 3 s at 15 pictures a second.
    ASSERT_EQ(frames.size(), 45u);
    tmxengine::Md5VideoRenderer::Drawn().clear();
    TmxSetVideoRendererFactory(&tmxengine::Md5VideoRenderer::Make);

    Start(clip);
    // Waiting for the error code as well ends a failed play at once, and the checks below then
    // name the cause.
    ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserComplete) || codes.Has(kTmxUserError); }));
    const std::vector<int> got = codes.Codes();
    ASSERT_FALSE(got.empty());
    // Buffering reports (15) may come first; playback starts with 16, whole seconds (19) follow,
    // and the end is 14.
    const auto full = std::find(got.begin(), got.end(), kTmxUserBufferFull);
    ASSERT_NE(full, got.end());
    // Whatever comes before the first buffer-full code must be a buffering report, so no second,
    // end or error code can precede playback.
    for (auto it = got.begin(); it != full; ++it)
        EXPECT_EQ(*it, kTmxUserBuffering);
    EXPECT_EQ(std::find(got.begin(), full, kTmxUserSecond), full);
    EXPECT_EQ(got.back(), kTmxUserComplete);
    EXPECT_EQ(codes.Count(kTmxUserComplete), 1);
    EXPECT_FALSE(codes.Has(kTmxUserError));
    EXPECT_EQ(State(), kTmxPlayerStopped);
    EXPECT_EQ(TmxMediaPlayerBufferTime(player), 3000);  // back to the creation value
    EXPECT_EQ(TmxMediaPlayer_GetPlayTime(player), 3000);
    TmxMediaInfo media{};
    ASSERT_EQ(TmxMediaPlayer_GetMediaInfo(player, &media), 0);
    EXPECT_EQ(media.videoCodec, static_cast<int32_t>(kTmxVideoH264));
    EXPECT_EQ(media.audioCodec, static_cast<int32_t>(kTmxAudioAmrNb));

    // Every picture on time up to the last one, which is ffmpeg's last frame.
    const std::vector<std::string>& drawn = tmxengine::Md5VideoRenderer::Drawn();
    ASSERT_FALSE(drawn.empty());
    // Up to two pictures may be missing, so 43 of 45 are enough, but the last one must be among
    // those drawn.
    EXPECT_GE(drawn.size(), frames.size() - 2);
    EXPECT_EQ(drawn.back(), frames.back())
        << "drawn " << drawn.size() << ", last is frame "
        << (std::find(frames.begin(), frames.end(), drawn.back()) - frames.begin());
    Stop();
    const QByteArray played = rig.Played();
    // 8000 * 2 / 4 is 4000 bytes, a quarter of a second of 16-bit mono at 8000 Hz: of the 48000
    // bytes in 3 s at least 44000 must arrive.
    EXPECT_GE(played.size(), expected.size() - 8000 * 2 / 4);
    // Also the upper limit: left() returns no more than expected holds, so a longer output
    // compares unequal.
    EXPECT_TRUE(played == expected.left(played.size()));
}

TEST_F(Player, AnMp4PlaysItsPicturesAndItsAacSound)
{
    // H.264 with AAC, interleaved (encoded, then copied with the index first).
    std::string error;
    const QString raw = rig.folder.FilePath("raw.mp4");
    const QString clip = rig.folder.FilePath("clip.mp4");
    tmxmedia::Ffmpeg({"-f",   "lavfi",   "-i",         "testsrc2=size=320x240:rate=15:duration=2",
                      "-f",   "lavfi",   "-i",         "sine=frequency=440:sample_rate=44100:duration=2",
                      "-c:v", "libx264", "-profile:v", "baseline",
                      "-g",   "15",      "-pix_fmt",   "yuv420p",
                      "-c:a", "aac",     "-b:a",       "64k",
                      raw},
                     &error);
    ASSERT_TRUE(error.empty()) << error;
    tmxmedia::Ffmpeg({"-i", raw, "-c", "copy", "-movflags", "+faststart", clip}, &error);
    ASSERT_TRUE(error.empty()) << error;
    const std::vector<std::string> frames = tmxmedia::FrameMd5s(
        tmxmedia::Ffmpeg({"-i", clip, "-map", "0:v", "-f", "framemd5", "-pix_fmt", "yuv420p", "-"}, &error));
    ASSERT_EQ(frames.size(), 30u);
    tmxengine::Md5VideoRenderer::Drawn().clear();
    TmxSetVideoRendererFactory(&tmxengine::Md5VideoRenderer::Make);

    Start(clip);
    ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserComplete) || codes.Has(kTmxUserError); }));
    EXPECT_FALSE(codes.Has(kTmxUserError));
    EXPECT_GE(rig.devices.load(), 1);
    Stop();
    EXPECT_GT(rig.Played().size(), 0);
    const std::vector<std::string>& drawn = tmxengine::Md5VideoRenderer::Drawn();
    // Fatal, because back() and front() below need a list that is not empty. With 30 frames the
    // bound is 28.
    ASSERT_GE(drawn.size(), frames.size() - 2);
    EXPECT_EQ(drawn.back(), frames.back());
    EXPECT_EQ(drawn.front(), frames.front());
}

TEST_F(Player, PausesResumesAndSeeksToTheMiddle)
{
    QByteArray expected;
    const QString amr = rig.folder.FilePath("tone.amr");
    ASSERT_TRUE(tmxengine::MakeAmr(amr, 200, &expected));  // 4 s
    Start(amr);
    ASSERT_TRUE(rig.RunUntil([&] { return State() == kTmxPlayerPlaying; }));
    ASSERT_TRUE(rig.RunUntil([&] { return TmxMediaPlayer_GetPlayTime(player) >= 1000; }));
    ASSERT_EQ(TmxMediaPlayer_Pause(player), 0);
    // Pause only asks; the play time is read once the state has changed, or it could still move.
    ASSERT_TRUE(rig.RunUntil([&] { return State() == kTmxPlayerPaused; }));
    const int paused = TmxMediaPlayer_GetPlayTime(player);
    // Moves the clock a full second with nothing to wait for, so a play time that still ran would
    // show.
    rig.Run(1000);
    EXPECT_EQ(TmxMediaPlayer_GetPlayTime(player), paused);
    EXPECT_FALSE(codes.Has(kTmxUserComplete));

    // On a paused player Start resumes: the play time must go on past the value it was paused at.
    ASSERT_EQ(TmxMediaPlayer_Start(player, -1), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return State() == kTmxPlayerPlaying; }));
    ASSERT_TRUE(rig.RunUntil([&] { return TmxMediaPlayer_GetPlayTime(player) > paused + 300; }));

    // Beyond the duration or negative: refused without asking the engine.
    TmxMediaInfo media{};
    ASSERT_EQ(TmxMediaPlayer_GetMediaInfo(player, &media), 0);
    EXPECT_NEAR(media.durationMs, 4000, 20);
    EXPECT_EQ(TmxMediaPlayer_Seek(player, media.durationMs + 1), 1);
    EXPECT_EQ(TmxMediaPlayer_Seek(player, -1), 1);
    EXPECT_EQ(TmxMediaPlayer_Seek(player, 2500), 0);
    ASSERT_TRUE(rig.RunUntil([&] {
        const int t = TmxMediaPlayer_GetPlayTime(player);
        return State() == kTmxPlayerPlaying && t >= 2500 && t < 3200;
    }));
    ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserComplete); }));
    EXPECT_FALSE(codes.Has(kTmxUserError));
    // Compared with the reported duration and not with 4000, since that duration is itself only
    // near 4000.
    EXPECT_EQ(TmxMediaPlayer_GetPlayTime(player), media.durationMs);
}

TEST_F(Player, StopWhilePlayingClosesAndStartOpensTheSameUrlAgain)
{
    QByteArray expected;
    const QString amr = rig.folder.FilePath("tone.amr");
    ASSERT_TRUE(tmxengine::MakeAmr(amr, 100, &expected));
    Start(amr);
    ASSERT_TRUE(rig.RunUntil([&] { return State() == kTmxPlayerPlaying; }));
    ASSERT_EQ(TmxMediaPlayer_Stop(player), 0);
    EXPECT_EQ(TmxMediaPlayer_Stop(player), 1);  // already on its way
    ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserClosed); }));
    EXPECT_EQ(State(), kTmxPlayerStopped);
    EXPECT_FALSE(codes.Has(kTmxUserError));
    EXPECT_EQ(TmxMediaPlayer_GetBuffTime(player), 0);

    codes.Clear();
    ASSERT_EQ(TmxMediaPlayer_SetBuffTime(player, 300), 0);
    // No SetUrl here: the URL outlives the stop. The buffer time does not, so it is set again
    // above.
    ASSERT_EQ(TmxMediaPlayer_Start(player, -1), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserComplete); }));
    TmxMediaInfo media{};
    TmxMediaPlayer_GetMediaInfo(player, &media);
    EXPECT_NEAR(media.durationMs, 2000, 10);  // estimated from the first bytes the source delivers
    EXPECT_EQ(TmxMediaPlayer_GetPlayTime(player), media.durationMs);
}

TEST_F(Player, MpegAudioFilesPlayTheirSoundAsTheReferenceDecodesIt)
{
    // Each layer is tried at an MPEG-1 rate (48000, 44100) and at 22050, one of the lower rates
    // MPEG-2 adds.
    const struct
    {
        int layer;
        int rate;
        int channels;
        int kbps;
    } cases[] = {{2, 48000, 2, 192}, {2, 22050, 1, 64}, {3, 44100, 2, 128}, {3, 22050, 2, 64}};
    for (const auto& c : cases) {
        const std::string what = "Layer " + std::to_string(c.layer) + ", " + std::to_string(c.rate) +
                                 " Hz, " + std::to_string(c.channels) + " channels";
        const QString path = rig.folder.FilePath(QString("tone%1.mp%2").arg(c.rate).arg(c.layer));
        std::string error;
        if (c.layer == 2)
            ASSERT_TRUE(mpatest::EncodeMp2(path, c.rate, c.channels, c.kbps, 3.0, &error)) << error;
        else
            ASSERT_TRUE(mpatest::EncodeMp3(path, c.rate, c.channels, 3.0,
                                           {"-m", "j", "-b", QString::number(c.kbps)}, &error))
                << error;
        const std::vector<int16_t> reference =
            mpatest::ReferenceDecode(path, c.layer == 2 ? "mp2float" : "mp3float", &error);
        ASSERT_TRUE(error.empty()) << error;
        QProcess probe;
        probe.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
        ASSERT_TRUE(probe.waitForFinished(60000));
        const double probedMs = probe.readAllStandardOutput().trimmed().toDouble() * 1000;
        // Catches a failed probe too: output that is not a number converts to 0.
        ASSERT_GT(probedMs, 2900) << what;

        codes.Clear();
        // Removes the previous case's sound, which would otherwise be read as this one's if the
        // play wrote nothing.
        QFile::remove(QString::fromStdString(rig.sinkPath));
        Start(path);
        ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserComplete) || codes.Has(kTmxUserError); }))
            << what;
        EXPECT_FALSE(codes.Has(kTmxUserError)) << what;
        TmxMediaInfo media{};
        ASSERT_EQ(TmxMediaPlayer_GetMediaInfo(player, &media), 0);
        EXPECT_EQ(media.audioCodec, static_cast<int32_t>(kTmxAudioMpeg));
        EXPECT_EQ(media.sampleRate, c.rate);
        EXPECT_EQ(media.channels, c.channels);
        EXPECT_NEAR(media.durationMs, probedMs, 2) << what;
        Stop();
        const std::vector<int16_t> played = mpatest::AsSamples(rig.Played());
        // All of the sound but what the end of playback may cut, sample for sample.
        EXPECT_GE(played.size() + static_cast<size_t>(c.rate * c.channels / 4), reference.size()) << what;
        EXPECT_LE(played.size(), reference.size()) << what;
        // The reference comes from ffmpeg's float decoders, so the difference is bounded instead
        // of asking for equal samples as the AMR tests do.
        const mpatest::Accuracy a = mpatest::Compare(played, reference);
        EXPECT_LT(a.rms, 0.29) << what;
        EXPECT_LE(a.max, 2) << what;
    }
}

TEST_F(Player, StartAfterTheEndPlaysTheMediaAgain)
{
    QByteArray expected;
    const QString amr = rig.folder.FilePath("tone.amr");
    ASSERT_TRUE(tmxengine::MakeAmr(amr, 100, &expected));  // 2 s
    // Expects the codes to be cleared before the start it follows: a kTmxUserComplete left from an
    // earlier round would end the wait at once.
    const auto playsToTheEnd = [&](int round) {
        ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserComplete) || codes.Has(kTmxUserError); }))
            << "round " << round;
        const std::vector<int> got = codes.Codes();
        EXPECT_FALSE(codes.Has(kTmxUserError)) << "round " << round;
        EXPECT_FALSE(codes.Has(kTmxUserClosed)) << "round " << round;  // no close the user sees
        const auto full = std::find(got.begin(), got.end(), kTmxUserBufferFull);
        EXPECT_NE(full, got.end()) << "round " << round;
        EXPECT_EQ(got.back(), kTmxUserComplete) << "round " << round;
        EXPECT_EQ(State(), kTmxPlayerStopped) << "round " << round;
        TmxMediaInfo media{};
        TmxMediaPlayer_GetMediaInfo(player, &media);
        EXPECT_NEAR(media.durationMs, 2000, 10) << "round " << round;
        EXPECT_EQ(TmxMediaPlayer_GetPlayTime(player), media.durationMs) << "round " << round;
        // The sink (a new device for every play) received the whole sound of this play.
        const QByteArray played = rig.Played();
        EXPECT_GE(played.size(), expected.size() - 8000 * 2 / 4) << "round " << round;
        EXPECT_TRUE(played == expected.left(played.size())) << "round " << round;
    };
    Start(amr);
    playsToTheEnd(1);
    ASSERT_EQ(rig.devices.load(), 1);

    codes.Clear();
    // Needed again for each play that wants 300, as reaching the end puts the buffer time back to
    // its creation value.
    ASSERT_EQ(TmxMediaPlayer_SetBuffTime(player, 300), 0);
    ASSERT_EQ(TmxMediaPlayer_Start(player, -1), 0);
    EXPECT_EQ(TmxMediaPlayer_Start(player, -1), 0);  // a second start while it reopens changes nothing
    playsToTheEnd(2);
    EXPECT_EQ(rig.devices.load(), 2);

    // A position given to the restart is where the play begins.
    codes.Clear();
    ASSERT_EQ(TmxMediaPlayer_Start(player, 1500), 0);
    // Keeps the first play time above 0 seen while Playing; -1 means none yet, and would fail the
    // check against 1400 below.
    int first = -1;
    ASSERT_TRUE(rig.RunUntil([&] {
        const int t = TmxMediaPlayer_GetPlayTime(player);
        if (first < 0 && State() == kTmxPlayerPlaying && t > 0)
            first = t;
        return codes.Has(kTmxUserComplete) || codes.Has(kTmxUserError);
    }));
    EXPECT_FALSE(codes.Has(kTmxUserError));
    EXPECT_GE(first, 1400);
    EXPECT_GE(TmxMediaPlayer_GetPlayTime(player), 2000);
    const QByteArray tail = rig.Played();
    EXPECT_GT(tail.size(), 0);
    // From 1500 of 2000 ms about 8000 of the 32000 bytes remain. The limit of 16000 leaves room
    // for that but not for a play from the beginning.
    EXPECT_LE(tail.size(), expected.size() / 2);

    // A stop while the restart's close is on its way ends as that stop.
    codes.Clear();
    ASSERT_EQ(TmxMediaPlayer_Start(player, -1), 0);
    ASSERT_EQ(TmxMediaPlayer_Stop(player), 0);
    EXPECT_EQ(TmxMediaPlayer_Stop(player), 1);
    ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserClosed); }));
    // Gives a restart that survived the stop time to show itself in the state or the codes.
    rig.Run(500);
    EXPECT_EQ(State(), kTmxPlayerStopped);
    EXPECT_FALSE(codes.Has(kTmxUserError));
    EXPECT_FALSE(codes.Has(kTmxUserComplete));
    EXPECT_EQ(TmxMediaPlayer_GetBuffTime(player), 0);
}
