/*
 * Converts tightly packed I420 pictures to 16- or 32-bit RGB through libswscale, scaling on the
 * way. The setters only record and check settings; the scaling context is built by Prepare on the
 * first Convert that needs it and then reused. A context is bound to its sizes and flags, so a
 * change to one of those drops it. The output type has to be set before the output size, which is
 * refused without one.
 */
#include "media/vidora/Decoder/TmxImgConvert.h"

#include "media/vidora/Common/TmxMemory.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstring>

namespace {

AVPixelFormat FormatOf(int type)
{
    switch (type) {
        case 12545:
            return AV_PIX_FMT_BGR0;
        case 12546:
            return AV_PIX_FMT_RGB0;
        case 12548:
            return AV_PIX_FMT_RGB565LE;
        case 12549:
            return AV_PIX_FMT_RGB555LE;
        default:
            // This value doubles as the "unsupported type" answer that SetOutType tests for.
            return AV_PIX_FMT_NONE;
    }
}

}  // namespace

ImgConvert::ImgConvert() = default;

ImgConvert::~ImgConvert()
{
    sws_freeContext(m_context);
    TmxFreeSafe(&m_work);
}

int ImgConvert::BytesPerPixel() const
{
    return m_type == 12545 || m_type == 12546 ? 4 : (m_type ? 2 : 0);
}

bool ImgConvert::SetOutType(int type)
{
    if (FormatOf(type) == AV_PIX_FMT_NONE) {
        m_type = 0;
        return false;
    }
    m_type = type;
    return true;
}

bool ImgConvert::SetOutSize(int width, int height)
{
    if (width <= 0 || height <= 0 || (width & 1) || (height & 1) || !m_type)
        return false;
    m_outWidth = width;
    m_outHeight = height;
    return Reinit();
}

// Dropping the context here makes the next Convert build one for the current output size and type.
bool ImgConvert::Reinit()
{
    if (!m_type || m_outWidth <= 0)
        return false;
    TmxFreeSafe(&m_work);
    const size_t bytes = static_cast<size_t>(m_outWidth) * m_outHeight * BytesPerPixel();
    m_work = static_cast<uint8_t*>(TmxMallocZero(bytes));
    sws_freeContext(m_context);
    m_context = nullptr;
    return m_work != nullptr;
}

bool ImgConvert::SetDithering(int on)
{
    // The dithering flag is fixed when a context is created, so the old one cannot be kept.
    m_dither = on;
    sws_freeContext(m_context);
    m_context = nullptr;
    return true;
}

bool ImgConvert::SetInSize(int width, int height)
{
    if (width <= 0 || height <= 0 || (width & 1) || (height & 1))
        return false;
    // Pictures of an unchanged size keep the context, which spares a rebuild per picture.
    if (width != m_inWidth || height != m_inHeight) {
        sws_freeContext(m_context);
        m_context = nullptr;
    }
    m_inWidth = width;
    m_inHeight = height;
    return true;
}

bool ImgConvert::Prepare()
{
    if (m_context)
        return true;
    if (!m_type || m_outWidth <= 0 || m_inWidth <= 0)
        return false;
    const int flags = SWS_BILINEAR | (m_dither ? SWS_ERROR_DIFFUSION : 0);
    m_context = sws_getContext(m_inWidth, m_inHeight, AV_PIX_FMT_YUV420P, m_outWidth, m_outHeight,
                               FormatOf(m_type), flags, nullptr, nullptr, nullptr);
    return m_context != nullptr;
}

int ImgConvert::Convert(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* output)
{
    if (!y || !u || !v || !output || !Prepare())
        return 0;
    const uint8_t* const source[3] = {y, u, v};
    // Rows have no padding: an input width of 640 gives pitches 640, 320 and 320.
    const int sourcePitch[3] = {m_inWidth, m_inWidth / 2, m_inWidth / 2};
    uint8_t* const target[1] = {output};
    const int targetPitch[1] = {m_outWidth * BytesPerPixel()};
    // sws_scale answers the number of rows written, so zero or less means no picture.
    if (sws_scale(m_context, source, sourcePitch, 0, m_inHeight, target, targetPitch) <= 0)
        return 0;
    return m_outWidth * m_outHeight * BytesPerPixel();
}
