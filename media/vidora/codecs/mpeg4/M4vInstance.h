// One MPEG-4 part 2 / H.263 decoder instance: the decoder's control block, its two picture buffers
// (the picture being decoded and the reference, swapped after every picture) and the stream's
// sizes. The first access unit that initialises the decoder also gives its configuration; later
// units each yield at most one picture.
#pragma once

#include "media/vidora/codecs/mpeg4/M4vDecoder.h"
#include "media/vidora/codecs/mpeg4/M4vIdct.h"

#include <cstdint>

class Mpeg4H263Instance
{
public:
    Mpeg4H263Instance();
    ~Mpeg4H263Instance();
    Mpeg4H263Instance(const Mpeg4H263Instance&) = delete;
    Mpeg4H263Instance& operator=(const Mpeg4H263Instance&) = delete;

    // Mode 1 MPEG-4, 0 H.263; the next decode initialises the decoder anew.
    void Open(int32_t mode);
    // Releases the buffers and the decoder state.
    void Cleanup();
    // One access unit: 1 with the planes (line stride: the width rounded up to 16) and the padded
    // picture size when a picture came out, or 1 with null planes and size 0 for a unit that
    // yields none after a size change; 0 on failure. `counter` counts the decoded units.
    int Decode(uint8_t** y, uint8_t** u, uint8_t** v, int32_t* size, const uint8_t* data, int32_t length,
               int32_t* counter, const M4vKernelTable* kernels);
    // The offset of the first picture in a unit (past the configuration headers before a VOP).
    int32_t FindFirstPicture(const uint8_t* data, int32_t length);
    int32_t GetWidth() const { return m_outputWidth; }
    int32_t GetHeight() const { return m_outputHeight; }
    int32_t Mode() const { return m_mode; }

private:
    bool Initialise(const uint8_t* data, int32_t length);

    int32_t m_mode = 0;
    M4vDecControl m_control;
    uint8_t* m_current = nullptr;
    uint8_t* m_reference = nullptr;
    int32_t m_decodedWidth = 0, m_decodedHeight = 0;
    int32_t m_outputWidth = 0, m_outputHeight = 0;
    int32_t m_noVopStart = 0;
    int32_t m_initialised = 0;
};
