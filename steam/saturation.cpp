#include "steam/saturation.h"

#include <cmath>

namespace {

// Reference constants of the release.
constexpr double kTc = SAT_CRITICAL_TEMPERATURE;  // K
constexpr double kPc = SAT_CRITICAL_PRESSURE;     // Pa
constexpr double kRhoc = 322.0;               // critical density, kg/m3
constexpr double kAlpha0 = 1000.0;            // J/kg
constexpr double kPhi0 = 1.5453657571674064;  // alpha0 / Tc, J/(kg K)
constexpr double kDAlpha = -1135.905627715;   // additive constant of alpha
constexpr double kDPhi = 2319.5246;           // additive constant of phi

// clang-format off
// Vapour-pressure equation: ln(p/pc) = (Tc/T) (a1 tau + a2 tau^1.5 + ... + a6 tau^7.5).
constexpr double a1 = -7.85951783, a2 = 1.84408259, a3 = -11.7866497,
                 a4 = 22.6807411,  a5 = -15.9618719, a6 = 1.80122502;
// Saturated-liquid density: rho'/rhoc = 1 + b1 tau^(1/3) + ... + b6 tau^(110/3).
constexpr double b1 = 1.99274064,  b2 = 1.09965342,  b3 = -0.510839303,
                 b4 = -1.75493479, b5 = -45.5170352, b6 = -6.74694450e5;
// Saturated-vapour density: ln(rho''/rhoc) = c1 tau^(2/6) + ... + c6 tau^(71/6).
constexpr double c1 = -2.03150240, c2 = -2.68302940, c3 = -5.38626492,
                 c4 = -17.2991605, c5 = -44.7586581, c6 = -63.9201063;
// Auxiliary quantities alpha and phi.
constexpr double d1 = -5.65134998e-8, d2 = 2690.66631, d3 = 127.287297,
                 d4 = -135.003439,    d5 = 0.981825814;
// The factors 19/20, 9/7, 5/4 and 109/107 of the phi equation, as doubles.
constexpr double kPhiF1 = 0.95, kPhiF3 = 1.2857142857142858, kPhiF4 = 1.25,
                 kPhiF5 = 1.0186915887850467;
// clang-format on

// One range of the saturation-temperature fit: lower < p <= upper, and
// T = c3 p^3 - c2 p^2 + c1 p + c0. Each coefficient is kept as its published
// mantissa and power of ten and is put together at call time.
struct Term {
    double mantissa = 0.0;
    double power = 0.0;  // of ten
};
struct FitRange {
    double lower = 0.0;   // Pa, excluded
    double upper = 0.0;   // Pa, included
    Term c3, c2, c1, c0;  // c2 is subtracted
};

// clang-format off
constexpr FitRange kFit[] = {
    {614.0,     2250.0,     {2.806712, -9},  {1.54137, -5},    {3.718675, -2},  {255.555589, 0}},
    {2250.0,    12500.0,    {2.530233, -11}, {7.262444, -7},   {9.024094, -3},  {275.9391, 0}},
    {12500.0,   68500.0,    {1.687943, -13}, {2.8014759, -8},  {2.011675, -3},  {302.6508, 0}},
    {68500.0,   355000.0,   {1.348662, -15}, {1.208023, -9},   {4.775155, -4},  {335.5453, 0}},
    {355000.0,  1700000.0,  {1.438385, -17}, {6.381275, -11},  {1.273902, -4},  {375.2343, 0}},
    {1700000.0, 7350000.0,  {2.096919, -19}, {4.182417, -12},  {3.830535, -5},  {423.9684, 0}},
    {7350000.0, 22070000.0, {6.59654, -21},  {4.54657, -13},   {1.4498245, -5}, {477.9405, 0}},
};
// clang-format on

// Mantissa times 10^k, the power of ten formed as exp(k ln 10) on every call.
double coefficient(const Term& term) {
    double scale = std::exp(term.power * std::log(10.0));
    return term.mantissa * scale;
}

}  // namespace

double sat_pressure(double t) {
    double tau = 1.0 - t / kTc;
    double s = a1 * tau + a2 * std::pow(tau, 1.5) + a3 * std::pow(tau, 3.0) +
               a4 * std::pow(tau, 3.5) + a5 * std::pow(tau, 4.0) + a6 * std::pow(tau, 7.5);
    return kPc * std::exp((kTc / t) * s);
}

double sat_liquid_density(double t) {
    double tau = 1.0 - t / kTc;
    double l = std::log(tau);
    // tau^(n/3) as exp(n L / 3): numerator times L, then divided by 3.
    return kRhoc * (1.0 + b1 * std::exp(l / 3.0) + b2 * std::exp(2.0 * l / 3.0) +
                    b3 * std::exp(5.0 * l / 3.0) + b4 * std::exp(16.0 * l / 3.0) +
                    b5 * std::exp(43.0 * l / 3.0) + b6 * std::exp(110.0 * l / 3.0));
}

double sat_vapor_density(double t) {
    double tau = 1.0 - t / kTc;
    double l = std::log(tau);
    // The exponents 2/6, 4/6, 8/6 and 18/6 in lowest terms.
    return kRhoc * std::exp(c1 * std::exp(l / 3.0) + c2 * std::exp(2.0 * l / 3.0) +
                            c3 * std::exp(4.0 * l / 3.0) + c4 * std::exp(3.0 * l) +
                            c5 * std::exp(37.0 * l / 6.0) + c6 * std::exp(71.0 * l / 6.0));
}

double sat_liquid_volume(double t) { return 1.0 / sat_liquid_density(t); }

double sat_vapor_volume(double t) { return 1.0 / sat_vapor_density(t); }

double sat_alpha(double t) {
    double theta = t / kTc;
    // Every power by pow, theta^1 included.
    return kAlpha0 *
           (kDAlpha + d1 * std::pow(theta, -19.0) + d2 * std::pow(theta, 1.0) +
            d3 * std::pow(theta, 4.5) + d4 * std::pow(theta, 5.0) + d5 * std::pow(theta, 54.5));
}

double sat_phi(double t) {
    double theta = t / kTc;
    double l = std::log(theta);
    // Each factor is multiplied into its coefficient before the power.
    return kPhi0 * (kDPhi + (kPhiF1 * d1) * std::exp(-20.0 * l) + d2 * l +
                    (kPhiF3 * d3) * std::exp(3.5 * l) + (kPhiF4 * d4) * std::exp(4.0 * l) +
                    (kPhiF5 * d5) * std::exp(53.5 * l));
}

double sat_pressure_slope(double p, double t) {
    double tau = 1.0 - t / kTc;
    double l = std::log(tau);
    // d/dtau of the vapour-pressure sum, from the a6 term down; half-integer
    // powers as exp(k L), tau^2 and tau^3 by pow.
    double ds = (7.5 * a6) * std::exp(6.5 * l) + (4.0 * a5) * std::pow(tau, 3.0) +
                (3.5 * a4) * std::exp(2.5 * l) + (3.0 * a3) * std::pow(tau, 2.0) +
                (1.5 * a2) * std::exp(0.5 * l) + a1;
    return -(p / t) * (std::log(p / kPc) + ds);
}

double sat_liquid_enthalpy(double t) {
    double p = sat_pressure(t);
    return sat_alpha(t) + (t / sat_liquid_density(t)) * sat_pressure_slope(p, t);
}

double sat_vapor_enthalpy(double t) {
    double p = sat_pressure(t);
    return sat_alpha(t) + (t / sat_vapor_density(t)) * sat_pressure_slope(p, t);
}

double sat_liquid_entropy(double t) {
    double p = sat_pressure(t);
    return sat_phi(t) + (1.0 / sat_liquid_density(t)) * sat_pressure_slope(p, t);
}

double sat_vapor_entropy(double t) {
    double p = sat_pressure(t);
    return sat_phi(t) + (1.0 / sat_vapor_density(t)) * sat_pressure_slope(p, t);
}

double sat_temperature(double p) {
    // Close below the critical pressure the fit's few tenths of a kelvin are a
    // large part of what is left of the latent heat, and from 3191.12 psia on
    // the fit passes the critical temperature: the equation the enthalpies
    // come from decides there.
    if (p > SAT_FIT_HIGHEST_PRESSURE && p <= kPc) return sat_pressure_inverse(p);
    for (const FitRange& range : kFit) {
        if (p > range.lower && p <= range.upper) {
            double t = coefficient(range.c3) * std::pow(p, 3.0);  // c3 p^3
            t = t - coefficient(range.c2) * std::pow(p, 2.0);     // - c2 p^2
            return coefficient(range.c1) * p + t + coefficient(range.c0);
        }
    }
    return 0.0;  // outside the fit, NaN included: no comparison holds
}

double sat_pressure_inverse(double p) {
    double lo = SAT_TRIPLE_TEMPERATURE;
    double hi = kTc;
    double pLo = sat_pressure(lo);
    double pHi = kPc;  // sat_pressure(Tc) is pc exactly: every tau term vanishes
    if (!(p >= pLo && p <= pHi)) return std::nan("");
    // The pressure rises with the temperature; halve the bracket until its
    // ends are adjacent doubles.
    for (;;) {
        double mid = lo + (hi - lo) / 2.0;
        if (!(mid > lo && mid < hi)) break;
        double pMid = sat_pressure(mid);
        if (pMid < p) {
            lo = mid;
            pLo = pMid;
        } else {
            hi = mid;
            pHi = pMid;
        }
    }
    return p - pLo <= pHi - p ? lo : hi;
}
