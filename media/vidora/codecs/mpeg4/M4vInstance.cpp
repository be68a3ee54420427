/*
 * Feeds access units to the decoder one at a time and hands back pointers to the planes of the
 * picture that comes out. The first unit also sets the instance up: its headers give the size, the
 * size gives the two buffers, and decoding then starts at the first picture found in it. After a
 * decoded picture the buffers trade places, so the new picture is kept through the next call while
 * the older one is overwritten. A setup that fails leaves m_initialised at 0, and the next unit
 * runs it again.
 */
#include "media/vidora/codecs/mpeg4/M4vInstance.h"

#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/codecs/mpeg4/M4vConfig.h"
#include "media/vidora/codecs/mpeg4/M4vPicture.h"

#include <algorithm>

namespace {

// Rounds up to whole macroblocks: 180 gives 195 & ~15 = 192, while 176 stays 176.
int32_t Padded(int32_t v)
{
    return (v + 15) & ~15;
}

}  // namespace

Mpeg4H263Instance::Mpeg4H263Instance() = default;

Mpeg4H263Instance::~Mpeg4H263Instance()
{
    Cleanup();
}

void Mpeg4H263Instance::Open(int32_t mode)
{
    m_mode = mode;
    m_initialised = 0;
}

void Mpeg4H263Instance::Cleanup()
{
    // The destructor comes here even if nothing was ever decoded, so both pointers can be null.
    TmxFreeSafe(&m_current);
    TmxFreeSafe(&m_reference);
    M4vReleaseDecoder(&m_control);
    m_initialised = 0;
}

int32_t Mpeg4H263Instance::FindFirstPicture(const uint8_t* data, int32_t length)
{
    if (length < 4)
        return 0;
    const bool start = data[0] == 0 && data[1] == 0 && data[2] == 1 && (data[3] >= 0xB0 || data[3] <= 0x0F);
    if (!start) {
        m_noVopStart = 1;
        return 0;
    }
    m_noVopStart = 0;
    for (int32_t i = 0; i + 3 < length; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == 0xB6)
            return i;
    }
    m_noVopStart = 1;
    if (length > 1000) {
        for (int32_t i = 0; i + 2 < length; ++i) {
            if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 0x80)
                return i;
        }
    }
    // With no picture found, Decode skips the whole unit and passes on a length of 0.
    return length;
}

bool Mpeg4H263Instance::Initialise(const uint8_t* data, int32_t length)
{
    const uint8_t* buffers[1] = {data};
    const int32_t lengths[1] = {length};
    if (!M4vInitDecoder(&m_control, buffers, lengths, 1, m_decodedWidth, m_decodedHeight, m_mode))
        return false;
    // The size Decode had set went in as input; the decoder's own result replaces it here.
    M4vGetDisplaySize(&m_control, &m_decodedWidth, &m_decodedHeight);
    return true;
}

int Mpeg4H263Instance::Decode(uint8_t** y, uint8_t** u, uint8_t** v, int32_t* size, const uint8_t* data,
                              int32_t length, int32_t* counter, const M4vKernelTable* kernels)
{
    *y = *u = *v = nullptr;
    *size = 0;
    if (!data || length <= 0)
        return 0;
    const int32_t lastWidth = m_outputWidth, lastHeight = m_outputHeight;
    if (*counter == 0 && !m_initialised) {
        // H.263 needs the size from the first picture header. An MPEG-4 stream takes it from its
        // VOL, unless it turns out to carry short headers: then this size, not a default, limits
        // its pictures.
        int32_t cw = 0, ch = 0, w = 0, h = 0;
        if (M4vGetConfigInfo(data, length, &cw, &ch, &w, &h) != 0) {
            if (m_mode == 0)
                return 0;
            w = h = 0;
        }
        m_decodedWidth = m_outputWidth = w;
        m_decodedHeight = m_outputHeight = h;
    }
    if (!m_initialised) {
        const int32_t offset = FindFirstPicture(data, length);
        if (!Initialise(data, length))
            return 0;
        // The mode given to Open is only a starting point; the decoder's finding replaces it.
        m_mode = M4vIsMpeg4(&m_control);
        if (m_mode == 0 && (m_decodedWidth == 0 || m_decodedHeight == 0))
            m_decodedWidth = 176, m_decodedHeight = 144;
        M4vSetPostProcessing(&m_control, 0);
        // One luma plane and two chroma planes of a quarter its size: 176 x 144 takes 38016 bytes.
        const size_t bytes = size_t(Padded(m_decodedWidth)) * size_t(Padded(m_decodedHeight)) * 3 / 2;
        m_current = static_cast<uint8_t*>(TmxMalloc(bytes));
        m_reference = static_cast<uint8_t*>(TmxMalloc(bytes));
        if (!m_current || !m_reference || bytes < size_t(m_control.pictureArea) * 3 / 2) {
            // Without both buffers nothing can be decoded: the next unit tries again.
            Cleanup();
            return 0;
        }
        M4vSetReference(&m_control, m_reference);
        m_outputWidth = m_decodedWidth;
        m_outputHeight = m_decodedHeight;
        m_initialised = 1;
        *counter = 0;
        // Initialise had to see the headers, so the skip to the first picture comes after it.
        data += offset;
        length -= offset;
    }
    int32_t remaining = length;
    uint32_t time = 0;
    if (!M4vDecodeFrame(&m_control, data, &remaining, &time, m_current, kernels))
        return 0;
    std::swap(m_current, m_reference);
    M4vGetDisplaySize(&m_control, &m_decodedWidth, &m_decodedHeight);
    if (m_decodedWidth != lastWidth || m_decodedHeight != lastHeight) {
        m_outputWidth = m_decodedWidth;
        m_outputHeight = m_decodedHeight;
    }
    const int32_t w16 = Padded(m_decodedWidth), h16 = Padded(m_decodedHeight);
    // A picture that outgrows the last output size is counted but not handed out: going from 176 x
    // 144 to 352 x 288 compares 101376 with 25344. The output size is already updated, so the next
    // picture of that size passes. Setup resets the counter to 0, which exempts the first picture.
    if (w16 * h16 > Padded(lastWidth) * Padded(lastHeight) && *counter != 0) {
        ++*counter;
        return 1;
    }
    *y = m_control.outputPicture;
    *u = *y + w16 * h16;
    *v = *u + w16 * h16 / 4;
    *size = w16 * h16 * 3 / 2;
    ++*counter;
    return 1;
}
