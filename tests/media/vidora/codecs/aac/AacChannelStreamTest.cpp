// The channel element syntax. End to end: every raw data block of ffmpeg's LC streams (mono,
// forced M/S stereo, TNS, impulses that force short windows, 5.1) is walked element by element
// with the decoder's own parsers; each element must end where the next element's id begins and
// the last must be END at the block's end. Then the syntax cases one by one on written bits:
// window grouping, max_sfb limits, cut sections, scalefactor storage, noise energy, pulse layouts
// that are refused, the M/S mask and the coupling element's targets and gain lists.
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/codecs/aac/AacChannelStream.h"
#include "media/vidora/codecs/aac/AacCodec.h"
#include "media/vidora/codecs/aac/AacHuffman.h"
#include "media/vidora/codecs/aac/AacTables.h"
#include "media/vidora/codecs/aac/AacTns.h"
#include "tests/media/vidora/codecs/aac/AacTestStreams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Element records by tag that persist over the blocks, as the element store keeps them.
struct ElementRecords
{
    // Sixteen slots per kind because the tag is a 4-bit field: Get can index with any value from 0
    // to 15 without a range check.
    std::vector<AacChannelStream*> singles = std::vector<AacChannelStream*>(16, nullptr);
    std::vector<AacPairElement*> pairs = std::vector<AacPairElement*>(16, nullptr);
    std::vector<AacCouplingElement*> couplings = std::vector<AacCouplingElement*>(16, nullptr);
    std::vector<AacChannelStream*> lfes = std::vector<AacChannelStream*>(16, nullptr);
    ~ElementRecords()
    {
        // The loop variable is a copy of the slot, so the vectors keep the old addresses after the
        // frees. That is acceptable here because the vectors themselves are destroyed right after
        // this body.
        for (auto* s : singles)
            Release(s);
        for (auto* s : lfes)
            Release(s);
        for (auto* p : pairs)
            if (p) {
                // Both streams are embedded in the pair's block, so what they own has to be
                // released before the block that holds them is freed.
                AacReleaseChannelStream(&p->left);
                AacReleaseChannelStream(&p->right);
                TmxFree(&p);
            }
        for (auto* c : couplings)
            if (c) {
                AacReleaseChannelStream(&c->stream);
                TmxFree(&c);
            }
    }
    static void Release(AacChannelStream* s)
    {
        if (s) {
            AacReleaseChannelStream(s);
            TmxFree(&s);
        }
    }
    template <class T>
    static T* Get(std::vector<T*>* v, int tag)
    {
        // The first use of a tag creates a zero-filled record and later uses return the same one,
        // so state that a parse leaves behind is there for the next block. No constructor runs, so
        // T must be valid as all zero bytes.
        if (!(*v)[tag])
            (*v)[tag] = static_cast<T*>(TmxMallocz(sizeof(T)));
        return (*v)[tag];
    }
};

struct WalkCounts
{
    // Totals over a whole stream. WalkBlock adds to them and does not reset them, so each stream
    // needs a fresh WalkCounts.
    int blocks = 0, shortWindows = 0, msFrames = 0, tnsStreams = 0, pairs = 0, lfes = 0;
};

// Walks one raw data block; an empty string when it ends exactly with END at its end.
std::string WalkBlock(const std::string& payload, ElementRecords* records, const AacCodec& codec,
                      const AacStreamInfo& info, WalkCounts* counts)
{
    // The reader works on this copy through a raw pointer, so the copy has to live as long as bits
    // does.
    std::vector<uint8_t> bytes(payload.begin(), payload.end());
    TmxCheckedBits bits(bytes.data(), static_cast<int64_t>(bytes.size()));
    for (;;) {
        // Taken before the id is read, so a failure message points at the start of the element and
        // not at the place inside it where parsing stopped.
        const int64_t at = bits.Position();
        const uint32_t id = bits.Read(3);
        if (bits.Overrun())
            return "ran out before END";
        int result = 0;
        switch (id) {
            // Single channel and LFE elements share one syntax but not one tag space. A 5.1 block
            // may hold both with tag 0, and one shared store would mix their state.
            case 0:
            case 3: {
                const int tag = static_cast<int>(bits.Read(4));
                AacChannelStream* s = ElementRecords::Get(id == 0 ? &records->singles : &records->lfes, tag);
                // With false the stream carries its own ics_info after the global gain; the same
                // form is written by hand in the tests below.
                result = AacParseChannelStream(s, &bits, &codec, &info, false);
                counts->shortWindows += s->ics.windowSequence == AAC_EIGHT_SHORT;
                counts->tnsStreams += s->tnsDataPresent;
                counts->lfes += id == 3;
                break;
            }
            case 1: {
                AacPairElement* p = ElementRecords::Get(&records->pairs, static_cast<int>(bits.Read(4)));
                result = AacParsePairElement(p, &bits, &codec, &info);
                counts->pairs += 1;
                // The mask field can be 1 or 2, so the logical test turns it into a count of one
                // per pair. It matters only under a common window, as the mask is sent only then.
                counts->msFrames += p->commonWindow && p->msMaskPresent;
                // Looks at the left channel only, so a pair counts once at most and short windows
                // used by the right channel alone are not counted.
                counts->shortWindows += p->left.ics.windowSequence == AAC_EIGHT_SHORT;
                counts->tnsStreams += p->left.tnsDataPresent + p->right.tnsDataPresent;
                break;
            }
            case 2: {
                AacCouplingElement* c =
                    ElementRecords::Get(&records->couplings, static_cast<int>(bits.Read(4)));
                result = AacParseCouplingElement(c, &bits, &codec, &info);
                break;
            }
            // After the skipped tag come the align flag and a byte count. A count of 255 is
            // extended by a second byte: 255 followed by 10 means 265 data bytes. Alignment is
            // done after the count bytes, because the flag concerns the data that follows them.
            case 4: {  // DSE
                bits.Skip(4);
                const bool align = bits.Read(1);
                int count = static_cast<int>(bits.Read(8));
                if (count == 255)
                    count += static_cast<int>(bits.Read(8));
                if (align)
                    bits.Align();
                bits.Skip(int64_t(count) * 8);
                break;
            }
            // A fill element has no tag. A count of 15 is extended by a byte less one: 15 followed
            // by 10 means 15 + 10 - 1 = 24 bytes. The contents are skipped unread.
            case 6: {  // FIL
                int count = static_cast<int>(bits.Read(4));
                if (count == 15)
                    count += static_cast<int>(bits.Read(8)) - 1;
                bits.Skip(int64_t(count) * 8);
                break;
            }
            // The padding up to the byte boundary belongs to the block, so it is skipped before
            // the check that nothing is left. A parser that read too few or too many bits earlier
            // would usually show up here or as a bad element id.
            case 7:
                bits.Align();
                ++counts->blocks;
                if (bits.Overrun() || bits.BitsLeft() != 0)
                    return "END at bit " + std::to_string(at) + " of " + std::to_string(bytes.size() * 8);
                return {};
            // Three bits give 0 to 7 and the cases above take all but 5, so the program config
            // element is what ends up here. The walk has no parser for it and reports it as a
            // failure.
            default:
                return "element id " + std::to_string(id) + " at bit " + std::to_string(at);
        }
        // Stops at the first element that fails, since the position after a failed parse says
        // nothing about where the next element starts.
        if (result)
            return "result " + std::to_string(result) + " for element " + std::to_string(id) + " at bit " +
                   std::to_string(at);
    }
}

}  // namespace

TEST(AacChannelStreams, EveryElementOfFfmpegsLcStreamsEndsWhereTheNextBegins)
{
    const QString tone = "aevalsrc=0.4*sin(440*2*PI*t)+0.2*(random(0)-0.5):s=%1:d=2";
    // The commas are escaped for ffmpeg's filter parser, which would otherwise read them as the
    // end of the filter. The pulse lasts 1 ms in every 250 ms, so 2 s hold eight sharp attacks.
    // The %1 is filled with the sample rate below.
    const QString impulses = "aevalsrc=0.3*sin(330*2*PI*t)+0.95*lt(mod(t\\,0.25)\\,0.001):s=%1:d=2";
    // Noise bursts of 10 ms: the encoder shapes their temporal envelope.
    const QString bursts = "aevalsrc=(random(0)-0.5)*(0.1+0.9*lt(mod(t\\,0.1)\\,0.01)):s=%1:d=3";
    const struct
    {
        const char* name;
        QString source;
        int rate, channels, kbits;
        QStringList extra;
        // A true flag demands that the feature was seen at least once. A false one demands
        // nothing: the encoder may still choose the feature by itself.
        bool wantShort, wantMs, wantTns;
    } streams[] = {
        {"mono 22.05 kHz", tone, 22050, 1, 32, {}, false, false, false},
        {"stereo 44.1 kHz forced M/S", tone, 44100, 2, 128, {"-aac_ms", "1"}, false, true, false},
        {"TNS on", bursts, 48000, 1, 96, {"-aac_tns", "1"}, false, false, true},
        {"impulses", impulses, 48000, 1, 64, {}, true, false, false},
        {"5.1 at 48 kHz", tone, 48000, 6, 320, {}, false, false, false},
    };
    for (const auto& s : streams) {
        SCOPED_TRACE(s.name);
        std::string error;
        QStringList args{
            "-f",   "lavfi", "-i",   s.source.arg(s.rate),          "-ac", QString::number(s.channels),
            "-c:a", "aac",   "-b:a", QString::number(s.kbits) + "k"};
        args += s.extra;
        args += QStringList{"-f", "adts", "pipe:1"};
        const QByteArray out = tmxmedia::Ffmpeg(args, &error);
        ASSERT_TRUE(error.empty()) << error;
        const aactest::Stream stream = aactest::Split(std::string(out.constData(), out.size()));
        // Guards against a short encode that would pass the walk with hardly any data. The
        // smallest case has 2 s at 22050 Hz, 44100 samples, or about 43 frames of 1024.
        ASSERT_GT(stream.frames.size(), 20u);
        AacStreamInfo info{};
        info.frameLength = 1024;
        info.objectType = 2;
        // The rate index of the first frame serves the whole stream, so the band tables are
        // installed once.
        AacInstallBandTables(&info, stream.frames[0].rateIndex, 2);
        AacCodec codec{};
        // Declared outside the frame loop so that the records carry over from block to block, and
        // inside the stream loop so that the next stream starts with empty ones.
        ElementRecords records;
        WalkCounts counts;
        for (size_t i = 0; i < stream.frames.size(); ++i) {
            const std::string failure = WalkBlock(stream.frames[i].payload, &records, codec, info, &counts);
            ASSERT_EQ(failure, "") << "frame " << i;
        }
        EXPECT_EQ(counts.blocks, static_cast<int>(stream.frames.size()));
        if (s.channels == 6) {
            // A 5.1 block from this encoder has a front pair and a back pair, hence two per block,
            // besides the centre channel and one LFE.
            EXPECT_EQ(counts.pairs, 2 * counts.blocks);
            EXPECT_EQ(counts.lfes, counts.blocks);
        }
        if (s.wantShort) {
            EXPECT_GT(counts.shortWindows, 0);
        }
        if (s.wantMs) {
            EXPECT_GT(counts.msFrames, 0);
        }
        if (s.wantTns) {
            EXPECT_GT(counts.tnsStreams, 0);
        }
    }
}

namespace {

// Bits written by a test, with a reader over them.
struct WrittenBits
{
    aactest::BitWriter w;
    std::vector<uint8_t> bytes;
    std::unique_ptr<TmxCheckedBits> bits;
    int64_t written = 0;  // bits before the alignment
    // To be called once, after the last Put. It pads the writer to a byte boundary, and the reader
    // it returns points into this object, so the object must outlive the reader.
    TmxCheckedBits* Reader()
    {
        // Taken before Align, since padding must not count: tests compare this number with the
        // reader's position to show that a parse took exactly the bits written.
        written = w.Count();
        w.Align();
        bytes.assign(w.Data().begin(), w.Data().end());
        bytes.resize(bytes.size() + 4, 0);  // room for the Huffman reader's byte loads
        // The reader is given the size without the four extra bytes, so running past the written
        // data is still noticed as an overrun.
        bits = std::make_unique<TmxCheckedBits>(bytes.data(), static_cast<int64_t>(w.Data().size()));
        return bits.get();
    }
};

AacStreamInfo RateInfo(int rateIndex, int objectType = 2)
{
    AacStreamInfo info{};
    info.frameLength = 1024;
    info.objectType = objectType;
    AacInstallBandTables(&info, rateIndex, objectType);
    return info;
}

// A long ics_info with max_sfb `maxSfb` and no predictor data.
void LongIcs(aactest::BitWriter* w, int maxSfb)
{
    // In order: reserved bit, window sequence 0, window shape, six bits of max_sfb and the
    // predictor flag, 11 bits in all. The six-bit field allows values up to 63, more than any band
    // count used here.
    w->Put(0, 1);
    w->Put(0, 2);
    w->Put(0, 1);
    w->Put(static_cast<uint32_t>(maxSfb), 6);
    w->Put(0, 1);
}

// The scalefactor codewords of the differences 0, +1 and -1.
void PutScalefactor(aactest::BitWriter* w, int difference)
{
    // Pass only 0, 1 or -1: any other difference falls through to the codeword of -1.
    if (difference == 0)
        w->Put(0, 1);
    else if (difference == 1)
        w->Put(0b1010, 4);
    else
        w->Put(0b100, 3);
}

struct OwnedStream
{
    // Starts zeroed, as the parser expects of a first use, and the destructor frees what the parse
    // allocated even when an ASSERT leaves the test early.
    AacChannelStream s{};
    ~OwnedStream() { AacReleaseChannelStream(&s); }
};

}  // namespace

TEST(AacChannelStreams, IcsInfoGroupsWindowsAndLimitsMaxSfb)
{
    const AacStreamInfo info = RateInfo(3);  // 48 kHz: 14 short bands, 49 long bands
    const struct
    {
        int maxSfb, grouping, wantMaxSfb, wantGroups;
        // The seven grouping bits are read from the top, one for each window after the first; a 1
        // joins the window to the group before it. 1011010 gives: window 1 joins 0, window 2
        // starts, 3 and 4 join, 5 starts, 6 joins, 7 starts, so the lengths are 2, 3, 2, 1.
        // Entries past the last group must be 0.
        uint8_t lengths[8];
    } cases[] = {
        {15, 0x7F, 14, 1, {8}}, {10, 0, 10, 8, {1, 1, 1, 1, 1, 1, 1, 1}}, {3, 0b1011010, 3, 4, {2, 3, 2, 1}}};
    for (const auto& c : cases) {
        WrittenBits wr;
        wr.w.Put(0, 1);
        wr.w.Put(AAC_EIGHT_SHORT, 2);
        wr.w.Put(1, 1);
        // With eight short windows max_sfb has four bits, not six, and the grouping bits take the
        // place of the predictor flag.
        wr.w.Put(static_cast<uint32_t>(c.maxSfb), 4);
        wr.w.Put(static_cast<uint32_t>(c.grouping), 7);
        AacIcsInfo ics{};
        EXPECT_EQ(AacParseIcsInfo(&ics, wr.Reader(), &info, false), 0);
        EXPECT_EQ(ics.maxSfb, c.wantMaxSfb);
        EXPECT_EQ(ics.windowShape, 1);
        ASSERT_EQ(ics.numWindowGroups, c.wantGroups);
        for (int g = 0; g < 8; ++g)
            EXPECT_EQ(ics.windowGroupLengths[g], c.lengths[g]) << "grouping " << c.grouping << " group " << g;
    }
    WrittenBits wr;
    LongIcs(&wr.w, 63);
    AacIcsInfo ics{};
    EXPECT_EQ(AacParseIcsInfo(&ics, wr.Reader(), &info, false), 0);
    EXPECT_EQ(ics.maxSfb, 49);
}

TEST(AacChannelStreams, SectionsAreCutAtMaxSfbAndScalefactorsStoredClamped)
{
    const AacStreamInfo info = RateInfo(4);  // 44.1 kHz, 49 long bands
    const AacCodec codec{};
    // One section 31 + 31 + 5 = 67 bands of codebook 1 over max_sfb 49, with global gain 253
    // and scalefactor steps +1 +1 +1 +1 -1 -1 -1 -1 -1 then zeros.
    WrittenBits wr;
    wr.w.Put(253, 8);
    LongIcs(&wr.w, 49);
    // Codebook 1, then the length in five-bit pieces. A piece of 31 means that another follows, so
    // 31, 31, 5 is one section of 67 bands. It is cut at 49, and so only 49 scalefactor codewords
    // follow.
    wr.w.Put(1, 4);
    wr.w.Put(31, 5);
    wr.w.Put(31, 5);
    wr.w.Put(5, 5);
    const int steps[] = {1, 1, 1, 1, -1, -1, -1, -1, -1};
    for (int b = 0; b < 49; ++b)
        PutScalefactor(&wr.w, b < 9 ? steps[b] : 0);
    wr.w.Put(0, 3);  // no pulse, TNS or gain control data; the spectrum then runs out
    OwnedStream o;
    // The result is an error, yet the checks below still hold, because codebooks and scalefactors
    // are stored before the spectrum is read.
    EXPECT_EQ(AacParseChannelStream(&o.s, wr.Reader(), &codec, &info, false), AAC_BITS_EXHAUSTED);
    for (int b = 0; b < 49; ++b)
        EXPECT_EQ(o.s.codebooks[b], 1) << b;
    // Only the stored value is clamped, the running sum is not. From 253 the sum goes 254, 255,
    // 256, 257, 256, 255, 254, 253, 252. Clamping the sum itself would give 254 at index 4, where
    // 255 is wanted.
    const int want[] = {254, 255, 255, 255, 255, 255, 254, 253, 252, 252};
    for (int b = 0; b < 10; ++b)
        EXPECT_EQ(o.s.values[b], want[b]) << b;
}

TEST(AacChannelStreams, NoiseEnergyAndIntensityPositionsRunFromTheirStarts)
{
    const AacStreamInfo info = RateInfo(4);
    const AacCodec codec{};
    WrittenBits wr;
    wr.w.Put(100, 8);
    LongIcs(&wr.w, 4);
    wr.w.Put(13, 4);  // bands 0, 1: noise
    wr.w.Put(2, 5);
    wr.w.Put(14, 4);  // bands 2, 3: intensity
    wr.w.Put(2, 5);
    wr.w.Put(256, 9);     // first noise band: global_gain - 90
    wr.w.Put(0b1010, 4);  // +1
    wr.w.Put(0b100, 3);   // -1
    wr.w.Put(0b100, 3);   // -1
    wr.w.Put(0, 3);
    OwnedStream o;
    // Ends well with no spectrum written, because noise and intensity bands have no coded lines.
    EXPECT_EQ(AacParseChannelStream(&o.s, wr.Reader(), &codec, &info, false), 0);
    // The nine-bit start is an offset around 256, so 256 adds nothing: 100 - 90 + 256 - 256 = 10,
    // and the next step makes 11. Intensity positions run in a separate sum that starts at 0,
    // giving -1 and -2.
    EXPECT_EQ(o.s.values[0], 10);
    EXPECT_EQ(o.s.values[1], 11);
    EXPECT_EQ(o.s.values[2], -1);
    EXPECT_EQ(o.s.values[3], -2);
    EXPECT_EQ(o.s.sectionFlags, 3u);
    EXPECT_NE(o.s.noiseState, nullptr);
    EXPECT_NE(o.s.filterBank, nullptr);
    EXPECT_NE(o.s.spectrum, nullptr);
}

TEST(AacChannelStreams, PulsesOutsideTheLongBandsOrInShortWindowsAreRefused)
{
    const AacStreamInfo info = RateInfo(4);  // 49 long bands
    const AacCodec codec{};
    const struct
    {
        bool eightShort;
        // Bands 0 to 48 exist, so 48 is the last start that is accepted and 49 the first that is
        // refused; 63 is the largest the six-bit field can hold. A refusal uses the same code as
        // running out of bits.
        int startBand;
        int result;
    } cases[] = {{false, 49, AAC_BITS_EXHAUSTED},
                 {false, 63, AAC_BITS_EXHAUSTED},
                 {true, 0, AAC_BITS_EXHAUSTED},
                 {false, 48, 0}};
    for (const auto& c : cases) {
        WrittenBits wr;
        wr.w.Put(100, 8);
        if (c.eightShort) {
            wr.w.Put(0, 1);
            wr.w.Put(AAC_EIGHT_SHORT, 2);
            wr.w.Put(0, 1);
            wr.w.Put(0, 4);
            wr.w.Put(0x7F, 7);
        } else {
            LongIcs(&wr.w, 0);
        }
        // With max_sfb 0 there are no sections or scalefactors, so the pulse flag comes straight
        // after ics_info.
        wr.w.Put(1, 1);  // pulse_data_present
        wr.w.Put(1, 2);  // two pulses
        wr.w.Put(static_cast<uint32_t>(c.startBand), 6);
        for (int p = 0; p < 2; ++p) {
            wr.w.Put(3, 5);
            wr.w.Put(15, 4);
        }
        wr.w.Put(0, 2);
        OwnedStream o;
        EXPECT_EQ(AacParseChannelStream(&o.s, wr.Reader(), &codec, &info, false), c.result)
            << "start band " << c.startBand << (c.eightShort ? " short" : "");
        if (c.result == 0) {
            // Beyond max_sfb 0 every pulse position is -1: nothing touches the spectrum.
            EXPECT_EQ(o.s.pulse->position[0], -1);
            EXPECT_EQ(o.s.pulse->position[1], -1);
        }
    }
}

namespace {

// The shortest codeword of pair codebook `codebook` that decodes, followed by `suffix` (sign and
// escape bits), to (y, z) and takes exactly its bits and the suffix's.
std::pair<uint32_t, int> PairCodeword(int codebook, int y, int z, uint32_t suffix, int suffixBits)
{
    // Tries every bit pattern, shortest first, at most 131070 of them, so the test needs no copy
    // of the codebook. The result {0, 0} means that none fits, which callers detect by the zero
    // length.
    for (int length = 1; length <= 16; ++length) {
        for (uint32_t p = 0; p < (1u << length); ++p) {
            aactest::BitWriter w;
            w.Put(p, length);
            w.Put(suffix, suffixBits);
            // Zeros after the candidate keep the decoder within the data when it takes more bits
            // than the candidate has.
            w.Put(0, 32);
            std::vector<uint8_t> bytes(w.Data().begin(), w.Data().end());
            TmxCheckedBits bits(bytes.data(), static_cast<int64_t>(bytes.size()));
            AacHuffReader r;
            AacHuffBegin(&r, bits);
            int16_t out[2];
            AacHuffPairs(2, out, &r, codebook);
            // The position check is needed because the zeros behind a pattern that is too short
            // can complete a longer codeword. The values would then match, but more than length +
            // suffixBits bits would have been taken.
            if (out[0] == y && out[1] == z && AacHuffPosition(r) == length + suffixBits)
                return {p, length};
        }
    }
    return {0, 0};
}

}  // namespace

TEST(AacChannelStreams, PulsesAddToMagnitudesWithinTheEscapeRange)
{
    const AacStreamInfo info = RateInfo(4);  // band 0 has 4 lines
    // Band 0 with codebook 11: the pair (8191, 0) through the escape, then (0, 1).
    const auto escaped = PairCodeword(11, 16, 0, 0, 1 + 5);  // sign +, escape of 16
    const auto small = PairCodeword(11, 0, 1, 0, 1);         // sign + for z
    ASSERT_GT(escaped.second, 0);
    ASSERT_GT(small.second, 0);
    for (int scan = 0; scan < 2; ++scan) {
        AacCodec codec{};
        codec.scan = scan;
        WrittenBits wr;
        wr.w.Put(100, 8);
        LongIcs(&wr.w, 1);
        // One section of codebook 11, one band long. Its four lines are two pairs, which is why
        // two codewords are written.
        wr.w.Put(11, 4);
        wr.w.Put(1, 5);
        wr.w.Put(0, 1);  // scalefactor difference 0
        // Pulse data comes before the spectrum in the bits, though it applies to the decoded
        // lines. Offsets add up from the start of the band: 0, then 0 + 3.
        wr.w.Put(1, 1);  // pulses: two from band 0, at lines 0 and 3, amplitude 15
        wr.w.Put(1, 2);
        wr.w.Put(0, 6);
        wr.w.Put(0, 5);
        wr.w.Put(15, 4);
        wr.w.Put(3, 5);
        wr.w.Put(15, 4);
        wr.w.Put(0, 2);
        wr.w.Put(escaped.first, escaped.second);
        wr.w.Put(0, 1);     // sign +
        // Eight ones select a word of 8 + 4 = 12 bits on top of 2 to the 12th: 4096 + 4095 = 8191.
        wr.w.Put(0xFF, 8);  // escape: eight ones, separator, twelve ones: 8191
        wr.w.Put(0, 1);
        wr.w.Put(0xFFF, 12);
        wr.w.Put(small.first, small.second);
        wr.w.Put(0, 1);
        OwnedStream o;
        ASSERT_EQ(AacParseChannelStream(&o.s, wr.Reader(), &codec, &info, false), 0);
        // Holds for both scan values, so scan mode still reads the pulse bits even though it does
        // not apply them.
        EXPECT_EQ(wr.bits->Position(), wr.written);
        // The pulse on 8191 stays at the top of the escape range; in scan mode none is applied.
        EXPECT_EQ(o.s.quantised[0], 8191);
        EXPECT_EQ(o.s.quantised[1], 0);
        EXPECT_EQ(o.s.quantised[3], scan ? 1 : 16);
    }
}

TEST(AacChannelStreams, PairElementsCopyTheCommonWindowAndReadTheMsMask)
{
    const AacStreamInfo info = RateInfo(4);
    const AacCodec codec{};
    for (int mask : {0, 1, 2, 3}) {
        WrittenBits wr;
        wr.w.Put(1, 1);  // common_window
        LongIcs(&wr.w, 2);
        wr.w.Put(static_cast<uint32_t>(mask), 2);
        // Only mask type 1 sends bits, here one for each of the two bands in the single group.
        // Type 2 covers all bands without sending any.
        if (mask == 1) {
            wr.w.Put(1, 1);
            wr.w.Put(0, 1);
        }
        // Neither channel writes an ics_info, since the common one has been sent. Codebook 0 has
        // no scalefactors and no lines, so each channel takes 8 + 9 + 3 = 20 bits.
        for (int ch = 0; ch < 2; ++ch) {
            wr.w.Put(120, 8);
            wr.w.Put(0, 4);  // one section of codebook 0 over both bands
            wr.w.Put(2, 5);
            wr.w.Put(0, 3);
        }
        auto* pair = static_cast<AacPairElement*>(TmxMallocz(sizeof(AacPairElement)));
        EXPECT_EQ(AacParsePairElement(pair, wr.Reader(), &codec, &info), 0) << mask;
        EXPECT_EQ(pair->used, 1);
        // The reserved value 3 is stored as 0, so the pair is treated as having no mask. Under
        // type 2 the bands are marked 2 rather than 1, so code that reads msUsed should not
        // compare with 1.
        EXPECT_EQ(pair->msMaskPresent, mask == 3 ? 0 : mask);
        const uint8_t want0 = mask == 1 ? 1 : mask == 2 ? 2 : 0;
        const uint8_t want1 = mask == 2 ? 2 : 0;
        EXPECT_EQ(pair->msUsed[0], want0);
        EXPECT_EQ(pair->msUsed[1], want1);
        // The right channel sent no max_sfb of its own, so the 2 shows that the common ics_info
        // was copied to it.
        EXPECT_EQ(pair->right.ics.maxSfb, 2);
        EXPECT_EQ(pair->right.globalGain, 120);
        EXPECT_EQ(wr.bits->Position(), wr.written);
        AacReleaseChannelStream(&pair->left);
        AacReleaseChannelStream(&pair->right);
        TmxFree(&pair);
    }
}

TEST(AacChannelStreams, CouplingElementsCountTheirGainListsAndReadAllButTheFirst)
{
    const AacStreamInfo info = RateInfo(4);
    const AacCodec codec{};
    const struct
    {
        int pairTargets;  // each with cc_l and cc_r set
        // A pair target with both channel bits set needs two gain lists: 2 targets give 4 lists
        // and 8 give 16, the most that the three-bit target count allows.
        int wantLists;
    } cases[] = {{2, 4}, {8, 16}};
    for (const auto& c : cases) {
        WrittenBits wr;
        wr.w.Put(0, 1);  // not independently switched
        wr.w.Put(static_cast<uint32_t>(c.pairTargets - 1), 3);
        for (int t = 0; t < c.pairTargets; ++t) {
            wr.w.Put(1, 1);
            wr.w.Put(static_cast<uint32_t>(t), 4);
            wr.w.Put(3, 2);
        }
        wr.w.Put(0b1010, 4);  // cc_domain 1, sign 0, scale 2
        wr.w.Put(90, 8);      // its stream: max_sfb 0, nothing coded
        LongIcs(&wr.w, 0);
        wr.w.Put(0, 3);
        // Starts at 1 because the first list is not in the bits: 3 lists are written for two
        // targets and 15 for eight.
        for (int l = 1; l < c.wantLists; ++l) {
            wr.w.Put(1, 1);  // common gain present
            PutScalefactor(&wr.w, l % 3 == 0 ? 0 : l % 3 == 1 ? 1 : -1);
        }
        auto* cce = static_cast<AacCouplingElement*>(TmxMallocz(sizeof(AacCouplingElement)));
        EXPECT_EQ(AacParseCouplingElement(cce, wr.Reader(), &codec, &info), 0);
        EXPECT_EQ(cce->used, 1);
        EXPECT_EQ(cce->coupledElements, c.pairTargets);
        EXPECT_EQ(cce->gainLists, c.wantLists);
        EXPECT_EQ(cce->ccDomain, 1);
        EXPECT_EQ(cce->gainElementScale, 2);
        EXPECT_EQ(cce->targets[1].tag, 1);
        EXPECT_EQ(cce->targets[1].ccR, 1);
        for (int l = 1; l < c.wantLists; ++l) {
            EXPECT_EQ(cce->lists[l].commonGainPresent, 1);
            // Each common gain stands alone and is not added to the one before. List 1 has +1 and
            // list 2 has -1; a running sum would make list 2 come out as 0.
            EXPECT_EQ(cce->lists[l].commonGain, l % 3 == 0 ? 0 : l % 3 == 1 ? 1 : -1) << l;
        }
        EXPECT_EQ(wr.bits->Position(), wr.written);
        AacReleaseChannelStream(&cce->stream);
        TmxFree(&cce);
    }
}

TEST(AacChannelStreams, PredictorDataIsReadForMainAndLtpDataForTheOtherTypes)
{
    // Main at 44.1 kHz: prediction_used for min(max_sfb, predicted bands) bands; a reset moves
    // the stored group number to the last-frame field.
    const AacStreamInfo main = RateInfo(4, 1);
    // One AacIcsInfo serves all three frames, because the prediction state has to persist for the
    // reset group to move from field to field.
    AacIcsInfo ics{};
    for (int frame = 0; frame < 3; ++frame) {
        WrittenBits wr;
        aactest::BitWriter& w = wr.w;
        w.Put(0, 4);          // reserved, ONLY_LONG, sine
        w.Put(45, 6);         // max_sfb 45 > predicted bands
        w.Put(frame < 2, 1);  // predictor_data_present in frames 0 and 1
        if (frame < 2) {
            w.Put(1, 1);  // predictor_reset
            w.Put(static_cast<uint32_t>(frame + 5), 5);
            for (int b = 0; b < main.predictedBands; ++b)
                w.Put(b & 1, 1);
        }
        ASSERT_EQ(AacParseIcsInfo(&ics, wr.Reader(), &main, false), 0);
        EXPECT_EQ(wr.bits->Position(), wr.written) << frame;
        ASSERT_NE(ics.mainPrediction, nullptr);
        // Odd bands are flagged in frames 0 and 1. Frame 2 has no predictor data, so the flag has
        // to be cleared and not left over from frame 1.
        EXPECT_EQ(ics.mainPrediction->predictionUsed[1], frame < 2 ? 1 : 0);
    }
    // Frame 0 stores group 5, frame 1 moves it to the last-frame field and stores 6, and frame 2
    // leaves both as they are.
    EXPECT_EQ(ics.mainPrediction->resetGroup, 6);
    EXPECT_EQ(ics.mainPrediction->lastResetGroup, 5);
    // No channel stream owns this ics, so the test must free what the parser allocated in it.
    TmxFree(&ics.mainPrediction);
    // LC with predictor_data_present in a common window: LTP data for both channels.
    const AacStreamInfo lc = RateInfo(4, 2);
    WrittenBits wr;
    wr.w.Put(0, 4);
    wr.w.Put(10, 6);
    wr.w.Put(1, 1);
    for (int c = 0; c < 2; ++c) {
        wr.w.Put(1, 1);
        // Lags 100 and 101 differ so that a mix-up of the two channels would show.
        wr.w.Put(static_cast<uint32_t>(100 + c), 11);
        wr.w.Put(3, 3);
        for (int b = 0; b < 10; ++b)
            wr.w.Put(1, 1);
    }
    AacIcsInfo ltp{};
    ASSERT_EQ(AacParseIcsInfo(&ltp, wr.Reader(), &lc, true), 0);
    EXPECT_EQ(wr.bits->Position(), wr.written);
    ASSERT_NE(ltp.ltp[1], nullptr);
    EXPECT_EQ(ltp.ltp[1]->lag, 101);
    EXPECT_EQ(ltp.ltp[1]->bands, 10);
    EXPECT_EQ(ltp.ltp[0]->longUsed[9], 1);
    TmxFree(&ltp.ltp[0]);
    TmxFree(&ltp.ltp[1]);
}
