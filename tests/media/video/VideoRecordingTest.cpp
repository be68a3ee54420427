// What snapshots and recordings are made of, on their own: the crop check near 2^32, the BMP
// sizes and crops, the microphone ring and its mixing, and the AVI writer read back by ffprobe
// and ffmpeg.
#include "media/video/VideoRecording.h"
#include "tests/media/video/AviProbe.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using mmv::SoundMixer;

TEST(VideoRecording, CropCheckHoldsNearTwoToTheThirtyTwo)
{
    struct Case
    {
        uint32_t x, y, w, h;
        bool fits;
    } cases[] = {
        {0, 0, 176, 144, true},
        {10, 20, 100, 50, true},
        {0, 0, 0, 0, true},
        {76, 0, 100, 0, true},
        {77, 0, 100, 0, false},  // x + width = frame width + 1
        {0, 95, 0, 50, false},   // y + height = frame height + 1
        {0xFFFFFFFFu, 0, 2, 0, false},
        {2, 0, 0xFFFFFFFFu, 0, false},
        {0, 0x80000000u, 0, 0x80000000u, false},
        {0, 0xFFFFFF80u, 0, 0x90u, false},  // the sum wraps to 16
        {177, 0, 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mmv::cropFits(c.x, c.y, c.w, c.h, 176, 144), c.fits)
            << c.x << "," << c.y << "," << c.w << "," << c.h;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

TEST(VideoRecording, BmpOfTheFrameOrOfACropWithFilledRows)
{
    const int W = 176, H = 144;
    // Bottom-up buffer of a picture whose pixel (x, y from the top) is (x, y, x ^ y).
    std::vector<uint8_t> frame(static_cast<size_t>(W) * H * 3);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t* p = &frame[(static_cast<size_t>(H - 1 - y) * W + x) * 3];
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x ^ y);
        }
    QTemporaryDir dir;
    struct Case
    {
        int x, y, w, h;
        uint32_t fileSize, row;
    } cases[] = {
        {0, 0, 0, 0, 76086, 528},
        {10, 20, 100, 50, 54 + 15000, 300},
        {10, 20, 101, 50, 54 + 15200, 304},
    };
    for (const Case& c : cases) {
        const std::string path = dir.filePath("s.bmp").toStdString();
        std::FILE* f = std::fopen(path.c_str(), "w+b");
        ASSERT_TRUE(f);
        ASSERT_TRUE(mmv::writeBmp(f, frame.data(), W * 3, W, H, c.x, c.y, c.w, c.h));
        std::fclose(f);
        const std::vector<uint8_t> b = videotest::ReadBytes(path);
        ASSERT_EQ(b.size(), c.fileSize) << c.w;
        EXPECT_EQ(mmv::bmpFileSize(c.w ? c.w : W, c.h ? c.h : H), c.fileSize);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(le32(b, 2), c.fileSize);
        EXPECT_EQ(le32(b, 10), 54u);
        EXPECT_EQ(le32(b, 14), 40u);
        const int w = c.w ? c.w : W, h = c.h ? c.h : H;
        EXPECT_EQ(le32(b, 18), uint32_t(w));
        EXPECT_EQ(le32(b, 22), uint32_t(h));
        EXPECT_EQ(b[26] | (b[27] << 8), 1);
        EXPECT_EQ(b[28] | (b[29] << 8), 24);
        EXPECT_EQ(le32(b, 34), c.fileSize - 54);
        // File row r is picture row y + h - 1 - r, from column x; the fill bytes are zero.
        for (int r = 0; r < h; r += 7)
            for (int i = 0; i < w; i += 5) {
                const size_t at = 54 + size_t(r) * c.row + size_t(i) * 3;
                const int px = c.x + i, py = c.y + h - 1 - r;
                ASSERT_EQ(b[at], uint8_t(px)) << r << "," << i;
                ASSERT_EQ(b[at + 1], uint8_t(py));
                ASSERT_EQ(b[at + 2], uint8_t(px ^ py));
            }
        for (uint32_t pad = uint32_t(w) * 3; pad < c.row; ++pad)
            EXPECT_EQ(b[54 + pad], 0);
    }
}

std::vector<int16_t> Filled(int n, int16_t v)
{
    return std::vector<int16_t>(static_cast<size_t>(n), v);
}

TEST(VideoRecording, MixingLimitsTheSumAndWaitsForTheMicrophone)
{
    SoundMixer m;
    int16_t out[160];
    // Before 3200 microphone samples arrived the decoded samples go alone.
    for (int i = 0; i < 19; ++i) {
        ASSERT_TRUE(m.microphone(Filled(160, 1000).data(), 160));
        m.mix(Filled(160, 5).data(), 160, out);
        ASSERT_EQ(out[0], 5) << i;
        ASSERT_EQ(out[159], 5);
    }
    ASSERT_TRUE(m.microphone(Filled(160, 1000).data(), 160));
    EXPECT_EQ(m.received(), 3200u);
    m.mix(Filled(160, 5).data(), 160, out);
    EXPECT_EQ(out[0], 1005);

    struct Case
    {
        int16_t decoded, microphone, mixed;
    } cases[] = {{30000, 10000, 32767}, {-30000, -10000, -32767}, {-32768, 0, -32767}, {100, -300, -200}};
    for (const Case& c : cases) {
        ASSERT_TRUE(m.microphone(Filled(160, c.microphone).data(), 160));
        m.mix(Filled(160, c.decoded).data(), 160, out);
        EXPECT_EQ(out[0], c.mixed) << c.decoded << "+" << c.microphone;
        EXPECT_EQ(out[159], c.mixed);
    }
}

TEST(VideoRecording, MixingNeverReadsPastTheMicrophone)
{
    SoundMixer m;
    int16_t out[160];
    for (int i = 0; i < 20; ++i) {
        m.microphone(Filled(160, 7).data(), 160);
        m.mix(Filled(160, 0).data(), 160, out);
    }
    // 100 new microphone samples for 160 decoded ones: the rest of the chunk is silence, and the
    // next chunk does not read the old ring content either.
    m.microphone(Filled(100, 9).data(), 100);
    m.mix(Filled(160, 0).data(), 160, out);
    EXPECT_EQ(out[99], 9);
    EXPECT_EQ(out[100], 0);
    m.mix(Filled(160, 0).data(), 160, out);
    EXPECT_EQ(out[0], 0);
    m.microphone(Filled(160, 11).data(), 160);
    m.mix(Filled(160, 0).data(), 160, out);
    EXPECT_EQ(out[0], 11);
}

TEST(VideoRecording, FullRingDropsTheChunkThatDoesNotFit)
{
    SoundMixer m;
    // 99 chunks of 160 fill 15,840 of the 15,999 usable places; the next chunk is dropped whole.
    for (int i = 0; i < 99; ++i)
        ASSERT_TRUE(m.microphone(Filled(160, int16_t(i)).data(), 160)) << i;
    EXPECT_FALSE(m.microphone(Filled(160, 500).data(), 160));
    EXPECT_TRUE(m.microphone(Filled(159, 501).data(), 159));
    EXPECT_FALSE(m.microphone(Filled(1, 502).data(), 1));
    EXPECT_EQ(m.dropped(), 161u);
    // What is in the ring comes out in order, the dropped chunk nowhere.
    int16_t out[160];
    for (int i = 0; i < 99; ++i) {
        m.mix(Filled(160, 0).data(), 160, out);
        ASSERT_EQ(out[0], i);
        ASSERT_EQ(out[159], i);
    }
    m.mix(Filled(160, 0).data(), 160, out);
    EXPECT_EQ(out[0], 501);
    EXPECT_EQ(out[158], 501);
    EXPECT_EQ(out[159], 0);
}

std::vector<uint8_t> Solid(int w, int h, uint8_t b, uint8_t g, uint8_t r)
{
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < p.size(); i += 3)
        p[i] = b, p[i + 1] = g, p[i + 2] = r;
    return p;
}

TEST(VideoRecording, AviPlacesPicturesByPositionWithItsSoundTrack)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("r.avi").toStdString();
    mmv::AviWriter avi;
    std::string step;
    int error = 0;
    ASSERT_TRUE(avi.open(path, 176, 144, 128000, true, step, error)) << step << " " << error;
    const auto red = Solid(176, 144, 0, 0, 248), green = Solid(176, 144, 0, 248, 0),
               blue = Solid(176, 144, 248, 0, 0);
    // Position 0 twice (the second replaces the first), then 1, then 4 after two empty ones.
    ASSERT_TRUE(avi.writePicture(0, red.data(), 176 * 3));
    ASSERT_TRUE(avi.writePicture(0, green.data(), 176 * 3));
    ASSERT_TRUE(avi.writePicture(1, blue.data(), 176 * 3));
    ASSERT_TRUE(avi.writePicture(4, red.data(), 176 * 3));
    EXPECT_FALSE(avi.writePicture(3, red.data(), 176 * 3));
    std::vector<int16_t> sound(160);
    for (int chunk = 0; chunk < 10; ++chunk) {
        for (int i = 0; i < 160; ++i)
            sound[size_t(i)] = int16_t(chunk * 100 + i);
        ASSERT_TRUE(avi.writeSound(sound.data(), 160));
    }
    avi.close();
    EXPECT_EQ(avi.picturesEncoded(), 3u);

    std::string probe;
    const auto streams = videotest::ProbeAvi(path, &probe);
    ASSERT_EQ(streams.size(), 2u) << probe;
    EXPECT_EQ(streams[0].type, "video");
    EXPECT_EQ(streams[0].codec, "msvideo1");
    EXPECT_EQ(streams[0].tag, "MSVC");
    EXPECT_EQ(streams[0].width, 176);
    EXPECT_EQ(streams[0].height, 144);
    EXPECT_EQ(streams[0].frames, 5);
    EXPECT_EQ(streams[1].type, "audio");
    EXPECT_EQ(streams[1].codec, "pcm_s16le");
    EXPECT_EQ(streams[1].sampleRate, 8000);
    EXPECT_EQ(streams[1].channels, 1);

    const auto pictures = videotest::DecodePictures(path, 176, 144);
    ASSERT_GE(pictures.size(), 3u);
    auto colour = [](const std::vector<uint8_t>& p) {
        const size_t mid = (72 * 176 + 88) * 3;
        return std::vector<int>{p[mid], p[mid + 1], p[mid + 2]};
    };
    EXPECT_GT(colour(pictures[0])[1], 200) << "position 0 holds the second picture";
    EXPECT_LT(colour(pictures[0])[2], 50);
    EXPECT_GT(colour(pictures[1])[0], 200);
    EXPECT_GT(colour(pictures.back())[2], 200);

    const auto samples = videotest::DecodeSound(path);
    ASSERT_EQ(samples.size(), 1600u);
    EXPECT_EQ(samples[0], 0);
    EXPECT_EQ(samples[161], 101);
    EXPECT_EQ(samples[1599], 1059);
}

TEST(VideoRecording, AviWithoutSoundAndUnwritablePaths)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("v.avi").toStdString();
    mmv::AviWriter avi;
    std::string step;
    int error = 0;
    ASSERT_TRUE(avi.open(path, 352, 288, 256000, false, step, error));
    const auto grey = Solid(352, 288, 128, 128, 128);
    // The first picture at position 2: positions 0 and 1 stay empty before it.
    for (int i = 2; i < 33; ++i)
        ASSERT_TRUE(avi.writePicture(i, grey.data(), 352 * 3));
    EXPECT_FALSE(avi.writeSound(std::vector<int16_t>(160).data(), 160));
    avi.close();
    const auto streams = videotest::ProbeAvi(path);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].frames, 33);
    EXPECT_EQ(streams[0].width, 352);
    EXPECT_EQ(videotest::DecodePictures(path, 352, 288).size(), 31u);

    // A folder that does not exist fails without leaving anything open.
    EXPECT_FALSE(avi.open(dir.filePath("none/v.avi").toStdString(), 176, 144, 0, true, step, error));
    EXPECT_EQ(step, "avio_open");
    EXPECT_LT(error, 0);
    // A path that reads like a protocol ("pipe:1" would be standard output) is a file name.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const bool opened = avi.open("pipe:1", 176, 144, 0, false, step, error);
    avi.close();
    QDir::setCurrent(before);
    ASSERT_TRUE(opened);
    EXPECT_GT(videotest::ReadBytes(dir.filePath("pipe:1").toStdString()).size(), 100u);
}

}  // namespace
