// The prediction helpers.
#include "platform/evrc/EvrcLpc.h"

#include <algorithm>
#include <cmath>

namespace evrc {

namespace {

// P(z) = A(z) + z^-11 A(1/z) and Q(z) = A(z) - z^-11 A(1/z), on the unit circle, with the linear
// phase taken out: real functions of the angle whose zeros are the line spectral frequencies.
struct SumDifference
{
    // p reads the same from both ends and q changes sign, p[i] = p[11 - i] and q[i] = -q[11 - i],
    // so atP and atQ sum only the first half. The factor of two they drop does not move a zero.
    double p[kOrder + 2], q[kOrder + 2];
    explicit SumDifference(const double* a)
    {
        for (int i = 0; i <= kOrder + 1; ++i) {
            // Coefficients past the order count as zero, so a[11] is never read; with a[0] = 1,
            // p[0] and q[0] are both 1.
            const double ai = i <= kOrder ? a[i] : 0.0;
            const double ar = kOrder + 1 - i <= kOrder ? a[kOrder + 1 - i] : 0.0;
            p[i] = ai + ar;
            q[i] = ai - ar;
        }
    }
    double atP(double w) const
    {
        double s = 0;
        for (int i = 0; i <= (kOrder + 1) / 2; ++i)
            s += p[i] * std::cos(w * ((kOrder + 1) / 2.0 - i));
        return s;
    }
    double atQ(double w) const
    {
        double s = 0;
        for (int i = 0; i <= (kOrder + 1) / 2; ++i)
            s += q[i] * std::sin(w * ((kOrder + 1) / 2.0 - i));
        return s;
    }
};

// Needs a sign change of f between lo and hi. 24 halvings shrink one grid step of pi / 256 to
// under 1e-9 radians.
template <typename F>
double bisect(const F& f, double lo, double hi)
{
    double flo = f(lo);
    for (int i = 0; i < 24; ++i) {
        const double mid = 0.5 * (lo + hi);
        const double fm = f(mid);
        if ((flo <= 0) == (fm <= 0)) {
            lo = mid;
            flo = fm;
        } else {
            hi = mid;
        }
    }
    return 0.5 * (lo + hi);
}

}  // namespace

// Solves for the predictor from autocorrelations r[0] to r[kOrder], one order at a time. On
// failure a is left as 1, 0, 0, ..., a filter that passes its input unchanged.
bool levinson(const double* r, double* a)
{
    double tmp[kOrder + 1];
    for (int i = 0; i <= kOrder; ++i)
        a[i] = i == 0 ? 1.0 : 0.0;
    // Written as a negation so that a NaN fails as well as silence; the same holds for the test on
    // k.
    if (!(r[0] > 0))
        return false;
    double err = r[0];
    for (int i = 1; i <= kOrder; ++i) {
        double acc = r[i];
        for (int j = 1; j < i; ++j)
            acc += a[j] * r[i - j];
        // With r[0] = 1 and r[1] = 0.9, the first pass gives k = -0.9, a[1] = -0.9 and err = 0.19.
        const double k = -acc / err;
        if (!(std::fabs(k) < 1.0)) {
            for (int j = 0; j <= kOrder; ++j)
                a[j] = j == 0 ? 1.0 : 0.0;
            return false;
        }
        // The update pairs a[j] with a[i - j], so it must read the old values of both.
        for (int j = 0; j <= kOrder; ++j)
            tmp[j] = a[j];
        for (int j = 1; j < i; ++j)
            a[j] = tmp[j] + k * tmp[i - j];
        a[i] = k;
        // As |k| < 1, err stays positive and the next division is defined.
        err *= 1.0 - k * k;
    }
    return true;
}

bool lpcToLsp(const double* a, double* lsp)
{
    // The symmetric terms fold onto half the coefficients: P and Q each have five zeros in (0, pi).
    // Sign changes are found on a grid of 256 steps (its cosines tabled once), then bisected.
    constexpr int kGrid = 256;
    constexpr int kHalf = (kOrder + 1) / 2 + 1;
    struct Table
    {
        double c[kGrid + 1][kHalf], s[kGrid + 1][kHalf];
        Table()
        {
            for (int g = 0; g <= kGrid; ++g) {
                // Every sine term vanishes at angle 0, so the first point sits half a step in,
                // where Q has a sign to compare.
                const double w = g == 0 ? kPi / kGrid * 0.5 : kPi * g / kGrid;
                for (int i = 0; i < kHalf; ++i) {
                    c[g][i] = std::cos(w * ((kOrder + 1) / 2.0 - i));
                    s[g][i] = std::sin(w * ((kOrder + 1) / 2.0 - i));
                }
            }
        }
    };
    static const Table table;
    const SumDifference sd(a);
    auto fp = [&](double w) { return sd.atP(w); };
    auto fq = [&](double w) { return sd.atQ(w); };
    auto gridP = [&](int g) {
        double v = 0;
        for (int i = 0; i < kHalf; ++i)
            v += sd.p[i] * table.c[g][i];
        return v;
    };
    auto gridQ = [&](int g) {
        double v = 0;
        for (int i = 0; i < kHalf; ++i)
            v += sd.q[i] * table.s[g][i];
        return v;
    };
    int n = 0;
    double prevP = gridP(0), prevQ = gridQ(0);
    double prevW = 0.0;
    for (int g = 1; g <= kGrid && n < kOrder; ++g) {
        const double w = kPi * g / kGrid;
        const double cp = gridP(g);
        const double cq = g < kGrid ? gridQ(g) : prevQ;
        if ((prevP <= 0) != (cp <= 0) && n < kOrder)
            lsp[n++] = bisect(fp, prevW, w);
        if ((prevQ <= 0) != (cq <= 0) && n < kOrder)
            lsp[n++] = bisect(fq, prevW, w);
        prevP = cp;
        prevQ = cq;
        prevW = w;
    }
    // When P and Q both change sign in one step, P's zero is stored first even if it is the higher
    // one.
    std::sort(lsp, lsp + n);
    // Radians become cycles per sample: pi / 2 is stored as 0.25.
    for (int i = 0; i < n; ++i)
        lsp[i] /= 2 * kPi;
    // Two zeros of the same polynomial within one step cancel and go unseen, which leaves n short.
    // Only the first n entries of lsp are then written.
    return n == kOrder;
}

void lspToLpc(const double* lsp, double* a)
{
    // P(z) = (1 + z^-1) prod over even i (1 - 2 cos w_i z^-1 + z^-2), Q(z) = (1 - z^-1) prod over odd
    // i; A(z) = (P(z) + Q(z)) / 2.
    double p[kOrder + 2] = {1.0}, q[kOrder + 2] = {1.0};
    int lenP = 1, lenQ = 1;
    for (int i = 0; i < kOrder; ++i) {
        // Relies on lsp being in ascending order, with the lowest frequency belonging to P.
        double* c = i % 2 == 0 ? p : q;
        int& len = i % 2 == 0 ? lenP : lenQ;
        const double k = -2.0 * std::cos(2 * kPi * lsp[i]);
        // Runs downward so that c[j - 1] and c[j - 2] still hold the values from before this
        // factor.
        for (int j = len + 1; j >= 0; --j) {
            double v = c[j];
            if (j >= 1)
                v += k * c[j - 1];
            if (j >= 2)
                v += c[j - 2];
            c[j] = v;
        }
        len += 2;
    }
    double pp[kOrder + 2], qq[kOrder + 2];
    for (int j = 0; j <= kOrder + 1; ++j) {
        pp[j] = (j <= kOrder ? p[j] : 0.0) + (j >= 1 ? p[j - 1] : 0.0);
        qq[j] = (j <= kOrder ? q[j] : 0.0) - (j >= 1 ? q[j - 1] : 0.0);
    }
    // Coefficient 11 is left out because it cancels: pp[11] = 1 and qq[11] = -1.
    for (int j = 0; j <= kOrder; ++j)
        a[j] = 0.5 * (pp[j] + qq[j]);
}

// Least-squares predictor over the samples marked in use, from the normal equations. Unlike
// levinson, it leaves a untouched on failure and does not guarantee a stable synthesis filter.
bool fitLpc(const double* y, const bool* use, int count, double* a)
{
    double m[kOrder][kOrder + 1] = {};
    for (int n = kOrder; n < count; ++n) {
        // The mask drops n only as a predicted sample; y[n] still serves as history for later
        // ones.
        if (!use[n])
            continue;
        for (int i = 1; i <= kOrder; ++i) {
            m[i - 1][kOrder] -= y[n] * y[n - i];
            for (int j = 1; j <= kOrder; ++j)
                m[i - 1][j - 1] += y[n - i] * y[n - j];
        }
    }
    for (int c = 0; c < kOrder; ++c) {
        int pivot = c;
        for (int k = c + 1; k < kOrder; ++k)
            if (std::fabs(m[k][c]) > std::fabs(m[pivot][c]))
                pivot = k;
        for (int j = 0; j <= kOrder; ++j)
            std::swap(m[c][j], m[pivot][j]);
        // The limit is absolute, so it depends on the scale of y. With no usable samples the
        // matrix is all zero and this fails at once.
        if (std::fabs(m[c][c]) < 1e-12)
            return false;
        // Clears the column above the pivot as well as below, so each unknown is later one
        // division, without back substitution.
        for (int k = 0; k < kOrder; ++k) {
            if (k == c)
                continue;
            const double f = m[k][c] / m[c][c];
            for (int j = c; j <= kOrder; ++j)
                m[k][j] -= f * m[c][j];
        }
    }
    a[0] = 1.0;
    for (int i = 0; i < kOrder; ++i)
        a[i + 1] = m[i][kOrder] / m[i][i];
    return true;
}

}  // namespace evrc
