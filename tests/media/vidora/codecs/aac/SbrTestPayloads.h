// SBR payloads written bit by bit for the AAC suites, and their insertion into the raw data
// blocks of ffmpeg's frames as fill elements right after the blocks' last channel element.
#pragma once

#include "media/vidora/codecs/aac/AacElements.h"
#include "media/vidora/codecs/aac/SbrCodebooks.h"
#include "media/vidora/codecs/aac/SbrHeader.h"
#include "media/vidora/codecs/aac/SbrHuffman.h"
#include "tests/media/vidora/codecs/aac/AacTestStreams.h"

#include <string>
#include <vector>

namespace sbrtest {

using aactest::BitWriter;

inline void PutHeader(BitWriter& w, const SbrHeader& h, bool extra1 = true, bool extra2 = true)
{
    w.Put(h.ampRes, 1);
    w.Put(h.startFreq, 4);
    w.Put(h.stopFreq, 4);
    w.Put(h.xoverBand, 3);
    w.Put(0, 2);
    w.Put(extra1, 1);
    w.Put(extra2, 1);
    if (extra1) {
        w.Put(h.freqScale, 2);
        w.Put(h.alterScale, 1);
        w.Put(h.noiseBands, 2);
    }
    if (extra2) {
        w.Put(h.limiterBands, 2);
        w.Put(h.limiterGains, 2);
        w.Put(h.interpolFreq, 1);
        w.Put(h.smoothingMode, 1);
    }
}

// The bits of `from` behind those of `to`.
inline void Append(BitWriter& to, const BitWriter& from)
{
    for (int64_t i = 0; i < from.Count(); ++i)
        to.Put((static_cast<uint8_t>(from.Data()[static_cast<size_t>(i >> 3)]) >> (7 - (i & 7))) & 1, 1);
}

// An SBR payload: the extension type, optionally the header, then the channel data of `data`,
// padded to `count` bytes (0: the bytes the bits need).
inline std::string Payload(const SbrHeader* h, const BitWriter& data, int count = 0, bool crc = false)
{
    BitWriter w;
    BitWriter head;
    head.Put(crc ? 14 : 13, 4);
    if (crc)
        head.Put(0x2AA, 10);
    head.Put(h != nullptr, 1);
    if (h)
        PutHeader(head, *h);
    Append(w, head);
    Append(w, data);
    const int64_t size = count ? count : (w.Count() + 7) / 8;
    while (w.Count() < size * 8)
        w.Put(0, 1);
    return w.Data().substr(0, static_cast<size_t>(size));
}

// An SBR payload: the extension type, optionally the header, then `dataBits` more bits of
// channel data (alternately 0 and 1), padded to `count` bytes (0: the bytes the bits need).
inline std::string Payload(const SbrHeader* h, int dataBits, int count = 0, bool crc = false)
{
    BitWriter data;
    for (int i = 0; i < dataBits; ++i)
        data.Put(i & 1, 1);
    return Payload(h, data, count, crc);
}

// ---- channel data, written the way the parser reads it ----

// The grid as written: for FIXFIX the 2-bit envelope code and one resolution bit; for the others
// the borders' 2-bit codes, the pointer and each envelope's resolution in envelope order.
struct Grid
{
    int frameClass = 0;
    int numEnvCode = 0;  // FIXFIX
    int varBord0 = 0, varBord1 = 0;
    std::vector<int> rel0, rel1;  // relative border codes (2v + 2 slots)
    int pointer = 0;
    std::vector<int> freqRes;  // per envelope (FIXFIX: entry 0 for all)
};

inline int Envelopes(const Grid& g)
{
    switch (g.frameClass) {
        case 0:
            return g.numEnvCode == 3 ? 4 : 1 << g.numEnvCode;
        case 1:
            return static_cast<int>(g.rel1.size()) + 1;
        case 2:
            return static_cast<int>(g.rel0.size()) + 1;
        default: {
            const int n = static_cast<int>(g.rel0.size() + g.rel1.size()) + 1;
            return n > 4 ? 5 : n;
        }
    }
}

inline int FreqRes(const Grid& g, int l)
{
    return g.frameClass == 0 ? g.freqRes[0] : g.freqRes[static_cast<size_t>(l)];
}

// One channel: the grid (or the first channel's, coupled), the directions, the inverse filtering
// modes, and per envelope and floor the values as coded: with frequency deltas the first entry
// is the plain start value, the rest deltas; with time deltas all deltas. `harmonics` empty
// writes a zero flag.
struct Channel
{
    Grid grid;
    std::vector<int> dfEnv, dfNoise, invf;
    std::vector<std::vector<int>> envelope, noise;
    std::vector<int> harmonics;
};

inline void PutCode(BitWriter& w, int slot, int value)
{
    const SbrCodebook& book = kSbrCodebooks[SbrSlotCodebook(slot)];
    const AacCodeword& c = book.codes[value - book.minValue];
    w.Put(c.code, c.length);
}

inline void PutGrid(BitWriter& w, const Grid& g)
{
    w.Put(static_cast<uint32_t>(g.frameClass), 2);
    const int n = Envelopes(g);
    switch (g.frameClass) {
        case 0:
            w.Put(static_cast<uint32_t>(g.numEnvCode), 2);
            w.Put(static_cast<uint32_t>(g.freqRes[0]), 1);
            return;
        case 1:
            w.Put(static_cast<uint32_t>(g.varBord1), 2);
            w.Put(static_cast<uint32_t>(g.rel1.size()), 2);
            for (int r : g.rel1)
                w.Put(static_cast<uint32_t>(r), 2);
            break;
        case 2:
            w.Put(static_cast<uint32_t>(g.varBord0), 2);
            w.Put(static_cast<uint32_t>(g.rel0.size()), 2);
            for (int r : g.rel0)
                w.Put(static_cast<uint32_t>(r), 2);
            break;
        default:
            w.Put(static_cast<uint32_t>(g.varBord0), 2);
            w.Put(static_cast<uint32_t>(g.varBord1), 2);
            w.Put(static_cast<uint32_t>(g.rel0.size()), 2);
            w.Put(static_cast<uint32_t>(g.rel1.size()), 2);
            for (int r : g.rel0)
                w.Put(static_cast<uint32_t>(r), 2);
            for (int r : g.rel1)
                w.Put(static_cast<uint32_t>(r), 2);
            break;
    }
    w.Put(static_cast<uint32_t>(g.pointer), (n >> 1) + 1);
    for (int l = 0; l < n; ++l)
        w.Put(static_cast<uint32_t>(g.freqRes[static_cast<size_t>(g.frameClass == 1 ? n - 1 - l : l)]), 1);
}

inline void PutDtdf(BitWriter& w, const Channel& c)
{
    for (int d : c.dfEnv)
        w.Put(static_cast<uint32_t>(d), 1);
    for (int d : c.dfNoise)
        w.Put(static_cast<uint32_t>(d), 1);
}

inline void PutInvf(BitWriter& w, const Channel& c)
{
    for (int m : c.invf)
        w.Put(static_cast<uint32_t>(m), 2);
}

// amp_res as the parser takes it: the header's, 0 for a FIXFIX grid of one envelope.
inline int AmpRes(const Grid& g, int headerAmpRes)
{
    return g.frameClass == 0 && g.numEnvCode == 0 ? 0 : headerAmpRes;
}

inline void PutEnvelope(BitWriter& w, const Channel& c, const Grid& g, int headerAmpRes, bool balance)
{
    const int amp = AmpRes(g, headerAmpRes);
    const int base = (balance ? 3 : 1) + (amp ? 4 : 0);
    for (size_t l = 0; l < c.envelope.size(); ++l) {
        const std::vector<int>& v = c.envelope[l];
        for (size_t k = 0; k < v.size(); ++k) {
            if (c.dfEnv[l])
                PutCode(w, base - 1, v[k]);
            else if (k == 0)
                w.Put(static_cast<uint32_t>(v[0]), (balance ? 6 : 7) - amp);
            else
                PutCode(w, base, v[k]);
        }
    }
}

inline void PutNoise(BitWriter& w, const Channel& c, bool balance)
{
    for (size_t q = 0; q < c.noise.size(); ++q) {
        const std::vector<int>& v = c.noise[q];
        for (size_t k = 0; k < v.size(); ++k) {
            if (c.dfNoise[q])
                PutCode(w, balance ? 10 : 8, v[k]);
            else if (k == 0)
                w.Put(static_cast<uint32_t>(v[0]), 5);
            else
                PutCode(w, balance ? 11 : 9, v[k]);
        }
    }
}

inline void PutHarmonics(BitWriter& w, const Channel& c)
{
    w.Put(!c.harmonics.empty(), 1);
    for (int h : c.harmonics)
        w.Put(static_cast<uint32_t>(h), 1);
}

// Extended data of `size` bytes (-1: none; 15 and above take the escape).
inline void PutExtended(BitWriter& w, int size)
{
    w.Put(size >= 0, 1);
    if (size < 0)
        return;
    if (size >= 15) {
        w.Put(15, 4);
        w.Put(static_cast<uint32_t>(size - 15), 8);
    } else {
        w.Put(static_cast<uint32_t>(size), 4);
    }
    if (size >= 1) {
        w.Put(2, 2);
        for (int i = 0; i < 8 * size - 2; ++i)
            w.Put(i & 1, 1);
    }
}

inline BitWriter SingleData(const Channel& c, int headerAmpRes, int extended = -1)
{
    BitWriter w;
    w.Put(0, 1);  // bs_data_extra
    PutGrid(w, c.grid);
    PutDtdf(w, c);
    PutInvf(w, c);
    PutEnvelope(w, c, c.grid, headerAmpRes, false);
    PutNoise(w, c, false);
    PutHarmonics(w, c);
    PutExtended(w, extended);
    return w;
}

// A pair; coupled, the second channel's grid and modes are the first's.
inline BitWriter PairData(const Channel& a, const Channel& b, bool coupling, int headerAmpRes,
                          int extended = -1)
{
    BitWriter w;
    w.Put(0, 1);  // bs_data_extra
    w.Put(coupling, 1);
    if (coupling) {
        PutGrid(w, a.grid);
        PutDtdf(w, a);
        PutDtdf(w, b);
        PutInvf(w, a);
        PutEnvelope(w, a, a.grid, headerAmpRes, false);
        PutNoise(w, a, false);
        PutEnvelope(w, b, a.grid, headerAmpRes, true);
        PutNoise(w, b, true);
    } else {
        PutGrid(w, a.grid);
        PutGrid(w, b.grid);
        PutDtdf(w, a);
        PutDtdf(w, b);
        PutInvf(w, a);
        PutInvf(w, b);
        PutEnvelope(w, a, a.grid, headerAmpRes, false);
        PutEnvelope(w, b, b.grid, headerAmpRes, false);
        PutNoise(w, a, false);
        PutNoise(w, b, false);
    }
    PutHarmonics(w, a);
    PutHarmonics(w, b);
    PutExtended(w, extended);
    return w;
}

// The raw data block with a fill element of `payload` (its count prefixed) before its END:
// the element just before END is the one the payload follows.
inline std::string InsertBeforeEnd(const std::string& block, const std::string& payload)
{
    std::string bits;
    for (char c : block) {
        for (int i = 7; i >= 0; --i)
            bits += ((static_cast<uint8_t>(c) >> i) & 1) ? '1' : '0';
    }
    const size_t last = bits.find_last_of('1');
    const std::string head = bits.substr(0, last - 2);  // END is the 111 that ends with it
    BitWriter w;
    for (char b : head)
        w.Put(b == '1', 1);
    w.Put(AAC_ID_FIL, 3);
    const int count = static_cast<int>(payload.size());
    if (count >= 15) {
        w.Put(15, 4);
        w.Put(static_cast<uint32_t>(count - 14), 8);
    } else {
        w.Put(static_cast<uint32_t>(count), 4);
    }
    w.Bytes(payload);
    w.Put(AAC_ID_END, 3);
    w.Align();
    return w.Data();
}

}  // namespace sbrtest
