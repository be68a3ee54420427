// SBR payloads: the frequency band tables of every header against the formulas worked out here
// the standard's way; the header syntax, its defaults and what counts as a change; the header
// states of a payload stream; and payloads inserted into ffmpeg's LC frames, which leave the core
// PCM bit for bit as it was while marking the stream as carrying SBR. The channel data: every
// codeword of every codebook slot through the packed tables, the grids of the four frame classes
// with their limits, and written frames of single and pair elements read back value for value
// against the standard's delta decoding (the carry-over, its reset, the resolution mapping, the
// coupled channel's doubling), then decoded by libavcodec.
#include "media/vidora/codecs/aac/AacElements.h"
#include "media/vidora/codecs/aac/SbrChannel.h"
#include "media/vidora/codecs/aac/SbrCodebooks.h"
#include "media/vidora/codecs/aac/SbrHuffman.h"
#include "media/vidora/codecs/aac/SbrPayload.h"
#include "tests/media/vidora/codecs/aac/AacReference.h"
#include "tests/media/vidora/codecs/aac/AacTestStreams.h"
#include "tests/media/vidora/codecs/aac/SbrTestPayloads.h"

#include <gtest/gtest.h>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using aactest::BitWriter;
using sbrtest::InsertBeforeEnd;
using sbrtest::Payload;
using sbrtest::PutHeader;

namespace {

// ---- the band tables as the standard derives them ----

struct Expected
{
    // Derive returns early with ok still false for a header that cannot be used, and by then some
    // of the vectors may already hold values, so they mean something only when ok is true.
    bool ok = false;
    std::vector<int> master, high, low, noise;
};

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2. The band borders depend on this
// one rule, so a rounding that takes halves to the even number would move some of them.
int Nint(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

// `a` is the core's rate index, 0 to 11. SBR runs at twice the core's rate, so index 6 (24000 Hz)
// gives 48000, and every threshold below compares that doubled rate.
int SbrRate(int a)
{
    static const int rates[12] = {96000, 88200, 64000, 48000, 44100, 32000,
                                  24000, 22050, 16000, 12000, 11025, 8000};
    return 2 * rates[a];
}

// The start band is a rate-dependent minimum plus an offset from the row of the rate. For index 6
// and startFreq 5: 4000 * 128 / 48000 = 10.67 rounds to 11, row 4 adds 2, and k0 is 13.
int StartBand(int a, int startFreq)
{
    const int fs = SbrRate(a);
    static const int offsets[6][16] = {
        {-8, -7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7},
        {-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13},
        {-5, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16},
        {-6, -4, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16},
        {-4, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20},
        {-2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20, 24},
    };
    // The four lowest SBR rates have a row each. 44100, 48000 and 64000 share row 4, and the rates
    // above 64000 share row 5.
    const int row = fs == 16000   ? 0
                    : fs == 22050 ? 1
                    : fs == 24000 ? 2
                    : fs == 32000 ? 3
                    : fs <= 64000 ? 4
                                  : 5;
    const double startMin = (fs < 32000 ? 3000.0 : fs < 64000 ? 4000.0 : 5000.0) * 128 / fs;
    return Nint(startMin) + offsets[row][startFreq];
}

// Values 14 and 15 make k2 a multiple of k0; the lower ones count up from a rate-dependent minimum
// and do not look at k0. For index 6 the minimum is 8000 * 128 / 48000 = 21.33, so stopFreq 0
// gives 21.
int StopBand(int a, int stopFreq, int k0)
{
    if (stopFreq == 14)
        return std::min(2 * k0, 64);
    if (stopFreq == 15)
        return std::min(3 * k0, 64);
    const int fs = SbrRate(a);
    const int stopMin = Nint((fs < 32000 ? 6000.0 : fs < 64000 ? 8000.0 : 10000.0) * 128 / fs);
    std::vector<int> dk;
    // Each step is the difference of two rounded borders, so the 13 steps add up to exactly 64 -
    // stopMin, and stopFreq 13 reaches 64.
    for (int i = 0; i < 13; ++i)
        dk.push_back(Nint(stopMin * std::pow(64.0 / stopMin, (i + 1) / 13.0)) -
                     Nint(stopMin * std::pow(64.0 / stopMin, i / 13.0)));
    // The smallest steps must come first, because stopFreq adds up the first steps of the sorted
    // list. For index 6 they begin 2, 2, 2, 2, 3, which gives the stop bands 21, 23, 25, 27, 29
    // and 32.
    std::sort(dk.begin(), dk.end());
    int k2 = stopMin;
    for (int i = 0; i < stopFreq; ++i)
        k2 += dk[static_cast<size_t>(i)];
    return std::min(k2, 64);
}

// Band widths of a geometric split of kStart..kEnd into n bands; empty when a band has width 0.
std::vector<int> Widths(int kStart, int kEnd, int n)
{
    std::vector<int> w;
    for (int k = 0; k < n; ++k) {
        // The borders are rounded and then subtracted, so the widths sum to kEnd - kStart whatever
        // the rounding does. Splitting 13..26 into 10 bands gives seven widths of 1 and three of
        // 2, which is 13.
        const int width = Nint(kStart * std::pow(double(kEnd) / kStart, double(k + 1) / n)) -
                          Nint(kStart * std::pow(double(kEnd) / kStart, double(k) / n));
        if (width <= 0)
            return {};
        w.push_back(width);
    }
    // Sorting makes the bands widen upwards; rounding alone can put a narrower band above a wider
    // one. Derive also relies on front() being the narrowest band and back() the widest.
    std::sort(w.begin(), w.end());
    return w;
}

// Works from the outside in: the range k0..k2, the widths of the master bands, the master borders,
// then the high, low and noise tables, each picked from the one before. A header that fails a
// check on the way comes back with ok false.
Expected Derive(int a, const SbrHeader& h)
{
    Expected e;
    const int k0 = StartBand(a, h.startFreq);
    const int k2 = StopBand(a, h.stopFreq, k0);
    // The widest range k2 - k0 allowed shrinks as the rate grows. At index 6 (48000) it is 32: k0
    // 31 with stopFreq 14 spans 31..62 and passes, with stopFreq 15 it spans 31..64, which is 33,
    // and is refused.
    const int limit = SbrRate(a) <= 32000 ? 48 : SbrRate(a) == 44100 ? 35 : 32;
    if (k2 - k0 < 2 || k2 - k0 > limit)
        return e;
    std::vector<int> widths;
    if (h.freqScale == 0) {
        const int dk = h.alterScale ? 2 : 1;
        // The band count is made even in both cases, so the bands rarely fill the range exactly;
        // diff below is what is left over or overshot.
        const int bands = h.alterScale ? 2 * Nint((k2 - k0) / 4.0) : 2 * ((k2 - k0) / 2);
        if (bands <= 0)
            return e;
        widths.assign(static_cast<size_t>(bands), dk);
        int diff = k2 - (k0 + bands * dk);
        // Too many bands are corrected from the bottom: a range of 7 with alterScale 1 gives 4
        // bands of 2, one too wide in sum, so the widths become 1, 2, 2, 2.
        for (int k = 0; diff < 0; ++k, ++diff)
            --widths[static_cast<size_t>(k)];
        // Too few are corrected from the top: a range of 7 with alterScale 0 gives 6 bands of 1,
        // and the last one is widened to 2.
        for (int k = bands - 1; diff > 0; --k, --diff)
            ++widths[static_cast<size_t>(k)];
    } else {
        const int bandsPerOctave = 14 - 2 * h.freqScale;  // 12, 10, 8
        // A range much wider than an octave is split at k1 = 2 * k0, and only the part above k1
        // can be warped. With k0 13 and k2 45 the ratio is 3.46, so the regions are 13..26 and
        // 26..45.
        const bool twoRegions = double(k2) / k0 > 2.2449;
        const int k1 = twoRegions ? 2 * k0 : k2;
        // Halving inside Nint and doubling outside keeps the count even. For freqScale 2 and one
        // octave this is 2 * Nint(10 / 2) = 10 bands.
        const int numBands0 = 2 * Nint(bandsPerOctave * std::log(double(k1) / k0) / (2.0 * std::log(2.0)));
        if (numBands0 <= 0)
            return e;
        widths = Widths(k0, k1, numBands0);
        if (widths.empty())
            return e;
        if (twoRegions) {
            // The warp lowers the band density of the upper region. From 26 to 45 with freqScale 2
            // it is 2 * Nint(10 * 0.79 / 2.6) = 6 bands, of widths 2, 3, 3, 3, 4 and 4.
            const double warp = h.alterScale ? 1.3 : 1.0;
            const int numBands1 =
                2 * Nint(bandsPerOctave * std::log(double(k2) / k1) / (2.0 * std::log(2.0) * warp));
            std::vector<int> second = numBands1 > 0 ? Widths(k1, k2, numBands1) : std::vector<int>{};
            // An upper region without valid widths is left out and the header is not refused for
            // it: the master table then ends at k1, while nQ further down is still worked out from
            // k2.
            if (!second.empty()) {
                // The upper region should not begin with a band narrower than the last one below
                // it. Width is moved from its widest band to its narrowest, at most half their
                // difference, so the sum stays the same and the table still ends at k2.
                if (second.front() < widths.back()) {
                    const int change =
                        std::min(widths.back() - second.front(), (second.back() - second.front()) / 2);
                    second.front() += change;
                    second.back() -= change;
                    std::sort(second.begin(), second.end());
                }
                widths.insert(widths.end(), second.begin(), second.end());
            }
        }
    }
    e.master.push_back(k0);
    for (int w : widths)
        e.master.push_back(e.master.back() + w);
    const int nMaster = static_cast<int>(widths.size());
    // xoverBand drops that many master bands from the bottom. When it reaches the master count no
    // high band is left and the header cannot be used.
    const int nHigh = nMaster - h.xoverBand;
    if (nHigh <= 0)
        return e;
    e.high.assign(e.master.begin() + h.xoverBand, e.master.end());
    // The low table takes every second high border, counted from the top so that both tables end
    // at the same band. An odd count leaves the first low band with a single high band: for nHigh
    // 5 the borders are high[0], high[1], high[3] and high[5].
    const int nLow = (nHigh + 1) / 2;
    e.low.push_back(e.high[0]);
    for (int i = 1; i <= nLow; ++i)
        e.low.push_back(e.high[static_cast<size_t>(2 * i - (nHigh % 2))]);
    const int kx = e.high[0];
    if (kx > 32 || e.high.back() > 64)
        return e;
    // noiseBands counts noise bands per octave between kx and k2, with 0 meaning one band in all.
    // With kx 13, k2 45 and noiseBands 2 it is 2 * 1.79 = 3.58, so 4. The result is held within 1
    // to 5.
    int nQ = h.noiseBands == 0 ? 1 : Nint(h.noiseBands * std::log(double(k2) / kx) / std::log(2.0));
    nQ = std::max(1, std::min(5, nQ));
    e.noise.push_back(e.low[0]);
    int i = 0;
    for (int k = 1; k <= nQ; ++k) {
        // Spreads the low bands over the noise bands that remain. The division truncates, so a
        // remainder goes to the upper ones: 7 low bands over 3 noise bands gives the indices 2, 4
        // and 7. The last round divides by 1 and so ends on nLow.
        i += (nLow - i) / (nQ + 1 - k);
        e.noise.push_back(e.low[static_cast<size_t>(i)]);
    }
    e.ok = true;
    return e;
}

// `n` is a band count; a table of n bands has n + 1 borders, hence the extra element.
std::vector<int> Row(const uint8_t* v, int n)
{
    return std::vector<int>(v, v + n + 1);
}

// Fields without a parameter, such as ampRes and the limiter's, keep what SbrSetDefaults gives
// them. The values are cut to a byte without a range check.
SbrHeader Header(int start, int stop, int scale, int alter, int xover = 0, int noise = 2)
{
    SbrHeader h{};
    SbrSetDefaults(&h);
    h.startFreq = static_cast<uint8_t>(start);
    h.stopFreq = static_cast<uint8_t>(stop);
    h.freqScale = static_cast<uint8_t>(scale);
    h.alterScale = static_cast<uint8_t>(alter);
    h.xoverBand = static_cast<uint8_t>(xover);
    h.noiseBands = static_cast<uint8_t>(noise);
    return h;
}

struct Parsed
{
    int result;
    int64_t end;  // reader position on return
};

// `count` is the byte count the parser is told, while the reader's own end is the real size of
// `payload`; tests pass the two separately to make them differ. Reading starts at bit 4, behind
// the payload's first four bits. The sample rate is that of rate index 6, the default in
// SbrTablesOf.
Parsed Parse(SbrElement* e, const std::string& payload, int count)
{
    std::vector<uint8_t> bytes(payload.begin(), payload.end());
    AacStreamInfo info{};
    info.sampleRate = 24000;
    SbrBits bits(bytes.data(), 4, static_cast<int64_t>(bytes.size()) * 8);
    const int r = SbrParsePayload(e, &bits, &info, count);
    return {r, bits.Position()};
}

// The function returns a value, so it can only use EXPECT: after a failure the caller goes on with
// whatever the tables then hold.
SbrFrequencyTables SbrTablesOf(const SbrHeader& h, int rateIndex = 6)
{
    SbrFrequencyTables t{};
    EXPECT_EQ(SbrBuildTables(&t, &h, rateIndex), 0);
    return t;
}

// n values: `first`, then `step` cycling through the pattern.
std::vector<int> SbrValues(int n, int first, std::vector<int> pattern)
{
    // For n 5, first 36 and the pattern 1, -1, 0 the result is 36, 1, -1, 0, 1. The pattern must
    // not be empty when n is above 1, as its size is the divisor.
    std::vector<int> v;
    for (int k = 0; k < n; ++k)
        v.push_back(k == 0 ? first : pattern[static_cast<size_t>(k - 1) % pattern.size()]);
    return v;
}

// The envelopes and floors of `c` sized by its grid: each envelope's first value `start` when
// frequency coded, the rest from `deltas`; noise floors likewise from `noiseStart`.
void FillChannel(sbrtest::Channel* c, const sbrtest::Grid& g, const SbrFrequencyTables& t, int start,
                 std::vector<int> deltas, int noiseStart, std::vector<int> noiseDeltas)
{
    // dfEnv must already have an entry for each envelope of `g`, and the size of dfNoise decides
    // how many floors are written. `g` is passed apart from c->grid because the second channel of
    // a coupled pair is sized by the first one's grid.
    const int n = sbrtest::Envelopes(g);
    c->envelope.clear();
    c->noise.clear();
    for (int l = 0; l < n; ++l) {
        const int bands = t.bandCount[sbrtest::FreqRes(g, l)];
        // A time-coded envelope has no start value: its first entry is a delta too, so deltas[0]
        // appears there and again in the second band.
        c->envelope.push_back(c->dfEnv[static_cast<size_t>(l)] ? SbrValues(bands, deltas[0], deltas)
                                                               : SbrValues(bands, start, deltas));
    }
    for (size_t q = 0; q < c->dfNoise.size(); ++q)
        c->noise.push_back(c->dfNoise[q] ? SbrValues(t.nQ, noiseDeltas[0], noiseDeltas)
                                         : SbrValues(t.nQ, noiseStart, noiseDeltas));
    c->invf.clear();
    // Gives neighbouring noise bands different modes within 0 to 3; a start of 30 gives 2, 3, 0,
    // 1.
    for (int q = 0; q < t.nQ; ++q)
        c->invf.push_back((q + start) & 3);
}

// The simplest channel data: one envelope of low resolution, frequency coded.
sbrtest::Channel SimpleChannel(const SbrFrequencyTables& t)
{
    // With all deltas 0 every envelope band decodes to 30 and every noise band to 10; the header
    // state test looks for that 30 in the carry-over.
    sbrtest::Channel c;
    c.grid.freqRes = {0};
    c.dfEnv = {0};
    c.dfNoise = {0};
    FillChannel(&c, c.grid, t, 30, {0}, 10, {0});
    return c;
}

// ---- the values the standard decodes from a channel's deltas ----

struct SbrCarry
{
    // What the time deltas of the next frame refer to. A freshly made one, all zero and of low
    // resolution, is the state after a reset.
    int res = 0;
    std::vector<int> env = std::vector<int>(62, 0);
    std::vector<int> noise = std::vector<int>(5, 0);
};

struct SbrDecoded
{
    std::vector<std::vector<int>> env, noise;
};

// Keeps the low 8 bits and reads them as signed, so 130 becomes -126 and 128 becomes -128.
int SignedByte(int v)
{
    return static_cast<int8_t>(static_cast<uint8_t>(v & 0xFF));
}

// `shift` is 1 for the second channel of a coupled pair, whose written values all count double,
// and 0 otherwise. `carry` is read for the first envelope and overwritten at the end, so frames
// must be passed in stream order.
SbrDecoded SbrModel(const sbrtest::Channel& c, const sbrtest::Grid& g, const SbrFrequencyTables& t, int shift,
                    SbrCarry* carry)
{
    SbrDecoded d;
    const int mul = 1 << shift;
    const int odd = t.nHigh & 1;
    std::vector<int> ref = carry->env;
    int refRes = carry->res;
    for (int l = 0; l < sbrtest::Envelopes(g); ++l) {
        const int res = sbrtest::FreqRes(g, l);
        const std::vector<int>& in = c.envelope[static_cast<size_t>(l)];
        std::vector<int> v(in.size());
        for (size_t k = 0; k < in.size(); ++k) {
            // Frequency coded: each value adds to the band below it, after that one has wrapped,
            // and the first value stands alone.
            if (!c.dfEnv[static_cast<size_t>(l)]) {
                v[k] = SignedByte((k ? v[k - 1] : 0) + in[k] * mul);
            } else {
                size_t at = k;
                // Maps a band to the reference's other resolution. With nHigh 5, low band 2 takes
                // high band 2 * 2 - 1 = 3, where it starts, and high band 4 takes low band (4 + 1)
                // >> 1 = 2, which holds it. Band 0 maps to itself; without the k > 0 check an odd
                // count would give index -1.
                if (res != refRes && k > 0)
                    at = res ? (k + odd) >> 1 : 2 * k - odd;
                v[k] = SignedByte(ref[at] + in[k] * mul);
            }
        }
        d.env.push_back(v);
        // Each envelope becomes the reference of the next one in the same frame, so its resolution
        // is kept with it. The padding with zeros keeps the lookup above in range when the next
        // envelope has more bands.
        ref = v;
        ref.resize(62, 0);
        refRes = res;
    }
    // Noise floors have the same nQ bands in every frame with the same tables, so their time
    // deltas need no mapping.
    std::vector<int> nref = carry->noise;
    for (size_t q = 0; q < c.noise.size(); ++q) {
        const std::vector<int>& in = c.noise[q];
        std::vector<int> v(in.size());
        for (size_t k = 0; k < in.size(); ++k)
            v[k] = c.dfNoise[q] ? SignedByte(nref[k] + in[k] * mul)
                                : SignedByte((k ? v[k - 1] : 0) + in[k] * mul);
        d.noise.push_back(v);
        nref = v;
        nref.resize(5, 0);
    }
    carry->env = ref;
    carry->res = refRes;
    carry->noise = nref;
    return d;
}

// The parsed channel against what was written and what it decodes to.
void ExpectChannel(const SbrChannelData& got, const sbrtest::Channel& c, const sbrtest::Grid& g,
                   const SbrDecoded& want, const SbrFrequencyTables& t)
{
    const int n = sbrtest::Envelopes(g);
    // The asserted counts come first because they bound the loops that follow; ASSERT leaves only
    // this function, and the caller carries on.
    ASSERT_EQ(got.numEnvelopes, n);
    for (int l = 0; l < n; ++l) {
        SCOPED_TRACE("envelope " + std::to_string(l));
        EXPECT_EQ(got.freqRes[l], sbrtest::FreqRes(g, l));
        EXPECT_EQ(got.dfEnv[l], c.dfEnv[static_cast<size_t>(l)]);
        ASSERT_EQ(got.bandCount[l], want.env[static_cast<size_t>(l)].size());
        EXPECT_EQ(std::vector<int>(got.envelope[l], got.envelope[l] + got.bandCount[l]),
                  want.env[static_cast<size_t>(l)]);
    }
    ASSERT_EQ(got.numNoiseFloors, c.dfNoise.size());
    for (size_t q = 0; q < c.dfNoise.size(); ++q) {
        EXPECT_EQ(got.dfNoise[q], c.dfNoise[q]);
        EXPECT_EQ(std::vector<int>(got.noise[q], got.noise[q] + t.nQ), want.noise[q]) << "floor " << q;
    }
    // For a coupled second channel the caller must have set c.invf to the first channel's modes,
    // since that is what the parser reports for it.
    EXPECT_EQ(std::vector<int>(got.invfMode, got.invfMode + t.nQ), c.invf);
    // An empty harmonics list means the flag is written as 0. A list of zeros would still set the
    // flag, which is why the two are compared separately.
    EXPECT_EQ(got.addHarmonicFlag, !c.harmonics.empty());
    if (!c.harmonics.empty()) {
        EXPECT_EQ(std::vector<int>(got.addHarmonic, got.addHarmonic + t.nHigh), c.harmonics);
    }
}

}  // namespace

TEST(SbrTables, EveryHeaderGivesTheTablesOfTheFormulas)
{
    // Counts the headers whose tables were really compared. The loops cover 12 * 16 * 16 * 4 * 2 =
    // 24576 headers; without the bound at the end, the test would also pass if both sides refused
    // all of them.
    int usable = 0;
    for (int a = 0; a < 12; ++a) {
        for (int start = 0; start < 16; ++start) {
            for (int stop = 0; stop < 16; ++stop) {
                for (int scale = 0; scale < 4; ++scale) {
                    for (int alter = 0; alter < 2; ++alter) {
                        const SbrHeader h = Header(start, stop, scale, alter);
                        SbrFrequencyTables t{};
                        const int r = SbrBuildTables(&t, &h, a);
                        const Expected e = Derive(a, h);
                        const std::string where = "rate " + std::to_string(a) + " start " +
                                                  std::to_string(start) + " stop " + std::to_string(stop) +
                                                  " scale " + std::to_string(scale) + " alter " +
                                                  std::to_string(alter);
                        // Both sides must agree on refusal as well, not only on the contents of
                        // the tables.
                        ASSERT_EQ(r == 0, e.ok) << where;
                        if (!e.ok)
                            continue;
                        ++usable;
                        ASSERT_EQ(Row(t.fMaster, t.nMaster), e.master) << where;
                        ASSERT_EQ(Row(t.fHigh, t.nHigh), e.high) << where;
                        ASSERT_EQ(Row(t.fLow, t.nLow), e.low) << where;
                        ASSERT_EQ(Row(t.fNoise, t.nQ), e.noise) << where;
                        ASSERT_EQ(t.bandCount[0], t.nLow);
                        ASSERT_EQ(t.bandCount[1], t.nHigh);
                        ASSERT_EQ(t.kx, e.high.front());
                        ASSERT_EQ(t.m, e.high.back() - e.high.front());
                    }
                }
            }
        }
    }
    EXPECT_GT(usable, 10000);
}

TEST(SbrTables, BandLimitsAndTheHeadersThatCannotBeUsed)
{
    // Core 24000 Hz: the start and stop rows, and a two-region master table from k0 13 to k2 45.
    const int k0[16] = {7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 22, 24, 27, 31};
    const int k2[14] = {21, 23, 25, 27, 29, 32, 35, 38, 41, 45, 49, 54, 59, 64};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(SbrStartBand(6, i), k0[i]) << i;
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(SbrStopBand(6, i), k2[i]) << i;
    SbrFrequencyTables t{};
    SbrHeader h = Header(5, 9, 2, 1);
    ASSERT_EQ(SbrBuildTables(&t, &h, 6), 0);
    EXPECT_EQ(t.fMaster[0], 13);
    EXPECT_EQ(t.fMaster[t.nMaster], 45);
    EXPECT_NE(std::find(t.fMaster, t.fMaster + t.nMaster + 1, 26), t.fMaster + t.nMaster + 1);  // k1 = 26

    struct Case
    {
        const char* name;
        int rate;
        SbrHeader h;
        int result;
    };
    const std::vector<Case> cases = {
        {"stop 14 doubles k0 = 31", 6, Header(15, 14, 2, 1), 0},
        {"stop 15 triples k0 = 31 beyond the width limit", 6, Header(15, 15, 2, 1), SBR_TABLES_UNUSABLE},
        {"k2 below k0 + 2", 6, Header(15, 0, 2, 1), SBR_TABLES_UNUSABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SbrFrequencyTables tables{};
        SbrHeader header = c.h;
        EXPECT_EQ(SbrBuildTables(&tables, &header, c.rate), c.result);
        if (c.result == 0 && c.h.stopFreq == 14)
            EXPECT_EQ(tables.fMaster[tables.nMaster], 62);
    }
    // xover_band at the master band count leaves no high band.
    int tried = 0;
    for (int start = 0; start < 16; ++start) {
        for (int stop = 0; stop < 14; ++stop) {
            SbrFrequencyTables tables{};
            SbrHeader header = Header(start, stop, 3, 1);
            // Only tables of at most 7 master bands are tried. Each is first built with xoverBand
            // 0 to learn nMaster, then again with xoverBand equal to it, which makes the high band
            // count 0. `tried` proves that such tables exist.
            if (SbrBuildTables(&tables, &header, 6) != 0 || tables.nMaster > 7)
                continue;
            ++tried;
            header.xoverBand = tables.nMaster;
            EXPECT_EQ(SbrBuildTables(&tables, &header, 6), SBR_TABLES_UNUSABLE);
        }
    }
    EXPECT_GT(tried, 0);
    // Linear bands with alter_scale 1 over k2 - k0 = 7: four bands of two, the first of one.
    for (int a = 0; a < 12; ++a) {
        for (int start = 0; start < 16; ++start) {
            // stopFreq ends at 13 here because 14 and 15 depend on k0, which SbrStopBand is not
            // given.
            for (int stop = 0; stop < 14; ++stop) {
                if (SbrStopBand(a, stop) - SbrStartBand(a, start) != 7)
                    continue;
                SbrFrequencyTables lin{};
                SbrHeader hl = Header(start, stop, 0, 1);
                ASSERT_EQ(SbrBuildTables(&lin, &hl, a), 0);
                ASSERT_EQ(lin.nMaster, 4);
                EXPECT_EQ(lin.fMaster[1] - lin.fMaster[0], 1);
                EXPECT_EQ(lin.fMaster[4] - lin.fMaster[0], 7);
            }
        }
    }
}

TEST(SbrHeaders, SyntaxDefaultsAndWhatCountsAsAChange)
{
    SbrHeader* created = SbrCreateHeader();
    ASSERT_NE(created, nullptr);
    // The header is compared byte by byte in its layout: ampRes is byte 0 and the seven bytes from
    // freqScale on are bytes 4 to 10. Adding or moving a field breaks this table and the memcpy
    // and the field loop below.
    const uint8_t defaults[11] = {0, 5, 5, 0, 2, 1, 2, 2, 2, 1, 1};
    EXPECT_EQ(std::memcmp(created, defaults, sizeof defaults), 0);
    for (bool extra : {false, true}) {
        // Every value written differs from its default, so a field that is skipped or wrongly left
        // at its default shows up in the comparison.
        SbrHeader written = Header(9, 11, 1, 0, 3, 3);
        written.ampRes = 1;
        written.limiterBands = 1;
        written.limiterGains = 3;
        written.interpolFreq = 0;
        written.smoothingMode = 0;
        BitWriter w;
        PutHeader(w, written, extra, extra);
        std::vector<uint8_t> bytes(w.Data().begin(), w.Data().end());
        SbrBits bits(bytes.data(), 0, w.Count());
        SbrHeader read{};
        SbrParseHeader(&read, &bits);
        EXPECT_EQ(bits.Position(), w.Count());
        EXPECT_FALSE(bits.Overrun());
        SbrHeader expected = written;
        if (!extra) {
            // Without the two optional parts the parser has to supply the defaults itself: `read`
            // starts out as zeros, and the seven fields from freqScale on must come back as the
            // defaults, not as the values in `written`.
            std::memcpy(&expected.freqScale, defaults + 4, 7);
        }
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << extra;
    }
    // Fields that do not shape the band tables may differ and the result is still 1. A change in
    // any of bytes 1 to 6 gives 2.
    SbrHeader a = *created, b = *created;
    b.ampRes = 1;
    b.limiterBands = 0;
    b.limiterGains = 0;
    b.interpolFreq = 0;
    b.smoothingMode = 0;
    EXPECT_EQ(SbrHeaderEqual(&a, &b), 1);
    for (size_t field : {1, 2, 3, 4, 5, 6}) {
        SbrHeader c = *created;
        // Flipping the lowest bit is enough to make the byte differ, whatever its default is.
        reinterpret_cast<uint8_t*>(&c)[field] ^= 1;
        EXPECT_EQ(SbrHeaderEqual(&a, &c), 2) << field;
    }
    TmxFree(&created);
}

TEST(SbrPayloads, HeaderStatesAndTheByteCount)
{
    // One element goes through all the payloads below, and each step relies on the header, tables
    // and carry-over the step before left behind, so their order matters.
    SbrElement* e = SbrCreateElement();
    ASSERT_NE(e, nullptr);
    e->channels = 1;
    // No header yet: the payload is skipped whole.
    const std::string bare = Payload(nullptr, 20);
    Parsed p = Parse(e, bare, static_cast<int>(bare.size()));
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.end, int64_t(bare.size()) * 8);
    EXPECT_EQ(e->headerState, SBR_NO_HEADER);

    // The first header builds the tables: a reset, for one payload.
    const SbrHeader first = Header(5, 9, 2, 1);
    const SbrFrequencyTables firstTables = SbrTablesOf(first);
    // The channel data has to be written with the tables of the header in force, since the band
    // counts decide how many values the parser reads.
    const std::string withHeader = Payload(&first, sbrtest::SingleData(SimpleChannel(firstTables), 0));
    p = Parse(e, withHeader, static_cast<int>(withHeader.size()));
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(e->headerState, SBR_HEADER_RESET);
    EXPECT_EQ(e->tables->fMaster[0], 13);
    // A copy, not a reference: it is compared with the element's tables after the amp_res change
    // to show that they kept their contents.
    const SbrFrequencyTables built = *e->tables;
    const std::string noHeader = Payload(nullptr, sbrtest::SingleData(SimpleChannel(firstTables), 0));
    EXPECT_EQ(Parse(e, noHeader, static_cast<int>(noHeader.size())).result, 0);
    EXPECT_EQ(e->headerState, SBR_HEADER_KEPT);

    // The same header with another amp_res keeps the state, and the carry-over takes the last
    // frame's values.
    SbrHeader amp = first;
    amp.ampRes = 1;
    const std::string ampPayload = Payload(&amp, sbrtest::SingleData(SimpleChannel(firstTables), 1), 0, true);
    // The element has to be told that this payload carries CRC bits, which it was written with;
    // otherwise they would be taken for the header. The flag is cleared again for the payloads
    // that follow.
    e->crc = 1;
    EXPECT_EQ(Parse(e, ampPayload, static_cast<int>(ampPayload.size())).result, 0);
    e->crc = 0;
    EXPECT_EQ(e->headerState, SBR_HEADER_KEPT);
    EXPECT_EQ(e->header->ampRes, 1);
    EXPECT_EQ(e->channelData[0].lastEnvelope[0], 30);
    EXPECT_EQ(std::memcmp(e->tables, &built, sizeof built), 0);

    // A changed header rebuilds the tables and resets the carry-over.
    const SbrHeader second = Header(6, 9, 2, 1);
    const SbrFrequencyTables secondTables = SbrTablesOf(second);
    const std::string changed = Payload(&second, sbrtest::SingleData(SimpleChannel(secondTables), 0));
    EXPECT_EQ(Parse(e, changed, static_cast<int>(changed.size())).result, 0);
    EXPECT_EQ(e->headerState, SBR_HEADER_RESET);
    EXPECT_EQ(e->tables->fMaster[0], 14);
    // This payload's own values start at 30 as well, so the 0 shows that lastEnvelope holds what
    // the frame's time deltas refer to, not what the frame decoded to.
    EXPECT_EQ(e->channelData[0].lastEnvelope[0], 0);

    // A header without usable tables leaves the previous one in force.
    const SbrHeader unusable = Header(15, 15, 2, 1);
    const std::string bad = Payload(&unusable, sbrtest::SingleData(SimpleChannel(secondTables), 0));
    EXPECT_EQ(Parse(e, bad, static_cast<int>(bad.size())).result, 0);
    // startFreq 6 and the first border 14 belong to `second`, so the refused header has replaced
    // neither the header nor the tables.
    EXPECT_EQ(e->header->startFreq, 6);
    EXPECT_EQ(e->tables->fMaster[0], 14);

    // SBR data ending 3 bits into a byte is padded to the byte's end, and the reader ends at the
    // byte count, also with a byte more; data one bit longer than the byte count gives 34. The
    // start value of band 0 varies the data's length by the codeword lengths behind it.
    auto ending = [&](int bitsIntoByte) {
        // The bits of `variant` pick the envelope count, the resolution, the harmonics and an
        // empty extended data field; variant / 16 - 28 runs the delta of band 1 from -28 to 28.
        // The first variant with the wanted length is returned.
        for (int variant = 0; variant < 16 * 57; ++variant) {
            sbrtest::Channel c;
            c.grid.numEnvCode = variant & 1;
            c.grid.freqRes = {(variant >> 1) & 1};
            c.dfEnv.assign(static_cast<size_t>(1 + (variant & 1)), 0);
            c.dfNoise = c.dfEnv;
            FillChannel(&c, c.grid, secondTables, 30, {0}, 10, {0});
            c.envelope[0][1] = variant / 16 - 28;
            if (variant & 4)
                c.harmonics.assign(secondTables.nHigh, 1);
            const sbrtest::BitWriter data = sbrtest::SingleData(c, 0, variant & 8 ? 0 : -1);
            // In front of the channel data stand the payload's four leading bits and the one bit
            // that says whether a header follows.
            if ((4 + 1 + data.Count()) % 8 == bitsIntoByte)
                return Payload(nullptr, data);
        }
        ADD_FAILURE() << "no data ending " << bitsIntoByte << " bits into a byte";
        return std::string();
    };
    const std::string three = ending(3);
    for (int count : {int(three.size()), int(three.size()) + 1}) {
        // The spare zero byte is there in both rounds and only `count` differs, so the end
        // position must follow the byte count and not the end of the data.
        p = Parse(e, three + std::string(1, '\0'), count);
        EXPECT_EQ(p.result, 0) << count;
        EXPECT_EQ(p.end, int64_t(count) * 8) << count;
    }
    const std::string one = ending(1);
    EXPECT_EQ(Parse(e, one, int(one.size())).result, 0);
    // The last byte holds a single bit of data, so cutting it off leaves the data exactly one bit
    // too long.
    EXPECT_EQ(Parse(e, one.substr(0, one.size() - 1), int(one.size()) - 1).result, AAC_BITS_EXHAUSTED);
    SbrReleaseElement(e);
}

TEST(SbrPayloads, InsertedPayloadsLeaveTheCorePcmAsItWas)
{
    std::string error;
    const aacref::Made made = aacref::Make(aacref::ReferenceStreams()[3], &error);  // LC stereo 44.1 kHz
    ASSERT_TRUE(error.empty()) << error;
    const aactest::Stream s = aactest::Split(made.adts);
    ASSERT_GT(s.frames.size(), 100u);
    aactest::AdtsOptions o;
    o.rateIndex = s.frames[0].rateIndex;
    o.channels = s.frames[0].channels;

    const SbrHeader header = Header(5, 9, 2, 1);
    // Adds to *failures without clearing it, so callers set it to 0 between runs. The SBR mark is
    // read after the whole stream has been decoded.
    auto decode = [&](const std::string& file, int* failures, int* sbr) {
        aactest::Codec codec(TAAC_FORMAT_ADTS, false);
        codec.Set(CODEC_PARAM_MAX_FRAMES, 4);
        std::vector<int16_t> pcm;
        for (const aactest::Codec::Call& c : codec.DecodeAll(file)) {
            pcm.insert(pcm.end(), c.pcm.begin(), c.pcm.end());
            *failures += c.result > 32;
        }
        *sbr = codec.Get(TAAC_PARAM_SBR);
        EXPECT_EQ(codec.Get(CODEC_INFO_SAMPLE_RATE), 44100);  // the rate of the PCM, the core's
        return pcm;
    };
    int failures = 0, sbr = -1;
    const std::vector<int16_t> plain = decode(made.adts, &failures, &sbr);
    EXPECT_EQ(sbr, 0);
    EXPECT_EQ(failures, 0);

    // Every frame: a header every tenth frame (with CRC every third), else none.
    std::string file;
    for (size_t i = 0; i < s.frames.size(); ++i) {
        const std::string payload =
            Payload(i % 10 == 0 ? &header : nullptr, 40 + int(i % 7) * 9, 0, i % 3 == 0);
        file += aactest::Adts({InsertBeforeEnd(s.frames[i].payload, payload)}, o);
    }
    failures = 0;
    EXPECT_EQ(decode(file, &failures, &sbr), plain);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(sbr, 1);

    // A payload whose header runs past its byte count (with CRC bits the header ends 2 bits
    // beyond a count of 5) is refused alone: its frame's core PCM stays as it was, and a stream
    // whose only SBR payload is refused is not described as carrying SBR.
    std::string overrun;
    for (size_t i = 0; i < s.frames.size(); ++i) {
        std::string block = s.frames[i].payload;
        if (i == 50)
            block = InsertBeforeEnd(block, Payload(&header, 0, 0, true).substr(0, 5));
        overrun += aactest::Adts({block}, o);
    }
    failures = 0;
    EXPECT_EQ(decode(overrun, &failures, &sbr), plain);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(sbr, 0);
}

TEST(SbrHuffman, EveryCodewordOfEverySlotDecodesToItsValueWithItsLength)
{
    for (int slot = 0; slot < SBR_SLOT_COUNT; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const SbrCodebook& book = kSbrCodebooks[SbrSlotCodebook(slot)];
        // The values of a codebook lie evenly around 0, from minValue to -minValue: a minValue of
        // -12 would mean 25 codewords.
        ASSERT_EQ(book.count, 1 - 2 * book.minValue);
        // Each codeword alone behind 0..7 bits, with ones behind it, reaching the payload's end.
        for (int i = 0; i < book.count; ++i) {
            // Covers each position a codeword can have within a byte.
            for (int offset = 0; offset < 8; ++offset) {
                BitWriter w;
                w.Put(0x55, offset);
                w.Put(book.codes[i].code, book.codes[i].length);
                const int64_t end = w.Count();
                w.Put(0xFFFFFF, 24);
                std::vector<uint8_t> bytes(w.Data().begin(), w.Data().end());
                // Once the payload ends right behind the codeword and once after the ones. The
                // value and the position must be the same, so looking ahead past the end must not
                // disturb the last codeword.
                for (int64_t stop : {end, w.Count()}) {
                    SbrBits bits(bytes.data(), 0, stop);
                    bits.Read(offset);
                    SbrHuffReader r;
                    SbrHuffBegin(&r, bits);
                    int8_t v = 99;
                    SbrHuffmanDecode(&v, &r, slot, 1);
                    ASSERT_EQ(v, book.minValue + i) << "value index " << i << " offset " << offset;
                    ASSERT_EQ(SbrHuffPosition(r), end);
                    // The Huffman reader works on its own copy of the position; `bits` moves only
                    // when it is synced.
                    SbrHuffSync(r, &bits);
                    EXPECT_EQ(bits.Position(), end);
                    EXPECT_FALSE(bits.Overrun());
                }
            }
        }
        // All of them in a run, then a raw field; past the end the copy overruns the reader.
        BitWriter w;
        w.Put(1, 3);
        for (int i = 0; i < book.count; ++i)
            w.Put(book.codes[i].code, book.codes[i].length);
        w.Put(21, 5);
        std::vector<uint8_t> bytes(w.Data().begin(), w.Data().end());
        SbrBits bits(bytes.data(), 3, w.Count());
        SbrHuffReader r;
        SbrHuffBegin(&r, bits);
        std::vector<int8_t> run(static_cast<size_t>(book.count));
        SbrHuffmanDecode(run.data(), &r, slot, book.count);
        for (int i = 0; i < book.count; ++i)
            ASSERT_EQ(run[static_cast<size_t>(i)], book.minValue + i);
        // The raw field comes back as 21 only if the whole run ended on exactly the right bit.
        EXPECT_EQ(SbrHuffReadBits(&r, 5), 21u);
        SbrHuffSync(r, &bits);
        EXPECT_EQ(bits.Position(), w.Count());
        EXPECT_FALSE(bits.Overrun());
        SbrHuffReadBits(&r, 1);
        // Reading past the end shows in `bits` only after another sync.
        SbrHuffSync(r, &bits);
        EXPECT_TRUE(bits.Overrun());
    }
}

TEST(SbrChannelData, GridsOfEveryFrameClassWithTheirLimits)
{
    SbrHeader header = Header(5, 9, 2, 1);
    // With amp_res 1 in the header, the 0 expected for a single FIXFIX envelope can only come from
    // the grid.
    header.ampRes = 1;
    const SbrFrequencyTables t = SbrTablesOf(header);
    struct Case
    {
        const char* name;
        // Blanks only separate the fields. In "01 10 10 00 01 00 100" they are: class FIXVAR,
        // var_bord 2, two relative borders, their codes 0 and 1, pointer 0, and three resolutions.
        const char* bits;  // the grid as written
        int ampRes;
        std::vector<int> borders, noiseBorders, freqRes;
        int pointer;
    };
    // A relative border code c means a step of 2 * c + 2. In the first FIXVAR case the last border
    // is 16 + 2 = 18, the codes 0 and 1 step down by 2 and 4 to 16 and 12, and the first border is
    // 0. The resolutions 1, 0, 0 come back as 0, 0, 1.
    const std::vector<Case> cases = {
        {"FIXFIX one envelope forces amp_res 0", "00 00 1", 0, {0, 16}, {0, 16}, {1}, 0},
        {"FIXFIX code 3 gives 4 envelopes", "00 11 0", 1, {0, 4, 8, 12, 16}, {0, 8, 16}, {0, 0, 0, 0}, 0},
        {"FIXVAR: borders down from 16 + var_bord, resolutions reversed",
         "01 10 10 00 01 00 100",
         1,
         {0, 12, 16, 18},
         {0, 16, 18},
         {0, 0, 1},
         0},
        {"FIXVAR: a border below 0 becomes 0",
         "01 00 11 11 11 11 000 0010",
         1,
         {0, 0, 0, 8, 16},
         {0, 8, 16},
         {0, 1, 0, 0},
         0},
        {"VARFIX: borders up from var_bord, capped at 16",
         "10 11 10 11 11 01 100",
         1,
         {3, 11, 16, 16},
         {3, 16, 16},
         {1, 0, 0},
         1},
        {"VARFIX: pointer 3 picks border 2",
         "10 00 10 00 00 11 011",
         1,
         {0, 2, 4, 16},
         {0, 4, 16},
         {0, 1, 1},
         3},
        {"VARVAR", "11 01 10 10 01 01 01 10 010 1010", 1, {1, 5, 9, 12, 18}, {1, 12, 18}, {1, 0, 1, 0}, 2},
        {"VARVAR over 4 envelopes keeps 5, trailing borders over leading ones",
         "11 00 11 11 11 00 00 00 00 00 00 111 11001",
         1,
         {0, 2, 13, 15, 17, 19},
         {0, 0, 19},
         {1, 1, 0, 0, 1},
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitWriter w;
        for (const char* b = c.bits; *b; ++b) {
            if (*b != ' ')
                w.Put(*b == '1', 1);
        }
        std::vector<uint8_t> bytes(w.Data().begin(), w.Data().end());
        SbrBits bits(bytes.data(), 0, w.Count());
        SbrChannelData d{};
        SbrParseGrid(&d, &bits, &header, &t);
        // The parser must use up exactly the bits written. This also checks the width of the
        // pointer field, which grows with the number of envelopes.
        EXPECT_EQ(bits.Position(), w.Count());
        EXPECT_FALSE(bits.Overrun());
        EXPECT_EQ(d.ampRes, c.ampRes);
        const int n = static_cast<int>(c.borders.size()) - 1;
        ASSERT_EQ(d.numEnvelopes, n);
        // The first VARVAR case traced: from 1 up by 4 and 4 to 5 and 9, from 16 + 2 = 18 down by
        // 6 to 12, which together gives 1, 5, 9, 12, 18.
        EXPECT_EQ(std::vector<int>(d.envelopeBorders, d.envelopeBorders + n + 1), c.borders);
        ASSERT_EQ(d.numNoiseFloors, c.noiseBorders.size() - 1);
        EXPECT_EQ(std::vector<int>(d.noiseBorders, d.noiseBorders + d.numNoiseFloors + 1), c.noiseBorders);
        EXPECT_EQ(std::vector<int>(d.freqRes, d.freqRes + n), c.freqRes);
        EXPECT_EQ(d.pointer, c.pointer);
        for (int l = 0; l < n; ++l)
            EXPECT_EQ(d.bandCount[l], c.freqRes[static_cast<size_t>(l)] ? t.nHigh : t.nLow);
    }
}

namespace {

// `header` points at a header the caller owns, so that one has to outlive the frames. `reset` is
// what the test expects of the parser; it is not written to the payload.
struct SbrFrame
{
    const SbrHeader* header;  // or none
    sbrtest::Channel a, b;    // b for pairs
    int coupling;
    bool reset;  // the frame's header resets the carry-over
};

// Frames of a single channel through every frame class, both directions and both resolutions of
// the reference, the 1.5 dB and 3.0 dB codebooks, an amp_res change that keeps the carry-over and
// a changed header that clears it.
// Their values stay within what a decoder takes for levels (envelopes 0..127, floors 0..30).
std::vector<SbrFrame> SingleFrames(const SbrHeader& h1, const SbrHeader& h1amp, const SbrHeader& h2)
{
    const SbrFrequencyTables t1 = SbrTablesOf(h1), t2 = SbrTablesOf(h2);
    std::vector<SbrFrame> frames;
    SbrFrame f{&h1, {}, {}, 0, true};
    // `c` stays bound to f.a through the assignments to `f` below. Each of them clears the whole
    // frame, so nothing such as the harmonics carries over to the next one.
    sbrtest::Channel& c = f.a;
    c.grid.numEnvCode = 1;
    c.grid.freqRes = {1};
    c.dfEnv = {0, 1};
    c.dfNoise = {0, 1};
    FillChannel(&c, c.grid, t1, 36, {1, -1, 0, 2, -2}, 12, {1, -1, 0});
    c.harmonics.assign(t1.nHigh, 0);
    c.harmonics[1] = c.harmonics[static_cast<size_t>(t1.nHigh - 1)] = 1;
    frames.push_back(f);

    f = SbrFrame{nullptr, {}, {}, 0, false};
    c.grid = sbrtest::Grid{};
    c.grid.frameClass = 1;
    c.grid.rel1 = {1};
    c.grid.freqRes = {0, 1};  // low against the high carry-over, then high against low
    c.dfEnv = {1, 1};
    c.dfNoise = {1, 0};
    FillChannel(&c, c.grid, t1, 0, {2, -1, 1}, 8, {-1, 1, 0});
    frames.push_back(f);

    f = SbrFrame{&h1amp, {}, {}, 0, false};
    c.grid = sbrtest::Grid{};
    c.grid.frameClass = 2;
    c.grid.rel0 = {1, 0};
    c.grid.pointer = 2;
    c.grid.freqRes = {1, 1, 0};
    c.dfEnv = {1, 0, 1};
    c.dfNoise = {1, 1};
    FillChannel(&c, c.grid, t1, 20, {-1, 1, 0, 3}, 0, {1, 0, -1});
    frames.push_back(f);

    f = SbrFrame{&h2, {}, {}, 0, true};
    c.grid = sbrtest::Grid{};
    c.grid.frameClass = 3;
    c.grid.rel0 = {0};
    c.grid.rel1 = {1};
    c.grid.freqRes = {1, 0, 1};
    // The first envelope is time coded right after the reset, so its deltas add to zeros. They are
    // all zero or above, which keeps the levels from going negative.
    c.dfEnv = {1, 1, 0};
    c.dfNoise = {1, 0};
    FillChannel(&c, c.grid, t2, 18, {3, 0, 2}, 9, {2, 1});
    frames.push_back(f);
    return frames;
}

// Pair frames: coupled with the 1.5 dB and the 3.0 dB balance codebooks, then uncoupled.
std::vector<SbrFrame> PairFrames(const SbrHeader& h1, const SbrHeader& h1amp)
{
    const SbrFrequencyTables t = SbrTablesOf(h1);
    std::vector<SbrFrame> frames;
    SbrFrame f{&h1, {}, {}, 1, true};
    f.a.grid.numEnvCode = 1;
    f.a.grid.freqRes = {1};
    f.a.dfEnv = {0, 1};
    f.a.dfNoise = {0, 1};
    // Both channels are filled with the first one's grid, as a coupled pair shares it.
    FillChannel(&f.a, f.a.grid, t, 40, {-1, 0, 1}, 14, {0, 1, -1});
    f.b.grid = f.a.grid;
    f.b.dfEnv = {0, 1};
    f.b.dfNoise = {0, 1};
    FillChannel(&f.b, f.a.grid, t, 6, {1, -1, 0, 0}, 6, {1, 0, -1});
    // Has to come after FillChannel, which gives the second channel modes of its own; a coupled
    // pair has one set, the first channel's.
    f.b.invf = f.a.invf;
    f.b.harmonics.assign(t.nHigh, 1);
    frames.push_back(f);

    f = SbrFrame{&h1amp, {}, {}, 1, false};
    f.a.grid.numEnvCode = 2;
    f.a.grid.freqRes = {0};
    f.a.dfEnv = {1, 0, 1, 0};
    f.a.dfNoise = {1, 0};
    FillChannel(&f.a, f.a.grid, t, 20, {1, 0, -1}, 7, {-1, 1});
    f.b.grid = f.a.grid;
    f.b.dfEnv = {0, 1, 0, 1};
    f.b.dfNoise = {1, 1};
    FillChannel(&f.b, f.a.grid, t, 3, {-1, 1, 0}, 0, {1, -1, 0});
    f.b.invf = f.a.invf;
    frames.push_back(f);

    // Without a header the amp_res of h1amp stays in force. The first channel has a single FIXFIX
    // envelope, which forces its amp_res to 0, while the second keeps 1. Both start with time
    // deltas against the last envelopes of the coupled frame.
    f = SbrFrame{nullptr, {}, {}, 0, false};
    f.a.grid.freqRes = {1};
    f.a.dfEnv = {1};
    f.a.dfNoise = {1};
    FillChannel(&f.a, f.a.grid, t, 0, {2, 0, -1}, 0, {1, 0});
    f.b.grid.frameClass = 2;
    f.b.grid.rel0 = {2};
    f.b.grid.freqRes = {0, 1};
    f.b.dfEnv = {1, 0};
    f.b.dfNoise = {0, 1};
    FillChannel(&f.b, f.b.grid, t, 30, {0, 1, -2}, 10, {0, -1});
    frames.push_back(f);
    return frames;
}

// `ampRes` is the one in force for the frame, which may come from an earlier header; it chooses
// the codebooks the values are written with.
std::string FramePayload(const SbrFrame& f, int channels, int ampRes)
{
    const sbrtest::BitWriter data =
        channels == 1 ? sbrtest::SingleData(f.a, ampRes) : sbrtest::PairData(f.a, f.b, f.coupling, ampRes);
    return Payload(f.header, data);
}

struct SbrFrameHeaders
{
    SbrHeader h1 = Header(5, 9, 2, 1);
    SbrHeader h1amp = Header(5, 9, 2, 1);
    SbrHeader h2 = Header(6, 9, 2, 1);
    SbrFrameHeaders() { h1amp.ampRes = 1; }
};

// Parses the frames in order into one element and checks each against the model.
void SbrRoundTrip(const std::vector<SbrFrame>& frames, int channels)
{
    SbrElement* e = SbrCreateElement();
    ASSERT_NE(e, nullptr);
    e->channels = static_cast<uint8_t>(channels);
    SbrCarry carry[2];
    // The header in force. The first frame must bring one, since its tables are built from this
    // pointer.
    const SbrHeader* current = nullptr;
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const SbrFrame& f = frames[i];
        if (f.header)
            current = f.header;
        const SbrFrequencyTables t = SbrTablesOf(*current);
        const std::string payload = FramePayload(f, channels, current->ampRes);
        const Parsed p = Parse(e, payload, static_cast<int>(payload.size()));
        ASSERT_EQ(p.result, 0);
        EXPECT_EQ(e->headerState, f.reset ? SBR_HEADER_RESET : SBR_HEADER_KEPT);
        EXPECT_EQ(e->coupling, f.coupling);
        for (int c = 0; c < channels; ++c) {
            SCOPED_TRACE("channel " + std::to_string(c));
            const sbrtest::Channel& ch = c ? f.b : f.a;
            // The second channel of a coupled pair has no grid of its own to check against.
            const sbrtest::Grid& g = c && f.coupling ? f.a.grid : ch.grid;
            // The model's carry-over must be cleared before the frame is decoded, as the parser
            // clears its own when the header changes.
            if (f.reset)
                carry[c] = SbrCarry{};
            const SbrDecoded want = SbrModel(ch, g, t, c == 1 && f.coupling, &carry[c]);
            ExpectChannel(e->channelData[c], ch, g, want, t);
            EXPECT_EQ(e->channelData[c].ampRes, sbrtest::AmpRes(g, current->ampRes));
        }
    }
    SbrReleaseElement(e);
}

}  // namespace

TEST(SbrChannelData, WrittenValuesReadBackThroughEveryCodebookSlot)
{
    const SbrFrameHeaders h;
    {
        SCOPED_TRACE("single");
        SbrRoundTrip(SingleFrames(h.h1, h.h1amp, h.h2), 1);
    }
    {
        SCOPED_TRACE("pair");
        SbrRoundTrip(PairFrames(h.h1, h.h1amp), 2);
    }
    // Every slot is among the codes written: the slots the writer's frames use.
    std::vector<bool> used(SBR_SLOT_COUNT, false);
    auto mark = [&](const sbrtest::Channel& c, const sbrtest::Grid& g, int ampRes, bool balance) {
        // Slots 0 to 7 are for envelopes: time before frequency coding, balance 2 higher, amp_res
        // 1 another 4 higher. A time-coded balance envelope with amp_res 1 is thus 3 + 4 - 1 = 6.
        // Slots 8 to 11 are for noise floors, which do not depend on amp_res.
        const int base = (balance ? 3 : 1) + (sbrtest::AmpRes(g, ampRes) ? 4 : 0);
        for (size_t l = 0; l < c.envelope.size(); ++l) {
            // A frequency-coded envelope of one band consists of its raw start value alone and
            // uses no codeword.
            if (c.envelope[l].size() > 1 || c.dfEnv[l])
                used[static_cast<size_t>(c.dfEnv[l] ? base - 1 : base)] = true;
        }
        for (int df : c.dfNoise)
            used[static_cast<size_t>(df ? (balance ? 10 : 8) : (balance ? 11 : 9))] = true;
    };
    int ampRes = 0;
    for (const SbrFrame& f : SingleFrames(h.h1, h.h1amp, h.h2)) {
        ampRes = f.header ? f.header->ampRes : ampRes;
        mark(f.a, f.a.grid, ampRes, false);
    }
    for (const SbrFrame& f : PairFrames(h.h1, h.h1amp)) {
        ampRes = f.header ? f.header->ampRes : ampRes;
        mark(f.a, f.a.grid, ampRes, false);
        mark(f.b, f.coupling ? f.a.grid : f.b.grid, ampRes, f.coupling);
    }
    for (int slot = 0; slot < SBR_SLOT_COUNT; ++slot)
        EXPECT_TRUE(used[static_cast<size_t>(slot)]) << slot;
}

TEST(SbrChannelData, CoupledDoublingTimeDeltaMappingAndSignedWrap)
{
    const SbrHeader h = Header(5, 9, 2, 1);
    const SbrFrequencyTables t = SbrTablesOf(h);
    // The checks below read the first four high bands.
    ASSERT_GT(t.nHigh, 4);
    SbrElement* e = SbrCreateElement();
    ASSERT_NE(e, nullptr);
    e->channels = 2;
    // Coupled: the second channel's first value takes 6 bits (amp_res 0) and its deltas count
    // double; values wrap as signed bytes.
    sbrtest::Channel a, b;
    a.grid.freqRes = {1};
    a.dfEnv = {0};
    a.dfNoise = {0};
    FillChannel(&a, a.grid, t, 100, {10}, 31, {0});
    b.dfEnv = {0};
    b.dfNoise = {0};
    FillChannel(&b, a.grid, t, 63, {1}, 4, {2});
    b.invf = a.invf;
    std::string payload = Payload(&h, sbrtest::PairData(a, b, true, 0));
    ASSERT_EQ(Parse(e, payload, static_cast<int>(payload.size())).result, 0);
    // References into the element: after the next Parse they show the new frame. The values needed
    // later are therefore copied out before each parse.
    const SbrChannelData& c0 = e->channelData[0];
    const SbrChannelData& c1 = e->channelData[1];
    EXPECT_EQ(c0.envelope[0][0], 100);
    EXPECT_EQ(c0.envelope[0][1], 110);
    EXPECT_EQ(c0.envelope[0][2], 120);
    EXPECT_EQ(c0.envelope[0][3], static_cast<int8_t>(130));  // wraps
    EXPECT_EQ(c1.envelope[0][0], 126);
    EXPECT_EQ(c1.envelope[0][1], -128);  // 128 wrapped
    EXPECT_EQ(c1.envelope[0][2], -126);
    EXPECT_EQ(c1.noise[0][0], 8);
    EXPECT_EQ(c1.noise[0][1], 12);
    EXPECT_EQ(c1.invfMode[0], c0.invfMode[0]);

    // Time deltas against the last envelope of the frame before, with the other resolution:
    // a low band takes the high band its start is, a high band the low band holding it.
    const int odd = t.nHigh & 1;
    std::vector<int> high(c0.envelope[0], c0.envelope[0] + t.nHigh);
    a = sbrtest::Channel{};
    a.grid.freqRes = {0};
    a.dfEnv = {1};
    a.dfNoise = {1};
    FillChannel(&a, a.grid, t, 0, {0}, 0, {0});
    // Copied before the first channel gets its 1, so only that channel has a delta that is not 0.
    // With all other deltas 0, the decoded values show directly which reference band each band
    // took.
    b = a;
    a.envelope[0][0] = 1;
    payload = Payload(nullptr, sbrtest::PairData(a, b, false, 0));
    ASSERT_EQ(Parse(e, payload, static_cast<int>(payload.size())).result, 0);
    std::vector<int> low(c0.envelope[0], c0.envelope[0] + t.nLow);
    EXPECT_EQ(low[0], high[0] + 1);
    for (int k = 1; k < t.nLow; ++k)
        EXPECT_EQ(low[static_cast<size_t>(k)], high[static_cast<size_t>(2 * k - odd)]) << k;
    // The opposite direction: high bands refer to the low bands just decoded, with all deltas 0.
    a.grid.freqRes = {1};
    FillChannel(&a, a.grid, t, 0, {0}, 0, {0});
    b = a;
    payload = Payload(nullptr, sbrtest::PairData(a, b, false, 0));
    ASSERT_EQ(Parse(e, payload, static_cast<int>(payload.size())).result, 0);
    EXPECT_EQ(c0.envelope[0][0], low[0]);
    for (int k = 1; k < t.nHigh; ++k)
        EXPECT_EQ(c0.envelope[0][k], low[static_cast<size_t>((k + odd) >> 1)]) << k;
    SbrReleaseElement(e);
}

TEST(SbrChannelData, ExtendedDataIsSteppedOver)
{
    const SbrHeader h = Header(5, 9, 2, 1);
    const SbrFrequencyTables t = SbrTablesOf(h);
    const sbrtest::Channel c = SimpleChannel(t);
    const int64_t plain = sbrtest::SingleData(c, 0).Count();
    // bs_extended_data, the size 15 with its escape 255 and 270 bytes of data.
    const sbrtest::BitWriter data = sbrtest::SingleData(c, 0, 15 + 255);
    EXPECT_EQ(data.Count() - plain, 4 + 8 + 2160);
    std::vector<uint8_t> bytes(data.Data().begin(), data.Data().end());
    // With one bit missing, the extended data runs past the end: the overrun is flagged and the
    // reader stops at the end it was given. The envelopes lie in front of that data and are still
    // read.
    for (int64_t end : {data.Count(), data.Count() - 1}) {
        SbrBits bits(bytes.data(), 0, end);
        SbrChannelData d[2] = {};
        // A value other than 0 or 1, so that the 0 checked below must have been written by the
        // parser.
        uint8_t coupling = 9;
        AacStreamInfo info{};
        SbrParseData(d, &bits, &coupling, &h, &t, &info, 1);
        EXPECT_EQ(coupling, 0);
        EXPECT_EQ(bits.Position(), end);
        EXPECT_EQ(bits.Overrun(), end < data.Count());
        EXPECT_EQ(d[0].envelope[0][0], 30);
    }
}

namespace {

struct ReferenceDecode
{
    QByteArray pcm;
    std::string errors;  // what libavcodec printed on stderr
};

// libavcodec's decode of an ADTS file through the ffmpeg program, with its error output.
ReferenceDecode DecodeWithFfmpeg(const std::string& adts, const QString& folder)
{
    // The name is fixed, so each call replaces the file of the one before in the same folder.
    const QString path = folder + "/sbr.aac";
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(adts.data(), static_cast<qint64>(adts.size()));
    // The file must be closed before ffmpeg starts, or part of the data could still sit in the
    // buffer.
    file.close();
    QProcess process;
    // At this log level ffmpeg prints nothing but errors, so an empty stderr means that it had no
    // complaint.
    process.start(QStandardPaths::findExecutable("ffmpeg"),
                  QStringList{"-v", "error", "-y"} +
                      tmxmedia::OneThread({"-c:a", "aac", "-i", path, "-f", "s16le", "pipe:1"}));
    EXPECT_TRUE(process.waitForFinished(tmxmedia::kToolMs));
    EXPECT_EQ(process.exitCode(), 0);
    return {process.readAllStandardOutput(), process.readAllStandardError().toStdString()};
}

}  // namespace

TEST(SbrChannelData, WrittenPayloadsInFfmpegFramesDecodeCleanlyThereAndReadBackHere)
{
    const SbrFrameHeaders h;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels == 1 ? "single" : "pair");
        // The core has to run at 24000 Hz, because the payloads are written with tables for rate
        // index 6. At 1024 samples a frame, one second gives more than 20 frames, enough to go
        // through the frame list several times.
        const aacref::StreamSpec spec{channels == 1 ? "SbrMono24k" : "SbrStereo24k",
                                      24000,
                                      channels,
                                      "48k",
                                      {},
                                      aacref::Signal::kTones,
                                      1.0};
        std::string error;
        const aacref::Made made = aacref::Make(spec, folder.path(), &error);
        ASSERT_TRUE(error.empty()) << error;
        const aactest::Stream s = aactest::Split(made.adts);
        ASSERT_GT(s.frames.size(), 10u);
        aactest::AdtsOptions o;
        o.rateIndex = s.frames[0].rateIndex;
        o.channels = s.frames[0].channels;
        const std::vector<SbrFrame> frames =
            channels == 1 ? SingleFrames(h.h1, h.h1amp, h.h2) : PairFrames(h.h1, h.h1amp);
        std::string file;
        const SbrHeader* current = nullptr;
        for (size_t i = 0; i < s.frames.size(); ++i) {
            // The list repeats until the stream ends. Its first frame starts with a
            // frequency-coded envelope and noise floor and brings a header, so it does not depend
            // on the carry-over; for pairs that header differs from the last one only in amp_res
            // and resets nothing.
            const SbrFrame& f = frames[i % frames.size()];
            current = f.header ? f.header : current;
            file += aactest::Adts(
                {InsertBeforeEnd(s.frames[i].payload, FramePayload(f, channels, current->ampRes))}, o);
        }
        // libavcodec takes the payloads as SBR without complaint: twice the core's rate, a mono
        // stream as stereo (it reserves room for parametric stereo), every frame decoded.
        const ReferenceDecode plain = DecodeWithFfmpeg(made.adts, folder.path());
        const ReferenceDecode sbr = DecodeWithFfmpeg(file, folder.path());
        EXPECT_EQ(plain.errors, "");
        EXPECT_EQ(sbr.pcm.size(), (channels == 1 ? 4 : 2) * plain.pcm.size());
        // It reads the codewords with the same lists: no value it decodes is out of range.
        EXPECT_EQ(sbr.errors, "");

        // Here: every payload parses, the core PCM stays as it was and the stream carries SBR.
        aactest::Codec codec(TAAC_FORMAT_ADTS, false);
        std::vector<int16_t> pcm;
        int failures = 0;
        for (const aactest::Codec::Call& c : codec.DecodeAll(file)) {
            pcm.insert(pcm.end(), c.pcm.begin(), c.pcm.end());
            failures += c.result > 32;
        }
        EXPECT_EQ(failures, 0);
        EXPECT_EQ(codec.Get(TAAC_PARAM_SBR), 1);
        // A separate decoder, so that no state from the stream with SBR can reach the core decode
        // it is compared with.
        aactest::Codec core(TAAC_FORMAT_ADTS, false);
        std::vector<int16_t> corePcm;
        for (const aactest::Codec::Call& c : core.DecodeAll(made.adts))
            corePcm.insert(corePcm.end(), c.pcm.begin(), c.pcm.end());
        EXPECT_EQ(pcm, corePcm);
    }
}
