/*
 * Turns the 1024 spectral lines of a channel into 1024 time samples by inverse MDCT, windowing and
 * overlap with the previous block. AacSynthesizeChannel updates the window shapes in the channel's
 * state and calls AacSelectFilterBank, which stores the kernels and tables for the window sequence
 * there and then runs the long or short transform. The tables are computed once and shared by all
 * decoders. Output goes either straight to interleaved PCM or to the stream's time buffer, which
 * AacWritePcm later converts. The state must follow its channel from block to block, as it holds
 * the overlap and the last window shape.
 */
#include "media/vidora/codecs/aac/AacFilterBank.h"

#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/codecs/aac/AacChannelStream.h"
#include "media/vidora/codecs/aac/AacCodec.h"
#include "media/vidora/codecs/aac/AacKernels.h"

#include <cmath>

namespace {

// Modified Bessel function of the first kind, order 0, by its series.
double FilterBankBesselI0(double x)
{
    double sum = 1.0, term = 1.0;
    const double q = x * x / 4.0;
    for (int k = 1; k < 100; ++k) {
        // Term k is q^k / (k!)^2, formed from the one before it. For x = 2, q is 1 and the terms
        // run 1, 1, 0.25, 0.0278. The loop ends once a term is too small to change a double sum.
        term *= q / (double(k) * k);
        sum += term;
        if (term < sum * 1e-18)
            break;
    }
    return sum;
}

// The slots point into the object's own arrays, so a copy would still refer to the original; the
// one instance is therefore only handed out by reference.
struct FilterBankTableSet
{
    alignas(16) double sineLong[1024];
    alignas(16) double sineShort[128];
    alignas(16) double kbdLong[1024];
    alignas(16) double kbdShort[128];
    alignas(16) uint16_t reversalLong[512];
    alignas(16) uint16_t reversalShort[64];
    alignas(16) double preLong[1024];
    alignas(16) double preShort[128];
    alignas(16) double fftLong[6 * 128];
    alignas(16) double fftShort[6 * 16];
    alignas(16) double postLong[1024];
    alignas(16) double postShort[128];
    const void* slots[12];

    // Folds the rising half w (m values) into m/2 pairs {w(k), w(m-1-k)}.
    static void Fold(double* table, const double* w, int m)
    {
        // For m = 128 the pairs run from w(0), w(127) to w(63), w(64), so all values are kept,
        // only reordered.
        for (int k = 0; k < m / 2; ++k) {
            table[2 * k] = w[k];
            table[2 * k + 1] = w[m - 1 - k];
        }
    }

    static void Sine(double* table, int m)
    {
        double w[1024];
        // Squares of w(n) and w(m-1-n) add up to 1, which lets the overlapping halves of two
        // blocks restore the signal level.
        for (int n = 0; n < m; ++n)
            w[n] = std::sin(M_PI * (n + 0.5) / (2.0 * m));
        Fold(table, w, m);
    }

    static void Kbd(double* table, int m, double alpha)
    {
        // Kaiser window of m + 1 values over 0..N/2, N = 2m.
        double kaiser[1025];
        const double quarter = m / 2.0;
        double total = 0.0;
        for (int j = 0; j <= m; ++j) {
            const double r = (j - quarter) / quarter;
            // The argument of the root is 0 at both ends of the range; fmax keeps rounding from
            // making it negative.
            kaiser[j] = FilterBankBesselI0(M_PI * alpha * std::sqrt(std::fmax(0.0, 1.0 - r * r)));
            total += kaiser[j];
        }
        double w[1024];
        double sum = 0.0;
        for (int n = 0; n < m; ++n) {
            // The running sum leaves out the last Kaiser value, which is part of the total. As the
            // values are symmetric, the squares of w(n) and w(m-1-n) again add up to 1.
            sum += kaiser[n];
            w[n] = std::sqrt(sum / total);
        }
        Fold(table, w, m);
    }

    static void Twiddles(double* pre, double* post, double* fft, const uint16_t* reversal, int bigN)
    {
        // The transform runs on N/4 complex points: 512 for the long window of 2048, 64 for the
        // short one of 256.
        const int l = bigN / 4;
        const double scale = std::sqrt(2.0 / bigN);
        for (int k = 0; k < l; ++k) {
            // The pre-twiddle factors are stored in digit-reversed order, matching the order in
            // which the reversal table feeds the FFT. The scale is applied here and in the
            // post-twiddle, giving 2/N in total.
            const double a = 2.0 * M_PI * (reversal[k] + 0.125) / bigN;
            pre[2 * k] = scale * std::cos(a);
            pre[2 * k + 1] = scale * std::sin(a);
            const double b = -2.0 * M_PI * (k + 0.125) / bigN;
            post[2 * k] = scale * std::cos(b);
            post[2 * k + 1] = scale * std::sin(b);
        }
        for (int k = 0; k < l / 4; ++k) {
            for (int m = 1; m <= 3; ++m) {
                const double a = 2.0 * M_PI * double(m) * k / l;
                fft[6 * k + 2 * (m - 1)] = std::cos(a);
                fft[6 * k + 2 * (m - 1) + 1] = std::sin(a);
            }
        }
    }

    FilterBankTableSet()
    {
        Sine(sineLong, 1024);
        Sine(sineShort, 128);
        Kbd(kbdLong, 1024, 4.0);
        Kbd(kbdShort, 128, 6.0);
        for (int k = 0; k < 512; ++k) {
            // 512 splits into one base-8 digit and three base-4 digits, whose order is reversed: k
            // = 9 has k0 = 1 and k1 = 1 and maps to 16 + 64 = 80. The short table swaps three
            // base-4 digits, so 6 maps to 36.
            const int k0 = k & 7, k1 = (k >> 3) & 3, k2 = (k >> 5) & 3, k3 = (k >> 7) & 3;
            reversalLong[k] = static_cast<uint16_t>(k3 + 4 * k2 + 16 * k1 + 64 * k0);
        }
        for (int k = 0; k < 64; ++k)
            reversalShort[k] = static_cast<uint16_t>(((k & 3) << 4) | (k & 12) | (k >> 4));
        // Twiddles reads the reversal tables, so they have to be filled before this.
        Twiddles(preLong, postLong, fftLong, reversalLong, 2048);
        Twiddles(preShort, postShort, fftShort, reversalShort, 256);
        // The order here is the slot numbering that the AAC_TABLE_ indices and info->windows rely
        // on.
        const void* s[12] = {sineLong, sineShort, kbdLong, kbdShort, reversalLong, reversalShort,
                             preLong,  preShort,  fftLong, fftShort, postLong,     postShort};
        for (int i = 0; i < 12; ++i)
            slots[i] = s[i];
    }
};

const FilterBankTableSet& TheFilterBankTableSet()
{
    // Built on first use; C++ guarantees that concurrent first callers wait for one construction.
    static const FilterBankTableSet tables;
    return tables;
}

const double* FilterBankTable(const AacStreamInfo* info, int slot)
{
    // Falls back to the shared tables when no description is given or the slot has not been
    // installed yet.
    const void* t = info && info->windows[slot] ? info->windows[slot] : TheFilterBankTableSet().slots[slot];
    return static_cast<const double*>(t);
}

}  // namespace

const void* const* AacFilterBankTables()
{
    return TheFilterBankTableSet().slots;
}

void AacInstallFilterBankTables(const void** windows)
{
    for (int i = 0; i < 12; ++i)
        windows[i] = TheFilterBankTableSet().slots[i];
}

AacFilterBankState* AacCreateFilterBank()
{
    auto* state = static_cast<AacFilterBankState*>(TmxMallocz(sizeof(AacFilterBankState)));
    if (!state)
        return nullptr;
    state->work = static_cast<double*>(TmxMallocz(1024 * sizeof(double)));
    state->overlap = static_cast<double*>(TmxMallocz(1024 * sizeof(double)));
    if (!state->work || !state->overlap) {
        AacDestroyFilterBank(state);
        return nullptr;
    }
    // Marks that there is no earlier window shape yet; AacSynthesizeChannel clears it on the first
    // block.
    state->firstFrame = 1;
    return state;
}

void AacDestroyFilterBank(AacFilterBankState* state)
{
    if (!state)
        return;
    TmxFreeSafe(&state->work);
    TmxFreeSafe(&state->overlap);
    TmxFree(&state);
}

// The spectrum is overwritten with the transform's result, so its lines are gone afterwards.
// Kernels and tables must have been set by AacSelectFilterBank.
void AacImdctLong(AacFilterBankState* s, void* output, double* spectrum, int stride, bool pcm)
{
    s->preTwiddle(s->work, spectrum, s->reversal, s->preTable, 1024);
    s->fft(s->work, s->fftTable);
    s->postTwiddle(spectrum, s->work, s->postTable, 1024);
    if (pcm)
        s->windowPcm(static_cast<int16_t*>(output), s->overlap, spectrum, s->leftWindow, s->rightWindow,
                     stride, 1024);
    else
        s->windowDouble(static_cast<double*>(output), s->overlap, spectrum, s->leftWindow, s->rightWindow,
                        1024);
}

void AacImdctShort(AacFilterBankState* s, void* output, double* spectrum, int stride, bool pcm)
{
    // Eight transforms of 128 lines each work in place; the windowing then runs once over all of
    // them, as the short windows overlap one another within the block.
    for (int w = 0; w < 8; ++w) {
        double* work = s->work + 128 * w;
        s->preTwiddle(work, spectrum + 128 * w, s->reversal, s->preTable, 128);
        s->fft(work, s->fftTable);
        s->postTwiddle(spectrum + 128 * w, work, s->postTable, 128);
    }
    if (pcm)
        s->windowPcm(static_cast<int16_t*>(output), s->overlap, spectrum, s->leftWindow, s->rightWindow,
                     stride, 128);
    else
        s->windowDouble(static_cast<double*>(output), s->overlap, spectrum, s->leftWindow, s->rightWindow,
                        128);
}

void AacSelectFilterBank(const AacStreamInfo* info, AacFilterBankState* s, const AacKernelSet* k,
                         void* output, double* spectrum, int stride, bool pcm)
{
    // The left half of the window overlaps the previous block and must use that block's shape; the
    // right half uses the current one. After a sine block, a KBD block thus starts with a sine
    // slope and ends with a KBD slope.
    const int leftShape = s->previousShape ? 1 : 0;
    const int rightShape = s->currentShape ? 1 : 0;
    const int longSlot[2] = {AAC_TABLE_SINE_LONG, AAC_TABLE_KBD_LONG};
    const int shortSlot[2] = {AAC_TABLE_SINE_SHORT, AAC_TABLE_KBD_SHORT};
    const bool eightShort = s->windowSequence == 2;
    s->preTwiddle = k->ImdctPreTwiddle;
    s->postTwiddle = k->ImdctPostTwiddle;
    s->fft = eightShort ? k->Fft64 : k->Fft512;
    s->reversal = reinterpret_cast<const uint16_t*>(
        FilterBankTable(info, eightShort ? AAC_TABLE_REVERSAL_SHORT : AAC_TABLE_REVERSAL_LONG));
    s->preTable = FilterBankTable(info, eightShort ? AAC_TABLE_PRE_SHORT : AAC_TABLE_PRE_LONG);
    s->fftTable = FilterBankTable(info, eightShort ? AAC_TABLE_FFT_SHORT : AAC_TABLE_FFT_LONG);
    s->postTable = FilterBankTable(info, eightShort ? AAC_TABLE_POST_SHORT : AAC_TABLE_POST_LONG);
    switch (s->windowSequence) {
        default:
        case 0:
            s->windowPcm = k->WindowLongPcm;
            s->windowDouble = k->WindowLong;
            s->leftWindow = FilterBankTable(info, longSlot[leftShape]);
            s->rightWindow = FilterBankTable(info, longSlot[rightShape]);
            break;
        // Sequence 1 leads from long to short windows, so only its right slope is short; sequence
        // 3 is the mirror case.
        case 1:
            s->windowPcm = k->WindowStartPcm;
            s->windowDouble = k->WindowStart;
            s->leftWindow = FilterBankTable(info, longSlot[leftShape]);
            s->rightWindow = FilterBankTable(info, shortSlot[rightShape]);
            break;
        case 2:
            s->windowPcm = k->WindowShortPcm;
            s->windowDouble = k->WindowShort;
            s->leftWindow = FilterBankTable(info, shortSlot[leftShape]);
            s->rightWindow = FilterBankTable(info, shortSlot[rightShape]);
            break;
        case 3:
            s->windowPcm = k->WindowStopPcm;
            s->windowDouble = k->WindowStop;
            s->leftWindow = FilterBankTable(info, shortSlot[leftShape]);
            s->rightWindow = FilterBankTable(info, longSlot[rightShape]);
            break;
    }
    if (eightShort)
        AacImdctShort(s, output, spectrum, stride, pcm);
    else
        AacImdctLong(s, output, spectrum, stride, pcm);
}

void AacSynthesizeChannel(AacChannelStream* stream, int16_t* output, const AacKernelSet* kernels,
                          const AacStreamInfo* info, bool pcm)
{
    AacFilterBankState* s = stream->filterBank;
    if (!s)
        return;
    s->windowSequence = stream->ics.windowSequence & 3;
    const int shape = stream->ics.windowShape & 1;
    // The first block has no predecessor, so its own shape serves for both halves.
    if (s->firstFrame) {
        s->currentShape = shape;
        s->firstFrame = 0;
    }
    // Done before the early return below, so a block without coded bands still passes its shape on
    // to the next.
    s->previousShape = s->currentShape;
    s->currentShape = shape;
    const int stride = info->channels > 0 ? info->channels : 1;
    // With no coded bands there is nothing to transform, but the second half of the previous block
    // is still due and is put out from the overlap.
    if (stream->ics.maxSfb == 0 || !stream->spectrum) {
        if (pcm)
            kernels->FlushOverlapPcm(output, s->overlap, stride, 1024);
        else if (stream->time)
            kernels->FlushOverlap(stream->time, s->overlap, 1024);
        return;
    }
    if (pcm)
        AacSelectFilterBank(info, s, kernels, output, stream->spectrum, stride, true);
    else if (stream->time)
        AacSelectFilterBank(info, s, kernels, stream->time, stream->spectrum, stride, false);
}

// Interleaves the channels: with two channels, sample 3 of channel 1 lands at index 7. A missing
// channel or one without a time buffer is written as silence, so the others keep their places. The
// buffer must hold 1024 samples per channel.
void AacWritePcm(const AacStreamInfo*, int channels, int16_t* pcm, AacChannelStream* const* list)
{
    for (int c = 0; c < channels; ++c) {
        const double* time = list[c] ? list[c]->time : nullptr;
        for (int t = 0; t < 1024; ++t)
            pcm[static_cast<ptrdiff_t>(t) * channels + c] = time ? AacToPcm(time[t]) : 0;
    }
}
