#include "steam/if97_saturation.h"

#include <cmath>
#include <limits>

namespace kov::steam::if97 {

namespace {

// Table 34: n1 .. n10 of Eq. 29 (index 0 unused, so the numbering stays
// the published one).
constexpr double n[11] = {
    0.0,
    0.11670521452767e4,   // n1
    -0.72421316703206e6,  // n2
    -0.17073846940092e2,  // n3
    0.12020824702470e5,   // n4
    -0.32325550322333e7,  // n5
    0.14915108613530e2,   // n6
    -0.48232657361591e4,  // n7
    0.40511340542057e6,   // n8
    -0.23855557567849,    // n9
    0.65017534844798e3,   // n10
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

double saturation_pressure(double t) {
    if (!(t >= SATURATION_LOWEST_TEMPERATURE && t <= CRITICAL_TEMPERATURE)) return kNaN;
    const double theta = t + n[9] / (t - n[10]);                   // Eq. 29b
    const double a = theta * theta + n[1] * theta + n[2];
    const double b = n[3] * theta * theta + n[4] * theta + n[5];
    const double c = n[6] * theta * theta + n[7] * theta + n[8];
    const double root = 2.0 * c / (-b + std::sqrt(b * b - 4.0 * a * c));
    return root * root * root * root;                              // Eq. 30, p* = 1 MPa
}

double saturation_temperature(double p) {
    static const double lowest = saturation_pressure(SATURATION_LOWEST_TEMPERATURE);
    if (!(p >= lowest && p <= CRITICAL_PRESSURE)) return kNaN;
    const double beta = std::sqrt(std::sqrt(p));                   // Eq. 29a, beta = p^(1/4)
    const double e = beta * beta + n[3] * beta + n[6];
    const double f = n[1] * beta * beta + n[4] * beta + n[7];
    const double g = n[2] * beta * beta + n[5] * beta + n[8];
    const double d = 2.0 * g / (-f - std::sqrt(f * f - 4.0 * e * g));
    return (n[10] + d - std::sqrt((n[10] + d) * (n[10] + d) - 4.0 * (n[9] + n[10] * d))) / 2.0;
}

}  // namespace kov::steam::if97
