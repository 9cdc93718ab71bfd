#include "steam/if97_gibbs.h"

#include <array>
#include <cmath>

namespace kov::steam::if97 {

namespace {

constexpr int kLowestPower = -47;  // the lowest j (-45) less two for f_yy
constexpr int kHighestPower = 60;
constexpr int kPowers = kHighestPower - kLowestPower + 1;

// base^k for k in [lo, hi] by repeated multiplication (and by the reciprocal
// for negative k): exact enough for nine digits and no pow() call per term.
void fill_powers(std::array<double, kPowers>& out, double base, int lo, int hi) {
    double* at0 = out.data() - kLowestPower;
    at0[0] = 1.0;
    for (int k = 1; k <= hi; ++k) at0[k] = at0[k - 1] * base;
    if (lo < 0) {
        const double inverse = 1.0 / base;
        for (int k = -1; k >= lo; --k) at0[k] = at0[k + 1] * inverse;
    }
}

}  // namespace

TermSums sum_terms(std::span<const Term> terms, double x, double y) {
    int iLow = 0, iHigh = 0, jLow = 0, jHigh = 0;
    for (const Term& term : terms) {
        if (term.i - 2 < iLow) iLow = term.i - 2;
        if (term.i > iHigh) iHigh = term.i;
        if (term.j - 2 < jLow) jLow = term.j - 2;
        if (term.j > jHigh) jHigh = term.j;
    }
    std::array<double, kPowers> xs{};
    std::array<double, kPowers> ys{};
    fill_powers(xs, x, iLow, iHigh);
    fill_powers(ys, y, jLow, jHigh);
    const double* xp = xs.data() - kLowestPower;
    const double* yp = ys.data() - kLowestPower;

    TermSums sums;
    for (const Term& term : terms) {
        const int i = term.i;
        const int j = term.j;
        const double n = term.n;
        sums.f += n * xp[i] * yp[j];
        if (i != 0) {
            sums.f_x += n * i * xp[i - 1] * yp[j];
            if (i != 1) sums.f_xx += n * i * (i - 1) * xp[i - 2] * yp[j];
            if (j != 0) sums.f_xy += n * i * j * xp[i - 1] * yp[j - 1];
        }
        if (j != 0) {
            sums.f_y += n * j * xp[i] * yp[j - 1];
            if (j != 1) sums.f_yy += n * j * (j - 1) * xp[i] * yp[j - 2];
        }
    }
    return sums;
}

double sum_value(std::span<const Term> terms, double x, double y) {
    int iLow = 0, iHigh = 0, jLow = 0, jHigh = 0;
    for (const Term& term : terms) {
        if (term.i < iLow) iLow = term.i;
        if (term.i > iHigh) iHigh = term.i;
        if (term.j < jLow) jLow = term.j;
        if (term.j > jHigh) jHigh = term.j;
    }
    std::array<double, kPowers> xs{};
    std::array<double, kPowers> ys{};
    fill_powers(xs, x, iLow, iHigh);
    fill_powers(ys, y, jLow, jHigh);
    const double* xp = xs.data() - kLowestPower;
    const double* yp = ys.data() - kLowestPower;
    double f = 0.0;
    for (const Term& term : terms) f += term.n * xp[term.i] * yp[term.j];
    return f;
}

Properties properties_from_gibbs(const Gibbs& gamma, double p, double t, double pi, double tau) {
    const double rt = R * t;                                       // kJ/kg
    const double expansion = gamma.g_p - tau * gamma.g_pt;         // enters cv and w
    Properties out;
    out.v = rt / p * pi * gamma.g_p * 1e-3;                        // kJ/(kg MPa) = 1e-3 m3/kg
    out.rho = 1.0 / out.v;
    out.u = rt * (tau * gamma.g_t - pi * gamma.g_p);
    out.h = rt * tau * gamma.g_t;
    out.s = R * (tau * gamma.g_t - gamma.g);
    out.cp = -R * tau * tau * gamma.g_tt;
    out.cv = R * (-tau * tau * gamma.g_tt + expansion * expansion / gamma.g_pp);
    out.w = std::sqrt(rt * 1e3 * gamma.g_p * gamma.g_p /
                      (expansion * expansion / (tau * tau * gamma.g_tt) - gamma.g_pp));
    return out;
}

}  // namespace kov::steam::if97
