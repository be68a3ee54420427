/*
 * Checks the decoders behind the common Open, Decode and Close calls, and the codec tables some of
 * them are built on. For audio, the length argument carries the output capacity in and the number
 * of bytes written out, so it is set again before each Decode whose result matters. The AAC and
 * MP3 wrappers' loops are tested against a double that gives 400 bytes for every 100-byte frame,
 * which makes the results countable. AMR, H.264 and MPEG audio use real streams and are compared
 * with reference output.
 */
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Decoder/TmxDecoder.h"
#include "media/vidora/codecs/aac/AacCodec.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/Decoder/TmxAmrMedia.h"
#include "tests/media/vidora/Decoder/TmxCodecDoubles.h"
#include "tests/media/vidora/TmxLogCapture.h"
#include "tests/media/vidora/TmxTestMedia.h"
#include "tests/media/vidora/codecs/mpegaudio/MpaTestStreams.h"

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Makes frames of one chosen byte followed by zeros. The double looks at that first byte alone,
// and frameBytes has to equal the size in its settings or it would read the zeros as frame starts.
std::vector<uint8_t> Frames(std::initializer_list<uint8_t> firstBytes, int frameBytes)
{
    std::vector<uint8_t> input;
    for (uint8_t b : firstBytes) {
        input.push_back(b);
        input.insert(input.end(), frameBytes - 1, 0);
    }
    return input;
}

}  // namespace

TEST(TmxDecoders, PcmPassesThroughUpToTheCapacity)
{
    TmxPcmDecoder pcm;
    ASSERT_TRUE(pcm.Open());
    const uint8_t in[6] = {1, 2, 3, 4, 5, 6};
    uint8_t out[8] = {};
    int length = 8;
    ASSERT_TRUE(pcm.Decode(in, 6, out, &length));
    EXPECT_EQ(length, 6);
    EXPECT_EQ(std::memcmp(in, out, 6), 0);
    // With room for 4 of the 6 bytes the call still succeeds; the rest is cut off and length tells
    // how much was written.
    length = 4;
    ASSERT_TRUE(pcm.Decode(in, 6, out, &length));
    EXPECT_EQ(length, 4);
    EXPECT_FALSE(pcm.Decode(nullptr, 6, out, &length));
}

TEST(TmxDecoders, DecoderChoiceByCodec)
{
    const struct
    {
        uint32_t codec;
        int32_t selector;
        bool made;
    } cases[] = {{0x202, 1, true},  {0x203, 1, true}, {0x204, 1, true},  {0x205, 1, false},
                 {0x206, 1, true},  {0x102, 1, true}, {0x102, 4, false}, {0x102, 9, false},
                 {0x1FF, 1, false}, {0x2FF, 1, false}};
    // The selector matters as well as the codec: 0x102 gives a decoder with 1 but none with 4 or
    // 9. Unknown codecs give null, not a decoder that fails later.
    for (const auto& c : cases) {
        std::unique_ptr<TmxDecoder> decoder(TmxCreateDecoder(c.codec, c.selector));
        EXPECT_EQ(decoder != nullptr, c.made) << std::hex << c.codec << " " << c.selector;
    }
    // Without the engine's AAC and MPEG audio tables their wrappers do not open.
    TmxAacDecoder aac(nullptr);
    EXPECT_FALSE(aac.Open());
    uint8_t out[16];
    int length = 16;
    // Decode after a failed Open has to return false and not reach for the table that is not
    // there.
    EXPECT_FALSE(aac.Decode(out, 4, out, &length));
    TmxMp123Decoder mp3(nullptr);
    EXPECT_FALSE(mp3.Open());
    // Nor with a table whose Create cannot make an instance (the table is released again).
    struct NoInstance
    {
        static void* Create() { return nullptr; }
        static CodecTable* Init()
        {
            CodecTable* table = TAAC_Init();
            // The rest of the table stays real, so Open gets as far as making the instance and
            // fails there.
            table->Create = &Create;
            return table;
        }
    };
    TmxAacDecoder failing(&NoInstance::Init);
    EXPECT_FALSE(failing.Open());
    // The default is the engine's own AAC table.
    TmxAacDecoder engine;
    EXPECT_TRUE(engine.Open());
}

TEST(TmxDecoders, TableAudioLoopFillsTheOutputAndDropsWhatDoesNotFit)
{
    // Must come before Open, because the double copies its settings when the instance is created.
    tmxdoubles::SetAudioCodec({100, 400, 44100, 2});
    TmxAacDecoder aac(&tmxdoubles::AudioCodecInit);
    ASSERT_TRUE(aac.Open());
    // Open itself sets these parameters; nothing has been decoded yet.
    EXPECT_EQ(tmxdoubles::LastAudioCodecParams().variant, 0x0B39E740);
    EXPECT_EQ(tmxdoubles::LastAudioCodecParams().framesPerCall, 4);
    EXPECT_EQ(aac.SampleRate(), 44100);
    EXPECT_EQ(aac.Channels(), 2);

    // Six frames: two calls of up to four frames.
    const std::vector<uint8_t> six = Frames({1, 2, 3, 4, 5, 6}, 100);
    std::vector<uint8_t> out(4000, 0);
    int length = 4000;
    ASSERT_TRUE(aac.Decode(six.data(), 600, out.data(), &length));
    // The calls give 4 * 400 and 2 * 400 bytes. Byte 1599 is thus the last of frame 4 and byte
    // 1600 the first of frame 5.
    EXPECT_EQ(length, 2400);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1599], 4);
    EXPECT_EQ(out[1600], 5);
    EXPECT_EQ(out[2399], 6);
    EXPECT_EQ(tmxdoubles::LastAudioCodecParams().decodeCalls, 2);

    // The second call's PCM does not fit: dropped, true with the first call's bytes.
    length = 2000;
    // After the first 1600 bytes 400 are left, too few for the 800 of the second call.
    ASSERT_TRUE(aac.Decode(six.data(), 600, out.data(), &length));
    EXPECT_EQ(length, 1600);
    // Not even the first fits: true with 0.
    length = 1000;
    ASSERT_TRUE(aac.Decode(six.data(), 600, out.data(), &length));
    EXPECT_EQ(length, 0);

    // Status 32 is no error; 33 is.
    length = 4000;
    // Half a frame: the codec uses nothing and asks for more input.
    EXPECT_TRUE(aac.Decode(six.data(), 50, out.data(), &length));
    EXPECT_EQ(length, 0);
    TmxLogCapture capture;
    // Both frames fall into the first call, so the error takes frame 1's PCM with it and nothing
    // is left to return.
    const std::vector<uint8_t> bad = Frames({1, 0xEE}, 100);
    length = 4000;
    EXPECT_FALSE(aac.Decode(bad.data(), 200, out.data(), &length));
    EXPECT_TRUE(capture.Has("TmxAacDecoder Decode Last error 33"));
    // A failing call after good ones: the packet keeps the PCM of the calls before it.
    const std::vector<uint8_t> lateBad = Frames({1, 2, 3, 4, 5, 0xEE}, 100);
    length = 4000;
    // The bad frame is in the second call here. Frames 1 to 4 are kept, while frame 5, decoded in
    // the same call as the bad one, is lost.
    EXPECT_TRUE(aac.Decode(lateBad.data(), 600, out.data(), &length));
    EXPECT_EQ(length, 1600);
    EXPECT_EQ(out[1599], 4);

    // The probe decodes every frame in one call.
    length = 4000;
    ASSERT_TRUE(aac.ProbeDecode(six.data(), 600, out.data(), &length));
    EXPECT_EQ(length, 2400);
    EXPECT_EQ(tmxdoubles::LastAudioCodecParams().allFrames, 1);
    EXPECT_TRUE(aac.Close());
    EXPECT_EQ(aac.SampleRate(), 0);

    TmxMp123Decoder mp3(&tmxdoubles::AudioCodecInit);
    ASSERT_TRUE(mp3.Open());
    EXPECT_EQ(tmxdoubles::LastAudioCodecParams().framesPerCall, 1);
    length = 4000;
    // At one frame per call this takes six calls, whose 400 bytes each must be joined without
    // gaps.
    ASSERT_TRUE(mp3.Decode(six.data(), 600, out.data(), &length));
    EXPECT_EQ(length, 2400);
}

TEST(TmxDecoders, AmrDecodesStorageFramesAfterTheMagic)
{
    const std::vector<uint8_t> file = tmxmedia::AmrFile(50);
    ASSERT_EQ(file.size(), 6u + 50 * 32);
    const std::vector<int16_t> expected = tmxmedia::AmrReferencePcm(file);

    TmxAmrDecoder amr;
    ASSERT_TRUE(amr.Open());
    std::vector<int16_t> decoded;
    // Packets of 10 frames (the first with the magic); four frames go per codec call.
    std::vector<int16_t> out(10 * 160);
    // One decoder runs through all packets, as the reference does, because AMR decoding carries
    // state from frame to frame.
    for (size_t at = 0; at < file.size();) {
        // The first packet is 326 bytes and the others 320. Both must give 3200 bytes of PCM, so
        // the magic has to be skipped, and ten frames split into calls of 4, 4 and 2.
        const size_t size = at == 0 ? 6 + 10 * 32 : 10 * 32;
        int length = static_cast<int>(out.size() * 2);
        ASSERT_TRUE(amr.Decode(file.data() + at, static_cast<int>(size),
                               reinterpret_cast<uint8_t*>(out.data()), &length));
        ASSERT_EQ(length, 10 * 320);
        decoded.insert(decoded.end(), out.begin(), out.end());
        at += size;
    }
    EXPECT_TRUE(decoded == expected);
    // Two silent outputs would also be equal. A sine of amplitude 8000 has an RMS near 5657, far
    // above the limit.
    double energy = 0;
    for (int16_t s : decoded)
        energy += double(s) * s;
    EXPECT_GT(std::sqrt(energy / decoded.size()), 1000);  // the sine, not silence

    // A frame type no decoder knows is a failed decode; the next packet decodes again.
    TmxLogCapture capture;
    // The type is in bits 3 to 6 of the frame header: (0x4C >> 3) & 15 = 9.
    const uint8_t corrupt[4] = {0x4C, 1, 2, 3};  // frame type 9
    int length = static_cast<int>(out.size() * 2);
    EXPECT_FALSE(amr.Decode(corrupt, 4, reinterpret_cast<uint8_t*>(out.data()), &length));
    EXPECT_TRUE(capture.Has("TmxAmrDecoder Decode Last error 33"));
    length = static_cast<int>(out.size() * 2);
    EXPECT_TRUE(amr.Decode(file.data() + 6, 32, reinterpret_cast<uint8_t*>(out.data()), &length));
    EXPECT_EQ(length, 320);
}

TEST(TmxDecoders, H264PicturesEqualFfmpegsFrameMd5s)
{
    mireltest::TempFolder folder;
    const QString stream = folder.FilePath("clip.264");
    std::string error;
    tmxmedia::Ffmpeg(
        {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=15", "-t", "2", "-c:v", "libx264", "-profile:v",
         "baseline", "-g", "15", "-bsf:v", "h264_mp4toannexb", "-f", "h264", stream},
        &error);
    ASSERT_TRUE(error.empty()) << error;
    const std::vector<std::string> md5s = tmxmedia::FrameMd5s(
        tmxmedia::Ffmpeg({"-i", stream, "-f", "framemd5", "-pix_fmt", "yuv420p", "-"}, &error));
    ASSERT_TRUE(error.empty()) << error;
    QFile file(stream);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<QByteArray> units = tmxmedia::H264AccessUnits(file.readAll());
    ASSERT_EQ(units.size(), 30u);
    ASSERT_EQ(md5s.size(), 30u);

    TmxH264Decoder h264;
    ASSERT_TRUE(h264.Open());
    // The fixed seed gives the same garbage on every run.
    std::mt19937 random(3);
    for (size_t i = 0; i < units.size(); ++i) {
        // Packet data as the engine hands it over: an engine block with its read padding.
        auto* packet = static_cast<uint8_t*>(TmxMallocPadded(units[i].size()));
        std::memcpy(packet, units[i].constData(), units[i].size());
        TmxPlanes planes{};
        int size = 0;
        // For video the output is a TmxPlanes with pointers to the picture, and size returns the
        // picture's bytes, not those of the struct.
        ASSERT_TRUE(h264.Decode(packet, units[i].size(), reinterpret_cast<uint8_t*>(&planes), &size)) << i;
        // The packet is released before the planes are hashed, so the picture must not point into
        // packet memory.
        TmxFree(&packet);
        ASSERT_EQ(size, 320 * 240 * 3 / 2);
        QCryptographicHash md5(QCryptographicHash::Md5);
        md5.addData(reinterpret_cast<const char*>(planes.y), 320 * 240);
        md5.addData(reinterpret_cast<const char*>(planes.u), 160 * 120);
        md5.addData(reinterpret_cast<const char*>(planes.v), 160 * 120);
        EXPECT_EQ(md5.result().toHex().toStdString(), md5s[i]) << "frame " << i;
    }
    // Garbage is a failed decode without a picture; the decoder goes on with the next packet.
    std::vector<uint8_t> junk(3000);
    for (auto& b : junk)
        b = static_cast<uint8_t>(random());
    TmxPlanes planes{};
    // Starts at 99 so that the 0 expected below must have been written by the failed call.
    int size = 99;
    EXPECT_FALSE(h264.Decode(junk.data(), 3000, reinterpret_cast<uint8_t*>(&planes), &size));
    EXPECT_EQ(size, 0);
    // The first unit starts with a key frame, so it decodes without any picture before it.
    EXPECT_TRUE(h264.Decode(reinterpret_cast<const uint8_t*>(units[0].constData()), units[0].size(),
                            reinterpret_cast<uint8_t*>(&planes), &size));
    EXPECT_TRUE(h264.Close());
    EXPECT_FALSE(h264.Decode(junk.data(), 3000, reinterpret_cast<uint8_t*>(&planes), &size));
}

TEST(TmxDecoders, CodecTableLookups)
{
    CodecTable* table = FAVC_Init();
    ASSERT_NE(table, nullptr);
    // The lookup returns an untyped entry that is cast to its function type before the call. An
    // unknown id or a null table gives null.
    auto info = reinterpret_cast<TmxCodecInfo>(FAVC_GetInstance(table, CODEC_ENTRY_VERSION));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info(), 0x034B0000u);
    EXPECT_EQ(FAVC_GetInstance(table, 12345), nullptr);
    EXPECT_EQ(FAVC_GetInstance(nullptr, CODEC_ENTRY_VERSION), nullptr);
    FAVC_Close(table);
    FAVC_Close(nullptr);

    void** amr = AmrInit();
    ASSERT_NE(amr, nullptr);
    // The AMR table is looked up by position: 0 is info, 1 create, 2 destroy and 5 the parameter
    // query, while 7 gives null.
    auto amrInfo = reinterpret_cast<TmxCodecInfo>(AmrGetInstance(amr, 0));
    EXPECT_EQ(amrInfo(), 0x01000000u);
    EXPECT_EQ(AmrGetInstance(amr, 7), nullptr);
    auto create = reinterpret_cast<TmxCodecCreate>(AmrGetInstance(amr, 1));
    auto destroy = reinterpret_cast<TmxCodecDestroy>(AmrGetInstance(amr, 2));
    auto getParam = reinterpret_cast<TmxCodecGetParam>(AmrGetInstance(amr, 5));
    void* instance = create();
    // 160 samples per frame at 8000 Hz in one channel, which is 20 ms.
    EXPECT_EQ(getParam(instance, 0), 160);
    EXPECT_EQ(getParam(instance, 1), 8000);
    EXPECT_EQ(getParam(instance, 2), 1);
    // The instance goes before its table is closed.
    destroy(instance);
    AmrClose(amr);
}

TEST(TmxDecoders, Mp123DecodesLayerIIPacketsWithTheEngineTable)
{
    mireltest::TempFolder folder;
    const QString path = folder.FilePath("tone.mp2");
    std::string error;
    ASSERT_TRUE(mpatest::EncodeMp2(path, 48000, 2, 192, 1.0, &error)) << error;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const std::vector<uint8_t> stream(bytes.begin(), bytes.end());
    const std::vector<int16_t> whole = mpatest::DecodeAll(stream);
    // A Layer II frame has 1152 samples per channel, 2304 for stereo, so the PCM must be whole
    // frames.
    ASSERT_EQ(whole.size() % 2304, 0u);

    // Packets of three 576-byte frames, as the demuxer cuts them; the wrapper's default table.
    TmxMp123Decoder decoder;
    ASSERT_TRUE(decoder.Open());
    std::vector<int16_t> played;
    std::vector<int16_t> out(3 * 2304);
    for (size_t at = 0; at < stream.size(); at += 3 * 576) {
        // The last packet may hold fewer than three frames, so its size is limited to what is
        // left.
        const int n = static_cast<int>(std::min<size_t>(3 * 576, stream.size() - at));
        int length = static_cast<int>(out.size() * 2);
        ASSERT_TRUE(decoder.Decode(stream.data() + at, n, reinterpret_cast<uint8_t*>(out.data()), &length));
        played.insert(played.end(), out.begin(), out.begin() + length / 2);
    }
    // Cutting the stream at frame borders must not change a sample against decoding it as a whole.
    EXPECT_EQ(played, whole);
    EXPECT_TRUE(TmxMp123Decodes(stream.data(), 3 * 576));

    // A Layer III packet decodes as well, so the engine keeps an .mp3 file's track.
    const QString mp3 = folder.FilePath("tone.mp3");
    tmxmedia::Ffmpeg({"-f", "lavfi", "-i", "sine=f=440:d=1", "-c:a", "libmp3lame", "-b:a", "128k", mp3},
                     &error);
    ASSERT_TRUE(error.empty()) << error;
    QFile layer3(mp3);
    ASSERT_TRUE(layer3.open(QIODevice::ReadOnly));
    const QByteArray l3 = layer3.readAll();
    // The middle of the file is not tied to a frame border, so the probe has to find the next
    // frame header by itself.
    EXPECT_TRUE(TmxMp123Decodes(reinterpret_cast<const uint8_t*>(l3.constData()) + l3.size() / 2, 4000));
}
