/*
 * Wraps the MPEG-4/H.263 instance and hands its pictures out as tightly packed I420 planes. The
 * mode chosen at construction takes effect in Open, and the kernel table filled there serves each
 * Decode. A picture with both sizes multiples of 16 is passed on without copying; others are
 * repacked into a buffer that the next such picture overwrites.
 */
#include "media/vidora/Decoder/TmxDecoder.h"
#include "media/vidora/codecs/mpeg4/M4vMotionComp.h"

#include <cstring>
#include <new>

TmxMpeg4H263Decoder::TmxMpeg4H263Decoder(int32_t mode)
    : m_instance(new (std::nothrow) Mpeg4H263Instance), m_mode(mode)
{
    M4vFillKernelTable(&m_kernels);
}

TmxMpeg4H263Decoder::~TmxMpeg4H263Decoder() = default;

bool TmxMpeg4H263Decoder::Open()
{
    if (!m_instance)
        return false;
    m_instance->Open(m_mode);
    return true;
}

bool TmxMpeg4H263Decoder::Close()
{
    if (!m_instance)
        return false;
    m_instance->Cleanup();
    return true;
}

void TmxMpeg4H263Decoder::SetParam(uint32_t, int32_t) {}

bool TmxMpeg4H263Decoder::Decode(const uint8_t* input, int length, uint8_t* output, int* outLength)
{
    if (outLength)
        *outLength = 0;
    if (!m_instance || !input || length <= 0 || !output || !outLength)
        return false;
    uint8_t *y = nullptr, *u = nullptr, *v = nullptr;
    int32_t size = 0;
    // Without a picture the call fails and *outLength stays 0.
    if (m_instance->Decode(&y, &u, &v, &size, input, length, &m_counter, &m_kernels) != 1 || size == 0 ||
        !y || !u || !v)
        return false;
    const int32_t width = m_instance->GetWidth(), height = m_instance->GetHeight();
    // Rounds up to a multiple of 16: width 180 gives a pitch of 192, so 90 of every 96 chroma
    // bytes are copied.
    const int32_t stride = (width + 15) & ~15;
    TmxPlanes planes{y, u, v, width, height};
    // Height counts too: 1920x1080 has a matching pitch, but 1080 rounds up to 1088.
    if (stride != width || ((height + 15) & ~15) != height) {
        // The engine takes tightly packed planes: copy the visible part out of the padded ones.
        m_packed.resize(size_t(width) * size_t(height) * 3 / 2);
        uint8_t* out = m_packed.data();
        const uint8_t* sources[3] = {y, u, v};
        for (int plane = 0; plane < 3; ++plane) {
            const int32_t pw = plane ? width / 2 : width, ph = plane ? height / 2 : height;
            const int32_t ps = plane ? stride / 2 : stride;
            // `out` runs on across the planes, so each plane starts right behind the previous one.
            uint8_t* first = out;
            for (int32_t row = 0; row < ph; ++row, out += pw)
                std::memcpy(out, sources[plane] + size_t(row) * size_t(ps), size_t(pw));
            (plane == 0 ? planes.y : plane == 1 ? planes.u : planes.v) = first;
        }
    }
    // Only the pointers and sizes are copied; *outLength still gives the size of the picture, not
    // of this record.
    std::memcpy(output, &planes, sizeof planes);
    *outLength = width * height * 3 / 2;
    return true;
}
