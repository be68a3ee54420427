// The player end to end into a real window under a private X server: ffmpeg-made clips (3GP with
// H.264 and AMR-NB, MP4, MPEG-TS and FLV with H.264 and AAC) play through the player interface on the
// manual clock into a native QWidget named by its winId(), painted by the program's video windows;
// a TMXM stream written from the 3GP by the test's writer plays picture and sound, and a seek in it
// lands on the nearer index entry.
// Every picture that reaches the window is one of ffmpeg's decode in the engine's colours, in
// order, up to the last; the X window shows the last one at its place; the 3GP's sound in the file
// sink is ffmpeg's decode of its AMR track. Pause, resume and a seek to the middle work on the same
// file, and releasing the player leaves no thread behind.
#include "tests/media/vidora/Interface/Engine/TmxWindowRig.h"

#include <QtCore/QProcess>

using tmxengine::Rig;
using tmxwindow::ShowsTheReferenceInOrder;

namespace {

class WindowPlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.Open(&rig.setup));
        player = window.player;
    }
    void TearDown() override
    {
        window.Close([&](const std::function<bool()>& done) { return rig.RunUntil(done); });
    }
    void PlayToTheEnd(const QString& path)
    {
        ASSERT_TRUE(window.Start(("file://" + path).toStdString()));
        ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserComplete) || codes.Has(kTmxUserError); }));
        EXPECT_FALSE(codes.Has(kTmxUserError));
    }
    void ExpectTheWindowShows(const std::vector<uint8_t>& last, int width, int height)
    {
        window.ExpectTheWindowShows(last, width, height);
    }

    Rig rig;
    tmxwindow::WindowRig window;
    tmxengine::Recorder& codes = window.codes;
    std::unique_ptr<videowindow::OffscreenWindow>& tee = window.tee;
    TmxMediaPlayer* player = nullptr;
};

TEST_F(WindowPlay, A3gpPlaysIntoTheWindowAndPausesResumesAndSeeks)
{
    QByteArray expected;
    const QString amr = rig.folder.FilePath("tone.amr");
    ASSERT_TRUE(tmxengine::MakeAmr(amr, 250, &expected));  // 5 s
    std::string error;
    const QString clip = rig.folder.FilePath("clip.3gp");
    ASSERT_TRUE(tmxengine::Make3gp(clip, amr, "libx264", 5, &error)) << error;
    const tmxmedia::ReferenceFrames reference = tmxmedia::ConvertedFrames(clip, 320, 240, &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(reference.crcs.size(), 75u);

    PlayToTheEnd(clip);
    TmxMediaInfo media{};
    ASSERT_EQ(TmxMediaPlayer_GetMediaInfo(player, &media), 0);
    EXPECT_EQ(TmxMediaPlayer_GetPlayTime(player), media.durationMs);
    EXPECT_TRUE(ShowsTheReferenceInOrder(tee->Crcs(), reference.crcs));
    ExpectTheWindowShows(reference.last, 320, 240);
    const QByteArray played = rig.Played();
    EXPECT_GE(played.size(), expected.size() - 8000 * 2 / 4);
    EXPECT_TRUE(played == expected.left(played.size()));

    // Closed and started again: paused, the clock and the pictures hold; resumed, they go on; a
    // seek lands in the middle.
    ASSERT_EQ(TmxMediaPlayer_Stop(player), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserClosed); }));
    codes.Clear();
    ASSERT_EQ(TmxMediaPlayer_SetBuffTime(player, 300), 0);
    ASSERT_EQ(TmxMediaPlayer_Start(player, -1), 0);
    ASSERT_TRUE(rig.RunUntil(
        [&] {
            const int t = TmxMediaPlayer_GetPlayTime(player);
            return TmxMediaPlayerState(player) == kTmxPlayerPlaying && t >= 1000 && t < 4000;
        },
        30000))
        << "state " << TmxMediaPlayerState(player) << " at " << TmxMediaPlayer_GetPlayTime(player);
    ASSERT_EQ(TmxMediaPlayer_Pause(player), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return TmxMediaPlayerState(player) == kTmxPlayerPaused; }));
    const int paused = TmxMediaPlayer_GetPlayTime(player);
    const int drawn = tee->Count();
    rig.Run(1000);
    EXPECT_EQ(TmxMediaPlayer_GetPlayTime(player), paused);
    EXPECT_EQ(tee->Count(), drawn);
    ASSERT_EQ(TmxMediaPlayer_Start(player, -1), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return TmxMediaPlayer_GetPlayTime(player) > paused + 300; }));
    EXPECT_GT(tee->Count(), drawn);
    ASSERT_EQ(TmxMediaPlayer_Seek(player, 2500), 0);
    ASSERT_TRUE(rig.RunUntil([&] {
        const int t = TmxMediaPlayer_GetPlayTime(player);
        return TmxMediaPlayerState(player) == kTmxPlayerPlaying && t >= 2000 && t < 3200;
    }));
    ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserComplete); }));
    EXPECT_FALSE(codes.Has(kTmxUserError));
    EXPECT_EQ(tee->Crcs().back(), reference.crcs.back());
    ExpectTheWindowShows(reference.last, 320, 240);
}

TEST_F(WindowPlay, ATmxmStreamPlaysPictureAndSoundAndSeeksToTheNearerIndexEntry)
{
    QByteArray expected;
    const QString amr = rig.folder.FilePath("tone.amr");
    ASSERT_TRUE(tmxengine::MakeAmr(amr, 250, &expected));
    std::string error;
    const QString source = rig.folder.FilePath("clip.3gp");
    ASSERT_TRUE(tmxengine::Make3gp(source, amr, "libx264", 5, &error)) << error;
    const tmxmedia::ReferenceFrames reference = tmxmedia::ConvertedFrames(source, 320, 240, &error);
    ASSERT_TRUE(error.empty()) << error;
    const QString clip = rig.folder.FilePath("clip.tmxm");
    QProcess mux;
    mux.start(TMXM_MUX, {source, clip});
    ASSERT_TRUE(mux.waitForFinished(60000));
    ASSERT_EQ(mux.exitCode(), 0) << mux.readAllStandardError().toStdString();

    PlayToTheEnd(clip);
    EXPECT_TRUE(ShowsTheReferenceInOrder(tee->Crcs(), reference.crcs));
    ExpectTheWindowShows(reference.last, 320, 240);
    const QByteArray played = rig.Played();
    EXPECT_GE(played.size(), expected.size() - 8000 * 2 / 4);
    EXPECT_TRUE(played == expected.left(played.size()));

    // Key frames every second: 2700 ms lands on the entry at 3000, the pictures from there on.
    ASSERT_EQ(TmxMediaPlayer_Stop(player), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserClosed); }));
    codes.Clear();
    ASSERT_EQ(TmxMediaPlayer_SetBuffTime(player, 300), 0);
    ASSERT_EQ(TmxMediaPlayer_Start(player, -1), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return TmxMediaPlayerState(player) == kTmxPlayerPlaying; }));
    const size_t before = tee->Crcs().size();
    ASSERT_EQ(TmxMediaPlayer_Seek(player, 2700), 0);
    ASSERT_TRUE(rig.RunUntil([&] {
        return TmxMediaPlayerState(player) == kTmxPlayerPlaying && tee->Crcs().size() > before + 2 &&
               TmxMediaPlayer_GetPlayTime(player) >= 2700;
    }));
    EXPECT_GE(TmxMediaPlayer_GetPlayTime(player), 3000);
    std::vector<uint32_t> after = tee->Crcs();
    after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before));
    const auto first = std::find(after.begin(), after.end(), reference.crcs[45]);
    EXPECT_NE(first, after.end()) << "the picture at 3000 ms is not drawn after the seek";
    for (size_t i = 30; i < 45; ++i)
        EXPECT_EQ(std::find(first, after.end(), reference.crcs[i]), after.end()) << "picture " << i;
}

struct Container
{
    const char* name;
    const char* format;
};

class WindowPlayContainers : public WindowPlay, public ::testing::WithParamInterface<Container>
{
};

TEST_P(WindowPlayContainers, PlaysToTheEndShowingFfmpegsPictures)
{
    const Container c = GetParam();
    std::string error;
    const QString clip = rig.folder.FilePath(QString("clip.") + c.name);
    tmxmedia::Ffmpeg({"-f",   "lavfi",   "-i",         "testsrc2=size=320x240:rate=15:duration=5",
                      "-f",   "lavfi",   "-i",         "sine=frequency=440:sample_rate=44100:duration=5",
                      "-c:v", "libx264", "-profile:v", "baseline",
                      "-g",   "15",      "-pix_fmt",   "yuv420p",
                      "-c:a", "aac",     "-b:a",       "64k",
                      "-f",   c.format,  clip},
                     &error);
    ASSERT_TRUE(error.empty()) << error;
    const tmxmedia::ReferenceFrames reference = tmxmedia::ConvertedFrames(clip, 320, 240, &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(reference.crcs.size(), 75u);

    PlayToTheEnd(clip);
    TmxMediaInfo media{};
    ASSERT_EQ(TmxMediaPlayer_GetMediaInfo(player, &media), 0);
    EXPECT_EQ(TmxMediaPlayer_GetPlayTime(player), media.durationMs);
    EXPECT_TRUE(ShowsTheReferenceInOrder(tee->Crcs(), reference.crcs));
    int width = 0, height = 0;
    const std::vector<uint8_t> last = tee->LastFrame(&width, &height);
    ASSERT_EQ(width, 320);
    EXPECT_EQ(last, reference.last);
    ExpectTheWindowShows(last, width, height);
}

INSTANTIATE_TEST_SUITE_P(Clips, WindowPlayContainers,
                         ::testing::Values(Container{"mp4", "mp4"}, Container{"ts", "mpegts"},
                                           Container{"flv", "flv"}));

}  // namespace
