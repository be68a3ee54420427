// Test material of the MPEG-4 / H.263 syntax suites: a bit writer for synthetic headers, and
// ffmpeg's mpeg4, h263 and h263p encodes of a test pattern made at test time.
#pragma once

#include "media/vidora/codecs/mpeg4/M4vTcoef.h"
#include "tests/media/vidora/TmxTestMedia.h"

#include <QTemporaryFile>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace m4vtest {

class BitWriter
{
public:
    BitWriter& Put(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            if (m_bit == 0)
                m_bytes.push_back(0);
            if ((value >> i) & 1)
                m_bytes.back() = uint8_t(m_bytes.back() | (0x80 >> m_bit));
            m_bit = (m_bit + 1) & 7;
        }
        return *this;
    }
    // A string of '0' and '1' (other characters are ignored).
    BitWriter& Bits(const char* bits)
    {
        for (; *bits; ++bits) {
            if (*bits == '0' || *bits == '1')
                Put(uint32_t(*bits - '0'), 1);
        }
        return *this;
    }
    // MPEG-4 stuffing: a 0 and ones up to the byte boundary (a whole byte when aligned).
    BitWriter& Stuff()
    {
        Put(0, 1);
        while (m_bit)
            Put(1, 1);
        return *this;
    }
    BitWriter& ZeroAlign()
    {
        while (m_bit)
            Put(0, 1);
        return *this;
    }
    const std::vector<uint8_t>& Data() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    int m_bit = 0;
};

// The fields of a synthetic VOL; the defaults are those the decoder takes.
struct Vol
{
    int objectType = 1;
    int verid = 0;  // 0: no is_object_layer_identifier
    int shape = 0;
    int resolution = 30;
    int width = 176, height = 144;
    int interlaced = 0, obmcDisable = 1, sprite = 0, not8Bit = 0, quantType = 0;
    int dataPartitioned = 0, reversibleVlc = 0, resyncDisable = 1;
    int profile = -1;  // -1: no visual object sequence header
};

inline std::vector<uint8_t> WriteVol(const Vol& v)
{
    BitWriter w;
    if (v.profile >= 0) {
        w.Put(0x000001B0, 32).Put(uint32_t(v.profile), 8);
        w.Put(0x000001B5, 32).Put(0, 1).Put(1, 4).Put(0, 1).Stuff();
        w.Put(0x00000100, 32);
    }
    w.Put(0x00000120, 32).Put(0, 1).Put(uint32_t(v.objectType), 8);
    if (v.verid) {
        w.Put(1, 1).Put(uint32_t(v.verid), 4).Put(1, 3);
    } else {
        w.Put(0, 1);
    }
    w.Put(1, 4).Put(0, 1);  // square pixels, no control parameters
    w.Put(uint32_t(v.shape), 2).Put(1, 1).Put(uint32_t(v.resolution), 16).Put(1, 1).Put(0, 1);
    w.Put(1, 1).Put(uint32_t(v.width), 13).Put(1, 1).Put(uint32_t(v.height), 13).Put(1, 1);
    w.Put(uint32_t(v.interlaced), 1)
        .Put(uint32_t(v.obmcDisable), 1)
        .Put(uint32_t(v.sprite), v.verid > 1 ? 2 : 1);
    w.Put(uint32_t(v.not8Bit), 1);
    if (v.not8Bit)
        w.Put(0x55, 8);
    w.Put(uint32_t(v.quantType), 1);
    if (v.verid > 1)
        w.Put(0, 1);  // quarter_sample
    w.Put(1, 1);      // complexity estimation disabled
    w.Put(uint32_t(v.resyncDisable), 1).Put(uint32_t(v.dataPartitioned), 1);
    if (v.dataPartitioned)
        w.Put(uint32_t(v.reversibleVlc), 1);
    if (v.verid > 1)
        w.Put(0, 2);
    w.Put(0, 1).Stuff();  // no scalability
    return w.Data();
}

// The number of bits of a code written as a string of '0' and '1' with spaces.
inline int CodeLength(const char* bits)
{
    int n = 0;
    for (; *bits; ++bits)
        n += *bits == '0' || *bits == '1';
    return n;
}

// Reads one coefficient event from `w`'s bits followed by ones; the bits consumed in *used.
inline int ReadEvent(M4vTcoefReadFn read, BitWriter w, M4vCoefEvent* e, int* used)
{
    w.Put(0xFFFF, 16).Put(0xFFFF, 16);
    M4vBitReader r;
    M4vBitsInit(&r, w.Data().data(), int32_t(w.Data().size()));
    const int result = read(&r, e);
    *used = r.bitCount;
    return result;
}

inline std::vector<uint8_t> Bytes(const QByteArray& a)
{
    return std::vector<uint8_t>(a.begin(), a.end());
}

// `frames` pictures of the lavfi video `source` at 25 per second, encoded by `codec` into format
// `format` with the extra options.
inline std::vector<uint8_t> EncodeSource(const QString& source, const QString& codec, const QString& format,
                                         const QStringList& options, int frames, std::string* error = nullptr)
{
    QStringList args{"-f", "lavfi", "-i", source, "-frames:v", QString::number(frames), "-c:v", codec};
    args << options << "-f" << format << "-";
    return Bytes(tmxmedia::Ffmpeg(args, error));
}

// `frames` pictures of a moving test pattern at `size`, encoded by `codec` into format `format`
// with the extra options.
inline std::vector<uint8_t> Encode(const QString& size, const QString& codec, const QString& format,
                                   const QStringList& options = {}, int frames = 3,
                                   std::string* error = nullptr)
{
    return EncodeSource("testsrc2=size=" + size + ":rate=25", codec, format, options, frames, error);
}

// The offset of the first byte sequence 00 00 01 `code`, or the size.
inline size_t FindStartCode(const std::vector<uint8_t>& s, uint8_t code, size_t from = 0)
{
    for (size_t i = from; i + 3 < s.size(); ++i) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1 && s[i + 3] == code)
            return i;
    }
    return s.size();
}

// The access units of an elementary stream: split before every VOP (MPEG-4, the first unit keeping
// the headers before it) or every H.263 picture start code.
inline std::vector<std::vector<uint8_t>> AccessUnits(const std::vector<uint8_t>& s, bool mpeg4)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 < s.size(); ++i) {
        if (s[i] == 0 && s[i + 1] == 0 &&
            (mpeg4 ? s[i + 2] == 1 && s[i + 3] == 0xB6 : (s[i + 2] & 0xFC) == 0x80))
            starts.push_back(i);
    }
    std::vector<std::vector<uint8_t>> units;
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t from = k == 0 ? 0 : starts[k], to = k + 1 < starts.size() ? starts[k + 1] : s.size();
        units.emplace_back(s.begin() + long(from), s.begin() + long(to));
    }
    return units;
}

// libavcodec's decoding of the same bytes, packed I420.
inline std::vector<uint8_t> DecodeReference(const std::vector<uint8_t>& stream, const char* format,
                                            std::string* error)
{
    QTemporaryFile file;
    if (!file.open())
        return {};
    file.write(reinterpret_cast<const char*>(stream.data()), qint64(stream.size()));
    file.flush();
    return Bytes(tmxmedia::Ffmpeg(
        {"-f", format, "-i", file.fileName(), "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}, error));
}

inline double Psnr(const uint8_t* a, const uint8_t* b, size_t n)
{
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += double(a[i] - b[i]) * double(a[i] - b[i]);
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(n) / sum);
}

}  // namespace m4vtest
