#include "steam/if97_saturation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "steam/if97_boundary23.h"
#include "tests/steam/if97_check.h"

namespace if97 = kov::steam::if97;
using if97::testing::expect_nine_digits;

// Tables 35 and 36 of the release, to all nine printed digits.
TEST(If97Saturation, ReproducesVerificationTables) {
    struct Pair {
        double t;  // K
        double p;  // MPa
    };
    constexpr Pair kPressures[] = {{300.0, 0.353658941e-2}, {500.0, 0.263889776e1},
                                   {600.0, 0.123443146e2}};
    for (const Pair& pair : kPressures) {
        SCOPED_TRACE(::testing::Message() << "T = " << pair.t << " K");
        expect_nine_digits("p_s", if97::saturation_pressure(pair.t), pair.p);
    }
    constexpr Pair kTemperatures[] = {{0.372755919e3, 0.1}, {0.453035632e3, 1.0},
                                      {0.584149488e3, 10.0}};
    for (const Pair& pair : kTemperatures) {
        SCOPED_TRACE(::testing::Message() << "p = " << pair.p << " MPa");
        expect_nine_digits("T_s", if97::saturation_temperature(pair.p), pair.t);
    }
}

// Eq. 31 is the exact inverse of Eq. 30: the round trip returns T to 1e-12
// (relative) over the whole line.
TEST(If97Saturation, TemperatureInvertsPressure) {
    for (double t = 273.15; t <= 647.096; t += 0.5) {
        SCOPED_TRACE(::testing::Message() << "T = " << t << " K");
        EXPECT_NEAR(if97::saturation_temperature(if97::saturation_pressure(t)), t, 1e-12 * t);
    }
    EXPECT_NEAR(if97::saturation_pressure(if97::CRITICAL_TEMPERATURE), if97::CRITICAL_PRESSURE,
                1e-6);
}

// Outside the triple point .. critical point both functions give NaN, not an
// extrapolated figure.
TEST(If97Saturation, OutsideTheLineIsNaN) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    for (double t : {273.14, 647.097, 1000.0, -1.0, kNaN}) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(std::isnan(if97::saturation_pressure(t)));
    }
    for (double p : {611.2e-6, 22.0641, 100.0, 0.0, kNaN}) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(std::isnan(if97::saturation_temperature(p)));
    }
    EXPECT_FALSE(std::isnan(if97::saturation_temperature(if97::saturation_pressure(273.15))));
}

// The release's check value of the B23 equations: T = 0.62315e3 K,
// p = 0.165291643e2 MPa, both ways.
TEST(If97Boundary23, ReproducesCheckValue) {
    expect_nine_digits("p", if97::b23_pressure(0.62315e3), 0.165291643e2);
    expect_nine_digits("T", if97::b23_temperature(0.165291643e2), 0.62315e3);
}

// Eq. 6 is the exact inverse of Eq. 5, so the round trip holds to 1e-12
// along the whole boundary: a wrong digit of n3 or n5 (the two equations
// share them), too deep for the nine-digit check value, shows here.
TEST(If97Boundary23, TemperatureInvertsPressure) {
    for (double t = if97::B23_LOWEST_TEMPERATURE; t <= if97::B23_HIGHEST_TEMPERATURE; t += 10.0) {
        SCOPED_TRACE(::testing::Message() << "T = " << t << " K");
        EXPECT_NEAR(if97::b23_temperature(if97::b23_pressure(t)), t, 1e-12 * t);
    }
}
