// ImgConvert: turns one decoded YUV 4:2:0 picture (three packed planes) into an RGB picture of the
// renderer's size and pixel type. It scales by one of a fixed set of ratios, crops the picture or
// centres it in the output, and turns it by 90 degrees when the output's orientation differs. All
// geometry and the choice of the colour, scale and rotate kernels are settled when the
// configuration changes (SelectKernels); Convert then only runs the chosen stages.
//
// Output types: 0x3101 and 0x3102 four bytes a pixel (0x3101: the word 0x00RRGGBB), 0x3104 and
// 0x3105 RGB565. A combination whose stages lack a kernel converts nothing and Convert returns 0.
#pragma once

#include "media/vidora/imgconvert/ImgKernels.h"

#include <cstdint>

class ImgConvert
{
public:
    static constexpr int32_t kTypeNone = 0x3FFF;

    // Flags of the selection.
    static constexpr uint32_t kPad = 0x01;
    static constexpr uint32_t kCrop = 0x02;
    static constexpr uint32_t kTurnCcw = 0x08;
    static constexpr uint32_t kTurnCw = 0x10;
    static constexpr uint32_t kUpscale = 0x20;
    static constexpr uint32_t kDownscale = 0x40;
    static constexpr uint32_t kDither = 0x80;
    static constexpr uint32_t kRatioMask = 0xF00;

    ImgConvert();
    virtual ~ImgConvert();
    ImgConvert(const ImgConvert&) = delete;
    ImgConvert& operator=(const ImgConvert&) = delete;

    // Even, positive sizes; otherwise the size becomes 0 and the result is false. Does not select.
    bool SetInSize(int32_t width, int32_t height);
    // Even sizes (0 leaves the converter unset); sizes the work buffer for the larger of the input
    // and the output, then selects. False, with the output size 0, for odd or negative sizes and
    // when the work buffer cannot be had.
    bool SetOutSize(int32_t width, int32_t height);
    // 0x3101, 0x3102, 0x3104 or 0x3105, then selects; any other type leaves none and gives false.
    bool SetOutType(int32_t type);
    bool SetDithering(uint8_t on);
    // SetOutSize with the stored output size.
    bool Reconfigure();
    // Converts a picture of the input size into `out` (output width x height pixels of the output
    // type). The bytes of the output picture, or 0 when nothing could be converted: no output size
    // or type, no input size, a stage without a kernel, or a size no kernel can take.
    int32_t Convert(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out);

    // The selection, for inspection.
    uint32_t Flags() const { return m_flags; }
    int32_t OutType() const { return m_type; }
    int32_t OutWidth() const { return m_outWidth; }
    int32_t OutHeight() const { return m_outHeight; }
    int32_t CropX() const { return m_cropX; }
    int32_t CropY() const { return m_cropY; }
    int32_t ConvertWidth() const { return m_convertWidth; }
    int32_t ConvertHeight() const { return m_convertHeight; }
    int32_t UpscaleWidth() const { return m_upWidth; }
    int32_t UpscaleHeight() const { return m_upHeight; }
    int32_t ColourArgX() const { return m_argX; }
    int32_t ColourArgY() const { return m_argY; }
    ImgColourKernel ColourKernel() const { return m_colour; }
    ImgPlaneKernel ScaleKernel() const { return m_scale; }
    ImgPlaneKernel RotateKernel() const { return m_rotate; }
    uint32_t WorkBufferSize() const { return m_workSize; }
    // Whether Convert would run every stage of the selection.
    bool Runnable() const { return m_runnable; }

private:
    bool SelectKernels();
    void SelectGeometry(int32_t t, int32_t r);
    void SelectRgb32();
    void SelectRgb16();
    bool FitsKernels() const;
    int32_t BytesPerPixel() const;

    uint8_t* m_work = nullptr;
    int32_t m_type = kTypeNone;
    uint32_t m_workSize = 0;
    int32_t m_inWidth = 0;
    int32_t m_inHeight = 0;
    uint32_t m_inPixels = 0;
    int32_t m_outWidth = 0;
    int32_t m_outHeight = 0;
    int32_t m_convertWidth = 0;
    int32_t m_convertHeight = 0;
    int32_t m_upWidth = 0;
    int32_t m_upHeight = 0;
    int32_t m_cropX = 0;
    int32_t m_cropY = 0;
    int32_t m_argX = 0;
    int32_t m_argY = 0;
    uint32_t m_flags = 0;
    ImgColourKernel m_colour = nullptr;
    ImgPlaneKernel m_scale = nullptr;
    ImgPlaneKernel m_rotate = nullptr;
    // The input size the selection was made for, and whether its stages can all run.
    int32_t m_selectedWidth = 0;
    int32_t m_selectedHeight = 0;
    bool m_runnable = false;
};
