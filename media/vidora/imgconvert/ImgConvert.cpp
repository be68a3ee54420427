/*
 * Turns YUV 4:2:0 pictures into RGB of a requested size by chaining plane shrinking or turning,
 * colour conversion, enlarging and pixel turning as needed. The setters for output size, type and
 * dithering run SelectKernels, which derives the geometry, picks function pointers and checks that
 * their sizes fit; Convert then runs the stored choice. The stages communicate through m_flags,
 * the crop and argument fields and one work buffer of four bytes per pixel. SetInSize merely
 * records the picture size, so Convert compares it with the size last selected for and reselects
 * when they differ.
 */
#include "media/vidora/imgconvert/ImgConvert.h"

#include "media/vidora/Common/TmxMemory.h"

#include <cstring>

namespace {

// Enlarging ratio code for one direction: target t against source s.
uint32_t EnlargeCode(int64_t t, int64_t s)
{
    // Each threshold is the midpoint between neighbouring ratios, so the nearest one wins and a
    // tie goes to the larger: 17/16 lies halfway between 1 and 9/8. For 320 to 480, 12 * 480 =
    // 5760 is not below 17 * 320 = 5440, but 8 * 480 = 3840 is below 13 * 320 = 4160, giving
    // 0x800, the 3/2 ratio. Integer products avoid rounding.
    if (16 * t < 17 * s)
        return 0x400;
    if (16 * t < 19 * s)
        return 0x500;
    if (24 * t < 31 * s)
        return 0x600;
    if (12 * t < 17 * s)
        return 0x700;
    if (8 * t < 13 * s)
        return 0x800;
    if (8 * t < 15 * s)
        return 0x900;
    if (8 * t < 17 * s)
        return 0xA00;
    if (8 * t < 19 * s)
        return 0xB00;
    if (4 * t < 11 * s)
        return 0xC00;
    return 0xD00;
}

// Codes rise with the ratio here as in EnlargeCode, which lets SelectGeometry take the smaller
// code of two directions as the smaller scale.
uint32_t ShrinkCode(int64_t t, int64_t s)
{
    // For 640 to 480, 16 * 480 = 7680 is at least 9 * 640 = 5760 but below 15 * 640 = 9600, so 3/4
    // is chosen. From 15/16 up the picture is cropped rather than scaled.
    if (16 * t < 9 * s)
        return 0x000;
    if (16 * t < 15 * s)
        return 0x200;
    return 0x400;
}

// d input pixels become l output pixels, and the multiple the fitting input run is rounded to.
struct Units
{
    int32_t d, l, multiple;
};

// Every scaling ratio has an even multiple, because a chroma sample covers two pixels in each
// direction. The default serves 0x400, where one pixel stays one pixel.
Units UnitsOf(uint32_t code)
{
    switch (code) {
        case 0x000:
            return {2, 1, 4};
        case 0x200:
            return {4, 3, 8};
        case 0x500:
            return {8, 9, 8};
        case 0x600:
            return {4, 5, 4};
        case 0x700:
            return {3, 4, 4};
        case 0x800:
            return {2, 3, 2};
        case 0x900:
            return {4, 7, 4};
        case 0xA00:
            return {1, 2, 2};
        case 0xB00:
            return {4, 9, 4};
        case 0xC00:
            return {2, 5, 2};
        case 0xD00:
            return {1, 3, 2};
        default:
            return {1, 1, 1};
    }
}

// Crop of one direction on a scaled path: none when the scaled source fits the target.
int32_t ScaledCrop(int32_t source, int32_t target, const Units& u)
{
    // Cross-multiplying compares source * l / d with the target without losing a fraction; 64 bits
    // keep the products from overflowing.
    if (int64_t(u.d) * target >= int64_t(u.l) * source)
        return 0;
    // The longest input run whose scaled length stays within the target, cut down to whole kernel
    // units. At 4/3 with source 640 and target 832, k = 3 * 832 / 4 = 624, already a multiple of
    // 4, so 16 surplus pixels are split between the two sides.
    int32_t k = static_cast<int32_t>(int64_t(u.d) * target / u.l);
    k -= k % u.multiple;
    return ImgHalfEven(source - k);
}

ImgPlaneKernel EnlargeKernel(uint32_t code)
{
    switch (code) {
        case 0x500:
            return UpscaleRgb32_9of8;
        case 0x600:
            return UpscaleRgb32_5of4;
        case 0x700:
            return UpscaleRgb32_4of3;
        case 0x800:
            return UpscaleRgb32_3of2;
        case 0x900:
            return UpscaleRgb32_7of4;
        case 0xA00:
            return UpscaleRgb32_2of1;
        case 0xB00:
            return UpscaleRgb32_9of4;
        case 0xC00:
            return UpscaleRgb32_5of2;
        case 0xD00:
            return UpscaleRgb32_3of1;
        default:
            return nullptr;
    }
}

// The RGB565 enlarging kernel of a ratio: dithered or not, turning (9/8, 5/4 and 4/3) or not. Null
// for dithered 9/4, which has none.
ImgPlaneKernel EnlargeKernel565(uint32_t code, uint32_t flags)
{
    const bool ccw = flags & ImgConvert::kTurnCcw;
    const bool cw = flags & ImgConvert::kTurnCw;
    // Only the ratios below 3/2 have turning variants. For the others SelectRgb16 turns the planes
    // beforehand and passes the flags with the turn bits removed.
    auto pick = [&](ImgPlaneKernel plain, ImgPlaneKernel left, ImgPlaneKernel right) {
        return ccw ? left : cw ? right : plain;
    };
    if (flags & ImgConvert::kDither) {
        switch (code) {
            case 0x500:
                return pick(UpscaleRgb565Dither_9of8, UpscaleRgb565Dither_9of8Ccw,
                            UpscaleRgb565Dither_9of8Cw);
            case 0x600:
                return pick(UpscaleRgb565Dither_5of4, UpscaleRgb565Dither_5of4Ccw,
                            UpscaleRgb565Dither_5of4Cw);
            case 0x700:
                return pick(UpscaleRgb565Dither_4of3, UpscaleRgb565Dither_4of3Ccw,
                            UpscaleRgb565Dither_4of3Cw);
            case 0x800:
                return UpscaleRgb565Dither_3of2;
            case 0x900:
                return UpscaleRgb565Dither_7of4;
            case 0xA00:
                return UpscaleRgb565Dither_2of1;
            case 0xC00:
                return UpscaleRgb565Dither_5of2;
            case 0xD00:
                return UpscaleRgb565Dither_3of1;
            default:
                return nullptr;
        }
    }
    switch (code) {
        case 0x500:
            return pick(UpscaleRgb565_9of8, UpscaleRgb565_9of8Ccw, UpscaleRgb565_9of8Cw);
        case 0x600:
            return pick(UpscaleRgb565_5of4, UpscaleRgb565_5of4Ccw, UpscaleRgb565_5of4Cw);
        case 0x700:
            return pick(UpscaleRgb565_4of3, UpscaleRgb565_4of3Ccw, UpscaleRgb565_4of3Cw);
        case 0x800:
            return UpscaleRgb565_3of2;
        case 0x900:
            return UpscaleRgb565_7of4;
        case 0xA00:
            return UpscaleRgb565_2of1;
        case 0xB00:
            return UpscaleRgb565_9of4;
        case 0xC00:
            return UpscaleRgb565_5of2;
        case 0xD00:
            return UpscaleRgb565_3of1;
        default:
            return nullptr;
    }
}

// Called only when kDownscale is set, so any code other than 0x000 means 3/4. The kernels turn
// while shrinking, hence a shrinking path needs no separate m_rotate.
ImgPlaneKernel ShrinkKernel(uint32_t code, uint32_t flags)
{
    const bool ccw = flags & ImgConvert::kTurnCcw;
    const bool cw = flags & ImgConvert::kTurnCw;
    if (code == 0x000)
        return ccw ? HalvePlaneCcw : cw ? HalvePlaneCw : HalvePlane;
    return ccw ? ShrinkPlane3of4Ccw : cw ? ShrinkPlane3of4Cw : ShrinkPlane3of4;
}

bool IsType(int32_t type)
{
    return type == 0x3101 || type == 0x3102 || type == 0x3104 || type == 0x3105;
}

// 4 x the larger pixel count: the work buffer's size for these sizes.
uint64_t WorkBytes(int64_t outPixels, int64_t inPixels)
{
    // Four bytes per pixel hold the widest intermediate word. They also cover three turned or
    // shrunk planes, which occupy at most one and a half bytes per input pixel.
    return 4 * static_cast<uint64_t>(outPixels > inPixels ? outPixels : inPixels);
}

}  // namespace

ImgConvert::ImgConvert() = default;

ImgConvert::~ImgConvert()
{
    TmxFreeSafe(&m_work);
}

int32_t ImgConvert::BytesPerPixel() const
{
    return m_type == 0x3104 || m_type == 0x3105 ? 2 : 4;
}

bool ImgConvert::SetInSize(int32_t width, int32_t height)
{
    // Odd sizes are refused because the chroma planes have half the width and height. Passing 0 as
    // the other count tests the input's own demand on the work buffer before m_inPixels is
    // narrowed to 32 bits.
    if ((width | height) & 1 || width < 0 || height < 0 ||
        WorkBytes(int64_t(width) * height, 0) > kTmxMaxAlloc) {
        // Zero sizes make Convert return 0 until a valid size is set, whatever selection is still
        // stored.
        m_inWidth = m_inHeight = 0;
        m_inPixels = 0;
        return false;
    }
    m_inWidth = width;
    m_inHeight = height;
    m_inPixels = static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
    return true;
}

bool ImgConvert::SetOutSize(int32_t width, int32_t height)
{
    // The buffer must serve the larger of output and input, so this depends on the input size
    // known now. A later, larger input is caught by Convert, which compares m_workSize again.
    const uint64_t needed = WorkBytes(int64_t(width) * height, m_inPixels);
    if ((width | height) & 1 || width < 0 || height < 0 || needed > kTmxMaxAlloc) {
        m_outWidth = m_outHeight = 0;
        return false;
    }
    // The buffer grows but is not reduced for smaller sizes; a sufficient one is cleared and
    // reused.
    if (needed > m_workSize) {
        TmxFreeSafe(&m_work);
        // The recorded size is zeroed before allocating, so a failed allocation cannot leave a
        // size that belongs to freed memory.
        m_workSize = 0;
        m_work = static_cast<uint8_t*>(TmxMallocz(needed));
        if (!m_work) {
            m_outWidth = m_outHeight = 0;
            m_runnable = false;
            return false;
        }
        m_workSize = static_cast<uint32_t>(needed);
    } else if (m_work) {
        std::memset(m_work, 0, m_workSize);
    }
    m_outWidth = width;
    m_outHeight = height;
    // True means that the size was accepted, not that a conversion exists: SelectKernels returns
    // true even when it leaves m_runnable false.
    return SelectKernels();
}

bool ImgConvert::SetOutType(int32_t type)
{
    if (!IsType(type)) {
        // An unknown type disables Convert until a valid one is set; the sizes and the work buffer
        // are kept.
        m_type = kTypeNone;
        return false;
    }
    m_type = type;
    return SelectKernels();
}

bool ImgConvert::SetDithering(uint8_t on)
{
    // Dithering is the one flag that SelectKernels carries over from call to call; the turn, crop,
    // pad, scale and ratio bits are derived anew.
    m_flags = on ? (m_flags | kDither) : (m_flags & ~kDither);
    return SelectKernels();
}

bool ImgConvert::Reconfigure()
{
    // Going through SetOutSize rechecks the work buffer against the current input size and
    // reselects the kernels. If that fails the output size becomes zero, and Convert returns 0
    // until SetOutSize succeeds.
    return SetOutSize(m_outWidth, m_outHeight);
}

// t and r are the target lengths along the picture's own width and height, before any turn, so the
// crops are in input coordinates too. Each crop is taken from both sides.
void ImgConvert::SelectGeometry(int32_t t, int32_t r)
{
    const int32_t w = m_inWidth, h = m_inHeight;
    m_cropX = m_cropY = 0;
    uint32_t code = 0x400;
    uint32_t flags = 0;
    if (t == w && r == h) {
        // the picture's own size
    } else if (t >= w && r >= h) {
        const uint32_t x = EnlargeCode(t, w), y = EnlargeCode(r, h);
        // One ratio serves both directions to keep the proportions, and the smaller one leaves a
        // border instead of cutting more away. For 320 x 240 to 480 x 400 the codes are 0x800 and
        // 0x900, so both directions use 3/2.
        code = x < y ? x : y;
        flags = code == 0x400 ? kPad : kUpscale;
    } else if (t > w) {
        // Wider but lower than the picture: the scale stays 1, the surplus rows are cropped and
        // the missing columns become border. The next branch is the mirrored case.
        m_cropY = ImgHalfEven(h - r);
        flags = kPad | kCrop;
    } else if (r > h) {
        m_cropX = ImgHalfEven(w - t);
        flags = kPad | kCrop;
    } else {
        const uint32_t x = ShrinkCode(t, w), y = ShrinkCode(r, h);
        code = x < y ? x : y;
        if (code == 0x400) {
            m_cropX = ImgHalfEven(w - t);
            m_cropY = ImgHalfEven(h - r);
            // Rounding of the crop can leave a window smaller than the target, which then needs a
            // border although the picture was larger.
            if (w - 2 * m_cropX < t || h - 2 * m_cropY < r)
                flags |= kPad;
        } else {
            flags = kDownscale;
        }
    }
    if (flags & (kUpscale | kDownscale)) {
        const Units u = UnitsOf(code);
        m_cropX = ScaledCrop(w, t, u);
        m_cropY = ScaledCrop(h, r, u);
        // A scaled window that falls short of the target in either direction needs a border. In
        // the 320 x 240 to 480 x 400 case the height scales to 240 * 3 / 2 = 360, below 400, so
        // kPad is set.
        if (int64_t(w - 2 * m_cropX) * u.l / u.d < t || int64_t(h - 2 * m_cropY) * u.l / u.d < r)
            flags |= kPad;
    }
    if (m_cropX > 0 || m_cropY > 0)
        flags |= kCrop;
    m_flags = (m_flags & (kDither | kTurnCcw | kTurnCw)) | flags | code;
}

bool ImgConvert::SelectKernels()
{
    m_flags &= kDither;
    // Recorded before any early return, so that Convert does not repeat the selection for each
    // picture when the result is not runnable.
    m_selectedWidth = m_inWidth;
    m_selectedHeight = m_inHeight;
    m_runnable = false;
    // Incomplete sizes are not an error, which lets the setters be called in any order; the last
    // one completes the selection.
    if (m_inWidth <= 0 || m_inHeight <= 0 || m_outWidth <= 0 || m_outHeight <= 0)
        return true;
    // Turned when exactly one of the output and the picture is taller than wide.
    const bool turn = ((m_outWidth - m_outHeight) ^ (m_inWidth - m_inHeight)) < 0;
    // The test above works on the sign bit of the exclusive or: 320 x 240 into 240 x 320 gives 80
    // ^ -80, which is negative. A square counts as not taller than wide.
    if (turn)
        m_flags |= m_inWidth < m_inHeight ? kTurnCcw : kTurnCw;
    // With a turn, output height is matched to picture width. 320 x 240 into 240 x 320 thus
    // becomes t = 320, r = 240, the picture's own size, and no scaling is chosen.
    const int32_t t = turn ? m_outHeight : m_outWidth;
    const int32_t r = turn ? m_outWidth : m_outHeight;
    SelectGeometry(t, r);
    if (m_type == kTypeNone)
        return true;
    // The second round runs only after a scaled selection with both kernels present failed the
    // size check. It has no scale flag left, so it ends the loop whatever its outcome.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (m_type == 0x3101 || m_type == 0x3102)
            SelectRgb32();
        else
            SelectRgb16();
        m_runnable = m_colour && FitsKernels();
        if (m_runnable || !(m_flags & (kUpscale | kDownscale)) || !m_colour || !m_scale)
            break;
        // A picture too small for the ratio's kernels is shown at its own size, cropped or
        // centred, instead. (A ratio without a kernel converts nothing.)
        const int32_t w = m_inWidth, h = m_inHeight;
        m_flags &= kDither | kTurnCcw | kTurnCw;
        m_cropX = t >= w ? 0 : ImgHalfEven(w - t);
        m_cropY = r >= h ? 0 : ImgHalfEven(h - r);
        m_flags |= 0x400;
        if (w - 2 * m_cropX < t || h - 2 * m_cropY < r)
            m_flags |= kPad;
        if (m_cropX > 0 || m_cropY > 0)
            m_flags |= kCrop;
    }
    return true;
}

void ImgConvert::SelectRgb32()
{
    const uint32_t flags = m_flags;
    const bool turn = flags & (kTurnCcw | kTurnCw);
    // When enlarging or keeping the size, the planes are turned before colour conversion, so that
    // kernel sees width, height and crops exchanged.
    const int32_t w = turn ? m_inHeight : m_inWidth, h = turn ? m_inWidth : m_inHeight;
    const int32_t cx = turn ? m_cropY : m_cropX, cy = turn ? m_cropX : m_cropY;
    const bool crop = flags & kCrop, pad = flags & kPad;
    const uint32_t code = flags & kRatioMask;
    ImgPlaneKernel planeTurn = (flags & kTurnCcw)  ? RotatePlaneCcw
                               : (flags & kTurnCw) ? RotatePlaneCw
                                                   : nullptr;
    m_colour = nullptr;
    m_scale = nullptr;
    m_rotate = nullptr;
    if (flags & kUpscale) {
        m_rotate = planeTurn;
        m_convertWidth = w;
        m_convertHeight = h;
        // The last two kernel arguments depend on the kernel: crop offsets for the Crop kernels,
        // the output size for the Pad kernels.
        m_argX = crop ? cx : 0;
        m_argY = crop ? cy : 0;
        m_upWidth = crop ? w - 2 * cx : w;
        m_upHeight = crop ? h - 2 * cy : h;
        // The 2x kernel reads packed 0x00RRGGBB pixels. The others take spaced words, with each
        // 8-bit component at least ten bits from the next, leaving room for sums.
        if (code == 0xA00)
            m_colour = crop ? Yuv420ToRgb32Crop : Yuv420ToRgb32;
        else
            m_colour = crop ? Yuv420ToSpacedRgbCrop : Yuv420ToSpacedRgb;
        m_scale = EnlargeKernel(code);
    } else if (flags & kDownscale) {
        m_scale = ShrinkKernel(code, flags);
        const int32_t sw = m_inWidth - 2 * m_cropX, sh = m_inHeight - 2 * m_cropY;
        // These are the lengths the shrinking kernel produces, kept even for the 4:2:0 colour
        // step. Halving 638 gives 319, cut to 318; at 3/4, 630 is first cut to 624 and yields 468.
        const int32_t cw = code == 0x000 ? (sw / 2) & ~1 : 3 * (sw & ~7) / 4;
        const int32_t ch = code == 0x000 ? (sh / 2) & ~1 : 3 * (sh & ~7) / 4;
        // The shrinking kernel has already turned the planes, so the colour kernel receives the
        // two lengths exchanged.
        m_convertWidth = turn ? ch : cw;
        m_convertHeight = turn ? cw : ch;
        m_colour = pad ? Yuv420ToRgb32Pad : Yuv420ToRgb32;
        m_argX = pad ? m_outWidth : 0;
        m_argY = pad ? m_outHeight : 0;
    } else {
        m_rotate = planeTurn;
        m_convertWidth = w;
        m_convertHeight = h;
        // The CropPad kernel works out its own window from the output size, which is why pad takes
        // precedence over crop in the arguments below. Both padding kernels write the picture area
        // alone and leave the border pixels of the output unchanged.
        if (crop && pad)
            m_colour = Yuv420ToRgb32CropPad;
        else if (crop)
            m_colour = Yuv420ToRgb32Crop;
        else if (pad)
            m_colour = Yuv420ToRgb32Pad;
        else
            m_colour = Yuv420ToRgb32;
        m_argX = pad ? m_outWidth : crop ? cx : 0;
        m_argY = pad ? m_outHeight : crop ? cy : 0;
    }
    if (m_type == 0x3102)
        m_colour = nullptr;  // no kernel writes this layout
}

void ImgConvert::SelectRgb16()
{
    const uint32_t flags = m_flags;
    const bool turn = flags & (kTurnCcw | kTurnCw);
    const bool crop = flags & kCrop, pad = flags & kPad, dither = flags & kDither;
    const uint32_t code = flags & kRatioMask;
    const bool plain565 = m_type == 0x3105 && !dither;
    m_colour = nullptr;
    m_scale = nullptr;
    m_rotate = nullptr;
    if (flags & kUpscale) {
        // Below 3/2 the kernel turns while it scales; from 3/2 up the planes are turned first.
        const bool planesTurned = turn && code >= 0x800;
        // If the enlarging kernel does the turning, it needs sizes and crops in input orientation;
        // they are exchanged only when the planes are turned first.
        const int32_t w = planesTurned ? m_inHeight : m_inWidth, h = planesTurned ? m_inWidth : m_inHeight;
        const int32_t cx = planesTurned ? m_cropY : m_cropX, cy = planesTurned ? m_cropX : m_cropY;
        if (planesTurned)
            m_rotate = (flags & kTurnCcw) ? RotatePlaneCcw : RotatePlaneCw;
        m_convertWidth = w;
        m_convertHeight = h;
        m_argX = crop ? cx : 0;
        m_argY = crop ? cy : 0;
        m_upWidth = crop ? w - 2 * cx : w;
        m_upHeight = crop ? h - 2 * cy : h;
        m_scale = EnlargeKernel565(code, planesTurned ? flags & ~(kTurnCcw | kTurnCw) : flags);
        // Dithering starts from full 8-bit components, while the undithered kernels other than 2x
        // read RGB565 with green moved up by 16 bits.
        if (dither)
            m_colour = crop ? Yuv420ToSpacedRgbCrop : Yuv420ToSpacedRgb;
        else if (code != 0xA00)
            m_colour = crop ? Yuv420ToSpreadRgb565Crop : Yuv420ToSpreadRgb565;
        else if (m_type == 0x3105 && !crop)
            m_colour = Yuv420ToRgb565;  // the undithered 2x kernel reads RGB565 pixels
        // Clearing the colour kernel marks the ratio as not convertible, and SelectKernels then
        // stops without trying the picture's own size.
        if (!m_scale)
            m_colour = nullptr;
    } else if (flags & kDownscale) {
        m_scale = ShrinkKernel(code, flags);
        const int32_t sw = m_inWidth - 2 * m_cropX, sh = m_inHeight - 2 * m_cropY;
        const int32_t cw = code == 0x000 ? (sw / 2) & ~1 : 3 * (sw & ~7) / 4;
        const int32_t ch = code == 0x000 ? (sh / 2) & ~1 : 3 * (sh & ~7) / 4;
        m_convertWidth = turn ? ch : cw;
        m_convertHeight = turn ? cw : ch;
        m_argX = pad ? m_outWidth : 0;
        m_argY = pad ? m_outHeight : 0;
        if (!pad && plain565)
            m_colour = Yuv420ToRgb565;
    } else if (pad && !turn) {
        m_convertWidth = m_inWidth;
        m_convertHeight = m_inHeight;
        m_argX = m_outWidth;
        m_argY = m_outHeight;
    } else {
        // Here a turn acts on finished RGB565 pixels rather than on planes, so the sizes stay in
        // input orientation.
        m_convertWidth = crop ? m_inWidth - 2 * m_cropX : m_inWidth;
        m_convertHeight = crop ? m_inHeight - 2 * m_cropY : m_inHeight;
        m_argX = crop ? m_cropX : 0;
        m_argY = crop ? m_cropY : 0;
        if (plain565 && !crop)
            m_colour = Yuv420ToRgb565;
        if (turn)
            m_rotate = (flags & kTurnCcw) ? RotateRgb565Ccw : RotateRgb565Cw;
    }
}

bool ImgConvert::FitsKernels() const
{
    const int32_t cw = m_convertWidth, ch = m_convertHeight;
    // The colour kernels work on 2 x 2 blocks, so less than one block cannot be converted.
    // Cropping or rounding may also have reduced a length to zero.
    if (cw < 2 || ch < 2)
        return false;
    const bool rgb16 = m_type == 0x3104 || m_type == 0x3105;
    if (m_flags & kUpscale) {
        return UpscaleFits(m_scale, m_upWidth, m_upHeight, m_outWidth, m_outHeight);
    }
    // Without padding the colour kernel uses the picture width as its row pitch, so the shrunk
    // size must equal the output exactly. With padding it may be smaller, never larger.
    if (m_flags & kDownscale)
        return m_scale && cw <= m_outWidth && ch <= m_outHeight &&
               ((m_flags & kPad) || (cw == m_outWidth && ch == m_outHeight));
    if (rgb16) {
        // After the turn the picture is ch wide and cw high, so each is compared with the opposite
        // output length.
        if (m_flags & (kTurnCcw | kTurnCw))
            return m_rotate && ch <= m_outWidth && cw <= m_outHeight;
        return cw == m_outWidth && ch == m_outHeight;
    }
    if (m_colour == Yuv420ToRgb32)
        return cw == m_outWidth && ch == m_outHeight;
    // A picture larger than the output would make the centring offset negative and start writing
    // before the buffer.
    if (m_colour == Yuv420ToRgb32Pad)
        return cw <= m_outWidth && ch <= m_outHeight;
    if (m_colour == Yuv420ToRgb32Crop)
        return cw - 2 * m_argX == m_outWidth && ch - 2 * m_argY == m_outHeight;
    return true;  // the crop-and-centre kernel places its own window
}

// Returns the byte count of the whole output, borders included, or 0 when nothing was converted.
// `out` must have room for that many bytes.
int32_t ImgConvert::Convert(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out)
{
    if (m_outWidth <= 0 || m_outHeight <= 0 || m_type == kTypeNone || !y || !u || !v || !out)
        return 0;
    if (m_inWidth <= 0 || m_inHeight <= 0)
        return 0;
    // A selection made for another input size, or a work buffer too small for this one, is made
    // afresh before any kernel touches the planes.
    if (m_inWidth != m_selectedWidth || m_inHeight != m_selectedHeight || !m_work ||
        m_workSize < WorkBytes(int64_t(m_outWidth) * m_outHeight, m_inPixels)) {
        if (!Reconfigure())
            return 0;
    }
    if (!m_runnable)
        return 0;
    const uint32_t wh = m_inPixels;
    const int32_t w = m_inWidth, h = m_inHeight;
    const bool turned = m_flags & (kTurnCcw | kTurnCw);
    const bool rgb16 = m_type == 0x3104 || m_type == 0x3105;
    // Turns the three planes into `into` with the work buffer's plane layout and uses them.
    auto turnPlanes = [&](uint8_t* into) {
        // All three turns read the caller's planes before the pointers are redirected. For 320 x
        // 240, wh = 76800, so U starts at 76800, V at 96000 and the planes end at 115200.
        m_rotate(y, into, w, h, 0, 0);
        m_rotate(u, into + wh, w >> 1, h >> 1, 0, 0);
        m_rotate(v, into + wh + (wh >> 2), w >> 1, h >> 1, 0, 0);
        y = into;
        u = into + wh;
        v = into + wh + (wh >> 2);
    };
    if (m_flags & kUpscale) {
        // The planes fit because enlarging means at least wh output pixels of two or more bytes,
        // against 1.5 * wh bytes of planes. The work buffer is not available, as the colour step
        // writes it while reading them.
        if (m_rotate)
            turnPlanes(out);  // the output serves as scratch until the picture is written over it
        m_colour(m_work, y, u, v, m_convertWidth, m_convertHeight, m_argX, m_argY);
        m_scale(m_work, out, m_upWidth, m_upHeight, m_outWidth, m_outHeight);
    } else if (m_flags & kDownscale) {
        m_scale(y, m_work, w, h, m_cropX, m_cropY + 0x10000);
        // Chroma has half the resolution, so its size and crops are halved. The shrunk planes keep
        // the offsets of the full-size layout, which leaves more room than they need.
        m_scale(u, m_work + wh, w >> 1, h >> 1, m_cropX >> 1, m_cropY >> 1);
        m_scale(v, m_work + wh + (wh >> 2), w >> 1, h >> 1, m_cropX >> 1, m_cropY >> 1);
        m_colour(out, m_work, m_work + wh, m_work + wh + (wh >> 2), m_convertWidth, m_convertHeight, m_argX,
                 m_argY);
    } else if (!rgb16) {
        // Without enlarging, the colour step writes straight to `out`, so the turned planes go to
        // the work buffer; source and destination must not share memory.
        if (turned)
            turnPlanes(m_work);
        m_colour(out, y, u, v, m_convertWidth, m_convertHeight, m_argX, m_argY);
    } else if (turned) {
        // The work buffer holds the unturned RGB565 picture, two bytes per input pixel, and the
        // turn writes it to the output.
        m_colour(m_work, y, u, v, w, h, m_argX, m_argY);
        m_rotate(m_work, out, m_convertWidth, m_convertHeight, m_outWidth, m_outHeight);
    } else {
        m_colour(out, y, u, v, w, h, m_argX, m_argY);
    }
    return m_outWidth * m_outHeight * BytesPerPixel();
}
