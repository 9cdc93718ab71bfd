#include "steam/saturation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kTc = 647.096;     // K
constexpr double kPc = 22064000.0;  // Pa
constexpr double kRhoc = 322.0;     // kg/m3

// The slope takes the caller's pressure; every caller passes sat_pressure(T).
double slope_at(double t) { return sat_pressure_slope(sat_pressure(t), t); }

}  // namespace

// The checking values printed with the 1992 release, at the triple point, the
// normal boiling point and the critical point, to every printed digit: each
// row is a property, its three values and half a unit of the last digit the
// release prints for each.
TEST(SatProperties, ReproducePublishedCheckValues) {
    constexpr double kTemperatures[3] = {273.16, 373.1243, 647.096};
    struct Row {
        const char* name;
        double (*property)(double t);
        double expected[3];
        double tolerance[3];
    };
    const Row kRows[] = {
        {"pressure", sat_pressure, {611.657, 0.101325e6, 22.064e6}, {0.5e-3, 0.5, 0.5e3}},
        {"pressure slope", slope_at, {44.436693, 3.616e3, 268e3}, {0.5e-6, 0.5, 0.5e3}},
        {"liquid density", sat_liquid_density, {999.789, 958.365, 322.0}, {0.5e-3, 0.5e-3, 0.5}},
        {"vapour density", sat_vapor_density, {0.00485426, 0.597586, 322.0}, {0.5e-8, 0.5e-6, 0.5}},
        {"alpha", sat_alpha, {-11.529101, 417.65e3, 1548e3}, {0.5e-6, 5.0, 0.5e3}},
        {"liquid enthalpy", sat_liquid_enthalpy, {0.611786, 419.05e3, 2086.6e3}, {0.5e-6, 5.0, 50.0}},
        {"vapour enthalpy", sat_vapor_enthalpy, {2500.5e3, 2675.7e3, 2086.6e3}, {50.0, 50.0, 50.0}},
        {"phi", sat_phi, {-0.04, 1.303e3, 3.578e3}, {0.005, 0.5, 0.5}},
        {"liquid entropy", sat_liquid_entropy, {0.0, 1.307e3, 4.410e3}, {0.5, 0.5, 0.5}},
        {"vapour entropy", sat_vapor_entropy, {9.154e3, 7.355e3, 4.410e3}, {0.5, 0.5, 0.5}},
    };
    for (const Row& row : kRows) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << row.name << " at " << kTemperatures[i] << " K");
            EXPECT_NEAR(row.property(kTemperatures[i]), row.expected[i], row.tolerance[i]);
        }
    }
}

// The release's reference values at more digits (the same equations in double
// precision): a wrong coefficient digit or a lost term shows here long before
// it shows in the rounded table.
TEST(SatEnthalpy, MatchesMoreDigitReferenceAtNormalBoilingPoint) {
    constexpr double kT = 373.1243;
    EXPECT_NEAR(sat_liquid_enthalpy(kT), 419054.42793748614, 419054.42793748614 * 1e-12);
    EXPECT_NEAR(sat_vapor_enthalpy(kT), 2675719.839829241, 2675719.839829241 * 1e-12);
}

// At Tc every tau-power vanishes: the equations reduce to exact identities.
TEST(SatProperties, ReduceToCriticalIdentitiesAtTc) {
    EXPECT_EQ(sat_pressure(kTc), kPc);
    EXPECT_EQ(sat_liquid_density(kTc), kRhoc);
    EXPECT_EQ(sat_vapor_density(kTc), kRhoc);
    EXPECT_EQ(sat_pressure_slope(kPc, kTc), -(kPc / kTc) * -7.85951783);  // -(pc/Tc) a1
    EXPECT_EQ(sat_liquid_enthalpy(kTc), sat_vapor_enthalpy(kTc));
    EXPECT_EQ(sat_liquid_entropy(kTc), sat_vapor_entropy(kTc));
}

TEST(SatVolume, IsExactReciprocalOfDensity) {
    for (double t : {273.16, 300.0, 373.1243, 500.0, 640.0, 647.096}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(sat_liquid_volume(t), 1.0 / sat_liquid_density(t));
        EXPECT_EQ(sat_vapor_volume(t), 1.0 / sat_vapor_density(t));
    }
}

// The slope is the caller's pressure times the derivative of ln p: it must use
// the pressure it is given, not one of its own.
TEST(SatPressureSlope, ScalesWithTheGivenPressure) {
    constexpr double kT = 373.1243;
    double p = sat_pressure(kT);
    EXPECT_NE(sat_pressure_slope(2.0 * p, kT), sat_pressure_slope(p, kT));
    // Against a central difference of the pressure equation itself.
    constexpr double kH = 1e-3;
    double numeric = (sat_pressure(kT + kH) - sat_pressure(kT - kH)) / (2.0 * kH);
    EXPECT_NEAR(sat_pressure_slope(p, kT), numeric, numeric * 1e-7);
}

// Above Tc and at 0 K the library keeps going without trapping: what comes out
// is not finite, and steamprops prints it as such.
TEST(SatProperties, GiveNonFiniteResultsOutsideTheirRange) {
    for (double t : {0.0, 700.0}) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(std::isfinite(sat_liquid_enthalpy(t)));
        EXPECT_FALSE(std::isfinite(sat_vapor_enthalpy(t)));
    }
}

// sat_temperature: the pressure-range fit. Expected values at the bounds come
// from an independent evaluation of the published polynomials in the same
// order (c3 p^3, minus c2 p^2, then c1 p + t + c0).
struct FitCase {
    double p;  // Pa
    double t;  // K
};

TEST(SatTemperature, ChoosesTheRangeBelowAtEachBound) {
    auto below = [](double p) { return std::nextafter(p, 0.0); };
    auto above = [](double p) { return std::nextafter(p, 1e9); };
    const FitCase kCases[] = {
        {below(614.0), 0.0},
        {614.0, 0.0},  // lower bound of range 1 excluded
        {above(614.0), 273.22703544185134},
        {below(2250.0), 293.164124125},
        {2250.0, 293.16412412500006},         // range 1: the upper bound belongs to it
        {above(2250.0), 292.85490857765626},  // range 2, a fraction of a kelvin lower
        {12500.0, 324.6832007812499},         // range 2
        {above(12500.0), 323.7491077734375},  // range 3
        {68500.0, 363.25200079323747},
        {above(68500.0), 363.0202515882107},
        {355000.0, 413.1598245602499},
        {above(355000.0), 413.0593364484188},
        {1700000.0, 478.04664755000005},
        {above(1700000.0), 478.03052617469984},
        {7350000.0, 562.8294930254622},
        {above(7350000.0), 562.5601505963024},
        {below(22070000.0), 647.372773599949},
        {22070000.0, 647.372773599949},  // upper bound of range 7 included
        {above(22070000.0), 0.0},
    };
    for (const FitCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << c.p);
        EXPECT_EQ(sat_temperature(c.p), c.t);
    }
}

// p^2 is the general power function's, not the product p*p that a compiler
// may put in its place: for this pressure (51.115 psia) glibc's pow(p, 2.0)
// and p*p differ in the last bit, and the result with the product would be
// 412.8273651419363.
TEST(SatTemperature, SquaresWithTheGeneralPowerFunction) {
    constexpr double kPressure = 51.115 * 6894.757;  // Pa, as steamprops converts it
    EXPECT_EQ(sat_temperature(kPressure), 412.82736514193624);
}

TEST(SatTemperature, IsZeroOutsideTheFit) {
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    for (double p : {0.0, -0.0, -1.0, -101325.0, 100.0, 613.9, 3e7, kInf, -kInf, kNan, -kNan}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(sat_temperature(p), 0.0);
    }
}

// Physical sense of the fit: within about 1.3 K of the exact inverse of the
// pressure equation.
TEST(SatTemperature, StaysCloseToTheInverseOfThePressureEquation) {
    EXPECT_NEAR(sat_temperature(101325.0), 373.1243, 1.3);
    for (double t : {280.0, 320.0, 373.1243, 450.0, 550.0, 640.0}) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(sat_temperature(sat_pressure(t)), t, 1.3);
    }
}

// Up to the critical pressure the result never passes the critical
// temperature, and the latent heat at it stays within 1 % of the one at the
// pressure equation's own temperature: above SAT_FIT_HIGHEST_PRESSURE (3096.12
// psia) that inverse takes over. Above the critical pressure the fit's value
// stands.
double latent_heat(double t) { return sat_vapor_enthalpy(t) - sat_liquid_enthalpy(t); }

TEST(SatTemperature, KeepsTheLatentHeatWithinOnePercentUpToTheCriticalPressure) {
    constexpr double kPaPerPsi = 6894.757;
    EXPECT_EQ(sat_temperature(3195.0 * kPaPerPsi), sat_pressure_inverse(3195.0 * kPaPerPsi));
    EXPECT_NEAR(sat_temperature(3195.0 * kPaPerPsi), 646.9639369, 1e-6);
    EXPECT_EQ(sat_temperature(kPc), kTc);
    // From 2900 psia, where the fit is 0.4 % off, in steps of 0.01 psia.
    for (int k = 0; k <= 30011; ++k) {
        const double psia = 2900.0 + 0.01 * k;
        const double p = psia * kPaPerPsi;
        SCOPED_TRACE(testing::Message() << psia << " psia");
        const double t = sat_temperature(p);
        if (p <= kPc) {
            ASSERT_LE(t, kTc);
            const double exact = latent_heat(sat_pressure_inverse(p));
            ASSERT_TRUE(std::isfinite(latent_heat(t)));
            ASSERT_LE(std::fabs(latent_heat(t) - exact), 0.01 * exact);
        } else {
            ASSERT_GT(t, kTc);
        }
    }
    // 3191.1 psia, just below where the fit would pass the critical
    // temperature: 68.81 Btu/lb of latent heat, not the fit's 9.0.
    EXPECT_NEAR(latent_heat(sat_temperature(3191.1 * kPaPerPsi)) / 2326.0003018656002, 68.81, 0.01);
}

// The fit holds up to the switch pressure itself; the next double above it
// takes the equation, a step of 0.132 deg F down.
TEST(SatTemperature, SwitchesToThePressureEquationAboveItsHighestPressure) {
    const double top = SAT_FIT_HIGHEST_PRESSURE;
    const double above = std::nextafter(top, 1e9);
    EXPECT_EQ(sat_temperature(above), sat_pressure_inverse(above));
    EXPECT_NE(sat_temperature(top), sat_pressure_inverse(top));
    EXPECT_NEAR((sat_temperature(top) - sat_pressure_inverse(top)) * 1.8, 0.1323, 1e-4);
    // Just below the switch the fit's latent heat is 0.9995 % off.
    const double exact = latent_heat(sat_pressure_inverse(top));
    EXPECT_NEAR((latent_heat(sat_temperature(top)) - exact) / exact, -0.009995, 1e-6);
}

// The inverse of the pressure equation lands on adjacent doubles: the
// pressure at the result is as close to p as the pressures one step either
// side allow, across the whole curve; outside it the answer is NaN.
TEST(SatPressureInverse, SolvesThePressureEquationToTheLastBit) {
    for (double t = 273.16; t <= kTc; t += 3.7) {
        const double p = sat_pressure(t);
        SCOPED_TRACE(testing::Message() << "T=" << t << " p=" << p);
        const double found = sat_pressure_inverse(p);
        EXPECT_NEAR(found, t, 4 * std::numeric_limits<double>::epsilon() * t);
        const double miss = std::fabs(sat_pressure(found) - p);
        EXPECT_LE(miss, std::fabs(sat_pressure(std::nextafter(found, 0.0)) - p));
        EXPECT_LE(miss, std::fabs(sat_pressure(std::nextafter(found, 1e3)) - p));
    }
    EXPECT_EQ(sat_pressure_inverse(kPc), kTc);
    EXPECT_EQ(sat_pressure_inverse(sat_pressure(273.16)), 273.16);
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    for (double p : {0.0, -1.0, 611.0, std::nextafter(kPc, 1e9), 3e7, kNan}) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(std::isnan(sat_pressure_inverse(p)));
    }
}
