// Test material for the MPEG audio decoder: a bit writer, a generator of random but valid Layer I
// and Layer II frames (with a CRC of its own), ffmpeg's encoder and its float decoders as the
// reference, and the accuracy measure the decoder is held to.
#pragma once

#include "media/vidora/codecs/mpegaudio/MpaInternal.h"
#include "tests/media/vidora/TmxTestMedia.h"

#include <QtCore/QFile>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace mpatest {

// Packs values most significant bit first. A new zero byte is added whenever the bit count reaches
// a multiple of 8, so the last byte is the one being filled.
class BitWriter
{
public:
    // Writes the low n bits of value, n from 0 to 32, and ignores higher ones. On an empty writer
    // Put(5, 3) leaves the byte 0xA0, and Put(1, 1) after it makes 0xB0.
    void Put(uint32_t value, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            if (m_bits % 8 == 0)
                m_bytes.push_back(0);
            if ((value >> i) & 1)
                m_bytes.back() |= static_cast<uint8_t>(0x80 >> (m_bits % 8));
            ++m_bits;
        }
    }
    int64_t Bits() const { return m_bits; }
    // The bytes written, zero-filled to `size`.
    std::vector<uint8_t> Bytes(size_t size) const
    {
        std::vector<uint8_t> out = m_bytes;
        // A size below the bytes written would cut the end off, so the frame generators first
        // lower their allocations until everything fits.
        out.resize(size, 0);
        return out;
    }

private:
    std::vector<uint8_t> m_bytes;
    int64_t m_bits = 0;
};

// The CRC-16 of the frame's protected bits, bit by bit (x^16 + x^15 + x^2 + 1 from 0xFFFF).
inline uint16_t BitwiseCrc(const std::vector<uint8_t>& frame, int64_t protectedBits)
{
    uint32_t crc = 0xFFFF;
    auto feed = [&](int bit) {
        const uint32_t top = (crc >> 15) & 1;
        crc = (crc << 1) & 0xFFFF;
        if (top ^ static_cast<uint32_t>(bit))
            crc ^= 0x8005;
    };
    // Only the last 16 header bits are protected. The next loop starts at bit 48 and so passes
    // over the CRC word in bits 32 to 47, which makes the result independent of what stands there.
    for (int64_t i = 16; i < 32; ++i)
        feed(frame[i / 8] >> (7 - i % 8) & 1);
    for (int64_t i = 48; i < 48 + protectedBits; ++i)
        feed(frame[i / 8] >> (7 - i % 8) & 1);
    return static_cast<uint16_t>(crc);
}

// Tests fill this by position, as in {3, 2, 10, 1, 0}, so the order of the fields matters.
struct FrameSpec
{
    int version = 3;     // header bits: 3 MPEG-1, 2 MPEG-2
    int layer = 2;       // 1 or 2
    int rateIndex = 10;  // 0: free format, with `freeBytes` bytes per frame
    int sampleIndex = 1;
    // The header's value: 1 is joint stereo and 3 single channel; the generators treat 0 and 2
    // alike, as two separate channels.
    int mode = 0;
    // Used with mode 1 only, where the values 0 to 3 put the first shared subband at 4, 8, 12 or
    // 16.
    int modeExtension = 0;
    bool crc = false;
    int freeBytes = 0;
};

// Rows follow the header's version bits. Version 1 is reserved and its zero rates would become
// divisors in FrameBytes, so specs must not use it; sampleIndex runs from 0 to 2.
inline int32_t SampleRateOf(const FrameSpec& s)
{
    static const int32_t rates[4][3] = {
        {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    return rates[s.version][s.sampleIndex];
}

inline int32_t BitRateOf(const FrameSpec& s)
{
    static const int kbps[4][16] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // MPEG-1 I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // MPEG-1 II
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},     // MPEG-2 I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};         // MPEG-2 II
    // Version 3 picks the first two rows and any other version the last two, with the layer
    // choosing within the pair. Version 2, layer 2, index 8 reads the last row and gives 64000.
    return kbps[(s.version == 3 ? 0 : 2) + (s.layer - 1)][s.rateIndex] * 1000;
}

inline int FrameBytes(const FrameSpec& s)
{
    if (s.rateIndex == 0)
        return s.freeBytes;
    const int64_t r = BitRateOf(s);
    return s.layer == 1 ? static_cast<int>(12 * r / SampleRateOf(s) * 4)
                        : static_cast<int>(144 * r / SampleRateOf(s));
}

inline void PutHeader(BitWriter* w, const FrameSpec& s)
{
    w->Put(0x7FF, 11);
    w->Put(s.version, 2);
    w->Put(4 - s.layer, 2);
    w->Put(s.crc ? 0 : 1, 1);
    w->Put(s.rateIndex, 4);
    w->Put(s.sampleIndex, 2);
    w->Put(0, 2);  // padding, private
    w->Put(s.mode, 2);
    w->Put(s.modeExtension, 2);
    w->Put(0, 4);  // copyright, original, emphasis
    if (s.crc)
        w->Put(0, 16);  // filled in when the frame is done
}

// Fills the CRC word of a protected frame.
inline void SealCrc(std::vector<uint8_t>* frame, int64_t protectedBits)
{
    // Needs the finished protected bits, and a frame written with s.crc set: without it, bytes 4
    // and 5 hold coded audio data that this would overwrite.
    const uint16_t crc = BitwiseCrc(*frame, protectedBits);
    (*frame)[4] = static_cast<uint8_t>(crc >> 8);
    (*frame)[5] = static_cast<uint8_t>(crc);
}

// A random Layer I frame: allocations 0..14 with sample codes that are not all ones, scale factor
// indexes 0..62; allocations are dropped until the frame holds them.
inline std::vector<uint8_t> RandomLayer1(std::mt19937* rng, const FrameSpec& s,
                                         int64_t* protectedBits = nullptr)
{
    const int channels = s.mode == 3 ? 1 : 2;
    // Below the bound each channel has its own allocation and samples; from the bound on, both
    // channels share one set. Without joint stereo nothing is shared.
    const int bound = s.mode == 1 ? 4 * s.modeExtension + 4 : 32;
    const int bytes = FrameBytes(s);
    int alloc[2][32] = {};
    std::uniform_int_distribution<int> a(0, 14);
    // A shared subband copies channel 0's allocation into channel 1, so later loops can ask either
    // channel whether it is coded. With a single channel, alloc[1] stays zero.
    for (int sb = 0; sb < 32; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            alloc[ch][sb] = sb < bound || ch == 0 ? a(*rng) : alloc[0][sb];
    // Has to count exactly what the loops below write, or the frame would be cut. An allocation of
    // 3 means 4-bit samples: in both channels it costs 8 + 12 + 96 = 116 bits below the bound, and
    // 4 + 12 + 48 = 64 when shared, as scale factors are still sent per channel.
    auto bitsNeeded = [&] {
        int64_t n = 32 + (s.crc ? 16 : 0);
        for (int sb = 0; sb < 32; ++sb) {
            n += sb < bound ? 4 * channels : 4;
            for (int ch = 0; ch < channels; ++ch)
                n += alloc[ch][sb] ? 6 : 0;
            if (alloc[0][sb] || alloc[1][sb])
                n += 12 * (sb < bound ? (alloc[0][sb] ? alloc[0][sb] + 1 : 0) +
                                            (channels == 2 && alloc[1][sb] ? alloc[1][sb] + 1 : 0)
                                      : alloc[0][sb] + 1);
        }
        return n;
    };
    for (std::uniform_int_distribution<int> pick(0, 31); bitsNeeded() > bytes * 8;) {
        const int sb = pick(*rng);
        // Both channels go down together, which keeps the two copies of a shared allocation equal.
        // Going from 1 to 0 drops the subband's samples and scale factors altogether.
        for (int ch = 0; ch < 2; ++ch)
            alloc[ch][sb] = alloc[ch][sb] > 0 ? alloc[ch][sb] - 1 : 0;
    }
    BitWriter w;
    PutHeader(&w, s);
    for (int sb = 0; sb < 32; ++sb)
        for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch)
            w.Put(alloc[ch][sb], 4);
    const int64_t allocEnd = w.Bits();
    std::uniform_int_distribution<int> scf(0, 62);
    // Runs over both channels even past the bound, because shared samples are still scaled
    // separately for each channel.
    for (int sb = 0; sb < 32; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (alloc[ch][sb])
                w.Put(scf(*rng), 6);
    for (int slot = 0; slot < 12; ++slot) {
        for (int sb = 0; sb < 32; ++sb) {
            for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch) {
                // Allocation 0 gives 1 here and is skipped, since there are no 1-bit samples.
                // Allocation 2 gives 3 bits and codes 0 to 6, so the forbidden 7 is never drawn.
                const int nb = alloc[ch][sb] + 1;
                if (nb > 1)
                    w.Put(std::uniform_int_distribution<uint32_t>(0, (1u << nb) - 2)(*rng), nb);
            }
        }
    }
    std::vector<uint8_t> frame = w.Bytes(bytes);
    const int64_t covered = allocEnd - 32 - (s.crc ? 16 : 0);
    if (s.crc)
        SealCrc(&frame, covered);
    if (protectedBits)
        *protectedBits = covered;
    return frame;
}

// A random Layer II frame of the allocation table the header selects: random allocations, scfsi,
// scale factors and valid sample codes; allocations are lowered until the frame holds them.
inline std::vector<uint8_t> RandomLayer2(std::mt19937* rng, const FrameSpec& s,
                                         int64_t* protectedBits = nullptr)
{
    const int channels = s.mode == 3 ? 1 : 2;
    // The table comes from the decoder's own MpaLayer2Table, so the generator follows whatever it
    // selects. A wrong selection shows up only against the reference decoder.
    MpaStreamInfo info{};
    info.lsf = s.version < 3;
    info.channels = channels;
    info.bitRate = BitRateOf(s);
    info.freeFormat = s.rateIndex == 0;
    info.sampleRate = SampleRateOf(s);
    const int table = MpaLayer2Table(&info);
    const int sblimit = MpaLayer2Sblimit(table);
    int bound = s.mode == 1 ? 4 * s.modeExtension + 4 : sblimit;
    // The bound may lie past the coded subbands: with 8 of them, a bound of 12 becomes 8 and
    // nothing is shared.
    bound = bound < sblimit ? bound : sblimit;
    const int bytes = FrameBytes(s);
    int alloc[2][32] = {};
    int scfsi[2][32] = {};
    for (int sb = 0; sb < sblimit; ++sb) {
        // The width of the allocation field depends on the subband, and all of its values are
        // drawn; a 4-bit field gives 0 to 15.
        const int top = (1 << MpaLayer2AllocBits(table, sb)) - 1;
        for (int ch = 0; ch < channels; ++ch) {
            alloc[ch][sb] =
                sb < bound || ch == 0 ? std::uniform_int_distribution<int>(0, top)(*rng) : alloc[0][sb];
            scfsi[ch][sb] = std::uniform_int_distribution<int>(0, 3)(*rng);
        }
    }
    auto sampleBits = [&](int sb, int a) {
        // The cost of three consecutive samples: one common code when they are grouped, otherwise
        // three codes.
        const MpaQuantShape q = MpaLayer2Quant(table, sb, a);
        return q.groupBits ? q.codeBits : 3 * q.codeBits;
    };
    auto bitsNeeded = [&] {
        int64_t n = 32 + (s.crc ? 16 : 0);
        for (int sb = 0; sb < sblimit; ++sb) {
            n += MpaLayer2AllocBits(table, sb) * (sb < bound ? channels : 1);
            for (int ch = 0; ch < channels; ++ch) {
                if (!alloc[ch][sb])
                    continue;
                // Scfsi 0 sends three scale factors, 2 sends one, and 1 or 3 send two, so a coded
                // subband costs 20, 8 or 14 bits here. The writing loop below repeats this choice
                // and must stay in step with it.
                n += 2 + 6 * (scfsi[ch][sb] == 0 ? 3 : scfsi[ch][sb] == 2 ? 1 : 2);
                if (sb < bound || ch == 0)
                    n += 12 * sampleBits(sb, alloc[ch][sb]);
            }
        }
        return n;
    };
    for (std::uniform_int_distribution<int> pick(0, sblimit - 1); bitsNeeded() > bytes * 8;) {
        const int sb = pick(*rng);
        // The allocation is an index into the subband's quantisers, so a lowered one is still
        // valid, and lowering both channels keeps shared ones equal.
        for (int ch = 0; ch < 2; ++ch)
            alloc[ch][sb] = alloc[ch][sb] > 0 ? alloc[ch][sb] - 1 : 0;
    }
    BitWriter w;
    PutHeader(&w, s);
    for (int sb = 0; sb < sblimit; ++sb)
        for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch)
            w.Put(alloc[ch][sb], MpaLayer2AllocBits(table, sb));
    for (int sb = 0; sb < sblimit; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (alloc[ch][sb])
                w.Put(scfsi[ch][sb], 2);
    // Must be taken at this point: Layer II protects the scfsi as well as the allocations, but not
    // the scale factors that follow.
    const int64_t covered = w.Bits() - 32 - (s.crc ? 16 : 0);
    std::uniform_int_distribution<int> scf(0, 62);
    for (int sb = 0; sb < sblimit; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (alloc[ch][sb])
                for (int k = 0; k < (scfsi[ch][sb] == 0 ? 3 : scfsi[ch][sb] == 2 ? 1 : 2); ++k)
                    w.Put(scf(*rng), 6);
    // Twelve rounds of three samples make 36 per subband, 1152 PCM samples per channel.
    for (int gr = 0; gr < 12; ++gr) {
        for (int sb = 0; sb < sblimit; ++sb) {
            for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch) {
                if (!alloc[ch][sb])
                    continue;
                const MpaQuantShape q = MpaLayer2Quant(table, sb, alloc[ch][sb]);
                if (q.groupBits) {
                    // A group code numbers the combinations of three samples, so 3 levels give
                    // codes 0 to 26. A 5-bit field could also hold 27 to 31, which stand for no
                    // samples and are not drawn.
                    const uint32_t groups = uint32_t(q.levels) * q.levels * q.levels;
                    w.Put(std::uniform_int_distribution<uint32_t>(0, groups - 1)(*rng), q.codeBits);
                } else {
                    for (int k = 0; k < 3; ++k)
                        w.Put(std::uniform_int_distribution<uint32_t>(0, q.levels - 1)(*rng), q.codeBits);
                }
            }
        }
    }
    std::vector<uint8_t> frame = w.Bytes(bytes);
    if (s.crc)
        SealCrc(&frame, covered);
    if (protectedBits)
        *protectedBits = covered;
    return frame;
}

inline std::vector<uint8_t> Join(const std::vector<std::vector<uint8_t>>& frames)
{
    std::vector<uint8_t> out;
    for (const auto& f : frames)
        out.insert(out.end(), f.begin(), f.end());
    return out;
}

inline std::vector<int16_t> AsSamples(const QByteArray& bytes)
{
    // Halving the size drops an odd last byte. The copy keeps the byte order, so ffmpeg's s16le
    // output reads correctly on a little-endian host.
    std::vector<int16_t> out(static_cast<size_t>(bytes.size()) / 2);
    std::memcpy(out.data(), bytes.constData(), out.size() * 2);
    return out;
}

// libavcodec's float decoder (mp1float or mp2float) over the stream in `path`, as 16-bit PCM.
inline std::vector<int16_t> ReferenceDecode(const QString& path, const char* decoder, std::string* error)
{
    // Options before -i apply to the input: they fix the demuxer and the decoder, so neither the
    // file's name nor ffmpeg's default decoder has a say.
    return AsSamples(tmxmedia::Ffmpeg({"-f", "mp3", "-c:a", decoder, "-i", path, "-f", "s16le", "-"}, error));
}

// A Layer II file by ffmpeg's encoder from a two-tone signal.
inline bool EncodeMp2(const QString& path, int rate, int channels, int kbps, double seconds,
                      std::string* error)
{
    // The bar separates the expressions of the left and right channels. The source has two
    // channels whatever is asked for, and -ac 1 mixes them down.
    const QString source = QString(
                               "aevalsrc=0.4*sin(2*PI*440*t)+0.3*sin(2*PI*5123*t)+0.05*sin(2*PI*15000*t)|"
                               "0.5*sin(2*PI*660*t+1)+0.2*sin(2*PI*9000*t):s=%1:d=%2")
                               .arg(rate)
                               .arg(seconds);
    tmxmedia::Ffmpeg({"-f", "lavfi", "-i", source, "-ac", QString::number(channels), "-c:a", "mp2", "-b:a",
                      QString("%1k").arg(kbps), "-f", "mp2", path},
                     error);
    return error->empty();
}

// A Layer III file by lame (without its tag frame, so every frame is audio) from a signal of
// tones and clicks, so that the encoder switches between long and short blocks.
inline bool EncodeMp3(const QString& path, int rate, int channels, double seconds,
                      const QStringList& lameArgs, std::string* error)
{
    const QString wav = path + ".wav";
    // Commas inside the expressions are escaped because a bare one would end the filter. The left
    // channel has a 4 ms burst every 0.3 s and the right a 3 ms pulse every 0.45 s, so the clicks
    // mostly fall at different times in the two channels.
    const QString source = QString(
                               "aevalsrc=0.3*sin(2*PI*440*t)+0.2*sin(2*PI*3123*t)+0.05*sin(2*PI*7000*t)+"
                               "if(lt(mod(t\\,0.3)\\,0.004)\\,0.6*sin(2*PI*1800*t)\\,0)|"
                               "0.4*sin(2*PI*660*t+1)+0.1*sin(2*PI*5000*t)+if(lt(mod(t+0.1\\,0.45)\\,0.003)"
                               "\\,0.5\\,0):s=%1:d=%2")
                               .arg(rate)
                               .arg(seconds);
    // The WAV file stays beside the output, so path should lie in a folder that is removed
    // afterwards.
    tmxmedia::Ffmpeg({"-f", "lavfi", "-i", source, "-ac", QString::number(channels), "-f", "wav", wav},
                     error);
    if (!error->empty())
        return false;
    const QString lame = QStandardPaths::findExecutable("lame");
    if (lame.isEmpty()) {
        *error = "lame is missing (scripts/bootstrap installs it)";
        return false;
    }
    // lame runs on one thread whatever the machine; its choices follow only its arguments.
    const QStringList arguments = QStringList{"--quiet", "-t"} + lameArgs + QStringList{wav, path};
    QProcess process;
    process.start(lame, arguments);
    if (!process.waitForFinished(tmxmedia::kToolMs)) {
        process.kill();
        // Kill does not wait, so this gives the process time to end before the QProcess object is
        // destroyed.
        process.waitForFinished(5000);
        *error = tmxmedia::CommandLine("lame", arguments) + ": did not end within " +
                 std::to_string(tmxmedia::kToolMs / 1000) + " s";
        return false;
    }
    // The exit code means nothing after a crash, so the exit status is tested first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = tmxmedia::CommandLine("lame", arguments) +
                 ": failed: " + process.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
inline std::vector<uint8_t> ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::vector<uint8_t>(b.begin(), b.end());
}

inline bool WriteFile(const QString& path, const std::vector<uint8_t>& bytes)
{
    QFile f(path);
    // A short write counts as failure. The file is closed and flushed as f leaves scope, so a
    // process started afterwards reads the whole stream.
    return f.open(QIODevice::WriteOnly) &&
           f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

// Decodes `stream` through the codec table, `limit` frames per call, every call consuming what it
// can, into one PCM run.
inline std::vector<int16_t> DecodeAll(const std::vector<uint8_t>& stream, int32_t limit = 1,
                                      int32_t strict = 0, std::vector<int32_t>* results = nullptr)
{
    CodecTable* table = TBMA_Init();
    void* codec = table->Create();
    table->SetParam(codec, CODEC_PARAM_MAX_FRAMES, limit);
    table->SetParam(codec, CODEC_PARAM_STRICT, strict);
    std::vector<int16_t> out;
    size_t at = 0;
    while (at < stream.size()) {
        uint8_t* pcm = nullptr;
        int32_t bytes = 0;
        const int32_t n =
            table->Decode(codec, stream.data() + at, static_cast<int32_t>(stream.size() - at), &pcm, &bytes);
        // One entry per call, including a last call that consumes nothing, so results[0] belongs
        // to the first frame when limit is 1.
        if (results)
            results->push_back(table->GetLastError(codec));
        // Copied before the next call and before Destroy, as the buffer is not owned here. This
        // comes ahead of the test of n, so PCM from a call that consumed nothing is kept; bytes
        // counts bytes, hence the halving.
        if (pcm)
            out.insert(out.end(), reinterpret_cast<int16_t*>(pcm),
                       reinterpret_cast<int16_t*>(pcm) + bytes / 2);
        // Without this, a call that consumes nothing would be repeated on the same bytes for ever.
        if (n <= 0)
            break;
        at += static_cast<size_t>(n);
    }
    table->Destroy(codec);
    TBMA_Close(table);
    return out;
}

// Both figures are in steps of the 16-bit samples.
struct Accuracy
{
    double rms = 0;
    int max = 0;
};

inline Accuracy Compare(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
    Accuracy r;
    // Covers the common length only and gives zeros when either side is empty, so callers must
    // check the sizes themselves.
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        // Widened first, since a difference can reach 65535. For {10, 20} against {10, 22} the sum
        // is 4, the RMS about 1.41 and the maximum 2.
        const int d = std::abs(int(a[i]) - int(b[i]));
        sum += double(d) * d;
        r.max = d > r.max ? d : r.max;
    }
    r.rms = n ? std::sqrt(sum / n) : 0;
    return r;
}

}  // namespace mpatest
