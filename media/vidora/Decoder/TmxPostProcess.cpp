/*
 * Prepares decoded pictures for display and runs PCM through the equaliser and the spectrum
 * analyser. On the video side, odd sizes are cut to even ones before the converter sees them. On
 * the audio side, BuildBands makes the table of bin edges that ComputeSpectrum hands to the
 * analyser, so it has to run first for any levels to come out.
 */
#include "media/vidora/Decoder/TmxPostProcess.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"

#include <cstring>

namespace {

// round(a x m / b) with halves rounding up.
int RoundShare(int a, int m, int b)
{
    // Adding b before dividing by 2b gives the rounding in integers: 4 x 34 / 12 = 11.33 becomes
    // 284 / 24 = 11.
    return (2 * a * m + b) / (2 * b);
}

// One segment of display bands over bins lo..hi: writes its edges from *at on and answers the
// number of bands it used.
int Segment(int32_t* edges, int a, int b, int m, int lo, int hi, int previous)
{
    if (m <= 0)
        return 0;
    if (m == 1) {
        // A single remaining band gets an edge in the middle of the segment: bins 501..1024 give
        // 763.
        edges[0] = lo + (hi - lo + 1) / 2;
        return 1;
    }
    const int bins = hi - lo + 1;
    const int c = RoundShare(a, m, b);
    if (c <= 0)
        return 0;
    // There are no more bands than bins, so each bin gets its own edge.
    if (c >= bins) {
        for (int i = 0; i < bins; ++i)
            edges[i] = lo + i;
        return bins;
    }
    const int q = bins / c;
    const int k = bins % c;
    // Narrow bands of q bins come first, then bands of q + 1, and together they cover the segment
    // exactly. For 70 bins in 11 bands, q is 6 and k is 4: 7 bands of 6 and 4 bands of 7.
    const int narrow = k == 0 ? c : (q + 1) * c - bins;
    int edge = previous;
    for (int i = 0; i < c; ++i) {
        edge += i < narrow ? q : q + 1;
        edges[i] = edge;
    }
    return c;
}

}  // namespace

TmxPostProcess::~TmxPostProcess() = default;

bool TmxVideoProcess::Configure(int width, int height, int type, int dithering)
{
    if (!m_converter.SetOutType(type)) {
        TMX_LOG_ERROR("SetOutType error");
        return false;
    }
    if (!m_converter.SetOutSize(width, height)) {
        TMX_LOG_ERROR("SetOutSize error");
        return false;
    }
    if (!m_converter.SetDithering(dithering ? 1 : 0)) {
        TMX_LOG_ERROR("SetDithering error");
        return false;
    }
    return true;
}

bool TmxVideoProcess::Convert(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int height,
                              uint8_t* output, int* outLength)
{
    // A packed picture of odd width has luma rows of `width` bytes and chroma rows of width / 2:
    // dropping the last column leaves the chroma as it is and repacks the luma.
    if (width > 1 && height > 1 && (width & 1)) {
        const size_t even = size_t(width - 1), rows = size_t(height & ~1);
        m_evenLuma.resize(even * rows);
        for (size_t row = 0; row < rows; ++row)
            std::memcpy(m_evenLuma.data() + row * even, y + row * size_t(width), even);
        y = m_evenLuma.data();
    }
    // An odd height needs no repacking, since the last luma row is simply not read.
    width &= ~1;
    height &= ~1;
    m_converter.SetInSize(width, height);
    // The output size is applied again on the first picture and after each Invalidate, once the
    // input size is known.
    if (!m_prepared) {
        m_converter.Reconfigure();
        m_prepared = true;
    }
    const int n = m_converter.Convert(y, u, v, output);
    if (outLength)
        *outLength = n;
    return n != 0;
}

TmxAudioProcess::TmxAudioProcess() : m_spectrum(TmxSpectrumCreate()), m_eq(TmxEqCreate()) {}

TmxAudioProcess::~TmxAudioProcess()
{
    TmxSpectrumDestroy(m_spectrum);
    TmxFreeSafe(&m_bands);
    TmxEqDestroy(m_eq);
}

bool TmxAudioProcess::SetSpectrum(int enabled, int mode)
{
    // The analyser and equaliser calls answer 0 for success, which becomes true here.
    return TmxSpectrumSet(m_spectrum, enabled, mode) == 0;
}

bool TmxAudioProcess::ComputeSpectrum(const int16_t* pcm, int length, int channels,
                                      TmxSpectrumRequest* request)
{
    if (!request || channels <= 0)
        return false;
    // The limit goes into a copy, so the caller's request keeps its own count.
    TmxSpectrumRequest bounded = *request;
    if (bounded.count > m_bandCount)
        bounded.count = m_bandCount;
    // Two bytes a sample: 4096 bytes of stereo are 1024 frames.
    return TmxSpectrumCompute(m_spectrum, pcm, length / (2 * channels), channels, &bounded, m_bands) == 0;
}

bool TmxAudioProcess::SetEqualizer(int enabled, int32_t gainIndex, const int32_t bands[kTmxEqBands])
{
    return TmxEqSet(m_eq, enabled, gainIndex, bands) == 0;
}

bool TmxAudioProcess::ApplyEqualizer(int16_t* samples, int32_t frames, int32_t channels)
{
    return TmxEqProcess(m_eq, samples, frames, channels) == 0;
}

bool TmxAudioProcess::BuildBands(int n)
{
    if (n <= 0 || n > 4096)
        return false;
    auto* bands = static_cast<int32_t*>(TmxMallocZero(static_cast<size_t>(n) * sizeof(int32_t)));
    if (!bands)
        return false;
    // The old table is released only after the new allocation succeeded, so a failure leaves the
    // previous bands usable.
    TmxFreeSafe(&m_bands);
    m_bands = bands;
    m_bandCount = n;
    const struct
    {
        // a / b is the share of the bands still left, not of n. For n = 64 the segments take 30,
        // 11, 9, 8 and 6 bands.
        int a, b, lo, hi;
    } segments[] = {{11, 23, 1, 30}, {4, 12, 31, 100}, {3, 8, 101, 200}, {3, 5, 201, 500}, {1, 1, 501, 1024}};
    int used = 0;
    int previous = 0;
    for (const auto& s : segments) {
        const int remaining = n - used;
        // The last segment takes all the bands left; edges never run past the table.
        int32_t scratch[1024];
        const int got = Segment(scratch, s.a, s.b, remaining, s.lo, s.hi, previous);
        for (int i = 0; i < got && used < n; ++i)
            m_bands[used++] = scratch[i];
        // The next segment counts its edges on from here, which keeps the table rising without
        // gaps.
        if (got > 0)
            previous = scratch[got - 1];
        if (used >= n)
            break;
    }
    return true;
}
