// ADTS and ADIF framing over ffmpeg's streams and their repacked forms, with a stand-in block
// decoder that checks each raw data block byte for byte where the framing hands it over.
#include "tests/media/vidora/codecs/aac/AacTestStreams.h"

#include <gtest/gtest.h>

#include <numeric>

using aactest::Adts;
using aactest::AdtsOptions;
using aactest::Codec;
using aactest::TheOracle;

namespace {

// Feeds framed AAC bytes to the codec call by call and checks the bytes consumed, the result code
// and which blocks' PCM came out. Payloads takes the raw blocks out of a made stream, Expect hands
// them to the shared oracle as the list to come, and Serials reads back from the PCM which blocks
// were decoded. The oracle is one object for all the tests, so a case that decodes blocks builds
// its Codec first and then calls Expect before the first Decode.
std::vector<std::string> Payloads(const aactest::Stream& s)
{
    std::vector<std::string> p;
    for (const auto& f : s.frames)
        p.push_back(f.payload);
    return p;
}

// Replaces the whole list, so blocks left over from an earlier case cannot match by chance. The
// channel count has to be the one later given to Serials, which steps through the PCM by it.
void Expect(const std::vector<std::string>& blocks, int channels)
{
    TheOracle().expected.assign(blocks.begin(), blocks.end());
    TheOracle().channels = channels;
}

// The serial numbers of the blocks whose PCM a call handed out, one per block.
std::vector<int> Serials(const Codec::Call& c, int channels)
{
    std::vector<int> serials;
    // PCM is interleaved, 1024 samples a channel, and only the first sample of each block is read:
    // for two stereo blocks, indexes 0 and 2048. A channel count of 0 would never end the loop.
    for (size_t i = 0; i < c.pcm.size(); i += 1024 * channels)
        serials.push_back(c.pcm[i]);
    return serials;
}

const aactest::Stream& Stereo44()
{
    static const aactest::Stream s = [] {
        std::string error;
        aactest::Stream made = aactest::MakeAdts(44100, 2, 0.3, &error);
        EXPECT_TRUE(error.empty()) << error;
        return made;
    }();
    return s;
}

// Repacks the blocks of one stream as ADTS with CRC, with two to four blocks a frame, as MPEG-2
// ADTS and as ADIF, and decodes each form at frame limit 1: one frame (whatever its blocks) or one
// ADIF block a call.
void RepackAndDecode(const std::vector<std::string>& blocks, int rate, int rateIndex, int channels)
{
    // Twelve is divisible by 1, 2, 3 and 4, and even at four blocks a frame it gives three frames,
    // so there is a first, a middle and a last call.
    ASSERT_GE(blocks.size(), 12u);
    struct Case
    {
        const char* name;
        int perFrame;  // blocks a frame; 0: ADIF
        AdtsOptions adts;
        aactest::AdifOptions adif;
    };
    AdtsOptions plain;
    plain.rateIndex = rateIndex;
    plain.channels = channels;
    AdtsOptions crc = plain;
    crc.crc = true;
    AdtsOptions mpeg2 = plain;
    mpeg2.id = 1;
    aactest::AdifOptions adif;
    adif.rateIndex = rateIndex;
    adif.cpe = channels > 1;
    aactest::AdifOptions adifConstant = adif;
    adifConstant.bitstreamType = 0;
    adifConstant.copyright = true;
    adifConstant.commentBytes = 3;
    const Case cases[] = {
        {"ADTS with CRC", 1, crc, adif},
        {"two blocks a frame", 2, plain, adif},
        {"three blocks a frame with CRC", 3, crc, adif},
        {"four blocks a frame", 4, plain, adif},
        {"four blocks a frame with CRC", 4, crc, adif},
        {"MPEG-2 ADTS", 1, mpeg2, adif},
        {"ADIF", 0, plain, adif},
        {"ADIF of constant rate with a copyright id", 0, plain, adifConstant},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frames (ADTS) or blocks (ADIF) and where each starts.
        std::string stream;
        std::vector<int64_t> units;
        std::vector<int> blocksOf;
        if (c.perFrame == 0) {
            stream = aactest::AdifHeader(c.adif);
            for (const std::string& b : blocks) {
                units.push_back(static_cast<int64_t>(stream.size()));
                blocksOf.push_back(1);
                // ADIF stores no block lengths, so the decoder can find a block only from where
                // the one before it ended; the recorded offsets check that.
                stream += b;
            }
            units[0] = 0;  // the first call takes the header with the first block
        } else {
            // Blocks that do not fill a last frame are left out: 13 blocks at three a frame make
            // four frames and drop the last block. Expect still lists it below, so the end checks
            // for mismatches and not for an empty list.
            for (size_t i = 0; i + c.perFrame <= blocks.size(); i += c.perFrame) {
                units.push_back(static_cast<int64_t>(stream.size()));
                blocksOf.push_back(c.perFrame);
                stream += Adts(std::vector<std::string>(blocks.begin() + i, blocks.begin() + i + c.perFrame),
                               c.adts);
            }
        }
        // Frame limit 1: one frame (ADTS, whatever its blocks) or one block (ADIF) a call.
        Codec codec(c.perFrame == 0 ? TAAC_FORMAT_ADIF : TAAC_FORMAT_ADTS);
        Expect(blocks, channels);
        std::vector<int64_t> at;
        const auto calls = codec.DecodeAll(stream, &at);
        ASSERT_EQ(calls.size(), units.size());
        int serial = 0;
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(at[i], units[i]) << "call " << i;
            // ADTS reports the frame limit before the next frame; ADIF leaves the result alone.
            EXPECT_EQ(calls[i].result, c.perFrame && i + 1 < calls.size() ? 5 : 0) << "call " << i;
            std::vector<int> serials(blocksOf[i]);
            // Serials count on from 1 across calls: at three blocks a frame the second call must
            // give 4, 5 and 6.
            std::iota(serials.begin(), serials.end(), serial + 1);
            serial += blocksOf[i];
            EXPECT_EQ(Serials(calls[i], channels), serials) << "call " << i;
        }
        EXPECT_EQ(TheOracle().mismatches, 0);
        EXPECT_EQ(codec.Get(CODEC_INFO_SAMPLE_RATE), rate);
        EXPECT_EQ(codec.Get(CODEC_INFO_OBJECT_TYPE), 2);
    }
}

}  // namespace

TEST(AacFraming, FfmpegStreamsGoFrameByFrameWithTheirRateAndLayout)
{
    for (int rate : {8000, 22050, 44100, 48000, 96000}) {
        for (int channels : {1, 2, 6}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(channels) + " channels");
            std::string error;
            const aactest::Stream s = aactest::MakeAdts(rate, channels, 0.25, &error);
            ASSERT_TRUE(error.empty()) << error;
            ASSERT_GE(s.frames.size(), 3u);
            for (uint32_t limit : {1u, 4u}) {
                Codec codec;
                codec.Set(CODEC_PARAM_MAX_FRAMES, static_cast<int32_t>(limit));
                Expect(Payloads(s), channels);
                std::vector<int64_t> at;
                const auto calls = codec.DecodeAll(s.file, &at);
                // Rounds up: 11 frames at limit 4 give (11 + 3) / 4 = 3 calls, the last with
                // frames 8 to 10.
                ASSERT_EQ(calls.size(), (s.frames.size() + limit - 1) / limit);
                for (size_t i = 0; i < calls.size(); ++i) {
                    const size_t first = i * limit;
                    const size_t end = std::min(first + limit, s.frames.size());
                    EXPECT_EQ(at[i], s.offsets[first]);
                    const int64_t bytes =
                        (end < s.frames.size() ? s.offsets[end] : int64_t(s.file.size())) - s.offsets[first];
                    EXPECT_EQ(calls[i].consumed, bytes) << "call " << i;
                    EXPECT_EQ(calls[i].result, end < s.frames.size() ? 5 : 0) << "call " << i;
                    std::vector<int> serials(end - first);
                    std::iota(serials.begin(), serials.end(), static_cast<int>(first) + 1);
                    EXPECT_EQ(Serials(calls[i], channels), serials) << "call " << i;
                }
                EXPECT_EQ(TheOracle().mismatches, 0);
                // No mismatch alone would not show blocks that never reached the oracle; an empty
                // list does.
                EXPECT_TRUE(TheOracle().expected.empty());
                EXPECT_EQ(codec.Get(CODEC_INFO_SAMPLE_RATE), rate);
                EXPECT_EQ(codec.Get(CODEC_INFO_OBJECT_TYPE), 2);
                // For 1, 2 and 6 channels the ADTS channel configuration equals the channel count,
                // so one variable serves both checks.
                EXPECT_EQ(codec.Get(TAAC_INFO_CHANNEL_CONFIG), channels);
                EXPECT_EQ(codec.Get(CODEC_INFO_CHANNELS), channels);
            }
        }
    }
}

TEST(AacFraming, RepackedFramesAndAdifDecodeEveryBlockInPlace)
{
    const struct
    {
        // rateIndex is the sampling frequency index that belongs to rate, 4 for 44100. The two
        // must agree, since RepackAndDecode writes the index into its headers and expects the rate
        // back.
        int rate, rateIndex, channels;
    } sources[] = {{44100, 4, 2}, {8000, 11, 1}, {96000, 0, 6}};
    for (const auto& source : sources) {
        SCOPED_TRACE(std::to_string(source.rate) + " Hz, " + std::to_string(source.channels) + " channels");
        std::string error;
        // Longer than the 0.25 used above, because RepackAndDecode needs 12 blocks even at 8000
        // Hz, where 1024 samples last 128 ms.
        const aactest::Stream made = aactest::MakeAdts(source.rate, source.channels, 2.0, &error);
        ASSERT_TRUE(error.empty()) << error;
        RepackAndDecode(Payloads(made), source.rate, source.rateIndex, source.channels);
    }
}

TEST(AacFraming, HeaderChecksGiveTheirCodes)
{
    // 20 payload bytes: a frame length of 27 keeps 0xFF out of the header's fifth byte, where it
    // would start a false sync word.
    const std::string zeros(20, '\0');
    struct Case
    {
        const char* name;
        AdtsOptions o;
        bool strict;
        int result;
    };
    auto with = [](auto change) {
        AdtsOptions o;
        change(o);
        return o;
    };
    // Layer and MPEG-2 profile are checked in strict mode and let through without it. Profile 3 is
    // reserved in MPEG-2 but not in MPEG-4, so it passes there even when strict. In the last row
    // lengthDelta is 6 - 27 = -21, which makes the length field of the 27-byte frame 6, less than
    // the header's own seven bytes.
    const Case cases[] = {
        {"index 12 (7350 Hz)", with([](AdtsOptions& o) { o.rateIndex = 12; }), true, 10},
        {"layer 1", with([](AdtsOptions& o) { o.layer = 1; }), true, 8},
        {"layer 1, not strict", with([](AdtsOptions& o) { o.layer = 1; }), false, 0},
        {"MPEG-2 with profile 3", with([](AdtsOptions& o) { o.id = 1, o.profile = 3; }), true, 9},
        {"MPEG-2 with profile 3, not strict", with([](AdtsOptions& o) { o.id = 1, o.profile = 3; }), false,
         0},
        {"MPEG-4 with profile 3", with([](AdtsOptions& o) { o.profile = 3; }), true, 0},
        {"frame length 6", with([](AdtsOptions& o) { o.lengthDelta = 6 - 27; }), true, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Codec codec;
        codec.Set(CODEC_PARAM_STRICT, c.strict);
        Expect({zeros}, 2);
        const std::string frame = Adts({zeros}, c.o);
        const Codec::Call call = codec.Decode(frame);
        EXPECT_EQ(call.result, c.result);
        // A refused frame is consumed too, so the next call does not meet the same header again.
        EXPECT_EQ(call.consumed, static_cast<int32_t>(frame.size()));
        EXPECT_EQ(TheOracle().taken, c.result == 0 ? 1 : 0);
    }
    // Seven bytes or fewer are never a frame.
    Codec codec;
    const Codec::Call call = codec.Decode(Adts({zeros}, {}).substr(0, 7));
    // Seven bytes are a header without payload. They stay unconsumed, so a caller can pass them
    // again with more data behind them.
    EXPECT_EQ(call.consumed, 0);
    EXPECT_EQ(call.pcmBytes, 0);
}

TEST(AacFraming, ResyncLimitsAndIncompleteFrames)
{
    const std::vector<std::string> blocks = Payloads(Stereo44());
    AdtsOptions other;
    other.rateIndex = 3;
    const std::string f0 = Adts({blocks[0]}, {});
    const std::string f1 = Adts({blocks[1]}, {});
    {
        SCOPED_TRACE("a first frame whose successor has another rate is skipped byte by byte");
        // Zero payloads hold no false sync words.
        const std::string zeros(20, '\0');
        Codec codec;
        codec.Set(CODEC_PARAM_MAX_FRAMES, 4);
        Expect({zeros, zeros}, 2);
        // The first frame's length leads to a header of another rate, so it is not accepted as a
        // start. The second is confirmed by the third, which has the same rate.
        const std::string input = Adts({zeros}, {}) + Adts({zeros}, other) + Adts({zeros}, other);
        const Codec::Call call = codec.Decode(input);
        EXPECT_EQ(call.consumed, static_cast<int32_t>(input.size()));
        EXPECT_EQ(call.result, 0);
        EXPECT_EQ(TheOracle().taken, 2);
        EXPECT_EQ(TheOracle().mismatches, 0);
        EXPECT_EQ(codec.Get(CODEC_INFO_SAMPLE_RATE), 48000);
    }
    {
        SCOPED_TRACE("a frame cut off stays for the next call");
        Codec codec;
        codec.Set(CODEC_PARAM_MAX_FRAMES, 4);
        Expect({blocks[0], blocks[1]}, 2);
        const std::string input = f0 + f1;
        // f1 loses its last three bytes but keeps its header, so f0 still has a matching successor
        // and decodes.
        Codec::Call call = codec.Decode(input.substr(0, input.size() - 3));
        EXPECT_EQ(call.consumed, static_cast<int32_t>(f0.size()));
        // Code 4 tells of a frame the input ends in, as opposed to 5, where the limit stopped the
        // call before a further frame.
        EXPECT_EQ(call.result, 4);
        EXPECT_EQ(Serials(call, 2), std::vector<int>{1});
        // f1 is passed from its first byte, which works only because the call before did not
        // consume the part it saw.
        call = codec.Decode(f1);
        EXPECT_EQ(call.consumed, static_cast<int32_t>(f1.size()));
        EXPECT_EQ(call.result, 0);
        EXPECT_EQ(Serials(call, 2), std::vector<int>{2});
    }
    {
        SCOPED_TRACE("frame limit 4 over six frames");
        Codec codec;
        codec.Set(CODEC_PARAM_MAX_FRAMES, 4);
        Expect(std::vector<std::string>(blocks.begin(), blocks.begin() + 6), 2);
        std::string input;
        std::vector<size_t> starts;
        for (int i = 0; i < 6; ++i) {
            starts.push_back(input.size());
            input += Adts({blocks[i]}, {});
        }
        const Codec::Call call = codec.Decode(input);
        EXPECT_EQ(call.consumed, static_cast<int32_t>(starts[4]));
        EXPECT_EQ(call.result, 5);
        EXPECT_EQ(Serials(call, 2), (std::vector<int>{1, 2, 3, 4}));
    }
    {
        SCOPED_TRACE("frame limit 0 decodes no frame");
        Codec codec;
        codec.Set(CODEC_PARAM_MAX_FRAMES, 0);
        Expect({blocks[0], blocks[1]}, 2);
        for (int call = 0; call < 2; ++call) {
            const Codec::Call c = codec.Decode(f0 + f1);
            EXPECT_EQ(c.result, 5);
            EXPECT_EQ(c.consumed, 0);
            EXPECT_TRUE(c.pcm.empty());
        }
        EXPECT_EQ(TheOracle().taken, 0);
    }
    {
        SCOPED_TRACE("frame limit 0 with the scan flag: every frame parsed");
        Codec codec;
        codec.Set(CODEC_PARAM_SCAN, 1);
        codec.Set(CODEC_PARAM_MAX_FRAMES, 0);
        Expect({blocks[0], blocks[1]}, 2);
        const Codec::Call c = codec.Decode(f0 + f1);
        // The scan flag lifts the frame limit, so 0 no longer means that no frame is read, and
        // code 5 does not come.
        EXPECT_EQ(c.result, 0);
        EXPECT_EQ(c.consumed, static_cast<int32_t>(f0.size() + f1.size()));
        EXPECT_EQ(TheOracle().taken, 2);
    }
    {
        SCOPED_TRACE("frame limit 1 and a frame of four blocks: the frame decodes whole");
        Codec codec;
        codec.Set(CODEC_PARAM_MAX_FRAMES, 1);
        // f1's block is not on the list, as the call has to end before it. The limit counts
        // frames, not blocks, so all four blocks of the first frame come out at limit 1.
        Expect(std::vector<std::string>(blocks.begin(), blocks.begin() + 4), 2);
        const std::string four = Adts(std::vector<std::string>(blocks.begin(), blocks.begin() + 4), {});
        const Codec::Call c = codec.Decode(four + f1);
        EXPECT_EQ(c.consumed, static_cast<int32_t>(four.size()));
        EXPECT_EQ(Serials(c, 2), (std::vector<int>{1, 2, 3, 4}));
    }
    {
        SCOPED_TRACE("a block's CRC word cut off");
        AdtsOptions crc;
        crc.crc = true;
        // Lowers the length field by the two bytes that resize removes, so the frame looks whole
        // and only the second block's CRC word is missing. Without it the frame would count as cut
        // off and wait for more data.
        crc.lengthDelta = -2;
        std::string frame = Adts({blocks[0], blocks[1]}, crc);
        frame.resize(frame.size() - 2);
        Codec codec;
        Expect({blocks[0], blocks[1]}, 2);
        const Codec::Call call = codec.Decode(frame);
        EXPECT_EQ(call.result, 7);
        EXPECT_EQ(call.consumed, static_cast<int32_t>(frame.size()));
        EXPECT_EQ(Serials(call, 2), (std::vector<int>{1, 2}));
    }
}

TEST(AacFraming, CorruptFramesAndScanMode)
{
    const std::vector<std::string> blocks = Payloads(Stereo44());
    std::string input;
    std::vector<int32_t> ends;
    for (int i = 0; i < 3; ++i) {
        input += Adts({blocks[i]}, {});
        ends.push_back(static_cast<int32_t>(input.size()));
    }
    {
        SCOPED_TRACE("a corrupt frame first in its call keeps its code");
        Codec codec;
        Expect(std::vector<std::string>(blocks.begin(), blocks.begin() + 3), 2);
        TheOracle().failWith = 34;
        const Codec::Call call = codec.Decode(input);
        EXPECT_EQ(call.result, 34);
        EXPECT_EQ(call.consumed, ends[0]) << "dropped; the frame limit stops at the next frame";
        EXPECT_TRUE(call.pcm.empty());
    }
    {
        SCOPED_TRACE("after good PCM a corrupt frame ends the call with that PCM and result 0");
        Codec codec;
        codec.Set(CODEC_PARAM_MAX_FRAMES, 4);
        Expect(std::vector<std::string>(blocks.begin(), blocks.begin() + 3), 2);
        // The oracle fails the second block it is given.
        Codec::Call call;
        struct Second
        {
            static int Block(AacDecoder* d, TmxCheckedBits* b, AacCodec* c, AacStreamInfo* i)
            {
                // Counts blocks over both calls of this case and is never set back, so the third
                // block, decoded in the second call, passes.
                static int blocks = 0;
                if (++blocks == 2)
                    TheOracle().failWith = 36;
                return aactest::OracleBlock(d, b, c, i);
            }
        };
        AacSetBlockDecoder(codec.handle, &Second::Block);
        call = codec.Decode(input);
        EXPECT_EQ(call.result, 0);
        // The corrupt frame is consumed with the good one before it; its code 36 is not reported
        // in this call, as the PCM goes out with 0.
        EXPECT_EQ(call.consumed, ends[1]);
        EXPECT_EQ(Serials(call, 2), std::vector<int>{1});
        call = codec.Decode(input.substr(ends[1]));
        EXPECT_EQ(call.result, 0);
        // The failed block took no serial number, so the third frame's PCM carries 2.
        EXPECT_EQ(Serials(call, 2), std::vector<int>{2});
    }
    {
        SCOPED_TRACE("a block that reads past its frame gives 34, the reader having taken zeros");
        Codec codec;
        // The frame is whole, but the expected block is 12 bytes longer than its payload, which
        // makes the oracle read beyond the frame's end.
        Expect({blocks[0] + "past the end"}, 2);
        const Codec::Call call = codec.Decode(input.substr(0, ends[0]));
        EXPECT_EQ(call.result, 34);
        EXPECT_EQ(call.consumed, ends[0]);
        EXPECT_TRUE(call.pcm.empty());
    }
    {
        SCOPED_TRACE("scan mode: every frame parsed, no PCM");
        Codec codec;
        codec.Set(CODEC_PARAM_SCAN, 1);
        // A limit of 1 must not matter here: all three frames go through in one call.
        codec.Set(CODEC_PARAM_MAX_FRAMES, 1);
        Expect(std::vector<std::string>(blocks.begin(), blocks.begin() + 3), 2);
        const Codec::Call call = codec.Decode(input);
        EXPECT_EQ(call.consumed, ends[2]);
        EXPECT_EQ(call.result, 0);
        EXPECT_EQ(call.pcmBytes, 0);
        EXPECT_TRUE(call.pcm.empty());
        EXPECT_EQ(TheOracle().taken, 3);
        EXPECT_EQ(codec.Get(CODEC_INFO_SAMPLE_RATE), 44100);
        EXPECT_EQ(codec.Get(CODEC_INFO_CHANNELS), 2);
    }
}

TEST(AacFraming, AdifHeaderAndBlocksAcrossCalls)
{
    const std::vector<std::string> blocks = Payloads(Stereo44());
    aactest::AdifOptions commented;
    commented.commentBytes = 10;
    const std::string header = aactest::AdifHeader(commented);
    // The ten comment bytes close the header at bytes 14 to 23, so the cut at 18 below falls among
    // them.
    ASSERT_EQ(header.size(), 24u);
    Codec codec(TAAC_FORMAT_ADIF);
    codec.Set(CODEC_PARAM_MAX_FRAMES, 4);
    Expect({blocks[0], blocks[1]}, 2);
    // A header cut off inside its program config element is taken again with more data.
    Codec::Call call = codec.Decode(std::string(5, 'x') + header.substr(0, 18));
    // The junk before the header is dropped, while the header's first 18 bytes stay for the next
    // call.
    EXPECT_EQ(call.consumed, 5);
    EXPECT_EQ(codec.Get(CODEC_INFO_SAMPLE_RATE), 0);
    // A block cut off by the end of the input: consumed up to it, decoded when it is whole.
    const std::string whole = std::string(5, 'x') + header + blocks[0] + blocks[1];
    // Starts at the header, and the length of whole.size() - 10 leaves off the last five bytes of
    // the second block: five for the skipped start and five for the cut.
    call = codec.Decode(whole.substr(5, whole.size() - 10));
    EXPECT_EQ(call.consumed, static_cast<int32_t>(header.size() + blocks[0].size()));
    EXPECT_EQ(Serials(call, 2), std::vector<int>{1});
    EXPECT_EQ(codec.Get(CODEC_INFO_SAMPLE_RATE), 44100) << "from the program config element";
    // No header this time: the codec keeps what it took from it, and the block is passed from its
    // first byte.
    call = codec.Decode(blocks[1]);
    EXPECT_EQ(call.consumed, static_cast<int32_t>(blocks[1].size()));
    EXPECT_EQ(Serials(call, 2), std::vector<int>{2});
    EXPECT_EQ(TheOracle().mismatches, 0);
}
