// ImgConvert: the image converter of TmxVideoProcess. This is a small implementation of the
// converter's contract over libswscale (I420 in; 32-bit RGB 12545/12546 and 16-bit RGB
// 12548/12549 out; even sizes), which the engine's own converter will replace inside.
#pragma once

#include <cstdint>

struct SwsContext;

class ImgConvert
{
public:
    ImgConvert();
    ~ImgConvert();
    ImgConvert(const ImgConvert&) = delete;
    ImgConvert& operator=(const ImgConvert&) = delete;

    // 12545 and 12546: four bytes a pixel (B G R x and R G B x in memory); 12548: RGB 5-6-5;
    // 12549: RGB 5-5-5. Anything else fails and leaves the converter unusable.
    bool SetOutType(int type);
    // Even sizes only; allocates and clears the output work buffer and re-initialises.
    bool SetOutSize(int width, int height);
    bool SetDithering(int on);
    bool SetInSize(int width, int height);
    // Applies the current output size again.
    bool Reinit();
    // Converts an I420 picture of the input size into `output`; the bytes written, 0 when the
    // converter is not set up.
    int Convert(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* output);
    int BytesPerPixel() const;

private:
    bool Prepare();
    int m_type = 0;
    int m_outWidth = 0;
    int m_outHeight = 0;
    int m_inWidth = 0;
    int m_inHeight = 0;
    int m_dither = 0;
    uint8_t* m_work = nullptr;
    SwsContext* m_context = nullptr;
};
