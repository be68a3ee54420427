// The network sources in the engine, through the player object interface on a manual clock: an MP4
// and a TS clip over HTTP from nginx and from the fault peer (with dropped connections), a TS clip
// from a file, and the three-variant HLS presentation, each played to its end with every picture as
// ffmpeg decodes it.
#include "media/vidora/Interface/Engine/TmxEngineApi.h"
#include "tests/media/vidora/Interface/Engine/TmxEngineRig.h"
#include "tests/media/vidora/Protocol/Http/TmxHttpMedia.h"
#include "tests/peers/CannedHttpPeer.h"
#include "tests/peers/NginxPeer.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <string>
#include <vector>

using tmxengine::Recorder;
using tmxengine::Rig;

namespace {

class NetworkPlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        player = TmxMediaPlayerCreateWith(&Recorder::Take, &codes, &rig.setup);
        ASSERT_NE(player, nullptr);
        config = tmxengine::PlayConfig();
        ASSERT_EQ(TmxMediaPlayer_SetConfig(player, &config), 0);
        tmxengine::Md5VideoRenderer::Drawn().clear();
        TmxSetVideoRendererFactory(&tmxengine::Md5VideoRenderer::Make);
    }
    void TearDown() override
    {
        TmxSetVideoRendererFactory(nullptr);
        if (!player)
            return;
        if (TmxMediaPlayer_Stop(player) == 0)
            rig.RunUntil([&] { return codes.Has(kTmxUserClosed); });
        EXPECT_EQ(TmxMediaPlayer_Release(&player), 0);
    }
    // Plays `url` to its end; the play time then.
    int PlayToEnd(const std::string& url)
    {
        EXPECT_EQ(TmxMediaPlayer_SetUrl(player, url.c_str()), 0);
        EXPECT_EQ(TmxMediaPlayer_SetBuffTime(player, 300), 0);
        EXPECT_EQ(TmxMediaPlayer_Start(player, -1), 0);
        EXPECT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserComplete) || codes.Has(kTmxUserError); }));
        EXPECT_FALSE(codes.Has(kTmxUserError));
        return TmxMediaPlayer_GetPlayTime(player);
    }
    int Duration()
    {
        TmxMediaInfo media{};
        EXPECT_EQ(TmxMediaPlayer_GetMediaInfo(player, &media), 0);
        return media.durationMs;
    }

    Rig rig;
    Recorder codes;
    TmxConfig config{};
    TmxMediaPlayer* player = nullptr;
};

}  // namespace

TEST_F(NetworkPlay, AnMp4FromNginxPlaysToItsEnd)
{
    std::string error;
    const QString clip = rig.folder.FilePath("clip.mp4");
    ASSERT_TRUE(tmxhttpmedia::MakeClip(clip, 3, &error)) << error;
    const std::vector<std::string> frames = tmxhttpmedia::Frames(clip, &error);
    ASSERT_EQ(frames.size(), 45u);
    mirelpeers::NginxPeer nginx;
    ASSERT_TRUE(nginx.Start(rig.folder.Path())) << "nginx is missing (scripts/bootstrap installs it)";

    EXPECT_EQ(PlayToEnd(nginx.Url("/clip.mp4").toStdString()), 3000);
    EXPECT_EQ(Duration(), 3000);
    const std::vector<std::string>& drawn = tmxengine::Md5VideoRenderer::Drawn();
    ASSERT_EQ(drawn.size(), frames.size());
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i], frames[i]) << i;
}

TEST_F(NetworkPlay, ATsClipFromAFilePlaysEveryPicture)
{
    std::string error;
    const QString clip = rig.folder.FilePath("clip.ts");
    ASSERT_TRUE(tmxhttpmedia::MakeClip(clip, 3, &error)) << error;
    const std::vector<std::string> frames = tmxhttpmedia::Frames(clip, &error);
    ASSERT_EQ(frames.size(), 45u);

    PlayToEnd("file://" + clip.toStdString());
    EXPECT_EQ(tmxengine::Md5VideoRenderer::Drawn(), frames);
}

TEST_F(NetworkPlay, ATsClipWhoseConnectionDropsResumesAndPlaysEveryPicture)
{
    std::string error;
    const QString clip = rig.folder.FilePath("clip.ts");
    ASSERT_TRUE(tmxhttpmedia::MakeClip(clip, 3, &error)) << error;
    const std::vector<std::string> frames = tmxhttpmedia::Frames(clip, &error);
    ASSERT_EQ(frames.size(), 45u);
    QFile file(clip);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    mirelpeers::CannedHttpPeer peer;
    mirelpeers::HttpFaults faults;
    faults.body = file.readAll().toStdString();
    faults.dropAfter = static_cast<int64_t>(faults.body.size() / 3);
    faults.drops = 2;
    ASSERT_TRUE(peer.Serve(faults));

    PlayToEnd(peer.Url("/clip.ts"));
    const std::vector<std::string>& drawn = tmxengine::Md5VideoRenderer::Drawn();
    ASSERT_EQ(drawn.size(), frames.size());
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i], frames[i]) << i;
    EXPECT_GE(peer.Requests().size(), 3u);
}

TEST_F(NetworkPlay, TheThreeVariantPresentationPlaysFromItsLowestVariantUp)
{
    std::string error;
    const QString dir = rig.folder.Path();
    ASSERT_TRUE(tmxhttpmedia::MakeHls(dir, 10, &error)) << error;
    const auto variants = tmxhttpmedia::HlsFrames(dir, 5, &error);
    ASSERT_EQ(variants[1].size(), 150u);
    mirelpeers::NginxPeer nginx;
    ASSERT_TRUE(nginx.Start(dir)) << "nginx is missing (scripts/bootstrap installs it)";

    EXPECT_EQ(PlayToEnd(nginx.Url("/master.m3u8").toStdString()), 10000);
    EXPECT_EQ(Duration(), 10000);
    // Picture i drawn is picture i of one variant, as ffmpeg decodes that variant's segments:
    // every picture, the last ones of a segment before a switch and of the presentation too.
    const std::vector<std::string>& drawn = tmxengine::Md5VideoRenderer::Drawn();
    ASSERT_EQ(drawn.size(), 150u);
    std::vector<int> from;  // the variant of each picture drawn
    for (size_t i = 0; i < drawn.size(); ++i) {
        int found = -1;
        for (int v = 0; v < 3 && found < 0; ++v) {
            if (drawn[i] == variants[static_cast<size_t>(v)][i])
                found = v;
        }
        ASSERT_GE(found, 0) << "picture " << i << " is no variant's picture " << i;
        from.push_back(found);
    }
    // 100k (v1), then 200k (v2), then 400k (v0): one level at a time, at segment starts.
    const int rank[3] = {2, 0, 1};
    EXPECT_EQ(from.front(), 1);
    int switches = 0;
    for (size_t i = 1; i < from.size(); ++i) {
        if (from[i] != from[i - 1]) {
            ++switches;
            EXPECT_EQ(i % 30, 0u) << "a switch inside a segment at picture " << i;
            EXPECT_EQ(rank[from[i]], rank[from[i - 1]] + 1) << "at picture " << i;
        }
    }
    EXPECT_EQ(switches, 2);
}
