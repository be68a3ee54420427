/*
 * Encodes short clips with ffmpeg, feeds the raw H.264 bytes to the demuxer in fixed pieces and
 * compares the packets it hands out with ffprobe's packets of the same file. The notify object
 * collects packets and media infos and can refuse offers, so it stands in for the player. One test
 * checks sizes, times and picture size; the other puts orphaned pictures first and refuses packets
 * on the way.
 */
#include "media/vidora/Demuxer/Common/TmxEsFrames.h"
#include "media/vidora/Demuxer/H264/TmxAvcDemuxer.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/Demuxer/TmxDemuxFeed.h"
#include "tests/media/vidora/Demuxer/TmxDemuxNotify.h"
#include "tests/media/vidora/TmxTestMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Stream
{
    std::string file;
    std::vector<int> sizes;  // ffprobe's packet sizes
};

// A raw H.264 stream made by ffmpeg, with ffprobe's packets of it.
Stream MakeStream(const mireltest::TempFolder& folder, const QString& name, const QStringList& encode)
{
    const QString path = folder.FilePath(name);
    std::string error;
    tmxmedia::Ffmpeg(QStringList{"-f", "lavfi", "-i"} + encode + QStringList{"-f", "h264", path}, &error);
    EXPECT_TRUE(error.empty()) << error;
    // The file must be complete before this line, since both its bytes and its packet sizes are
    // read back from disk.
    Stream stream{tmxdemux::ReadAll(path), tmxdemux::Probe(path).sizes};
    return stream;
}

}  // namespace

TEST(TmxAvcDemuxer, AccessUnitsMatchFfprobesPacketsAndThePictureSizeTheParameterSets)
{
    mireltest::TempFolder folder;
    const struct
    {
        const char* name;
        QStringList encode;
        int32_t width, height;
    } cases[] = {
        {"baseline 320x180 (cropped)",
         {"testsrc2=size=320x180:rate=25", "-t", "2", "-c:v", "libx264", "-profile:v", "baseline", "-g",
          "10"},
         320,
         180},
        {"high 640x360 with B frames",
         {"testsrc2=size=640x360:rate=25", "-t", "2", "-c:v", "libx264", "-g", "25"},
         640,
         360},
        {"interlaced 352x288",
         {"testsrc2=size=352x288:rate=25", "-t", "1", "-c:v", "libx264", "-flags", "+ildct", "-x264opts",
          "tff=1"},
         352,
         288},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Stream stream = MakeStream(folder, "clip.264", c.encode);
        ASSERT_FALSE(stream.file.empty());
        ASSERT_FALSE(stream.sizes.empty());
        TmxDemuxNotify notify;
        TmxAvcDemuxer demuxer(nullptr, &notify);
        tmxdemux::Feed(demuxer, stream.file, 10240);
        ASSERT_EQ(notify.packets.size(), stream.sizes.size());
        std::string joined;
        for (size_t i = 0; i < notify.packets.size(); ++i) {
            const TmxPacketHeader& h = notify.packets[i].header;
            EXPECT_EQ(h.length, stream.sizes[i]) << "packet " << i;
            // At 25 pictures a second each unit lasts 40 ms, so unit 3 starts at 120. Times follow
            // the order in the stream, also in the clip with B frames.
            EXPECT_EQ(h.timestamp, int32_t(i * 40));
            EXPECT_EQ(h.duration, 40);
            EXPECT_EQ(h.seq, int32_t(i));
            EXPECT_EQ(h.trackId, 1u);
            EXPECT_EQ(h.type, uint32_t(kTmxVideoH264));
        }
        EXPECT_TRUE(notify.Joined() == stream.file) << "the units are the stream, last one included";
        ASSERT_EQ(notify.infos.size(), 1u);
        EXPECT_EQ(notify.infos[0].videoCodec, int32_t(kTmxVideoH264));
        EXPECT_EQ(notify.infos[0].width, c.width);
        // H.264 codes whole macroblocks: 180 lines need 12 rows of 16, which is 192, so the
        // cropping in the parameter set has to be applied to get 180.
        EXPECT_EQ(notify.infos[0].height, c.height);
        EXPECT_EQ(notify.infos[0].container, kTmxDemuxH264);
        EXPECT_FALSE(demuxer.Seek(0));

        // A parameter set cut short gives no size and reads nothing beyond it.
        int32_t width = -1;
        int32_t height = -1;
        EXPECT_EQ(H264PictureSize(reinterpret_cast<const uint8_t*>(stream.file.data()), 9, &width, &height),
                  0);
        EXPECT_EQ(width, 0);
    }
}

TEST(TmxAvcDemuxer, UnitsBeforeTheParameterSetsAreDroppedAndRefusedOnesKept)
{
    mireltest::TempFolder folder;
    const Stream stream = MakeStream(
        folder, "clip.264",
        {"testsrc2=size=160x120:rate=25", "-t", "1", "-c:v", "libx264", "-profile:v", "baseline", "-g", "5"});
    // The lines below index the first three sizes.
    ASSERT_GT(stream.sizes.size(), 3u);
    // Two pictures of the middle of the stream come first, without parameter sets.
    const size_t first = stream.sizes[0];
    // Skips unit 0, which carries the parameter sets, and takes units 1 and 2.
    const std::string orphans = stream.file.substr(first, stream.sizes[1] + stream.sizes[2]);
    TmxDemuxNotify notify;
    // Turns down the offers whose number is divisible by four; the demuxer has to offer those
    // packets again.
    notify.refuse = [](int offer) { return offer % 4 == 0; };
    TmxAvcDemuxer demuxer(nullptr, &notify);
    tmxdemux::Feed(demuxer, orphans + stream.file, 1000);
    // The count is that of the stream alone: the two orphans are gone and no refused packet is
    // lost or doubled. The clock also starts at the first unit kept, not at the orphans.
    ASSERT_EQ(notify.packets.size(), stream.sizes.size());
    EXPECT_EQ(notify.packets[0].header.timestamp, 0);
    EXPECT_EQ(notify.packets[0].header.length, stream.sizes[0]);
    EXPECT_TRUE(notify.Joined() == stream.file);
}
