// AAC files end to end: each ADTS reference stream, LC and Main profile, plays through the player
// interface on the manual clock into the raw sound file, and the PCM that arrives there is
// libavcodec's decode of the file within the accuracy bounds; the player reports the duration and
// comes to the end. A file with SBR payloads plays its core band exactly as the file without them.
#include "media/vidora/Interface/Engine/TmxEngineApi.h"
#include "tests/media/vidora/Interface/Engine/TmxEngineRig.h"
#include "tests/media/vidora/codecs/aac/AacReference.h"
#include "tests/media/vidora/codecs/aac/AacTestStreams.h"
#include "tests/media/vidora/codecs/aac/SbrTestPayloads.h"

#include <gtest/gtest.h>

#include <algorithm>

using tmxengine::Recorder;
using tmxengine::Rig;

namespace {

class AacPlay : public ::testing::TestWithParam<aacref::StreamSpec>
{
protected:
    void SetUp() override
    {
        player = TmxMediaPlayerCreateWith(&Recorder::Take, &codes, &rig.setup);
        ASSERT_NE(player, nullptr);
        config = tmxengine::PlayConfig();
        ASSERT_EQ(TmxMediaPlayer_SetConfig(player, &config), 0);
    }
    void TearDown() override
    {
        if (!player)
            return;
        if (TmxMediaPlayer_Stop(player) == 0)
            rig.RunUntil([&] { return codes.Has(kTmxUserClosed); });
        EXPECT_EQ(TmxMediaPlayer_Release(&player), 0);
    }

    Rig rig;
    Recorder codes;
    TmxConfig config{};
    TmxMediaPlayer* player = nullptr;
};

// The file's duration: its ADTS frames of 1024 samples, in ms rounded up to cover the last sample.
int32_t FileMs(const std::string& adts, int rate)
{
    return static_cast<int32_t>((int64_t(aactest::Split(adts).frames.size()) * 1024 * 1000 + rate - 1) /
                                rate);
}

// What the sink got is `sound` once, whole, and then only the renderer's silence until the player
// closed.
void ExpectSoundedOnce(const QByteArray& played, const std::vector<int16_t>& sound, bool exact)
{
    const auto* samples = reinterpret_cast<const int16_t*>(played.constData());
    const std::vector<int16_t> ours(samples, samples + played.size() / 2);
    ASSERT_GE(ours.size(), sound.size());
    if (exact) {
        EXPECT_TRUE(std::equal(sound.begin(), sound.end(), ours.begin()));
    } else {
        const aacref::Difference d = aacref::Compare(ours, sound);
        EXPECT_LE(d.rms, aacref::kMaxRms) << "max " << d.max << " at " << d.maxAt;
        EXPECT_LE(d.max, aacref::kMaxDifference) << "at sample " << d.maxAt;
    }
    const auto sounding =
        std::find_if(ours.begin() + long(sound.size()), ours.end(), [](int16_t v) { return v != 0; });
    EXPECT_TRUE(sounding == ours.end()) << "sound after the end, at sample " << (sounding - ours.begin())
                                        << " of " << ours.size() << " (" << sound.size() << " in the file)";
}

}  // namespace

TEST_P(AacPlay, PlaysToTheEndAsLibavcodecDecodesIt)
{
    const aacref::StreamSpec& spec = GetParam();
    std::string error;
    const aacref::Made made = aacref::Make(spec, rig.folder.Path(), &error);
    ASSERT_TRUE(error.empty()) << error;

    ASSERT_EQ(TmxMediaPlayer_SetUrl(player, ("file://" + made.path).c_str()), 0);
    ASSERT_EQ(TmxMediaPlayer_SetBuffTime(player, 300), 0);
    ASSERT_EQ(TmxMediaPlayer_Start(player, -1), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserComplete) || codes.Has(kTmxUserError); }, 60000))
        << ::testing::PrintToString(codes.Codes());
    EXPECT_FALSE(codes.Has(kTmxUserError));
    EXPECT_EQ(codes.Count(kTmxUserComplete), 1);
    TmxMediaInfo media{};
    ASSERT_EQ(TmxMediaPlayer_GetMediaInfo(player, &media), 0);
    EXPECT_EQ(media.audioCodec, static_cast<int32_t>(kTmxAudioAac));
    EXPECT_EQ(media.sampleRate, spec.rate);
    EXPECT_EQ(media.channels, spec.channels);
    // A local file is scanned whole before it plays: the duration is that of its frames.
    EXPECT_EQ(media.durationMs, FileMs(made.adts, spec.rate));
    ASSERT_EQ(TmxMediaPlayer_Stop(player), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserClosed); }));
    ExpectSoundedOnce(rig.Played(), made.reference, false);
}

INSTANTIATE_TEST_SUITE_P(Streams, AacPlay, ::testing::ValuesIn(aacref::ReferenceStreams()),
                         [](const ::testing::TestParamInfo<aacref::StreamSpec>& p) { return p.param.name; });
INSTANTIATE_TEST_SUITE_P(MainProfile, AacPlay, ::testing::ValuesIn(aacref::MainStreams()),
                         [](const ::testing::TestParamInfo<aacref::StreamSpec>& p) { return p.param.name; });

TEST_F(AacPlay, SbrPayloadsPlayAsTheCoreBandAtTheCoreRate)
{
    // ffmpeg's LC frames with an SBR payload after the pair of every frame (a header every tenth):
    // the player plays the core band at the core rate, sample for sample as the file without them.
    const aacref::StreamSpec& spec = aacref::ReferenceStreams()[3];  // stereo 44.1 kHz
    std::string error;
    const aacref::Made made = aacref::Make(spec, rig.folder.Path(), &error);
    ASSERT_TRUE(error.empty()) << error;
    const aactest::Stream s = aactest::Split(made.adts);
    aactest::AdtsOptions o;
    o.rateIndex = s.frames.at(0).rateIndex;
    o.channels = s.frames[0].channels;
    SbrHeader header{};
    SbrSetDefaults(&header);
    header.stopFreq = 9;
    std::string file;
    for (size_t i = 0; i < s.frames.size(); ++i) {
        const std::string payload = sbrtest::Payload(i % 10 == 0 ? &header : nullptr, 60);
        file += aactest::Adts({sbrtest::InsertBeforeEnd(s.frames[i].payload, payload)}, o);
    }
    const std::string path = made.path + ".sbr.aac";
    {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(file.data(), static_cast<qint64>(file.size())), static_cast<qint64>(file.size()));
    }
    // The same file without the payloads, through the codec directly.
    aactest::Codec codec(TAAC_FORMAT_ADTS, false);
    codec.Set(CODEC_PARAM_MAX_FRAMES, 4);
    std::vector<int16_t> core;
    for (const aactest::Codec::Call& c : codec.DecodeAll(made.adts))
        core.insert(core.end(), c.pcm.begin(), c.pcm.end());
    ASSERT_EQ(core.size(), made.reference.size());

    ASSERT_EQ(TmxMediaPlayer_SetUrl(player, ("file://" + path).c_str()), 0);
    ASSERT_EQ(TmxMediaPlayer_SetBuffTime(player, 300), 0);
    ASSERT_EQ(TmxMediaPlayer_Start(player, -1), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserComplete) || codes.Has(kTmxUserError); }, 60000))
        << ::testing::PrintToString(codes.Codes());
    EXPECT_FALSE(codes.Has(kTmxUserError));
    TmxMediaInfo media{};
    ASSERT_EQ(TmxMediaPlayer_GetMediaInfo(player, &media), 0);
    EXPECT_EQ(media.sampleRate, spec.rate);
    EXPECT_EQ(media.channels, spec.channels);
    EXPECT_EQ(media.durationMs, FileMs(made.adts, spec.rate));
    ASSERT_EQ(TmxMediaPlayer_Stop(player), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserClosed); }));
    ExpectSoundedOnce(rig.Played(), core, true);
}

TEST_F(AacPlay, LongLocalFileSoundsOnceWholeWithItsExactDuration)
{
    // 62 s: more than the demuxer's queue and the track's pool hold, so that a first delivery
    // taken as packets would be cut short or played again.
    aacref::StreamSpec spec = aacref::ReferenceStreams()[3];  // stereo 44.1 kHz
    spec.name = "Long62s";
    spec.seconds = 62.0;
    std::string error;
    const aacref::Made made = aacref::Make(spec, rig.folder.Path(), &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_GT(made.adts.size(), 500000u);

    ASSERT_EQ(TmxMediaPlayer_SetUrl(player, ("file://" + made.path).c_str()), 0);
    ASSERT_EQ(TmxMediaPlayer_SetBuffTime(player, 300), 0);
    ASSERT_EQ(TmxMediaPlayer_Start(player, -1), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserComplete) || codes.Has(kTmxUserError); }, 300000))
        << ::testing::PrintToString(codes.Codes());
    EXPECT_FALSE(codes.Has(kTmxUserError));
    EXPECT_EQ(codes.Count(kTmxUserComplete), 1);
    TmxMediaInfo media{};
    ASSERT_EQ(TmxMediaPlayer_GetMediaInfo(player, &media), 0);
    EXPECT_EQ(media.durationMs, FileMs(made.adts, spec.rate));
    ASSERT_EQ(TmxMediaPlayer_Stop(player), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserClosed); }));
    ExpectSoundedOnce(rig.Played(), made.reference, false);
}

namespace {

// A damaged voice clip of 1,321 bytes, as a hostile peer sends one: ADTS headers that give the
// frame a length of 0 and of 7 bytes, a header that claims 8,191 bytes of which the file holds
// 1,307, and behind its 300 bytes 50 frames of 8 kHz mono whose blocks are random bytes. None of
// its frames makes a packet.
std::string DamagedClip()
{
    aactest::AdtsOptions o;
    o.rateIndex = 11;
    o.channels = 1;
    uint32_t seed = 160;
    const auto random = [&](size_t n) {
        std::string bytes(n, '\0');
        for (char& c : bytes) {
            seed = seed * 1103515245u + 12345u;
            c = static_cast<char>(seed >> 16);
        }
        return bytes;
    };
    aactest::AdtsOptions zero = o;
    zero.lengthDelta = -7;
    const std::string shortOnes = aactest::Adts({std::string()}, zero) + aactest::Adts({std::string()}, o);
    std::string frames;
    for (int i = 0; i < 50; ++i)
        frames += aactest::Adts({random(13)}, o);
    aactest::AdtsOptions claims = o;
    claims.lengthDelta = 8191 - 307;
    const std::string big = aactest::Adts({random(300)}, claims);
    return shortOnes + big + frames;
}

}  // namespace

TEST_F(AacPlay, DamagedClipEndsWithinItsLength)
{
    const std::string clip = DamagedClip();
    ASSERT_EQ(clip.size(), 1321u);
    const std::string path = rig.folder.File("damaged.aac");
    ASSERT_TRUE(
        tmxengine::WriteFile(QString::fromStdString(path), QByteArray(clip.data(), int(clip.size()))));
    ASSERT_EQ(TmxMediaPlayer_SetUrl(player, ("file://" + path).c_str()), 0);
    ASSERT_EQ(TmxMediaPlayer_SetBuffTime(player, 300), 0);
    ASSERT_EQ(TmxMediaPlayer_Start(player, -1), 0);
    // 50 frames of 1,024 samples at 8 kHz: 6.4 s at most. The player ends (plays to the end or
    // reports an error) within that and a second more on its clock, and the start of play is not
    // asked again and again meanwhile.
    const uint32_t startMs = rig.clock.NowMs();
    const auto ended = [&] {
        return codes.Has(kTmxUserComplete) || codes.Has(kTmxUserError) || codes.Has(kTmxUserOpenFailed) ||
               codes.Has(kTmxUserUnsupported);
    };
    rig.RunUntil([&] { return ended() || rig.clock.NowMs() - startMs >= 7400; });
    EXPECT_TRUE(ended()) << "after " << rig.clock.NowMs() - startMs
                         << " ms: " << ::testing::PrintToString(codes.Codes());
    EXPECT_LE(codes.Count(kTmxUserBufferFull), 3) << ::testing::PrintToString(codes.Codes());
    TmxMediaInfo media{};
    ASSERT_EQ(TmxMediaPlayer_GetMediaInfo(player, &media), 0);
    EXPECT_LE(media.durationMs, 6400);
}
