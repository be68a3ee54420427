// The HTTP sources into a real window under a private X server, through the player interface on
// the manual clock: the three-variant HLS presentation nginx serves starts on its lowest variant
// and steps up one level at a time at segment starts, and every picture of the presentation, the
// last ones of each segment too, reaches the window as ffmpeg decodes that variant's segments
// (converted by libswscale); an MP4 from nginx, and a TS clip from the fault peer whose connection drops
// twice, play to their ends showing every picture. The X window shows the last picture, and releasing the
// player leaves no thread behind.
#include "tests/media/vidora/Interface/Engine/TmxWindowRig.h"
#include "tests/media/vidora/Protocol/Http/TmxHttpMedia.h"
#include "tests/peers/CannedHttpPeer.h"
#include "tests/peers/NginxPeer.h"

#include <QtCore/QFile>

#include <string>
#include <vector>

using tmxengine::Rig;
using tmxwindow::ShowsTheReferenceInOrder;

namespace {

class HttpWindow : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(window.Open(&rig.setup)); }
    void TearDown() override
    {
        window.Close([&](const std::function<bool()>& done) { return rig.RunUntil(done); }, 1);
    }
    void PlayToTheEnd(const std::string& url)
    {
        ASSERT_TRUE(window.Start(url));
        ASSERT_TRUE(rig.RunUntil(
            [&] { return window.codes.Has(kTmxUserComplete) || window.codes.Has(kTmxUserError); }));
        EXPECT_FALSE(window.codes.Has(kTmxUserError));
        EXPECT_EQ(TmxMediaPlayer_GetPlayTime(window.player), window.Duration());
    }

    Rig rig;
    tmxwindow::WindowRig window;
};

}  // namespace

TEST_F(HttpWindow, TheThreeVariantPresentationStepsUpFromItsLowestVariant)
{
    std::string error;
    const QString dir = rig.folder.Path();
    ASSERT_TRUE(tmxhttpmedia::MakeHls(dir, 10, &error)) << error;
    std::vector<uint32_t> variants[3];
    std::vector<uint8_t> last;
    for (int v = 0; v < 3; ++v) {
        for (int k = 0; k < 5; ++k) {
            const tmxmedia::ReferenceFrames frames = tmxmedia::ConvertedFrames(
                QString("%1/v%2_%3.ts").arg(dir).arg(v).arg(k, 3, 10, QChar('0')), 320, 240, &error);
            ASSERT_TRUE(error.empty()) << error;
            variants[v].insert(variants[v].end(), frames.crcs.begin(), frames.crcs.end());
            if (v == 0 && k == 4)
                last = frames.last;
        }
        ASSERT_EQ(variants[v].size(), 150u);
    }
    mirelpeers::NginxPeer nginx;
    ASSERT_TRUE(nginx.Start(dir)) << "nginx is missing (scripts/bootstrap installs it)";

    PlayToTheEnd(nginx.Url("/master.m3u8").toStdString());
    EXPECT_EQ(window.Duration(), 10000);
    // Picture i drawn is picture i of one variant: every picture, also the last ones of a segment
    // before a switch and of the presentation.
    const std::vector<uint32_t> drawn = window.tee->Crcs();
    ASSERT_EQ(drawn.size(), 150u);
    std::vector<int> from;  // the variant of each picture drawn
    for (size_t i = 0; i < drawn.size(); ++i) {
        int found = -1;
        for (int v = 0; v < 3 && found < 0; ++v) {
            if (drawn[i] == variants[v][i])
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
    // The presentation ends on the top variant; the window shows its last picture.
    EXPECT_EQ(from.back(), 0);
    int width = 0, height = 0;
    const std::vector<uint8_t> shown = window.tee->LastFrame(&width, &height);
    ASSERT_EQ(width, 320);
    EXPECT_EQ(shown, last);
    window.ExpectTheWindowShows(shown, width, height);
}

TEST_F(HttpWindow, ClipsOverHttpPlayToTheirEndsAlsoWhenTheConnectionDrops)
{
    std::string error;
    for (const char* name : {"clip.mp4", "clip.ts"}) {
        SCOPED_TRACE(name);
        window.codes.Clear();
        const size_t before = window.tee->Crcs().size();
        const QString clip = rig.folder.FilePath(name);
        ASSERT_TRUE(tmxhttpmedia::MakeClip(clip, 3, &error)) << error;
        const tmxmedia::ReferenceFrames reference = tmxmedia::ConvertedFrames(clip, 320, 240, &error);
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_EQ(reference.crcs.size(), 45u);
        mirelpeers::NginxPeer nginx;
        mirelpeers::CannedHttpPeer faulty;
        std::string url;
        if (QString(name).endsWith(".mp4")) {
            ASSERT_TRUE(nginx.Start(rig.folder.Path())) << "nginx is missing (scripts/bootstrap installs it)";
            url = nginx.Url(QString("/") + name).toStdString();
        } else {
            QFile file(clip);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            mirelpeers::HttpFaults faults;
            faults.body = file.readAll().toStdString();
            faults.dropAfter = static_cast<int64_t>(faults.body.size() / 3);
            faults.drops = 2;
            ASSERT_TRUE(faulty.Serve(faults));
            url = faulty.Url(std::string("/") + name);
        }
        PlayToTheEnd(url);
        std::vector<uint32_t> drawn = window.tee->Crcs();
        drawn.erase(drawn.begin(), drawn.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_TRUE(ShowsTheReferenceInOrder(drawn, reference.crcs, 0));
        window.ExpectTheWindowShows(reference.last, 320, 240);
        if (!faulty.Requests().empty()) {
            EXPECT_GE(faulty.Requests().size(), 3u);  // reopened after each drop
        }
        // Closed before the next clip.
        ASSERT_EQ(TmxMediaPlayer_Stop(window.player), 0);
        ASSERT_TRUE(rig.RunUntil([&] { return window.codes.Has(kTmxUserClosed); }));
    }
}
