// The Huffman decoding over ffmpeg's LC streams: a test-side reader of the block syntax (channel
// elements, section, scalefactor, pulse and TNS data) decodes every scalefactor and spectral
// codeword of each block with the decoder's Huffman functions; each block must end exactly at the
// end of its frame. A codeword typed wrongly would throw the rest of its block out of step.
#include "media/vidora/codecs/aac/AacHuffman.h"
#include "media/vidora/codecs/aac/AacIcsInfo.h"
#include "media/vidora/codecs/aac/AacTables.h"
#include "tests/media/vidora/codecs/aac/AacTestStreams.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Walks one raw data block with a single reader: Block dispatches on element ids, and Stream reads
// one channel's side data, then hands the same reader to the spectrum functions. Decoded values
// are dropped. What matters is where the reader stands afterwards, since one wrong codeword length
// shifts every later field.
struct Syntax
{
    TmxCheckedBits* bits;
    const AacStreamInfo* info;
    // Slot 0 counts the bands that carry a scalefactor as well as the bands of codebook 0. The
    // test asserts on slots 1 to 11.
    int codebookUse[16] = {};
    int64_t codewords = 0;

    // Fills `ics` and leaves it pointing into `groups`, so the caller's array must outlive `ics`.
    // Returns false on syntax the test does not expect.
    bool IcsInfo(AacIcsInfo* ics, std::array<uint8_t, 8>* groups)
    {
        bits->Skip(1);
        ics->windowSequence = static_cast<uint8_t>(bits->Read(2));
        ics->windowShape = static_cast<uint8_t>(bits->Read(1));
        groups->fill(0);
        if (ics->windowSequence == AAC_EIGHT_SHORT) {
            ics->maxSfb = static_cast<uint8_t>(bits->Read(4));
            const uint32_t grouping = bits->Read(7);
            ics->numWindowGroups = 1;
            (*groups)[0] = 1;
            // Window 0 opens the first group. Each of the seven bits, highest first, then says
            // whether the next window joins the current group (1) or opens a new one (0). For
            // example, 1100101 gives groups of 3, 1, 2 and 2 windows, which add up to eight.
            for (int i = 6; i >= 0; --i) {
                if (grouping & (1u << i))
                    ++(*groups)[ics->numWindowGroups - 1];
                else
                    (*groups)[ics->numWindowGroups++] = 1;
            }
            // Four bits can code more bands than this sampling rate has, and max_sfb sizes the
            // codebook table and bounds the spectrum decoding.
            if (ics->maxSfb > info->numShortBands)
                return false;
        } else {
            ics->maxSfb = static_cast<uint8_t>(bits->Read(6));
            ics->numWindowGroups = 1;
            (*groups)[0] = 1;
            if (bits->Read(1))  // predictor_data_present: not in LC
                return false;
            if (ics->maxSfb > info->numLongBands)
                return false;
        }
        ics->windowGroupLengths = groups->data();
        return true;
    }

    // The fields must be read in exactly this order. With a common window `ics` is already filled
    // by the caller; otherwise ics_info follows the global gain here.
    bool Stream(bool commonWindow, AacIcsInfo* ics, std::array<uint8_t, 8>* groups)
    {
        const int globalGain = static_cast<int>(bits->Read(8));
        (void)globalGain;
        if (!commonWindow && !IcsInfo(ics, groups))
            return false;
        const bool eightShort = ics->windowSequence == AAC_EIGHT_SHORT;
        // One row of max_sfb entries per window group, so band b of group g is at g * max_sfb + b.
        std::vector<uint8_t> codebooks(size_t(ics->numWindowGroups) * ics->maxSfb, 0);
        const int lengthBits = eightShort ? 3 : 5;
        const uint32_t escape = eightShort ? 7 : 31;
        for (int g = 0; g < ics->numWindowGroups; ++g) {
            for (int k = 0; k < ics->maxSfb && !bits->Overrun();) {
                const auto codebook = static_cast<uint8_t>(bits->Read(4));
                int length = 0;
                uint32_t increment;
                // An all-ones increment means that more follows: in a long window 31 then 4 is a
                // section of 35 bands, and exactly 31 bands are coded as 31 then 0. The overrun
                // test ends the loop when the data runs out.
                while ((increment = bits->Read(lengthBits)) == escape && !bits->Overrun())
                    length += static_cast<int>(escape);
                length += static_cast<int>(increment);
                // A zero length would not advance k, and a section past max_sfb would write into
                // the next group's row or past the end of the table.
                if (length == 0 || k + length > ics->maxSfb)
                    return false;
                for (int b = k; b < k + length; ++b)
                    codebooks[size_t(g) * ics->maxSfb + b] = codebook;
                k += length;
            }
        }
        // Scalefactors, noise energies and intensity positions.
        AacHuffReader r;
        // The Huffman reader starts from the position of `bits` and hands its own back in
        // AacHuffEnd, so nothing may read from `bits` in between.
        AacHuffBegin(&r, *bits);
        bool firstNoise = true;
        for (uint8_t codebook : codebooks) {
            if (codebook == 0)
                continue;
            // Only the first noise band of the channel has a plain 9-bit start value; later ones
            // are Huffman-coded differences. The flag therefore spans all window groups.
            if (codebook == 13 && firstNoise) {
                AacHuffReadBits(&r, 9);
                firstNoise = false;
            } else {
                AacHuffScalefactor(&r);
                ++codewords;
            }
            ++codebookUse[0];
        }
        AacHuffEnd(r, bits);
        if (bits->Read(1)) {  // pulse_data
            if (eightShort)
                return false;
            // The count is stored less one. A stored 2 means three pulses: 6 bits of start band,
            // then 3 * 9 bits of offset and amplitude.
            const int pulses = static_cast<int>(bits->Read(2)) + 1;
            bits->Skip(6);
            bits->Skip(9 * pulses);
        }
        if (bits->Read(1)) {  // tns_data
            for (int w = 0; w < (eightShort ? 8 : 1); ++w) {
                const int filters = static_cast<int>(bits->Read(eightShort ? 1 : 2));
                if (filters == 0)
                    continue;
                const int resolution = static_cast<int>(bits->Read(1));
                for (int f = 0; f < filters; ++f) {
                    bits->Skip(eightShort ? 4 : 6);
                    const int order = static_cast<int>(bits->Read(eightShort ? 3 : 5));
                    // A filter of order 0 ends after its order field, with no direction,
                    // compression or coefficient bits.
                    if (order == 0)
                        continue;
                    bits->Skip(1);
                    const int compress = static_cast<int>(bits->Read(1));
                    // Coefficients take 3 or 4 bits by the resolution flag, one less when
                    // compressed. Order 12 with both flags set is 12 * 3 = 36 bits.
                    bits->Skip(int64_t(order) * (resolution + 3 - compress));
                }
            }
        }
        if (bits->Read(1))  // gain_control_data: not in LC
            return false;
        for (uint8_t codebook : codebooks)
            ++codebookUse[codebook];
        std::vector<int16_t> spectrum(1024);
        if (eightShort)
            AacDecodeSpectrumShort(spectrum.data(), bits, codebooks.data(), ics, info);
        else
            AacDecodeSpectrumLong(spectrum.data(), bits, codebooks.data(), ics, info);
        return !bits->Overrun();
    }

    // One raw data block; true when it ends, byte-aligned, exactly at the end of its data.
    bool Block()
    {
        // Success is possible only through the END element. Element ids without a case here end
        // the walk as a failure.
        for (;;) {
            const uint32_t id = bits->Read(3);
            if (bits->Overrun())
                return false;
            AacIcsInfo ics{};
            std::array<uint8_t, 8> groups{};
            switch (id) {
                case 0:  // SCE
                case 3:  // LFE
                    bits->Skip(4);
                    if (!Stream(false, &ics, &groups))
                        return false;
                    break;
                case 1: {  // CPE
                    bits->Skip(4);
                    const bool common = bits->Read(1);
                    if (common) {
                        if (!IcsInfo(&ics, &groups))
                            return false;
                        const uint32_t ms = bits->Read(2);
                        // Only mask value 1 is followed by flags, one per window group and band;
                        // the other values add no bits.
                        if (ms == 1)
                            bits->Skip(int64_t(ics.numWindowGroups) * ics.maxSfb);
                    }
                    // A common window is read once and serves both channels. The copied pointer
                    // still names the left channel's array, so it is set to the right channel's
                    // own. Without a common window both start empty and Stream fills each.
                    AacIcsInfo right = ics;
                    std::array<uint8_t, 8> rightGroups = groups;
                    right.windowGroupLengths = rightGroups.data();
                    if (!Stream(common, &ics, &groups) || !Stream(common, &right, &rightGroups))
                        return false;
                    break;
                }
                case 6: {  // FIL
                    int count = static_cast<int>(bits->Read(4));
                    // A count of 15 is an escape: a following byte of 20 gives 15 + 20 - 1 = 34
                    // bytes to skip.
                    if (count == 15)
                        count += static_cast<int>(bits->Read(8)) - 1;
                    bits->Skip(int64_t(count) * 8);
                    break;
                }
                case 7:  // END
                    bits->Align();
                    return !bits->Overrun() && bits->BitsLeft() == 0;
                default:
                    return false;
            }
        }
    }
};

}  // namespace

TEST(AacHuffmanStreams, EveryBlockOfFfmpegsStreamsParsesToItsFramesEnd)
{
    const struct
    {
        int rate;
        int channels;
        int kbits;
    } streams[] = {{44100, 2, 32}, {44100, 2, 128}, {44100, 2, 320}, {48000, 1, 64},
                   {8000, 1, 16},  {22050, 2, 48},  {96000, 2, 256}, {48000, 6, 384}};
    // Summed over all streams, because no single stream has to use every codebook.
    int total[16] = {};
    for (const auto& s : streams) {
        SCOPED_TRACE(std::to_string(s.rate) + " Hz, " + std::to_string(s.channels) + " channels, " +
                     std::to_string(s.kbits) + " kbit/s");
        std::string error;
        // A tone with noise and clicks, so that long and short windows and all magnitudes occur.
        const QByteArray out = tmxmedia::Ffmpeg(
            {"-f", "lavfi", "-i",
             QString(
                 "aevalsrc=0.4*sin(440*2*PI*t)+0.3*(random(0)-0.5)+0.9*lt(mod(t\\,0.37)\\,0.002):s=%1:d=1.5")
                 .arg(s.rate),
             "-ac", QString::number(s.channels), "-c:a", "aac", "-b:a", QString::number(s.kbits) + "k", "-f",
             "adts", "pipe:1"},
            &error);
        ASSERT_TRUE(error.empty()) << error;
        const aactest::Stream stream = aactest::Split(std::string(out.constData(), out.size()));
        // The shortest stream, 1.5 s at 8000 Hz, has 12000 samples, or about 12 frames of 1024, so
        // the bound holds for each entry.
        ASSERT_GT(stream.frames.size(), 10u);
        AacStreamInfo info{};
        info.frameLength = 1024;
        AacInstallBandTables(&info, stream.frames[0].rateIndex, 2);
        for (size_t i = 0; i < stream.frames.size(); ++i) {
            const std::string& payload = stream.frames[i].payload;
            // The reader works on this copy, which ends with the block's last byte, so BitsLeft
            // reaches 0 only at the true end of the frame.
            std::vector<uint8_t> bytes(payload.begin(), payload.end());
            TmxCheckedBits bits(bytes.data(), static_cast<int64_t>(bytes.size()));
            Syntax syntax{&bits, &info};
            ASSERT_TRUE(syntax.Block())
                << "frame " << i << " stops at bit " << bits.Position() << " of " << bytes.size() * 8;
            for (int b = 0; b < 16; ++b)
                total[b] += syntax.codebookUse[b];
        }
    }
    // The streams used every spectral codebook.
    for (int b = 1; b <= 11; ++b)
        EXPECT_GT(total[b], 0) << "codebook " << b;
}
