// Layer III PCM against libavcodec's mp3float on lame's streams (made at test time, without the
// encoder's tag frame): bit rates, the reservoir, VBR, every stereo mode, the lower sampling
// frequencies, CRC, free format and intensity stereo; then packet splitting and a start
// mid-stream. The measure is full accuracy on 16-bit PCM: the same sample count, an RMS
// difference below 0.29 LSB and no sample more than 2 LSB off.
#include "media/vidora/codecs/mpegaudio/MpaLayer3.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/codecs/mpegaudio/MpaTestStreams.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <algorithm>
#include <cmath>

namespace {

void ExpectFullAccuracy(const std::vector<uint8_t>& stream, const std::vector<uint8_t>& referenceStream,
                        const std::string& what, int32_t strict = 0)
{
    mireltest::TempFolder folder;
    const QString path = folder.FilePath("stream.mp3");
    ASSERT_TRUE(mpatest::WriteFile(path, referenceStream));
    std::string error;
    const std::vector<int16_t> reference = mpatest::ReferenceDecode(path, "mp3float", &error);
    ASSERT_TRUE(error.empty()) << error;
    const std::vector<int16_t> ours = mpatest::DecodeAll(stream, 1, strict);
    ASSERT_FALSE(reference.empty()) << what;
    EXPECT_EQ(ours.size(), reference.size()) << what;
    const mpatest::Accuracy a = mpatest::Compare(ours, reference);
    EXPECT_LT(a.rms, 0.29) << what;
    EXPECT_LE(a.max, 2) << what;
}

// The offsets of the frames of a Layer III stream with a fixed bit rate, by our header parser.
std::vector<size_t> FrameOffsets(const std::vector<uint8_t>& s)
{
    std::vector<size_t> out;
    MpaFrameHeader header{};
    MpaStreamInfo info{};
    for (size_t at = 0; at + 4 <= s.size();) {
        const uint32_t word =
            uint32_t(s[at]) << 24 | uint32_t(s[at + 1]) << 16 | uint32_t(s[at + 2]) << 8 | s[at + 3];
        if (MpaParseHeader(word, &header, &info, false) != 0 || info.bitRate == 0)
            break;
        out.push_back(at);
        at += size_t(int64_t(info.samplesPerFrame) / 8 * info.bitRate / info.sampleRate) + header.padding;
    }
    return out;
}

std::vector<uint8_t> Encode(int rate, int channels, const QStringList& lame)
{
    mireltest::TempFolder folder;
    const QString path = folder.FilePath("tone.mp3");
    std::string error;
    EXPECT_TRUE(mpatest::EncodeMp3(path, rate, channels, 2.0, lame, &error)) << error;
    return mpatest::ReadFile(path);
}

// Decodes the frames one Decode call each, noting each frame's result and error flag.
struct FrameRun
{
    std::vector<int16_t> pcm;
    std::vector<int32_t> results;
    std::vector<int> flags;
};

FrameRun DecodeFrames(const std::vector<uint8_t>& s, int32_t strict)
{
    FrameRun run;
    CodecTable* table = TBMA_Init();
    void* codec = table->Create();
    table->SetParam(codec, CODEC_PARAM_STRICT, strict);
    size_t at = 0;
    while (at < s.size()) {
        uint8_t* pcm = nullptr;
        int32_t bytes = 0;
        const int32_t n =
            table->Decode(codec, s.data() + at, static_cast<int32_t>(s.size() - at), &pcm, &bytes);
        if (pcm) {
            run.pcm.insert(run.pcm.end(), reinterpret_cast<int16_t*>(pcm),
                           reinterpret_cast<int16_t*>(pcm) + bytes / 2);
            run.results.push_back(table->GetLastError(codec));
            run.flags.push_back(static_cast<MpaCodec*>(codec)->decoder->header.frameError);
        }
        if (n <= 0)
            break;
        at += static_cast<size_t>(n);
    }
    table->Destroy(codec);
    TBMA_Close(table);
    return run;
}

// A writer of LSF Layer III frames (22.05 kHz, 160 kbit/s, 522 bytes, no reservoir) with what no
// installed encoder makes: intensity stereo, short and mixed blocks in joint stereo. Every region
// uses Huffman table 15 (values 0 to 15, no escapes), so the regions' boundaries do not matter;
// the part of each granule ends with the pairs (no quadruples).
struct LsfChannel
{
    uint32_t scalefacCompress = 0;
    int kind = 0;  // 0 long, 1 short, 2 mixed
    int globalGain = 180;
    int bigValues = 0;                                        // pairs
    std::vector<int> values = std::vector<int>(576, 0);       // in coded order
    std::vector<int> scalefactors = std::vector<int>(39, 0);  // by band entry
};

// The partitions (counts of band entries) of an LSF channel: the first set for scalefac_compress
// below 400, the intensity set of the right channel for (scalefac_compress / 2) below 180.
std::vector<std::pair<int, int>> LsfPartitions(const LsfChannel& c, bool intensityRight)
{
    static const int counts[2][3][4] = {{{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},
                                        {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}}};
    int slen[4];
    if (intensityRight) {
        const uint32_t s = c.scalefacCompress >> 1;
        slen[0] = int(s / 36);
        slen[1] = int(s % 36 / 6);
        slen[2] = int(s % 6);
        slen[3] = 0;
    } else {
        const uint32_t s = c.scalefacCompress;
        slen[0] = int((s >> 4) / 5);
        slen[1] = int((s >> 4) % 5);
        slen[2] = int((s & 15) >> 2);
        slen[3] = int(s & 3);
    }
    std::vector<std::pair<int, int>> out;
    for (int p = 0; p < 4; ++p)
        out.emplace_back(counts[intensityRight ? 1 : 0][c.kind][p], slen[p]);
    return out;
}

std::vector<uint8_t> LsfFrame(const LsfChannel (&ch)[2], int mode, int modeExtension)
{
    mpatest::BitWriter main[2];
    for (int c = 0; c < 2; ++c) {
        int entry = 0;
        for (const auto& [count, slen] : LsfPartitions(ch[c], c == 1 && (modeExtension & 1) && mode == 1))
            for (int i = 0; i < count; ++i, ++entry)
                main[c].Put(uint32_t(ch[c].scalefactors[size_t(entry)]), slen);
        for (int pair = 0; pair < ch[c].bigValues; ++pair) {
            const int x = ch[c].values[size_t(2 * pair)];
            const int y = ch[c].values[size_t(2 * pair + 1)];
            uint32_t code;
            int length;
            MpaPairCode(15, std::abs(x), std::abs(y), &code, &length);
            main[c].Put(code, length);
            if (x)
                main[c].Put(x < 0, 1);
            if (y)
                main[c].Put(y < 0, 1);
        }
    }
    mpatest::BitWriter w;
    w.Put(0xFFF3, 16);  // MPEG-2 Layer III, no CRC
    w.Put(14, 4);       // 160 kbit/s
    w.Put(0, 4);        // 22.05 kHz, no padding, private 0
    w.Put(uint32_t(mode), 2);
    w.Put(uint32_t(modeExtension), 2);
    w.Put(0, 4);
    w.Put(0, 8);  // main data begin
    w.Put(0, 2);  // private bits
    for (int c = 0; c < 2; ++c) {
        const LsfChannel& g = ch[c];
        w.Put(uint32_t(main[c].Bits()), 12);
        w.Put(uint32_t(g.bigValues), 9);
        w.Put(uint32_t(g.globalGain), 8);
        w.Put(g.scalefacCompress, 9);
        if (g.kind == 0) {
            w.Put(0, 1);
            w.Put(15, 5);
            w.Put(15, 5);
            w.Put(15, 5);
            w.Put(7, 4);
            w.Put(7, 3);
        } else {
            w.Put(1, 1);
            w.Put(2, 2);
            w.Put(g.kind == 2, 1);
            w.Put(15, 5);
            w.Put(15, 5);
            w.Put(0, 9);  // subblock gains
        }
        w.Put(0, 1);  // scalefac_scale
        w.Put(0, 1);  // count1table_select
    }
    for (int c = 0; c < 2; ++c) {
        const std::vector<uint8_t> bytes = main[c].Bytes(size_t((main[c].Bits() + 7) / 8));
        for (int64_t i = 0; i < main[c].Bits(); ++i)
            w.Put(bytes[size_t(i / 8)] >> (7 - i % 8) & 1, 1);
    }
    EXPECT_LE(w.Bits(), 522 * 8);
    return w.Bytes(522);
}

// Random frames of one block kind: the left channel carries values up to near the top of its
// layout, the right one up to its own bound (per window in the short part), with random intensity
// positions 0 to 6 in the right's scale factors when the frame has intensity stereo. Position 7,
// the largest value of its 3 bits, is illegal; libavcodec takes it as a position all the same, so
// the comparison leaves it out (the stereo unit test covers it).
// `top` (short blocks): the right channel also carries lines in one window of the last band
// triple (the band without scale factors), a window per frame in turn, so that window's intensity
// bound lies past the last band entry.
std::vector<uint8_t> LsfStream(int kind, int mode, const std::vector<int>& extensions, uint32_t seed,
                               bool top = false)
{
    std::mt19937 rng(seed);
    const uint16_t* allEnds = MpaBandEnds(MpaBandRow(2, 0));
    const uint16_t* ends = kind == 0 ? allEnds : kind == 1 ? allEnds + 24 : allEnds + 63;
    const int entries = kind == 0 ? 21 : kind == 1 ? 36 : 33;  // entries with a scale factor
    const int longEntries = kind == 0 ? 21 : kind == 2 ? 6 : 0;
    std::vector<uint8_t> out;
    for (int f = 0; f < 24; ++f) {
        const int ext = extensions[size_t(f) % extensions.size()];
        const bool intensity = mode == 1 && (ext & 1);
        LsfChannel ch[2];
        ch[0].scalefacCompress = 101;                                              // slen 1, 1, 1, 1
        ch[1].scalefacCompress = intensity ? (129u << 1 | uint32_t(f & 1)) : 101;  // slen 3, 3, 3
        for (int c = 0; c < 2; ++c) {
            ch[c].kind = kind;
            ch[c].globalGain = 170 + int(rng() % 8);
        }
        // The right channel's last coded entry per window (short part) or overall.
        int rightEnd[3];
        for (int w = 0; w < 3; ++w)
            rightEnd[w] = kind == 0 ? 8 + int(rng() % 6) : longEntries + 3 * int(rng() % 5) + w;
        const int leftEnd = kind == 0 ? 19 : entries - 3;
        const int topEntry = top && kind == 1 ? entries + f % 3 : -1;
        for (int c = 0; c < 2; ++c) {
            for (int e = 0; e < entries + 3 * (top && kind == 1); ++e) {
                const bool on = c == 0                         ? e < leftEnd
                                : e == topEntry                ? true
                                : e >= entries                 ? false
                                : kind == 0 || e < longEntries ? e < rightEnd[0]
                                                               : e <= rightEnd[(e - longEntries) % 3];
                if (!on)
                    continue;
                for (int line = e == 0 ? 0 : ends[e - 1]; line < ends[e]; ++line) {
                    const int r = int(rng() % 16);
                    const int v = r < 6 ? 0 : r < 12 ? 1 : r < 15 ? 2 + int(rng() % 4) : int(rng() % 16);
                    ch[c].values[size_t(line)] = rng() % 2 ? -v : v;
                }
            }
            int top = 0;
            for (int line = 0; line < 576; ++line)
                if (ch[c].values[size_t(line)])
                    top = line + 1;
            ch[c].bigValues = (top + 1) / 2;
            for (int e = 0; e < entries; ++e)
                ch[c].scalefactors[size_t(e)] = c == 1 && intensity ? int(rng() % 7) : int(rng() % 2);
        }
        const std::vector<uint8_t> frame = LsfFrame(ch, mode, ext);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

}  // namespace

TEST(MpaLayer3Reference, LameStreamsOfEveryKind)
{
    const struct
    {
        int rate;
        int channels;
        QStringList lame;
    } cases[] = {
        {44100, 2, {"-b", "32", "--resample", "44.1"}},
        {44100, 2, {"-b", "128"}},
        {44100, 2, {"-b", "320"}},
        {44100, 2, {"-V", "2"}},
        {44100, 2, {"-V", "9"}},
        {44100, 2, {"--abr", "96"}},
        {44100, 2, {"-m", "s", "-b", "128"}},
        {44100, 2, {"-m", "j", "-b", "128"}},
        {44100, 2, {"-m", "m", "-b", "64"}},
        {44100, 2, {"-m", "d", "-b", "128"}},
        {44100, 2, {"-m", "s", "-d", "-b", "128"}},
        {48000, 2, {"-b", "160"}},
        {32000, 2, {"-b", "96"}},
        {22050, 2, {"-b", "64"}},
        {16000, 1, {"-b", "32"}},
        {11025, 2, {"-b", "32"}},
        {12000, 1, {"-b", "24"}},
        {8000, 1, {"-b", "16"}},
        {44100, 2, {"--nores", "-b", "128"}},
    };
    for (const auto& c : cases) {
        mireltest::TempFolder folder;
        const QString path = folder.FilePath("tone.mp3");
        std::string error;
        ASSERT_TRUE(mpatest::EncodeMp3(path, c.rate, c.channels, 2.0, c.lame, &error)) << error;
        ExpectFullAccuracy(mpatest::ReadFile(path), mpatest::ReadFile(path),
                           std::to_string(c.rate) + " Hz " + c.lame.join(' ').toStdString());
    }
}

namespace {

// The amplitude of frequency `hz` in `count` samples of one channel of interleaved PCM from
// `first`, under a Hann window.
double ToneAmplitude(const std::vector<int16_t>& pcm, int channels, int channel, size_t first, size_t count,
                     double hz, double rate)
{
    double re = 0;
    double im = 0;
    for (size_t i = 0; i < count; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(count));
        const double v = pcm[(first + i) * size_t(channels) + size_t(channel)] * w;
        re += v * std::cos(2 * M_PI * hz * double(i) / rate);
        im -= v * std::sin(2 * M_PI * hz * double(i) / rate);
    }
    return 4 * std::hypot(re, im) / double(count);
}

}  // namespace

// At 24 kHz libavcodec's band table ends long band 17 at line 330, where the standard's table (and
// lame) put 332: from there on its Huffman regions start two lines off and it decodes the lines
// above out of step. Streams with nothing above line 330 (about 6.9 kHz) meet full accuracy
// against it; above that line the check is the encoded tone itself.
TEST(MpaLayer3Reference, LameStreamsAt24kHz)
{
    for (const QStringList& lame : {QStringList{"-m", "s", "-b", "64", "--lowpass", "6"},
                                    QStringList{"-m", "j", "-b", "64", "--lowpass", "6"}}) {
        const std::vector<uint8_t> s = Encode(24000, 2, lame);
        ExpectFullAccuracy(s, s, "24000 Hz " + lame.join(' ').toStdString());
    }
    // The left channel's 7 kHz tone (0.05 of full scale, line 336) comes out steady in every
    // window of 2304 samples, with nothing 50 Hz beside it.
    const std::vector<int16_t> pcm = mpatest::DecodeAll(Encode(24000, 2, {"-m", "s", "-b", "64"}));
    std::vector<double> tone;
    std::vector<double> beside;
    for (size_t at = 2304; at + 2304 <= pcm.size() / 2; at += 1152) {
        tone.push_back(ToneAmplitude(pcm, 2, 0, at, 2304, 7000, 24000));
        beside.push_back(ToneAmplitude(pcm, 2, 0, at, 2304, 6950, 24000));
    }
    ASSERT_GT(tone.size(), 30u);
    std::vector<double> sorted = tone;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    EXPECT_GT(median, 0.85 * 0.05 * 32767);
    EXPECT_LT(median, 1.05 * 0.05 * 32767);
    for (size_t i = 0; i < tone.size(); ++i) {
        EXPECT_GT(tone[i], 0.7 * median) << i;
        EXPECT_LT(beside[i], 0.03 * median) << i;
    }
}

TEST(MpaLayer3Reference, CrcIsCheckedInStrictMode)
{
    std::vector<uint8_t> s = Encode(44100, 2, {"-p", "-b", "128"});
    ExpectFullAccuracy(s, s, "-p strict", 1);
    FrameRun clean = DecodeFrames(s, 1);
    ASSERT_GT(clean.flags.size(), 20u);
    for (size_t i = 0; i < clean.flags.size(); ++i)
        EXPECT_EQ(clean.flags[i], 0) << i;
    // A flipped bit of frame 10's side information flags that frame alone.
    const std::vector<size_t> at = FrameOffsets(s);
    ASSERT_GT(at.size(), 20u);
    s[at[10] + 6 + 3] ^= 0x01;
    FrameRun damaged = DecodeFrames(s, 1);
    ASSERT_EQ(damaged.flags.size(), clean.flags.size());
    for (size_t i = 0; i < damaged.flags.size(); ++i)
        EXPECT_EQ(damaged.flags[i], i == 10 ? 1 : 0) << i;
}

TEST(MpaLayer3Reference, FreeFormatUpToItsLimit)
{
    const std::vector<uint8_t> free = Encode(44100, 2, {"--freeformat", "--nores", "-b", "200"});
    // Every frame starts with its header (there is no reservoir); headers differ only in padding
    // and mode extension. The reference refuses these files (it takes the first frame for a tag),
    // so it decodes the same frames repacked under bit rate index 12 (224 kbit/s, 731 bytes, no
    // padding), each frame's bytes followed by zeros.
    std::vector<size_t> at;
    for (size_t i = 0; i + 4 <= free.size(); ++i)
        if (free[i] == free[0] && free[i + 1] == free[1] && (free[i + 2] & 0xFD) == (free[2] & 0xFD) &&
            (free[i + 3] & 0xCF) == (free[3] & 0xCF))
            at.push_back(i);
    ASSERT_GT(at.size(), 20u);
    FrameRun run = DecodeFrames(free, 0);
    EXPECT_EQ(run.pcm.size(), at.size() * 1152 * 2);
    for (size_t i = 0; i < run.results.size(); ++i)
        EXPECT_TRUE(run.results[i] == 0 || run.results[i] == MPA_RESULT_LIMIT) << i << " " << run.results[i];
    std::vector<uint8_t> repacked;
    for (size_t k = 0; k < at.size(); ++k) {
        const size_t end = k + 1 < at.size() ? at[k + 1] : free.size();
        ASSERT_LE(end - at[k], 731u);
        std::vector<uint8_t> frame(free.begin() + long(at[k]), free.begin() + long(end));
        frame.resize(731, 0);
        frame[2] = static_cast<uint8_t>(0xC0 | (frame[2] & 0x0D));
        repacked.insert(repacked.end(), frame.begin(), frame.end());
    }
    ExpectFullAccuracy(free, repacked, "free format 200k against the frames at 224k");

    const std::vector<uint8_t> tooFast = Encode(44100, 2, {"--freeformat", "--nores", "-b", "400"});
    std::vector<int32_t> results;
    mpatest::DecodeAll(tooFast, 1, 0, &results);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.front(), MPA_RESULT_FREE_FORMAT);
}

TEST(MpaLayer3Reference, IntensityStereoByModeExtension)
{
    std::vector<uint8_t> s = Encode(44100, 2, {"-m", "j", "-b", "128"});
    const std::vector<size_t> at = FrameOffsets(s);
    ASSERT_GT(at.size(), 20u);
    for (int ext : {1, 3}) {
        std::vector<uint8_t> t = s;
        for (size_t k = 0; k < at.size(); ++k)
            t[at[k] + 3] = static_cast<uint8_t>((t[at[k] + 3] & 0xCF) | ext << 4);
        ExpectFullAccuracy(t, t, "mode extension " + std::to_string(ext));
    }
}

TEST(MpaLayer3Reference, PacketsAndMidStreamStarts)
{
    const std::vector<uint8_t> s = Encode(44100, 2, {"-V", "2"});
    const std::vector<int16_t> whole = mpatest::DecodeAll(s, 1000);
    // Packets of random whole-frame counts: the reservoir crosses every boundary.
    std::vector<size_t> at;
    {
        MpaFrameHeader header{};
        MpaStreamInfo info{};
        for (size_t i = 0; i + 4 <= s.size();) {
            const uint32_t word =
                uint32_t(s[i]) << 24 | uint32_t(s[i + 1]) << 16 | uint32_t(s[i + 2]) << 8 | s[i + 3];
            if (MpaParseHeader(word, &header, &info, false) != 0)
                break;
            at.push_back(i);
            i += size_t(int64_t(info.samplesPerFrame) / 8 * info.bitRate / info.sampleRate) + header.padding;
        }
        at.push_back(s.size());
    }
    ASSERT_GT(at.size(), 30u);
    std::mt19937 rng(5);
    CodecTable* table = TBMA_Init();
    void* codec = table->Create();
    std::vector<int16_t> split;
    for (size_t k = 0; k + 1 < at.size();) {
        const size_t count =
            std::min<size_t>(std::uniform_int_distribution<size_t>(1, 4)(rng), at.size() - 1 - k);
        table->SetParam(codec, CODEC_PARAM_MAX_FRAMES, int32_t(count));
        uint8_t* pcm = nullptr;
        int32_t bytes = 0;
        table->Decode(codec, s.data() + at[k], int32_t(at[k + count] - at[k]), &pcm, &bytes);
        if (pcm)
            split.insert(split.end(), reinterpret_cast<int16_t*>(pcm),
                         reinterpret_cast<int16_t*>(pcm) + bytes / 2);
        k += count;
    }
    table->Destroy(codec);
    TBMA_Close(table);
    EXPECT_EQ(split, whole);

    // From frame 10 on: the first frame lacks its reservoir bytes and is flagged; it decodes.
    const std::vector<uint8_t> tail(s.begin() + long(at[10]), s.end());
    FrameRun run = DecodeFrames(tail, 0);
    ASSERT_GT(run.flags.size(), 5u);
    EXPECT_EQ(run.flags[0], 1);
    EXPECT_EQ(run.pcm.size(), whole.size() - 10 * 1152 * 2);
}

TEST(MpaLayer3Reference, WrittenLsfIntensityStereoAndMixedBlocks)
{
    MpaLayer3Init();
    const struct
    {
        int kind;
        int mode;
        std::vector<int> extensions;
        const char* what;
        bool top = false;
    } cases[] = {
        {0, 1, {1, 3}, "long blocks, intensity"},
        {1, 1, {1, 3}, "short blocks, intensity bound per window"},
        {2, 1, {1, 3}, "mixed blocks, intensity"},
        {2, 0, {0}, "mixed blocks, stereo"},
        {2, 1, {2}, "mixed blocks, mid/side"},
        {1, 1, {3, 1}, "short blocks, intensity and mid/side, right channel up to the last band", true},
    };
    uint32_t seed = 40;
    for (const auto& c : cases) {
        const std::vector<uint8_t> s = LsfStream(c.kind, c.mode, c.extensions, ++seed, c.top);
        std::vector<int32_t> results;
        mpatest::DecodeAll(s, 1, 0, &results);
        for (int32_t r : results)
            EXPECT_TRUE(r == 0 || r == MPA_RESULT_LIMIT) << c.what << " " << r;
        ExpectFullAccuracy(s, s, c.what);
    }
    // Joint stereo over a short block and a long one: the granule is refused with code 21 (lame no
    // longer writes such frames: its -d switch is ignored).
    LsfChannel ch[2];
    ch[0].kind = 1;
    ch[0].bigValues = 4;
    ch[0].values[0] = 3;
    const std::vector<uint8_t> frame = LsfFrame(ch, 1, 2);
    std::vector<int32_t> results;
    mpatest::DecodeAll(mpatest::Join({frame, frame}), 1, 0, &results);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results[0], MPA_RESULT_L3_STEREO);
}
