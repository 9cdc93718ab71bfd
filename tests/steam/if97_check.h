#pragma once

// What the IAPWS-IF97 tests share: a row of the release's verification
// tables and its check to every printed digit.

#include <gtest/gtest.h>

#include <cmath>

#include "steam/if97_gibbs.h"

namespace kov::steam::if97::testing {

// One column of a verification table: the state and the six tabulated
// properties (MPa, K, m3/kg, kJ/kg, kJ/kg, kJ/(kg K), kJ/(kg K), m/s).
struct TableRow {
    double p = 0.0;
    double t = 0.0;
    double v = 0.0;
    double h = 0.0;
    double u = 0.0;
    double s = 0.0;
    double cp = 0.0;
    double w = 0.0;
};

// cv at (p, T): MPa, K, kJ/(kg K).
struct CvCheck {
    double p = 0.0;
    double t = 0.0;
    double cv = 0.0;
};

// Half a unit of the ninth significant digit of x: the release prints every
// value as 0.ddddddddd x 10^e.
inline double half_ninth_digit(double x) {
    const double exponent = std::floor(std::log10(std::fabs(x))) + 1.0;
    return 0.5 * std::pow(10.0, exponent - 9.0);
}

inline void expect_nine_digits(const char* name, double actual, double expected) {
    EXPECT_NEAR(actual, expected, half_ninth_digit(expected)) << name;
}

// Every tabulated property of row to all nine digits, and rho = 1/v.
inline void expect_table_row(const Properties& actual, const TableRow& row) {
    expect_nine_digits("v", actual.v, row.v);
    expect_nine_digits("h", actual.h, row.h);
    expect_nine_digits("u", actual.u, row.u);
    expect_nine_digits("s", actual.s, row.s);
    expect_nine_digits("cp", actual.cp, row.cp);
    expect_nine_digits("w", actual.w, row.w);
    EXPECT_NEAR(actual.rho * actual.v, 1.0, 1e-15);
}

}  // namespace kov::steam::if97::testing
