// Decoder set-up and the header readers: VOLs that are taken or refused (ffmpeg's and synthetic
// ones), VOP headers, H.263 picture headers with the geometry the maps allow, and the GOB, slice
// and video packet headers.
#include "media/vidora/codecs/mpeg4/M4vConfig.h"
#include "media/vidora/codecs/mpeg4/M4vDecoder.h"
#include "tests/media/vidora/codecs/mpeg4/M4vTestStreams.h"

#include <gtest/gtest.h>

#include <memory>

using m4vtest::BitWriter;

namespace {

// A decoder initialised on `config` (MPEG-4 mode) or for `width` x `height` (H.263 mode).
class Decoder
{
public:
    // Several tests pass a temporary vector as the configuration, so nothing may read those bytes
    // after this constructor returns. In H.263 mode the vector is empty and its length is 0, and
    // the size comes from width and height alone.
    Decoder(const std::vector<uint8_t>& config, int mode, int width, int height)
    {
        const uint8_t* buffers[1] = {config.data()};
        const int32_t lengths[1] = {int32_t(config.size())};
        ok = M4vInitDecoder(&control, buffers, lengths, 1, width, height, mode) == 1;
    }
    // Runs for refused configurations too, so the release has to accept a control whose
    // initialisation failed.
    ~Decoder() { M4vReleaseDecoder(&control); }
    // Usable only while ok is true: a refused set-up leaves the pointer null, which is why the
    // tests assert ok before calling it.
    M4vDecoderState* State() { return control.state; }
    // Reads the H.263 picture header at the start of `data`.
    int Picture(const std::vector<uint8_t>& data)
    {
        // The reader starts afresh on each call while the rest of the state stays, so a test can
        // feed several pictures to one decoder and see how the earlier one limits the later.
        M4vBitsInit(State()->bits, data.data(), int32_t(data.size()));
        return M4vReadShortHeader(State(), State()->current);
    }

    M4vDecControl control;
    bool ok = false;
};

// The bytes before the first VOP: the configuration the MP4 sample entry carries.
std::vector<uint8_t> ConfigOf(const std::vector<uint8_t>& stream)
{
    return std::vector<uint8_t>(stream.begin(), stream.begin() + m4vtest::FindStartCode(stream, 0xB6));
}

// 176 x 144 gives 11 x 9 = 99 macroblocks and an area of 25344 samples. The second decoder checks
// where the planes of a reference picture lie.
TEST(M4vHeaders, H263InitialisationGeometry)
{
    Decoder d({}, 0, 176, 144);
    ASSERT_TRUE(d.ok);
    M4vDecoderState* s = d.State();
    EXPECT_EQ(s->shortHeader, 1);
    EXPECT_EQ(s->mbPerRow, 11);
    EXPECT_EQ(s->mbPerColumn, 9);
    EXPECT_EQ(s->mbTotal, 99);
    EXPECT_EQ(s->maxPictureArea, 25344);
    EXPECT_EQ(M4vIsMpeg4(&d.control), 0);
    std::vector<uint8_t> planes(112 * 80 * 3 / 2 + 176 * 144 * 3 / 2);
    Decoder custom({}, 0, 112, 80);
    ASSERT_TRUE(custom.ok);
    M4vSetReference(&custom.control, planes.data());
    M4vPicture* ref = custom.State()->reference;
    // 112 x 80 = 8960 luma samples come first, then 56 x 40 = 2240 of U, so V starts at 11200.
    EXPECT_EQ(ref->u - ref->y, 8960);
    EXPECT_EQ(ref->v - ref->y, 11200);
    // The vector starts out as zeros, so 16 in the last luma sample and 128 in the chroma planes
    // show that setting the reference painted it black.
    EXPECT_EQ(ref->y[8959], 16);
    EXPECT_EQ(ref->u[0], 128);
    EXPECT_EQ(ref->v[2239], 128);
}

TEST(M4vHeaders, FfmpegSimpleProfileVolsAreTaken)
{
    for (const char* size : {"352x288", "176x144", "100x72"}) {
        std::string error;
        // Without B-pictures and with an intra picture every second one, the three VOPs must be I,
        // P, I.
        const auto stream = m4vtest::Encode(size, "mpeg4", "m4v", {"-bf", "0", "-g", "2"}, 3, &error);
        ASSERT_FALSE(stream.empty()) << error;
        int32_t cw = 0, ch = 0, w = 0, h = 0;
        ASSERT_EQ(M4vGetConfigInfo(stream.data(), int32_t(stream.size()), &cw, &ch, &w, &h), 0);
        Decoder d(ConfigOf(stream), 1, w, h);
        ASSERT_TRUE(d.ok) << size;
        M4vDecoderState* s = d.State();
        EXPECT_EQ(M4vIsMpeg4(&d.control), 1);
        EXPECT_EQ(s->displayWidth, w);
        EXPECT_EQ(s->displayHeight, h);
        // Each division drops its remainder before the product: 100x72 padded to 112 x 80 gives 7
        // * 5 = 35 macroblocks.
        EXPECT_EQ(s->mbTotal, cw / 16 * (ch / 16));
        EXPECT_EQ(s->intraReader, M4vCoefReader::kMpeg4Intra);
        // The VOP headers: I, P, I with the -g 2 pattern.
        M4vBitsInit(s->bits, stream.data(), int32_t(stream.size()));
        // The -1 entries cannot be mistaken for a coding type that was read.
        int types[3] = {-1, -1, -1};
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(M4vBitsNextStartCode(s->bits), 0);
            // Steps over the start codes of the configuration until a VOP (0x1B6) or a group of
            // VOPs (0x1B3). It stops at the group too, because the header reader is expected to
            // get through it to the VOP behind.
            while (true) {
                uint32_t code = 0;
                M4vBitsShow32(s->bits, &code);
                if (code == 0x1B6 || code == 0x1B3)
                    break;
                // The 32 bits were only looked at. Without consuming a byte, the next search would
                // find the same start code again and the loop would not end.
                M4vBitsRead(s->bits, 8);
                ASSERT_EQ(M4vBitsNextStartCode(s->bits), 0);
            }
            ASSERT_EQ(M4vReadVopHeader(s, s->current, 0), 0) << size << " " << i;
            types[i] = s->current->codingType;
            EXPECT_GT(s->current->quantiser, 0);
            EXPECT_EQ(s->current->coded, 1);
        }
        EXPECT_EQ(types[0], 0);
        EXPECT_EQ(types[1], 1);
        EXPECT_EQ(types[2], 0);
    }
}

// The configuration stops before the first VOP, so the refusal has to come from the set-up itself,
// not from reading a picture.
TEST(M4vHeaders, FfmpegAdvancedVolsAreRefused)
{
    const QStringList refused[] = {
        {"-flags", "+qpel"}, {"-mpeg_quant", "1"}, {"-flags", "+ildct"}, {"-bf", "2"}};
    for (const QStringList& options : refused) {
        std::string error;
        const auto stream = m4vtest::Encode("176x144", "mpeg4", "m4v", options, 3, &error);
        // Keeps an encoder that failed to run from passing as a refused stream.
        ASSERT_FALSE(stream.empty()) << error;
        Decoder d(ConfigOf(stream), 1, 176, 144);
        EXPECT_FALSE(d.ok) << options.join(' ').toStdString();
        EXPECT_EQ(d.control.state, nullptr);
    }
}

TEST(M4vHeaders, SyntheticVols)
{
    struct Case
    {
        const char* name;
        // Lambdas without captures convert to a plain function pointer, so each row can hold the
        // one deviation it makes from the default VOL.
        void (*change)(m4vtest::Vol*);
        bool taken;
    } cases[] = {{"plain", [](m4vtest::Vol*) {}, true},
                 {"version 2", [](m4vtest::Vol* v) { v->verid = 2; }, true},
                 {"type from profile 8", [](m4vtest::Vol* v) { v->objectType = 0, v->profile = 8; }, true},
                 {"type from profile 9", [](m4vtest::Vol* v) { v->objectType = 0, v->profile = 9; }, false},
                 {"advanced simple", [](m4vtest::Vol* v) { v->objectType = 17; }, false},
                 {"interlaced", [](m4vtest::Vol* v) { v->interlaced = 1; }, false},
                 {"obmc", [](m4vtest::Vol* v) { v->obmcDisable = 0; }, false},
                 {"sprites", [](m4vtest::Vol* v) { v->sprite = 1; }, false},
                 {"sprites, version 2", [](m4vtest::Vol* v) { v->verid = 2, v->sprite = 2; }, false},
                 {"not 8 bit", [](m4vtest::Vol* v) { v->not8Bit = 1; }, false},
                 {"mpeg quantisation", [](m4vtest::Vol* v) { v->quantType = 1; }, false},
                 {"binary shape", [](m4vtest::Vol* v) { v->shape = 1; }, false},
                 {"resolution 0", [](m4vtest::Vol* v) { v->resolution = 0; }, false},
                 {"no samples", [](m4vtest::Vol* v) { v->width = 0; }, false},
                 {"too wide", [](m4vtest::Vol* v) { v->width = 8000; }, false}};
    // Rows with object type 0 show the type being taken from the profile instead: 8 is accepted
    // and 9 refused. The width 8000 still fits the VOL's 13-bit field, so that row tests the
    // decoder's own limit.
    for (const Case& c : cases) {
        m4vtest::Vol vol;
        c.change(&vol);
        // Width and height are 0, so the size can only come from the VOL.
        Decoder d(m4vtest::WriteVol(vol), 1, 0, 0);
        EXPECT_EQ(d.ok, c.taken) << c.name;
    }
    // The time increment needs enough bits for 0 to resolution - 1: 29 takes 5 bits and 29999
    // takes 15. Resolution 1 leaves only the value 0 but still takes one bit.
    struct Width
    {
        int resolution, bits;
    } widths[] = {{1, 1}, {30, 5}, {30000, 15}, {65535, 16}};
    for (const Width& w : widths) {
        m4vtest::Vol vol;
        vol.resolution = w.resolution;
        Decoder d(m4vtest::WriteVol(vol), 1, 0, 0);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.State()->layers[0]->timeIncrementWidth, w.bits) << w.resolution;
    }
    m4vtest::Vol rvlc;
    rvlc.dataPartitioned = 1;
    // The VOL carries this flag only when data partitioning is on, so the two are set together.
    rvlc.reversibleVlc = 1;
    rvlc.resyncDisable = 1;
    Decoder d(m4vtest::WriteVol(rvlc), 1, 0, 0);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.State()->intraReader, M4vCoefReader::kRvlcIntra);
    EXPECT_EQ(d.State()->interReader, M4vCoefReader::kRvlcInter);
    // The flag was written as 1 but must come out as 0 for this data-partitioned layer.
    EXPECT_EQ(d.State()->layers[0]->resyncMarkerDisabled, 0);
}

TEST(M4vHeaders, ShortHeaderInMpeg4ModeTakesTheAdoptedSize)
{
    // A configuration that is an H.263 picture header: without a size from the instance the
    // decoder adopts 176 x 144, and QCIF pictures are taken.
    const auto stream = m4vtest::Encode("176x144", "h263", "h263", {}, 1);
    ASSERT_FALSE(stream.empty());
    Decoder d(stream, 1, 0, 0);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.State()->shortHeader, 1);
    EXPECT_EQ(d.State()->maxPictureArea, 25344);
    // The same bytes served as configuration a moment ago; now they are read as the first picture.
    EXPECT_EQ(d.Picture(stream), 0);
}

TEST(M4vHeaders, FfmpegH263PictureHeaders)
{
    struct Case
    {
        const char* codec;
        const char* size;
        QStringList options;
        int width, height;
        bool custom;
    } cases[] = {{"h263", "128x96", {}, 128, 96, false},
                 {"h263", "176x144", {}, 176, 144, false},
                 {"h263", "352x288", {}, 352, 288, false},
                 {"h263", "704x576", {}, 704, 576, false},
                 {"h263", "1408x1152", {}, 1408, 1152, false},
                 {"h263p", "100x72", {}, 100, 72, true},
                 {"h263p", "112x80", {}, 112, 80, true},
                 {"h263p", "352x288", {"-flags", "+aic+loop", "-structured_slices", "1"}, 352, 288, false}};
    for (const Case& c : cases) {
        std::string error;
        const auto stream = m4vtest::Encode(c.size, c.codec, "h263", c.options, 1, &error);
        ASSERT_FALSE(stream.empty()) << error;
        // A new decoder for each row, because the initial size fixes the largest picture it takes.
        Decoder d({}, 0, c.width, c.height);
        ASSERT_TRUE(d.ok);
        ASSERT_EQ(d.Picture(stream), 0) << c.codec << " " << c.size;
        M4vDecoderState* s = d.State();
        EXPECT_EQ(s->displayWidth, c.width) << c.size;
        EXPECT_EQ(s->displayHeight, c.height) << c.size;
        // Rounds up to whole macroblocks: 100x72 gives 115 / 16 = 7 columns and 87 / 16 = 5 rows.
        EXPECT_EQ(s->mbTotal, (c.width + 15) / 16 * ((c.height + 15) / 16)) << c.size;
        EXPECT_EQ(s->current->codingType, 0);
        EXPECT_GT(s->current->quantiser, 0);
        if (c.custom) {
            // Both custom sizes have 35 macroblocks, and addresses 0 to 34 need 6 bits.
            EXPECT_EQ(s->mbAddressWidth, 6) << c.size;  // 35 macroblocks
        }
        if (!c.options.isEmpty()) {
            EXPECT_EQ(s->advancedIntra, 1);
            EXPECT_EQ(s->deblocking, 1);
            EXPECT_EQ(s->sliceStructured, 1);
        }
    }
    // A QCIF decoder takes sub-QCIF and QCIF pictures, not CIF ones.
    Decoder qcif({}, 0, 176, 144);
    ASSERT_TRUE(qcif.ok);
    EXPECT_EQ(qcif.Picture(m4vtest::Encode("128x96", "h263", "h263", {}, 1)), 0);
    // CIF has 101376 samples against the 25344 this decoder was set up for.
    EXPECT_EQ(qcif.Picture(m4vtest::Encode("352x288", "h263", "h263", {}, 1)), 1);
}

// Unlike the MPEG-4 refusals, the set-up succeeds here: these options appear first in the picture
// header, so reading that header returns 1.
TEST(M4vHeaders, PlusTypeOptionsOutsideTheDecoderAreRefused)
{
    const QStringList refused[] = {{"-umv", "1"}, {"-aiv", "1"}, {"-obmc", "1"}};
    for (const QStringList& options : refused) {
        std::string error;
        const auto stream = m4vtest::Encode("176x144", "h263p", "h263", options, 1, &error);
        ASSERT_FALSE(stream.empty()) << error;
        Decoder d({}, 0, 176, 144);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.Picture(stream), 1) << options.join(' ').toStdString();
    }
}

// An H.263 PLUSPTYPE picture header with a custom format of the given indications.
std::vector<uint8_t> CustomPicture(int pwi, int phi, int type = 0)
{
    BitWriter w;
    w.Put(0x20, 22).Put(0, 8).Bits("10 000").Put(7, 3).Put(1, 3).Put(6, 3).Bits("0 000 000 000 0 1000");
    w.Put(uint32_t(type), 3)
        .Bits("0 0 0 001 0")
        .Put(2, 4)
        .Put(uint32_t(pwi), 9)
        .Put(1, 1)
        .Put(uint32_t(phi), 9);
    w.Put(8, 5).Put(0, 1).Put(0, 16);  // PQUANT, no PEI
    return w.Data();
}

TEST(M4vHeaders, CustomSizesAgainstTheMapsAllocated)
{
    Decoder custom({}, 0, 100, 72);
    ASSERT_TRUE(custom.ok);
    // The initial size itself, though not a multiple of 16: the limit is the padded area.
    ASSERT_EQ(custom.Picture(CustomPicture(24, 18)), 0);
    EXPECT_EQ(custom.State()->displayWidth, 100);
    EXPECT_EQ(custom.State()->width, 112);
    EXPECT_EQ(custom.State()->mbTotal, 35);
    EXPECT_EQ(custom.State()->mbAddressWidth, 6);
    // Pictures whose area fits but whose columns or macroblocks exceed the maps.
    Decoder qcif({}, 0, 176, 144);
    ASSERT_TRUE(qcif.ok);
    // 352 x 64 is 22528 samples and 88 macroblocks, both within QCIF's 25344 and 99, but its 22
    // columns exceed the 11 allowed.
    EXPECT_EQ(qcif.Picture(CustomPicture(352 / 4 - 1, 64 / 4)), 1);
    // Maps sized from the padded initial size: a 16 x 496 picture on a 100 x 80 decoder has 31 of
    // its 35 macroblocks; 128 x 64 has the area but eight columns against seven.
    Decoder padded({}, 0, 100, 80);
    ASSERT_TRUE(padded.ok);
    EXPECT_EQ(padded.State()->mbTotal, 35);
    EXPECT_EQ(padded.Picture(CustomPicture(16 / 4 - 1, 496 / 4)), 0);
    EXPECT_EQ(padded.State()->mbTotal, 31);
    EXPECT_EQ(padded.Picture(CustomPicture(128 / 4 - 1, 64 / 4)), 1);
    // A P picture larger than the one before it.
    Decoder cif({}, 0, 352, 288);
    ASSERT_TRUE(cif.ok);
    ASSERT_EQ(cif.Picture(CustomPicture(43, 36)), 0);
    EXPECT_EQ(cif.Picture(CustomPicture(87, 72, 1)), 1);
}

TEST(M4vHeaders, GobSliceAndVideoPacketHeaders)
{
    Decoder d({}, 0, 176, 144);
    ASSERT_TRUE(d.ok);
    M4vDecoderState* s = d.State();
    // Writes the 17-bit marker, the group number, frame id 2 and the quantiser, then a byte of
    // ones standing for macroblock data.
    auto gob = [&](int gn, int quant) {
        BitWriter w;
        w.Put(1, 17).Put(uint32_t(gn), 5).Put(2, 2).Put(uint32_t(quant), 5).Put(0xFF, 8);
        const auto data = w.Data();
        M4vBitsInit(s->bits, data.data(), int32_t(data.size()));
        return M4vReadGobHeader(s);
    };
    EXPECT_EQ(gob(3, 9), 0);
    EXPECT_EQ(s->current->gobNumber, 3);
    EXPECT_EQ(s->current->gobFrameId, 2);
    EXPECT_EQ(s->current->quantiser, 9);
    // Numbers 31 and 0 belong to the end-of-sequence and picture start codes, so the result is 3,
    // apart from the 1 given for a bad GOB header.
    EXPECT_EQ(gob(31, 9), 3);
    EXPECT_EQ(gob(0, 9), 3);
    EXPECT_EQ(gob(3, 0), 1);
    EXPECT_EQ(gob(9, 4), 1);  // beyond the nine GOBs of QCIF

    BitWriter slice;
    slice.Put(0x7, 3).ZeroAlign().Put(1, 17).Put(1, 1).Put(40, 7).Put(6, 5).Put(1, 1).Put(1, 2).Put(0, 8);
    M4vBitsInit(s->bits, slice.Data().data(), int32_t(slice.Data().size()));
    // Leaves the reader in the middle of a byte, so the slice reader has to skip the zero stuffing
    // itself to reach the marker.
    M4vBitsRead(s->bits, 3);
    // No picture header was read on this decoder, so the width is set by hand to match the 7 bits
    // written for address 40.
    s->mbAddressWidth = 7;
    int32_t first = -1;
    EXPECT_EQ(M4vReadSliceHeader(s, &first), 0);
    EXPECT_EQ(first, 40);
    EXPECT_EQ(s->current->quantiser, 6);

    // MPEG-4 video packets in an I picture: the marker after stuffing, the macroblock number, the
    // quantiser; a number beyond the picture continues after the current macroblock.
    s->current->codingType = 0;
    // An H.263 set-up has read no VOL, so the precision is set to the 5 quantiser bits that
    // packet() writes.
    s->layers[0]->quantPrecision = 5;
    auto packet = [&](int number) {
        BitWriter w;
        w.Put(0x5, 3).Stuff().Put(1, 17).Put(uint32_t(number), 7).Put(12, 5).Put(0, 1).Put(0xFF, 8);
        const auto data = w.Data();
        M4vBitsInit(s->bits, data.data(), int32_t(data.size()));
        M4vBitsRead(s->bits, 3);
        int32_t at = -1;
        const int r = M4vReadVideoPacketHeader(s, &at);
        // Folds both outcomes into one number: the macroblock on success, otherwise the result
        // code negated.
        return r == 0 ? at : -r;
    };
    s->mbIndex = 20;
    EXPECT_EQ(packet(33), 33);
    EXPECT_EQ(s->current->quantiser, 12);
    // 120 lies beyond the last macroblock, 98, so the packet goes on at 20 + 1 = 21. This also
    // shows that the packet read before left mbIndex alone.
    EXPECT_EQ(packet(120), 21);
    // 0x7F is a whole byte of stuffing, a 0 and seven ones. The next 17 bits are all zero, so they
    // are no resync marker, and the reader returns 3.
    const uint8_t vop[] = {0x7F, 0x00, 0x00, 0x01, 0xB6, 0x10};  // stuffing, then the next VOP
    M4vBitsInit(s->bits, vop, sizeof vop);
    int32_t at = 0;
    EXPECT_EQ(M4vReadVideoPacketHeader(s, &at), 3);
}

TEST(M4vHeaders, VopWithQuantiserZeroIsRefused)
{
    m4vtest::Vol vol;
    Decoder d(m4vtest::WriteVol(vol), 1, 0, 0);
    ASSERT_TRUE(d.ok);
    M4vDecoderState* s = d.State();
    // An I VOP with time increment 7 in 5 bits, which must match the width the default VOL's
    // resolution gives. The 3 bits before the quantiser are the intra DC threshold.
    auto vop = [&](int quant, int coded) {
        BitWriter w;
        w.Put(0x000001B6, 32).Put(0, 2).Put(0, 1).Put(1, 1).Put(7, 5).Put(1, 1).Put(uint32_t(coded), 1);
        w.Put(0, 3).Put(uint32_t(quant), 5).Put(0, 16);
        const auto data = w.Data();
        M4vBitsInit(s->bits, data.data(), int32_t(data.size()));
        return M4vReadVopHeader(s, s->current, 0);
    };
    EXPECT_EQ(vop(4, 1), 0);
    EXPECT_EQ(s->current->timeIncrement, 7u);
    EXPECT_EQ(s->current->quantiser, 4);
    EXPECT_EQ(vop(0, 1), 1);
    EXPECT_EQ(vop(0, 0), 0);  // a not-coded VOP ends before the quantiser
    EXPECT_EQ(s->current->coded, 0);
}

}  // namespace
