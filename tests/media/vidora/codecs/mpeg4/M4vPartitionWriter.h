// A writer of data-partitioned MPEG-4 pictures with reversible VLC texture, which no installed
// encoder makes: I and P VOPs of a layer (VOL with data_partitioned and reversible_vlc set) coded
// from source pictures with a plain floating-point DCT. I pictures use DC prediction (no AC
// prediction); P pictures mix inter macroblocks with one vector each, intra and not-coded ones.
// The intra DC VLC threshold and quantiser changes (DQUANT) are chosen per picture, so the DCs
// travel apart or with the AC coefficients, switching inside a picture when the threshold lies
// between the quantisers used. The codes are taken from the decoder's own VLC readers by trying
// every bit string; what the writer makes is checked against libavcodec's decoding of the same
// bytes, so a wrong table entry cannot hide.
#pragma once

#include "media/vidora/codecs/mpeg4/M4vBlocks.h"
#include "media/vidora/codecs/mpeg4/M4vTcoef.h"
#include "media/vidora/codecs/mpeg4/M4vVlc.h"
#include "tests/media/vidora/codecs/mpeg4/M4vTestStreams.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

namespace m4vtest {

// A code held right-aligned: the low `length` bits of `bits`, most significant first, ready for
// BitWriter::Put. The code 0001 is bits 1 with length 4, so the length is what keeps its leading
// zeros.
struct Code
{
    uint32_t bits = 0;
    int length = 0;
};

// The shortest code of every value `read` gives (a negative result: no value), found by trying every
// bit string of up to `maxLength` bits followed by ones.
inline std::map<int, Code> CodesOf(const std::function<int(M4vBitReader*)>& read, int maxLength)
{
    // Lengths are tried from short to long and a value already present is kept, so a longer string
    // that gives the same value never replaces the first one found.
    std::map<int, Code> codes;
    for (int length = 1; length <= maxLength; ++length) {
        for (uint32_t v = 0; v < (1u << length); ++v) {
            // The candidate sits in the top bits and ones fill the rest: v = 2 with length 2 gives
            // the first byte 10111111. Lengths start at 1, since a shift by the full 64 bits would
            // be undefined.
            const uint64_t word = (uint64_t(v) << (64 - length)) | ((uint64_t(1) << (64 - length)) - 1);
            uint8_t bytes[8];
            for (int i = 0; i < 8; ++i)
                bytes[i] = uint8_t(word >> (56 - 8 * i));
            M4vBitReader r;
            M4vBitsInit(&r, bytes, 8);
            const int value = read(&r);
            // The reader has to consume exactly `length` bits. If it took fewer, the value belongs
            // to a shorter code already recorded; if it took more, the match leaned on the filling
            // ones.
            if (value >= 0 && r.bitCount == length && !codes.count(value))
                codes[value] = {v, length};
        }
    }
    return codes;
}

// The codes the writer uses.
struct PartitionCodes
{
    std::map<int, Code> mcbpcIntra, mcbpcInter, cbpyIntra, cbpyInter, dcLuma, dcChroma, mvd;
    std::map<int, Code> rvlcIntra, rvlcInter;  // by last << 16 | run << 8 | level, sign bit 0 included

    static const PartitionCodes& Get()
    {
        // Built once, on the first call, because the search is long: at 17 bits each reversible
        // table takes 262142 trial reads. Later calls share the same constant object.
        static const PartitionCodes codes = [] {
            PartitionCodes c;
            c.mcbpcIntra = CodesOf([](M4vBitReader* r) { return M4vReadMcbpcIntra(r); }, 9);
            c.mcbpcInter = CodesOf(
                [](M4vBitReader* r) {
                    // The reader's result 255 is turned into a negative one, so that it gets no
                    // entry in the map.
                    const int v = M4vReadMcbpcInter(r);
                    return v == 255 ? -1 : v;
                },
                9);
            c.cbpyIntra = CodesOf([](M4vBitReader* r) { return M4vReadCbpy(r, 1); }, 6);
            c.cbpyInter = CodesOf([](M4vBitReader* r) { return M4vReadCbpy(r, 0); }, 6);
            // The returned lambda copies `block`, as it outlives this call. Block 0 stands for the
            // four luma blocks and block 4 for both chroma blocks; PutDquantDc picks the map by
            // the same split.
            auto dc = [](int block) {
                return [block](M4vBitReader* r) {
                    int size = 0;
                    return M4vReadDcSize(r, block, &size) == 0 ? size : -1;
                };
            };
            c.dcLuma = CodesOf(dc(0), 12);
            c.dcChroma = CodesOf(dc(4), 13);
            c.mvd = CodesOf(
                [](M4vBitReader* r) {
                    // Vector differences can be negative, which CodesOf would drop, so they are
                    // stored 32 higher: -5 is found under 27. Picture adds the same 32 when it
                    // looks a difference up.
                    int code = 0;
                    return M4vReadMvdCode(r, &code) == 0 ? code + 32 : -1;
                },
                13);
            auto rvlc = [](M4vTcoefReadFn read) {
                return [read](M4vBitReader* r) {
                    // Events with the sign set are refused, so each entry ends in a 0 sign bit
                    // that PutBlock can set. The intra event run 0, level 1 has the code 110 and
                    // is stored as 1100, length 4.
                    M4vCoefEvent e;
                    if (read(r, &e) != 0 || e.sign)
                        return -1;
                    return e.last << 16 | e.run << 8 | e.level;
                };
            };
            c.rvlcIntra = CodesOf(rvlc(M4vReadRvlcIntra), 17);
            c.rvlcInter = CodesOf(rvlc(M4vReadRvlcInter), 17);
            return c;
        }();
        return codes;
    }
};

// The choices for one picture. The quantiser goes out in 5 bits and has to be 1 to 31, the
// threshold in 3 bits. packetMacroblocks is a loop step and a divisor, so it must be positive; 22
// is two rows at a width of 176.
struct PartitionPicture
{
    int type = 0;  // 0 I, 1 P
    int quantiser = 8;
    int threshold = 0;  // intra_dc_vlc_thr
    bool dquant = false;
    int packetMacroblocks = 22;
};

// Writes a sequence one picture at a time. Plan decides everything about a picture first, then
// Picture emits it partition by partition. The previous source and the seconds count carry over,
// so pictures have to be written in display order by one object.
class PartitionWriter
{
public:
    PartitionWriter(int width, int height)
        : m_width(width), m_height(height), m_perRow(width / 16), m_total(width / 16 * (height / 16))
    {
        // The smallest width that can number every macroblock in a packet header: 176 x 144 has 99
        // macroblocks, and 64 < 99 <= 128 gives 7 bits.
        while ((1 << m_addressWidth) < m_total)
            ++m_addressWidth;
    }

    // The macroblocks so far whose DCs travelled with the AC coefficients, and apart.
    int DcsWithAc() const { return m_withAc; }
    // Both counters are raised in Plan, for intra macroblocks only, and are not reset between
    // pictures.
    int DcsApart() const { return m_apart; }

    // The struct is named with its full scope because inside this class the plain name Vol means
    // this method.
    std::vector<uint8_t> Vol() const
    {
        ::m4vtest::Vol v;
        v.width = m_width;
        v.height = m_height;
        v.dataPartitioned = 1;
        v.reversibleVlc = 1;
        // Resync markers must be allowed, since Picture starts every packet after the first with
        // one.
        v.resyncDisable = 0;
        return WriteVol(v);
    }

    // The VOP of picture `index` (30 a second) of `yuv` (packed I420 of the writer's size).
    std::vector<uint8_t> Picture(const std::vector<uint8_t>& yuv, const PartitionPicture& spec, int index)
    {
        const PartitionCodes& codes = PartitionCodes::Get();
        // Plan reads m_spec and m_source, so both are set before it runs.
        m_spec = spec;
        m_source = yuv;
        Plan();
        BitWriter w;
        w.Put(0x000001B6, 32).Put(uint32_t(spec.type), 2);
        // The time is sent as one 1 bit for each whole second passed since the previous picture,
        // ended by a 0, then the picture number within the second. Index 65 after index 31 writes
        // a single 1 and then 5.
        for (int s = m_seconds; s < index / 30; ++s)
            w.Put(1, 1);
        m_seconds = index / 30;
        w.Put(0, 1).Put(1, 1).Put(uint32_t(index % 30), 5).Put(1, 1).Put(1, 1);
        if (spec.type == 1)
            w.Put(0, 1);  // rounding type
        w.Put(uint32_t(spec.threshold), 3).Put(uint32_t(spec.quantiser), 5);
        if (spec.type == 1)
            w.Put(1, 3);  // forward f_code
        // Each pass writes one video packet with its own partitions. The last may be short: 99
        // macroblocks in packets of 22 leave 11 for the fifth.
        for (int first = 0; first < m_total; first += spec.packetMacroblocks) {
            const int end = std::min(m_total, first + spec.packetMacroblocks);
            if (first > 0) {
                // The marker is 16 zeros and a 1, which starts on a byte boundary after the
                // stuffing. The header repeats the picture's quantiser, not the one reached by
                // DQUANT, which is why Plan goes back to it at each packet. The final 0 says that
                // no header extension follows.
                w.Stuff().Put(1, 17).Put(uint32_t(first), m_addressWidth).Put(uint32_t(spec.quantiser), 5);
                w.Put(0, 1);
            }
            // First partition.
            for (int m = first; m < end; ++m) {
                const Mb& mb = m_mbs[size_t(m)];
                if (spec.type == 1) {
                    w.Put(mb.kind == kNotCoded ? 1 : 0, 1);
                    if (mb.kind == kNotCoded)
                        continue;
                }
                // Macroblock types of the MCBPC tables: 0 inter, 1 inter with DQUANT, 3 intra, 4
                // intra with DQUANT. The two chroma bits of the coded block pattern go above them,
                // so type 3 with only block 4 coded is looked up as 35.
                const int type = mb.kind == kIntra ? (mb.dquant >= 0 ? 4 : 3) : (mb.dquant >= 0 ? 1 : 0);
                Put(w, (spec.type == 0 ? codes.mcbpcIntra : codes.mcbpcInter), type | (mb.cbp & 3) << 4);
                if (spec.type == 0) {
                    PutDquantDc(w, mb);
                } else if (mb.kind == kInter) {
                    Put(w, codes.mvd, mb.mvdX + 32);
                    Put(w, codes.mvd, mb.mvdY + 32);
                }
            }
            w.Put(spec.type == 0 ? 0x6B001 : 0x1F001, spec.type == 0 ? 19 : 17);
            // Second partition: the rest of the headers, then the texture.
            for (int m = first; m < end; ++m) {
                const Mb& mb = m_mbs[size_t(m)];
                if (mb.kind == kNotCoded)
                    continue;
                if (mb.kind == kIntra)
                    w.Put(0, 1);  // no AC prediction
                Put(w, mb.kind == kIntra ? codes.cbpyIntra : codes.cbpyInter, mb.cbp >> 2);
                if (spec.type == 1)
                    PutDquantDc(w, mb);
            }
            for (int m = first; m < end; ++m) {
                const Mb& mb = m_mbs[size_t(m)];
                for (int b = 0; b < 6 && mb.kind != kNotCoded; ++b) {
                    // Bit 5 of the pattern belongs to block 0 and bit 0 to block 5. A block whose
                    // bit is clear writes nothing here.
                    if ((mb.cbp >> (5 - b)) & 1)
                        PutBlock(w, mb, b);
                }
            }
        }
        w.Stuff();
        // The next P picture is predicted from this source, not from a decoder's reconstruction,
        // which the writer does not make. Decoded P pictures can therefore drift from their
        // source.
        m_previous = m_source;
        return w.Data();
    }

private:
    enum Kind { kIntra, kInter, kNotCoded };
    // The plan of one macroblock, complete before any bit is written, because the partitions
    // spread its fields over three separate passes.
    struct Mb
    {
        Kind kind = kIntra;
        int q = 0;
        int dquant = -1;  // index of the change, -1 none
        bool dcWithAc = false;
        int cbp = 0;
        int dc[6] = {};          // DC differentials (quantised)
        int levels[6][64] = {};  // natural order; intra: AC only (the DC apart)
        int mvX = 0, mvY = 0, mvdX = 0, mvdY = 0;
    };

    // Aborts on a value without a code, so a broken table or plan stops the test and no damaged
    // stream is written.
    static void Put(BitWriter& w, const std::map<int, Code>& codes, int value)
    {
        const auto it = codes.find(value);
        if (it == codes.end())
            std::abort();
        w.Put(it->second.bits, it->second.length);
    }

    void PutDquantDc(BitWriter& w, const Mb& mb) const
    {
        if (mb.dquant >= 0)
            w.Put(uint32_t(mb.dquant), 2);
        // DCs that travel with the AC coefficients are left to PutBlock, which codes them as
        // coefficient 0.
        if (mb.kind != kIntra || mb.dcWithAc)
            return;
        const PartitionCodes& codes = PartitionCodes::Get();
        for (int b = 0; b < 6; ++b) {
            const int d = mb.dc[b], magnitude = std::abs(d);
            int size = 0;
            // The size is the number of bits of the magnitude. A negative difference is sent as d
            // + 2^size - 1: 5 has size 3 and goes out as 101, -5 as 2, which is 010. Sizes above 8
            // are followed by a marker bit.
            while ((1 << size) <= magnitude)
                ++size;
            Put(w, b < 4 ? codes.dcLuma : codes.dcChroma, size);
            if (size == 0)
                continue;
            w.Put(uint32_t(d > 0 ? d : d + (1 << size) - 1), size);
            if (size > 8)
                w.Put(1, 1);
        }
    }

    void PutBlock(BitWriter& w, const Mb& mb, int b) const
    {
        const PartitionCodes& codes = PartitionCodes::Get();
        const bool intra = mb.kind == kIntra;
        int values[64];
        for (int p = 0; p < 64; ++p)
            values[p] = mb.levels[b][kM4vScan[0][p]];
        // When the DC has gone out apart, runs are counted from scan position 1. Otherwise
        // position 0 takes part, and for intra blocks it is filled with the DC difference, because
        // levels holds no intra DC.
        int from = 1;
        if (!intra || mb.dcWithAc) {
            from = 0;
            if (intra)
                values[0] = mb.dc[b];
        }
        // The last nonzero position has to be known beforehand, since each event says whether it
        // ends the block. Values 0, 3, 0, 0, -1 from position 0 become (run 1, +3) and last (run
        // 2, -1).
        int lastPosition = -1;
        for (int p = from; p < 64; ++p) {
            if (values[p])
                lastPosition = p;
        }
        int run = 0;
        for (int p = from; p <= lastPosition; ++p) {
            if (!values[p]) {
                ++run;
                continue;
            }
            const int last = p == lastPosition ? 1 : 0, level = std::abs(values[p]), sign = values[p] < 0;
            const auto& table = intra ? codes.rvlcIntra : codes.rvlcInter;
            const auto it = table.find(last << 16 | run << 8 | level);
            if (it != table.end()) {
                // The code with its sign bit in place of the 0 it was found with.
                w.Put(it->second.bits | uint32_t(sign), it->second.length);
            } else {
                // The 30-bit escape for events outside the table: 00001, last, run (6), marker,
                // level (11), marker, then 0000 and the sign.
                w.Put(1, 5).Put(uint32_t(last), 1).Put(uint32_t(run), 6).Put(1, 1).Put(uint32_t(level), 11);
                w.Put(1, 1).Put(uint32_t(sign), 5);
            }
            run = 0;
        }
    }

    // Coordinates are clamped to the plane, so vectors that point outside the picture read its
    // repeated edge. In a 176 x 144 picture the two chroma planes start at 25344 and 31680.
    int Sample(const std::vector<uint8_t>& picture, int plane, int x, int y) const
    {
        const int w = plane ? m_width / 2 : m_width, h = plane ? m_height / 2 : m_height;
        const size_t base = plane == 0   ? 0
                            : plane == 1 ? size_t(m_width * m_height)
                                         : size_t(m_width * m_height) * 5 / 4;
        return picture[base + size_t(std::min(std::max(y, 0), h - 1) * w + std::min(std::max(x, 0), w - 1))];
    }

    // The 8 x 8 block b of macroblock m: the source, less the half-sample prediction from the previous
    // source for an inter macroblock.
    void Residual(int m, int b, const Mb& mb, double* out) const
    {
        const int row = m / m_perRow, column = m % m_perRow, plane = b < 4 ? 0 : b - 3;
        const int x0 = plane ? 8 * column : 16 * column + 8 * (b & 1);
        const int y0 = plane ? 8 * row : 16 * row + 8 * (b >> 1);
        // Chroma planes have half the resolution, so the vector is halved for them, towards zero:
        // -3 becomes -1.
        const int vx = plane ? mb.mvX / 2 : mb.mvX, vy = plane ? mb.mvY / 2 : mb.mvY;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                double v = Sample(m_source, plane, x0 + x, y0 + y);
                if (mb.kind == kInter) {
                    // Positions are in half samples, and the shift rounds down for negative ones
                    // too: -3 gives sample -2 with fraction 1, halfway between -2 and -1.
                    const int sx = 2 * (x0 + x) + vx, sy = 2 * (y0 + y) + vy;
                    const int ix = sx >> 1, iy = sy >> 1, fx = sx & 1, fy = sy & 1;
                    const int a = Sample(m_previous, plane, ix, iy),
                              c = Sample(m_previous, plane, ix + fx, iy),
                              d = Sample(m_previous, plane, ix, iy + fy),
                              e = Sample(m_previous, plane, ix + fx, iy + fy);
                    // One formula covers every case: with no fraction all four samples are the
                    // same and the result is a; with one it is (a + c + 1) / 2 or its vertical
                    // twin. This is the rounding that the 0 rounding type bit announces.
                    v -= (a + c + d + e + 2) / 4;
                }
                out[8 * y + x] = v;
            }
        }
    }

    // Orthonormal scaling: a flat block of value s gives a DC of 8 * s, so mid-grey 128 gives the
    // 1024 used as the neutral DC prediction.
    static void Dct(const double* in, double* out)
    {
        for (int v = 0; v < 8; ++v) {
            for (int u = 0; u < 8; ++u) {
                double sum = 0;
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                        sum += in[8 * y + x] * std::cos((2 * x + 1) * u * M_PI / 16) *
                               std::cos((2 * y + 1) * v * M_PI / 16);
                out[8 * v + u] = sum * (u ? 0.5 : std::sqrt(0.125)) * (v ? 0.5 : std::sqrt(0.125));
            }
        }
    }

    // The step size of intra DCs, which grows more slowly than the quantiser: at q = 8 it is 16
    // for luma and 10 for chroma, at q = 25 it is 34 and 19.
    static int DcScaler(int q, bool luma)
    {
        if (q <= 4)
            return 8;
        if (luma)
            return q <= 8 ? 2 * q : q <= 24 ? q + 8 : 2 * q - 16;
        return q <= 24 ? (q + 13) / 2 : q - 6;
    }

    // The macroblock modes, quantisers, vectors and levels of the picture, in decoding order.
    void Plan()
    {
        static const int kChange[4] = {-1, -2, 1, 2};
        m_mbs.assign(size_t(m_total), Mb{});
        // 1024 stays in place for inter and not-coded macroblocks, so an intra neighbour predicts
        // from the neutral value there.
        m_dc.assign(size_t(m_total) * 6, 1024);
        const bool p = m_spec.type == 1;
        int q = m_spec.quantiser, running = -1;
        for (int m = 0; m < m_total; ++m) {
            Mb& mb = m_mbs[size_t(m)];
            const int packet = m / m_spec.packetMacroblocks;
            // A packet must decode on its own, so the quantiser returns to the header's and
            // `running`, the quantiser of the packet's previous coded macroblock, to none.
            if (m % m_spec.packetMacroblocks == 0)
                q = m_spec.quantiser, running = -1;
            // A fixed pattern mixes the kinds in P pictures: 3, 10, 17 are not coded, 5, 16, 27
            // are intra. Where both rules match, as at 38, not coded wins.
            mb.kind = !p ? kIntra : m % 7 == 3 ? kNotCoded : m % 11 == 5 ? kIntra : kInter;
            if (mb.kind == kNotCoded) {
                mb.q = q;
                continue;
            }
            if (m_spec.dquant && m % 3 != 1) {
                mb.dquant = (m * 5 + 1) % 4;
                q = std::min(31, std::max(1, q + kChange[mb.dquant]));
            }
            mb.q = q;
            // The threshold is compared with the previous coded macroblock's quantiser, or with
            // its own at the packet's start, so `running` may only be updated after the test.
            // Thresholds 1 to 6 stand for 13 to 23 in steps of 2; 0 keeps the DCs apart, 7 never
            // does.
            const int test = running >= 0 ? running : q;
            mb.dcWithAc =
                m_spec.threshold != 0 && (m_spec.threshold == 7 || test >= 2 * m_spec.threshold + 11);
            running = q;
            if (mb.kind == kIntra)
                ++(mb.dcWithAc ? m_withAc : m_apart);
            if (mb.kind == kInter) {
                mb.mvX = (m * 7) % 9 - 4;
                mb.mvY = (m * 5) % 7 - 3;
                int px = 0, py = 0;
                PredictVector(m, packet, &px, &py);
                // Wraps the difference into -32 to 31, the range of forward f_code 1: 40 would
                // become -24.
                mb.mvdX = ((mb.mvX - px + 32) & 63) - 32;
                mb.mvdY = ((mb.mvY - py + 32) & 63) - 32;
            }
            for (int b = 0; b < 6; ++b) {
                double pixels[64], f[64];
                Residual(m, b, mb, pixels);
                Dct(pixels, f);
                bool coded = false;
                for (int k = mb.kind == kIntra ? 1 : 0; k < 64; ++k) {
                    const double a = std::fabs(f[k]);
                    // Intra levels truncate, inter levels have a dead zone of half a quantiser
                    // first. With q = 8, a coefficient of 35 gives 2 intra but 1 inter. The cap of
                    // 2047 is what the escape's 11 bits can hold.
                    int level =
                        mb.kind == kIntra ? int(a / (2 * q)) : int(std::max(0.0, a - q / 2.0) / (2 * q));
                    level = std::min(level, 2047);
                    mb.levels[b][k] = f[k] < 0 ? -level : level;
                    coded |= level != 0;
                }
                if (mb.kind == kIntra) {
                    const int scaler = DcScaler(q, b < 4);
                    // Capped so that the rebuilt DC stays at or below 2047. A flat block of 128 at
                    // q = 8 has DC 1024 and level 64, and with neutral neighbours the difference
                    // is 0.
                    const int level = std::min(int(std::lround(f[0] / scaler)), 2047 / scaler);
                    const int predicted = PredictDc(m, b, packet, scaler);
                    mb.dc[b] = level - predicted;
                    // Stored multiplied by its scaler, because a neighbour with another quantiser
                    // divides it by its own.
                    m_dc[size_t(6 * m + b)] = level * scaler;
                    // A DC sent apart does not make a block coded; one that travels as coefficient
                    // 0 does, or PutBlock would not be called for it.
                    coded |= mb.dcWithAc && mb.dc[b] != 0;
                }
                if (coded)
                    mb.cbp |= 1 << (5 - b);
            }
        }
    }

    // m itself counts as available, because blocks 1, 2 and 3 predict from earlier blocks of their
    // own macroblock.
    bool Available(int m, int n, int packet) const
    {
        return n >= 0 && n / m_spec.packetMacroblocks == packet && n <= m;
    }

    // The DC prediction of block b of macroblock m (neighbours left, above-left and above, those in
    // another packet or outside the picture 1024), in quantised levels.
    int PredictDc(int m, int b, int packet, int scaler) const
    {
        const int row = m / m_perRow, column = m % m_perRow;
        // {macroblock offset: 0 self, 1 left, 2 above-left, 3 above; block} for A, B and C.
        static const int kN[6][3][2] = {{{1, 1}, {2, 3}, {3, 2}}, {{0, 0}, {3, 2}, {3, 3}},
                                        {{1, 3}, {1, 1}, {0, 0}}, {{0, 2}, {0, 0}, {0, 1}},
                                        {{1, 4}, {2, 4}, {3, 4}}, {{1, 5}, {2, 5}, {3, 5}}};
        int values[3];
        for (int i = 0; i < 3; ++i) {
            const int where = kN[b][i][0];
            const bool left = where == 1 || where == 2, above = where == 2 || where == 3;
            int n = m;
            // Without the column test, the left neighbour of a row's first macroblock would be the
            // last one of the row above.
            if ((left && column == 0) || (above && row == 0))
                n = -1;
            else
                n = m - (left ? 1 : 0) - (above ? m_perRow : 0);
            values[i] = Available(m, n, packet) ? m_dc[size_t(6 * n + kN[b][i][1])] : 1024;
        }
        // Follows the smaller gradient: left 1024, above-left 1024 and above 800 give 0 < 224, so
        // the block above predicts. At scaler 16 the result is (800 + 8) / 16 = 50.
        const int predictor =
            std::abs(values[0] - values[1]) < std::abs(values[1] - values[2]) ? values[2] : values[0];
        return (predictor + scaler / 2) / scaler;
    }

    void PredictVector(int m, int packet, int* x, int* y) const
    {
        const int row = m / m_perRow, column = m % m_perRow;
        const int candidates[3] = {column > 0 ? m - 1 : -1, row > 0 ? m - m_perRow : -1,
                                   row > 0 && column + 1 < m_perRow ? m - m_perRow + 1 : -1};
        int hx[3] = {0, 0, 0}, hy[3] = {0, 0, 0}, available = 0, last = 0;
        for (int i = 0; i < 3; ++i) {
            if (candidates[i] < 0 || candidates[i] / m_spec.packetMacroblocks != packet)
                continue;
            // Intra and not-coded neighbours count as available with the zero vector that their Mb
            // starts with.
            hx[i] = m_mbs[size_t(candidates[i])].mvX;
            hy[i] = m_mbs[size_t(candidates[i])].mvY;
            ++available;
            last = i;
        }
        // The median of three, with zeros for missing candidates. A single available candidate is
        // used directly, as the median of 4, 0 and 0 would lose it.
        auto median = [](int a, int b, int c) {
            return std::max(std::min(a, b), std::min(std::max(a, b), c));
        };
        *x = available == 1 ? hx[last] : median(hx[0], hx[1], hx[2]);
        *y = available == 1 ? hy[last] : median(hy[0], hy[1], hy[2]);
    }

    int m_width, m_height, m_perRow, m_total, m_addressWidth = 0;
    int m_seconds = 0, m_withAc = 0, m_apart = 0;
    PartitionPicture m_spec;
    std::vector<uint8_t> m_source, m_previous;
    std::vector<Mb> m_mbs;
    std::vector<int> m_dc;  // reconstructed DCs, 1024 for non-intra macroblocks
};

}  // namespace m4vtest
