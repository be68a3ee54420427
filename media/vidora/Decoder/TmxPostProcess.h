// What sits behind the decoders: TmxVideoProcess converts decoded YUV pictures for display
// through the image converter, TmxAudioProcess fronts the equaliser and the spectrum analyser and
// maps the analyser's 1024 bins to display bands.
#pragma once

#include "media/vidora/Playback/TmxEqualizer.h"
#include "media/vidora/imgconvert/ImgConvert.h"

#include <cstdint>
#include <vector>

class TmxPostProcess
{
public:
    virtual ~TmxPostProcess();
};

class TmxVideoProcess : public TmxPostProcess
{
public:
    // Output type (12545, 12546, 12548 or 12549), even output size and dithering; logged on failure.
    virtual bool Configure(int width, int height, int type, int dithering);
    // Converts one packed I420 picture into `output`; *outLength = bytes written. An odd width or
    // height is drawn one column or row smaller (the converter takes even sizes only).
    virtual bool Convert(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int height,
                         uint8_t* output, int* outLength);
    // The next Convert applies the output size again.
    virtual void Invalidate() { m_prepared = false; }

private:
    ImgConvert m_converter;
    bool m_prepared = false;
    std::vector<uint8_t> m_evenLuma;  // the luma of an odd-width picture, repacked at the even width
};

class TmxAudioProcess : public TmxPostProcess
{
public:
    TmxAudioProcess();
    ~TmxAudioProcess() override;
    TmxAudioProcess(const TmxAudioProcess&) = delete;
    TmxAudioProcess& operator=(const TmxAudioProcess&) = delete;

    bool SetSpectrum(int enabled, int mode);
    // The levels of the display bands for `length` bytes of 16-bit PCM. A request for more levels
    // than BuildBands made bands reads only the bands there are.
    bool ComputeSpectrum(const int16_t* pcm, int length, int channels, TmxSpectrumRequest* request);
    bool SetEqualizer(int enabled, int32_t gainIndex, const int32_t bands[kTmxEqBands]);
    bool ApplyEqualizer(int16_t* samples, int32_t frames, int32_t channels);
    // The upper bin edges of n display bands over the 1024 bins, in five segments; false for n <= 0.
    bool BuildBands(int n);
    const int32_t* Bands() const { return m_bands; }

private:
    TmxSpectrumState* m_spectrum;
    int32_t* m_bands = nullptr;
    int m_bandCount = 0;
    TmxEqState* m_eq;
};
