/*
 * Turns SBR header fields into the band tables of the high-frequency range. The header parse only
 * stores fields; SbrBuildTables maps them to a start and stop subband, builds the master table
 * with linear or logarithmic spacing, and derives the high, low and noise tables from it in that
 * order. Rate-dependent start and stop bands and logarithms come from one table set computed on
 * first use. SbrHeaderEqual tells whether two headers would give the same tables.
 */
#include "media/vidora/codecs/aac/SbrHeader.h"

#include "media/vidora/Common/TmxMemory.h"

#include <algorithm>
#include <cmath>

namespace {

// The SBR rate of each core sampling frequency index: twice the core rate.
constexpr int kSbrRate[12] = {192000, 176400, 128000, 96000, 88200, 64000,
                              48000,  44100,  32000,  24000, 22050, 16000};

// The start offsets by SBR rate class: 16000, 22050, 24000, 32000, 44100 to 64000, above 64000.
constexpr int8_t kStartOffsets[6][16] = {
    {-8, -7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7},
    {-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13},
    {-5, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16},
    {-6, -4, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16},
    {-4, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20},
    {-2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20, 24},
};

// Rounds halves upwards: 2.5 becomes 3. The band edges depend on this exact rounding.
int Nearest(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

// A rate between two classes goes to the higher one. The thresholds must match the row order of
// kStartOffsets.
int OffsetClass(int fs)
{
    if (fs <= 16000)
        return 0;
    if (fs <= 22050)
        return 1;
    if (fs <= 24000)
        return 2;
    if (fs <= 32000)
        return 3;
    return fs <= 64000 ? 4 : 5;
}

// startMin and stopMin: 3 and 6 kHz below 32 kHz, 4 and 8 below 64 kHz, else 5 and 10, as QMF
// subbands of fs / 128 Hz.
int StartMin(int fs)
{
    // For 48000 Hz this is 4000 * 128 / 48000 = 10.67, so subband 11.
    const int hz = fs < 32000 ? 3000 : fs < 64000 ? 4000 : 5000;
    return Nearest(hz * 128.0 / fs);
}

int StopMin(int fs)
{
    const int hz = fs < 32000 ? 6000 : fs < 64000 ? 8000 : 10000;
    return Nearest(hz * 128.0 / fs);
}

// k0 and k2 hold start and stop subbands by rate index and header code; `log2` covers subbands 0
// to 64, with entry 0 only a placeholder.
struct BandTables
{
    uint8_t k0[12][16];
    uint8_t k2[12][14];
    double log2[65];
};

BandTables MakeBandTables()
{
    BandTables t{};
    for (int a = 0; a < 12; ++a) {
        const int fs = kSbrRate[a];
        const int start = StartMin(fs);
        for (int i = 0; i < 16; ++i)
            t.k0[a][i] = static_cast<uint8_t>(start + kStartOffsets[OffsetClass(fs)][i]);
        // Stop bands: stopMin, then the sorted steps of the geometric series from stopMin to 64.
        const int stop = StopMin(fs);
        int edges[14];
        for (int k = 0; k < 14; ++k)
            edges[k] = Nearest(stop * std::pow(64.0 / stop, k / 13.0));
        int steps[13];
        for (int k = 0; k < 13; ++k)
            steps[k] = edges[k + 1] - edges[k];
        // Sorting makes the steps widen with frequency despite rounding. Their sum stays 64 -
        // stop, so the last stop band is still 64.
        std::sort(steps, steps + 13);
        int k2 = stop;
        for (int k = 0; k < 14; ++k) {
            t.k2[a][k] = static_cast<uint8_t>(k2);
            if (k < 13)
                k2 += steps[k];
        }
    }
    t.log2[0] = 0.0;
    for (int i = 1; i <= 64; ++i)
        t.log2[i] = std::log2(static_cast<double>(i));
    return t;
}

const BandTables& Tables()
{
    // Built once on the first call; C++ makes the initialisation of a local static safe across
    // threads.
    static const BandTables t = MakeBandTables();
    return t;
}

void SortBytes(uint8_t* v, int n)
{
    std::sort(v, v + n);
}

// n band widths from kStart to kEnd growing geometrically, sorted; false for a band of width 0.
bool GeometricWidths(uint8_t* widths, int kStart, int kEnd, int n)
{
    const double* lg = Tables().log2;
    // The ratio is the n-th root of kEnd / kStart. From 10 to 20 in 2 bands it is 1.414, giving
    // edges 14 and 20 and widths 4 and 6. kStart must be above 0.
    const double r = std::exp((lg[kEnd] - lg[kStart]) * std::log(2.0) / n);
    double p = kStart;
    int previous = kStart;
    for (int i = 0; i < n; ++i) {
        p *= r;
        const int edge = Nearest(p);
        // Rounding can put two edges on the same subband when there are too many bands for the
        // range; the caller then gives up this region.
        if (edge <= previous)
            return false;
        widths[i] = static_cast<uint8_t>(edge - previous);
        previous = edge;
    }
    SortBytes(widths, n);
    return true;
}

int MasterLinear(SbrFrequencyTables* t, const SbrHeader* h, int k0, int k2)
{
    const int dk = 1 + h->alterScale;
    // Always an even count. A span of 11 gives 10 bands of width 1, or with alterScale 6 bands of
    // width 2.
    const int numBands = h->alterScale ? 2 * ((k2 - k0 + 2) >> 2) : 2 * ((k2 - k0) >> 1);
    if (numBands <= 0 || numBands > 48)
        return 0;
    uint8_t widths[48];
    for (int i = 0; i < numBands; ++i)
        widths[i] = static_cast<uint8_t>(dk);
    // What the equal widths miss is spread one subband at a time, so the table ends exactly at k2.
    // In the span of 11, ten bands leave 1, which widens the last band; six bands of 2 overshoot
    // by 1, which narrows the first.
    int k2Diff = k2 - (k0 + numBands * dk);
    if (k2Diff < 0) {
        for (int i = 0; i < numBands && k2Diff < 0; ++i, ++k2Diff)
            widths[i] = static_cast<uint8_t>(widths[i] - 1);
    } else {
        for (int i = numBands - 1; i >= 0 && k2Diff > 0; --i, --k2Diff)
            widths[i] = static_cast<uint8_t>(widths[i] + 1);
    }
    t->fMaster[0] = static_cast<uint8_t>(k0);
    for (int i = 0; i < numBands; ++i)
        t->fMaster[i + 1] = static_cast<uint8_t>(t->fMaster[i] + widths[i]);
    return numBands;
}

int MasterLog(SbrFrequencyTables* t, const SbrHeader* h, int k0, int k2)
{
    const double* lg = Tables().log2;
    // freqScale is 1 to 3 here, as 0 takes the linear path, giving 12, 10 or 8 bands per octave.
    const int bands = 7 - h->freqScale;  // half the bands per octave
    // Integer test for k2 / k0 above 2.2449. The range is then split at one octave above k0, so
    // that the upper part can have wider bands.
    const bool twoRegions = k2 * 10000 > k0 * 22449;
    const int k1 = twoRegions ? 2 * k0 : k2;
    const int numBands0 = 2 * Nearest(bands * (lg[k1] - lg[k0]));
    if (numBands0 <= 0 || numBands0 > 48)
        return 0;
    uint8_t widths0[48];
    if (!GeometricWidths(widths0, k0, k1, numBands0))
        return 0;
    t->fMaster[0] = static_cast<uint8_t>(k0);
    for (int i = 0; i < numBands0; ++i)
        t->fMaster[i + 1] = static_cast<uint8_t>(t->fMaster[i] + widths0[i]);
    if (!twoRegions)
        return numBands0;
    // alterScale thins out the upper region only: one octave at freqScale 2 drops from 10 bands to
    // 2 * Nearest(3.85) = 8.
    const double w = h->alterScale ? 1.0 / 1.3 : 1.0;
    const int numBands1 = 2 * Nearest(bands * (lg[k2] - lg[k1]) * w);
    uint8_t widths1[48];
    // If the upper region cannot be built, the table ends at k1 with the first region's bands.
    if (numBands1 <= 0 || numBands0 + numBands1 > 62 || !GeometricWidths(widths1, k1, k2, numBands1))
        return numBands0;
    const int smallest = widths1[0], largest = widths1[numBands1 - 1];
    const int largest0 = widths0[numBands0 - 1];
    if (smallest < largest0) {
        // Keeps the upper region from starting narrower than the lower one ends, as far as half
        // its spread allows. Width moves from the widest band to the narrowest, so the sum holds:
        // with 2 and 6 against 5, the change is min(3, 2) = 2 and both become 4. The widths then
        // need sorting again.
        const int change = std::min(largest0 - smallest, (largest - smallest) >> 1);
        widths1[0] = static_cast<uint8_t>(widths1[0] + change);
        widths1[numBands1 - 1] = static_cast<uint8_t>(widths1[numBands1 - 1] - change);
        SortBytes(widths1, numBands1);
    }
    t->fMaster[numBands0] = static_cast<uint8_t>(k1);
    for (int i = 0; i < numBands1; ++i)
        t->fMaster[numBands0 + i + 1] = static_cast<uint8_t>(t->fMaster[numBands0 + i] + widths1[i]);
    return numBands0 + numBands1;
}

}  // namespace

int SbrStartBand(int rateIndex, int startFreq)
{
    // The remainder and mask keep both indices inside the table for non-negative rate indices.
    return Tables().k0[rateIndex % 12][startFreq & 15];
}

int SbrStopBand(int rateIndex, int stopFreq)
{
    // Codes 14 and 15 are multiples of the start band, handled in SbrBuildTables; here they just
    // fall back to the last entry.
    return Tables().k2[rateIndex % 12][stopFreq < 14 ? stopFreq : 13];
}

void SbrSetDefaults(SbrHeader* h)
{
    h->ampRes = 0;
    h->startFreq = 5;
    h->stopFreq = 5;
    h->xoverBand = 0;
    h->freqScale = 2;
    h->alterScale = 1;
    h->noiseBands = 2;
    h->limiterBands = 2;
    h->limiterGains = 2;
    h->interpolFreq = 1;
    h->smoothingMode = 1;
}

SbrHeader* SbrCreateHeader()
{
    // Null when memory runs out; otherwise the caller owns a header that already holds the
    // defaults.
    auto* h = static_cast<SbrHeader*>(TmxMalloc(sizeof(SbrHeader)));
    if (h)
        SbrSetDefaults(h);
    return h;
}

void SbrParseHeader(SbrHeader* h, SbrBits* bits)
{
    // From the top bit: 1 of ampRes, 4 of start, 4 of stop, 3 of crossover, 2 skipped, and the two
    // flags for the optional groups.
    const uint32_t v = bits->Read(16);
    h->ampRes = static_cast<uint8_t>(v >> 15);
    h->startFreq = static_cast<uint8_t>((v >> 11) & 15);
    h->stopFreq = static_cast<uint8_t>((v >> 7) & 15);
    h->xoverBand = static_cast<uint8_t>((v >> 4) & 7);
    const bool extra1 = (v >> 1) & 1;
    const bool extra2 = v & 1;
    // Defaults are restored on every parse, so a header without the optional group does not
    // inherit values from the one before.
    h->freqScale = 2;
    h->alterScale = 1;
    h->noiseBands = 2;
    if (extra1) {
        const uint32_t e = bits->Read(5);
        h->freqScale = static_cast<uint8_t>(e >> 3);
        h->alterScale = static_cast<uint8_t>((e >> 2) & 1);
        h->noiseBands = static_cast<uint8_t>(e & 3);
    }
    h->limiterBands = 2;
    h->limiterGains = 2;
    h->interpolFreq = 1;
    h->smoothingMode = 1;
    if (extra2) {
        const uint32_t e = bits->Read(6);
        h->limiterBands = static_cast<uint8_t>(e >> 4);
        h->limiterGains = static_cast<uint8_t>((e >> 2) & 3);
        h->interpolFreq = static_cast<uint8_t>((e >> 1) & 1);
        h->smoothingMode = static_cast<uint8_t>(e & 1);
    }
}

int SbrHeaderEqual(const SbrHeader* a, const SbrHeader* b)
{
    // Compares just the fields SbrBuildTables reads, so a change of ampRes or of the limiter
    // settings counts as equal. Both results are nonzero: test for 1, not for truth.
    return a->startFreq == b->startFreq && a->stopFreq == b->stopFreq && a->freqScale == b->freqScale &&
                   a->alterScale == b->alterScale && a->xoverBand == b->xoverBand &&
                   a->noiseBands == b->noiseBands
               ? 1
               : 2;
}

int SbrBuildTables(SbrFrequencyTables* t, const SbrHeader* h, int rateIndex)
{
    // An index outside the table is treated as the lowest rate.
    const int a = rateIndex >= 0 && rateIndex < 12 ? rateIndex : 11;
    const int k0 = SbrStartBand(a, h->startFreq);
    int k2 = h->stopFreq == 14 ? 2 * k0 : h->stopFreq == 15 ? 3 * k0 : SbrStopBand(a, h->stopFreq);
    if (k2 > 64)
        k2 = 64;
    // The widest allowed range in subbands: 48 up to 32000 Hz, 35 at 44100 Hz, 32 above. From here
    // on a failure can leave `t` partly rewritten, so its tables count only when 0 is returned.
    const int maxWidth = a >= 8 ? 48 : a == 7 ? 35 : 32;
    if (k2 - k0 < 2 || k2 - k0 > maxWidth)
        return SBR_TABLES_UNUSABLE;
    const int nMaster = h->freqScale == 0 ? MasterLinear(t, h, k0, k2) : MasterLog(t, h, k0, k2);
    t->nMaster = static_cast<uint8_t>(nMaster);
    if (nMaster == 0)
        return SBR_TABLES_UNUSABLE;
    // The crossover skips that many master bands at the bottom; at least one must remain.
    const int nHigh = nMaster - h->xoverBand;
    if (nHigh <= 0) {
        t->nHigh = 0;
        return SBR_TABLES_UNUSABLE;
    }
    t->nHigh = static_cast<uint8_t>(nHigh);
    for (int i = 0; i <= nHigh; ++i)
        t->fHigh[i] = t->fMaster[h->xoverBand + i];
    const int nLow = (nHigh + 1) >> 1;
    t->nLow = static_cast<uint8_t>(nLow);
    t->fLow[0] = t->fHigh[0];
    // Takes every second high edge, counted so that the top edge is kept. With 5 high bands the
    // low edges are high edges 0, 1, 3 and 5: the odd band stays alone at the bottom.
    for (int i = 1; i <= nLow; ++i)
        t->fLow[i] = t->fHigh[2 * i - (nHigh & 1)];
    t->bandCount[0] = static_cast<uint8_t>(nLow);
    t->bandCount[1] = static_cast<uint8_t>(nHigh);
    const int kx = t->fHigh[0];
    if (kx > 32 || t->fHigh[nHigh] > 64)
        return SBR_TABLES_UNUSABLE;
    t->kx = static_cast<uint8_t>(kx);
    // Number of subbands from the crossover to the top edge.
    t->m = static_cast<uint8_t>(t->fHigh[nHigh] - kx);
    const double* lg = Tables().log2;
    int nQ = 1;
    if (h->noiseBands) {
        // noiseBands counts per octave between crossover and stop, held to 1 to 5; a setting of 0
        // means one band.
        nQ = Nearest(h->noiseBands * (lg[k2] - lg[kx]));
        nQ = nQ < 1 ? 1 : nQ > 5 ? 5 : nQ;
    }
    t->nQ = static_cast<uint8_t>(nQ);
    t->fNoise[0] = t->fLow[0];
    int i = 0;
    for (int k = 1; k <= nQ; ++k) {
        // Shares the remaining low bands among the remaining noise bands. With 7 low and 3 noise
        // bands, `i` goes 2, 4, 7; the last division is by 1, so the noise table always ends at
        // the top low edge.
        i += (nLow - i) / (nQ + 1 - k);
        t->fNoise[k] = t->fLow[i];
    }
    return 0;
}
