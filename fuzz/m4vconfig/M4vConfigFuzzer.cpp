// Fuzz target of the MPEG-4 / H.263 syntax layer. The first byte chooses the entry. Even: the
// configuration parser on the rest. Odd: a decoder is initialised in MPEG-4 mode (bit 1 set; the
// configuration is the rest up to a length given by the second byte) or in H.263 mode (the size
// from the second and third bytes), then the VOP, short-header, GOB, slice and video packet
// readers, the marker searches and the VLC readers run over the rest until it is used up. No
// crash, no read outside the input, no hang, and every size allocated from is checked.
#include "media/vidora/codecs/mpeg4/M4vConfig.h"
#include "media/vidora/codecs/mpeg4/M4vDecoder.h"
#include "media/vidora/codecs/mpeg4/M4vTcoef.h"
#include "media/vidora/codecs/mpeg4/M4vVlc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void RunReaders(M4vDecoderState* s, const uint8_t* data, int32_t length, uint8_t plan)
{
    M4vBitsInit(s->bits, data, length);
    for (int step = 0; step < 4096 && !M4vBitsAtEnd(s->bits); ++step) {
        const int32_t before = s->bits->bitCount;
        int32_t first = 0;
        int size = 0;
        switch ((plan + step) % 13) {
            case 0:
                M4vReadVopHeader(s, s->current, 0);
                break;
            case 1:
                M4vReadShortHeader(s, s->current);
                break;
            case 2:
                M4vReadGobHeader(s);
                break;
            case 3:
                Check(M4vReadSliceHeader(s, &first) != 0 || (first >= 0 && first < s->mbTotal));
                break;
            case 4:
                Check(M4vReadVideoPacketHeader(s, &first) != 0 || (first >= 0 && first < s->mbTotal));
                break;
            case 5:
                M4vFindResyncMarker(s->bits, 17);
                break;
            case 6:
                M4vFindMotionMarker(s->bits);
                break;
            case 7:
                M4vFindDCMarker(s->bits);
                break;
            case 8:
                M4vFindGobStartCode(s->bits);
                break;
            case 9:
                M4vReadMcbpcInterLong(s->bits), M4vReadCbpy(s->bits, step & 1);
                break;
            case 10:
                M4vReadDcSize(s->bits, step % 6, &size), M4vReadMcbpcIntra(s->bits);
                break;
            case 11: {
                // A coefficient event of every reader: a magnitude of 1 to 2047, last 0 or 1.
                M4vCoefEvent event;
                if (M4vTcoefReaderFor(M4vCoefReader(step % 8))(s->bits, &event) == 0)
                    Check(event.level >= 1 && event.level <= 2047 && (event.last | 1) == 1 && event.run >= 0);
                int code = 0;
                Check(M4vReadMvdCode(s->bits, &code) == 0 ? code >= -32 && code <= 32 : code == -1);
                break;
            }
            default:
                M4vBitsNextStartCode(s->bits);
                break;
        }
        // The geometry never exceeds the maps.
        Check(s->mbPerRow <= s->allocatedMbPerRow && s->mbTotal <= s->allocatedMbTotal);
        if (s->bits->bitCount == before)
            M4vBitsRead(s->bits, 8);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    // Copies of exactly the input's length, so that any read past them is caught.
    if (!(data[0] & 1)) {
        std::vector<uint8_t> config(data + 1, data + size);
        int32_t cw = 0, ch = 0, w = 0, h = 0;
        if (M4vGetConfigInfo(config.data(), int32_t(config.size()), &cw, &ch, &w, &h) == 0)
            Check(cw >= w && ch >= h && cw % 16 == 0 && ch % 16 == 0 && cw - w < 16 && ch - h < 16);
        return 0;
    }
    M4vDecControl control;
    const bool mpeg4 = (data[0] & 2) != 0;
    std::vector<uint8_t> config;
    std::vector<uint8_t> rest;
    int32_t width = 0, height = 0;
    if (mpeg4) {
        const size_t n = std::min<size_t>(data[1], size - 2);
        config.assign(data + 2, data + 2 + n);
        rest.assign(data + 2 + n, data + size);
        int32_t cw = 0, ch = 0;
        M4vGetConfigInfo(config.data(), int32_t(config.size()), &cw, &ch, &width, &height);
    } else {
        width = 16 * (1 + data[1] % 88);
        height = 16 * (1 + data[2] % 72);
        rest.assign(data + 3, data + size);
    }
    const uint8_t* buffers[1] = {config.data()};
    const int32_t lengths[1] = {int32_t(config.size())};
    if (!M4vInitDecoder(&control, buffers, lengths, 1, width, height, mpeg4 ? 1 : 0)) {
        Check(control.state == nullptr);
        return 0;
    }
    std::vector<uint8_t> planes(size_t(control.pictureArea) * 3 / 2);
    M4vSetReference(&control, planes.data());
    control.state->current->y = planes.data();
    RunReaders(control.state, rest.data(), int32_t(rest.size()), data[0] >> 2);
    M4vReleaseDecoder(&control);
    Check(control.state == nullptr);
    return 0;
}
