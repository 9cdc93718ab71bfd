#include "steam/if97_region2_backward.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "steam/if97_boundary23.h"
#include "steam/if97_region2.h"
#include "steam/if97_saturation.h"
#include "tests/steam/if97_check.h"

namespace if97 = kov::steam::if97;
using if97::OffRegion;
using if97::Region2Part;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The consistency between the backward and the basic equation, K: 10 mK in
// subregions 2a and 2b; 25 mK, region 1's figure, in 2c, whose published
// equations depart from the basic equation by more than 10 mK in places.
constexpr double kConsistencyAB = 0.010;
constexpr double kConsistencyC = 0.025;

double consistency(Region2Part part) {
    return part == Region2Part::c ? kConsistencyC : kConsistencyAB;
}

struct Check {
    double p;  // MPa
    double x;  // h in kJ/kg or s in kJ/(kg K)
    Region2Part part;
    double t;  // K, as the release prints it
};

// The lower edge of region 2 at p (MPa), K.
double lowest_temperature(double p) {
    if (p > if97::saturation_pressure(if97::B23_LOWEST_TEMPERATURE)) {
        return if97::b23_temperature(p);
    }
    return if97::saturation_temperature(p);
}

}  // namespace

// The check values of the B2bc equation: p = 100 MPa at h = 3516.004323 kJ/kg
// and back.
TEST(If97Region2Backward, ReproducesBoundaryCheckValue) {
    if97::testing::expect_nine_digits("p", if97::b2bc_pressure(0.3516004323e4), 0.100000000e3);
    EXPECT_NEAR(if97::b2bc_enthalpy(0.100000000e3), 0.3516004323e4, 0.5e-6);
}

// Table 24 of the release: T(p, h) in each subregion, to all nine digits.
TEST(If97Region2Backward, ReproducesTemperatureFromEnthalpyTable) {
    const Check kChecks[] = {
        {0.001, 3000.0, Region2Part::a, 0.534433241e3},
        {3.0, 3000.0, Region2Part::a, 0.575373370e3},
        {3.0, 4000.0, Region2Part::a, 0.101077577e4},
        {5.0, 3500.0, Region2Part::b, 0.801299102e3},
        {5.0, 4000.0, Region2Part::b, 0.101531583e4},
        {25.0, 3500.0, Region2Part::b, 0.875279054e3},
        {40.0, 2700.0, Region2Part::c, 0.743056411e3},
        {60.0, 2700.0, Region2Part::c, 0.791137067e3},
        {60.0, 3200.0, Region2Part::c, 0.882756860e3},
    };
    for (const Check& c : kChecks) {
        SCOPED_TRACE(::testing::Message() << "p = " << c.p << " MPa, h = " << c.x << " kJ/kg");
        EXPECT_EQ(if97::region2_part_ph(c.p, c.x), c.part);
        if97::testing::expect_nine_digits("T", if97::region2_temperature_ph_unchecked(c.p, c.x),
                                          c.t);
        const if97::BackwardT checked = if97::region2_temperature_ph(c.p, c.x);
        EXPECT_EQ(checked.why, OffRegion::inside);
        if97::testing::expect_nine_digits("checked T", checked.t, c.t);
    }
}

// Table 29 of the release: T(p, s) in each subregion.
TEST(If97Region2Backward, ReproducesTemperatureFromEntropyTable) {
    const Check kChecks[] = {
        {0.1, 7.5, Region2Part::a, 0.399517097e3},
        {0.1, 8.0, Region2Part::a, 0.514127081e3},
        {2.5, 8.0, Region2Part::a, 0.103984917e4},
        {8.0, 6.0, Region2Part::b, 0.600484040e3},
        {8.0, 7.5, Region2Part::b, 0.106495556e4},
        {90.0, 6.0, Region2Part::b, 0.103801126e4},
        {20.0, 5.75, Region2Part::c, 0.697992849e3},
        {80.0, 5.25, Region2Part::c, 0.854011484e3},
        {80.0, 5.75, Region2Part::c, 0.949017998e3},
    };
    for (const Check& c : kChecks) {
        SCOPED_TRACE(::testing::Message() << "p = " << c.p << " MPa, s = " << c.x << " kJ/(kg K)");
        EXPECT_EQ(if97::region2_part_ps(c.p, c.x), c.part);
        if97::testing::expect_nine_digits("T", if97::region2_temperature_ps_unchecked(c.p, c.x),
                                          c.t);
        const if97::BackwardT checked = if97::region2_temperature_ps(c.p, c.x);
        EXPECT_EQ(checked.why, OffRegion::inside);
        if97::testing::expect_nine_digits("checked T", checked.t, c.t);
    }
}

// The subregion boundaries: 4 MPa belongs to 2a, the B2bc enthalpy and
// s = 5.85 kJ/(kg K) to 2b; B2bc meets the saturated vapour at 6.5467 MPa.
TEST(If97Region2Backward, PlacesStatesInSubregions) {
    const double above4 = std::nextafter(4.0, 5.0);
    EXPECT_EQ(if97::region2_part_ph(4.0, 3000.0), Region2Part::a);
    EXPECT_EQ(if97::region2_part_ph(above4, 3000.0), Region2Part::b);
    EXPECT_EQ(if97::region2_part_ph(6.0, 2790.0), Region2Part::b);
    const double hBc = if97::b2bc_enthalpy(50.0);
    EXPECT_EQ(if97::region2_part_ph(50.0, hBc), Region2Part::b);
    EXPECT_EQ(if97::region2_part_ph(50.0, std::nextafter(hBc, 0.0)), Region2Part::c);
    EXPECT_EQ(if97::region2_part_ps(4.0, 5.0), Region2Part::a);
    EXPECT_EQ(if97::region2_part_ps(above4, 5.85), Region2Part::b);
    EXPECT_EQ(if97::region2_part_ps(above4, std::nextafter(5.85, 0.0)), Region2Part::c);
    const double pLow = if97::B2BC_LOWEST_PRESSURE;
    const double hSat = if97::region2_properties(pLow, if97::saturation_temperature(pLow)).h;
    EXPECT_NEAR(if97::b2bc_enthalpy(pLow), hSat, 0.01);
}

// T -> h(p, T), s(p, T) by the basic equation -> T by the backward equations
// over a grid covering region 2 edge to edge, 611.213 Pa to 100 MPa (both
// sides of 4 MPa, of the B2bc line and of s = 5.85 kJ/(kg K) included), from
// the lower edge at each pressure to 1073.15 K.
TEST(If97Region2Backward, RoundTripsWithinTheConsistency) {
    constexpr int kPressures = 81;
    constexpr int kTemperatures = 81;
    const double pLow = if97::saturation_pressure(273.15);
    double worstH[3] = {};  // by subregion
    double worstS[3] = {};
    for (int j = 0; j < kPressures; ++j) {
        const double p = j == kPressures - 1
                             ? 100.0
                             : pLow * std::pow(100.0 / pLow, double(j) / (kPressures - 1));
        const double tLow = lowest_temperature(p);
        for (int i = 0; i < kTemperatures; ++i) {
            const double t = i == kTemperatures - 1
                                 ? 1073.15
                                 : tLow + (1073.15 - tLow) * i / (kTemperatures - 1);
            SCOPED_TRACE(::testing::Message() << "p = " << p << " MPa, T = " << t << " K");
            const if97::Properties props = if97::region2_properties(p, t);
            const if97::BackwardT fromH = if97::region2_temperature_ph(p, props.h);
            const if97::BackwardT fromS = if97::region2_temperature_ps(p, props.s);
            ASSERT_EQ(fromH.why, OffRegion::inside);
            ASSERT_EQ(fromS.why, OffRegion::inside);
            const auto partH = static_cast<int>(if97::region2_part_ph(p, props.h));
            const auto partS = static_cast<int>(if97::region2_part_ps(p, props.s));
            worstH[partH] = std::fmax(worstH[partH], std::fabs(fromH.t - t));
            worstS[partS] = std::fmax(worstS[partS], std::fabs(fromS.t - t));
        }
    }
    for (const Region2Part part : {Region2Part::a, Region2Part::b, Region2Part::c}) {
        SCOPED_TRACE(::testing::Message() << "subregion " << static_cast<int>(part));
        EXPECT_LE(worstH[static_cast<int>(part)], consistency(part));
        EXPECT_LE(worstS[static_cast<int>(part)], consistency(part));
    }
}

// Across each subregion boundary both equations hold: states just either
// side of 4 MPa and of B2bc come back within the consistency.
TEST(If97Region2Backward, SubregionBoundariesAreConsistent) {
    for (const double t : {600.0, 700.0, 800.0, 1000.0}) {
        for (const double p : {4.0, std::nextafter(4.0, 5.0)}) {
            SCOPED_TRACE(::testing::Message() << "p = " << p << " MPa, T = " << t << " K");
            const if97::Properties props = if97::region2_properties(p, t);
            EXPECT_NEAR(if97::region2_temperature_ph(p, props.h).t, t,
                        consistency(if97::region2_part_ph(p, props.h)));
            EXPECT_NEAR(if97::region2_temperature_ps(p, props.s).t, t,
                        consistency(if97::region2_part_ps(p, props.s)));
        }
    }
    for (const double p : {10.0, 30.0, 60.0, 100.0}) {
        const double h = if97::b2bc_enthalpy(p);
        const double below = std::nextafter(h, 0.0);
        SCOPED_TRACE(::testing::Message() << "p = " << p << " MPa, h = " << h << " kJ/kg");
        ASSERT_EQ(if97::region2_part_ph(p, h), Region2Part::b);
        ASSERT_EQ(if97::region2_part_ph(p, below), Region2Part::c);
        EXPECT_NEAR(if97::region2_temperature_ph(p, h).t,
                    if97::region2_temperature_ph(p, below).t, kConsistencyAB + kConsistencyC);
    }
}

// States outside region 2 come back with the edge they lie beyond and no
// temperature; states on an edge belong to the region.
TEST(If97Region2Backward, RefusesStatesOutsideTheRegion) {
    const auto at = [](double p, double t) { return if97::region2_properties(p, t); };
    const double tSat = if97::saturation_temperature(1.0);
    const double tB23 = if97::b23_temperature(30.0);
    const double pLow = if97::saturation_pressure(273.15);
    struct Case {
        double p, h, s;
        OffRegion why;
    };
    const Case kCases[] = {
        {1.0, at(1.0, tSat).h, at(1.0, tSat).s, OffRegion::inside},
        {30.0, at(30.0, tB23).h, at(30.0, tB23).s, OffRegion::inside},
        {pLow, at(pLow, 273.15).h, at(pLow, 273.15).s, OffRegion::inside},
        {10.0, at(10.0, 1073.15).h, at(10.0, 1073.15).s, OffRegion::inside},
        {1.0, at(1.0, tSat).h - 0.01, at(1.0, tSat).s - 1e-5, OffRegion::condensing},
        {1.0, 500.0, 1.5, OffRegion::condensing},
        {30.0, at(30.0, tB23).h - 0.01, at(30.0, tB23).s - 1e-5, OffRegion::below_b23},
        {std::nextafter(pLow, 0.0), 2600.0, 9.0, OffRegion::pressure_too_low},
        {1e-5, 2600.0, 11.0, OffRegion::pressure_too_low},
        {10.0, at(10.0, 1073.15).h + 0.01, at(10.0, 1073.15).s + 1e-5, OffRegion::above_1073},
        {100.001, 3000.0, 6.0, OffRegion::pressure_too_high},
        {0.0, 3000.0, 6.0, OffRegion::pressure_not_positive},
        {-1.0, 3000.0, 6.0, OffRegion::pressure_not_positive},
        {kNaN, 3000.0, 6.0, OffRegion::not_a_number},
        {1.0, kNaN, kNaN, OffRegion::not_a_number},
        {1.0, -kInf, kInf, OffRegion::not_a_number},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "p = " << c.p << " MPa, h = " << c.h
                                          << " kJ/kg, s = " << c.s << " kJ/(kg K)");
        for (const if97::BackwardT found :
             {if97::region2_temperature_ph(c.p, c.h), if97::region2_temperature_ps(c.p, c.s)}) {
            EXPECT_EQ(found.why, c.why);
            EXPECT_EQ(std::isnan(found.t), c.why != OffRegion::inside);
            EXPECT_EQ(std::string(if97::off_region_reason(found.why)).empty(),
                      c.why == OffRegion::inside);
        }
    }
}
