// Linear prediction helpers of the encoder: autocorrelation, Levinson-Durbin, and the conversions
// between order-10 prediction coefficients and line spectral pairs (as normalised frequencies,
// cycles per sample, 0 to 0.5, ascending). a[0] is always 1.
#ifndef MIREL_PLATFORM_EVRC_EVRCLPC_H
#define MIREL_PLATFORM_EVRC_EVRCLPC_H

namespace evrc {

constexpr int kOrder = 10;
constexpr double kPi = 3.14159265358979323846;

// Coefficients a[0..10] of A(z) from the autocorrelation r[0..10]; false when r[0] is not positive
// or the recursion becomes unstable (a is then the flat filter).
bool levinson(const double* r, double* a);
// The line spectral frequencies of A(z); false when fewer than ten were found.
bool lpcToLsp(const double* a, double* lsp);
// A(z) from ten ascending line spectral frequencies.
void lspToLpc(const double* lsp, double* a);
// The least-squares A(z) of order 10 for y over the sample positions where use[n] is set (n >= 10):
// exact for an all-pole filter's output wherever its excitation is zero.
bool fitLpc(const double* y, const bool* use, int count, double* a);

}  // namespace evrc

#endif
