// SBR payloads: the frequency band tables of every header against the formulas worked out here
// the standard's way; the header syntax, its defaults and what counts as a change; the header
// states of a payload stream; and payloads inserted into ffmpeg's LC frames, which leave the core
// PCM bit for bit as it was while marking the stream as carrying SBR.
#include "media/vidora/codecs/aac/AacElements.h"
#include "media/vidora/codecs/aac/SbrPayload.h"
#include "tests/media/vidora/codecs/aac/AacReference.h"
#include "tests/media/vidora/codecs/aac/AacTestStreams.h"
#include "tests/media/vidora/codecs/aac/SbrTestPayloads.h"

#include <gtest/gtest.h>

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
    bool ok = false;
    std::vector<int> master, high, low, noise;
};

int Nint(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

int SbrRate(int a)
{
    static const int rates[12] = {96000, 88200, 64000, 48000, 44100, 32000,
                                  24000, 22050, 16000, 12000, 11025, 8000};
    return 2 * rates[a];
}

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
    const int row = fs == 16000   ? 0
                    : fs == 22050 ? 1
                    : fs == 24000 ? 2
                    : fs == 32000 ? 3
                    : fs <= 64000 ? 4
                                  : 5;
    const double startMin = (fs < 32000 ? 3000.0 : fs < 64000 ? 4000.0 : 5000.0) * 128 / fs;
    return Nint(startMin) + offsets[row][startFreq];
}

int StopBand(int a, int stopFreq, int k0)
{
    if (stopFreq == 14)
        return std::min(2 * k0, 64);
    if (stopFreq == 15)
        return std::min(3 * k0, 64);
    const int fs = SbrRate(a);
    const int stopMin = Nint((fs < 32000 ? 6000.0 : fs < 64000 ? 8000.0 : 10000.0) * 128 / fs);
    std::vector<int> dk;
    for (int i = 0; i < 13; ++i)
        dk.push_back(Nint(stopMin * std::pow(64.0 / stopMin, (i + 1) / 13.0)) -
                     Nint(stopMin * std::pow(64.0 / stopMin, i / 13.0)));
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
        const int width = Nint(kStart * std::pow(double(kEnd) / kStart, double(k + 1) / n)) -
                          Nint(kStart * std::pow(double(kEnd) / kStart, double(k) / n));
        if (width <= 0)
            return {};
        w.push_back(width);
    }
    std::sort(w.begin(), w.end());
    return w;
}

Expected Derive(int a, const SbrHeader& h)
{
    Expected e;
    const int k0 = StartBand(a, h.startFreq);
    const int k2 = StopBand(a, h.stopFreq, k0);
    const int limit = SbrRate(a) <= 32000 ? 48 : SbrRate(a) == 44100 ? 35 : 32;
    if (k2 - k0 < 2 || k2 - k0 > limit)
        return e;
    std::vector<int> widths;
    if (h.freqScale == 0) {
        const int dk = h.alterScale ? 2 : 1;
        const int bands = h.alterScale ? 2 * Nint((k2 - k0) / 4.0) : 2 * ((k2 - k0) / 2);
        if (bands <= 0)
            return e;
        widths.assign(static_cast<size_t>(bands), dk);
        int diff = k2 - (k0 + bands * dk);
        for (int k = 0; diff < 0; ++k, ++diff)
            --widths[static_cast<size_t>(k)];
        for (int k = bands - 1; diff > 0; --k, --diff)
            ++widths[static_cast<size_t>(k)];
    } else {
        const int bandsPerOctave = 14 - 2 * h.freqScale;  // 12, 10, 8
        const bool twoRegions = double(k2) / k0 > 2.2449;
        const int k1 = twoRegions ? 2 * k0 : k2;
        const int numBands0 = 2 * Nint(bandsPerOctave * std::log(double(k1) / k0) / (2.0 * std::log(2.0)));
        if (numBands0 <= 0)
            return e;
        widths = Widths(k0, k1, numBands0);
        if (widths.empty())
            return e;
        if (twoRegions) {
            const double warp = h.alterScale ? 1.3 : 1.0;
            const int numBands1 =
                2 * Nint(bandsPerOctave * std::log(double(k2) / k1) / (2.0 * std::log(2.0) * warp));
            std::vector<int> second = numBands1 > 0 ? Widths(k1, k2, numBands1) : std::vector<int>{};
            if (!second.empty()) {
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
    const int nHigh = nMaster - h.xoverBand;
    if (nHigh <= 0)
        return e;
    e.high.assign(e.master.begin() + h.xoverBand, e.master.end());
    const int nLow = (nHigh + 1) / 2;
    e.low.push_back(e.high[0]);
    for (int i = 1; i <= nLow; ++i)
        e.low.push_back(e.high[static_cast<size_t>(2 * i - (nHigh % 2))]);
    const int kx = e.high[0];
    if (kx > 32 || e.high.back() > 64)
        return e;
    int nQ = h.noiseBands == 0 ? 1 : Nint(h.noiseBands * std::log(double(k2) / kx) / std::log(2.0));
    nQ = std::max(1, std::min(5, nQ));
    e.noise.push_back(e.low[0]);
    int i = 0;
    for (int k = 1; k <= nQ; ++k) {
        i += (nLow - i) / (nQ + 1 - k);
        e.noise.push_back(e.low[static_cast<size_t>(i)]);
    }
    e.ok = true;
    return e;
}

std::vector<int> Row(const uint8_t* v, int n)
{
    return std::vector<int>(v, v + n + 1);
}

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

Parsed Parse(SbrElement* e, const std::string& payload, int count)
{
    std::vector<uint8_t> bytes(payload.begin(), payload.end());
    AacStreamInfo info{};
    info.sampleRate = 24000;
    SbrBits bits(bytes.data(), 4, static_cast<int64_t>(bytes.size()) * 8);
    const int r = SbrParsePayload(e, &bits, &info, count);
    return {r, bits.Position()};
}

}  // namespace

TEST(SbrTables, EveryHeaderGivesTheTablesOfTheFormulas)
{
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
    const uint8_t defaults[11] = {0, 5, 5, 0, 2, 1, 2, 2, 2, 1, 1};
    EXPECT_EQ(std::memcmp(created, defaults, sizeof defaults), 0);
    for (bool extra : {false, true}) {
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
            std::memcpy(&expected.freqScale, defaults + 4, 7);
        }
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << extra;
    }
    SbrHeader a = *created, b = *created;
    b.ampRes = 1;
    b.limiterBands = 0;
    b.limiterGains = 0;
    b.interpolFreq = 0;
    b.smoothingMode = 0;
    EXPECT_EQ(SbrHeaderEqual(&a, &b), 1);
    for (size_t field : {1, 2, 3, 4, 5, 6}) {
        SbrHeader c = *created;
        reinterpret_cast<uint8_t*>(&c)[field] ^= 1;
        EXPECT_EQ(SbrHeaderEqual(&a, &c), 2) << field;
    }
    TmxFree(&created);
}

TEST(SbrPayloads, HeaderStatesAndTheByteCount)
{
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
    const std::string withHeader = Payload(&first, 30);
    p = Parse(e, withHeader, static_cast<int>(withHeader.size()));
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(e->headerState, SBR_HEADER_RESET);
    EXPECT_EQ(e->tables->fMaster[0], 13);
    const SbrFrequencyTables built = *e->tables;
    EXPECT_EQ(Parse(e, bare, static_cast<int>(bare.size())).result, 0);
    EXPECT_EQ(e->headerState, SBR_HEADER_KEPT);

    // The same header with another amp_res keeps the state and the carry-over.
    e->channelData[0].lastEnvelope[0] = 17;
    SbrHeader amp = first;
    amp.ampRes = 1;
    const std::string ampPayload = Payload(&amp, 30, 0, true);
    e->crc = 1;
    EXPECT_EQ(Parse(e, ampPayload, static_cast<int>(ampPayload.size())).result, 0);
    e->crc = 0;
    EXPECT_EQ(e->headerState, SBR_HEADER_KEPT);
    EXPECT_EQ(e->header->ampRes, 1);
    EXPECT_EQ(e->channelData[0].lastEnvelope[0], 17);
    EXPECT_EQ(std::memcmp(e->tables, &built, sizeof built), 0);

    // A changed header rebuilds the tables and resets the carry-over.
    const SbrHeader second = Header(6, 9, 2, 1);
    const std::string changed = Payload(&second, 30);
    EXPECT_EQ(Parse(e, changed, static_cast<int>(changed.size())).result, 0);
    EXPECT_EQ(e->headerState, SBR_HEADER_RESET);
    EXPECT_EQ(e->tables->fMaster[0], 14);
    EXPECT_EQ(e->channelData[0].lastEnvelope[0], 0);

    // A header without usable tables leaves the previous one in force.
    const SbrHeader unusable = Header(15, 15, 2, 1);
    const std::string bad = Payload(&unusable, 30);
    EXPECT_EQ(Parse(e, bad, static_cast<int>(bad.size())).result, 0);
    EXPECT_EQ(e->header->startFreq, 6);
    EXPECT_EQ(e->tables->fMaster[0], 14);

    // The type, the flag and a header with both extras take 32 bits: four bytes hold them, with
    // a fifth the reader still ends at the byte count; three bytes give 34.
    const std::string exact = Payload(&second, 0);
    ASSERT_EQ(exact.size(), 4u);
    for (int count : {4, 5}) {
        p = Parse(e, exact + std::string(1, '\0'), count);
        EXPECT_EQ(p.result, 0) << count;
        EXPECT_EQ(p.end, int64_t(count) * 8) << count;
    }
    EXPECT_EQ(Parse(e, exact.substr(0, 3), 3).result, AAC_BITS_EXHAUSTED);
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
